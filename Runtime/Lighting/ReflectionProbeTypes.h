#pragma once

#include <cstdint>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

class RenderTexture;
class Transform;
struct ProbeRenderTargets;

// The records of the reflection probes: a registered probe, the per-probe
// shading data the manager keeps in flat arrays, and the two probe samples a
// renderer is shaded with.

// A reflection probe (class 215) as the probe manager reads it. Whoever adds
// a probe to the manager keeps it and its transform alive while it is listed.
struct ReflectionProbeComponent
{
    enum Type : int32_t
    {
        kTypeCube = 0,
        kTypeCard = 1,
    };
    enum Mode : int32_t
    {
        kModeBaked = 0,
        kModeRealtime = 1,
        kModeCustom = 2,
    };
    enum RefreshMode : int32_t
    {
        kRefreshEveryFrame = 1,
    };
    enum TimeSlicing : int32_t
    {
        kSliceAllFacesAtOnce = 0,
        kSliceIndividualFaces = 1,
        kSliceNoTimeSlicing = 2,
    };

    int32_t type = kTypeCube;
    int32_t mode = kModeBaked;
    int32_t refreshMode = 0;
    int32_t timeSlicingMode = kSliceAllFacesAtOnce;
    int32_t resolution = 128;
    int32_t importance = 1;
    Vector3f boxSize{10.0f, 10.0f, 10.0f};
    Vector3f boxOffset{0.0f, 0.0f, 0.0f};
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float shadowDistance = 100.0f;
    uint32_t cullingMask = 0xFFFFFFFFu;
    int32_t clearFlags = 1;
    ColorRGBAf backgroundColor{0.192157f, 0.301961f, 0.474510f, 0.0f};
    // Instance IDs of the textures of the baked and custom modes (0: none).
    int32_t bakedTexture = 0;
    int32_t customTexture = 0;
    float intensity = 1.0f;
    bool hdr = true;
    bool boxProjection = false;
    bool useOcclusionCulling = true;
    bool queued = false;
    int32_t lastRenderFrame = -1;
    int32_t scheduledFrame = -1;
    // Position of the probe's entries in the manager's arrays; -1 while not registered.
    int64_t index = -1;
    bool renderPending = false;
    RenderTexture* ownTexture = nullptr;
    ProbeRenderTargets* renderTargets = nullptr;
    // Instance ID of the render texture a requested render is copied into (0: none).
    int32_t targetTexture = 0;
    bool hasRealtimeContent = false;

    // Where the probe is (position, axes and lossy scale).
    Transform* transform = nullptr;
};

// The shading data of one cube probe, parallel to its bounds.
struct CubeProbeData
{
    int32_t textureID = 0;
    Vector4f hdrDecode{1.0f, 1.0f, 0.0f, 0.0f};
    Vector3f position{0.0f, 0.0f, 0.0f};
    float boxProjection = 0.0f;
    int32_t importance = 1;
};

// The shading data of one card probe: its right and up axes divided by the
// probe's x and y scale (each at least 0.01), its texture and decode values.
struct CardProbeData
{
    Vector3f right{1.0f, 0.0f, 0.0f};
    Vector3f up{0.0f, 1.0f, 0.0f};
    int32_t textureID = 0;
    Vector4f hdrDecode{1.0f, 1.0f, 0.0f, 0.0f};
};

// The position and forward axis of a card probe.
struct CardProbeFrame
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f forward{0.0f, 0.0f, 1.0f};
};

// One probe sample of a renderer.
struct ReflectionProbeSample
{
    Vector3f boxCenter{0.0f, 0.0f, 0.0f};
    Vector3f boxExtents{0.0f, 0.0f, 0.0f};
    int32_t textureID = 0;
    Vector4f hdrDecode{0.0f, 0.0f, 0.0f, 0.0f};
    Vector3f position{0.0f, 0.0f, 0.0f};
    float boxProjection = 0.0f;
};

// The two probe samples of a renderer and the blend weight between them.
struct RendererReflectionProbes
{
    ReflectionProbeSample samples[2];
    float blendWeight = 0.0f;
};

// A pair of probe render targets from the manager's pool: the 128-bit key
// of the settings they fit, whether they are free, texture A (rendered
// into) and texture B (filtering scratch).
struct ProbeRenderTargets
{
    uint64_t key[2] = {0, 0};
    bool free = false;
    RenderTexture* a = nullptr;
    RenderTexture* b = nullptr;
};

// One step of a probe render: 0 render faces, 1 first filter step, 2 second
// filter step and finish, 3 complete render; the faces (bit i = face i).
struct ProbeRenderRequest
{
    enum Kind : int32_t
    {
        kRenderFaces = 0,
        kFirstFilterStep = 1,
        kSecondFilterStepAndFinish = 2,
        kCompleteRender = 3,
    };
    int32_t kind;
    ReflectionProbeComponent* probe;
    int32_t faceMask;
};

// Zeroes the record.
inline void ClearProbeData(RendererReflectionProbes& probes)
{
    probes = RendererReflectionProbes();
}
