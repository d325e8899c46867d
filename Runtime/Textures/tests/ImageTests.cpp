/*
 * Runs the image functions on small buffers whose results can be worked out by hand. Most tests
 * wrap a local array in an ImageReference, which carries size, row bytes and format but leaves the
 * memory to the caller, then call one operation and look at the array itself. PixelImage, which
 * holds its own buffer, is covered at the end. Destinations are often filled with a marker such as
 * 0xEE or 0x1111, so that untouched bytes can be told from written ones. Where an operation is
 * refused, the expected log message has to be registered before the call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Textures/Image/Image.h"
#include "Testing/LogCapture.h"

TEST(ImageTests, ReferencesKeepDataOnlyForUncompressedPositiveImages)
{
    uint8_t pixels[64] = {};
    EXPECT_FALSE(ImageReference(4, 4, 8, kTexFormatDXT1, pixels).IsValid());
    EXPECT_FALSE(ImageReference(0, 4, 16, kTexFormatRGBA32, pixels).IsValid());
    EXPECT_FALSE(ImageReference(4, 4, 16, kTexFormatL8, pixels).IsValid());
    EXPECT_TRUE(ImageReference(4, 4, 16, kTexFormatABGR32, pixels).IsValid());

    ImageReference image(8, 8, 8, kTexFormatAlpha8, pixels);
    // The start is clamped to the image first and the size then limited to what is left. Column -5
    // becomes 0 and width 10 becomes 8, not 5; from row 2 on, 6 of the 100 rows remain. The data
    // therefore begins 2 * 8 = 16 bytes in.
    ImageReference clipped = image.ClipImage(-5, 2, 10, 100);
    EXPECT_EQ(clipped.GetWidth(), 8);
    EXPECT_EQ(clipped.GetHeight(), 6);
    EXPECT_EQ(clipped.GetImageData(), pixels + 16);
    // A start beyond the right edge gives an empty image rather than a negative width.
    EXPECT_EQ(image.ClipImage(9, 0, 4, 4).GetWidth(), 0);
}

TEST(ImageTests, CopyBlitCopiesTheOverlappingArea)
{
    std::vector<uint8_t> source(16), destination(16, 0xEE);
    for (int i = 0; i < 16; ++i)
        source[i] = static_cast<uint8_t>(i);
    BlitImage(ImageReference(2, 8, 2, kTexFormatAlpha8, destination.data()),
              ImageReference(4, 4, 4, kTexFormatAlpha8, source.data()), ImageBlitMode::Copy);
    // The overlap of 2 x 8 and 4 x 4 is 2 wide and 4 high, so the first two bytes of each source
    // row arrive and the last four destination rows keep their marker.
    const std::vector<uint8_t> expected = {0,    1,    4,    5,    8,    9,    12,   13,
                                           0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(destination, expected);
}

TEST(ImageTests, ScalingBlitsSampleAtFixedPointPositions)
{
    // Bilinear 4 x 1 to 2 x 1: x = 0.5 and 2.5, the averages of the pairs.
    const uint8_t source[16] = {0, 10, 20, 30, 100, 110, 120, 130, 7, 8, 9, 10, 200, 210, 220, 231};
    uint8_t destination[8] = {};
    BlitImage(ImageReference(2, 1, 8, kTexFormatRGBA32, destination),
              ImageReference(4, 1, 16, kTexFormatRGBA32, const_cast<uint8_t*>(source)),
              ImageBlitMode::Bilinear);
    // The first pair averages exactly, (0 + 100) / 2 = 50. The second shows that fractions are
    // dropped: (7 + 200) / 2 = 103.5 gives 103 and (10 + 231) / 2 = 120.5 gives 120.
    const uint8_t expected[8] = {50, 60, 70, 80, 103, 109, 114, 120};
    EXPECT_EQ(std::memcmp(destination, expected, 8), 0);

    // Bilinear 2 x 1 to 3 x 1 samples x = 0, 0.5 and 1.
    const uint8_t two[2] = {0, 200};
    uint8_t three[3] = {};
    BlitImage(ImageReference(3, 1, 3, kTexFormatAlpha8, three),
              ImageReference(2, 1, 2, kTexFormatAlpha8, const_cast<uint8_t*>(two)), ImageBlitMode::Bilinear);
    EXPECT_EQ(three[0], 0);
    EXPECT_EQ(three[1], 100);
    EXPECT_EQ(three[2], 200);

    // Packed16 pixels are copied whole by their own 2-byte size.
    const uint16_t packed[4] = {0x1111, 0x2222, 0x3333, 0x4444};
    uint16_t packedOut[2] = {};
    BlitImage(ImageReference(2, 1, 4, kTexFormatPacked16, packedOut),
              ImageReference(4, 1, 8, kTexFormatPacked16, const_cast<uint16_t*>(packed)),
              ImageBlitMode::Point);
    // Halving the width takes one source pixel for every two, and the sample falls on the second
    // of each pair: index 1, then index 3.
    EXPECT_EQ(packedOut[0], 0x2222);
    EXPECT_EQ(packedOut[1], 0x4444);

    // Point 4 x 4 RGB565 to 8 x 8 RGB24 works in the wider image's format.
    uint16_t words[16];
    // Odd pixels are pure red and even ones pure blue, so neighbours cannot be confused.
    for (int i = 0; i < 16; ++i)
        words[i] = i % 2 ? 0xF800 : 0x001F;
    std::vector<uint8_t> rgb(8 * 8 * 3, 0);
    BlitImage(ImageReference(8, 8, 24, kTexFormatRGB24, rgb.data()),
              ImageReference(4, 4, 8, kTexFormatRGB565, words), ImageBlitMode::Point);
    // At double size the destination pixels 0 and 1 both come from blue source pixel 0, and pixel
    // 2, at byte 6, from red source pixel 1.
    EXPECT_EQ(rgb[0], 0);
    EXPECT_EQ(rgb[2], 255);
    EXPECT_EQ(rgb[3 * 2], 255);
    EXPECT_EQ(rgb[3 * 2 + 2], 0);
}

TEST(ImageTests, HighQualityConvertsThroughWorkingTemporaries)
{
    // ARGB4444 to RGB565: converted to ARGB32, resized, converted back; a
    // flat image stays flat.
    std::vector<uint16_t> source(8 * 8, 0xF0F0); // A 15, R 0, G 15, B 0
    std::vector<uint16_t> destination(4 * 4, 0x1234);
    BlitImage(ImageReference(4, 4, 8, kTexFormatRGB565, destination.data()),
              ImageReference(8, 8, 16, kTexFormatARGB4444, source.data()), ImageBlitMode::HighQuality);
    for (uint16_t word : destination)
        EXPECT_EQ(word, 0x07E0);

    std::vector<float> floats(4 * 4 * 4, 0.25f), resized(2 * 2 * 4, 0.0f);
    BlitImage(ImageReference(2, 2, 32, kTexFormatRGBAFloat, resized.data()),
              ImageReference(4, 4, 64, kTexFormatRGBAFloat, floats.data()), ImageBlitMode::HighQuality);
    // A constant image keeps its value only if the filter weights add up to 1; the tolerance
    // allows for float rounding in that sum.
    EXPECT_NEAR(resized[0], 0.25f, 1e-6f);
}

TEST(ImageTests, FloatBlitsConvertAndScaleOnlyFourFloatImages)
{
    const uint8_t argb[4] = {255, 255, 0, 51};
    uint16_t half[4] = {};
    BlitImage(ImageReference(1, 1, 8, kTexFormatRGBAHalf, half),
              ImageReference(1, 1, 4, kTexFormatARGB32, const_cast<uint8_t*>(argb)), ImageBlitMode::Copy);
    // 0x3C00 is 1.0 as a half float. Alpha, first in ARGB32, moves to the last place, so half[0]
    // is the red 255 and half[3] the alpha 255.
    EXPECT_EQ(half[0], 0x3C00);
    EXPECT_EQ(half[1], 0x0000);
    EXPECT_EQ(half[3], 0x3C00);

    float four[2 * 4] = {0, 0, 0, 0, 1, 1, 1, 1};
    float one[4] = {};
    BlitImage(ImageReference(1, 1, 16, kTexFormatRGBAFloat, one),
              ImageReference(2, 1, 32, kTexFormatRGBAFloat, four), ImageBlitMode::Bilinear);
    EXPECT_FLOAT_EQ(one[0], 0.5f);

    uint16_t halves[8] = {};
    uint16_t halfOut[4] = {0x1111, 0x1111, 0x1111, 0x1111};
    LogCapture capture;
    // The first blit below has equal formats that are not RGBA float, the second has two different
    // ones, and each is refused with its own message.
    capture.Expect("Bilinear floating-point blitter is only supported for RGBA float formats");
    capture.Expect("Bilinear floating-point blitter is not supported for different pixel formats");
    BlitImage(ImageReference(1, 1, 8, kTexFormatRGBAHalf, halfOut),
              ImageReference(2, 1, 16, kTexFormatRGBAHalf, halves), ImageBlitMode::Bilinear);
    BlitImage(ImageReference(1, 1, 16, kTexFormatRGBAFloat, one),
              ImageReference(2, 1, 16, kTexFormatRGBAHalf, halves), ImageBlitMode::Bilinear);
    // The refused blit has to leave its destination alone.
    EXPECT_EQ(halfOut[0], 0x1111);
}

TEST(ImageTests, ClearWritesOnlyTheMaskedChannels)
{
    const uint8_t orange[4] = {255, 128, 0, 0x80};
    uint16_t word = 0x0000;
    ImageReference rgb565(1, 1, 2, kTexFormatRGB565, &word);
    ClearImage(rgb565, orange, kClearImageColor);
    // Red 255 becomes 31 << 11 = 0xF800 and green 128 becomes 32 << 5 = 0x0400, together 0xFC00.
    EXPECT_EQ(word, 0xFC00);
    word = 0x1234;
    ClearImage(rgb565, orange, kClearImageAlpha);
    // RGB565 has no alpha bits, so a clear of alpha alone changes nothing.
    EXPECT_EQ(word, 0x1234);

    uint16_t argb4444 = 0x0123;
    ClearImage(ImageReference(1, 1, 2, kTexFormatARGB4444, &argb4444), orange, kClearImageAlpha);
    // Alpha 0x80 shrinks to the nibble 8 and replaces just the top four bits; the colour 0x123
    // stays.
    EXPECT_EQ(argb4444, 0x8123);

    uint8_t rgb24[6] = {1, 2, 3, 4, 5, 6};
    ClearImage(ImageReference(2, 1, 6, kTexFormatRGB24, rgb24), orange, kClearImageColor | kClearImageAlpha);
    // Bytes 3 and 4 belong to the second pixel, which shows that the clear goes on past the first.
    EXPECT_EQ(rgb24[3], 255);
    EXPECT_EQ(rgb24[4], 128);

    uint16_t half[4] = {1, 2, 3, 4};
    LogCapture capture;
    capture.Expect("Clearing float images not supported in player");
    ClearImage(ImageReference(1, 1, 8, kTexFormatRGBAHalf, half), orange, kClearImageColor);
    EXPECT_EQ(half[0], 1);
}

TEST(ImageTests, FlipMipMapsPaddingAndBorders)
{
    uint8_t rows[3 * 2] = {1, 2, 3, 4, 5, 6};
    FlipVertically(ImageReference(2, 3, 2, kTexFormatAlpha8, rows));
    // With three rows the outer two change places and the middle one stays.
    const uint8_t flipped[6] = {5, 6, 3, 4, 1, 2};
    EXPECT_EQ(std::memcmp(rows, flipped, 6), 0);

    // The caller provides room for the whole chain, level after level: 16 bytes for 4 x 4, 4 for 2
    // x 2 and 1 for 1 x 1.
    std::vector<uint8_t> chain(16 + 4 + 1, 0xEE);
    for (int i = 0; i < 16; ++i)
        chain[i] = static_cast<uint8_t>(i * 16);
    CreateMipMap(chain.data(), 4, 4, 1, kTexFormatAlpha8);
    // The first pixel of the second level averages source pixels 0, 1, 4 and 5, which is 160 / 4 =
    // 40.
    EXPECT_EQ(chain[16], (0 + 16 + 64 + 80) / 4);
    EXPECT_NE(chain[20], 0xEE);

    // A volume halves each slice pair and averages the two results.
    std::vector<uint8_t> volume = {0, 0, 0, 0, 100, 100, 100, 100, 0xEE};
    CreateMipMap(volume.data(), 2, 2, 2, kTexFormatAlpha8);
    // The slices reduce to 0 and 100, and their average 50 is the single pixel of the next level,
    // right after the 8 source bytes.
    EXPECT_EQ(volume[8], 50);

    const uint8_t blocks[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    std::vector<uint8_t> padded(8 * 4, 0xEE);
    // A 4 x 4 ETC image is one block of 8 bytes, and 8 x 8 is four of them, 32 bytes. The source
    // block comes first and the other three are set to zero instead of keeping the marker.
    PadCompressedImage(kTexFormatETC_RGB4, blocks, 4, 4, padded.data(), 8, 8, true);
    EXPECT_EQ(padded[7], 1);
    EXPECT_EQ(padded[8], 0);
    EXPECT_EQ(padded[31], 0);

    uint8_t image[3 * 3] = {1, 2, 0, 3, 4, 0, 0, 0, 0};
    ReplicateImageBorder(ImageReference(3, 3, 3, kTexFormatAlpha8, image), 2, 2);
    // Only the top left 2 x 2 pixels are valid. Column 2 repeats column 1 and row 2 repeats row 1,
    // so the corner takes the 4 of the last valid pixel.
    const uint8_t replicated[9] = {1, 2, 2, 3, 4, 4, 3, 4, 4};
    EXPECT_EQ(std::memcmp(image, replicated, 9), 0);
}

TEST(ImageTests, PixelImagesOwnReformatAndReuseTheirBuffers)
{
    PixelImage image(4, 4, kTexFormatRGBA32);
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetRowBytes(), 16);
    const uint8_t white[4] = {255, 255, 255, 255};
    ClearImage(image, white, kClearImageColor | kClearImageAlpha);
    uint8_t* before = image.GetImageData();
    image.SetImageFormat(2, 2, kTexFormatRGBA32, false);
    // The smaller image needs 16 of the 64 bytes already held, so the buffer is kept and its
    // address does not change.
    EXPECT_EQ(image.GetImageData(), before);
    image.SetImageFormat(4, 4, kTexFormatRGBA32, false);
    // Painted white again so that the reformat below starts from known pixels at the full size.
    ClearImage(image, white, kClearImageColor | kClearImageAlpha);
    image.ReformatImage(2, 2, kTexFormatAlpha8, ImageBlitMode::Bilinear);
    EXPECT_EQ(image.GetFormat(), kTexFormatAlpha8);
    // Reformatting scales and converts in one call; the opaque alpha of the white source is what
    // remains in Alpha8.
    EXPECT_EQ(image.GetImageData()[3], 255);

    PixelImage copy;
    copy.CopyFrom(image, true);
    EXPECT_EQ(copy.GetImageData()[0], 255);
    PixelImage none(0, 4, kTexFormatRGBA32);
    EXPECT_FALSE(none.IsValid());
    PixelImage compressed(4, 4, kTexFormatDXT1);
    EXPECT_FALSE(compressed.IsValid());

    // A destination smaller than the source, and an empty one: no write outside.
    PixelImage small(1, 1, kTexFormatRGB24);
    // The source is 2 x 2, so placed at -2, -3 it ends before the only destination pixel, and at
    // 5, 5 it starts beyond it. Nothing is compared: these calls just have to return without
    // touching memory outside the two images.
    BlitImageAt(small, -2, -3, image);
    BlitImage(small, image, ImageBlitMode::Copy);
    BlitImage(small, image, ImageBlitMode::Bilinear);
    BlitImage(small, image, ImageBlitMode::HighQuality);
    BlitImageAt(small, 5, 5, image);
}
