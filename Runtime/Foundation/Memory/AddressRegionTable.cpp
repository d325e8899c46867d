/*
 * Insert and Remove walk from the root through five inner levels to a leaf and record the address
 * of each link they pass. With those links PruneEmpty can free emptied nodes from the bottom up
 * and clear the pointers to them. Insert creates missing nodes on the way down, while Remove and
 * lookups stop at the first gap. New nodes are linked with release stores, which pair with the
 * acquire loads in FindLeaf.
 */
#include "Runtime/Foundation/Memory/AddressRegionTable.h"

#include "Runtime/Foundation/Memory/LowLevelAllocator.h"

#include <cstddef>

namespace
{
// shift is the lowest address bit a level looks at and bits how many it takes: {25, 7} uses bits
// 25-31 and so has 128 children.
struct Level
{
    int shift;
    int bits;
};
// Inner levels from the top; the leaves cover bits 4-12 (an 8 KiB span).
constexpr Level kLevels[] = {{40, 8}, {32, 8}, {25, 7}, {18, 7}, {13, 5}};
constexpr int kLevelCount = sizeof(kLevels) / sizeof(kLevels[0]);
constexpr int kAddressBits = 48;
constexpr int kLeafWords = 16;

// The array length depends on the level, so nodes are sized by InnerNodeBytes, not by sizeof
// alone.
struct InnerNode
{
    size_t count;
    void* children[];
};

// count is the number of set bits across the words; at 0 the leaf can be freed.
struct LeafNode
{
    uint32_t words[kLeafWords];
    size_t count;
};
static_assert(offsetof(LeafNode, words) == 0, "LeafContains reads a leaf's words from its start");

inline size_t InnerNodeBytes(int level)
{
    return sizeof(InnerNode) + (size_t(1) << kLevels[level].bits) * sizeof(void*);
}

// Address 0x12345670 takes children 0, 0, 9, 13 and 2 on levels 0 to 4, then word 11 and bit 7 of
// the leaf.
inline size_t ChildIndex(uintptr_t address, int level)
{
    return (address >> kLevels[level].shift) & ((uintptr_t(1) << kLevels[level].bits) - 1);
}
inline int LeafWord(uintptr_t address)
{
    return static_cast<int>((address >> 9) & 15);
}
inline uint32_t LeafBit(uintptr_t address)
{
    return 1u << ((address >> 4) & 31);
}

// Child links and leaf words are read without the lock when nodes are kept:
// stored whole, a new node published after its zeroed contents.
inline void* LoadChild(void* const* slot)
{
    return __atomic_load_n(slot, __ATOMIC_ACQUIRE);
}
inline void StoreChild(void** slot, void* node)
{
    __atomic_store_n(slot, node, __ATOMIC_RELEASE);
}
// Relaxed is enough for a bit: the word is stored whole, and a reader learns of the block through
// the caller's own ordering.
inline void StoreWord(uint32_t* word, uint32_t value)
{
    __atomic_store_n(word, value, __ATOMIC_RELAXED);
}

void FreeSubtree(void* node, int level)
{
    if (node == nullptr)
        return;
    // Level kLevelCount means a leaf, which has no children to visit. Inner nodes go after their
    // children, since the array is needed until then.
    if (level < kLevelCount)
    {
        InnerNode* inner = static_cast<InnerNode*>(node);
        for (size_t i = 0; i < (size_t(1) << kLevels[level].bits); ++i)
            FreeSubtree(inner->children[i], level + 1);
    }
    LowLevelAllocator::Free(node);
}
} // namespace

AddressRegionTable::~AddressRegionTable()
{
    FreeSubtree(m_Root, 0);
}

// Null passes this test, being aligned and below 2^48; 0x1008 fails because its low four bits are
// not 0.
bool AddressRegionTable::IsCovered(const void* ptr)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    return (address >> kAddressBits) == 0 && (address & 15) == 0;
}

