// The measuring pass and the preferred-size answers of both text components:
// the code buffer walked like the mesh generation's layout stage, advancing
// the pen, tracking line heights and breaking lines, with no vertices made.
// It writes only the scratch measure records; the text info keeps what the
// last build left (its links, lines and character records).

#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "scripts/TextKit/TextKitArrays.h"
#include "scripts/TextKit/TextKitBase.h"
#include "scripts/TextKit/TextKitCharacterClass.h"
#include "scripts/TextKit/TextKitPassCommon.h"
#include "scripts/TextKit/TextKitInlineGraphics.h"
#include "scripts/TextKit/TextKitTextInfo.h"
#include "scripts/TextKit/TextKitTextInput.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace text_kit
{
using OrvexEngine::Vector2;
using zembla::Array;
using zembla::Ref;
namespace cc = character_class;

using namespace pass_common;

namespace
{
constexpr int32_t kFallbackGlyph = 'X';
// A wrap that lands on the same break point this often lays the character
// where it is instead.
constexpr int32_t kMaxWrapsAtOnePoint = 20;
} // namespace

// With auto-fit on, sizes are measured at the top of the fit range, so the answer is the room the
// text would like before any shrinking.
float TextKitBase::PreferredFontSize() const
{
    return m_autoFit ? m_fitMaxSize : m_textSize;
}

// Codes are converted again when the input changed or m_truncated is set, so that a measurement
// does not walk a shortened buffer.
void TextKitBase::ConvertInputIfNeeded()
{
    if (m_inputDirty || m_truncated)
        ConvertInputToCodes();
}

// The width is taken with no limit, while the height is taken at the current area width. The two
// can therefore describe different line breaks.
Vector2 TextKitBase::GetPreferredSize()
{
    ConvertInputIfNeeded();
    // Held in a local because C++ leaves the evaluation order of constructor arguments open, and
    // each query reruns the whole pass over the same member state.
    const float width = QueryPreferredWidth();
    return Vector2(width, QueryPreferredHeight());
}

Vector2 TextKitBase::GetPreferredSize(float width, float height)
{
    ConvertInputIfNeeded();
    const float size = PreferredFontSize();
    const float x = MeasureLayout(size, Vector2(width, height)).x;
    return Vector2(x, MeasureLayout(size, Vector2(width, height)).y);
}

Vector2 TextKitBase::GetPreferredSize(Ref<zembla::String> text)
{
    return GetPreferredSize(text, kInfinity, kInfinity);
}

// Overwrites the component's own code buffer with the given text. Queries that follow without a
// new conversion measure this text, not the component's.
Vector2 TextKitBase::GetPreferredSize(Ref<zembla::String> text, float width, float height)
{
    TextKitTextInput::StringToCodeBuffer(text, m_codeBuffer, m_parseEscapes);
    SizeTextBuffers(m_codeBuffer);
    const float size = PreferredFontSize();
    const float x = MeasureLayout(size, Vector2(width, height)).x;
    return Vector2(x, MeasureLayout(size, Vector2(width, height)).y);
}

// With an infinite area the width test can pass its limit only when a tag sets a width limit, so
// other lines break only at line feeds.
float TextKitBase::QueryPreferredWidth()
{
    ConvertInputIfNeeded();
    return MeasureLayout(PreferredFontSize(), Vector2(kInfinity, kInfinity)).x;
}

float TextKitBase::QueryPreferredHeight()
{
    ConvertInputIfNeeded();
    // A zero area width counts as not set. Taken literally it would wrap at nearly each character
    // and give a very tall result.
    const float width = m_areaWidth != 0.0f ? m_areaWidth : kInfinity;
    return MeasureLayout(PreferredFontSize(), Vector2(width, kInfinity)).y;
}

// Unlike the overload without arguments, this does not convert pending input. It measures the code
// buffer as it stands, so the caller must have converted it.
float TextKitBase::QueryPreferredWidth(Vector2 area)
{
    return MeasureLayout(PreferredFontSize(), area).x;
}

float TextKitBase::QueryPreferredHeight(Vector2 area)
{
    return MeasureLayout(PreferredFontSize(), area).y;
}

// Returns the cached value unless it holds the kSizeNotComputed mark. A fresh measurement is
// returned but not stored here.
float TextKitBase::get_preferredWidth()
{
    return m_cachedPreferredWidth == kSizeNotComputed ? QueryPreferredWidth() : m_cachedPreferredWidth;
}

float TextKitBase::get_preferredHeight()
{
    return m_cachedPreferredHeight == kSizeNotComputed ? QueryPreferredHeight() : m_cachedPreferredHeight;
}

// Working values of one measuring pass, handed between the helpers. Pen, line drop and extents
// live in members instead, because the layout snapshots save and restore them. What is kept here
// survives a jump back to a break point.
struct TextKitBase::MeasureState
{
    const float scaleFactor;
    // A reference, so the Ref it is bound to must outlive the state. MeasureLayout declares that
    // local before the state.
    const Ref<TextKitFaceInfo>& baseFace;
    const float baseScale;
    const float widthLimit;
    const int32_t elements;
    // True until a real break point is found. While it holds, MeasureBreakPoint snapshots after
    // each character, so an overlong first word still has a place to wrap.
    bool noBreakSeen = true;
    bool isWrapRetry = false;
    int32_t lastWrapIndex = 0;
    int32_t wrapsAtLastPoint = 0;
    // Advance of the current paragraph, summed over its wrapped lines: pieces of 60 and 40 give
    // 100. The last line end replaces it with the maximum over all paragraphs.
    float lineWidth = 0.0f;
    float maxWidth = 0.0f;
    float renderedHeight = 0.0f;
    float monoAdjust = 0.0f;
};

// Grows the records on demand. Use the returned reference at once, since a later call with a
// higher index may replace the array behind it.
TextKitCharacterRecord& TextKitBase::MeasureRecord(int32_t index)
{
    if (index >= m_measureRecords->Length())
        TextKitArrays::GrowArray(m_measureRecords, index + 1);
    return (*m_measureRecords)[index];
}

// The first line is left out because its growth goes into m_topExtent instead, and a tag's fixed
// line height switches the correction off. The small tolerance keeps float noise from shifting
// lines.
bool TextKitBase::MeasureLineTopMoved() const
{
    return m_currentLine > 0 && std::fabs(m_lineTopExtent - m_lineStartTop) >= 0.00001f &&
           m_tagLineHeight == 0.0f;
}

// Picks the glyph or sprite and its scale. On false the caller skips the code, and it takes up no
// character index. c is changed in place, so kerning and break tests see the substituted code.
bool TextKitBase::MeasureElementGlyph(const MeasureState& state, int32_t& c, float& s,
                                      TextKitElementKind& kind)
{
    s = m_sizeScale;
    kind = TextKitElementKind::Character;
    if (m_elementKind == 1)
    {
        Ref<TextKitSprite> sprite =
            m_inlineSprites != nullptr ? m_inlineSprites->GetSprite(m_inlineSpriteIndex) : nullptr;
        if (sprite == nullptr)
            return false;
        m_currentGlyph = Ref<TextKitGlyph>(sprite.Get());
        // Scales the sprite to the base font's ascender: with baseScale 0.5, sprite scale 1,
        // ascender 40 and height 80, s is 0.25 and the sprite is 20 high. A zero height gives
        // scale 0 instead of a division by zero.
        s = sprite->height != 0.0f
                ? state.baseScale * sprite->scale * state.baseFace->ascender / sprite->height
                : 0.0f;
        kind = TextKitElementKind::Sprite;
        c = 0xE000 + m_inlineSpriteIndex;
    }
    else
    {
        Ref<TextKitGlyph> glyph;
        if (!LookUpGlyphAnyCase(c, glyph))
        {
            if (!m_quietMissingGlyphs)
                Warn("Text: the font has no glyph for character " + std::to_string(c) +
                         "; it is measured as 'X' where the font has one.",
                     this);
            if (!LookUpGlyph(kFallbackGlyph, glyph))
                return false;
            c = kFallbackGlyph;
        }
        m_currentGlyph = glyph;
    }
    return true;
}

float TextKitBase::MeasureVerticalExtents(const MeasureState& state, int32_t count, TextKitElementKind kind,
                                          float s, const Ref<TextKitFaceInfo>& face)
{
    // A sprite's own scale depends on its image height, so the font's extents are scaled with the
    // base scale instead.
    const float t = kind == TextKitElementKind::Sprite ? state.baseScale : s;
    float ascender = m_baselineShift + face->ascender * t;
    const float descender = m_baselineShift + face->descender * t;
    {
        TextKitCharacterRecord& r = MeasureRecord(count);
        // Records are stored relative to the whole text, with the line drop taken off. The
        // returned ascender stays relative to its line.
        r.baseline = m_baselineShift - m_lineDrop;
        r.ascender = ascender - m_lineDrop;
        r.descender = descender - m_lineDrop;
    }
    m_lineTopExtent = std::max(m_lineTopExtent, ascender);
    m_lineBottomExtent = std::min(m_lineBottomExtent, descender);
    if ((m_activeStyleFlags & (kTextKitStyleSuperscript | kTextKitStyleSubscript)) != 0 &&
        face->subscriptScale != 0.0f)
    {
        // Dividing by the subscript scale brings the extents back to full size: 10 above the
        // baseline at scale 0.5 counts as 20. A line of only small glyphs thus keeps normal
        // height.
        m_lineTopExtent = std::max(m_lineTopExtent, (ascender - m_baselineShift) / face->subscriptScale);
        m_lineBottomExtent =
            std::min(m_lineBottomExtent, (descender - m_baselineShift) / face->subscriptScale);
        ascender = m_lineTopExtent;
    }
    if (m_currentLine == 0)
        m_topExtent = std::max(m_topExtent, ascender);
    return ascender;
}

// Returns true after moving i back to the last break point. The caller must then continue without
// advancing, and the characters after the break are laid again on the new line.
bool TextKitBase::MeasureWrap(MeasureState& state, int32_t& i, int32_t c, int32_t count, float s,
                              const TextKitGlyph& g, TextKitElementKind kind)
{
    const bool isTab = c == kTab;
    // Spaces may hang past the limit, and the first character of a line stays even if too wide,
    // since moving it down would gain nothing.
    if ((isTab || !cc::IsWhiteSpace(c) || kind == TextKitElementKind::Sprite) && m_wrapWords &&
        count != m_lineFirstIndex)
    {
        float limit = state.widthLimit - m_tagMarginLeft - m_tagMarginRight;
        if (m_tagWidthLimit != -1.0f)
            limit = std::min(limit, m_tagWidthLimit);
        const bool samePoint = m_wrapPointState.previousBreakIndex == state.lastWrapIndex;
        // With limit 100, pen 95, scale 0.8 and advance 10 the glyph would end at 103, so it
        // wraps. The retry count stops an endless return to one point.
        if (limit < m_penX + s * g.xAdvance && !(samePoint && state.wrapsAtLastPoint >= kMaxWrapsAtOnePoint))
        {
            // No new break point since the last wrap, or none at all: first allow breaks after any
            // character, and if that is already on, mark a retry.
            if (samePoint || state.noBreakSeen)
            {
                if (m_wrapAnywhere)
                    state.isWrapRetry = true;
                else
                    m_wrapAnywhere = true;
            }
            i = RestoreLayoutState(m_wrapPointState);
            if (MeasureLineTopMoved())
            {
                // Only the measure records would move, and a line's
                // height is read as a difference that no shift changes.
                const float delta = m_lineTopExtent - m_lineStartTop;
                m_lineDrop += delta;
                // The snapshot must carry the shift too, or a second return to this break point
                // would bring back the old drop.
                m_wrapPointState.lineDrop = m_lineDrop;
                m_wrapPointState.lineStartTop = m_lineTopExtent;
            }
            m_bottomExtent = std::min(m_bottomExtent, m_lineBottomExtent - m_lineDrop);
            m_lineFirstIndex = m_laidCharacterCount;
            state.renderedHeight = m_topExtent - m_bottomExtent;
            SaveLayoutState(m_lineStartState, i, m_laidCharacterCount - 1);
            ++m_currentLine;
            if (m_tagLineHeight != 0.0f)
            {
                m_lineDrop += m_tagLineHeight + state.baseScale * m_lineGap;
            }
            else
            {
                // The first character of the new line already has a record, because extents are
                // recorded before the width test. Its ascender minus its baseline does not depend
                // on the drop.
                const TextKitCharacterRecord& next = MeasureRecord(m_laidCharacterCount);
                const float h = next.ascender - next.baseline;
                // With h 20, a line bottom of -5 and no gaps, the new baseline lies 25 lower.
                m_lineDrop += h - m_lineBottomExtent + s * (m_lineGap + m_fitLineGapAdjust);
                m_lineStartTop = h;
            }
            state.lineWidth += m_penX;
            // Infinite start values let the first character of the new line set both extents by
            // itself.
            m_lineTopExtent = -kInfinity;
            m_lineBottomExtent = kInfinity;
            m_penX = m_indentFromTag;
            state.wrapsAtLastPoint = i == state.lastWrapIndex ? state.wrapsAtLastPoint + 1 : 0;
            state.lastWrapIndex = i;
            return true;
        }
    }
    return false;
}

// Closes a line at a line feed or at the last element. It must run after the advance, so that the
// pen includes the final character.
void TextKitBase::MeasureLineEnd(MeasureState& state, int32_t i, int32_t c, int32_t count, bool last, float s,
                                 float ascender)
{
    if (MeasureLineTopMoved())
        m_lineDrop += m_lineTopExtent - m_lineStartTop;
    m_bottomExtent = std::min(m_bottomExtent, m_lineBottomExtent - m_lineDrop);
    m_lineFirstIndex = count + 1;
    if (c == kLineFeed && !last)
    {
        // For paragraphs of 80 and then 50, maxWidth keeps 80 here and the last line below takes
        // max(80, 50).
        state.maxWidth = std::max(state.maxWidth, state.lineWidth + m_penX);
        state.lineWidth = 0.0f;
    }
    else
    {
        state.lineWidth = std::max(state.maxWidth, state.lineWidth + m_penX);
    }
    // Taken before the drop for the next line, so a line feed at the very end adds no empty line
    // to the height.
    state.renderedHeight = m_topExtent - m_bottomExtent;
    if (c == kLineFeed)
    {
        SaveLayoutState(m_lineStartState, i, count);
        SaveLayoutState(m_wrapPointState, i, count);
        ++m_currentLine;
        if (m_tagLineHeight != 0.0f)
            m_lineDrop += m_tagLineHeight + state.baseScale * (m_lineGap + m_paragraphGap);
        else
            m_lineDrop +=
                ascender - m_lineBottomExtent + s * (m_lineGap + m_paragraphGap + m_fitLineGapAdjust);
        m_lineTopExtent = -kInfinity;
        m_lineBottomExtent = kInfinity;
        m_lineStartTop = ascender;
        // The line indent applies only after a line feed; wrapped lines start at m_indentFromTag
        // alone.
        m_penX = m_lineIndentFromTag + m_indentFromTag;
    }
}

void TextKitBase::MeasureBreakPoint(MeasureState& state, int32_t i, int32_t c, int32_t count, bool last)
{
    if (m_wrapWords || m_overflow == 1 || m_overflow == 3)
    {
        // Inside a no-break stretch a space or tab is no regular break, though the fallback below
        // may still save it.
        bool breakHere = (c == kTab || c == kSpace) && !m_inNoBreak;
        if (!breakHere && c != kTab && c != kSpace)
        {
            Ref<TextKitLineBreakingTable> table = m_activeTypeface->get_lineBreakingTable();
            const Ref<TextKitCharacterSet> after = table != nullptr ? table->noBreakAfterCharacters : nullptr;
            const Ref<TextKitCharacterSet> before =
                table != nullptr ? table->noBreakBeforeCharacters : nullptr;
            // Other characters allow a break after them only in this code range, and only if
            // neither line-breaking set forbids it. A missing table forbids nothing. The index
            // test comes before get_Item, so the list is not read past its end.
            breakHere = !InSet(after, c) && !last && count + 1 < state.elements &&
                        !InSet(before, m_elementList->get_Item(count + 1)) && c >= 11905 && c <= 40958;
        }
        if (breakHere)
        {
            SaveLayoutState(m_wrapPointState, i, count);
            // A real break point ends the emergency mode, so later words stay whole again.
            m_wrapAnywhere = false;
            state.noBreakSeen = false;
        }
        else if (state.noBreakSeen || m_wrapAnywhere || state.isWrapRetry)
        {
            SaveLayoutState(m_wrapPointState, i, count);
        }
    }
}

// Kerning against the previous record, then monospace; returns the bold
// advance factor.
float TextKitBase::MeasurePenAdjust(MeasureState& state, int32_t count, int32_t c, float s,
                                    const TextKitGlyph& g, TextKitFontAsset& font)
{
    if (m_useKerning && count > 0 && font.get_kerningLookup() != nullptr)
    {
        Ref<TextKitKerningPair> pair;
        // The previous record supplies the left half of the pair, so records must be written in
        // order and the first character has none.
        const int32_t key = TextKitKerningPairKey::KeyOf(MeasureRecord(count - 1).character, c);
        if (font.get_kerningLookup()->TryGetValue(key, &pair))
            m_penX += pair->xOffset * s;
    }

    // Monospace.
    if (m_tagFixedAdvance != 0.0f)
    {
        // Centres the glyph in the fixed cell: for advance 20, scale 1, width 10 and offset 2 the
        // shift is 3, and the glyph spans 5 to 15. The advance later subtracts the shift, so the
        // full step stays 20.
        state.monoAdjust = m_tagFixedAdvance * 0.5f - s * (g.width * 0.5f + g.xOffset);
        m_penX += state.monoAdjust;
    }
    else
    {
        state.monoAdjust = 0.0f;
    }
    // An offset of 7 gives a factor of 1.07. The caller uses it only for proportional advance.
    return ((m_activeStyleFlags | m_styleFlags) & kTextKitStyleBold) != 0
               ? 1.0f + font.boldAdvanceOffset * 0.01f
               : 1.0f;
}

// Runs the pass for one text size and area. It resets the pen, style and line members first, so it
// must not run in the middle of another layout.
Vector2 TextKitBase::MeasureLayout(float textSize, Vector2 area)
{
    if (m_typeface == nullptr || m_typeface->get_glyphLookup() == nullptr)
    {
        Warn("Text: cannot measure without a font asset with built glyph lookups; text object " +
                 std::to_string(GetInstanceID()),
             this);
        return Vector2(0.0f, 0.0f);
    }
    if (m_codeBuffer == nullptr || m_codeBuffer->Length() == 0 || (*m_codeBuffer)[0] == 0)
        return Vector2(0.0f, 0.0f);
    // The snapshots keep their line and link bookkeeping in the text info.
    if (m_layoutInfo == nullptr)
        return Vector2(0.0f, 0.0f);
    // Parsing link tags again can change the count in the shared text info. It is put back at the
    // end, so that measuring leaves the last build's links in place.
    const int32_t keptLinkCount = m_layoutInfo->linkCount;

    m_activeTypeface = m_typeface;
    m_activeMaterial = m_commonMaterial;
    const int32_t elements = m_elementList != nullptr ? m_elementList->get_Count() : 0;
    if (m_elementList != nullptr && (m_measureRecords == nullptr || m_measureRecords->Length() < elements))
        TextKitArrays::ResizeArray(m_measureRecords, TextKitArrays::GrownLength(elements));
    if (m_measureRecords == nullptr)
        TextKitArrays::ResizeArray(m_measureRecords, 1);

    const float scaleFactor = IsCanvasText() || m_orthographicScale ? 1.0f : 0.1f;
    const Ref<TextKitFaceInfo> baseFace = m_typeface->get_faceInfo();
    const float baseScale = baseFace->scale / baseFace->pointSize * textSize * scaleFactor;
    // The small margin keeps text that exactly fills the area from wrapping through float
    // rounding.
    const float widthLimit = area.x + 0.0001f;
    MeasureState state{scaleFactor, baseFace, baseScale, widthLimit, elements};

    m_sizeScale = textSize / m_activeTypeface->get_faceInfo()->pointSize * scaleFactor;
    m_activeTextSize = textSize;
    m_textSizeStack.SetDefault(textSize);
    m_activeStyleFlags = m_styleFlags;
    m_baselineShift = 0.0f;
    m_styleHistory.Clear();
    ResetPenAndLines();
    m_lineStartState = TextKitLayoutState{};
    m_wrapPointState = TextKitLayoutState{};
    SaveLayoutState(m_lineStartState, 0, 0);

    Ref<Array<int32_t>> buffer = m_codeBuffer;
    Vector2 result(0.0f, 0.0f);
    bool ended = false;
    for (int32_t i = 0; i < buffer->Length(); ++i)
    {
        int32_t c = (*buffer)[i];
        if (c == 0)
        {
            ended = true;
            break;
        }
        m_elementKind = 0;
        if (c == '<' && m_parseTags)
        {
            m_scanningText = true;
            int32_t end = i;
            const bool parsed = ParseRichTextTag(buffer, i + 1, &end);
            m_scanningText = false;
            if (parsed)
            {
                // A parsed tag takes no space unless it set the element kind to 1, which is then
                // measured as a sprite. If parsing fails, '<' is laid as a plain character.
                i = end;
                if (m_elementKind != 1)
                    continue;
            }
        }

        // Case styles.
        const Ref<TextKitFaceInfo> face = m_activeTypeface->get_faceInfo();
        if (m_elementKind == 0)
            c = ApplyCaseStyle(c, scaleFactor);

        // The element: a glyph (its other case, else the fallback) or a sprite.
        float s = 0.0f;
        TextKitElementKind kind = TextKitElementKind::Character;
        if (!MeasureElementGlyph(state, c, s, kind))
            continue;
        const TextKitGlyph& g = *m_currentGlyph;
        TextKitFontAsset& font = *m_activeTypeface;
        const int32_t count = m_laidCharacterCount;
        {
            TextKitCharacterRecord& r = MeasureRecord(count);
            r.character = static_cast<char16_t>(c & 0xFFFF);
            r.kind = kind;
        }

        // Must precede the width test, so that kerning and the cell shift count towards the limit.
        const float bold = MeasurePenAdjust(state, count, c, s, g, font);

        // Vertical extents.
        const float ascender = MeasureVerticalExtents(state, count, kind, s, face);

        // The width test (not for white space other than the tab).
        const bool isTab = c == kTab;
        if (MeasureWrap(state, i, c, count, s, g, kind))
            continue;

        // The line's top moved since the line began.
        if (MeasureLineTopMoved() && !m_pageBreakPending)
        {
            const float delta = m_lineTopExtent - m_lineStartTop;
            m_lineDrop += delta;
            // Taking the new top as the start makes the difference zero, so later characters add
            // only further growth: from 20 to 26 the line drops by 6 once.
            m_lineStartTop += delta;
            m_wrapPointState.lineDrop = m_lineDrop;
            m_wrapPointState.lineStartTop = m_lineStartTop;
        }

        // Advance.
        if (isTab)
            m_penX += s * face->tabWidth;
        else if (m_tagFixedAdvance != 0.0f)
            m_penX += m_tagLetterSpacing + m_tagFixedAdvance - state.monoAdjust +
                      s * (m_letterSpacing + font.regularAdvanceOffset);
        else
            m_penX +=
                m_tagLetterSpacing + s * (font.regularAdvanceOffset + m_letterSpacing + bold * g.xAdvance);
        // A carriage return closes the width so far and sends the pen back without starting a new
        // line.
        if (c == kCarriageReturn)
        {
            state.maxWidth = std::max(state.maxWidth, state.lineWidth + m_penX);
            state.lineWidth = 0.0f;
            m_penX = m_indentFromTag;
        }

        // Line end.
        const bool last = count + 1 == elements;
        if (c == kLineFeed || last)
            MeasureLineEnd(state, i, c, count, last, s, ascender);

        // Break points.
        MeasureBreakPoint(state, i, c, count, last);
        ++m_laidCharacterCount;
    }
    (void)ended;
    // This member outlives the pass, so it is cleared to keep emergency breaking out of the next
    // layout.
    m_wrapAnywhere = false;
    m_layoutInfo->linkCount = keptLinkCount;
    const Vector4 margins = m_areaMargins;
    // Negative margins count as zero here, so they never make the reported size smaller than the
    // text.
    result = Vector2(state.lineWidth + std::max(margins.x, 0.0f) + std::max(margins.z, 0.0f),
                     state.renderedHeight + std::max(margins.y, 0.0f) + std::max(margins.w, 0.0f));
    return result;
}
} // namespace text_kit
