// The loading sequence with its real partners on the script world, against
// the loopback services: the location service (the device as a location
// scenario), the entry list, the path view, the web information updater, the
// clock and the settings record. Frames of a quarter second; each frame the
// replies that arrived are delivered.
#include "scripts/sky/tests/SkyTestScene.h"

#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/tests/PathSceneSupport.h"

#include "Platform/iOS/Foundation/MainQueue.h"
#include "Testing/LogCapture.h"
#include "Testing/Sky/LoopbackHttpServer.h"
#include "Testing/ScriptWorld/LocationScenario.h"
#include "Testing/Sky/SkyServiceReplies.h"
#include "Testing/TemporaryUserDefaults.h"
#include "managed/OrvexEngine/Material.h"
#include "scripts/sky/EntryListPresenter.h"
#include "scripts/sky/EntryRow.h"
#include "scripts/sky/FadeTweenEffect.h"
#include "scripts/sky/LoadingController.h"
#include "scripts/sky/NotificationScheduler.h"
#include "scripts/sky/OnlineLocationService.h"
#include "scripts/sky/PageCarousel.h"
#include "scripts/sky/PathLineView.h"
#include "scripts/sky/SceneUtilities.h"
#include "scripts/sky/SettingsScreen.h"
#include "scripts/sky/SkyAngleMath.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/SkyServices.h"
#include "scripts/sky/SwipeTracker.h"
#include "scripts/sky/TimeKeeper.h"
#include "scripts/sky/WebInfoUpdater.h"

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

namespace
{
namespace replies = sky_replies;
using app_scripts::LoadingController;
using script_world::LocationScenario;
using sky_test::RowText;
using zembla::Ref;
using zembla::String;

// Both the world's frame length and the divisor StepUntil uses to turn seconds into frames. The
// two must agree: 20.0 seconds become 80 frames and 0.5 seconds become 2.
constexpr double kFrameSeconds = 0.25;

std::string Utf8(std::u16string_view text)
{
    return String::FromUtf16(text)->ToUtf8();
}
// The scene fields hold plain components, so the text is reached by a cast to the text type. A
// null string comes back as "(null)", which keeps it apart from an empty text in a failed
// expectation.
std::string TextOf(const Ref<OrvexEngine::Component>& text)
{
    const Ref<String> value = Ref<text_kit::TextKitBase>::FromObject(text.AsObject())->get_text();
    return value.IsNull() ? std::string("(null)") : value->ToUtf8();
}

// A shader text with one float property, _Progress, whose default is 1. SetUp builds the material
// from it, and BuildScene hands that same material to the loading controller.
const char* const kProgressShader = R"(Shader "Progress" {
    Properties { _Progress ("Progress", Float) = 1 }
    SubShader { Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })";

class LoadingSequenceTest : public ::testing::Test
{
protected:
    // The server has to run before its address can be read, and the service root has to point at
    // it before a frame runs. BuildScene uses the world and the material, so both exist first. The
    // replies are registered last, still ahead of the first frame, which comes in the test body.
    void SetUp() override
    {
        ASSERT_TRUE(m_Server.Start());
        const std::string root = m_Server.Url("");
        // The address is widened one char at a time, which is right for the plain ASCII of a
        // loopback address but would garble multi-byte UTF-8.
        app_scripts::SetSkyServiceRoot(std::u16string(root.begin(), root.end()));
        m_Scenario = std::make_unique<LocationScenario>();
        m_World = std::make_unique<script_world::ScriptWorld>(kFrameSeconds);
        m_Material = zembla::New<OrvexEngine::Material>(String::FromUtf8(kProgressShader).Get());
        BuildScene();
        ServeEverything();
    }

    // The controller pointer points into the world, so its flag is cleared before the world goes.
    // The material is destroyed after the scripts that hold it. The service root is set through a
    // free function and would outlast the fixture, so it is put back to the default for whatever
    // test runs next.
    void TearDown() override
    {
        m_Controller->touchLoopEnabled = false;
        sky_test::ForgetInstances();
        m_World.reset();
        sky_test::FinalizeCurves();
        // The shader is reached through the material, so it is fetched before the material is
        // destroyed and then destroyed on its own.
        Ref<OrvexEngine::Shader> shader = m_Material->get_shader();
        OrvexEngine::Object::DestroyImmediate(m_Material.Get());
        OrvexEngine::Object::DestroyImmediate(shader.Get());
        m_Material = nullptr;
        m_Scenario.reset();
        m_Server.Stop();
        app_scripts::SetSkyServiceRoot(app_scripts::kDefaultSkyServiceRoot);
        // Nothing the location service started is told after the test.
        ios::RunMainLoopOnce(0.0);
    }

