// Native side of the RectTransform bindings of the scripting API: the rect and
// the five stored vectors by address, and the way back by name when a driven
// rect transform needs its driven values again.

#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "managed/OrvexEngine/RectTransform.h"

#include <bit>
#include <limits>

namespace OrvexEngine
{
namespace
{
ORVEX_NATIVE_BINDING(RectTransform_Vector2Property, void (*)(RectTransform*, Vector2*));
ORVEX_NATIVE_BINDING(RectTransform_RectProperty, void (*)(RectTransform*, Rect*));
ORVEX_NATIVE_BINDING(RectTransform_AnchorPair, void (*)(RectTransform*, Vector2*, Vector2*));
ORVEX_NATIVE_BINDING(RectTransform_CornerCall, void (*)(RectTransform*, Vector3*));
ORVEX_NATIVE_BINDING(RectTransform_CornerBoundsCall,
                     void (*)(RectTransform*, RectTransform*, CornerBoundsInSpace*));
ORVEX_NATIVE_BINDING(RectTransform_KeptCentreCall, int32_t (*)(Component*, KeptWorldCentre*));
ORVEX_NATIVE_BINDING(RectTransform_BoundsInViewCall,
                     int32_t (*)(RectTransform*, RectTransform*, BoundsInView*));
ORVEX_NATIVE_BINDING(RectTransform_EdgeCall, void (*)(RectTransform*, int32_t, float, float));

::RectTransform& Self(RectTransform* handle)
{
    return *ScriptingSelfUnwrap<::RectTransform>(reinterpret_cast<ScriptingObjectPtr>(handle));
}

Vector2 FromNative(const Vector2f& value)
{
    return Vector2(value.x, value.y);
}

Vector2f ToNative(const Vector2& value)
{
    return Vector2f(value.x, value.y);
}

void RectTransform_INTERNAL_get_rect(RectTransform* self, Rect* value)
{
    const Rectf& rect = Self(self).GetRect();
    *value = Rect(rect.x, rect.y, rect.width, rect.height);
}

#define ORVEX_RECT_TRANSFORM_PROPERTY(Name, Getter, Setter)                                                  \
    void RectTransform_INTERNAL_get_##Name(RectTransform* self, Vector2* value)                              \
    {                                                                                                        \
        *value = FromNative(Self(self).Getter());                                                            \
    }                                                                                                        \
    void RectTransform_INTERNAL_set_##Name(RectTransform* self, Vector2* value)                              \
    {                                                                                                        \
        Self(self).Setter(ToNative(*value));                                                                 \
    }
ORVEX_RECT_TRANSFORM_PROPERTY(anchorMin, GetAnchorMin, SetAnchorMin)
ORVEX_RECT_TRANSFORM_PROPERTY(anchorMax, GetAnchorMax, SetAnchorMax)
ORVEX_RECT_TRANSFORM_PROPERTY(anchoredPosition, GetAnchoredPosition, SetAnchoredPosition)
ORVEX_RECT_TRANSFORM_PROPERTY(sizeDelta, GetSizeDelta, SetSizeDelta)
ORVEX_RECT_TRANSFORM_PROPERTY(pivot, GetPivot, SetPivot)
#undef ORVEX_RECT_TRANSFORM_PROPERTY

// RectTransform.SetInsetAndSizeFromParentEdge in one call: the managed
// steps' reads and writes in their order and with their arithmetic. Each step
// takes the handle again, as each managed step's call does: a write that
// changes the rect tells the scripts of the new dimensions at once, and one
// of them may destroy the transform, after which the next step raises.
void RectTransform_INTERNAL_CALL_SetInsetAndSizeFromParentEdge(RectTransform* self, int32_t edge, float inset,
                                                               float size)
{
    const int axis = edge == kRectEdgeTop || edge == kRectEdgeBottom ? 1 : 0;
    const bool far = edge == kRectEdgeTop || edge == kRectEdgeRight;
    const float farValue = far ? 1.0f : 0.0f;

    Vector2f anchor = Self(self).GetAnchorMin();
    anchor[axis] = farValue;
    Self(self).SetAnchorMin(anchor);
    anchor = Self(self).GetAnchorMax();
    anchor[axis] = farValue;
    Self(self).SetAnchorMax(anchor);

    Vector2f sizeDelta = Self(self).GetSizeDelta();
    sizeDelta[axis] = size;
    Self(self).SetSizeDelta(sizeDelta);

    Vector2f position = Self(self).GetAnchoredPosition();
    const Vector2f pivot = Self(self).GetPivot();
    if (far)
        position[axis] = -inset - (1.0f - pivot[axis]) * size;
    else
        position[axis] = inset + pivot[axis] * size;
    Self(self).SetAnchoredPosition(position);
}

void RectTransform_INTERNAL_SetAnchors(RectTransform* self, Vector2* anchorMin, Vector2* anchorMax)
{
    Self(self).SetAnchors(ToNative(*anchorMin), ToNative(*anchorMax));
}

constexpr uint32_t kOneBits = 0x3f800000u;

// The rotation (0, 0, 0, 1) with every part positive, whose matrix is exactly
// the identity (ones and positive zeros).
bool IsExactlyUnitRotation(const Quaternionf& q)
{
    return std::bit_cast<uint32_t>(q.x) == 0u && std::bit_cast<uint32_t>(q.y) == 0u &&
           std::bit_cast<uint32_t>(q.z) == 0u && std::bit_cast<uint32_t>(q.w) == kOneBits;
}

bool IsExactlyUnitScale(const Vector3f& s)
{
    return std::bit_cast<uint32_t>(s.x) == kOneBits && std::bit_cast<uint32_t>(s.y) == kOneBits &&
           std::bit_cast<uint32_t>(s.z) == kOneBits;
}

// The identity matrix's MultiplyVector3 sums with the products by one left
// out (each is exact); the products by zero stay, as they carry the signs of
// zeros and the not-a-numbers of the other parts.
Vector3f MultiplyByIdentity(const Vector3f& v)
{
    return Vector3f((v.x + 0.0f * v.y) + 0.0f * v.z, (0.0f * v.x + v.y) + 0.0f * v.z,
                    (0.0f * v.x + 0.0f * v.y) + v.z);
}

// The rect's four local corners (bottom left, top left, top right, bottom
// right) taken to world space in one call: Transform::TransformPoint's walk
// (scale, rotate, add the position, level by level up to the root), with the
// rotation matrix of each level built once for the four. A level without
// rotation or scale skips what gives its input back bit for bit (the matrix
// of the unit rotation, the products by one).
void WorldCorners(const ::RectTransform& rectTransform, const Rectf& r, Vector3f points[4])
{
    points[0] = Vector3f(r.x, r.y, 0.0f);
    points[1] = Vector3f(r.x, r.y + r.height, 0.0f);
    points[2] = Vector3f(r.x + r.width, r.y + r.height, 0.0f);
    points[3] = Vector3f(r.x + r.width, r.y, 0.0f);
    for (const ::Transform* level = &rectTransform; level != nullptr; level = level->GetParent())
    {
        const Vector3f& position = level->GetLocalPosition();
        const Vector3f& scale = level->GetLocalScale();
        const bool unitScale = IsExactlyUnitScale(scale);
        if (IsExactlyUnitRotation(level->GetLocalRotation()))
        {
            for (int i = 0; i < 4; ++i)
                points[i] = position + MultiplyByIdentity(unitScale ? points[i] : Scale(scale, points[i]));
            continue;
        }
        Matrix3x3f rotation;
        QuaternionToMatrix3x3(level->GetLocalRotation(), rotation);
        for (int i = 0; i < 4; ++i)
            points[i] = position + rotation.MultiplyVector3(unitScale ? points[i] : Scale(scale, points[i]));
    }
}

void RectTransform_INTERNAL_CALL_GetWorldCorners(RectTransform* self, Vector3* corners)
{
    ::RectTransform& rectTransform = Self(self);
    const Rectf& r = rectTransform.GetRect();
    Vector3f points[4];
    WorldCorners(rectTransform, r, points);
    for (int i = 0; i < 4; ++i)
        corners[i] = Vector3(points[i].x, points[i].y, points[i].z);
}

// Whether what `bounds` kept was made from these transforms, versions and rect.
bool CornerBoundsHold(const CornerBoundsInSpace& bounds, const ::RectTransform& rectTransform,
                      const ::RectTransform& spaceTransform, const Rectf& r, uint64_t rectVersion,
                      uint64_t spaceVersion)
{
    return bounds.madeForRect == &rectTransform && bounds.madeForSpace == &spaceTransform &&
           bounds.rectVersion == rectVersion && bounds.spaceVersion == spaceVersion &&
           bounds.madeFromRect.x == r.x && bounds.madeFromRect.y == r.y &&
           bounds.madeFromRect.width == r.width && bounds.madeFromRect.height == r.height;
}

// Each corner goes through the managed Matrix4x4.MultiplyPoint3x4 sums in
// their order; the running minimum and maximum, and what they were made from.
void MakeCornerBounds(const ::RectTransform& rectTransform, const ::RectTransform& spaceTransform,
                      const Rectf& r, uint64_t rectVersion, uint64_t spaceVersion, const Matrix4x4f& m,
                      CornerBoundsInSpace* bounds)
{
    Vector3f points[4];
    WorldCorners(rectTransform, r, points);
    const float large = std::numeric_limits<float>::max();
    Vector3f lo(large, large, large);
    Vector3f hi(-large, -large, -large);
    for (const Vector3f& p : points)
    {
        const Vector3f v(((m.Get(0, 0) * p.x + m.Get(0, 1) * p.y) + m.Get(0, 2) * p.z) + m.Get(0, 3),
                         ((m.Get(1, 0) * p.x + m.Get(1, 1) * p.y) + m.Get(1, 2) * p.z) + m.Get(1, 3),
                         ((m.Get(2, 0) * p.x + m.Get(2, 1) * p.y) + m.Get(2, 2) * p.z) + m.Get(2, 3));
        lo = Vector3f(v.x < lo.x ? v.x : lo.x, v.y < lo.y ? v.y : lo.y, v.z < lo.z ? v.z : lo.z);
        hi = Vector3f(v.x > hi.x ? v.x : hi.x, v.y > hi.y ? v.y : hi.y, v.z > hi.z ? v.z : hi.z);
    }
    bounds->min = Vector3(lo.x, lo.y, lo.z);
    bounds->max = Vector3(hi.x, hi.y, hi.z);
    bounds->madeForRect = &rectTransform;
    bounds->madeForSpace = &spaceTransform;
    bounds->rectVersion = rectVersion;
    bounds->spaceVersion = spaceVersion;
    bounds->madeFromRect = Rect(r.x, r.y, r.width, r.height);
}

// RectTransform.GetCornerBoundsIn: the space's world-to-local matrix first
// (copied, as the managed property returns it), then this rect, as the
// managed code it stands for reads them. What is kept is valid while both
// world state versions (which follow every change of the two chains) and
// this rect are the same; the rect's own world-to-local matrix is not
// needed, so it is not made. A rect still to be made moves its transform
// when it is read, which can move the space too, so the matrix is taken
// first then. A rect made already is read without writing anything: the
// space's version is compared first and its kept matrix, made for that same
// version, is taken only when the kept bounds do not hold.
void RectTransform_INTERNAL_CALL_GetCornerBoundsIn(RectTransform* self, RectTransform* space,
                                                   CornerBoundsInSpace* bounds)
{
    ::RectTransform& spaceTransform = Self(space);
    ::RectTransform& rectTransform = Self(self);
    if (rectTransform.IsRectToMake())
    {
        uint64_t spaceVersion = 0;
        const Matrix4x4f m = spaceTransform.GetWorldToLocalMatrix(spaceVersion);
        const Rectf r = rectTransform.GetRect();
        const uint64_t rectVersion = rectTransform.GetWorldStateVersion();
        if (!CornerBoundsHold(*bounds, rectTransform, spaceTransform, r, rectVersion, spaceVersion))
            MakeCornerBounds(rectTransform, spaceTransform, r, rectVersion, spaceVersion, m, bounds);
        return;
    }
    const Rectf& cached = rectTransform.GetCachedRect();
    const uint64_t spaceVersion = spaceTransform.GetWorldStateVersion();
    const uint64_t rectVersion = rectTransform.GetWorldStateVersion();
    if (CornerBoundsHold(*bounds, rectTransform, spaceTransform, cached, rectVersion, spaceVersion))
        return;
    // Nothing was written since the version was read: the kept matrix is
    // made for it.
    uint64_t madeFor = 0;
    const Matrix4x4f& m = spaceTransform.GetWorldToLocalMatrix(madeFor);
    MakeCornerBounds(rectTransform, spaceTransform, cached, rectVersion, madeFor, m, bounds);
}

bool SameBits(const Vector3f& a, const Vector3& b)
{
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

bool SameBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// RectTransform.GetBoundsInView: the view's rect as its rect property reads
// it, this rect's corner bounds in the view as GetCornerBoundsIn finds them,
// this pivot as its property reads it, in that order. Making either rect on
// first use tells scripts, which may destroy this rect: the read stops there,
// as the managed measure stops at content that is gone, and says how far it
// went (BoundsInViewRead).
int32_t RectTransform_INTERNAL_CALL_GetBoundsInView(RectTransform* self, RectTransform* view,
                                                    BoundsInView* kept)
{
    const Rectf viewRect = Self(view).GetRect();
    kept->viewRect = Rect(viewRect.x, viewRect.y, viewRect.width, viewRect.height);
    if (ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(self)) == nullptr)
        return static_cast<int32_t>(BoundsInViewRead::ViewRect);
    RectTransform_INTERNAL_CALL_GetCornerBoundsIn(self, view, &kept->corners);
    if (ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(self)) == nullptr)
        return static_cast<int32_t>(BoundsInViewRead::Corners);
    kept->pivot = FromNative(Self(self).GetPivot());
    return static_cast<int32_t>(BoundsInViewRead::All);
}

// RectTransform.IsBoundsInViewKept: 1 when GetBoundsInView would find what
// `kept` holds (the same transforms, the view's rect and this pivot with the
// same bits, the corner bounds holding), 0 when it must run (either rect
// still to make, a transform gone, anything changed). A managed handle of a
// rect transform wraps a native one, so the casts hold. Nothing here raises,
// writes or calls managed code.
int32_t RectTransform_INTERNAL_CALL_IsBoundsInViewKept(RectTransform* self, RectTransform* view,
                                                       BoundsInView* kept)
{
    const auto* rectTransform = static_cast<const ::RectTransform*>(
        ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(self)));
    const auto* spaceTransform = static_cast<const ::RectTransform*>(
        ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(view)));
    if (rectTransform == nullptr || spaceTransform == nullptr || kept->corners.madeForRect != rectTransform ||
        kept->corners.madeForSpace != spaceTransform)
        return 0;
    const Rectf& v = spaceTransform->GetCachedRect();
    const Rectf& r = rectTransform->GetCachedRect();
    const bool toMake = spaceTransform->IsRectToMake() || rectTransform->IsRectToMake();
    if (toMake || !SameBits(v.x, kept->viewRect.x) || !SameBits(v.y, kept->viewRect.y) ||
        !SameBits(v.width, kept->viewRect.width) || !SameBits(v.height, kept->viewRect.height))
        return 0;
    const Vector2f& pivot = rectTransform->GetPivot();
    if (!SameBits(pivot.x, kept->pivot.x) || !SameBits(pivot.y, kept->pivot.y))
        return 0;
    return CornerBoundsHold(kept->corners, *rectTransform, *spaceTransform, r,
                            rectTransform->GetWorldStateVersion(), spaceTransform->GetWorldStateVersion())
               ? 1
               : 0;
}

