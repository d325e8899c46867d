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
constexpr int32_t kMaxPages = 16;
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
    while (list->get_Count() > std::max(length, 0))
        list->RemoveAt(list->get_Count() - 1);
}

// The pass-local state of one layout pass.
struct PassLocals
{
    bool noBreakSeen = true;
    bool isWrapRetry = false;
    int32_t lastWrapIndex = 0;
    int32_t ellipsisTarget = 0;
    bool awaitingFirstVisible = true;
    float pageAscender = 0.0f;
    float visibleDescender = 0.0f;
    bool isVisibleDescenderFixed = false;
    float elementPadding = 0.0f;
    float boldAdvanceFactor = 1.0f;
    float monoOffset = 0.0f;
    float stylePadding = 0.0f;
    float elementAscender = 0.0f;
    float elementDescender = 0.0f;
    float baseScale = 0.0f;
    float areaWidth = 0.0f;
    float areaHeight = 0.0f;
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
    TextKitLayoutPass(TextKitBase& text, PassLocals& locals) : t(text), p(locals) {}

    TextKitBase& t;
    PassLocals& p;

    TextKitCharacterRecord& Record(int32_t index) { return (*t.m_layoutInfo->characters)[index]; }
    TextKitLineRecord& Line() { return (*t.m_layoutInfo->lines)[t.m_currentLine]; }

    void NextLine()
    {
        ++t.m_currentLine;
        if (t.m_currentLine >= t.m_layoutInfo->lines->Length())
            t.GrowLineRecords(t.m_currentLine);
    }

    // S: the size halfway down toward the lower bound, at least 0.05.
    void Shrink()
    {
        t.m_fitUpperBound = t.m_textSize;
        t.m_textSize -= std::max((t.m_textSize - t.m_fitLowerBound) * 0.5f, 0.05f);
        t.m_textSize = std::max(t.m_textSize, t.m_fitMinSize);
        Quantise();
    }

    // Q: the size on the 0.05 grid; the truncation stays in floating point.
    void Quantise() { t.m_textSize = std::trunc(t.m_textSize * 20.0f + 0.5f) / 20.0f; }

    // R: run again unless the size search has run too many passes.
    StepEnd RestartAfterSizeChange() const
    {
        return t.m_buildPassCount > kMaxSizePasses ? StepEnd::Abandoned : StepEnd::Restart;
    }

    // A, when it applies: one more percent of width adjustment.
    bool AdjustWidth()
    {
        if (!(t.m_fitWidthAdjust < t.m_maxWidthAdjust / 100.0f))
            return false;
        t.m_buildPassCount = 0;
        t.m_fitWidthAdjust += 0.01f;
        return true;
    }

    // The line's descender, the text's bottom and the visible descender at a
    // line's completion.
    float CloseLineDescender(int32_t count)
    {
        const float lineDescender = t.m_lineBottomExtent - t.m_lineDrop;
        t.m_bottomExtent = std::min(t.m_bottomExtent, lineDescender);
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
        line.characterCount = last - line.firstCharacter + 1;
        const int32_t records = t.m_layoutInfo->characters->Length();
        const int32_t firstVisible = std::clamp(t.m_lineFirstVisibleIndex, 0, records - 1);
        const int32_t lastShown = std::clamp(lastVisible, 0, records - 1);
        line.extents.min = OrvexEngine::Vector2(Record(firstVisible).bottomLeft.x, lineDescender);
        line.extents.max =
            OrvexEngine::Vector2(Record(lastShown).topRight.x, t.m_lineTopExtent - t.m_lineDrop);
        line.lineLength = line.extents.max.x - lengthPadding;
        line.lineEnd = Record(lastShown).penEnd - s * (t.m_letterSpacing + font.regularAdvanceOffset);
        line.baseline = -t.m_lineDrop;
        line.ascender = t.m_lineTopExtent - t.m_lineDrop;
        line.descender = lineDescender;
    }

