/*
 * Evaluates a clip's curves at one time from three stores laid end to end in one index space:
 * streamed cubic keys, dense frames at a fixed rate, then constants. A full evaluation first
 * advances the streamed cache to the time and then evaluates the cached cubics, because the
 * evaluators read just what the cache holds. Dense and constant curves keep nothing between calls.
 * Evaluating a single streamed curve moves the same cache, so both kinds of evaluation share one
 * read position in the state.
 */
#include "Runtime/Animation/Kinetra/Clip/ClipSampling.h"

#include <cmath>
#include <cstring>
#include <new>

namespace kinetra
{
namespace
{
inline float4 Load4(const float* values)
{
    float4 v;
    std::memcpy(&v, values, 16);
    return v;
}

inline void Store4(float* values, float4 v)
{
    std::memcpy(values, &v, 16);
}

// Horner form in the time since the key, so c3 is the value at the key itself. With c0 .. c3 = 1,
// 2, 3, 4 and d = 2: ((1 * 2 + 2) * 2 + 3) * 2 + 4 = 26. A slot that has had no key is all zeros
// and gives 0.
inline float Cubic(const StreamedCurveSlot& slot, float time)
{
    const float d = time - slot.time;
    return ((slot.c0 * d + slot.c1) * d + slot.c2) * d + slot.c3;
}

inline float Lerp(float a, float b, float fraction)
{
    return a + fraction * (b - a);
}

// The dense samples can be read as the header says.
inline bool HasDenseSamples(const DenseClip& dense)
{
    // The product is taken in 64 bits so that a large frame count times a large curve count cannot
    // wrap and pass the size test.
    return dense.m_FrameCount >= 1 && dense.m_SampleArray.Get() != nullptr &&
           static_cast<uint64_t>(dense.m_FrameCount) * dense.m_CurveCount <= dense.m_SampleArraySize;
}
} // namespace

namespace
{
// The streamed curves' cache: one slot per curve, each before its first
// key; null when no storage can be had.
StreamedCurveSlot* NewStreamedCache(uint32_t curveCount, memory::Allocator& allocator)
{
    StreamedCurveSlot* slots = memory::AllocateArray<StreamedCurveSlot>(allocator, curveCount);
    if (slots != nullptr)
        for (uint32_t i = 0; i < curveCount; ++i)
            new (&slots[i]) StreamedCurveSlot();
    return slots;
}
} // namespace

// The state owns its slot array; FreeClipSamplingState releases both and needs the same allocator.
ClipSamplingState* NewClipSamplingState(const Clip& clip, uint32_t evaluatedTotal,
                                        memory::Allocator& allocator)
{
    void* storage = allocator.Allocate(sizeof(ClipSamplingState), alignof(ClipSamplingState));
    if (storage == nullptr)
        return nullptr;
    ClipSamplingState* state = new (storage) ClipSamplingState();
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    if (streamed != 0)
    {
        state->m_Slots = NewStreamedCache(streamed, allocator);
        if (state->m_Slots == nullptr)
        {
            // The state is released here, so a refused slot array leaves nothing allocated behind
            // the null result.
            allocator.Deallocate(state);
            return nullptr;
        }
        state->m_SlotCount = streamed;
    }
    const uint64_t sampled = static_cast<uint64_t>(streamed) + clip.m_DenseClip.m_CurveCount;
    // With 10 streamed and 5 dense curves, a total of 18 leaves 3 constants, and a total of 12
    // leaves none instead of wrapping below zero.
    const uint64_t constants = evaluatedTotal > sampled ? evaluatedTotal - sampled : 0;
    state->m_ConstantCount = static_cast<uint32_t>(
        constants < clip.m_ConstantClip.dataSize ? constants : clip.m_ConstantClip.dataSize);
    return state;
}

void FreeClipSamplingState(ClipSamplingState* state, memory::Allocator& allocator)
{
    if (state == nullptr)
        return;
    allocator.Deallocate(state->m_Slots);
    allocator.Deallocate(state);
}

ClipSampleBuffer* NewClipSampleBuffer(const Clip& clip, memory::Allocator& allocator)
{
    void* storage = allocator.Allocate(sizeof(ClipSampleBuffer), alignof(ClipSampleBuffer));
    if (storage == nullptr)
        return nullptr;
    ClipSampleBuffer* buffer = new (storage) ClipSampleBuffer();
    const uint32_t total = CountClipCurves(clip);
    if (total != 0)
    {
        buffer->m_Values = memory::AllocateArray<float>(allocator, total, 16);
        if (buffer->m_Values == nullptr)
        {
            allocator.Deallocate(buffer);
            return nullptr;
        }
        // A full evaluation may copy fewer constants than the buffer has room for; the zeros give
        // the floats after them a defined value.
        std::memset(buffer->m_Values, 0, sizeof(float) * total);
        buffer->m_Count = total;
    }
    return buffer;
}

void FreeClipSampleBuffer(ClipSampleBuffer* buffer, memory::Allocator& allocator)
{
    if (buffer == nullptr)
        return;
    allocator.Deallocate(buffer->m_Values);
    allocator.Deallocate(buffer);
}

// The stream is a run of frames: a float time, a 32-bit key count, then 20 bytes for each key
// (curve index and four coefficients). Each frame up to the time overwrites the slots of the
// curves it names, so a slot ends with its latest key.
void AdvanceStreamedCache(const StreamedClip& streamed, ClipSamplingState& state, float time)
{
    // Reading several curves one by one at the same time walks the stream just once.
    if (time == state.m_CacheTime)
        return;
    if (time < state.m_CacheTime)
    {
        // Frames can only be applied forwards, so going back in time starts again at the first
        // byte. The time and the offset describe the same position and must be reset together.
        state.m_CacheTime = -INFINITY;
        state.m_ReadOffset = 0;
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(streamed.data.Get());
    const uint64_t size = static_cast<uint64_t>(streamed.dataSize) * 4;
    uint64_t offset = static_cast<uint64_t>(state.m_ReadOffset);
    // The reading stops at the end of the data as well as at the first frame
    // after the time; a key naming no slot is passed over.
    while (offset <= size && size - offset >= 8)
    {
        float frameTime;
        uint32_t keyCount;
        std::memcpy(&frameTime, bytes + offset, 4);
        // Written as a negation so that a NaN frame time also stops the reading.
        if (!(frameTime <= time))
            break;
        std::memcpy(&keyCount, bytes + offset + 4, 4);
        // Dividing the remaining bytes avoids an overflowing multiplication. With 48 bytes left,
        // (48 - 8) / 20 allows 2 keys; the loop condition has already made sure of the 8 header
        // bytes.
        if (keyCount > (size - offset - 8) / 20)
            break;
        const uint8_t* key = bytes + offset + 8;
        for (uint32_t k = 0; k < keyCount; ++k, key += 20)
        {
            uint32_t curve;
            std::memcpy(&curve, key, 4);
            if (curve >= state.m_SlotCount)
                continue;
            StreamedCurveSlot& slot = state.m_Slots[curve];
            slot.time = frameTime;
            // One copy fills c0 to c3, which must therefore stay adjacent and in the stream's
            // order within StreamedCurveSlot.
            std::memcpy(&slot.c0, key + 4, 16);
        }
        offset += 8 + 20 * static_cast<uint64_t>(keyCount);
    }
    // The offset now stands at the first frame later than the time, where the next forward call
    // resumes.
    state.m_CacheTime = time;
    state.m_ReadOffset = static_cast<int32_t>(offset);
}

// Reads the slots as they are: AdvanceStreamedCache must have run for the same time before. Four
// curves are gathered per step; with 10 curves the first loop does 0 .. 7 and the second does 8
// and 9.
void EvaluateStreamedCurves(const ClipSamplingState& state, float time, float* output)
{
    const StreamedCurveSlot* slots = state.m_Slots;
    const uint32_t count = state.m_SlotCount;
    const float4 t = MakeFloat4(time, time, time, time);
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const StreamedCurveSlot& a = slots[i];
        const StreamedCurveSlot& b = slots[i + 1];
        const StreamedCurveSlot& c = slots[i + 2];
        const StreamedCurveSlot& e = slots[i + 3];
        const float4 d = t - MakeFloat4(a.time, b.time, c.time, e.time);
        const float4 c0 = MakeFloat4(a.c0, b.c0, c.c0, e.c0);
        const float4 c1 = MakeFloat4(a.c1, b.c1, c.c1, e.c1);
        const float4 c2 = MakeFloat4(a.c2, b.c2, c.c2, e.c2);
        const float4 c3 = MakeFloat4(a.c3, b.c3, c.c3, e.c3);
        Store4(output + i, ((c0 * d + c1) * d + c2) * d + c3);
    }
    for (; i < count; ++i)
        output[i] = Cubic(slots[i], time);
}

float EvaluateStreamedCurve(const ClipSamplingState& state, float time, uint32_t index)
{
    return index < state.m_SlotCount ? Cubic(state.m_Slots[index], time) : 0.0f;
}

DenseFrames FindDenseFrames(const DenseClip& dense, float time)
{
    // Time in units of frames. With begin time 0 and rate 30, time 0.05 gives x = 1.5: frames 1
    // and 2 with fraction 0.5.
    const float x = (time - dense.m_BeginTime) * dense.m_SampleRate;
    const int32_t last = dense.m_FrameCount > 0 ? dense.m_FrameCount - 1 : 0;
    DenseFrames frames{0, 0, 0.0f};
    // Before the first frame (and for a NaN time) both frames are frame 0
    // with no fraction: a time within one frame before the begin time holds
    // frame 0 as well instead of extrapolating backwards.
    if (!(x > 0.0f))
        return frames;
    float whole;
    const float fraction = std::modf(x, &whole);
    // The integral part is clamped before it becomes an integer.
    const int32_t n = whole >= static_cast<float>(last) ? last : static_cast<int32_t>(whole);
    frames.earlier = n;
    frames.later = n + 1 > last ? last : n + 1;
    // Past the end both frames are the last one, so the fraction left over has no effect on the
    // interpolation and the last frame is held.
    frames.fraction = fraction;
    return frames;
}

void EvaluateDenseCurves(const DenseClip& dense, float time, float* output)
{
    const uint32_t count = dense.m_CurveCount;
    if (!HasDenseSamples(dense))
    {
        // The dense range is written even without readable samples, so that values of an earlier
        // evaluation do not stay in the output.
        std::memset(output, 0, sizeof(float) * count);
        return;
    }
    const DenseFrames frames = FindDenseFrames(dense, time);
    // Samples are stored frame by frame with one float per curve, so a frame starts at its number
    // times the curve count.
    const float* a = dense.m_SampleArray.Get() + static_cast<size_t>(frames.earlier) * count;
    const float* b = dense.m_SampleArray.Get() + static_cast<size_t>(frames.later) * count;
    const float4 f = MakeFloat4(frames.fraction, frames.fraction, frames.fraction, frames.fraction);
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const float4 va = Load4(a + i);
        Store4(output + i, va + f * (Load4(b + i) - va));
    }
    for (; i < count; ++i)
        output[i] = Lerp(a[i], b[i], frames.fraction);
}

