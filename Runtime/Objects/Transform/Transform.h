#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Matrix3x3f.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/BaseClasses/Component.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/Utility/IntrusiveList.h"

class RuntimeScene;
struct MessageData;
struct MessageIdentifier;

// The 32-bit argument of "OnTransformChanged".
enum TransformChangeFlags : uint32_t
{
    kPositionChanged = 0x01,
    kRotationChanged = 0x02,
    kScaleChanged = 0x08,
    kParentChanged = 0x20,
    kInternalUpdate = 0x40,
    kSiblingOrderChanged = 0x80,
    kInheritedChange = 0x100,
    // Scale changes are always announced with position and rotation.
    kTRSChanged = kPositionChanged | kRotationChanged | kScaleChanged,
};

// Bits of a cached local-to-world matrix.
enum TransformType : uint8_t
{
    kTransformNoScale = 0,
    kTransformUniformScale = 1,
    kTransformNonUniformScale = 2,
    kTransformOddNegativeScale = 4,
};

// Classification of one local scale.
enum ScaleType : uint8_t
{
    kScaleTypeUnit = 0,
    kScaleTypeUniform = 1,
    kScaleTypeNonUniform = 2,
    kScaleTypeNegative = 6,
};

ScaleType ComputeScaleType(const Vector3f& scale);
// Folds a transform's own bits into the bits of the matrix it is multiplied
// onto: negative-scale parity is XORed level by level, the other bits ORed;
// non-uniform scale hides uniform scale.
uint8_t CombineTransformType(uint8_t base, uint8_t local);

// Position, rotation and scale of a game object relative to its parent, its
// children in sibling order and one cached local-to-world matrix.
//
// Main thread only; no locks. World queries walk the parent chain on every
// call; the local-to-world and the world-to-local matrices are cached. The
// local-to-world matrix is recomputed lazily for the invalid part of the
// chain: every change clears the caches of the transform and its subtree and,
// where components listen, announces itself through "OnTransformChanged".
// The world-to-local matrix is kept for the world state version it was made
// for, which follows the local state level by level up the chain, so it also
// follows the writes that announce nothing (the no-notify and deferred
// setters).
class Transform : public Component
{
public:
    static constexpr int kClassID = 4;
    typedef dynamic_array<Transform*> TransformComList;

    enum SetParentOptions
    {
        kWorldPositionStays = 0x01,
        kLocalPositionStays = 0x02,
        kDisableTransformMessage = 0x08,
    };

    Transform(MemoryLabel label, CreationMode mode);
    ~Transform() override;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetTypeString() { return "Transform"; }
    int GetSupportedMessages() override;

    // Local rotation, position and scale, then (unless the transfer flags have
    // 0x4000) "m_Children" and "m_Father", resolved as they are read. Every
    // read recomputes the scale type.
    ORVEX_DECLARE_OBJECT_TRANSFERS;
    void SetSupportedMessages(int messageMask) override;

