#pragma once

// A map table of keys compared by identity (their addresses) to objects the
// table owns. Enumeration follows insertion order; an object set for a key
// already present keeps the key's place. Not thread-safe: one owner.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace ios
{
template <class Key, class Object> class NSMapTable
{
public:
    NSMapTable() = default;
    NSMapTable(const NSMapTable&) = delete;
    NSMapTable& operator=(const NSMapTable&) = delete;
    ~NSMapTable() { removeAllObjects(); }

    // Null when the key has no entry.
    Object* objectForKey(const Key* key) const
    {
        for (const Entry& entry : m_Entries)
            if (entry.first == key)
                return entry.second.get();
        return nullptr;
    }
    void setObject(std::unique_ptr<Object> object, Key* key)
    {
        for (Entry& entry : m_Entries)
            if (entry.first == key)
            {
                entry.second = std::move(object);
                return;
            }
        m_Entries.emplace_back(key, std::move(object));
    }
    // Releases the key's object, if any, once it is out of the table.
    void removeObjectForKey(const Key* key)
    {
        for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
            if (it->first == key)
            {
                std::unique_ptr<Object> removed = std::move(it->second);
                m_Entries.erase(it);
                return;
            }
    }
    // Releases the objects, the last added first.
    void removeAllObjects()
    {
        while (!m_Entries.empty())
        {
            // Out of the table before it goes, so that it never sees itself listed.
            std::unique_ptr<Object> removed = std::move(m_Entries.back().second);
            m_Entries.pop_back();
        }
    }
    uint64_t count() const { return m_Entries.size(); }
    // Calls block(key, object) for each entry in insertion order; the block
    // must not change the table.
    template <class Block> void enumerateKeysAndObjects(Block&& block) const
    {
        for (const Entry& entry : m_Entries)
            block(entry.first, *entry.second);
    }

private:
    using Entry = std::pair<Key*, std::unique_ptr<Object>>;
    std::vector<Entry> m_Entries;
};
} // namespace ios
