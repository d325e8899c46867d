/*
 * Pins the numeric contract between engine enum values, format table rows and OpenGL ES constants.
 * Stateless translation functions are checked first, then a table that BuildFormatTableGLES fills
 * from a level and a set of capabilities, then TranslateGLES objects, which answer the same
 * questions after Init with a level. Row numbers tie these together: row 3 is the GL_RGBA8 row in
 * the table, in the engine format map and in the upload checks. The expected numbers are literal,
 * so renumbering an engine enum or a table row has to be matched here.
 */
#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GLES/TranslateGLES.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Testing/LogCapture.h"

TEST(TranslateGLES, ValuesWithoutAGLEquivalentAreMarked)
{
    // Operations 5 to 20 form a gap between two mapped ranges; 4 and 21 just outside it, and 35
    // and 36 further on, pin the edges. The streamed value names the operation that failed.
    for (int op = 5; op <= 20; ++op)
        EXPECT_EQ(TranslateBlendOpGLES(op), kGLInvalidEnum) << op;
    EXPECT_EQ(TranslateBlendOpGLES(4), static_cast<uint32_t>(GL_MAX));
    EXPECT_EQ(TranslateBlendOpGLES(21), static_cast<uint32_t>(GL_MULTIPLY_KHR));
    EXPECT_EQ(TranslateBlendOpGLES(35), static_cast<uint32_t>(GL_HSL_LUMINOSITY_KHR));
    EXPECT_EQ(TranslateBlendOpGLES(36), kGLInvalidEnum);
    EXPECT_EQ(TranslateTopologyGLES(2), kGLInvalidEnum);
    // GL_POINTS is itself 0, so zero could not mark a missing topology; that is why kGLInvalidEnum
    // exists as a separate value.
    EXPECT_EQ(TranslateTopologyGLES(5), static_cast<uint32_t>(GL_POINTS));
    // Filter 2 has a meaning only with mipmaps, so the flag decides between a real filter and the
    // marker, while filter 1 still works without mipmaps.
    EXPECT_EQ(TranslateMinFilterGLES(2, false), kGLInvalidEnum);
    EXPECT_EQ(TranslateMinFilterGLES(2, true), static_cast<uint32_t>(GL_LINEAR_MIPMAP_LINEAR));
    EXPECT_EQ(TranslateMinFilterGLES(1, false), static_cast<uint32_t>(GL_LINEAR));
    EXPECT_EQ(TranslateReadBufferGLES(1), kGLInvalidEnum);
    EXPECT_EQ(TranslateReadBufferGLES(10), static_cast<uint32_t>(GL_COLOR_ATTACHMENT7));
    EXPECT_EQ(TranslateCompareFunctionGLES(0), static_cast<uint32_t>(GL_ALWAYS));
    EXPECT_EQ(TranslateCapabilityGLES(26), 0x8642u);
    EXPECT_EQ(TranslateMemoryBarrierGLES(12), static_cast<uint32_t>(GL_SHADER_STORAGE_BARRIER_BIT));
    // The three codes are meant to be ORed into one key: 2 sits in bits 0-1, 12 in bits 2-3 and 48
    // in bits 4-5, giving 62.
    EXPECT_EQ(AttributeKindCodeGLES(2) | AttributeComponentCodeGLES(4) | AttributeFormatCodeGLES(2),
              2u | 12u | 48u);
    EXPECT_STREQ(ShaderStageNameGLES(3), "geometry evaluation shader");
}

TEST(TranslateGLES, SRGBTwinsAndReverseLookup)
{
    // Rows 2 and 72 are the twins of 1 and 71 and map to themselves, so applying the lookup twice
    // changes nothing. Rows 11, 47 and 57 also return themselves, so a caller gets a usable row
    // without testing for a twin first.
    struct Case
    {
        int row, twin;
    } twins[] = {{1, 2},   {2, 2},   {9, 10},  {11, 11}, {33, 34},
                 {47, 47}, {49, 50}, {57, 57}, {71, 72}, {72, 72}};
    for (const Case& c : twins)
        EXPECT_EQ(SRGBFormatRowGLES(c.row), c.twin) << c.row;
    EXPECT_EQ(FormatRowFromGLInternalFormat(GL_COMPRESSED_SRGB8_ETC2), 3);
    EXPECT_EQ(FormatRowFromGLInternalFormat(GL_RGB565), 15);
    EXPECT_EQ(FormatRowFromGLInternalFormat(GL_DEPTH24_STENCIL8), 30);
    EXPECT_EQ(FormatRowFromGLInternalFormat(GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR), 72);
    // An unknown constant yields row 3 rather than an error, so callers cannot tell an
    // unrecognized format from that row by the result.
    EXPECT_EQ(FormatRowFromGLInternalFormat(0x1234), 3);
}

