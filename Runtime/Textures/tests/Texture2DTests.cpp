// Texture2D: initialisation, copy on write, the upload with its copies and
// limits, the texture policies and the life cycle of the device textures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Textures/tests/TextureTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// Level 0 of every image gets a pattern that differs per pixel and channel.
void FillPattern(Texture2D& texture)
{
    ImageReference image;
    // ASSERT_TRUE returns from this helper alone, so a texture without writable data ends the fill
    // while the calling test runs on. Asking for the writable reference also gives the texture its
    // own copy if its data is shared.
    ASSERT_TRUE(texture.GetWritableImageReference(image, 0, 0));
    // x counts bytes, not pixels, so the pattern covers all channels for the row size of any
    // format. Values wrap at 256; byte 3 of row 2 is 3 * 7 + 2 * 13 = 47.
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetRowBytes(); ++x)
            image.GetRowPtr(y)[x] = static_cast<uint8_t>(x * 7 + y * 13);
}

// Works only for formats of four bytes per pixel and only within level 0, which starts the
// recorded bytes. The row stride is the width of the upload, not of the source texture: in a copy
// 128 wide, pixel (100, 1) starts at byte (128 + 100) * 4 = 912.
const uint8_t* Pixel(const RecordingGfxDevice::TextureUpload& upload, int x, int y)
{
    return upload.bytes.data() + (static_cast<size_t>(y) * upload.width + x) * 4;
}
} // namespace

// The size cases exceed the limit by one on a single axis, so each axis must be checked by itself.
// The format cases cover a value between valid formats or past them as well as a negative one.
TEST_F(TextureTest, CreationRefusesBadSizesAndFormats)
{
    const struct
    {
        int width, height;
        TextureFormat format;
        const char* message;
    } cases[] = {
        {16385, 4, kTexFormatRGBA32, "Texture has out of range width / height"},
        {4, 16385, kTexFormatRGBA32, "Texture has out of range width / height"},
        {4, 4, 23, "TextureFormat is invalid!"},
        {4, 4, -3, "TextureFormat is invalid!"},
    };
    for (const auto& c : cases)
    {
        // A fresh texture for each case keeps the empty state checked below from depending on an
        // earlier case.
        Texture2D& texture = Make();
        LogCapture capture;
        capture.Expect(c.message, 1);
        EXPECT_FALSE(texture.InitTexture(c.width, c.height, c.format, 0, 1, -1, nullptr));
        // A refused initialisation must leave the texture without a data block and with width 0,
        // not half set up.
        EXPECT_EQ(nullptr, texture.GetPixelData());
        EXPECT_EQ(0, texture.GetDataWidth());
    }
}

TEST_F(TextureTest, NewTextureIsFilledWith205AndCarriesOnePixelOfSlack)
{
    Texture2D& texture = Make(4, 4, kTexFormatRGBA32, 0);
    EXPECT_STREQ("Texture2D", ClassIDToName(texture.GetClassID()));
    SharedTextureData* data = texture.GetPixelData();
    ASSERT_NE(nullptr, data);
    // 4 * 4 pixels of 4 bytes are 64 bytes of image data. The buffer holds one more pixel, 68
    // bytes, and the fill below has to reach that slack too.
    EXPECT_EQ(64u, data->GetDataSize());
    EXPECT_EQ(68u, data->GetBufferSize());
    EXPECT_TRUE(std::all_of(data->GetData(), data->GetData() + data->GetBufferSize(),
                            [](uint8_t b) { return b == 205; }));
    EXPECT_EQ(kTexDim2D, texture.GetDimension());
    EXPECT_FLOAT_EQ(0.25f, texture.GetTexelSizeX());
    // A 4x4 DXT1 image is one block of 8 bytes and gets no slack. The subtraction is unsigned, so
    // a buffer that is too small wraps to a huge number and fails as well.
    EXPECT_EQ(0u, Make(4, 4, kTexFormatDXT1, 0).GetPixelData()->GetBufferSize() - 8u);
}

// A 16x16 chain has five levels: 16, 8, 4, 2, 1. A request of 20 is not clamped to 5 but falls
// back to a single level, as does 0, while -1 asks for the full chain.
TEST_F(TextureTest, MipCountIsKeptOnlyWhenTheGLSizeHoldsIt)
{
    const struct
    {
        int requested, kept;
    } cases[] = {{20, 1}, {3, 3}, {-1, 5}, {0, 1}, {5, 5}};
    for (const auto& c : cases)
    {
        Texture2D& texture = Make(16, 16, kTexFormatRGBA32, kTextureInitMipMaps, c.requested);
        EXPECT_EQ(c.kept, texture.CountMipmaps()) << c.requested;
        EXPECT_EQ(c.kept, texture.GetPixelData()->GetMipCount());
    }
}

