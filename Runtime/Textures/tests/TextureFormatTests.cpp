/*
 * Checks the size arithmetic and the property lookups for texture formats against fixed numbers.
 * The functions under test take plain values and the tests share no state, so each test stands
 * alone. Raw numbers appear beside the named formats to cover values that are not valid formats.
 */
#include <gtest/gtest.h>

#include "Runtime/Textures/Formats/TextureFormat.h"

TEST(TextureFormatTests, ImageSizesFollowTheBlockAndBitRules)
{
    struct Case
    {
        int width, height;
        TextureFormat format;
        int size;
    };
    // Block formats round up to whole blocks: 5x5 DXT1 is 2 * 2 blocks of 8 bytes, 13x13 in 5x5
    // ASTC blocks is 3 * 3 * 16 = 144. ETC_RGB4 follows the bit count instead, 6 * 6 * 4 / 8 = 18,
    // and PVRTC has a minimum of 32.
    const Case cases[] = {
        {1, 1, kTexFormatDXT1, 8},
        {5, 5, kTexFormatDXT1, 32},
        {1, 1, kTexFormatPVRTC_RGB2, 32},
        {1, 1, kTexFormatPVRTC_RGB4, 32},
        {1, 1, kTexFormatETC_RGB4, 8},
        {6, 6, kTexFormatETC_RGB4, 18},
        {13, 13, kTexFormatASTC_RGB_5x5, 144},
        {3, 5, kTexFormatPacked16, 30},
        {3, 5, kTexFormatRGB24, 45},
        {4, 4, kTexFormatETC2_RGBA8, 16},
        {12, 12, kTexFormatASTC_RGBA_12x12, 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculateImageSize(c.width, c.height, c.format), c.size)
            << c.width << "x" << c.height << " format " << c.format;
}

TEST(TextureFormatTests, MipCountsAndChainSizes)
{
    EXPECT_EQ(CalculateMipMapCount3D(0, 0, 0), 0);
    EXPECT_EQ(CalculateMipMapCount3D(1, 1, 1), 1);
    // The largest side decides and is rounded down to a power of two: 1023 gives 10 levels, 1024
    // gives 11.
    EXPECT_EQ(CalculateMipMapCount3D(1023, 1, 1), 10);
    EXPECT_EQ(CalculateMipMapCount3D(1024, 1, 1), 11);
    EXPECT_EQ(CalculateMipMapCount3D(256, 64, 1), 9);
    // 87381 is the pixel count of nine levels, from 65536 down to 1.
    EXPECT_EQ(CalculateImageMipMapSize(256, 256, kTexFormatRGBA32, 9), 4u * 87381u);
    EXPECT_EQ(CalculateImageMipMapSize(256, 256, kTexFormatRGBA32, 0), 0u);
    EXPECT_EQ(CalculateImageMipMapSize(0, 256, kTexFormatRGBA32, 9), 0u);
    EXPECT_EQ(CalculateFullMipChainSize(4, 4, kTexFormatRGBA32), 4u * (16 + 4 + 1));
}

TEST(TextureFormatTests, PredicatesAndLayouts)
{
    EXPECT_FALSE(IsValidTextureFormat(23));
    EXPECT_EQ(GetBytesFromTextureFormat(kTexFormatRGBFloat), 12);
    EXPECT_TRUE(IsValidTextureFormat(60));
    EXPECT_FALSE(IsValidTextureFormat(28));
    // Not valid as a texture format, yet its pixel size of 1 byte is still known below.
    EXPECT_FALSE(IsValidTextureFormat(kTexFormatL8));
    // Compressed formats have no row of single pixels, so the result is 0.
    EXPECT_EQ(GetRowBytesFromWidthAndFormat(10, kTexFormatDXT5), 0);
    EXPECT_EQ(GetRowBytesFromWidthAndFormat(10, kTexFormatARGBFloat), 160);
    EXPECT_EQ(GetBytesFromTextureFormat(kTexFormatABGR32), 4);
    EXPECT_EQ(GetBytesFromTextureFormat(kTexFormatL8), 1);
    EXPECT_EQ(GetBytesFromTextureFormat(999), 0);
    EXPECT_EQ(GetTextureFormatBlockSize(48), 1);
    EXPECT_EQ(GetMinimumTextureMipSizeForFormat(48), 1);
    EXPECT_EQ(GetMinimumTextureMipSizeForFormat(30), 16);
    EXPECT_EQ(GetMinimumTextureMipSizeForFormat(45), 4);
    EXPECT_EQ(GetTextureFormatLayout(9), GetTextureFormatLayout(kTexFormatRGBA32));
    // Green has the six bits from 5 to 10.
    EXPECT_EQ(GetTextureFormatLayout(kTexFormatRGB565)->green.mask, 0x07E0u);
    EXPECT_EQ(GetTextureFormatLayout(kTexFormatARGBFloat)->alpha.shift, 0);
    EXPECT_TRUE(HasAlphaTextureFormat(kTexFormatETC2_RGBA1));
    EXPECT_FALSE(HasAlphaTextureFormat(kTexFormatETC2_RGB));
    EXPECT_TRUE(IsHalfOrDepthRTFormat(13));
    EXPECT_TRUE(IsFloatRTFormat(14));
    EXPECT_FALSE(IsDepthRTFormat(2));
}
