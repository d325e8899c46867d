/*
 * Builds the command table from one row list and parses the rows' layout strings into payload
 * items that writers, readers and the decoder follow. The list is expanded twice, into command
 * facts and into handled flags, and compile-time checks hold its identifiers to an unbroken
 * sequence, so that a lookup is a subtraction and a range check. The layouts are parsed together
 * on first use and stay unchanged afterwards. A malformed layout ends the program, whereas a
 * writer or reader that departs from its layout is only logged.
 */
#include "Runtime/Gfx/Threaded/GfxCommandTable.h"

#include <cstdio>
#include <cstdlib>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Threads/BlockingRingBuffer.h"

namespace
{
const GfxCommandInfo kRows[] = {
#define ORVEX_GFX_COMMAND(id, name, when, publish, waits, layout, family)                                    \
    {id, #name, kGfxSent##when, publish, waits, layout},
#define ORVEX_GFX_UNUSED(id) {id, "", kGfxSentNever, false, false, ""},
#include "Runtime/Gfx/Threaded/GfxCommandRows.inc"
#undef ORVEX_GFX_COMMAND
#undef ORVEX_GFX_UNUSED
};
// Whether a row carries a command, by identifier minus kGfxCmdFirst.
constexpr bool kHandled[] = {
#define ORVEX_GFX_COMMAND(...) true,
#define ORVEX_GFX_UNUSED(id) false,
#include "Runtime/Gfx/Threaded/GfxCommandRows.inc"
#undef ORVEX_GFX_COMMAND
#undef ORVEX_GFX_UNUSED
};
constexpr int kRowCount = static_cast<int>(sizeof(kRows) / sizeof(kRows[0]));
// A row added to the list without moving the last identifier, or the reverse, stops the build
// here.
static_assert(kRowCount == kGfxCmdLast - kGfxCmdFirst + 1);
static_assert(sizeof(kHandled) == sizeof(kRows) / sizeof(kRows[0]));

// The list holds every identifier once, in order, so that an identifier's
// row is found by its distance from the first.
constexpr bool IdentifiersFollowEachOther()
{
    for (uint32_t i = 0; i < sizeof(GfxCommandRowList::kIds) / sizeof(uint32_t); ++i)
        if (GfxCommandRowList::kIds[i] != kGfxCmdFirst + i)
            return false;
    return true;
}
static_assert(IdentifiersFollowEachOther(), "the command list skips or repeats an identifier");

// Leaves the cursor on the first character that is not a digit. Without digits the result is 0 and
// the cursor stays, so a missing number reads as 0. Signs are not understood.
int ParseNumber(const char*& cursor)
{
    int value = 0;
    while (*cursor >= '0' && *cursor <= '9')
        value = value * 10 + (*cursor++ - '0');
    return value;
}

// Rounds up to a multiple of `alignment`, which must not be 0: 37 at alignment 4 gives 40. The
// result is cut to 16 bits, the width of the item sizes and offsets.
uint16_t RoundUp(uint32_t value, uint32_t alignment)
{
    return static_cast<uint16_t>((value + alignment - 1) / alignment * alignment);
}

// Does not return, so the parser needs no error path after calling it.
void Fail(const GfxCommandInfo& info, const char* what)
{
    char message[160];
    std::snprintf(message, sizeof(message), "Gfx command table: bad layout of %u (%s)", info.id, what);
    ErrorString(message);
    std::abort();
}

// Reads the layout string from left to right, one item per code letter, with its numbers and
// suffixes behind it. `record` is the item index of the open record, or -1 outside one. `layout`
// must come in fresh, since items and values are counted up from what it holds.
void ParseLayout(const GfxCommandInfo& info, GfxCommandLayout& layout)
{
    layout.info = &info;
    const char* cursor = info.layout;
    int record = -1;
    uint32_t recordOffset = 0;
    uint32_t recordAlign = 1;
    while (*cursor != 0)
    {
        char code = *cursor++;
        if (code == '}')
        {
            // The size and alignment of a record are known only once its members are, so they are
            // written back into its '{' item. For "{up}" the 'u' lies at 0, the 'p' is moved from
            // 4 to 8, and the record gets size 16 and alignment 8. The closing brace makes no
            // item.
            GfxPayloadItem& rec = layout.items[record];
            rec.align = static_cast<uint8_t>(recordAlign < 4 ? 4 : recordAlign);
            rec.size = RoundUp(recordOffset, rec.align);
            record = -1;
            continue;
        }
        if (layout.itemCount == kGfxMaxPayloadItems)
            Fail(info, "too many items");
        GfxPayloadItem& item = layout.items[layout.itemCount];
        item.kind = code;
        // Set before the '{' case changes `record`, so an opening item itself counts as outside
        // any record.
        item.record = static_cast<int16_t>(record);
        switch (code)
        {
        case 'u':
        case 'i':
        case 'f':
        case 'b':
            item.size = 4;
            item.align = 4;
            break;
        case 'c':
            item.size = 1;
            item.align = 1;
            break;
        case 'p':
        case 'q':
            item.size = 8;
            item.align = 8;
            break;
        case 'm':
            item.size = 64;
            item.align = 4;
            break;
        case 'r':
            // The number after the letter is the size in bytes: "r36" is 36 bytes at alignment 4.
            // 'R' differs only in its alignment of 8.
            item.size = static_cast<uint16_t>(ParseNumber(cursor));
            item.align = 4;
            break;
        case 'R':
            item.size = static_cast<uint16_t>(ParseNumber(cursor));
            item.align = 8;
            break;
        case '{':
            if (record >= 0)
                Fail(info, "nested record");
            // Names this very item, because itemCount goes up only at the end of the loop.
            record = layout.itemCount;
            recordOffset = 0;
            recordAlign = 1;
            break;
        case '[':
            // The form is size, alignment and the index of the count value: "[16:8#1]" means
            // 16-byte elements at alignment 8, as many as value 1 says.
            item.size = static_cast<uint16_t>(ParseNumber(cursor));
            if (*cursor++ != ':')
                Fail(info, "array");
            item.align = static_cast<uint8_t>(ParseNumber(cursor));
            if (*cursor++ != '#')
                Fail(info, "array count");
            item.countValue = static_cast<int8_t>(ParseNumber(cursor));
            if (*cursor++ != ']')
                Fail(info, "array end");
            break;
        case 'D':
        case 'S':
        case 'Z':
            // The number after '#' is the index of an earlier value that holds the size, not the
            // size itself.
            if (*cursor++ != '#')
                Fail(info, "block size");
            item.countValue = static_cast<int8_t>(ParseNumber(cursor));
            break;
        case '*':
            break;
        default:
            Fail(info, "unknown code");
        }
        // Suffixes.
        for (;;)
        {
            // Suffixes may come in any order. "D#0x16@1?2" takes value 0 times 16 as its size, the
            // lowest bit of value 1 as the by-address flag, and is present only when value 2 is
            // not 0.
            if (*cursor == 'x')
                item.multiplier = static_cast<uint8_t>(ParseNumber(++cursor));
            else if (*cursor == '@')
                item.flagValue = static_cast<int8_t>(ParseNumber(++cursor));
            else if (*cursor == '?')
                item.conditionValue = static_cast<int8_t>(ParseNumber(++cursor));
            else
                break;
        }
        // Only scalars get a value number, counted in layout order both inside and outside
        // records. The indices behind '#', '@' and '?' refer to this numbering, so a scalar
        // inserted into a layout shifts those after it.
        if (code == 'u' || code == 'i' || code == 'f' || code == 'b' || code == 'c' || code == 'p' ||
            code == 'q')
            item.valueIndex = static_cast<int8_t>(layout.valueCount++);
        if (record >= 0 && code != '{')
        {
            // Members are placed as in a C struct: padded to their own alignment, with the largest
            // alignment passed on to the record.
            recordOffset = RoundUp(recordOffset, item.align);
            item.offset = static_cast<uint16_t>(recordOffset);
            recordOffset += item.size;
            if (item.align > recordAlign)
                recordAlign = item.align;
        }
        ++layout.itemCount;
    }
    if (record >= 0)
        Fail(info, "open record");
}

struct Layouts
{
    GfxCommandLayout layouts[kRowCount];
    Layouts()
    {
        for (int i = 0; i < kRowCount; ++i)
        {
            // Lookups go by position, so a row in the wrong place would give one command the
            // layout of another.
            if (kRows[i].id != static_cast<uint32_t>(kGfxCmdFirst + i))
                Fail(kRows[i], "rows out of order");
            ParseLayout(kRows[i], layouts[i]);
        }
    }
};

const Layouts& GetLayouts()
{
    // A local static is built once, on the first call, even when several threads arrive together.
    // A bad row therefore shows up at the first layout lookup, not at program start.
    static const Layouts layouts;
    return layouts;
}

// Reports and lets the caller go on. Without a layout the identifier prints as 0, and an index
// past the last item prints the table's kind as '-'.
void Mismatch(const GfxCommandLayout* layout, int index, char kind)
{
    char message[200];
    std::snprintf(message, sizeof(message),
                  "Gfx command %u: payload item %d used as '%c', the table says '%c'",
                  layout != nullptr ? layout->info->id : 0u, index, kind,
                  layout != nullptr && index < layout->itemCount ? layout->items[index].kind : '-');
    ErrorString(message);
}
} // namespace

// Rings of 16384 bytes or more, and buffers in another mode, use chunks of 4096. A smaller ring
// uses a quarter of its size, rounded down to a multiple of 4 but at least 4: 1000 bytes give 248.
// A chunk thus stays well below the size of a small ring.
uint32_t GetGfxStreamChunkSize(const BlockingRingBuffer& ring)
{
    if (ring.GetMode() != BlockingRingBuffer::Ring || ring.GetSize() >= 4 * 4096)
        return 4096;
    const uint32_t quarter = ring.GetSize() / 4 / 4 * 4;
    return quarter < 4 ? 4 : quarter;
}

const GfxCommandInfo* GetGfxCommandInfo(uint32_t id)
{
    // The subtraction is unsigned, so an identifier below the first wraps to a huge number and
    // fails the same test as one above the last.
    if (id - kGfxCmdFirst >= static_cast<uint32_t>(kRowCount))
        return nullptr;
    return &kRows[id - kGfxCmdFirst];
}

const GfxCommandLayout* GetGfxCommandLayout(uint32_t id)
{
    if (id - kGfxCmdFirst >= static_cast<uint32_t>(kRowCount))
        return nullptr;
    return &GetLayouts().layouts[id - kGfxCmdFirst];
}

// Points to the first of kRowCount layouts in identifier order, rows without a command included.
const GfxCommandLayout* GetGfxCommandLayouts()
{
    return GetLayouts().layouts;
}

// Tells rows that carry a command from those that merely hold a place; the other lookups return an
// entry for both.
bool IsGfxCommandHandled(uint32_t id)
{
    if (id - kGfxCmdFirst >= static_cast<uint32_t>(kRowCount))
        return false;
    return kHandled[id - kGfxCmdFirst];
}

// ---------------------------------------------------------------------------

const GfxPayloadItem& GfxCommandWriter::Mismatch(char kind)
{
    // Gives the caller a default item to refer to, static so that the reference outlives the call.
    static const GfxPayloadItem kNone;
    ::Mismatch(m_Layout, m_Next, kind);
    return kNone;
}

// Steps over an item without writing anything for it. At the end of the layout, or without one, it
// does nothing.
void GfxCommandWriter::SkipItem()
{
    if (m_Layout != nullptr && m_Next < m_Layout->itemCount)
        ++m_Next;
}

void GfxCommandWriter::Variable(char kind)
{
    Next(kind);
}

// `lengthWithZero` counts the closing zero and must be at least 1, as the copy takes one byte
// less. "abc" is passed with 4. The zero is written here, so `text` itself need not end in one.
void GfxCommandWriter::Chars(const char* text, uint32_t lengthWithZero)
{
    Next('Z');
    char* destination = static_cast<char*>(m_Ring.ReserveWrite(lengthWithZero, 4));
    std::memcpy(destination, text, lengthWithZero - 1);
    destination[lengthWithZero - 1] = 0;
}

// ---------------------------------------------------------------------------

const GfxPayloadItem& GfxCommandReader::Mismatch(char kind)
{
    static const GfxPayloadItem kNone;
    ::Mismatch(m_Layout, m_Next, kind);
    return kNone;
}

// Takes the kind from the table, so a caller need not know whether its bytes are an 'r' or an 'R'
// item. Any other kind, or no item at all, is requested as 'r'.
const void* GfxCommandReader::Opaque()
{
    char kind = m_Layout != nullptr && m_Next < m_Layout->itemCount ? m_Layout->items[m_Next].kind : 'r';
    return Take(kind == 'R' ? 'R' : 'r', 4);
}

void GfxCommandReader::SkipItem()
{
    if (m_Layout != nullptr && m_Next < m_Layout->itemCount)
        ++m_Next;
}

void GfxCommandReader::Variable(char kind)
{
    Next(kind);
}

// Needs the same length the writer gave, closing zero included. The pointer comes straight from
// the ring's reservation, so copy the text if it must outlive the release.
const char* GfxCommandReader::Chars(uint32_t lengthWithZero)
{
    Next('Z');
    return static_cast<const char*>(m_Ring.ReserveRead(lengthWithZero, 4));
}
