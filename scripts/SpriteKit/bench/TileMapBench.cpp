// Tile-map hot paths. Building the render mesh of a full 32 x 32 chunk
// (1,024 quads) against writing the same quads into arrays directly and
// handing them to the mesh the same way (goal: within 1.5x); and SetTile
// over 100,000 random cells of a 1024 x 1024 map whose chunks exist (goal:
// under 50 ns a cell); welding and duplicate removal of a full chunk of box
// colliders against pairwise comparison of all vertices and all triangles
// (goal: 20x faster); and GetTileAtPosition for 100,000 positions on a
// staggered map (goal: under 100 ns a query).

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "scripts/SpriteKit/TileMap/MeshColliderBuilder.h"
#include "scripts/SpriteKit/TileMap/RenderMeshBuilder.h"
#include "scripts/SpriteKit/TileMap/TileMap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace
{
using OrvexEngine::Color32;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using sprite_kit::MeshColliderBuilder;
using sprite_kit::RenderMeshBuilder;
using sprite_kit::TileMap;
using zembla::Array;
using zembla::Ref;

constexpr int32_t kChunk = 32;
constexpr int32_t kCells = 100000;
constexpr float kTile = 0.32f;

TileMap* s_ChunkMap = nullptr;
TileMap* s_LargeMap = nullptr;
TileMap* s_StaggeredMap = nullptr;
// Raw collider shapes gathered once from the full chunk. Both weld benchmarks read them and work
// on copies, so they start from identical input.
std::vector<Vector3> s_ColliderVertices;
std::vector<int32_t> s_ColliderIndices;
std::vector<Vector3> s_Positions;
// s_Xs and s_Ys run in parallel: entry i of both together names one cell, so they must be filled
// in pairs.
std::vector<int32_t> s_Xs;
std::vector<int32_t> s_Ys;
Ref<OrvexEngine::Mesh> s_DirectMesh;

template <class E> Ref<Array<E>> ArrayOf(std::initializer_list<E> values)
{
    Ref<Array<E>> array = Array<E>::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (const E& value : values)
        (*array)[i++] = value;
    return array;
}

// The corners run bottom left, bottom right, top left, top right, and the texture coordinates
// follow the same order. fullBox holds the quad's centre (0.16, 0.16) and its full size (0.32,
// 0.32). The triangles keep the entry's own default, from which BM_DirectChunkQuadWrites reads six
// indices.
Ref<sprite_kit::zorpSpriteEntry> Quad()
{
    Ref<sprite_kit::zorpSpriteEntry> entry = zembla::New<sprite_kit::zorpSpriteEntry>();
    entry->spriteName = zembla::String::FromUtf8("tile");
    entry->fullBox = ArrayOf<Vector3>({Vector3(0.16f, 0.16f, 0), Vector3(kTile, kTile, 0)});
    entry->meshPositions = ArrayOf<Vector3>(
        {Vector3(0, 0, 0), Vector3(kTile, 0, 0), Vector3(0, kTile, 0), Vector3(kTile, kTile, 0)});
    entry->meshUVs = ArrayOf<Vector2>({Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1)});
    entry->meshNormals = Array<Vector3>::New(0);
    return entry;
}

// The asset is made by ScriptableObject's factory and does not belong to the world, so
// RunBenchmarkBody destroys each one explicitly at the end. The tile size equals the quad's size,
// so neighbouring tiles meet without a gap; a caller may replace it.
Ref<sprite_kit::TileMapAsset> NewAsset()
{
    Ref<OrvexEngine::ScriptableObject> created =
        OrvexEngine::ScriptableObject::CreateInstanceFromType(Ref<zembla::Object>(
            reinterpret_cast<zembla::Object*>(OrvexEngine::TypeOf<sprite_kit::TileMapAsset>())));
    Ref<sprite_kit::TileMapAsset> asset = Ref<sprite_kit::TileMapAsset>::FromObject(created.AsObject());
    asset->tileSize = Vector3(kTile, kTile, 0);
    return asset;
}

void BM_BuildChunkRenderMesh(benchmark::State& state)
{
    // The map is exactly one chunk in size, so chunk (0, 0) of layer 0 holds its whole content.
    // The reference can be kept across passes because the timed loop changes no tiles.
    sprite_kit::TileChunk& chunk = *(*s_ChunkMap->layers)[0]->GetChunk(0, 0);
    // The buffers live outside the loop so that storage grown in one pass can serve the next.
    RenderMeshBuilder::Buffers buffers;
    for (auto _ : state)
    {
        // Clearing is part of the timed work. BM_DirectChunkQuadWrites clears its mesh as well,
        // which keeps the two comparable.
        chunk.renderMesh->Clear();
        RenderMeshBuilder::BuildChunkMesh(s_ChunkMap, chunk, nullptr, false, true, 0, buffers);
    }
    state.SetItemsProcessed(state.iterations() * kChunk * kChunk);
}
BENCHMARK(BM_BuildChunkRenderMesh);

