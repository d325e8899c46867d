/*
 * Samples a keyframed curve at a time t, reusing the last cubic segment while t stays inside it.
 * On a miss, Evaluate finds the two keys around t, wrapped if need be, and stores their cubic in
 * m_Cache, shifted so that the unwrapped t can be used. Ping-pong times outside the keys bypass
 * the cache through EvaluateUncached. The searches rely on keys being in time order, which AddKey
 * keeps, and the methods here that edit keys also reset the caches.
 */
#include "Runtime/Foundation/Math/AnimationCurve.h"

#include <cmath>
#include <limits>

#include "Runtime/Foundation/Math/MathUtilities.h"
#include "Runtime/Foundation/Math/Quaternionf.h"

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();

float EvaluateCache(const AnimationCurve::Cache& cache, float t)
{
    float dt = t - cache.time;
    return ((cache.coeff[0] * dt + cache.coeff[1]) * dt + cache.coeff[2]) * dt + cache.coeff[3];
}

void SetConstantCache(AnimationCurve::Cache& cache, float start, float end, float value)
{
    cache.time = start;
    cache.timeEnd = end;
    cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = 0.0f;
    cache.coeff[3] = value;
}

// begin + (t - begin) wrapped into one period. A curve whose keys all sit at
// one time has no period; it stays at begin instead of dividing by zero.
float RepeatTime(float t, float begin, float length)
{
    if (length <= 0.0f)
        return begin;
    // floor rounds down, so times before begin wrap forwards: begin 0, length 2, t = -0.5 gives
    // -0.5 + 2 = 1.5.
    return begin + (t - begin) - length * std::floor((t - begin) / length);
}

// Folds t into a period of twice the length, rising then falling: begin 0, length 2, t = 3 gives 2
// - |3 - 0 - 2| = 1.
float PingPongTime(float t, float begin, float length)
{
    if (length <= 0.0f)
        return begin;
    float doubled = 2.0f * length;
    return begin + length - std::fabs((t - begin) - doubled * std::floor((t - begin) / doubled) - length);
}
} // namespace

AnimationCurve::AnimationCurve()
    : m_PreInfinity(kWrapClamp), m_PostInfinity(kWrapClamp), m_RotationOrder(kDefaultRotationOrder)
{
    InvalidateCache();
}

// Start +infinity with end 0 fails the range test in Evaluate for every t, so a stale segment
// cannot be used after an edit.
void AnimationCurve::InvalidateCache()
{
    m_Cache.index = 0;
    m_Cache.time = kInfinity;
    m_Cache.timeEnd = 0.0f;
    m_ClampCache.index = 0;
    m_ClampCache.time = kInfinity;
    m_ClampCache.timeEnd = 0.0f;
    for (int i = 0; i < 4; ++i)
        m_Cache.coeff[i] = m_ClampCache.coeff[i] = 0.0f;
}

float AnimationCurve::Evaluate(float t)
{
    int keyCount = GetKeyCount();
    if (keyCount == 1)
        return m_Curve[0].value;

    if (t >= m_Cache.time && t < m_Cache.timeEnd)
        return EvaluateCache(m_Cache, t);

    if (keyCount == 0)
        return 0.0f;

    float begin = m_Curve[0].time;
    float end = m_Curve[keyCount - 1].time;
    int left, right;

    // t equal to end is handled below as past the curve, so under repeat it wraps to the first
    // key.
    if (t >= begin && t < end)
    {
        FindIndexForSampling(m_Cache, t, left, right);
        GetSegmentCubic(m_Cache, left, right, 0.0f);
        return EvaluateCache(m_Cache, t);
    }

    if (t < begin)
    {
        if (m_PreInfinity == kWrapRepeat)
        {
            // The segment is found at the wrapped time but stored shifted by t - wrapped. With
            // keys at 0 and 2, t = -0.5 wraps to 1.5 and the cache covers -2 to 0, so nearby times
            // hit it unwrapped.
            float wrapped = RepeatTime(t, begin, end - begin);
            FindIndexForSampling(m_Cache, wrapped, left, right);
            GetSegmentCubic(m_Cache, left, right, t - wrapped);
            return EvaluateCache(m_Cache, t);
        }
        if (m_PreInfinity == kWrapClamp)
        {
            // The start must be finite, or EvaluateCache would multiply zero coefficients by
            // infinity and get NaN.
            SetConstantCache(m_Cache, t - 1000.0f, begin, m_Curve[0].value);
            return EvaluateCache(m_Cache, t);
        }
        return EvaluateUncached(t);
    }

    if (m_PostInfinity == kWrapRepeat)
    {
        float wrapped = clamp(RepeatTime(t, begin, end - begin), begin, end);
        FindIndexForSampling(m_Cache, wrapped, left, right);
        GetSegmentCubic(m_Cache, left, right, t - wrapped);
        return EvaluateCache(m_Cache, t);
    }
    if (m_PostInfinity == kWrapClamp)
    {
        SetConstantCache(m_Cache, end, kInfinity, m_Curve[keyCount - 1].value);
        return EvaluateCache(m_Cache, t);
    }
    return EvaluateUncached(t);
}

