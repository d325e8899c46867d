// Look-up of the graphics interface against a plain ordered map holding the
// same keys.
#include <benchmark/benchmark.h>

#include <map>

#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/Plugins/PluginInterfaceRegistry.h"

namespace
{
// The registry after start-up holds the graphics interface; a few more keys
// keep both maps the same shape.
const PluginInterfaceGUID kOtherKeys[] = {{1, 1}, {0x4000000000000000ULL, 7}, {0xF000000000000000ULL, 3}};

void BM_GetInterfaceGraphics(benchmark::State& state)
{
    ExecuteInitializations();
    PluginInterfaceRegistry* registry = GetPluginInterfaceRegistry();
    static int others[3];
    for (int i = 0; i < 3; ++i)
        registry->RegisterInterface(kOtherKeys[i], &others[i]);
    for (auto _ : state)
    {
        void* found = registry->GetInterface(kPluginGraphicsInterfaceGUID);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_GetInterfaceGraphics);

void BM_StdMapFindGraphics(benchmark::State& state)
{
    std::map<PluginInterfaceGUID, void*> map;
    static int graphics, others[3];
    map.emplace(kPluginGraphicsInterfaceGUID, &graphics);
    for (int i = 0; i < 3; ++i)
        map.emplace(kOtherKeys[i], &others[i]);
    for (auto _ : state)
    {
        std::map<PluginInterfaceGUID, void*>::const_iterator it = map.find(kPluginGraphicsInterfaceGUID);
        void* found = it != map.end() ? it->second : nullptr;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_StdMapFindGraphics);
} // namespace