// The same 1,024 quads written straight into arrays (no tile values, no
// flags, no list growth) and handed to a mesh through the same calls.
void BM_DirectChunkQuadWrites(benchmark::State& state)
{
    Ref<sprite_kit::zorpSpriteEntry> entry = Quad();
    const int32_t quads = kChunk * kChunk;
    // Four vertices and six indices per quad make 4,096 vertices and 6,144 indices for the chunk.
    // The arrays are allocated before timing and refilled from their start in each pass.
    Ref<Array<Vector3>> positions = Array<Vector3>::New(4 * quads);
    Ref<Array<Vector2>> uvs = Array<Vector2>::New(4 * quads);
    Ref<Array<Color32>> colors = Array<Color32>::New(4 * quads);
    Ref<Array<int32_t>> triangles = Array<int32_t>::New(6 * quads);
    const Color32 white = Color32::op_Implicit(OrvexEngine::Color::get_white());
    for (auto _ : state)
    {
        Vector3* p = positions->Data();
        Vector2* uv = uvs->Data();
        Color32* c = colors->Data();
        int32_t* t = triangles->Data();
        const Vector3* source = entry->meshPositions->Data();
        const Vector2* sourceUVs = entry->meshUVs->Data();
        const int32_t* sourceTriangles = entry->meshTriangles->Data();
        // Index of the current quad's first vertex. It grows by four per quad in row order: the
        // quad at x = 2, y = 1 is number 34, so its base is 136 and its corner offset is (0.64,
        // 0.32).
        int32_t base = 0;
        for (int32_t y = 0; y < kChunk; ++y)
            for (int32_t x = 0; x < kChunk; ++x)
            {
                const float ox = kTile * static_cast<float>(x);
                const float oy = kTile * static_cast<float>(y);
                for (int32_t i = 0; i < 4; ++i)
                {
                    *p++ = Vector3(ox + source[i].x, oy + source[i].y, source[i].z);
                    *uv++ = sourceUVs[i];
                    *c++ = white;
                }
                // The sprite's indices count from its own first corner, so adding base points them
                // at this quad's vertices. Without it each quad would reuse the corners of the
                // first.
                for (int32_t i = 0; i < 6; ++i)
                    *t++ = sourceTriangles[i] + base;
                base += 4;
            }
        // The vertices are set before the triangles because the indices refer to them, and the
        // bounds are computed last from the final mesh.
        s_DirectMesh->Clear();
        s_DirectMesh->set_vertices(positions);
        s_DirectMesh->set_uv(uvs);
        s_DirectMesh->set_colors32(colors);
        s_DirectMesh->set_subMeshCount(1);
        s_DirectMesh->SetTriangles(triangles, 0);
        s_DirectMesh->RecalculateBounds();
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations() * quads);
}
BENCHMARK(BM_DirectChunkQuadWrites);

// A pass writes the same 100,000 cells with one id, and the id then moves on through 0 to 7 and
// wraps, since (7 + 1) & 7 is 0. Successive passes therefore store a changed value. The map is
// never built here, so the time is that of the cell writes alone.
void BM_SetTileRandomCells(benchmark::State& state)
{
    int32_t id = 0;
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kCells; ++i)
            s_LargeMap->SetTile(s_Xs[static_cast<size_t>(i)], s_Ys[static_cast<size_t>(i)], 0, id);
        id = (id + 1) & 7;
    }
    state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_SetTileRandomCells);

// The raw shapes of a full chunk of boxes: 8,192 corners, 8,192 side triangles.
void BM_WeldAndRemoveDuplicateTriangles(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Welding takes the indices by reference and renumbers them, so each pass needs a fresh
        // copy of the raw ones. The copy is timed, and the pairwise benchmark makes the same one.
        std::vector<int32_t> indices = s_ColliderIndices;
        std::vector<Vector3> welded = MeshColliderBuilder::WeldVertices3D(s_ColliderVertices, indices);
        // Removal must follow the weld. Touching boxes bring their own copies of shared corners,
        // so their coinciding triangles have equal index sets only after those corners have become
        // one vertex.
        std::vector<int32_t> kept = MeshColliderBuilder::RemoveDuplicateTriangles(indices);
        benchmark::DoNotOptimize(welded.data());
        benchmark::DoNotOptimize(kept.data());
    }
    // Items are the raw vertices going in, not the welded ones that remain, so the rate can be
    // compared with the pairwise benchmark.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s_ColliderVertices.size()));
}
BENCHMARK(BM_WeldAndRemoveDuplicateTriangles)->Unit(benchmark::kMicrosecond);

