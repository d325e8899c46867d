#pragma once

// The transform of canvas layouts: anchors (a minimum and a maximum corner as
// fractions of the parent's rect), an anchored position, a size delta and a
// pivot, stored natively; the corner and layout operations in managed code;
// and the static event through which the native layout asks the components
// that drive a rect transform to apply their values again.

#include "Platform/Zembla/corlib/Delegate.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Geometry.h"

namespace OrvexEngine
{
class RectTransform;

enum RectEdge : int32_t
{
    kRectEdgeLeft = 0,
    kRectEdgeRight = 1,
    kRectEdgeTop = 2,
    kRectEdgeBottom = 3,
};
ZEMBLA_ENUM(RectEdge);

enum RectAxis : int32_t
{
    kRectAxisHorizontal = 0,
    kRectAxisVertical = 1,
};
ZEMBLA_ENUM(RectAxis);

// Takes the rect transform whose driven properties are to be applied again.
class DrivenPropertiesHandler final : public zembla::MulticastDelegate
{
    ZEMBLA_CLASS(DrivenPropertiesHandler, zembla::MulticastDelegate)
public:
    void Invoke(zembla::Ref<RectTransform> driven)
    {
        void* arguments[] = {driven.AsObject()};
        InvokeWithArguments(arguments);
    }
};

// What RectTransform::GetCornerBoundsIn found, kept by its caller between
// calls: the minimum and maximum, and what they were made from (the native
// transforms, the versions of their world states, this rect).
// Value-initialised, it holds nothing.
struct CornerBoundsInSpace
{
    Vector3 min;
    Vector3 max;
    const void* madeForRect;
    const void* madeForSpace;
    uint64_t rectVersion;
    uint64_t spaceVersion;
    Rect madeFromRect;
};

// What RectTransform::GetBoundsInView found for a content rect in its view,
// kept by its caller between calls: the view's rect, the content's corner
// bounds in the view and the content's pivot. Value-initialised, it holds
// nothing.
struct BoundsInView
{
    Rect viewRect;
    CornerBoundsInSpace corners;
    Vector2 pivot;
};

// How far RectTransform::GetBoundsInView read: the view's rect alone (this
// rect was gone before its corners), the corners too (gone after them), or
// all three.
enum class BoundsInViewRead : int32_t
{
    ViewRect = 1,
    Corners = 2,
    All = 3,
};

// What RectTransform::GetKeptWorldCentre found for one component, kept by
// its caller between calls: the world-space point and what it was made from
// (the native transform, the version of its world state, the local
// point), and the owner's transform as it was found (the native component,
// the component-entries epoch then, the transform and its rect transform
// when it is one). Value-initialised, it holds nothing.
struct KeptWorldCentre
{
    Vector3 centre;
    const void* madeForTransform;
    uint64_t transformVersion;
    Vector3 madeFromPoint;
    const void* foundForOwner;
    uint64_t foundInEntriesEpoch;
    void* foundTransform;
    void* foundRectTransform;
};

class RectTransform : public Transform
{
    ZEMBLA_CLASS(RectTransform, Transform)
public:
    Rect get_rect();
    Vector2 get_anchorMin();
    void set_anchorMin(Vector2 value);
    Vector2 get_anchorMax();
    void set_anchorMax(Vector2 value);
    Vector2 get_anchoredPosition();
    void set_anchoredPosition(Vector2 value);
    Vector2 get_sizeDelta();
    void set_sizeDelta(Vector2 value);
    Vector2 get_pivot();
    void set_pivot(Vector2 value);
    void set_anchoredPosition3D(Vector3 value);
    // Both anchors in one native call and one rect update, for the controls
    // that place a rect by its anchors; the same values as setting anchorMin
    // and then anchorMax, with one dimensions change instead of two.
    void SetAnchors(Vector2 anchorMin, Vector2 anchorMax);
    // For the controls that measure content in a view: the minimum and
    // maximum of this rect's GetWorldCorners taken into `space` by
    // space.worldToLocalMatrix.MultiplyPoint3x4, component by component (runs
    // of Mathf.Min and Mathf.Max from float.MaxValue and its negation), in
    // one native call. While neither transform nor any of their ancestors
    // changed and this rect is the same, `bounds` answers from what it kept.
    void GetCornerBoundsIn(RectTransform* space, CornerBoundsInSpace& bounds);
    // For the controls that measure content in a view, what they read for one
    // measure, in their order and in one native call: `view.rect`, then this
    // rect's GetCornerBoundsIn(view), then this pivot. A read stops where this
    // rect has no live native object any more (a script told of a rect made
    // on first use may destroy it), as the measure it stands for stops
    // there; the answer says how far it went.
    BoundsInViewRead GetBoundsInView(RectTransform* view, BoundsInView& kept);
    // True when what `kept` holds is what GetBoundsInView would find now: the
    // view's rect and this pivot have the same bits, and the corner bounds
    // hold for both transforms' world states and this rect. Neither rect may
    // still be to make. It reads without writing and never raises (false for
    // a transform without a live native object), so it records no frame.
    bool IsBoundsInViewKept(RectTransform* view, const BoundsInView& kept);
    // For the controls that compare positions of other components: what
    // `owner.transform.TransformPoint(c)` gives, where c is the centre of the
    // transform's rect (`rect.center`, z 0) for a rect transform and the
    // origin for another transform, in one native call that reads the rect
    // and answers from `kept` while the transform, its world state
    // version and c are the same. False, with `kept` as it was, when the
    // owner has no live native component or no transform: the caller takes
    // the long way, which raises as it does.
    static bool GetKeptWorldCentre(Component* owner, KeptWorldCentre& kept);

    // Bottom left, top left, top right, bottom right; an array that is null or
    // shorter than 4 logs an error and stays as it was.
    void GetLocalCorners(zembla::Ref<zembla::Array<Vector3>> fourCornersArray);
    void GetWorldCorners(zembla::Ref<zembla::Array<Vector3>> fourCornersArray);
    void SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size);
    // An axis other than 0 or 1 raises IndexOutOfRangeException before anything is written.
    void SetSizeWithCurrentAnchors(RectAxis axis, float size);

    static void add_reapplyDrivenProperties(zembla::Ref<DrivenPropertiesHandler> handler);
    static void remove_reapplyDrivenProperties(zembla::Ref<DrivenPropertiesHandler> handler);
    // Called by the native layout by name; invokes the handlers in the order they were added.
    static void SendReapplyDrivenProperties(zembla::Ref<RectTransform> driven);

    static zembla::Ref<DrivenPropertiesHandler> reapplyDrivenProperties;

private:
    // The parent's rect size when the parent is exactly a live RectTransform, else (0, 0).
    Vector2 GetParentSize();
};

// Which properties of a rect transform a layout component drives.
enum DrivenTransformProperties : int32_t
{
    kDrivenTransformPropertiesNone = 0,
    kDrivenTransformPropertiesAll = -1,
};
ZEMBLA_ENUM(DrivenTransformProperties);

// The tracker through which layout components declare what they drive. It
// records nothing: both operations do nothing.
struct DrivenTransformTracker
{
    ZEMBLA_VALUE_TYPE(DrivenTransformTracker)

    void Add(zembla::Ref<Object> driver, zembla::Ref<RectTransform> rectTransform,
             DrivenTransformProperties drivenProperties);
    void Clear();

    uint8_t m_Unused; // a value type has a size
};
} // namespace OrvexEngine
