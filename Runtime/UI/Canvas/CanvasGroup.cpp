/*
 * Holds the opacity and input flags of a group of UI elements and tells the transform hierarchy
 * below when they may have changed. Changes of alpha, enabling, disabling and reparenting all end
 * in Notify, which sends a message and computes nothing. The effective alpha is not stored:
 * GetInheritedCanvasGroupAlpha works it out on request by walking up the parents.
 */
#include "Runtime/UI/Canvas/CanvasGroup.h"

#include <algorithm>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace UI
{
namespace
{
// The cast holds because InitializeClass registers this handler for the CanvasGroup class ID
// alone.
void HandleHierarchyChange(Object* receiver, int32_t, MessageData&)
{
    static_cast<CanvasGroup*>(receiver)->Notify();
}

struct CanvasGroupClassRegistration
{
    // Runs during static initialization, through the object declared with the struct, so the class
    // callbacks are installed without an explicit call.
    CanvasGroupClassRegistration()
    {
        InstallPlayerClassCallbacks(CanvasGroup::kClassID, &CanvasGroup::RegisterClass,
                                    &CanvasGroup::InitializeClass, nullptr, nullptr);
    }
} s_CanvasGroupClassRegistration;
} // namespace

CanvasGroup::CanvasGroup(MemoryLabel label, CreationMode mode)
    : Behaviour(label, mode), m_Alpha(1.0f), m_Interactable(true), m_BlocksRaycasts(true),
      m_IgnoreParentGroups(false)
{
}

CanvasGroup::~CanvasGroup() = default;

template <class TransferFunction> void CanvasGroup::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Alpha, "m_Alpha");
    transfer.Transfer(m_Interactable, "m_Interactable");
    transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts");
    transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups");
    // The three flags do not fill a whole four-byte unit, so the stream is aligned before whatever
    // follows. The order of the transfers is the order of the data.
    transfer.Align();
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(CanvasGroup)

void CanvasGroup::AwakeAfterLoad(int awakeMode)
{
    Behaviour::AwakeAfterLoad(awakeMode);
    // Notifies unless bits 1 and 4 are both set: modes 1 and 4 send the message, modes 5 and 7 do
    // not.
    if ((awakeMode & 5) != 5)
        Notify();
}

void CanvasGroup::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // Serialized data can hold any number, so the range that SetAlpha keeps is enforced here as
    // well.
    m_Alpha = std::clamp(m_Alpha, 0.0f, 1.0f);
}

void CanvasGroup::SetAlpha(float alpha)
{
    if (alpha == m_Alpha)
        return;
    m_Alpha = std::clamp(alpha, 0.0f, 1.0f);
    Notify();
}

void CanvasGroup::Notify()
{
    GameObject* gameObject = GetGameObjectPtr();
    // An inactive or detached group stays silent.
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    MessageData data;
    gameObject->GetTransform().DispatchMessageToHierarchy(kOnCanvasGroupChanged, data);
}

void CanvasGroup::AddToManager()
{
    Notify();
}

void CanvasGroup::RemoveFromManager()
{
    // A disabled group no longer counts towards the inherited alpha, so those below must hear of
    // its removal too.
    Notify();
}

void CanvasGroup::RegisterClass()
{
    RegisterBaseClassIfNeeded(Behaviour::kClassID);
    RegisterObjectClass(kClassID, Behaviour::kClassID, "CanvasGroup", sizeof(CanvasGroup),
                        &ProduceObjectOfClass<CanvasGroup>, false);
}

void CanvasGroup::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformParentChanged, &HandleHierarchyChange,
                           kMessageParameterNone);
    RegisterMessageHandler(kClassID, kOnTransformChildrenChanged, &HandleHierarchyChange,
                           kMessageParameterNone);
}

// Multiplies the alphas of enabled groups from the given transform up to, but not including, stop;
// a null stop means up to the top. Groups of 0.5 and, above it, 0.8 with start 0.5 give 0.2.
float GetInheritedCanvasGroupAlpha(const Transform& from, const Transform* stop, float start)
{
    float alpha = 1.0f;
    for (const Transform* transform = &from; transform != nullptr && transform != stop;
         transform = transform->GetParent())
    {
        const GameObject* gameObject = transform->GetGameObjectPtr();
        if (gameObject == nullptr)
            continue;
        // Every group on the game object counts.
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Component& component = gameObject->GetComponentAtIndex(i);
            if (component.GetClassID() != CanvasGroup::kClassID)
                continue;
            const CanvasGroup& group = static_cast<const CanvasGroup&>(component);
            if (!group.GetEnabled())
                continue;
            alpha *= group.GetAlpha();
            // Ends the walk at once, leaving out the parents, any later group on this object and
            // start as well. In the same example, an ignoring lower group gives 0.5.
            if (group.GetIgnoreParentGroups())
                return alpha;
        }
    }
    return alpha * start;
}
} // namespace UI
