#pragma once

#include "Runtime/Foundation/Memory/AllocatorPoisoning.h"
#include "Runtime/Foundation/Memory/BaseAllocator.h"

// A last-in-first-out arena over one system block, owned by one thread.
// Every allocation carries a 16-byte header: the previous allocation's user
// pointer and (size << 1) | freed. Freeing the topmost allocation also
// releases every freed allocation directly beneath it; freeing any other one
// only marks it. What does not fit goes to the TempJobAlloc allocator.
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

    // The in-block part of Allocate, inline for the temporary label's fast
    // path: nullptr when the request does not fit (the caller then takes the
    // full path, which overflows). alignment is a power of two.
    void* AllocateInBlock(size_t size, size_t alignment)
    {
        if (m_Block == nullptr || size >= kMaxStackAllocationSize)
            return nullptr;
        char* position = AlignUp(Top(), alignment);
        const size_t headerRoom = AlignUp(sizeof(Header), alignment);
        const size_t roomNeeded = AlignUp(size + headerRoom, alignment);
        char* end = m_Block + m_BlockSize;
        if (position > end || static_cast<size_t>(end - position) < roomNeeded)
            return nullptr;
        char* user = position + headerRoom;
        UnpoisonAllocatorMemory(HeaderOf(user), sizeof(Header) + size);
        Header* header = HeaderOf(user);
        header->previous = m_LastAllocation;
        header->sizeAndFreed = static_cast<uint32_t>(size << 1);
        header->unused = 0;
        m_LastAllocation = user;
        RegisterAllocation(size, sizeof(Header));
        return user;
    }
    // Frees ptr when it is the topmost allocation (the LIFO case), inline;
    // false leaves every other block to TryDeallocate.
    bool ReleaseIfTop(void* ptr)
    {
        if (ptr != m_LastAllocation || ptr == nullptr)
            return false;
        // ReleaseBlock for the topmost block, with its first step (the block
        // itself leaving the top) taken directly.
        Header* header = HeaderOf(ptr);
        const size_t size = header->sizeAndFreed >> 1;
        RegisterDeallocation(size, sizeof(Header));
        header->sizeAndFreed |= 1u;
        PoisonAllocatorMemory(ptr, size);
        char* oldTop = static_cast<char*>(ptr) + size;
        m_LastAllocation = header->previous;
        while (m_LastAllocation != nullptr && (HeaderOf(m_LastAllocation)->sizeAndFreed & 1u) != 0)
            m_LastAllocation = HeaderOf(m_LastAllocation)->previous;
        PoisonAllocatorMemory(Top(), static_cast<size_t>(oldTop - Top()));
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
        uint32_t unused;
    };
    static_assert(sizeof(Header) == 16, "stack allocation header");

    static Header* HeaderOf(const void* ptr)
    {
        return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(ptr)) - sizeof(Header));
    }
    static size_t SizeOf(const void* ptr) { return HeaderOf(ptr)->sizeAndFreed >> 1; }
    static constexpr size_t kMaxStackAllocationSize = size_t(1) << 31;
    static char* AlignUp(char* ptr, size_t alignment)
    {
        return reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(ptr) + alignment - 1) & ~(alignment - 1));
    }
    static size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }
    bool InBlock(const void* ptr) const
    {
        return static_cast<const char*>(ptr) >= m_Block && static_cast<const char*>(ptr) < m_Block + m_BlockSize;
    }
    char* Top() const
    {
        return m_LastAllocation ? static_cast<char*>(m_LastAllocation) + SizeOf(m_LastAllocation) : m_Block;
    }
    BaseAllocator* OverflowAllocator() const;
    void ReleaseBlock(void* ptr)
    {
        Header* header = HeaderOf(ptr);
        RegisterDeallocation(header->sizeAndFreed >> 1, sizeof(Header));
        header->sizeAndFreed |= 1u;
        // The header stays readable while the block is below the top.
        PoisonAllocatorMemory(ptr, header->sizeAndFreed >> 1);
        if (ptr != m_LastAllocation)
            return;
        char* oldTop = Top();
        while (m_LastAllocation != nullptr && (HeaderOf(m_LastAllocation)->sizeAndFreed & 1u) != 0)
            m_LastAllocation = HeaderOf(m_LastAllocation)->previous;
        PoisonAllocatorMemory(Top(), static_cast<size_t>(oldTop - Top()));
    }
    void DeallocateOverflow(void* ptr);

    char* m_Block;
    size_t m_BlockSize;
    void* m_LastAllocation = nullptr;
    size_t m_OverflowUsedBytes = 0;
    size_t m_OverflowPeakBytes = 0;
};
