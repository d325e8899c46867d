#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Hashing/Hash128.h"

class Material;
class PixelImage;
struct GIChartMap;

// The albedo and emission of a GI system rendered with its renderers'
// "meta" passes into lightmap space, read back, dilated and halved. Main
// thread, with the graphics device.

// A renderer of the system and its realtime lightmap scale (x, y) and offset
// (z, w); the chunk fields are a terrain chunk's and not read here.
struct GIMetaRenderer
{
    int32_t instanceID;
    float scaleOffset[4];
    float chunkScale[2];
    float chunkOffset[2];
};

enum GIMetaMode
{
    kGIMetaAlbedo = 0,
    kGIMetaEmission = 1,
};

// The last pass of the material's active subshader whose light mode is the
// meta pass (the error shader's without a shader); -1 without one.
int FindMetaPass(const Material& material);
// Whether an emission render draws a material of these lightmap flags: bit 0
// set and bit 2 clear, or with draw flag 4 also bit 1 set and bit 2 clear.
bool IsGIMetaEmissive(uint32_t lightmapFlags, int drawFlags);
// Draws every listed renderer's materials with their meta passes (the
// "Standard" material's where they have none) in lightmap space.
void DrawGIMetaPass(int drawFlags, const dynamic_array<GIMetaRenderer>& renderers, GIMetaMode mode);
// Renders width x height into the image (RGBA bytes after the read-back);
// false without a render target or when the read-back failed.
bool RenderGIMetaPass(GIMetaMode mode, int width, int height, const dynamic_array<GIMetaRenderer>& renderers,
                      int drawFlags, PixelImage& image);
// The render, then DilateAndDownsampleGIImage into the destination of
// (width >> steps) x (height >> steps) pixels. The albedo render refuses
// without a graphics device with an error.
bool RenderGIAlbedo(int width, int height, const dynamic_array<GIMetaRenderer>& renderers,
                    uint8_t* destination, int steps, int passes, int drawFlags, const GIChartMap* chartMap,
                    const Hash128& systemHash);
bool RenderGIEmission(int width, int height, const dynamic_array<GIMetaRenderer>& renderers,
                      uint8_t* destination, int steps, int passes, int drawFlags, const GIChartMap* chartMap,
                      const Hash128& systemHash);
