/*
 * Carries a change on one rect transform to its layout root and runs the layout walks below that
 * root. MarkForRebuild climbs to the root, and QueueRoot wraps it in a pooled record and offers
 * that to the canvas registry. RebuildForStage then alternates two recursive walks, one that
 * calculates and one that applies, once per axis. RebuildImmediately runs the same walks without
 * the registry. Records go back to the pool when registration is refused, when an immediate
 * rebuild ends, or in OnLayoutPassDone.
 */
#include "managed/UI/Layout/LayoutRebuilder.h"

#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Foundation/Utilities/CachedDynamicCast.h"
#include "managed/UI/Graphics/CanvasUpdateRegistry.h"
#include "managed/UI/Layout/KeptComponentSearch.h"
#include "managed/UI/Layout/LayoutUtility.h"

namespace OrvexEngine
{
using zembla::Ref;
using ComponentListPool = UIListPool<Ref<Component>>;

// Null until Rebuilders() first runs, so the code here goes through that function instead of
// reading the field.
Ref<UIObjectPool<LayoutRebuilder>> LayoutRebuilder::s_Rebuilders;

namespace
{
void ClearRecord(Ref<LayoutRebuilder> record)
{
    record->Clear();
}

// The parent of a rect transform when it is itself a rect transform.
RectTransform* RectParent(Transform* transform)
{
    // A missing parent or a plain transform comes out as null, which ends the climb in
    // MarkForRebuild.
    Transform* parent = transform->get_parent();
    return LayoutUtility::AsRectTransform(parent);
}

template <class I> bool FillEnabled(RectTransform* rect, const Ref<LayoutRebuilder::ComponentList>& list)
{
    // A null or destroyed rect returns before the list is touched, so the list may still hold
    // entries of an earlier call; callers rely on the returned bool alone.
    if (!OrvexEngine::Object::op_Implicit(rect))
        return false;
    KeptComponentSearch<I>::Fill(rect, list.Get());
    LayoutRebuilder::RemoveDisabledBehaviours(list);
    return list->get_Count() > 0;
}

// The enabled components of the rect that are I, into the snapshot; false
// when there are none.
template <class I> bool SnapshotEnabled(RectTransform* rect, ComponentSnapshot& components)
{
    if (!OrvexEngine::Object::op_Implicit(rect))
        return false;
    KeptComponentSearch<I>::Fill(rect, components);
    components.KeepOnly(&LayoutUtility::IsCounted);
    return components.Count() > 0;
}

// Children before the object itself; an object without an enabled layout
// element ends the descent.
void CalculateTree(RectTransform* rect, void (ILayoutElement::*action)())
{
    if (rect == nullptr)
        return;
    ComponentSnapshot components;
    // The enabled test is made once, before the children run, and is not repeated when the actions
    // are called below.
    if (!SnapshotEnabled<ILayoutElement>(rect, components))
        return;
    const int32_t children = rect->get_childCount();
    // Children go first because a group adds up its totals from their sizes: for a row inside a
    // column, the row's totals must be ready when the column reads them.
    for (int32_t i = 0; i < children; ++i)
        CalculateTree(LayoutUtility::AsRectTransform(rect->GetChild(i)), action);
    const int32_t count = components.Count();
    for (int32_t i = 0; i < count; ++i)
    {
        if (auto* element = CachedDynamicCast<ILayoutElement>(components.At(i)))
            (element->*action)();
    }
}

// Self controllers first, then the other controllers, then the children; an
// object without an enabled controller ends the descent.
void ControlTree(RectTransform* rect, void (ILayoutController::*action)())
{
    if (rect == nullptr)
        return;
    ComponentSnapshot components;
    if (!SnapshotEnabled<ILayoutController>(rect, components))
        return;
    const int32_t count = components.Count();
    // Pass 0 runs the self controllers and pass 1 the rest, so an object's own size is settled
    // before a group divides it among the children. With the components group, self controller,
    // pass 0 skips the first and runs the second, then pass 1 runs the group.
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            Component* component = components.At(i);
            const bool self = CachedDynamicCast<ILayoutSelfController>(component) != nullptr;
            if (self != (pass == 0))
                continue;
            if (auto* controller = CachedDynamicCast<ILayoutController>(component))
                (controller->*action)();
        }
    }
    // Children come last because the controllers above have just set their sizes, which nested
    // groups divide further.
    const int32_t children = rect->get_childCount();
    for (int32_t i = 0; i < children; ++i)
        ControlTree(LayoutUtility::AsRectTransform(rect->GetChild(i)), action);
}
} // namespace

