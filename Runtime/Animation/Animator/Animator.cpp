/*
 * Keeps the records an animated game object needs (avatar memory, curve bindings, controller
 * playable) in step with its assets, its graph and its renderers. BuildBindings releases what
 * stands, then makes the avatar set, the bindings, the playable and its context in that order. A
 * changed asset just releases; GetAvatarSet or a topology change builds again later. Releases
 * asked for while value writes run are put off, by a depth count that all animators share.
 * Renderer events decide m_Visible, and coming into view can run an immediate update. Triggers and
 * Play go through a cached list of controller playables that is cleared when the bound graph
 * changes.
 */
#include "Runtime/Animation/Animator/Animator.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Runtime/Animation/Animator/AvatarRoot.h"
#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Bindings/AnimationBinding.h"
#include "Runtime/Animation/Bindings/AnimatorBindings.h"
#include "Runtime/Animation/Controller/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"
#include "Runtime/Animation/Kinetra/Avatar/AvatarMemory.h"
#include "Runtime/Animation/Kinetra/Clip/HumanCurveNames.h"
#include "Runtime/Foundation/Hashing/CRC32.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
constexpr uint32_t kHiddenBoolFlags = kNotAnimatableFlag;

// The caller picks w: positions here pass 0 and scales pass 1.
kinetra::float4 ToFloat4(const Vector3f& v, float w)
{
    return kinetra::float4{v.x, v.y, v.z, w};
}
} // namespace

Animator::Animator(MemoryLabel label, CreationMode mode)
    : DirectorPlayer(label, mode), m_AssetLinks(this), m_AvatarLinks(this)
{
}

// The playable and the avatar records came from m_Allocator, a member, so they have to go in this
// body, before the members are destroyed. After CleanupBeforeDestroy the owned playable is already
// null and the avatar set is empty.
Animator::~Animator()
{
    if (m_OwnedControllerPlayable != nullptr)
        DestroyOwnedControllerPlayable();
    ReleaseAvatar();
}

// The order of the calls, with an Align after each pair of bools, is the layout of the fields;
// treat it as part of the saved format.
template <class TransferFunction> void Animator::TransferFields(TransferFunction& transfer)
{
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kHiddenBoolFlags);
    transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending", kHiddenBoolFlags);
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kHiddenBoolFlags);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization",
                      kHiddenBoolFlags);
    transfer.Align();
}

