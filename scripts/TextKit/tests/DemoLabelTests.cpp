// The demo label scripts: the agent label's text each frame and its turning
// with the camera (kit or engine text), the timer's wrap and the self-sizing
// label's size and frame count, in 3D or canvas text.

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Foundation/Math/ScriptRandom.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Testing/LogCapture.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "Testing/ScriptWorld/TextKitFixtures.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/Math/Quaternion.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/OrvexEngine/TextMesh.h"
#include "scripts/TextKit/Demos/TextKitDemoLabels.h"
#include "scripts/TextKit/Demos/TextKitDemoTexts.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/TextKit/TextKitRebuildQueue.h"
#include "scripts/TextKit/TextKitUI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
using OrvexEngine::GameObject;
using OrvexEngine::Quaternion;
using OrvexEngine::Vector3;
using text_kit::TextKit3D;
using text_kit::TextKitAgentDistanceLabel;
using zembla::String;
namespace grid = text_kit::testing;

constexpr uint16_t kMainCameraTag = 5;
constexpr const char* kRemainingDistance = "OrvexEngine.NavMeshAgent::get_remainingDistance";

// The agent's answer: 1.25 more with every question.
float g_Distance = 0.0f;
// The sum grows before it is returned, so the first answer after a reset is 1.25 and the second
// 2.5. g_Distance afterwards holds the last answer given, and the engine label test relies on
// that.
float StandInRemainingDistance(OrvexEngine::Behaviour*)
{
    g_Distance += 1.25f;
    return g_Distance;
}

// The characters the formatted-value operation last wrote.
std::string Shown(text_kit::TextKitBase* text)
{
    // The read is bounded by the formatted length and not by the array's own size. A length of 0
    // gives an empty string.
    std::u16string chars;
    for (int32_t i = 0; i < text->m_formattedLength; ++i)
        chars.push_back((*text->m_formattedChars)[i]);
    return String::FromUtf16(chars)->ToUtf8();
}

bool SameQuaternion(Quaternion a, Quaternion b)
{
    // A quaternion and its negative describe the same rotation, hence the absolute value. For unit
    // quaternions the dot product is the cosine of half the angle between them, so 0.99999 accepts
    // rotations up to about half a degree apart.
    return std::abs(Quaternion::Dot(a, b)) > 0.99999f;
}

// SetUp changes state that outlives a test: the script random state and the function behind the
// remaining distance. Both old values are kept in members so that TearDown can restore them for
// whatever test runs next.
class DemoLabelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedRandom = GetScriptRandomState();
        // A fixed seed makes the values drawn from the script random state the same in each run.
        GetScriptRandomState().SetSeed(7);
        m_RealDistance = zembla_resolve_internal_call(kRemainingDistance);
        ASSERT_NE(nullptr, m_RealDistance);
        zembla_add_internal_call(kRemainingDistance,
                                 reinterpret_cast<const void*>(&StandInRemainingDistance));
        g_Distance = 0.0f;
        std::vector<int32_t> codes = grid::GridAlphanumerics();
        // The point is added to the letters and digits because the labels show numbers such as
        // "999.50".
        codes.push_back('.');
        m_Font = grid::MakeGridFont(grid::GridFontOptions(codes));
        m_World = std::make_unique<script_world::ScriptWorld>();
        GameObject* cameraObject = m_World->NewObject("Main Camera");
        // The tag is set as a number on the native object behind the managed one. The leading ::
        // picks the native GameObject class over the managed class of the same name.
        static_cast<::GameObject*>(cameraObject->GetCachedPtr())->SetTag(kMainCameraTag);
        cameraObject->AddComponent<OrvexEngine::Camera>();
        m_Camera = cameraObject->get_transform();
        m_Camera->set_position(Vector3(0.0f, 2.0f, -10.0f));
        // The camera is tilted away from the identity rotation, so a label that turned to it can
        // be told from one that was never turned.
        m_Camera->set_rotation(Quaternion::Euler(10.0f, 20.0f, 0.0f));
    }
    void TearDown() override
    {
        // The rebuild queue is reached through a static call and not through the world, so it is
        // emptied while the texts and their font still exist.
        text_kit::TextKitRebuildQueue::FlushBeforeRender(nullptr);
        // The camera reference is let go before the world that holds the camera is torn down.
        m_Camera = nullptr;
        m_World.reset();
        grid::DestroyGridFont(m_Font);
        m_Font = nullptr;
        zembla_add_internal_call(kRemainingDistance, m_RealDistance);
        GetScriptRandomState() = m_SavedRandom;
    }

    // An agent with the label; the kit label warns that it has no font.
    TextKitAgentDistanceLabel* NewAgentLabel(bool engineText)
    {
        LogCapture log;
        log.Expect("no valid NavMesh");
        GameObject* agent = m_World->NewObject("Agent");
        agent->AddComponent<OrvexEngine::NavMeshAgent>();
        TextKitAgentDistanceLabel* label = m_World->AddScript<TextKitAgentDistanceLabel>(agent);
        // The kind of text has to be chosen before the first step, since that step makes the text.
        // The font warnings for the chosen kind are likewise expected ahead of it.
        label->m_useEngineText = engineText;
        if (engineText)
        {
            log.Expect("found no font named");
        }
        else
        {
            log.Expect("no font asset");
            log.Expect("left without a font");
        }
        m_World->Step();
        // The kit text exists only after the step and stays null for an engine label, so the grid
        // font can be handed over no earlier than here.
        if (label->m_kitText != nullptr)
            label->m_kitText->m_typeface = m_Font;
        return label;
    }

    std::unique_ptr<script_world::ScriptWorld> m_World;
    zembla::Ref<OrvexEngine::Transform> m_Camera;
    zembla::Ref<text_kit::TextKitFontAsset> m_Font;
    const void* m_RealDistance = nullptr;
    Rand m_SavedRandom;
};

