// The corner texts of the camera's view: the frame-rate counter's readings,
// tags and corners, and the corner label.

#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Testing/LogCapture.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "Testing/ScriptWorld/TextKitFixtures.h"
#include "managed/OrvexEngine/Camera.h"
#include "scripts/TextKit/Demos/TextKitDemoTexts.h"
#include "scripts/TextKit/Demos/TextKitViewCounters.h"
#include "scripts/TextKit/TextKitRebuildQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using OrvexEngine::GameObject;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using text_kit::TextKitContainerAnchor;
using text_kit::TextKitCornerLabel;
using text_kit::TextKitFrameRateCounter;
using text_kit::TextKitUIRateMeter;
using zembla::String;
namespace grid = text_kit::testing;

// Checks where the corner texts sit in the camera's view and what the two rate counters show, with
// frames of fixed length so that the readings can be worked out by hand. The fixture installs a
// screen before the world, because a corner's place follows from the screen's pixels when the
// script wakes. Add wakes a script on a new object with its messages expected, and each test then
// assigns the grid font to the text that was made. Corner numbers run 0 top left, 1 bottom left, 2
// top right, 3 bottom right, and 4 changes nothing.
constexpr uint16_t kMainCameraTag = 5;
// Frames of 0.05 s: 20 frames a second.
constexpr double kFrameSeconds = 0.05;

// A screen of the world's size whose pixels can be taken away during a test.
class TestScreen : public ScreenManager
{
public:
    int GetWidth() const override { return m_Sized ? script_world::ScriptWorld::kScreenWidth : 0; }
    int GetHeight() const override { return m_Sized ? script_world::ScriptWorld::kScreenHeight : 0; }
    // Cleared, the screen has no pixels, as the player's has none while its
    // first scene wakes.
    bool m_Sized = true;
};

std::string Shown(text_kit::TextKitBase* text)
{
    // Only the first m_formattedLength entries are read, as the buffer can be longer than the text
    // in it. Colour tags are part of the result.
    std::u16string chars;
    for (int32_t i = 0; i < text->m_formattedLength; ++i)
        chars.push_back((*text->m_formattedChars)[i]);
    return String::FromUtf16(chars)->ToUtf8();
}

void ExpectNear(Vector3 expected, Vector3 actual)
{
    // Compared within a thousandth, because corner points go through the camera's projection and
    // rounding differs.
    EXPECT_NEAR(expected.x, actual.x, 1e-3f);
    EXPECT_NEAR(expected.y, actual.y, 1e-3f);
    EXPECT_NEAR(expected.z, actual.z, 1e-3f);
}

// The camera is kept as a member, since the expected corner points are computed from it at the
// time of each check.
class ViewCounterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(GetScreenManagerPtr(), nullptr) << "the program keeps no screen between worlds";
        // Installed before the world is made, so that it is there when the first script wakes.
        SetScreenManager(new TestScreen);
        std::vector<int32_t> codes = grid::GridAlphanumerics();
        // The readings contain a space, a decimal point and a line break, which the letters and
        // digits do not cover.
        for (char c : std::string(" .\n"))
            codes.push_back(c);
        m_Font = grid::MakeGridFont(grid::GridFontOptions(codes));
        m_World = std::make_unique<script_world::ScriptWorld>(kFrameSeconds);
        GameObject* cameraObject = m_World->NewObject("Main Camera");
        static_cast<::GameObject*>(cameraObject->GetCachedPtr())->SetTag(kMainCameraTag);
        m_Camera = cameraObject->AddComponent<OrvexEngine::Camera>();
        // Away from the origin, so that a label placed without regard to the camera would miss its
        // corner.
        cameraObject->get_transform()->set_position(Vector3(3.0f, 4.0f, -20.0f));
    }
    void TearDown() override
    {
        // The queued texts are rebuilt while the world and the font exist. Then the world goes
        // before the font its texts use, and the screen goes last.
        text_kit::TextKitRebuildQueue::FlushBeforeRender(nullptr);
        m_Camera = nullptr;
        m_World.reset();
        grid::DestroyGridFont(m_Font);
        m_Font = nullptr;
        SetScreenManager(nullptr);
    }

    // The script on a new object, awake; its text (when made) in the grid font.
    template <class T> T* Add(bool enabled = true)
    {
        GameObject* object = m_World->NewObject("Holder");
        // Inactive, so that adding the script does not wake it yet. The enabled flag is then
        // already set when SetActive(true) does.
        object->SetActive(false);
        T* script = m_World->AddScript<T>(object);
        script->set_enabled(enabled);
        LogCapture log;
        // A disabled script is expected to make nothing and so to log nothing.
        if (enabled)
        {
            // The new text has no font, nor are the demos' in the resources.
            log.Expect("no font asset", 2);
            log.Expect("left without a font");
            log.Expect("found no material at");
        }
        object->SetActive(true);
        return script;
    }

    // The view runs from (0, 0) at the bottom left to (1, 1) at the top right. The corner texts
    // hang 100 in front of the camera.
    Vector3 CornerPoint(float x, float y) { return m_Camera->ViewportToWorldPoint(Vector3(x, y, 100.0f)); }

    std::unique_ptr<script_world::ScriptWorld> m_World;
    zembla::Ref<OrvexEngine::Camera> m_Camera;
    zembla::Ref<text_kit::TextKitFontAsset> m_Font;
};

