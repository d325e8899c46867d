/*
 * Paints GUI styles and measures their content by joining GUIStyle's geometry methods with fonts,
 * textures and the device, reached through one shared hook table and the text module. A draw snaps
 * the rectangle, picks a style state, draws the background, then lays out and draws text and image
 * inside the padding. Measuring and cursor queries build text generators too, but in plain white,
 * and use only their sizes and positions. The clip rectangle is shared state: the background step
 * sets it to the visible area, and later steps that narrow it must put that area back.
 */
#include "Runtime/IMGUI/Style/GUIStyleDrawing.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/Style/GUIStyleLayout.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"

namespace
{
GUIStyleDrawHooks s_Hooks;
// The missing-font error is reported once until a font loads again, not for
// every draw of every frame.
bool s_ReportedMissingFont = false;

// ID 0, an unset hook and a dead texture all measure as zero, which callers read as having no
// image. The size is cleared again on failure because the hook may already have written to it.
Vector2f TextureSize(int32_t image)
{
    Vector2f size(0.0f, 0.0f);
    if (image != 0 && s_Hooks.GetTextureSize != nullptr && !s_Hooks.GetTextureSize(image, size))
        size = Vector2f(0.0f, 0.0f);
    return size;
}

bool HasText(const GUIContentData& content)
{
    return content.m_Text.GetLength() > 0;
}

// RGBA8, red in the low byte, each channel clamped to [0, 1] and rounded.
uint32_t PackColor(const ColorRGBAf& color)
{
    // Adding 0.5 turns the truncating cast into rounding. For example, (1, 0, 0, 0.5) packs to
    // 0x800000FF, as 0.5 * 255 + 0.5 is 128.
    auto channel = [](float v) -> uint32_t
    {
        const float clamped = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        return static_cast<uint32_t>(clamped * 255.0f + 0.5f);
    };
    return channel(color.r) | (channel(color.g) << 8) | (channel(color.b) << 16) | (channel(color.a) << 24);
}

// Only alpha is halved, so a colour with alpha 0.8 draws at 0.4 with the same hue while the GUI is
// disabled.
ColorRGBAf DisabledAlpha(ColorRGBAf color, const GUIState& state)
{
    if (!state.m_Enabled)
        color.a *= 0.5f;
    return color;
}

// Rectangles that do not overlap give a size of zero, not a negative one: x from 0 to 10 against x
// from 20 to 25 gives x 20 and width 0.
Rectf Intersect(const Rectf& a, const Rectf& b)
{
    const float x = std::max(a.x, b.x);
    const float y = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width);
    const float bottom = std::min(a.y + a.height, b.y + b.height);
    return Rectf(x, y, std::max(right - x, 0.0f), std::max(bottom - y, 0.0f));
}

void DrawWhite(const Rectf& rect, const ColorRGBAf& color)
{
    if (s_Hooks.DrawTexture != nullptr)
        s_Hooks.DrawTexture(rect, 0, RectOffset(), color);
}
} // namespace

// Returned by reference so that the hooks can be installed in place. The code here tests a hook
// for null before calling it, so a partly filled table loses only the features that need the unset
// entries.
GUIStyleDrawHooks& GetGUIStyleDrawHooks()
{
    return s_Hooks;
}

// Tries the style's own font, then the shared default font, then ID 0 for the built-in one, and
// takes the first that resolves. Null remains possible, so callers have to check the result.
Object* GUIStyle::GetLoadedFont() const
{
    Object* font = nullptr;
    if (s_Hooks.ResolveFont != nullptr)
    {
        if (m_Font.GetInstanceID() != 0)
            font = s_Hooks.ResolveFont(m_Font.GetInstanceID());
        if (font == nullptr && GetDefaultFont().GetInstanceID() != 0)
            font = s_Hooks.ResolveFont(GetDefaultFont().GetInstanceID());
        if (font == nullptr)
            font = s_Hooks.ResolveFont(0);
    }
    if (font == nullptr && !s_ReportedMissingFont)
    {
        ErrorString("Couldn't load default font or font material!");
        s_ReportedMissingFont = true;
    }
    // A successful load rearms the error, so a font that is lost again later is reported once
    // more.
    if (font != nullptr)
        s_ReportedMissingFont = false;
    return font;
}

// Zero means that no font or no metrics are available; the underline code treats such a height as
// nothing to draw.
float GUIStyle::GetLineHeight() const
{
    Object* font = GetLoadedFont();
    if (font == nullptr || s_Hooks.GetFontMetrics == nullptr)
        return 0.0f;
    float lineSpacing = 0.0f;
    int32_t fontSize = 0;
    s_Hooks.GetFontMetrics(*font, lineSpacing, fontSize);
    return CalcLineHeight(m_FontSize, lineSpacing, fontSize);
}

