#include "Platform/iOS/Foundation/MainQueue.h"
#include "Platform/Zembla/corlib/NumberText.h"
#include "Testing/LogCapture.h"
#include "Testing/LoopbackHttpServer.h"
#include "Testing/ScriptWorld/LocationScenario.h"
#include "Testing/SkyServiceReplies.h"
#include "managed/OrvexEngine/Input.h"
#include "managed/OrvexEngine/PlayerPrefs.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/sky/OnlineLocationService.h"
#include "scripts/sky/SettingsScreen.h"
#include "scripts/sky/SkyAngleMath.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/SkyServices.h"
#include "scripts/sky/tests/SkyTestScene.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace
{
using app_scripts::OnlineLocationService;
using app_scripts::SettingsScreen;
using OrvexEngine::PlayerPrefs;
using script_world::LocationScenario;
using zembla::Ref;
using zembla::String;
namespace replies = sky_replies;

std::string Utf8(std::u16string_view text) { return String::FromUtf16(text)->ToUtf8(); }
std::string Utf8(Ref<String> text) { return text.IsNull() ? std::string("(null)") : text->ToUtf8(); }
Ref<String> Managed(const std::string& text) { return String::FromUtf8(text); }

// Runs the routine on the owner to its end and then sets the flag.
Ref<zembla::IEnumerator> RunToEnd(OrvexEngine::MonoBehaviour* owner, Ref<zembla::IEnumerator> routine, bool* done)
{
    co_yield owner->StartCoroutine(routine);
    *done = true;
}

class OnlineLocationServiceTest : public sky_test::SkyWorldTest
{
protected:
    void SetUp() override
    {
        SkyWorldTest::SetUp();
        ASSERT_TRUE(m_Server.Start());
        const std::string root = m_Server.Url("");
        app_scripts::SetSkyServiceRoot(std::u16string(root.begin(), root.end()));
        m_Scenario = std::make_unique<LocationScenario>();

        m_Settings = World().AddScript<SettingsScreen>(World().NewObject("Settings"));
        m_Settings->locationSource = zembla::New<app_scripts::LocationSourceInfo>();
        OrvexEngine::GameObject* globe = World().NewObject("Globe");
        m_Probe = World().NewObject("LookProbe", globe);
        m_LookSource = World().NewObject("LookSource");
        m_Marker = World().NewObject("Marker");
        m_Service = World().AddScript<OnlineLocationService>(World().NewObject("Location"));
        m_Service->focusMarker = m_Marker->get_transform();
        m_Service->lookSource = m_LookSource->get_transform();
        m_Service->lookProbe = m_Probe->get_transform();
    }

    void TearDown() override
    {
        m_Scenario.reset();
        m_Server.Stop();
        app_scripts::SetSkyServiceRoot(app_scripts::kDefaultSkyServiceRoot);
        SkyWorldTest::TearDown();
    }

    // Frames (the location feed pumped, replies delivered) until the
    // condition holds; false after 20 s of real time.
    bool StepUntil(const std::function<bool()>& condition)
    {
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
        bool done = false;
        m_Service->StartCoroutine(RunToEnd(m_Service, routine, &done));
        return StepUntil([&] { return done; });
    }

    // Lets the lookups that a routine started without waiting finish: steps
    // until the log shows the line that many times.
    bool StepUntilLogged(const LogCapture& capture, std::u16string_view line, int count = 1)
    {
        const std::string text = Utf8(line);
        return StepUntil([&] { return capture.Count(text.c_str()) >= count; });
    }

    std::vector<std::string> History()
    {
        std::vector<std::string> entries;
        for (int32_t i = 0; i < m_Service->history->Length(); ++i)
            entries.push_back(Utf8(m_Service->history->Data()[i]));
        return entries;
    }

    std::string SourceText() { return Utf8(m_Settings->locationSource->text); }

    void ServePlace(const replies::PlaceNames& names)
    {
        m_Server.ServePrefix(replies::kPlacePathPrefix, replies::Ok(replies::PlaceReply(names)));
    }

    static replies::PlaceNames Lucerne()
    {
        replies::PlaceNames names;
        names.locality = "Lucerne";
        names.street = "Seestrasse";
        names.country = "Switzerland";
        return names;
    }

    LoopbackHttpServer m_Server;
    std::unique_ptr<LocationScenario> m_Scenario;
    SettingsScreen* m_Settings = nullptr;
    OnlineLocationService* m_Service = nullptr;
    OrvexEngine::GameObject* m_Probe = nullptr;
    OrvexEngine::GameObject* m_LookSource = nullptr;
    OrvexEngine::GameObject* m_Marker = nullptr;
};

TEST_F(OnlineLocationServiceTest, WithLocationDisabledTheSequenceGoesStraightToTheNetwork)
{
    LogCapture capture;
    m_Scenario->SetEnabledByUser(false);
    m_Server.ServePrefix(replies::kNetworkLocatePath,
                         replies::Ok(replies::NetworkLocationReply("Lucerne", "Central Switzerland", "47.05", "8.3")));
    World().Step();
    m_Service->lookupKey = Managed("key 7/1&x");
    ASSERT_TRUE(Run(m_Service->LocateDevice()));

    EXPECT_EQ(capture.Count(Utf8(app_scripts::kLogLocationDisabled).c_str()), 1);
    EXPECT_EQ(capture.Count(Utf8(app_scripts::kLogNetworkLocate).c_str()), 1);
    EXPECT_TRUE(m_Service->hasLocation);
    EXPECT_TRUE(m_Service->locatedByNetwork);
    EXPECT_FALSE(m_Service->locatedByDevice);
    EXPECT_FALSE(m_Service->lookupPending);
    EXPECT_EQ(Utf8(m_Service->placeName), "Lucerne");
    EXPECT_EQ(Utf8(m_Service->placeDetail), "Central Switzerland");
    EXPECT_FLOAT_EQ(m_Service->latitude, 47.05f);
    EXPECT_FLOAT_EQ(m_Service->longitude, 8.3f);
    EXPECT_EQ(SourceText(), Utf8(app_scripts::kLocationSourceNetwork));
    EXPECT_EQ(m_Scenario->Deliveries(), 0);

    // The key is outside text: it reaches the service percent-encoded.
    const std::vector<LoopbackHttpRequest> sent = m_Server.Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].target, "/geo/locate?key=key%207%2F1%26x&format=json");

    const OrvexEngine::Vector3 marker = m_Marker->get_transform()->get_position();
    const OrvexEngine::Vector3 expected = app_scripts::SkyAnglesToDirection(47.05f, 8.3f, 4.0f);
    EXPECT_FLOAT_EQ(marker.x, expected.x);
    EXPECT_FLOAT_EQ(marker.y, expected.y);
    EXPECT_FLOAT_EQ(marker.z, expected.z);
    EXPECT_EQ(History()[0], "key 7/1&x|8.3|47.05|Lucerne|Central Switzerland");
}

