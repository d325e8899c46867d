/*
 * Tests the kit's base parts: the replaceable allocator and GI label counters, the empty states
 * and work buffers of the data objects, and the chunk and texture readers. An in-memory stream
 * feeds the readers and a counting allocator stands in for the engine's. The allocator and the
 * counters are global state, so the memory tests restore the default allocator and compare against
 * values read at the start.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/GIKit/GIKitObjects.h"
#include "Platform/GIKit/GeoIff.h"
#include "Platform/GIKit/GeoMemory.h"
#include "Testing/ConsoleCapture.h"
#include "Testing/GIDataFileWriter.h"
#include "Testing/LogCapture.h"

namespace
{
using namespace gikit;

// A read-only stream over bytes in memory.
class BytesStream final : public Geo::IGeoStream
{
public:
    explicit BytesStream(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes)) {}
    size_t Write(const void*, size_t, size_t) override
    {
        m_Ok = false;
        return 0;
    }
    size_t Read(void* destination, size_t itemSize, size_t itemCount) override
    {
        size_t n = itemSize * itemCount;
        // Reading nothing is not a failure, so the status stays ok.
        if (n == 0)
            return 0;
        // The position is compared first because SetPosition takes any offset: at 12 in a stream
        // of 10 bytes the subtraction would wrap to a huge number and let the read through.
        if (m_Position > m_Bytes.size() || m_Bytes.size() - m_Position < n)
        {
            // Nothing sets this back to true, which keeps the stream interface's rule that a
            // failed stream stays failed.
            m_Ok = false;
            return 0;
        }
        std::memcpy(destination, m_Bytes.data() + m_Position, n);
        m_Position += n;
        return itemCount;
    }
    uint64_t GetPosition() const override { return m_Position; }
    bool SetPosition(uint64_t offset) override
    {
        m_Position = size_t(offset);
        return true;
    }
    bool IsAborted() const override { return false; }
    bool IsOk() const override { return m_Ok; }

private:
    std::vector<uint8_t> m_Bytes;
    size_t m_Position = 0;
    bool m_Ok = true;
};

class CountingAllocator final : public Geo::IGeoAllocator
{
public:
    void* Allocate(size_t size, size_t alignment, const char* what) override
    {
        ++allocations;
        lastWhat = what;
        lastAlignment = alignment;
        // A temporary is enough because AnsiAllocator has no state; a block from one instance can
        // be freed through another.
        return Geo::AnsiAllocator().Allocate(size, alignment, what);
    }
    void Free(void* block) override
    {
        ++frees;
        Geo::AnsiAllocator().Free(block);
    }
    int allocations = 0;
    int frees = 0;
    const char* lastWhat = nullptr;
    size_t lastAlignment = 0;
};

TEST(GIKitMemory, InstalledAllocatorServesTheKitUntilReset)
{
    CountingAllocator counting;
    Geo::SetMemoryAllocator(&counting);
    void* block = Geo::GeoAlignedMalloc(100, 64, "test block");
    // Reset before the first ASSERT: a failing one leaves the test at once and would leave the
    // global pointer aimed at a dead local.
    Geo::SetMemoryAllocator(nullptr);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 64);
    EXPECT_EQ(1, counting.allocations);
    EXPECT_STREQ("test block", counting.lastWhat);
    EXPECT_EQ(64u, counting.lastAlignment);
    // A free goes to whichever allocator is installed at that moment, so this one has to be back
    // for the free to be counted.
    Geo::SetMemoryAllocator(&counting);
    Geo::GeoAlignedFree(block);
    // Null is dropped before it reaches the allocator, which is why the count of frees stays at 1.
    Geo::GeoAlignedFree(nullptr);
    Geo::SetMemoryAllocator(nullptr);
    EXPECT_EQ(1, counting.frees);
    EXPECT_EQ(nullptr, Geo::GeoAlignedMalloc(0, 16, "empty"));
}

TEST(GIKitMemory, GILabelCountsBlocksBytesAndPeak)
{
    GILabelStatistics before = GetGILabelStatistics();
    // Brings the peak down to the bytes in use now; an older, higher peak would hide the one made
    // here.
    ResetGILabelPeak();
    void* a = AllocateGILabel(1000, 16);
    void* b = AllocateGILabel(24, 128);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(b) % 128);
    GILabelStatistics during = GetGILabelStatistics();
    EXPECT_EQ(before.allocationCount + 2, during.allocationCount);
    // 1000 + 24: only the requested sizes count, not the prefix in front of each block.
    EXPECT_EQ(before.usedBytes + 1024, during.usedBytes);
    FreeGILabel(a);
    FreeGILabel(b);
    GILabelStatistics after = GetGILabelStatistics();
    EXPECT_EQ(before.allocationCount, after.allocationCount);
    EXPECT_EQ(before.usedBytes, after.usedBytes);
    EXPECT_EQ(before.usedBytes + 1024, after.peakUsedBytes);
    // A request no allocator can serve answers null instead of stopping.
    EXPECT_EQ(nullptr, AllocateGILabel(SIZE_MAX - 8, 16));
    EXPECT_EQ(nullptr, AllocateGILabel(16, 24));
}

TEST(GIKitObjects, EmptyStatesHaveAllOnesGuidsAndNoPayloads)
{
    RadProbeSetCore core;
    // Filled with junk first, so the checks below pass only if the init call really writes these
    // fields.
    std::memset(&core, 0x5a, sizeof(core));
    InitRadProbeSetCore(&core);
    EXPECT_EQ(~0ull, GetGuid(core).m_Words[0]);
    EXPECT_EQ(~0ull, GetGuid(core).m_Words[1]);
    for (const DataBlock& block : core.m_Blocks)
    {
        EXPECT_EQ(nullptr, block.m_Data);
        EXPECT_EQ(0u, block.m_Length);
    }
    // The first byte after the 16-byte GUID.
    EXPECT_EQ(0, core.m_Head[16]);
    EXPECT_TRUE(ConvertEndian(kByteOrderNoConversion, &core));
    EXPECT_FALSE(ConvertEndian(1, &core));
}

TEST(GIKitObjects, WorkBuffersFollowTheHeaderPayloadsAndRefuseShortOnes)
{
    gitest::Bytes header = gitest::InputWorkspaceHeader(10, 5, 2);
    InputWorkspace workspace;
    InitInputWorkspace(&workspace);
    EXPECT_EQ(0u, CalcAlbedoBufferSize(&workspace));
    EXPECT_EQ(0u, CalcEmissiveBufferSize(nullptr));
    // One byte short of the 16-byte header, so the payload is not read and the size is 0.
    workspace.m_Blocks[0] = {header.data(), 15, kDataInputWorkspaceHeader, 5};
    EXPECT_EQ(0u, CalcAlbedoBufferSize(&workspace));
    workspace.m_Blocks[0].m_Length = 16;
    // Ten texels behind a 16-byte header, at 4 bytes each for albedo and 16 each for emission.
    ASSERT_EQ(16u + 40, CalcAlbedoBufferSize(&workspace));
    ASSERT_EQ(16u + 160, CalcEmissiveBufferSize(&workspace));

    alignas(16) uint8_t memory[256];
    std::memset(memory, 0xee, sizeof(memory));
    // One byte less than the 56 needed. The next call has enough room but starts 4 bytes off the
    // 16-byte alignment.
    EXPECT_EQ(nullptr, CreateAlbedoBuffer(&workspace, memory, 55));
    EXPECT_EQ(nullptr, CreateAlbedoBuffer(&workspace, memory + 4, 200));
    AlbedoBuffer* albedo = CreateAlbedoBuffer(&workspace, memory, 56);
    ASSERT_NE(nullptr, albedo);
    EXPECT_EQ(10u, albedo->m_Count);
    // Creation clears the buffer up to its last byte, 55, and leaves byte 56 as it was.
    EXPECT_EQ(0, memory[55]);
    EXPECT_EQ(0xee, memory[56]);

    gitest::Bytes material = gitest::AlbedoMaterialHeader(4);
    ClusterAlbedoWorkspaceMaterialData data;
    InitClusterAlbedoWorkspaceMaterialData(&data);
    data.m_Blocks[0] = {material.data(), 16, kDataAlbedoMaterialHeader, 5};
    EXPECT_EQ(16u + 64, CalcDynamicMaterialWorkspaceSize(&data));
    DynamicMaterialWorkspace* dynamic = CreateDynamicMaterialWorkspace(&data, memory, sizeof(memory));
    ASSERT_NE(nullptr, dynamic);
    EXPECT_EQ(4u, dynamic->m_Count);

    // A width of 0 makes the size unusable; the call fails and must leave the caller's values
    // alone.
    gitest::Bytes coreHeader = gitest::SystemCoreHeader(0, 3, 0);
    RadSystemCore core;
    InitRadSystemCore(&core);
    core.m_Blocks[0] = {coreHeader.data(), 16, kDataSystemCoreHeader, 5};
    int width = -1;
    int height = -1;
    EXPECT_FALSE(GetTextureSize(&core, kOutputIrradiance, &width, &height));
    EXPECT_EQ(-1, width);
    EXPECT_FALSE(GetTextureSize(nullptr, kOutputIrradiance, &width, &height));
}

TEST(GIKitTexture, ChunkReaderSkipsTheRestOfAChunkAndRefusesOneRunningPastTheForm)
{
    BytesStream stream(gitest::RGBXFile("ABCD", {gitest::Chunk{"ONE ", gitest::Pattern(10, 0)},
                                                 gitest::Chunk{"TWO ", gitest::Pattern(3, 50)}}));
    Geo::IffReader reader(stream);
    uint32_t type = 0;
    uint32_t id = 0;
    uint32_t length = 0;
    ASSERT_TRUE(reader.ReadForm(&type));
    EXPECT_EQ(Geo::MakeChunkId('A', 'B', 'C', 'D'), type);
    ASSERT_TRUE(reader.NextChunk(&id, &length));
    EXPECT_EQ(Geo::MakeChunkId('O', 'N', 'E', ' '), id);
    uint8_t two[2];
    ASSERT_TRUE(reader.ReadChunkData(two, 2));
    // Two of the ten bytes are read, so 8 are left and a request for 9 is refused. NextChunk then
    // skips those 8.
    EXPECT_FALSE(reader.ReadChunkData(two, 9));
    ASSERT_TRUE(reader.NextChunk(&id, &length));
    EXPECT_EQ(3u, length);
    uint8_t three[3];
    ASSERT_TRUE(reader.ReadChunkData(three, 3));
    EXPECT_EQ(50, three[0]);
    // Reaching the form's end also answers false, and IsDamaged tells it apart from a broken
    // chunk.
    EXPECT_FALSE(reader.NextChunk(&id, &length));
    EXPECT_FALSE(reader.IsDamaged());

    // The chunk holds 4 bytes but states a length of 5, one more than the form has left.
    BytesStream damaged(gitest::RGBXFile("ABCD", {gitest::Chunk{"ONE ", gitest::Pattern(4, 0), 5}}));
    Geo::IffReader damagedReader(damaged);
    ASSERT_TRUE(damagedReader.ReadForm(&type));
    EXPECT_FALSE(damagedReader.NextChunk(&id, &length));
    EXPECT_TRUE(damagedReader.IsDamaged());
}

gitest::Bytes Cut(gitest::Bytes bytes, size_t count)
{
    // `count` may not exceed the size, or the unsigned subtraction wraps.
    bytes.resize(bytes.size() - count);
    return bytes;
}

TEST(GIKitTexture, TextureNeedsAFormWithItsVersionFirst)
{
    // A version without a body is a valid, empty texture. The cut file loses the last 2 bytes of
    // its version chunk, so the stream fails in the middle of a read.
    const struct
    {
        const char* name;
        gitest::Bytes bytes;
        bool loads;
    } cases[] = {
        {"whole", gitest::RGBXFile("RTEX", {gitest::VersionChunk(2), gitest::BodyChunk(1, 2, 3, 4, {5, 6})}),
         true},
        {"no body", gitest::RGBXFile("RTEX", {gitest::VersionChunk(2)}), true},
        {"not a form", gitest::ChunkBytes(gitest::Chunk{"FROM", gitest::Pattern(8, 0)}), false},
        {"body before version", gitest::RGBXFile("RTEX", {gitest::BodyChunk(1, 1, 0, 0, {5})}), false},
        {"negative width",
         gitest::RGBXFile("RTEX", {gitest::VersionChunk(2), gitest::BodyChunk(-1, 2, 0, 0, {})}), false},
        {"cut file", Cut(gitest::RGBXFile("RTEX", {gitest::VersionChunk(2)}), 2), false},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        Geo::GeoRGBXTexture* texture = Geo::GeoRGBXTexture::Create();
        ASSERT_NE(nullptr, texture);
        BytesStream stream(test.bytes);
        EXPECT_EQ(test.loads, texture->Load(stream));
        if (!test.loads)
        {
            // A failed load must not leave a size or texels behind.
            EXPECT_EQ(nullptr, texture->GetTexels());
            EXPECT_EQ(0, texture->GetWidth());
        }
        texture->Release();
    }
}
} // namespace
