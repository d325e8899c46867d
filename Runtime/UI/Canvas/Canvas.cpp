/*
 * Ties a canvas into the chain of canvases above and below it, fits its rect transform to its
 * render mode and stores the settings that ordering and batching read. Enabling adds the canvas as
 * a sorting root, and a hierarchy message then makes the canvases search for their parents again,
 * which may move one into its parent's nested list. Getters climb the parent links to the canvas
 * whose value counts, and most scripting setters write to that root. Changes raise batch flags or
 * dirty the cached bounds, and the work itself happens later, when batches or bounds are asked
 * for. The player loop reaches the canvases through two hooks that forward to the canvas manager,
 * which class initialization creates and class cleanup destroys.
 */
#include "Runtime/UI/Canvas/Canvas.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Objects/BaseClasses/TagManager.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/UI/Canvas/CanvasDrawing.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/UI/Canvas/CanvasGroup.h"
#include "Runtime/UI/Canvas/CanvasBatching.h"
#include "Runtime/UI/Canvas/CanvasManager.h"
#include "Runtime/UI/Canvas/CanvasRenderer.h"

namespace
{
constexpr uint32_t kCameraMetaFlags = kShowInInspectorFlag;
constexpr uint32_t kSortingMetaFlags = kHiddenFieldFlag;
// Floor for the scale factor and for the reference pixels per unit in their setters. The rect size
// is divided by the scale factor, so zero must not be stored.
constexpr float kMinimumScale = 0.0001f;
constexpr float kMinimumCheckedScaleFactor = 0.001f;

// The camera reference under the type name the serialized form gives it.
struct CanvasCameraReference
{
    // Points at the canvas's own member, so a reading transfer fills m_Camera in place and nothing
    // has to be copied back.
    PPtr<Camera>* camera;
};
} // namespace

ORVEX_SERIALIZE_TYPE_NAME(CanvasCameraReference, "PPtr<Camera>");

template <> struct SerializeTraits<CanvasCameraReference>
{
    template <class TransferFunction>
    static void Transfer(CanvasCameraReference& data, TransferFunction& transfer)
    {
        SerializeTraits<PPtr<Camera>>::Transfer(*data.camera, transfer);
    }
};

namespace UI
{
namespace
{
void HandleTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    // The message carries the change mask as a signed integer; the cast restores the bits that
    // OnTransformChanged tests.
    static_cast<Canvas*>(receiver)->OnTransformChanged(static_cast<uint32_t>(data.value));
}

void HandleCanvasHierarchyChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Canvas*>(receiver)->OnCanvasHierarchyChanged();
}

void UpdateCanvasRectTransformsHook()
{
    // The pointer getter is used because the hook may run while no manager exists; the frame step
    // then does nothing.
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->UpdateCanvasRectTransforms();
}

void PlaceScreenSpaceCameraCanvasesHook()
{
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->PlaceScreenSpaceCameraCanvases();
}

// The world size of one screen pixel at the canvas's plane in front of the camera.
float WorldSizeOfOnePixel(const Camera& camera, float planeDistance, float pixelHeight)
{
    // Without a usable pixel height there is nothing to divide by, so a scale of 1 is returned in
    // place of infinity or NaN.
    if (pixelHeight == 0.0f || std::isnan(pixelHeight))
        return 1.0f;
    // An orthographic camera shows twice its size vertically at any distance, so planeDistance
    // plays no part. Size 5 on 1000 pixels gives 10 / 1000 = 0.01 units per pixel.
    if (camera.GetOrthographic())
        return 2.0f * camera.GetOrthographicSize() / pixelHeight;
    // The visible height at the plane is 2 * distance * tan(half the field of view), with the
    // degrees turned into radians inside the call. For 60 degrees at distance 100 that is 200 *
    // tan(30 degrees), about 115.47; on 1080 pixels one pixel is then about 0.107 units.
    const double height = 2.0 * static_cast<double>(planeDistance) *
                          std::tan(static_cast<double>(camera.GetFov()) * 0.5 / 360.0 * 2.0 * 3.1415927);
    return static_cast<float>(height) / pixelHeight;
}