template <class TransferFunction> void Animator::Transfer(TransferFunction& transfer)
{
    DirectorPlayer::Transfer(transfer);
    // Has to come before the version test below. Data of version 2 or lower takes the conversion
    // path there.
    transfer.SetVersion(3);
    TransferFields(transfer);
    // Other transfer types compile without this branch, so the old field is never written.
    if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
    {
        // Older data said whether the animator steps with physics.
        if (transfer.IsVersionSmallerOrEqual(2))
        {
            bool animatePhysics = false;
            transfer.Transfer(animatePhysics, "m_AnimatePhysics");
            // Replaces whatever TransferFields left in m_UpdateMode: true becomes 1 (physics),
            // false becomes 0 (normal). The unscaled mode cannot come out of old data.
            m_UpdateMode = animatePhysics ? kUpdateAnimatePhysics : kUpdateNormal;
        }
    }
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(Animator)

void Animator::Reset()
{
    DirectorPlayer::Reset();
    m_CullingMode = kCullingAlwaysAnimate;
    m_UpdateMode = kUpdateNormal;
    m_ApplyRootMotion = false;
    m_HasTransformHierarchy = true;
}

void Animator::RegisterClass()
{
    RegisterBaseClassIfNeeded(DirectorPlayer::kClassID);
    RegisterObjectClass(kClassID, DirectorPlayer::kClassID, "Animator", sizeof(Animator),
                        &ProduceObjectOfClass<Animator>, false);
}

void Animator::InitializeClass()
{
    // Controller, motion and avatar changes share one handler, because each of them makes the
    // bound records stale in the same way.
    RegisterMessageHandler(kClassID, kOnDidModifyAnimatorController, &OnAssetChanged,
                           kOnDidModifyAnimatorController.parameterKind);
    RegisterMessageHandler(kClassID, kOnDidModifyMotion, &OnAssetChanged, kOnDidModifyMotion.parameterKind);
    RegisterMessageHandler(kClassID, kOnDidDeleteMotion, &OnAssetChanged, kOnDidDeleteMotion.parameterKind);
    RegisterMessageHandler(kClassID, kOnDidModifyAvatar, &OnAssetChanged, kOnDidModifyAvatar.parameterKind);
    RegisterMessageHandler(kClassID, kOnTransformChanged, &OnTransformChangedMessage, kMessageParameterInt);
    RegisterMessageHandler(kClassID, kOnDidAddComponent, &OnComponentAddedMessage,
                           kOnDidAddComponent.parameterKind);
    // Two names for one field: the last argument is the one the code uses, as SetupAvatar does
    // with m_AvatarSkeleton.
    RegisterFieldRename("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterFieldRename("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
    RegisterFieldRename("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterFieldRename("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
    RegisterFieldRename("StateConstant", "m_ID", "m_PathID");
    BuildCrc32Table();
    kinetra::BuildHumanCurveNames();
}

// Releases without rebuilding, so a burst of asset messages costs no repeated builds. A message
// that arrives during value writes is put off by ReleaseBindings.
void Animator::OnAssetChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Animator*>(receiver)->ReleaseBindings();
}

void Animator::OnTransformChangedMessage(Object* receiver, int32_t, MessageData& data)
{
    static_cast<Animator*>(receiver)->OnTransformChanged(static_cast<int32_t>(data.value));
}

// Changes that arrive before the avatar set is ready can be dropped, since SetupAvatar reads the
// whole transform when it builds. Flags combine: 9 (1 + 8) refreshes position and scale and leaves
// the rotation as it was.
void Animator::OnTransformChanged(int32_t changeFlags)
{
    if (!m_AvatarSet.m_Ready || GetGameObjectPtr() == nullptr)
        return;
    const Transform& transform = GetGameObject().GetTransform();
    kinetra::xform& root = m_AvatarSet.m_Memory->m_AvatarX;
    if ((changeFlags & 1) != 0)
        root.t = ToFloat4(transform.GetPosition(), 0);
    if ((changeFlags & 2) != 0)
    {
        const Quaternionf q = transform.GetRotation();
        root.q = kinetra::float4{q.x, q.y, q.z, q.w};
    }
    if ((changeFlags & 8) != 0)
        root.s = ToFloat4(transform.GetLossyScale(), 1);
}

Avatar* Animator::GetAvatar() const
{
    return m_Avatar;
}

void Animator::SetAvatar(Avatar* avatar)
{
    m_Avatar = avatar;
}

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const
{
    return m_Controller;
}

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    // Assigning the same controller again must not rebuild, as that would throw away the playing
    // state.
    if (controller == static_cast<RuntimeAnimatorController*>(m_Controller))
        return;
    m_Controller = controller;
    // On an inactive object this returns at once; the controller is stored all the same and is
    // used by the next build.
    BuildBindings();
}

// Null without an avatar, even when the animator runs on a default constant of its own; that one
// is found in m_AvatarSet.m_Constant.
const kinetra::AvatarConstant* Animator::GetAvatarConstant() const
{
    const Avatar* avatar = GetAvatar();
    return avatar != nullptr ? avatar->GetAsset() : nullptr;
}

void Animator::AwakeAfterLoad(int awakeMode)
{
    DirectorPlayer::AwakeAfterLoad(awakeMode);
    // Only the animator's own playable survives as the bound one. The root of another graph is
    // forgotten here and is taken up again by OnGraphTopologyChanged, which looks for a root when
    // none is bound.
    if (m_BoundPlayable != m_OwnedControllerPlayable || m_OwnedControllerPlayable == nullptr)
        m_BoundPlayable = nullptr;
    BuildBindings();
    SetupCulling();
}

void Animator::CleanupBeforeDestroy()
{
    // The renderers hold this animator as raw callback data, so the callbacks must be taken off
    // before it dies.
    ReleaseCulling();
    UnlinkAssets();
    // A destroyed animator leaves no deferred release behind.
    ReleaseBindingsNow();
    if (m_OwnedControllerPlayable != nullptr)
        DestroyOwnedControllerPlayable();
    DirectorPlayer::CleanupBeforeDestroy();
}

void Animator::Deactivate(int deactivateMode)
{
    DirectorPlayer::Deactivate(deactivateMode);
    ClearMaterialTargets();
    ReleaseBindings();
    ReleaseCulling();
}

namespace
{
// The renderer's material properties (its custom binding type).
constexpr int32_t kMaterialPropertyBinding = 22;
} // namespace

void Animator::CollectMaterialTargets()
{
    // Cleared before the test for bindings, so that no targets of an earlier set stay listed when
    // there are none.
    m_MaterialTargets.clear();
    if (m_Bindings == nullptr)
        return;
    for (size_t i = 0; i < m_Bindings->m_FloatCurveCount; ++i)
    {
        const BoundCurve& curve = m_Bindings->m_FloatCurves[i];
        if (curve.kind != kMaterialPropertyBinding || curve.targetObject == nullptr)
            continue;
        // Instance IDs are kept instead of pointers, because a renderer may be destroyed before
        // the values are cleared. Just neighbours are merged: curves on 10, 10, 12, 10 give the
        // list 10, 12, 10.
        const int32_t id = curve.targetObject->GetInstanceID();
        // A target is listed again only after another one.
        if (m_MaterialTargets.empty() || m_MaterialTargets.back() != id)
            m_MaterialTargets.push_back(id);
    }
}

void Animator::ClearMaterialTargets()
{
    // The binding as registered now: a module's binding may be gone before its renderers.
    const AnimationBindingCache* cache = GetAnimationBindingCache();
    const IAnimationBinding* binding =
        cache != nullptr ? cache->customBindings[kMaterialPropertyBinding] : nullptr;
    // An ID whose object is gone resolves to null and is skipped. The list is emptied below even
    // when no binding is registered.
    if (binding != nullptr)
        for (int32_t id : m_MaterialTargets)
            if (Object* renderer = InstanceIDToObject(id, 0))
                binding->ClearAnimatedValues(*renderer);
    m_MaterialTargets.clear();
}

// ---- visibility --------------------------------------------------------------

namespace
{
constexpr int kRendererClassID = 25;

// Walks depth first from the given transform, itself included, and takes every class derived from
// the renderer class. Nothing tests for active objects, so renderers on inactive children are
// listed too.
void CollectRenderers(Transform& transform, dynamic_array<Object*>& out)
{
    GameObject& object = transform.GetGameObject();
    for (int i = 0; i < object.GetComponentCount(); ++i)
    {
        Component& component = object.GetComponentAtIndex(i);
        if (IsDerivedFrom(component.GetClassID(), kRendererClassID))
            out.push_back(&component);
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectRenderers(transform.GetChild(i), out);
}
} // namespace

void Animator::SetCullingMode(int32_t mode)
{
    if (mode == m_CullingMode)
        return;
    m_CullingMode = mode;
    // Reset first because SetupCulling returns early on an inactive object and would leave the
    // visibility of the old mode standing.
    m_Visible = false;
    SetupCulling();
}

void Animator::ReleaseCulling()
{
    for (const CulledRenderer& entry : m_Renderers)
        entry.renderer->RemoveEventCallback(&OnRendererEvent, this);
    m_Renderers.clear();
}

void Animator::SetupCulling()
{
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive())
        return;
    // Taking the old callbacks off first keeps a repeated call, for instance after a component was
    // added, from registering twice with the same renderer.
    ReleaseCulling();
    if (m_CullingMode == kCullingAlwaysAnimate)
    {
        // This mode needs no renderer reports, so no callbacks are registered and the list stays
        // empty.
        m_Visible = true;
        return;
    }
    dynamic_array<Object*> found(kMemTempAlloc);
    CollectRenderers(GetGameObject().GetTransform(), found);
    for (Object* renderer : found)
    {
        renderer->AddEventCallback(&OnRendererEvent, this);
        // A renderer reports its visibility as it changes; until then it counts as unseen.
        m_Renderers.push_back(CulledRenderer{renderer, false});
    }
    // Set directly and not through OnVisibilityChanged, so setting up culling never triggers the
    // immediate update.
    m_Visible = AnyRendererVisible();
}

// False for an empty list: in the culling modes other than 0, an object without renderers counts
// as unseen.
bool Animator::AnyRendererVisible() const
{
    for (const CulledRenderer& entry : m_Renderers)
        if (entry.visible)
            return true;
    return false;
}

// The animator stays visible while at least one renderer is. With A and B both seen, A going out
// of view changes nothing; B following it makes the animator unseen.
void Animator::OnRendererEvent(void* userData, Object* renderer, int eventKind)
{
    Animator& animator = *static_cast<Animator*>(userData);
    for (size_t i = 0; i < animator.m_Renderers.size(); ++i)
    {
        if (animator.m_Renderers[i].renderer != renderer)
            continue;
        if (eventKind == kObjectEventBecameVisible || eventKind == kObjectEventBecameInvisible)
            animator.m_Renderers[i].visible = eventKind == kObjectEventBecameVisible;
        else if (eventKind == kObjectEventWillDestroy)
        {
            // The last entry fills the gap, which is fine as the order of the list carries no
            // meaning. The loop must stop after this, since the size has changed.
            animator.m_Renderers[i] = animator.m_Renderers.back();
            animator.m_Renderers.pop_back();
        }
        else
            return;
        break;
    }
    animator.OnVisibilityChanged(eventKind == kObjectEventBecameVisible || animator.AnyRendererVisible());
}

// Acts on the step from unseen to seen, and only while playing; other calls just store the state.
// A zero delta, a missing graph or records that cannot be made ready also end it early.
void Animator::OnVisibilityChanged(bool visible)
{
    const bool was = m_Visible;
    m_Visible = visible;
    if (!visible || was || !IsApplicationPlaying())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    DirectorGraph* graph = GetGraph();
    if (delta == 0 || graph == nullptr || !EnsureReady())
        return;
    // Must be read before the next line overwrites m_FirstEval. In culling mode 1, with a first
    // evaluation already done, this is false and only the write pass runs; in mode 2 it is true
    // and the graph is evaluated as well.
    const bool update = m_AvatarSet.m_Memory->m_FirstEval || m_CullingMode == kCullingCompletely;
    m_AvatarSet.m_Memory->m_FirstEval = true;
    if (m_OwnedControllerPlayable == nullptr)
        return;
    // Seen again: one update at once with the frame's delta.
    graph->AdvanceTime(delta);
    DirectorRecordList records(kMemTempAlloc);
    records.push_back(PrepareEntry{graph, this, 0, m_OwnedControllerPlayable, 0});
    graph->ComputeTopologyHash(m_OwnedControllerPlayable);
    UpdateAnimators(records, update, true, true);
}

// The message carries the component's address as an integer. Only a new renderer matters here, as
// it has to be given the visibility callback.
void Animator::OnComponentAddedMessage(Object* receiver, int32_t, MessageData& data)
{
    const Object* added = reinterpret_cast<const Object*>(static_cast<intptr_t>(data.value));
    if (added != nullptr && IsDerivedFrom(added->GetClassID(), kRendererClassID))
        static_cast<Animator*>(receiver)->SetupCulling();
}

// The update pass has to run before the write pass, hence the consecutive stages: 0 and 1 with
// physics, 3 and 4 otherwise. ApplyPrepareStage uses the same choice of 0 or 3, so change the two
// together.
void Animator::GetFrameCallbacks(dynamic_array<DirectorFrameCallbackRequest>& callbacks)
{
    const bool physics = m_UpdateMode == kUpdateAnimatePhysics;
    callbacks.push_back(DirectorFrameCallbackRequest{&Animator::UpdatePass, physics ? 0 : 3});
    callbacks.push_back(DirectorFrameCallbackRequest{&Animator::WritePass, physics ? 1 : 4});
}

// Physics stepping still uses game time; only the unscaled mode leaves it.
DirectorTimeMode Animator::GetTimeMode() const
{
    return m_UpdateMode == kUpdateUnscaledTime ? kDirectorTimeModeUnscaled : kDirectorTimeModeGameTime;
}

void Animator::ApplyPrepareStage()
{
    if (DirectorGraph* graph = GetGraph())
        graph->SetPrepareStage(m_UpdateMode == kUpdateAnimatePhysics ? 0 : 3);
}

void Animator::AddToManager()
{
    // SetupControllerPlayable does not play while the animator is outside the manager, so a
    // playable built before this point is started here.
    if (m_OwnedControllerPlayable != nullptr)
        DirectorPlayer::Play(m_OwnedControllerPlayable, nullptr);
    if (AnimationPlayable* bound =
            m_BoundPlayable != nullptr ? m_BoundPlayable->AsAnimationPlayable() : nullptr)
        if (m_Context.m_Values != nullptr)
            HandContextTo(bound);
}

void Animator::RemoveFromManager()
{
    DirectorPlayer::Stop();
}

void Animator::OnGraphTopologyChanged(FrameData&, Playable* root, int32_t)
{
    // An owned playable without a controller is what ReleaseControllerPlayables leaves behind.
    // Nothing can be bound until SetupControllerPlayable assigns a controller again.
    if (m_OwnedControllerPlayable != nullptr && m_OwnedControllerPlayable->GetAnimatorController() == nullptr)
        return;
    // With nothing bound yet, a root that is not the animator's own playable is adopted.
    if (m_BoundPlayable == nullptr && root != nullptr && root != m_OwnedControllerPlayable)
        SyncBoundPlayable(root);
    AnimationPlayable* bound = m_BoundPlayable != nullptr ? m_BoundPlayable->AsAnimationPlayable() : nullptr;
    if (bound == nullptr)
        return;
    // The cached pointers may belong to nodes that have left the graph; they are collected again
    // on demand.
    m_ControllerPlayables.clear();
    if (bound->HasTopologyChanged())
    {
        // Another animation set: everything bound to the old one goes, and
        // the scene keeps the old set's last values.
        WriteValuesNow();
        // Only the controller's half is rebuilt. The avatar set does not depend on the clips and
        // stays. The write above needs the old bindings and output, so it cannot move below this
        // line.
        ReleaseControllerBindings();
        ReleaseControllerPlayables();
        SetupControllerBindings();
        SetupControllerPlayable();
    }
    else if (!m_AvatarSet.m_Ready || m_Bindings == nullptr)
    {
        BuildBindings();
    }
    // Nodes the graph gained get their memory.
    if (m_Context.m_Values != nullptr && m_BoundPlayable != nullptr)
        if (AnimationPlayable* now = m_BoundPlayable->AsAnimationPlayable())
            HandContextTo(now);
}

// Does nothing on an inactive object. The steps depend on each other: the playable takes a context
// filled from the bindings, and the material targets are read out of m_Bindings, so they come
// last.
void Animator::BuildBindings()
{
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive())
        return;
    ReleaseBindings();
    // Asked for during value writes: the next pass builds them afresh.
    if (m_ReleaseDeferred)
        return;
    const kinetra::AvatarConstant* constant = nullptr;
    if (Avatar* avatar = GetAvatar())
    {
        constant = avatar->GetAsset();
        // The link is made anew on each build because ReleaseBindingsNow clears both link lists.
        avatar->AddObjectUser(m_AvatarLinks);
    }
    SetupAvatar(constant);
    SetupControllerBindings();
    SetupControllerPlayable();
    CollectMaterialTargets();
}

