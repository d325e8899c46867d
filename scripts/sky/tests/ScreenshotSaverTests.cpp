#include "scripts/sky/tests/SkyTestScene.h"

#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Textures/Texture2D/ScreenReadAllowed.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Application.h"
#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/ScreenshotSaver.h"
#include "scripts/sky/SkyConstants.h"

#include <cstdint>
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
    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> head(24);
    file.read(reinterpret_cast<char*>(head.data()), 24);
    if (file.gcount() != 24 || head[1] != 'P' || head[2] != 'N' || head[3] != 'G')
        return {0, 0};
    const auto word = [&](int at) {
        return uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 | uint32_t(head[at + 2]) << 8 | head[at + 3];
    };
    return {word(16), word(20)};
}

// A portrait screen of 750 x 1334 pixels.
class PortraitScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 750; }
    int GetHeight() const override { return 1334; }
};

// A saver and the behaviour a requester enables before a capture. The world's
// persistent data path is a folder of its own, gone with the world.
class ScreenshotSaverTest : public SkyWorldTest
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(GetScreenManagerPtr(), nullptr) << "the program keeps no screen between worlds";
        SetScreenManager(new PortraitScreen);
        SkyWorldTest::SetUp();
        m_Saver = World().AddScript<ScreenshotSaver>(World().NewObject("Saver"));
        m_Requester = World().AddScript<app_scripts::ColourHelper>(World().NewObject("Requester"));
        m_Saver->captureBehaviour = m_Requester;
        World().Step(1);
    }
    void TearDown() override
    {
        m_Requester = nullptr;
        // The capture is an asset: it goes with the test.
        if (!m_Saver->shotTexture.IsNull())
            OrvexEngine::Object::DestroyImmediate(m_Saver->shotTexture.Get());
        m_Saver = nullptr;
        SkyWorldTest::TearDown();
        SetScreenManager(nullptr);
    }

    std::string ShotPath() { return ScreenshotSaver::ShotPath()->ToUtf8(); }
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
    EXPECT_EQ(ShotPath(), OrvexEngine::Application::get_persistentDataPath()->ToUtf8() +
                              Utf8(app_scripts::kScreenshotFileName));
    LogCapture log;
    log.Expect(Utf8(app_scripts::kScreenshotStartMessage).c_str(), 1);
    Request();
    World().Step(1);
    EXPECT_FALSE(m_Saver->captureRequested);
    EXPECT_FALSE(m_Requester->get_enabled());
    ASSERT_FALSE(m_Saver->shotTexture.IsNull());
    EXPECT_EQ(m_Saver->shotTexture->get_width(), ScreenshotSaver::kShotSize);
    EXPECT_EQ(m_Saver->shotTexture->get_height(), ScreenshotSaver::kShotSize);
    EXPECT_EQ(PngSize(ShotPath()), std::make_pair(512u, 512u));
    // Idle again: the next frames capture nothing more.
    World().Step(2);
}

TEST_F(ScreenshotSaverTest, WithoutARequestNothingIsCapturedAndTheBehaviourIsLeftAlone)
{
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
    const Case cases[] = {
        {"file cannot be written", true, false, ScreenshotSaver::kShotSize},
        {"screen may not be read", false, true, 750},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.folderInTheWay)
            std::filesystem::create_directories(ShotPath());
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
        std::filesystem::remove_all(ShotPath());
        OrvexEngine::Object::DestroyImmediate(m_Saver->shotTexture.Get());
        m_Saver->shotTexture = nullptr;
    }
}
