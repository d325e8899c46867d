/*
 * Exercises a TouchTarget by setting its switches, calling Press, Drag, Release or ClearPressed on
 * it, and checking what reaches the objects around it. The recorders and probes override the
 * methods the target calls and append a note to one of three global lists, which the tests then
 * compare as whole sequences, so order and repeats count as well as presence. The base fixture
 * builds a controller, a swipe tracker, a button with the target and a highlight, and clears the
 * lists before and after a test. A second fixture adds the carousel, the loading controller and
 * the gauge for the switches that need them.
 */
#include "Platform/Plugins/WebPageAndReview.h"
#include "Platform/Zembla/tests/ZemblaTestSupport.h"
#include "Testing/LogCapture.h"
#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/GaugeDataView.h"
#include "scripts/sky/LoadingController.h"
#include "scripts/sky/PageCarousel.h"
#include "scripts/sky/PagePanel.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/SwipeTracker.h"
#include "scripts/sky/TouchTarget.h"
#include "scripts/sky/tests/ClockTestScene.h"
#include "scripts/sky/tests/SoundRecorder.h"

#include <string>
#include <vector>

using namespace sky_test;
using app_scripts::TouchTarget;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;

namespace sky_test
{
// What the recorders below saw, in order; kept outside the managed objects,
// whose native destructors do not run.
std::vector<std::string> g_Calls;
// Fade-ins and fade-outs share one list so that their order relative to each other can be checked;
// the sign tells them apart.
std::vector<float> g_Fades;
// Entries read as object name, colon, red, for example "Top:0.6".
std::vector<std::string> g_Colours;

// A scene controller that records the views and tabs the touch targets ask
// for, in order.
class TouchRecordingController : public app_scripts::SceneController
{
    ZEMBLA_CLASS(TouchRecordingController, app_scripts::SceneController)
public:
    // The co_return is what makes this body a coroutine, so it can hand back an enumerator
    // although it yields no step. The other enumerator overrides below rely on the same thing.
    zembla::Ref<zembla::IEnumerator> SelectTab(int32_t tab) override
    {
        g_Calls.push_back("tab" + std::to_string(tab));
        co_return;
    }
    zembla::Ref<zembla::IEnumerator> OpenList() override
    {
        g_Calls.push_back("list");
        co_return;
    }
    zembla::Ref<zembla::IEnumerator> GoBack(bool skipHints, float delay) override
    {
        // std::to_string writes a bool as 0 or 1 and a float with six decimals, so GoBack(false,
        // 0.0f) is noted as "back0,0.000000".
        g_Calls.push_back("back" + std::to_string(skipHints) + "," + std::to_string(delay));
        co_return;
    }
    zembla::Ref<zembla::IEnumerator> TakeSnapshot() override
    {
        g_Calls.push_back("snapshot");
        co_return;
    }
    void SelectEntry(int32_t index) override { g_Calls.push_back("entry" + std::to_string(index)); }
    void OpenStarField() override { g_Calls.push_back("starsOpen"); }
    void CloseStarField() override { g_Calls.push_back("starsClose"); }
};

// A fader that records its fades and colours instead of running them.
class TouchRecordingEffect : public app_scripts::FadeTweenEffect
{
    ZEMBLA_CLASS(TouchRecordingEffect, app_scripts::FadeTweenEffect)
public:
    // FadeIn(d) as d, FadeOut(d) as -1 - d.
    void FadeIn(float duration) override { g_Fades.push_back(duration); }
    // The extra -1 keeps fades of zero length distinct: FadeIn(0) is stored as 0 and FadeOut(0) as
    // -1. FadeOut(0.5) becomes -1.5, the value the tests look for.
    void FadeOut(float duration) override { g_Fades.push_back(-1.0f - duration); }
    // The object's name and the red channel.
    void SetColour(float red, float, float, float) override
    {
        // The text is cut, not rounded, to three characters: 0.6f prints as "0.600000" and is kept
        // as "0.6", which hides the float's rounding error. One decimal survives only for values
        // from 0 to below 10.
        g_Colours.push_back(get_name()->ToUtf8() + ":" + std::to_string(red).substr(0, 3));
    }
};

// The loading controller's restart, the gauge's drag and a page's hint,
// noted; none of them starts.
class RestartProbe final : public app_scripts::LoadingController
{
    ZEMBLA_CLASS(RestartProbe, app_scripts::LoadingController)
public:
    zembla::Ref<zembla::IEnumerator> Start() override { co_return; }
    zembla::Ref<zembla::IEnumerator> Restart() override
    {
        g_Calls.push_back("restart");
        co_return;
    }
};

class GaugeProbe final : public app_scripts::GaugeDataView
{
    ZEMBLA_CLASS(GaugeProbe, app_scripts::GaugeDataView)
public:
    zembla::Ref<zembla::IEnumerator> Start() override { co_return; }
    // The cast drops the fraction, so a step of 7.0 gives "gauge7", and so would 7.9.
    void AddDrag(float step) override { g_Calls.push_back("gauge" + std::to_string(static_cast<int>(step))); }
};

class HintProbe final : public app_scripts::PagePanel
{
    ZEMBLA_CLASS(HintProbe, app_scripts::PagePanel)
public:
    zembla::Ref<zembla::IEnumerator> Start() override { co_return; }
    zembla::Ref<zembla::IEnumerator> ShowHint(bool delayed) override
    {
        // Two different texts keep the flag visible in the list; the page switch test expects
        // plain "hint", that is, a call with delayed false.
        g_Calls.push_back(delayed ? "hint delayed" : "hint");
        co_return;
    }
};

// Each of the five classes above has its own ZemblaDescribe overload, chosen by the builder's type
// argument, followed by its ZEMBLA_REGISTER line. A new recorder or probe needs the same pair.
void ZemblaDescribe(zembla::ClassBuilder<RestartProbe>& c)
{
    c.Name("SkyTests", "RestartProbe").Image("AppScripts");
}
ZEMBLA_REGISTER(RestartProbe);
void ZemblaDescribe(zembla::ClassBuilder<GaugeProbe>& c)
{
    c.Name("SkyTests", "GaugeProbe").Image("AppScripts");
}
ZEMBLA_REGISTER(GaugeProbe);
void ZemblaDescribe(zembla::ClassBuilder<HintProbe>& c)
{
    c.Name("SkyTests", "HintProbe").Image("AppScripts");
}
ZEMBLA_REGISTER(HintProbe);

void ZemblaDescribe(zembla::ClassBuilder<TouchRecordingController>& c)
{
    c.Name("", "TouchRecordingController").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(TouchRecordingController);

void ZemblaDescribe(zembla::ClassBuilder<TouchRecordingEffect>& c)
{
    c.Name("", "TouchRecordingEffect").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(TouchRecordingEffect);
} // namespace sky_test

namespace
{
// Gives a test one target with its highlight assigned and its switches untouched, so a test turns
// on just those it is about.
class TouchTargetTest : public SkyWorldTest
{
protected:
    void SetUp() override
    {
        SkyWorldTest::SetUp();
        // The lists are globals and outlive a test, so leftovers from an earlier one would break
        // the comparisons of whole sequences.
        g_Calls.clear();
        g_Fades.clear();
        g_Colours.clear();
        // The controller is not handed to the target, which goes through SceneController::instance
        // instead; a later test clears that pointer and sees Press fail.
        controller = World().AddScript<TouchRecordingController>(World().NewObject("SceneController"));
        swipe = World().AddScript<app_scripts::SwipeTracker>(World().NewObject("SwipeTracker"));
        OrvexEngine::GameObject* button = World().NewObject("Button");
        // Three different coordinates, so that a mixed-up axis would show when the highlight's
        // position is compared.
        button->get_transform()->set_position(Vector3(3, 4, 5));
        target = World().AddScript<TouchTarget>(button);
        highlight = World().AddScript<TouchRecordingEffect>(World().NewObject("Highlight"));
        target->highlight = highlight;
    }
    void TearDown() override
    {
        // Shown pages and review requests are kept by the plugins namespace and not by the world,
        // so they need a reset of their own; otherwise the size checks would count those of an
        // earlier test.
        plugins::ResetWebPagesAndReviews();
        g_Calls.clear();
        g_Fades.clear();
        g_Colours.clear();
        SkyWorldTest::TearDown();
    }

    // SetUp fills these plain pointers, and the fixture does not delete them.
    TouchRecordingController* controller = nullptr;
    app_scripts::SwipeTracker* swipe = nullptr;
    TouchTarget* target = nullptr;
    TouchRecordingEffect* highlight = nullptr;
};

// Bound in place of the platform getter by the review and web page test, which needs only a number
// that the target does not take for the device.
int32_t OtherPlatform()
{
    return 7;
}

// The app's texts are UTF-16 while the log and the plugin records are compared as UTF-8, so
// expected values pass through here first.
std::string Utf8(std::u16string_view text)
{
    return zembla::String::FromUtf16(text)->ToUtf8();
}
} // namespace

// The press must call FadeIn(0), stored as 0, and the release FadeOut(0.5), stored as -1.5.
// Because Release is told that it ends a tap, the tab switch runs too.
TEST_F(TouchTargetTest, APressShowsTheHighlightAtTheObjectAndATapReleaseFadesIt)
{
    target->tapSelectsTab2 = true;
    target->logTouches = true;
    {
        // The capture covers just this block, so both messages, the object's name followed by a
        // fixed suffix, have to be logged between the press and the release.
        LogCapture log;
        log.Expect(("Button" + Utf8(app_scripts::kTouchPressLogSuffix)).c_str(), 1);
        log.Expect(("Button" + Utf8(app_scripts::kTouchReleaseLogSuffix)).c_str(), 1);
        target->Press(nullptr, 1);
        EXPECT_TRUE(target->pressed);
        EXPECT_EQ(g_Fades, std::vector<float>({0.0f}));
        // The highlight sits on an object of its own, so x 3 and z 5 show that the press moved it
        // to the button's place from SetUp.
        const Vector3 at = highlight->get_transform()->get_position();
        EXPECT_EQ(at.x, 3.0f);
        EXPECT_EQ(at.z, 5.0f);
        target->Release(true);
    }
    EXPECT_FALSE(target->pressed);
    EXPECT_EQ(g_Fades, std::vector<float>({0.0f, -1.5f}));
    EXPECT_EQ(g_Calls, std::vector<std::string>({"tab2"}));
}

// The controller's inputLocked is checked at both ends of a touch, but worksWhileLocked lifts it
// for the press only. A touch made under the lock therefore leaves the target pressed.
TEST_F(TouchTargetTest, UnderTheLockOnlyWorksWhileLockedPressesRunAndNoReleaseDoes)
{
    controller->inputLocked = true;
    target->Press(nullptr, 1);
    EXPECT_FALSE(target->pressed);
    EXPECT_TRUE(g_Fades.empty());

    target->worksWhileLocked = true;
    target->tapOpensList = true;
    target->Press(nullptr, 1);
    EXPECT_TRUE(target->pressed);
    target->Release(true);
    // The release is ignored: still pressed, the highlight stays on, no tap.
    EXPECT_TRUE(target->pressed);
    EXPECT_EQ(g_Fades, std::vector<float>({0.0f}));
    EXPECT_TRUE(g_Calls.empty());
}

// A swipe suppresses the tap switch and also the release switch, yet the target still leaves its
// pressed state. Drag and Release together add two fade-outs of 0.5 after the press's fade-in.
TEST_F(TouchTargetTest, ATapWhileSwipingRunsNoSwitchButFadesTheHighlight)
{
    target->tapOpensList = true;
    target->releaseTakesSnapshot = true;
    target->Press(nullptr, 1);
    // Set after the press on purpose: a press made while dragging is already true shows no
    // highlight, as the end of this test checks, and there would be no fade-in to compare.
    swipe->dragging = true;
    target->Drag(1, Vector2(5, 0), Vector2(0, 0));
    target->Release(true);
    EXPECT_FALSE(target->pressed);
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_EQ(g_Fades, std::vector<float>({0.0f, -1.5f, -1.5f}));

    // A press during a swipe shows no highlight.
    g_Fades.clear();
    // The swipe tracker is still dragging from above, which is the condition tested here.
    target->Press(nullptr, 1);
    EXPECT_TRUE(g_Fades.empty());
}

// Press, Release and ClearPressed on a disabled target leave a single fade-out between them, and
// none of them changes the pressed flag.
TEST_F(TouchTargetTest, ADisabledTargetOnlyFadesItsHighlight)
{
    target->disabled = true;
    target->tapSelectsTab0 = true;
    target->releaseTakesSnapshot = true;
    target->Press(nullptr, 1);
    EXPECT_FALSE(target->pressed);
    // Forced by hand, since the disabled press left it false; only from true can the next two
    // calls show that they do not clear it.
    target->pressed = true;
    target->Release(true);
    EXPECT_TRUE(target->pressed);
    target->ClearPressed();
    EXPECT_TRUE(target->pressed);
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_EQ(g_Fades, std::vector<float>({-1.5f}));

    // Enabling the target again proves that the disabled flag was what held ClearPressed back.
    target->disabled = false;
    target->ClearPressed();
    EXPECT_FALSE(target->pressed);
}

// The switches are set in another order than the one expected, so the sequence found is the
// target's own: list, tab 0, tab 1, back, star field closed, star field opened, and the snapshot
// last.
TEST_F(TouchTargetTest, TapSwitchesRunInTheirOrderAndReleaseSwitchesOnEveryRelease)
{
    target->tapSelectsTab1 = true;
    target->tapSelectsTab0 = true;
    target->tapGoesBack = true;
    target->tapOpensStarField = true;
    target->tapClosesStarField = true;
    target->tapOpensList = true;
    target->tapTogglesAltFlag = true;
    target->releaseTakesSnapshot = true;
    // No press comes first: a release runs its switches whether or not the target was pressed.
    target->Release(true);
    EXPECT_EQ(g_Calls, std::vector<std::string>({"list", "tab0", "tab1", "back0,0.000000", "starsClose",
                                                 "starsOpen", "snapshot"}));
    // The flag is a field on the controller, not a recorded call, so it leaves no entry in the
    // list and is checked by itself.
    EXPECT_EQ(controller->altToggle, 1);

    g_Calls.clear();
    // With false the release is no tap, so the six recorded tap switches stay silent though they
    // are still on, and the snapshot alone is taken.
    target->Release(false);
    EXPECT_EQ(g_Calls, std::vector<std::string>({"snapshot"}));
}

// The same release is made twice, first with a replaced platform answer and then with the world's
// own, so the platform is the only difference between no request and one of each kind.
TEST_F(TouchTargetTest, TheReviewAndTheWebPageAreAskedForOnTheDeviceOnly)
{
    target->tapAsksReview = true;
    target->tapOpensWebPage = true;
    {
        // The replacement lasts until the closing brace; the release after the block gets the
        // usual answer again.
        ScopedBinding offDevice("OrvexEngine.Application::get_platform",
                                reinterpret_cast<const void*>(&OtherPlatform));
        target->Release(true);
    }
    EXPECT_TRUE(plugins::ShownWebPages().empty());
    EXPECT_TRUE(plugins::ReviewRequests().empty());

    target->Release(true);
    // Asserted rather than expected, because the next line indexes the first element and an empty
    // list would be read out of bounds.
    ASSERT_EQ(plugins::ShownWebPages().size(), 1u);
    const plugins::ShownWebPage& page = plugins::ShownWebPages()[0];
    EXPECT_EQ(page.url, Utf8(app_scripts::kTouchWebPageUrl));
    // The target asks for the page without controls, and in that case there is no close button to
    // hold.
    EXPECT_FALSE(page.showControls);
    EXPECT_EQ(page.closeButton, nullptr);
    EXPECT_EQ(page.view->Superview(), &ios::GetKeyWindow());
    ASSERT_EQ(page.view->Loads().size(), 1u);
    EXPECT_EQ(page.view->Loads()[0].text, page.url);
    ASSERT_EQ(plugins::ReviewRequests().size(), 1u);
    EXPECT_EQ(plugins::ReviewRequests()[0].title, Utf8(app_scripts::kReviewPromptTitle));
    EXPECT_EQ(plugins::ReviewRequests()[0].message, Utf8(app_scripts::kReviewPromptMessage));
    EXPECT_EQ(plugins::ReviewRequests()[0].storeAppId, Utf8(app_scripts::kStoreAppId));
}

// Calls the plugin directly and not through the target, because the target opens its page without
// controls and so could not reach the close button.
TEST_F(TouchTargetTest, APageWithItsControlsClosesFromItsButton)
{
    plugins::ShowWebPage("https://example.org/a", true);
    const plugins::ShownWebPage& page = plugins::ShownWebPages()[0];
    ASSERT_NE(page.closeButton, nullptr);
    EXPECT_EQ(page.closeButton->Title(), "Close");
    // Stands for the user's tap. The handler takes both the page and the button off their parent
    // views, while the record stays in the list, since the checks below still read it through the
    // reference.
    page.closeButton->SendActionsForControlEvents(ios::UIButton::kControlEventTouchUpInside);
    EXPECT_EQ(page.view->Superview(), nullptr);
    EXPECT_EQ(page.closeButton->Superview(), nullptr);
}

// The entry numbers come from the presenter's two fields. They differ, 3 and 5, so the result
// shows which shortcut read which field and that A runs before B.
TEST_F(TouchTargetTest, TheShortcutsSelectTheEntriesOfTheReminderLines)
{
    app_scripts::EntryListPresenter* presenter =
        World().AddScript<app_scripts::EntryListPresenter>(World().NewObject("Entries"));
    presenter->shortcutIndexA = 3;
    presenter->shortcutIndexB = 5;
    target->tapSelectsShortcutA = true;
    target->tapSelectsShortcutB = true;
    target->Release(true);
    EXPECT_EQ(g_Calls, std::vector<std::string>({"entry3", "entry5"}));
}

// The follow switch needs a component that this fixture does not create. Its place in the order is
// after tab 0 and before the closing of the star field, so the exception leaves exactly "tab0"
// behind.
TEST_F(TouchTargetTest, AMissingSharedComponentStopsTheRelease)
{
    target->tapTogglesFollow = true;
    target->tapSelectsTab0 = true;
    target->tapOpensList = false;
    target->tapClosesStarField = true;
    EXPECT_EQ(zembla::testing::RaisedClassName([&] { target->Release(true); }),
              "System.NullReferenceException");
    // The switches before it ran, the ones after it did not.
    EXPECT_EQ(g_Calls, std::vector<std::string>({"tab0"}));

    // A press reaches for the shared controller as well, so it fails in the same way once that
    // pointer is null.
    app_scripts::SceneController::instance = nullptr;
    EXPECT_EQ(zembla::testing::RaisedClassName([&] { target->Press(nullptr, 1); }),
              "System.NullReferenceException");
}

TEST_F(TouchTargetTest, TheSoundSwitchesPlayThePressAndTheTapClips)
{
    target->pressPlaysSound = true;
    target->tapPlaysSound = true;
    target->tapSelectsTab2 = true;
    // The world has no audio player yet, and a sound switch without one raises instead of staying
    // silent.
    EXPECT_EQ(zembla::testing::RaisedClassName([&] { target->Press(nullptr, 1); }),
              "System.NullReferenceException")
        << "no audio player";
    // Drops any pressed state left by the press that failed halfway, so the next press starts
    // afresh.
    target->ClearPressed();
    sky_test::SoundRecorder sounds;
    app_scripts::AudioPlayer* player = sky_test::NewAudioPlayer(World());
    // One frame lets the new player start; the Clear after it discards whatever was recorded up to
    // then, so the counts below begin at zero.
    World().Step();
    sky_test::SoundRecorder::Clear();
    target->Press(nullptr, 1);
    const auto plays = [&](int source)
    {
        int count = 0;
        // rfind with position 0 can match only at the start, so this counts the calls that begin
        // with "play" and skips those that merely contain it.
        for (const std::string& call : sky_test::SoundRecorder::CallsOn((*player->sources)[source].Get()))
            count += call.rfind("play", 0) == 0 ? 1 : 0;
        return count;
    };
    EXPECT_EQ(plays(0), 1) << "the press clip on the first source";
    EXPECT_EQ(plays(1), 0);
    target->Release(true);
    EXPECT_EQ(plays(1), 1) << "the tap clip on the second source";
    EXPECT_EQ(g_Calls, std::vector<std::string>({"tab2"}));
}

// The press hands the bounce target the curve at index 4, a duration of 0.75 and an amplitude of
// 1.
TEST_F(TouchTargetTest, ABouncingPressSettlesItsTargetWithTheFifthCurve)
{
    RecordingEffect* bounce = World().AddScript<RecordingEffect>(World().NewObject("Bounce"));
    target->pressBounces = true;
    target->bounceTarget = bounce;
    controller->curves = zembla::Array<zembla::Ref<OrvexEngine::AnimationCurve>>::New(5);
    // Each slot is filled by its own call, because the check below compares pointers: it asks
    // which slot was read, not what the curve looks like.
    for (int32_t i = 0; i < 5; ++i)
        (*controller->curves)[i] = NewLinearCurve();
    target->Press(nullptr, 1);
    EXPECT_EQ(bounce->tweens, 1);
    EXPECT_EQ(bounce->lastCurve.Get(), (*controller->curves)[4].Get());
    EXPECT_EQ(bounce->lastDuration, 0.75f);
    EXPECT_EQ(bounce->lastAmplitude, 1.0f);

    // Fewer than five curves stop the press.
    controller->curves = zembla::Array<zembla::Ref<OrvexEngine::AnimationCurve>>::New(4);
    // An array of four ends at index 3, so reading index 4 raises before any bounce begins.
    EXPECT_EQ(zembla::testing::RaisedClassName([&] { target->Press(nullptr, 1); }),
              "System.IndexOutOfRangeException");
}

// The first tap turns the compass on: heading updates start, both panels take palette entry 6, and
// a delivered heading travels by way of the controller to the rig's spin target. The second tap
// undoes this, with palette entry 8 applied twice to each panel.
TEST_F(TouchTargetTest, TheCompassModeFollowsTheHeadingAndPutsThePanelsBackTwice)
{
    app_scripts::ColourHelper* colours =
        World().AddScript<app_scripts::ColourHelper>(World().NewObject("Colours"));
    // Only entries 6 and 8 are filled, with reds of 0.6 and 0.8, so the recorded text reveals the
    // palette index that was used.
    colours->palette = zembla::Array<OrvexEngine::Color>::New(10);
    (*colours->palette)[6] = OrvexEngine::Color(0.6f, 0, 0, 1);
    (*colours->palette)[8] = OrvexEngine::Color(0.8f, 0, 0, 1);
    // The rig scene comes with a controller of its own, so the shared instance is pointed back at
    // the recording one afterwards, and that one borrows the rig's curves.
    RigScene rig = BuildRigScene(World());
    app_scripts::SceneController::instance = controller;
    controller->curves = rig.controller->curves;
    TouchRecordingEffect* top = World().AddScript<TouchRecordingEffect>(World().NewObject("Top"));
    TouchRecordingEffect* bottom = World().AddScript<TouchRecordingEffect>(World().NewObject("Bottom"));
    controller->topPanels = World().AddScript<app_scripts::FadeGroup>(World().NewObject("TopPanels"));
    controller->bottomPanels = World().AddScript<app_scripts::FadeGroup>(World().NewObject("BottomPanels"));
    controller->topPanels->panelB = top;
    controller->bottomPanels->panelB = bottom;
    World().Step();

    target->tapTogglesCompass = true;
    target->Release(true);
    EXPECT_EQ(controller->compassMode, 1);
    EXPECT_TRUE(World().AreHeadingUpdatesOn());
    EXPECT_EQ(g_Colours, std::vector<std::string>({"Top:0.6", "Bottom:0.6"}));
    // Of the two numbers delivered, the second is the one that must arrive: 42 is expected and 10
    // would be wrong.
    World().DeliverHeading(10.0, 42.0);
    World().Step(2);
    EXPECT_EQ(controller->compassHeading, 42.0f);
    EXPECT_EQ(rig.rig->spinTarget, 42.0f);

    target->Release(true);
    EXPECT_EQ(controller->compassMode, 0);
    EXPECT_FALSE(World().AreHeadingUpdatesOn());
    World().Step(2);
    // The list was not cleared, so the first two entries are still those of the first tap. The
    // four new ones come as two rounds of top and then bottom.
    EXPECT_EQ(g_Colours, std::vector<std::string>(
                             {"Top:0.6", "Bottom:0.6", "Top:0.8", "Bottom:0.8", "Top:0.8", "Bottom:0.8"}));
    EXPECT_EQ(rig.rig->spinTarget, 0.0f);
}

namespace
{
// The page carousel (not started) with a hint probe as its current panel,
// the loading controller and the gauge, for the switches that reach them.
class TouchTargetPageSwitchTest : public TouchTargetTest
{
protected:
    void SetUp() override
    {
        TouchTargetTest::SetUp();
        script_world::ScriptWorld& w = World();
        carousel = w.AddScript<app_scripts::PageCarousel>(w.NewObject("Carousel"));
        // Disabled before any frame is stepped, so the carousel does not start by itself but is
        // still there for the target to reach.
        carousel->set_enabled(false);
        carousel->currentPanel = w.AddScript<HintProbe>(w.NewObject("Page"));
        w.AddScript<RestartProbe>(w.NewObject("Loading"));
        w.AddScript<GaugeProbe>(w.NewObject("Gauge"));
    }
    void TearDown() override
    {
        // These static pointers would otherwise still refer to objects of a world that is about to
        // go, so they are cleared before the base class tears it down.
        app_scripts::PageCarousel::instance = nullptr;
        app_scripts::GaugeDataView::instance = nullptr;
        TouchTargetTest::TearDown();
    }
    app_scripts::PageCarousel* carousel = nullptr;
};

// Runs one table row per switch: turn it on, make the touch that triggers it, expect exactly one
// note, then make a release that is no tap and expect no more.
TEST_F(TouchTargetPageSwitchTest, ThePageSwitchesReachTheirComponents)
{
    enum class Touch
    {
        Press,
        Drag,
        Tap
    };
    struct Case
    {
        // A pointer to a member lets a single loop set a different switch for each row.
        bool TouchTarget::*toggle;
        Touch touch;
        const char* call;
    };
    const Case cases[] = {
        {&TouchTarget::pressRestarts, Touch::Press, "restart"},
        {&TouchTarget::dragTurnsGauge, Touch::Drag, "gauge7"},
        {&TouchTarget::tapShowsHint, Touch::Tap, "hint"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        g_Calls.clear();
        // The dot binds more tightly than the arrow-star, so this reads the row's member pointer
        // first and then applies it to the target.
        target->*c.toggle = true;
        switch (c.touch)
        {
        case Touch::Press:
            target->Press(nullptr, 1);
            break;
        case Touch::Drag:
            // The gauge must receive the x part, 7, of the first vector; the 3 in y would show up
            // as "gauge3" if the axes were swapped.
            target->Drag(1, Vector2(7, 3), Vector2(0, 0));
            break;
        case Touch::Tap:
            target->Release(true);
            break;
        }
        EXPECT_EQ(g_Calls, std::vector<std::string>({c.call}));
        // A release that is no tap runs none of them.
        target->Release(false);
        EXPECT_EQ(g_Calls.size(), 1u);
        // Turned off again so that the next row runs with its own switch alone.
        target->*c.toggle = false;
    }
    // Without its component a switch stops the operation.
    app_scripts::GaugeDataView::instance = nullptr;
    // The gauge probe is still in the world; clearing the shared pointer is enough to make the
    // drag fail, so that pointer is the target's way to it.
    target->dragTurnsGauge = true;
    EXPECT_EQ(zembla::testing::RaisedClassName([&] { target->Drag(1, Vector2(7, 3), Vector2(0, 0)); }),
              "System.NullReferenceException");
}

// A press only marks the card as touched and leaves it open. The release closes it, and requests
// the link with releaseStopsCarousel but not with marksCarouselTouched. Both releases pass false,
// so neither depends on a tap.
TEST_F(TouchTargetPageSwitchTest, TheIntroductionCardIsMarkedAtAPressAndClosedOrLinkedAtARelease)
{
    target->marksCarouselTouched = true;
    carousel->introOpen = true;
    target->Press(nullptr, 1);
    EXPECT_TRUE(carousel->introTouched);
    EXPECT_TRUE(carousel->introOpen);
    target->Release(false);
    EXPECT_FALSE(carousel->introOpen);
    EXPECT_FALSE(carousel->linkRequested);

    // The first switch goes off and the card is opened again, so the second half shows the effect
    // of releaseStopsCarousel alone.
    target->marksCarouselTouched = false;
    target->releaseStopsCarousel = true;
    carousel->introOpen = true;
    target->Release(false);
    EXPECT_FALSE(carousel->introOpen);
    EXPECT_TRUE(carousel->linkRequested);
}
} // namespace
