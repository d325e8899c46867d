#include "Platform/Zembla/tests/ScopedClock.h"
#include "Platform/iOS/Foundation/MainQueue.h"
#include "Testing/LogCapture.h"
#include "Testing/Sky/LoopbackHttpServer.h"
#include "Testing/Sky/SkyServiceReplies.h"
#include "managed/OrvexEngine/PlayerPrefs.h"
#include "scripts/sky/OnlineLocationService.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SettingsScreen.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/SkyServices.h"
#include "scripts/sky/TimeKeeper.h"
#include "scripts/sky/WebInfoUpdater.h"
#include "scripts/sky/tests/SkyTestScene.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

namespace
{
using app_scripts::WebInfoUpdater;
using OrvexEngine::PlayerPrefs;
using zembla::Ref;
using zembla::String;
namespace replies = sky_replies;

std::string Utf8(std::u16string_view text)
{
    return String::FromUtf16(text)->ToUtf8();
}
std::string Utf8(const Ref<String>& text)
{
    return text.IsNull() ? std::string("(null)") : text->ToUtf8();
}
Ref<String> Key()
{
    return String::FromUtf16(app_scripts::kWebInfoPrefKey);
}

// 2016-11-02 00:00:00 UTC.
constexpr int32_t kNow = 1478044800;

// The updater with the clock (not running: its time set by hand), the
// settings record, the place and the scene controller's three web texts,
// against the loopback server.
class WebInfoUpdaterTest : public sky_test::SkyWorldTest
{
protected:
    void SetUp() override
    {
        SkyWorldTest::SetUp();
        ASSERT_TRUE(m_Server.Start());
        const std::string root = m_Server.Url("");
        app_scripts::SetSkyServiceRoot(std::u16string(root.begin(), root.end()));
        m_Clock = Disabled<app_scripts::TimeKeeper>("Clock");
        SetNow(kNow);
        m_Settings = Disabled<app_scripts::SettingsScreen>("Settings");
        auto* place = Disabled<app_scripts::OnlineLocationService>("Location");
        place->latitude = 47.5f;
        place->longitude = -8.25f;
        auto* controller = Disabled<app_scripts::SceneController>("Controller");
        controller->webRefs = zembla::Array<Ref<text_kit::TextKitBase>>::New(3);
        for (Ref<text_kit::TextKitBase>& text : *controller->webRefs)
            text = sky_test::NewKitText(World(), "WebText");
        m_Updater = World().AddScript<WebInfoUpdater>(World().NewObject("WebInfo"));
    }

    void TearDown() override
    {
        m_Server.Stop();
        app_scripts::SetSkyServiceRoot(app_scripts::kDefaultSkyServiceRoot);
        SkyWorldTest::TearDown();
    }

    // A component whose own start-up stays off: only its fields serve here.
    template <class T> T* Disabled(const char* name)
    {
        T* component = World().AddScript<T>(World().NewObject(name));
        component->set_enabled(false);
        return component;
    }

    void SetNow(int32_t seconds)
    {
        m_Clock->unixSeconds = seconds;
        m_Clock->utcNow = m_Clock->UtcFromUnix(seconds);
    }

    // One request to its end; false after 20 s of real time.
    bool Fetch(const LogCapture& log, std::u16string_view endLine)
    {
        const std::string line = Utf8(endLine);
        const int before = log.Count(line.c_str());
        m_Updater->RequestUpdate();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (log.Count(line.c_str()) == before && !m_Updater->updateDone)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            World().Step();
            ios::RunMainLoopOnce(0.001);
        }
        return true;
    }

    void Serve(const replies::WebInfo& info)
    {
        m_Server.ServePrefix(replies::kWebInfoPath, replies::Ok(replies::WebInfoReply(info)));
    }

    // The scene controller's web text at the index.
    static std::string WebText(int32_t index)
    {
        return Utf8((*app_scripts::SceneController::instance->webRefs)[index]->get_text());
    }

