/*
 * Lays a run of UTF-16 units out into four vertices per character, with a cursor position, a width
 * and a line height for each and a record for each line. Prepare has to run before LayoutAll: it
 * parses tags, requests glyphs, sizes the arrays and resets the pen. LayoutAll then walks the text
 * once and hands each unit to the handler for glyphs, spaces, tabs or breaks, which writes at the
 * pen and moves it on. A line is built from x = 0 and gets its baseline and alignment when
 * WrapLine or EndLine closes it. The word start, line start and blank run kept between handlers
 * let a wrap carry the unfinished word down.
 */
#include "Runtime/Text/Layout/TextLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Text/Font/Font.h"
#include "Runtime/Text/Layout/RichTextTags.h"

namespace
{
// Larger sizes get the line height of this one: size 800 in a font of size 16 and spacing 18 gives
// 500 * 18 / 16 = 562.5, not 900.
constexpr int32_t kMaxLineHeightSize = 500;

// int(v) without the undefined cases: NaN gives 0, the rest saturates.
int32_t SaturatingInt(double value)
{
    // NaN alone differs from itself. It would fail both range tests below and reach the cast, so
    // it is sorted out first.
    if (!(value == value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    // Truncates toward zero: 22.5 gives 22 and -2.7 gives -2. Callers that want rounding add 0.5
    // and floor beforehand.
    return static_cast<int32_t>(value);
}
} // namespace

TextLayoutState::TextLayoutState(const TextLayoutSettings& settings, UIVertex* vertices,
                                 int32_t vertexCapacity, TextLayoutBuffers& buffers)
    : m_Settings(settings), m_Font(*settings.font), m_Vertices(vertices), m_VertexCapacity(vertexCapacity),
      m_Buffers(buffers), m_FontSize(m_Font.GetFontSize()), m_FontLineSpacing(m_Font.GetLineSpacing()),
      m_FontAscent(m_Font.GetAscent()), m_FontIsDynamic(m_Font.IsDynamic()),
      m_WholePixels(settings.pixelCorrect && settings.pixelScale == 1.0f)
{
}

// Snaps to the pixel grid, halves going up: 2.5 gives 3 and -2.5 gives -2. With a pixel scale of 2
// the grid is half a unit, so 1.3 becomes floor(2.6 + 0.5) / 2 = 1.5.
float TextLayoutState::Round(float value) const
{
    // Scaling by 1 changes no value: whole pixels skip it.
    if (m_WholePixels)
        return std::floor(value + 0.5f);
    // Without pixel correction positions stay fractional. A scale of 0 must also leave here, since
    // the last line divides by it.
    if (!m_Settings.pixelCorrect || m_Settings.pixelScale <= 0.0f)
        return value;
    return std::floor(value * m_Settings.pixelScale + 0.5f) / m_Settings.pixelScale;
}

float TextLayoutState::LineHeightOfSize(int32_t size) const
{
    // Neither case has a usable ratio, and a font size of 0 would be a division by zero, so the
    // font's own spacing stands in.
    if (size == 0 || m_FontSize == 0)
        return m_FontLineSpacing;
    return static_cast<float>(std::min(size, kMaxLineHeightSize)) * m_FontLineSpacing /
           static_cast<float>(m_FontSize);
}

// How far a closed line's vertices move down from the line's top. A dynamic font uses its ascent
// in proportion: height 36 with spacing 18 and ascent 14 gives 28. A static font moves by the
// excess over the default height alone, so a line of plain text stays put.
float TextLayoutState::BaselineOffset(float lineHeight) const
{
    if (m_FontIsDynamic)
        return m_FontLineSpacing != 0.0f ? Round(lineHeight / m_FontLineSpacing * m_FontAscent) : 0.0f;
    return lineHeight - m_DefaultLineHeight;
}

// False means either that one line is too high or that the vertex array has no room for the end
// slot. In the second case the per-character arrays are not sized, so LayoutAll must not follow.
bool TextLayoutState::Prepare()
{
    TextLayoutBuffers& buffers = m_Buffers;
    // A new pass: the glyphs placed by earlier ones are stale.
    if (++buffers.pass == 0)
    {
        // The counter has wrapped around. Stamps from long ago could match again, and 0 marks a
        // slot never filled, so every slot is reset and counting restarts at 1.
        for (TextLayoutGlyph& glyph : buffers.glyphs)
            glyph.pass = 0;
        buffers.pass = 1;
    }
    buffers.tags.clear();
    // The tag list is emptied even for plain text, so tags of an earlier pass cannot apply and
    // markup is laid out as ordinary characters.
    if (m_Settings.richText)
        ParseRichTextTags(m_Settings.text, m_Settings.length, buffers.tags);
    m_MaterialCount = 1;

    const int32_t fontSize = m_Settings.fontSize != 0 ? m_Settings.fontSize : m_FontSize;
    // Rounded to the nearest whole size: 15 at a ratio of 1.5 is 22.5 and gives 23. The scale is
    // left out here and enters through the size tags below.
    m_LayoutSize = SaturatingInt(std::floor(static_cast<double>(fontSize) * m_Settings.sizeRatio + 0.5));

    for (TextFormatTag& tag : buffers.tags)
    {
        // Tag sizes are converted in place, before the font request that is handed the same tags.
        // They truncate, where the base size rounds: 15 at scale 1 and ratio 1.5 gives 22. A tag
        // size of 0 falls back to the layout size times the scale.
        if ((tag.flags & TextFormatTag::kSize) != 0)
            tag.size =
                tag.size != 0
                    ? SaturatingInt(static_cast<double>(tag.size) * m_Settings.scale * m_Settings.sizeRatio)
                    : SaturatingInt(static_cast<double>(m_LayoutSize) * m_Settings.scale);
        if ((tag.flags & (TextFormatTag::kMaterial | TextFormatTag::kQuad)) != 0)
        {
            // The index later picks one of the kMaxMaterials triangle lists, so one outside the
            // range is sent to list 0.
            if (tag.material >= TextLayoutBuffers::kMaxMaterials)
            {
                ErrorString(FormatString("Only %d materials are allowed per TextMesh.",
                                         TextLayoutBuffers::kMaxMaterials)
                                .c_str());
                tag.material = 0;
            }
            // A negative index has no list either.
            if (tag.material < 0)
                tag.material = 0;
            // Highest index plus one, not the number of different materials: a single tag with
            // material 2 gives 3.
            m_MaterialCount = std::max(m_MaterialCount, tag.material + 1);
        }
    }

    // The blank is requested by itself because the tab width below needs its advance even when the
    // text holds no space.
    const uint16_t blank = ' ';
    m_Font.RequestCharactersInTexture(&blank, 1, m_LayoutSize, m_Settings.style, nullptr, 1.0f);
    m_Font.RequestCharactersInTexture(m_Settings.text, m_Settings.length, m_LayoutSize, m_Settings.style,
                                      &buffers.tags, m_Settings.scale);
    // A request may load the font's faces and with them its metrics.
    m_FontLineSpacing = m_Font.GetLineSpacing();
    m_FontAscent = m_Font.GetAscent();
    m_FontHasKerning = m_Font.HasKerningValues();

    const float blankAdvance = m_Font.GetCharacterWidth(' ', m_LayoutSize, m_Settings.style);
    // A tab stop is tabSize blanks wide. A blank without an advance counts as 4, so a tabSize of 4
    // then gives stops every 16.
    m_TabPixels = m_Settings.tabSize * (blankAdvance != 0.0f ? blankAdvance : 4.0f);

    // Must come after the metrics were read again, since the line height is derived from the
    // font's line spacing.
    m_DefaultLineHeight = m_CurrentLineHeight = LineHeightOfSize(m_LayoutSize);
    m_LineHeightSize = m_LayoutSize;
    m_LineHeight = m_DefaultLineHeight;
    // Extra room after each line, measured on the default height: a spacing of 1.5 on a height of
    // 20 adds 10, 1 adds nothing, and less than 1 pulls lines together.
    m_ExtraLineGap = m_DefaultLineHeight * (m_Settings.lineSpacing - 1.0f);
    m_PenX = m_PenY = 0.0f;
    buffers.lineHeights.clear();
    buffers.lines.clear();

    buffers.formats.clear();
    // The bottom of the format stack carries the settings' own style, colour and size. The
    // handlers read formats.back() without a check, so the stack must not be empty.
    TextFormat bottom;
    bottom.style = m_Settings.style;
    bottom.color = m_Settings.color;
    bottom.size = m_LayoutSize;
    bottom.material = 0;
    buffers.formats.push_back(bottom);
    for (dynamic_array<uint16_t>* list : buffers.triangles)
        if (list != nullptr)
            list->clear();

    if (m_VertexCapacity < 4)
    {
        m_CharacterLimit = m_CharacterCount = 0;
        m_Fits = false;
        return false;
    }
    // Four vertices are set aside for the end slot after the last character: a capacity of 44
    // leaves (44 - 4) / 4 = 10 characters. A negative length counts as 0.
    m_CharacterLimit = std::min((m_VertexCapacity - 4) / 4, std::max(m_Settings.length, 0));
    // Triangle indices have 16 bits, so vertex numbers must stay below 65536. The limit of 16382
    // characters uses 4 * 16382 + 4 = 65532 vertices; one more would need 65536.
    if (4 * static_cast<int64_t>(m_CharacterLimit) + 4 >= 65536)
    {
        WarningString("String too long for TextMeshGenerator. Cutting off characters.");
        m_CharacterLimit = kMaxCharacters;
    }
    // One slot more than there are characters, for the cursor position after the last one.
    const size_t slots = static_cast<size_t>(m_CharacterLimit) + 1;
    buffers.cursorPositions.resize_initialized(slots);
    buffers.widths.resize_initialized(slots);
    buffers.lineHeights.resize_initialized(slots);
    m_CharacterCount = 0;
    m_NextTag = 0;
    // -1 stands for no previous character, which keeps the first glyph from being kerned.
    m_PreviousCharacter = -1;
    m_WordStart = m_LineStart = m_LineEnd = 0;
    m_LineWidth = m_WordWidth = m_WordStartX = m_WidestLine = 0.0f;
    m_BlankRun = 0;

    m_Fits = Round(m_DefaultLineHeight) <= m_Settings.maxHeight;
    return m_Fits;
}

// Runs one step past the last character; that extra slot closes the last line. A text of two
// characters that fits therefore ends with a count of 3 and 12 vertices. A false result can still
// leave usable output: the lines that fitted are kept.
bool TextLayoutState::LayoutAll()
{
    const dynamic_array<TextFormatTag>& tags = m_Buffers.tags;
    // Fixed for the pass: the arrays were sized by Prepare.
    const int32_t limit = m_CharacterLimit;
    const uint16_t* text = m_Settings.text;
    float* lineHeights = m_Buffers.lineHeights.data();
    Vector2f* cursorPositions = m_Buffers.cursorPositions.data();
    for (int32_t i = 0; i <= limit; ++i)
    {
        // m_NextTag only moves forward and only the next tag is looked at, so this relies on the
        // tags being ordered by their start.
        if (m_NextTag < static_cast<int32_t>(tags.size()) && tags[static_cast<size_t>(m_NextTag)].start <= i)
        {
            // The tags move the index past their own characters (a copy, so
            // the loop's index stays out of memory).
            int32_t next = i;
            if (!ApplyPendingTags(next))
                return false;
            i = next;
            if (i > limit)
                break;
        }
        else
        {
            // No tag here: the line height of the top size, as the tags left it.
            lineHeights[i] = m_LineHeight;
        }
        // Recorded before a handler moves the pen. If the character then wraps, WrapLine corrects
        // the entry.
        cursorPositions[i] = Vector2f(m_PenX, m_PenY);
        m_CharacterCount = i + 1;
        if (i == limit)
        {
            if (!EndLine(i))
            {
                m_Fits = false;
                return false;
            }
            continue;
        }
        const uint16_t code = text[i];
        if (code == '\t')
        {
            if (!AddTab(i))
                return false;
        }
        else if (code == ' ')
            AddSpace(i);
        else if (code == '\n')
        {
            // On failure EndLine has already cut the count back to the start of this line, so the
            // lines above it remain.
            if (!EndLine(i))
            {
                m_Fits = m_Fits && i == limit;
                if (!m_Settings.generateOutOfBounds)
                    return m_Fits;
            }
        }
        else if (!AddGlyph(i, code))
            return false;
    }
    return m_Fits;
}

// Collapses the four corners onto one point. The character draws nothing but keeps its slot, so
// vertex 4 * i belongs to character i throughout.
void TextLayoutState::SetVertices(int32_t i, float x, float y)
{
    UIVertex* v = m_Vertices + 4 * i;
    for (int corner = 0; corner < 4; ++corner)
        v[corner].position = Vector3f(x, y, 0.0f);
}

void TextLayoutState::AppendTriangles(dynamic_array<uint16_t>& list, int32_t i)
{
    // Character 3 has base 12 and gives the triangles 13, 14, 12 and 14, 15, 12. The narrowing
    // loses nothing because Prepare caps the character count.
    const uint16_t base = static_cast<uint16_t>(4 * i);
    const uint16_t indices[6] = {static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2), base,
                                 static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3), base};
    list.insert(list.end(), indices, indices + 6);
}

