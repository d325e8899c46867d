/*
 * Implements the immediate-mode controls as static functions that run once for each GUI event and
 * branch on the current event's type. A control requests its ID before it looks at the event,
 * because the ID is what ties a press, a later release and any stored state to the same control.
 * BeginGroup and BeginScrollView push a clip that EndGroup and EndScrollView must pop in reverse
 * order; a scroll view also pushes its state object, which is how the end call finds the matching
 * begin. Window contents run through CallWindowDelegate, which swaps the shared skin in and back
 * out around the callback. The functions at the end describe these types to the Zembla runtime.
 */
#include "managed/OrvexEngine/GUI.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/GUILayoutUtility.h"
#include "managed/OrvexEngine/GUIUtility.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/WallClock.h"

namespace OrvexEngine
{
using zembla::BindingSlot;
using zembla::Ref;

float GUI::scrollStepSize = 10.0f;
int32_t GUI::s_ScrollControlId = 0;
int32_t GUI::s_ScrollTroughSide = 0;
// Initialised by a call, so the clock is read once while the program's statics are being set up,
// not when the first scrollbar is used.
zembla::DateTime GUI::nextScrollStepTime = WallClock::get_now();
// Any five distinct numbers that stay the same for the process.
int32_t GUI::s_BoxHash = 0x426f7801;
int32_t GUI::s_RepeatButtonHash = 0x52704202;
int32_t GUI::s_ScrollerHash = 0x53637203;
int32_t GUI::s_BeginGroupHash = 0x47727004;
int32_t GUI::s_ScrollviewHash = 0x53765605;
// Null until set_skin first runs, and again if no default skin can be found.
Ref<GUISkin> GUI::s_Skin;
Ref<zembla::Stack> GUI::s_ScrollViewStates;

namespace
{
Vector2 MousePosition()
{
    return Event::get_current()->get_mousePosition();
}

// Compares object identity, not settings: a blank style that is a different object from the shared
// none style still counts as a real style, and its bar is laid out and drawn.
bool IsNone(const Ref<GUIStyle>& style)
{
    return style.Get() == GUIStyle::get_none().Get();
}
} // namespace

// ---- statics ---------------------------------------------------------------

Ref<GUISkin> GUI::get_skin()
{
    GUIUtility::CheckOnGUI();
    return s_Skin;
}

void GUI::set_skin(Ref<GUISkin> value)
{
    GUIUtility::CheckOnGUI();
    // The engine's own conversion to bool is used here because a skin object can still exist after
    // its native side has gone; a plain null test would let that one through.
    if (!OrvexEngine::Object::op_Implicit(value.Get()))
        value = GUIUtility::GetDefaultSkin();
    // Stored before the null test below, so get_skin also returns null when there is no default
    // skin.
    s_Skin = value;
    // Without a built-in skin (the binding reported it) only styles given
    // explicitly can draw; no skin stays current.
    if (value.IsNull())
    {
        GUISkin::current = nullptr;
        return;
    }
    value->MakeCurrent();
}

void GUI::set_contentColor(Color value)
{
    // constinit guarantees that the slot is set up at compile time, so entering the function needs
    // no run-time initialisation of the static. The ampersand in the signature marks a
    // by-reference argument, which is why the address of the local copy is passed.
    static constinit BindingSlot<GUI_SetColor::Function> s_Binding{
        "OrvexEngine.GUI::INTERNAL_set_contentColor(OrvexEngine.Color&)"};
    s_Binding(&value);
}

void GUI::set_changed(bool value)
{
    static constinit BindingSlot<GUI_SetBool::Function> s_Binding{
        "OrvexEngine.GUI::set_changed(System.Boolean)"};
    s_Binding(value);
}

bool GUI::get_usePageScrollbars()
{
    static constinit BindingSlot<GUI_GetBool::Function> s_Binding{"OrvexEngine.GUI::get_usePageScrollbars()"};
    return s_Binding();
}

void GUI::InternalRepaintEditorWindow()
{
    static constinit BindingSlot<GUI_Action::Function> s_Binding{
        "OrvexEngine.GUI::InternalRepaintEditorWindow()"};
    s_Binding();
}

Ref<zembla::Stack> GUI::ScrollViewStates()
{
    // Created on first use, so callers go through this function and not the field, which may still
    // be null.
    if (s_ScrollViewStates.IsNull())
        s_ScrollViewStates = zembla::New<zembla::Stack>();
    return s_ScrollViewStates;
}

// ---- controls --------------------------------------------------------------

void GUI::Label(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    GUIUtility::CheckOnGUI();
    static constinit BindingSlot<GUI_DoLabel::Function> s_Binding{
        "OrvexEngine.GUI::INTERNAL_CALL_DoLabel(OrvexEngine.Rect&,OrvexEngine.GUIContent,System.IntPtr)"};
    // The native call takes the style's native handle, not the style object, so style must not be
    // null here.
    s_Binding(&position, content.Get(), style->nativeStyle);
}

bool GUI::Button(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    GUIUtility::CheckOnGUI();
    static constinit BindingSlot<GUI_DoButton::Function> s_Binding{
        "OrvexEngine.GUI::INTERNAL_CALL_DoButton(OrvexEngine.Rect&,OrvexEngine.GUIContent,System.IntPtr)"};
    return s_Binding(&position, content.Get(), style->nativeStyle);
}

void GUI::Box(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    GUIUtility::CheckOnGUI();
    // The ID is requested for every event, although only Repaint uses it, so that the box takes
    // its place in the ID sequence each time.
    const int32_t id = GUIUtility::GetControlID(s_BoxHash, FocusType::NoKeyboardFocus);
    if (Event::get_current()->get_type() == kEventRepaint)
        style->Draw(position, content, id, false);
}

// A press inside makes the button the hot control but returns false; the first true comes from the
// next repaint with the pointer still inside. While it is held, dragging out makes repaints return
// false and dragging back in makes them return true again.
bool GUI::DoRepeatButton(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style, FocusType focus)
{
    GUIUtility::CheckOnGUI();
    const int32_t id = GUIUtility::GetControlID(s_RepeatButtonHash, focus, position);
    Ref<Event> current = Event::get_current();
    // The event type is requested for this ID and not read directly, so the answer can depend on
    // which control holds the mouse.
    switch (current->GetTypeForControl(id))
    {
    case kEventMouseDown:
        if (position.Contains(current->get_mousePosition()))
        {
            GUIUtility::set_hotControl(id);
            current->Use();
        }
        return false;
    case kEventMouseUp:
        // Only the control that took the press may react to the release; otherwise a release over
        // this button would end another control's drag.
        if (GUIUtility::get_hotControl() != id)
            return false;
        // Zero means no hot control. It is cleared even when the release is outside, or the button
        // would stay held; the return value alone tells a release inside from one outside.
        GUIUtility::set_hotControl(0);
        current->Use();
        return position.Contains(current->get_mousePosition());
    case kEventRepaint:
        style->Draw(position, content, id, false);
        return id == GUIUtility::get_hotControl() && position.Contains(current->get_mousePosition());
    default:
        return false;
    }
}

void GUI::BeginGroup(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    GUIUtility::CheckOnGUI();
    const int32_t id = GUIUtility::GetControlID(s_BeginGroupHash, FocusType::NoKeyboardFocus);
    // With both content and style none, the group is only a clip: it draws nothing and does not
    // claim the mouse. If either is given, any event other than Repaint with the pointer inside
    // marks the mouse as used.
    if (content.Get() != GUIContent::get_none().Get() || style.Get() != GUIStyle::get_none().Get())
    {
        if (Event::get_current()->get_type() == kEventRepaint)
            style->Draw(position, content, id, false);
        else if (position.Contains(MousePosition()))
            GUIUtility::set_mouseUsed(true);
    }
    // Pushed for every event type and also for groups without a background, so each call needs its
    // EndGroup.
    GUIClip::Push(position, Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), false);
}

