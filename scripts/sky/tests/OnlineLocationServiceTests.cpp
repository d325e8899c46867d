/*
 * Runs the location service's routines against loopback HTTP replies and a scripted location
 * device, and checks what they leave in the service, the settings record, the stored preferences,
 * the labels and the list of requests sent. A fixture test sets the scenario and the replies,
 * steps the world once so that the scripts start, and then starts a routine through Run, which
 * steps frames until the routine has ended. Lookups that a routine starts without waiting for them
 * need further stepping, by StepUntil or StepUntilLogged, before their results can be read. The
 * last test needs no world: it compares the XML reader with Python's.
 */
#include "Platform/iOS/Foundation/MainQueue.h"
#include "Platform/Zembla/corlib/NumberText.h"
#include "Testing/LogCapture.h"
#include "Testing/Sky/LoopbackHttpServer.h"
#include "Testing/ScriptWorld/LocationScenario.h"
#include "Testing/Sky/SkyServiceReplies.h"
#include "managed/OrvexEngine/Input.h"
#include "managed/OrvexEngine/PlayerPrefs.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/sky/LoadingController.h"
#include "scripts/sky/OnlineLocationService.h"
#include "scripts/sky/PageCarousel.h"
#include "scripts/sky/SceneUtilities.h"
#include "scripts/sky/SettingsScreen.h"
#include "scripts/sky/SkyAngleMath.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/SkyServices.h"
#include "scripts/sky/tests/AnimatorTestSupport.h"
#include "scripts/sky/tests/SkyTestScene.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
using app_scripts::OnlineLocationService;
using app_scripts::SettingsScreen;
using OrvexEngine::PlayerPrefs;
using script_world::LocationScenario;
using zembla::Ref;
using zembla::String;
namespace replies = sky_replies;

std::string Utf8(std::u16string_view text)
{
    return String::FromUtf16(text)->ToUtf8();
}
// A null string reads as "(null)" and an empty one as "". The history checks depend on the
// difference: an unused history slot is null, not empty.
std::string Utf8(Ref<String> text)
{
    return text.IsNull() ? std::string("(null)") : text->ToUtf8();
}
Ref<String> Managed(const std::string& text)
{
    return String::FromUtf8(text);
}

// Runs the routine on the owner to its end and then sets the flag.
Ref<zembla::IEnumerator> RunToEnd(OrvexEngine::MonoBehaviour* owner, Ref<zembla::IEnumerator> routine,
                                  bool* done)
{
    // The yield resumes when the inner routine has ended, so the flag turns true no earlier than
    // that. The routine is a by-value parameter and so is held by the coroutine's own frame; the
    // flag is a raw pointer and has to live until it is written.
    co_yield owner->StartCoroutine(routine);
    *done = true;
}

// A camera rig that only notes the transforms it is asked to look at.
class LookRecorder : public app_scripts::CameraRig
{
    ZEMBLA_CLASS(LookRecorder, app_scripts::CameraRig)
public:
    // Does not call the base method, so no camera is turned; the test reads the count and the last
    // target instead.
    void LookAtTransform(Ref<OrvexEngine::Transform> target) override
    {
        ++looks;
        lastLook = target;
    }

    // Has no initial value here; the test that reads it sets it to 0 before each page.
    int32_t looks;
    Ref<OrvexEngine::Transform> lastLook;
};

// Describes lastLook, the field that holds a managed reference; the plain counter is left out of
// the description.
void ZemblaDescribe(zembla::ClassBuilder<LookRecorder>& c)
{
    c.Name("", "SkyTestLookRecorder").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, LookRecorder, lastLook, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(LookRecorder);

// The service with what its steps reach: the settings record, the globe's
// look probe, the marker and the loading controller's look target, the two
// place labels, the scene controller with its location texts and the place
// panel's animator, the page carousel and a camera rig that notes its looks.
class OnlineLocationServiceTest : public sky_test::SkyWorldTest
{
protected:
    // The base SetUp comes first because World() is used right below it. The service root must
    // point at the running server before a routine sends a request.
    void SetUp() override
    {
        SkyWorldTest::SetUp();
        ASSERT_TRUE(m_Server.Start());
        const std::string root = m_Server.Url("");
        app_scripts::SetSkyServiceRoot(std::u16string(root.begin(), root.end()));
        m_Scenario = std::make_unique<LocationScenario>();

        m_Settings = World().AddScript<SettingsScreen>(World().NewObject("Settings"));
        m_Settings->locationSource = zembla::New<app_scripts::LocationSourceInfo>();
        // Only the settings record is needed here: the screen's own start-up
        // (reminders, banner, labels) waits on objects this scene lacks.
        m_Settings->set_enabled(false);
        OrvexEngine::GameObject* globe = World().NewObject("Globe");
        m_Probe = World().NewObject("LookProbe", globe);
        m_LookSource = World().NewObject("LookSource");
        m_Marker = World().NewObject("Marker");
        // The service gets its three transforms before the first frame. The probe hangs under the
        // globe, so its local position, which the look angles are computed from, is relative to
        // the globe.
        m_Service = World().AddScript<OnlineLocationService>(World().NewObject("Location"));
        m_Service->focusMarker = m_Marker->get_transform();
        m_Service->lookSource = m_LookSource->get_transform();
        m_Service->lookProbe = m_Probe->get_transform();

        m_LookTarget = World().NewObject("LookTarget");
        // Placed away from the origin, so that the direction from the marker to this target is
        // well defined in the facing check.
        m_LookTarget->get_transform()->set_position(OrvexEngine::Vector3(0.0f, 0.0f, 40.0f));
        app_scripts::LoadingController* loading =
            World().AddScript<app_scripts::LoadingController>(World().NewObject("Loading"));
        // The controller is here for its lookTarget; disabled, it does not run the loading
        // sequence alongside the routine under test.
        loading->set_enabled(false);
        loading->lookTarget = m_LookTarget->get_transform();
        app_scripts::UiTextRefs* texts =
            World().AddScript<app_scripts::UiTextRefs>(World().NewObject("Texts"));
        texts->placeText = m_PlaceText = sky_test::NewKitText(World(), "PlaceText");
        texts->regionText = m_RegionText = sky_test::NewKitText(World(), "RegionText");
        m_Controller = sky_test::AddController(World(), World().NewObject("Controller"));
        m_Controller->locationTitle = sky_test::NewKitText(World(), "LocationTitle");
        m_Controller->locationSubtitle = sky_test::NewKitText(World(), "LocationSubtitle");
        m_Service->placePanelAnimator = sky_test::NewAnimator(World(), "PlacePanel");
        m_Carousel = World().AddScript<app_scripts::PageCarousel>(World().NewObject("Carousel"));
        // The tests set pageIndex by hand, so the carousel is disabled and does not page on its
        // own.
        m_Carousel->set_enabled(false);
        m_Rig = World().AddScript<LookRecorder>(World().NewObject("Rig"));
        m_Rig->set_enabled(false);
    }

    // The carousel's instance pointer is static and would outlast the world, so it is cleared for
    // the next test. The base TearDown runs last, after the scenario and the server are gone and
    // the service root is back to its default.
    void TearDown() override
    {
        app_scripts::PageCarousel::instance = nullptr;
        m_Scenario.reset();
        m_Server.Stop();
        app_scripts::SetSkyServiceRoot(app_scripts::kDefaultSkyServiceRoot);
        SkyWorldTest::TearDown();
    }

    // Frames (the location feed pumped, replies delivered) until the
    // condition holds; false after 20 s of real time.
    bool StepUntil(const std::function<bool()>& condition)
    {
        // The limit is real time, not world time. Frames run as fast as they can, so a ten-second
        // wait inside a routine costs its frames and not ten real seconds. If the condition
        // already holds, no frame is run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            m_Scenario->Pump();
            World().Step();
            ios::RunMainLoopOnce(0.001);
        }
        return true;
    }

    // Starts the routine on the service and steps until it has ended.
    bool Run(Ref<zembla::IEnumerator> routine)
    {
        // True means that the routine itself has ended. Lookups it started without waiting may
        // still be under way, so a test that reads their results has to step further. False means
        // that the time limit of StepUntil ran out first.
        bool done = false;
        m_Service->StartCoroutine(RunToEnd(m_Service, routine, &done));
        return StepUntil([&] { return done; });
    }

    // Lets the lookups that a routine started without waiting finish: steps
    // until the log shows the line that many times.
    bool StepUntilLogged(const LogCapture& capture, std::u16string_view line, int count = 1)
    {
        // Lines are counted from the creation of the capture, so it must exist before the routine
        // starts. Tests that loop over cases make a new capture for each case, or the lines of an
        // earlier case would satisfy the wait at once.
        const std::string text = Utf8(line);
        return StepUntil([&] { return capture.Count(text.c_str()) >= count; });
    }

    // Returns the slots in order, newest first, unused ones included as "(null)", so the size is
    // that of the array and not the number of places held.
    std::vector<std::string> History()
    {
        std::vector<std::string> entries;
        for (int32_t i = 0; i < m_Service->history->Length(); ++i)
            entries.push_back(Utf8(m_Service->history->Data()[i]));
        return entries;
    }

    std::string SourceText() { return Utf8(m_Settings->locationSource->text); }

    // Serving again replaces the earlier reply for the prefix; the case tables rely on this to
    // change the answer between runs.
    void ServePlace(const replies::PlaceNames& names)
    {
        m_Server.ServePrefix(replies::kPlacePathPrefix, replies::Ok(replies::PlaceReply(names)));
    }

    // Has a street as well as a country, so the expected detail "Seestrasse" also shows that an
    // earlier address part wins over a later one.
    static replies::PlaceNames Lucerne()
    {
        replies::PlaceNames names;
        names.locality = "Lucerne";
        names.street = "Seestrasse";
        names.country = "Switzerland";
        return names;
    }

    // The server and the scenario are owned here; the raw pointers below them point to objects of
    // the world and are good until the base TearDown.
    LoopbackHttpServer m_Server;
    std::unique_ptr<LocationScenario> m_Scenario;
    SettingsScreen* m_Settings = nullptr;
    OnlineLocationService* m_Service = nullptr;
    OrvexEngine::GameObject* m_Probe = nullptr;
    OrvexEngine::GameObject* m_LookSource = nullptr;
    OrvexEngine::GameObject* m_Marker = nullptr;
    OrvexEngine::GameObject* m_LookTarget = nullptr;
    text_kit::TextKitBase* m_PlaceText = nullptr;
    text_kit::TextKitBase* m_RegionText = nullptr;
    app_scripts::SceneController* m_Controller = nullptr;
    app_scripts::PageCarousel* m_Carousel = nullptr;
    LookRecorder* m_Rig = nullptr;
};