    static replies::WebInfo Full() { return {"1478070000", "1478106000", "clear sky", "wind 3"}; }

    LoopbackHttpServer m_Server;
    app_scripts::TimeKeeper* m_Clock = nullptr;
    app_scripts::SettingsScreen* m_Settings = nullptr;
    WebInfoUpdater* m_Updater = nullptr;
};
} // namespace

TEST_F(WebInfoUpdaterTest, AReplyIsCountedShownAndCachedWithTheClocksSeconds)
{
    zembla::testing::ScopedTimeZone utc("UTC");
    Serve(Full());
    LogCapture log;
    ASSERT_TRUE(Fetch(log, app_scripts::kWebInfoErrorLog));
    EXPECT_TRUE(m_Updater->updateDone);
    EXPECT_EQ(log.Count(Utf8(app_scripts::kWebInfoStartLog).c_str()), 1);
    EXPECT_EQ(Utf8(m_Updater->firstTimeText), "1478070000");
    EXPECT_EQ(Utf8(m_Updater->secondTimeText), "1478106000");
    EXPECT_EQ(Utf8(m_Updater->infoText), "clear sky");
    EXPECT_EQ(Utf8(m_Updater->extraText), "wind 3");
    EXPECT_EQ(m_Settings->requestCount3, 1);
    EXPECT_EQ(Utf8(PlayerPrefs::GetString(Key())), "1478044800|1478070000|1478106000|clear sky");
    // The value after its label, and the two times as local clock times.
    EXPECT_EQ(WebText(0), "Now: clear sky");
    EXPECT_EQ(WebText(1), "7:00 (AM)");
    EXPECT_EQ(WebText(2), "5:00 (PM)");
    // The cached values come back on the 24-hour clock.
    m_Settings->use24HourClock = 1;
    m_Updater->LoadCache();
    EXPECT_EQ(WebText(1), "07:00");
    EXPECT_EQ(WebText(2), "17:00");

    const std::vector<LoopbackHttpRequest> sent = m_Server.Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].target, "/sky/info?lat=47.5&lon=-8.25&format=json");

    // The count goes on with every reply.
    ASSERT_TRUE(Fetch(log, app_scripts::kWebInfoErrorLog));
    EXPECT_EQ(m_Settings->requestCount3, 2);
}

TEST_F(WebInfoUpdaterTest, AFailedRequestLogsTheFixedLineAndKeepsTheValuesAndTheCache)
{
    Serve(Full());
    LogCapture log;
    ASSERT_TRUE(Fetch(log, app_scripts::kWebInfoErrorLog));
    m_Server.ServePrefix(replies::kWebInfoPath, replies::Failing());
    log.Expect(Utf8(app_scripts::kWebInfoErrorLog).c_str(), 1);
    ASSERT_TRUE(Fetch(log, app_scripts::kWebInfoErrorLog));
    EXPECT_FALSE(m_Updater->updateDone);
    EXPECT_EQ(Utf8(m_Updater->infoText), "clear sky");
    EXPECT_EQ(m_Settings->requestCount3, 1);
    EXPECT_EQ(Utf8(PlayerPrefs::GetString(Key())), "1478044800|1478070000|1478106000|clear sky");
}