// Marks the canvas renderers on the transform's game object and below, not
// into game objects that carry another canvas.
void MarkCanvasMoved(const Transform& transform, const Canvas& canvas)
{
    const GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    // The walk starts at the canvas's own game object, so finding the canvas itself must not stop
    // it. A different canvas ends this branch together with all that lies below it.
    Component* other = gameObject->FindComponentByExactClassID(Canvas::kClassID);
    if (other != nullptr && other != &canvas)
        return;
    if (CanvasRenderer* renderer =
            DynamicCastToCanvasRenderer(gameObject->FindComponentByExactClassID(CanvasRenderer::kClassID)))
        renderer->SetCanvasMoved();
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        MarkCanvasMoved(transform.GetChild(i), canvas);
}

bool ContainsCanvas(const dynamic_array<Canvas*>& list, const Canvas& canvas)
{
    return std::find(list.begin(), list.end(), &canvas) != list.end();
}

// Held as an instance ID reference and resolved again on each request, so a destroyed material is
// noticed and not returned.
PPtr<Material> s_DefaultCanvasMaterial;

// The constructor of the static instance below runs during static initialization and installs the
// class callbacks, so no other code has to call into this file to register the class.
struct CanvasClassRegistration
{
    CanvasClassRegistration()
    {
        InstallPlayerClassCallbacks(Canvas::kClassID, &Canvas::RegisterClass, &Canvas::InitializeClass,
                                    nullptr, &Canvas::CleanupClass);
    }
} s_CanvasClassRegistration;
} // namespace

Canvas::Canvas(MemoryLabel label, CreationMode mode)
    : Behaviour(label, mode), m_RenderMode(kWorldSpace), m_PlaneDistance(100.0f), m_PixelPerfect(false),
      m_ReceivesEvents(true), m_OverrideSorting(false), m_OverridePixelPerfect(false), m_SortingLayerID(0),
      m_SortingOrder(0), m_TargetDisplay(0), m_ScaleFactor(1.0f), m_ReferencePixelsPerUnit(100.0f),
      m_ParentCanvas(nullptr), m_NestedCanvases(kMemRenderer), m_SortIndex(0.0f), m_SortingLayerValue(0),
      m_HierarchyBoundsDirty(1)
{
    // The batch source points into this same object, so a canvas must stay at its address and
    // cannot be copied byte by byte.
    m_BatchSource.batchData = &m_BatchData;
}

Canvas::~Canvas()
{
    // A canvas destroyed while listed (its disable did not run) leaves no
    // pointer to itself behind.
    if (CanvasManager* manager = GetCanvasManagerPtr())
    {
        manager->RemoveSortingRoot(*this);
        manager->ForgetCanvas(*this);
    }
    // RemoveFromNestedOf does nothing when the canvas is not in the list, so this also holds for a
    // canvas that has a parent but overrides sorting.
    if (m_ParentCanvas != nullptr)
        RemoveFromNestedOf(*m_ParentCanvas);
    for (Canvas* nested : m_NestedCanvases)
        nested->m_ParentCanvas = nullptr;
    m_BatchData.Release();
    m_BatchSource.Free();
}

// The order of these calls is the serialized layout, so a field cannot be moved or inserted
// without changing the format. The scale factor and the reference pixels per unit are not part of
// it: a loaded canvas starts with the constructor's 1 and 100 until a setter changes them.
template <class TransferFunction> void Canvas::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    CanvasCameraReference camera{&m_Camera};
    transfer.Transfer(camera, "m_Camera", kCameraMetaFlags);
    transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
    transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
    transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
    transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
    transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kSortingMetaFlags);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kSortingMetaFlags);
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay", kSortingMetaFlags);
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(Canvas)

// ---- The canvas chain ---------------------------------------------------------

Canvas& Canvas::GetRootCanvas()
{
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

const Canvas& Canvas::GetRootCanvas() const
{
    // The walk only reads parent links, so casting const away changes nothing; the result is
    // handed back as const.
    return const_cast<Canvas*>(this)->GetRootCanvas();
}

Canvas& Canvas::GetSortingRoot()
{
    Canvas* canvas = this;
    // Stops at the first canvas upwards, this one included, that overrides sorting or has no
    // parent. With root A, overriding B below it and plain C below B, C yields B, while
    // GetRootCanvas yields A.
    while (canvas->m_ParentCanvas != nullptr && !canvas->m_OverrideSorting)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

const Canvas& Canvas::GetSortingRoot() const
{
    return const_cast<Canvas*>(this)->GetSortingRoot();
}

Camera* Canvas::GetCamera() const
{
    // The reference is resolved on every call, so a camera that was destroyed since the last call
    // gives null and no stale pointer. Derived camera classes are accepted.
    Object* object = DereferenceInstanceID(GetRootCanvas().m_Camera.GetInstanceID());
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), Camera::kClassID))
        return nullptr;
    return static_cast<Camera*>(object);
}

