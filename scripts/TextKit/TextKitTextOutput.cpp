// The output stage of the mesh generation, shared by both text components:
// the block anchor in the text area, each line's alignment or justification,
// the packed second texture coordinates, the visible limits and the shown
// page, the vertex copy into the mesh buffers, the move of every record into
// component space, the word records and the underline and strike-through
// runs. A division by a zero width, height or count (a one-glyph line, a line
// whose only separator is its trailing space) gives 0 rather than a NaN.

#include "scripts/TextKit/TextKitArrays.h"
#include "scripts/TextKit/TextKitBase.h"
#include "scripts/TextKit/TextKitCharacterClass.h"
#include "scripts/TextKit/TextKitTextInfo.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace text_kit
{
using zembla::Array;
using zembla::Ref;
namespace cc = character_class;

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Catches an exact zero and nothing else: a negative or very small denominator still divides.
float Ratio(float numerator, float denominator)
{
    return denominator != 0.0f ? numerator / denominator : 0.0f;
}

// fmod drops the whole part and keeps the sign: 2.75 gives 0.75 and -0.25 stays -0.25.
float Fraction(float x)
{
    return std::fmod(x, 1.0f);
}
} // namespace

// The walk state of the underline and strike-through runs.
struct TextKitBase::DecorationWalk
{
    // The underline and strike fields are independent, since a character can carry both styles at
    // once. One instance lives for one WriteTextVertices call and carries the open runs from
    // record to record.
    bool underlineActive = false;
    OrvexEngine::Vector3 underlineStart;
    float underlineStartScale = 0.0f;
    // Largest glyph scale met in the run, so that one big character pushes the whole line down
    // rather than being crossed by it.
    float underlineMaxScale = 0.0f;
    // Lowest underline height so far. Infinity means none yet: the first std::min replaces it with
    // a real height.
    float underlineY = kInfinity;
    // Page that underlineY was measured on; a record of another page starts the height afresh.
    int32_t underlinePage = 0;
    OrvexEngine::Color32 underlineColor = OrvexEngine::Color32(255, 255, 255, 255);
    bool strikeActive = false;
    OrvexEngine::Vector3 strikeStart;
    float strikeScale = 0.0f;
    // Text size and baseline of the run's first character. WalkStrikethrough compares the next
    // record with them to decide whether the same line can go on.
    float strikeFontSize = 0.0f;
    float strikeBaseline = 0.0f;
    OrvexEngine::Color32 strikeColor = OrvexEngine::Color32(255, 255, 255, 255);
};

// The block anchor in the text area from the alignment and the margins.
TextKitBase::Vector3 TextKitBase::BlockAnchor(const LayoutOutcome& outcome)
{
    // Settles the row and the left edge: x is the left corner plus the left margin in each case.
    // The horizontal alignment is added later, per line, by JustifyLine.
    TextKitTextInfo& info = *m_layoutInfo;
    Ref<Array<Vector3>> corners = GetTextAreaCorners();
    // Corner 0 serves as the lower left and corner 1 as the upper left: the bottom row is measured
    // from c0, the top row from c1. With fewer than two corners both fall back to the origin.
    const Vector3 c0 =
        corners != nullptr && corners->Length() >= 2 ? (*corners)[0] : Vector3(0.0f, 0.0f, 0.0f);
    const Vector3 c1 =
        corners != nullptr && corners->Length() >= 2 ? (*corners)[1] : Vector3(0.0f, 0.0f, 0.0f);
    const Vector3 middle = (c0 + c1) * 0.5f;
    const float ml = m_areaMargins.x;
    const float mt = m_areaMargins.y;
    const float mb = m_areaMargins.w;
    const float asc = m_topExtent;
    const bool pageMode = m_overflow == 5;
    // The page is looked up in every overflow mode, not just in page mode, so outcome.pageIndex
    // must be a valid index on each call.
    const TextKitPageRecord& page = (*info.pages)[outcome.pageIndex];
    Vector3 anchor(0.0f, 0.0f, 0.0f);
    // An alignment is row * 4 + column, five rows of four. A value outside 0 to 19 leaves the
    // anchor at the origin.
    if (m_alignment >= 0 && m_alignment < 20)
    {
        switch (m_alignment >> 2)
        {
        case 0: // top
            anchor = c1 + Vector3(ml, pageMode ? -page.ascender - mt : -asc - mt, 0.0f);
            break;
        // Centres the span from first ascender to last visible descender. With ascender 10,
        // descender -30 and no margins the shift is -(-30 + 10) / 2 = 10, so the text reaches from
        // 20 above the middle to 20 below it.
        case 1: // middle
            anchor = middle + Vector3(ml,
                                      pageMode ? -(mt + page.ascender + page.descender - mb) * 0.5f
                                               : -(outcome.visibleDescender + mt + asc - mb) * 0.5f,
                                      0.0f);
            break;
        case 2: // bottom
            // With a visible descender of -30 and a bottom margin of 5 the anchor lies 35 above
            // the corner, which leaves the lowest edge 5 above it.
            anchor = c0 + Vector3(ml, pageMode ? mb - page.descender : mb - outcome.visibleDescender, 0.0f);
            break;
        case 3: // baseline
            anchor = middle + Vector3(ml, 0.0f, 0.0f);
            break;
        default: // midline
            // Centres the measured extents instead of the ascender and descender: a top of 8 and a
            // bottom of -2 shift by -3 and end at 5 and -5.
            anchor =
                middle + Vector3(ml, -(mt + m_laidExtents.max.y + m_laidExtents.min.y - mb) * 0.5f, 0.0f);
            break;
        }
    }
    return anchor;
}

