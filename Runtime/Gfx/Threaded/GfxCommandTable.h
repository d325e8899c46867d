#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Foundation/Threads/BlockingRingBuffer.h"

class Matrix4x4f;

// The render command stream's identifiers and payload layouts, written once.
// The device client writes, the worker reads and the test decoder prints
// through the same rows, so the three cannot disagree.
//
// Payload layout codes, in stream order:
//   u i f   32-bit value (4-byte slot)          b   byte flag in a 4-byte slot
//   p       8-byte pointer (8-aligned)          q   64-bit value (8-aligned)
//   c       one byte (inside records only)      m   4x4 float matrix (64 bytes)
//   rN / RN opaque N bytes, 4- / 8-aligned
//   {...}   record: one block, aligned to its widest member, fields at their
//           natural alignment inside
//   [N:A#k] array of elements of N bytes at alignment A; the count is the
//           k-th numeric value of the command (0-based, records included)
//   D#k     data block of value-k bytes (by address, inline or streamed);
//           "xM" multiplies the size, "@j" reads bit 0 of value j as the
//           by-address flag, "?j" sends the block only when value j is not 0
//   S#k     data block always streamed; Z#k string of value-k characters
//   *       a tail that only the command's own code reads
// Opaque items take the "?j" suffix too.
//
// The identifiers, their rows and the worker's dispatch all come from the one
// list in GfxCommandRows.inc.
namespace GfxCommandRowList
{
// Every identifier of the list, in order.
inline constexpr uint32_t kIds[] = {
#define ORVEX_GFX_COMMAND(id, ...) id,
#define ORVEX_GFX_UNUSED(id) id,
#include "Runtime/Gfx/Threaded/GfxCommandRows.inc"
#undef ORVEX_GFX_COMMAND
#undef ORVEX_GFX_UNUSED
};
} // namespace GfxCommandRowList

enum GfxCommandId : uint32_t
{
#define ORVEX_GFX_COMMAND(id, name, ...) kGfxCmd##name = id,
#define ORVEX_GFX_UNUSED(id)
#include "Runtime/Gfx/Threaded/GfxCommandRows.inc"
#undef ORVEX_GFX_COMMAND
#undef ORVEX_GFX_UNUSED
    kGfxCmdFirst = GfxCommandRowList::kIds[0],
    kGfxCmdLast = GfxCommandRowList::kIds[sizeof(GfxCommandRowList::kIds) / sizeof(uint32_t) - 1],
};

// The identifiers that carry no command: the worker reports them as not
// handled.
inline constexpr uint32_t kGfxUnusedCommandIds[] = {
#define ORVEX_GFX_COMMAND(...)
#define ORVEX_GFX_UNUSED(id) id,
#include "Runtime/Gfx/Threaded/GfxCommandRows.inc"
#undef ORVEX_GFX_COMMAND
#undef ORVEX_GFX_UNUSED
};

enum GfxCommandSentWhen : uint8_t
{
    kGfxSentNever = 0,             // not written by the client
    kGfxSentSerializing,           // S
    kGfxSentThreaded,              // T
    kGfxSentThreadedOrSerializing, // T+S
    kGfxSentMainQueue,             // main
    kGfxSentByOtherPart,           // written by other writers than the client
};

struct GfxPayloadItem
{
    char kind = 0;
    uint8_t align = 4;
    uint16_t size = 0;
    uint16_t offset = 0; // inside the record; fields only
    int16_t record = -1; // index of the record item, -1 on top level
    int8_t countValue = -1;
    int8_t flagValue = -1;
    int8_t conditionValue = -1;
    uint8_t multiplier = 1;
    int8_t valueIndex = -1; // numeric values: their index among the command's values
};

struct GfxCommandInfo
{
    uint32_t id;
    const char* name;
    GfxCommandSentWhen when;
    bool publish;
    bool waits;
    const char* layout;
};

enum
{
    kGfxMaxPayloadItems = 48,
};

struct GfxCommandLayout
{
    const GfxCommandInfo* info = nullptr;
    GfxPayloadItem items[kGfxMaxPayloadItems];
    int itemCount = 0;
    int valueCount = 0;
};

// Streamed blocks travel in chunks of at most 4,096 bytes; rings smaller than
// 16 KiB (tests) use a quarter of the ring so that a chunk always fits next to
// what the reader still holds. Writer and reader ask with the same ring.
uint32_t GetGfxStreamChunkSize(const BlockingRingBuffer& ring);