// Check m_Ready on the result: an inactive object, a put-off release or a failed allocation leaves
// the set unbuilt.
const AnimatorAvatarSet& Animator::GetAvatarSet()
{
    if (!m_AvatarSet.m_Ready)
        BuildBindings();
    return m_AvatarSet;
}

void Animator::SetupAvatar(const kinetra::AvatarConstant* constant)
{
    AnimatorAvatarSet& set = m_AvatarSet;
    if (constant == nullptr)
    {
        // m_OwnedConstant marks the constant as the animator's to destroy. It also switches off
        // the root search below, so the root is then the animator's own transform.
        set.m_OwnedConstant = kinetra::CreateDefaultAvatarConstant(m_Allocator);
        constant = set.m_OwnedConstant;
    }
    if (constant == nullptr)
        return;
    set.m_Constant = constant;
    set.m_Memory = kinetra::CreateAvatarMemory(*constant, m_Allocator);
    set.m_EvalInput = kinetra::CreateAvatarEvalInput(*constant, m_Allocator);
    set.m_Workspace = kinetra::CreateAvatarWorkspace(*constant, m_Allocator);
    // Both flags are read when the output is made, so its shape follows their values at build
    // time.
    set.m_EvalOutput =
        kinetra::CreateAvatarEvalOutput(*constant, m_HasTransformHierarchy, m_ApplyRootMotion, m_Allocator);
    if (set.m_Memory == nullptr || set.m_EvalInput == nullptr || set.m_Workspace == nullptr ||
        set.m_EvalOutput == nullptr)
    {
        ErrorStringObject("The animator could not allocate its avatar records.", GetInstanceID());
        // Frees the records that did get allocated and leaves the set empty and not ready.
        ReleaseAvatar();
        return;
    }
    Transform& transform = GetGameObject().GetTransform();
    Transform* root = nullptr;
    const kinetra::Skeleton* skeleton = constant->m_AvatarSkeleton.Get();
    if (set.m_OwnedConstant == nullptr && skeleton != nullptr && skeleton->m_Count > 0)
        root = FindAvatarRoot(*skeleton, constant->m_SkeletonNameIDArray.Get(),
                              constant->m_SkeletonNameIDCount, transform, m_HasTransformHierarchy);
    set.m_AvatarRoot = root != nullptr ? root : &transform;
    // With the hierarchy the whole skeleton is bound to transforms; without it only the exposed
    // ones are.
    set.m_SkeletonBindings = m_HasTransformHierarchy
                                 ? BindAvatarTransforms(*set.m_AvatarRoot, constant, m_Allocator)
                                 : BindExposedTransforms(*set.m_AvatarRoot, constant, m_Allocator);
    kinetra::xform& x = set.m_Memory->m_AvatarX;
    x.t = ToFloat4(transform.GetPosition(), 0);
    const Quaternionf q = transform.GetRotation();
    x.q = kinetra::float4{q.x, q.y, q.z, q.w};
    x.s = ToFloat4(transform.GetLossyScale(), 1);
    set.m_Memory->m_FirstEval = true;
    // Set last, because OnTransformChanged writes through m_Memory as soon as this is true.
    set.m_Ready = true;
}

