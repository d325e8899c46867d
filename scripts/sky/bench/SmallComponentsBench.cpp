// Two small sky components against their baselines in the same program: one
// step of the touch button pair with ten touches (each touch's ray tested
// against both buttons' colliders) against the same step done natively (the
// camera's ray of each touch, the twenty ray tests through the native
// colliders and the presses and releases shown on the native transforms), and
// against the twenty ray tests alone on the same rays, through the native
// colliders and as bare slab tests; and the text layout fixer's search over
// 1,000 scene objects against the scene search alone.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Physics/Colliders/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Input.h"
#include "managed/OrvexEngine/Physics/Colliders.h"
#include "scripts/sky/SmallSceneComponents.h"
#include "scripts/sky/TouchButtonPair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
using OrvexEngine::Vector3;
using script_world::Finger;
using script_world::ScriptWorld;

class BenchScreen : public ScreenManager
{
public:
    int GetWidth() const override { return ScriptWorld::kScreenWidth; }
    int GetHeight() const override { return ScriptWorld::kScreenHeight; }
};

app_scripts::TouchButtonPair* s_Pair = nullptr;
app_scripts::TextLayoutFixer* s_Fixer = nullptr;
std::vector<OrvexEngine::Ray> s_Rays;
std::vector<Finger> s_Fingers;
const ::Camera* s_NativeCamera = nullptr;
const ::Collider* s_NativeColliders[2] = {nullptr, nullptr};
::Transform* s_NativeTransforms[2] = {nullptr, nullptr};

struct Box
{
    Vector3 min, max;
};
Box s_Boxes[2];

