#pragma once

// Queues one rebuild of the layout root that a change affects and runs the
// layout passes over that root at the registry's layout stage: widths are
// calculated bottom-up and applied top-down, then heights the same way, so
// heights may depend on the widths just set. The root is the topmost ancestor
// reached through an unbroken chain of parents with enabled layout groups.
//
// Records are pooled and compare equal by the root's hash code, so the
// registry keeps one queued rebuild per root however often its tree is marked
// in a frame. Main thread only.

#include "managed/OrvexEngine/RectTransform.h"
#include "managed/UI/Graphics/CanvasElement.h"
#include "managed/UI/Layout/LayoutInterfaces.h"
#include "managed/UI/UIObjectPool.h"

namespace OrvexEngine
{
class LayoutRebuilder final : public zembla::Object, public ICanvasElement
{
    ZEMBLA_CLASS(LayoutRebuilder, zembla::Object)
public:
    using ComponentList = ManagedList<Component>;

    static void MarkForRebuild(zembla::Ref<RectTransform> rect);
    static void RebuildImmediately(zembla::Ref<RectTransform> root);
    static void QueueRoot(zembla::Ref<RectTransform> root);
    static bool HasEnabledLayoutGroup(zembla::Ref<RectTransform> rect, zembla::Ref<ComponentList> list);
    static bool HasEnabledController(zembla::Ref<RectTransform> rect, zembla::Ref<ComponentList> list);
    // Removes every behaviour that is not active and enabled; other components stay.
    static void RemoveDisabledBehaviours(zembla::Ref<ComponentList> list);
    // The handler of the rect transforms' reapply-driven-properties event.
    static void OnReapplyDrivenProperties(zembla::Ref<RectTransform> rect);

    void Initialize(zembla::Ref<RectTransform> root);
    void Clear();

    // ICanvasElement; only the Layout stage does anything.
    void RebuildForStage(CanvasUpdateStage stage) override;
    zembla::Ref<Transform> get_elementTransform() override;
    void OnLayoutPassDone() override;
    void OnGraphicPassDone() override {}
    bool IsElementDestroyed() override;

    bool Equals(zembla::Ref<zembla::Object> other) override;
    int32_t GetHashCode() override { return m_CachedHashCode; }
    zembla::Ref<zembla::String> ToString() override;

    zembla::Ref<RectTransform> m_ToRebuild;
    int32_t m_CachedHashCode;

    static zembla::Ref<UIObjectPool<LayoutRebuilder>> s_Rebuilders;
    // The pool, made with the event subscription at the first use of the statics.
    static UIObjectPool<LayoutRebuilder>* Rebuilders();
};
} // namespace OrvexEngine
