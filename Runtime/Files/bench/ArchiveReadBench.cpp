// Archive reading against decoding the same blocks with the libraries directly,
// and the CRC against zlib's.
#include <benchmark/benchmark.h>

#include "Runtime/Files/Archive/ArchiveCodecs.h"
#include "Runtime/Files/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/FileSystem/FileAccessor.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Foundation/Hashing/CRC32.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Testing/BenchmarkMain.h"

#include <lz4.h>
#include <lzma/LzmaDec.h>
#include <lzma/LzmaEnc.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const uint64_t kArchiveDataSize = 64ull << 20;
// Eight 128 KiB blocks fill one request, and the 64 MiB of data make 512 blocks.
const uint64_t kRequestSize = 1 << 20;
const uint32_t kBlockSize = 128 * 1024;

void* PlainAlloc(void*, size_t size)
{
    return malloc(size);
}
void PlainFree(void*, void* address)
{
    free(address);
}
ISzAlloc gPlainAllocator = {&PlainAlloc, &PlainFree};

// Text-like bytes that compress about as well as typical asset data.
std::string MakeData(uint64_t size)
{
    std::string data;
    data.reserve(size);
    // A fixed nonzero seed gives the same bytes in each run; xorshift would stay at zero if it
    // started there.
    uint32_t state = 2463534242u;
    while (data.size() < size)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The first number lies in 0 to 4999 and the second in 0 to 4095, so short digit strings
        // keep recurring between the fixed text, which gives the compressors matches to find.
        data += "field_" + std::to_string(state % 5000) + "=" + std::to_string(state >> 20) + ";";
    }
    data.resize(size);
    return data;
}

// One archive reached in two ways: handler serves it through the file system's mounted path,
// reader opens the same file directly.
struct BenchArchive
{
    std::string folder;
    std::string path;
    std::string data;
    ArchiveFileSystem* handler = nullptr;
    ArchiveStorageReader* reader = nullptr;
};

// Builds the archive on the first call and returns the same one afterwards, with handler as the
// sign that it is built. The file system must exist by then, because the handler is mounted into
// it.
BenchArchive& GetArchive()
{
    static BenchArchive archive;
    if (archive.handler != nullptr)
        return archive;
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/orvex-archives-XXXXXX";
    archive.folder = mkdtemp(pattern);
    archive.path = archive.folder + "/bench.orvex";
    archive.data = MakeData(kArchiveDataSize);
    ArchiveStorageWriter writer;
    writer.Open(archive.path.c_str(), false);
    writer.BeginBlock(false, kCompressionLz4, 1, kBlockSize);
    writer.AddData(archive.data.data(), archive.data.size());
    // One node covers all the data from offset 0, so mounted:/data reads the whole 64 MiB.
    writer.AddNode("data", 0, 0, int64_t(archive.data.size()));
    writer.Finish();
    archive.reader = ORVEX_NEW(ArchiveStorageReader, kMemFile)();
    archive.reader->Open(archive.path.c_str());
    archive.handler = ORVEX_NEW(ArchiveFileSystem, kMemFile)("mounted:");
    archive.handler->MountArchive(archive.path.c_str(), nullptr);
    GetFileSystem()->Mount(archive.handler);
    return archive;
}

// Times a full read through the file system in 1 MiB requests; each iteration opens the file anew,
// so the cost of opening counts too.
void BM_ArchiveSequentialRead(benchmark::State& state)
{
    GetArchive();
    std::vector<char> buffer(kRequestSize);
    for (auto _ : state)
    {
        FileAccessor file;
        file.Open("mounted:/data", kFileOpenRead);
        uint64_t got = 0;
        uint64_t total = 0;
        while (file.Read(kRequestSize, buffer.data(), &got) && got > 0)
            total += got;
        file.Close();
        // A short total would make the reported throughput wrong, since that assumes 64 MiB per
        // iteration.
        if (total != kArchiveDataSize)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kArchiveDataSize));
}
BENCHMARK(BM_ArchiveSequentialRead)->Unit(benchmark::kMillisecond);

