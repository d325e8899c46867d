#pragma once

#include <map>

#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"
#include "Runtime/Animation/Kinetra/Memory/Allocator.h"

// The controller loaded from the data files (class 91): its runtime constant
// lives in chained blocks of its own with the animation set built from it;
// blend-tree leaves name clips by their index in the clip list.
class AnimatorController : public RuntimeAnimatorController
{
public:
    static constexpr int kClassID = 91;
    static const char* GetTypeString() { return "AnimatorController"; }

    AnimatorController(MemoryLabel label, CreationMode mode);
    ~AnimatorController() override;
    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;
    void CleanupBeforeDestroy() override;
    // Builds the animation set once.
    void AwakeAfterLoad(int awakeMode) override;
    static void RegisterClass();
    static void InitializeClass();

    const kinetra::ControllerConstant* GetControllerConstant() const override { return m_Controller; }
    const MergedClipBindings* GetAnimationSet() const override { return m_AnimationSet; }
    const dynamic_array<PPtr<AnimationClip>>& GetAnimationClips() const override { return m_AnimationClips; }
    EngineString StringFromID(uint32_t id) const override;
    const dynamic_array<PPtr<MonoBehaviour>>& GetStateMachineBehaviours() const override
    {
        return m_StateMachineBehaviours;
    }
    const StateMachineBehaviourVectorDescription& GetStateMachineBehaviourVectorDescription() const override
    {
        return m_StateMachineBehaviourVectorDescription;
    }
    dynamic_array<PPtr<AnimationClip>> CopyAnimationClips() const override { return m_AnimationClips; }

    // Drops the constant, the animation set, the texts, the clip list and the
    // behaviour tables.
    void ReleaseConstant();

    uint32_t GetControllerSize() const { return m_ControllerSize; }
    const kinetra::memory::ChainedAllocator& GetControllerAllocator() const { return m_Allocator; }

    dynamic_array<PPtr<AnimationClip>> m_AnimationClips{kMemDynamicArray};
    std::map<uint32_t, EngineString> m_TOS;
    StateMachineBehaviourVectorDescription m_StateMachineBehaviourVectorDescription;
    dynamic_array<PPtr<MonoBehaviour>> m_StateMachineBehaviours{kMemDynamicArray};

private:
    template <class TransferFunction> void TransferConstant(TransferFunction& transfer);
    // A range reaching past the index array is cut to it.
    void ClampBehaviourRanges();

    kinetra::memory::ChainedAllocator m_Allocator;
    kinetra::ControllerConstant* m_Controller = nullptr;
    uint32_t m_ControllerSize = 0;
    MergedClipBindings* m_AnimationSet = nullptr;
};
