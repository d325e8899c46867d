/*
 * Tests the small scene components, each on objects of a fresh test world. Messages are observed
 * through a receiver script that notes each call in a static log together with a frame number; the
 * fixture empties both before each test because statics outlive the world. The other tests read
 * what a component leaves behind: a requested scene index, a log line, a published instance or a
 * touch count. Some of them check straight after adding a script and others step the world first,
 * depending on whether the effect belongs to Awake or to a later frame.
 */
#include "scripts/sky/tests/SkyTestScene.h"

#include "Testing/LogCapture.h"
#include "scripts/sky/SceneUtilities.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/SmallSceneComponents.h"

#include <string>
#include <vector>

using namespace sky_test;

namespace sky_test
{
// Receives the messages of the utilities and notes the frame of each.
class MessageReceiver : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(MessageReceiver, OrvexEngine::MonoBehaviour)
public:
    void OpenPage(zembla::Ref<zembla::String> value) { Note("OpenPage", value); }
    void ShowPage(zembla::Ref<zembla::String> value) { Note("ShowPage", value); }
    void FocusPage(zembla::Ref<zembla::String> value) { Note("FocusPage", value); }
    void OnCaption() { Note("caption", nullptr); }

    // One received message: the C++ method that took it, its argument as UTF-8, and the frame
    // counter at that moment. A null argument is noted as the text "<null>".
    struct Received
    {
        std::string message;
        std::string value;
        int frame;
    };
    // The vector is created on first use and returned by reference, so the fixture clears the same
    // log that the receivers append to.
    static std::vector<Received>& Log()
    {
        static std::vector<Received> s_Log;
        return s_Log;
    }
    static int s_Frame;

private:
    void Note(const char* message, const zembla::Ref<zembla::String>& value)
    {
        Log().push_back({message, value.IsNull() ? "<null>" : value->ToUtf8(), s_Frame});
    }
};
int MessageReceiver::s_Frame = 0;

// Ties the message names to the C++ methods. The two differ, so a message is found by the string
// given here: "Idle" arrives in ShowPage. A renamed message must be changed here, while the names
// in the log stay as they are.
void ZemblaDescribe(zembla::ClassBuilder<MessageReceiver>& c)
{
    c.Name("", "SkyTestMessageReceiver").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    // The sequence's three messages.
    c.Method<&MessageReceiver::OpenPage>("LogPanelObject", zembla::kMethodAttrPublic);
    c.Method<&MessageReceiver::ShowPage>("Idle", zembla::kMethodAttrPublic);
    c.Method<&MessageReceiver::FocusPage>("IdleAgain", zembla::kMethodAttrPublic);
    // The caption's message, kCaptionMessage.
    c.Method<&MessageReceiver::OnCaption>("Ignore", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(MessageReceiver);
} // namespace sky_test

namespace
{
class SceneUtilitiesTest : public SkyWorldTest
{
protected:
    void SetUp() override
    {
        SkyWorldTest::SetUp();
        MessageReceiver::Log().clear();
        MessageReceiver::s_Frame = 0;
    }
    // The counter goes up before the step, so messages sent during the first step carry frame 1. A
    // plain World().Step() leaves the counter behind, so tests that compare frames must step
    // through here.
    void StepCounting(int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            ++MessageReceiver::s_Frame;
            World().Step();
        }
    }
};
} // namespace

TEST_F(SceneUtilitiesTest, MessageSequenceSendsTheSecondAndThirdMessageTogetherTwoSecondsAfterTheFirst)
{
    OrvexEngine::GameObject* target = World().NewObject("Target");
    World().AddScript<MessageReceiver>(target);
    auto* sequence = World().AddScript<app_scripts::MessageSequence>(World().NewObject("Sequence"));
    sequence->target = target;
    // 150 frames leave room for the start and for the 120 frames that separate the first message
    // from the other two.
    StepCounting(150);
    const std::vector<MessageReceiver::Received>& log = MessageReceiver::Log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].message, "OpenPage");
    // Copies the constant character by character, which matches the receiver's UTF-8 text as long
    // as the address is plain ASCII.
    EXPECT_EQ(log[0].value,
              std::string(app_scripts::kTouchWebPageUrl.begin(), app_scripts::kTouchWebPageUrl.end()));
    EXPECT_EQ(log[1].message, "ShowPage");
    EXPECT_EQ(log[2].message, "FocusPage");
    EXPECT_EQ(log[1].value, "");
    // Equal frames show that no wait lies between the second and third message. The 120 frames
    // checked next are the two seconds at 60 frames a second.
    EXPECT_EQ(log[1].frame, log[2].frame);
    EXPECT_EQ(log[1].frame - log[0].frame, 120);
}

