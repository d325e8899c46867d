/*
 * Loads a controller's constant into the controller's own allocator, builds the animation set from
 * it and passes motion changes on to dependents. Transfer fills the constant, texts, clips and
 * behaviour tables; AwakeAfterLoad then relinks the clips and builds the set. Constant and set
 * both live in m_Allocator, so code that releases it has to drop both pointers too, as
 * ReleaseConstant and the destructor do.
 */
#include "Runtime/Animation/Controller/AnimatorController.h"

#include <cstdio>
#include <new>
#include <type_traits>

#include "Runtime/Animation/Bindings/MergedClipBindings.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
// Empties an array and gives its storage back.
template <class T> void FreeStorage(dynamic_array<T>& array)
{
    // After the swap the local array owns the old storage and frees it on return.
    dynamic_array<T> empty(kMemDynamicArray);
    array.swap(empty);
}

// A modified and a deleted motion are reported alike: dependents only hear that the controller
// changed. The cast holds because the handler is registered for this class ID alone.
void ForwardMotionChange(Object* receiver, int32_t, MessageData&)
{
    static_cast<RuntimeAnimatorController*>(receiver)->SendMessageToDependents(
        kOnDidModifyAnimatorController);
}
} // namespace

AnimatorController::AnimatorController(MemoryLabel label, CreationMode mode)
    : RuntimeAnimatorController(label, mode)
{
}

AnimatorController::~AnimatorController()
{
    // The pointers are only nulled, not deleted, because what they point to lies in the
    // allocator's blocks.
    m_TOS.clear();
    m_AnimationSet = nullptr;
    m_Controller = nullptr;
    m_Allocator.Release();
}

void AnimatorController::RegisterClass()
{
    RegisterBaseClassIfNeeded(RuntimeAnimatorController::kClassID);
    RegisterObjectClass(kClassID, RuntimeAnimatorController::kClassID, "AnimatorController",
                        sizeof(AnimatorController), &ProduceObjectOfClass<AnimatorController>, false);
}

void AnimatorController::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnDidModifyMotion, &ForwardMotionChange,
                           kOnDidModifyMotion.parameterKind);
    RegisterMessageHandler(kClassID, kOnDidDeleteMotion, &ForwardMotionChange,
                           kOnDidDeleteMotion.parameterKind);
}

void AnimatorController::CleanupBeforeDestroy()
{
    ReleaseConstant();
    RuntimeAnimatorController::CleanupBeforeDestroy();
}

void AnimatorController::AwakeAfterLoad(int awakeMode)
{
    RuntimeAnimatorController::AwakeAfterLoad(awakeMode);
    // An existing set is kept, so a repeated awake does nothing more. Without a constant, as after
    // a failed allocation, there is nothing to build from.
    if (m_AnimationSet != nullptr || m_Controller == nullptr)
        return;
    RelinkAnimationClips();
    m_AnimationSet = CreateMergedClipBindingsForController(m_Controller, m_AnimationClips, m_Allocator);
}

EngineString AnimatorController::StringFromID(uint32_t id) const
{
    const auto found = m_TOS.find(id);
    // An unknown ID gives an empty string, not an error.
    return found != m_TOS.end() ? found->second : EngineString();
}

void AnimatorController::ReleaseConstant()
{
    m_AnimationSet = nullptr;
    m_Controller = nullptr;
    m_TOS.clear();
    // The blob and the animation set go with the blocks.
    m_Allocator.Release();
    FreeStorage(m_AnimationClips);
    FreeStorage(m_StateMachineBehaviours);
    m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourRanges.clear();
    FreeStorage(m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourIndices);
}

void AnimatorController::ClampBehaviourRanges()
{
    const uint32_t indices =
        static_cast<uint32_t>(m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourIndices.size());
    bool cut = false;
    for (auto& entry : m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourRanges)
    {
        StateRange& range = entry.second;
        // The start is cut first so that the subtraction below cannot wrap. With 10 indices, a
        // start of 12 becomes 10 and its count 0; a start of 8 with a count of 5 keeps the start
        // and gets a count of 2.
        if (range.m_StartIndex > indices)
        {
            range.m_StartIndex = indices;
            cut = true;
        }
        // Compared by subtraction because start plus count could overflow 32 bits and pass as
        // small.
        if (range.m_Count > indices - range.m_StartIndex)
        {
            range.m_Count = indices - range.m_StartIndex;
            cut = true;
        }
    }
    // One warning covers the whole controller, however many ranges were cut.
    if (!cut)
        return;
    char message[320];
    std::snprintf(
        message, sizeof(message),
        "The animator controller '%s' has state machine behaviour ranges past its %u behaviour indices; "
        "they are cut to them.",
        GetName(), indices);
    WarningStringObject(message, GetInstanceID());
}

template <class TransferFunction> void AnimatorController::TransferConstant(TransferFunction& transfer)
{
    // A constant that already exists is transferred in place; only the first transfer allocates
    // one.
    if (m_Controller == nullptr)
    {
        // The stored size is a hint: a size beyond what the stream still
        // holds cannot be the constant's and reserves nothing.
        if constexpr (TransferFunction::kIsReading)
        {
            if (m_ControllerSize != 0 && m_ControllerSize <= transfer.GetCachedReader().GetBytesLeft())
                m_Allocator.Reserve(m_ControllerSize);
        }
        else if constexpr (TransferFunction::kIsWriting)
        {
            if (m_ControllerSize != 0)
                m_Allocator.Reserve(m_ControllerSize);
        }
        void* memory = m_Allocator.Allocate(sizeof(kinetra::ControllerConstant), 8);
        if (memory == nullptr)
        {
            // Returning here leaves the constant's bytes unread while Transfer goes on to the
            // texts, so a reading stream is marked as corrupted.
            ErrorStringObject("The animator controller's constant could not be allocated.", GetInstanceID());
            if constexpr (TransferFunction::kIsReading)
                transfer.GetCachedReader().ReportCorruptedOnce();
            return;
        }
        m_Controller = new (memory) kinetra::ControllerConstant();
    }
    // Transfers that have a user pointer carry the allocator to the constant's nested data. The
    // cast to the base comes first because a void pointer loses the type, and whoever takes it
    // back must use that same base. The previous value is restored for the enclosing transfer.
    if constexpr (requires { transfer.m_UserData; })
    {
        void* previous = transfer.m_UserData;
        transfer.m_UserData = static_cast<kinetra::memory::Allocator*>(&m_Allocator);
        transfer.Transfer(*m_Controller, "m_Controller");
        transfer.m_UserData = previous;
    }
    else
        transfer.Transfer(*m_Controller, "m_Controller");
}

template <class TransferFunction> void AnimatorController::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(5);
    RuntimeAnimatorController::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_ControllerSize, "m_ControllerSize");
    // Reference remapping skips the constant and the texts, which name clips by index or hold
    // plain strings. This also keeps a remap from allocating a constant.
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
    {
        TransferConstant(transfer);
        transfer.Transfer(m_TOS, "m_TOS");
    }
    transfer.Transfer(m_AnimationClips, "m_AnimationClips");
    transfer.Transfer(m_StateMachineBehaviourVectorDescription, "m_StateMachineBehaviourVectorDescription");
    transfer.Transfer(m_StateMachineBehaviours, "m_StateMachineBehaviours");
    transfer.Align();
    // Runs last because it needs both the ranges and the index array loaded.
    if constexpr (TransferFunction::kIsReading)
        ClampBehaviourRanges();
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(AnimatorController)
