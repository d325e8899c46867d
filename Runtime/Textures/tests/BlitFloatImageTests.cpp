// The floating-point image blit: the sixteen row converters between ARGB32 and
// the half and float formats, conversions between those formats, bilinear
// scaling of four-float images and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Textures/Image/BlitFloatImage.h"
#include "Runtime/Foundation/Math/FloatToHalf.h"
#include "Testing/LogCapture.h"

namespace
{
// How one format stores a pixel: the number of channels, two-byte halves or four-byte floats, and
// whether alpha comes first instead of last.
struct FormatCase
{
    TextureFormat format;
    int channels;
    bool half;
    bool argbOrder;
};

// Eight formats, each converted from and to ARGB32, make up the sixteen converters.
const FormatCase kFormats[] = {
    {kTexFormatRFloat, 1, false, false},   {kTexFormatRGFloat, 2, false, false},
    {kTexFormatRGBFloat, 3, false, false}, {kTexFormatRGBAFloat, 4, false, false},
    {kTexFormatARGBFloat, 4, false, true}, {kTexFormatRHalf, 1, true, false},
    {kTexFormatRGHalf, 2, true, false},    {kTexFormatRGBAHalf, 4, true, false},
};

// Reads channel k in the format's own storage order and widens halves to float. The bytes are
// copied out because a byte vector must not be read through a float or half pointer.
float ChannelValue(const std::vector<uint8_t>& pixel, const FormatCase& c, int k)
{
    if (c.half)
    {
        uint16_t h;
        std::memcpy(&h, pixel.data() + k * 2, 2);
        return HalfToFloat(h);
    }
    float f;
    std::memcpy(&f, pixel.data() + k * 4, 4);
    return f;
}
} // namespace

TEST(BlitFloatImageTests, EveryFormatTakesAndGivesBackItsChannelsOfAnARGB32Pixel)
{
    // A, R, G, B bytes.
    uint8_t argb[4] = {10, 20, 30, 40};
    for (const FormatCase& c : kFormats)
    {
        const int bytes = c.channels * (c.half ? 2 : 4);
        std::vector<uint8_t> pixel(bytes, 0);
        BlitFloatImage(ImageReference(1, 1, 4, kTexFormatARGB32, argb),
                       ImageReference(1, 1, bytes, c.format, pixel.data()), ImageBlitMode::Copy);
        // Maps a channel in R, G, B, A order to its byte in the ARGB pixel: channel 0 is red at
        // byte 1, channel 3 is alpha at byte 0.
        const int rgbaOrder[4] = {1, 2, 3, 0};
        for (int k = 0; k < c.channels; ++k)
        {
            const int byteIndex = c.argbOrder ? k : rgbaOrder[k];
            // The float comparison below is exact, so the form of the arithmetic counts:
            // multiplying by 1/255 and dividing by 255 can differ in the last bit.
            const float expected = static_cast<float>(argb[byteIndex]) * (1.0f / 255.0f);
            // A half widens to float without loss, so rounding it back gives the stored bits. Both
            // sides are thus compared as halves.
            if (c.half)
                EXPECT_EQ(FloatToHalfRounded(expected), FloatToHalfRounded(ChannelValue(pixel, c, k)))
                    << c.format;
            else
                EXPECT_EQ(expected, ChannelValue(pixel, c, k)) << c.format << " channel " << k;
        }
        uint8_t back[4] = {};
        BlitFloatImage(ImageReference(1, 1, bytes, c.format, pixel.data()),
                       ImageReference(1, 1, 4, kTexFormatARGB32, back), ImageBlitMode::Copy);
        // Channels the format lacks come back as 255. One channel gives {255, 20, 255, 255}, two
        // give {255, 20, 30, 255}, three add the 40, and four also keep the alpha of 10.
        const uint8_t expectedBack[4] = {static_cast<uint8_t>(c.channels == 4 ? 10 : 255), 20,
                                         static_cast<uint8_t>(c.channels >= 2 ? 30 : 255),
                                         static_cast<uint8_t>(c.channels >= 3 ? 40 : 255)};
        EXPECT_EQ(0, std::memcmp(expectedBack, back, 4))
            << c.format << ": " << int(back[0]) << " " << int(back[1]) << " " << int(back[2]) << " "
            << int(back[3]);
    }
}

