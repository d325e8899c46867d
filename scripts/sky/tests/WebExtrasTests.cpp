/*
 * Tests the components that fetch images, an XML document and a gauge table over HTTP, against a
 * loopback server inside the test. WebExtrasTest starts that server, makes it the root of the
 * services and removes the assets a test leaves behind; two further fixtures add the gauge and the
 * image panel. A test serves a reply, attaches a component, and waits with StepUntil for a visible
 * effect such as a texture or a log line. Network replies take real time while frames advance
 * world time, so StepUntil drives both and gives up after a real-time limit.
 */
#include "Platform/iOS/Foundation/MainQueue.h"
#include "Platform/iOS/UIKit/Device.h"
#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/Texture/Texture.h"
#include "Runtime/Textures/tests/ImageFixtures.h"
#include "Testing/LogCapture.h"
#include "Testing/Sky/LoopbackHttpServer.h"
#include "Testing/Sky/SkyServiceReplies.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Renderer.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "scripts/SpriteKit/TextMesh.h"
#include "scripts/sky/GaugeDataView.h"
#include "scripts/sky/RemoteImages.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/SkyServices.h"
#include "scripts/sky/TimeKeeper.h"
#include "scripts/sky/WebProbe.h"
#include "scripts/sky/tests/PageTestScene.h"
#include "scripts/sky/tests/SkyTestScene.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
using OrvexEngine::Vector3;
using zembla::Ref;
using zembla::String;

// The application's texts are UTF-16 constants, while the log capture, the server and the
// comparisons work with UTF-8.
std::string Utf8(std::u16string_view text)
{
    return String::FromUtf16(text)->ToUtf8();
}
Ref<String> Text(std::u16string_view text)
{
    return String::FromUtf16(text);
}

// Gives the material two texture slots and a float that starts at 0, so a progress of 0 means that
// no blend has begun.
const char* const kPlainShader = R"(Shader "Plain" {
    Properties { _MainTex ("Base", 2D) = "white" {} _BlendTex ("Blend", 2D) = "white" {} _Progress ("Progress", Float) = 0 }
    SubShader { Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })";

// A 2 x 2 PNG reply.
LoopbackHttpResponse PngReply()
{
    // The width of 2 is how the tests recognise this image: a texture of any other width counts as
    // not yet landed.
    const std::vector<std::vector<uint8_t>> rows = {{255, 0, 0, 0, 255, 0}, {0, 0, 255, 255, 255, 255}};
    const std::vector<uint8_t> png = image_fixtures::WritePng(2, 2, rows, image_fixtures::PngOptions());
    return sky_replies::Ok(std::string(png.begin(), png.end()));
}

// The textures, materials and shaders that exist now: assets, which outlive
// the scene, so a test destroys those it made.
std::set<::Object*> LiveAssets()
{
    // Taken once before and once after a test; whatever is only in the second set was made in
    // between.
    std::set<::Object*> assets;
    for (int classID : {::Texture::kClassID, ::Material::kClassID, ::Shader::kClassID})
    {
        dynamic_array<::Object*> objects(kMemTempAlloc);
        FindObjectsOfClassID(classID, objects, false);
        assets.insert(objects.begin(), objects.end());
    }
    return assets;
}

// The web-fed components on the script world against the loopback server,
// with the device reachable through Wi-Fi unless a test says otherwise.
class WebExtrasTest : public sky_test::SkyWorldTest
{
protected:
    void SetUp() override
    {
        // Taken before the base's SetUp, so that assets made while the world is built count as the
        // test's own and are removed with them.
        m_AssetsBefore = LiveAssets();
        SkyWorldTest::SetUp();
        ASSERT_TRUE(m_Server.Start());
        const std::string root = m_Server.Url("");
        // Copies char by char into UTF-16, which is right for the plain ASCII of a server address.
        // It must follow Start, since the server's address is asked for just before.
        app_scripts::SetSkyServiceRoot(std::u16string(root.begin(), root.end()));
        ios::SetReachability(ios::Reachability::kWiFi);
        m_Material = zembla::New<OrvexEngine::Material>(String::FromUtf8(kPlainShader).Get());
    }

    // The root and the reachability are global, so they are set back for the tests that follow.
    // The material reference is let go and the world taken down before the leftover assets are
    // destroyed, so no scene object is left using them.
    void TearDown() override
    {
        m_Server.Stop();
        app_scripts::SetSkyServiceRoot(app_scripts::kDefaultSkyServiceRoot);
        ios::SetReachability(ios::Reachability::kWiFi);
        m_Material = nullptr;
        SkyWorldTest::TearDown();
        // LiveAssets returns a set of its own, so destroying objects inside the loop does not
        // disturb the iteration.
        for (::Object* asset : LiveAssets())
            if (m_AssetsBefore.count(asset) == 0)
                DestroyObjectImmediate(asset, 0);
    }

