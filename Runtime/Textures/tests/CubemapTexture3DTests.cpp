// Cube maps and 3D textures: their checks, uploads, mip rebuilds, pixel
// writes and serialized forms, including damaged stored data.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Textures/Texture3D/Texture3D.h"
#include "Runtime/Textures/tests/TextureTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/ObjectTransferBytes.h"

namespace
{
// All stored data in these tests passes through this helper and Read, so a round trip is Write on
// one object and Read into a second, freshly produced one.
std::vector<uint8_t> Write(Object& object)
{
    return WriteObjectTransfer(object);
}

void Read(Object& object, const std::vector<uint8_t>& bytes)
{
    ReadObjectTransfer(object, bytes);
}

// Overwrites four bytes in host byte order. memcpy is used because the offset need not be aligned
// for an int32_t. Nothing checks the range, so offset + 4 must not exceed bytes.size().
void PutInt(std::vector<uint8_t>& bytes, size_t offset, int32_t value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof(value));
}

// Fixture for both texture kinds. It turns 3D texture support on for the test, keeps every object
// made through Produce, and undoes both in TearDown. A test may switch textures3D off midway,
// since the value saved in SetUp is what gets restored.
class VolumeTextureTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        m_Saved3D = GetGraphicsCaps().textures3D;
        GetGraphicsCaps().textures3D = true;
    }
    void TearDown() override
    {
        // The objects go first, before the capability is restored and the base fixture is taken
        // down, which mirrors the order of SetUp.
        for (Object* object : m_Objects)
            DestroyObjectImmediate(object, 0);
        GetGraphicsCaps().textures3D = m_Saved3D;
        TextureTest::TearDown();
    }
    // Creates an object by its class ID and records it for TearDown, so tests hold plain
    // references and never delete them. The static_cast is right only as long as T::kClassID names
    // T itself.
    template <class T> T& Produce()
    {
        Object* object = ProduceObject(T::kClassID, 0, kMemBaseObject, kCreationModeRegister);
        EXPECT_NE(nullptr, object);
        m_Objects.push_back(object);
        return *static_cast<T*>(object);
    }
    // Makes a square RGBA32 cube with six images. With flags 0 a face has a single level, so for
    // size 64 it takes 64 * 64 * 4 = 16384 bytes; kTextureInitMipMaps adds the smaller levels.
    Cubemap& MakeCube(int size, int flags = 0)
    {
        Cubemap& cube = Produce<Cubemap>();
        EXPECT_TRUE(cube.InitTexture(size, size, kTexFormatRGBA32, flags, 6, -1, nullptr));
        return cube;
    }

private:
    std::vector<Object*> m_Objects;
    bool m_Saved3D = false;
};
} // namespace

TEST_F(VolumeTextureTest, CubemapRefusesNonSquareAndNonPowerOfTwoFaces)
{
    const struct
    {
        int width, height;
        // Each row trips one check: 64 x 32 has two powers of two, so only the square test can
        // refuse it, while 48, 0 and -4 are square and get as far as the power of two test.
        const char* message;
    } cases[] = {
        {64, 32, "Cubemap faces must be square"},
        {48, 48, "Texture has non-power of two size"},
        {0, 0, "Texture has non-power of two size"},
        {-4, -4, "Texture has non-power of two size"},
    };
    for (const auto& c : cases)
    {
        Cubemap& cube = Produce<Cubemap>();
        LogCapture capture;
        capture.Expect(c.message, 1);
        EXPECT_FALSE(cube.InitTexture(c.width, c.height, kTexFormatRGBA32, 0, 6, -1, nullptr));
        // A refused InitTexture must leave no pixel data behind on a new object.
        EXPECT_EQ(nullptr, cube.GetPixelData());
    }
}

