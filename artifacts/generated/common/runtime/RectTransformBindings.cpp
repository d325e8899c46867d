// Native side of the RectTransform bindings of the scripting API: the rect and
// the five stored vectors by address, and the way back by name when a driven
// rect transform needs its driven values again.

#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "managed/OrvexEngine/RectTransform.h"

namespace OrvexEngine
{
namespace
{
ORVEX_NATIVE_BINDING(RectTransform_Vector2Property, void (*)(RectTransform*, Vector2*));
ORVEX_NATIVE_BINDING(RectTransform_RectProperty, void (*)(RectTransform*, Rect*));
ORVEX_NATIVE_BINDING(RectTransform_AnchorPair, void (*)(RectTransform*, Vector2*, Vector2*));
ORVEX_NATIVE_BINDING(RectTransform_CornerCall, void (*)(RectTransform*, Vector3*));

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

#define ORVEX_RECT_TRANSFORM_PROPERTY(Name, Getter, Setter)                    \
    void RectTransform_INTERNAL_get_##Name(RectTransform* self, Vector2* value) \
    {                                                                          \
        *value = FromNative(Self(self).Getter());                              \
    }                                                                          \
    void RectTransform_INTERNAL_set_##Name(RectTransform* self, Vector2* value) \
    {                                                                          \
        Self(self).Setter(ToNative(*value));                                   \
    }
ORVEX_RECT_TRANSFORM_PROPERTY(anchorMin, GetAnchorMin, SetAnchorMin)
ORVEX_RECT_TRANSFORM_PROPERTY(anchorMax, GetAnchorMax, SetAnchorMax)
ORVEX_RECT_TRANSFORM_PROPERTY(anchoredPosition, GetAnchoredPosition, SetAnchoredPosition)
ORVEX_RECT_TRANSFORM_PROPERTY(sizeDelta, GetSizeDelta, SetSizeDelta)
ORVEX_RECT_TRANSFORM_PROPERTY(pivot, GetPivot, SetPivot)
#undef ORVEX_RECT_TRANSFORM_PROPERTY

void RectTransform_INTERNAL_SetAnchors(RectTransform* self, Vector2* anchorMin, Vector2* anchorMax)
{
    Self(self).SetAnchors(ToNative(*anchorMin), ToNative(*anchorMax));
}

// The rect's four local corners (bottom left, top left, top right, bottom
// right) taken to world space in one call: Transform::TransformPoint's walk
// (scale, rotate, add the position, level by level up to the root), with the
// rotation matrix of each level built once for the four.
void RectTransform_INTERNAL_CALL_GetWorldCorners(RectTransform* self, Vector3* corners)
{
    ::RectTransform& rectTransform = Self(self);
    const Rectf& r = rectTransform.GetRect();
    Vector3f points[4] = {Vector3f(r.x, r.y, 0.0f), Vector3f(r.x, r.y + r.height, 0.0f),
                          Vector3f(r.x + r.width, r.y + r.height, 0.0f), Vector3f(r.x + r.width, r.y, 0.0f)};
    for (const ::Transform* level = &rectTransform; level != nullptr; level = level->GetParent())
    {
        Matrix3x3f rotation;
        QuaternionToMatrix3x3(level->GetLocalRotation(), rotation);
        const Vector3f& position = level->GetLocalPosition();
        const Vector3f& scale = level->GetLocalScale();
        for (Vector3f& point : points)
            point = position + rotation.MultiplyVector3(Scale(scale, point));
    }
    for (int i = 0; i < 4; ++i)
        corners[i] = Vector3(points[i].x, points[i].y, points[i].z);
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
#define ORVEX_REGISTER(Binding, Member, Callback) \
    RegisterNativeBinding<Binding>("OrvexEngine.RectTransform::" Member, &Callback)
    ORVEX_REGISTER(RectTransform_RectProperty, "INTERNAL_get_rect", RectTransform_INTERNAL_get_rect);
    ORVEX_REGISTER(RectTransform_Vector2Property, "INTERNAL_get_anchorMin", RectTransform_INTERNAL_get_anchorMin);
    ORVEX_REGISTER(RectTransform_Vector2Property, "INTERNAL_set_anchorMin", RectTransform_INTERNAL_set_anchorMin);
    ORVEX_REGISTER(RectTransform_Vector2Property, "INTERNAL_get_anchorMax", RectTransform_INTERNAL_get_anchorMax);
    ORVEX_REGISTER(RectTransform_Vector2Property, "INTERNAL_set_anchorMax", RectTransform_INTERNAL_set_anchorMax);
    ORVEX_REGISTER(RectTransform_AnchorPair, "INTERNAL_SetAnchors", RectTransform_INTERNAL_SetAnchors);
    ORVEX_REGISTER(RectTransform_CornerCall, "INTERNAL_CALL_GetWorldCorners", RectTransform_INTERNAL_CALL_GetWorldCorners);
    ORVEX_REGISTER(RectTransform_Vector2Property, "INTERNAL_get_anchoredPosition",
                   RectTransform_INTERNAL_get_anchoredPosition);
    ORVEX_REGISTER(RectTransform_Vector2Property, "INTERNAL_set_anchoredPosition",
                   RectTransform_INTERNAL_set_anchoredPosition);
    ORVEX_REGISTER(RectTransform_Vector2Property, "INTERNAL_get_sizeDelta", RectTransform_INTERNAL_get_sizeDelta);
    ORVEX_REGISTER(RectTransform_Vector2Property, "INTERNAL_set_sizeDelta", RectTransform_INTERNAL_set_sizeDelta);
    ORVEX_REGISTER(RectTransform_Vector2Property, "INTERNAL_get_pivot", RectTransform_INTERNAL_get_pivot);
    ORVEX_REGISTER(RectTransform_Vector2Property, "INTERNAL_set_pivot", RectTransform_INTERNAL_set_pivot);
#undef ORVEX_REGISTER
    // The native layout reaches the managed event through this hook once the bindings exist.
    SetReapplyDrivenPropertiesCallback(&SendReapplyDrivenPropertiesToScripts);
}

ORVEX_NATIVE_BINDING_UNIT(RectTransformBindings);
} // namespace OrvexEngine
