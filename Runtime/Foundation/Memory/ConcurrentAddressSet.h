#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// A set of 16-byte-aligned block addresses that any thread may query and
// change without a lock: a radix tree over the 48-bit address space with one
// bit per 16-byte granule (same shape as AddressRegionTable). Nodes are
// created on first use with a compare-and-swap and kept until the set is
// destroyed, so a lookup never races with a node being freed.
//
// A block's bit is set after the system handed the block out and cleared
// before it is handed back, so a bit is never set for memory that another
// thread may be allocating at the same address.
class ConcurrentAddressSet
{
public:
    ConcurrentAddressSet() = default;
    ~ConcurrentAddressSet();
    ConcurrentAddressSet(const ConcurrentAddressSet&) = delete;
    ConcurrentAddressSet& operator=(const ConcurrentAddressSet&) = delete;

    // False when the address lies beyond the covered space or a node could not be allocated.
    bool Insert(void* ptr);
    void Remove(const void* ptr);
    bool Contains(const void* ptr) const;

private:
    std::atomic<void*> m_Root{nullptr};
};