// Applies every tag that starts at or before i and leaves i on the first unit after them. It loops
// because skipping one tag can land on the next: tags of 3 units at 0 and 3 leave i at 6. False
// comes only from a quad whose wrap did not fit.
bool TextLayoutState::ApplyPendingTags(int32_t& i)
{
    dynamic_array<TextFormatTag>& tags = m_Buffers.tags;
    while (m_NextTag < static_cast<int32_t>(tags.size()) && tags[static_cast<size_t>(m_NextTag)].start <= i)
    {
        const TextFormatTag tag = tags[static_cast<size_t>(m_NextTag)];
        ApplyTextFormatTag(tag, m_Buffers.formats);
        int32_t remaining = tag.length;
        // An opening quad tag is drawn in the slot of its own first character; the rest of the tag
        // is hidden by the loop below.
        if ((tag.flags & TextFormatTag::kQuad) != 0 && (tag.flags & TextFormatTag::kClosing) == 0 &&
            i < m_CharacterLimit && remaining > 0)
        {
            if (!AddQuad(i, tag))
                return false;
            ++i;
            --remaining;
        }
        // Tag characters keep their slots, so indices still match the source text. Their height of
        // 0 keeps them from raising a line, and the test against the limit stops a tag cut off by
        // the capacity from writing past the arrays.
        for (; remaining > 0 && i < m_CharacterLimit; --remaining, ++i)
        {
            SetVertices(i, m_PenX, m_PenY);
            m_Buffers.lineHeights[static_cast<size_t>(i)] = 0.0f;
            m_Buffers.cursorPositions[static_cast<size_t>(i)] = Vector2f(m_PenX, m_PenY);
            m_Buffers.widths[static_cast<size_t>(i)] = 0.0f;
            m_CharacterCount = i + 1;
        }
        ++m_NextTag;
    }
    if (i <= m_CharacterLimit)
    {
        const int32_t size = m_Buffers.formats.back().size;
        // The height is worked out again only when the size changes; LayoutAll reuses m_LineHeight
        // for the untagged characters that follow.
        if (size != m_LineHeightSize)
        {
            m_LineHeightSize = size;
            m_LineHeight = LineHeightOfSize(size);
        }
        m_Buffers.lineHeights[static_cast<size_t>(i)] = m_LineHeight;
    }
    return true;
}

