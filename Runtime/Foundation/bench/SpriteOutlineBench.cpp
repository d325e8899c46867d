// Outline generation of 512 x 512 sprites, against the bare pass over the
// alpha channel that any generation has to make.
#include <benchmark/benchmark.h>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/SpriteOutline/SpriteOutlineGenerator.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/BenchmarkMain.h"

#include <cmath>
#include <vector>

namespace
{
// Both the buffer sizes and the loop bounds of Disc use this, so any buffer passed to Disc must
// hold kSize * kSize * 4 bytes.
const int kSize = 512;

// Overwrites the fourth byte of each covered pixel and leaves the other three alone. Nothing is
// blended, so a later disc wins over an earlier one, and a disc with alpha 0 cuts a hole.
void Disc(std::vector<uint8_t>& pixels, float cx, float cy, float r, uint8_t alpha)
{
    // The loops visit only pixels of the image, so a disc reaching over the border is clipped. The
    // 0.5 offsets measure from the pixel's centre.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if ((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy) <= r * r)
                pixels[(static_cast<size_t>(y) * kSize + x) * 4 + 3] = alpha;
}

// A round body with two holes and a few separate pieces: a typical sprite.
std::vector<uint8_t> CharacterSprite()
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4, 0);
    // The body has to come first, because the zero-alpha discs after it erase part of it. The last
    // three discs lie clear of the body and form islands.
    Disc(pixels, 256, 256, 200, 255);
    Disc(pixels, 190, 200, 40, 0);
    Disc(pixels, 320, 200, 40, 0);
    Disc(pixels, 256, 330, 25, 0);
    Disc(pixels, 60, 460, 30, 255);
    Disc(pixels, 460, 460, 30, 255);
    Disc(pixels, 460, 50, 20, 255);
    return pixels;
}

// Scattered blobs: many contours, each found by a fresh start-point search.
std::vector<uint8_t> ScatteredSprite()
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4, 0);
    // A fixed seed gives the same blobs on every run, which keeps timings comparable.
    uint32_t state = 12345;
    for (int i = 0; i < 300; ++i)
    {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly, so the quotient is below 1 and x stays within 0
        // to 512. The radius below runs from 3 to 12 in the same way.
        float x = float(state >> 8) / float(1 << 24) * kSize;
        state = state * 1664525u + 1013904223u;
        float y = float(state >> 8) / float(1 << 24) * kSize;
        state = state * 1664525u + 1013904223u;
        float r = 3.0f + float(state >> 8) / float(1 << 24) * 9.0f;
        Disc(pixels, x, y, r, 255);
    }
    return pixels;
}

void Generate(benchmark::State& state, const std::vector<uint8_t>& pixels, float detail)
{
    size_t paths = 0;
    for (auto _ : state)
    {
        // A new generator per iteration puts its construction and destruction into the measured
        // time and keeps results from piling up.
        SpriteOutlineGenerator generator;
        generator.Generate(pixels.data(), kSize, kSize, 0, 1, 1, 1, detail, 1.0f);
        paths = generator.GetPathCount();
        benchmark::DoNotOptimize(generator.m_Paths.data());
    }
    state.counters["paths"] = static_cast<double>(paths);
}

void GenerateCharacter(benchmark::State& state)
{
    // The library may call this function several times while it settles the iteration count; the
    // static builds the image once, outside the timed loop.
    static const std::vector<uint8_t> pixels = CharacterSprite();
    Generate(state, pixels, 0.75f);
}

void GenerateCharacterAutomaticDetail(benchmark::State& state)
{
    static const std::vector<uint8_t> pixels = CharacterSprite();
    // The detail argument is the only difference from GenerateCharacter, so the two timings
    // compare directly.
    Generate(state, pixels, -1.0f);
}

void GenerateScattered(benchmark::State& state)
{
    static const std::vector<uint8_t> pixels = ScatteredSprite();
    Generate(state, pixels, 0.75f);
}

// Baseline: one thresholding pass over the alpha bytes.
void ThresholdAlphaOnly(benchmark::State& state)
{
    static const std::vector<uint8_t> pixels = CharacterSprite();
    // Allocated before the loop, so the baseline times the pass and not the allocation.
    std::vector<uint8_t> solid(static_cast<size_t>(kSize) * kSize);
    for (auto _ : state)
    {
        for (size_t i = 0; i < solid.size(); ++i)
            solid[i] = pixels[i * 4 + 3] > 0;
        benchmark::DoNotOptimize(solid.data());
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK(GenerateCharacter)->Unit(benchmark::kMillisecond);
BENCHMARK(GenerateCharacterAutomaticDetail)->Unit(benchmark::kMillisecond);
BENCHMARK(GenerateScattered)->Unit(benchmark::kMillisecond);
BENCHMARK(ThresholdAlphaOnly)->Unit(benchmark::kMillisecond);

namespace
{
void TearDownBenchmarks()
{
    ExecuteCleanup();
    MemoryManagerThreadCleanup();
}
} // namespace

ORVEX_BENCHMARK_SETUP(nullptr, &TearDownBenchmarks);
