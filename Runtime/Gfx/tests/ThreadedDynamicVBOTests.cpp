/*
 * Follows vertex and index chunks from the caller through a ThreadedDynamicVBO to the real buffer.
 * GetChunk hands out memory to fill, ReleaseChunk turns its contents into a fill and DrawChunk
 * refers to the same handle. Some tests decode the commands of a client without a worker; the
 * ChunkClient tests let the calls arrive at a LoggingVBO and compare its ChunkLog. With a worker
 * the log is written on another thread, so FinishRendering must come before reading it.
 */
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/Threaded/ThreadedDynamicVBO.h"
#include "Runtime/Gfx/tests/ThreadedDeviceTestSupport.h"

namespace
{
// What the real buffer was asked to do, in order.
struct ChunkLog
{
    // Holds copies of the data, because LoggingVBO reuses its own arrays for the next chunk.
    struct Fill
    {
        int32_t chunkID;
        int32_t frameTag;
        std::vector<uint8_t> vertices;
        std::vector<uint16_t> indices;
    };
    struct Draw
    {
        int32_t chunkID;
        uint32_t channelMask;
        // Tells a draw with a null range from one whose range happens to hold default values.
        bool hasRange;
        ChunkDrawRange range;
    };
    std::vector<Fill> fills;
    std::vector<Draw> draws;
    int getChunkCalls = 0;
};

// A render-thread style buffer that keeps the caller's handle and logs.
class LoggingVBO : public DynamicVBO
{
public:
    explicit LoggingVBO(ChunkLog& log) : m_Log(log) {}
    // Sets just the two pointers and leaves chunkID and frameTag as they came in, so the log shows
    // the handle that the caller side assigned. A size of zero gives a null pointer.
    bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType,
                  DynamicVBOChunkHandle& handle) override
    {
        ++m_Log.getChunkCalls;
        m_Vertices.assign(stride * vertexCount, 0);
        m_Indices.assign(indexCount, 0);
        handle.vertexPointer = m_Vertices.empty() ? nullptr : m_Vertices.data();
        handle.indexPointer = m_Indices.empty() ? nullptr : m_Indices.data();
        return true;
    }
    void ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount) override
    {
        // The stride is not passed here, so it is derived from the array size: 40,000 bytes / 2000
        // vertices = 20. That holds only if the released count equals the count asked for in
        // GetChunk. Zero vertices skip the division.
        const size_t stride = vertexCount != 0 ? m_Vertices.size() / vertexCount : 0;
        m_Log.fills.push_back(ChunkLog::Fill{
            handle.chunkID, handle.frameTag,
            std::vector<uint8_t>(m_Vertices.begin(), m_Vertices.begin() + stride * vertexCount),
            std::vector<uint16_t>(m_Indices.begin(), m_Indices.begin() + indexCount)});
    }
    void DrawChunk(const DynamicVBOChunkHandle& handle, const VertexChannelBindings&, uint32_t channelMask,
                   VertexDeclaration*, const ChunkDrawRange* range) override
    {
        m_Log.draws.push_back(ChunkLog::Draw{handle.chunkID, channelMask, range != nullptr,
                                             range != nullptr ? *range : ChunkDrawRange()});
    }
    void EndFrame(uint16_t) override {}

private:
    ChunkLog& m_Log;
    std::vector<uint8_t> m_Vertices;
    std::vector<uint16_t> m_Indices;
};

// Supplies the logging buffer in place of a real one. The log is a member of the device, so tests
// reach it through the device pointer.
class ChunkDevice : public RecordingGfxDevice
{
public:
    DynamicVBO* CreateDynamicVBO() override { return new LoggingVBO(log); }
    ChunkLog log;
};

struct ChunkClient
{
    ChunkClient(uint32_t flags, uint32_t ringSize = GfxDeviceClient::kDefaultRingSize)
        : device(ORVEX_NEW(ChunkDevice, kMemGfxDevice)()), client(new GfxDeviceClient(flags, ringSize))
    {
        started = client->Start(kGfxRendererUnsupported, device);
    }
    // The cast relies on the client handing out a ThreadedDynamicVBO in direct mode as well as in
    // threaded mode.
    ThreadedDynamicVBO& VBO() { return static_cast<ThreadedDynamicVBO&>(client->GetDynamicVBO()); }

    ChunkDevice* device;
    std::unique_ptr<GfxDeviceClient> client;
    bool started = false;
};

ThreadedDynamicVBO& StreamVBO(GfxDeviceClient& client)
{
    return static_cast<ThreadedDynamicVBO&>(client.GetDynamicVBO());
}

