// Texture2D pixel access: the access check, single pixels, blocks, whole
// levels, the render-target read-back and encoding.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Textures/Decompression/DecompressFormats.h"
#include "Runtime/Textures/tests/TextureTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// A device whose read-back writes (source x, source y, 77) per pixel, so the
// tests see which rectangle landed where.
class ReadbackDevice : public RecordingGfxDevice
{
public:
    bool ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX,
                       int destY) override
    {
        // The base class does its own recording first, then the rectangle is kept as the texture
        // code passed it, after any clipping.
        RecordingGfxDevice::ReadbackImage(image, x, y, width, height, destX, destY);
        rectangles.push_back({x, y, width, height, destX, destY});
        const int bytes = GetBytesFromTextureFormat(image.GetFormat());
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i)
            {
                // The pixel goes to the destination position but holds the source position. Three
                // bytes are written, so the format needs at least three bytes a pixel, and a
                // fourth byte is left as it was.
                uint8_t* p = image.GetRowPtr(destY + j) + (destX + i) * bytes;
                p[0] = static_cast<uint8_t>(x + i);
                p[1] = static_cast<uint8_t>(y + j);
                p[2] = 77;
            }
        return true;
    }
    struct Rectangle
    {
        int x, y, width, height, destX, destY;
        // Equality over all six fields lets a test compare the whole list of calls with an
        // expected one.
        bool operator==(const Rectangle&) const = default;
    };
    std::vector<Rectangle> rectangles;
};
} // namespace

// Fixture for the pixel tests. Each test starts with cleared log messages, so text logged earlier
// does not affect what it expects. The helper compares the two ways of reading a level and is
// shared by the band and worker tests.
class PixelAccessTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        ClearLogMessages();
    }

    struct LevelCase
    {
        int width, height;
        TextureFormat format;
    };

    // Reads a patterned level plainly and into fresh memory: the same
    // pixels, nothing written past the level.
    void ExpectFreshReadMatchesPlain(const LevelCase& c)
    {
        Texture2D& texture = Make(c.width, c.height, c.format, 0);
        ImageReference level;
        ASSERT_TRUE(texture.GetWritableImageReference(level, 0, 0));
        // The pattern is written by row bytes and not by pixels, so it suits any uncompressed
        // format. The x / 251 term breaks up the repeat every 256 bytes, so shifted data shows.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < level.GetRowBytes(); ++x)
                level.GetRowPtr(y)[x] = static_cast<uint8_t>(x * 29 + y * 7 + x / 251);
        const int count = c.width * c.height;
        // The fresh buffer has one marked element before and one after the level. Starting one
        // element in also moves the destination 4 bytes off the start of the buffer.
        std::vector<ColorRGBA32> plain(count), fresh(count + 2, ColorRGBA32(1, 2, 3, 4));
        ASSERT_TRUE(texture.GetPixels32(0, plain.data(), count));
        // The last argument selects the path for fresh memory. The call before it leaves it out
        // and gives the reference.
        ASSERT_TRUE(texture.GetPixels32(0, fresh.data() + 1, count, true));
        EXPECT_EQ(0, std::memcmp(plain.data(), fresh.data() + 1, count * sizeof(ColorRGBA32)))
            << c.width << " x " << c.height << " format " << c.format;
        EXPECT_EQ(ColorRGBA32(1, 2, 3, 4).GetUInt32(), fresh[0].GetUInt32());
        EXPECT_EQ(ColorRGBA32(1, 2, 3, 4).GetUInt32(), fresh[count + 1].GetUInt32());
    }
};