TEST_F(WebInfoUpdaterTest, AReplyWithoutTheListLeavesTheValueNullAndOneWithoutTheTimesRaisesTheFormatError)
{
    replies::WebInfo noList = Full();
    noList.value.reset();
    Serve(noList);
    LogCapture log;
    ASSERT_TRUE(Fetch(log, app_scripts::kWebInfoErrorLog));
    EXPECT_TRUE(m_Updater->updateDone);
    EXPECT_TRUE(m_Updater->infoText.IsNull());
    EXPECT_TRUE(m_Updater->extraText.IsNull());
    // A null value adds nothing to the cache entry.
    EXPECT_EQ(Utf8(PlayerPrefs::GetString(Key())), "1478044800|1478070000|1478106000|");
    EXPECT_EQ(WebText(0), "Now: ");

    replies::WebInfo noTimes = Full();
    noTimes.riseTime.reset();
    Serve(noTimes);
    log.Expect("FormatException", 1);
    m_Updater->RequestUpdate();
    for (int i = 0; i < 2000 && log.Count("FormatException") == 0; ++i)
    {
        World().Step();
        ios::RunMainLoopOnce(0.001);
    }
    EXPECT_FALSE(m_Updater->updateDone);
    EXPECT_EQ(Utf8(m_Updater->firstTimeText), "");
    // The first web text was written before the first time failed to parse.
    EXPECT_EQ(WebText(0), "Now: clear sky");
    // Counted before the values were read; the cache stays as it was.
    EXPECT_EQ(m_Settings->requestCount3, 2);
    EXPECT_EQ(Utf8(PlayerPrefs::GetString(Key())), "1478044800|1478070000|1478106000|");
}

TEST_F(WebInfoUpdaterTest, TheCacheIsFreshForUpTo120MinutesAndShownEitherWay)
{
    EXPECT_FALSE(m_Updater->LoadCache());
    EXPECT_TRUE(m_Updater->cachedText.IsNull());
    PlayerPrefs::SetString(Key(), String::FromUtf8("1478044800|1478070000|1478106000|clear sky"));
    struct Case
    {
        int32_t ageSeconds;
        bool fresh;
    };
    for (const Case& c : {Case{0, true}, Case{120 * 60, true}, Case{120 * 60 + 1, false}})
    {
        SetNow(kNow + c.ageSeconds);
        m_Updater->infoText = nullptr;
        EXPECT_EQ(m_Updater->LoadCache(), c.fresh) << c.ageSeconds;
        EXPECT_EQ(m_Updater->cachedPartCount, 4);
        EXPECT_EQ(Utf8(m_Updater->infoText), "clear sky");
        EXPECT_EQ(Utf8(m_Updater->secondTimeText), "1478106000");
    }
}

TEST_F(WebInfoUpdaterTest, AValueHoldingTheSeparatorOrTheEscapeCharacterComesBackWholeFromTheCache)
{
    zembla::testing::ScopedTimeZone utc("UTC");
    for (const char* value : {"rain | sun", "100% ~ cloud|", "%7C%25|%", "|"})
    {
        SCOPED_TRACE(value);
        replies::WebInfo info = Full();
        info.value = value;
        Serve(info);
        LogCapture log;
        ASSERT_TRUE(Fetch(log, app_scripts::kWebInfoErrorLog));
        ASSERT_TRUE(m_Updater->updateDone);
        // The entry's own three separators only.
        const std::string stored = Utf8(PlayerPrefs::GetString(Key()));
        EXPECT_EQ(std::count(stored.begin(), stored.end(), '|'), 3) << stored;
        m_Updater->infoText = nullptr;
        m_Updater->firstTimeText = nullptr;
        EXPECT_TRUE(m_Updater->LoadCache());
        EXPECT_EQ(m_Updater->cachedPartCount, 4);
        EXPECT_EQ(Utf8(m_Updater->infoText), value);
        EXPECT_EQ(Utf8(m_Updater->firstTimeText), "1478070000");
        EXPECT_EQ(WebText(0), std::string("Now: ") + value);
    }
    // An entry written before the texts were escaped reads as it was, a
    // percent sign of its value kept.
    PlayerPrefs::SetString(Key(), String::FromUtf8("1478044800|1478070000|1478106000|100% clear %7"));
    EXPECT_TRUE(m_Updater->LoadCache());
    EXPECT_EQ(Utf8(m_Updater->infoText), "100% clear %7");
    EXPECT_EQ(WebText(1), "7:00 (AM)");
}
