// A layout rebuild of a root with 100 layout elements under it: a child is
// marked, the registry's layout stage finds the root through its group and
// runs the four passes (widths calculated bottom-up and applied top-down, then
// heights), gathering each object's layout components. Against the same 404
// calls made straight from a plain array, and (the row's baseline) against
// those calls with each object's layout components gathered natively before
// them in every pass: its native component list walked, each script's class
// tested against the interface and its enabled state read. The counters "gcBytesPerRebuild" and
// "mallocsPerRebuild" are the growth of the collector's byte counter and of
// the heap's block count over 10,000 rebuilds made outside the timing.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/MallocCounter.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/UI/Graphics/CanvasUpdateRegistry.h"
#include "managed/UI/Layout/LayoutRebuilder.h"
#include "managed/UI/UIBehaviour.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <memory>
#include <vector>

namespace
{
using namespace OrvexEngine;
using RectTransform = OrvexEngine::RectTransform;
using Canvas = OrvexEngine::Canvas;

constexpr int32_t kElements = 100;

// A layout element whose inputs are constant; it counts its calculations.
class BenchElement : public UIBehaviour, public ILayoutElement
{
    ZEMBLA_CLASS(BenchElement, UIBehaviour)
public:
    void CalculateHorizontalInput() override { ++calculated; }
    void CalculateVerticalInput() override { ++calculated; }
    float get_minWidth() override { return 10.0f; }
    float get_preferredWidth() override { return 20.0f; }
    float get_flexibleWidth() override { return -1.0f; }
    float get_minHeight() override { return 10.0f; }
    float get_preferredHeight() override { return 20.0f; }
    float get_flexibleHeight() override { return -1.0f; }
    int32_t get_layoutPriority() override { return 1; }
    int32_t calculated;
};

// The root's group: it reads every child's preferred size when it applies.
class BenchGroup : public UIBehaviour, public ILayoutGroup, public ILayoutElement
{
    ZEMBLA_CLASS(BenchGroup, UIBehaviour)
public:
    void ApplyHorizontalLayout() override
    {
        for (BenchElement* child : children)
            total += child->get_preferredWidth();
    }
    void ApplyVerticalLayout() override
    {
        for (BenchElement* child : children)
            total += child->get_preferredHeight();
    }
    void CalculateHorizontalInput() override { ++calculated; }
    void CalculateVerticalInput() override { ++calculated; }
    float get_minWidth() override { return -1.0f; }
    float get_preferredWidth() override { return -1.0f; }
    float get_flexibleWidth() override { return -1.0f; }
    float get_minHeight() override { return -1.0f; }
    float get_preferredHeight() override { return -1.0f; }
    float get_flexibleHeight() override { return -1.0f; }
    int32_t get_layoutPriority() override { return 0; }
    int32_t calculated;
    float total;
    std::vector<BenchElement*> children;
};

void ZemblaDescribe(zembla::ClassBuilder<BenchElement>& c)
{
    c.Name("", "LayoutBenchElement").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Implements<ILayoutElement>();
}

void ZemblaDescribe(zembla::ClassBuilder<BenchGroup>& c)
{
    c.Name("", "LayoutBenchGroup").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Implements<ILayoutGroup>();
    c.Implements<ILayoutController>();
    c.Implements<ILayoutElement>();
}

BenchGroup* s_Group = nullptr;
zembla::Ref<RectTransform> s_Marked;

void Rebuild()
{
    LayoutRebuilder::MarkForRebuild(s_Marked);
    Canvas::SendWillRenderCanvases();
}

void BM_LayoutRebuildHundredElements(benchmark::State& state)
{
    for (auto _ : state)
        Rebuild();
    Rebuild();
    const size_t gcBefore = GC_get_total_bytes();
    const uint64_t mallocsBefore = CountedMallocs();
    for (int i = 0; i < 10000; ++i)
        Rebuild();
    state.counters["gcBytesPerRebuild"] = static_cast<double>(GC_get_total_bytes() - gcBefore) / 10000.0;
    state.counters["mallocsPerRebuild"] = static_cast<double>(CountedMallocs() - mallocsBefore) / 10000.0;
    benchmark::DoNotOptimize(s_Group->total);
}
BENCHMARK(BM_LayoutRebuildHundredElements)->Unit(benchmark::kMicrosecond);

// The calls the passes make, straight from an array: each element's two
// calculations, the group's two calculations and its two applications.
void BM_PlainArrayLayoutCalls(benchmark::State& state)
{
    std::vector<ILayoutElement*> elements(s_Group->children.begin(), s_Group->children.end());
    for (auto _ : state)
    {
        for (ILayoutElement* element : elements)
            element->CalculateHorizontalInput();
        s_Group->CalculateHorizontalInput();
        s_Group->ApplyHorizontalLayout();
        for (ILayoutElement* element : elements)
            element->CalculateVerticalInput();
        s_Group->CalculateVerticalInput();
        s_Group->ApplyVerticalLayout();
        benchmark::DoNotOptimize(s_Group->total);
    }
}
BENCHMARK(BM_PlainArrayLayoutCalls)->Unit(benchmark::kMicrosecond);

// The enabled scripts of the object whose class implements the interface, in
// the object's component order, found on its native component list.
void GatherNatively(const ::GameObject& object, zembla::Class* interfaceClass,
                    std::vector<zembla::Object*>& found)
{
    found.clear();
    for (int i = 0; i < object.GetComponentCount(); ++i)
    {
        if (!IsDerivedFrom(object.GetComponentClassIDAtIndex(i), ::MonoBehaviour::kClassID))
            continue;
        const auto& behaviour = static_cast<const ::MonoBehaviour&>(object.GetComponentAtIndex(i));
        if (behaviour.GetEnabled() && ScriptingClassIsSubclassOf(behaviour.GetScriptClass(), interfaceClass))
            found.push_back(ToManagedObject(behaviour.GetInstance()));
    }
}

// The row's baseline: the plain calls, each object's layout components
// gathered natively before them as the passes gather them (the elements and
// then the root for the calculations, the root and then each element for the
// controllers).
void BM_NativeGatheringAndLayoutCalls(benchmark::State& state)
{
    const auto& root = *static_cast<const ::GameObject*>(s_Group->get_gameObject()->GetCachedPtr());
    std::vector<const ::GameObject*> objects;
    for (BenchElement* element : s_Group->children)
        objects.push_back(static_cast<const ::GameObject*>(element->get_gameObject()->GetCachedPtr()));
    zembla::Class* elementClass = zembla::ClassOf<ILayoutElement>();
    zembla::Class* controllerClass = zembla::ClassOf<ILayoutController>();
    std::vector<zembla::Object*> found;
    found.reserve(4);
    for (auto _ : state)
    {
        for (int32_t pass = 0; pass < 2; ++pass)
        {
            const bool horizontal = pass == 0;
            for (const ::GameObject* object : objects)
            {
                GatherNatively(*object, elementClass, found);
                for (zembla::Object* element : found)
                {
                    auto* typed = static_cast<BenchElement*>(element);
                    horizontal ? typed->CalculateHorizontalInput() : typed->CalculateVerticalInput();
                }
            }
            GatherNatively(root, elementClass, found);
            for (zembla::Object* element : found)
            {
                auto* typed = static_cast<BenchGroup*>(element);
                horizontal ? typed->CalculateHorizontalInput() : typed->CalculateVerticalInput();
            }
            GatherNatively(root, controllerClass, found);
            for (zembla::Object* controller : found)
            {
                auto* typed = static_cast<BenchGroup*>(controller);
                horizontal ? typed->ApplyHorizontalLayout() : typed->ApplyVerticalLayout();
            }
            for (const ::GameObject* object : objects)
                GatherNatively(*object, controllerClass, found);
        }
        benchmark::DoNotOptimize(s_Group->total);
    }
}
BENCHMARK(BM_NativeGatheringAndLayoutCalls)->Unit(benchmark::kMicrosecond);
} // namespace

