// The layout stage of the mesh generation on the grid font, through the
// text-info-only layout: the driver's early ends and totals, character
// placement, line breaking and overflow, the automatic size search and the
// 3D text's buffer routines. At size 10, orthographic, every glyph has scale
// 1: a 6-wide box from the baseline's -2 to 8, advancing 6.

#include "Testing/LogCapture.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "Testing/ScriptWorld/TextKitFixtures.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/TextKit/TextKitTextInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using OrvexEngine::Color32;
using OrvexEngine::Vector3;
using text_kit::TextKit3D;
using text_kit::TextKitBase;
using text_kit::TextKitCharacterRecord;
using text_kit::TextKitLineRecord;
using text_kit::TextKitMeshBuffers;
using zembla::Array;
using zembla::Ref;
using zembla::String;
namespace grid = text_kit::testing;

// Counts the component routines the pass calls.
class LayoutProbe final : public TextKit3D
{
    ZEMBLA_CLASS(LayoutProbe, TextKit3D)
public:
    void Ctor() { TextKit3D::Ctor(); }
    void MarkGeometryDirty() override {}
    void MarkLayoutDirty() override {}
    // Counts and then runs the real routine, so the mesh is really emptied.
    void EmptyMesh() override
    {
        ++emptied;
        TextKit3D::EmptyMesh();
    }
    // Unlike the two routines around them, these replace the real ones: a call raises the count
    // and does nothing else.
    void StartMasking() override { ++maskingStarts; }
    void StopMasking() override { ++maskingStops; }
    // Reached when a pass gets as far as its output, so the count tells a finished layout from an
    // early end.
    void WriteTextVertices(const LayoutOutcome& outcome) override
    {
        ++outputs;
        TextKit3D::WriteTextVertices(outcome);
    }

    // The counts run on over all layouts of a test; Layout does not reset them.
    int32_t emptied = 0;
    int32_t maskingStarts = 0;
    int32_t maskingStops = 0;
    int32_t outputs = 0;
};

void ZemblaDescribe(zembla::ClassBuilder<LayoutProbe>& c)
{
    c.Name("", "TextKitTestLayoutProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&LayoutProbe::Ctor>(".ctor", zembla::kMethodAttrPublic);
}

// Letters and digits, plus the characters the tests lean on: brackets that are shown when they
// form no tag, the apostrophe and hyphen for word splitting, 0x2026 for the ellipsis and the
// underscore for lines. The extra codes go last, such as the ideographs of the line-break test.
std::vector<int32_t> GridCodesWith(std::initializer_list<int32_t> extra)
{
    std::vector<int32_t> codes = grid::GridAlphanumerics();
    codes.push_back(' ');
    codes.push_back('<');
    codes.push_back('>');
    codes.push_back('\'');
    codes.push_back('-');
    codes.push_back(0x2026);
    codes.push_back('_');
    codes.insert(codes.end(), extra);
    return codes;
}

// Each test starts with a probe in a fresh world and the default grid font. A test that needs
// other font options calls UseFont again.
class LayoutPassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_World = std::make_unique<script_world::ScriptWorld>();
        OrvexEngine::GameObject* object = m_World->NewObject("Label");
        {
            LogCapture log;
            // The probe has no font while it is being added, and it logs these two messages about
            // that.
            log.Expect("no font asset");
            log.Expect("left without a font");
            m_Text = m_World->AddScript<LayoutProbe>(object);
        }
        UseFont(grid::GridFontOptions(GridCodesWith({})));
    }
    void TearDown() override
    {
        grid::DestroyGridFont(m_Font);
        m_Font = nullptr;
        m_Text = nullptr;
        m_World.reset();
    }

    // The font on the text, at scale 1 in a 1000 × 1000 area.
    void UseFont(const grid::GridFontOptions& options)
    {
        // In SetUp there is no font yet. On a later call this destroys the previous one, so glyphs
        // taken from it must not be used afterwards.
        grid::DestroyGridFont(m_Font);
        m_Font = grid::MakeGridFont(options);
        // A failed assertion in a helper ends the helper, not the test that called it.
        ASSERT_NE(nullptr, m_Font);
        m_Text->m_typeface = m_Font;
        // The old glyph belonged to the font just destroyed. A font without built lookups has no
        // table to search, so the glyph then stays null.
        m_Text->m_underlineGlyph = nullptr;
        if (m_Font->get_glyphLookup() != nullptr)
            m_Font->get_glyphLookup()->TryGetValue('_', &m_Text->m_underlineGlyph);
        // Without this flag a size of 10 gives scale 0.1 and not 1, as the style table below
        // shows. Size and area are set again on each call, so a test must change them after
        // UseFont, not before.
        m_Text->m_orthographicScale = true;
        m_Text->m_textSize = 10.0f;
        m_Text->m_areaWidth = 1000.0f;
        m_Text->m_areaHeight = 1000.0f;
    }

    // Lays the text out at once. Settings and flags on the text carry over from one call to the
    // next within a test.
    Ref<text_kit::TextKitTextInfo> Layout(const std::u16string& text)
    {
        return m_Text->LayoutTextInfo(String::FromUtf16(text));
    }

    // These helpers return references into the arrays of the last layout. Growth can replace an
    // array, so fetch them again after another layout.
    TextKitCharacterRecord& Record(int32_t i) { return (*m_Text->m_layoutInfo->characters)[i]; }
    TextKitLineRecord& Line(int32_t i) { return (*m_Text->m_layoutInfo->lines)[i]; }
    TextKitMeshBuffers& Buffers() { return (*m_Text->m_layoutInfo->meshes)[0]; }

    std::unique_ptr<script_world::ScriptWorld> m_World;
    LayoutProbe* m_Text = nullptr;
    Ref<text_kit::TextKitFontAsset> m_Font;
};

// ---- driver ------------------------------------------------------------------------

TEST_F(LayoutPassTest, AnEmptyBufferEmptiesTheMeshAndCachesAPreferredSizeOfZero)
{
    // Wrong sizes are planted first, so the zeros below can only come from the layout.
    m_Text->m_cachedPreferredWidth = 50.0f;
    m_Text->m_cachedPreferredHeight = 50.0f;
    Layout(u"");
    EXPECT_EQ(1, m_Text->emptied);
    EXPECT_EQ(0.0f, m_Text->m_cachedPreferredWidth);
    EXPECT_EQ(0.0f, m_Text->m_cachedPreferredHeight);
}