void GUI::EndGroup()
{
    GUIUtility::CheckOnGUI();
    GUIClip::Pop();
}

// Stands in for one scrollbar: one scroller ID and two repeat-button IDs, in that order. If a
// hidden bar took none, the controls after the scroll view would get different IDs whenever a bar
// appeared or went away.
void GUI::TakeScrollbarIDs()
{
    GUIUtility::GetControlID(s_ScrollerHash, FocusType::NoKeyboardFocus);
    GUIUtility::GetControlID(s_RepeatButtonHash, FocusType::NoKeyboardFocus);
    GUIUtility::GetControlID(s_RepeatButtonHash, FocusType::NoKeyboardFocus);
}

Vector2 GUI::BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal,
                             bool alwaysShowVertical, Ref<GUIStyle> horizontalScrollbar,
                             Ref<GUIStyle> verticalScrollbar, Ref<GUIStyle> background)
{
    GUIUtility::CheckOnGUI();
    const int32_t id = GUIUtility::GetControlID(s_ScrollviewHash, FocusType::NoKeyboardFocus);
    Ref<GUIScrollViewState> state = Ref<GUIScrollViewState>::FromObject(
        GUIUtility::GetStateObject(Ref<zembla::SystemType>(TypeOf<GUIScrollViewState>()), id).AsObject());
    // A wheel event is handled in EndScrollView, after this function has already returned a
    // position to the caller. The moved position therefore waits in the state and replaces the
    // caller's value once, on the next call.
    if (state->apply)
    {
        scrollPosition = state->scrollPosition;
        state->apply = false;
    }
    state->position = position;
    state->scrollPosition = scrollPosition;
    state->viewRect = viewRect;
    state->visibleRect = Rect(viewRect.x, viewRect.y, position.width, position.height);
    // This is the same object that is kept under the control ID, not a copy, so what EndScrollView
    // writes to it is still there on the next pass. Nested views stack up and are ended innermost
    // first.
    ScrollViewStates()->Push(Ref<zembla::Object>(state));

    Rect screenRect = position;
    Ref<Event> current = Event::get_current();
    const EventType type = current->get_type();
    // Layout needs no bar geometry, so it only takes the six IDs of two bars. The clip pushed
    // below then covers the full position, with no room taken off for bars.
    if (type == kEventLayout)
    {
        TakeScrollbarIDs();
        TakeScrollbarIDs();
    }
    else if (type != kEventUsed)
    {
        bool needsHorizontal = alwaysShowHorizontal || viewRect.width > screenRect.width;
        // Shared by the two places that can decide on a horizontal bar. It must run at most once
        // per call, since it subtracts from screenRect.height.
        const auto reduceForHorizontal = [&]
        {
            const float barHeight = horizontalScrollbar->get_fixedHeight();
            const float marginTop = static_cast<float>(horizontalScrollbar->get_margin()->get_top());
            state->visibleRect.height = position.height - barHeight + marginTop;
            screenRect.height -= barHeight + marginTop;
        };
        if (needsHorizontal)
            reduceForHorizontal();
        // Tested after the height was reduced, because a horizontal bar may leave too little room
        // for content that would otherwise have fitted.
        const bool needsVertical = alwaysShowVertical || viewRect.height > screenRect.height;
        if (needsVertical)
        {
            const float barWidth = verticalScrollbar->get_fixedWidth();
            const float marginLeft = static_cast<float>(verticalScrollbar->get_margin()->get_left());
            state->visibleRect.width = position.width - barWidth + marginLeft;
            screenRect.width -= barWidth + marginLeft;
            // The vertical bar can in turn force a horizontal one. For a 200 by 100 view with
            // content 190 by 300 and bars 15 thick with margin 1, the width fits at first (190
            // against 200), the vertical bar leaves 184, and 190 no longer fits, so the height
            // drops to 84 as well.
            if (!needsHorizontal && viewRect.width > screenRect.width)
            {
                reduceForHorizontal();
                needsHorizontal = true;
            }
        }
        if (type == kEventRepaint && !IsNone(background))
            background->Draw(position, GUIContent::get_none(),
                             position.Contains(current->get_mousePosition()), false,
                             needsHorizontal && needsVertical, false);

        if (needsHorizontal && !IsNone(horizontalScrollbar))
        {
            // The bar lies along the bottom edge of position but is only as wide as screenRect,
            // which leaves the corner free when a vertical bar is shown. The thumb size is capped
            // at the content width, so a bar that is forced on over small content gets a thumb
            // spanning the whole range.
            const float barHeight = horizontalScrollbar->get_fixedHeight();
            scrollPosition.x = HorizontalScrollbar(
                Rect(position.x, position.get_yMax() - barHeight, screenRect.width, barHeight),
                scrollPosition.x, Mathf::Min(screenRect.width, viewRect.width), 0.0f, viewRect.width,
                horizontalScrollbar);
        }
        else
        {
            // Two cases arrive here. With the none style the view still scrolls without a visible
            // bar, so the position is kept within range: content 300 wide in a view 100 wide
            // allows 0 to 200, and the Max keeps the upper limit from going below 0. With a real
            // style the content fits, so the position goes back to 0.
            TakeScrollbarIDs();
            scrollPosition.x =
                IsNone(horizontalScrollbar)
                    ? Mathf::Clamp(scrollPosition.x, 0.0f, Mathf::Max(viewRect.width - position.width, 0.0f))
                    : 0.0f;
        }
        if (needsVertical && !IsNone(verticalScrollbar))
        {
            // In the example above, screenRect ends at 184, so the bar starts at 185 and its 15
            // pixels end at 200, the right edge of position.
            const float marginLeft = static_cast<float>(verticalScrollbar->get_margin()->get_left());
            scrollPosition.y =
                VerticalScrollbar(Rect(screenRect.get_xMax() + marginLeft, screenRect.y,
                                       verticalScrollbar->get_fixedWidth(), screenRect.height),
                                  scrollPosition.y, Mathf::Min(screenRect.height, viewRect.height), 0.0f,
                                  viewRect.height, verticalScrollbar);
        }
        else
        {
            TakeScrollbarIDs();
            scrollPosition.y = IsNone(verticalScrollbar)
                                   ? Mathf::Clamp(scrollPosition.y, 0.0f,
                                                  Mathf::Max(viewRect.height - position.height, 0.0f))
                                   : 0.0f;
        }
    }
    // Runs for every event type, used ones included, because EndScrollView pops without a test.
    // The offset moves content against the scroll: with viewRect.y at 10 and a scroll of 30 it is
    // -40, so content at y 40 lands on the top edge. Rounding keeps the offset to whole units.
    GUIClip::Push(
        screenRect,
        Vector2(Mathf::Round(-scrollPosition.x - viewRect.x), Mathf::Round(-scrollPosition.y - viewRect.y)),
        Vector2(0.0f, 0.0f), false);
    return scrollPosition;
}