// The slab test of a ray against an axis-aligned box, within 100 units.
bool RayHitsBox(const OrvexEngine::Ray& ray, const Box& box)
{
    float near = 0.0f, far = 100.0f;
    const float origin[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const float direction[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    const float low[3] = {box.min.x, box.min.y, box.min.z};
    const float high[3] = {box.max.x, box.max.y, box.max.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        if (direction[axis] == 0.0f)
        {
            if (origin[axis] < low[axis] || origin[axis] > high[axis])
                return false;
            continue;
        }
        float t0 = (low[axis] - origin[axis]) / direction[axis];
        float t1 = (high[axis] - origin[axis]) / direction[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (near > far)
            return false;
    }
    return true;
}

void BM_TouchButtonPairStepTenTouches(benchmark::State& state)
{
    for (auto _ : state)
        s_Pair->Update();
    benchmark::DoNotOptimize(s_Pair->buttonAHeld);
}
BENCHMARK(BM_TouchButtonPairStepTenTouches);

void BM_TwentyRayBoxTests(benchmark::State& state)
{
    for (auto _ : state)
    {
        int hits = 0;
        for (const OrvexEngine::Ray& ray : s_Rays)
            for (const Box& box : s_Boxes)
                hits += RayHitsBox(ray, box) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_TwentyRayBoxTests);

void BM_TwentyNativeColliderRaycasts(benchmark::State& state)
{
    for (auto _ : state)
    {
        int hits = 0;
        for (const OrvexEngine::Ray& ray : s_Rays)
            for (const ::Collider* collider : s_NativeColliders)
            {
                ::RaycastHit hit;
                hits += collider->Raycast(Vector3f(ray.origin.x, ray.origin.y, ray.origin.z),
                                          Vector3f(ray.direction.x, ray.direction.y, ray.direction.z), hit,
                                          100.0f)
                            ? 1
                            : 0;
            }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_TwentyNativeColliderRaycasts);

// The pair's step written natively, on the same touches and buttons: each
// touch's screen point made a ray by the native camera and tested against both
// native colliders; a hit by a finger other than the button's presses the
// button (its transform scaled up) and frees the other button of that finger
// (scaled back), as the script does. fingerOf holds each button's finger.
int StepNatively(int32_t fingerOf[2])
{
    const Vector3f pressed(2.0f, 2.0f, 2.0f);
    int hits = 0;
    for (const Finger& finger : s_Fingers)
    {
        const CameraRay ray = s_NativeCamera->ScreenPointToRay(Vector2f(finger.x, finger.y));
        for (int button = 0; button < 2; ++button)
        {
            ::RaycastHit hit;
            if (!s_NativeColliders[button]->Raycast(ray.origin, ray.direction, hit, 100.0f))
                continue;
            ++hits;
            if (fingerOf[button] == finger.id)
                continue;
            fingerOf[button] = finger.id;
            s_NativeTransforms[button]->SetLocalScale(pressed);
            if (fingerOf[1 - button] == finger.id)
            {
                fingerOf[1 - button] = -1;
                s_NativeTransforms[1 - button]->SetLocalScale(Vector3f::one);
            }
        }
    }
    return hits;
}

void BM_TouchButtonPairStepNatively(benchmark::State& state)
{
    int32_t fingerOf[2] = {-1, -1};
    for (auto _ : state)
        benchmark::DoNotOptimize(StepNatively(fingerOf));

    // The same work: from one state (the buttons' scales and fingers), a step
    // of the script and a native step leave the same fingers on the buttons.
    const Vector3f scales[2] = {s_NativeTransforms[0]->GetLocalScale(),
                                s_NativeTransforms[1]->GetLocalScale()};
    s_Pair->buttonA->fingerId = fingerOf[0];
    s_Pair->buttonB->fingerId = fingerOf[1];
    s_Pair->Update();
    for (int button = 0; button < 2; ++button)
        s_NativeTransforms[button]->SetLocalScale(scales[button]);
    StepNatively(fingerOf);
    if (fingerOf[0] != s_Pair->buttonA->fingerId || fingerOf[1] != s_Pair->buttonB->fingerId)
        state.SkipWithError("the native step left other fingers on the buttons than the script's step");
}
BENCHMARK(BM_TouchButtonPairStepNatively);

void BM_TextLayoutFixerThousandObjects(benchmark::State& state)
{
    for (auto _ : state)
    {
        s_Fixer->fixPending = true;
        s_Fixer->FixTexts();
    }
}
BENCHMARK(BM_TextLayoutFixerThousandObjects)->Unit(benchmark::kMicrosecond);

void BM_FindSceneObjectsThousandObjects(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(
            OrvexEngine::Object::FindSceneObjectsOfType(OrvexEngine::TypeOf<OrvexEngine::GameObject>()));
}
BENCHMARK(BM_FindSceneObjectsThousandObjects)->Unit(benchmark::kMicrosecond);

OrvexEngine::GameObject* NewButton(ScriptWorld& world, const char* name, Vector3 position, Box& box)
{
    OrvexEngine::GameObject* object = world.NewObject(name);
    object->get_transform()->set_position(position);
    object->AddComponent<OrvexEngine::BoxCollider>()->set_size(Vector3(1, 1, 0.2f));
    world.AddScript<app_scripts::TouchButton>(object);
    box = {Vector3(position.x - 0.5f, position.y - 0.5f, position.z - 0.1f),
           Vector3(position.x + 0.5f, position.y + 0.5f, position.z + 0.1f)};
    return object;
}
} // namespace

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("small-components-bench"))
        return 1;
    SetScreenManager(new BenchScreen);
    {
        auto world = std::make_unique<ScriptWorld>();
        auto* physics = static_cast<PhysicsManager*>(
            ProduceObject(PhysicsManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        SetGameManagerInSlot(kPhysicsManagerSlot, physics);
        physics->AwakeAfterLoad(0);

        s_Pair = world->AddScript<app_scripts::TouchButtonPair>(world->NewObject("Pair"));
        s_Pair->set_enabled(false);
        OrvexEngine::Camera* camera = world->NewObject("View")->AddComponent<OrvexEngine::Camera>();
        s_Pair->touchCamera = camera;
        s_Pair->buttonObjectA = NewButton(*world, "A", Vector3(0, 0, 5), s_Boxes[0]);
        s_Pair->buttonA = s_Pair->buttonObjectA->GetComponent<app_scripts::TouchButton>();
        s_Pair->buttonObjectB = NewButton(*world, "B", Vector3(1.5f, 0, 5), s_Boxes[1]);
        s_Pair->buttonB = s_Pair->buttonObjectB->GetComponent<app_scripts::TouchButton>();
        std::vector<Finger> fingers;
        for (int i = 0; i < 10; ++i)
            fingers.push_back(
                Finger{i + 1, 40.0f + 28.0f * static_cast<float>(i), ScriptWorld::kScreenHeight * 0.5f});
        world->TouchesBegan(fingers);
        world->Step(2);
        for (const Finger& finger : fingers)
            s_Rays.push_back(camera->ScreenPointToRay(Vector3(finger.x, finger.y, 0.0f)));
        // The touches as the script reads them, finger IDs included.
        for (int32_t i = 0; i < OrvexEngine::Input::get_touchCount(); ++i)
        {
            const OrvexEngine::Touch touch = OrvexEngine::Input::GetTouch(i);
            s_Fingers.push_back(Finger{touch.get_fingerId(), touch.get_position().x, touch.get_position().y});
        }
        s_NativeCamera = ScriptingSelfUnwrap<::Camera>(reinterpret_cast<ScriptingObjectPtr>(camera));
        for (int i = 0; i < 2; ++i)
        {
            OrvexEngine::GameObject* button =
                i == 0 ? s_Pair->buttonObjectA.Get() : s_Pair->buttonObjectB.Get();
            s_NativeColliders[i] = ScriptingSelfUnwrap<::Collider>(
                reinterpret_cast<ScriptingObjectPtr>(button->GetComponent<OrvexEngine::Collider>()));
            s_NativeTransforms[i] = &s_NativeColliders[i]->GetGameObject().GetTransform();
        }

        s_Fixer = world->AddScript<app_scripts::TextLayoutFixer>(world->NewObject("Fixer"));
        s_Fixer->set_enabled(false);
        for (int i = 0; i < 997; ++i)
            world->NewObject("Plain");

        benchmark::RunSpecifiedBenchmarks();
        world.reset();
        SetGameManagerInSlot(kPhysicsManagerSlot, nullptr);
        DestroyObjectImmediate(physics, 0);
    }
    SetScreenManager(nullptr);
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
