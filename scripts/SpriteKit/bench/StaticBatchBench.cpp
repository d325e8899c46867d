// Building a static batch of 2,000 quad sprite items, against writing the
// same geometry (positions moved into the batch, texture coordinates,
// colours, indices) with the geometry builder into one set of arrays and
// handing them to a mesh (goal: within 1.5x). And reading a texture packer's
// text of 1,000 records into a collection (goal: under 5 ms), at 100 and
// 1,000 records so that the GC bytes per record show allocation linear in
// the records.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "scripts/SpriteKit/GeometryBuilder.h"
#include "scripts/SpriteKit/StaticSpriteBatcher.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <memory>
#include <string>

namespace
{
using OrvexEngine::Color;
using OrvexEngine::Color32;
using OrvexEngine::Matrix4x4;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using OrvexEngine::Vector4;
using sprite_kit::zorpBatchItem;
using sprite_kit::zorpGeometryBuilder;
using sprite_kit::zorpSpriteCollectionData;
using sprite_kit::zorpSpriteEntry;
using sprite_kit::zorpStaticSpriteBatcher;
using zembla::Array;
using zembla::Ref;
using zembla::String;

// Times two separate jobs: merging many quads into one mesh, and turning packer text into a sprite
// collection. RunBenchmarkBody first registers a shader, then builds a texture, an atlas with one
// quad and a batcher whose items all use that atlas. The batch benchmark calls Build on the
// batcher, while the direct one reads the same items' colours and matrices and writes the geometry
// itself, so UpdateMatrices has to run before either. The parser benchmark shares just the texture
// with them and makes and destroys its own collections.
constexpr int32_t kItems = 2000;
// The same name stands in the header of the source text below and is what the mapper registers, so
// the two must be changed together.
constexpr const char* kShaderName = "Sprite Kit/Unlit Transparent Textured";
constexpr const char* kShaderSource = R"(Shader "Sprite Kit/Unlit Transparent Textured" {
    Properties { _MainTex ("Atlas", 2D) = "white" {} }
    SubShader { Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })";

zorpStaticSpriteBatcher* s_Batcher = nullptr;
zorpSpriteCollectionData* s_Atlas = nullptr;
Ref<OrvexEngine::Mesh> s_DirectMesh;
Ref<OrvexEngine::Texture2D> s_Texture;

template <class E> Ref<Array<E>> ArrayOf(std::initializer_list<E> values)
{
    Ref<Array<E>> array = Array<E>::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (const E& value : values)
        (*array)[i++] = value;
    return array;
}

// Sets neither boxes nor a material. RunBenchmarkBody puts this entry in place of the atlas's own
// first one, so it has to copy the main material into it afterwards.
Ref<zorpSpriteEntry> Quad()
{
    Ref<zorpSpriteEntry> entry = zembla::New<zorpSpriteEntry>();
    entry->spriteName = String::FromUtf8("quad");
    entry->meshPositions = ArrayOf<Vector3>(
        {Vector3(0, 0, 0), Vector3(0.32f, 0, 0), Vector3(0, 0.32f, 0), Vector3(0.32f, 0.32f, 0)});
    entry->meshUVs = ArrayOf<Vector2>({Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1)});
    entry->meshNormals = Array<Vector3>::New(0);
    entry->meshTangents = Array<Vector4>::New(0);
    return entry;
}

void BM_BuildBatchOf2000Quads(benchmark::State& state)
{
    for (auto _ : state)
        s_Batcher->Build();
    // Counts items, not builds, so the rate can be compared directly with that of the direct
    // writes.
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_BuildBatchOf2000Quads)->Unit(benchmark::kMicrosecond);