TEST(ThreadedDynamicVBO, EmptyChunkAnswersTrueWithNullPointersAndNoStaging)
{
    std::unique_ptr<GfxDeviceClient> client(MakeStreamOnlyClient(4096));
    ThreadedDynamicVBO& vbo = StreamVBO(*client);
    DynamicVBOChunkHandle handle;
    // Asking for nothing counts as success, and the handle still gets a chunk ID other than -1.
    EXPECT_TRUE(vbo.GetChunk(16, 0, 0, kPrimitiveTriangles, handle));
    EXPECT_EQ(nullptr, handle.vertexPointer);
    EXPECT_EQ(nullptr, handle.indexPointer);
    EXPECT_NE(-1, handle.chunkID);
    EXPECT_EQ(0u, vbo.GetVertexStagingSize());
    EXPECT_EQ(0u, vbo.GetIndexStagingSize());
}

TEST(ThreadedDynamicVBO, SecondGetChunkReusesStagingWithANewHandle)
{
    std::unique_ptr<GfxDeviceClient> client(MakeStreamOnlyClient(4096));
    ThreadedDynamicVBO& vbo = StreamVBO(*client);
    DynamicVBOChunkHandle first;
    ASSERT_TRUE(vbo.GetChunk(16, 4, 6, kPrimitiveTriangles, first));
    // 4 vertices of 16 bytes, and below 6 indices of 2 bytes.
    EXPECT_EQ(64u, vbo.GetVertexStagingSize());
    EXPECT_EQ(12u, vbo.GetIndexStagingSize());
    // Starts as a copy of the first handle, so a different ID afterwards proves that GetChunk
    // assigned a new one.
    DynamicVBOChunkHandle second = first;
    ASSERT_TRUE(vbo.GetChunk(8, 2, 3, kPrimitiveTriangles, second));
    EXPECT_NE(first.chunkID, second.chunkID);
    // The new request replaces the old sizes instead of adding to them: 2 x 8 = 16 vertex bytes
    // and 3 x 2 = 6 index bytes.
    EXPECT_EQ(16u, vbo.GetVertexStagingSize());
    EXPECT_EQ(6u, vbo.GetIndexStagingSize());
    vbo.ReleaseChunk(second, 0, 0);
    // Neither GetChunk nor a release without vertices writes a command, so the abandoned first
    // chunk leaves no trace in the stream.
    EXPECT_TRUE(DrainIds(*client).empty());
}

TEST(ThreadedDynamicVBO, ReleaseWritesAFillOnlyWithVerticesAndTheIndicesAskedFor)
{
    struct Case
    {
        uint32_t askedIndices;
        uint32_t actualVertices;
        uint32_t actualIndices;
        bool writes;
    };
    const Case cases[] = {
        {6, 0, 6, false}, // no vertices
        {6, 4, 0, false}, // indices asked for, none given
        {0, 4, 0, true},  // no indices asked for: index count 0
        {6, 4, 6, true},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<GfxDeviceClient> client(MakeStreamOnlyClient(4096));
        ThreadedDynamicVBO& vbo = StreamVBO(*client);
        DynamicVBOChunkHandle handle;
        ASSERT_TRUE(vbo.GetChunk(16, 4, c.askedIndices, kPrimitiveTriangles, handle));
        // Covers the whole chunk, 4 vertices of 16 bytes.
        std::memset(handle.vertexPointer, 7, 64);
        vbo.ReleaseChunk(handle, c.actualVertices, c.actualIndices);
        // The staging is given back in all four cases, whether or not a fill was written.
        EXPECT_EQ(0u, vbo.GetVertexStagingSize());
        EXPECT_EQ(0u, vbo.GetIndexStagingSize());
        // A draw of a chunk that was never sent sends nothing either.
        VertexChannelBindings bindings;
        const ChunkDrawRange range{16, 0, 4, 0, 0};
        // The draw is issued in each case. It produces a command only if the release before it
        // sent the chunk.
        vbo.DrawChunk(handle, bindings, 1, nullptr, &range);
        std::vector<DecodedGfxCommand> commands = Drain(*client);
        if (!c.writes)
        {
            EXPECT_TRUE(commands.empty())
                << c.askedIndices << " " << c.actualVertices << " " << c.actualIndices;
            continue;
        }
        ASSERT_EQ(2u, commands.size());
        EXPECT_EQ(uint32_t{kGfxCmdDynamicVBOChunkFill}, commands[0].id);
        // The first three values are the stride, the vertex count and the index count.
        EXPECT_EQ(16u, commands[0].values[0].bits);
        EXPECT_EQ(4u, commands[0].values[1].bits);
        EXPECT_EQ(c.actualIndices, commands[0].values[2].bits);
        // The block size covers the vertex bytes alone: it is 64 both without indices and with 6
        // of them.
        EXPECT_EQ(64u, commands[0].blockSize);
        EXPECT_EQ(uint32_t{kGfxCmdDynamicVBODrawChunk}, commands[1].id);
        // The draw names the chunk by the ID from GetChunk, which ties it to the fill before it.
        EXPECT_EQ(static_cast<uint64_t>(handle.chunkID), commands[1].values[2].bits);
    }
}

