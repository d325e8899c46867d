/*
 * Scrolls content inside a viewport by swipe, wheel, linked scrollbar or code, and keeps one
 * fraction, m_fraction, as the shared state. set_Value is the path for direct changes: it raises
 * the events, ends a running swipe, updates the bar and places the content. A swipe takes another
 * path: OnSurfacePressed hooks OnSurfaceInputUpdate to the manager's input event, which follows
 * the finger through TrackDrag and, after the release, runs momentum and the spring back. That
 * handler must be hooked at most once, which m_surfacePressed and m_isDragging keep track of.
 * Layout changes rescale the fraction so the content stays where it is.
 */
#include "scripts/SpriteUI/UIScrollableArea.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Mesh.h"
#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteUI/UIConstants.h"
#include "scripts/SpriteUI/UIManager.h"
#include "scripts/SpriteUI/UITouchRecord.h"

#include <cmath>
#include <limits>
#include <string>

namespace sprite_ui
{
using OrvexEngine::GameObject;
using OrvexEngine::Mathf;
using OrvexEngine::Vector3;
using sprite_kit::IsLive;
using zembla::Action;
using zembla::Ref;

// The corners of a box as factors of its extents; CollectMeshBounds adds the scaled extents to the
// centre.
const Vector3 zorpUIScrollableArea::s_cornerSigns[8] = {
    Vector3(-1.0f, -1.0f, -1.0f), Vector3(1.0f, -1.0f, -1.0f), Vector3(-1.0f, 1.0f, -1.0f),
    Vector3(1.0f, 1.0f, -1.0f),   Vector3(-1.0f, -1.0f, 1.0f), Vector3(1.0f, -1.0f, 1.0f),
    Vector3(-1.0f, 1.0f, 1.0f),   Vector3(1.0f, 1.0f, 1.0f),
};

void zorpUIScrollableAreaHandler::Invoke(Ref<zorpUIScrollableArea> area)
{
    void* arguments[] = {zembla::DelegateArgument(area)};
    InvokeWithArguments(arguments);
}

void zorpUIScrollableArea::Ctor()
{
    // With equal spans there is nothing to scroll, so a press starts no swipe until the content
    // span is the larger one.
    m_contentSpan = 1.0f;
    m_viewportSpan = 1.0f;
    m_scrollAxis = zorpUIScrollAxis::Vertical;
    m_dragScrollEnabled = true;
    m_wheelScrollEnabled = true;
    m_scrollMessage = zembla::String::Empty();
}

// Turns a destroyed surface into a plain null, so callers need a single test.
zorpUIItem* zorpUIScrollableArea::LiveSurface()
{
    return IsLive(m_dragSurfaceItem.Get()) ? m_dragSurfaceItem.Get() : nullptr;
}

// ---- properties ----

void zorpUIScrollableArea::set_ViewportLayout(Ref<zorpUILayout> value)
{
    // Setting the same layout again stops here; otherwise the handler moves from the old layout to
    // the new one, so the old one no longer resizes this area.
    if (value == m_viewportLayout)
        return;
    Ref<zorpUILayoutReshapedHandler> handler =
        MethodHandler<zorpUILayoutReshapedHandler>(this, "OnLayoutReshaped", 2);
    if (IsLive(m_viewportLayout.Get()))
        m_viewportLayout->remove_Reshaped(handler);
    m_viewportLayout = value;
    if (IsLive(m_viewportLayout.Get()))
        m_viewportLayout->add_Reshaped(handler);
}

void zorpUIScrollableArea::set_ContentLayout(Ref<zorpUILayoutContainerBase> value)
{
    // Same pattern as for the viewport layout: take the handler off the old layout before the
    // field is overwritten, then add it to the new one.
    if (value == m_contentLayout)
        return;
    Ref<Action> handler = MethodHandler<Action>(this, "OnContentLayoutChanged");
    if (IsLive(m_contentLayout.Get()))
        m_contentLayout->remove_ContentChanged(handler);
    m_contentLayout = value;
    if (IsLive(m_contentLayout.Get()))
        m_contentLayout->add_ContentChanged(handler);
}

// The target is kept on the surface item, not here. Without a live surface reading gives null, and
// setting has no effect.
Ref<GameObject> zorpUIScrollableArea::get_MessageTarget()
{
    zorpUIItem* surface = LiveSurface();
    return surface != nullptr ? surface->m_messageTarget : nullptr;
}

void zorpUIScrollableArea::set_MessageTarget(Ref<GameObject> value)
{
    if (zorpUIItem* surface = LiveSurface(); surface != nullptr && surface->m_messageTarget != value)
        surface->m_messageTarget = value;
}

// During a swipe past an end m_fraction itself leaves the range 0 to 1, so readers get the clamped
// value: -0.05 reads as 0.
float zorpUIScrollableArea::get_Value() const
{
    return Mathf::Clamp01(m_fraction);
}

// Handlers already see the new fraction, but the content is placed last, so its offset is still
// the old one while they run.
void zorpUIScrollableArea::set_Value(float value)
{
    const float v = Mathf::Clamp01(value);
    if (v != m_fraction)
    {
        m_fraction = v;
        RaiseWithSender(scrolled, this);
        // A value set from elsewhere takes over; a swipe left running would overwrite it on its
        // next pass.
        if (m_surfacePressed || m_isDragging)
            EndHoldAndSwipe();
        SendScrollMessage();
    }
    // The silent setter keeps the bar from reporting this change back to OnScrollbarMoved.
    if (IsLive(m_linkedScrollbar.Get()))
        m_linkedScrollbar->SetFractionSilently(m_fraction);
    // Done even when the fraction is unchanged, because the spans may have changed and the same
    // fraction then means another offset.
    PlaceContent();
}

OrvexEngine::Transform* zorpUIScrollableArea::ContentTransform()
{
    if (!IsLive(m_scrolledContent.Get()))
        return nullptr;
    // An object keeps its transform: the lookup is made once per object.
    if (contentTransformOwner != m_scrolledContent)
    {
        contentTransformOwner = m_scrolledContent;
        contentTransform = m_scrolledContent->get_transform();
    }
    return contentTransform.Get();
}

// The x sign is flipped so that the offset grows in the scroll direction on both axes: content
// moves left or up as it scrolls. Content at local x -3 has an offset of 3.
Vector3 zorpUIScrollableArea::get_ContentOffset()
{
    OrvexEngine::Transform* content = ContentTransform();
    if (content == nullptr)
        return Vector3(0.0f, 0.0f, 0.0f);
    const Vector3 p = content->get_localPosition();
    return Vector3(-p.x, p.y, p.z);
}

// Applies the same sign flip as the getter, so a value read and written back leaves the content in
// place.
void zorpUIScrollableArea::set_ContentOffset(Vector3 value)
{
    if (OrvexEngine::Transform* content = ContentTransform())
        content->set_localPosition(Vector3(-value.x, value.y, value.z));
}

// ---- operations ----

void zorpUIScrollableArea::SetFractionSilently(float value)
{
    // Unlike set_Value this raises no event, sends no message and leaves a running swipe alone.
    m_fraction = Mathf::Clamp01(value);
    if (IsLive(m_linkedScrollbar.Get()))
        m_linkedScrollbar->SetFractionSilently(m_fraction);
    PlaceContent();
}

// Keeps the offset in units and works out a new fraction for it. With content 10, viewport 4 and
// fraction 0.5 the offset is 3; if the content grows to 16 the range is 12 and the fraction
// becomes 0.25, again 3. A range of zero gives 0, and a negative range gives a value that
// set_Value clamps to 0.
void zorpUIScrollableArea::SetSpansKeepingOffset(float prevContentLength, float newContentLength,
                                                 float prevVisibleAreaLength, float newVisibleAreaLength)
{
    const float newRange = newContentLength - newVisibleAreaLength;
    const float value =
        newRange == 0.0f ? 0.0f : (prevContentLength - prevVisibleAreaLength) * get_Value() / newRange;
    // The new spans have to be stored before set_Value, which places the content by them.
    m_contentSpan = newContentLength;
    m_viewportSpan = newVisibleAreaLength;
    RefreshScrollbarVisibility();
    set_Value(value);
}

// The bar's object is shown only while the content is longer than the viewport; equal lengths hide
// it.
void zorpUIScrollableArea::RefreshScrollbarVisibility()
{
    const bool needed = m_contentSpan > m_viewportSpan;
    if (!IsLive(m_linkedScrollbar.Get()))
        return;
    GameObject* barObject = m_linkedScrollbar->get_gameObject();
    if (barObject->get_activeSelf() != needed)
        barObject->SetActive(needed);
}

void zorpUIScrollableArea::PlaceContent()
{
    if (ContentTransform() == nullptr)
        return;
    // Content shorter than the viewport would give a negative offset, so it is held at the start.
    // Content 9, viewport 5 and fraction 0.25 give an offset of 1.
    const float offset = std::max(0.0f, (m_contentSpan - m_viewportSpan) * get_Value());
    // Reading the position first keeps the other axis and z as they are.
    Vector3 position = get_ContentOffset();
    (Horizontal() ? position.x : position.y) = offset;
    set_ContentOffset(position);
}

void zorpUIScrollableArea::SendScrollMessage()
{
    Ref<GameObject> target = get_MessageTarget();
    SendNamedMessage(target.Get(), m_scrollMessage, this);
}

// Measures the active meshes below the content in the content's own space, so its present scroll
// position does not affect the result.
float zorpUIScrollableArea::MeasureContentSpan()
{
    constexpr float kLargest = std::numeric_limits<float>::max();
    // Starting from the opposite extremes lets the first point replace both entries, and entries
    // still unset afterwards show that no mesh was found.
    const Vector3 unsetMin(kLargest, kLargest, kLargest);
    const Vector3 unsetMax(-kLargest, -kLargest, -kLargest);
    Ref<zembla::Array<Vector3>> minMax = zembla::Array<Vector3>::New(2);
    (*minMax)[0] = unsetMin;
    (*minMax)[1] = unsetMax;
    if (IsLive(m_scrolledContent.Get()))
    {
        OrvexEngine::Transform* root = m_scrolledContent->get_transform();
        CollectMeshBounds(root->get_worldToLocalMatrix(), minMax.Get(), root);
    }
    if ((*minMax)[0] != unsetMin && (*minMax)[1] != unsetMax)
    {
        // The content's origin always counts.
        const Vector3 zero(0.0f, 0.0f, 0.0f);
        // Meshes from y = -8 to y = -2 give a length of 8, not 6, because the origin at 0 is taken
        // in.
        const Vector3 low = Vector3::Min((*minMax)[0], zero);
        const Vector3 high = Vector3::Max((*minMax)[1], zero);
        return Horizontal() ? high.x - low.x : high.y - low.y;
    }
    OrvexEngine::Debug::LogError(
        zembla::String::FromUtf8(std::string(kAreaNothingToMeasure) + sprite_kit::NameOf(this)),
        Ref<OrvexEngine::Object>(this));
    // With nothing measured the caller still gets a length, a share of the viewport span, after
    // the error is logged.
    return m_viewportSpan * kUnmeasuredShare;
}

// Walks the tree depth first and widens the two entries of minMax in place. An inactive child is
// left out together with what hangs below it, while the object the walk starts from is not tested.
void zorpUIScrollableArea::CollectMeshBounds(OrvexEngine::Matrix4x4 rootWorldToLocal,
                                             zembla::Array<Vector3>* minMax, OrvexEngine::Transform* t)
{
    OrvexEngine::MeshFilter* filter = t->get_gameObject()->GetComponent<OrvexEngine::MeshFilter>();
    if (IsLive(filter))
    {
        if (Ref<OrvexEngine::Mesh> mesh = filter->get_sharedMesh(); IsLive(mesh.Get()))
        {
            // Goes from the mesh's space through world space into the root's space, so nested
            // positions, rotations and scales are included.
            const OrvexEngine::Matrix4x4 m = rootWorldToLocal * t->get_localToWorldMatrix();
            const OrvexEngine::Bounds bounds = mesh->get_bounds();
            // After a rotation any corner may be the outermost one, so transforming just the
            // minimum and maximum would not do.
            for (const Vector3& sign : s_cornerSigns)
            {
                const Vector3 point =
                    m.MultiplyPoint(bounds.get_center() + Vector3::Scale(bounds.get_extents(), sign));
                (*minMax)[0] = Vector3::Min((*minMax)[0], point);
                (*minMax)[1] = Vector3::Max((*minMax)[1], point);
            }
        }
    }
    const int32_t children = t->get_childCount();
    for (int32_t i = 0; i < children; ++i)
    {
        OrvexEngine::Transform* child = t->GetChild(i);
        if (child->get_gameObject()->get_activeSelf())
            CollectMeshBounds(rootWorldToLocal, minMax, child);
    }
}

// ---- swiping ----

void zorpUIScrollableArea::EndHoldAndSwipe()
{
    // Asks for the existing manager only, so ending a swipe, for example during OnDisable, does
    // not create one. The fling velocity is left to the caller.
    if (Ref<zorpUIManager> manager = zorpUIManager::get_ExistingInstance(); IsLive(manager.Get()))
        manager->remove_InputUpdated(MethodHandler<Action>(this, "OnSurfaceInputUpdate"));
    m_surfacePressed = false;
    m_isDragging = false;
}

// Starts a hold; a swipe begins later, once TrackDrag sees enough movement. Nothing happens when
// the content fits the viewport.
void zorpUIScrollableArea::OnSurfacePressed()
{
    zorpUIItem* surface = LiveSurface();
    if (!m_dragScrollEnabled || surface == nullptr || !(m_contentSpan > m_viewportSpan))
        return;
    // A swipe still running on momentum has its handler hooked already, and a second one would run
    // the update twice a frame.
    if (!m_surfacePressed && !m_isDragging)
        zorpUIManager::get_Instance()->add_InputUpdated(MethodHandler<Action>(this, "OnSurfaceInputUpdate"));
    // Positions are taken in this object's space, so moving or scaling the area as a whole does
    // not distort the distances.
    m_dragPressStart = get_transform()->InverseTransformPoint(TouchWorldPoint(get_gameObject(), surface));
    m_dragLastPress = m_dragPressStart;
    // Starts from where the content is now, so content caught in motion does not jump.
    m_dragContentStart = get_ContentOffset();
    m_dragContentTarget = m_dragContentStart;
    m_surfacePressed = true;
    // A new press stops the momentum. If a swipe was running m_isDragging stays set, and the
    // content follows the finger without crossing the start distance again.
    m_flingVelocity = 0.0f;
}

void zorpUIScrollableArea::OnSurfaceReleased()
{
    if (!m_dragScrollEnabled)
        return;
    // A running swipe keeps its handler and goes on with its momentum.
    if (m_surfacePressed && !m_isDragging)
        zorpUIManager::get_Instance()->remove_InputUpdated(
            MethodHandler<Action>(this, "OnSurfaceInputUpdate"));
    // From the next pass on, OnSurfaceInputUpdate takes its momentum branch if a swipe is running.
    m_surfacePressed = false;
}

// Turns the finger's position into a content offset. It stores the result in m_dragContentTarget
// and does not move the content itself.
void zorpUIScrollableArea::TrackDrag()
{
    zorpUIItem* surface = LiveSurface();
    if (surface == nullptr)
        return;
    const Vector3 p = get_transform()->InverseTransformPoint(TouchWorldPoint(get_gameObject(), surface));
    // Measured from the press, not from the last pass, so rounding does not add up over a long
    // swipe.
    const Vector3 d = p - m_dragPressStart;
    float movement;
    if (Horizontal())
    {
        // The movement since the last stored point, signed like the offset. Until the swipe starts
        // that point stays at the press.
        m_flingVelocity = -(p.x - m_dragLastPress.x);
        movement = -d.x;
    }
    else
    {
        m_flingVelocity = p.y - m_dragLastPress.y;
        movement = d.y;
    }
    if (!m_isDragging)
    {
        // Small movements stay a press, so a tap with a slightly moving finger does not scroll.
        if (!(std::fabs(movement) > kSwipeStartDistance))
            return;
        m_isDragging = true;
        // Once the swipe takes over, presses on items below the surface are cancelled, so a button
        // under the finger does not react as if tapped.
        zorpUIManager::get_Instance()->CancelPressesBelow(surface);
    }
    // A finger moving left by 2 gives d.x = -2 and raises the x offset by 2, matching the sign in
    // get_ContentOffset.
    const Vector3 n = m_dragContentStart + Vector3(-d.x, d.y, d.z);
    const Vector3 current = get_ContentOffset();
    // The scrolled axis follows the finger; the others keep the content's current values.
    m_dragContentTarget = Vector3(Horizontal() ? n.x : current.x, Horizontal() ? current.y : n.y, current.z);
    m_dragLastPress = p;
}

// Runs on the manager's input event while a press is held or a swipe runs. TrackDrag comes first
// because it may start the swipe that the next test asks for.
void zorpUIScrollableArea::OnSurfaceInputUpdate()
{
    if (m_surfacePressed)
        TrackDrag();
    if (!m_isDragging)
        return;
    const float range = m_contentSpan - m_viewportSpan;
    // Lengths a layout changed under the swipe leave nothing to divide by:
    // the swipe ends where it is.
    if (!(m_viewportSpan > 0.0f) || !(range > 0.0f))
    {
        EndHoldAndSwipe();
        m_flingVelocity = 0.0f;
        m_springVelocity = 0.0f;
        return;
    }
    float pos = Horizontal() ? m_dragContentTarget.x : m_dragContentTarget.y;
    // Past an end the destination is adjusted in proportion to the overshoot: at -1 with a
    // viewport span of 4 the change is a quarter of kRubberBand, negated. The min and max keep the
    // result from crossing back over the end.
    if (m_surfacePressed)
    {
        // The band acts on the destination fresh from the finger each pass.
        if (pos < 0.0f)
            pos = std::min(0.0f, pos + (pos / m_viewportSpan) * kRubberBand);
        else if (pos > range)
            pos = std::max(range, pos + ((pos - range) / m_viewportSpan) * kRubberBand);
    }
    else
    {
        // The stopping limit scales with the viewport, so large and small areas come to rest
        // alike.
        const float threshold = m_viewportSpan * kStopShare;
        const float dt = zorpUIClock::get_deltaTime();
        if (pos < 0.0f || pos > range)
        {
            // Past an end the spring replaces the momentum and pulls towards the nearer end;
            // SmoothDamp keeps its speed in m_springVelocity between passes.
            const float target = pos < 0.0f ? 0.0f : range;
            pos = Mathf::SmoothDamp(pos, target, m_springVelocity, kSpringTime,
                                    std::numeric_limits<float>::infinity(), dt);
            // Once the spring is slow the position snaps to the end exactly, since damping alone
            // would only creep towards it.
            if (std::fabs(m_springVelocity) < threshold)
            {
                m_springVelocity = 0.0f;
                pos = target;
            }
            // With no momentum left, the pass after the snap finds the position in range and ends
            // the swipe.
            m_flingVelocity = 0.0f;
        }
        else if (m_flingVelocity != 0.0f)
        {
            pos += m_flingVelocity * dt * kFlingGain;
            // The momentum fades by a share of itself each pass and is cut to zero below the
            // limit, so the movement does end.
            if (m_flingVelocity > threshold || m_flingVelocity < -threshold)
                m_flingVelocity = Mathf::Lerp(m_flingVelocity, 0.0f, dt * kFlingDecay);
            else
                m_flingVelocity = 0.0f;
        }
        else
        {
            // At rest inside the range: the handler is let go, and this last pass still goes on to
            // update the bar.
            m_isDragging = false;
            zorpUIManager::get_Instance()->remove_InputUpdated(
                MethodHandler<Action>(this, "OnSurfaceInputUpdate"));
        }
    }
    (Horizontal() ? m_dragContentTarget.x : m_dragContentTarget.y) = pos;
    // Not clamped, so an overshoot shows in the fraction: a position of -0.3 in a range of 6 gives
    // -0.05.
    const float v = pos / range;
    if (v != m_fraction)
    {
        m_fraction = v;
        // Set directly rather than through PlaceContent, which uses the clamped value and would
        // hide the overshoot.
        set_ContentOffset(m_dragContentTarget);
        RaiseWithSender(scrolled, this);
        SendScrollMessage();
    }
    if (IsLive(m_linkedScrollbar.Get()))
    {
        const Vector3 offset = get_ContentOffset();
        m_linkedScrollbar->SetFractionSilently((Horizontal() ? offset.x : offset.y) / range);
    }
}

// ---- wheel, scrollbar and layouts ----

void zorpUIScrollableArea::OnSurfaceHoverEnter()
{
    // The flag keeps the wheel handler from being added twice when the pointer enters again
    // without having left.
    if (!m_wheelScrollEnabled || m_surfaceHovered)
        return;
    zorpUIManager::get_Instance()->add_ScrollWheelMoved(
        MethodHandler<zorpUIScrollHandler>(this, "OnSurfaceWheel", 1));
    m_surfaceHovered = true;
}

void zorpUIScrollableArea::OnSurfaceHoverExit()
{
    // Tests the flag rather than the wheel setting, so a handler added before the wheel was turned
    // off is still removed.
    if (!m_surfaceHovered)
        return;
    zorpUIManager::get_Instance()->remove_ScrollWheelMoved(
        MethodHandler<zorpUIScrollHandler>(this, "OnSurfaceWheel", 1));
    m_surfaceHovered = false;
}

void zorpUIScrollableArea::OnSurfaceWheel(float delta)
{
    if (delta == 0.0f)
        return;
    // A positive wheel value moves towards the start, a negative one towards the end; its size
    // does not matter.
    const int32_t direction = delta > 0.0f ? -1 : 1;
    // The bar's step comes back through OnScrollbarMoved.
    if (IsLive(m_linkedScrollbar.Get()))
        m_linkedScrollbar->StepBy(direction);
    else
        set_Value(get_Value() + static_cast<float>(direction) * kWheelStep);
}

// The bar takes over from a swipe or hold. set_Value ends them only when the fraction changes, so
// the steps below cover an unchanged one.
void zorpUIScrollableArea::OnScrollbarMoved(Ref<zorpUIScrollbar> scrollbar)
{
    set_Value(scrollbar->get_Value());
    // A momentum that the value did not end still lets go of its handler.
    if (m_isDragging && !m_surfacePressed)
        EndHoldAndSwipe();
    // Cleared before the release, because OnSurfaceReleased leaves the handler hooked while a
    // swipe runs.
    m_isDragging = false;
    if (m_surfacePressed)
        OnSurfaceReleased();
}

void zorpUIScrollableArea::OnLayoutReshaped(Vector3 dMin, Vector3 dMax)
{
    // The growth along the scroll axis: dMin.y = -1 and dMax.y = 0.5 lengthen the viewport by 1.5.
    // The content span stays the same.
    const float d = Horizontal() ? dMax.x - dMin.x : dMax.y - dMin.y;
    SetSpansKeepingOffset(m_contentSpan, m_contentSpan, m_viewportSpan, m_viewportSpan + d);
}

// The counterpart for content: its span follows the layout while the viewport keeps its length.
void zorpUIScrollableArea::OnContentLayoutChanged()
{
    if (!IsLive(m_contentLayout.Get()))
        return;
    const OrvexEngine::Vector2 size = m_contentLayout->get_ContentSize();
    SetSpansKeepingOffset(m_contentSpan, Horizontal() ? size.x : size.y, m_viewportSpan, m_viewportSpan);
}

// ---- life cycle ----

void zorpUIScrollableArea::Subscribe(bool add)
{
    // The bar and the surface are each optional, and a missing one does not stop the other from
    // being connected.
    if (IsLive(m_linkedScrollbar.Get()))
    {
        Ref<zorpUIScrollbarHandler> moved =
            MethodHandler<zorpUIScrollbarHandler>(this, "OnScrollbarMoved", 1);
        add ? m_linkedScrollbar->add_Scrolled(moved) : m_linkedScrollbar->remove_Scrolled(moved);
    }
    // Connected whatever the drag and wheel settings say; the handlers test those when the events
    // arrive, so a change needs no new subscription.
    if (zorpUIItem* surface = LiveSurface())
    {
        Ref<Action> pressed = MethodHandler<Action>(this, "OnSurfacePressed");
        Ref<Action> released = MethodHandler<Action>(this, "OnSurfaceReleased");
        Ref<Action> entered = MethodHandler<Action>(this, "OnSurfaceHoverEnter");
        Ref<Action> exited = MethodHandler<Action>(this, "OnSurfaceHoverExit");
        if (add)
        {
            surface->add_PressBegan(pressed);
            surface->add_TouchReleased(released);
            surface->add_HoverEntered(entered);
            surface->add_HoverExited(exited);
        }
        else
        {
            surface->remove_PressBegan(pressed);
            surface->remove_TouchReleased(released);
            surface->remove_HoverEntered(entered);
            surface->remove_HoverExited(exited);
        }
    }
}

void zorpUIScrollableArea::OnEnable()
{
    Subscribe(true);
    if (IsLive(m_viewportLayout.Get()))
        m_viewportLayout->add_Reshaped(
            MethodHandler<zorpUILayoutReshapedHandler>(this, "OnLayoutReshaped", 2));
    if (IsLive(m_contentLayout.Get()))
        m_contentLayout->add_ContentChanged(MethodHandler<Action>(this, "OnContentLayoutChanged"));
}

// Undoes OnEnable and also drops the handlers that a hover or swipe has hooked to the manager.
void zorpUIScrollableArea::OnDisable()
{
    Subscribe(false);
    // The surface events are already off, so no hover exit will arrive to remove the wheel
    // handler.
    if (m_surfaceHovered)
    {
        if (Ref<zorpUIManager> manager = zorpUIManager::get_ExistingInstance(); IsLive(manager.Get()))
            manager->remove_ScrollWheelMoved(MethodHandler<zorpUIScrollHandler>(this, "OnSurfaceWheel", 1));
        m_surfaceHovered = false;
    }
    if (m_surfacePressed || m_isDragging)
        EndHoldAndSwipe();
    if (IsLive(m_viewportLayout.Get()))
        m_viewportLayout->remove_Reshaped(
            MethodHandler<zorpUILayoutReshapedHandler>(this, "OnLayoutReshaped", 2));
    if (IsLive(m_contentLayout.Get()))
        m_contentLayout->remove_ContentChanged(MethodHandler<Action>(this, "OnContentLayoutChanged"));
    m_flingVelocity = 0.0f;
}

namespace
{
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
// For members that are public but stay out of the saved data.
constexpr uint32_t kRuntime = zembla::kFieldAttrPublic | zembla::kFieldAttrNotSerialized;
constexpr uint32_t kMethod = zembla::kMethodAttrPublic;
constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<zorpUIScrollableAreaHandler>& c)
{
    c.Name("", "zorpUIScrollableAreaHandler")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&zorpUIScrollableAreaHandler::Invoke>("Invoke", kMessage);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpUIScrollableArea>& c)
{
    using K = zorpUIScrollableArea;
    c.Name("", "zorpUIScrollableArea").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, K, m_contentSpan, kPublic);
    ZEMBLA_FIELD(c, K, m_viewportSpan, kPublic);
    ZEMBLA_FIELD(c, K, m_scrolledContent, kPublic);
    ZEMBLA_FIELD(c, K, m_linkedScrollbar, kPublic);
    ZEMBLA_FIELD(c, K, m_dragSurfaceItem, kPublic);
    ZEMBLA_FIELD(c, K, m_scrollAxis, kPublic);
    ZEMBLA_FIELD(c, K, m_dragScrollEnabled, kPublic);
    ZEMBLA_FIELD(c, K, m_wheelScrollEnabled, kPublic);
    ZEMBLA_FIELD(c, K, m_viewportLayout, kPublic);
    ZEMBLA_FIELD(c, K, m_contentLayout, kPublic);
    ZEMBLA_FIELD(c, K, m_surfacePressed, kPublic);
    ZEMBLA_FIELD(c, K, m_surfaceHovered, kPublic);
    ZEMBLA_FIELD(c, K, m_dragPressStart, kPublic);
    ZEMBLA_FIELD(c, K, m_dragContentStart, kPublic);
    ZEMBLA_FIELD(c, K, m_dragContentTarget, kPublic);
    ZEMBLA_FIELD(c, K, m_isDragging, kPublic);
    ZEMBLA_FIELD(c, K, m_dragLastPress, kPublic);
    ZEMBLA_FIELD(c, K, m_flingVelocity, kPublic);
    ZEMBLA_FIELD(c, K, m_springVelocity, kPublic);
    ZEMBLA_FIELD(c, K, m_scrollMessage, kPublic);
    ZEMBLA_FIELD(c, K, m_fraction, kPublic);
    ZEMBLA_FIELD(c, K, scrolled, kRuntime);
    // The cached transform and its owner are not saved, so ContentTransform looks the transform up
    // again after a load.
    ZEMBLA_FIELD(c, K, contentTransformOwner, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, K, contentTransform, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    // MethodHandler finds these methods by the same strings, so a renamed handler has to be
    // changed here and wherever it is added or removed.
    c.Method<&K::OnSurfacePressed>("OnSurfacePressed", kMethod);
    c.Method<&K::OnSurfaceReleased>("OnSurfaceReleased", kMethod);
    c.Method<&K::OnSurfaceHoverEnter>("OnSurfaceHoverEnter", kMethod);
    c.Method<&K::OnSurfaceHoverExit>("OnSurfaceHoverExit", kMethod);
    c.Method<&K::OnSurfaceInputUpdate>("OnSurfaceInputUpdate", kMethod);
    c.Method<&K::OnSurfaceWheel>("OnSurfaceWheel", kMethod);
    c.Method<&K::OnScrollbarMoved>("OnScrollbarMoved", kMethod);
    c.Method<&K::OnLayoutReshaped>("OnLayoutReshaped", kMethod);
    c.Method<&K::OnContentLayoutChanged>("OnContentLayoutChanged", kMethod);
    c.Method<&K::Start>("Start", kMessage);
    c.Method<&K::OnEnable>("OnEnable", kMessage);
    c.Method<&K::OnDisable>("OnDisable", kMessage);
}

ZEMBLA_REGISTER(zorpUIScrollableAreaHandler);
ZEMBLA_REGISTER(zorpUIScrollableArea);
} // namespace sprite_ui
