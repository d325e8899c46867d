/*
 * Runs Text components on test canvases and checks their stored font data, font tracking, dirty
 * marks, meshes and preferred sizes. NewText builds the object and sets its font and string
 * through the setters, which already causes marks, so tests that count reset the counters first.
 * MeshOf asks a text for its vertices directly, while Canvas::SendWillRenderCanvases goes through
 * the canvas update and leaves the text unmarked. The font tracker, update registry and shared
 * work mesh are static state that carries over between texts. TearDown frees generators first and
 * fonts late, so that nothing outlives the font it was made from.
 */
#include "managed/UI/Graphics/Text.h"

#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "managed/UI/tests/TestFonts.h"
#include "Runtime/UI/Canvas/Canvas.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/UI/Graphics/CanvasUpdateRegistry.h"
#include "managed/UI/tests/ManagedUITestSupport.h"

namespace
{
using namespace OrvexEngine;
using GameObject = OrvexEngine::GameObject;
using Object = OrvexEngine::Object;
using NativeFont = TextRenderingPrivate::Font;
using zembla::Ref;

// A text noting how often its geometry and layout are marked.
class CountingText : public Text
{
    ZEMBLA_CLASS(CountingText, Text)
public:
    void Ctor() { Text::Ctor(); }
    // Counts and then passes the call on, so the real dirty state stays correct and can be checked
    // next to the count.
    void MarkGeometryDirty() override
    {
        ++geometryMarks;
        Text::MarkGeometryDirty();
    }
    void MarkLayoutDirty() override
    {
        ++layoutMarks;
        Text::MarkLayoutDirty();
    }
    int32_t geometryMarks;
    int32_t layoutMarks;
};

// Both overrides are described as virtual under the names of the methods they replace.
void ZemblaDescribe(zembla::ClassBuilder<CountingText>& c)
{
    c.Name("", "UITestCountingText").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&CountingText::Ctor>(".ctor", zembla::kMethodAttrPublic);
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Method<&CountingText::MarkGeometryDirty>("MarkGeometryDirty", kVirtual);
    c.Method<&CountingText::MarkLayoutDirty>("MarkLayoutDirty", kVirtual);
}
ZEMBLA_REGISTER(CountingText);

// Texts on a 200 x 200 canvas, drawn with fonts made from the test font
// files on a recording device; the fonts and textures are destroyed after.
class TextTest : public ui_test::ManagedUITest
{
protected:
    void SetUp() override
    {
        ManagedUITest::SetUp();
        GraphicsCaps& caps = GetGraphicsCaps();
        m_SavedMaxSize = caps.maxTextureSize;
        // This limit is global and is put back in TearDown.
        caps.maxTextureSize = 4096;
    }
    void TearDown() override
    {
        // The generators' native halves are freed here, not left to finalizers.
        for (Text* text : m_Texts)
        {
            // Either generator can be null, so each is checked by itself.
            if (!text->cachedGenerator.IsNull())
                text->cachedGenerator->Dispose();
            if (!text->layoutGenerator.IsNull())
                text->layoutGenerator->Dispose();
        }
        m_Texts.clear();
        // The shared teardown runs while the fonts and textures still exist. They are destroyed
        // only afterwards, each texture before its font.
        ManagedUITest::TearDown();
        for (auto it = m_Natives.rbegin(); it != m_Natives.rend(); ++it)
            DestroyObjectImmediate(*it, 0);
        m_Natives.clear();
        if (Object::op_Implicit(Graphic::s_SharedWorkMesh.Get()))
            Object::DestroyImmediate(Graphic::s_SharedWorkMesh.Get());
        // The static reference is cleared as well, so the next test does not find a destroyed mesh
        // in it.
        Graphic::s_SharedWorkMesh = Ref<Mesh>();
        GetGraphicsCaps().maxTextureSize = m_SavedMaxSize;
    }

    Ref<Font> NewFont(bool dynamic = true, int32_t size = 16)
    {
        return ui_test::ScriptFont(ui_test::NewTestFont(dynamic, size, m_Natives));
    }
    // Each text gets a canvas of its own unless one is passed in. Tests that compare several
    // texts, or need the canvas object itself, pass one.
    template <class T = Text>
    T* NewText(const char* content, Ref<Font> font, float x = 0, float width = 100, float height = 40,
               GameObject* canvas = nullptr)
    {
        GameObject* object =
            NewRect("Text", canvas != nullptr ? canvas : NewCanvas("Canvas"), x, 0, width, height)
                ->get_gameObject();
        object->AddComponent<CanvasRenderer>();
        T* text = AddScript<T>(object);
        // Remembered so that TearDown can dispose the text's generators.
        m_Texts.push_back(text);
        text->set_font(font);
        text->set_text(zembla::String::FromUtf8(content));
        return text;
    }
    // The vertex helper is shared by all graphics, so the vertices are copied out before another
    // call overwrites them.
    static std::vector<UIVertex> MeshOf(Text* text)
    {
        Ref<VertexHelper> vh = Graphic::get_sharedVertexHelper();
        text->OnPopulateMesh(vh);
        std::vector<UIVertex> vertices(static_cast<size_t>(vh->get_vertexCount()));
        for (size_t i = 0; i < vertices.size(); ++i)
            vh->ReadVertex(vertices[i], static_cast<int32_t>(i));
        return vertices;
    }

