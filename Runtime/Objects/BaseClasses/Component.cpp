/*
 * Implements the component's side of the link to its game object: the pointer is serialized,
 * repaired after loading when the game object does not list the component, and used to forward
 * name, activity and messages. A component without a game object is a valid state, and these
 * methods handle it. Registration and the checked cast rest on the class registry.
 */
#include "Runtime/Objects/BaseClasses/Component.h"

#include <cstdio>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/GarbageCollection/GenericSlowGarbageCollector.h"
#include "Runtime/Serialize/ObjectPointerTransfer.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
// The meta flags of the links between game objects and their components.
constexpr uint32_t kComponentLinkMetaFlags = kHierarchyLinkFlag | kStrongPPtrMask | kHiddenFieldFlag;
} // namespace

Component::Component(MemoryLabel label, CreationMode mode)
    : EditorExtension(label, mode), m_GameObject(nullptr)
{
}

Component::~Component() = default;

template <class TransferFunction> void Component::Transfer(TransferFunction& transfer)
{
    if ((transfer.GetFlags() & kTransferLeaveOutHierarchyLinks) == 0)
        transfer.Transfer(m_GameObject, "m_GameObject", kComponentLinkMetaFlags);
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(Component)

void Component::CollectReferences(GenericSlowGarbageCollector& collector) const
{
    GenericSlowGarbageCollector::MarkReachable(m_GameObject != nullptr ? m_GameObject->GetInstanceID() : 0,
                                               collector);
}

void Component::CheckConsistency()
{
    // An index of -1 means the game object does not list this component: the link holds in one
    // direction only.
    if (m_GameObject == nullptr || m_GameObject->GetComponentIndex(this) != -1)
        return;
    char message[256];
    std::snprintf(message, sizeof(message),
                  "CheckConsistency: GameObject does not reference component %s. Fixing.",
                  GetObjectClassName(this));
    ReportLogMessage(message, 0, __FILE__, __LINE__, kLogModeError, m_GameObject->GetInstanceID());
    m_GameObject->AttachComponent(*this);
    m_GameObject->KeepLoadedTransform(*this);
}

const char* Component::GetName() const
{
    if (m_GameObject != nullptr)
        return m_GameObject->GetName();
    // The virtual class ID makes a derived component report its own class name, not "Component".
    return ClassIDToName(GetClassID());
}

void Component::SetName(const char* name)
{
    // Renames the game object, and so changes what GetName returns for its other components too.
    // Without a game object the name is dropped.
    if (m_GameObject != nullptr)
        m_GameObject->SetName(name);
}

bool Component::IsActive() const
{
    return m_GameObject != nullptr && m_GameObject->IsActiveInHierarchy();
}

void Component::DispatchMessage(const MessageIdentifier& message, MessageData& data)
{
    if (m_GameObject != nullptr)
        m_GameObject->DispatchMessage(message, data);
}

void Component::DispatchMessage(const MessageIdentifier& message)
{
    // For messages without a payload: receivers get a default-constructed MessageData.
    MessageData data;
    DispatchMessage(message, data);
}

void Component::RegisterClass()
{
    // Must come first, because RegisterObjectClass stores the base link as it finds it.
    RegisterBaseClassIfNeeded(EditorExtension::kClassID);
    RegisterObjectClass(kClassID, EditorExtension::kClassID, "Component", sizeof(Component),
                        &ProduceObjectOfClass<Component>, false);
}

Component* DynamicCastToComponent(Object* object)
{
    // The type test reads the registry's derivation bitset, so before InitializeClassRegistry even
    // a real component gives null. Once it passes, the static_cast is valid.
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), Component::kClassID))
        return nullptr;
    return static_cast<Component*>(object);
}