// The same result by comparing every vertex with every kept one and every
// triangle with every other.
void BM_PairwiseWeldAndRemoveDuplicateTriangles(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<int32_t> indices = s_ColliderIndices;
        std::vector<Vector3> welded;
        std::vector<int32_t> remap(s_ColliderVertices.size());
        for (size_t i = 0; i < s_ColliderVertices.size(); ++i)
        {
            // The size of the kept list means "no match yet" and is also the slot the vertex gets
            // if it is appended. With three kept vertices and no match, found stays 3, the push
            // fills slot 3 and remap records 3.
            size_t found = welded.size();
            for (size_t k = 0; k < welded.size() && found == welded.size(); ++k)
                if (MeshColliderBuilder::CompareVertices3D(s_ColliderVertices[i], welded[k]) == 0)
                    found = k;
            if (found == welded.size())
                welded.push_back(s_ColliderVertices[i]);
            remap[i] = static_cast<int32_t>(found);
        }
        for (int32_t& index : indices)
            index = remap[static_cast<size_t>(index)];
        const size_t triangles = indices.size() / 3;
        // Sorting the three corners of a copy makes triangles comparable regardless of winding:
        // (5, 2, 9) and (9, 2, 5) both become (2, 5, 9). The kept triangles are taken from the
        // unsorted indices, so their winding survives.
        std::vector<int32_t> sorted = indices;
        for (size_t t = 0; t < triangles; ++t)
            std::sort(sorted.begin() + static_cast<std::ptrdiff_t>(3 * t),
                      sorted.begin() + static_cast<std::ptrdiff_t>(3 * t + 3));
        std::vector<int32_t> kept;
        for (size_t t = 0; t < triangles; ++t)
        {
            // A triangle stays only if it has no twin at all; when two coincide, both go. That
            // removes the inner walls between touching boxes instead of leaving one side of them.
            // The count runs on after a match, so the full number of comparisons is made.
            int32_t matches = 0;
            for (size_t u = 0; u < triangles; ++u)
                if (u != t && MeshColliderBuilder::CompareTriangles(sorted, static_cast<int32_t>(3 * t),
                                                                    static_cast<int32_t>(3 * u)) == 0)
                    ++matches;
            if (matches == 0)
                kept.insert(kept.end(), indices.begin() + static_cast<std::ptrdiff_t>(3 * t),
                            indices.begin() + static_cast<std::ptrdiff_t>(3 * t + 3));
        }
        benchmark::DoNotOptimize(welded.data());
        benchmark::DoNotOptimize(kept.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s_ColliderVertices.size()));
}
BENCHMARK(BM_PairwiseWeldAndRemoveDuplicateTriangles)->Unit(benchmark::kMillisecond);