TEST_F(VolumeTextureTest, CubemapHasSixFacesAndSixNullSources)
{
    Cubemap& cube = MakeCube(8, kTextureInitMipMaps);
    EXPECT_STREQ("Cubemap", ClassIDToName(cube.GetClassID()));
    EXPECT_EQ(kTexDimCUBE, cube.GetDimension());
    EXPECT_EQ(6, cube.GetImageCount());
    // The levels of an 8 x 8 face are 8, 4, 2 and 1.
    EXPECT_EQ(4, cube.CountMipmaps());
    ASSERT_EQ(6u, cube.GetSourceTextures().size());
    for (const PPtr<Texture2D>& source : cube.GetSourceTextures())
        EXPECT_EQ(0, source.GetInstanceID());
}

TEST_F(VolumeTextureTest, CubemapUploadClampsIgnoresTextureLimitAndSavesClamp)
{
    Cubemap& cube = MakeCube(64);
    // Wrap mode 0 is set on purpose: the value 1 expected after the upload shows that
    // UploadTexture itself changes the setting.
    cube.GetSettings().m_WrapMode = 0;
    // With the limit at 2, the upload must still hand over the full 64 x 64 faces; the byte counts
    // and the size checked below would shrink if the limit were applied.
    Texture::SetMasterTextureLimit(2, false);
    cube.UploadTexture(false);
    // This has to be an ASSERT: it guarantees that the loop below finds a call, so the pointer is
    // not null when it is read.
    ASSERT_EQ(1, device.Count("UploadTextureCube"));
    const RecordingGfxDevice::Call* call = nullptr;
    for (const auto& c : device.Calls())
        if (c.name == "UploadTextureCube")
            call = &c;
    EXPECT_EQ(cube.GetTextureID(), call->a);
    // Six faces of 16384 bytes make 98304 for the whole upload; the next value is the size of one
    // face.
    EXPECT_EQ(6 * 64 * 64 * 4, call->b);
    EXPECT_EQ(64 * 64 * 4, call->c);
    EXPECT_EQ(64, call->d);
    EXPECT_EQ(1, cube.GetWrapMode());
    EXPECT_TRUE(cube.IsUploaded());

    // The cube is written after its upload, so the stored wrap mode is already the clamped one,
    // and the copy gets it without being uploaded.
    Cubemap& copy = Produce<Cubemap>();
    Read(copy, Write(cube));
    EXPECT_EQ(1, copy.GetWrapMode());
    EXPECT_EQ(6, copy.GetImageCount());
    EXPECT_EQ(6u, copy.GetSourceTextures().size());
}

TEST_F(VolumeTextureTest, CubemapSourceTexturesRoundTrip)
{
    Cubemap& cube = MakeCube(4);
    Texture2D& source = Make(4, 4, kTexFormatRGBA32, 0);
    // Only slot 2 is filled, so the copy shows both that the reference keeps its position and that
    // an empty slot comes back as instance ID 0.
    cube.GetSourceTextures()[2] = PPtr<Texture2D>(&source);
    Cubemap& copy = Produce<Cubemap>();
    Read(copy, Write(cube));
    ASSERT_EQ(6u, copy.GetSourceTextures().size());
    EXPECT_EQ(source.GetInstanceID(), copy.GetSourceTextures()[2].GetInstanceID());
    EXPECT_EQ(0, copy.GetSourceTextures()[0].GetInstanceID());
}

TEST_F(VolumeTextureTest, CubemapMipRebuildAveragesEveryFace)
{
    Cubemap& cube = MakeCube(2, kTextureInitMipMaps);
    ImageReference image;
    for (int face = 0; face < 6; ++face)
    {
        ASSERT_TRUE(cube.GetWritableImageReference(image, face, 0));
        // 16 bytes are the whole 2 x 2 RGBA32 level. Each face gets its own flat value, from 0 to
        // 200, so its average is the same value and a mix-up between faces would show in level 1.
        std::memset(image.GetRowPtr(0), face * 40, 16);
    }
    cube.RebuildMipMap();
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(face * 40, cube.GetPixelData()->GetImageData(face, 1)[0]);
}

