/*
 * Pins the byte format of the render command stream from the writing and the reading side. The
 * first tests hold the table of command layouts against fixed sizes, alignments and struct
 * offsets, and look for a handler behind each command a client may send. The stream tests write
 * through a client, drain its ring on the same thread and check the decoded commands: where values
 * wrap, how counts and data sizes shape the payload, and whether draws laid out as a block match
 * draws written value by value. Draining also releases the bytes read, so later writes in a test
 * depend on the drains before them.
 */
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Threads/BlockingRingBuffer.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/Threaded/GfxCommandRecords.h"
#include "Runtime/Gfx/Threaded/GfxCommandTable.h"
#include "Runtime/Gfx/Threaded/ThreadedDisplayList.h"
#include "Runtime/Gfx/tests/ThreadedDeviceTestSupport.h"

namespace
{
// Record sizes and alignments the stream format fixes.
TEST(GfxCommandTable, RecordLayoutsMatchTheFormat)
{
    // One row per checked command: its id, then the size and alignment its fixed record must have.
    // A change to a record's fields needs a change to its row here.
    struct Case
    {
        uint32_t id;
        int size;
        int align;
    } cases[] = {
        {kGfxCmdClear, 28, 4},
        {kGfxCmdSetTextureParams, 36, 4},
        {kGfxCmdCreateGpuProgram, 40, 8},
        {kGfxCmdBeginDynamicBatching, 80, 8},
        {kGfxCmdDynamicBatchMesh, 184, 8},
        {kGfxCmdSkinOnGPU, 56, 8},
        {kGfxCmdRegisterNativeTexture, 24, 8},
        {kGfxCmdAllocateTexture2DStorage, 32, 8},
        {kGfxCmdPresentFrame, 8, 4},
        {kGfxCmdImmediateBegin, 8, 4},
        {kGfxCmdCaptureScreenshot, 32, 8},
        {kGfxCmdReadbackImage, 40, 8},
        {kGfxCmdGrabIntoRenderTexture, 32, 8},
        {kGfxCmdUpdateBuffer, 32, 8},
        {kGfxCmdEndBufferWrite, 24, 8},
        {kGfxCmdDrawBuffers, 64, 8},
        {kGfxCmdResolveComputeProgramResources, 40, 8},
        {kGfxCmdSetRenderSurfaceDebugName, 16, 8},
    };
    for (const Case& c : cases)
    {
        const GfxCommandLayout* layout = GetGfxCommandLayout(c.id);
        ASSERT_NE(nullptr, layout) << c.id;
        int record = -1;
        // The record is the first item of kind '{'. It need not be item 0, because values may come
        // ahead of it, as the matrix does in the combined matrix and draw command.
        for (int i = 0; i < layout->itemCount; ++i)
            if (layout->items[i].kind == '{')
            {
                record = i;
                break;
            }
        // record is still -1 when the row has no '{' item; stopping here keeps -1 from being used
        // as an index below.
        ASSERT_GE(record, 0) << c.id;
        EXPECT_EQ(c.size, layout->items[record].size) << c.id;
        EXPECT_EQ(c.align, layout->items[record].align) << c.id;
    }
    // The draw record the client and the worker lay out at once sits where
    // the row's items put it.
    const GfxCommandLayout* draw = GetGfxCommandLayout(kGfxCmdDrawBuffers);
    // Item 0 is the record itself, items 1 to 5 are its fields in the order of the offsets list,
    // and item 6 is the array of streams behind it.
    ASSERT_EQ('{', draw->items[0].kind);
    EXPECT_EQ(sizeof(GfxDrawRecord), static_cast<size_t>(draw->items[0].size));
    EXPECT_EQ(alignof(GfxDrawRecord), static_cast<size_t>(draw->items[0].align));
    const size_t offsets[] = {offsetof(GfxDrawRecord, indexBuffer), offsetof(GfxDrawRecord, streamCount),
                              offsetof(GfxDrawRecord, rangeCount), offsetof(GfxDrawRecord, declaration),
                              offsetof(GfxDrawRecord, channels)};
    for (size_t i = 0; i < std::size(offsets); ++i)
        EXPECT_EQ(offsets[i], static_cast<size_t>(draw->items[1 + i].offset)) << i;
    EXPECT_EQ(sizeof(GfxDrawStreamRecord), static_cast<size_t>(draw->items[6].size));
    EXPECT_EQ(alignof(GfxDrawStreamRecord), static_cast<size_t>(draw->items[6].align));
    // One id below the first and one above the last must give null, not a neighbouring row.
    EXPECT_EQ(nullptr, GetGfxCommandLayout(kGfxCmdFirst - 1));
    EXPECT_EQ(nullptr, GetGfxCommandLayout(kGfxCmdLast + 1));
}

// Whatever the client can write, the worker can execute.
TEST(GfxCommandTable, EveryCommandTheClientWritesHasAHandler)
{
    // Both ends are included, and each id must find a row naming that same id, which catches a row
    // left out or put in the wrong place.
    for (uint32_t id = kGfxCmdFirst; id <= kGfxCmdLast; ++id)
    {
        const GfxCommandInfo* info = GetGfxCommandInfo(id);
        ASSERT_NE(nullptr, info);
        EXPECT_EQ(id, info->id);
        if (info->when != kGfxSentNever && info->when != kGfxSentByOtherPart)
        {
            EXPECT_TRUE(IsGfxCommandHandled(id)) << id << " " << info->name;
        }
    }
    // Checked apart from the loop, so the marker that closes a display list needs a handler
    // whatever its row says about who sends it.
    EXPECT_TRUE(IsGfxCommandHandled(kGfxCmdEndOfDisplayList));
}

// A value that does not fit before the ring's end starts at its start; an
// 8-byte value rounded to within 8 bytes of the end moves as a whole.
TEST(GfxCommandStream, ValuesThatDoNotFitWrapToTheRingStart)
{
    Watchdog watchdog;
    std::unique_ptr<GfxDeviceClient> client(MakeStreamOnlyClient(256));
    Matrix4x4f matrix;
    // 68 bytes each: identifiers at 0, 68, 136 and 204; the fourth matrix
    // (208..272) does not fit and starts at 0.
    for (int i = 0; i < 4; ++i)
    {
        client->SetWorldMatrix(matrix);
        std::vector<DecodedGfxCommand> commands = Drain(*client);
        ASSERT_EQ(1u, commands.size());
        EXPECT_EQ(static_cast<uint32_t>(68 * i), commands[0].offset);
        // end - 64 is where the matrix starts. For i = 1 the identifier is at 68 and the matrix at
        // 72. For i = 3 the identifier is at 204, but 208 + 64 = 272 is past 256, so the matrix
        // goes to 0 and the command ends at 64.
        EXPECT_EQ(i < 3 ? 68u * i + 4 : 0u, commands[0].end - 64) << i;
    }
    // Now at 64: fill with 8-byte commands up to 248, then a state command
    // whose pointer would land at 256.
    for (int i = 0; i < 23; ++i)
        client->SetLODFade(0.5f);
    std::vector<DecodedGfxCommand> fades = Drain(*client);
    // 64 + 23 * 8 = 248 is where the last fade ends, so it starts at 240.
    ASSERT_EQ(23u, fades.size());
    EXPECT_EQ(240u, fades.back().offset);
    // Identifier at 248; the pointer, rounded to 256, moves to 0 whole.
    const DeviceBlendState* state = client->CreateBlendState(GfxBlendState{});
    client->SetBlendState(state);
    std::vector<DecodedGfxCommand> commands = Drain(*client);
    ASSERT_EQ(2u, commands.size());
    EXPECT_EQ(uint32_t{kGfxCmdCreateBlendState}, commands[0].id);
    EXPECT_EQ(248u, commands[0].offset);
    EXPECT_EQ(0u, commands[0].values[0].offset);
    // The moved pointer fills bytes 0 to 8, so the next identifier is at 8. Its own pointer would
    // follow at 12 and is rounded up to 16.
    EXPECT_EQ(8u, commands[1].offset);
    EXPECT_EQ(16u, commands[1].values[0].offset);
}

// A flag takes a 4-byte slot of which one byte is written, so a reader must load that byte alone:
// the others keep whatever the ring held before.
TEST(GfxCommandStream, ByteFlagsLeaveThreeBytesUnwritten)
{
    std::unique_ptr<GfxDeviceClient> client(MakeStreamOnlyClient(1024));
    // The ring is filled with a known byte first, so a byte that still reads 0xCD afterwards was
    // not written.
    std::memset(client->GetMainRing().GetBuffer(), 0xCD, 1024);
    client->SetOddNegativeScale(true);
    client->SetTextureParams(5, 2, 1, 0, 1, true, 0.0f, 0, 0);
    std::vector<DecodedGfxCommand> commands = Drain(*client);
    ASSERT_EQ(2u, commands.size());
    const uint8_t* bytes = client->GetMainRing().GetBuffer();
    const DecodedGfxValue& flag = commands[0].values[0];
    EXPECT_EQ('b', flag.kind);
    EXPECT_EQ(1, bytes[flag.offset]);
    EXPECT_EQ(0xCD, bytes[flag.offset + 1]);
    EXPECT_EQ(0xCD, bytes[flag.offset + 3]);
    const DecodedGfxValue& mips = commands[1].values[6];
    EXPECT_EQ('b', mips.kind);
    EXPECT_EQ(1, bytes[mips.offset]);
    EXPECT_EQ(0xCD, bytes[mips.offset + 2]);
}

// Arrays follow the record with as many elements as their counts say. A count of zero must add no
// bytes, or the reader would look for the next command in the wrong place.
TEST(GfxCommandStream, CountsShapeThePayload)
{
    std::unique_ptr<GfxDeviceClient> client(MakeStreamOnlyClient(4096));
    client->SetTextures(1, 0, nullptr);
    VertexBuffer* vertices = client->CreateVertexBuffer();
    VertexStreamSource stream{vertices, 12};
    DrawBuffersRange range{kPrimitiveTriangles, 0, 3, 0, 0, 3, 1};
    VertexChannelBindings channels;
    client->DrawBuffers(nullptr, &stream, 1, &range, 1, nullptr, channels);
    client->DrawBuffers(nullptr, nullptr, 0, &range, 1, nullptr, channels);
    std::vector<DecodedGfxCommand> commands = Drain(*client);
    // The textures, the new vertex buffer and the two draws.
    ASSERT_EQ(4u, commands.size());
    // SetTextures with count 0: the 8-byte record and nothing else.
    EXPECT_EQ(commands[0].offset + 12, commands[0].end);
    EXPECT_EQ(commands[0].end, commands[1].offset);
    // No index buffer: a null first field.
    EXPECT_EQ(uint32_t{kGfxCmdDrawBuffers}, commands[2].id);
    EXPECT_EQ('p', commands[2].values[0].kind);
    EXPECT_EQ(0u, commands[2].values[0].bits);
    EXPECT_EQ(1u, commands[2].values[1].bits);
    // The decoded text shows array lengths in brackets, streams before ranges, so the draw without
    // streams reads [0] [1].
    EXPECT_NE(std::string::npos, commands[2].text.find("[1] [1]"));
    EXPECT_NE(std::string::npos, commands[3].text.find("[0] [1]"));
    client->DeleteBuffer(vertices);
    Drain(*client);
}

// Draws, alone or carrying the world matrix set before them, are laid out at
// once, not value by value: the bytes must land where the row's items put
// them, whatever the alignment the command starts at and however many streams
// and ranges it carries.
TEST(GfxCommandStream, DrawsWrittenAtOnceDecodeAsTheRowsLayout)
{
    VertexChannelBindings channels;
    channels.sourceMask = 0x15;
    // The two ranges differ in every field, so a second range copied from the first cannot pass
    // for the right one.
    const DrawBuffersRange ranges[2] = {{kPrimitiveTriangles, 1, 3, 2, 0, 3, 1},
                                        {kPrimitiveLines, 4, 6, 0, 1, 9, 2}};
    // tail: the bytes left before the ring's end when the draw is written (0:
    // wherever the stream stands); with 100 the draw's record does not fit
    // and starts at the ring's start. withMatrix: a world matrix is set
    // before the draw, which then carries it.
    struct Case
    {
        // When set, a command without arguments goes in before the draw, to start it at the other
        // 4-byte alignment.
        bool shifted;
        int streamCount;
        int rangeCount;
        uint32_t tail;
        bool withMatrix = true;
    };
    for (const Case& c : {Case{false, 0, 1, 0}, Case{true, 0, 1, 0}, Case{false, 2, 1, 0},
                          Case{true, 1, 1, 0}, Case{false, 2, 2, 0}, Case{true, 1, 2, 0}, Case{true, 0, 0, 0},
                          Case{false, 1, 1, 100}, Case{true, 1, 1, 100}, Case{false, 2, 2, 200},
                          Case{false, 0, 1, 0, false}, Case{true, 2, 1, 0, false}, Case{true, 1, 2, 0, false},
                          Case{false, 1, 1, 100, false}, Case{true, 1, 1, 100, false}})
    {
        SCOPED_TRACE(testing::Message() << c.shifted << " " << c.streamCount << " " << c.rangeCount << " "
                                        << c.tail << " " << c.withMatrix);
        // Both clients get the same commands up to the draw, so their streams stand at the same
        // offset when it is written. Any step added for one has to be added for the other.
        std::unique_ptr<GfxDeviceClient> client(MakeStreamOnlyClient(4096));
        std::unique_ptr<GfxDeviceClient> reference(MakeStreamOnlyClient(4096));
        VertexBuffer* vertices = client->CreateVertexBuffer();
        VertexBuffer* referenceVertices = reference->CreateVertexBuffer();
        // Read and released: room for a command that wraps to the start.
        for (int i = 0; i < 64; ++i)
            for (GfxDeviceClient* device : {client.get(), reference.get()})
                device->SetLODFade(0.25f);
        // 64 fades of 8 bytes leave at least 512 released bytes at the start for a draw that
        // wraps.
        const uint32_t drainedEnd = Drain(*client).back().end;
        Drain(*reference);
        const VertexStreamSource streams[2] = {{vertices, 12}, {vertices, 20}};
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
        // Fades are added until another would pass 4096 - tail. With a tail of 100 that limit is
        // 3996, and the 4-aligned position stops at 3992 or 3996, leaving 104 or 100 bytes.
        for (GfxDeviceClient* device : {client.get(), reference.get()})
        {
            // 8 bytes each, from a 4-aligned end.
            if (c.tail != 0)
                for (uint32_t at = (drainedEnd + 3) & ~3u; at + 8 <= 4096 - c.tail; at += 8)
                    device->SetLODFade(0.5f);
            if (c.shifted)
                device->DisableScissor();
        }
        if (c.withMatrix)
            client->SetWorldMatrix(matrix);
        client->DrawBuffers(nullptr, streams, c.streamCount, ranges, c.rangeCount, nullptr, channels);
        {
            BlockingRingBuffer& ring = reference->GetMainRing();
            // The reference spells the draw out item by item: the matrix if there is one, the
            // record's five fields, then the two arrays. The writer has its own scope and is gone
            // before the ring is drained.
            GfxCommandWriter w(ring, c.withMatrix ? kGfxCmdSetWorldMatrixAndDrawBuffers : kGfxCmdDrawBuffers);
            if (c.withMatrix)
                w.Matrix(matrix);
            w.BeginRecord();
            w.Ptr(nullptr);
            w.I32(c.streamCount);
            w.I32(c.rangeCount);
            w.Ptr(nullptr);
            w.Opaque(&channels, sizeof(channels));
            // Each stream takes 16 bytes: the pointer in 8, the stride in 4 and 4 left at zero.
            // The pointer is the one given to the client's draw, not referenceVertices, so both
            // streams name the same buffer.
            uint8_t records[2][16] = {};
            for (int i = 0; i < c.streamCount; ++i)
            {
                std::memcpy(records[i], &vertices, 8);
                std::memcpy(records[i] + 8, &streams[i].stride, 4);
            }
            w.Array(records, static_cast<uint32_t>(c.streamCount));
            w.Array(ranges, static_cast<uint32_t>(c.rangeCount));
        }
        const std::vector<DecodedGfxCommand> written = Drain(*client);
        const std::vector<DecodedGfxCommand> expected = Drain(*reference);
        ASSERT_EQ(expected.size(), written.size());
        // A command that wraps ends at a lower offset than it starts at. Without the matrix,
        // identifier and record need at most 72 bytes of the tail, so there it is an array behind
        // the record that moves.
        if (c.tail != 0)
        {
            EXPECT_LT(written.back().end, written.back().offset) << "the draw wraps to the ring's start";
        }
        for (size_t i = 0; i < written.size(); ++i)
        {
            EXPECT_EQ(expected[i].id, written[i].id);
            EXPECT_EQ(expected[i].offset, written[i].offset);
            EXPECT_EQ(expected[i].end, written[i].end);
            EXPECT_EQ(expected[i].text, written[i].text);
        }
        client->DeleteBuffer(vertices);
        reference->DeleteBuffer(referenceVertices);
        Drain(*client);
        Drain(*reference);
    }
}

TEST(GfxCommandStream, DebugNamesCarryTheirTerminatingZero)
{
    std::unique_ptr<GfxDeviceClient> client(MakeStreamOnlyClient(4096));
    client->SetTextureDebugName(3, "");
    client->SetTextureDebugName(3, "abc");
    client->SetRenderSurfaceDebugName(nullptr, "surface");
    client->SetBufferDebugName(nullptr, "vb");
    client->SetGpuProgramDebugName(nullptr, "prog");
    client->SetLODFade(1.0f);
    // Five names and the fade, which is decoded properly only if the last name's bytes were
    // stepped over in full.
    std::vector<DecodedGfxCommand> commands = Drain(*client);
    ASSERT_EQ(6u, commands.size());
    const uint32_t ids[] = {kGfxCmdSetTextureDebugName, kGfxCmdSetTextureDebugName,
                            kGfxCmdSetRenderSurfaceDebugName, kGfxCmdSetBufferDebugName,
                            kGfxCmdSetGpuProgramDebugName};
    const char* names[] = {"", "abc", "surface", "vb", "prog"};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(ids[i], commands[i].id);
        // The stored length counts the terminating zero: 4 for "abc" and 1 for the empty name.
        EXPECT_EQ(std::strlen(names[i]) + 1, commands[i].values[1].bits) << i;
        // The expected string is built with an explicit length, because the one-argument
        // constructor would stop before the zero.
        EXPECT_EQ(std::string(names[i], std::strlen(names[i]) + 1), commands[i].chars) << i;
    }
    // The empty name takes one 4-byte slot.
    EXPECT_EQ(commands[0].offset + 12 + 4, commands[1].offset);
}