// Places a box inside the text, as high as the current size and as wide as the tag's ratio asks:
// size 20 with a quad of 2 by 1 gives 40 by 20. It wraps like a glyph.
bool TextLayoutState::AddQuad(int32_t i, const TextFormatTag& tag)
{
    const TextFormat& format = m_Buffers.formats.back();
    float h = Round(static_cast<float>(format.size));
    if (h == 0.0f)
        h = m_FontSize != 0 ? static_cast<float>(m_FontSize) : m_FontAscent;
    // A quad of no height has no width either (the ratio would be undefined).
    const float w = tag.quadHeight > 0.0f ? Round(h * tag.quadWidth / tag.quadHeight) : 0.0f;
    // y grows downward, so the box reaches below the baseline by the font size less the ascent: 16
    // and 13 put the bottom 3 under it, and a box 20 high then starts 17 above.
    const float bottom = m_PenY + Round(static_cast<float>(m_FontSize) - m_FontAscent);
    const float top = bottom - h;
    UIVertex* v = m_Vertices + 4 * i;
    const float positions[4][2] = {{m_PenX, top}, {m_PenX + w, top}, {m_PenX + w, bottom}, {m_PenX, bottom}};
    const float uvs[4][2] = {{tag.quadX, tag.quadY + tag.quadHeight},
                             {tag.quadX + tag.quadWidth, tag.quadY + tag.quadHeight},
                             {tag.quadX + tag.quadWidth, tag.quadY},
                             {tag.quadX, tag.quadY}};
    for (int corner = 0; corner < 4; ++corner)
    {
        v[corner].position = Vector3f(positions[corner][0], positions[corner][1], 0.0f);
        v[corner].uv0 = Vector2f(uvs[corner][0], uvs[corner][1]);
        v[corner].color = format.color;
    }
    AddTriangles(i);
    // LayoutAll records only the index reached after the tags, so the quad has to store its own
    // cursor position and count.
    m_Buffers.cursorPositions[static_cast<size_t>(i)] = Vector2f(m_PenX, m_PenY);
    m_CharacterCount = i + 1;
    const float lineHeight = LineHeightOfSize(SaturatingInt(h));
    m_Buffers.lineHeights[static_cast<size_t>(i)] = lineHeight;
    if (lineHeight > m_CurrentLineHeight)
        m_CurrentLineHeight = h;
    m_Buffers.widths[static_cast<size_t>(i)] = w;
    if (m_BlankRun > 0)
    {
        m_BlankRun = 0;
        m_WordStart = i;
        m_WordStartX = m_PenX;
    }
    if (m_Settings.wrapWidth > 0.0f && m_PenX + w > m_Settings.wrapWidth && !WrapLine(i))
        return false;
    m_PenX += w;
    m_LineWidth += w;
    m_WordWidth += w;
    m_PreviousCharacter = 0;
    return true;
}

