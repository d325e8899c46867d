#pragma once

#include <cstddef>

// The system heap, as the heap allocators see it.
//
// Large regions (kMinRetainedRegion bytes and up) are not returned to the
// system at once when freed: up to kMaxRetainedRegions of them, at most
// kMaxRetainedBytes together, stay mapped, and the next large request that
// one of them fits (with at most a quarter to spare) takes it back. A large
// buffer freed and asked for again (a download body, a decoded image) then
// lands in resident pages instead of faulting in and zeroing fresh ones; a
// large block grown (Realloc) moves into a retained region that fits its new
// size, when there is one, for the same reason. The oldest region goes first
// past the bounds; ReleaseRetainedRegions returns
// them all (the memory manager does at shutdown). A block grown within what
// its region holds stays where it is.
//
// A caller that expects a large block to grow (a download body whose length
// is announced, reserved in part up front) names the size it may reach with
// a GrowthRoom on its thread: while it lives, a large request takes a
// retained region that holds that size, when there is one, so the growth
// needs neither a copy nor fresh pages. Only regions already kept are used
// so: what is asked of the system stays the size requested. Retained regions belong to
// no allocator: freeing one takes it out of every allocator's statistics as
// before.
class LowLevelAllocator
{
public:
    static void* Malloc(size_t bytes);
    static void* Realloc(void* ptr, size_t bytes);
    // bytes, when not 0, is about the size asked for: it spares small blocks
    // the size look-up of the retention check.
    static void Free(void* ptr, size_t bytes = 0);
    // Zero-filled; null (with "Size overflow in allocator.") when count x size overflows.
    static void* CallocChecked(size_t count, size_t size);

    static constexpr size_t kMinRetainedRegion = size_t(4) << 20;
    static constexpr int kMaxRetainedRegions = 4;
    static constexpr size_t kMaxRetainedBytes = size_t(160) << 20;

    // While alive, large requests of this thread look for a retained region
    // that holds `bytes` (with at most a quarter to spare) first.
    class GrowthRoom
    {
    public:
        explicit GrowthRoom(size_t bytes);
        ~GrowthRoom();
        GrowthRoom(const GrowthRoom&) = delete;
        GrowthRoom& operator=(const GrowthRoom&) = delete;

    private:
        size_t m_Previous;
    };

    // Returns every retained region to the system.
    static void ReleaseRetainedRegions();
    static size_t GetRetainedBytes();
    static int GetRetainedCount();
};
