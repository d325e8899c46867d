// Immediate-mode GUI on the scripts' side: 200 labels in 20 columns placed by
// the automatic layout (a layout event and a repaint), against the same labels
// with explicit rectangles; and one drag event on a slider.
//
// The "Drawn" rows run the path a player runs: the native label binding draws
// each label's text with a real font through the GUI clip material on the
// recording device, and the layout measures the text through the style. The
// other rows stand in for the native label and the measuring with bindings
// that answer at once, so their figures are those of the managed GUI code.

#include "Platform/Zembla/Heap.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Text/Font/Font.h"
#include "Runtime/Text/Layout/GUIStyleText.h"
#include "Runtime/Text/Layout/TextMeshGenerator.h"
#include "Runtime/Text/TextMesh/GUIStyleDeviceDrawing.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Text/bench/BenchFont.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"
#include "Platform/Zembla/Zembla.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/GUI/GUIEvent.h"
#include "managed/OrvexEngine/GUI.h"
#include "managed/OrvexEngine/GUILayoutUtility.h"
#include "managed/OrvexEngine/GUIUtility.h"
#include "Testing/Scripting/ScriptingRuntimeStart.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using namespace OrvexEngine;
using zembla::Ref;

constexpr int32_t kColumns = 20;
constexpr int32_t kLabelsPerColumn = 10;
constexpr int32_t kBehaviour = 31337;

void QuietLabel(Rect* position, OrvexEngine::GUIContent*, void*)
{
    benchmark::DoNotOptimize(position->x);
}
void FixedTextSize(void*, OrvexEngine::GUIContent*, Vector2*, Vector2* size)
{
    *size = Vector2(60.0f, 18.0f);
}
int32_t ScreenWidth()
{
    return 1280;
}
int32_t ScreenHeight()
{
    return 720;
}
void QuietDraw(void*, Rect*, OrvexEngine::GUIContent*, int32_t, bool) {}

constexpr const char* kDoLabelName =
    "OrvexEngine.GUI::INTERNAL_CALL_DoLabel(OrvexEngine.Rect&,OrvexEngine.GUIContent,System.IntPtr)";
constexpr const char* kCalcSizeName =
    "OrvexEngine.GUIStyle::INTERNAL_CALL_Internal_CalcSizeWithConstraints(System.IntPtr,OrvexEngine.GUIContent,OrvexEngine.Vector2&,OrvexEngine.Vector2&)";
constexpr const char* kDraw2Name =
    "OrvexEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2(System.IntPtr,OrvexEngine.Rect&,OrvexEngine.GUIContent,System.Int32,System.Boolean)";

// The engine's own bindings of the three calls the quiet rows replace.
struct NativeCalls
{
    const void* doLabel = nullptr;
    const void* calcSize = nullptr;
    const void* draw2 = nullptr;
} s_Native;

void InstallQuietCalls()
{
    zembla_add_internal_call(kDoLabelName, reinterpret_cast<const void*>(&QuietLabel));
    zembla_add_internal_call(kCalcSizeName, reinterpret_cast<const void*>(&FixedTextSize));
    zembla_add_internal_call(kDraw2Name, reinterpret_cast<const void*>(&QuietDraw));
}

void InstallNativeCalls()
{
    zembla_add_internal_call(kDoLabelName, s_Native.doLabel);
    zembla_add_internal_call(kCalcSizeName, s_Native.calcSize);
    zembla_add_internal_call(kDraw2Name, s_Native.draw2);
}

bool StartRuntime()
{
    const bool started =
        StartTestScriptingRuntime("guilayout-bench", {"mscorlib.dll", "OrvexEngine.dll"}, "GUILayoutBench");
    if (!started)
        return false;
    s_Native.doLabel = zembla_resolve_internal_call(kDoLabelName);
    s_Native.calcSize = zembla_resolve_internal_call(kCalcSizeName);
    s_Native.draw2 = zembla_resolve_internal_call(kDraw2Name);
    if (s_Native.doLabel == nullptr || s_Native.calcSize == nullptr || s_Native.draw2 == nullptr)
    {
        std::fprintf(stderr, "GUILayoutBench: the native GUI bindings are not registered\n");
        return false;
    }
    InstallQuietCalls();
    zembla_add_internal_call("OrvexEngine.Screen::get_width()", reinterpret_cast<const void*>(&ScreenWidth));
    zembla_add_internal_call("OrvexEngine.Screen::get_height()",
                             reinterpret_cast<const void*>(&ScreenHeight));
    InitGUIStates();
    Event::Internal_MakeMasterEventCurrent(0);
    return true;
}

