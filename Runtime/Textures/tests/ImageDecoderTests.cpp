// The PNG and JPEG decoders and encoders over files written by the libraries.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Textures/Decoders/JpegDecoder.h"
#include "Runtime/Textures/Decoders/PngDecoder.h"
#include "Runtime/Textures/tests/ImageFixtures.h"

using namespace image_fixtures;

namespace
{
// The type parameter only ties a result to its decoder. The defaults describe a refused image: a
// result returned early has failed set, a size of 0 x 0 and no pixels.
template <class Decoder> struct Decoded
{
    bool failed = true;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Reads the header from memory, then decodes into packed rows of the format.
template <class Decoder>
Decoded<Decoder> DecodeBytes(const std::vector<uint8_t>& bytes, TextureFormat format, bool flip)
{
    Decoder decoder;
    // The source belongs to the decoder but only points at the caller's bytes, so they have to
    // stay alive and unmoved until Decode has returned.
    ImageMemorySource& source = decoder.GetMemorySource();
    source.data = bytes.data();
    source.remaining = static_cast<uint32_t>(bytes.size());
    // The header is judged as soon as the source is attached, as the check below shows, so data
    // and remaining have to be filled in before this call.
    decoder.SetSource(&source, ReadFromMemorySource);
    Decoded<Decoder> result;
    if (decoder.IsFailed())
        return result;
    const int rowBytes = decoder.GetWidth() * GetBytesFromTextureFormat(format);
    // The 0xCD fill makes a byte that the decoder never writes show up in the comparisons. A 3 x 2
    // image in ARGB32 has rows of 12 bytes, 24 bytes in all.
    result.pixels.assign(static_cast<size_t>(rowBytes) * decoder.GetHeight(), 0xCD);
    decoder.Decode(result.pixels.data(), rowBytes, flip, format);
    // The state is read again here because a good header can still be followed by pixel data that
    // fails. The size is also taken after Decode, so it is what the decoder reports at the end.
    result.failed = decoder.IsFailed();
    result.width = decoder.GetWidth();
    result.height = decoder.GetHeight();
    return result;
}

// Gives the encoded file, or an empty vector when the encoder reports failure, whatever it had
// written by then. The JPEG encoder is not told the format, which only sets the row size there, so
// JPEG callers pass RGB24 pixels. When pieces is given, it receives the byte count of each write
// call in order.
std::vector<uint8_t> Encode(bool png, const std::vector<uint8_t>& pixels, int width, int height,
                            TextureFormat format, std::vector<size_t>* pieces = nullptr)
{
    struct Sink
    {
        std::vector<uint8_t> bytes;
        std::vector<size_t>* pieces;
    } sink{{}, pieces};
    // The lambda captures nothing. Its state arrives through the user pointer, so sink has to
    // outlive the encoder call, which it does as a local of this function.
    auto write = [](void* user, const void* data, size_t count)
    {
        Sink& s = *static_cast<Sink*>(user);
        s.bytes.insert(s.bytes.end(), static_cast<const uint8_t*>(data),
                       static_cast<const uint8_t*>(data) + count);
        if (s.pieces)
            s.pieces->push_back(count);
    };
    const int rowBytes = width * GetBytesFromTextureFormat(format);
    // JPEG quality is fixed at 100, which keeps the output large; the test of full output buffers
    // depends on a file longer than one buffer.
    const bool ok = png ? EncodePNGToBuffer(pixels.data(), width, height, rowBytes, format, &sink, write)
                        : EncodeJPGToBuffer(pixels.data(), width, height, rowBytes, 100, &sink, write);
    return ok ? sink.bytes : std::vector<uint8_t>();
}
} // namespace

TEST(PngDecoderTest, GreyImageToARGB32WithFlipPutsHeaderRowZeroLast)
{
    PngOptions grey;
    grey.colorType = PNG_COLOR_TYPE_GRAY;
    const std::vector<uint8_t> file = WritePng(3, 2, {{10, 20, 30}, {40, 50, 60}}, grey);
    auto decoded = DecodeBytes<PngDecoder>(file, kTexFormatARGB32, true);
    ASSERT_FALSE(decoded.failed);
    EXPECT_EQ(3, decoded.width);
    EXPECT_EQ(2, decoded.height);
    // Flip puts the file's second row (40, 50, 60) first in memory. Each grey value is repeated
    // into red, green and blue behind an opaque alpha, so 40 becomes 255, 40, 40, 40.
    const uint8_t expected[] = {255, 40, 40, 40, 255, 50, 50, 50, 255, 60, 60, 60,
                                255, 10, 10, 10, 255, 20, 20, 20, 255, 30, 30, 30};
    EXPECT_EQ(std::vector<uint8_t>(expected, expected + 24), decoded.pixels);
}

TEST(PngDecoderTest, InputKindsBecomeEightBitColour)
{
    PngOptions palette;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{200, 100, 50}, {1, 2, 3}};
    // One alpha for two palette entries: entry 0 gets 77, and entry 1, which has none, has to come
    // out opaque.
    palette.transparency = {77};
    PngOptions deep;
    deep.bitDepth = 16;
    PngOptions interlaced;
    interlaced.interlaced = true;
    PngOptions rgba;
    rgba.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    // Each case compares the first decoded pixel only, in the byte order of its target format. In
    // the 16-bit case the samples 0x1234, 0x5678 and 0x9ABC come down to their high bytes 0x12,
    // 0x56 and 0x9A.
    const struct
    {
        const char* name;
        std::vector<uint8_t> file;
        TextureFormat format;
        std::vector<uint8_t> firstPixel;
    } cases[] = {
        {"palette with tRNS", WritePng(2, 1, {{0, 1}}, palette), kTexFormatRGBA32, {200, 100, 50, 77}},
        {"palette entry without tRNS", WritePng(2, 1, {{1, 0}}, palette), kTexFormatRGBA32, {1, 2, 3, 255}},
        {"palette to ARGB32", WritePng(2, 1, {{0, 1}}, palette), kTexFormatARGB32, {77, 200, 100, 50}},
        {"16-bit",
         WritePng(1, 1, {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}}, deep),
         kTexFormatRGBA32,
         {0x12, 0x56, 0x9A, 255}},
        {"RGBA to ARGB32", WritePng(1, 1, {{1, 2, 3, 4}}, rgba), kTexFormatARGB32, {4, 1, 2, 3}},
        {"RGBA to BGRA32", WritePng(1, 1, {{1, 2, 3, 4}}, rgba), kTexFormatBGRA32, {3, 2, 1, 4}},
    };
    for (const auto& c : cases)
    {
        auto decoded = DecodeBytes<PngDecoder>(c.file, c.format, false);
        ASSERT_FALSE(decoded.failed) << c.name;
        EXPECT_EQ(c.firstPixel, std::vector<uint8_t>(decoded.pixels.begin(), decoded.pixels.begin() + 4))
            << c.name;
    }

    // Interlaced: every pixel of every pass lands in place.
    std::vector<std::vector<uint8_t>> rows;
    // Nine pixels a side is one more than the 8 x 8 tile of Adam7, so the passes also have to
    // handle a partly filled tile. Red holds the column, green the row and blue their sum, so a
    // misplaced pixel gives itself away. The largest value is 8 * 20 = 160, which fits a byte.
    for (int y = 0; y < 9; ++y)
    {
        rows.emplace_back();
        for (int x = 0; x < 9; ++x)
            rows.back().insert(rows.back().end(), {uint8_t(x * 20), uint8_t(y * 20), uint8_t(x + y)});
    }
    auto decoded = DecodeBytes<PngDecoder>(WritePng(9, 9, rows, interlaced), kTexFormatRGBA32, false);
    ASSERT_FALSE(decoded.failed);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
        {
            const uint8_t* p = &decoded.pixels[(y * 9 + x) * 4];
            ASSERT_EQ(x * 20, p[0]);
            ASSERT_EQ(y * 20, p[1]);
            ASSERT_EQ(x + y, p[2]);
            ASSERT_EQ(255, p[3]);
        }
}

