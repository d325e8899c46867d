// Converting a 64 MiB LZMA archive, fed in 64 KiB pieces, into an LZ4
// archive, against decoding the same archive from a file with the reader and
// encoding it with the writer (no stream, no ring).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <string>

#include "Runtime/Files/Archive/ArchiveCodecs.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/AssetBundles/ArchiveStorageConverter.h"
#include "Runtime/Files/FileSystem/FileAccessor.h"
#include "Runtime/Files/FileSystem/FileSystem.h"

extern "C"
{
#include <lzma/LzmaEnc.h>
}
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Testing/BenchmarkMain.h"

namespace
{
const size_t kDataSize = 64u << 20;
const size_t kPiece = 64 * 1024;

// The source archive in two forms: a file for the reader baseline and the same bytes in memory, so
// the stream benchmark times no disk reads of its input.
struct Fixture
{
    std::string folder;
    std::string archive; // the LZMA archive's bytes
    std::string archivePath;
};

void* LzmaAlloc(void*, size_t size)
{
    return malloc(size);
}
void LzmaFree(void*, void* address)
{
    free(address);
}

// An "OrvexFS" archive of 1 MiB LZMA blocks (the writer encodes no LZMA).
void WriteLzmaArchive(const std::string& path, const std::string& data)
{
    const size_t kBlock = 1u << 20;
    ISzAlloc alloc = {&LzmaAlloc, &LzmaFree};
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 1;
    props.dictSize = 1u << 20;
    std::string stored;
    ArchiveBlocksInfo blocksInfo;
    for (size_t at = 0; at < data.size(); at += kBlock)
    {
        const size_t size = std::min(kBlock, data.size() - at);
        // Room for data that does not shrink: a full block gets 1048576 + 524288 + 1024 = 1573888
        // bytes, of which the first 5 are for the LZMA properties.
        std::string unit(size + size / 2 + 1024, '\0');
        SizeT produced = unit.size() - 5;
        SizeT propsSize = 5;
        LzmaEncode(reinterpret_cast<Byte*>(&unit[5]), &produced,
                   reinterpret_cast<const Byte*>(data.data() + at), size, &props,
                   reinterpret_cast<Byte*>(&unit[0]), &propsSize, 0, nullptr, &alloc, &alloc);
        // LzmaEncode has set produced to the stream's length, so the unused room is cut off before
        // the unit is appended.
        unit.resize(5 + produced);
        stored += unit;
        // Plain size, then stored size including the 5 property bytes; entries must be in the
        // order of the stored bytes, since no offsets are recorded here.
        blocksInfo.m_Blocks.push_back(
            ArchiveStorageBlock{uint32_t(size), uint32_t(unit.size()), uint16_t(kCompressionLzma)});
    }
    ArchiveDirectory directory(kMemFile);
    ArchiveStorageNode node;
    node.m_Size = int64_t(data.size());
    node.m_Flags = 4;
    node.m_Path = "CAB-bench";
    directory.push_back(node);
    ArchiveStorageHeader header;
    MakeDefaultArchiveHeader(header);
    // The directory follows the blocks info in one piece written uncompressed, so both size fields
    // carry the same sum.
    header.m_Flags = kArchiveDirectoryInBlocksInfo;
    header.m_CompressedBlocksInfoSize = header.m_UncompressedBlocksInfoSize =
        uint32_t(GetArchiveBlocksInfoSize(blocksInfo) + GetArchiveDirectorySize(directory));
    header.m_TotalSize =
        int64_t(GetArchiveHeaderSize(header) + header.m_CompressedBlocksInfoSize + stored.size());
    FileAccessor file;
    uint64_t written = 0;
    // The calls run in the file's layout order (header, blocks info, directory, blocks), and the
    // first failure stops the rest.
    if (!file.Open(path.c_str(), kFileOpenWrite) || !WriteArchiveHeader(file, header) ||
        !WriteArchiveBlocksInfo(file, blocksInfo) || !WriteArchiveDirectory(file, directory) ||
        !file.Write(stored.size(), stored.data(), &written))
        fprintf(stderr, "could not write the source archive\n");
    file.Close();
}

// Builds the archive once; later calls return the same fixture, which is never freed.
Fixture& GetFixture()
{
    static Fixture* fixture = nullptr;
    if (fixture != nullptr)
        return *fixture;
    fixture = new Fixture();
    char pattern[] = "/tmp/orvex-convert-bench-XXXXXX";
    fixture->folder = mkdtemp(pattern);
    fixture->archivePath = fixture->folder + "/source";
    // Compressible but not trivial: words of a small vocabulary.
    std::string data;
    data.reserve(kDataSize);
    uint32_t seed = 12345;
    static const char* const kWords[] = {"sky ",     "star ",      "orbit ", "moon ",
                                         "azimuth ", "elevation ", "marker "};
    while (data.size() < kDataSize)
    {
        seed = seed * 1103515245u + 12345u;
        // The shift takes the high bits, because the low bits of a generator modulo a power of two
        // repeat quickly. The first new seed is 3554416254, which shifts to 54236, and 54236 % 7 =
        // 0 picks "sky ".
        data += kWords[(seed >> 16) % 7];
    }
    data.resize(kDataSize);
    WriteLzmaArchive(fixture->archivePath, data);
    FILE* file = fopen(fixture->archivePath.c_str(), "rb");
    fseek(file, 0, SEEK_END);
    fixture->archive.resize(size_t(ftell(file)));
    fseek(file, 0, SEEK_SET);
    fread(&fixture->archive[0], 1, fixture->archive.size(), file);
    fclose(file);
    return *fixture;
}

// Sends the converted archive to a file with LZ4 and the same 0x20000 (131072) that the baseline
// gives its writer, so the two do comparable output work.
class OutputListener : public IArchiveStorageConverterListener
{
public:
    explicit OutputListener(std::string path) : m_Path(std::move(path)) {}
    bool HeaderReady(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
    {
        return converter.OpenOutput(m_Path.c_str(), kCompressionLz4, 0x20000);
    }
    bool DirectoryReady(ArchiveStorageConverter&) override { return true; }

private:
    std::string m_Path;
};

void BM_ReadAndRewriteBaseline(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    const std::string output = fixture.folder + "/baseline";
    std::string buffer(0x20000, '\0');
    for (auto _ : state)
    {
        ArchiveStorageReader* reader = ORVEX_NEW(ArchiveStorageReader, kMemFile)();
        reader->Open(fixture.archivePath.c_str());
        ArchiveStorageWriter writer;
        writer.Open(output.c_str(), false);
        writer.BeginBlock(false, kCompressionLz4, 1, 0x20000);
        uint64_t offset = 0, got = 0;
        while (reader->Read(offset, buffer.size(), &buffer[0], &got) && got > 0)
        {
            writer.AddData(buffer.data(), got);
            offset += got;
        }
        // offset now equals the number of bytes copied, so the node is added only after the loop,
        // and the check below compares it with the source size.
        writer.AddNode("CAB-bench", 4, 0, int64_t(offset));
        if (!writer.Finish() || offset != kDataSize)
            state.SkipWithError("rewrite failed");
        reader->Release(kMemFile);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kDataSize));
}
BENCHMARK(BM_ReadAndRewriteBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_StreamConvertLzmaToLz4(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    const std::string output = fixture.folder + "/converted";
    const bool threaded = state.range(0) != 0;
    for (auto _ : state)
    {
        // Declared before the converter, so it is destroyed after it and the pointer handed to the
        // converter stays valid.
        OutputListener listener(output);
        ArchiveStorageConverter converter(&listener, threaded);
        for (size_t at = 0; at < fixture.archive.size(); at += kPiece)
            converter.Feed(fixture.archive.data() + at, std::min(kPiece, fixture.archive.size() - at));
        uint32_t crc = 0;
        // Finish is inside the timed loop, so work still pending after the last piece is measured
        // too.
        if (!converter.Finish(&crc))
            state.SkipWithError("conversion failed");
    }
    state.SetLabel(threaded ? "worker thread" : "on the feeding thread");
    state.SetBytesProcessed(int64_t(state.iterations() * kDataSize));
}
// Wall time is needed because the worker's effort does not show in the feeding thread's CPU time.
BENCHMARK(BM_StreamConvertLzmaToLz4)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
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
    // Makes the fixture if no benchmark did, so the paths are set. An output that was never
    // written just makes its unlink fail, and the folder is removed after the files because rmdir
    // needs it empty.
    Fixture& fixture = GetFixture();
    unlink(fixture.archivePath.c_str());
    unlink((fixture.folder + "/baseline").c_str());
    unlink((fixture.folder + "/converted").c_str());
    rmdir(fixture.folder.c_str());
    DestroyFileSystem();
    MemoryManagerThreadCleanup();
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);
