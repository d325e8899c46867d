#pragma once

#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/ConcurrentAddressSet.h"

// Plain system blocks for the NewDelete label. The system heap cannot tell
// safely whether an arbitrary pointer starts one of its blocks, so this
// allocator records the start of every block it hands out; Contains and
// GetPtrSize then never touch memory they do not own. No statistics.
//
// Threads: any, without a lock (the address set is lock-free).
class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name);

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* ptr, size_t size, int alignment) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) const override;

protected:
    // Enters a block in the set of this allocator's blocks; false when the set
    // cannot hold it.
    virtual bool RecordBlock(void* ptr);

private:
    void* Record(void* ptr);

    ConcurrentAddressSet m_Blocks;
};
