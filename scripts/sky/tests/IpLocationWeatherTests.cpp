/*
 * Runs the weather lookup against an HTTP server on the loopback address, with the network layer's
 * calls replaced by functions that note themselves in one shared list. Each fixture test serves
 * its replies first, then calls Run, which adds the lookup to the world and steps frames until the
 * image request has failed and been logged. After that the lookup's fields, the captured log and
 * the noted calls are compared with what was served. The service root and the call list are global
 * state, so SetUp sets them and TearDown puts them back. The rounding test needs none of this and
 * calls the conversion directly.
 */
#include "Platform/iOS/Foundation/MainQueue.h"
#include "Testing/LogCapture.h"
#include "Testing/Sky/LoopbackHttpServer.h"
#include "Testing/Sky/SkyServiceReplies.h"
#include "managed/OrvexEngine/Network/NetworkBindingSignatures.h"
#include "managed/OrvexEngine/tests/ReplacedBinding.h"
#include "scripts/sky/IpLocationWeatherLookup.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/SkyServices.h"
#include "scripts/sky/tests/SkyTestScene.h"

#include <chrono>
#include <string>
#include <vector>

namespace
{
using app_scripts::IpLocationWeatherLookup;
using OrvexEngine::testing::ReplacedBinding;
using zembla::Ref;
using zembla::String;

std::string Utf8(std::u16string_view text)
{
    return String::FromUtf16(text)->ToUtf8();
}

// What the lookup asked of the network layer, in order.
std::vector<std::string>& NetworkCalls()
{
    // One list serves every test in the process, which is why the fixture clears it both before
    // and after a test; leftovers would break the exact comparison of the call order.
    static std::vector<std::string> s_Calls;
    return s_Calls;
}
int32_t RecordConnect(zembla::String* guid, zembla::String*)
{
    NetworkCalls().push_back("connect " + guid->ToUtf8());
    return 0;
}
void RecordDisconnect(int32_t timeout)
{
    NetworkCalls().push_back("disconnect " + std::to_string(timeout));
}
int32_t RecordPlayer()
{
    NetworkCalls().push_back("player");
    return -2;
}
zembla::String* AnswerExternalIP()
{
    NetworkCalls().push_back("external address");
    return String::FromUtf8("203.0.113.7").Get();
}

// The lookup against the loopback server, with the network layer's calls
// recorded and the device's external address answered by the test.
class IpLocationWeatherTest : public sky_test::SkyWorldTest
{
protected:
    void SetUp() override
    {
        SkyWorldTest::SetUp();
        NetworkCalls().clear();
        ASSERT_TRUE(m_Server.Start());
        // The server's address is known once Start has succeeded, so the root is read after it.
        // The copy widens each char to one UTF-16 unit, which is right for a plain ASCII address.
        const std::string root = m_Server.Url("");
        app_scripts::SetSkyServiceRoot(std::u16string(root.begin(), root.end()));
    }
    void TearDown() override
    {
        m_Server.Stop();
        // The root outlives the fixture. Left as it is, it would point later tests at the stopped
        // server.
        app_scripts::SetSkyServiceRoot(app_scripts::kDefaultSkyServiceRoot);
        NetworkCalls().clear();
        SkyWorldTest::TearDown();
    }

    // The lookup run until the log holds the given number of failed-request
    // lines (the image's failure is the last); null after 20 s.
    IpLocationWeatherLookup* Run(const LogCapture& log, int failures)
    {
        const std::string error = Utf8(app_scripts::kLogRequestError);
        auto* lookup = World().AddScript<IpLocationWeatherLookup>(World().NewObject("Lookup"));
        lookup->imageKey = String::FromUtf8("tonight");
        const std::string imagePath =
            Utf8(app_scripts::kImageUrlPrefix) + "tonight" + Utf8(app_scripts::kImageUrlSuffix);
        // The limit is wall-clock time, not world time, because the replies come over a real
        // socket and the number of frames they take is not fixed.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Both conditions are needed: the request count shows that the image was asked for, the
        // log count that its failure has come back and been reported.
        while (m_Server.RequestCount(imagePath) == 0 || log.Count(error.c_str()) < failures)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return nullptr;
            World().Step();
            ios::RunMainLoopOnce(0.001);
        }
        // A few more frames let whatever follows the last logged failure run before the test reads
        // the fields.
        World().Step(3);
        return lookup;
    }
    void ServeLocation(const LoopbackHttpResponse& reply)
    {
        m_Server.Serve(Utf8(app_scripts::kIpLocationUrlPrefix) + "203.0.113.7", reply);
    }
    void ServeWeather(const LoopbackHttpResponse& reply)
    {
        m_Server.Serve(Utf8(app_scripts::kWeatherUrl), reply);
    }
    void ServeImage()
    {
        // The image is made to fail on purpose: its log line is the end mark Run waits for. The
        // key "tonight" must match the one Run gives the lookup.
        m_Server.Serve(Utf8(app_scripts::kImageUrlPrefix) + "tonight.png", sky_replies::Failing(404));
    }