TEST_F(PixelAccessTest, AccessCheckReportsOncePerTextureAndText)
{
    Texture2D& empty = Make();
    empty.SetName("Empty");
    LogCapture capture;
    capture.Expect("Texture 'Empty' has no data");
    capture.Expect("Texture 'Locked' is not readable, the texture memory can not be accessed from scripts.");
    capture.Expect("Texture 'Flat' is degenerate (dimensions 0x4)");
    // Two direct checks and one block read fail on the same texture, yet the message is counted
    // once below.
    EXPECT_FALSE(empty.CheckPixelAccess());
    EXPECT_FALSE(empty.CheckPixelAccess());
    ColorRGBA32 colors[4];
    EXPECT_FALSE(empty.GetPixels32Block(0, 0, 1, 1, 0, colors, 0));
    EXPECT_EQ(1, capture.Count("Texture 'Empty' has no data"));
    // Without data the sample is opaque white rather than an error value.
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), empty.GetPixelBilinear(0, 0.5f, 0.5f));

    // This texture has no data either, but the message it gives is the one about readability, so
    // that is tested before the data.
    Texture2D& locked = Make();
    locked.SetName("Locked");
    locked.SetIsReadable(false);
    EXPECT_FALSE(locked.CheckPixelAccess());
    EXPECT_EQ(1,
              capture.Count(
                  "Texture 'Locked' is not readable, the texture memory can not be accessed from scripts."));

    // A width of 0 makes the texture degenerate although its height is 4.
    Texture2D& flat = Make(0, 4, kTexFormatRGBA32, 0);
    flat.SetName("Flat");
    EXPECT_FALSE(flat.CheckPixelAccess());
    EXPECT_EQ(1, capture.Count("Texture 'Flat' is degenerate (dimensions 0x4)"));
    // One pixel is the smallest size that passes.
    EXPECT_TRUE(Make(1, 1, kTexFormatRGBA32, 0).CheckPixelAccess());
}

TEST_F(PixelAccessTest, SetPixelAndReadItBack)
{
    Texture2D& texture = Make(4, 4, kTexFormatRGBA32, 0);
    {
        LogCapture capture;
        // The texture has a single image, so 0 is the only valid index and 1 is refused before
        // anything is written.
        capture.Expect("SetPixel called on an undefined image (valid values are 0 - 0");
        texture.SetPixel(1, 0, 0, ColorRGBAf(1, 0, 0, 1));
    }
    texture.SetWrapMode(1);
    texture.SetPixel(0, 7, 2, ColorRGBAf(1, 0, 0, 1)); // clamped to x 3
    ColorRGBA32 pixel;
    ASSERT_TRUE(texture.GetPixels32Block(3, 2, 1, 1, 0, &pixel, 0));
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255).GetUInt32(), pixel.GetUInt32());
    // The block starts at x 2 and is two pixels wide, so the pixel set at x 3 is its second
    // element.
    ColorRGBAf block[2];
    ASSERT_TRUE(texture.GetPixels(2, 2, 2, 1, 0, block, 0));
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), block[1]);

    Texture2D& compressed = Make(4, 4, kTexFormatETC2_RGB, 0);
    LogCapture capture;
    capture.Expect(
        "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats");
    compressed.SetPixel(0, 0, 0, ColorRGBAf(1, 1, 1, 1));
}

TEST_F(PixelAccessTest, BlockReadsCheckSizeLevelAndImage)
{
    Texture2D& empty = Make();
    ColorRGBAf colors[16];
    EXPECT_TRUE(empty.GetPixels(0, 0, 0, 5, 0, colors, 0)); // nothing to read, nothing checked

    // A 4 x 4 texture has the levels 4, 2 and 1, so level 3 is the first that does not exist.
    Texture2D& texture = Make(4, 4, kTexFormatRGBA32, kTextureInitMipMaps);
    LogCapture capture;
    capture.Expect("Invalid mip level", 2);
    capture.Expect("GetPixels called on an undefined image (valid values are 0 - 0", 1);
    EXPECT_FALSE(texture.GetPixels(0, 0, 1, 1, 3, colors, 0));
    EXPECT_FALSE(texture.GetPixels(0, 0, 1, 1, -1, colors, 0));
    EXPECT_FALSE(texture.GetPixels(0, 0, 1, 1, 0, colors, 1));
    // Level 1 is 2 x 2, so this reads all of it.
    EXPECT_TRUE(texture.GetPixels(0, 0, 2, 2, 1, colors, 0));
}