// The baseline: the same stored blocks read with pread and decoded by the LZ4
// library straight into the caller's buffer.
void BM_DirectLz4BlockDecode(benchmark::State& state)
{
    BenchArchive& archive = GetArchive();
    const ArchiveBlockList& blocks = archive.reader->GetBlocks();
    uint64_t dataOffset = archive.reader->GetDataOffset();
    int descriptor = open(archive.path.c_str(), O_RDONLY);
    std::vector<char> stored(kBlockSize * 2);
    std::vector<char> buffer(kRequestSize);
    for (auto _ : state)
    {
        // Stored blocks lie back to back from the data offset, so adding up the compressed sizes
        // finds each one.
        uint64_t storedOffset = dataOffset;
        uint64_t filled = 0;
        for (const ArchiveStorageBlock& block : blocks)
        {
            if (pread(descriptor, stored.data(), block.m_CompressedSize, off_t(storedOffset)) !=
                ssize_t(block.m_CompressedSize))
                state.SkipWithError("pread");
            storedOffset += block.m_CompressedSize;
            // The output buffer is reused as a window: eight 131072-byte blocks fill its 1048576
            // bytes, and the ninth starts again at 0.
            if (filled + block.m_UncompressedSize > kRequestSize)
                filled = 0;
            // Equal sizes mark a block that was stored uncompressed, which must be copied, not
            // decoded.
            if (block.m_CompressedSize == block.m_UncompressedSize)
                memcpy(buffer.data() + filled, stored.data(), block.m_CompressedSize);
            else
                LZ4_decompress_safe(stored.data(), buffer.data() + filled, int(block.m_CompressedSize),
                                    int(block.m_UncompressedSize));
            filled += block.m_UncompressedSize;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    close(descriptor);
    state.SetBytesProcessed(int64_t(state.iterations() * kArchiveDataSize));
}
BENCHMARK(BM_DirectLz4BlockDecode)->Unit(benchmark::kMillisecond);

// unit holds the LZMA properties followed by the compressed stream; data is the plain input.
struct LzmaBlock
{
    std::string unit;
    std::string data;
};

LzmaBlock& GetLzmaBlock()
{
    static LzmaBlock block;
    if (!block.unit.empty())
        return block;
    block.data = MakeData(kBlockSize);
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 5;
    props.numThreads = 1;
    block.unit.resize(LZMA_PROPS_SIZE + kBlockSize * 2);
    // Passed in as the room behind the properties and changed by LzmaEncode to the bytes it
    // produced, which the final resize uses to cut off the spare space.
    SizeT destinationLength = kBlockSize * 2;
    SizeT propsSize = LZMA_PROPS_SIZE;
    unsigned char* base = reinterpret_cast<unsigned char*>(&block.unit[0]);
    LzmaEncode(base + LZMA_PROPS_SIZE, &destinationLength,
               reinterpret_cast<const unsigned char*>(block.data.data()), block.data.size(), &props, base,
               &propsSize, 0, nullptr, &gPlainAllocator, &gPlainAllocator);
    block.unit.resize(LZMA_PROPS_SIZE + destinationLength);
    return block;
}

void BM_LzmaDecompressorBlock(benchmark::State& state)
{
    LzmaBlock& block = GetLzmaBlock();
    LzmaDecompressor decompressor;
    std::vector<char> out(kBlockSize);
    for (auto _ : state)
    {
        uint32_t sourceSize = uint32_t(block.unit.size());
        uint32_t produced = kBlockSize;
        decompressor.Decompress(block.unit.data(), &sourceSize, out.data(), &produced);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kBlockSize));
}
BENCHMARK(BM_LzmaDecompressorBlock);

// The same block decoded by the library alone, which wants the properties split from the stream,
// hence the LZMA_PROPS_SIZE offsets.
void BM_LzmaDecodeDirect(benchmark::State& state)
{
    LzmaBlock& block = GetLzmaBlock();
    std::vector<unsigned char> out(kBlockSize);
    const unsigned char* unit = reinterpret_cast<const unsigned char*>(block.unit.data());
    for (auto _ : state)
    {
        // LzmaDecode overwrites both sizes with what it wrote and consumed, so each pass starts
        // from the full values.
        SizeT produced = kBlockSize;
        SizeT sourceSize = block.unit.size() - LZMA_PROPS_SIZE;
        ELzmaStatus status;
        LzmaDecode(out.data(), &produced, unit + LZMA_PROPS_SIZE, &sourceSize, unit, LZMA_PROPS_SIZE,
                   LZMA_FINISH_ANY, &status, &gPlainAllocator);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kBlockSize));
}
BENCHMARK(BM_LzmaDecodeDirect);

