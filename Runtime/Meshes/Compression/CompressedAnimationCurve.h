#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/AnimationCurveQuaternion.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Meshes/Compression/PackedBitVector.h"

// A clip's rotation curve with the path of the object it animates.
struct QuaternionCurve
{
    EngineString path;
    AnimationCurveQuaternion curve;
};

// A rotation curve stored compressed: key times as deltas in hundredths of
// a second, one 32-bit rotation per key and the slopes at 6 bits.
class CompressedAnimationCurve
{
public:
    static constexpr int kSlopeBitSize = 6;

    CompressedAnimationCurve() = default;

    // Fills an empty record from the curve.
    static void EncodeRotationCurve(CompressedAnimationCurve& record, const QuaternionCurve& source);
    // Replaces the curve's keys, modes and path. A record whose data does not
    // hold its counts, or whose rotations are not one per key time, gives a
    // curve without keys.
    static void DecodeRotationCurve(const CompressedAnimationCurve& record, QuaternionCurve& target);
    static void EncodeKeyTimes(CompressedAnimationCurve& record, const AnimationCurveQuaternion& curve);
    // False (no keys) when m_Times does not hold its items.
    static bool DecodeKeyTimes(const CompressedAnimationCurve& record, AnimationCurveQuaternion& curve);

    EngineString m_Path;
    PackedIntVector m_Times;
    PackedQuatVector m_Values;
    PackedBitVector m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;
};
