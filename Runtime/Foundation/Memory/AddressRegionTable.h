#pragma once

#include <cstddef>
#include <cstdint>

// One bit per 16-byte granule of the user address space, set for the start
// of every block an allocator owns. A radix tree over the 48-bit address
// space: two levels for bits 40-47 and 32-39, then the 4 GB region's levels
// for bits 25-31, 18-24 and 13-17, and leaves of sixteen 32-bit words (bits
// 9-12 pick the word, 4-8 the bit). Every node counts its children; a node
// whose count drops to 0 is freed. Lookups never create or claim anything.
//
// Not thread-safe: the owner holds its lock around every call.
class AddressRegionTable
{
public:
    AddressRegionTable() = default;
    ~AddressRegionTable();
    AddressRegionTable(const AddressRegionTable&) = delete;
    AddressRegionTable& operator=(const AddressRegionTable&) = delete;

    // False when a node could not be allocated or the address lies beyond
    // the covered space. Node bytes created are added to `overhead`.
    bool Insert(const void* ptr, size_t& overhead);
    // Node bytes freed are taken off `overhead`.
    void Remove(const void* ptr, size_t& overhead);
    bool Contains(const void* ptr) const;

    static bool IsCovered(const void* ptr);

private:
    void* m_Root = nullptr;
};