TEST_F(DemoLabelTest, TheAgentLabelHangsAboveTheAgentAndTurnsOnceForAStillCamera)
{
    TextKitAgentDistanceLabel* label = NewAgentLabel(false);
    ASSERT_NE(nullptr, label->m_label);
    EXPECT_EQ(std::string("Agent") + text_kit::kDemoAgentLabelSuffix, label->m_label->get_name()->ToUtf8());
    const Vector3 local = label->m_labelTransform->get_localPosition();
    EXPECT_EQ(0.0f, local.x);
    EXPECT_EQ(1.0f, local.y);
    EXPECT_EQ(0.0f, local.z);
    ASSERT_NE(nullptr, label->m_kitText);
    EXPECT_EQ(16.0f, label->m_kitText->get_textSize());
    EXPECT_EQ(1.0f, label->m_kitText->get_color().a);
    EXPECT_TRUE(SameQuaternion(m_Camera->get_rotation(), label->m_labelTransform->get_rotation()));

    // Turned away by hand, the label stays so while the camera stands still,
    // and its distance is new every frame.
    label->m_labelTransform->set_rotation(Quaternion::get_identity());
    std::string last = Shown(label->m_kitText.Get());
    for (int frame = 0; frame < 3; ++frame)
    {
        m_World->Step();
        const std::string shown = Shown(label->m_kitText.Get());
        EXPECT_NE(last, shown);
        last = shown;
    }
    EXPECT_TRUE(SameQuaternion(Quaternion::get_identity(), label->m_labelTransform->get_rotation()));
}

TEST_F(DemoLabelTest, OnlyACameraMoveTheThousandthsSeeTurnsTheLabel)
{
    TextKitAgentDistanceLabel* label = NewAgentLabel(false);
    struct Case
    {
        Vector3 move;
        float turn;
        bool turns;
    };
    // Counted in thousandths, x goes from 1000 to 1000.4 in the first case and stays within the
    // same one, while y goes from 2000 to 2010 in the third. A turn of 0.01 degree makes the
    // quaternion's y about 0.00009, below one thousandth; 5 degrees make it about 0.044, or 43
    // whole thousandths.
    for (const Case& c :
         {Case{Vector3(0.0004f, 0.0f, 0.0f), 0.0f, false}, Case{Vector3(0.0f, 0.0f, 0.0f), 0.01f, false},
          Case{Vector3(0.0f, 0.01f, 0.0f), 0.0f, true}, Case{Vector3(0.0f, 0.0f, 0.0f), 5.0f, true}})
    {
        SCOPED_TRACE(c.turns);
        label->m_labelTransform->set_rotation(Quaternion::get_identity());
        // Start each move at whole thousandths, so that a small step stays
        // inside one.
        m_Camera->set_position(Vector3(1.0f, 2.0f, -10.0f));
        m_Camera->set_rotation(Quaternion::get_identity());
        // This step lets the label take in the starting camera, so the next step compares against
        // the start and not against the previous case's end.
        m_World->Step();
        // Turned 90 degrees off by hand, the label can match the camera after the next step only
        // if it turned itself.
        label->m_labelTransform->set_rotation(Quaternion::Euler(0.0f, 90.0f, 0.0f));
        m_Camera->set_position(Vector3(1.0f, 2.0f, -10.0f) + c.move);
        m_Camera->set_rotation(Quaternion::Euler(0.0f, c.turn, 0.0f));
        m_World->Step();
        // Equality with c.turns checks both directions: a label that should turn must match the
        // camera, and one that should not must still be off by its 90 degrees.
        EXPECT_EQ(c.turns, SameQuaternion(m_Camera->get_rotation(), label->m_labelTransform->get_rotation()));
    }
}