    script_world::ScriptWorld& World() { return *m_World; }
    Ref<OrvexEngine::Component> NewText(const char* name) { return sky_test::NewKitText(World(), name); }
    app_scripts::FadeTweenEffect* NewFader(const char* name)
    {
        return World().AddScript<app_scripts::FadeTweenEffect>(World().NewObject(name));
    }

    // No frame runs in here, so fields assigned after AddScript are in place by the first Step.
    // The references between the objects are set by hand, as no scene file does it.
    void BuildScene()
    {
        m_Controller = sky_test::BuildRigScene(World()).controller;
        m_Controller->overlayFader = NewFader("FaderA");
        m_Controller->loadingPanel = NewFader("Reveal");
        // The slots are addressed by index and mix faders with texts, hence the common component
        // type. Slots 4 and 5 are also kept as members, because the tests read the step text and
        // the error text from them.
        m_Controller->loadingRefs = zembla::Array<Ref<OrvexEngine::Component>>::New(6);
        (*m_Controller->loadingRefs)[0] = NewFader("ErrorC");
        (*m_Controller->loadingRefs)[1] = NewFader("FaderB");
        (*m_Controller->loadingRefs)[2] = NewFader("ErrorD");
        (*m_Controller->loadingRefs)[3] = NewText("Title");
        (*m_Controller->loadingRefs)[4] = m_StepText = NewText("Step");
        (*m_Controller->loadingRefs)[5] = m_ErrorText = NewText("Error");
        m_Controller->clockText = sky_test::NewKitText(World(), "Clock");
        m_Controller->webRefs = zembla::Array<Ref<text_kit::TextKitBase>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            (*m_Controller->webRefs)[i] = sky_test::NewKitText(World(), "Web");
        // Loops over the addresses of the six fields, so that the assignment fills the
        // controller's own fields; a loop over the values would fill copies.
        for (Ref<text_kit::TextKitBase>* text :
             {&m_Controller->reminderTitle1, &m_Controller->reminderCountdown1, &m_Controller->reminderLabel1,
              &m_Controller->reminderTitle2, &m_Controller->reminderCountdown2,
              &m_Controller->reminderLabel2})
            *text = Ref<text_kit::TextKitBase>::FromObject(NewText("Reminder").AsObject());

        OrvexEngine::GameObject* services = World().NewObject("Services");
        m_Texts = World().AddScript<app_scripts::UiTextRefs>(services);
        m_Texts->placeText = NewText("Place");
        m_Texts->regionText = NewText("Region");
        m_Texts->latitudeText = NewText("Latitude");
        m_Texts->longitudeText = NewText("Longitude");
        m_Texts->locationStatusText = NewText("LocationStatus");
        m_Texts->webInfoStatusText = NewText("WebStatus");
        m_Texts->pathDataStatusText = NewText("PathStatus");
        m_Texts->zoneOffsetText = NewText("ZoneOffset");
        World().AddScript<app_scripts::TimeKeeper>(World().NewObject("Clock"));
        World().AddScript<app_scripts::SkyAngleMath>(World().NewObject("Angles"));
        auto* colours = World().AddScript<app_scripts::ColourHelper>(World().NewObject("Colours"));
        colours->palette = zembla::Array<OrvexEngine::Color>::New(22);
        for (int32_t k = 0; k < 22; ++k)
            (*colours->palette)[k] = sky_test::PaletteEntry(k);
        // The settings record alone: the screen's own start-up waits on
        // objects this scene lacks.
        m_Settings = World().AddScript<app_scripts::SettingsScreen>(World().NewObject("Settings"));
        m_Settings->locationSource = zembla::New<app_scripts::LocationSourceInfo>();
        m_Settings->noSavedSettings = true;
        m_Settings->set_enabled(false);

        OrvexEngine::GameObject* sky = World().NewObject("Sky");
        m_Location = World().AddScript<app_scripts::OnlineLocationService>(World().NewObject("Location"));
        m_Location->lookProbe = World().NewObject("LookProbe", sky)->get_transform();
        m_Location->lookSource = World().NewObject("LookSource")->get_transform();
        m_Location->focusMarker = World().NewObject("Marker", sky)->get_transform();
        auto* path = World().AddScript<app_scripts::PathLineView>(World().NewObject("Path"));
        path->markerSettings = zembla::New<app_scripts::PathMarkerSettings>();
        OrvexEngine::GameObject* listObject = World().NewObject("List");
        m_List = World().AddScript<app_scripts::EntryListPresenter>(listObject);
        m_List->listParent = listObject->get_transform();
        m_List->listFrameFade = NewFader("ListFrame");
        // Length zero and not null: code that asks for the length finds no rows instead of a
        // missing array.
        m_List->rowObjects = zembla::Array<Ref<OrvexEngine::GameObject>>::New(0);
        m_List->rowViews = zembla::Array<Ref<app_scripts::EntryRow>>::New(0);
        World().AddScript<app_scripts::NotificationScheduler>(listObject);
        World().AddScript<app_scripts::WebInfoUpdater>(World().NewObject("Web"));
        auto* swipes = World().AddScript<app_scripts::SwipeTracker>(services);
        swipes->set_enabled(false);
        swipes->suspended = true;

        // On the first page, without pages of its own.
        World().AddScript<app_scripts::PageCarousel>(World().NewObject("Carousel"))->set_enabled(false);

        m_Loading = World().AddScript<LoadingController>(World().NewObject("Loading"));
        // The first test expects this same value in the settings' lastSeenContentVersion once the
        // sequence has completed.
        m_Loading->contentVersion = 1.0f;
        // Stored loading, as the scene stores it.
        m_Loading->isLoading = true;
        m_Loading->progressMaterial = m_Material;
    }

