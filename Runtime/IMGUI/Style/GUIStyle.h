#pragma once

// The native values behind the managed GUIStyle and RectOffset, with the one
// field order every transfer kind walks.

#include <cstdint>
#include <type_traits>

#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"

class GUIState;
struct GUIContentData;
struct Rectf;
class UTF16String;

struct RectOffset
{
    int32_t m_Left = 0;
    int32_t m_Right = 0;
    int32_t m_Top = 0;
    int32_t m_Bottom = 0;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Left, "m_Left");
        transfer.Transfer(m_Right, "m_Right");
        transfer.Transfer(m_Top, "m_Top");
        transfer.Transfer(m_Bottom, "m_Bottom");
    }

    bool operator==(const RectOffset&) const = default;
};

// The named read of a "RectOffset" that takes a stored field of any type:
// false when the field is not stored.
inline bool TransferRectOffsetSafeRead(ConvertingRead& transfer, RectOffset& value, const char* name)
{
    return transfer.TransferAnyType(value, name, "RectOffset");
}

struct GUIStyleState
{
    PPtr<Object> m_Background;
    ColorRGBA m_TextColor = ColorRGBA(0.0f, 0.0f, 0.0f, 1.0f);

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(m_Background, "m_Background", "PPtr<Texture2D>");
        transfer.Transfer(m_TextColor, "m_TextColor");
    }
};

class GUIStyle
{
public:
    static constexpr int kStateCount = 8;

    // Indices into m_States.
    enum StateIndex
    {
        kNormal = 0,
        kHover = 1,
        kActive = 2,
        kFocused = 3,
        kOnNormal = 4,
        kOnHover = 5,
        kOnActive = 6,
        kOnFocused = 7,
    };

    // How text and image share the content area (m_ImagePosition).
    enum ImagePosition
    {
        kImageLeft = 0,
        kImageAbove = 1,
        kImageOnly = 2,
        kTextOnly = 3,
    };

    // Where text and image of a content land (Style/GUIStyleLayout.h).
    struct ContentLayout;