// The constant goes after the records that were made from it, and only when the animator owns it;
// an asset's constant is left alone. Resetting the set at the end clears the pointers and m_Ready,
// so a second call frees nothing twice.
void Animator::ReleaseAvatar()
{
    AnimatorAvatarSet& set = m_AvatarSet;
    DestroyAvatarTransformBindings(set.m_SkeletonBindings);
    kinetra::DestroyAvatarEvalOutput(set.m_EvalOutput, m_Allocator);
    if (set.m_Workspace != nullptr)
        kinetra::DestroyAvatarWorkspace(set.m_Workspace, m_Allocator);
    if (set.m_EvalInput != nullptr)
        kinetra::DestroyAvatarEvalInput(set.m_EvalInput, m_Allocator);
    if (set.m_Memory != nullptr)
        kinetra::DestroyAvatarMemory(set.m_Memory, m_Allocator);
    if (set.m_OwnedConstant != nullptr)
        kinetra::DestroyAvatarConstant(set.m_OwnedConstant, m_Allocator);
    set = AnimatorAvatarSet{};
}

void Animator::SetupControllerPlayable()
{
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    if (controller == nullptr)
    {
        // A graph of the animator's own takes the context of its clips' set.
        FillEvaluationContext();
        if (AnimationPlayable* bound =
                m_BoundPlayable != nullptr ? m_BoundPlayable->AsAnimationPlayable() : nullptr)
        {
            bound->CreateStateMachineBehaviours(this);
            if (m_Context.m_Values != nullptr)
                HandContextTo(bound);
        }
        return;
    }
    // The playable object is kept across releases, which just take its tree and controller away,
    // so a rebuild normally reuses it.
    if (m_OwnedControllerPlayable == nullptr)
    {
        m_OwnedControllerPlayable = NewAnimationPlayable<AnimatorControllerPlayable>(m_Allocator);
        if (m_OwnedControllerPlayable == nullptr)
        {
            ErrorStringObject("The animator could not create its controller playable.", GetInstanceID());
            return;
        }
    }
    m_OwnedControllerPlayable->SetAnimatorController(controller);
    m_OwnedControllerPlayable->CreateStateMachineBehaviours(this);
    m_OwnedControllerPlayable->AddObjectLinks(m_AssetLinks);
    // Compares with the previous bound playable, so it must stay above the assignment below. On a
    // plain rebuild the graph still plays the owned playable and it is not started again.
    if (IsAddedToManager() && (GetGraph() == nullptr || m_BoundPlayable != m_OwnedControllerPlayable))
        DirectorPlayer::Play(m_OwnedControllerPlayable, nullptr);
    m_BoundPlayable = m_OwnedControllerPlayable;
    m_ControllerPlayables.clear();
    FillEvaluationContext();
    if (m_Context.m_Values != nullptr)
        HandContextTo(m_OwnedControllerPlayable);
}