UIObjectPool<LayoutRebuilder>* LayoutRebuilder::Rebuilders()
{
    // The pool and the event subscription are made in the same branch, so the handler is added
    // once however often the pool is asked for.
    if (s_Rebuilders.IsNull())
    {
        s_Rebuilders = zembla::New<UIObjectPool<LayoutRebuilder>>(
            static_cast<UIObjectPool<LayoutRebuilder>::NativeAction>(nullptr), &ClearRecord);
        // The handler is looked up by name, so the string must match the one registered in
        // ZemblaDescribe.
        zembla::Method* handler =
            zembla::FindMethod(zembla::ClassOf<LayoutRebuilder>(), "OnReapplyDrivenProperties", 1, 2);
        RectTransform::add_reapplyDrivenProperties(
            zembla::NewDelegate<DrivenPropertiesHandler>(nullptr, handler));
    }
    return s_Rebuilders.Get();
}

void LayoutRebuilder::Initialize(Ref<RectTransform> root)
{
    m_ToRebuild = root;
    // The hash is copied so that Equals and GetHashCode never touch the root and keep their
    // answers after it is destroyed.
    m_CachedHashCode = root.IsNull() ? 0 : root->GetHashCode();
}

void LayoutRebuilder::Clear()
{
    m_ToRebuild = Ref<RectTransform>();
    m_CachedHashCode = 0;
}

void LayoutRebuilder::RemoveDisabledBehaviours(Ref<ComponentList> list)
{
    // Runs backwards so that a removal shifts only entries already checked; going forwards,
    // removing index 0 would move the next entry into its place unchecked.
    for (int32_t i = list->get_Count() - 1; i >= 0; --i)
    {
        if (!LayoutUtility::IsCounted(list->get_Item(i).Get()))
            list->RemoveAt(i);
    }
}

bool LayoutRebuilder::HasEnabledLayoutGroup(Ref<RectTransform> rect, Ref<ComponentList> list)
{
    return FillEnabled<ILayoutGroup>(rect.Get(), list);
}

bool LayoutRebuilder::HasEnabledController(Ref<RectTransform> rect, Ref<ComponentList> list)
{
    return FillEnabled<ILayoutController>(rect.Get(), list);
}

void LayoutRebuilder::MarkForRebuild(Ref<RectTransform> rect)
{
    if (!OrvexEngine::Object::op_Implicit(rect.Get()))
        return;
    Ref<ComponentList> components = ComponentListPool::Get();
    RectTransform* root = rect.Get();
    // For an item in a row in a column in a plain panel, the root moves to the row, then to the
    // column, and stops there because the panel has no enabled group.
    for (;;)
    {
        RectTransform* parent = RectParent(root);
        if (!HasEnabledLayoutGroup(Ref<RectTransform>(parent), components))
            break;
        root = parent;
    }
    // If the climb moved, the root is known to have an enabled group. Otherwise the rect needs an
    // enabled controller of its own, or there is nothing to rebuild.
    if (root != rect.Get() || HasEnabledController(rect, components))
        QueueRoot(Ref<RectTransform>(root));
    ComponentListPool::Release(components);
}

void LayoutRebuilder::QueueRoot(Ref<RectTransform> root)
{
    if (!OrvexEngine::Object::op_Implicit(root.Get()))
        return;
    UIObjectPool<LayoutRebuilder>* pool = Rebuilders();
    Ref<LayoutRebuilder> record = pool->Get();
    // Must come before registration: records compare by the stored hash, and cleared ones all hold
    // 0.
    record->Initialize(root);
    if (!CanvasUpdateRegistry::TryRegisterForLayoutRebuild(record))
        pool->Release(record);
}