TEST(BlitFloatImageTests, RFloatHalfBecomesOpaqueRedOnWhite)
{
    float value = 0.5f;
    uint8_t argb[4] = {};
    BlitFloatImage(ImageReference(1, 1, 4, kTexFormatRFloat, &value),
                   ImageReference(1, 1, 4, kTexFormatARGB32, argb), ImageBlitMode::Copy);
    // 0.5 x 255 = 127.5 rounds up to 128. Alpha, green and blue are missing in the source and
    // become 255.
    const uint8_t expected[4] = {255, 128, 255, 255};
    EXPECT_EQ(0, std::memcmp(expected, argb, 4));
}

TEST(BlitFloatImageTests, ChannelsAreClampedAndRounded)
{
    // In R, G, B, A order: -0.5 clamps to 0, 2.0 clamps to 255, 0.4 rounds down to 0 and 1.6
    // rounds up to 2. The result has alpha first, hence {2, 0, 255, 0}.
    const float rgba[4] = {-0.5f, 2.0f, 0.4f / 255.0f, 1.6f / 255.0f};
    uint8_t argb[4] = {};
    BlitFloatImage(ImageReference(1, 1, 16, kTexFormatRGBAFloat, const_cast<float*>(rgba)),
                   ImageReference(1, 1, 4, kTexFormatARGB32, argb), ImageBlitMode::Copy);
    const uint8_t expected[4] = {2, 0, 255, 0};
    EXPECT_EQ(0, std::memcmp(expected, argb, 4));
}

TEST(BlitFloatImageTests, HalvesRoundToNearest)
{
    EXPECT_EQ(0x3C00, FloatToHalfRounded(1.0f));
    // 1 + 2^-11 lies halfway between two halves and rounds up; truncation would not.
    EXPECT_EQ(0x3C01, FloatToHalfRounded(1.0f + 1.0f / 2048.0f));
    // 2^-12 is a quarter of the gap of 2^-10 between halves at 1, so this one rounds down.
    EXPECT_EQ(0x3C00, FloatToHalfRounded(1.0f + 1.0f / 4096.0f));
    // 65520 lies halfway between 65504, the largest finite half, and 65536, which a half cannot
    // hold. It rounds up and becomes infinity.
    EXPECT_EQ(0x7C00, FloatToHalfRounded(65520.0f));
    EXPECT_EQ(0x7BFF, FloatToHalfRounded(65504.0f));
    // 2^-24, the smallest half above zero, must not be flushed to zero.
    EXPECT_EQ(0x0001, FloatToHalfRounded(1.0f / 16777216.0f));
    // -2^-14, the smallest normal magnitude: sign bit set, exponent field 1, mantissa 0.
    EXPECT_EQ(0x8400, FloatToHalfRounded(-6.1035156e-05f));
    EXPECT_EQ(0xFC00, FloatToHalfRounded(-1e30f));
    EXPECT_EQ(0x7C00, FloatToHalfRounded(1e30f));
    // A NaN needs a nonzero mantissa; with an empty one the same exponent would mean infinity.
    EXPECT_NE(0, FloatToHalfRounded(std::numeric_limits<float>::quiet_NaN()) & 0x03FF);

    // Image conversions to half round the same way.
    const float values[4] = {1.0f + 1.0f / 2048.0f, 1.0f + 1.0f / 4096.0f, 65520.0f, -2.0f};
    const uint16_t expected[4] = {0x3C01, 0x3C00, 0x7C00, 0xC000};
    // The same 16 source bytes are read once as one four-channel pixel and once as four
    // single-channel pixels, so two different converters have to round alike.
    for (TextureFormat format : {kTexFormatRGBAHalf, kTexFormatRHalf})
    {
        const bool single = format == kTexFormatRHalf;
        uint16_t halves[4] = {};
        BlitFloatImage(ImageReference(single ? 4 : 1, 1, 16, single ? kTexFormatRFloat : kTexFormatRGBAFloat,
                                      const_cast<float*>(values)),
                       ImageReference(single ? 4 : 1, 1, 8, format, halves), ImageBlitMode::Copy);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(expected[i], halves[i]) << format << " " << i;
    }
}

