/*
 * Sets the contract that the heaps implement and holds the counters they report. Allocation,
 * reallocation, freeing and ownership queries are pure virtual, while the statistics getters
 * default to the protected counters, which a derived allocator keeps up to date itself. The
 * counters are plain fields without a lock, so a heap that serves several threads has to update
 * them under its own.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Utilities/NonCopyable.h"

// The interface behind every memory label. Allocators keep their own
// statistics; the base class only stores them.
class BaseAllocator : public NonCopyable
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator() {}

    virtual void* Allocate(size_t size, int alignment) = 0;
    virtual void* Reallocate(void* ptr, size_t size, int alignment) = 0;
    virtual void Deallocate(void* ptr) = 0;
    // Frees the block when it is this allocator's own and says whether it was.
    virtual bool TryDeallocate(void* ptr);
    virtual bool Contains(const void* ptr) = 0;
    virtual size_t GetPtrSize(const void* ptr) const = 0;
    virtual bool IsUsableOnThisThread() const { return true; }
    virtual bool VerifyHeap() { return true; }

    virtual size_t GetUsedBytes() const { return m_UsedBytes; }
    virtual size_t GetReservedBytes() const { return m_ReservedBytes; }
    virtual size_t GetPeakUsedBytes() const { return m_PeakUsedBytes; }
    virtual size_t GetOverheadBytes() const { return m_OverheadBytes; }
    virtual int GetAllocationCount() const { return m_AllocationCount; }

    virtual void ThreadInitialize(BaseAllocator*) {}
    virtual void ThreadCleanup() {}
    virtual void MaintainBetweenFrames(int) {}

    const char* GetName() const { return m_Name; }
    int GetAllocatorIndex() const { return m_AllocatorIndex; }

protected:
    void RegisterAllocation(size_t size, size_t overhead)
    {
        m_UsedBytes += size;
        m_OverheadBytes += overhead;
        ++m_AllocationCount;
        if (m_UsedBytes > m_PeakUsedBytes)
            m_PeakUsedBytes = m_UsedBytes;
    }
    // The size and overhead must equal those registered for the block, as both counters are
    // unsigned and would wrap below zero.
    void RegisterDeallocation(size_t size, size_t overhead)
    {
        m_UsedBytes -= size;
        m_OverheadBytes -= overhead;
        --m_AllocationCount;
    }
    // For code that changes m_UsedBytes directly: call it while the new size is already added and
    // the old one not yet subtracted.
    void UpdatePeak()
    {
        if (m_UsedBytes > m_PeakUsedBytes)
            m_PeakUsedBytes = m_UsedBytes;
    }

    const char* m_Name;
    int32_t m_AllocatorIndex;
    int32_t m_AllocationCount = 0;
    size_t m_UsedBytes = 0;
    // The register helpers leave this alone; the derived allocator adjusts it when it takes or
    // returns memory.
    size_t m_ReservedBytes = 0;
    size_t m_PeakUsedBytes = 0;
    size_t m_OverheadBytes = 0;
};
