// The parts of a style's drawing and measuring that are geometry: state
// choice, the snapped draw rectangle, content layout, measuring from measured
// parts, and the cursor, selection and composition rectangles.
#include <algorithm>
#include <cmath>

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/Style/GUIStyleLayout.h"

namespace
{
// The GUI's rounding: nearest integer, ties to even.
float RoundToEven(float value)
{
    // Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. The floor(x + 0.5) used for
    // positions would give 3 and 4, so the two are not interchangeable.
    return std::nearbyint(value);
}

// As an image scale, the upper limit keeps small images from being enlarged, and the lower one
// covers text that leaves no room at all.
float Clamp01(float value)
{
    return std::min(std::max(value, 0.0f), 1.0f);
}

Vector2f ScaleSize(const Vector2f& size, float scale)
{
    return Vector2f(RoundToEven(size.x * scale), RoundToEven(size.y * scale));
}
} // namespace

// Later tests override earlier ones, so active beats focused and focused beats hover. A state
// competes only if its entry in counts is set. With on and hover but no background for the hovered
// on state, the result is kOnNormal if that counts, otherwise kNormal.
int GUIStyle::SelectStateIndex(const bool counts[kStateCount], bool guiEnabled, bool isHover, bool isActive,
                               bool on, bool hasKeyboardFocus)
{
    // The offsets require the on states to be declared in the same order as the plain ones.
    const int base = on ? kOnNormal : kNormal;
    const int hover = base + (kHover - kNormal);
    const int active = base + (kActive - kNormal);
    const int focused = base + (kFocused - kNormal);
    int candidate = -1;
    if (isHover && counts[hover])
        candidate = hover;
    if (hasKeyboardFocus)
    {
        // Focus borrows the hover look when it has no background of its own, even if the mouse is
        // elsewhere.
        if (counts[focused])
            candidate = focused;
        else if (counts[hover])
            candidate = hover;
    }
    if (isHover && isActive && counts[active])
        candidate = active;
    // A disabled GUI drops the hover, focus and active looks but still tells on from off below.
    if (!guiEnabled)
        candidate = -1;
    if (candidate != -1)
        return candidate;
    if (on && counts[kOnNormal])
        return kOnNormal;
    return kNormal;
}

const GUIStyleState& GUIStyle::SelectState(const GUIState& state, bool isHover, bool isActive, bool on,
                                           bool hasKeyboardFocus) const
{
    bool counts[kStateCount];
    // A state counts only if its background resolves to an object, so one that merely sets a text
    // colour is passed over.
    for (int i = 0; i < kStateCount; ++i)
        counts[i] = static_cast<Object*>(m_States[i].m_Background) != nullptr;
    return m_States[SelectStateIndex(counts, state.m_Enabled, isHover, isActive, on, hasKeyboardFocus)];
}

// The edges are rounded rather than the size, so neighbours still meet without a gap. A rectangle
// at 0.4 with width 10.3 covers 0 to 11, and the next one, starting at 10.7, begins at 11.
Rectf GUIStyle::GetDrawRect(const Rectf& position) const
{
    const float width = m_FixedWidth != 0.0f ? m_FixedWidth : position.width;
    const float height = m_FixedHeight != 0.0f ? m_FixedHeight : position.height;
    const float x = std::floor(position.x + 0.5f);
    const float y = std::floor(position.y + 0.5f);
    const float right = std::floor(position.x + width + 0.5f);
    const float bottom = std::floor(position.y + height + 0.5f);
    return Rectf(x, y, right - x, bottom - y);
}

bool GUIStyle::IsVerticallyVisible(const Rectf& drawRect, const Rectf& visibleRect)
{
    return drawRect.y + drawRect.height >= visibleRect.y && drawRect.y <= visibleRect.y + visibleRect.height;
}

// The size is not clamped, so padding larger than the rectangle gives a negative width or height.
Rectf GUIStyle::GetContentRect(const Rectf& position) const
{
    return Rectf(position.x + m_Padding.m_Left, position.y + m_Padding.m_Top,
                 position.width - m_Padding.m_Left - m_Padding.m_Right,
                 position.height - m_Padding.m_Top - m_Padding.m_Bottom);
}

