/*
 * Clips a set of registered elements to the intersection of this mask's rect with those of the
 * rect masks above it. Elements enter and leave through AddClipTarget and RemoveClipTarget, and
 * UpdateClipping pushes the rect and the cull state to them. The last computed rect and its
 * validity are kept, so unchanged rects are not applied again and a newly added element can be
 * clipped at once. The list of masks above is cached in maskChain and collected again only while
 * maskChainStale is set.
 */
#include "managed/UI/Masking/RectMask2D.h"

#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/UI/Graphics/ClipperRegistry.h"
#include "managed/UI/Masking/MaskHierarchy.h"
#include "managed/UI/UIObjectPool.h"

namespace OrvexEngine
{
using zembla::Ref;
using CanvasListPool = UIListPool<Ref<Canvas>>;

namespace
{
bool SameRect(const Rect& a, const Rect& b)
{
    // The comparison is exact, so even a tiny movement counts as a change and is pushed to the
    // targets.
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

int32_t IndexOf(RectMask2D::ClippableList* list, const Ref<IClippable>& clippable)
{
    const int32_t count = list->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        // Compares object identity, so the same element is recognised through whichever interface
        // reference it arrives.
        if (list->get_Item(i).AsObject() == clippable.AsObject())
            return i;
    }
    return -1;
}

Ref<IClipper> AsClipper(RectMask2D* mask)
{
    return Ref<IClipper>::FromObject(mask);
}
} // namespace

void RectMask2D::EnsureMade()
{
    // Each member is created only if absent, so repeated calls are cheap and keep existing
    // contents. Methods call this first and therefore work even before OnEnable has run.
    if (canvasRectCalculator.IsNull())
        canvasRectCalculator = zembla::New<CanvasRectCalculator>();
    if (clipTargets.IsNull())
        clipTargets = zembla::New<ClippableList>();
    if (maskChain.IsNull())
        maskChain = zembla::New<RectMaskList>();
}

Ref<RectTransform> RectMask2D::get_rectTransform()
{
    if (m_RectTransform.IsNull())
        m_RectTransform = Ref<RectTransform>(GetComponent<RectTransform>());
    return m_RectTransform;
}

Ref<Canvas> RectMask2D::FindCanvas()
{
    Ref<ManagedList<Canvas>> canvases = CanvasListPool::Get();
    get_gameObject()->GetComponentsInParent(false, canvases.Get());
    // The first listed canvas is taken out before the list goes back to the pool, since the list
    // may be handed to another user after that.
    Ref<Canvas> canvas = canvases->get_Count() > 0 ? canvases->get_Item(0) : Ref<Canvas>();
    CanvasListPool::Release(canvases);
    return canvas;
}

Rect RectMask2D::get_rectInCanvas()
{
    EnsureMade();
    Ref<Canvas> canvas = FindCanvas();
    Ref<RectTransform> rect = get_rectTransform();
    // An all-zero rect has no area, so a mask that cannot be measured makes the clip rect of any
    // chain containing it invalid.
    if (canvas.IsNull() || !OrvexEngine::Object::op_Implicit(rect.Get()))
        return Rect(0.0f, 0.0f, 0.0f, 0.0f);
    return canvasRectCalculator->ComputeCanvasRect(rect, canvas);
}

void RectMask2D::AddClipTarget(Ref<IClippable> clippable)
{
    if (clippable.IsNull())
        return;
    EnsureMade();
    if (IndexOf(clipTargets.Get(), clippable) < 0)
        clipTargets->Add(clippable);
    // Without a canvas there is no clip rect yet: nothing is clipped or culled.
    if (FindCanvas().IsNull())
        return;
    // UpdateClipping applies the rect only when it changes, so a new target has to receive the
    // current one here.
    clippable->ApplyClipRect(lastClipRect, lastClipRectValid);
    clippable->UpdateCulling(lastClipRect, lastClipRectValid);
}

void RectMask2D::RemoveClipTarget(Ref<IClippable> clippable)
{
    if (clippable.IsNull())
        return;
    EnsureMade();
    // Done whether or not the element is in the list, so an element whose mask has already emptied
    // its list still gets its clipping turned off.
    clippable->ApplyClipRect(Rect(0.0f, 0.0f, 0.0f, 0.0f), false);
    const int32_t index = IndexOf(clipTargets.Get(), clippable);
    if (index >= 0)
        clipTargets->RemoveAt(index);
}

void RectMask2D::UpdateClipping()
{
    EnsureMade();
    // No canvas on the object or above it: the canvas rect cannot be computed.
    if (FindCanvas().IsNull())
        return;
    // OnEnable and the two hierarchy callbacks set the flag. The walk is put off until here, so
    // several changes between two updates cost one collection.
    if (maskChainStale)
    {
        MaskHierarchy::CollectRectMasks(Ref<RectMask2D>(this), maskChain);
        maskChainStale = false;
    }
    bool valid = false;
    const Rect clipRect = ClipRectMath::ComputeClipRect(maskChain.Get(), &valid);
    const int32_t count = clipTargets->get_Count();
    // Validity needs no separate comparison: an invalid result is all zero, while a valid one has
    // a positive width and height.
    if (!SameRect(clipRect, lastClipRect))
    {
        for (int32_t i = 0; i < count; ++i)
            clipTargets->get_Item(i)->ApplyClipRect(clipRect, valid);
        lastClipRect = clipRect;
        lastClipRectValid = valid;
    }
    // Culling runs even when the rect is unchanged, because the targets themselves may have moved.
    // The count is read on each pass, so the loop stays in bounds if a target is removed
    // meanwhile.
    for (int32_t i = 0; i < clipTargets->get_Count(); ++i)
        clipTargets->get_Item(i)->UpdateCulling(lastClipRect, lastClipRectValid);
}

bool RectMask2D::AcceptsRaycastAt(Vector2 screenPoint, Ref<Camera> eventCamera)
{
    // As with Mask, a disabled component lets every point through.
    if (!get_isActiveAndEnabled())
        return true;
    return RectTransformUtility::RectangleContainsScreenPoint(get_rectTransform(), screenPoint, eventCamera);
}

void RectMask2D::OnEnable()
{
    EnsureMade();
    // The chain was emptied on disable and the hierarchy may have changed since, so it has to be
    // collected again.
    maskChainStale = true;
    ClipperRegistry::Register(AsClipper(this));
    MaskHierarchy::BroadcastRectMaskChange(Ref<Component>(this));
}

void RectMask2D::OnDisable()
{
    EnsureMade();
    // The lists are emptied before the broadcast. Descendants then search for their rect mask
    // again and can register with another one.
    clipTargets->Clear();
    maskChain->Clear();
    ClipperRegistry::Unregister(AsClipper(this));
    MaskHierarchy::BroadcastRectMaskChange(Ref<Component>(this));
}

void RectMask2D::OnTransformParentChanged()
{
    // A new parent can bring different rect masks above this one. Only the flag is set, and the
    // next UpdateClipping does the walk.
    maskChainStale = true;
}

void RectMask2D::OnCanvasHierarchyChanged()
{
    maskChainStale = true;
}

namespace
{
zembla::Object* RequiresRectTransform()
{
    return zembla::New<RequiresComponentsAttribute>(Ref<zembla::SystemType>(TypeOf<RectTransform>()))
        .AsObject();
}
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<RectMask2D>& c)
{
    using R = RectMask2D;
    c.Name("OrvexEngine.UI", "RectMask2D").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Attribute<ComponentMenuAttribute>("UI/2D Rect Mask");
    c.Attribute<RequiresComponentsAttribute>(&RequiresRectTransform);
    c.Attribute<SingleInstanceAttribute>();
    c.Attribute<RunInEditModeAttribute>();
    c.Implements<IClipper>();
    c.Implements<IRaycastLocationFilter>();
    ZEMBLA_FIELD(c, R, canvasRectCalculator, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, R, m_RectTransform, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, R, clipTargets, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, R, maskChainStale, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, R, maskChain, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, R, lastClipRect, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, R, lastClipRectValid, zembla::kFieldAttrPrivate);
    constexpr uint32_t kPublic = zembla::kMethodAttrPublic;
    constexpr uint32_t kVirtual = zembla::kMethodAttrVirtual;
    c.Method<&R::get_rectTransform>("get_rectTransform", kPublic | zembla::kMethodAttrSpecialName);
    c.Method<&R::get_rectInCanvas>("get_rectInCanvas", kPublic | zembla::kMethodAttrSpecialName);
    c.Method<&R::AddClipTarget>("AddClipTarget", kPublic);
    c.Method<&R::RemoveClipTarget>("RemoveClipTarget", kPublic);
    // These two are virtual because they implement interface methods, UpdateClipping for IClipper
    // and AcceptsRaycastAt for IRaycastLocationFilter.
    c.Method<&R::UpdateClipping>("UpdateClipping", kPublic | kVirtual);
    c.Method<&R::AcceptsRaycastAt>("AcceptsRaycastAt", kPublic | kVirtual);
    c.Method<&R::OnEnable>("OnEnable", zembla::kMethodAttrFamily | kVirtual);
    c.Method<&R::OnDisable>("OnDisable", zembla::kMethodAttrFamily | kVirtual);
    c.Method<&R::OnTransformParentChanged>("OnTransformParentChanged", zembla::kMethodAttrFamily | kVirtual);
    c.Method<&R::OnCanvasHierarchyChanged>("OnCanvasHierarchyChanged", zembla::kMethodAttrFamily | kVirtual);
}
ZEMBLA_REGISTER(RectMask2D);
} // namespace OrvexEngine