TEST_F(TextureTest, ReinitialisingWithFlag32KeepsTheDeviceTexturesAndIDs)
{
    // Support level 1 with a maximum size of 4096 makes a 100x60 texture with mips own two device
    // textures, a scaled and an unscaled one. Both must survive the first reinitialisation.
    SetCaps(1, 4096);
    Texture2D& texture = Make(100, 60, kTexFormatRGBA32, kTextureInitMipMaps);
    texture.UploadTexture(false);
    ASSERT_TRUE(texture.IsUploaded());
    ASSERT_TRUE(texture.IsUnscaledUploaded());
    const TextureID id = texture.GetUnderlyingTextureID();
    const TextureID unscaled = texture.GetUnscaledTextureID();
    device.ClearCalls();
    ASSERT_TRUE(texture.InitTexture(100, 60, kTexFormatRGBA32,
                                    kTextureInitMipMaps | kTextureInitKeepGfxTextures, 1, -1, nullptr));
    EXPECT_EQ(0, device.Count("DeleteTexture"));
    EXPECT_TRUE(texture.IsUploaded());
    EXPECT_EQ(id, texture.GetUnderlyingTextureID());
    // GetTextureID answers with the unscaled texture as long as that one is uploaded, which shows
    // that the flag kept this state too.
    EXPECT_EQ(unscaled, texture.GetTextureID());

    ASSERT_TRUE(texture.InitTexture(100, 60, kTexFormatRGBA32, 0, 1, -1, nullptr));
    // Without the flag both device textures are deleted. The underlying ID number stays with the
    // object, and GetTextureID falls back to it because no unscaled copy exists any more.
    EXPECT_EQ(2, device.Count("DeleteTexture"));
    EXPECT_FALSE(texture.IsUploaded());
    EXPECT_EQ(id, texture.GetTextureID());
}

// A level is dropped only while the next one still has at least 8 pixels on both axes. 64x64 with
// limit 2 goes 64, 32, 16 and keeps five levels; with limit 10 it stops at 8 after three steps.
// 16x4 drops nothing, since its next level would be 8x2.
TEST_F(TextureTest, MasterLimitSkipsTopLevelsButNeverBelowEightPixels)
{
    const struct
    {
        int width, height, limit, uploadedWidth, uploadedHeight, uploadedMips;
    } cases[] = {
        {64, 64, 2, 16, 16, 5},
        {16, 16, 2, 8, 8, 4},
        {16, 4, 2, 16, 4, 5},
        {64, 64, 10, 8, 8, 4},
    };
    for (const auto& c : cases)
    {
        Texture2D& texture = Make(c.width, c.height, kTexFormatRGBA32, kTextureInitMipMaps);
        Texture::SetMasterTextureLimit(c.limit, false);
        // Clearing the record makes Uploads()[0] belong to this case rather than to the one
        // before.
        device.ClearTextureUploads();
        texture.UploadTexture(false);
        ASSERT_EQ(1u, Uploads().size());
        const auto& upload = Uploads()[0];
        EXPECT_EQ(c.uploadedWidth, upload.width) << c.width << "x" << c.height;
        EXPECT_EQ(c.uploadedHeight, upload.height);
        EXPECT_EQ(c.uploadedMips, upload.mipCount);
        // The missing bytes must be exactly the dropped top levels, so the upload starts at a
        // level boundary. For 64x64 cut to 16x16 that is 64 * 64 * 4 + 32 * 32 * 4 = 20480 bytes.
        const size_t skipped = texture.GetPixelData()->GetDataSize() - upload.bytes.size();
        int w = c.width, h = c.height;
        size_t expected = 0;
        while (w != c.uploadedWidth || h != c.uploadedHeight)
        {
            expected += static_cast<size_t>(CalculateImageSize(w, h, kTexFormatRGBA32));
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
        }
        EXPECT_EQ(expected, skipped);
        // The limit is static and shared by all textures, so it goes back to 0 before the next
        // case creates its texture.
        Texture::SetMasterTextureLimit(0, false);
    }
}