TEST_F(LayoutPassTest, AFontWithoutBuiltLookupsWarnsAndLeavesTheMesh)
{
    // This font has no glyph lookup. The pass stops with a warning, neither emptying the mesh nor
    // writing to it, which sets it apart from the empty text above.
    UseFont(grid::GridFontOptions(GridCodesWith({})).Unbuilt());
    LogCapture log;
    log.Expect("no font asset with built glyph lookups");
    Layout(u"abc");
    EXPECT_EQ(0, m_Text->emptied);
    EXPECT_EQ(0, m_Text->outputs);
}

TEST_F(LayoutPassTest, OnlySpacesGiveRecordsButNoVisibleCharacter)
{
    Layout(u"   ");
    // Each space gets a record and is counted, but none has a quad, so the pass ends before the
    // output.
    EXPECT_EQ(3, m_Text->m_laidCharacterCount);
    EXPECT_EQ(0, m_Text->m_laidVisibleCount);
    EXPECT_EQ(1, m_Text->emptied) << "nothing to show: the mesh is emptied";
    EXPECT_EQ(0, m_Text->outputs);
    EXPECT_EQ(3, m_Text->m_layoutInfo->spaceCount);
}

TEST_F(LayoutPassTest, ALessThanThatStartsNoTagIsAVisibleCharacterAndATagNone)
{
    Layout(u"<x");
    // No '>' follows, so the '<' is laid out like any other character.
    EXPECT_EQ(2, m_Text->m_laidCharacterCount);
    EXPECT_EQ(2, m_Text->m_laidVisibleCount);
    EXPECT_EQ(u'<', Record(0).character);
    Layout(u"<b>x");
    EXPECT_EQ(1, m_Text->m_laidCharacterCount);
    EXPECT_EQ(u'x', Record(0).character);
    // Source indices count tag characters too: "<b>" takes 0 to 2, so the x is at 3 although it is
    // record 0.
    EXPECT_EQ(3, Record(0).sourceIndex);
}

TEST_F(LayoutPassTest, TotalsGiveOneWordWithoutLettersAndOnePageWithoutPageMode)
{
    Ref<text_kit::TextKitTextInfo> info = Layout(u"<<");
    EXPECT_EQ(1, m_Text->outputs);
    EXPECT_EQ(2, info->characterCount);
    // No letter or digit starts a word here, and the overflow mode makes no pages, yet both totals
    // are 1 and not 0.
    EXPECT_EQ(1, info->wordCount);
    EXPECT_EQ(1, info->pageCount);
    EXPECT_EQ(1, info->lineCount);
}

// ---- placement ---------------------------------------------------------------------

TEST_F(LayoutPassTest, KerningMovesTheSecondGlyphByScaleTimesThePairOffset)
{
    UseFont(grid::GridFontOptions(GridCodesWith({})).Kerning({{'A', 'V', -2.0f}}));
    m_Text->m_useKerning = true;
    // Set after UseFont, which puts the size back to 10.
    m_Text->m_textSize = 20.0f; // scale 2
    Layout(u"AVA");
    // At scale 2 the advance is 12 and the pair offset -4, so V starts at 8. The second A follows
    // at 8 + 12 = 20: it keeps the earlier shift and gets none of its own.
    EXPECT_FLOAT_EQ(12.0f - 4.0f, Record(1).topLeft.x);
    EXPECT_FLOAT_EQ(24.0f - 4.0f, Record(2).topLeft.x) << "V then A is no pair";
}