    GUIStyle() = default;
    GUIStyle(const GUIStyle&) = default;
    GUIStyle& operator=(const GUIStyle&) = default;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kStateNames[kStateCount] = {"m_Normal",   "m_Hover",    "m_Active",
                                                             "m_Focused",  "m_OnNormal", "m_OnHover",
                                                             "m_OnActive", "m_OnFocused"};
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
        for (int i = 0; i < kStateCount; ++i)
            transfer.Transfer(m_States[i], kStateNames[i]);
        // A converting read takes the offsets and the content offset whatever
        // type they were stored under.
        constexpr bool kConverting = std::is_same_v<TransferFunction, ConvertingRead>;
        RectOffset* const offsets[] = {&m_Border, &m_Margin, &m_Padding, &m_Overflow};
        static const char* const kOffsetNames[] = {"m_Border", "m_Margin", "m_Padding", "m_Overflow"};
        for (int i = 0; i < 4; ++i)
        {
            if constexpr (kConverting)
                TransferRectOffsetSafeRead(transfer, *offsets[i], kOffsetNames[i]);
            else
                transfer.Transfer(*offsets[i], kOffsetNames[i]);
        }
        transfer.TransferWithTypeString(m_Font, "m_Font", "PPtr<Font>");
        transfer.Transfer(m_FontSize, "m_FontSize");
        transfer.Transfer(m_FontStyle, "m_FontStyle");
        transfer.Transfer(m_Alignment, "m_Alignment");
        transfer.Transfer(m_WordWrap, "m_WordWrap");
        transfer.Transfer(m_RichText, "m_RichText");
        transfer.Align();
        transfer.Transfer(m_TextClipping, "m_TextClipping");
        transfer.Transfer(m_ImagePosition, "m_ImagePosition");
        if constexpr (kConverting)
            TransferVector2fSafeRead(transfer, m_ContentOffset, "m_ContentOffset");
        else
            transfer.Transfer(m_ContentOffset, "m_ContentOffset", kContentOffsetMetaFlags);
        transfer.Transfer(m_FixedWidth, "m_FixedWidth");
        transfer.Transfer(m_FixedHeight, "m_FixedHeight");
        transfer.Transfer(m_StretchWidth, "m_StretchWidth");
        transfer.Transfer(m_StretchHeight, "m_StretchHeight");
        transfer.Align();
    }

    static constexpr uint32_t kContentOffsetMetaFlags = kVectorFieldFlag;

    // The state a draw shows: a state counts only when its background
    // resolves; hover and the other candidates are ignored with the GUI
    // disabled, and normal (or on-normal) is the fall-back.
    const GUIStyleState& SelectState(const GUIState& state, bool isHover, bool isActive, bool on,
                                     bool hasKeyboardFocus) const;
    // The same choice over which of the eight states count; answers a StateIndex.
    static int SelectStateIndex(const bool counts[kStateCount], bool guiEnabled, bool isHover, bool isActive,
                                bool on, bool hasKeyboardFocus);

    // The draw rectangle: fixed sizes applied, snapped to whole pixels.
    Rectf GetDrawRect(const Rectf& position) const;
    // False when the rectangle lies wholly above or below the visible rectangle.
    static bool IsVerticallyVisible(const Rectf& drawRect, const Rectf& visibleRect);
    // The position minus padding.
    Rectf GetContentRect(const Rectf& position) const;

    // Places text and image (sizes as measured) inside the content rectangle.
    ContentLayout LayoutContent(const Rectf& contentRect, const Vector2f& textSize,
                                const Vector2f& imageSize) const;
    // The text's wrap width in a content rectangle: 0 without word wrap; an
    // image on the left takes its drawn width off.
    float GetWrapWidth(const Rectf& contentRect, const Vector2f& imageSize, bool hasImage) const;
    // CalcSizeWithConstraints from measured parts; constraints of 0 or less are none.
    Vector2f CalcSizeFromParts(const Vector2f& textSize, const Vector2f& imageSize, bool hasText,
                               bool hasImage, const Vector2f& constraints, float lineHeight) const;
    // CalcMinMaxWidth from the unwrapped text width and the image width.
    void CalcMinMaxWidthFromParts(float textWidth, float imageWidth, bool hasImage, float& outMin,
                                  float& outMax) const;
    // Line height of a font size for a font of the given line spacing and own size.
    static float CalcLineHeight(int fontSize, float fontLineSpacing, int fontOwnSize);

    // The one-pixel cursor at a pixel position (clip offset already taken off).
    static Rectf GetCursorRect(Vector2f position, bool atEndOfText, const Rectf& drawRect, float lineHeight);
    // The selection between two cursor pixel positions, first <= second;
    // returns how many rectangles it wrote into outRects (at most 3).
    static int GetSelectionRects(const Vector2f& first, const Vector2f& second, const Rectf& contentRect,
                                 float lineHeight, Rectf outRects[3]);
    // The composition underline bars, one per line from first's to second's;
    // writes at most maxRects and returns how many there are.
    static int GetCompositionUnderlineRects(const Vector2f& first, const Vector2f& second,
                                            const Rectf& contentRect, float lineHeight, Rectf* outRects,
                                            int maxRects);

    // Drawing (Style/GUIStyleDrawing.cpp): background and content in the
    // state's current clip, through the installed GUIStyleDrawHooks.
    void Draw(GUIState& state, const Rectf& position, const GUIContentData& content, bool isHover,
              bool isActive, bool on, bool hasKeyboardFocus) const;
    // The same with hover, active and focus taken from a control's ID; the
    // content's tooltip becomes the mouse or keyboard tooltip.
    void Draw(GUIState& state, const Rectf& position, const GUIContentData& content, int32_t controlID,
              bool on) const;
    void DrawWithTextSelection(GUIState& state, const Rectf& position, const GUIContentData& content,
                               bool isHover, bool isActive, bool on, bool hasKeyboardFocus,
                               bool drawSelectionAsComposition, int32_t firstSelected, int32_t lastSelected,
                               const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const;
    void DrawCursor(GUIState& state, const Rectf& position, const GUIContentData& content,
                    int32_t cursorIndex, const ColorRGBAf& cursorColor) const;
    Vector2f GetCursorPixelPosition(GUIState& state, const Rectf& position, const GUIContentData& content,
                                    int32_t cursorIndex) const;
    int32_t GetCursorStringIndex(GUIState& state, const Rectf& position, const GUIContentData& content,
                                 const Vector2f& pixelPosition) const;

    // Measuring.
    Vector2f CalcSize(GUIState& state, const GUIContentData& content) const;
    Vector2f CalcSizeWithConstraints(GUIState& state, const GUIContentData& content,
                                     const Vector2f& constraints) const;
    float CalcHeight(GUIState& state, const GUIContentData& content, float width) const;
    void CalcMinMaxWidth(GUIState& state, const GUIContentData& content, float& outMin, float& outMax) const;
    float GetLineHeight() const;
    int32_t GetNumCharactersThatFitWithinWidth(GUIState& state, const UTF16String& text, float width) const;

    // The loaded font (own, else the script-set default, else the built-in
    // one); null, with "Couldn't load default font or font material!", when
    // none loads.
    Object* GetLoadedFont() const;
    // The content's text laid out for this style in the content rectangle;
    // null for image-only styles, without text or without a font.
    void* GetTextGenerator(GUIState& state, const Rectf& contentRect, const GUIContentData& content,
                           const ColorRGBAf& color) const;

    // The script-set default font (the current skin's), for every style
    // without a font of its own; 0 for none.
    static void SetDefaultFont(PPtr<Object> font);
    static PPtr<Object> GetDefaultFont();
    // The style's own font, else the default font.
    PPtr<Object> GetEffectiveFont() const { return m_Font.GetInstanceID() != 0 ? m_Font : GetDefaultFont(); }

    EngineString m_Name;
    GUIStyleState m_States[kStateCount];
    RectOffset m_Border;
    RectOffset m_Margin;
    RectOffset m_Padding;
    RectOffset m_Overflow;
    PPtr<Object> m_Font;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    int32_t m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = true;
    int32_t m_TextClipping = 0;
    int32_t m_ImagePosition = 0;
    Vector2f m_ContentOffset = Vector2f(0.0f, 0.0f);
    float m_FixedWidth = 0.0f;
    float m_FixedHeight = 0.0f;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;
    // Not stored: the offset of text scrolled inside its clip, set by the
    // scripts' text fields and taken off cursor and selection positions.
    Vector2f m_ClipOffset = Vector2f(0.0f, 0.0f);
};