namespace
{
// The text of a content laid out for a style with the given wrap width.
void* MakeTextGenerator(const GUIStyle& style, GUIState& state, const GUIContentData& content,
                        float wrapWidth, const ColorRGBAf& color)
{
    // Null is the common answer for nothing to lay out: an image-only style, empty text, no text
    // module or no font. A caller holding a generator may therefore use GetITextRendering()
    // without testing it again.
    TextRendering::ITextRendering* text = GetITextRendering();
    if (style.m_ImagePosition == GUIStyle::kImageOnly || !HasText(content) || text == nullptr)
        return nullptr;
    Object* font = style.GetLoadedFont();
    if (font == nullptr)
        return nullptr;
    // The column follows the anchor (alignment 3); pixel-correct, tab size
    // 16 and line spacing 1 for every style.
    return text->GetTextMeshGenerator(content.m_Text, *font, style.m_Alignment, 3, style.m_RichText, true,
                                      PackColor(color), style.m_FontSize, wrapWidth, 16.0f, 1.0f,
                                      state.m_PixelsPerPoint, style.m_FontStyle);
}

const ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);
} // namespace

void* GUIStyle::GetTextGenerator(GUIState& state, const Rectf& contentRect, const GUIContentData& content,
                                 const ColorRGBAf& color) const
{
    // The image matters here because an image to the left of the text takes away some of the width
    // in which the text can wrap.
    const float wrapWidth = GetWrapWidth(contentRect, TextureSize(content.m_Image), content.m_Image != 0);
    return MakeTextGenerator(*this, state, content, wrapWidth, color);
}

namespace
{
Vector2f TextSizeOf(void* generator)
{
    return generator != nullptr && s_Hooks.GetTextSize != nullptr ? s_Hooks.GetTextSize(generator)
                                                                  : Vector2f(0.0f, 0.0f);
}

// Draws the content (text and image) of a style in its draw rectangle.
void DrawContent(const GUIStyle& style, GUIState& state, const Rectf& drawRect, const GUIContentData& content,
                 const GUIStyleState& styleState)
{
    // The tints multiply channel by channel. The image takes the global and content colours, while
    // the text also takes the text colour of the chosen state.
    const ColorRGBAf imageColor = DisabledAlpha(state.m_Color * state.m_ContentColor, state);
    const ColorRGBAf textColor =
        DisabledAlpha(styleState.m_TextColor * state.m_Color * state.m_ContentColor, state);
    const Rectf contentRect = style.GetContentRect(drawRect);

    void* generator = nullptr;
    Vector2f textSize(0.0f, 0.0f);
    if (style.m_ImagePosition != GUIStyle::kImageOnly && HasText(content))
    {
        generator = style.GetTextGenerator(state, contentRect, content, textColor);
        textSize = TextSizeOf(generator);
    }
    Vector2f imageSize(0.0f, 0.0f);
    if (style.m_ImagePosition != GUIStyle::kTextOnly)
        imageSize = TextureSize(content.m_Image);

    // The layout needs the measured text first, since the image is shrunk to the room that the
    // text leaves.
    const GUIStyle::ContentLayout layout = style.LayoutContent(contentRect, textSize, imageSize);
    const Rectf& visible = state.m_ClipState.GetVisibleRect();
    bool clipped = false;
    // Clipping is narrowed only when the content is larger than its rectangle; otherwise the
    // visible area set by DrawBackground stays in force.
    if (style.m_TextClipping == 1 &&
        (contentRect.width < layout.totalSize.x || contentRect.height < layout.totalSize.y))
    {
        // The clip area moves with the content offset, as the laid-out content does, and then by
        // the extra clip offset.
        const Rectf moved(contentRect.x + style.m_ContentOffset.x + style.m_ClipOffset.x,
                          contentRect.y + style.m_ContentOffset.y + style.m_ClipOffset.y, contentRect.width,
                          contentRect.height);
        const Rectf clip = Intersect(moved, visible);
        // Returning here leaves the clip rectangle untouched, so there is nothing to restore.
        if (clip.width <= 0.0f || clip.height <= 0.0f)
            return;
        SetGUIClipRect(clip);
        clipped = true;
    }
    if (generator != nullptr && layout.textRect.width > 0.0f && s_Hooks.DrawText != nullptr)
        s_Hooks.DrawText(generator, *style.GetLoadedFont(), layout.textRect, textColor);
    if (imageSize.x > 0.0f && imageSize.y > 0.0f && s_Hooks.DrawTexture != nullptr)
        s_Hooks.DrawTexture(layout.imageRect, content.m_Image, RectOffset(), imageColor);
    if (clipped)
        SetGUIClipRect(visible);
}

void DrawBackground(const GUIStyle& style, GUIState& state, const Rectf& drawRect,
                    const GUIStyleState& styleState)
{
    // This comes before the early return on purpose: DrawContent relies on this clip rectangle
    // even when the state has no background to draw.
    SetGUIClipRect(state.m_ClipState.GetVisibleRect());
    const int32_t background = styleState.m_Background.GetInstanceID();
    if (background == 0 || static_cast<Object*>(styleState.m_Background) == nullptr ||
        s_Hooks.DrawTexture == nullptr)
        return;
    const ColorRGBAf color = DisabledAlpha(state.m_Color * state.m_BackgroundColor, state);
    // Overflow enlarges only the painted background, not the layout. An overflow of 2 on each side
    // turns (10, 10, 100, 20) into (8, 8, 104, 24).
    const RectOffset& overflow = style.m_Overflow;
    const Rectf grown(drawRect.x - overflow.m_Left, drawRect.y - overflow.m_Top,
                      drawRect.width + overflow.m_Left + overflow.m_Right,
                      drawRect.height + overflow.m_Top + overflow.m_Bottom);
    s_Hooks.DrawTexture(grown, background, style.m_Border, color);
}
} // namespace

