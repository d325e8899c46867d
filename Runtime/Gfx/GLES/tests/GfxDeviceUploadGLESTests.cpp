// Texture uploads of the OpenGL ES device: records, levels, cube faces and the
// fallback for formats the device cannot sample.
#include <vector>

#include "Runtime/Gfx/GLES/TextureRecordGLES.h"
#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Textures/Formats/TextureFormat.h"

namespace
{
using GfxDeviceUploadGLESTest = GfxDeviceGLESTest;

// Adds up whole-image and sub-image uploads, so an expected count holds whichever of the two the
// device uses for a level.
uint32_t TexImageCalls(const CallLayerGLES& gl)
{
    return gl.callCount(kGL_TexImage2D) + gl.callCount(kGL_TexSubImage2D);
}
} // namespace

TEST_F(GfxDeviceUploadGLESTest, AnUnsampledCompressedFormatUploadsRGBAForEveryLevel)
{
    GetGraphicsCaps().textureFormatSupport[kTexFormatETC_RGB4] = false;
    const TextureID texture = m_Device->CreateTextureID();
    // 8 x 8 down to 1 x 1: four levels of 4 x 4 blocks of 8 bytes.
    const std::vector<uint8_t> blocks(4 * 8 + 3 * 8, 0);
    size_t uploaded = 0;
    {
        ConsoleCapture console;
        // The source is 56 bytes: four blocks for the 8x8 level and one each for 4x4, 2x2 and 1x1,
        // because a level smaller than a block still takes a whole one.
        uploaded = m_Device->UploadTextureLevels(texture, 2, blocks.data(), blocks.size(), blocks.size(), 8,
                                                 8, 1, kTexFormatETC_RGB4, 4, 0);
        EXPECT_NE(
            console.text().find("WARNING: ETC texture format is not supported, decompressing texture\n"),
            std::string::npos);
    }
    // The result counts the bytes after decoding, not the 56 read: 85 texels of 4 bytes make 340.
    EXPECT_EQ(uploaded, size_t((64 + 16 + 4 + 1) * 4));
    EXPECT_EQ(GL().callCount(kGL_CompressedTexImage2D) + GL().callCount(kGL_CompressedTexSubImage2D), 0u);
    EXPECT_EQ(TexImageCalls(GL()), 4u);
    // An all-zero ETC block decodes to a grey of 2.
    const uint32_t name = uint32_t(uintptr_t(m_Device->GetNativeTexture(texture)));
    EXPECT_EQ(ReadTexel(name, 7, 7), 0xFF020202u);
    m_Device->DeleteTexture(texture);
}

TEST_F(GfxDeviceUploadGLESTest, ACubeUploadsSixFacesPerLevelFromEachFacesData)
{
    const TextureID texture = m_Device->CreateTextureID();
    // One face with all its levels takes 21 texels, or 84 bytes. The faces lie one after another,
    // 504 bytes in total.
    const int faceSize = (16 + 4 + 1) * 4; // 4 x 4, 2 x 2, 1 x 1 RGBA32
    std::vector<uint8_t> data(size_t(faceSize) * 6);
    // Each face gets its own grey, from 10 for face 0 to 60 for face 5, with alpha 255, so data
    // taken from the wrong face shows up in the read-back.
    for (int face = 0; face < 6; ++face)
        for (int i = 0; i < faceSize; ++i)
            data[size_t(face) * size_t(faceSize) + size_t(i)] = uint8_t(i % 4 == 3 ? 255 : 10 * (face + 1));
    const size_t uploaded = m_Device->UploadTextureLevels(texture, 4, data.data(), data.size(),
                                                          size_t(faceSize), 4, 4, 1, kTexFormatRGBA32, 3, 0);
    EXPECT_EQ(uploaded, data.size());
    EXPECT_EQ(TexImageCalls(GL()), 18u);
    const uint32_t name = uint32_t(uintptr_t(m_Device->GetNativeTexture(texture)));
    for (int face = 0; face < 6; ++face)
    {
        const uint32_t value = uint32_t(10 * (face + 1));
        // The six face targets are consecutive GL constants, so adding the index selects the face.
        // Face 2, for example, must read 30 in each colour channel: 0xFF1E1E1E.
        EXPECT_EQ(ReadTexel(name, 1, 1, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face)),
                  0xFF000000u | value << 16 | value << 8 | value)
            << face;
    }
    m_Device->DeleteTexture(texture);
}