TEST_F(DemoLabelTest, TheEngineLabelShowsTheDistanceInAnEngineTextMesh)
{
    TextKitAgentDistanceLabel* label = NewAgentLabel(true);
    ASSERT_NE(nullptr, label->m_engineText);
    EXPECT_EQ(nullptr, label->m_kitText);
    EXPECT_EQ(16, label->m_engineText->get_fontSize());
    EXPECT_EQ(OrvexEngine::TextAnchor::LowerCenter, label->m_engineText->get_anchor());
    char expected[32];
    // g_Distance still holds the answer given during the last step, because nothing asks for the
    // distance between that step and this line.
    std::snprintf(expected, sizeof expected, text_kit::kDemoEngineDistanceFormat,
                  static_cast<double>(g_Distance));
    EXPECT_EQ(expected, label->m_engineText->get_text()->ToUtf8());
}

TEST_F(DemoLabelTest, TheTimerShowsSecondsAndWrapsAtAThousand)
{
    GameObject* object = m_World->NewObject("Timer");
    text_kit::TextKitTimerLabel* timer = nullptr;
    {
        // The capture covers just the adding of the script, where the font warnings come. It ends
        // with the block, before the steps below.
        LogCapture log;
        log.Expect("no font asset");
        log.Expect("left without a font");
        timer = m_World->AddScript<text_kit::TextKitTimerLabel>(object);
    }
    timer->m_sourceText->m_typeface = m_Font;
    ASSERT_NE(nullptr, timer->m_sourceText);
    EXPECT_EQ(48.0f, timer->m_sourceText->get_textSize());
    EXPECT_EQ(5, timer->m_sourceText->get_alignment());
    EXPECT_FALSE(timer->m_sourceText->get_wrapWords());
    struct Case
    {
        float elapsed;
        const char* shown;
    };
    // The shown value is the remainder after whole thousands: 999.5 is kept, 1000 becomes 0 and
    // 1012.25 becomes 12.25. These numbers are exact in a float, so the two decimals carry no
    // rounding.
    for (const Case& c :
         {Case{0.0f, "0.00"}, Case{999.5f, "999.50"}, Case{1000.0f, "0.00"}, Case{1012.25f, "12.25"}})
    {
        SCOPED_TRACE(c.elapsed);
        // Setting the elapsed time directly reaches the wrap without stepping through a thousand
        // seconds.
        timer->m_elapsed = c.elapsed;
        m_World->Step();
        EXPECT_EQ(c.shown, Shown(timer->m_sourceText.Get()));
        // The wrap touches only the shown text: after the last case m_elapsed is above 1012.25,
        // not back near 12.25.
        EXPECT_GT(timer->m_elapsed, c.elapsed) << "the frame time is added after the text was set";
    }
}