GUIStyle::ContentLayout GUIStyle::LayoutContent(const Rectf& r, const Vector2f& textSize,
                                                const Vector2f& imageSizeIn) const
{
    ContentLayout layout;
    Vector2f image = imageSizeIn;
    Vector2f total(0.0f, 0.0f);
    switch (m_ImagePosition)
    {
    case kImageLeft:
        // The size test also guards the divisions. In a 100 by 20 area with text 80 wide, a 40 by
        // 40 image scales by min(20 / 40, 20 / 40) = 0.5 to 20 by 20.
        if (image.x > 0.0f && image.y > 0.0f)
            image = ScaleSize(image, Clamp01(std::min((r.width - textSize.x) / image.x, r.height / image.y)));
        total = Vector2f(image.x + textSize.x, std::max(image.y, textSize.y));
        break;
    case kImageAbove:
        // Here the text takes its share of the height, and the image may use the full width.
        if (image.x > 0.0f && image.y > 0.0f)
            image = ScaleSize(image, Clamp01(std::min((r.height - textSize.y) / image.y, r.width / image.x)));
        total = Vector2f(std::max(image.x, textSize.x), image.y + textSize.y);
        break;
    case kImageOnly:
        if (image.x > 0.0f && image.y > 0.0f)
            image = ScaleSize(
                image, std::max(std::min(std::min(r.width / image.x, r.height / image.y), 1.0f), 0.0f));
        total = image;
        break;
    default:
        total = textSize;
        break;
    }
    layout.totalSize = total;

    float column = 0.0f, row = 0.0f;
    // Alignments run row by row, three to a row: 5 is row 1, column 2, giving factors 1.0 and 0.5,
    // the middle right. Values outside 0 to 8 fall back to the upper left.
    if (m_Alignment >= 0 && m_Alignment <= 8)
    {
        const int alignmentRow = m_Alignment / 3;
        column = (m_Alignment % 3) * 0.5f;
        row = alignmentRow * 0.5f;
    }
    // The free space turns negative when the content is too large, so centred content sticks out
    // evenly: 120 in a width of 100 starts at -10.
    const float x = std::floor(m_ContentOffset.x + r.x + column * (r.width - total.x) + 0.5f);
    const float y = std::floor(m_ContentOffset.y + r.y + row * (r.height - total.y) + 0.5f);
    switch (m_ImagePosition)
    {
    case kImageLeft:
        layout.imageRect = Rectf(x, y + (total.y - image.y) * 0.5f, image.x, image.y);
        // One pixel separates the image from the text; it is not counted in totalSize.
        layout.textRect = Rectf(image.x > 0.0f ? x + image.x + 1.0f : x, y + (total.y - textSize.y) * 0.5f,
                                textSize.x, textSize.y);
        break;
    case kImageAbove:
        layout.imageRect = Rectf(std::floor(x + (total.x - image.x) * 0.5f + 0.5f), y, image.x, image.y);
        layout.textRect =
            Rectf(std::floor(x + (total.x - textSize.x) * 0.5f + 0.5f), y + image.y, textSize.x, textSize.y);
        break;
    case kImageOnly:
        layout.imageRect = Rectf(std::floor(x + (total.x - image.x) * 0.5f + 0.5f), y, image.x, image.y);
        break;
    default:
        layout.textRect = Rectf(x, y, textSize.x, textSize.y);
        break;
    }
    return layout;
}

// Zero stands for no wrapping. The image is scaled without regard to the text, which is not
// measured yet: a 40 by 40 image in a 200 by 20 area shrinks to 20 wide and leaves 180.
float GUIStyle::GetWrapWidth(const Rectf& contentRect, const Vector2f& imageSize, bool hasImage) const
{
    if (!m_WordWrap)
        return 0.0f;
    float width = contentRect.width;
    if (m_ImagePosition == kImageLeft && hasImage && imageSize.x > 0.0f && imageSize.y > 0.0f)
    {
        const float scale =
            Clamp01(std::min(contentRect.width / imageSize.x, contentRect.height / imageSize.y));
        width -= RoundToEven(imageSize.x * scale);
    }
    return width;
}

