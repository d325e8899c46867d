#include "Runtime/Objects/BaseClasses/Behaviour.h"

#include "Runtime/Objects/BaseClasses/BehaviourManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
constexpr uint32_t kEnabledMetaFlags = kBooleanFieldFlag | kHiddenFieldFlag;
}

Behaviour::Behaviour(MemoryLabel label, CreationMode mode)
    : Component(label, mode), m_Enabled(1), m_IsAdded(0)
{
}

Behaviour::~Behaviour() = default;

// The registration follows at the after-load call.
template <class TransferFunction> void Behaviour::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kEnabledMetaFlags);
    transfer.Align();
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(Behaviour)

void Behaviour::AwakeAfterLoad(int awakeMode)
{
    Component::AwakeAfterLoad(awakeMode);
    UpdateEnabledState(IsActive());
}

void Behaviour::Deactivate(int deactivateMode)
{
    Component::Deactivate(deactivateMode);
    if (m_IsAdded == 0)
        return;
    m_IsAdded = 0;
    RemoveFromManager();
}

void Behaviour::SetEnabled(bool enabled)
{
    if ((m_Enabled != 0) == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    UpdateEnabledState(IsActive());
}

void Behaviour::UpdateEnabledState(bool active)
{
    // The flag changes before the call so that a manager callback asking for
    // the state already sees the new one.
    if (active)
    {
        if ((m_Enabled != 0) == (m_IsAdded != 0))
            return;
        if (m_Enabled != 0)
        {
            m_IsAdded = 1;
            AddToManager();
        }
        else
        {
            m_IsAdded = 0;
            RemoveFromManager();
        }
    }
    else if (m_IsAdded != 0)
    {
        m_IsAdded = 0;
        RemoveFromManager();
    }
}

void Behaviour::RegisterClass()
{
    RegisterBaseClassIfNeeded(Component::kClassID);
    RegisterObjectClass(kClassID, Component::kClassID, "Behaviour", sizeof(Behaviour), nullptr, true);
}

void Behaviour::InitializeClass()
{
    CreateBehaviourManagers();
}

void Behaviour::CleanupClass()
{
    DestroyBehaviourManagers();
}
