#pragma once

#include <cstdint>

#include "Runtime/Animation/Director/DirectorPlayer.h"
#include "Runtime/Animation/Kinetra/Memory/Allocator.h"
#include "Runtime/Animation/Playables/AnimationPlayable.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Player/Objects/ObjectLinkList.h"

class Avatar;
class AnimationPlayable;
class AnimatorControllerPlayable;
class RuntimeAnimatorController;
struct MessageData;

namespace kinetra
{
struct AvatarConstant;
struct AvatarEvalInput;
struct AvatarEvalOutput;
struct AvatarMemory;
struct AvatarWorkspace;
struct PlayableEvalOutput;
} // namespace kinetra
struct AvatarTransformBindings;
struct AnimatorGenericBindings;
class Transform;
struct MergedClipBindings;

// What an animator keeps around its avatar constant (the asset's, or a
// default generic one it owns when it has no avatar).
struct AnimatorAvatarSet
{
    const kinetra::AvatarConstant* m_Constant = nullptr;
    kinetra::AvatarConstant* m_OwnedConstant = nullptr;
    kinetra::AvatarEvalInput* m_EvalInput = nullptr;
    kinetra::AvatarEvalOutput* m_EvalOutput = nullptr;
    kinetra::AvatarMemory* m_Memory = nullptr;
    kinetra::AvatarWorkspace* m_Workspace = nullptr;
    // The skeleton's nodes on transforms under the avatar root.
    AvatarTransformBindings* m_SkeletonBindings = nullptr;
    Transform* m_AvatarRoot = nullptr;
    bool m_Ready = false;
};

// The component that animates a game object: it plays its controller
// through the director as an owned AnimatorControllerPlayable, and lets
// scripts drive that controller's parameters and states by name.
//
// Main thread only.
class Animator : public DirectorPlayer
{
public:
    static constexpr int kClassID = 95;

    // Results of the trigger operations (the controller playable's codes,
    // and 64 when no controller playable is bound).
    static constexpr int32_t kNoControllerPlayable = 64;

    enum CullingMode : int32_t
    {
        kCullingAlwaysAnimate = 0,
        kCullingUpdateTransforms = 1,
        kCullingCompletely = 2,
    };
    enum UpdateMode : int32_t
    {
        kUpdateNormal = 0,
        kUpdateAnimatePhysics = 1,
        kUpdateUnscaledTime = 2,
    };

    Animator(MemoryLabel label, CreationMode mode);
    ~Animator() override;

    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;
    void Reset() override;
    void AwakeAfterLoad(int awakeMode) override;
    void CleanupBeforeDestroy() override;
    void Deactivate(int deactivateMode) override;

    void GetFrameCallbacks(dynamic_array<DirectorFrameCallbackRequest>& callbacks) override;
    void OnGraphTopologyChanged(FrameData& frameData, Playable* root, int32_t outputIndex) override;
    DirectorTimeMode GetTimeMode() const override;
    void ApplyPrepareStage() override;

    static void RegisterClass();
    static void InitializeClass();

