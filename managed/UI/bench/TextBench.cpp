// A Text's rebuild of 1,000 characters (the generator run again and its glyph
// quads copied into the shared vertex helper) against the same native
// populate and a plain copy of its vertices into channel arrays, and the whole
// graphic pass of that text. One character typed on the on-screen keyboard
// into an input field holding 1,000 (its late update and the graphic pass
// that redraws its label and caret) against that text rebuild, and an idle
// frame of the focused field. The counters "gcBytesPerFrame" are the growth
// of the collector's byte counter over 100 frames made outside the timing.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Text/Font/Font.h"
#include "Runtime/Text/Layout/TextGenerator.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/iOS/Keyboard/KeyboardEntries.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/UI/Canvas/CanvasRenderer.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Testing/MallocCounter.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/UI/Controls/InputField.h"
#include "managed/UI/Events/EventSystemTypes.h"
#include "managed/UI/Graphics/Text.h"
#include "managed/UI/tests/TestFonts.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using NativeFont = TextRenderingPrivate::Font;
using OrvexEngine::Text;

OrvexEngine::Text* s_Text = nullptr;
std::string s_Content;
OrvexEngine::InputField* s_Field = nullptr;
OrvexEngine::Text* s_Label = nullptr;

// The shell's on-screen keyboard, typed on by the benchmark.
class BenchKeyboard final : public KeyboardController
{
public:
    void SetupKeyboard(const Params& p) override { text = p.text != nullptr ? p.text : ""; }
    void Show() override { active = true; }
    void Hide() override { active = false; }
    bool IsActive() const override { return active; }
    bool IsDone() const override { return false; }
    bool WasCanceled() const override { return false; }
    void SetInputHidden(bool) override {}
    EngineString GetText() const override { return EngineString(text.c_str()); }
    void SetText(const char* value) override { text = value; }

    std::string text;
    bool active = false;
};
BenchKeyboard s_Keyboard;

void Rebuild()
{
    s_Text->get_cachedGenerator()->Invalidate();
    s_Text->OnPopulateMesh(OrvexEngine::Graphic::get_sharedVertexHelper());
}

void BM_TextRebuild1000(benchmark::State& state)
{
    for (auto _ : state)
        Rebuild();
    const size_t before = GC_get_total_bytes();
    for (int i = 0; i < 100; ++i)
        Rebuild();
    state.counters["gcBytesPerFrame"] = static_cast<double>(GC_get_total_bytes() - before) / 100.0;
}
BENCHMARK(BM_TextRebuild1000)->Unit(benchmark::kMicrosecond);

// One keyboard frame of the field: the keyboard's text taken in, then the
// pass that regenerates the label and the caret mesh.
void FieldFrame()
{
    s_Field->LateUpdate();
    OrvexEngine::Canvas::SendWillRenderCanvases();
}

// Each iteration types one character: a letter added at the end, then taken
// away again, so the field stays at 1,000 and 1,001 characters.
void BM_InputFieldTypeCharacter1000(benchmark::State& state)
{
    const std::string longer = s_Content + "a";
    bool added = false;
    for (auto _ : state)
    {
        added = !added;
        s_Keyboard.text = added ? longer : s_Content;
        FieldFrame();
    }
    const size_t before = GC_get_total_bytes();
    for (int i = 0; i < 100; ++i)
    {
        added = !added;
        s_Keyboard.text = added ? longer : s_Content;
        FieldFrame();
    }
    state.counters["gcBytesPerFrame"] = static_cast<double>(GC_get_total_bytes() - before) / 100.0;
    state.counters["labelChars"] = s_Label->get_text()->get_Length();
}
BENCHMARK(BM_InputFieldTypeCharacter1000)->Unit(benchmark::kMicrosecond);

