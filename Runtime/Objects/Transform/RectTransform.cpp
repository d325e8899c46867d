/*
 * Derives a rectangle from anchors, pivot, anchored position and size delta, and keeps the
 * inherited local position on its pivot. A property setter writes its field and calls
 * UpdateRectAndNotify, which recomputes the rect, moves the local position when it differs and
 * goes down to child rects where the rect changed. OnTransformChanged runs the other way: a local
 * position written from outside becomes a new anchored position through the same setter. The
 * kInternalUpdate flag keeps the two directions from feeding each other. Transform::SetParent
 * brackets a change of parent with the save and restore pair.
 */
#include "Runtime/Objects/Transform/RectTransform.h"

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/TransferInstantiation.h"

#include <cmath>

namespace
{
constexpr int kSpriteRendererClassID = 212;
constexpr int kComponentRemovedMode = 1;

// Both callbacks start as null, and their users test for null before calling, so installing null
// switches one off again.
SpriteRendererGeometryQuery s_SpriteGeometryQuery = nullptr;
ReapplyDrivenPropertiesCallback s_ReapplyDrivenProperties = nullptr;

// The int payload holds the change flags as bits. GetIdleChangeHandler returns this same
// function's address, so the sender can compare it with the registered callback and leave the call
// out.
void HandleTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<RectTransform*>(receiver)->OnTransformChanged(static_cast<uint32_t>(data.value));
}

void SendDimensionsChange(Component& component)
{
    component.DispatchMessage(kOnRectTransformDimensionsChange);
}

// The maths library's vector compare, written out so that the setters make no
// library call: for x and for y,
// |b - a| < max(1e-6 * max(|a|, |b|), 8e-5). A NaN on either side is never
// approximately equal, as there.
bool VectorsApproximately(const Vector2f& a, const Vector2f& b)
{
    for (int i = 0; i < 2; ++i)
    {
        const float magnitudeA = std::fabs(a[i]);
        const float magnitudeB = std::fabs(b[i]);
        const float largest = magnitudeA > magnitudeB ? magnitudeA : magnitudeB;
        const float relative = 1e-6f * largest;
        // The fixed floor governs up to a magnitude of 80. For 100 against 100.00005 the relative
        // part gives 1e-4, so the two count as equal.
        const float tolerance = relative > 8e-5f ? relative : 8e-5f;
        // Written as a negated less-than because a comparison with NaN is false: a plain >= test
        // would let NaN through as equal.
        if (!(std::fabs(b[i] - a[i]) < tolerance))
            return false;
    }
    return true;
}
} // namespace

RectTransform::RectTransform(MemoryLabel label, CreationMode mode)
    : Transform(label, mode), m_AnchorMin(0.5f, 0.5f), m_AnchorMax(0.5f, 0.5f),
      m_AnchoredPosition(0.0f, 0.0f), m_SizeDelta(100.0f, 100.0f), m_Pivot(0.5f, 0.5f),
      m_SnapPositionToRect(false), m_SavedWorldPosition(0.0f, 0.0f, 0.0f)
{
    m_SendsChangedMessage = true;
}

RectTransform::~RectTransform() = default;

