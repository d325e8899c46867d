// Reading block files through the paged stream against one file read per
// header field and payload, and the difference of two equal hash sets with
// and without the combined-hash shortcut.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Platform/GIKit/GeoMemory.h"
#include "Runtime/Files/FileSystem/FileAccessor.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Lighting/GI/GIDataReaders.h"
#include "Runtime/Lighting/GI/GIHashSet.h"
#include "Runtime/Lighting/GI/OrvexGeoStream.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/GIDataFileWriter.h"

namespace
{
// 400 input workspaces back to back: 2,000 blocks of 16 bytes.
constexpr int kWorkspaces = 400;
std::string s_Folder;
std::string s_Path;

// Writes the block file that both read benchmarks open; a false return reports that the folder or
// the file could not be made.
bool SetUp()
{
    if (GetFileSystem() == nullptr)
        CreateFileSystem();
    // mkdtemp replaces the trailing X characters in place, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/orvex-gi-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return false;
    s_Folder = pattern;
    // By the offsets the direct reader uses, one workspace takes 8 bytes of magic and version, 16
    // of head and five blocks of 8 + 16, which is 144 bytes. The 400 copies make 57,600 bytes, a
    // little over 14 pages.
    gitest::Bytes one = gitest::BlockFile(gitest::kInputWorkspaceKind, gitest::Head(1, 2, 16),
                                          {{1, 5, gitest::Pattern(16, 1)},
                                           {2, 5, gitest::Pattern(16, 2)},
                                           {3, 5, gitest::Pattern(16, 3)},
                                           {4, 5, gitest::Pattern(16, 4)},
                                           {5, 5, gitest::Pattern(16, 5)}});
    gitest::Bytes file;
    for (int i = 0; i < kWorkspaces; ++i)
        file.insert(file.end(), one.begin(), one.end());
    s_Path = s_Folder + "/blocks.iws.neo";
    return gitest::WriteFile(s_Folder, "blocks.iws.neo", file);
}

void TearDown()
{
    // Runs through the shell, so the folder name is quoted.
    std::system(("rm -rf '" + s_Folder + "'").c_str());
}
ORVEX_BENCHMARK_SETUP(&SetUp, &TearDown);

void BM_ReadBlocksThroughStream(benchmark::State& state)
{
    FileAccessor file;
    // The file is opened once, outside the timed loop, so the cost of opening isn't measured.
    if (!file.Open(s_Path.c_str(), kFileOpenRead))
    {
        state.SkipWithError("no file");
        return;
    }
    for (auto _ : state)
    {
        // A new stream starts at position 0 with an empty page, so no iteration profits from a
        // page the previous one left behind.
        OrvexGeoStream stream(file);
        for (int i = 0; i < kWorkspaces; ++i)
        {
            gikit::InputWorkspace* workspace = ReadInputWorkspace(stream);
            benchmark::DoNotOptimize(workspace);
            // The release is timed too, here and in the direct variant, so both carry the same
            // cost.
            ReleaseInputWorkspace(workspace);
        }
    }
    // An item is a block: 400 workspaces of 5 give 2,000 per iteration.
    state.SetItemsProcessed(state.iterations() * kWorkspaces * 5);
}
BENCHMARK(BM_ReadBlocksThroughStream);

// The same objects read with one ReadAt per header field and payload.
gikit::InputWorkspace* ReadInputWorkspaceDirect(FileAccessor& file, uint64_t& offset)
{
    // Makes 23 file reads per workspace: two for magic and version, one for the head, and four for
    // each of the five blocks. The caller's offset is moved along, so the next call continues at
    // the following workspace.
    uint64_t got = 0;
    uint32_t magic = 0;
    uint32_t version = 0;
    // A short read counts as a failure, hence the byte count beside each result.
    bool ok = file.ReadAt(offset, 4, &magic, &got) && got == 4;
    ok = ok && file.ReadAt(offset + 4, 4, &version, &got) && got == 4;
    offset += 8;
    if (!ok || magic != kGIDataBlockFileMagic || version != kInputWorkspaceVersion)
        return nullptr;
    auto* workspace = static_cast<gikit::InputWorkspace*>(
        gikit::Geo::GeoAlignedMalloc(sizeof(gikit::InputWorkspace), 16, "bench"));
    // Comes before the remaining reads, because a failure among them hands the partly filled
    // record to ReleaseInputWorkspace.
    gikit::InitInputWorkspace(workspace);
    ok = file.ReadAt(offset, 16, workspace->m_Head, &got) && got == 16;
    offset += 16;
    for (int i = 0; ok && i < 5; ++i)
    {
        GIDataBlock block;
        // The length is signed in the file format's block header, so a negative one is refused
        // before the casts below turn it into a huge size.
        ok = file.ReadAt(offset, 2, &block.m_Type, &got) && got == 2 &&
             file.ReadAt(offset + 2, 2, &block.m_Platform, &got) && got == 2 &&
             file.ReadAt(offset + 4, 4, &block.m_Length, &got) && got == 4 && block.m_Length >= 0;
        offset += 8;
        if (!ok)
            break;
        gikit::DataBlock& record = workspace->m_Blocks[i];
        // The record is filled before its payload is read, so a failed read leaves the allocation
        // reachable for the release below. A block of length 0 keeps null data.
        record = {nullptr, uint32_t(block.m_Length), block.m_Type, block.m_Platform};
        if (block.m_Length > 0)
        {
            record.m_Data = gikit::Geo::GeoAlignedMalloc(size_t(block.m_Length), 16, "bench");
            ok = file.ReadAt(offset, uint64_t(block.m_Length), record.m_Data, &got) &&
                 got == uint64_t(block.m_Length);
        }
        offset += uint64_t(block.m_Length);
    }
    if (!ok)
    {
        ReleaseInputWorkspace(workspace);
        return nullptr;
    }
    return workspace;
}

void BM_ReadBlocksOneReadAtPerField(benchmark::State& state)
{
    FileAccessor file;
    if (!file.Open(s_Path.c_str(), kFileOpenRead))
    {
        state.SkipWithError("no file");
        return;
    }
    for (auto _ : state)
    {
        // Starts at the beginning of the file again for each iteration, as the new stream does in
        // the other benchmark.
        uint64_t offset = 0;
        for (int i = 0; i < kWorkspaces; ++i)
        {
            gikit::InputWorkspace* workspace = ReadInputWorkspaceDirect(file, offset);
            benchmark::DoNotOptimize(workspace);
            ReleaseInputWorkspace(workspace);
        }
    }
    state.SetItemsProcessed(state.iterations() * kWorkspaces * 5);
}
BENCHMARK(BM_ReadBlocksOneReadAtPerField);

// Gives both sets the same 10,000 hashes in opposite insertion order: the first insert is number 0
// for one and number 9999 for the other. The sets are therefore equal by content though not by
// history.
void FillEqualSets(GIHashSet& a, GIHashSet& b)
{
    for (uint64_t i = 0; i < 10000; ++i)
    {
        Hash128 hash;
        hash.u64[0] = i * 0x9E3779B97F4A7C15ull;
        hash.u64[1] = i;
        a.Insert(hash);
        Hash128 mirrored;
        mirrored.u64[0] = (9999 - i) * 0x9E3779B97F4A7C15ull;
        mirrored.u64[1] = 9999 - i;
        b.Insert(mirrored);
    }
    // Asked for here so that the first call on each set falls outside the timed loops.
    a.GetCombinedHash();
    b.GetCombinedHash();
}

void BM_HashSetDifferenceOfEqualSets(benchmark::State& state)
{
    GIHashSet a;
    GIHashSet b;
    FillEqualSets(a, b);
    // The sets are equal, so there is no difference to collect in either direction, and the arrays
    // can serve all iterations.
    dynamic_array<Hash128> added;
    dynamic_array<Hash128> removed;
    for (auto _ : state)
        benchmark::DoNotOptimize(a.Difference(b, added, removed));
}
BENCHMARK(BM_HashSetDifferenceOfEqualSets);

// The baseline for the benchmark above: the same sets, compared without the shortcut.
void BM_HashSetDifferenceByWalk(benchmark::State& state)
{
    GIHashSet a;
    GIHashSet b;
    FillEqualSets(a, b);
    dynamic_array<Hash128> added;
    dynamic_array<Hash128> removed;
    for (auto _ : state)
        benchmark::DoNotOptimize(a.DifferenceByWalk(b, added, removed));
}
BENCHMARK(BM_HashSetDifferenceByWalk);
} // namespace
