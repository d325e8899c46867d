// The output cache against raw LZ4 on the same bytes, and one processing
// system Update uploading 40 small outputs on the recording device.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Files/Archive/ArchiveCodecs.h"
#include "Runtime/Files/DownloadCache/CachingManager.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Shaders/Procedural/ProceduralMaterial.h"
#include "Runtime/Shaders/Procedural/ProceduralTexture.h"
#include "Runtime/Shaders/Procedural/SubstanceSystem.h"
#include "Runtime/Textures/Formats/TextureFormat.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
constexpr int kSize = 1024;

const std::vector<uint8_t>& Pixels()
{
    static std::vector<uint8_t> pixels = []
    {
        // 1024 is 2 to the power 10, so 11 levels go down to 1 x 1. At 4 bytes a pixel the whole
        // chain is 5,592,404 bytes.
        std::vector<uint8_t> bytes(CalculateImageMipMapSize(kSize, kSize, kTexFormatRGBA32, 11));
        // A fixed seed gives the same bytes on every run, so compression results can be compared
        // between runs. The unsigned arithmetic wraps by definition.
        uint32_t state = 12345;
        for (size_t i = 0; i < bytes.size(); ++i)
        {
            state = state * 1103515245u + 12345u;
            // Mostly smooth gradients with some noise, like generated textures.
            bytes[i] = static_cast<uint8_t>((i / 4 % kSize) / 4 + ((state >> 24) & 7));
        }
        return bytes;
    }();
    return pixels;
}

std::string CachePath()
{
    // Writing and reading share this one file. The path is asked for when a benchmark starts,
    // after RunBenchmarkBody has pointed XDG_DATA_HOME at its temporary folder.
    return GetCachingManager().GetCurrentCache().GetEntryFolder("bench", true) + "/1.cache";
}

ProceduralTextureOutput Record()
{
    // The write and the read are given the same record, so the cached output is read back under
    // the format it was written with.
    ProceduralTextureOutput record;
    record.textureFormat = kTexFormatRGBA32;
    return record;
}

void BM_CacheWrite(benchmark::State& state)
{
    const std::string path = CachePath();
    const ProceduralTextureOutput record = Record();
    // The structure takes a mutable pointer, hence the cast. These are the static pixels that the
    // other benchmarks also use, so they must stay unchanged.
    SubstanceOutputData output{const_cast<uint8_t*>(Pixels().data()), kSize, kSize, {0, 0}, 0};
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteCachedOutput(path, record, output));
    // Counts uncompressed bytes, as the other three cache and LZ4 benchmarks do, so their rates
    // can be compared directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Pixels().size()));
}
BENCHMARK(BM_CacheWrite)->Unit(benchmark::kMillisecond);

void BM_RawLz4Compress(benchmark::State& state)
{
    Lz4Compressor compressor;
    // Room for the worst case, so data that does not compress still fits.
    const uint32_t bound = compressor.GetMaxCompressedSize(static_cast<uint32_t>(Pixels().size()));
    std::vector<uint8_t> out(bound);
    for (auto _ : state)
    {
        // Goes in as the room available and comes out as the compressed size, so it has to be set
        // back to the full bound for each pass.
        uint32_t size = bound;
        benchmark::DoNotOptimize(compressor.Compress(Pixels().data(), static_cast<uint32_t>(Pixels().size()),
                                                     out.data(), &size, 1));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Pixels().size()));
}
BENCHMARK(BM_RawLz4Compress)->Unit(benchmark::kMillisecond);

void BM_CacheRead(benchmark::State& state)
{
    const std::string path = CachePath();
    const ProceduralTextureOutput record = Record();
    SubstanceOutputData output{const_cast<uint8_t*>(Pixels().data()), kSize, kSize, {0, 0}, 0};
    // Writes the file itself, so the benchmark also works when a filter leaves out BM_CacheWrite.
    WriteCachedOutput(path, record, output);
    for (auto _ : state)
    {
        SubstanceOutputData read;
        benchmark::DoNotOptimize(ReadCachedOutput(path, record, read));
        // Each read hands back newly allocated pixels, which are freed inside the loop; otherwise
        // every pass would add more than 5 MB.
        SubstanceOnFree(read.pixels);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Pixels().size()));
}
BENCHMARK(BM_CacheRead)->Unit(benchmark::kMillisecond);

