/*
 * Keeps two link lists for a controller: the objects that want to hear when it changes, and the
 * clips whose changes must reach it. Relinking rebuilds the clip side from the list the subclass
 * supplies, and teardown tells the dependents before it empties either list.
 */
#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Serialize/TransferInstantiation.h"

RuntimeAnimatorController::RuntimeAnimatorController(MemoryLabel label, CreationMode mode)
    : NamedObject(label, mode), m_Dependents(this), m_ClipLinks(this)
{
}

RuntimeAnimatorController::~RuntimeAnimatorController() = default;

void RuntimeAnimatorController::RegisterClass()
{
    RegisterBaseClassIfNeeded(NamedObject::kClassID);
    RegisterObjectClass(kClassID, NamedObject::kClassID, "RuntimeAnimatorController",
                        sizeof(RuntimeAnimatorController), nullptr, true);
}

void RuntimeAnimatorController::CleanupBeforeDestroy()
{
    // Goes out while the dependents are still linked; after the clear below the message would
    // reach nobody.
    SendMessageToDependents(kOnDidModifyAnimatorController);
    m_ClipLinks.Clear();
    m_Dependents.Clear();
    NamedObject::CleanupBeforeDestroy();
}

void RuntimeAnimatorController::SendMessageToDependents(const MessageIdentifier& message)
{
    m_Dependents.SendMessageToAll(message);
}

void RuntimeAnimatorController::RelinkAnimationClips()
{
    const dynamic_array<PPtr<AnimationClip>> clips = CopyAnimationClips();
    // Old links go first, so a clip no longer listed stops reaching this controller. References
    // that do not resolve are skipped.
    m_ClipLinks.Clear();
    for (const PPtr<AnimationClip>& reference : clips)
        if (AnimationClip* clip = reference)
            clip->AddObjectUser(m_ClipLinks);
}

template <class TransferFunction> void RuntimeAnimatorController::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(RuntimeAnimatorController)
