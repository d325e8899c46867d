#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"

struct Keyframe
{
    float time;
    float value;
    float inSlope;
    float outSlope;

    Keyframe() : time(0.0f), value(0.0f), inSlope(0.0f), outSlope(0.0f) {}
    Keyframe(float inTime, float inValue) : time(inTime), value(inValue), inSlope(0.0f), outSlope(0.0f) {}
};

enum WrapMode
{
    kWrapPingPong = 0,
    kWrapRepeat = 1,
    kWrapClamp = 2,
};

// A keyframed float curve, Hermite between keys, with wrap modes before the
// first and after the last key.
//
// Evaluate fills the first cache, so a curve must not be evaluated from two
// threads at once.
class AnimationCurve
{
public:
    // One cubic segment, valid for start <= t < end; invalid while start is +infinity.
    struct Cache
    {
        int32_t index;
        float time;
        float timeEnd;
        float coeff[4];
    };

    AnimationCurve();

    float Evaluate(float t);
    float EvaluateUncached(float t) const;

    // Inserts in time order; -1 (nothing inserted) when a key has that exact time.
    int AddKey(const Keyframe& key);
    void RemoveKeys(int first, int last);
    // Drops keys whose time or value is infinite or NaN.
    void StripInvalidKeys();
    void ScaleTime(float scale);
    void InvalidateCache();

    float WrapTime(float t) const;
    void FindIndexForSampling(const Cache& cache, float t, int& left, int& right) const;
    // The Hermite segment between two keys as a cubic in (t - left key time):
    // coeff = (a, b, c, d) of ((a x + b) x + c) x + d, with the segment's
    // start and end times (plus the offset) and the left key's index. An
    // infinite slope at either end makes it the constant left value.
    void GetSegmentCubic(Cache& cache, int left, int right, float timeOffset) const;

    int GetKeyCount() const { return static_cast<int>(m_Curve.size()); }
    const Keyframe& GetKey(int index) const { return m_Curve[index]; }
    // Callers that edit keys in place must invalidate the caches afterwards.
    dynamic_array<Keyframe>& GetKeys() { return m_Curve; }
    const dynamic_array<Keyframe>& GetKeys() const { return m_Curve; }

    void SetPreInfinity(int mode)
    {
        m_PreInfinity = mode;
        InvalidateCache();
    }
    void SetPostInfinity(int mode)
    {
        m_PostInfinity = mode;
        InvalidateCache();
    }
    int GetPreInfinity() const { return m_PreInfinity; }
    int GetPostInfinity() const { return m_PostInfinity; }

    Cache m_Cache;
    Cache m_ClampCache;
    dynamic_array<Keyframe> m_Curve;
    int32_t m_PreInfinity;
    int32_t m_PostInfinity;
    int32_t m_RotationOrder;
};
