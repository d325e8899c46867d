// The page panel on the script world: the reveal held back by the first
// page's hint, the hint's waits and its one pop, the kinds' camera and scene
// changes, and the staged fades.
#include "scripts/sky/tests/PageTestScene.h"

#include "scripts/SpriteKit/Sprite.h"
#include "scripts/sky/ColourHelper.h"

#include "Runtime/Shaders/PropertyLookup/ShaderPropertyLookup.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "managed/OrvexEngine/Material.h"
#include "scripts/sky/OnlineLocationService.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/tests/AnimatorTestSupport.h"
#include "scripts/sky/tests/ClockTestScene.h"
#include "scripts/sky/TransformUtilities.h"

#include <algorithm>
#include <cmath>

using namespace sky_test;
using app_scripts::PagePanel;
using Calls = std::vector<std::string>;

namespace
{
int Count(const std::string& call)
{
    // Counts exact texts since the log was last cleared, so "page0 in 0.25" of an entry and "page0
    // in 0.2" of a return after a hint are told apart.
    return static_cast<int>(std::count(PageCalls().begin(), PageCalls().end(), call));
}

// Each test calls Build, then sets flags and options, and only then steps the world. The order
// matters because the panel enters in the first frame and reads its kind and its hint flag there.
class PagePanelTest : public PageWorldTest
{
protected:
    // One page whose panel enters at the first frame.
    PagePanel* Build(int32_t kind)
    {
        m_Scene = BuildPageScene(World(), 1);
        PagePanel* panel = m_Scene.pages[0]->GetComponent<PagePanel>();
        // The kind picks the hint flag, the tag and the camera change: 1 is tagged PlacePage, 2
        // PathPage and 3 DayPage.
        panel->pageKind = kind;
        panel->pageZoom = 12.0f;
        panel->pageTilt = 3.0f;
        // The effects log their calls under these names. The first reveal fader is left as the
        // scene made it and appears in the log as page0; extraFaderC stays unset unless a test
        // adds it.
        panel->hint = NewEffect(World(), "hint");
        panel->revealFaderB = NewEffect(World(), "revealB");
        panel->extraFaderA = NewEffect(World(), "extraA");
        panel->extraFaderB = NewEffect(World(), "extraB");
        panel->stagedFader = NewEffect(World(), "staged");
        OrvexEngine::GameObject* day = World().NewObject("Day");
        app_scripts::DayRotator* rotator = World().AddScript<app_scripts::DayRotator>(day);
        rotator->lookTarget = World().NewObject("Target")->get_transform();
        // Switched off, the rotator does no work of its own in a frame, but its static instance
        // and its target can still be reached.
        rotator->set_enabled(false);
        app_scripts::DayRotator::instance->lookTarget->set_position(OrvexEngine::Vector3(0, 0, 5));
        return panel;
    }
    // Replaced by each Build, so the tests that loop work on a new scene in each turn.
    PageScene m_Scene;
};
} // namespace

TEST_F(PagePanelTest, WhileTheFirstPagesHintIsUnseenNoPageRevealsItsParts)
{
    PagePanel* panel = Build(3);
    // The reveal hangs on the first page's flag, whatever the kind of the page being entered; flag
    // 3 only decides whether this page shows its own hint.
    m_Scene.settings->hintShown0 = 0;
    m_Scene.settings->hintShown3 = 0;
    World().Step();
    // Only the parts are held back. Anchor, tag, tilt and zoom are already set in the frame of the
    // entry.
    EXPECT_TRUE(m_Scene.rig.rig->anchored);
    EXPECT_EQ(m_Scene.carousel->pageTag->ToUtf8(), "DayPage");
    EXPECT_FLOAT_EQ(m_Scene.rig.rig->tiltTarget, 3.0f);
    EXPECT_FLOAT_EQ(m_Scene.rig.rig->zoomTarget, 12.0f);
    World().StepSeconds(2.0);
    EXPECT_EQ(Count("hint in 0.3"), 1) << "its own hint shows";
    // Two seconds without a reveal show that this is a wait for the flag and not a delay.
    EXPECT_EQ(Count("page0 in 0.25"), 0);

    // The first page's flag lets the reveal through while this hint is open.
    m_Scene.settings->hintShown0 = 1;
    World().Step();
    EXPECT_EQ(Count("page0 in 0.25"), 1);
    // The hint shares the carousel's introOpen with the introduction card: while it is set the
    // hint is open, and clearing it is the signal to close.
    EXPECT_TRUE(m_Scene.carousel->introOpen);

    m_Scene.carousel->introOpen = false;
    World().Step();
    // The flag is written when the hint closes, not when it appears.
    EXPECT_EQ(m_Scene.settings->hintShown3, 1);
    EXPECT_EQ(Count("hint out 0.2"), 1);
    EXPECT_TRUE(m_Scene.swipe->suspended);
    // Swiping stays held for 0.3 s after the close, and 0.35 s steps just past that.
    World().StepSeconds(0.35);
    EXPECT_FALSE(m_Scene.swipe->suspended);
    // The panel read its flag once on entry. Closing the hint writes to the settings only, so this
    // copy goes on saying that the hint was unseen when the page was entered.
    EXPECT_EQ(panel->hintShown, 0) << "the copy taken at entry";
}

