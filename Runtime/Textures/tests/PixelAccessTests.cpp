/*
 * Exercises reading and writing texels in raw texture memory: single texels, addressed and
 * bilinear samples, rectangular blocks, and a small set of decode factors. Single-texel calls are
 * checked first against literal bytes, and the block tests later use them as the reference that
 * faster row paths must match exactly. Refused operations are checked in two ways, by the message
 * a LogCapture expects and by the result handed back, either false or a fixed colour. A capture is
 * created before the calls whose messages it expects, often in its own scope so that one case's
 * messages stay apart from the next. Each test builds its own buffers, so the tests can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Textures/Conversion/HalfConversion.h"
#include "Runtime/Textures/PixelAccess/PixelAccess.h"
#include "Testing/LogCapture.h"

namespace
{
// The read and write texts are separate because the supported sets differ: BGRA32 is named for
// reading but not for writing, and the block write test below relies on that.
const char kUnsupportedRead[] =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, "
    "RGBAFloat, RGBAHalf or one of supported compressed formats.";
const char kUnsupportedWrite[] =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";

// Compares within a few units in the last place, which absorbs the rounding of values such as 128
// / 255. The checks are non-fatal, so one call can report several wrong channels, but the failures
// point at this helper and not at the calling line.
void ExpectColor(const ColorRGBAf& c, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
    EXPECT_FLOAT_EQ(c.a, a);
}
} // namespace

TEST(PixelAccessTests, WritesClampAndRoundEachChannel)
{
    // One channel below the range, one above it, and two that need rounding: 0.5 * 255 = 127.5
    // becomes 128 and 0.25 * 255 = 63.75 becomes 64.
    const ColorRGBAf color(-0.5f, 1.5f, 0.5f, 0.25f);
    uint8_t rgba[4] = {};
    SetPixelColor(rgba, color, kTexFormatRGBA32);
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[1], 255);
    EXPECT_EQ(rgba[2], 128);
    EXPECT_EQ(rgba[3], 64);
    uint16_t word = 0;
    SetPixelColor(reinterpret_cast<uint8_t*>(&word), color, kTexFormatRGB565);
    // Red clamps to 0, green clamps to 63 (0x07E0), and blue is 0.5 * 31 = 15.5, rounded up to 16
    // (0x0010).
    EXPECT_EQ(word, 0x07F0);

    // A byte colour is scaled to 0..1 before it is stored as a half: 255 becomes 1.0, which is
    // 0x3C00.
    uint16_t half = 0;
    SetPixelBytes(reinterpret_cast<uint8_t*>(&half), ColorRGBA32(255, 255, 255, 255), kTexFormatRHalf);
    EXPECT_EQ(half, 0x3C00);
    float argb[4] = {};
    // Alpha comes first in memory, so 0.4 lands in element 0 and red follows it.
    SetPixelColor(reinterpret_cast<uint8_t*>(argb), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f), kTexFormatARGBFloat);
    EXPECT_FLOAT_EQ(argb[0], 0.4f);
    EXPECT_FLOAT_EQ(argb[1], 0.1f);

    LogCapture capture;
    // Both calls below are refused with the same text. ARGBFloat is accepted from a float colour,
    // as above, but not from a byte colour, so the two setters do not share one format list.
    capture.Expect(kUnsupportedWrite, 2);
    SetPixelBytes(reinterpret_cast<uint8_t*>(argb), ColorRGBA32(1, 2, 3, 4), kTexFormatARGBFloat);
    SetPixelColor(rgba, color, kTexFormatDXT1);
    // Still the alpha written earlier, so the refused byte write left the texel alone.
    EXPECT_FLOAT_EQ(argb[0], 0.4f);
}

// Each 8-bit format puts the clamped, rounded channels of one texel in its
// own byte places (NaN and below 0 give 0, above 1 gives 255) and writes no
// byte past the texel.
TEST(PixelAccessTests, ByteFormatsPutEachChannelInItsPlace)
{
    struct Case
    {
        TextureFormat format;
        int places[4]; // red, green, blue, alpha; -1: not stored
    };
    const Case cases[] = {
        {kTexFormatRGBA32, {0, 1, 2, 3}}, {kTexFormatARGB32, {1, 2, 3, 0}}, {kTexFormatBGRA32, {2, 1, 0, 3}},
        {kTexFormatABGR32, {3, 2, 1, 0}}, {kTexFormatRGB24, {0, 1, 2, -1}}, {kTexFormatBGR24, {2, 1, 0, -1}},
    };
    // Expected bytes are in red, green, blue, alpha order: 0.2 * 255 = 51 and 0.6 * 255 = 153. NaN
    // needs its own case because it fails every ordered comparison, so a clamp gives 0 only if its
    // comparisons are arranged for it.
    const struct
    {
        ColorRGBAf color;
        uint8_t bytes[4];
    } colors[] = {
        {ColorRGBAf(0.2f, 0.6f, 1.5f, -0.5f), {51, 153, 255, 0}},
        {ColorRGBAf(std::nanf(""), 0.5f, 0.25f, 1.0f), {0, 128, 64, 255}},
    };
    for (const Case& c : cases)
        for (const auto& color : colors)
        {
            // The filler 7 matches none of the expected channel bytes, so a stray write shows up.
            // Byte 4 guards the four-byte formats, and bytes 3 and 4 guard the three-byte ones.
            uint8_t texel[5] = {7, 7, 7, 7, 7};
            SetPixelColor(texel, color.color, c.format);
            uint8_t expected[5] = {7, 7, 7, 7, 7};
            for (int channel = 0; channel < 4; ++channel)
                if (c.places[channel] >= 0)
                    expected[c.places[channel]] = color.bytes[channel];
            EXPECT_EQ(0, std::memcmp(texel, expected, sizeof(texel)))
                << "format " << c.format << ", red " << color.color.r << ": " << int(texel[0]) << " "
                << int(texel[1]) << " " << int(texel[2]) << " " << int(texel[3]) << " " << int(texel[4]);
        }
}

TEST(PixelAccessTests, ReadsWidenEachFormat)
{
    const uint8_t alpha = 0x80;
    // Channels that the format does not store read as 1, so Alpha8 gives white with alpha 128 /
    // 255.
    ExpectColor(GetPixelColor(&alpha, kTexFormatAlpha8), 1, 1, 1, 0.5019608f);
    const uint16_t blue = 0x001F;
    ExpectColor(GetPixelColor(reinterpret_cast<const uint8_t*>(&blue), kTexFormatRGB565), 0, 0, 1, 1);
    const uint8_t argb[4] = {10, 20, 30, 40};
    // The first byte in memory is alpha, so 10 moves to the last place of the returned colour.
    EXPECT_EQ(GetPixelColor32(argb, kTexFormatARGB32), ColorRGBA32(20, 30, 40, 10));
    // The halves are 0.5 and 1.0. The 32-bit read rounds 127.5 up to 128 and fills the missing
    // blue and alpha with 255.
    const uint16_t halves[2] = {0x3800, 0x3C00};
    ExpectColor(GetPixelColor(reinterpret_cast<const uint8_t*>(halves), kTexFormatRGHalf), 0.5f, 1, 1, 1);
    EXPECT_EQ(GetPixelColor32(reinterpret_cast<const uint8_t*>(halves), kTexFormatRGHalf),
              ColorRGBA32(128, 255, 255, 255));

    LogCapture capture;
    // An unsupported read logs once per call and returns zero in all four channels, alpha
    // included, not the opaque fill used for missing channels.
    capture.Expect(kUnsupportedRead, 2);
    ExpectColor(GetPixelColor(argb, kTexFormatPacked16), 0, 0, 0, 0);
    EXPECT_EQ(GetPixelColor32(argb, kTexFormatDXT5), ColorRGBA32(0, 0, 0, 0));
}

TEST(PixelAccessTests, AddressingWrapsOrClamps)
{
    uint8_t row[4] = {};
    ImageReference image(4, 1, 4, kTexFormatAlpha8, row);
    // The flag selects clamping. With false, x = -1 wraps to column 3; with true it clamps to
    // column 0. The pixels are written through to row, which is why the array can be inspected
    // directly.
    SetImagePixel(image, -1, 0, false, ColorRGBAf(0, 0, 0, 1));
    EXPECT_EQ(row[3], 255);
    SetImagePixel(image, -1, 0, true, ColorRGBAf(0, 0, 0, 1));
    EXPECT_EQ(row[0], 255);
    // Wrapping must give a non-negative index even though the C++ remainder of -5 by 4 is -1: the
    // result is -1 + 4 = 3. For 9 it is 9 - 8 = 1.
    EXPECT_EQ(AddressTexel(-5, 4, false), 3);
    EXPECT_EQ(AddressTexel(9, 4, false), 1);
    // Clamping to size - 1 alone would give -1 for an empty dimension; the result has to be 0.
    EXPECT_EQ(AddressTexel(9, 0, true), 0);
    // Reading through an image does not address the coordinate: x = 7 lies outside the four
    // columns and gives zero, neither the wrapped nor the clamped texel.
    ExpectColor(GetImagePixel(image, 7, 0), 0, 0, 0, 0);
}

TEST(PixelAccessTests, BilinearSamplesFourTexels)
{
    const uint8_t pixels[4] = {0, 40, 80, 120}; // 2 x 2 Alpha8
    // The sample position is 0.75 * 2 = 1.5 with no half-texel shift, so column 1 and row 1 are
    // blended half and half with their next neighbours. Clamped, the neighbours are the same texel
    // and the result is 120. Wrapped, all four texels take part: (0 + 40 + 80 + 120) / 4 = 60.
    ExpectColor(GetImagePixelBilinear(pixels, 2, 2, kTexFormatAlpha8, true, 0.75f, 0.75f), 1, 1, 1,
                120 / 255.0f);
    EXPECT_NEAR(GetImagePixelBilinear(pixels, 2, 2, kTexFormatAlpha8, false, 0.75f, 0.75f).a, 60 / 255.0f,
                1e-6f);

    LogCapture capture;
    // A single message is expected although a bilinear sample uses four texels. The fallback here
    // is opaque white, while the point read above falls back to zero.
    capture.Expect(kUnsupportedRead);
    const uint8_t dxt[16] = {};
    ExpectColor(GetImagePixelBilinear(dxt, 4, 4, kTexFormatDXT5, true, 0.5f, 0.5f), 1, 1, 1, 1);
}

TEST(PixelAccessTests, BlockReadsCheckTheirRectangle)
{
    std::vector<uint8_t> pixels(8 * 8 * 4, 0);
    ColorRGBAf out[20];
    {
        LogCapture capture;
        // Both x and y are negative here, yet the expected text reports the far edge in x, so that
        // check comes before the one for negative starts.
        capture.Expect("Texture rectangle is out of bounds (-1 + 10 > 8)");
        EXPECT_FALSE(GetImageBlock(pixels.data(), 8, 8, kTexFormatRGBA32, -1, -1, 10, 2, out));
    }
    {
        LogCapture capture;
        capture.Expect("Width and height must be positive");
        EXPECT_FALSE(GetImageBlock(pixels.data(), 8, 8, kTexFormatRGBA32, 0, 0, 0, 2, out));
    }
    {
        LogCapture capture;
        // With y = -2 and height 2 the far edge is 0, which passes the upper check and leaves the
        // negative start to be reported.
        capture.Expect("Texture rectangle is out of bounds (-2 < 0)");
        EXPECT_FALSE(GetImageBlock(pixels.data(), 8, 8, kTexFormatRGBA32, 0, -2, 2, 2, out));
    }
    // Red byte of texel (2, 1), at offset (8 + 2) * 4 = 40. The block read below starts at that
    // texel, so it must come out first.
    pixels[(1 * 8 + 2) * 4] = 255;
    ASSERT_TRUE(GetImageBlock(pixels.data(), 8, 8, kTexFormatRGBA32, 2, 1, 2, 2, out));
    ExpectColor(out[0], 1, 0, 0, 0);
    ColorRGBA32 out32[4];
    // The same buffer is read as three-byte texels, needing 8 * 8 * 3 = 192 of its 256 bytes.
    // Alpha is not stored and is filled with 255.
    ASSERT_TRUE(GetImageBlock32(pixels.data(), 8, 8, kTexFormatRGB24, 0, 0, 2, 2, out32));
    EXPECT_EQ(out32[0].a, 255);

    // PVRTC: only the whole image takes the decoding path.
    std::vector<uint8_t> pvrtc(32, 0);
    ColorRGBAf whole[64];
    EXPECT_TRUE(GetImageBlock(pvrtc.data(), 8, 8, kTexFormatPVRTC_RGBA4, 0, 0, 8, 8, whole));
    LogCapture capture;
    // The 4 x 4 request lies inside the image but covers only part of it, so it is refused as an
    // unsupported format and not as a bad rectangle. RGBA4444 is refused by the 32-bit block read
    // with the same text.
    capture.Expect(kUnsupportedRead, 2);
    EXPECT_FALSE(GetImageBlock(pvrtc.data(), 8, 8, kTexFormatPVRTC_RGBA4, 0, 0, 4, 4, whole));
    EXPECT_FALSE(GetImageBlock32(pixels.data(), 8, 8, kTexFormatRGBA4444, 0, 0, 2, 2, out32));
}

TEST(PixelAccessTests, BlockReadsDecodeEtcRegions)
{
    // Two 4 x 4 ETC1 blocks side by side in individual mode: the left all
    // (2, 2, 2), the right with both red bases 15, so red is 255 + 2 clamped.
    std::vector<uint8_t> blocks(16, 0);
    blocks[8] = 0xFF;
    ColorRGBAf out[4];
    // The rectangle starts at column 3 and crosses the seam: out[0] comes from the left block and
    // out[1] from the right one.
    ASSERT_TRUE(GetImageBlock(blocks.data(), 8, 4, kTexFormatETC_RGB4, 3, 1, 2, 2, out));
    EXPECT_FLOAT_EQ(out[0].r, 2 / 255.0f);
    EXPECT_FLOAT_EQ(out[1].r, 1.0f);
    // Without clamping, x = -1 wraps to column 7 in the right block. ETC_RGB4 stores no alpha, so
    // the texel is opaque.
    ColorRGBAf texel = GetCompressedPixel(blocks.data(), 8, 4, kTexFormatETC_RGB4, false, -1, 0);
    EXPECT_FLOAT_EQ(texel.r, 1.0f);
    EXPECT_FLOAT_EQ(texel.a, 1.0f);
    // Bilinear between the two blocks at the seam, and wrapped at the edge.
    const ColorRGBAf seam =
        GetImagePixelBilinear(blocks.data(), 8, 4, kTexFormatETC_RGB4, true, 4.0f / 8, 0.25f);
    // Position 0.5 * 8 is exactly column 4 with no weight on its neighbour, so nothing of the left
    // block may leak in.
    EXPECT_FLOAT_EQ(seam.r, 1.0f);
    GetImagePixelBilinear(blocks.data(), 8, 4, kTexFormatETC_RGB4, false, 0.99f, 0.99f);
    // A 6 x 6 image of 18 bytes reads its missing blocks as zero.
    std::vector<uint8_t> short18(18, 0);
    // At four bits per texel, 6 * 6 texels take 18 bytes, but whole blocks would need 2 * 2 * 8 =
    // 32. The requested corner lies in the fourth block, which starts at byte 24, past the end of
    // the data; a zero block decodes to 2 in each colour channel.
    ASSERT_TRUE(GetImageBlock(short18.data(), 6, 6, kTexFormatETC_RGB4, 4, 4, 2, 2, out));
    EXPECT_FLOAT_EQ(out[3].g, 2 / 255.0f);
}

TEST(PixelAccessTests, BlockWritesCheckFormatSizeCountAndBounds)
{
    std::vector<uint8_t> pixels(4 * 4 * 4, 0);
    std::vector<ColorRGBAf> colors(16, ColorRGBAf(1, 0, 0, 1));
    {
        LogCapture capture;
        // The rectangle needs 4 * 4 = 16 colours and the call declares 15, so the count is checked
        // against the rectangle and not against the vector.
        capture.Expect("Array size must be at least width*height");
        EXPECT_FALSE(SetImageBlock(pixels.data(), 4, 4, kTexFormatRGBA32, 0, 0, 4, 4, 15, colors.data()));
    }
    {
        LogCapture capture;
        // BGRA32 is refused here although block reads accept it, and so is a compressed format.
        capture.Expect(kUnsupportedWrite, 2);
        EXPECT_FALSE(SetImageBlock(pixels.data(), 4, 4, kTexFormatBGRA32, 0, 0, 4, 4, 16, colors.data()));
        EXPECT_FALSE(SetImageBlock(pixels.data(), 4, 4, kTexFormatETC2_RGB, 0, 0, 4, 4, 16, colors.data()));
    }
    {
        LogCapture capture;
        capture.Expect("Texture rectangle is out of bounds");
        // The rectangle fits in size but not in position: 1 + 4 goes past the width of 4.
        EXPECT_FALSE(SetImageBlock(pixels.data(), 4, 4, kTexFormatRGBA32, 1, 0, 4, 4, 16, colors.data()));
    }
    EXPECT_TRUE(SetImageBlock(pixels.data(), 4, 4, kTexFormatRGBA32, 2, 2, 2, 2, 4, colors.data()));
    EXPECT_EQ(pixels[(2 * 4 + 2) * 4], 255);
    // Texel (0, 0) lies outside the rectangle just written. It would also hold 255 if the first
    // refused RGBA32 write had stored anything.
    EXPECT_EQ(pixels[0], 0);
    // A one-channel target keeps only red, and the last element checks that the row step is two
    // floats.
    float floats[2 * 2] = {};
    EXPECT_TRUE(SetImageBlock(reinterpret_cast<uint8_t*>(floats), 2, 2, kTexFormatRFloat, 0, 0, 2, 2, 4,
                              colors.data()));
    EXPECT_EQ(floats[3], 1.0f);
}

TEST(PixelAccessTests, DecodeValues)
{
    struct Case
    {
        int mode;
        bool linear;
        float expected[4];
    };
    // The expected factors agree with a 2.2 power in linear mode: 5^2.2 = 34.493244 and 2^2.2 =
    // 4.594794. Unused elements are expected to be zero, so the function must fill all four.
    const Case cases[] = {
        {2, true, {34.493244f, 2.2f, 0, 0}}, {5, false, {5.0f, 1.0f, 0, 0}},
        {1, true, {4.594794f, 0.01f, 0, 0}}, {4, true, {2.0f, 0.01f, -1.0f, 0}},
        {0, false, {1.0f, 0.01f, 0, 0}},
    };
    for (const Case& c : cases)
    {
        float out[4];
        GetTextureDecodeValues(c.mode, c.linear, out);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(out[i], c.expected[i]) << c.mode << " " << i;
    }
    float out[4];
    GetTextureDecodeValuesForIntensity(2, true, 1.0f, out);
    EXPECT_FLOAT_EQ(out[0], 34.493244f);
    GetTextureDecodeValuesForIntensity(1, false, 0.5f, out);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    // In linear mode the intensity is raised to the power too: 2^2.2 = 4.594794, not 2. In the
    // non-linear call above it multiplies directly, 2 * 0.5 = 1.
    GetTextureDecodeValuesForIntensity(0, true, 2.0f, out);
    EXPECT_NEAR(out[0], 4.594794f, 1e-5f);
}

TEST(PixelAccessTests, BlockRowsOfFourByteFormatsMatchSingleTexels)
{
    // Out-of-range, NaN and rounding values, in a sub-rectangle of a 4 x 3
    // image so that the row stride and offset matter.
    const std::vector<ColorRGBAf> colors = {
        ColorRGBAf(-0.5f, 1.5f, 0.5f, 0.25f),
        ColorRGBAf(std::nanf(""), 0.0f, 1.0f, 0.998f),
        ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f),
        ColorRGBAf(1.0f, 0.00196f, 0.00197f, 0.0f),
    };
    for (TextureFormat format : {kTexFormatRGBA32, kTexFormatARGB32, kTexFormatBGRA32})
    {
        SCOPED_TRACE(format);
        std::vector<uint8_t> pixels(4 * 3 * 4);
        // A varied background, without repeats in these 48 bytes, makes a write to the wrong place
        // visible. The expected copy is taken before the block write so that both start from the
        // same bytes.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i * 37);
        std::vector<uint8_t> expected = pixels;
        if (format != kTexFormatBGRA32) // not writable
        {
            EXPECT_TRUE(SetImageBlock(pixels.data(), 4, 3, format, 1, 1, 2, 2, 4, colors.data()));
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i)
                    SetPixelColor(&expected[((1 + j) * 4 + 1 + i) * 4], colors[j * 2 + i], format);
            // Comparing the whole image also proves that texels outside the rectangle kept their
            // bytes.
            EXPECT_EQ(expected, pixels);
        }
        ColorRGBAf read[6];
        // This rectangle differs from the written one, so it covers background texels as well as
        // new ones. BGRA32, which skips the write, is read from the background alone.
        EXPECT_TRUE(GetImageBlock(pixels.data(), 4, 3, format, 1, 0, 3, 2, read));
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 3; ++i)
            {
                const ColorRGBAf one = GetPixelColor(&pixels[(j * 4 + 1 + i) * 4], format);
                // Exact equality is intended: the row path and the single-texel path must give the
                // same float, not merely a close one.
                for (int c = 0; c < 4; ++c)
                    EXPECT_EQ(one[c], read[j * 3 + i][c]);
            }
    }
}

TEST(PixelAccessTests, WideBlockWritesMatchSingleTexels)
{
    // Rows long enough to be written four texels at a time, with a tail,
    // over the values where clamping and rounding decide the byte.
    const float values[] = {-0.5f,
                            1.5f,
                            0.5f,
                            std::nanf(""),
                            INFINITY,
                            -INFINITY,
                            -0.0f,
                            0.0f,
                            1.0f,
                            0.998f,
                            0.00196f,
                            0.00197f,
                            0.5f / 255.0f,
                            127.5f / 255.0f,
                            254.5f / 255.0f,
                            0.99999994f,
                            1.00000012f,
                            1e-8f,
                            -1e-8f,
                            0.25f,
                            0.75f,
                            0.1f,
                            0.2f,
                            0.3f,
                            0.4f,
                            0.6f,
                            0.7f,
                            0.9f};
    // 28 texels, so that each value comes in each channel once.
    constexpr int kCount = static_cast<int>(sizeof(values) / sizeof(values[0]));
    // Seven texels make one group of four and a tail of three in each row.
    constexpr int kWidth = 7;
    constexpr int kHeight = 4;
    std::vector<ColorRGBAf> colors;
    // 5 and 28 share no factor, so i * 5 modulo 28 visits each value once. The offsets 3, 6 and 9
    // give the four channels of a texel different values, so swapped channels are noticed.
    for (int i = 0; i < kWidth * kHeight; ++i)
        colors.emplace_back(values[(i * 5) % kCount], values[(i * 5 + 3) % kCount],
                            values[(i * 5 + 6) % kCount], values[(i * 5 + 9) % kCount]);
    for (TextureFormat format : {kTexFormatRGBA32, kTexFormatARGB32})
    {
        SCOPED_TRACE(format);
        // The 7 x 4 rectangle at (1, 1) leaves row 0 and columns 0 and 8 as a border of 0x5a,
        // which catches a group write that runs past either end of a row.
        std::vector<uint8_t> pixels(9 * 5 * 4, 0x5a);
        std::vector<uint8_t> expected = pixels;
        EXPECT_TRUE(SetImageBlock(pixels.data(), 9, 5, format, 1, 1, kWidth, kHeight, kWidth * kHeight,
                                  colors.data()));
        for (int j = 0; j < kHeight; ++j)
            for (int i = 0; i < kWidth; ++i)
                SetPixelColor(&expected[((1 + j) * 9 + 1 + i) * 4], colors[j * kWidth + i], format);
        EXPECT_EQ(expected, pixels);
    }
}
