#pragma once

// GUIStyleState and GUIStyle: the scripts' handles of the immediate-mode GUI's
// native style records. A wrapper either owns its record (made by its Init
// binding, freed by its finaliser) or borrows one that lives inside a style's
// record and keeps that style alive. A style caches the wrappers of its eight
// states and four offsets, so each is made once per style.

#include "Platform/Zembla/Object.h"
#include "Platform/Zembla/FieldOffset.h"
#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Math/Geometry.h"
#include "managed/OrvexEngine/Math/Vector.h"
#include "managed/OrvexEngine/RectOffset.h"

#include <cstddef>
#include <cstdint>

namespace OrvexEngine
{
class Font;
class GUIContent;
class GUIStyle;
class GUIStyleState;
class Texture2D;

ORVEX_NATIVE_BINDING(GUIStyleState_Lifetime, void (*)(GUIStyleState*));
ORVEX_NATIVE_BINDING(GUIStyleState_GetBackground, Texture2D* (*)(GUIStyleState*));
ORVEX_NATIVE_BINDING(GUIStyleState_SetBackground, void (*)(GUIStyleState*, Texture2D*));
ORVEX_NATIVE_BINDING(GUIStyleState_Color, void (*)(GUIStyleState*, Color*));

ORVEX_NATIVE_BINDING(GUIStyle_Lifetime, void (*)(GUIStyle*));
ORVEX_NATIVE_BINDING(GUIStyle_InitCopy, void (*)(GUIStyle*, GUIStyle*));
ORVEX_NATIVE_BINDING(GUIStyle_GetString, zembla::String* (*)(GUIStyle*));
ORVEX_NATIVE_BINDING(GUIStyle_SetString, void (*)(GUIStyle*, zembla::String*));
ORVEX_NATIVE_BINDING(GUIStyle_GetInt, int32_t (*)(GUIStyle*));
ORVEX_NATIVE_BINDING(GUIStyle_SetInt, void (*)(GUIStyle*, int32_t));
ORVEX_NATIVE_BINDING(GUIStyle_GetBool, bool (*)(GUIStyle*));
ORVEX_NATIVE_BINDING(GUIStyle_SetBool, void (*)(GUIStyle*, bool));
ORVEX_NATIVE_BINDING(GUIStyle_GetFloat, float (*)(GUIStyle*));
ORVEX_NATIVE_BINDING(GUIStyle_SetFloat, void (*)(GUIStyle*, float));
ORVEX_NATIVE_BINDING(GUIStyle_Vector2, void (*)(GUIStyle*, Vector2*));
ORVEX_NATIVE_BINDING(GUIStyle_GetFont, Font* (*)(GUIStyle*));
ORVEX_NATIVE_BINDING(GUIStyle_SetFont, void (*)(GUIStyle*, Font*));
ORVEX_NATIVE_BINDING(GUIStyle_SetDefaultFont, void (*)(Font*));
ORVEX_NATIVE_BINDING(GUIStyle_GetLineHeight, float (*)(void*));
ORVEX_NATIVE_BINDING(GUIStyle_GetPart, void* (*)(GUIStyle*, int32_t));
ORVEX_NATIVE_BINDING(GUIStyle_AssignPart, void (*)(GUIStyle*, int32_t, void*));

// What the flag form of a style draw hands to the native side.
struct Internal_DrawArguments
{
    ZEMBLA_VALUE_TYPE(Internal_DrawArguments)

    void* target;
    Rect position;
    int32_t isHover;
    int32_t isActive;
    int32_t isOn;
    int32_t hasFocus;
};
static_assert(offsetof(Internal_DrawArguments, position) == sizeof(void*) &&
                  offsetof(Internal_DrawArguments, isHover) == sizeof(void*) + 16 &&
                  sizeof(Internal_DrawArguments) == sizeof(void*) + 32,
              "the native side reads the record in this layout");

// What a draw with a text selection hands to the native side.
struct Internal_DrawWithTextSelectionArguments
{
    ZEMBLA_VALUE_TYPE(Internal_DrawWithTextSelectionArguments)

