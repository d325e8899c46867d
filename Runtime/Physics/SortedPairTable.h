#pragma once

#include <algorithm>
#include <cstddef>

#include "Runtime/Foundation/Containers/dynamic_array.h"

// An ordered map kept as a sorted array: lookups are binary searches and a
// walk reads memory in order, at the price of moving the tail on insertion
// and erasure. Elements have `first` (the key) and `second` (the value), as a
// map's do; iterators are pointers, valid until the next insertion or erasure.
template <class Key, class Value> class SortedPairTable
{
public:
    struct Item
    {
        Key first;
        Value second;
    };
    typedef Item* iterator;

    explicit SortedPairTable(MemoryLabel label) : m_Items(label) {}

    iterator begin() { return m_Items.begin(); }
    iterator end() { return m_Items.end(); }
    size_t size() const { return m_Items.size(); }
    bool empty() const { return m_Items.empty(); }
    void clear() { m_Items.clear(); }

    iterator lower_bound(const Key& key)
    {
        return std::lower_bound(m_Items.begin(), m_Items.end(), key,
                                [](const Item& item, const Key& k) { return item.first < k; });
    }
    iterator upper_bound(const Key& key)
    {
        return std::upper_bound(m_Items.begin(), m_Items.end(), key,
                                [](const Key& k, const Item& item) { return k < item.first; });
    }
    iterator find(const Key& key)
    {
        iterator found = lower_bound(key);
        return found != end() && !(key < found->first) ? found : end();
    }
    // The value under the key, inserted default-made when absent.
    Value& operator[](const Key& key)
    {
        iterator found = lower_bound(key);
        if (found == end() || key < found->first)
            found = m_Items.insert(found, Item{key, Value()});
        return found->second;
    }
    // Returns the element after the erased one.
    iterator erase(iterator where) { return m_Items.erase(where); }
    size_t erase(const Key& key)
    {
        iterator found = find(key);
        if (found == end())
            return 0;
        m_Items.erase(found);
        return 1;
    }

private:
    dynamic_array<Item> m_Items;
};
