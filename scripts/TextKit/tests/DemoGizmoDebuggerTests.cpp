// The gizmo debugger on small texts of the grid font (glyphs 6 wide on an
// advance of 6, ascender 8, descender -2 at size 10), its lines caught by the
// gizmos' recording sink.

#include "Testing/LogCapture.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "Testing/ScriptWorld/TextKitFixtures.h"
#include "managed/OrvexEngine/Gizmos.h"
#include "managed/OrvexEngine/Mesh.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/OrvexEngine/Renderer.h"
#include "scripts/TextKit/Demos/TextKitDemoTexts.h"
#include "scripts/TextKit/Demos/TextKitGizmoDebugger.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/TextKit/TextKitRebuildQueue.h"
#include "scripts/TextKit/TextKitTextInfo.h"
#include "scripts/TextKit/TextKitUI.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using OrvexEngine::Color;
using OrvexEngine::GizmoShape;
using text_kit::TextKit3D;
using text_kit::TextKitGizmoDebugger;
using text_kit::TextKitRebuildQueue;
using zembla::String;
namespace grid = text_kit::testing;

bool Same(Color a, Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// A quad drawn by OutlineQuad: its four corners in drawing order.
struct Quad
{
    float left, right, bottom, top;
};

// The text and its debugger sit on one object. A test lays text out with Lay, draws with Draw,
// then reads m_Shapes by index or the boxes that Quads picks out of it. Lay and Draw act on
// whatever m_Text and m_Debugger point at, so a test can aim them at another object by reassigning
// the two.
class GizmoDebuggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_World = std::make_unique<script_world::ScriptWorld>();
        std::vector<int32_t> codes = grid::GridAlphanumerics();
        codes.push_back(' ');
        codes.push_back('\n');
        m_Font = grid::MakeGridFont(grid::GridFontOptions(codes));
        m_Object = m_World->NewObject("Label");
        m_Text = NewText(m_Object);
        // Added after the text, because the debugger looks up its text while it is being added:
        // tests read m_textKind straight after AddScript, with no other call between.
        m_Debugger = m_World->AddScript<TextKitGizmoDebugger>(m_Object);
        OrvexEngine::SetGizmoRecordingSink(&m_Shapes);
    }
    void TearDown() override
    {
        // The sink points into this fixture, so it is detached first; a gizmo drawn later would
        // otherwise write to a dead vector.
        OrvexEngine::SetGizmoRecordingSink(nullptr);
        TextKitRebuildQueue::FlushBeforeRender(nullptr);
        grid::DestroyGridFont(m_Font);
        m_Font = nullptr;
        m_Text = nullptr;
        m_Debugger = nullptr;
        m_World.reset();
    }

    // A 3D text on the grid font on the object.
    TextKit3D* NewText(OrvexEngine::GameObject* object)
    {
        TextKit3D* text = nullptr;
        {
            // A text has no font at the moment it is added and logs both messages then. The inner
            // block ends the capture before the font is assigned, so it covers the adding alone.
            LogCapture log;
            log.Expect("no font asset");
            log.Expect("left without a font");
            text = m_World->AddScript<TextKit3D>(object);
        }
        text->m_typeface = m_Font;
        text->m_orthographicScale = true;
        text->m_textSize = 10.0f;
        // At 6 units a character, an area of 1000 leaves the short test texts unwrapped; tests
        // about wrapping or pages shrink one side before calling Lay.
        text->m_areaWidth = 1000.0f;
        text->m_areaHeight = 1000.0f;
        return text;
    }
    void Lay(const char* text)
    {
        m_Text->set_text(String::FromUtf8(text));
        // Builds at once instead of waiting for the rebuild queue, so get_layoutInfo matches the
        // new text when Lay returns.
        m_Text->UpdateMeshNow();
    }
    // Draws with only the one switch on (none for an empty name).
    void Draw(bool characters, bool words, bool links, bool lines, bool bounds)
    {
        // All five switches are written on each call, so none stays on from an earlier Draw in the
        // same test.
        m_Debugger->m_drawCharacterBoxes = characters;
        m_Debugger->m_drawWordBoxes = words;
        m_Debugger->m_drawLinkBoxes = links;
        m_Debugger->m_drawLineBoxes = lines;
        m_Debugger->m_drawMeshBounds = bounds;
        m_Shapes.clear();
        m_Debugger->OnDrawGizmos();
    }
    // The quads in the colour: runs of four lines closing on themselves.
    std::vector<Quad> Quads(Color color) const
    {
        std::vector<Quad> quads;
        // Adding 3 to i rather than subtracting it from the size keeps the test right for fewer
        // than four shapes, where an unsigned size() - 3 would wrap round.
        for (size_t i = 0; i + 3 < m_Shapes.size(); ++i)
        {
            const GizmoShape& s = m_Shapes[i];
            if (!Same(s.color, color) || !Same(m_Shapes[i + 3].color, color))
                continue;
            const GizmoShape& last = m_Shapes[i + 3];
            // Four lines form a box if the fourth ends where the first began and the second starts
            // where the first ended. Exact equality works as long as neighbouring sides reuse the
            // same corner values.
            if (last.b.x != s.a.x || last.b.y != s.a.y || m_Shapes[i + 1].a.x != s.b.x ||
                m_Shapes[i + 1].a.y != s.b.y)
                continue;
            // The first line runs up the left side from bottom left to top left, and the third
            // starts at the top right, which gives all four edges.
            quads.push_back(Quad{s.a.x, m_Shapes[i + 2].a.x, s.a.y, s.b.y});
            // With the loop's own ++i this moves four on. For "ab" with character boxes the shapes
            // are box 0-3, cyan 4-5, box 6-9, cyan 10-11: after the match at 0 the scan resumes at
            // 4, skips 4 and 5 by colour and matches at 6.
            i += 3;
        }
        return quads;
    }

    std::unique_ptr<script_world::ScriptWorld> m_World;
    OrvexEngine::GameObject* m_Object = nullptr;
    TextKit3D* m_Text = nullptr;
    TextKitGizmoDebugger* m_Debugger = nullptr;
    zembla::Ref<text_kit::TextKitFontAsset> m_Font;
    std::vector<GizmoShape> m_Shapes;
};