TEST_F(TextureTest, TextureBeyondTheDeviceLimitUploadsTheOnePixelPlaceholder)
{
    SetCaps(2, 2048);
    // The only level is 4096 wide and the device takes 2048, so there is no smaller level to fall
    // back to. The source pointer is null, which means this path must not read the image.
    UploadTexture2DToGfxDevice(42, nullptr, 4096u * 4096u * 4u, 4096, 4096, 1, kTexFormatRGBA32, 3, 0, 0, 0,
                               device);
    ASSERT_EQ(1u, Uploads().size());
    const auto& upload = Uploads()[0];
    EXPECT_EQ(42, upload.texture);
    EXPECT_EQ(1, upload.width);
    EXPECT_EQ(1, upload.height);
    EXPECT_EQ(1, upload.mipCount);
    EXPECT_EQ(kTexFormatARGB32, upload.format);
    EXPECT_EQ((std::vector<uint8_t>{255, 128, 128, 255}), upload.bytes);

    // With levels to spare the device limit steps down to the first that fits.
    device.ClearTextureUploads();
    // Alpha8 uses one byte per pixel, so dropping the 4096x4096 level moves the start by 4096 *
    // 4096 bytes. Of the 13 levels from 4096 down to 1, the 12 from 2048 down remain.
    std::vector<uint8_t> data(CalculateFullMipChainSize(4096, 4096, kTexFormatAlpha8));
    UploadTexture2DToGfxDevice(43, data.data(), data.size(), 4096, 4096, 13, kTexFormatAlpha8, 3, 0, 0, 0,
                               device);
    ASSERT_EQ(1u, Uploads().size());
    EXPECT_EQ(2048, Uploads()[0].width);
    EXPECT_EQ(12, Uploads()[0].mipCount);
    EXPECT_EQ(data.size() - 4096u * 4096u, Uploads()[0].bytes.size());
}

TEST_F(TextureTest, NonPowerOfTwoWithMipsUploadsAScaledAndAPaddedCopyUnderRestrictedSupport)
{
    SetCaps(1, 4096);
    Texture2D& texture = Make(100, 60, kTexFormatRGBA32, kTextureInitMipMaps);
    FillPattern(texture);
    texture.UploadTexture(false);
    ASSERT_EQ(2u, Uploads().size());
    const auto& scaled = Uploads()[0];
    const auto& padded = Uploads()[1];
    EXPECT_EQ(texture.GetUnderlyingTextureID(), scaled.texture);
    EXPECT_EQ(128, scaled.width);
    EXPECT_EQ(64, scaled.height);
    EXPECT_EQ(8, scaled.mipCount);
    // Only the upload for the underlying ID carries the readable flag; the padded copy is sent
    // without it.
    EXPECT_EQ(kUploadTextureDefault | kUploadTextureDontUseSubImage | kUploadTextureReadable,
              scaled.uploadFlags);
    EXPECT_EQ(texture.GetUnscaledTextureID(), padded.texture);
    EXPECT_EQ(128, padded.width);
    EXPECT_EQ(64, padded.height);
    EXPECT_EQ(kUploadTextureDefault | kUploadTextureDontUseSubImage, padded.uploadFlags);
    EXPECT_EQ(texture.GetUnscaledTextureID(), texture.GetTextureID());

    ImageReference source;
    ASSERT_TRUE(texture.GetPixelData()->GetImageReference(source, 0, 0));
    // Padding must not resample: the first 100 pixels of a row, 400 bytes, are the source bytes
    // unchanged. Rows 0, 30 and 59 sample the top, middle and bottom of the 60 source rows.
    for (int y : {0, 30, 59})
        EXPECT_EQ(0, std::memcmp(source.GetRowPtr(y), Pixel(padded, 0, y), 400)) << y;
    // Columns 100 to 127 repeat the last source pixel, column 99, so filtering at the image edge
    // blends with the same colour instead of leftover memory.
    for (int y : {0, 59})
        for (int x : {100, 127})
            EXPECT_EQ(0, std::memcmp(Pixel(padded, 99, y), Pixel(padded, x, y), 4)) << x << "," << y;
    // Rows 60 to 63 repeat row 59 in the same way, and the corner region ends up with the last
    // source pixel, (99, 59).
    EXPECT_EQ(0, std::memcmp(Pixel(padded, 10, 59), Pixel(padded, 10, 63), 4));
    EXPECT_EQ(0, std::memcmp(Pixel(padded, 99, 59), Pixel(padded, 127, 63), 4));
    // The scaled copy keeps the corners of the source.
    EXPECT_EQ(0, std::memcmp(source.GetRowPtr(0), Pixel(scaled, 0, 0), 4));
    // Both IDs must lead back to the same object, since either may be the one a caller holds.
    EXPECT_TRUE(TextureObjectMap::Find(texture.GetUnscaledTextureID()) == &texture);
    EXPECT_TRUE(TextureObjectMap::Find(texture.GetUnderlyingTextureID()) == &texture);
    // Each of the two uploads hands its data back once. The count of 1 afterwards shows that the
    // texture is again the sole owner, so a later write needs no copy.
    EXPECT_EQ(2, device.Count("ReleaseSharedTextureData"));
    EXPECT_EQ(1, texture.GetPixelData()->GetRefCount());
}

