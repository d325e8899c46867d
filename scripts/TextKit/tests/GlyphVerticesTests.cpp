// A character record's vertices on the grid font (colours, the vertex
// gradient against colour tags, atlas coordinates with padding), their copy
// into the mesh buffers, the packed texture coordinate, line-record growth,
// the text-info-only layout and the tag-free characters of a text.

#include "Testing/LogCapture.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "Testing/ScriptWorld/TextKitFixtures.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "scripts/TextKit/TextKitBase.h"
#include "scripts/TextKit/TextKitTextInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using OrvexEngine::Color;
using OrvexEngine::Color32;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using text_kit::TextKitBase;
using text_kit::TextKitCharacterRecord;
using text_kit::TextKitTextInfo;
using zembla::Array;
using zembla::Ref;
using zembla::String;
namespace grid = text_kit::testing;

// What the probe's pass noted: the calls in order and the output mode the
// pass ran in.
struct PassNotes
{
    // One letter per call: S for SizeTextBuffers, U for UpdateTextArea, B for BuildTextMesh.
    std::string calls;
    // Stays -1 until BuildTextMesh runs, which tells a pass that never ran from one run in mode 0.
    int32_t outputModeInPass = -1;
};
// One set of notes shared by the probe and the tests. The fixture clears it before and after each
// test, so nothing carries over.
PassNotes& Notes()
{
    static PassNotes notes;
    return notes;
}

// A text component whose pass only takes notes, which lets the tests call the base class's vertex,
// line and character helpers one at a time. The dirty marks do nothing, so changing a field or
// property brings on no layout that would add to the notes.
class GlyphVerticesProbe final : public TextKitBase
{
    ZEMBLA_CLASS(GlyphVerticesProbe, TextKitBase)
public:
    void Ctor() { TextKitBase::Ctor(); }
    void MarkGeometryDirty() override {}
    void MarkLayoutDirty() override {}
    // Reports no characters, since nothing is laid out by the probe.
    int32_t SizeTextBuffers(Ref<Array<int32_t>>) override
    {
        Notes().calls += "S";
        return 0;
    }
    void UpdateTextArea() override { Notes().calls += "U"; }
    void BuildTextMesh() override
    {
        Notes().calls += "B";
        // The mode has to be read here: LayoutTextInfo has set it back by the time it returns.
        Notes().outputModeInPass = m_outputMode;
    }
};

void ZemblaDescribe(zembla::ClassBuilder<GlyphVerticesProbe>& c)
{
    c.Name("", "TextKitTestGlyphVerticesProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&GlyphVerticesProbe::Ctor>(".ctor", zembla::kMethodAttrPublic);
}

// One code per UTF-16 unit, with one entry more than the text. That entry is never written and
// keeps the 0 a new array starts with, which ends the text for its readers: "ab" gives 97, 98, 0.
Ref<Array<int32_t>> CodesOf(const std::u16string& text)
{
    Ref<Array<int32_t>> codes = Array<int32_t>::New(static_cast<int32_t>(text.size()) + 1);
    for (size_t i = 0; i < text.size(); ++i)
        (*codes)[static_cast<int32_t>(i)] = text[i];
    return codes;
}

bool SameColor(Color32 a, Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The tests drive the probe's base methods directly, on a layout info with four empty character
// records, and then read the records back. No layout pass fills anything in between.
class GlyphVerticesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_World = std::make_unique<script_world::ScriptWorld>();
        OrvexEngine::GameObject* canvas = m_World->NewObject("Canvas");
        canvas->AddComponent<OrvexEngine::RectTransform>();
        canvas->AddComponent<OrvexEngine::Canvas>();
        OrvexEngine::GameObject* object = m_World->NewObject("Text", canvas);
        object->AddComponent<OrvexEngine::RectTransform>();
        m_Text = m_World->AddScript<GlyphVerticesProbe>(object);
        m_Text->m_layoutInfo = zembla::New<TextKitTextInfo>(Ref<TextKitBase>(m_Text));
        // Four records, so 3 is the last valid index and 4 the first one past the end.
        m_Text->m_layoutInfo->characters = Array<TextKitCharacterRecord>::New(4);
        // Cleared last, so that calls made while the component was being added are not counted.
        Notes() = PassNotes{};
    }
    // The probe belongs to the world, so the pointer is dropped before the world goes. m_Font is
    // still null in tests that never called UseGridGlyph.
    void TearDown() override
    {
        grid::DestroyGridFont(m_Font);
        m_Font = nullptr;
        m_Text = nullptr;
        m_World.reset();
        Notes() = PassNotes{};
    }

    // A reference into the present array; it goes stale if the layout info is given another one.
    TextKitCharacterRecord& Record(int32_t i) { return (*m_Text->m_layoutInfo->characters)[i]; }

    // The grid font as the current font, with the glyph of 'B' (cell 1 of
    // the first atlas row: x 10, y 0) as the current glyph.
    void UseGridGlyph()
    {
        m_Font = grid::MakeGridFont(grid::GridFontOptions({'A', 'B'}));
        ASSERT_NE(nullptr, m_Font);
        // The atlas coordinates need both: the typeface for the size of the atlas and the current
        // glyph for its cell.
        m_Text->m_activeTypeface = m_Font;
        ASSERT_TRUE(m_Font->get_glyphLookup()->TryGetValue('B', &m_Text->m_currentGlyph));
    }

    std::unique_ptr<script_world::ScriptWorld> m_World;
    GlyphVerticesProbe* m_Text = nullptr;
    Ref<text_kit::TextKitFontAsset> m_Font;
};