TEST(PngDecoderTest, FileGammaIsCorrectedToScreenGammaTwo)
{
    PngOptions gamma;
    gamma.colorType = PNG_COLOR_TYPE_GRAY;
    gamma.gamma = 0.45;
    auto decoded = DecodeBytes<PngDecoder>(WritePng(1, 1, {{128}}, gamma), kTexFormatRGBA32, false);
    ASSERT_FALSE(decoded.failed);
    // The exponent is 1 / (file gamma * screen gamma) = 1 / 0.9, about 1.11. Grey 128 therefore
    // darkens to about 118.6, and the tolerance of 1 leaves room for rounding to a byte.
    const double expected = 255.0 * std::pow(128.0 / 255.0, 1.0 / (0.45 * 2.0));
    EXPECT_NEAR(expected, decoded.pixels[0], 1.0);
    EXPECT_NE(128, decoded.pixels[0]);
}

TEST(ImageDecoderTest, TargetFormatsEachDecoderAccepts)
{
    const std::vector<uint8_t> png = WritePng(1, 1, {{1, 2, 3}}, PngOptions());
    const std::vector<uint8_t> jpeg = WriteJpeg(8, 8, SolidRgb(8, 8, 200, 100, 50));
    // The PNG decoder refuses three-channel and 16-bit targets even though this file is plain RGB,
    // while the JPEG decoder takes RGB24. Callers have to pick the target format by decoder.
    EXPECT_TRUE(DecodeBytes<PngDecoder>(png, kTexFormatRGB24, false).failed);
    EXPECT_TRUE(DecodeBytes<PngDecoder>(png, kTexFormatRGB565, false).failed);
    EXPECT_FALSE(DecodeBytes<JpegDecoder>(jpeg, kTexFormatRGB24, false).failed);
    EXPECT_TRUE(DecodeBytes<JpegDecoder>(jpeg, kTexFormatAlpha8, false).failed);

    const struct
    {
        TextureFormat format;
        // For ARGB32 the order {3, 0, 1, 2} picks 255, 200, 100, 50 out of the rgb table below.
        std::vector<int> order; // channel index per byte, 3 = alpha 255
    } layouts[] = {
        {kTexFormatRGBA32, {0, 1, 2, 3}},
        {kTexFormatARGB32, {3, 0, 1, 2}},
        {kTexFormatBGR24, {2, 1, 0}},
        {kTexFormatBGRA32, {2, 1, 0, 3}},
    };
    for (const auto& layout : layouts)
    {
        auto decoded = DecodeBytes<JpegDecoder>(jpeg, layout.format, false);
        ASSERT_FALSE(decoded.failed) << layout.format;
        const int rgb[] = {200, 100, 50, 255};
        // The loop runs over the bytes of the layout, three for BGR24 and four for the others.
        // JPEG is lossy even for a flat colour, hence the tolerance of 3.
        for (size_t i = 0; i < layout.order.size(); ++i)
            EXPECT_NEAR(rgb[layout.order[i]], decoded.pixels[i], 3) << layout.format << " byte " << i;
    }
}