void BM_RawLz4Decompress(benchmark::State& state)
{
    Lz4Compressor compressor;
    std::vector<uint8_t> compressed(compressor.GetMaxCompressedSize(static_cast<uint32_t>(Pixels().size())));
    uint32_t size = static_cast<uint32_t>(compressed.size());
    // Compressed once before the timing starts. Afterwards size holds the compressed length, which
    // can be much less than the size of the vector.
    compressor.Compress(Pixels().data(), static_cast<uint32_t>(Pixels().size()), compressed.data(), &size, 1);
    Lz4Decompressor decompressor;
    for (auto _ : state)
    {
        // The same allocation the cache read makes for its pixels.
        void* pixels = SubstanceOnMalloc(Pixels().size(), 16);
        // Both counts are inputs and outputs, the bytes available and then the bytes used, so they
        // start afresh in each pass.
        uint32_t consumed = size, produced = static_cast<uint32_t>(Pixels().size());
        benchmark::DoNotOptimize(decompressor.Decompress(compressed.data(), &consumed, pixels, &produced));
        SubstanceOnFree(pixels);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Pixels().size()));
}
BENCHMARK(BM_RawLz4Decompress)->Unit(benchmark::kMillisecond);

// One Update uploading one 16 x 16 RAW output for each of 40 materials.
void BM_UpdateUploads40(benchmark::State& state)
{
    SubstanceSystem* system = new SubstanceSystem(1);
    SetSubstanceSystem(system);
    std::vector<ProceduralMaterial*> materials;
    std::vector<ProceduralTexture*> textures;
    // The objects are made once and reused by all iterations. Index i pairs a material with its
    // texture in the two vectors.
    for (int i = 0; i < 40; ++i)
    {
        auto* material = static_cast<ProceduralMaterial*>(AllocateInstanceID(
            ProduceObjectOfClass<ProceduralMaterial>(kMemBaseObject, kCreationModeRegister)));
        material->Reset();
        ProceduralTexture* texture = ProceduralTexture::CreateProceduralTexture(2);
        texture->GetOutput().Format = 1;
        texture->FixFormat();
        materials.push_back(material);
        textures.push_back(texture);
    }
    for (auto _ : state)
    {
        // Filling the queue is not timed; the clock runs again just for Update.
        state.PauseTiming();
        for (int i = 0; i < 40; ++i)
        {
            SubstanceCommand command;
            command.number = SubstanceSystem::kCommandOutput;
            command.materialID = materials[i]->GetInstanceID();
            // The signed ID travels in an unsigned field, where -2 would become 4294967294.
            command.value = static_cast<uint32_t>(textures[i]->GetInstanceID());
            // 16 x 16 pixels of 4 bytes make 1024 bytes. They are allocated anew for each command
            // and not freed here, since the pixels go along with the posted command.
            command.output.pixels = SubstanceOnMalloc(16 * 16 * 4, 16);
            command.output.width = command.output.height = 16;
            command.output.mipCount = 1;
            system->PostToMain(command);
        }
        state.ResumeTiming();
        system->Update(true);
    }
    // Outstanding work is waited for before the system is deleted.
    system->WaitForAll();
    delete system;
    SetSubstanceSystem(nullptr);
}
// The iteration count is fixed, so the library does not choose one itself from the short timed
// part. One repetition makes 2000 x 40 = 80,000 uploads.
BENCHMARK(BM_UpdateUploads40)->Unit(benchmark::kMicrosecond)->Iterations(2000)->Repetitions(5);

int DiscardConsole(int, const char*, va_list)
{
    return 0;
}
} // namespace

namespace
{
int RunBenchmarkBody()
{
    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X
    // characters in place. The same buffer later names the folder to remove.
    char home[] = "/tmp/orvex-procedural-bench-XXXXXX";
    // The variable has to be set before the caching manager is first used, or the cache would go
    // to the user's own data folder.
    if (mkdtemp(home) != nullptr)
        setenv("XDG_DATA_HOME", home, 1);
    SetConsoleCallback(DiscardConsole);
    RecordingGfxDevice* device = new RecordingGfxDevice(kGfxRendererUnsupported);
    SetGfxDevice(device);
    // The player's job system: cache writes hand part of their file work to it.
    CreateJobQueue("Orvex Job System", "Worker Thread");
    benchmark::RunSpecifiedBenchmarks();
    // The worker threads end before the device and the caching manager are taken down, so no job
    // is left using them.
    DestroyJobQueue();
    SetGfxDevice(nullptr);
    delete device;
    // The manager lets go of its cache before the folder beneath it is removed.
    ResetCachingManager();
    std::system((std::string("rm -rf ") + home).c_str());
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
