#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Hashing/Hash128.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"

struct RadiosityData;
class Texture2D;

// What a GI debug texture shows of one system.
enum GIDebugTextureType : int32_t
{
    kGIDebugTextureNone = 0,
    kGIDebugTextureAlbedo = 1,
    kGIDebugTextureEmission = 2,
    kGIDebugTextureAtlas0 = 3,
    kGIDebugTextureAtlas1 = 4,
    kGIDebugTextureInputLighting = 7,
};

// The size of the type's texture: the system's output size (albedo,
// emission), the two size values its core holds after its GUID (atlas
// textures), max(1, floor(sqrt(n))) by floor(n / w + 1) for n input samples;
// false for the types without content or without the data.
bool GetGIDebugTextureSize(int type, const RadiosityData* data, int inputSampleCount, int* width,
                           int* height);

// The key a debug texture is rebuilt by: the GUID as seed, the type, then the
// albedo update counter (types 1 and 2) or the output texture counter (3, 4
// and 7).
Hash128 GetGIDebugTextureHash(const Hash128& systemGuid, int type, uint32_t albedoUpdateCounter,
                              uint32_t outputTextureCounter);

// The pixels of a debug texture that come from the system itself: its albedo
// or emission data (types 1 and 2), or one pixel per input-lighting sample,
// alpha 1, the rest cleared (type 7). False for another type or missing data.
bool ReadGIDebugPixels(int type, const RadiosityData* data, const ColorRGBAf* samples, int sampleCount,
                       std::vector<ColorRGBA32>& pixels);

// A new texture "Orvex GI textype:%d (%dx%d)" of the type for one system
// (not a terrain chunk grid): albedo or emission from the system's data
// (nothing is created for it), the atlas texture's rectangle at the system's
// offset, or one pixel per input-lighting sample. Null for the types without
// content, missing data or a failed read. Main thread.
Texture2D* CreateGIDebugTexture(int type, const RadiosityData* data, Texture2D* atlasTexture,
                                int atlasOffsetX, int atlasOffsetY, const ColorRGBAf* samples,
                                int sampleCount);
