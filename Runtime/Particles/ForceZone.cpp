/*
 * Keeps the wind settings in a list node and links that node into the shared force zone list while
 * the component is managed. The constructor fills the node, Transfer reads or writes the same
 * fields under their stored names, and AddToManager and RemoveFromManager link and unlink it, each
 * checking first so that a repeated call does nothing.
 */
#include "Runtime/Particles/ForceZone.h"

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/TransferInstantiation.h"

ForceZone::ForceZone(MemoryLabel label, CreationMode mode) : Behaviour(label, mode)
{
    m_Node.zone = this;
    m_Node.mode = kDirectional;
    m_Node.radius = 10.0f;
    m_Node.windMain = 1.0f;
    m_Node.windTurbulence = 0.0f;
    m_Node.windPulseMagnitude = 0.0f;
    m_Node.windPulseFrequency = 0.0f;
}

ForceZone::~ForceZone()
{
    // The node is a member, so a link left behind would point into a destroyed object.
    if (m_Node.IsInList())
        m_Node.RemoveFromList();
}

void ForceZone::RegisterClass()
{
    RegisterBaseClassIfNeeded(Behaviour::kClassID);
    RegisterObjectClass(kClassID, Behaviour::kClassID, "ForceZone", sizeof(ForceZone),
                        &ProduceObjectOfClass<ForceZone>, false);
}

void ForceZone::AddToManager()
{
    RuntimeStaticListNode* head = ForceZoneList::GetHead();
    if (head != nullptr && !m_Node.IsInList())
        m_Node.InsertBefore(*head);
}

void ForceZone::RemoveFromManager()
{
    if (m_Node.IsInList())
        m_Node.RemoveFromList();
}

template <class TransferFunction> void ForceZone::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Node.mode, "m_Mode");
    transfer.Transfer(m_Node.radius, "m_Radius");
    transfer.Transfer(m_Node.windMain, "m_MainStrength");
    transfer.Transfer(m_Node.windTurbulence, "m_Turbulence");
    transfer.Transfer(m_Node.windPulseMagnitude, "m_PulseMagnitude");
    transfer.Transfer(m_Node.windPulseFrequency, "m_PulseFrequency");
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(ForceZone)
