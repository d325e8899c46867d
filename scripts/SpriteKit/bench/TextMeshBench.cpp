// Text mesh commits. A colour-only commit of a 64-glyph label against its
// text commit (goal: at least 3x cheaper); and the queue's CommitAll of 200
// labels whose text changed against building the same 200 meshes directly
// with the geometry builder (goal: within 1.2x).

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteKit/TextMesh.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using OrvexEngine::Color;
using OrvexEngine::Color32;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using sprite_kit::zorpFontData;
using sprite_kit::zorpGlyph;
using sprite_kit::zorpTextGeometry;
using sprite_kit::zorpTextMesh;
using zembla::Array;
using zembla::Ref;
using zembla::String;

constexpr int32_t kLabels = 200;
constexpr int32_t kGlyphs = 64;
const char* const kShader = R"(Shader "Text Bench" {
    Properties { _MainTex ("Glyphs", 2D) = "white" {} }
    SubShader { Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })";

// These pointers do not own their components, which sit on objects of the world that
// RunBenchmarkBody creates. They are valid only while that world exists, so they are set after it
// starts and cleared before it ends.
zorpTextMesh* s_Label = nullptr;
std::vector<zorpTextMesh*> s_Labels;
// Benchmarks alternate between the two strings by the low bit of a frame counter, so consecutive
// passes hand over a different text and a commit has real work to do.
Ref<String> s_Texts[2];

// What a direct build owns per mesh.
struct DirectMesh
{
    Ref<sprite_kit::zorpTextParams> params;
    // The arrays hold four corners per glyph and are allocated once during setup. The timed loop
    // overwrites them in place, so it does not pay for allocating them.
    Ref<Array<Vector3>> positions;
    Ref<Array<Vector2>> uvs;
    Ref<Array<Color32>> colors;
    Ref<OrvexEngine::Mesh> mesh;
};
std::vector<DirectMesh> s_Direct;
Ref<zorpFontData> s_Font;

// Odd and even frames differ in red and blue, so a commit never follows one with the same colour
// within a run: frame 0 gives (0.25, 0.5, 1), frame 1 gives (1, 0.5, 0.25) and frame 2 is back at
// the first. Alpha stays 1.
Color FrameColor(int32_t frame)
{
    return (frame & 1) != 0 ? Color(1.0f, 0.5f, 0.25f, 1.0f) : Color(0.25f, 0.5f, 1.0f, 1.0f);
}

// The label's text stays untouched here. The setup's own CommitAll has already handled the first
// text, so the timed commits carry the colour change alone.
void BM_ColorCommit64Glyphs(benchmark::State& state)
{
    int32_t frame = 0;
    for (auto _ : state)
    {
        s_Label->set_Color(FrameColor(frame++));
        zorpTextMesh::CommitAll();
    }
}
BENCHMARK(BM_ColorCommit64Glyphs);

void BM_TextCommit64Glyphs(benchmark::State& state)
{
    int32_t frame = 0;
    for (auto _ : state)
    {
        // The counter restarts at 0 for each run, so the first pass may set the text the label
        // already holds. From the second pass on, the text changes each time.
        s_Label->set_Text(s_Texts[frame++ & 1]);
        zorpTextMesh::CommitAll();
    }
}
BENCHMARK(BM_TextCommit64Glyphs);

void BM_CommitAll200Labels(benchmark::State& state)
{
    int32_t frame = 0;
    for (auto _ : state)
    {
        Ref<String> text = s_Texts[frame++ & 1];
        for (zorpTextMesh* label : s_Labels)
            label->set_Text(text);
        // One commit follows the whole loop, so the time covers setting 200 texts plus a single
        // run over the queue, not 200 separate commits.
        zorpTextMesh::CommitAll();
    }
}
BENCHMARK(BM_CommitAll200Labels);

// The triangles and colours given to the meshes during setup stay in place. A pass rewrites the
// geometry arrays but hands over only positions and texture coordinates, then updates the bounds.
void BM_Direct200Builds(benchmark::State& state)
{
    int32_t frame = 0;
    for (auto _ : state)
    {
        Ref<String> text = s_Texts[frame++ & 1];
        for (DirectMesh& direct : s_Direct)
        {
            direct.params->text = text;
            zorpTextGeometry::BuildGeometry(
                direct.positions, direct.uvs, nullptr, direct.colors, 0,
                zorpTextGeometry::PrepareContext(direct.params, s_Font, text).Get());
            // The vertices go in before RecalculateBounds, which computes from the mesh's current
            // vertices. In the reverse order the bounds would describe the previous text.
            direct.mesh->set_vertices(direct.positions);
            direct.mesh->set_uv(direct.uvs);
            direct.mesh->RecalculateBounds();
            // This reads back the bounds just recalculated and stores the adjusted ones, so it has
            // to come last; a later RecalculateBounds would overwrite the result.
            direct.mesh->set_bounds(sprite_kit::DepthBiasedBounds(direct.mesh->get_bounds(), 0));
        }
    }
}
BENCHMARK(BM_Direct200Builds);

