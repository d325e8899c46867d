// The event dispatch and the raycast of the canvas UI, in the headless script
// world:
// - EventDispatch::Send of a pointer-down event to an object with 2 handlers
//   among 4 components (transform, rect, and two others), against calling
//   the 2 operations directly, and (the row's baseline) against walking the
//   object's native component list, testing each one's class and enabled
//   state, then calling the handlers;
// - EventSystem::RaycastAll over one overlay canvas of 200 graphics, against
//   a plain point-in-rect loop over the same 200 rects, and (the row's
//   baseline) against the native screen-point test of each rect transform
//   with the hits then sorted by depth.
// The counter "gcBytesPerCall" is the growth of the collector's byte counter
// over 1,000 calls made outside the timing.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/UI/Canvas/Canvas.h"
#include "Runtime/UI/Canvas/CanvasRenderer.h"
#include "Runtime/UI/Canvas/RectTransformUtility.h"
#include "Runtime/iOS/Screen/ScreenManagerIPhone.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/UI/Events/EventDispatch.h"
#include "managed/UI/Events/Raycasters.h"
#include "managed/UI/Graphics/Image.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
using namespace OrvexEngine;
using zembla::Ref;

constexpr int32_t kGraphics = 200;

class BenchDownHandler final : public UIBehaviour, public IPointerDownHandler
{
    ZEMBLA_CLASS(BenchDownHandler, UIBehaviour)
public:
    void OnPointerDown(Ref<PointerEventData> data) override { calls += data->pointerId == 0 ? 1 : 2; }
    int64_t calls;
};

void ZemblaDescribe(zembla::ClassBuilder<BenchDownHandler>& c)
{
    c.Name("", "EventBenchDownHandler")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Implements<IPointerDownHandler>();
    ZEMBLA_FIELD(c, BenchDownHandler, calls, zembla::kFieldAttrPublic);
    c.Method<&BenchDownHandler::OnPointerDown>("OnPointerDown",
                                               zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}

struct Scene
{
    OrvexEngine::GameObject* target = nullptr;
    std::vector<BenchDownHandler*> handlers;
    EventSystem* events = nullptr;
    Ref<PointerEventData> pointer;
    Ref<zembla::List<UIRaycastResult>> results;
    // The graphics' screen rects (x, y, width, height), for the baseline.
    std::vector<Rect> rects;
    // The graphics' native rect transforms and canvas renderers.
    std::vector<::RectTransform*> nativeRects;
    std::vector<::UI::CanvasRenderer*> nativeRenderers;
};
Scene s_Scene;

void BM_EventDispatchSend(benchmark::State& state)
{
    Ref<EventData> record = s_Scene.pointer;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            EventDispatch::Send(s_Scene.target, record, EventDispatch::pointerDownHandler));
    const size_t before = GC_get_total_bytes();
    for (int i = 0; i < 1000; ++i)
        EventDispatch::Send(s_Scene.target, record, EventDispatch::pointerDownHandler);
    state.counters["gcBytesPerCall"] = static_cast<double>(GC_get_total_bytes() - before) / 1000.0;
}
BENCHMARK(BM_EventDispatchSend);

void BM_DirectHandlerCalls(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (BenchDownHandler* handler : s_Scene.handlers)
            handler->OnPointerDown(s_Scene.pointer);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DirectHandlerCalls);

// The baseline the dispatch is judged by: the target's native component list
// walked, each component's class tested against the handler interface and
// its enabled state read, then the handlers found called.
void BM_NativeComponentWalkAndHandlerCalls(benchmark::State& state)
{
    ::GameObject& target = *static_cast<::GameObject*>(s_Scene.target->GetCachedPtr());
    zembla::Class* handlerClass = zembla::ClassOf<IPointerDownHandler>();
    int64_t called = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < target.GetComponentCount(); ++i)
        {
            if (!IsDerivedFrom(target.GetComponentClassIDAtIndex(i), ::MonoBehaviour::kClassID))
                continue;
            auto& behaviour = static_cast<::MonoBehaviour&>(target.GetComponentAtIndex(i));
            if (!behaviour.GetEnabled() ||
                !ScriptingClassIsSubclassOf(behaviour.GetScriptClass(), handlerClass))
                continue;
            static_cast<BenchDownHandler*>(ToManagedObject(behaviour.GetInstance()))
                ->OnPointerDown(s_Scene.pointer);
            ++called;
        }
        benchmark::ClobberMemory();
    }
    state.counters["handlersPerCall"] = static_cast<double>(called) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_NativeComponentWalkAndHandlerCalls);

void BM_RaycastAll200Graphics(benchmark::State& state)
{
    for (auto _ : state)
    {
        s_Scene.events->RaycastAll(s_Scene.pointer, s_Scene.results);
        benchmark::DoNotOptimize(s_Scene.results->get_Count());
    }
    state.counters["hits"] = s_Scene.results->get_Count();
    const size_t before = GC_get_total_bytes();
    for (int i = 0; i < 1000; ++i)
        s_Scene.events->RaycastAll(s_Scene.pointer, s_Scene.results);
    state.counters["gcBytesPerCall"] = static_cast<double>(GC_get_total_bytes() - before) / 1000.0;
}
BENCHMARK(BM_RaycastAll200Graphics)->Unit(benchmark::kMicrosecond);