void GUIStyle::Draw(GUIState& state, const Rectf& position, const GUIContentData& content, bool isHover,
                    bool isActive, bool on, bool hasKeyboardFocus) const
{
    // Culling uses the snapped rectangle with fixed sizes applied, and looks at the vertical
    // direction only. It also skips the clip update in DrawBackground.
    const Rectf drawRect = GetDrawRect(position);
    if (!IsVerticallyVisible(drawRect, state.m_ClipState.GetVisibleRect()))
        return;
    // Hover needs the persistent state to exist and to allow it; without it the style draws as if
    // the mouse were elsewhere.
    isHover = isHover && state.m_EternalState != nullptr && state.m_EternalState->m_AllowHover;
    const GUIStyleState& styleState = SelectState(state, isHover, isActive, on, hasKeyboardFocus);
    DrawBackground(*this, state, drawRect, styleState);
    DrawContent(*this, state, drawRect, content, styleState);
}

void GUIStyle::Draw(GUIState& state, const Rectf& position, const GUIContentData& content, int32_t controlID,
                    bool on) const
{
    const Vector2f& mouse = state.GetEvent().m_MousePosition;
    // The right and bottom edges are excluded, so two controls sharing an edge are not both under
    // the mouse. The test uses the position as passed in, before snapping or fixed sizes.
    const bool inside = mouse.x >= position.x && mouse.x < position.x + position.width &&
                        mouse.y >= position.y && mouse.y < position.y + position.height;
    const bool hovering = inside && state.m_ClipState.GetEnabled();
    bool isHover = false;
    if (hovering)
    {
        // The mouse counts as used even while another control is hot, although hover is then
        // refused: with control 7 hot, control 5 under the mouse sets this flag but does not
        // highlight.
        state.m_MouseUsed = true;
        isHover = state.GetHotControl() == controlID || state.GetHotControl() == 0;
    }
    // Dragging a hot control's mouse outside its rectangle drops the active look, while the
    // control itself stays hot.
    const bool isActive = state.GetHotControl() == controlID && inside && state.m_Enabled;
    const bool hasKeyboardFocus =
        state.m_KeyboardControl == controlID && state.m_Enabled && state.m_ShowKeyboardControl;
    Draw(state, position, content, isHover, isActive, on, hasKeyboardFocus);
    if (content.m_Tooltip.GetLength() > 0)
    {
        // A hot control keeps its tooltip after the mouse has left it. The hover flag here is the
        // one computed above, so m_AllowHover does not suppress tooltips.
        if (state.GetHotControl() == controlID || isHover)
            state.m_MouseTooltip = content.m_Tooltip;
        if (hasKeyboardFocus)
            state.m_KeyboardTooltip = content.m_Tooltip;
    }
}