    // Pushes the current line down when a taller element raised its top.
    bool LineTopMoved() const
    {
        return t.m_currentLine >= 1 && !NearlyEqual(t.m_lineTopExtent, t.m_lineStartTop) &&
               t.m_tagLineHeight == 0.0f && !t.m_pageBreakPending;
    }

    // C: completes a line at a wrap; count is the first record of the next line.
    void CompleteLineAtWrap(int32_t i, float s)
    {
        const int32_t count = t.m_laidCharacterCount;
        if (LineTopMoved())
        {
            const float delta = t.m_lineTopExtent - t.m_lineStartTop;
            t.ShiftCharactersVertically(t.m_lineFirstIndex, count, delta);
            t.m_lineDrop += delta;
            t.m_wrapPointState.lineDrop = t.m_lineDrop;
            t.m_wrapPointState.lineStartTop = t.m_lineTopExtent;
        }
        t.m_pageBreakPending = false;
        const float lineDescender = CloseLineDescender(count);
        FillLineRecord(std::max(count - 1, 0), t.m_lineLastVisibleIndex, lineDescender, s, 0.0f);
        t.m_lineFirstIndex = count;
        t.SaveLayoutState(t.m_lineStartState, i, count - 1);
        NextLine();
        if (t.m_tagLineHeight == 0.0f)
        {
            const int32_t next = std::min(count, t.m_layoutInfo->characters->Length() - 1);
            const float h = Record(next).ascender - Record(next).baseline;
            t.m_lineDrop += h - t.m_lineBottomExtent + s * (t.m_lineGap + t.m_fitLineGapAdjust);
            t.m_lineStartTop = h;
        }
        else
        {
            t.m_lineDrop += t.m_tagLineHeight + p.baseScale * t.m_lineGap;
        }
        t.m_lineTopExtent = -kInfinity;
        t.m_lineBottomExtent = kInfinity;
        t.m_penX = t.m_indentFromTag;
        p.awaitingFirstVisible = true;
        p.lastWrapIndex = i;
    }

    // E: completes a line at a line feed or at the last character.
    void CompleteLineAtEnd(int32_t i, int32_t c, float s)
    {
        const int32_t count = t.m_laidCharacterCount;
        if (LineTopMoved())
        {
            const float delta = t.m_lineTopExtent - t.m_lineStartTop;
            t.ShiftCharactersVertically(t.m_lineFirstIndex, count, delta);
            t.m_lineDrop += delta;
        }
        t.m_pageBreakPending = false;
        const float lineDescender = CloseLineDescender(count);
        FillLineRecord(count, std::max(t.m_lineLastVisibleIndex, t.m_lineFirstVisibleIndex), lineDescender, s,
                       p.elementPadding * s);
        t.m_lineFirstIndex = count + 1;
        if (!t.IsCanvasText())
            t.m_cachedPreferredHeight = t.m_topExtent - t.m_bottomExtent;
        if (c != kLineFeed)
            return;
        t.SaveLayoutState(t.m_lineStartState, i, count);
        t.SaveLayoutState(t.m_wrapPointState, i, count);
        NextLine();
        if (t.m_tagLineHeight == 0.0f)
            t.m_lineDrop += p.elementAscender - t.m_lineBottomExtent +
                            s * (t.m_lineGap + t.m_paragraphGap + t.m_fitLineGapAdjust);
        else
            t.m_lineDrop += t.m_tagLineHeight + p.baseScale * (t.m_lineGap + t.m_paragraphGap);
        t.m_lineTopExtent = -kInfinity;
        t.m_lineBottomExtent = kInfinity;
        t.m_lineStartTop = p.elementAscender;
        t.m_penX = t.m_lineIndentFromTag + t.m_indentFromTag;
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
        t.m_lineStartTop += delta;
        t.m_wrapPointState.lineDrop = t.m_lineDrop;
        t.m_wrapPointState.lineStartTop = t.m_lineStartTop;
    }

