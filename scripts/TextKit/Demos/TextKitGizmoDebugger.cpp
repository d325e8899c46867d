/*
 * Turns a text's layout records into gizmo lines on each gizmo pass. OnEnable caches which text
 * component the object has and the object's transform, and OnDrawGizmos works from those caches,
 * so OnEnable has to run first. Each pass rewrites the counts summary, then hands the text to one
 * drawer per switch. The drawers read records in the text's own space, and their points reach
 * world space through the cached transform. Mesh bounds take another path: they go to OutlineRect
 * without that transform.
 */
#include "scripts/TextKit/Demos/TextKitGizmoDebugger.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Gizmos.h"
#include "managed/OrvexEngine/Renderer.h"
#include "scripts/TextKit/Demos/TextKitDemoTexts.h"
#include "scripts/TextKit/TextKitTextInfo.h"

#include <algorithm>
#include <limits>
#include <string>

namespace text_kit
{
using OrvexEngine::Color;
using OrvexEngine::Gizmos;
using OrvexEngine::Vector3;
using zembla::Ref;

namespace
{
constexpr int32_t kPageOverflow = 5;
constexpr char16_t kLineFeed = 10;

// Off the shown page in page mode.
bool HiddenByPage(const TextKitBase& text, const TextKitCharacterRecord& c)
{
    // Character pages count from 0 and the shown page from 1: with page 2 shown, a character of
    // page 1 passes (1 + 1 == 2) and one of page 0 is hidden. In any other overflow mode the page
    // is ignored.
    return text.m_overflow == kPageOverflow && c.page + 1 != text.m_shownPage;
}

Color Orange()
{
    return Color(1.0f, 0.5f, 0.0f, 1.0f);
}
} // namespace

void TextKitGizmoDebugger::OnEnable()
{
    m_text3D = GetComponent<TextKit3D>();
    m_textUI = GetComponent<TextKitUI>();
    // When both components are present the 3D text wins. The kind is worked out on each enable, so
    // a text added while the component was disabled is noticed at the next one.
    m_textKind = m_text3D != nullptr ? k3DText : m_textUI != nullptr ? kUIText : kNoText;
    if (m_ownTransform == nullptr)
        m_ownTransform = get_transform();
}

void TextKitGizmoDebugger::OnDrawGizmos()
{
    if (m_textKind != k3DText && m_textKind != kUIText)
        return;
    const Ref<TextKitBase> text =
        m_textKind == k3DText ? Ref<TextKitBase>(m_text3D) : Ref<TextKitBase>(m_textUI);
    const TextKitTextInfo& info = *text->get_layoutInfo();
    // The order is tied to kDemoSummaryLabels: label i is written directly before counts[i]. A new
    // count needs its label at the same index, and the 7 here and in the loop raised together.
    const int32_t counts[7] = {info.characterCount, info.wordCount, info.spaceCount, info.spriteCount,
                               info.linkCount,      info.lineCount, info.pageCount};
    std::string summary;
    for (int i = 0; i < 7; ++i)
        summary += kDemoSummaryLabels[i] + std::to_string(counts[i]);
    // Built on each pass that has a text, even with all the switches off.
    m_countsSummary = zembla::String::FromUtf8(summary);
    if (m_drawCharacterBoxes)
        DrawCharacterBoxes(text);
    if (m_drawWordBoxes)
        DrawWordBoxes(text);
    if (m_drawLinkBoxes)
        DrawLinkBoxes(text);
    // The typed refs are passed rather than the common base ref, because their static type selects
    // the overload: each kind of text has its own version of DrawLineBoxes and DrawMeshBounds.
    if (m_drawLineBoxes)
        m_textKind == k3DText ? DrawLineBoxes(m_text3D) : DrawLineBoxes(m_textUI);
    if (m_drawMeshBounds)
        m_textKind == k3DText ? DrawMeshBounds(m_text3D) : DrawMeshBounds(m_textUI);
}

Vector3 TextKitGizmoDebugger::ToWorld(float x, float y)
{
    return m_ownTransform->TransformPoint(Vector3(x, y, 0.0f));
}

// The corners must be world points given in order round the quad; swapping two neighbours would
// draw crossing diagonals instead of sides. The gizmo colour stays set afterwards, so a caller
// that goes on in another colour has to set it again.
void TextKitGizmoDebugger::OutlineQuad(Vector3 p1, Vector3 p2, Vector3 p3, Vector3 p4, Color color)
{
    Gizmos::set_color(color);
    Gizmos::DrawLine(p1, p2);
    Gizmos::DrawLine(p2, p3);
    Gizmos::DrawLine(p3, p4);
    Gizmos::DrawLine(p4, p1);
}

// Keeps just x and y of the corners. Corners (1, 2, 7) and (4, 6, 9) give the points (1, 2), (1,
// 6), (4, 6) and (4, 2), all at z = 0.
void TextKitGizmoDebugger::OutlineRect(Vector3 bottomLeft, Vector3 topRight, Color color)
{
    OutlineQuad(Vector3(bottomLeft.x, bottomLeft.y, 0.0f), Vector3(bottomLeft.x, topRight.y, 0.0f),
                Vector3(topRight.x, topRight.y, 0.0f), Vector3(topRight.x, bottomLeft.y, 0.0f), color);
}

void TextKitGizmoDebugger::DrawCharacterBoxes(Ref<TextKitBase> text)
{
    const TextKitTextInfo& info = *text->get_layoutInfo();
    for (int32_t i = 0; i < info.characterCount; ++i)
    {
        const TextKitCharacterRecord& c = (*info.characters)[i];
        // The limits are counts while i and c.line start at 0, so a character limit of 3 lets
        // characters 0, 1 and 2 through.
        if (i >= text->m_visibleCharacterLimit || c.line >= text->m_visibleLineLimit ||
            HiddenByPage(*text, c))
            continue;
        const Vector3 bottomLeft = m_ownTransform->TransformPoint(c.bottomLeft);
        const Vector3 topLeft = ToWorld(c.topLeft.x, c.topLeft.y);
        const Vector3 topRight = m_ownTransform->TransformPoint(c.topRight);
        const Vector3 bottomRight = ToWorld(c.bottomRight.x, c.bottomRight.y);
        // Grey marks a character that has a place in the layout but is not flagged visible.
        OutlineQuad(bottomLeft, topLeft, topRight, bottomRight,
                    c.visible ? Color::get_yellow() : Color::get_grey());
        const float ascender = ToWorld(0.0f, c.ascender).y;
        const float descender = ToWorld(0.0f, c.descender).y;
        Gizmos::set_color(Color::get_cyan());
        Gizmos::DrawLine(Vector3(topLeft.x, ascender, 0.0f), Vector3(topRight.x, ascender, 0.0f));
        Gizmos::DrawLine(Vector3(bottomLeft.x, descender, 0.0f), Vector3(bottomRight.x, descender, 0.0f));
    }
}

// Walks the span once. A segment opens at the first character that is not hidden and closes at the
// end of a line or of the span. With first 4 and count 5, where 4 to 6 are on one line and 7 and 8
// on the next, the first box closes at 6, a second opens at 7 and closes at 8.
void TextKitGizmoDebugger::DrawSpanBoxes(TextKitBase& text, int32_t first, int32_t count, Color color)
{
    const TextKitTextInfo& info = *text.get_layoutInfo();
    // The infinities let the first character's ascender and descender replace them in the max and
    // min below.
    float topExtent = -std::numeric_limits<float>::infinity();
    float minDescender = std::numeric_limits<float>::infinity();
    float left = 0.0f;
    bool inSegment = false;
    // Captures by reference, so it uses the left edge and extents as they are at the call. It
    // therefore has to run before the extents are reset.
    const auto drawSegment = [&](const TextKitCharacterRecord& c)
    {
        const float right = c.topRight.x;
        OutlineQuad(ToWorld(left, minDescender), ToWorld(left, topExtent), ToWorld(right, topExtent),
                    ToWorld(right, minDescender), color);
    };
    for (int32_t j = 0; j < count; ++j)
    {
        const int32_t k = first + j;
        // A stale record outside the laid-out characters is not read.
        if (k < 0 || k >= info.characterCount)
            break;
        const TextKitCharacterRecord& c = (*info.characters)[k];
        const bool hidden =
            k > text.m_visibleCharacterLimit || c.line > text.m_visibleLineLimit || HiddenByPage(text, c);
        // The box is as high as the tallest ascender and as low as the lowest descender met since
        // the last reset, so characters of mixed sizes fit in it.
        topExtent = std::max(topExtent, c.ascender);
        minDescender = std::min(minDescender, c.descender);
        if (!inSegment && !hidden)
        {
            left = c.bottomLeft.x;
            if (count == 1)
            {
                drawSegment(c);
                continue;
            }
            inSegment = true;
        }
        // The span's last character closes the box without a look at the next one, which is
        // outside the span.
        if (j == count - 1 && inSegment)
        {
            drawSegment(c);
            inSegment = false;
        }
        else if (inSegment)
        {
            // The bound is tested before the next record is read. With 10 characters and k = 9
            // there is no next one, and the line counts as ended.
            const bool nextOnLine = k + 1 < info.characterCount && (*info.characters)[k + 1].line == c.line;
            if (!nextOnLine)
            {
                drawSegment(c);
                inSegment = false;
                // The next line lies lower. Without this reset its box would still reach up to the
                // top of the line just closed.
                topExtent = -std::numeric_limits<float>::infinity();
                minDescender = std::numeric_limits<float>::infinity();
            }
        }
    }
}

void TextKitGizmoDebugger::DrawWordBoxes(Ref<TextKitBase> text)
{
    const TextKitTextInfo& info = *text->get_layoutInfo();
    for (int32_t w = 0; w < info.wordCount; ++w)
    {
        const TextKitWordRecord& word = (*info.words)[w];
        // An empty span draws nothing, and a range running past the character count is cut off
        // inside DrawSpanBoxes, so word records need no check here. Links rely on the same.
        DrawSpanBoxes(*text, word.firstCharacter, word.characterCount, Color::get_green());
    }
}

void TextKitGizmoDebugger::DrawLinkBoxes(Ref<TextKitBase> text)
{
    const TextKitTextInfo& info = *text->get_layoutInfo();
    for (int32_t l = 0; l < info.linkCount; ++l)
    {
        const TextKitLinkRecord& link = (*info.links)[l];
        DrawSpanBoxes(*text, link.textStart, link.textLength, Color::get_cyan());
    }
}

// The index l must be below lineCount, which the callers' loops ensure. The result points at the
// layout's own record, not at a copy.
const TextKitLineRecord* TextKitGizmoDebugger::DrawnLine(TextKitBase& text, int32_t l)
{
    const TextKitTextInfo& info = *text.get_layoutInfo();
    const TextKitLineRecord& line = (*info.lines)[l];
    // Has to come before the first character is read below. It also lets both DrawLineBoxes
    // overloads index with firstCharacter and lastCharacter unchecked.
    if (line.firstCharacter < 0 || line.firstCharacter >= info.characterCount || line.lastCharacter < 0 ||
        line.lastCharacter >= info.characterCount)
        return nullptr;
    const TextKitCharacterRecord& first = (*info.characters)[line.firstCharacter];
    // A lone line feed is an empty line with nothing to outline. The page of the first character
    // decides for the whole line.
    if ((line.characterCount == 1 && first.character == kLineFeed) || l > text.m_visibleLineLimit ||
        HiddenByPage(text, first))
        return nullptr;
    return &line;
}

void TextKitGizmoDebugger::DrawLineBoxes(Ref<TextKit3D> text)
{
    const TextKitTextInfo& info = *text->get_layoutInfo();
    for (int32_t l = 0; l < info.lineCount; ++l)
    {
        const TextKitLineRecord* line = DrawnLine(*text, l);
        if (line == nullptr)
            continue;
        const float left = (*info.characters)[line->firstCharacter].bottomLeft.x;
        const float right = (*info.characters)[line->lastCharacter].topRight.x;
        OutlineQuad(ToWorld(left, line->descender), ToWorld(left, line->ascender),
                    ToWorld(right, line->ascender), ToWorld(right, line->descender), Color::get_green());
        // OutlineQuad has left the gizmo colour green, so cyan is set after it and again for each
        // line.
        Gizmos::set_color(Color::get_cyan());
        Gizmos::DrawLine(ToWorld(left, line->baseline), ToWorld(right, line->baseline));
    }
}

void TextKitGizmoDebugger::DrawLineBoxes(Ref<TextKitUI> text)
{
    const TextKitTextInfo& info = *text->get_layoutInfo();
    const Color green = OrvexEngine::Color32::op_Implicit(OrvexEngine::Color32(0, 255, 0, 255));
    for (int32_t l = 0; l < info.lineCount; ++l)
    {
        const TextKitLineRecord* line = DrawnLine(*text, l);
        if (line == nullptr)
            continue;
        const TextKitCharacterRecord& first = (*info.characters)[line->firstCharacter];
        const float baseline = first.baseline;
        // The baseline comes before the test of the visible indices, so a line of blanks alone
        // still shows it.
        Gizmos::set_color(Color::get_cyan());
        Gizmos::DrawLine(ToWorld(first.bottomLeft.x, baseline),
                         ToWorld((*info.characters)[line->lastCharacter].topRight.x, baseline));
        // A line with no visible character (or stale visible indices) has no box.
        const int32_t firstVisible = line->firstVisibleCharacter;
        const int32_t lastVisible = line->lastVisibleCharacter;
        if (firstVisible < 0 || firstVisible >= info.characterCount || lastVisible < 0 ||
            lastVisible >= info.characterCount)
            continue;
        // For characters 10 to 15 with 13 as the last visible one, the box ends at the right edge
        // of 13 while the baseline runs on to 15.
        const float left = (*info.characters)[firstVisible].bottomLeft.x;
        const float right = (*info.characters)[lastVisible].topRight.x;
        OutlineQuad(ToWorld(left, line->descender), ToWorld(left, line->ascender),
                    ToWorld(right, line->ascender), ToWorld(right, line->descender), green);
    }
}

void TextKitGizmoDebugger::DrawMeshBounds(Ref<TextKit3D> text)
{
    OrvexEngine::Renderer* renderer = text->GetComponent<OrvexEngine::Renderer>();
    if (renderer == nullptr)
        return;
    const OrvexEngine::Bounds bounds = renderer->get_bounds();
    // Extents are half sizes: centre (5, 2) with extents (3, 1) gives the corners (2, 1) and (8,
    // 3). The renderer's bounds are used as world coordinates, so nothing is added to them.
    OutlineRect(bounds.get_center() - bounds.get_extents(), bounds.get_center() + bounds.get_extents(),
                Orange());
}

void TextKitGizmoDebugger::DrawMeshBounds(Ref<TextKitUI> text)
{
    const OrvexEngine::Bounds bounds = text->get_bounds();
    const Vector3 position = text->get_transform()->get_position();
    // These bounds are relative to the text, so its position is added: position (100, 50), centre
    // (0, -2) and extents (10, 3) give the corners (90, 45) and (110, 51).
    OutlineRect(position + bounds.get_center() - bounds.get_extents(),
                position + bounds.get_center() + bounds.get_extents(), Orange());
}

// Describes the class to the runtime by name. OnEnable and OnDrawGizmos are listed because nothing
// here calls them; the drawing methods are plain C++ calls and are not.
void ZemblaDescribe(zembla::ClassBuilder<TextKitGizmoDebugger>& c)
{
    using T = TextKitGizmoDebugger;
    c.Name("", "TextKitGizmoDebugger").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    constexpr uint32_t kStored = zembla::kFieldAttrPublic;
    // Not serialized: OnEnable finds these values again.
    constexpr uint32_t kRunTime = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    ZEMBLA_FIELD(c, T, m_textKind, kRunTime);
    ZEMBLA_FIELD(c, T, m_drawCharacterBoxes, kStored);
    ZEMBLA_FIELD(c, T, m_drawWordBoxes, kStored);
    ZEMBLA_FIELD(c, T, m_drawLinkBoxes, kStored);
    ZEMBLA_FIELD(c, T, m_drawLineBoxes, kStored);
    ZEMBLA_FIELD(c, T, m_drawMeshBounds, kStored);
    ZEMBLA_FIELD(c, T, m_countsSummary, kStored);
    ZEMBLA_FIELD(c, T, m_text3D, kRunTime);
    ZEMBLA_FIELD(c, T, m_textUI, kRunTime);
    ZEMBLA_FIELD(c, T, m_ownTransform, kRunTime);
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrPublic);
    c.Method<&T::OnEnable>("OnEnable", zembla::kMethodAttrPrivate);
    c.Method<&T::OnDrawGizmos>("OnDrawGizmos", zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(TextKitGizmoDebugger);
} // namespace text_kit
