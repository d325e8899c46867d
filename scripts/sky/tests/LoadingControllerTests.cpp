// The loading controller's start-up on the script world at four frames a
// second: the partners whose work a step starts (the location service, the
// path line view, the entry list, the web information updater, the clock and
// the settings) are stand-ins whose outcome each test scripts; the faders
// note what they are told, the texts are kit texts that keep their text.
#include "scripts/sky/tests/SkyTestScene.h"

#include "Runtime/Player/Settings/QualitySettings.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/PlayerPrefs.h"
#include "scripts/sky/SkyServices.h"
#include "scripts/sky/EntryListPresenter.h"
#include "scripts/sky/LoadingController.h"
#include "scripts/sky/OnlineLocationService.h"
#include "scripts/sky/PathLineView.h"
#include "scripts/sky/SceneUtilities.h"
#include "scripts/sky/SettingsScreen.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/SwipeTracker.h"
#include "scripts/sky/TimeKeeper.h"
#include "scripts/sky/WebInfoUpdater.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using app_scripts::LoadingController;
using OrvexEngine::GameObject;
using sky_test::RowText;
using zembla::IEnumerator;
using zembla::Ref;
using zembla::String;
using Record = std::vector<std::string>;

// A quarter is exact in binary, so adding up frame times brings no rounding and waits can be
// counted in whole frames: 10 s are 40 frames.
constexpr double kFrameSeconds = 0.25;

Record& Events()
{
    static Record record;
    return record;
}

std::string Utf8(std::u16string_view text)
{
    return String::FromUtf16(text)->ToUtf8();
}
std::string Utf8(const Ref<String>& text)
{
    // A null text gets a mark of its own, so a comparison with the empty text fails on it and the
    // message shows why.
    return text.IsNull() ? std::string("(null)") : text->ToUtf8();
}
int Count(const std::string& event)
{
    // The whole event text has to match, duration included: "ErrorC in 20" does not count "ErrorC
    // in 25".
    return int(std::count(Events().begin(), Events().end(), event));
}

// A fader that notes each request, by its object's name.
class FaderProbe final : public app_scripts::FadeTweenEffect
{
    ZEMBLA_CLASS(FaderProbe, app_scripts::FadeTweenEffect)
public:
    void FadeIn(float duration) override { Note(" in ", duration); }
    void FadeOut(float duration) override { Note(" out ", duration); }
    void SetCollidersEnabled(bool on) override
    {
        Events().push_back(Name() + (on ? " colliders on" : " colliders off"));
    }
    // It ends without waiting, so a coroutine that waits for the tween is not held up by it.
    Ref<IEnumerator> SettleScaleTween(Curve, float offset, float duration, float amplitude) override
    {
        Note(" settle ", duration);
        (void)offset;
        (void)amplitude;
        co_return;
    }

private:
    std::string Name() { return get_gameObject()->get_name()->ToUtf8(); }
    void Note(const char* what, float duration)
    {
        // Durations are noted in whole hundredths of a second. Adding a half before the cut
        // absorbs the float error, so 0.35 s reads 35 even if the product falls just short.
        Events().push_back(Name() + what + std::to_string(int(duration * 100.0f + 0.5f)));
    }
};

class LocationStandIn final : public app_scripts::OnlineLocationService
{
    ZEMBLA_CLASS(LocationStandIn, app_scripts::OnlineLocationService)
public:
    // The real start-up and frame work are replaced by nothing, so the fields change when a test
    // or the methods below change them.
    void Start() override {}
    void Update() override {}
    Ref<IEnumerator> FetchLookupKey() override
    {
        Events().push_back("fetch key");
        // The fetch ends at once without a key. A key set before this runs would be wiped, so
        // tests step a frame before they call KeyArrives.
        lookupKey = String::Empty();
        co_return;
    }
    // Noted only; the place itself comes from PlaceFound, at a moment the test picks.
    Ref<IEnumerator> LocateDevice() override
    {
        Events().push_back("locate");
        co_return;
    }
};

class PathStandIn final : public app_scripts::PathLineView
{
    ZEMBLA_CLASS(PathStandIn, app_scripts::PathLineView)
public:
    // Starting the work reports no result. The test sets pathDataReady when the step is to succeed
    // and leaves it alone to let the step time out.
    void StartAutoRefresh() override { Events().push_back("path refresh"); }
};