TEST_F(PixelAccessTest, GetPixels32ReadsWholeLevels)
{
    Texture2D& texture = Make(4, 2, kTexFormatRGB24, 0);
    ImageReference level;
    ASSERT_TRUE(texture.GetWritableImageReference(level, 0, 0));
    // The 4 x 2 level has 24 bytes at 3 a pixel. Pixel 7 starts at byte 7 * 3 = 21 and holds 21,
    // 22, 23. The format has no alpha, which reads as 255.
    for (int i = 0; i < 24; ++i)
        level.GetImageData()[i] = static_cast<uint8_t>(i);
    std::vector<ColorRGBA32> colors(8);
    ASSERT_TRUE(texture.GetPixels32(0, colors.data(), 8));
    EXPECT_EQ(ColorRGBA32(21, 22, 23, 255).GetUInt32(), colors[7].GetUInt32());
    {
        LogCapture capture;
        capture.Expect("GetPixels32 failed: insufficent pixel buffer size (7), must be at least 4 x 2");
        // The level needs 4 * 2 = 8 elements, and a buffer of 7 is refused as a whole instead of
        // being filled in part.
        EXPECT_FALSE(texture.GetPixels32(0, colors.data(), 7));
    }
    EXPECT_FALSE(Make().GetPixels32(0, colors.data(), 8));

    Texture2D& flat = Make(0, 2, kTexFormatRGB24, 0);
    LogCapture capture;
    capture.Expect("GetPixels32 called on a degenerate image (dimensions 0x2)");
    EXPECT_FALSE(flat.GetPixels32(0, colors.data(), 8));
}

TEST_F(PixelAccessTest, GetPixels32IntoFreshMemoryReadsTheSamePixels)
{
    // 512 x 512 RGBA32 is streamed past the cache, its level 1 and any other
    // format copied as usual: each must match the plain read.
    for (TextureFormat format : {kTexFormatRGBA32, kTexFormatARGB32})
    {
        Texture2D& texture = Make(512, 512, format, kTextureInitMipMaps);
        ImageReference level;
        ASSERT_TRUE(texture.GetWritableImageReference(level, 0, 0));
        // i * 31 repeats every 256 bytes, and i / 4096 changes the pattern from one 4096 byte
        // stretch to the next, so a stretch copied to the wrong place is noticed.
        for (int i = 0; i < 512 * 512 * 4; ++i)
            level.GetImageData()[i] = static_cast<uint8_t>(i * 31 + i / 4096);
        for (int mip : {0, 1})
        {
            // Each level halves both sides: 512 * 512 = 262144 pixels for level 0 and 256 * 256 =
            // 65536 for level 1.
            const int count = (512 >> mip) * (512 >> mip);
            std::vector<ColorRGBA32> plain(count + 1), fresh(count + 1, ColorRGBA32(1, 2, 3, 4));
            ASSERT_TRUE(texture.GetPixels32(mip, plain.data(), count));
            // One element in, so the destination does not start on a cache line.
            ASSERT_TRUE(texture.GetPixels32(mip, fresh.data() + 1, count, true));
            EXPECT_EQ(0, std::memcmp(plain.data(), fresh.data() + 1, count * sizeof(ColorRGBA32)))
                << format << " level " << mip;
            EXPECT_EQ(ColorRGBA32(1, 2, 3, 4).GetUInt32(), fresh[0].GetUInt32());
        }
    }
}

