/*
 * Steps a small scripted world and checks what a screenshot saver leaves behind: the texture it
 * keeps, the PNG on disk, the request flag and the behaviour that asked. The fixture links a saver
 * to a requester; Request arms both, and the next World().Step carries out the capture. The
 * failure cases block either the file path or the screen read and must undo that before going on.
 * The kill test needs no world and calls the static WriteShot directly. The last test builds the
 * snapshot card's scene on the same fixture and follows the TakeSnapshot coroutine along a
 * timeline, so its steps and waits depend on their order.
 */
#include "scripts/sky/tests/SkyTestScene.h"

#include "Runtime/Textures/Texture2D/ScreenReadAllowed.h"
#include "Testing/KillDuringSaves.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/Renderer.h"
#include "managed/OrvexEngine/TextMesh.h"
#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/EntryListPresenter.h"
#include "scripts/sky/EntryRow.h"
#include "scripts/sky/FadeGroup.h"
#include "scripts/sky/SceneUtilities.h"
#include "scripts/sky/SettingsScreen.h"
#include "scripts/sky/TimeKeeper.h"
#include "scripts/sky/ScreenshotSaver.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/tests/SoundRecorder.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace sky_test;
using app_scripts::ScreenshotSaver;
using zembla::Ref;

namespace
{
std::string Utf8(std::u16string_view text)
{
    return zembla::String::FromUtf16(text)->ToUtf8();
}

// The width and height in a PNG file's header; zero when it is not one.
std::pair<uint32_t, uint32_t> PngSize(const std::string& path)
{
    // A path that is missing or names a folder yields no bytes, so gcount stays below 24 and the
    // result is {0, 0}. The failure tests rely on this for both of their cases.
    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> head(24);
    file.read(reinterpret_cast<char*>(head.data()), 24);
    if (file.gcount() != 24 || head[1] != 'P' || head[2] != 'N' || head[3] != 'G')
        return {0, 0};
    // PNG stores its numbers with the highest byte first. The bytes 00 00 02 00 give 2 << 8, which
    // is 512.
    const auto word = [&](int at)
    {
        return uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 | uint32_t(head[at + 2]) << 8 |
               head[at + 3];
    };
    // The 8-byte signature is followed by the first chunk's 4-byte length and 4-byte type, so the
    // width starts at byte 16 and the height at byte 20. That is why 24 bytes are enough.
    return {word(16), word(20)};
}

// A saver and the behaviour a requester enables before a capture. The world's
// persistent data path is a folder of its own, gone with the world.
class ScreenshotSaverTest : public SkyWorldTest
{
protected:
    void SetUp() override
    {
        // The fixture installs its own screen and sets null again in TearDown. A screen already
        // present would be replaced here and lost afterwards, so the set-up stops instead.
        ASSERT_EQ(GetScreenManagerPtr(), nullptr) << "the program keeps no screen between worlds";
        // The portrait screen goes in before the base class builds the world, and TearDown removes
        // it after the world is gone.
        SetScreenManager(new PortraitScreen);
        SkyWorldTest::SetUp();
        m_Saver = World().AddScript<ScreenshotSaver>(World().NewObject("Saver"));
        m_Requester = World().AddScript<app_scripts::ColourHelper>(World().NewObject("Requester"));
        m_Saver->captureBehaviour = m_Requester;
        // One frame passes before any request, so a test arms scripts that have already been
        // through a frame.
        World().Step(1);
    }
    void TearDown() override
    {
        // Both pointers are plain and lead to objects in the world, so they are cleared before the
        // base class tears it down. The texture has to go first, while the saver that refers to it
        // can still be reached.
        m_Requester = nullptr;
        // The capture is an asset: it goes with the test.
        if (!m_Saver->shotTexture.IsNull())
            OrvexEngine::Object::DestroyImmediate(m_Saver->shotTexture.Get());
        m_Saver = nullptr;
        SkyWorldTest::TearDown();
        SetScreenManager(nullptr);
    }