// RectTransform.GetKeptWorldCentre: the owner's transform as
// Component.transform finds it, the point as Rect.center computes it from
// the rect the managed property returns, and Transform.TransformPoint. The
// transform found for the owner stands while no game object's component
// entries changed (a transform replaced or a component destroyed changes
// them). The world state version follows every change of the transform's chain,
// so a kept point made from the same version and the same local point is
// what TransformPoint gives now. Nothing here raises: an owner without a
// live native component, game object or transform answers 0 and the caller
// goes the long way. The rect is read before the version, as the long way
// reads it before TransformPoint: a rect made on first use moves the
// transform to its pivot.
int32_t RectTransform_INTERNAL_CALL_GetKeptWorldCentre(Component* owner, KeptWorldCentre* kept)
{
    ::Object* native = ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(owner));
    if (native == nullptr)
        return 0;
    const uint64_t epoch = ::GameObject::GetComponentEntriesEpoch();
    if (kept->foundForOwner != native || kept->foundInEntriesEpoch != epoch ||
        kept->foundTransform == nullptr)
    {
        ::GameObject* gameObject = static_cast<::Component*>(native)->GetGameObjectPtr();
        if (gameObject == nullptr)
            return 0;
        ::Transform* found = gameObject->GetTransformPtr();
        if (found == nullptr)
            return 0;
        kept->foundForOwner = native;
        kept->foundInEntriesEpoch = epoch;
        kept->foundTransform = found;
        kept->foundRectTransform = DynamicCastToRectTransform(found);
    }
    ::Transform* transform = static_cast<::Transform*>(kept->foundTransform);
    Vector3f local(0.0f, 0.0f, 0.0f);
    if (kept->foundRectTransform != nullptr)
    {
        ::RectTransform& rectTransform = *static_cast<::RectTransform*>(kept->foundRectTransform);
        const Rectf& r =
            rectTransform.IsRectToMake() ? rectTransform.GetRect() : rectTransform.GetCachedRect();
        local = Vector3f(r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0.0f);
    }
    const uint64_t version = transform->GetWorldStateVersion();
    if (kept->madeForTransform == transform && kept->transformVersion == version &&
        SameBits(local, kept->madeFromPoint))
        return 1;
    const Vector3f world = transform->TransformPoint(local);
    kept->centre = Vector3(world.x, world.y, world.z);
    kept->madeForTransform = transform;
    kept->transformVersion = version;
    kept->madeFromPoint = Vector3(local.x, local.y, local.z);
    return 1;
}

