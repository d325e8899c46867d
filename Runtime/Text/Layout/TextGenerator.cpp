/*
 * Lays out a text for a font and box and keeps the resulting vertices, character positions and
 * lines. Both Populate forms fill m_Text and hand over to Generate, which runs a TextLayoutState
 * one or more times, searching for a size when best fit is on, and then moves the result to its
 * anchor and pivot. The text, vertex and layout buffers are members reused by later passes, so the
 * results are copied or adjusted only after the last pass.
 */
#include "Runtime/Text/Layout/TextGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Strings/UnicodeConversion.h"
#include "Runtime/Text/Font/Font.h"

namespace
{
constexpr float kLargestFloat = 3.4028235e38f;
constexpr int32_t kMaxSize = 500;

int32_t FloorToInt(float value)
{
    // The clamp is done in double, which holds both int32 limits exactly; converting a value
    // beyond them would be undefined. NaN is caught first because a clamp would let it through.
    const double floored = std::floor(static_cast<double>(value));
    if (!(floored == floored))
        return 0;
    return static_cast<int32_t>(std::clamp(floored, -2147483648.0, 2147483647.0));
}

float RoundToPixel(float value)
{
    // Halves go up for either sign: 2.5 gives 3 and -2.5 gives -2.
    return std::floor(value + 0.5f);
}

// Where the laid-out text goes in its extents (width by height) for its
// anchor and pivot, rounded to whole pixels: by column and row of the anchor
// (anchors of 9 or more give 0), less the pivot's share of the extents.
Vector2f ComputeAnchorOffset(int32_t anchor, float width, float height, float textHeight, float pivotX,
                             float pivotY)
{
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    if (anchor >= 0 && anchor < 9)
    {
        const int32_t column = anchor % 3;
        const int32_t row = anchor / 3;
        offsetX = column == 0 ? 0.0f : (column == 1 ? width / 2.0f : width);
        const float spare = height - textHeight;
        offsetY = row == 0 ? 0.0f : (row == 1 ? spare / 2.0f : spare);
    }
    // Y still runs downward here, hence 1 - pivotY. With anchor 4, extents 100 by 50, text height
    // 20 and pivot 0.5, 0.5, x is 50 - 50 = 0 and y is 15 - 25 = -10; the later sign change puts
    // the text's top at 10 above the pivot.
    return Vector2f(RoundToPixel(offsetX - pivotX * width), RoundToPixel(offsetY - (1.0f - pivotY) * height));
}
} // namespace

TextGenerator::TextGenerator() = default;

bool TextGenerator::Populate(const char* utf8Text, const TextGenerationSettings& settings)
{
    m_Success = false;
    if (settings.font == nullptr)
        return false;

    const size_t byteCount = utf8Text != nullptr ? std::strlen(utf8Text) : 0;
    // Valid UTF-8 never gives more UTF-16 units than it has bytes, so the byte count bounds the
    // size. The extra unit gives an empty text storage too.
    m_Text.resize_uninitialized(byteCount + 1);
    size_t unitCount = 0;
    if (byteCount > 0)
        Utf8ToUtf16Lenient(utf8Text, byteCount, m_Text.data(), unitCount);
    return Generate(unitCount, settings);
}

bool TextGenerator::Populate(const uint16_t* units, size_t unitCount, const TextGenerationSettings& settings)
{
    // Cleared before the font check: without a font the earlier results stay in the members, but
    // m_Success no longer vouches for them.
    m_Success = false;
    if (settings.font == nullptr)
        return false;
    m_Text.resize_uninitialized(unitCount + 1);
    if (unitCount > 0)
        std::memcpy(m_Text.data(), units, unitCount * sizeof(uint16_t));
    return Generate(unitCount, settings);
}