TEST_F(VolumeTextureTest, CubemapReadWithFiveImagesIsRefused)
{
    Cubemap& cube = MakeCube(4, kTextureInitMipMaps);
    std::vector<uint8_t> bytes = Write(cube);
    // Empty name (4 bytes), then width, height, image size, format, mip count,
    // two flags with padding, then the image count.
    PutInt(bytes, 28, 5);
    Cubemap& damaged = Produce<Cubemap>();
    {
        LogCapture capture;
        capture.Expect("do not fit", 1);
        Read(damaged, bytes);
    }
    // The bad count stays in the object after the read, which is why RebuildMipMap and
    // UploadTexture each need their own check, tested next.
    EXPECT_EQ(5, damaged.GetImageCount());
    device.ClearCalls();
    {
        LogCapture capture;
        capture.Expect("Cubemap must have 6 faces", 1);
        damaged.RebuildMipMap();
    }
    {
        LogCapture capture;
        capture.Expect("GetGLWidth() != GetGLHeight() || GetImageCount() != 6", 1);
        damaged.UploadTexture(false);
    }
    EXPECT_EQ(0, device.Count("UploadTextureCube"));
}

TEST_F(VolumeTextureTest, Texture3DAllocatesTheWholeMipChain)
{
    Texture3D& texture = Produce<Texture3D>();
    ASSERT_TRUE(texture.InitTexture(32, 32, 32, kTexFormatRGBA32, true));
    // The levels hold 32768 + 4096 + 512 + 64 + 8 + 1 = 37449 texels, at 4 bytes each 149796.
    EXPECT_EQ(149796u, texture.GetDataSize());
    EXPECT_EQ(6, texture.CountMipmaps());
    // This reads past GetDataSize on purpose: the buffer has at least four more bytes, and they
    // hold 205 (0xCD), the value that unwritten texels have too.
    EXPECT_EQ(205, texture.GetPixelBuffer()[149796 + 3]);
    EXPECT_EQ(uint64_t(149796), Texture3D::GetDataSize(6, 32, 32, 32, kTexFormatRGBA32));
    // 2048 * 2048 * 2048 * 4 is 2^35, which would wrap to 0 in 32 bits. The cast on the first
    // factor keeps the expected value in 64 bits, and GetDataSize must calculate that way as well.
    EXPECT_EQ(uint64_t(2048) * 2048 * 2048 * 4,
              Texture3D::GetDataSize(1, 2048, 2048, 2048, kTexFormatRGBA32));
    EXPECT_EQ(kTexDim3D, texture.GetDimension());
    EXPECT_STREQ("Texture3D", ClassIDToName(texture.GetClassID()));
}

TEST_F(VolumeTextureTest, Texture3DRefusesBadParameters)
{
    const struct
    {
        int width, height, depth;
        TextureFormat format;
        // Each row is wrong in one way. 4096 is a power of two, so it passes that check and is
        // refused by the range check instead.
        const char* message;
    } cases[] = {
        {4, 4, 4, 10, "Invalid texture format for Texture3D"},
        {4, 4, 4, -1, "Invalid texture format for Texture3D"},
        {3, 4, 4, kTexFormatRGBA32, "Texture3D has non-power of two size"},
        {-4, 4, 4, kTexFormatRGBA32, "Texture3D has non-power of two size"},
        {4096, 4, 4, kTexFormatRGBA32, "Texture3D has out of range width / height / depth"},
    };
    for (const auto& c : cases)
    {
        Texture3D& texture = Produce<Texture3D>();
        LogCapture capture;
        capture.Expect(c.message, 1);
        EXPECT_FALSE(texture.InitTexture(c.width, c.height, c.depth, c.format, false));
        EXPECT_EQ(nullptr, texture.GetPixelBuffer());
    }
}

