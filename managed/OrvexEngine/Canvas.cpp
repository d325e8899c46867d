/*
 * Connects canvases, canvas groups and rect transforms to native functions, each call going
 * through a static slot that carries a managed-style signature string. Simple properties are
 * stamped out by macros, while the utility functions mix native calls with geometry and layout
 * arithmetic done here. Screen points are first turned into a ray, which is then met with the
 * rect's plane, either in this code or in one native call. The will-render event is a single
 * static delegate: adding and removing replace it, and sending invokes whatever it holds at that
 * moment. The descriptions at the end give the types and their members the names, flags and
 * nesting that managed code sees.
 */
#include "managed/OrvexEngine/Canvas.h"

#include "Platform/Zembla/BindingSlot.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/RectTransform.h"

namespace OrvexEngine
{
using zembla::BindingSlot;
using zembla::Ref;

// Declares a slot named s_Binding inside the calling function, so each function has its own
// although the name repeats. The adjacent literals join into one string: Canvas with
// "get_renderMode()" gives "OrvexEngine.Canvas::get_renderMode()". constinit makes the slot's
// initialisation a compile-time matter, so there is no first-call construction.
#define ORVEX_CANVAS_SLOT(Class, Binding, Name)                                                              \
    static constinit BindingSlot<Binding::Function> s_Binding                                                \
    {                                                                                                        \
        "OrvexEngine." #Class "::" Name                                                                      \
    }

// The cast turns the binding's plain result into the declared type, as when int32_t becomes
// RenderMode. Name is used for both the method and the signature string, so renaming a property
// here also changes which native function is asked for.
#define ORVEX_CANVAS_GETTER(Class, Type, Binding, Name)                                                      \
    Type Class::get_##Name()                                                                                 \
    {                                                                                                        \
        ORVEX_CANVAS_SLOT(Class, Binding, "get_" #Name "()");                                                \
        return static_cast<Type>(s_Binding(this));                                                           \
    }
// ManagedType is spelled out because the signature needs the managed name of the parameter: float
// is "System.Single", int32_t is "System.Int32". An enum value converts to the binding's int32_t
// implicitly.
#define ORVEX_CANVAS_SETTER(Class, Type, Binding, Name, ManagedType)                                         \
    void Class::set_##Name(Type value)                                                                       \
    {                                                                                                        \
        ORVEX_CANVAS_SLOT(Class, Binding, "set_" #Name "(" ManagedType ")");                                 \
        s_Binding(this, value);                                                                              \
    }

// The binding type must agree with the property's native signature, since the string itself is not
// checked against it at compile time.
ORVEX_CANVAS_GETTER(Canvas, RenderMode, Canvas_IntGetter, renderMode)
ORVEX_CANVAS_SETTER(Canvas, RenderMode, Canvas_IntSetter, renderMode, "OrvexEngine.RenderMode")
ORVEX_CANVAS_GETTER(Canvas, bool, Canvas_BoolGetter, isRootCanvas)
ORVEX_CANVAS_GETTER(Canvas, float, Canvas_FloatGetter, scaleFactor)
ORVEX_CANVAS_SETTER(Canvas, float, Canvas_FloatSetter, scaleFactor, "System.Single")
ORVEX_CANVAS_GETTER(Canvas, float, Canvas_FloatGetter, referencePixelsPerUnit)
ORVEX_CANVAS_SETTER(Canvas, float, Canvas_FloatSetter, referencePixelsPerUnit, "System.Single")
ORVEX_CANVAS_GETTER(Canvas, bool, Canvas_BoolGetter, pixelPerfect)
ORVEX_CANVAS_GETTER(Canvas, int32_t, Canvas_IntGetter, renderOrder)
ORVEX_CANVAS_GETTER(Canvas, bool, Canvas_BoolGetter, overrideSorting)
ORVEX_CANVAS_SETTER(Canvas, bool, Canvas_BoolSetter, overrideSorting, "System.Boolean")
ORVEX_CANVAS_GETTER(Canvas, int32_t, Canvas_IntGetter, sortingOrder)
ORVEX_CANVAS_SETTER(Canvas, int32_t, Canvas_IntSetter, sortingOrder, "System.Int32")
ORVEX_CANVAS_GETTER(Canvas, int32_t, Canvas_IntGetter, targetDisplay)
ORVEX_CANVAS_GETTER(Canvas, int32_t, Canvas_IntGetter, sortingLayerID)
ORVEX_CANVAS_SETTER(Canvas, int32_t, Canvas_IntSetter, sortingLayerID, "System.Int32")
ORVEX_CANVAS_GETTER(CanvasGroup, float, CanvasGroup_FloatGetter, alpha)
ORVEX_CANVAS_SETTER(CanvasGroup, float, CanvasGroup_FloatSetter, alpha, "System.Single")
ORVEX_CANVAS_GETTER(CanvasGroup, bool, CanvasGroup_BoolGetter, interactable)
ORVEX_CANVAS_GETTER(CanvasGroup, bool, CanvasGroup_BoolGetter, blocksRaycasts)
ORVEX_CANVAS_GETTER(CanvasGroup, bool, CanvasGroup_BoolGetter, ignoreParentGroups)
#undef ORVEX_CANVAS_SETTER
#undef ORVEX_CANVAS_GETTER

Ref<Camera> Canvas::get_worldCamera()
{
    ORVEX_CANVAS_SLOT(Canvas, Canvas_WorldCameraGetter, "get_worldCamera()");
    // The native side hands back a raw pointer, which is wrapped in a Ref here; a null pointer
    // becomes a null Ref.
    return Ref<Camera>(s_Binding(this));
}

void Canvas::set_worldCamera(Ref<Camera> value)
{
    ORVEX_CANVAS_SLOT(Canvas, Canvas_WorldCameraSetter, "set_worldCamera(OrvexEngine.Camera)");
    s_Binding(this, value.Get());
}

Ref<Material> Canvas::GetDefaultCanvasMaterial()
{
    ORVEX_CANVAS_SLOT(Canvas, Canvas_DefaultMaterial, "GetDefaultCanvasMaterial()");
    // A static native function: the slot is called without an instance.
    return Ref<Material>(s_Binding());
}

bool CanvasGroup::AcceptsRaycast(Vector2, Ref<Camera>)
{
    // The answer is this one flag, read from the native side on every call; alpha and interactable
    // play no part in it.
    return get_blocksRaycasts();
}

bool RectTransformUtility::RectangleContainsScreenPoint(Ref<RectTransform> rect, Vector2 screenPoint,
                                                        Ref<Camera> camera)
{
    // An "&" in the signature marks an argument passed by address, here the screen point. The
    // order of types in the string follows the binding's function type.
    ORVEX_CANVAS_SLOT(
        RectTransformUtility, RectTransformUtility_RectangleContainsScreenPoint,
        "INTERNAL_CALL_RectangleContainsScreenPoint(OrvexEngine.RectTransform,OrvexEngine.Vector2&,"
        "OrvexEngine.Camera)");
    return s_Binding(rect.Get(), &screenPoint, camera.Get());
}

Vector2 RectTransformUtility::PixelAdjustPoint(Vector2 point, Ref<Transform> elementTransform,
                                               Ref<Canvas> canvas)
{
    ORVEX_CANVAS_SLOT(
        RectTransformUtility, RectTransformUtility_PixelAdjustPoint,
        "INTERNAL_CALL_PixelAdjustPoint(OrvexEngine.Vector2&,OrvexEngine.Transform,OrvexEngine.Canvas,"
        "OrvexEngine.Vector2&)");
    Vector2 result{};
    // The point goes in through the first pointer and the adjusted one comes back through the
    // last. Both are locals of this call, so the caller's point stays as it was.
    s_Binding(&point, elementTransform.Get(), canvas.Get(), &result);
    return result;
}

Rect RectTransformUtility::PixelAdjustRect(Ref<RectTransform> rectTransform, Ref<Canvas> canvas)
{
    ORVEX_CANVAS_SLOT(
        RectTransformUtility, RectTransformUtility_PixelAdjustRect,
        "INTERNAL_CALL_PixelAdjustRect(OrvexEngine.RectTransform,OrvexEngine.Canvas,OrvexEngine.Rect&)");
    Rect result{};
    s_Binding(rectTransform.Get(), canvas.Get(), &result);
    return result;
}

Ray RectTransformUtility::ScreenPointToRay(Ref<Camera> camera, Vector2 screenPoint)
{
    // Tests the object through op_Implicit instead of the bare reference, so the branch depends on
    // the engine's own notion of a usable object.
    if (OrvexEngine::Object::op_Implicit(camera.Get()))
        return camera->ScreenPointToRay(Vector3(screenPoint.x, screenPoint.y, 0.0f));
    // With no camera, screen units are taken directly as world x and y. Point (320, 240) gives a
    // ray from (320, 240, -100) along +z, which meets an unrotated rect at z = 0 after a distance
    // of 100.
    return Ray(Vector3(screenPoint.x, screenPoint.y, -100.0f), Vector3::get_forward());
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(Ref<RectTransform> rect, Vector2 screenPoint,
                                                              Ref<Camera> camera, Vector3& worldPoint)
{
    // Set before anything can return or raise, so a miss leaves zero in the caller's variable and
    // not an old value.
    worldPoint = Vector3(0.0f, 0.0f, 0.0f);
    const Ray ray = ScreenPointToRay(camera, screenPoint);
    if (rect.IsNull())
        zembla::RaiseNullReferenceException();
    // The plane passes through the rect's position, and its normal is the rect's rotated back
    // direction, so it faces the viewer when the rect is unrotated. It is unbounded: a hit outside
    // the rect's edges still counts.
    const Plane plane(rect->get_rotation() * Vector3::get_back(), rect->get_position());
    float distance = 0.0f;
    if (!plane.Raycast(ray, distance))
        return false;
    worldPoint = ray.GetPoint(distance);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(Ref<RectTransform> rect, Vector2 screenPoint,
                                                              Ref<Camera> camera, Vector2& localPoint)
{
    // The native call writes the point only on a hit, so this assignment is what supplies the zero
    // on a miss.
    localPoint = Vector2(0.0f, 0.0f);
    Ray ray = ScreenPointToRay(camera, screenPoint);
    if (rect.IsNull())
        zembla::RaiseNullReferenceException();
    // ScreenPointToWorldPointInRectangle's plane and point, then the rect's
    // InverseTransformPoint of that point, in one native call; the point is
    // written only where the ray meets the plane.
    ORVEX_CANVAS_SLOT(RectTransformUtility, RectTransformUtility_RayToLocalPointInRectangle,
                      "INTERNAL_CALL_RayToLocalPointInRectangle(OrvexEngine.RectTransform,OrvexEngine.Ray&,"
                      "OrvexEngine.Vector2&)");
    return s_Binding(rect.Get(), &ray, &localPoint);
}
#undef ORVEX_CANVAS_SLOT

namespace
{
// The rect-transform children of the rect, each handed to the visitor; the
// child count is read again on every step.
template <class Visit> void ForEachRectChild(RectTransform* rect, Visit visit)
{
    for (int32_t i = 0; i < rect->get_childCount(); ++i)
    {
        // The cast gives null for a child that is a plain Transform, and the test below then skips
        // it.
        RectTransform* child = dynamic_cast<RectTransform*>(rect->GetChild(i));
        if (OrvexEngine::Object::op_Implicit(child))
            visit(child);
    }
}
} // namespace

void RectTransformUtility::FlipLayoutAxes(Ref<RectTransform> rect, bool keepPositioning, bool recursive)
{
    if (!OrvexEngine::Object::op_Implicit(rect.Get()))
        return;
    // Children are flipped with keepPositioning false, whatever the caller passed, so that option
    // affects only the outermost rect.
    if (recursive)
        ForEachRectChild(rect.Get(), [](RectTransform* child)
                         { FlipLayoutAxes(Ref<RectTransform>(child), false, true); });
    // Pivot (0, 1) becomes (1, 0), and a size offset of (100, 30) becomes (30, 100).
    rect->set_pivot(GetTransposed(rect->get_pivot()));
    rect->set_sizeDelta(GetTransposed(rect->get_sizeDelta()));
    if (keepPositioning)
        return;
    rect->set_anchoredPosition(GetTransposed(rect->get_anchoredPosition()));
    rect->set_anchorMin(GetTransposed(rect->get_anchorMin()));
    rect->set_anchorMax(GetTransposed(rect->get_anchorMax()));
}

void RectTransformUtility::FlipLayoutOnAxis(Ref<RectTransform> rect, int32_t axis, bool keepPositioning,
                                            bool recursive)
{
    if (!OrvexEngine::Object::op_Implicit(rect.Get()))
        return;
    if (recursive)
        ForEachRectChild(rect.Get(), [axis](RectTransform* child)
                         { FlipLayoutOnAxis(Ref<RectTransform>(child), axis, false, true); });
    // A pivot of 0.25 on the axis becomes 0.75; the other axis keeps its value. The size offset is
    // not touched, since mirroring does not change extent.
    Vector2 pivot = rect->get_pivot();
    pivot.set_Item(axis, 1.0f - pivot.get_Item(axis));
    rect->set_pivot(pivot);
    if (keepPositioning)
        return;
    Vector2 position = rect->get_anchoredPosition();
    position.set_Item(axis, -position.get_Item(axis));
    rect->set_anchoredPosition(position);
    Vector2 min = rect->get_anchorMin();
    Vector2 max = rect->get_anchorMax();
    // Mirroring also swaps the roles of the two anchors, which keeps min at or below max: 0.1 and
    // 0.4 become 0.6 and 0.9. The old min is saved because it is overwritten before max is worked
    // out; without t, max would come out as 0.4.
    const float t = min.get_Item(axis);
    min.set_Item(axis, 1.0f - max.get_Item(axis));
    max.set_Item(axis, 1.0f - t);
    rect->set_anchorMin(min);
    rect->set_anchorMax(max);
}

Ref<WillRenderCanvases> Canvas::willRenderCanvases;

void Canvas::add_willRenderCanvases(Ref<WillRenderCanvases> handler)
{
    // Combine returns a general delegate, so the result is converted back to the event's type
    // before it replaces the field.
    willRenderCanvases = Ref<WillRenderCanvases>::FromObject(
        zembla::Delegate::Combine(willRenderCanvases, handler).AsObject());
}

void Canvas::remove_willRenderCanvases(Ref<WillRenderCanvases> handler)
{
    willRenderCanvases =
        Ref<WillRenderCanvases>::FromObject(zembla::Delegate::Remove(willRenderCanvases, handler).AsObject());
}

void Canvas::SendWillRenderCanvases()
{
    // Read once: a handler may change the event while the others run.
    Ref<WillRenderCanvases> handlers = willRenderCanvases;
    // With no handlers the field is null and nothing happens. ForceUpdateCanvases takes this same
    // path, so its handlers have run by the time it returns.
    if (!handlers.IsNull())
        handlers->Invoke();
}

void ZemblaDescribe(zembla::ClassBuilder<WillRenderCanvases>& c)
{
    c.Name("OrvexEngine", "WillRenderCanvases")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    // Described as nested in Canvas, although the C++ class stands at namespace scope.
    c.DeclaringClass<Canvas>();
    c.Method<&WillRenderCanvases::Invoke>("Invoke", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(WillRenderCanvases);

void ZemblaDescribe(zembla::ClassBuilder<Canvas>& c)
{
    using C = Canvas;
    c.Name("OrvexEngine", "Canvas")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    // Private to managed code, which goes through the add and remove accessors below; the C++
    // member itself is public.
    c.StaticField("willRenderCanvases", &C::willRenderCanvases, zembla::kFieldAttrPrivate);
    constexpr uint32_t kStaticMember = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    c.Method<&C::add_willRenderCanvases>("add_willRenderCanvases",
                                         kStaticMember | zembla::kMethodAttrSpecialName);
    c.Method<&C::remove_willRenderCanvases>("remove_willRenderCanvases",
                                            kStaticMember | zembla::kMethodAttrSpecialName);
    c.Method<&C::SendWillRenderCanvases>("SendWillRenderCanvases", kStaticMember);
    c.Method<&C::ForceUpdateCanvases>("ForceUpdateCanvases", kStaticMember);
    // The special-name flag marks property accessors in the metadata, just as it marks the event
    // accessors above.
    constexpr uint32_t kGetter = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&C::get_renderMode>("get_renderMode", kGetter);
    c.Method<&C::get_isRootCanvas>("get_isRootCanvas", kGetter);
    c.Method<&C::get_scaleFactor>("get_scaleFactor", kGetter);
    c.Method<&C::get_sortingOrder>("get_sortingOrder", kGetter);
    c.Method<&C::GetDefaultCanvasMaterial>("GetDefaultCanvasMaterial",
                                           zembla::kMethodAttrPublic | zembla::kMethodAttrStatic);
}
ZEMBLA_REGISTER(Canvas);

void ZemblaDescribe(zembla::ClassBuilder<CanvasGroup>& c)
{
    using C = CanvasGroup;
    c.Name("OrvexEngine", "CanvasGroup")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    constexpr uint32_t kGetter = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&C::get_alpha>("get_alpha", kGetter);
    // Described as virtual, though the C++ member is an ordinary one.
    c.Method<&C::AcceptsRaycast>("AcceptsRaycast", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(CanvasGroup);

// With a body after it, the macro defines the enum's description and supplies the builder c; the
// header uses it with a semicolon as the declaration.
ZEMBLA_ENUM(RenderMode)
{
    c.Name("OrvexEngine", "RenderMode").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
} // namespace OrvexEngine