    RecordingGfxDevice device;
    ScopedGfxDevice scope{&device};
    ui_test::ScopedTestFontConfig fonts;

private:
    std::vector<::Object*> m_Natives;
    std::vector<Text*> m_Texts;
    int m_SavedMaxSize = 0;
};

TEST_F(TextTest, StoredSizesAreBroughtIntoRangeAfterLoading)
{
    struct Case
    {
        int32_t size, min, max;
        int32_t wantSize, wantMin, wantMax;
    };
    // In the first case the size 500 is cut to 300, the minimum 600 comes down to 300 and the
    // maximum 5 is raised to 300. In the second the size -5 becomes 0 and pulls the minimum from
    // 10 down to 0, while the maximum stays 40. The third is in range and unchanged.
    const Case cases[] = {{500, 600, 5, 300, 300, 300}, {-5, 10, 40, 0, 0, 40}, {14, 10, 40, 14, 10, 40}};
    for (const Case& c : cases)
    {
        Ref<FontData> data = FontData::get_defaultSettings();
        data->set_fontSize(c.size);
        data->set_autoSizeMin(c.min);
        data->set_autoSizeMax(c.max);
        data->OnAfterDeserialize();
        EXPECT_EQ(c.wantSize, data->get_fontSize()) << c.size;
        EXPECT_EQ(c.wantMin, data->get_autoSizeMin()) << c.size;
        EXPECT_EQ(c.wantMax, data->get_autoSizeMax()) << c.size;
    }
    Ref<FontData> defaults = FontData::get_defaultSettings();
    EXPECT_NE(defaults.Get(), FontData::get_defaultSettings().Get()) << "a new record each time";
    EXPECT_TRUE(defaults->get_richText());
    EXPECT_EQ(1.0f, defaults->get_lineSpacing());
}

TEST_F(TextTest, TheTrackerListsEnabledTextsByFontAndListensWhileAnyFontHasTexts)
{
    Ref<Font> a = NewFont();
    Ref<Font> b = NewFont();
    GameObject* canvas = NewCanvas("Canvas");
    Text* a1 = NewText("a", a, 0, 100, 40, canvas);
    Text* a2 = NewText("a", a, 0, 100, 40, canvas);
    Text* b1 = NewText("b", b, 0, 100, 40, canvas);
    Text* none = NewText("n", Ref<Font>(), 0, 100, 40, canvas);
    ASSERT_TRUE(FontUpdateTracker::IsSubscribed());
    // NewText has already had a1 tracked by setting its font, so this is the second request for
    // the same text.
    FontUpdateTracker::Track(Ref<Text>(a1));
    EXPECT_EQ(2, FontUpdateTracker::TextsOf(a)->get_Count()) << "tracking twice keeps one entry";
    // Two fonts have an entry, a and b, and 2 + 1 = 3.
    EXPECT_EQ(3, FontUpdateTracker::trackedTexts->get_Count() + 1)
        << "a text without a font is never tracked";
    // Removing a text that was never tracked has to leave the other entries as they are.
    FontUpdateTracker::Untrack(Ref<Text>(none));

    a1->set_enabled(false);
    a2->set_enabled(false);
    // When a font's last text goes, its whole entry goes too, so the lookup gives null and not an
    // empty list.
    EXPECT_TRUE(FontUpdateTracker::TextsOf(a).IsNull());
    EXPECT_TRUE(FontUpdateTracker::IsSubscribed()) << "the other font still has a text";
    // b1 is the only text of b, so the move removes b's entry and creates one for a again.
    b1->set_font(a);
    EXPECT_TRUE(FontUpdateTracker::TextsOf(b).IsNull()) << "a new font moves the text";
    EXPECT_EQ(1, FontUpdateTracker::TextsOf(a)->get_Count());
    b1->set_enabled(false);
    EXPECT_FALSE(FontUpdateTracker::IsSubscribed()) << "the last text ends the subscription";
    EXPECT_TRUE(Font::textureRebuilt.IsNull());
}

TEST_F(TextTest, ARebuiltFontTextureRegeneratesItsTextsInThePassOrMarksThem)
{
    Ref<Font> font = NewFont();
    CountingText* text = NewText<CountingText>("AaBb", font);
    // Works off the marks made while the text was set up, so any mark seen later comes from the
    // rebuilt texture.
    Canvas::SendWillRenderCanvases();
    ASSERT_FALSE(text->IsGeometryDirty());
    text->geometryMarks = 0;
    // The core raises the font's event by name.
    static_cast<NativeFont*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(font.Get())))
        ->NotifyTextureRebuilt();
    EXPECT_TRUE(text->IsGeometryDirty()) << "outside the passes everything is marked";
    EXPECT_EQ(1, text->geometryMarks);
    // Cleans the text again, otherwise the marks from the first half would hide the result of the
    // second.
    Canvas::SendWillRenderCanvases();

    // During the graphic pass the mesh is rebuilt at once, nothing is marked.
    CanvasUpdateRegistry::get_instance()->inGraphicPass = true;
    text->geometryMarks = 0;
    FontUpdateTracker::OnFontTextureRebuilt(font);
    // The registry is a single shared instance, so the flag is reset before anything is checked.
    CanvasUpdateRegistry::get_instance()->inGraphicPass = false;
    EXPECT_EQ(0, text->geometryMarks);
    EXPECT_FALSE(text->IsGeometryDirty());
}