TEST_F(GizmoDebuggerTest, CharacterBoxesInYellowWithTheirAscenderAndDescenderInCyan)
{
    Lay("ab");
    Draw(true, false, false, false, false);
    ASSERT_EQ(12u, m_Shapes.size()) << "four sides and two cyan lines per character";
    const std::vector<Quad> boxes = Quads(Color::get_yellow());
    ASSERT_EQ(2u, boxes.size());
    const text_kit::TextKitCharacterRecord& b = (*m_Text->get_layoutInfo()->characters)[1];
    EXPECT_FLOAT_EQ(b.bottomLeft.x, boxes[1].left);
    EXPECT_FLOAT_EQ(b.topRight.x, boxes[1].right);
    EXPECT_FLOAT_EQ(b.topRight.y, boxes[1].top);
    // Each character takes six shapes, so b's start at 6: its box is 6 to 9, its ascender 10 and
    // its descender 11.
    const GizmoShape& ascender = m_Shapes[10];
    EXPECT_TRUE(Same(Color::get_cyan(), ascender.color));
    EXPECT_FLOAT_EQ(b.ascender, ascender.a.y);
    EXPECT_FLOAT_EQ(b.descender, m_Shapes[11].a.y);
}

TEST_F(GizmoDebuggerTest, TheCharacterAtTheVisibleLimitHasNoBoxButJoinsItsWordsBox)
{
    struct Case
    {
        int32_t limit;
        // Yellow and grey boxes are added up in the check. At limit 3 they belong to a, b and the
        // space, at limit 2 to a and b.
        size_t characterBoxes;
        size_t wordBoxes;
    };
    // "ab cd": c is index 3. At limit 3 it has no box of its own, yet its
    // word is drawn from it; at limit 2 the whole word is hidden.
    for (const Case& c : {Case{3, 3, 2}, Case{2, 2, 1}})
    {
        SCOPED_TRACE(c.limit);
        Lay("ab cd");
        m_Text->set_visibleCharacterLimit(c.limit);
        m_Text->UpdateMeshNow();
        Draw(true, false, false, false, false);
        EXPECT_EQ(c.characterBoxes, Quads(Color::get_yellow()).size() + Quads(Color::get_grey()).size());
        Draw(false, true, false, false, false);
        const std::vector<Quad> words = Quads(Color::get_green());
        ASSERT_EQ(c.wordBoxes, words.size());
        const text_kit::TextKitCharacterRecord& a = (*m_Text->get_layoutInfo()->characters)[0];
        const text_kit::TextKitCharacterRecord& b = (*m_Text->get_layoutInfo()->characters)[1];
        EXPECT_FLOAT_EQ(a.bottomLeft.x, words[0].left);
        EXPECT_FLOAT_EQ(b.topRight.x, words[0].right);
        if (c.wordBoxes == 2)
        {
            const text_kit::TextKitCharacterRecord& cc = (*m_Text->get_layoutInfo()->characters)[3];
            const text_kit::TextKitCharacterRecord& d = (*m_Text->get_layoutInfo()->characters)[4];
            EXPECT_FLOAT_EQ(cc.bottomLeft.x, words[1].left);
            EXPECT_FLOAT_EQ(d.topRight.x, words[1].right) << "past the limit, still the box's right edge";
        }
    }
}