int Canvas::GetRenderMode() const
{
    const Canvas& root = GetRootCanvas();
    // Only the answer falls back to overlay; the stored mode stays, so the canvas is a camera
    // canvas again as soon as the reference resolves. Callers that get kScreenSpaceCamera here can
    // rely on GetCamera being non-null at that moment.
    if (root.m_RenderMode == kScreenSpaceCamera && GetCamera() == nullptr)
        return kScreenSpaceOverlay;
    return root.m_RenderMode;
}

bool Canvas::GetPixelPerfect() const
{
    // Climbs like GetSortingRoot but tests the pixel-perfect override, so the two walks can end at
    // different canvases.
    const Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr && !canvas->m_OverridePixelPerfect)
        canvas = canvas->m_ParentCanvas;
    return canvas->m_PixelPerfect;
}

int Canvas::GetRenderOrder() const
{
    CanvasManager* manager = GetCanvasManagerPtr();
    if (manager == nullptr)
        return 0;
    const int index = manager->IndexOfSortingRoot(*this);
    // A canvas that is not listed sorts behind the listed ones: with three roots in the list it
    // gets 3.
    return index >= 0 ? index : static_cast<int>(manager->GetSortingRoots().size());
}

RectTransform* Canvas::GetRectTransform() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? DynamicCastToRectTransform(gameObject->GetTransformPtr()) : nullptr;
}

void Canvas::RemoveFromNestedOf(Canvas& parent)
{
    dynamic_array<Canvas*>& nested = parent.m_NestedCanvases;
    dynamic_array<Canvas*>::iterator found = std::find(nested.begin(), nested.end(), this);
    if (found == nested.end())
        return;
    nested.erase(found);
    // Raised only when the canvas was really in the list, because the parent's gathered elements
    // hold a placeholder for each nested canvas.
    parent.RaiseBatchFlags(kCanvasBatchRegather);
}

// Finds the nearest canvas above that is added to the manager and moves this canvas to the list
// that fits. The steps depend on order: bounds are dirtied and the old list is left while
// m_ParentCanvas still names the old parent, then the link is changed, then the new list is
// joined.
void Canvas::FindParentCanvas()
{
    Canvas* found = nullptr;
    GameObject* from = GetGameObjectPtr();
    while (from != nullptr)
    {
        Transform* parent = from->GetTransform().GetParent();
        if (parent == nullptr || parent->GetGameObjectPtr() == nullptr)
            break;
        Component* candidate = FindComponentInParentsByExactClassID(parent->GetGameObject(), kClassID);
        if (candidate == nullptr)
            break;
        Canvas* canvas = static_cast<Canvas*>(candidate);
        if (canvas->IsAddedToManager())
        {
            found = canvas;
            break;
        }
        // This canvas is not added to the manager, so the search goes on above it. With A enabled,
        // B disabled and C below B, C skips B and takes A as its parent.
        from = canvas->GetGameObjectPtr();
    }
    // An unchanged parent ends the work here, so repeated hierarchy messages neither touch the
    // lists nor raise flags.
    if (found == m_ParentCanvas)
        return;

    // The old chain can be reached only through the old link, so it must be dirtied before
    // m_ParentCanvas is overwritten.
    if (m_ParentCanvas != nullptr)
        SetHierarchyBoundsDirtyUpwards();
    if (found != nullptr)
        found->SetHierarchyBoundsDirtyUpwards();

    CanvasManager& manager = GetCanvasManager();
    // Having no parent or overriding sorting means being in the sorting-root list, otherwise in
    // the parent's nested list. The same test, made with the old link here and the new one below,
    // picks the list to leave and the list to join.
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
        manager.RemoveSortingRoot(*this);
    else
        RemoveFromNestedOf(*m_ParentCanvas);

    m_ParentCanvas = found;
    if (found == nullptr || m_OverrideSorting)
    {
        manager.AddSortingRoot(*this);
    }
    else
    {
        found->m_NestedCanvases.push_back(this);
        found->RaiseBatchFlags(kCanvasBatchRegather);
    }
    UpdateCanvasMatrix();
}

