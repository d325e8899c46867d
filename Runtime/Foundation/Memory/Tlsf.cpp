/*
 * Carves allocations out of one memory area handed over by the caller, keeping free blocks in
 * lists sorted by size class, with two levels of bitmaps that find a fitting list without a
 * search. TlsfCreate lays the control data, one big free block and a closing sentinel into the
 * area. Allocation takes a block off its list, splits it and returns the tail; freeing merges a
 * block with its free neighbours before listing it again. All calls rely on two free blocks never
 * being adjacent and on a block being listed under its present size. There is no locking, so calls
 * on one control must not overlap.
 */
#include "Runtime/Foundation/Memory/Tlsf.h"

#include <cstdint>
#include <cstring>

namespace
{
// Header of every block. The payload follows it directly; the next block's
// header follows the payload. A zero-sized used block closes the area.
struct TlsfBlock
{
    // Null only for the first block of the area; it lets TlsfFree reach the block in front without
    // a search.
    TlsfBlock* prevPhys;
    // Payload bytes without the header. Sizes are multiples of the alignment, which leaves the low
    // bits spare for kFreeBit.
    size_t sizeAndFlags;
    // Only meaningful while the block is free; they are the first payload bytes.
    TlsfBlock* nextFree;
    // These links set the smallest payload: a block must be able to hold both once it is freed.
    TlsfBlock* prevFree;
};

constexpr size_t kHeaderSize = 16;
constexpr size_t kMinPayload = 16;
constexpr size_t kFreeBit = 1;
constexpr size_t kSizeMask = ~static_cast<size_t>(kTlsfAlignment - 1);
constexpr int kAlignLog2 = 4;
constexpr int kSecondLevelCount = 1 << kTlsfSecondLevelLog2;
constexpr int kFirstLevelShift = kTlsfSecondLevelLog2 + kAlignLog2;
constexpr size_t kSmallBlockSize = size_t(1) << kFirstLevelShift;
// Blocks below 2^39 bytes keep the first-level index inside a 32-bit map.
constexpr int kMaxFirstLevelLog2 = 39;
constexpr size_t kMaxBlockSize = size_t(1) << kMaxFirstLevelLog2;

static_assert(sizeof(TlsfBlock) == kHeaderSize + kMinPayload, "header plus free links");
} // namespace

struct TlsfControl
{
    TlsfBlock* first;
    // Just past the sentinel's header. The sentinel has no payload and so no room for free links;
    // it must stay marked used.
    char* areaEnd;
    int firstLevelCount;
    // Bit fl is set exactly when secondLevelBitmaps[fl] is not zero, and bit sl there exactly when
    // that list has a block. FindSuitable takes list heads on the strength of these bits alone.
    uint32_t firstLevelBitmap;
    uint32_t* secondLevelBitmaps;
    TlsfBlock** lists;
};

