// Immediate-mode GUI on the scripts' side: 200 labels in 20 columns placed by
// the automatic layout (a layout event and a repaint), against the same labels
// with explicit rectangles; and one drag event on a slider. The native label
// and the measuring of its text are stood in for by bindings that answer at
// once, so the figures are those of the managed GUI code.

#include "Platform/Zembla/Heap.h"
#include "Platform/Zembla/MetadataManifest.h"
#include "Platform/Zembla/Zembla.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/GUI/GUIEvent.h"
#include "managed/OrvexEngine/GUI.h"
#include "managed/OrvexEngine/GUILayoutUtility.h"
#include "managed/OrvexEngine/GUIUtility.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
using namespace OrvexEngine;
using zembla::Ref;

constexpr int32_t kColumns = 20;
constexpr int32_t kLabelsPerColumn = 10;
constexpr int32_t kBehaviour = 31337;

void QuietLabel(Rect* position, OrvexEngine::GUIContent*, void*) { benchmark::DoNotOptimize(position->x); }
void FixedTextSize(void*, OrvexEngine::GUIContent*, Vector2*, Vector2* size) { *size = Vector2(60.0f, 18.0f); }
int32_t ScreenWidth() { return 1280; }
int32_t ScreenHeight() { return 720; }
void QuietDraw(void*, Rect*, OrvexEngine::GUIContent*, int32_t, bool) {}