TEST_F(OnlineLocationServiceTest, WithLocationDisabledTheSequenceGoesStraightToTheNetwork)
{
    LogCapture capture;
    m_Scenario->SetEnabledByUser(false);
    m_Server.ServePrefix(replies::kNetworkLocatePath, replies::Ok(replies::NetworkLocationReply(
                                                          "Lucerne", "Central Switzerland", "47.05", "8.3")));
    World().Step();
    // A space, a slash and an ampersand, each of which would change the meaning of a query if it
    // were sent as it is.
    m_Service->lookupKey = Managed("key 7/1&x");
    ASSERT_TRUE(Run(m_Service->LocateDevice()));

    EXPECT_EQ(capture.Count(Utf8(app_scripts::kLogLocationDisabled).c_str()), 1);
    EXPECT_EQ(capture.Count(Utf8(app_scripts::kLogNetworkLocate).c_str()), 1);
    EXPECT_TRUE(m_Service->hasLocation);
    EXPECT_TRUE(m_Service->locatedByNetwork);
    EXPECT_FALSE(m_Service->locatedByDevice);
    // A successful reply clears lookupPending; the test with the reply that has no brackets shows
    // it staying set.
    EXPECT_FALSE(m_Service->lookupPending);
    EXPECT_EQ(Utf8(m_Service->placeName), "Lucerne");
    EXPECT_EQ(Utf8(m_Service->placeDetail), "Central Switzerland");
    EXPECT_FLOAT_EQ(m_Service->latitude, 47.05f);
    EXPECT_FLOAT_EQ(m_Service->longitude, 8.3f);
    EXPECT_EQ(SourceText(), Utf8(app_scripts::kLocationSourceNetwork));
    // No fix was delivered, so the position checked above can only have come from the network
    // reply.
    EXPECT_EQ(m_Scenario->Deliveries(), 0);

    // The key is outside text: it reaches the service percent-encoded.
    const std::vector<LoopbackHttpRequest> sent = m_Server.Requests();
    // Exactly one request: the reply brings the names along with the position, so no place lookup
    // follows.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].target, "/geo/locate?key=key%207%2F1%26x&format=json");

    const OrvexEngine::Vector3 marker = m_Marker->get_transform()->get_position();
    // Latitude goes in before longitude here, while the history record below stores longitude
    // first: 8.3, then 47.05. The key stands in the record as it was set, since its slash, space
    // and ampersand are not record separators.
    const OrvexEngine::Vector3 expected = app_scripts::SkyAnglesToDirection(47.05f, 8.3f, 4.0f);
    EXPECT_FLOAT_EQ(marker.x, expected.x);
    EXPECT_FLOAT_EQ(marker.y, expected.y);
    EXPECT_FLOAT_EQ(marker.z, expected.z);
    EXPECT_EQ(History()[0], "key 7/1&x~8.3~47.05~Lucerne~Central Switzerland");
}