void GUIStyle::DrawWithTextSelection(GUIState& state, const Rectf& positionIn, const GUIContentData& content,
                                     bool isHover, bool isActive, bool on, bool hasKeyboardFocus,
                                     bool drawSelectionAsComposition, int32_t firstSelected,
                                     int32_t lastSelected, const ColorRGBAf& cursorColor,
                                     const ColorRGBAf& selectionColor) const
{
    Rectf position = positionIn;
    if (m_FixedWidth != 0.0f)
        position.width = m_FixedWidth;
    if (m_FixedHeight != 0.0f)
        position.height = m_FixedHeight;
    // Width and height are rounded on their own here, whereas GetDrawRect rounds the edges. For x
    // 0.5 and width 10.5 this gives width 11, and GetDrawRect gives 10.
    position = Rectf(std::floor(position.x + 0.5f), std::floor(position.y + 0.5f),
                     std::floor(position.width + 0.5f), std::floor(position.height + 0.5f));
    isHover = isHover && state.m_EternalState != nullptr && state.m_EternalState->m_AllowHover;
    const GUIStyleState& styleState = SelectState(state, isHover, isActive, on, hasKeyboardFocus);
    DrawBackground(*this, state, position, styleState);

    // The cursor and selection are drawn between background and content, so the text stays
    // readable on top of the highlight.
    if (hasKeyboardFocus && state.m_Enabled)
    {
        const Rectf contentRect = GetContentRect(position);
        const float lineHeight = GetLineHeight();
        const Rectf& visible = state.m_ClipState.GetVisibleRect();
        bool clipped = false;
        if (m_TextClipping == 1)
        {
            const Rectf clip = Intersect(Rectf(contentRect.x + m_ContentOffset.x + m_ClipOffset.x,
                                               contentRect.y + m_ContentOffset.y + m_ClipOffset.y,
                                               contentRect.width, contentRect.height),
                                         visible);
            SetGUIClipRect(clip);
            clipped = true;
        }
        // The two indices may come in either order, as when selecting backwards; the rectangle
        // helpers expect the earlier position first.
        int32_t first = std::min(firstSelected, lastSelected);
        int32_t last = std::max(firstSelected, lastSelected);
        if (drawSelectionAsComposition && first != last)
        {
            // GetCursorPixelPosition includes the clip offset, which has to be taken out again to
            // match where the text is really drawn.
            const Vector2f p1 = GetCursorPixelPosition(state, position, content, first) - m_ClipOffset;
            const Vector2f p2 = GetCursorPixelPosition(state, position, content, last) - m_ClipOffset;
            const ColorRGBAf color = styleState.m_TextColor * state.m_Color * state.m_ContentColor;
            Rectf bars[32];
            const int count = GetCompositionUnderlineRects(p1, p2, contentRect, lineHeight, bars, 32);
            for (int i = 0; i < count; ++i)
                DrawWhite(bars[i], color);
            // Collapsing the range makes the code below draw a plain cursor at the end of the
            // composition instead of a selection highlight.
            first = last;
        }
        if (first == last)
        {
            const Vector2f p = GetCursorPixelPosition(state, position, content, first) - m_ClipOffset;
            const bool atEnd = first >= content.m_Text.GetLength();
            DrawWhite(GetCursorRect(p, atEnd, position, lineHeight), cursorColor * state.m_Color);
        }
        else
        {
            const Vector2f p1 = GetCursorPixelPosition(state, position, content, first) - m_ClipOffset;
            const Vector2f p2 = GetCursorPixelPosition(state, position, content, last) - m_ClipOffset;
            Rectf rects[3];
            const int count = GetSelectionRects(p1, p2, contentRect, lineHeight, rects);
            for (int i = 0; i < count; ++i)
                DrawWhite(rects[i], selectionColor * state.m_Color);
        }
        // The visible area must be back before DrawContent runs, because that sets a clip
        // rectangle of its own only when the content overflows.
        if (clipped)
            SetGUIClipRect(visible);
    }
    DrawContent(*this, state, position, content, styleState);
}

void GUIStyle::DrawCursor(GUIState& state, const Rectf& position, const GUIContentData& content,
                          int32_t cursorIndex, const ColorRGBAf& cursorColor) const
{
    // Only the enabled state is checked; whether the control has keyboard focus is left to the
    // caller.
    if (!state.m_Enabled)
        return;
    const Vector2f p = GetCursorPixelPosition(state, position, content, cursorIndex);
    DrawWhite(Rectf(p.x - m_ClipOffset.x, p.y - m_ClipOffset.y, 1.0f, GetLineHeight()),
              cursorColor * state.m_Color);
}

Vector2f GUIStyle::GetCursorPixelPosition(GUIState& state, const Rectf& position,
                                          const GUIContentData& content, int32_t cursorIndex) const
{
    const Rectf contentRect = GetContentRect(position);
    void* generator = GetTextGenerator(state, contentRect, content, kWhite);
    if (generator == nullptr)
        return Vector2f(0.0f, 0.0f);
    // Both offsets are added to the text module's position, and GetCursorStringIndex subtracts the
    // same two. Change them together, or a click will no longer map to the character under it.
    return GetITextRendering()->GetCursorPosition(generator, contentRect, cursorIndex) + m_ContentOffset +
           m_ClipOffset;
}