TEST_F(LayoutPassTest, PlacementOfStylesAndCases)
{
    struct Case
    {
        const char* name;
        std::u16string text;
        int32_t style;
        bool orthographic;
        char16_t character; // of record 0
        float scale;        // of record 0
    };
    // At size 10 without the orthographic flag the scale is 0.1. A lower-case letter under small
    // caps becomes a capital at 0.8 of that, 0.08, while a real capital keeps 0.1.
    const Case cases[] = {
        {"small caps, lower", u"a", text_kit::kTextKitStyleSmallCaps, false, u'A', 0.08f},
        {"small caps, upper", u"A", text_kit::kTextKitStyleSmallCaps, false, u'A', 0.1f},
        {"upper case", u"b", text_kit::kTextKitStyleUppercase, true, u'B', 1.0f},
        {"lower case", u"B", text_kit::kTextKitStyleLowercase, true, u'b', 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both settings are assigned in each round, because the previous case's values would
        // otherwise stay on the text.
        m_Text->m_styleFlags = c.style;
        m_Text->m_orthographicScale = c.orthographic;
        Layout(c.text);
        ASSERT_EQ(1, m_Text->m_laidCharacterCount);
        EXPECT_EQ(c.character, Record(0).character);
        EXPECT_FLOAT_EQ(c.scale, Record(0).glyphScale);
    }
}

TEST_F(LayoutPassTest, AMissingLowerCaseGlyphTakesTheUpperCaseOneAndOneMissingInBothVanishes)
{
    // The font has no 'a', so its capital stands in and the record holds 'A'.
    UseFont(grid::GridFontOptions({'A', 'B'}));
    Layout(u"aB");
    ASSERT_EQ(2, m_Text->m_laidCharacterCount);
    EXPECT_EQ(u'A', Record(0).character);

    // Without a glyph for the space, the replacement is missing too.
    UseFont(grid::GridFontOptions({'A', 'B'}));
    m_Font->get_glyphLookup()->Remove(' ');
    LogCapture log;
    // 81 is the code of 'Q', the character without a glyph.
    log.Expect("no glyph for character 81", 1);
    Layout(u"AQB");
    // The Q leaves no record and takes no advance: B becomes record 1 with pen start 6, right
    // behind the A, while its source index 2 still counts the Q.
    ASSERT_EQ(2, m_Text->m_laidCharacterCount);
    EXPECT_EQ(u'B', Record(1).character);
    EXPECT_EQ(2, Record(1).sourceIndex);
    EXPECT_FLOAT_EQ(6.0f, Record(1).penStart);
}

TEST_F(LayoutPassTest, ItalicSlantsTheTopEdgeByTheSlantTimesScaleTimesPaddingAndOffset)
{
    m_Font->regularWeight = 0.5f; // style padding 1
    Layout(u"a");
    // Kept as plain numbers, since the italic layout below writes over the same record.
    const float plainTop = Record(0).topLeft.x;
    const float plainBottom = Record(0).bottomLeft.x;
    m_Text->m_styleFlags = text_kit::kTextKitStyleItalic;
    Layout(u"a");
    // The shift grows with the height above the baseline. The top edge is at 8 + 1 = 9 and moves
    // right by 0.35 x 9 = 3.15; the bottom edge is at 8 - 10 - 1 = -3 and moves left by 1.05.
    EXPECT_FLOAT_EQ(0.35f * (1.0f + 0.0f + 8.0f), Record(0).topLeft.x - plainTop);
    EXPECT_FLOAT_EQ(0.35f * (8.0f - 10.0f - 0.0f - 1.0f), Record(0).bottomLeft.x - plainBottom);
}

TEST_F(LayoutPassTest, BoldWidensTheAdvanceByItsOffsetInPercent)
{
    m_Font->boldAdvanceOffset = 7.0f;
    Layout(u"<b>ab</b>c");
    // A bold advance is 6 x 1.07 = 6.42, so b starts at 6.42 and c at 12.84. The c is plain again
    // and ends at 18.84.
    EXPECT_FLOAT_EQ(6.0f * 1.07f, Record(1).penStart);
    EXPECT_FLOAT_EQ(12.0f * 1.07f, Record(2).penStart);
    EXPECT_FLOAT_EQ(12.0f * 1.07f + 6.0f, Record(2).penEnd) << "after the closing tag the plain advance";
}

TEST_F(LayoutPassTest, ATabAdvancesByTheTabWidthAndCountsAsASpace)
{
    Layout(u"a\tb");
    const float tabWidth = m_Font->get_faceInfo()->tabWidth;
    EXPECT_FLOAT_EQ(60.0f, tabWidth) << "ten spaces of 6";
    // The a ends at 6 and the tab adds 60, so b starts at 66. The tab has a record of its own,
    // which is why b is record 2.
    EXPECT_FLOAT_EQ(6.0f + tabWidth, Record(2).penStart);
    EXPECT_FALSE(Record(1).visible);
    EXPECT_EQ(1, m_Text->m_layoutInfo->spaceCount);
    EXPECT_EQ(2, m_Text->m_laidVisibleCount);
}

TEST_F(LayoutPassTest, SuperscriptKeepsTheLineTopAtLeastTwiceItsAscender)
{
    Layout(u"<sup>a</sup>");
    const TextKitCharacterRecord& record = Record(0);
    // A record's ascender includes the raised baseline, so the baseline is taken off to get the
    // glyph's own height.
    const float ownAscender = record.ascender - record.baseline;
    EXPECT_FLOAT_EQ(8.0f * 0.5f, ownAscender) << "the record keeps its own ascender";
    EXPECT_GT(record.baseline, 0.0f) << "raised";
    // Twice the raised glyph's own ascender of 4 is 8, what a full-size letter would reach. The
    // 0.0001 allows for rounding.
    EXPECT_GE(Line(0).ascender + 0.0001f, 2.0f * ownAscender) << "the line top, at line offset 0";
}

// ---- breaking and overflow ---------------------------------------------------------

TEST_F(LayoutPassTest, TwoWordsBreakAfterTheSpace)
{
    m_Text->m_wrapWords = true;
    m_Text->m_areaWidth = 30.0f; // "abc d" fits, "abc de" does not
    Ref<text_kit::TextKitTextInfo> info = Layout(u"abc def");
    EXPECT_EQ(2, info->lineCount);
    EXPECT_EQ(0, Line(0).firstCharacter);
    EXPECT_EQ(3, Line(0).lastCharacter) << "line 0 ends at the space";
    EXPECT_EQ(2, Line(0).lastVisibleCharacter);
    EXPECT_EQ(4, Line(1).firstCharacter);
    EXPECT_EQ(1, Record(4).line);
    EXPECT_FLOAT_EQ(0.0f, Record(4).penStart);
    // Line 0's baseline is at -8, below the top extent; line 1 lower by
    // the ascender 8 less the descender -2.
    EXPECT_FLOAT_EQ(-8.0f, Record(0).baseline);
    EXPECT_FLOAT_EQ(-18.0f, Record(4).baseline);
    EXPECT_FLOAT_EQ(-18.0f, Line(1).baseline);
}

TEST_F(LayoutPassTest, ALongWordSwitchesToCharacterWrapping)
{
    m_Text->m_wrapWords = true;
    m_Text->m_areaWidth = 20.0f; // three glyphs a line
    // Three glyphs take 18 of the 20 and a fourth would need 24. With no space to break at, the
    // word splits into abc, def and gh.
    Ref<text_kit::TextKitTextInfo> info = Layout(u"abcdefgh");
    EXPECT_EQ(3, info->lineCount);
    EXPECT_EQ(2, Line(0).lastCharacter);
    EXPECT_EQ(3, Line(1).firstCharacter);
    EXPECT_EQ(5, Line(1).lastCharacter);
    EXPECT_EQ(6, Line(2).firstCharacter);
    EXPECT_EQ(8, m_Text->m_laidCharacterCount);
    EXPECT_FALSE(m_Text->m_wrapAnywhere) << "cleared at the end of the pass";
}

TEST_F(LayoutPassTest, IdeographsBreakExceptAroundTheNoBreakSets)
{
    const std::u16string text = u"\u4E00\u4E8C\u4E09\u56DB";
    struct Case
    {
        const char* name;
        // Characters that may not begin a line.
        std::vector<char16_t> before;
        int32_t firstLineEnd;
    };
    const Case cases[] = {{"free", {}, 1}, {"no break before the third", {u'\u4E09'}, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The no-break sets belong to the font, so each case needs a font of its own.
        UseFont(grid::GridFontOptions(GridCodesWith({0x4E00, 0x4E8C, 0x4E09, 0x56DB})).NoBreak({}, c.before));
        m_Text->m_wrapWords = true;
        // Must follow UseFont, which widens the area to 1000 again.
        m_Text->m_areaWidth = 14.0f; // two a line
        Layout(text);
        EXPECT_EQ(c.firstLineEnd, Line(0).lastCharacter);
        EXPECT_EQ(c.firstLineEnd + 1, Line(1).firstCharacter);
    }
}

TEST_F(LayoutPassTest, ANoBreakSpaceIsWhiteSpaceButNoBreakPoint)
{
    m_Text->m_wrapWords = true;
    m_Text->m_areaWidth = 20.0f;
    Layout(u"a b\u00A0c");
    EXPECT_EQ(1, Line(0).lastCharacter) << "the break is at the plain space";
    EXPECT_EQ(2, Line(1).firstCharacter);
    EXPECT_EQ(4, Line(1).lastCharacter);
    EXPECT_FALSE(Record(3).visible);
    EXPECT_EQ(1, Line(0).spaceCount);
    EXPECT_EQ(1, Line(1).spaceCount) << "the no-break space is a separator";
}

TEST_F(LayoutPassTest, EllipsisAtTheWidthEndsTheBufferAfterIt)
{
    m_Text->m_overflow = 1;
    m_Text->m_areaWidth = 20.0f;
    Layout(u"abcdef");
    // Two letters and the ellipsis take 18 of the 20, so the ellipsis takes the place of the c.
    ASSERT_EQ(3, m_Text->m_laidCharacterCount);
    EXPECT_EQ(u'a', Record(0).character);
    EXPECT_EQ(u'b', Record(1).character);
    EXPECT_EQ(0x2026, Record(2).character);
    EXPECT_TRUE(m_Text->m_truncated);
    // Entries 0 to 2 hold a, b and the ellipsis. The 0 written behind them ends the text there,
    // and the rest of the source is not laid out.
    EXPECT_EQ(0, (*m_Text->m_codeBuffer)[3]);
}

TEST_F(LayoutPassTest, EllipsisAtTheHeightEndsTheLastLineThatFits)
{
    m_Text->m_overflow = 1;
    m_Text->m_areaHeight = 15.0f; // one line of 10
    Layout(u"ab\ncd\nef");
    ASSERT_EQ(2, m_Text->m_laidCharacterCount);
    EXPECT_EQ(0x2026, Record(1).character);
    EXPECT_TRUE(m_Text->m_truncated);
    EXPECT_EQ(0, m_Text->emptied);

    // Cleared by hand so that the second layout starts as the first one did.
    m_Text->m_truncated = false;
    m_Text->m_areaHeight = 5.0f; // not even the first line
    Layout(u"ab\ncd");
    EXPECT_EQ(1, m_Text->emptied);
    EXPECT_EQ(0, m_Text->outputs - 1) << "only the first layout reached the output";
}

TEST_F(LayoutPassTest, TruncationCutsWithoutAnEllipsis)
{
    m_Text->m_overflow = 3;
    m_Text->m_areaHeight = 15.0f;
    Layout(u"ab\ncd");
    // In this mode the b is kept. The cut falls behind it, so the line feed and the second line
    // leave no records.
    ASSERT_EQ(2, m_Text->m_laidCharacterCount);
    EXPECT_EQ(u'b', Record(1).character);
    EXPECT_TRUE(m_Text->m_truncated);
}

// The cut behind the ellipsis and the truncation writes only inside the code
// buffer. No text reaches its refusals through the layout (the record it
// cuts after is always laid out from a code before the buffer's terminating
// 0), so they are called directly on the records of a laid-out text: a
// record index outside the records, a source before the buffer, and a
// source at the buffer's last entry change neither the codes nor the list.
TEST_F(LayoutPassTest, TheCutAfterARecordWritesOnlyInsideTheCodeBuffer)
{
    Layout(u"abc");
    ASSERT_EQ(3, m_Text->m_laidCharacterCount);
    const int32_t length = m_Text->m_codeBuffer->Length();
    // Returns a copy of the codes, so that a change to any entry shows up in a comparison.
    const auto codes = [&]
    {
        std::vector<int32_t> all;
        for (int32_t k = 0; k < m_Text->m_codeBuffer->Length(); ++k)
            all.push_back((*m_Text->m_codeBuffer)[k]);
        return all;
    };
    const std::vector<int32_t> before = codes();
    struct Case
    {
        const char* what;
        int32_t record;
        int32_t source; // -2: the record's own
    };
    // A source at the last entry is refused too: the cut writes a 0 one entry behind the source,
    // and there is none left.
    const int32_t records = m_Text->m_layoutInfo->characters->Length();
    for (const Case& c :
         {Case{"before the records", -1, -2}, Case{"past the records", records, -2},
          Case{"a source before the buffer", 1, -1}, Case{"a source at the last entry", 1, length - 1},
          Case{"a source past the buffer", 1, length}})
    {
        // The first two cases have no record to save a source from. Their source of -2 also keeps
        // the lines that write through Record from running, so no index outside the array is used.
        const int32_t kept = c.record >= 0 && c.record < records ? Record(c.record).sourceIndex : 0;
        if (c.source != -2)
            Record(c.record).sourceIndex = c.source;
        EXPECT_FALSE(m_Text->CutCodesAfter(c.record, true)) << c.what;
        EXPECT_EQ(before, codes()) << c.what;
        EXPECT_EQ(3, m_Text->m_elementList->get_Count()) << c.what;
        if (c.source != -2)
            Record(c.record).sourceIndex = kept;
    }

    // The accepted cut, for contrast: b's code becomes the ellipsis, the next one becomes 0 and
    // the element list shrinks to 2. The buffer keeps its length; the text just ends sooner.
    EXPECT_TRUE(m_Text->CutCodesAfter(1, true));
    EXPECT_EQ(0x2026, (*m_Text->m_codeBuffer)[1]);
    EXPECT_EQ(0, (*m_Text->m_codeBuffer)[2]);
    EXPECT_EQ(2, m_Text->m_elementList->get_Count());
    EXPECT_EQ(length, m_Text->m_codeBuffer->Length());
}

TEST_F(LayoutPassTest, PageModeStartsTheNextPageAtTheOverflowingLine)
{
    m_Text->m_overflow = 5;
    m_Text->m_areaHeight = 15.0f;
    Ref<text_kit::TextKitTextInfo> info = Layout(u"ab\ncd\nef");
    // The line feeds have records too: a 0, b 1, feed 2, c 3, d 4, feed 5, e 6, f 7. One line of
    // 10 fits in the height of 15, so each line gets a page.
    ASSERT_EQ(8, m_Text->m_laidCharacterCount);
    EXPECT_EQ(0, Record(1).page);
    EXPECT_EQ(1, Record(3).page);
    EXPECT_EQ(1, Record(3).line);
    EXPECT_FLOAT_EQ(Record(0).baseline, Record(3).baseline) << "a new page starts at line offset 0";
    EXPECT_EQ(2, Record(6).page);
    EXPECT_EQ(3, info->pageCount);
    // Pages count from 0, so this is the second page, which begins at the c.
    EXPECT_EQ(3, (*info->pages)[1].firstCharacter);
}

TEST_F(LayoutPassTest, PageModeLeavesAGlyphLargerThanAPageOnAPageOfItsOwn)
{
    // The "c" (record 2) is 30 wide and 50 high in a 20 x 15 area: it breaks
    // its word, then begins a page that it cannot fit either way, and the
    // next word (record 4) begins the page after it. A page tag before it on
    // its line is read again each time the line is laid again, so there the
    // page numbers before it are not pinned (0).
    struct Case
    {
        const char16_t* text;
        // 0 stands for a page number that is not checked.
        int32_t largeGlyphPage;
    };
    const Case cases[] = {
        {u"ab<size=50>c</size> de", 1},
        {u"ab<page><size=50>c</size> de", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        m_Text->m_overflow = 5;
        m_Text->m_wrapWords = true;
        m_Text->m_areaWidth = 20.0f;
        m_Text->m_areaHeight = 15.0f;
        Ref<text_kit::TextKitTextInfo> info = Layout(c.text);
        // The tags leave no records: a, b, c, space, d and e remain.
        ASSERT_EQ(6, m_Text->m_laidCharacterCount);
        EXPECT_EQ(0, Record(1).page);
        // Read from the record because it may differ between the cases; the checks below are
        // relative to it.
        const int32_t page = Record(2).page;
        EXPECT_GE(page, 1);
        if (c.largeGlyphPage != 0)
        {
            EXPECT_EQ(c.largeGlyphPage, page);
        }
        EXPECT_EQ(page + 1, Record(4).page) << "the large glyph overflows the page it began";
        // The last page has index page + 1, and the count is one more than the last index.
        EXPECT_EQ(page + 2, info->pageCount);
    }
}

TEST_F(LayoutPassTest, ACarriageReturnOnlyReturnsThePen)
{
    Ref<text_kit::TextKitTextInfo> info = Layout(u"ab\rc");
    EXPECT_EQ(1, info->lineCount);
    EXPECT_EQ(0, Record(3).line);
    // The c is drawn from pen 0, over the a, on the same line and baseline.
    EXPECT_FLOAT_EQ(0.0f, Record(3).penStart);
    EXPECT_FLOAT_EQ(Record(0).baseline, Record(3).baseline);
}

TEST_F(LayoutPassTest, AutoSizeSettlesOnTheGridNextToTheLargestFit)
{
    m_Text->m_autoFit = true;
    m_Text->m_fitMinSize = 10.0f;
    m_Text->m_fitMaxSize = 40.0f;
    // The search bounds are kept on the text, so they are set with the limits to make the search
    // start from the full range.
    m_Text->m_fitLowerBound = 10.0f;
    m_Text->m_fitUpperBound = 40.0f;
    // Starts far too large: at size 40 four glyphs need 96 of the 50.
    m_Text->m_textSize = 40.0f;
    m_Text->m_areaWidth = 50.0f; // four glyphs of 0.6 × size: the largest fit is 20.83
    Layout(u"abcd");
    const float size = m_Text->m_textSize;
    // A size is on the grid when 20 times it is whole, which means steps of 0.05.
    EXPECT_NEAR(0.0f, std::fabs(size * 20.0f - std::round(size * 20.0f)), 1e-3f) << size;
    EXPECT_LE(size * 2.4f, 50.0001f);
    // 50 / 2.4 is 20.83, and the grid size below that is 20.8. The check also accepts one step
    // less, 20.75, with a little room for rounding.
    EXPECT_GE(size, 20.8f - 0.051f);
    EXPECT_EQ(1, m_Text->outputs) << "only the settled pass is output";
}

TEST_F(LayoutPassTest, AHugeWidthAdjustmentLimitStopsAtTheCapWithOneWarning)
{
    m_Text->m_autoFit = true;
    m_Text->m_fitMinSize = 5.0f;
    m_Text->m_fitMaxSize = 40.0f;
    m_Text->m_fitLowerBound = 5.0f;
    m_Text->m_fitUpperBound = 40.0f;
    // With a limit this large, narrowing the glyphs could go on almost without end, and the cap on
    // passes is what stops it.
    m_Text->m_maxWidthAdjust = 1e9f;
    m_Text->m_areaWidth = -1.0f; // nothing ever fits
    LogCapture log;
    log.Expect("did not settle within 1000 passes", 1);
    Layout(u"abc");
    // Giving up at the cap ends the layout without output.
    EXPECT_EQ(0, m_Text->outputs);
}

// ---- buffers -----------------------------------------------------------------------

TEST_F(LayoutPassTest, SizingGrowsTheCharacterRecordsByTheKitRule)
{
    // The two pairs take the rule on either side of a change: 1000 goes up to the next power of
    // two, 1024, while 1500 gets 256 more, 1756, and not 2048.
    for (const auto& [length, records] : {std::pair{1000, 1024}, std::pair{1500, 1756}})
    {
        // One more entry than letters, for the terminating 0.
        Ref<Array<int32_t>> codes = Array<int32_t>::New(length + 1);
        for (int32_t i = 0; i < length; ++i)
            (*codes)[i] = 'a';
        EXPECT_EQ(length, m_Text->SizeTextBuffers(codes));
        EXPECT_EQ(records, m_Text->m_layoutInfo->characters->Length());
    }
    Ref<Array<int32_t>> shorter = Array<int32_t>::New(4);
    (*shorter)[0] = 'a';
    m_Text->SizeTextBuffers(shorter);
    EXPECT_EQ(1756, m_Text->m_layoutInfo->characters->Length()) << "never shrinks";
}

TEST_F(LayoutPassTest, TheFirstVertexGrowthAfterAwakeIsExact)
{
    Layout(u"abc");
    // Three quads of 4 vertices each. In the next text the space needs no quad, so five letters
    // give 20.
    EXPECT_EQ(12, Buffers().vertices->Length());
    Layout(u"ab cde");
    EXPECT_EQ(20, Buffers().vertices->Length()) << "five visible quads, exactly";
    Layout(u"abcdefg");
    // Seven quads need 28 vertices; rounded up to 8 quads that is 32.
    EXPECT_EQ(32, Buffers().vertices->Length()) << "later growths round up to a power of two";
    Layout(u"abc");
    EXPECT_EQ(32, Buffers().vertices->Length());
}

TEST_F(LayoutPassTest, WithTagsOffABoldTagCountsAsThreeVisibleCharacters)
{
    m_Text->m_parseTags = false;
    Layout(u"<b>");
    // With tags off, each of the three characters needs a quad, 3 x 4 vertices.
    EXPECT_EQ(12, Buffers().vertices->Length());
    EXPECT_EQ(3, m_Text->m_laidVisibleCount);
    m_Text->m_parseTags = true;
    // The same codes are sized once more with tags on. The sizing itself reads the bold tag, and
    // as no closing tag follows, bold is still on at the end.
    m_Text->SizeTextBuffers(m_Text->m_codeBuffer);
    EXPECT_TRUE(m_Text->m_boldFromTag);
}

TEST_F(LayoutPassTest, AnUnderlineTagReservesItsStrip)
{
    Layout(u"<u>ab</u>");
    // Two letters and three quads for the line: left cap, middle and right cap.
    EXPECT_EQ(4 * (2 + 3), Buffers().vertices->Length());
}

TEST_F(LayoutPassTest, ADecorationPastTheBuffersGrowsThem)
{
    Layout(u"a");
    ASSERT_EQ(4, Buffers().vertices->Length());
    // The line starts right behind the quad of the a, where the buffers end. Its 12 vertices bring
    // the index to 16, so the buffers have to grow during the call.
    int32_t vertexIndex = 4;
    m_Text->AppendLineDecoration(Vector3(0, 0, 0), Vector3(30, 0, 0), vertexIndex, 1, 1, 1,
                                 Color32(1, 2, 3, 4));
    EXPECT_EQ(16, vertexIndex);
    EXPECT_LE(16, Buffers().vertices->Length());
    // Entry 15 is the last vertex of the line, so the colours grew along with the positions and
    // were filled to the end.
    EXPECT_EQ(3, (*Buffers().colors)[15].b);
}

TEST_F(LayoutPassTest, AnUnderlineShorterThanTheGlyphHasTwoHalfCaps)
{
    Layout(u"a");
    int32_t vertexIndex = 0;
    // Glyph 6 wide at scale 1; a run of 4 gets two caps of 2.
    m_Text->AppendLineDecoration(Vector3(10, 3, 0), Vector3(14, 1, 0), vertexIndex, 1, 1, 1,
                                 Color32(255, 255, 255, 255));
    // The line is three quads of 4 vertices. In each, entry 0 is the bottom left, entry 1 is the
    // top left and entry 2 lies on the right edge, so 2, 6 and 10 are the right edges of left cap,
    // middle and right cap.
    Array<Vector3>& v = *Buffers().vertices;
    EXPECT_FLOAT_EQ(10.0f, v[0].x);
    EXPECT_FLOAT_EQ(12.0f, v[2].x);
    EXPECT_FLOAT_EQ(12.0f, v[6].x) << "the middle quad has no width";
    EXPECT_FLOAT_EQ(14.0f, v[10].x);
    // The run goes from y 3 to y 1. The lower value is used for the whole line, so its top is at 1
    // and its bottom at 1 - 10 = -9.
    EXPECT_FLOAT_EQ(1.0f - 10.0f, v[0].y) << "both ends at the lower y, down by the glyph height";
    EXPECT_FLOAT_EQ(1.0f, v[1].y);
    // The left cap ends at 12, which is (12 - 10) / 4 = 0.5 of the run.
    EXPECT_FLOAT_EQ(TextKitBase::PackTexCoord(0.5f, 1.0f, 1.0f).x, (*Buffers().texCoords1)[2].x)
        << "the cap ends half way along the run";
}

TEST_F(LayoutPassTest, AFontWithoutTheUnderlineGlyphWarnsAndAppendsNothing)
{
    Layout(u"a");
    // Taking the glyph away leaves the text as it would be with a font that has no underscore.
    m_Text->m_underlineGlyph = nullptr;
    int32_t vertexIndex = 0;
    {
        LogCapture log;
        log.Expect("no underline glyph", 1);
        m_Text->AppendLineDecoration(Vector3(0, 0, 0), Vector3(4, 0, 0), vertexIndex, 1, 1, 1,
                                     Color32(255, 255, 255, 255));
    }
    // The index is untouched, so a caller can go on writing at the same place.
    EXPECT_EQ(0, vertexIndex);
    m_Text->m_quietMissingGlyphs = true;
    m_Text->AppendLineDecoration(Vector3(0, 0, 0), Vector3(4, 0, 0), vertexIndex, 1, 1, 1,
                                 Color32(255, 255, 255, 255));
    EXPECT_EQ(0, vertexIndex);
}

TEST_F(LayoutPassTest, RescalingTheGlyphScaleScalesEverySecondCoordinate)
{
    Layout(u"ab");
    Array<OrvexEngine::Vector2>& uv2 = *Buffers().texCoords1;
    uv2[0].y = 2.0f;
    uv2[5].y = -3.0f;
    // Going from scale 2 to 4 multiplies by 2. The sign survives, which matters because a negative
    // value marks bold text.
    m_Text->RescaleGlyphScale(2.0f, 4.0f);
    EXPECT_FLOAT_EQ(4.0f, uv2[0].y);
    EXPECT_FLOAT_EQ(-6.0f, uv2[5].y);
}

// ---- output ------------------------------------------------------------------------

TEST_F(LayoutPassTest, TopLeftWithMarginsPutsTheFirstBaselineBelowTheTopExtent)
{
    m_Text->m_alignment = 0;
    // The margins begin with left and top: the pen starts at 10, and the first baseline is at -5 -
    // 8 = -13.
    m_Text->m_areaMargins = OrvexEngine::Vector4(10, 5, 0, 0);
    Layout(u"ab");
    // No container: the area's corners are at the origin.
    EXPECT_FLOAT_EQ(-8.0f - 5.0f, Record(0).baseline);
    EXPECT_FLOAT_EQ(10.0f, Record(0).penStart);
    EXPECT_FLOAT_EQ(10.0f, Record(0).vertexBottomLeft.position.x);
    EXPECT_FLOAT_EQ(-13.0f - 2.0f, Record(0).vertexBottomLeft.position.y);
    EXPECT_FLOAT_EQ(-13.0f, Line(0).baseline);
}

// Each record's top-left x after a justified layout of three wrapped lines.
std::vector<float> JustifiedXs(LayoutProbe* text, int32_t alignment)
{
    text->m_alignment = alignment;
    text->m_wrapWords = true;
    // "ef gh" takes 30 of the 33, which leaves a gap of 3, and "ij" no longer fits on its line.
    text->m_areaWidth = 33.0f;
    text->LayoutTextInfo(String::FromUtf16(u"ab cd\nef gh ij"));
    std::vector<float> xs;
    for (int32_t r = 0; r < text->m_laidCharacterCount; ++r)
        xs.push_back((*text->m_layoutInfo->characters)[r].topLeft.x);
    return xs;
}

TEST_F(LayoutPassTest, JustificationSpreadsWrappedLinesOnlyInEveryVerticalGroup)
{
    // The same text set to the left is the reference the justified positions are measured against.
    const std::vector<float> left = JustifiedXs(m_Text, 0);
    const std::vector<float> justified = JustifiedXs(m_Text, 3);
    ASSERT_EQ(left.size(), justified.size());
    ASSERT_EQ(3, m_Text->m_layoutInfo->lineCount);
    // Line 0 ends in a line feed and line 2 is the last: both stay left.
    for (int32_t r : {0, 1, 3, 4, 12, 13})
        EXPECT_FLOAT_EQ(left[r], justified[r]) << r;
    // Line 1, "ef gh ", wrapped: a gap of 3 over three glyph steps.
    // (The area keeps 0.0001 more than its width.)
    EXPECT_NEAR(left[7] + 1.0f, justified[7], 1e-3f);
    // The space inside the line takes no step of its own, so g is two steps on and h three. The h
    // then ends at 27 + 6 = 33, the width of the area. The trailing space is left out of the
    // spreading.
    EXPECT_NEAR(left[9] + 2.0f, justified[9], 1e-3f);
    EXPECT_NEAR(left[10] + 3.0f, justified[10], 1e-3f);
    // Each value is 3 more than a multiple of 4, like the 3 above: the same justification in
    // another vertical group, so the x positions must not differ.
    for (int32_t alignment : {7, 11, 15, 19})
    {
        SCOPED_TRACE(alignment);
        const std::vector<float> xs = JustifiedXs(m_Text, alignment);
        for (size_t r = 0; r < xs.size(); ++r)
            EXPECT_FLOAT_EQ(justified[r], xs[r]) << r;
    }
}

TEST_F(LayoutPassTest, AJustifiedLineWithZeroDenominatorsGetsNoSpreadAndNoNaN)
{
    m_Text->m_alignment = 3;
    m_Text->m_wrapWords = true;
    m_Text->m_areaWidth = 20.0f;
    Layout(u"a bcd"); // line 0 is "a ": one glyph and its trailing separator
    ASSERT_EQ(1, Line(0).lastCharacter);
    for (int32_t r = 0; r < m_Text->m_laidCharacterCount; ++r)
    {
        const TextKitCharacterRecord& record = Record(r);
        // A division by zero would show up here as an infinity or a NaN, so both the positions and
        // the packed coordinates of the four corners are checked.
        for (const auto* v : {&record.vertexTopLeft, &record.vertexBottomLeft, &record.vertexTopRight,
                              &record.vertexBottomRight})
        {
            EXPECT_TRUE(std::isfinite(v->position.x) && std::isfinite(v->position.y)) << r;
            EXPECT_TRUE(std::isfinite(v->texCoord1.x) && std::isfinite(v->texCoord1.y)) << r;
        }
    }
    // Nothing is spread: the a stays at 0 and the space follows at its plain advance.
    EXPECT_FLOAT_EQ(0.0f, Record(0).topLeft.x);
    EXPECT_FLOAT_EQ(6.0f, Record(1).penStart);
}

TEST_F(LayoutPassTest, CharactersPastTheVisibleLimitsCollapseButTheirRecordsMove)
{
    m_Text->m_visibleCharacterLimit = 2;
    Layout(u"abcd");
    EXPECT_FLOAT_EQ(12.0f, Record(1).vertexTopRight.position.x);
    // A hidden character's vertices sit at the origin, while its record below still moves to where
    // the character would have stood.
    for (const auto* v : {&Record(2).vertexTopLeft, &Record(2).vertexBottomRight})
        EXPECT_EQ(0.0f, v->position.x + std::fabs(v->position.y));
    EXPECT_FLOAT_EQ(0.0f, Record(2).topLeft.y) << "8 less the anchor's 8";
    EXPECT_FLOAT_EQ(12.0f, Record(2).topLeft.x);

    // The character limit has to be lifted first, or it would still hide characters in the layout
    // below.
    m_Text->m_visibleCharacterLimit = TextKitBase::kNoLimit;
    m_Text->m_visibleLineLimit = 1;
    Layout(u"ab\ncd");
    EXPECT_FLOAT_EQ(12.0f, Record(1).vertexTopRight.position.x);
    // The line feed is record 2, so record 3 is the c, the first character past the line limit.
    EXPECT_EQ(0.0f, Record(3).vertexTopLeft.position.x + std::fabs(Record(3).vertexTopLeft.position.y));
    EXPECT_FLOAT_EQ(-10.0f, Record(3).topLeft.y);
}

TEST_F(LayoutPassTest, PageModeShowsOnlyTheChosenPage)
{
    m_Text->m_overflow = 5;
    m_Text->m_areaHeight = 15.0f;
    // The chosen page counts from 1, while page indices in the records count from 0, so this shows
    // page index 1.
    m_Text->m_shownPage = 2;
    Layout(u"ab\ncd");
    EXPECT_EQ(0.0f, std::fabs(Record(0).vertexTopLeft.position.y) + Record(0).vertexTopRight.position.x);
    // Record 4 is the d, second on its line, so its left edge is at 6.
    EXPECT_FLOAT_EQ(6.0f, Record(4).vertexTopLeft.position.x);
    EXPECT_FLOAT_EQ(0.0f, Record(4).vertexTopLeft.position.y) << "page 1's ascender anchors it";
}

TEST_F(LayoutPassTest, CharacterMappingSpansTheOffsetToTheOffsetPlusOne)
{
    m_Text->m_texCoordOffset = OrvexEngine::Vector2(0.25f, 0.5f);
    Layout(u"a<b>b</b>");
    const TextKitCharacterRecord& a = Record(0);
    // The checks compare the packed x, which stands for both coordinates of a corner. The y
    // carries the glyph scale.
    const OrvexEngine::Vector2 bottomLeft = TextKitBase::PackTexCoord(0.25f, 0.5f, 1.0f);
    const OrvexEngine::Vector2 topRight = TextKitBase::PackTexCoord(1.25f, 1.5f, 1.0f);
    EXPECT_FLOAT_EQ(bottomLeft.x, a.vertexBottomLeft.texCoord1.x);
    EXPECT_FLOAT_EQ(topRight.x, a.vertexTopRight.texCoord1.x);
    EXPECT_FLOAT_EQ(TextKitBase::PackTexCoord(0.25f, 1.5f, 1.0f).x, a.vertexTopLeft.texCoord1.x);
    EXPECT_FLOAT_EQ(1.0f, a.vertexBottomLeft.texCoord1.y);
    EXPECT_FLOAT_EQ(-1.0f, Record(1).vertexBottomLeft.texCoord1.y) << "bold: a negative scale";
    // The b is the second visible character, so its vertices start at 4 x 1.
    EXPECT_FLOAT_EQ(-1.0f, (*Buffers().texCoords1)[4].y) << "copied into the mesh buffers";
}

TEST_F(LayoutPassTest, WordsKeepApostrophesAndSplitAtHyphens)
{
    Ref<text_kit::TextKitTextInfo> info = Layout(u"it's a-b");
    // The records are i 0, t 1, apostrophe 2, s 3, space 4, a 5, hyphen 6, b 7. The apostrophe
    // stays inside its word, while the hyphen belongs to neither of its neighbours.
    ASSERT_EQ(3, info->wordCount);
    EXPECT_EQ(0, (*info->words)[0].firstCharacter);
    EXPECT_EQ(3, (*info->words)[0].lastCharacter);
    EXPECT_EQ(5, (*info->words)[1].firstCharacter);
    EXPECT_EQ(5, (*info->words)[1].lastCharacter);
    EXPECT_EQ(7, (*info->words)[2].firstCharacter);
    EXPECT_EQ(3, Line(0).wordCount);
    // Laid out a second time on the same line record: a count carried over would give 6.
    Layout(u"it's a-b");
    EXPECT_EQ(3, Line(0).wordCount) << "line word counts start again each pass";
}

TEST_F(LayoutPassTest, FirstVerticesStayRightPast8192Characters)
{
    // 4 x 8192 is 32768, one more than a signed 16-bit number can hold. The last of the 9000
    // characters starts at vertex 35996, well past that.
    const std::u16string text(9000, u'a');
    // The text is 54000 wide, far more than the usual area of 1000.
    m_Text->m_areaWidth = 1e6f;
    Ref<text_kit::TextKitTextInfo> info = Layout(text);
    ASSERT_EQ(9000, info->characterCount);
    EXPECT_EQ(4 * 8999, Record(8999).firstVertex);
    EXPECT_FLOAT_EQ(Record(8999).vertexBottomLeft.position.x, (*Buffers().vertices)[4 * 8999].x);
    EXPECT_FLOAT_EQ(6.0f * 8999.0f, (*Buffers().vertices)[4 * 8999].x);
}

// ---- decorations -------------------------------------------------------------------

class DecorationTest : public LayoutPassTest
{
protected:
    // Line strips are stored behind the visible characters' quads, so k may run past 3: Vertex(3,
    // 10) is entry 22, in the third quad of a strip that starts behind three letters.
    Vector3 Vertex(int32_t visible, int32_t k) { return (*Buffers().vertices)[4 * visible + k]; }
};

TEST_F(DecorationTest, AnUnderlineEndsAtTheWordsLastLetter)
{
    Layout(u"<u>ab</u> c");
    EXPECT_FLOAT_EQ(0.0f, Vertex(3, 0).x);
    EXPECT_FLOAT_EQ(12.0f, Vertex(3, 10).x);
    EXPECT_FLOAT_EQ(-8.0f - 1.0f, Vertex(3, 1).y) << "baseline plus the underline offset";
    EXPECT_FLOAT_EQ(-8.0f - 1.0f - 10.0f, Vertex(3, 0).y) << "down by the glyph height";
    // Three letters take 12 vertices and the strip 12, so 24 in all.
    EXPECT_EQ(4 * 3 + 12, Buffers().vertices->Length()) << "one strip, in the room the sizing kept";
}

TEST_F(DecorationTest, AnUnderlineBreaksWithTheLineAndSkipsTrailingSpaces)
{
    m_Text->m_wrapWords = true;
    m_Text->m_areaWidth = 20.0f;
    Layout(u"<u>ab cd</u>");
    ASSERT_EQ(2, m_Text->m_layoutInfo->lineCount);
    EXPECT_FLOAT_EQ(12.0f, Vertex(4, 10).x) << "line 0 ends at b, not at the space";
    // The second strip begins 12 vertices after the first. It starts again at the left edge, under
    // the c, and ends under the d at 12.
    EXPECT_FLOAT_EQ(0.0f, Vertex(4, 12).x);
    EXPECT_FLOAT_EQ(12.0f, Vertex(4, 22).x);
    EXPECT_FLOAT_EQ(-18.0f - 1.0f, Vertex(4, 13).y) << "on line 1";
}

TEST_F(DecorationTest, MixedSizesTakeTheLowestLineAndTheLargestScale)
{
    Layout(u"<u>a<size=20>b</size></u>");
    const float baseline = Record(0).baseline;
    // The offset of -1 gives -1 under the a and -2 under the b. The lower one holds for the whole
    // line, so the strip does not step between the letters.
    EXPECT_FLOAT_EQ(baseline - 2.0f, Vertex(2, 1).y) << "offset -1 at scale 2";
    EXPECT_FLOAT_EQ(baseline - 2.0f - 20.0f, Vertex(2, 0).y) << "the glyph height at scale 2";
    EXPECT_FLOAT_EQ(Record(1).topRight.x, Vertex(2, 10).x);
}

TEST_F(DecorationTest, StrikeThroughSplitsAtASizeChange)
{
    Layout(u"<s>a<size=20>b</size></s>");
    // Half way between the descender at -2 and the ascender at 8, which is 3 above the baseline at
    // scale 1.
    const float mid = (8.0f - 2.0f) * 0.5f;
    EXPECT_FLOAT_EQ(6.0f, Vertex(2, 10).x) << "the first run ends at a";
    EXPECT_FLOAT_EQ(Record(0).baseline + mid, Vertex(2, 1).y);
    EXPECT_FLOAT_EQ(6.0f, Vertex(2, 12).x) << "the second starts at b";
    EXPECT_FLOAT_EQ(Record(1).topRight.x, Vertex(2, 22).x);
    // The b has scale 2, so its line runs 6 above the baseline and not 3. That is why the
    // strike-through is split where an underline stays in one piece.
    EXPECT_FLOAT_EQ(Record(1).baseline + 2.0f * mid, Vertex(2, 13).y);
}

TEST_F(DecorationTest, OneCharacterSpansItsBottomLeftToItsTopRight)
{
    m_Font->regularWeight = 0.5f; // the quad is wider than the advance
    Layout(u"<u>a</u>");
    // A run of a single character takes its ends from the quad's corners, not from the pen
    // positions 0 and 6.
    EXPECT_FLOAT_EQ(Record(0).bottomLeft.x, Vertex(1, 0).x);
    EXPECT_FLOAT_EQ(Record(0).topRight.x, Vertex(1, 10).x);
}
} // namespace
// Stands outside the unnamed namespace; the class is still found by its plain name within this
// source.
ZEMBLA_REGISTER(LayoutProbe);
