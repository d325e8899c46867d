// The animation playables against the same work by hand: a two-layer graph
// (each layer a mixer of a streamed and a dense clip of 100 float curves)
// prepared, evaluated and finished through the playables, against the same
// four curve evaluations and copies into values and a hand-written weighted
// sum and layer blend, or the value-array operations the mixers use called
// directly; and merging the bindings of 20 clips of 100 bindings
// into one animation set.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Animation/Bindings/MergedClipBindings.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Kinetra/Clip/ClipOutput.h"
#include "Runtime/Animation/Kinetra/Clip/ClipSampling.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Playables/AnimationMixerPlayables.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Runtime/Animation/Kinetra/tests/KinetraClipBuilder.h"
#include "Testing/MallocCounter.h"

using kinetra_testing::ClipBuilder;

namespace
{
// Three of the benchmarks build the same Scene: four generated clips, the binding set merged from
// them, and the constant and input that evaluation takes. They advance time in the same way and
// blend with the same weight tables, so their timings differ by how the blend is carried out and
// not by its data. Each creates its states, buffers and playables before the timed loop and frees
// them before the Scene goes, because they are built on its clips, constant and allocator. The
// merge benchmark stands apart, with twenty clips of its own that it never samples.
constexpr uint32_t kCurves = 100;
// Keys 0 to 30 at 30 a second cover the whole second with both ends included: the last lies at 30
// / 30 = 1.0.
constexpr int kFrames = 31;
constexpr float kStep = 1.0f / 60.0f;

// Callers tell their bindings apart by attribute and path alone, since the class is the same for
// every binding made here.
GenericBinding FloatBinding(uint32_t attribute, uint32_t path)
{
    GenericBinding binding;
    binding.path = path;
    binding.attribute = attribute;
    binding.classID = 324;
    return binding;
}

// The muscle clip is built in the clip's own allocator, so its storage goes with the clip and not
// with the builder. The bindings are appended in the order given, which callers keep the same as
// the order of the curves in the builder. The caller owns the clip and must end it with
// DestroyAndFreeObject.
AnimationClip* BuildClip(const ClipBuilder& builder, const std::vector<GenericBinding>& bindings)
{
    AnimationClip* clip = static_cast<AnimationClip*>(
        ProduceObject(AnimationClip::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    clip->SetMuscleClip(builder.Build(clip->GetClipAllocator()), sizeof(kinetra::ClipMuscleConstant));
    for (const GenericBinding& binding : bindings)
        clip->m_GenericBindings.push_back(binding);
    return clip;
}

// 100 float curves over one second, keyed at 30 frames a second.
AnimationClip* CurveClip(bool streamed, float phase)
{
    // Every clip made here gets the same hundred bindings, attributes 1000 to 1099 on path 0,
    // whatever its phase or storage. That lets the blends below combine the clips value by value.
    std::vector<GenericBinding> bindings;
    for (uint32_t c = 0; c < kCurves; ++c)
        bindings.push_back(FloatBinding(1000 + c, 0));
    ClipBuilder builder;
    std::vector<float> times;
    std::vector<std::vector<float>> values;
    std::vector<float> dense;
    for (int f = 0; f < kFrames; ++f)
    {
        // One row of values is kept for each key time, and the dense array is filled in the same
        // pass, frame after frame: curve c of frame f lands at f * 100 + c, so curve 50 of frame
        // 10 is element 1050. Both forms thus hold the same keys.
        times.push_back(static_cast<float>(f) / 30.0f);
        values.emplace_back();
        for (uint32_t c = 0; c < kCurves; ++c)
        {
            // The phase sets the clips apart, so a mix-up of inputs would change the result. With
            // phase 2, curve 50 in frame 10 is 2 + 0.5 + 1 = 3.5.
            const float v = phase + 0.01f * static_cast<float>(c) + 0.1f * static_cast<float>(f);
            values.back().push_back(v);
            dense.push_back(v);
        }
    }
    if (streamed)
        builder.Streamed(kCurves, kinetra_testing::StepFrames(times, values, 1.01f));
    else
        builder.Dense(kCurves, kFrames, 30.0f, 0.0f, dense);
    builder.Times(0, 1);
    return BuildClip(builder, bindings);
}

// Owns the clips, the merged set and the default values; the constant and the input only point at
// them. A Scene must stay where it was built: the input holds the address of its own evalInput,
// and a copy would point into the original and destroy the same objects again.
struct Scene
{
    kinetra::memory::KinetraAllocator allocator{kMemAnimation};
    std::vector<AnimationClip*> clips;
    MergedClipBindings* set = nullptr;
    kinetra::ValueArray* defaults = nullptr;
    AnimationPlayableConstant constant;
    kinetra::AvatarEvalInput evalInput;
    AnimationPlayableInput input;

    Scene()
    {
        // The order matters: clips 2 * l and 2 * l + 1 are the streamed and the dense input of
        // layer l, and the merged set's clip bindings are indexed by the same positions.
        clips = {CurveClip(true, 0), CurveClip(false, 1), CurveClip(true, 2), CurveClip(false, 3)};
        set = CreateMergedClipBindingsForClips(clips.data(), 4, allocator);
        // The defaults are laid out by the merged set's constant, so the set has to exist first.
        defaults = kinetra::CreateValueArray(*set->m_SetBindings->m_Constant, allocator);
        // From here on the constant borrows from the set and the defaults, and is valid only while
        // both live.
        constant.m_Values = set->m_SetBindings->m_Constant;
        constant.m_DefaultValues = defaults;
        constant.m_ClipBindings = set->m_SetBindings->m_Clips;
        constant.m_ClipCount = set->m_SetBindings->m_ClipCount;
        constant.m_IntegerCurveStride = set->m_SetBindings->m_IntTableStride;
        evalInput.m_DeltaTime = kStep;
        input.m_EvalInput = &evalInput;
    }
    ~Scene()
    {
        // Taken down in the reverse of the order of creation: the values, then the set they were
        // laid out by, then the clips it was merged from.
        kinetra::DestroyValueArray(defaults, allocator);
        DestroyMergedClipBindings(set, allocator);
        for (AnimationClip* clip : clips)
            DestroyAndFreeObject(clip);
    }
};

// Starts the object model that BuildClip produces its clips in, so it has to run before a
// benchmark body does.
bool SetUpPlayableBenchmarks()
{
    StartBenchmarkObjectModel();
    return true;
}
ORVEX_BENCHMARK_SETUP(&SetUpPlayableBenchmarks, nullptr);

// Each row sums to 1, so a mixer's result is a plain weighted average of its two clips.
const float kMixWeights[2][2] = {{0.5f, 0.5f}, {0.3f, 0.7f}};
// The base layer counts in full and the second is blended halfway over it.
const float kLayerWeights[2] = {1.0f, 0.5f};

// Builds the tree from the leaves up, evaluates it once per iteration in four steps, and releases
// it from the root. Only the loop is timed and counted for allocations.
void PlayableGraph(benchmark::State& state)
{
    Scene scene;
    AnimationClipPlayable* players[4];
    for (int i = 0; i < 4; ++i)
    {
        players[i] = NewAnimationPlayable<AnimationClipPlayable>(scene.allocator);
        // The player refers to a clip the scene owns, which is why the tree must be gone before
        // the scene is destroyed.
        players[i]->SetClip(scene.clips[i]);
    }
    AnimationLayerMixerPlayable* layers = NewAnimationPlayable<AnimationLayerMixerPlayable>(scene.allocator);
    for (int l = 0; l < 2; ++l)
    {
        AnimationMixerPlayable* mixer = NewAnimationPlayable<AnimationMixerPlayable>(scene.allocator);
        for (int i = 0; i < 2; ++i)
        {
            ConnectAnimationPlayables(players[2 * l + i], mixer, -1, -1);
            // The weight is set by position straight after the connection, so it relies on the
            // inputs taking positions 0 and 1 in the order they are connected.
            Playable::SetInputWeight(mixer, i, kMixWeights[l][i]);
        }
        ConnectAnimationPlayables(mixer, layers, -1, -1);
        Playable::SetInputWeight(layers, l, kLayerWeights[l]);
    }
    // Done once, from the root, after the last connection, so that it reaches all seven playables:
    // four clips, two mixers and the layer mixer.
    AllocateAnimationPlayableTree(layers, scene.constant);
    kinetra::PlayableEvalOutput* output =
        kinetra::CreatePlayableEvalOutput(*scene.constant.m_Values, false, false, true, scene.allocator);
    float time = 0;
    // Read after the tree and the output have been allocated, so the counter shows only what the
    // iterations allocate, averaged over them.
    const uint64_t before = CountedMallocs();
    for (auto _ : state)
    {
        // Steps a sixtieth of a second and returns to 0 rather than pass 1.0, which keeps the time
        // inside the clips' keyed second however many iterations run.
        time = time + kStep > 1.0f ? 0.0f : time + kStep;
        for (AnimationClipPlayable* player : players)
            player->SetTime(time);
        // The times are set before this call, and the output is prepared before the evaluation
        // writes to it and finished after. The four steps must stay in this order.
        layers->PrepareEvaluation(scene.constant, nullptr);
        PrepareAnimationOutput(scene.constant, scene.input, *output);
        layers->Evaluate(scene.constant, scene.input, *output);
        FinishAnimationOutput(scene.constant, scene.input, *output);
        benchmark::DoNotOptimize(output->m_Values->m_FloatValues[0]);
    }
    state.counters["allocations"] =
        benchmark::Counter(double(CountedMallocs() - before), benchmark::Counter::kAvgIterations);
    kinetra::DestroyPlayableEvalOutput(output, scene.allocator);
    // The tree's evaluation memory is released while the playables still exist; then DestroyTree
    // on the root takes the mixers and players with it, so none of them is deleted singly.
    ReleaseAnimationPlayableTree(layers);
    layers->DestroyTree(scene.allocator);
}
BENCHMARK(PlayableGraph);

// The baseline: the four clips sampled and copied into values by hand, then
// the weighted sums and the layer blend written out.
void HandWrittenBlend(benchmark::State& state)
{
    Scene scene;
    kinetra::memory::KinetraAllocator temp(kMemTempAlloc);
    kinetra::ClipSamplingState* states[4];
    kinetra::ClipSampleBuffer* buffers[4];
    kinetra::ValueArray* values[4];
    kinetra::ValueArrayMask* masks[4];
    for (int i = 0; i < 4; ++i)
    {
        // Sampling state and buffer are made for one clip's own curves, while values and masks
        // follow the merged set's layout. Index i therefore has to mean the same clip in all four
        // arrays.
        const kinetra::ClipMuscleConstant& muscle = *scene.clips[i]->GetMuscleClipConstant();
        states[i] =
            kinetra::NewClipSamplingState(*muscle.m_Clip, kinetra::CountClipCurves(muscle), scene.allocator);
        buffers[i] = kinetra::NewClipSampleBuffer(*muscle.m_Clip, scene.allocator);
        values[i] = kinetra::CreateValueArray(*scene.constant.m_Values, scene.allocator);
        masks[i] = kinetra::CreateValueArrayMask(*scene.constant.m_Values, scene.allocator);
    }
    kinetra::ValueArray* result = kinetra::CreateValueArray(*scene.constant.m_Values, scene.allocator);
    float time = 0;
    for (auto _ : state)
    {
        time = time + kStep > 1.0f ? 0.0f : time + kStep;
        for (int i = 0; i < 4; ++i)
        {
            const kinetra::ClipMuscleConstant& muscle = *scene.clips[i]->GetMuscleClipConstant();
            kinetra::EvaluateClipCurves(*muscle.m_Clip, time, *states[i], *buffers[i]);
            // Moves the sampled curves to their places in the merged layout through the map of
            // clip i. After this, element v means the same binding in all four value arrays.
            kinetra::ValuesFromClipOutput(*scene.defaults, muscle, *buffers[i],
                                          *scene.constant.m_ClipBindings[i].m_ValueMap, 4, *values[i],
                                          *masks[i], 0);
        }
        // The masks are not consulted from here on: every clip binds the same hundred floats, so
        // each element has a sample from all four.
        float* out = result->m_FloatValues.Get();
        const float* a = values[0]->m_FloatValues.Get();
        const float* b = values[1]->m_FloatValues.Get();
        const float* c = values[2]->m_FloatValues.Get();
        const float* d = values[3]->m_FloatValues.Get();
        for (uint32_t v = 0; v < result->m_FloatCount; ++v)
        {
            const float first = kMixWeights[0][0] * a[v] + kMixWeights[0][1] * b[v];
            const float second = kMixWeights[1][0] * c[v] + kMixWeights[1][1] * d[v];
            // Stands for both layers, as a base at full weight is just its own value. For curve 0
            // in frame 0 the clips hold 0, 1, 2 and 3: first is 0.5, second is 0.6 + 2.1 = 2.7,
            // and the result is 0.5 + 0.5 * 2.2 = 1.6.
            out[v] = first + kLayerWeights[1] * (second - first);
        }
        benchmark::DoNotOptimize(out[0]);
    }
    kinetra::DestroyValueArray(result, scene.allocator);
    for (int i = 0; i < 4; ++i)
    {
        kinetra::DestroyValueArrayMask(masks[i], scene.allocator);
        kinetra::DestroyValueArray(values[i], scene.allocator);
        kinetra::FreeClipSampleBuffer(buffers[i], scene.allocator);
        kinetra::FreeClipSamplingState(states[i], scene.allocator);
    }
}
BENCHMARK(HandWrittenBlend);

// The playables' value work called directly: the same four samplings, then
// per mixer the weighted accumulation of its two inputs and the completion
// with the defaults, and the two layers blended with their masks. What the
// graph costs beyond this is the playable tree's own.
void ValueArrayOpsByHand(benchmark::State& state)
{
    Scene scene;
    const kinetra::ValueArrayConstant& constant = *scene.constant.m_Values;
    kinetra::ClipSamplingState* states[4];
    kinetra::ClipSampleBuffer* buffers[4];
    kinetra::ValueArray* values[4];
    kinetra::ValueArrayMask* masks[4];
    for (int i = 0; i < 4; ++i)
    {
        const kinetra::ClipMuscleConstant& muscle = *scene.clips[i]->GetMuscleClipConstant();
        states[i] =
            kinetra::NewClipSamplingState(*muscle.m_Clip, kinetra::CountClipCurves(muscle), scene.allocator);
        buffers[i] = kinetra::NewClipSampleBuffer(*muscle.m_Clip, scene.allocator);
        values[i] = kinetra::CreateValueArray(constant, scene.allocator);
        masks[i] = kinetra::CreateValueArrayMask(constant, scene.allocator);
    }
    // One result and one mask per layer, kept across iterations as the sampled values are, so that
    // creating them is not timed.
    kinetra::ValueArray* mixed[2];
    kinetra::ValueArrayMask* mixedMasks[2];
    for (int l = 0; l < 2; ++l)
    {
        mixed[l] = kinetra::CreateValueArray(constant, scene.allocator);
        mixedMasks[l] = kinetra::CreateValueArrayMask(constant, scene.allocator);
    }
    kinetra::ValueArray* result = kinetra::CreateValueArray(constant, scene.allocator);
    kinetra::ValueArrayMask* unwritten = kinetra::CreateValueArrayMask(constant, scene.allocator);
    float time = 0;
    for (auto _ : state)
    {
        time = time + kStep > 1.0f ? 0.0f : time + kStep;
        for (int i = 0; i < 4; ++i)
        {
            const kinetra::ClipMuscleConstant& muscle = *scene.clips[i]->GetMuscleClipConstant();
            kinetra::EvaluateClipCurves(*muscle.m_Clip, time, *states[i], *buffers[i]);
            kinetra::ValuesFromClipOutput(*scene.defaults, muscle, *buffers[i],
                                          *scene.constant.m_ClipBindings[i].m_ValueMap, 4, *values[i],
                                          *masks[i], 0);
        }
        // Each mixer's weights live for its evaluation, as the mixer's do.
        kinetra::memory::KinetraAllocator temp(kMemTempAlloc);
        for (int l = 0; l < 2; ++l)
        {
            // The weights start afresh for each mixer, and the mask is cleared too, or what the
            // last iteration wrote would count as written in this one.
            kinetra::ValueArrayWeight* weights = kinetra::CreateValueArrayWeight(constant, temp);
            kinetra::ClearValueArrayMask(*mixedMasks[l]);
            for (int i = 0; i < 2; ++i)
                kinetra::AccumulateValueArray(*mixed[l], *weights, *mixedMasks[l], *values[2 * l + i],
                                              *masks[2 * l + i], kMixWeights[l][i]);
            // Comes after both inputs have been accumulated, since it needs their summed weights,
            // and before the weights are destroyed.
            kinetra::CompleteValueArray(*mixed[l], *mixedMasks[l], *weights, scene.defaults);
            kinetra::DestroyValueArrayWeight(weights, temp);
        }
        // Marks every value as not yet written before the base layer is blended. The two blends
        // share this mask, so it is set once per iteration and not once per layer.
        kinetra::FillValueArrayMask(*unwritten, true);
        // The base layer must go first, because the second is blended over what it leaves in the
        // result.
        for (int l = 0; l < 2; ++l)
            kinetra::BlendValueArrayLayer(*scene.defaults, *mixed[l], *mixedMasks[l], false, *result,
                                          *unwritten, kLayerWeights[l]);
        benchmark::DoNotOptimize(result->m_FloatValues[0]);
    }
    kinetra::DestroyValueArrayMask(unwritten, scene.allocator);
    kinetra::DestroyValueArray(result, scene.allocator);
    for (int l = 0; l < 2; ++l)
    {
        kinetra::DestroyValueArrayMask(mixedMasks[l], scene.allocator);
        kinetra::DestroyValueArray(mixed[l], scene.allocator);
    }
    for (int i = 0; i < 4; ++i)
    {
        kinetra::DestroyValueArrayMask(masks[i], scene.allocator);
        kinetra::DestroyValueArray(values[i], scene.allocator);
        kinetra::FreeClipSampleBuffer(buffers[i], scene.allocator);
        kinetra::FreeClipSamplingState(states[i], scene.allocator);
    }
}
BENCHMARK(ValueArrayOpsByHand);

// 20 clips of 100 bindings each: 60 floats shared by all, 20 of their own,
// and 20 transform channels (positions animated, the rest constant).
void MergeClipBindings(benchmark::State& state)
{
    // The twenty clips hold 20 * 100 = 2000 bindings but only 480 different ones: 60 shared
    // floats, 20 * 20 = 400 of single clips, and 20 transform bindings that all clips repeat. The
    // merge thus meets both many duplicates and many new entries.
    std::vector<AnimationClip*> clips;
    for (uint32_t k = 0; k < 20; ++k)
    {
        std::vector<GenericBinding> bindings;
        // The remainder spreads the shared floats over paths 0 to 6, the same way in every clip,
        // so they match from clip to clip.
        for (uint32_t c = 0; c < 60; ++c)
            bindings.push_back(FloatBinding(2000 + c, c % 7));
        // The step of 100 per clip keeps these apart: clip 0 uses attributes 5000 to 5019, clip 1
        // uses 5100 to 5119.
        for (uint32_t c = 0; c < 20; ++c)
            bindings.push_back(FloatBinding(5000 + 100 * k + c, 3));
        // Counts curves, not bindings: the 80 floats take one each and the ten positions three
        // each, 110 in all.
        uint32_t floats = 80;
        for (uint32_t t = 0; t < 10; ++t)
        {
            GenericBinding position;
            position.classID = 4;
            position.attribute = 1;
            position.path = 9000 + t;
            bindings.push_back(position);
            floats += 3;
        }
        std::vector<float> constants;
        // The rotations come after all animated bindings, as their values are constants and not
        // dense curves. Each adds four, the identity quaternion, which makes 40.
        for (uint32_t t = 0; t < 10; ++t)
        {
            GenericBinding rotation;
            rotation.classID = 4;
            rotation.attribute = 2;
            rotation.path = 9000 + t;
            bindings.push_back(rotation);
            constants.insert(constants.end(), {0, 0, 0, 1});
        }
        ClipBuilder builder;
        // A single frame of zeros is enough, as these clips are merged but never evaluated.
        builder.Dense(floats, 1, 30, 0, std::vector<float>(floats, 0.0f)).Constants(constants);
        clips.push_back(BuildClip(builder, bindings));
    }
    kinetra::memory::KinetraAllocator allocator(kMemAnimation);
    for (auto _ : state)
    {
        MergedClipBindings* merged = CreateMergedClipBindingsForClips(clips.data(), 20, allocator);
        benchmark::DoNotOptimize(merged);
        // Destroyed inside the loop, so the time reported covers a merge and its release.
        DestroyMergedClipBindings(merged, allocator);
    }
    // One item per merge.
    state.SetItemsProcessed(state.iterations());
    for (AnimationClip* clip : clips)
        DestroyAndFreeObject(clip);
}
BENCHMARK(MergeClipBindings)->Unit(benchmark::kMicrosecond);
} // namespace
