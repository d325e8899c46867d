// The floating-point image blit of a 1024 x 1024 RGBA float image into RGBA
// half, next to its baseline: a plain per-pixel FloatToHalf loop over the same
// pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Runtime/Textures/Image/BlitFloatImage.h"
#include "Runtime/Foundation/Math/FloatToHalf.h"

namespace
{
constexpr int kSize = 1024;

// Builds a repeating ramp from -1 up to 4098 / 1024 - 1, about 3.002, so negative, fractional and
// larger values all get converted. The period 4099 is odd, so a channel does not see the same few
// values over and over.
std::vector<float> MakeSource()
{
    std::vector<float> pixels(static_cast<size_t>(kSize) * kSize * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<float>(i % 4099) * (1.0f / 1024.0f) - 1.0f;
    return pixels;
}

void BM_BlitFloatImageRGBAFloatToHalf(benchmark::State& state)
{
    std::vector<float> source = MakeSource();
    std::vector<uint16_t> destination(source.size());
    // The third argument is the row size in bytes: four floats take 16 bytes per pixel, four
    // halves take 8.
    const ImageReference from(kSize, kSize, kSize * 16, kTexFormatRGBAFloat, source.data());
    const ImageReference to(kSize, kSize, kSize * 8, kTexFormatRGBAHalf, destination.data());
    for (auto _ : state)
    {
        BlitFloatImage(from, to, ImageBlitMode::Copy);
        benchmark::DoNotOptimize(destination.data());
        // Makes the compiler treat the written pixels as read, so it can't drop the stores.
        benchmark::ClobberMemory();
    }
    // Counts source bytes, 16 MiB per pass, as the baseline does, so the two rates compare
    // directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize * kSize * 16);
}
BENCHMARK(BM_BlitFloatImageRGBAFloatToHalf)->Unit(benchmark::kMicrosecond);

void BM_PerPixelFloatToHalfLoop(benchmark::State& state)
{
    std::vector<float> source = MakeSource();
    std::vector<uint16_t> destination(source.size());
    for (auto _ : state)
    {
        const float* in = source.data();
        uint16_t* out = destination.data();
        // A single index covers the image because the rows have no padding.
        for (int pixel = 0; pixel < kSize * kSize; ++pixel)
        {
            for (int k = 0; k < 4; ++k)
                out[pixel * 4 + k] = FloatToHalf(in[pixel * 4 + k]);
        }
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize * kSize * 16);
}
BENCHMARK(BM_PerPixelFloatToHalfLoop)->Unit(benchmark::kMicrosecond);
} // namespace