// Just the five authored values are stored. The cached rect is left out, and AwakeAfterLoad works
// it out again.
template <class TransferFunction> void RectTransform::Transfer(TransferFunction& transfer)
{
    Transform::Transfer(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin");
    transfer.Transfer(m_AnchorMax, "m_AnchorMax");
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition");
    transfer.Transfer(m_SizeDelta, "m_SizeDelta");
    transfer.Transfer(m_Pivot, "m_Pivot");
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(RectTransform)

void RectTransform::AwakeAfterLoad(int awakeMode)
{
    // The base class announces the load with kInternalUpdate, so the loaded local position is not
    // turned into an anchored position. The rect update after it works from the loaded anchors and
    // overrides a local x or y that disagrees.
    Transform::AwakeAfterLoad(awakeMode);
    UpdateRectAndNotify();
    m_SnapPositionToRect = false;
    SendReapplyDrivenProperties();
}

void RectTransform::Reset()
{
    Transform::Reset();
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_AnchoredPosition = Vector2f(0.0f, 0.0f);
    m_SizeDelta = Vector2f(100.0f, 100.0f);
    m_Pivot = Vector2f(0.5f, 0.5f);
}

// Fits the rect to the sprite of a sprite renderer on the same game object. Without such a
// renderer nothing changes; without a sprite the size becomes 1 x 1 and the pivot stays.
void RectTransform::SmartReset()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    Component* spriteRenderer = gameObject->FindComponentByExactClassID(kSpriteRendererClassID);
    if (spriteRenderer == nullptr)
        return;
    SpriteGeometry sprite;
    if (s_SpriteGeometryQuery == nullptr || !s_SpriteGeometryQuery(*spriteRenderer, sprite))
    {
        SetSizeDelta(Vector2f(1.0f, 1.0f));
        return;
    }
    // Pixels become units: 200 x 100 pixels at 100 pixels per unit give 2 x 1.
    const Vector2f size(sprite.rectWidth / sprite.pixelsPerUnit, sprite.rectHeight / sprite.pixelsPerUnit);
    SetSizeDelta(size);
    // A zero side would be a division by zero below, so the pivot is then kept. With width 2,
    // extent 1 and centre 0.5, pivot x becomes (1 - 0.5) / 2 = 0.25.
    if (size.x != 0.0f && size.y != 0.0f)
    {
        // Where the sprite's origin sits inside its rect, as a fraction.
        SetPivot(Vector2f((sprite.boundsExtents.x - sprite.boundsCenter.x) / size.x,
                          (sprite.boundsExtents.y - sprite.boundsCenter.y) / size.y));
    }
}

void RectTransform::SetSupportedMessages(int /*messageMask*/)
{
    SetSendsChangedMessage(true);
}

void RectTransform::Deactivate(int deactivateMode)
{
    Transform::Deactivate(deactivateMode);
    // Removal of the component is told to the whole subtree; a deactivation in another mode is
    // not.
    if (deactivateMode == kComponentRemovedMode)
    {
        MessageData data;
        DispatchMessageToHierarchy(kOnRectTransformRemoved, data);
    }
    SendReapplyDrivenProperties();
}

const Rectf& RectTransform::GetRect()
{
    // Making the rect here sends no dimensions message, but UpdateRect may still move the local
    // position and announce that.
    if (IsRectToMake())
        UpdateRect();
    return m_CachedRect;
}

void RectTransform::SetAnchorMin(const Vector2f& value)
{
    // A value within tolerance is dropped, not stored: 0.50005 over 0.5 differs by 5e-5, below
    // 8e-5, and changes nothing.
    if (VectorsApproximately(m_AnchorMin, value))
        return;
    m_AnchorMin = value;
    UpdateRectAndNotify();
}

void RectTransform::SetAnchorMax(const Vector2f& value)
{
    if (VectorsApproximately(m_AnchorMax, value))
        return;
    m_AnchorMax = value;
    UpdateRectAndNotify();
}

void RectTransform::SetAnchors(const Vector2f& anchorMin, const Vector2f& anchorMax)
{
    // Writing both before one update spares the children a passing rect made of one new and one
    // old anchor.
    const bool minChanged = !VectorsApproximately(m_AnchorMin, anchorMin);
    const bool maxChanged = !VectorsApproximately(m_AnchorMax, anchorMax);
    if (!minChanged && !maxChanged)
        return;
    if (minChanged)
        m_AnchorMin = anchorMin;
    if (maxChanged)
        m_AnchorMax = anchorMax;
    UpdateRectAndNotify();
}

void RectTransform::SetAnchoredPosition(const Vector2f& value)
{
    if (VectorsApproximately(m_AnchoredPosition, value))
        return;
    m_AnchoredPosition = value;
    UpdateRectAndNotify();
}

void RectTransform::SetSizeDelta(const Vector2f& value)
{
    if (VectorsApproximately(m_SizeDelta, value))
        return;
    m_SizeDelta = value;
    UpdateRectAndNotify();
}

void RectTransform::SetPivot(const Vector2f& value)
{
    if (VectorsApproximately(m_Pivot, value))
        return;
    m_Pivot = value;
    UpdateRectAndNotify();
}

Rectf RectTransform::GetRectInParentSpace()
{
    // A parent that is not a RectTransform counts as an empty rect at its origin.
    Rectf parentRect;
    // The parent's rect is relative to its own pivot, which is the origin of the space this
    // transform's local position lives in.
    if (RectTransform* parent = DynamicCastToRectTransform(GetParent()))
        parentRect = parent->GetRect();
    const Vector2f anchorMinPosition(parentRect.x + parentRect.width * m_AnchorMin.x,
                                     parentRect.y + parentRect.height * m_AnchorMin.y);
    const Vector2f anchorMaxPosition(parentRect.x + parentRect.width * m_AnchorMax.x,
                                     parentRect.y + parentRect.height * m_AnchorMax.y);
    // With a parent rect of (-50, -50, 100, 100), anchors (0, 0) and (1, 1), size delta (-20,
    // -20), a centred pivot and no offset, the corner is -50 + 10 = -40 and the size 100 - 20 =
    // 80: an inset of 10 on each side.
    const Vector2f corner = anchorMinPosition + m_AnchoredPosition - Scale(m_SizeDelta, m_Pivot);
    const Vector2f size = (anchorMaxPosition - anchorMinPosition) + m_SizeDelta;
    return Rectf(corner.x, corner.y, size.x, size.y);
}

Vector3f RectTransform::GetPivotPositionInParentSpace()
{
    const Rectf rect = GetRectInParentSpace();
    return Vector3f(rect.x + rect.width * m_Pivot.x, rect.y + rect.height * m_Pivot.y, m_LocalPosition.z);
}

// Recomputes the rect and puts the local position on its pivot, returning which of the two
// changed. It sends no dimensions message; callers act on kRectChanged.
int RectTransform::UpdateRect()
{
    int result = 0;
    const Rectf rect = GetRectInParentSpace();
    const Vector3f pivot(rect.x + rect.width * m_Pivot.x, rect.y + rect.height * m_Pivot.y,
                         m_LocalPosition.z);
    if (m_LocalPosition.x != pivot.x || m_LocalPosition.y != pivot.y || m_LocalPosition.z != pivot.z)
    {
        m_LocalPosition = pivot;
        LocalStateChanged();
        // Announced at once, so the parent need not look at its children again.
        CatchUpWithParent();
        // Set after the catch-up, because ApplyParentChange clears the pending flags.
        m_PendingChangeFlags |= kPositionChanged;
        SendTransformChanged(kPositionChanged | kInternalUpdate);
        result |= kLocalPositionMoved;
    }
    // The rect is kept relative to the pivot: (10, 20, 100, 50) with a centred pivot at (60, 45)
    // is stored as (-50, -25, 100, 50). A pure move therefore normally leaves it equal, and the
    // children need no update.
    const Rectf local(rect.x - pivot.x, rect.y - pivot.y, rect.width, rect.height);
    if (local != m_CachedRect)
    {
        m_CachedRect = local;
        result |= kRectChanged;
    }
    return result;
}

void RectTransform::NotifyChildrenRecursive(Transform& transform)
{
    // Messages may change the hierarchy: the bound is read on every step.
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        RectTransform* child = DynamicCastToRectTransform(&transform.GetChild(i));
        // A child whose rect came out unchanged ends the walk on its branch, since its own
        // children depend on nothing else here. A child that is no RectTransform is not entered
        // either.
        if (child == nullptr || (child->UpdateRect() & kRectChanged) == 0)
            continue;
        NotifyChildrenRecursive(*child);
        SendDimensionsChange(*child);
    }
}