TEST(JpegDecoderTest, DataCutAfterHalfTheScanStillDecodesAtFullSize)
{
    // The products wrap at 256, which gives a busy image whose scan is long enough to be cut in
    // the middle.
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 64 * 64; ++i)
        rgb.insert(rgb.end(), {uint8_t(i * 7), uint8_t(i * 13), uint8_t(i)});
    std::vector<uint8_t> file = WriteJpeg(64, 64, rgb);
    // The scan starts after the SOS marker segment.
    size_t sos = 0;
    // The search begins after the two bytes of the start-of-image marker, so an offset of 0 can
    // only mean that nothing was found.
    for (size_t i = 2; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xDA)
        {
            sos = i;
            break;
        }
    ASSERT_NE(0u, sos);
    // Keeps all headers and half of what follows them: with the marker at 600 in a file of 2600
    // bytes, 1600 bytes remain.
    file.resize(sos + (file.size() - sos) / 2);
    auto decoded = DecodeBytes<JpegDecoder>(file, kTexFormatRGB24, true);
    // A scan that ends early is no failure. The size comes from the intact header, and the pixel
    // values are left unchecked.
    EXPECT_FALSE(decoded.failed);
    EXPECT_EQ(64, decoded.width);
    EXPECT_EQ(64, decoded.height);
}

