// Scripts' Font character test and TextGenerator population: each setting
// reaches the core's generator in its own place, and a font that is not
// dynamic has its size, style and best fit cleared with a warning.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Text/Layout/TextGenerator.h"
#include "Runtime/Text/tests/FontTestSupport.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/TextGenerator.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

namespace
{
using zembla::Ref;
using ManagedFont = OrvexEngine::Font;
using ManagedGenerator = OrvexEngine::TextGenerator;

// The fixture owns the script-side generators, so a test can ask for several and leave their
// disposal to TearDown.
class FontTextGeneratorBindingTest : public FontTest
{
protected:
    void TearDown() override
    {
        // Dispose runs explicitly, and before FontTest::TearDown, so that the generators let go of
        // their native side ahead of the base fixture's own clean-up. Dropping the references
        // alone would leave the moment to the managed runtime.
        for (const Ref<ManagedGenerator>& generator : m_Generators)
            generator->Dispose();
        m_Generators.clear();
        FontTest::TearDown();
    }

    static Ref<ManagedFont> Managed(Font& font)
    {
        // The cast relies on ScriptingWrapperFor giving the wrapper that belongs to a native Font.
        // It takes the native object by address, so the font must still exist when this is called.
        return Ref<ManagedFont>(reinterpret_cast<ManagedFont*>(ScriptingWrapperFor(&font)));
    }
    ManagedGenerator& NewGenerator()
    {
        // The vector's Ref keeps the generator alive. The caller gets a reference to the object
        // itself and not to the vector's element, so it stays valid when a later call makes the
        // vector grow.
        m_Generators.push_back(zembla::New<ManagedGenerator>());
        return *m_Generators.back().Get();
    }
    // A font with a character table only: "A" and " " have glyphs, "B" has
    // a record of no advance.
    Font& MakeStaticFont() { return FillStaticFont(MakeFont()); }
    // Static and separate from MakeStaticFont so that a test can also fill a font it produced, and
    // will destroy, by itself.
    static Font& FillStaticFont(Font& font)
    {
        font.SetFontSize(16);
        font.SetLineSpacing(18.0f);
        font.SetAscent(13.0f);
        const auto add = [&](int32_t index, float advance, Rectf vert)
        {
            // The code and the advance vary from record to record along with the quad, while the
            // texture rectangle is the same for all three. Comparisons that include texture
            // coordinates therefore rest on these fixed values.
            CharacterInfo info;
            info.index = index;
            info.advance = advance;
            info.vert = vert;
            info.uv = Rectf(0.25f, 0.5f, 0.125f, 0.25f);
            font.GetCharacterRects().push_back(info);
        };
        // The quad runs from x 1 over a width of 7 and from y -2 over a height of -11. The last
        // test in the file finds the same 7 and 11 again in the generated vertices.
        add('A', 9.0f, Rectf(1.0f, -2.0f, 7.0f, -11.0f));
        add(' ', 4.0f, Rectf(0.0f, 0.0f, 0.0f, 0.0f));
        // "B" has the same quad as "A" and differs by its advance of 0, so a character test that
        // says no to "B" can have gone by the advance alone.
        add('B', 0.0f, Rectf(1.0f, -2.0f, 7.0f, -11.0f));
        // The three records are in place before CacheRects and AwakeAfterLoad run, so both work on
        // the complete table.
        font.CacheRects();
        font.AwakeAfterLoad(0);
        return font;
    }

