#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Lighting/SharedLightData.h"

// Bake modes of an active light.
enum LightBakeMode : int32_t
{
    kLightBakeRealtime = 0,
    kLightBakeBakedOnly = 1,
    kLightBakeOther = 2,
};

// One light that can affect the camera, as the light manager hands it to
// culling (least form: the player has no lights yet; tests fill the records).
struct ActiveLight
{
    const SharedLightData* lightData = nullptr;
    int32_t bakeMode = kLightBakeRealtime;
    uint32_t cullingMask = 0xFFFFFFFFu;
    AABB worldBounds;
    int32_t renderMode = 0;
    // World position and range.
    Vector4f sphere;
    float intensityLuminance = 1.0f;
    // Filled by the light manager for the camera: set when the light's
    // volume crosses the camera's near plane, or its far plane.
    uint8_t intersectsNear = 0;
    uint8_t intersectsFar = 0;
    // The light's rectangle on screen in viewport units (0..1): x, y, width,
    // height.
    Vector4f screenRect{0.0f, 0.0f, 1.0f, 1.0f};
    // Set when shadow-caster culling found casters for the light.
    bool hasShadowCasters = false;
};

// Groups of ActiveLights::lights, in this order.
enum ActiveLightGroup
{
    kDirectionalLights = 0,
    kOnScreenSpotLights = 1,
    kOnScreenPointLights = 2,
    kOffScreenSpotLights = 3,
    kOffScreenPointLights = 4,
    kActiveLightGroupCount = 5,
};

// The camera's lights, grouped: the counts say how many consecutive entries
// belong to each group.
struct ActiveLights
{
    dynamic_array<ActiveLight> lights;
    uint32_t numLights = 0;
    uint32_t groupCounts[kActiveLightGroupCount] = {0, 0, 0, 0, 0};
};