void GUI::EndScrollView(bool handleScrollWheel)
{
    GUIUtility::CheckOnGUI();
    Ref<zembla::Stack> states = ScrollViewStates();
    // Peeked before the pop, since the state is still needed for the wheel handling below.
    Ref<GUIScrollViewState> state = Ref<GUIScrollViewState>::FromObject(states->Peek().AsObject());
    // Popped before the mouse position is read, so that the pointer and state->position are
    // compared in the coordinates that were in force when the view began.
    GUIClip::Pop();
    states->Pop();
    Ref<Event> current = Event::get_current();
    if (!handleScrollWheel || current->get_type() != kEventScrollWheel ||
        !state->position.Contains(current->get_mousePosition()))
        return;
    // One unit of wheel movement scrolls by 20. With content 300 high, a visible height of 100 and
    // a position of 180, a delta of 3 gives 240, which is cut to 200.
    const Vector2 delta = current->get_mouseDelta();
    state->scrollPosition.x = Mathf::Clamp(state->scrollPosition.x + delta.x * 20.0f, 0.0f,
                                           state->viewRect.width - state->visibleRect.width);
    state->scrollPosition.y = Mathf::Clamp(state->scrollPosition.y + delta.y * 20.0f, 0.0f,
                                           state->viewRect.height - state->visibleRect.height);
    state->apply = true;
    // Consumed so that an enclosing scroll view, which ends later, does not scroll on the same
    // wheel event.
    current->Use();
}