TEST_F(PixelAccessTest, GetPixels32IntoFreshMemoryConvertsInBands)
{
    // Large levels of other 8-bit formats are converted a band of rows at a
    // time and streamed out: bands that do not divide the height, two-stage
    // conversions, rows too long for a band, and levels below the streaming
    // size all match the plain read and write nothing past the level.
    const LevelCase cases[] = {
        {600, 121, kTexFormatARGB32}, // 6 rows a band, the last band one row
        {257, 300, kTexFormatRGB24},  // rows of 1028 bytes, two-stage
        {320, 240, kTexFormatRGB565}, // two-stage from 16 bits
        {4100, 17, kTexFormatARGB32}, // a row longer than a band: the plain path
        {200, 200, kTexFormatARGB32}, // below the streaming size: the plain path
        {512, 130, kTexFormatAlpha8},
    };
    // Output rows take width * 4 bytes, so 600 pixels make 2400 and 4100 make 16400. In the first
    // case twenty bands of 6 rows cover 120 rows, and row 121 is left for the last band.
    for (const LevelCase& c : cases)
        ExpectFreshReadMatchesPlain(c);
}

TEST_F(PixelAccessTest, GetPixels32IntoFreshMemorySplitOverWorkersReadsTheSamePixels)
{
    // With three workers large levels are cut into parts of rows taken by up
    // to four threads: rows that do not divide by the parts, two-stage
    // conversions and the straight copy all match the plain read and write
    // nothing past the level.
    struct JobSystem
    {
        // The queue must exist before the first read, since the split depends on its workers. As
        // the first local of the test it is also the last to be destroyed.
        JobSystem() { CreateJobQueue("Pixel Access Test", "Pixel Worker", 3); }
        ~JobSystem() { DestroyJobQueue(); }
    } jobs;
    // 512 rows in sixteen parts are 32 each. 449 is prime, so no split into equal parts is
    // possible, and 190 rows do not divide by eight either.
    const LevelCase cases[] = {
        {512, 512, kTexFormatARGB32}, // sixteen parts of 32 rows
        {600, 449, kTexFormatRGB24},  // two-stage, rows not on cache lines nor dividing by the parts
        {700, 190, kTexFormatRGB565}, // eight parts
        {512, 512, kTexFormatRGBA32}, // the straight copy
    };
    for (const LevelCase& c : cases)
        ExpectFreshReadMatchesPlain(c);
}

TEST_F(PixelAccessTest, GetPixels32DecodesBlockFormatsThroughAScratchImage)
{
    Texture2D& texture = Make(10, 10, kTexFormatETC2_RGB, 0);
    SharedTextureData& data = *texture.GetPixelData();
    // The bytes only have to differ from block to block. Both decodes see the same data, so what
    // picture it makes does not matter.
    for (size_t i = 0; i < data.GetDataSize(); ++i)
        data.GetData()[i] = static_cast<uint8_t>(i * 37 + 11);
    // The reference: the level decoded whole, at the block-rounded size.
    std::vector<ColorRGBA32> whole(12 * 12);
    // Blocks are 4 x 4 pixels, so 10 x 10 takes three blocks each way and decodes to 12 x 12.
    ASSERT_TRUE(DecodeCompressedImage(kTexFormatETC2_RGB, 10, 10, data.GetData(), data.GetDataSize(), 12, 12,
                                      reinterpret_cast<uint8_t*>(whole.data())));

    std::vector<ColorRGBA32> decoded(101, ColorRGBA32(9, 9, 9, 9));
    ASSERT_TRUE(texture.GetPixels32(0, decoded.data(), 100));
    // The reference has rows of 12 pixels and the result rows of 10. Copying without dropping the
    // two padding pixels would already go wrong at the start of row 1.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(whole[y * 12 + x].GetUInt32(), decoded[y * 10 + x].GetUInt32()) << x << "," << y;
    // The element after the hundredth keeps its mark, so the padding of the larger image was not
    // written past the end.
    EXPECT_EQ(ColorRGBA32(9, 9, 9, 9).GetUInt32(), decoded[100].GetUInt32());

    LogCapture capture;
    capture.Expect("insufficent pixel buffer size (99), must be at least 10 x 10");
    EXPECT_FALSE(texture.GetPixels32(0, decoded.data(), 99));
}