    // Registers a good reply for six paths. ServePrefix is needed where the request target goes on
    // after the path, as the locate request does with its query.
    void ServeEverything()
    {
        // Read once, so that the replies agree on the time. The three entry times lie 50, 60 and
        // 70 minutes ahead and make up one entry, which the first test counts; the path and label
        // data both start an hour back.
        const long long now = static_cast<long long>(std::time(nullptr));
        m_Server.Serve(replies::kAddressKeyPath, replies::Ok(replies::AddressKeyReply("K42")));
        m_Server.ServePrefix(replies::kNetworkLocatePath, replies::Ok(replies::NetworkLocationReply(
                                                              "Berlin", "Berlin", "52.52", "13.40")));
        m_Server.ServePrefix(replies::kEntriesPath,
                             replies::Ok(replies::EntriesReply({{now + 3000, now + 3600, now + 4200}})));
        m_Server.Serve(replies::kPathDataPath, replies::Ok(replies::PathDataReply(now - 3600, 121, 60)));
        m_Server.Serve(replies::kLabelDataPath, replies::Ok(replies::LabelDataReply(now - 3600, 121, 60)));
        m_Server.ServePrefix(replies::kWebInfoPath, replies::Ok(replies::WebInfoReply(
                                                        {"1478070000", "1478100000", "clear", "calm"})));
    }

    // Frames (the location feed pumped, replies delivered) until the
    // condition holds or the seconds of frames have run.
    bool StepUntil(const std::function<bool()>& done, double seconds)
    {
        // A second limit, in real time, beside the count of frames: it ends the loop if the frames
        // themselves turn slow. The condition is asked once more on return, so one that is first
        // met in the last frame still counts.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The condition is tested before a frame is run, so nothing moves if it already holds. A
        // condition that is always false makes this a plain wait: 0.5 / 0.25 gives 2 frames.
        for (int frame = 0; frame < int(seconds / kFrameSeconds) && !done(); ++frame)
        {
            if (std::chrono::steady_clock::now() > deadline)
                break;
            // Location events go in ahead of the frame and network replies are delivered after it,
            // so a reply handed over here is there for the scripts in the next frame.
            m_Scenario->Pump();
            World().Step(1);
            ios::RunMainLoopOnce(0.001);
        }
        return done();
    }

    // Counts by prefix, because the locate target carries a query after its path; rfind with
    // position 0 matches at the start of the string or not at all.
    int LocateRequests() const
    {
        int count = 0;
        for (const LoopbackHttpRequest& request : m_Server.Requests())
            count += request.target.rfind(replies::kNetworkLocatePath, 0) == 0 ? 1 : 0;
        return count;
    }

