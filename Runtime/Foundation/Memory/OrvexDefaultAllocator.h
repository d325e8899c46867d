#pragma once

#include "Runtime/Foundation/Memory/AddressRegionTable.h"
#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Threads/Mutex.h"

// The system heap with a header per block, statistics, and an address table
// that answers whether a block is this allocator's own without touching it.
//
// Threads: any. The statistics and the table change under m_Mutex, which
// Contains takes too; the system heap does its own locking.
template <class LLAlloc>
class OrvexDefaultAllocator : public BaseAllocator
{
public:
    explicit OrvexDefaultAllocator(const char* name);

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* ptr, size_t size, int alignment) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) const override;

    // Bookkeeping bytes per block: the header word and the worst alignment padding.
    static constexpr size_t kBlockOverhead = 23;

private:
    bool RegisterBlock(void* user, size_t size);
    void UnregisterBlock(void* user, size_t size);
    void UnregisterBlockLocked(void* user, size_t size);

    AddressRegionTable m_Table;
    Mutex m_Mutex;
};
