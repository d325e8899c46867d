#pragma once

#include <cstdint>

struct LightmapSettings;
struct RenderNode;
struct ShaderPassContext;
class BaseRenderer;

// Per-node helpers the render loops share.

// The device's world matrix and transform type become the node's.
void SetNodeWorldMatrix(const RenderNode& node);
// Lightmap keywords ("LIGHTMAP_*", "DIRLIGHTMAP_*", "DYNAMICLIGHTMAP_*") of the
// pass context and the device's lightmap textures for a static and a dynamic
// lightmap index (0xFFFF none; 0xFFFE not lightmapped).
void SetupNodeLightmaps(const LightmapSettings& settings, const uint16_t lightmapIndex[2], ShaderPassContext& context);
// Usage 1 or 2 allowed, and no static or dynamic lightmap.
bool ShouldUseLightProbes(const BaseRenderer& renderer, bool allowUsage1, bool allowUsage2);