TEST(ThreadedDynamicVBO, DrawWithoutRangeAfterAnEmptyReleaseWritesNothing)
{
    std::unique_ptr<GfxDeviceClient> client(MakeStreamOnlyClient(4096));
    ThreadedDynamicVBO& vbo = StreamVBO(*client);
    DynamicVBOChunkHandle handle;
    ASSERT_TRUE(vbo.GetChunk(16, 4, 0, kPrimitiveTriangles, handle));
    vbo.ReleaseChunk(handle, 0, 0);
    VertexChannelBindings bindings;
    // With a null range the draw has no counts of its own, yet the chunk that was never sent must
    // still suppress it.
    vbo.DrawChunk(handle, bindings, 1, nullptr, nullptr);
    EXPECT_TRUE(DrainIds(*client).empty());
}

TEST(ThreadedDynamicVBO, DirectModeGoesToTheRealBuffer)
{
    ChunkClient direct(0);
    ASSERT_TRUE(direct.started);
    ThreadedDynamicVBO& vbo = direct.VBO();
    DynamicVBOChunkHandle handle;
    ASSERT_TRUE(vbo.GetChunk(4, 2, 0, kPrimitiveTriangles, handle));
    // No staging is used because the pointers come straight from the real buffer.
    EXPECT_EQ(0u, vbo.GetVertexStagingSize());
    std::memset(handle.vertexPointer, 3, 8);
    vbo.ReleaseChunk(handle, 2, 0);
    VertexChannelBindings bindings;
    vbo.DrawChunk(handle, bindings, 5, nullptr, nullptr);
    EXPECT_EQ(0u, vbo.GetVertexStagingSize());
    // No flush is needed before reading the log: in direct mode the calls have run on this thread.
    ASSERT_EQ(1u, direct.device->log.fills.size());
    EXPECT_EQ(std::vector<uint8_t>(8, 3), direct.device->log.fills[0].vertices);
    ASSERT_EQ(1u, direct.device->log.draws.size());
    EXPECT_EQ(5u, direct.device->log.draws[0].channelMask);
}

// A chunk larger than the ring passes through it in pieces; the worker fills
// the real chunk under the caller's handle and draws it with the same one.
TEST(ThreadedDynamicVBO, ThreadedChunkReachesTheRealBufferUnderTheSameHandle)
{
    Watchdog watchdog;
    // The ring holds 16,384 bytes, so the 40,000 vertex bytes cannot fit in it at once and the
    // worker has to read while the client is still writing.
    ChunkClient threaded(kGfxCreateThreaded, 16384);
    ASSERT_TRUE(threaded.started);
    ThreadedDynamicVBO& vbo = threaded.VBO();
    const uint32_t vertexCount = 2000; // 40,000 bytes at stride 20
    DynamicVBOChunkHandle handle;
    ASSERT_TRUE(vbo.GetChunk(20, vertexCount, 3, kPrimitiveTriangles, handle));
    uint8_t* vertices = static_cast<uint8_t*>(handle.vertexPointer);
    // Since 7 is odd, the bytes run through all 256 values before repeating, so data shifted by
    // fewer than 256 bytes would not match.
    for (uint32_t i = 0; i < 20 * vertexCount; ++i)
        vertices[i] = static_cast<uint8_t>(i * 7);
    // Copied before the release, because the staging memory belongs to the buffer and may not be
    // read afterwards.
    const std::vector<uint8_t> expected(vertices, vertices + 20 * vertexCount);
    const uint16_t indices[3] = {0, 1, 1999};
    std::memcpy(handle.indexPointer, indices, sizeof(indices));
    vbo.ReleaseChunk(handle, vertexCount, 3);
    VertexChannelBindings bindings;
    vbo.DrawChunk(handle, bindings, 9, nullptr, nullptr);
    // Starts at byte 40, which is vertex 2 at stride 20, and draws a single index.
    const ChunkDrawRange part{20, 40, 2, 2, 1};
    vbo.DrawChunk(handle, bindings, 9, nullptr, &part);
    threaded.client->FinishRendering();

    const ChunkLog& log = threaded.device->log;
    // However many pieces went through the ring, the real buffer sees one complete fill.
    ASSERT_EQ(1u, log.fills.size());
    EXPECT_EQ(handle.chunkID, log.fills[0].chunkID);
    EXPECT_EQ(handle.frameTag, log.fills[0].frameTag);
    EXPECT_EQ(expected, log.fills[0].vertices);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 1999}), log.fills[0].indices);
    ASSERT_EQ(2u, log.draws.size());
    EXPECT_EQ(handle.chunkID, log.draws[0].chunkID);
    EXPECT_FALSE(log.draws[0].hasRange);
    EXPECT_TRUE(log.draws[1].hasRange);
    EXPECT_EQ(40, log.draws[1].range.firstVertexByte);
    EXPECT_EQ(1, log.draws[1].range.indexCount);
}
} // namespace