    void* target;
    Rect position;
    int32_t firstPos;
    int32_t lastPos;
    Color cursorColor;
    Color selectionColor;
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
    int32_t drawSelectionAsComposition;
};
static_assert(offsetof(Internal_DrawWithTextSelectionArguments, firstPos) == sizeof(void*) + 16 &&
                  offsetof(Internal_DrawWithTextSelectionArguments, cursorColor) == sizeof(void*) + 24 &&
                  offsetof(Internal_DrawWithTextSelectionArguments, isHover) == sizeof(void*) + 56 &&
                  offsetof(Internal_DrawWithTextSelectionArguments, drawSelectionAsComposition) ==
                      sizeof(void*) + 72,
              "the native side reads the record in this layout");

ORVEX_NATIVE_BINDING(GUIStyle_Draw, void (*)(GUIContent*, Internal_DrawArguments*));
ORVEX_NATIVE_BINDING(GUIStyle_DrawWithTextSelection,
                     void (*)(GUIContent*, Internal_DrawWithTextSelectionArguments*));
ORVEX_NATIVE_BINDING(GUIStyle_DrawCursor, void (*)(void*, Rect*, GUIContent*, int32_t, Color*));
ORVEX_NATIVE_BINDING(GUIStyle_CursorPixelPosition, void (*)(void*, Rect*, GUIContent*, int32_t, Vector2*));
ORVEX_NATIVE_BINDING(GUIStyle_CursorStringIndex, int32_t (*)(void*, Rect*, GUIContent*, Vector2*));
ORVEX_NATIVE_BINDING(GUIStyle_CharactersWithinWidth, int32_t (*)(void*, zembla::String*, float));
ORVEX_NATIVE_BINDING(GUIStyle_CalcSize, void (*)(void*, GUIContent*, Vector2*));
ORVEX_NATIVE_BINDING(GUIStyle_CursorFlashOffset, float (*)());
ORVEX_NATIVE_BINDING(GUIStyle_Draw2, void (*)(void*, Rect*, GUIContent*, int32_t, bool));
ORVEX_NATIVE_BINDING(GUIStyle_CalcSizeWithConstraints, void (*)(void*, GUIContent*, Vector2*, Vector2*));
ORVEX_NATIVE_BINDING(GUIStyle_CalcHeight, float (*)(void*, GUIContent*, float));
ORVEX_NATIVE_BINDING(GUIStyle_CalcMinMaxWidth, void (*)(void*, GUIContent*, float*, float*));

class GUIStyleState : public zembla::Object
{
    ZEMBLA_CLASS(GUIStyleState, zembla::Object)
public:
    // An own record: no background, text colour (0, 0, 0, 1).
    void Ctor() { Init(); }
    // The state at that address inside the source style's record.
    void Ctor(GUIStyle* sourceStyle, void* source);
    void Finalize();

    // A borrowing wrapper whose background is read at once; the second form
    // reads it with the lookup that is safe while loading.
    static zembla::Ref<GUIStyleState> BorrowState(GUIStyle* sourceStyle, void* source);
    static zembla::Ref<GUIStyleState> BorrowStateWhileLoading(GUIStyle* sourceStyle, void* source);

    zembla::Ref<Texture2D> get_background() { return background; }
    void set_background(zembla::Ref<Texture2D> value);
    Color get_textColor();
    void set_textColor(Color value);

    // Binding wrappers.
    void Init();
    void Cleanup();
    zembla::Ref<Texture2D> GetBackgroundInternal();
    zembla::Ref<Texture2D> GetBackgroundInternalFromDeserialization();
    void SetBackgroundInternal(zembla::Ref<Texture2D> value);

    // The native state record, null when there is none.
    void* nativeState;
    // The style whose record holds the state, null when this object owns it.
    zembla::Ref<GUIStyle> sourceStyle;
    // The background last set or read.
    zembla::Ref<Texture2D> background;
};
static_assert(ZEMBLA_FIELD_OFFSET(GUIStyleState, nativeState) == zembla::kObjectHeaderSize,
              "the native-handle field comes first");

class GUIStyle : public zembla::Object
{
    ZEMBLA_CLASS(GUIStyle, zembla::Object)
public:
    static constexpr int32_t kStateCount = 8;
    static constexpr int32_t kOffsetCount = 4;

    // A record with the native defaults.
    void Ctor() { Init(); }
    // A record copied from the other style's.
    void Ctor(GUIStyle* other) { InitCopy(other); }
    void Finalize();

    // Run by the serializer once it has filled the record: the font is found
    // again and the eight state wrappers are replaced, both through the
    // lookups that are safe while loading.
    void InternalOnAfterDeserialize();

    zembla::Ref<zembla::String> get_name();
    void set_name(zembla::Ref<zembla::String> value);
    int32_t get_imagePosition();
    void set_imagePosition(int32_t value);
    int32_t get_alignment();
    void set_alignment(int32_t value);
    bool get_wordWrap();
    void set_wordWrap(bool value);
    int32_t get_clipping();
    void set_clipping(int32_t value);
    Vector2 get_contentOffset();
    void set_contentOffset(Vector2 value);
    Vector2 get_Internal_clipOffset();
    void set_Internal_clipOffset(Vector2 value);
    float get_fixedWidth();
    void set_fixedWidth(float value);
    float get_fixedHeight();
    void set_fixedHeight(float value);
    bool get_stretchWidth();
    void set_stretchWidth(bool value);
    bool get_stretchHeight();
    void set_stretchHeight(bool value);
    int32_t get_fontSize();
    void set_fontSize(int32_t value);
    int32_t get_fontStyle();
    void set_fontStyle(int32_t value);
    bool get_richText();
    void set_richText(bool value);
    zembla::Ref<Font> get_font();
    void set_font(zembla::Ref<Font> value);
    // The native line height rounded to the nearest integer, ties to even.
    float get_lineHeight();
    // True when the height follows the width: no fixed height, word wrap on
    // and not the image-only position.
    bool get_heightDependsOnWidth();