void RectTransform::UpdateRectAndNotify()
{
    if ((UpdateRect() & kRectChanged) == 0)
        return;
    NotifyChildrenRecursive(*this);
    SendDimensionsChange(*this);
}

namespace
{
// Only a parent change, or a position change from outside (neither our own rect
// update nor a sibling reorder), asks anything of the handler.
bool ChangeNeedsHandling(uint32_t changeFlags)
{
    // Only three bits take part in the second test: position together with rotation still passes,
    // position together with an internal update or a sibling reorder does not.
    return (changeFlags & kParentChanged) != 0 ||
           (changeFlags & (kPositionChanged | kInternalUpdate | kSiblingOrderChanged)) == kPositionChanged;
}
} // namespace

MessageCallback RectTransform::GetIdleChangeHandler(uint32_t announcedFlags) const
{
    return ChangeNeedsHandling(announcedFlags) ? nullptr : &HandleTransformChanged;
}

void RectTransform::OnTransformChanged(uint32_t changeFlags)
{
    // Under a new parent the anchored values hold and the local position follows them. The return
    // keeps a position from the former parent's space from being read as an outside move.
    if ((changeFlags & kParentChanged) != 0)
    {
        UpdateRectAndNotify();
        return;
    }
    if (!ChangeNeedsHandling(changeFlags))
        return;
    // A snap puts x and y on the pivot first, so the conversion below finds no offset and the
    // anchored position stays. The request serves once.
    if (m_SnapPositionToRect)
    {
        MarkPendingChange(kPositionChanged);
        const Vector3f pivot = GetPivotPositionInParentSpace();
        m_LocalPosition.x = pivot.x;
        m_LocalPosition.y = pivot.y;
        LocalStateChanged();
        m_SnapPositionToRect = false;
    }
    // The offset from the pivot is added to the anchored position: with anchored x 10, pivot x 60
    // and a new local x of 75, the result is 25.
    const Vector3f pivot = GetPivotPositionInParentSpace();
    SetAnchoredPosition(Vector2f(m_LocalPosition.x + m_AnchoredPosition.x - pivot.x,
                                 m_LocalPosition.y + m_AnchoredPosition.y - pivot.y));
}