TEST(BlitFloatImageTests, ScalingFourByFourUpKeepsTheTopLeftPixelWithStep28086)
{
    std::vector<float> source(4 * 4 * 4);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<float>(i) * 0.25f + 0.125f;
    // The source values start at 0.125 and rise, so a -1 left in the destination would show a
    // pixel that was not written.
    std::vector<float> destination(8 * 8 * 4, -1.0f);
    // Scaling up maps the end pixels onto each other: the step is 3 x 65536 / 7 = 28086.86, cut to
    // 28086. The mode passed is Point, yet the values expected below are interpolated.
    BlitFloatImage(ImageReference(4, 4, 64, kTexFormatRGBAFloat, source.data()),
                   ImageReference(8, 8, 128, kTexFormatRGBAFloat, destination.data()), ImageBlitMode::Point);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(source[k], destination[k]);
    // Column 7 sits at 7 x 28086 = 196602: column 2 with weight 65530 / 65536
    // of column 3; row 0 exactly.
    const float fx = 65530.0f / 65536.0f;
    for (int k = 0; k < 4; ++k)
    {
        // Compared exactly, so the two products and their sum have to keep this form. Because the
        // step was cut, the last column falls just short of source column 3.
        const float top = source[2 * 4 + k] * (1.0f - fx) + source[3 * 4 + k] * fx;
        EXPECT_EQ(top, destination[7 * 4 + k]) << k;
    }
}

TEST(BlitFloatImageTests, ScalingDownSamplesPixelCentres)
{
    // 4 x 1 to 2 x 1: step 131072, start 32768: halfway between columns 0 and 1.
    const float source[16] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
    float destination[8] = {};
    BilinearBlitFloat(ImageReference(4, 1, 64, kTexFormatRGBAFloat, const_cast<float*>(source)),
                      ImageReference(2, 1, 32, kTexFormatRGBAFloat, destination));
    EXPECT_FLOAT_EQ(0.5f, destination[0]);
    // Index 4 is the first channel of the second pixel. It samples at 32768 + 131072 = 163840,
    // which is column 2.5, and so gives 2.5.
    EXPECT_FLOAT_EQ(2.5f, destination[4]);
}

TEST(BlitFloatImageTests, ScalingRefusalsWriteNothing)
{
    struct Case
    {
        TextureFormat source, destination;
        const char* message;
    };
    // Covers equal formats that are not four-float, two different float formats, and ARGB32 on
    // either side of a half format. Each pair is tied to the message it must log.
    const Case cases[] = {
        {kTexFormatRGBAHalf, kTexFormatRGBAHalf,
         "Bilinear floating-point blitter is only supported for RGBA float formats"},
        {kTexFormatRGFloat, kTexFormatRGBAFloat,
         "Bilinear floating-point blitter is not supported for different pixel formats"},
        {kTexFormatRFloat, kTexFormatRFloat,
         "Bilinear floating-point blitter is only supported for RGBA float formats"},
        {kTexFormatARGB32, kTexFormatRGBAHalf,
         "Bilinear floating-point blitter is only supported for RGBA float formats"},
        {kTexFormatRGBAHalf, kTexFormatARGB32,
         "Bilinear floating-point blitter is only supported for RGBA float formats"},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> source(2 * 2 * 16, 0x3C);
        // Room for 16 bytes per pixel, the widest format. Narrower formats leave a tail unused,
        // and the loop below checks that too, so a write past the image would also be found.
        std::vector<uint8_t> destination(4 * 4 * 16, 0xAB);
        const int sb = GetBytesFromTextureFormat(c.source), db = GetBytesFromTextureFormat(c.destination);
        {
            // The scope gives each case a capture of its own, so a message from one case cannot
            // satisfy the next.
            LogCapture capture;
            capture.Expect(c.message);
            BlitFloatImage(ImageReference(2, 2, 2 * sb, c.source, source.data()),
                           ImageReference(4, 4, 4 * db, c.destination, destination.data()),
                           ImageBlitMode::Bilinear);
        }
        for (uint8_t byte : destination)
            ASSERT_EQ(0xAB, byte) << c.source << " to " << c.destination;
    }
}