TEST_F(DemoLabelTest, TheSelfSizingLabelTakesItsPreferredSizeAndCountsFrames)
{
    // Kind 0 sizes the object's 3D text, any other kind its canvas text.
    GameObject* canvas = m_World->NewObject("Canvas");
    canvas->AddComponent<OrvexEngine::RectTransform>();
    canvas->AddComponent<OrvexEngine::Canvas>();
    for (int32_t kind : {0, 1})
    {
        SCOPED_TRACE(kind);
        // The canvas text is made under the canvas, while the 3D text stands at the top of the
        // world without a parent.
        GameObject* object = m_World->NewObject("Sized", kind == 0 ? nullptr : canvas);
        object->AddComponent<OrvexEngine::RectTransform>();
        text_kit::TextKitBase* text = nullptr;
        {
            LogCapture log;
            log.Expect("no font asset");
            log.Expect("left without a font");
            if (kind == 0)
                text = m_World->AddScript<TextKit3D>(object);
            else
                text = m_World->AddScript<text_kit::TextKitUI>(object);
        }
        text->m_typeface = m_Font;
        // The text was added while the object was active and has already woken. Switching the
        // object off now holds back only the label, whose kind must be set before it wakes.
        object->SetActive(false);
        text_kit::TextKitSelfSizingLabel* label =
            m_World->AddScript<text_kit::TextKitSelfSizingLabel>(object);
        label->m_textKind = kind;
        {
            // The demo's own font and material are not in the test's resources:
            // the label says so and keeps the text's own.
            LogCapture log;
            log.Expect("found no font asset");
            log.Expect("found no material");
            object->SetActive(true);
        }
        EXPECT_EQ(text, label->m_sourceText.Get());
        EXPECT_EQ(120.0f, text->get_textSize());
        // Infinite limits leave the text unconstrained in both directions, so this is its natural
        // size at the 120 the label has set.
        const OrvexEngine::Vector2 preferred = text->GetPreferredSize(INFINITY, INFINITY);
        // Without this check two zero sizes would compare equal below, and a text that failed to
        // measure would pass.
        EXPECT_GT(preferred.x, 0.0f);
        EXPECT_EQ(preferred.x, text->get_rectTransform()->get_sizeDelta().x);
        EXPECT_EQ(preferred.y, text->get_rectTransform()->get_sizeDelta().y);

        // The label shows the count and then raises it: 999 is shown and becomes 1000, which is
        // shown as 0 and becomes 1001. Only the shown number wraps, so the paused step has to
        // leave m_frame at 1001.
        label->m_frame = 999;
        m_World->Step();
        EXPECT_EQ("999", Shown(text));
        m_World->Step();
        EXPECT_EQ("0", Shown(text)) << "the count wraps at a thousand";
        label->m_paused = true;
        m_World->Step();
        EXPECT_EQ(1001, label->m_frame) << "a paused label counts no more";
        // The object is removed so that the second round does not run beside the first round's
        // label.
        OrvexEngine::Object::DestroyImmediate(object);
    }
}

TEST_F(DemoLabelTest, TheSelfSizingLabelAddsTheTextOfItsKindWhenThereIsNone)
{
    GameObject* canvas = m_World->NewObject("Canvas");
    canvas->AddComponent<OrvexEngine::RectTransform>();
    canvas->AddComponent<OrvexEngine::Canvas>();
    GameObject* object = m_World->NewObject("Sized", canvas);
    object->SetActive(false);
    text_kit::TextKitSelfSizingLabel* label = m_World->AddScript<text_kit::TextKitSelfSizingLabel>(object);
    // Kind 2 shows that the canvas text is chosen for a kind other than 0, not just for 1. The
    // object is still inactive, so the value is in place when the label wakes.
    label->m_textKind = 2;
    {
        LogCapture log;
        // The new text has no font, nor are the demo's in the resources: it
        // cannot measure itself.
        log.Expect("no font asset", 2);
        log.Expect("left without a font");
        log.Expect("found no material");
        log.Expect("cannot measure without a font asset", 2);
        object->SetActive(true);
    }
    text_kit::TextKitUI* text = object->GetComponent<text_kit::TextKitUI>();
    ASSERT_NE(nullptr, text);
    // m_sourceText refers to the base class, so the canvas text is cast to that before the two
    // pointers are compared.
    EXPECT_EQ(static_cast<text_kit::TextKitBase*>(text), label->m_sourceText.Get());
    EXPECT_EQ(text_kit::kDemoSelfSizingText, text->get_text()->ToUtf8());
    // The label adds one text of the chosen kind and no 3D text beside it.
    EXPECT_EQ(nullptr, object->GetComponent<TextKit3D>());
}
} // namespace