// A space never wraps, it may run past the wrap width; the next glyph or quad triggers the break.
// Its vertices have the width of the advance and no height.
void TextLayoutState::AddSpace(int32_t i)
{
    const TextFormat& format = m_Buffers.formats.back();
    // The glyphs stay as Prepare left them: the advance is the same all pass.
    if (!m_BlankKnown || format.size != m_BlankSize || format.style != m_BlankStyle)
    {
        m_BlankKnown = m_FontIsDynamic;
        m_BlankSize = format.size;
        m_BlankStyle = format.style;
        m_BlankAdvance = Round(m_Font.GetCharacterWidth(' ', format.size, format.style));
    }
    const float advance = m_BlankAdvance;
    UIVertex* v = m_Vertices + 4 * i;
    v[0].position = v[3].position = Vector3f(m_PenX, m_PenY, 0.0f);
    v[1].position = v[2].position = Vector3f(m_PenX + advance, m_PenY, 0.0f);
    m_Buffers.widths[static_cast<size_t>(i)] = advance;
    // The first blank of a run fixes the last visible character, so a wrap aligns the line without
    // its trailing blanks: in "ab  cd" m_LineEnd becomes 1.
    if (m_BlankRun++ == 0)
        m_LineEnd = i - 1;
    m_LineWidth += advance;
    m_WordWidth = 0.0f;
    m_PenX += advance;
}

