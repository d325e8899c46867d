/*
 * Tests the shared cache of text mesh generators: when a lookup gives back a stored generator,
 * when a sweep or a clear removes one, and what the mesh, rectangle and cursor functions return
 * for laid-out text. The fixture fills the time manager's slot and freezes the real clock, so that
 * frames advance only when a test calls NextFrame. The cache outlives a single test, which is why
 * the generator counts checked here rely on the clearing in the fixture. The last test reaches the
 * generators through GUIStyle and first installs the hooks, module and GUI states which that path
 * needs.
 */
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/Style/GUIStyleDrawing.h"
#include "Runtime/Text/Layout/GUIStyleText.h"
#include "Runtime/Text/Layout/TextMeshGenerator.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Text/tests/FontTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// A real-time source that stands still, so results do not depend on how long a test takes.
double FrozenClock()
{
    return 0.0;
}

// A time manager in its slot for the frame numbers; the cache is emptied
// before and after.
class TextMeshGeneratorTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        // Set before the time manager is made and reset, so no reading of the real clock gets into
        // its start values.
        TimeManager::SetRealtimeSource(&FrozenClock);
        m_Time = static_cast<TimeManager*>(
            ProduceObject(TimeManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Time->Reset();
        m_Time->ResetTime();
        SetGameManagerInSlot(kTimeManagerSlot, m_Time);
        ClearTextMeshGeneratorCache();
    }
    void TearDown() override
    {
        // The cache goes first, before the time manager and the base fixture's objects are taken
        // down.
        ClearTextMeshGeneratorCache();
        // The slot is emptied before the object is destroyed, so it is not left pointing at a dead
        // time manager.
        SetGameManagerInSlot(kTimeManagerSlot, nullptr);
        DestroyObjectImmediate(m_Time, 0);
        TimeManager::SetRealtimeSource(nullptr);
        FontTest::TearDown();
    }
    void NextFrame() { m_Time->Update(); }

    // The key only borrows the text: it stores the address and length of the vector's data, so the
    // vector must outlive the key and keep its size while the key is in use.
    TextMeshGenerator::Key KeyFor(TextRendering::Font& font, const std::vector<uint16_t>& text)
    {
        TextMeshGenerator::Key key;
        key.font = &font;
        key.text = text.data();
        key.length = static_cast<int32_t>(text.size());
        key.pixelCorrect = true;
        return key;
    }

    TimeManager* m_Time = nullptr;
};
} // namespace

TEST_F(TextMeshGeneratorTest, UnchangedTextAndSettingsReturnTheSameGenerator)
{
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    const std::vector<uint16_t> text = Units("ab ba");
    TextMeshGenerator::Key key = KeyFor(font, text);
    TextMeshGenerator* first = GetTextMeshGenerator(key);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, GetTextMeshGenerator(key));
    const std::vector<uint16_t> copy = Units("ab ba");
    // Same characters at another address: the lookup has to compare the text itself, not the
    // pointer.
    key.text = copy.data();
    EXPECT_EQ(first, GetTextMeshGenerator(key));

    // Any other setting makes a new one; anchor 9 matches any cached anchor.
    TextMeshGenerator::Key other = key;
    other.color = 0xFF0000FFu;
    EXPECT_NE(first, GetTextMeshGenerator(other));
    other = key;
    other.anchor = 9;
    EXPECT_EQ(first, GetTextMeshGenerator(other));
    other.anchor = 4;
    TextMeshGenerator* centred = GetTextMeshGenerator(other);
    EXPECT_NE(first, centred);
    // The three are the first one, the one with the other colour and the centred one; the lookup
    // with anchor 9 found the first and added none.
    EXPECT_EQ(3u, GetTextMeshGeneratorCount());
    // With two generators that anchor 9 matches, the older one is found.
    other.anchor = 9;
    EXPECT_EQ(first, GetTextMeshGenerator(other));
    other.anchor = 4;
    EXPECT_EQ(centred, GetTextMeshGenerator(other));
    // Settings that compare equal find the same generator: both zeros.
    other = key;
    // Negative zero equals zero as a float but has other bits, so a key compared or hashed by its
    // raw bytes would add a fourth generator here.
    other.wrapWidth = -0.0f;
    EXPECT_EQ(first, GetTextMeshGenerator(other));
    EXPECT_EQ(3u, GetTextMeshGeneratorCount());
}

TEST_F(TextMeshGeneratorTest, AStaticFontIgnoresSizeAndStyleWithAnError)
{
    Font& font = MakeFont();
    font.SetFontSize(20);
    font.SetLineSpacing(20.0f);
    const std::vector<uint16_t> text = Units("a");
    TextMeshGenerator::Key key = KeyFor(font, text);
    TextMeshGenerator* plain = GetTextMeshGenerator(key);
    key.fontSize = 30;
    // The capture starts after the plain lookup, so the expected error has to come from the lookup
    // with size 30, which still returns the plain generator.
    LogCapture capture;
    capture.Expect("Font size and style overrides are only supported for dynamic fonts.");
    EXPECT_EQ(plain, GetTextMeshGenerator(key));
}

TEST_F(TextMeshGeneratorTest, AGeneratorUnusedForSixFramesIsGoneInTheSeventh)
{
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    const std::vector<uint16_t> kept = Units("kept");
    const std::vector<uint16_t> dropped = Units("dropped");
    // Looked up only here, before frame 1, while the other text is looked up again in each frame
    // of the loop.
    GetTextMeshGenerator(KeyFor(font, dropped));
    for (int frame = 1; frame <= 6; ++frame)
    {
        NextFrame();
        GetTextMeshGenerator(KeyFor(font, kept));
        SweepTextMeshGenerators();
        // The sweeps of frames 1 to 5 keep both generators; the sweep of frame 6 removes the
        // unused one and leaves 1.
        EXPECT_EQ(frame <= 5 ? 2u : 1u, GetTextMeshGeneratorCount()) << frame;
    }
}

