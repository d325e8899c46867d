// Layout rebuilds of real groups on a canvas, marked and run in the update
// registry's layout stage: a horizontal group of 100 children, each with a
// layout element, and a flexible grid of 400 cells. Against plain C++ loops
// that compute the same positions and sizes from the same sizes into arrays,
// and (the rows' baselines) against those loops making, per child, the
// native component search for each layout value the group reads and the
// native rect-transform writes of its placing.
// The counters "gcBytesPerRebuild" and "mallocsPerRebuild" are the growth of
// the collector's byte counter and of the heap's block count over 2,000
// rebuilds made outside the timing.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/MallocCounter.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/UI/Graphics/CanvasUpdateRegistry.h"
#include "managed/UI/Layout/GridLayoutGroup.h"
#include "managed/UI/Layout/LayoutElement.h"
#include "managed/UI/Layout/LayoutGroup.h"
#include "managed/UI/Layout/LayoutRebuilder.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using namespace OrvexEngine;
using RectTransform = OrvexEngine::RectTransform;
using Canvas = OrvexEngine::Canvas;

constexpr int32_t kRowChildren = 100;
constexpr int32_t kGridCells = 400;
constexpr float kRowWidth = 1500.0f;
constexpr float kRowHeight = 40.0f;
constexpr float kSpacing = 2.0f;
constexpr float kGridWidth = 2000.0f;
constexpr float kGridHeight = 2000.0f;
constexpr float kCell = 90.0f;

zembla::Ref<RectTransform> s_Row;
zembla::Ref<RectTransform> s_Grid;
// The sizes the row's children report, as the baseline reads them.
std::vector<float> s_MinWidths;
std::vector<float> s_PreferredWidths;
std::vector<float> s_PreferredHeights;

// The native objects of a group's children, for the baselines.
struct NativeChild
{
    ::GameObject* object;
    ::RectTransform* rect;
};
std::vector<NativeChild> s_RowChildren;
std::vector<NativeChild> s_GridCells;

void CollectNativeChildren(const zembla::Ref<RectTransform>& root, std::vector<NativeChild>& out)
{
    const int32_t count = root->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        auto* native = static_cast<::RectTransform*>(root->GetChild(i)->GetCachedPtr());
        out.push_back(NativeChild{native->GetGameObjectPtr(), native});
    }
}

// One search of a child's components by type, made natively: every
// component's class tested against the script class.
int32_t SearchScripts(const ::GameObject& object)
{
    int32_t found = 0;
    for (int i = 0; i < object.GetComponentCount(); ++i)
        found += IsDerivedFrom(object.GetComponentClassIDAtIndex(i), ::MonoBehaviour::kClassID) ? 1 : 0;
    return found;
}

// One axis of a child placed from its parent's left (axis 0) or top edge:
// both anchors, the size delta and the anchored position written natively.
void PlaceNatively(::RectTransform& rect, int axis, float position, float size)
{
    const float anchor = axis == 0 ? 0.0f : 1.0f;
    Vector2f value = rect.GetAnchorMin();
    value[axis] = anchor;
    rect.SetAnchorMin(value);
    value = rect.GetAnchorMax();
    value[axis] = anchor;
    rect.SetAnchorMax(value);
    value = rect.GetSizeDelta();
    value[axis] = size;
    rect.SetSizeDelta(value);
    const float pivot = rect.GetPivot()[axis];
    value = rect.GetAnchoredPosition();
    value[axis] = axis == 0 ? position + size * pivot : -position - size * (1.0f - pivot);
    rect.SetAnchoredPosition(value);
}

void Rebuild(const zembla::Ref<RectTransform>& root)
{
    LayoutRebuilder::MarkForRebuild(root);
    Canvas::SendWillRenderCanvases();
}

void RunWithCounters(benchmark::State& state, const zembla::Ref<RectTransform>& root)
{
    for (auto _ : state)
        Rebuild(root);
    Rebuild(root);
    const size_t gcBefore = GC_get_total_bytes();
    const uint64_t mallocsBefore = CountedMallocs();
    for (int i = 0; i < 2000; ++i)
        Rebuild(root);
    state.counters["gcBytesPerRebuild"] = static_cast<double>(GC_get_total_bytes() - gcBefore) / 2000.0;
    state.counters["mallocsPerRebuild"] = static_cast<double>(CountedMallocs() - mallocsBefore) / 2000.0;
}

void BM_HorizontalGroupRebuild(benchmark::State& state)
{
    RunWithCounters(state, s_Row);
}
BENCHMARK(BM_HorizontalGroupRebuild)->Unit(benchmark::kMicrosecond);