TEST_F(VolumeTextureTest, TooLargeTexture3DKeepsItsSizesButNeverWritesPastTheOldBuffer)
{
    Texture3D& texture = Produce<Texture3D>();
    ASSERT_TRUE(texture.InitTexture(4, 4, 4, kTexFormatRGBA32, false));
    {
        LogCapture capture;
        capture.Expect("Texture3D is too large", 1);
        // 2048 is within the allowed range for a side, so this call gets past the checks on single
        // sizes and fails on the total of 2^35 bytes.
        EXPECT_FALSE(texture.InitTexture(2048, 2048, 2048, kTexFormatRGBA32, false));
    }
    // After the failure the object is inconsistent: the new width of 2048 stands beside the old
    // buffer of 4 * 4 * 4 * 4 = 256 bytes. Code that writes or uploads must compare the two and
    // not rely on the sizes alone.
    EXPECT_EQ(2048, texture.GetDataWidth());
    EXPECT_EQ(256u, texture.GetDataSize());
    // 16 colours would take only 64 bytes and fit the old buffer, yet they must be refused,
    // because the level they are meant for no longer matches it.
    std::vector<ColorRGBAf> colors(16, ColorRGBAf{1, 1, 1, 1});
    {
        LogCapture capture;
        capture.Expect("Texture has no data", 1);
        EXPECT_FALSE(texture.SetPixels(colors.data(), static_cast<int>(colors.size()), 0));
    }
    device.ClearCalls();
    {
        LogCapture capture;
        capture.Expect("nothing is uploaded", 1);
        texture.UploadTexture(true);
    }
    EXPECT_EQ(0, device.Count("UploadTexture3D"));
}

TEST_F(VolumeTextureTest, Texture3DSetPixelsWritesOneLevelAsABlock)
{
    Texture3D& texture = Produce<Texture3D>();
    ASSERT_TRUE(texture.InitTexture(8, 8, 8, kTexFormatRGBA32, true));
    // Level 1 of an 8 x 8 x 8 texture is 4 x 4 x 4, so 64 colours fill it exactly.
    std::vector<ColorRGBAf> colors(4 * 16, ColorRGBAf{1, 0, 0, 1});
    EXPECT_TRUE(texture.SetPixels(colors.data(), static_cast<int>(colors.size()), 1));
    // Levels lie one after the other, so level 1 starts after the 2048 bytes of level 0.
    const uint8_t* level1 = texture.GetPixelBuffer() + 8 * 8 * 8 * 4;
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(255, level1[i * 4]) << i;
    // The first byte of level 2 and the first of level 0 still hold the fill value, so the write
    // stayed within level 1.
    EXPECT_EQ(205, level1[64 * 4]);
    EXPECT_EQ(205, texture.GetPixelBuffer()[0]);

    EXPECT_FALSE(texture.SetPixels(colors.data(), 0, 1));
    EXPECT_FALSE(texture.SetPixels(nullptr, 4, 1));
    // The texture has levels 0 to 3, so 4 is the first invalid one above and -1 the first below.
    for (int level : {4, -1})
    {
        LogCapture capture;
        capture.Expect("Invalid mip level", 1);
        EXPECT_FALSE(texture.SetPixels(colors.data(), static_cast<int>(colors.size()), level));
    }
}

TEST_F(VolumeTextureTest, Texture3DMipRebuildAveragesSlicePairs)
{
    Texture3D& texture = Produce<Texture3D>();
    ASSERT_TRUE(texture.InitTexture(2, 2, 2, kTexFormatAlpha8, true));
    // The two slices differ, 10 and 30, so the single texel of level 1, at byte 8, is 20 only if
    // both are averaged. Averaging within one slice would give 10.
    const uint8_t slices[8] = {10, 10, 10, 10, 30, 30, 30, 30};
    std::memcpy(texture.GetPixelBuffer(), slices, sizeof(slices));
    texture.Apply(true);
    EXPECT_EQ(20, texture.GetPixelBuffer()[8]);
    EXPECT_EQ(1, device.Count("UploadTexture3D"));
}