Vector2f GUIStyle::CalcSizeFromParts(const Vector2f& textSize, const Vector2f& imageSizeIn, bool hasText,
                                     bool hasImage, const Vector2f& constraints, float lineHeight) const
{
    if (m_FixedWidth != 0.0f && m_FixedHeight != 0.0f)
        return Vector2f(m_FixedWidth, m_FixedHeight);
    const Vector2f text = hasText && m_ImagePosition != kImageOnly ? textSize : Vector2f(0.0f, 0.0f);
    Vector2f image = hasImage && m_ImagePosition != kTextOnly ? imageSizeIn : Vector2f(0.0f, 0.0f);
    const float cw = constraints.x, ch = constraints.y;
    // The image is resized first, keeping its aspect ratio.
    auto toHeight = [&image](float h) { image = Vector2f(image.x * h / image.y, h); };
    // For example, a 64 by 32 image brought to width 32 becomes 32 by 16. The branches below check
    // that both sides are above zero before dividing.
    auto toWidth = [&image](float w) { image = Vector2f(w, image.y * w / image.x); };
    if (m_ImagePosition == kImageLeft && image.x > 0.0f && image.y > 0.0f)
    {
        if (ch > 0.0f && image.y > ch && cw > 0.0f && text.x + image.x > cw)
        {
            if (ch / image.y < cw / image.x)
                toHeight(ch);
            else
                toWidth(cw - text.x);
        }
        else if (ch > 0.0f && image.y > ch)
            toHeight(ch);
        else if (cw > 0.0f && text.x + image.x > cw)
            toWidth(cw - text.x);
    }
    else if (m_ImagePosition == kImageAbove && image.y > 0.0f && image.x > 0.0f)
    {
        if (ch > 0.0f && text.y + image.y > ch && cw > 0.0f && image.x > cw)
        {
            if (ch / image.y < cw / image.x)
                toHeight(ch - text.y);
            else
                toWidth(cw);
        }
        else if (ch > 0.0f && text.y + image.y > ch)
            toHeight(ch - text.y);
        else if (cw > 0.0f && text.x > cw)
            toWidth(cw);
    }

    Vector2f size(0.0f, 0.0f);
    switch (m_ImagePosition)
    {
    case kImageLeft:
        size = Vector2f(text.x + image.x, std::max(text.y, image.y));
        break;
    case kImageAbove:
        size = Vector2f(std::max(text.x, image.x), image.y + text.y);
        break;
    case kImageOnly:
        size = image;
        break;
    case kTextOnly:
        size = text;
        break;
    default:
        break;
    }
    // Empty content still reserves one line of text in height, so an empty field does not collapse
    // to its padding.
    if (!hasText && !hasImage && m_ImagePosition != kImageOnly)
        size.y = lineHeight;
    // A fixed dimension replaces the measured one together with its padding; the other dimension
    // is still measured.
    return Vector2f(m_FixedWidth != 0.0f ? m_FixedWidth : size.x + m_Padding.m_Left + m_Padding.m_Right,
                    m_FixedHeight != 0.0f ? m_FixedHeight : size.y + m_Padding.m_Top + m_Padding.m_Bottom);
}

void GUIStyle::CalcMinMaxWidthFromParts(float textWidth, float imageWidth, bool hasImage, float& outMin,
                                        float& outMax) const
{
    if (m_FixedWidth != 0.0f)
    {
        outMin = outMax = m_FixedWidth;
        return;
    }
    float maxWidth = m_ImagePosition == kImageOnly ? 0.0f : textWidth;
    // Wrapping text can shrink to 32, or to its own width if that is less. Text 120 wide with a 16
    // wide image on the left and padding of 8 in total gives a range of 56 to 144.
    float minWidth = m_WordWrap ? std::min(maxWidth, 32.0f) : maxWidth;
    if (hasImage && m_ImagePosition != kTextOnly)
    {
        switch (m_ImagePosition)
        {
        case kImageLeft:
            minWidth += imageWidth;
            maxWidth += imageWidth;
            break;
        case kImageAbove:
            minWidth = std::max(minWidth, imageWidth);
            maxWidth = std::max(maxWidth, imageWidth);
            break;
        default:
            minWidth = maxWidth = imageWidth;
            break;
        }
    }
    const float padding = static_cast<float>(m_Padding.m_Left + m_Padding.m_Right);
    outMin = minWidth + padding;
    outMax = maxWidth + padding;
}

