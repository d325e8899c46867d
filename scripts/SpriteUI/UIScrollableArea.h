#pragma once

// zorpUIScrollableArea: scrolls a content object along one axis behind a
// visible window. A swipe on the background item follows the finger, resists
// beyond the ends (a rubber band), keeps its momentum after release and
// springs back into range; the wheel scrolls while the background item is
// hovered, and an optional scrollbar is kept in step both ways. The value
// runs from 0 (start shown) to 1 (end shown): along X the content moves left
// as it grows, along Y up. Layouts may change the two lengths; the content
// length can be measured from the meshes under the content. The per-frame
// handler is subscribed only while a hold or a swipe runs. Main thread only.

#include "managed/OrvexEngine/Math/Matrix4x4.h"
#include "scripts/SpriteUI/UIScrollbar.h"

namespace sprite_ui
{
class zorpUIScrollableArea;

// Takes the area whose value changed.
class zorpUIScrollableAreaHandler final : public zembla::MulticastDelegate
{
    ZEMBLA_CLASS(zorpUIScrollableAreaHandler, zembla::MulticastDelegate)
public:
    void Invoke(zembla::Ref<zorpUIScrollableArea> area);
};

class zorpUIScrollableArea : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(zorpUIScrollableArea, OrvexEngine::MonoBehaviour)
public:
    using Vector3 = OrvexEngine::Vector3;

    // Movement along the axis that turns a hold into a swipe.
    static constexpr float kSwipeStartDistance = 0.02f;
    static constexpr float kRubberBand = -0.5f;
    static constexpr float kSpringTime = 0.05f;
    // Speeds under this share of the visible length count as stopped.
    static constexpr float kStopShare = 0.001f;
    static constexpr float kFlingGain = 20.0f;
    static constexpr float kFlingDecay = 2.5f;
    static constexpr float kWheelStep = 0.1f;
    // Without meshes to measure, the content counts as this share of the window.
    static constexpr float kUnmeasuredShare = 0.9f;

    static const Vector3 s_cornerSigns[8];

    void Ctor();

    // ---- properties ----
    float get_ContentSpan() const { return m_contentSpan; }
    void set_ContentSpan(float value)
    {
        SetSpansKeepingOffset(m_contentSpan, value, m_viewportSpan, m_viewportSpan);
    }
    float get_ViewportSpan() const { return m_viewportSpan; }
    void set_ViewportSpan(float value)
    {
        SetSpansKeepingOffset(m_contentSpan, m_contentSpan, m_viewportSpan, value);
    }
    zembla::Ref<zorpUILayout> get_ViewportLayout() const { return m_viewportLayout; }
    void set_ViewportLayout(zembla::Ref<zorpUILayout> value);
    zembla::Ref<zorpUILayoutContainerBase> get_ContentLayout() const { return m_contentLayout; }
    void set_ContentLayout(zembla::Ref<zorpUILayoutContainerBase> value);
    zembla::Ref<OrvexEngine::GameObject> get_MessageTarget();
    void set_MessageTarget(zembla::Ref<OrvexEngine::GameObject> value);
    // The stored value clamped to 0..1 (it may lie outside during overscroll).
    float get_Value() const;
    // Clamped; a change raises Scrolled, ends a hold or swipe and sends the
    // message; the content and the scrollbar are placed in any case.
    void set_Value(float value);
    // The content's local position with x negated; zero without content.
    Vector3 get_ContentOffset();
    void set_ContentOffset(Vector3 value);

    // ---- operations ----
    void SetFractionSilently(float value);
    // Keeps the content at the same absolute offset; no travel gives 0.
    void SetSpansKeepingOffset(float prevContentLength, float newContentLength, float prevVisibleAreaLength,
                               float newVisibleAreaLength);
    void RefreshScrollbarVisibility();
    void PlaceContent();
    // The content's length along the axis from the meshes under it, counting
    // its origin; without meshes an error and 0.9 x the visible length.
    float MeasureContentSpan();
    static void CollectMeshBounds(OrvexEngine::Matrix4x4 rootWorldToLocal, zembla::Array<Vector3>* minMax,
                                  OrvexEngine::Transform* t);

    // ---- handlers ----
    void OnSurfacePressed();
    void OnSurfaceReleased();
    void OnSurfaceHoverEnter();
    void OnSurfaceHoverExit();
    void OnSurfaceInputUpdate();
    void OnSurfaceWheel(float delta);
    void OnScrollbarMoved(zembla::Ref<zorpUIScrollbar> scrollbar);
    void OnLayoutReshaped(Vector3 dMin, Vector3 dMax);
    void OnContentLayoutChanged();

    void add_Scrolled(zembla::Ref<zorpUIScrollableAreaHandler> handler) { AddHandler(scrolled, handler); }
    void remove_Scrolled(zembla::Ref<zorpUIScrollableAreaHandler> handler)
    {
        RemoveHandler(scrolled, handler);
    }

    // ---- engine entry points ----
    void Start() { RefreshScrollbarVisibility(); }
    void OnEnable();
    void OnDisable();

    // ---- serialized ----
    float m_contentSpan;
    float m_viewportSpan;
    zembla::Ref<OrvexEngine::GameObject> m_scrolledContent;
    zembla::Ref<zorpUIScrollbar> m_linkedScrollbar;
    zembla::Ref<zorpUIItem> m_dragSurfaceItem;
    zorpUIScrollAxis m_scrollAxis;
    bool m_dragScrollEnabled;
    bool m_wheelScrollEnabled;
    zembla::Ref<zorpUILayout> m_viewportLayout;
    zembla::Ref<zorpUILayoutContainerBase> m_contentLayout;
    bool m_surfacePressed;
    bool m_surfaceHovered;
    Vector3 m_dragPressStart;
    Vector3 m_dragContentStart;
    Vector3 m_dragContentTarget;
    bool m_isDragging;
    Vector3 m_dragLastPress;
    float m_flingVelocity;
    float m_springVelocity;
    zembla::Ref<zembla::String> m_scrollMessage;
    float m_fraction;

    zembla::Ref<zorpUIScrollableAreaHandler> scrolled;
    // The content object's transform, looked up once per content object.
    zembla::Ref<OrvexEngine::GameObject> contentTransformOwner;
    zembla::Ref<OrvexEngine::Transform> contentTransform;

private:
    // Null without a live content object.
    OrvexEngine::Transform* ContentTransform();
    bool Horizontal() const { return m_scrollAxis == zorpUIScrollAxis::Horizontal; }
    zorpUIItem* LiveSurface();
    void TrackDrag();
    // Off the per-frame handler (when a manager exists) with the hold and
    // the swipe cleared.
    void EndHoldAndSwipe();
    void SendScrollMessage();
    void Subscribe(bool add);
};
} // namespace sprite_ui