GUIEvent& CurrentRecord()
{
    return *static_cast<GUIEvent*>(Event::get_current()->m_NativeEvent);
}

struct Labels
{
    Ref<OrvexEngine::GUIStyle> style = zembla::New<OrvexEngine::GUIStyle>();
    Ref<OrvexEngine::GUIContent> content =
        zembla::New<OrvexEngine::GUIContent>(zembla::String::FromUtf8("Vega"));
    ObjectGUIState objectState;
    // The explicit rectangles' size: the quiet measure's answer, or what the
    // style measures for the content, so that neither side clips its text.
    Vector2 labelSize = Vector2(60.0f, 18.0f);

    template <class Body> void Pass(int32_t type, int32_t layoutType, Body&& body)
    {
        // As the module runs a behaviour's OnGUI: a fresh root clip around
        // the state's pass.
        GUIEvent& event = CurrentRecord();
        event.m_Type = type;
        GUIState& state = GetCurrentGUIState();
        state.m_ClipState.BeginOnGUI(event);
        state.BeginOnGUI(objectState);
        GUIUtility::BeginGUI(0, kBehaviour, layoutType);
        body();
        GUIUtility::EndGUI(layoutType);
        state.EndOnGUI();
        state.m_ClipState.EndOnGUI(event);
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
                GUI::Label(Rect(static_cast<float>(column) * (labelSize.x + 4.0f),
                                static_cast<float>(i) * (labelSize.y + 2.0f), labelSize.x, labelSize.y),
                           content, style);
    }
};

void BM_AutomaticLayoutLabels(benchmark::State& state)
{
    Labels labels;
    size_t repaintBytes = 0;
    const size_t collectionsBefore = zembla::GetCollectionCount();
    for (auto _ : state)
    {
        labels.Pass(OrvexEngine::kEventLayout, 1, [&] { labels.AutomaticBody(); });
        const size_t before = zembla::GetHeapUsedSize();
        labels.Pass(OrvexEngine::kEventRepaint, 1, [&] { labels.AutomaticBody(); });
        const size_t after = zembla::GetHeapUsedSize();
        repaintBytes += after > before ? after - before : 0;
    }
    state.counters["repaintBytes"] =
        benchmark::Counter(static_cast<double>(repaintBytes), benchmark::Counter::kAvgIterations);
    state.counters["collections"] =
        benchmark::Counter(static_cast<double>(zembla::GetCollectionCount() - collectionsBefore),
                           benchmark::Counter::kAvgIterations);
    labels.style->Cleanup();
}
BENCHMARK(BM_AutomaticLayoutLabels);

// The replaying event alone, after one layout event: the cursors' walk.
void BM_AutomaticLayoutRepaintOnly(benchmark::State& state)
{
    Labels labels;
    labels.Pass(OrvexEngine::kEventLayout, 1, [&] { labels.AutomaticBody(); });
    // A frame's top stack is new at its layout event; here the one stack
    // is handed out again from its start.
    Ref<GUILayoutStack> top = GUILayoutUtility::SelectState(kBehaviour, false)->top;
    for (auto _ : state)
    {
        top->ResetCursor();
        labels.Pass(OrvexEngine::kEventRepaint, 1, [&] { labels.AutomaticBody(); });
    }
    labels.style->Cleanup();
}
BENCHMARK(BM_AutomaticLayoutRepaintOnly);

void BM_ExplicitRectLabels(benchmark::State& state)
{
    Labels labels;
    for (auto _ : state)
    {
        labels.Pass(OrvexEngine::kEventLayout, 0, [&] { labels.ExplicitBody(); });
        labels.Pass(OrvexEngine::kEventRepaint, 0, [&] { labels.ExplicitBody(); });
    }
    labels.style->Cleanup();
}
BENCHMARK(BM_ExplicitRectLabels);

// A real font, the GUI clip materials on the recording device and the style's
// text and device hooks: what a player has when its scripts draw labels. The
// engine's label, measuring and drawing bindings replace the quiet ones while
// the fixture lives.
struct DrawnLabels
{
    using Font = TextRenderingPrivate::Font;

