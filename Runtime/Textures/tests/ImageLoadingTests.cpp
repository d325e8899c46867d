// LoadImage into textures, the fallback image, and encoding images to PNG and JPEG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Textures/ImageLoading/ImageLoading.h"
#include "Runtime/Textures/tests/ImageFixtures.h"
#include "Runtime/Textures/tests/TextureTestSupport.h"
#include "Testing/LogCapture.h"

using namespace image_fixtures;

namespace
{
// The smallest file that tells rows and channels apart: both rows differ in colour and in alpha,
// while the two pixels within a row are equal.
std::vector<uint8_t> SmallPng()
{
    PngOptions rgba;
    rgba.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    // Top row red, bottom row blue, alpha 200 / 100.
    return WritePng(2, 2, {{255, 0, 0, 200, 255, 0, 0, 200}, {0, 0, 255, 100, 0, 0, 255, 100}}, rgba);
}

// Does no range check, so x and y have to lie inside the image. Row 0 is the first row in memory,
// which for a loaded texture is the bottom of the picture.
const uint8_t* PixelAt(const ImageReference& image, int x, int y)
{
    return image.GetRowPtr(y) + x * GetBytesFromTextureFormat(image.GetFormat());
}

// Row 7 of the question mark, and one more row, as R/W letters.
std::string RowLetters(const ImageReference& image, int y)
{
    // Reads three bytes a pixel with red first, so it suits RGB24. Any colour other than pure red
    // or white becomes a question mark and shows up in the failed string comparison.
    std::string letters;
    for (int x = 0; x < image.GetWidth(); ++x)
    {
        const uint8_t* p = PixelAt(image, x, y);
        letters += (p[0] == 255 && p[1] == 0 && p[2] == 0)       ? 'R'
                   : (p[0] == 255 && p[1] == 255 && p[2] == 255) ? 'W'
                                                                 : '?';
    }
    return letters;
}

// The reference gives access to the texture's own pixels, so writes through it change the texture.
// The tests take a new one after a load, since loading may replace the pixel data.
ImageReference Level0(Texture2D& texture)
{
    ImageReference image;
    EXPECT_TRUE(texture.GetWritableImageReference(image, 0, 0));
    return image;
}
} // namespace

class LoadImageTest : public TextureTest
{
protected:
    void TearDown() override
    {
        // The capabilities are shared by the whole process. Without this a test that switches
        // compression on or off would change the tests that run after it.
        GetGraphicsCaps().s3tcCompression = m_SavedS3TC;
        TextureTest::TearDown();
    }
    // The test framework builds a new fixture for each test, so this initializer saves the value
    // before the test body can change it.
    bool m_SavedS3TC = GetGraphicsCaps().s3tcCompression;
};

TEST_F(LoadImageTest, FirstByteChoosesTheDecoderAndRowsEndUpBottomUp)
{
    Texture2D& png = Make();
    const std::vector<uint8_t> pngBytes = SmallPng();
    // 0x89 0x50 opens the PNG signature and 0xFF 0xD8 a JPEG file. Checking them first shows that
    // the fixtures really carry the bytes the choice depends on.
    ASSERT_EQ(0x89, pngBytes[0]);
    ASSERT_EQ(0x50, pngBytes[1]);
    ASSERT_TRUE(LoadImage(png, pngBytes.data(), pngBytes.size(), false, false));
    EXPECT_EQ(kTexFormatARGB32, png.GetTextureFormat());
    EXPECT_EQ(2, png.GetDataWidth());
    const ImageReference pngLevel = Level0(png);
    // Texture row 0 is the file's bottom row: blue with alpha 100, which in ARGB order is 100, 0,
    // 0, 255. The red top row is found in row 1.
    EXPECT_EQ(std::vector<uint8_t>({100, 0, 0, 255}),
              std::vector<uint8_t>(PixelAt(pngLevel, 0, 0), PixelAt(pngLevel, 0, 0) + 4));
    EXPECT_EQ(std::vector<uint8_t>({200, 255, 0, 0}),
              std::vector<uint8_t>(PixelAt(pngLevel, 1, 1), PixelAt(pngLevel, 1, 1) + 4));
    EXPECT_TRUE(png.IsUploaded());

    Texture2D& jpeg = Make();
    std::vector<uint8_t> rgb = SolidRgb(16, 8, 250, 250, 250);
    for (int x = 0; x < 16 * 3; ++x)
        rgb[x] = 0; // the file's top row is black
    const std::vector<uint8_t> jpegBytes = WriteJpeg(16, 8, rgb, 100);
    ASSERT_EQ(0xFF, jpegBytes[0]);
    ASSERT_EQ(0xD8, jpegBytes[1]);
    ASSERT_TRUE(LoadImage(jpeg, jpegBytes.data(), jpegBytes.size(), false, false));
    EXPECT_EQ(kTexFormatRGB24, jpeg.GetTextureFormat());
    const ImageReference jpegLevel = Level0(jpeg);
    // The file's black top row has to be in texture row 7, and its light bottom row in row 0. The
    // limits are wide because JPEG smears the hard edge between the rows.
    EXPECT_LT(PixelAt(jpegLevel, 3, 7)[0], 40);
    EXPECT_GT(PixelAt(jpegLevel, 3, 0)[0], 200);
}