TEST_F(TextureTest, NonPowerOfTwoWithoutMipsUploadsItsOwnDataOnce)
{
    // Same size and support level as the scaled and padded case, but without mips the device
    // accepts 100x60 directly. One upload is enough, and both IDs below are the same.
    SetCaps(1, 4096);
    Texture2D& texture = Make(100, 60, kTexFormatRGBA32, 0);
    FillPattern(texture);
    texture.UploadTexture(false);
    ASSERT_EQ(1u, Uploads().size());
    EXPECT_EQ(100, Uploads()[0].width);
    EXPECT_EQ(60, Uploads()[0].height);
    EXPECT_EQ(0, std::memcmp(texture.GetPixelData()->GetData(), Uploads()[0].bytes.data(), 100 * 60 * 4));
    EXPECT_EQ(texture.GetUnderlyingTextureID(), texture.GetTextureID());
    EXPECT_EQ(1, texture.GetWrapMode());

    // A second upload of unchanged data builds no copy and unshares nothing.
    const SharedTextureData* data = texture.GetPixelData();
    texture.UploadTexture(false);
    EXPECT_EQ(data, texture.GetPixelData());
    // The repeated upload comes without kUploadTextureDontUseSubImage, because the device texture
    // already exists with this size and format.
    EXPECT_EQ(kUploadTextureDefault | kUploadTextureReadable, Uploads()[1].uploadFlags);
}

TEST_F(TextureTest, CompressedSizeOffTheBlockGridUploadsADecodedAndAPaddedCopy)
{
    Texture2D& texture = Make(6, 6, kTexFormatDXT1, 0);
    SharedTextureData* data = texture.GetPixelData();
    // The values 1 to 32 differ from each other and from the fill value, so the comparison at the
    // end would notice blocks that were moved or left out.
    for (size_t i = 0; i < data->GetDataSize(); ++i)
        data->GetData()[i] = static_cast<uint8_t>(i + 1);
    texture.UploadTexture(false);
    ASSERT_EQ(2u, Uploads().size());
    const auto& decoded = Uploads()[0];
    EXPECT_EQ(6, decoded.width);
    EXPECT_EQ(6, decoded.height);
    EXPECT_EQ(kTexFormatRGBA32, decoded.format);
    // This decoder has no DXT path: the copy stays as allocated.
    EXPECT_TRUE(std::all_of(decoded.bytes.begin(), decoded.bytes.end(), [](uint8_t b) { return b == 205; }));
    const auto& padded = Uploads()[1];
    EXPECT_EQ(texture.GetUnscaledTextureID(), padded.texture);
    EXPECT_EQ(8, padded.width);
    EXPECT_EQ(8, padded.height);
    EXPECT_EQ(kTexFormatDXT1, padded.format);
    // 6x6 already takes 2 * 2 blocks of 8 bytes, as does 8x8. Padding therefore changes only the
    // stated size, and the 32 bytes pass through unchanged.
    ASSERT_EQ(32u, padded.bytes.size());
    EXPECT_EQ(0, std::memcmp(data->GetData(), padded.bytes.data(), 32));
}

TEST_F(TextureTest, CompressedMipChainWritesItsLastScaledLevelIntoTheSlack)
{
    Texture2D& texture = Make(6, 6, kTexFormatDXT1, kTextureInitMipMaps);
    // The level count follows the device size of 8x8: 8, 4, 2, 1. Halving 6x6 gives only 6, 3, 1,
    // so the decoded chain has to produce a second 1x1 level, for which the chain size has no room
    // and the one pixel of slack is used.
    EXPECT_EQ(4, texture.CountMipmaps());
    texture.UploadTexture(false);
    ASSERT_EQ(2u, Uploads().size());
    EXPECT_EQ(6, Uploads()[0].width);
    EXPECT_EQ(4, Uploads()[0].mipCount);
    // The expected size covers the levels 6, 3 and 1, that is 144 + 36 + 4 = 184 bytes, although
    // the upload states four levels.
    EXPECT_EQ(static_cast<size_t>(CalculateFullMipChainSize(6, 6, kTexFormatRGBA32)),
              Uploads()[0].bytes.size());
    EXPECT_EQ(8, Uploads()[1].width);
    EXPECT_EQ(4, Uploads()[1].mipCount);
}

