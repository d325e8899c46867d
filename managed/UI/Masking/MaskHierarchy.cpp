/*
 * Walks the transform hierarchy to answer which masks affect an element, and tells descendants
 * when that answer may have changed. Stencil masking uses FindSortingRoot to find where counting
 * ends and ComputeStencilDepth to count up to there. Rect clipping uses FindParentRectMask to find
 * the mask an element belongs to and CollectRectMasks to list the masks whose rects are
 * intersected. The class holds no state. Temporary component lists are borrowed from a pool, and
 * each one has to be released on every path out after it was taken.
 */
#include "managed/UI/Masking/MaskHierarchy.h"

#include "Runtime/Foundation/Utilities/CachedDynamicCast.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/UI/Graphics/Graphic.h"
#include "managed/UI/Masking/Mask.h"
#include "managed/UI/Masking/RectMask2D.h"
#include "managed/UI/UIObjectPool.h"

namespace OrvexEngine
{
using zembla::Ref;
using ComponentListPool = UIListPool<Ref<Component>>;

namespace
{
bool CarriesCanvas(Transform* transform)
{
    return transform->GetComponent<Canvas>() != nullptr;
}

// The rect masks of a transform, in component order (component lists are
// the ones the engine fills).
RectMask2D* RectMaskAt(ManagedList<Component>* list, int32_t index)
{
    // The static cast is valid only because the callers fill the list with a query for RectMask2D.
    return static_cast<RectMask2D*>(list->get_Item(index).Get());
}

// The first alive, active rect mask on the transform, in component order.
RectMask2D* ActiveRectMaskOn(Transform* transform, ManagedList<Component>* list)
{
    // The caller lends the list so that one pooled list serves a whole walk. Reading starts at
    // index 0 on each transform, which relies on GetComponents replacing the previous contents.
    transform->GetComponents(TypeOf<RectMask2D>(), list);
    const int32_t count = list->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        RectMask2D* mask = RectMaskAt(list, i);
        if (OrvexEngine::Object::op_Implicit(mask) && mask->IsActive())
            return mask;
    }
    return nullptr;
}

template <bool kStencil> void Broadcast(const Ref<Component>& component)
{
    if (!OrvexEngine::Object::op_Implicit(component.Get()))
        return;
    GameObject* own = component->get_gameObject();
    Ref<ManagedList<Component>> components = ComponentListPool::Get();
    // Passing false leaves out components on inactive objects.
    own->GetComponentsInChildren(false, components.Get());
    const int32_t count = components->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Component* entry = components->get_Item(i).Get();
        // The list is a snapshot, and a refresh call made earlier in this loop may have destroyed
        // a later entry, so each one is tested right before use.
        if (!OrvexEngine::Object::op_Implicit(entry) || entry->get_gameObject() == own)
            continue;
        // The choice of interface is made at compile time. Entries that do not implement it yield
        // null from the cast and are passed over.
        if constexpr (kStencil)
        {
            if (auto* target = CachedDynamicCast<IMaskTarget>(entry))
                target->RefreshMasking();
        }
        else if (auto* clippable = CachedDynamicCast<IClippable>(entry))
            clippable->RefreshClipping();
    }
    ComponentListPool::Release(components);
}
} // namespace

void MaskHierarchy::BroadcastStencilChange(Ref<Component> component)
{
    Broadcast<true>(component);
}

void MaskHierarchy::BroadcastRectMaskChange(Ref<Component> component)
{
    Broadcast<false>(component);
}

Ref<Transform> MaskHierarchy::FindSortingRoot(Ref<Transform> start)
{
    if (!OrvexEngine::Object::op_Implicit(start.Get()))
        return Ref<Transform>();
    Transform* topmost = nullptr;
    for (Transform* t = start.Get(); OrvexEngine::Object::op_Implicit(t); t = t->get_parent())
    {
        Canvas* canvas = t->GetComponent<Canvas>();
        if (canvas == nullptr)
            continue;
        // The nearest overriding canvas ends the walk at once; other canvases are only remembered,
        // each replacing the one below it. With canvases on A, its child B and B's child C, a
        // start under C returns B if only B overrides sorting, and A if none does.
        if (canvas->get_overrideSorting())
            return Ref<Transform>(t);
        topmost = t;
    }
    return Ref<Transform>(topmost);
}

int32_t MaskHierarchy::ComputeStencilDepth(Ref<Transform> transform, Ref<Transform> stopAfter)
{
    // The stop has to be checked here as well, because the walk begins at the parent and would
    // otherwise pass the stop and run on to the root.
    if (transform.IsNull() || transform.Get() == stopAfter.Get())
        return 0;
    int32_t depth = 0;
    Ref<ManagedList<Component>> masks = ComponentListPool::Get();
    for (Transform* t = transform->get_parent(); OrvexEngine::Object::op_Implicit(t); t = t->get_parent())
    {
        t->GetComponents(TypeOf<Mask>(), masks.Get());
        const int32_t count = masks->get_Count();
        for (int32_t i = 0; i < count; ++i)
        {
            auto* mask = static_cast<Mask*>(masks->get_Item(i).Get());
            if (!OrvexEngine::Object::op_Implicit(mask) || !mask->IsActive())
                continue;
            Ref<Graphic> graphic = mask->get_graphic();
            // The stencil bit is written by drawing the mask's graphic, so a mask without an
            // active graphic adds no level.
            if (OrvexEngine::Object::op_Implicit(graphic.Get()) && graphic->IsActive())
            {
                ++depth;
                // One level per transform, however many masks it carries.
                break;
            }
        }
        // Tested after counting, so a mask on the stop transform itself is included. With masks on
        // the stop and on one panel between, the depth is 2. An empty stop lets the walk run to
        // the root.
        if (t == stopAfter.Get())
            break;
    }
    ComponentListPool::Release(masks);
    return depth;
}