void Canvas::SendHierarchyMessage()
{
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        MessageData data;
        gameObject->GetTransform().DispatchMessageToHierarchy(kOnCanvasHierarchyChanged, data);
    }
}

void Canvas::SendDimensionsChangeToHierarchy()
{
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        MessageData data;
        gameObject->GetTransform().DispatchMessageToHierarchy(kOnRectTransformDimensionsChange, data);
    }
}

void Canvas::RefreshSortingLayerValue()
{
    TagManager* tags = GetTagManagerPtr();
    // Without a tag manager the value is 0. The result is cached so that DrawsBefore can compare
    // layers without a lookup for each comparison.
    const int32_t value =
        tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(static_cast<uint32_t>(m_SortingLayerID)) : 0;
    m_SortingLayerValue = static_cast<int16_t>(value);
}

// ---- Life cycle ---------------------------------------------------------------

void Canvas::AwakeAfterLoad(int awakeMode)
{
    Behaviour::AwakeAfterLoad(awakeMode);
    RaiseBatchFlags(kCanvasBatchRebuildAndRegather);
    // Only modes 0 and 4 pass this test. Mode 5 leaves 1 after the mask and skips the refit, yet
    // still refreshes the sorting layer value below.
    if ((awakeMode & ~4) == 0 && IsAddedToManager())
    {
        UpdateCanvasRectTransform(true);
        SendDimensionsChangeToHierarchy();
    }
    if ((awakeMode & (1 | 4 | 8)) != 0)
        RefreshSortingLayerValue();
}

void Canvas::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // The rect size is a division by the scale factor, so zero and negative values are raised to a
    // small positive one.
    if (m_ScaleFactor < kMinimumCheckedScaleFactor)
        m_ScaleFactor = kMinimumCheckedScaleFactor;
    CanvasManager* manager = GetCanvasManagerPtr();
    if (manager != nullptr && m_ParentCanvas != nullptr)
    {
        // A transfer writes m_OverrideSorting directly, without the list changes
        // SetOverrideSorting makes. The flag is therefore compared with the actual membership, and
        // the canvas is moved when the two disagree.
        const bool nested = ContainsCanvas(m_ParentCanvas->m_NestedCanvases, *this);
        if (nested && m_OverrideSorting)
        {
            RemoveFromNestedOf(*m_ParentCanvas);
            manager->AddSortingRoot(*this);
        }
        else if (!nested && !m_OverrideSorting)
        {
            m_ParentCanvas->m_NestedCanvases.push_back(this);
            m_ParentCanvas->RaiseBatchFlags(kCanvasBatchRegather);
            manager->RemoveSortingRoot(*this);
        }
    }
    if (manager != nullptr && GetRenderMode() == kScreenSpaceOverlay)
        manager->SortSortingRoots();
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        // Also true when the game object has a transform of another kind, since the lookup returns
        // null for anything but a rect transform.
        if (GetRectTransform() == nullptr)
            AddComponent(*gameObject, RectTransform::kClassID, nullptr);
    }
    SendHierarchyMessage();
    RaiseBatchFlags(kCanvasBatchRebuildAndRegather);
}

void Canvas::CleanupBeforeDestroy()
{
    // Batch data goes first, then the source is reset and the manager drops the canvas, all before
    // the base class does its own cleanup.
    ReleaseBatchData();
    m_BatchSource.Reset();
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->ForgetCanvas(*this);
    Behaviour::CleanupBeforeDestroy();
}

void Canvas::ReleaseBatchData()
{
    m_BatchData.Release();
    RaiseBatchFlags(kCanvasBatchRebuildAndRegather);
}

void Canvas::AddToManager()
{
    // Listed as a root first, which is right for a canvas without a parent. If the message below
    // finds one, FindParentCanvas takes the canvas out again unless it overrides sorting; if none
    // is found it returns early and this entry stands.
    GetCanvasManager().AddSortingRoot(*this);
    // Finds the parent (this canvas's own handler) and re-finds the canvases below.
    SendHierarchyMessage();
    UpdateCanvasMatrix();
    RaiseBatchFlags(kCanvasBatchRebuildAndRegather);
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->RaiseBatchFlags(kCanvasBatchRebuildAndRegather);
}