namespace
{
// Counts nested value writes over all animators, since a listener run by one animator's writes may
// switch off another.
int s_ValueWriteDepth = 0;
std::vector<Animator*> s_DeferredReleases;
} // namespace

void Animator::BeginValueWrites()
{
    ++s_ValueWriteDepth;
}

void Animator::EndValueWrites()
{
    // Only the outermost end goes on: after two begins, the first end leaves 1 and returns, the
    // second reaches 0 and carries the releases out.
    if (--s_ValueWriteDepth > 0)
        return;
    std::vector<Animator*> pending;
    // ReleaseBindingsNow erases from s_DeferredReleases, so the loop runs over a list of its own.
    // The flag test skips an animator that was released in the meantime.
    pending.swap(s_DeferredReleases);
    for (Animator* animator : pending)
    {
        if (animator->m_ReleaseDeferred)
            animator->ReleaseBindingsNow();
    }
}

void Animator::ReleaseBindings()
{
    if (s_ValueWriteDepth == 0)
    {
        ReleaseBindingsNow();
        return;
    }
    // The flag keeps an animator in the list once, however often it asks.
    if (!m_ReleaseDeferred)
        s_DeferredReleases.push_back(this);
    m_ReleaseDeferred = true;
}

void Animator::ReleaseBindingsNow()
{
    if (m_ReleaseDeferred)
    {
        m_ReleaseDeferred = false;
        s_DeferredReleases.erase(std::remove(s_DeferredReleases.begin(), s_DeferredReleases.end(), this),
                                 s_DeferredReleases.end());
    }
    // Listeners are told while the records still exist, and the fence is waited for next, because
    // jobs may still be reading the avatar set. Freeing has to come after both.
    InvokeEventCallbacks(kObjectEventAnimator);
    SyncFence(m_JobFence.fence);
    ReleaseAvatar();
    ReleaseControllerBindings();
    ReleaseControllerPlayables();
    // An animator still in the manager keeps its graph, so the next build can go on without
    // playing again.
    if (!IsAddedToManager())
        DirectorPlayer::Stop();
    UnlinkAssets();
}

