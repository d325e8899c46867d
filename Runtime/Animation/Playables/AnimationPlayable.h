#pragma once

#include <cstdint>

#include "Runtime/Animation/Clips/AnimationEvent.h"
#include "Runtime/Animation/Director/Playable.h"
#include "Runtime/Animation/Kinetra/Avatar/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/Avatar/AvatarMemory.h"
#include "Runtime/Animation/Kinetra/Human/HumanPoseMask.h"
#include "Runtime/Animation/Kinetra/Memory/Allocator.h"
#include "Runtime/Animation/Kinetra/Skeleton/Skeleton.h"
#include "Runtime/Animation/Kinetra/Values/ValueArray.h"
#include "Runtime/Animation/Playables/AnimationSetBindings.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"

class Animator;
class AnimationClip;
class Object;
class ObjectLinkList;

// Playable nodes that produce an animated pose: a tree of them is prepared
// and evaluated once per animation update into a PlayableEvalOutput.
// Allocation, connection and release run on the main thread; preparation,
// evaluation and collection on the one job worker of the tree's animator.

// What everything in an animator's tree shares: the values it animates with
// their defaults, the avatar and the bound clips.
struct AnimationPlayableConstant
{
    const kinetra::ValueArrayConstant* m_Values = nullptr;
    const kinetra::ValueArray* m_DefaultValues = nullptr;
    const kinetra::AvatarConstant* m_Avatar = nullptr;
    const kinetra::SkeletonValueMap* m_SkeletonValueMap = nullptr;
    const AnimationSetClip* m_ClipBindings = nullptr;
    uint32_t m_ClipCount = 0;
    // Float index of the gravity weight, -1 when no curve animates it.
    int32_t m_GravityWeightIndex = -1;
    uint32_t m_IntegerCurveStride = 0;
    // Size sampling states by the entry's curve count rather than the clip's.
    bool m_UseEntryCurveCount = false;
    bool m_RootMotion = false;
    bool m_Humanoid = false;
    bool m_NoSecondPose = false;
    // Per controller layer: whether it carries the root motion (its skeleton
    // mask weighs the root-motion bone, or it has no mask).
    const bool* m_LayerRootMotion = nullptr;
    uint32_t m_LayerCount = 0;
};

// Per evaluation; the layer mixer derives one per layer.
struct AnimationPlayableInput
{
    const kinetra::AvatarEvalInput* m_EvalInput = nullptr;
    bool m_Additive = false;
    const kinetra::HumanPoseMask* m_HumanPoseMask = nullptr;
    // Values clips take for what they do not animate when they keep the scene's values.
    const kinetra::ValueArray* m_BaseValues = nullptr;
};

// One clip per evaluation that may fire events.
struct ClipEventRecord
{
    AnimationClip* m_Clip = nullptr;
    float m_Time = 0;
    float m_PreviousTime = 0;
    AnimatorStateInfo m_StateInfo{};
    int32_t m_ClipInstanceID = 0;
    float m_Weight = 0;
    float m_Speed = 1;
};

class AnimatorControllerPlayable;

class AnimationPlayable : public Playable
{
public:
    AnimationPlayable();
    // A node with a managed twin, which the director then owns (Playable).
    explicit AnimationPlayable(ScriptingObjectPtr twin);

    // A frame's preparation touches only the node's own subtree (clip
    // times, state machines and the playables they connect), so animation
    // graphs prepare on the workers; the director tells their players of
    // topology changes on the main thread.
    bool CanPrepareInJob() const override { return true; }
    AnimationPlayable* AsAnimationPlayable() override { return this; }
    void ReleaseScriptHandle() override;
    bool SetInput(Playable* playable, int32_t index) override;

    virtual void AllocateMemory(const AnimationPlayableConstant& constant);
    virtual void Evaluate(const AnimationPlayableConstant& constant, const AnimationPlayableInput& input,
                          kinetra::PlayableEvalOutput& output) = 0;
    virtual void CollectAnimationClips(dynamic_array<AnimationClip*>& clips);
    virtual void PrepareEvaluation(const AnimationPlayableConstant& constant,
                                   kinetra::PlayableEvalOutput* output);
    virtual void CollectAnimationEvents(dynamic_array<ClipEventRecord>& events, float weight);
    virtual void CollectControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& playables);
    virtual void CreateStateMachineBehaviours(Animator* animator);
    virtual void DestroyStateMachineBehaviours();
    virtual void DeallocateMemory();
    virtual void AddObjectLinks(ObjectLinkList& links);
    virtual bool HasTopologyChanged() const;
    virtual Object* GetAsset() const { return nullptr; }
    virtual void SetMessageMask(uint32_t) {}
    // Depth first: the connected inputs' trees, then this node.
    virtual void DestroyTree(kinetra::memory::Allocator& allocator);
    virtual void DestroySelf(kinetra::memory::Allocator& allocator);

    bool IsTopologyDirty() const { return m_TopologyDirty; }
    void ClearTopologyDirty() { m_TopologyDirty = false; }
    bool IsMemoryAllocated() const { return m_MemoryAllocated; }

    // The animation playable at input i, or null for an empty slot or another kind of node.
    AnimationPlayable* GetAnimationInput(int32_t i) const;

protected:
    kinetra::memory::KinetraAllocator m_Allocator{kMemAnimation};
    bool m_TopologyDirty = false;
    bool m_MemoryAllocated = false;
};

// Builds a playable of a kind in place on a block of the allocator; null when it refuses.
template <class T> T* NewAnimationPlayable(kinetra::memory::Allocator& allocator)
{
    void* storage = allocator.Allocate(sizeof(T), alignof(T));
    return storage != nullptr ? new (storage) T() : nullptr;
}

// Pre-order: every node allocates its memory (once).
void AllocateAnimationPlayableTree(AnimationPlayable* playable, const AnimationPlayableConstant& constant);
// Post-order: the inputs' handles, then this node's.
void ReleaseAnimationPlayableTree(AnimationPlayable* playable);
// Connections made by the tree's owners do not count as topology changes.
bool ConnectAnimationPlayables(AnimationPlayable* source, AnimationPlayable* target, int32_t outputPort,
                               int32_t inputPort);
void DisconnectAnimationPlayableInput(AnimationPlayable* playable, int32_t inputIndex);
void EvaluateAnimationPlayableInputs(AnimationPlayable* playable, const AnimationPlayableConstant& constant,
                                     const AnimationPlayableInput& input,
                                     kinetra::PlayableEvalOutput& output);

// Before a tree's evaluation: nothing written, the motion and poses reset.
void PrepareAnimationOutput(const AnimationPlayableConstant& constant, const AnimationPlayableInput& input,
                            kinetra::PlayableEvalOutput& output);
// After it: values no node wrote take their defaults (the mask then marks
// them), and the record's velocities go back to per-second form.
void FinishAnimationOutput(const AnimationPlayableConstant& constant, const AnimationPlayableInput& input,
                           kinetra::PlayableEvalOutput& output);

// The shape of the tree's values, from its defaults without walking the constant.
kinetra::ValueCounts AnimationValueCounts(const AnimationPlayableConstant& constant);

// Output helpers of the kinds: the motion and poses the constant asks for reset.
void ResetAnimationOutputMotion(const AnimationPlayableConstant& constant,
                                kinetra::PlayableEvalOutput& output);
