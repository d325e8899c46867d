/*
 * Holds a node's local position, rotation and scale and derives world-space values from its chain
 * of parents. Setters write the local state, mark it as changed and call SendTransformChanged,
 * which drops the cached local-to-world matrix, messages the components and either recurses into
 * the children or leaves a stamp they pick up later. For that reason code calls CatchUpWithParent
 * before it trusts pending flags or the cached matrix. World-to-local matrices follow a separate
 * scheme of version numbers compared level by level. Edits to parent and child links run between
 * Before and After calls, which end cached answers about the hierarchy.
 */
#include "Runtime/Objects/Transform/Transform.h"

#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/Scene/RuntimeScene.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/ObjectPointerTransfer.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
// The collection buffer of one lazy matrix pass lives on the stack.
constexpr int kMaxMatrixPassDepth = 31;
// Bounds the nesting of FindRelative calls, which recurse once per path segment; beyond it a
// look-up answers null.
constexpr int kMaxFindRelativeDepth = 2000;
constexpr float kScaleTolerance = 1e-4f;
// A scale component of this magnitude or less is inverted to 0, not to a huge number.
constexpr float kInverseScaleEpsilon = 1e-5f;
constexpr float kNormalizeEpsilon = 1e-5f;
// Compared with squared lengths, so it stands for a difference of 1e-5.
constexpr float kDeferredEpsilonSquared = 1e-10f;

int s_FindRelativeDepth = 0;

constexpr uint32_t kLocalStateMetaFlags = kShowInInspectorFlag;
constexpr uint32_t kChildrenMetaFlags = kHierarchyLinkFlag | kStrongPPtrMask | kHiddenFieldFlag;
constexpr uint32_t kFatherMetaFlags = kHierarchyLinkFlag | kHiddenFieldFlag;

// True when walking up the parents from the transform comes back to it. The
// walk ends on any cycle of the chain, whether or not the transform is on it.
bool IsOnParentCycle(const Transform& transform)
{
    // Two walkers go up at one and two levels a step. They meet if the chain has a cycle, and the
    // fast one reaches the top if it has none.
    const Transform* slow = &transform;
    const Transform* fast = &transform;
    for (;;)
    {
        if (fast->GetParent() == nullptr || fast->GetParent()->GetParent() == nullptr)
            return false;
        slow = slow->GetParent();
        fast = fast->GetParent()->GetParent();
        if (slow == fast)
            break;
    }
    // The meeting point lies on the cycle, so one full turn visits its members. With A under B, B
    // under C and C under B, the walk from A finds a cycle but A is not met on it, and the answer
    // is false.
    const Transform* at = slow;
    do
    {
        if (at == &transform)
            return true;
        at = at->GetParent();
    } while (at != slow);
    return false;
}

Quaternionf NormalizeSafe(const Quaternionf& q)
{
    const float length = Magnitude(q);
    // A quaternion this short has no usable direction, and dividing by its length would magnify
    // noise.
    if (length < kNormalizeEpsilon)
        return Quaternionf::identity();
    return q / length;
}

float InverseSafe(float value)
{
    // A scale of 2 gives 0.5. A flattened axis gives 0, so points come back with 0 on that axis
    // and no infinity spreads through later sums.
    return std::fabs(value) > kInverseScaleEpsilon ? 1.0f / value : 0.0f;
}

Vector3f InverseSafe(const Vector3f& scale)
{
    return Vector3f(InverseSafe(scale.x), InverseSafe(scale.y), InverseSafe(scale.z));
}

Matrix3x3f Multiply(const Matrix3x3f& a, const Matrix3x3f& b)
{
    Matrix3x3f result;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            result.Get(row, column) = a.Get(row, 0) * b.Get(0, column) + a.Get(row, 1) * b.Get(1, column) +
                                      a.Get(row, 2) * b.Get(2, column);
        }
    }
    return result;
}

Matrix3x3f RotationScaleMatrix(const Quaternionf& rotation, const Vector3f& scale)
{
    Matrix3x3f matrix;
    QuaternionToMatrix3x3(rotation, matrix);
    for (int row = 0; row < 3; ++row)
    {
        // Scaling the columns, not the rows, means that the scale acts before the rotation.
        matrix.Get(row, 0) *= scale.x;
        matrix.Get(row, 1) *= scale.y;
        matrix.Get(row, 2) *= scale.z;
    }
    return matrix;
}

// out = a * b for affine matrices, written straight into out (which must not
// alias a or b); the terms the bottom row (0, 0, 0, 1) of b contributes are
// folded in, giving the same sums as the general 3x4 product. b is sixteen
// column-major floats, so a local matrix made on the stack needs no matrix
// object (whose constructor would first write the identity).
inline void MultiplyAffineInto(const Matrix4x4f& a, const float* b, Matrix4x4f& out)
{
    // Elements are stored column by column, so row r of column c is at c * 4 + r and the
    // translation sits at 12 to 14.
    const float* l = a.m_Data;
    const float* r = b;
    float* o = out.m_Data;
#if defined(__SSE2__)
    // The same sums lane by lane, in the same order, one column per vector
    // (products and sums stay separate instructions: nothing is fused).
    const __m128 l0 = _mm_loadu_ps(l);
    const __m128 l1 = _mm_loadu_ps(l + 4);
    const __m128 l2 = _mm_loadu_ps(l + 8);
    const __m128 l3 = _mm_loadu_ps(l + 12);
    // The intrinsic takes its lanes from high to low: the leading 0 is the fourth lane, which is
    // masked out to leave the bottom row zero.
    const __m128 keepXYZ = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    for (int column = 0; column < 3; ++column)
    {
        const float* c = r + column * 4;
        __m128 sum = _mm_add_ps(_mm_mul_ps(l0, _mm_set1_ps(c[0])), _mm_mul_ps(l1, _mm_set1_ps(c[1])));
        sum = _mm_add_ps(sum, _mm_mul_ps(l2, _mm_set1_ps(c[2])));
        _mm_storeu_ps(o + column * 4, _mm_and_ps(sum, keepXYZ));
    }
    __m128 translation = _mm_add_ps(_mm_mul_ps(l0, _mm_set1_ps(r[12])), _mm_mul_ps(l1, _mm_set1_ps(r[13])));
    translation = _mm_add_ps(_mm_add_ps(translation, _mm_mul_ps(l2, _mm_set1_ps(r[14]))), l3);
    // The fourth lane was just masked to zero, so the OR places exactly 1 there and leaves the
    // other three alone.
    translation = _mm_or_ps(_mm_and_ps(translation, keepXYZ), _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f));
    _mm_storeu_ps(o + 12, translation);
#else
    for (int column = 0; column < 3; ++column)
    {
        const float* c = r + column * 4;
        o[column * 4 + 0] = l[0] * c[0] + l[4] * c[1] + l[8] * c[2];
        o[column * 4 + 1] = l[1] * c[0] + l[5] * c[1] + l[9] * c[2];
        o[column * 4 + 2] = l[2] * c[0] + l[6] * c[1] + l[10] * c[2];
        o[column * 4 + 3] = 0.0f;
    }
    o[12] = l[0] * r[12] + l[4] * r[13] + l[8] * r[14] + l[12];
    o[13] = l[1] * r[12] + l[5] * r[13] + l[9] * r[14] + l[13];
    o[14] = l[2] * r[12] + l[6] * r[13] + l[10] * r[14] + l[14];
    o[15] = 1.0f;
#endif
}

