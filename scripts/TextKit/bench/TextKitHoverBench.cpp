// The hover inspector's per-frame step on a 1,000-character canvas text of
// wrapped words, with shift held over the last character (every quad is
// tested): the character, word and link picks, the paint and the upload of
// the colours to the mesh and the canvas renderer. Against the same work
// done directly: the character pick, the same four colours written and the
// same upload. The goal: within 1.5x of the direct loop, and no heap growth
// per frame ("heapGrowth", the collector's used size over 100 steps after
// the timing).

#include "Platform/Zembla/Heap.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "Testing/ScriptWorld/TextKitFixtures.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "scripts/TextKit/Demos/TextKitHoverInspector.h"
#include "scripts/TextKit/TextKitTextInfo.h"
#include "scripts/TextKit/TextKitUI.h"
#include "scripts/TextKit/TextKitUtilities.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
using OrvexEngine::Color32;
using OrvexEngine::Vector3;
using text_kit::TextKitHoverInspector;
using text_kit::TextKitUI;
using zembla::Ref;

constexpr int kLeftShift = 304;

TextKitUI* s_Text = nullptr;
TextKitHoverInspector* s_Inspector = nullptr;
Vector3 s_Point;

template <class Step> double HeapGrowth(Step step)
{
    const size_t before = zembla::GetHeapUsedSize();
    for (int i = 0; i < 100; ++i)
        step();
    return static_cast<double>(zembla::GetHeapUsedSize()) - static_cast<double>(before);
}

void InspectorStep()
{
    s_Inspector->m_lastPaintedCharacter = -1; // paint again every frame
    s_Inspector->LateUpdate();
}

void BM_HoverInspectorStep(benchmark::State& state)
{
    for (auto _ : state)
        InspectorStep();
    if (s_Inspector->m_lastPaintedCharacter != s_Text->get_layoutInfo()->characterCount - 1)
        state.SkipWithError("the step painted no character");
    state.counters["heapGrowth"] = HeapGrowth(InspectorStep);
}
BENCHMARK(BM_HoverInspectorStep);

void DirectStep()
{
    Ref<TextKitUI> text(s_Text);
    const int32_t c = text_kit::TextKitUtilities::CharacterAt(text, s_Point, nullptr, true);
    const text_kit::TextKitTextInfo& info = *text->get_layoutInfo();
    const text_kit::TextKitMeshBuffers& buffers = (*info.meshes)[0];
    const int32_t v = (*info.characters)[c].firstVertex;
    const Color32 color(static_cast<uint8_t>(c), 128, 64, 255);
    for (int32_t k = 0; k < 4; ++k)
        (*buffers.colors)[v + k] = color;
    buffers.mesh->set_colors32(buffers.colors);
    text->get_uiRenderer()->SetMesh(buffers.mesh);
}

void BM_DirectPickAndPaint(benchmark::State& state)
{
    for (auto _ : state)
        DirectStep();
    state.counters["heapGrowth"] = HeapGrowth(DirectStep);
}
BENCHMARK(BM_DirectPickAndPaint);
} // namespace

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("text-kit-hover-bench"))
        return 1;
    {
        auto world = std::make_unique<script_world::ScriptWorld>();
        OrvexEngine::GameObject* canvas = world->NewObject("Canvas");
        canvas->AddComponent<OrvexEngine::RectTransform>();
        canvas->AddComponent<OrvexEngine::Canvas>();
        OrvexEngine::GameObject* object = world->NewObject("Label", canvas);
        object->AddComponent<OrvexEngine::RectTransform>()->set_sizeDelta(
            OrvexEngine::Vector2{240.0f, 2000.0f});
        s_Text = world->AddScript<TextKitUI>(object);
        std::vector<int32_t> codes = text_kit::testing::GridAlphanumerics();
        codes.push_back(' ');
        Ref<text_kit::TextKitFontAsset> font =
            text_kit::testing::MakeGridFont(text_kit::testing::GridFontOptions(codes));
        s_Text->m_typeface = font;
        s_Text->m_textSize = 10.0f;
        s_Text->m_wrapWords = true;
        // Words of five letters and a space.
        std::string text;
        for (int32_t i = 0; i < 1000; ++i)
            text += i % 6 == 5 ? ' ' : static_cast<char>('a' + i % 26);
        text.back() = 'z';
        s_Text->set_text(zembla::String::FromUtf8(text));
        OrvexEngine::Canvas::SendWillRenderCanvases();
        const text_kit::TextKitTextInfo& info = *s_Text->get_layoutInfo();
        const text_kit::TextKitCharacterRecord& last = (*info.characters)[info.characterCount - 1];
        s_Point = s_Text->get_transform()->TransformPoint(
            Vector3((last.bottomLeft.x + last.topRight.x) * 0.5f,
                    (last.bottomLeft.y + last.topRight.y) * 0.5f, 0.0f));

        s_Inspector = world->AddScript<TextKitHoverInspector>(object);
        s_Inspector->m_pointerInside = true;
        InputManager& input = GetInputManager();
        input.SetMousePosition(Vector2f(s_Point.x, s_Point.y));
        input.SetKeyState(kLeftShift, true);
        input.InputEndFrame();

        benchmark::RunSpecifiedBenchmarks();
        input.SetKeyState(kLeftShift, false);
        s_Inspector = nullptr;
        s_Text = nullptr;
        world.reset();
        text_kit::testing::DestroyGridFont(font);
    }
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