namespace
{
inline size_t BlockSize(const TlsfBlock* block)
{
    return block->sizeAndFlags & kSizeMask;
}
inline bool IsFree(const TlsfBlock* block)
{
    return (block->sizeAndFlags & kFreeBit) != 0;
}
inline void SetSize(TlsfBlock* block, size_t size, bool isFree)
{
    block->sizeAndFlags = size | (isFree ? kFreeBit : 0);
}
inline void* Payload(TlsfBlock* block)
{
    return reinterpret_cast<char*>(block) + kHeaderSize;
}
inline TlsfBlock* FromPayload(const void* ptr)
{
    return reinterpret_cast<TlsfBlock*>(const_cast<char*>(static_cast<const char*>(ptr)) - kHeaderSize);
}
inline TlsfBlock* NextPhys(TlsfBlock* block)
{
    return reinterpret_cast<TlsfBlock*>(reinterpret_cast<char*>(block) + kHeaderSize + BlockSize(block));
}

inline int HighestBit(size_t value)
{
    // The builtin is undefined for 0; callers pass sizes of at least kSmallBlockSize.
    return 63 - __builtin_clzll(value);
}
inline int LowestBit(uint32_t value)
{
    return __builtin_ctz(value);
}

// Finds the list a block of this size belongs to, rounding down. With a second-level log2 of 5,
// for example, 1000 has its highest bit at 9: 1000 >> 4 is 62, the XOR drops the leading bit and
// gives second level 30, and the first level is 9 - 8 = 1.
inline void MappingInsert(size_t size, int& firstLevel, int& secondLevel)
{
    // Small sizes are spaced linearly, one list for each 16-byte step, so a small request needs no
    // rounding up in MappingSearch.
    if (size < kSmallBlockSize)
    {
        firstLevel = 0;
        secondLevel = static_cast<int>(size >> kAlignLog2);
        return;
    }
    const int high = HighestBit(size);
    secondLevel = static_cast<int>(size >> (high - kTlsfSecondLevelLog2)) ^ kSecondLevelCount;
    firstLevel = high - (kFirstLevelShift - 1);
}

// Rounds up to the next class boundary, so every block of the chosen list fits.
inline void MappingSearch(size_t size, int& firstLevel, int& secondLevel)
{
    // Again with a log2 of 5: the list for 1024 to 1055 may hold a block too small for 1040, so
    // 1040 becomes 1071 and the search starts at the list from 1056.
    if (size >= kSmallBlockSize)
        size += (size_t(1) << (HighestBit(size) - kTlsfSecondLevelLog2)) - 1;
    MappingInsert(size, firstLevel, secondLevel);
}

inline TlsfBlock*& ListHead(TlsfControl* control, int firstLevel, int secondLevel)
{
    return control->lists[firstLevel * kSecondLevelCount + secondLevel];
}

// Must run before the block's size changes, since the list is worked out from the size. The free
// bit stays set; the caller settles the flags.
void RemoveFree(TlsfControl* control, TlsfBlock* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), fl, sl);
    if (block->prevFree)
        block->prevFree->nextFree = block->nextFree;
    if (block->nextFree)
        block->nextFree->prevFree = block->prevFree;
    TlsfBlock*& head = ListHead(control, fl, sl);
    if (head == block)
    {
        head = block->nextFree;
        if (head == nullptr)
        {
            control->secondLevelBitmaps[fl] &= ~(1u << sl);
            if (control->secondLevelBitmaps[fl] == 0)
                control->firstLevelBitmap &= ~(1u << fl);
        }
    }
}

void InsertFree(TlsfControl* control, TlsfBlock* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), fl, sl);
    TlsfBlock*& head = ListHead(control, fl, sl);
    block->prevFree = nullptr;
    block->nextFree = head;
    if (head)
        head->prevFree = block;
    head = block;
    control->firstLevelBitmap |= 1u << fl;
    control->secondLevelBitmaps[fl] |= 1u << sl;
}

// Returns the head of the first non-empty list whose blocks all fit, still linked, or nullptr. A
// block in the class just below may be passed over even if it would have fitted.
TlsfBlock* FindSuitable(TlsfControl* control, size_t size)
{
    int fl, sl;
    MappingSearch(size, fl, sl);
    // Rounding up can carry the request past the last level that exists.
    if (fl >= control->firstLevelCount)
        return nullptr;
    uint32_t secondMap = control->secondLevelBitmaps[fl] & (~0u << sl);
    if (secondMap == 0)
    {
        // Nothing left in this level, so any block of a higher level will do. The test avoids a
        // shift by 32, which is undefined.
        const uint32_t firstMap = fl + 1 < 32 ? control->firstLevelBitmap & (~0u << (fl + 1)) : 0;
        if (firstMap == 0)
            return nullptr;
        fl = LowestBit(firstMap);
        secondMap = control->secondLevelBitmaps[fl];
    }
    return ListHead(control, fl, LowestBit(secondMap));
}

// Splits `size` payload bytes off the front of a block; the rest becomes a
// new block right after it (returned, flags not yet set).
TlsfBlock* Split(TlsfBlock* block, size_t size)
{
    // The block must have at least `size` plus a header. The rest's size is computed while the
    // block still has its old one, and must be set before NextPhys can find the block behind it.
    TlsfBlock* rest = reinterpret_cast<TlsfBlock*>(static_cast<char*>(Payload(block)) + size);
    SetSize(rest, BlockSize(block) - size - kHeaderSize, false);
    rest->prevPhys = block;
    NextPhys(rest)->prevPhys = rest;
    SetSize(block, size, IsFree(block));
    return rest;
}

