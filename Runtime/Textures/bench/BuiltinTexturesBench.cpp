// The creation of every builtin texture on a recording device (once: the set
// is made only once per process), and the mip rebuild of a 64 x 64 x 64
// RGBA32 volume against six 2D mip builds over the same byte count.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/Texture3D/Texture3D.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
void BM_InitBuiltinTextures(benchmark::State& state)
{
    RecordingGfxDevice device;
    ScopedGfxDevice scope(&device);
    GetGraphicsCaps().textures3D = true;
    GetGraphicsCaps().textureFormatSupport[kTexFormatAlpha16] = true;
    for (auto _ : state)
        InitBuiltinTextures();
}
BENCHMARK(BM_InitBuiltinTextures)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Texture3DRebuildMipMap64(benchmark::State& state)
{
    Texture3D& texture = *static_cast<Texture3D*>(
        ProduceObject(Texture3D::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    texture.InitTexture(64, 64, 64, kTexFormatRGBA32, true);
    for (uint32_t i = 0; i < texture.GetDataSize(); ++i)
        texture.GetPixelBuffer()[i] = static_cast<uint8_t>(i * 31);
    for (auto _ : state)
    {
        texture.RebuildMipMap();
        benchmark::DoNotOptimize(texture.GetPixelBuffer());
    }
}
BENCHMARK(BM_Texture3DRebuildMipMap64)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Six 256 x 171 RGBA32 images: 1,050,624 bytes, the volume's level 0 within 0.2 %.
void BM_Baseline2DMipMapsSameBytes(benchmark::State& state)
{
    const int width = 256, height = 171;
    const size_t imageBytes = CalculateFullMipChainSize(width, height, kTexFormatRGBA32);
    std::vector<std::vector<uint8_t>> images(6, std::vector<uint8_t>(imageBytes + 4));
    for (auto& image : images)
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = static_cast<uint8_t>(i * 31);
    for (auto _ : state)
    {
        for (auto& image : images)
            CreateMipMap(image.data(), width, height, 1, kTexFormatRGBA32);
        benchmark::DoNotOptimize(images[0].data());
    }
}
BENCHMARK(BM_Baseline2DMipMapsSameBytes)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    StartBenchmarkObjectModel();
    RunClassInitCallbacks();
    return true;
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);
