/*
 * Scrolls a content rect inside a view rect by drag, wheel, glide, spring and scrollbars. Input
 * handlers and LateUpdate work out a wanted anchored position, correct it through
 * OverflowCorrection and hand it to MoveContentTo, while scrollbars and scripts come in through
 * SetPositionFraction. These paths share two bounds in the view's local space, m_ViewBounds and
 * m_ContentBounds, which must be measured again after a move before fractions or corrections are
 * read from them. A rebuild runs in order: CacheLayoutData before layout, the two Apply methods
 * during it, then a measurement and a bar refresh after it. LateUpdate compares the frame with the
 * remembered one and raises the position event when something changed.
 */
#include "managed/UI/Controls/ScrollRect.h"

#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/Attributes.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Serialization.h"
#include "managed/OrvexEngine/Time.h"
#include "managed/UI/Events/EventData.h"
#include "managed/UI/Graphics/CanvasUpdateRegistry.h"
#include "managed/UI/Layout/LayoutRebuilder.h"

#include <cmath>
#include <limits>

namespace OrvexEngine
{
using zembla::Ref;

namespace
{
// A reference can be non-null while the engine object behind it is already destroyed, so both
// tests are needed before the object is used.
template <class T> bool Alive(const Ref<T>& object)
{
    return !object.IsNull() && OrvexEngine::Object::op_Implicit(object.Get());
}

// The depth is zero, so later comparisons and sizes depend on x and y alone.
Bounds BoundsOfRect(Rect rect)
{
    const Vector2 center = rect.get_center();
    const Vector2 size = rect.get_size();
    return Bounds(Vector3(center.x, center.y, 0.0f), Vector3(size.x, size.y, 0.0f));
}

// Starts as a point at the minimum corner and grows to take in the maximum, which gives the box
// between the two.
Bounds BoundsOfCorners(const CornerBoundsInSpace& corners)
{
    Bounds bounds(corners.min, Vector3(0.0f, 0.0f, 0.0f));
    bounds.Encapsulate(corners.max);
    return bounds;
}

// Axis 0 is x and any other value is y. The per-axis loops and the fraction methods pass 0 or 1.
float Axis(Vector2 value, int32_t axis)
{
    return axis == 0 ? value.x : value.y;
}
float Axis(Vector3 value, int32_t axis)
{
    return axis == 0 ? value.x : value.y;
}
void SetAxis(Vector2& value, int32_t axis, float component)
{
    (axis == 0 ? value.x : value.y) = component;
}

// Null in gives null out, and a component without a RectTransform should be expected to yield null
// as well.
RectTransform* RectOf(Component* component)
{
    return component != nullptr ? component->GetComponent<RectTransform>() : nullptr;
}
} // namespace

// Defaults for a new control: both axes scroll, the content springs back at the edges and glides
// after a drag. The retention of 0.135 is the share of speed left after one second of gliding.
void ScrollRect::Ctor()
{
    m_Horizontal = true;
    m_Vertical = true;
    m_BoundsMode = ContentBoundsMode::Elastic;
    m_SpringTime = 0.1f;
    m_Glide = true;
    m_VelocityRetention = 0.135f;
    m_WheelScale = 1.0f;
    m_PositionChanged = zembla::New<ScrollRectEvent>();
    m_DragStartCursor = Vector2(0.0f, 0.0f);
    m_DragStartPosition = Vector2(0.0f, 0.0f);
    m_PrevPosition = Vector2(0.0f, 0.0f);
}

// ---- properties ----

void ScrollRect::set_viewport(Ref<RectTransform> value)
{
    m_Viewport = value;
    SetDirtyAndRecache();
}

// Subscribes or unsubscribes this control on one bar. Adding and removing build the delegate from
// the same target and method name, which is what lets a removal match the earlier listener. The
// names must agree with those registered in the description of ScrollRect below. The test is for
// null, not Alive, so a destroyed bar that is still referenced is also asked to drop its listener.
void ScrollRect::ListenToBar(const Ref<Scrollbar>& bar, int32_t axis, bool add)
{
    if (bar.IsNull())
        return;
    Ref<ScriptAction<float>> action = zembla::NewDelegate<ScriptAction<float>>(
        Ref<zembla::Object>(this),
        zembla::FindMethod(zembla::ClassOf<ScrollRect>(),
                           axis == 0 ? "SetHorizontalFromBar" : "SetVerticalFromBar", 1, 1));
    if (add)
        bar->get_valueChanged()->AddListener(action);
    else
        bar->get_valueChanged()->RemoveListener(action);
}

// The old bar is released before the field is overwritten; afterwards its reference would be gone
// and it would go on driving this control. Null on either side is fine, since ListenToBar returns
// at once.
void ScrollRect::set_horizontalScrollbar(Ref<Scrollbar> value)
{
    ListenToBar(m_HorizontalScrollbar, 0, false);
    m_HorizontalScrollbar = value;
    ListenToBar(m_HorizontalScrollbar, 0, true);
    SetDirtyAndRecache();
}

void ScrollRect::set_verticalScrollbar(Ref<Scrollbar> value)
{
    ListenToBar(m_VerticalScrollbar, 1, false);
    m_VerticalScrollbar = value;
    ListenToBar(m_VerticalScrollbar, 1, true);
    SetDirtyAndRecache();
}

// The visibility feeds the expand flags that CacheLayoutData stores, so a plain SetDirty would lay
// out with stale flags.
void ScrollRect::set_horizontalBarVisibility(ScrollbarVisibility value)
{
    m_HorizontalBarVisibility = value;
    SetDirtyAndRecache();
}

void ScrollRect::set_verticalBarVisibility(ScrollbarVisibility value)
{
    m_VerticalBarVisibility = value;
    SetDirtyAndRecache();
}

// Spacing is read directly while the layout is applied and is not part of the cached data, so
// marking the layout is enough.
void ScrollRect::set_horizontalBarSpacing(float value)
{
    m_HorizontalBarSpacing = value;
    SetDirty();
}

void ScrollRect::set_verticalBarSpacing(float value)
{
    m_VerticalBarSpacing = value;
    SetDirty();
}

// Without a live viewport the control's own rect serves as the view. In that case the view is not
// a child of the control, so CacheLayoutData turns the expanding bars off.
Ref<RectTransform> ScrollRect::get_viewRect()
{
    if (m_ViewRectCache.IsNull())
        m_ViewRectCache = Alive(m_Viewport) ? m_Viewport : Ref<RectTransform>(RectOf(this));
    return m_ViewRectCache;
}

Ref<RectTransform> ScrollRect::get_rectTransform()
{
    if (m_RectTransformCache.IsNull())
        m_RectTransformCache = Ref<RectTransform>(RectOf(this));
    return m_RectTransformCache;
}

// Each axis is applied on its own, and the second call measures the bounds again after the first
// one's move.
void ScrollRect::set_positionFraction(Vector2 value)
{
    SetPositionFraction(value.x, 0);
    SetPositionFraction(value.y, 1);
}

// Outside play mode the answer is true, so an auto-hiding bar stays shown and its room reserved
// while editing. In play, content must exceed the view by more than 0.01: 200.005 against 200 does
// not count, which keeps rounding from toggling the bar.
bool ScrollRect::NeedsHorizontalScroll()
{
    if (!Application::get_isPlaying())
        return true;
    return m_ContentBounds.get_size().x > m_ViewBounds.get_size().x + 0.01f;
}

bool ScrollRect::NeedsVerticalScroll()
{
    if (!Application::get_isPlaying())
        return true;
    return m_ContentBounds.get_size().y > m_ViewBounds.get_size().y + 0.01f;
}

// Requiring live content here lets the drag and wheel handlers use m_Content without a further
// test once this returned true. It also makes the dirty calls do nothing while no content is set.
bool ScrollRect::IsActive()
{
    return UIBehaviour::IsActive() && Alive(m_Content);
}

void ScrollRect::SetDirty()
{
    if (!IsActive())
        return;
    LayoutRebuilder::MarkForRebuild(get_rectTransform());
}

// Registering as a canvas element brings about the stage before layout, where CacheLayoutData
// runs. SetDirty then marks the rect itself for a layout rebuild.
void ScrollRect::SetDirtyAndRecache()
{
    if (!IsActive())
        return;
    CanvasUpdateRegistry::RegisterForLayoutRebuild(Ref<ICanvasElement>(this));
    SetDirty();
}

// ---- canvas element and layout ----

void ScrollRect::RebuildForStage(CanvasUpdateStage stage)
{
    // The layout methods read bar rects, sizes and expand flags, so these must be cached before
    // the layout starts.
    if (stage == CanvasUpdateStage::BeforeLayout)
        CacheLayoutData();
    else if (stage == CanvasUpdateStage::AfterLayout)
    {
        // Bars need the final bounds, and the state is remembered after the bars, whose listeners
        // may move the content. LateUpdate then does not report the rebuild itself as a scroll.
        // Setting m_LayoutBuiltOnce stops EnsureLayoutBuilt from forcing further canvas updates.
        RecomputeBounds();
        RefreshScrollbars(Vector2(0.0f, 0.0f));
        RememberFrameState();
        m_LayoutBuiltOnce = true;
    }
}

// Stores what the layout pass needs to know about the bars. A bar can expand the view only if the
// view and the existing bars are direct children of this control, because the layout sets anchors
// and sizes relative to that shared parent. A missing bar does not stop the other one from
// expanding, and its thickness counts as 0.
void ScrollRect::CacheLayoutData()
{
    m_HorizontalBarRect =
        Ref<RectTransform>(Alive(m_HorizontalScrollbar) ? RectOf(m_HorizontalScrollbar.Get()) : nullptr);
    m_VerticalBarRect =
        Ref<RectTransform>(Alive(m_VerticalScrollbar) ? RectOf(m_VerticalScrollbar.Get()) : nullptr);
    Transform* own = get_transform();
    const bool viewIsChild = get_viewRect()->get_parent() == own;
    const bool horizontalChild = m_HorizontalBarRect.IsNull() || m_HorizontalBarRect->get_parent() == own;
    const bool verticalChild = m_VerticalBarRect.IsNull() || m_VerticalBarRect->get_parent() == own;
    const bool all = viewIsChild && horizontalChild && verticalChild;
    m_HorizontalBarExpands = all && !m_HorizontalBarRect.IsNull() &&
                             m_HorizontalBarVisibility == ScrollbarVisibility::AutoHideAndExpandView;
    m_VerticalBarExpands = all && !m_VerticalBarRect.IsNull() &&
                           m_VerticalBarVisibility == ScrollbarVisibility::AutoHideAndExpandView;
    m_HorizontalBarHeight = m_HorizontalBarRect.IsNull() ? 0.0f : m_HorizontalBarRect->get_rect().height;
    m_VerticalBarWidth = m_VerticalBarRect.IsNull() ? 0.0f : m_VerticalBarRect->get_rect().width;
}

// Returns the content's box in the view's space as it stands, without the padding RecomputeBounds
// adds. Without live content it is an empty box at the origin.
Bounds ScrollRect::ComputeContentBounds()
{
    if (!Alive(m_Content))
        return Bounds(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
    // The four world corners through the view's world-to-local matrix, their
    // running minimum and maximum; measured again only when the content, the
    // view or an ancestor of either changed.
    m_Content->GetCornerBoundsIn(get_viewRect().Get(), m_CornerScratch.corners);
    return BoundsOfCorners(m_CornerScratch.corners);
}

// Used during layout, where the true content size decides whether a bar is needed. Clearing
// m_BoundsStand matters: otherwise the next RecomputeBounds could keep these unpadded bounds as if
// they were its own.
void ScrollRect::RecomputeLayoutBounds()
{
    m_BoundsStand = false;
    m_ViewBounds = BoundsOfRect(get_viewRect()->get_rect());
    m_ContentBounds = ComputeContentBounds();
}

// Measures view and content, then widens content smaller than the view to the view's size, so that
// the correction and fraction code can treat it as filling the view. Calls are cheap while nothing
// moved, which is why many methods here simply call it before reading the bounds.
void ScrollRect::RecomputeBounds()
{
    if (!Alive(m_Content))
    {
        RecomputeLayoutBounds();
        return;
    }
    // The bounds the last whole measure left stand while the view's rect, the
    // content's corners in it and its pivot are what that measure read.
    RectTransform* view = get_viewRect().Get();
    if (m_BoundsStand && m_Content->IsBoundsInViewKept(view, m_CornerScratch))
        return;
    // Cleared before the measurement, so that either early return below leaves it false and the
    // next call measures afresh.
    m_BoundsStand = false;
    // Content a script destroyed while a rect was made for the read: before
    // its corners it has no bounds, after them its corners' bounds as they
    // are.
    const BoundsInViewRead read = m_Content->GetBoundsInView(view, m_CornerScratch);
    m_ViewBounds = BoundsOfRect(m_CornerScratch.viewRect);
    if (read == BoundsInViewRead::ViewRect)
    {
        m_ContentBounds = Bounds(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
        return;
    }
    m_ContentBounds = BoundsOfCorners(m_CornerScratch.corners);
    if (read == BoundsInViewRead::Corners)
        return;
    // The missing size is added around the pivot. With a view 100 wide, content 60 wide and pivot
    // x 0, the excess is 40 and the centre moves by +20, so the left edge stays put and the room
    // is added on the right. A pivot of 0.5 adds 20 on both sides.
    Vector3 size = m_ContentBounds.get_size();
    Vector3 center = m_ContentBounds.get_center();
    const Vector3 excess = m_ViewBounds.get_size() - size;
    const Vector2 pivot = m_CornerScratch.pivot;
    if (excess.x > 0.0f)
    {
        center.x -= excess.x * (pivot.x - 0.5f);
        size.x = m_ViewBounds.get_size().x;
    }
    if (excess.y > 0.0f)
    {
        center.y -= excess.y * (pivot.y - 0.5f);
        size.y = m_ViewBounds.get_size().y;
    }
    m_ContentBounds.set_size(size);
    m_ContentBounds.set_center(center);
    // Set only here, after a complete and padded measurement.
    m_BoundsStand = true;
}

// Returns what must be added to a position, already shifted by delta, so that no gap shows between
// content and view edge. With the view at 0..100 and content at 0..300, a delta of +20 opens a gap
// at the left and gives -20; a delta of -220 puts the right edge at 80 and gives +20. A
// switched-off axis and the unrestricted mode give 0.
Vector2 ScrollRect::OverflowCorrection(Vector2 delta)
{
    Vector2 result(0.0f, 0.0f);
    if (m_BoundsMode == ContentBoundsMode::Unrestricted)
        return result;
    Vector2 lo(m_ContentBounds.get_min().x, m_ContentBounds.get_min().y);
    Vector2 hi(m_ContentBounds.get_max().x, m_ContentBounds.get_max().y);
    const Vector3 viewMin = m_ViewBounds.get_min();
    const Vector3 viewMax = m_ViewBounds.get_max();
    if (m_Horizontal)
    {
        lo.x += delta.x;
        hi.x += delta.x;
        // One branch per axis is enough: padded content is at least as large as the view, so it
        // cannot leave a gap on both sides at once.
        if (lo.x > viewMin.x)
            result.x = viewMin.x - lo.x;
        else if (hi.x < viewMax.x)
            result.x = viewMax.x - hi.x;
    }
    if (m_Vertical)
    {
        lo.y += delta.y;
        hi.y += delta.y;
        if (hi.y < viewMax.y)
            result.y = viewMax.y - hi.y;
        else if (lo.y > viewMin.y)
            result.y = viewMin.y - lo.y;
    }
    return result;
}

// Softens an overshoot so that it grows ever more slowly and stays below the view's size. For a
// view of 100, an overshoot of 100 becomes 100 * (1 - 1 / 1.55), about 35.5, and one of 20 about
// 9.9. The sign of the overshoot is kept.
float ScrollRect::RubberBand(float overshoot, float viewSize)
{
    const float sign = overshoot < 0.0f ? -1.0f : 1.0f;
    return (1.0f - 1.0f / (std::fabs(overshoot) * 0.55f / viewSize + 1.0f)) * viewSize * sign;
}

// The common last step for wheel, drag and glide; m_Content must be alive. An axis that does not
// scroll keeps its present coordinate whatever the caller asked for. The bounds are measured again
// only if the content really moved. SetPositionFraction does not pass through here and so is not
// held by the axis switches.
void ScrollRect::MoveContentTo(Vector2 position)
{
    const Vector2 current = m_Content->get_anchoredPosition();
    if (!m_Horizontal)
        position.x = current.x;
    if (!m_Vertical)
        position.y = current.y;
    if (Vector2::op_Inequality(position, current))
    {
        m_Content->set_anchoredPosition(position);
        RecomputeBounds();
    }
}

// Before the first layout the rects have no settled sizes, so the canvases are updated at once.
// During a layout pass this is skipped, since it would start an update from inside the running
// one.
void ScrollRect::EnsureLayoutBuilt()
{
    if (!m_LayoutBuiltOnce && !CanvasUpdateRegistry::IsInLayoutPass())
        Canvas::ForceUpdateCanvases();
}

// ---- input ----

void ScrollRect::OnScroll(Ref<PointerEventData> eventData)
{
    if (!IsActive())
        return;
    EnsureLayoutBuilt();
    RecomputeBounds();
    Vector2 delta = eventData->scrollDelta;
    // Anchored y grows upwards, so a positive wheel step has to lower the content to reveal what
    // lies above.
    delta.y = -delta.y;
    // With one scrolling axis the larger wheel component drives it, so a sideways gesture still
    // scrolls a vertical list: (3, -1) becomes (0, 3). The unused component is zeroed.
    if (m_Vertical && !m_Horizontal)
    {
        if (std::fabs(delta.x) > std::fabs(delta.y))
            delta.y = delta.x;
        delta.x = 0.0f;
    }
    if (m_Horizontal && !m_Vertical)
    {
        if (std::fabs(delta.y) > std::fabs(delta.x))
            delta.x = delta.y;
        delta.y = 0.0f;
    }
    const Vector2 anchored = m_Content->get_anchoredPosition();
    Vector2 position = anchored + delta * m_WheelScale;
    // Only the clamped mode stops the wheel at the edge. In elastic mode the content may pass it,
    // and LateUpdate springs it back.
    if (m_BoundsMode == ContentBoundsMode::Clamped)
        position = position + OverflowCorrection(position - anchored);
    MoveContentTo(position);
    RecomputeBounds();
}

void ScrollRect::OnPotentialDrag(Ref<PointerEventData> eventData)
{
    if (eventData->button != kPointerButtonLeft)
        return;
    // Stops a glide as soon as the pointer goes down, before it is known whether a drag will
    // follow.
    m_Velocity = Vector2(0.0f, 0.0f);
}

void ScrollRect::OnBeginDrag(Ref<PointerEventData> eventData)
{
    if (eventData->button != kPointerButtonLeft || !IsActive())
        return;
    // Records the pointer, in the view's local space, and the content position at the start.
    // OnDrag measures from this pair, so both must belong to the same moment.
    RecomputeBounds();
    m_DragStartCursor = Vector2(0.0f, 0.0f);
    RectTransformUtility::ScreenPointToLocalPointInRectangle(
        get_viewRect(), eventData->position, eventData->get_pressEventCamera(), m_DragStartCursor);
    m_DragStartPosition = m_Content->get_anchoredPosition();
    m_Dragging = true;
}

// There is no IsActive test, so a release also ends the drag while the control is inactive. The
// velocity is left as it is for LateUpdate to glide on.
void ScrollRect::OnEndDrag(Ref<PointerEventData> eventData)
{
    if (eventData->button != kPointerButtonLeft)
        return;
    m_Dragging = false;
}

void ScrollRect::OnDrag(Ref<PointerEventData> eventData)
{
    if (eventData->button != kPointerButtonLeft || !IsActive())
        return;
    Vector2 cursor(0.0f, 0.0f);
    // A pointer that cannot be projected onto the view's plane leaves the content where it was.
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(get_viewRect(), eventData->position,
                                                                  eventData->get_pressEventCamera(), cursor))
        return;
    RecomputeBounds();
    // Computed from the start of the drag, not from the last event, so small errors do not add up
    // and the content stays under the pointer.
    Vector2 position = m_DragStartPosition + (cursor - m_DragStartCursor);
    // The correction wants a delta from where the content is now, because the bounds describe its
    // present place.
    const Vector2 offset = OverflowCorrection(position - m_Content->get_anchoredPosition());
    position = position + offset;
    // The position has just been pulled back to the edge. Elastic mode returns a damped part of
    // the overshoot: dragged 20 past the edge of a view of 100, offset is -20 and the content ends
    // about 9.9 past it. The offset is opposite in sign to the overshoot, hence the subtraction.
    if (m_BoundsMode == ContentBoundsMode::Elastic)
    {
        if (offset.x != 0.0f)
            position.x -= RubberBand(offset.x, m_ViewBounds.get_size().x);
        if (offset.y != 0.0f)
            position.y -= RubberBand(offset.y, m_ViewBounds.get_size().y);
    }
    MoveContentTo(position);
}

// ---- frames ----

void ScrollRect::LateUpdate()
{
    if (!Alive(m_Content))
        return;
    // Layout comes first, because bar visibility is judged from the bounds. Showing or hiding a
    // bar can change the rects, so the bounds are measured after it.
    EnsureLayoutBuilt();
    RefreshScrollbarVisibility();
    RecomputeBounds();
    // Unscaled time keeps the motion independent of the game's time scale.
    const float dt = Time::get_unscaledDeltaTime();
    Vector2 offset = OverflowCorrection(Vector2(0.0f, 0.0f));
    const Vector2 zero(0.0f, 0.0f);
    // Spring and glide wait while the pointer holds the content; content at rest inside its edges
    // skips the work.
    if (!m_Dragging && (Vector2::op_Inequality(offset, zero) || Vector2::op_Inequality(m_Velocity, zero)))
    {
        const Vector2 anchored = m_Content->get_anchoredPosition();
        Vector2 position = anchored;
        for (int32_t axis = 0; axis < 2; ++axis)
        {
            // Past an edge, the axis springs towards the corrected position. SmoothDamp takes the
            // current speed and updates it, so a glide running over the edge turns into the spring
            // without a jump. The other axis may still be gliding.
            if (m_BoundsMode == ContentBoundsMode::Elastic && Axis(offset, axis) != 0.0f)
            {
                float speed = Axis(m_Velocity, axis);
                SetAxis(position, axis,
                        Mathf::SmoothDamp(Axis(anchored, axis), Axis(anchored, axis) + Axis(offset, axis),
                                          speed, m_SpringTime, std::numeric_limits<float>::infinity(), dt));
                SetAxis(m_Velocity, axis, speed);
            }
            else if (m_Glide)
            {
                // The power of dt makes the decay independent of the frame rate: with a retention
                // of 0.135, a speed of 1000 is 135 after one second, however many frames that
                // took. Below 1 unit per second it is cut to 0, as the decay alone would never
                // reach it.
                float speed = Axis(m_Velocity, axis) * std::pow(m_VelocityRetention, dt);
                if (std::fabs(speed) < 1.0f)
                    speed = 0.0f;
                SetAxis(m_Velocity, axis, speed);
                SetAxis(position, axis, Axis(position, axis) + speed * dt);
            }
            else
                SetAxis(m_Velocity, axis, 0.0f);
        }
        if (Vector2::op_Inequality(m_Velocity, zero))
        {
            // The correction is worked out anew for the position after this frame's step, so the
            // content stops exactly at the edge. The bar refresh below uses this newer offset too.
            if (m_BoundsMode == ContentBoundsMode::Clamped)
            {
                offset = OverflowCorrection(position - anchored);
                position = position + offset;
            }
            MoveContentTo(position);
        }
    }
    // A frame without time measures no velocity.
    if (m_Dragging && m_Glide && dt > 0.0f)
    {
        // Content movement since the remembered frame, per second, blended in so that one uneven
        // frame does not decide the throw. At a dt of 0.02 a fifth of the measured speed is taken,
        // and from 0.1 upwards it replaces the old one fully. The result is what the glide starts
        // from on release.
        const Vector2 measured = (m_Content->get_anchoredPosition() - m_PrevPosition) * (1.0f / dt);
        m_Velocity = m_Velocity + (measured - m_Velocity) * Mathf::Clamp01(dt * 10.0f);
    }
    // Size changes count as well as movement, so listeners are also told when the view or the
    // content is resized.
    if (Bounds::op_Inequality(m_ViewBounds, m_PrevViewBounds) ||
        Bounds::op_Inequality(m_ContentBounds, m_PrevContentBounds) ||
        Vector2::op_Inequality(m_Content->get_anchoredPosition(), m_PrevPosition))
    {
        // The bounds were last computed after the content's last move here.
        // Without bars nothing else has run since, so they still hold; a bar's
        // listeners may move things, and then they are computed again.
        const bool bars = Alive(m_HorizontalScrollbar) || Alive(m_VerticalScrollbar);
        RefreshScrollbars(offset);
        m_PositionChanged->Invoke(bars ? get_positionFraction()
                                       : Vector2(FractionOfBounds(0), FractionOfBounds(1)));
        // Comes after the listeners, so that a position they set is part of what the next frame is
        // compared with.
        RememberFrameState();
    }
}

// Reads the bounds as last measured and does not measure them itself. Without live content the
// position is taken as 0.
void ScrollRect::RememberFrameState()
{
    m_PrevPosition = Alive(m_Content) ? m_Content->get_anchoredPosition() : Vector2(0.0f, 0.0f);
    m_PrevViewBounds = m_ViewBounds;
    m_PrevContentBounds = m_ContentBounds;
}

// The handle size is the visible share of the content, less any overshoot: a view of 100 on
// content of 400 gives 0.25, and 20 past the edge gives 0.2, so the handle shrinks at the ends.
// Content without size gives a full handle.
void ScrollRect::RefreshScrollbars(Vector2 offset)
{
    const Vector3 content = m_ContentBounds.get_size();
    const Vector3 view = m_ViewBounds.get_size();
    if (Alive(m_HorizontalScrollbar))
    {
        m_HorizontalScrollbar->set_size(
            content.x > 0.0f ? Mathf::Clamp01((view.x - std::fabs(offset.x)) / content.x) : 1.0f);
        m_HorizontalScrollbar->set_value(get_horizontalFraction());
    }
    if (Alive(m_VerticalScrollbar))
    {
        m_VerticalScrollbar->set_size(
            content.y > 0.0f ? Mathf::Clamp01((view.y - std::fabs(offset.y)) / content.y) : 1.0f);
        m_VerticalScrollbar->set_value(get_verticalFraction());
    }
}

// The share of the hidden part lying before the view: 0 with left or bottom edges aligned, 1 with
// right or top ones. A view at 0..100 over content at -50..250 gives 50 / 200 = 0.25. The result
// is not clamped, so overscrolled content falls outside 0..1. Uses the bounds as they stand;
// callers must have them up to date.
float ScrollRect::FractionOfBounds(int32_t axis)
{
    const float contentSize = Axis(m_ContentBounds.get_size(), axis);
    const float viewSize = Axis(m_ViewBounds.get_size(), axis);
    const float viewMin = Axis(m_ViewBounds.get_min(), axis);
    const float contentMin = Axis(m_ContentBounds.get_min(), axis);
    // With nothing hidden the division would have a divisor of zero or less, so the answer is one
    // end or the other.
    if (contentSize <= viewSize)
        return viewMin > contentMin ? 1.0f : 0.0f;
    return (viewMin - contentMin) / (contentSize - viewSize);
}

// Measures first, so a caller gets the present value even after the content was moved from
// outside.
float ScrollRect::get_horizontalFraction()
{
    RecomputeBounds();
    return FractionOfBounds(0);
}

float ScrollRect::get_verticalFraction()
{
    RecomputeBounds();
    return FractionOfBounds(1);
}

// Moves one axis so that FractionOfBounds would return value, which is not limited to 0..1 here.
// With the view at 0..100, content at -50..250 and value 0.5, hidden is 200 and the content's
// minimum should be at -100, so the local position shifts by -50.
void ScrollRect::SetPositionFraction(float value, int32_t axis)
{
    EnsureLayoutBuilt();
    RecomputeBounds();
    // Comes after the two calls above, since a forced canvas update can run other code;
    // RecomputeBounds copes with missing content itself.
    if (!Alive(m_Content))
        return;
    const float hidden = Axis(m_ContentBounds.get_size(), axis) - Axis(m_ViewBounds.get_size(), axis);
    const float target = Axis(m_ViewBounds.get_min(), axis) - value * hidden;
    Vector3 local = m_Content->get_localPosition();
    const float current = Axis(local, axis);
    const float newLocal = current + target - Axis(m_ContentBounds.get_min(), axis);
    // Differences up to 0.01 are ignored, so rounding in a fraction neither nudges the content nor
    // cancels its glide.
    if (std::fabs(current - newLocal) > 0.01f)
    {
        (axis == 0 ? local.x : local.y) = newLocal;
        m_Content->set_localPosition(local);
        // A position set directly ends the motion on this axis; otherwise the glide would carry
        // the content away from it.
        SetAxis(m_Velocity, axis, 0.0f);
        RecomputeBounds();
    }
}

// Switches auto-hiding bars on or off by the bounds last measured and leaves permanently visible
// ones alone. The active state is compared first, so SetActive is called only for a real change.
void ScrollRect::RefreshScrollbarVisibility()
{
    if (Alive(m_VerticalScrollbar) && m_VerticalBarVisibility != ScrollbarVisibility::AlwaysVisible)
    {
        GameObject* bar = m_VerticalScrollbar->get_gameObject();
        const bool needed = NeedsVerticalScroll();
        if (bar->get_activeSelf() != needed)
            bar->SetActive(needed);
    }
    if (Alive(m_HorizontalScrollbar) && m_HorizontalBarVisibility != ScrollbarVisibility::AlwaysVisible)
    {
        GameObject* bar = m_HorizontalScrollbar->get_gameObject();
        const bool needed = NeedsHorizontalScroll();
        if (bar->get_activeSelf() != needed)
            bar->SetActive(needed);
    }
}

// Fits the view beside the expanding bars. It starts from the full size and takes away room bar by
// bar, because whether a bar is needed depends on the view size, which in turn depends on the
// bars.
void ScrollRect::ApplyHorizontalLayout()
{
    // Releases what the previous pass drove, so properties no longer controlled do not stay
    // locked.
    m_Tracker.Clear();
    Ref<RectTransform> view = get_viewRect();
    if (m_HorizontalBarExpands || m_VerticalBarExpands)
    {
        m_Tracker.Add(Ref<OrvexEngine::Object>(this), view, kDrivenTransformPropertiesAll);
        // Stretched over the whole parent. With these anchors sizeDelta is the difference from the
        // parent's size, so the negative values below shrink the view.
        view->set_anchorMin(Vector2(0.0f, 0.0f));
        view->set_anchorMax(Vector2(1.0f, 1.0f));
        view->set_sizeDelta(Vector2(0.0f, 0.0f));
        view->set_anchoredPosition(Vector2(0.0f, 0.0f));
        LayoutRebuilder::RebuildImmediately(m_Content);
        RecomputeLayoutBounds();
    }
    // The content is rebuilt for the narrower view, since its height may change with its width,
    // and that affects the tests that follow.
    if (m_VerticalBarExpands && NeedsVerticalScroll())
    {
        view->set_sizeDelta(Vector2(-(m_VerticalBarWidth + m_VerticalBarSpacing), view->get_sizeDelta().y));
        LayoutRebuilder::RebuildImmediately(m_Content);
        RecomputeLayoutBounds();
    }
    if (m_HorizontalBarExpands && NeedsHorizontalScroll())
    {
        view->set_sizeDelta(
            Vector2(view->get_sizeDelta().x, -(m_HorizontalBarHeight + m_HorizontalBarSpacing)));
        RecomputeLayoutBounds();
    }
    // The horizontal bar's height may be what makes the vertical bar necessary. Content 195 high
    // fits a view of 200, but not the 180 left by a bar of 20. The size tests pick out exactly
    // this case: height already given up, width not yet.
    if (m_VerticalBarExpands && NeedsVerticalScroll() && view->get_sizeDelta().x == 0.0f &&
        view->get_sizeDelta().y < 0.0f)
        view->set_sizeDelta(Vector2(-(m_VerticalBarWidth + m_VerticalBarSpacing), view->get_sizeDelta().y));
}

// Needs ApplyHorizontalLayout to have run first, as that settles the view's size and clears the
// tracker this adds to. The final measurement covers the view size set last there.
void ScrollRect::ApplyVerticalLayout()
{
    LayoutScrollbars();
    RecomputeLayoutBounds();
}

// Stretches each bar along its own direction and shortens it by the other bar's thickness and
// spacing when that bar is needed, so the two do not overlap in the corner. The coordinates across
// the bar are kept as set up.
void ScrollRect::LayoutScrollbars()
{
    if (m_VerticalBarExpands && Alive(m_HorizontalScrollbar))
    {
        Ref<RectTransform> bar = m_HorizontalBarRect;
        m_Tracker.Add(Ref<OrvexEngine::Object>(this), bar, kDrivenTransformPropertiesAll);
        bar->set_anchorMin(Vector2(0.0f, bar->get_anchorMin().y));
        bar->set_anchorMax(Vector2(1.0f, bar->get_anchorMax().y));
        bar->set_anchoredPosition(Vector2(0.0f, bar->get_anchoredPosition().y));
        const float width = NeedsVerticalScroll() ? -(m_VerticalBarWidth + m_VerticalBarSpacing) : 0.0f;
        bar->set_sizeDelta(Vector2(width, bar->get_sizeDelta().y));
    }
    if (m_HorizontalBarExpands && Alive(m_VerticalScrollbar))
    {
        Ref<RectTransform> bar = m_VerticalBarRect;
        m_Tracker.Add(Ref<OrvexEngine::Object>(this), bar, kDrivenTransformPropertiesAll);
        bar->set_anchorMin(Vector2(bar->get_anchorMin().x, 0.0f));
        bar->set_anchorMax(Vector2(bar->get_anchorMax().x, 1.0f));
        bar->set_anchoredPosition(Vector2(bar->get_anchoredPosition().x, 0.0f));
        const float height =
            NeedsHorizontalScroll() ? -(m_HorizontalBarHeight + m_HorizontalBarSpacing) : 0.0f;
        bar->set_sizeDelta(Vector2(bar->get_sizeDelta().x, height));
    }
}

// ---- life cycle ----

void ScrollRect::OnEnable()
{
    UIBehaviour::OnEnable();
    // Pairs with the removal in OnDisable, so a disabled control does not react to its bars.
    // Registering for a rebuild then has the cached layout data filled before the first layout.
    ListenToBar(m_HorizontalScrollbar, 0, true);
    ListenToBar(m_VerticalScrollbar, 1, true);
    CanvasUpdateRegistry::RegisterForLayoutRebuild(Ref<ICanvasElement>(this));
}

void ScrollRect::OnDisable()
{
    CanvasUpdateRegistry::UnregisterFromRebuild(Ref<ICanvasElement>(this));
    ListenToBar(m_HorizontalScrollbar, 0, false);
    ListenToBar(m_VerticalScrollbar, 1, false);
    // Makes the next enable count as not yet laid out, so input arriving before its rebuild forces
    // a canvas update.
    m_LayoutBuiltOnce = false;
    m_Tracker.Clear();
    m_Velocity = Vector2(0.0f, 0.0f);
    // Marks the rect directly, because SetDirty does nothing when IsActive is false, and the
    // layout around this control still has to adapt.
    LayoutRebuilder::MarkForRebuild(get_rectTransform());
    UIBehaviour::OnDisable();
}

// ---- descriptions ----

void ZemblaDescribe(zembla::ClassBuilder<ContentBoundsMode>& c)
{
    c.Name("OrvexEngine.UI", "ContentBoundsMode").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    // Describes the enum as nested in ScrollRect, as the next two descriptions do for their types.
    c.DeclaringClass<ScrollRect>();
}
ZEMBLA_REGISTER(ContentBoundsMode);

void ZemblaDescribe(zembla::ClassBuilder<ScrollbarVisibility>& c)
{
    c.Name("OrvexEngine.UI", "ScrollbarVisibility").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.DeclaringClass<ScrollRect>();
}
ZEMBLA_REGISTER(ScrollbarVisibility);

void ZemblaDescribe(zembla::ClassBuilder<ScrollRectEvent>& c)
{
    // Marked serializable, since the event is held in the serialized field m_PositionChanged.
    c.Name("OrvexEngine.UI", "ScrollRectEvent")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    c.DeclaringClass<ScrollRect>();
}
ZEMBLA_REGISTER(ScrollRectEvent);

namespace
{
// Asks for a RectTransform on the same object; get_rectTransform and the fallback in get_viewRect
// rely on finding one.
zembla::Object* RequiresRectTransform()
{
    return zembla::New<RequiresComponentsAttribute>(Ref<zembla::SystemType>(TypeOf<RectTransform>()))
        .AsObject();
}
} // namespace

// Makes the class known to the runtime: its interfaces, its fields and the methods that can be
// found by name.
void ZemblaDescribe(zembla::ClassBuilder<ScrollRect>& c)
{
    using S = ScrollRect;
    c.Name("OrvexEngine.UI", "ScrollRect").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Attribute<ComponentMenuAttribute>(&OrderedComponentMenu<"UI/Scroll Rect", 37>);
    c.Attribute<RequiresComponentsAttribute>(&RequiresRectTransform);
    c.Implements<IPotentialDragHandler>();
    c.Implements<IBeginDragHandler>();
    c.Implements<IDragHandler>();
    c.Implements<IEndDragHandler>();
    c.Implements<IScrollHandler>();
    c.Implements<ICanvasElement>();
    c.Implements<ILayoutElement>();
    c.Implements<ILayoutGroup>();
    c.Implements<ILayoutController>();
    // Settings that are stored with the object although they are private; the SerializeField
    // attribute is what opts them in.
    constexpr uint32_t kSerialized = zembla::kFieldAttrPrivate;
    ZEMBLA_FIELD(c, S, m_Content, kSerialized).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_Horizontal, kSerialized).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_Vertical, kSerialized).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_BoundsMode, kSerialized).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_SpringTime, kSerialized).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_Glide, kSerialized).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_VelocityRetention, kSerialized).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_WheelScale, kSerialized).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_Viewport, kSerialized).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_HorizontalScrollbar, kSerialized).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_VerticalScrollbar, kSerialized).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_HorizontalBarVisibility, kSerialized).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_VerticalBarVisibility, kSerialized).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_HorizontalBarSpacing, kSerialized).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_VerticalBarSpacing, kSerialized).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_PositionChanged, kSerialized).Attribute<SerializeField>();
    // Working state, excluded from serialization. It is rebuilt by layout, input and LateUpdate.
    constexpr uint32_t kRuntime = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    ZEMBLA_FIELD(c, S, m_DragStartCursor, kRuntime);
    ZEMBLA_FIELD(c, S, m_DragStartPosition, kRuntime);
    ZEMBLA_FIELD(c, S, m_ViewRectCache, kRuntime);
    ZEMBLA_FIELD(c, S, m_ContentBounds, kRuntime);
    ZEMBLA_FIELD(c, S, m_ViewBounds, kRuntime);
    ZEMBLA_FIELD(c, S, m_Velocity, kRuntime);
    ZEMBLA_FIELD(c, S, m_Dragging, kRuntime);
    ZEMBLA_FIELD(c, S, m_PrevPosition, kRuntime);
    ZEMBLA_FIELD(c, S, m_PrevContentBounds, kRuntime);
    ZEMBLA_FIELD(c, S, m_PrevViewBounds, kRuntime);
    ZEMBLA_FIELD(c, S, m_LayoutBuiltOnce, kRuntime);
    ZEMBLA_FIELD(c, S, m_HorizontalBarExpands, kRuntime);
    ZEMBLA_FIELD(c, S, m_VerticalBarExpands, kRuntime);
    ZEMBLA_FIELD(c, S, m_HorizontalBarHeight, kRuntime);
    ZEMBLA_FIELD(c, S, m_VerticalBarWidth, kRuntime);
    ZEMBLA_FIELD(c, S, m_RectTransformCache, kRuntime);
    ZEMBLA_FIELD(c, S, m_HorizontalBarRect, kRuntime);
    ZEMBLA_FIELD(c, S, m_VerticalBarRect, kRuntime);
    ZEMBLA_FIELD(c, S, m_Tracker, kRuntime);
    c.Method<&S::Ctor>(".ctor", zembla::kMethodAttrFamily);
    // Special-name is the metadata flag that marks property accessors.
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&S::get_content>("get_content", kAccessor);
    c.Method<&S::set_content>("set_content", kAccessor);
    c.Method<&S::get_horizontal>("get_horizontal", kAccessor);
    c.Method<&S::set_horizontal>("set_horizontal", kAccessor);
    c.Method<&S::get_vertical>("get_vertical", kAccessor);
    c.Method<&S::set_vertical>("set_vertical", kAccessor);
    c.Method<&S::get_boundsMode>("get_boundsMode", kAccessor);
    c.Method<&S::set_boundsMode>("set_boundsMode", kAccessor);
    c.Method<&S::get_springTime>("get_springTime", kAccessor);
    c.Method<&S::set_springTime>("set_springTime", kAccessor);
    c.Method<&S::get_glide>("get_glide", kAccessor);
    c.Method<&S::set_glide>("set_glide", kAccessor);
    c.Method<&S::get_velocityRetention>("get_velocityRetention", kAccessor);
    c.Method<&S::set_velocityRetention>("set_velocityRetention", kAccessor);
    c.Method<&S::get_wheelScale>("get_wheelScale", kAccessor);
    c.Method<&S::set_wheelScale>("set_wheelScale", kAccessor);
    c.Method<&S::get_viewport>("get_viewport", kAccessor);
    c.Method<&S::set_viewport>("set_viewport", kAccessor);
    c.Method<&S::get_horizontalScrollbar>("get_horizontalScrollbar", kAccessor);
    c.Method<&S::set_horizontalScrollbar>("set_horizontalScrollbar", kAccessor);
    c.Method<&S::get_verticalScrollbar>("get_verticalScrollbar", kAccessor);
    c.Method<&S::set_verticalScrollbar>("set_verticalScrollbar", kAccessor);
    c.Method<&S::get_horizontalBarVisibility>("get_horizontalBarVisibility", kAccessor);
    c.Method<&S::set_horizontalBarVisibility>("set_horizontalBarVisibility", kAccessor);
    c.Method<&S::get_verticalBarVisibility>("get_verticalBarVisibility", kAccessor);
    c.Method<&S::set_verticalBarVisibility>("set_verticalBarVisibility", kAccessor);
    c.Method<&S::get_horizontalBarSpacing>("get_horizontalBarSpacing", kAccessor);
    c.Method<&S::set_horizontalBarSpacing>("set_horizontalBarSpacing", kAccessor);
    c.Method<&S::get_verticalBarSpacing>("get_verticalBarSpacing", kAccessor);
    c.Method<&S::set_verticalBarSpacing>("set_verticalBarSpacing", kAccessor);
    c.Method<&S::get_positionChanged>("get_positionChanged", kAccessor);
    c.Method<&S::set_positionChanged>("set_positionChanged", kAccessor);
    c.Method<&S::get_velocity>("get_velocity", kAccessor);
    c.Method<&S::set_velocity>("set_velocity", kAccessor);
    c.Method<&S::get_viewRect>("get_viewRect", zembla::kMethodAttrFamily | zembla::kMethodAttrSpecialName);
    c.Method<&S::get_rectTransform>("get_rectTransform",
                                    zembla::kMethodAttrPrivate | zembla::kMethodAttrSpecialName);
    c.Method<&S::get_horizontalFraction>("get_horizontalFraction", kAccessor);
    c.Method<&S::set_horizontalFraction>("set_horizontalFraction", kAccessor);
    c.Method<&S::get_verticalFraction>("get_verticalFraction", kAccessor);
    c.Method<&S::set_verticalFraction>("set_verticalFraction", kAccessor);
    c.Method<&S::get_positionFraction>("get_positionFraction", kAccessor);
    c.Method<&S::set_positionFraction>("set_positionFraction", kAccessor);
    // ListenToBar looks these two up by exactly these strings, so renaming one here without
    // changing it there would break the bar's connection.
    c.Method<&S::SetHorizontalFromBar>("SetHorizontalFromBar", zembla::kMethodAttrPrivate);
    c.Method<&S::SetVerticalFromBar>("SetVerticalFromBar", zembla::kMethodAttrPrivate);
    c.Method<&S::SetPositionFraction>("SetPositionFraction", zembla::kMethodAttrFamily);
    // Public virtual entries, which include the methods answering the interfaces listed above.
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    constexpr uint32_t kGetter = kVirtual | zembla::kMethodAttrSpecialName;
    c.Method<&S::RebuildForStage>("RebuildForStage", kVirtual);
    c.Method<&S::OnLayoutPassDone>("OnLayoutPassDone", kVirtual);
    c.Method<&S::OnGraphicPassDone>("OnGraphicPassDone", kVirtual);
    c.Method<&S::Halt>("Halt", kVirtual);
    c.Method<&S::OnScroll>("OnScroll", kVirtual);
    c.Method<&S::OnPotentialDrag>("OnPotentialDrag", kVirtual);
    c.Method<&S::OnBeginDrag>("OnBeginDrag", kVirtual);
    c.Method<&S::OnEndDrag>("OnEndDrag", kVirtual);
    c.Method<&S::OnDrag>("OnDrag", kVirtual);
    c.Method<&S::MoveContentTo>("MoveContentTo", zembla::kMethodAttrFamily | zembla::kMethodAttrVirtual);
    c.Method<&S::CalculateHorizontalInput>("CalculateHorizontalInput", kVirtual);
    c.Method<&S::CalculateVerticalInput>("CalculateVerticalInput", kVirtual);
    c.Method<&S::get_minWidth>("get_minWidth", kGetter);
    c.Method<&S::get_preferredWidth>("get_preferredWidth", kGetter);
    c.Method<&S::get_flexibleWidth>("get_flexibleWidth", kGetter);
    c.Method<&S::get_minHeight>("get_minHeight", kGetter);
    c.Method<&S::get_preferredHeight>("get_preferredHeight", kGetter);
    c.Method<&S::get_flexibleHeight>("get_flexibleHeight", kGetter);
    c.Method<&S::get_layoutPriority>("get_layoutPriority", kGetter);
    c.Method<&S::ApplyHorizontalLayout>("ApplyHorizontalLayout", kVirtual);
    c.Method<&S::ApplyVerticalLayout>("ApplyVerticalLayout", kVirtual);
    // Life cycle methods are described as protected and virtual; IsActive stays public, so code
    // outside the class can ask for it.
    constexpr uint32_t kOverride = zembla::kMethodAttrFamily | zembla::kMethodAttrVirtual;
    c.Method<&S::OnEnable>("OnEnable", kOverride);
    c.Method<&S::OnDisable>("OnDisable", kOverride);
    c.Method<&S::IsActive>("IsActive", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&S::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange", kOverride);
    c.Method<&S::LateUpdate>("LateUpdate", zembla::kMethodAttrFamily | zembla::kMethodAttrVirtual);
    c.Method<&S::SetDirty>("SetDirty", zembla::kMethodAttrFamily);
    c.Method<&S::SetDirtyAndRecache>("SetDirtyAndRecache", zembla::kMethodAttrFamily);
}
ZEMBLA_REGISTER(ScrollRect);
} // namespace OrvexEngine