float GUIStyle::CalcLineHeight(int fontSize, float fontLineSpacing, int fontOwnSize)
{
    // A size of 0 means the font's own size, and this test also avoids dividing by zero. Otherwise
    // spacing scales in proportion: size 32 on a font of size 16 with spacing 18 gives 36, with
    // the size capped at 500.
    if (fontSize == 0 || fontOwnSize == 0)
        return fontLineSpacing;
    return static_cast<float>(std::min(fontSize, 500)) * fontLineSpacing / static_cast<float>(fontOwnSize);
}

Rectf GUIStyle::GetCursorRect(Vector2f position, bool atEndOfText, const Rectf& drawRect, float lineHeight)
{
    // At the end of the text the cursor would fall just outside the right edge, so it moves in by
    // a pixel: 100 becomes 99 in a rectangle from 0 to 100.
    if (atEndOfText && position.x >= drawRect.x + drawRect.width)
        position.x -= 1.0f;
    return Rectf(position.x, position.y, 1.0f, lineHeight);
}

// Expects p1 to be the earlier position and returns how many rectangles it filled, from one to
// three: the rest of the first line, a block of full lines, and the start of the last line.
int GUIStyle::GetSelectionRects(const Vector2f& p1, const Vector2f& p2, const Rectf& content,
                                float lineHeight, Rectf outRects[3])
{
    if (p1.y == p2.y)
    {
        outRects[0] = Rectf(p1.x, p1.y, p2.x - p1.x + 1.0f, lineHeight);
        return 1;
    }
    int count = 0;
    outRects[count++] = Rectf(p1.x, p1.y, content.x + content.width - p1.x, lineHeight);
    // With 20 high lines, ends at y 0 and 40 leave a middle block of 20; on adjacent lines it is 0
    // and is left out.
    const float middle = p2.y - p1.y - lineHeight;
    if (middle > 0.0f)
        outRects[count++] = Rectf(content.x, p1.y + lineHeight, content.width, middle);
    // A selection that ends at the very start of a line adds no sliver there.
    if (p2.x != content.x)
        outRects[count++] = Rectf(content.x, p2.y, p2.x - content.x + 1.0f, lineHeight);
    return count;
}

int GUIStyle::GetCompositionUnderlineRects(const Vector2f& p1, const Vector2f& p2, const Rectf& content,
                                           float lineHeight, Rectf* outRects, int maxRects)
{
    const float thickness = std::max(0.03f * lineHeight, 1.0f);
    // Lines are spaced by the rounded-up height, and a height of zero stops here before it is used
    // as a divisor.
    const float step = std::ceil(lineHeight);
    if (step <= 0.0f)
        return 0;
    // The number of lines comes from the vertical distance: a height of 17.2 gives step 18, so
    // ends 36 apart span 3 lines.
    const int lines = std::max(static_cast<int>(std::lround((p2.y - p1.y) / step)), 0) + 1;
    int written = 0;
    for (int line = 0; line < lines && written < maxRects; ++line)
    {
        // The bar's lower edge sits at 95 percent of the line height: for height 20 and thickness
        // 1 its top is 18 below the top of the line.
        const float top = p1.y + line * step + 0.95f * lineHeight - thickness;
        const float left = line == 0 ? p1.x : content.x;
        const float right = line == lines - 1 ? p2.x + 1.0f : content.x + content.width + 1.0f;
        outRects[written++] = Rectf(left, top, right - left, thickness);
    }
    return lines;
}