TEST(TranslateGLES, FormatTableFollowsLevelAndCapabilities)
{
    static GraphicsCaps caps;
    // The object is static and keeps its values between runs of this test, so the reset has to
    // come before any flag is set. Later steps add to the same capabilities; hasSRGB, for one,
    // stays on for all three builds.
    caps.SetDefaults();
    caps.hasStencil = true;
    FormatDescGLES rows[kFormatRowCountGLES];

    // Level 1 without immutable storage: unsized sRGB and half-float from the extension.
    caps.gles.hasSRGB = true;
    BuildFormatTableGLES(kGfxLevelES2, caps, rows);
    // The table holds the sized name even at level 1. The unsized one that glTexImage2D needs
    // there is in the format field, and UploadInternalFormat makes the switch.
    EXPECT_EQ(rows[3].internalFormat, static_cast<uint32_t>(GL_RGBA8));
    EXPECT_EQ(rows[3].format, static_cast<uint32_t>(GL_RGBA));
    EXPECT_EQ(rows[3].flags, 0u);
    EXPECT_EQ(rows[4].internalFormat, static_cast<uint32_t>(GL_SRGB_ALPHA_EXT));
    // GL_HALF_FLOAT_OES and GL_HALF_FLOAT are different numbers, so the type must follow the
    // level; the extension's value is not valid in core ES 3.
    EXPECT_EQ(rows[21].type, static_cast<uint32_t>(GL_HALF_FLOAT_OES));
    EXPECT_EQ(rows[49].internalFormat, static_cast<uint32_t>(GL_ETC1_RGB8_OES));
    EXPECT_EQ(rows[13].internalFormat, static_cast<uint32_t>(GL_ALPHA));
    EXPECT_EQ(rows[30].internalFormat, static_cast<uint32_t>(GL_DEPTH_COMPONENT16));
    // The stencil flag is expected although GL_DEPTH_COMPONENT16 has no stencil bits, so it must
    // not be read as a property of the internal format.
    EXPECT_EQ(rows[30].flags, static_cast<uint32_t>(kFormatFlagDepth | kFormatFlagStencil));

    // Level 2 with storage, packed depth-stencil, swizzle and BGRA formats.
    caps.gles.hasTextureStorage = true;
    caps.gles.hasPackedDepthStencil = true;
    caps.gles.textureSwizzleMode = 2;
    BuildFormatTableGLES(kGfxLevelES3, caps, rows);
    EXPECT_EQ(rows[4].internalFormat, static_cast<uint32_t>(GL_SRGB8_ALPHA8));
    EXPECT_EQ(rows[4].flags, static_cast<uint32_t>(kFormatFlagImmutable));
    EXPECT_EQ(rows[21].type, static_cast<uint32_t>(GL_HALF_FLOAT));
    EXPECT_EQ(rows[21].flags, static_cast<uint32_t>(kFormatFlagImmutable | kFormatFlagHalf));
    // GL_ALPHA is unsized and glTexStorage2D accepts sized formats, so alpha moves to the red
    // channel here and sampling relies on a swizzle.
    EXPECT_EQ(rows[13].internalFormat, static_cast<uint32_t>(GL_R8));
    EXPECT_EQ(rows[13].flags, static_cast<uint32_t>(kFormatFlagImmutable));
    EXPECT_EQ(rows[30].internalFormat, static_cast<uint32_t>(GL_DEPTH24_STENCIL8));
    EXPECT_EQ(rows[50].internalFormat, static_cast<uint32_t>(GL_COMPRESSED_SRGB8_ETC2));
    EXPECT_EQ(rows[50].flags, static_cast<uint32_t>(kFormatFlagImmutable | 3));
    // Without hasSRGBCompressed the sRGB twin of row 33 falls back to the linear DXT1 name; the
    // rebuild below turns it into the sRGB one.
    EXPECT_EQ(rows[34].internalFormat, static_cast<uint32_t>(GL_COMPRESSED_RGB_S3TC_DXT1_EXT));
    caps.gles.hasSRGBCompressed = true;
    caps.gles.textureSwizzleMode = 1;
    BuildFormatTableGLES(kGfxLevelES3, caps, rows);
    EXPECT_EQ(rows[34].internalFormat, static_cast<uint32_t>(GL_COMPRESSED_SRGB_S3TC_DXT1_EXT));
    EXPECT_EQ(rows[7].internalFormat, static_cast<uint32_t>(GL_BGRA8_EXT));
    EXPECT_EQ(rows[7].format, static_cast<uint32_t>(GL_BGRA_EXT));
}