TEST_F(OnlineLocationServiceTest, ANetworkFixShowsThePlaceFacesTheMarkerAndOnThePlacePageTurnsTheView)
{
    using OrvexEngine::Vector3;
    m_Scenario->SetEnabledByUser(false);
    m_Server.ServePrefix(replies::kNetworkLocatePath, replies::Ok(replies::NetworkLocationReply(
                                                          "Lucerne", "Central Switzerland", "47.05", "8.3")));
    World().Step();
    // Page 1 is the place page and page 0 is not. Both runs must update the two place labels and
    // turn the marker, but only page 1 may move the view, set the title and play the panel's
    // animation.
    for (const int32_t page : {0, 1})
    {
        SCOPED_TRACE(page);
        m_Carousel->pageIndex = page;
        m_Rig->looks = 0;
        // A dash no reply contains, so that a label left untouched can be told from one that was
        // written again.
        for (text_kit::TextKitBase* text : {m_PlaceText, m_RegionText, m_Controller->locationTitle.Get()})
            text->set_text(Managed("-"));
        // A key of its own each time: no history hit, the network is asked.
        m_Service->lookupKey = Managed("key " + std::to_string(page));
        sky_test::PlayRecorder recorder;
        ASSERT_TRUE(Run(m_Service->LocateDevice()));
        ASSERT_TRUE(m_Service->locatedByNetwork);
        EXPECT_EQ(Utf8(m_PlaceText->get_text()), "Lucerne");
        EXPECT_EQ(Utf8(m_RegionText->get_text()), "Central Switzerland");

        // The marker on the globe faces the loading controller's look target.
        OrvexEngine::Transform* marker = m_Marker->get_transform();
        // The unit vector from the marker to the target. Its dot product with the marker's forward
        // direction is the cosine of the angle between them, so a value within 0.0001 of 1 means
        // that the marker faces the target.
        const Vector3 toTarget = Vector3::Normalize(
            Vector3::op_Subtraction(m_LookTarget->get_transform()->get_position(), marker->get_position()));
        EXPECT_NEAR(Vector3::Dot(marker->get_forward(), toTarget), 1.0f, 1e-4f);

        if (page == 1)
        {
            EXPECT_EQ(m_Rig->looks, 1);
            EXPECT_EQ(m_Rig->lastLook.Get(), marker);
            EXPECT_EQ(Utf8(m_Controller->locationTitle->get_text()), "Lucerne");
            // One play and no more: opening the panel must not start its state twice.
            ASSERT_EQ(recorder.Played().size(), 1u);
            EXPECT_EQ(recorder.Played()[0].hash,
                      sky_test::PlayRecorder::Hash(app_scripts::kLocationAnimStateA));
        }
        else
        {
            EXPECT_EQ(m_Rig->looks, 0);
            EXPECT_EQ(Utf8(m_Controller->locationTitle->get_text()), "-");
            EXPECT_TRUE(recorder.Played().empty());
        }
    }
}

TEST_F(OnlineLocationServiceTest, AServiceStuckInitializingGivesUpAfterTenWaitsOfOneSecond)
{
    m_Scenario->SetOutcome(LocationScenario::Outcome::kStaysInitializing);
    m_Server.ServePrefix(replies::kNetworkLocatePath, replies::Failing());
    World().Step();
    // Time is taken from the world's frame count, so the result does not depend on how fast the
    // machine runs the frames.
    const double started = World().Frames() * World().FrameSeconds();
    bool done = false;
    m_Service->StartCoroutine(RunToEnd(m_Service, m_Service->LocateWithService(), &done));
    ASSERT_TRUE(StepUntil([&] { return done; }));
    const double waited = World().Frames() * World().FrameSeconds() - started;
    // Ten one-second waits, then 0.1 s after stopping the service.
    EXPECT_GE(waited, 10.1);
    // The waits end on whole frames, so the total may run a little over 10.1. The bound of 10.4
    // allows for that and still rules out an eleventh one-second wait.
    EXPECT_LT(waited, 10.4);
    EXPECT_FALSE(m_Service->hasLocation);
    // Giving up must also switch the device's service off, not just end the routine.
    EXPECT_EQ(OrvexEngine::Input::get_locationService()->get_status(),
              OrvexEngine::LocationServiceStatus::Stopped);
}

TEST_F(OnlineLocationServiceTest, AFixAtZeroZeroIsNoFixAndTheNetworkIsAsked)
{
    LogCapture capture;
    // The altitude of 12 is not zero, so the fix is turned down for its latitude and longitude
    // alone.
    m_Scenario->SetFix(0.0, 0.0, 12.0);
    m_Server.ServePrefix(replies::kNetworkLocatePath, replies::Failing());
    World().Step();
    // Opened by hand, so that the closing after the failed request can be seen.
    m_Service->panelOpen = true;
    ASSERT_TRUE(Run(m_Service->LocateDevice()));
    // The fix did arrive. Without this check the test would also pass if the device had never
    // answered.
    EXPECT_EQ(m_Scenario->Deliveries(), 1);
    EXPECT_FALSE(m_Service->hasLocation);
    EXPECT_FALSE(m_Service->locatedByDevice);
    EXPECT_EQ(m_Server.RequestCount("/geo/locate"), 1u);
    EXPECT_EQ(capture.Count(Utf8(app_scripts::kLogLocationEnabled).c_str()), 1);
    // The failed request closes the place panel and leaves the marker at the centre.
    ASSERT_TRUE(StepUntil([&] { return !m_Service->panelOpen; }));
    const OrvexEngine::Vector3 marker = m_Marker->get_transform()->get_position();
    EXPECT_EQ(marker.x, 0.0f);
    EXPECT_EQ(marker.y, 0.0f);
    EXPECT_EQ(marker.z, 0.0f);
}

TEST_F(OnlineLocationServiceTest, AMovedFixAsksForNamesAndSavesThemAndAFixNearTheSavedPointRestoresThem)
{
    LogCapture capture;
    ServePlace(Lucerne());
    // Nothing is saved yet, so this fix counts as moved and its names are asked for.
    m_Scenario->SetFix(47.05, 8.3, 436.0);
    World().Step();
    ASSERT_TRUE(Run(m_Service->LocateDevice()));
    // LocateDevice starts the name lookup without waiting for it, so the names are read after the
    // log shows its result.
    ASSERT_TRUE(StepUntilLogged(capture, app_scripts::kLogPlaceResultPrefix));
    EXPECT_TRUE(m_Service->hasLocation);
    EXPECT_TRUE(m_Service->locatedByDevice);
    EXPECT_FLOAT_EQ(m_Service->altitude, 436.0f);
    EXPECT_EQ(SourceText(), Utf8(app_scripts::kLocationSourceDevice));
    EXPECT_EQ(Utf8(m_Service->placeName), "Lucerne");
    EXPECT_EQ(Utf8(m_Service->placeDetail), "Seestrasse");
    EXPECT_EQ(m_Settings->requestCount1, 1);
    EXPECT_FLOAT_EQ(m_Settings->savedLatitude, 47.05f);
    EXPECT_FLOAT_EQ(m_Settings->savedLongitude, 8.3f);
    const OrvexEngine::Vector3 point = app_scripts::SkyAnglesToDirection(47.05f, 8.3f, 4.0f);
    EXPECT_FLOAT_EQ(m_Settings->savedLocationX, point.x);
    ASSERT_TRUE(PlayerPrefs::HasKey(String::FromUtf16(app_scripts::kSavedLocationPrefKey)));
    // The record holds name, detail, longitude, latitude and then the x, y and z of the point,
    // with a tilde after each, the last one included. The expected numbers go through the same
    // conversion as the stored ones, so the comparison does not depend on how a float is printed.
    EXPECT_EQ(Utf8(PlayerPrefs::GetString(String::FromUtf16(app_scripts::kSavedLocationPrefKey))),
              "Lucerne~Seestrasse~" + Utf8(zembla::SingleToString(8.3f)) + "~" +
                  Utf8(zembla::SingleToString(47.05f)) + "~" + Utf8(zembla::SingleToString(point.x)) + "~" +
                  Utf8(zembla::SingleToString(point.y)) + "~" + Utf8(zembla::SingleToString(point.z)) + "~");
    // The request address has latitude first, 47.05/8.3, the reverse of the order in the saved
    // record.
    const size_t placeRequests = m_Server.RequestCount("/geo/place/47.05/8.3/names.xml");
    EXPECT_EQ(placeRequests, 1u);

    // A second fix 0.0001 degrees away (well within 0.002 on the globe):
    // the saved names come back without a request.
    m_Service->placeName = Managed("stale");
    m_Scenario->SetFix(47.0501, 8.3, 436.0);
    ASSERT_TRUE(Run(m_Service->LocateDevice()));
    EXPECT_EQ(Utf8(m_Service->placeName), "Lucerne");
    EXPECT_EQ(Utf8(m_Service->placeDetail), "Seestrasse");
    EXPECT_EQ(SourceText(), Utf8(app_scripts::kLocationSourceSaved));
    // The total number of requests still equals the one place request, so the second run asked
    // neither the place service nor the network locator.
    EXPECT_EQ(m_Server.Requests().size(), placeRequests);
    EXPECT_EQ(m_Settings->requestCount1, 1);
}

