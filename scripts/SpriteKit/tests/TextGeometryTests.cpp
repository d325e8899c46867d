// The text geometry builder: glyph quads, lines and anchors, kerning, style
// codes, the capacity, measuring, and no managed allocation per build.

#include "Platform/Zembla/Heap.h"
#include "Platform/Zembla/Zembla.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "scripts/SpriteKit/TextGeometry.h"
#include "scripts/SpriteKit/tests/FontFixture.h"

#include <string>

namespace
{
using OrvexEngine::Color32;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using sprite_kit::ArrayRef;
using sprite_kit::zorpFontData;
using sprite_kit::zorpTextContext;
using sprite_kit::zorpTextGeometry;
using sprite_kit::zorpTextParams;
using zembla::Array;
using zembla::Ref;
using zembla::String;

// Builds text straight into vertex, UV, colour and index arrays and checks them slot by slot, with
// no mesh in between. A test sets fields of m_Params or m_Font, calls Build, which prepares a
// context, sizes the arrays from it and fills them, and then reads the member arrays. A slot is
// four vertices and six indices, so the glyph in slot k starts at vertex 4k, and its UV x tells
// which glyph it is. Colours and gradient offset left by style codes are static in the builder, so
// they are read right after the build that set them.
constexpr float kTol = 1e-5f;

// Alpha is compared too, since the channel-packed expectations differ from plain red or blue only
// there.
bool SameColor(Color32 a, Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Each Build replaces the arrays, while m_Params and m_Font keep what a test set, so a later Build
// in the same test still runs with the earlier settings.
class TextGeometryTest : public sprite_kit_test::FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        m_Params = zembla::New<zorpTextParams>();
        // With anchor 0 the pen starts at x 0 and the first baseline lies one line advance below
        // the origin, so expected x values are plain sums of advances.
        m_Params->anchor = 0;
        m_Font = NewFont();
    }
    // Builds the text into fresh arrays; the number of glyphs drawn.
    int32_t Build(const char16_t* text, zorpFontData* font = nullptr)
    {
        zorpTextContext* context =
            zorpTextGeometry::PrepareContext(m_Params, font ? font : m_Font, String::FromUtf16(text)).Get();
        int32_t vertices = 0;
        int32_t indices = 0;
        // The sizes follow the capacity in the context and not the text's length, which is why
        // slots are left over for the tests to check. The context must be prepared first.
        zorpTextGeometry::BufferSizes(context, vertices, indices);
        m_Positions = Array<Vector3>::New(vertices);
        m_Uvs = Array<Vector2>::New(vertices);
        m_Uv2s = Array<Vector2>::New(vertices);
        m_Colors = Array<Color32>::New(vertices);
        m_Indices = Array<int32_t>::New(indices);
        zorpTextGeometry::BuildIndices(m_Indices, 0, 0, context);
        // The result counts filled slots: "ab^c" gives 2, and a newline that breaks the line takes
        // no slot.
        return zorpTextGeometry::BuildGeometry(m_Positions, m_Uvs, m_Uv2s, m_Colors, 0, context);
    }
    Vector2 Measure(const char16_t* text, zorpFontData* font = nullptr)
    {
        // The text is passed on its own, so the context gets an empty one and supplies only the
        // params and the font. The member arrays stay as the last Build left them.
        return zorpTextGeometry::MeasureText(
            String::FromUtf16(text),
            zorpTextGeometry::PrepareContext(m_Params, font ? font : m_Font, String::Empty()).Get());
    }

    Ref<zorpTextParams> m_Params;
    zorpFontData* m_Font = nullptr;
    ArrayRef<Vector3> m_Positions;
    ArrayRef<Vector2> m_Uvs;
    ArrayRef<Vector2> m_Uv2s;
    ArrayRef<Color32> m_Colors;
    ArrayRef<int32_t> m_Indices;
};

