#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"

class Object;
struct MessageIdentifier;
class ObjectSingleLink;

// Two-way links between engine objects: an object that others depend on
// holds a list, each dependent holds a list of its own (many to many) or a
// single link (one target at a time). Every entry knows the index of its
// partner's entry, so a link is removed from either side in constant time.
// Main thread only.
class ObjectLinkList
{
public:
    struct Entry
    {
        // An ObjectLinkList, or an ObjectSingleLink when backIndex is -1.
        void* partner;
        // The matching entry in the partner list; -1 for a single link.
        int32_t backIndex;
    };

    explicit ObjectLinkList(Object* owner) : m_Owner(owner), m_Entries(kMemDynamicArray) {}
    ~ObjectLinkList() { Clear(); }
    ObjectLinkList(const ObjectLinkList&) = delete;
    ObjectLinkList& operator=(const ObjectLinkList&) = delete;

    Object* GetOwner() const { return m_Owner; }
    size_t GetSize() const { return m_Entries.size(); }
    const Entry& GetEntry(size_t index) const { return m_Entries[index]; }
    // The object at the other end of entry index.
    Object* GetPartnerOwner(size_t index) const;

    // Links the two lists to each other.
    static void AddLink(ObjectLinkList& a, ObjectLinkList& b);
    // Removes entry index here and moves the last entry into its slot,
    // updating that entry's partner; the partner of the removed entry is
    // not touched.
    void RemoveEntry(size_t index);
    // Removes every link on both sides and frees the entries.
    void Clear();
    // Sends the message to every linked owner, last entry first; receivers
    // may remove links (their own or others) while the walk runs.
    void SendMessageToAll(const MessageIdentifier& message);
    // Grows the entry storage to exactly count (nothing when it holds count).
    void Reserve(size_t count);

private:
    friend class ObjectSingleLink;
    void UpdateBackReference(size_t index);

    Object* m_Owner;
    dynamic_array<Entry> m_Entries;
};

// A dependent's link to one list at a time.
class ObjectSingleLink
{
public:
    explicit ObjectSingleLink(Object* owner) : m_Owner(owner) {}
    ~ObjectSingleLink() { Clear(); }
    ObjectSingleLink(const ObjectSingleLink&) = delete;
    ObjectSingleLink& operator=(const ObjectSingleLink&) = delete;

    Object* GetOwner() const { return m_Owner; }
    ObjectLinkList* GetList() const { return m_List; }
    int32_t GetIndex() const { return m_Index; }

    // Links to list, leaving any list linked before.
    void Set(ObjectLinkList& list);
    void Clear();

private:
    friend class ObjectLinkList;

    Object* m_Owner;
    ObjectLinkList* m_List = nullptr;
    int32_t m_Index = -1;
};
