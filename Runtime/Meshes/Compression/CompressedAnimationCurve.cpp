/*
 * Packs a quaternion animation curve into bit-packed arrays and unpacks it again. Times become
 * differences of whole hundredths, values go through the rotation packing, and slopes are stored
 * as floats, once if in and out slopes agree. Encoding loses precision, so a decoded curve only
 * approximates its source. Decoding checks that the arrays agree with each other and yields a
 * curve without keys when times or rotations do not fit.
 */
#include "Runtime/Meshes/Compression/CompressedAnimationCurve.h"

#include <algorithm>
#include <cstring>

namespace
{
// Reads x, y, z, w in the order in which the encoder's 16-byte copies laid them down.
Quaternionf ToQuaternion(const float* v)
{
    return Quaternionf(v[0], v[1], v[2], v[3]);
}
} // namespace

void CompressedAnimationCurve::EncodeKeyTimes(CompressedAnimationCurve& record,
                                              const AnimationCurveQuaternion& curve)
{
    const dynamic_array<KeyframeQuaternion>& keys = curve.GetKeys();
    // Starting from 0 means that only negative times move the base; it keeps the differences below
    // from being negative.
    float base = 0.0f;
    for (const KeyframeQuaternion& key : keys)
        base = std::min(base, key.time);
    dynamic_array<uint32_t> deltas(kMemTempAlloc);
    deltas.resize_uninitialized(keys.size());
    uint32_t previous = 0;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const float hundredths = (keys[i].time - base) * 100.0f;
        // Fractions are cut off, not rounded: 1.239 becomes 123 and decodes as 1.23. The
        // comparison also sends NaN to 0.
        const uint32_t c = hundredths > 0.0f ? static_cast<uint32_t>(hundredths) : 0u;
        // Times 0.5, 1 and 2 are stored as 50, 50 and 100. Should a time be smaller than the one
        // before, the unsigned difference wraps, and the decoder's unsigned sum wraps back.
        deltas[i] = c - previous;
        previous = c;
    }
    record.m_Times.StoreInts(deltas.data(), static_cast<int32_t>(deltas.size()));
}

bool CompressedAnimationCurve::DecodeKeyTimes(const CompressedAnimationCurve& record,
                                              AnimationCurveQuaternion& curve)
{
    dynamic_array<KeyframeQuaternion>& keys = curve.GetKeys();
    // Cleared before the check, so a failed decode leaves no old keys behind.
    keys.clear();
    if (!record.m_Times.IsConsistent())
        return false;
    dynamic_array<uint32_t> deltas(kMemTempAlloc);
    deltas.resize_uninitialized(record.m_Times.m_NumItems);
    record.m_Times.LoadInts(deltas.data());
    keys.resize_fill(deltas.size(), KeyframeQuaternion());
    uint32_t sum = 0;
    for (size_t i = 0; i < deltas.size(); ++i)
    {
        sum += deltas[i];
        keys[i].time = static_cast<float>(sum * 0.01);
    }
    return true;
}

void CompressedAnimationCurve::EncodeRotationCurve(CompressedAnimationCurve& record,
                                                   const QuaternionCurve& source)
{
    const dynamic_array<KeyframeQuaternion>& keys = source.curve.GetKeys();
    const size_t k = keys.size();
    EncodeKeyTimes(record, source.curve);

    dynamic_array<float> values(kMemTempAlloc);
    values.resize_uninitialized(k * 4);
    dynamic_array<float> slopes(kMemTempAlloc);
    slopes.resize_uninitialized(k * 8);
    bool sameSlopes = true;
    for (size_t i = 0; i < k; ++i)
    {
        std::memcpy(&values[4 * i], &keys[i].value, 16);
        std::memcpy(&slopes[4 * i], &keys[i].inSlope, 16);
        // Out slopes follow all the in slopes. With 3 keys, in slopes fill floats 0 to 11 and out
        // slopes 12 to 23.
        std::memcpy(&slopes[4 * k + 4 * i], &keys[i].outSlope, 16);
        const Quaternionf& in = keys[i].inSlope;
        const Quaternionf& out = keys[i].outSlope;
        if (in.x != out.x || in.y != out.y || in.z != out.z || in.w != out.w)
            sameSlopes = false;
    }
    record.m_Values.StoreRotations(values.data(), static_cast<int32_t>(k));
    // With equal slopes just the first half is stored: 12 floats for 3 keys instead of 24. The
    // decoder tells the two forms apart by this count alone.
    const uint32_t slopeCount = static_cast<uint32_t>(sameSlopes ? 4 * k : 8 * k);
    record.m_Slopes.StoreFloats(slopes.data(), slopeCount, 0, 1, kSlopeBitSize, false);
    record.m_PreInfinity = source.curve.GetPreInfinity();
    record.m_PostInfinity = source.curve.GetPostInfinity();
    record.m_Path = source.path;
}

void CompressedAnimationCurve::DecodeRotationCurve(const CompressedAnimationCurve& record,
                                                   QuaternionCurve& target)
{
    AnimationCurveQuaternion& curve = target.curve;
    dynamic_array<KeyframeQuaternion>& keys = curve.GetKeys();
    // Rotations of another count than the key times cannot be matched to keys.
    if (record.m_Values.m_NumItems != record.m_Times.m_NumItems || !record.m_Values.IsConsistent(true) ||
        !DecodeKeyTimes(record, curve))
    {
        // Needed because the earlier conditions can fail before DecodeKeyTimes has cleared
        // anything. Infinity modes and path are still copied below.
        keys.clear();
    }
    else
    {
        const size_t k = keys.size();
        dynamic_array<float> values(kMemTempAlloc);
        values.resize_uninitialized(k * 4);
        record.m_Values.LoadRotations(values.data());
        // Slopes of neither 4 nor 8 items per key count as absent (zero).
        const uint64_t slopeCount = record.m_Slopes.m_NumItems;
        const bool hasSlopes = (slopeCount == 4 * k || slopeCount == 8 * k) && record.m_Slopes.IsConsistent();
        dynamic_array<float> slopes(kMemTempAlloc);
        if (hasSlopes)
        {
            slopes.resize_uninitialized(static_cast<size_t>(slopeCount));
            record.m_Slopes.LoadFloats(slopes.data(), static_cast<uint32_t>(slopeCount), 0, 0, 1);
        }
        const bool separateOut = slopeCount == 8 * k;
        for (size_t i = 0; i < k; ++i)
        {
            keys[i].value =
                Quaternionf(values[4 * i], values[4 * i + 1], values[4 * i + 2], values[4 * i + 3]);
            if (!hasSlopes)
            {
                keys[i].inSlope = keys[i].outSlope = Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
                continue;
            }
            keys[i].inSlope = ToQuaternion(&slopes[4 * i]);
            // Without a separate second half, the out slope is read from the same place as the in
            // slope.
            keys[i].outSlope = ToQuaternion(&slopes[(separateOut ? 4 * k : 0) + 4 * i]);
        }
    }
    curve.SetPreInfinity(record.m_PreInfinity);
    curve.SetPostInfinity(record.m_PostInfinity);
    target.path = record.m_Path;
}