// With a 1024-byte ring the limit for data inside the stream is half of it: 512 bytes still go
// inline, 513 are streamed. A last argument of 1 gives form 'a', and an update without data has no
// block.
TEST(GfxCommandStream, DataBlocksTakeTheirFormBySizeAndRecording)
{
    Watchdog watchdog;
    std::unique_ptr<GfxDeviceClient> client(MakeStreamOnlyClient(1024));
    VertexBuffer* vertices = client->CreateVertexBuffer();
    std::vector<uint8_t> bytes(513, 5);
    client->UpdateBuffer(vertices, 0, 0, 512, bytes.data(), 0);
    client->UpdateBuffer(vertices, 0, 0, 16, bytes.data(), 1);
    client->UpdateBuffer(vertices, 0, 0, 16, nullptr, 0);
    std::vector<DecodedGfxCommand> commands = Drain(*client);
    // The buffer's creation comes first, so the three updates are commands 1 to 3.
    ASSERT_EQ(4u, commands.size());
    EXPECT_EQ('i', commands[1].blockForm);
    EXPECT_EQ('a', commands[2].blockForm);
    EXPECT_EQ(0, commands[3].blockForm);
    client->UpdateBuffer(vertices, 0, 0, 513, bytes.data(), 0);
    commands = Drain(*client);
    ASSERT_EQ(1u, commands.size());
    EXPECT_EQ('s', commands[0].blockForm);
    EXPECT_EQ(513u, commands[0].blockSize);
    client->DeleteBuffer(vertices);
    Drain(*client);
}