TEST_F(OnlineLocationServiceTest, AHistoryHitNeedsNoRequestAndIsMovedFirstWithoutADuplicate)
{
    // Stored before the first frame, because the test never calls LoadHistory itself. Fields are
    // key, longitude, latitude, name and detail; entries end with a bar. The wanted key is second,
    // so a hit has to move it.
    PlayerPrefs::SetString(String::FromUtf16(app_scripts::kPlaceHistoryPrefKey),
                           Managed("other~1~2~Elsewhere~There|k1~8.3~47.05~Lucerne~Centre|"));
    World().Step();
    m_Service->lookupKey = Managed("k1");
    ASSERT_TRUE(Run(m_Service->LocateByNetwork()));
    EXPECT_TRUE(m_Service->hasLocation);
    // A history hit sets hasLocation but neither of the two flags that name a source; the source
    // shows in the settings text instead.
    EXPECT_FALSE(m_Service->locatedByNetwork);
    EXPECT_FALSE(m_Service->locatedByDevice);
    EXPECT_EQ(Utf8(m_Service->placeName), "Lucerne");
    EXPECT_EQ(Utf8(m_Service->placeDetail), "Centre");
    EXPECT_FLOAT_EQ(m_Service->longitude, 8.3f);
    EXPECT_FLOAT_EQ(m_Service->latitude, 47.05f);
    EXPECT_EQ(SourceText(), Utf8(app_scripts::kLocationSourceHistory));
    EXPECT_TRUE(m_Server.Requests().empty());
    const std::vector<std::string> history = History();
    EXPECT_EQ(history[0], "k1~8.3~47.05~Lucerne~Centre");
    EXPECT_EQ(history[1], "other~1~2~Elsewhere~There");
    // The remaining slots are null, so the entry was moved and not copied to the front.
    for (size_t i = 2; i < history.size(); ++i)
        EXPECT_EQ(history[i], "(null)") << i;
    // The new order is stored as well, so the next start finds the last used place first.
    EXPECT_EQ(Utf8(PlayerPrefs::GetString(String::FromUtf16(app_scripts::kPlaceHistoryPrefKey))),
              "k1~8.3~47.05~Lucerne~Centre|other~1~2~Elsewhere~There|");
}

TEST_F(OnlineLocationServiceTest, TenFullEntriesKeepTheNineNewestAfterAnAddition)
{
    World().Step();
    // Fills the history directly, so that it is full before the one addition under test.
    Ref<zembla::Array<Ref<String>>> entries = zembla::Array<Ref<String>>::New(10);
    for (int32_t i = 0; i < 10; ++i)
        entries->Data()[i] = Managed("k" + std::to_string(i) + "~1~2~P" + std::to_string(i) + "~D");
    m_Service->history = entries;
    m_Service->lookupKey = Managed("new");
    m_Service->placeName = Managed("N");
    m_Service->placeDetail = Managed("D");
    m_Service->AddToHistory();
    const std::vector<std::string> history = History();
    ASSERT_EQ(history.size(), 10u);
    // Longitude and latitude were never set in this test, so they are written as 0.
    EXPECT_EQ(history[0], "new~0~0~N~D");
    // The old entries move back by one slot: slot 1 holds k0 and slot 9 holds k8. The oldest, k9,
    // has dropped out, and the length stays 10.
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(history[static_cast<size_t>(i)],
                  "k" + std::to_string(i - 1) + "~1~2~P" + std::to_string(i - 1) + "~D");
}

TEST_F(OnlineLocationServiceTest, RecordsSavedAndReloadedLocateByHistoryWithTheSamePlace)
{
    World().Step();
    m_Service->lookupKey = Managed("key-42");
    m_Service->placeName = Managed("Kriens");
    m_Service->placeDetail = Managed("Lucerne, CH");
    // This is the float nearest to 8.28, so it is written as "8.28" and must parse back to the
    // very same value; hence the exact comparisons below. The negative latitude checks that the
    // sign survives too.
    m_Service->longitude = 8.2799997f;
    m_Service->latitude = -47.125f;
    m_Service->AddToHistory();
    m_Service->SaveLocation();

    // Both the fields and the loaded history are emptied, so that what is found afterwards can
    // only come from the stored records.
    m_Service->ClearPlace();
    m_Service->history = nullptr;
    m_Service->LoadHistory();
    ASSERT_TRUE(Run(m_Service->LocateByNetwork()));
    EXPECT_TRUE(m_Service->hasLocation);
    EXPECT_EQ(Utf8(m_Service->placeName), "Kriens");
    EXPECT_EQ(Utf8(m_Service->placeDetail), "Lucerne, CH");
    EXPECT_EQ(m_Service->longitude, 8.2799997f);
    EXPECT_EQ(m_Service->latitude, -47.125f);
    EXPECT_EQ(History()[0], "key-42~8.28~-47.125~Kriens~Lucerne, CH");
    EXPECT_EQ(History()[1], "(null)");

    m_Service->ClearPlace();
    // Set to a value the record does not hold. The record was saved with a point of 0, and
    // restoring must overwrite the 9.
    m_Settings->savedLocationX = 9.0f;
    m_Service->RestoreSavedLocation();
    EXPECT_EQ(Utf8(m_Service->placeName), "Kriens");
    EXPECT_EQ(Utf8(m_Service->placeDetail), "Lucerne, CH");
    EXPECT_EQ(m_Service->longitude, 8.2799997f);
    EXPECT_EQ(m_Service->latitude, -47.125f);
    EXPECT_EQ(m_Settings->savedLocationX, 0.0f);
    EXPECT_TRUE(m_Server.Requests().empty());
}