TEST_F(GlyphVerticesTest, VerticesTakeTheCornersAndTheSmallerAlpha)
{
    // The number of characters laid so far is also the index of the record to be filled, here the
    // third.
    m_Text->m_laidCharacterCount = 2;
    TextKitCharacterRecord& record = Record(2);
    record.topLeft = Vector3(1, 9, 0);
    record.bottomLeft = Vector3(1, -1, 0);
    record.topRight = Vector3(7, 9, 0);
    record.bottomRight = Vector3(7, -1, 0);
    // The colour comes from the argument and the alpha is the smaller of the two, so 200 against
    // 100 gives 100.
    m_Text->m_textColorBytes = Color32(255, 255, 255, 100);
    m_Text->m_useCornerColors = false;

    m_Text->RecordGlyphVertices(Color32(10, 20, 30, 200), 0.0f, 0.0f);

    EXPECT_EQ(9.0f, record.vertexTopLeft.position.y);
    EXPECT_EQ(-1.0f, record.vertexBottomLeft.position.y);
    EXPECT_EQ(7.0f, record.vertexTopRight.position.x);
    EXPECT_EQ(7.0f, record.vertexBottomRight.position.x);
    for (const auto* vertex :
         {&record.vertexTopLeft, &record.vertexBottomLeft, &record.vertexTopRight, &record.vertexBottomRight})
        EXPECT_TRUE(SameColor(Color32(10, 20, 30, 100), vertex->color));
    EXPECT_EQ(0.0f, record.vertexTopLeft.texCoord0.x) << "no font: the atlas coordinates are left";
}

