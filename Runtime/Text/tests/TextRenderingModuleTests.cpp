/*
 * Tests the text rendering module from start to cleanup: the interface it publishes, the callbacks
 * it registers for scene loads and device reloads, and the lookups and cursor queries made through
 * that interface. The module works through global state, so the fixture records the hook, the
 * interface pointer and the lengths of three callback lists before each test and puts them back
 * afterwards. A test starts the module itself and then reaches generators as opaque pointers from
 * GetITextRendering. Those pointers belong to the generator cache, which scene loads and device
 * reloads empty.
 */
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Foundation/Strings/UTF16String.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Text/Layout/TextMeshGenerator.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Text/tests/FontTestSupport.h"

namespace
{
// Drops what a list gained after it held `count` callbacks.
template <class List> void TrimTo(List& list, size_t count)
{
    // Takes the last entry each time, so what was registered before the test is kept; a list that
    // has not grown is left as it is.
    while (list.size() > count)
        list.Unregister(list[list.size() - 1]);
}

// Starts the module in the test and stops it after; the hooks it sets and
// the callbacks it registers are put back.
class TextRenderingModuleTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        m_SavedSweep = GetPlayerLoopHooks().TextGeneratorCleanup;
        m_SavedModule = GetITextRendering();
        // Each test starts with no interface published, whatever ran before it; the saved pointer
        // comes back in TearDown.
        SetITextRendering(nullptr);
        // Lengths are enough to undo the registrations, because new callbacks are taken off again
        // from the end of each list.
        m_SceneCount = GetGlobalCallbacks().afterLoadedSceneIntegration.size();
        m_TextureCount = GetGfxDeviceTextureRebuildCallbacks().size();
        m_MeshCount = GetGfxDeviceMeshCacheCallbacks().size();
    }
    void TearDown() override
    {
        // Runs before the saved pointer is restored, since the cleanup itself sets the published
        // interface to null. In the test that already cleaned up, this is a second call.
        CleanupTextRenderingModule();
        TrimTo(GetGlobalCallbacks().afterLoadedSceneIntegration, m_SceneCount);
        TrimTo(GetGfxDeviceTextureRebuildCallbacks(), m_TextureCount);
        TrimTo(GetGfxDeviceMeshCacheCallbacks(), m_MeshCount);
        GetPlayerLoopHooks().TextGeneratorCleanup = m_SavedSweep;
        SetITextRendering(m_SavedModule);
        FontTest::TearDown();
    }

    // The style drawing's settings for a plain label.
    static void* Lookup(Font& font, const UTF16String& text)
    {
        // The values match the defaults of the Settings struct used further down, apart from the
        // text and the font.
        return GetITextRendering()->GetTextMeshGenerator(text, font, 0, 3, true, true, 0xFFFFFFFFu, 0, 0.0f,
                                                         16.0f, 1.0f, 1.0f, 0);
    }

    PlayerLoopHooks::Hook m_SavedSweep = nullptr;
    TextRendering::ITextRendering* m_SavedModule = nullptr;
    size_t m_SceneCount = 0, m_TextureCount = 0, m_MeshCount = 0;
};
} // namespace

TEST_F(TextRenderingModuleTest, TheInterfaceIsPublishedOnlyBetweenStartAndCleanup)
{
    EXPECT_EQ(nullptr, GetITextRendering());
    InitializeTextRenderingModule();
    ASSERT_NE(nullptr, GetITextRendering());
    // The player loop calls the sweep through this hook, so generators that go unused are dropped
    // without the module being asked.
    EXPECT_EQ(&SweepTextMeshGenerators, GetPlayerLoopHooks().TextGeneratorCleanup);
    CleanupTextRenderingModule();
    EXPECT_EQ(nullptr, GetITextRendering());
}

TEST_F(TextRenderingModuleTest, ASceneLoadEmptiesTheCache)
{
    InitializeTextRenderingModule();
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    ASSERT_NE(nullptr, Lookup(font, UTF16String("ab")));
    EXPECT_EQ(1u, GetTextMeshGeneratorCount());
    const GlobalCallbacks::SceneIntegrationList& list = GetGlobalCallbacks().afterLoadedSceneIntegration;
    // Stands in for a scene load by calling the whole list, as the test cannot tell which entry is
    // the module's.
    for (size_t i = 0; i < list.size(); ++i)
        list[i](0, nullptr, 0);
    EXPECT_EQ(0u, GetTextMeshGeneratorCount());
}

TEST_F(TextRenderingModuleTest, TheDeviceReloadClearsFontTexturesAndRebuildsTextMeshes)
{
    InitializeTextRenderingModule();
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    const uint16_t text[] = {'a', 'b'};
    // Puts both letters into the font's texture first, so that their absence after the reload
    // shows that the texture was cleared.
    ASSERT_TRUE(font.RequestCharactersInTexture(text, 2, 0, 0, nullptr, 1.0f));
    ASSERT_TRUE(font.HasCharacterInTexture('a', 0, 0));
    void* generator = Lookup(font, UTF16String("ab"));
    ASSERT_NE(nullptr, generator);
    // A cursor after the first letter lies right of the start only if the text was really laid
    // out.
    EXPECT_GT(GetITextRendering()->GetCursorPosition(generator, Rectf(), 1).x, 0.0f);

    // Taken after the first start, so it already includes the module's own callback; the second
    // start below must leave the number unchanged.
    const size_t meshClears = GetGfxDeviceMeshCacheCallbacks().size();
    ASSERT_GE(meshClears, 1u);
    ReloadDeviceResources(4);
    // The reload only empties the cache; meshes are built again when a text is next looked up. The
    // pointer in generator is not used past this point.
    EXPECT_EQ(0u, GetTextMeshGeneratorCount());
    EXPECT_FALSE(font.HasCharacterInTexture('a', 0, 0));
    // Starting again registers nothing twice.
    InitializeTextRenderingModule();
    EXPECT_EQ(meshClears, GetGfxDeviceMeshCacheCallbacks().size());
}

