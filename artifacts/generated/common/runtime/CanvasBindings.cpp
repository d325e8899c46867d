// Native side of the Canvas, CanvasGroup and RectTransformUtility bindings of
// the scripting API: the canvas setters and values in effect, the group's
// alpha and switches, the hit test and the pixel snapping.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/UI/Canvas/Canvas.h"
#include "Runtime/UI/Canvas/CanvasGroup.h"
#include "Runtime/UI/Canvas/RectTransformUtility.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/Material.h"

namespace OrvexEngine
{
namespace
{
// Canvas, group and rect utility calls from scripts land here as plain functions that unwrap
// managed handles and forward to native objects. The object a member is called on goes through
// Self, which dereferences the unwrapped pointer with no test of its own, while an object passed
// as an argument goes through NativeArgument, which may yield null. Results go back as plain
// values, as managed wrappers or through a result address supplied by the caller. These functions
// keep no state between calls, and RegisterCanvasBindings ties each one to its managed name.
template <class Native, class Managed>
Native& Self(Managed* handle)
{
    // Native appears only in the return type, so it cannot be deduced: the caller names it, as
    // CanvasSelf and GroupSelf do, and Managed follows from the handle.
    return *ScriptingSelfUnwrap<Native>(reinterpret_cast<ScriptingObjectPtr>(handle));
}

::UI::Canvas& CanvasSelf(Canvas* handle) { return Self<::UI::Canvas>(handle); }
::UI::CanvasGroup& GroupSelf(CanvasGroup* handle) { return Self<::UI::CanvasGroup>(handle); }

// The native object of an argument handle of the class (or derived); null for
// a null handle, a destroyed object or another class.
template <class Native, class Managed>
Native* NativeArgument(Managed* handle, int classID)
{
    // Null is an accepted argument here, unlike for Self: callers pass the null result on to the
    // native call.
    if (handle == nullptr)
        return nullptr;
    ::Object* native = ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(handle));
    // The null test has to come first, since GetClassID is called on the object. A Transform
    // handle passed where a Canvas is asked for ends here as null rather than as a wrongly typed
    // pointer.
    if (native == nullptr || !IsDerivedFrom(native->GetClassID(), classID))
        return nullptr;
    // The cast checks nothing itself and relies on the class test above. Native and classID must
    // therefore name the same class in each call, as in NativeArgument<::Camera>(camera,
    // ::Camera::kClassID); the compiler does not tie the two together.
    return static_cast<Native*>(native);
}

// The one-line accessors do no clamping or range check on this side: -1 given to set_sortingOrder
// reaches SetSortingOrder as -1.
int32_t Canvas_get_renderMode(Canvas* self) { return CanvasSelf(self).GetRenderMode(); }
void Canvas_set_renderMode(Canvas* self, int32_t mode) { CanvasSelf(self).SetRenderMode(mode); }
bool Canvas_get_isRootCanvas(Canvas* self) { return CanvasSelf(self).IsRootCanvas(); }
Camera* Canvas_get_worldCamera(Canvas* self)
{
    ::Camera* camera = CanvasSelf(self).GetCamera();
    // A canvas without a camera reads as null in scripts, and no wrapper is asked for.
    return camera != nullptr ? reinterpret_cast<Camera*>(ScriptingWrapperFor(camera)) : nullptr;
}
void Canvas_set_worldCamera(Canvas* self, Camera* camera)
{
    ::UI::Canvas& canvas = CanvasSelf(self);
    // The canvas is unwrapped before the camera is looked at. A null or destroyed camera reaches
    // SetCamera as null, so assigning either has the same effect.
    canvas.SetCamera(NativeArgument<::Camera>(camera, ::Camera::kClassID));
}
float Canvas_get_scaleFactor(Canvas* self) { return CanvasSelf(self).GetScaleFactor(); }
void Canvas_set_scaleFactor(Canvas* self, float value) { CanvasSelf(self).SetScaleFactor(value); }
float Canvas_get_referencePixelsPerUnit(Canvas* self) { return CanvasSelf(self).GetReferencePixelsPerUnit(); }
void Canvas_set_referencePixelsPerUnit(Canvas* self, float value) { CanvasSelf(self).SetReferencePixelsPerUnit(value); }
bool Canvas_get_pixelPerfect(Canvas* self) { return CanvasSelf(self).GetPixelPerfect(); }
int32_t Canvas_get_renderOrder(Canvas* self) { return CanvasSelf(self).GetRenderOrder(); }
bool Canvas_get_overrideSorting(Canvas* self) { return CanvasSelf(self).GetOverrideSorting(); }
void Canvas_set_overrideSorting(Canvas* self, bool value) { CanvasSelf(self).SetOverrideSorting(value); }
int32_t Canvas_get_sortingOrder(Canvas* self) { return CanvasSelf(self).GetSortingOrder(); }
void Canvas_set_sortingOrder(Canvas* self, int32_t value) { CanvasSelf(self).SetSortingOrder(value); }
int32_t Canvas_get_targetDisplay(Canvas* self) { return CanvasSelf(self).GetTargetDisplay(); }
int32_t Canvas_get_sortingLayerID(Canvas* self) { return CanvasSelf(self).GetSortingLayerID(); }
void Canvas_set_sortingLayerID(Canvas* self, int32_t value) { CanvasSelf(self).SetSortingLayerID(value); }

// Takes no self: the material belongs to the class, not to one canvas, so no handle is unwrapped.
Material* Canvas_GetDefaultCanvasMaterial()
{
    ::Material* material = ::UI::Canvas::GetDefaultCanvasMaterial();
    return material != nullptr ? reinterpret_cast<Material*>(ScriptingWrapperFor(material)) : nullptr;
}

float CanvasGroup_get_alpha(CanvasGroup* self) { return GroupSelf(self).GetAlpha(); }
void CanvasGroup_set_alpha(CanvasGroup* self, float value) { GroupSelf(self).SetAlpha(value); }
bool CanvasGroup_get_interactable(CanvasGroup* self) { return GroupSelf(self).GetInteractable(); }
bool CanvasGroup_get_blocksRaycasts(CanvasGroup* self) { return GroupSelf(self).GetBlocksRaycasts(); }
bool CanvasGroup_get_ignoreParentGroups(CanvasGroup* self) { return GroupSelf(self).GetIgnoreParentGroups(); }

bool RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint(RectTransform* rect, Vector2* screenPoint,
                                                                     Camera* camera)
{
    // Neither handle is a self, so a null or destroyed rect raises nothing here and arrives as a
    // null pointer, as does the camera. The point comes by address and is copied into the native
    // vector type.
    return ::UI::RectangleContainsScreenPoint(NativeArgument<::RectTransform>(rect, ::RectTransform::kClassID),
                                              Vector2f(screenPoint->x, screenPoint->y),
                                              NativeArgument<::Camera>(camera, ::Camera::kClassID));
}

void RectTransformUtility_INTERNAL_CALL_PixelAdjustPoint(Vector2* point, Transform* elementTransform, Canvas* canvas,
                                                         Vector2* result)
{
    // The input point is copied before the result is written, so both addresses may refer to the
    // same vector.
    const Vector2f adjusted = ::UI::PixelAdjustPoint(
        Vector2f(point->x, point->y), NativeArgument<::Transform>(elementTransform, ::Transform::kClassID),
        NativeArgument<::UI::Canvas>(canvas, ::UI::Canvas::kClassID));
    *result = Vector2(adjusted.x, adjusted.y);
}

void RectTransformUtility_INTERNAL_CALL_PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas, Rect* result)
{
    // The rectangle comes back whole through the result address, as position and size; result is
    // only written, never read.
    const Rectf adjusted =
        ::UI::PixelAdjustRect(NativeArgument<::RectTransform>(rectTransform, ::RectTransform::kClassID),
                              NativeArgument<::UI::Canvas>(canvas, ::UI::Canvas::kClassID));
    *result = Rect(adjusted.x, adjusted.y, adjusted.width, adjusted.height);
}
} // namespace