TEST_F(OnlineLocationServiceTest, NamesHoldingTheRecordSeparatorsRoundTripThroughTheSavedRecords)
{
    World().Step();
    // Outside texts with each separator and the escape character itself.
    const std::string key = "key|7~%";
    const std::string name = "Lucerne | Old Town~Centre";
    const std::string detail = "100% Swiss~|~";
    for (int i = 0; i < 2; ++i)
    {
        // An older place first, so that the new one has a neighbour to spill into.
        m_Service->lookupKey = Managed(i == 0 ? "older" : key);
        m_Service->placeName = Managed(i == 0 ? "Zug" : name);
        m_Service->placeDetail = Managed(i == 0 ? "Lake" : detail);
        m_Service->longitude = 8.3f;
        m_Service->latitude = 47.05f;
        m_Service->AddToHistory();
    }
    m_Service->SaveLocation();

    m_Service->ClearPlace();
    m_Service->history = nullptr;
    m_Service->LoadHistory();
    // Looks up both entries, because a separator that leaked out of the first would damage its
    // neighbour as well.
    for (const std::string& lookup : {key, std::string("older")})
    {
        m_Service->lookupKey = Managed(lookup);
        ASSERT_TRUE(Run(m_Service->LocateByNetwork()));
        EXPECT_TRUE(m_Service->hasLocation) << lookup;
        EXPECT_EQ(Utf8(m_Service->placeName), lookup == key ? name : "Zug");
        EXPECT_EQ(Utf8(m_Service->placeDetail), lookup == key ? detail : "Lake");
        EXPECT_FLOAT_EQ(m_Service->longitude, 8.3f);
        // Cleared so that the second lookup has to set it again and cannot pass on the first one's
        // result.
        m_Service->hasLocation = false;
    }
    EXPECT_TRUE(m_Server.Requests().empty());
    // Two entries, two separators: the names' own never reach the record.
    const std::string stored =
        Utf8(PlayerPrefs::GetString(String::FromUtf16(app_scripts::kPlaceHistoryPrefKey)));
    // One bar ends each of the two entries. The key, the name and the detail hold one bar each, so
    // writing them unescaped would give 5.
    EXPECT_EQ(std::count(stored.begin(), stored.end(), '|'), 2) << stored;

    // The loop left the fields of the older place behind, so the values are set again before the
    // saved record is checked. Longitude is still 8.3 from that lookup.
    m_Service->lookupKey = Managed(key);
    m_Service->placeName = Managed(name);
    m_Service->placeDetail = Managed(detail);
    m_Service->latitude = 47.05f;
    m_Service->SaveLocation();
    m_Service->ClearPlace();
    m_Service->RestoreSavedLocation();
    EXPECT_EQ(Utf8(m_Service->placeName), name);
    EXPECT_EQ(Utf8(m_Service->placeDetail), detail);
    EXPECT_FLOAT_EQ(m_Service->latitude, 47.05f);
    EXPECT_EQ(SourceText(), Utf8(app_scripts::kLocationSourceSaved));
}

TEST_F(OnlineLocationServiceTest, RecordsWrittenBeforeEscapingStillRead)
{
    // Plain records as they were always written, a percent sign among the names.
    PlayerPrefs::SetString(String::FromUtf16(app_scripts::kPlaceHistoryPrefKey),
                           Managed("k%1~8.3~47.05~100% Lucerne~Centre %7|"));
    // The fields are name, detail, longitude 8.5, latitude 47.2 and the point 1, 2, 3. None of the
    // percent signs in these two records has two hex digits after it, and each must be read back
    // as it stands.
    PlayerPrefs::SetString(String::FromUtf16(app_scripts::kSavedLocationPrefKey),
                           Managed("Zug 5%~Lake~8.5~47.2~1~2~3~"));
    World().Step();
    m_Service->lookupKey = Managed("k%1");
    ASSERT_TRUE(Run(m_Service->LocateByNetwork()));
    EXPECT_TRUE(m_Service->hasLocation);
    EXPECT_EQ(Utf8(m_Service->placeName), "100% Lucerne");
    EXPECT_EQ(Utf8(m_Service->placeDetail), "Centre %7");
    // No request went out, so the key "k%1" matched its entry unchanged.
    EXPECT_TRUE(m_Server.Requests().empty());

    m_Service->RestoreSavedLocation();
    EXPECT_EQ(Utf8(m_Service->placeName), "Zug 5%");
    EXPECT_EQ(Utf8(m_Service->placeDetail), "Lake");
    EXPECT_FLOAT_EQ(m_Service->longitude, 8.5f);
    // The last number of the record is the point's z, so reading it right shows that no field
    // before it was shifted.
    EXPECT_FLOAT_EQ(m_Settings->savedLocationZ, 3.0f);
}

TEST_F(OnlineLocationServiceTest, ShortRecordsAndUnparsableNumbersLetTheSequenceGoOn)
{
    LogCapture capture;
    // An emptied entry, a short one and one with numbers that do not parse.
    PlayerPrefs::SetString(String::FromUtf16(app_scripts::kPlaceHistoryPrefKey),
                           Managed("|k~1|k~east~north~P~D"));
    // Two numbers follow the names, where a full record has five.
    PlayerPrefs::SetString(String::FromUtf16(app_scripts::kSavedLocationPrefKey), Managed("Old~Place~1~2~"));
    // The latitude does not parse and the longitude does, which shows what becomes of each on its
    // own.
    m_Server.ServePrefix(replies::kNetworkLocatePath,
                         replies::Ok(replies::NetworkLocationReply("Net", "Work", "not a number", "8.5")));
    m_Server.ServePrefix(replies::kPlacePathPrefix, replies::Failing());
    m_Server.ServePrefix(replies::kFallbackPath, replies::Failing());
    World().Step();

    // The empty entry does not match an empty key; the unparsable one
    // matches "k" but gives no position, so the network is asked.
    m_Service->lookupKey = String::Empty();
    ASSERT_TRUE(Run(m_Service->LocateByNetwork()));
    EXPECT_EQ(m_Server.RequestCount("/geo/locate"), 1u);
    // An unparsable latitude reads as 0. With a longitude of 8.5 the position still counts as a
    // location.
    EXPECT_TRUE(m_Service->hasLocation);
    EXPECT_EQ(m_Service->latitude, 0.0f);
    EXPECT_EQ(m_Service->longitude, 8.5f);
    m_Service->hasLocation = false;
    m_Service->lookupKey = Managed("k");
    ASSERT_TRUE(Run(m_Service->LocateByNetwork()));
    // The count rises from 1 to 2, so the entry that matches "k" did not end the search for a
    // position.
    EXPECT_EQ(m_Server.RequestCount("/geo/locate"), 2u);
    EXPECT_EQ(Utf8(m_Service->placeName), "Net");
    // An ordinary key goes into the address unchanged.
    EXPECT_EQ(m_Server.Requests().back().target, "/geo/locate?key=k&format=json");

    // The short saved record is not used: the names are asked for.
    m_Service->RestoreSavedLocation();
    EXPECT_EQ(Utf8(m_Service->placeName), "");
    // Two reset lines are awaited: one for the failed place lookup and one for the failed fallback
    // it leads to.
    ASSERT_TRUE(StepUntilLogged(capture, app_scripts::kLogPlaceReset, 2));
    EXPECT_EQ(m_Server.RequestCount("/geo/nearby"), 1u);
}

