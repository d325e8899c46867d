#pragma once

#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Utility/RuntimeStaticList.h"

// A force zone for tests: a game object of its own whose transform places
// the zone, listed in the force zone list while the zone exists.
class TestForceZone
{
public:
    explicit TestForceZone(int32_t mode, float radius = 0.0f, float strength = 1.0f)
        : m_Object(&CreateGameObject("Force zone", "Transform", nullptr))
    {
        m_Node.zone = &m_Object->GetTransform();
        m_Node.mode = mode;
        m_Node.radius = radius;
        m_Node.windMain = strength;
        if (RuntimeStaticListNode* head = ForceZoneList::GetHead())
            m_Node.InsertBefore(*head);
    }
    ~TestForceZone()
    {
        if (m_Node.IsInList())
            m_Node.RemoveFromList();
        DestroyObjectImmediate(m_Object, 0);
    }
    TestForceZone(const TestForceZone&) = delete;
    TestForceZone& operator=(const TestForceZone&) = delete;

    ForceZoneListNode& Node() { return m_Node; }
    Transform& GetTransform() { return m_Object->GetTransform(); }

private:
    GameObject* m_Object;
    ForceZoneListNode m_Node;
};