class ListStandIn final : public app_scripts::EntryListPresenter
{
    ZEMBLA_CLASS(ListStandIn, app_scripts::EntryListPresenter)
public:
    // The outcome is listBuilt, set by the test; the loading sequence waits for it before the
    // reveal.
    void StartRefreshTimer() override { Events().push_back("list timer"); }
};

class WebStandIn final : public app_scripts::WebInfoUpdater
{
    ZEMBLA_CLASS(WebStandIn, app_scripts::WebInfoUpdater)
public:
    // The outcome is updateDone, set by the test, or left unset to play a late answer.
    void StartUpdates() override { Events().push_back("web updates"); }
};

class ClockStandIn final : public app_scripts::TimeKeeper
{
    ZEMBLA_CLASS(ClockStandIn, app_scripts::TimeKeeper)
public:
    void StartClock() override { Events().push_back("clock"); }
};

// The controller without its start-up, for its wait window alone.
class WindowOnly final : public LoadingController
{
    ZEMBLA_CLASS(WindowOnly, LoadingController)
public:
    // Start alone is replaced. What the controller does on waking still runs, and the service root
    // test at the end relies on that.
    Ref<IEnumerator> Start() override { co_return; }
};

class SettingsStandIn final : public app_scripts::SettingsScreen
{
    ZEMBLA_CLASS(SettingsStandIn, app_scripts::SettingsScreen)
public:
    // With nothing done at start, the settings keep the values that BuildScene and the tests put
    // in them.
    Ref<IEnumerator> Start() override { co_return; }
    void SaveSettings() override { Events().push_back("save settings"); }
};

void ZemblaDescribe(zembla::ClassBuilder<FaderProbe>& c)
{
    c.Name("SkyTests", "FaderProbe").Image("AppScripts");
}
void ZemblaDescribe(zembla::ClassBuilder<LocationStandIn>& c)
{
    c.Name("SkyTests", "LocationStandIn").Image("AppScripts");
}
void ZemblaDescribe(zembla::ClassBuilder<PathStandIn>& c)
{
    c.Name("SkyTests", "PathStandIn").Image("AppScripts");
}
void ZemblaDescribe(zembla::ClassBuilder<ListStandIn>& c)
{
    c.Name("SkyTests", "ListStandIn").Image("AppScripts");
}
void ZemblaDescribe(zembla::ClassBuilder<WebStandIn>& c)
{
    c.Name("SkyTests", "WebStandIn").Image("AppScripts");
}
void ZemblaDescribe(zembla::ClassBuilder<ClockStandIn>& c)
{
    c.Name("SkyTests", "ClockStandIn").Image("AppScripts");
}
void ZemblaDescribe(zembla::ClassBuilder<SettingsStandIn>& c)
{
    c.Name("SkyTests", "SettingsStandIn").Image("AppScripts");
}
void ZemblaDescribe(zembla::ClassBuilder<WindowOnly>& c)
{
    c.Name("SkyTests", "WindowOnly").Image("AppScripts");
}
ZEMBLA_REGISTER(WindowOnly);
ZEMBLA_REGISTER(FaderProbe);
ZEMBLA_REGISTER(LocationStandIn);
ZEMBLA_REGISTER(PathStandIn);
ZEMBLA_REGISTER(ListStandIn);
ZEMBLA_REGISTER(WebStandIn);
ZEMBLA_REGISTER(ClockStandIn);
ZEMBLA_REGISTER(SettingsStandIn);

// The least a material needs here: a single pass and the one progress property that the controller
// writes.
const char* const kProgressShader = R"(Shader "Progress" {
    Properties { _Progress ("Progress", Float) = 1 }
    SubShader { Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })";

class LoadingControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: the record is emptied before any script can write to it, and the
        // material exists before BuildScene hands it to the loading controller.
        Events().clear();
        m_World = std::make_unique<script_world::ScriptWorld>(kFrameSeconds);
        m_Material = zembla::New<OrvexEngine::Material>(String::FromUtf8(kProgressShader).Get());
        // The effect starts at 1 so that its reset to 0 can be seen.
        m_Material->SetFloat(String::FromUtf16(app_scripts::kProgressShaderProperty), 1.0f);
        BuildScene();
    }
    void TearDown() override
    {
        // No frame runs any more: a scene load asked for would be read in.
        m_Controller->touchLoopEnabled = false;
        // The scripts' static instances are dropped while the world still stands; afterwards they
        // would refer to objects that are gone.
        sky_test::ForgetInstances();
        m_World.reset();
        sky_test::FinalizeCurves();
        // The shader is reached through the material, so it is fetched and held before the
        // material is destroyed, then destroyed in turn.
        Ref<OrvexEngine::Shader> shader = m_Material->get_shader();
        OrvexEngine::Object::DestroyImmediate(m_Material.Get());
        OrvexEngine::Object::DestroyImmediate(shader.Get());
        m_Material = nullptr;
    }

    script_world::ScriptWorld& World() { return *m_World; }

    RowText* NewText(const char* name)
    {
        RowText* text = sky_test::NewKitText(World(), name);
        // Texts start empty, so whatever a test finds in one later was written during loading.
        text->set_text(String::Empty());
        return text;
    }
    FaderProbe* NewFader(const char* name) { return World().AddScript<FaderProbe>(World().NewObject(name)); }

    void BuildScene()
    {
        sky_test::RigScene rig = sky_test::BuildRigScene(World());
        m_Controller = rig.controller;
        m_Controller->overlayFader = NewFader("FaderA");
        m_Controller->loadingPanel = NewFader("Reveal");
        // The controller finds these by position: slots 0 to 2 are faders, 3 to 5 texts. The
        // object names turn up in the noted events, so a swapped slot shows as a wrong name there.
        m_Controller->loadingRefs = zembla::Array<Ref<OrvexEngine::Component>>::New(6);
        (*m_Controller->loadingRefs)[0] = NewFader("ErrorC");
        (*m_Controller->loadingRefs)[1] = NewFader("FaderB");
        (*m_Controller->loadingRefs)[2] = NewFader("ErrorD");
        (*m_Controller->loadingRefs)[3] = m_Title = NewText("Title");
        (*m_Controller->loadingRefs)[4] = m_StepText = NewText("Step");
        (*m_Controller->loadingRefs)[5] = m_ErrorText = NewText("Error");
        m_Controller->webRefs = zembla::Array<Ref<text_kit::TextKitBase>>::New(3);
        (*m_Controller->webRefs)[0] = m_WebText = NewText("Web");
        // Unlike the others this text starts filled, so that a test can tell whether loading kept
        // it or cleared it.
        m_WebText->set_text(String::FromUtf8("Now: clear"));
        m_Controller->reminderTitle1 = NewText("ReminderTitle1");
        m_Controller->reminderCountdown1 = NewText("ReminderCountdown1");
        m_Controller->reminderTitle2 = NewText("ReminderTitle2");
        m_Controller->reminderCountdown2 = NewText("ReminderCountdown2");
        m_Controller->reminderLabel1 = NewText("ReminderLabel1");
        m_Controller->reminderLabel2 = NewText("ReminderLabel2");

        GameObject* services = World().NewObject("Services");
        m_Texts = World().AddScript<app_scripts::UiTextRefs>(services);
        m_Texts->placeText = NewText("Place");
        m_Texts->regionText = NewText("Region");
        m_Texts->latitudeText = NewText("Latitude");
        m_Texts->longitudeText = NewText("Longitude");
        m_Texts->locationStatusText = NewText("LocationStatus");
        m_Texts->webInfoStatusText = NewText("WebStatus");
        m_Texts->pathDataStatusText = NewText("PathStatus");
        m_Location = World().AddScript<LocationStandIn>(services);
        m_Path = World().AddScript<PathStandIn>(services);
        m_List = World().AddScript<ListStandIn>(services);
        // The list is there but has no rows; whether it counts as built is up to listBuilt alone.
        m_List->entries = zembla::Array<Ref<app_scripts::EntryRecord>>::New(0);
        m_Web = World().AddScript<WebStandIn>(services);
        World().AddScript<ClockStandIn>(services);
        m_Settings = World().AddScript<SettingsStandIn>(services);
        m_Settings->locationSource = zembla::New<app_scripts::LocationSourceInfo>();
        m_Settings->locationSource->text = String::FromUtf16(app_scripts::kLocationSourceDevice);
        // The tracker's own touch loop stays off: only its suspended flag serves.
        m_Swipe = World().AddScript<app_scripts::SwipeTracker>(services);
        m_Swipe->set_enabled(false);
        // Swipes start out held back, so a test can see whether the reveal got far enough to
        // release them.
        m_Swipe->suspended = true;

        // The controller under test is added last, when the partners it works with are in place.
        m_Loading = World().AddScript<LoadingController>(World().NewObject("Loading"));
        // This is compared with the settings' lastSeenContentVersion: there 2 means already seen
        // and 1 means new.
        m_Loading->contentVersion = 2.0f;
        m_Loading->progressMaterial = m_Material;
    }

    // The partners' outcomes.
    void KeyArrives() { m_Location->lookupKey = String::FromUtf8("k1"); }
    void PlaceFound()
    {
        // The values have one decimal so that the display's two decimals, 52.50 and 13.40, can be
        // told from the numbers themselves.
        m_Location->latitude = 52.5f;
        m_Location->longitude = 13.4f;
        m_Location->placeName = String::FromUtf8("Berlin");
        m_Location->placeDetail = String::FromUtf8("Brandenburg");
        m_Location->hasLocation = true;
    }
    // Runs frames until the step text shows the step, at most the seconds.
    bool StepUntilStep(std::u16string_view step, double seconds = 12.0)
    {
        // The text is compared before each frame, so a step already on show costs no time. The
        // default of 12 s allows 48 frames, somewhat more than a step's own window of 10 s.
        for (int i = 0; i < int(seconds / kFrameSeconds) && Utf8(m_StepText->get_text()) != Utf8(step); ++i)
            World().Step(1);
        return Utf8(m_StepText->get_text()) == Utf8(step);
    }
    // Every step succeeds as soon as it starts; the list is built.
    void RunToReady()
    {
        World().Step(1);
        KeyArrives();
        // A fatal assertion in a helper leaves the helper, not the test, so after a failure here
        // the caller's own checks still run and may fail as well.
        ASSERT_TRUE(StepUntilStep(app_scripts::kStepNameLocation));
        PlaceFound();
        ASSERT_TRUE(StepUntilStep(app_scripts::kStepNamePathData));
        m_Path->pathDataReady = true;
        ASSERT_TRUE(StepUntilStep(app_scripts::kStepNameWebInfo));
        // Both are set at once: the web step can end, and the wait for the list after it finds the
        // list built. The 2 s then cover the reveal.
        m_Web->updateDone = true;
        m_List->listBuilt = true;
        World().StepSeconds(2.0);
    }

    std::unique_ptr<script_world::ScriptWorld> m_World;
    Ref<OrvexEngine::Material> m_Material;
    // These plain pointers refer to scripts that live in the world; they must not be used once
    // TearDown has reset it.
    app_scripts::SceneController* m_Controller = nullptr;
    app_scripts::UiTextRefs* m_Texts = nullptr;
    LocationStandIn* m_Location = nullptr;
    PathStandIn* m_Path = nullptr;
    ListStandIn* m_List = nullptr;
    WebStandIn* m_Web = nullptr;
    SettingsStandIn* m_Settings = nullptr;
    app_scripts::SwipeTracker* m_Swipe = nullptr;
    LoadingController* m_Loading = nullptr;
    RowText* m_Title = nullptr;
    RowText* m_StepText = nullptr;
    RowText* m_ErrorText = nullptr;
    RowText* m_WebText = nullptr;
};