    // Declared first, so it is constructed before and destroyed after the members below.
    TemporaryUserDefaults m_Defaults;
    LoopbackHttpServer m_Server;
    std::unique_ptr<LocationScenario> m_Scenario;
    std::unique_ptr<script_world::ScriptWorld> m_World;
    Ref<OrvexEngine::Material> m_Material;
    // The raw pointers from here on are components that live in m_World; they must not be used
    // once TearDown has reset it.
    app_scripts::SceneController* m_Controller = nullptr;
    app_scripts::UiTextRefs* m_Texts = nullptr;
    app_scripts::SettingsScreen* m_Settings = nullptr;
    app_scripts::OnlineLocationService* m_Location = nullptr;
    app_scripts::EntryListPresenter* m_List = nullptr;
    LoadingController* m_Loading = nullptr;
    Ref<OrvexEngine::Component> m_StepText;
    Ref<OrvexEngine::Component> m_ErrorText;
};

// Location services off (a device without them, as this machine): the
// network locates at once, and every step ends with its done mark.
TEST_F(LoadingSequenceTest, WithLocationServicesOffTheNetworkLocatesAndTheSequenceCompletes)
{
    // Set before the first frame, so the location service finds the device disabled from the
    // start.
    m_Scenario->SetEnabledByUser(false);
    LogCapture log;
    // The reveal meets a page carousel without pages in this scene.
    log.Expect("NullReferenceException", 1);
    // At most 80 frames; on failure the step text is printed as a hint to where the sequence
    // stopped.
    ASSERT_TRUE(StepUntil([&] { return !m_Loading->isLoading; }, 20.0)) << TextOf(m_StepText);
    EXPECT_FALSE(m_Loading->hasError) << TextOf(m_ErrorText);
    EXPECT_EQ("52.52", TextOf(m_Texts->latitudeText));
    EXPECT_EQ("13.40", TextOf(m_Texts->longitudeText)) << "the longitude replaces the connection's mark";
    EXPECT_EQ("Berlin", TextOf(m_Texts->placeText));
    EXPECT_EQ(Utf8(app_scripts::kLocationSourceNetwork), TextOf(m_Texts->locationStatusText));
    EXPECT_EQ(Utf8(app_scripts::kPathDataReadyText), TextOf(m_Texts->pathDataStatusText));
    EXPECT_EQ(Utf8(app_scripts::kWebInfoDoneText), TextOf(m_Texts->webInfoStatusText));
    EXPECT_TRUE(m_List->listBuilt);
    EXPECT_EQ(1, m_List->entries->Length());
    EXPECT_TRUE(m_Location->locatedByNetwork);
    EXPECT_EQ(1.0f, m_Settings->lastSeenContentVersion);
    // No timeout line may appear: the network has to be asked at once and not after the location
    // window has run out.
    EXPECT_EQ(0, log.Count(Utf8(app_scripts::kLogLocationTimeout).c_str()));
    EXPECT_EQ(1u, m_Server.RequestCount(replies::kPathDataPath));
    // The reveal, a tenth of a second on, meets no page carousel here.
    StepUntil([] { return false; }, 0.5);
}

// A device that never gets a fix waits out its ten seconds, as long as the
// step's window: the window closes first, so the step fails with the
// location error and the network is asked only after it.
TEST_F(LoadingSequenceTest, ADeviceThatNeverGetsAFixOutlastsTheLocationWindow)
{
    m_Scenario->SetOutcome(LocationScenario::Outcome::kStaysInitializing);
    LogCapture log;
    // 15 seconds are 60 frames; the ten-second window takes about 40 of them, so it closes with
    // frames to spare.
    ASSERT_TRUE(StepUntil([&] { return m_Loading->hasError; }, 15.0)) << TextOf(m_StepText);
    // An error does not count as the end of loading: isLoading, which the first test waits to see
    // cleared, stays set.
    EXPECT_TRUE(m_Loading->isLoading);
    EXPECT_EQ(0, LocateRequests()) << "the network is not asked before the window closes";
    // The error shows once the step has ended, the frame after.
    StepUntil([] { return false; }, kFrameSeconds);
    EXPECT_EQ(1, log.Count(Utf8(app_scripts::kLogLocationTimeout).c_str()));
    EXPECT_EQ(Utf8(app_scripts::kErrorLocationText), TextOf(m_ErrorText));
    EXPECT_EQ(Utf8(app_scripts::kLocationFailedText), TextOf(m_Texts->locationStatusText));
    // Path data is fetched after the location step, so a sequence that stops there must not have
    // asked for it.
    EXPECT_EQ(0u, m_Server.RequestCount(replies::kPathDataPath));
}
} // namespace
