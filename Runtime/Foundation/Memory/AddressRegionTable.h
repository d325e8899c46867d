#pragma once

#include <cstddef>
#include <cstdint>

// One bit per 16-byte granule of the user address space, set for the start
// of every block an allocator owns. A radix tree over the 48-bit address
// space: two levels for bits 40-47 and 32-39, then the 4 GB region's levels
// for bits 25-31, 18-24 and 13-17, and leaves of sixteen 32-bit words (bits
// 9-12 pick the word, 4-8 the bit). Every node counts its children; a node
// whose count drops to 0 is freed, unless nodes are kept (below). Lookups
// never create or claim anything.
//
// Threads: the owner holds its lock around Insert and Remove. With nodes
// kept, Contains may also run without the lock while another thread inserts
// or removes: nodes are published whole and never freed before the table
// is, so a lookup reads only live nodes, and it sees the bit of every block
// whose insertion happened before it.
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

    // With nodes kept: the leaf covering ptr's 8 KiB span, or null when the
    // table has none; a leaf found stays valid as long as the table, so a
    // caller may remember it for the span. LeafContains answers Contains.
    const void* FindLeaf(const void* ptr) const;
    static bool LeafContains(const void* leaf, const void* ptr)
    {
        // A leaf starts with its sixteen words: bits 9-12 pick the word, 4-8 the bit.
        const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
        const uint32_t word =
            __atomic_load_n(static_cast<const uint32_t*>(leaf) + ((address >> 9) & 15), __ATOMIC_RELAXED);
        return (address & 15) == 0 && (word & (1u << ((address >> 4) & 31))) != 0;
    }
    static constexpr int kLeafSpanShift = 13;

    // From here on emptied nodes stay until the table goes; call before the first Insert.
    void KeepNodes() { m_KeepNodes = true; }

    static bool IsCovered(const void* ptr);

private:
    void* m_Root = nullptr;
    bool m_KeepNodes = false;
};
