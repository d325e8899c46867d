// The scrollbars, the scroller under them and the slider logic: drags,
// paging beside the thumb, and arrows that repeat while held.

#include "managed/OrvexEngine/GUI.h"
#include "managed/OrvexEngine/GUIUtility.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/WallClock.h"

#include <string>

namespace OrvexEngine
{
using zembla::Ref;

namespace
{
// Smallest width and height, in GUI units, of the area that grabs the thumb.
constexpr float kThumbHitSize = 12.0f;

zembla::DateTime Later(int64_t ticks)
{
    return WallClock::get_now().Add(zembla::TimeSpan::FromTicks(ticks));
}

// Finds a scrollbar's thumb or arrow by appending the suffix to the bar style's own name:
// "verticalscrollbar" with "thumb" looks up "verticalscrollbarthumb". A custom bar style therefore
// needs parts named after it in the skin; a part that isn't found becomes the error style, with a
// warning from GetStyle.
Ref<GUIStyle> ScrollbarPart(const Ref<GUISkin>& skin, const Ref<GUIStyle>& style, const char* suffix)
{
    const std::string name = style->get_name()->ToUtf8() + suffix;
    return skin->GetStyle(zembla::String::FromUtf8(name.c_str()));
}
} // namespace

// ---- SliderInteraction -----------------------------------------------------

float SliderInteraction::ThumbSize()
{
    if (horizontal)
    {
        const float fixedWidth = thumb->get_fixedWidth();
        // A fixed size of zero means none is set, so the thumb's padding gives its smallest
        // length.
        return fixedWidth != 0.0f ? fixedWidth : static_cast<float>(thumb->get_padding()->get_horizontal());
    }
    const float fixedHeight = thumb->get_fixedHeight();
    return fixedHeight != 0.0f ? fixedHeight : static_cast<float>(thumb->get_padding()->get_vertical());
}

// The thumb's own length is taken off the track, since the thumb must still fit at the far end. A
// 120 wide track without padding, a 20 wide thumb and a range of 0 to 100 give (120 - 20) / 100 =
// 1. The result is negative when start is greater than end, and the methods using it rely on that
// sign.
float SliderInteraction::PixelsPerUnit()
{
    Ref<RectOffset> padding = slider->get_padding();
    const float length = horizontal ? position.width - static_cast<float>(padding->get_horizontal())
                                    : position.height - static_cast<float>(padding->get_vertical());
    return (length - ThumbSize()) / (end - start);
}

float SliderInteraction::ClampValue(float value)
{
    const float lowest = Mathf::Min(start, end);
    // The value marks the lower edge of the visible span, so it must stop one size before the
    // upper limit: 0 to 100 with size 20 allows 0 to 80, in either direction.
    const float highest = Mathf::Max(start, end) - size;
    if (value < lowest)
        return lowest;
    return value > highest ? highest : value;
}

// Works from the clamped value, so the thumb stays on the track even when the caller's value is
// out of range. With 1 pixel per unit, a 20 wide thumb, range 0 to 100, size 20 and value 50, it
// starts 50 along the track and is 20 * 1 + 20 = 40 wide; at the highest value, 80, it ends at
// 120, the track's end.
Rect SliderInteraction::ThumbRect()
{
    Ref<RectOffset> padding = slider->get_padding();
    const float value = ClampValue(currentValue);
    const float pixelsPerUnit = PixelsPerUnit();
    const float thumbSize = ThumbSize();
    if (horizontal)
    {
        const float left = position.x + static_cast<float>(padding->get_left());
        if (start < end)
            return Rect(left + (value - start) * pixelsPerUnit,
                        position.y + static_cast<float>(padding->get_top()), size * pixelsPerUnit + thumbSize,
                        position.height - static_cast<float>(padding->get_vertical()));
        // For a reversed range the span's upper edge, value + size, lies nearest the track's
        // start. With start 100, end 0, size 20 and -1 pixel per unit, value 80 gives offset 0 and
        // value 0 gives (0 + 20 - 100) * -1 = 80. Subtracting the negative product still lengthens
        // the thumb.
        return Rect(left + (value + size - start) * pixelsPerUnit, position.y,
                    thumbSize - size * pixelsPerUnit, position.height);
    }
    const float top = position.y + static_cast<float>(padding->get_top());
    const float x = position.x + static_cast<float>(padding->get_left());
    const float width = position.width - static_cast<float>(padding->get_horizontal());
    if (start < end)
        return Rect(x, top + (value - start) * pixelsPerUnit, width, size * pixelsPerUnit + thumbSize);
    return Rect(x, top + (value + size - start) * pixelsPerUnit, width, thumbSize - size * pixelsPerUnit);
}

Rect SliderInteraction::ThumbHitRect()
{
    Rect rect = ThumbRect();
    if (rect.width < kThumbHitSize)
    {
        // Grows evenly about the centre: a 4 wide thumb moves 4 to the left and becomes 12 wide.
        // OnRepaint draws the plain ThumbRect, so this affects grabbing only.
        rect.x -= (kThumbHitSize - rect.width) * 0.5f;
        rect.width = kThumbHitSize;
    }
    if (rect.height < kThumbHitSize)
    {
        rect.y -= (kThumbHitSize - rect.height) * 0.5f;
        rect.height = kThumbHitSize;
    }
    return rect;
}

// Measured from the slider's outer edge, padding included. Drags use the difference of two such
// positions, so the offset cancels out.
float SliderInteraction::MousePosition()
{
    const Vector2 mouse = Event::get_current()->get_mousePosition();
    return horizontal ? mouse.x - position.x : mouse.y - position.y;
}

int32_t SliderInteraction::CurrentScrollTroughSide()
{
    const Vector2 mouse = Event::get_current()->get_mousePosition();
    const Rect thumbRect = ThumbRect();
    const float mouseAlong = horizontal ? mouse.x : mouse.y;
    const float thumbAlong = horizontal ? thumbRect.x : thumbRect.y;
    // Compares with the thumb's near edge only, so a pointer over the thumb also counts as 1. Both
    // callers first rule out a pointer on the thumb.
    return mouseAlong > thumbAlong ? 1 : -1;
}

// Places the thumb's middle under the pointer when size is zero: at 1 pixel per unit, with a 20
// wide thumb and start 0, a pointer at 60 gives (60 - 10) / 1 + 0 = 50. The result isn't clamped;
// OnMouseDown clamps what it returns.
float SliderInteraction::ValueForCurrentMousePosition()
{
    const Rect thumbRect = ThumbRect();
    const float thumbLength = horizontal ? thumbRect.width : thumbRect.height;
    return (MousePosition() - thumbLength * 0.5f) / PixelsPerUnit() + start - size * 0.5f;
}

float SliderInteraction::PageValue()
{
    const float direction = start > end ? -1.0f : 1.0f;
    const Rect thumbRect = ThumbRect();
    const float pageUpBound =
        horizontal ? thumbRect.get_xMax() - position.x : thumbRect.get_yMax() - position.y;
    // A page is nine tenths of the visible size, so a tenth of the old view stays visible. With
    // range 0 to 100, size 20 and value 50, a click past the thumb gives 68 and one before it
    // gives 32; from 70 the step to 88 is clamped to 80. A reversed range flips the sign, so the
    // thumb still moves toward the pointer.
    const float step = size * direction * 0.9f;
    return ClampValue(MousePosition() > pageUpBound ? currentValue + step : currentValue - step);
}

bool SliderInteraction::SupportsPageMovements()
{
    // With size zero a page step would be zero, so a click jumps to the pointer instead.
    return size != 0.0f && GUI::get_usePageScrollbars();
}

// The interaction object lives for one Slider call, so what a drag must remember between events is
// kept under the control ID.
Ref<SliderState> SliderInteraction::State()
{
    return Ref<SliderState>::FromObject(
        GUIUtility::GetStateObject(Ref<zembla::SystemType>(TypeOf<SliderState>()), id).AsObject());
}

// Stores the anchor that OnMouseDrag measures from, in pixels along the axis and in value units.
void SliderInteraction::StartDraggingWithValue(float dragStartValue)
{
    Ref<SliderState> state = State();
    state->dragStartPos = MousePosition();
    state->dragStartValue = dragStartValue;
    state->isDragging = true;
}

float SliderInteraction::Handle()
{
    // Without both styles there is nothing to measure or draw, so the value passes through and the
    // event is left alone.
    if (slider.IsNull() || thumb.IsNull())
        return currentValue;
    switch (Event::get_current()->GetTypeForControl(id))
    {
    case kEventMouseDown:
        return OnMouseDown();
    case kEventMouseDrag:
        return OnMouseDrag();
    case kEventMouseUp:
        return OnMouseUp();
    case kEventRepaint:
        return OnRepaint();
    default:
        return currentValue;
    }
}

float SliderInteraction::OnMouseDown()
{
    Ref<Event> current = Event::get_current();
    if (!position.Contains(current->get_mousePosition()) || IsEmptySlider())
        return currentValue;
    // Zero marks a press that isn't paging. OnRepaint relies on it to keep a drag's hot control
    // while the pointer is over the thumb.
    GUI::s_ScrollTroughSide = 0;
    GUIUtility::set_hotControl(id);
    current->Use();
    if (ThumbHitRect().Contains(current->get_mousePosition()))
    {
        // Anchors at the clamped value, where the thumb is drawn, so an out-of-range value doesn't
        // offset the drag. Grabbing alone returns the value untouched and doesn't set the changed
        // flag.
        StartDraggingWithValue(ClampValue(currentValue));
        return currentValue;
    }
    GUI::set_changed(true);
    if (SupportsPageMovements())
    {
        // Clears what an earlier drag left in the state; otherwise moving the mouse while paging
        // would drag from that old anchor.
        State()->isDragging = false;
        GUI::nextScrollStepTime = Later(GUI::kFirstRepeatDelayTicks);
        GUI::s_ScrollTroughSide = CurrentScrollTroughSide();
        return PageValue();
    }
    const float value = ValueForCurrentMousePosition();
    // The anchor keeps the unclamped value so the thumb stays centred under the pointer. With size
    // zero, 1 pixel per unit and a 20 wide thumb, a press at 5 stores -5 and returns 0; dragging
    // to 15 gives -5 + 10 = 5, which centres the thumb at 15.
    StartDraggingWithValue(value);
    return ClampValue(value);
}

float SliderInteraction::OnMouseDrag()
{
    if (GUIUtility::get_hotControl() != id)
        return currentValue;
    Ref<SliderState> state = State();
    if (!state->isDragging)
        return currentValue;
    GUI::set_changed(true);
    Event::get_current()->Use();
    // Computed from the press rather than the previous event, so clamping at an end loses no
    // movement. A drag begun at value 30 and pixel 40 gives 55 at pixel 65 with 1 pixel per unit.
    return ClampValue(state->dragStartValue + (MousePosition() - state->dragStartPos) / PixelsPerUnit());
}

float SliderInteraction::OnMouseUp()
{
    if (GUIUtility::get_hotControl() == id)
    {
        Event::get_current()->Use();
        // isDragging stays as it was; the hot control check in OnMouseDrag is what ends the drag.
        GUIUtility::set_hotControl(0);
    }
    return currentValue;
}

// Draws the slider and also drives held paging, since repaint events are where the repeat time is
// checked.
float SliderInteraction::OnRepaint()
{
    slider->Draw(position, GUIContent::get_none(), id, false);
    if (!IsEmptySlider())
        thumb->Draw(ThumbRect(), GUIContent::get_none(), id, false);
    const Vector2 mouse = Event::get_current()->get_mousePosition();
    if (GUIUtility::get_hotControl() != id || !position.Contains(mouse) || IsEmptySlider())
        return currentValue;
    if (ThumbRect().Contains(mouse))
    {
        // Paging stops once the thumb reaches the pointer.
        if (GUI::s_ScrollTroughSide != 0)
            GUIUtility::set_hotControl(0);
        return currentValue;
    }
    // Comes before the time check, so it also runs on repaints that are still waiting for the next
    // step.
    GUI::InternalRepaintEditorWindow();
    // Pages only while the pointer is on the side where the press began, so a thumb that jumps
    // past the pointer doesn't page back. During a drag the stored side is 0, which never equals 1
    // or -1, so a drag can't page.
    if (WallClock::get_now() < GUI::nextScrollStepTime ||
        CurrentScrollTroughSide() != GUI::s_ScrollTroughSide)
        return currentValue;
    GUI::nextScrollStepTime = Later(GUI::kRepeatIntervalTicks);
    if (SupportsPageMovements())
    {
        State()->isDragging = false;
        GUI::set_changed(true);
        return PageValue();
    }
    return ClampValue(currentValue);
}

// ---- GUI -------------------------------------------------------------------

float GUI::HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue,
                               Ref<GUIStyle> style)
{
    Ref<GUISkin> skin = get_skin();
    return Scroller(position, value, size, leftValue, rightValue, style,
                    ScrollbarPart(skin, style, kThumbSuffix), ScrollbarPart(skin, style, kLeftButtonSuffix),
                    ScrollbarPart(skin, style, kRightButtonSuffix), true);
}

