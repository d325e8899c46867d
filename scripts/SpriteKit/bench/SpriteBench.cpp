// Sprite refresh paths. A sliced sprite's colour refresh against its full
// rebuild (goal: at least 3x cheaper); and 500 regular sprites whose tint
// changes every frame against writing the same colours into their meshes
// directly (goal: within 1.5x, no GC allocation per frame).

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "scripts/SpriteKit/GeometryBuilder.h"
#include "scripts/SpriteKit/SlicedSprite.h"
#include "scripts/SpriteKit/Sprite.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <memory>
#include <vector>

namespace
{
using OrvexEngine::Color;
using OrvexEngine::Color32;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using sprite_kit::zorpSlicedSprite;
using sprite_kit::zorpSprite;
using sprite_kit::zorpSpriteCollectionData;
using sprite_kit::zorpSpriteEntry;
using zembla::Array;
using zembla::Ref;

// Compares sprite refreshes of different depth on live objects: colours against a whole rebuild
// for one sliced sprite, and tint changes through 500 sprites against colour arrays handed
// straight to their meshes. RunBenchmarkBody makes one atlas with a single quad, which the sliced
// sprite and the regular sprites all use as entry 0. The benchmarks reach these objects through
// static pointers that are filled before the run and cleared before the world ends. FrameColor
// supplies the colours for all four, so both sides of a pair do the same visible work.
constexpr int32_t kSprites = 500;

zorpSlicedSprite* s_Sliced = nullptr;
std::vector<zorpSprite*> s_Sprites;
// The direct writes' own colour arrays, one per mesh.
Ref<Array<Ref<Array<Color32>>>> s_DirectColors;

template <class E> Ref<Array<E>> ArrayOf(std::initializer_list<E> values)
{
    Ref<Array<E>> array = Array<E>::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (const E& value : values)
        (*array)[i++] = value;
    return array;
}

// A 0.32 by 0.32 quad with four corners, which is why the direct colour arrays in RunBenchmarkBody
// have length 4. A quad with more corners would need longer arrays there.
Ref<zorpSpriteEntry> Quad()
{
    Ref<zorpSpriteEntry> entry = zembla::New<zorpSpriteEntry>();
    entry->spriteName = zembla::String::FromUtf8("quad");
    entry->unitsPerTexel = Vector2(0.01f, 0.01f);
    entry->fullBox = ArrayOf<Vector3>({Vector3(0.16f, 0.16f, 0), Vector3(0.32f, 0.32f, 0)});
    entry->trimmedBox = ArrayOf<Vector3>({Vector3(0.16f, 0.16f, 0), Vector3(0.32f, 0.32f, 0)});
    entry->meshPositions = ArrayOf<Vector3>(
        {Vector3(0, 0, 0), Vector3(0.32f, 0, 0), Vector3(0, 0.32f, 0), Vector3(0.32f, 0.32f, 0)});
    entry->meshUVs = ArrayOf<Vector2>({Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1)});
    entry->meshNormals = Array<Vector3>::New(0);
    entry->meshTangents = Array<OrvexEngine::Vector4>::New(0);
    return entry;
}

// Even frames get the bluish colour and odd frames the orange one. Consecutive frames therefore
// differ, and a setter that skips an unchanged colour would still have work to do.
Color FrameColor(int32_t frame)
{
    return (frame & 1) != 0 ? Color(1.0f, 0.5f, 0.25f, 1.0f) : Color(0.25f, 0.5f, 1.0f, 1.0f);
}

void BM_SlicedRefreshColors(benchmark::State& state)
{
    int32_t frame = 0;
    for (auto _ : state)
    {
        // The field is written directly, without set_TintColor, so the explicit call below is the
        // one refresh being timed.
        s_Sliced->tintColor = FrameColor(frame++);
        s_Sliced->RefreshColors();
    }
}
BENCHMARK(BM_SlicedRefreshColors);

void BM_SlicedRebuild(benchmark::State& state)
{
    int32_t frame = 0;
    for (auto _ : state)
    {
        // The same colour change as in BM_SlicedRefreshColors, so the gap between the two results
        // comes from the refresh call.
        s_Sliced->tintColor = FrameColor(frame++);
        s_Sliced->Rebuild();
    }
}
BENCHMARK(BM_SlicedRebuild);

void BM_TintColorOn500Sprites(benchmark::State& state)
{
    int32_t frame = 0;
    // The collector's count is read around the timed loop, not in it, so that
    // the loop times the tint changes alone, as the direct writes' loop times
    // only its writes.
    const size_t gcBytesBefore = GC_get_total_bytes();
    for (auto _ : state)
    {
        const Color color = FrameColor(frame++);
        for (zorpSprite* sprite : s_Sprites)
            sprite->set_TintColor(color);
    }
    // The counter is a running total of bytes allocated, so a collection during the loop does not
    // lower the difference.
    const size_t gcBytes = GC_get_total_bytes() - gcBytesBefore;
    // The frame count has gone up once per iteration, so it is the number of frames timed. With
    // 500 sprites, 16 bytes allocated per tint change would show as 8,000 here.
    state.counters["gcBytesPerFrame"] = static_cast<double>(gcBytes) / static_cast<double>(frame);
}
BENCHMARK(BM_TintColorOn500Sprites);

void BM_DirectColorWritesOn500Meshes(benchmark::State& state)
{
    int32_t frame = 0;
    for (auto _ : state)
    {
        const Color color = FrameColor(frame++);
        for (int32_t i = 0; i < kSprites; ++i)
        {
            // Copies the reference, not the colours: the same array is filled again on each frame,
            // so the loop allocates no colour arrays.
            Ref<Array<Color32>> colors = (*s_DirectColors)[i];
            sprite_kit::zorpGeometryBuilder::FillColors(colors, 0, colors->Length(), false, color);
            // Goes past the sprite to its own mesh, so the upload is timed as it is for the tint
            // changes. The sprite's tintColor is not updated and no longer matches what the mesh
            // shows.
            s_Sprites[static_cast<size_t>(i)]->spriteMesh->set_colors32(colors);
        }
    }
}
BENCHMARK(BM_DirectColorWritesOn500Meshes);
} // namespace

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("sprite-bench"))
        return 1;
    {
        auto world = std::make_unique<script_world::ScriptWorld>();
        zorpSpriteCollectionData* atlas =
            world->AddScript<zorpSpriteCollectionData>(world->NewObject("Atlas"));
        atlas->entries = Array<Ref<zorpSpriteEntry>>::New(1);
        (*atlas->entries)[0] = Quad();
        Ref<zorpSpriteCollectionData> atlasRef(atlas);
        s_Sliced = zorpSprite::AddSprite<zorpSlicedSprite>(world->NewObject("Panel"), atlasRef, 0).Get();
        // Allocated before the run, so the cost of making the arrays stays out of the direct
        // writes' timing.
        s_DirectColors = Array<Ref<Array<Color32>>>::New(kSprites);
        for (int32_t i = 0; i < kSprites; ++i)
        {
            s_Sprites.push_back(
                zorpSprite::AddSprite<zorpSprite>(world->NewObject("Sprite"), atlasRef, 0).Get());
            (*s_DirectColors)[i] = Array<Color32>::New(4);
        }
        benchmark::RunSpecifiedBenchmarks();
        // Dropped inside the world's scope, so no static pointer is left to an object that has
        // gone.
        s_Sprites.clear();
        s_DirectColors = nullptr;
        s_Sliced = nullptr;
    }
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