    static Ref<zembla::String> Text(const char* text) { return zembla::String::FromUtf8(text); }

private:
    std::vector<Ref<ManagedGenerator>> m_Generators;
};

// The same codes go to both kinds of font. The dynamic one accepts 0x4E2D without a face and
// refuses the control codes 31 and 10, while the static one follows its table: "C" and 0x4E2D have
// no record, and "B" has one without an advance.
TEST_F(FontTextGeneratorBindingTest, HasCharacterAsksTheFontKind)
{
    // The dynamic font has no face at all: it answers from the code alone.
    Ref<ManagedFont> dynamicFont = Managed(MakeDynamicFont(nullptr, 16, {"Orvex Test Sans"}));
    Ref<ManagedFont> staticFont = Managed(MakeStaticFont());
    const struct
    {
        bool dynamic;
        uint16_t code;
        bool has;
    } cases[] = {
        {true, 'A', true},   {true, 0x4E2D, true},   {true, ' ', true},  {true, 31, false},
        {true, '\n', false}, {false, 'A', true},     {false, ' ', true}, {false, 'B', false},
        {false, 'C', false}, {false, 0x4E2D, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.has, (c.dynamic ? dynamicFont : staticFont)->HasCharacter(c.code))
            << (c.dynamic ? "dynamic " : "static ") << c.code;

    // A font of the test's own, destroyed here.
    Font& gone = FillStaticFont(
        *static_cast<Font*>(ProduceObject(Font::kClassID, 0, kMemBaseObject, kCreationModeRegister)));
    // The wrapper has to be fetched while the native font exists. It then outlives the font, which
    // is the state the call below needs: a live script object whose native side is gone.
    Ref<ManagedFont> goneFont = Managed(gone);
    DestroyObjectImmediate(&gone, 0);
    const auto raised = OrvexEngine::testing::RaisedException([&] { goneFont->HasCharacter('A'); });
    EXPECT_EQ("System.NullReferenceException", raised.first);
}

// One setting changed from a base, so that a setting delivered in another
// argument's place gives another layout than the core's own; the layout
// also differs from the one of the case named as its reference.
struct PopulateCase
{
    // Serves as the trace label and as the key under which later cases refer to this one's result.
    const char* name;
    // Null means no comparison. Otherwise it must name a case placed earlier in the table, as the
    // loop looks through the results stored so far.
    const char* reference;
    const char* text;
    // A plain function pointer, so the lambdas in the table cannot capture and must write their
    // values out.
    void (*change)(OrvexEngine::TextGeneratorSettings&);
};

// What a populate delivered to the script.
struct Delivered
{
    std::vector<OrvexEngine::UIVertex> vertices;
    float width = 0.0f, height = 0.0f;
    bool operator==(const Delivered& other) const
    {
        // The counts are compared first, which keeps memcmp inside both arrays. The byte length
        // uses the native vertex size on script vertices, and the static_assert in the test that
        // fills this struct guarantees that the two sizes agree.
        return vertices.size() == other.vertices.size() && width == other.width && height == other.height &&
               std::memcmp(vertices.data(), other.vertices.data(), vertices.size() * sizeof(::UIVertex)) == 0;
    }
};

// The core's settings for the script's settings.
TextGenerationSettings NativeSettingsOf(TextRenderingPrivate::Font& font,
                                        const OrvexEngine::TextGeneratorSettings& settings)
{
    // This is the expected side of the comparison, filled field by field without going through the
    // binding. A setting added to the script's type needs a line here too, or the core would be
    // populated with its default instead.
    TextGenerationSettings native;
    native.font = &font;
    // The script's colour has float channels while the core takes one packed 32-bit value, so it
    // is converted through the engine's own colour types.
    native.color =
        ColorRGBA32(ColorRGBA(settings.color.r, settings.color.g, settings.color.b, settings.color.a))
            .GetUInt32();
    native.fontSize = settings.fontSize;
    native.scale = settings.scaleFactor;
    native.lineSpacing = settings.lineSpacing;
    native.fontStyle = settings.fontStyle;
    native.richText = settings.richText;
    native.resizeForBestFit = settings.bestFit;
    native.resizeMinSize = settings.bestFitMinSize;
    native.resizeMaxSize = settings.bestFitMaxSize;
    native.verticalOverflow = settings.verticalOverflow;
    native.horizontalOverflow = settings.horizontalOverflow;
    native.updateBounds = settings.updateBounds;
    native.anchor = settings.textAnchor;
    native.extentsWidth = settings.extents.x;
    native.extentsHeight = settings.extents.y;
    native.pivotX = settings.pivot.x;
    native.pivotY = settings.pivot.y;
    native.generateOutOfBounds = settings.keepOutOfBounds;
    native.alignByGeometry = settings.alignByGlyphBounds;
    return native;
}

// The delivered vertices against the core's, texture coordinates left out:
// the glyph texture may have been rebuilt between the two populates, placing
// glyphs elsewhere.
void ExpectSameVertices(const Delivered& delivered, const ::TextGenerator& expected)
{
    // The loop indexes the core's vertices with the delivered count, so the caller must have
    // established that both counts are equal.
    for (size_t k = 0; k < delivered.vertices.size(); ++k)
    {
        const OrvexEngine::UIVertex& got = delivered.vertices[k];
        const ::UIVertex& want = expected.GetVertices()[k];
        // The script's vertex holds its colour as four channels and the core's as one packed
        // value, so the channels are packed before comparing. Floats are compared exactly, since
        // both sides should come from the same computation.
        const bool same =
            got.position.x == want.position.x && got.position.y == want.position.y &&
            got.position.z == want.position.z && got.normal.z == want.normal.z &&
            ColorRGBA32(got.color.r, got.color.g, got.color.b, got.color.a).GetUInt32() == want.color &&
            got.tangent.w == want.tangent.w;
        if (!same)
        {
            ADD_FAILURE() << "vertex " << k << " at (" << got.position.x << ", " << got.position.y
                          << ") instead of (" << want.position.x << ", " << want.position.y << ")";
            // One difference usually shifts the vertices after it as well, so the first is
            // reported and the rest are left out.
            break;
        }
    }
}

// The delivered lines and characters against the core's.
void ExpectSameLinesAndCharacters(ManagedGenerator& generator, const ::TextGenerator& expected)
{
    Ref<zembla::List<OrvexEngine::UILineInfo>> lines = generator.get_lines();
    // An ASSERT in a helper leaves the helper and not the test, so the caller has to ask
    // HasFatalFailure afterwards.
    ASSERT_EQ(static_cast<int32_t>(expected.GetLines().size()), lines->get_Count());
    for (int32_t k = 0; k < lines->get_Count(); ++k)
    {
        const ::UILineInfo& want = expected.GetLines()[static_cast<size_t>(k)];
        // The list's backing array is read directly. It may be longer than the list, which is why
        // the loop is bounded by get_Count and not by the array.
        const OrvexEngine::UILineInfo& line = lines->_items->Data()[k];
        EXPECT_EQ(want.startCharIdx, line.startCharIdx);
        EXPECT_EQ(want.height, line.height);
        EXPECT_EQ(want.topY, line.topY);
    }
    Ref<zembla::List<OrvexEngine::UICharInfo>> characters = generator.get_characters();
    ASSERT_EQ(static_cast<int32_t>(expected.GetCharacters().size()), characters->get_Count());
    for (int32_t k = 0; k < characters->get_Count(); ++k)
    {
        const ::UICharInfo& want = expected.GetCharacters()[static_cast<size_t>(k)];
        const OrvexEngine::UICharInfo& character = characters->_items->Data()[k];
        EXPECT_EQ(want.cursorPos.x, character.cursorPos.x);
        EXPECT_EQ(want.cursorPos.y, character.cursorPos.y);
        EXPECT_EQ(want.charWidth, character.charWidth);
    }
}

// Each case populates the core directly and then through the script class with the same settings,
// and expects equal results. The comparison with the reference case then shows that the setting
// has an effect at all; without it, a setting dropped on both sides would pass unnoticed.
TEST_F(FontTextGeneratorBindingTest, EverySettingReachesTheCoreInItsPlace)
{
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    Ref<ManagedFont> managedFont = Managed(font);
    // Value-initialised, so the settings not assigned below start at zero or false: style, rich
    // text, best fit, both overflows, the anchor, bounds updating and the two geometry flags.
    OrvexEngine::TextGeneratorSettings base{};
    base.font = managedFont;
    base.color = OrvexEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    base.fontSize = 16;
    base.lineSpacing = 1.0f;
    base.scaleFactor = 1.0f;
    // Width and height differ, so swapping the two on the way to the core would change the layout.
    base.extents = OrvexEngine::Vector2(120.0f, 45.0f);
    base.pivot = OrvexEngine::Vector2(0.5f, 0.5f);
    base.bestFitMinSize = 10;
    base.bestFitMaxSize = 40;
    const char* kWords = "Ab ba AB ab BA ba Ab ab ba AB Ab ba";
    const char* kLines = "Ab\nba\nAB\nab\nBA";
    const char* kTags = "A<b>b</b> <color=red>ab</color>";
    const char* kDashes = "-ab-\n-ba-";

    using S = OrvexEngine::TextGeneratorSettings;
    // The order matters: "tags", "best fit", "horizontal overflow", "lines" and "dashes" each
    // stand before the case that names them as its reference.
    const PopulateCase cases[] = {
        {"base", nullptr, kWords, [](S&) {}},
        {"colour", "base", kWords, [](S& s) { s.color = OrvexEngine::Color(1.0f, 0.5f, 0.0f, 0.25f); }},
        {"font size", "base", kWords, [](S& s) { s.fontSize = 12; }},
        {"scale", "base", kWords, [](S& s) { s.scaleFactor = 2.0f; }},
        {"line spacing", "base", kWords, [](S& s) { s.lineSpacing = 1.5f; }},
        {"style", "base", kWords, [](S& s) { s.fontStyle = 1; }},
        {"tags", nullptr, kTags, [](S&) {}},
        {"rich text", "tags", kTags, [](S& s) { s.richText = true; }},
        {"best fit", "base", kWords, [](S& s) { s.bestFit = true; }},
        {"best fit limits", "best fit", kWords,
         [](S& s)
         {
             // Best fit is switched on here as in the reference case, leaving the limits as the
             // one difference: 12 to 14 instead of 10 to 40.
             s.bestFit = true;
             s.bestFitMinSize = 12;
             s.bestFitMaxSize = 14;
         }},
        {"vertical overflow", "base", kWords, [](S& s) { s.verticalOverflow = 1; }},
        {"horizontal overflow", "base", kWords, [](S& s) { s.horizontalOverflow = 1; }},
        {"update bounds", "horizontal overflow", kWords,
         [](S& s)
         {
             // Repeats the horizontal overflow of its reference, so that a different result can
             // come from updateBounds alone.
             s.horizontalOverflow = 1;
             s.updateBounds = true;
         }},
        {"anchor", "base", kWords, [](S& s) { s.textAnchor = 8; }},
        {"extents", "base", kWords, [](S& s) { s.extents = OrvexEngine::Vector2(200.0f, 90.0f); }},
        {"pivot", "base", kWords, [](S& s) { s.pivot = OrvexEngine::Vector2(0.0f, 1.0f); }},
        {"lines", nullptr, kLines, [](S&) {}},
        {"out of bounds", "lines", kLines, [](S& s) { s.keepOutOfBounds = true; }},
        // The dash's quad starts to the right of its pen position.
        {"dashes", nullptr, kDashes,
         [](S& s)
         {
             s.fontSize = 60;
             s.horizontalOverflow = s.verticalOverflow = 1;
         }},
        {"glyph bounds", "dashes", kDashes,
         [](S& s)
         {
             // The same size and overflows as in "dashes", so the two cases differ by
             // alignByGlyphBounds and nothing else.
             s.fontSize = 60;
             s.horizontalOverflow = s.verticalOverflow = 1;
             s.alignByGlyphBounds = true;
         }},
    };

    std::vector<std::pair<std::string, Delivered>> results;
    for (const PopulateCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A copy for each case, so that one case's change does not leak into the next.
        S settings = base;
        c.change(settings);

        TextGenerationSettings native = NativeSettingsOf(font, settings);
        ::TextGenerator expected;
        ASSERT_TRUE(expected.Populate(c.text, native));

        // A new generator for each case, so no result of an earlier populate can stand in for this
        // one.
        ManagedGenerator& generator = NewGenerator();
        ASSERT_TRUE(generator.Populate(Text(c.text), settings));
        // Asserted rather than expected, because ExpectSameVertices indexes the core's array by
        // the delivered count.
        ASSERT_EQ(expected.GetVertexCount(), generator.get_vertexCount());
        Delivered delivered;
        const OrvexEngine::Rect extents = generator.get_rectExtents();
        delivered.width = extents.width;
        delivered.height = extents.height;
        EXPECT_EQ(expected.GetRectWidth(), extents.width);
        EXPECT_EQ(expected.GetRectHeight(), extents.height);

        Ref<zembla::List<OrvexEngine::UIVertex>> vertices = generator.get_verts();
        ASSERT_EQ(expected.GetVertexCount(), vertices->get_Count());
        // The vertices are copied out of the list, up to its count, because they are kept in
        // results and compared with later cases.
        delivered.vertices.assign(vertices->_items->Data(), vertices->_items->Data() + vertices->get_Count());
        static_assert(sizeof(OrvexEngine::UIVertex) == sizeof(::UIVertex));
        ExpectSameVertices(delivered, expected);

        ExpectSameLinesAndCharacters(generator, expected);
        // Picks up the ASSERTs inside the helper. Without this check the loop would go on after a
        // line or character count that did not match.
        if (HasFatalFailure())
            return;

        for (const auto& [name, earlier] : results)
        {
            if (c.reference != nullptr && name == c.reference)
            {
                EXPECT_FALSE(delivered == earlier) << "the same layout as " << name;
            }
        }
        // Stored after the comparison above, so a case is compared with earlier ones and not with
        // itself. The move is fine here as delivered is not read again.
        results.emplace_back(c.name, std::move(delivered));
    }
}

TEST_F(FontTextGeneratorBindingTest, AFontThatIsNotDynamicLaysOutAtItsOwnSize)
{
    Font& font = MakeStaticFont();
    OrvexEngine::TextGeneratorSettings settings{};
    settings.font = Managed(font);
    settings.color = OrvexEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    // Size 30, style 2 and best fit are the three settings that must not get through for this
    // font. The core's settings further down leave all three at their defaults.
    settings.fontSize = 30;
    settings.fontStyle = 2;
    settings.bestFit = true;
    settings.bestFitMinSize = 10;
    settings.bestFitMaxSize = 40;
    settings.lineSpacing = 1.0f;
    settings.scaleFactor = 1.0f;
    settings.extents = OrvexEngine::Vector2(100.0f, 40.0f);

    ManagedGenerator& generator = NewGenerator();
    {
        // The capture is limited to the script's populate, so the two expected warnings belong to
        // that call and not to the core's own populate below.
        LogCapture log;
        ASSERT_TRUE(generator.Populate(Text("AA A"), settings));
        log.Expect("Font size and style overrides are only supported for dynamic fonts.");
        log.Expect("Best fit is only supported for dynamic fonts.");
    }
    // The pivot is set to zero because the value-initialised script settings have a zero pivot.
    // Colour, scale and line spacing are left at the core's defaults, which therefore have to
    // amount to the white, 1 and 1 given to the script side.
    TextGenerationSettings native;
    native.font = &font;
    native.extentsWidth = 100.0f;
    native.extentsHeight = 40.0f;
    native.pivotX = 0.0f;
    native.pivotY = 0.0f;
    ::TextGenerator expected;
    ASSERT_TRUE(expected.Populate("AA A", native));
    ASSERT_EQ(expected.GetVertexCount(), generator.get_vertexCount());
    Ref<zembla::List<OrvexEngine::UIVertex>> vertices = generator.get_verts();
    // Whole vertices are compared here, texture coordinates included: they come from the font's
    // fixed character table, so no rebuilt glyph texture can move them between the two populates.
    EXPECT_EQ(0, std::memcmp(vertices->_items->Data(), expected.GetVertices().data(),
                             static_cast<size_t>(expected.GetVertexCount()) * sizeof(::UIVertex)));
    // The glyph "A" at the font's size: 7 wide and 11 high.
    const OrvexEngine::UIVertex* first = vertices->_items->Data();
    // Vertices 0 and 1 span the quad's width and vertices 0 and 3 its height, with y growing
    // upwards, so vertex 0 is the top left corner.
    EXPECT_EQ(7.0f, first[1].position.x - first[0].position.x);
    EXPECT_EQ(11.0f, first[0].position.y - first[3].position.y);
}
} // namespace
