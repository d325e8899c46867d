// The reveal demo's coroutines, driven step by step: the limit each step sets
// and the wait it yields.

#include "Testing/LogCapture.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "Testing/ScriptWorld/TextKitFixtures.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/TextKit/Demos/TextKitRevealDemo.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/TextKit/TextKitRebuildQueue.h"
#include "scripts/TextKit/TextKitUI.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{
using text_kit::TextKit3D;
using text_kit::TextKitRevealDemo;
using zembla::Ref;
using zembla::String;
namespace grid = text_kit::testing;

// Steps the reveal coroutines by hand and records, after each step, the text's visible character
// limit next to the wait it yielded, so that a whole schedule compares as one list of pairs. The
// schedule tests take a coroutine straight from a new demo object and run it without world frames.
// The later tests attach the demo as a script beside a text and let the world's frames move it. A
// text wakes before it has a font, so its two messages are expected first and the grid font is
// assigned afterwards.
class RevealTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_World = std::make_unique<script_world::ScriptWorld>();
        // The space and the "!" are added because the three-word test's string needs them besides
        // letters.
        std::vector<int32_t> codes = grid::GridAlphanumerics();
        codes.push_back(' ');
        codes.push_back('!');
        m_Font = grid::MakeGridFont(grid::GridFontOptions(codes));
        m_Object = m_World->NewObject("Label");
        {
            // The messages come while the script is being added, before a font can be assigned, so
            // the capture covers just that call.
            LogCapture log;
            log.Expect("no font asset");
            log.Expect("left without a font");
            m_Text = m_World->AddScript<TextKit3D>(m_Object);
        }
        m_Text->m_typeface = m_Font;
        m_Text->m_orthographicScale = true;
        m_Text->m_textSize = 10.0f;
        m_Text->m_areaWidth = 1000.0f;
        m_Text->m_areaHeight = 1000.0f;
    }
    void TearDown() override
    {
        // The pending rebuilds are flushed first, while the text and its font still exist.
        text_kit::TextKitRebuildQueue::FlushBeforeRender(nullptr);
        grid::DestroyGridFont(m_Font);
        m_Font = nullptr;
        m_Text = nullptr;
        m_World.reset();
    }

    // The limit after each step and the seconds the step waits for.
    static std::vector<std::pair<int32_t, float>> Run(TextKit3D* text, Ref<zembla::IEnumerator> routine,
                                                      int steps)
    {
        std::vector<std::pair<int32_t, float>> seen;
        for (int i = 0; i < steps; ++i)
        {
            EXPECT_TRUE(routine->MoveNext());
            Ref<OrvexEngine::WaitForSeconds> wait =
                Ref<OrvexEngine::WaitForSeconds>::FromObject(routine->get_Current().Get());
            // A step that yields something other than a WaitForSeconds is recorded as -1, which
            // matches no expected wait.
            seen.emplace_back(text->get_visibleCharacterLimit(), wait != nullptr ? wait->m_Seconds : -1.0f);
        }
        return seen;
    }

    std::unique_ptr<script_world::ScriptWorld> m_World;
    OrvexEngine::GameObject* m_Object = nullptr;
    TextKit3D* m_Text = nullptr;
    Ref<text_kit::TextKitFontAsset> m_Font;
};
using Steps = std::vector<std::pair<int32_t, float>>;

TEST_F(RevealTest, CharactersShowOneAFrameAndStayASecondWhenComplete)
{
    m_Text->set_text(String::FromUtf8("abc"));
    // The limit climbs from 0 to 3, the length of "abc", and the full text holds for a second. One
    // more step keeps 3 with no wait, and the next round starts again at 0.
    const Steps expected = {{0, 0.0f}, {1, 0.0f}, {2, 0.0f}, {3, 1.0f}, {3, 0.0f}, {0, 0.0f}, {1, 0.0f}};
    EXPECT_EQ(expected, Run(m_Text, zembla::New<TextKitRevealDemo>()->ShowCharactersStepwise(m_Text), 7));
}

TEST_F(RevealTest, AnEmptyTextWaitsASecondEachRound)
{
    m_Text->set_text(String::FromUtf8(""));
    // The limit 0 already equals the length 0, so the round is complete at its first step. It
    // gives the one-second hold and then the waitless step, over and over.
    const Steps expected = {{0, 1.0f}, {0, 0.0f}, {0, 1.0f}, {0, 0.0f}};
    EXPECT_EQ(expected, Run(m_Text, zembla::New<TextKitRevealDemo>()->ShowCharactersStepwise(m_Text), 4));
}