TEST(TranslateGLES, EngineFormatMapsAndRefusedRenderTextureFormat)
{
    TranslateGLES translate;
    // Uses the running device's level when it reports one and ES 3 otherwise, so the expectations
    // below have to hold for either.
    translate.Init(GetGraphicsCaps().gles.glLevel > 0 ? GetGraphicsCaps().gles.glLevel : kGfxLevelES3);
    // Row 0 is the answer for engine formats without a GL counterpart. The render texture lookup
    // differs: it returns -1 and logs.
    for (int format : {21, 22, 24, 25, 26, 27, 28, 29, 37, 38, 39, 40, 60, 61})
        EXPECT_EQ(translate.GetFormatRow(format, false), 0) << format;
    EXPECT_EQ(translate.GetFormatRow(4, false), 3);
    // The second argument asks for sRGB: format 4 moves from row 3 to its twin, row 4.
    EXPECT_EQ(translate.GetFormatRow(4, true), 4);
    EXPECT_EQ(translate.GetFormatRow(34, true), 50);
    EXPECT_EQ(translate.GetRenderTextureFormatRow(0, false), 3);
    EXPECT_EQ(translate.GetRenderTextureFormatRow(20, true), 8);
    EXPECT_EQ(translate.depthFormatRow(2), 30);
    EXPECT_EQ(translate.bufferTarget(8), 0x80EEu);
    EXPECT_EQ(translate.textureTarget(4), static_cast<uint32_t>(GL_TEXTURE_CUBE_MAP));
    EXPECT_TRUE(translate.IsIntegerFormat(28));
    EXPECT_TRUE(translate.IsFloatFormat(19));
    EXPECT_FALSE(translate.IsFloatFormat(3));
    LogCapture capture;
    // The message is logged during the lookup, so the expectation is registered before that call.
    capture.Expect("Render texture format 21 has no OpenGL ES format");
    EXPECT_EQ(translate.GetRenderTextureFormatRow(21, false), -1);
}

TEST(TranslateGLES, Level1UploadsPassTheUnsizedFormat)
{
    TranslateGLES translate;
    translate.Init(kGfxLevelES2);
    EXPECT_EQ(translate.UploadInternalFormat(3), static_cast<uint32_t>(GL_RGBA));
    // Compressed formats keep their specific name at level 1, because glCompressedTexImage2D takes
    // it directly; only uncompressed row 3 is swapped for its unsized format here.
    EXPECT_EQ(translate.UploadInternalFormat(33), static_cast<uint32_t>(GL_COMPRESSED_RGB_S3TC_DXT1_EXT));
    TranslateGLES es3;
    es3.Init(kGfxLevelES3);
    EXPECT_EQ(es3.UploadInternalFormat(3), es3.formatDesc(3).internalFormat);
}

// Each set of tables follows the level it was made for, whatever an earlier
// one was made for.
TEST(TranslateGLES, EachInitBuildsTheTablesOfItsOwnLevel)
{
    TranslateGLES es2;
    es2.Init(kGfxLevelES2);
    // Both objects are initialized before anything is checked, so a table shared between them and
    // overwritten by the second Init would fail the es2 expectations.
    TranslateGLES es3;
    es3.Init(kGfxLevelES3);
    EXPECT_EQ(es2.vertexType(1), static_cast<uint32_t>(GL_HALF_FLOAT_OES));
    EXPECT_EQ(es3.vertexType(1), static_cast<uint32_t>(GL_HALF_FLOAT));
    EXPECT_EQ(es2.UploadInternalFormat(3), static_cast<uint32_t>(GL_RGBA));
    EXPECT_EQ(es3.UploadInternalFormat(3), es3.formatDesc(3).internalFormat);
    // Rules out the case where the previous line passes because the ES 3 table itself holds the
    // unsized name.
    EXPECT_NE(es3.UploadInternalFormat(3), static_cast<uint32_t>(GL_RGBA));
}