bool TextLayoutState::AddTab(int32_t i)
{
    if (m_BlankRun++ == 0)
        m_LineEnd = i;
    // A tab stop distance of 0 or less has no next stop: the pen stays.
    if (m_TabPixels > 0.0f)
        m_PenX = Round(m_TabPixels * (std::floor(m_PenX / m_TabPixels) + 1.0f));
    m_LineWidth = m_PenX;
    SetVertices(i, m_PenX, m_PenY);
    m_Buffers.widths[static_cast<size_t>(i)] = 0.0f;
    m_WordWidth = 0.0f;
    // Unlike a space, a tab that passes the wrap width breaks the line at once.
    if (m_Settings.wrapWidth > 0.0f && m_PenX > m_Settings.wrapWidth)
        return WrapLine(i);
    return true;
}

// Fills a glyph with edges relative to the pen, so AddGlyph can reuse it anywhere in the pass by
// adding the pen position.
void TextLayoutState::PlaceGlyph(TextLayoutGlyph& glyph, uint16_t code, const TextFormat& format) const
{
    Rectf vert;
    glyph.flipped = false;
    glyph.advance =
        Round(m_Font.GetCharacterLayoutInfo(code, format.size, format.style, vert, glyph.uv, glyph.flipped));
    // A glyph without a drawn rect gets the advance as its width, so alignment by geometry still
    // finds a right edge.
    if (vert.width == 0.0f)
    {
        vert.width = glyph.advance;
        vert.height = 0.0f;
    }
    // Edges are rounded rather than the size: x 0.4 and width 1.2 give 0 and 2 in whole pixels.
    // The y values are negated because the layout grows downward.
    glyph.left = Round(vert.x);
    glyph.right = Round(vert.x + vert.width);
    glyph.top = Round(-vert.y);
    glyph.bottom = Round(-(vert.y + vert.height));
    // Pass, code, size and style together are the key AddGlyph compares before it reuses a slot.
    glyph.pass = m_Buffers.pass;
    glyph.code = code;
    glyph.size = format.size;
    glyph.style = format.style;
}

