#pragma once

// GUI: the immediate-mode controls that OnGUI code calls with explicit
// rectangles (boxes, repeat buttons, groups, scroll views), the scrollbars and
// the slider under them, the skin in force and the changed flag. Each call
// runs once per event of a GUI pass and decides from the current event what
// to do: draw on Repaint, take or release the mouse, report a new value.
// Main thread only, one pass at a time (windows nest in the pass that drew them).

#include "Platform/Zembla/corlib/DateTime.h"
#include "Platform/Zembla/corlib/Delegate.h"
#include "Platform/Zembla/corlib/Stack.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Event.h"
#include "managed/OrvexEngine/GUIContent.h"
#include "managed/OrvexEngine/GUISkin.h"
#include "managed/OrvexEngine/GUIStyle.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Math/Geometry.h"

namespace OrvexEngine
{
ORVEX_NATIVE_BINDING(GUI_SetColor, void (*)(Color*));
ORVEX_NATIVE_BINDING(GUI_SetBool, void (*)(bool));
ORVEX_NATIVE_BINDING(GUI_GetBool, bool (*)());
ORVEX_NATIVE_BINDING(GUI_Action, void (*)());
ORVEX_NATIVE_BINDING(GUI_DoLabel, void (*)(Rect*, GUIContent*, void*));
ORVEX_NATIVE_BINDING(GUI_DoButton, bool (*)(Rect*, GUIContent*, void*));

// GUI.WindowFunction: the contents of a window, given its ID.
class GUIWindowFunction final : public zembla::MulticastDelegate
{
    ZEMBLA_CLASS(GUIWindowFunction, zembla::MulticastDelegate)
public:
    void Invoke(int32_t windowID)
    {
        void* arguments[] = {zembla::DelegateArgument(windowID)};
        InvokeWithArguments(arguments);
    }
};

ORVEX_NATIVE_BINDING(GUI_DoWindow, void (*)(int32_t, Rect*, GUIWindowFunction*, GUIContent*, GUIStyle*,
                                            GUISkin*, bool, Rect*));

// What a scroll view keeps between passes, by control ID.
class GUIScrollViewState : public zembla::Object
{
    ZEMBLA_CLASS(GUIScrollViewState, zembla::Object)
public:
    Rect position;
    Rect visibleRect;
    Rect viewRect;
    Vector2 scrollPosition;
    // A wheel event moved the scroll position; the next begin takes it over.
    bool apply;
};

// What a slider keeps between events, by control ID.
class SliderState : public zembla::Object
{
    ZEMBLA_CLASS(SliderState, zembla::Object)
public:
    // Pixels along the slider from its origin where the drag started.
    float dragStartPos;
    float dragStartValue;
    bool isDragging;
};

// One slider call: the geometry of the thumb along the slider's axis and the
// handling of the current event. Start may exceed end (a reversed slider).
struct SliderInteraction
{
    Rect position;
    float currentValue;
    // The span of values the thumb covers.
    float size;
    float start;
    float end;
    zembla::Ref<GUIStyle> slider;
    zembla::Ref<GUIStyle> thumb;
    bool horizontal;
    int32_t id;

    // The new value after the current event.
    float Handle();

    float ThumbSize();
    float PixelsPerUnit();
    float ClampValue(float value);
    Rect ThumbRect();
    // The thumb rectangle widened and heightened to 12 where smaller, same centre.
    Rect ThumbHitRect();
    float MousePosition();
    // 1 when the mouse lies beyond the thumb's start, else -1.
    int32_t CurrentScrollTroughSide();
    float ValueForCurrentMousePosition();
    float PageValue();
    bool SupportsPageMovements();
    bool IsEmptySlider() { return start == end; }

private:
    zembla::Ref<SliderState> State();
    void StartDraggingWithValue(float dragStartValue);
    float OnMouseDown();
    float OnMouseDrag();
    float OnMouseUp();
    float OnRepaint();
};

class GUI : public zembla::Object
{
    ZEMBLA_CLASS(GUI, zembla::Object)
public:
    // Delay before a held arrow or trough repeats, and the repeat interval.
    static constexpr int64_t kFirstRepeatDelayTicks = 250 * 10000;
    static constexpr int64_t kRepeatIntervalTicks = 30 * 10000;