float AnimationCurve::EvaluateUncached(float t) const
{
    int keyCount = GetKeyCount();
    if (keyCount == 0)
        return 0.0f;
    if (keyCount == 1)
        return m_Curve[0].value;

    float wrapped = WrapTime(t);
    int left, right;
    Cache noCache;
    // Index -1 skips the search near a cached key and goes straight to the binary search.
    noCache.index = -1;
    FindIndexForSampling(noCache, wrapped, left, right);
    const Keyframe& lhs = m_Curve[left];
    const Keyframe& rhs = m_Curve[right];

    if (lhs.outSlope == kInfinity || rhs.inSlope == kInfinity)
        return lhs.value;

    float dx = rhs.time - lhs.time;
    float s, m0, m1;
    // At the last key both indices are the same; s = 0 then yields that key's value without
    // dividing by zero.
    if (dx == 0.0f)
        s = m0 = m1 = 0.0f;
    else
    {
        s = (wrapped - lhs.time) / dx;
        m0 = dx * lhs.outSlope;
        m1 = dx * rhs.inSlope;
    }
    float s2 = s * s;
    float s3 = s2 * s;
    return (2.0f * s3 - 3.0f * s2 + 1.0f) * lhs.value + (s3 - 2.0f * s2 + s) * m0 + (s3 - s2) * m1 +
           (3.0f * s2 - 2.0f * s3) * rhs.value;
}

float AnimationCurve::WrapTime(float t) const
{
    int keyCount = GetKeyCount();
    if (keyCount == 0)
        return t;
    float begin = m_Curve[0].time;
    float end = m_Curve[keyCount - 1].time;
    float length = end - begin;

    int mode;
    if (t < begin)
        mode = m_PreInfinity;
    else if (t > end)
        mode = m_PostInfinity;
    else
        return t;

    if (mode == kWrapClamp)
        return t < begin ? begin : end;
    if (mode == kWrapPingPong)
        return PingPongTime(t, begin, length);
    return RepeatTime(t, begin, length);
}

// Tries up to three keys ahead of the cached index, or that key and two behind it, before a binary
// search. Needs at least one key. With keys at 0, 1 and 2, t = 1.5 gives left 1 and right 2; from
// t = 2 on, both are 2.
void AnimationCurve::FindIndexForSampling(const Cache& cache, float t, int& left, int& right) const
{
    int keyCount = GetKeyCount();
    int last = keyCount - 1;
    int i = cache.index;
    if (i != -1 && i >= 0 && i < keyCount)
    {
        if (t > m_Curve[i].time)
        {
            for (int j = i + 1; j <= i + 3 && j < keyCount; ++j)
                if (t < m_Curve[j].time)
                {
                    left = j - 1;
                    right = j < last ? j : last;
                    return;
                }
        }
        else
        {
            for (int j = i; j >= i - 2 && j >= 0; --j)
                if (t >= m_Curve[j].time)
                {
                    left = j;
                    right = j + 1 < last ? j + 1 : last;
                    return;
                }
        }
    }

    // First key whose time exceeds t.
    int low = 0, high = keyCount;
    while (low < high)
    {
        int middle = (low + high) / 2;
        if (m_Curve[middle].time <= t)
            low = middle + 1;
        else
            high = middle;
    }
    left = low - 1;
    if (left < 0)
        left = 0;
    right = low < last ? low : last;
}

void AnimationCurve::GetSegmentCubic(Cache& cache, int left, int right, float timeOffset) const
{
    const Keyframe& lhs = m_Curve[left];
    const Keyframe& rhs = m_Curve[right];
    cache.index = left;
    cache.time = lhs.time + timeOffset;
    cache.timeEnd = rhs.time + timeOffset;

    float dx = rhs.time - lhs.time;
    if (dx < 0.0001f)
        dx = 0.0001f;
    float m1 = lhs.outSlope;
    float m2 = rhs.inSlope;
    float dy = rhs.value - lhs.value;
    if (m1 == kInfinity || m2 == kInfinity)
    {
        cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = 0.0f;
        cache.coeff[3] = lhs.value;
        return;
    }
    float length2 = dx * dx;
    float length3 = length2 * dx;
    // Keys (0, 0) and (2, 4) with zero slopes give a = -8 / 8 = -1 and b = 12 / 4 = 3, so x = 1
    // yields 2, halfway.
    cache.coeff[0] = (m1 * dx + m2 * dx - 2.0f * dy) / length3;
    cache.coeff[1] = (3.0f * dy - 2.0f * m1 * dx - m2 * dx) / length2;
    cache.coeff[2] = m1;
    cache.coeff[3] = lhs.value;
}

int AnimationCurve::AddKey(const Keyframe& key)
{
    InvalidateCache();
    int low = 0, high = GetKeyCount();
    // low ends at the first key not earlier than the new one, so inserting there keeps time order:
    // 2 added to 0, 1, 3 lands at index 2.
    while (low < high)
    {
        int middle = (low + high) / 2;
        if (m_Curve[middle].time < key.time)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < GetKeyCount() && m_Curve[low].time == key.time)
        return -1;
    m_Curve.insert(m_Curve.begin() + low, key);
    return low;
}

// The range is half-open: first 1 and last 3 remove keys 1 and 2.
void AnimationCurve::RemoveKeys(int first, int last)
{
    InvalidateCache();
    m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + last);
}

void AnimationCurve::StripInvalidKeys()
{
    // Runs backwards so that an erase does not shift keys still to be visited. Slopes are not
    // tested, since an infinite one marks a stepped segment.
    for (int i = GetKeyCount() - 1; i >= 0; --i)
        if (!IsFinite(m_Curve[i].time) || !IsFinite(m_Curve[i].value))
            m_Curve.erase(m_Curve.begin() + i);
    InvalidateCache();
}

void AnimationCurve::ScaleTime(float scale)
{
    for (Keyframe& key : m_Curve)
    {
        key.time *= scale;
        // A slope is value over time, so it shrinks as time stretches: scale 2 turns slope 3 into
        // 1.5.
        key.inSlope /= scale;
        key.outSlope /= scale;
    }
    InvalidateCache();
}