TEST(ImageDecoderTest, BadDataFailsCleanly)
{
    PngOptions options;
    const std::vector<uint8_t> png =
        WritePng(4, 4, std::vector<std::vector<uint8_t>>(4, std::vector<uint8_t>(12, 9)), options);
    const std::vector<uint8_t> jpeg = WriteJpeg(16, 16, SolidRgb(16, 16, 1, 2, 3));
    std::vector<uint8_t> hugePng = png;
    WriteBE32(hugePng, kIHDRWidth, 100000);
    WriteBE32(hugePng, kIHDRHeight, 100000);
    // With the checksum made right again, the declared size is what gets this file refused. The
    // badCrc copy below is the reverse: sensible sizes and one damaged checksum byte.
    FixIHDRCrc(hugePng);
    std::vector<uint8_t> badCrc = png;
    badCrc[kIHDRCRC] ^= 0x55;
    std::vector<uint8_t> hugeJpeg = jpeg;
    // The bound of i + 8 keeps the four writes inside the file. Height and width are big-endian,
    // and 0x4E20 is 20000.
    for (size_t i = 2; i + 8 < hugeJpeg.size(); ++i)
        if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0) // SOF0: length, precision, height, width
        {
            // 20000 x 20000: within the format, above the texture limit.
            hugeJpeg[i + 5] = 0x4E;
            hugeJpeg[i + 6] = 0x20;
            hugeJpeg[i + 7] = 0x4E;
            hugeJpeg[i + 8] = 0x20;
            break;
        }
    std::vector<uint8_t> corruptPng = png;
    // The signature and IHDR take 33 bytes, then come the IDAT length at 33..36 and its type at
    // 37..40. The damage therefore runs from the last letter of the type through the data and its
    // CRC, and stops before the 12-byte IEND.
    for (size_t i = 40; i < corruptPng.size() - 12; ++i)
        corruptPng[i] ^= 0xA5;
    // Cutting 20 bytes off the PNG removes the IEND chunk, the 4-byte CRC of the IDAT and the last
    // 4 bytes of its data.
    const struct
    {
        const char* name;
        bool png;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty PNG", true, {}},
        {"PNG signature only", true, std::vector<uint8_t>(png.begin(), png.begin() + 8)},
        {"PNG cut in the image data", true, std::vector<uint8_t>(png.begin(), png.end() - 20)},
        {"corrupt PNG data", true, corruptPng},
        {"PNG of 100000 x 100000", true, hugePng},
        {"PNG with a bad IHDR CRC", true, badCrc},
        {"empty JPEG", false, {}},
        {"JPEG header only", false, std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 4)},
        {"JPEG of 20000 x 20000", false, hugeJpeg},
        {"garbage JPEG", false, std::vector<uint8_t>(300, 0x5A)},
    };
    for (const auto& c : cases)
    {
        // Each decoder gets a target format it accepts, so a failure here comes from the bytes and
        // not from the format.
        const bool failed = c.png ? DecodeBytes<PngDecoder>(c.bytes, kTexFormatRGBA32, false).failed
                                  : DecodeBytes<JpegDecoder>(c.bytes, kTexFormatRGB24, false).failed;
        EXPECT_TRUE(failed) << c.name;
    }
}

TEST(ImageEncoderTest, PngColourTypeFollowsTheFormatAndRowsAreWrittenLastFirst)
{
    const std::vector<uint8_t> rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::vector<uint8_t> rgba = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const std::vector<uint8_t> rgbFile = Encode(true, rgb, 2, 2, kTexFormatRGB24);
    const std::vector<uint8_t> rgbaFile = Encode(true, rgba, 2, 2, kTexFormatRGBA32);
    // The 8-byte signature and the 25-byte IHDR chunk make 33 bytes. The guard has to come before
    // the reads at fixed offsets below.
    ASSERT_GT(rgbFile.size(), 33u);
    ASSERT_GT(rgbaFile.size(), 33u);
    // Byte 24 is the bit depth. In the colour type after it, 2 stands for RGB and 6 for RGB with
    // alpha.
    EXPECT_EQ(8, rgbFile[24]);
    EXPECT_EQ(2, rgbFile[kIHDRColorType]);
    EXPECT_EQ(8, rgbaFile[24]);
    EXPECT_EQ(6, rgbaFile[kIHDRColorType]);

    // Decoded again without flip, the file's top row is the image's last row.
    auto decoded = DecodeBytes<PngDecoder>(rgbaFile, kTexFormatRGBA32, false);
    ASSERT_FALSE(decoded.failed);
    EXPECT_EQ(std::vector<uint8_t>({9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8}), decoded.pixels);
}