// The line's offset from its alignment; justified lines spread the gap over
// the characters and the separators as the walk reaches them.
void TextKitBase::JustifyLine(Vector3& justification, const TextKitLineRecord& line, int32_t lineNumber,
                              int32_t r, int32_t c, int32_t lastLine)
{
    // The justification goes in and out: the three plain columns set it outright, while a
    // justified line adds to what the previous record left. Records must therefore come in
    // ascending order, each one once. Its y stays 0 in every case.
    Array<TextKitCharacterRecord>& records = *m_layoutInfo->characters;
    const float lm = line.leftMargin;
    const float w = line.availableWidth;
    const float e = line.lineEnd;
    const bool rightToLeft = IsRightToLeft();
    if (line.alignment >= 0 && line.alignment < 20)
    {
        switch (line.alignment & 3)
        {
        case 0:
            justification = Vector3(rightToLeft ? -e : lm, 0.0f, 0.0f);
            break;
        case 1:
            // With a left margin of 10, a width of 100 and a line end of 60 the offset is 10 + 50
            // - 30 = 30, so the line covers 30 to 90 in the area from 10 to 110.
            justification = Vector3(lm + w / 2.0f - e / 2.0f, 0.0f, 0.0f);
            break;
        case 2:
            // A right-to-left line gets the right edge itself as its origin; other lines start
            // their own length before that edge.
            justification = Vector3(rightToLeft ? lm + w : lm + w - e, 0.0f, 0.0f);
            break;
        default:
        {
            const int32_t lastOfLine = std::clamp(line.lastCharacter, 0, records.Length() - 1);
            // A line closed by a control character, such as a line feed, and the last line of the
            // text are not stretched; they stay at the left margin.
            if (cc::IsControl(records[lastOfLine].character) || lineNumber >= m_currentLine)
            {
                justification = Vector3(lm, 0.0f, 0.0f);
                break;
            }
            // With width 100 and line end 80 the gap is 20. At 12 characters, 3 of them
            // separators, and a balance of 0.4, characters add 8 / 8 = 1 each and separators 12 /
            // 2 = 6 each. Nine characters, the first adding nothing, and two inner separators give
            // 8 + 12 = 20.
            const float gap = w - e;
            const float ratio = line.spaceCount < 3 ? 1.0f : m_wrapBalance;
            // The first record of a line drops the sum of the previous line, so the shares of the
            // gap begin with the second character.
            if (r == 0 || r == line.firstCharacter || lineNumber != lastLine)
                justification = Vector3(lm, 0.0f, 0.0f);
            else if (c != 9 && !cc::IsSeparator(c))
                justification.x +=
                    Ratio(gap * ratio, static_cast<float>(line.characterCount - line.spaceCount - 1));
            else
                justification.x += Ratio(gap * (1.0f - ratio), static_cast<float>(line.spaceCount - 1));
            break;
        }
        }
    }
}