void Canvas::RemoveFromManager()
{
    CanvasManager& manager = GetCanvasManager();
    // Uses the same membership test as FindParentCanvas, so it must run before m_ParentCanvas is
    // cleared.
    if (m_ParentCanvas != nullptr && !m_OverrideSorting)
        RemoveFromNestedOf(*m_ParentCanvas);
    else
        manager.RemoveSortingRoot(*this);
    // Sent after leaving the list, so the regather walk over the sorting roots no longer reaches
    // this canvas, while the canvases below look for a parent again.
    SendHierarchyMessage();
    m_ParentCanvas = nullptr;
    m_BatchSource.Free();
}

// ---- Setters ------------------------------------------------------------------

void Canvas::SetRenderMode(int mode)
{
    Canvas& root = GetRootCanvas();
    // Compares with the stored mode and not the one in effect, so a camera canvas that currently
    // acts as an overlay can still be switched to overlay for good.
    if (root.m_RenderMode == mode)
        return;
    root.m_RenderMode = mode;
    root.UpdateCanvasRectTransform(true);
}

void Canvas::SetCamera(Camera* camera)
{
    Canvas& root = GetRootCanvas();
    const int32_t instanceID = camera != nullptr ? camera->GetInstanceID() : 0;
    if (root.m_Camera.GetInstanceID() != instanceID)
        root.m_Camera.SetInstanceID(instanceID);
}

void Canvas::SetScaleFactor(float scaleFactor)
{
    Canvas& root = GetRootCanvas();
    // Tested before the clamp, because std::max with NaN as its first argument returns NaN, and
    // NaN would also pass the equality test below.
    if (std::isnan(scaleFactor))
        return;
    scaleFactor = std::max(scaleFactor, kMinimumScale);
    if (scaleFactor == root.m_ScaleFactor)
        return;
    root.m_ScaleFactor = scaleFactor;
    root.UpdateCanvasRectTransform(true);
    // The rect's size in canvas units depends on the scale factor, so the objects below are told
    // that their dimensions may have changed.
    root.SendDimensionsChangeToHierarchy();
}

void Canvas::SetReferencePixelsPerUnit(float pixelsPerUnit)
{
    Canvas& root = GetRootCanvas();
    // A NaN would be stored (it differs from everything) and spoil every
    // graphic's size; it is ignored like a NaN scale factor.
    if (std::isnan(pixelsPerUnit))
        return;
    pixelsPerUnit = std::max(pixelsPerUnit, kMinimumScale);
    if (pixelsPerUnit == root.m_ReferencePixelsPerUnit)
        return;
    root.m_ReferencePixelsPerUnit = pixelsPerUnit;
    root.SendDimensionsChangeToHierarchy();
}

void Canvas::SetOverrideSorting(bool overrideSorting)
{
    // On a canvas without a parent the call is ignored and the flag is not stored; such a canvas
    // is a sorting root in any case.
    if (m_ParentCanvas == nullptr || m_OverrideSorting == overrideSorting)
        return;
    m_OverrideSorting = overrideSorting;
    CanvasManager& manager = GetCanvasManager();
    if (overrideSorting)
    {
        RemoveFromNestedOf(*m_ParentCanvas);
        manager.AddSortingRoot(*this);
    }
    else
    {
        m_ParentCanvas->m_NestedCanvases.push_back(this);
        m_ParentCanvas->RaiseBatchFlags(kCanvasBatchRegather);
        manager.RemoveSortingRoot(*this);
    }
    // The lists are already consistent here. The message makes every sorting root and its nested
    // canvases regather, while this canvas's own parent search ends early because its parent has
    // not changed.
    SendHierarchyMessage();
    UpdateCanvasMatrix();
}

void Canvas::SetSortingOrder(int order)
{
    // The order in effect comes from the sorting root, so a nested canvas that does not override
    // sorting keeps its stored value untouched.
    if (m_ParentCanvas != nullptr && !m_OverrideSorting)
        return;
    m_SortingOrder = static_cast<int16_t>(order);
    CanvasManager* manager = GetCanvasManagerPtr();
    if (manager != nullptr && GetRenderMode() == kScreenSpaceOverlay)
        manager->SortSortingRoots();
}

