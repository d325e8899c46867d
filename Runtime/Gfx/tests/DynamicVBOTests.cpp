/*
 * Tests the dynamic vertex and index buffers that hand out memory for a frame's geometry. A chunk
 * goes through GetChunk, which maps memory and fills the handle's pointers, then the caller's
 * writes, ReleaseChunk with the counts really used, and DrawChunk. Handles carry a chunk ID and a
 * frame stamp, and the stamp decides whether a later GetChunk keeps the ID or gives a new one. The
 * frame number and the graphics caps are shared by the process, so the fixture starts a new frame
 * and resets the caps. MemoryGfxDevice keeps buffer bytes and draws for comparison.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "Runtime/Gfx/DynamicVBO/GenericDynamicVBO.h"
#include "Runtime/Gfx/GfxDevice/TriangulatedIndices.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/tests/MemoryGfxDevice.h"
#include "Testing/LogCapture.h"

namespace
{
class DynamicVBOTest : public testing::Test
{
protected:
    void SetUp() override
    {
        GetGraphicsCaps().SetDefaults();
        AdvanceDynamicVBOFrame();
    }
    void TearDown() override { GetGraphicsCaps().SetDefaults(); }
    DynamicVBOChunkRecord* Record(GenericDynamicVBO& vbo, const DynamicVBOChunkHandle& handle)
    {
        // Gives null once the handle's record is gone, as after EndFrame of its frame.
        return vbo.GetChunkRecord(handle, false);
    }

    MemoryGfxDevice m_Device;
    VertexChannelBindings m_Bindings;
};
} // namespace

TEST_F(DynamicVBOTest, StaleHandleGetsANewChunkAndCurrentOneKeepsItsID)
{
    // The arguments after the device are the usage mode and the smallest sizes in bytes for new
    // vertex and index buffers. Mode 2 packs chunks into shared buffers, mode 1 makes a new buffer
    // for a chunk.
    GenericDynamicVBO vbo(m_Device, 2, 1024, 256);
    DynamicVBOChunkHandle first;
    ASSERT_TRUE(vbo.GetChunk(12, 4, 0, kPrimitiveTriangles, first));
    vbo.ReleaseChunk(first, 4, 0);
    DynamicVBOChunkHandle second;
    ASSERT_TRUE(vbo.GetChunk(12, 4, 0, kPrimitiveTriangles, second));
    vbo.ReleaseChunk(second, 4, 0);
    EXPECT_EQ(second.chunkID, first.chunkID + 1);
    EXPECT_TRUE(IsValidChunk(vbo, second));
    // Same frame: the handle keeps its chunk.
    const int32_t kept = second.chunkID;
    ASSERT_TRUE(vbo.GetChunk(12, 4, 0, kPrimitiveTriangles, second));
    vbo.ReleaseChunk(second, 4, 0);
    EXPECT_EQ(second.chunkID, kept);
    // Next frame: stale, a fresh ID counted from 0.
    AdvanceDynamicVBOFrame();
    EXPECT_FALSE(IsValidChunk(vbo, second));
    ASSERT_TRUE(vbo.GetChunk(12, 4, 0, kPrimitiveTriangles, second));
    vbo.ReleaseChunk(second, 4, 0);
    EXPECT_EQ(second.chunkID, 0);
    EXPECT_EQ(second.frameTag, GetDynamicVBOChunkFrame());
    DynamicVBOChunkHandle none;
    EXPECT_FALSE(IsValidChunk(vbo, none));
}

TEST_F(DynamicVBOTest, Mode2PacksChunksAlignedToTheirStride)
{
    GenericDynamicVBO vbo(m_Device, 2, 1048576, 65536);
    DynamicVBOChunkHandle a;
    ASSERT_TRUE(vbo.GetChunk(10, 10, 0, kPrimitiveTriangles, a));
    ASSERT_EQ(vbo.vertexBuffers().size(), 1u);
    // The chunk needs 10 * 10 = 100 bytes; the buffer is made at the minimum size so that later
    // chunks fit in it.
    EXPECT_EQ(vbo.vertexBuffers()[0]->size, 1048576u);
    vbo.ReleaseChunk(a, 10, 0);
    EXPECT_EQ(Record(vbo, a)->vertexOffset, 0);
    DynamicVBOChunkHandle b;
    ASSERT_TRUE(vbo.GetChunk(12, 5, 0, kPrimitiveTriangles, b));
    vbo.ReleaseChunk(b, 5, 0);
    // The first chunk ends at byte 100, and the next multiple of the stride 12 is 108. The offset
    // has to divide by the stride because a draw addresses the chunk by a whole base vertex, here
    // 108 / 12 = 9.
    EXPECT_EQ(Record(vbo, b)->vertexOffset, 108);
    EXPECT_EQ(vbo.vertexBuffers().size(), 1u);
}

TEST_F(DynamicVBOTest, ExactFitOfTheRemainingSpaceMovesToTheNextBuffer)
{
    GenericDynamicVBO vbo(m_Device, 2, 1024, 256);
    DynamicVBOChunkHandle a;
    ASSERT_TRUE(vbo.GetChunk(4, 128, 0, kPrimitiveTriangles, a));
    vbo.ReleaseChunk(a, 128, 0);
    DynamicVBOChunkHandle b;
    ASSERT_TRUE(vbo.GetChunk(4, 128, 0, kPrimitiveTriangles, b)); // 512 + 512 == 1024
    vbo.ReleaseChunk(b, 128, 0);
    // A chunk that would end exactly at the buffer's size counts as not fitting, so 512 bytes of
    // the first buffer stay unused.
    ASSERT_EQ(vbo.vertexBuffers().size(), 2u);
    EXPECT_EQ(Record(vbo, b)->vertexBuffer, vbo.vertexBuffers()[1]);
    EXPECT_EQ(Record(vbo, b)->vertexOffset, 0);
    // A request above the minimum grows a buffer to the next power of two.
    DynamicVBOChunkHandle c;
    // 4 * 700 = 2800 bytes are more than the minimum of 1024, and the next power of two is 4096.
    ASSERT_TRUE(vbo.GetChunk(4, 700, 0, kPrimitiveTriangles, c));
    vbo.ReleaseChunk(c, 700, 0);
    EXPECT_EQ(vbo.vertexBuffers()[2]->size, 4096u);
}

TEST_F(DynamicVBOTest, Mode1GivesEveryChunkABufferOfExactlyItsSize)
{
    GenericDynamicVBO vbo(m_Device, 1, 0, 0);
    // Unsorted and not powers of two in bytes (48, 112 and 80), so rounding up or reusing a larger
    // buffer would show.
    const uint32_t counts[] = {3, 7, 5};
    for (uint32_t count : counts)
    {
        DynamicVBOChunkHandle handle;
        ASSERT_TRUE(vbo.GetChunk(16, count, count, kPrimitiveTriangles, handle));
        vbo.ReleaseChunk(handle, count, count);
    }
    ASSERT_EQ(vbo.vertexBuffers().size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(vbo.vertexBuffers()[i]->size, 16u * counts[i]);
        EXPECT_EQ(vbo.indexBuffers()[i]->size, 2u * counts[i]);
        EXPECT_EQ(vbo.vertexBuffers()[i]->usageMode, 1);
    }
}

// Two chunks mapped at once (two geometry-job batches in flight) are written
// into buffers of their own and keep their bytes, released in either order;
// a third while both are mapped is refused.
TEST_F(DynamicVBOTest, TwoChunksMappedAtOnceKeepTheirOwnBytes)
{
    struct Piece
    {
        uint32_t stride, vertices;
        std::vector<uint16_t> indices;
        // Byte k of the vertices is tag + k. Both pieces take 48 bytes, so they hold 0xA0 to 0xCF
        // and 0x10 to 0x3F, and a byte written into the other's memory is recognised.
        uint8_t tag;
    };
    const Piece pieces[2] = {{12, 4, {0, 1, 2, 1, 2, 3}, 0xA0}, {16, 3, {2, 1, 0}, 0x10}};
    for (int mode : {1, 2})
    {
        SCOPED_TRACE(mode);
        // The device is shared by both modes, and the draw counts below start from 0 for each.
        m_Device.draws.clear();
        GenericDynamicVBO vbo(m_Device, mode, 1024, 256);
        DynamicVBOChunkHandle handles[2];
        for (int i = 0; i < 2; ++i)
        {
            const Piece& piece = pieces[i];
            const uint32_t count = static_cast<uint32_t>(piece.indices.size());
            // Neither chunk is released in this loop, so the second GetChunk happens while the
            // first is still mapped.
            ASSERT_TRUE(vbo.GetChunk(piece.stride, piece.vertices, count, kPrimitiveTriangles, handles[i]));
            uint8_t* vertices = static_cast<uint8_t*>(handles[i].vertexPointer);
            for (uint32_t k = 0; k < piece.stride * piece.vertices; ++k)
                vertices[k] = static_cast<uint8_t>(piece.tag + k);
            std::copy(piece.indices.begin(), piece.indices.end(),
                      static_cast<uint16_t*>(handles[i].indexPointer));
        }
        EXPECT_EQ(m_Device.mappedTwice, 0);
        EXPECT_NE(Record(vbo, handles[0])->vertexBuffer, Record(vbo, handles[1])->vertexBuffer);
        EXPECT_NE(Record(vbo, handles[0])->indexBuffer, Record(vbo, handles[1])->indexBuffer);
        {
            LogCapture capture;
            // Two chunks can be mapped at a time; the third request must fail with this message
            // and a null pointer, and leave the two open chunks as they are.
            capture.Expect("every buffer lane has a chunk mapped");
            DynamicVBOChunkHandle third;
            EXPECT_FALSE(vbo.GetChunk(12, 1, 0, kPrimitiveTriangles, third));
            EXPECT_EQ(third.vertexPointer, nullptr);
        }
        // Released in the reverse order of GetChunk, each with the counts it was filled with.
        vbo.ReleaseChunk(handles[1], pieces[1].vertices, 3);
        vbo.ReleaseChunk(handles[0], pieces[0].vertices, 6);
        for (int i = 0; i < 2; ++i)
        {
            vbo.DrawChunk(handles[i], m_Bindings, 0, nullptr, nullptr);
            ASSERT_EQ(m_Device.draws.size(), size_t(i) + 1);
            const MemoryGfxDevice::Draw& draw = m_Device.draws.back();
            EXPECT_EQ(m_Device.DrawnIndices(draw), pieces[i].indices);
            // The last byte of the last vertex: for the first piece vertex 3, byte 11, which is
            // 0xA0 + 47 = 0xCF.
            const uint8_t* last = m_Device.DrawnVertex(draw, pieces[i].vertices - 1);
            EXPECT_EQ(last[pieces[i].stride - 1],
                      static_cast<uint8_t>(pieces[i].tag + pieces[i].stride * pieces[i].vertices - 1));
            EXPECT_EQ(m_Device.DrawnVertex(draw, 0)[0], pieces[i].tag);
        }
        // Both released: the next chunk goes after the first one's bytes.
        DynamicVBOChunkHandle next;
        ASSERT_TRUE(vbo.GetChunk(12, 2, 0, kPrimitiveTriangles, next));
        vbo.ReleaseChunk(next, 2, 0);
        // In mode 1 the chunk has a buffer of its own, so there is no offset to compare. In mode 2
        // writing goes on in the first chunk's buffer at byte 48, already a multiple of 12.
        if (mode == 2)
        {
            EXPECT_EQ(Record(vbo, next)->vertexBuffer, Record(vbo, handles[0])->vertexBuffer);
            EXPECT_EQ(Record(vbo, next)->vertexOffset, 48);
        }
        EXPECT_EQ(m_Device.mappedTwice, 0);
    }
}

TEST_F(DynamicVBOTest, QuadsBecomeTrianglesAndIncompleteQuadsDrawNothing)
{
    GenericDynamicVBO vbo(m_Device, 2, 1024, 256);
    DynamicVBOChunkHandle quads;
    ASSERT_TRUE(vbo.GetChunk(12, 8, 8, kPrimitiveQuads, quads));
    uint16_t* indices = static_cast<uint16_t*>(quads.indexPointer);
    for (uint16_t i = 0; i < 8; ++i)
        indices[i] = i;
    vbo.ReleaseChunk(quads, 8, 8);
    vbo.DrawChunk(quads, m_Bindings, 0, nullptr, nullptr);
    ASSERT_EQ(m_Device.draws.size(), 1u);
    const MemoryGfxDevice::Draw& draw = m_Device.draws[0];
    EXPECT_EQ(draw.range.topology, kPrimitiveTriangles);
    // Two quads become four triangles of 3 indices. Quad 0 1 2 3 is split along its 0-2 diagonal
    // into 0 1 2 and 0 2 3, which keeps the winding.
    EXPECT_EQ(draw.range.indexCount, 12);
    const uint16_t* written = m_Device.Indices(draw.indexBuffer, draw.range.firstIndexByte);
    const uint16_t expected[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(written[i], expected[i]) << i;

    DynamicVBOChunkHandle three;
    ASSERT_TRUE(vbo.GetChunk(12, 3, 3, kPrimitiveQuads, three));
    vbo.ReleaseChunk(three, 3, 3);
    vbo.DrawChunk(three, m_Bindings, 0, nullptr, nullptr);
    // Three indices make no whole quad, so the count stays at the one draw from before.
    EXPECT_EQ(m_Device.draws.size(), 1u);
}

TEST_F(DynamicVBOTest, DrawRangeBaseVertexCountsFromTheChunkOffset)
{
    GenericDynamicVBO vbo(m_Device, 2, 1024, 256);
    DynamicVBOChunkHandle filler;
    ASSERT_TRUE(vbo.GetChunk(24, 10, 0, kPrimitiveTriangles, filler)); // 240 bytes
    vbo.ReleaseChunk(filler, 10, 0);
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk(24, 6, 6, kPrimitiveTriangles, chunk));
    vbo.ReleaseChunk(chunk, 6, 6);
    ASSERT_EQ(Record(vbo, chunk)->vertexOffset, 240);
    const ChunkDrawRange fromStart{24, 0, 6, 0, 6};
    // Starts 48 bytes, or two vertices, into the chunk: the base vertex is (240 + 48) / 24 = 12,
    // against 240 / 24 = 10 for the range above.
    const ChunkDrawRange twoIn{24, 48, 4, 0, 3};
    vbo.DrawChunk(chunk, m_Bindings, 0, nullptr, &fromStart);
    vbo.DrawChunk(chunk, m_Bindings, 0, nullptr, &twoIn);
    ASSERT_EQ(m_Device.draws.size(), 2u);
    EXPECT_EQ(m_Device.draws[0].range.baseVertex, 10);
    EXPECT_EQ(m_Device.draws[1].range.baseVertex, 12);
    EXPECT_EQ(m_Device.draws[1].stream.stride, 24u);
    // A chunk released with no vertices draws nothing.
    DynamicVBOChunkHandle empty;
    ASSERT_TRUE(vbo.GetChunk(24, 2, 0, kPrimitiveTriangles, empty));
    // Two vertices were asked for, but what counts for drawing is the number given on release.
    vbo.ReleaseChunk(empty, 0, 0);
    vbo.DrawChunk(empty, m_Bindings, 0, nullptr, nullptr);
    EXPECT_EQ(m_Device.draws.size(), 2u);
}

TEST_F(DynamicVBOTest, MissingChannelsGetDefaultStreams)
{
    GenericDynamicVBO vbo(m_Device, 2, 1024, 256);
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk(12, 3, 0, kPrimitiveTriangles, chunk));
    vbo.ReleaseChunk(chunk, 3, 0);
    m_Bindings.sourceMask = 1;
    // The chunk supplies channel bit 1 and the draw wants bits 1, 2 and 4, so two default streams
    // join the chunk's own: three in all.
    vbo.DrawChunk(chunk, m_Bindings, 1 | 2 | 4, nullptr, nullptr);
    ASSERT_EQ(m_Device.draws.size(), 1u);
    EXPECT_EQ(m_Device.draws[0].streamCount, 3);
    EXPECT_EQ(m_Device.draws[0].range.firstVertex, 0);
}

TEST_F(DynamicVBOTest, EndFrameKeepsTheNextFramesChunks)
{
    GenericDynamicVBO vbo(m_Device, 2, 1024, 256);
    DynamicVBOChunkHandle current;
    ASSERT_TRUE(vbo.GetChunk(12, 3, 0, kPrimitiveTriangles, current));
    vbo.ReleaseChunk(current, 3, 0);
    const uint16_t endingFrame = static_cast<uint16_t>(GetDynamicVBOChunkFrame());
    AdvanceDynamicVBOFrame();
    DynamicVBOChunkHandle next;
    ASSERT_TRUE(vbo.GetChunk(12, 3, 0, kPrimitiveTriangles, next));
    vbo.ReleaseChunk(next, 3, 0);
    // Ends a frame after the next one has begun. Both chunks have ID 0, as IDs restart with the
    // frame, so their records must be told apart by frame.
    vbo.EndFrame(endingFrame);
    EXPECT_EQ(Record(vbo, current), nullptr);
    ASSERT_NE(Record(vbo, next), nullptr);
    EXPECT_EQ(Record(vbo, next)->vertexCount, 3);
    EXPECT_EQ(vbo.vertexWriteOffset(), 0u);
}

TEST_F(DynamicVBOTest, ChunkThatCannotGetMemoryFailsWithNullPointers)
{
    // The plain recording device maps nothing.
    RecordingGfxDevice device;
    GenericDynamicVBO vbo(device, 2, 1024, 256);
    DynamicVBOChunkHandle handle;
    EXPECT_FALSE(vbo.GetChunk(12, 3, 3, kPrimitiveTriangles, handle));
    EXPECT_EQ(handle.vertexPointer, nullptr);
    EXPECT_EQ(handle.indexPointer, nullptr);
    EXPECT_FALSE(vbo.lastGetChunkSucceeded());
}

TEST_F(DynamicVBOTest, BackEndSettings)
{
    const DynamicVBOSettings mapped = GetDynamicVBOSettingsGLES(true);
    EXPECT_EQ(mapped.usageMode, 2);
    EXPECT_EQ(mapped.minimumVertexBufferSize, 1048576u);
    EXPECT_EQ(mapped.minimumIndexBufferSize, 65536u);
    const DynamicVBOSettings plain = GetDynamicVBOSettingsGLES(false);
    EXPECT_EQ(plain.usageMode, 1);
    // Mode 1 sizes a buffer by its chunk, so it needs no minimum.
    EXPECT_EQ(plain.minimumVertexBufferSize, 0u);
    EXPECT_EQ(GetDynamicVBOSettingsMetal().minimumVertexBufferSize, 4194304u);
}

namespace
{
// The least buffer: only its thread of construction matters to handles.
struct BareDynamicVBO : DynamicVBO
{
    void EndFrame(uint16_t) override {}
};
} // namespace

TEST_F(DynamicVBOTest, HandlesCountWithinAFrameAndStampIt)
{
    BareDynamicVBO vbo;
    const uint32_t frame = GetDynamicVBOFrameNumber();
    const DynamicVBOChunkHandle first = NewChunkHandle(vbo);
    const DynamicVBOChunkHandle second = NewChunkHandle(vbo);
    EXPECT_EQ(first.chunkID, 0);
    EXPECT_EQ(second.chunkID, 1);
    EXPECT_EQ(first.frameTag, static_cast<int32_t>(frame & 0x7FFFFFFFu));
    EXPECT_EQ(second.frameTag, first.frameTag);
    EXPECT_EQ(first.vertexPointer, nullptr);
    EXPECT_EQ(first.indexPointer, nullptr);

    // Returns the number of the frame that ends here, not of the new one.
    EXPECT_EQ(AdvanceDynamicVBOFrame(), frame);
    const DynamicVBOChunkHandle next = NewChunkHandle(vbo);
    EXPECT_EQ(next.chunkID, 0);
    EXPECT_EQ(next.frameTag, first.frameTag + 1);
    // first and next both have ID 0; the frame stamp is what makes the older one invalid.
    EXPECT_FALSE(IsValidChunk(vbo, first));
    EXPECT_TRUE(IsValidChunk(vbo, next));
}

TEST_F(DynamicVBOTest, OffMainThreadBufferStampsNeverExpire)
{
    std::unique_ptr<BareDynamicVBO> vbo;
    // Built on another thread, which makes it a render thread buffer. The join comes before the
    // first use, so two threads do not touch the pointer at once.
    std::thread([&vbo] { vbo = std::make_unique<BareDynamicVBO>(); }).join();
    ASSERT_TRUE(vbo->IsRenderThreadBuffer());
    // Chunk IDs of such buffers do not restart with a frame: second gets 1 below although the
    // frame has moved on. They are set back here for a known start.
    ResetRenderThreadChunkIDs();
    const DynamicVBOChunkHandle first = NewChunkHandle(*vbo);
    AdvanceDynamicVBOFrame();
    const DynamicVBOChunkHandle second = NewChunkHandle(*vbo);
    EXPECT_EQ(first.chunkID, 0);
    EXPECT_EQ(second.chunkID, 1);
    // The stamp is the top bit alone, which the 31-bit frame stamps of main thread buffers cannot
    // have, so the two kinds do not collide.
    EXPECT_EQ(static_cast<uint32_t>(first.frameTag), 0x80000000u);
    EXPECT_EQ(static_cast<uint32_t>(second.frameTag), 0x80000000u);
    AdvanceDynamicVBOFrame();
    EXPECT_TRUE(IsValidChunk(*vbo, first));
}

TEST_F(DynamicVBOTest, FrameNumberWrapsAndStampsUseItsLow31Bits)
{
    BareDynamicVBO vbo;
    // The frame number belongs to the process; the last line of the test puts it back for the
    // tests after it.
    const uint32_t saved = GetDynamicVBOFrameNumber();
    SetDynamicVBOFrameNumber(0xFFFFFFFFu);
    const DynamicVBOChunkHandle last = NewChunkHandle(vbo);
    // 0xFFFFFFFF without its top bit. Keeping the bit would mix it up with the stamps of render
    // thread buffers.
    EXPECT_EQ(last.frameTag, 0x7FFFFFFF);
    EXPECT_EQ(AdvanceDynamicVBOFrame(), 0xFFFFFFFFu);
    EXPECT_EQ(GetDynamicVBOFrameNumber(), 0u);
    const DynamicVBOChunkHandle first = NewChunkHandle(vbo);
    EXPECT_EQ(first.frameTag, 0);
    EXPECT_EQ(first.chunkID, 0);
    EXPECT_FALSE(IsValidChunk(vbo, last));
    EXPECT_TRUE(IsValidChunk(vbo, first));
    SetDynamicVBOFrameNumber(saved);
}
