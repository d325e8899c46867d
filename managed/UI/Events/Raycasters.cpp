/*
 * Turns a pointer's screen position into hit results from 3D colliders, 2D colliders and the
 * graphics of a canvas. The Raycast methods append to the caller's list and number a result by the
 * list's length at that moment, so several raycasters can fill one list in turn. The physics
 * raycasters resolve a camera, build a ray and limit it by a layer mask; without a camera they add
 * nothing. The canvas raycaster rejects positions outside its screen or viewport, optionally looks
 * for a blocking collider, then filters the graphics under the pointer by facing and distance. The
 * describe functions register the types with the managed runtime.
 */
#include "managed/UI/Events/Raycasters.h"

#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/Attributes.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Display.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Physics.h"
#include "managed/OrvexEngine/Physics2D/Physics2D.h"
#include "managed/OrvexEngine/Renderer.h"
#include "managed/OrvexEngine/Serialization.h"
#include "managed/UI/Graphics/GraphicRegistry.h"

#include <algorithm>
#include <limits>

namespace OrvexEngine
{
using zembla::Ref;

// Scratch list shared by all instances and null until the first CollectGraphics call. It is empty
// between calls, which holds only because raycasts run one at a time on the main thread.
Ref<GraphicRaycaster::GraphicList> GraphicRaycaster::s_SortedGraphics;

namespace
{
// Blocking distance that means nothing is in the way: finite graphic distances stay below it and
// pass the final distance test.
constexpr float kLargestFloat = std::numeric_limits<float>::max();

// Asks the engine's own inequality operator instead of testing the pointer, so whatever that
// operator treats as null also counts as absent here.
bool IsLive(OrvexEngine::Object* object)
{
    return OrvexEngine::Object::op_Inequality(object, nullptr);
}

// Fields not passed in stay zero from the value initialisation, so callers fill in only the ones
// their kind of hit has, such as world position or sorting order.
UIRaycastResult NewResult(GameObject* gameObject, RaycasterBase* module, float distance, int32_t index,
                          Vector2 screenPosition)
{
    UIRaycastResult result{};
    result.gameObject = gameObject;
    result.module = module;
    result.distance = distance;
    // Callers pass the list's current count: with three results already present the next one gets
    // index 3, and skipped hits leave no gaps.
    result.index = static_cast<float>(index);
    result.screenPosition = screenPosition;
    return result;
}

// Rotates the local +Z axis into world space. GraphicRaycaster uses only the sign of a dot product
// with it.
Vector3 Forward(Transform* transform)
{
    return transform->get_rotation() * Vector3(0.0f, 0.0f, 1.0f);
}
} // namespace

// ---- PhysicsRaycaster ----

Ref<Camera> PhysicsRaycaster::get_eventCamera()
{
    // Looks on the same object and caches what it finds. The lookup is repeated for as long as the
    // cached camera is not live.
    if (!IsLive(m_EventCamera.Get()))
        m_EventCamera = get_gameObject()->GetComponent<Camera>();
    if (IsLive(m_EventCamera.Get()))
        return m_EventCamera;
    // The main camera is returned without being cached, so a camera added to this object later
    // takes over on the next call. The result can still be absent, which is why callers test it.
    return Camera::get_main();
}

int32_t PhysicsRaycaster::get_cameraDepth()
{
    Ref<Camera> camera = get_eventCamera();
    // The camera's float depth is truncated toward zero, so 1.9 becomes 1. Without a camera the
    // large constant 16777215 is returned.
    return IsLive(camera.Get()) ? static_cast<int32_t>(camera->get_depth()) : 0xFFFFFF;
}

int32_t PhysicsRaycaster::get_effectiveMask()
{
    Ref<Camera> camera = get_eventCamera();
    // A layer must be both drawn by the camera and enabled in the event mask: culling mask 0110
    // and event mask 0011 leave 0010. Without a camera the result is -1, all bits set.
    return IsLive(camera.Get()) ? (camera->get_cullingMask() & m_EventMask) : -1;
}

// Uses the camera without testing it, so callers must first make sure get_eventCamera gives a live
// one. The length spans the clip planes: near 0.5 and far 100 give 99.5.
void PhysicsRaycaster::ComputeRay(Vector2 position, Ray& ray, float& distance)
{
    Ref<Camera> camera = get_eventCamera();
    ray = camera->ScreenPointToRay(Vector3(position.x, position.y, 0.0f));
    distance = camera->get_farClipPlane() - camera->get_nearClipPlane();
}

void PhysicsRaycaster::Raycast(Ref<PointerEventData> eventData,
                               Ref<zembla::List<UIRaycastResult>> resultAppendList)
{
    if (!IsLive(get_eventCamera().Get()))
        return;
    Ray ray;
    float distance = 0.0f;
    ComputeRay(eventData->position, ray, distance);
    Ref<zembla::Array<RaycastHit>> hits = Physics::RaycastAll(ray, distance, get_effectiveMask());
    RaycastHit* begin = hits->Data();
    const int32_t count = hits->Length();
    // Sorts the returned array in place, nearest first, so that the indices handed out below rise
    // with distance. No order is assumed from RaycastAll.
    if (count > 1)
        std::sort(begin, begin + count,
                  [](const RaycastHit& a, const RaycastHit& b) { return a.m_Distance < b.m_Distance; });
    for (int32_t i = 0; i < count; ++i)
    {
        const RaycastHit& hit = begin[i];
        if (hit.m_Collider.IsNull())
            continue;
        UIRaycastResult result = NewResult(hit.m_Collider->get_gameObject(), this, hit.m_Distance,
                                           resultAppendList->get_Count(), eventData->position);
        result.worldPosition = hit.m_Point;
        result.worldNormal = hit.m_Normal;
        resultAppendList->Add(result);
    }
}

// ---- Physics2DRaycaster ----

void Physics2DRaycaster::Raycast(Ref<PointerEventData> eventData,
                                 Ref<zembla::List<UIRaycastResult>> resultAppendList)
{
    Ref<Camera> camera = get_eventCamera();
    if (!IsLive(camera.Get()))
        return;
    Ray ray;
    float distance = 0.0f;
    ComputeRay(eventData->position, ray, distance);
    // Only the x and y parts of the ray reach the 2D query, and the hits are then appended in the
    // order it returns them.
    Ref<zembla::Array<RaycastHit2D>> hits =
        Physics2D::RaycastAll(Vector2(ray.origin.x, ray.origin.y), Vector2(ray.direction.x, ray.direction.y),
                              distance, get_effectiveMask());
    const Vector3 cameraPosition = camera->get_transform()->get_position();
    for (int32_t i = 0; i < hits->Length(); ++i)
    {
        const RaycastHit2D& hit = hits->Data()[i];
        if (hit.m_Collider.IsNull())
            continue;
        GameObject* hitObject = hit.m_Collider->get_gameObject();
        Renderer* renderer = hitObject->GetComponent<Renderer>();
        // Distance runs from the camera to the object's transform position, not to the hit point.
        // A camera at (0, 0, -12) and an object at (3, 4, 0) give the square root of 9 + 16 + 144,
        // which is 13.
        const Vector3 offset = cameraPosition - hitObject->get_transform()->get_position();
        UIRaycastResult result = NewResult(hitObject, this, std::sqrt(Vector3::Dot(offset, offset)),
                                           resultAppendList->get_Count(), eventData->position);
        result.worldPosition = Vector3(hit.m_Point.x, hit.m_Point.y, 0.0f);
        result.worldNormal = Vector3(hit.m_Normal.x, hit.m_Normal.y, 0.0f);
        // Sprites and other rendered objects carry their sorting layer and order into the result;
        // an object with no renderer keeps zero for both.
        if (IsLive(renderer))
        {
            result.sortingLayer = renderer->get_sortingLayerID();
            result.sortingOrder = renderer->get_sortingOrder();
        }
        resultAppendList->Add(result);
    }
}

// ---- GraphicRaycaster ----

void GraphicRaycaster::Ctor()
{
    // By default graphics facing away are ignored and no physics query is made. The mask of -1 has
    // all bits set, so turning blocking on later tests against all layers.
    m_IgnoreReversedGraphics = true;
    m_BlockingObjects = BlockingObjectKind::None;
    m_BlockingMask = -1;
    m_RaycastResults = zembla::New<GraphicList>();
}

Ref<Canvas> GraphicRaycaster::get_canvas()
{
    // Cached until the canvas is no longer live, then looked up again on the same object. The
    // return value can be absent, so callers check it.
    if (IsLive(m_Canvas.Get()))
        return m_Canvas;
    m_Canvas = get_gameObject()->GetComponent<Canvas>();
    return m_Canvas;
}

// Only a screen-space overlay canvas supplies its own sorting order here; the other render modes,
// or a missing canvas, fall back to the base class value.
int32_t GraphicRaycaster::get_sortOrderPriority()
{
    Ref<Canvas> canvas = get_canvas();
    if (IsLive(canvas.Get()) && canvas->get_renderMode() == kRenderModeScreenSpaceOverlay)
        return canvas->get_sortingOrder();
    return RaycasterBase::get_sortOrderPriority();
}

// Same choice as the sort order priority, with the canvas's render order instead.
int32_t GraphicRaycaster::get_renderOrderPriority()
{
    Ref<Canvas> canvas = get_canvas();
    if (IsLive(canvas.Get()) && canvas->get_renderMode() == kRenderModeScreenSpaceOverlay)
        return canvas->get_renderOrder();
    return RaycasterBase::get_renderOrderPriority();
}

// An absent camera is a meaningful answer: Raycast then measures the pointer against the screen
// size and leaves graphic distances at zero. That is the case for overlay canvases and for
// camera-space canvases with no camera assigned.
Ref<Camera> GraphicRaycaster::get_eventCamera()
{
    Ref<Canvas> canvas = get_canvas();
    if (!IsLive(canvas.Get()))
        return nullptr;
    const RenderMode mode = canvas->get_renderMode();
    Ref<Camera> worldCamera = canvas->get_worldCamera();
    if (mode == kRenderModeScreenSpaceOverlay ||
        (mode == kRenderModeScreenSpaceCamera && !IsLive(worldCamera.Get())))
        return nullptr;
    // Only a canvas in a remaining mode, such as world space, can get here without its own camera,
    // and it borrows the main one.
    return IsLive(worldCamera.Get()) ? worldCamera : Camera::get_main();
}

// Appends to results the canvas's graphics under the pointer, highest depth first. It does not
// clear results, so the caller must do that.
void GraphicRaycaster::CollectGraphics(Ref<Canvas> canvas, Ref<Camera> eventCamera, Vector2 pointerPosition,
                                       Ref<GraphicList> results)
{
    if (s_SortedGraphics.IsNull())
        s_SortedGraphics = zembla::New<GraphicList>();
    Ref<GraphicList> graphics = GraphicRegistry::GetGraphics(canvas);
    const int32_t count = graphics->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<Graphic> graphic = graphics->get_Item(i);
        // The field first: it costs nothing, the depth is the renderer's.
        if (!graphic->get_receivesRaycasts() || graphic->get_depth() == -1)
            continue;
        // The rectangle test comes before TestRaycast, so graphics whose bounds miss the pointer
        // never reach the finer test.
        if (!RectTransformUtility::RectangleContainsScreenPoint(graphic->get_rectTransform(), pointerPosition,
                                                                eventCamera))
            continue;
        if (graphic->TestRaycast(pointerPosition, eventCamera))
            s_SortedGraphics->Add(graphic);
    }
    const int32_t found = s_SortedGraphics->get_Count();
    if (found > 1)
    {
        Ref<Graphic>* begin = s_SortedGraphics->_items->Data();
        // Sorts the backing array directly, limited to the filled part because the array can be
        // longer than the count. Stability keeps registry order for equal depths: 2, 5, 2 becomes
        // 5, 2, 2 with the earlier 2 still ahead.
        std::stable_sort(begin, begin + found,
                         [](const Ref<Graphic>& a, const Ref<Graphic>& b)
                         { return a->get_depth() > b->get_depth(); });
    }
    for (int32_t i = 0; i < found; ++i)
        results->Add(s_SortedGraphics->get_Item(i));
    // Must be emptied before returning, or the next canvas to use this shared list would report
    // these graphics as its own.
    s_SortedGraphics->Clear();
}