    // Serialized state.
    Avatar* GetAvatar() const;
    void SetAvatar(Avatar* avatar);
    // The "m_Controller" object, loaded on demand, or null.
    RuntimeAnimatorController* GetRuntimeAnimatorController() const;
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);
    int32_t GetCullingMode() const { return m_CullingMode; }
    // A changed mode sets the renderers' visibility reports up again.
    void SetCullingMode(int32_t mode);
    int32_t GetUpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(int32_t mode) { m_UpdateMode = mode; }
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool value) { m_ApplyRootMotion = value; }
    bool GetLinearVelocityBlending() const { return m_LinearVelocityBlending; }
    bool GetHasTransformHierarchy() const { return m_HasTransformHierarchy; }
    void SetHasTransformHierarchy(bool value) { m_HasTransformHierarchy = value; }
    bool GetAllowConstantClipSamplingOptimization() const { return m_AllowConstantClipSamplingOptimization; }

    // The avatar asset's constant, or null.
    const kinetra::AvatarConstant* GetAvatarConstant() const;
    // Built on demand; not ready while the game object is inactive.
    const AnimatorAvatarSet& GetAvatarSet();
    // As it stands, without building (the skinning job's read).
    const AnimatorAvatarSet& PeekAvatarSet() const { return m_AvatarSet; }
    // Copies the transform's changes (1 position, 2 rotation, 8 scale) into
    // the avatar memory's root.
    void OnTransformChanged(int32_t changeFlags);

    // Rebuilds the controller playable of the assigned controller.
    void BuildBindings();
    // Lets bound listeners go, frees the playable state and the links; asked
    // for while value writes run, it waits for the end of the outermost one.
    void ReleaseBindings();
    // Another graph's root replaces the owned controller playable.
    void SyncBoundPlayable(Playable* root);

    // Parameters and states for scripts.
    static int32_t StringToHash(const char* utf8, size_t length);
    int32_t SetTrigger(int32_t id);
    int32_t ResetTrigger(int32_t id);
    // The director player's Play of a playable stays callable beside this one.
    using DirectorPlayer::Play;
    void Play(int32_t layer, int32_t stateNameHash, float normalizedTime);
    // Logs the text of codes 2, 4 and 16 as a warning on this animator.
    void ReportParameterError(int32_t code, const char* name) const;

    AnimatorControllerPlayable* GetOwnedControllerPlayable() const { return m_OwnedControllerPlayable; }
    Playable* GetBoundPlayable() const { return m_BoundPlayable; }
    const dynamic_array<AnimatorControllerPlayable*>& GetControllerPlayables() const
    {
        return m_ControllerPlayables;
    }
    // The record skinning jobs chain behind; its fence is empty while nothing runs.
    JobFenceListSlot& GetJobFence() { return m_JobFence; }
    float GetSpeed() const { return m_Speed; }
    bool GetFireEvents() const { return m_FireEvents; }
    // Culling mode 0 animates whatever its renderers do.
    bool IsVisible() const { return m_CullingMode == kCullingAlwaysAnimate || m_Visible; }
    // The renderers of the game object and its descendants, told to report
    // their visibility here (only while active, and not in culling mode 0).
    void SetupCulling();
    size_t GetCulledRendererCount() const { return m_Renderers.size(); }
    // The renderers (by instance ID) whose material properties the binding
    // set animates; deactivation has the material binding take back what it wrote.
    void CollectMaterialTargets();
    const dynamic_array<int32_t>& GetMaterialTargets() const { return m_MaterialTargets; }

    // The director's stage callbacks.
    static void UpdatePass(DirectorRecordList* records);
    static void WritePass(DirectorRecordList* records);
    // Both passes over the director's records: the update evaluates the
    // selected animators' graphs on jobs and fires their clip events; the
    // write writes the evaluated values to the scene.
    static void UpdateAnimators(DirectorRecordList& records, bool runUpdate, bool runWrite,
                                bool forced = false);
    // The update pass's job for one animator: its graph evaluated.
    static JobFunctionAndData EvaluationJob(Animator& animator) { return {&EvaluateJob, &animator}; }
    // A pass's wave: the jobs run on the workers, a few contiguous ranges of
    // them per worker; returns once all have run.
    static void RunWave(const JobFunctionAndData* jobs, uint32_t count);

    // Ready: the avatar records and the controller's bindings exist (built on demand).
    bool EnsureReady();
    // The curve bindings of the controller's animation set, or null.
    const AnimatorGenericBindings* GetBindings() const { return m_Bindings; }
    // The values the last evaluation produced, or null.
    const kinetra::PlayableEvalOutput* GetEvaluationOutput() const { return m_PlayableOutput; }
    const AnimationPlayableConstant& GetEvaluationContext() const { return m_Context; }
    // The root motion of the last evaluation, in world space (zero and the
    // identity without root motion); what "OnAnimatorMove" receivers apply.
    const Vector3f& GetDeltaPosition() const { return m_DeltaPosition; }
    const Quaternionf& GetDeltaRotation() const { return m_DeltaRotation; }
    // Humanoids: where the last evaluation put the body (the human pose's
    // root) in world space; zero and the identity otherwise.
    const Vector3f& GetBodyPosition() const { return m_BodyPosition; }
    const Quaternionf& GetBodyRotation() const { return m_BodyRotation; }

    // The avatar is humanoid and the evaluation produces human poses.
    bool IsHumanAvatar() const;
    // One IK pass of the write pass, on the main thread: "OnAnimatorIK"
    // receivers of the game object hear the layer index.
    void IKStep(int32_t layer);
    // Set for the duration of an IK step.
    bool IsInIK() const { return m_InIK; }
    // Writes the last evaluation to the scene at once, as the write pass
    // would: the float and object-reference values, the human pose and the
    // skeleton pose (before the bindings are rebuilt for a changed graph).
    void WriteValuesNow();

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);
    void SetupAvatar(const kinetra::AvatarConstant* constant);
    void ReleaseAvatar();
    void SetupControllerBindings();
    void ReleaseControllerBindings();
    void FillEvaluationContext();
    void HandContextTo(AnimationPlayable* playable);
    static void EvaluateJob(void* animator);
    void Evaluate();
    // On the job, after the graph: the record's motion into the root-motion
    // results and the avatar's accumulated root.
    void ApplyRootMotion();
    void FireClipEvents();
    // Main thread: the controller playables' behaviours get their queued and
    // recorded callbacks whose kind bits are in mask (7: enter, exit and
    // update; 8: move; 16: IK). True when a behaviour implemented one.
    bool SendStateMachineMessages(uint32_t mask);
    // On a job of the write pass: the evaluated transform values into the
    // bound transforms (deferred), when a write is pending.
    static void WriteSkeletonJob(void* animator);
    void WriteSkeleton();
    // The human jobs of the write pass: the graph's human pose into the
    // human skeleton pose, then (when the workspace asks for it) the goal
    // pass and the human skeleton into the avatar pose.
    static void HumanPoseJob(void* animator);
    static void HumanGoalJob(void* animator);
    void SolveHumanPose();
    void SolveHumanGoalPass();
    // The avatar steps' view of the evaluation: the graph's values and root
    // motion with the avatar output's poses.
    kinetra::AvatarEvalOutput AvatarOutputView() const;
    // A layer of a controller playable of the list asks for the IK pass.
    bool HasIKPass(int32_t layer) const;
    // Without the transform hierarchy: the evaluation output's matrix pose
    // (global) from the evaluated node values and the avatar's default pose;
    // false without a skeleton.
    bool BuildSkeletonMatrixPose();
    // The exposed transforms from the matrix pose (deferred writes).
    void WriteSkeletonToTransforms();
    void WriteValues(float passDelta);
    // After the evaluation, on the main thread: "OnAnimatorMove" receivers
    // move the object themselves; otherwise the built-in move (with root
    // motion applied) and the curves of the animator's own transform.
    void MoveStep();
    void BuiltinMove();
    // A forced update outside the director's walk: the owned controller's
    // state machines advance by dt here, and the playable takes the context.
    void ForcedControllerStep(float dt);
    void SetupControllerPlayable();
    void ReleaseControllerPlayables();
    void DestroyOwnedControllerPlayable();
    void CollectControllerPlayables();
    void UnlinkAssets();
    static void OnAssetChanged(Object* receiver, int32_t messageID, MessageData& data);
    static void OnTransformChangedMessage(Object* receiver, int32_t messageID, MessageData& data);
    static void OnComponentAddedMessage(Object* receiver, int32_t messageID, MessageData& data);
    static void OnRendererEvent(void* animator, Object* renderer, int eventKind);
    void ReleaseCulling();
    void ClearMaterialTargets();
    void ReleaseBindingsNow();
    // The value writes run change notifications, whose receivers (scripts,
    // UI listeners) may switch any animator off while the writes still read
    // its binding set and output: between these two calls releases wait,
    // and the outermost end carries them out. Main thread.
    static void BeginValueWrites();
    static void EndValueWrites();
    void OnVisibilityChanged(bool visible);
    bool AnyRendererVisible() const;

    // A renderer this animator hears, with the visibility it last reported.
    struct CulledRenderer
    {
        Object* renderer;
        bool visible;
    };

    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    int32_t m_CullingMode = kCullingAlwaysAnimate;
    int32_t m_UpdateMode = kUpdateNormal;
    bool m_ApplyRootMotion = false;
    bool m_LinearVelocityBlending = false;
    bool m_HasTransformHierarchy = true;
    bool m_AllowConstantClipSamplingOptimization = true;
    // A clip of the bound set has motion curves.
    bool m_RootMotionCurves = false;

    bool m_Visible = false;
    // A release asked for during value writes, carried out at their end.
    bool m_ReleaseDeferred = false;
    // Set for the duration of the move step.
    bool m_Moving = false;
    // The root motion of the last evaluation.
    Vector3f m_DeltaPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf m_DeltaRotation = Quaternionf::identity();
    Vector3f m_BodyPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf m_BodyRotation = Quaternionf::identity();
    // Set for the duration of an IK step.
    bool m_InIK = false;
    float m_Speed = 1.0f;
    bool m_FireEvents = true;
    JobFenceListSlot m_JobFence;
    kinetra::memory::KinetraAllocator m_Allocator{kMemAnimation};
    ObjectLinkList m_AssetLinks;
    ObjectLinkList m_AvatarLinks;
    dynamic_array<AnimatorControllerPlayable*> m_ControllerPlayables{kMemTempJobAlloc};
    AnimatorControllerPlayable* m_OwnedControllerPlayable = nullptr;
    Playable* m_BoundPlayable = nullptr;
    AnimatorAvatarSet m_AvatarSet;
    AnimatorGenericBindings* m_Bindings = nullptr;
    // The set of a bound graph's clips, when no controller provides one.
    MergedClipBindings* m_OwnedAnimationSet = nullptr;
    kinetra::PlayableEvalOutput* m_PlayableOutput = nullptr;
    AnimationPlayableConstant m_Context;
    dynamic_array<ClipEventRecord> m_ClipEvents{kMemTempJobAlloc};
    dynamic_array<CulledRenderer> m_Renderers{kMemDynamicArray};
    dynamic_array<int32_t> m_MaterialTargets{kMemDynamicArray};
};
