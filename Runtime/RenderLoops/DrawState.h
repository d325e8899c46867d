#pragma once

#include <cmath>
#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/RenderLoops/RenderObjectData.h"
#include "Runtime/Lighting/Light/ForwardLights.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"

class DrawBatcher;
class GfxDevice;
class Material;
class Shader;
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
    const ObjectLightBlock* lights = nullptr;
};

// The LOD fade of a visible object: 0 (fully shown) unless a LOD group
// fades it.
inline float GetVisibleNodeLODFade(const RenderObjectData& entry)
{
    return entry.visibleNode != nullptr ? entry.visibleNode->lodFade : 0.0f;
}

// Inline, so that the loops keep the state they build in registers.
inline DrawState MakeDrawState(const RenderObjectData& entry)
{
    DrawState state;
    state.material = entry.material;
    state.shader = entry.shader;
    const BaseRenderer* renderer = entry.visibleNode != nullptr ? entry.visibleNode->renderer : nullptr;
    const ShaderPropertySheet* custom = renderer != nullptr ? renderer->GetCustomPropertiesSheet() : nullptr;
    state.customPropertiesHash = custom != nullptr ? custom->GetHash() : 0;
    state.subShaderIndex = entry.subShaderIndex;
    state.lightmapIndex = entry.lightmapIndex;
    state.lodFade = GetVisibleNodeLODFade(entry);
    return state;
}

namespace DrawStateDetail
{
inline int FadeSign(float fade)
{
    return fade > 0.0f ? 1 : (fade < 0.0f ? -1 : 0);
}

inline bool LODFadesDiffer(float a, float b)
{
    const int sign = FadeSign(a);
    if (sign != FadeSign(b))
        return true;
    if (sign < 0)
        return std::fabs(a - b) > 1e-6f;
    return std::floor(16.0f * a) != std::floor(16.0f * b);
}
} // namespace DrawStateDetail

// True when any key differs; LOD fades are equal when they have the same
// sign and, negative, differ by at most 1e-6, or else fall in the same
// sixteenth. Inline: the loops compare a state they have just built, kept in
// registers, with the last one.
inline bool DrawStateChanged(const DrawState& a, const DrawState& b)
{
    // Neighbouring small keys are compared apart (the hash and the subshader
    // index share a word): folded into one wide compare, they would read a
    // state that was just written in two parts back as one, which stalls.
    return a.material != b.material || a.customPropertiesHash != b.customPropertiesHash ||
           a.shader != b.shader || a.subShaderIndex != b.subShaderIndex ||
           a.lightmapIndex != b.lightmapIndex || DrawStateDetail::LODFadesDiffer(a.lodFade, b.lodFade);
}
// DrawStateChanged's keys are equal and both have the same per-object
// light block (lights, fades and SH).
inline bool ForwardDrawStateEqual(const DrawState& a, const DrawState& b)
{
    if (DrawStateChanged(a, b))
        return false;
    if (a.lights == nullptr || b.lights == nullptr)
        return false;
    return SameObjectLightBlocks(*a.lights, *b.lights);
}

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
