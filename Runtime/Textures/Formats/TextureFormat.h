/*
 * Defines the numbering of pixel formats, the description of a pixel's channels and the small
 * checks that other texture code builds on. A format is a plain 32 bit integer, so it can index
 * tables and be compared by range. Bytes per pixel come from a constant table, and row size
 * follows from them. Sizes of block formats cannot be had that way and come from
 * CalculateImageSize.
 */
#pragma once

#include <cstdint>

// Pixel formats by number. 0-61 index the format tables; ABGR32 and L8 exist
// only inside the pixel conversions and are never stored in a texture.
typedef int32_t TextureFormat;

// The numbers are part of the contract: they index tables, and many functions test ranges of bare
// numbers, so a value may not be moved or reused without following those tests. Some numbers, such
// as 22, 24 to 27 and 37 to 40, have no name here.
enum : TextureFormat
{
    kTexFormatNone = 0,
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatAlpha16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRHalf = 15,
    kTexFormatRGHalf = 16,
    kTexFormatRGBAHalf = 17,
    kTexFormatRFloat = 18,
    kTexFormatRGFloat = 19,
    kTexFormatRGBAFloat = 20,
    kTexFormatPacked16 = 21,
    kTexFormatRGBFloat = 23,
    kTexFormatDXT1Crunched = 28,
    kTexFormatDXT5Crunched = 29,
    // The 2 bpp pair has to stay below the 4 bpp pair, as DecodeCompressedImage tells the bit rate
    // by comparing with PVRTC_RGB4.
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    // The six RGB footprints are followed by the same six with alpha, so a variant with alpha is
    // its RGB number plus 6.
    kTexFormatASTC_RGB_4x4 = 48,
    kTexFormatASTC_RGB_5x5 = 49,
    kTexFormatASTC_RGB_6x6 = 50,
    kTexFormatASTC_RGB_8x8 = 51,
    kTexFormatASTC_RGB_10x10 = 52,
    kTexFormatASTC_RGB_12x12 = 53,
    kTexFormatASTC_RGBA_4x4 = 54,
    kTexFormatASTC_RGBA_5x5 = 55,
    kTexFormatASTC_RGBA_6x6 = 56,
    kTexFormatASTC_RGBA_8x8 = 57,
    kTexFormatASTC_RGBA_10x10 = 58,
    kTexFormatASTC_RGBA_12x12 = 59,
    // One more than the highest table index, 61; it is the length of the bytes per pixel table.
    kTexFormatTotalCount = 62,

    // Kept far above the table range, so code that indexes by format has to handle these two
    // separately.
    kTexFormatABGR32 = 1000,
    kTexFormatL8 = 1001,
};

// Short names as the texture code spells them.
constexpr TextureFormat Alpha8 = kTexFormatAlpha8, ARGB4444 = kTexFormatARGB4444, RGB24 = kTexFormatRGB24,
                        RGBA32 = kTexFormatRGBA32, ARGB32 = kTexFormatARGB32, ARGBFloat = kTexFormatARGBFloat,
                        RGB565 = kTexFormatRGB565, BGR24 = kTexFormatBGR24, Alpha16 = kTexFormatAlpha16,
                        DXT1 = kTexFormatDXT1, DXT3 = kTexFormatDXT3, DXT5 = kTexFormatDXT5,
                        RGBA4444 = kTexFormatRGBA4444, BGRA32 = kTexFormatBGRA32, RHalf = kTexFormatRHalf,
                        RGHalf = kTexFormatRGHalf, RGBAHalf = kTexFormatRGBAHalf, RFloat = kTexFormatRFloat,
                        RGFloat = kTexFormatRGFloat, RGBAFloat = kTexFormatRGBAFloat,
                        Packed16 = kTexFormatPacked16, RGBFloat = kTexFormatRGBFloat,
                        PVRTC2_RGB = kTexFormatPVRTC_RGB2, PVRTC2_RGBA = kTexFormatPVRTC_RGBA2,
                        PVRTC4_RGB = kTexFormatPVRTC_RGB4, PVRTC4_RGBA = kTexFormatPVRTC_RGBA4,
                        ETC1_RGB = kTexFormatETC_RGB4, ATC_RGB = kTexFormatATC_RGB4,
                        ATC_RGBA = kTexFormatATC_RGBA8, EAC_R11 = kTexFormatEAC_R,
                        EAC_R11_SIGNED = kTexFormatEAC_R_SIGNED, EAC_RG11 = kTexFormatEAC_RG,
                        EAC_RG11_SIGNED = kTexFormatEAC_RG_SIGNED, ETC2_RGB8 = kTexFormatETC2_RGB,
                        ETC2_RGB8A1 = kTexFormatETC2_RGBA1, ETC2_RGBA8 = kTexFormatETC2_RGBA8,
                        ASTC_4x4_RGB = kTexFormatASTC_RGB_4x4, ASTC_5x5_RGB = kTexFormatASTC_RGB_5x5,
                        ASTC_6x6_RGB = kTexFormatASTC_RGB_6x6, ASTC_8x8_RGB = kTexFormatASTC_RGB_8x8,
                        ASTC_10x10_RGB = kTexFormatASTC_RGB_10x10, ASTC_12x12_RGB = kTexFormatASTC_RGB_12x12,
                        ASTC_4x4_RGBA = kTexFormatASTC_RGBA_4x4, ASTC_5x5_RGBA = kTexFormatASTC_RGBA_5x5,
                        ASTC_6x6_RGBA = kTexFormatASTC_RGBA_6x6, ASTC_8x8_RGBA = kTexFormatASTC_RGBA_8x8,
                        ASTC_10x10_RGBA = kTexFormatASTC_RGBA_10x10,
                        ASTC_12x12_RGBA = kTexFormatASTC_RGBA_12x12, ABGR32 = kTexFormatABGR32,
                        L8 = kTexFormatL8;