namespace
{
inline size_t NodeCount(void* node, int level)
{
    return level < kLevelCount ? static_cast<InnerNode*>(node)->count : static_cast<LeafNode*>(node)->count;
}
inline size_t NodeBytes(int level)
{
    return level < kLevelCount ? InnerNodeBytes(level) : sizeof(LeafNode);
}

// Frees the empty nodes at the bottom of a path; a node counts its non-null children.
void PruneEmpty(void** const* slots, int depth, size_t& overhead)
{
    for (int level = depth - 1; level >= 0; --level)
    {
        void* node = *slots[level];
        // A node still in use keeps its parent's count above 0, so nothing higher up can be empty
        // either.
        if (NodeCount(node, level) != 0)
            return;
        // Both callers come here only when nodes are not kept, the mode in which lookups may not
        // run beside a writer.
        LowLevelAllocator::Free(node);
        overhead -= NodeBytes(level);
        StoreChild(slots[level], nullptr);
        // Must happen before the next turn, which reads this count to decide whether the parent
        // goes as well.
        if (level > 0)
            --static_cast<InnerNode*>(*slots[level - 1])->count;
    }
}
} // namespace

bool AddressRegionTable::Insert(const void* ptr, size_t& overhead)
{
    if (!IsCovered(ptr))
        return false;
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    void** slots[kLevelCount + 1];
    void** slot = &m_Root;
    for (int level = 0; level <= kLevelCount; ++level)
    {
        slots[level] = slot;
        if (*slot == nullptr)
        {
            // Zeroed memory is a valid empty node: null children, clear words and a count of 0.
            void* node = LowLevelAllocator::CallocChecked(1, NodeBytes(level));
            if (node == nullptr)
            {
                // slots[level] is still null, so pruning starts one level above it and takes back
                // the nodes this call created. Kept nodes stay, empty, and remain counted in
                // overhead.
                if (!m_KeepNodes)
                    PruneEmpty(slots, level, overhead);
                return false;
            }
            StoreChild(slot, node);
            overhead += NodeBytes(level);
            if (level > 0)
                ++static_cast<InnerNode*>(*slots[level - 1])->count;
        }
        if (level < kLevelCount)
            slot = &static_cast<InnerNode*>(*slot)->children[ChildIndex(address, level)];
    }
    LeafNode* leaf = static_cast<LeafNode*>(*slots[kLevelCount]);
    uint32_t& word = leaf->words[LeafWord(address)];
    // Inserting the same address twice returns true but counts once, so a single Remove clears it.
    if ((word & LeafBit(address)) == 0)
    {
        StoreWord(&word, word | LeafBit(address));
        ++leaf->count;
    }
    return true;
}

void AddressRegionTable::Remove(const void* ptr, size_t& overhead)
{
    if (!IsCovered(ptr))
        return;
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    void** slots[kLevelCount + 1];
    void** slot = &m_Root;
    for (int level = 0; level <= kLevelCount; ++level)
    {
        // A gap in the path means the address was never inserted or is already gone; nothing
        // changes.
        if (*slot == nullptr)
            return;
        slots[level] = slot;
        if (level < kLevelCount)
            slot = &static_cast<InnerNode*>(*slot)->children[ChildIndex(address, level)];
    }
    LeafNode* leaf = static_cast<LeafNode*>(*slots[kLevelCount]);
    uint32_t& word = leaf->words[LeafWord(address)];
    if ((word & LeafBit(address)) == 0)
        return;
    StoreWord(&word, word & ~LeafBit(address));
    --leaf->count;
    // The depth includes the leaf, so pruning starts there and moves up towards the root.
    if (!m_KeepNodes)
        PruneEmpty(slots, kLevelCount + 1, overhead);
}

// A misaligned ptr gives null even if its span has a leaf, so null alone does not show that the
// span is empty.
const void* AddressRegionTable::FindLeaf(const void* ptr) const
{
    if (!IsCovered(ptr))
        return nullptr;
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    const void* node = LoadChild(&m_Root);
    // Each child pointer is loaded once and then used, so a node linked meanwhile is either seen
    // complete or not at all.
    for (int level = 0; level < kLevelCount && node != nullptr; ++level)
        node = LoadChild(&static_cast<const InnerNode*>(node)->children[ChildIndex(address, level)]);
    return node;
}

bool AddressRegionTable::Contains(const void* ptr) const
{
    const void* leaf = FindLeaf(ptr);
    return leaf != nullptr && LeafContains(leaf, ptr);
}
