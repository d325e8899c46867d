// A style's cursor, selection, prefix-label and plain-size members: each
// hands the native style record and the content to the native side through
// its binding.

#include "Platform/Zembla/BindingSlot.h"
#include "managed/OrvexEngine/Event.h"
#include "managed/OrvexEngine/GUI.h"
#include "managed/OrvexEngine/GUIContent.h"
#include "managed/OrvexEngine/GUISkin.h"
#include "managed/OrvexEngine/GUIStyle.h"
#include "managed/OrvexEngine/GUIUtility.h"
#include "managed/OrvexEngine/Time.h"

#include <cmath>

namespace OrvexEngine
{
using zembla::BindingSlot;
using zembla::Ref;

// Name has to be a string literal, because the compiler joins it to the class prefix by literal
// concatenation. That also lets a long signature be split over several quoted pieces. The slot's
// name is fixed, so one scope can hold one slot. constinit has it ready before any code runs,
// without a first-call guard.
#define ORVEX_GUISTYLE_SLOT(Binding, Name)                                                                   \
    static constinit BindingSlot<Binding::Function> s_Binding                                                \
    {                                                                                                        \
        "OrvexEngine.GUIStyle::" Name                                                                        \
    }

void GUIStyle::Internal_DrawPrefixLabel(void* target, Rect position, Ref<GUIContent> content,
                                        int32_t controlID, bool on)
{
    // Uses the same function type as Internal_Draw2, since both natives take the record, a
    // rectangle, the content, a control ID and the on flag. Only the bound name tells them apart.
    ORVEX_GUISTYLE_SLOT(GUIStyle_Draw2,
                        "INTERNAL_CALL_Internal_DrawPrefixLabel(System.IntPtr,OrvexEngine.Rect&,"
                        "OrvexEngine.GUIContent,System.Int32,System.Boolean)");
    s_Binding(target, &position, content.Get(), controlID, on);
}

void GUIStyle::Internal_DrawCursor(void* target, Rect position, Ref<GUIContent> content, int32_t pos,
                                   Color cursorColor)
{
    ORVEX_GUISTYLE_SLOT(GUIStyle_DrawCursor,
                        "INTERNAL_CALL_Internal_DrawCursor(System.IntPtr,OrvexEngine.Rect&,"
                        "OrvexEngine.GUIContent,System.Int32,OrvexEngine.Color&)");
    // The rectangle and the colour go by address, as the "&" in the bound signature asks. Both
    // point at this call's own parameter copies, so they are valid only until the call returns.
    s_Binding(target, &position, content.Get(), pos, &cursorColor);
}

// Everything but the content is packed into one struct, so the native function takes just two
// pointers. The content stays a separate argument and comes first here, ahead of the style record.
void GUIStyle::Internal_DrawWithTextSelection(Ref<GUIContent> content, void* target, Rect position,
                                              bool isHover, bool isActive, bool on, bool hasKeyboardFocus,
                                              bool drawSelectionAsComposition, int32_t firstPos,
                                              int32_t lastPos, Color cursorColor, Color selectionColor)
{
    ORVEX_GUISTYLE_SLOT(GUIStyle_DrawWithTextSelection,
                        "Internal_DrawWithTextSelection(OrvexEngine.GUIContent,"
                        "OrvexEngine.Internal_DrawWithTextSelectionArguments&)");
    // The initialiser is positional and its order differs from the parameter list: the two text
    // positions and the colours come before the flags. Neighbouring values share a type, so
    // swapping firstPos with lastPos, or one flag with another, would still compile.
    Internal_DrawWithTextSelectionArguments arguments{target,
                                                      position,
                                                      firstPos,
                                                      lastPos,
                                                      cursorColor,
                                                      selectionColor,
                                                      isHover ? 1 : 0,
                                                      isActive ? 1 : 0,
                                                      on ? 1 : 0,
                                                      hasKeyboardFocus ? 1 : 0,
                                                      drawSelectionAsComposition ? 1 : 0};
    s_Binding(content.Get(), &arguments);
}

// Works out the cursor's blink phase. The flash speed is really the length of a full cycle: the
// cursor shows for the first half and is hidden for the second. With a speed of 2 and 4.5 seconds
// since the offset, the remainder 0.5 gives 0.25 and the cursor shows; at 5 seconds the remainder
// 1 gives 0.5 and it is hidden.
Color GUIStyle::CursorColor()
{
    Ref<GUISettings> settings = GUI::get_skin()->get_settings();
    const float speed = settings->get_cursorFlashSpeed();
    const float now = Time::get_realtimeSinceStartup();
    // Speed 0 means a steady cursor and has to be tested first: fmod by zero gives NaN, which
    // fails the comparison and would hide the cursor for good. If the offset lies later than now,
    // the remainder is negative and the cursor shows.
    const bool visible =
        speed == 0.0f || std::fmod(now - Internal_GetCursorFlashOffset(), speed) / speed < 0.5f;
    // The hidden half is returned as a fully transparent colour, not as a flag, so both drawing
    // methods can pass the result straight on and the selection is still drawn while the cursor is
    // off.
    return visible ? settings->get_cursorColor() : Color(0.0f, 0.0f, 0.0f, 0.0f);
}

// The unnamed parameter is accepted but ignored; the cursor's place depends only on the character
// index.
void GUIStyle::DrawCursor(Rect position, Ref<GUIContent> content, int32_t, int32_t characterIndex)
{
    // Only a repaint event draws, so other events leave before the skin and the clock are read.
    if (Event::get_current()->get_type() != kEventRepaint)
        return;
    Internal_DrawCursor(nativeStyle, position, content, characterIndex, CursorColor());
}

// Derives the draw states that the caller does not pass. A control is active while it holds the
// hot control, and focused only when it has keyboard control and showKeyboardFocus is set as well.
// The selection bounds go on unchanged and are not put in order here.
void GUIStyle::DrawWithTextSelection(Rect position, Ref<GUIContent> content, int32_t controlID,
                                     int32_t firstSelected, int32_t lastSelected, bool selectionAsComposition)
{
    Ref<Event> current = Event::get_current();
    const Color cursor = CursorColor();
    const Color selection = GUI::get_skin()->get_settings()->get_selectionColor();
    // Hover is a plain test of the mouse position against the rectangle, whichever control is hot.
    // The constant false is the on state.
    Internal_DrawWithTextSelection(content, nativeStyle, position,
                                   position.Contains(current->get_mousePosition()),
                                   controlID == GUIUtility::get_hotControl(), false,
                                   controlID == GUIUtility::get_keyboardControl() && showKeyboardFocus,
                                   selectionAsComposition, firstSelected, lastSelected, cursor, selection);
}

// CursorColor subtracts this from the time since startup, so it has to be on that same clock.
// Moving it to the present restarts the cycle with the cursor visible.
float GUIStyle::Internal_GetCursorFlashOffset()
{
    ORVEX_GUISTYLE_SLOT(GUIStyle_CursorFlashOffset, "Internal_GetCursorFlashOffset()");
    return s_Binding();
}

Vector2 GUIStyle::GetCursorPixelPosition(Rect position, Ref<GUIContent> content, int32_t cursorStringIndex)
{
    ORVEX_GUISTYLE_SLOT(GUIStyle_CursorPixelPosition,
                        "INTERNAL_CALL_Internal_GetCursorPixelPosition(System.IntPtr,OrvexEngine.Rect&,"
                        "OrvexEngine.GUIContent,System.Int32,OrvexEngine.Vector2&)");
    // The native function returns the position through the last pointer. The zeros are what the
    // caller gets if nothing is written there.
    Vector2 result(0.0f, 0.0f);
    s_Binding(nativeStyle, &position, content.Get(), cursorStringIndex, &result);
    return result;
}

// Goes the opposite way to GetCursorPixelPosition, from a pixel position to a string index. The
// index is the plain return value, so no result variable is needed.
int32_t GUIStyle::GetCursorStringIndex(Rect position, Ref<GUIContent> content, Vector2 cursorPixelPosition)
{
    ORVEX_GUISTYLE_SLOT(GUIStyle_CursorStringIndex,
                        "INTERNAL_CALL_Internal_GetCursorStringIndex(System.IntPtr,OrvexEngine.Rect&,"
                        "OrvexEngine.GUIContent,OrvexEngine.Vector2&)");
    return s_Binding(nativeStyle, &position, content.Get(), &cursorPixelPosition);
}

// Takes the bare string instead of a GUIContent, so a content's other parts have no say in the
// count.
int32_t GUIStyle::GetNumCharactersThatFitWithinWidth(Ref<zembla::String> text, float width)
{
    ORVEX_GUISTYLE_SLOT(
        GUIStyle_CharactersWithinWidth,
        "Internal_GetNumCharactersThatFitWithinWidth(System.IntPtr,System.String,System.Single)");
    return s_Binding(nativeStyle, text.Get(), width);
}

// Gives the native side no limits; CalcSizeWithConstraints is the variant that passes some.
Vector2 GUIStyle::CalcSize(Ref<GUIContent> content)
{
    ORVEX_GUISTYLE_SLOT(GUIStyle_CalcSize,
                        "Internal_CalcSize(System.IntPtr,OrvexEngine.GUIContent,OrvexEngine.Vector2&)");
    Vector2 size(0.0f, 0.0f);
    s_Binding(nativeStyle, content.Get(), &size);
    return size;
}
#undef ORVEX_GUISTYLE_SLOT

// Describes the argument struct to the runtime under the names its fields have there. The fields
// are listed in the order in which Internal_DrawWithTextSelection fills them, so a new field has
// to be added in both places.
void ZemblaDescribe(zembla::ClassBuilder<Internal_DrawWithTextSelectionArguments>& c)
{
    using A = Internal_DrawWithTextSelectionArguments;
    c.Name("OrvexEngine", "Internal_DrawWithTextSelectionArguments")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, A, target, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, A, position, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, A, firstPos, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, A, lastPos, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, A, cursorColor, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, A, selectionColor, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, A, isHover, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, A, isActive, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, A, on, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, A, hasKeyboardFocus, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, A, drawSelectionAsComposition, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(Internal_DrawWithTextSelectionArguments);
} // namespace OrvexEngine
