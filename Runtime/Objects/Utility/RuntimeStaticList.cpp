/*
 * Keeps global intrusive lists whose heads live in memory-manager memory instead of static
 * storage. A record's constructor runs during static initialisation and normally only registers
 * callbacks with the init/cleanup table; Create then makes the head and Cleanup releases it. The
 * head is a sentinel linked to itself, so inserting and removing need no special case for an empty
 * list. Until Create has run, and again after Cleanup, the head is null, and GetHead hands that
 * null to its callers.
 */
#include "Runtime/Objects/Utility/RuntimeStaticList.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"

#include <cstring>
#include <new>

namespace
{
// A null source gives an empty name. Longer names are cut to 31 characters, so the zero fill
// always leaves a terminator: a 40-character name keeps its first 31.
void CopyName(char (&target)[RuntimeStaticList::kNameCapacity], const char* source)
{
    size_t length = source != nullptr ? std::strlen(source) : 0;
    if (length > RuntimeStaticList::kNameCapacity - 1)
        length = RuntimeStaticList::kNameCapacity - 1;
    std::memset(target, 0, sizeof(target));
    if (length != 0)
        std::memcpy(target, source, length);
}
} // namespace

void RuntimeStaticListNode::InsertBefore(RuntimeStaticListNode& position)
{
    if (IsInList())
        RemoveFromList();
    // The old neighbour must be read before position.previous is overwritten. With an empty list,
    // previous and next both become the head, and the head's two links then point at this node.
    previous = position.previous;
    next = &position;
    previous->next = this;
    position.previous = this;
}

void RuntimeStaticListNode::RemoveFromList()
{
    if (!IsInList())
        return;
    previous->next = next;
    next->previous = previous;
    previous = nullptr;
    next = nullptr;
}

RuntimeStaticList::RuntimeStaticList(MemoryLabel label, int32_t alignment, const char* areaName,
                                     const char* objectName, int32_t creationMode, int32_t order,
                                     InitCleanupTable& table)
    : m_Head(nullptr), m_Label(label), m_Alignment(alignment)
{
    CopyName(m_AreaName, areaName);
    CopyName(m_ObjectName, objectName);
    if (creationMode == kCreateNow)
        Create();
    // The table is given this record's address, so the record must still exist when the callbacks
    // run.
    table.Register(creationMode == kCreateAtInit ? &InitCallback : nullptr, &CleanupCallback, order, this);
}

void RuntimeStaticList::Create()
{
    if (m_Head != nullptr)
        return;
    void* memory = MemoryManagerAllocate(sizeof(RuntimeStaticListNode), static_cast<size_t>(m_Alignment),
                                         m_Label, kAllocateOptionNone, __FILE__, __LINE__);
    m_Head = ::new (memory) RuntimeStaticListNode();
    m_Head->previous = m_Head;
    m_Head->next = m_Head;
}

void RuntimeStaticList::Cleanup()
{
    if (m_Head == nullptr)
        return;
    RuntimeStaticListNode* node = m_Head->next;
    while (node != m_Head)
    {
        // The next link is read before it is cleared, or the walk would lose its way. Nodes are
        // only unlinked, not freed, because their memory belongs to whoever embeds them.
        RuntimeStaticListNode* next = node->next;
        node->previous = nullptr;
        node->next = nullptr;
        node = next;
    }
    m_Head->previous = nullptr;
    m_Head->next = nullptr;
    MemoryManagerFree(m_Head, m_Label);
    m_Head = nullptr;
}

void RuntimeStaticList::InitCallback(void* record)
{
    static_cast<RuntimeStaticList*>(record)->Create();
}

void RuntimeStaticList::CleanupCallback(void* record)
{
    static_cast<RuntimeStaticList*>(record)->Cleanup();
}

namespace
{
RuntimeStaticList gForceZoneList(kMemPhysics, 16, nullptr, nullptr, RuntimeStaticList::kCreateAtInit, 0);
} // namespace

RuntimeStaticListNode* ForceZoneList::GetHead()
{
    return gForceZoneList.GetHead();
}

RuntimeStaticList& ForceZoneList::GetRecord()
{
    return gForceZoneList;
}
