// The layout stage of the mesh generation, shared by both text components:
// character placement on the pen line, line breaking and word wrapping,
// overflow handling and the automatic size search, then the output stage
// (the component's WriteTextVertices), the totals and the upload. Branches
// marked "canvas text" are where the UI text differs from the 3D text.

#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Debug.h"
#include "scripts/TextKit/TextKitArrays.h"
#include "scripts/TextKit/TextKitBase.h"
#include "scripts/TextKit/TextKitCharacterClass.h"
#include "scripts/TextKit/TextKitInlineGraphics.h"
#include "scripts/TextKit/TextKitPassCommon.h"
#include "scripts/TextKit/TextKitRebuildQueue.h"
#include "scripts/TextKit/TextKitShaderIds.h"
#include "scripts/TextKit/TextKitTextInfo.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace text_kit
{
using zembla::Array;
using zembla::Ref;
namespace cc = character_class;

using namespace pass_common;

namespace
{
constexpr int32_t kEllipsis = 0x2026;
// NotePage indexes the page records up to this bound, so the pages array must hold at least this
// many. Later pages are still counted but get no record.
constexpr int32_t kMaxPages = 16;
// Compared with the counter's value before its increment: the first 20 forced wraps go back to a
// break, and the next one gives the element up.
constexpr int32_t kMaxWrapRetries = 20;
constexpr int32_t kMaxSizePasses = 20;

// Two line ascenders count as equal within 0.00001.
bool NearlyEqual(float a, float b)
{
    return a > b - 0.00001f && a < b + 0.00001f;
}

// The character list cut to its first `length` entries.
void TrimList(const Ref<zembla::List<char16_t>>& list, int32_t length)
{
    if (list == nullptr)
        return;
    // The floor of zero ends the loop at an empty list; a negative length would otherwise go on to
    // remove entry -1.
    while (list->get_Count() > std::max(length, 0))
        list->RemoveAt(list->get_Count() - 1);
}

// The pass-local state of one layout pass.
struct PassLocals
{
    // Stays true until the pass meets a regular break point. While it is true NoteBreakPoint saves
    // a wrap point at every element, so that a word longer than the line can still be split.
    bool noBreakSeen = true;
    bool isWrapRetry = false;
    // The buffer index of the break used by the last wrap. When the saved wrap point still has
    // this index, the current line holds no newer break and wrapping there again would gain
    // nothing.
    int32_t lastWrapIndex = 0;
    // The last record that may stay when TestHeight cuts the text. TestWidth and CompleteLineAtEnd
    // keep it one record behind the element or line feed they handle.
    int32_t ellipsisTarget = 0;
    bool awaitingFirstVisible = true;
    float pageAscender = 0.0f;
    float visibleDescender = 0.0f;
    bool isVisibleDescenderFixed = false;
    float elementPadding = 0.0f;
    float boldAdvanceFactor = 1.0f;
    // The shift that centred the glyph in its fixed-width cell; FinishElement takes it off the
    // advance again, so that each cell keeps its width.
    float monoOffset = 0.0f;
    float stylePadding = 0.0f;
    float elementAscender = 0.0f;
    float elementDescender = 0.0f;
    float baseScale = 0.0f;
    float areaWidth = 0.0f;
    float areaHeight = 0.0f;
    // The last entry of the element list, -1 for an empty list. Record indices are compared with
    // it to find the end of the text.
    int32_t lastIndex = 0;
    int32_t pageIndex = 0;
    // Page mode: the buffer index of the line that a page break made begin
    // a page (0 before the first break).
    int32_t pageStartIndex = 0;
};

// How a step leaves the loop: go on with the element, go to the next buffer
// index (the step has set it), or end the pass.
enum class StepEnd
{
    GoOn,
    NextIndex,
    // Restart makes GenerateTextMesh run a new pass with the changed size, gap or text; Abandoned
    // and Finished both end the build without publishing this pass.
    Restart,
    Abandoned,
    Finished,
};
} // namespace

// The driver and the layout stage are members so that the steps share the
// text's working state; the helpers below keep the loop readable.
class TextKitLayoutPass
{
public:
    // Only references are held, so the text and the locals must outlive the pass; RunMeshPass
    // keeps both in its own frame.
    TextKitLayoutPass(TextKitBase& text, PassLocals& locals) : t(text), p(locals) {}

    TextKitBase& t;
    PassLocals& p;

    using Color32 = TextKitBase::Color32;
    using Vector2 = TextKitBase::Vector2;
    using Vector3 = TextKitBase::Vector3;

    TextKitCharacterRecord& Record(int32_t index) { return (*t.m_layoutInfo->characters)[index]; }
    TextKitLineRecord& Line() { return (*t.m_layoutInfo->lines)[t.m_currentLine]; }

    void NextLine()
    {
        // The record is made available here because Line() indexes the array without a check as
        // soon as the number has moved.
        ++t.m_currentLine;
        if (t.m_currentLine >= t.m_layoutInfo->lines->Length())
            t.GrowLineRecords(t.m_currentLine);
    }

    // S: the size halfway down toward the lower bound, at least 0.05.
    void Shrink()
    {
        // The present size did not fit, so it becomes the upper bound. With size 36 and lower
        // bound 18 the next size is 27; close to the bound the 0.05 step keeps the search moving
        // where half the distance would round back to the same grid value.
        t.m_fitUpperBound = t.m_textSize;
        t.m_textSize -= std::max((t.m_textSize - t.m_fitLowerBound) * 0.5f, 0.05f);
        t.m_textSize = std::max(t.m_textSize, t.m_fitMinSize);
        // Comes last so that the stored size lies on the grid: 20.33 gives 406.6 + 0.5, truncated
        // to 407, and so 20.35.
        Quantise();
    }

    // Q: the size on the 0.05 grid; the truncation stays in floating point.
    void Quantise() { t.m_textSize = std::trunc(t.m_textSize * 20.0f + 0.5f) / 20.0f; }

    // R: run again unless the size search has run too many passes.
    StepEnd RestartAfterSizeChange() const
    {
        // Begin has already counted the running pass, so passes 1 to 20 since the last reset may
        // ask for another and pass 21 ends the search.
        return t.m_buildPassCount > kMaxSizePasses ? StepEnd::Abandoned : StepEnd::Restart;
    }

    // A, when it applies: one more percent of width adjustment.
    bool AdjustWidth()
    {
        // The limit is a percentage and the running value a fraction: a maximum of 5 lets the
        // value climb from 0 in steps of 0.01 toward 0.05. A caller that gets false falls back to
        // a smaller size.
        if (!(t.m_fitWidthAdjust < t.m_maxWidthAdjust / 100.0f))
            return false;
        // Width steps do not use up the size search's passes. They are bounded by the adjustment
        // limit and by the pass limit in GenerateTextMesh.
        t.m_buildPassCount = 0;
        t.m_fitWidthAdjust += 0.01f;
        return true;
    }

    // The line's descender, the text's bottom and the visible descender at a
    // line's completion.
    float CloseLineDescender(int32_t count)
    {
        // The bottom extent is measured from the line's own baseline and the drop moves it into
        // layout space: -4 on a line dropped by 30 gives -34. Callers first apply any pending
        // shift of the line, because that changes the drop.
        const float lineDescender = t.m_lineBottomExtent - t.m_lineDrop;
        t.m_bottomExtent = std::min(t.m_bottomExtent, lineDescender);
        // The flag is tested before it is set, so the line that reaches a visibility limit still
        // counts and only the lines after it are left out.
        if (!p.isVisibleDescenderFixed)
            p.visibleDescender = t.m_bottomExtent;
        if (count >= t.m_visibleCharacterLimit || t.m_currentLine >= t.m_visibleLineLimit)
            p.isVisibleDescenderFixed = true;
        return lineDescender;
    }

    // The current line's record from its first to its last character.
    void FillLineRecord(int32_t last, int32_t lastVisible, float lineDescender, float s, float lengthPadding)
    {
        TextKitLineRecord& line = Line();
        const TextKitFontAsset& font = *t.m_activeTypeface;
        line.firstCharacter = t.m_lineFirstIndex;
        line.firstVisibleCharacter = t.m_lineFirstVisibleIndex;
        line.lastCharacter = last;
        line.lastVisibleCharacter = lastVisible;
        // Both ends are included: records 5 to 9 make 5 characters.
        line.characterCount = last - line.firstCharacter + 1;
        const int32_t records = t.m_layoutInfo->characters->Length();
        // The visible indices can lie outside the records or be left from an earlier line, so they
        // are clamped before they index the array.
        const int32_t firstVisible = std::clamp(t.m_lineFirstVisibleIndex, 0, records - 1);
        const int32_t lastShown = std::clamp(lastVisible, 0, records - 1);
        line.extents.min = OrvexEngine::Vector2(Record(firstVisible).bottomLeft.x, lineDescender);
        line.extents.max =
            OrvexEngine::Vector2(Record(lastShown).topRight.x, t.m_lineTopExtent - t.m_lineDrop);
        line.lineLength = line.extents.max.x - lengthPadding;
        // The last element's pen end already includes the spacing after it. That part is taken off
        // so the line ends at its glyph and not at the gap behind it.
        line.lineEnd = Record(lastShown).penEnd - s * (t.m_letterSpacing + font.regularAdvanceOffset);
        // The drop grows downward while y grows upward, hence the sign.
        line.baseline = -t.m_lineDrop;
        line.ascender = t.m_lineTopExtent - t.m_lineDrop;
        line.descender = lineDescender;
    }

    // Pushes the current line down when a taller element raised its top.
    bool LineTopMoved() const
    {
        // The first line is left out because no line lies above it. A line-height tag fixes the
        // distance whatever the elements' heights, and the line that opens a page starts at the
        // top, so neither is pushed.
        return t.m_currentLine >= 1 && !NearlyEqual(t.m_lineTopExtent, t.m_lineStartTop) &&
               t.m_tagLineHeight == 0.0f && !t.m_pageBreakPending;
    }

    // C: completes a line at a wrap; count is the first record of the next line.
    void CompleteLineAtWrap(int32_t i, float s)
    {
        // Read after TestWidth has restored the wrap point, so it is the count at the break and
        // not at the element that failed to fit. The finished line therefore ends at count - 1,
        // one less than in CompleteLineAtEnd.
        const int32_t count = t.m_laidCharacterCount;
        if (LineTopMoved())
        {
            const float delta = t.m_lineTopExtent - t.m_lineStartTop;
            t.ShiftCharactersVertically(t.m_lineFirstIndex, count, delta);
            t.m_lineDrop += delta;
            // The saved state has its own copy of the drop. Without this correction a later return
            // to the same wrap point would bring back the line's position from before the shift.
            t.m_wrapPointState.lineDrop = t.m_lineDrop;
            t.m_wrapPointState.lineStartTop = t.m_lineTopExtent;
        }
        t.m_pageBreakPending = false;
        const float lineDescender = CloseLineDescender(count);
        FillLineRecord(std::max(count - 1, 0), t.m_lineLastVisibleIndex, lineDescender, s, 0.0f);
        t.m_lineFirstIndex = count;
        // Saved before NextLine; a page break that restores this state calls NextLine itself.
        t.SaveLayoutState(t.m_lineStartState, i, count - 1);
        NextLine();
        if (t.m_tagLineHeight == 0.0f)
        {
            // The next line's first record usually has values from the attempt that ran too wide,
            // so its height above its baseline is known in advance. With a height of 30, a bottom
            // extent of -8 and no gaps, the drop grows by 38.
            const int32_t next = std::min(count, t.m_layoutInfo->characters->Length() - 1);
            const float h = Record(next).ascender - Record(next).baseline;
            t.m_lineDrop += h - t.m_lineBottomExtent + s * (t.m_lineGap + t.m_fitLineGapAdjust);
            t.m_lineStartTop = h;
        }
        else
        {
            t.m_lineDrop += t.m_tagLineHeight + p.baseScale * t.m_lineGap;
        }
        // Infinite starting values let the next line's first element set both extents through max
        // and min.
        t.m_lineTopExtent = -kInfinity;
        t.m_lineBottomExtent = kInfinity;
        // A wrapped line starts at the tag indent alone; only a line feed adds the line indent as
        // well.
        t.m_penX = t.m_indentFromTag;
        p.awaitingFirstVisible = true;
        p.lastWrapIndex = i;
    }

    // E: completes a line at a line feed or at the last character.
    void CompleteLineAtEnd(int32_t i, int32_t c, float s)
    {
        // The count has not been raised for this element yet, so it names the line's last record,
        // and the next line begins at count + 1.
        const int32_t count = t.m_laidCharacterCount;
        if (LineTopMoved())
        {
            const float delta = t.m_lineTopExtent - t.m_lineStartTop;
            t.ShiftCharactersVertically(t.m_lineFirstIndex, count, delta);
            t.m_lineDrop += delta;
        }
        t.m_pageBreakPending = false;
        const float lineDescender = CloseLineDescender(count);
        // The larger index is taken so that a line without visible characters does not get a range
        // that runs backwards.
        FillLineRecord(count, std::max(t.m_lineLastVisibleIndex, t.m_lineFirstVisibleIndex), lineDescender, s,
                       p.elementPadding * s);
        t.m_lineFirstIndex = count + 1;
        if (!t.IsCanvasText())
            t.m_cachedPreferredHeight = t.m_topExtent - t.m_bottomExtent;
        // The last character of the text opens no further line unless it is a line feed.
        if (c != kLineFeed)
            return;
        // Both states are renewed, so that neither a wrap nor a page break in the next line can go
        // back past the line feed.
        t.SaveLayoutState(t.m_lineStartState, i, count);
        t.SaveLayoutState(t.m_wrapPointState, i, count);
        NextLine();
        // The next line's height is not known yet, so the line feed's own ascender stands for it.
        // PushLineDown makes up the difference when a taller element follows.
        if (t.m_tagLineHeight == 0.0f)
            t.m_lineDrop += p.elementAscender - t.m_lineBottomExtent +
                            s * (t.m_lineGap + t.m_paragraphGap + t.m_fitLineGapAdjust);
        else
            t.m_lineDrop += t.m_tagLineHeight + p.baseScale * (t.m_lineGap + t.m_paragraphGap);
        t.m_lineTopExtent = -kInfinity;
        t.m_lineBottomExtent = kInfinity;
        t.m_lineStartTop = p.elementAscender;
        t.m_penX = t.m_lineIndentFromTag + t.m_indentFromTag;
        // If the next line does not fit in height, the text is cut after the element before the
        // line feed, at the end of this line.
        p.ellipsisTarget = count - 1;
        p.awaitingFirstVisible = true;
    }

    // L0: a taller element met in the middle of a line pushes the line down.
    void PushLineDown()
    {
        if (!LineTopMoved())
            return;
        const float delta = t.m_lineTopExtent - t.m_lineStartTop;
        t.ShiftCharactersVertically(t.m_lineFirstIndex, t.m_laidCharacterCount, delta);
        t.m_lineDrop += delta;
        // Raised to the new top so the same element cannot push the line twice. A line begun with
        // top 30 that meets an ascender of 40 drops by 10 and continues with 40.
        t.m_lineStartTop += delta;
        t.m_wrapPointState.lineDrop = t.m_lineDrop;
        t.m_wrapPointState.lineStartTop = t.m_lineStartTop;
    }

    void StopMaskingIfActive()
    {
        // The overflow branches come here for each element that does not fit, hence the test of
        // the flag first.
        if (t.m_isMaskingActive)
            t.StopMasking();
    }

    void StartMaskingIfInactive()
    {
        if (!t.m_isMaskingActive)
            t.StartMasking();
    }

    // W: the width test of a visible candidate; i may move back to a break.
    StepEnd TestWidth(int32_t& i, float s, const TextKitGlyph& g)
    {
        const int32_t count = t.m_laidCharacterCount;
        float width = p.areaWidth - t.m_tagMarginLeft - t.m_tagMarginRight;
        // A limit of -1 means that no tag has set one.
        if (t.m_tagWidthLimit != -1.0f)
            width = std::min(width, t.m_tagWidthLimit);
        Line().availableWidth = width;
        Line().leftMargin = t.m_tagMarginLeft;
        // In right-to-left text PlaceQuad has already moved the pen over the glyph, so adding the
        // advance would count it twice.
        const float advance = t.IsRightToLeft() ? 0.0f : g.xAdvance;
        // Canvas text: the pen itself, not its absolute value.
        const float pen = t.IsCanvasText() ? t.m_penX : std::fabs(t.m_penX);
        // With width 100, pen 95, a scaled advance of 8 and a width adjustment of 0.05 the element
        // reaches 102.6 and does not fit.
        if (width >= pen + s * advance * (1.0f - t.m_fitWidthAdjust))
            return StepEnd::GoOn;
        p.ellipsisTarget = count - 1;

        const bool canShrink = t.m_autoFit && t.m_textSize > t.m_fitMinSize;
        // The first element of a line is never wrapped: it would leave an empty line behind and
        // meet the same width again.
        if (t.m_wrapWords && count != t.m_lineFirstIndex)
        {
            // Without a newer break on this line, wrapping would split a word. Automatic sizing
            // therefore first tries a narrower setting, then a smaller size, and splits only when
            // neither is left.
            if (t.m_wrapPointState.previousBreakIndex == p.lastWrapIndex || p.noBreakSeen)
            {
                if (canShrink)
                {
                    if (AdjustWidth())
                        return StepEnd::Restart;
                    Shrink();
                    return RestartAfterSizeChange();
                }
                if (t.m_wrapAnywhere)
                    p.isWrapRetry = true;
                else
                    t.m_wrapAnywhere = true;
                // Once the retries are used up, i and the count stay as they are: the loop goes on
                // with the next code, which reuses this element's record.
                const int32_t retries = t.m_charWrapRetryCount++;
                if (retries >= kMaxWrapRetries)
                    return StepEnd::NextIndex;
            }
            // Layout goes back to the break. The loop's increment then continues with the code
            // after it, and the records from there on are written again.
            i = t.RestoreLayoutState(t.m_wrapPointState);
            CompleteLineAtWrap(i, s);
            return StepEnd::NextIndex;
        }

        if (canShrink)
        {
            if (AdjustWidth())
                return StepEnd::Restart;
            Shrink();
            t.m_charWrapRetryCount = 0;
            return RestartAfterSizeChange();
        }
        // Reached when the line cannot wrap here and the size cannot shrink. Modes 0, 2 and 4 let
        // the element run over the edge, the last two with masking on.
        switch (t.m_overflow)
        {
        case 0:
            StopMaskingIfActive();
            break;
        case 1:
            StopMaskingIfActive();
            // The code before i becomes the ellipsis and i the end mark: with i = 7, code 6 is
            // replaced and code 7 is zero. The element list is shortened too, because the next
            // pass takes its last index from it.
            t.m_truncated = true;
            if (count >= 1)
            {
                (*t.m_codeBuffer)[i - 1] = kEllipsis;
                (*t.m_codeBuffer)[i] = 0;
                TrimList(t.m_elementList, count);
                return StepEnd::Restart;
            }
            // There is no earlier element to turn into an ellipsis, so this one is hidden.
            Record(count).visible = false;
            t.m_laidVisibleCount = 0;
            break;
        case 2:
        case 4:
            StartMaskingIfInactive();
            break;
        case 3:
            StopMaskingIfActive();
            // Hiding does not end the line: the element still moves the pen and takes a record,
            // but WriteElement leaves it out of the visible count and range.
            Record(count).visible = false;
            break;
        default:
            break;
        }
        return StepEnd::GoOn;
    }

    // V: the vertical fit of every element.
    StepEnd TestHeight(int32_t& i, int32_t c, float descender)
    {
        // The height runs from the top of the first line to this element's descender: a top of 30
        // and a descender of -74 give 104, too much for an area of 100.
        if (!(t.m_topExtent - descender > p.areaHeight))
            return StepEnd::GoOn;
        if (t.m_autoFit)
        {
            // Line gaps are tightened before the size is touched, one unit for each pass, and only
            // once there is a second line for the gap to matter.
            if (t.m_fitLineGapAdjust > t.m_fitLineGapLimit && t.m_currentLine >= 1)
            {
                t.m_fitLineGapAdjust -= 1.0f;
                return StepEnd::Restart;
            }
            if (t.m_textSize > t.m_fitMinSize)
            {
                Shrink();
                t.m_charWrapRetryCount = 0;
                return RestartAfterSizeChange();
            }
        }
        switch (t.m_overflow)
        {
        case 0:
            StopMaskingIfActive();
            break;
        case 1:
        case 3:
            StopMaskingIfActive();
            // On the first line there is no earlier line to keep, so the whole text is dropped.
            if (t.m_currentLine < 1)
            {
                t.EmptyMesh();
                return StepEnd::Finished;
            }
            // A failed cut means the target names no usable record, as for -1. The text then
            // overflows, since restarting with unchanged codes would end here again.
            if (!t.CutCodesAfter(p.ellipsisTarget, t.m_overflow == 1))
                break;
            t.m_truncated = true;
            return StepEnd::Restart;
        case 5:
            StopMaskingIfActive();
            if (c == kLineFeed || c == kCarriageReturn)
                break;
            // The line that began this page does not fit on a page of its
            // own: another page would begin with it again (and a page tag
            // inside it would count again), so it stays here and overflows
            // its page.
            if (p.pageStartIndex > 0 && t.m_lineStartState.previousBreakIndex == p.pageStartIndex)
                break;
            // The whole line moves to the new page, not just the element that did not fit. Index 0
            // means no line has been completed yet, so there is nothing to leave on this page.
            i = t.RestoreLayoutState(t.m_lineStartState);
            if (i == 0)
            {
                t.EmptyMesh();
                return StepEnd::Finished;
            }
            // Remembered so that the test above recognises a line that already had a page to
            // itself; otherwise the same break could repeat without end.
            p.pageStartIndex = i;
            // While this is set LineTopMoved reports nothing, so the line that opens the page
            // stays at the top. Completing that line clears it.
            t.m_pageBreakPending = true;
            // Each page starts again at drop zero, so pages lie over one another in layout space;
            // the record's page number tells them apart.
            t.m_lineDrop = 0.0f;
            t.m_penX = t.m_indentFromTag;
            NextLine();
            ++t.m_currentPage;
            return StepEnd::NextIndex;
        case 2:
        case 4:
            StartMaskingIfInactive();
            break;
        default:
            break;
        }
        return StepEnd::GoOn;
    }

    // B: break points.
    void NoteBreakPoint(int32_t i, int32_t c)
    {
        // Wrap points are needed only for word wrapping and for the two overflow modes that cut
        // the text.
        if (!(t.m_wrapWords || t.m_overflow == 1 || t.m_overflow == 3))
            return;
        const int32_t count = t.m_laidCharacterCount;
        if ((c != kTab && c != kSpace) || t.m_inNoBreak)
        {
            Ref<TextKitLineBreakingTable> table = t.m_activeTypeface->get_lineBreakingTable();
            const Ref<TextKitCharacterSet> after = table != nullptr ? table->noBreakAfterCharacters : nullptr;
            const Ref<TextKitCharacterSet> before =
                table != nullptr ? table->noBreakBeforeCharacters : nullptr;
            // The next element is looked at only when there is one, both by record index and by
            // the list's own length.
            const bool hasNext = count < p.lastIndex && count + 1 < t.m_elementList->get_Count();
            // Between these codes a line may break after any element, without a space, unless the
            // font's table forbids a break after this character or before the next one.
            if (c > 0x2E80 && c < 0x9FFF && !InSet(after, c) && hasNext &&
                !InSet(before, t.m_elementList->get_Item(count + 1)))
            {
                t.SaveLayoutState(t.m_wrapPointState, i, count);
                p.noBreakSeen = false;
                t.m_wrapAnywhere = false;
            }
            else if (p.noBreakSeen || t.m_wrapAnywhere || p.isWrapRetry)
            {
                // No regular break is available, so each element becomes a possible one and a long
                // word is split where the line is full.
                t.SaveLayoutState(t.m_wrapPointState, i, count);
            }
            return;
        }
        // A space or tab is a break after itself: its record stays on the old line and the next
        // line starts with the following element. Finding one also turns off breaking inside
        // words.
        t.SaveLayoutState(t.m_wrapPointState, i, count);
        p.noBreakSeen = false;
        t.m_wrapAnywhere = false;
    }

    // Part of placement: the page records (not for line feeds and returns).
    void NotePage(int32_t c)
    {
        if (c == kLineFeed || c == kCarriageReturn || t.m_currentPage >= kMaxPages)
            return;
        const int32_t count = t.m_laidCharacterCount;
        Array<TextKitPageRecord>& pages = *t.m_layoutInfo->pages;
        TextKitPageRecord& page = pages[t.m_currentPage];
        page.ascender = p.pageAscender;
        page.descender = std::min(page.descender, p.elementDescender);
        if (t.m_currentPage == 0 && count == 0)
            page.firstCharacter = 0;
        else if (count >= 1 && Record(count - 1).page != t.m_currentPage)
        {
            // A page change shows as a different page number in the previous record. With records
            // 0 to 11 on page 0 and record 12 on page 1, the first page ends at 11 and the second
            // begins at 12.
            const int32_t previous = Record(count - 1).page;
            if (previous >= 0 && previous < kMaxPages)
                pages[previous].lastCharacter = count - 1;
            page.firstCharacter = count;
        }
        else if (count == p.lastIndex)
            page.lastCharacter = count;
    }

    // The pass's starting state: sizes, styles, colours, the pen and the
    // line, page and extent records.
    void Begin(bool canvasText, const Ref<TextKitFaceInfo>& baseFace)
    {
        // The 3D text's sizes are a tenth unless orthographic; canvas text keeps them.
        const float sizeFactor = canvasText || t.m_orthographicScale ? 1.0f : 0.1f;
        // A size of 36 on a face with point size 90 gives 0.4 for canvas text and 0.04 for 3D text
        // that is not orthographic.
        t.m_sizeScale = t.m_textSize / baseFace->pointSize * sizeFactor;
        p.baseScale = baseFace->scale * t.m_textSize / baseFace->pointSize * sizeFactor;
        // Size, style and colour are members that tags change during a pass, so each pass sets
        // them again; otherwise an unclosed tag would carry into the next pass.
        t.m_activeTextSize = t.m_textSize;
        t.m_textSizeStack.SetDefault(t.m_textSize);
        t.m_activeStyleFlags = t.m_styleFlags;
        t.m_lineAlignment = t.m_alignment;
        // Padding depends on the material and is worked out again only after a change. The masking
        // flag is read from the material at the same time.
        if (t.m_paddingDirty)
        {
            t.m_materialPadding = t.ComputeMaterialPadding();
            t.m_paddingDirty = false;
            t.m_isMaskingActive = TextKitShaderIds::UsesMasking(t.m_commonMaterial);
        }
        t.m_baselineShift = 0.0f;
        t.m_textColorBytes = Color32::op_Implicit(t.m_textColor);
        t.m_tagColor = t.m_textColorBytes;
        t.m_colorHistory.SetDefault(t.m_tagColor);
        t.m_styleHistory.Clear();
        t.ResetPenAndLines();
        t.m_tagLineHeight = 0.0f;
        t.m_laidVisibleCount = 0;
        t.m_laidSpriteCount = 0;
        t.m_lineFirstVisibleIndex = 0;
        t.m_lineLastIndex = 0;
        t.m_lineLastVisibleIndex = 0;
        t.m_currentPage = 0;
        // The extents start inside out, with the minimum large and the maximum negative, so that
        // the first visible quad sets all four sides.
        t.m_laidExtents.min = t.m_largeExtent;
        t.m_laidExtents.max = Vector2(-t.m_largeExtent.x, -t.m_largeExtent.y);
        t.m_layoutInfo->ResetLines();
        for (int32_t k = 0; k < t.m_layoutInfo->pages->Length(); ++k)
            (*t.m_layoutInfo->pages)[k] = TextKitPageRecord{};
        t.m_pageBreakPending = false;
        t.m_lineStartState = TextKitLayoutState{};
        // Saved at index 0, which TestHeight takes as the sign that no line has been completed.
        t.SaveLayoutState(t.m_lineStartState, 0, 0);
        t.m_wrapPointState = TextKitLayoutState{};
        ++t.m_buildPassCount;
        // The small allowance keeps text that exactly fills the area from failing the fit tests
        // through rounding.
        p.areaWidth = t.m_areaWidth + 0.0001f;
        p.areaHeight = t.m_areaHeight + 0.0001f;
        // The shown page counts from 1 and the records from 0: page 3 becomes index 2, and a value
        // of 0 or less shows the first page.
        p.pageIndex = std::clamp(t.m_shownPage - 1, 0, t.m_layoutInfo->pages->Length() - 1);
    }

    // One element of the code buffer (a character or an inline sprite),
    // laid out from its glyph; i is the buffer index of its code c and count
    // the record it fills.
    StepEnd LayOutElement(int32_t& i, int32_t c, int32_t count, bool canvasText,
                          const Ref<TextKitFaceInfo>& baseFace)
    {
        const bool isSprite = t.m_elementKind == 1;

        // Case styles.
        const Ref<TextKitFaceInfo> face = t.m_activeTypeface->get_faceInfo();
        // Comes before the lookup, because it can change the code, and before the scale is read
        // further down, because small capitals change m_sizeScale.
        if (!isSprite)
            c = t.ApplyCaseStyle(c, canvasText || t.m_orthographicScale ? 1.0f : 0.1f);

        // Glyph lookup, then the other case, then the replacement; a sprite
        // from the inline-graphics manager (which has warned when it has none).
        Ref<TextKitGlyph> glyph;
        bool replaced = false;
        float spriteScale = 0.0f;
        if (isSprite)
        {
            const Ref<TextKitSprite> sprite =
                t.m_inlineSprites != nullptr ? t.m_inlineSprites->GetSprite(t.m_inlineSpriteIndex) : nullptr;
            if (sprite == nullptr)
                return StepEnd::NextIndex;
            // The sprite takes the glyph's place, so one set of placement steps serves both kinds
            // of element.
            glyph = Ref<TextKitGlyph>(sprite.Get());
            c = kTextKitSpriteCharacterBase + t.m_inlineSpriteIndex;
            // Scales the sprite to the font's ascender: with base scale 0.5, ascender 80, sprite
            // height 64 and sprite scale 1 the result is 0.625, which makes it 40 high, the same
            // as the scaled ascender.
            spriteScale = sprite->height != 0.0f
                              ? p.baseScale * sprite->scale * baseFace->ascender / sprite->height
                              : 0.0f;
        }
        else if (!t.LookUpGlyphAnyCase(c, glyph))
        {
            // Canvas text: a red "X" in place of an invisible space.
            const int32_t replacement = canvasText ? 'X' : kSpace;
            if (!t.m_quietMissingGlyphs)
                Warn("Text: the font has no glyph for character " + std::to_string(c) + "; it is replaced.",
                     &t);
            // When the replacement is missing as well the element is skipped and takes no record.
            if (!t.LookUpGlyph(replacement, glyph))
                return StepEnd::NextIndex;
            c = replacement;
            replaced = true;
        }
        t.m_currentGlyph = glyph;
        const TextKitGlyph& g = *glyph;
        p.elementPadding = isSprite ? 0.0f : t.m_materialPadding;
        const float s = isSprite ? spriteScale : t.m_sizeScale;
        TextKitFontAsset& font = *t.m_activeTypeface;
        const float a = 1.0f - t.m_fitWidthAdjust;

        // The order matters: placement makes sure the record exists, the extents need its baseline
        // shift and scale, and the width test must be over before the line, page and advance are
        // settled.
        TextKitCharacterRecord& record = PlaceQuad(i, c, count, isSprite, s, a, g, font, face);
        NoteVerticalExtents(record, isSprite, s, face);
        const StepEnd width = WriteElement(i, c, count, isSprite, replaced, s, g, canvasText);
        if (width != StepEnd::GoOn)
            return width;
        return FinishElement(i, c, count, s, a, g, font, face);
    }

    // The element's record: its code, style and colour, then the pen moved
    // by kerning and monospace and the quad in layout space.
    TextKitCharacterRecord& PlaceQuad(int32_t i, int32_t c, int32_t count, bool isSprite, float s, float a,
                                      const TextKitGlyph& g, TextKitFontAsset& font,
                                      const Ref<TextKitFaceInfo>& face)
    {
        // Right to left (3D text): the pen moves back before the glyph.
        if (t.IsRightToLeft())
            t.m_penX -= a * (t.m_tagLetterSpacing + s * (font.regularAdvanceOffset + t.m_letterSpacing +
                                                         p.boldAdvanceFactor * g.xAdvance));

        // Growth comes before the reference is taken, so that the reference points into the array
        // now in use.
        if (count >= t.m_layoutInfo->characters->Length())
            TextKitArrays::GrowArray(t.m_layoutInfo->characters, count + 1);
        TextKitCharacterRecord& record = Record(count);
        record.character = static_cast<char16_t>(c & 0xFFFF);
        record.kind = isSprite ? TextKitElementKind::Sprite : TextKitElementKind::Character;
        record.textSize = t.m_activeTextSize;
        record.color = t.m_tagColor;
        record.styleFlags = t.m_activeStyleFlags;
        // CutCodesAfter uses this to find the element's place in the code buffer, which differs
        // from the record index once tags have been skipped.
        record.sourceIndex = i;
        record.visible = false;

        // Kerning against the previous record.
        if (t.m_useKerning && count >= 1 && font.get_kerningLookup() != nullptr)
        {
            Ref<TextKitKerningPair> pair;
            // The previous code comes from its record, so after a case change or a replacement the
            // pair is that of the glyphs actually laid out.
            const int32_t key = TextKitKerningPairKey::KeyOf(Record(count - 1).character, c);
            if (font.get_kerningLookup()->TryGetValue(key, &pair))
                t.m_penX += s * pair->xOffset;
        }

        // Monospace.
        if (t.m_tagFixedAdvance != 0.0f)
        {
            // Puts the glyph's middle in the middle of the cell. For a cell of 20, scale 0.5,
            // width 12 and x offset 2 the glyph's middle is at 4 and the pen moves by 6; without
            // width adjustment FinishElement adds the other 14.
            p.monoOffset = a * (t.m_tagFixedAdvance * 0.5f - s * (g.width * 0.5f + g.xOffset));
            t.m_penX += p.monoOffset;
        }
        else
        {
            p.monoOffset = 0.0f;
        }

        // Bold.
        if (((t.m_activeStyleFlags | t.m_styleFlags) & kTextKitStyleBold) != 0)
        {
            p.stylePadding = 2.0f * font.boldWeight;
            p.boldAdvanceFactor = 1.0f + font.boldAdvanceOffset * 0.01f;
        }
        else
        {
            p.stylePadding = 2.0f * font.regularWeight;
            p.boldAdvanceFactor = 1.0f;
        }

        // The quad in layout space.
        const float pad = p.elementPadding;
        // Padding and style padding widen the quad on both sides of the glyph. With pen 100, scale
        // 0.5, x offset 2, width 10, pad 4 and style pad 1 the glyph covers 101 to 106 and the
        // quad 98.5 to 108.5.
        const float sp = p.stylePadding;
        Vector3 topLeft(t.m_penX + a * s * (g.xOffset - pad - sp),
                        t.m_baselineShift + s * (pad + face->baseline + g.yOffset) - t.m_lineDrop, 0.0f);
        Vector3 bottomLeft(topLeft.x, topLeft.y - s * (2.0f * pad + g.height), 0.0f);
        Vector3 topRight(bottomLeft.x + a * s * (2.0f * sp + 2.0f * pad + g.width), topLeft.y, 0.0f);
        Vector3 bottomRight(topRight.x, bottomLeft.y, 0.0f);
        if (((t.m_activeStyleFlags | t.m_styleFlags) & kTextKitStyleItalic) != 0)
        {
            // The slant leans the quad about the baseline. With slant 30, scale 1, y offset 20,
            // height 25 and no padding the top moves right by 6 and the bottom left by 1.5.
            const float slant = static_cast<float>(font.italicSlant) * 0.01f;
            const Vector3 top(slant * s * (sp + pad + g.yOffset), 0.0f, 0.0f);
            const Vector3 bottom(slant * s * (g.yOffset - g.height - pad - sp), 0.0f, 0.0f);
            topLeft = topLeft + top;
            topRight = topRight + top;
            bottomLeft = bottomLeft + bottom;
            bottomRight = bottomRight + bottom;
        }
        record.topLeft = topLeft;
        record.bottomLeft = bottomLeft;
        record.topRight = topRight;
        record.bottomRight = bottomRight;
        record.glyphScale = s;
        record.penStart = t.m_penX;
        record.baseline = t.m_baselineShift - t.m_lineDrop;
        record.glyphAspect = g.height != 0.0f ? g.width / g.height : 0.0f;
        return record;
    }

    // Ascender and descender: a sprite's are the font's at the base scale.
    void NoteVerticalExtents(TextKitCharacterRecord& record, bool isSprite, float s,
                             const Ref<TextKitFaceInfo>& face)
    {
        const float e = isSprite ? p.baseScale : s;
        p.elementAscender = t.m_baselineShift + face->ascender * e;
        record.ascender = p.elementAscender - t.m_lineDrop;
        const float lineTopBefore = t.m_lineTopExtent;
        t.m_lineTopExtent = std::max(t.m_lineTopExtent, p.elementAscender);
        p.elementDescender = t.m_baselineShift + face->descender * e;
        record.descender = p.elementDescender - t.m_lineDrop;
        const float lineBottomBefore = t.m_lineBottomExtent;
        t.m_lineBottomExtent = std::min(t.m_lineBottomExtent, p.elementDescender);
        if ((t.m_activeStyleFlags & (kTextKitStyleSuperscript | kTextKitStyleSubscript)) != 0 &&
            face->subscriptScale != 0.0f)
        {
            // Dividing by the subscript scale gives the height of the full-size font: 15 above the
            // shifted baseline at a scale of 0.5 counts as 30. The line thus keeps room for normal
            // text even when it holds only raised or lowered characters.
            const float x = (p.elementAscender - t.m_baselineShift) / face->subscriptScale;
            p.elementAscender = lineTopBefore;
            t.m_lineTopExtent = std::max(t.m_lineTopExtent, x);
            const float y = (p.elementDescender - t.m_baselineShift) / face->subscriptScale;
            p.elementDescender = lineBottomBefore;
            t.m_lineBottomExtent = std::min(t.m_lineBottomExtent, y);
        }
        // Only the first line can set the text's top, which is the fixed point TestHeight measures
        // from.
        if (t.m_currentLine == 0)
            t.m_topExtent = std::max(t.m_topExtent, p.elementAscender);
        // A drop of zero marks the first line of a page, whose tallest element gives the page's
        // ascender.
        if (t.m_lineDrop == 0.0f)
            p.pageAscender = std::max(p.pageAscender, p.elementAscender);
    }

    // Visibility class, the width test and the vertices.
    StepEnd WriteElement(int32_t& i, int32_t c, int32_t count, bool isSprite, bool replaced, float s,
                         const TextKitGlyph& g, bool canvasText)
    {
        const bool isTab = c == kTab;
        // White space other than tabs skips the width test, so spaces at the end of a line may
        // hang over the edge without causing a wrap.
        if (!isTab && !isSprite && cc::IsWhiteSpace(c))
        {
            if (cc::IsSeparator(c))
            {
                ++Line().spaceCount;
                ++t.m_layoutInfo->spaceCount;
            }
        }
        else
        {
            // Set before the width test, because some overflow modes clear it again there and the
            // count below relies on what is left.
            Record(count).visible = true;
            const StepEnd width = TestWidth(i, s, g);
            if (width == StepEnd::NextIndex || width == StepEnd::Restart || width == StepEnd::Abandoned)
                return width;
            if (!isTab)
            {
                Color32 vertexColor = t.m_ignoreColorTags ? t.m_textColorBytes : t.m_tagColor;
                if (canvasText && replaced)
                    vertexColor = Color32(255, 0, 0, 255);
                if (isSprite)
                    t.RecordSpriteVertices(vertexColor);
                else
                    t.RecordGlyphVertices(vertexColor, p.elementPadding, p.stylePadding);
            }
            else
            {
                // A tab is tested for width like a visible element but draws nothing. It still
                // extends the line's visible range and counts as a space.
                Record(count).visible = false;
                t.m_lineLastVisibleIndex = count;
                ++Line().spaceCount;
                ++t.m_layoutInfo->spaceCount;
            }
            if (Record(count).visible)
            {
                if (p.awaitingFirstVisible)
                {
                    t.m_lineFirstVisibleIndex = count;
                    p.awaitingFirstVisible = false;
                }
                // Sprites are counted apart from glyphs; RunMeshPass clears the mesh only when
                // both counts are zero.
                if (isSprite)
                    ++t.m_laidSpriteCount;
                else
                    ++t.m_laidVisibleCount;
                t.m_lineLastVisibleIndex = count;
            }
        }
        return StepEnd::GoOn;
    }

    // Line and page, the vertical fit, the advance, the line end, the mesh
    // extents, the page records and the break points.
    StepEnd FinishElement(int32_t& i, int32_t c, int32_t count, float s, float a, const TextKitGlyph& g,
                          const TextKitFontAsset& font, const Ref<TextKitFaceInfo>& face)
    {
        const bool isTab = c == kTab;
        PushLineDown();
        // Written only now, because the width test may have sent the element to the next line.
        // CompleteLineAtEnd may change the current line later, so a line feed keeps the number of
        // the line it ends.
        Record(count).line = t.m_currentLine;
        Record(count).page = t.m_currentPage;
        // A line feed, return or ellipsis leaves the line's alignment as its text set it, unless
        // the line's record counts one character.
        if (!((c == kLineFeed || c == kCarriageReturn || c == kEllipsis) && Line().characterCount != 1))
            Line().alignment = t.m_lineAlignment;

        // Vertical fit.
        const StepEnd height = TestHeight(i, c, Record(count).descender);
        if (height != StepEnd::GoOn)
            return height;

        // Advance.
        if (!isTab)
        {
            if (t.m_tagFixedAdvance != 0.0f)
                t.m_penX += a * (t.m_tagLetterSpacing + t.m_tagFixedAdvance - p.monoOffset +
                                 s * (t.m_letterSpacing + font.regularAdvanceOffset));
            else if (!t.IsRightToLeft())
                t.m_penX += a * (t.m_tagLetterSpacing + s * (font.regularAdvanceOffset + t.m_letterSpacing +
                                                             p.boldAdvanceFactor * g.xAdvance));
        }
        else
        {
            // A tab adds a fixed distance to the pen and does not align to tab stops.
            t.m_penX += s * face->tabWidth;
        }
        // Stored before a carriage return moves the pen back to the indent, so the record keeps
        // where the element really ended.
        Record(count).penEnd = t.m_penX;
        if (c == kCarriageReturn)
            t.m_penX = t.m_indentFromTag;

        // Line end.
        if (c == kLineFeed || count == p.lastIndex)
            CompleteLineAtEnd(i, c, s);

        // Mesh extents and pages.
        const TextKitCharacterRecord& laid = Record(count);
        if (laid.visible)
        {
            t.m_laidExtents.min = Vector2(std::min(t.m_laidExtents.min.x, laid.bottomLeft.x),
                                          std::min(t.m_laidExtents.min.y, laid.bottomLeft.y));
            t.m_laidExtents.max = Vector2(std::max(t.m_laidExtents.max.x, laid.topRight.x),
                                          std::max(t.m_laidExtents.max.y, laid.topRight.y));
        }
        NotePage(c);

        // Follows the advance, so that a return to this break finds the pen behind the element.
        NoteBreakPoint(i, c);
        // Only an element that gets this far keeps its record. After an early exit the count is
        // unchanged and the next element writes over it.
        ++t.m_laidCharacterCount;
        return StepEnd::GoOn;
    }

    // The totals, then the mesh upload (canvas text: to its canvas renderer).
    TextKitBase::PassEnd Publish(bool canvasText)
    {
        TextKitTextInfo& info = *t.m_layoutInfo;
        const int32_t laid = t.m_laidCharacterCount;
        info.characterCount = static_cast<int16_t>(laid);
        // Taken from the last record and not from the current line, because a line feed at the end
        // opens a line without records: "ab" and a line feed make one line.
        info.lineCount = laid >= 1 ? static_cast<int16_t>(Record(laid - 1).line + 1) : 0;
        info.wordCount = info.wordCount != 0 && laid >= 1 ? static_cast<int16_t>(info.wordCount) : 1;
        info.pageCount = t.m_currentPage + 1;
        if (canvasText)
            info.spriteCount = t.m_inlineSpriteCount;
        TextKitMeshBuffers& buffers = (*info.meshes)[0];
        const bool meshAlive = !OrvexEngine::Object::op_Equality(buffers.mesh.Get(), nullptr);
        // Canvas text keeping its arrays: the mesh is left as it is.
        if (canvasText && t.m_outputMode != 0)
            return TextKitBase::PassEnd::Finished;
        // In the other modes the 3D text's arrays are filled but the mesh keeps its contents; the
        // bounds and the change event below still follow.
        if (t.m_outputMode == 0 && meshAlive)
        {
            if (!canvasText)
                buffers.mesh->MarkDynamic();
            // Triangles are not sent: each quad's indices are fixed and were uploaded when the
            // buffers were built or grown.
            buffers.mesh->set_vertices(buffers.vertices);
            buffers.mesh->set_uv(buffers.texCoords0);
            buffers.mesh->set_uv2(buffers.texCoords1);
            buffers.mesh->set_colors32(buffers.colors);
        }
        if (meshAlive)
            buffers.mesh->RecalculateBounds();
        // Canvas text: to its canvas renderer and the sprites to theirs, no event.
        if (canvasText)
            t.PresentCanvasMesh();
        else
            TextKitEvents::RaiseTextChanged(Ref<OrvexEngine::Object>(&t));
        return TextKitBase::PassEnd::Finished;
    }
};

// Edits the code buffer in place, so the passes that follow lay out the shortened text. False
// means nothing was changed.
bool TextKitBase::CutCodesAfter(int32_t recordIndex, bool withEllipsis)
{
    if (m_layoutInfo == nullptr || m_layoutInfo->characters == nullptr || m_codeBuffer == nullptr)
        return false;
    if (recordIndex < 0 || recordIndex >= m_layoutInfo->characters->Length())
        return false;
    const int32_t source = (*m_layoutInfo->characters)[recordIndex].sourceIndex;
    if (source < 0 || source + 1 >= m_codeBuffer->Length())
        return false;
    // The ellipsis replaces the record's own code; without it that code stays. For record 4 at
    // buffer index 6, code 6 becomes the ellipsis, code 7 the end mark, and the list keeps 5
    // entries.
    if (withEllipsis)
        (*m_codeBuffer)[source] = kEllipsis;
    (*m_codeBuffer)[source + 1] = 0;
    TrimList(m_elementList, recordIndex + 1);
    return true;
}

void TextKitBase::ResetPenAndLines()
{
    m_lineDrop = 0.0f;
    m_tagLetterSpacing = 0.0f;
    m_tagFixedAdvance = 0.0f;
    m_penX = 0.0f;
    m_lineIndentFromTag = 0.0f;
    m_indentFromTag = 0.0f;
    m_indentHistory.SetDefault(0.0f);
    m_inNoParse = false;
    m_laidCharacterCount = 0;
    m_lineFirstIndex = 0;
    m_currentLine = 0;
    m_lineTopExtent = -kInfinity;
    m_lineBottomExtent = kInfinity;
    m_tagMarginLeft = 0.0f;
    m_tagMarginRight = 0.0f;
    m_tagWidthLimit = -1.0f;
    // Both start at zero, not at infinity, so the text's top never lies below the first baseline
    // nor its bottom above it.
    m_topExtent = 0.0f;
    m_bottomExtent = 0.0f;
}

int32_t TextKitBase::ApplyCaseStyle(int32_t c, float scaleFactor)
{
    const int32_t style = m_activeStyleFlags;
    // Uppercase wins over lowercase, and both over small capitals. They look only at the active
    // flags, while small capitals also follow the component's own style.
    if ((style & kTextKitStyleUppercase) != 0)
        return cc::IsLower(c) ? cc::ToUpper(c) : c;
    if ((style & kTextKitStyleLowercase) != 0)
        return cc::IsUpper(c) ? cc::ToLower(c) : c;
    if (((style | m_styleFlags) & kTextKitStyleSmallCaps) == 0)
        return c;
    const Ref<TextKitFaceInfo> face = m_activeTypeface->get_faceInfo();
    float size = m_activeTextSize;
    if ((style & (kTextKitStyleSuperscript | kTextKitStyleSubscript)) != 0 && face->subscriptScale > 0.0f)
        size *= face->subscriptScale;
    if (cc::IsLower(c))
    {
        // Small capitals draw a lower-case letter as a capital at 0.8 of the size: with face scale
        // 1, size 40, point size 80 and factor 1 it gets 0.4, a true capital 0.5.
        m_sizeScale = scaleFactor * face->scale * size * 0.8f / face->pointSize;
        return cc::ToUpper(c);
    }
    // Written for every other character too, or it would keep the reduced scale of a small letter
    // before it.
    m_sizeScale = scaleFactor * face->scale * size / face->pointSize;
    return c;
}

bool TextKitBase::LookUpGlyph(int32_t c, Ref<TextKitGlyph>& glyph)
{
    const Ref<TextKitFontAsset::GlyphLookup> lookup = m_activeTypeface->get_glyphLookup();
    return lookup != nullptr && lookup->TryGetValue(c, &glyph);
}

bool TextKitBase::LookUpGlyphAnyCase(int32_t& c, Ref<TextKitGlyph>& glyph)
{
    if (LookUpGlyph(c, glyph))
        return true;
    // The code is changed only when the other case has a glyph; on failure the caller still has
    // the original for its warning.
    const int32_t other = cc::IsLower(c) ? cc::ToUpper(c) : cc::IsUpper(c) ? cc::ToLower(c) : c;
    if (other == c || !LookUpGlyph(other, glyph))
        return false;
    c = other;
    return true;
}

void TextKitBase::GenerateTextMesh()
{
    for (int32_t passes = 1;; ++passes)
    {
        if (RunMeshPass() != PassEnd::Restart)
            return;
        // This limit is separate from the size search's, which width steps reset and which
        // restarts for line gaps or a cut text do not check.
        if (passes >= kMaxPassesPerBuild)
        {
            Warn("Text: the layout did not settle within " + std::to_string(kMaxPassesPerBuild) +
                     " passes; the last pass is kept.",
                 this);
            return;
        }
    }
}

TextKitBase::PassEnd TextKitBase::RunMeshPass()
{
    // ---- entry ----
    if (m_typeface == nullptr || m_typeface->get_glyphLookup() == nullptr)
    {
        Warn("Text: no font asset with built glyph lookups; text object " + std::to_string(GetInstanceID()),
             this);
        return PassEnd::Finished;
    }
    if (m_layoutInfo == nullptr)
        return PassEnd::Finished;
    // Comes before the test for empty text, so that an empty text also reports zero counts.
    m_layoutInfo->ResetCounts();
    if (m_codeBuffer == nullptr || m_codeBuffer->Length() == 0 || (*m_codeBuffer)[0] == 0)
    {
        EmptyMesh();
        m_cachedPreferredWidth = 0.0f;
        m_cachedPreferredHeight = 0.0f;
        return PassEnd::Finished;
    }

    // ---- initialisation ----
    const bool canvasText = IsCanvasText();
    // These start afresh in each pass, while the size, its bounds, the width and gap adjustments
    // and the wrap flags are members and carry the search from one pass to the next.
    PassLocals locals;
    TextKitLayoutPass pass(*this, locals);
    m_activeTypeface = m_typeface;
    m_activeMaterial = m_commonMaterial;
    locals.lastIndex = (m_elementList != nullptr ? m_elementList->get_Count() : 0) - 1;
    const Ref<TextKitFaceInfo> baseFace = m_typeface->get_faceInfo();
    pass.Begin(canvasText, baseFace);

    // ---- layout loop ----
    Ref<Array<int32_t>> buffer = m_codeBuffer;
    // A zero ends the text; the array may be longer than its contents.
    for (int32_t i = 0; i < buffer->Length() && (*buffer)[i] != 0; ++i)
    {
        int32_t c = (*buffer)[i];
        const int32_t count = m_laidCharacterCount;
        m_elementKind = 0;
        if (c == '<' && m_parseTags)
        {
            m_scanningText = true;
            int32_t end = i;
            const bool parsed = ParseRichTextTag(buffer, i + 1, &end);
            m_scanningText = false;
            if (parsed)
            {
                // i moves to the tag's last code and the loop's increment steps past it. If
                // parsing fails, the bracket is laid out as an ordinary character.
                i = end;
                // Only the canvas text lays out a sprite element; the 3D text
                // skips it, as it skips every other tag.
                if (!canvasText || m_elementKind != 1)
                    continue;
            }
        }
        const StepEnd step = pass.LayOutElement(i, c, count, canvasText, baseFace);
        if (step == StepEnd::NextIndex)
            continue;
        if (step == StepEnd::Restart)
            return PassEnd::Restart;
        if (step == StepEnd::Abandoned)
            return PassEnd::Abandoned;
        if (step == StepEnd::Finished)
            return PassEnd::Finished;
    }

    // ---- after the loop ----
    if (m_autoFit && m_fitUpperBound - m_fitLowerBound > 0.051f && m_textSize < m_fitMaxSize &&
        !m_wrapAnywhere && (canvasText || !ContainerHasDefaultSize()))
    {
        // The size fits, so it becomes the lower bound and the search goes halfway up: 20 with an
        // upper bound of 40 tries 30. It stops once the bounds are about one 0.05 grid step apart.
        m_fitLowerBound = m_textSize;
        m_textSize += std::max((m_fitUpperBound - m_textSize) * 0.5f, 0.05f);
        m_textSize = std::min(m_textSize, m_fitMaxSize);
        pass.Quantise();
        m_wrapAnywhere = false;
        return pass.RestartAfterSizeChange() == StepEnd::Restart ? PassEnd::Restart : PassEnd::Abandoned;
    }
    m_wrapAnywhere = false;

    OrvexEngine::GameObject* owner = get_gameObject();
    if (owner == nullptr || !owner->get_activeInHierarchy())
        return PassEnd::Finished;
    // Text of nothing but white space has records but no quads, so the mesh is emptied.
    if (m_laidVisibleCount == 0 && m_laidSpriteCount == 0)
    {
        EmptyMesh();
        return PassEnd::Finished;
    }

    // Runs on the settled layout and before Publish, which uploads the vertex arrays and reads the
    // word count.
    WriteTextVertices(LayoutOutcome{locals.visibleDescender, locals.pageIndex});

    return pass.Publish(canvasText);
}
} // namespace text_kit
