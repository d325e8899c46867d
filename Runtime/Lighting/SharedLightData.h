#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Foundation/Utilities/ThreadSharedObject.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"

class Texture;
class Transform;

// Light types.
enum LightType : int32_t
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3,
};

// Shadow types.
enum LightShadows : int32_t
{
    kShadowsNone = 0,
    kShadowsHard = 1,
    kShadowsSoft = 2,
};

// The light events whose command buffers a light carries.
constexpr int kLightEventCount = 4;

// A light's shadow settings ("m_Shadows", type "ShadowSettings"), fields in
// transfer order.
struct ShadowSettings
{
    int32_t m_Type = kShadowsNone;
    // -1: the quality level's shadow resolution.
    int32_t m_Resolution = -1;
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_NormalBias = 0.4f;
    float m_NearPlane = 0.2f;

    void Reset() { *this = ShadowSettings(); }
    // Bias 0..10, normal bias 0..3, near plane 0.1..10.
    void CheckConsistency();
};

// The record of a light for its vertex lighting, refreshed by Precalc
// (ComputeVertexLightRecord): 15 floats, then the type in slot 15.
struct VertexLightRecord
{
    // Position, 1 (spot and point) or forward axis, 0 (directional).
    Vector4f position{0.0f, 0.0f, 0.0f, 1.0f};
    // Forward axis, 0 (spot), else (1, 0, 0, 0).
    Vector4f spotDirection{1.0f, 0.0f, 0.0f, 0.0f};
    // Colour x intensity; rgb in linear space when rendering is linear.
    Vector4f color{0.0f, 0.0f, 0.0f, 1.0f};
    float range = 0.0f;
    // 25 / range^2 (spot and point), 0 (directional).
    float attenuation = 0.0f;
    // Spot angle in degrees, -1 for other lights.
    float spotAngle = -1.0f;
    int32_t type = kLightDirectional;
};
static_assert(sizeof(VertexLightRecord) == 16 * sizeof(float), "15 floats and the type");
static_assert(offsetof(VertexLightRecord, type) == 15 * sizeof(float), "the type sits in slot 15");

// The storage of a light, shared with the render loops, the shadow jobs and
// the render thread.
//
// Threading contract: written only on the main thread, and only while its
// owner holds the sole reference (the owner copies it, with the copy
// constructor, before changing a record someone else still reads); readers
// on job workers and on the render thread see an unchanging record. The
// reference count is atomic. Tests make the record directly, on the stack.
class SharedLightData : public ThreadSharedObject
{
public:
    SharedLightData() = default;
    // A private copy of every field, with a reference count of 1 and its own
    // reference to each command buffer.
    SharedLightData(const SharedLightData& other);
    SharedLightData& operator=(const SharedLightData& other);
    ~SharedLightData() override;

    // The defaults of a new light.
    void Reset();
    // Repairs invalid values: a cookie of the wrong kind is dropped (a
    // non-square spot-light cookie with an error), the type, lightmapping,
    // range, spot angle, cookie size and shadow settings are clamped.
    void CheckConsistency();
    // The values derived from the fields: whether there is a cookie, the
    // linear colour, the spot cotangent and inverse cosine.
    void Precalc();
    // The matrices, position and direction of the transform (without scale).
    void SetTransform(const Transform& transform);
    // Drops the command buffers of every light event.
    void ReleaseCommandBuffers();
    // Adds a command buffer to an event's list, taking a reference.
    void AddCommandBuffer(int lightEvent, ThreadSharedObject* buffer, MemoryLabel label);
    const dynamic_array<ThreadSharedObject*>& GetCommandBuffers(int lightEvent) const
    {
        return m_CommandBuffers[lightEvent];
    }
    // The cookie texture as it is now: null when there is none or it has been
    // destroyed since. On the main thread a cookie that is not resident is
    // loaded through the persistent manager; other threads look in the
    // instance-ID map only (safe from any thread; never loads).
    Texture* GetCookie() const;
    // Whether the light is drawn with its cookie: it had one at the last
    // Precalc and the reference still resolves.
    bool HasCookie() const { return m_HasCookie && GetCookie() != nullptr; }

    // The light component's instance ID, for messages.
    int32_t m_OwnerInstanceID = 0;
    Vector4f m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    // The layers the light lights.
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    int32_t m_Type = kLightPoint;
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    // Degrees.
    float m_SpotAngle = 30.0f;
    // Size of a directional light's cookie in world units.
    float m_CookieSize = 10.0f;
    // cos / sin and 1 / cos of half the spot angle (Precalc; Reset gives
    // those of 30 degrees).
    float m_CotanHalfSpotAngle = 1.0f;
    float m_InvCosHalfSpotAngle = 1.035276f;
    // The spot angle the two values above were computed from (none yet).
    float m_PrecalcSpotAngle = std::numeric_limits<float>::quiet_NaN();
    int32_t m_RenderMode = 0;
    // Lightmapping: one of the bits 1, 2, 4 once checked (the constructor
    // leaves 0 for records made by hand; Reset gives 4).
    int32_t m_Lightmapping = 0;
    // The cookie resolved at the last Precalc; readers ask HasCookie.
    bool m_HasCookie = false;
    bool m_DrawHalo = false;
    bool m_ActuallyLightmapped = false;
    // The cookie by instance ID (0: none); resolved at each use.
    PPtr<Texture> m_Cookie;
    // The instance ID of the light's flare asset ("m_Flare"; 0: none). The
    // flare manager resolves it.
    int32_t m_FlareInstanceID = 0;
    ShadowSettings m_Shadows;
    VertexLightRecord m_VertexLight;
    // Colour times intensity, in linear space (alpha unconverted).
    Vector4f m_ColorLinear{1.0f, 1.0f, 1.0f, 1.0f};
    // Colour times intensity, as the forward passes receive it.
    Vector4f m_FinalColor{1.0f, 1.0f, 1.0f, 1.0f};
    // Without scale; m_WorldToLight is the inverse of m_LocalToWorld.
    Matrix4x4f m_LocalToWorld;
    Matrix4x4f m_WorldToLight;
    Vector3f m_WorldPosition{0.0f, 0.0f, 0.0f};
    // The light's forward axis.
    Vector3f m_Direction{0.0f, 0.0f, 1.0f};

private:
    void CopyFields(const SharedLightData& other);

    dynamic_array<ThreadSharedObject*> m_CommandBuffers[kLightEventCount];
    dynamic_array<MemoryLabel> m_CommandBufferLabels[kLightEventCount];
};

// The property IDs of the light attenuation texture ("_LightTextureB0") and
// the halo falloff texture ("_HaloFalloff"), registered at start-up.
// Fills the light's vertex-light record from its fields; a type above 3 is
// reported ("Unsupported light type") and leaves the position part as it was.
void ComputeVertexLightRecord(const SharedLightData& light, VertexLightRecord& out);

int32_t GetLightTextureB0PropertyID();
int32_t GetHaloFalloffPropertyID();