    LoopbackHttpServer m_Server;
    // The bindings are members, so they are built with the fixture, before SetUp runs and before a
    // lookup exists that could call them.
    ReplacedBinding<OrvexEngine::Network_Internal_ConnectToGuid> m_Connect{
        "OrvexEngine.Network::Internal_ConnectToGuid", &RecordConnect};
    ReplacedBinding<OrvexEngine::Network_Disconnect> m_Disconnect{"OrvexEngine.Network::Disconnect",
                                                                  &RecordDisconnect};
    ReplacedBinding<OrvexEngine::Network_Internal_GetPlayer> m_Player{
        "OrvexEngine.Network::Internal_GetPlayer", &RecordPlayer};
    ReplacedBinding<OrvexEngine::NetworkPlayer_Internal_GetExternalIP> m_Address{
        "OrvexEngine.NetworkPlayer::Internal_GetExternalIP", &AnswerExternalIP};
};
} // namespace

TEST(IpLocationWeather, CelsiusRoundsTheTenthsHalfToEven)
{
    // The offset is 273, not 273.15, and the result keeps one decimal: 300 gives 27, and 273.35
    // gives about 3.5 tenths, which rounds to 4 and so to 0.4.
    struct Case
    {
        float kelvin, celsius;
    };
    // 283.15 gives a product just below 101.5 in single precision; 273.25
    // gives 2.5, which rounds to 2.
    for (const Case& c : {Case{300.0f, 27.0f}, Case{0.0f, -273.0f}, Case{283.15f, 10.1f}, Case{273.25f, 0.2f},
                          Case{273.35f, 0.4f}})
        EXPECT_EQ(c.celsius, IpLocationWeatherLookup::CelsiusFromKelvin(c.kelvin)) << c.kelvin;
}

TEST_F(IpLocationWeatherTest, TheAddressLocationAndWeatherAreReadInTurn)
{
    ServeLocation(sky_replies::Ok(sky_replies::IpLocationReply("Zurich", "CH")));
    ServeWeather(sky_replies::Ok(sky_replies::WeatherReply("300")));
    ServeImage();
    LogCapture log;
    IpLocationWeatherLookup* lookup = Run(log, 1);
    ASSERT_NE(nullptr, lookup);
    EXPECT_EQ((std::vector<std::string>{"connect " + Utf8(app_scripts::kNetworkGuid), "player",
                                        "external address", "disconnect 200"}),
              NetworkCalls());
    EXPECT_EQ("203.0.113.7", lookup->externalAddress->ToUtf8());
    EXPECT_EQ("Zurich", lookup->ipLocationFirst->ToUtf8());
    EXPECT_EQ("CH", lookup->ipLocationSecond->ToUtf8());
    EXPECT_EQ("Zurich", lookup->weatherGroupText1->ToUtf8());
    EXPECT_EQ("clear", lookup->weatherText->ToUtf8());
    EXPECT_EQ(800, lookup->weatherCondition);
    EXPECT_EQ("clear sky", lookup->weatherConditionText->ToUtf8());
    EXPECT_EQ("06:12", lookup->weatherGroupText2->ToUtf8());
    EXPECT_EQ("17:40", lookup->weatherGroupText3->ToUtf8());
    // The 300 K served come out in the log as 300 - 273 = 27.
    EXPECT_EQ(1, log.Count("27"));
    EXPECT_EQ(1, log.Count((Utf8(app_scripts::kLogWeatherGroupText2) + "06:12").c_str()));
    EXPECT_EQ(1, log.Count((Utf8(app_scripts::kLogWeatherGroupText3) + "17:40").c_str()));
    EXPECT_EQ(1, log.Count(Utf8(app_scripts::kLogRequestError).c_str())) << "the image's failure alone";
}

TEST_F(IpLocationWeatherTest, FailuresAndUnreadableRepliesLogAndTheSequenceGoesOn)
{
    // The location fails, the weather is not JSON: both log, and the image is
    // still asked for. A missing condition code and an unparsable
    // temperature read 0.
    ServeLocation(sky_replies::Failing(404));
    ServeWeather(sky_replies::Ok("no brackets here"));
    ServeImage();
    LogCapture log;
    IpLocationWeatherLookup* lookup = Run(log, 3);
    ASSERT_NE(nullptr, lookup);
    const std::string error = Utf8(app_scripts::kLogRequestError);
    EXPECT_EQ(3, log.Count(error.c_str()));
    // For a reply that cannot be parsed, the log line carries the reply's own text after the error
    // prefix.
    EXPECT_EQ(1, log.Count((error + "no brackets here").c_str()));
    EXPECT_TRUE(lookup->ipLocationFirst.IsNull());

    World().Step();
    // The second half runs a new lookup against a restarted server, so the root is taken from the
    // server again and all three replies are served anew.
    m_Server.Stop();
    ASSERT_TRUE(m_Server.Start());
    const std::string root = m_Server.Url("");
    app_scripts::SetSkyServiceRoot(std::u16string(root.begin(), root.end()));
    ServeLocation(sky_replies::Ok(sky_replies::IpLocationReply("Zurich", "")));
    // "warm" is read as 0 K, hence the -273 expected in the log; the false leaves out the
    // condition code. This time the image is the one failure to wait for.
    ServeWeather(sky_replies::Ok(sky_replies::WeatherReply("warm", false)));
    ServeImage();
    LogCapture second;
    IpLocationWeatherLookup* again = Run(second, 1);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(0, again->weatherCondition);
    EXPECT_EQ(1, second.Count("-273"));
    EXPECT_EQ("", again->ipLocationSecond->ToUtf8()) << "a missing child reads as the empty text";
}
