#pragma once

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Hashing/Hash128.h"

// Orders hashes by their first 64-bit word, then their second, both unsigned.
struct GIHashLess
{
    bool operator()(const Hash128& a, const Hash128& b) const
    {
        return a.u64[0] != b.u64[0] ? a.u64[0] < b.u64[0] : a.u64[1] < b.u64[1];
    }
};

// A set of GI system or probe-set hashes in one array. Changes only mark it:
// it is sorted and made unique before it is searched or walked, and its
// combined hash (a chain of SpookyHash calls over the sorted elements, one
// per element from seeds (0, 0); (0, 0) when empty) is recomputed on demand.
// Two sets with the same elements have the same combined hash whatever the
// order they were built in. Main thread.
class GIHashSet
{
public:
    using iterator = Hash128*;
    using const_iterator = const Hash128*;

    void Insert(const Hash128& hash);
    // Appends every element of the other set.
    void Append(const GIHashSet& other);
    // The element equal to the hash, or End().
    const Hash128* Find(const Hash128& hash);
    bool Contains(const Hash128& hash) { return Find(hash) != End(); }
    // The last element takes the removed one's place; a hash that is not in
    // the set changes nothing.
    void Remove(const Hash128& hash);
    // Frees the storage.
    void Clear();

    // Sorted and unique afterwards.
    void Normalize();
    const Hash128& GetCombinedHash();

    // Elements of the other set missing here go to `added`, elements here
    // missing from the other set to `removed`, both ascending; answers their
    // total. Sets with equal combined hashes answer 0 without a walk.
    size_t Difference(GIHashSet& other, dynamic_array<Hash128>& added, dynamic_array<Hash128>& removed);
    // The same walk without the combined-hash shortcut.
    size_t DifferenceByWalk(GIHashSet& other, dynamic_array<Hash128>& added, dynamic_array<Hash128>& removed);

    size_t Size() const { return m_Elements.size(); }
    bool Empty() const { return m_Elements.empty(); }
    size_t Capacity() const { return m_Elements.capacity(); }
    // Sorted and unique.
    const Hash128* Begin();
    const Hash128* End() { return m_Elements.data() + m_Elements.size(); }
    const dynamic_array<Hash128>& Elements() const { return m_Elements; }

private:
    void MarkChanged()
    {
        m_Unsorted = true;
        m_HashDirty = true;
    }

    dynamic_array<Hash128> m_Elements;
    bool m_Unsorted = false;
    Hash128 m_CombinedHash;
    bool m_HashDirty = false;
};