    void StopMaskingIfActive()
    {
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
        if (t.m_tagWidthLimit != -1.0f)
            width = std::min(width, t.m_tagWidthLimit);
        Line().availableWidth = width;
        Line().leftMargin = t.m_tagMarginLeft;
        const float advance = t.IsRightToLeft() ? 0.0f : g.xAdvance;
        // Canvas text: the pen itself, not its absolute value.
        const float pen = t.IsCanvasText() ? t.m_penX : std::fabs(t.m_penX);
        if (width >= pen + s * advance * (1.0f - t.m_fitWidthAdjust))
            return StepEnd::GoOn;
        p.ellipsisTarget = count - 1;

        const bool canShrink = t.m_autoFit && t.m_textSize > t.m_fitMinSize;
        if (t.m_wrapWords && count != t.m_lineFirstIndex)
        {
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
                const int32_t retries = t.m_charWrapRetryCount++;
                if (retries >= kMaxWrapRetries)
                    return StepEnd::NextIndex;
            }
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
        switch (t.m_overflow)
        {
        case 0:
            StopMaskingIfActive();
            break;
        case 1:
            StopMaskingIfActive();
            t.m_truncated = true;
            if (count >= 1)
            {
                (*t.m_codeBuffer)[i - 1] = kEllipsis;
                (*t.m_codeBuffer)[i] = 0;
                TrimList(t.m_elementList, count);
                return StepEnd::Restart;
            }
            Record(count).visible = false;
            t.m_laidVisibleCount = 0;
            break;
        case 2:
        case 4:
            StartMaskingIfInactive();
            break;
        case 3:
            StopMaskingIfActive();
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
        if (!(t.m_topExtent - descender > p.areaHeight))
            return StepEnd::GoOn;
        if (t.m_autoFit)
        {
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
            if (t.m_currentLine < 1)
            {
                t.EmptyMesh();
                return StepEnd::Finished;
            }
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
            i = t.RestoreLayoutState(t.m_lineStartState);
            if (i == 0)
            {
                t.EmptyMesh();
                return StepEnd::Finished;
            }
            p.pageStartIndex = i;
            t.m_pageBreakPending = true;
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
        if (!(t.m_wrapWords || t.m_overflow == 1 || t.m_overflow == 3))
            return;
        const int32_t count = t.m_laidCharacterCount;
        if ((c != kTab && c != kSpace) || t.m_inNoBreak)
        {
            Ref<TextKitLineBreakingTable> table = t.m_activeTypeface->get_lineBreakingTable();
            const Ref<TextKitCharacterSet> after = table != nullptr ? table->noBreakAfterCharacters : nullptr;
            const Ref<TextKitCharacterSet> before =
                table != nullptr ? table->noBreakBeforeCharacters : nullptr;
            const bool hasNext = count < p.lastIndex && count + 1 < t.m_elementList->get_Count();
            if (c > 0x2E80 && c < 0x9FFF && !InSet(after, c) && hasNext &&
                !InSet(before, t.m_elementList->get_Item(count + 1)))
            {
                t.SaveLayoutState(t.m_wrapPointState, i, count);
                p.noBreakSeen = false;
                t.m_wrapAnywhere = false;
            }
            else if (p.noBreakSeen || t.m_wrapAnywhere || p.isWrapRetry)
            {
                t.SaveLayoutState(t.m_wrapPointState, i, count);
            }
            return;
        }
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
            const int32_t previous = Record(count - 1).page;
            if (previous >= 0 && previous < kMaxPages)
                pages[previous].lastCharacter = count - 1;
            page.firstCharacter = count;
        }
        else if (count == p.lastIndex)
            page.lastCharacter = count;
    }
};

bool TextKitBase::CutCodesAfter(int32_t recordIndex, bool withEllipsis)
{
    if (m_layoutInfo == nullptr || m_layoutInfo->characters == nullptr || m_codeBuffer == nullptr)
        return false;
    if (recordIndex < 0 || recordIndex >= m_layoutInfo->characters->Length())
        return false;
    const int32_t source = (*m_layoutInfo->characters)[recordIndex].sourceIndex;
    if (source < 0 || source + 1 >= m_codeBuffer->Length())
        return false;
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
    m_topExtent = 0.0f;
    m_bottomExtent = 0.0f;
}

int32_t TextKitBase::ApplyCaseStyle(int32_t c, float scaleFactor)
{
    const int32_t style = m_activeStyleFlags;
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
        m_sizeScale = scaleFactor * face->scale * size * 0.8f / face->pointSize;
        return cc::ToUpper(c);
    }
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
    PassLocals locals;
    TextKitLayoutPass pass(*this, locals);
    m_activeTypeface = m_typeface;
    m_activeMaterial = m_commonMaterial;
    locals.lastIndex = (m_elementList != nullptr ? m_elementList->get_Count() : 0) - 1;
    const Ref<TextKitFaceInfo> baseFace = m_typeface->get_faceInfo();
    // The 3D text's sizes are a tenth unless orthographic; canvas text keeps them.
    const float sizeFactor = canvasText || m_orthographicScale ? 1.0f : 0.1f;
    m_sizeScale = m_textSize / baseFace->pointSize * sizeFactor;
    locals.baseScale = baseFace->scale * m_textSize / baseFace->pointSize * sizeFactor;
    m_activeTextSize = m_textSize;
    m_textSizeStack.SetDefault(m_textSize);
    m_activeStyleFlags = m_styleFlags;
    m_lineAlignment = m_alignment;
    if (m_paddingDirty)
    {
        m_materialPadding = ComputeMaterialPadding();
        m_paddingDirty = false;
        m_isMaskingActive = TextKitShaderIds::UsesMasking(m_commonMaterial);
    }
    m_baselineShift = 0.0f;
    m_textColorBytes = Color32::op_Implicit(m_textColor);
    m_tagColor = m_textColorBytes;
    m_colorHistory.SetDefault(m_tagColor);
    m_styleHistory.Clear();
    ResetPenAndLines();
    m_tagLineHeight = 0.0f;
    m_laidVisibleCount = 0;
    m_laidSpriteCount = 0;
    m_lineFirstVisibleIndex = 0;
    m_lineLastIndex = 0;
    m_lineLastVisibleIndex = 0;
    m_currentPage = 0;
    m_laidExtents.min = m_largeExtent;
    m_laidExtents.max = Vector2(-m_largeExtent.x, -m_largeExtent.y);
    m_layoutInfo->ResetLines();
    for (int32_t k = 0; k < m_layoutInfo->pages->Length(); ++k)
        (*m_layoutInfo->pages)[k] = TextKitPageRecord{};
    m_pageBreakPending = false;
    m_lineStartState = TextKitLayoutState{};
    SaveLayoutState(m_lineStartState, 0, 0);
    m_wrapPointState = TextKitLayoutState{};
    ++m_buildPassCount;
    locals.areaWidth = m_areaWidth + 0.0001f;
    locals.areaHeight = m_areaHeight + 0.0001f;
    locals.pageIndex = std::clamp(m_shownPage - 1, 0, m_layoutInfo->pages->Length() - 1);