// The row of an identifier; null outside kGfxCmdFirst..kGfxCmdLast.
const GfxCommandInfo* GetGfxCommandInfo(uint32_t id);
// The parsed layout of an identifier; null outside kGfxCmdFirst..kGfxCmdLast.
const GfxCommandLayout* GetGfxCommandLayout(uint32_t id);
// The parsed layouts of all rows, by identifier minus kGfxCmdFirst.
const GfxCommandLayout* GetGfxCommandLayouts();
// GetGfxCommandLayout for the writer's and reader's every command: inline.
inline const GfxCommandLayout* FindGfxCommandLayout(uint32_t id)
{
    static const GfxCommandLayout* const layouts = GetGfxCommandLayouts();
    const uint32_t index = id - kGfxCmdFirst;
    return index <= static_cast<uint32_t>(kGfxCmdLast - kGfxCmdFirst) ? layouts + index : nullptr;
}
// Whether the worker executes the identifier (false for those it reports as
// not handled).
bool IsGfxCommandHandled(uint32_t id);

// Writes one command into a ring buffer, item by item as its row gives them.
// A value of another kind than the row's is a programming error: it is logged.
class GfxCommandWriter
{
public:
    [[gnu::always_inline]] GfxCommandWriter(BlockingRingBuffer& ring, uint32_t id)
        : m_Ring(ring), m_Layout(FindGfxCommandLayout(id))
    {
        ring.WriteValue<uint32_t>(id);
    }
    // The publish the row asks for: the full hand-shake for a command the
    // writer then waits on, the light one otherwise (the writer's waits
    // publish in full before they block).
    [[gnu::always_inline]] void PublishAsAsked()
    {
        if (m_Layout == nullptr || !m_Layout->info->publish)
            return;
        if (m_Layout->info->waits)
            m_Ring.WriteSubmitData();
        else
            m_Ring.WritePublish();
    }

    [[gnu::always_inline]] void U32(uint32_t value) { Put('u', &value, 4); }
    [[gnu::always_inline]] void I32(int32_t value) { Put('i', &value, 4); }
    [[gnu::always_inline]] void F32(float value) { Put('f', &value, 4); }
    [[gnu::always_inline]] void ByteFlag(bool value)
    {
        uint8_t byte = value ? 1 : 0;
        Put('b', &byte, 1);
    }
    [[gnu::always_inline]] void Byte(uint8_t value) { Put('c', &value, 1); }
    [[gnu::always_inline]] void Ptr(const void* value) { Put('p', &value, 8); }
    [[gnu::always_inline]] void U64(uint64_t value) { Put('q', &value, 8); }
    [[gnu::always_inline]] void Matrix(const Matrix4x4f& matrix) { Put('m', &matrix, 64); }
    // An opaque rN / RN item.
    [[gnu::always_inline]] void Opaque(const void* bytes, size_t size)
    {
        const char peek =
            m_Layout != nullptr && m_Next < m_Layout->itemCount ? m_Layout->items[m_Next].kind : 'r';
        const GfxPayloadItem& item = Next(peek == 'R' ? 'R' : 'r');
        uint8_t* destination = item.record >= 0 && m_Record != nullptr
                                   ? m_Record + item.offset
                                   : static_cast<uint8_t*>(m_Ring.ReserveWrite(item.size, item.align));
        // The caller's size is a constant at the call: a copy of fixed length.
        if (size <= item.size)
            std::memcpy(destination, bytes, size);
        else
            std::memcpy(destination, bytes, item.size);
    }
    // Skips an opaque item whose condition value is 0.
    void SkipItem();
    // Reserves a whole record; the following fields land inside it.
    [[gnu::always_inline]] void BeginRecord()
    {
        const GfxPayloadItem& item = Next('{');
        m_Record = static_cast<uint8_t*>(m_Ring.ReserveWrite(item.size, item.align));
    }
    // An array item: count elements of the row's element size.
    [[gnu::always_inline]] void Array(const void* elements, uint32_t count)
    {
        const GfxPayloadItem& item = Next('[');
        const uint32_t bytes = count * item.size;
        void* destination = m_Ring.ReserveWrite(bytes, item.align);
        if (bytes != 0)
            std::memcpy(destination, elements, bytes);
    }
    // Data blocks, strings and tails: the caller writes the bytes itself
    // (through the client's data-block rule); this only moves past the item.
    void Variable(char kind);
    void Chars(const char* text, uint32_t lengthWithZero);
    BlockingRingBuffer& Ring() { return m_Ring; }

private:
    [[gnu::always_inline]] const GfxPayloadItem& Next(char kind)
    {
        if (m_Layout != nullptr && m_Next < m_Layout->itemCount && m_Layout->items[m_Next].kind == kind)
            return m_Layout->items[m_Next++];
        return Mismatch(kind);
    }
    [[gnu::always_inline]] void Put(char kind, const void* value, size_t size)
    {
        const GfxPayloadItem& item = Next(kind);
        uint8_t* destination;
        if (item.record >= 0 && m_Record != nullptr)
            destination = m_Record + item.offset;
        else if (item.kind != 0)
            destination = static_cast<uint8_t*>(m_Ring.ReserveWrite(item.size, item.align));
        else
            destination =
                static_cast<uint8_t*>(m_Ring.ReserveWrite(static_cast<uint32_t>(size), size >= 8 ? 8 : 4));
        std::memcpy(destination, value, size);
    }
    const GfxPayloadItem& Mismatch(char kind);