TEST_F(GfxDeviceUploadGLESTest, AnIDWithoutARecordGetsARecordAndAGLTexture)
{
    const TextureID texture = m_Device->CreateTextureID();
    // Creating an ID makes no GL texture yet; the native texture stays null until the first
    // upload.
    EXPECT_EQ(m_Device->GetNativeTexture(texture), nullptr);
    const uint8_t pixels[4 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    m_Device->UploadTexture2D(texture, 2, pixels, sizeof pixels, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0);
    const TextureRecordGLES* record =
        static_cast<TextureRecordGLES*>(TextureIdMap::QueryNativeTexture(texture));
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->name, 0u);
    EXPECT_EQ(record->dimension, 2);
    // glIsTexture is true only for a name that has been bound at least once, so this shows a real
    // texture object and not just a reserved name.
    EXPECT_TRUE(glIsTexture(record->name));
    EXPECT_EQ(ReadTexel(record->name, 1, 0), 0xFF00FF00u);
    m_Device->DeleteTexture(texture);
    EXPECT_EQ(m_Device->GetNativeTexture(texture), nullptr);
}

TEST_F(GfxDeviceUploadGLESTest, ConvertedFormatsUploadInTheirFallback)
{
    // ARGB32 goes up as RGBA32, bytes reordered.
    const TextureID texture = m_Device->CreateTextureID();
    // The bytes are A, R, G, B. As RGBA they become 10, 20, 30, 200, which ReadTexel returns with
    // red lowest as 0xC81E140A.
    const uint8_t argb[4] = {200, 10, 20, 30};
    m_Device->UploadTexture2D(texture, 2, argb, sizeof argb, 1, 1, kTexFormatARGB32, 1, 0, 0, 0);
    const uint32_t name = uint32_t(uintptr_t(m_Device->GetNativeTexture(texture)));
    EXPECT_EQ(ReadTexel(name, 0, 0), 0xC81E140Au);
    // A sub-rectangle in the same format converts the same way.
    const uint8_t replacement[4] = {255, 1, 2, 3};
    // The caller still passes ARGB32 although the texture is stored as RGBA32, so a partial upload
    // has to repeat the conversion: 255, 1, 2, 3 reads back as 0xFF030201.
    m_Device->UploadTextureSubData2D(texture, replacement, sizeof replacement, 0, 0, 0, 1, 1,
                                     kTexFormatARGB32, 0);
    EXPECT_EQ(ReadTexel(name, 0, 0), 0xFF030201u);
    m_Device->DeleteTexture(texture);
}

TEST(UploadFallbackGLES, FollowsTheCapabilities)
{
    // The capabilities are global and this test has no fixture, so it sets the defaults before its
    // changes and restores them at the end.
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.SetDefaults();
    caps.gles.isES = false;
    caps.gles.textureSwizzleMode = 0;
    caps.textureFormatSupport[kTexFormatARGBFloat] = true;
    caps.textureFormatSupport[kTexFormatBGRA32] = false;
    caps.textureFormatSupport[kTexFormatPVRTC_RGB4] = false;
    caps.textureFormatSupport[kTexFormatETC2_RGB] = true;
    // A format whose support flag is set above stays as it is, such as ARGBFloat and ETC2_RGB,
    // while BGRA32 and PVRTC_RGB4, switched off above, become RGBA32. Alpha8 is widened because
    // isES is false.
    const struct
    {
        int format, fallback;
    } cases[] = {{kTexFormatAlpha8, kTexFormatRGBA32},       {kTexFormatARGB4444, kTexFormatRGBA4444},
                 {kTexFormatARGB32, kTexFormatRGBA32},       {kTexFormatBGR24, kTexFormatRGB24},
                 {kTexFormatARGBFloat, kTexFormatARGBFloat}, {kTexFormatBGRA32, kTexFormatRGBA32},
                 {kTexFormatPVRTC_RGB4, kTexFormatRGBA32},   {kTexFormatETC2_RGB, kTexFormatETC2_RGB},
                 {kTexFormatRGB24, kTexFormatRGB24}};
    for (const auto& c : cases)
        EXPECT_EQ(UploadFallbackFormatGLES(c.format), c.fallback) << c.format;
    caps.gles.isES = true;
    EXPECT_EQ(UploadFallbackFormatGLES(kTexFormatAlpha8), kTexFormatAlpha8);
    caps.SetDefaults();
}