// Must run while the former parent is still linked, because both values depend on it.
void RectTransform::SaveRectForReparent()
{
    m_SavedRect = GetRect();
    m_SavedWorldPosition = GetPosition();
}

void RectTransform::RestoreRectAfterReparent()
{
    UpdateRect();
    // Makes up the size the new parent's rect would impose: a saved width of 100 against 140 now
    // lowers the size delta by 40.
    m_SizeDelta.x += m_SavedRect.width - m_CachedRect.width;
    m_SizeDelta.y += m_SavedRect.height - m_CachedRect.height;
    // The new size moves the pivot, and GetPosition below reads the local position this call
    // refreshes.
    UpdateRect();
    const Vector3f delta = m_SavedWorldPosition - GetPosition();
    const Matrix4x4f worldToLocal =
        GetParent() != nullptr ? GetParent()->GetWorldToLocalMatrix() : GetWorldToLocalMatrix();
    // The shift is a difference between points, so the matrix's translation is left out.
    m_AnchoredPosition.x += worldToLocal.Get(0, 0) * delta.x + worldToLocal.Get(0, 1) * delta.y +
                            worldToLocal.Get(0, 2) * delta.z;
    m_AnchoredPosition.y += worldToLocal.Get(1, 0) * delta.x + worldToLocal.Get(1, 1) * delta.y +
                            worldToLocal.Get(1, 2) * delta.z;
    UpdateRectAndNotify();
}

void RectTransform::SendReapplyDrivenProperties()
{
    if (s_ReapplyDrivenProperties != nullptr)
        s_ReapplyDrivenProperties(*this);
}

void RectTransform::RegisterClass()
{
    RegisterBaseClassIfNeeded(Transform::kClassID);
    RegisterObjectClass(kClassID, Transform::kClassID, "RectTransform", sizeof(RectTransform),
                        &ProduceObjectOfClass<RectTransform>, false);
}

void RectTransform::InitializeClass()
{
    // Data stored before the anchored position got its name.
    RegisterFieldRename("RectTransform", "m_Position", "m_AnchoredPosition");
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, kMessageParameterInt);
}

RectTransform* DynamicCastToRectTransform(Object* object)
{
    if (object == nullptr)
        return nullptr;
    // The class itself, the common case, needs no look-up of the derivation.
    const int classID = object->GetClassID();
    if (classID != RectTransform::kClassID && !IsDerivedFrom(classID, RectTransform::kClassID))
        return nullptr;
    return static_cast<RectTransform*>(object);
}

void SetSpriteRendererGeometryQuery(SpriteRendererGeometryQuery query)
{
    s_SpriteGeometryQuery = query;
}

void SetReapplyDrivenPropertiesCallback(ReapplyDrivenPropertiesCallback callback)
{
    s_ReapplyDrivenProperties = callback;
}