std::string TextOf(OrvexEngine::Component* text)
{
    // The cast is unchecked, so the component passed in must be a kit text, as all the texts made
    // by NewText are.
    return Utf8(static_cast<text_kit::TextKitBase*>(text)->get_text());
}
} // namespace

TEST_F(LoadingControllerTest, ACompleteRunRevealsTheSceneWithEveryStepMarked)
{
    // The first launch (no saved settings): no introduction pages.
    m_Settings->noSavedSettings = true;
    {
        // The reveal meets no page carousel in this scene.
        LogCapture log;
        // The missing carousel raises exactly one error in this run, and it is announced here as
        // expected.
        log.Expect("NullReferenceException", 1);
        RunToReady();
    }
    EXPECT_FALSE(m_Loading->isLoading);
    EXPECT_FALSE(m_Loading->hasError);
    EXPECT_EQ(GetQualitySettings().GetCurrent().antiAliasing, 4);
    EXPECT_EQ(Utf8(app_scripts::kLoadingTitleText), Utf8(m_Title->get_text()));
    EXPECT_EQ("52.50", TextOf(m_Texts->latitudeText.Get()));
    EXPECT_EQ("13.40", TextOf(m_Texts->longitudeText.Get()))
        << "the longitude replaces the connection's mark";
    EXPECT_EQ("Berlin", TextOf(m_Texts->placeText.Get()));
    EXPECT_EQ("Brandenburg", TextOf(m_Texts->regionText.Get()));
    EXPECT_EQ(Utf8(app_scripts::kLocationSourceDevice), TextOf(m_Texts->locationStatusText.Get()));
    EXPECT_EQ(Utf8(app_scripts::kPathDataReadyText), TextOf(m_Texts->pathDataStatusText.Get()));
    EXPECT_EQ(Utf8(app_scripts::kWebInfoDoneText), TextOf(m_Texts->webInfoStatusText.Get()));
    EXPECT_EQ("Now: clear", Utf8(m_WebText->get_text()));
    EXPECT_EQ(2.0f, m_Settings->lastSeenContentVersion) << "a first launch stores the version";
    // The work of each step was started once, in order; the loading faders
    // came in and went out again, the reveal fader came in.
    const Record& e = Events();
    // An event that is missing gets the position past the end. A missing last event would thus
    // pass the order checks, which is why the counts below are needed too.
    const auto at = [&e](const char* event) { return std::find(e.begin(), e.end(), event) - e.begin(); };
    EXPECT_LT(at("clock"), at("fetch key"));
    EXPECT_LT(at("fetch key"), at("locate"));
    EXPECT_LT(at("locate"), at("list timer"));
    EXPECT_LT(at("list timer"), at("path refresh"));
    EXPECT_LT(at("path refresh"), at("web updates"));
    for (const char* once :
         {"fetch key", "locate", "list timer", "path refresh", "web updates", "save settings", "FaderA in 10",
          "FaderB in 50", "FaderB out 35", "FaderA out 35", "Reveal in 50"})
        EXPECT_EQ(1, Count(once)) << once;
    // This fader coming in is how the error panel shows, so none may be noted in a good run.
    EXPECT_EQ(0, Count("ErrorC in 20"));
    // The reveal met no page carousel in this scene: it ended before
    // releasing the swipes, as a missing component ends any coroutine.
    EXPECT_TRUE(m_Swipe->suspended);
}

