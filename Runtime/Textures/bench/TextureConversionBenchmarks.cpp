// Row-based conversion, scaling and ETC2 decoding against their baselines: a
// per-pixel GetPixelColor/SetPixelColor loop for the row paths, a memcpy of
// the decoded bytes for the decoder.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Textures/Decompression/DecompressFormats.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/PixelAccess/PixelAccess.h"

namespace
{
constexpr int kSize = 1024;

// The fixed seed gives the same bytes in every run, so results can be compared between runs. Each
// byte is the low eight bits of one 32-bit number.
std::vector<uint8_t> RandomBytes(size_t count)
{
    std::vector<uint8_t> bytes(count);
    std::mt19937 random(43);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

void BM_RGB565ToRGBA32_RowConverter(benchmark::State& state)
{
    // RGB565 takes two bytes per pixel and RGBA32 four, which also sets the row sizes of 2048 and
    // 4096 bytes below.
    std::vector<uint8_t> source = RandomBytes(kSize * kSize * 2);
    std::vector<uint8_t> destination(kSize * kSize * 4);
    ImageReference from(kSize, kSize, kSize * 2, kTexFormatRGB565, source.data());
    ImageReference to(kSize, kSize, kSize * 4, kTexFormatRGBA32, destination.data());
    for (auto _ : state)
    {
        // The destination comes first here.
        BlitImage(to, from, ImageBlitMode::Copy);
        benchmark::DoNotOptimize(destination.data());
    }
    // Counts the bytes written, 4 MiB per pass, as the per-pixel baseline does.
    state.SetBytesProcessed(state.iterations() * kSize * kSize * 4);
}
BENCHMARK(BM_RGB565ToRGBA32_RowConverter)->Unit(benchmark::kMillisecond);

void BM_RGB565ToRGBA32_PerPixelBaseline(benchmark::State& state)
{
    std::vector<uint8_t> source = RandomBytes(kSize * kSize * 2);
    std::vector<uint8_t> destination(kSize * kSize * 4);
    for (auto _ : state)
    {
        // One index runs over the whole image because neither buffer has row padding. The format
        // is passed again for every pixel, a cost the row path is measured against.
        for (int i = 0; i < kSize * kSize; ++i)
            SetPixelColor(&destination[i * 4], GetPixelColor(&source[i * 2], kTexFormatRGB565),
                          kTexFormatRGBA32);
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetBytesProcessed(state.iterations() * kSize * kSize * 4);
}
BENCHMARK(BM_RGB565ToRGBA32_PerPixelBaseline)->Unit(benchmark::kMillisecond);

void BM_BilinearHalving_Blit(benchmark::State& state)
{
    std::vector<uint8_t> source = RandomBytes(kSize * kSize * 4);
    // Half the width times half the height times four bytes is again kSize * kSize, 1,048,576
    // bytes.
    std::vector<uint8_t> destination(kSize * kSize);
    ImageReference from(kSize, kSize, kSize * 4, kTexFormatRGBA32, source.data());
    // A row of 512 pixels takes 2048 bytes, hence kSize * 2.
    ImageReference to(kSize / 2, kSize / 2, kSize * 2, kTexFormatRGBA32, destination.data());
    for (auto _ : state)
    {
        BlitImage(to, from, ImageBlitMode::Bilinear);
        benchmark::DoNotOptimize(destination.data());
    }
}
BENCHMARK(BM_BilinearHalving_Blit)->Unit(benchmark::kMillisecond);

void BM_BilinearHalving_PerPixelBaseline(benchmark::State& state)
{
    std::vector<uint8_t> source = RandomBytes(kSize * kSize * 4);
    std::vector<uint8_t> destination(kSize * kSize);
    const int half = kSize / 2;
    for (auto _ : state)
    {
        for (int y = 0; y < half; ++y)
            for (int x = 0; x < half; ++x)
            {
                // The upper left pixel of a 2 x 2 block. For x = 1, y = 1 it is at byte (2 * 1024
                // + 2) * 4 = 8200, the pixel below it at 12,296, and the result goes to byte (512
                // + 1) * 4 = 2052. With an even kSize the block never leaves the image.
                const uint8_t* top = &source[((2 * y) * kSize + 2 * x) * 4];
                const uint8_t* bottom = top + kSize * 4;
                ColorRGBAf c =
                    GetPixelColor(top, kTexFormatRGBA32) + GetPixelColor(top + 4, kTexFormatRGBA32) +
                    GetPixelColor(bottom, kTexFormatRGBA32) + GetPixelColor(bottom + 4, kTexFormatRGBA32);
                // The four colours are added as floats and scaled once, so rounding to eight bits
                // happens only at the store.
                SetPixelColor(&destination[(y * half + x) * 4], c * 0.25f, kTexFormatRGBA32);
            }
        benchmark::DoNotOptimize(destination.data());
    }
}
BENCHMARK(BM_BilinearHalving_PerPixelBaseline)->Unit(benchmark::kMillisecond);

void BM_ETC2Decode(benchmark::State& state)
{
    // ETC2 RGB packs 4 x 4 pixels into 8 bytes, so the 1024 x 1024 image needs 256 * 256 * 8 =
    // 524,288 bytes. Random blocks make the decoder switch between block modes instead of
    // repeating one path.
    const std::vector<uint8_t> blocks = RandomBytes(CalculateImageSize(kSize, kSize, kTexFormatETC2_RGB));
    std::vector<uint8_t> destination(kSize * kSize * 4);
    for (auto _ : state)
    {
        DecodeCompressedImage(kTexFormatETC2_RGB, kSize, kSize, blocks.data(), blocks.size(), kSize, kSize,
                              destination.data());
        benchmark::DoNotOptimize(destination.data());
    }
    // Counts decoded bytes, not compressed ones, so the rate can be set against the memcpy below.
    state.SetBytesProcessed(state.iterations() * kSize * kSize * 4);
}
BENCHMARK(BM_ETC2Decode)->Unit(benchmark::kMillisecond);

void BM_ETC2Decode_MemcpyBaseline(benchmark::State& state)
{
    // The same size as the decoder's output; the contents don't matter to a copy.
    const std::vector<uint8_t> decoded = RandomBytes(kSize * kSize * 4);
    std::vector<uint8_t> destination(kSize * kSize * 4);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), decoded.data(), decoded.size());
        benchmark::DoNotOptimize(destination.data());
        // Forces the copied bytes out to memory, so the compiler can't remove the copy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kSize * kSize * 4);
}
BENCHMARK(BM_ETC2Decode_MemcpyBaseline)->Unit(benchmark::kMillisecond);
} // namespace