void GraphicRaycaster::Raycast(Ref<PointerEventData> eventData,
                               Ref<zembla::List<UIRaycastResult>> resultAppendList)
{
    Ref<Canvas> canvas = get_canvas();
    if (!IsLive(canvas.Get()))
        return;
    Ref<Camera> eventCamera = get_eventCamera();
    const bool hasCamera = IsLive(eventCamera.Get());
    const Vector2 position = eventData->position;

    Vector2 normalized;
    if (!hasCamera)
    {
        float width = static_cast<float>(Screen::get_width());
        float height = static_cast<float>(Screen::get_height());
        const int32_t display = canvas->get_targetDisplay();
        // In full screen the size comes from the canvas's target display, provided its index
        // exists; otherwise the current screen size stands.
        if (Screen::get_fullScreen())
        {
            Ref<zembla::Array<Ref<Display>>> displays = Display::get_displays();
            if (display >= 0 && display < displays->Length())
            {
                width = static_cast<float>(displays->Data()[display]->get_systemWidth());
                height = static_cast<float>(displays->Data()[display]->get_systemHeight());
            }
        }
        // Puts the position on the same 0 to 1 scale as the viewport branch: (960, 270) on a 1920
        // by 1080 screen becomes (0.5, 0.25).
        normalized = Vector2(position.x / width, position.y / height);
    }
    else
    {
        const Vector3 viewport = eventCamera->ScreenToViewportPoint(Vector3(position.x, position.y, 0.0f));
        normalized = Vector2(viewport.x, viewport.y);
    }
    // Outside the screen or the camera's viewport (a NaN from an empty
    // screen counts as outside).
    if (!(normalized.x >= 0.0f && normalized.x <= 1.0f && normalized.y >= 0.0f && normalized.y <= 1.0f))
        return;

    float hitDistance = kLargestFloat;
    Ray ray;
    if (hasCamera)
        ray = eventCamera->ScreenPointToRay(Vector3(position.x, position.y, 0.0f));
    const RenderMode mode = canvas->get_renderMode();
    // Overlay canvases skip the blocking queries, so colliders never hide their graphics.
    if (mode != kRenderModeScreenSpaceOverlay && m_BlockingObjects != BlockingObjectKind::None)
    {
        const float length =
            hasCamera ? eventCamera->get_farClipPlane() - eventCamera->get_nearClipPlane() : 100.0f;
        if (m_BlockingObjects == BlockingObjectKind::Colliders3D ||
            m_BlockingObjects == BlockingObjectKind::All)
        {
            RaycastHit hit;
            hitDistance = Physics::Raycast(ray, hit, length, m_BlockingMask) ? hit.m_Distance : kLargestFloat;
        }
        if (m_BlockingObjects == BlockingObjectKind::Colliders2D ||
            m_BlockingObjects == BlockingObjectKind::All)
        {
            const RaycastHit2D hit =
                Physics2D::Raycast(Vector2(ray.origin.x, ray.origin.y),
                                   Vector2(ray.direction.x, ray.direction.y), length, m_BlockingMask);
            // The hit fraction is relative to the cast length, so it is scaled back to a distance:
            // 0.25 of a 400-unit cast is 100.
            if (!hit.m_Collider.IsNull())
                hitDistance = hit.m_Fraction * length;
        }
    }

    // The list is kept between calls to avoid a new allocation, so the previous call's graphics
    // have to go first.
    m_RaycastResults->Clear();
    CollectGraphics(canvas, eventCamera, position, m_RaycastResults);
    const int32_t count = m_RaycastResults->get_Count();
    const Vector3 screenForward(0.0f, 0.0f, 1.0f);
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<Graphic> graphic = m_RaycastResults->get_Item(i);
        GameObject* go = graphic->get_gameObject();
        Transform* transform = go->get_transform();
        if (m_IgnoreReversedGraphics)
        {
            const Vector3 facing = Forward(transform);
            const Vector3 viewForward = hasCamera ? Forward(eventCamera->get_transform()) : screenForward;
            // Keeps only graphics facing the same way as the view. One turned 180 degrees about Y
            // has forward (0, 0, -1), a dot product of -1, and is skipped; an edge-on one at
            // exactly 0 is skipped too.
            if (!(Vector3::Dot(viewForward, facing) > 0.0f))
                continue;
        }
        float distance = 0.0f;
        if (hasCamera && mode != kRenderModeScreenSpaceOverlay)
        {
            const Vector3 normal = transform->get_forward();
            const Vector3 toGraphic = transform->get_position() - ray.origin;
            // Distance along the ray to the graphic's plane. With the ray starting at the origin
            // in direction (0.6, 0, 0.8) and a plane facing +Z at z = 8, it is 8 / 0.8 = 10. A
            // negative value means the plane lies behind the ray's start.
            distance = Vector3::Dot(normal, toGraphic) / Vector3::Dot(normal, ray.direction);
            if (distance < 0.0f)
                continue;
        }
        // A tie goes to the collider: a graphic at 10 behind a hit at 10 is dropped.
        if (distance >= hitDistance)
            continue;
        UIRaycastResult result = NewResult(go, this, distance, resultAppendList->get_Count(), position);
        // Depth belongs to the graphic, while sorting layer and order come from the canvas and are
        // the same for all results of this call.
        result.depth = graphic->get_depth();
        result.sortingLayer = canvas->get_sortingLayerID();
        result.sortingOrder = canvas->get_sortingOrder();
        resultAppendList->Add(result);
    }
}