// Absorbs the (free, unlisted) block after `block` into it.
void Absorb(TlsfBlock* block, TlsfBlock* next)
{
    // The old header becomes payload: 64 and 48 bytes merge into 64 + 16 + 48 = 128. The flag of
    // the front block is kept.
    SetSize(block, BlockSize(block) + kHeaderSize + BlockSize(next), IsFree(block));
    NextPhys(block)->prevPhys = block;
}

// Gives back the tail of a used block when it is large enough to stand alone.
void TrimUsed(TlsfControl* control, TlsfBlock* block, size_t size)
{
    // For 32 wanted bytes a block of 64 is split, leaving 16 behind a new header, while one of 48
    // stays whole and the caller gets the surplus.
    if (BlockSize(block) < size + kHeaderSize + kMinPayload)
        return;
    TlsfBlock* rest = Split(block, size);
    TlsfBlock* after = NextPhys(rest);
    // Happens when a used block shrinks in place: the freed tail may touch a free block, and the
    // two must be merged.
    if (IsFree(after))
    {
        RemoveFree(control, after);
        Absorb(rest, after);
    }
    SetSize(rest, BlockSize(rest), true);
    InsertFree(control, rest);
}

inline size_t AdjustRequest(size_t size)
{
    // Tested before rounding so that the addition cannot wrap. 0 means refused and is unambiguous,
    // because a request for 0 bytes yields kMinPayload.
    if (size > kMaxBlockSize)
        return 0;
    const size_t adjusted = (size + kTlsfAlignment - 1) & kSizeMask;
    return adjusted < kMinPayload ? kMinPayload : adjusted;
}

// No block can be larger than the area, so the level of the area's own size is the highest one
// needed.
inline size_t FirstLevelCountFor(size_t bytes)
{
    int fl, sl;
    MappingInsert(bytes < kSmallBlockSize ? kSmallBlockSize : bytes, fl, sl);
    return static_cast<size_t>(fl) + 1;
}
} // namespace

size_t TlsfControlSize(size_t bytes)
{
    const size_t firstLevels = FirstLevelCountFor(bytes);
    const size_t raw = sizeof(TlsfControl) + firstLevels * sizeof(uint32_t) +
                       firstLevels * kSecondLevelCount * sizeof(TlsfBlock*);
    // Rounds up and adds one more alignment unit, which covers the padding TlsfCreate puts in
    // front of the list heads.
    return (raw + 2 * kTlsfAlignment - 1) & kSizeMask;
}

TlsfControl* TlsfCreate(void* memory, size_t bytes)
{
    if (memory == nullptr || (reinterpret_cast<uintptr_t>(memory) & (kTlsfAlignment - 1)) != 0)
        return nullptr;
    if (bytes > kMaxBlockSize)
        bytes = kMaxBlockSize;
    const size_t controlSize = TlsfControlSize(bytes);
    // Room for the control data, the first block's header with the smallest payload, and the
    // sentinel's header.
    if (bytes < controlSize + 2 * kHeaderSize + kMinPayload)
        return nullptr;

    char* base = static_cast<char*>(memory);
    TlsfControl* control = reinterpret_cast<TlsfControl*>(base);
    const int firstLevels = static_cast<int>(FirstLevelCountFor(bytes));
    control->firstLevelCount = firstLevels;
    control->firstLevelBitmap = 0;
    control->secondLevelBitmaps = reinterpret_cast<uint32_t*>(base + sizeof(TlsfControl));
    control->lists = reinterpret_cast<TlsfBlock**>(
        (reinterpret_cast<uintptr_t>(control->secondLevelBitmaps + firstLevels) + 7) & ~uintptr_t(7));
    memset(control->secondLevelBitmaps, 0, firstLevels * sizeof(uint32_t));
    memset(control->lists, 0, firstLevels * kSecondLevelCount * sizeof(TlsfBlock*));

    const size_t payload = (bytes - controlSize - 2 * kHeaderSize) & kSizeMask;
    TlsfBlock* first = reinterpret_cast<TlsfBlock*>(base + controlSize);
    first->prevPhys = nullptr;
    SetSize(first, payload, true);
    TlsfBlock* sentinel = NextPhys(first);
    sentinel->prevPhys = first;
    SetSize(sentinel, 0, false);
    control->first = first;
    control->areaEnd = reinterpret_cast<char*>(sentinel) + kHeaderSize;
    InsertFree(control, first);
    return control;
}