// Over half of the default ring: streamed; the same while recording: inline.
TEST(GfxCommandStream, LargeUpdatesStreamUnlessRecorded)
{
    Watchdog watchdog;
    std::unique_ptr<GfxDeviceClient> client(MakeStreamOnlyClient());
    VertexBuffer* vertices = client->CreateVertexBuffer();
    // 4194304 bytes plus one, the least that is over the limit.
    std::vector<uint8_t> bytes(4194305, 1);
    client->UpdateBuffer(vertices, 0, 0, bytes.size(), bytes.data(), 0);
    std::vector<DecodedGfxCommand> commands = Drain(*client);
    ASSERT_EQ(2u, commands.size());
    EXPECT_EQ('s', commands[1].blockForm);

    // A display list has to hold its own data to be played later, so the same update now goes
    // inline whatever its size.
    ASSERT_TRUE(client->BeginRecording());
    client->UpdateBuffer(vertices, 0, 0, bytes.size(), bytes.data(), 0);
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client->EndRecording(&list, 0));
    ASSERT_NE(nullptr, list);
    // The list is larger than the data alone, as it also holds the command around it.
    EXPECT_GT(list->GetSize(), 4194305u);
    // The list's bytes have the same format as the ring's, so the same decoder reads them through
    // a ring laid over the list's memory. The list must outlive this view.
    BlockingRingBuffer view(list->GetData(), list->GetSize());
    std::vector<DecodedGfxCommand> recorded = DecodeGfxCommands(view, true);
    // The update and the marker that EndRecording puts at the end.
    ASSERT_EQ(2u, recorded.size());
    EXPECT_EQ('i', recorded[0].blockForm);
    EXPECT_EQ(uint32_t{kGfxCmdEndOfDisplayList}, recorded[1].id);
    ThreadSharedObject::ReleaseWithoutLabel(list);
    client->DeleteBuffer(vertices);
    Drain(*client);
}
} // namespace
