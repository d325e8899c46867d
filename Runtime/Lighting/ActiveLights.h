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