ZEMBLA_REGISTER(BenchElement);
ZEMBLA_REGISTER(BenchGroup);

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("layout-rebuild-bench"))
        return 1;
    {
        auto world = std::make_unique<script_world::ScriptWorld>();
        OrvexEngine::GameObject* canvas = world->NewObject("Canvas");
        canvas->AddComponent<RectTransform>()->set_sizeDelta(Vector2{320, 480});
        canvas->AddComponent<Canvas>();
        OrvexEngine::GameObject* root = world->NewObject("Root", canvas);
        root->AddComponent<RectTransform>()->set_sizeDelta(Vector2{300, 400});
        s_Group = world->AddScript<BenchGroup>(root);
        for (int32_t i = 0; i < kElements; ++i)
        {
            OrvexEngine::GameObject* object = world->NewObject("Element", root);
            RectTransform* rect = object->AddComponent<RectTransform>();
            rect->set_sizeDelta(Vector2{20, 20});
            s_Group->children.push_back(world->AddScript<BenchElement>(object));
            if (i == kElements / 2)
                s_Marked = zembla::Ref<RectTransform>(rect);
        }
        CanvasUpdateRegistry::get_instance();
        // The first rebuild fills the rebuilder pool and sizes the lists.
        Rebuild();

        benchmark::RunSpecifiedBenchmarks();
        s_Marked = zembla::Ref<RectTransform>();
        s_Group = nullptr;
        world.reset();
    }
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