TEST_F(SceneUtilitiesTest, SnapshotCaptionSendsItsMessageToItsOwnObject)
{
    OrvexEngine::GameObject* card = World().NewObject("Card");
    World().AddScript<MessageReceiver>(card);
    auto* caption = World().AddScript<app_scripts::SnapshotCaption>(card);
    // No step has run yet, so the instance must have been published while the script was being
    // added.
    EXPECT_EQ(app_scripts::SnapshotCaption::instance.Get(), caption);
    caption->SendCaptionMessage();
    ASSERT_EQ(MessageReceiver::Log().size(), 1u);
    EXPECT_EQ(MessageReceiver::Log()[0].message, "caption");
}

TEST_F(SceneUtilitiesTest, TheIdleHandlerOnTheCardTakesTheCaptionMessage)
{
    // The scene's receiver: the caption's own object holds the idle handler.
    OrvexEngine::GameObject* card = World().NewObject("Card");
    auto* caption = World().AddScript<app_scripts::SnapshotCaption>(card);
    World().AddScript<app_scripts::IdleHandler>(card);
    LogCapture capture;
    caption->SendCaptionMessage();
    // The idle handler leaves no trace of the call, so the test looks for the absence of the line
    // that an unanswered message logs.
    EXPECT_EQ(capture.Count("does not have receiver"), 0);
}

TEST_F(SceneUtilitiesTest, SnapshotCaptionWithoutAReceiverIsReported)
{
    auto* caption = World().AddScript<app_scripts::SnapshotCaption>(World().NewObject("Card"));
    LogCapture capture;
    // The text names the message by its registered name, "Ignore", and the object by its own name.
    capture.Expect("SendMessage: object Card does not have receiver for function Ignore!");
    caption->SendCaptionMessage();
}

TEST_F(SceneUtilitiesTest, SceneLoaderLoadsTheSecondSceneOfTheBuild)
{
    auto* loader = World().AddScript<app_scripts::SceneLoader>(World().NewObject("Loader"));
    EXPECT_EQ(World().LatestSceneLoadBuildIndex(), -1);
    loader->LoadMainScene();
    // Build indices count from zero, so 1 is the second scene; -1 stood for no load so far.
    EXPECT_EQ(World().LatestSceneLoadBuildIndex(), 1);
}

TEST_F(SceneUtilitiesTest, NameLoggerLogsItsObjectsNameAtStart)
{
    World().AddScript<app_scripts::NameLogger>(World().NewObject("Horizon"));
    // The capture can begin after the script is added because the name is logged in Start, which
    // waits for the first step.
    LogCapture capture;
    World().Step();
    EXPECT_EQ(capture.Count("Scene object: Horizon"), 1);
}

TEST_F(SceneUtilitiesTest, HoldersPublishThemselvesWhenTheyAwake)
{
    OrvexEngine::GameObject* holder = World().NewObject("Holders");
    auto* texts = World().AddScript<app_scripts::UiTextRefs>(holder);
    auto* tint = World().AddScript<app_scripts::TintColourHolder>(holder);
    World().AddScript<app_scripts::EmptyComponent>(holder);
    // Checked without a step, since Awake has already run when AddScript returns.
    EXPECT_EQ(app_scripts::UiTextRefs::instance.Get(), texts);
    EXPECT_EQ(app_scripts::TintColourHolder::instance.Get(), tint);
}

// No collider answers a cast yet (the ray-cast binding belongs to the
// physics bindings): the probe here sees touches only after their first frame,
// when it counts them and casts nothing.
TEST_F(SceneUtilitiesTest, TagProbeCountsTheTouchesOfEachFrame)
{
    World().TouchesBegan({{1, 10.0f, 20.0f}, {2, 100.0f, 200.0f}});
    World().Step();
    auto* probe = World().AddScript<app_scripts::TagProbe>(World().NewObject("Probe"));
    EXPECT_TRUE(probe->running);
    World().TouchesMoved({{1, 12.0f, 22.0f}, {2, 102.0f, 202.0f}});
    World().Step();
    EXPECT_EQ(probe->touchCount, 2);
    World().TouchesEnded({1});
    // Two steps: the first takes in the end of touch 1, and after the second only touch 2 is
    // counted.
    World().Step();
    World().Step();
    EXPECT_EQ(probe->touchCount, 1);
    World().TouchesEnded({2});
    World().Step(2);
    EXPECT_EQ(probe->touchCount, 0);
    probe->running = false;
    World().Step();
}
