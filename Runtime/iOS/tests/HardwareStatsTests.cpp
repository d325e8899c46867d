/*
 * Checks the hardware report, a form that is posted once and then marked as done in the player
 * preferences. The plain tests call the helpers for escaping, version shortening, form building
 * and endpoint checks directly. The fixture tests run the whole report against a local HTTP server
 * and compare the received body with a form that this code builds on its own. For that the fixture
 * fills process-wide state, namely the command line, player settings slot, screen manager and
 * stats settings, and resets it after each test.
 */
#include "Runtime/iOS/Stats/HardwareStats.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "Platform/iOS/Foundation/MainQueue.h"
#include "Runtime/Files/WWW/WWW.h"
#include "Runtime/Foundation/CommandLine/CommandLine.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Player/Settings/PlayerPrefs.h"
#include "Testing/Sky/LoopbackHttpServer.h"
#include "Testing/TemporaryUserDefaults.h"

namespace
{
// Long enough for the report to accept it, whereas the last test shows the ten characters of
// "short salt" being refused.
const char* const kTestSalt = "0123456789abcdefghijklmnopqr"; // 28 characters

// Fixes the screen size, so the screen text is "1136 x 640" on whatever machine runs the test.
class FixedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 1136; }
    int GetHeight() const override { return 640; }
};

// The reference form, written out field by field without the unit's helpers.
std::string Escape(const std::string& text)
{
    std::string out;
    // Unsigned, so that byte 0xC3 prints as %c3. A negative char would be widened to ffffffc3 and
    // cut short by the four-byte buffer.
    for (unsigned char c : text)
    {
        // A space becomes a plus sign, while a real plus sign is in the list below and becomes
        // %2b, so the receiver can tell them apart.
        if (c == ' ')
            out += '+';
        else if (c < 0x20 || c > 0x7E || std::string("@&;:<>=?\"'/\\!#%+").find(char(c)) != std::string::npos)
        {
            char hex[4];
            snprintf(hex, sizeof(hex), "%%%02x", c);
            out += hex;
        }
        else
            out += char(c);
    }
    return out;
}