TEST_F(OnlineLocationServiceTest, AReplyWithoutBracketsLeavesNoLocationAndClosesThePanel)
{
    LogCapture capture;
    m_Server.ServePrefix(replies::kNetworkLocatePath, replies::Ok("no brackets here"));
    World().Step();
    // Opened by hand so that closing it is a visible change, and the recorder below is created
    // before the routine so that it catches the animation.
    m_Service->panelOpen = true;
    sky_test::PlayRecorder recorder;
    ASSERT_TRUE(Run(m_Service->LocateByNetwork()));
    EXPECT_FALSE(m_Service->hasLocation);
    // Without usable data the lookup stays pending, unlike after a successful reply.
    EXPECT_TRUE(m_Service->lookupPending);
    EXPECT_EQ(capture.Count(Utf8(app_scripts::kLogNetworkLocateNoData).c_str()), 1);
    // A reply without a place must not take up a history slot.
    EXPECT_EQ(History()[0], "(null)");
    ASSERT_TRUE(StepUntil([&] { return !m_Service->panelOpen; }));
    // Closing the panel plays its closing state; the labels show no place.
    ASSERT_EQ(recorder.Played().size(), 1u);
    EXPECT_EQ(recorder.Played()[0].animator, "PlacePanel");
    EXPECT_EQ(recorder.Played()[0].hash, sky_test::PlayRecorder::Hash(app_scripts::kLocationAnimStateB));
    EXPECT_EQ(Utf8(m_PlaceText->get_text()), "");
    EXPECT_EQ(Utf8(m_RegionText->get_text()), "");
}

TEST_F(OnlineLocationServiceTest, FetchLookupKeyDropsTheFirstCharacter)
{
    struct Case
    {
        LoopbackHttpResponse reply;
        const char* key;
    };
    // A good reply, an empty one and a failed request. Dropping the first character has to cope
    // with a text that has none.
    const Case cases[] = {
        {replies::Ok(replies::AddressKeyReply("203.0.113.7")), "203.0.113.7"},
        {replies::Ok(""), ""},
        {replies::Failing(), ""},
    };
    World().Step();
    for (const Case& c : cases)
    {
        m_Server.Serve(replies::kAddressKeyPath, c.reply);
        // Set to a known text, so that the cases expecting an empty key show that the old key was
        // replaced and not just left alone.
        m_Service->lookupKey = Managed("before");
        ASSERT_TRUE(Run(m_Service->FetchLookupKey()));
        EXPECT_EQ(Utf8(m_Service->lookupKey), c.key);
    }
}

TEST_F(OnlineLocationServiceTest, LookLongitudeHasTheOppositeSignOfTheAzimuth)
{
    // Moved before the step, because the look angles are worked out during the frame. The position
    // has three different non-zero parts, so swapped axes would show.
    m_LookSource->get_transform()->set_position(OrvexEngine::Vector3(1.0f, 2.0f, 3.0f));
    World().Step();
    const OrvexEngine::Vector2 angles =
        app_scripts::SkyDirectionToAngles(m_Probe->get_transform()->get_localPosition());
    // With an azimuth of 0 the sign comparison at the end would prove nothing.
    ASSERT_NE(angles.y, 0.0f);
    EXPECT_EQ(m_Service->lookElevation, angles.x);
    EXPECT_EQ(m_Service->lookAzimuth, angles.y);
    // The factor is 180 divided by pi, from radians to degrees. The comparison is exact because
    // the service is expected to compute the same float product.
    EXPECT_EQ(m_Service->lookLatitude, angles.x * 57.295776f);
    EXPECT_EQ(m_Service->lookLongitude, angles.y * -57.295776f);
    EXPECT_LT(m_Service->lookLongitude * m_Service->lookAzimuth, 0.0f);
}
TEST_F(OnlineLocationServiceTest, OneStatusElementFallsBackAndTwoAreParsedAsAPlace)
{
    struct Case
    {
        int statusCount;
        const char* name;
        const char* detail;
        int count1;
        int count2;
    };
    // One status element sends the lookup to the fallback, so the names come from the fallback
    // reply and both counters rise. With two elements or none the first reply is taken as a place,
    // and the second counter stays at 0.
    const Case cases[] = {
        {1, "Kriens", "Lucerne", 1, 1},
        {2, "Lucerne", "Seestrasse", 1, 0},
        {0, "Lucerne", "Seestrasse", 1, 0},
    };
    m_Server.ServePrefix(replies::kFallbackPath,
                         replies::Ok(replies::FallbackPlaceReply(0, "Kriens", "Lucerne")));
    World().Step();
    for (const Case& c : cases)
    {
        LogCapture capture;
        // The counters add up over lookups, so they go back to 0 before each case.
        m_Settings->requestCount1 = 0;
        m_Settings->requestCount2 = 0;
        replies::PlaceNames names = Lucerne();
        names.statusCount = c.statusCount;
        ServePlace(names);
        ASSERT_TRUE(Run(m_Service->LookUpPlaceName(0, 47.05f, 8.3f)));
        ASSERT_TRUE(StepUntilLogged(capture, app_scripts::kLogPlaceResultPrefix));
        EXPECT_EQ(Utf8(m_Service->placeName), c.name) << c.statusCount;
        EXPECT_EQ(Utf8(m_Service->placeDetail), c.detail) << c.statusCount;
        EXPECT_EQ(m_Settings->requestCount1, c.count1) << c.statusCount;
        EXPECT_EQ(m_Settings->requestCount2, c.count2) << c.statusCount;
        // One reset line is logged when the fallback is used and none otherwise, which is the same
        // number as the second counter.
        EXPECT_EQ(capture.Count(Utf8(app_scripts::kLogPlaceReset).c_str()), c.count2) << c.statusCount;
    }
    // Save was 0: nothing stored.
    EXPECT_FALSE(PlayerPrefs::HasKey(String::FromUtf16(app_scripts::kSavedLocationPrefKey)));
}

TEST_F(OnlineLocationServiceTest, TheDetailIsTheFirstNonEmptyAddressPart)
{
    struct Case
    {
        replies::PlaceNames names;
        const char* detail;
    };
    // Street and suburb are present but empty, so the district, the third part, must be chosen
    // ahead of the country.
    replies::PlaceNames third;
    third.locality = "Horw";
    third.street = "";
    third.suburb = "";
    third.district = "Winkel";
    third.country = "Switzerland";
    // Here the earlier parts are not set at all, as opposed to being empty, and the search has to
    // pass over them to the state.
    replies::PlaceNames missingFirst;
    missingFirst.locality = "Horw";
    missingFirst.state = "Lucerne";
    replies::PlaceNames none;
    const Case cases[] = {{third, "Winkel"}, {missingFirst, "Lucerne"}, {none, ""}};
    World().Step();
    for (const Case& c : cases)
    {
        LogCapture capture;
        ServePlace(c.names);
        m_Service->latitude = 47.0f;
        m_Service->longitude = 8.25f;
        ASSERT_TRUE(Run(m_Service->LookUpPlaceName(1, 47.0f, 8.25f)));
        EXPECT_EQ(Utf8(m_Service->placeDetail), c.detail);
        EXPECT_EQ(Utf8(m_Service->placeName), c.names.locality.value_or(""));
    }
    // Read after the last case, whose reply sets no parts. Part 3 still holds the district of the
    // first case and part 5 the state of the second: a missing element leaves the old value, while
    // the empty street did write "". The details checked above did not pick up such leftovers.
    EXPECT_EQ(Utf8(m_Service->addressPart3), "Winkel");
    EXPECT_EQ(Utf8(m_Service->addressPart5), "Lucerne");
    EXPECT_EQ(Utf8(m_Service->addressPart6), "Switzerland");
    EXPECT_EQ(Utf8(m_Service->addressPart1), "");
    // The last case overwrote the record with empty names, so it begins with two bare tildes.
    // Longitude 8.25 comes before latitude 47, and the point is 0 because nothing here placed the
    // marker.
    EXPECT_EQ(Utf8(PlayerPrefs::GetString(String::FromUtf16(app_scripts::kSavedLocationPrefKey))),
              "~~8.25~47~0~0~0~");
    EXPECT_EQ(m_Server.RequestCount("/geo/place/47/8.25/names.xml"), 3u);
}

