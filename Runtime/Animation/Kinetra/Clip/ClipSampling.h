#pragma once

#include <cstdint>

#include "Runtime/Animation/Kinetra/Clip/ClipMuscle.h"
#include "Runtime/Animation/Kinetra/Memory/Allocator.h"

// Turns a clip-local time into curve values: every curve at once into one
// float array, or one curve by its index. The streamed store keeps a cache
// per playable so that playing forward reads each key frame once.

namespace kinetra
{
// The current key of one streamed curve: its time and cubic coefficients.
struct StreamedCurveSlot
{
    float time = 0;
    float c0 = 0;
    float c1 = 0;
    float c2 = 0;
    float c3 = 0;
};

struct ClipSamplingState
{
    StreamedCurveSlot* m_Slots = nullptr;
    uint32_t m_SlotCount = 0;
    // The time up to which the stream has been applied (-infinity: none).
    float m_CacheTime = -INFINITY;
    // Byte offset in the stream of the first frame not yet applied.
    int32_t m_ReadOffset = 0;
    // Constant curves a full evaluation copies.
    uint32_t m_ConstantCount = 0;
};

// S + D + C floats in the curve index space.
struct ClipSampleBuffer
{
    float* m_Values = nullptr;
    uint32_t m_Count = 0;
};

// The evaluated total is CountClipCurves of the clip or the smaller total of
// the caller's binding; the constants copied are the total minus S minus D
// (none when the total is below S + D, all of them at most). Null when the
// allocator refuses.
ClipSamplingState* NewClipSamplingState(const Clip& clip, uint32_t evaluatedTotal,
                                        memory::Allocator& allocator);
void FreeClipSamplingState(ClipSamplingState* state, memory::Allocator& allocator);
// Zeroed floats for every curve (no array when the clip has none). Null when
// the allocator refuses.
ClipSampleBuffer* NewClipSampleBuffer(const Clip& clip, memory::Allocator& allocator);
void FreeClipSampleBuffer(ClipSampleBuffer* buffer, memory::Allocator& allocator);

// Streamed values, then dense values, then the state's constant count of
// constants; the buffer's elements after those keep their contents.
void EvaluateClipCurves(const Clip& clip, float time, ClipSamplingState& state, ClipSampleBuffer& buffer);
// The value of the curve with the global index (0 outside the clip's curves).
float EvaluateClipCurve(const Clip& clip, float time, ClipSamplingState& state, uint32_t index);

// The per-store steps of the two above.
void AdvanceStreamedCache(const StreamedClip& streamed, ClipSamplingState& state, float time);
void EvaluateStreamedCurves(const ClipSamplingState& state, float time, float* output);
float EvaluateStreamedCurve(const ClipSamplingState& state, float time, uint32_t index);

struct DenseFrames
{
    int32_t earlier;
    int32_t later;
    float fraction;
};
DenseFrames FindDenseFrames(const DenseClip& dense, float time);
void EvaluateDenseCurves(const DenseClip& dense, float time, float* output);
float EvaluateDenseCurve(const DenseClip& dense, float time, uint32_t index);

void CopyConstantCurves(const ConstantClip& constants, uint32_t count, float* output);
float ReadConstantCurve(const ConstantClip& constants, uint32_t index);
} // namespace kinetra