TEST_F(PagePanelTest, ASeenHintRevealsAtOnceOrAfterTheOneSecondDelay)
{
    for (bool delayOnce : {false, true})
    {
        PagePanel* panel = Build(3);
        // With the hint already seen, no hint comes up and the reveal depends on the delay alone.
        m_Scene.settings->hintShown3 = 1;
        panel->revealDelayOnce = delayOnce;
        World().Step();
        EXPECT_EQ(Count("page0 in 0.25"), delayOnce ? 0 : 1) << delayOnce;
        World().StepSeconds(0.9);
        EXPECT_EQ(Count("page0 in 0.25"), delayOnce ? 0 : 1) << delayOnce;
        // The checks lie on both sides of the delay: 0.9 s is still before it and 1.1 s is after
        // it.
        World().StepSeconds(0.2);
        EXPECT_EQ(Count("page0 in 0.25"), 1) << delayOnce;
        EXPECT_EQ(Count("revealB in 0.2"), 1);
        // The delay holds for one entry; the flag is cleared once it has been used.
        EXPECT_FALSE(panel->revealDelayOnce);
        EXPECT_EQ(Count("hint in 0.3"), 0) << "no hint";
        // Both the call log and the static instance outlive a turn of the loop, so they are reset
        // before the next scene is built.
        PageCalls().clear();
        app_scripts::PageCarousel::instance = nullptr;
    }
}

TEST_F(PagePanelTest, TheHintOnDemandSkipsBothHalfSecondWaits)
{
    // The argument switches two waits together: 0.5 s before the hint appears and 0.5 s between
    // its closing and its fade-out. Without it both happen at once.
    const struct
    {
        bool delayed;
        double shownAfter;
        double closedAfter;
    } cases[] = {{false, 0.0, 0.0}, {true, 0.5, 0.5}};
    for (const auto& c : cases)
    {
        PagePanel* panel = Build(0);
        m_Scene.settings->hintShown3 = 1;
        // Set away from 1 so that the reset after the hint can be seen.
        m_Scene.swipe->dragGain = 2.0f;
        // Not entered: the page has the plain kind until its hint starts.
        panel->pageKind = kPlainPageKind;
        World().Step();
        // The kind has to be back at 0 before the hint starts, because the hint writes the flag
        // that belongs to the kind.
        panel->pageKind = 0;
        m_Scene.settings->hintShown0 = 0;
        PageCalls().clear();
        panel->StartCoroutine(panel->ShowHint(c.delayed));
        // Swiping is held from the start, even while the hint itself is still waiting to appear.
        EXPECT_TRUE(m_Scene.swipe->suspended);
        if (c.shownAfter > 0.0)
        {
            EXPECT_EQ(Count("hint in 0.3"), 0);
            // 0.45 s is still inside the wait, and the further 0.1 s reaches 0.55 s, past it.
            World().StepSeconds(c.shownAfter - 0.05);
            EXPECT_EQ(Count("hint in 0.3"), 0);
            World().StepSeconds(0.1);
        }
        EXPECT_EQ(Count("hint in 0.3"), 1) << c.delayed;
        EXPECT_EQ(Count("page0 alpha 0.4"), 1) << "the parts dim";
        EXPECT_FLOAT_EQ(panel->hint->get_transform()->get_localPosition().y, -0.12f);
        m_Scene.carousel->introOpen = false;
        World().Step();
        if (c.closedAfter > 0.0)
        {
            // One frame after the close the delayed hint is still there; its fade-out needs the
            // second half second.
            EXPECT_EQ(Count("hint out 0.2"), 0);
            World().StepSeconds(c.closedAfter);
        }
        EXPECT_EQ(Count("hint out 0.2"), 1) << c.delayed;
        // This return takes 0.2 s, unlike the 0.25 s of an entry, so the two cannot be mistaken
        // for each other in the count.
        EXPECT_EQ(Count("page0 in 0.2"), 1) << "the parts come back";
        EXPECT_EQ(m_Scene.settings->hintShown0, 1);
        EXPECT_FLOAT_EQ(m_Scene.swipe->dragGain, 1.0f);
        PageCalls().clear();
        app_scripts::PageCarousel::instance = nullptr;
    }
}