// The local matrix of a position, rotation and (when scaled) scale, written
// whole into sixteen column-major floats: the same arithmetic as
// Matrix4x4f::SetTRS and SetTR (the rotation terms of the quaternion, each
// column then times its scale), inline.
inline void ComposeLocalMatrix(const Vector3f& p, const Quaternionf& q, const Vector3f& s, bool scaled,
                               float* o)
{
    // These terms hold for a unit quaternion; another length would distort the axes. For a quarter
    // turn about z, z and w are both about 0.7071, so m00 is 0 and m10 is 1: the x axis lands on
    // y.
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    float m00 = 1.0f - 2.0f * (y * y + z * z);
    float m10 = 2.0f * (x * y + w * z);
    float m20 = 2.0f * (x * z - w * y);
    float m01 = 2.0f * (x * y - w * z);
    float m11 = 1.0f - 2.0f * (x * x + z * z);
    float m21 = 2.0f * (y * z + w * x);
    float m02 = 2.0f * (x * z + w * y);
    float m12 = 2.0f * (y * z - w * x);
    float m22 = 1.0f - 2.0f * (x * x + y * y);
    // Left out for a unit scale type, so a scale within 1e-4 of one is treated as exactly one.
    if (scaled)
    {
        m00 *= s.x;
        m10 *= s.x;
        m20 *= s.x;
        m01 *= s.y;
        m11 *= s.y;
        m21 *= s.y;
        m02 *= s.z;
        m12 *= s.z;
        m22 *= s.z;
    }
    o[0] = m00;
    o[1] = m10;
    o[2] = m20;
    o[3] = 0.0f;
    o[4] = m01;
    o[5] = m11;
    o[6] = m21;
    o[7] = 0.0f;
    o[8] = m02;
    o[9] = m12;
    o[10] = m22;
    o[11] = 0.0f;
    o[12] = p.x;
    o[13] = p.y;
    o[14] = p.z;
    o[15] = 1.0f;
}

uint8_t NormalizeTransformType(uint8_t type)
{
    // Joining two levels can set both scale bits. The non-uniform one wins, so a type never
    // carries both.
    if ((type & kTransformNonUniformScale) != 0)
        type &= static_cast<uint8_t>(~kTransformUniformScale);
    return type;
}

void DispatchToGameObject(Transform& transform, const MessageIdentifier& message)
{
    if (GameObject* gameObject = transform.GetGameObjectPtr())
        gameObject->DispatchMessage(message);
}

bool IsGameObjectActivating(const Transform* transform)
{
    return transform != nullptr && transform->GetGameObjectPtr() != nullptr &&
           transform->GetGameObject().IsActivating();
}

bool IsGameObjectDestroying(const Transform* transform)
{
    return transform != nullptr && transform->GetGameObjectPtr() != nullptr &&
           transform->GetGameObject().IsDestroying();
}
} // namespace

ScaleType ComputeScaleType(const Vector3f& scale)
{
    // Components that differ are told apart by the sign of their product: (1, 2, 1) is
    // non-uniform, (-1, 1, 1) is negative, and (-1, -1, 1) is non-uniform again because two
    // mirrored axes cancel.
    if (std::fabs(scale.x - scale.y) > kScaleTolerance || std::fabs(scale.y - scale.z) > kScaleTolerance)
        return scale.x * scale.y * scale.z < 0.0f ? kScaleTypeNegative : kScaleTypeNonUniform;
    // From here the three components are about equal, so x speaks for them: (1, 1, 1) is unit, (2,
    // 2, 2) uniform, (-1, -1, -1) negative.
    if (std::fabs(scale.x - 1.0f) <= kScaleTolerance)
        return kScaleTypeUnit;
    return scale.x < 0.0f ? kScaleTypeNegative : kScaleTypeUniform;
}

uint8_t CombineTransformType(uint8_t base, uint8_t local)
{
    // Mirroring combines by exclusive or, because a mirrored child under a mirrored parent is not
    // mirrored in the world. The other bits add up with a plain OR.
    const uint8_t parity = (base ^ local) & kTransformOddNegativeScale;
    const uint8_t other = (base | local) & static_cast<uint8_t>(~kTransformOddNegativeScale);
    return NormalizeTransformType(static_cast<uint8_t>(other | parity));
}

// The local state version starts at 1 while the version last seen starts at 0, so the first check
// that compares them finds a difference and gives out a world version. The three pending flags
// make the first flush announce the new transform.
Transform::Transform(MemoryLabel label, CreationMode mode)
    : Component(label, mode), m_ScaleType(kScaleTypeUnit), m_CachedTransformType(0),
      m_CachedMatrixValid(false), m_HasChanged(true),
      m_PendingChangeFlags(kPositionChanged | kRotationChanged | kScaleChanged), m_Father(nullptr),
      m_AppliedChangeStamp(0), m_ChildrenChangeStamp(0), m_SendsChangedMessage(false),
      m_SelfReceivesChanges(false), m_OthersReceiveChanges(false), m_ChangeReceiversGeneration(0),
      m_ChangeReceiversOwner(nullptr), m_ChangeReceiversEpoch(0), m_SelfChangeCallback(nullptr),
      m_QuietChildrenStale(true), m_QuietChildren(false), m_QuietChildrenFlags(0),
      m_QuietChildrenGeneration(0), m_QuietChildrenHierarchyEpoch(0), m_QuietChildrenComponentEpoch(0),
      m_LocalStateVersion(1), m_WorldStateVersion(0), m_WorldStateLocalVersion(0),
      m_WorldStateParentVersion(0), m_WorldStateCheckRound(0), m_WorldToLocalMadeFor(0), m_Children(label),
      m_SceneRootLink(this), m_Scene(nullptr)
{
}

Transform::~Transform() = default;

void Transform::CleanupBeforeDestroy()
{
    // The node of the root list is a member of this object, so a root has to leave the list before
    // its memory goes.
    if (m_Father == nullptr)
        m_SceneRootLink.RemoveFromList();
    Component::CleanupBeforeDestroy();
}

void Transform::Reset()
{
    Component::Reset();
    m_LocalRotation = Quaternionf::identity();
    m_LocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    RecalculateScaleType();
    // SendTransformChanged below does this work too, but runs only with a game object. These lines
    // cover a transform that has none yet.
    CatchUpWithParent();
    m_CachedMatrixValid = false;
    m_HasChanged = true;
    if (GetGameObjectPtr() != nullptr)
        SendTransformChanged(kTRSChanged);
}

// ---- Serialized form -----------------------------------------------------------

template <class TransferFunction> void Transform::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", kLocalStateMetaFlags);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", kLocalStateMetaFlags);
    transfer.Transfer(m_LocalScale, "m_LocalScale", kLocalStateMetaFlags);
    // With this flag the links are neither written nor read, so a read keeps the parent and
    // children the transform already has.
    if ((transfer.GetFlags() & kTransferLeaveOutHierarchyLinks) == 0)
    {
        if constexpr (TransferFunction::kIsReading)
        {
            // A read replaces both links, so it is bracketed like any other edit of the hierarchy.
            // Writing changes nothing and needs no bracket.
            BeforeParentLinkChange();
            BeforeChildrenChange();
        }
        transfer.Transfer(m_Children, "m_Children", kChildrenMetaFlags);
        transfer.Transfer(m_Father, "m_Father", kFatherMetaFlags);
        if constexpr (TransferFunction::kIsReading)
            AfterParentLinkChange();
    }
    if constexpr (TransferFunction::kIsReading)
    {
        // The scale type is not stored, so it has to be derived from the scale just read. The
        // matrix made from the former values is dropped as well.
        RecalculateScaleType();
        CatchUpWithParent();
        m_CachedMatrixValid = false;
    }
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(Transform)

void Transform::AwakeAfterLoad(int awakeMode)
{
    Component::AwakeAfterLoad(awakeMode);
    // Loads and animation runs write the fields directly before they wake the object.
    LocalStateChanged();
    // In mode 0 the whole subtree loses its cached matrices. The internal flag tells a
    // RectTransform that this is no outside move, so it keeps its loaded anchored position.
    if (awakeMode == 0)
    {
        InvalidateCachedMatrices();
        RecalculateScaleType();
        SendTransformChanged(kTRSChanged | kInternalUpdate);
    }
    if (m_SceneRootLink.IsInList())
        return;
    // A root not yet in a list joins the last scene or, failing that, the active one. Without
    // either it stays unlisted, as does a transform with a parent.
    RuntimeScene* scene = GetLastRuntimeScene();
    if (scene == nullptr)
        scene = GetActiveRuntimeScene();
    if (scene != nullptr && m_Father == nullptr)
        scene->AddRootTransform(*this);
}