TEST_F(PixelAccessTest, SetPixels32NeedsTheExactCount)
{
    Texture2D& texture = Make(2, 2, kTexFormatRGBA32, 0);
    const std::vector<ColorRGBA32> colors(4, ColorRGBA32(1, 2, 3, 4));
    // Three colours do not fill a 2 x 2 level. The call changes nothing, and the pixel still has
    // the 205 that new test textures hold in each byte.
    texture.SetPixels32(0, colors.data(), 3);
    ColorRGBA32 pixel;
    ASSERT_TRUE(texture.GetPixels32Block(0, 0, 1, 1, 0, &pixel, 0));
    EXPECT_EQ(ColorRGBA32(205, 205, 205, 205).GetUInt32(), pixel.GetUInt32());
    texture.SetPixels32(0, colors.data(), 4);
    ASSERT_TRUE(texture.GetPixels32Block(1, 1, 1, 1, 0, &pixel, 0));
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 4).GetUInt32(), pixel.GetUInt32());
}

TEST_F(PixelAccessTest, ReadPixelsClipsTheRectangle)
{
    ReadbackDevice readback;
    ScopedGfxDevice useReadback(&readback);
    // Reading the back buffer outside a frame logs a warning, so the frame is begun first.
    readback.BeginFrame();
    Texture2D& texture = Make(16, 4, kTexFormatRGB24, 0);

    // Source x runs from -3 to 6. The three columns before 0 are cut off, which leaves width 7
    // from x 0, and the destination stays at 0 instead of moving to 3.
    texture.ReadPixels(0, -3, 0, 10, 2, 0, 0, false, false);
    // The texture is 16 wide, so from destination x 14 only two of the ten columns fit.
    texture.ReadPixels(0, 5, 1, 10, 1, 14, 3, false, false);
    const std::vector<ReadbackDevice::Rectangle> expected = {{0, 0, 7, 2, 0, 0}, {5, 1, 2, 1, 14, 3}};
    EXPECT_EQ(expected, readback.rectangles);

    ImageReference level;
    ASSERT_TRUE(texture.GetWritableImageReference(level, 0, 0));
    // Byte 0 of a pixel is its source x and byte 1 its source y. Pixel 6 is the last one written
    // in this row, and pixel 7 still holds 205.
    EXPECT_EQ(6, level.GetRowPtr(1)[6 * 3]);
    EXPECT_EQ(1, level.GetRowPtr(1)[6 * 3 + 1]);
    EXPECT_EQ(205, level.GetRowPtr(1)[7 * 3]);
    // Pixel 15 is the second column of the second read, so its source x is 5 + 1 = 6.
    EXPECT_EQ(6, level.GetRowPtr(3)[15 * 3]);

    // Flipped: the written rows are turned upside down.
    texture.ReadPixels(0, 0, 0, 1, 2, 0, 0, true, false);
    // The two rows came from source y 0 and 1. After the flip row 0 holds 1 and row 1 holds 0.
    EXPECT_EQ(1, level.GetRowPtr(0)[1]);
    EXPECT_EQ(0, level.GetRowPtr(1)[1]);
}

TEST_F(PixelAccessTest, ReadPixelsRefusals)
{
    ReadbackDevice readback;
    ScopedGfxDevice useReadback(&readback);
    readback.BeginFrame();
    Texture2D& rgba = Make(4, 4, kTexFormatRGBA32, 0);
    Texture2D& rgb = Make(4, 4, kTexFormatRGB24, 0);
    LogCapture capture;
    capture.Expect(
        "Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or RGBAHalf");
    capture.Expect("Trying to read pixels out of bounds", 2);
    capture.Expect("Negative read pixels rectangle width|height");
    capture.Expect("ReadPixels called on undefined image 1 (valid values are 0 - 0");
    rgba.ReadPixels(0, 0, 0, 2, 2, 0, 0, false, false);
    // Destination x 4 is one past the last column of a texture 4 wide. Together with -1 in the
    // next call it accounts for the two messages about bounds.
    rgb.ReadPixels(0, 0, 0, 2, 2, 4, 0, false, false);
    rgb.ReadPixels(0, 0, 0, 2, 2, -1, 0, false, false);
    rgb.ReadPixels(0, 0, 0, -2, 2, 0, 0, false, false);
    rgb.ReadPixels(1, 0, 0, 2, 2, 0, 0, false, false);
    // The refusals happen before the device is asked for anything.
    EXPECT_TRUE(readback.rectangles.empty());
}