void Canvas::SetSortingLayerID(int uniqueID)
{
    // DrawsBefore does not compare layers for overlay canvases, and a nested canvas without
    // override takes its layer from the sorting root, so both cases are ignored.
    if (GetRenderMode() == kScreenSpaceOverlay || (m_ParentCanvas != nullptr && !m_OverrideSorting))
        return;
    TagManager* tags = GetTagManagerPtr();
    // ID 0 is accepted even without a tag manager. Any other ID that cannot be confirmed is
    // replaced by 0.
    const bool known = uniqueID == 0 || (tags != nullptr &&
                                         tags->IsSortingLayerUniqueIDValid(static_cast<uint32_t>(uniqueID)));
    if (!known)
        uniqueID = 0;
    if (uniqueID == m_SortingLayerID)
        return;
    m_SortingLayerID = uniqueID;
    RefreshSortingLayerValue();
}

// ---- The rect transform -------------------------------------------------------

void Canvas::UpdateCanvasRectTransform(bool place)
{
    RectTransform* rect = GetRectTransform();
    uint32_t mask = 0;
    if (rect != nullptr)
    {
        // World-space and nested canvases keep the rect their owner set. The driving mark is
        // cleared only if this canvas holds it, so another driver is left alone.
        if (m_RenderMode >= kWorldSpace || m_ParentCanvas != nullptr)
        {
            if (rect->GetDrivingObject() == this)
                rect->SetDrivingObject(nullptr);
        }
        else
        {
            rect->SetDrivingObject(this);
            rect->SetDrivenPropertyMask(0xFFFFFFFFu);
            rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
            rect->SetAnchorMax(Vector2f(0.0f, 0.0f));
            rect->SetPivot(Vector2f(0.5f, 0.5f));

            const int mode = GetRenderMode();
            float width = 0.0f;
            float height = 0.0f;
            float scale = m_ScaleFactor;
            if (mode == kScreenSpaceCamera)
            {
                // The dereference relies on GetRenderMode, which reports this mode only when
                // GetCamera returns a camera.
                const Camera& camera = *GetCamera();
                const Rectf pixels = camera.GetPixelRect();
                width = pixels.width;
                height = pixels.height;
                scale = WorldSizeOfOnePixel(camera, m_PlaneDistance, height) * m_ScaleFactor;
            }
            else if (const ScreenManager* screen = GetScreenManagerPtr())
            {
                width = static_cast<float>(screen->GetWidth());
                height = static_cast<float>(screen->GetHeight());
            }

            // The size is in canvas units and the scale brings it back to pixels. An overlay on a
            // 1920 by 1080 screen with scale factor 2 gets size 960 by 540, local scale 2 and
            // anchored position (960, 540). In camera mode the scale is also multiplied by the
            // world size of a pixel.
            const Vector2f size(width / m_ScaleFactor, height / m_ScaleFactor);
            if (!(size.x == rect->GetSizeDelta().x && size.y == rect->GetSizeDelta().y))
                rect->SetSizeDelta(size);

            const Vector3f& localScale = rect->GetLocalScale();
            if (localScale.x != scale || localScale.y != scale || localScale.z != scale)
            {
                // The deferred setter and the no-notify setters below go with the mask: each
                // change adds its bit, and one message at the end reports them together.
                rect->SetLocalScaleDeferred(Vector3f(scale, scale, scale));
                mask |= kScaleChanged;
            }

            if (mode == kScreenSpaceCamera)
            {
                // With place false the size and scale are still updated but the canvas is not
                // moved, leaving the placement to a separate call of PlaceCanvasInFrontOfCamera.
                if (place)
                    mask |= PlaceCanvasInFrontOfCamera();
            }
            else
            {
                rect->SetAnchoredPosition(Vector2f(width * 0.5f, height * 0.5f));
                if (rect->GetRotation() != Quaternionf::identity())
                {
                    rect->SetRotationNoNotify(Quaternionf::identity());
                    mask |= kRotationChanged;
                }
            }
        }
        if (mask != 0)
            rect->SendTransformChanged(mask);
    }
    // By index: a nested canvas's update may change the list.
    for (size_t i = 0; i < m_NestedCanvases.size(); ++i)
        m_NestedCanvases[i]->UpdateCanvasRectTransform(true);
}