std::string Md5Hex(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    // MD5 fills 16 of the bytes, which gives 32 hex digits. Two digits per byte keep leading
    // zeros, so 5 becomes "05".
    for (unsigned int i = 0; i < length; ++i)
    {
        char pair[3];
        snprintf(pair, sizeof(pair), "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

std::string ReferenceForm(const HardwareStatsValues& v, const std::string& salt)
{
    // The hash covers the raw values before escaping, joined without separators and with the salt
    // in front, so their order matters. The driver is sent in the form but is not part of the
    // hash.
    const std::string hash = Md5Hex(salt + v.uuid + v.os + v.cpu + v.gfxName + v.gfxVendor + v.gfxVersion);
    // Keeps the low 32 bits and reads them as signed, so a value with bit 31 set is written as a
    // negative number.
    auto n = [](int64_t x) { return std::to_string(int32_t(uint32_t(x))); };
    std::string body = "os=" + Escape(v.os) + "&cpu=" + Escape(v.cpu) + "&gfxname=" + Escape(v.gfxName) +
                       "&gfxvendor=" + Escape(v.gfxVendor) + "&gfxversion=" + Escape(v.gfxVersion) +
                       "&gfxdriver=" + Escape(v.gfxDriver) + "&gfxshader=" + n(v.gfxShader);
    // Without a device the field is left out altogether, not sent as 0. When present it stands
    // between gfxshader and gfxtex.
    if (v.hasGfxDevice)
        body += "&gfxapi=" + n(v.gfxApi);
    // Bits 30 and 31 of the flags are set in every report. From uuid on, the values are appended
    // as they are, while the application identifier before them is escaped.
    body += "&gfxtex=" + n(v.gfxTex) + "&gfxrt=" + n(v.gfxRT) + "&gfxflags=" + n(v.gfxFlags) +
            "&cpucount=" + n(v.cpuCount) + "&cpufreq=" + n(v.cpuFrequency) + "&ram=" + n(v.ram) +
            "&vram=" + n(v.vram) + "&screen=" + Escape(v.screen) + "&dpi=" + n(v.dpi) +
            "&platform=" + n(v.platform) + "&flags=" + n(int64_t(v.flags) | 0xC0000000ll) + "&hash=" + hash +
            "&appId=" + Escape(v.appId) + "&uuid=" + v.uuid + "&model=" + v.model +
            "&orvex=" + v.engineVersion + "&build=" + v.buildVersion;
    if (!v.projectId.empty())
        body += "&projectId=" + v.projectId;
    return body;
}

class HardwareStatsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Static, so the pointers stay valid after this method returns. The line carries neither
        // -batchmode nor -automated, since either one stops the report.
        static const char* kArguments[] = {"player"};
        SetupArgv(1, kArguments);
        m_Settings = static_cast<PlayerSettings*>(
            ProduceObject(PlayerSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Settings->submitAnalytics = true;
        // The space gives the form something to escape: it must arrive as "sky+view".
        m_Settings->bundleIdentifier = "com.example.sky view";
        m_Settings->cloudProjectId = "";
        SetGameManagerInSlot(kPlayerSettingsSlot, m_Settings);
        SetScreenManager(new FixedScreen());
        // The server has to be running before its URL goes into the stats settings below.
        ASSERT_TRUE(m_Server.Start());
        m_Server.Serve("/stats", LoopbackHttpResponse());
        // The test server speaks plain http, which is refused as an endpoint unless this switch is
        // on.
        SetHardwareStatsLoopbackAllowed(true);
        SetHardwareStatsSettings(m_Server.Url("/stats"), kTestSalt);
    }
    void TearDown() override
    {
        // Released first, while the server and the objects set up for the request still exist.
        ReleaseHardwareStatsRequest();
        SetHardwareStatsSettings("", "");
        SetHardwareStatsLoopbackAllowed(false);
        m_Server.Stop();
        SetScreenManager(nullptr);
        SetGameManagerInSlot(kPlayerSettingsSlot, nullptr);
        DestroyObjectImmediate(m_Settings, 0);
        static const char* kArguments[] = {"player"};
        SetupArgv(1, kArguments);
    }
    // Turns the main loop in 5 ms steps until the request is done. After 20 seconds it returns
    // false, so a stuck request fails the test instead of hanging it.
    static bool PumpUntilDone(WWW* request)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!request->IsDone())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            ios::RunMainLoopOnce(0.005);
        }
        return true;
    }

    // googletest builds a new fixture object for each test, before SetUp, and destroys it after
    // TearDown. The temporary defaults therefore surround every read and write of the done mark.
    TemporaryUserDefaults m_Defaults;
    LoopbackHttpServer m_Server;
    // Created in SetUp and destroyed in TearDown. The manager slot holds the same pointer in
    // between, so it is cleared before the object goes.
    PlayerSettings* m_Settings = nullptr;
};
} // namespace