TEST_F(LoadImageTest, UndecodableDataGivesTheQuestionMarkAndSucceeds)
{
    std::vector<uint8_t> truncatedPng = SmallPng();
    truncatedPng.resize(truncatedPng.size() - 20);
    // The inputs are nothing at all, the start of a GIF, half a PNG signature, a PNG cut in its
    // data, a JPEG with no more than its first marker bytes, and a long run of 0xFF that never
    // becomes an image.
    const std::vector<uint8_t> cases[] = {
        {},           {0x47, 0x49, 0x46, 0x38}, {0x89, 0x50, 0x4E, 0x47},
        truncatedPng, {0xFF, 0xD8, 0xFF},       std::vector<uint8_t>(1000, 0xFF),
    };
    for (const auto& bytes : cases)
    {
        // The texture starts with another size, another format and mip maps, so each check below
        // can only pass if the fallback replaced all of them.
        Texture2D& texture = Make(4, 4, kTexFormatARGB32, kTextureInitMipMaps);
        // An empty vector may or may not hand out a null pointer, so null is passed explicitly to
        // cover null data with size 0.
        ASSERT_TRUE(LoadImage(texture, bytes.empty() ? nullptr : bytes.data(), bytes.size(), false, false))
            << bytes.size();
        EXPECT_EQ(kTexFormatRGB24, texture.GetTextureFormat());
        EXPECT_EQ(8, texture.GetDataWidth());
        EXPECT_EQ(8, texture.GetDataHeight());
        EXPECT_FALSE(texture.HasMipMap());
        const ImageReference level = Level0(texture);
        // Rows are stored bottom up, so row 7 is the top arc of the question mark and row 0 its
        // dot. In row 7 the pixels 2 to 5 are red on white.
        EXPECT_EQ("WWRRRRWW", RowLetters(level, 7));
        EXPECT_EQ("WWWRRWWW", RowLetters(level, 0));
        EXPECT_EQ("WRRWWRRW", RowLetters(level, 5));
    }
}

