/*
 * Keeps a set of hashes as a flat array whose sorting, removal of duplicates and combined hash are
 * put off until needed. Changes append or swap elements and set two flags; lookups, walks and the
 * combined hash go through Normalize first. These reads can therefore reorder and shrink the
 * array, which is why they are not const and why element pointers should not be kept across them.
 */
#include "Runtime/Lighting/GI/GIHashSet.h"

#include <algorithm>

#include "Runtime/Foundation/Hashing/SpookyHash.h"

// Does not look for an equal element, so duplicates stay, and count in Size(), until the next
// Normalize.
void GIHashSet::Insert(const Hash128& hash)
{
    m_Elements.push_back(hash);
    MarkChanged();
}

void GIHashSet::Append(const GIHashSet& other)
{
    if (other.m_Elements.empty())
        return;
    // Reserving first also keeps the loop's pointers valid when a set is appended to itself.
    m_Elements.reserve(m_Elements.size() + other.m_Elements.size());
    for (const Hash128& hash : other.m_Elements)
        m_Elements.push_back(hash);
    MarkChanged();
}

void GIHashSet::Normalize()
{
    if (!m_Unsorted)
        return;
    GIHashLess less;
    std::sort(m_Elements.begin(), m_Elements.end(), less);
    // Duplicates are adjacent after the sort; the unique ones move to the front and the tail is
    // cut off. The combined hash flag is left alone.
    Hash128* last = std::unique(m_Elements.begin(), m_Elements.end());
    m_Elements.resize_uninitialized(size_t(last - m_Elements.begin()));
    m_Unsorted = false;
}

const Hash128* GIHashSet::Begin()
{
    Normalize();
    return m_Elements.data();
}

const Hash128* GIHashSet::Find(const Hash128& hash)
{
    Normalize();
    GIHashLess less;
    const Hash128* found = std::lower_bound(m_Elements.begin(), m_Elements.end(), hash, less);
    // lower_bound gives the first element not less than the hash, which may be a larger one, hence
    // the second comparison. End() is tested first so that it is never dereferenced.
    return found != End() && !less(hash, *found) ? found : End();
}

void GIHashSet::Remove(const Hash128& hash)
{
    const Hash128* found = Find(hash);
    if (found == End())
        return;
    // Find has normalised the set, so this is the only copy. Moving the last element here breaks
    // the order, which MarkChanged records.
    m_Elements[size_t(found - m_Elements.data())] = m_Elements.back();
    m_Elements.pop_back();
    MarkChanged();
}

void GIHashSet::Clear()
{
    // The swapped-out array takes the storage with it when the temporary dies; the new one keeps
    // the same label.
    dynamic_array<Hash128>(m_Elements.label()).swap(m_Elements);
    MarkChanged();
}

const Hash128& GIHashSet::GetCombinedHash()
{
    if (!m_HashDirty)
        return m_CombinedHash;
    Normalize();
    uint64_t seed1 = 0;
    uint64_t seed2 = 0;
    // The two seeds are both input and output, so each call continues from the previous result and
    // the sorted order is essential.
    for (const Hash128& hash : m_Elements)
        SpookyHash::Hash128(&hash, sizeof(Hash128), &seed1, &seed2);
    m_CombinedHash.u64[0] = seed1;
    m_CombinedHash.u64[1] = seed2;
    m_HashDirty = false;
    return m_CombinedHash;
}

size_t GIHashSet::Difference(GIHashSet& other, dynamic_array<Hash128>& added, dynamic_array<Hash128>& removed)
{
    if (GetCombinedHash() == other.GetCombinedHash())
        return 0;
    return DifferenceByWalk(other, added, removed);
}

// Merges two sorted arrays. With {1, 3} here and {2, 3} in the other, 1 goes to removed, 2 to
// added, 3 is skipped on both sides, and the answer is 2. Results are appended; the output arrays
// are not cleared first.
size_t GIHashSet::DifferenceByWalk(GIHashSet& other, dynamic_array<Hash128>& added,
                                   dynamic_array<Hash128>& removed)
{
    Normalize();
    other.Normalize();
    GIHashLess less;
    const Hash128* mine = m_Elements.begin();
    const Hash128* theirs = other.m_Elements.begin();
    size_t count = 0;
    while (mine != m_Elements.end() || theirs != other.m_Elements.end())
    {
        // The end tests come before the comparisons, so an exhausted side is not read and the rest
        // of the other side is drained.
        if (theirs == other.m_Elements.end() || (mine != m_Elements.end() && less(*mine, *theirs)))
        {
            removed.push_back(*mine++);
            ++count;
        }
        else if (mine == m_Elements.end() || less(*theirs, *mine))
        {
            added.push_back(*theirs++);
            ++count;
        }
        else
        {
            ++mine;
            ++theirs;
        }
    }
    return count;
}
