// A collection's name look-up (IndexOfSpriteName) over 1,000 entries,
// against a linear scan of the entries' names; the look-up should be at
// least ten times faster. Each run looks every name up in turn.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "scripts/SpriteKit/SpriteCollectionData.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace
{
using sprite_kit::zorpSpriteCollectionData;
using sprite_kit::zorpSpriteEntry;
using zembla::Ref;
using zembla::String;

constexpr int32_t kEntries = 1000;

zorpSpriteCollectionData* s_Data = nullptr;
// The names asked for: copies, so that no look-up meets the entry's own string.
zembla::Ref<zembla::Array<Ref<String>>> s_Queries;

int32_t LinearScan(const Ref<String>& name)
{
    for (int32_t i = 0; i < s_Data->entries->Length(); ++i)
        if (String::op_Equality((*s_Data->entries)[i]->spriteName, name))
            return i;
    return 0;
}

void BM_IndexOfSpriteName(benchmark::State& state)
{
    int32_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(s_Data->IndexOfSpriteName((*s_Queries)[next]));
        next = next + 1 == kEntries ? 0 : next + 1;
    }
}
BENCHMARK(BM_IndexOfSpriteName);

void BM_LinearNameScan(benchmark::State& state)
{
    int32_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(LinearScan((*s_Queries)[next]));
        next = next + 1 == kEntries ? 0 : next + 1;
    }
}
BENCHMARK(BM_LinearNameScan);
} // namespace

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("collection-index-bench"))
        return 1;
    int result = 0;
    {
        auto world = std::make_unique<script_world::ScriptWorld>();
        s_Data = world->AddScript<zorpSpriteCollectionData>(world->NewObject("Atlas"));
        s_Data->entries = zembla::Array<Ref<zorpSpriteEntry>>::New(kEntries);
        s_Queries = zembla::Array<Ref<String>>::New(kEntries);
        char name[32];
        for (int32_t i = 0; i < kEntries; ++i)
        {
            std::snprintf(name, sizeof(name), "sprite_%04d", static_cast<int>(i));
            Ref<zorpSpriteEntry> entry = zembla::New<zorpSpriteEntry>();
            entry->spriteName = String::FromUtf8(name);
            (*s_Data->entries)[i] = entry;
            (*s_Queries)[i] = String::FromUtf8(name);
        }
        // Both find every name where it is.
        for (int32_t i = 0; i < kEntries; ++i)
            if (s_Data->IndexOfSpriteName((*s_Queries)[i], -1) != i || LinearScan((*s_Queries)[i]) != i)
                result = 1;
        if (result == 0)
        {
            benchmark::RunSpecifiedBenchmarks();
        }
        s_Queries = nullptr;
        s_Data = nullptr;
    }
    return result;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