int Transform::GetSupportedMessages()
{
    GameObject* gameObject = GetGameObjectPtr();
    // Bit 8 of the mask stands for the changed message; SetSupportedMessages tests the same bit.
    return gameObject != nullptr && gameObject->WillHandleMessage(kOnTransformChanged) ? 8 : 0;
}

void Transform::SetSupportedMessages(int messageMask)
{
    SetSendsChangedMessage((messageMask & 8) != 0);
}

void Transform::SetSendsChangedMessage(bool sends)
{
    if (sends == m_SendsChangedMessage)
        return;
    m_SendsChangedMessage = sends;
    // Whether a parent may leave its children to catch up depends on this flag. The new epoch
    // voids answers cached under the old value.
    ++s_HierarchyEpoch;
}

// ---- Local state ----------------------------------------------------------------

void Transform::SetLocalPosition(const Vector3f& position)
{
    if (position == m_LocalPosition)
        return;
    m_LocalPosition = position;
    // Marked before the message goes out: a handler that asks for the world-to-local matrix during
    // the dispatch must already get one made from the new position.
    LocalStateChanged();
    SendTransformChanged(kPositionChanged);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    if (rotation == m_LocalRotation)
        return;
    m_LocalRotation = rotation;
    LocalStateChanged();
    SendTransformChanged(kRotationChanged);
}

void Transform::SetLocalRotationNormalized(const Quaternionf& rotation)
{
    SetLocalRotation(NormalizeSafe(rotation));
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    if (scale == m_LocalScale)
        return;
    m_LocalScale = scale;
    RecalculateScaleType();
    SendTransformChanged(kTRSChanged);
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    // Normalised before the comparison, so that an unnormalised form of the present rotation can
    // still count as no change.
    const Quaternionf normalized = NormalizeSafe(rotation);
    const bool scaleChanged = !(scale == m_LocalScale);
    if (position == m_LocalPosition && normalized == m_LocalRotation && !scaleChanged)
        return;
    m_LocalRotation = normalized;
    m_LocalPosition = position;
    if (scaleChanged)
        m_LocalScale = scale;
    RecalculateScaleType();
    SendTransformChanged(scaleChanged ? kTRSChanged : (kPositionChanged | kRotationChanged));
}

Vector3f Transform::GetLocalEulerAngles(int order) const
{
    Vector3f euler = QuaternionToEuler(NormalizeSafe(m_LocalRotation), order);
    for (int axis = 0; axis < 3; ++axis)
    {
        // Angles are brought into one turn: -90 degrees arrives as -1.5708, becomes 4.7124 and is
        // returned as 270. The margins of 1e-4 keep values just below zero as they are and bring
        // values just below a full turn back to about zero, so noise around zero does not read as
        // nearly 360.
        float& angle = euler[axis];
        if (angle < -1e-4f)
            angle += 6.2831855f;
        else if (angle > 6.2830853f)
            angle -= 6.2831855f;
        angle *= 57.295776f;
    }
    return euler;
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees, int order)
{
    SetLocalRotationNormalized(EulerToQuaternion(degrees * 0.017453294f, order));
}

// Sends no message, so components and children learn of the new values only from a later
// SendTransformChanged. The scale type is copied with the scale it was derived from and needs no
// recalculation.
void Transform::CopyLocalTRS(const Transform& other)
{
    m_LocalRotation = other.m_LocalRotation;
    m_LocalPosition = other.m_LocalPosition;
    m_LocalScale = other.m_LocalScale;
    m_ScaleType = other.m_ScaleType;
    LocalStateChanged();
}

// ---- World-space queries -----------------------------------------------------

Vector3f Transform::GetPosition() const
{
    // Walks up the parents, applying scale, then rotation, then translation at each level. A local
    // x of 1 under an unrotated parent at x 10 with scale 2 gives 10 + 2 * 1 = 12. It reads local
    // values alone, so no cache has to be current.
    Vector3f position = m_LocalPosition;
    for (const Transform* ancestor = m_Father; ancestor != nullptr; ancestor = ancestor->m_Father)
        position = ancestor->m_LocalPosition +
                   RotateVectorByQuat(ancestor->m_LocalRotation, Scale(ancestor->m_LocalScale, position));
    return position;
}

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    Vector3f position = point;
    // Starts at this transform, not at its parent as GetPosition does, so the point is taken in
    // this transform's own space. The point (0, 0, 0) gives GetPosition.
    for (const Transform* level = this; level != nullptr; level = level->m_Father)
        position = level->m_LocalPosition +
                   RotateVectorByQuat(level->m_LocalRotation, Scale(level->m_LocalScale, position));
    return position;
}

Quaternionf Transform::GetRotation() const
{
    // Scales take no part, so a mirrored ancestor does not show in the result.
    Quaternionf rotation = m_LocalRotation;
    for (const Transform* ancestor = m_Father; ancestor != nullptr; ancestor = ancestor->m_Father)
        rotation = ancestor->m_LocalRotation * rotation;
    return rotation;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    for (const Transform* ancestor = m_Father; ancestor != nullptr; ancestor = ancestor->m_Father)
    {
        position = ancestor->m_LocalPosition +
                   RotateVectorByQuat(ancestor->m_LocalRotation, Scale(ancestor->m_LocalScale, position));
        rotation = ancestor->m_LocalRotation * rotation;
    }
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    // The recursion undoes the root first and this level last. Within a level the steps run
    // opposite to TransformPoint: translation, rotation, scale. With a single transform at x 10
    // and scale 2, world x 12 becomes 2 and then 1.
    Vector3f local = m_Father != nullptr ? m_Father->InverseTransformPoint(point) : point;
    local = RotateVectorByQuat(Conjugate(m_LocalRotation), local - m_LocalPosition);
    if (m_ScaleType != kScaleTypeUnit)
        local = Scale(local, InverseSafe(m_LocalScale));
    return local;
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(GetRotation(), direction);
}

Matrix3x3f Transform::GetWorldRotationScaleMatrix() const
{
    Matrix3x3f world = RotationScaleMatrix(m_LocalRotation, m_LocalScale);
    // Multiplies the full matrices, so a non-uniform scale above a rotated child comes out as
    // skew, which one scale vector could not hold.
    for (const Transform* ancestor = m_Father; ancestor != nullptr; ancestor = ancestor->m_Father)
        world = Multiply(RotationScaleMatrix(ancestor->m_LocalRotation, ancestor->m_LocalScale), world);
    return world;
}

Matrix3x3f Transform::GetWorldScaleMatrix() const
{
    // Taking the world rotation off the left of the world matrix leaves the scale on the diagonal
    // and any skew beside it.
    Matrix3x3f inverseRotation;
    QuaternionToMatrix3x3(GetRotation(), inverseRotation);
    inverseRotation.Invert();
    return Multiply(inverseRotation, GetWorldRotationScaleMatrix());
}

Vector3f Transform::GetLossyScale() const
{
    const Matrix3x3f scale = GetWorldScaleMatrix();
    // Only the diagonal is returned, so skew is lost; hence the result is exact just for chains
    // without it.
    return Vector3f(scale.Get(0, 0), scale.Get(1, 1), scale.Get(2, 2));
}

void Transform::ComputeLocalMatrix(Matrix4x4f& matrix) const
{
    ComposeLocalMatrix(m_LocalPosition, m_LocalRotation, m_LocalScale, m_ScaleType != kScaleTypeUnit,
                       matrix.m_Data);
}