void BM_GetTileAtPositionStaggered(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Adding up the coordinates and passing the sum to DoNotOptimize keeps the queries from
        // being optimised away. With coordinates up to 1,023 the sum stays near 205 million at the
        // highest, well within int32_t.
        int32_t sum = 0;
        for (const Vector3& position : s_Positions)
        {
            int32_t x = 0;
            int32_t y = 0;
            s_StaggeredMap->GetTileAtPosition(position, x, y);
            sum += x + y;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s_Positions.size()));
}
BENCHMARK(BM_GetTileAtPositionStaggered)->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("tile-map-bench"))
        return 1;
    {
        auto world = std::make_unique<script_world::ScriptWorld>();
        sprite_kit::zorpSpriteCollectionData* atlas =
            world->AddScript<sprite_kit::zorpSpriteCollectionData>(world->NewObject("Atlas"));
        atlas->entries = ArrayOf<Ref<sprite_kit::zorpSpriteEntry>>({Quad()});
        atlas->materials = Array<Ref<OrvexEngine::Material>>::New(1);
        atlas->materialSlotsResolved = true;

        Ref<sprite_kit::TileMapAsset> chunkAsset = NewAsset();
        s_ChunkMap = world->AddScript<TileMap>(world->NewObject("Chunk map"));
        s_ChunkMap->width = kChunk;
        s_ChunkMap->height = kChunk;
        s_ChunkMap->mapAsset = chunkAsset;
        s_ChunkMap->spriteCollection = Ref<sprite_kit::zorpSpriteCollectionData>(atlas);
        // SyncLayers comes after the size and asset are set and before the first SetTile, which
        // addresses layer 0.
        TileMap::SyncLayers(s_ChunkMap);
        for (int32_t y = 0; y < kChunk; ++y)
            for (int32_t x = 0; x < kChunk; ++x)
                s_ChunkMap->SetTile(x, y, 0, 0);
        // BM_BuildChunkRenderMesh uses the chunk's renderMesh without a null check, so the map has
        // to be built once before the benchmarks run.
        s_ChunkMap->ForceBuild();

        Ref<sprite_kit::TileMapAsset> largeAsset = NewAsset();
        s_LargeMap = world->AddScript<TileMap>(world->NewObject("Large map"));
        s_LargeMap->width = 1024;
        s_LargeMap->height = 1024;
        s_LargeMap->mapAsset = largeAsset;
        TileMap::SyncLayers(s_LargeMap);
        // The fixed seed repeats the same cells and positions from run to run with a given
        // standard library. The staggered positions further down draw from the same generator, so
        // changing the number of draws here shifts them too.
        std::mt19937 random(153);
        // Both ends of this distribution are included, so 0 to 1,023 covers each row and column of
        // the map.
        std::uniform_int_distribution<int32_t> cell(0, 1023);
        for (int32_t i = 0; i < kCells; ++i)
        {
            s_Xs.push_back(cell(random));
            s_Ys.push_back(cell(random));
        }
        // Every chunk exists before the timing.
        for (int32_t y = 0; y < 1024; y += kChunk)
            for (int32_t x = 0; x < 1024; x += kChunk)
                s_LargeMap->SetTile(x, y, 0, 0);
        s_DirectMesh = zembla::New<OrvexEngine::Mesh>();

        // The quad sprite with a full-tile box collider for the weld.
        Ref<sprite_kit::zorpSpriteEntry> box = (*atlas->entries)[0];
        // This changes the atlas's own entry, the one the chunk map's tiles show. It happens after
        // ForceBuild, so that build ran without the box collider and the shapes are gathered
        // directly below.
        box->colliderKind = sprite_kit::zorpColliderKind::BoxShape;
        // The first vector is the box's centre and the second its half size. In x the box reaches
        // from 0.16 - 0.16 = 0 to 0.32, the full tile width, so side walls of neighbours coincide
        // and give the weld duplicates to remove.
        box->colliderVertices = ArrayOf<Vector3>({Vector3(0.16f, 0.16f, 0), Vector3(0.16f, 0.16f, 0.5f)});
        MeshColliderBuilder::GatherChunkCollider3D(s_ChunkMap, *(*s_ChunkMap->layers)[0]->GetChunk(0, 0), 0,
                                                   s_ColliderVertices, s_ColliderIndices);

        Ref<sprite_kit::TileMapAsset> staggeredAsset = NewAsset();
        staggeredAsset->layout = sprite_kit::TileLayout::Staggered;
        staggeredAsset->tileSize = Vector3(2.0f, 0.5f, 0);
        // No layers are synced and no tiles set on this map: the query benchmark needs only its
        // layout, tile size and dimensions.
        s_StaggeredMap = world->AddScript<TileMap>(world->NewObject("Staggered map"));
        s_StaggeredMap->width = 1024;
        s_StaggeredMap->height = 1024;
        s_StaggeredMap->mapAsset = staggeredAsset;
        // The ranges match the map's extent: 1,024 tiles of width 2 make 2,048 and 1,024 rows of
        // height 0.5 make 512.
        std::uniform_real_distribution<float> along(0.0f, 2048.0f);
        std::uniform_real_distribution<float> up(0.0f, 512.0f);
        for (int32_t i = 0; i < kCells; ++i)
            s_Positions.emplace_back(along(random), up(random), 0.0f);

        benchmark::RunSpecifiedBenchmarks();
        // The mesh and the three assets were not created through the world, so they are destroyed
        // by hand, after the last benchmark has used them. The map pointers are reset while the
        // world still exists.
        OrvexEngine::Object::DestroyImmediate(s_DirectMesh.Get());
        s_DirectMesh = nullptr;
        OrvexEngine::Object::DestroyImmediate(chunkAsset.Get());
        OrvexEngine::Object::DestroyImmediate(largeAsset.Get());
        OrvexEngine::Object::DestroyImmediate(staggeredAsset.Get());
        s_StaggeredMap = nullptr;
        s_ChunkMap = nullptr;
        s_LargeMap = nullptr;
    }
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
