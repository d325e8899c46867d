// The hover inspector on a canvas text: painting with shift, a word darkened
// and restored, the link pop-up, and the hover flag.

#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "managed/OrvexEngine/Input.h"
#include "managed/UI/Events/EventDispatch.h"
#include "managed/UI/Events/EventSystemTypes.h"
#include "scripts/TextKit/Demos/TextKitDemoTexts.h"
#include "scripts/TextKit/Demos/TextKitHoverInspector.h"
#include "scripts/TextKit/TextKitTextInfo.h"
#include "scripts/TextKit/TextKitUI.h"
#include "scripts/TextKit/tests/DemoCanvasFixture.h"

#include <gtest/gtest.h>

namespace
{
using OrvexEngine::Color32;
using OrvexEngine::GameObject;
using OrvexEngine::Vector3;
using text_kit::TextKitHoverInspector;
using text_kit::TextKitUI;
using text_kit_test::Text;
using zembla::Ref;

constexpr int kLeftShift = 304;
constexpr int kRightShift = 303;

// NewInspector builds a label with the inspector on it, HoverCharacter or HoverNothing places the
// pointer and runs one LateUpdate, and the tests then read the inspector's indices and the vertex
// colours. Colors() is the text's own buffer; the colours of get_mesh() are what was uploaded, and
// the two can differ.
class HoverInspectorTest : public text_kit_test::DemoCanvasTest
{
protected:
    void SetUp() override
    {
        DemoCanvasTest::SetUp();
        // The pop-up's clone finds its text through the script's asset.
        m_Script = CreateMonoScriptForClass(zembla::ClassOf<TextKitUI>());
        // The input manager is shared between tests, so keys and pointer left by an earlier one
        // are reset here as well as in TearDown.
        ClearInput();
    }
    void TearDown() override
    {
        ClearInput();
        DemoCanvasTest::TearDown();
        // Destroyed after the world, the reverse of SetUp, so the script asset outlives the text
        // scripts that rely on it.
        DestroyObjectImmediate(m_Script, 0);
    }
    static void ClearInput()
    {
        InputManager& input = GetInputManager();
        input.SetKeyState(kLeftShift, false);
        input.SetKeyState(kRightShift, false);
        input.SetMousePosition(Vector2f(-1000.0f, -1000.0f));
        input.InputEndFrame();
    }
    // A built text under the canvas with the inspector (and a pop-up
    // template beside it, unless without one).
    TextKitHoverInspector* NewInspector(const char* text, bool withTemplate = true)
    {
        GameObject* object = NewRect("Label", m_Canvas);
        m_Text = NewText(object, text);
        if (withTemplate)
        {
            GameObject* popup = NewRect("Popup", m_Canvas);
            NewText(popup, "popup");
            // Without a template m_Template stays null, and that null is what the inspector gets
            // below.
            m_Template = popup->GetComponent<OrvexEngine::RectTransform>();
        }
        // The template is set before the set-up runs, as a scene sets it.
        object->SetActive(false);
        auto* inspector = m_World->AddScript<TextKitHoverInspector>(object);
        inspector->m_popupTemplate = m_Template;
        // Activation runs the inspector's set-up, which clones the template and picks the camera;
        // the template and the canvas settings must be in place by now.
        object->SetActive(true);
        // Builds the texts, which NewText leaves unbuilt; the hover helpers need the character
        // records this produces.
        OrvexEngine::Canvas::SendWillRenderCanvases();
        return inspector;
    }
    const text_kit::TextKitTextInfo& Info() { return *m_Text->get_layoutInfo(); }
    // Mesh 0 holds the characters, since the texts here use one material. A write through the
    // reference changes the buffer only and uploads nothing.
    zembla::Array<Color32>& Colors() { return *(*Info().meshes)[0].colors; }
    Color32 VertexColor(int32_t character, int32_t corner = 0)
    {
        // A character's four vertices lie in a row from firstVertex, so corner runs from 0 to 3.
        return Colors()[(*Info().characters)[character].firstVertex + corner];
    }
    // The pointer at the centre of a character's quad, shift held or not;
    // then one frame of the inspector.
    void HoverCharacter(TextKitHoverInspector* inspector, int32_t index, bool shift = false)
    {
        const text_kit::TextKitCharacterRecord& c = (*Info().characters)[index];
        const Vector3 local((c.bottomLeft.x + c.topRight.x) * 0.5f, (c.bottomLeft.y + c.topRight.y) * 0.5f,
                            0.0f);
        // On an overlay canvas world x and y equal screen pixels, so the transformed centre can
        // serve as the mouse position as it stands.
        const Vector3 world = m_Text->get_transform()->TransformPoint(local);
        Hover(inspector, world.x, world.y, shift);
    }
    void Hover(TextKitHoverInspector* inspector, float x, float y, bool shift = false)
    {
        InputManager& input = GetInputManager();
        input.SetMousePosition(Vector2f(x, y));
        // Position and key are set before LateUpdate reads them, and the frame is closed only
        // afterwards. The key is written each time, so a call without shift also releases it.
        input.SetKeyState(kLeftShift, shift);
        inspector->LateUpdate();
        input.InputEndFrame();
    }
    void HoverNothing(TextKitHoverInspector* inspector, bool shift = false)
    {
        Hover(inspector, -1000.0f, -1000.0f, shift);
    }

