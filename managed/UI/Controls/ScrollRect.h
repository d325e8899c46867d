#pragma once

// Moves a content rect inside a view rect: by dragging, by the scroll wheel,
// by two scrollbars and by script through normalised positions. The bounds
// mode keeps the content free, springs it back (elastic) or clamps it; a
// released drag glides on with decaying velocity; every movement is reported
// once per frame at most as a normalised position. Bars can hide while the
// content fits, and the view can widen into a hidden bar's place.
//
// Positions and bounds are in the view rect's local space. A frame whose
// unscaled time step is 0 measures no drag velocity (it would divide by 0).
//
// Main thread only.

#include "managed/OrvexEngine/Events/ScriptEvent.h"
#include "managed/OrvexEngine/Math/Geometry.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/UI/Controls/Scrollbar.h"
#include "managed/UI/Events/EventHandlers.h"
#include "managed/UI/Graphics/CanvasElement.h"
#include "managed/UI/Layout/LayoutInterfaces.h"
#include "managed/UI/UIBehaviour.h"

namespace OrvexEngine
{
enum class ContentBoundsMode : int32_t
{
    Unrestricted = 0,
    Elastic = 1,
    Clamped = 2,
};
ZEMBLA_ENUM(ContentBoundsMode);

enum class ScrollbarVisibility : int32_t
{
    AlwaysVisible = 0,
    AutoHide = 1,
    AutoHideAndExpandView = 2,
};
ZEMBLA_ENUM(ScrollbarVisibility);

class ScrollRectEvent final : public ScriptEvent<Vector2>
{
    ZEMBLA_CLASS(ScrollRectEvent, ScriptEvent<Vector2>)
};

class ScrollRect : public UIBehaviour,
                   public IPotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler,
                   public ICanvasElement,
                   public ILayoutElement,
                   public ILayoutGroup
{
    ZEMBLA_CLASS(ScrollRect, UIBehaviour)
public:
    void Ctor();

    zembla::Ref<RectTransform> get_content() { return m_Content; }
    void set_content(zembla::Ref<RectTransform> value) { m_Content = value; }
    bool get_horizontal() { return m_Horizontal; }
    void set_horizontal(bool value) { m_Horizontal = value; }
    bool get_vertical() { return m_Vertical; }
    void set_vertical(bool value) { m_Vertical = value; }
    ContentBoundsMode get_boundsMode() { return m_BoundsMode; }
    void set_boundsMode(ContentBoundsMode value) { m_BoundsMode = value; }
    float get_springTime() { return m_SpringTime; }
    void set_springTime(float value) { m_SpringTime = value; }
    bool get_glide() { return m_Glide; }
    void set_glide(bool value) { m_Glide = value; }
    float get_velocityRetention() { return m_VelocityRetention; }
    void set_velocityRetention(float value) { m_VelocityRetention = value; }
    float get_wheelScale() { return m_WheelScale; }
    void set_wheelScale(float value) { m_WheelScale = value; }
    zembla::Ref<RectTransform> get_viewport() { return m_Viewport; }
    void set_viewport(zembla::Ref<RectTransform> value);
    zembla::Ref<Scrollbar> get_horizontalScrollbar() { return m_HorizontalScrollbar; }
    void set_horizontalScrollbar(zembla::Ref<Scrollbar> value);
    zembla::Ref<Scrollbar> get_verticalScrollbar() { return m_VerticalScrollbar; }
    void set_verticalScrollbar(zembla::Ref<Scrollbar> value);
    ScrollbarVisibility get_horizontalBarVisibility() { return m_HorizontalBarVisibility; }
    void set_horizontalBarVisibility(ScrollbarVisibility value);
    ScrollbarVisibility get_verticalBarVisibility() { return m_VerticalBarVisibility; }
    void set_verticalBarVisibility(ScrollbarVisibility value);
    float get_horizontalBarSpacing() { return m_HorizontalBarSpacing; }
    void set_horizontalBarSpacing(float value);
    float get_verticalBarSpacing() { return m_VerticalBarSpacing; }
    void set_verticalBarSpacing(float value);
    zembla::Ref<ScrollRectEvent> get_positionChanged() { return m_PositionChanged; }
    void set_positionChanged(zembla::Ref<ScrollRectEvent> value) { m_PositionChanged = value; }
    Vector2 get_velocity() { return m_Velocity; }
    void set_velocity(Vector2 value) { m_Velocity = value; }
    zembla::Ref<RectTransform> get_viewRect();
    zembla::Ref<RectTransform> get_rectTransform();

    float get_horizontalFraction();
    void set_horizontalFraction(float value) { SetPositionFraction(value, 0); }
    float get_verticalFraction();
    void set_verticalFraction(float value) { SetPositionFraction(value, 1); }
    Vector2 get_positionFraction() { return Vector2(get_horizontalFraction(), get_verticalFraction()); }
    void set_positionFraction(Vector2 value);
    void SetHorizontalFromBar(float value) { SetPositionFraction(value, 0); }
    void SetVerticalFromBar(float value) { SetPositionFraction(value, 1); }
    void SetPositionFraction(float value, int32_t axis);
    bool NeedsHorizontalScroll();
    bool NeedsVerticalScroll();

    // The canvas element: the layout data before layout, the bounds and
    // bars after it.
    void RebuildForStage(CanvasUpdateStage stage) override;
    void OnLayoutPassDone() override {}
    void OnGraphicPassDone() override {}
    zembla::Ref<Transform> get_elementTransform() override { return get_transform(); }
    bool IsElementDestroyed() override { return IsDestroyed(); }
    virtual void Halt() { m_Velocity = Vector2(0.0f, 0.0f); }
    void OnScroll(zembla::Ref<PointerEventData> eventData) override;
    void OnPotentialDrag(zembla::Ref<PointerEventData> eventData) override;
    void OnBeginDrag(zembla::Ref<PointerEventData> eventData) override;
    void OnEndDrag(zembla::Ref<PointerEventData> eventData) override;
    void OnDrag(zembla::Ref<PointerEventData> eventData) override;
    virtual void MoveContentTo(Vector2 position);

    void OnEnable() override;
    void OnDisable() override;
    bool IsActive() override;
    void OnRectTransformDimensionsChange() override { SetDirty(); }
    void LateUpdate();

    // A scroll rect takes no part in its parent's layout sizes.
    void CalculateHorizontalInput() override {}
    void CalculateVerticalInput() override {}
    float get_minWidth() override { return -1.0f; }
    float get_preferredWidth() override { return -1.0f; }
    float get_flexibleWidth() override { return -1.0f; }
    float get_minHeight() override { return -1.0f; }
    float get_preferredHeight() override { return -1.0f; }
    float get_flexibleHeight() override { return -1.0f; }
    int32_t get_layoutPriority() override { return -1; }
    void ApplyHorizontalLayout() override;
    void ApplyVerticalLayout() override;

    void SetDirty();
    void SetDirtyAndRecache();
    void RecomputeBounds();
    Vector2 OverflowCorrection(Vector2 delta);
    static float RubberBand(float overshoot, float viewSize);

    // ---- serialized ----
    zembla::Ref<RectTransform> m_Content;
    bool m_Horizontal;
    bool m_Vertical;
    ContentBoundsMode m_BoundsMode;
    float m_SpringTime;
    bool m_Glide;
    float m_VelocityRetention;
    float m_WheelScale;
    zembla::Ref<RectTransform> m_Viewport;
    zembla::Ref<Scrollbar> m_HorizontalScrollbar;
    zembla::Ref<Scrollbar> m_VerticalScrollbar;
    ScrollbarVisibility m_HorizontalBarVisibility;
    ScrollbarVisibility m_VerticalBarVisibility;
    float m_HorizontalBarSpacing;
    float m_VerticalBarSpacing;
    zembla::Ref<ScrollRectEvent> m_PositionChanged;
    // ---- run time ----
    Vector2 m_DragStartCursor;
    Vector2 m_DragStartPosition;
    zembla::Ref<RectTransform> m_ViewRectCache;
    Bounds m_ContentBounds;
    Bounds m_ViewBounds;
    Vector2 m_Velocity;
    bool m_Dragging;
    Vector2 m_PrevPosition;
    Bounds m_PrevContentBounds;
    Bounds m_PrevViewBounds;
    bool m_LayoutBuiltOnce;
    bool m_HorizontalBarExpands;
    bool m_VerticalBarExpands;
    float m_HorizontalBarHeight;
    float m_VerticalBarWidth;
    zembla::Ref<RectTransform> m_RectTransformCache;
    zembla::Ref<RectTransform> m_HorizontalBarRect;
    zembla::Ref<RectTransform> m_VerticalBarRect;
    DrivenTransformTracker m_Tracker;
    // The corner buffer of the bounds: the view's rect, the content's corner
    // bounds in the view and its pivot as last measured, and what they were
    // measured from (all zero at first: nothing).
    BoundsInView m_CornerScratch;
    // Whether the bounds are what a whole measure made from m_CornerScratch
    // (RecomputeBounds), not a layout measure's.
    bool m_BoundsStand;

private:
    void CacheLayoutData();
    Bounds ComputeContentBounds();
    void RecomputeLayoutBounds();
    void EnsureLayoutBuilt();
    void RememberFrameState();
    void RefreshScrollbars(Vector2 offset);
    // The fraction on an axis from the bounds as they were last computed.
    float FractionOfBounds(int32_t axis);
    void RefreshScrollbarVisibility();
    void LayoutScrollbars();
    void ListenToBar(const zembla::Ref<Scrollbar>& bar, int32_t axis, bool add);
};
} // namespace OrvexEngine
