/*
 * Condenses culled light records into one byte each for the per-object light choice, weighs a
 * light's brightness, and empties a set while returning its light-data references. Classification
 * only reads the records, so it must run before ReleaseCulledLights clears them.
 */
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
    // Dropped together with the lights, because the bytes are matched to records by index.
    set.choiceBits.resize_uninitialized(0);
    set.numLights = 0;
    for (uint32_t& count : set.groupCounts)
        count = 0;
    set.hasMainLight = false;
    set.hasShadowedLights = false;
}

uint8_t ClassifyCulledLight(const CulledLight& light)
{
    uint32_t bits = 0;
    if (light.renderMode == 0)
        bits |= kChoiceAuto;
    else if (light.renderMode == 1)
        bits |= kChoiceImportant;
    else if (light.renderMode == 2)
        bits |= kChoiceNotImportant;
    if (light.type == kLightDirectional)
        bits |= kChoiceDirectional;
    if (light.hasCookie)
        bits |= kChoiceCookie;
    if (light.lightmapState == kLightmapStateRealtime)
        bits |= kChoiceRealtime;
    if (light.onScreen)
        bits |= kChoiceOnScreen;
    if (light.lightData != nullptr)
        bits |= kChoiceHasLightData;
    // The flags fill the byte exactly, 128 being the highest. An on-screen realtime directional
    // light in mode 0 with data gives 1 + 8 + 32 + 64 + 128 = 233.
    return static_cast<uint8_t>(bits);
}

void ClassifyCulledLights(CulledLightSet& set)
{
    set.choiceBits.resize_uninitialized(set.lights.size());
    for (size_t i = 0; i < set.lights.size(); ++i)
        set.choiceBits[i] = ClassifyCulledLight(set.lights[i]);
}

float GetLightLuminance(const SharedLightData& light)
{
    const Vector4f& c = light.m_Color;
    return light.m_Intensity * (0.3f * c.x + 0.59f * c.y + 0.11f * c.z);
}