TEST(FrameRateTagTest, ThirtyIsNormalJustUnderIsMediumUnderTenIsLow)
{
    struct Case
    {
        float fps;
        const char* tag;
    };
    // Both limits belong to the higher band: exactly 30 is normal and exactly 10 is medium, while
    // 29.9 and 9.9 fall below.
    for (const Case& c :
         {Case{30.0f, text_kit::kDemoNormalRateTag}, Case{120.0f, text_kit::kDemoNormalRateTag},
          Case{29.9f, text_kit::kDemoMediumRateTag}, Case{10.0f, text_kit::kDemoMediumRateTag},
          Case{9.9f, text_kit::kDemoLowRateTag}, Case{0.0f, text_kit::kDemoLowRateTag}})
    {
        SCOPED_TRACE(c.fps);
        EXPECT_STREQ(c.tag, text_kit::FrameRateTag(c.fps));
    }
}

TEST_F(ViewCounterTest, TheCounterHangsInTheTopRightCornerAndReadsOnlyAfterItsInterval)
{
    TextKitFrameRateCounter* counter = Add<TextKitFrameRateCounter>();
    ASSERT_NE(nullptr, counter->m_sourceText);
    counter->m_sourceText->m_typeface = m_Font;
    EXPECT_EQ(text_kit::kDemoCounterName, counter->m_sourceText->get_gameObject()->get_name()->ToUtf8());
    // As a child of the camera the label moves with the view.
    EXPECT_EQ(m_Camera->get_transform(), counter->m_labelTransform->get_parent());
    EXPECT_EQ(24.0f, counter->m_sourceText->get_textSize());
    EXPECT_FALSE(counter->m_sourceText->get_wrapWords());
    EXPECT_TRUE(counter->m_sourceText->get_drawOnTop());
    // Alignment 2 goes with the top right anchor checked in the next line.
    EXPECT_EQ(2, counter->m_sourceText->get_alignment());
    EXPECT_EQ(TextKitContainerAnchor::TopRight, counter->m_container->get_anchorPosition());
    ExpectNear(CornerPoint(1.0f, 1.0f), counter->m_labelTransform->get_position());

    // Start and the first frame share a time: 101 frames make 5 s, still no
    // reading; the next frame reads, counted too (102 frames in 5.05 s).
    m_World->Step(101);
    // No tag is chosen before the first reading, and the text is still empty.
    EXPECT_EQ(nullptr, counter->m_colorTag);
    EXPECT_EQ(0, counter->m_sourceText->m_formattedLength);
    m_World->Step(1);
    ASSERT_NE(nullptr, counter->m_colorTag);
    EXPECT_EQ(text_kit::kDemoMediumRateTag, counter->m_colorTag->ToUtf8());
    // 102 frames / 5.05 s is 20.198, shown as 20.20, and 1000 / 20.198 is 49.51 milliseconds.
    // Being under 30 and not under 10, the rate gets the medium tag.
    EXPECT_EQ(std::string(text_kit::kDemoMediumRateTag) + "20.20 FPS \n49.51 MS",
              Shown(counter->m_sourceText.Get()));
    // The reading starts the next interval's count from zero.
    EXPECT_EQ(0, counter->m_frames);
}