void Animator::ReleaseControllerPlayables()
{
    m_ControllerPlayables.clear();
    if (m_OwnedControllerPlayable != nullptr)
    {
        ReleaseAnimationPlayableTree(m_OwnedControllerPlayable);
        m_OwnedControllerPlayable->SetAnimatorController(nullptr);
    }
    if (AnimationPlayable* bound =
            m_BoundPlayable != nullptr ? m_BoundPlayable->AsAnimationPlayable() : nullptr)
        bound->DeallocateMemory();
}

// Both members drop the playable before the teardown, so any code reached from the calls below
// does not find a half-destroyed one.
void Animator::DestroyOwnedControllerPlayable()
{
    AnimatorControllerPlayable* owned = m_OwnedControllerPlayable;
    m_OwnedControllerPlayable = nullptr;
    if (m_BoundPlayable == owned)
        m_BoundPlayable = nullptr;
    // Stops only when this playable is a root of the graph; a graph that plays something else
    // keeps running.
    if (GetGraph() != nullptr && GetGraph()->HasRoot(owned))
        DirectorPlayer::Stop();
    ReleaseAnimationPlayableTree(owned);
    owned->SetAnimatorController(nullptr);
    owned->DestroyTree(m_Allocator);
}

void Animator::UnlinkAssets()
{
    m_AssetLinks.Clear();
    m_AvatarLinks.Clear();
}

