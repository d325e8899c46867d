// Sprite animators advancing. 1,000 animators whose position moves without
// reaching another frame against a bare loop adding the same deltas (goal:
// within 2x, no GC allocation); and 1,000 animators that change frame every
// advance against calling SelectSprite on their sprites directly (goal:
// within 1.2x).

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "scripts/SpriteKit/Sprite.h"
#include "scripts/SpriteKit/SpriteAnimator.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <memory>
#include <vector>

namespace
{
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using sprite_kit::zorpClip;
using sprite_kit::zorpClipFrame;
using sprite_kit::zorpSprite;
using sprite_kit::zorpSpriteAnimator;
using sprite_kit::zorpSpriteCollectionData;
using sprite_kit::zorpSpriteEntry;
using zembla::Array;
using zembla::Ref;

// Measures what a sprite animator adds to the work it drives, in two pairs of benchmarks: moving a
// position within a frame, and switching frames. RunBenchmarkBody builds one atlas of four quads,
// a slow and a fast clip, and 1,000 objects that carry a sprite and an animator, then runs the
// benchmarks on them. The objects are shared and keep their state from one benchmark to the next,
// so those that depend on a clip position call PlayAll first.
constexpr int32_t kAnimators = 1000;
constexpr int32_t kFrames = 4;
// Small enough never to reach the next frame: the deltas alternate in sign.
constexpr float kSmallDelta = 0.001f;

// Raw pointers into the world's objects, filled in step: the same index in both lists gives the
// animator and the sprite of one object. Both are cleared before the world goes.
std::vector<zorpSpriteAnimator*> s_Animators;
std::vector<zorpSprite*> s_Sprites;
Ref<zorpSpriteCollectionData> s_Atlas;
Ref<zorpClip> s_SlowClip;
Ref<zorpClip> s_StepClip;

template <class E> Ref<Array<E>> ArrayOf(std::initializer_list<E> values)
{
    Ref<Array<E>> array = Array<E>::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (const E& value : values)
        (*array)[i++] = value;
    return array;
}

// One 0.32 by 0.32 quad, which is 32 texels at 0.01 units. Positions and UVs list their corners in
// the same order, so corner i of one belongs to corner i of the other. Normals and tangents are
// empty arrays, not null.
Ref<zorpSpriteEntry> Quad(const char* name)
{
    Ref<zorpSpriteEntry> entry = zembla::New<zorpSpriteEntry>();
    entry->spriteName = zembla::String::FromUtf8(name);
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

// Frame i shows atlas entry i, so a step to the next frame is also a change of sprite. The frames
// take their collection from s_Atlas, which must be set before this is called.
Ref<zorpClip> Clip(float fps)
{
    Ref<zorpClip> clip = zembla::New<zorpClip>();
    clip->framesPerSecond = fps;
    clip->clipFrames = Array<Ref<zorpClipFrame>>::New(kFrames);
    for (int32_t i = 0; i < kFrames; ++i)
    {
        Ref<zorpClipFrame> frame = zembla::New<zorpClipFrame>();
        frame->frameCollection = s_Atlas;
        frame->frameSpriteIndex = i;
        (*clip->clipFrames)[i] = frame;
    }
    return clip;
}

void PlayAll(const Ref<zorpClip>& clip, float startTime)
{
    for (zorpSpriteAnimator* animator : s_Animators)
        animator->Play(clip, startTime);
}

void BM_AdvanceWithoutFrameChange(benchmark::State& state)
{
    // Read as seconds, 0.05 at 10 frames per second is half a frame, as far as possible from both
    // frame edges. A delta of 0.001 then moves the position by 0.01 of a frame, between about 0.5
    // and 0.51.
    PlayAll(s_SlowClip, 0.05f);
    int64_t frame = 0;
    const auto advanceAll = [&frame]
    {
        // Even calls add the delta and odd calls take it back, so the position does not drift
        // towards a frame edge however many iterations run.
        const float delta = (frame++ & 1) != 0 ? -kSmallDelta : kSmallDelta;
        for (zorpSpriteAnimator* animator : s_Animators)
            animator->Advance(delta);
    };
    for (auto _ : state)
        advanceAll();
    // The collector's byte counter over 100 frames after the timing: read
    // inside it, its two calls a frame would be timed with the advances.
    const size_t before = GC_get_total_bytes();
    // The lambda keeps its frame count from the timed loop, so the signs go on alternating here
    // without a break.
    for (int i = 0; i < 100; ++i)
        advanceAll();
    state.counters["gcBytesPerFrame"] = static_cast<double>(GC_get_total_bytes() - before) / 100.0;
}
BENCHMARK(BM_AdvanceWithoutFrameChange);

// What an advance without a frame change must at least do: add the rate
// times the delta to each animator's position.
void BM_BareLoopAddingDeltas(benchmark::State& state)
{
    // The same clip, start and deltas as the animators' run, so the two loops differ in the call
    // to Advance alone.
    PlayAll(s_SlowClip, 0.05f);
    int64_t frame = 0;
    for (auto _ : state)
    {
        const float delta = (frame++ & 1) != 0 ? -kSmallDelta : kSmallDelta;
        for (zorpSpriteAnimator* animator : s_Animators)
            animator->clipPosition += animator->playRate * delta;
        // Makes the compiler treat the new positions as read, so it cannot merge or drop additions
        // across iterations.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BareLoopAddingDeltas);

void BM_AdvanceWithFrameChange(benchmark::State& state)
{
    // At 1 frame per second a delta of 1.0 is one whole frame, so an advance crosses a frame edge
    // each time.
    PlayAll(s_StepClip, 0.0f);
    for (auto _ : state)
        for (zorpSpriteAnimator* animator : s_Animators)
            animator->Advance(1.0f);
}
BENCHMARK(BM_AdvanceWithFrameChange);

void BM_DirectSelectSprite(benchmark::State& state)
{
    int32_t frame = 0;
    for (auto _ : state)
    {
        // Gives 1, 2, 3, 0, 1 and so on: two iterations in a row never ask for the same entry, so
        // the sprites have a real change to make.
        const int32_t index = ++frame % kFrames;
        for (zorpSprite* sprite : s_Sprites)
            sprite->SelectSprite(s_Atlas, index);
    }
}
BENCHMARK(BM_DirectSelectSprite);
} // namespace

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("sprite-animator-bench"))
        return 1;
    {
        auto world = std::make_unique<script_world::ScriptWorld>();
        zorpSpriteCollectionData* atlas =
            world->AddScript<zorpSpriteCollectionData>(world->NewObject("Atlas"));
        atlas->entries = Array<Ref<zorpSpriteEntry>>::New(kFrames);
        for (int32_t i = 0; i < kFrames; ++i)
            (*atlas->entries)[i] = Quad("frame");
        s_Atlas = atlas;
        // The clips come after s_Atlas is set, because Clip copies that reference into its frames.
        s_SlowClip = Clip(10.0f);
        s_StepClip = Clip(1.0f);
        for (int32_t i = 0; i < kAnimators; ++i)
        {
            OrvexEngine::GameObject* object = world->NewObject("Animated");
            s_Sprites.push_back(zorpSprite::AddSprite<zorpSprite>(object, s_Atlas, 0).Get());
            s_Animators.push_back(world->AddScript<zorpSpriteAnimator>(object));
        }
        benchmark::RunSpecifiedBenchmarks();
        // The lists and references are static and would outlive the world, so they are emptied
        // while it still exists.
        s_Animators.clear();
        s_Sprites.clear();
        s_SlowClip = nullptr;
        s_StepClip = nullptr;
        s_Atlas = nullptr;
    }
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
