/*
 * Checks how textures are allocated, uploaded, bound, sampled and deleted through the call layer,
 * and how mip counts and internal formats are chosen. The choosing functions are tested alone,
 * without the fixture; the other tests run on the fixture's layer and read results from return
 * values, call counts, raw glGet calls or a framebuffer. Where a test needs a made-up driver
 * answer or the arguments of a call, it swaps an entry point and puts the real one back before it
 * ends. Tests that depend on a capability or a GL level skip or return early without it.
 */
#include "Runtime/Gfx/GLES/TextureCallsGLES.h"
#include "Runtime/Gfx/GLES/TranslateGLES.h"
#include "Runtime/Gfx/GLES/tests/ResourceTestSupportGLES.h"
#include "Testing/LogCapture.h"

namespace
{
// Stands for both page width and height, since the fake ignores the property asked for. A test
// sets it before the call.
GLint s_PageSize = 0;
void FakeGetInternalformativ(GLenum, GLenum, GLenum, GLsizei, GLint* params)
{
    *params = s_PageSize;
}

GLint s_LastTexImageInternal = 0;
void RecordTexImage2D(GLenum, GLint, GLint internal, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)
{
    // Nothing is passed on to the driver, so a texture allocated while this is installed has no
    // image.
    s_LastTexImageInternal = internal;
}

class TextureCallsGLESTest : public ResourceGLESTest
{
protected:
    // Reads a texture's level 0 through a framebuffer.
    uint32_t ReadTexel(uint32_t texture, int x, int y)
    {
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        const uint32_t texel = ReadPixel(x, y);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        // The framebuffer was bound past the layer, so its shadow is reset. That also leaves
        // texture 0 on the units, so a caller that needs a binding must set it again.
        m_Layer.ResetState();
        return texel;
    }
};
} // namespace

TEST(TextureMipCountGLES, LevelsBelowTheMinimumBlockSizeAreDropped)
{
    // The cases start from 9 levels, a base of 256 down to 1. A smallest side of 8 leaves 256,
    // 128, 64, 32, 16 and 8, which is 6 levels; 16 leaves 5 and 4 leaves 7. The uncompressed row
    // keeps all 9.
    struct Case
    {
        int row;
        uint32_t flags;
        int dimension;
        int expected;
    } cases[] = {
        {kRowPVRTC4, kFormatFlagCompressed, 2, 6}, // 256 .. 8
        {kRowPVRTC4, kFormatFlagCompressed, 4, 5}, // 256 .. 16 on cube maps
        {39, kFormatFlagCompressed, 2, 5},         // PVRTC 2-bit: 256 .. 16
        {kRowETC2, kFormatFlagCompressed | kFormatFlagMinSize4, 2, 7},
        {kRowRGBA8, 0, 2, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MinimumSizeMipCountGLES(c.row, c.flags, c.dimension, 9, 1), c.expected) << c.row;
    // The base level stays even when it is below the minimum: 3 levels mean a base of 4 and 1
    // level a base of 1, both under 8, and the answer is 1 instead of 0.
    EXPECT_EQ(MinimumSizeMipCountGLES(kRowPVRTC4, kFormatFlagCompressed, 2, 3, 1), 1);
    EXPECT_EQ(MinimumSizeMipCountGLES(kRowPVRTC4, kFormatFlagCompressed, 2, 1, 1), 1);
}

TEST(TextureImageInternalFormatGLES, Level1SpecifiesRGBA8Unsized)
{
    // ES 2 wants the internal format of glTexImage2D to equal the format, hence GL_RGBA there; ES
    // 3 keeps the sized GL_RGBA8.
    const FormatDescGLES rgba8 = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, 4};
    EXPECT_EQ(TextureImageInternalFormatGLES(kGfxLevelES2, rgba8), uint32_t(GL_RGBA));
    EXPECT_EQ(TextureImageInternalFormatGLES(kGfxLevelES3, rgba8), uint32_t(GL_RGBA8));
}

TEST_F(TextureCallsGLESTest, StorageKeepsTheChainTheFormatAllows)
{
    uint32_t rgba = m_Layer.GenTexture();
    EXPECT_EQ(m_Layer.AllocateTextureStorage(rgba, 2, kRowRGBA8, 9, 256, 256, 1, false), 9);
    m_Layer.DeleteTexture(rgba);
    if (!m_ES3)
        return;
    uint32_t etc2 = m_Layer.GenTexture();
    // The return value is the count really allocated: levels below 4 x 4 are dropped, so 7 of the
    // 9 remain. The driver's own count is compared with it below.
    EXPECT_EQ(m_Layer.AllocateTextureStorage(etc2, 2, kRowETC2, 9, 256, 256, 1, false), 7);
    GLint levels = 0;
    m_Layer.SetTexture(0, etc2, 2);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_IMMUTABLE_LEVELS, &levels);
    EXPECT_EQ(levels, 7);
    m_Layer.DeleteTexture(etc2);
}

