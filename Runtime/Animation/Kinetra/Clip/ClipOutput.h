#pragma once

#include <cstdint>

#include "Runtime/Animation/Kinetra/Clip/ClipMuscle.h"
#include "Runtime/Animation/Kinetra/Clip/ClipSampling.h"
#include "Runtime/Animation/Kinetra/Math/Float4.h"
#include "Runtime/Animation/Kinetra/Memory/Allocator.h"
#include "Runtime/Animation/Kinetra/Values/ValueArray.h"

// The copies between a clip's sampled floats (one per curve component) and
// the typed slots of a value array: this frame's output with its mask, and
// the clip's start, stop and reference values for loop blending and
// additive poses.

namespace kinetra
{
// For each slot of a value array, the first clip-output float that feeds it
// (-1: none). The Euler entries and their rotation orders (0 .. 5, applied
// first to last: XYZ, XZY, YZX, YXZ, ZXY, ZYX) stand beside the quaternion
// entries; integer slots select a 32-bit entry of the integer table by byte
// offset (entry x stride).
struct ClipValueIndexMap
{
    uint32_t m_PositionCount = 0;
    int16_t* m_PositionIndex = nullptr;
    uint32_t m_QuaternionCount = 0;
    int16_t* m_QuaternionIndex = nullptr;
    int16_t* m_EulerIndex = nullptr;
    uint8_t* m_EulerOrder = nullptr;
    uint32_t m_ScaleCount = 0;
    int16_t* m_ScaleIndex = nullptr;
    uint32_t m_FloatCount = 0;
    int16_t* m_FloatIndex = nullptr;
    uint32_t m_IntCount = 0;
    int16_t* m_IntIndex = nullptr;
    uint32_t m_IntTableSize = 0; // bytes
    uint8_t* m_IntTable = nullptr;
};

// Every entry -1, every rotation order the default (4) and the table zeroed;
// null when the allocator refuses.
ClipValueIndexMap* CreateClipValueIndexMap(const ValueCounts& counts, uint32_t intTableSize,
                                           memory::Allocator& allocator);
void DestroyClipValueIndexMap(ClipValueIndexMap* map, memory::Allocator& allocator);

// A unit quaternion (x, y, z, w) of the rotation by three angles in degrees,
// applied in the given order (0 .. 5; others take the default 4).
float4 EulerDegreesToQuaternion(float x, float y, float z, uint32_t order);

// Fills the position, quaternion, scale, float and integer slots of values:
// a fed slot from the sampled floats with mask 1, the others from defaults
// with defaultMask. A map entry that leaves the sampled floats, and an
// integer sample that is negative, NaN or selects no entry of the table,
// count as unfed. Slots past the smallest of the shapes are not touched.
void ValuesFromClipOutput(const ValueArray& defaults, const ClipMuscleConstant& clip,
                          const ClipSampleBuffer& samples, const ClipValueIndexMap& map,
                          uint32_t intTableStride, ValueArray& values, ValueArrayMask& mask,
                          uint8_t defaultMask);

// The clip's start, stop and reference values of the slots whose mask is
// set and that a curve feeds; without a reference pose the reference is the
// start. Euler-fed rotations are converted like the sampled ones. A slot
// whose floats leave the stored deltas is not written.
void ValuesFromClipDeltas(const ClipMuscleConstant& clip, const ClipValueIndexMap& map,
                          const ValueArrayMask& mask, ValueArray& start, ValueArray& stop,
                          ValueArray& reference);
} // namespace kinetra