    static zembla::Ref<GUISkin> get_skin();
    // Null, or a skin whose native side is gone, installs the default skin.
    static void set_skin(zembla::Ref<GUISkin> value);
    static void set_contentColor(Color value);
    static void set_changed(bool value);
    static bool get_usePageScrollbars();
    static void InternalRepaintEditorWindow();

    // The native label and button, drawn and handled by the native side.
    static void Label(Rect position, zembla::Ref<GUIContent> content, zembla::Ref<GUIStyle> style);
    // True when clicked.
    static bool Button(Rect position, zembla::Ref<GUIContent> content, zembla::Ref<GUIStyle> style);
    static void Box(Rect position, zembla::Ref<GUIContent> content, zembla::Ref<GUIStyle> style);
    // True on each repaint while held with the pointer inside, and on a release inside.
    static bool DoRepeatButton(Rect position, zembla::Ref<GUIContent> content, zembla::Ref<GUIStyle> style,
                               FocusType focus);
    static void BeginGroup(Rect position, zembla::Ref<GUIContent> content, zembla::Ref<GUIStyle> style);
    static void EndGroup();
    static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                   bool alwaysShowHorizontal, bool alwaysShowVertical,
                                   zembla::Ref<GUIStyle> horizontalScrollbar,
                                   zembla::Ref<GUIStyle> verticalScrollbar, zembla::Ref<GUIStyle> background);
    static void EndScrollView(bool handleScrollWheel);

    // The window of that ID with its contents drawn by the function; its
    // rectangle for this pass. Window uses the current skin and forces the rectangle.
    static Rect Window(int32_t id, Rect clientRect, zembla::Ref<GUIWindowFunction> func,
                       zembla::Ref<GUIContent> title, zembla::Ref<GUIStyle> style);
    static Rect DoWindow(int32_t id, Rect clientRect, zembla::Ref<GUIWindowFunction> func,
                         zembla::Ref<GUIContent> title, zembla::Ref<GUIStyle> style,
                         zembla::Ref<GUISkin> skin, bool forceRect);
    // Run by the native window code for a window's contents: the window's
    // layout state and skin around the function.
    static void CallWindowDelegate(zembla::Ref<GUIWindowFunction> func, int32_t id, zembla::Ref<GUISkin> skin,
                                   int32_t forceRect, float width, float height, zembla::Ref<GUIStyle> style);

    static float HorizontalScrollbar(Rect position, float value, float size, float leftValue,
                                     float rightValue, zembla::Ref<GUIStyle> style);
    static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue,
                                   zembla::Ref<GUIStyle> style);
    static float Scroller(Rect position, float value, float size, float leftValue, float rightValue,
                          zembla::Ref<GUIStyle> slider, zembla::Ref<GUIStyle> thumb,
                          zembla::Ref<GUIStyle> leftButton, zembla::Ref<GUIStyle> rightButton, bool horiz);
    static bool ScrollerRepeatButton(int32_t scrollerID, Rect rect, zembla::Ref<GUIStyle> style);
    static float Slider(Rect position, float value, float size, float start, float end,
                        zembla::Ref<GUIStyle> slider, zembla::Ref<GUIStyle> thumb, bool horiz, int32_t id);

    // The names of a scrollbar's parts: its style's name and one of these.
    static constexpr const char* kThumbSuffix = "thumb";
    static constexpr const char* kLeftButtonSuffix = "leftbutton";
    static constexpr const char* kRightButtonSuffix = "rightbutton";
    static constexpr const char* kUpButtonSuffix = "upbutton";
    static constexpr const char* kDownButtonSuffix = "downbutton";

    static float scrollStepSize;
    // The scroller whose arrow repeats; 0 for none.
    static int32_t s_ScrollControlId;
    // The side of the thumb a trough press pages towards: -1, 0 or 1.
    static int32_t s_ScrollTroughSide;
    static zembla::DateTime nextScrollStepTime;
    static int32_t s_BoxHash;
    static int32_t s_RepeatButtonHash;
    static int32_t s_ScrollerHash;
    static int32_t s_BeginGroupHash;
    static int32_t s_ScrollviewHash;
    static zembla::Ref<GUISkin> s_Skin;
    static zembla::Ref<zembla::Stack> s_ScrollViewStates;

private:
    // The scrollbar IDs a scroll view takes for a bar it does not show.
    static void TakeScrollbarIDs();
    static zembla::Ref<zembla::Stack> ScrollViewStates();
};
} // namespace OrvexEngine