// The word records: a word ends at the first character that is not a letter,
// a digit or an apostrophe.
void TextKitBase::NoteWord(int32_t r, int32_t c, int32_t count, int32_t& wordStart, bool& inWord,
                           TextKitLineRecord& line)
{
    // Appends at info.wordCount, which the walk does not reset, so it has to be zero before the
    // first record for the words to start at the front of the array.
    TextKitTextInfo& info = *m_layoutInfo;
    // Codes 39 and 0x2019 are the straight and the curly apostrophe, which keep a word such as
    // "don't" in one piece.
    const bool wordCharacter = cc::IsLetterOrDigit(c) || c == 39 || c == 0x2019;
    // -2 means that no word ends here. -1 cannot serve for that, as it is a real result: a text
    // that opens with punctuation or white space ends a word at r - 1 = -1 and gets a record of 0
    // characters.
    int32_t wordEnd = -2;
    if (wordCharacter)
    {
        if (!inWord)
        {
            wordStart = r;
            inWord = true;
        }
        // No later character can close a word that runs to the end of the text. In "ab c" the
        // space at 2 closes 0 to 1, and the c at 3 closes itself.
        if (r == count - 1)
            wordEnd = r;
    }
    else if (inWord || (r == 0 && (cc::IsPunctuation(c) || cc::IsWhiteSpace(c))) || (r == 0 && count == 1))
    {
        wordEnd = r - 1;
        inWord = false;
    }
    if (wordEnd != -2)
    {
        // The array grows by one record when full. The reference below is taken after this,
        // because it must point into the array that info.words then holds.
        if (info.wordCount >= info.words->Length())
            TextKitArrays::ResizeArray(info.words, info.words->Length() + 1);
        TextKitWordRecord& word = (*info.words)[info.wordCount];
        word.ownerText = Ref<TextKitBase>(this);
        word.firstCharacter = wordStart;
        word.lastCharacter = wordEnd;
        word.characterCount = wordEnd - wordStart + 1;
        ++info.wordCount;
        // The word counts for the line of the character that revealed its end.
        ++line.wordCount;
    }
}

void TextKitBase::WalkUnderline(DecorationWalk& walk, int32_t r, int32_t count, const TextKitLineRecord& line,
                                bool decorationVisible, int32_t& decorationIndex, float underlineOffset)
{
    // Called once per record, after the record was moved into component space; the start and end
    // points are read straight from the moved corners.
    Array<TextKitCharacterRecord>& records = *m_layoutInfo->characters;
    const TextKitCharacterRecord& record = records[r];
    const int32_t c = record.character;
    const bool whiteSpace = cc::IsWhiteSpace(c);
    const int32_t lastVisibleOfLine = std::clamp(line.lastVisibleCharacter, 0, records.Length() - 1);
    // Closes the run and resets the scale and the height, so the next run does not inherit the
    // depth of this one. AppendLineDecoration gets the shared vertex index, from which the
    // strike-through goes on.
    const auto endUnderline = [&](Vector3 end, float endScale)
    {
        AppendLineDecoration(walk.underlineStart, end, decorationIndex, walk.underlineStartScale, endScale,
                             walk.underlineMaxScale, walk.underlineColor);
        walk.underlineActive = false;
        walk.underlineMaxScale = 0.0f;
        walk.underlineY = kInfinity;
    };
    if ((record.styleFlags & kTextKitStyleUnderline) != 0)
    {
        // White space has no influence on the depth of the line.
        if (!whiteSpace)
        {
            walk.underlineMaxScale = std::max(walk.underlineMaxScale, record.glyphScale);
            const float y = record.page == walk.underlinePage ? walk.underlineY : kInfinity;
            // With an offset of -10 and baseline 0, a scale of 0.1 gives -1 and a following 0.2
            // gives -2. A later 0.1 keeps -2, because the largest scale is used and the height can
            // just fall.
            walk.underlineY = std::min(y, record.baseline + underlineOffset * walk.underlineMaxScale);
            walk.underlinePage = record.page;
        }
        bool running = walk.underlineActive;
        // No run opens on a carriage return or line feed, past the last visible character, on a
        // hidden character, or on a separator that is itself the last visible character. This
        // keeps the closing branches from leaving stray pieces at line ends.
        if (!running && !(c == 13 || c == 10 || r > line.lastVisibleCharacter || !decorationVisible ||
                          (r == line.lastVisibleCharacter && cc::IsSeparator(c))))
        {
            walk.underlineActive = running = true;
            walk.underlineStartScale = record.glyphScale;
            if (walk.underlineMaxScale == 0.0f)
                walk.underlineMaxScale = record.glyphScale;
            walk.underlineStart = Vector3(record.bottomLeft.x, walk.underlineY, 0.0f);
            walk.underlineColor = record.color;
        }
        // A run also ends with its line, so underlined text over three lines yields one run per
        // line. A hidden character ends it at the right edge of the record before.
        if (running)
        {
            if (count == 1)
                endUnderline(Vector3(record.topRight.x, walk.underlineY, 0.0f), record.glyphScale);
            else if (r == line.lastCharacter || r >= line.lastVisibleCharacter)
            {
                // On closing white space the right edge comes from the last visible character, so
                // trailing spaces are not underlined.
                const TextKitCharacterRecord& last = whiteSpace ? records[lastVisibleOfLine] : record;
                endUnderline(Vector3(last.topRight.x, walk.underlineY, 0.0f), last.glyphScale);
            }
            else if (!decorationVisible && r >= 1)
                endUnderline(Vector3(records[r - 1].topRight.x, walk.underlineY, 0.0f),
                             records[r - 1].glyphScale);
        }
    }
    else if (walk.underlineActive && r >= 1)
    {
        // The style stopped with this record, so the run ends at the right edge of the previous
        // one, which is already in component space.
        endUnderline(Vector3(records[r - 1].topRight.x, walk.underlineY, 0.0f), records[r - 1].glyphScale);
    }
}

