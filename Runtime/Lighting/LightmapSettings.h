#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"

// The least of the scene's lightmap settings that the render loops read: the
// directional mode and the texture IDs of the static and dynamic lightmaps.
// The lighting subsystem's settings manager replaces it; tests fill it.
struct LightmapTextures
{
    int32_t color = 0;
    int32_t second = 0;
    int32_t third = 0;
};

struct LightmapSettings
{
    // "m_LightmapsMode": 0 non-directional, 1 combined, 2 separate.
    int32_t m_LightmapsMode = 0;
    dynamic_array<LightmapTextures> lightmaps;
    dynamic_array<LightmapTextures> dynamicLightmaps;
    LightmapTextures defaultLightmap;
    LightmapTextures defaultDynamicLightmap;
};