TEST_F(PagePanelTest, SeveralTapsDuringOneHintGiveOnePop)
{
    PagePanel* panel = Build(kPlainPageKind);
    World().Step();
    app_scripts::SettingsScreen* settings = m_Scene.settings;
    // The lambda holds the pointer and reads the flags anew at each call, so the same expression
    // gives the state before and after.
    const auto flags = [settings]
    {
        return std::vector<int32_t>{settings->hintShown0, settings->hintShown1, settings->hintShown2,
                                    settings->hintShown3};
    };
    const std::vector<int32_t> before = flags();
    panel->StartCoroutine(panel->ShowHint(false));
    // Each tap is set anew and given two frames, so each of them could have been answered with a
    // pop.
    for (int tap = 0; tap < 3; ++tap)
    {
        m_Scene.carousel->introTouched = true;
        World().Step(2);
    }
    EXPECT_EQ(Count("hint pop 0.05"), 1);
    // The pop clears hintVisible, and the later taps find it cleared.
    EXPECT_FALSE(panel->hintVisible);
    m_Scene.carousel->introOpen = false;
    World().StepSeconds(0.5);
    // All four flags are compared, as a wrong choice for an unknown kind could write any one of
    // them.
    EXPECT_EQ(flags(), before) << "a kind outside the four sets no flag";
    EXPECT_FALSE(m_Scene.swipe->suspended);
}

TEST_F(PagePanelTest, AKindOutsideTheFourChangesNeitherCameraNorScene)
{
    PagePanel* panel = Build(kPlainPageKind);
    app_scripts::CameraRig* rig = m_Scene.rig.rig;
    // No settings flag belongs to this kind, so the panel's own copy is set by hand to keep a hint
    // from coming up.
    panel->hintShown = 1;
    World().Step();
    // Both values are taken after the first frame, so they are the state just before the entry
    // that is checked.
    const float heading = rig->headingTarget;
    const bool autoTurning = rig->autoTurning;
    PageCalls().clear();
    // The panel has already entered once with the first frame; this second entry is started by
    // hand on a cleared log.
    panel->StartCoroutine(panel->Enter());
    EXPECT_FALSE(rig->anchored);
    EXPECT_TRUE(m_Scene.carousel->pageTag.IsNull());
    EXPECT_EQ(rig->headingTarget, heading);
    EXPECT_EQ(rig->autoTurning, autoTurning);
    // Set by hand so that a release by Leave would show; for this kind it must stay as it is.
    rig->anchored = true;
    panel->Leave();
    EXPECT_TRUE(rig->anchored);
    // The exact list rules out calls on the hint, the list panel and the extras as well.
    EXPECT_EQ(PageCalls(), Calls({"page0 in 0.25", "revealB in 0.2", "page0 out 0.3", "revealB out 0.3"}));
}

TEST_F(PagePanelTest, TheDayPageAnchorsTheViewUntilItIsLeft)
{
    PagePanel* panel = Build(3);
    m_Scene.settings->hintShown3 = 1;
    // With the extras on, leaving has to take them away too; the list panel follows its own switch
    // in the next line.
    panel->hasExtras = true;
    panel->fadeListPanel = true;
    World().Step();
    EXPECT_TRUE(m_Scene.rig.rig->anchored);
    EXPECT_EQ(Count("list in 0.2"), 1);
    panel->Leave();
    EXPECT_FALSE(m_Scene.rig.rig->anchored);
    EXPECT_EQ(Count("list out 0.2"), 1);
    // The sum asks for one fade-out of each extra and leaves their order open.
    EXPECT_EQ(Count("extraA out 0.2") + Count("extraB out 0.2"), 2);
}