TEST_F(GlyphVerticesTest, AColourTagInForceOverridesTheGradientUnlessTagsAreIgnored)
{
    m_Text->m_textColorBytes = Color32(255, 255, 255, 255);
    m_Text->m_useCornerColors = true;
    // The corners are given as top left, top right, bottom left, bottom right. Each has its own
    // colour, so a swapped pair would show.
    m_Text->m_cornerColors = text_kit::TextKitCornerColors(Color(1, 0, 0, 1), Color(0, 1, 0, 1),
                                                           Color(0, 0, 1, 1), Color(0.5f, 0.5f, 0.5f, 1));
    const Color32 red(255, 0, 0, 255);
    // Red against the white text colour puts a colour tag in force.
    m_Text->m_tagColor = red;
    TextKitCharacterRecord& record = Record(0);

    m_Text->m_ignoreColorTags = false;
    m_Text->RecordGlyphVertices(red, 0.0f, 0.0f);
    for (const auto* vertex :
         {&record.vertexTopLeft, &record.vertexBottomLeft, &record.vertexTopRight, &record.vertexBottomRight})
        EXPECT_TRUE(SameColor(red, vertex->color));

    // The tag colour is still red here. Only the flag changes, and the gradient now wins over the
    // tag.
    m_Text->m_ignoreColorTags = true;
    const Color32 white(255, 255, 255, 255);
    m_Text->RecordGlyphVertices(white, 0.0f, 0.0f);
    EXPECT_TRUE(SameColor(Color32(255, 0, 0, 255), record.vertexTopLeft.color));
    EXPECT_TRUE(SameColor(Color32(0, 255, 0, 255), record.vertexTopRight.color));
    EXPECT_TRUE(SameColor(Color32(0, 0, 255, 255), record.vertexBottomLeft.color));
    EXPECT_TRUE(SameColor(Color32(127, 127, 127, 255), record.vertexBottomRight.color))
        << "0.5 of 255, truncated";

    m_Text->m_ignoreColorTags = false;
    m_Text->m_tagColor = white;
    // The gradient's alpha of 1 times 128 leaves 128, and white times green leaves green.
    m_Text->RecordGlyphVertices(Color32(255, 255, 255, 128), 0.0f, 0.0f);
    EXPECT_TRUE(SameColor(Color32(0, 255, 0, 128), record.vertexTopRight.color))
        << "no tag colour: the gradient, alpha multiplied in";
}

// The glyph's box is widened on all four sides, and v is turned over because atlas rows count from
// the top while v counts from the bottom.
TEST_F(GlyphVerticesTest, AtlasCoordinatesWidenByThePaddingAndTheStylePaddingOfAWeightedMaterial)
{
    UseGridGlyph();
    TextKitCharacterRecord& record = Record(0);
    // The atlas is square, so the same size divides both coordinates.
    const float atlas = grid::kGridColumns * grid::kGridCell; // 160
    struct Case
    {
        bool weighted;
        float widen; // padding 1, plus style padding 2 when weighted
    };
    for (const Case& c : {Case{false, 1.0f}, Case{true, 3.0f}})
    {
        SCOPED_TRACE(c.weighted ? "weighted" : "plain");
        m_Text->m_materialHasWeight = c.weighted;
        // The padding of 1 applies in both cases; the style padding of 2 counts only when the
        // material has a weight.
        m_Text->RecordGlyphVertices(Color32(255, 255, 255, 255), 1.0f, 2.0f);
        // Unweighted this is 9 / 160 = 0.05625 on the left and 17 / 160 = 0.10625 on the right.
        // Weighted, the box runs from 7 / 160 to 19 / 160.
        const float left = (10.0f - c.widen) / atlas;
        const float right = (10.0f + 6.0f + c.widen) / atlas;
        const float bottom = 1.0f - (0.0f + c.widen + 10.0f) / atlas;
        // The glyph is in the first row, so the widened top passes 1: 1 + 1 / 160 = 1.00625. It is
        // not clamped.
        const float top = 1.0f - (0.0f - c.widen) / atlas;
        EXPECT_FLOAT_EQ(left, record.vertexBottomLeft.texCoord0.x);
        EXPECT_FLOAT_EQ(bottom, record.vertexBottomLeft.texCoord0.y);
        EXPECT_FLOAT_EQ(left, record.vertexTopLeft.texCoord0.x);
        EXPECT_FLOAT_EQ(top, record.vertexTopLeft.texCoord0.y);
        EXPECT_FLOAT_EQ(right, record.vertexTopRight.texCoord0.x);
        EXPECT_FLOAT_EQ(top, record.vertexTopRight.texCoord0.y);
        EXPECT_FLOAT_EQ(right, record.vertexBottomRight.texCoord0.x);
        EXPECT_FLOAT_EQ(bottom, record.vertexBottomRight.texCoord0.y);
    }
}

TEST_F(GlyphVerticesTest, ARecordPastTheArrayIsAnErrorAndNothingIsWritten)
{
    // Equal to the number of records, so the record to be filled would be the one just past the
    // end.
    m_Text->m_laidCharacterCount = 4;
    LogCapture log;
    log.Expect("no character record to fill");
    m_Text->RecordGlyphVertices(Color32(255, 255, 255, 255), 0.0f, 0.0f);
}

