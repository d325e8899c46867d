/*
 * Builds small RGBA32 textures that show one aspect of a GI system: its albedo, emission, atlas
 * block or input lighting. CreateGIDebugTexture asks GetGIDebugTextureSize for the dimensions,
 * fills a pixel buffer from the atlas texture or through ReadGIDebugPixels, and uploads it.
 * GetGIDebugTextureHash gives a key that follows the system, the type and an update counter, so a
 * caller can tell when a texture has to be rebuilt.
 */
#include "Runtime/Lighting/GI/GIDebugTextures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/Hashing/SpookyHash.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Lighting/GI/GISystemTextures.h"
#include "Runtime/Lighting/GI/RadiosityData.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

namespace
{
constexpr int kPointFilter = 0;
constexpr int kLinearColorSpace = 1;

// The two size values after the GUID in the core's head.
bool GetCoreAtlasSize(const RadiosityData* data, int* width, int* height)
{
    if (data == nullptr || data->m_RadSystemCore == nullptr)
        return false;
    int32_t size[2];
    // The head is raw bytes, so the two 32-bit values at offsets 16 and 20 are copied out instead
    // of being read through a cast pointer.
    std::memcpy(size, data->m_RadSystemCore->m_Head + 16, sizeof(size));
    *width = size[0];
    *height = size[1];
    return true;
}
} // namespace

bool GetGIDebugTextureSize(int type, const RadiosityData* data, int inputSampleCount, int* width, int* height)
{
    int w = 0;
    int h = 0;
    switch (type)
    {
    case kGIDebugTextureAlbedo:
    case kGIDebugTextureEmission:
        if (data == nullptr || !data->GetOutputSize(&w, &h))
            return false;
        break;
    case kGIDebugTextureAtlas0:
    case kGIDebugTextureAtlas1:
    case kGIDebugTextureNone:
        if (!GetCoreAtlasSize(data, &w, &h))
            return false;
        break;
    case kGIDebugTextureInputLighting:
        if (inputSampleCount <= 0)
            return false;
        // Makes a nearly square layout with room for all samples. For 10 samples w is 3 and h is
        // 10 / 3 + 1 = 4, giving 12 texels; for 9 it is also 3 x 4, so at least one texel is left
        // over.
        w = std::max(1, static_cast<int>(std::floor(std::sqrt(static_cast<double>(inputSampleCount)))));
        h = inputSampleCount / w + 1;
        break;
    default:
        return false;
    }
    // The outputs are written only after this check, so a caller's values stay unchanged on
    // failure.
    if (w <= 0 || h <= 0)
        return false;
    *width = w;
    *height = h;
    return true;
}

Hash128 GetGIDebugTextureHash(const Hash128& systemGuid, int type, uint32_t albedoUpdateCounter,
                              uint32_t outputTextureCounter)
{
    // The two halves are both seed and result of the hash calls, so each call folds its value into
    // what came before. The order of the calls is part of the key.
    uint64_t h1 = systemGuid.u64[0];
    uint64_t h2 = systemGuid.u64[1];
    const int32_t typeValue = type;
    SpookyHash::Hash128(&typeValue, sizeof(typeValue), &h1, &h2);
    // Only the counter that concerns the type is mixed in, so an albedo update does not change the
    // key of an atlas view. For kGIDebugTextureNone neither counter takes part.
    if (type == kGIDebugTextureAlbedo || type == kGIDebugTextureEmission)
        SpookyHash::Hash128(&albedoUpdateCounter, sizeof(albedoUpdateCounter), &h1, &h2);
    else if (type == kGIDebugTextureAtlas0 || type == kGIDebugTextureAtlas1 ||
             type == kGIDebugTextureInputLighting)
        SpookyHash::Hash128(&outputTextureCounter, sizeof(outputTextureCounter), &h1, &h2);
    Hash128 hash;
    hash.u64[0] = h1;
    hash.u64[1] = h2;
    return hash;
}

bool ReadGIDebugPixels(int type, const RadiosityData* data, const ColorRGBAf* samples, int sampleCount,
                       std::vector<ColorRGBA32>& pixels)
{
    switch (type)
    {
    case kGIDebugTextureAlbedo:
    case kGIDebugTextureEmission:
    {
        const uint8_t* source = data == nullptr                 ? nullptr
                                : type == kGIDebugTextureAlbedo ? data->PeekAlbedoTextureData()
                                                                : data->PeekEmissionTextureData();
        if (source == nullptr)
            return false;
        // The amount copied is set by the buffer, so pixels must already have the system's output
        // size, which GetGIDebugTextureSize supplies for these two types.
        std::memcpy(pixels.data(), source, pixels.size() * sizeof(ColorRGBA32));
        return true;
    }
    case kGIDebugTextureInputLighting:
        // A negative count turns into a huge unsigned value in the cast and is refused here as
        // well.
        if (samples == nullptr || static_cast<size_t>(sampleCount) > pixels.size())
            return false;
        // Texels behind the last sample keep this default colour; with 10 samples in a 3 x 4
        // texture those are the last two.
        std::fill(pixels.begin(), pixels.end(), ColorRGBA32());
        for (int i = 0; i < sampleCount; ++i)
            pixels[static_cast<size_t>(i)] =
                ConvertColorToRGBA32(samples[i].r, samples[i].g, samples[i].b, 1.0f);
        return true;
    // Atlas types end here too, because their pixels come from the atlas texture in
    // CreateGIDebugTexture.
    default:
        return false;
    }
}

Texture2D* CreateGIDebugTexture(int type, const RadiosityData* data, Texture2D* atlasTexture,
                                int atlasOffsetX, int atlasOffsetY, const ColorRGBAf* samples,
                                int sampleCount)
{
    // Tested up front because GetGIDebugTextureSize does accept this type and would report the
    // atlas size for it.
    if (type == kGIDebugTextureNone)
        return nullptr;
    int w = 0;
    int h = 0;
    if (!GetGIDebugTextureSize(type, data, sampleCount, &w, &h))
        return nullptr;
    std::vector<ColorRGBA32> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    if (type == kGIDebugTextureAtlas0 || type == kGIDebugTextureAtlas1)
    {
        // The atlas texture can be larger than this system's part, so only the w x h block at the
        // given offset is read.
        if (atlasTexture == nullptr ||
            !atlasTexture->GetPixels32Block(atlasOffsetX, atlasOffsetY, w, h, 0, pixels.data(), 0))
            return nullptr;
    }
    else if (!ReadGIDebugPixels(type, data, samples, sampleCount, pixels))
        return nullptr;
    const int usage = type == kGIDebugTextureEmission || type == kGIDebugTextureAtlas0 ? 2 : 0;
    Texture2D* texture = CreateGISystemTexture(
        w, h, kTexFormatRGBA32, usage, FormatString("Orvex GI textype:%d (%dx%d)", type, w, h).c_str());
    if (texture == nullptr)
        return nullptr;
    // Applies to albedo, the second atlas and input lighting. Emission and the first atlas are
    // created with usage 2 and skip this call.
    if (usage == 0)
        texture->SetStoredColorSpaceNoApply(kLinearColorSpace);
    // The pixels go into the texture first and Apply follows, since it acts on what has been set.
    texture->SetPixels32(0, pixels.data(), static_cast<int>(pixels.size()));
    texture->Apply(false, false);
    // Point filtering keeps single texels distinct when the small texture is drawn enlarged. Atlas
    // copies keep the filter mode they were created with.
    if (type != kGIDebugTextureAtlas0 && type != kGIDebugTextureAtlas1)
        texture->SetFilterMode(kPointFilter);
    return texture;
}