bool TextLayoutState::AddGlyph(int32_t i, uint16_t code)
{
    // A copy: the vertex writes below need not be ordered before its reads.
    const TextFormat format = m_Buffers.formats.back();
    // A dynamic font's glyphs are placed once a pass; a static font is asked
    // every time, since it reports each size override it is given.
    TextLayoutGlyph asked;
    TextLayoutGlyph* glyph = &asked;
    if (m_FontIsDynamic)
    {
        // Codes that are equal modulo 128 share a slot and replace each other, as 65 and 193 do.
        // That costs another font query but gives no wrong glyph, since the full code is compared.
        glyph = &m_Buffers.glyphs[code % TextLayoutBuffers::kGlyphSlots];
        if (glyph->pass != m_Buffers.pass || glyph->code != code || glyph->size != format.size ||
            glyph->style != format.style)
            PlaceGlyph(*glyph, code, format);
    }
    else
        PlaceGlyph(asked, code, format);
    const float advance = glyph->advance;
    const float left = glyph->left;
    const float right = glyph->right;
    const float top = glyph->top;
    const float bottom = glyph->bottom;
    const Rectf uv = glyph->uv;
    const bool flipped = glyph->flipped;
    m_Buffers.widths[static_cast<size_t>(i)] = advance;

    float kerning = 0.0f;
    if (m_FontHasKerning && m_PreviousCharacter != -1 &&
        m_Font.FindKerning(static_cast<uint16_t>(m_PreviousCharacter), code, kerning))
    {
        if (m_LayoutSize != 0)
        {
            kerning *= static_cast<float>(m_FontSize != 0 ? format.size / m_FontSize : 0);
        }
        kerning = Round(kerning);
        // Kerning moves the pen before the glyph is placed. The cursor position LayoutAll stored
        // stays where it was, and the recorded width is the plain advance. The word width takes it
        // in so that a wrap carries it along.
        m_PenX += kerning;
        m_LineWidth += kerning;
        m_WordWidth += kerning;
    }

    const float penX = m_PenX;
    const float penY = m_PenY;
    const float lineHeight = m_Buffers.lineHeights[static_cast<size_t>(i)];
    dynamic_array<uint16_t>* triangles = m_Buffers.triangles[format.material];
    UIVertex* v = m_Vertices + 4 * i;
    // Corners run upper left, upper right, lower right, lower left. AlignLine depends on this
    // order: it reads corner 0 as the left edge and corner 1 as the right.
    v[0].position = Vector3f(penX + left, penY + top, 0.0f);
    v[1].position = Vector3f(penX + right, penY + top, 0.0f);
    v[2].position = Vector3f(penX + right, penY + bottom, 0.0f);
    v[3].position = Vector3f(penX + left, penY + bottom, 0.0f);
    v[0].uv0 = Vector2f(uv.x, uv.y + uv.height);
    v[1].uv0 = Vector2f(uv.x + uv.width, uv.y + uv.height);
    v[2].uv0 = Vector2f(uv.x + uv.width, uv.y);
    v[3].uv0 = Vector2f(uv.x, uv.y);
    // A flipped glyph lies turned in the texture. Exchanging the coordinates of corners 0 and 2
    // while 1 and 3 stay swaps the two texture axes.
    if (flipped)
    {
        v[0].uv0 = Vector2f(uv.x + uv.width, uv.y);
        v[2].uv0 = Vector2f(uv.x, uv.y + uv.height);
    }
    for (int corner = 0; corner < 4; ++corner)
        v[corner].color = format.color;
    if (triangles != nullptr)
        AppendTriangles(*triangles, i);

    if (lineHeight > m_CurrentLineHeight)
        m_CurrentLineHeight = lineHeight;
    // The first glyph after blanks opens a new word. Its index and x are what WrapLine uses to
    // move the word to the next line.
    if (m_BlankRun > 0)
    {
        m_BlankRun = 0;
        m_WordStart = i;
        m_WordStartX = m_PenX;
    }
    // Tested after the vertices are written but before the pen advances, as WrapLine shifts this
    // glyph along with its word. With a width of 100, a pen at 92 and an advance of 8 still fits;
    // a pen at 93 wraps.
    if (m_Settings.wrapWidth > 0.0f && m_PenX + advance > m_Settings.wrapWidth && !WrapLine(i))
        return false;
    m_WordWidth += advance;
    m_PenX += advance;
    m_LineWidth += advance;
    m_PreviousCharacter = code;
    return true;
}

// Both ends are included; a last below first moves nothing.
void TextLayoutState::ShiftVertices(int32_t first, int32_t last, float dx, float dy)
{
    for (int32_t k = 4 * first; k < 4 * (last + 1); ++k)
    {
        m_Vertices[k].position.x += dx;
        m_Vertices[k].position.y += dy;
    }
}