TEST_F(OnlineLocationServiceTest, AServiceStuckInitializingGivesUpAfterTenWaitsOfOneSecond)
{
    m_Scenario->SetOutcome(LocationScenario::Outcome::kStaysInitializing);
    m_Server.ServePrefix(replies::kNetworkLocatePath, replies::Failing());
    World().Step();
    const double started = World().Frames() * World().FrameSeconds();
    bool done = false;
    m_Service->StartCoroutine(RunToEnd(m_Service, m_Service->LocateWithService(), &done));
    ASSERT_TRUE(StepUntil([&] { return done; }));
    const double waited = World().Frames() * World().FrameSeconds() - started;
    // Ten one-second waits, then 0.1 s after stopping the service.
    EXPECT_GE(waited, 10.1);
    EXPECT_LT(waited, 10.4);
    EXPECT_FALSE(m_Service->hasLocation);
    EXPECT_EQ(OrvexEngine::Input::get_locationService()->get_status(), OrvexEngine::LocationServiceStatus::Stopped);
}

TEST_F(OnlineLocationServiceTest, AFixAtZeroZeroIsNoFixAndTheNetworkIsAsked)
{
    LogCapture capture;
    m_Scenario->SetFix(0.0, 0.0, 12.0);
    m_Server.ServePrefix(replies::kNetworkLocatePath, replies::Failing());
    World().Step();
    m_Service->panelOpen = true;
    ASSERT_TRUE(Run(m_Service->LocateDevice()));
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
    m_Scenario->SetFix(47.05, 8.3, 436.0);
    World().Step();
    ASSERT_TRUE(Run(m_Service->LocateDevice()));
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
    EXPECT_EQ(Utf8(PlayerPrefs::GetString(String::FromUtf16(app_scripts::kSavedLocationPrefKey))),
              "Lucerne|Seestrasse|" + Utf8(zembla::SingleToString(8.3f)) + "|" +
                  Utf8(zembla::SingleToString(47.05f)) + "|" + Utf8(zembla::SingleToString(point.x)) + "|" +
                  Utf8(zembla::SingleToString(point.y)) + "|" + Utf8(zembla::SingleToString(point.z)) + "|");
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
    EXPECT_EQ(m_Server.Requests().size(), placeRequests);
    EXPECT_EQ(m_Settings->requestCount1, 1);
}