void BM_DirectWritesOf2000Quads(benchmark::State& state)
{
    Ref<zorpSpriteEntry> entry = (*s_Atlas->entries)[0];
    for (auto _ : state)
    {
        // The arrays are made anew in each iteration, so their allocation is part of the time:
        // 8,000 vertices and 12,000 indices for 2,000 quads.
        Ref<Array<Vector3>> positions = Array<Vector3>::New(kItems * 4);
        Ref<Array<Vector2>> uvs = Array<Vector2>::New(kItems * 4);
        Ref<Array<Color32>> colors = Array<Color32>::New(kItems * 4);
        Ref<Array<int32_t>> indices = Array<int32_t>::New(kItems * 6);
        for (int32_t i = 0; i < kItems; ++i)
        {
            const zorpBatchItem& item = *(*s_Batcher->batchItems)[i];
            // Normals and tangents are passed as null because the batch items' quad has none. The
            // positions come out in the quad's own space at scale 1 and are moved into the batch
            // further down.
            zorpGeometryBuilder::WriteSpriteGeometry(positions, uvs, nullptr, nullptr, i * 4, entry,
                                                     Vector3(1, 1, 1));
            // A quad takes 6 indices but 4 vertices, so the two offsets grow at different rates.
            // Item 2 fills indices 12 to 17, and they refer to vertices 8 to 11.
            zorpGeometryBuilder::WriteSpriteTriangles(indices, i * 6, i * 4, entry);
            zorpGeometryBuilder::FillColors(colors, i * 4, 4, false, item.color);
            // Transforms this item's four vertices in place. It must follow WriteSpriteGeometry,
            // which writes them, and must run once per item, or the matrix would be applied twice.
            for (int32_t v = i * 4; v < i * 4 + 4; ++v)
                (*positions)[v] = item.worldMatrix.MultiplyPoint3x4((*positions)[v]);
        }
        // One mesh serves all iterations, so the last one's data is cleared first. The vertices
        // then go in before the indices that refer to them.
        s_DirectMesh->Clear();
        s_DirectMesh->set_vertices(positions);
        s_DirectMesh->set_uv(uvs);
        s_DirectMesh->set_colors32(colors);
        s_DirectMesh->set_triangles(indices);
        s_DirectMesh->RecalculateBounds();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_DirectWritesOf2000Quads)->Unit(benchmark::kMicrosecond);

// Writes a header block and then one block per record, each closed by a line with a tilde. Records
// lie on a grid of 32-texel cells, 64 to a row, which fills the width of 2048. Record 65 gets x 32
// and y 32, the second cell of the second row; 1,000 records reach y 480 and so stay inside the
// height.
Ref<String> PackerText(int32_t records)
{
    std::string text = "w 2048\nh 2048\n~\n";
    for (int32_t i = 0; i < records; ++i)
    {
        const int32_t x = (i % 64) * 32;
        const int32_t y = (i / 64) * 32;
        text += "n sprite_" + std::to_string(i) + "\n";
        text += "r " + std::to_string(i % 2) + "\n";
        text += "s " + std::to_string(x) + " " + std::to_string(y) + " 30 28\n";
        // A third of the records carry this optional line, so the parser meets blocks with and
        // without it.
        if (i % 3 == 0)
            text += "o 1 2 32 32\n";
        text += "~\n";
    }
    return String::FromUtf8(text);
}

void BM_ParsePackerText(benchmark::State& state)
{
    const int32_t records = static_cast<int32_t>(state.range(0));
    // Text and sizing are made once, outside the timed loop, so neither their time nor their bytes
    // count towards the parser.
    Ref<String> text = PackerText(records);
    Ref<sprite_kit::zorpSpriteSizing> sizing = sprite_kit::zorpSpriteSizing::DefaultSizing();
    size_t gcBytes = 0;
    for (auto _ : state)
    {
        const size_t before = GC_get_total_bytes();
        Ref<zorpSpriteCollectionData> data =
            zorpSpriteCollectionData::CreateFromTexturePacker(sizing, text, s_Texture);
        // Added up around the parse alone, so whatever the destruction below allocates is left
        // out.
        gcBytes += GC_get_total_bytes() - before;
        // The collection's object is destroyed with the clock stopped. Without this step the
        // objects would pile up over the iterations and could slow the later ones.
        state.PauseTiming();
        OrvexEngine::Object::DestroyImmediate(data->get_gameObject());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * records);
    // Divides by the iterations and then by the records: 5,000,000 bytes over 10 iterations of
    // 1,000 records gives 500. Similar values at both record counts mean that allocation grows in
    // line with the input.
    state.counters["gcBytesPerRecord"] =
        static_cast<double>(gcBytes) / static_cast<double>(state.iterations()) / static_cast<double>(records);
}
BENCHMARK(BM_ParsePackerText)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("static-batch-bench"))
        return 1;
    // The mapper and the shader are set up before the atlas, whose material is created at run
    // time.
    auto* mapper = static_cast<ScriptMapper*>(
        AllocateInstanceID(ProduceObjectOfClass<ScriptMapper>(kMemBaseObject, kCreationModeRegister)));
    SetGameManagerInSlot(kScriptMapperSlot, mapper);
    auto* shader = static_cast<::Shader*>(
        AllocateInstanceID(ProduceObjectOfClass<::Shader>(kMemBaseObject, kCreationModeRegister)));
    // The source is set before the shader is added to the mapper, so the mapper is given a shader
    // that already has its text.
    shader->SetScript(EngineString(kShaderSource));
    mapper->AddShader(*shader, kShaderName);
    {
        auto world = std::make_unique<script_world::ScriptWorld>();
        // The size matches the w and h lines that PackerText writes, as the parser benchmark
        // passes this same texture.
        s_Texture = zembla::New<OrvexEngine::Texture2D>(2048, 2048);
        // One quad entry on an atlas built at run time, so that it has a material.
        s_Atlas = zorpSpriteCollectionData::CreateFromTexture(s_Texture,
                                                              sprite_kit::zorpSpriteSizing::DefaultSizing(),
                                                              OrvexEngine::Rect(0, 0, 32, 32), Vector2(0, 32))
                      .Get();
        (*s_Atlas->entries)[0] = Quad();
        (*s_Atlas->entries)[0]->atlasMaterial = s_Atlas->mainMaterial;
        s_Batcher = world->AddScript<zorpStaticSpriteBatcher>(world->NewObject("Batch"));
        s_Batcher->batchItems = Array<Ref<zorpBatchItem>>::New(kItems);
        for (int32_t i = 0; i < kItems; ++i)
        {
            Ref<zorpBatchItem> item = zembla::New<zorpBatchItem>();
            item->collection = Ref<zorpSpriteCollectionData>(s_Atlas);
            // Lays the items out 50 to a row, which gives 40 rows. Item 123 stands at x 23, y 2.
            item->position = Vector3(static_cast<float>(i % 50), static_cast<float>(i / 50), 0.0f);
            item->color = Color(1.0f, 0.5f, 0.25f, 1.0f);
            (*s_Batcher->batchItems)[i] = item;
        }
        // The items are filled in by code, so the batcher's version is set by hand to the class's
        // current one.
        s_Batcher->dataVersion = zorpStaticSpriteBatcher::batchFormatVersion;
        s_Batcher->batchFlags = 0;
        // Comes after the loop because the matrices depend on the positions set there. Code that
        // moves an item later has to call it again, or the direct writes would use the old
        // worldMatrix.
        s_Batcher->UpdateMatrices();
        s_DirectMesh = zembla::New<OrvexEngine::Mesh>();

        benchmark::RunSpecifiedBenchmarks();
        // The mesh, atlas and texture were not made through the world, so they are destroyed by
        // hand, the atlas before the texture it was built on. The static pointers are reset
        // afterwards because the calls here still need them.
        OrvexEngine::Object::DestroyImmediate(s_DirectMesh.Get());
        OrvexEngine::Object::DestroyImmediate(s_Atlas->get_gameObject());
        OrvexEngine::Object::DestroyImmediate(s_Texture.Get());
        s_DirectMesh = nullptr;
        s_Texture = nullptr;
        s_Batcher = nullptr;
        s_Atlas = nullptr;
    }
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