TEST_F(LoadingControllerTest, TheTouchLoopStartsASecondAfterTheControllerAndTheProgressEffectResets)
{
    World().Step(1);
    // Three frames have run by now, less than the second the touch loop waits; three more take it
    // past.
    World().StepSeconds(0.5);
    EXPECT_FALSE(m_Controller->touchesReleased) << "no touch loop yet";
    EXPECT_FLOAT_EQ(1.0f, m_Material->GetFloat(String::FromUtf16(app_scripts::kProgressShaderProperty)));
    World().StepSeconds(0.75);
    EXPECT_TRUE(m_Controller->touchLoopEnabled);
    EXPECT_TRUE(m_Controller->touchesReleased) << "the loop has seen a frame without touches";
    EXPECT_FLOAT_EQ(0.0f, m_Material->GetFloat(String::FromUtf16(app_scripts::kProgressShaderProperty)));
    EXPECT_TRUE(m_Loading->isLoading) << "loading goes on meanwhile";
}

TEST_F(LoadingControllerTest, ConnectionFailureShowsTheErrorPanelAndStartsNoOtherStep)
{
    World().StepSeconds(9.0);
    // While the connection is tried, the longitude text serves as its mark; the coordinate takes
    // its place once a location is found.
    EXPECT_EQ(Utf8(app_scripts::kStepBusyText), TextOf(m_Texts->longitudeText.Get()));
    EXPECT_EQ(0, Count("ErrorC in 20"));
    // Now 12 s have passed, beyond the 10 s window, while the check before it at 9 s was still
    // inside.
    World().StepSeconds(3.0);
    EXPECT_TRUE(m_Loading->hasError);
    EXPECT_TRUE(m_Loading->isLoading);
    EXPECT_EQ(Utf8(app_scripts::kStepFailedText), TextOf(m_Texts->longitudeText.Get()));
    EXPECT_EQ(Utf8(app_scripts::kErrorConnectionText), Utf8(m_ErrorText->get_text()));
    EXPECT_EQ(Utf8(app_scripts::kStepNameConnection), Utf8(m_StepText->get_text()));
    for (const char* once : {"FaderB out 25", "FaderA out 20", "ErrorC in 20", "ErrorD in 25"})
        EXPECT_EQ(1, Count(once)) << once;
    // The key fetch is not in this list because it is the connection step itself and has run. All
    // later work must stay unstarted, since a failed step ends the sequence.
    for (const char* never : {"locate", "list timer", "path refresh", "web updates", "save settings"})
        EXPECT_EQ(0, Count(never)) << never;
    // A key that arrives later changes nothing.
    KeyArrives();
    World().StepSeconds(2.0);
    EXPECT_EQ(0, Count("locate"));
}