TEST_F(PagePanelTest, FadingThePartsOutWaitsForTheStagedFadeIn)
{
    PagePanel* panel = Build(kPlainPageKind);
    panel->hintShown = 1;
    World().Step();
    PageCalls().clear();
    // The order of these two starts matters. The staged fade-in clears ready before its first
    // wait, and the fade-out, started after it, finds ready cleared and holds back.
    panel->StartCoroutine(panel->FadeInStaged());
    panel->StartCoroutine(panel->FadeOutParts());
    EXPECT_FALSE(panel->ready);
    // The first stage brings in three parts together. The staged fader is the second stage and the
    // second reveal fader the third.
    EXPECT_EQ(PageCalls(), Calls({"page0 in 0.2", "extraB in 0.2", "extraA in 0.2"}));
    World().StepSeconds(0.3);
    EXPECT_EQ(Count("staged in 0.2"), 1);
    // The fade-out is still waiting here although it was started in the same frame as the fade-in.
    EXPECT_EQ(Count("page0 out 0.2"), 0);
    World().StepSeconds(0.3);
    EXPECT_TRUE(panel->ready);
    // One more frame lets the waiting fade-out notice that ready is set.
    World().Step();
    EXPECT_EQ(Count("revealB in 0.2"), 1);
    // All five parts go out once, including those brought in by the later stages.
    for (const char* part : {"page0", "extraB", "extraA", "staged", "revealB"})
        EXPECT_EQ(Count(std::string(part) + " out 0.2"), 1) << part;
}

TEST_F(PagePanelTest, TheExtrasWaitOnlyWhenTheHintWasSeenBeforeEntry)
{
    for (int32_t seen : {0, 1})
    {
        PagePanel* panel = Build(kPlainPageKind);
        panel->extraFaderC = NewEffect(World(), "extraC");
        // Seen while the page enters, so that the first frame brings up no hint; the value under
        // test is set afterwards.
        panel->hintShown = 1;
        World().Step();
        PageCalls().clear();
        panel->hintShown = seen;
        panel->StartCoroutine(panel->ShowExtras());
        // extraFaderC is the last of the three. If it is in at once, the whole sequence ran
        // without a wait; with the hint seen, it is still to come.
        EXPECT_EQ(Count("extraC in 0"), seen ? 0 : 1) << seen;
        World().StepSeconds(0.45);
        // The order and the durations are the same in both cases, and only the waits between the
        // calls differ. A duration of 0 shows the part at once, while extraB fades over 0.6 s.
        EXPECT_EQ(PageCalls(), Calls({"extraA in 0", "extraB in 0.6", "extraC in 0"})) << seen;
        PageCalls().clear();
        app_scripts::PageCarousel::instance = nullptr;
    }
}

TEST_F(PagePanelTest, ThePathPageTracksTheMarkerAndItsExitStopsAndHidesIt)
{
    PagePanel* panel = Build(2);
    m_Scene.settings->hintShown2 = 1;
    // A recording path view keeps the arguments of the marker call, so the test can read what the
    // page asked for.
    RecordingPathView* path = World().AddScript<RecordingPathView>(World().NewObject("Path"));
    path->set_enabled(false);
    path->markerTransform = World().NewObject("Marker")->get_transform();
    path->markerTransform->set_position(OrvexEngine::Vector3(0, 0, 5));
    path->showEffect = NewEffect(World(), "marker");
    path->labelEffect = NewEffect(World(), "label");
    World().Step();
    app_scripts::CameraRig* rig = m_Scene.rig.rig;
    // This page needs two camera states, tracking and anchoring, and leaving has to take back
    // both.
    EXPECT_TRUE(rig->tracking && rig->anchored);
    EXPECT_EQ(m_Scene.carousel->pageTag->ToUtf8(), "PathPage");
    EXPECT_EQ(path->markersShown, 1);
    EXPECT_FALSE(path->lastIgnored);
    EXPECT_TRUE(path->lastTurnCamera);
    panel->Leave();
    EXPECT_FALSE(rig->tracking || rig->anchored);
    // The marker vanishes at once with a duration of 0, while its label fades.
    EXPECT_EQ(Count("marker out 0"), 1);
    EXPECT_EQ(Count("label out 0.25"), 1);
    World().Step(2);
}

TEST_F(PagePanelTest, TheStartWaitsForTheSettingsTakesTheLargeScreenZoomAndRegistersTheFirstPage)
{
    // Only the scene is wanted here; the two panels under test are added below, outside the
    // carousel's row.
    Build(kPlainPageKind);
    World().Step();
    // This panel keeps its default kind, while the other one is made a day page.
    PagePanel* first = World().AddScript<PagePanel>(World().NewObject("FirstPanel"));
    first->pageZoom = 10.0f;
    first->largeScreenZoom = 14.0f;
    PagePanel* day = World().AddScript<PagePanel>(World().NewObject("DayPanel"));
    day->pageKind = 3;
    day->pageZoom = 10.0f;
    day->largeScreenZoom = 14.0f;
    // Three frames pass without any effect, since the start of a panel waits until the settings
    // are loaded.
    World().Step(3);
    EXPECT_NE(m_Scene.carousel->currentPanel.Get(), first) << "the settings are not loaded yet";
    // Set before settingsLoaded, because the panels read the screen size as soon as the settings
    // count as loaded.
    m_Scene.settings->isLargeScreen = true;
    m_Scene.settings->settingsLoaded = true;
    World().Step();
    // Both panels started in the same frame, but the day panel did not make itself current.
    EXPECT_EQ(m_Scene.carousel->currentPanel.Get(), first);
    EXPECT_FLOAT_EQ(first->pageZoom, 14.0f);
    // The zoom is replaced for either kind, from 10 to 14.
    EXPECT_FLOAT_EQ(day->pageZoom, 14.0f);
    EXPECT_TRUE(first->ready);
}