void TextLayoutState::CutBackTo(int32_t i)
{
    // The count can only go down. Vertices beyond it stay in the array but are no longer counted.
    m_CharacterCount = std::min(m_CharacterCount, i);
}

// Closes the line before the current word and moves that word, up to and including i, to the next.
// With five characters "aa bb" of advance 10 and a wrap width of 45, the last b would end at 50:
// the word starts at index 3 and x 30, characters 0 to 2 stay, and the pen goes from 40 to 10.
// False means the new line does not fit and layout must stop.
bool TextLayoutState::WrapLine(int32_t i)
{
    if (m_WordStart == m_LineStart)
    {
        // The first character of a line wider than the wrap width: breaking
        // before it would only leave an empty line above it.
        if (i == m_LineStart)
        {
            m_Fits = false;
            return true;
        }
        // The line holds a single word with no blank to break at, so the word is split before
        // character i. The text is laid out further but reported as not fitting.
        m_WordStart = i;
        m_WordWidth = 0.0f;
        m_WordStartX = m_PenX;
        m_LineEnd = i - 1;
        m_Fits = false;
    }
    const dynamic_array<float>& heights = m_Buffers.lineHeights;
    // m_CurrentLineHeight covers the finished line and the carried word together. Taking the
    // heights apart keeps a large word that moves down from leaving the line above too tall.
    float finished = heights[static_cast<size_t>(m_LineStart)];
    for (int32_t k = m_LineStart; k < m_WordStart; ++k)
        finished = std::max(finished, heights[static_cast<size_t>(k)]);
    float current = m_DefaultLineHeight;
    for (int32_t k = m_WordStart; k <= i; ++k)
        current = std::max(current, heights[static_cast<size_t>(k)]);

    // Down by the baseline offset, then aligned.
    PlaceLine(m_LineStart, m_LineEnd, m_WordStart - 1, BaselineOffset(finished), true);
    UILineInfo line;
    line.startCharIdx = m_LineStart;
    line.height = SaturatingInt(finished);
    line.topY = m_PenY;
    m_Buffers.lines.push_back(line);
    // The x of the carried word is the width of the finished line, trailing blanks included.
    m_WidestLine = std::max(m_WidestLine, m_WordStartX);
    // The two parts are rounded one by one, so every line top stays on the pixel grid.
    const float step = Round(finished) + Round(m_ExtraLineGap);
    m_PenY += step;
    m_CurrentLineHeight = current;

    if (m_PenY + Round(m_CurrentLineHeight) > m_Settings.maxHeight)
    {
        m_Fits = false;
        if (!m_Settings.generateOutOfBounds)
        {
            // No line record exists yet for the carried word, so cutting the count is enough;
            // EndLine has to remove a record as well.
            CutBackTo(m_WordStart);
            return false;
        }
    }
    ShiftVertices(m_WordStart, i, -m_WordStartX, step);
    for (int32_t k = m_WordStart; k <= i; ++k)
    {
        Vector2f& position = m_Buffers.cursorPositions[static_cast<size_t>(k)];
        position.x -= m_WordStartX;
        position.y += step;
    }
    m_PenX -= m_WordStartX;
    m_LineWidth = m_WordWidth;
    // The word now starts its line, so if it overflows again the branch at the top splits it.
    m_LineStart = m_LineEnd = m_WordStart;
    m_WordStartX = 0.0f;
    return true;
}

// Closes the line at i, which is a line break or the end slot. That slot becomes an empty
// character at the pen and is shifted with the line.
bool TextLayoutState::EndLine(int32_t i)
{
    SetVertices(i, m_PenX, m_PenY);
    m_Buffers.widths[static_cast<size_t>(i)] = 0.0f;
    // Aligned, then down by the baseline offset.
    PlaceLine(m_LineStart, i - 1, i, BaselineOffset(m_CurrentLineHeight), false);
    UILineInfo line;
    line.startCharIdx = m_LineStart;
    line.height = SaturatingInt(m_CurrentLineHeight);
    line.topY = m_PenY;
    m_Buffers.lines.push_back(line);
    m_WidestLine = std::max(m_WidestLine, m_LineWidth);

    // Checked after the line was placed and recorded, which is why the failing path takes the
    // record off again.
    if (m_PenY + Round(m_CurrentLineHeight) > m_Settings.maxHeight)
    {
        // A line that does not fit makes the whole text not fit, as a wrap does.
        m_Fits = false;
        if (!m_Settings.generateOutOfBounds)
        {
            CutBackTo(m_LineStart);
            m_Buffers.lines.pop_back();
            return false;
        }
    }
    m_PenY += Round(m_CurrentLineHeight) + Round(m_ExtraLineGap);
    m_PenX = 0.0f;
    m_LineWidth = 0.0f;
    m_WordWidth = 0.0f;
    m_BlankRun = 0;
    // The next line starts from the default height, even inside a larger size; its own glyphs
    // raise it.
    m_CurrentLineHeight = m_DefaultLineHeight;
    m_LineStart = m_LineEnd = m_WordStart = i + 1;
    return true;
}