TEST(BlitFloatImageTests, ScalingThroughTheFloatFormatWorksFromAndToEightBits)
{
    // ARGB32 2 x 1 scaled up to RGBA float 3 x 1: the end pixels coincide.
    uint8_t argb[8] = {255, 0, 0, 0, 255, 255, 255, 255};
    float wide[12] = {};
    // Two pixels to three: the step is 65536 / 2 = 32768, so the samples lie at columns 0, 0.5 and
    // 1. Indices 0, 4 and 8 below are the red channel of each result pixel.
    BlitFloatImage(ImageReference(2, 1, 8, kTexFormatARGB32, argb),
                   ImageReference(3, 1, 48, kTexFormatRGBAFloat, wide), ImageBlitMode::Bilinear);
    EXPECT_FLOAT_EQ(0.0f, wide[0]);
    EXPECT_FLOAT_EQ(0.5f, wide[4]);
    EXPECT_FLOAT_EQ(1.0f, wide[8]);
    // And back down to ARGB32 2 x 1.
    uint8_t back[8] = {};
    BlitFloatImage(ImageReference(3, 1, 48, kTexFormatRGBAFloat, wide),
                   ImageReference(2, 1, 8, kTexFormatARGB32, back), ImageBlitMode::Bilinear);
    EXPECT_EQ(255, back[0]);
    // Scaling down from 3 to 2 steps by 1.5 and starts at 0.75 - 0.5 = 0.25. Red there is 0.25 x
    // 0.5 = 0.125, and 0.125 x 255 = 31.875 rounds to 32.
    EXPECT_EQ(32, back[1]);
}

TEST(BlitFloatImageTests, WithoutScalingOnlyTheOverlapIsCopied)
{
    const float source[2 * 2 * 4] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4};
    // The source is 2 x 2 and the destination 3 x 1, so they share 2 x 1 pixels. The third
    // destination pixel must keep its fill value, and the second source row is not used.
    std::vector<uint16_t> destination(3 * 1 * 4, 0x1234);
    BlitFloatImage(ImageReference(2, 2, 32, kTexFormatRGBAFloat, const_cast<float*>(source)),
                   ImageReference(3, 1, 24, kTexFormatRGBAHalf, destination.data()), ImageBlitMode::Copy);
    EXPECT_EQ(FloatToHalf(1.0f), destination[0]);
    EXPECT_EQ(FloatToHalf(2.0f), destination[4]);
    EXPECT_EQ(0x1234, destination[8]);
}

TEST(BlitFloatImageTests, FormatsWithoutADirectConverterGoThroughRGBAFloat)
{
    // Both values are exact in a half, so the detour through another format loses nothing.
    const uint16_t rg[2] = {FloatToHalf(0.25f), FloatToHalf(0.75f)};
    float argb[4] = {};
    BlitFloatImage(ImageReference(1, 1, 4, kTexFormatRGHalf, const_cast<uint16_t*>(rg)),
                   ImageReference(1, 1, 16, kTexFormatARGBFloat, argb), ImageBlitMode::Copy);
    // ARGBFloat stores alpha at index 0, so red and green are found at 1 and 2.
    EXPECT_FLOAT_EQ(0.25f, argb[1]);
    EXPECT_FLOAT_EQ(0.75f, argb[2]);
}

TEST(BlitFloatImageTests, ImageBlitterHandsHalfAndFloatBlitsHere)
{
    float value = 0.5f;
    uint8_t argb[4] = {};
    // BlitImage takes the destination first, while BlitFloatImage takes the source first. Swapping
    // the two here would write into the float instead.
    BlitImage(ImageReference(1, 1, 4, kTexFormatARGB32, argb),
              ImageReference(1, 1, 4, kTexFormatRFloat, &value), ImageBlitMode::Copy);
    EXPECT_EQ(128, argb[1]);
    EXPECT_EQ(255, argb[2]);
}