// A frame of the focused field with nothing typed.
void BM_InputFieldIdleFrame1000(benchmark::State& state)
{
    s_Keyboard.text = s_Content;
    FieldFrame();
    for (auto _ : state)
        FieldFrame();
    const size_t before = GC_get_total_bytes();
    for (int i = 0; i < 100; ++i)
        FieldFrame();
    state.counters["gcBytesPerFrame"] = static_cast<double>(GC_get_total_bytes() - before) / 100.0;
}
BENCHMARK(BM_InputFieldIdleFrame1000)->Unit(benchmark::kMicrosecond);

// The same settings straight into the core's generator, its vertices copied
// into the canvas's channel streams in plain arrays.
void BM_DirectPopulateAndCopy1000(benchmark::State& state)
{
    ::TextGenerator generator;
    const OrvexEngine::TextGeneratorSettings managed =
        s_Text->BuildGenerationSettings(OrvexEngine::Vector2(4000.0f, 100.0f));
    TextGenerationSettings settings;
    settings.font = static_cast<NativeFont*>(
        ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(managed.font.Get())));
    settings.fontSize = managed.fontSize;
    settings.scale = managed.scaleFactor;
    settings.lineSpacing = managed.lineSpacing;
    settings.richText = managed.richText;
    settings.horizontalOverflow = managed.horizontalOverflow;
    settings.verticalOverflow = managed.verticalOverflow;
    settings.extentsWidth = managed.extents.x;
    settings.extentsHeight = managed.extents.y;
    // The canvas takes its vertices as channel streams with two triangles a
    // quad: the same copy into plain arrays sized once.
    const size_t slots = 4 * s_Content.size() + 4;
    std::vector<Vector3f> positions(slots), normals(slots);
    std::vector<uint32_t> colors(slots);
    std::vector<Vector2f> uv0s(slots), uv1s(slots);
    std::vector<Vector4f> tangents(slots);
    std::vector<int32_t> indices(slots / 4 * 6);
    const float scale = 1.0f / managed.scaleFactor;
    for (auto _ : state)
    {
        generator.Populate(s_Content.c_str(), settings);
        const int32_t n = generator.GetVertexCount() - 4;
        const UIVertex* source = generator.GetVertices().data();
        for (int32_t i = 0; i < n; ++i)
        {
            const UIVertex& v = source[i];
            positions[static_cast<size_t>(i)] = v.position * scale;
            normals[static_cast<size_t>(i)] = v.normal;
            colors[static_cast<size_t>(i)] = v.color;
            uv0s[static_cast<size_t>(i)] = v.uv0;
            uv1s[static_cast<size_t>(i)] = v.uv1;
            tangents[static_cast<size_t>(i)] = v.tangent;
        }
        for (int32_t q = 0; q < n / 4; ++q)
        {
            int32_t* t = &indices[static_cast<size_t>(q) * 6];
            t[0] = 4 * q;
            t[1] = 4 * q + 1;
            t[2] = 4 * q + 2;
            t[3] = 4 * q + 2;
            t[4] = 4 * q + 3;
            t[5] = 4 * q;
        }
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(indices.data());
    }
}
BENCHMARK(BM_DirectPopulateAndCopy1000)->Unit(benchmark::kMicrosecond);

// The managed generator's populate alone, and with the vertex fetch.
void BM_ManagedPopulate1000(benchmark::State& state)
{
    zembla::Ref<OrvexEngine::TextGenerator> generator = s_Text->get_cachedGenerator();
    const OrvexEngine::TextGeneratorSettings settings =
        s_Text->BuildGenerationSettings(OrvexEngine::Vector2(4000.0f, 100.0f));
    zembla::Ref<zembla::String> text = s_Text->get_text();
    for (auto _ : state)
    {
        generator->PopulateAlways(text, settings);
        if (state.range(0) != 0)
            benchmark::DoNotOptimize(generator->get_verts().Get());
    }
}
BENCHMARK(BM_ManagedPopulate1000)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The text marked and rebuilt by the registry's pass, into the renderer.
void BM_TextGraphicPass1000(benchmark::State& state)
{
    for (auto _ : state)
    {
        s_Text->get_cachedGenerator()->Invalidate();
        s_Text->MarkGeometryDirty();
        OrvexEngine::Canvas::SendWillRenderCanvases();
    }
}
BENCHMARK(BM_TextGraphicPass1000)->Unit(benchmark::kMicrosecond);