int32_t GUIStyle::GetCursorStringIndex(GUIState& state, const Rectf& position, const GUIContentData& content,
                                       const Vector2f& pixelPosition) const
{
    const Rectf contentRect = GetContentRect(position);
    void* generator = GetTextGenerator(state, contentRect, content, kWhite);
    if (generator == nullptr)
        return 0;
    return GetITextRendering()->GetCursorIndexAtPoint(generator, contentRect,
                                                      pixelPosition - (m_ContentOffset + m_ClipOffset));
}

Vector2f GUIStyle::CalcSize(GUIState& state, const GUIContentData& content) const
{
    // Zero constraints mean unlimited, since CalcSizeFromParts applies a constraint only when it
    // is above zero.
    return CalcSizeWithConstraints(state, content, Vector2f(0.0f, 0.0f));
}

Vector2f GUIStyle::CalcSizeWithConstraints(GUIState& state, const GUIContentData& content,
                                           const Vector2f& constraints) const
{
    // With both sizes fixed the content cannot matter, so the cost of laying out text is avoided.
    if (m_FixedWidth != 0.0f && m_FixedHeight != 0.0f)
        return Vector2f(m_FixedWidth, m_FixedHeight);
    const bool hasText = HasText(content) && m_ImagePosition != kImageOnly;
    // A wrap width of 0 measures the text unwrapped, even for a style with word wrap.
    const Vector2f textSize =
        hasText ? TextSizeOf(MakeTextGenerator(*this, state, content, 0.0f, kWhite)) : Vector2f(0.0f, 0.0f);
    const Vector2f imageSize = TextureSize(content.m_Image);
    const bool hasImage = imageSize.x > 0.0f || imageSize.y > 0.0f;
    const float lineHeight =
        (!hasText && !hasImage && m_ImagePosition != kImageOnly) ? GetLineHeight() : 0.0f;
    return CalcSizeFromParts(textSize, imageSize, hasText, hasImage, constraints, lineHeight);
}

float GUIStyle::CalcHeight(GUIState& state, const GUIContentData& content, float width) const
{
    if (m_FixedHeight != 0.0f)
        return m_FixedHeight;
    // The height of 1000 is only a roomy placeholder. It can affect the result solely through the
    // image scale in GetWrapWidth; the width is what decides how the text wraps.
    const Rectf contentRect = GetContentRect(Rectf(0.0f, 0.0f, width, 1000.0f));
    const float text = TextSizeOf(GetTextGenerator(state, contentRect, content, kWhite)).y;
    const float image = TextureSize(content.m_Image).y;
    float height = 0.0f;
    switch (m_ImagePosition)
    {
    // With text 30 high, an image 20 high and padding of 4 above and below, an image on the left
    // gives 38 and an image above gives 58.
    case kImageLeft:
        height = std::max(text, image);
        break;
    case kImageAbove:
        height = text + image;
        break;
    case kImageOnly:
        height = image;
        break;
    case kTextOnly:
        height = text;
        break;
    default:
        break;
    }
    return height + m_Padding.m_Top + m_Padding.m_Bottom;
}

void GUIStyle::CalcMinMaxWidth(GUIState& state, const GUIContentData& content, float& outMin,
                               float& outMax) const
{
    // The fixed width already includes the padding, so none is added.
    if (m_FixedWidth != 0.0f)
    {
        outMin = outMax = m_FixedWidth;
        return;
    }
    // Unwrapped: the text's natural width.
    const float textWidth = TextSizeOf(MakeTextGenerator(*this, state, content, 0.0f, kWhite)).x;
    const Vector2f image = TextureSize(content.m_Image);
    CalcMinMaxWidthFromParts(textWidth, image.x, image.x > 0.0f, outMin, outMax);
}

int32_t GUIStyle::GetNumCharactersThatFitWithinWidth(GUIState& state, const UTF16String& text,
                                                     float width) const
{
    (void)state;
    TextRendering::ITextRendering* textRendering = GetITextRendering();
    if (textRendering == nullptr || text.GetLength() == 0)
        return 0;
    Object* font = GetLoadedFont();
    if (font == nullptr)
        return 0;
    // The padding comes off first: a width of 100 with 3 on each side leaves 94 for characters.
    return textRendering->GetCharacterIndexAtWidth(*font, text.GetData(), text.GetLength(), m_FontSize,
                                                   m_FontStyle, width - m_Padding.m_Left - m_Padding.m_Right);
}