TEST_F(GizmoDebuggerTest, TheLineAtTheVisibleLineLimitKeepsItsLineBoxButNotItsCharacterBoxes)
{
    Lay("ab\ncd\nef");
    ASSERT_EQ(3, m_Text->get_layoutInfo()->lineCount);
    // Written to the field after the layout, with no rebuild: lineCount stays 3 and the debugger
    // applies the limit itself while drawing. A character needs its line index below 1, whereas
    // words and line boxes still pass at index 1.
    m_Text->m_visibleLineLimit = 1;
    Draw(true, false, false, false, false);
    EXPECT_EQ(3u, Quads(Color::get_yellow()).size() + Quads(Color::get_grey()).size())
        << "a, b and the line feed of line 0";
    Draw(false, true, false, true, false);
    EXPECT_EQ(2u + 2u, Quads(Color::get_green()).size())
        << "words and lines 0 and 1; line 2 is past the limit";
}

TEST_F(GizmoDebuggerTest, AWrappedWordDrawsOneBoxPerLine)
{
    // Eight characters of advance 6 need 48 units; 30 hold five, so the one word has to break
    // across two lines.
    m_Text->m_areaWidth = 30.0f;
    m_Text->set_wrapWords(true);
    Lay("abcdefgh");
    ASSERT_EQ(1, m_Text->get_layoutInfo()->wordCount);
    ASSERT_EQ(2, m_Text->get_layoutInfo()->lineCount);
    Draw(false, true, false, false, false);
    const std::vector<Quad> words = Quads(Color::get_green());
    ASSERT_EQ(2u, words.size());
    EXPECT_GT(words[0].bottom, words[1].top - 1e-3f) << "the second box sits on the next line";
}

TEST_F(GizmoDebuggerTest, PageModeDrawsOnlyTheShownPage)
{
    // A line is 10 high, 8 above the baseline and 2 below, so 12 fits one line and pushes the
    // second to the next page.
    m_Text->m_areaHeight = 12.0f;
    m_Text->set_overflowKind(5);
    m_Text->set_shownPage(2);
    Lay("ab\ncd");
    ASSERT_EQ(2, m_Text->get_layoutInfo()->pageCount);
    Draw(true, true, false, true, false);
    const std::vector<Quad> characters = Quads(Color::get_yellow());
    ASSERT_EQ(2u, characters.size());
    // The line feed takes index 2 in the records, which makes c index 3.
    const text_kit::TextKitCharacterRecord& c = (*m_Text->get_layoutInfo()->characters)[3];
    EXPECT_FLOAT_EQ(c.bottomLeft.x, characters[0].left) << "c and d of the second page";
    EXPECT_EQ(2u, Quads(Color::get_green()).size()) << "one word box and one line box";
}

TEST_F(GizmoDebuggerTest, ALineOfOnlyALineFeedDrawsNoBox)
{
    Lay("ab\n\ncd");
    ASSERT_EQ(3, m_Text->get_layoutInfo()->lineCount);
    Draw(false, false, false, true, false);
    EXPECT_EQ(2u, Quads(Color::get_green()).size());
    // A box is four lines and a baseline one. The exact total also rules out a stray baseline for
    // the line feed's own line, which counting green boxes would miss.
    EXPECT_EQ(2 * 5u, m_Shapes.size()) << "a box and a baseline for each of the two lines";
}