    // ---- layout loop ----
    Ref<Array<int32_t>> buffer = m_codeBuffer;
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
                i = end;
                // Only the canvas text lays out a sprite element; the 3D text
                // skips it, as it skips every other tag.
                if (!canvasText || m_elementKind != 1)
                    continue;
            }
        }
        const bool isSprite = m_elementKind == 1;

        // Case styles.
        const Ref<TextKitFaceInfo> face = m_activeTypeface->get_faceInfo();
        if (!isSprite)
            c = ApplyCaseStyle(c, canvasText || m_orthographicScale ? 1.0f : 0.1f);

        // Glyph lookup, then the other case, then the replacement; a sprite
        // from the inline-graphics manager (which has warned when it has none).
        Ref<TextKitGlyph> glyph;
        bool replaced = false;
        float spriteScale = 0.0f;
        if (isSprite)
        {
            const Ref<TextKitSprite> sprite =
                m_inlineSprites != nullptr ? m_inlineSprites->GetSprite(m_inlineSpriteIndex) : nullptr;
            if (sprite == nullptr)
                continue;
            glyph = Ref<TextKitGlyph>(sprite.Get());
            c = kTextKitSpriteCharacterBase + m_inlineSpriteIndex;
            spriteScale = sprite->height != 0.0f
                              ? locals.baseScale * sprite->scale * baseFace->ascender / sprite->height
                              : 0.0f;
        }
        else if (!LookUpGlyphAnyCase(c, glyph))
        {
            // Canvas text: a red "X" in place of an invisible space.
            const int32_t replacement = canvasText ? 'X' : kSpace;
            if (!m_quietMissingGlyphs)
                Warn("Text: the font has no glyph for character " + std::to_string(c) + "; it is replaced.", this);
            if (!LookUpGlyph(replacement, glyph))
                continue;
            c = replacement;
            replaced = true;
        }
        m_currentGlyph = glyph;
        const TextKitGlyph& g = *glyph;
        locals.elementPadding = isSprite ? 0.0f : m_materialPadding;
        const float s = isSprite ? spriteScale : m_sizeScale;
        TextKitFontAsset& font = *m_activeTypeface;
        const float a = 1.0f - m_fitWidthAdjust;

        // Right to left (3D text): the pen moves back before the glyph.
        if (IsRightToLeft())
            m_penX -= a * (m_tagLetterSpacing + s * (font.regularAdvanceOffset + m_letterSpacing +
                                                     locals.boldAdvanceFactor * g.xAdvance));

        if (count >= m_layoutInfo->characters->Length())
            TextKitArrays::GrowArray(m_layoutInfo->characters, count + 1);
        TextKitCharacterRecord& record = pass.Record(count);
        record.character = static_cast<char16_t>(c & 0xFFFF);
        record.kind = isSprite ? TextKitElementKind::Sprite : TextKitElementKind::Character;
        record.textSize = m_activeTextSize;
        record.color = m_tagColor;
        record.styleFlags = m_activeStyleFlags;
        record.sourceIndex = i;
        record.visible = false;

        // Kerning against the previous record.
        if (m_useKerning && count >= 1 && font.get_kerningLookup() != nullptr)
        {
            Ref<TextKitKerningPair> pair;
            const int32_t key = TextKitKerningPairKey::KeyOf(pass.Record(count - 1).character, c);
            if (font.get_kerningLookup()->TryGetValue(key, &pair))
                m_penX += s * pair->xOffset;
        }

        // Monospace.
        if (m_tagFixedAdvance != 0.0f)
        {
            locals.monoOffset = a * (m_tagFixedAdvance * 0.5f - s * (g.width * 0.5f + g.xOffset));
            m_penX += locals.monoOffset;
        }
        else
        {
            locals.monoOffset = 0.0f;
        }

        // Bold.
        if (((m_activeStyleFlags | m_styleFlags) & kTextKitStyleBold) != 0)
        {
            locals.stylePadding = 2.0f * font.boldWeight;
            locals.boldAdvanceFactor = 1.0f + font.boldAdvanceOffset * 0.01f;
        }
        else
        {
            locals.stylePadding = 2.0f * font.regularWeight;
            locals.boldAdvanceFactor = 1.0f;
        }

        // The quad in layout space.
        const float pad = locals.elementPadding;
        const float sp = locals.stylePadding;
        Vector3 topLeft(m_penX + a * s * (g.xOffset - pad - sp),
                        m_baselineShift + s * (pad + face->baseline + g.yOffset) - m_lineDrop, 0.0f);
        Vector3 bottomLeft(topLeft.x, topLeft.y - s * (2.0f * pad + g.height), 0.0f);
        Vector3 topRight(bottomLeft.x + a * s * (2.0f * sp + 2.0f * pad + g.width), topLeft.y, 0.0f);
        Vector3 bottomRight(topRight.x, bottomLeft.y, 0.0f);
        if (((m_activeStyleFlags | m_styleFlags) & kTextKitStyleItalic) != 0)
        {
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
        record.penStart = m_penX;
        record.baseline = m_baselineShift - m_lineDrop;
        record.glyphAspect = g.height != 0.0f ? g.width / g.height : 0.0f;

        // Ascender and descender: a sprite's are the font's at the base scale.
        const float e = isSprite ? locals.baseScale : s;
        locals.elementAscender = m_baselineShift + face->ascender * e;
        record.ascender = locals.elementAscender - m_lineDrop;
        const float lineTopBefore = m_lineTopExtent;
        m_lineTopExtent = std::max(m_lineTopExtent, locals.elementAscender);
        locals.elementDescender = m_baselineShift + face->descender * e;
        record.descender = locals.elementDescender - m_lineDrop;
        const float lineBottomBefore = m_lineBottomExtent;
        m_lineBottomExtent = std::min(m_lineBottomExtent, locals.elementDescender);
        if ((m_activeStyleFlags & (kTextKitStyleSuperscript | kTextKitStyleSubscript)) != 0 &&
            face->subscriptScale != 0.0f)
        {
            const float x = (locals.elementAscender - m_baselineShift) / face->subscriptScale;
            locals.elementAscender = lineTopBefore;
            m_lineTopExtent = std::max(m_lineTopExtent, x);
            const float y = (locals.elementDescender - m_baselineShift) / face->subscriptScale;
            locals.elementDescender = lineBottomBefore;
            m_lineBottomExtent = std::min(m_lineBottomExtent, y);
        }
        if (m_currentLine == 0)
            m_topExtent = std::max(m_topExtent, locals.elementAscender);
        if (m_lineDrop == 0.0f)
            locals.pageAscender = std::max(locals.pageAscender, locals.elementAscender);

        // Visibility class, the width test and the vertices.
        const bool isTab = c == kTab;
        if (!isTab && !isSprite && cc::IsWhiteSpace(c))
        {
            if (cc::IsSeparator(c))
            {
                ++pass.Line().spaceCount;
                ++m_layoutInfo->spaceCount;
            }
        }
        else
        {
            pass.Record(count).visible = true;
            const StepEnd width = pass.TestWidth(i, s, g);
            if (width == StepEnd::NextIndex)
                continue;
            if (width == StepEnd::Restart)
                return PassEnd::Restart;
            if (width == StepEnd::Abandoned)
                return PassEnd::Abandoned;
            if (!isTab)
            {
                Color32 vertexColor = m_ignoreColorTags ? m_textColorBytes : m_tagColor;
                if (canvasText && replaced)
                    vertexColor = Color32(255, 0, 0, 255);
                if (isSprite)
                    RecordSpriteVertices(vertexColor);
                else
                    RecordGlyphVertices(vertexColor, locals.elementPadding, locals.stylePadding);
            }
            else
            {
                pass.Record(count).visible = false;
                m_lineLastVisibleIndex = count;
                ++pass.Line().spaceCount;
                ++m_layoutInfo->spaceCount;
            }
            if (pass.Record(count).visible)
            {
                if (locals.awaitingFirstVisible)
                {
                    m_lineFirstVisibleIndex = count;
                    locals.awaitingFirstVisible = false;
                }
                if (isSprite)
                    ++m_laidSpriteCount;
                else
                    ++m_laidVisibleCount;
                m_lineLastVisibleIndex = count;
            }
        }

        // Start-of-line ascender, line and page.
        pass.PushLineDown();
        pass.Record(count).line = m_currentLine;
        pass.Record(count).page = m_currentPage;
        if (!((c == kLineFeed || c == kCarriageReturn || c == kEllipsis) && pass.Line().characterCount != 1))
            pass.Line().alignment = m_lineAlignment;

        // Vertical fit.
        const StepEnd height = pass.TestHeight(i, c, pass.Record(count).descender);
        if (height == StepEnd::NextIndex)
            continue;
        if (height == StepEnd::Restart)
            return PassEnd::Restart;
        if (height == StepEnd::Abandoned)
            return PassEnd::Abandoned;
        if (height == StepEnd::Finished)
            return PassEnd::Finished;

        // Advance.
        if (!isTab)
        {
            if (m_tagFixedAdvance != 0.0f)
                m_penX += a * (m_tagLetterSpacing + m_tagFixedAdvance - locals.monoOffset +
                               s * (m_letterSpacing + font.regularAdvanceOffset));
            else if (!IsRightToLeft())
                m_penX += a * (m_tagLetterSpacing + s * (font.regularAdvanceOffset + m_letterSpacing +
                                                         locals.boldAdvanceFactor * g.xAdvance));
        }
        else
        {
            m_penX += s * face->tabWidth;
        }
        pass.Record(count).penEnd = m_penX;
        if (c == kCarriageReturn)
            m_penX = m_indentFromTag;

        // Line end.
        if (c == kLineFeed || count == locals.lastIndex)
            pass.CompleteLineAtEnd(i, c, s);

        // Mesh extents and pages.
        const TextKitCharacterRecord& laid = pass.Record(count);
        if (laid.visible)
        {
            m_laidExtents.min = Vector2(std::min(m_laidExtents.min.x, laid.bottomLeft.x),
                                        std::min(m_laidExtents.min.y, laid.bottomLeft.y));
            m_laidExtents.max = Vector2(std::max(m_laidExtents.max.x, laid.topRight.x),
                                        std::max(m_laidExtents.max.y, laid.topRight.y));
        }
        pass.NotePage(c);

        pass.NoteBreakPoint(i, c);
        ++m_laidCharacterCount;
    }

    // ---- after the loop ----
    if (m_autoFit && m_fitUpperBound - m_fitLowerBound > 0.051f && m_textSize < m_fitMaxSize &&
        !m_wrapAnywhere && (canvasText || !ContainerHasDefaultSize()))
    {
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
    if (m_laidVisibleCount == 0 && m_laidSpriteCount == 0)
    {
        EmptyMesh();
        return PassEnd::Finished;
    }

    WriteTextVertices(LayoutOutcome{locals.visibleDescender, locals.pageIndex});

    // ---- totals and upload ----
    TextKitTextInfo& info = *m_layoutInfo;
    const int32_t laid = m_laidCharacterCount;
    info.characterCount = static_cast<int16_t>(laid);
    info.lineCount = laid >= 1 ? static_cast<int16_t>(pass.Record(laid - 1).line + 1) : 0;
    info.wordCount = info.wordCount != 0 && laid >= 1 ? static_cast<int16_t>(info.wordCount) : 1;
    info.pageCount = m_currentPage + 1;
    if (canvasText)
        info.spriteCount = m_inlineSpriteCount;
    TextKitMeshBuffers& buffers = (*info.meshes)[0];
    const bool meshAlive = !OrvexEngine::Object::op_Equality(buffers.mesh.Get(), nullptr);
    // Canvas text keeping its arrays: the mesh is left as it is.
    if (canvasText && m_outputMode != 0)
        return PassEnd::Finished;
    if (m_outputMode == 0 && meshAlive)
    {
        if (!canvasText)
            buffers.mesh->MarkDynamic();
        buffers.mesh->set_vertices(buffers.vertices);
        buffers.mesh->set_uv(buffers.texCoords0);
        buffers.mesh->set_uv2(buffers.texCoords1);
        buffers.mesh->set_colors32(buffers.colors);
    }
    if (meshAlive)
        buffers.mesh->RecalculateBounds();
    // Canvas text: to its canvas renderer and the sprites to theirs, no event.
    if (canvasText)
        PresentCanvasMesh();
    else
        TextKitEvents::RaiseTextChanged(Ref<OrvexEngine::Object>(this));
    return PassEnd::Finished;
}
} // namespace text_kit