TEST_F(VolumeTextureTest, Texture3DUploadsOnlyWithDeviceSupport)
{
    Texture3D& texture = Produce<Texture3D>();
    ASSERT_TRUE(texture.InitTexture(4, 4, 4, kTexFormatRGBA32, false));
    // Support is withdrawn after InitTexture, so the pixels exist and only the upload is skipped.
    // The same object uploads once support is back, and the total of 1 shows that the first Apply
    // added no call.
    GetGraphicsCaps().textures3D = false;
    texture.Apply(false);
    EXPECT_EQ(0, device.Count("UploadTexture3D"));
    EXPECT_FALSE(texture.IsUploaded());
    GetGraphicsCaps().textures3D = true;
    texture.Apply(false);
    EXPECT_EQ(1, device.Count("UploadTexture3D"));
    EXPECT_TRUE(texture.IsUploaded());
    texture.UnloadFromGfxDevice(false);
    EXPECT_EQ(1, device.Count("DeleteTexture"));
}

TEST_F(VolumeTextureTest, Texture3DRoundTripsItsPixels)
{
    Texture3D& texture = Produce<Texture3D>();
    ASSERT_TRUE(texture.InitTexture(4, 2, 2, kTexFormatRGBA32, true));
    texture.SetName("volume");
    // The chain is 16 + 2 + 1 = 19 texels or 76 bytes, so i * 3 ends at 225 and every byte differs
    // from the others; a shifted or swapped byte cannot go unnoticed.
    for (uint32_t i = 0; i < texture.GetDataSize(); ++i)
        texture.GetPixelBuffer()[i] = static_cast<uint8_t>(i * 3);
    const std::vector<uint8_t> bytes = Write(texture);
    Texture3D& copy = Produce<Texture3D>();
    Read(copy, bytes);
    EXPECT_EQ(4, copy.GetDataWidth());
    EXPECT_EQ(2, copy.GetDataHeight());
    EXPECT_EQ(2, copy.GetDepth());
    EXPECT_EQ(3, copy.CountMipmaps());
    ASSERT_EQ(texture.GetDataSize(), copy.GetDataSize());
    EXPECT_EQ(0, std::memcmp(texture.GetPixelBuffer(), copy.GetPixelBuffer(), texture.GetDataSize()));
    EXPECT_FLOAT_EQ(0.25f, copy.GetTexelSizeX());
}

TEST_F(VolumeTextureTest, Texture3DWithTooFewStoredBytesIsNeverUploadedOrWritten)
{
    Texture3D& texture = Produce<Texture3D>();
    ASSERT_TRUE(texture.InitTexture(4, 4, 4, kTexFormatRGBA32, false));
    texture.SetName("short");
    std::vector<uint8_t> bytes = Write(texture);
    // Name "short" (4 + 5 + 3 padding), five ints, m_DataSize, four sampler
    // fields, then the byte count and the 256 bytes: cut the data to 16.
    const size_t countAt = 12 + 5 * 4 + 4 + 4 * 4;
    int32_t count = 0;
    std::memcpy(&count, bytes.data() + countAt, 4);
    ASSERT_EQ(256, count);
    PutInt(bytes, countAt, 16);
    // The stream is shortened along with the count, so it stays well formed and only the pixel
    // data is too short for 4 x 4 x 4. m_DataSize is left as written.
    bytes.resize(countAt + 4 + 16);
    Texture3D& damaged = Produce<Texture3D>();
    Read(damaged, bytes);
    // The size comes from the bytes that were really stored, 16, and not from m_DataSize or the
    // dimensions.
    EXPECT_EQ(16u, damaged.GetDataSize());
    device.ClearCalls();
    {
        LogCapture capture;
        capture.Expect("Texture3D 'short'", 1);
        damaged.UploadTexture(true);
    }
    EXPECT_EQ(0, device.Count("UploadTexture3D"));
    // 64 colours are the right number for this level and would write 256 bytes into a buffer of
    // 16, so the call has to be refused by the buffer size.
    std::vector<ColorRGBAf> colors(64, ColorRGBAf{1, 1, 1, 1});
    {
        LogCapture capture;
        capture.Expect("Texture has no data", 1);
        EXPECT_FALSE(damaged.SetPixels(colors.data(), 64, 0));
    }
}