// The first half of RectTransform.GetKeptWorldCentre alone: 1 when the kept
// point is what that call would answer now, 0 when the call must go its full
// way (nothing found yet, the component entries changed, a rect still to be
// made, the chain or the rect changed). It reads what the full way reads, in
// its order, and only up to where the full way could make a rect or move
// anything; it neither raises, logs nor calls managed code, so its slot
// records no frame.
int32_t RectTransform_INTERNAL_CALL_IsWorldCentreKept(Component* owner, KeptWorldCentre* kept)
{
    ::Object* native = ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(owner));
    if (native == nullptr || kept->foundForOwner != native ||
        kept->foundInEntriesEpoch != ::GameObject::GetComponentEntriesEpoch() ||
        kept->foundTransform == nullptr)
        return 0;
    ::Transform* transform = static_cast<::Transform*>(kept->foundTransform);
    Vector3f local(0.0f, 0.0f, 0.0f);
    if (kept->foundRectTransform != nullptr)
    {
        const ::RectTransform& rectTransform = *static_cast<::RectTransform*>(kept->foundRectTransform);
        if (rectTransform.IsRectToMake())
            return 0;
        const Rectf& r = rectTransform.GetCachedRect();
        local = Vector3f(r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0.0f);
    }
    return kept->madeForTransform == transform &&
                   kept->transformVersion == transform->GetWorldStateVersion() &&
                   SameBits(local, kept->madeFromPoint)
               ? 1
               : 0;
}

