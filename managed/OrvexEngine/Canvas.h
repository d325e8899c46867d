#pragma once

// The scripts' handles on the native canvas and canvas group, and the rect
// transform utility's hit test and pixel snapping. Every member reaches the
// native side through its binding; a destroyed canvas or group raises
// NullReferenceException.

#include "Platform/Zembla/corlib/Delegate.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Geometry.h"

namespace OrvexEngine
{
class Camera;
class Canvas;
class CanvasGroup;
class Material;
class RectTransform;

enum RenderMode : int32_t
{
    kRenderModeScreenSpaceOverlay = 0,
    kRenderModeScreenSpaceCamera = 1,
    kRenderModeWorldSpace = 2,
};
ZEMBLA_ENUM(RenderMode);

ORVEX_NATIVE_BINDING(Canvas_IntGetter, int32_t (*)(Canvas*));
ORVEX_NATIVE_BINDING(Canvas_IntSetter, void (*)(Canvas*, int32_t));
ORVEX_NATIVE_BINDING(Canvas_FloatGetter, float (*)(Canvas*));
ORVEX_NATIVE_BINDING(Canvas_FloatSetter, void (*)(Canvas*, float));
ORVEX_NATIVE_BINDING(Canvas_BoolGetter, bool (*)(Canvas*));
ORVEX_NATIVE_BINDING(Canvas_BoolSetter, void (*)(Canvas*, bool));
ORVEX_NATIVE_BINDING(Canvas_WorldCameraGetter, Camera* (*)(Canvas*));
ORVEX_NATIVE_BINDING(Canvas_WorldCameraSetter, void (*)(Canvas*, Camera*));
ORVEX_NATIVE_BINDING(Canvas_DefaultMaterial, Material* (*)());
ORVEX_NATIVE_BINDING(CanvasGroup_FloatGetter, float (*)(CanvasGroup*));
ORVEX_NATIVE_BINDING(CanvasGroup_FloatSetter, void (*)(CanvasGroup*, float));
ORVEX_NATIVE_BINDING(CanvasGroup_BoolGetter, bool (*)(CanvasGroup*));
ORVEX_NATIVE_BINDING(RectTransformUtility_RectangleContainsScreenPoint,
                     bool (*)(RectTransform*, Vector2*, Camera*));
ORVEX_NATIVE_BINDING(RectTransformUtility_PixelAdjustPoint,
                     void (*)(Vector2*, Transform*, Canvas*, Vector2*));
ORVEX_NATIVE_BINDING(RectTransformUtility_PixelAdjustRect, void (*)(RectTransform*, Canvas*, Rect*));
ORVEX_NATIVE_BINDING(RectTransformUtility_RayToLocalPointInRectangle,
                     bool (*)(RectTransform*, Ray*, Vector2*));

// The canvases' will-render event: no arguments, no result.
class WillRenderCanvases final : public zembla::MulticastDelegate
{
    ZEMBLA_CLASS(WillRenderCanvases, zembla::MulticastDelegate)
public:
    void Invoke() { InvokeWithArguments(nullptr); }
};

// Render mode, camera, scale factor, reference pixels per unit and target
// display are the root canvas's; sorting layer and order the sorting root's.
class Canvas final : public Behaviour
{
    ZEMBLA_CLASS(Canvas, Behaviour)
public:
    RenderMode get_renderMode();
    void set_renderMode(RenderMode value);
    bool get_isRootCanvas();
    // Null when the root's camera is not set or gone.
    zembla::Ref<Camera> get_worldCamera();
    void set_worldCamera(zembla::Ref<Camera> value);
    float get_scaleFactor();
    void set_scaleFactor(float value);
    float get_referencePixelsPerUnit();
    void set_referencePixelsPerUnit(float value);
    bool get_pixelPerfect();
    int32_t get_renderOrder();
    bool get_overrideSorting();
    void set_overrideSorting(bool value);
    int32_t get_sortingOrder();
    void set_sortingOrder(int32_t value);
    int32_t get_targetDisplay();
    int32_t get_sortingLayerID();
    void set_sortingLayerID(int32_t value);

    // The shared material of UI elements without one of their own.
    static zembla::Ref<Material> GetDefaultCanvasMaterial();

    // The will-render event, raised once per frame before the canvases are
    // batched; handlers are combined in the order added.
    static void add_willRenderCanvases(zembla::Ref<WillRenderCanvases> handler);
    static void remove_willRenderCanvases(zembla::Ref<WillRenderCanvases> handler);
    // The engine's entry: raises the event when it has handlers.
    static void SendWillRenderCanvases();
    // Runs the pending canvas updates at once.
    static void ForceUpdateCanvases() { SendWillRenderCanvases(); }

    static zembla::Ref<WillRenderCanvases> willRenderCanvases;
};

class CanvasGroup final : public Behaviour
{
    ZEMBLA_CLASS(CanvasGroup, Behaviour)
public:
    float get_alpha();
    void set_alpha(float value);
    bool get_interactable();
    bool get_blocksRaycasts();
    bool get_ignoreParentGroups();
    // A raycast reaches what is below the group only when it blocks
    // raycasts; the point and camera are not read.
    bool AcceptsRaycast(Vector2 screenPoint, zembla::Ref<Camera> eventCamera);
};

struct RectTransformUtility
{
    // Null camera: a screen-space overlay test in the world x-y plane.
    static bool RectangleContainsScreenPoint(zembla::Ref<RectTransform> rect, Vector2 screenPoint,
                                             zembla::Ref<Camera> camera);
    static Vector2 PixelAdjustPoint(Vector2 point, zembla::Ref<Transform> elementTransform,
                                    zembla::Ref<Canvas> canvas);
    static Rect PixelAdjustRect(zembla::Ref<RectTransform> rectTransform, zembla::Ref<Canvas> canvas);
    // The camera's ray through the point; without a camera the ray from
    // (x, y, -100) straight into the screen.
    static Ray ScreenPointToRay(zembla::Ref<Camera> camera, Vector2 screenPoint);
    // The screen point's ray on the rect's plane, as a world point; (0, 0, 0)
    // and false when it misses. A null rect raises.
    static bool ScreenPointToWorldPointInRectangle(zembla::Ref<RectTransform> rect, Vector2 screenPoint,
                                                   zembla::Ref<Camera> camera, Vector3& worldPoint);
    // The same hit in the rect's local space; (0, 0) and false on a miss.
    static bool ScreenPointToLocalPointInRectangle(zembla::Ref<RectTransform> rect, Vector2 screenPoint,
                                                   zembla::Ref<Camera> camera, Vector2& localPoint);
    // Mirrors the pivot along the axis (0 x, 1 y; any other raises) and,
    // unless keepPositioning, negates the anchored position along it and
    // mirrors the anchors. Recursive first flips every rect-transform child
    // fully.
    static void FlipLayoutOnAxis(zembla::Ref<RectTransform> rect, int32_t axis, bool keepPositioning,
                                 bool recursive);
    // Exchanges x and y of the pivot and the size offset and, unless
    // keepPositioning, of the anchored position and both anchors. Recursive
    // first swaps every rect-transform child fully.
    static void FlipLayoutAxes(zembla::Ref<RectTransform> rect, bool keepPositioning, bool recursive);
    static Vector2 GetTransposed(Vector2 input) { return Vector2(input.y, input.x); }
};
} // namespace OrvexEngine
