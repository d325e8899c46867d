/*
 * Answers questions about pixel formats: channel layout, bytes needed for an image or mip chain,
 * smallest sizes and membership in format groups. The mip chain functions build on
 * CalculateImageSize, which computes block formats itself and leaves the rest to the bytes per
 * pixel table in the header. Apart from constant tables there is no state, so calls may come in
 * any order. Many tests use bare format numbers, so a change to the numbering has to be carried
 * through here.
 */
#include "Runtime/Textures/Formats/TextureFormat.h"

#include <algorithm>

namespace
{
constexpr TextureFormatChannel kNone = {0, 0, 0};

// The initialisers list luminance, alpha, red, green, blue. The 16 bit names read from the top
// bits down (ARGB4444 has alpha at shift 12), while the 24 and 32 bit names follow memory order
// (ARGB32 has alpha at shift 0, the first byte).
struct LayoutRecord
{
    TextureFormat format;
    TextureFormatLayout layout;
};

// In the order of the layout table; every format without a record of its own
// reads as RGBA32.
const LayoutRecord kLayouts[18] = {
    {kTexFormatAlpha8, {kLayoutInteger, 1, kNone, {8, 0, 0xFF}, kNone, kNone, kNone}},
    {kTexFormatRGB565, {kLayoutInteger, 2, kNone, kNone, {5, 11, 0xF800}, {6, 5, 0x07E0}, {5, 0, 0x001F}}},
    {kTexFormatRGBA4444,
     {kLayoutInteger, 2, kNone, {4, 0, 0x000F}, {4, 12, 0xF000}, {4, 8, 0x0F00}, {4, 4, 0x00F0}}},
    {kTexFormatARGB4444,
     {kLayoutInteger, 2, kNone, {4, 12, 0xF000}, {4, 8, 0x0F00}, {4, 4, 0x00F0}, {4, 0, 0x000F}}},
    {kTexFormatRGB24, {kLayoutInteger, 3, kNone, kNone, {8, 0, 0xFF}, {8, 8, 0xFF00}, {8, 16, 0xFF0000}}},
    {kTexFormatBGR24, {kLayoutInteger, 3, kNone, kNone, {8, 16, 0xFF0000}, {8, 8, 0xFF00}, {8, 0, 0xFF}}},
    {kTexFormatRGBA32,
     {kLayoutInteger, 4, kNone, {8, 24, 0xFF000000}, {8, 0, 0xFF}, {8, 8, 0xFF00}, {8, 16, 0xFF0000}}},
    {kTexFormatABGR32,
     {kLayoutInteger, 4, kNone, {8, 0, 0xFF}, {8, 24, 0xFF000000}, {8, 16, 0xFF0000}, {8, 8, 0xFF00}}},
    {kTexFormatARGB32,
     {kLayoutInteger, 4, kNone, {8, 0, 0xFF}, {8, 8, 0xFF00}, {8, 16, 0xFF0000}, {8, 24, 0xFF000000}}},
    {kTexFormatBGRA32,
     {kLayoutInteger, 4, kNone, {8, 24, 0xFF000000}, {8, 16, 0xFF0000}, {8, 8, 0xFF00}, {8, 0, 0xFF}}},
    {kTexFormatRHalf, {kLayoutHalf, 2, kNone, kNone, {1, 0, 1}, kNone, kNone}},
    {kTexFormatRGHalf, {kLayoutHalf, 4, kNone, kNone, {1, 0, 1}, {1, 1, 2}, kNone}},
    {kTexFormatRGBAHalf, {kLayoutHalf, 8, kNone, {1, 3, 8}, {1, 0, 1}, {1, 1, 2}, {1, 2, 4}}},
    {kTexFormatRFloat, {kLayoutFloat, 4, kNone, kNone, {1, 0, 1}, kNone, kNone}},
    {kTexFormatRGFloat, {kLayoutFloat, 8, kNone, kNone, {1, 0, 1}, {1, 1, 2}, kNone}},
    {kTexFormatRGBFloat, {kLayoutFloat, 12, kNone, kNone, {1, 0, 1}, {1, 1, 2}, {1, 2, 4}}},
    {kTexFormatRGBAFloat, {kLayoutFloat, 16, kNone, {1, 3, 8}, {1, 0, 1}, {1, 1, 2}, {1, 2, 4}}},
    {kTexFormatARGBFloat, {kLayoutFloat, 16, kNone, {1, 0, 1}, {1, 1, 2}, {1, 2, 4}, {1, 3, 8}}},
};

int Blocks(int w, int h, int n)
{
    // Rounds up on both axes, so a partly covered block counts in full: 5 x 5 with n = 4 gives 2 *
    // 2 = 4 blocks.
    return ((w + n - 1) / n) * ((h + n - 1) / n);
}

int HighestBit(uint32_t v)
{
    // __builtin_clz is undefined for 0, hence the separate answer; -1 also makes the mip count of
    // an all-zero size come out as 0.
    return v == 0 ? -1 : 31 - __builtin_clz(v);
}
} // namespace

const TextureFormatLayout* GetTextureFormatLayout(TextureFormat format)
{
    for (const LayoutRecord& record : kLayouts)
        if (record.format == format)
            return &record.layout;
    // Index 6 is the RGBA32 record. Inserting a record before it would silently change the
    // fallback. Block formats land here too, so a result does not prove that a format has plain
    // pixels.
    return &kLayouts[6].layout;
}