    // Local state. Setters compare exactly and do nothing for an equal value.
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalRotationNormalized(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    Vector3f GetLocalEulerAngles(int order = kDefaultRotationOrder) const;
    void SetLocalEulerAngles(const Vector3f& degrees, int order = kDefaultRotationOrder);
    void CopyLocalTRS(const Transform& other);
    uint8_t GetScaleType() const { return m_ScaleType; }
    void RecalculateScaleType()
    {
        m_ScaleType = ComputeScaleType(m_LocalScale);
        LocalStateChanged();
    }

    // World-space queries.
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f GetLossyScale() const;
    Matrix3x3f GetWorldRotationScaleMatrix() const;
    Matrix3x3f GetWorldScaleMatrix() const;
    // Returns the TransformType bits of the matrix.
    uint8_t GetLocalToWorldMatrix(Matrix4x4f& matrix) const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    // The kept world-to-local matrix and the world state version it was made
    // for (see GetWorldStateVersion). Both world-to-local forms make the kept
    // matrices on first use after a change, so they are for the main thread.
    const Matrix4x4f& GetWorldToLocalMatrix(uint64_t& version) const;
    // A number no other transform has had for its world state, which changes
    // whenever this transform's place in the world can have changed: a write
    // of the local state or parent link of this transform or of an ancestor,
    // announced or not (the no-notify and deferred setters too). Callers that
    // keep a result made from the world transform compare it to know whether
    // the result still holds; no matrix is made for it. While no transform
    // anywhere was written since this one was last checked it answers at
    // once; otherwise the chain is checked level by level, each level once
    // between writes. Main thread only.
    uint64_t GetWorldStateVersion() const
    {
        if (m_WorldStateCheckRound == s_WorldStateCheckRound &&
            !s_LocalStateWritten.load(std::memory_order_relaxed))
            return m_WorldStateVersion;
        return CheckWorldStateVersion();
    }
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    uint8_t GetWorldScaleMatrix4x4(Matrix4x4f& matrix) const;

    // World-space setters.
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetRotationNormalized(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void MoveLocalPointTo(const Vector3f& worldTarget, const Vector3f& localPoint);
    void SetPositionNoNotify(const Vector3f& position);
    void SetRotationNoNotify(const Quaternionf& rotation);
    void SetWorldPositionAndRotationNoNotify(const Vector3f& position, const Quaternionf& rotation);

    // Deferred setters (animation): they only record pending flags, announced
    // by one FlushPendingChanges per hierarchy.
    void SetLocalPositionDeferred(const Vector3f& position);
    void SetLocalRotationDeferred(const Quaternionf& rotation);
    void SetLocalScaleDeferred(const Vector3f& scale);
    void FlushPendingChanges();
    uint8_t GetPendingChangeFlags() const
    {
        CatchUpWithParent();
        return m_PendingChangeFlags;
    }
    // Records changes made behind the setters' back (animated layout fields).
    void AddPendingChangeFlags(uint8_t flags) { MarkPendingChange(flags); }

    // Hierarchy.
    Transform* GetParent() const { return m_Father; }
    int GetChildrenCount() const { return static_cast<int>(m_Children.size()); }
    Transform& GetChild(int index) const { return *m_Children[index]; }
    const TransformComList& GetChildren() const { return m_Children; }
    // True when it ends under newParent.
    bool SetParent(Transform* newParent, int options = kWorldPositionStays);
    void SetSiblingIndex(int index, bool notify = true);
    int GetSiblingIndex() const;
    void RemoveFromParent(bool notify);
    // Leaves the parent's list and forgets the parent: the transform becomes a
    // root of its scene. For a transform that outlives its parent's destruction.
    void DetachFromParent(bool notify);
    // Index of the first entry of the child, or the child count.
    int FindChild(const Transform* child) const;
    void RemoveChild(const Transform* child);
    bool IsChildOf(const Transform& other) const;
    int GetDepth() const;
    Transform& GetRoot();

    void SendTransformChanged(uint32_t flags);
    // The class's own handler of "OnTransformChanged" when it would do nothing
    // with these announced flags, so the announcement can leave this component
    // out; null when it may act. A plain transform has no handler.
    virtual MessageCallback GetIdleChangeHandler(uint32_t /*announcedFlags*/) const { return nullptr; }
    void InvalidateCachedMatrices();
    void SendBeforeParentChanged();
    void DispatchMessageToHierarchy(const MessageIdentifier& message, MessageData& data);

    bool GetHasChanged() const
    {
        CatchUpWithParent();
        return m_HasChanged;
    }
    void SetHasChanged(bool changed)
    {
        CatchUpWithParent();
        m_HasChanged = changed;
    }
    bool GetSendsChangedMessage() const { return m_SendsChangedMessage; }
    void SetSendsChangedMessage(bool sends);
    bool IsCachedMatrixValid() const
    {
        CatchUpWithParent();
        return m_CachedMatrixValid;
    }

    // Lookups by name.
    Transform* FindRelative(const char* path, bool activeOnly);
    // The names from this transform up to (not including) `ancestor`.
    EngineString GetRelativePath(const Transform* ancestor) const;

    // Scene roots.
    ListNode<Transform>& GetSceneRootLink() { return m_SceneRootLink; }
    RuntimeScene* GetScene() const { return m_Scene; }
    void SetScene(RuntimeScene* scene) { m_Scene = scene; }

    static void RegisterClass();

private:
    friend void MergeTransformInto(Transform& source, Transform& destination, bool copyLocalValues);
    // Keeps its local position on its rect's pivot without going through the setters.
    friend class RectTransform;

    void ComputeLocalMatrix(Matrix4x4f& matrix) const;
    // Every write of the local position, rotation, scale, scale type or
    // parent link calls it: world state versions and world-to-local matrices
    // made before are stale for this transform and its subtree. Animation
    // jobs write the transforms they own through it, so the only shared
    // state it touches is the atomic flag, stored only when it is clear.
    void LocalStateChanged()
    {
        ++m_LocalStateVersion;
        if (!s_LocalStateWritten.load(std::memory_order_relaxed))
            s_LocalStateWritten.store(true, std::memory_order_relaxed);
    }
    // Starts a new check round if any transform was written since the last
    // one, then checks the chain.
    uint64_t CheckWorldStateVersion() const;
    // Gives this level a new world state version where its local state or
    // its parent's version changed since the last one, ancestors first, and
    // marks each level checked in this round.
    uint64_t CheckWorldStateVersionInRound() const;
    // The kept world-to-local matrix, made again first when the world state
    // version it was made for is not the current one.
    const Matrix4x4f& GetCachedWorldToLocal() const;
    // Set by every local state write anywhere; cleared by the main thread
    // when it starts a check round.
    inline static std::atomic<bool> s_LocalStateWritten{false};
    // The round of world state checks, new after each write; a level checked
    // in the current round has its current version. Main thread only.
    inline static uint64_t s_WorldStateCheckRound = 1;
    // The source of world state versions (main thread only).
    inline static uint64_t s_WorldStateVersion = 0;
    // Caches this transform's world matrix by multiplying local matrices
    // upward until a valid cache or the root; ancestors on the way stay invalid.
    uint8_t ComputeLocalToWorldUpward(Matrix4x4f& matrix) const;
    void RestoreWorldScale(const Matrix3x3f& worldRotationScale);
    // Finds which components of the game object may handle "OnTransformChanged".
    void RefreshChangeReceivers(const GameObject& gameObject, const MessageHandler& handler);
    void FlushPendingChangesRecursive();

    // A change of a parent whose children are all quiet leaves (no children,
    // nothing pending, no component that would act on the announcement) is
    // not carried to each child: the parent stamps it, and each child applies
    // it (caches cleared, changed set, nothing pending) before its change
    // state is next read or written. Only leaves ever lag, so walks up the
    // chain need no catching up above their start.
    void CatchUpWithParent() const
    {
        if (m_Father != nullptr && m_Father->m_ChildrenChangeStamp > m_AppliedChangeStamp)
            ApplyParentChange();
    }
    void ApplyParentChange() const;
    // Called whenever the link to the parent is about to change or has changed.
    void BeforeParentLinkChange() { CatchUpWithParent(); }
    void AfterParentLinkChange();
    // Called before a transform's own children list changes.
    void BeforeChildrenChange();
    // Sets pending flags, and makes the parent look at its children again.
    // Animation jobs call it for the transforms they own, so it writes
    // nothing of the parent's but an atomic flag.
    void MarkPendingChange(uint8_t flags);
    // Whether the announcement of these flags may be left to the children.
    bool ChildrenMayCatchUp(uint32_t inherited);
    // Whether no component of this transform's game object would act on
    // these announced flags.
    bool IsQuietFor(uint32_t announced, const MessageHandler* handler);

    // Bumped by every change of a parent link, a children list, or a
    // transform's wish for the changed message: quiet-children checks made
    // before it are stale.
    inline static uint64_t s_HierarchyEpoch = 1;
    // The stamp of the latest change left to children.
    inline static uint64_t s_ChangeStamp = 0;

    // What a world matrix update reads and writes comes first, together, so
    // that making a changed transform's matrix touches three cache lines of
    // it rather than spreading over the whole object.
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    uint8_t m_ScaleType;
    mutable uint8_t m_CachedTransformType;
    mutable bool m_CachedMatrixValid;
    mutable bool m_HasChanged;
    mutable uint8_t m_PendingChangeFlags;
    Transform* m_Father;
    // The stamp of this transform's latest change left to its children, and
    // the parent's stamp this transform has applied (read from the parent
    // alone, so taking a change up touches no shared state).
    mutable uint64_t m_AppliedChangeStamp;
    uint64_t m_ChildrenChangeStamp;
    mutable Matrix4x4f m_CachedLocalToWorld;
    // Which components of the game object may handle "OnTransformChanged":
    // this transform itself (with the callback delivery calls for it) and any
    // other. Valid for the recorded game object while the registry generation
    // and the component-entries epoch are the ones recorded; the generation is
    // never 0, so 0 is stale. Kept beside the flag that is read with them.
    bool m_SendsChangedMessage;
    bool m_SelfReceivesChanges;
    bool m_OthersReceiveChanges;
    uint32_t m_ChangeReceiversGeneration;
    const GameObject* m_ChangeReceiversOwner;
    uint64_t m_ChangeReceiversEpoch;
    MessageCallback m_SelfChangeCallback;
    // The quiet-children check, valid for the recorded flags, hierarchy and
    // component epochs and registry generation, until a child sets pending flags.
    std::atomic<bool> m_QuietChildrenStale;
    bool m_QuietChildren;
    uint32_t m_QuietChildrenFlags;
    uint32_t m_QuietChildrenGeneration;
    uint64_t m_QuietChildrenHierarchyEpoch;
    uint64_t m_QuietChildrenComponentEpoch;
    // The world state version and what it was made from: this transform's
    // local state version and its parent's world state version (0 without a
    // parent), with the check round it was last found current in (0 before
    // the first check). The world-to-local matrix remembers the world state
    // version it was made for (0 before it is first made).
    uint64_t m_LocalStateVersion;
    mutable uint64_t m_WorldStateVersion;
    mutable uint64_t m_WorldStateLocalVersion;
    mutable uint64_t m_WorldStateParentVersion;
    mutable uint64_t m_WorldStateCheckRound;
    mutable Matrix4x4f m_CachedWorldToLocal;
    mutable uint64_t m_WorldToLocalMadeFor;
    TransformComList m_Children;
    ListNode<Transform> m_SceneRootLink;
    RuntimeScene* m_Scene;
};

// Moves source's place in the hierarchy and its children to destination (the
// load-time merge of two transform components on one game object).
void MergeTransformInto(Transform& source, Transform& destination, bool copyLocalValues);

// Finds a game object by path among the active game objects ("/" first limits
// the first name to roots). Backs GameObject.Find.
Transform* FindGameObjectByPath(const char* path);