TEST_F(LoadingControllerTest, AKeyArrivingInTheFrameTheWindowClosesStillConnects)
{
    // The window opens in the first frame and uses 40 frames of 0.25 s: it
    // closes in frame 41; the key arrives just before that frame.
    World().Step(40);
    // After 40 frames the window has used its whole 10 s but is still open; it takes the next
    // frame to notice.
    ASSERT_TRUE(m_Loading->isWaiting);
    KeyArrives();
    World().Step(1);
    EXPECT_FALSE(m_Loading->isWaiting);
    // What counts is whether a key is there when the wait is over, not how the wait ended. Two
    // more frames let the sequence look at the key and start the next step.
    World().Step(2);
    EXPECT_FALSE(m_Loading->hasError);
    EXPECT_EQ(Utf8(app_scripts::kStepDoneText), TextOf(m_Texts->longitudeText.Get()));
    EXPECT_EQ(1, Count("locate"));
}

TEST_F(LoadingControllerTest, ALocationTimeoutIsLoggedAndShowsTheLocationError)
{
    World().Step(1);
    KeyArrives();
    ASSERT_TRUE(StepUntilStep(app_scripts::kStepNameLocation));
    {
        LogCapture log;
        // Of the failures played here this one also writes a log line, so it has to be announced
        // before the 10 s window runs out.
        log.Expect(Utf8(app_scripts::kLogLocationTimeout).c_str(), 1);
        World().StepSeconds(10.5);
    }
    EXPECT_TRUE(m_Loading->hasError);
    EXPECT_TRUE(m_Loading->isLoading);
    EXPECT_EQ(Utf8(app_scripts::kLocationFailedText), TextOf(m_Texts->locationStatusText.Get()));
    EXPECT_EQ(Utf8(app_scripts::kErrorLocationText), Utf8(m_ErrorText->get_text()));
    // No location came, so the longitude text still holds the connection's mark and not a
    // coordinate.
    EXPECT_EQ(Utf8(app_scripts::kStepDoneText), TextOf(m_Texts->longitudeText.Get()));
    EXPECT_EQ(0, Count("path refresh"));
}

TEST_F(LoadingControllerTest, PathDataFailureKeepsTheFailedMarkAndShowsThePathError)
{
    World().Step(1);
    KeyArrives();
    ASSERT_TRUE(StepUntilStep(app_scripts::kStepNameLocation));
    PlaceFound();
    ASSERT_TRUE(StepUntilStep(app_scripts::kStepNamePathData));
    // This step writes the failed mark before it waits and replaces it on success, so during the
    // wait the mark does not mean that the step is over.
    EXPECT_EQ(Utf8(app_scripts::kStepFailedText), TextOf(m_Texts->pathDataStatusText.Get()))
        << "during the wait";
    World().StepSeconds(10.5);
    EXPECT_TRUE(m_Loading->hasError);
    EXPECT_EQ(Utf8(app_scripts::kStepFailedText), TextOf(m_Texts->pathDataStatusText.Get()));
    EXPECT_EQ(Utf8(app_scripts::kErrorPathDataText), Utf8(m_ErrorText->get_text()));
    // The list's timer is started ahead of the path data, so it has run although the path step
    // failed.
    EXPECT_EQ(1, Count("list timer"));
    EXPECT_EQ(0, Count("web updates"));
}

TEST_F(LoadingControllerTest, LateWebInformationClearsItsTextAndLoadingGoesOn)
{
    m_Settings->noSavedSettings = true;
    World().Step(1);
    KeyArrives();
    ASSERT_TRUE(StepUntilStep(app_scripts::kStepNameLocation));
    PlaceFound();
    ASSERT_TRUE(StepUntilStep(app_scripts::kStepNamePathData));
    m_Path->pathDataReady = true;
    ASSERT_TRUE(StepUntilStep(app_scripts::kStepNameWebInfo));
    // The list is ready, which leaves the web information as the only thing missing.
    m_List->listBuilt = true;
    LogCapture log;
    log.Expect("NullReferenceException", 1); // the reveal's page carousel
    // The web step's window is much shorter than the others': still busy after 1.5 s, given up by
    // 4 s.
    World().StepSeconds(1.5);
    EXPECT_EQ(Utf8(app_scripts::kStepBusyText), TextOf(m_Texts->webInfoStatusText.Get()));
    World().StepSeconds(2.5);
    EXPECT_EQ(Utf8(app_scripts::kWebInfoFailedText), TextOf(m_Texts->webInfoStatusText.Get()));
    EXPECT_EQ("", Utf8(m_WebText->get_text()));
    // Web information is optional: when it is late the scene is revealed without it, where the
    // earlier steps would end in the error panel.
    EXPECT_FALSE(m_Loading->hasError);
    EXPECT_FALSE(m_Loading->isLoading);
}