    std::string ShotPath() { return ScreenshotSaver::ShotPath()->ToUtf8(); }
    // Enabling the requester gives the saver something visible to switch off, which the tests read
    // as the end of the request. The flag is what starts the capture.
    void Request()
    {
        m_Requester->set_enabled(true);
        m_Saver->captureRequested = true;
    }

    ScreenshotSaver* m_Saver = nullptr;
    app_scripts::ColourHelper* m_Requester = nullptr;
};
} // namespace

TEST_F(ScreenshotSaverTest, ACaptureStoresA512SquareWritesItAsPngAndEndsTheRequest)
{
    EXPECT_EQ(ScreenshotSaver::instance.Get(), m_Saver);
    // The name is appended to the data path with nothing in between, so any separator has to be
    // part of kScreenshotFileName.
    EXPECT_EQ(ShotPath(), OrvexEngine::Application::get_persistentDataPath()->ToUtf8() +
                              Utf8(app_scripts::kScreenshotFileName));
    // The log capture stays open to the end of the test, over the two idle frames too, so the
    // single start message is expected for the whole run.
    LogCapture log;
    log.Expect(Utf8(app_scripts::kScreenshotStartMessage).c_str(), 1);
    Request();
    World().Step(1);
    EXPECT_FALSE(m_Saver->captureRequested);
    EXPECT_FALSE(m_Requester->get_enabled());
    ASSERT_FALSE(m_Saver->shotTexture.IsNull());
    EXPECT_EQ(m_Saver->shotTexture->get_width(), ScreenshotSaver::kShotSize);
    EXPECT_EQ(m_Saver->shotTexture->get_height(), ScreenshotSaver::kShotSize);
    // The size is read back from the file, independently of the texture, so a correct texture
    // written at another size would still fail.
    EXPECT_EQ(PngSize(ShotPath()), std::make_pair(512u, 512u));
    // Idle again: the next frames capture nothing more.
    World().Step(2);
}

TEST_F(ScreenshotSaverTest, WithoutARequestNothingIsCapturedAndTheBehaviourIsLeftAlone)
{
    // The requester is enabled but the flag is not set, which shows that the behaviour's state
    // alone starts nothing.
    m_Requester->set_enabled(true);
    World().Step(3);
    EXPECT_TRUE(m_Requester->get_enabled());
    EXPECT_TRUE(m_Saver->shotTexture.IsNull());
    EXPECT_FALSE(std::filesystem::exists(ShotPath()));
}

TEST_F(ScreenshotSaverTest, ACaptureThatFailsLogsOneErrorAndStillEndsTheRequest)
{
    struct Case
    {
        const char* name;
        bool folderInTheWay; // where the file should go
        bool screenReadRefused;
        int keptWidth; // scaled, or the screen's width when reading failed
    };
    // In the first case the texture has already been scaled when the write fails. In the second
    // the read fails, and the texture keeps the screen's width of 750.
    const Case cases[] = {
        {"file cannot be written", true, false, ScreenshotSaver::kShotSize},
        {"screen may not be read", false, true, 750},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A folder at the file's own path cannot be opened for writing, which makes the save fail
        // without touching permissions.
        if (c.folderInTheWay)
            std::filesystem::create_directories(ShotPath());
        // This switch lies outside the world and would carry over to later tests, so it is turned
        // back on right after the captured frame, before any assertion can leave the test.
        SetScreenReadAllowed(!c.screenReadRefused);
        {
            LogCapture log;
            log.Expect(Utf8(app_scripts::kScreenshotErrorPrefix).c_str(), 1);
            Request();
            World().Step(1);
        }
        SetScreenReadAllowed(true);
        EXPECT_FALSE(m_Saver->captureRequested);
        EXPECT_FALSE(m_Requester->get_enabled());
        // What was captured stays for the snapshot card.
        ASSERT_FALSE(m_Saver->shotTexture.IsNull());
        EXPECT_EQ(m_Saver->shotTexture->get_width(), c.keptWidth);
        EXPECT_EQ(PngSize(ShotPath()), std::make_pair(0u, 0u));
        // In the first case this removes the folder. In the second nothing exists at the path,
        // which remove_all accepts.
        std::filesystem::remove_all(ShotPath());
        // Clearing the field after destroying the texture makes the next case prove a new capture,
        // and keeps TearDown from destroying the same texture again.
        OrvexEngine::Object::DestroyImmediate(m_Saver->shotTexture.Get());
        m_Saver->shotTexture = nullptr;
    }
}