TEST_F(OnlineLocationServiceTest, FailedLookupsEndInTheFallbackAndAFailedFallbackResetsThePlace)
{
    struct Case
    {
        const char* label;
        LoopbackHttpResponse reply;
    };
    // Each reply is used for the main lookup and for the fallback. The last two start out as XML
    // but are not well formed, since a document has one root element and no text after it.
    const Case cases[] = {
        {"error", replies::Failing(503)},
        {"not XML", replies::Ok("Service busy")},
        {"empty", replies::Ok("")},
        {"two roots", replies::Ok("<a/><b/>")},
        {"text after the root", replies::Ok("<r>x</r>tail")},
    };
    World().Step();
    for (const Case& c : cases)
    {
        LogCapture capture;
        m_Server.ServePrefix(replies::kPlacePathPrefix, c.reply);
        m_Server.ServePrefix(replies::kFallbackPath, c.reply);
        // The server's list keeps growing over the cases, so each case looks at the requests after
        // this index.
        const size_t before = m_Server.Requests().size();
        // Old names are put in so that the reset to empty texts can be seen.
        m_Service->placeName = Managed("old name");
        m_Service->placeDetail = Managed("old detail");
        // The fallback asks for the component's position, which the
        // sequence passes to the main lookup too.
        m_Service->latitude = 1.5f;
        m_Service->longitude = -2.25f;
        ASSERT_TRUE(Run(m_Service->LookUpPlaceName(1, 1.5f, -2.25f)));
        ASSERT_TRUE(StepUntilLogged(capture, app_scripts::kLogPlaceReset, 2)) << c.label;
        // Runs on for 30 frames before the exact counts are checked, so that a fallback that
        // started yet another lookup would be caught.
        World().Step(30);
        EXPECT_EQ(capture.Count(Utf8(app_scripts::kLogPlaceReset).c_str()), 2) << c.label;
        EXPECT_EQ(capture.Count(Utf8(app_scripts::kLogPlaceLookupFallback).c_str()), 1) << c.label;
        EXPECT_EQ(Utf8(m_Service->placeName), "") << c.label;
        EXPECT_EQ(Utf8(m_Service->placeDetail), "") << c.label;
        const std::vector<LoopbackHttpRequest> sent = m_Server.Requests();
        ASSERT_EQ(sent.size(), before + 2) << c.label;
        // The main lookup comes first and the fallback second, both with the same position; the
        // floats are written without trailing zeros.
        EXPECT_EQ(sent[before].target, "/geo/place/1.5/-2.25/names.xml") << c.label;
        EXPECT_EQ(sent[before + 1].target, "/geo/nearby?lat=1.5&lng=-2.25&style=full") << c.label;
    }
    // Saving was asked for with the 1 passed above, but no lookup succeeded, so nothing may be
    // stored.
    EXPECT_FALSE(PlayerPrefs::HasKey(String::FromUtf16(app_scripts::kSavedLocationPrefKey)));
}

TEST_F(OnlineLocationServiceTest, TheViewedPlaceLeavesTheCountersAndTheSavedPlaceAlone)
{
    LogCapture capture;
    replies::PlaceNames names = Lucerne();
    ServePlace(names);
    // Moved before the step, so that the look angles used by the lookup belong to this position.
    m_LookSource->get_transform()->set_position(OrvexEngine::Vector3(0.0f, 4.0f, 0.0f));
    World().Step();
    ASSERT_TRUE(Run(m_Service->LookUpViewedPlace()));
    EXPECT_EQ(Utf8(m_Service->placeName), "Lucerne");
    EXPECT_EQ(Utf8(m_Service->placeDetail), "Seestrasse");
    EXPECT_EQ(m_Settings->requestCount1, 0);
    EXPECT_EQ(m_Settings->requestCount2, 0);
    EXPECT_FALSE(PlayerPrefs::HasKey(String::FromUtf16(app_scripts::kSavedLocationPrefKey)));
    const std::vector<LoopbackHttpRequest> sent = m_Server.Requests();
    ASSERT_EQ(sent.size(), 1u);
    // Built from the angles the service computed in the frame. The zoom query sets this request
    // apart from the main lookup, which has none.
    const std::string expected = "/geo/place/" + Utf8(zembla::SingleToString(m_Service->lookLatitude)) + "/" +
                                 Utf8(zembla::SingleToString(m_Service->lookLongitude)) + "/names.xml?zoom=6";
    EXPECT_EQ(sent[0].target, expected);

    // One status element ends the viewed lookup with empty names, no fallback.
    names.statusCount = 1;
    ServePlace(names);
    ASSERT_TRUE(Run(m_Service->LookUpViewedPlace()));
    EXPECT_EQ(Utf8(m_Service->placeName), "");
    // One request from each of the two runs; a fallback would have made it three.
    EXPECT_EQ(m_Server.Requests().size(), 2u);
}

TEST_F(OnlineLocationServiceTest, WithoutReachabilityNoRequestIsMade)
{
    LogCapture capture;
    // The check for reachability is expected ahead of any other work: the routines end by
    // themselves, each logs one line, and the old name is not even cleared.
    m_Scenario->SetReachability(ios::Reachability::kNone);
    ServePlace(Lucerne());
    World().Step();
    m_Service->placeName = Managed("kept");
    ASSERT_TRUE(Run(m_Service->LookUpPlaceName(1, 1.0f, 2.0f)));
    ASSERT_TRUE(Run(m_Service->LookUpPlaceNameFallback(1, 1.0f, 2.0f)));
    ASSERT_TRUE(Run(m_Service->LookUpViewedPlace()));
    EXPECT_EQ(capture.Count(Utf8(app_scripts::kLogNoInternet).c_str()), 3);
    EXPECT_EQ(Utf8(m_Service->placeName), "kept");
    EXPECT_TRUE(m_Server.Requests().empty());
}