TEST_F(ViewCounterTest, ACornerChangeMovesAndRealignsTheCounterOnTheNextFrameAndFourLeavesIt)
{
    TextKitFrameRateCounter* counter = Add<TextKitFrameRateCounter>();
    counter->m_sourceText->m_typeface = m_Font;
    struct Case
    {
        int32_t corner;
        int32_t alignment;
        TextKitContainerAnchor anchor;
        float x;
        float y;
    };
    // Corner 4 keeps what corner 3 set.
    for (const Case& c : {Case{0, 0, TextKitContainerAnchor::TopLeft, 0.0f, 1.0f},
                          Case{1, 8, TextKitContainerAnchor::BottomLeft, 0.0f, 0.0f},
                          Case{3, 10, TextKitContainerAnchor::BottomRight, 1.0f, 0.0f},
                          Case{4, 10, TextKitContainerAnchor::BottomRight, 1.0f, 0.0f}})
    {
        SCOPED_TRACE(c.corner);
        // Only the field changes. The script notices the difference from its last corner during
        // the Step.
        counter->m_corner = c.corner;
        m_World->Step();
        // The last corner is updated even for 4, although neither the alignment nor the place
        // changes.
        EXPECT_EQ(c.corner, counter->m_lastCorner);
        EXPECT_EQ(c.alignment, counter->m_sourceText->get_alignment());
        EXPECT_EQ(c.anchor, counter->m_container->get_anchorPosition());
        ExpectNear(CornerPoint(c.x, c.y), counter->m_labelTransform->get_position());
    }
}

TEST_F(ViewCounterTest, TheCornerLabelShowsItsTextInTheBottomLeftCorner)
{
    TextKitCornerLabel* label = Add<TextKitCornerLabel>();
    ASSERT_NE(nullptr, label->m_text3D);
    label->m_text3D->m_typeface = m_Font;
    EXPECT_EQ(text_kit::kDemoCornerLabelText, label->m_text3D->get_text()->ToUtf8());
    EXPECT_EQ(30.0f, label->m_text3D->get_textSize());
    EXPECT_TRUE(label->m_text3D->get_drawOnTop());
    EXPECT_EQ(m_Camera->get_transform(), label->m_labelTransform->get_parent());
    EXPECT_EQ(TextKitContainerAnchor::BottomLeft, label->m_textContainer->get_anchorPosition());
    ExpectNear(CornerPoint(0.0f, 0.0f), label->m_labelTransform->get_position());
    EXPECT_FALSE(label->m_cornerPending) << "placed at awake";
    // SetCorner acts at once: the new anchor and place are checked without a frame in between.
    label->SetCorner(2);
    EXPECT_EQ(TextKitContainerAnchor::TopRight, label->m_textContainer->get_anchorPosition());
    ExpectNear(CornerPoint(1.0f, 1.0f), label->m_labelTransform->get_position());
}

TEST_F(ViewCounterTest, ACornerLabelWokenWithoutScreenPixelsTakesItsCornerOnTheFirstFrameWithThem)
{
    auto* screen = static_cast<TestScreen*>(GetScreenManagerPtr());
    // Taken away before the label is made, so that it wakes with a screen of 0 by 0.
    screen->m_Sized = false;
    TextKitCornerLabel* label = Add<TextKitCornerLabel>();
    ASSERT_NE(nullptr, label->m_text3D);
    label->m_text3D->m_typeface = m_Font;
    m_World->Step();
    // A frame without pixels leaves the corner pending, to be tried again on a later frame.
    EXPECT_TRUE(label->m_cornerPending) << "no pixels yet";

    screen->m_Sized = true;
    m_World->Step();
    // The first frame with pixels places the label and clears the flag.
    EXPECT_FALSE(label->m_cornerPending);
    EXPECT_EQ(TextKitContainerAnchor::BottomLeft, label->m_textContainer->get_anchorPosition());
    ExpectNear(CornerPoint(0.0f, 0.0f), label->m_labelTransform->get_position());
    // Applied once, as at awake: a later corner waits for SetCorner.
    label->m_corner = 2;
    m_World->Step();
    EXPECT_EQ(TextKitContainerAnchor::BottomLeft, label->m_textContainer->get_anchorPosition());
    ExpectNear(CornerPoint(0.0f, 0.0f), label->m_labelTransform->get_position());
}

