/*
 * Checks half-float conversion and the row functions that turn one pixel format into another or
 * scale a row. The row functions take a RowJob holding the source, destination, pixel count and,
 * for scaling, fixed-point positions; the tests fill it, call the function and compare the output
 * exactly. Functions come from three lookups, one of which returns a converter that may chain two
 * stages, while the other two return plain function pointers that are null for unsupported pairs.
 * Rows with grouped fast paths are compared with per-pixel arithmetic written out in the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

#include "Runtime/Textures/Conversion/HalfConversion.h"
#include "Runtime/Textures/Conversion/PixelConversion.h"

TEST(HalfConversionTests, RoundedAndTruncatedConversions)
{
    struct Case
    {
        float value;
        uint16_t rounded;
    };
    // 65504 is the largest finite half, and 65520, midway to the next step, already rounds to
    // infinity. 2^-24 is the smallest nonzero half, and a quarter of it rounds to zero. 1 + 2^-11
    // lies midway between 0x3C00 and 0x3C01 and goes up, so ties do not go to even. Negative zero
    // loses its sign.
    const Case cases[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {65504.0f, 0x7BFF},
        {65520.0f, 0x7C00},
        {1e10f, 0x7C00},
        {std::ldexp(1.0f, -24), 0x0001},
        {std::ldexp(1.0f, -26), 0x0000},
        {-0.0f, 0x0000},
        {1.0f + std::ldexp(1.0f, -11), 0x3C01},
        {INFINITY, 0x7C00},
        {-INFINITY, 0xFC00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HalfFromFloatRounded(c.value), c.rounded) << c.value;

    // Truncation differs from rounding on two of the inputs above: the midway value drops to
    // 0x3C00 and negative zero keeps its sign. A value too large still becomes infinity, not the
    // largest finite half.
    EXPECT_EQ(HalfFromFloatTruncated(1.0f + std::ldexp(1.0f, -11)), 0x3C00);
    EXPECT_EQ(HalfFromFloatTruncated(-0.0f), 0x8000);
    EXPECT_EQ(HalfFromFloatTruncated(70000.0f), 0x7C00);
    const uint16_t nan = HalfFromFloatRounded(std::nanf(""));
    EXPECT_EQ(nan & 0x7C00, 0x7C00);
    // A zero mantissa with this exponent would mean infinity, so some mantissa bit has to survive
    // for the value to remain NaN.
    EXPECT_NE(nan & 0x03FF, 0);
}

TEST(HalfConversionTests, WideningIsExact)
{
    EXPECT_EQ(FloatFromHalf(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(FloatFromHalf(0x7C00), INFINITY);
    // The sign bit is tested directly because -0.0 compares equal to 0.0.
    EXPECT_TRUE(std::signbit(FloatFromHalf(0x8000)));
    EXPECT_EQ(FloatFromHalf(0x3C00), 1.0f);
    // Samples the non-negative finite halves, subnormals included, and stops before infinity at
    // 0x7C00. Widening and then rounding must give back the same bits.
    for (uint32_t h = 0; h < 0x7C00; h += 7)
        EXPECT_EQ(HalfFromFloatRounded(FloatFromHalf(static_cast<uint16_t>(h))), h);
}

namespace
{
// Runs one row through the converter for the pair and returns the bytes. The pixel count follows
// from the input size, so an input should hold whole pixels; leftover bytes are dropped by the
// division.
std::vector<uint8_t> Convert(TextureFormat from, TextureFormat to, const std::vector<uint8_t>& pixels)
{
    const int sourceBytes = GetBytesFromTextureFormat(from);
    // A format without a pixel size would cause a division by zero below, so it is reported as a
    // failure and an empty row is returned.
    if (sourceBytes == 0)
    {
        ADD_FAILURE() << "no pixel size for format " << from;
        return {};
    }
    const int count = static_cast<int>(pixels.size()) / sourceBytes;
    // The filler makes destination bytes that the converter skips show up as 0xCD in the
    // comparison.
    std::vector<uint8_t> out(static_cast<size_t>(count) * GetBytesFromTextureFormat(to), 0xCD);
    RowConverter converter = MakeRowConverter(from, to);
    RowJob job;
    job.source = pixels.data();
    job.destination = out.data();
    job.pixelCount = count;
    converter.Convert(job);
    return out;
}
} // namespace

TEST(PixelConversionTests, EightBitFamilyConversions)
{
    struct Case
    {
        TextureFormat from, to;
        std::vector<uint8_t> in, expected;
    };
    // Packed 16-bit pixels are listed low byte first: {0x21, 0x84} is the word 0x8421, whose
    // nibbles 8, 4, 2, 1 are each multiplied by 17 to give 136, 68, 34, 17. White converts to L8
    // as 254, and an L8 value of 200 becomes the nibble 0xC in each colour channel with full
    // alpha.
    const Case cases[] = {
        {kTexFormatARGB32, kTexFormatL8, {255, 255, 255, 255}, {254}},
        {kTexFormatARGB32, kTexFormatRGB565, {255, 255, 255, 255}, {0xFF, 0xFF}},
        {kTexFormatARGB32, kTexFormatARGB4444, {255, 255, 255, 255}, {0xFF, 0xFF}},
        {kTexFormatRGB565, kTexFormatRGB24, {0x00, 0xF8}, {255, 0, 0}},
        {kTexFormatARGB4444, kTexFormatARGB32, {0x21, 0x84}, {136, 68, 34, 17}},
        {kTexFormatL8, kTexFormatARGB4444, {200}, {0xCC, 0xFC}},
        // Two-stage pairs: exactly the composition of the two legs.
        {kTexFormatAlpha8, kTexFormatRGB24, {77}, {0, 0, 0}},
        {kTexFormatRGB565, kTexFormatRGBA32, {0x1F, 0x00}, {0, 0, 255, 255}},
        {kTexFormatRGBA32, kTexFormatBGR24, {1, 2, 3, 4}, {3, 2, 1}},
        {kTexFormatRGBA4444, kTexFormatRGB565, {0x00, 0xF0}, {0x00, 0xF8}},
        {kTexFormatBGRA32, kTexFormatRGBA32, {1, 2, 3, 4}, {3, 2, 1, 4}},
        {kTexFormatRGBA32, kTexFormatARGB32, {1, 2, 3, 4}, {4, 1, 2, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Convert(c.from, c.to, c.in), c.expected) << c.from << " -> " << c.to;
    // RGB565 reaches ARGB32 directly but RGBA32 only through two stages. An unknown pair still
    // returns a converter object, so IsValid is what tells a caller whether it can be used.
    EXPECT_FALSE(MakeRowConverter(kTexFormatRGB565, kTexFormatARGB32).IsTwoStage());
    EXPECT_TRUE(MakeRowConverter(kTexFormatRGB565, kTexFormatRGBA32).IsTwoStage());
    EXPECT_FALSE(MakeRowConverter(kTexFormatPacked16, kTexFormatRGBA32).IsValid());
}

TEST(PixelConversionTests, WordRotationsMatchPerPixelForEveryRowLength)
{
    // The rotations run four pixels at a time plus a tail: every length up to
    // a few blocks, and a row converted in place, gives the per-pixel result.
    for (const auto& [from, to, rotateRight] : {std::tuple{kTexFormatARGB32, kTexFormatRGBA32, 8},
                                                std::tuple{kTexFormatRGBA32, kTexFormatARGB32, 24}})
    {
        RowConverter converter = MakeRowConverter(from, to);
        ASSERT_TRUE(converter.IsValid());
        // Covers the empty row, tails alone, and up to three groups of four with a tail of one.
        for (int pixels = 0; pixels <= 13; ++pixels)
        {
            // One word more than the row holds: the last word of the output keeps its filler,
            // which shows that nothing is written past the end.
            std::vector<uint32_t> in(pixels + 1), expected(pixels + 1, 0xA5A5A5A5u);
            for (int i = 0; i < pixels; ++i)
            {
                in[i] = 0x01020304u * static_cast<uint32_t>(i + 1) + 0x9E3779B9u;
                // On a little-endian machine the bytes 1, 2, 3, 4 form 0x04030201. Rotated right
                // by 8 this is 0x01040302, or bytes 2, 3, 4, 1, which moves alpha from first to
                // last; rotating by 24 undoes it.
                expected[i] = (in[i] >> rotateRight) | (in[i] << (32 - rotateRight));
            }
            std::vector<uint32_t> out(pixels + 1, 0xA5A5A5A5u);
            RowJob job;
            job.pixelCount = pixels;
            job.source = in.data();
            job.destination = out.data();
            converter.Convert(job);
            EXPECT_EQ(expected, out) << from << " -> " << to << ", " << pixels << " pixels";
            std::vector<uint32_t> inPlace = in;
            // The copied input has zero in its extra word, so the filler is set here to match the
            // expected row.
            inPlace[pixels] = 0xA5A5A5A5u;
            // With source and destination the same, each group must be loaded in full before its
            // result is stored.
            job.source = job.destination = inPlace.data();
            converter.Convert(job);
            EXPECT_EQ(expected, inPlace) << "in place, " << pixels << " pixels";
        }
    }
}

TEST(PixelConversionTests, FloatConvertersMatchChannelsByName)
{
    const float r = 0.5f;
    uint16_t halves[4] = {};
    RowJob job;
    job.source = &r;
    job.destination = halves;
    job.pixelCount = 1;
    // Only red exists in the source, and the three missing channels are filled with 1.0, which is
    // 0x3C00.
    GetFloatFormatConverter(kTexFormatRFloat, kTexFormatRGBAHalf)(job);
    EXPECT_EQ(halves[0], 0x3800);
    EXPECT_EQ(halves[1], 0x3C00);
    EXPECT_EQ(halves[2], 0x3C00);
    EXPECT_EQ(halves[3], 0x3C00);

    // The halves are 0.5, 0.25, 0.125 and 1.0. A converter that copied by position would leave 0.5
    // first; matching by channel puts alpha first.
    const uint16_t rgba[4] = {0x3800, 0x3400, 0x3000, 0x3C00};
    float argb[4] = {};
    job.source = rgba;
    job.destination = argb;
    GetFloatFormatConverter(kTexFormatRGBAHalf, kTexFormatARGBFloat)(job);
    EXPECT_EQ(argb[0], 1.0f);
    EXPECT_EQ(argb[1], 0.5f);
    EXPECT_EQ(argb[2], 0.25f);
    EXPECT_EQ(argb[3], 0.125f);
    // Null is returned both for identical formats and for a target that is not a float format, so
    // callers must test the pointer before calling it.
    EXPECT_EQ(GetFloatFormatConverter(kTexFormatRFloat, kTexFormatRFloat), nullptr);
    EXPECT_EQ(GetFloatFormatConverter(kTexFormatRFloat, kTexFormatRGBA32), nullptr);
}

TEST(PixelConversionTests, ScalersInterpolateInFixedPoint)
{
    const uint8_t row[2] = {0, 255};
    uint8_t out[2] = {};
    RowJob job;
    job.source = row;
    // Both source rows are the same, so the vertical blend returns its input whatever its weight,
    // and only the horizontal step is tested.
    job.source2 = row;
    job.destination = out;
    job.pixelCount = 2;
    job.xStart = 0x80; // fx = 0 at the first pixel, then 128, then 255 below
    job.xStep = 0x8000 - 0x80;
    job.sourceWidth = 2;
    RowFunction bilinear = GetRowFunction(kTexFormatL8, kTexFormatL8, kRowBilinearScale);
    ASSERT_NE(bilinear, nullptr);
    bilinear(job);
    // The second pixel is at 0x8000, so fx = 128 and (0 * 128 + 255 * 128) >> 8 = 127; the
    // fraction is dropped, not rounded.
    EXPECT_EQ(out[1], 127);
    job.xStart = 0xFF00;
    job.pixelCount = 1;
    bilinear(job);
    // The largest weight is 255 out of 256, so even here the right texel is not reached in full:
    // (255 * 255) >> 8 = 254.
    EXPECT_EQ(out[0], 254);

    // The last column's right neighbour is the column itself.
    const uint8_t edge[2] = {10, 200};
    job.source = job.source2 = edge;
    // Column 1 with a weight of 128. With a source width of 2 there is no column 2 to blend with,
    // and reading it would go past the row.
    job.xStart = 0x18000;
    bilinear(job);
    EXPECT_EQ(out[0], 200);

    EXPECT_NE(GetRowFunction(kTexFormatRGB24, kTexFormatNone, kRowPointScale), nullptr);
    EXPECT_EQ(GetRowFunction(kTexFormatRGBAFloat, kTexFormatRGBAFloat, kRowBilinearScale), nullptr);
    EXPECT_EQ(GetRowFunction(kTexFormatRGB24, kTexFormatRGB24, 5), nullptr);
}

// The four-channel scaler against the fixed-point lerps written out per
// channel: halving rows (the mip levels' steps, with their own path) at
// lengths around its four-pixel groups, an offset start, the last column
// clamped, and steps and weights off the halving.
TEST(PixelConversionTests, FourChannelScalerMatchesTheLerpsPerChannel)
{
    struct Case
    {
        int pixelCount;
        int sourceWidth;
        uint32_t xStart;
        uint32_t xStep;
        uint32_t yFraction;
    };
    // Positions are 16.16 fixed point: 0x8000 with step 0x20000 gives columns 0, 2, 4 with fx =
    // 128, the average of each pair. Start 0x18000 over 16 columns ends on column 15, which has no
    // right neighbour. Start 0x8140 gives fx = 129, and 0x40FF gives fy = 0x40, so the low byte
    // has to be ignored.
    const Case cases[] = {
        {1, 2, 0x8000, 0x20000, 0x8000},   {3, 6, 0x8000, 0x20000, 0x8000},
        {4, 8, 0x8000, 0x20000, 0x8000},   {5, 10, 0x8000, 0x20000, 0x8000},
        {13, 26, 0x8000, 0x20000, 0x8000}, {256, 512, 0x8000, 0x20000, 0x8000},
        {6, 15, 0x28000, 0x20000, 0x8000}, {8, 16, 0x18000, 0x20000, 0x8000},
        {9, 18, 0x8000, 0x20000, 0x40FF},  {9, 18, 0x8140, 0x20000, 0x8000},
        {9, 30, 0x8000, 0x30000, 0x8000},  {7, 11, 0x1234, 0x18000, 0xC000},
    };
    RowFunction scaler = GetRowFunction(kTexFormatRGBA32, kTexFormatRGBA32, kRowBilinearScale);
    ASSERT_NE(scaler, nullptr);
    // A fixed seed gives the same rows on every run, so a failure can be repeated.
    uint32_t seed = 12345;
    for (const Case& c : cases)
    {
        std::vector<uint8_t> upper(static_cast<size_t>(c.sourceWidth) * 4), lower(upper.size());
        for (uint8_t& byte : upper)
            byte = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
        for (uint8_t& byte : lower)
            byte = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
        std::vector<uint8_t> out(static_cast<size_t>(c.pixelCount) * 4, 0xAB);
        RowJob job;
        job.source = upper.data();
        job.source2 = lower.data();
        job.destination = out.data();
        job.pixelCount = c.pixelCount;
        job.xStart = c.xStart;
        job.xStep = c.xStep;
        job.yFraction = c.yFraction;
        job.sourceWidth = c.sourceWidth;
        scaler(job);
        const uint32_t fy = (c.yFraction >> 8) & 0xFF;
        uint32_t x = c.xStart;
        for (int i = 0; i < c.pixelCount; ++i, x += c.xStep)
        {
            const int column = std::min(static_cast<int>(x >> 16), c.sourceWidth - 1);
            const int next = column + 1 < c.sourceWidth ? column + 1 : column;
            const uint32_t fx = (x >> 8) & 0xFF;
            for (int k = 0; k < 4; ++k)
            {
                // Each horizontal blend is truncated to a byte before the vertical one, and a
                // faster path must keep that order. With halves throughout, the pairs 0, 1 and 1,
                // 2 give 0 and 1 and then 0, whereas averaging all four at once would give 1.
                const uint32_t top = (upper[column * 4 + k] * (256 - fx) + upper[next * 4 + k] * fx) >> 8;
                const uint32_t bottom = (lower[column * 4 + k] * (256 - fx) + lower[next * 4 + k] * fx) >> 8;
                ASSERT_EQ(out[i * 4 + k], (top * (256 - fy) + bottom * fy) >> 8)
                    << c.pixelCount << " pixels from " << c.xStart << ", pixel " << i << ", channel " << k;
            }
        }
    }
}