TEST(HardwareStatsFormTest, EscapingKeepsOnlyPlainPrintableBytes)
{
    // Escaping works byte by byte: the two UTF-8 bytes of one accented letter give two escapes.
    // 0x7f is escaped although it is ASCII, because the plain range ends at 0x7e. The last row but
    // one lists punctuation that stays as it is.
    struct Case
    {
        const char* text;
        const char* escaped;
    } cases[] = {{"Apple A9 GPU", "Apple+A9+GPU"},
                 {"a@b&c;d:e<f>g=h?i", "a%40b%26c%3bd%3ae%3cf%3eg%3dh%3fi"},
                 {"\"'/\\!#%+", "%22%27%2f%5c%21%23%25%2b"},
                 {"tab\there\x7f", "tab%09here%7f"},
                 {"\xc3\xa9", "%c3%a9"},
                 {"(1.0)-[x]_~*", "(1.0)-[x]_~*"},
                 {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(EscapeFormValue(c.text), c.escaped) << c.text;
    EXPECT_EQ(EscapeFormValue(nullptr), "");
}

TEST(HardwareStatsFormTest, VersionLosesTheDriverOnlyFromIndexTwoOn)
{
    // The cut takes the driver and the one character before it. In the first row the driver starts
    // at index 14, so 13 characters remain. At index 0 or 1, as in "Mesa 23.2 core" and "xMesa",
    // nothing is cut. In "ab-Mesa-Mesa" the last match, at index 8, counts and leaves "ab-Mesa".
    struct Case
    {
        const char* version;
        const char* driver;
        const char* shortened;
    } cases[] = {{"OpenGL ES 3.0 Mesa 23.2", "Mesa 23.2", "OpenGL ES 3.0"},
                 {"Metal 1.2", "", "Metal 1.2"},
                 {"Mesa 23.2 core", "Mesa 23.2", "Mesa 23.2 core"},
                 {"xMesa", "Mesa", "xMesa"},
                 {"ab-Mesa-Mesa", "Mesa", "ab-Mesa"},
                 {"OpenGL ES 3.0", "Vulkan", "OpenGL ES 3.0"}};
    for (const Case& c : cases)
        EXPECT_EQ(ShortenGfxVersion(c.version, c.driver), c.shortened) << c.version;
}

TEST(HardwareStatsFormTest, ScreenProjectAndFlagsFields)
{
    HardwareStatsValues values;
    values.screen = FormatStatsScreen(1136, 640);
    // Bits 6 and 11 are 64 + 2048 = 2112. With bits 30 and 31 added this is 0xC0000840, which
    // reads as -1073739712 when taken as a signed 32-bit number.
    values.flags = (1u << 6) | (1u << 11);
    std::string body = BuildHardwareStatsForm(values, "d");
    EXPECT_NE(body.find("&screen=1136+x+640&"), std::string::npos) << body;
    EXPECT_EQ(body.find("projectId"), std::string::npos);
    EXPECT_EQ(body.find("&gfxapi="), std::string::npos) << "no device, no renderer field";
    EXPECT_NE(body.find("&flags=-1073739712&"), std::string::npos) << "bits 30 and 31 make it negative";
    values.projectId = "p-1";
    values.hasGfxDevice = true;
    values.gfxApi = 11;
    body = BuildHardwareStatsForm(values, "d");
    // The field is 14 characters long, so this also checks that it comes last in the form.
    EXPECT_EQ(body.substr(body.size() - 14), "&projectId=p-1");
    EXPECT_NE(body.find("&gfxshader=0&gfxapi=11&gfxtex="), std::string::npos);
}

// Plain-http loopback is a test's endpoint: accepted only while a test
// switches it on, never in a build.
TEST(HardwareStatsFormTest, OnlySecureEndpointsOrTheLoopbackAddressOfATestAreAccepted)
{
    struct Case
    {
        const char* endpoint;
        bool accepted;
        bool acceptedWithLoopback;
    } cases[] = {{"https://stats.example.org/report", true, true},
                 {"http://stats.example.org/report", false, false},
                 {"http://127.0.0.1:8080/stats", false, true},
                 {"http://127.0.0.1", false, true},
                 {"http://127.0.0.1.example.org/", false, false},
                 {"ftp://127.0.0.1/", false, false},
                 {"https://", false, false},
                 {"", false, false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(IsAcceptedStatsEndpoint(c.endpoint), c.accepted) << c.endpoint;
        SetHardwareStatsLoopbackAllowed(true);
        EXPECT_EQ(IsAcceptedStatsEndpoint(c.endpoint), c.acceptedWithLoopback) << c.endpoint;
        // Switched off again inside the loop, because the first check of the next row expects it
        // to be off.
        SetHardwareStatsLoopbackAllowed(false);
    }
}

TEST_F(HardwareStatsTest, PostsTheFormOnceWithTheDigestAndMarksItDoneFirst)
{
    m_Settings->cloudProjectId = "cloud-7";
    ReportHardwareStats();
    WWW* request = GetHardwareStatsRequest();
    ASSERT_NE(request, nullptr);
    // The mark is already stored while the request is still pending, so a send that fails later is
    // not repeated.
    EXPECT_EQ(std::string(PlayerPrefsGetString(kHardwareStatsDoneKey, "").c_str()), "yes");
    EXPECT_EQ(m_Server.RequestCount("/stats"), 0u) << "stored before anything went out";
    ASSERT_TRUE(PumpUntilDone(request));

    const std::vector<LoopbackHttpRequest> sent = m_Server.Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    // Collected again after sending. The comparison holds because nothing that feeds the values
    // has changed since the report was built.
    const HardwareStatsValues values = CollectHardwareStatsValues();
    EXPECT_EQ(values.screen, "1136 x 640");
    EXPECT_EQ(values.appId, "com.example.sky view");
    EXPECT_EQ(sent[0].body, ReferenceForm(values, kTestSalt));
    EXPECT_NE(sent[0].body.find("&appId=com.example.sky+view&"), std::string::npos);
    EXPECT_NE(sent[0].body.find("&projectId=cloud-7"), std::string::npos);

    // Once done, never again; the release clears the holder.
    ReleaseHardwareStatsRequest();
    EXPECT_EQ(GetHardwareStatsRequest(), nullptr);
    // Here the stored mark alone stops the report: the settings and the endpoint are still good.
    ReportHardwareStats();
    EXPECT_EQ(GetHardwareStatsRequest(), nullptr);
}

TEST_F(HardwareStatsTest, NothingIsSentWhenAConditionFails)
{
    // Each case leaves "StatsDone" unset unless it set it itself.
    PlayerPrefsSetString(kHardwareStatsDoneKey, "yes");
    ReportHardwareStats();
    EXPECT_EQ(GetHardwareStatsRequest(), nullptr);
    // Any leftover "yes" would stop all later cases and hide what they test. The last checks also
    // expect to find this "no" unchanged.
    PlayerPrefsSetString(kHardwareStatsDoneKey, "no");

    static const char* kBatch[] = {"player", "-batchmode"};
    SetupArgv(2, kBatch);
    ReportHardwareStats();
    EXPECT_EQ(GetHardwareStatsRequest(), nullptr);
    static const char* kAutomated[] = {"player", "-automated"};
    SetupArgv(2, kAutomated);
    ReportHardwareStats();
    EXPECT_EQ(GetHardwareStatsRequest(), nullptr);
    // Back to the plain command line, so the next case can fail on the analytics setting alone.
    static const char* kPlain[] = {"player"};
    SetupArgv(1, kPlain);

    m_Settings->submitAnalytics = false;
    ReportHardwareStats();
    EXPECT_EQ(GetHardwareStatsRequest(), nullptr);
    m_Settings->submitAnalytics = true;

    // A build without its endpoint or salt reports nothing and marks nothing.
    SetHardwareStatsSettings("", kTestSalt);
    ReportHardwareStats();
    SetHardwareStatsSettings(m_Server.Url("/stats"), "short salt");
    ReportHardwareStats();
    // Loopback is allowed in this fixture, yet plain http to another host is still refused.
    SetHardwareStatsSettings("http://stats.example.org/report", kTestSalt);
    ReportHardwareStats();
    // One check covers the three calls above, because nothing releases a request in between and
    // one that had started would still be held.
    EXPECT_EQ(GetHardwareStatsRequest(), nullptr);
    EXPECT_EQ(std::string(PlayerPrefsGetString(kHardwareStatsDoneKey, "").c_str()), "no");
    EXPECT_EQ(m_Server.Requests().size(), 0u);
}