TEST_F(TextureTest, ForcedAnisotropyAndFilterOffGiveTheEffectiveLevel)
{
    Texture2D& filtered = Make(4, 4, kTexFormatRGBA32, 0);
    Texture2D& point = Make(4, 4, kTexFormatRGBA32, 0);
    point.SetFilterMode(0);
    // Setting the filter mode above may send parameters of its own, so the count starts again
    // here.
    device.ClearCalls();
    Texture::SetAnisotropicFilteringMode(2, false);
    EXPECT_EQ(9, filtered.GetSettings().GetEffectiveAniso());
    // Filter mode 0 keeps the level at 1 even while anisotropy is forced for other textures.
    EXPECT_EQ(1, point.GetSettings().GetEffectiveAniso());
    // At least one call for each of the two textures is required; the exact number is left open.
    EXPECT_GE(device.Count("SetTextureParams"), 2);
    device.ClearCalls();
    Texture::SetAnisotropicFilteringMode(2, false);
    // Setting the mode already in force must not touch the device again.
    EXPECT_EQ(0, device.Count("SetTextureParams"));
    Texture::SetAnisotropicFilteringMode(0, false);
    EXPECT_EQ(1, filtered.GetSettings().GetEffectiveAniso());
    int minimum = 0, maximum = 0;
    Texture::GetAnisoLimits(minimum, maximum);
    EXPECT_EQ(1, minimum);
    EXPECT_EQ(1, maximum);
}

TEST_F(TextureTest, SettingTheSameFilterModeTwiceAppliesOnce)
{
    Texture2D& texture = Make(4, 4, kTexFormatRGBA32, 0);
    device.ClearCalls();
    texture.SetFilterMode(2);
    texture.SetFilterMode(2);
    // The assertion also guards the loop below, which would check nothing if no call had been
    // recorded.
    ASSERT_EQ(1, device.Count("SetTextureParams"));
    for (const auto& call : device.Calls())
        if (call.name == "SetTextureParams")
        {
            // In a recorded SetTextureParams call, a is the texture ID, b the dimension and c the
            // filter mode.
            EXPECT_EQ(texture.GetTextureID(), call.a);
            EXPECT_EQ(kTexDim2D, call.b);
            EXPECT_EQ(2, call.c);
        }
}

// The limits are reported but not clamped, so code that reads them back can meet 0 or 17.
TEST_F(TextureTest, AnisoLimitsOutOfRangeAreReportedAndKept)
{
    {
        LogCapture capture;
        capture.Expect("gUserMinAniso < 1", 1);
        capture.Expect("gUserMaxAniso > 16", 1);
        Texture::SetAnisoLimits(0, 17);
    }
    int minimum = 1, maximum = 1;
    Texture::GetAnisoLimits(minimum, maximum);
    EXPECT_EQ(0, minimum);
    EXPECT_EQ(17, maximum);
    // The limits are static; a valid pair replaces the odd one before other tests use it.
    Texture::SetAnisoLimits(1, 16);
}

// Support 0 rounds up to a power of two (100 to 128), 1 does so only with mips, and 2 keeps the
// size. DXT1 also needs whole blocks of 4, so 6 becomes 8 and 10 becomes 12.
TEST_F(TextureTest, GLTextureSizeFollowsTheDeviceSupport)
{
    const struct
    {
        int npot, size;
        bool mips;
        TextureFormat format;
        int expected;
    } cases[] = {
        {1, 100, false, kTexFormatRGBA32, 100}, {0, 100, false, kTexFormatRGBA32, 128},
        {1, 100, true, kTexFormatRGBA32, 128},  {2, 100, true, kTexFormatRGBA32, 100},
        {2, 6, false, kTexFormatDXT1, 8},       {2, 10, false, kTexFormatDXT1, 12},
        {0, 6, false, kTexFormatDXT1, 8},       {1, 12, false, kTexFormatRGBA32, 12},
    };
    for (const auto& c : cases)
    {
        SetCaps(c.npot, 4096);
        EXPECT_EQ(c.expected, GetGLTextureSize(c.size, c.mips, c.format)) << c.npot << " " << c.size;
    }
    // The third capability forces powers of two for compressed formats alone: 10 becomes 16
    // instead of 12 for DXT1, while RGBA32 stays at 10.
    SetCaps(1, 4096, true);
    EXPECT_EQ(16, GetGLTextureSize(10, false, kTexFormatDXT1));
    EXPECT_EQ(10, GetGLTextureSize(10, false, kTexFormatRGBA32));
}