TEST_F(GizmoDebuggerTest, WithEverySwitchOffOnlyTheSummaryChanges)
{
    Lay("ab cd");
    Draw(false, false, false, false, false);
    EXPECT_TRUE(m_Shapes.empty());
    std::string expected;
    // The summary is seven label and number pairs run together in this order, compared as a whole.
    // The leading 5 counts the characters, the space included.
    const int counts[7] = {5, 2, 1, 0, 0, 1, 1};
    for (int i = 0; i < 7; ++i)
        expected += text_kit::kDemoSummaryLabels[i] + std::to_string(counts[i]);
    ASSERT_NE(nullptr, m_Debugger->m_countsSummary);
    EXPECT_EQ(expected, m_Debugger->m_countsSummary->ToUtf8());
}

TEST_F(GizmoDebuggerTest, WithoutATextNothingIsDrawnAndTheSummaryStays)
{
    OrvexEngine::GameObject* bare = m_World->NewObject("Bare");
    TextKitGizmoDebugger* debugger = m_World->AddScript<TextKitGizmoDebugger>(bare);
    EXPECT_EQ(0, debugger->m_textKind);
    debugger->m_drawCharacterBoxes = debugger->m_drawWordBoxes = debugger->m_drawLineBoxes = true;
    debugger->m_drawMeshBounds = true;
    debugger->OnDrawGizmos();
    EXPECT_TRUE(m_Shapes.empty());
    EXPECT_EQ(nullptr, debugger->m_countsSummary);
}

TEST_F(GizmoDebuggerTest, RecordsLongerThanTheCountsDrawNothingExtra)
{
    Lay("abcd efgh");
    Lay("ab");
    // The record array kept the length of the longer text, so slots after b still exist. Drawing
    // has to stop at the counts in the layout info; going by Length() would bring up boxes for
    // records that aren't part of "ab".
    ASSERT_GT(m_Text->get_layoutInfo()->characters->Length(), 2);
    Draw(true, true, false, true, false);
    EXPECT_EQ(2u, Quads(Color::get_yellow()).size());
    EXPECT_EQ(2u, Quads(Color::get_green()).size()) << "one word and one line";
}