namespace
{
// Passed by address to the class builder, so the Camera type object is looked up only when the
// function runs.
zembla::Object* RequiresCamera()
{
    return zembla::New<RequiresComponentsAttribute>(Ref<zembla::SystemType>(TypeOf<Camera>())).AsObject();
}

zembla::Object* RequiresCanvas()
{
    return zembla::New<RequiresComponentsAttribute>(Ref<zembla::SystemType>(TypeOf<Canvas>())).AsObject();
}
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<BlockingObjectKind>& c)
{
    c.Name("OrvexEngine.UI", "BlockingObjectKind").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(BlockingObjectKind);

void ZemblaDescribe(zembla::ClassBuilder<PhysicsRaycaster>& c)
{
    using P = PhysicsRaycaster;
    c.Name("OrvexEngine.EventSystems", "PhysicsRaycaster")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic);
    c.Attribute<ComponentMenuAttribute>("Event/Physics Raycaster");
    c.Attribute<RequiresComponentsAttribute>(&RequiresCamera);
    // The camera is left out of serialization because get_eventCamera finds it again; the mask is
    // a setting, and SerializeField stores it although it is not public.
    ZEMBLA_FIELD(c, P, m_EventCamera, zembla::kFieldAttrFamily | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, P, m_EventMask, zembla::kFieldAttrFamily).Attribute<SerializeField>();
    c.Method<&P::Ctor>(".ctor", zembla::kMethodAttrFamily);
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    constexpr uint32_t kAccessor = kVirtual | zembla::kMethodAttrSpecialName;
    c.Method<&P::Raycast>("Raycast", kVirtual);
    c.Method<&P::get_eventCamera>("get_eventCamera", kAccessor);
    c.Method<&P::get_cameraDepth>("get_cameraDepth", kAccessor);
    c.Method<&P::get_effectiveMask>("get_effectiveMask",
                                    zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(PhysicsRaycaster);

// Registers just the constructor and Raycast; the camera, depth and mask accessors are listed with
// PhysicsRaycaster.
void ZemblaDescribe(zembla::ClassBuilder<Physics2DRaycaster>& c)
{
    c.Name("OrvexEngine.EventSystems", "Physics2DRaycaster")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic);
    c.Attribute<ComponentMenuAttribute>("Event/Physics 2D Raycaster");
    c.Attribute<RequiresComponentsAttribute>(&RequiresCamera);
    c.Method<&Physics2DRaycaster::Ctor>(".ctor", zembla::kMethodAttrFamily);
    c.Method<&Physics2DRaycaster::Raycast>("Raycast", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(Physics2DRaycaster);

void ZemblaDescribe(zembla::ClassBuilder<GraphicRaycaster>& c)
{
    using G = GraphicRaycaster;
    c.Name("OrvexEngine.UI", "GraphicRaycaster").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Attribute<ComponentMenuAttribute>("Event/Graphic Raycaster");
    c.Attribute<RequiresComponentsAttribute>(&RequiresCanvas);
    // The former name lets data saved under it still load into this field, so it has to stay while
    // such data exists. The same goes for the blocking kind below.
    ZEMBLA_FIELD(c, G, m_IgnoreReversedGraphics, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("ignoreReversedGraphics");
    ZEMBLA_FIELD(c, G, m_BlockingObjects, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("blockingObjects");
    ZEMBLA_FIELD(c, G, m_BlockingMask, zembla::kFieldAttrFamily).Attribute<SerializeField>();
    // The canvas cache and the result list are rebuilt at run time, so neither is saved.
    ZEMBLA_FIELD(c, G, m_Canvas, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, G, m_RaycastResults, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    c.StaticField("s_SortedGraphics", &G::s_SortedGraphics, zembla::kFieldAttrPrivate);
    c.Method<&G::Ctor>(".ctor", zembla::kMethodAttrFamily);
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    constexpr uint32_t kAccessor = kVirtual | zembla::kMethodAttrSpecialName;
    c.Method<&G::Raycast>("Raycast", kVirtual);
    c.Method<&G::get_eventCamera>("get_eventCamera", kAccessor);
    c.Method<&G::get_sortOrderPriority>("get_sortOrderPriority", kAccessor);
    c.Method<&G::get_renderOrderPriority>("get_renderOrderPriority", kAccessor);
}
ZEMBLA_REGISTER(GraphicRaycaster);
} // namespace OrvexEngine