    Ref<String> Url(const std::string& path) const
    {
        const std::string url = m_Server.Url(path);
        return String::FromUtf8(url.c_str());
    }

    // Frames until done answers true; false after 20 s of real time.
    bool StepUntil(const std::function<bool()>& done)
    {
        // Measured on the steady clock, because the server answers in real time however fast the
        // frames go by.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The condition is asked before the first frame, so one that already holds returns true
        // without moving the world.
        while (!done())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            World().Step();
            // Runs the main loop briefly after every frame, so work queued for the main thread
            // gets its turn as well.
            ios::RunMainLoopOnce(0.001);
        }
        return true;
    }

    LoopbackHttpServer m_Server;
    // Made anew in every SetUp, after the snapshot, so a texture or progress set by one test is
    // not seen by the next.
    Ref<OrvexEngine::Material> m_Material;
    std::set<::Object*> m_AssetsBefore;
};
} // namespace

// The image is served, so only the missing network can keep it away. One log line, no request and
// a progress of 0 show that the component gave up before asking.
TEST_F(WebExtrasTest, WithoutANetworkTheBlendLogsOnceAndLeavesTheMaterial)
{
    ios::SetReachability(ios::Reachability::kNone);
    m_Server.Serve("/image.png", PngReply());
    auto* blend = World().AddScript<app_scripts::RemoteBlendTexture>(World().NewObject("Blend"));
    blend->material = m_Material;
    blend->imageUrl = Url("/image.png");
    LogCapture log;
    // Longer than the half second of waiting and the two seconds of blending together would take,
    // so a blend that had started would show.
    World().StepSeconds(3.0);
    EXPECT_EQ(1, log.Count(Utf8(app_scripts::kNoInternetLog).c_str()));
    EXPECT_EQ(0u, m_Server.RequestCount("/image.png"));
    // The slot may be empty or hold some default texture; what it must not hold is the
    // 2-pixel-wide image.
    EXPECT_TRUE(m_Material->GetTexture(Text(app_scripts::kImageTextureProperty)).IsNull() ||
                m_Material->GetTexture(Text(app_scripts::kImageTextureProperty))->get_width() != 2);
    EXPECT_EQ(0.0f, m_Material->GetFloat(Text(app_scripts::kProgressShaderProperty)));
}

// Waits for the texture, then for the first progress above 0, and then records one value per frame
// until the blend reaches 1.
TEST_F(WebExtrasTest, TheImageLandsBeforeTheBlendWhichRisesForTwoSeconds)
{
    m_Server.Serve("/image.png", PngReply());
    auto* blend = World().AddScript<app_scripts::RemoteBlendTexture>(World().NewObject("Blend"));
    blend->material = m_Material;
    blend->imageUrl = Url("/image.png");
    const Ref<String> slot = Text(app_scripts::kImageTextureProperty);
    const Ref<String> progress = Text(app_scripts::kProgressShaderProperty);
    const auto landed = [&]
    {
        const Ref<OrvexEngine::Texture> texture = m_Material->GetTexture(slot);
        return !texture.IsNull() && texture->get_width() == 2;
    };
    ASSERT_TRUE(StepUntil(landed));
    EXPECT_EQ(0.0f, m_Material->GetFloat(progress)) << "the blend waits half a second after the image";

    // The first frame that sets a value, then one value per frame.
    ASSERT_TRUE(StepUntil([&] { return m_Material->GetFloat(progress) > 0.0f; }));
    std::vector<float> values = {m_Material->GetFloat(progress)};
    // The limit of 200 frames ends the loop if the progress stops short of 1; the checks below
    // then fail instead of the test hanging.
    for (int frame = 0; frame < 200 && values.back() < 1.0f; ++frame)
    {
        World().Step();
        values.push_back(m_Material->GetFloat(progress));
    }
    // Two seconds from 0 to 1 means half a frame's seconds per frame. With frames of 1/60 s that
    // is 1/120, so about 120 values.
    const float step = static_cast<float>(World().FrameSeconds()) * 0.5f;
    EXPECT_NEAR(step, values[0], 1e-6f);
    EXPECT_NEAR(step, values[1] - values[0], 1e-5f);
    // Adding up 120 float steps may land just below 1, and then one more frame is needed; both
    // counts are right.
    EXPECT_TRUE(values.size() == 120 || values.size() == 121) << values.size() << " frames";
    EXPECT_GE(values.back(), 1.0f);
    // The last value is not clamped to 1, but it can pass 1 by less than one step.
    EXPECT_LT(values.back(), 1.0f + step);
    World().Step(5);
    EXPECT_EQ(values.back(), m_Material->GetFloat(progress)) << "the first value at or above 1 is the last";
}

