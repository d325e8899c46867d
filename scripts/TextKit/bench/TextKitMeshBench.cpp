// The mesh generation of a 3D text of wrapped words at 32, 256 and 4,096
// characters (lines of about 40), against a naive loop over the same codes
// that looks each glyph up, writes its quad into the same buffers and
// uploads the same four arrays. The goal: within 8x of the naive loop, and
// no heap growth once the buffers have grown ("heapGrowth", the collector's
// used size over 100 builds after the timing).
//
// Also on a 1,000-character text: the measuring pass of the preferred size
// against the build (goal: at most half its time), and picking the
// character under a point (goal: under 50 us, no heap growth).

#include "Platform/Zembla/Heap.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "Testing/ScriptWorld/TextKitFixtures.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/TextKit/TextKitTextInfo.h"
#include "scripts/TextKit/TextKitUtilities.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using OrvexEngine::Color32;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using text_kit::TextKit3D;
using zembla::Array;
using zembla::Ref;

TextKit3D* s_Text = nullptr;
text_kit::TextKitFontAsset* s_Font = nullptr;

// Words of five letters and a space, to the given length.
void FillCodes(int32_t length)
{
    Ref<Array<int32_t>> codes = Array<int32_t>::New(length + 1);
    for (int32_t i = 0; i < length; ++i)
        (*codes)[i] = i % 6 == 5 ? ' ' : 'a' + (i % 26);
    s_Text->m_codeBuffer = codes;
    // Buffers of this text's size: both loops upload the same arrays.
    (*s_Text->m_layoutInfo->meshes)[0] = text_kit::TextKitMeshBuffers(s_Text->m_glyphMesh, 0);
    (*s_Text->m_layoutInfo->meshes)[0].vertices = nullptr;
    s_Text->SizeTextBuffers(codes);
}

void Build()
{
    s_Text->m_buildPassCount = 0;
    s_Text->m_charWrapRetryCount = 0;
    s_Text->m_wrapAnywhere = false;
    s_Text->BuildTextMesh();
}

void BM_BuildTextMesh(benchmark::State& state)
{
    FillCodes(static_cast<int32_t>(state.range(0)));
    Build();
    for (auto _ : state)
    {
        Build();
        benchmark::DoNotOptimize(s_Text->m_layoutInfo->characterCount);
    }
    const size_t before = zembla::GetHeapUsedSize();
    for (int i = 0; i < 100; ++i)
        Build();
    state.counters["heapGrowth"] =
        static_cast<double>(zembla::GetHeapUsedSize()) - static_cast<double>(before);
}
BENCHMARK(BM_BuildTextMesh)->Arg(32)->Arg(256)->Arg(1000)->Arg(4096);

void BM_MeasureLayout(benchmark::State& state)
{
    FillCodes(static_cast<int32_t>(state.range(0)));
    Build();
    for (auto _ : state)
        benchmark::DoNotOptimize(s_Text->MeasureLayout(10.0f, Vector2(240.0f, 1e6f)));
}
BENCHMARK(BM_MeasureLayout)->Arg(1000);

// The point over the text's last character: every quad is tested.
void BM_CharacterAt(benchmark::State& state)
{
    FillCodes(static_cast<int32_t>(state.range(0)));
    Build();
    const text_kit::TextKitTextInfo& info = *s_Text->m_layoutInfo;
    const text_kit::TextKitCharacterRecord& last = (*info.characters)[info.characterCount - 1];
    const Vector3 point((last.bottomLeft.x + last.topRight.x) * 0.5f,
                        (last.bottomLeft.y + last.topRight.y) * 0.5f, 0.0f);
    Ref<TextKit3D> text(s_Text);
    for (auto _ : state)
        benchmark::DoNotOptimize(text_kit::TextKitUtilities::CharacterAt(text, point, nullptr, false));
    state.SetItemsProcessed(state.iterations());
    const size_t before = zembla::GetHeapUsedSize();
    for (int i = 0; i < 100; ++i)
        benchmark::DoNotOptimize(text_kit::TextKitUtilities::CharacterAt(text, point, nullptr, false));
    state.counters["heapGrowth"] =
        static_cast<double>(zembla::GetHeapUsedSize()) - static_cast<double>(before);
}
BENCHMARK(BM_CharacterAt)->Arg(1000);