// A header that declares a side above the texture limit is refused before
// anything is allocated, and the load fails as for any texture that cannot
// be made at that size: the size error once, the texture as it was.
TEST_F(LoadImageTest, HeaderAboveTheTextureLimitFailsAndKeepsTheTexture)
{
    // Only the header is changed; the image data is still that of a 2 x 2 picture. The checksum
    // has to be renewed, or the file would be refused for that and give the fallback image instead
    // of the size error.
    auto png = [](uint32_t width, uint32_t height)
    {
        std::vector<uint8_t> bytes = SmallPng();
        WriteBE32(bytes, kIHDRWidth, width);
        WriteBE32(bytes, kIHDRHeight, height);
        FixIHDRCrc(bytes);
        return bytes;
    };
    std::vector<uint8_t> jpeg = WriteJpeg(16, 16, SolidRgb(16, 16, 1, 2, 3));
    for (size_t i = 2; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) // SOF0: length, precision, height, width
        {
            jpeg[i + 5] = 0x4E; // 20000 x 20000
            jpeg[i + 6] = 0x20;
            jpeg[i + 7] = 0x4E;
            jpeg[i + 8] = 0x20;
            break;
        }
    // The first two cases go over the limit on one side only. With the other side at 1 the image
    // has few pixels, so a check of the area alone would let them through.
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"PNG of 16385 x 1", png(16385, 1)},
        {"PNG of 1 x 16385", png(1, 16385)},
        {"PNG of 100000 x 100000", png(100000, 100000)},
        {"JPEG of 20000 x 20000", jpeg},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texture2D& texture = Make(4, 2, kTexFormatARGB32, 0);
        ImageReference level = Level0(texture);
        // Fills the 16 bytes of each row with a pattern that differs from byte to byte: row 0
        // starts 0, 7, 14 and row 1 starts at 31. The largest value, 136, does not wrap.
        for (int y = 0; y < level.GetHeight(); ++y)
            for (int x = 0; x < level.GetRowBytes(); ++x)
                level.GetRowPtr(y)[x] = static_cast<uint8_t>(7 * x + 31 * y);
        // The pointer shows whether the pixel data was replaced, and the copy of the bytes whether
        // it was overwritten in place. Both are needed to prove that the texture was left alone.
        const SharedTextureData* data = texture.GetPixelData();
        const std::vector<uint8_t> before(level.GetImageData(),
                                          level.GetImageData() + level.GetRowBytes() * level.GetHeight());
        // The capture lives for one pass of the loop, so the message is expected exactly once for
        // each file.
        LogCapture capture;
        capture.Expect("Texture has out of range width / height", 1);
        EXPECT_FALSE(LoadImage(texture, c.bytes.data(), c.bytes.size(), false, false));
        EXPECT_EQ(data, texture.GetPixelData());
        EXPECT_EQ(4, texture.GetDataWidth());
        EXPECT_EQ(2, texture.GetDataHeight());
        EXPECT_EQ(kTexFormatARGB32, texture.GetTextureFormat());
        const ImageReference after = Level0(texture);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), after.GetImageData()));
    }
}

TEST_F(LoadImageTest, SameSizeAndFormatKeepsTheTexture)
{
    Texture2D& texture = Make(2, 2, kTexFormatARGB32, kTextureInitMipMaps);
    ASSERT_TRUE(texture.HasMipMap());
    const SharedTextureData* before = texture.GetPixelData();
    const std::vector<uint8_t> bytes = SmallPng();
    ASSERT_TRUE(LoadImageIntoTexture(texture, bytes.data(), bytes.size(), false, false));
    EXPECT_TRUE(texture.HasMipMap());
    // An equal pointer means the pixels were written into the existing data, which is possible
    // because the PNG decodes to the 2 x 2 ARGB32 that the texture already has.
    EXPECT_EQ(before, texture.GetPixelData());

    // Another size keeps the mip-map state in the new data.
    Texture2D& other = Make(8, 8, kTexFormatARGB32, kTextureInitMipMaps);
    ASSERT_TRUE(LoadImageIntoTexture(other, bytes.data(), bytes.size(), false, false));
    EXPECT_TRUE(other.HasMipMap());
    EXPECT_EQ(2, other.GetDataWidth());
}

TEST_F(LoadImageTest, CompressingIntoDXTFailsAndNonReadableIsMarked)
{
    GetGraphicsCaps().s3tcCompression = true;
    Texture2D& dxt = Make(4, 4, kTexFormatDXT5, 0);
    const std::vector<uint8_t> bytes = SmallPng();
    // The request to compress makes this load fail on a DXT5 texture, which keeps its format.
    EXPECT_FALSE(LoadImage(dxt, bytes.data(), bytes.size(), true, false));
    EXPECT_EQ(kTexFormatDXT5, dxt.GetTextureFormat());

    // Without device support the flag is ignored.
    GetGraphicsCaps().s3tcCompression = false;
    Texture2D& plain = Make();
    EXPECT_TRUE(LoadImage(plain, bytes.data(), bytes.size(), true, true));
    EXPECT_EQ(kTexFormatARGB32, plain.GetTextureFormat());
    // A texture loaded as non-readable is marked unreloadable as well.
    EXPECT_FALSE(plain.IsReadable());
    EXPECT_TRUE(plain.IsUnreloadable());
}