void BM_PlainPointInRect200(benchmark::State& state)
{
    std::vector<int32_t> hits;
    hits.reserve(kGraphics);
    for (auto _ : state)
    {
        hits.clear();
        const Vector2 p = s_Scene.pointer->position;
        for (int32_t i = 0; i < static_cast<int32_t>(s_Scene.rects.size()); ++i)
        {
            const Rect& r = s_Scene.rects[i];
            if (p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height)
                hits.push_back(i);
        }
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits"] = static_cast<double>(hits.size());
}
BENCHMARK(BM_PlainPointInRect200)->Unit(benchmark::kMicrosecond);

// The baseline the raycast is judged by: the native screen-point test of
// every graphic's rect transform (an overlay canvas: no camera), then the
// hits sorted by depth, deepest first.
void BM_NativeRectContainsAndDepthSort200(benchmark::State& state)
{
    struct Hit
    {
        int32_t index;
        int32_t depth;
    };
    std::vector<Hit> hits;
    hits.reserve(kGraphics);
    for (auto _ : state)
    {
        hits.clear();
        const Vector2f p(s_Scene.pointer->position.x, s_Scene.pointer->position.y);
        for (int32_t i = 0; i < kGraphics; ++i)
        {
            if (::UI::RectangleContainsScreenPoint(s_Scene.nativeRects[i], p, nullptr))
                hits.push_back(Hit{i, s_Scene.nativeRenderers[i]->GetAbsoluteDepth()});
        }
        std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.depth > b.depth; });
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits"] = static_cast<double>(hits.size());
}
BENCHMARK(BM_NativeRectContainsAndDepthSort200)->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("event-bench"))
        return 1;
    {
        auto world = std::make_unique<script_world::ScriptWorld>();
        // Dispatch: two handlers among four components.
        s_Scene.target = world->NewObject("Target");
        s_Scene.target->AddComponent<OrvexEngine::RectTransform>();
        s_Scene.handlers.push_back(world->AddScript<BenchDownHandler>(s_Scene.target));
        s_Scene.handlers.push_back(world->AddScript<BenchDownHandler>(s_Scene.target));

        // Raycast: 200 graphics of 40 x 40 on a 20 x 10 grid, 30 pixels apart,
        // so a point lies in up to four of them.
        s_Scene.events = world->AddScript<EventSystem>(world->NewObject("Events"));
        OrvexEngine::GameObject* canvas = world->NewObject("Canvas");
        OrvexEngine::RectTransform* canvasRect = canvas->AddComponent<OrvexEngine::RectTransform>();
        canvasRect->set_sizeDelta(Vector2{320, 480});
        OrvexEngine::Canvas* canvasComponent = canvas->AddComponent<OrvexEngine::Canvas>();
        canvasComponent->set_renderMode(kRenderModeScreenSpaceOverlay);
        SetCurrentScreenSize(script_world::ScriptWorld::kScreenWidth,
                             script_world::ScriptWorld::kScreenHeight);
        world->AddScript<GraphicRaycaster>(canvas);
        std::vector<OrvexEngine::GameObject*> graphics;
        for (int32_t i = 0; i < kGraphics; ++i)
        {
            OrvexEngine::GameObject* object = world->NewObject("Graphic", canvas);
            OrvexEngine::RectTransform* rect = object->AddComponent<OrvexEngine::RectTransform>();
            rect->set_anchoredPosition(Vector2{static_cast<float>(i % 10) * 30.0f - 135.0f,
                                               static_cast<float>(i / 10) * 30.0f - 285.0f});
            rect->set_sizeDelta(Vector2{40, 40});
            object->AddComponent<OrvexEngine::CanvasRenderer>();
            world->AddScript<Image>(object);
            graphics.push_back(object);
        }
        OrvexEngine::Canvas::SendWillRenderCanvases();
        static_cast<::UI::Canvas*>(canvasComponent->GetCachedPtr())->UpdateBatches();
        for (OrvexEngine::GameObject* object : graphics)
        {
            const Vector3 centre = object->get_transform()->get_position();
            s_Scene.rects.push_back(Rect{centre.x - 20.0f, centre.y - 20.0f, 40.0f, 40.0f});
            s_Scene.nativeRects.push_back(
                static_cast<::RectTransform*>(object->get_transform()->GetCachedPtr()));
            s_Scene.nativeRenderers.push_back(static_cast<::UI::CanvasRenderer*>(
                object->GetComponent<OrvexEngine::CanvasRenderer>()->GetCachedPtr()));
        }
        const Vector3 middle = graphics[kGraphics / 2 + 5]->get_transform()->get_position();
        s_Scene.pointer = zembla::New<PointerEventData>(Ref<EventSystem>(s_Scene.events));
        s_Scene.pointer->position = Vector2{middle.x + 14.0f, middle.y + 14.0f};
        s_Scene.results = zembla::New<zembla::List<UIRaycastResult>>();
        s_Scene.events->RaycastAll(s_Scene.pointer, s_Scene.results);

        benchmark::RunSpecifiedBenchmarks();
        s_Scene = Scene();
        world.reset();
        if (OrvexEngine::Object::op_Implicit(Graphic::s_SharedWorkMesh.Get()))
            OrvexEngine::Object::DestroyImmediate(Graphic::s_SharedWorkMesh.Get());
        Graphic::s_SharedWorkMesh = zembla::Ref<OrvexEngine::Mesh>();
    }
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
