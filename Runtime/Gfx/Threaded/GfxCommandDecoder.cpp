/*
 * Turns commands read from a ring into text, scalar values and block facts, following the layouts
 * that the command table parsed. DecodeGfxCommand reads an identifier, looks up its layout and
 * walks the payload items in stream order, since the position of an item depends on the sizes of
 * those before it. Earlier scalars steer later items: they give counts, block sizes, presence and
 * whether a block went by address. Three commands with payloads of their own go through
 * DecodeFreeForm instead. Results hold copies and buffer offsets, so they stay usable after the
 * ring space is released.
 */
#include "Runtime/Gfx/Threaded/GfxCommandDecoder.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "Runtime/Foundation/Threads/BlockingRingBuffer.h"
#include "Runtime/Gfx/Threaded/GfxCommandRecords.h"
#include "Runtime/Gfx/Threaded/GfxCommandTable.h"
#include "Runtime/Gfx/Threaded/ThreadedDisplayList.h"

namespace
{
uint32_t OffsetOf(BlockingRingBuffer& ring, const void* pointer)
{
    return static_cast<uint32_t>(static_cast<const uint8_t*>(pointer) - ring.GetBuffer());
}

// Kinds without a case of their own, such as 'u', 'c' and 'q', print as unsigned decimals.
// Pointers print only as "null" or "ptr", so the text does not change with the addresses of a run.
void AppendValue(std::string& text, char kind, uint64_t bits)
{
    char piece[48];
    switch (kind)
    {
    case 'i':
        std::snprintf(piece, sizeof(piece), " %d", static_cast<int32_t>(bits));
        break;
    case 'f':
    {
        // The low 32 bits are the float's bit pattern, not a number to convert, hence the copy
        // through memcpy.
        float value;
        uint32_t word = static_cast<uint32_t>(bits);
        std::memcpy(&value, &word, sizeof(value));
        std::snprintf(piece, sizeof(piece), " %g", static_cast<double>(value));
        break;
    }
    case 'b':
        std::snprintf(piece, sizeof(piece), " b%u", static_cast<unsigned>(bits));
        break;
    case 'p':
        std::snprintf(piece, sizeof(piece), bits == 0 ? " null" : " ptr");
        break;
    default:
        std::snprintf(piece, sizeof(piece), " %" PRIu64, bits);
        break;
    }
    text += piece;
}

// `size` may be at most 8, the width of `bits`. The bits start at zero because a shorter value
// fills only the first bytes and the rest must not hold leftovers.
void AddValue(DecodedGfxCommand& out, BlockingRingBuffer& ring, char kind, const void* at, size_t size)
{
    uint64_t bits = 0;
    std::memcpy(&bits, at, size);
    out.values.push_back(DecodedGfxValue{kind, OffsetOf(ring, at), bits});
    AppendValue(out.text, kind, bits);
}

// The commands whose payload the table leaves to their writers: chunk fill,
// chunk draw and display-list call.
bool DecodeFreeForm(BlockingRingBuffer& ring, DecodedGfxCommand& out)
{
    const uint32_t chunk = GetGfxStreamChunkSize(ring);
    if (out.id == kGfxCmdDynamicVBOChunkFill)
    {
        const GfxChunkFillRecord* record = static_cast<const GfxChunkFillRecord*>(
            ring.ReserveRead(sizeof(GfxChunkFillRecord), alignof(GfxChunkFillRecord)));
        // The handle is left out of the values; only these four numbers are reported, in this
        // order.
        AddValue(out, ring, 'u', &record->stride, 4);
        AddValue(out, ring, 'u', &record->vertexCount, 4);
        AddValue(out, ring, 'u', &record->indexCount, 4);
        AddValue(out, ring, 'u', &record->topology, 4);
        // Taken while the record is still held. It marks the end of the record, so the streamed
        // vertices and indices are not counted in `end`.
        out.end = OffsetOf(ring, record) + static_cast<uint32_t>(sizeof(GfxChunkFillRecord));
        // Copied out: streaming reads release the record.
        const uint32_t vertexBytes = record->stride * record->vertexCount;
        const uint32_t indexCount = record->indexCount;
        // The block describes the vertices alone: stride 32 with 100 vertices gives a blockSize of
        // 3200. Indices are read past at two bytes apiece without being reported.
        out.blockForm = 's';
        out.blockSize = vertexBytes;
        ring.ReadStreamingData(nullptr, vertexBytes, 4, chunk);
        if (indexCount != 0)
            ring.ReadStreamingData(nullptr, indexCount * 2u, 4, chunk);
    }
    else if (out.id == kGfxCmdDynamicVBODrawChunk)
    {
        const GfxChunkDrawRecord* record = static_cast<const GfxChunkDrawRecord*>(
            ring.ReserveRead(sizeof(GfxChunkDrawRecord), alignof(GfxChunkDrawRecord)));
        AddValue(out, ring, 'u', &record->channelMask, 4);
        AddValue(out, ring, 'p', &record->declaration, 8);
        AddValue(out, ring, 'i', &record->handle.chunkID, 4);
        AddValue(out, ring, 'i', &record->range.vertexCount, 4);
        AddValue(out, ring, 'b', &record->hasRange, 1);
        out.end = OffsetOf(ring, record) + static_cast<uint32_t>(sizeof(GfxChunkDrawRecord));
    }
    else
    {
        // What remains is the display-list call: an 8-byte list pointer, then the patch values
        // inline.
        const uint8_t* at = static_cast<const uint8_t*>(ring.ReserveRead(8, 8));
        AddValue(out, ring, 'p', at, 8);
        out.end = OffsetOf(ring, at) + 8;
        ThreadedDisplayList* list;
        std::memcpy(&list, at, sizeof(list));
        // The stream carries no size for the patch values. It follows from the list's own patch
        // counts, so the list must still be alive when its call is decoded.
        const GpuProgramParamPatches& patches = list->GetPatches();
        const size_t bytes = patches.floats.size() * ThreadedDisplayList::kFloatSize +
                             patches.vectors.size() * ThreadedDisplayList::kVectorSize +
                             patches.matrices.size() * ThreadedDisplayList::kMatrixSize +
                             patches.textures.size() * ThreadedDisplayList::kTextureSize +
                             patches.buffers.size() * ThreadedDisplayList::kBufferSize;
        out.blockSize = static_cast<uint32_t>(bytes);
        // A list without patches has nothing after the pointer; blockForm then stays 0 and `end`
        // stays behind the pointer.
        if (bytes != 0)
        {
            const void* values = ring.ReserveRead(static_cast<uint32_t>(bytes), 4);
            out.blockForm = 'i';
            out.blockOffset = OffsetOf(ring, values);
            out.end = out.blockOffset + static_cast<uint32_t>(bytes);
        }
    }
    ring.ReadReleaseData();
    return true;
}
} // namespace