void LayoutRebuilder::RebuildImmediately(Ref<RectTransform> root)
{
    UIObjectPool<LayoutRebuilder>* pool = Rebuilders();
    Ref<LayoutRebuilder> record = pool->Get();
    record->Initialize(root);
    // The root is taken as given, with no climb to its ancestors and no test for a controller.
    record->RebuildForStage(CanvasUpdateStage::Layout);
    pool->Release(record);
}

void LayoutRebuilder::OnReapplyDrivenProperties(Ref<RectTransform> rect)
{
    MarkForRebuild(rect);
}

void LayoutRebuilder::RebuildForStage(CanvasUpdateStage stage)
{
    if (stage != CanvasUpdateStage::Layout)
        return;
    RectTransform* root = m_ToRebuild.Get();
    // The root may have been destroyed between queueing and this stage.
    if (!OrvexEngine::Object::op_Implicit(root))
        return;
    // The order of the four walks matters: this one also refills the groups' child lists, which
    // the later three read.
    CalculateTree(root, &ILayoutElement::CalculateHorizontalInput);
    ControlTree(root, &ILayoutController::ApplyHorizontalLayout);
    CalculateTree(root, &ILayoutElement::CalculateVerticalInput);
    ControlTree(root, &ILayoutController::ApplyVerticalLayout);
}

Ref<Transform> LayoutRebuilder::get_elementTransform()
{
    return Ref<Transform>(m_ToRebuild.Get());
}

void LayoutRebuilder::OnLayoutPassDone()
{
    // The record may be handed out again for another root after this, so it must not be used
    // further.
    Rebuilders()->Release(Ref<LayoutRebuilder>(this));
}

bool LayoutRebuilder::IsElementDestroyed()
{
    return !OrvexEngine::Object::op_Implicit(m_ToRebuild.Get());
}

bool LayoutRebuilder::Equals(Ref<zembla::Object> other)
{
    auto* record = dynamic_cast<LayoutRebuilder*>(other.AsObject());
    return record != nullptr && record->m_CachedHashCode == m_CachedHashCode;
}

Ref<zembla::String> LayoutRebuilder::ToString()
{
    Ref<zembla::String> root = m_ToRebuild.IsNull() ? Ref<zembla::String>() : m_ToRebuild->ToString();
    return zembla::String::FromUtf8("(Layout Rebuilder for) " +
                                    (root.IsNull() ? std::string("null") : root->ToUtf8()));
}

void ZemblaDescribe(zembla::ClassBuilder<LayoutRebuilder>& c)
{
    using R = LayoutRebuilder;
    c.Name("OrvexEngine.UI", "LayoutRebuilder").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Implements<ICanvasElement>();
    ZEMBLA_FIELD(c, R, m_ToRebuild, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, R, m_CachedHashCode, zembla::kFieldAttrPrivate);
    c.StaticField("s_Rebuilders", &R::s_Rebuilders, zembla::kFieldAttrPrivate);
    constexpr uint32_t kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    c.Method<&R::MarkForRebuild>("MarkForRebuild", kStatic);
    c.Method<&R::RebuildImmediately>("RebuildImmediately", kStatic);
    c.Method<&R::OnReapplyDrivenProperties>("OnReapplyDrivenProperties",
                                            zembla::kMethodAttrPrivate | zembla::kMethodAttrStatic);
    constexpr uint32_t kVirtual =
        zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual | zembla::kMethodAttrFinal;
    c.Method<&R::RebuildForStage>("RebuildForStage", kVirtual);
    c.Method<&R::get_elementTransform>("get_elementTransform", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&R::OnLayoutPassDone>("OnLayoutPassDone", kVirtual);
    c.Method<&R::OnGraphicPassDone>("OnGraphicPassDone", kVirtual);
    c.Method<&R::IsElementDestroyed>("IsElementDestroyed", kVirtual);
}
ZEMBLA_REGISTER(LayoutRebuilder);
} // namespace OrvexEngine
