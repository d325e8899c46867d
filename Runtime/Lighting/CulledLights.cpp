#include "Runtime/Lighting/CulledLights.h"

void ReleaseCulledLights(CulledLightSet& set)
{
    for (CulledLight& light : set.lights)
    {
        if (light.lightData != nullptr)
            const_cast<SharedLightData*>(light.lightData)->Release(kMemVertexData);
        light.lightData = nullptr;
    }
    set.lights.resize_uninitialized(0);
    set.numLights = 0;
    for (uint32_t& count : set.groupCounts)
        count = 0;
    set.hasMainLight = false;
    set.hasShadowedLights = false;
}

float GetLightLuminance(const SharedLightData& light)
{
    const Vector4f& c = light.m_Color;
    return light.m_Intensity * (0.3f * c.x + 0.59f * c.y + 0.11f * c.z);
}
