// The location service's history on a full history: AddToHistory with its
// SaveHistory (the record built, the duplicate search, the shift and the
// preference written), on the script world as the player runs it.
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "scripts/sky/OnlineLocationService.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
using app_scripts::OnlineLocationService;
using zembla::Ref;
using zembla::String;

void BM_AddToHistoryOnAFullHistory(benchmark::State& state)
{
    auto world = std::make_unique<script_world::ScriptWorld>();
    OnlineLocationService* service = world->AddScript<OnlineLocationService>(world->NewObject("Location"));
    OrvexEngine::GameObject* globe = world->NewObject("Globe");
    service->lookSource = world->NewObject("LookSource")->get_transform();
    service->lookProbe = world->NewObject("LookProbe", globe)->get_transform();
    world->Step();
    // Eleven places in turn, so that the history stays full and no record
    // is a duplicate of one still held.
    Ref<zembla::Array<Ref<String>>> keys = zembla::Array<Ref<String>>::New(11);
    for (int32_t i = 0; i < 11; ++i)
        keys->Data()[i] = String::FromUtf8("203.0.113." + std::to_string(i));
    service->placeName = String::FromUtf8("Lucerne");
    service->placeDetail = String::FromUtf8("Central Switzerland");
    service->latitude = 47.05f;
    service->longitude = 8.3f;
    for (int32_t i = 0; i < 11; ++i)
    {
        service->lookupKey = keys->Data()[i];
        service->AddToHistory();
    }
    int32_t next = 0;
    for (auto _ : state)
    {
        service->lookupKey = keys->Data()[next];
        next = next == 10 ? 0 : next + 1;
        service->AddToHistory();
    }
    benchmark::DoNotOptimize(service->history.Get());
    OnlineLocationService::instance = nullptr;
    world.reset();
}
BENCHMARK(BM_AddToHistoryOnAFullHistory);
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    if (!StartEngineScriptingRuntime("sky-location-bench"))
        return false;
    return true;
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);