TEST_F(ViewCounterTest, DisabledAtAwakeNeitherMakesAnything)
{
    TextKitFrameRateCounter* counter = Add<TextKitFrameRateCounter>(false);
    TextKitCornerLabel* label = Add<TextKitCornerLabel>(false);
    TextKitUIRateMeter* meter = Add<TextKitUIRateMeter>(false);
    EXPECT_EQ(nullptr, counter->m_sourceText);
    EXPECT_EQ(nullptr, label->m_text3D);
    EXPECT_EQ(nullptr, meter->m_textUI);
    // Looks through the scene by name as well, since a null member alone would not show that no
    // object was made.
    EXPECT_EQ(nullptr, GameObject::Find(String::FromUtf8(text_kit::kDemoCounterName).Get()));
}

TEST_F(ViewCounterTest, TheMeterTextSitsUnderItsObjectAndReadsOnlyAfterFiveSeconds)
{
    TextKitUIRateMeter* meter = Add<TextKitUIRateMeter>();
    ASSERT_NE(nullptr, meter->m_textUI);
    meter->m_textUI->m_typeface = m_Font;
    EXPECT_EQ(text_kit::kDemoCounterName, meter->m_textUI->get_gameObject()->get_name()->ToUtf8());
    EXPECT_EQ(meter->get_transform(), meter->m_meterRect->get_parent());
    // The rect that the meter moves is the text's own, so placing it places the text.
    EXPECT_EQ(meter->m_meterRect.Get(), meter->m_textUI->get_rectTransform().Get());
    EXPECT_EQ(36.0f, meter->m_textUI->get_textSize());
    EXPECT_FALSE(meter->m_textUI->get_wrapWords());
    EXPECT_TRUE(meter->m_textUI->get_drawOnTop());
    // The starting corner is applied as the meter wakes, before any frame.
    EXPECT_EQ(2, meter->m_appliedCorner);

    // As the 3D counter: 101 frames make 5 s, the next one reads.
    m_World->Step(101);
    EXPECT_EQ(nullptr, meter->m_rateTag);
    m_World->Step(1);
    ASSERT_NE(nullptr, meter->m_rateTag);
    // The same sums as for the 3D counter: 102 frames in 5.05 s.
    EXPECT_EQ(std::string(text_kit::kDemoMediumRateTag) + "20.20 FPS \n49.51 MS",
              Shown(meter->m_textUI.Get()));
    EXPECT_EQ(0, meter->m_frameCount);
}

TEST_F(ViewCounterTest, TheMeterTakesACornerChangeOnTheNextFrameAndFourLeavesIt)
{
    TextKitUIRateMeter* meter = Add<TextKitUIRateMeter>();
    meter->m_textUI->m_typeface = m_Font;
    struct Case
    {
        // The pivot is the rect's own corner, and the anchor is the matching point of the parent,
        // drawn in by a hundredth from each edge.
        int32_t corner;
        int32_t alignment;
        Vector2 pivot;
        Vector2 anchor;
    };
    // Corner 2 is where it starts; 4 keeps what corner 3 set.
    for (const Case& c : {Case{2, 2, Vector2(1.0f, 1.0f), Vector2(0.99f, 0.99f)},
                          Case{0, 0, Vector2(0.0f, 1.0f), Vector2(0.01f, 0.99f)},
                          Case{1, 8, Vector2(0.0f, 0.0f), Vector2(0.01f, 0.01f)},
                          Case{3, 10, Vector2(1.0f, 0.0f), Vector2(0.99f, 0.01f)},
                          Case{4, 10, Vector2(1.0f, 0.0f), Vector2(0.99f, 0.01f)}})
    {
        SCOPED_TRACE(c.corner);
        meter->m_corner = c.corner;
        m_World->Step();
        EXPECT_EQ(c.corner, meter->m_appliedCorner);
        EXPECT_EQ(c.alignment, meter->m_textUI->get_alignment());
        OrvexEngine::RectTransform* rect = meter->m_meterRect.Get();
        EXPECT_EQ(c.pivot, rect->get_pivot());
        EXPECT_NEAR(c.anchor.x, rect->get_anchorMin().x, 1e-6f);
        EXPECT_NEAR(c.anchor.y, rect->get_anchorMin().y, 1e-6f);
        // Equal anchors make a single point, so the rect does not stretch with its parent.
        EXPECT_EQ(rect->get_anchorMin(), rect->get_anchorMax());
        // The offset from the anchor has the same numbers as the pivot: (1, 1) in the top right,
        // (0, 0) in the bottom left.
        EXPECT_EQ(c.pivot, rect->get_anchoredPosition());
    }
}
} // namespace
