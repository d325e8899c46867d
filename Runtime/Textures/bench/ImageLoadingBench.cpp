// LoadImage of a 1024 x 1024 PNG and JPEG against decoding the same bytes with
// libpng and libjpeg straight into a buffer; Texture2D::GetPixels32 of a
// 512 x 512 level against a loop of single-pixel reads.
#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Textures/ImageLoading/ImageLoading.h"
#include "Runtime/Textures/PixelAccess/PixelAccess.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Textures/tests/ImageFixtures.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"

namespace
{
constexpr int kImageSize = 1024;

// Each call produces another registered texture. Nothing here destroys it, so the benchmarks call
// this outside their timed loops.
Texture2D& NewTexture()
{
    return *static_cast<Texture2D*>(
        ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreationModeRegister));
}

// A photo-like image: smooth gradients with a little noise.
std::vector<uint8_t> PhotoRgb()
{
    std::vector<uint8_t> rgb(static_cast<size_t>(kImageSize) * kImageSize * 3);
    // The fixed seed makes the image, and so the encoded bytes, the same in every run.
    uint32_t state = 7;
    for (int y = 0; y < kImageSize; ++y)
        for (int x = 0; x < kImageSize; ++x)
        {
            // A linear congruential step; the unsigned arithmetic wraps at 32 bits by definition.
            state = state * 1664525u + 1013904223u;
            // Takes the top three bits, giving noise from 0 to 7. The low bits of such a generator
            // repeat after short periods and would show as a pattern.
            const int noise = static_cast<int>(state >> 29);
            uint8_t* p = &rgb[(static_cast<size_t>(y) * kImageSize + x) * 3];
            // The shifts bring 0 to 1023 down to 0 to 255, and x + y up to 2046 down to the same
            // range. The cast keeps the low eight bits, so 255 plus a noise of 3 is stored as 2.
            p[0] = static_cast<uint8_t>((x >> 2) + noise);
            p[1] = static_cast<uint8_t>((y >> 2) + noise);
            p[2] = static_cast<uint8_t>(((x + y) >> 3) + noise);
        }
    return rgb;
}

// Encodes on the first call and returns the same bytes afterwards, so LoadImage and the libpng
// baseline decode identical input.
const std::vector<uint8_t>& PngBytes()
{
    static const std::vector<uint8_t> bytes = []
    {
        const std::vector<uint8_t> rgb = PhotoRgb();
        std::vector<std::vector<uint8_t>> rows;
        // The writer takes one vector per row, so the packed image is cut into slices of 3072
        // bytes.
        for (int y = 0; y < kImageSize; ++y)
            rows.emplace_back(rgb.begin() + static_cast<ptrdiff_t>(y) * kImageSize * 3,
                              rgb.begin() + static_cast<ptrdiff_t>(y + 1) * kImageSize * 3);
        return image_fixtures::WritePng(kImageSize, kImageSize, rows, image_fixtures::PngOptions());
    }();
    return bytes;
}

// Encoded once, like the PNG, and shared by both JPEG benchmarks.
const std::vector<uint8_t>& JpegBytes()
{
    static const std::vector<uint8_t> bytes =
        image_fixtures::WriteJpeg(kImageSize, kImageSize, PhotoRgb(), 90);
    return bytes;
}

void BM_LoadImagePng1024(benchmark::State& state)
{
    // Fetched before the loop, so a first call's encoding is not timed.
    const std::vector<uint8_t>& bytes = PngBytes();
    Texture2D& texture = NewTexture();
    for (auto _ : state)
    {
        // The format is checked as well as the result, because the baseline writes the same four
        // bytes per pixel; another format would make the comparison uneven.
        if (!LoadImage(texture, bytes.data(), bytes.size(), false, false) ||
            texture.GetTextureFormat() != kTexFormatARGB32)
            state.SkipWithError("the PNG did not load");
        benchmark::DoNotOptimize(texture.GetPixelData()->GetData());
    }
}
BENCHMARK(BM_LoadImagePng1024)->Unit(benchmark::kMillisecond)->UseRealTime();

// A read cursor over the encoded bytes: data moves forward as remaining shrinks by the same
// amount.
struct PngMemory
{
    const uint8_t* data;
    size_t remaining;
};

// libpng calls this for every piece of input. png_error does not return but jumps to the setjmp
// point in the decode loop, so the copy runs only when enough bytes remain.
void ReadPngMemory(png_structp png, png_bytep out, size_t count)
{
    PngMemory* memory = static_cast<PngMemory*>(png_get_io_ptr(png));
    if (count > memory->remaining)
        png_error(png, "short");
    std::memcpy(out, memory->data, count);
    memory->data += count;
    memory->remaining -= count;
}

