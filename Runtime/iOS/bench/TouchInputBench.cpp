// One frame of touch input with ten fingers moving (their move events, the
// publication and the mouse emulation, the frame's GUI events cleared as the
// player loop clears them), and Input.GetTouch through its binding, against
// copying the same 68-byte records in a plain loop.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/GUI/GUIEventManager.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "Runtime/iOS/Input/TouchInput.h"
#include "managed/OrvexEngine/Input.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/MallocCounter.h"
#include "Testing/Scripting/ScriptingRuntimeStart.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Sets the number of touches, the number of baseline records and the point where the index loops
// wrap, so the two copy benchmarks walk equally many entries.
constexpr int kFingers = 10;

bool StartRuntime()
{
    return StartTestScriptingRuntime("touch-input-bench", {"mscorlib.dll", "OrvexEngine.dll"},
                                     "TouchInputBench");
}

// Set during setup; Fingers::Frame uses it without a check, so the manager must be installed
// before a Fingers is built.
InputManager* s_Input = nullptr;

void InstallInputManager()
{
    // The object model is started only when the class is not registered yet, so one that is
    // already running is not started again.
    if (!IsClassRegistered(InputManager::kClassID))
        StartBenchmarkObjectModel();
    s_Input = static_cast<InputManager*>(
        ProduceObject(InputManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    SetGameManagerInSlot(kInputManagerSlot, s_Input);
    // Makes the mouse emulation part of the measured frame.
    s_Input->SetSimulateMouseWithTouches(true);
}

struct Fingers
{
    // Declared first and so destroyed last: the touches are made with its address.
    ios::UIView view{320.0, 480.0};
    std::vector<ios::UITouchRef> touches;
    ios::UIEvent event;
    double time = 1.0;

    Fingers()
    {
        // Clears what an earlier benchmark left in the global input state before new touches
        // begin.
        ResetInput();
        // The fingers stand in one row at x = 20, 45 and so on up to 20 + 25 * 9 = 245, inside the
        // 320 wide view.
        for (int i = 0; i < kFingers; ++i)
            touches.push_back(ios::MakeTouch(&view, 20.0 + 25.0 * i, 200.0, time));
        event.allTouches = touches;
        EntryTouchesBegan(touches.data(), kFingers, event);
        // Publishes the began events, so the first measured move applies to touches that are
        // already known.
        Frame();
    }

    void Move()
    {
        time += 1.0 / 60.0;
        // The parity of the elapsed sixtieths picks the direction: a count of 61 gives +1, a count
        // of 62 gives -1. The fingers thus move back and forth instead of steadily leaving the
        // view.
        const double step = (static_cast<int>(time * 60.0) & 1) != 0 ? 1.0 : -1.0;
        for (const ios::UITouchRef& touch : touches)
        {
            touch->MoveTo(touch->location.x + step, touch->location.y, time);
            touch->phase = ios::UITouchPhaseMoved;
        }
        EntryTouchesMoved(touches.data(), kFingers, event);
    }

    // Static because it works on global input state alone. Publishing comes first, so that the
    // frame end and the clearing act on this frame's input.
    static void Frame()
    {
        PublishTouches();
        s_Input->InputEndFrame();
        GetGUIEventManager().Clear();
    }
};

void BM_TenFingerFrame(benchmark::State& state)
{
    const long setUp = CountedMallocs();
    Fingers fingers;
    // Taken after the constructor, so the setup's allocations do not enter the per-frame figure.
    const long before = CountedMallocs();
    // Shows that the counting works: the fingers' touch objects are heap blocks.
    state.counters["allocs/setup"] = static_cast<double>(before - setUp);
    for (auto _ : state)
    {
        fingers.Move();
        Fingers::Frame();
    }
    // An average over all iterations: a single growth of a buffer in an early frame shows up as a
    // small fraction.
    state.counters["allocs/frame"] =
        static_cast<double>(CountedMallocs() - before) / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(GetTouchCount());
}
BENCHMARK(BM_TenFingerFrame);

void BM_GetTouchThroughBinding(benchmark::State& state)
{
    Fingers fingers;
    int index = 0;
    for (auto _ : state)
    {
        OrvexEngine::Touch touch = OrvexEngine::Input::GetTouch(index);
        benchmark::DoNotOptimize(touch);
        // Wraps by comparison, 8 to 9 to 0, which avoids a division in the measured loop.
        index = index + 1 == kFingers ? 0 : index + 1;
    }
}
BENCHMARK(BM_GetTouchThroughBinding);

void BM_PlainTouchRecordCopy(benchmark::State& state)
{
    Touch records[kFingers];
    // Plain bytes: the baseline copies records as bytes, not as values.
    std::memset(static_cast<void*>(records), 0, sizeof(records));
    int index = 0;
    for (auto _ : state)
    {
        // Makes the compiler assume the array may have changed, so the copy below cannot be moved
        // out of the loop or folded to zeros.
        benchmark::DoNotOptimize(records);
        Touch touch;
        std::memcpy(&touch, &records[index], sizeof(touch));
        benchmark::DoNotOptimize(touch);
        index = index + 1 == kFingers ? 0 : index + 1;
    }
}
BENCHMARK(BM_PlainTouchRecordCopy);
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    if (!StartRuntime())
        return false;
    InstallInputManager();
    return true;
}

void TearDownBenchmarks()
{
    // The input state is cleared while the scripting runtime is still up.
    ResetInput();
    ShutdownScriptingRuntime();
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);