TEST_F(TextureTest, MipLevelForTargetSize)
{
    // In these three cases the result is the first level that fits the target on both axes.
    // 512x256 passes 256x128 and stops at 128x64, level 2; 100x60 stops at 50x30, level 1. A
    // target larger than the texture gives level 0.
    EXPECT_EQ(2, GetMipLevelForTargetSize(512, 256, 128, 128));
    EXPECT_EQ(0, GetMipLevelForTargetSize(100, 100, 200, 200));
    EXPECT_EQ(1, GetMipLevelForTargetSize(100, 60, 64, 32));
    // The slack is one pixel: 4 bytes for RGBA32, 16 for four floats, and none for a block format.
    EXPECT_EQ(4, GetTextureAllocationSlack(kTexFormatRGBA32));
    EXPECT_EQ(16, GetTextureAllocationSlack(kTexFormatARGBFloat));
    EXPECT_EQ(0, GetTextureAllocationSlack(kTexFormatETC_RGB4));
}

TEST_F(TextureTest, ApplyMakingTheTextureUnreadableUploadsOnceAndDropsTheCPUCopy)
{
    Texture2D& texture = Make(8, 8, kTexFormatRGBA32, kTextureInitMipMaps);
    ImageReference top;
    ASSERT_TRUE(texture.GetWritableImageReference(top, 0, 0));
    // Level 0 becomes one uniform colour, so averaging must give 40 again in the colour channels.
    // Level 1 still holds the fill value 205 until it is rebuilt, which makes the two easy to tell
    // apart.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x)
            top.GetRowPtr(y)[x] = static_cast<uint8_t>(x % 4 == 3 ? 255 : 40);
    texture.Apply(true, true);
    ASSERT_EQ(1u, Uploads().size());
    // Level 1 was rebuilt from level 0 before the upload.
    EXPECT_EQ(40, Uploads()[0].bytes[8 * 8 * 4]);
    EXPECT_EQ(kUploadTextureDefault | kUploadTextureDontUseSubImage, Uploads()[0].uploadFlags);
    EXPECT_EQ(nullptr, texture.GetPixelData());
    EXPECT_FALSE(texture.IsReadable());
    EXPECT_TRUE(texture.IsUnreloadable());

    // Without a CPU copy there is nothing to send, so this call must leave the device texture and
    // the upload count alone.
    texture.UploadToGfxDevice();
    EXPECT_EQ(1u, Uploads().size());
    // The device now holds the only copy of the image. An ordinary unload therefore keeps it, and
    // only the forced one below deletes it.
    texture.UnloadFromGfxDevice(false);
    EXPECT_EQ(0, device.Count("DeleteTexture"));
    EXPECT_TRUE(texture.IsUploaded());
    texture.UnloadFromGfxDevice(true);
    EXPECT_EQ(1, device.Count("DeleteTexture"));
}

TEST_F(TextureTest, UnreadableTextureHasNoDataAfterItsFirstUploadAndReadableKeepsIt)
{
    Texture2D& unreadable = Make(4, 4, kTexFormatRGBA32, 0);
    unreadable.SetIsReadable(false);
    unreadable.UploadTexture(false);
    EXPECT_EQ(nullptr, unreadable.GetPixelData());
    EXPECT_EQ(kUploadTextureDefault | kUploadTextureDontUseSubImage, Uploads()[0].uploadFlags);
    {
        LogCapture capture;
        capture.Expect("No texture data available to upload", 1);
        unreadable.UploadTexture(false);
    }
    Texture2D& readable = Make(4, 4, kTexFormatRGBA32, 0);
    const SharedTextureData* data = readable.GetPixelData();
    readable.UploadTexture(false);
    // The same pointer, not just equal content, shows that the upload neither dropped nor replaced
    // the data.
    EXPECT_EQ(data, readable.GetPixelData());
    // One upload for each texture: the failed second attempt on the unreadable one sent nothing.
    EXPECT_EQ(2u, Uploads().size());
}