    DrawnLabels()
    {
        for (bool text : {false, true})
        {
            shaders.push_back(
                ProduceShaderFromRecord(WriteShaderRecord(MakeGUITextureClipShaderFixture(1, text))));
            materials.push_back(::Material::CreateMaterial(*shaders.back(), 0));
        }
        SetGUIClipMaterials(materials[0], materials[1]);
        InstallGUIStyleTextHooks();
        InstallGUIStyleDeviceDrawing();
        ::GUIStyle& record = *static_cast<::GUIStyle*>(labels.style->nativeStyle);
        record.m_Font = PPtr<::Object>(font->GetInstanceID());
        record.m_States[::GUIStyle::kNormal].m_TextColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        InstallNativeCalls();
        labels.labelSize = labels.style->CalcSizeWithConstraints(labels.content, Vector2(0.0f, 0.0f));
    }
    ~DrawnLabels()
    {
        InstallQuietCalls();
        RemoveGUIStyleDeviceDrawing();
        RemoveGUIStyleTextHooks();
        SetGUIClipMaterials(nullptr, nullptr);
        ClearTextMeshGeneratorCache();
        for (::Material* material : materials)
            DestroyObjectImmediate(material, 0);
        for (::Shader* shader : shaders)
            DestroyObjectImmediate(shader, 0);
    }

    // Both passes of one frame; the recording device's call list is emptied
    // every few frames so that it does not grow without bound.
    template <class Body> void Frame(int32_t layoutType, Body&& body)
    {
        labels.Pass(OrvexEngine::kEventLayout, layoutType, body);
        labels.Pass(OrvexEngine::kEventRepaint, layoutType, body);
        if (++framesSinceClear == 8)
        {
            device.ClearCalls();
            framesSinceClear = 0;
        }
    }

    RecordingGfxDevice device;
    ScopedGfxDevice scope{&device};
    BenchFont owned{ReadBenchFontFile(ORVEX_DEJAVU_SANS), 16};
    ::Texture2D* texture = owned.texture;
    Font* font = owned.font;
    std::vector<::Shader*> shaders;
    std::vector<::Material*> materials;
    Labels labels;
    int framesSinceClear = 0;

    // The mesh draws one frame of the body makes, reported with the row so
    // that a row whose labels stopped reaching the device shows it.
    template <class Body> double MeshDrawsPerFrame(int32_t layoutType, Body&& body)
    {
        device.ClearCalls();
        labels.Pass(OrvexEngine::kEventLayout, layoutType, body);
        labels.Pass(OrvexEngine::kEventRepaint, layoutType, body);
        double draws = 0.0;
        for (const RecordingGfxDevice::Call& call : device.Calls())
            draws += call.name == "DrawBuffers" ? 1.0 : 0.0;
        device.ClearCalls();
        return draws;
    }
};

void BM_AutomaticLayoutLabelsDrawn(benchmark::State& state)
{
    DrawnLabels drawn;
    state.counters["mesh_draws_per_frame"] =
        drawn.MeshDrawsPerFrame(1, [&] { drawn.labels.AutomaticBody(); });
    for (auto _ : state)
        drawn.Frame(1, [&] { drawn.labels.AutomaticBody(); });
    drawn.labels.style->Cleanup();
}
BENCHMARK(BM_AutomaticLayoutLabelsDrawn);

void BM_ExplicitRectLabelsDrawn(benchmark::State& state)
{
    DrawnLabels drawn;
    state.counters["mesh_draws_per_frame"] = drawn.MeshDrawsPerFrame(0, [&] { drawn.labels.ExplicitBody(); });
    for (auto _ : state)
        drawn.Frame(0, [&] { drawn.labels.ExplicitBody(); });
    drawn.labels.style->Cleanup();
}
BENCHMARK(BM_ExplicitRectLabelsDrawn);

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
    record.m_Type = OrvexEngine::kEventMouseDown;
    record.m_MousePosition = Vector2f(50.0f, 10.0f);
    gui.m_ClipState.BeginOnGUI(record);
    float value = 50.0f;
    value = GUI::Slider(Rect(0, 0, 100, 20), value, 10, 0, 100, track, thumb, true, kSlider);
    float x = 50.0f;
    for (auto _ : state)
    {
        record.m_Type = OrvexEngine::kEventMouseDrag;
        x = x >= 90.0f ? 10.0f : x + 1.0f;
        record.m_MousePosition = Vector2f(x, 10.0f);
        value = GUI::Slider(Rect(0, 0, 100, 20), value, 10, 0, 100, track, thumb, true, kSlider);
        benchmark::DoNotOptimize(value);
    }
    // An item is one drag event.
    state.SetItemsProcessed(state.iterations());
    gui.SetHotControl(0);
    gui.m_ClipState.Clear();
    gui.EndOnGUI();
    track->Cleanup();
    thumb->Cleanup();
}
BENCHMARK(BM_SliderDragEvent);
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    StartBenchmarkObjectModelWithMessages();
    if (!StartRuntime())
        return false;
    return true;
}

void TearDownBenchmarks()
{
    CleanupGUIStates();
    ShutdownScriptingRuntime();
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);