TEST_F(GlyphVerticesTest, CopiedVerticesGoInTheMeshOrderAndKeepIndicesPastSixteenBits)
{
    text_kit::TextKitMeshBuffers& buffers = (*m_Text->m_layoutInfo->meshes)[0];
    // Kept in 16 signed bits, 40000 would turn into -25536.
    const int32_t first = 40000; // character 10,000: past what 16 bits hold
    // Just long enough for this one quad: its last vertex, 40003, is the last entry.
    buffers.vertices = Array<Vector3>::New(first + 4);
    buffers.texCoords0 = Array<Vector2>::New(first + 4);
    buffers.texCoords1 = Array<Vector2>::New(first + 4);
    buffers.texCoords2 = Array<Vector2>::New(first + 4);
    buffers.colors = Array<Color32>::New(first + 4);
    TextKitCharacterRecord& record = Record(1);
    // The order of the quad in the mesh: bottom left, top left, top right, bottom right. The loop
    // numbers the corners in this order, so each copied value tells which corner it came from.
    text_kit::TextKitQuadVertex* corners[4] = {&record.vertexBottomLeft, &record.vertexTopLeft,
                                               &record.vertexTopRight, &record.vertexBottomRight};
    for (int32_t k = 0; k < 4; ++k)
    {
        corners[k]->position = Vector3(static_cast<float>(k), 0, 0);
        corners[k]->texCoord0 = Vector2(static_cast<float>(k) + 10.0f, 0);
        corners[k]->texCoord1 = Vector2(static_cast<float>(k) + 20.0f, 0);
        // A value that would stand out if it were copied; the buffer has to keep its 0.
        corners[k]->texCoord2 = Vector2(99.0f, 99.0f);
        corners[k]->color = Color32(static_cast<uint8_t>(k), 0, 0, 255);
    }

    m_Text->CopyCharacterVertices(1, first);

    EXPECT_EQ(first, record.firstVertex);
    for (int32_t k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(static_cast<float>(k), (*buffers.vertices)[first + k].x);
        EXPECT_EQ(static_cast<float>(k) + 10.0f, (*buffers.texCoords0)[first + k].x);
        EXPECT_EQ(static_cast<float>(k) + 20.0f, (*buffers.texCoords1)[first + k].x);
        EXPECT_EQ(0.0f, (*buffers.texCoords2)[first + k].x) << "the third coordinate is not copied";
        EXPECT_EQ(k, (*buffers.colors)[first + k].r);
    }

    LogCapture log;
    // Two messages for two different limits. Starting at 40001 the fourth vertex would need entry
    // 40004 of a buffer that ends at 40003, and character 4 is past the four records.
    log.Expect("outside the mesh buffers", 2);
    m_Text->CopyCharacterVertices(1, first + 1);
    m_Text->CopyCharacterVertices(4, 0);
    // A refused copy leaves the record's first vertex as the good copy set it.
    EXPECT_EQ(first, record.firstVertex);
}

TEST_F(GlyphVerticesTest, AShiftMovesTheRecordsDownAndTheVerticesOfVisibleOnes)
{
    for (int32_t i = 0; i < 4; ++i)
    {
        TextKitCharacterRecord& record = Record(i);
        record = TextKitCharacterRecord{};
        record.topLeft = Vector3(0, 8, 0);
        record.bottomRight = Vector3(6, -2, 0);
        record.ascender = 8.0f;
        record.baseline = 0.0f;
        record.descender = -2.0f;
        // Only this corner's vertex is given a position; it stands for the others when the shift
        // is checked.
        record.vertexTopLeft.position = Vector3(0, 8, 0);
        // Record 2 lies inside the shifted range but is invisible, which sets the record's own
        // corners apart from its vertices.
        record.visible = i != 2;
    }

    // Both ends of the range are included, and a positive amount moves down: the top goes from 8
    // to 3, the baseline from 0 to -5 and the descender from -2 to -7.
    m_Text->ShiftCharactersVertically(1, 2, 5.0f);

    EXPECT_EQ(8.0f, Record(0).topLeft.y) << "before the range";
    EXPECT_EQ(8.0f, Record(3).topLeft.y) << "after the range";
    for (int32_t i : {1, 2})
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(3.0f, Record(i).topLeft.y);
        EXPECT_EQ(-7.0f, Record(i).bottomRight.y);
        EXPECT_EQ(6.0f, Record(i).bottomRight.x);
        EXPECT_EQ(3.0f, Record(i).ascender);
        EXPECT_EQ(-5.0f, Record(i).baseline);
        EXPECT_EQ(-7.0f, Record(i).descender);
    }
    EXPECT_EQ(3.0f, Record(1).vertexTopLeft.position.y);
    EXPECT_EQ(8.0f, Record(2).vertexTopLeft.position.y) << "an invisible record's vertices stay";

    // A range that ends before it starts moves nothing, so record 3 still has its 8 for the next
    // call.
    m_Text->ShiftCharactersVertically(3, 2, 5.0f);
    // The end is cut back to record 3, which goes from 8 to 7.
    m_Text->ShiftCharactersVertically(3, 99, 1.0f);
    EXPECT_EQ(8.0f, Record(0).topLeft.y);
    EXPECT_EQ(7.0f, Record(3).topLeft.y) << "a range past the records stops at the last";
}