TEST_F(TextureCallsGLESTest, StorageTwiceKeepsTheFirstAndAnswersTheReducedCount)
{
    if (!GetGraphicsCaps().gles.hasTextureStorage)
        GTEST_SKIP() << "immutable storage needs texture storage";
    uint32_t texture = m_Layer.GenTexture();
    m_Layer.AllocateTextureStorage(texture, 2, kRowRGBA8, 4, 64, 64, 1, false);
    m_Layer.ClearCallCounts();
    // Immutable storage cannot be specified again, so the second call must leave it alone. It
    // still answers 7, worked out from its own arguments, while the texture keeps its 4 levels;
    // the answer does not describe the texture in this case.
    EXPECT_EQ(m_Layer.AllocateTextureStorage(texture, 2, kRowETC2, 9, 256, 256, 1, false), 7);
    EXPECT_EQ(m_Layer.callCount(kGL_TexStorage2D), 0u);
    m_Layer.SetTexture(0, texture, 2);
    GLint levels = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_IMMUTABLE_LEVELS, &levels);
    EXPECT_EQ(levels, 4);
    m_Layer.DeleteTexture(texture);
}

TEST_F(TextureCallsGLESTest, Level1AllocatesRGBA8WithTheUnsizedFormat)
{
    if (m_Layer.level() != kGfxLevelES2 ||
        (m_Layer.translate()->formatDesc(kRowRGBA8).flags & kFormatFlagImmutable) != 0)
        GTEST_SKIP() << "only at level 1 without immutable storage (the ES2. run)";
    // ES 2 has no query for a texture's internal format, so the argument of the call is recorded
    // instead.
    void* real = m_Layer.entry(kGL_TexImage2D);
    m_Layer.setEntry(kGL_TexImage2D, reinterpret_cast<void*>(&RecordTexImage2D));
    uint32_t texture = m_Layer.GenTexture();
    m_Layer.AllocateTextureStorage(texture, 2, kRowRGBA8, 1, 8, 8, 1, false);
    // Put back right after the one call under test, so the rest of the test talks to the driver
    // again.
    m_Layer.setEntry(kGL_TexImage2D, real);
    EXPECT_EQ(s_LastTexImageInternal, GLint(GL_RGBA));
    m_Layer.DeleteTexture(texture);
}

TEST_F(TextureCallsGLESTest, SparseSizeThatIsNoTileMultipleIsRefused)
{
    void* real = m_Layer.entry(kGL_GetInternalformativ);
    m_Layer.setEntry(kGL_GetInternalformativ, reinterpret_cast<void*>(&FakeGetInternalformativ));
    // With 256 x 256 tiles the width 512 is two tiles, but the height 500 is no multiple, and that
    // alone must refuse the texture.
    s_PageSize = 256;
    int tileWidth = 0, tileHeight = 0, levels = 0;
    {
        LogCapture log;
        log.Expect(
            "Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is 256x256; "
            "trying to create texture of size 512x500");
        EXPECT_FALSE(m_Layer.CreateSparseTexture(2, kRowRGBA8, 1, 512, 500, tileWidth, tileHeight, levels));
    }
    // The tile size is filled in although the call fails, so only the return value tells success.
    // No storage call has been made by then.
    EXPECT_EQ(tileWidth, 256);
    EXPECT_EQ(m_Layer.callCount(kGL_TexStorage2D), 0u);
    m_Layer.setEntry(kGL_GetInternalformativ, real);
}

TEST_F(TextureCallsGLESTest, DeletingABoundTextureLeavesTextureZeroOnItsUnits)
{
    uint32_t texture = m_Layer.CreateTexture(2, kRowRGBA8, 1, 4, 4, 1, false);
    uint32_t other = m_Layer.CreateTexture(2, kRowRGBA8, 1, 4, 4, 1, false);
    // The texture sits on two units with another one between them, and unit 1 is active last.
    // Deleting must clear units 0 and 3, leave unit 1 alone and end with it active again.
    m_Layer.SetTexture(0, texture, 2);
    m_Layer.SetTexture(3, texture, 2);
    m_Layer.SetTexture(1, other, 2);
    m_Layer.DeleteTexture(texture);
    EXPECT_EQ(texture, 0xFFFFFFFFu);
    EXPECT_EQ(m_Layer.boundTexture(0), 0u);
    EXPECT_EQ(m_Layer.boundTexture(3), 0u);
    EXPECT_EQ(m_Layer.boundTexture(1), other);
    EXPECT_EQ(m_Layer.activeTextureUnit(), 1);
    GLint bound = -1;
    // The driver is asked as well as the shadow. The raw switch to unit 3 is undone afterwards,
    // because the shadow still has unit 1 active.
    glActiveTexture(GL_TEXTURE3);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    glActiveTexture(GL_TEXTURE1);
    m_Layer.DeleteTexture(other);
    // Name 0 is ignored and stays 0; it does not become 0xFFFFFFFF as a deleted name does.
    uint32_t none = 0;
    m_Layer.DeleteTexture(none);
    EXPECT_EQ(none, 0u);
}