TEST_F(TextGeometryTest, GlyphsAreQuadsAlongThePenWithKerningAndSpacing)
{
    m_Params->scale = Vector3(2.0f, 3.0f, 1.0f);
    m_Params->spacing = 0.5f;
    m_Params->kerning = true;
    // The single pair is keyed on both codes in order, so only the step from a to b shrinks: b
    // starts at 3 - 0.5 = 2.5 and c a full step of 3 later, at 5.5.
    m_Font->kerningPairs = sprite_kit_test::ArrayOf<Ref<sprite_kit::zorpKerningPair>>(
        {zembla::New<sprite_kit::zorpKerningPair>()});
    (*m_Font->kerningPairs)[0]->first = 'a';
    (*m_Font->kerningPairs)[0]->second = 'b';
    (*m_Font->kerningPairs)[0]->amount = -0.25f;
    (*m_Font->glyphTable)['b']->uvRotated = true;

    ASSERT_EQ(Build(u"abc"), 3);
    // Top-left anchor: the first line's baseline one line advance (2 x 3) down.
    const float y = -6.0f;
    // The corner order is lower left, lower right, upper left, upper right. Other checks lean on
    // it: vertices 0 and 1 take the first colour of a gradient, 2 and 3 the second.
    const Vector3 expected[] = {{0, y, 0}, {2, y, 0}, {0, y + 3, 0}, {2, y + 3, 0}};
    for (int32_t k = 0; k < 4; ++k)
    {
        EXPECT_NEAR((*m_Positions)[k].x, expected[k].x, kTol) << k;
        EXPECT_NEAR((*m_Positions)[k].y, expected[k].y, kTol) << k;
    }
    // (advance 1 + spacing 0.5) x 2, then kerning -0.25 x 2 between a and b.
    EXPECT_NEAR((*m_Positions)[4].x, 2.5f, kTol);
    EXPECT_NEAR((*m_Positions)[8].x, 5.5f, kTol) << "no pair between b and c";
    EXPECT_EQ((*m_Uvs)[4].x, 'b' + 0.5f) << "a turned region starts at its second corner";
    EXPECT_EQ((*m_Uvs)[7].x, static_cast<float>('b'));
    // Two triangles share the diagonal from corner 0 to corner 3. The second glyph's indices start
    // at 6 and point at vertices from 4 on.
    const int32_t quad[] = {0, 1, 3, 2, 0, 3};
    for (int32_t k = 0; k < 6; ++k)
        EXPECT_EQ((*m_Indices)[6 + k], 4 + quad[k]);
    // The width is where the pen stands after c, 5.5 + (1 + 0.5) x 2 = 8.5, so the spacing behind
    // the last glyph is counted although nothing follows it.
    EXPECT_NEAR(Measure(u"abc").x, 8.5f, kTol) << "the measure follows the same pen";
}

