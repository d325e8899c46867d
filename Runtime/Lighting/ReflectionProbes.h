#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

// The least of the scene's reflection probes that the render loops read: the
// default reflection and the list of probes with what a probe draw needs. The
// lighting subsystem's probe manager fills it; tests fill it directly.

// One reflection probe: its box (centre and extents), its importance, its
// blend distance, whether it projects into its box, where its transform is,
// and its cube texture (0: none) with the texture's HDR decode values.
struct ReflectionProbeData
{
    AABB bounds;
    int32_t importance = 1;
    float blendDistance = 1.0f;
    bool boxProjection = false;
    Vector3f position{0.0f, 0.0f, 0.0f};
    TextureID texture = 0;
    Vector4f hdrDecode{1.0f, 1.0f, 0.0f, 0.0f};
};

// The scene's default reflection: its cube texture and decode values.
struct DefaultReflectionData
{
    TextureID texture = 0;
    Vector4f hdrDecode{1.0f, 1.0f, 0.0f, 0.0f};
};

// The probe manager's records: the default reflection and the probes (not
// owned; whoever adds a probe keeps it alive while it is listed).
struct ReflectionProbes
{
    DefaultReflectionData defaultReflection;
    dynamic_array<const ReflectionProbeData*> probes;
};

// The process's one probe record.
inline ReflectionProbes& GetReflectionProbes()
{
    static ReflectionProbes s_Probes;
    return s_Probes;
}