uint8_t Transform::ComputeLocalToWorldUpward(Matrix4x4f& matrix) const
{
    // Applying a change stamped by the parent clears m_CachedMatrixValid, so this has to come
    // before the test of that flag.
    CatchUpWithParent();
    if (m_CachedMatrixValid)
    {
        matrix = m_CachedLocalToWorld;
        return m_CachedTransformType;
    }
    // Folds level after level into one product on the way up. This needs no buffer and so has no
    // depth limit, but it fills the cache of this transform alone.
    Matrix4x4f product;
    ComputeLocalMatrix(product);
    uint8_t type = m_ScaleType;
    Matrix4x4f level;
    Matrix4x4f result;
    for (const Transform* ancestor = m_Father; ancestor != nullptr; ancestor = ancestor->m_Father)
    {
        // The ancestor needs no catch-up. ChildrenMayCatchUp lets only children without children
        // of their own fall behind, and BeforeChildrenChange catches up before a child is added.
        if (ancestor->m_CachedMatrixValid)
        {
            // A valid cache already covers everything above that ancestor, so the walk can end
            // here.
            MultiplyMatrices3x4(ancestor->m_CachedLocalToWorld, product, result);
            product = result;
            type = CombineTransformType(ancestor->m_CachedTransformType, type);
            break;
        }
        ancestor->ComputeLocalMatrix(level);
        MultiplyMatrices3x4(level, product, result);
        product = result;
        type = CombineTransformType(ancestor->m_ScaleType, type);
    }
    type = NormalizeTransformType(type);
    m_CachedLocalToWorld = product;
    m_CachedTransformType = type;
    m_CachedMatrixValid = true;
    matrix = product;
    return type;
}

// Returns the world matrix and its type bits, filling the caches of the stale levels on the way so
// that siblings asked next find their parent ready. The short paths come first: a valid cache,
// then a transform whose parent is valid or absent.
uint8_t Transform::GetLocalToWorldMatrix(Matrix4x4f& matrix) const
{
    CatchUpWithParent();
    if (m_CachedMatrixValid)
    {
        matrix = m_CachedLocalToWorld;
        return m_CachedTransformType;
    }

    // One level's cache made from its local state and a level above with a
    // current cache (or none, for a root).
    const auto cacheLevel = [](const Transform& entry, const Transform* base)
    {
        if (base != nullptr)
        {
            float local[16];
            ComposeLocalMatrix(entry.m_LocalPosition, entry.m_LocalRotation, entry.m_LocalScale,
                               entry.m_ScaleType != kScaleTypeUnit, local);
            MultiplyAffineInto(base->m_CachedLocalToWorld, local, entry.m_CachedLocalToWorld);
            entry.m_CachedTransformType =
                CombineTransformType(base->m_CachedTransformType, entry.m_ScaleType);
        }
        else
        {
            entry.ComputeLocalMatrix(entry.m_CachedLocalToWorld);
            entry.m_CachedTransformType = NormalizeTransformType(entry.m_ScaleType);
        }
        entry.m_CachedMatrixValid = true;
    };

    // The usual case when levels are read parents first: only this level is
    // stale, so it needs no walk.
    if (m_Father == nullptr || m_Father->m_CachedMatrixValid)
    {
        cacheLevel(*this, m_Father);
        matrix = m_CachedLocalToWorld;
        return m_CachedTransformType;
    }

    // Collects the stale levels from this one upwards until a valid ancestor is met. With 40 stale
    // levels the lowest 31 go into the buffer, the 32nd gets a cache folded from itself and the 8
    // above it, and those 8 stay stale.
    const Transform* chain[kMaxMatrixPassDepth];
    int count = 0;
    const Transform* base = nullptr;
    for (const Transform* level = this; level != nullptr; level = level->m_Father)
    {
        if (level->m_CachedMatrixValid)
        {
            base = level;
            break;
        }
        if (count == kMaxMatrixPassDepth)
        {
            // The rest of the invalid chain is folded into one ancestor's cache.
            Matrix4x4f ignored;
            level->ComputeLocalToWorldUpward(ignored);
            base = level;
            break;
        }
        chain[count++] = level;
    }

    // Entry 0 is this transform, so counting down goes from the topmost stale level to this one. A
    // level's cache is made from the one before it, which must therefore be finished.
    for (int i = count - 1; i >= 0; --i)
    {
        cacheLevel(*chain[i], base);
        base = chain[i];
    }
    matrix = m_CachedLocalToWorld;
    return m_CachedTransformType;
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f matrix;
    GetLocalToWorldMatrix(matrix);
    return matrix;
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    return GetCachedWorldToLocal();
}

// The version names the state the matrix was made for, so a caller can keep it and compare it
// later. The reference is to the cache itself, whose contents change with the next rebuild.
const Matrix4x4f& Transform::GetWorldToLocalMatrix(uint64_t& version) const
{
    const Matrix4x4f& matrix = GetCachedWorldToLocal();
    version = m_WorldToLocalMadeFor;
    return matrix;
}

uint64_t Transform::CheckWorldStateVersion() const
{
    // Starting a new round voids the check marks of all transforms at once without visiting them.
    // While nothing was written the round stays, and a transform already checked answers without
    // walking up.
    if (s_LocalStateWritten.load(std::memory_order_relaxed))
    {
        s_LocalStateWritten.store(false, std::memory_order_relaxed);
        ++s_WorldStateCheckRound;
    }
    return CheckWorldStateVersionInRound();
}

uint64_t Transform::CheckWorldStateVersionInRound() const
{
    // Levels checked in this round already (the ancestors shared with an
    // earlier query) stop the walk.
    if (m_WorldStateCheckRound == s_WorldStateCheckRound)
        return m_WorldStateVersion;
    // The parent is brought up to date first, since its version is one of the two inputs of this
    // one. A root uses 0.
    const uint64_t parentVersion = m_Father != nullptr ? m_Father->CheckWorldStateVersionInRound() : 0;
    if (m_WorldStateLocalVersion != m_LocalStateVersion || m_WorldStateParentVersion != parentVersion)
    {
        m_WorldStateLocalVersion = m_LocalStateVersion;
        m_WorldStateParentVersion = parentVersion;
        // Versions come from one shared counter, so a change above works its way down by
        // comparison. If a child last saw parent version 7 and the parent now has 12, the child
        // takes a new number too, and its own children will see that in turn.
        m_WorldStateVersion = ++s_WorldStateVersion;
    }
    m_WorldStateCheckRound = s_WorldStateCheckRound;
    return m_WorldStateVersion;
}

const Matrix4x4f& Transform::GetCachedWorldToLocal() const
{
    // The matrix is remade only when the version moved. It does not look at m_CachedMatrixValid,
    // which belongs to the other direction.
    const uint64_t version = GetWorldStateVersion();
    if (m_WorldToLocalMadeFor == version)
        return m_CachedWorldToLocal;

    Matrix4x4f matrix;
    matrix.SetTRInverse(m_LocalPosition, m_LocalRotation);
    // The inverse runs in the opposite order: the parent's inverse first, then translation and
    // rotation, and the inverse scale last, which places it leftmost in the product.
    if (m_ScaleType != kScaleTypeUnit)
    {
        Matrix4x4f inverseScale;
        inverseScale.SetScale(InverseSafe(m_LocalScale));
        Matrix4x4f scaled;
        MultiplyMatrices3x4(inverseScale, matrix, scaled);
        matrix = scaled;
    }
    // The parent was checked in this round with this level, so its version
    // answers at once.
    if (m_Father != nullptr)
        MultiplyMatrices3x4(matrix, m_Father->GetCachedWorldToLocal(), m_CachedWorldToLocal);
    else
        m_CachedWorldToLocal = matrix;
    // Recorded after the matrix is complete, so that the stored version always describes the
    // stored matrix.
    m_WorldToLocalMadeFor = version;
    return m_CachedWorldToLocal;
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    // The position still contains the effect of the ancestors' scales; only the axes of the
    // resulting matrix are free of scale.
    GetPositionAndRotation(position, rotation);
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    return matrix;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f matrix;
    matrix.SetTRInverse(position, rotation);
    return matrix;
}

