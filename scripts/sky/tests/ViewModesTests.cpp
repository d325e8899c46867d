/*
 * Drives a SceneController through its view modes 0 to 4, its star field and its tab bar in a
 * simulated world, and checks the fields and calls that result. The probe classes override methods
 * of the controller's partners and append a line to the shared PageCalls() list, which the tests
 * search afterwards. The fixtures stack: ViewModesTest builds the scene, StarFieldTest adds a
 * palette and star parts, and TabBarTest adds the tabs. Each SetUp calls its base first, and each
 * TearDown quiets its own state before calling its base. World time moves when a test steps it, so
 * timings are checked between steps.
 */
#include "scripts/sky/tests/PageTestScene.h"

#include "Platform/Zembla/tests/ZemblaTestSupport.h"
#include "Testing/LogCapture.h"
#include "scripts/SpriteKit/Sprite.h"
#include "scripts/sky/ColourHelper.h"

#include "scripts/sky/EntryListPresenter.h"
#include "scripts/sky/EntryRow.h"
#include "scripts/sky/InfoPanel.h"
#include "scripts/sky/OnlineLocationService.h"
#include "scripts/sky/PathLineView.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/SceneUtilities.h"
#include "scripts/sky/TimeKeeper.h"
#include "scripts/sky/TipRotator.h"
#include "scripts/sky/TransformUtilities.h"
#include "scripts/sky/tests/AnimatorTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <limits>

using app_scripts::SceneController;
using sky_test::PageCalls;
using zembla::Ref;

