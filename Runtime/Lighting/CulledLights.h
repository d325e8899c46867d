#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Lighting/SharedLightData.h"

// How a culled light stands to the lightmaps.
enum LightmapState : int32_t
{
    kLightmapStateRealtime = 0,
    // Baked in mixed mode: lit in realtime only where no lightmap is.
    kLightmapStateMixed = 1,
    // Baked only (area lights always).
    kLightmapStateBakedOnly = 2,
};

// One light that can affect a camera's view, for one culling pass. The render
// loops, the shadow code and the per-object light choice read these, never
// the light components.
struct CulledLight
{
    // A counted reference, taken when the record is set up (SetupCulledLight
    // and the directional set-up) and released with the set that holds it
    // (ReleaseCulledLights).
    const SharedLightData* lightData = nullptr;
    // Filled by the shadow code: the light's shadow-caster culling entry.
    void* shadowSlot = nullptr;
    bool shadowsVisible = false;
    bool onScreen = false;
    int32_t lightmapState = kLightmapStateRealtime;
    uint32_t cullingMask = 0xFFFFFFFFu;
    // Set when the light's volume reaches the camera's near plane, or its far
    // plane.
    uint8_t intersectsNear = 0;
    uint8_t intersectsFar = 0;
    AABB worldBounds;
    // The light's rectangle on screen in viewport units (0..1): x, y, width,
    // height.
    Vector4f screenRect{0.0f, 0.0f, 1.0f, 1.0f};
    bool hasCookie = false;
    int32_t renderMode = 0;
    int32_t type = kLightPoint;
    // The light's index in the camera's local-light arrays (local lights).
    int32_t listIndex = -1;
    // World position and range.
    Vector4f sphere;
    // Intensity times the luminance of the light's colour.
    float intensityLuminance = 1.0f;
    bool offScreen = false;
    // Brightness factor of a light just outside the view.
    float fade = 1.0f;
    // Set when shadow-caster culling found casters for the light.
    bool hasShadowCasters = false;
};

// Groups of CulledLightSet::lights, in this order.
enum CulledLightGroup
{
    kDirectionalLights = 0,
    kOnScreenSpotLights = 1,
    kOnScreenPointLights = 2,
    kOffScreenSpotLights = 3,
    kOffScreenPointLights = 4,
    kCulledLightGroupCount = 5,
};

// What the per-object light choice reads of one culled light, a byte of
// these bits a light (CulledLightSet::choiceBits), so that choosing among an
// object's candidates reads no light record.
enum CulledLightChoiceBits : uint8_t
{
    // Render mode 0, 1 and 2 (another value sets none of the three).
    kChoiceAuto = 1,
    kChoiceImportant = 2,
    kChoiceNotImportant = 4,
    kChoiceDirectional = 8,
    kChoiceCookie = 16,
    // Lightmap state realtime.
    kChoiceRealtime = 32,
    kChoiceOnScreen = 64,
    // The record has its light data.
    kChoiceHasLightData = 128,
};

// A camera's lights, grouped: the main directional light (when hasMainLight),
// the other directional lights, then the local groups; the counts say how
// many consecutive entries belong to each group (the directional count takes
// the main light in).
struct CulledLightSet
{
    dynamic_array<CulledLight> lights;
    uint32_t numLights = 0;
    uint32_t groupCounts[kCulledLightGroupCount] = {0, 0, 0, 0, 0};
    bool hasMainLight = false;
    // Some light of the set casts shadows.
    bool hasShadowedLights = false;
    // One byte of CulledLightChoiceBits per light, made by ClassifyCulledLights
    // once the records are final; empty until then (the choice then reads the
    // records).
    dynamic_array<uint8_t> choiceBits;
};

// The choice bits of one record.
uint8_t ClassifyCulledLight(const CulledLight& light);
// Fills set.choiceBits from the set's records; call again after changing a
// record the bits come from.
void ClassifyCulledLights(CulledLightSet& set);

// Releases the light-data reference of every record, then empties the set
// (counts and flags cleared). The shared data of lights is made under the
// VertexData label.
void ReleaseCulledLights(CulledLightSet& set);

// Intensity times (0.3 red + 0.59 green + 0.11 blue) of the light's colour.
float GetLightLuminance(const SharedLightData& light);