// Works in one pass over the layout. `end` moves forward with the items reserved directly from the
// ring, while members of a record are covered by the record's own end. Streamed blocks do not move
// it.
bool DecodeGfxCommand(BlockingRingBuffer& ring, DecodedGfxCommand& out, bool insideDisplayList)
{
    // Clears what an earlier command left, as the values below are found by their position in
    // out.values.
    out = DecodedGfxCommand();
    const void* idAt = ring.ReserveRead(4, 4);
    std::memcpy(&out.id, idAt, 4);
    out.offset = OffsetOf(ring, idAt);
    out.end = out.offset + 4;
    const GfxCommandLayout* layout = GetGfxCommandLayout(out.id);
    if (layout == nullptr)
    {
        out.text = std::to_string(out.id) + " ?";
        return false;
    }
    // Rows without a command have a layout too, with an empty name and no items, so they decode as
    // a bare identifier.
    out.text = std::to_string(out.id) + " " + layout->info->name;
    if (out.id == kGfxCmdDynamicVBOChunkFill || out.id == kGfxCmdDynamicVBODrawChunk ||
        out.id == kGfxCmdCallDisplayList)
        return DecodeFreeForm(ring, out);
    // Start of the record reserved last; member items are read relative to it instead of reserving
    // again.
    const uint8_t* record = nullptr;
    bool inRecord = false;
    for (int index = 0; index < layout->itemCount; ++index)
    {
        const GfxPayloadItem& item = layout->items[index];
        // The table has no item for a closing brace, so the first item outside the record closes
        // it in the text. This also covers a record that directly follows another.
        if (inRecord && item.record < 0)
        {
            out.text += " }";
            inRecord = false;
        }
        // Finds a decoded scalar by its position among those read so far; an index that matches
        // none gives 0.
        auto value = [&](int valueIndex) -> uint64_t
        {
            for (const DecodedGfxValue& decoded : out.values)
                if (valueIndex-- == 0)
                    return decoded.bits;
            return 0;
        };
        // A conditional item whose deciding value is 0 takes no space in the stream, so nothing
        // may be reserved for it.
        if (item.conditionValue >= 0 && value(item.conditionValue) == 0)
            continue;
        switch (item.kind)
        {
        case '{':
            // Reserves the whole record at once, with the size and alignment that ParseLayout
            // worked out from its members.
            record = static_cast<const uint8_t*>(ring.ReserveRead(item.size, item.align));
            out.end = OffsetOf(ring, record) + item.size;
            out.text += " {";
            inRecord = true;
            break;
        case 'u':
        case 'i':
        case 'f':
        case 'b':
        case 'c':
        case 'p':
        case 'q':
        {
            const uint8_t* at = item.record >= 0
                                    ? record + item.offset
                                    : static_cast<const uint8_t*>(ring.ReserveRead(item.size, item.align));
            uint64_t bits = 0;
            // A 'b' occupies four bytes but only its first counts; reading all four would let the
            // other three into the value.
            const size_t size = item.kind == 'b' || item.kind == 'c' ? 1 : item.size;
            std::memcpy(&bits, at, size);
            out.values.push_back(DecodedGfxValue{item.kind, OffsetOf(ring, at), bits});
            if (item.record < 0)
                out.end = OffsetOf(ring, at) + item.size;
            AppendValue(out.text, item.kind, bits);
            break;
        }
        case 'm':
        case 'r':
        case 'R':
        {
            const uint8_t* at = item.record >= 0
                                    ? record + item.offset
                                    : static_cast<const uint8_t*>(ring.ReserveRead(item.size, item.align));
            if (item.record < 0)
                out.end = OffsetOf(ring, at) + item.size;
            // Opaque bytes show up only as kind and size, such as " r36", and add no entry to
            // out.values, in step with the table's value numbering.
            out.text += " " + std::string(1, item.kind) + std::to_string(item.size);
            break;
        }
        case '[':
        {
            // The element count is a scalar read earlier: 3 elements of 16 bytes reserve 48 bytes
            // and print " [3]".
            const uint32_t count = static_cast<uint32_t>(value(item.countValue));
            const void* at = ring.ReserveRead(count * item.size, item.align);
            out.end = OffsetOf(ring, at) + count * item.size;
            out.text += " [" + std::to_string(count) + "]";
            break;
        }
        case 'D':
        case 'S':
        {
            // The size is a count times the item's multiplier, so a count of 10 with multiplier 16
            // means 160 bytes.
            const uint32_t size = static_cast<uint32_t>(value(item.countValue) * item.multiplier);
            // Only the lowest bit of the flag value decides; its other bits may carry anything.
            const bool byAddress = item.flagValue >= 0 && (value(item.flagValue) & 1) != 0;
            out.blockSize = size;
            if (byAddress)
            {
                // The stream holds just an 8-byte address here. blockSize still gives the size of
                // the data it stands for, and the data itself is not read.
                const void* at = ring.ReserveRead(8, 8);
                out.blockForm = 'a';
                out.blockOffset = OffsetOf(ring, at);
                out.end = out.blockOffset + 8;
            }
            else if (item.kind == 'S' || (size > ring.GetHalfSize() && !insideDisplayList))
            {
                // An 'S' block not sent by address is streamed whatever its size. A 'D' block is
                // streamed only above half the ring and outside a display list; at exactly half it
                // is still inline. Streamed blocks leave blockOffset at 0.
                out.blockForm = 's';
                ring.ReadStreamingData(nullptr, size, 4, GetGfxStreamChunkSize(ring));
            }
            else
            {
                const void* at = ring.ReserveRead(size, 4);
                out.blockForm = 'i';
                out.blockOffset = OffsetOf(ring, at);
                out.end = out.blockOffset + size;
            }
            out.text += std::string(" D(") + out.blockForm + " " + std::to_string(size) + ")";
            break;
        }
        case 'Z':
        {
            // The length counts the closing zero. For "abc" it is 4: `chars` keeps all four bytes,
            // the text shows three. The test for 0 below keeps the subtraction from wrapping.
            const uint32_t length = static_cast<uint32_t>(value(item.countValue));
            const char* at = static_cast<const char*>(ring.ReserveRead(length, 4));
            out.chars.assign(at, length);
            out.end = OffsetOf(ring, at) + length;
            out.text += " \"" + std::string(at, length != 0 ? length - 1 : 0) + "\"";
            break;
        }
        case '*':
            // The length of such a tail is unknown, so the next identifier cannot be found. What
            // was read is released and false tells the caller to stop.
            out.text += " ...";
            ring.ReadReleaseData();
            return false;
        default:
            return false;
        }
    }
    // A record at the end of the layout has no later item to close its brace.
    if (inRecord)
        out.text += " }";
    ring.ReadReleaseData();
    return true;
}

std::vector<DecodedGfxCommand> DecodeGfxCommands(BlockingRingBuffer& ring, bool insideDisplayList)
{
    std::vector<DecodedGfxCommand> commands;
    while (ring.HasUnreadData())
    {
        DecodedGfxCommand command;
        const bool ok = DecodeGfxCommand(ring, command, insideDisplayList);
        // Stored before the result is tested, so the command that stopped the decoding is the last
        // entry and its text shows where it went wrong.
        commands.push_back(command);
        if (!ok)
            break;
    }
    return commands;
}

// Decodes the commands in full, as their identifiers can only be found by following the payloads.
// The list therefore includes the identifier at which decoding stopped.
std::vector<uint32_t> DecodeGfxCommandIds(BlockingRingBuffer& ring, bool insideDisplayList)
{
    std::vector<uint32_t> ids;
    for (const DecodedGfxCommand& command : DecodeGfxCommands(ring, insideDisplayList))
        ids.push_back(command.id);
    return ids;
}