void RegisterCanvasBindings()
{
// The macro builds the managed name and the function name from the same two words.
// ORVEX_REGISTER(Canvas, Canvas_IntGetter, get_renderMode) registers &Canvas_get_renderMode as
// "OrvexEngine.Canvas::get_renderMode", so renaming a function means changing its Member here, and
// with it the name that is registered.
#define ORVEX_REGISTER(Class, Binding, Member) \
    RegisterNativeBinding<Binding>("OrvexEngine." #Class "::" #Member, &Class##_##Member)
    // The middle argument is the binding type and stands for a call shape, not for one member: the
    // five int getters of Canvas share Canvas_IntGetter.
    ORVEX_REGISTER(Canvas, Canvas_IntGetter, get_renderMode);
    ORVEX_REGISTER(Canvas, Canvas_IntSetter, set_renderMode);
    ORVEX_REGISTER(Canvas, Canvas_BoolGetter, get_isRootCanvas);
    ORVEX_REGISTER(Canvas, Canvas_WorldCameraGetter, get_worldCamera);
    ORVEX_REGISTER(Canvas, Canvas_WorldCameraSetter, set_worldCamera);
    ORVEX_REGISTER(Canvas, Canvas_FloatGetter, get_scaleFactor);
    ORVEX_REGISTER(Canvas, Canvas_FloatSetter, set_scaleFactor);
    ORVEX_REGISTER(Canvas, Canvas_FloatGetter, get_referencePixelsPerUnit);
    ORVEX_REGISTER(Canvas, Canvas_FloatSetter, set_referencePixelsPerUnit);
    ORVEX_REGISTER(Canvas, Canvas_BoolGetter, get_pixelPerfect);
    ORVEX_REGISTER(Canvas, Canvas_IntGetter, get_renderOrder);
    ORVEX_REGISTER(Canvas, Canvas_BoolGetter, get_overrideSorting);
    ORVEX_REGISTER(Canvas, Canvas_BoolSetter, set_overrideSorting);
    ORVEX_REGISTER(Canvas, Canvas_IntGetter, get_sortingOrder);
    ORVEX_REGISTER(Canvas, Canvas_IntSetter, set_sortingOrder);
    ORVEX_REGISTER(Canvas, Canvas_IntGetter, get_targetDisplay);
    ORVEX_REGISTER(Canvas, Canvas_IntGetter, get_sortingLayerID);
    ORVEX_REGISTER(Canvas, Canvas_IntSetter, set_sortingLayerID);
    ORVEX_REGISTER(Canvas, Canvas_DefaultMaterial, GetDefaultCanvasMaterial);
    ORVEX_REGISTER(CanvasGroup, CanvasGroup_FloatGetter, get_alpha);
    ORVEX_REGISTER(CanvasGroup, CanvasGroup_FloatSetter, set_alpha);
    ORVEX_REGISTER(CanvasGroup, CanvasGroup_BoolGetter, get_interactable);
    ORVEX_REGISTER(CanvasGroup, CanvasGroup_BoolGetter, get_blocksRaycasts);
    ORVEX_REGISTER(CanvasGroup, CanvasGroup_BoolGetter, get_ignoreParentGroups);
    // The INTERNAL_CALL_ prefix is part of the registered name, so it must stay in the function's
    // name too.
    ORVEX_REGISTER(RectTransformUtility, RectTransformUtility_RectangleContainsScreenPoint,
                   INTERNAL_CALL_RectangleContainsScreenPoint);
    ORVEX_REGISTER(RectTransformUtility, RectTransformUtility_PixelAdjustPoint, INTERNAL_CALL_PixelAdjustPoint);
    ORVEX_REGISTER(RectTransformUtility, RectTransformUtility_PixelAdjustRect, INTERNAL_CALL_PixelAdjustRect);
#undef ORVEX_REGISTER
}

ORVEX_NATIVE_BINDING_UNIT(CanvasBindings);
} // namespace OrvexEngine