    ::MonoScript* m_Script = nullptr;
    TextKitUI* m_Text = nullptr;
    zembla::Ref<OrvexEngine::RectTransform> m_Template;
};

bool Same(Color32 a, Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST_F(HoverInspectorTest, SetUpHidesAPopUpCloneUnderTheCanvasAndPicksWithoutACameraOnAnOverlay)
{
    TextKitHoverInspector* inspector = NewInspector("ab cd");
    EXPECT_EQ(m_Text, inspector->m_textUI.Get());
    EXPECT_EQ(m_Canvas->GetComponent<OrvexEngine::Canvas>(), inspector->m_parentCanvas.Get());
    EXPECT_EQ(nullptr, inspector->m_pickCamera);
    ASSERT_NE(nullptr, inspector->m_popup);
    EXPECT_NE(m_Template.Get(), inspector->m_popup.Get());
    EXPECT_EQ(m_Canvas->get_transform(), inspector->m_popup->get_parent());
    EXPECT_FALSE(inspector->m_popup->get_gameObject()->get_activeSelf());
    ASSERT_NE(nullptr, inspector->m_popupLabel);
    EXPECT_EQ(inspector->m_popup->get_gameObject(), inspector->m_popupLabel->get_gameObject());
    EXPECT_EQ(-1, inspector->m_highlightedWord);
    EXPECT_EQ(-1, inspector->m_openLink);
    EXPECT_EQ(-1, inspector->m_lastPaintedCharacter);

    // Only while the pointer is over the text.
    EXPECT_FALSE(inspector->m_pointerInside);
    // The pointer is on the first character, but with the flag off its position alone highlights
    // no word.
    HoverCharacter(inspector, 0);
    EXPECT_EQ(-1, inspector->m_highlightedWord);
    // The event system's enter and exit events set and clear the flag.
    Ref<OrvexEngine::PointerEventData> pointer =
        zembla::New<OrvexEngine::PointerEventData>(Ref<OrvexEngine::EventSystem>());
    EXPECT_TRUE(OrvexEngine::EventDispatch::Send(m_Text->get_gameObject(), pointer,
                                                 OrvexEngine::EventDispatch::pointerEnterHandler));
    EXPECT_TRUE(inspector->m_pointerInside);
    HoverCharacter(inspector, 0);
    EXPECT_EQ(0, inspector->m_highlightedWord);
    EXPECT_TRUE(OrvexEngine::EventDispatch::Send(m_Text->get_gameObject(), pointer,
                                                 OrvexEngine::EventDispatch::pointerExitHandler));
    EXPECT_FALSE(inspector->m_pointerInside);
    HoverNothing(inspector);
    EXPECT_EQ(0, inspector->m_highlightedWord) << "leaving the text freezes the state";
}

TEST_F(HoverInspectorTest, OnACanvasWithACameraItPicksThroughTheCanvasCamera)
{
    GameObject* cameraObject = m_World->NewObject("Camera");
    OrvexEngine::Camera* camera = cameraObject->AddComponent<OrvexEngine::Camera>();
    OrvexEngine::Canvas* canvas = m_Canvas->GetComponent<OrvexEngine::Canvas>();
    canvas->set_renderMode(OrvexEngine::kRenderModeWorldSpace);
    // Set before NewInspector, because the camera is chosen during the inspector's set-up.
    canvas->set_worldCamera(camera);
    EXPECT_EQ(camera, NewInspector("ab")->m_pickCamera.Get());
}

TEST_F(HoverInspectorTest, PaintingNeedsShiftAndTheSameCharacterIsPaintedOnce)
{
    TextKitHoverInspector* inspector = NewInspector("ab cd");
    inspector->m_pointerInside = true;
    HoverCharacter(inspector, 3);
    EXPECT_EQ(-1, inspector->m_lastPaintedCharacter) << "no shift: no painting";
    EXPECT_EQ(1, inspector->m_highlightedWord);

    for (int key : {kLeftShift, kRightShift})
    {
        InputManager& input = GetInputManager();
        input.SetMousePosition(Vector2f(-1000.0f, -1000.0f));
        // Reset for the second key: the pointer is on character 0 in both rounds, and an inspector
        // that still remembered it would skip the painting.
        inspector->m_lastPaintedCharacter = -1;
        const text_kit::TextKitCharacterRecord& c = (*Info().characters)[0];
        const Vector3 world = m_Text->get_transform()->TransformPoint(
            Vector3((c.bottomLeft.x + c.topRight.x) * 0.5f, (c.bottomLeft.y + c.topRight.y) * 0.5f, 0.0f));
        input.SetMousePosition(Vector2f(world.x, world.y));
        // Done by hand since Hover can press only the left key.
        input.SetKeyState(key, true);
        inspector->LateUpdate();
        input.SetKeyState(key, false);
        input.InputEndFrame();
        EXPECT_EQ(0, inspector->m_lastPaintedCharacter) << key;
        EXPECT_EQ(-1, inspector->m_highlightedWord) << "the word left is restored, shift or not";
        const Color32 painted = VertexColor(0);
        // The test fixes only what holds for any paint colour: full alpha and the same value at
        // all four corners.
        EXPECT_EQ(255, painted.a);
        for (int corner = 1; corner < 4; ++corner)
            EXPECT_TRUE(Same(painted, VertexColor(0, corner)));
        // get_colors32 reads the mesh, so this checks that the painted buffer was uploaded and not
        // merely changed.
        Ref<zembla::Array<Color32>> uploaded = m_Text->get_mesh()->get_colors32();
        ASSERT_NE(nullptr, uploaded);
        EXPECT_TRUE(Same(painted, (*uploaded)[(*Info().characters)[0].firstVertex])) << "uploaded";
    }

    // The same character on the next frame is left alone.
    Colors()[(*Info().characters)[0].firstVertex] = Color32(1, 2, 3, 4);
    // The marker colour just written has alpha 4. A repaint would replace it with one of alpha
    // 255, so finding it intact shows the character was skipped.
    HoverCharacter(inspector, 0, true);
    EXPECT_TRUE(Same(Color32(1, 2, 3, 4), VertexColor(0)));
    HoverCharacter(inspector, 1, true);
    EXPECT_EQ(1, inspector->m_lastPaintedCharacter);
    EXPECT_EQ(255, VertexColor(1).a);
}

TEST_F(HoverInspectorTest, APaintedSpriteChangesTheBufferButUploadsNothing)
{
    TextKitHoverInspector* inspector = NewInspector("ab");
    inspector->m_pointerInside = true;
    (*Info().characters)[0].kind = text_kit::TextKitElementKind::Sprite;
    // The kind was changed after the build, so the mesh still holds an ordinary letter and only
    // the inspector's own handling of sprites is exercised.
    HoverCharacter(inspector, 0, true);
    EXPECT_EQ(0, inspector->m_lastPaintedCharacter);
    Ref<zembla::Array<Color32>> uploaded = m_Text->get_mesh()->get_colors32();
    ASSERT_NE(nullptr, uploaded);
    const int32_t v = (*Info().characters)[0].firstVertex;
    EXPECT_TRUE(Same(Color32(255, 255, 255, 255), (*uploaded)[v])) << "the mesh keeps its colours";
    EXPECT_EQ(255, VertexColor(0).a);
    EXPECT_FALSE(Same(Color32(255, 255, 255, 255), VertexColor(0))) << "the buffer is painted";
}

TEST_F(HoverInspectorTest, HighlightThenRestoreDarkensAWordByOneStepPerCycle)
{
    TextKitHoverInspector* inspector = NewInspector("ab cd");
    inspector->m_pointerInside = true;
    // Every channel, alpha too: 255 * 0.75 = 191, 191 * 1.33333 = 254,
    // then 254 * 0.75 = 190.
    const struct
    {
        bool over;
        int32_t word;
        // Each product loses its fraction: 191.25 gives 191, 254.67 gives 254, 190.5 gives 190 and
        // 253.33 gives 253. The steps build on one another, so a full cycle costs the word one
        // unit and their order can't change.
        uint8_t value;
    } steps[] = {{true, 0, 191}, {false, -1, 254}, {true, 0, 190}, {false, -1, 253}};
    for (const auto& step : steps)
    {
        // Leaving is done with shift held, as a word is restored whether or not the key is down.
        if (step.over)
            HoverCharacter(inspector, 1);
        else
            HoverNothing(inspector, true);
        EXPECT_EQ(step.word, inspector->m_highlightedWord);
        // The pointer is on b alone, yet a must change too: the whole word is darkened.
        for (int32_t character : {0, 1})
            for (int corner = 0; corner < 4; ++corner)
                EXPECT_TRUE(Same(Color32(step.value, step.value, step.value, step.value),
                                 VertexColor(character, corner)))
                    << int(step.value) << " character " << character;
        EXPECT_TRUE(Same(Color32(255, 255, 255, 255), VertexColor(3))) << "the other word is untouched";
    }
    // From one word straight to the next: restored, then the new one darkened.
    HoverCharacter(inspector, 0);
    // Word 0 goes 253 * 0.75 = 189.75, cut to 189, then 189 * 1.33333 = 251.999, cut to 251; the
    // factor falls just short of 4/3, which would give 252. Word 1 starts from 255 and drops to
    // 191.
    HoverCharacter(inspector, 4);
    EXPECT_EQ(1, inspector->m_highlightedWord);
    EXPECT_EQ(251, VertexColor(0).r) << "253, 189, 251";
    EXPECT_EQ(191, VertexColor(4).r);
    // With shift held no word is darkened.
    HoverCharacter(inspector, 0, true);
    EXPECT_EQ(-1, inspector->m_highlightedWord);
}

TEST_F(HoverInspectorTest, AGradientCharacterIsFlattenedToItsFirstVertexColour)
{
    TextKitHoverInspector* inspector = NewInspector("ab");
    inspector->m_pointerInside = true;
    const int32_t v = (*Info().characters)[0].firstVertex;
    Colors()[v] = Color32(200, 100, 40, 255);
    Colors()[v + 1] = Color32(0, 0, 0, 255);
    Colors()[v + 2] = Color32(10, 20, 30, 40);
    Colors()[v + 3] = Color32(255, 255, 255, 255);
    // Vertex 0 alone is scaled, from 200, 100, 40, 255 to 150, 75, 30 and 191.25 cut to 191, and
    // the result goes to all four corners. The other three colours are lost, so a later restore
    // can't bring the gradient back.
    HoverCharacter(inspector, 0);
    for (int corner = 0; corner < 4; ++corner)
        EXPECT_TRUE(Same(Color32(150, 75, 30, 191), VertexColor(0, corner))) << corner;
}

TEST_F(HoverInspectorTest, WithoutThePopUpADarkenedWordStaysDark)
{
    TextKitHoverInspector* inspector = NewInspector("ab cd");
    inspector->m_pointerInside = true;
    HoverCharacter(inspector, 0);
    OrvexEngine::Object::DestroyImmediate(inspector->m_popup->get_gameObject());
    // Restoring depends on the pop-up while darkening doesn't: with the clone gone, leaving the
    // word keeps both its index and its 191.
    HoverNothing(inspector);
    EXPECT_EQ(0, inspector->m_highlightedWord);
    EXPECT_EQ(191, VertexColor(0).r);
}

TEST_F(HoverInspectorTest, AKnownLinkOpensItsMessageAndAnUnknownOneOpensNoPopUp)
{
    TextKitHoverInspector* inspector =
        NewInspector("<link=\"link_1\">ab</link> <link=\"zz\">cd</link> <link=\"link_2\">ef</link>");
    inspector->m_pointerInside = true;
    ASSERT_EQ(3, Info().linkCount);
    GameObject* popup = inspector->m_popup->get_gameObject();
    // The steps share one inspector and run in order. Indices count the shown text "ab cd ef"
    // without tags: a is 0, c 3, e 6. Character 1 stays in link 0, so the pop-up remains open;
    // link 1 has an unknown id, so it is recorded in m_openLink while the pop-up closes.
    const struct
    {
        int32_t character; // -1: off the text
        int32_t link;
        bool shown;
        const char* message; // when the pop-up opens here
    } steps[] = {{0, 0, true, text_kit::kDemoLinkMessages[0]},
                 {1, 0, true, nullptr},
                 {3, 1, false, nullptr},
                 {6, 2, true, text_kit::kDemoLinkMessages[1]},
                 {-1, -1, false, nullptr}};
    for (const auto& step : steps)
    {
        if (step.character == -1)
            HoverNothing(inspector);
        else
            HoverCharacter(inspector, step.character);
        EXPECT_EQ(step.link, inspector->m_openLink) << step.character;
        EXPECT_EQ(step.shown, popup->get_activeSelf()) << step.character;
        if (step.message != nullptr)
        {
            EXPECT_EQ(Text(step.message)->View(), inspector->m_popupLabel->get_text()->View());
            const Vector3 mouse = OrvexEngine::Input::get_mousePosition();
            EXPECT_FLOAT_EQ(mouse.x, inspector->m_popup->get_position().x) << "at the pointer";
            EXPECT_FLOAT_EQ(mouse.y, inspector->m_popup->get_position().y);
        }
    }
    // The result is an index into kDemoLinkMessages, and -1 covers an id that matches no entry as
    // well as null.
    EXPECT_EQ(0, TextKitHoverInspector::LinkMessageIndex(Text("link_1")));
    EXPECT_EQ(1, TextKitHoverInspector::LinkMessageIndex(Text("link_2")));
    EXPECT_EQ(-1, TextKitHoverInspector::LinkMessageIndex(Text("")));
    EXPECT_EQ(-1, TextKitHoverInspector::LinkMessageIndex(nullptr));
}

TEST_F(HoverInspectorTest, WithoutATemplateItPaintsAndHighlightsButShowsNoPopUp)
{
    TextKitHoverInspector* inspector = NewInspector("<link=\"link_1\">ab</link>", false);
    EXPECT_EQ(nullptr, inspector->m_popup);
    inspector->m_pointerInside = true;
    HoverCharacter(inspector, 0);
    EXPECT_EQ(0, inspector->m_openLink);
    EXPECT_EQ(0, inspector->m_highlightedWord);
    // Painting has to work here as well, so LateUpdate may not return early on a missing pop-up.
    HoverCharacter(inspector, 1, true);
    EXPECT_EQ(1, inspector->m_lastPaintedCharacter);
}
} // namespace