    // State i (0 normal .. 7 onFocused): the cached borrowing wrapper.
    zembla::Ref<GUIStyleState> GetState(int32_t index);
    // Copies the value's background and text colour into state i.
    void SetState(int32_t index, zembla::Ref<GUIStyleState> value);
    // Offset i (0 border, 1 margin, 2 padding, 3 overflow): the cached borrowing wrapper.
    zembla::Ref<RectOffset> GetOffset(int32_t index);
    // Copies the value's four integers into offset i.
    void SetOffset(int32_t index, zembla::Ref<RectOffset> value);

    zembla::Ref<GUIStyleState> get_normal() { return GetState(0); }
    void set_normal(zembla::Ref<GUIStyleState> value) { SetState(0, value); }
    zembla::Ref<GUIStyleState> get_hover() { return GetState(1); }
    void set_hover(zembla::Ref<GUIStyleState> value) { SetState(1, value); }
    zembla::Ref<GUIStyleState> get_active() { return GetState(2); }
    void set_active(zembla::Ref<GUIStyleState> value) { SetState(2, value); }
    zembla::Ref<GUIStyleState> get_focused() { return GetState(3); }
    void set_focused(zembla::Ref<GUIStyleState> value) { SetState(3, value); }
    zembla::Ref<GUIStyleState> get_onNormal() { return GetState(4); }
    void set_onNormal(zembla::Ref<GUIStyleState> value) { SetState(4, value); }
    zembla::Ref<GUIStyleState> get_onHover() { return GetState(5); }
    void set_onHover(zembla::Ref<GUIStyleState> value) { SetState(5, value); }
    zembla::Ref<GUIStyleState> get_onActive() { return GetState(6); }
    void set_onActive(zembla::Ref<GUIStyleState> value) { SetState(6, value); }
    zembla::Ref<GUIStyleState> get_onFocused() { return GetState(7); }
    void set_onFocused(zembla::Ref<GUIStyleState> value) { SetState(7, value); }
    zembla::Ref<RectOffset> get_border() { return GetOffset(0); }
    void set_border(zembla::Ref<RectOffset> value) { SetOffset(0, value); }
    zembla::Ref<RectOffset> get_margin() { return GetOffset(1); }
    void set_margin(zembla::Ref<RectOffset> value) { SetOffset(1, value); }
    zembla::Ref<RectOffset> get_padding() { return GetOffset(2); }
    void set_padding(zembla::Ref<RectOffset> value) { SetOffset(2, value); }
    zembla::Ref<RectOffset> get_overflow() { return GetOffset(3); }
    void set_overflow(zembla::Ref<RectOffset> value) { SetOffset(3, value); }

    // The size on screen of content of that size: a fixed side as it is,
    // otherwise the content side plus the padding, rounded up.
    Vector2 CalcPaddedSize(Vector2 contentSize);

    // Draws the content in the state the flags choose.
    void Draw(Rect position, zembla::Ref<GUIContent> content, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus);
    // Draws the content for the control; a null content logs an error and draws nothing.
    void Draw(Rect position, zembla::Ref<GUIContent> content, int32_t controlID, bool on);
    static void Internal_Draw(void* target, Rect position, zembla::Ref<GUIContent> content, bool isHover,
                              bool isActive, bool on, bool hasFocus);
    static void Internal_Draw2(void* target, Rect position, zembla::Ref<GUIContent> content,
                               int32_t controlID, bool on);