TEST_F(TextTest, TheStringMarksGeometryAndLayoutAndEmptyingMarksOnlyTheGeometry)
{
    CountingText* text = NewText<CountingText>("Ab", NewFont());
    // The counts start from zero here and add up through the whole test, so each expected value
    // builds on the one before.
    text->geometryMarks = text->layoutMarks = 0;
    text->set_text(zembla::String::FromUtf8("Ab"));
    EXPECT_EQ(0, text->geometryMarks) << "the same string";
    text->set_text(zembla::String::FromUtf8("Ba"));
    EXPECT_EQ(1, text->geometryMarks);
    EXPECT_EQ(1, text->layoutMarks);
    text->set_text(zembla::String::FromUtf8(""));
    EXPECT_EQ(2, text->geometryMarks);
    EXPECT_EQ(1, text->layoutMarks) << "emptying leaves the layout";
    // Null and the empty string count as the same content, so the geometry count stays at 2.
    text->set_text(Ref<zembla::String>());
    EXPECT_EQ(2, text->geometryMarks) << "empty to null marks nothing";
    text->set_alignByGlyphGeometry(true);
    EXPECT_EQ(3, text->geometryMarks);
    EXPECT_EQ(1, text->layoutMarks) << "glyph alignment marks only the geometry";
    text->set_fontSize(20);
    EXPECT_EQ(2, text->layoutMarks);
    text->set_fontSize(20);
    EXPECT_EQ(2, text->layoutMarks) << "an equal value does nothing";
}

TEST_F(TextTest, GlyphQuadsBecomeTheMeshAndAnEmptyResultGivesNone)
{
    Text* text = NewText("Ab", NewFont());
    const std::vector<UIVertex> mesh = MeshOf(text);
    // Two glyphs and the end make three quads, 12 vertices, and without the last four 8 remain.
    ASSERT_EQ(8u, mesh.size()) << "two glyphs, the generator's last quad left out";
    const Rect r = text->get_rectTransform()->get_rect();
    for (const UIVertex& v : mesh)
    {
        EXPECT_GE(v.position.x, r.x);
        EXPECT_LE(v.position.y, r.y + r.height);
    }
    text->set_text(Ref<zembla::String>());
    // The shared helper still held the eight vertices from before, so an empty result shows that a
    // null string clears it.
    EXPECT_TRUE(MeshOf(text).empty());

    Text* fontless = NewText("Ab", Ref<Font>());
    Ref<VertexHelper> vh = Graphic::get_sharedVertexHelper();
    vh->Clear();
    // The single planted vertex would vanish if the helper were cleared, which is how a text
    // without a font differs from one with a null string.
    vh->AddVertex(UIVertex{});
    fontless->OnPopulateMesh(vh);
    EXPECT_EQ(1, vh->get_vertexCount()) << "without a font the helper is not touched";
}

