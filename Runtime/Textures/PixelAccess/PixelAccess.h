#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Textures/Formats/TextureFormat.h"
#include "Runtime/Textures/Image/Image.h"

// Per-texel reads and writes of one mip level's pixels. Unsupported formats
// report an error; reads then answer (0, 0, 0, 0).
ColorRGBAf GetPixelColor(const uint8_t* texel, TextureFormat format);
ColorRGBA32 GetPixelColor32(const uint8_t* texel, TextureFormat format);
void SetPixelColor(uint8_t* texel, const ColorRGBAf& color, TextureFormat format);
void SetPixelBytes(uint8_t* texel, const ColorRGBA32& color, TextureFormat format);

// clamp true clamps coordinates to the edge, false repeats the image.
int AddressTexel(int p, int size, bool clamp);
void SetImagePixel(const ImageReference& image, int x, int y, bool clamp, const ColorRGBAf& color);
// SetImagePixel on the level an ImageReference(width, height, rowBytes,
// format, data) would view, without making the view. Inline: it runs once per
// texel, and a caller that already knows the level's sizes drops the checks.
inline void SetLevelPixel(uint8_t* data, int width, int height, int rowBytes, TextureFormat format, int x,
                          int y, bool clamp, const ColorRGBAf& color)
{
    // What an ImageReference of the level would hold a view of.
    if (data == nullptr || width <= 0 || height <= 0 || !IsUncompressedImageFormat(format))
        return;
    // A texel inside the image addresses itself in either mode.
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(width))
        x = AddressTexel(x, width, clamp);
    if (static_cast<unsigned>(y) >= static_cast<unsigned>(height))
        y = AddressTexel(y, height, clamp);
    SetPixelColor(data + static_cast<std::intptr_t>(y) * rowBytes + x * GetBytesFromTextureFormat(format),
                  color, format);
}
// No addressing: coordinates outside the image answer (0, 0, 0, 0).
ColorRGBAf GetImagePixel(const ImageReference& image, int x, int y);
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, TextureFormat format, bool clamp,
                                 float u, float v);
ColorRGBAf GetCompressedPixel(const uint8_t* data, int width, int height, TextureFormat format, bool clamp,
                              int x, int y);

bool GetImageBlock(const uint8_t* data, int width, int height, TextureFormat format, int x, int y,
                   int blockWidth, int blockHeight, ColorRGBAf* out);
bool GetImageBlock32(const uint8_t* data, int width, int height, TextureFormat format, int x, int y,
                     int blockWidth, int blockHeight, ColorRGBA32* out);
bool SetImageBlock(uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth,
                   int blockHeight, int colorCount, const ColorRGBAf* colors);

// The RGBA32 pixels of the blocks that cover a region of a compressed image,
// in a TempAlloc buffer the caller frees. Texel (tx, ty) of the texture is at
// ((tx - originX) + (ty - originY) * stride) * 4 bytes.
struct DecodedRegion
{
    uint8_t* pixels = nullptr;
    int stride = 0;
    int originX = 0;
    int originY = 0;
};
DecodedRegion DecodeCompressedRegion(const uint8_t* data, int width, int height, TextureFormat format, int x,
                                     int y, int regionWidth, int regionHeight);
void FreeDecodedRegion(DecodedRegion& region);

// (multiplier, exponent, offset, 0) of a texture's encoded range.
void GetTextureDecodeValues(int usageMode, bool linear, float out[4]);
void GetTextureDecodeValuesForIntensity(int usageMode, bool linear, float intensity, float out[4]);