TEST_F(OnlineLocationServiceTest, AHistoryHitNeedsNoRequestAndIsMovedFirstWithoutADuplicate)
{
    PlayerPrefs::SetString(String::FromUtf16(app_scripts::kPlaceHistoryPrefKey),
                           Managed("other|1|2|Elsewhere|There;k1|8.3|47.05|Lucerne|Centre;"));
    World().Step();
    m_Service->lookupKey = Managed("k1");
    ASSERT_TRUE(Run(m_Service->LocateByNetwork()));
    EXPECT_TRUE(m_Service->hasLocation);
    EXPECT_FALSE(m_Service->locatedByNetwork);
    EXPECT_FALSE(m_Service->locatedByDevice);
    EXPECT_EQ(Utf8(m_Service->placeName), "Lucerne");
    EXPECT_EQ(Utf8(m_Service->placeDetail), "Centre");
    EXPECT_FLOAT_EQ(m_Service->longitude, 8.3f);
    EXPECT_FLOAT_EQ(m_Service->latitude, 47.05f);
    EXPECT_EQ(SourceText(), Utf8(app_scripts::kLocationSourceHistory));
    EXPECT_TRUE(m_Server.Requests().empty());
    const std::vector<std::string> history = History();
    EXPECT_EQ(history[0], "k1|8.3|47.05|Lucerne|Centre");
    EXPECT_EQ(history[1], "other|1|2|Elsewhere|There");
    for (size_t i = 2; i < history.size(); ++i)
        EXPECT_EQ(history[i], "(null)") << i;
    EXPECT_EQ(Utf8(PlayerPrefs::GetString(String::FromUtf16(app_scripts::kPlaceHistoryPrefKey))),
              "k1|8.3|47.05|Lucerne|Centre;other|1|2|Elsewhere|There;");
}

TEST_F(OnlineLocationServiceTest, TenFullEntriesKeepTheNineNewestAfterAnAddition)
{
    World().Step();
    Ref<zembla::Array<Ref<String>>> entries = zembla::Array<Ref<String>>::New(10);
    for (int32_t i = 0; i < 10; ++i)
        entries->Data()[i] = Managed("k" + std::to_string(i) + "|1|2|P" + std::to_string(i) + "|D");
    m_Service->history = entries;
    m_Service->lookupKey = Managed("new");
    m_Service->placeName = Managed("N");
    m_Service->placeDetail = Managed("D");
    m_Service->AddToHistory();
    const std::vector<std::string> history = History();
    ASSERT_EQ(history.size(), 10u);
    EXPECT_EQ(history[0], "new|0|0|N|D");
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(history[static_cast<size_t>(i)], "k" + std::to_string(i - 1) + "|1|2|P" + std::to_string(i - 1) + "|D");
}

TEST_F(OnlineLocationServiceTest, RecordsSavedAndReloadedLocateByHistoryWithTheSamePlace)
{
    World().Step();
    m_Service->lookupKey = Managed("key-42");
    m_Service->placeName = Managed("Kriens");
    m_Service->placeDetail = Managed("Lucerne, CH");
    m_Service->longitude = 8.2799997f;
    m_Service->latitude = -47.125f;
    m_Service->AddToHistory();
    m_Service->SaveLocation();

    m_Service->ClearPlace();
    m_Service->history = nullptr;
    m_Service->LoadHistory();
    ASSERT_TRUE(Run(m_Service->LocateByNetwork()));
    EXPECT_TRUE(m_Service->hasLocation);
    EXPECT_EQ(Utf8(m_Service->placeName), "Kriens");
    EXPECT_EQ(Utf8(m_Service->placeDetail), "Lucerne, CH");
    EXPECT_EQ(m_Service->longitude, 8.2799997f);
    EXPECT_EQ(m_Service->latitude, -47.125f);
    EXPECT_EQ(History()[0], "key-42|8.28|-47.125|Kriens|Lucerne, CH");
    EXPECT_EQ(History()[1], "(null)");

    m_Service->ClearPlace();
    m_Settings->savedLocationX = 9.0f;
    m_Service->RestoreSavedLocation();
    EXPECT_EQ(Utf8(m_Service->placeName), "Kriens");
    EXPECT_EQ(Utf8(m_Service->placeDetail), "Lucerne, CH");
    EXPECT_EQ(m_Service->longitude, 8.2799997f);
    EXPECT_EQ(m_Service->latitude, -47.125f);
    EXPECT_EQ(m_Settings->savedLocationX, 0.0f);
    EXPECT_TRUE(m_Server.Requests().empty());
}