// The renderer starts with the fixture's shared material. When the image arrives the renderer must
// have an instance of its own, so that other users of the shared material do not change with it.
TEST_F(WebExtrasTest, TheRemoteTextureGoesOnTheRenderersOwnMaterial)
{
    m_Server.Serve("/image.png", PngReply());
    OrvexEngine::GameObject* object = World().NewObject("Poster");
    OrvexEngine::MeshRenderer* renderer = object->AddComponent<OrvexEngine::MeshRenderer>();
    renderer->set_sharedMaterial(m_Material);
    auto* remote = World().AddScript<app_scripts::RemoteTexture>(object);
    // Checks the default address, which is then replaced before any frame has run.
    EXPECT_EQ(Utf8(app_scripts::kDefaultImageUrl), remote->imageUrl->ToUtf8());
    remote->imageUrl = Url("/image.png");
    const auto landed = [&]
    {
        const Ref<OrvexEngine::Texture> texture = renderer->get_sharedMaterial()->get_mainTexture();
        return !texture.IsNull() && texture->get_width() == 2;
    };
    ASSERT_TRUE(StepUntil(landed));
    EXPECT_NE(m_Material.Get(), renderer->get_sharedMaterial().Get()) << "an instance of its own";
}

// A setting that is only a path is joined to the service root, while a full address is kept as it
// is. The load shows the first; the direct calls to SettingAddress show both.
TEST_F(WebExtrasTest, AnAddressThatIsAPathIsAskedOfTheServiceRoot)
{
    // The scene's settings name the services by path; the root is the
    // application's (here the test server's).
    m_Server.Serve("/image.png", PngReply());
    OrvexEngine::GameObject* object = World().NewObject("Poster");
    OrvexEngine::MeshRenderer* renderer = object->AddComponent<OrvexEngine::MeshRenderer>();
    renderer->set_sharedMaterial(m_Material);
    auto* remote = World().AddScript<app_scripts::RemoteTexture>(object);
    remote->imageUrl = String::FromUtf8("/image.png");
    const auto landed = [&]
    {
        const Ref<OrvexEngine::Texture> texture = renderer->get_sharedMaterial()->get_mainTexture();
        return !texture.IsNull() && texture->get_width() == 2;
    };
    ASSERT_TRUE(StepUntil(landed));
    EXPECT_EQ(app_scripts::SettingAddress(String::FromUtf8("/image.png"))->ToUtf8(),
              m_Server.Url("/image.png"));
    EXPECT_EQ(app_scripts::SettingAddress(String::FromUtf8("https://example.org/a.png"))->ToUtf8(),
              "https://example.org/a.png");
}

