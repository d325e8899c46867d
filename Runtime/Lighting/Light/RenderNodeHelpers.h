#pragma once

#include <cstdint>

namespace Tintforge
{
class RuntimeShader;
}
class AABB;
class LightmapSettings;
struct RenderNode;
struct SphericalHarmonicsL2;
struct VisibleNode;
struct ShaderPassContext;
class BaseRenderer;
class Material;

// Per-node helpers the render loops share.

// The device's world matrix and transform type become the node's.
void SetNodeWorldMatrix(const RenderNode& node);
// Lightmap keywords ("LIGHTMAP_*", "DIRLIGHTMAP_*", "DYNAMICLIGHTMAP_*") of the
// pass context and the device's lightmap textures for a static and a dynamic
// lightmap index (0xFFFF none; 0xFFFE not lightmapped).
// The lightmap keywords and textures of a node; null settings: no lightmaps.
void SetupNodeLightmaps(const LightmapSettings* settings, const uint16_t lightmapIndex[2],
                        ShaderPassContext& context);
// "orvex_Lightmap_HDR" and "orvex_DynamicLightmap_HDR" in the context's
// properties from the settings' decode values (the plain ones without).
void SetLightmapDecodeValues(const LightmapSettings* settings, ShaderPassContext& context);
// Usage 1 or 2 allowed, and no static or dynamic lightmap.
bool ShouldUseLightProbes(const BaseRenderer& renderer, bool allowUsage1, bool allowUsage2);
// The probe light of a renderer that uses light probes: usage 2 the baked
// probe its `m_LightProbeHint` names, usage 1 the probes interpolated at its
// anchor's position (the bounds centre without an anchor), the hint carried
// as the search start. False, with zero coefficients, for other usages or
// without probe data.
bool GetRendererLightProbeSH(BaseRenderer& renderer, const AABB& worldBounds, SphericalHarmonicsL2& out);
// The 27 coefficients a node draws with: its renderer's probe light when
// useProbes is set and it has one, else a copy of the defaults.
void GetNodeLightProbeSH(const VisibleNode& node, const float (&defaults)[27], bool useProbes,
                         float (&out)[27]);
// The sub-shader a node draws with: without a replacement shader, the
// shader's active one; with one but no tag (tagID below 0), 0; otherwise the
// first sub-shader of the replacement whose tag tagID has the node's value
// (the material's tagValue when 0 or more, else the shader's active
// sub-shader's), or -1 when there is none and the node is skipped.
int GetReplacementSubShaderIndex(const Tintforge::RuntimeShader* shader,
                                 const Tintforge::RuntimeShader* replacement, int32_t tagID,
                                 int32_t tagValue);
// The current quality level's "softVegetation" (off without quality settings).
bool GetSoftVegetationSetting();
// Whether the quality level provides every option the pass requires (bit 0:
// soft vegetation); the pass is of the active sub-shader of the material's
// shader. A pass that cannot be found requires nothing.
bool IsPassAllowedByQuality(int passIndex, const Material& material);