TEST_F(TextGeometryTest, StyleCodesAndCarets)
{
    m_Params->styleCodes = true;
    m_Font->gradientSteps = 4;
    const Color32 white(255, 255, 255, 255);
    // Magenta is what a colour code gives when its digits are missing, as in "ab^c", or are not
    // hex, as in "^cxyz0k".
    const Color32 magenta(255, 0, 255, 255);
    struct Case
    {
        const char16_t* text;
        int32_t drawn;
        std::u16string glyphs;
        Color32 lastA;
        Color32 lastB;
        float gradientOffset;
        // Kept apart from the drawn count because the two can differ: "^5" draws nothing yet
        // measures one advance wide.
        float measuredWidth;
    };
    // Lower-case codes take one hex digit per component and double it, so f80f is 255, 136, 0,
    // 255; upper-case ones take two digits. The g code carries two colours, f00f for the lower
    // corners and 00ff for the upper. A digit code divides by the font's steps, 5 / 4 = 1.25, and
    // a caret before any other character is dropped while the character is drawn.
    const Case cases[] = {
        {u"^^", 1, u"^", white, white, 0.0f, 1.0f},
        {u"ab^c", 2, u"ab", magenta, magenta, 0.0f, 2.0f},
        {u"^5", 0, u"", white, white, 1.25f, 1.0f},
        {u"^x", 1, u"x", white, white, 0.0f, 1.0f},
        {u"^cf80fa", 1, u"a", Color32(255, 136, 0, 255), Color32(255, 136, 0, 255), 0.0f, 1.0f},
        {u"^gf00f00ffz", 1, u"z", Color32(255, 0, 0, 255), Color32(0, 0, 255, 255), 0.0f, 1.0f},
        {u"^C102030ffq", 1, u"q", Color32(16, 32, 48, 255), Color32(16, 32, 48, 255), 0.0f, 1.0f},
        {u"^cxyz0k", 1, u"k", magenta, magenta, 0.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        const std::string label(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        ASSERT_EQ(Build(c.text), c.drawn) << label;
        for (size_t k = 0; k < c.glyphs.size(); ++k)
            EXPECT_EQ(SlotGlyph(m_Uvs, static_cast<int32_t>(k)), c.glyphs[k]) << label;
        // Each build starts again from white and offset 0: "^5" expects white right after "ab^c"
        // left magenta, and "^x" expects 0 after the 1.25 of "^5".
        EXPECT_TRUE(SameColor(zorpTextGeometry::colorA, c.lastA)) << label;
        EXPECT_TRUE(SameColor(zorpTextGeometry::colorB, c.lastB)) << label;
        // The unused slots take the colours the last code left.
        EXPECT_TRUE(SameColor((*m_Colors)[4 * c.drawn], c.lastA)) << label;
        EXPECT_TRUE(SameColor((*m_Colors)[4 * c.drawn + 3], c.lastB)) << label;
        EXPECT_FLOAT_EQ(zorpTextGeometry::gradientOffset, c.gradientOffset) << label;
        EXPECT_NEAR(Measure(c.text).x, c.measuredWidth, kTol) << label;
    }
    // The argument starts after the caret and the result is how many characters to skip: 1 + 4 for
    // c, 1 + 8 + 8 for G. It can exceed the string's length, as here, so an index advanced by it
    // may land past the end.
    EXPECT_EQ(zorpTextGeometry::ApplyStyleCode(String::FromUtf8("c")), 5)
        << "a short code consumes its full length";
    EXPECT_EQ(zorpTextGeometry::ApplyStyleCode(String::FromUtf8("G")), 17);
    EXPECT_EQ(zorpTextGeometry::ApplyStyleCode(String::Empty()), 0);
    EXPECT_EQ(zorpTextGeometry::HexPairValue(u'F', u'f'), 255);
    // -1 lies outside the digit range 0 to 15, so it can mark a character that is not hex.
    EXPECT_EQ(zorpTextGeometry::HexDigitValue(u'g'), -1);
}

TEST_F(TextGeometryTest, GradientRowsOffsetTheSecondUVs)
{
    m_Font->hasGradientTexture = true;
    m_Font->gradientSteps = 4;
    // Row 2 of 4 gives an x offset of 0.5. The code ^1 in the text replaces the row from that
    // point on, so b in slot 1 gets 1 / 4 = 0.25.
    m_Params->gradientIndex = 2;
    m_Params->styleCodes = true;
    ASSERT_EQ(Build(u"a^1b"), 2);
    EXPECT_FLOAT_EQ((*m_Uv2s)[0].x, 0.5f) << "the params' row";
    EXPECT_FLOAT_EQ((*m_Uv2s)[2].y, 1.0f);
    EXPECT_FLOAT_EQ((*m_Uv2s)[4].x, 0.25f) << "the row of the digit code";
    EXPECT_FLOAT_EQ((*m_Uv2s)[8].x, 0.0f) << "unused slots collapse";

    // Zero steps would otherwise be a divisor of zero; taken as one, row 3 gives 3 / 1 = 3.
    m_Font->gradientSteps = 0;
    ASSERT_EQ(Build(u"^3a"), 1);
    EXPECT_FLOAT_EQ((*m_Uv2s)[0].x, 3.0f) << "no steps count as one";
}

TEST_F(TextGeometryTest, ANewlineBreaksTheLineOnlyWhenTheFontHasCodeTen)
{
    m_Params->anchor = 6;
    ASSERT_EQ(Build(u"ab\nc"), 3);
    // Vertex 8 belongs to slot 2, which is c only because the newline filled no slot.
    EXPECT_NEAR((*m_Positions)[8].x, 0.0f, kTol) << "c starts the second line";
    // Bottom-left: the block's two lines of 2 sit above the origin.
    EXPECT_NEAR((*m_Positions)[0].y, 2.0f, kTol);
    EXPECT_NEAR((*m_Positions)[8].y, 0.0f, kTol);

    // A table of 10 glyphs ends at code 9, so the newline's code 10 is outside it, as are the
    // digits, and such codes draw glyph 0. The pen moves on by one advance for each, which puts
    // the third glyph at x 2.
    zorpFontData* digits = NewFont(10, "Digits");
    ASSERT_EQ(Build(u"1\n2", digits), 3);
    EXPECT_EQ(SlotGlyph(m_Uvs, 1), 0) << "the newline draws glyph 0";
    EXPECT_NEAR((*m_Positions)[8].x, 2.0f, kTol) << "on the same line";
    EXPECT_NEAR(Measure(u"1\n2", digits).y, -4.0f, kTol) << "the measure still counts two lines";
    // An empty text still measures one line. Heights are negative because lines run downwards.
    EXPECT_NEAR(Measure(u"", digits).y, -2.0f, kTol);
}

TEST_F(TextGeometryTest, TheCapacityCutsTheTextAndCollapsesUnusedSlots)
{
    m_Params->maxChars = 4;
    EXPECT_EQ(Build(u"abcde"), 4);
    EXPECT_EQ(SlotGlyph(m_Uvs, 3), 'd');
    EXPECT_NEAR(Measure(u"abcde").x, 4.0f, kTol);

    EXPECT_EQ(Build(u"ab"), 2);
    // Vertices 8 to 15 are slots 2 and 3 of the four. With all corners at the origin their
    // triangles have no area, so the unchanged index array draws nothing for them.
    for (int32_t v = 8; v < 16; ++v)
    {
        EXPECT_EQ((*m_Positions)[v].x, 0.0f) << v;
        EXPECT_EQ((*m_Positions)[v].y, 0.0f) << v;
        EXPECT_EQ((*m_Uvs)[v].x, 0.0f) << v;
    }
    EXPECT_TRUE(SameColor((*m_Colors)[8], Color32(255, 255, 255, 255)));

    // With a packed font the vertex colour selects a texture channel and its alpha is 0. Unused
    // slots then get zero instead of the white seen just above.
    m_Font->channelPacked = true;
    (*m_Font->glyphTable)['a']->channel = 2;
    EXPECT_EQ(Build(u"ab"), 2);
    EXPECT_TRUE(SameColor((*m_Colors)[0], Color32(255, 0, 0, 0))) << "channel 2 is red";
    EXPECT_TRUE(SameColor((*m_Colors)[4], Color32(0, 0, 255, 0))) << "channel 0 is blue";
    EXPECT_TRUE(SameColor((*m_Colors)[8], Color32(0, 0, 0, 0)));
}

TEST_F(TextGeometryTest, AnchorsShiftLinesAndSnapToTexelsFromVersionTwo)
{
    (*m_Font->glyphTable)['w']->advance = 10.3f;
    (*m_Font->glyphTable)['w']->corner1 = Vector3(10.3f, 1.0f, 0.0f);
    struct Case
    {
        int32_t anchor;
        int32_t dataVersion;
        float x;
        float y;
    };
    // The glyph is 10.3 wide. Right alignment is not snapped even in version 2, as -10.3 would
    // otherwise become -11. Anchor -1, outside the range, behaves as top left.
    const Case cases[] = {
        {1, 2, -6.0f, -2.0f},  // centred: -5.15 taken down to the texel
        {1, 1, -5.15f, -2.0f}, // older data does not snap
        {2, 2, -10.3f, -2.0f}, {4, 2, -6.0f, -1.0f}, {7, 2, -6.0f, 0.0f}, {-1, 2, 0.0f, -2.0f},
    };
    for (const Case& c : cases)
    {
        m_Params->anchor = c.anchor;
        m_Font->dataVersion = c.dataVersion;
        ASSERT_EQ(Build(u"w"), 1);
        EXPECT_NEAR((*m_Positions)[0].x, c.x, kTol) << c.anchor << " v" << c.dataVersion;
        EXPECT_NEAR((*m_Positions)[0].y, c.y, kTol) << c.anchor << " v" << c.dataVersion;
    }

    // Middle rows with a scale of 0.5 snap to multiples of 0.5 x 1, downwards.
    m_Params->anchor = 3;
    m_Params->scale = Vector3(1.0f, 0.5f, 1.0f);
    m_Params->lineSpacing = 0.3f;
    // An empty text is enough, since the height is handed to VerticalOffset directly.
    zorpTextContext* context = zorpTextGeometry::PrepareContext(m_Params, m_Font, String::Empty()).Get();
    // la = 2.3 x 0.5 = 1.15; -0.5 x -1.15 - 1.15 = -0.575, down to -1.0.
    EXPECT_NEAR(zorpTextGeometry::VerticalOffset(context, -1.15f), -1.0f, kTol);
}

TEST_F(TextGeometryTest, BuildingAllocatesNoManagedMemory)
{
    m_Params->maxChars = 64;
    m_Params->kerning = true;
    m_Params->styleCodes = true;
    // This allocates the arrays for 64 slots before the counting starts; the loop below only
    // refills them.
    Build(u"warm up");
    // Colour code, newline and escaped caret take the builder through its special branches as well
    // as plain glyphs.
    Ref<String> text = String::FromUtf8("Sixty-four glyphs ^cf00f of text\nin two lines ^^ and a code");
    zorpTextContext* context = zorpTextGeometry::PrepareContext(m_Params, m_Font, text).Get();
    // A collection inside the loop could free memory and hide what the builds allocated, so the
    // used size alone would not prove the point.
    const size_t collections = zembla::GetCollectionCount();
    const size_t before = zembla_gc_get_used_size();
    for (int i = 0; i < 100; ++i)
        zorpTextGeometry::BuildGeometry(m_Positions, m_Uvs, m_Uv2s, m_Colors, 0, context);
    EXPECT_EQ(zembla_gc_get_used_size(), before);
    EXPECT_EQ(zembla::GetCollectionCount(), collections);
}

TEST_F(TextGeometryTest, ArraysShorterThanTheSlotsRaiseTheIndexError)
{
    zorpTextContext* context =
        zorpTextGeometry::PrepareContext(m_Params, m_Font, String::FromUtf8("ab")).Get();
    // Only the positions are short: four vertices hold a, and b's slot starts at index 4. The
    // second UVs may be null here because the font has no gradient texture.
    ArrayRef<Vector3> shortPositions = Array<Vector3>::New(4);
    ArrayRef<Vector2> uvs = Array<Vector2>::New(64);
    ArrayRef<Color32> colors = Array<Color32>::New(64);
    EXPECT_EQ(OrvexEngine::testing::RaisedException(
                  [&] { zorpTextGeometry::BuildGeometry(shortPositions, uvs, nullptr, colors, 0, context); })
                  .first,
              "System.IndexOutOfRangeException");
}
} // namespace