float EvaluateDenseCurve(const DenseClip& dense, float time, uint32_t index)
{
    if (index >= dense.m_CurveCount || !HasDenseSamples(dense))
        return 0.0f;
    const DenseFrames frames = FindDenseFrames(dense, time);
    const float* samples = dense.m_SampleArray.Get();
    return Lerp(samples[static_cast<size_t>(frames.earlier) * dense.m_CurveCount + index],
                samples[static_cast<size_t>(frames.later) * dense.m_CurveCount + index], frames.fraction);
}

void CopyConstantCurves(const ConstantClip& constants, uint32_t count, float* output)
{
    if (count > constants.dataSize)
        count = constants.dataSize;
    if (count != 0)
        std::memcpy(output, constants.data.Get(), sizeof(float) * count);
}

float ReadConstantCurve(const ConstantClip& constants, uint32_t index)
{
    return index < constants.dataSize ? constants.data[index] : 0.0f;
}

void EvaluateClipCurves(const Clip& clip, float time, ClipSamplingState& state, ClipSampleBuffer& buffer)
{
    float* output = buffer.m_Values;
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    const uint32_t dense = clip.m_DenseClip.m_CurveCount;
    // A state or buffer made for another clip is not written through.
    if (state.m_SlotCount != streamed || static_cast<uint64_t>(buffer.m_Count) <
                                             static_cast<uint64_t>(streamed) + dense + state.m_ConstantCount)
        return;
    if (streamed != 0)
    {
        // The cache has to reach the time before the cubics are evaluated; otherwise they would
        // extrapolate from older keys.
        AdvanceStreamedCache(clip.m_StreamedClip, state, time);
        EvaluateStreamedCurves(state, time, output);
    }
    if (dense != 0)
        EvaluateDenseCurves(clip.m_DenseClip, time, output + streamed);
    if (state.m_ConstantCount != 0)
        CopyConstantCurves(clip.m_ConstantClip, state.m_ConstantCount, output + streamed + dense);
}

float EvaluateClipCurve(const Clip& clip, float time, ClipSamplingState& state, uint32_t index)
{
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    if (index < streamed)
    {
        if (state.m_SlotCount != streamed)
            return 0.0f;
        AdvanceStreamedCache(clip.m_StreamedClip, state, time);
        return EvaluateStreamedCurve(state, time, index);
    }
    // The index is reduced store by store. With 10 streamed and 5 dense curves, index 12 is dense
    // curve 2 and index 17 is constant 2.
    index -= streamed;
    if (index < clip.m_DenseClip.m_CurveCount)
        return EvaluateDenseCurve(clip.m_DenseClip, time, index);
    // Checked against the clip's own constants and not the state's constant count, so a constant
    // that a full evaluation leaves out can still be read here.
    return ReadConstantCurve(clip.m_ConstantClip, index - clip.m_DenseClip.m_CurveCount);
}
} // namespace kinetra
