/*
 * Builds the GI textures in a fixed order: create the object, initialise its storage, zero the CPU
 * pixels, then upload them. A failed initialisation destroys the object again, so a caller gets
 * either a finished texture or null.
 */
#include "Runtime/Lighting/GI/GISystemTextures.h"

#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Textures/Texture2D/SharedTextureData.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

namespace
{
constexpr int kAwakeFromCode = 4;
constexpr int kCubeFaceCount = 6;
constexpr int kGITextureHideFlags = 61;
constexpr int kGICubemapFilterMode = 2;

// Unshares the pixel data and zeroes every image of it.
void ZeroPixels(Texture2D& texture)
{
    // Unsharing comes first so that the memset cannot reach pixels another texture still uses, and
    // the data pointer is fetched only afterwards because unsharing may replace it.
    texture.UnshareTextureData();
    SharedTextureData* data = texture.GetPixelData();
    if (data != nullptr && data->GetData() != nullptr)
        std::memset(data->GetData(), 0, data->GetBufferSize());
}
} // namespace

Texture2D* CreateGISystemTexture(int width, int height, int format, int usageMode, const char* name)
{
    Texture2D* texture = Texture2D::CreateFromCode(kAwakeFromCode, kMemBaseObject);
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(kGITextureHideFlags);
    if (!texture->InitTexture(width, height, static_cast<TextureFormat>(format), 0, 1, -1, nullptr))
    {
        // The object already exists here, so returning null alone would leak it.
        DestroyObjectImmediate(texture, 0);
        return nullptr;
    }
    texture->SetName(name);
    texture->SetUsageMode(usageMode);
    ZeroPixels(*texture);
    // Zeroing touches only the CPU copy; applying before it would upload whatever the fresh
    // storage held.
    texture->Apply(false, false);
    return texture;
}

Cubemap* CreateGICubemap(int size, int format, int usageMode, int flags)
{
    Cubemap* cubemap = Cubemap::CreateFromCode(kAwakeFromCode, kMemBaseObject);
    if (cubemap == nullptr)
        return nullptr;
    cubemap->SetHideFlags(kGITextureHideFlags);
    // Only the mipmap bit of `flags` is passed on; other bits have no effect.
    if (!cubemap->InitTexture(size, size, static_cast<TextureFormat>(format), flags & kTextureInitMipMaps,
                              kCubeFaceCount, -1, nullptr))
    {
        DestroyObjectImmediate(cubemap, 0);
        return nullptr;
    }
    cubemap->SetFilterMode(kGICubemapFilterMode);
    cubemap->SetName("Orvex GI cubemap");
    cubemap->SetUsageMode(usageMode);
    ZeroPixels(*cubemap);
    cubemap->Apply(false, false);
    return cubemap;
}

// Both paths return null, so only the logged error tells a failed creation from a successful one.
gikit::Enlighten::IGpuTexture* OrvexGPUTextureAllocator::CreateDynamicCubeMap(int size)
{
    Cubemap* cubemap = CreateGICubemap(size, kTexFormatRGBA32, 2, kTextureInitMipMaps);
    if (cubemap == nullptr)
    {
        ErrorString("Error allocating texture for dynamic cubemap.");
        return nullptr;
    }
    // Nothing refers to the cube map the kit asked for: it goes at once
    // rather than piling up one object per request.
    DestroyObjectImmediate(cubemap, 0);
    return nullptr;
}