void TextKitBase::WalkStrikethrough(DecorationWalk& walk, int32_t r, int32_t count,
                                    const TextKitLineRecord& line, bool decorationVisible,
                                    int32_t& decorationIndex, float mid, const Vector3& offset)
{
    // Follows the scheme of WalkUnderline, but the height belongs to the baseline: a change of
    // size or baseline cuts the run instead of moving the line.
    Array<TextKitCharacterRecord>& records = *m_layoutInfo->characters;
    const TextKitCharacterRecord& record = records[r];
    const int32_t c = record.character;
    const bool whiteSpace = cc::IsWhiteSpace(c);
    const int32_t lastVisibleOfLine = std::clamp(line.lastVisibleCharacter, 0, records.Length() - 1);
    const auto endStrike = [&](Vector3 end)
    {
        AppendLineDecoration(walk.strikeStart, end, decorationIndex, walk.strikeScale, walk.strikeScale,
                             walk.strikeScale, walk.strikeColor);
        walk.strikeActive = false;
    };
    if ((record.styleFlags & kTextKitStyleStrikethrough) != 0)
    {
        bool running = walk.strikeActive;
        // The same conditions for opening a run as for the underline.
        if (!running && !(c == 13 || c == 10 || r > line.lastVisibleCharacter || !decorationVisible ||
                          (r == line.lastVisibleCharacter && cc::IsSeparator(c))))
        {
            walk.strikeActive = running = true;
            walk.strikeFontSize = record.textSize;
            // The scale of the first character holds for the whole run. With mid 30 and scale 0.1
            // the line lies 3 above the baseline.
            walk.strikeScale = record.glyphScale;
            walk.strikeStart = Vector3(record.bottomLeft.x, record.baseline + walk.strikeScale * mid, 0.0f);
            walk.strikeColor = record.color;
            walk.strikeBaseline = record.baseline;
        }
        if (running)
        {
            const auto at = [&](const TextKitCharacterRecord& x)
            { return Vector3(x.topRight.x, x.baseline + walk.strikeScale * mid, 0.0f); };
            if (count == 1)
                endStrike(at(record));
            else if (r == line.lastCharacter)
                endStrike(at(whiteSpace ? records[lastVisibleOfLine] : record));
            else
            {
                // The next record is still in layout space: add this offset's y.
                const TextKitCharacterRecord& next = records[r + 1];
                const float nextBaseline = next.baseline + offset.y;
                // Both must agree for the run to go on; the small tolerance absorbs rounding in
                // the baseline sum. Otherwise the run closes here and the next record opens one
                // with its own size and height.
                const bool sameRun = next.textSize == walk.strikeFontSize &&
                                     nextBaseline > walk.strikeBaseline - 0.00001f &&
                                     nextBaseline < walk.strikeBaseline + 0.00001f;
                if (sameRun)
                {
                    // The next record would continue the run, but this one is hidden, so the line
                    // stops at the record before it.
                    if (!decorationVisible && r >= 1)
                        endStrike(at(records[r - 1]));
                }
                else
                {
                    endStrike(at(r <= line.lastVisibleCharacter ? record : records[lastVisibleOfLine]));
                }
            }
        }
    }
    else if (walk.strikeActive && r >= 1)
    {
        const TextKitCharacterRecord& previous = records[r - 1];
        endStrike(Vector3(previous.topRight.x, previous.baseline + m_sizeScale * mid, 0.0f));
    }
}