void BM_BaselineLibpngDecode1024(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = PngBytes();
    std::vector<uint8_t> pixels(static_cast<size_t>(kImageSize) * kImageSize * 4);
    std::vector<png_bytep> rows(kImageSize);
    // Points libpng's rows at the buffer from the bottom up: image row 0 lands at byte 1023 * 4096
    // = 4,190,208 and row 1023 at byte 0.
    for (int y = 0; y < kImageSize; ++y)
        rows[y] = pixels.data() + static_cast<size_t>(kImageSize - 1 - y) * kImageSize * 4;
    for (auto _ : state)
    {
        // Decoding uses up the cursor, so each pass starts with a new one.
        PngMemory memory = {bytes.data(), bytes.size()};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // Errors inside libpng come back here with a nonzero value. The vectors are declared
        // before this point, so the jump skips no destructor, and the read structures are freed
        // before the loop is left.
        if (setjmp(png_jmpbuf(png)))
        {
            png_destroy_read_struct(&png, &info, nullptr);
            state.SkipWithError("libpng failed");
            break;
        }
        png_set_read_fn(png, &memory, ReadPngMemory);
        png_read_info(png, info);
        // Puts a 0xFF byte before each RGB triple, giving the alpha-first four bytes the row
        // pointers are spaced for. It has to be set before png_read_update_info, which applies the
        // requested transforms to the row layout.
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
        png_read_update_info(png, info);
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_BaselineLibpngDecode1024)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadImageJpeg1024(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = JpegBytes();
    Texture2D& texture = NewTexture();
    for (auto _ : state)
    {
        // A JPEG has no alpha, so the expected format has three bytes per pixel, as in the
        // baseline's buffer.
        if (!LoadImage(texture, bytes.data(), bytes.size(), false, false) ||
            texture.GetTextureFormat() != kTexFormatRGB24)
            state.SkipWithError("the JPEG did not load");
        benchmark::DoNotOptimize(texture.GetPixelData()->GetData());
    }
}
BENCHMARK(BM_LoadImageJpeg1024)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BaselineLibjpegDecode1024(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = JpegBytes();
    std::vector<uint8_t> pixels(static_cast<size_t>(kImageSize) * kImageSize * 3);
    for (auto _ : state)
    {
        jpeg_decompress_struct info;
        jpeg_error_mgr error;
        // The error manager must be in place before the decompressor is created, since creation
        // can already report errors. The standard one ends the process on a fatal error, so the
        // loop has no recovery path.
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, bytes.data(), bytes.size());
        jpeg_read_header(&info, TRUE);
        // Set between the header read, which chooses default output settings, and the start, which
        // fixes them.
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height)
        {
            JSAMPROW row =
                pixels.data() + static_cast<size_t>(kImageSize - 1 - info.output_scanline) * kImageSize * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_BaselineLibjpegDecode1024)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kLevelSize = 512;

// Filled once and shared, so the bulk read and the single-pixel loop see the same pixels.
Texture2D& PatternTexture()
{
    static Texture2D& texture = []() -> Texture2D&
    {
        Texture2D& t = NewTexture();
        t.InitTexture(kLevelSize, kLevelSize, kTexFormatARGB32, 0, 1, -1, nullptr);
        ImageReference level;
        t.GetWritableImageReference(level, 0, 0);
        // x counts bytes, four to a pixel, not pixels. Byte 2 of row 1 gets 2 * 3 + 1 = 7, and
        // larger sums wrap at 256.
        for (int y = 0; y < kLevelSize; ++y)
            for (int x = 0; x < kLevelSize * 4; ++x)
                level.GetRowPtr(y)[x] = static_cast<uint8_t>(x * 3 + y);
        return t;
    }();
    return texture;
}

void BM_GetPixels32Level512(benchmark::State& state)
{
    Texture2D& texture = PatternTexture();
    // Allocated once for all 262,144 pixels, so the loop times the read and not the allocation.
    std::vector<ColorRGBA32> colors(kLevelSize * kLevelSize);
    for (auto _ : state)
    {
        texture.GetPixels32(0, colors.data(), static_cast<int>(colors.size()));
        benchmark::DoNotOptimize(colors.data());
    }
}
BENCHMARK(BM_GetPixels32Level512)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BaselineGetPixelLoop512(benchmark::State& state)
{
    Texture2D& texture = PatternTexture();
    // The image reference is taken once before the loop, leaving only the single-pixel reads in
    // the timing. These store float colours, while GetPixels32 stores 8-bit ones.
    ImageReference level;
    texture.GetWritableImageReference(level, 0, 0);
    std::vector<ColorRGBAf> colors(kLevelSize * kLevelSize);
    for (auto _ : state)
    {
        for (int y = 0; y < kLevelSize; ++y)
            for (int x = 0; x < kLevelSize; ++x)
                colors[y * kLevelSize + x] = GetImagePixel(level, x, y);
        benchmark::DoNotOptimize(colors.data());
    }
}
BENCHMARK(BM_BaselineGetPixelLoop512)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

namespace
{
// The benchmarks produce objects by class ID, so the object model and the class callbacks must
// have run before any of them starts.
bool SetUpBenchmarks()
{
    StartBenchmarkObjectModel();
    RunClassInitCallbacks();
    return true;
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);