uint8_t Transform::GetWorldScaleMatrix4x4(Matrix4x4f& matrix) const
{
    Matrix4x4f localToWorld;
    const uint8_t type = GetLocalToWorldMatrix(localToWorld);
    // Without a scale bit anywhere in the chain the answer is the identity, and both the inverse
    // and the product are spared.
    if ((type & (kTransformUniformScale | kTransformNonUniformScale)) == 0)
    {
        matrix.SetIdentity();
        return type;
    }
    MultiplyMatrices3x4(GetWorldToLocalMatrixNoScale(), localToWorld, matrix);
    // Both matrices share the same world position, so what remains of it in the product is
    // rounding noise and is cleared.
    matrix.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    return type;
}

// ---- World-space setters -------------------------------------------------------

void Transform::SetPosition(const Vector3f& position)
{
    SetLocalPosition(m_Father != nullptr ? m_Father->InverseTransformPoint(position) : position);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    // The conjugate stands in for the inverse, which holds for unit quaternions. It takes the
    // parent's world rotation off the left.
    SetLocalRotation(m_Father != nullptr ? Conjugate(m_Father->GetRotation()) * rotation : rotation);
}

void Transform::SetRotationNormalized(const Quaternionf& rotation)
{
    SetLocalRotation(
        NormalizeSafe(m_Father != nullptr ? Conjugate(m_Father->GetRotation()) * rotation : rotation));
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    SetWorldPositionAndRotationNoNotify(position, rotation);
    // Unlike SetPosition and SetRotation, this announces the change even when the values are the
    // ones already held.
    SendTransformChanged(kPositionChanged | kRotationChanged);
}

void Transform::MoveLocalPointTo(const Vector3f& worldTarget, const Vector3f& localPoint)
{
    // Shifts the transform by the gap between the target and the place where the point is now.
    // With the target at 10, the point at 7 and the position at 5, the new position is 8.
    SetPosition(worldTarget - TransformPoint(localPoint) + GetPosition());
}

// The variants without notification write the local value and mark it as changed, but tell neither
// components nor children. The caller has to send the change once it has finished.
void Transform::SetPositionNoNotify(const Vector3f& position)
{
    m_LocalPosition = m_Father != nullptr ? m_Father->InverseTransformPoint(position) : position;
    LocalStateChanged();
}

void Transform::SetRotationNoNotify(const Quaternionf& rotation)
{
    m_LocalRotation = m_Father != nullptr ? Conjugate(m_Father->GetRotation()) * rotation : rotation;
    LocalStateChanged();
}

void Transform::SetWorldPositionAndRotationNoNotify(const Vector3f& position, const Quaternionf& rotation)
{
    if (m_Father != nullptr)
    {
        // World values are taken into the parent's space, so the parent chain must be the final
        // one when this runs. SetParent therefore calls it after the new link is in place.
        m_LocalPosition = m_Father->InverseTransformPoint(position);
        m_LocalRotation = NormalizeSafe(Conjugate(m_Father->GetRotation()) * rotation);
    }
    else
    {
        m_LocalPosition = position;
        m_LocalRotation = NormalizeSafe(rotation);
    }
    LocalStateChanged();
}

// ---- Deferred setters --------------------------------------------------------------

void Transform::SetLocalPositionDeferred(const Vector3f& position)
{
    // The threshold decides only whether the move is marked for announcement. The new value is
    // stored either way.
    if (SqrMagnitude(position - m_LocalPosition) > kDeferredEpsilonSquared)
        MarkPendingChange(kPositionChanged);
    m_LocalPosition = position;
    LocalStateChanged();
}

void Transform::SetLocalScaleDeferred(const Vector3f& scale)
{
    if (SqrMagnitude(scale - m_LocalScale) > kDeferredEpsilonSquared)
        MarkPendingChange(kScaleChanged);
    m_LocalScale = scale;
    RecalculateScaleType();
}

void Transform::SetLocalRotationDeferred(const Quaternionf& rotation)
{
    // Both distances must exceed the threshold: near the old quaternion or near its negation, the
    // turn counts as none.
    const Quaternionf difference = rotation - m_LocalRotation;
    const Quaternionf sum = rotation + m_LocalRotation;
    // A quaternion and its negation are the same rotation.
    if (Dot(difference, difference) > kDeferredEpsilonSquared && Dot(sum, sum) > kDeferredEpsilonSquared)
        MarkPendingChange(kRotationChanged);
    m_LocalRotation = rotation;
    LocalStateChanged();
}

void Transform::FlushPendingChanges()
{
    FlushPendingChangesRecursive();
}

void Transform::FlushPendingChangesRecursive()
{
    CatchUpWithParent();
    // Sending a change reaches the whole subtree and takes in the pending flags found there, so
    // the descent can stop at the first transform that has some. One without flags is passed over
    // and its children are tried.
    if (m_PendingChangeFlags != 0)
    {
        SendTransformChanged(m_PendingChangeFlags);
        return;
    }
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->FlushPendingChangesRecursive();
}

// ---- Notification ------------------------------------------------------------------

void Transform::SendTransformChanged(uint32_t flags)
{
    CatchUpWithParent();
    // The flags are taken and cleared before any message goes out, so a mark made by a handler
    // during the dispatch survives for the next flush. The matrix is dropped here for the same
    // reason: handlers must not read the old one.
    const uint32_t pending = m_PendingChangeFlags;
    m_PendingChangeFlags = 0;
    m_CachedMatrixValid = false;
    m_HasChanged = true;

    const uint32_t combined = pending | flags;
    // A transform that changed by itself does not carry the inherited-only bit.
    const uint32_t announced =
        pending != 0 ? (combined & ~static_cast<uint32_t>(kInheritedChange)) : combined;
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        const MessageHandler* handler = GetMessageHandler();
        if (m_SendsChangedMessage && handler != nullptr)
        {
            // The cached receivers hold only for this game object, this state of the handler table
            // and this state of the component lists. A change in any of the three makes them out
            // of date.
            if (m_ChangeReceiversOwner != gameObject ||
                m_ChangeReceiversGeneration != handler->GetGeneration() ||
                m_ChangeReceiversEpoch != GameObject::GetComponentEntriesEpoch())
                RefreshChangeReceivers(*gameObject, *handler);
            // Our own handler is left out when it would do nothing with the flags;
            // without other receivers the game object is not even visited.
            const MessageCallback idle = m_SelfReceivesChanges ? GetIdleChangeHandler(announced) : nullptr;
            const bool selfIdle = idle != nullptr && idle == m_SelfChangeCallback;
            if (m_OthersReceiveChanges || (m_SelfReceivesChanges && !selfIdle))
            {
                MessageData data;
                data.kind = kMessageParameterInt;
                data.value = static_cast<int32_t>(announced);
                gameObject->DispatchMessageSkipping(kOnTransformChanged, data, this, idle);
            }
        }
        // A new parent or a new place among siblings can alter the active state, so that is
        // settled before the parent-changed message is sent.
        if ((announced & (kParentChanged | kSiblingOrderChanged)) != 0)
        {
            gameObject->ReevaluateActivation();
            gameObject->DispatchMessage(kOnTransformParentChanged);
        }
    }
    // Children move whatever the change was: a parent that only rotates passes on rotation,
    // position and the inherited bit.
    const uint32_t inherited = combined | kPositionChanged | kInheritedChange;
    if (ChildrenMayCatchUp(inherited))
    {
        // The new stamp replaces a visit to each child. A child that finds it different from the
        // one it last applied does the work in ApplyParentChange when it is next used.
        m_ChildrenChangeStamp = ++s_ChangeStamp;
        return;
    }
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->SendTransformChanged(inherited);
}

