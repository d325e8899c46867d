// The kit camera's per-frame projection refresh on an unchanged screen,
// against the projection's arithmetic alone; the refresh should take under
// a microsecond and allocate nothing on the managed heap.

#include "Platform/Zembla/Heap.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "scripts/SpriteKit/KitCamera.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using sprite_kit::zorpCamera;

// Times a camera refresh against the matrix work done alone, and reports the managed heap's growth
// per call for both. RunBenchmarkBody installs a screen of fixed size, builds one camera object
// and refreshes it once before the benchmarks run. They share that camera through s_Camera, which
// is valid from its creation until it is reset at the end of the world's scope.
class BenchScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 1136; }
    int GetHeight() const override { return 640; }
};

zorpCamera* s_Camera = nullptr;

// Runs after the timed loop, so the collection and the heap reads stay out of the timing. Growth
// of 16,000 bytes over the 1,000 calls reads as 16 per call. If a collection during the calls
// leaves the heap smaller, the result is 0, since the unsigned difference would wrap.
void CountHeap(benchmark::State& state, void (*step)())
{
    zembla::CollectGarbage();
    const size_t before = zembla::GetHeapUsedSize();
    for (int i = 0; i < 1000; ++i)
        step();
    const size_t after = zembla::GetHeapUsedSize();
    state.counters["heapBytesPerCall"] = after > before ? static_cast<double>(after - before) / 1000.0 : 0.0;
}

void Refresh()
{
    s_Camera->RefreshProjection();
}

void Arithmetic()
{
    OrvexEngine::Rect view;
    OrvexEngine::Rect native;
    // The size is passed as constants equal to BenchScreen's, so both benchmarks work on the same
    // view.
    benchmark::DoNotOptimize(s_Camera->BuildOverrideProjection(s_Camera, (*s_Camera->overrides)[0], 1, view,
                                                               native, 1136.0f, 640.0f));
}

void BM_RefreshProjection(benchmark::State& state)
{
    Refresh();
    for (auto _ : state)
        Refresh();
    state.SetItemsProcessed(state.iterations());
    CountHeap(state, &Refresh);
}
BENCHMARK(BM_RefreshProjection);

void BM_ProjectionArithmetic(benchmark::State& state)
{
    for (auto _ : state)
        Arithmetic();
    CountHeap(state, &Arithmetic);
}
BENCHMARK(BM_ProjectionArithmetic);
} // namespace

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("kit-camera-bench"))
        return 1;
    SetScreenManager(new BenchScreen);
    {
        auto world = std::make_unique<script_world::ScriptWorld>();
        OrvexEngine::GameObject* object = world->NewObject("Kit");
        object->AddComponent<OrvexEngine::Camera>();
        s_Camera = world->AddScript<zorpCamera>(object);
        s_Camera->settings = zembla::New<sprite_kit::zorpCameraSettings>();
        s_Camera->RefreshProjection();
        // Another width would mean that the refresh did not read BenchScreen, so nothing is timed.
        if (s_Camera->get_LastPixelSize().x != 1136.0f)
            return 1;
        benchmark::RunSpecifiedBenchmarks();
        s_Camera = nullptr;
    }
    SetScreenManager(nullptr);
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
