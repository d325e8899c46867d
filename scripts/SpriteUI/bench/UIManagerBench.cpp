// The UI manager's frame over two UI cameras (the upper one tests a layer no
// item is on, so every hit test casts through both) with no touch (the mouse
// hover's hit test) and with five held fingers in multi-touch mode, against
// making the frame's reads, casts and item calls directly: the UI clock's
// step, the touches (or the mouse's buttons and position), the screen rays
// and ray casts through the cameras with the hit object's item, each held
// (or hovered) item's calls and the input-updated handlers. The frame should
// allocate nothing on the managed heap and cost at most 1.2 x the direct
// calls. The casts alone are measured too.

#include "Platform/Zembla/Heap.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "managed/OrvexEngine/Physics.h"
#include "managed/OrvexEngine/Input.h"
#include "managed/OrvexEngine/Physics/Colliders.h"
#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteUI/UIManager.h"
#include "scripts/SpriteUI/UITouchRecord.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using sprite_ui::zorpUICamera;
using sprite_ui::zorpUIManager;

class BenchScreen : public ScreenManager
{
public:
    int GetWidth() const override { return script_world::ScriptWorld::kScreenWidth; }
    int GetHeight() const override { return script_world::ScriptWorld::kScreenHeight; }
};

constexpr int kFingers = 5;
constexpr float kPixelsPerUnit = 48.0f;
constexpr int32_t kEmptyLayer = 9;

script_world::ScriptWorld* s_World = nullptr;
zorpUIManager* s_Manager = nullptr;
std::vector<script_world::Finger> s_Fingers;
bool s_FiveTouches = false;
std::vector<zorpUICamera*> s_Cameras;
std::vector<Vector2> s_Points;
int s_PointCount = 0;

void ManagerFrame()
{
    s_Manager->Update();
}

// The casts the manager's hit tests make, issued directly: through every
// camera in depth order until one hits.
void RawCasts()
{
    OrvexEngine::RaycastHit hit;
    for (int i = 0; i < s_PointCount; ++i)
    {
        for (zorpUICamera* uiCamera : s_Cameras)
        {
            OrvexEngine::Camera* camera = uiCamera->get_ViewCamera();
            const OrvexEngine::Ray ray =
                camera->ScreenPointToRay(Vector3(s_Points[i].x, s_Points[i].y, 0.0f));
            if (OrvexEngine::Physics::Raycast(ray, hit,
                                              camera->get_farClipPlane() - camera->get_nearClipPlane(),
                                              uiCamera->get_EffectiveMask().m_Mask))
                break;
        }
    }
    benchmark::DoNotOptimize(hit);
}

// The item of the object a point's cast hits, through every camera in depth
// order until one hits a collider.
zembla::Ref<sprite_ui::zorpUIItem> CastForItem(Vector2 point, OrvexEngine::RaycastHit& hit)
{
    for (zorpUICamera* uiCamera : s_Cameras)
    {
        OrvexEngine::Camera* camera = uiCamera->get_ViewCamera();
        const OrvexEngine::Ray ray = camera->ScreenPointToRay(Vector3(point.x, point.y, 0.0f));
        if (OrvexEngine::Physics::Raycast(ray, hit, camera->get_farClipPlane() - camera->get_nearClipPlane(),
                                          uiCamera->get_EffectiveMask().m_Mask))
        {
            if (!sprite_kit::IsLive(hit.m_Collider.Get()))
                continue;
            return zembla::Ref<sprite_ui::zorpUIItem>(hit.m_Collider->GetComponent<sprite_ui::zorpUIItem>());
        }
    }
    return nullptr;
}

std::vector<zembla::Ref<sprite_ui::zorpUIItem>> s_Held;
zembla::Ref<sprite_ui::zorpUIItem> s_Hovered;
// The handlers the frame raises: none subscribed, as on the manager.
zembla::Ref<zembla::Action> s_InputUpdated;

// The frame's reads, casts and item calls, made directly.
void RawInputAndCasts()
{
    using OrvexEngine::Input;
    using sprite_ui::zorpUITouchRecord;
    sprite_ui::zorpUIClock::Advance();
    OrvexEngine::RaycastHit hit;
    const int32_t touches = Input::get_touchCount();
    if (touches > 0)
    {
        zorpUITouchRecord records[zorpUIManager::kMaxTouches];
        zembla::Ref<sprite_ui::zorpUIItem> over[zorpUIManager::kMaxTouches];
        const int32_t count = std::min(touches, zorpUIManager::kMaxTouches);
        for (int32_t i = 0; i < count; ++i)
        {
            records[i] = zorpUITouchRecord::FromTouch(Input::GetTouch(i));
            over[i] = CastForItem(records[i].position, hit);
        }
        for (size_t i = 0; i < s_Held.size() && i < static_cast<size_t>(count); ++i)
        {
            s_Held[i]->TouchMovedOnto(over[i]);
            s_Held[i]->UpdateTouch(records[i]);
        }
    }
    else
    {
        const bool pressed = Input::GetMouseButtonDown(0);
        const bool released = Input::GetMouseButtonUp(0);
        const bool held = Input::GetMouseButton(0);
        const Vector3 mouse = Input::get_mousePosition();
        if (!pressed && !released && !held)
        {
            zembla::Ref<sprite_ui::zorpUIItem> over = CastForItem(Vector2(mouse.x, mouse.y), hit);
            if (over != nullptr && over->m_hoverEnabled)
            {
                over->HoverEnter(s_Hovered);
                s_Hovered = over;
            }
        }
    }
    if (zembla::Ref<zembla::Action> handlers = s_InputUpdated; handlers != nullptr)
        handlers->Invoke();
    benchmark::DoNotOptimize(hit);
}

