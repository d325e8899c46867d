/*
 * Connects canvas rect transforms to their native state and adds the layout arithmetic done on
 * this side. Property reads and writes pass a Rect or Vector2 by address to a binding named by its
 * managed signature. The calls that measure bounds also pass a record the caller keeps, so that an
 * unchanged layout can be answered from it. Sizing and local corners are computed here from those
 * properties, while world corners and edge insets are left to one native call each. A static
 * delegate collects the handlers that the native layout invokes to have driven values applied
 * again. The descriptions at the end publish the types to the runtime.
 */
#include "managed/OrvexEngine/RectTransform.h"

#include "Platform/Zembla/BindingSlot.h"
#include "managed/OrvexEngine/Debug.h"

namespace OrvexEngine
{
using zembla::BindingSlot;
using zembla::Ref;

// Null until a first handler is added, which is why SendReapplyDrivenProperties tests it before
// invoking.
zembla::Ref<DrivenPropertiesHandler> RectTransform::reapplyDrivenProperties;

namespace
{
using Vector2Property = void (*)(RectTransform*, Vector2*);
using RectProperty = void (*)(RectTransform*, Rect*);
using AnchorPair = void (*)(RectTransform*, Vector2*, Vector2*);
using CornerCall = void (*)(RectTransform*, Vector3*);
using CornerBoundsCall = void (*)(RectTransform*, RectTransform*, CornerBoundsInSpace*);
using KeptCentreCall = int32_t (*)(Component*, KeptWorldCentre*);
using BoundsInViewCall = int32_t (*)(RectTransform*, RectTransform*, BoundsInView*);
using EdgeCall = void (*)(RectTransform*, int32_t, float, float);
} // namespace

Rect RectTransform::get_rect()
{
    static constinit BindingSlot<RectProperty> s_Binding{
        "OrvexEngine.RectTransform::INTERNAL_get_rect(OrvexEngine.Rect&)"};
    // The binding returns nothing and writes through the pointer, so the value starts zeroed and
    // is never read uninitialised.
    Rect value{};
    s_Binding(this, &value);
    return value;
}

// Getter and setter share one function type, so only the text tells the two bindings apart. In the
// getter the pointer carries the result out; in the setter it points to the function's own
// by-value copy, so the caller's vector cannot change.
#define ORVEX_RECT_TRANSFORM_PROPERTY(Name)                                                                  \
    Vector2 RectTransform::get_##Name()                                                                      \
    {                                                                                                        \
        static constinit BindingSlot<Vector2Property> s_Binding{                                             \
            "OrvexEngine.RectTransform::INTERNAL_get_" #Name "(OrvexEngine.Vector2&)"};                      \
        Vector2 value{};                                                                                     \
        s_Binding(this, &value);                                                                             \
        return value;                                                                                        \
    }                                                                                                        \
    void RectTransform::set_##Name(Vector2 value)                                                            \
    {                                                                                                        \
        static constinit BindingSlot<Vector2Property> s_Binding{                                             \
            "OrvexEngine.RectTransform::INTERNAL_set_" #Name "(OrvexEngine.Vector2&)"};                      \
        s_Binding(this, &value);                                                                             \
    }
// These five have both a getter and a setter. The rect is written out separately above because it
// has another type and can only be read.
ORVEX_RECT_TRANSFORM_PROPERTY(anchorMin)
ORVEX_RECT_TRANSFORM_PROPERTY(anchorMax)
ORVEX_RECT_TRANSFORM_PROPERTY(anchoredPosition)
ORVEX_RECT_TRANSFORM_PROPERTY(sizeDelta)
ORVEX_RECT_TRANSFORM_PROPERTY(pivot)
#undef ORVEX_RECT_TRANSFORM_PROPERTY

void RectTransform::SetAnchors(Vector2 anchorMin, Vector2 anchorMax)
{
    static constinit BindingSlot<AnchorPair> s_Binding{
        "OrvexEngine.RectTransform::INTERNAL_SetAnchors(OrvexEngine.Vector2&,OrvexEngine.Vector2&)"};
    // Both addresses are those of the by-value parameters, so they are valid only until this call
    // returns.
    s_Binding(this, &anchorMin, &anchorMax);
}

void RectTransform::GetCornerBoundsIn(RectTransform* space, CornerBoundsInSpace& bounds)
{
    static constinit BindingSlot<CornerBoundsCall> s_Binding{
        "OrvexEngine.RectTransform::INTERNAL_CALL_GetCornerBoundsIn(OrvexEngine.RectTransform,OrvexEngine.RectTransform,"
        "OrvexEngine.CornerBoundsInSpace&)"};
    // The record goes in as well as out: its earlier contents decide whether it can answer. A
    // caller must therefore value-initialise it before the first call and leave it untouched
    // between calls.
    s_Binding(this, space, &bounds);
}

BoundsInViewRead RectTransform::GetBoundsInView(RectTransform* view, BoundsInView& kept)
{
    static constinit BindingSlot<BoundsInViewCall> s_Binding{
        "OrvexEngine.RectTransform::INTERNAL_CALL_GetBoundsInView(OrvexEngine.RectTransform,OrvexEngine.RectTransform,"
        "OrvexEngine.BoundsInView&)"};
    // The native answer is cast without a range check, so the numbers 1, 2 and 3 of
    // BoundsInViewRead have to stay in step with the binding.
    return static_cast<BoundsInViewRead>(s_Binding(this, view, &kept));
}

bool RectTransform::IsBoundsInViewKept(RectTransform* view, const BoundsInView& kept)
{
    // A leaf slot records no frame, which is acceptable only because this check neither raises nor
    // calls back into scripts. A binding that could do either needs the ordinary slot.
    static constinit zembla::LeafBindingSlot<BoundsInViewCall> s_Binding{
        "OrvexEngine.RectTransform::INTERNAL_CALL_IsBoundsInViewKept(OrvexEngine.RectTransform,"
        "OrvexEngine.RectTransform,OrvexEngine.BoundsInView&)"};
    // The function type is shared with GetBoundsInView, which writes its record, hence the cast.
    // It relies on this binding only reading through the pointer.
    return s_Binding(this, view, const_cast<BoundsInView*>(&kept)) != 0;
}

// Works in two steps, a cheap check of the kept point and then the full call that may refresh it.
// After true from either step kept.centre can be used; after false the caller has to compute the
// point itself.
bool RectTransform::GetKeptWorldCentre(Component* owner, KeptWorldCentre& kept)
{
    // The kept point still standing, asked first without a frame: that check
    // cannot raise or announce anything.
    static constinit zembla::LeafBindingSlot<KeptCentreCall> s_Kept{
        "OrvexEngine.RectTransform::INTERNAL_CALL_IsWorldCentreKept(OrvexEngine.Component,"
        "OrvexEngine.KeptWorldCentre&)"};
    if (s_Kept(owner, &kept) != 0)
        return true;
    // A rect made on first use announces its move, so the call keeps a frame.
    static constinit BindingSlot<KeptCentreCall> s_Binding{
        "OrvexEngine.RectTransform::INTERNAL_CALL_GetKeptWorldCentre(OrvexEngine.Component,"
        "OrvexEngine.KeptWorldCentre&)"};
    return s_Binding(owner, &kept) != 0;
}

// Sets x and y as the anchored position but z as the local position's z. For (10, 20, 5) the
// anchored position becomes (10, 20), the local x and y are whatever follows from that, and the
// local z becomes 5.
void RectTransform::set_anchoredPosition3D(Vector3 value)
{
    set_anchoredPosition(Vector2(value.x, value.y));
    // Read only after the anchored position is written. A local position taken earlier would hold
    // the old x and y, and writing it back would undo the move.
    Vector3 local = get_localPosition();
    local.z = value.z;
    set_localPosition(local);
}

void RectTransform::GetLocalCorners(Ref<zembla::Array<Vector3>> fourCornersArray)
{
    // The null test has to stand first, since the length is read through the reference.
    if (fourCornersArray.IsNull() || fourCornersArray->Length() < 4)
    {
        Debug::LogError(zembla::String::FromUtf8(
            "Calling GetLocalCorners with an array that is null or has less than 4 elements."));
        return;
    }
    // The corners are in the rect's own space, on the plane z = 0. A rect with x -50, y -25, width
    // 100 and height 50 gives (-50, -25), (-50, 25), (50, 25) and (50, -25). In a longer array the
    // elements after the fourth are not touched.
    const Rect r = get_rect();
    Vector3* corners = fourCornersArray->Data();
    corners[0] = Vector3(r.x, r.y, 0.0f);
    corners[1] = Vector3(r.x, r.y + r.height, 0.0f);
    corners[2] = Vector3(r.x + r.width, r.y + r.height, 0.0f);
    corners[3] = Vector3(r.x + r.width, r.y, 0.0f);
}

void RectTransform::GetWorldCorners(Ref<zembla::Array<Vector3>> fourCornersArray)
{
    // The binding below receives a bare element pointer with no length, so this is the place where
    // a short array is stopped.
    if (fourCornersArray.IsNull() || fourCornersArray->Length() < 4)
    {
        Debug::LogError(zembla::String::FromUtf8(
            "Calling GetWorldCorners with an array that is null or has less than 4 elements."));
        return;
    }
    // The local corners, each through Transform.TransformPoint, in one native call.
    static constinit BindingSlot<CornerCall> s_Binding{
        "OrvexEngine.RectTransform::INTERNAL_CALL_GetWorldCorners(OrvexEngine.RectTransform,OrvexEngine.Vector3&)"};
    s_Binding(this, fourCornersArray->Data());
}

// The anchors of the axis moved to the edge, the size set and the position
// put the inset away from the edge, one write at a time in that order (see
// the binding).
void RectTransform::SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size)
{
    static constinit BindingSlot<EdgeCall> s_Binding{
        "OrvexEngine.RectTransform::INTERNAL_CALL_SetInsetAndSizeFromParentEdge(OrvexEngine.RectEdge,System.Single,"
        "System.Single)"};
    // The edge crosses as its number, 0 for left to 3 for bottom, and is not range-checked here.
    s_Binding(this, static_cast<int32_t>(edge), inset, size);
}

// Solves size = parent size * (anchorMax - anchorMin) + sizeDelta for sizeDelta on one axis. The
// anchors stay as they are, so the result holds for the parent's present size and is not adjusted
// here when the parent changes later.
void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size)
{
    // The whole vector is read so that the other axis is written back with the value it had.
    Vector2 sizeDelta = get_sizeDelta();
    const Vector2 parentSize = GetParentSize();
    const Vector2 anchorMax = get_anchorMax();
    const Vector2 anchorMin = get_anchorMin();
    const int32_t index = static_cast<int32_t>(axis);
    // With a parent 800 wide, anchors at 0.25 and 0.75 and a wanted size of 500, the delta is 500
    // - 800 * 0.5 = 100. When both anchors are equal the product is 0 and the delta is the size
    // itself.
    sizeDelta.set_Item(index, size - parentSize.get_Item(index) *
                                         (anchorMax.get_Item(index) - anchorMin.get_Item(index)));
    set_sizeDelta(sizeDelta);
}

Vector2 RectTransform::GetParentSize()
{
    Transform* parent = get_parent();
    // The pointer test comes first because the class is read through the pointer. The last test
    // catches a parent whose managed object remains while its native one is gone. The zero size
    // returned then removes the anchor term in SetSizeWithCurrentAnchors, so the delta equals the
    // wanted size.
    if (parent == nullptr || parent->GetManagedClass() != zembla::ClassOf<RectTransform>() ||
        Object::compareEngineObjects(parent, nullptr))
        return Vector2(0.0f, 0.0f);
    // The exact class test above is what makes this static_cast valid.
    const Rect rect = static_cast<RectTransform*>(parent)->get_rect();
    return Vector2(rect.width, rect.height);
}

void RectTransform::add_reapplyDrivenProperties(Ref<DrivenPropertiesHandler> handler)
{
    // Combine hands back a delegate instead of changing the one in the field, so the result has to
    // be stored. It is typed as a general delegate, hence the conversion back to the handler type.
    reapplyDrivenProperties = Ref<DrivenPropertiesHandler>::FromObject(
        zembla::Delegate::Combine(reapplyDrivenProperties, handler).AsObject());
}

void RectTransform::remove_reapplyDrivenProperties(Ref<DrivenPropertiesHandler> handler)
{
    // Stored back for the same reason as in the add accessor. Once no handler is left the field is
    // null again.
    reapplyDrivenProperties = Ref<DrivenPropertiesHandler>::FromObject(
        zembla::Delegate::Remove(reapplyDrivenProperties, handler).AsObject());
}

void RectTransform::SendReapplyDrivenProperties(Ref<RectTransform> driven)
{
    // Without a handler the request is dropped, and nothing is kept for handlers added later.
    if (reapplyDrivenProperties)
        reapplyDrivenProperties->Invoke(driven);
}

// Lists what scripts can reach. The combined calls made for native controls, such as SetAnchors
// and GetBoundsInView, are not described here and are used from C++ only through the class.
void ZemblaDescribe(zembla::ClassBuilder<RectTransform>& c)
{
    c.Name("OrvexEngine", "RectTransform")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    // Private to scripts although the C++ member is public: they change it through the add and
    // remove accessors.
    c.StaticField("reapplyDrivenProperties", &RectTransform::reapplyDrivenProperties,
                  zembla::kFieldAttrPrivate);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&RectTransform::get_rect>("get_rect", kAccessor);
    c.Method<&RectTransform::get_anchorMin>("get_anchorMin", kAccessor);
    c.Method<&RectTransform::set_anchorMin>("set_anchorMin", kAccessor);
    c.Method<&RectTransform::get_anchorMax>("get_anchorMax", kAccessor);
    c.Method<&RectTransform::set_anchorMax>("set_anchorMax", kAccessor);
    c.Method<&RectTransform::get_anchoredPosition>("get_anchoredPosition", kAccessor);
    c.Method<&RectTransform::set_anchoredPosition>("set_anchoredPosition", kAccessor);
    c.Method<&RectTransform::get_sizeDelta>("get_sizeDelta", kAccessor);
    c.Method<&RectTransform::set_sizeDelta>("set_sizeDelta", kAccessor);
    c.Method<&RectTransform::get_pivot>("get_pivot", kAccessor);
    c.Method<&RectTransform::set_pivot>("set_pivot", kAccessor);
    c.Method<&RectTransform::set_anchoredPosition3D>("set_anchoredPosition3D", kAccessor);
    c.Method<&RectTransform::GetLocalCorners>("GetLocalCorners", zembla::kMethodAttrPublic);
    c.Method<&RectTransform::GetWorldCorners>("GetWorldCorners", zembla::kMethodAttrPublic);
    c.Method<&RectTransform::SetInsetAndSizeFromParentEdge>("SetInsetAndSizeFromParentEdge",
                                                            zembla::kMethodAttrPublic);
    c.Method<&RectTransform::SetSizeWithCurrentAnchors>("SetSizeWithCurrentAnchors",
                                                        zembla::kMethodAttrPublic);
    c.Method<&RectTransform::add_reapplyDrivenProperties>("add_reapplyDrivenProperties", kAccessor);
    c.Method<&RectTransform::remove_reapplyDrivenProperties>("remove_reapplyDrivenProperties", kAccessor);
    // The native layout finds this method by its name, so the text must not change without the
    // caller.
    c.Method<&RectTransform::SendReapplyDrivenProperties>("SendReapplyDrivenProperties",
                                                          zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(RectTransform);

void ZemblaDescribe(zembla::ClassBuilder<DrivenPropertiesHandler>& c)
{
    c.Name("OrvexEngine", "DrivenPropertiesHandler")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&DrivenPropertiesHandler::Invoke>("Invoke",
                                               zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(DrivenPropertiesHandler);

// This and the next two descriptions give the enums a name, an image and visibility; their members
// are not listed.
ZEMBLA_ENUM(RectEdge)
{
    c.Name("OrvexEngine", "RectEdge").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_ENUM(RectAxis)
{
    c.Name("OrvexEngine", "RectAxis").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_ENUM(DrivenTransformProperties)
{
    c.Name("OrvexEngine", "DrivenTransformProperties").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}

// The parameters are unnamed because nothing reads them. No reference is stored, so a tracker does
// not keep a driver or a rect transform alive, and Add and Clear may come in any order or number.
void DrivenTransformTracker::Add(Ref<Object>, Ref<RectTransform>, DrivenTransformProperties) {}

void DrivenTransformTracker::Clear() {}

void ZemblaDescribe(zembla::ClassBuilder<DrivenTransformTracker>& c)
{
    c.Name("OrvexEngine", "DrivenTransformTracker").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    c.Method<&DrivenTransformTracker::Add>("Add", zembla::kMethodAttrPublic);
    c.Method<&DrivenTransformTracker::Clear>("Clear", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(DrivenTransformTracker);
} // namespace OrvexEngine