// Computes the shift without changing anything. By default it measures from the first cursor
// position to the end of the last visible advance, by geometry from the drawn edges.
bool TextLayoutState::AlignLine(int32_t first, int32_t lastVisible, int32_t last, bool lineShifted,
                                float& shift) const
{
    // A line with nothing visible, such as a lone line break, has no extent to align.
    if (lastVisible < first)
        return false;
    // A vertex of the line moved down already had 0 added to its x.
    const auto vertexX = [&](int32_t k, int corner)
    {
        const float x = m_Vertices[4 * k + corner].position.x;
        return lineShifted && k >= first && k <= last ? x + 0.0f : x;
    };
    const dynamic_array<Vector2f>& positions = m_Buffers.cursorPositions;
    const float right = m_Settings.alignByGeometry ? vertexX(lastVisible, 1)
                                                   : positions[static_cast<size_t>(lastVisible)].x +
                                                         m_Buffers.widths[static_cast<size_t>(lastVisible)];
    const float left =
        m_Settings.alignByGeometry ? vertexX(first, 0) : positions[static_cast<size_t>(first)].x;
    switch (m_Settings.alignment)
    {
    case 0:
        shift = -left;
        break;
    case 1:
        // A line from 0 to 60 moves by -30 and spans -30 to 30; right alignment would move it by
        // -60 and end it at 0.
        shift = -(left + right) / 2.0f;
        break;
    case 2:
        shift = -right;
        break;
    default:
        return false;
    }
    shift = Round(shift);
    return true;
}

void TextLayoutState::PlaceLine(int32_t first, int32_t lastVisible, int32_t last, float dy, bool downFirst)
{
    // One pass over the line's vertices doing what the baseline shift and
    // the alignment would do one after the other, in that order, each adding
    // 0 to the coordinate it leaves alone (so signed zeros come out alike).
    float shift = 0.0f;
    // The shift has to be known before the loops, since it is measured on the vertices they
    // change.
    const bool aligned = AlignLine(first, lastVisible, last, downFirst, shift);
    UIVertex* begin = m_Vertices + 4 * first;
    UIVertex* end = m_Vertices + 4 * (last + 1);
    if (!aligned)
    {
        for (UIVertex* v = begin; v < end; ++v)
        {
            v->position.x += 0.0f;
            v->position.y += dy;
        }
        return;
    }
    if (downFirst)
    {
        for (UIVertex* v = begin; v < end; ++v)
        {
            v->position.x = (v->position.x + 0.0f) + shift;
            v->position.y = (v->position.y + dy) + 0.0f;
        }
    }
    else
    {
        for (UIVertex* v = begin; v < end; ++v)
        {
            v->position.x = (v->position.x + shift) + 0.0f;
            v->position.y = (v->position.y + 0.0f) + dy;
        }
    }
    // Cursor positions follow the alignment only. The baseline shift is left out, so their y stays
    // at the top of the line.
    for (int32_t k = first; k <= last; ++k)
        m_Buffers.cursorPositions[static_cast<size_t>(k)].x += shift;
}

// Meaningful once LayoutAll has run, as it reads the final pen and the widest line.
TextBounds TextLayoutState::GetTextBounds() const
{
    TextBounds bounds;
    // The pen has moved past the gap after the last line, so one gap is taken back: two lines of
    // 20 with a gap of 10 leave the pen at 60 and give a height of 50.
    bounds.height = Round(m_PenY - m_ExtraLineGap);
    bounds.width = Round(m_WidestLine);
    // Mirrors AlignLine: a right-aligned block ends at x = 0, a centred one straddles it, and a
    // left-aligned one keeps the default x of 0.
    if (m_Settings.alignment == 2)
        bounds.x = -bounds.width;
    else if (m_Settings.alignment == 1)
        bounds.x = Round(-bounds.width / 2.0f);
    return bounds;
}
