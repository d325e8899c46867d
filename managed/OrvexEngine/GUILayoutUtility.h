#pragma once

// The driver of the immediate-mode GUI's automatic layout. On the layout event
// every rectangle request appends an item to the open stack and gets a
// placeholder; when the behaviour's or window's GUI code ends, the layout run
// measures and places the items; every later event of the frame makes the
// same requests in the same order and takes the computed rectangles back
// through the stacks' cursors. The used event gets placeholders and moves no
// cursor. Layout states live per behaviour instance ID and per window ID.
// Main thread only, inside GUI passes.

#include "Platform/Zembla/Object.h"
#include "Platform/Zembla/corlib/Dictionary.h"
#include "Platform/Zembla/corlib/Stack.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/GUIContent.h"
#include "managed/OrvexEngine/GUILayoutItems.h"
#include "managed/OrvexEngine/GUIStyle.h"
#include "managed/OrvexEngine/Math/Geometry.h"

namespace OrvexEngine
{
ORVEX_NATIVE_BINDING(GUILayoutUtility_GetWindowRect, void (*)(int32_t, Rect*));
ORVEX_NATIVE_BINDING(GUILayoutUtility_MoveWindow, void (*)(int32_t, Rect*));

// The layout of one behaviour or window.
class GUILayoutState : public zembla::Object
{
    ZEMBLA_CLASS(GUILayoutState, zembla::Object)
public:
    // A new top stack, open; an empty holder of free stacks.
    void Ctor();

    // Receives new items.
    zembla::Ref<GUILayoutStack> top;
    // The open stacks, last opened on top.
    zembla::Ref<zembla::Stack> openStacks;
    // Its children are the free stacks (panels).
    zembla::Ref<GUILayoutStack> freeStacks;
};

class GUILayoutUtility : public zembla::Object
{
    ZEMBLA_CLASS(GUILayoutUtility, zembla::Object)
public:
    using StateTable = zembla::Dictionary<int32_t, zembla::Ref<GUILayoutState>>;

    // The state of the ID, made when missing; its fields become current's.
    static zembla::Ref<GUILayoutState> SelectState(int32_t id, bool isWindow);
    static void BeginLayout(int32_t instanceID);
    static void BeginWindowLayout(int32_t windowID, zembla::Ref<GUIStyle> style,
                                  zembla::Ref<GUILayoutParamArray> params);
    static Rect ReserveRect(zembla::Ref<GUIContent> content, zembla::Ref<GUIStyle> style,
                            zembla::Ref<GUILayoutParamArray> params);
    static zembla::Ref<GUILayoutStack> BeginStack(zembla::Ref<GUIStyle> style,
                                                  zembla::Ref<GUILayoutParamArray> params,
                                                  zembla::Class* stackClass);
    static void EndStack();
    static zembla::Ref<GUILayoutStack> BeginFreeStack(zembla::Ref<GUIStyle> style, zembla::Class* stackClass);
    // A stack of the class; ArgumentException for a class not derived from GUILayoutStack.
    static zembla::Ref<GUILayoutStack> CreateStack(zembla::Class* stackClass);
    static void RunLayout();
    static void RunLayoutUnclamped();
    static void LayoutOneStack(zembla::Ref<GUILayoutStack> stack);
    static void LayoutFreeStacks(zembla::Ref<GUILayoutStack> holder);
    static Rect Internal_GetWindowRect(int32_t windowID);
    static void Internal_MoveWindow(int32_t windowID, Rect rect);

    // Made on first use, with stretch width off; items of this style are gaps.
    static zembla::Ref<GUIStyle> get_gapStyle();
    static zembla::Ref<GUILayoutState> get_current();

    static zembla::Ref<StateTable> s_BehaviourStates;
    static zembla::Ref<StateTable> s_WindowStates;
    // Its fields are overwritten; the object itself stays.
    static zembla::Ref<GUILayoutState> s_Current;
    static Rect placeholderRect;
    static zembla::Ref<GUIStyle> s_GapStyle;

private:
    static bool IsLayoutEvent();
    // The screen in points.
    static Vector2 ScreenSize();
    static void OpenStack(const zembla::Ref<GUILayoutStack>& stack);
};

class GUIWindowFunction;

// A window of the automatic layout: its own function runs inside RunWindow,
// which lays the window's top stack out over the screen rectangle.
class GUILayoutWindowRecord : public zembla::Object
{
    ZEMBLA_CLASS(GUILayoutWindowRecord, zembla::Object)
public:
    void Ctor(zembla::Ref<GUIWindowFunction> function, Rect rect,
              zembla::Ref<GUILayoutParamArray> windowParams, zembla::Ref<GUIStyle> windowStyle);
    void RunWindow(int32_t windowID);

    zembla::Ref<GUIWindowFunction> windowFunction;
    Rect screenRect;
    zembla::Ref<GUILayoutParamArray> params;
    zembla::Ref<GUIStyle> style;
};

// The automatic-layout controls: labels, buttons, columns, panels and scroll
// areas placed by the layout, and the width and height params.
class GUILayoutControls : public zembla::Object
{
    ZEMBLA_CLASS(GUILayoutControls, zembla::Object)
public:
    static void Label(zembla::Ref<GUIContent> content, zembla::Ref<GUIStyle> style,
                      zembla::Ref<GUILayoutParamArray> params);
    static bool Button(zembla::Ref<GUIContent> content, zembla::Ref<GUIStyle> style,
                       zembla::Ref<GUILayoutParamArray> params);
    static void BeginColumn(zembla::Ref<GUILayoutParamArray> params);
    static void BeginColumn(zembla::Ref<GUIContent> content, zembla::Ref<GUIStyle> style,
                            zembla::Ref<GUILayoutParamArray> params);
    static void EndColumn();
    static void BeginPanel(Rect screenRect);
    static void BeginPanel(Rect screenRect, zembla::Ref<GUIContent> content, zembla::Ref<GUIStyle> style);
    static void EndPanel();
    static Vector2 BeginScrollArea(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                   zembla::Ref<GUIStyle> horizontalBarStyle,
                                   zembla::Ref<GUIStyle> verticalBarStyle,
                                   zembla::Ref<GUIStyle> backgroundStyle,
                                   zembla::Ref<GUILayoutParamArray> params);
    static void EndScrollArea() { EndScrollArea(true); }
    static void EndScrollArea(bool handleScrollWheel);
    static Rect Window(int32_t id, Rect screenRect, zembla::Ref<GUIWindowFunction> windowFunction,
                       zembla::Ref<GUIContent> content, zembla::Ref<GUIStyle> style,
                       zembla::Ref<GUILayoutParamArray> params);
    static zembla::Ref<GUILayoutParam> WidthParam(float width);
    static zembla::Ref<GUILayoutParam> HeightParam(float height);
};
} // namespace OrvexEngine