void Animator::SyncBoundPlayable(Playable* root)
{
    if (root == m_BoundPlayable)
        return;
    if (m_BoundPlayable != nullptr && m_BoundPlayable == m_OwnedControllerPlayable)
    {
        // Another graph took the animator over: its own controller goes.
        m_Controller = nullptr;
        ReleaseBindings();
        DestroyOwnedControllerPlayable();
    }
    m_BoundPlayable = root;
    m_ControllerPlayables.clear();
}

void Animator::CollectControllerPlayables()
{
    // A filled list is trusted until someone clears it, so code that changes the bound graph must
    // clear it. An empty result is not remembered and is collected again on the next call.
    if (!m_ControllerPlayables.empty() || m_BoundPlayable == nullptr)
        return;
    if (AnimationPlayable* animation = m_BoundPlayable->AsAnimationPlayable())
        animation->CollectControllerPlayables(m_ControllerPlayables);
}

// ---- parameters and states ---------------------------------------------------

int32_t Animator::StringToHash(const char* utf8, size_t length)
{
    if (utf8 == nullptr || length == 0)
        return 0;
    // The hash covers the raw bytes, so case matters. Values above 0x7FFFFFFF come back negative,
    // for example 0xFFFFFFFF as -1; the trigger and state calls cast back to unsigned and get the
    // same bits.
    return static_cast<int32_t>(CRC32End(CRC32Update(CRC32Begin(), utf8, length)));
}

