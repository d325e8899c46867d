// Scripts' TextGenerator over the core's generator: results copied into
// managed lists, the cache of the last generation, and Font's texture-rebuilt
// notification with its own callback.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Runtime/Text/Bindings/TextScriptingClasses.h"
#include "managed/OrvexEngine/TextGenerator.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "managed/UI/tests/ManagedUITestSupport.h"
#include "managed/UI/tests/TestFonts.h"

namespace
{
using namespace OrvexEngine;
using zembla::Ref;

// Notes each texture-rebuilt notification it receives.
class RebuildProbe : public zembla::Object
{
    ZEMBLA_CLASS(RebuildProbe, zembla::Object)
public:
    void OnEvent(Ref<Font>) { Notes().push_back("event"); }
    void OnCallback() { Notes().push_back("callback"); }
    // One list shared by all probes, so the order between the event and the callback can be read
    // from it. It outlives a test and has to be cleared before use.
    static std::vector<std::string>& Notes()
    {
        static std::vector<std::string> s_Notes;
        return s_Notes;
    }
};

// FindMethod finds the two handlers by the names given here, so a renamed handler must be changed
// in the test as well.
void ZemblaDescribe(zembla::ClassBuilder<RebuildProbe>& c)
{
    c.Name("", "UITestRebuildProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&RebuildProbe::OnEvent>("OnEvent", zembla::kMethodAttrPublic);
    c.Method<&RebuildProbe::OnCallback>("OnCallback", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(RebuildProbe);

// Gives each test a dynamic font of size 16 and frees the native halves of generators and fonts by
// hand when the test ends.
class TextGeneratorBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        // The graphics caps are global, so the old limit is kept and put back in TearDown.
        m_SavedMaxSize = caps.maxTextureSize;
        caps.maxTextureSize = 4096;
        m_Font = ui_test::ScriptFont(ui_test::NewTestFont(true, 16, m_Natives));
    }
    void TearDown() override
    {
        // Generators are disposed while the font they may have used still exists.
        for (TextGenerator* generator : m_Generators)
            generator->Dispose();
        // NewTestFont appends the font and then its texture, so going backwards destroys the
        // texture first.
        for (auto it = m_Natives.rbegin(); it != m_Natives.rend(); ++it)
            DestroyObjectImmediate(*it, 0);
        GetGraphicsCaps().maxTextureSize = m_SavedMaxSize;
    }

    TextGenerator* NewGenerator()
    {
        Ref<TextGenerator> generator = zembla::New<TextGenerator>();
        m_Generators.push_back(generator.Get());
        // m_Generators holds plain pointers. This reference keeps each generator alive until
        // TearDown has disposed it.
        m_Kept.push_back(generator);
        return generator.Get();
    }
    TextGeneratorSettings Settings(bool withFont = true) const
    {
        // Fields not set below stay zero, among them the font size and style, so the settings
        // override neither.
        TextGeneratorSettings settings{};
        settings.font = withFont ? m_Font : Ref<Font>();
        settings.color = Color(1.0f, 1.0f, 1.0f, 1.0f);
        settings.lineSpacing = 1.0f;
        settings.scaleFactor = 1.0f;
        settings.horizontalOverflow = 1;
        settings.verticalOverflow = 1;
        settings.extents = Vector2(400.0f, 200.0f);
        settings.pivot = Vector2(0.5f, 0.5f);
        return settings;
    }
    static Ref<zembla::String> Text(const char* text) { return zembla::String::FromUtf8(text); }

    // These members are built before SetUp and destroyed after TearDown, so the recording device
    // and the test font configuration are in place for the font's whole life.
    RecordingGfxDevice device;
    ScopedGfxDevice scope{&device};
    ui_test::ScopedTestFontConfig fonts;
    Ref<Font> m_Font;

private:
    std::vector<::Object*> m_Natives;
    std::vector<TextGenerator*> m_Generators;
    std::vector<Ref<TextGenerator>> m_Kept;
    int m_SavedMaxSize = 0;
};

TEST_F(TextGeneratorBindingTest, ANewGeneratorHasNothingAndEmptyExtents)
{
    TextGenerator* generator = NewGenerator();
    EXPECT_EQ(0, generator->get_vertexCount());
    EXPECT_EQ(0, generator->get_lineCount());
    const Rect extents = generator->get_rectExtents();
    EXPECT_EQ(0.0f, extents.x);
    EXPECT_EQ(0.0f, extents.y);
    EXPECT_EQ(0.0f, extents.width);
    EXPECT_EQ(0.0f, extents.height);
    // The lists exist from the start and are empty, not null.
    EXPECT_EQ(0, generator->get_verts()->get_Count());
    EXPECT_EQ(0, generator->get_characters()->get_Count());
    EXPECT_EQ(0, generator->get_lines()->get_Count());
}

TEST_F(TextGeneratorBindingTest, ResultsKeepALongEnoughArrayAndReplaceAShortOne)
{
    TextGenerator* generator = NewGenerator();
    // A quad a character and the end-of-text quad.
    ASSERT_TRUE(generator->Populate(Text("ABabABabA"), Settings()));
    // Nine characters and the end make ten quads of four vertices: 10 * 4 = 40.
    ASSERT_EQ(40, generator->get_vertexCount());

    // A hundred markers with x = 7 show afterwards which elements were overwritten and which were
    // left alone.
    auto roomy = zembla::New<zembla::List<UIVertex>>(100);
    UIVertex marker = UIVertex::simpleVert;
    marker.position = Vector3(7.0f, 8.0f, 9.0f);
    for (int i = 0; i < 100; ++i)
        roomy->Add(marker);
    zembla::Array<UIVertex>* kept = roomy->_items.Get();
    // Read after the Add calls, so the difference checked below comes from GetVertices alone,
    // which raises the version once for the whole copy.
    const int32_t version = roomy->_version;
    generator->GetVertices(roomy);
    EXPECT_EQ(kept, roomy->_items.Get());
    EXPECT_EQ(40, roomy->get_Count());
    EXPECT_EQ(version + 1, roomy->_version);
    // Elements 40 to 99 lie past the new count but still hold the marker: the copy fills the front
    // of the array and does not clear the rest.
    for (int i = 40; i < 100; ++i)
        EXPECT_EQ(7.0f, kept->Data()[i].position.x) << i;
    EXPECT_NE(7.0f, kept->Data()[0].position.x);

    // A capacity of 4 cannot take 40 vertices, so the list gets a new array of exactly 40, with no
    // spare room.
    auto tight = zembla::New<zembla::List<UIVertex>>(4);
    generator->GetVertices(tight);
    EXPECT_EQ(40, tight->_items->Length());
    EXPECT_EQ(40, tight->get_Count());

    // Nine characters and the end on one line.
    EXPECT_EQ(10, generator->get_characters()->get_Count());
    EXPECT_EQ(1, generator->get_lineCount());
    EXPECT_EQ(0, generator->get_lines()->get_Item(0).startCharIdx);
}

TEST_F(TextGeneratorBindingTest, AFailedPopulateCountsNothingButTheListsKeepTheLastGoodResult)
{
    TextGenerator* generator = NewGenerator();
    ASSERT_TRUE(generator->Populate(Text("AB\nab"), Settings()));
    ASSERT_EQ(2, generator->get_lineCount());
    const int32_t vertices = generator->get_vertexCount();
    ASSERT_GT(vertices, 0);

    {
        // A null font is not dynamic: the size and style warning is not
        // logged for zero overrides.
        LogCapture log;
        EXPECT_FALSE(generator->Populate(Text("AB\nab"), Settings(false)));
    }
    // The counts describe the latest run, which failed. The lists are read here for the first
    // time, after the failure, and still give the result of the run before it.
    EXPECT_EQ(0, generator->get_vertexCount());
    EXPECT_EQ(0, generator->get_lineCount());
    EXPECT_EQ(vertices, generator->get_verts()->get_Count());
    EXPECT_EQ(2, generator->get_lines()->get_Count());
    // The line break is character 2 of the text, so the second line starts at 3.
    EXPECT_EQ(3, generator->get_lines()->get_Item(1).startCharIdx);
}

TEST_F(TextGeneratorBindingTest, PopulateGeneratesAgainOnlyForAChange)
{
    TextGenerator* generator = NewGenerator();
    TextGeneratorSettings settings = Settings();
    ASSERT_TRUE(generator->Populate(Text("AB"), settings));
    // Fetching the list sets m_CachedVerts, and a new generation clears it. The flag therefore
    // shows whether Populate did any work.
    generator->get_verts();
    ASSERT_TRUE(generator->m_CachedVerts);
    EXPECT_TRUE(generator->Populate(Text("AB"), settings));
    EXPECT_TRUE(generator->m_CachedVerts) << "equal text and settings generate nothing";
    // One changed field is enough to generate again, although the text is equal.
    settings.keepOutOfBounds = true;
    EXPECT_TRUE(generator->Populate(Text("AB"), settings));
    EXPECT_FALSE(generator->m_CachedVerts);
}

TEST_F(TextGeneratorBindingTest, VisibleCharactersLeaveOutTheEndQuad)
{
    TextGenerator* generator = NewGenerator();
    // Without a font nothing is generated: fewer than 8 vertices.
    const struct
    {
        const char* text;
        bool font;
        // For "ABab" five quads are generated, 20 vertices, and the end quad is not counted, which
        // leaves 4.
        int32_t visible;
    } cases[] = {{"", true, 0}, {"AB", false, 0}, {"A", true, 1}, {"ABab", true, 4}};
    for (const auto& c : cases)
    {
        generator->Populate(Text(c.text), Settings(c.font));
        EXPECT_EQ(c.visible, generator->get_characterCountVisible()) << c.text;
    }
}

TEST_F(TextGeneratorBindingTest, NullListsRaiseFirstAndDisposeTwiceDoesNothing)
{
    TextGenerator* generator = NewGenerator();
    generator->Dispose();
    // TearDown disposes this generator once more, so repeated calls have to be harmless there too.
    generator->Dispose();
    EXPECT_EQ(nullptr, generator->m_Ptr);
    using OrvexEngine::testing::RaisedException;
    const std::pair<std::string, std::string> nullList{"System.ArgumentException",
                                                       "The results list cannot be null"};
    // The generator has already been disposed, so getting the argument error and not the null
    // reference shows that the list is checked before the native pointer.
    EXPECT_EQ(nullList, RaisedException([&] { generator->GetVertices(Ref<zembla::List<UIVertex>>()); }));
    EXPECT_EQ(nullList, RaisedException([&] { generator->GetCharacters(Ref<zembla::List<UICharInfo>>()); }));
    EXPECT_EQ(nullList, RaisedException([&] { generator->GetLines(Ref<zembla::List<UILineInfo>>()); }));
    const std::pair<std::string, std::string> getRef{"System.NullReferenceException", "GetRef"};
    // A real list passes the first check, and the call then fails on the null native pointer.
    EXPECT_EQ(getRef,
              RaisedException([&] { generator->GetVertices(zembla::New<zembla::List<UIVertex>>()); }));
    EXPECT_EQ(getRef, RaisedException([&] { generator->get_lineCount(); }));
}

TEST_F(TextGeneratorBindingTest, TheTextModuleCacheIsBuiltOnceAndGivesTheListsTheirArrays)
{
    const TextScriptingClasses& classes = GetTextScriptingClasses();
    // The same address from both calls means the record is shared and not rebuilt.
    EXPECT_EQ(&classes, &GetTextScriptingClasses());
    EXPECT_EQ(zembla::ClassOf<UIVertex>(), classes.uiVertex);
    EXPECT_EQ(zembla::ClassOf<UICharInfo>(), classes.uiCharInfo);
    EXPECT_EQ(zembla::ClassOf<UILineInfo>(), classes.uiLineInfo);
    EXPECT_EQ(zembla::ClassOf<TextGenerator>(), classes.textGenerator);
    ASSERT_NE(nullptr, classes.textureRebuilt);
    EXPECT_STREQ("InvokeTextureRebuilt_Internal", classes.textureRebuilt->name.c_str());

    TextGenerator* generator = NewGenerator();
    ASSERT_TRUE(generator->Populate(Text("AB\nab"), Settings()));
    // With a capacity of 0 the list must be given a new array for the two lines, so the class
    // checked below is that of an array the generator made.
    auto lines = zembla::New<zembla::List<UILineInfo>>(0);
    generator->GetLines(lines);
    ASSERT_EQ(2, lines->get_Count());
    EXPECT_EQ(zembla::ArrayClassOf(classes.uiLineInfo, 1), lines->_items->GetManagedClass());
}

TEST_F(TextGeneratorBindingTest, TextureRebuiltRunsTheEventThenTheFontsCallback)
{
    RebuildProbe::Notes().clear();
    // With neither an event handler nor a callback set, the notification runs through and notes
    // nothing.
    Font::InvokeTextureRebuilt_Internal(m_Font);
    EXPECT_TRUE(RebuildProbe::Notes().empty());

    Ref<RebuildProbe> probe = zembla::New<RebuildProbe>();
    zembla::Class* probeClass = zembla::ClassOf<RebuildProbe>();
    Ref<FontTextureRebuilt> handler =
        zembla::NewDelegate<FontTextureRebuilt>(probe, zembla::FindMethod(probeClass, "OnEvent", 1, 0));
    // The event is static and passes the font to its handlers, while the callback belongs to one
    // font and takes no argument. Hence the 1 and 0 parameters in the lookups.
    Font::add_textureRebuilt(handler);
    m_Font->m_RebuildCallback =
        zembla::NewDelegate<FontRebuildCallback>(probe, zembla::FindMethod(probeClass, "OnCallback", 0, 0));
    Font::InvokeTextureRebuilt_Internal(m_Font);
    // A handler left on the static event would also be called for fonts of later tests.
    Font::remove_textureRebuilt(handler);
    m_Font->m_RebuildCallback = Ref<FontRebuildCallback>();
    EXPECT_EQ((std::vector<std::string>{"event", "callback"}), RebuildProbe::Notes());
    // Removing the only handler leaves the event null, not an empty delegate.
    EXPECT_TRUE(Font::textureRebuilt.IsNull());
}
} // namespace