bool StartRuntime()
{
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("guilayout-bench-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder + "/Metadata");
    zembla::MetadataManifest manifest;
    manifest.imageFileNames = {"mscorlib.dll", "OrvexEngine.dll"};
    zembla::WriteMetadataManifest(folder + "/Metadata/global-metadata.dat", manifest);
    const char* argv[] = {"GUILayoutBench"};
    const bool started = InitializeScriptingRuntime(folder.c_str(), folder.c_str(), 1, argv);
    std::filesystem::remove_all(folder);
    if (!started)
        return false;
    zembla_add_internal_call("OrvexEngine.GUI::INTERNAL_CALL_DoLabel(OrvexEngine.Rect&,OrvexEngine.GUIContent,System.IntPtr)",
                             reinterpret_cast<const void*>(&QuietLabel));
    zembla_add_internal_call("OrvexEngine.GUIStyle::INTERNAL_CALL_Internal_CalcSizeWithConstraints(System.IntPtr,OrvexEngine.GUIContent,OrvexEngine.Vector2&,OrvexEngine.Vector2&)",
                             reinterpret_cast<const void*>(&FixedTextSize));
    zembla_add_internal_call("OrvexEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2(System.IntPtr,OrvexEngine.Rect&,OrvexEngine.GUIContent,System.Int32,System.Boolean)",
                             reinterpret_cast<const void*>(&QuietDraw));
    zembla_add_internal_call("OrvexEngine.Screen::get_width()", reinterpret_cast<const void*>(&ScreenWidth));
    zembla_add_internal_call("OrvexEngine.Screen::get_height()", reinterpret_cast<const void*>(&ScreenHeight));
    InitGUIStates();
    Event::Internal_MakeMasterEventCurrent(0);
    return true;
}

GUIEvent& CurrentRecord() { return *static_cast<GUIEvent*>(Event::get_current()->m_NativeEvent); }

struct Labels
{
    Ref<OrvexEngine::GUIStyle> style = zembla::New<OrvexEngine::GUIStyle>();
    Ref<OrvexEngine::GUIContent> content = zembla::New<OrvexEngine::GUIContent>(zembla::String::FromUtf8("Vega"));
    ObjectGUIState objectState;

    template<class Body> void Pass(int32_t type, int32_t layoutType, Body&& body)
    {
        CurrentRecord().m_Type = type;
        GUIState& state = GetCurrentGUIState();
        state.BeginOnGUI(objectState);
        GUIUtility::BeginGUI(0, kBehaviour, layoutType);
        body();
        GUIUtility::EndGUI(layoutType);
        state.EndOnGUI();
    }

    void AutomaticBody()
    {
        for (int32_t column = 0; column < kColumns; ++column)
        {
            GUILayoutControls::BeginColumn(nullptr);
            for (int32_t i = 0; i < kLabelsPerColumn; ++i)
                GUILayoutControls::Label(content, style, nullptr);
            GUILayoutControls::EndColumn();
        }
    }

    void ExplicitBody()
    {
        for (int32_t column = 0; column < kColumns; ++column)
            for (int32_t i = 0; i < kLabelsPerColumn; ++i)
                GUI::Label(Rect(static_cast<float>(column) * 64.0f, static_cast<float>(i) * 20.0f, 60.0f, 18.0f), content, style);
    }
};

void BM_AutomaticLayoutLabels(benchmark::State& state)
{
    Labels labels;
    size_t repaintBytes = 0;
    const size_t collectionsBefore = zembla::GetCollectionCount();
    for (auto _ : state)
    {
        labels.Pass(kEventLayout, 1, [&] { labels.AutomaticBody(); });
        const size_t before = zembla::GetHeapUsedSize();
        labels.Pass(kEventRepaint, 1, [&] { labels.AutomaticBody(); });
        const size_t after = zembla::GetHeapUsedSize();
        repaintBytes += after > before ? after - before : 0;
    }
    state.counters["repaintBytes"] = benchmark::Counter(static_cast<double>(repaintBytes), benchmark::Counter::kAvgIterations);
    state.counters["collections"] = benchmark::Counter(static_cast<double>(zembla::GetCollectionCount() - collectionsBefore),
                                                       benchmark::Counter::kAvgIterations);
    labels.style->Cleanup();
}
BENCHMARK(BM_AutomaticLayoutLabels);

// The replaying event alone, after one layout event: the cursors' walk.
void BM_AutomaticLayoutRepaintOnly(benchmark::State& state)
{
    Labels labels;
    labels.Pass(kEventLayout, 1, [&] { labels.AutomaticBody(); });
    // A frame's top stack is new at its layout event; here the one stack
    // is handed out again from its start.
    Ref<GUILayoutStack> top = GUILayoutUtility::SelectState(kBehaviour, false)->top;
    for (auto _ : state)
    {
        top->ResetCursor();
        labels.Pass(kEventRepaint, 1, [&] { labels.AutomaticBody(); });
    }
    labels.style->Cleanup();
}
BENCHMARK(BM_AutomaticLayoutRepaintOnly);

void BM_ExplicitRectLabels(benchmark::State& state)
{
    Labels labels;
    for (auto _ : state)
    {
        labels.Pass(kEventLayout, 0, [&] { labels.ExplicitBody(); });
        labels.Pass(kEventRepaint, 0, [&] { labels.ExplicitBody(); });
    }
    labels.style->Cleanup();
}
BENCHMARK(BM_ExplicitRectLabels);

void BM_SliderDragEvent(benchmark::State& state)
{
    Ref<OrvexEngine::GUIStyle> track = zembla::New<OrvexEngine::GUIStyle>();
    Ref<OrvexEngine::GUIStyle> thumb = zembla::New<OrvexEngine::GUIStyle>();
    thumb->set_fixedWidth(10.0f);
    constexpr int32_t kSlider = 5150;
    ObjectGUIState objectState;
    GUIState& gui = GetCurrentGUIState();
    gui.BeginOnGUI(objectState);
    GUIEvent& record = CurrentRecord();
    record.m_Type = kEventMouseDown;
    record.m_MousePosition = Vector2f(50.0f, 10.0f);
    gui.m_ClipState.BeginOnGUI(record);
    float value = 50.0f;
    value = GUI::Slider(Rect(0, 0, 100, 20), value, 10, 0, 100, track, thumb, true, kSlider);
    float x = 50.0f;
    for (auto _ : state)
    {
        record.m_Type = kEventMouseDrag;
        x = x >= 90.0f ? 10.0f : x + 1.0f;
        record.m_MousePosition = Vector2f(x, 10.0f);
        value = GUI::Slider(Rect(0, 0, 100, 20), value, 10, 0, 100, track, thumb, true, kSlider);
        benchmark::DoNotOptimize(value);
    }
    gui.SetHotControl(0);
    gui.m_ClipState.Clear();
    gui.EndOnGUI();
    track->Cleanup();
    thumb->Cleanup();
}
BENCHMARK(BM_SliderDragEvent);
} // namespace

int main(int argc, char** argv)
{
    if (!StartRuntime())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CleanupGUIStates();
    ShutdownScriptingRuntime();
    return 0;
}
