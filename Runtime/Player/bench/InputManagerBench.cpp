// Reading an axis by name over the 18 default axes, against the baseline of a
// linear search that compares every axis's whole name; and one frame of the
// input manager's per-frame work (the axis update and the end-of-frame clear).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"

namespace
{
InputManager* s_Input = nullptr;

// The baseline: the same answer without the cached name hash.
float GetAxisByNameSearch(const InputManager& input, const char* name)
{
    float result = 0.0f;
    for (const InputAxis& axis : input.GetAxes())
    {
        if (std::strcmp(axis.GetName().c_str(), name) == 0 && std::fabs(axis.GetValue()) > std::fabs(result))
            result = axis.GetValue();
    }
    return result;
}

const char* AxisName(const char* name)
{
    benchmark::DoNotOptimize(name);
    return name;
}

void BM_GetAxisHorizontal(benchmark::State& state)
{
    const char* name = AxisName("Horizontal");
    for (auto _ : state)
        benchmark::DoNotOptimize(s_Input->GetAxis(name));
}

void BM_BaselineNameSearchHorizontal(benchmark::State& state)
{
    const char* name = AxisName("Horizontal");
    for (auto _ : state)
        benchmark::DoNotOptimize(GetAxisByNameSearch(*s_Input, name));
}

void BM_GetAxisCancel(benchmark::State& state)
{
    const char* name = AxisName("Cancel");
    for (auto _ : state)
        benchmark::DoNotOptimize(s_Input->GetAxis(name));
}

void BM_BaselineNameSearchCancel(benchmark::State& state)
{
    const char* name = AxisName("Cancel");
    for (auto _ : state)
        benchmark::DoNotOptimize(GetAxisByNameSearch(*s_Input, name));
}

// A frame with a key going down and up, the mouse moving and a stick held.
void BM_ProcessInputAndEndFrame(benchmark::State& state)
{
    s_Input->SetJoystickAxisValue(1, 0, 0.6f);
    bool down = true;
    for (auto _ : state)
    {
        s_Input->SetKeyState(275, down);
        down = !down;
        s_Input->SetMouseDelta(Vector2f(3.0f, -1.0f));
        s_Input->ProcessInput();
        s_Input->InputEndFrame();
    }
    benchmark::DoNotOptimize(s_Input->GetAxis("Horizontal"));
}

BENCHMARK(BM_GetAxisHorizontal);
BENCHMARK(BM_BaselineNameSearchHorizontal);
BENCHMARK(BM_GetAxisCancel);
BENCHMARK(BM_BaselineNameSearchCancel);
BENCHMARK(BM_ProcessInputAndEndFrame);
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    // Pulls the remapping transfer in ahead of the libraries that use it.
    {
        PPtrRemap remap(0, false);
        (void)remap;
    }
    StartBenchmarkObjectModel();
    RunClassInitCallbacks();
    s_Input = static_cast<InputManager*>(
        ProduceObject(InputManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    if (s_Input == nullptr || s_Input->GetAxes().size() != 18)
        return false;
    return true;
}

void TearDownBenchmarks()
{
    DestroyObjectImmediate(s_Input, 0);
    RunClassCleanupCallbacks();
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);