// Does to a child what SendTransformChanged would have done, without messages, because the parent
// had found that nobody would act on them. The parent must not be null. Recording its stamp keeps
// the same change from being applied twice.
void Transform::ApplyParentChange() const
{
    m_PendingChangeFlags = 0;
    m_CachedMatrixValid = false;
    m_HasChanged = true;
    m_AppliedChangeStamp = m_Father->m_ChildrenChangeStamp;
}

void Transform::AfterParentLinkChange()
{
    // Adopts the stamp of the new parent, so changes sent before the link existed are not applied
    // late. The caller still has to drop matrices made under the former chain.
    m_AppliedChangeStamp = m_Father != nullptr ? m_Father->m_ChildrenChangeStamp : 0;
    ++s_HierarchyEpoch;
    LocalStateChanged();
}

void Transform::BeforeChildrenChange()
{
    // A transform with children must not lag behind its own parent, because matrix walks trust the
    // cached flags of ancestors. Catching up before the list changes keeps that rule.
    CatchUpWithParent();
    ++s_HierarchyEpoch;
}

void Transform::MarkPendingChange(uint8_t flags)
{
    CatchUpWithParent();
    // The parent may have cached that its children can wait, which requires them to have no
    // pending flags. Only the step from none to some can upset that answer, so later marks need
    // not touch it.
    if (m_PendingChangeFlags == 0 && m_Father != nullptr)
        m_Father->m_QuietChildrenStale.store(true, std::memory_order_relaxed);
    m_PendingChangeFlags |= flags;
    // It also stands for writes made behind the setters' back.
    LocalStateChanged();
}

bool Transform::IsQuietFor(uint32_t announced, const MessageHandler* handler)
{
    GameObject* gameObject = GetGameObjectPtr();
    // Without a game object, the wish to send or a handler table, no changed message would go out,
    // so the child counts as quiet.
    if (gameObject == nullptr || !m_SendsChangedMessage || handler == nullptr)
        return true;
    if (m_ChangeReceiversOwner != gameObject || m_ChangeReceiversGeneration != handler->GetGeneration() ||
        m_ChangeReceiversEpoch != GameObject::GetComponentEntriesEpoch())
        RefreshChangeReceivers(*gameObject, *handler);
    if (m_OthersReceiveChanges)
        return false;
    // The transform's own handler does not stand in the way if it would do nothing with these
    // flags. For a RectTransform that is the case with an internal update but not with a plain
    // position change.
    return !m_SelfReceivesChanges || GetIdleChangeHandler(announced) == m_SelfChangeCallback;
}

bool Transform::ChildrenMayCatchUp(uint32_t inherited)
{
    // A parent or sibling change also re-evaluates activation and is
    // announced on its own: it always goes to every child.
    if (m_Children.empty() || (inherited & (kParentChanged | kSiblingOrderChanged)) != 0)
        return false;
    const MessageHandler* handler = GetMessageHandler();
    const uint32_t generation = handler != nullptr ? handler->GetGeneration() : 0;
    const uint64_t componentEpoch = GameObject::GetComponentEntriesEpoch();
    // The cached answer holds only for the same flags, links, handlers and components, and while
    // no child has been marked since. This makes a parent that moves again and again cheap to ask.
    if (!m_QuietChildrenStale.load(std::memory_order_relaxed) &&
        m_QuietChildrenHierarchyEpoch == s_HierarchyEpoch && m_QuietChildrenFlags == inherited &&
        m_QuietChildrenGeneration == generation && m_QuietChildrenComponentEpoch == componentEpoch)
        return m_QuietChildren;
    bool quiet = true;
    for (size_t i = 0; i < m_Children.size() && quiet; ++i)
    {
        Transform& child = *m_Children[i];
        child.CatchUpWithParent();
        // A child with children of its own is refused, because nothing would pass the change on to
        // them. One with pending flags is refused because its announcement would be skipped.
        quiet = child.m_PendingChangeFlags == 0 && child.m_Children.empty() &&
                child.IsQuietFor(inherited, handler);
    }
    // Refreshing a child's receivers reads no hierarchy: the epochs still hold.
    m_QuietChildrenStale.store(false, std::memory_order_relaxed);
    m_QuietChildren = quiet;
    m_QuietChildrenFlags = inherited;
    m_QuietChildrenGeneration = generation;
    m_QuietChildrenHierarchyEpoch = s_HierarchyEpoch;
    m_QuietChildrenComponentEpoch = componentEpoch;
    return quiet;
}

void Transform::RefreshChangeReceivers(const GameObject& gameObject, const MessageHandler& handler)
{
    const int32_t messageID = kOnTransformChanged.messageID;
    m_SelfChangeCallback = nullptr;
    m_SelfReceivesChanges = false;
    m_OthersReceiveChanges = false;
    for (const ComponentPair& pair : gameObject.GetComponentContainer())
    {
        // A class beyond the handler table, or one whose mask rules the message out, cannot
        // receive it. A negative class ID has no mask to ask, so it is kept and counted as another
        // receiver.
        if (pair.classID >= handler.GetClassCount() ||
            (pair.classID >= 0 && !handler.GetClassMessageMask(pair.classID).MayContain(messageID)))
            continue;
        // Only the first entry of this transform counts as its own. Another entry falls to the
        // other receivers, which at worst causes a dispatch that could have been left out.
        if (pair.component == this && pair.classID >= 0 && !m_SelfReceivesChanges)
        {
            m_SelfReceivesChanges = true;
            m_SelfChangeCallback = handler.GetClassCallback(pair.classID, messageID);
        }
        else
            m_OthersReceiveChanges = true;
    }
    m_ChangeReceiversOwner = &gameObject;
    m_ChangeReceiversGeneration = handler.GetGeneration();
    m_ChangeReceiversEpoch = GameObject::GetComponentEntriesEpoch();
}

// Drops the matrices of the whole subtree without sending messages, which SetParent needs in its
// silent mode.
void Transform::InvalidateCachedMatrices()
{
    CatchUpWithParent();
    m_CachedMatrixValid = false;
    m_HasChanged = true;
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->InvalidateCachedMatrices();
}

void Transform::SendBeforeParentChanged()
{
    // Goes through the whole subtree, parents before children, while the former links are still in
    // place.
    DispatchToGameObject(*this, kOnBeforeTransformParentChanged);
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->SendBeforeParentChanged();
}

void Transform::DispatchMessageToHierarchy(const MessageIdentifier& message, MessageData& data)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->DispatchMessage(message, data);
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->DispatchMessageToHierarchy(message, data);
}

// ---- Hierarchy ----------------------------------------------------------------------

int Transform::FindChild(const Transform* child) const
{
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        if (m_Children[i] == child)
            return static_cast<int>(i);
    }
    // The child count stands for not found. Callers compare with it before they use the result as
    // an index.
    return static_cast<int>(m_Children.size());
}

// Takes the child out of the list only. The child's own link to its parent stays, and the caller
// has to change it.
void Transform::RemoveChild(const Transform* child)
{
    const int index = FindChild(child);
    if (index < GetChildrenCount())
    {
        BeforeChildrenChange();
        m_Children.erase(m_Children.begin() + index);
    }
}

bool Transform::IsChildOf(const Transform& other) const
{
    // Starts at the transform itself, which thus counts as its own child. SetParent relies on this
    // to refuse a transform as its own parent.
    for (const Transform* level = this; level != nullptr; level = level->m_Father)
    {
        if (level == &other)
            return true;
    }
    return false;
}

int Transform::GetDepth() const
{
    int depth = 0;
    for (const Transform* ancestor = m_Father; ancestor != nullptr; ancestor = ancestor->m_Father)
        ++depth;
    return depth;
}

Transform& Transform::GetRoot()
{
    Transform* root = this;
    while (root->m_Father != nullptr)
        root = root->m_Father;
    return *root;
}