TEST_F(PixelAccessTest, ReadPixelsOutsideAFrameFromTheBackBufferWarnsAndReads)
{
    ReadbackDevice readback;
    ScopedGfxDevice useReadback(&readback);
    Texture2D& texture = Make(4, 4, kTexFormatARGB32, 0);
    LogCapture capture;
    capture.Expect(
        "ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.");
    texture.ReadPixels(0, 0, 0, 4, 4, 0, 0, false, false);
    // The warning does not stop the read, unlike the refusals in the previous test.
    EXPECT_EQ(1u, readback.rectangles.size());
}

TEST_F(PixelAccessTest, EncodeToRefusesBlockFormatsAndNamesTheKind)
{
    Texture2D& compressed = Make(4, 4, kTexFormatETC2_RGB, 0);
    dynamic_array<uint8_t> out;
    {
        LogCapture capture;
        capture.Expect(
            "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats");
        EXPECT_FALSE(compressed.EncodeToPNG(out));
    }
    Texture2D& texture = Make(4, 4, kTexFormatRGB24, 0);
    EXPECT_TRUE(texture.EncodeTo(out, 2, 80));
    // A JPEG stream starts with the byte 0xFF, so kind 2 really gave a JPG.
    EXPECT_EQ(0xFF, out[0]);

    Texture2D& flat = Make(0, 4, kTexFormatRGB24, 0);
    LogCapture capture;
    capture.Expect("Failed to encode to JPG");
    capture.Expect("Failed to encode to PNG");
    EXPECT_FALSE(flat.EncodeTo(out, 2, 80));
    EXPECT_FALSE(flat.EncodeTo(out, 0, 0));
    // The array held the JPG from above, so a failed encode must also empty it.
    EXPECT_TRUE(out.empty());
}

TEST_F(PixelAccessTest, ReadPixelsWithoutADeviceLeavesThePixels)
{
    Texture2D& texture = Make(4, 4, kTexFormatRGB24, 0);
    ScopedGfxDevice noDevice(nullptr);
    // A flip is requested as well, so this covers the call that would have reordered rows after a
    // read.
    texture.ReadPixels(0, 0, 0, 4, 4, 0, 0, true, false);
    ImageReference level;
    ASSERT_TRUE(texture.GetWritableImageReference(level, 0, 0));
    EXPECT_EQ(205, level.GetRowPtr(0)[0]);
}

TEST_F(PixelAccessTest, BilinearSampleOfTheLevel)
{
    Texture2D& texture = Make(2, 1, kTexFormatRGBA32, 0);
    texture.SetWrapMode(1);
    texture.SetPixel(0, 0, 0, ColorRGBAf(0, 0, 0, 1));
    texture.SetPixel(0, 1, 0, ColorRGBAf(1, 1, 1, 1));
    // u 0.25 times the width 2 is 0.5, midway between texel 0 at position 0 and texel 1 at
    // position 1. Their values 0 and 1 blend to 0.5.
    const ColorRGBAf middle = texture.GetPixelBilinear(0, 0.25f, 0.0f); // halfway between the two texels
    EXPECT_NEAR(0.5f, middle.r, 0.01f);
    LogCapture capture;
    capture.Expect("GetPixelBilinear called on an undefined image (valid values are 0 - 0");
    // An image that does not exist gives the same opaque white as a texture without data.
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), texture.GetPixelBilinear(2, 0.5f, 0.5f));
}
