#pragma once

// The raycasters: which objects lie under a pointer. GraphicRaycaster finds
// the graphics of its canvas (optionally hidden by 2D or 3D colliders in
// front of them); PhysicsRaycaster finds 3D colliders seen through its
// camera, Physics2DRaycaster 2D colliders, so that scene objects receive UI
// events too.

#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/UI/Events/EventData.h"
#include "managed/UI/Graphics/Graphic.h"

namespace OrvexEngine
{
enum class BlockingObjectKind : int32_t
{
    None = 0,
    Colliders2D = 1,
    Colliders3D = 2,
    All = 3,
};
ZEMBLA_ENUM(BlockingObjectKind);

class PhysicsRaycaster : public RaycasterBase
{
    ZEMBLA_CLASS(PhysicsRaycaster, RaycasterBase)
public:
    void Ctor() { m_EventMask = -1; }

    void Raycast(zembla::Ref<PointerEventData> eventData,
                 zembla::Ref<zembla::List<UIRaycastResult>> resultAppendList) override;
    // The camera of this object, else the main camera.
    zembla::Ref<Camera> get_eventCamera() override;
    // The event camera's depth truncated; 16777215 without one.
    virtual int32_t get_cameraDepth();
    // The event camera's culling mask and the event mask; -1 without a camera.
    int32_t get_effectiveMask();
    int32_t get_eventMask() { return m_EventMask; }
    void set_eventMask(int32_t value) { m_EventMask = value; }

    zembla::Ref<Camera> m_EventCamera;
    int32_t m_EventMask;

protected:
    // The ray through the pointer and the camera's clip depth.
    void ComputeRay(Vector2 position, Ray& ray, float& distance);
};

class Physics2DRaycaster : public PhysicsRaycaster
{
    ZEMBLA_CLASS(Physics2DRaycaster, PhysicsRaycaster)
public:
    void Ctor() { PhysicsRaycaster::Ctor(); }

    void Raycast(zembla::Ref<PointerEventData> eventData,
                 zembla::Ref<zembla::List<UIRaycastResult>> resultAppendList) override;
};

class GraphicRaycaster : public RaycasterBase
{
    ZEMBLA_CLASS(GraphicRaycaster, RaycasterBase)
public:
    using GraphicList = zembla::List<zembla::Ref<Graphic>>;

    void Ctor();

    void Raycast(zembla::Ref<PointerEventData> eventData,
                 zembla::Ref<zembla::List<UIRaycastResult>> resultAppendList) override;
    // Null for screen-space overlay and for screen-space camera without a
    // camera; otherwise the canvas's camera, else the main camera.
    zembla::Ref<Camera> get_eventCamera() override;
    // The canvas's sorting order for an overlay canvas, else the smallest int.
    int32_t get_sortOrderPriority() override;
    // The canvas's render order for an overlay canvas, else the smallest int.
    int32_t get_renderOrderPriority() override;

    zembla::Ref<Canvas> get_canvas();
    bool get_ignoreReversedGraphics() { return m_IgnoreReversedGraphics; }
    void set_ignoreReversedGraphics(bool value) { m_IgnoreReversedGraphics = value; }
    BlockingObjectKind get_blockingObjects() { return m_BlockingObjects; }
    void set_blockingObjects(BlockingObjectKind value) { m_BlockingObjects = value; }
    int32_t get_blockingMask() { return m_BlockingMask; }
    void set_blockingMask(int32_t value) { m_BlockingMask = value; }

    // The canvas's drawn, raycast-receiving graphics under the point, the
    // deepest first, appended to the list.
    static void CollectGraphics(zembla::Ref<Canvas> canvas, zembla::Ref<Camera> eventCamera,
                                Vector2 pointerPosition, zembla::Ref<GraphicList> results);

    bool m_IgnoreReversedGraphics;
    BlockingObjectKind m_BlockingObjects;
    int32_t m_BlockingMask;
    zembla::Ref<Canvas> m_Canvas;
    zembla::Ref<GraphicList> m_RaycastResults;

    static zembla::Ref<GraphicList> s_SortedGraphics;
};
} // namespace OrvexEngine