TEST_F(PagePanelTest, ThePlacePageLooksAtTheFocusMarkerAndLightsTheGlobeUntilItIsLeft)
{
    PagePanel* panel = Build(1);
    m_Scene.settings->hintShown1 = 1;
    app_scripts::OnlineLocationService* location =
        World().AddScript<app_scripts::OnlineLocationService>(World().NewObject("Location"));
    location->set_enabled(false);
    location->focusMarker = World().NewObject("Focus")->get_transform();
    // The marker lies on the +x axis, a quarter turn away from +z; this is the 90 degrees the
    // heading is checked against.
    location->focusMarker->set_position(OrvexEngine::Vector3(5, 0, 0));
    // Entering shows the place's texts and plays the place panel's states.
    location->placePanelAnimator = sky_test::NewAnimator(World(), "PlacePanel");
    location->placeName = zembla::String::FromUtf8("Berlin");
    location->placeDetail = zembla::String::FromUtf8("Brandenburg");
    m_Scene.rig.controller->locationTitle = sky_test::NewKitText(World(), "LocationTitle");
    m_Scene.rig.controller->locationSubtitle = sky_test::NewKitText(World(), "LocationSubtitle");
    // The recorder must exist before the step, because the animator states are played during the
    // entry.
    sky_test::PlayRecorder recorder;
    World().Step();
    EXPECT_EQ(m_Scene.rig.controller->locationTitle->get_text()->ToUtf8(), "Berlin");
    EXPECT_FALSE(recorder.Played().empty());
    app_scripts::CameraRig* rig = m_Scene.rig.rig;
    const int32_t colour =
        OrvexEngine::Shader::PropertyToID(zembla::String::FromUtf16(app_scripts::kGlobalColourA));
    // Reads the global property sheet anew at each call. Index 3 is the alpha of the colour, which
    // serves here as the switch for the light.
    const auto alpha = [colour]
    { return FindVectorValue(&GlobalPassContext().properties, nullptr, colour, nullptr)[3]; };
    EXPECT_TRUE(rig->anchored);
    EXPECT_EQ(m_Scene.carousel->pageTag->ToUtf8(), "PlacePage");
    EXPECT_FLOAT_EQ(alpha(), 1.0f);
    // The absolute value leaves the sign of the turn open; only its size is checked.
    EXPECT_NEAR(std::fabs(rig->headingTarget), 90.0f, 0.5f)
        << "turned towards the marker on +x (and one auto-turn step)";
    EXPECT_EQ(Count("page0 in 0.25"), 1);
    // Leaving hides the star field: its sprites and panel are there.
    app_scripts::ColourHelper* colours =
        World().AddScript<app_scripts::ColourHelper>(World().NewObject("Colours"));
    colours->set_enabled(false);
    // The objects from here on are used only by leaving, so the entry above ran without them.
    colours->palette = zembla::Array<OrvexEngine::Color>::New(3);
    app_scripts::SceneController* controller = m_Scene.rig.controller;
    controller->starSpriteA = World().AddScript<sprite_kit::zorpSprite>(World().NewObject("StarA"));
    controller->starSpriteB = World().AddScript<sprite_kit::zorpSprite>(World().NewObject("StarB"));
    controller->starPanel = sky_test::NewEffect(World(), "starPanel");
    // Started by hand so that the check after leaving can show that the turning was stopped.
    rig->StartAutoTurn();
    panel->Leave();
    EXPECT_EQ(Count("starPanel out 0.2"), 1);
    EXPECT_FALSE(rig->anchored || rig->autoTurning);
    EXPECT_FLOAT_EQ(alpha(), 0.0f);
    // The static instance would otherwise still name this test's service in the tests that follow.
    app_scripts::OnlineLocationService::instance = nullptr;
}
