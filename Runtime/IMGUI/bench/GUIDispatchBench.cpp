// Dispatching GUI events: 10 behaviours of 50 buttons each get one input
// event and one repaint per frame through GUIManager::DoGUIEvent, against the
// same GUI methods called directly, for the same layout and event passes, on
// a state prepared by hand. The mallocs counter gives the heap blocks taken
// per frame after the first.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/IMGUI/EventType.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/MallocCounter.h"

namespace
{
constexpr int kBehaviourCount = 10;
constexpr int kButtonCount = 50;

class BenchGUIBehaviour : public Behaviour
{
public:
    BenchGUIBehaviour(MemoryLabel label, CreationMode mode) : Behaviour(label, mode), m_GUINode(this) {}

    ListNode<Behaviour> m_GUINode;
    ObjectGUIState m_GUIState;
    int m_Index = 0;

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// A column of buttons: control ID, type for the control, hit test, press.
void ButtonsOnGUI(GUIState& state, int column)
{
    GUIEvent& event = state.GetEvent();
    for (int i = 0; i < kButtonCount; ++i)
    {
        const Rectf rect(column * 60.0f, i * 20.0f, 50.0f, 18.0f);
        const int32_t id = state.GetControlID(2001146706, FocusType::Native, rect);
        const int32_t type = state.GetTypeForControl(event, id);
        const Vector2f& mouse = event.m_MousePosition;
        const bool inside = mouse.x >= rect.x && mouse.x < rect.x + rect.width && mouse.y >= rect.y &&
                            mouse.y < rect.y + rect.height;
        if (type == kEventMouseDown && inside)
        {
            state.SetHotControl(id);
            event.m_Type = kEventUsed;
        }
        benchmark::DoNotOptimize(type);
    }
}

// One pass as a behaviour's GUI entry point runs it.
bool RunPass(GUIState& state, BenchGUIBehaviour& behaviour)
{
    GUIEvent& event = state.GetEvent();
    state.m_ClipState.BeginOnGUI(event);
    state.BeginOnGUI(behaviour.m_GUIState);
    ButtonsOnGUI(state, behaviour.m_Index);
    state.EndOnGUI();
    state.m_ClipState.EndOnGUI(event);
    return event.m_Type == kEventUsed;
}

bool DoBenchGUI(Behaviour& behaviour, int32_t, int32_t display)
{
    return RunPass(GetGUIState(display), static_cast<BenchGUIBehaviour&>(behaviour));
}

struct Scene
{
    Scene()
    {
        InitGUIStates();
        manager = new GUIManager();
        manager->m_BehaviourCalls.GetTargetDisplayMask = [](Behaviour&) { return 1; };
        manager->m_BehaviourCalls.UsesLayout = [](Behaviour&) { return true; };
        manager->m_BehaviourCalls.DoGUI = DoBenchGUI;
        manager->m_BehaviourCalls.GetObjectGUIState = [](Behaviour& b) -> ObjectGUIState&
        { return static_cast<BenchGUIBehaviour&>(b).m_GUIState; };
        for (int i = 0; i < kBehaviourCount; ++i)
        {
            BenchGUIBehaviour* behaviour = static_cast<BenchGUIBehaviour*>(AllocateInstanceID(
                ProduceObjectOfClass<BenchGUIBehaviour>(kMemBaseObject, kCreationModeRegister)));
            behaviour->m_Index = i;
            manager->AddToGUIList(behaviour->m_GUINode);
            behaviours.push_back(behaviour);
        }
    }
    ~Scene()
    {
        for (BenchGUIBehaviour* behaviour : behaviours)
        {
            behaviour->m_GUINode.RemoveFromList();
            DestroyAndFreeObject(behaviour);
        }
        delete manager;
        CleanupGUIStates();
    }

    GUIManager* manager;
    std::vector<BenchGUIBehaviour*> behaviours;
};

// A click that lands beside every button, so every behaviour sees it.
GUIEvent MakeClick()
{
    GUIEvent click(0);
    click.m_Type = kEventMouseDown;
    click.m_MousePosition = Vector2f(55.0f, 9.0f);
    return click;
}

void BM_GUIDispatch(benchmark::State& benchState)
{
    Scene scene;
    const GUIEvent click = MakeClick();
    uint64_t mallocsAfterFirst = 0;
    bool first = true;
    for (auto _ : benchState)
    {
        const uint64_t before = CountedMallocs();
        GUIEvent input(click);
        scene.manager->DoGUIEvent(input, true);
        GUIEvent repaint(click);
        repaint.m_Type = kEventRepaint;
        scene.manager->DoGUIEvent(repaint, false);
        if (!first)
            mallocsAfterFirst += CountedMallocs() - before;
        first = false;
    }
    benchState.counters["mallocs"] =
        benchmark::Counter(static_cast<double>(mallocsAfterFirst), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GUIDispatch);

// The same 40 passes a frame, called directly on a state prepared by hand.
void BM_GUIDirectCalls(benchmark::State& benchState)
{
    Scene scene;
    const GUIEvent click = MakeClick();
    GUIState& state = GetGUIState(0);
    for (auto _ : benchState)
    {
        for (int32_t type : {kEventMouseDown, kEventRepaint})
        {
            GUIEvent& event = state.GetEvent();
            event = click;
            event.m_Type = kEventLayout;
            for (BenchGUIBehaviour* behaviour : scene.behaviours)
                RunPass(state, *behaviour);
            event.m_Type = type;
            for (BenchGUIBehaviour* behaviour : scene.behaviours)
                if (RunPass(state, *behaviour))
                    break;
        }
    }
}
BENCHMARK(BM_GUIDirectCalls);

bool SetUpBenchmarks()
{
    StartBenchmarkObjectModel();
    return true;
}
ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);
} // namespace
