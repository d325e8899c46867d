// The label cycler: the text and canvas it makes sure of, and its reveal and
// swap, driven step by step.

#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/TextKit/Demos/TextKitDemoTexts.h"
#include "scripts/TextKit/Demos/TextKitLabelCycler.h"
#include "scripts/TextKit/TextKitTextInfo.h"
#include "scripts/TextKit/tests/DemoCanvasFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace
{
using OrvexEngine::GameObject;
using text_kit::TextKitLabelCycler;
using text_kit::TextKitUI;
using text_kit_test::Text;

// NewCycler stores the text it made in m_Text, and Shown and most checks read through that
// pointer. A test that builds its own object leaves m_Text null and has to go through the cycler's
// m_textUI instead.
class LabelCyclerTest : public text_kit_test::DemoCanvasTest
{
protected:
    // A cycler on an object that already has a dressed text; its labels
    // set before its awake step, as a scene sets them.
    TextKitLabelCycler* NewCycler(GameObject* parent, const char* first, const char* second)
    {
        GameObject* object = NewRect("Cycler", parent);
        m_Text = NewText(object, "");
        // An inactive object holds back the awake step that would otherwise run as the script is
        // added. The labels are therefore in place when SetActive(true) runs it, and the first
        // label is shown rather than the default one.
        object->SetActive(false);
        auto* cycler = m_World->AddScript<TextKitLabelCycler>(object);
        cycler->m_firstLabel = Text(first);
        cycler->m_secondLabel = Text(second);
        object->SetActive(true);
        return cycler;
    }
    // This gives the whole text that was set, whatever the visible character limit, so a cut label
    // still reads in full here.
    std::string Shown() { return m_Text->get_text()->ToUtf8(); }

    TextKitUI* m_Text = nullptr;
};

TEST_F(LabelCyclerTest, TheDefaultsAreTheTwoLabelTexts)
{
    // Created on its own, without a game object, so the labels read are the ones the cycler is
    // constructed with.
    zembla::Ref<TextKitLabelCycler> cycler = zembla::New<TextKitLabelCycler>();
    EXPECT_EQ(text_kit::kDemoFirstCycleLabel, cycler->m_firstLabel->ToUtf8());
    EXPECT_EQ(text_kit::kDemoSecondCycleLabel, cycler->m_secondLabel->ToUtf8());
}

TEST_F(LabelCyclerTest, UnderACanvasItKeepsItsSizeAndShowsTheFirstLabelWrappedAndAligned)
{
    TextKitLabelCycler* cycler = NewCycler(m_Canvas, "ab", "cd");
    EXPECT_EQ(m_Text, cycler->m_textUI.Get());
    EXPECT_EQ("ab", Shown());
    EXPECT_TRUE(m_Text->get_wrapWords());
    EXPECT_EQ(1, m_Text->get_alignment());
    // Size 10 and width 200 stand for a text left as it was. Without a canvas the cycler sets 48
    // and 500 by 300 instead.
    EXPECT_EQ(10.0f, m_Text->get_textSize());
    EXPECT_EQ(200.0f, m_Text->get_rectTransform()->get_sizeDelta().x);
    EXPECT_EQ(m_Canvas->get_transform(), cycler->get_transform()->get_parent());
}

TEST_F(LabelCyclerTest, WithoutACanvasItMakesAnOverlayCanvasAboveItAndSizesItsText)
{
    TextKitLabelCycler* cycler = NewCycler(nullptr, "ab", "cd");
    // The object was made without a parent, so one found here was put above it by the cycler.
    OrvexEngine::Transform* parent = cycler->get_transform()->get_parent();
    ASSERT_NE(nullptr, parent);
    EXPECT_EQ(text_kit::kDemoCyclerCanvasName, parent->get_gameObject()->get_name()->ToUtf8());
    OrvexEngine::Canvas* canvas = parent->GetComponent<OrvexEngine::Canvas>();
    ASSERT_NE(nullptr, canvas);
    EXPECT_EQ(OrvexEngine::kRenderModeScreenSpaceOverlay, canvas->get_renderMode());
    const OrvexEngine::Vector2 size = m_Text->get_rectTransform()->get_sizeDelta();
    EXPECT_EQ(500.0f, size.x);
    EXPECT_EQ(300.0f, size.y);
    EXPECT_EQ(48.0f, m_Text->get_textSize());
    // The cycler made this canvas itself, so the test removes it. The cycler and its text are
    // children and go with it, so neither pointer may be used after this.
    OrvexEngine::Object::DestroyImmediate(parent->get_gameObject());
}

TEST_F(LabelCyclerTest, WithoutATextItAddsOne)
{
    GameObject* object = NewRect("Bare", m_Canvas);
    LogCapture log;
    // The object is active, so the awake step runs inside AddScript and the warnings have to be
    // expected before that call.
    log.Expect("no font asset");
    log.Expect("left without a font");
    TextKitLabelCycler* cycler = m_World->AddScript<TextKitLabelCycler>(object);
    ASSERT_NE(nullptr, cycler->m_textUI);
    EXPECT_EQ(object->GetComponent<TextKitUI>(), cycler->m_textUI.Get());
    EXPECT_EQ(text_kit::kDemoFirstCycleLabel, cycler->m_textUI->get_text()->ToUtf8());
}

// The limit, the wait and the label after each step.
using Step = std::tuple<int32_t, float, std::string>;

TEST_F(LabelCyclerTest, ALongerSecondLabelIsCutToTheFirstLabelsCount)
{
    TextKitLabelCycler* cycler = NewCycler(m_Canvas, "ab", "abcdef");
    // Advancing the routine by hand runs it from one yield to the next without any time passing,
    // so the waits can be read instead of waited for.
    zembla::Ref<zembla::IEnumerator> routine = cycler->Start();
    std::vector<Step> seen;
    // Six steps make a full round (three of reveal, then three pauses around the swaps), and the
    // other three show the next round's reveal.
    for (int i = 0; i < 9; ++i)
    {
        ASSERT_TRUE(routine->MoveNext());
        zembla::Ref<OrvexEngine::WaitForSeconds> wait =
            zembla::Ref<OrvexEngine::WaitForSeconds>::FromObject(routine->get_Current().Get());
        // A step without a wait is recorded as -1, which matches none of the expected entries.
        seen.emplace_back(m_Text->get_visibleCharacterLimit(), wait != nullptr ? wait->m_Seconds : -1.0f,
                          Shown());
    }
    // After the third pause the limit falls back to 0 and the reveal starts over.
    const std::vector<Step> expected = {{0, 0.05f, "ab"},    {1, 0.05f, "ab"}, {2, 1.0f, "ab"},
                                        {2, 1.0f, "abcdef"}, {2, 1.0f, "ab"},  {2, 0.05f, "ab"},
                                        {0, 0.05f, "ab"},    {1, 0.05f, "ab"}, {2, 1.0f, "ab"}};
    // In the fourth step the text is "abcdef" while the limit stays at 2, so just its first two
    // characters can be seen.
    EXPECT_EQ(expected, seen);
}
} // namespace
