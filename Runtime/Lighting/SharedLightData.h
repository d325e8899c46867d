#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"

class Texture;

// Light types.
enum LightType : int32_t
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3,
};

// The least of a light's shared render data: what per-object light culling
// reads. The light component fills it; tests fill it directly.
struct SharedLightData
{
    int32_t m_Type = kLightPoint;
    int32_t m_Shadows = 0; // shadow type; 0 none
    float m_Range = 10.0f;
    float m_CotanHalfSpotAngle = 1.0f;
    Vector3f m_WorldPosition{0.0f, 0.0f, 0.0f};
    Matrix4x4f m_WorldToLight;
    // Colour times intensity, as the forward passes receive it.
    Vector4f m_FinalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Vector3f m_Direction{0.0f, 0.0f, 1.0f};
    // Shadow strength (0..1).
    float m_ShadowStrength = 1.0f;
    // Size of a directional light's cookie in world units.
    float m_CookieSize = 10.0f;
    Texture* m_Cookie = nullptr;
    // Lightmapping mode (0 realtime, 1 baked, 2 mixed) and whether the light
    // was actually baked.
    int32_t m_Lightmapping = 0;
    bool m_ActuallyLightmapped = false;
    // The layers the light lights.
    uint32_t m_CullingMask = 0xFFFFFFFFu;
};