void CountHeap(benchmark::State& state, void (*step)())
{
    zembla::CollectGarbage();
    const size_t before = zembla::GetHeapUsedSize();
    for (int i = 0; i < 1000; ++i)
        step();
    const size_t after = zembla::GetHeapUsedSize();
    state.counters["heapBytesPerCall"] = after > before ? static_cast<double>(after - before) / 1000.0 : 0.0;
}

void Run(benchmark::State& state, void (*step)())
{
    step();
    for (auto _ : state)
        step();
    CountHeap(state, step);
}

// Five held fingers in multi-touch mode, each pressing its button; once.
bool EnterFiveTouches()
{
    if (!s_FiveTouches)
    {
        s_FiveTouches = true;
        s_Manager->set_MultiTouch(true);
        s_World->TouchesBegan(s_Fingers);
        s_World->Step(2);
        s_PointCount = kFingers;
    }
    return s_Manager->pressedItems->get_Count() == kFingers;
}

void BM_ManagerFrameNoTouch(benchmark::State& state)
{
    Run(state, &ManagerFrame);
}
BENCHMARK(BM_ManagerFrameNoTouch);
void BM_RawCastsNoTouch(benchmark::State& state)
{
    Run(state, &RawCasts);
}
BENCHMARK(BM_RawCastsNoTouch);
void BM_RawInputAndCastsNoTouch(benchmark::State& state)
{
    Run(state, &RawInputAndCasts);
}
BENCHMARK(BM_RawInputAndCastsNoTouch);
void BM_ManagerFrameFiveTouches(benchmark::State& state)
{
    if (!EnterFiveTouches())
        state.SkipWithError("the fingers did not press five buttons");
    else
        Run(state, &ManagerFrame);
}
BENCHMARK(BM_ManagerFrameFiveTouches);
void BM_RawCastsFiveTouches(benchmark::State& state)
{
    EnterFiveTouches();
    Run(state, &RawCasts);
}
BENCHMARK(BM_RawCastsFiveTouches);
void BM_RawInputAndCastsFiveTouches(benchmark::State& state)
{
    EnterFiveTouches();
    for (int32_t i = 0; i < s_Manager->pressedItems->get_Count(); ++i)
        s_Held.push_back(s_Manager->pressedItems->get_Item(i));
    Run(state, &RawInputAndCasts);
    s_Held.clear();
}
BENCHMARK(BM_RawInputAndCastsFiveTouches);

zorpUICamera* NewCamera(script_world::ScriptWorld& world, const char* name, float depth)
{
    OrvexEngine::GameObject* object = world.NewObject(name);
    OrvexEngine::Camera* camera = object->AddComponent<OrvexEngine::Camera>();
    camera->set_orthographic(true);
    camera->set_orthographicSize(5.0f);
    camera->set_depth(depth);
    return object->AddComponent<zorpUICamera>();
}
} // namespace

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("ui-manager-bench"))
        return 1;
    SetScreenManager(new BenchScreen);
    PhysicsManager* physics = static_cast<PhysicsManager*>(
        ProduceObject(PhysicsManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    SetGameManagerInSlot(kPhysicsManagerSlot, physics);
    physics->AwakeAfterLoad(0);
    {
        auto world = std::make_unique<script_world::ScriptWorld>();
        GetInputManager().SetSimulateMouseWithTouches(false);
        zorpUICamera* under = NewCamera(*world, "Under", 0);
        zorpUICamera* over = NewCamera(*world, "Over", 1);
        over->SetRaycastMask(OrvexEngine::LayerMask::op_Implicit(1 << kEmptyLayer));
        s_Cameras = {over, under};
        for (int i = 0; i < kFingers; ++i)
        {
            const float x = -2.4f + 1.2f * static_cast<float>(i);
            OrvexEngine::GameObject* object = world->NewObject("Button");
            object->get_transform()->set_position(Vector3(x, 0.0f, 5.0f));
            object->AddComponent<OrvexEngine::BoxCollider>();
            object->AddComponent<sprite_ui::zorpUIItem>();
            const Vector2 point(160.0f + x * kPixelsPerUnit, 240.0f);
            s_Points.push_back(point);
            s_Fingers.push_back(script_world::Finger{i + 1, point.x, point.y});
        }
        s_Manager = world->AddScript<zorpUIManager>(world->NewObject("UI"));
        world->Step();

        // No touch: the mouse rests over the first button (hover's hit test).
        GetInputManager().SetMousePosition(Vector2f(s_Points[0].x, s_Points[0].y));
        s_PointCount = 1;
        s_World = world.get();
        benchmark::RunSpecifiedBenchmarks();
        s_Manager = nullptr;
        s_World = nullptr;
        s_Hovered = nullptr;
        s_Cameras.clear();
    }
    SetGameManagerInSlot(kPhysicsManagerSlot, nullptr);
    DestroyObjectImmediate(physics, 0);
    SetScreenManager(nullptr);
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