// The generator's vertices of 1,000 characters fetched into a list that has
// grown once, against copying the same vertex array directly.
void BM_GetVerticesIntoReusedList1000(benchmark::State& state)
{
    zembla::Ref<OrvexEngine::TextGenerator> generator = s_Text->get_cachedGenerator();
    generator->PopulateAlways(s_Text->get_text(),
                              s_Text->BuildGenerationSettings(OrvexEngine::Vector2(4000.0f, 100.0f)));
    auto list = zembla::New<zembla::List<OrvexEngine::UIVertex>>();
    generator->GetVertices(list);
    for (auto _ : state)
    {
        generator->GetVertices(list);
        benchmark::DoNotOptimize(list->_items.Get());
    }
    const size_t before = GC_get_total_bytes();
    for (int i = 0; i < 100; ++i)
        generator->GetVertices(list);
    state.counters["gcBytesPerCall"] = static_cast<double>(GC_get_total_bytes() - before) / 100.0;
    state.counters["vertices"] = list->get_Count();
}
BENCHMARK(BM_GetVerticesIntoReusedList1000)->Unit(benchmark::kMicrosecond);

void BM_DirectVertexCopy1000(benchmark::State& state)
{
    zembla::Ref<OrvexEngine::TextGenerator> generator = s_Text->get_cachedGenerator();
    generator->PopulateAlways(s_Text->get_text(),
                              s_Text->BuildGenerationSettings(OrvexEngine::Vector2(4000.0f, 100.0f)));
    const ::TextGenerator& native = *static_cast<const ::TextGenerator*>(generator->m_Ptr);
    const size_t count = static_cast<size_t>(native.GetVertexCount());
    std::vector<OrvexEngine::UIVertex> copy(count);
    for (auto _ : state)
    {
        std::memcpy(static_cast<void*>(copy.data()), native.GetVertices().data(), count * sizeof(::UIVertex));
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_DirectVertexCopy1000)->Unit(benchmark::kMicrosecond);

// 100 quads handed to a canvas renderer by CanvasRenderer.SetVertices (its
// kept mesh refilled through the mesh's script setters), against the native
// steps of the same: the vertices split into channel arrays with their
// indices, a kept native mesh set from them and handed to the same renderer
// (BM_DirectQuadCopy100Quads); and against the leanest native hand-over: one
// pass writing the vertices into the mesh's own vertex block
// (BM_NativeMeshHandOver100Quads). Each lets the renderer go of the mesh's
// data before writing, so that the mesh writes it in place, and none
// allocates once grown ("mallocsPerCall", "gcBytesPerCall").
constexpr int32_t kQuadVertices = 400;
constexpr int32_t kQuadIndices = 600;

zembla::Ref<zembla::Array<OrvexEngine::UIVertex>> QuadVertices()
{
    auto vertices = zembla::Array<OrvexEngine::UIVertex>::New(kQuadVertices);
    for (int32_t i = 0; i < kQuadVertices; ++i)
    {
        OrvexEngine::UIVertex& v = vertices->Data()[i];
        v = OrvexEngine::UIVertex::simpleVert;
        v.position = OrvexEngine::Vector3(static_cast<float>(i / 4), static_cast<float>(i % 4), 0.0f);
    }
    return vertices;
}

::UI::CanvasRenderer& TextRenderer()
{
    return *static_cast<::UI::CanvasRenderer*>(s_Text->get_canvasRenderer()->GetCachedPtr());
}

// The native mesh the baselines fill, kept alive by its script object.
zembla::Ref<OrvexEngine::Mesh> s_NativeQuadMesh;

::Mesh& NativeQuadMesh()
{
    if (s_NativeQuadMesh.IsNull())
        s_NativeQuadMesh = zembla::New<OrvexEngine::Mesh>();
    return *static_cast<::Mesh*>(s_NativeQuadMesh->GetCachedPtr());
}

// Runs `call` in the timing, then 100 more times outside it counting the heap
// blocks and managed bytes each call takes.
template <class Call> void TimeHandOver(benchmark::State& state, Call call)
{
    call();
    for (auto _ : state)
        call();
    const uint64_t mallocs = CountedMallocs();
    const size_t before = GC_get_total_bytes();
    for (int i = 0; i < 100; ++i)
        call();
    state.counters["gcBytesPerCall"] = static_cast<double>(GC_get_total_bytes() - before) / 100.0;
    state.counters["mallocsPerCall"] = static_cast<double>(CountedMallocs() - mallocs) / 100.0;
    const SharedMeshData* data = TextRenderer().GetMeshData();
    if (data == nullptr || data->GetVertexCount() != kQuadVertices || data->GetIndexCount() != kQuadIndices)
        state.SkipWithError("the renderer does not hold the 100 quads");
}

void BM_CanvasRendererSetVertices100Quads(benchmark::State& state)
{
    zembla::Ref<zembla::Array<OrvexEngine::UIVertex>> vertices = QuadVertices();
    OrvexEngine::CanvasRenderer* renderer = s_Text->get_canvasRenderer().Get();
    TimeHandOver(state, [&] { renderer->SetVertices(vertices, kQuadVertices); });
}
BENCHMARK(BM_CanvasRendererSetVertices100Quads)->Unit(benchmark::kMicrosecond);

void BM_DirectQuadCopy100Quads(benchmark::State& state)
{
    zembla::Ref<zembla::Array<OrvexEngine::UIVertex>> vertices = QuadVertices();
    std::vector<Vector3f> positions(kQuadVertices), normals(kQuadVertices);
    std::vector<ColorRGBA32> colors(kQuadVertices);
    std::vector<Vector2f> uv0s(kQuadVertices), uv1s(kQuadVertices);
    std::vector<Vector4f> tangents(kQuadVertices);
    std::vector<int32_t> indices(kQuadIndices);
    ::Mesh& mesh = NativeQuadMesh();
    ::UI::CanvasRenderer& renderer = TextRenderer();
    TimeHandOver(state,
                 [&]
                 {
                     const OrvexEngine::UIVertex* source = vertices->Data();
                     for (size_t i = 0; i < kQuadVertices; ++i)
                     {
                         const OrvexEngine::UIVertex& v = source[i];
                         positions[i] = Vector3f(v.position.x, v.position.y, v.position.z);
                         normals[i] = Vector3f(v.normal.x, v.normal.y, v.normal.z);
                         colors[i] = ColorRGBA32(v.color.r, v.color.g, v.color.b, v.color.a);
                         uv0s[i] = Vector2f(v.uv0.x, v.uv0.y);
                         uv1s[i] = Vector2f(v.uv1.x, v.uv1.y);
                         tangents[i] = Vector4f(v.tangent.x, v.tangent.y, v.tangent.z, v.tangent.w);
                     }
                     for (int32_t q = 0; q < kQuadVertices / 4; ++q)
                     {
                         int32_t* t = &indices[static_cast<size_t>(q) * 6];
                         t[0] = 4 * q;
                         t[1] = 4 * q + 1;
                         t[2] = 4 * q + 2;
                         t[3] = 4 * q + 2;
                         t[4] = 4 * q + 3;
                         t[5] = 4 * q;
                     }
                     renderer.SetMesh(nullptr);
                     mesh.SetVertices(positions.data(), kQuadVertices);
                     mesh.SetColors32(colors.data(), kQuadVertices);
                     mesh.SetNormals(normals.data(), kQuadVertices);
                     mesh.SetTangents(tangents.data(), kQuadVertices);
                     mesh.SetUv(0, uv0s.data(), kQuadVertices);
                     mesh.SetUv(1, uv1s.data(), kQuadVertices);
                     mesh.SetIndices(indices.data(), kQuadIndices, 0, kPrimitiveTriangles,
                                     ::Mesh::kMarkCollisionMeshesDirty);
                     renderer.SetMesh(&mesh);
                 });
}
BENCHMARK(BM_DirectQuadCopy100Quads)->Unit(benchmark::kMicrosecond);

// Copies a value into the stride iterator's next vertex.
template <class T> void WriteChannel(StrideIterator& channel, size_t vertex, const T& value)
{
    std::memcpy(channel.data + vertex * channel.stride, &value, sizeof(T));
}

void BM_NativeMeshHandOver100Quads(benchmark::State& state)
{
    zembla::Ref<zembla::Array<OrvexEngine::UIVertex>> vertices = QuadVertices();
    ::Mesh& mesh = NativeQuadMesh();
    ::UI::CanvasRenderer& renderer = TextRenderer();
    constexpr uint32_t kChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) |
                                   (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0) |
                                   (1u << kShaderChannelTexCoord1) | (1u << kShaderChannelTangent);
    std::vector<int32_t> indices(kQuadIndices);
    TimeHandOver(state,
                 [&]
                 {
                     renderer.SetMesh(nullptr);
                     mesh.UnshareMeshData();
                     if (mesh.GetVertexCount() != kQuadVertices)
                         mesh.ResizeVertices(kQuadVertices, kChannels);
                     VertexData& data = mesh.GetSharedMeshData().GetVertexData();
                     StrideIterator position = data.MakeStrideIterator(kShaderChannelVertex);
                     StrideIterator normal = data.MakeStrideIterator(kShaderChannelNormal);
                     StrideIterator color = data.MakeStrideIterator(kShaderChannelColor);
                     StrideIterator uv0 = data.MakeStrideIterator(kShaderChannelTexCoord0);
                     StrideIterator uv1 = data.MakeStrideIterator(kShaderChannelTexCoord1);
                     StrideIterator tangent = data.MakeStrideIterator(kShaderChannelTangent);
                     const OrvexEngine::UIVertex* source = vertices->Data();
                     for (size_t i = 0; i < kQuadVertices; ++i)
                     {
                         const OrvexEngine::UIVertex& v = source[i];
                         WriteChannel(position, i, v.position);
                         WriteChannel(normal, i, v.normal);
                         WriteChannel(color, i, v.color);
                         WriteChannel(uv0, i, v.uv0);
                         WriteChannel(uv1, i, v.uv1);
                         WriteChannel(tangent, i, v.tangent);
                     }
                     for (int32_t q = 0; q < kQuadVertices / 4; ++q)
                     {
                         int32_t* t = &indices[static_cast<size_t>(q) * 6];
                         t[0] = 4 * q;
                         t[1] = 4 * q + 1;
                         t[2] = 4 * q + 2;
                         t[3] = 4 * q + 2;
                         t[4] = 4 * q + 3;
                         t[5] = 4 * q;
                     }
                     mesh.SetIndices(indices.data(), kQuadIndices, 0, kPrimitiveTriangles,
                                     ::Mesh::kMarkCollisionMeshesDirty);
                     mesh.SetChannelsDirty(kChannels, false);
                     mesh.RecalculateBounds();
                     renderer.SetMesh(&mesh);
                 });
}
BENCHMARK(BM_NativeMeshHandOver100Quads)->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("text-bench"))
        return 1;
    RecordingGfxDevice device;
    ScopedGfxDevice scope(&device);
    GetGraphicsCaps().maxTextureSize = 4096;
    ui_test::ScopedTestFontConfig fonts;
    {
        std::vector<::Object*> made;
        NativeFont& font = ui_test::NewTestFont(true, 16, made);
        if (font.GetFontData().empty())
            return 1;

        auto world = std::make_unique<script_world::ScriptWorld>();
        OrvexEngine::GameObject* canvas = world->NewObject("Canvas");
        canvas->AddComponent<OrvexEngine::RectTransform>()->set_sizeDelta(OrvexEngine::Vector2{4000, 100});
        canvas->AddComponent<OrvexEngine::Canvas>();
        OrvexEngine::GameObject* object = world->NewObject("Text", canvas);
        object->AddComponent<OrvexEngine::RectTransform>()->set_sizeDelta(OrvexEngine::Vector2{4000, 100});
        object->AddComponent<OrvexEngine::CanvasRenderer>();
        s_Text = world->AddScript<Text>(object);
        s_Text->set_font(ui_test::ScriptFont(font));
        s_Text->set_horizontalWrap(1);
        s_Text->set_verticalWrap(1);
        for (int i = 0; i < 1000; ++i)
            s_Content.push_back("AaBb-i "[i % 7]);
        s_Text->set_text(zembla::String::FromUtf8(s_Content));
        // The first rebuild fills the glyph texture and sizes the streams.
        Rebuild();
        OrvexEngine::Canvas::SendWillRenderCanvases();

        // The field edits the same text through a label of its own with the
        // text's settings, focused with its keyboard open; the first frames
        // grow what it keeps.
        SetKeyboardController(&s_Keyboard);
        world->AddScript<OrvexEngine::EventSystem>(world->NewObject("Events"));
        OrvexEngine::GameObject* fieldObject = world->NewObject("Field", canvas);
        fieldObject->AddComponent<OrvexEngine::RectTransform>()->set_sizeDelta(
            OrvexEngine::Vector2{4000, 100});
        fieldObject->AddComponent<OrvexEngine::CanvasRenderer>();
        s_Label = world->AddScript<Text>(fieldObject);
        s_Label->set_font(ui_test::ScriptFont(font));
        s_Label->set_horizontalWrap(1);
        s_Label->set_verticalWrap(1);
        s_Field = world->AddScript<OrvexEngine::InputField>(fieldObject);
        s_Field->set_textComponent(zembla::Ref<Text>(s_Label));
        s_Field->set_text(zembla::String::FromUtf8(s_Content));
        s_Field->set_caretBlinkRate(0.0f);
        OrvexEngine::EventSystem::get_current()->SetSelected(
            zembla::Ref<OrvexEngine::GameObject>(fieldObject));
        s_Field->LateUpdate();
        ShowPendingKeyboard();
        if (!s_Field->get_isFocused())
            return 1;
        for (int i = 0; i < 4; ++i)
        {
            s_Keyboard.text = i % 2 == 0 ? s_Content + "a" : s_Content;
            FieldFrame();
        }

        benchmark::RunSpecifiedBenchmarks();
        s_Field->DeactivateInputField();
        OrvexEngine::Object::DestroyImmediate(s_Field);
        s_Field = nullptr;
        SetKeyboardController(nullptr);
        for (zembla::Ref<OrvexEngine::TextGenerator> generator :
             {s_Label->cachedGenerator, s_Label->layoutGenerator})
            if (!generator.IsNull())
                generator->Dispose();
        s_Label = nullptr;
        s_Text->cachedGenerator->Dispose();
        s_Text = nullptr;
        if (!s_NativeQuadMesh.IsNull())
            OrvexEngine::Object::DestroyImmediate(s_NativeQuadMesh.Get());
        s_NativeQuadMesh = zembla::Ref<OrvexEngine::Mesh>();
        if (OrvexEngine::Object::op_Implicit(OrvexEngine::CanvasRenderer::s_VertexMesh.Get()))
            OrvexEngine::Object::DestroyImmediate(OrvexEngine::CanvasRenderer::s_VertexMesh.Get());
        OrvexEngine::CanvasRenderer::s_VertexMesh = zembla::Ref<OrvexEngine::Mesh>();
        world.reset();
        for (::Object* object : made)
            DestroyObjectImmediate(object, 0);
        if (OrvexEngine::Object::op_Implicit(OrvexEngine::Graphic::s_SharedWorkMesh.Get()))
            OrvexEngine::Object::DestroyImmediate(OrvexEngine::Graphic::s_SharedWorkMesh.Get());
        OrvexEngine::Graphic::s_SharedWorkMesh = zembla::Ref<OrvexEngine::Mesh>();
    }
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
