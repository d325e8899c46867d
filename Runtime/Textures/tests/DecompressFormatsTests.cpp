/*
 * Checks the software decoders for ETC, ASTC and PVRTC on small blocks whose colours can be worked
 * out by hand, along with the helpers that choose and announce decompression. Blocks are built as
 * bytes and passed to DecodeCompressedImage, mostly with a destination filled with 0xCD, so a byte
 * that still holds 0xCD was not written. Source and destination sizes are given separately, and
 * many cases are about the clipping between them. The console callback and the graphics
 * capabilities are shared by the whole process, so the tests that change them set them again
 * before they end.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Textures/Decompression/DecompressETC.h"
#include "Runtime/Textures/Decompression/DecompressFormats.h"
#include "Testing/LogCapture.h"

namespace
{
// Puts the highest byte first, the order in which ETC and EAC blocks are stored, so bit 63 of the
// word is the top bit of byte 0.
std::vector<uint8_t> Bytes(uint64_t word)
{
    std::vector<uint8_t> out(8);
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<uint8_t>(word >> (56 - 8 * i));
    return out;
}

// A differential-mode colour block with base 16 (132 after widening), no
// deltas, table 0; the indices given per pixel (x, y) in column-major order.
uint64_t DifferentialBlock(bool diffBit, const int indices[16])
{
    // Each 5-bit base sits above its 3-bit delta, which stays 0. Widening repeats the top bits: 16
    // << 3 | 16 >> 2 is 132.
    uint64_t word = uint64_t(16) << 59 | uint64_t(16) << 51 | uint64_t(16) << 43;
    // Bit 33 selects differential mode in plain ETC. In the punch-through format it says instead
    // that the block is opaque, and the tests use both settings.
    if (diffBit)
        word |= uint64_t(1) << 33;
    for (int k = 0; k < 16; ++k)
    {
        // A pixel index is split in two: its high bit goes to bits 16 to 31, its low bit to bits 0
        // to 15. Index 2 at k = 0 therefore sets bit 16 only.
        word |= uint64_t(indices[k] >> 1) << (16 + k);
        word |= uint64_t(indices[k] & 1) << k;
    }
    return word;
}

// A global, because the console callback is a plain function and has no other way to reach a
// test's data. A test has to clear it before recording.
std::vector<std::string> gConsole;
// Stores each message fully formatted, so the arguments need not outlive the call. Messages over
// 511 characters are cut off.
int RecordConsole(int, const char* format, va_list args)
{
    char buffer[512];
    vsnprintf(buffer, sizeof(buffer), format, args);
    gConsole.push_back(buffer);
    return 0;
}

// A constant-colour (void-extent) ASTC block of 16-bit channels.
std::vector<uint8_t> ConstantASTCBlock(uint16_t r, uint16_t g, uint16_t b, uint16_t a)
{
    std::vector<uint8_t> block = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (uint16_t c : {r, g, b, a})
    {
        // ASTC stores the channels low byte first, so 0x8000 becomes 0x00, 0x80.
        block.push_back(static_cast<uint8_t>(c));
        block.push_back(static_cast<uint8_t>(c >> 8));
    }
    return block;
}
} // namespace

TEST(DecompressFormatsTests, EtcEdgeBlocksClipToTheDestination)
{
    // A 6 x 6 image is 18 bytes: the blocks past them decode as zero bytes,
    // which in individual mode gives (2, 2, 2) everywhere.
    const std::vector<uint8_t> source(18, 0);
    std::vector<uint8_t> large(8 * 8 * 4, 0xCD);
    // The destination is the image size rounded up to whole blocks, so the padding texels beyond 6
    // x 6 are expected to be decoded too. The 18 bytes hold two full blocks and the start of a
    // third.
    ASSERT_TRUE(
        DecodeCompressedImage(kTexFormatETC2_RGB, 6, 6, source.data(), source.size(), 8, 8, large.data()));
    for (size_t i = 0; i < large.size(); i += 4)
        ASSERT_EQ(large[i] | large[i + 1] << 8 | large[i + 2] << 16 | large[i + 3] << 24, 0xFF020202)
            << i / 4;

    // Here the destination is exactly the image, so the right and bottom blocks may store only two
    // of their four columns or rows.
    std::vector<uint8_t> exact(6 * 6 * 4, 0xCD);
    ASSERT_TRUE(
        DecodeCompressedImage(kTexFormatETC_RGB4, 6, 6, source.data(), source.size(), 6, 6, exact.data()));
    for (size_t i = 0; i < exact.size(); i += 4)
        ASSERT_EQ(exact[i], 2);

    // An 8 x 8 image into 16 x 16 writes only the top-left 8 x 8.
    const std::vector<uint8_t> four(32, 0);
    std::vector<uint8_t> wide(16 * 16 * 4, 0xCD);
    DecodeCompressedImage(kTexFormatETC_RGB4, 8, 8, four.data(), four.size(), 16, 16, wide.data());
    // (7, 7) is the last texel of the image; the next two checks look at the first texel to the
    // right of it and the first row below.
    EXPECT_EQ(wide[(7 * 16 + 7) * 4], 2);
    EXPECT_EQ(wide[(7 * 16 + 8) * 4], 0xCD);
    EXPECT_EQ(wide[(8 * 16) * 4], 0xCD);
}

TEST(DecompressFormatsTests, PunchThroughAndEacAlpha)
{
    int indices[16] = {};
    indices[0] = 2; // pixel (0, 0)
    // The indices run down the columns, so entry 4 is the top of the second column, whose output
    // starts at byte 4.
    indices[4] = 1; // pixel (1, 0)
    const std::vector<uint8_t> transparent = Bytes(DifferentialBlock(false, indices));
    std::vector<uint8_t> out(4 * 4 * 4, 0xCD);
    DecodeCompressedImage(kTexFormatETC2_RGBA1, 4, 4, transparent.data(), 8, 4, 4, out.data());
    // With the opaque bit clear, index 2 means a transparent pixel, and its colour is cleared as
    // well as its alpha.
    EXPECT_EQ(out[0] | out[1] | out[2] | out[3], 0);
    EXPECT_EQ(out[4], 132 + 8);
    EXPECT_EQ(out[7], 255);
    EXPECT_EQ(out[8], 132); // index 0 has no modifier while transparent pixels are on

    const std::vector<uint8_t> opaque = Bytes(DifferentialBlock(true, indices));
    DecodeCompressedImage(kTexFormatETC2_RGBA1, 4, 4, opaque.data(), 8, 4, 4, out.data());
    // With the opaque bit set the same indices use the full table: index 2 is -2, giving 130, and
    // index 0 is +2, giving 134.
    EXPECT_EQ(out[0], 132 - 2);
    EXPECT_EQ(out[3], 255);
    EXPECT_EQ(out[8], 132 + 2);

    // EAC alpha with multiplier 0: the base byte everywhere.
    std::vector<uint8_t> rgba = Bytes(uint64_t(0x7B) << 56 | uint64_t(5) << 48 | 0x123456789ABull);
    const std::vector<uint8_t> color = Bytes(DifferentialBlock(true, indices));
    // The alpha block comes first in each 16-byte ETC2_RGBA8 block, so the colour block has to be
    // appended after it.
    rgba.insert(rgba.end(), color.begin(), color.end());
    DecodeCompressedImage(kTexFormatETC2_RGBA8, 4, 4, rgba.data(), rgba.size(), 4, 4, out.data());
    for (int p = 0; p < 16; ++p)
        EXPECT_EQ(out[p * 4 + 3], 0x7B);
    EXPECT_EQ(out[0], 132 - 2);

    // With a multiplier the modifier table applies: index 0 of table 0 is -3.
    uint8_t alpha[16 * 4] = {};
    DecodeEACAlphaBlock(uint64_t(100) << 56 | uint64_t(2) << 52, alpha, 16, 4, 4);
    // 100 + 2 * -3 = 94, read from the alpha byte of the first pixel.
    EXPECT_EQ(alpha[3], 94);
}

TEST(DecompressFormatsTests, AstcCopiesTheImageRowsOnly)
{
    std::vector<uint8_t> source;
    // A 16 x 16 image needs 2 x 2 blocks of 10 x 10, which cover 20 x 20 texels, so the decoder
    // has to drop the surplus columns and rows.
    for (int i = 0; i < 4; ++i)
    {
        const std::vector<uint8_t> block = ConstantASTCBlock(0xFFFF, 0x8000, 0, 0xFFFF);
        source.insert(source.end(), block.begin(), block.end());
    }
    // The destination has one row more than the image; that row must keep its fill.
    std::vector<uint8_t> out(16 * 17 * 4, 0xCD);
    ASSERT_TRUE(DecodeCompressedImage(kTexFormatASTC_RGB_10x10, 16, 16, source.data(), source.size(), 16, 17,
                                      out.data()));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const uint8_t* p = &out[(y * 16 + x) * 4];
            ASSERT_EQ(p[0], 255);
            // 0x8000 lies at about 127.5 on the 8-bit scale, so rounding either way is accepted.
            ASSERT_NEAR(p[1], 128, 1);
            ASSERT_EQ(p[2], 0);
            ASSERT_EQ(p[3], 255);
        }
    EXPECT_EQ(out[16 * 16 * 4], 0xCD);
}

TEST(DecompressFormatsTests, AstcFootprintIsTheEdgeItsNameGives)
{
    const struct
    {
        TextureFormat format;
        int footprint;
    } cases[] = {{48, 4},  {49, 5},  {50, 6}, {51, 8}, {52, 10},
                 {53, 12}, {54, 4},  {55, 5}, {56, 6}, {57, 8},
                 {58, 10}, {59, 12}, {47, 0}, {60, 0}, {kTexFormatRGBA32, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.footprint, GetASTCFootprint(c.format)) << "format " << c.format;
}

TEST(DecompressFormatsTests, PvrtcDecodesOnAWrappedGrid)
{
    // Every block opaque white in colour B, black in colour A, modulation 3
    // (weight 8): pure colour B everywhere.
    const uint8_t block[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x80, 0xFF, 0xFF};
    std::vector<uint8_t> source(4 * sizeof(block));
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = block[i % sizeof(block)];
    // At 8 x 8 the four blocks form a 2 x 2 grid. At 4 x 4 there is a single block, so the
    // neighbours it is blended with have to wrap round to itself.
    for (int size : {4, 8})
    {
        std::vector<uint8_t> out(size * size * 4, 0xCD);
        ASSERT_TRUE(DecodeCompressedImage(kTexFormatPVRTC_RGBA4, size, size, source.data(), source.size(),
                                          size, size, out.data()));
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], 255) << size << " " << i;
    }
    // In the 2-bit format a block covers 8 x 4 texels, so the same 32 bytes describe 16 x 8.
    std::vector<uint8_t> two(16 * 8 * 4, 0xCD);
    ASSERT_TRUE(
        DecodeCompressedImage(kTexFormatPVRTC_RGB2, 16, 8, source.data(), source.size(), 16, 8, two.data()));
    EXPECT_EQ(two[0], 255);
}

TEST(DecompressFormatsTests, OtherFormatsAreNotDecoded)
{
    std::vector<uint8_t> out(16 * 4, 0xCD);
    const uint8_t block[16] = {};
    for (TextureFormat format : {kTexFormatDXT1, kTexFormatDXT5, kTexFormatDXT5Crunched, kTexFormatATC_RGB4,
                                 kTexFormatEAC_R, kTexFormatEAC_RG_SIGNED, kTexFormatRGBA32})
    {
        EXPECT_FALSE(DecodeCompressedImage(format, 4, 4, block, 16, 4, 4, out.data())) << format;
        EXPECT_EQ(out[0], 0xCD);
    }
    // The result tells whether the format has a decoder, not whether pixels were written: a height
    // of 0 returns true and leaves the output alone.
    EXPECT_TRUE(DecodeCompressedImage(kTexFormatETC_RGB4, 4, 0, block, 16, 4, 4, out.data()));
    EXPECT_EQ(out[0], 0xCD);
}

TEST(DecompressFormatsTests, BadSourcesAndDestinationsStayInsideTheBuffers)
{
    // Truncated sources, sizes of zero or below, and destinations smaller than
    // the image: ASan checks that nothing outside is touched.
    const std::vector<uint8_t> five(5, 0x55), three(3, 0x33);
    // The buffer is exactly 2 x 2 texels, so a write past the destination size leaves the
    // allocation. The calls check only the return value; the pixels are not compared.
    std::vector<uint8_t> small(2 * 2 * 4, 0xCD);
    for (TextureFormat format :
         {kTexFormatETC_RGB4, kTexFormatETC2_RGBA8, kTexFormatETC2_RGBA1, kTexFormatPVRTC_RGB2,
          kTexFormatPVRTC_RGBA4, kTexFormatASTC_RGBA_4x4, kTexFormatASTC_RGB_12x12})
    {
        EXPECT_TRUE(DecodeCompressedImage(format, 16, 16, five.data(), five.size(), 2, 2, small.data()));
        EXPECT_TRUE(DecodeCompressedImage(format, 16, 16, three.data(), three.size(), 2, 2, small.data()));
        EXPECT_TRUE(DecodeCompressedImage(format, -4, 8, three.data(), three.size(), 2, 2, small.data()));
        EXPECT_TRUE(DecodeCompressedImage(format, 8, 8, three.data(), three.size(), 0, -1, small.data()));
        EXPECT_TRUE(DecodeCompressedImage(format, 8, 8, nullptr, 0, 2, 2, small.data()));
    }
}

TEST(DecompressFormatsTests, WarningsNameTheFormatFamily)
{
    gConsole.clear();
    SetConsoleCallback(&RecordConsole);
    WarnDecompressingFormat(29);
    WarnDecompressingFormat(40);
    WarnDecompressingFormat(12);
    WarnDecompressingFormat(34);
    WarnDecompressingFormat(46);
    WarnDecompressingFormat(50);
    // The test listener goes back in before the first ASSERT, which would leave the test early on
    // a failure.
    InstallTestLogListener();
    ASSERT_EQ(gConsole.size(), 6u);
    EXPECT_EQ(gConsole[0], "WARNING: Crunch texture format is not supported, decompressing texture\n");
    EXPECT_EQ(gConsole[1],
              "WARNING: Compressed texture format (40) is not supported, decompressing texture\n");
    // Only format 40 is reported by its number; the other five are named by family.
    EXPECT_EQ(gConsole[2], "WARNING: DXT texture format is not supported, decompressing texture\n");
    EXPECT_EQ(gConsole[3], "WARNING: ETC texture format is not supported, decompressing texture\n");
    EXPECT_EQ(gConsole[4], "WARNING: ETC2 texture format is not supported, decompressing texture\n");
    EXPECT_EQ(gConsole[5], "WARNING: ASTC texture format is not supported, decompressing texture\n");
}

TEST(DecompressFormatsTests, FallbackFollowsTheDeviceFormatSupport)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.SetDefaults();
    EXPECT_FALSE(IsCompressedFormatUnsupported(kTexFormatRGBA32));
    // These two are not treated as compressed formats needing a fallback, whatever the defaults
    // say about the others.
    EXPECT_FALSE(IsCompressedFormatUnsupported(37));
    EXPECT_TRUE(IsCompressedFormatUnsupported(kTexFormatETC2_RGBA8));
    EXPECT_TRUE(IsCompressedFormatUnsupported(kTexFormatDXT5Crunched));
    caps.textureFormatSupport[kTexFormatETC2_RGBA8] = true;
    caps.textureFormatSupport[kTexFormatRGBA32] = false;
    EXPECT_FALSE(IsCompressedFormatUnsupported(kTexFormatETC2_RGBA8));
    // RGBA32 is marked unsupported just above and still gives false, since the question is asked
    // only of compressed formats.
    EXPECT_FALSE(IsCompressedFormatUnsupported(kTexFormatRGBA32));
    // Later tests in the same process read the same capabilities, so the changed entries must not
    // remain.
    caps.SetDefaults();
}