TEST_F(GizmoDebuggerTest, LinkBoxesInCyanAndTheMeshBoundsInOrange)
{
    // The mesh bounds come from the renderer of the text's mesh.
    OrvexEngine::GameObject* drawn = m_World->NewObject("Drawn");
    drawn->AddComponent<OrvexEngine::MeshFilter>();
    drawn->AddComponent<OrvexEngine::MeshRenderer>();
    m_Text = NewText(drawn);
    m_Debugger = m_World->AddScript<TextKitGizmoDebugger>(drawn);
    Lay("ab <link=\"x\">cd</link>");
    ASSERT_EQ(1, m_Text->get_layoutInfo()->linkCount);
    // Ascenders and baselines are cyan too, so their switches stay off and the cyan box found can
    // only be the link's.
    Draw(false, false, true, false, true);
    const std::vector<Quad> links = Quads(Color::get_cyan());
    ASSERT_EQ(1u, links.size());
    // Tags leave no character records: a, b and the space are 0 to 2, so c is 3.
    const text_kit::TextKitCharacterRecord& c = (*m_Text->get_layoutInfo()->characters)[3];
    EXPECT_FLOAT_EQ(c.bottomLeft.x, links[0].left);
    const std::vector<Quad> bounds = Quads(Color(1.0f, 0.5f, 0.0f, 1.0f));
    ASSERT_EQ(1u, bounds.size());
    EXPECT_LT(bounds[0].left, bounds[0].right);
}
// A canvas text: its kind, its summary, its line boxes over the visible
// characters with the baseline over all of them, and its mesh bounds at its
// position.
TEST_F(GizmoDebuggerTest, ACanvasTextsLineBoxSpansItsVisibleCharactersAndItsBoundsSitAtItsPosition)
{
    OrvexEngine::GameObject* object = m_World->NewObject("Canvas text");
    text_kit::TextKitUI* text = nullptr;
    {
        LogCapture log;
        log.Expect("no font asset");
        log.Expect("left without a font");
        text = m_World->AddScript<text_kit::TextKitUI>(object);
    }
    text->m_typeface = m_Font;
    text->m_textSize = 10.0f;
    text->set_text(String::FromUtf8("  ab"));
    text->UpdateMeshNow();
    TextKitGizmoDebugger* debugger = m_World->AddScript<TextKitGizmoDebugger>(object);
    EXPECT_EQ(TextKitGizmoDebugger::kUIText, debugger->m_textKind);
    EXPECT_EQ(text, debugger->m_textUI.Get());
    m_Debugger = debugger;

    Draw(false, false, false, true, false);
    const text_kit::TextKitTextInfo& info = *text->get_layoutInfo();
    ASSERT_EQ(1, info.lineCount);
    const text_kit::TextKitCharacterRecord& space = (*info.characters)[0];
    const text_kit::TextKitCharacterRecord& a = (*info.characters)[2];
    const text_kit::TextKitCharacterRecord& b = (*info.characters)[3];
    // Quads finds no green at 0, then matches the box at 1 to 4, the last window that fits.
    ASSERT_EQ(5u, m_Shapes.size()) << "the baseline, then the box";
    // The records are relative to the text, the gizmo lines in world space. With no scale or
    // rotation set yet, adding the position converts one to the other.
    const OrvexEngine::Vector3 origin = object->get_transform()->get_position();
    EXPECT_TRUE(Same(Color::get_cyan(), m_Shapes[0].color));
    EXPECT_FLOAT_EQ(origin.x + space.bottomLeft.x, m_Shapes[0].a.x)
        << "the baseline from the first character";
    EXPECT_FLOAT_EQ(origin.y + space.baseline, m_Shapes[0].a.y);
    EXPECT_FLOAT_EQ(origin.x + b.topRight.x, m_Shapes[0].b.x);
    const std::vector<Quad> lines = Quads(Color::get_green());
    ASSERT_EQ(1u, lines.size());
    EXPECT_FLOAT_EQ(origin.x + a.bottomLeft.x, lines[0].left) << "the box from the first visible character";
    EXPECT_FLOAT_EQ(origin.x + b.topRight.x, lines[0].right);

    // Moved and scaled: the bounds move with the object but do not scale.
    object->get_transform()->set_position(OrvexEngine::Vector3(100.0f, 50.0f, 0.0f));
    object->get_transform()->set_localScale(OrvexEngine::Vector3(3.0f, 3.0f, 3.0f));
    Draw(false, false, false, false, true);
    const std::vector<Quad> bounds = Quads(Color(1.0f, 0.5f, 0.0f, 1.0f));
    ASSERT_EQ(1u, bounds.size());
    const OrvexEngine::Bounds local = text->get_bounds();
    EXPECT_FLOAT_EQ(100.0f + local.get_center().x - local.get_extents().x, bounds[0].left);
    EXPECT_FLOAT_EQ(100.0f + local.get_center().x + local.get_extents().x, bounds[0].right);
    EXPECT_FLOAT_EQ(50.0f + local.get_center().y - local.get_extents().y, bounds[0].bottom);

    ASSERT_NE(nullptr, debugger->m_countsSummary);
    // Found at 0 means the summary starts with the first label and 4, for two spaces and two
    // letters.
    EXPECT_EQ(0u,
              debugger->m_countsSummary->ToUtf8().find(text_kit::kDemoSummaryLabels[0] + std::string("4")))
        << "the canvas text's counts";

    // With both texts on one object (the rect first), the 3D text is drawn.
    OrvexEngine::GameObject* both = m_World->NewObject("Both");
    both->AddComponent<OrvexEngine::RectTransform>();
    {
        LogCapture log;
        log.Expect("no font asset");
        log.Expect("left without a font");
        m_World->AddScript<text_kit::TextKitUI>(both);
    }
    // Added after the canvas text and still the one chosen, so the choice goes by kind and not by
    // which came first.
    TextKit3D* text3D = NewText(both);
    m_Debugger = m_World->AddScript<TextKitGizmoDebugger>(both);
    EXPECT_EQ(TextKitGizmoDebugger::k3DText, m_Debugger->m_textKind);
    EXPECT_EQ(text3D, m_Debugger->m_text3D.Get());
    // m_Debugger points to a destroyed script from here on, so no Draw may follow.
    OrvexEngine::Object::DestroyImmediate(both);
}
} // namespace