float GUI::VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue,
                             Ref<GUIStyle> style)
{
    Ref<GUISkin> skin = get_skin();
    return Scroller(position, value, size, topValue, bottomValue, style,
                    ScrollbarPart(skin, style, kThumbSuffix), ScrollbarPart(skin, style, kUpButtonSuffix),
                    ScrollbarPart(skin, style, kDownButtonSuffix), false);
}

// Splits the rectangle into two arrows and the track between them, runs the slider, then applies
// the arrows to its result. For a vertical bar, leftButton and rightButton are the up and down
// arrows.
float GUI::Scroller(Rect position, float value, float size, float leftValue, float rightValue,
                    Ref<GUIStyle> slider, Ref<GUIStyle> thumb, Ref<GUIStyle> leftButton,
                    Ref<GUIStyle> rightButton, bool horiz)
{
    GUIUtility::CheckOnGUI();
    const int32_t id = GUIUtility::GetControlID(s_ScrollerHash, FocusType::NoKeyboardFocus, position);
    Rect track;
    Rect lower;
    Rect upper;
    if (horiz)
    {
        const float leftWidth = leftButton->get_fixedWidth();
        const float rightWidth = rightButton->get_fixedWidth();
        // Arrow sizes come from the fixed sizes of their styles: a 200 wide bar with 15 wide
        // arrows leaves a 170 wide track. A fixed size of zero gives that arrow no room.
        track = Rect(position.x + leftWidth, position.y, position.width - leftWidth - rightWidth,
                     position.height);
        lower = Rect(position.x, position.y, leftWidth, position.height);
        upper = Rect(position.get_xMax() - rightWidth, position.y, rightWidth, position.height);
    }
    else
    {
        const float topHeight = leftButton->get_fixedHeight();
        const float bottomHeight = rightButton->get_fixedHeight();
        track = Rect(position.x, position.y + topHeight, position.width,
                     position.height - topHeight - bottomHeight);
        lower = Rect(position.x, position.y, position.width, topHeight);
        upper = Rect(position.x, position.get_yMax() - bottomHeight, position.width, bottomHeight);
    }
    value = Slider(track, value, size, leftValue, rightValue, slider, thumb, horiz, id);

    Ref<Event> current = Event::get_current();
    // Read after the slider and before the arrows, because using an event changes its type. The
    // test below therefore recognises a release consumed by an arrow, not one the slider already
    // took.
    const bool wasMouseUp = current->get_type() == kEventMouseUp;
    // The sign follows the range, so the second arrow moves toward rightValue even when that is
    // the smaller limit.
    const float step = scrollStepSize * (leftValue < rightValue ? 1.0f : -1.0f);
    if (ScrollerRepeatButton(id, lower, leftButton))
        value -= step;
    if (ScrollerRepeatButton(id, upper, rightButton))
        value += step;
    if (wasMouseUp && current->get_type() == kEventUsed)
        s_ScrollControlId = 0;
    // Arrow steps are added after the slider's own clamping, so the limits are applied again: 0 to
    // 100 with size 20 stops at 80.
    return rightValue > leftValue ? Mathf::Clamp(value, leftValue, rightValue - size)
                                  : Mathf::Clamp(value, rightValue, leftValue - size);
}