void BM_Lz4DecompressorBlock(benchmark::State& state)
{
    std::string data = MakeData(kBlockSize);
    // LZ4_compressBound gives the worst-case size, so the compression cannot fail for lack of
    // room.
    std::vector<char> packed(LZ4_compressBound(int(kBlockSize)));
    int packedSize = LZ4_compress_default(data.data(), packed.data(), int(kBlockSize), int(packed.size()));
    Lz4Decompressor decompressor;
    std::vector<char> out(kBlockSize);
    for (auto _ : state)
    {
        uint32_t sourceSize = uint32_t(packedSize);
        uint32_t produced = kBlockSize;
        // Argument 0 measures the engine's decompressor, 1 the library call on the same packed
        // bytes.
        if (state.range(0) == 0)
            decompressor.Decompress(packed.data(), &sourceSize, out.data(), &produced);
        else
            LZ4_decompress_safe(packed.data(), out.data(), packedSize, int(kBlockSize));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(state.range(0) == 0 ? "Lz4Decompressor" : "library directly");
    state.SetBytesProcessed(int64_t(state.iterations() * kBlockSize));
}
BENCHMARK(BM_Lz4DecompressorBlock)->Arg(0)->Arg(1);

// Eight threads reading the same 64 KiB of one cached block.
void BM_ThreadsReadingOneBlock(benchmark::State& state)
{
    BenchArchive& archive = GetArchive();
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state)
    {
        uint64_t got = 0;
        // Starts at 3 * 131072 + 1000 = 394216 and ends at 459752, before the next block at
        // 524288, so the read stays within the block with index 3.
        archive.reader->Read(kBlockSize * 3 + 1000, buffer.size(), buffer.data(), &got);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * buffer.size()));
}
// Wall-clock time shows what waiting between the threads costs, which CPU time would hide.
BENCHMARK(BM_ThreadsReadingOneBlock)->Threads(1)->Threads(8)->UseRealTime();

void BM_Crc32(benchmark::State& state)
{
    std::string data = MakeData(1 << 20);
    for (auto _ : state)
    {
        uint32_t crc =
            state.range(0) == 0
                ? CRC32End(CRC32Update(CRC32Begin(), data.data(), data.size()))
                : uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
        benchmark::DoNotOptimize(crc);
    }
    state.SetLabel(state.range(0) == 0 ? "engine CRC32" : "zlib crc32");
    state.SetBytesProcessed(int64_t(state.iterations() * data.size()));
}
BENCHMARK(BM_Crc32)->Arg(0)->Arg(1);
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    CreateFileSystem();
    return true;
}

void TearDownBenchmarks()
{
    // Builds the archive if no benchmark asked for it, so handler and reader are set in the calls
    // below.
    BenchArchive& archive = GetArchive();
    // Unmounting comes before the delete so that the file system is not left with a freed handler.
    GetFileSystem()->Unmount(archive.handler);
    ORVEX_DELETE(archive.handler, kMemFile);
    archive.reader->Release(kMemFile);
    // rmdir removes only an empty folder, so the archive goes first.
    remove(archive.path.c_str());
    rmdir(archive.folder.c_str());
    DestroyFileSystem();
    MemoryManagerThreadCleanup();
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);