void Transform::RestoreWorldScale(const Matrix3x3f& worldRotationScale)
{
    // With the own scale set to one, the world matrix holds just the parents' part and the own
    // rotation. Its inverse times the wanted matrix leaves the missing scale: a world scale of 2
    // under a parent of scale 4 gives 0.5. Parent and rotation must be in place before; skew is
    // dropped.
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    Matrix3x3f inverse = GetWorldRotationScaleMatrix();
    inverse.Invert();
    const Matrix3x3f scale = Multiply(inverse, worldRotationScale);
    m_LocalScale = Vector3f(scale.Get(0, 0), scale.Get(1, 1), scale.Get(2, 2));
    RecalculateScaleType();
}

bool Transform::SetParent(Transform* newParent, int options)
{
    if (newParent == m_Father)
        return true;
    if (IsGameObjectDestroying(this) || IsGameObjectDestroying(newParent))
        return false;
    if (IsGameObjectActivating(m_Father) || IsGameObjectActivating(newParent))
    {
        ReportLogMessage("Cannot change GameObject hierarchy while activating or deactivating the parent.", 0,
                         __FILE__, __LINE__, kLogModeError, GetInstanceID());
        return false;
    }
    // A parent from the own subtree, or the transform itself, would close the chain into a loop
    // that no walk upwards could leave.
    if (newParent != nullptr && newParent->IsChildOf(*this))
        return false;

    const bool silent = (options & kDisableTransformMessage) != 0;
    const bool worldStays = (options & kWorldPositionStays) != 0;
    if (!silent)
        SendBeforeParentChanged();

    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldRotationScale;
    if (worldStays)
    {
        // Read while the former parent is still linked; afterwards the same calls would give the
        // values under the new one.
        GetPositionAndRotation(worldPosition, worldRotation);
        worldRotationScale = GetWorldRotationScaleMatrix();
    }

    RectTransform* rectTransform = DynamicCastToRectTransform(this);
    if (rectTransform != nullptr)
        rectTransform->SaveRectForReparent();

    Transform* former = m_Father;
    // The old link is taken out of both sides and the new one put in before AfterParentLinkChange
    // runs, so that the stamp it adopts is that of the new parent.
    BeforeParentLinkChange();
    if (former != nullptr)
        former->RemoveChild(this);
    if (newParent != nullptr)
    {
        newParent->BeforeChildrenChange();
        newParent->m_Children.push_back(this);
    }
    m_Father = newParent;
    AfterParentLinkChange();

    if (!silent)
    {
        // The world values are put back only in this branch. In silent mode the local values stay
        // as they are and the place in the world follows the new parent.
        uint32_t flags = kParentChanged | kTRSChanged;
        if (worldStays)
        {
            SetWorldPositionAndRotationNoNotify(worldPosition, worldRotation);
            // Comes after the rotation, because it measures the world matrix with the new local
            // rotation in it.
            RestoreWorldScale(worldRotationScale);
            // A rect transform places itself from its anchors, so the position just set would be
            // lost at its next update. This corrects the size delta and anchored position instead.
            if (rectTransform != nullptr)
                rectTransform->RestoreRectAfterReparent();
            flags = kParentChanged;
        }
        SendTransformChanged(flags);
        if (former != nullptr)
            DispatchToGameObject(*former, kOnTransformChildrenChanged);
        if (newParent != nullptr)
            DispatchToGameObject(*newParent, kOnTransformChildrenChanged);
    }

    // Waits until the messages are out. A former root leaves its scene's list; a transform that
    // had a parent was in none.
    if (former == nullptr)
        m_SceneRootLink.RemoveFromList();
    if (newParent == nullptr)
    {
        RuntimeScene* scene = GetActiveRuntimeScene();
        // The messages sent above may have led to another SetParent, so the parent is tested again
        // before the transform is listed as a root.
        if (scene != nullptr && m_Father == nullptr)
            scene->AddRootTransform(*this);
    }
    InvalidateCachedMatrices();
    return true;
}

int Transform::GetSiblingIndex() const
{
    return m_Father != nullptr ? m_Father->FindChild(this) : 0;
}

void Transform::SetSiblingIndex(int index, bool notify)
{
    if (m_Father == nullptr)
        return;
    TransformComList& siblings = m_Father->m_Children;
    const size_t count = siblings.size();
    // A negative index turns into a very large number and so means the last place: among 4
    // siblings, -1 ends up at position 3.
    const size_t target = static_cast<size_t>(static_cast<uint32_t>(index));
    if (target < count && siblings[target] == this)
        return;
    // The transform is taken out before it is inserted, which leaves count - 1 siblings, and that
    // number is the highest valid insertion point.
    const size_t position = target < count - 1 ? target : count - 1;
    m_Father->RemoveChild(this);
    m_Father->BeforeChildrenChange();
    siblings.insert(siblings.begin() + position, this);
    if (notify)
        SendTransformChanged(kSiblingOrderChanged);
}

// Leaves the parent's child list but keeps m_Father, so the messages can still reach the former
// parent. DetachFromParent clears the link afterwards.
void Transform::RemoveFromParent(bool notify)
{
    if (m_Father == nullptr)
        return;
    const bool announce = notify && GetGameObjectPtr() != nullptr;
    if (announce)
        SendBeforeParentChanged();
    m_Father->RemoveChild(this);
    if (announce)
    {
        SendTransformChanged(kParentChanged);
        DispatchToGameObject(*m_Father, kOnTransformChildrenChanged);
    }
}

void Transform::DetachFromParent(bool notify)
{
    if (m_Father == nullptr)
        return;
    RemoveFromParent(notify);
    BeforeParentLinkChange();
    m_Father = nullptr;
    AfterParentLinkChange();
    InvalidateCachedMatrices();
    // The transform returns to the scene it belonged to, and the active scene is used only when it
    // has none. The local values are kept, so it moves in the world by whatever its parent
    // contributed.
    RuntimeScene* scene = m_Scene != nullptr ? m_Scene : GetActiveRuntimeScene();
    if (scene != nullptr)
        scene->AddRootTransform(*this);
}