TEST_F(LoadingControllerTest, AnEntryListThatIsNeverBuiltReachesTheErrorPanelAfterTenSeconds)
{
    World().Step(1);
    KeyArrives();
    ASSERT_TRUE(StepUntilStep(app_scripts::kStepNameLocation));
    PlaceFound();
    ASSERT_TRUE(StepUntilStep(app_scripts::kStepNamePathData));
    m_Path->pathDataReady = true;
    ASSERT_TRUE(StepUntilStep(app_scripts::kStepNameWebInfo));
    m_Web->updateDone = true;
    // The web step is done at once, so almost all of these 9 s belong to the list's own 10 s
    // window; 2 s more take it past the end.
    World().StepSeconds(9.0);
    EXPECT_FALSE(m_Loading->hasError) << "still within the list's window";
    EXPECT_EQ(0, Count("ErrorC in 20"));
    World().StepSeconds(2.0);
    EXPECT_TRUE(m_Loading->hasError);
    EXPECT_TRUE(m_Loading->isLoading);
    // The list has no error text of its own; the connection's is shown.
    EXPECT_EQ(Utf8(app_scripts::kErrorConnectionText), Utf8(m_ErrorText->get_text()));
    EXPECT_EQ(1, Count("ErrorC in 20"));
    EXPECT_EQ(0, Count("save settings"));
    EXPECT_EQ(0, Count("Reveal in 50"));
}

TEST_F(LoadingControllerTest, RestartHidesTheErrorPanelAndLoadsTheFirstScene)
{
    World().Step(3);
    // Emptying the record lets the next comparison demand exactly the restart's events and no
    // others.
    Events().clear();
    LogCapture log;
    log.Expect(Utf8(app_scripts::kLogRestart).c_str(), 1);
    m_Loading->StartCoroutine(m_Loading->Restart());
    // No frame has run since the call, so the panel is told to hide at once and only the scene
    // load waits.
    EXPECT_EQ((Record{"ErrorC out 25", "ErrorD out 25", "ErrorD colliders off"}), Events());
    // After 0.3 s, in the second frame; no frame may run once the load is
    // asked for (this world would read the scene in).
    World().Step(1);
    // -1 stands for no load asked for. One frame is 0.25 s, short of the 0.3 s; the second makes
    // 0.5 s and asks for scene 0.
    EXPECT_EQ(-1, World().LatestSceneLoadBuildIndex());
    World().Step(1);
    EXPECT_EQ(0, World().LatestSceneLoadBuildIndex());
}

// Introduction pages: with saved settings and a content version not seen,
// the sequence resets introPagesDone and asks the page carousel for them; a
// seen version or a first launch goes straight to storing and revealing.
TEST_F(LoadingControllerTest, IntroductionPagesOnlyWithSavedSettingsAndANewContentVersion)
{
    struct Case
    {
        bool noSavedSettings;
        float lastSeen;
        bool intro;
    };
    for (const Case& c : {Case{true, 1.0f, false}, Case{false, 2.0f, false}, Case{false, 1.0f, true}})
    {
        SCOPED_TRACE(testing::Message() << c.noSavedSettings << " " << c.lastSeen);
        // Each case gets a world of its own. The calls stay paired, because the fixture has set up
        // before the body and tears down after it.
        TearDown();
        SetUp();
        m_Settings->noSavedSettings = c.noSavedSettings;
        m_Settings->lastSeenContentVersion = c.lastSeen;
        // Any value but 0 would do: it shows whether the sequence reset the count or left it
        // alone.
        m_Settings->introPagesDone = 7;
        // No carousel is in this scene: the introduction (or else the
        // reveal's page effects) meets the runtime's null-reference error;
        // the sequence ends there while the introduction is due, before
        // storing the version, and isLoading stays true.
        LogCapture log;
        // Every case raises one error, but at different points: with introduction pages due it
        // comes before the settings are saved, otherwise during the reveal after it.
        log.Expect("NullReferenceException", 1);
        RunToReady();
        EXPECT_EQ(c.intro ? 0 : 7, m_Settings->introPagesDone);
        EXPECT_EQ(c.intro, m_Loading->isLoading);
        EXPECT_EQ(c.intro ? 0 : 1, Count("save settings"));
        // With pages due the version stays at 1, as nothing was stored; the other cases end at 2,
        // stored on a first launch or there from the start.
        EXPECT_EQ(c.intro ? 1.0f : 2.0f, m_Settings->lastSeenContentVersion);
    }
}

