// The shadow casters' key sort over 200,000 keys:
// - SortShadowCasterItems, the product's path (the quicksort with up to four
//   helper jobs), with 4 and 8 workers;
// - the baseline: std::sort of the same items by key on the calling thread.
// The keys look like a scene's: a few hundred material states, one-sided
// and two-sided casters, depths spread over the view.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Runtime/Lighting/Shadows/ShadowCasterSort.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ScopedJobQueue.h"

namespace
{
constexpr size_t kKeyCount = 200000;

const std::vector<ShadowCasterSortItem>& Keys()
{
    static const std::vector<ShadowCasterSortItem> keys = []
    {
        std::mt19937 random(11);
        std::uniform_int_distribution<uint32_t> state(0, 299);
        std::uniform_int_distribution<uint32_t> depth(0, kShadowCasterMaxDepth);
        std::vector<ShadowCasterSortItem> items(kKeyCount);
        for (size_t i = 0; i < kKeyCount; ++i)
        {
            const uint32_t material = state(random);
            const uint64_t key =
                MakeShadowCasterSortKey(depth(random), 0, material * 2654435761u, material % 10 == 0);
            items[i] = ShadowCasterSortItem{key, static_cast<int32_t>(i), static_cast<int64_t>(i)};
        }
        return items;
    }();
    return keys;
}

void BM_SortShadowCasterKeys(benchmark::State& state)
{
    ScopedJobQueue jobs(static_cast<int>(state.range(0)));
    std::vector<ShadowCasterSortItem> items(kKeyCount);
    int helpers = 0;
    for (auto _ : state)
    {
        std::copy(Keys().begin(), Keys().end(), items.begin());
        helpers = SortShadowCasterItems(items.data(), items.size());
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["helpers"] = helpers;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kKeyCount));
}

void BM_StdSortShadowCasterKeys(benchmark::State& state)
{
    std::vector<ShadowCasterSortItem> items(kKeyCount);
    for (auto _ : state)
    {
        std::copy(Keys().begin(), Keys().end(), items.begin());
        std::sort(items.begin(), items.end(),
                  [](const ShadowCasterSortItem& a, const ShadowCasterSortItem& b) { return a.key < b.key; });
        benchmark::DoNotOptimize(items.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kKeyCount));
}

bool SetUp()
{
    return true;
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUp, nullptr);

BENCHMARK(BM_SortShadowCasterKeys)->Arg(0)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdSortShadowCasterKeys)->UseRealTime()->Unit(benchmark::kMicrosecond);
