// Reading a style's margin from scripts: the cached wrapper after the first
// read, against making a new borrowing wrapper on every read (what a style
// without the cache would do). And a skin's style look-up by name among 60
// styles, against a case-insensitive linear scan of the same names.

#include "Platform/Zembla/Heap.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Testing/BenchmarkMain.h"
#include "managed/OrvexEngine/GUISkin.h"
#include "managed/OrvexEngine/GUIStyle.h"
#include "Testing/Scripting/ScriptingRuntimeStart.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

namespace
{
bool StartRuntime()
{
    return StartTestScriptingRuntime("guistyle-bench", {"mscorlib.dll", "OrvexEngine.dll"}, "GUIStyleBench");
}

void BM_CachedMarginRead(benchmark::State& state)
{
    zembla::Ref<OrvexEngine::GUIStyle> style = zembla::New<OrvexEngine::GUIStyle>();
    style->get_margin();
    for (auto _ : state)
    {
        zembla::Ref<OrvexEngine::RectOffset> margin = style->get_margin();
        benchmark::DoNotOptimize(margin.Get());
    }
    state.SetItemsProcessed(state.iterations());
    style->Cleanup();
}
BENCHMARK(BM_CachedMarginRead);

void BM_UncachedMarginRead(benchmark::State& state)
{
    zembla::Ref<OrvexEngine::GUIStyle> style = zembla::New<OrvexEngine::GUIStyle>();
    for (auto _ : state)
    {
        zembla::Ref<OrvexEngine::RectOffset> margin = zembla::New<OrvexEngine::RectOffset>(
            static_cast<zembla::Object*>(style.Get()), style->GetRectOffsetPtr(1));
        benchmark::DoNotOptimize(margin.Get());
    }
    style->Cleanup();
}
BENCHMARK(BM_UncachedMarginRead);

// A skin of 60 styles: its 20 built-in ones and 40 custom ones, looked up by
// a custom name near the end in another letter case.
struct SixtyStyles
{
    static constexpr int32_t kCustomCount = 40;
    zembla::Ref<OrvexEngine::GUISkin> skin;
    zembla::Ref<zembla::String> wanted = zembla::String::FromUtf8("CUSTOM STYLE 37");
    std::vector<zembla::Ref<OrvexEngine::GUIStyle>> custom;

    SixtyStyles()
    {
        // The skin without its engine twin: this program has no scene to
        // hold one. A look-up only asks whether the twin is there.
        skin = zembla::Ref<OrvexEngine::GUISkin>::FromObject(
            zembla::AllocateObject(zembla::ClassOf<OrvexEngine::GUISkin>()));
        skin->m_CachedPtr = &s_Twin;
        auto styles = OrvexEngine::GUISkin::StyleArray::New(kCustomCount);
        for (int32_t i = 0; i < kCustomCount; ++i)
        {
            zembla::Ref<OrvexEngine::GUIStyle> style = zembla::New<OrvexEngine::GUIStyle>();
            style->set_name(zembla::String::FromUtf8("Custom Style " + std::to_string(i)));
            styles->Data()[i] = style;
            custom.push_back(style);
        }
        skin->set_customStyles(styles);
    }
    ~SixtyStyles()
    {
        for (int32_t i = 0; i < OrvexEngine::GUISkin::kBuiltinStyleCount; ++i)
            skin->Slot(i)->Cleanup();
        for (const zembla::Ref<OrvexEngine::GUIStyle>& style : custom)
            style->Cleanup();
        skin->styleTable = nullptr;
        skin->m_CachedPtr = nullptr;
    }
    static inline int s_Twin = 0;
};

void BM_SkinFindStyleAmongSixty(benchmark::State& state)
{
    SixtyStyles styles;
    const size_t heapBefore = zembla::GetHeapUsedSize();
    for (int i = 0; i < 1000; ++i)
        benchmark::DoNotOptimize(styles.skin->FindStyle(styles.wanted).Get());
    const size_t heapAfter = zembla::GetHeapUsedSize();
    for (auto _ : state)
        benchmark::DoNotOptimize(styles.skin->FindStyle(styles.wanted).Get());
    state.counters["heapBytesPerLookup"] =
        heapAfter > heapBefore ? static_cast<double>(heapAfter - heapBefore) / 1000.0 : 0.0;
}
BENCHMARK(BM_SkinFindStyleAmongSixty);

// The baseline: the same 60 names (read once), compared one by one ignoring case.
void BM_LinearFindStyleAmongSixty(benchmark::State& state)
{
    SixtyStyles styles;
    std::vector<std::pair<zembla::Ref<zembla::String>, zembla::Ref<OrvexEngine::GUIStyle>>> named;
    for (int32_t i = 0; i < OrvexEngine::GUISkin::kBuiltinStyleCount; ++i)
        named.emplace_back(styles.skin->Slot(i)->get_name(), styles.skin->Slot(i));
    for (const zembla::Ref<OrvexEngine::GUIStyle>& style : styles.custom)
        named.emplace_back(style->get_name(), style);
    for (auto _ : state)
    {
        OrvexEngine::GUIStyle* found = nullptr;
        for (auto& entry : named)
        {
            if (zembla::String::EqualsOrdinalIgnoreCase(entry.first, styles.wanted))
            {
                found = entry.second.Get();
                break;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_LinearFindStyleAmongSixty);
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    if (!StartRuntime())
        return false;
    return true;
}

void TearDownBenchmarks()
{
    ShutdownScriptingRuntime();
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);
