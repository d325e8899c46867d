// A plain stream read of a 2048 x 2048 RGBA32 texture from memory, and the
// copy on write of the same pixels while the device holds a reference, each
// against a memcpy of their 16 MiB; and a second upload of unchanged data,
// which must copy nothing.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
constexpr int kSize = 2048;
// 2048 * 2048 * 4 = 16,777,216 bytes; the cast makes the product size_t from the first factor on.
constexpr size_t kBytes = static_cast<size_t>(kSize) * kSize * 4;

// Every call registers another texture that nothing here destroys, so it belongs in the setup and
// not in a timed loop.
Texture2D& NewTexture()
{
    return *static_cast<Texture2D*>(
        ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreationModeRegister));
}

// The texture's stream form in one contiguous block.
std::vector<uint8_t> WriteTexture(Texture2D& texture)
{
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    StreamWrite write(0);
    write.GetCachedWriter().InitWrite(memory);
    texture.TransferWrite(write);
    // The writer is completed before the length and the blocks are read, so that everything
    // written is in them.
    write.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(static_cast<size_t>(memory.GetFileLength()));
    // The cache keeps the stream in blocks of fixed size. Each is copied to its own offset, and
    // the minimum cuts the last one down to the bytes really used.
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kBlockSize)
        std::memcpy(bytes.data() + i, memory.GetCacheBlocks()[i / BlockMemoryCacheWriter::kBlockSize],
                    std::min<size_t>(BlockMemoryCacheWriter::kBlockSize, bytes.size() - i));
    return bytes;
}

void BM_Texture2DStreamRead(benchmark::State& state)
{
    Texture2D& source = NewTexture();
    source.InitTexture(kSize, kSize, kTexFormatRGBA32, 0, 1, -1, nullptr);
    std::vector<uint8_t> bytes = WriteTexture(source);
    // The reader takes an array of block pointers; this variable is an array of one and must
    // outlive each reader.
    uint8_t* block = bytes.data();
    Texture2D& target = NewTexture();
    for (auto _ : state)
    {
        // The block size given is 1 << 26, 64 MiB. The stream is 16 MiB of pixels and a few
        // fields, so all of it falls in block 0 and the single pointer is enough. A much larger
        // kSize would break that.
        MemoryCacherReadBlocks reader(&block, static_cast<int32_t>(bytes.size()), uint64_t(1) << 26);
        StreamRead read(0, target.GetMemoryLabel());
        read.GetCachedReader().InitRead(reader, 0, bytes.size());
        // Reads into the same texture every time, so from the second pass on the cost includes
        // replacing the earlier pixels.
        target.TransferRead(read);
        read.GetCachedReader().EndRead();
        benchmark::DoNotOptimize(target.GetPixelData()->GetData());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_Texture2DStreamRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnshareTextureDataWhileTheDeviceHoldsIt(benchmark::State& state)
{
    Texture2D& texture = NewTexture();
    texture.InitTexture(kSize, kSize, kTexFormatRGBA32, 0, 1, -1, nullptr);
    for (auto _ : state)
    {
        SharedTextureData* held = texture.GetPixelData();
        // The extra reference stands for the device's. With it the data has two holders, so
        // unsharing has to copy the pixels instead of keeping them.
        held->AddRef();
        texture.UnshareTextureData();
        benchmark::DoNotOptimize(texture.GetPixelData()->GetData());
        state.PauseTiming();
        // Drops the old data outside the timing, so freeing 16 MiB is not counted. The texture is
        // then the only holder of its new copy, and the next pass starts from the same state.
        held->Release();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_UnshareTextureDataWhileTheDeviceHoldsIt)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BaselineMemcpy16MiB(benchmark::State& state)
{
    // Both buffers are filled up front, so their memory has been touched before the timing begins.
    std::vector<uint8_t> source(kBytes, 7);
    std::vector<uint8_t> destination(kBytes, 0);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), kBytes);
        benchmark::DoNotOptimize(destination.data());
        // Keeps the compiler from dropping a copy whose result is never read.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_BaselineMemcpy16MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The device gets the texture's own pixels: no copy is made, whatever the size.
void BM_SecondUploadOfUnchangedData(benchmark::State& state)
{
    RecordingGfxDevice device;
    ScopedGfxDevice scope(&device);
    // Set after the scope has installed the recording device and before the first upload.
    GetGraphicsCaps().npotTextureLevel = 2;
    GetGraphicsCaps().maxTextureSize = 4096;
    Texture2D& texture = NewTexture();
    texture.InitTexture(64, 64, kTexFormatRGBA32, 0, 1, -1, nullptr);
    // The first upload stays outside the loop, which then times only repeats.
    texture.UploadTexture(false);
    // Kept for the check after the loop: a copy made by an upload would show up as a different
    // data object.
    const SharedTextureData* data = texture.GetPixelData();
    for (auto _ : state)
    {
        texture.UploadTexture(false);
        // The device records every call, so the records are cleared on each pass to stop them
        // growing; clearing is part of the measured time.
        device.ClearCalls();
        device.ClearTextureUploads();
    }
    if (texture.GetPixelData() != data)
        state.SkipWithError("the upload replaced the texture's data");
}
BENCHMARK(BM_SecondUploadOfUnchangedData);
} // namespace

namespace
{
// The benchmarks need the object model and class callbacks before they can produce a texture.
bool SetUpBenchmarks()
{
    StartBenchmarkObjectModel();
    RunClassInitCallbacks();
    return true;
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);