Ref<RectMask2D> MaskHierarchy::FindParentRectMask(Ref<IClippable> clippable)
{
    if (clippable.IsNull())
        return Ref<RectMask2D>();
    RectTransform* own = clippable->get_rectTransform().Get();
    if (!OrvexEngine::Object::op_Implicit(own))
        return Ref<RectMask2D>();
    Ref<ManagedList<Component>> masks = ComponentListPool::Get();
    Ref<RectMask2D> found;
    // The search begins at the parent, so a rect mask on the clippable's own object is not its
    // clipper.
    for (Transform* t = own->get_parent(); OrvexEngine::Object::op_Implicit(t); t = t->get_parent())
    {
        if (RectMask2D* mask = ActiveRectMaskOn(t, masks.Get()))
        {
            found = Ref<RectMask2D>(mask);
            break;
        }
        // Tested after the mask lookup, so a rect mask on the same object as the canvas is still
        // found.
        if (CarriesCanvas(t))
            break;
    }
    ComponentListPool::Release(masks);
    return found;
}

void MaskHierarchy::CollectRectMasks(Ref<RectMask2D> rectMask, Ref<ManagedList<RectMask2D>> masks)
{
    // Cleared before the check below, so a dead rect mask leaves an empty list rather than the
    // previous chain. ComputeClipRect reports an empty list as invalid.
    masks->Clear();
    if (!OrvexEngine::Object::op_Implicit(rectMask.Get()))
        return;
    Ref<ManagedList<Component>> found = ComponentListPool::Get();
    // Unlike FindParentRectMask, this walk includes the starting transform, because a mask's own
    // rect is part of its clip rect.
    for (Transform* t = rectMask->get_transform(); OrvexEngine::Object::op_Implicit(t); t = t->get_parent())
    {
        t->GetComponents(TypeOf<RectMask2D>(), found.Get());
        const int32_t count = found->get_Count();
        for (int32_t i = 0; i < count; ++i)
        {
            RectMask2D* mask = RectMaskAt(found.Get(), i);
            if (OrvexEngine::Object::op_Implicit(mask) && mask->IsActive())
                masks->Add(Ref<RectMask2D>(mask));
        }
        // Rects are only comparable within one canvas space, so the chain ends here, after the
        // masks on the canvas object were added.
        if (CarriesCanvas(t))
            break;
    }
    ComponentListPool::Release(found);
}

void ZemblaDescribe(zembla::ClassBuilder<MaskHierarchy>& c)
{
    using M = MaskHierarchy;
    c.Name("OrvexEngine.UI", "MaskHierarchy")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract | zembla::kTypeAttrSealed);
    constexpr uint32_t kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    c.Method<&M::BroadcastStencilChange>("BroadcastStencilChange", kStatic);
    c.Method<&M::BroadcastRectMaskChange>("BroadcastRectMaskChange", kStatic);
    c.Method<&M::FindSortingRoot>("FindSortingRoot", kStatic);
    c.Method<&M::ComputeStencilDepth>("ComputeStencilDepth", kStatic);
    c.Method<&M::FindParentRectMask>("FindParentRectMask", kStatic);
    c.Method<&M::CollectRectMasks>("CollectRectMasks", kStatic);
}
ZEMBLA_REGISTER(MaskHierarchy);

void ZemblaDescribe(zembla::ClassBuilder<IMaterialModifier>& c)
{
    c.Name("OrvexEngine.UI", "IMaterialModifier").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Method<&IMaterialModifier::ModifyMaterial>("ModifyMaterial", zembla::kMethodAttrPublic |
                                                                       zembla::kMethodAttrVirtual |
                                                                       zembla::kMethodAttrAbstract);
}
ZEMBLA_REGISTER(IMaterialModifier);

void ZemblaDescribe(zembla::ClassBuilder<IMaskTarget>& c)
{
    c.Name("OrvexEngine.UI", "IMaskTarget").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Method<&IMaskTarget::RefreshMasking>("RefreshMasking", zembla::kMethodAttrPublic |
                                                                 zembla::kMethodAttrVirtual |
                                                                 zembla::kMethodAttrAbstract);
}
ZEMBLA_REGISTER(IMaskTarget);

void ZemblaDescribe(zembla::ClassBuilder<IClippable>& c)
{
    using C = IClippable;
    c.Name("OrvexEngine.UI", "IClippable").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    // Interface methods carry no body of their own, hence virtual and abstract on each of them.
    constexpr uint32_t kAbstract =
        zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual | zembla::kMethodAttrAbstract;
    c.Method<&C::RefreshClipping>("RefreshClipping", kAbstract);
    c.Method<&C::get_rectTransform>("get_rectTransform", kAbstract | zembla::kMethodAttrSpecialName);
    c.Method<&C::UpdateCulling>("UpdateCulling", kAbstract);
    c.Method<&C::ApplyClipRect>("ApplyClipRect", kAbstract);
}
ZEMBLA_REGISTER(IClippable);
} // namespace OrvexEngine