TEST_F(TextureCallsGLESTest, CompareModeTwoChangesNothing)
{
    if (!GetGraphicsCaps().hasShadowSamplers)
        GTEST_SKIP() << "no shadow samplers";
    uint32_t texture = m_Layer.CreateTexture(2, kRowRGBA8, 1, 4, 4, 1, false);
    m_Layer.SetTexture(0, texture, 2);
    GLint mode = 0;
    // The seventh argument is the compare mode: 0 turns comparison on, 1 turns it off and 2 keeps
    // what was set. The 2 is tried while comparison is on, so that treating it as off would show.
    m_Layer.SetTextureSamplerParams(2, 1, 1, 0, 0.0f, false, 0, -1);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &mode);
    EXPECT_EQ(mode, GL_COMPARE_REF_TO_TEXTURE);
    m_Layer.SetTextureSamplerParams(2, 1, 1, 0, 0.0f, false, 2, -1);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &mode);
    EXPECT_EQ(mode, GL_COMPARE_REF_TO_TEXTURE);
    m_Layer.SetTextureSamplerParams(2, 1, 1, 0, 0.0f, false, 1, -1);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &mode);
    EXPECT_EQ(mode, GL_NONE);
    GLint wrap = 0, filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(filter, GL_LINEAR);
    m_Layer.DeleteTexture(texture);
}

TEST_F(TextureCallsGLESTest, UploadsAndSubRectanglesReadBackExactly)
{
    uint32_t texture = m_Layer.CreateTexture(2, kRowRGBA8, 1, 4, 4, 1, false);
    // The low byte differs in each texel, from 0 to 150 in steps of 10, so a shifted row or column
    // shows up in the readback.
    uint32_t pixels[16];
    for (int i = 0; i < 16; ++i)
        pixels[i] = 0xFF000000u | uint32_t(i * 10);
    m_Layer.SetTexture(0, texture, 2);
    m_Layer.UploadTextureImage(2, -1, kRowRGBA8, 0, 4, 4, 1, sizeof(pixels), pixels);
    const uint32_t patch[4] = {0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u};
    // The sub-image upload takes the texture by name. Unit 0 is emptied first to show that the
    // upload works without a binding and leaves the unit at 0.
    m_Layer.SetTexture(0, 0, 2);
    m_Layer.UploadTextureSubImage(texture, 2, kRowRGBA8, 0, 2, 2, 0, 2, 2, 1, sizeof(patch), patch);
    EXPECT_EQ(m_Layer.boundTexture(0), 0u);
    // Texel (x, y) is pixels[y * 4 + x], so (1, 1) is 5 and (3, 1) is 7. The patch covers 2 to 3
    // on both axes; (3, 1) lies just outside it and must keep its value.
    EXPECT_EQ(ReadTexel(texture, 0, 0), pixels[0]);
    EXPECT_EQ(ReadTexel(texture, 1, 1), pixels[5]);
    EXPECT_EQ(ReadTexel(texture, 2, 2), 0xFF00FF00u);
    EXPECT_EQ(ReadTexel(texture, 3, 3), 0xFF00FF00u);
    EXPECT_EQ(ReadTexel(texture, 3, 1), pixels[7]);
    m_Layer.DeleteTexture(texture);
}

TEST_F(TextureCallsGLESTest, SamplerObjectsTakeFilterAndWrap)
{
    if (!m_ES3)
        GTEST_SKIP() << "sampler objects are ES 3";
    // Zero for all three arguments gives nearest filtering and repeat wrapping.
    uint32_t sampler = m_Layer.CreateSamplerObject(0, 0, 0);
    GLint filter = 0, wrap = 0;
    glGetSamplerParameteriv(sampler, GL_TEXTURE_MAG_FILTER, &filter);
    glGetSamplerParameteriv(sampler, GL_TEXTURE_WRAP_T, &wrap);
    EXPECT_EQ(filter, GL_NEAREST);
    EXPECT_EQ(wrap, GL_REPEAT);
    m_Layer.DeleteSamplerObject(sampler);
    // The caller's variable is overwritten on deletion, as with textures, so a stale name is not
    // used by mistake.
    EXPECT_EQ(sampler, 0xFFFFFFFFu);
    EXPECT_EQ(glIsSampler(4242), GL_FALSE);
}

TEST_F(TextureCallsGLESTest, CompressedVolumeWithoutImmutableStorageIsRefused)
{
    const FormatDescGLES& row = m_Layer.translate()->formatDesc(kRowETC2);
    // The refusal can only be seen with a row that is compressed but not immutable, on a device
    // with volume textures.
    if ((row.flags & kFormatFlagImmutable) != 0 || (row.flags & kFormatFlagCompressed) == 0 ||
        !GetGraphicsCaps().textures3D)
        GTEST_SKIP() << "needs a compressed row without immutable storage and volume textures";
    uint32_t texture = m_Layer.GenTexture();
    m_Layer.ClearCallCounts();
    LogCapture log;
    log.Expect("Compressed 3D textures need immutable texture storage");
    m_Layer.AllocateTextureStorage(texture, 3, kRowETC2, 1, 8, 8, 8, false);
    // The 2D compressed call has no depth argument, so the volume must be turned down before it is
    // reached.
    EXPECT_EQ(m_Layer.callCount(kGL_CompressedTexImage2D), 0u);
    m_Layer.DeleteTexture(texture);
}