namespace
{
// Stands in for a shot of some hundreds of kilobytes that names its number
// throughout, so that a file mixing two saves reads back as neither.
std::string NumberedShot(long number)
{
    // The semicolon ends the number, so the units of shot 1 and shot 12 cannot be confused. For
    // number 7 the unit has 7 characters, and the loop stops after 42858 of them, at 300006 bytes.
    const std::string unit = "shot " + std::to_string(number) + ";";
    std::string shot;
    while (shot.size() < 300000)
        shot += unit;
    return shot;
}
} // namespace

// The shot replaces the one before it whole: a kill in the middle of a save
// leaves the last finished shot or the one under way, never a torn file.
TEST(ScreenshotSaverKillTest, AKillDuringSavesLeavesTheLastFinishedOrTheNextWholeShot)
{
    // The first callback saves the shot with a given number. The second reads the folder back and
    // returns the number found, or one of two codes that keep a missing file apart from a torn
    // one.
    KillDuringSaves(
        16,
        [](const std::string& folder, long number)
        {
            const std::string shot = NumberedShot(number);
            Ref<zembla::Array<uint8_t>> bytes =
                zembla::Array<uint8_t>::New(static_cast<int32_t>(shot.size()));
            std::memcpy(bytes->Data(), shot.data(), shot.size());
            ScreenshotSaver::WriteShot(zembla::String::FromUtf8(folder + "/shot.png"), bytes);
        },
        [](const std::string& folder) -> long
        {
            const std::string path = folder + "/shot.png";
            if (!std::filesystem::exists(path))
                return kSavedFileMissing;
            std::ifstream file(path, std::ios::binary);
            const std::string shot((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            long number = -1;
            // The first unit names the shot. An empty file, or one whose start is damaged, has no
            // number to read and counts as torn.
            if (std::sscanf(shot.c_str(), "shot %ld;", &number) != 1)
                return kSavedFileTorn;
            // The whole shot is rebuilt from that number and compared, length included. A file
            // that begins with shot 8 and ends with shot 7, or one cut short, therefore differs.
            return shot == NumberedShot(number) ? number : kSavedFileTorn;
        });
}

namespace sky_test
{
// Counts the caption messages that reach the caption's object.
class CaptionReceiver : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(CaptionReceiver, OrvexEngine::MonoBehaviour)
public:
    void OnSnapshotCaption() { ++s_Received; }
    // The count is static, so the test can read it without holding the component. It also outlasts
    // a world, so the test sets it to 0 first.
    static int s_Received;
};
int CaptionReceiver::s_Received = 0;

// The message finds its receiver by the registered method name, "Ignore", and not by the C++ name.
// Changing the registered name would leave the count at 0.
void ZemblaDescribe(zembla::ClassBuilder<CaptionReceiver>& c)
{
    c.Name("", "SkyTestCaptionReceiver").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    // The caption's message, kCaptionMessage.
    c.Method<&CaptionReceiver::OnSnapshotCaption>("Ignore", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(CaptionReceiver);
} // namespace sky_test

namespace
{
const char* const kCardShader = R"(Shader "Card" {
    Properties { _MainTex ("Base", 2D) = "white" {} _Color ("Main Color", Color) = (1, 1, 1, 1) }
    SubShader { Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })";

// The saver's scene with the snapshot card's, kept out of the thread label's
// run of the saver's own tests.
class SnapshotCardTest : public ScreenshotSaverTest
{
};

// Walks over pointers to the group's four panel fields and gives each one a fade effect on an
// object of its own, so no panel is left null.
app_scripts::FadeGroup* NewPanels(script_world::ScriptWorld& world, const char* name)
{
    app_scripts::FadeGroup* group = world.AddScript<app_scripts::FadeGroup>(world.NewObject(name));
    for (Ref<app_scripts::FadeTweenEffect> app_scripts::FadeGroup::*panel :
         {&app_scripts::FadeGroup::panelA, &app_scripts::FadeGroup::panelB, &app_scripts::FadeGroup::panelC,
          &app_scripts::FadeGroup::panelD})
        group->*panel = world.AddScript<app_scripts::FadeTweenEffect>(world.NewObject("Panel"));
    return group;
}
} // namespace

TEST_F(SnapshotCardTest, TheCardShowsTheCaptureWithItsCaptionEvenWhenTheFileCannotBeWritten)
{
    m_Requester->palette = zembla::Array<OrvexEngine::Color>::New(4);
    app_scripts::TimeKeeper* clock = World().AddScript<app_scripts::TimeKeeper>(World().NewObject("Clock"));
    // The clock is wanted for its conversions, UtcFromUnix here and DayWordAndTime further down,
    // so it does not need to run with the frames.
    clock->set_enabled(false);
    app_scripts::SettingsScreen* settings =
        World().AddScript<app_scripts::SettingsScreen>(World().NewObject("Set"));
    settings->set_enabled(false);
    settings->suppressBanner = true;
    app_scripts::EntryListPresenter* presenter =
        World().AddScript<app_scripts::EntryListPresenter>(World().NewObject("Entries"));
    presenter->entries = zembla::Array<Ref<app_scripts::EntryRecord>>::New(1);
    (*presenter->entries)[0] = zembla::New<app_scripts::EntryRecord>();
    (*presenter->entries)[0]->startTime = clock->UtcFromUnix(1478044800);
    presenter->rowViews = zembla::Array<Ref<app_scripts::EntryRow>>::New(1);
    app_scripts::EntryRow* row = World().AddScript<app_scripts::EntryRow>(World().NewObject("Row"));
    // The snapshot moves this part of the row away and back. The test follows that through its
    // local y, which is 0 at rest.
    row->snapshotHidden = World().NewObject("RowPart")->get_transform();
    (*presenter->rowViews)[0] = row;

    app_scripts::SceneController* controller =
        sky_test::AddController(World(), World().NewObject("Controller"));
    // All twenty slots are filled, so an index within the array never meets a null curve.
    controller->curves = zembla::Array<Ref<OrvexEngine::AnimationCurve>>::New(20);
    for (int32_t i = 0; i < 20; ++i)
        (*controller->curves)[i] = NewLinearCurve();
    controller->flashOverlay = World().AddScript<app_scripts::FadeTweenEffect>(World().NewObject("Flash"));
    controller->snapshotBackdrop =
        World().AddScript<app_scripts::FadeTweenEffect>(World().NewObject("Backdrop"));
    OrvexEngine::GameObject* cardObject = World().NewObject("Card");
    const Ref<OrvexEngine::Material> cardMaterial =
        zembla::New<OrvexEngine::Material>(zembla::String::FromUtf8(kCardShader).Get());
    cardObject->AddComponent<OrvexEngine::MeshRenderer>()->set_sharedMaterial(cardMaterial);
    controller->snapshotCard = World().AddScript<app_scripts::FadeTweenEffect>(cardObject);
    controller->topPanels = NewPanels(World(), "Top");
    controller->bottomPanels = NewPanels(World(), "Bottom");

    OrvexEngine::GameObject* captionObject = World().NewObject("Caption");
    app_scripts::SnapshotCaption* caption = World().AddScript<app_scripts::SnapshotCaption>(captionObject);
    caption->captionText = World().NewObject("CaptionText")->AddComponent<OrvexEngine::TextMesh>();
    // The receiver sits on the caption's own object, because that is where the message is sent.
    World().AddScript<CaptionReceiver>(captionObject);
    CaptionReceiver::s_Received = 0;
    sky_test::SoundRecorder sounds;
    app_scripts::AudioPlayer* player = sky_test::NewAudioPlayer(World());
    World().Step(2);

    // The file cannot be written: the capture fails and still ends the request.
    std::filesystem::create_directories(ShotPath());
    {
        LogCapture log;
        log.Expect(Utf8(app_scripts::kScreenshotErrorPrefix).c_str(), 1);
        controller->StartCoroutine(controller->TakeSnapshot());
        World().Step(3);
    }
    EXPECT_NE(row->snapshotHidden->get_transform()->get_localPosition().y, 0.0f);
    EXPECT_FALSE(m_Saver->captureRequested);
    ASSERT_FALSE(m_Saver->shotTexture.IsNull());
    // The shutter sounds with the flash, once.
    EXPECT_EQ(sky_test::SoundRecorder::Played(*player), std::vector<std::string>({"clip5 on 1"}));
    World().StepSeconds(0.15);
    OrvexEngine::Renderer* card = cardObject->GetComponent<OrvexEngine::Renderer>();
    // The texture is looked up on the renderer's own material, not on cardMaterial, which was set
    // as the shared one.
    EXPECT_EQ(card->get_material()
                  ->GetTexture(zembla::String::FromUtf16(app_scripts::kSnapshotTextureProperty))
                  .Get(),
              static_cast<OrvexEngine::Texture*>(m_Saver->shotTexture.Get()));
    const float tilt = cardObject->get_transform()->get_localEulerAngles().z;
    // Euler angles are read back between 0 and 360, so a tilt of -2.5 degrees appears as 357.5.
    // Both ends of the range are therefore accepted.
    EXPECT_TRUE(tilt <= 2.5f || tilt >= 357.5f) << tilt;

    World().StepSeconds(1.05);
    // The day and time come from the same clock and entry that the caption uses, so the expected
    // text does not depend on the day the test runs.
    const std::string expected = Utf8(app_scripts::kSnapshotCaptionPrefix) +
                                 clock->DayWordAndTime((*presenter->entries)[0]->startTime)->ToUtf8() +
                                 Utf8(app_scripts::kSnapshotCaptionSuffix);
    EXPECT_EQ(caption->captionText->get_text()->ToUtf8(), expected);
    EXPECT_EQ(CaptionReceiver::s_Received, 1);
    World().StepSeconds(0.3);
    EXPECT_EQ(sky_test::SoundRecorder::Played(*player).size(), 1u);
    // The row is back.
    EXPECT_EQ(row->snapshotHidden->get_transform()->get_localPosition().y, 0.0f);
    std::filesystem::remove_all(ShotPath());
    // The card's material, the renderer's own copy of it and the shader are
    // assets: they go with the test.
    const Ref<OrvexEngine::Material> copy = card->get_material();
    // The shader is reached through the material, so the reference is taken before the material is
    // destroyed.
    const Ref<OrvexEngine::Shader> shader = cardMaterial->get_shader();
    OrvexEngine::Object::DestroyImmediate(copy.Get());
    OrvexEngine::Object::DestroyImmediate(cardMaterial.Get());
    OrvexEngine::Object::DestroyImmediate(shader.Get());
    // These static references are not part of the world. Left set, they would still point at this
    // test's scripts when the next test begins.
    app_scripts::EntryListPresenter::instance = nullptr;
    app_scripts::TimeKeeper::instance = nullptr;
}