// Both inputs are reduced to their remainder by 5 and then divided by 5. The x part is rounded in
// steps of 4096 and becomes the whole number, the y part the fraction after it. For 7 and 3: 2 / 5
// * 4096 = 1638.4 rounds to 1638, and adding 3 / 5 gives 1638.6. The scale goes through unchanged
// as the second coordinate.
TEST(TextKitPackTexCoord, RemaindersOfFiveInStepsOf4096WithHalvesToEven)
{
    struct Case
    {
        float x;
        float y;
        float scale;
        Vector2 packed;
    };
    const Case cases[] = {
        {7.0f, 3.0f, 1.0f, Vector2(1638.6f, 1.0f)},
        {-7.0f, -3.0f, 2.0f, Vector2(-1638.6f, 2.0f)},     // the remainder keeps the sign
        {2.5f / 4096.0f, 0.0f, 0.5f, Vector2(0.0f, 0.5f)}, // 0.5 rounds to 0
        {7.5f / 4096.0f, 0.0f, 0.5f, Vector2(2.0f, 0.5f)}, // 1.5 rounds to 2
        {5.0f, 10.0f, 3.0f, Vector2(0.0f, 3.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        const Vector2 packed = TextKitBase::PackTexCoord(c.x, c.y, c.scale);
        // Near 1638 neighbouring floats lie about 0.0001 apart, so the sum cannot be compared
        // exactly; the scale can.
        EXPECT_NEAR(c.packed.x, packed.x, 1e-3f);
        EXPECT_EQ(c.packed.y, packed.y);
    }
}

TEST_F(GlyphVerticesTest, LineRecordsGrowKeepingTheOldAndEmptyingTheNew)
{
    struct Case
    {
        int32_t size;
        int32_t length;
    };
    // Up to 1024 the length becomes the next power of two above the size asked for, so 2 gives 4
    // and 1024 gives 2048. Beyond that 256 is added: 1025 gives 1281.
    for (const Case& c : {Case{0, 1}, Case{2, 4}, Case{3, 4}, Case{1024, 2048}, Case{1025, 1281}})
    {
        SCOPED_TRACE(c.size);
        // Starts each case from a single record, marked with 7 so that its survival can be seen.
        m_Text->m_layoutInfo->lines = Array<text_kit::TextKitLineRecord>::New(1);
        (*m_Text->m_layoutInfo->lines)[0].characterCount = 7;
        Ref<Array<text_kit::TextKitLineRecord>> lines = m_Text->GrowLineRecords(c.size);
        ASSERT_EQ(c.length, lines->Length());
        // The grown array is also put in place in the layout info, so a reference to the earlier
        // one is out of date after the call.
        EXPECT_EQ(lines.Get(), m_Text->m_layoutInfo->lines.Get());
        EXPECT_EQ(7, (*lines)[0].characterCount);
        const text_kit::TextKitLineRecord& fresh = (*lines)[lines->Length() - 1];
        // A size of 0 gives one record, which is the old one, so there is no new record to look
        // at.
        if (c.length > 1)
        {
            // The extents start inside out, with min high and max low, so the first real character
            // compared with them replaces both.
            EXPECT_EQ(1000000.0f, fresh.extents.min.x);
            EXPECT_EQ(-1000000.0f, fresh.extents.max.y);
            EXPECT_EQ(-1000000.0f, fresh.ascender);
            EXPECT_EQ(1000000.0f, fresh.descender);
            EXPECT_EQ(0, fresh.characterCount);
        }
    }
}

TEST_F(GlyphVerticesTest, ALayoutForTheTextInfoRunsThePassInOutputModeOneAndRaisesNothing)
{
    // All three start cleared, so a flag raised by the call would show at the end.
    m_Text->m_needsRebuild = m_Text->m_inputDirty = m_Text->m_sizeDirty = false;
    Ref<TextKitTextInfo> info = m_Text->LayoutTextInfo(String::FromUtf8("ab"));

    // The text's own layout info comes back, not a copy, so a later layout of the same component
    // writes over it.
    EXPECT_EQ(info.Get(), m_Text->m_layoutInfo.Get());
    // The buffers are sized first, then the text area is updated, and the mesh is built last.
    EXPECT_EQ("SUB", Notes().calls);
    EXPECT_EQ(1, Notes().outputModeInPass);
    // The mode is 1 only while the pass runs; it is back to 0 for the next ordinary layout.
    EXPECT_EQ(0, m_Text->m_outputMode);
    ASSERT_NE(nullptr, m_Text->m_codeBuffer);
    EXPECT_EQ('a', (*m_Text->m_codeBuffer)[0]);
    EXPECT_EQ('b', (*m_Text->m_codeBuffer)[1]);
    // The 0 after the last character ends the text for whatever reads the buffer.
    EXPECT_EQ(0, (*m_Text->m_codeBuffer)[2]);
    EXPECT_FALSE(m_Text->m_needsRebuild || m_Text->m_inputDirty || m_Text->m_sizeDirty);
}

TEST_F(GlyphVerticesTest, CollectedCharactersLeaveOutAcceptedTagsAndNoteABoldTag)
{
    struct Case
    {
        const char16_t* text;
        bool parseTags;
        int32_t count;
        std::u16string kept;
        bool bold;
    };
    const Case cases[] = {
        {u"a<b>c", true, 2, u"ac", true},
        {u"a<b>c", false, 5, u"a<b>c", false},
        {u"a<i>c", true, 2, u"ac", false},
        {u"a < c", true, 5, u"a < c", false}, // a '<' that starts no tag is a character
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        // Cleared for each case, or the bold style of the first tag would still be in force in the
        // next.
        m_Text->m_activeStyleFlags = 0;
        // Starts as the opposite of the expected value, so the case passes only if
        // CollectCharacters writes the flag, whether to true or to false.
        m_Text->m_boldFromTag = !c.bold;
        m_Text->m_parseTags = c.parseTags;
        // An accepted tag adds neither to the count nor to the list: "a<b>c" leaves 2 characters.
        // With tag parsing off the same text counts all 5.
        EXPECT_EQ(c.count, m_Text->CollectCharacters(CodesOf(c.text)));
        EXPECT_EQ(c.bold, m_Text->m_boldFromTag);
        std::u16string kept;
        for (int32_t i = 0; i < m_Text->m_elementList->get_Count(); ++i)
            kept += m_Text->m_elementList->get_Item(i);
        EXPECT_EQ(c.kept, kept);
    }

    // Three codes, of which the first becomes one above 16 bits and the second the end mark. The
    // 'z' behind it must not be reached.
    Ref<Array<int32_t>> codes = CodesOf(u"xyz");
    (*codes)[0] = 0x1F600;
    (*codes)[1] = 0;
    EXPECT_EQ(1, m_Text->CollectCharacters(codes)) << "the codes end at the first 0";
    // The list holds 16-bit characters, so only the low half of 0x1F600 is kept.
    EXPECT_EQ(0xF600, m_Text->m_elementList->get_Item(0));
    // Null codes count as an empty text.
    EXPECT_EQ(0, m_Text->CollectCharacters(nullptr));
}
} // namespace

ZEMBLA_REGISTER(GlyphVerticesProbe);