TEST_F(TextureTest, ResizeAndMipRebuildRefusals)
{
    Texture2D& texture = Make(8, 8, kTexFormatRGBA32, 0);
    {
        LogCapture capture;
        capture.Expect("Can't resize to a compressed texture format", 1);
        EXPECT_FALSE(texture.Resize(16, 16, kTexFormatDXT1, false));
    }
    EXPECT_TRUE(texture.Resize(16, 4, kTexFormatRGB24, true));
    EXPECT_EQ(16, texture.GetDataWidth());
    EXPECT_EQ(kTexFormatRGB24, texture.GetTextureFormat());
    // The longer side sets the level count: 16, 8, 4, 2, 1 gives five levels although the height
    // is only 4.
    EXPECT_EQ(5, texture.CountMipmaps());
    texture.SetIsReadable(false);
    {
        LogCapture capture;
        capture.Expect("Texture is not readable.", 1);
        EXPECT_FALSE(texture.Resize(4, 4, kTexFormatRGBA32, false));
    }

    Texture2D& compressed = Make(8, 8, kTexFormatETC_RGB4, kTextureInitMipMaps);
    {
        LogCapture capture;
        capture.Expect("Rebuilding mipmaps of compressed textures is not supported", 1);
        compressed.UpdateImageData();
    }
    // The refusal concerns only the mip rebuild; the data is still uploaded. This is also the
    // first upload of the test, so the resizes above sent nothing to the device.
    EXPECT_EQ(1u, Uploads().size());
    EXPECT_TRUE(compressed.IsUploaded());
}

TEST_F(TextureTest, WritersCopyDataTheDeviceStillHolds)
{
    Texture2D& texture = Make(4, 4, kTexFormatRGBA32, 0);
    SharedTextureData* held = texture.GetPixelData();
    // The extra reference stands in for a device that has not finished with the data. With a count
    // of 2, the next request for write access has to make a copy.
    held->AddRef();
    ImageReference image;
    ASSERT_TRUE(texture.GetWritableImageReference(image, 0, 0));
    EXPECT_NE(held, texture.GetPixelData());
    image.GetRowPtr(0)[0] = 1;
    // The old block keeps its fill value, so an upload still in progress would not see the write.
    // Its count of 1 shows that the texture gave up its own reference.
    EXPECT_EQ(205, held->GetData()[0]);
    EXPECT_EQ(1, held->GetRefCount());
    EXPECT_EQ(68u, texture.GetPixelData()->GetBufferSize());
    // This drops the last reference, so it has to come after the final look at the old block.
    held->Release();
}

TEST_F(TextureTest, TextureWithoutDataIsNotAccessible)
{
    Texture2D& texture = Make();
    ImageReference image;
    LogCapture capture;
    capture.Expect("Texture is not accessible.", 1);
    capture.Expect("No texture data available to upload", 1);
    EXPECT_FALSE(texture.ExtractImage(image, ImageBlitMode::Copy, false, 0));
    texture.UploadTexture(false);
    // Without data there is no stored format to report, and ARGB32 is the answer given instead.
    EXPECT_EQ(kTexFormatARGB32, texture.GetTextureFormat());
}

TEST_F(TextureTest, ReloadAllUnloadsAndUploadsEveryTexture)
{
    Texture2D& a = Make(4, 4, kTexFormatRGBA32, 0);
    Texture2D& b = Make(16, 16, kTexFormatRGBA32, kTextureInitMipMaps);
    a.UploadTexture(false);
    b.UploadTexture(false);
    device.ClearCalls();
    device.ClearTextureUploads();
    Texture::ReloadAll(true, true, false);
    EXPECT_EQ(2, device.Count("DeleteTexture"));
    ASSERT_EQ(2u, Uploads().size());
    // The device textures were deleted first, so each upload must create its texture anew and
    // cannot update part of an existing one.
    for (const auto& upload : Uploads())
        EXPECT_NE(0u, upload.uploadFlags & kUploadTextureDontUseSubImage);
    // A new master limit reloads every texture; only the one with mips shrinks.
    Texture::SetMasterTextureLimit(1, true);
    ASSERT_EQ(4u, Uploads().size());
    // The record was not cleared, so entries 2 and 3 are the new ones. Sorting keeps the test
    // independent of the order in which textures are reloaded: 4x4 has no level to drop and stays
    // 4, 16x16 drops one and becomes 8.
    std::vector<int> widths = {Uploads()[2].width, Uploads()[3].width};
    std::sort(widths.begin(), widths.end());
    EXPECT_EQ((std::vector<int>{4, 8}), widths);
}