// The channel layout of a pixel. Integer kinds describe each channel as
// (bits, shift, mask) of the pixel read as a little-endian integer; float and
// half kinds as (present, element index, 1 << element index).
enum TextureFormatLayoutKind : int32_t
{
    kLayoutInteger = 1,
    kLayoutFloat = 0x100,
    kLayoutHalf = 0x10000,
};

// For RGB565 green is {6, 5, 0x07E0}: (pixel & 0x07E0) >> 5 gives 0 to 63. In a float or half
// layout {1, 3, 8} means present, as element 3. All zeros means the format lacks the channel.
struct TextureFormatChannel
{
    int32_t bits;
    int32_t shift;
    uint32_t mask;
};

struct TextureFormatLayout
{
    int32_t kind;
    int32_t bytesPerPixel;
    // Initialisers depend on this order, with alpha ahead of the colours. None of the records in
    // the layout table uses luminance.
    TextureFormatChannel luminance, alpha, red, green, blue;
};
// Two words for kind and size plus five channels of three words each; the check fails if a field
// is added or padding appears.
static_assert(sizeof(TextureFormatLayout) == 17 * 4, "a layout is 17 words");

// Bytes per pixel of the formats 0-61 (0 for the block-compressed ones).
inline constexpr int32_t kTextureFormatBytesPerPixel[kTexFormatTotalCount] = {
    0,  1, 2, 3,  4, 4, 16, 2, 3, 2, // 0-9
    0,  0, 0, 2,  4, 2, 4,  8, 4, 8, // 10-19
    16, 2, 0, 12, 0, 0, 0,  0, 0, 0, // 20-29
    0,  0, 0, 0,  0, 0, 0,  0, 0, 0, // 30-39
    0,  0, 0, 0,  0, 0, 0,  0, 0, 0, // 40-49
    0,  0, 0, 0,  0, 0, 0,  0, 0, 0, // 50-59
    0,  0,                           // 60-61
};

// The checks below run once per texel in the pixel writers, so they are
// inline here rather than calls.
inline int GetBytesFromTextureFormat(TextureFormat format)
{
    // The type is signed, so both ends are tested before indexing; the two formats from 1000 up
    // are answered separately below.
    if (format >= 0 && format < kTexFormatTotalCount)
        return kTextureFormatBytesPerPixel[format];
    if (format == kTexFormatABGR32)
        return 4;
    if (format == kTexFormatL8)
        return 1;
    // An unknown number yields 0, the same answer as a block format, so 0 alone does not tell them
    // apart.
    return 0;
}

inline int GetRowBytesFromWidthAndFormat(int width, TextureFormat format)
{
    // Rows are tightly packed, with no alignment: 5 pixels of RGB24 take 15 bytes. Block formats
    // give 0.
    return width * GetBytesFromTextureFormat(format);
}

// The result is never null and points into a constant table, so the caller neither frees nor
// changes it.
const TextureFormatLayout* GetTextureFormatLayout(TextureFormat format);
// Bytes of a single level; block formats include their minimum size, so a tiny image can take more
// than its pixel count suggests.
int CalculateImageSize(int width, int height, TextureFormat format);
// Levels down to 1 x 1 x 1, counting the full size as the first.
int CalculateMipMapCount3D(int width, int height, int depth);
// Sum of mipCount levels starting at the given size; 0 if an axis is 0 or the count is not
// positive. A count beyond the 1 x 1 level keeps adding levels of the smallest size.
uint32_t CalculateImageMipMapSize(int width, int height, TextureFormat format, int mipCount);
// Treats the image as flat, with a depth of 1.
uint32_t CalculateFullMipChainSize(int width, int height, TextureFormat format);
// In pixels, one number for both axes, and never below 1.
int GetMinimumTextureMipSizeForFormat(TextureFormat format);
int GetTextureFormatBlockSize(TextureFormat format);
bool IsValidTextureFormat(TextureFormat format);
bool HasAlphaTextureFormat(TextureFormat format);
inline bool IsHalfFormat(TextureFormat format)
{
    // RHalf, RGHalf and RGBAHalf are adjacent, so a range is enough.
    return format >= 15 && format <= 17;
}

inline bool IsFloatFormat(TextureFormat format)
{
    // The float formats are scattered over the numbering (6, 18 to 20, 23), so they are listed one
    // by one.
    return format == 6 || format == 18 || format == 19 || format == 20 || format == 23;
}

// Block-compressed formats: DXT, crunched DXT, PVRTC, ETC, ATC, EAC and ASTC.
inline bool IsCompressedTextureFormat(TextureFormat format)
{
    // IsCompressedFormatUnsupported spells out the same three ranges; a new block format has to be
    // added in both places.
    return (format >= 10 && format <= 12) || (format >= 28 && format <= 36) || (format >= 41 && format <= 59);
}

bool IsASTCTextureFormat(TextureFormat format);

// The formats an image can hold pixels in: 1-8, 13-21, 23 and ABGR32.
inline bool IsUncompressedImageFormat(TextureFormat format)
{
    // Alpha16 (9) is left out although it has 2 bytes per pixel, so a nonzero pixel size is no
    // substitute for this test.
    return (format >= 1 && format <= 8) || (format >= 13 && format <= 21) || format == 23 ||
           format == kTexFormatABGR32;
}
inline int GetImageDataPadding()
{
    return 16;
}

// Over render-texture format numbers.
bool IsDepthRTFormat(int rtFormat);
bool IsHalfOrDepthRTFormat(int rtFormat);
bool IsFloatRTFormat(int rtFormat);