// ---- windows ---------------------------------------------------------------

Rect GUI::Window(int32_t id, Rect clientRect, Ref<GUIWindowFunction> func, Ref<GUIContent> title,
                 Ref<GUIStyle> style)
{
    GUIUtility::CheckOnGUI();
    return DoWindow(id, clientRect, func, title, style, get_skin(), true);
}

Rect GUI::DoWindow(int32_t id, Rect clientRect, Ref<GUIWindowFunction> func, Ref<GUIContent> title,
                   Ref<GUIStyle> style, Ref<GUISkin> skin, bool forceRect)
{
    static constinit BindingSlot<GUI_DoWindow::Function> s_Binding{
        "OrvexEngine.GUI::INTERNAL_CALL_DoWindow(System.Int32,OrvexEngine.Rect&,OrvexEngine.GUI/WindowFunction,OrvexEngine.GUIContent,OrvexEngine.GUIStyle,OrvexEngine.GUISkin,System.Boolean,OrvexEngine.Rect&)"};
    // Starts as the requested rectangle, so the result is defined even if the native side leaves
    // it untouched.
    Rect result = clientRect;
    s_Binding(id, &clientRect, func.Get(), title.Get(), style.Get(), skin.Get(), forceRect, &result);
    return result;
}

// Selects the window's layout state, saves the skin, opens the layout group on a Layout event,
// runs the callback under the window's skin and then restores the old one. The callback's layout
// calls depend on the state selected first.
void GUI::CallWindowDelegate(Ref<GUIWindowFunction> func, int32_t id, Ref<GUISkin> skin, int32_t forceRect,
                             float width, float height, Ref<GUIStyle> style)
{
    GUILayoutUtility::SelectState(id, true);
    Ref<GUISkin> previous = get_skin();
    // Read once before the callback, which may change the current event, so that BeginWindowLayout
    // and RunLayout are either both called or both skipped.
    const bool layout = Event::get_current()->get_type() == kEventLayout;
    if (layout)
    {
        // Stays null when the rectangle is not forced; otherwise it fixes width and height, so the
        // layout cannot size the window from its contents.
        Ref<GUILayoutParamArray> params;
        if (forceRect != 0)
        {
            params = GUILayoutParamArray::New(2);
            params->Data()[0] = GUILayoutParam::FromFloat(GUILayoutParam::kFixedWidth, width);
            params->Data()[1] = GUILayoutParam::FromFloat(GUILayoutParam::kFixedHeight, height);
        }
        GUILayoutUtility::BeginWindowLayout(id, style, params);
    }
    set_skin(skin);
    func->Invoke(id);
    // Runs before the skin is restored, so the layout is worked out under the same skin the
    // contents used.
    if (layout)
        GUILayoutUtility::RunLayout();
    // Goes through set_skin so that GUISkin::current follows too. If no skin was set beforehand,
    // this installs the default skin instead of returning to null.
    set_skin(previous);
}