    // Cursors and selections, each through the current GUI state
    // (GUIStyleCursor.cpp).
    static void Internal_DrawPrefixLabel(void* target, Rect position, zembla::Ref<GUIContent> content,
                                         int32_t controlID, bool on);
    static void Internal_DrawCursor(void* target, Rect position, zembla::Ref<GUIContent> content, int32_t pos,
                                    Color cursorColor);
    static void Internal_DrawWithTextSelection(zembla::Ref<GUIContent> content, void* target, Rect position,
                                               bool isHover, bool isActive, bool on, bool hasKeyboardFocus,
                                               bool drawSelectionAsComposition, int32_t firstPos,
                                               int32_t lastPos, Color cursorColor, Color selectionColor);
    // In a repaint: the cursor before character `position` of the content, in
    // the skin's cursor colour while the blink shows it, else clear.
    void DrawCursor(Rect position, zembla::Ref<GUIContent> content, int32_t controlID,
                    int32_t characterIndex);
    // The content with characters firstSelected..lastSelected selected, in the
    // states the event and the control's hot and keyboard focus choose.
    void DrawWithTextSelection(Rect position, zembla::Ref<GUIContent> content, int32_t controlID,
                               int32_t firstSelected, int32_t lastSelected, bool selectionAsComposition);
    void DrawWithTextSelection(Rect position, zembla::Ref<GUIContent> content, int32_t controlID,
                               int32_t firstSelected, int32_t lastSelected)
    {
        DrawWithTextSelection(position, content, controlID, firstSelected, lastSelected, false);
    }
    // The skin's cursor colour while the blink shows the cursor, else (0, 0, 0, 0).
    static Color CursorColor();
    // When the last mouse or key press of the current display happened, in
    // seconds since start-up: where the cursor's blink starts.
    static float Internal_GetCursorFlashOffset();
    // Where the cursor before character cursorStringIndex lands.
    Vector2 GetCursorPixelPosition(Rect position, zembla::Ref<GUIContent> content, int32_t cursorStringIndex);
    // The character index nearest the pixel position.
    int32_t GetCursorStringIndex(Rect position, zembla::Ref<GUIContent> content, Vector2 cursorPixelPosition);
    // How many characters of the text fit the width.
    int32_t GetNumCharactersThatFitWithinWidth(zembla::Ref<zembla::String> text, float width);
    // The content's size without constraints.
    Vector2 CalcSize(zembla::Ref<GUIContent> content);

    // The content's size under the constraints (0: none).
    Vector2 CalcSizeWithConstraints(zembla::Ref<GUIContent> content, Vector2 constraints);
    // The content's height at that width.
    float CalcHeight(zembla::Ref<GUIContent> content, float width);
    void CalcMinMaxWidth(zembla::Ref<GUIContent> content, float* outMinWidth, float* outMaxWidth);

    // The default font of every style; null clears it.
    static void SetDefaultFont(zembla::Ref<Font> font);
    // The empty style, made with the native defaults on first use.
    static zembla::Ref<GUIStyle> get_none();
    // A new style for a static that keeps it for the life of the process.
    static zembla::Ref<GUIStyle> NewKeptForProcess();

    // The current skin's style of that name (GUISkin.GetStyle); without a
    // living current skin an error is logged and the error style answers.
    static zembla::Ref<GUIStyle> op_Implicit(zembla::Ref<zembla::String> str);

    zembla::Ref<zembla::String> ToString() override;

    zembla::Ref<GUIStyleState>& StateField(int32_t index);
    zembla::Ref<RectOffset>& OffsetField(int32_t index);

    // Binding wrappers.
    void Init();
    void InitCopy(GUIStyle* other);
    void Cleanup();
    static float Internal_GetLineHeight(void* target);
    zembla::Ref<Font> GetFontInternal();
    zembla::Ref<Font> GetFontInternalDuringLoadingThread();
    void SetFontInternal(zembla::Ref<Font> value);
    void* GetStyleStatePtr(int32_t index);
    void* GetRectOffsetPtr(int32_t index);
    void AssignStyleState(int32_t index, void* source);
    void AssignRectOffset(int32_t index, void* source);

    // The native style record, null when there is none.
    void* nativeStyle;
    // The cached wrappers, null until first asked for.
    zembla::Ref<GUIStyleState> m_Normal;
    zembla::Ref<GUIStyleState> m_Hover;
    zembla::Ref<GUIStyleState> m_Active;
    zembla::Ref<GUIStyleState> m_Focused;
    zembla::Ref<GUIStyleState> m_OnNormal;
    zembla::Ref<GUIStyleState> m_OnHover;
    zembla::Ref<GUIStyleState> m_OnActive;
    zembla::Ref<GUIStyleState> m_OnFocused;
    zembla::Ref<RectOffset> m_Border;
    zembla::Ref<RectOffset> m_Margin;
    zembla::Ref<RectOffset> m_Padding;
    zembla::Ref<RectOffset> m_Overflow;
    // The font last assigned or found after deserialization.
    zembla::Ref<Font> fontObject;

    // Whether keyboard focus shows when text is drawn with a selection.
    static bool showKeyboardFocus;
    static zembla::Ref<GUIStyle> s_None;
};
static_assert(ZEMBLA_FIELD_OFFSET(GUIStyle, nativeStyle) == zembla::kObjectHeaderSize,
              "the native-handle field comes first");
} // namespace OrvexEngine
