// The humanoid steps of the animator's write pass: the human pose and goal
// jobs, the IK steps between them, and the immediate write of the last
// evaluation.

#include "Runtime/Animation/Animator/Animator.h"

#include "Runtime/Animation/Bindings/AnimatorBindings.h"
#include "Runtime/Animation/Controller/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"
#include "Runtime/Animation/Kinetra/Avatar/AvatarMemory.h"
#include "Runtime/Animation/Kinetra/Avatar/AvatarSteps.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"

// Takes a humanoid from the graph's pose to an avatar pose that the skeleton write can use.
// SolveHumanPose runs first, then SolveHumanGoalPass solves goals in the same workspace and writes
// the human into the avatar pose. Workspace flags steer these steps, so callers set them before
// each run. IKStep runs on the main thread between goal passes, while WriteValuesNow runs the
// whole chain directly, without an IK step.
bool Animator::IsHumanAvatar() const
{
    // Evaluate copies the graph's human pose into m_HumanPoses[1], so both ends must exist.
    // Callers also rely on this test for non-null constant and output records.
    return m_AvatarSet.m_Constant != nullptr && kinetra::IsHumanoid(*m_AvatarSet.m_Constant) &&
           m_AvatarSet.m_EvalOutput != nullptr && m_AvatarSet.m_EvalOutput->m_HumanPoses[1] != nullptr &&
           m_PlayableOutput != nullptr && m_PlayableOutput->m_HumanPose != nullptr;
}

// The view borrows the records' pointers, so what a step writes through it lands in the animator's
// own outputs. Build it anew for each step: releasing the bindings destroys m_PlayableOutput.
kinetra::AvatarEvalOutput Animator::AvatarOutputView() const
{
    kinetra::AvatarEvalOutput view;
    if (const kinetra::AvatarEvalOutput* output = m_AvatarSet.m_EvalOutput)
    {
        view.m_LocalPose = output->m_LocalPose;
        view.m_MatrixPose = output->m_MatrixPose;
        view.m_HumanPoses[0] = output->m_HumanPoses[0];
        view.m_HumanPoses[1] = output->m_HumanPoses[1];
    }
    if (m_PlayableOutput != nullptr)
    {
        view.m_Values = m_PlayableOutput->m_Values;
        view.m_ValuesMask = m_PlayableOutput->m_ValuesMask;
        view.m_RootMotion = m_PlayableOutput->m_RootMotion;
    }
    return view;
}

// The layer may lie past a controller's last one, since the write pass counts up to the largest
// layer count among its animators.
bool Animator::HasIKPass(int32_t layer) const
{
    for (const AnimatorControllerPlayable* playable : m_ControllerPlayables)
        if (playable->HasIKPass(layer))
            return true;
    return false;
}

void Animator::HumanPoseJob(void* animator)
{
    static_cast<Animator*>(animator)->SolveHumanPose();
}

void Animator::SolveHumanPose()
{
    if (!IsHumanAvatar() || m_AvatarSet.m_Workspace == nullptr)
        return;
    // The graph's pose is taken whole, unless a controller of several
    // layers blends poses that keep the root motion out of its evaluation.
    bool fromGraphPose = true;
    // With the flag clear, an owned controller of three layers gives false; one layer, or no owned
    // controller, keeps true.
    if (!m_AvatarSet.m_EvalInput->m_SkipControllerRootMotion && GetRuntimeAnimatorController() != nullptr &&
        m_OwnedControllerPlayable != nullptr && m_OwnedControllerPlayable->GetLayerCount() != 1)
        fromGraphPose = false;
    kinetra::AvatarEvalOutput view = AvatarOutputView();
    kinetra::EvaluateHumanPoseOutput(*m_AvatarSet.m_Constant, *m_AvatarSet.m_EvalInput, *m_AvatarSet.m_Memory,
                                     *m_AvatarSet.m_Workspace, view, fromGraphPose);
}

void Animator::HumanGoalJob(void* animator)
{
    static_cast<Animator*>(animator)->SolveHumanGoalPass();
}

void Animator::SolveHumanGoalPass()
{
    kinetra::AvatarWorkspace* workspace = m_AvatarSet.m_Workspace;
    // IK passes run this job for every humanoid but set m_SolveGoals only where the layer has an
    // IK pass; the others leave here.
    if (!IsHumanAvatar() || workspace == nullptr || !workspace->m_SolveGoals)
        return;
    kinetra::AvatarEvalOutput view = AvatarOutputView();
    kinetra::SolveHumanGoals(*m_AvatarSet.m_Constant, *m_AvatarSet.m_Memory, *workspace, view);
    kinetra::WriteHumanToAvatarPose(*m_AvatarSet.m_Constant, *m_AvatarSet.m_Memory, *workspace, view);
}

void Animator::IKStep(int32_t layer)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    m_InIK = true;
    // Receivers set this pass's goals; what they destroy goes at the end of the frame.
    const bool wasForbidden = IsImmediateDestroyForbidden();
    SetImmediateDestroyForbidden(true);
    if (gameObject->WillHandleMessage(kOnAnimatorIK))
    {
        MessageData data;
        data.kind = kMessageParameterInt;
        data.value = layer;
        gameObject->DispatchMessage(kOnAnimatorIK, data);
    }
    // Behaviours are called even when the object handles no message. Either kind of receiver may
    // release the animator's records, so callers must fetch the workspace again afterwards.
    SendStateMachineMessages(kinetra::kStateIKMessage);
    SetImmediateDestroyForbidden(wasForbidden);
    m_InIK = false;
}

void Animator::WriteValuesNow()
{
    if (!m_AvatarSet.m_Ready || m_Bindings == nullptr || m_PlayableOutput == nullptr ||
        m_AvatarSet.m_Workspace == nullptr)
        return;
    // A job may still be using these records; wait before changing them.
    SyncFence(m_JobFence.fence);
    kinetra::AvatarWorkspace& workspace = *m_AvatarSet.m_Workspace;
    if (IsHumanAvatar())
    {
        workspace.m_RecomputeHints = true;
        workspace.m_SolveGoals = true;
        SolveHumanPose();
        SolveHumanGoalPass();
    }
    // WriteSkeleton clears this flag and does nothing without it, so each run needs it set again.
    workspace.m_SkeletonWritePending = true;
    const bool wasForbidden = IsImmediateDestroyForbidden();
    SetImmediateDestroyForbidden(true);
    BeginValueWrites();
    // Must precede WriteValues, which flushes the deferred transform changes made here.
    WriteSkeleton();
    // No time passed: the first evaluation stays pending.
    WriteValues(0.0f);
    EndValueWrites();
    SetImmediateDestroyForbidden(wasForbidden);
}