// ---- metadata --------------------------------------------------------------

void ZemblaDescribe(zembla::ClassBuilder<GUIWindowFunction>& c)
{
    c.Name("OrvexEngine", "WindowFunction")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    // Makes the delegate a nested type of GUI, which matches the GUI/WindowFunction spelling in
    // the DoWindow binding signature.
    c.DeclaringClass<GUI>();
    c.Method<&GUIWindowFunction::Invoke>("Invoke", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(GUIWindowFunction);

void ZemblaDescribe(zembla::ClassBuilder<GUIScrollViewState>& c)
{
    c.Name("OrvexEngine", "GUIScrollViewState").Image("OrvexEngine").Flags(zembla::kTypeAttrNotPublic);
    ZEMBLA_FIELD(c, GUIScrollViewState, position, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUIScrollViewState, visibleRect, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUIScrollViewState, viewRect, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUIScrollViewState, scrollPosition, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUIScrollViewState, apply, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(GUIScrollViewState);

void ZemblaDescribe(zembla::ClassBuilder<SliderState>& c)
{
    c.Name("OrvexEngine", "SliderState").Image("OrvexEngine").Flags(zembla::kTypeAttrNotPublic);
    ZEMBLA_FIELD(c, SliderState, dragStartPos, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SliderState, dragStartValue, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SliderState, isDragging, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(SliderState);

void ZemblaDescribe(zembla::ClassBuilder<GUI>& c)
{
    using G = GUI;
    c.Name("OrvexEngine", "GUI").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    c.StaticField("scrollStepSize", &G::scrollStepSize, zembla::kFieldAttrPrivate);
    c.StaticField("s_ScrollControlId", &G::s_ScrollControlId, zembla::kFieldAttrPrivate);
    c.StaticField("s_ScrollTroughSide", &G::s_ScrollTroughSide, zembla::kFieldAttrPrivate);
    c.StaticField("nextScrollStepTime", &G::nextScrollStepTime, zembla::kFieldAttrPrivate);
    c.StaticField("s_BoxHash", &G::s_BoxHash, zembla::kFieldAttrPrivate);
    c.StaticField("s_RepeatButtonHash", &G::s_RepeatButtonHash, zembla::kFieldAttrPrivate);
    c.StaticField("s_ScrollerHash", &G::s_ScrollerHash, zembla::kFieldAttrPrivate);
    c.StaticField("s_BeginGroupHash", &G::s_BeginGroupHash, zembla::kFieldAttrPrivate);
    c.StaticField("s_ScrollviewHash", &G::s_ScrollviewHash, zembla::kFieldAttrPrivate);
    c.StaticField("s_Skin", &G::s_Skin, zembla::kFieldAttrPrivate);
    c.StaticField("s_ScrollViewStates", &G::s_ScrollViewStates, zembla::kFieldAttrPrivate);
    // The special-name flag is the metadata mark of property accessors, so the get_ and set_
    // functions take kAccessor and ordinary methods take kStatic alone.
    constexpr auto kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    constexpr auto kAccessor = kStatic | zembla::kMethodAttrSpecialName;
    c.Method<&G::get_skin>("get_skin", kAccessor);
    c.Method<&G::set_skin>("set_skin", kAccessor);
    c.Method<&G::set_contentColor>("set_contentColor", kAccessor);
    c.Method<&G::set_changed>("set_changed", kAccessor);
    c.Method<&G::get_usePageScrollbars>("get_usePageScrollbars", kAccessor);
    c.Method<&G::Box>("Box", kStatic);
    c.Method<&G::DoRepeatButton>("DoRepeatButton", kStatic);
    c.Method<&G::BeginGroup>("BeginGroup", kStatic);
    c.Method<&G::EndGroup>("EndGroup", kStatic);
    c.Method<&G::BeginScrollView>("BeginScrollView", kStatic);
    c.Method<&G::EndScrollView>("EndScrollView", kStatic);
    c.Method<&G::Window>("Window", kStatic);
    c.Method<&G::DoWindow>("DoWindow", kStatic);
    c.Method<&G::CallWindowDelegate>("CallWindowDelegate", kStatic);
    c.Method<&G::HorizontalScrollbar>("HorizontalScrollbar", kStatic);
    c.Method<&G::VerticalScrollbar>("VerticalScrollbar", kStatic);
    c.Method<&G::Scroller>("Scroller", kStatic);
    c.Method<&G::ScrollerRepeatButton>("ScrollerRepeatButton", kStatic);
    c.Method<&G::Slider>("Slider", kStatic);
}
ZEMBLA_REGISTER(GUI);
} // namespace OrvexEngine