uint32_t Canvas::PlaceCanvasInFrontOfCamera()
{
    if (m_ParentCanvas != nullptr || GetRenderMode() != kScreenSpaceCamera)
        return 0;
    RectTransform* rect = GetRectTransform();
    if (rect == nullptr)
        return 0;
    const Transform& cameraTransform = GetCamera()->GetGameObject().GetTransform();
    // If the camera hangs below the canvas, moving the canvas would move the camera too and the
    // target would shift on every call, so nothing is placed.
    if (cameraTransform.IsChildOf(*rect))
        return 0;
    Vector3f cameraPosition;
    Quaternionf cameraRotation;
    cameraTransform.GetPositionAndRotation(cameraPosition, cameraRotation);
    // The point lies m_PlaneDistance along the camera's own forward axis. An unrotated camera at
    // (0, 1, -10) with distance 100 puts the canvas at (0, 1, 90).
    const Vector3f target =
        cameraPosition + RotateVectorByQuat(cameraRotation, Vector3f(0.0f, 0.0f, m_PlaneDistance));
    uint32_t mask = 0;
    if (rect->GetPosition() != target)
    {
        rect->SetPositionNoNotify(target);
        mask |= kPositionChanged;
    }
    if (rect->GetRotation() != cameraRotation)
    {
        rect->SetRotationNoNotify(cameraRotation);
        mask |= kRotationChanged;
    }
    return mask;
}

// ---- Batching support ---------------------------------------------------------

void Canvas::UpdateCanvasMatrix()
{
    // The matrix is always that of the root, so nested canvases share one space with it. When the
    // root has no game object the previous matrix stays.
    if (GameObject* gameObject = GetRootCanvas().GetGameObjectPtr())
        m_BatchSource.canvasMatrix = gameObject->GetTransform().GetWorldToLocalMatrix();
    // Only a canvas with a parent raises flags here: its content can shift within the root's
    // space, while a root's own matrix follows the root itself.
    if (m_ParentCanvas != nullptr)
        RaiseBatchFlags(kCanvasBatchRebuildAndRegather);
}

const MinMaxAABB& Canvas::GetHierarchyBounds()
{
    if (m_HierarchyBoundsDirty != 0)
    {
        // The batch work must be finished before its bounds are read; otherwise an unfinished
        // result would be cached until the next dirtying.
        WaitForCanvasBatches(m_BatchData);
        m_HierarchyBounds = m_BatchData.bounds;
        // Only the nested list is visited, so a child canvas that overrides sorting does not
        // enlarge these bounds.
        for (Canvas* nested : m_NestedCanvases)
        {
            const MinMaxAABB& bounds = nested->GetHierarchyBounds();
            m_HierarchyBounds.m_Min = min(m_HierarchyBounds.m_Min, bounds.m_Min);
            m_HierarchyBounds.m_Max = max(m_HierarchyBounds.m_Max, bounds.m_Max);
        }
        m_HierarchyBoundsDirty = 0;
    }
    return m_HierarchyBounds;
}

void Canvas::SetHierarchyBoundsDirtyUpwards()
{
    // Every ancestor caches bounds that include this canvas's chain, so the mark has to climb to
    // the root and does not stop at one already dirty.
    for (Canvas* canvas = this; canvas != nullptr; canvas = canvas->m_ParentCanvas)
        canvas->m_HierarchyBoundsDirty = 1;
}

bool Canvas::DrawsBefore(const Canvas& a, const Canvas& b)
{
    // Layers decide first, except for overlay canvases; order comes next and the sort index last.
    // Canvases that share a sorting root have the same order, so among them the index usually
    // decides.
    if (a.GetRenderMode() != kScreenSpaceOverlay && a.m_SortingLayerValue != b.m_SortingLayerValue)
        return a.m_SortingLayerValue < b.m_SortingLayerValue;
    const int orderA = a.GetSortingOrder();
    const int orderB = b.GetSortingOrder();
    if (orderA != orderB)
        return orderA < orderB;
    // An index of -1 sorts last. For a = 3 and b = -1 the plain comparison is false but the last
    // test makes a draw first; for two -1 values both directions are false, as a strict ordering
    // requires.
    if (a.m_SortIndex == -1.0f)
        return false;
    return a.m_SortIndex < b.m_SortIndex || b.m_SortIndex == -1.0f;
}

void Canvas::SortNestedCanvases()
{
    // The stable sort keeps canvases that compare equal in their present order, so repeated
    // sorting does not swap them.
    std::stable_sort(m_NestedCanvases.begin(), m_NestedCanvases.end(),
                     [](const Canvas* a, const Canvas* b) { return DrawsBefore(*a, *b); });
}