void TextKitBase::WriteTextVertices(const LayoutOutcome& outcome)
{
    // Works on records in layout space and leaves them in component space. A second call without a
    // new layout would add the offset twice.
    TextKitTextInfo& info = *m_layoutInfo;
    TextKitMeshBuffers& buffers = (*info.meshes)[0];
    Array<TextKitCharacterRecord>& records = *info.characters;
    Array<TextKitLineRecord>& lines = *info.lines;
    const int32_t count = m_laidCharacterCount;

    // Before the walk: the decoration vertices start after the characters'.
    int32_t decorationIndex = m_laidVisibleCount * 4;
    // With 25 visible characters the decorations start at vertex 100. Everything from there on is
    // collapsed to the origin, so that lines left from an earlier, longer text do not show.
    if (buffers.vertices != nullptr)
        for (int32_t v = decorationIndex; v < buffers.vertices->Length(); ++v)
            (*buffers.vertices)[v] = Vector3(0.0f, 0.0f, 0.0f);
    // NoteWord counts upwards in these, so they have to start at zero.
    for (int32_t l = 0; l <= m_currentLine && l < lines.Length(); ++l)
        lines[l].wordCount = 0;

    const Vector3 anchor = BlockAnchor(outcome);
    const bool pageMode = m_overflow == 5;
    const float scaleFactor = SecondCoordinateScale();
    const Vector2 texOffset = TextureOffset();
    const float texLineOffset = TextureLineOffset();
    Ref<TextKitFaceInfo> face = m_typeface->get_faceInfo();
    const float underlineOffset = face->underlineOffset;
    // Half the sum of ascender and descender, in face units; WalkStrikethrough multiplies it by
    // the glyph scale.
    const float mid = (face->ascender + face->descender) * 0.5f;

    // Declared outside the loop because JustifyLine adds to the previous record's value on
    // justified lines.
    Vector3 justification(0.0f, 0.0f, 0.0f);
    int32_t lastLine = 0;
    int32_t wordStart = 0;
    bool inWord = false;
    int32_t characterVertex = 0;
    int32_t spriteVertex = 0;
    DecorationWalk walk;

    // The ascending order matters: the decoration walks read record r - 1 after its move, and a
    // line is finished when the first record of the next one arrives.
    for (int32_t r = 0; r < count; ++r)
    {
        TextKitCharacterRecord& record = records[r];
        const int32_t lineNumber = std::clamp(record.line, 0, lines.Length() - 1);
        TextKitLineRecord& line = lines[lineNumber];
        const int32_t c = record.character;

        // The line's offset.
        JustifyLine(justification, line, lineNumber, r, c, lastLine);
        const Vector3 offset = anchor + justification;

        // The limits are counts, not indices: a limit of 5 shows records 0 to 4.
        const bool shown = r < m_visibleCharacterLimit && lineNumber < m_visibleLineLimit &&
                           (!pageMode || record.page == outcome.pageIndex);
        if (record.visible)
        {
            // Must come before the positions are moved: the mapping compares them with extents in
            // layout space and adds the justification itself where it needs it. Sprites keep the
            // values they were recorded with.
            if (record.kind == TextKitElementKind::Character)
                WriteSecondCoordinates(record, line, justification, scaleFactor, texOffset, texLineOffset);
            TextKitQuadVertex* quad[4] = {&record.vertexTopLeft, &record.vertexBottomLeft,
                                          &record.vertexTopRight, &record.vertexBottomRight};
            // A hidden quad is collapsed to a point rather than skipped, so the vertex numbers of
            // the following characters do not depend on the visible limits.
            for (TextKitQuadVertex* vertex : quad)
                vertex->position = shown ? vertex->position + offset : Vector3(0.0f, 0.0f, 0.0f);
            if (record.kind == TextKitElementKind::Character)
            {
                // Copied after the move, so the mesh buffers get final positions. Characters and
                // sprites count their vertices separately, four per quad, because they go to
                // different buffers.
                CopyCharacterVertices(r, characterVertex);
                characterVertex += 4;
            }
            else
            {
                CopySpriteVertices(r, spriteVertex);
                spriteVertex += 4;
            }
        }

        // Done for invisible records too, since line extents and decorations read the corners of
        // spaces as well.
        record.topLeft = record.topLeft + offset;
        record.bottomLeft = record.bottomLeft + offset;
        record.topRight = record.topRight + offset;
        record.bottomRight = record.bottomRight + offset;
        record.penStart += offset.x;
        record.ascender += offset.y;
        record.descender += offset.y;
        record.baseline += offset.y;

        // Line records into component space.
        const auto finishLine = [&](TextKitLineRecord& done)
        {
            const int32_t first = std::clamp(done.firstCharacter, 0, records.Length() - 1);
            const int32_t lastVisible = std::clamp(done.lastVisibleCharacter, 0, records.Length() - 1);
            done.extents.min = Vector2(records[first].bottomLeft.x, done.descender);
            done.extents.max = Vector2(records[lastVisible].topRight.x, done.ascender);
            done.baseline += offset.y;
            done.ascender += offset.y;
            done.descender += offset.y;
        };
        // The previous line can be finished with the current record's offset, because the
        // justification has no y: offset.y equals anchor.y on each line.
        if (lineNumber != lastLine)
            finishLine(lines[std::clamp(lastLine, 0, lines.Length() - 1)]);
        if (r == count - 1)
            finishLine(line);

        NoteWord(r, c, count, wordStart, inWord, line);

        // Underline.
        const bool decorationVisible = r < m_visibleCharacterLimit && lineNumber < m_visibleLineLimit &&
                                       (!pageMode || record.page == m_shownPage - 1);
        // Runs after the record was moved, and before the strike-through, which takes its vertices
        // from the same running index.
        WalkUnderline(walk, r, count, line, decorationVisible, decorationIndex, underlineOffset);
        WalkStrikethrough(walk, r, count, line, decorationVisible, decorationIndex, mid, offset);

        lastLine = lineNumber;
    }
}

