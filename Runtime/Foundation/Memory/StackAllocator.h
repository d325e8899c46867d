#pragma once

#include "Runtime/Foundation/Memory/AllocatorPoisoning.h"
#include "Runtime/Foundation/Memory/BaseAllocator.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// A last-in-first-out arena over one system block, owned by one thread.
// Every allocation carries a 16-byte header: the previous allocation's user
// pointer, (size << 1) | freed, and the distance back to the top as it stood
// before the allocation. Freeing the topmost allocation also
// releases every freed allocation directly beneath it; freeing any other one
// only marks it. What does not fit goes to the TempJobAlloc allocator.
//
// Statistics: used bytes, count and overhead cover the block only; the peak
// is that of the used bytes.
//
// Threads: used by its own thread only; no lock.
class StackAllocator : public BaseAllocator
{
public:
    StackAllocator(size_t blockSize, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* ptr, size_t size, int alignment) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) const override;
    void MaintainBetweenFrames(int flag) override;
    size_t GetUsedBytes() const override { return static_cast<size_t>(m_Tally & kTallyUsedMask); }
    int GetAllocationCount() const override { return static_cast<int>(m_Tally >> kTallyCountShift); }
    // 16 bytes of header per allocation in the block.
    size_t GetOverheadBytes() const override
    {
        return static_cast<size_t>(GetAllocationCount()) * sizeof(Header);
    }

    // The in-block part of Allocate: nullptr when the request does not fit
    // (the caller then overflows). alignment is a power of two.
    void* AllocateInBlock(size_t size, size_t alignment);

    // The temporary label's inline path: a request of 1 to 2^31 - 1 bytes at
    // alignment 16 that fits the block is placed exactly where Allocate would
    // place it; false leaves everything else to the full path.
    bool TryAllocateFast(size_t size, void*& result)
    {
        if (size - 1 >= kMaxStackAllocationSize - 1)
            return false;
        const uintptr_t header = m_NextHeader;
        const uintptr_t next = header + ((size + sizeof(Header) + 15) & ~uintptr_t(15));
        if (next > m_FastEnd)
            return false;
        const uintptr_t user = header + sizeof(Header);
        UnpoisonAllocatorMemory(reinterpret_cast<void*>(header), sizeof(Header) + size);
        WriteHeader(reinterpret_cast<Header*>(header), static_cast<uint32_t>(size), sizeof(Header));
        m_LastAllocation = reinterpret_cast<void*>(user);
        m_NextHeader = next;
        CountAllocation(size);
        result = reinterpret_cast<void*>(user);
        return true;
    }
    // Frees ptr when it is the topmost allocation (the LIFO case), inline;
    // false leaves every other block to TryDeallocate.
    bool ReleaseIfTop(void* ptr)
    {
        if (ptr != m_LastAllocation || ptr == nullptr)
            return false;
        ReleaseTop(ptr);
        return true;
    }

    // Meant for an empty stack: the block is resized in place or moved.
    void SetBlockSize(size_t bytes);
    size_t GetBlockSize() const { return m_BlockSize; }
    const void* GetLastAllocation() const { return m_LastAllocation; }
    size_t GetOverflowUsedBytes() const { return m_OverflowUsedBytes; }
    size_t GetOverflowPeakBytes() const { return m_OverflowPeakBytes; }

