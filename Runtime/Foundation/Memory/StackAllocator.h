#pragma once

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
    bool InBlock(const void* ptr) const
    {
        return static_cast<const char*>(ptr) >= m_Block && static_cast<const char*>(ptr) < m_Block + m_BlockSize;
    }
    char* Top() const;
    BaseAllocator* OverflowAllocator() const;
    void ReleaseBlock(void* ptr);
    void DeallocateOverflow(void* ptr);

    char* m_Block;
    size_t m_BlockSize;
    void* m_LastAllocation = nullptr;
    size_t m_OverflowUsedBytes = 0;
    size_t m_OverflowPeakBytes = 0;
};
