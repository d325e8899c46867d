/*
 * Keeps both ends of object links in step. An entry's backIndex tells what its partner is, -1 for
 * a single link and otherwise a slot in another list, so the casts here depend on it. Removal
 * fills the gap with the last entry, and the moved entry's partner must then learn the new index.
 */
#include "Runtime/Player/Objects/ObjectLinkList.h"

#include <algorithm>

#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"

Object* ObjectLinkList::GetPartnerOwner(size_t index) const
{
    const Entry& entry = m_Entries[index];
    if (entry.backIndex == -1)
        return static_cast<ObjectSingleLink*>(entry.partner)->GetOwner();
    return static_cast<ObjectLinkList*>(entry.partner)->GetOwner();
}

void ObjectLinkList::AddLink(ObjectLinkList& a, ObjectLinkList& b)
{
    // Both sizes are read before either push because they are the slots the new entries take: with
    // 2 entries in a and 5 in b, a[2] gets backIndex 5 and b[5] gets 2.
    const int32_t indexInA = static_cast<int32_t>(a.m_Entries.size());
    const int32_t indexInB = static_cast<int32_t>(b.m_Entries.size());
    a.m_Entries.push_back(Entry{&b, indexInB});
    b.m_Entries.push_back(Entry{&a, indexInA});
}

void ObjectLinkList::UpdateBackReference(size_t index)
{
    const Entry& entry = m_Entries[index];
    if (entry.backIndex == -1)
        static_cast<ObjectSingleLink*>(entry.partner)->m_Index = static_cast<int32_t>(index);
    else
        static_cast<ObjectLinkList*>(entry.partner)->m_Entries[entry.backIndex].backIndex =
            static_cast<int32_t>(index);
}

void ObjectLinkList::RemoveEntry(size_t index)
{
    const size_t last = m_Entries.size() - 1;
    if (index != last)
    {
        // Removing slot 1 of 4 copies entry 3 into slot 1 and tells its partner 1, so the order of
        // entries is not kept.
        m_Entries[index] = m_Entries[last];
        UpdateBackReference(index);
    }
    m_Entries.pop_back();
}

void ObjectLinkList::Clear()
{
    // The entries stay in place during the walk: when two links join the same lists, a partner's
    // RemoveEntry writes a new backIndex into this one.
    for (const Entry& entry : m_Entries)
    {
        if (entry.backIndex == -1)
        {
            ObjectSingleLink* single = static_cast<ObjectSingleLink*>(entry.partner);
            single->m_List = nullptr;
            single->m_Index = -1;
        }
        else
            static_cast<ObjectLinkList*>(entry.partner)->RemoveEntry(static_cast<size_t>(entry.backIndex));
    }
    dynamic_array<Entry> released(m_Entries.label());
    m_Entries.swap(released);
}

void ObjectLinkList::SendMessageToAll(const MessageIdentifier& message)
{
    // A receiver may shrink the list: the walk goes on below the new size.
    size_t k = m_Entries.size();
    while (k > 0)
    {
        const size_t index = k - 1;
        MessageData data;
        DispatchMessageToObject(*GetPartnerOwner(index), message, data);
        // With 5 entries the walk starts at 4; if that receiver cuts the list to 2, it goes on at
        // 1.
        k = std::min(m_Entries.size(), index);
    }
}

void ObjectLinkList::Reserve(size_t count)
{
    m_Entries.reserve(count);
}

void ObjectSingleLink::Set(ObjectLinkList& list)
{
    // Clear comes before the size is read: setting the same list of 3 again first drops it to 2,
    // so the new index is 2.
    Clear();
    m_List = &list;
    m_Index = static_cast<int32_t>(list.m_Entries.size());
    list.m_Entries.push_back(ObjectLinkList::Entry{this, -1});
}

void ObjectSingleLink::Clear()
{
    if (m_List == nullptr)
        return;
    m_List->RemoveEntry(static_cast<size_t>(m_Index));
    m_List = nullptr;
    m_Index = -1;
}