private:
    struct Header
    {
        void* previous;
        uint32_t sizeAndFreed;
        // The distance from the user pointer back to where the next header
        // would have gone before this allocation (the top rounded up to 16):
        // releasing the block puts that place back without reading below.
        uint32_t topDistance;
    };
    static_assert(sizeof(Header) == 16, "stack allocation header");

    static Header* HeaderOf(const void* ptr)
    {
        return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(ptr)) - sizeof(Header));
    }
    static size_t SizeOf(const void* ptr) { return HeaderOf(ptr)->sizeAndFreed >> 1; }
    static constexpr size_t kMaxStackAllocationSize = size_t(1) << 31;
    static constexpr int kTallyCountShift = 40;
    static constexpr uint64_t kTallyCountUnit = uint64_t(1) << kTallyCountShift;
    static constexpr uint64_t kTallyUsedMask = kTallyCountUnit - 1;
    static constexpr uint64_t kTallyMaxCount = (uint64_t(1) << (64 - kTallyCountShift)) - 1;
    static constexpr size_t kMaxFastBlockSize = size_t(1) << 29;
    static char* AlignUp(char* ptr, size_t alignment)
    {
        return reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(ptr) + alignment - 1) & ~(alignment - 1));
    }
    static size_t AlignUp(size_t value, size_t alignment)
    {
        return (value + alignment - 1) & ~(alignment - 1);
    }
    bool InBlock(const void* ptr) const
    {
        return static_cast<const char*>(ptr) >= m_Block &&
               static_cast<const char*>(ptr) < m_Block + m_BlockSize;
    }
    char* Top() const
    {
        return m_LastAllocation ? static_cast<char*>(m_LastAllocation) + SizeOf(m_LastAllocation) : m_Block;
    }
    BaseAllocator* OverflowAllocator() const;
    // The size word and the top distance go in one store.
    void WriteHeader(Header* header, uint32_t size, uint32_t topDistance)
    {
        header->previous = m_LastAllocation;
        const uint64_t words = static_cast<uint64_t>(size << 1) | (static_cast<uint64_t>(topDistance) << 32);
        static_assert(offsetof(Header, topDistance) == offsetof(Header, sizeAndFreed) + 4 &&
                          std::endian::native == std::endian::little,
                      "header word order");
        memcpy(&header->sizeAndFreed, &words, sizeof(words));
    }
    void CountAllocation(size_t size)
    {
        m_Tally += size + kTallyCountUnit;
        const size_t used = m_Tally & kTallyUsedMask;
        if (used > m_PeakUsedBytes)
            m_PeakUsedBytes = used;
    }
    // Releases the topmost block and, when blocks beneath it were freed out
    // of order, those too.
    void ReleaseTop(void* ptr)
    {
        // The released header lies above the top from here on and is
        // written anew before anything reads it: its freed flag need not be set.
        Header* header = HeaderOf(ptr);
        const uint32_t word = header->sizeAndFreed;
        m_Tally -= (word >> 1) + kTallyCountUnit;
        m_LastAllocation = header->previous;
        m_NextHeader = reinterpret_cast<uintptr_t>(ptr) - header->topDistance;
        if (m_MarkedCount != 0)
            ReleaseMarkedBeneath();
        if constexpr (kAllocatorPoisoning)
        {
            char* oldTop = static_cast<char*>(ptr) + (word >> 1);
            PoisonAllocatorMemory(Top(), static_cast<size_t>(oldTop - Top()));
        }
    }
    void ReleaseBlock(void* ptr);
    void ReleaseMarkedBeneath();
    // Puts the fast path's view (next header place, usable end) in line with
    // the block and the last allocation.
    void ResetFastView();
    // An allocation resized in place now ends at ptr + size.
    void MovedEnd(void* ptr, size_t size);
    void DeallocateOverflow(void* ptr);

    char* m_Block;
    size_t m_BlockSize;
    void* m_LastAllocation = nullptr;
    // Where the header of a 16-aligned request goes: the top rounded up to 16.
    uintptr_t m_NextHeader = 0;
    // The block end rounded down to 16: a 16-aligned request must end by it.
    uintptr_t m_FastEnd = 0;
    // Blocks below the top freed out of order and not yet released.
    int32_t m_MarkedCount = 0;
    // The block's used bytes (low 40 bits) and allocation count (high 24
    // bits) in one word, so that each allocation and release updates one
    // counter. The block stays below 2^40 bytes and the count below 2^24
    // (a fuller stack overflows, and only blocks below 512 MiB take the
    // inline path, which cannot exceed the count on its own).
    uint64_t m_Tally = 0;
    size_t m_OverflowUsedBytes = 0;
    size_t m_OverflowPeakBytes = 0;
};