// Turns a held button into timed steps: the first active call for a scroller steps at once, later
// ones only when the repeat time has come. The ID belongs to the whole scroller, so both arrows
// share one timer.
bool GUI::ScrollerRepeatButton(int32_t scrollerID, Rect rect, Ref<GUIStyle> style)
{
    if (!DoRepeatButton(rect, GUIContent::get_none(), style, FocusType::NoKeyboardFocus))
        return false;
    bool result = false;
    if (s_ScrollControlId != scrollerID)
    {
        s_ScrollControlId = scrollerID;
        nextScrollStepTime = Later(kFirstRepeatDelayTicks);
        result = true;
    }
    else if (WallClock::get_now() >= nextScrollStepTime)
    {
        nextScrollStepTime = Later(kRepeatIntervalTicks);
        result = true;
    }
    if (Event::get_current()->get_type() == kEventRepaint)
        InternalRepaintEditorWindow();
    return result;
}

float GUI::Slider(Rect position, float value, float size, float start, float end, Ref<GUIStyle> slider,
                  Ref<GUIStyle> thumb, bool horiz, int32_t id)
{
    GUIUtility::CheckOnGUI();
    // The initialisers follow the field order of SliderInteraction, so reordering its fields would
    // mix up the values here.
    SliderInteraction interaction{position, value, size, start, end, slider, thumb, horiz, id};
    return interaction.Handle();
}
} // namespace OrvexEngine