TEST_F(OnlineLocationServiceTest, AStarListOfNLinesGivesNMinusOnePositions)
{
    // Adds a line with two numbers and a last line to the three full ones, which makes five lines.
    // The break is a carriage return and a line feed.
    m_Server.Serve(replies::kStarListPath, replies::Ok(replies::StarListReply(3) + "7~8\r\n9~10~11"));
    World().Step();
    m_Service->lookupKey = Managed("k");
    ASSERT_TRUE(Run(m_Service->LoadStarPositions()));
    EXPECT_TRUE(m_Service->starsLoaded);
    // Loading the list empties the lookup key, so a caller that still needs the key has to set it
    // again.
    EXPECT_EQ(Utf8(m_Service->lookupKey), "");
    ASSERT_EQ(m_Service->starLines->Length(), 5);
    ASSERT_EQ(m_Service->starPositions->Length(), 4);
    // Five lines give four positions. The fourth line, "7~8", is one number short and stays at
    // zero; the last line, "9~10~11", gets no position although it is complete.
    const OrvexEngine::Vector3 expected[] = {
        {0.5f, 0.0f, 1000.0f}, {1.5f, -1.0f, 1001.0f}, {2.5f, -2.0f, 1002.0f}, {0.0f, 0.0f, 0.0f}};
    for (int32_t i = 0; i < 4; ++i)
    {
        const OrvexEngine::Vector3 position = m_Service->starPositions->Data()[i];
        EXPECT_EQ(position.x, expected[i].x) << i;
        EXPECT_EQ(position.y, expected[i].y) << i;
        EXPECT_EQ(position.z, expected[i].z) << i;
    }

    // A failed list changes nothing.
    m_Server.Serve(replies::kStarListPath, replies::Failing());
    // Cleared first, so that a failed load that set it anyway would be noticed.
    m_Service->starsLoaded = false;
    ASSERT_TRUE(Run(m_Service->LoadStarPositions()));
    EXPECT_FALSE(m_Service->starsLoaded);
    EXPECT_EQ(m_Service->starPositions->Length(), 4);
}

TEST_F(OnlineLocationServiceTest, ThePointReportAndTheProbeReachTheirServices)
{
    LogCapture capture;
    m_Server.Serve(replies::kProbePath, replies::Ok("probe ok"));
    m_Server.Serve(replies::kPointReportPath, replies::Ok(""));
    World().Step();
    // A fraction, a negative whole number and another fraction: the address must show -2.0 as "-2"
    // and keep the decimals of the others.
    m_Settings->savedLocationX = 1.25f;
    m_Settings->savedLocationY = -2.0f;
    m_Settings->savedLocationZ = 3.5f;
    ASSERT_TRUE(Run(m_Service->ReportLocationPoint()));
    m_Service->placeName = Managed("cleared");
    // Set to the opposite of what the probe leaves behind, as is the name above it, so that both
    // changes can be seen.
    m_Service->lookupPending = false;
    ASSERT_TRUE(Run(m_Service->ProbeLookupService()));
    EXPECT_TRUE(m_Service->lookupPending);
    EXPECT_EQ(Utf8(m_Service->placeName), "");
    EXPECT_EQ(capture.Count("probe ok"), 1);
    m_Server.Serve(replies::kProbePath, replies::Failing());
    ASSERT_TRUE(Run(m_Service->ProbeLookupService()));
    // On failure the log line is the prefix followed by the type name of the request object.
    EXPECT_EQ(capture.Count((Utf8(app_scripts::kLogProbeFailed) + "OrvexEngine.WWW").c_str()), 1);
    const std::vector<LoopbackHttpRequest> sent = m_Server.Requests();
    // One point report and two probes; the failed probe reached the server too.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].target, "/sky/point?x=1.25&y=-2&z=3.5");
    EXPECT_EQ(sent[1].target, "/geo/probe");
}

// The values the scripts read from the loopback replies, cross-checked with
// Python's minidom.
TEST(SkyServiceReplies, ElementValuesMatchPythonsMinidom)
{
    // Checks that the interpreter runs and has the module, so that a machine without them skips
    // the test instead of failing it.
    if (std::system("python3 -c 'import xml.dom.minidom' > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no python3";
    replies::PlaceNames names;
    // The same letter is written as a numeric reference here and as UTF-8 bytes in the county, and
    // the suburb uses CDATA with angle brackets inside. All three have to come out as plain text.
    names.locality = "Z&#252;rich &amp; Co";
    names.street = "";
    names.suburb = "<![CDATA[Kreis <1>]]>";
    names.county = "Z\xC3\xBCrich";
    // The last document has a nested element, an empty one and one with plain text, to cover an
    // element whose first child is another element or is missing.
    const std::string documents[] = {
        replies::PlaceReply(names),
        replies::PlaceReply(replies::PlaceNames{2, "Lucerne", "Seestrasse", std::nullopt, std::nullopt,
                                                std::nullopt, std::nullopt, "Switzerland"}),
        replies::FallbackPlaceReply(1, "Kriens", "Lucerne"),
        "<r><s><x>nested</x></s><s/><s>tail</s></r>",
    };
    int index = 0;
    for (const std::string& text : documents)
    {
        Ref<zembla::XmlDocument> document = zembla::New<zembla::XmlDocument>();
        document->LoadXml(Managed(text));
        // The process id and the index keep the files of test runs going on at the same time, and
        // of the four documents, apart.
        const std::string base = (std::filesystem::temp_directory_path() /
                                  ("sky-xml-" + std::to_string(::getpid()) + "-" + std::to_string(index++)))
                                     .string();
        {
            // The inner block ends before the command runs, so both streams are flushed and closed
            // by then. The reply is opened as binary so that its bytes reach Python unchanged.
            std::ofstream reply(base + ".xml", std::ios::binary);
            reply << text;
            std::ofstream values(base + ".txt");
            Ref<zembla::XmlNodeList> all = document->GetElementsByTagName(Managed("*"));
            for (int32_t i = 0; i < all->get_Count(); ++i)
            {
                Ref<zembla::XmlNode> child = all->Item(i)->get_FirstChild();
                // One mark per case: "-" for an element without children, "=" for a first child
                // that has no value, such as another element, and otherwise the value in hex. In
                // the last document the root gives "=", the empty element "-" and "tail" gives
                // 7461696c.
                std::string value = child.IsNull() ? "-" : child->get_Value().IsNull() ? "=" : "";
                if (!child.IsNull() && !child->get_Value().IsNull())
                {
                    static constexpr char kHex[] = "0123456789abcdef";
                    // Hex keeps spaces, line breaks and non-ASCII bytes out of the line format.
                    // The cast matters for the high digit: where char is signed, a byte such as
                    // 0xC3 is negative, and shifting it would give a negative index.
                    for (const char byte : child->get_Value()->ToUtf8())
                        value += {kHex[static_cast<unsigned char>(byte) >> 4], kHex[byte & 15]};
                    // An empty value would leave the line without its second field, so it is
                    // written as two quotes.
                    if (value.empty())
                        value = "''";
                }
                values << all->Item(i)->get_Name()->ToUtf8() << ' ' << value << '\n';
            }
        }
        const std::string command = std::string("python3 ") + ORVEX_SCRIPT_SOURCE_DIR +
                                    "/tests/xml_values_check.py " + base + ".xml " + base + ".txt";
        // The script reads both files, and an exit status of 0 counts as agreement; on failure the
        // whole command is printed.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::filesystem::remove(base + ".xml");
        std::filesystem::remove(base + ".txt");
    }
}
} // namespace