// The control data and blocks all lie in the caller's memory, which remains the caller's to
// release.
void TlsfDestroy(TlsfControl*) {}

void* TlsfAllocateAligned(TlsfControl* control, size_t alignment, size_t size)
{
    const size_t adjusted = AdjustRequest(size);
    if (adjusted == 0 || alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment > kMaxBlockSize)
        return nullptr;
    // A misaligned payload needs room in front for a free block of its own.
    const size_t gapMinimum = kHeaderSize + kMinPayload;
    const bool overAligned = alignment > kTlsfAlignment;
    // The largest possible gap is below alignment + gapMinimum, so `adjusted` bytes always remain
    // behind it.
    const size_t searchSize = overAligned ? adjusted + alignment + gapMinimum : adjusted;

    TlsfBlock* block = FindSuitable(control, searchSize);
    if (block == nullptr)
        return nullptr;
    RemoveFree(control, block);

    if (overAligned)
    {
        const uintptr_t payload = reinterpret_cast<uintptr_t>(Payload(block));
        uintptr_t aligned = (payload + alignment - 1) & ~(alignment - 1);
        // A gap too small for a block moves on to a later boundary. With alignment 64 and a
        // payload at 0x1030, 0x1040 leaves only 16 bytes, so 0x1080 is taken: the gap of 80
        // becomes a 64-byte free block plus the header of the returned one.
        if (aligned != payload && aligned - payload < gapMinimum)
            aligned = (payload + gapMinimum + alignment - 1) & ~(alignment - 1);
        const size_t gap = aligned - payload;
        if (gap != 0)
        {
            // The leading part stays free; its previous block is used, since
            // free neighbours are always merged.
            TlsfBlock* rest = Split(block, gap - kHeaderSize);
            SetSize(block, BlockSize(block), true);
            InsertFree(control, block);
            block = rest;
        }
    }
    SetSize(block, BlockSize(block), false);
    TrimUsed(control, block, adjusted);
    return Payload(block);
}

void TlsfFree(TlsfControl* control, void* ptr)
{
    if (ptr == nullptr)
        return;
    TlsfBlock* block = FromPayload(ptr);
    TlsfBlock* prev = block->prevPhys;
    if (prev != nullptr && IsFree(prev))
    {
        // Unlisted first, while its size still names its list. Absorb keeps the free flag of
        // `prev`, and `block` then stands for the merged whole.
        RemoveFree(control, prev);
        Absorb(prev, block);
        block = prev;
    }
    TlsfBlock* next = NextPhys(block);
    // The sentinel is marked used, so merging stops at the end of the area.
    if (IsFree(next))
    {
        RemoveFree(control, next);
        Absorb(block, next);
    }
    SetSize(block, BlockSize(block), true);
    InsertFree(control, block);
}

// Fetches, for writing, the headers a following TlsfFree is likely to change: the previous block
// and the list neighbours of a free next block. It alters nothing.
void TlsfPrefetchFreeNeighbours(const void* ptr)
{
    TlsfBlock* block = FromPayload(ptr);
    if (block->prevPhys != nullptr)
        __builtin_prefetch(block->prevPhys, 1);
    const TlsfBlock* next = NextPhys(block);
    if (IsFree(next))
    {
        if (next->nextFree != nullptr)
            __builtin_prefetch(next->nextFree, 1);
        if (next->prevFree != nullptr)
            __builtin_prefetch(next->prevFree, 1);
    }
}