TEST(LoadingStepTimeout, AWindowOfOneSecondAtAQuarterSecondAFrameClosesInTheFifthFrame)
{
    script_world::ScriptWorld world(kFrameSeconds);
    LoadingController* loading = world.AddScript<WindowOnly>(world.NewObject("Loading"));
    // Past the world's first frames, whose times are their own.
    world.Step(3);
    std::vector<bool> open;
    loading->StartCoroutine(loading->StepTimeout(1.0f));
    // The call itself opens the window and counts as frame 1, so the loop below goes on with frame
    // 2.
    open.push_back(loading->isWaiting);
    for (int frame = 2; frame <= 6; ++frame)
    {
        world.Step(1);
        open.push_back(loading->isWaiting);
    }
    // One second at 0.25 s a frame keeps the window open for four frames. The same count makes the
    // 10 s windows close in frame 41.
    EXPECT_EQ((std::vector<bool>{true, true, true, true, false, false}), open);
    // A step that closes the window ends it in the next frame.
    loading->StartCoroutine(loading->StepTimeout(1.0f));
    // Closing it from outside must last: the running window may not open itself again in the next
    // frame.
    loading->isWaiting = false;
    world.Step(1);
    EXPECT_FALSE(loading->isWaiting);
    // There is no fixture here to clear the static instance, which would otherwise outlive the
    // world it belongs to.
    LoadingController::instance = nullptr;
}

TEST(SkyServiceRoot, OnlyASchemeHostAndPortAreARoot)
{
    // A root is http or https, a host that does not begin with a dot, and optionally a port of one
    // to five digits. Anything after that, such as a path or a query, is refused, as are user
    // names and spaces.
    const struct
    {
        std::u16string_view text;
        bool root;
    } cases[] = {
        {u"http://127.0.0.1:8080", true},
        {u"https://services.example.org", true},
        {u"http://a-b.c:1", true},
        {u"ftp://host", false},
        {u"http://", false},
        {u"http://host/path", false},
        {u"http://user@host", false},
        {u"http://host:", false},
        {u"http://host:123456", false},
        {u"http://host:80x", false},
        {u"http://host?q", false},
        {u"http://.host", false},
        {u" http://host", false},
        {u"http://ho st", false},
    };
    for (const auto& c : cases)
    {
        // The trace names the text under test, since the values compared are just true and false.
        SCOPED_TRACE(Utf8(c.text));
        EXPECT_EQ(c.root, app_scripts::IsSkyServiceRoot(c.text));
    }
}

TEST(SkyServiceRoot, TheSettingMovesTheRootWhenItIsOneAndIsRefusedOtherwise)
{
    using OrvexEngine::PlayerPrefs;
    script_world::ScriptWorld world(kFrameSeconds);
    const Ref<String> key = String::FromUtf16(app_scripts::kSkyServiceRootPrefKey);
    // No setting: the root stays.
    EXPECT_FALSE(app_scripts::ApplySkyServiceRootSetting());
    EXPECT_EQ(app_scripts::GetSkyServiceRoot(), app_scripts::kDefaultSkyServiceRoot);
    {
        // The path "/x" at the end makes this no root, so the setting is logged and the default
        // stays in force.
        PlayerPrefs::SetString(key, String::FromUtf8("http://127.0.0.1:9/x"));
        LogCapture log;
        log.Expect("Sky service root setting refused: http://127.0.0.1:9/x", 1);
        EXPECT_FALSE(app_scripts::ApplySkyServiceRootSetting());
        EXPECT_EQ(app_scripts::GetSkyServiceRoot(), app_scripts::kDefaultSkyServiceRoot);
    }
    // The loading controller takes the setting when it wakes, before any step.
    PlayerPrefs::SetString(key, String::FromUtf8("http://127.0.0.1:9"));
    // No frame is stepped and this class has an empty Start, so the changed root must come from
    // the controller's waking.
    world.AddScript<WindowOnly>(world.NewObject("Loading"));
    EXPECT_EQ(Utf8(app_scripts::SkyServiceAddress(u"/key")), "http://127.0.0.1:9/key");
    // The root and the instance are both global, so they are put back by hand for the tests that
    // follow.
    app_scripts::SetSkyServiceRoot(app_scripts::kDefaultSkyServiceRoot);
    LoadingController::instance = nullptr;
}