// Each reply leaves a different trace in status and log. A text that does not parse puts its
// message into status, a good one logs the document, and a failed request logs an error and does
// not touch status.
TEST_F(WebExtrasTest, TheXmlCheckRecordsWhetherTheReplyIsADocument)
{
    m_Server.Serve("/good.xml", sky_replies::Ok("<sky><star name=\"Vega\"/></sky>"));
    m_Server.Serve("/bad.xml", sky_replies::Ok("<sky><star></sky>"));
    m_Server.Serve("/missing.xml", sky_replies::Failing(404));
    auto* check = World().AddScript<app_scripts::XmlCheck>(World().NewObject("Xml"));
    World().Step();
    // After its first frame the component is reachable through its static instance.
    EXPECT_EQ(check, app_scripts::XmlCheck::instance.Get());

    struct Case
    {
        const char* path;
        const char* status; // nullptr: left as it was
        const char* logged;
    };
    const Case cases[] = {
        {"/bad.xml", "status", nullptr},
        {"/good.xml", "", "XmlDocument"},
        {"/missing.xml", nullptr, "The XML check request failed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // A known value before each case, so that "left as it was" can be told from any value the
        // check writes.
        check->status = String::FromUtf8("before");
        LogCapture log;
        // The number of messages so far. The first new one, whatever it says, marks the end of the
        // request.
        const size_t before = log.Messages().size();
        check->StartCoroutine(check->CheckXml(Url(c.path)));
        ASSERT_TRUE(StepUntil([&] { return log.Messages().size() > before; }));
        World().Step();
        EXPECT_EQ(c.status != nullptr ? c.status : "before", check->status->ToUtf8());
        if (c.logged != nullptr)
            EXPECT_EQ(1, log.Count(c.logged));
        else
            EXPECT_EQ(0, log.Count("XmlDocument")) << "the parse error's message, not a document";
    }
}

// Serves the same address twice, first with a text and then with a 404. The object has a different
// name each time, so the line that names it belongs to this pass.
TEST_F(WebExtrasTest, TheProbeLogsItsObjectThenTheReplyOrTheError)
{
    for (bool fails : {false, true})
    {
        SCOPED_TRACE(fails ? "failing" : "answering");
        m_Server.Serve(Utf8(app_scripts::kProbeAddress),
                       fails ? sky_replies::Failing(404) : sky_replies::Ok("probe ok"));
        LogCapture log;
        World().AddScript<app_scripts::WebProbe>(World().NewObject(fails ? "ProbeB" : "ProbeA"));
        // The line that ends the pass: the error prefix if the request fails, the reply's text if
        // not. Both are then expected exactly once.
        const std::string end = fails ? Utf8(app_scripts::kGaugeErrorLogPrefix) : std::string("probe ok");
        ASSERT_TRUE(StepUntil([&] { return log.Count(end.c_str()) > 0; }));
        EXPECT_EQ(1, log.Count((Utf8(app_scripts::kProbeLogPrefix) + (fails ? "ProbeB" : "ProbeA")).c_str()));
        EXPECT_EQ(1, log.Count(end.c_str()));
        // The body must not be logged in the failing pass.
        EXPECT_EQ(fails ? 0 : 1, log.Count("probe ok"));
    }
}

// Three frames without a single log line, error or otherwise, for two components on the same
// object.
TEST_F(WebExtrasTest, ThePlainComponentsAttachAndDoNothing)
{
    LogCapture log;
    OrvexEngine::GameObject* object = World().NewObject("Plain");
    EXPECT_NE(nullptr, World().AddScript<app_scripts::PlainComponentA>(object));
    EXPECT_NE(nullptr, World().AddScript<app_scripts::PlainComponentB>(object));
    World().Step(3);
    EXPECT_TRUE(log.Messages().empty());
}

namespace
{
using sky_replies::GaugeRecord;

std::string GaugeTable(const std::vector<GaugeRecord>& records, bool header = true)
{
    return sky_replies::GaugeTableReply(records, header);
}

// The gauge with its needle, tilted object and two kit texts, and a clock
// whose own start-up stays off.
class GaugeDataViewTest : public WebExtrasTest
{
protected:
    void SetUp() override
    {
        WebExtrasTest::SetUp();
        auto* clock = World().AddScript<app_scripts::TimeKeeper>(World().NewObject("Clock"));
        clock->set_enabled(false);
        m_Needle = World().NewObject("Needle")->get_transform();
        m_Tilted = World().NewObject("Tilted")->get_transform();
        m_Value = sky_test::NewKitText(World(), "Value");
        m_Mode = sky_test::NewKitText(World(), "Mode");
        // A value the gauge does not write, so a test can tell that no entry was shown.
        m_Mode->set_text(String::FromUtf8("unset"));
    }

    // A gauge started on the table; false when neither dataReady nor a log
    // line with the end text came within 20 s.
    app_scripts::GaugeDataView* Load(const LoopbackHttpResponse& reply, const LogCapture& log,
                                     const char* endText)
    {
        m_Server.Serve(Utf8(app_scripts::kGaugeDataUrl), reply);
        auto* gauge = World().AddScript<app_scripts::GaugeDataView>(World().NewObject("Gauge"));
        // The parts are set before StepUntil runs the first frame, so they are in place when the
        // gauge starts.
        gauge->needle = m_Needle;
        gauge->tiltObject = m_Tilted;
        gauge->valueText = m_Value;
        gauge->modeText = m_Mode;
        // A good load ends with dataReady. A failing one does not set it, so the caller names the
        // log text that ends it instead; tests that expect success pass "never", which is not
        // logged.
        const bool ended = StepUntil([&] { return gauge->dataReady || log.Count(endText) > 0; });
        return ended ? gauge : nullptr;
    }

    OrvexEngine::Transform* m_Needle = nullptr;
    OrvexEngine::Transform* m_Tilted = nullptr;
    sky_test::RowText* m_Value = nullptr;
    sky_test::RowText* m_Mode = nullptr;
};

// Brings an angle from -360 upwards into the range from 0 to below 360, so that -30 and 330
// compare as equal: -30 + 360 = 330.
float Degrees(float angle)
{
    return std::fmod(angle + 360.0f, 360.0f);
}
} // namespace

// The output runs from outStart to 180 while the value runs from 0 to 100. A value of 50 gives 90
// from a start of 0 and 360 - 180 * 0.5 = 270 from a start of 360.
TEST_F(GaugeDataViewTest, RemapClampsAndMapsLinearly)
{
    auto* gauge = World().AddScript<app_scripts::GaugeDataView>(World().NewObject("Gauge"));
    // Only Remap is called here, so the gauge is switched off before it can start a load.
    gauge->set_enabled(false);
    struct Case
    {
        float outStart, value, expected;
    };
    // Values outside the range give the nearest end, 150 the same as 100 and -5 the same as 0. NaN
    // gives the start of the output, not NaN.
    const Case cases[] = {
        {0.0f, 50.0f, 90.0f},        {360.0f, 50.0f, 270.0f},         {0.0f, 0.0f, 0.0f},
        {360.0f, 0.0f, 360.0f},      {0.0f, 100.0f, 180.0f},          {360.0f, 100.0f, 180.0f},
        {0.0f, 150.0f, 180.0f},      {360.0f, 150.0f, 180.0f},        {0.0f, -5.0f, 0.0f},
        {0.0f, std::nanf(""), 0.0f}, {360.0f, std::nanf(""), 360.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, gauge->Remap(c.outStart, 180.0f, 0.0f, 100.0f, c.value))
            << c.outStart << " " << c.value;
}

// The entry shown first is the one at count / 2 in whole numbers: 2 of five, 2 of four and 0 of
// one.
TEST_F(GaugeDataViewTest, TheMiddleEntryIsShownAfterLoading)
{
    struct Case
    {
        int records;
        int shown;
    };
    for (const Case& c : {Case{5, 2}, Case{4, 2}, Case{1, 0}})
    {
        SCOPED_TRACE(c.records);
        std::vector<GaugeRecord> records;
        for (int i = 0; i < c.records; ++i)
            records.push_back({10.0f * static_cast<float>(i + 1), i % 2 == 0 ? 0 : 2, 0.0f, 0.0f});
        LogCapture log;
        app_scripts::GaugeDataView* gauge = Load(sky_replies::Ok(GaugeTable(records)), log, "never");
        ASSERT_NE(nullptr, gauge);
        EXPECT_EQ(c.records, gauge->entryLines->Length());
        EXPECT_EQ(c.shown, gauge->currentIndex);
        const GaugeRecord& shown = records[static_cast<size_t>(c.shown)];
        char line[64];
        // With five records, index 2 has the value 10 * 3 = 30 and mode 0, which is logged as
        // "Gauge entry: 30;0".
        std::snprintf(line, sizeof(line), "Gauge entry: %g;%d", shown.value, shown.mode);
        EXPECT_EQ(1, log.Count(line));
        // Counts the prefix alone, so showing any other entry as well would make it 2.
        EXPECT_EQ(1, log.Count("Gauge entry: "));
        EXPECT_EQ("west", gauge->headerText3->ToUtf8());
        EXPECT_EQ("2016-11-02 10:00:00", (*gauge->entryDateTexts)[0]->ToUtf8());
        // 10:00 local time on that day, in whichever zone the test runs.
        EXPECT_LE(std::abs((*gauge->entryTimes)[0] - 1478080800), 14 * 3600);
        // Removes this pass's gauge at once, so the next one is not running beside it.
        OrvexEngine::Object::DestroyImmediate(gauge->get_gameObject());
    }
}

// Both entries have the value 50 and differ in mode and tilt. The needle angles are those of the
// Remap test: mode 0 runs up from 0 and gives 90, mode 2 runs down from 360 and gives 270.
TEST_F(GaugeDataViewTest, AnEntryTurnsTheNeedleTiltsTheObjectAndWritesBothTexts)
{
    LogCapture log;
    app_scripts::GaugeDataView* gauge =
        Load(sky_replies::Ok(GaugeTable({{50.0f, 0, 0.5f, -1.0f}, {50.0f, 2, 0.0f, 0.0f}})), log, "never");
    ASSERT_NE(nullptr, gauge);
    // The middle of two entries is the second.
    EXPECT_NEAR(270.0f, Degrees(m_Needle->get_localEulerAngles().y), 1e-3f);
    // Mode 2 is written as "Setting", mode 0 as "Rising".
    EXPECT_EQ("Setting", m_Mode->get_text()->ToUtf8());
    EXPECT_EQ("50%", m_Value->get_text()->ToUtf8());
    gauge->ShowEntry(0);
    EXPECT_NEAR(90.0f, Degrees(m_Needle->get_localEulerAngles().y), 1e-3f);
    EXPECT_EQ("Rising", m_Mode->get_text()->ToUtf8());
    // A tilt of 1 is 30 degrees: 0.5 gives 15 about x, and -1 gives -30 about y, which Degrees
    // turns into 330.
    EXPECT_NEAR(15.0f, Degrees(m_Tilted->get_localEulerAngles().x), 1e-3f);
    EXPECT_NEAR(330.0f, Degrees(m_Tilted->get_localEulerAngles().y), 1e-3f);
    EXPECT_EQ(1, log.Count("Gauge entry: 50;0"));

    // Index 2 is one past the last entry, and the call must return without touching the texts.
    gauge->ShowEntry(2);
    EXPECT_EQ("Rising", m_Mode->get_text()->ToUtf8()) << "past the entries nothing changes";
    gauge->AddDrag(1.5f);
    gauge->AddDrag(-0.25f);
    // Drags add up: 1.5 - 0.25 = 1.25. All three numbers are exact in binary, so an exact
    // comparison holds.
    EXPECT_EQ(1.25f, gauge->dragOffset);
}

// Tables and replies with nothing to show. In every case the mode text must stay as the set-up
// left it and no entry may be logged.
TEST_F(GaugeDataViewTest, ATableThatEndsTheLoadShowsNothing)
{
    struct Case
    {
        const char* name;
        LoopbackHttpResponse reply;
        const char* logged;
        bool ready;
    };
    // An empty table is a valid load: it becomes ready and shows nothing. The broken tables end in
    // an exception and the failed request in a log line, and with those dataReady stays false.
    const Case cases[] = {
        {"no header", sky_replies::Ok(GaugeTable({{50.0f, 0, 0.0f, 0.0f}}, false)),
         "IndexOutOfRangeException", false},
        {"no records", sky_replies::Ok(GaugeTable({})), "never", true},
        {"a record without its tilts", sky_replies::Ok("2016-11-02 10:00:00;50;0|\r=north;east;south;west"),
         "IndexOutOfRangeException", false},
        {"a value that is no number",
         sky_replies::Ok("2016-11-02 10:00:00;fifty;0;0;0|\r=north;east;south;west"), "FormatException",
         false},
        {"failed request", sky_replies::Failing(404), "Gauge data request failed: ", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // Announces the exception to the capture before the load starts; the other cases raise
        // none.
        if (std::string(c.logged).find("Exception") != std::string::npos)
            log.Expect(c.logged);
        app_scripts::GaugeDataView* gauge = Load(c.reply, log, c.logged);
        ASSERT_NE(nullptr, gauge);
        // One more frame, in case something is shown only after the load has ended.
        World().Step();
        EXPECT_EQ(c.ready, gauge->dataReady);
        EXPECT_EQ("unset", m_Mode->get_text()->ToUtf8());
        EXPECT_EQ(0, log.Count("Gauge entry: "));
        OrvexEngine::Object::DestroyImmediate(gauge->get_gameObject());
    }
}

namespace
{
// The panel with recording faders, two text meshes and the plain material.
class RemoteImagePanelTest : public WebExtrasTest
{
protected:
    void SetUp() override
    {
        // A fixed size for the screen, set before the world is built and taken away after the
        // world is gone.
        SetScreenManager(new FixedScreen(320, 480));
        WebExtrasTest::SetUp();
        sky_test::PageCalls().clear();
        m_Panel = World().AddScript<app_scripts::RemoteImagePanel>(World().NewObject("Panel"));
        // Checked before any test puts its own address in place.
        EXPECT_EQ(Utf8(app_scripts::kDefaultImageAddress), m_Panel->imageAddress->ToUtf8());
        // The object names lead the notes in PageCalls, so the tests can tell the overlay's fades
        // from the press panel's.
        m_Panel->overlay = World().AddScript<sky_test::EffectProbe>(World().NewObject("overlay"));
        m_Panel->pressFade = World().AddScript<sky_test::EffectProbe>(World().NewObject("press"));
        m_Panel->statusText = World().AddScript<sprite_kit::zorpTextMesh>(World().NewObject("Status"));
        m_Panel->percentText = World().AddScript<sprite_kit::zorpTextMesh>(World().NewObject("Percent"));
        // Lets a test see whether the percentage was written at all.
        m_Panel->percentText->set_Text(String::FromUtf8("before"));
        m_Panel->imageMaterial = m_Material;
    }
    void TearDown() override
    {
        // The key state is global; a test that stopped while the button was held would pass it on.
        GetInputManager().SetKeyState(kMouseButton0, false);
        sky_test::PageCalls().clear();
        WebExtrasTest::TearDown();
        SetScreenManager(nullptr);
    }
    static constexpr int kMouseButton0 = 323;
    app_scripts::RemoteImagePanel* m_Panel = nullptr;
};
} // namespace

// Unlike the settings above, the panel's address is put behind the service root even if it looks
// like a full one. A slash is added where it is missing, so "@elsewhere.example/x.png" is
// requested as a path.
TEST_F(RemoteImagePanelTest, TheImageIsAskedOfTheServiceRootWhateverTheAddressHolds)
{
    // The services' root is the test server's: the default path, and an
    // address made to name another host, both reach this server.
    const struct
    {
        // Null keeps the panel's default address.
        const char* address;
        const char* requested;
    } cases[] = {{nullptr, "/sky/tonight.jpg"},
                 {"@elsewhere.example/x.png", "/@elsewhere.example/x.png"},
                 {"http://elsewhere.example/y.png", "/http://elsewhere.example/y.png"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.requested);
        m_Server.Serve(c.requested, PngReply());
        if (c.address != nullptr)
            m_Panel->imageAddress = String::FromUtf8(c.address);
        // Ends the load of the pass before, so that it cannot go on beside the new one.
        m_Panel->StopAllCoroutines();
        m_Panel->StartCoroutine(m_Panel->LoadImage());
        // The arrival of the request is what is tested; the image itself is not awaited.
        ASSERT_TRUE(StepUntil([&] { return m_Server.RequestCount(c.requested) > 0; }));
    }
    m_Panel->StopAllCoroutines();
}

// The two files are sized so that the first piece falls on either side of 1 %: 42 of 100 bytes is
// shown as "42.0%", 50 of 10,000 bytes is 0.5 % and counts as still waiting.
TEST_F(RemoteImagePanelTest, TheProgressShowsWaitingBelowOnePercentThenThePercentage)
{
    // 100 bytes in pieces of 42, and 10,000 bytes in pieces of 50: the first
    // piece of each gives 42 % and 0.5 %.
    m_Server.Serve("/quick.png", sky_replies::Trickling(100, 42, 0.3));
    m_Server.Serve("/slow.png", sky_replies::Trickling(10000, 50, 0.5));

    m_Panel->imageAddress = String::FromUtf8("/quick.png");
    ASSERT_TRUE(StepUntil([&] { return m_Panel->percentText->get_Text()->ToUtf8() == "42.0%"; }));
    EXPECT_EQ(Utf8(app_scripts::kImageLoadingText), m_Panel->statusText->get_Text()->ToUtf8());
    EXPECT_EQ("overlay in 0.2", sky_test::PageCalls().front());

    // Without this the quick download could still write its own texts while the slow one is being
    // watched.
    m_Panel->StopAllCoroutines();
    m_Panel->imageAddress = String::FromUtf8("/slow.png");
    m_Panel->StartCoroutine(m_Panel->LoadImage());
    const std::string waiting = Utf8(app_scripts::kImageWaitingText);
    ASSERT_TRUE(StepUntil([&] { return m_Panel->statusText->get_Text()->ToUtf8() == waiting; }));
    // The percentage left by the first download; it must not be cleared or replaced while the
    // second is below 1 %.
    const std::string shown = m_Panel->percentText->get_Text()->ToUtf8();
    World().Step(3);
    EXPECT_EQ(waiting, m_Panel->statusText->get_Text()->ToUtf8());
    EXPECT_EQ(shown, m_Panel->percentText->get_Text()->ToUtf8())
        << "below 1 % the percentage stays as it was";
    m_Panel->StopAllCoroutines();
}

TEST_F(RemoteImagePanelTest, ADownloadOfUnknownLengthWaitsWithoutAFigureBeforeItsFirstBytes)
{
    // No length announced, and a second's pause before the only piece.
    LoopbackHttpResponse reply = sky_replies::Ok(std::string(200, 'x'));
    reply.omitContentLength = true;
    reply.chunkSize = 200;
    reply.chunkDelaySeconds = 1.0;
    m_Server.Serve("/unknown.png", reply);
    m_Panel->imageAddress = String::FromUtf8("/unknown.png");
    const std::string waiting = Utf8(app_scripts::kImageWaitingText);
    // Half the server's pause, so no byte of the body arrives while the test is watching.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    int frames = 0;
    while (std::chrono::steady_clock::now() < until)
    {
        World().Step();
        ios::RunMainLoopOnce(0.001);
        ++frames;
        // Checked on every frame from the first, so even a single frame with another text fails.
        ASSERT_EQ(m_Panel->statusText->get_Text()->ToUtf8(), waiting) << "frame " << frames;
    }
    // Proves that the request was on its way, so the waiting text was not simply there because
    // nothing had been asked.
    EXPECT_GT(m_Server.RequestCount("/unknown.png"), 0u);
    EXPECT_EQ(m_Panel->percentText->get_Text()->ToUtf8(), "before");
    m_Panel->StopAllCoroutines();
}

// Follows a whole load: the overlay fades in, the image lands, the overlay fades out and the blend
// runs to its end. The list of calls is compared as a whole, so an extra fade would fail.
TEST_F(RemoteImagePanelTest, TheImageLandsTheOverlayFadesAndTheBlendEndsAtOne)
{
    m_Server.Serve("/image.png", PngReply());
    m_Panel->imageAddress = String::FromUtf8("/image.png");
    const Ref<String> slot = Text(app_scripts::kImageTextureProperty);
    const Ref<String> progress = Text(app_scripts::kProgressShaderProperty);
    ASSERT_TRUE(StepUntil(
        [&]
        {
            const Ref<OrvexEngine::Texture> texture = m_Material->GetTexture(slot);
            return !texture.IsNull() && texture->get_width() == 2;
        }));
    ASSERT_TRUE(StepUntil([&] { return m_Material->GetFloat(progress) >= 1.0f; }));
    EXPECT_EQ((std::vector<std::string>{"overlay in 0.2", "overlay out 1.5"}), sky_test::PageCalls());
    const float last = m_Material->GetFloat(progress);
    // The blend rises by half a frame's seconds per frame and may pass 1 by less than one such
    // step.
    EXPECT_LT(last, 1.0f + static_cast<float>(World().FrameSeconds()) * 0.5f);
    World().Step(5);
    EXPECT_EQ(last, m_Material->GetFloat(progress));
    // The reset puts the progress back to 0 at once, without a frame.
    m_Panel->ResetBlend();
    EXPECT_EQ(0.0f, m_Material->GetFloat(progress));
}

// Two presses in play mode give two fades. A third, made in the editor outside play mode, gives
// none, though that frame still places the anchors.
TEST_F(RemoteImagePanelTest, EveryPressFadesThePressPanelAndTheEditorOnlyPlacesTheAnchors)
{
    m_Panel->imageAddress = String::FromUtf8("/missing.png");
    World().Step();
    // Down for one frame and up for the next, so that the second round counts as a new press and
    // not as the first one held.
    for (int press = 0; press < 2; ++press)
    {
        GetInputManager().SetKeyState(kMouseButton0, true);
        World().Step();
        GetInputManager().SetKeyState(kMouseButton0, false);
        World().Step();
    }
    std::vector<std::string> presses;
    for (const std::string& call : sky_test::PageCalls())
        if (call.rfind("press", 0) == 0)
            presses.push_back(call);
    EXPECT_EQ((std::vector<std::string>{"press out 0.5", "press out 0.5"}), presses);

    // In the editor outside play mode the frame places the anchors and
    // nothing else (on the world's screen).
    Ref<OrvexEngine::Camera> camera = World().NewObject("Eye")->AddComponent<OrvexEngine::Camera>();
    m_Panel->layoutCamera = camera;
    m_Panel->topLeftAnchor = World().NewObject("TopLeft")->get_transform();
    m_Panel->bottomRightAnchor = World().NewObject("BottomRight")->get_transform();
    World().SetEditor(true);
    World().SetPlaying(false);
    // Held during the editor frame, so a press that was handled there would show up in the final
    // count.
    GetInputManager().SetKeyState(kMouseButton0, true);
    World().Step();
    // Restored before the checks, since a failing ASSERT leaves the test at once.
    World().SetPlaying(true);
    World().SetEditor(false);
    const float width = static_cast<float>(camera->get_pixelWidth());
    const float height = static_cast<float>(camera->get_pixelHeight());
    ASSERT_GT(width, 0.0f);
    // Screen points have their origin at the bottom left, so the top left corner is (0, height)
    // and the bottom right is (width, 0). All points are taken at a depth of 1.
    const Vector3 topLeft = camera->ScreenToWorldPoint(Vector3(0.0f, height, 1.0f));
    EXPECT_NEAR(topLeft.y, m_Panel->topLeftAnchor->get_position().y, 1e-4f);
    EXPECT_NEAR(camera->ScreenToWorldPoint(Vector3(width, 0.0f, 1.0f)).x,
                m_Panel->bottomRightAnchor->get_position().x, 1e-4f);
    // The overlay is placed too: its x is that of the screen's left edge.
    EXPECT_NEAR(camera->ScreenToWorldPoint(Vector3(0.0f, 0.0f, 1.0f)).x,
                m_Panel->overlay->get_transform()->get_position().x, 1e-4f);
    size_t pressesAfter = 0;
    for (const std::string& call : sky_test::PageCalls())
        pressesAfter += call.rfind("press", 0) == 0 ? 1 : 0;
    EXPECT_EQ(2u, pressesAfter) << "no fade in the editor";
}