    BlockingRingBuffer& m_Ring;
    const GfxCommandLayout* m_Layout;
    uint8_t* m_Record = nullptr;
    int m_Next = 0;
};

// Reads one command's payload (after its identifier) from a ring buffer, item
// by item. Values are copied out; records and arrays are answered in place.
class GfxCommandReader
{
public:
    GfxCommandReader(BlockingRingBuffer& ring, uint32_t id) : m_Ring(ring), m_Layout(FindGfxCommandLayout(id))
    {
    }

    [[gnu::always_inline]] uint32_t U32() { return Get<uint32_t>('u'); }
    [[gnu::always_inline]] int32_t I32() { return Get<int32_t>('i'); }
    [[gnu::always_inline]] float F32() { return Get<float>('f'); }
    [[gnu::always_inline]] bool ByteFlag() { return Get<uint8_t>('b') != 0; }
    [[gnu::always_inline]] uint8_t Byte() { return Get<uint8_t>('c'); }
    [[gnu::always_inline]] void* Ptr() { return Get<void*>('p'); }
    [[gnu::always_inline]] uint64_t U64() { return Get<uint64_t>('q'); }
    // The 64 bytes of a matrix, in place.
    [[gnu::always_inline]] const float* Matrix() { return static_cast<const float*>(Take('m', 64)); }
    const void* Opaque();
    void SkipItem();
    [[gnu::always_inline]] const void* BeginRecord()
    {
        const GfxPayloadItem& item = Next('{');
        m_Record = static_cast<const uint8_t*>(m_Ring.ReserveRead(item.size, item.align));
        return m_Record;
    }
    [[gnu::always_inline]] const void* Array(uint32_t count)
    {
        const GfxPayloadItem& item = Next('[');
        return m_Ring.ReserveRead(count * item.size, item.align);
    }
    void Variable(char kind);
    const char* Chars(uint32_t lengthWithZero);
    BlockingRingBuffer& Ring() { return m_Ring; }

private:
    template <class T> [[gnu::always_inline]] T Get(char kind)
    {
        T value;
        std::memcpy(&value, Take(kind, sizeof(T)), sizeof(T));
        return value;
    }
    [[gnu::always_inline]] const GfxPayloadItem& Next(char kind)
    {
        if (m_Layout != nullptr && m_Next < m_Layout->itemCount && m_Layout->items[m_Next].kind == kind)
            return m_Layout->items[m_Next++];
        return Mismatch(kind);
    }
    [[gnu::always_inline]] const void* Take(char kind, size_t size)
    {
        const GfxPayloadItem& item = Next(kind);
        if (item.record >= 0 && m_Record != nullptr)
            return m_Record + item.offset;
        if (item.kind != 0)
            return m_Ring.ReserveRead(item.size, item.align);
        return m_Ring.ReserveRead(static_cast<uint32_t>(size), size >= 8 ? 8 : 4);
    }
    const GfxPayloadItem& Mismatch(char kind);

    BlockingRingBuffer& m_Ring;
    const GfxCommandLayout* m_Layout;
    const uint8_t* m_Record = nullptr;
    int m_Next = 0;
};
