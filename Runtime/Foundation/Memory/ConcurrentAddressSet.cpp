/*
 * Stores one bit per 16-byte granule in a tree with five levels of pointer nodes above leaves of
 * 512 bits, so that one leaf covers 8 KiB of addresses. Insert, Remove and Contains share the walk
 * in FindLeaf, which creates missing nodes for Insert alone, and then change or read a single bit
 * atomically.
 */
#include "Runtime/Foundation/Memory/ConcurrentAddressSet.h"

#include "Runtime/Foundation/Memory/LowLevelAllocator.h"

namespace
{
struct Level
{
    int shift;
    int bits;
};
// The index fields follow one another without a gap: bits 40 to 47 pick the child of the root, and
// so on down to bits 13 to 17. The leaf uses bits 9 to 12 for the word and 4 to 8 for the bit.
constexpr Level kLevels[] = {{40, 8}, {32, 8}, {25, 7}, {18, 7}, {13, 5}};
constexpr int kLevelCount = sizeof(kLevels) / sizeof(kLevels[0]);
constexpr int kAddressBits = 48;
constexpr int kLeafWords = 16;

struct LeafNode
{
    std::atomic<uint32_t> words[kLeafWords];
};
static_assert(std::atomic<void*>::is_always_lock_free && std::atomic<uint32_t>::is_always_lock_free,
              "zero-filled memory must be a valid atomic");

inline size_t ChildCount(int level)
{
    return size_t(1) << kLevels[level].bits;
}
inline size_t NodeBytes(int level)
{
    return level < kLevelCount ? ChildCount(level) * sizeof(std::atomic<void*>) : sizeof(LeafNode);
}
inline std::atomic<void*>& Child(void* node, uintptr_t address, int level)
{
    const size_t index = (address >> kLevels[level].shift) & (ChildCount(level) - 1);
    return static_cast<std::atomic<void*>*>(node)[index];
}
inline bool IsCovered(uintptr_t address)
{
    return (address >> kAddressBits) == 0 && (address & 15) == 0;
}

void FreeSubtree(void* node, int level)
{
    if (node == nullptr)
        return;
    if (level < kLevelCount)
    {
        std::atomic<void*>* children = static_cast<std::atomic<void*>*>(node);
        for (size_t i = 0; i < ChildCount(level); ++i)
            FreeSubtree(children[i].load(std::memory_order_relaxed), level + 1);
    }
    LowLevelAllocator::Free(node);
}

// The leaf of an address, or null when the path does not exist (and `create` is off).
LeafNode* FindLeaf(const std::atomic<void*>& root, uintptr_t address, bool create)
{
    std::atomic<void*>* slot = const_cast<std::atomic<void*>*>(&root);
    // Runs one step past the last pointer level, as the slot found there holds the leaf.
    for (int level = 0; level <= kLevelCount; ++level)
    {
        void* node = slot->load(std::memory_order_acquire);
        if (node == nullptr)
        {
            if (!create)
                return nullptr;
            void* fresh = LowLevelAllocator::CallocChecked(1, NodeBytes(level));
            if (fresh == nullptr)
                return nullptr;
            // When another thread installs its node first, the exchange fails and loads that node
            // into `node`; the walk goes on with it and the unused one is freed.
            if (slot->compare_exchange_strong(node, fresh, std::memory_order_acq_rel,
                                              std::memory_order_acquire))
                node = fresh;
            else
                LowLevelAllocator::Free(fresh);
        }
        if (level == kLevelCount)
            return static_cast<LeafNode*>(node);
        slot = &Child(node, address, level);
    }
    return nullptr;
}

inline std::atomic<uint32_t>& LeafWord(LeafNode* leaf, uintptr_t address)
{
    // Address 0x12340, for example, falls in word 1 (0x12340 >> 9 is 145) and has bit 20 there
    // (0x1234 & 31).
    return leaf->words[(address >> 9) & 15];
}
inline uint32_t LeafBit(uintptr_t address)
{
    return 1u << ((address >> 4) & 31);
}
} // namespace

ConcurrentAddressSet::~ConcurrentAddressSet()
{
    // Relaxed loads suffice because no other thread may use the set once its destruction begins.
    FreeSubtree(m_Root.load(std::memory_order_relaxed), 0);
}

bool ConcurrentAddressSet::Insert(void* ptr)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    if (!IsCovered(address))
        return false;
    LeafNode* leaf = FindLeaf(m_Root, address, true);
    if (leaf == nullptr)
        return false;
    LeafWord(leaf, address).fetch_or(LeafBit(address), std::memory_order_release);
    return true;
}

void ConcurrentAddressSet::Remove(const void* ptr)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    if (!IsCovered(address))
        return;
    if (LeafNode* leaf = FindLeaf(m_Root, address, false))
        LeafWord(leaf, address).fetch_and(~LeafBit(address), std::memory_order_release);
}

bool ConcurrentAddressSet::Contains(const void* ptr) const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    if (!IsCovered(address))
        return false;
    LeafNode* leaf = FindLeaf(m_Root, address, false);
    return leaf != nullptr &&
           (LeafWord(leaf, address).load(std::memory_order_acquire) & LeafBit(address)) != 0;
}