TEST_F(OnlineLocationServiceTest, ShortRecordsAndUnparsableNumbersLetTheSequenceGoOn)
{
    LogCapture capture;
    // An emptied entry, a short one and one with numbers that do not parse.
    PlayerPrefs::SetString(String::FromUtf16(app_scripts::kPlaceHistoryPrefKey), Managed(";k|1;k|east|north|P|D"));
    PlayerPrefs::SetString(String::FromUtf16(app_scripts::kSavedLocationPrefKey), Managed("Old|Place|1|2|"));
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
    EXPECT_TRUE(m_Service->hasLocation);
    EXPECT_EQ(m_Service->latitude, 0.0f);
    EXPECT_EQ(m_Service->longitude, 8.5f);
    m_Service->hasLocation = false;
    m_Service->lookupKey = Managed("k");
    ASSERT_TRUE(Run(m_Service->LocateByNetwork()));
    EXPECT_EQ(m_Server.RequestCount("/geo/locate"), 2u);
    EXPECT_EQ(Utf8(m_Service->placeName), "Net");

    // The short saved record is not used: the names are asked for.
    m_Service->RestoreSavedLocation();
    EXPECT_EQ(Utf8(m_Service->placeName), "");
    ASSERT_TRUE(StepUntilLogged(capture, app_scripts::kLogPlaceReset, 2));
    EXPECT_EQ(m_Server.RequestCount("/geo/nearby"), 1u);
}

TEST_F(OnlineLocationServiceTest, AReplyWithoutBracketsLeavesNoLocationAndClosesThePanel)
{
    LogCapture capture;
    m_Server.ServePrefix(replies::kNetworkLocatePath, replies::Ok("no brackets here"));
    World().Step();
    m_Service->panelOpen = true;
    ASSERT_TRUE(Run(m_Service->LocateByNetwork()));
    EXPECT_FALSE(m_Service->hasLocation);
    EXPECT_TRUE(m_Service->lookupPending);
    EXPECT_EQ(capture.Count(Utf8(app_scripts::kLogNetworkLocateNoData).c_str()), 1);
    EXPECT_EQ(History()[0], "(null)");
    ASSERT_TRUE(StepUntil([&] { return !m_Service->panelOpen; }));
}

TEST_F(OnlineLocationServiceTest, FetchLookupKeyDropsTheFirstCharacter)
{
    struct Case
    {
        LoopbackHttpResponse reply;
        const char* key;
    };
    const Case cases[] = {
        {replies::Ok(replies::AddressKeyReply("203.0.113.7")), "203.0.113.7"},
        {replies::Ok(""), ""},
        {replies::Failing(), ""},
    };
    World().Step();
    for (const Case& c : cases)
    {
        m_Server.Serve(replies::kAddressKeyPath, c.reply);
        m_Service->lookupKey = Managed("before");
        ASSERT_TRUE(Run(m_Service->FetchLookupKey()));
        EXPECT_EQ(Utf8(m_Service->lookupKey), c.key);
    }
}

TEST_F(OnlineLocationServiceTest, LookLongitudeHasTheOppositeSignOfTheAzimuth)
{
    m_LookSource->get_transform()->set_position(OrvexEngine::Vector3(1.0f, 2.0f, 3.0f));
    World().Step();
    const OrvexEngine::Vector2 angles =
        app_scripts::SkyDirectionToAngles(m_Probe->get_transform()->get_localPosition());
    ASSERT_NE(angles.y, 0.0f);
    EXPECT_EQ(m_Service->lookElevation, angles.x);
    EXPECT_EQ(m_Service->lookAzimuth, angles.y);
    EXPECT_EQ(m_Service->lookLatitude, angles.x * 57.295776f);
    EXPECT_EQ(m_Service->lookLongitude, angles.y * -57.295776f);
    EXPECT_LT(m_Service->lookLongitude * m_Service->lookAzimuth, 0.0f);
}
} // namespace