TEST_F(TextTest, APixelPerfectCanvasSnapsTheAnchorPointAndMovesEveryVertex)
{
    Ref<Font> font = NewFont();
    GameObject* canvasObject = NewCanvas("Canvas");
    // Upper left: the reference point is the rect's corner, 0.3 right of a pixel.
    Text* text = NewText("Ab", font, 50.3f, 100, 40, canvasObject);
    // Taken before pixel perfection is switched on, as the reference for the shifted mesh.
    const std::vector<UIVertex> loose = MeshOf(text);
    ASSERT_FALSE(loose.empty());
    Canvas* canvas = canvasObject->GetComponent<Canvas>();
    canvas->set_renderMode(kRenderModeScreenSpaceOverlay);
    static_cast<UI::Canvas*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(canvas)))
        ->SetStoredPixelPerfect(true);
    // Only the x of this point is used in the check, so its y can be 0.
    const Vector2 corner(text->get_rectTransform()->get_rect().x, 0.0f);
    const Vector2 snapped = text->PixelSnapPoint(corner);
    // The corner lies 0.3 right of a whole pixel, and snapping to the nearest one moves it by
    // -0.3.
    ASSERT_NEAR(-0.3f, snapped.x - corner.x, 1e-3f);
    // Text and font are unchanged, so the generator is invalidated to make the second mesh come
    // from a new generation and not from the cached one.
    text->get_cachedGenerator()->Invalidate();
    const std::vector<UIVertex> snappedMesh = MeshOf(text);
    ASSERT_EQ(loose.size(), snappedMesh.size());
    for (size_t i = 0; i < loose.size(); ++i)
    {
        EXPECT_NEAR(loose[i].position.x - 0.3f, snappedMesh[i].position.x, 1e-3f) << i;
        // The shift is horizontal only, so y has to match exactly, while x is allowed a rounding
        // error.
        EXPECT_EQ(loose[i].position.y, snappedMesh[i].position.y) << i;
    }
}

TEST_F(TextTest, PixelsPerUnitFollowTheFontKindAndTheCanvas)
{
    Text* bitmap = NewText("Ab", NewFont(false, 32));
    bitmap->set_fontSize(16);
    // The font's own size divided by the text's size: 32 / 16 = 2.
    EXPECT_EQ(2.0f, bitmap->get_pixelsPerUnit()) << "a bitmap font of 32 drawn at 16";
    bitmap->set_fontSize(0);
    // A size of 0 gives 1 in place of a division by zero.
    EXPECT_EQ(1.0f, bitmap->get_pixelsPerUnit());
    Text* dynamic = NewText("Ab", NewFont());
    dynamic->get_canvas()->set_scaleFactor(2.0f);
    EXPECT_EQ(2.0f, dynamic->get_pixelsPerUnit()) << "a dynamic font follows the canvas";

    const TextGeneratorSettings settings = bitmap->BuildGenerationSettings(Vector2(10, 20));
    EXPECT_EQ(0, settings.fontSize) << "a bitmap font's size is its own";
    EXPECT_EQ(10.0f, settings.extents.x);
    dynamic->set_fontSize(18);
    // The canvas still has a scale factor of 2, yet the size is handed over as 18, unscaled.
    EXPECT_EQ(18, dynamic->BuildGenerationSettings(Vector2(0, 0)).fontSize);
}

TEST_F(TextTest, TheAnchorPicksThePointOfTheRectAndThePreferredSizeComesFromTheLayoutGenerator)
{
    struct Case
    {
        int32_t anchor;
        float x, y;
    };
    // Anchors run left to right and then top to bottom, with y = 1 at the top. Anchor 5 is the
    // third column of the middle row, which gives (1, 0.5). Values outside 0 to 8, here 9 and -1,
    // give (0, 0).
    const Case cases[] = {{0, 0, 1}, {1, 0.5f, 1}, {2, 1, 1}, {3, 0, 0.5f}, {4, 0.5f, 0.5f}, {5, 1, 0.5f},
                          {6, 0, 0}, {7, 0.5f, 0}, {8, 1, 0}, {9, 0, 0},    {-1, 0, 0}};
    for (const Case& c : cases)
    {
        const Vector2 p = Text::AnchorPivot(c.anchor);
        EXPECT_EQ(c.x, p.x) << c.anchor;
        EXPECT_EQ(c.y, p.y) << c.anchor;
    }

    // The rect is only 10 wide, narrower than the text, so a width above 10 shows that the
    // preferred size ignores it.
    Text* text = NewText("AaBb", NewFont(), 0, 10, 40);
    const float width = text->get_preferredWidth();
    EXPECT_GT(width, 10.0f) << "the width is not bounded by the rect";
    EXPECT_GT(text->get_preferredHeight(), 0.0f);
    text->get_canvas()->set_scaleFactor(2.0f);
    // Doubling the canvas scale must not double the width. The tolerance of 1 leaves room for
    // glyph sizes that round differently at the larger scale.
    EXPECT_NEAR(width, text->get_preferredWidth(), 1.0f) << "sizes are in canvas units";
    EXPECT_EQ(-1.0f, text->get_flexibleWidth());
}
} // namespace
