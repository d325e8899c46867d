#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Quaternionf.h"

// One key of a rotation curve: its time, rotation and the in and out slopes
// of the four components.
struct KeyframeQuaternion
{
    float time = 0.0f;
    Quaternionf value;
    Quaternionf inSlope = Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
    Quaternionf outSlope = Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
};

// A keyframed rotation curve with wrap modes before the first and after the
// last key. Evaluation keeps the segment it last used; editing keys or modes
// invalidates it.
class AnimationCurveQuaternion
{
public:
    struct Cache
    {
        int32_t index = 0;
        float time = 0.0f;
        float timeEnd = 0.0f;
        bool valid = false;
    };

    AnimationCurveQuaternion() : m_Curve(kMemAnimation) {}

    void InvalidateCache()
    {
        m_Cache = Cache();
        m_ClampCache = Cache();
    }

    int GetKeyCount() const { return static_cast<int>(m_Curve.size()); }
    // Callers that edit keys in place must invalidate the caches afterwards.
    dynamic_array<KeyframeQuaternion>& GetKeys() { return m_Curve; }
    const dynamic_array<KeyframeQuaternion>& GetKeys() const { return m_Curve; }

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
    dynamic_array<KeyframeQuaternion> m_Curve;
    int32_t m_PreInfinity = 2;
    int32_t m_PostInfinity = 2;
    int32_t m_RotationOrder = 4;
};