int32_t Animator::SetTrigger(int32_t id)
{
    if (m_BoundPlayable == nullptr)
        return kNoControllerPlayable;
    CollectControllerPlayables();
    if (m_ControllerPlayables.empty())
        return kNoControllerPlayable;
    // Only the first controller playable of the graph gets the trigger, whereas Play below reaches
    // all of them.
    return m_ControllerPlayables[0]->SetTrigger(static_cast<uint32_t>(id));
}

int32_t Animator::ResetTrigger(int32_t id)
{
    if (m_BoundPlayable == nullptr)
        return kNoControllerPlayable;
    CollectControllerPlayables();
    if (m_ControllerPlayables.empty())
        return kNoControllerPlayable;
    return m_ControllerPlayables[0]->ResetTrigger(static_cast<uint32_t>(id));
}

// Needs a controller of the animator's own; under another graph's root it does nothing, while the
// triggers still work there.
void Animator::Play(int32_t layer, int32_t stateNameHash, float normalizedTime)
{
    if (GetRuntimeAnimatorController() == nullptr || m_OwnedControllerPlayable == nullptr)
        return;
    CollectControllerPlayables();
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
        playable->GotoState(layer, static_cast<uint32_t>(stateNameHash), normalizedTime, 0, 0);
}

void Animator::ReportParameterError(int32_t code, const char* name) const
{
    const char* format = nullptr;
    switch (code)
    {
    case kParameterOtherType:
        format = "Parameter type '%s' does not match.";
        break;
    case kParameterMissing:
        format = "Parameter '%s' does not exist.";
        break;
    case kParameterCurveDriven:
        format = "Parameter '%s' is controlled by a curve.";
        break;
    default:
        // Other codes, kNoControllerPlayable among them, log nothing; returning here also keeps a
        // null format away from snprintf.
        return;
    }
    char text[512];
    // A name too long for the buffer is cut off, and the text still ends in a null.
    std::snprintf(text, sizeof(text), format, name != nullptr ? name : "");
    WarningStringObject(text, GetInstanceID());
}