void Transform::CheckConsistency()
{
    Component::CheckConsistency();

    auto finite = [](float& value)
    {
        if (!std::isfinite(value))
            value = 0.0f;
    };
    // Done before the normalising: a NaN length would fail the test for short quaternions and
    // spread to all four components. If the zeros leave nothing, the rotation becomes the
    // identity.
    for (int i = 0; i < 4; ++i)
        finite(m_LocalRotation[i]);
    for (int i = 0; i < 3; ++i)
    {
        finite(m_LocalPosition[i]);
        finite(m_LocalScale[i]);
    }
    m_LocalRotation = NormalizeSafe(m_LocalRotation);
    LocalStateChanged();

    // A parent chain that comes back to this transform would make every walk
    // up or down the hierarchy endless: the link to the parent is dropped.
    if (m_Father != nullptr && IsOnParentCycle(*this))
    {
        ReportLogMessage(
            "CheckConsistency: Transform parent chain forms a cycle; removed the link to the parent", 0,
            __FILE__, __LINE__, kLogModeError, GetInstanceID());
        m_Father->RemoveChild(this);
        BeforeParentLinkChange();
        m_Father = nullptr;
        AfterParentLinkChange();
    }

    // The parent link decides: a child missing from its parent's list is added at the end.
    if (m_Father != nullptr && m_Father->FindChild(this) == m_Father->GetChildrenCount())
    {
        m_Father->BeforeChildrenChange();
        m_Father->m_Children.push_back(this);
    }

    BeforeChildrenChange();
    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
        {
            ReportLogMessage("CheckConsistency: Transform child can't be loaded", 0, __FILE__, __LINE__,
                             kLogModeError, GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        // The same rule seen from the parent: a child that names another parent is dropped here,
        // and the child's own check puts it into the list of the parent it names.
        if (child->m_Father != this)
        {
            m_Children.erase(m_Children.begin() + i);
            ReportLogMessage("CheckConsistency: Transform child has another parent", 0, __FILE__, __LINE__,
                             kLogModeError, child->GetInstanceID());
            continue;
        }
        bool removed = false;
        // The first entry is kept and later ones go, so A, B, A becomes A, B. The index stays put
        // after an erase because the next entry has moved into its place.
        for (size_t j = i + 1; j < m_Children.size();)
        {
            if (m_Children[j] == child)
            {
                m_Children.erase(m_Children.begin() + j);
                removed = true;
            }
            else
            {
                ++j;
            }
        }
        if (removed)
            ReportLogMessage("CheckConsistency: Transform child is linked multiple times to parent; removed "
                             "extraneous links from parent",
                             0, __FILE__, __LINE__, kLogModeError, child->GetInstanceID());
        ++i;
    }
}

// Hands the source's place in the hierarchy, its children and, on request, its local values to the
// destination. Links on both sides are announced as changing first, because both child lists and
// parent links may be edited below.
void MergeTransformInto(Transform& source, Transform& destination, bool copyLocalValues)
{
    destination.SetSendsChangedMessage(source.m_SendsChangedMessage);
    source.BeforeParentLinkChange();
    source.BeforeChildrenChange();
    destination.BeforeParentLinkChange();
    destination.BeforeChildrenChange();

    if (Transform* parent = source.m_Father)
    {
        source.m_Father = nullptr;
        source.AfterParentLinkChange();
        const int index = parent->FindChild(&source);
        if (index < parent->GetChildrenCount())
        {
            // A destination that has a parent stays there and the source's entry just goes.
            // Otherwise the destination takes over the source's index, so the order of the
            // siblings is kept, and it leaves the root list because it is no longer a root.
            if (destination.m_Father != nullptr)
            {
                parent->m_Children.erase(parent->m_Children.begin() + index);
            }
            else
            {
                RuntimeScene::RemoveRootTransform(destination, false);
                parent->m_Children[index] = &destination;
                destination.m_Father = parent;
                destination.AfterParentLinkChange();
            }
        }
    }

    for (Transform* child : source.m_Children)
    {
        // A child the destination already lists is skipped, since a second entry would make walks
        // visit it twice.
        if (destination.FindChild(child) == destination.GetChildrenCount())
        {
            child->BeforeParentLinkChange();
            child->m_Father = &destination;
            child->AfterParentLinkChange();
            destination.m_Children.push_back(child);
        }
    }
    // Emptied without touching the children, whose parent links already point to the destination.
    source.m_Children = Transform::TransformComList(source.m_Children.label());

    if (copyLocalValues)
    {
        destination.m_LocalPosition = source.m_LocalPosition;
        destination.MarkPendingChange(kPositionChanged);
        // A rect transform places itself from its anchored position: without
        // it the next rect update would move the merged position back.
        if (RectTransform* rect = DynamicCastToRectTransform(&destination))
            rect->SetAnchoredPosition(Vector2f(source.m_LocalPosition.x, source.m_LocalPosition.y));
        destination.m_LocalRotation = source.m_LocalRotation;
        destination.m_LocalScale = source.m_LocalScale;
        // The values are marked, not announced; a later flush or change message carries the flags.
        // The mark also covers the direct writes above.
        destination.MarkPendingChange(kRotationChanged | kScaleChanged);
        destination.RecalculateScaleType();
    }
}

// ---- Lookups ------------------------------------------------------------------------

namespace
{
// Takes a length because the name is one segment of a longer path, not a string of its own: for
// "Arm/Hand" it is called with length 3.
bool NameEquals(const Transform& transform, const char* name, size_t length)
{
    if (transform.GetGameObjectPtr() == nullptr)
        return false;
    const char* own = transform.GetGameObject().GetName();
    return std::strlen(own) == length && std::memcmp(own, name, length) == 0;
}

// A guard object, because the search returns from many places and the shared counter must go back
// down at each of them.
struct FindRelativeGuard
{
    FindRelativeGuard() { ++s_FindRelativeDepth; }
    ~FindRelativeGuard() { --s_FindRelativeDepth; }
};
} // namespace

Transform* Transform::FindRelative(const char* path, bool activeOnly)
{
    FindRelativeGuard guard;
    if (s_FindRelativeDepth > kMaxFindRelativeDepth || path == nullptr)
        return nullptr;
    // An empty rest means the path is used up. A trailing slash is thus harmless: "Arm/" finds
    // Arm.
    if (*path == '\0')
        return this;
    // Two dots go up one level if they form a whole segment, so "../Arm" finds a child of the
    // parent, while "..Arm" is an ordinary name. At a root the answer is null.
    if (path[0] == '.' && path[1] == '.' && (path[2] == '\0' || path[2] == '/'))
    {
        if (path[2] == '\0' || m_Father == nullptr)
            return m_Father;
        return m_Father->FindRelative(path + 3, false);
    }
    // A leading slash leaves this transform out of it and searches from the root objects.
    if (*path == '/')
        return FindGameObjectByPath(path);

    const char* separator = std::strchr(path, '/');
    const size_t length = separator != nullptr ? static_cast<size_t>(separator - path) : std::strlen(path);
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i];
        // Applies to the first segment only, because the recursive calls below pass false.
        if (activeOnly &&
            (child->GetGameObjectPtr() == nullptr || !child->GetGameObject().IsActiveInHierarchy()))
            continue;
        if (!NameEquals(*child, path, length))
            continue;
        if (separator == nullptr)
            return child;
        // A failure below one child does not end the search. If two children are called Arm and
        // only the second has a Hand, "Arm/Hand" still finds it.
        if (Transform* found = child->FindRelative(separator + 1, false))
            return found;
    }
    return nullptr;
}

Transform* FindGameObjectByPath(const char* path)
{
    GameObjectList* lists = GetActiveGameObjectLists();
    if (path == nullptr || lists == nullptr)
        return nullptr;
    const bool rootOnly = *path == '/';
    if (rootOnly)
        ++path;
    if (*path == '\0')
        return nullptr;

    for (int list = 0; list < 2; ++list)
    {
        for (ListNode<GameObject>* node = lists[list].begin(); node != lists[list].end();
             node = node->GetNext())
        {
            GameObject& gameObject = *node->GetData();
            const char* name = gameObject.GetName();
            const size_t length = std::strlen(name);
            // Tests whether the object's whole name begins the path, without splitting at slashes
            // first. An object named "A/B" is therefore found by that path as well as an object B
            // under A.
            if (std::strncmp(path, name, length) != 0)
                continue;
            const char* rest = path + length;
            if (*rest == '/')
                ++rest;
            Transform* transform = gameObject.GetTransformPtr();
            if (transform == nullptr || (rootOnly && transform->GetParent() != nullptr))
                continue;
            if (*rest == '\0')
            {
                // An inactive match is passed over and the search goes on, so an active object of
                // the same name further along can still be found.
                if (gameObject.IsActiveInHierarchy())
                    return transform;
                continue;
            }
            if (Transform* found = transform->FindRelative(rest, true))
                return found;
        }
    }
    return nullptr;
}

EngineString Transform::GetRelativePath(const Transform* ancestor) const
{
    // Built from this transform upwards, putting each name in front. For Body, Arm and Hand,
    // asking Hand relative to Body gives "Arm/Hand": the ancestor itself is left out. With null,
    // or with a transform that is not above this one, the path starts at the root.
    EngineString path;
    for (const Transform* level = this; level != nullptr && level != ancestor; level = level->m_Father)
    {
        const char* name = level->GetGameObjectPtr() != nullptr ? level->GetGameObject().GetName() : "";
        EngineString joined(name);
        if (!path.empty())
        {
            joined.append("/");
            joined.append(path);
        }
        path = joined;
    }
    return path;
}

void Transform::RegisterClass()
{
    // The base class must be known first, because the registration below names it as the parent
    // class.
    RegisterBaseClassIfNeeded(Component::kClassID);
    RegisterObjectClass(kClassID, Component::kClassID, "Transform", sizeof(Transform),
                        &ProduceObjectOfClass<Transform>, false);
}
