#pragma once

#include <cstdint>

class BaseRenderer;
class DrawBatcher;
class GfxDevice;
class Material;
class Shader;
struct ForwardObjectLights;
struct RenderObjectData;
struct ShaderPassContext;

// What consecutive objects must share to be drawn in one batch.
struct DrawState
{
    Material* material = nullptr;
    Shader* shader = nullptr;
    uint32_t customPropertiesHash = 0;
    // With the odd-negative-scale bit (bit 15).
    uint16_t subShaderIndex = 0;
    uint32_t lightmapIndex = 0;
    float lodFade = 0.0f;
    // The forward loop's per-object lights (null elsewhere).
    const ForwardObjectLights* lights = nullptr;
};

DrawState MakeDrawState(const RenderObjectData& entry);
// True when any key differs; LOD fades are equal when they have the same
// sign and, negative, differ by at most 1e-6, or else fall in the same
// sixteenth.
bool DrawStateChanged(const DrawState& a, const DrawState& b);
// DrawStateChanged's keys are equal and both have the same per-object
// lights (main light, additional and vertex lights, fades within 1e-6).
bool ForwardDrawStateEqual(const DrawState& a, const DrawState& b);

// The LOD fade of a visible object: 0 (fully shown) unless a LOD group
// fades it.
float GetVisibleNodeLODFade(const RenderObjectData& entry);

// Hands |fade| to the device and sets the pass context's LOD-fade keywords
// (one for a positive fade, one for a negative fade, none for 0).
void SetLODFade(GfxDevice& device, ShaderPassContext& globalProperties, float fade);
// "orvex_WorldTransformParams" w: -1 for an odd number of negative scales.
void SetWorldTransformSign(GfxDevice& device, bool oddNegativeScale);

// Writes "orvex_LightmapST" and "orvex_DynamicLightmapST" of each object into
// the batcher's sheet and the device's built-in values; the defaults
// (1, 1, 0, 0) are written once while they stay in place.
class LightmapSTSetter
{
public:
    LightmapSTSetter(DrawBatcher& batcher, int callerValue);
    void Apply(const BaseRenderer& renderer, uint32_t staticBatchKey);

private:
    void Write(const float lightmapST[4], const float dynamicLightmapST[4]);

    DrawBatcher* m_Batcher;
    int m_CallerValue;
    bool m_DefaultsInPlace = false;
};