void NaiveBuild()
{
    text_kit::TextKitMeshBuffers& buffers = (*s_Text->m_layoutInfo->meshes)[0];
    const Ref<text_kit::TextKitFontAsset::GlyphLookup> lookup = s_Font->get_glyphLookup();
    Array<int32_t>& codes = *s_Text->m_codeBuffer;
    const float scale = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    int32_t v = 0;
    for (int32_t i = 0; codes[i] != 0; ++i)
    {
        Ref<text_kit::TextKitGlyph> glyph;
        if (!lookup->TryGetValue(codes[i], &glyph))
            continue;
        if (x + glyph->xAdvance * scale > 240.0f)
        {
            x = 0.0f;
            y -= 10.0f;
        }
        if (codes[i] != ' ')
        {
            const float left = x + glyph->xOffset * scale;
            const float top = y + glyph->yOffset * scale;
            const float right = left + glyph->width * scale;
            const float bottom = top - glyph->height * scale;
            (*buffers.vertices)[v] = Vector3(left, bottom, 0.0f);
            (*buffers.vertices)[v + 1] = Vector3(left, top, 0.0f);
            (*buffers.vertices)[v + 2] = Vector3(right, top, 0.0f);
            (*buffers.vertices)[v + 3] = Vector3(right, bottom, 0.0f);
            const float u0 = glyph->x / 160.0f;
            const float u1 = (glyph->x + glyph->width) / 160.0f;
            const float v0 = glyph->y / 160.0f;
            const float v1 = (glyph->y + glyph->height) / 160.0f;
            (*buffers.texCoords0)[v] = Vector2(u0, v0);
            (*buffers.texCoords0)[v + 1] = Vector2(u0, v1);
            (*buffers.texCoords0)[v + 2] = Vector2(u1, v1);
            (*buffers.texCoords0)[v + 3] = Vector2(u1, v0);
            for (int32_t k = 0; k < 4; ++k)
                (*buffers.colors)[v + k] = Color32(255, 255, 255, 255);
            v += 4;
        }
        x += glyph->xAdvance * scale;
    }
    buffers.mesh->set_vertices(buffers.vertices);
    buffers.mesh->set_uv(buffers.texCoords0);
    buffers.mesh->set_uv2(buffers.texCoords1);
    buffers.mesh->set_colors32(buffers.colors);
}

void BM_NaiveGlyphLoop(benchmark::State& state)
{
    FillCodes(static_cast<int32_t>(state.range(0)));
    Build();
    for (auto _ : state)
    {
        NaiveBuild();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NaiveGlyphLoop)->Arg(32)->Arg(256)->Arg(4096);
} // namespace

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("text-kit-mesh-bench"))
        return 1;
    {
        auto world = std::make_unique<script_world::ScriptWorld>();
        OrvexEngine::GameObject* object = world->NewObject("Label");
        s_Text = world->AddScript<TextKit3D>(object);
        std::vector<int32_t> codes = text_kit::testing::GridAlphanumerics();
        codes.push_back(' ');
        Ref<text_kit::TextKitFontAsset> font =
            text_kit::testing::MakeGridFont(text_kit::testing::GridFontOptions(codes));
        s_Font = font.Get();
        s_Text->m_typeface = font;
        s_Text->Awake();
        s_Text->m_orthographicScale = true;
        s_Text->m_textSize = 10.0f;
        s_Text->m_wrapWords = true;
        s_Text->m_areaWidth = 240.0f;
        s_Text->m_areaHeight = 1e6f;

        benchmark::RunSpecifiedBenchmarks();
        text_kit::testing::DestroyGridFont(font);
        s_Font = nullptr;
        s_Text = nullptr;
        world.reset();
    }
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