float Canvas::GetInheritedAlpha() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return 1.0f;
    if (m_ParentCanvas == nullptr || m_ParentCanvas->GetGameObjectPtr() == nullptr)
        return GetInheritedCanvasGroupAlpha(gameObject->GetTransform(), nullptr, 1.0f);
    // The walk stops at the parent canvas's transform and takes the parent's own result as its
    // starting value, recursing up to the root. Groups multiplying to 0.5 below a parent with 0.8
    // give 0.4.
    return GetInheritedCanvasGroupAlpha(gameObject->GetTransform(),
                                        &m_ParentCanvas->GetGameObject().GetTransform(),
                                        m_ParentCanvas->GetInheritedAlpha());
}

// ---- Messages -----------------------------------------------------------------

void Canvas::OnTransformChanged(uint32_t changeMask)
{
    if (!IsAddedToManager())
        return;
    // Runs before the sibling test, so that when both bits are set the regather flag goes to the
    // new parent and not the old one.
    if ((changeMask & kParentChanged) != 0)
        FindParentCanvas();
    if ((changeMask & kSiblingOrderChanged) != 0 && m_ParentCanvas != nullptr)
        m_ParentCanvas->RaiseBatchFlags(kCanvasBatchRegather);
    MarkCanvasMoved(GetGameObject().GetTransform(), *this);
    UpdateCanvasMatrix();
}

void Canvas::OnCanvasHierarchyChanged()
{
    if (CanvasManager* manager = GetCanvasManagerPtr())
    {
        // A local struct gives the recursion a name while keeping access to the private nested
        // list. An overriding canvas is absent from its parent's nested list but is itself a
        // sorting root, so the loop over the roots still reaches it.
        struct Regather
        {
            static void Raise(Canvas& canvas)
            {
                canvas.RaiseBatchFlags(kCanvasBatchRegather);
                for (Canvas* nested : canvas.m_NestedCanvases)
                    Raise(*nested);
            }
        };
        for (Canvas* root : manager->GetSortingRoots())
            Regather::Raise(*root);
    }
    if (IsAddedToManager())
        FindParentCanvas();
}

// ---- Class --------------------------------------------------------------------

Material* Canvas::GetDefaultCanvasMaterial()
{
    Object* cached = DereferenceInstanceID(s_DefaultCanvasMaterial.GetInstanceID());
    if (cached != nullptr && IsDerivedFrom(cached->GetClassID(), Material::kClassID))
        return static_cast<Material*>(cached);
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("UI/Default") : nullptr;
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    // A null result is not cached, so a later request tries to find a shader again.
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(*shader, 61);
    material->SetName("Default UI Material");
    s_DefaultCanvasMaterial = material;
    return material;
}

void Canvas::RegisterClass()
{
    RegisterBaseClassIfNeeded(Behaviour::kClassID);
    RegisterObjectClass(kClassID, Behaviour::kClassID, "Canvas", sizeof(Canvas),
                        &ProduceObjectOfClass<Canvas>, false);
}

void Canvas::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, kMessageParameterInt);
    RegisterMessageHandler(kClassID, kOnCanvasHierarchyChanged, &HandleCanvasHierarchyChanged,
                           kMessageParameterNone);
    // The manager is created before the hooks that forward to it are set.
    CreateCanvasManager();
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.CanvasUpdateAll = &UpdateCanvasRectTransformsHook;
    hooks.CanvasCameraSpaceUpdate = &PlaceScreenSpaceCameraCanvasesHook;
    InstallCanvasDrawing();
}

void Canvas::CleanupClass()
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    // A hook is cleared only if it still holds this file's function, so one installed by someone
    // else in the meantime survives. The manager is destroyed last, after nothing set here can
    // call into it.
    if (hooks.CanvasUpdateAll == &UpdateCanvasRectTransformsHook)
        hooks.CanvasUpdateAll = nullptr;
    if (hooks.CanvasCameraSpaceUpdate == &PlaceScreenSpaceCameraCanvasesHook)
        hooks.CanvasCameraSpaceUpdate = nullptr;
    UninstallCanvasDrawing();
    DestroyCanvasManager();
}

Canvas* DynamicCastToCanvas(Object* object)
{
    return object != nullptr && object->GetClassID() == Canvas::kClassID ? static_cast<Canvas*>(object)
                                                                         : nullptr;
}
} // namespace UI