// The row's arithmetic: totals along and across, the min-to-preferred
// fraction and the flexible share, then each child's position and size.
void BM_PlainHorizontalLayout(benchmark::State& state)
{
    std::vector<float> left(kRowChildren);
    std::vector<float> width(kRowChildren);
    std::vector<float> top(kRowChildren);
    std::vector<float> height(kRowChildren);
    for (auto _ : state)
    {
        float totalMin = 0.0f;
        float totalPreferred = 0.0f;
        float totalFlexible = 0.0f;
        float acrossPreferred = 0.0f;
        for (int32_t i = 0; i < kRowChildren; ++i)
        {
            totalMin += s_MinWidths[i] + kSpacing;
            totalPreferred += std::max(s_MinWidths[i], s_PreferredWidths[i]) + kSpacing;
            totalFlexible += 1.0f;
            acrossPreferred = std::max(acrossPreferred, s_PreferredHeights[i]);
        }
        totalMin -= kSpacing;
        totalPreferred = std::max(totalMin, totalPreferred - kSpacing);
        benchmark::DoNotOptimize(acrossPreferred);
        const float lerp = totalMin == totalPreferred
                               ? 0.0f
                               : std::clamp((kRowWidth - totalMin) / (totalPreferred - totalMin), 0.0f, 1.0f);
        const float multiplier =
            kRowWidth > totalPreferred ? (kRowWidth - totalPreferred) / totalFlexible : 0.0f;
        float position = 0.0f;
        for (int32_t i = 0; i < kRowChildren; ++i)
        {
            const float preferred = std::max(s_MinWidths[i], s_PreferredWidths[i]);
            const float size = s_MinWidths[i] + (preferred - s_MinWidths[i]) * lerp + multiplier;
            left[i] = position;
            width[i] = size;
            top[i] = 0.0f;
            height[i] = kRowHeight;
            position += size + kSpacing;
        }
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(width.data());
        benchmark::DoNotOptimize(top.data());
        benchmark::DoNotOptimize(height.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainHorizontalLayout)->Unit(benchmark::kMicrosecond);

// The row's arithmetic as above, with per child one search when the group
// gathers it, then one search for each of the three sizes of each axis both
// when the totals are taken and when it is placed, and its native placing
// along and across.
void BM_PlainHorizontalLayoutWithNativeSearchesAndWrites(benchmark::State& state)
{
    int32_t found = 0;
    for (auto _ : state)
    {
        for (const NativeChild& child : s_RowChildren)
            found += SearchScripts(*child.object);
        float totalMin = 0.0f;
        float totalPreferred = 0.0f;
        float totalFlexible = 0.0f;
        float acrossPreferred = 0.0f;
        for (int32_t i = 0; i < kRowChildren; ++i)
        {
            for (int value = 0; value < 6; ++value)
                found += SearchScripts(*s_RowChildren[static_cast<size_t>(i)].object);
            totalMin += s_MinWidths[i] + kSpacing;
            totalPreferred += std::max(s_MinWidths[i], s_PreferredWidths[i]) + kSpacing;
            totalFlexible += 1.0f;
            acrossPreferred = std::max(acrossPreferred, s_PreferredHeights[i]);
        }
        totalMin -= kSpacing;
        totalPreferred = std::max(totalMin, totalPreferred - kSpacing);
        const float lerp = totalMin == totalPreferred
                               ? 0.0f
                               : std::clamp((kRowWidth - totalMin) / (totalPreferred - totalMin), 0.0f, 1.0f);
        const float multiplier =
            kRowWidth > totalPreferred ? (kRowWidth - totalPreferred) / totalFlexible : 0.0f;
        float position = 0.0f;
        for (int32_t i = 0; i < kRowChildren; ++i)
        {
            const NativeChild& child = s_RowChildren[static_cast<size_t>(i)];
            for (int value = 0; value < 6; ++value)
                found += SearchScripts(*child.object);
            const float preferred = std::max(s_MinWidths[i], s_PreferredWidths[i]);
            const float size = s_MinWidths[i] + (preferred - s_MinWidths[i]) * lerp + multiplier;
            PlaceNatively(*child.rect, 0, position, size);
            PlaceNatively(*child.rect, 1, 0.0f, kRowHeight);
            position += size + kSpacing;
        }
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(acrossPreferred);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainHorizontalLayoutWithNativeSearchesAndWrites)->Unit(benchmark::kMicrosecond);

void BM_GridRebuild(benchmark::State& state)
{
    RunWithCounters(state, s_Grid);
}
BENCHMARK(BM_GridRebuild)->Unit(benchmark::kMicrosecond);

// The grid's arithmetic: the column count from the width, then each cell's
// column, row and position.
void BM_PlainGridLayout(benchmark::State& state)
{
    std::vector<float> x(kGridCells);
    std::vector<float> y(kGridCells);
    for (auto _ : state)
    {
        const int32_t columns = std::max(1, static_cast<int32_t>(std::floor((kGridWidth + 0.001f) / kCell)));
        const int32_t rows =
            static_cast<int32_t>(std::ceil(static_cast<float>(kGridCells) / static_cast<float>(columns)));
        benchmark::DoNotOptimize(rows);
        for (int32_t i = 0; i < kGridCells; ++i)
        {
            x[i] = kCell * static_cast<float>(i % columns);
            y[i] = kCell * static_cast<float>(i / columns);
        }
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainGridLayout)->Unit(benchmark::kMicrosecond);
// The grid's arithmetic as above, with per cell one search when the group
// gathers it and its native placing along both axes.
void BM_PlainGridLayoutWithNativeSearchesAndWrites(benchmark::State& state)
{
    int32_t found = 0;
    for (auto _ : state)
    {
        for (const NativeChild& cell : s_GridCells)
            found += SearchScripts(*cell.object);
        const int32_t columns = std::max(1, static_cast<int32_t>(std::floor((kGridWidth + 0.001f) / kCell)));
        for (int32_t i = 0; i < kGridCells; ++i)
        {
            const NativeChild& cell = s_GridCells[static_cast<size_t>(i)];
            PlaceNatively(*cell.rect, 0, kCell * static_cast<float>(i % columns), kCell);
            PlaceNatively(*cell.rect, 1, kCell * static_cast<float>(i / columns), kCell);
        }
        benchmark::DoNotOptimize(found);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainGridLayoutWithNativeSearchesAndWrites)->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("layout-group-bench"))
        return 1;
    {
        auto world = std::make_unique<script_world::ScriptWorld>();
        OrvexEngine::GameObject* canvas = world->NewObject("Canvas");
        canvas->AddComponent<OrvexEngine::RectTransform>()->set_sizeDelta(Vector2{2000, 2000});
        canvas->AddComponent<Canvas>();

        OrvexEngine::GameObject* row = world->NewObject("Row", canvas);
        s_Row = zembla::Ref<OrvexEngine::RectTransform>(row->AddComponent<OrvexEngine::RectTransform>());
        s_Row->set_sizeDelta(Vector2{kRowWidth, kRowHeight});
        auto* group = world->AddScript<HorizontalLayoutGroup>(row);
        group->set_spacing(kSpacing);
        for (int32_t i = 0; i < kRowChildren; ++i)
        {
            OrvexEngine::GameObject* object = world->NewObject("Child", row);
            object->AddComponent<OrvexEngine::RectTransform>();
            auto* element = world->AddScript<LayoutElement>(object);
            s_MinWidths.push_back(static_cast<float>(5 + i % 7));
            s_PreferredWidths.push_back(static_cast<float>(10 + i % 11));
            s_PreferredHeights.push_back(20.0f);
            element->set_minWidth(s_MinWidths.back());
            element->set_preferredWidth(s_PreferredWidths.back());
            element->set_preferredHeight(s_PreferredHeights.back());
        }

        OrvexEngine::GameObject* gridObject = world->NewObject("Grid", canvas);
        s_Grid =
            zembla::Ref<OrvexEngine::RectTransform>(gridObject->AddComponent<OrvexEngine::RectTransform>());
        s_Grid->set_sizeDelta(Vector2{kGridWidth, kGridHeight});
        auto* grid = world->AddScript<GridLayoutGroup>(gridObject);
        grid->set_cellSize(Vector2{kCell, kCell});
        for (int32_t i = 0; i < kGridCells; ++i)
            world->NewObject("Cell", gridObject)->AddComponent<OrvexEngine::RectTransform>();

        CanvasUpdateRegistry::get_instance();
        // The first rebuilds fill the pools, size the lists and place every child.
        Rebuild(s_Row);
        Rebuild(s_Grid);
        CollectNativeChildren(s_Row, s_RowChildren);
        CollectNativeChildren(s_Grid, s_GridCells);

        benchmark::RunSpecifiedBenchmarks();
        s_Row = zembla::Ref<OrvexEngine::RectTransform>();
        s_Grid = zembla::Ref<OrvexEngine::RectTransform>();
        world.reset();
    }
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