void TextKitBase::WriteSecondCoordinates(TextKitCharacterRecord& record, const TextKitLineRecord& line,
                                         Vector3 justification, float scaleFactor, Vector2 texOffset,
                                         float texLineOffset)
{
    // Works out a texture position for the corners from the two mapping modes, then packs it with
    // the glyph scale into texCoord1. The vertex positions must still be in layout space.
    const float ux = texOffset.x;
    const float vy = texOffset.y;
    const float lo = ux + Fraction(static_cast<float>(record.line) * texLineOffset);
    const Vector3& pBL = record.vertexBottomLeft.position;
    const Vector3& pTL = record.vertexTopLeft.position;
    const Vector3& pTR = record.vertexTopRight.position;
    const Vector3& pBR = record.vertexBottomRight.position;
    const TextKitRange2D& lineExtents = line.extents;
    const TextKitRange2D& mesh = m_laidExtents;
    const float a = record.glyphAspect;
    float uBL = 0.0f, uTL = 0.0f, uTR = 0.0f, uBR = 0.0f;
    float vBL = 0.0f, vTL = 0.0f, vTR = 0.0f, vBR = 0.0f;

    // 0 at the left end of the line and 1 at its right end: in a line from 10 to 60, x = 35 gives
    // 0.5.
    const auto lineU = [&](const Vector3& p)
    { return lo + Ratio(p.x - lineExtents.min.x, lineExtents.max.x - lineExtents.min.x); };
    // The justification is added here because the position does not contain it yet. The vertical
    // counterpart needs no such term, as the justification has no y.
    const auto meshU = [&](const Vector3& p)
    { return lo + Ratio(p.x + justification.x - mesh.min.x, mesh.max.x - mesh.min.x); };
    const auto lineV = [&](float base, const Vector3& p)
    { return base + Ratio(p.y - lineExtents.min.y, lineExtents.max.y - lineExtents.min.y); };
    const auto meshV = [&](float base, const Vector3& p)
    { return base + Ratio(p.y - mesh.min.y, mesh.max.y - mesh.min.y); };

    // Alignment 7 is the middle row with the justified column (7 >> 2 = 1, 7 & 3 = 3). Mapping by
    // line is replaced there by mapping over the whole mesh.
    const int32_t uMode = m_uMapping == 1 && m_alignment == 7 ? 2 : m_uMapping;
    switch (uMode)
    {
    case 0:
        // Each character spans one full texture width, whatever its size.
        uTL = uBL = ux;
        uTR = uBR = ux + 1.0f;
        break;
    case 1:
        uBL = lineU(pBL);
        uTL = lineU(pTL);
        uTR = lineU(pTR);
        uBR = lineU(pBR);
        break;
    case 2:
        uBL = meshU(pBL);
        uTL = meshU(pTL);
        uTR = meshU(pTR);
        uBR = meshU(pBR);
        break;
    case 3:
    {
        // Mode 3 derives u from v, so v has to be known first, and the separate v switch below is
        // skipped.
        if (m_vMapping == 1 || m_vMapping == 2)
        {
            vBL = m_vMapping == 1 ? lineV(lo, pBL) : meshV(lo, pBL);
            vTL = m_vMapping == 1 ? lineV(lo, pTL) : meshV(lo, pTL);
            vTR = vBL;
            vBR = vTL;
        }
        else
        {
            vTL = vy + 1.0f;
            vBL = vy;
            vTR = vy;
            vBR = vy + 1.0f;
        }
        // Keeps the texture's proportions by using a centred strip: v from 0 to 1 with an aspect
        // of 0.5 gives x0 = 0.25 and u from 0.25 to 0.75.
        const float x0 = (1.0f - (vBL + vTL) * a) * 0.5f;
        uTL = uBL = lo + x0 + vBL * a;
        uTR = uBR = lo + x0 + vTL * a;
        break;
    }
    default:
        break;
    }
    if (uMode != 3)
    {
        switch (m_vMapping)
        {
        case 0:
            vTL = vTR = vy + 1.0f;
            vBL = vBR = vy;
            break;
        case 1:
            vTL = lineV(vy, pTL);
            vBL = lineV(vy, pBL);
            vTR = vTL;
            vBR = vBL;
            break;
        case 2:
            vTL = meshV(vy, pTL);
            vBL = meshV(vy, pBL);
            vTR = vTL;
            vBR = vBL;
            break;
        case 3:
        {
            // The reverse case, v from u: u from 0 to 1 with an aspect of 2 gives y0 = 0.25 and v
            // from 0.25 to 0.75.
            const float y0 = (1.0f - Ratio(uBL + uTR, a)) * 0.5f;
            vBL = vy + y0 + Ratio(uBL, a);
            vTL = vy + y0 + Ratio(uTR, a);
            vBR = vBL;
            vTR = vTL;
            break;
        }
        default:
            break;
        }
    }
    static_cast<void>(uTL);
    static_cast<void>(uBR);
    static_cast<void>(vTL);
    static_cast<void>(vBR);

    // The sign carries the bold style and the magnitude the scale, reduced by the width adjustment
    // of the automatic fit: 0.1 there leaves 90 percent.
    float scale = record.glyphScale * (1.0f - m_fitWidthAdjust) * scaleFactor;
    if ((record.styleFlags & kTextKitStyleBold) != 0)
        scale = -scale;
    // One whole number, taken from the lower left corner, is subtracted from both sides so the
    // span survives. From 2.8 to 3.1 becomes 0.8 to 1.1; a fraction per corner would give 0.8 to
    // 0.1 and flip the texture.
    const float fu = std::floor(uBL);
    const float fv = std::floor(vBL);
    const float uL = uBL - fu;
    const float uR = uTR - fu;
    const float vB = vBL - fv;
    const float vT = vTR - fv;
    record.vertexBottomLeft.texCoord1 = PackTexCoord(uL, vB, scale);
    record.vertexTopLeft.texCoord1 = PackTexCoord(uL, vT, scale);
    record.vertexTopRight.texCoord1 = PackTexCoord(uR, vT, scale);
    record.vertexBottomRight.texCoord1 = PackTexCoord(uR, vB, scale);
}
} // namespace text_kit