TEST(ImageEncoderTest, JpegOutputArrivesInFullBuffersThenTheRest)
{
    std::vector<uint8_t> noise(256 * 256 * 3);
    // A fixed seed makes the noise, and so the file, the same on each run. Unsigned overflow wraps
    // by definition, and the top byte is used because the low bits of such a generator repeat
    // quickly. Noise compresses badly, which pushes the file past one output buffer.
    uint32_t state = 12345;
    for (uint8_t& b : noise)
    {
        state = state * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(state >> 24);
    }
    std::vector<size_t> pieces;
    const std::vector<uint8_t> file = Encode(false, noise, 256, 256, kTexFormatRGB24, &pieces);
    ASSERT_GT(file.size(), kJpegOutputBufferSize);
    ASSERT_GE(pieces.size(), 2u);
    size_t total = 0;
    // Every piece but the last has to be exactly one full buffer.
    for (size_t i = 0; i + 1 < pieces.size(); ++i)
    {
        EXPECT_EQ(kJpegOutputBufferSize, pieces[i]);
        total += pieces[i];
    }
    EXPECT_EQ(file.size() - total, pieces.back());
    // As the earlier pieces are full, the last one is the remainder: a file of two and a half
    // buffers arrives as two full pieces and one half.
    EXPECT_EQ(file.size() % kJpegOutputBufferSize, pieces.back());
    auto decoded = DecodeBytes<JpegDecoder>(file, kTexFormatRGB24, false);
    EXPECT_FALSE(decoded.failed);
    EXPECT_EQ(256, decoded.width);
}

// The default error handler of libjpeg exits the process, so the test can only finish if the
// encoder replaces it and returns false.
TEST(ImageEncoderTest, JpegLibraryErrorGivesFalseInsteadOfEndingTheProcess)
{
    // Wider than the format allows: the library raises an error.
    const std::vector<uint8_t> row(70000 * 3, 100);
    std::vector<size_t> pieces;
    EXPECT_TRUE(Encode(false, row, 70000, 1, kTexFormatRGB24, &pieces).empty());
    // The width is refused before any output, so the writer was never called. A width of 0 in the
    // next call also has to give an empty result.
    EXPECT_TRUE(pieces.empty());
    EXPECT_TRUE(Encode(false, row, 0, 1, kTexFormatRGB24).empty());
}

TEST(PngDecoderTest, BadChunkCrcAfterTheHeaderIsUsedUnlessStrict)
{
    PngOptions grey;
    grey.colorType = PNG_COLOR_TYPE_GRAY;
    std::vector<uint8_t> file = WritePng(2, 1, {{90, 91}}, grey);
    // The IDAT's CRC sits right before the 12-byte IEND chunk.
    file[file.size() - 13] ^= 0xFF;
    auto decoded = DecodeBytes<PngDecoder>(file, kTexFormatRGBA32, false);
    ASSERT_FALSE(decoded.failed);
    // Byte 4 starts the second pixel. Its grey 91 is intact because only the checksum was damaged,
    // not the data.
    EXPECT_EQ(91, decoded.pixels[4]);

    PngDecoder strict;
    // DecodeBytes makes its own decoder and has no way to ask for strictness, so its steps are
    // repeated here. The switch is set before SetSource so that it holds from the first chunk on.
    strict.SetStrictCRC(true);
    ImageMemorySource& source = strict.GetMemorySource();
    source.data = file.data();
    source.remaining = static_cast<uint32_t>(file.size());
    strict.SetSource(&source, ReadFromMemorySource);
    // The CRC of the IHDR is intact, so even a strict decoder accepts the header; the failure has
    // to wait until Decode reaches the IDAT.
    ASSERT_FALSE(strict.IsFailed());
    std::vector<uint8_t> pixels(8);
    strict.Decode(pixels.data(), 8, false, kTexFormatRGBA32);
    EXPECT_TRUE(strict.IsFailed());
    // A decoder that fails in Decode no longer reports the width it read from the header, so
    // callers needing the size have to check for failure first.
    EXPECT_EQ(0, strict.GetWidth());
}