// The lookup's 13 settings: the same ones give the cached generator, a change
// of any one a generator of its own.
TEST_F(TextRenderingModuleTest, EachOfTheThirteenSettingsKeysTheGenerator)
{
    InitializeTextRenderingModule();
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    Font& other = MakeDynamicFont("OrvexTestSans.ttf", 20);
    struct Settings
    {
        const char* text = "ab cd";
        // Has no default, so it must be set before the first lookup, which dereferences it.
        Font* font;
        int32_t anchor = 0;
        int32_t alignment = 3;
        bool richText = true;
        bool pixelCorrect = true;
        uint32_t color = 0xFFFFFFFFu;
        int32_t fontSize = 0;
        float wrapWidth = 0.0f;
        float tabSize = 16.0f;
        float lineSpacing = 1.0f;
        float pixelScale = 1.0f;
        int32_t fontStyle = 0;
    };
    const auto lookup = [](const Settings& s)
    {
        return GetITextRendering()->GetTextMeshGenerator(
            UTF16String(s.text), *s.font, s.anchor, s.alignment, s.richText, s.pixelCorrect, s.color,
            s.fontSize, s.wrapWidth, s.tabSize, s.lineSpacing, s.pixelScale, s.fontStyle);
    };
    Settings base;
    base.font = &font;
    void* generator = lookup(base);
    ASSERT_NE(nullptr, generator);
    EXPECT_EQ(generator, lookup(base));
    // Each entry changes one field of the settings. The lambdas capture nothing, so they convert
    // to plain function pointers, and the second font reaches them as a parameter. The changed
    // text has the same length as the first, five units, so it differs by content only.
    const struct
    {
        const char* name;
        void (*change)(Settings&, Font&);
    } changes[] = {
        {"text", [](Settings& s, Font&) { s.text = "ab ce"; }},
        {"font", [](Settings& s, Font& o) { s.font = &o; }},
        {"anchor", [](Settings& s, Font&) { s.anchor = 4; }},
        {"alignment", [](Settings& s, Font&) { s.alignment = 1; }},
        {"rich text", [](Settings& s, Font&) { s.richText = false; }},
        {"pixel-correct", [](Settings& s, Font&) { s.pixelCorrect = false; }},
        {"colour", [](Settings& s, Font&) { s.color = 0xFF0000FFu; }},
        {"font size", [](Settings& s, Font&) { s.fontSize = 24; }},
        {"wrap width", [](Settings& s, Font&) { s.wrapWidth = 10.0f; }},
        {"tab size", [](Settings& s, Font&) { s.tabSize = 4.0f; }},
        {"line spacing", [](Settings& s, Font&) { s.lineSpacing = 2.0f; }},
        {"pixel scale", [](Settings& s, Font&) { s.pixelScale = 2.0f; }},
        {"font style", [](Settings& s, Font&) { s.fontStyle = 1; }},
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE(change.name);
        // A fresh copy of the base in each round, so changes do not add up and a difference can
        // come only from the setting named in the trace.
        Settings changed = base;
        change.change(changed, other);
        void* made = lookup(changed);
        ASSERT_NE(nullptr, made);
        EXPECT_NE(generator, made);
        // The changed settings must also find their own generator again; a lookup that made a new
        // one each time would pass the check above.
        EXPECT_EQ(made, lookup(changed));
    }
}

TEST_F(TextRenderingModuleTest, CursorsFollowTheRectangleAndTheWidthIndexIsTheFonts)
{
    InitializeTextRenderingModule();
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    const UTF16String text("abc def");
    void* generator = Lookup(font, text);
    ASSERT_NE(nullptr, generator);
    TextRendering::ITextRendering& module = *GetITextRendering();
    const Rectf placed(0.0f, 0.0f, 300.0f, 40.0f);
    const Rectf moved(25.0f, 60.0f, 300.0f, 40.0f);
    // The text has 7 characters, so the indices are the start, a place inside the first word and
    // the end behind the last letter.
    for (int32_t index : {0, 2, 7})
    {
        SCOPED_TRACE(index);
        const Vector2f at = module.GetCursorPosition(generator, placed, index);
        const Vector2f atMoved = module.GetCursorPosition(generator, moved, index);
        EXPECT_FLOAT_EQ(at.x + 25.0f, atMoved.x);
        EXPECT_FLOAT_EQ(at.y + 60.0f, atMoved.y);
        const Vector2f inside(atMoved.x + 1.0f, atMoved.y + 2.0f);
        // The same point relative to each rectangle must give the same index: moving the rectangle
        // by (25, 60) moves the cursors and the hit test together.
        EXPECT_EQ(module.GetCursorIndexAtPoint(generator, placed, Vector2f(at.x + 1.0f, at.y + 2.0f)),
                  module.GetCursorIndexAtPoint(generator, moved, inside));
    }
    for (float width : {0.0f, 12.0f, 30.0f, 1000.0f})
    {
        SCOPED_TRACE(width);
        // The module must give the font's own answer, from no room at all up to a width of 1000.
        EXPECT_EQ(font.GetCharacterIndexAtWidth(text.GetData(), text.GetLength(), 0, 0, width),
                  module.GetCharacterIndexAtWidth(font, text.GetData(), text.GetLength(), 0, 0, width));
    }
    // Null text is allowed with a length of 0 and gives index 0.
    EXPECT_EQ(0, module.GetCharacterIndexAtWidth(font, nullptr, 0, 0, 0, 100.0f));
}