// On failure returns nullptr and leaves the old block untouched. A size of 0 does not free; it
// shrinks to the smallest payload.
void* TlsfReallocateAligned(TlsfControl* control, void* ptr, size_t alignment, size_t size)
{
    if (ptr == nullptr)
        return TlsfAllocateAligned(control, alignment, size);
    const size_t adjusted = AdjustRequest(size);
    if (adjusted == 0)
        return nullptr;
    TlsfBlock* block = FromPayload(ptr);
    const size_t current = BlockSize(block);
    if ((reinterpret_cast<uintptr_t>(ptr) & (alignment - 1)) == 0)
    {
        if (adjusted <= current)
        {
            TrimUsed(control, block, adjusted);
            return ptr;
        }
        TlsfBlock* next = NextPhys(block);
        // Grows in place without copying; the next block's header counts as gained space too.
        // TrimUsed then returns what is not needed.
        if (IsFree(next) && current + kHeaderSize + BlockSize(next) >= adjusted)
        {
            RemoveFree(control, next);
            Absorb(block, next);
            TrimUsed(control, block, adjusted);
            return ptr;
        }
    }
    void* moved = TlsfAllocateAligned(control, alignment, size);
    if (moved == nullptr)
        return nullptr;
    // Copy before freeing, because TlsfFree writes list links into the first payload bytes.
    memcpy(moved, ptr, current < size ? current : size);
    TlsfFree(control, ptr);
    return moved;
}

// The usable size, which can exceed the size asked for through rounding and untrimmed tails.
size_t TlsfBlockSize(const void* ptr)
{
    return ptr ? BlockSize(FromPayload(ptr)) : 0;
}

// Returns the number of broken rules, 0 for a consistent heap. It checks the lists against the
// bitmaps, then walks the blocks in address order and compares both counts of free blocks.
int TlsfCheck(TlsfControl* control)
{
    int errors = 0;
    size_t listedFree = 0;
    for (int fl = 0; fl < control->firstLevelCount; ++fl)
    {
        const bool firstBit = (control->firstLevelBitmap >> fl) & 1u;
        if (firstBit != (control->secondLevelBitmaps[fl] != 0))
            ++errors;
        for (int sl = 0; sl < kSecondLevelCount; ++sl)
        {
            TlsfBlock* head = ListHead(control, fl, sl);
            const bool secondBit = (control->secondLevelBitmaps[fl] >> sl) & 1u;
            if (secondBit != (head != nullptr))
                ++errors;
            TlsfBlock* previous = nullptr;
            for (TlsfBlock* block = head; block != nullptr; block = block->nextFree)
            {
                ++listedFree;
                int blockFl, blockSl;
                MappingInsert(BlockSize(block), blockFl, blockSl);
                if (!IsFree(block) || blockFl != fl || blockSl != sl || block->prevFree != previous)
                    ++errors;
                previous = block;
            }
        }
    }

    size_t physicalFree = 0;
    TlsfBlock* previous = nullptr;
    TlsfBlock* block = control->first;
    while (reinterpret_cast<char*>(block) < control->areaEnd - kHeaderSize)
    {
        // A corrupted size must not lead the walk out of the area.
        if (reinterpret_cast<char*>(block) < reinterpret_cast<char*>(control->first))
            return errors + 1;
        if (block->prevPhys != previous)
            ++errors;
        if (IsFree(block))
        {
            ++physicalFree;
            if (previous != nullptr && IsFree(previous))
                ++errors;
            if (BlockSize(block) < kMinPayload)
                ++errors;
        }
        previous = block;
        block = NextPhys(block);
    }
    // The walk must land exactly on the sentinel; stepping over it means some size is wrong.
    if (reinterpret_cast<char*>(block) != control->areaEnd - kHeaderSize)
        ++errors;
    else if (BlockSize(block) != 0 || IsFree(block) || block->prevPhys != previous)
        ++errors;
    if (physicalFree != listedFree)
        ++errors;
    return errors;
}

void TlsfWalk(TlsfControl* control, TlsfWalker walker, void* user)
{
    // Only the sentinel has size 0. The next block is found after the walker returns, from the
    // current header, so the walker must leave that header intact.
    for (TlsfBlock* block = control->first; BlockSize(block) != 0; block = NextPhys(block))
        walker(Payload(block), BlockSize(block), !IsFree(block), user);
}