namespace
{
int32_t PropertyID(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

std::vector<float> VectorOf(const ShaderPropertySheet& sheet, const char* name)
{
    const int offset = sheet.FindOffset(kShaderPropVector, PropertyID(name));
    // A function that returns a value cannot use the ASSERT macros, so the check records a failure
    // without leaving the function.
    EXPECT_GE(offset, 0) << name;
    const float* values = reinterpret_cast<const float*>(sheet.GetValue(offset));
    // The four floats are copied out of the sheet's storage, so the result stays valid when the
    // sheet changes later.
    return std::vector<float>(values, values + 4);
}
} // namespace

TEST_F(TextureTest, PropertySheetTakesTheTexturesIDSizesAndDecodeValues)
{
    SetCaps(1, 4096);
    Texture2D& texture = Make(100, 60, kTexFormatRGBA32, kTextureInitMipMaps);
    texture.SetUsageMode(1);
    texture.UploadTexture(false);
    ShaderPropertySheet sheet;
    const float scale[2] = {2, 2}, offset[2] = {0, 0};
    sheet.SetTextureWithScaleAndOffset(PropertyID("_MainTex"), &texture, scale, offset);
    const TexEnv* entry =
        reinterpret_cast<const TexEnv*>(sheet.GetValue(sheet.FindTextureOffset(PropertyID("_MainTex"))));
    EXPECT_EQ(texture.GetUnderlyingTextureID(), entry->textureID);
    EXPECT_EQ(kTexDim2D, entry->dimension);
    // These are the sizes of the scaled device texture, 128x64, which belongs to the underlying ID
    // stored in the entry.
    EXPECT_EQ((std::vector<float>{1.0f / 128, 1.0f / 64, 128, 64}), VectorOf(sheet, "_MainTex_TexelSize"));
    EXPECT_EQ((std::vector<float>{2, 0.01f, 0, 0}), VectorOf(sheet, "_MainTex_HDR"));
    EXPECT_EQ((std::vector<float>{2, 2, 0, 0}), VectorOf(sheet, "_MainTex_ST"));

    // From data: the ID scripts see (the unscaled copy) and the data size.
    sheet.SetTextureWithScaleAndOffsetFromData(PropertyID("_MainTex"), &texture, scale, offset);
    // The entry points into the sheet's own storage, so it is looked up again after the sheet has
    // been written to.
    entry = reinterpret_cast<const TexEnv*>(sheet.GetValue(sheet.FindTextureOffset(PropertyID("_MainTex"))));
    EXPECT_EQ(texture.GetUnscaledTextureID(), entry->textureID);
    // Only the last two values change to the data size of 100x60; the reciprocals still belong to
    // the 128x64 device size.
    EXPECT_EQ((std::vector<float>{1.0f / 128, 1.0f / 64, 100, 60}), VectorOf(sheet, "_MainTex_TexelSize"));

    TexEnv cube;
    // The property is declared as a cube map first, so assigning a 2D texture to it has a
    // dimension to conflict with.
    cube.requiredDimension = kTexDimCUBE;
    sheet.SetTextureEntry(PropertyID("_Cube"), cube);
    LogCapture capture;
    capture.Expect("Error assigning 2D texture to cubemap texture property '_Cube': Dimensions must match",
                   1);
    sheet.SetTextureNoScaleOffset(PropertyID("_Cube"), &texture);
}

// The sheet reads textures through the reader this unit installs; a program
// without one has no texture to give, so a texture counts as none.
TEST_F(TextureTest, WithoutTheTextureReaderASheetStoresTheValuesOfNoTexture)
{
    Texture2D& texture = Make(16, 8, kTexFormatRGBA32, 0);
    // Usage mode 1 gives a first decode value of 2 when the texture is read. The 1 expected at the
    // end thus shows that the texture was not consulted.
    texture.SetUsageMode(1);
    texture.UploadTexture(false);
    // A real ID must exist, or the 0 expected in the entry would prove nothing.
    ASSERT_NE(0, texture.GetUnderlyingTextureID());
    // The hooks are shared by the whole program. Restoring them in a destructor also covers an
    // early return from a failed assertion, and the old value is saved before the reader is
    // cleared.
    struct RestoreReader
    {
        ShaderPropertySheetTextureHooks saved = GetShaderPropertySheetTextureHooks();
        ~RestoreReader() { GetShaderPropertySheetTextureHooks() = saved; }
    } restore;
    GetShaderPropertySheetTextureHooks().readTexture = nullptr;
    ShaderPropertySheet sheet;
    sheet.SetTextureNoScaleOffset(PropertyID("_MainTex"), &texture);
    const TexEnv* entry =
        reinterpret_cast<const TexEnv*>(sheet.GetValue(sheet.FindTextureOffset(PropertyID("_MainTex"))));
    EXPECT_EQ(0, entry->textureID);
    EXPECT_EQ(0, entry->dimension);
    EXPECT_EQ((std::vector<float>{1, 1, 1, 1}), VectorOf(sheet, "_MainTex_TexelSize"));
    EXPECT_EQ((std::vector<float>{1, 0.01f, 0, 0}), VectorOf(sheet, "_MainTex_HDR"));
}
