#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Runtime/Animation/Kinetra/Clip/ClipSampling.h"
#include "Runtime/Animation/Kinetra/tests/KinetraClipBuilder.h"

using namespace kinetra;
using kinetra_testing::ClipBuilder;
using kinetra_testing::StreamedFrame;
using kinetra_testing::StreamedKey;

namespace
{
// Two streamed curves: curve 0 keyed at 0 (a line of slope 1) and at 1
// (constant 5); curve 1 first keyed at 0.5 (c3 2, slope 3); the closing frame at 10.
std::vector<StreamedFrame> TwoCurveFrames()
{
    return {{0.0f, {StreamedKey{0, 0, 0, 1, 0}}},
            {0.5f, {StreamedKey{1, 0, 0, 3, 2}}},
            {1.0f, {StreamedKey{0, 0, 0, 0, 5}}},
            {10.0f, {StreamedKey{0, 0, 0, 0, 0}, StreamedKey{1, 0, 0, 0, 0}}}};
}

struct Sampler
{
    memory::ChainedAllocator blob;
    memory::KinetraAllocator heap{kMemTempAlloc};
    ClipMuscleConstant* muscle = nullptr;
    ClipSamplingState* state = nullptr;
    ClipSampleBuffer* buffer = nullptr;

    explicit Sampler(const ClipBuilder& builder, int64_t total = -1)
    {
        muscle = builder.Build(blob);
        const Clip& clip = *muscle->m_Clip;
        state = NewClipSamplingState(
            clip, total < 0 ? CountClipCurves(*muscle) : static_cast<uint32_t>(total), heap);
        buffer = NewClipSampleBuffer(clip, heap);
    }
    ~Sampler()
    {
        FreeClipSamplingState(state, heap);
        FreeClipSampleBuffer(buffer, heap);
    }
    const Clip& clip() const { return *muscle->m_Clip; }
    const float* Evaluate(float t)
    {
        EvaluateClipCurves(clip(), t, *state, *buffer);
        return buffer->m_Values;
    }
};
} // namespace

TEST(KinetraClipSampling, TheSameTimeTwiceReadsNothingTheSecondTime)
{
    Sampler s(ClipBuilder().Streamed(2, TwoCurveFrames()));
    const float* v = s.Evaluate(0.75f);
    EXPECT_EQ(v[0], 0.75f);
    EXPECT_EQ(v[1], 2.75f);
    const int32_t offset = s.state->m_ReadOffset;
    EXPECT_EQ(offset, 2 * 28);
    EXPECT_EQ(s.state->m_CacheTime, 0.75f);
    const std::vector<float> first(v, v + 2);
    // A slot changed behind the cache's back stays as it is: no frame is read again.
    s.state->m_Slots[0].c3 = 100;
    v = s.Evaluate(0.75f);
    EXPECT_EQ(s.state->m_ReadOffset, offset);
    EXPECT_EQ(v[0], 100.75f);
    EXPECT_EQ(v[1], first[1]);
}

TEST(KinetraClipSampling, GoingBackRestartsAndKeepsLaterCurvesSlots)
{
    Sampler fresh(ClipBuilder().Streamed(2, TwoCurveFrames()));
    const float* v = fresh.Evaluate(0.25f);
    EXPECT_EQ(v[0], 0.25f);
    EXPECT_EQ(v[1], 0.0f); // not keyed yet: the zero slot

    Sampler s(ClipBuilder().Streamed(2, TwoCurveFrames()));
    s.Evaluate(2.0f);
    EXPECT_EQ(s.buffer->m_Values[0], 5.0f);
    v = s.Evaluate(0.25f);
    EXPECT_EQ(s.state->m_ReadOffset, 28);
    EXPECT_EQ(v[0], 0.25f);
    // Curve 1 keeps its key of 0.5: 3 (0.25 - 0.5) + 2.
    EXPECT_EQ(v[1], 3.0f * (0.25f - 0.5f) + 2.0f);
}

TEST(KinetraClipSampling, AFrameExactlyAtTheTimeIsApplied)
{
    Sampler s(ClipBuilder().Streamed(2, {{0.0f, {StreamedKey{0, 1, 2, 3, 4}}},
                                         {0.5f, {StreamedKey{0, 9, 9, 9, 7}, StreamedKey{0, 5, 5, 5, 6}}},
                                         {10.0f, {StreamedKey{1, 0, 0, 0, 0}}}}));
    // Within one frame the later key of a curve wins.
    EXPECT_EQ(s.Evaluate(0.5f)[0], 6.0f);
    EXPECT_EQ(EvaluateClipCurve(s.clip(), 0.5f, *s.state, 0), 6.0f);
}

TEST(KinetraClipSampling, DenseFramesAreClampedAndInterpolated)
{
    // Four frames at 10 per second from 1 s; curve 1 is curve 0 times ten.
    Sampler s(ClipBuilder().Dense(2, 4, 10.0f, 1.0f, {1, 10, 2, 20, 3, 30, 5, 50}));
    struct Case
    {
        float time;
        float value;
    };
    const Case cases[] = {
        {0.0f, 1.0f},  {0.99f, 1.0f}, // before the begin time, also within one frame of it
        {1.0f, 1.0f},  {1.25f, 4.0f}, // halfway between frames 2 and 3: their mean
        {1.45f, 5.0f}, {9.0f, 5.0f},  {NAN, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.time);
        const float* v = s.Evaluate(c.time);
        EXPECT_FLOAT_EQ(v[0], c.value);
        EXPECT_FLOAT_EQ(v[1], c.value * 10.0f);
        EXPECT_FLOAT_EQ(EvaluateClipCurve(s.clip(), c.time, *s.state, 1), c.value * 10.0f);
    }
}

