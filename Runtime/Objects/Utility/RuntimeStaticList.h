#pragma once

#include <cstdint>

#include "Runtime/Foundation/Memory/MemoryLabel.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"

// A link of an intrusive circular doubly linked list. Both links are null
// while the node is in no list; an empty list's head points to itself.
struct RuntimeStaticListNode
{
    RuntimeStaticListNode* previous = nullptr;
    RuntimeStaticListNode* next = nullptr;

    bool IsInList() const { return next != nullptr; }
    // Links this node in front of `position` (at the back when position is the head).
    void InsertBefore(RuntimeStaticListNode& position);
    void RemoveFromList();
};

// A static record that owns the head of a global list. The head's memory comes
// from the memory manager, so it is made through the init/cleanup table (or on
// request), not by the static initialiser, and freed by the table's clean-up.
//
// Set up by static initialisers and used on the main thread; no lock.
class RuntimeStaticList
{
public:
    static constexpr int kNameCapacity = 32;

    enum CreationMode : int32_t
    {
        kCreateNow = 0,
        kCreateAtInit = 1, // other values: no creation callback
    };

    RuntimeStaticList(MemoryLabel label, int32_t alignment, const char* areaName, const char* objectName,
                      int32_t creationMode, int32_t order, InitCleanupTable& table = GetInitCleanupTable());
    RuntimeStaticList(const RuntimeStaticList&) = delete;
    RuntimeStaticList& operator=(const RuntimeStaticList&) = delete;

    RuntimeStaticListNode* GetHead() const { return m_Head; }
    // Makes an empty list head unless there is one.
    void Create();
    // Unlinks every node still listed, then frees the head.
    void Cleanup();

    MemoryLabel GetLabel() const { return m_Label; }
    int32_t GetAlignment() const { return m_Alignment; }
    const char* GetAreaName() const { return m_AreaName; }
    const char* GetObjectName() const { return m_ObjectName; }

private:
    static void InitCallback(void* record);
    static void CleanupCallback(void* record);

    RuntimeStaticListNode* m_Head;
    MemoryLabel m_Label;
    int32_t m_Alignment;
    char m_AreaName[kNameCapacity];
    char m_ObjectName[kNameCapacity];
};

// The global list of force zones (wind) whose forces are summed at a position.
class ForceZoneList
{
public:
    static RuntimeStaticListNode* GetHead();
    static RuntimeStaticList& GetRecord();
};

class Component;

// The link a force zone component keeps in the force zone list, with the
// zone settings its readers take: the component (its game object's
// transform places and turns the zone), mode (0 directional, 1 spherical),
// radius, main strength, turbulence, pulse magnitude and pulse frequency.
struct ForceZoneListNode : RuntimeStaticListNode
{
    Component* zone = nullptr;
    int32_t mode = 0;
    float radius = 0.0f;
    float windMain = 0.0f;
    float windTurbulence = 0.0f;
    float windPulseMagnitude = 0.0f;
    float windPulseFrequency = 0.0f;
};

// The zone of one list entry (every entry of the list is a ForceZoneListNode).
inline const ForceZoneListNode& GetForceZone(const RuntimeStaticListNode& entry)
{
    return static_cast<const ForceZoneListNode&>(entry);
}