namespace sky_test
{
// The presenter's and the path view's parts that the views call, noted.
class PresenterProbe final : public app_scripts::EntryListPresenter
{
    ZEMBLA_CLASS(PresenterProbe, app_scripts::EntryListPresenter)
public:
    // The flag is dropped, so the note tells that the call came but not with which argument.
    void OpenSelected(bool) override { PageCalls().push_back("presenter OpenSelected"); }
    // Ends without a yield, so a controller routine that waits for it is not held up by an
    // animation, and the times in the tests are the controller's own.
    Ref<zembla::IEnumerator> CloseEntryRoutine() override
    {
        PageCalls().push_back("presenter Close");
        co_return;
    }
    void StopCountdown() override { PageCalls().push_back("presenter StopCountdown"); }
    // The flag goes into the note because the tests tell the two kinds apart: going back from the
    // detail reveals instantly, opening the list does not.
    Ref<zembla::IEnumerator> RevealRows(bool instant) override
    {
        PageCalls().push_back(instant ? "presenter Reveal instant" : "presenter Reveal");
        co_return;
    }
    void LockRows() override { PageCalls().push_back("presenter LockRows"); }
    void HideList(float) override { PageCalls().push_back("presenter HideList"); }
};

// Stands in for the path view, so that the tests see when the marker is shown, hidden or closed
// without any of its drawing.
class PathProbe final : public app_scripts::PathLineView
{
    ZEMBLA_CLASS(PathProbe, app_scripts::PathLineView)
public:
    void ClosePathView() override { PageCalls().push_back("path Close"); }
    // Notes turnCamera and drops the first flag. Since Called compares whole lines, a test for
    // "path Show" fails if the camera was asked to turn.
    void ShowPathMarker(bool, bool turnCamera) override
    {
        PageCalls().push_back(turnCamera ? "path Show turning" : "path Show");
    }
    void HidePathMarker() override { PageCalls().push_back("path Hide"); }
};

// Stands in for the info panel. Its transform is real, so a test can still follow where the
// controller moves the panel.
class InfoProbe final : public app_scripts::InfoPanel
{
    ZEMBLA_CLASS(InfoProbe, app_scripts::InfoPanel)
public:
    // Replaces the base's start-up with nothing, so the fixture need not supply the parts the real
    // panel has.
    void Start() override {}
    Ref<zembla::IEnumerator> RevealRoutine() override
    {
        PageCalls().push_back("info Reveal");
        co_return;
    }
    void HideParts() override { PageCalls().push_back("info Hide"); }
};

// The tips' start and stop, noted.
class TipsProbe final : public app_scripts::TipRotator
{
    ZEMBLA_CLASS(TipsProbe, app_scripts::TipRotator)
public:
    void StartTips() override { PageCalls().push_back("tips Start"); }
    void StopTips() override { PageCalls().push_back("tips Stop"); }
};

// A tab button or marker: its fades, colliders, colours (the red channel
// in hundredths) and settles (the duration) under its object's name.
class TabProbe final : public app_scripts::FadeTweenEffect
{
    ZEMBLA_CLASS(TabProbe, app_scripts::FadeTweenEffect)
public:
    void FadeIn(float duration) override { Note("in", duration); }
    void FadeOut(float duration) override { Note("out", duration); }
    void SetCollidersEnabled(bool on) override { Note(on ? "colliders on" : "colliders off"); }
    // Adding 0.5 before the cast rounds to the nearest hundredth where the cast alone would cut
    // off: a red of 0.2 gives 20.5 and is noted as "colour 20". The other channels are dropped,
    // which loses nothing with the grey palette of StarFieldTest.
    void SetColour(float red, float, float, float) override
    {
        Note(("colour " + std::to_string(static_cast<int>(red * 100.0f + 0.5f))).c_str());
    }
    // Notes the duration and keeps the curve by reference, so a test can check that it is the very
    // object in the controller's curves array. Like the other probe routines it ends at once.
    Ref<zembla::IEnumerator> SettleScaleTween(Curve curve, float, float duration, float) override
    {
        lastCurve = curve;
        Note("pop", duration);
        co_return;
    }
    // Holds the curve of the latest settle only. When tab 0 is selected, button0 settles twice,
    // for 0.15 and then 0.4, and the test sees the curve of the second.
    Curve lastCurve;

private:
    // %g prints six significant digits without trailing zeros, so 0.2f becomes "0.2" and 0.0f
    // becomes "0". The expected strings in the tests must be written in that form.
    void Note(const char* what, float value)
    {
        char number[32];
        std::snprintf(number, sizeof(number), " %g", value);
        Note((std::string(what) + number).c_str());
    }
    // The object's name comes first in the line, which is what lets CallsOf pick out the calls of
    // one button or of every marker by prefix.
    void Note(const char* what)
    {
        PageCalls().push_back(get_gameObject()->get_name()->ToUtf8() + " " + what);
    }
};

// The probes are described and registered like script classes, under a namespace of their own, so
// that AddScript can attach them to objects.
void ZemblaDescribe(zembla::ClassBuilder<InfoProbe>& c)
{
    c.Name("SkyTests", "InfoProbe").Image("AppScripts");
}
ZEMBLA_REGISTER(InfoProbe);
void ZemblaDescribe(zembla::ClassBuilder<TipsProbe>& c)
{
    c.Name("SkyTests", "TipsProbe").Image("AppScripts");
}
ZEMBLA_REGISTER(TipsProbe);
void ZemblaDescribe(zembla::ClassBuilder<TabProbe>& c)
{
    c.Name("SkyTests", "TabProbe").Image("AppScripts");
    // The one field a probe adds to its base is described too; the other probes add none.
    ZEMBLA_FIELD(c, TabProbe, lastCurve, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(TabProbe);

void ZemblaDescribe(zembla::ClassBuilder<PresenterProbe>& c)
{
    c.Name("SkyTests", "PresenterProbe").Image("AppScripts");
}
ZEMBLA_REGISTER(PresenterProbe);
void ZemblaDescribe(zembla::ClassBuilder<PathProbe>& c)
{
    c.Name("SkyTests", "PathProbe").Image("AppScripts");
}
ZEMBLA_REGISTER(PathProbe);
} // namespace sky_test

namespace
{
// Enough rows for the tests' entries 0, 1 and 2. The presenter's four arrays all take this length.
constexpr int kRows = 3;
// Given to the page panel and expected as the zoom target after going back to mode 0. It differs
// from the 7 that the transition test presets, so a target that was never set shows up.
constexpr float kPageZoom = 12.0f;

// The page row's scene with the parts every view touches: a presenter of
// three entries (entry 1's event active) with their rows, the path view,
// the location service, the day rotator and the time keeper.
class ViewModesTest : public sky_test::PageWorldTest
{
protected:
    // The scene and the world come from the base, so its SetUp must run first. Components that the
    // tests do not want running by themselves are disabled before the first step; their methods
    // can still be called directly.
    void SetUp() override
    {
        PageWorldTest::SetUp();
        // One page is built, which is why pageEffects below has one element and pages[0] is the
        // page used throughout.
        m_Scene = sky_test::BuildPageScene(World(), 1);
        script_world::ScriptWorld& w = World();
        c = m_Scene.rig.controller;
        c->detailPanel = sky_test::NewEffect(w, "detail");
        c->listLoadingIndicator = sky_test::NewEffect(w, "loading");
        c->detailCollider = sky_test::NewEffect(w, "collider");
        c->topPanels = w.AddScript<app_scripts::FadeGroup>(w.NewObject("Top"));
        c->topPanels->panelA = sky_test::NewEffect(w, "topA");
        c->bottomPanels = w.AddScript<app_scripts::FadeGroup>(w.NewObject("Bottom"));
        c->bottomPanels->panelA = sky_test::NewEffect(w, "bottomA");
        c->hintItems = zembla::Array<Ref<app_scripts::FadeTweenEffect>>::New(3);
        for (int i = 0; i < 3; ++i)
            (*c->hintItems)[i] = sky_test::NewEffect(w, ("hint" + std::to_string(i)).c_str());
        c->reminderBack = sky_test::NewEffect(w, "reminderBack");
        c->reminderFront = sky_test::NewEffect(w, "reminderFront");
        c->reminderTitle1 = sky_test::NewKitText(w, "title1");
        c->reminderCountdown1 = sky_test::NewKitText(w, "countdown1");
        c->reminderLabel1 = sky_test::NewKitText(w, "label1");
        c->reminderTitle2 = sky_test::NewKitText(w, "title2");
        c->reminderCountdown2 = sky_test::NewKitText(w, "countdown2");
        c->reminderLabel2 = sky_test::NewKitText(w, "label2");
        // The object that a selected entry's row is hung under; the sky detail test compares the
        // row's parent with it.
        c->selectedRowParent = w.NewObject("Selected");
        c->infoPanel = w.AddScript<sky_test::InfoProbe>(w.NewObject("Info"));
        // Three different coordinates, so the path view's test can tell that y alone changes, from
        // -30 to 0, while x stays 1 and z stays 2.
        c->infoPanel->get_transform()->set_localPosition(OrvexEngine::Vector3(1.0f, -30.0f, 2.0f));

        presenter = w.AddScript<sky_test::PresenterProbe>(w.NewObject("Entries"));
        presenter->set_enabled(false);
        presenter->listFrameFade = sky_test::NewEffect(w, "frame");
        // The four arrays run in parallel: index i is the same entry in each, so they must stay
        // the same length and be filled together.
        presenter->entries = zembla::Array<Ref<app_scripts::EntryRecord>>::New(kRows);
        presenter->rowObjects = zembla::Array<Ref<OrvexEngine::GameObject>>::New(kRows);
        presenter->rowSlots = zembla::Array<Ref<OrvexEngine::Component>>::New(kRows);
        presenter->rowViews = zembla::Array<Ref<app_scripts::EntryRow>>::New(kRows);
        for (int i = 0; i < kRows; ++i)
        {
            const std::string n = "row" + std::to_string(i);
            Ref<app_scripts::EntryRecord> entry = zembla::New<app_scripts::EntryRecord>();
            // Only entry 1 has a running event, and it is the entry that the SelectEntry tests
            // choose.
            entry->eventActive = i == 1 ? 1 : 0;
            (*presenter->entries)[i] = entry;
            OrvexEngine::GameObject* object = w.NewObject(n.c_str());
            app_scripts::EntryRow* row = w.AddScript<app_scripts::EntryRow>(object);
            row->set_enabled(false);
            // Positions 0, 2 and 4 differ from the indexes 1 and 2, so a mix-up of index and
            // position cannot pass. The detail test counts on entry 2 being at 4.
            row->displayPosition = 2 * i;
            row->bodyFade = sky_test::NewEffect(w, (n + "body").c_str());
            row->tintRenderer = sky_test::NewEffect(w, (n + "tint").c_str());
            row->flashFade = sky_test::NewEffect(w, (n + "flash").c_str());
            row->pathFade = sky_test::NewEffect(w, (n + "path").c_str());
            (*presenter->rowObjects)[i] = object;
            (*presenter->rowSlots)[i] = object->get_transform();
            (*presenter->rowViews)[i] = row;
        }
        sky_test::PathProbe* path = w.AddScript<sky_test::PathProbe>(w.NewObject("Path"));
        path->set_enabled(false);
        path->markerTransform = w.NewObject("Marker")->get_transform();
        // The later tests and fixtures reach this same object through
        // OnlineLocationService::instance.
        app_scripts::OnlineLocationService* location =
            w.AddScript<app_scripts::OnlineLocationService>(w.NewObject("Location"));
        location->set_enabled(false);
        location->focusMarker = w.NewObject("Focus")->get_transform();
        location->placePanelFade = sky_test::NewEffect(w, "place");
        rotator = w.AddScript<app_scripts::DayRotator>(w.NewObject("Day"));
        rotator->set_enabled(false);
        rotator->lookTarget = w.NewObject("Look")->get_transform();
        // Starts on, so that the detail view turning it off and the way back turning it on are
        // both visible changes.
        rotator->followClock = true;
        // Every entry has ended, so that the reminder checks find none.
        app_scripts::TimeKeeper* clock = w.AddScript<app_scripts::TimeKeeper>(w.NewObject("Clock"));
        clock->set_enabled(false);
        clock->utcNow = zembla::DateTime::FromTicks(1000000);

        app_scripts::PageCarousel* carousel = m_Scene.carousel;
        carousel->pageEffects = zembla::Array<Ref<app_scripts::FadeTweenEffect>>::New(1);
        (*carousel->pageEffects)[0] = sky_test::NewEffect(w, "pageFx");
        carousel->set_enabled(false);
        app_scripts::PagePanel* panel = m_Scene.pages[0]->GetComponent<app_scripts::PagePanel>();
        panel->set_enabled(false);
        // The panel is also made the carousel's current one below; going back to mode 0 is
        // expected to bring the rig to this zoom.
        panel->pageZoom = kPageZoom;
        panel->extraFaderA = sky_test::NewEffect(w, "extraA");
        carousel->currentPanel = panel;
        rig = m_Scene.rig.rig;
        // With the rig off, the tests check the targets the controller sets, not a camera that is
        // moving towards them.
        rig->set_enabled(false);
        rig->gyroParallax = w.AddScript<app_scripts::GyroParallax>(w.NewObject("Gyro"));
        rig->gyroParallax->set_enabled(false);
        // One frame lets pending start-up work run. Its notes are then dropped, so a test that
        // expects an empty call list is not upset by the set-up.
        w.Step();
        PageCalls().clear();
    }
    // Routines may still be running when a test ends. The flags that keep work going are cleared
    // first, then three seconds let the rest run out while the objects still exist, and the base
    // takes the world down last.
    void TearDown() override
    {
        c->listActive = false;
        rig->tracking = false;
        c->StopHintTimers();
        World().StepSeconds(3.0);
        c->listFollowActive = false;
        World().Step(2);
        PageWorldTest::TearDown();
    }
    // Matches a whole line, at any place and any number of times. It says nothing of order or
    // count; the tests that need those use std::count or CallsOf.
    bool Called(const std::string& call) const
    {
        return std::find(PageCalls().begin(), PageCalls().end(), call) != PageCalls().end();
    }
    // Steps for the given world time whether or not the routine has ended, so seconds must cover
    // all the waits whose results are checked. A time that is too short leaves the routine running
    // into the next step of the test.
    void Run(Ref<zembla::IEnumerator> routine, double seconds)
    {
        c->StartCoroutine(routine);
        World().StepSeconds(seconds);
    }

    sky_test::PageScene m_Scene;
    SceneController* c = nullptr;
    // These raw pointers are set in SetUp and refer to objects of the world. They are not owned
    // and must not be used once the base's TearDown has run.
    app_scripts::CameraRig* rig = nullptr;
    sky_test::PresenterProbe* presenter = nullptr;
    app_scripts::DayRotator* rotator = nullptr;
};

// Chooses the controller method that a row of the table calls. The trace prints it as a number,
// from 0 for OpenList to 4 for GoBack.
enum class Action
{
    OpenList,
    SelectEntry,
    OpenPathView,
    OpenEntryDetail,
    GoBack
};

// One row: the mode to start in, the call to make, and the mode and three rig targets expected
// afterwards. A target equal to its preset, 7, 3 or 4, means that the call must leave it alone.
struct Transition
{
    int32_t from;
    Action action;
    int32_t to;
    float zoom;
    float tilt;
    float pitch;
};

// Walks one controller through all rows. The mode, the busy flag and the targets are set anew for
// each row; everything else carries over from the row before, so the order of the rows can matter.
TEST_F(ViewModesTest, TheTransitionTableGivesModesAndRigTargets)
{
    // Going back leads from the entry detail (2) to the list (1), but from 1, 3 and 4 straight to
    // the plain sky (0). Opening the list sets the zoom and keeps the preset tilt and pitch. Going
    // back from 0 changes nothing, so its row repeats the presets 7, 3 and 4.
    const Transition table[] = {
        {0, Action::OpenList, 1, 15.0f, 3.0f, 4.0f},
        {0, Action::SelectEntry, 4, 5.0f, 35.0f, -10.0f},
        {0, Action::OpenPathView, 3, 10.0f, 90.0f, -15.0f},
        {2, Action::OpenPathView, 3, 10.0f, 90.0f, -15.0f},
        {1, Action::OpenEntryDetail, 2, 5.0f, 35.0f, -12.0f},
        {2, Action::GoBack, 1, 15.0f, 0.0f, 0.0f},
        {1, Action::GoBack, 0, kPageZoom, 0.0f, 0.0f},
        {3, Action::GoBack, 0, kPageZoom, 0.0f, 0.0f},
        {4, Action::GoBack, 0, kPageZoom, 0.0f, 0.0f},
        {0, Action::GoBack, 0, 7.0f, 3.0f, 4.0f},
    };
    for (const Transition& t : table)
    {
        SCOPED_TRACE(testing::Message() << "from " << t.from << " action " << static_cast<int>(t.action));
        // Written directly, so a row does not depend on where the row before it ended.
        c->viewMode = t.from;
        // A GoBack that finds this flag set does nothing, so one left over from an earlier row
        // would make this row's call vanish.
        c->backBusy = false;
        rig->SetZoomTarget(7.0f);
        rig->tiltTarget = 3.0f;
        rig->framePitchTarget = 4.0f;
        switch (t.action)
        {
        case Action::OpenList:
            Run(c->OpenList(), 1.0);
            break;
        // A plain call, not a routine: the mode and targets are checked with no step in between.
        case Action::SelectEntry:
            c->SelectEntry(1);
            break;
        case Action::OpenPathView:
            Run(c->OpenPathView(), 2.0);
            break;
        case Action::OpenEntryDetail:
            Run(c->OpenEntryDetail(0), 1.0);
            break;
        case Action::GoBack:
            // The first argument skips the hints and the second is the delay before the change.
            // The time must outlast the whole routine, since the busy flag is expected to be down
            // at the end.
            Run(c->GoBack(true, 0.0f), 1.5);
            break;
        }
        EXPECT_EQ(c->viewMode, t.to);
        EXPECT_FLOAT_EQ(rig->zoomTarget, t.zoom);
        EXPECT_FLOAT_EQ(rig->tiltTarget, t.tilt);
        EXPECT_FLOAT_EQ(rig->framePitchTarget, t.pitch);
        EXPECT_FALSE(c->backBusy);
    }
}

// The first call waits half a second and holds the busy flag meanwhile. The second has no delay,
// so if it were accepted the mode would already be 0 at the first check, 0.2 s later.
TEST_F(ViewModesTest, GoBackDuringGoBackDoesNothing)
{
    c->viewMode = 3;
    c->StartCoroutine(c->GoBack(false, 0.5f));
    World().Step();
    c->StartCoroutine(c->GoBack(false, 0.0f));
    World().StepSeconds(0.2);
    EXPECT_EQ(c->viewMode, 3);
    // No note yet either: the first call touches neither presenter nor path view until its delay
    // is over.
    EXPECT_TRUE(PageCalls().empty());
    World().StepSeconds(1.0);
    EXPECT_EQ(c->viewMode, 0);
    // LockRows comes once per accepted GoBack, so a count of 1 proves that the second call was
    // dropped and not merely put off.
    EXPECT_EQ(std::count(PageCalls().begin(), PageCalls().end(), "presenter LockRows"), 1);
}

// The detail view moves the list to the chosen entry and stops it; going back must restore the
// position the user had, here 3, and not the one of the entry.
TEST_F(ViewModesTest, BackFromTheDetailReturnsToTheSavedListPosition)
{
    c->viewMode = 1;
    c->listActive = true;
    c->listPosition = 3.0f;
    Run(c->OpenEntryDetail(2), 0.5);
    // Entry 2 has display position 2 * 2 = 4, and the controller adds 4.45, so the list goes to
    // 8.45.
    EXPECT_FLOAT_EQ(c->listPosition, 4.0f + 4.45f);
    EXPECT_FALSE(c->listActive);
    EXPECT_FALSE(rotator->followClock);
    EXPECT_TRUE(Called("presenter OpenSelected"));

    c->StartCoroutine(c->GoBack(false, 0.0f));
    World().StepSeconds(0.5);
    EXPECT_EQ(c->viewMode, 1);
    EXPECT_TRUE(c->listActive);
    EXPECT_FLOAT_EQ(c->listPosition, 3.0f);
    EXPECT_TRUE(rotator->followClock);
    // The way back uses a slower smoothing for a moment: 0.25 half a second after the call, and
    // the usual 0.1 by 0.9 s.
    EXPECT_FLOAT_EQ(c->listSmoothTime, 0.25f);
    World().StepSeconds(0.4);
    EXPECT_FLOAT_EQ(c->listSmoothTime, 0.1f);
    // The rows come back without their animation, unlike on the first opening of the list.
    EXPECT_TRUE(Called("presenter Reveal instant"));
}

// An index of -1 means that no entry is under the marker. The call must log once and leave before
// it changes the mode or calls a partner.
TEST_F(ViewModesTest, SelectingNoEntryOnlyLogs)
{
    LogCapture log;
    c->SelectEntry(-1);
    EXPECT_EQ(log.Count("No entry under the marker"), 1);
    EXPECT_EQ(c->viewMode, 0);
    EXPECT_TRUE(PageCalls().empty());
}

TEST_F(ViewModesTest, ThePathViewRaisesAndRevealsTheInfoPanelAndGoingBackHidesItsParts)
{
    c->StartCoroutine(c->OpenPathView());
    // Read before any step, so the panel must be raised in the part of the routine that runs
    // before its first wait.
    const OrvexEngine::Vector3 at = c->infoPanel->get_transform()->get_localPosition();
    EXPECT_EQ(at.x, 1.0f);
    EXPECT_EQ(at.y, 0.0f);
    EXPECT_EQ(at.z, 2.0f);
    World().StepSeconds(0.2);
    // Together with the check 0.1 s later this pins the reveal between 0.2 and 0.3 s after the
    // opening.
    EXPECT_FALSE(Called("info Reveal"));
    World().StepSeconds(0.1);
    EXPECT_TRUE(Called("info Reveal"));
    EXPECT_TRUE(Called("detail in 0.5"));
    World().StepSeconds(2.0);
    // Checked after everything has settled, so the single "info Hide" counted below can only come
    // from going back.
    EXPECT_FALSE(Called("info Hide"));
    Run(c->GoBack(true, 0.0f), 1.0);
    EXPECT_EQ(std::count(PageCalls().begin(), PageCalls().end(), "info Hide"), 1);
    EXPECT_EQ(c->viewMode, 0);
}

// The texts depend on both names, and each showing also starts the place panel's animation. The
// recorder notes every play, so the test can count them and look at their arguments.
TEST_F(ViewModesTest, TheLocationTextsShowThePlaceOrTheSearchAndPlayThePanelsStates)
{
    script_world::ScriptWorld& w = World();
    c->locationTitle = sky_test::NewKitText(w, "LocationTitle");
    c->locationSubtitle = sky_test::NewKitText(w, "LocationSubtitle");
    app_scripts::OnlineLocationService* location = app_scripts::OnlineLocationService::instance.Get();
    location->placePanelAnimator = sky_test::NewAnimator(w, "PlacePanel");
    // The fixed texts are UTF-16 constants; they are converted once here so that the table can
    // hold them beside plain strings.
    const std::string noPlace = zembla::String::FromUtf16(app_scripts::kNoLocationTitle)->ToUtf8();
    const std::string searching = zembla::String::FromUtf16(app_scripts::kStepNameLocation)->ToUtf8();
    struct Case
    {
        const char* name;
        const char* detail;
        std::string title;
        std::string subtitle;
    };
    // With a name, both texts are shown as they are, even if the detail is empty. Without a name
    // the title is the "no place" text, and the searching text appears below it only if there is a
    // detail: "Brandenburg" alone gives the searching text, nothing at all gives an empty line.
    const Case cases[] = {
        {"Berlin", "Brandenburg", "Berlin", "Brandenburg"},
        {"Berlin", "", "Berlin", ""},
        {"", "Brandenburg", noPlace, searching},
        {"", "", noPlace, ""},
    };
    sky_test::PlayRecorder recorder;
    for (const Case& t : cases)
    {
        SCOPED_TRACE(t.name + std::string("/") + t.detail);
        location->placeName = zembla::String::FromUtf8(t.name);
        location->placeDetail = zembla::String::FromUtf8(t.detail);
        c->ShowLocationTexts();
        EXPECT_EQ(c->locationTitle->get_text()->ToUtf8(), t.title);
        EXPECT_EQ(c->locationSubtitle->get_text()->ToUtf8(), t.subtitle);
    }
    // One play per case. It is an ASSERT because the next lines index into the list.
    ASSERT_EQ(recorder.Played().size(), 4u);
    const sky_test::PlayedState& first = recorder.Played()[0];
    EXPECT_EQ(first.animator, "PlacePanel");
    EXPECT_EQ(first.hash, sky_test::PlayRecorder::Hash(app_scripts::kLocationAnimStateA));
    // Layer -1 and a time of minus infinity are what a play call passes when the caller names
    // neither.
    EXPECT_EQ(first.layer, -1);
    EXPECT_EQ(first.normalizedTime, -std::numeric_limits<float>::infinity());

    // Called on its own this plays state B, while ShowLocationTexts plays state A; the hashes tell
    // them apart.
    c->PlayLocationAnimation();
    ASSERT_EQ(recorder.Played().size(), 5u);
    EXPECT_EQ(recorder.Played()[4].hash, sky_test::PlayRecorder::Hash(app_scripts::kLocationAnimStateB));
    EXPECT_EQ(recorder.Played()[4].layer, -1);

    // Another kind of component where the animator belongs is refused.
    location->placePanelAnimator = location;
    EXPECT_EQ(zembla::testing::RaisedClassName([&] { c->PlayLocationAnimation(); }),
              "System.InvalidCastException");
    location->placePanelAnimator = nullptr;
    EXPECT_EQ(zembla::testing::RaisedClassName([&] { c->ShowLocationTexts(); }),
              "System.NullReferenceException");
    // Still five: both calls raised their exception before anything was played.
    EXPECT_EQ(recorder.Played().size(), 5u);
}

// The list may be closed while its entries are still loading. The indicator must go away in either
// case, but the rows are revealed only if the list is still active when loading ends.
TEST_F(ViewModesTest, OpeningTheListWhileLoadingWaitsAndRevealsOnlyAnActiveList)
{
    for (const bool stillActive : {true, false})
    {
        SCOPED_TRACE(stillActive);
        PageCalls().clear();
        c->viewMode = 0;
        presenter->isLoading = true;
        c->StartCoroutine(c->OpenList());
        World().StepSeconds(1.0);
        EXPECT_TRUE(Called("loading in 0.3"));
        // A full second has passed and isLoading is still set, so the routine waits on the flag
        // and not on a fixed time.
        EXPECT_FALSE(Called("loading out 0.3"));
        // Stands for the user closing the list in the meantime; the routine reads the flag again
        // after its wait.
        c->listActive = stillActive;
        presenter->isLoading = false;
        World().StepSeconds(1.0);
        EXPECT_TRUE(Called("loading out 0.3"));
        EXPECT_EQ(Called("presenter Reveal"), stillActive);
        // Switches the list off and lets its routines run out, so that nothing from the first pass
        // writes notes into the second.
        c->listActive = false;
        World().StepSeconds(1.5);
    }
}

TEST_F(ViewModesTest, TheSkyDetailHidesTheSkyPanelAndLeavingItShowsItAndTheHintsUnlessSkipped)
{
    for (const bool skip : {false, true})
    {
        SCOPED_TRACE(skip);
        // Cleared by hand, because the check at the end of the pass compares it with the skip flag
        // and must not see the first pass's value.
        c->hintsRunning = false;
        PageCalls().clear();
        c->SelectEntry(1);
        EXPECT_EQ(c->viewMode, 4);
        EXPECT_TRUE(Called("path Show"));
        // The plain sky view's panel leaves with it and comes back with it.
        EXPECT_TRUE(Called("sky out 0.2"));
        // The panel must not fade in while the detail is open; the same note is expected only
        // after GoBack.
        EXPECT_FALSE(Called("sky in 0.6"));
        // The chosen row leaves the list and hangs under the selected-row object while its detail
        // is open.
        EXPECT_EQ((*presenter->rowObjects)[1]->get_transform()->get_parent(),
                  c->selectedRowParent->get_transform());
        Run(c->GoBack(skip, 0.0f), 1.0);
        EXPECT_EQ(c->viewMode, 0);
        EXPECT_TRUE(Called("sky in 0.6"));
        EXPECT_EQ(c->hintsRunning, !skip);
        EXPECT_TRUE(rotator->followClock);
        // The pass without skipping leaves the hint timers running; they are stopped here so that
        // the next pass starts quiet.
        c->StopHintTimers();
    }
}
} // namespace

namespace
{
// The view fixture with the star field's parts: a palette of 22 greys (entry
// i of value i / 100), the two star sprites, the field's panel and overlay,
// the marker prefab and the alternative view's panel.
class StarFieldTest : public ViewModesTest
{
protected:
    // The base has already stepped the world and cleared the notes, so the parts added here join a
    // scene that is running.
    void SetUp() override
    {
        ViewModesTest::SetUp();
        script_world::ScriptWorld& w = World();
        app_scripts::ColourHelper* colours = w.AddScript<app_scripts::ColourHelper>(w.NewObject("Colours"));
        colours->set_enabled(false);
        // Each grey carries its own index: a red of 0.02 means palette entry 2, and "colour 21" in
        // the tab tests means entry 21. That is the highest entry the tests look for, hence 22
        // colours.
        colours->palette = zembla::Array<OrvexEngine::Color>::New(22);
        for (int i = 0; i < 22; ++i)
        {
            const float v = static_cast<float>(i) / 100.0f;
            (*colours->palette)[i] = OrvexEngine::Color(v, v, v, 1.0f);
        }
        c->starSpriteA = w.AddScript<sprite_kit::zorpSprite>(w.NewObject("StarA"));
        c->starSpriteB = w.AddScript<sprite_kit::zorpSprite>(w.NewObject("StarB"));
        c->starPanel = sky_test::NewEffect(w, "starPanel");
        c->starOverlay = sky_test::NewEffect(w, "starOverlay");
        c->starPrefab = w.NewObject("StarPrefab");
        c->altViewPanel = sky_test::NewEffect(w, "alt");
        m_Scene.pages[0]->GetComponent<app_scripts::PagePanel>()->extraFaderB =
            sky_test::NewEffect(w, "extraB");
        // The service the base fixture made, not a new one.
        location = app_scripts::OnlineLocationService::instance.Get();
    }
    void TearDown() override
    {
        // The twinkle is a repeating invoke. It is cancelled first, because the base's TearDown
        // steps the world for several seconds more.
        c->CancelInvoke();
        ViewModesTest::TearDown();
    }
    // Replaces the positions with count points at x = 0, 1, 2 and so on, so a marker can be
    // matched to its index by x. A count of 0 gives an empty array, not a null one.
    void Positions(int count)
    {
        location->starPositions = zembla::Array<OrvexEngine::Vector3>::New(count);
        for (int i = 0; i < count; ++i)
            (*location->starPositions)[i] = OrvexEngine::Vector3(static_cast<float>(i), 2.0f, 3.0f);
    }
    app_scripts::OnlineLocationService* location = nullptr;
};

// Runs with no positions and with two. Even with none, the field has a container, an array of
// length 0 and a running twinkle; closing it takes the container and the twinkle away again.
TEST_F(StarFieldTest, TheFieldMakesAMarkerPerPositionThatTwinklesUntilItIsHidden)
{
    for (const int count : {0, 2})
    {
        SCOPED_TRACE(count);
        Positions(count);
        c->OpenStarField();
        ASSERT_TRUE(OrvexEngine::Object::op_Implicit(c->starContainer.Get()));
        ASSERT_EQ(c->starMarkers->Length(), count);
        EXPECT_FLOAT_EQ(rig->zoomTarget, 16.0f);
        // While the field is open, sprite A has palette entry 2 and sprite B entry 0; closing it
        // swaps them, as the checks after CloseStarField show.
        EXPECT_FLOAT_EQ(c->starSpriteA->get_TintColor().r, 0.02f);
        EXPECT_FLOAT_EQ(c->starSpriteB->get_TintColor().r, 0.0f);
        // Time for the twinkle to set the scales, which vary, so the test checks a range from 1.85
        // to 2.25 instead of one value.
        World().StepSeconds(0.3);
        for (int i = 0; i < count; ++i)
        {
            OrvexEngine::Transform* marker = (*c->starMarkers)[i]->get_transform();
            EXPECT_EQ(marker->get_parent(), c->starContainer->get_transform());
            EXPECT_FLOAT_EQ(marker->get_position().x, static_cast<float>(i));
            const float scale = marker->get_localScale().x;
            EXPECT_GE(scale, 1.85f);
            EXPECT_LE(scale, 2.25f);
        }
        EXPECT_TRUE(c->IsInvoking(zembla::String::FromUtf16(app_scripts::kTwinkleMethod)));
        c->CloseStarField();
        // Gives the destruction a frame to take effect. op_Implicit then answers false for the
        // destroyed container, although the field itself may still hold a reference.
        World().Step();
        EXPECT_FALSE(OrvexEngine::Object::op_Implicit(c->starContainer.Get()));
        EXPECT_FALSE(c->IsInvoking(zembla::String::FromUtf16(app_scripts::kTwinkleMethod)));
        EXPECT_FLOAT_EQ(c->starSpriteA->get_TintColor().r, 0.0f);
        EXPECT_FLOAT_EQ(c->starSpriteB->get_TintColor().r, 0.02f);
        PageCalls().clear();
        c->HideStarField();
        World().Step();
        EXPECT_TRUE(Called("starPanel out 0.2"));
    }
}

// Two toggles must end where they began. The panel switches with a duration of 0 both ways, and
// the rig is tracking again at the end.
TEST_F(StarFieldTest, TheAlternativeViewSwapsThePanelsBackAndForth)
{
    c->ToggleAltView();
    EXPECT_TRUE(c->altViewOn);
    EXPECT_TRUE(Called("alt in 0"));
    c->ToggleAltView();
    EXPECT_FALSE(c->altViewOn);
    EXPECT_TRUE(Called("alt out 0"));
    EXPECT_TRUE(rig->tracking);
}
} // namespace

namespace
{
constexpr int kTabs = 3;

// The star field's fixture (for its palette) with the tab bar: three tab
// buttons and markers, the tab content at local y 7 and its fade, the tips,
// the place's names and the two kit texts of tab 1.
class TabBarTest : public StarFieldTest
{
protected:
    // All buttons start at (5, 5, 5), so the test can see that the selected one is moved to x = 0.
    // A final step and clear remove the notes of the set-up.
    void SetUp() override
    {
        StarFieldTest::SetUp();
        script_world::ScriptWorld& w = World();
        c->tabButtons = zembla::Array<Ref<app_scripts::FadeTweenEffect>>::New(kTabs);
        c->tabMarkers = zembla::Array<Ref<app_scripts::FadeTweenEffect>>::New(kTabs);
        for (int i = 0; i < kTabs; ++i)
        {
            const std::string n = std::to_string(i);
            (*c->tabButtons)[i] = w.AddScript<sky_test::TabProbe>(w.NewObject(("button" + n).c_str()));
            (*c->tabButtons)[i]->get_transform()->set_localPosition(OrvexEngine::Vector3(5.0f, 5.0f, 5.0f));
            (*c->tabMarkers)[i] = w.AddScript<sky_test::TabProbe>(w.NewObject(("marker" + n).c_str()));
        }
        c->tabContentRoot = w.NewObject("TabContent")->get_transform();
        c->tabContentRoot->set_localPosition(OrvexEngine::Vector3(1.0f, 7.0f, 2.0f));
        c->tabFade = w.AddScript<sky_test::TabProbe>(w.NewObject("tabFade"));
        // The tests start on tab 2, so SelectTab(2) is the call that must do nothing and the other
        // tabs are real changes.
        c->currentTab = 2;
        w.AddScript<sky_test::TipsProbe>(w.NewObject("Tips"));
        texts = w.AddScript<app_scripts::UiTextRefs>(w.NewObject("Texts"));
        texts->placeText = sky_test::NewKitText(w, "Place");
        texts->regionText = sky_test::NewKitText(w, "Region");
        location->placeName = zembla::String::FromUtf8("Berlin");
        location->placeDetail = zembla::String::FromUtf8("Brandenburg");
        w.Step();
        PageCalls().clear();
    }
    void TearDown() override
    {
        // Selecting tab 0 leaves this set until another tab is chosen, and a test may end there.
        c->busy = false;
        // A static that would otherwise still point at this world's probe when the next test
        // builds its own.
        app_scripts::TipRotator::instance = nullptr;
        StarFieldTest::TearDown();
    }
    float ContentY() const { return c->tabContentRoot->get_localPosition().y; }
    // Collects the lines that begin with prefix, in the order they were made. rfind with position
    // 0 can match only at the start of the line, so "marker" finds marker0 to marker2 but not a
    // line that merely contains the word.
    std::vector<std::string> CallsOf(const std::string& prefix) const
    {
        std::vector<std::string> calls;
        for (const std::string& call : PageCalls())
        {
            if (call.rfind(prefix, 0) == 0)
                calls.push_back(call);
        }
        return calls;
    }
    app_scripts::UiTextRefs* texts = nullptr;
};

TEST_F(TabBarTest, TheCurrentTabDoesNothing)
{
    Run(c->SelectTab(2), 0.5);
    EXPECT_TRUE(PageCalls().empty());
    EXPECT_EQ(c->currentTab, 2);
}

// The tab is set to 1 first, since selecting the current tab does nothing. The checks at 0.05 s
// and 0.15 s enclose the wait of 0.1 s.
TEST_F(TabBarTest, TheStartSelectsTabTwoAfterATenthOfASecond)
{
    c->currentTab = 1;
    c->StartCoroutine(c->Start());
    World().StepSeconds(0.05);
    EXPECT_EQ(c->currentTab, 1);
    World().StepSeconds(0.1);
    EXPECT_EQ(c->currentTab, 2);
    // Colour 20 marks the selected tab; the other markers get 21.
    EXPECT_TRUE(Called("marker2 colour 20"));
    EXPECT_TRUE(Called("button2 pop 0.55"));
}

// Tab 0 covers the page: it stops swiping, starts the tips and puts the tab content out of view.
// The second half leaves it for tab 1 and checks what comes back at once and what comes back
// later.
TEST_F(TabBarTest, TabZeroMovesTheContentAwayAndStaysBusyUntilAnotherTab)
{
    Run(c->SelectTab(0), 0.5);
    EXPECT_EQ(c->currentTab, 0);
    EXPECT_TRUE(c->busy);
    EXPECT_TRUE(m_Scene.swipe->suspended);
    // The content goes to y = 100, and its old y of 7 is kept in savedTabContentY so that leaving
    // the tab can put it back.
    EXPECT_FLOAT_EQ(ContentY(), 100.0f);
    EXPECT_FLOAT_EQ(c->savedTabContentY, 7.0f);
    EXPECT_TRUE(Called("tips Start"));
    EXPECT_TRUE(Called("pageFx out 0.2"));
    EXPECT_EQ(CallsOf("tabFade"), std::vector<std::string>({"tabFade in 0.2", "tabFade colliders on"}));
    // Every button fades and settles, last first; the selected one pops in
    // with the tenth curve and its marker highlighted.
    EXPECT_EQ(CallsOf("button2"),
              std::vector<std::string>({"button2 out 0.15", "button2 colliders off", "button2 pop 0.15"}));
    EXPECT_EQ(CallsOf("button0"),
              std::vector<std::string>({"button0 out 0.15", "button0 colliders off", "button0 pop 0.15",
                                        "button0 pop 0.4", "button0 in 0.3"}));
    // The cast holds because SetUp filled the array with TabProbe objects.
    auto* selected = static_cast<sky_test::TabProbe*>((*c->tabButtons)[0].Get());
    EXPECT_EQ(selected->lastCurve.Get(), (*c->curves)[9].Get());
    EXPECT_EQ(selected->get_transform()->get_localPosition().x, 0.0f);
    // The loop runs from the last marker to the first: 2 and 1 are dimmed to 21 and the selected
    // marker 0 gets 20.
    EXPECT_EQ(CallsOf("marker"),
              std::vector<std::string>({"marker2 colour 21", "marker1 colour 21", "marker0 colour 20"}));
    World().StepSeconds(1.0);
    EXPECT_TRUE(c->busy);

    // Tab 1: the place's names; leaving tab 0 puts everything back, the
    // content only after the buttons.
    PageCalls().clear();
    // Started without a step, so the names, the flags and the tips checked next must be dealt with
    // before the routine's first wait.
    c->StartCoroutine(c->SelectTab(1));
    EXPECT_EQ(Ref<text_kit::TextKitBase>::FromObject(texts->placeText.AsObject())->get_text()->ToUtf8(),
              "Berlin");
    EXPECT_EQ(Ref<text_kit::TextKitBase>::FromObject(texts->regionText.AsObject())->get_text()->ToUtf8(),
              "Brandenburg");
    EXPECT_FALSE(c->busy);
    EXPECT_FALSE(m_Scene.swipe->suspended);
    EXPECT_TRUE(Called("tips Stop"));
    EXPECT_EQ(CallsOf("tabFade"), std::vector<std::string>({"tabFade out 0.2", "tabFade colliders off"}));
    World().StepSeconds(0.3);
    EXPECT_TRUE(Called("list in 0.2"));
    // At 0.3 s the list is already fading in but the content is still away; by 0.6 s it is back at
    // 7.
    EXPECT_FLOAT_EQ(ContentY(), 100.0f);
    auto* one = static_cast<sky_test::TabProbe*>((*c->tabButtons)[1].Get());
    // Tab 1 settles with curve 1 for 0.55 s, where tab 0 used curve 9 for 0.4 s.
    EXPECT_EQ(one->lastCurve.Get(), (*c->curves)[1].Get());
    EXPECT_TRUE(Called("button1 pop 0.55"));
    World().StepSeconds(0.3);
    EXPECT_FLOAT_EQ(ContentY(), 7.0f);
    EXPECT_EQ(c->currentTab, 1);
    EXPECT_TRUE(Called("button1 in 0.3"));
    EXPECT_TRUE(Called("marker1 colour 20"));
}

// Leaving tab 0 fades the page back in to the plain sky view only: the
// other views hid it when they opened, and it stays hidden behind them.
TEST_F(TabBarTest, LeavingTabZeroBringsThePageBackOnlyToThePlainSky)
{
    const struct
    {
        int32_t viewMode;
        bool pageBack;
    } cases[] = {{0, true}, {1, false}, {2, false}, {3, false}, {4, false}};
    // Each pass goes from tab 2 to tab 0 and back to tab 2, so the next pass starts from the same
    // tab.
    for (const auto& step : cases)
    {
        SCOPED_TRACE(step.viewMode);
        c->viewMode = step.viewMode;
        Run(c->SelectTab(0), 0.5);
        // Drops the notes of entering tab 0, so that the fades checked below belong to leaving it.
        PageCalls().clear();
        Run(c->SelectTab(2), 1.0);
        EXPECT_EQ(Called("pageFx in 0.5"), step.pageBack);
        // The list fades in whatever the view; only the page depends on it.
        EXPECT_TRUE(Called("list in 0.2"));
        EXPECT_EQ(c->currentTab, 2);
    }
    c->viewMode = 0;
}
} // namespace