TEST(UploadFallbackGLES, ATemporaryHoldsAtLeastOneBlockOfTheFallback)
{
    // The image is 1 x 1 x 1 in each case, yet a decoder writes a whole block, so the buffer must
    // hold one: PVRTC_RGBA4 needs 8 * 8 * 4 = 256 bytes. ARGB32 has no blocks and needs just 4.
    const struct
    {
        int format;
        size_t bytes;
    } cases[] = {{kTexFormatPVRTC_RGB2, 16 * 16 * 4},
                 {kTexFormatPVRTC_RGBA4, 8 * 8 * 4},
                 {kTexFormatETC_RGB4, 4 * 4 * 4},
                 {kTexFormatASTC_RGB_12x12, 4 * 4 * 4},
                 {kTexFormatARGB32, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(UploadTemporarySizeGLES(c.format, kTexFormatRGBA32, 1, 1, 1), c.bytes) << c.format;
}

TEST_F(GfxDeviceUploadGLESTest, ALevelOfOneByOneOfABlockFormatDecodesIntoABlockSizedTemporary)
{
    GetGraphicsCaps().textureFormatSupport[kTexFormatETC2_RGBA8] = false;
    const TextureID texture = m_Device->CreateTextureID();
    const std::vector<uint8_t> block(16, 0);
    {
        ConsoleCapture console;
        // The 16-byte block decodes to 4x4 texels, 64 bytes, but only the single texel of the
        // level is uploaded, so 4 is returned.
        EXPECT_EQ(m_Device->UploadTextureLevels(texture, 2, block.data(), block.size(), block.size(), 1, 1, 1,
                                                kTexFormatETC2_RGBA8, 1, 0),
                  4u);
    }
    EXPECT_EQ(TexImageCalls(GL()), 1u);
    m_Device->DeleteTexture(texture);
}

TEST_F(GfxDeviceUploadGLESTest, UnregisteringKeepsTheGLTexture)
{
    const TextureID texture = m_Device->CreateTextureID();
    uint32_t name = GL().GenTexture();
    // Binding turns the generated name into a texture object; without it glIsTexture below would
    // be false.
    GL().SetTexture(0, name, 2);
    m_Device->RegisterNativeTexture(texture, reinterpret_cast<void*>(uintptr_t(name)), 2);
    EXPECT_EQ(m_Device->GetNativeTexture(texture), reinterpret_cast<void*>(uintptr_t(name)));
    m_Device->UnregisterNativeTexture(texture);
    EXPECT_EQ(m_Device->GetNativeTexture(texture), nullptr);
    EXPECT_TRUE(glIsTexture(name));
    // Unregistering drops only the mapping, so the GL texture remains the test's to delete.
    GL().DeleteTexture(name);
}

TEST_F(GfxDeviceUploadGLESTest, DeletingATextureForgetsItsUnitBindings)
{
    const TextureID texture = m_Device->CreateTextureID();
    const uint8_t pixel[4] = {1, 2, 3, 4};
    m_Device->UploadTexture2D(texture, 2, pixel, sizeof pixel, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0);
    const GfxTextureBinding binding{3, 0, texture};
    m_Device->SetTextures(0, 1, &binding);
    EXPECT_NE(m_Device->state().units[3].name, 0u);
    // GL unbinds a deleted texture and may hand out its name again. If unit 3 kept the old name in
    // the cached state, a later bind of a reused name could be skipped by mistake.
    m_Device->DeleteTexture(texture);
    EXPECT_EQ(m_Device->state().units[3].name, 0u);
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(texture), nullptr);
}

TEST_F(GfxDeviceUploadGLESTest, TextureMemoryCountsEachTexturesLastUpload)
{
    const TextureID first = m_Device->CreateTextureID();
    const TextureID second = m_Device->CreateTextureID();
    const std::vector<uint8_t> pixels(16 * 16 * 4, 200);
    // The total is compared with this starting value, so textures the device already counts do not
    // matter.
    const int64_t before = m_Device->GetFrameStats().m_TextureBytes;
    m_Device->UploadTexture2D(first, 2, pixels.data(), 4 * 4 * 4, 4, 4, kTexFormatRGBA32, 1, 0, 0, 0);
    m_Device->UploadTexture2D(second, 2, pixels.data(), pixels.size(), 16, 16, kTexFormatRGBA32, 1, 0, 0, 0);
    EXPECT_EQ(before + 64 + 1024, m_Device->GetFrameStats().m_TextureBytes);
    // Uploaded again: its bytes replace the earlier ones.
    m_Device->UploadTexture2D(first, 2, pixels.data() + 64, 4 * 4 * 4, 4, 4, kTexFormatRGBA32, 1, 0, 0, 0);
    EXPECT_EQ(before + 64 + 1024, m_Device->GetFrameStats().m_TextureBytes);
    m_Device->DeleteTexture(second);
    // Each deletion takes off that texture's last upload: first the 1024 bytes of 16 * 16 * 4,
    // then the 64 of 4 * 4 * 4.
    EXPECT_EQ(before + 64, m_Device->GetFrameStats().m_TextureBytes);
    m_Device->DeleteTexture(first);
    EXPECT_EQ(before, m_Device->GetFrameStats().m_TextureBytes);
}