TEST_F(LoadImageTest, PngRoundTripKeepsEveryPixel)
{
    Texture2D& texture = Make(5, 3, kTexFormatARGB32, 0);
    ImageReference level = Level0(texture);
    // The 20 bytes of a row are 5 pixels of 4 bytes. Values wrap at 256, such as 19 * 11 + 2 * 71
    // = 351 to 95, and alpha varies too, so a lost or swapped channel would show.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 20; ++x)
            level.GetRowPtr(y)[x] = static_cast<uint8_t>(x * 11 + y * 71);
    dynamic_array<uint8_t> encoded;
    ASSERT_TRUE(texture.EncodeToPNG(encoded));

    Texture2D& loaded = Make();
    ASSERT_TRUE(LoadImage(loaded, encoded.data(), encoded.size(), false, false));
    ASSERT_EQ(kTexFormatARGB32, loaded.GetTextureFormat());
    const ImageReference back = Level0(loaded);
    // Encoding writes the last row first and loading turns the rows over again, so equal row
    // numbers can be compared. The bytes match directly because both sides are ARGB32.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(level.GetRowPtr(y)[x], back.GetRowPtr(y)[x]) << x << "," << y;
}

TEST_F(LoadImageTest, EncodersConvertToWhatTheyAccept)
{
    // Colour type 2 is RGB and 6 is RGB with alpha. RGB565 has no alpha and is widened to the
    // first, while ARGB4444 and Alpha8 need the second to keep theirs.
    const struct
    {
        TextureFormat format;
        int colorType;
    } cases[] = {
        {kTexFormatRGB24, 2},    {kTexFormatRGBA32, 6}, {kTexFormatRGB565, 2},
        {kTexFormatARGB4444, 6}, {kTexFormatAlpha8, 6},
    };
    for (const auto& c : cases)
    {
        PixelImage image(2, 2, c.format);
        std::memset(image.GetImageData(), 0x7F, CalculateImageSize(2, 2, c.format));
        dynamic_array<uint8_t> out;
        ASSERT_TRUE(EncodeImagePNG(image, out)) << c.format;
        ASSERT_GT(out.size(), kIHDRColorType);
        EXPECT_EQ(c.colorType, out[kIHDRColorType]) << c.format;

        dynamic_array<uint8_t> jpeg;
        ASSERT_TRUE(EncodeImageJPG(image, jpeg, 75)) << c.format;
        EXPECT_EQ(0xFF, jpeg[0]);
        EXPECT_EQ(0xD8, jpeg[1]);
    }
    dynamic_array<uint8_t> out;
    // An image without data is refused, and the output array stays empty.
    EXPECT_FALSE(EncodeImagePNG(ImageReference(), out));
    EXPECT_TRUE(out.empty());
}

TEST_F(LoadImageTest, WriteImagePNGToFileWritesTheEncodedBytes)
{
    // The write goes through the file system layer, which therefore has to exist before the first
    // call and is taken down after the last one.
    CreateFileSystem();
    PixelImage image(3, 2, kTexFormatRGB24);
    std::memset(image.GetImageData(), 40, 18);
    const std::string path = testing::TempDir() + "orvex-write-image.png";
    ASSERT_TRUE(WriteImagePNGToFile(image, path.c_str()));
    dynamic_array<uint8_t> expected;
    ASSERT_TRUE(EncodeImagePNG(image, expected));
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(nullptr, file);
    // The 16 spare bytes let a file that is too long be noticed: the read would return more than
    // expected, and the resized vector would differ in length.
    std::vector<uint8_t> written(expected.size() + 16);
    written.resize(std::fread(written.data(), 1, written.size(), file));
    std::fclose(file);
    // Deleted before the comparison, so a mismatch does not leave the file behind.
    std::remove(path.c_str());
    EXPECT_EQ(std::vector<uint8_t>(expected.begin(), expected.end()), written);

    // A folder that does not exist has to be reported as false.
    EXPECT_FALSE(WriteImagePNGToFile(image, "/nonexistent-folder/x.png"));
    DestroyFileSystem();
}