// RectTransform.SendReapplyDrivenProperties with the transform's handle; a
// missing method was logged by the look-up and asks nothing.
void SendReapplyDrivenPropertiesToScripts(::RectTransform& rectTransform)
{
    ScriptingMethodPtr method = GetCommonScriptingClasses().rectTransformSendReapplyDrivenProperties;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddObject(ScriptingWrapperFor(&rectTransform));
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}
} // namespace

void RegisterRectTransformBindings()
{
#define ORVEX_REGISTER(Binding, Member, Callback)                                                            \
    RegisterNativeBinding<Binding>("OrvexEngine.RectTransform::" Member, &Callback)
    ORVEX_REGISTER(RectTransform_RectProperty, "INTERNAL_get_rect", RectTransform_INTERNAL_get_rect);
    ORVEX_REGISTER(RectTransform_Vector2Property, "INTERNAL_get_anchorMin",
                   RectTransform_INTERNAL_get_anchorMin);
    ORVEX_REGISTER(RectTransform_Vector2Property, "INTERNAL_set_anchorMin",
                   RectTransform_INTERNAL_set_anchorMin);
    ORVEX_REGISTER(RectTransform_Vector2Property, "INTERNAL_get_anchorMax",
                   RectTransform_INTERNAL_get_anchorMax);
    ORVEX_REGISTER(RectTransform_Vector2Property, "INTERNAL_set_anchorMax",
                   RectTransform_INTERNAL_set_anchorMax);
    ORVEX_REGISTER(RectTransform_AnchorPair, "INTERNAL_SetAnchors", RectTransform_INTERNAL_SetAnchors);
    ORVEX_REGISTER(RectTransform_EdgeCall, "INTERNAL_CALL_SetInsetAndSizeFromParentEdge",
                   RectTransform_INTERNAL_CALL_SetInsetAndSizeFromParentEdge);
    ORVEX_REGISTER(RectTransform_CornerCall, "INTERNAL_CALL_GetWorldCorners",
                   RectTransform_INTERNAL_CALL_GetWorldCorners);
    ORVEX_REGISTER(RectTransform_CornerBoundsCall, "INTERNAL_CALL_GetCornerBoundsIn",
                   RectTransform_INTERNAL_CALL_GetCornerBoundsIn);
    ORVEX_REGISTER(RectTransform_BoundsInViewCall, "INTERNAL_CALL_GetBoundsInView",
                   RectTransform_INTERNAL_CALL_GetBoundsInView);
    ORVEX_REGISTER(RectTransform_BoundsInViewCall, "INTERNAL_CALL_IsBoundsInViewKept",
                   RectTransform_INTERNAL_CALL_IsBoundsInViewKept);
    ORVEX_REGISTER(RectTransform_KeptCentreCall, "INTERNAL_CALL_GetKeptWorldCentre",
                   RectTransform_INTERNAL_CALL_GetKeptWorldCentre);
    ORVEX_REGISTER(RectTransform_KeptCentreCall, "INTERNAL_CALL_IsWorldCentreKept",
                   RectTransform_INTERNAL_CALL_IsWorldCentreKept);
    ORVEX_REGISTER(RectTransform_Vector2Property, "INTERNAL_get_anchoredPosition",
                   RectTransform_INTERNAL_get_anchoredPosition);
    ORVEX_REGISTER(RectTransform_Vector2Property, "INTERNAL_set_anchoredPosition",
                   RectTransform_INTERNAL_set_anchoredPosition);
    ORVEX_REGISTER(RectTransform_Vector2Property, "INTERNAL_get_sizeDelta",
                   RectTransform_INTERNAL_get_sizeDelta);
    ORVEX_REGISTER(RectTransform_Vector2Property, "INTERNAL_set_sizeDelta",
                   RectTransform_INTERNAL_set_sizeDelta);
    ORVEX_REGISTER(RectTransform_Vector2Property, "INTERNAL_get_pivot", RectTransform_INTERNAL_get_pivot);
    ORVEX_REGISTER(RectTransform_Vector2Property, "INTERNAL_set_pivot", RectTransform_INTERNAL_set_pivot);
#undef ORVEX_REGISTER
    // The native layout reaches the managed event through this hook once the bindings exist.
    SetReapplyDrivenPropertiesCallback(&SendReapplyDrivenPropertiesToScripts);
}

ORVEX_NATIVE_BINDING_UNIT(RectTransformBindings);
} // namespace OrvexEngine