Ref<zorpFontData> NewFont(script_world::ScriptWorld& world)
{
    Ref<zorpFontData> font(world.AddScript<zorpFontData>(world.NewObject("Font")));
    font->dataVersion = 2;
    font->lineAdvance = 2.0f;
    font->unitsPerTexel = Vector2(1.0f, 1.0f);
    // The table is indexed directly by character code. Its 128 entries cover ASCII, which is what
    // both benchmark texts consist of.
    font->glyphTable = Array<Ref<zorpGlyph>>::New(128);
    for (int32_t code = 0; code < 128; ++code)
    {
        Ref<zorpGlyph> glyph = zembla::New<zorpGlyph>();
        glyph->corner1 = Vector3(1.0f, 1.0f, 0.0f);
        // Glyphs lie side by side in a strip one texture wide, each 1/128 across. Code 65, for
        // example, spans u from 65/128 = 0.5078125 to 66/128 = 0.515625.
        glyph->uv0 = Vector3(code / 128.0f, 0.0f, 0.0f);
        glyph->uv1 = Vector3((code + 1) / 128.0f, 1.0f, 0.0f);
        glyph->advance = 1.0f;
        (*font->glyphTable)[code] = glyph;
    }
    font->sourceMaterial = zembla::New<OrvexEngine::Material>(String::FromUtf8(kShader).Get());
    return font;
}
} // namespace

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("text-mesh-bench"))
        return 1;
    {
        // The inner block ends the world's life before the function returns. The statics that
        // refer to its objects are therefore cleared inside the block, while the world is still
        // there.
        auto world = std::make_unique<script_world::ScriptWorld>();
        s_Font = NewFont(*world);
        s_Texts[0] = String::FromUtf8("The quick brown fox jumps over the lazy dog; sixty-four glyphs..");
        s_Texts[1] = String::FromUtf8("Pack my box with five dozen liquor jugs, and sixty-four glyphs...");
        auto newLabel = [&](const char* name)
        {
            zorpTextMesh* label = world->NewObject(name)->AddComponent<zorpTextMesh>();
            label->set_MaxChars(kGlyphs);
            label->set_Font(s_Font);
            label->set_Text(s_Texts[0]);
            return label;
        };
        // This label is not added to s_Labels, so the single-label benchmarks and the 200-label
        // one never change each other's labels.
        s_Label = newLabel("Label");
        for (int32_t i = 0; i < kLabels; ++i)
        {
            s_Labels.push_back(newLabel("Queued"));
            DirectMesh direct;
            direct.params = zembla::New<sprite_kit::zorpTextParams>();
            direct.params->maxChars = kGlyphs;
            direct.positions = Array<Vector3>::New(kGlyphs * 4);
            direct.uvs = Array<Vector2>::New(kGlyphs * 4);
            direct.colors = Array<Color32>::New(kGlyphs * 4);
            direct.mesh = sprite_kit::NewKitMesh();
            // The same mesh as a label's: its quads' triangles and colours too.
            sprite_kit::zorpTextContext* context =
                zorpTextGeometry::PrepareContext(direct.params, s_Font, s_Texts[0]).Get();
            zorpTextGeometry::BuildGeometry(direct.positions, direct.uvs, nullptr, direct.colors, 0, context);
            // A glyph's quad is two triangles, thus six indices: 64 glyphs need 384 indices into
            // 256 vertices. The text benchmarks keep the glyph limit fixed, so these indices are
            // built once.
            Ref<Array<int32_t>> indices = Array<int32_t>::New(kGlyphs * 6);
            zorpTextGeometry::BuildIndices(indices, 0, 0, context);
            direct.mesh->set_vertices(direct.positions);
            direct.mesh->set_uv(direct.uvs);
            direct.mesh->set_triangles(indices);
            direct.mesh->set_colors32(direct.colors);
            s_Direct.push_back(direct);
        }
        // Flushes what the setters queued during setup. Without it the first timed CommitAll would
        // also pay for building the 201 labels for the first time.
        zorpTextMesh::CommitAll();
        benchmark::RunSpecifiedBenchmarks();
        s_Labels.clear();
        s_Direct.clear();
        s_Label = nullptr;
        s_Font = nullptr;
        s_Texts[0] = s_Texts[1] = nullptr;
    }
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