int CalculateImageSize(int width, int height, TextureFormat format)
{
    const int w = width, h = height;
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatATC_RGB4:
        return 8 * Blocks(w, h, 4);
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatATC_RGBA8:
        return 16 * Blocks(w, h, 4);
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
        // The size is raised to 16 x 8 pixels at 2 bpp and 8 x 8 at 4 bpp. Both come to 32 bytes,
        // so a 1 x 1 mip level still takes four 8 byte blocks.
        return (std::max(h, 8) * std::max(w, 16) * 2 + 7) / 8;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        return (std::max(h, 8) * std::max(w, 8) * 4 + 7) / 8;
    case kTexFormatETC_RGB4:
    case kTexFormatEAC_R:
    case kTexFormatEAC_R_SIGNED:
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1:
        // The minimum is one 4 x 4 block: 8 bytes at 4 bits per pixel here, 16 bytes at 8 bits per
        // pixel in the next group.
        return (std::max(h, 4) * std::max(w, 4) * 4 + 7) / 8;
    case kTexFormatEAC_RG:
    case kTexFormatEAC_RG_SIGNED:
    case kTexFormatETC2_RGBA8:
        return (std::max(h, 4) * std::max(w, 4) * 8 + 7) / 8;
    case kTexFormatPacked16:
        return w * h * 2;
    case 48:
    case 54:
        // An ASTC block takes 16 bytes whatever its footprint. The RGB and RGBA variants share a
        // size, so each pair of numbers differs by 6.
        return 16 * Blocks(w, h, 4);
    case 49:
    case 55:
        return 16 * Blocks(w, h, 5);
    case 50:
    case 56:
        return 16 * Blocks(w, h, 6);
    case 51:
    case 57:
        return 16 * Blocks(w, h, 8);
    case 52:
    case 58:
        return 16 * Blocks(w, h, 10);
    case 53:
    case 59:
        return 16 * Blocks(w, h, 12);
    default:
        // Formats with 0 bytes per pixel in the table, among them crunched DXT, get size 0 here.
        return h * GetRowBytesFromWidthAndFormat(w, format);
    }
}

int CalculateMipMapCount3D(int width, int height, int depth)
{
    // The longest axis decides: 256 x 64 x 1 has highest bit 8 and so 9 levels. A size that is no
    // power of two rounds down, so 5 gives 3 levels (5, 2, 1).
    int highest =
        std::max({HighestBit(static_cast<uint32_t>(width)), HighestBit(static_cast<uint32_t>(height)),
                  HighestBit(static_cast<uint32_t>(depth))});
    return highest + 1;
}

uint32_t CalculateImageMipMapSize(int width, int height, TextureFormat format, int mipCount)
{
    // Without this test a zero axis would be raised to 1 in the loop and be counted as a real
    // image.
    if (width == 0 || height == 0 || mipCount <= 0)
        return 0;
    uint32_t total = 0;
    for (int i = 0; i < mipCount; ++i)
    {
        // Shifting a 32 bit int by 32 or more is undefined, and from level 31 on the result is 1
        // anyway. An axis that reaches 1 stays there: an 8 x 8 DXT1 chain of 4 levels takes 32 + 8
        // + 8 + 8 = 56 bytes.
        int w = i < 31 ? std::max(1, width >> i) : 1;
        int h = i < 31 ? std::max(1, height >> i) : 1;
        total += static_cast<uint32_t>(CalculateImageSize(w, h, format));
    }
    return total;
}

uint32_t CalculateFullMipChainSize(int width, int height, TextureFormat format)
{
    return CalculateImageMipMapSize(width, height, format, CalculateMipMapCount3D(width, height, 1));
}

int GetMinimumTextureMipSizeForFormat(TextureFormat format)
{
    // PVRTC needs its own answer because GetTextureFormatBlockSize gives 1 for it. 16 and 8 match
    // the width minimums in CalculateImageSize.
    if (format == 30 || format == 31)
        return 16;
    if (format == 32 || format == 33)
        return 8;
    return GetTextureFormatBlockSize(format);
}

int GetTextureFormatBlockSize(TextureFormat format)
{
    // Covers only the formats with 4 x 4 blocks by number. PVRTC, crunched DXT and ASTC answer 1;
    // the ASTC block edge comes from GetASTCFootprint.
    if ((format >= 10 && format <= 12) || (format >= 34 && format <= 36) || (format >= 41 && format <= 47))
        return 4;
    return 1;
}

bool IsValidTextureFormat(TextureFormat format)
{
    // Narrower than the enum: crunched DXT (28, 29), RGBFloat (23) and the conversion-only formats
    // from 1000 up are refused.
    return (format >= 1 && format <= 22) || (format >= 30 && format <= 36) || (format >= 41 && format <= 61);
}

bool HasAlphaTextureFormat(TextureFormat format)
{
    switch (format)
    {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 9:
    case 11:
    case 12:
    case 13:
    case 14:
    case 17:
    case 20:
    case 31:
    case 33:
    case 36:
    case 46:
    case 47:
        return true;
    default:
        // The second six ASTC numbers are the RGBA variants; they differ from the first six in
        // this answer, not in size.
        return format >= 54 && format <= 59;
    }
}

bool IsASTCTextureFormat(TextureFormat format)
{
    return format >= 48 && format <= 59;
}

bool IsDepthRTFormat(int rtFormat)
{
    return rtFormat == 1 || rtFormat == 3;
}

bool IsHalfOrDepthRTFormat(int rtFormat)
{
    // Contains both depth numbers, so true here does not rule out depth; IsDepthRTFormat tells the
    // two apart.
    return rtFormat == 1 || rtFormat == 2 || rtFormat == 3 || rtFormat == 13 || rtFormat == 15;
}

bool IsFloatRTFormat(int rtFormat)
{
    // Shares no number with the half or depth group above.
    return rtFormat == 11 || rtFormat == 12 || rtFormat == 14;
}