TEST_F(RevealTest, ThreeWordsShowOneTwoThenEverythingEveryTenthOfASecond)
{
    // Nine characters: the words end at indices 1, 4 and 7, and the "!" is at 8. The first word
    // gives the limit 1 + 1 = 2. For the last word the same sum would give 8 and hide the "!", but
    // the full 9 is expected.
    m_Text->set_text(String::FromUtf8("ab cd ef!"));
    // After the second word: its last character (index 4) + 1; the last step
    // shows every character, the trailing "!" too.
    const Steps expected = {{0, 0.1f}, {2, 0.1f}, {5, 0.1f}, {9, 1.0f}, {9, 0.1f}, {0, 0.1f}};
    EXPECT_EQ(expected, Run(m_Text, zembla::New<TextKitRevealDemo>()->ShowWordsStepwise(m_Text), 6));
}

TEST_F(RevealTest, TheDemoRevealsTheObjectsTextFrameByFrameAndWithoutOneDoesNothing)
{
    m_Text->set_text(String::FromUtf8("abcdef"));
    TextKitRevealDemo* demo = m_World->AddScript<TextKitRevealDemo>(m_Object);
    // Checked before any frame has run: the demo finds its text while it is being added.
    EXPECT_EQ(TextKitRevealDemo::k3DText, demo->m_textKind);
    EXPECT_EQ(static_cast<text_kit::TextKitBase*>(m_Text), demo->m_targetText.Get());
    m_World->Step();
    const int32_t first = m_Text->get_visibleCharacterLimit();
    m_World->Step(2);
    // Only the growth is compared, so the test does not depend on what the first frame shows. Six
    // characters leave room for two more before the reveal is complete.
    EXPECT_EQ(first + 2, m_Text->get_visibleCharacterLimit()) << "one more character a frame";

    OrvexEngine::GameObject* bare = m_World->NewObject("Bare");
    TextKitRevealDemo* idle = m_World->AddScript<TextKitRevealDemo>(bare);
    EXPECT_EQ(TextKitRevealDemo::kNoText, idle->m_textKind);
    EXPECT_EQ(nullptr, idle->m_targetText);
    // A frame with no target: getting through it is the check.
    m_World->Step();
}
TEST_F(RevealTest, ACanvasTextIsRevealedAndBesideA3DTextThe3DTextIs)
{
    OrvexEngine::GameObject* object = m_World->NewObject("Canvas text");
    text_kit::TextKitUI* text = nullptr;
    {
        LogCapture log;
        log.Expect("no font asset");
        log.Expect("left without a font");
        text = m_World->AddScript<text_kit::TextKitUI>(object);
    }
    text->m_typeface = m_Font;
    text->m_textSize = 10.0f;
    text->set_text(String::FromUtf8("abcdef"));
    TextKitRevealDemo* demo = m_World->AddScript<TextKitRevealDemo>(object);
    EXPECT_EQ(TextKitRevealDemo::kUIText, demo->m_textKind);
    EXPECT_EQ(static_cast<text_kit::TextKitBase*>(text), demo->m_targetText.Get());
    m_World->Step();
    const int32_t first = text->get_visibleCharacterLimit();
    m_World->Step(2);
    EXPECT_EQ(first + 2, text->get_visibleCharacterLimit());

    // Both texts on one object (the rect first, so that neither text's
    // transform changes): the 3D text is the target.
    OrvexEngine::GameObject* both = m_World->NewObject("Both");
    both->AddComponent<OrvexEngine::RectTransform>();
    TextKit3D* text3D = nullptr;
    {
        LogCapture log;
        // Each of the two texts wakes without a font, so both messages come twice.
        log.Expect("no font asset", 2);
        log.Expect("left without a font", 2);
        // The canvas text is added first, so the 3D text cannot be the target just for being the
        // earlier component.
        m_World->AddScript<text_kit::TextKitUI>(both);
        text3D = m_World->AddScript<TextKit3D>(both);
    }
    TextKitRevealDemo* revealBoth = m_World->AddScript<TextKitRevealDemo>(both);
    EXPECT_EQ(TextKitRevealDemo::k3DText, revealBoth->m_textKind);
    EXPECT_EQ(static_cast<text_kit::TextKitBase*>(text3D), revealBoth->m_targetText.Get());
    // The object goes here, ahead of TearDown's flush, as its two texts were given no font.
    OrvexEngine::Object::DestroyImmediate(both);
}
} // namespace