TEST(KinetraClipSampling, StoresAndTotals)
{
    // No streamed curves: no slots.
    Sampler dense(ClipBuilder().Dense(1, 1, 30, 0, {3}).Constants({7, 8}));
    EXPECT_EQ(dense.state->m_SlotCount, 0u);
    EXPECT_EQ(dense.state->m_Slots, nullptr);
    EXPECT_EQ(dense.state->m_ConstantCount, 2u);
    EXPECT_EQ(CountClipCurves(*dense.muscle), 3u);
    const float* v = dense.Evaluate(0.0f);
    EXPECT_EQ(v[0], 3.0f);
    EXPECT_EQ(v[2], 8.0f);

    // A total of S + D copies no constant; a total past the clip copies all.
    Sampler none(ClipBuilder().Streamed(2, TwoCurveFrames()).Dense(1, 1, 30, 0, {3}).Constants({7, 8}), 3);
    EXPECT_EQ(none.state->m_ConstantCount, 0u);
    none.buffer->m_Values[3] = -1;
    none.buffer->m_Values[4] = -2;
    v = none.Evaluate(0.5f);
    EXPECT_EQ(v[2], 3.0f);
    EXPECT_EQ(v[3], -1.0f);
    EXPECT_EQ(v[4], -2.0f);
    Sampler all(ClipBuilder().Constants({7, 8}), 50);
    EXPECT_EQ(all.state->m_ConstantCount, 2u);

    // A constant read leaves the stream cache alone.
    none.Evaluate(2.0f);
    const int32_t offset = none.state->m_ReadOffset;
    EXPECT_EQ(EvaluateClipCurve(none.clip(), 0.1f, *none.state, 4), 8.0f);
    EXPECT_EQ(none.state->m_ReadOffset, offset);
    EXPECT_EQ(none.state->m_CacheTime, 2.0f);
    EXPECT_EQ(EvaluateClipCurve(none.clip(), 0.1f, *none.state, 5), 0.0f); // past the curves

    // A clip without curves has no buffer array.
    Sampler empty{ClipBuilder()};
    EXPECT_EQ(empty.buffer->m_Values, nullptr);
    EXPECT_EQ(empty.buffer->m_Count, 0u);
    FreeClipSamplingState(nullptr, empty.heap);
    FreeClipSampleBuffer(nullptr, empty.heap);
}

TEST(KinetraClipSampling, FourAtATimeMatchesTheScalarFormulas)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coefficient(-2.0f, 2.0f);
    std::vector<StreamedFrame> frames;
    for (int f = 0; f < 6; ++f)
    {
        StreamedFrame frame{0.2f * static_cast<float>(f), {}};
        for (int32_t c = 0; c < 7; ++c)
            if ((f + c) % 2 == 0 || f == 0)
                frame.keys.push_back(StreamedKey{c, coefficient(random), coefficient(random),
                                                 coefficient(random), coefficient(random)});
        frames.push_back(frame);
    }
    frames.push_back(StreamedFrame{100.0f, {StreamedKey{0, 0, 0, 0, 0}}});
    std::vector<float> samples(7 * 5);
    for (float& sample : samples)
        sample = coefficient(random);
    Sampler s(ClipBuilder().Streamed(7, frames).Dense(7, 5, 4.0f, 0.0f, samples));
    for (float t : {0.0f, 0.13f, 0.37f, 0.5f, 0.91f, 1.7f})
    {
        SCOPED_TRACE(t);
        const float* v = s.Evaluate(t);
        for (uint32_t c = 0; c < 7; ++c)
        {
            const StreamedCurveSlot& slot = s.state->m_Slots[c];
            const float d = t - slot.time;
            EXPECT_EQ(v[c], ((slot.c0 * d + slot.c1) * d + slot.c2) * d + slot.c3) << c;
            const DenseFrames f = FindDenseFrames(s.clip().m_DenseClip, t);
            const float a = samples[f.earlier * 7 + c];
            const float b = samples[f.later * 7 + c];
            EXPECT_EQ(v[7 + c], a + f.fraction * (b - a)) << c;
        }
    }
}

TEST(KinetraClipSampling, AStreamWithoutAClosingFrameStopsAtItsEnd)
{
    std::vector<StreamedFrame> frames = TwoCurveFrames();
    frames.pop_back();
    Sampler s(ClipBuilder().Streamed(2, frames));
    const float* v = s.Evaluate(50.0f);
    EXPECT_EQ(s.state->m_ReadOffset, static_cast<int32_t>(s.clip().m_StreamedClip.dataSize * 4));
    EXPECT_EQ(v[0], 5.0f);
    s.Evaluate(60.0f);
    EXPECT_EQ(s.state->m_ReadOffset, static_cast<int32_t>(s.clip().m_StreamedClip.dataSize * 4));

    // A built stream with a key of no curve and a cut frame: the key is passed
    // over and the cut frame not read.
    std::vector<uint32_t> words = kinetra_testing::EncodeStreamedFrames(
        {{0.0f, {StreamedKey{9, 0, 0, 0, 4}, StreamedKey{1, 0, 0, 0, 3}}},
         {1.0f, {StreamedKey{0, 0, 0, 0, 1}}}});
    words.resize(words.size() - 2);
    Sampler bad(ClipBuilder().StreamWords(2, words));
    v = bad.Evaluate(5.0f);
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[1], 3.0f);
    EXPECT_EQ(bad.state->m_ReadOffset, 48);
}