TEST_F(TextMeshGeneratorTest, TheMeshHoldsTheLaidOutQuadsAndTheRect)
{
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    const std::vector<uint16_t> text = Units("ab<color=red>a</color>");
    TextMeshGenerator::Key key = KeyFor(font, text);
    key.richText = true;
    TextMeshGenerator* generator = GetTextMeshGenerator(key);
    ASSERT_NE(nullptr, generator);
    Mesh* mesh = generator->GetMesh();
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(61, mesh->GetHideFlags());
    // Vertices are counted over the whole string, tags included, plus one more quad: 22 units give
    // 4 * 23 = 92.
    EXPECT_EQ(4u * (text.size() + 1), mesh->GetVertexCount());
    dynamic_array<uint32_t> triangles;
    mesh->GetTriangles(triangles);
    // Only the three visible letters get triangles, two for each quad: 3 * 6 = 18 indices.
    EXPECT_EQ(3u * 6u, triangles.size());
    EXPECT_GT(generator->GetRect().width, 0.0f);
    EXPECT_GT(generator->GetRect().height, 0.0f);

    // Cursor positions: clamped to the characters, offset by the rect.
    const Rectf rect(100.0f, 50.0f, 200.0f, 100.0f);
    const Vector2f start = generator->GetCursorPosition(rect, -3);
    EXPECT_FLOAT_EQ(100.0f, start.x);
    EXPECT_FLOAT_EQ(50.0f, start.y);
    const Vector2f end = generator->GetCursorPosition(rect, 1000);
    EXPECT_FLOAT_EQ(100.0f + generator->GetRect().width, end.x);
    // The point just right of the second character's cursor picks it.
    const Vector2f second = generator->GetCursorPosition(rect, 1);
    EXPECT_EQ(1, generator->GetCursorIndexAtPoint(rect, Vector2f(second.x + 1.0f, second.y + 2.0f)));
    // x = 0 lies left of the rectangle, which starts at 100, and y = 52 is in the first line, so
    // the first index is picked.
    EXPECT_EQ(0, generator->GetCursorIndexAtPoint(rect, Vector2f(0.0f, 52.0f)));
}

TEST_F(TextMeshGeneratorTest, ClearingTheCacheDestroysTheMeshes)
{
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    const std::vector<uint16_t> text = Units("ab");
    // The ID is kept instead of the pointer, as the mesh is gone after the clear and only an ID
    // can still be looked up.
    const int32_t meshID = GetTextMeshGenerator(KeyFor(font, text))->GetMesh()->GetInstanceID();
    ASSERT_NE(nullptr, DereferenceInstanceID(meshID));
    ClearTextMeshGeneratorCache();
    EXPECT_EQ(0u, GetTextMeshGeneratorCount());
    EXPECT_EQ(nullptr, DereferenceInstanceID(meshID));
}

TEST_F(TextMeshGeneratorTest, GUIStylesMeasureTheirTextWithTheFontsGenerators)
{
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    // A copy, not a reference, since installing the text hooks changes the global hooks; the copy
    // is written back at the end.
    const GUIStyleDrawHooks saved = GetGUIStyleDrawHooks();
    InstallGUIStyleTextHooks();
    TextRendering::ITextRendering* savedModule = GetITextRendering();
    TextRenderingModule module;
    SetITextRendering(&module);
    InitGUIStates();
    GUIState& state = GetGUIState(0);

    GUIStyle style;
    style.m_Font = PPtr<Object>(font.GetInstanceID());
    // The first two values add up to 8 across and the last two to 6 down, the amounts added to the
    // text's size in the checks below.
    style.m_Padding = {3, 5, 2, 4};
    GUIContentData content;
    content.m_Text = UTF16String("wrap these words");
    const std::vector<uint16_t> text = Units("wrap these words");
    TextMeshGenerator* unwrapped = GetTextMeshGenerator(KeyFor(font, text));
    ASSERT_NE(nullptr, unwrapped);
    const Vector2f size = style.CalcSize(state, content);
    EXPECT_FLOAT_EQ(unwrapped->GetRect().width + 8.0f, size.x);
    EXPECT_FLOAT_EQ(unwrapped->GetRect().height + 6.0f, size.y);
    EXPECT_FLOAT_EQ(font.GetLineSpacing(), style.GetLineHeight());

    // Wrapped at half its width the text takes more lines.
    style.m_WordWrap = true;
    // The 8 is the padding across, so the text itself gets half its unwrapped width.
    EXPECT_GT(style.CalcHeight(state, content, unwrapped->GetRect().width / 2.0f + 8.0f), size.y);
    const int32_t fit = style.GetNumCharactersThatFitWithinWidth(state, content.m_Text,
                                                                 unwrapped->GetRect().width / 2.0f + 8.0f);
    // The style takes a width with padding and the font one without, so the same question is put
    // to the font with 8 less.
    EXPECT_EQ(font.GetCharacterIndexAtWidth(text.data(), static_cast<int32_t>(text.size()), 0, 0,
                                            unwrapped->GetRect().width / 2.0f),
              fit);

    CleanupGUIStates();
    // The module lives on this test's stack, so the global pointer must be set back before the
    // test returns.
    SetITextRendering(savedModule);
    RemoveGUIStyleTextHooks();
    GetGUIStyleDrawHooks() = saved;
}