bool TextGenerator::Generate(size_t unitCount, const TextGenerationSettings& settings)
{

    const int32_t anchor = settings.anchor;
    int32_t alignment = 0;
    if (anchor >= 0 && anchor < 9)
        alignment = anchor % 3;

    const float extentsWidth = settings.extentsWidth * settings.scale + 1e-4f;
    const float extentsHeight = settings.extentsHeight * settings.scale + 1e-4f;
    const float boxWidth = settings.horizontalOverflow == 1 ? kLargestFloat : extentsWidth;
    const float boxHeight = settings.verticalOverflow == 1 ? kLargestFloat : extentsHeight;

    // With both directions overflowing there is no limit to fit to, so the search is skipped.
    const bool bestFit =
        settings.resizeForBestFit && !(settings.verticalOverflow == 1 && settings.horizontalOverflow == 1);
    const int32_t minSize =
        std::min(FloorToInt(static_cast<float>(settings.resizeMinSize) * settings.scale), kMaxSize);
    // Taking the larger of the two settings keeps the range from inverting: a minimum of 20 with a
    // maximum of 10 gives 20 for both at scale 1.
    const int32_t maxSize =
        std::min(FloorToInt(static_cast<float>(std::max(settings.resizeMinSize, settings.resizeMaxSize)) *
                            settings.scale),
                 kMaxSize);
    int32_t base = std::min(FloorToInt(static_cast<float>(settings.fontSize) * settings.scale), kMaxSize);
    if (bestFit)
        base = base < minSize ? minSize : (base > maxSize ? maxSize : base);

    TextLayoutSettings layout;
    layout.text = m_Text.data();
    layout.length = static_cast<int32_t>(unitCount);
    layout.font = settings.font;
    layout.color = settings.color;
    layout.fontSize = base;
    layout.scale = settings.scale;
    layout.style = settings.fontStyle;
    layout.richText = settings.richText;
    layout.alignment = alignment;
    layout.wrapWidth = boxWidth;
    layout.maxHeight = boxHeight;
    layout.tabSize = 4.0f;
    layout.lineSpacing = settings.lineSpacing;
    layout.pixelCorrect = true;
    layout.pixelScale = 1.0f;
    layout.generateOutOfBounds = settings.generateOutOfBounds;
    layout.alignByGeometry = settings.alignByGeometry;

    int32_t size = base;
    int32_t low = minSize;
    int32_t high = maxSize;
    // Four vertices a unit and four spare; the cap keeps the count within int32 for the cast
    // below.
    const size_t vertexSlots = std::min<size_t>(4 * unitCount + 4, 0x7FFFFFF0u);
    for (;;)
    {
        m_Vertices.resize_fill(vertexSlots, UIVertex());
        // The font size in `layout` stays at `base` and only the ratio changes between passes:
        // base 20 tried at 15 gives 0.75.
        layout.sizeRatio = base != 0 ? static_cast<float>(size) / static_cast<float>(base) : 1.0f;
        TextLayoutState state(layout, m_Vertices.data(), static_cast<int32_t>(vertexSlots), m_Buffers);
        bool fits = state.Prepare();
        if (fits)
            fits = state.LayoutAll();
        // Bisects for the largest fitting size, starting from `base`. With low 10, high 13 and
        // base 12: 12 fits, 13 does not, so high becomes 12 and the search ends.
        if (bestFit && low < high)
        {
            if (fits)
                low = size;
            else
                high = size - 1;
            // Rounding the middle up keeps `size` above `low` while the range is open, so a
            // fitting size always makes progress. Once the range closes, one more pass lays the
            // text out at the chosen size, which can be the minimum even if that does not fit.
            size = low + (high - low + 1) / 2;
            continue;
        }

        m_FontSizeUsedForBestFit = size;
        int32_t placedAnchor = anchor;
        // A line taller than the box moves a middle or lower anchor to the top row of the same
        // column, for example 7 to 1.
        if (state.GetCurrentLineHeight() > boxHeight && anchor >= 3 && anchor < 9)
            placedAnchor = anchor % 3;
        const TextBounds bounds = state.GetTextBounds();
        m_RectWidth = extentsWidth;
        m_RectHeight = extentsHeight;
        // Must come before the offset, which is worked out from the final rectangle.
        if (settings.updateBounds && settings.horizontalOverflow == 1)
            m_RectWidth = bounds.width;
        if (settings.updateBounds && settings.verticalOverflow == 1)
            m_RectHeight = bounds.height;

        const Vector2f offset = ComputeAnchorOffset(placedAnchor, m_RectWidth, m_RectHeight, bounds.height,
                                                    settings.pivotX, settings.pivotY);
        const float offsetX = offset.x;
        const float offsetY = offset.y;

        const int32_t vertexCount = state.GetVertexCount();
        for (int32_t k = 0; k < vertexCount; ++k)
        {
            Vector3f& position = m_Vertices[static_cast<size_t>(k)].position;
            position.x += offsetX;
            // The offset is added while y runs downward and the sign turned afterwards; cursors
            // and line tops below follow the same order to stay aligned with the vertices.
            position.y = -(position.y + offsetY);
        }
        const int32_t characterCount = state.GetCharacterCount();
        m_Characters.resize_uninitialized(static_cast<size_t>(characterCount));
        for (int32_t k = 0; k < characterCount; ++k)
        {
            const Vector2f& cursor = m_Buffers.cursorPositions[static_cast<size_t>(k)];
            UICharInfo& info = m_Characters[static_cast<size_t>(k)];
            info.cursorPos = Vector2f(cursor.x + offsetX, -(cursor.y + offsetY));
            info.charWidth = m_Buffers.widths[static_cast<size_t>(k)];
        }
        m_Lines.assign(m_Buffers.lines.begin(), m_Buffers.lines.end());
        for (UILineInfo& line : m_Lines)
            line.topY = -(line.topY + offsetY);
        // m_Vertices keeps all its slots; only this many from the start hold laid-out text.
        m_VertexCount = vertexCount;
        m_Success = true;
        return true;
    }
}
