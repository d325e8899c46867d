// The screenshot saver reading a portrait screen drawn on the software
// rasteriser: the device's back buffer, 750 x 1334, cleared in two colours.

#include "scripts/Lines/tests/LinePixelRig.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/tests/ReplacedBinding.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "managed/OrvexEngine/WebBindingSignatures.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/ScreenshotSaver.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/tests/SkyTestScene.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace sky_test
{
// Draws the screen in each frame, before the frame's end: the device's back
// buffer in the top colour above the bottom square and the bottom colour in
// it (the screen's origin is its bottom-left corner).
class ScreenPainter : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(ScreenPainter, OrvexEngine::MonoBehaviour)
public:
    // Runs in the first step and starts a loop that never ends by itself, so the screen is painted
    // again in every later frame.
    void Start() { StartCoroutine(Paint()); }
    zembla::Ref<zembla::IEnumerator> Paint()
    {
        for (;;)
        {
            // Waiting comes first in each round, so the clears follow the frame's own rendering
            // and are not drawn over by it.
            co_yield zembla::New<OrvexEngine::WaitForEndOfFrame>();
            GfxDevice& device = GetGfxDevice();
            // Sends the clears to the screen, whichever texture was the active target before.
            RenderTexture::SetActive(nullptr);
            device.Clear(kGfxClearColor, s_Top, 1.0f, 0);
            // Limits the second clear to a square at the origin. With a width of 750, rows 0 to
            // 749 take the bottom colour and rows 750 to 1333 keep the top colour from the clear
            // before.
            device.SetScissorRect(RectInt{0, 0, s_Width, s_Width});
            device.Clear(kGfxClearColor, s_Bottom, 1.0f, 0);
            // Left on, the scissor would also confine the next frame's first clear to the square.
            device.DisableScissor();
        }
    }
    // The colours and the width are static so that a test can set them without holding the
    // component. They are read anew in each frame, so colours set after SetUp show from the next
    // step on.
    static ColorRGBA s_Top;
    static ColorRGBA s_Bottom;
    static int s_Width;
};
ColorRGBA ScreenPainter::s_Top;
ColorRGBA ScreenPainter::s_Bottom;
int ScreenPainter::s_Width = 0;

void ZemblaDescribe(zembla::ClassBuilder<ScreenPainter>& c)
{
    c.Name("", "SkyTestScreenPainter").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&ScreenPainter::Start>("Start", zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(ScreenPainter);
} // namespace sky_test

namespace
{
using app_scripts::ScreenshotSaver;
using zembla::Ref;

constexpr int kWidth = 750;
constexpr int kHeight = 1334;

std::string Utf8(std::u16string_view text)
{
    return zembla::String::FromUtf16(text)->ToUtf8();
}

class ScreenshotCapturePixelTest : public line_test::LinePixelTest
{
protected:
    void SetUp() override
    {
        // The fixture installs its own screen manager and resets the pointer to null at the end,
        // so it must not find one that belongs to something else.
        ASSERT_EQ(GetScreenManagerPtr(), nullptr) << "the program keeps no screen between worlds";
        // Installed before the base set-up, so that whatever reads the screen there already finds
        // the portrait one.
        SetScreenManager(new sky_test::PortraitScreen);
        LinePixelTest::SetUp();
        // Without an ES 3 context the members stay null. TearDown allows for that, and each test
        // skips itself with the same check.
        if (!ES3())
            return;
        // The painter before the saver: at each frame's end it draws what the
        // saver then reads.
        ResizeScreen(kWidth, kHeight);
        sky_test::ScreenPainter::s_Width = kWidth;
        World().AddScript<sky_test::ScreenPainter>(World().NewObject("Painter"));
        m_Saver = World().AddScript<ScreenshotSaver>(World().NewObject("Saver"));
        m_Requester = World().AddScript<app_scripts::ColourHelper>(World().NewObject("Requester"));
        m_Saver->captureBehaviour = m_Requester;
        // Lets the start-up of the new scripts run, so that the painter's loop is already waiting
        // for the frame's end when a test makes its request.
        World().Step();
    }
    void TearDown() override
    {
        // Removing a file that does not exist is no error, so this also serves tests that were
        // skipped or wrote nothing.
        std::filesystem::remove(ScreenshotSaver::ShotPath()->ToUtf8());
        // The saver's texture and the decoded one are destroyed by hand, and the pointers dropped,
        // before the base tear-down runs.
        if (m_Saver != nullptr && !m_Saver->shotTexture.IsNull())
            OrvexEngine::Object::DestroyImmediate(m_Saver->shotTexture.Get());
        if (!m_Decoded.IsNull())
            OrvexEngine::Object::DestroyImmediate(m_Decoded.Get());
        m_Decoded = nullptr;
        m_Saver = nullptr;
        m_Requester = nullptr;
        sky_test::ForgetInstances();
        LinePixelTest::TearDown();
        sky_test::FinalizeCurves();
        // Comes last and restores the null that the next SetUp asserts.
        SetScreenManager(nullptr);
    }

    // Puts the saver in the state of a pending capture. Both values are switched on here, so
    // finding them off after a step shows that the saver itself ended the request.
    void Request()
    {
        m_Requester->set_enabled(true);
        m_Saver->captureRequested = true;
    }

    // The written file decoded; null when there is none.
    OrvexEngine::Texture2D* DecodedShot()
    {
        std::ifstream file(ScreenshotSaver::ShotPath()->ToUtf8(), std::ios::binary);
        if (!file)
            return nullptr;
        // The extra parentheses around the first iterator matter: without them the line would
        // declare a function instead of a vector.
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                      std::istreambuf_iterator<char>());
        auto data = zembla::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
        for (size_t i = 0; i < bytes.size(); ++i)
            (*data)[static_cast<int32_t>(i)] = static_cast<uint8_t>(bytes[i]);
        // The size of 2 x 2 is only a start, as LoadImage resizes the texture to the image. The
        // member keeps the texture alive behind the returned pointer and lets TearDown destroy it.
        m_Decoded = zembla::New<OrvexEngine::Texture2D>(2, 2);
        // A file that is there but does not decode also gives null.
        return m_Decoded->LoadImage(data) ? m_Decoded.Get() : nullptr;
    }

    ScreenshotSaver* m_Saver = nullptr;
    app_scripts::ColourHelper* m_Requester = nullptr;
    Ref<OrvexEngine::Texture2D> m_Decoded;
};

// The bottom colour as the screen stores it, and the top one.
const ColorRGBA kBottom(51.0f / 255.0f, 102.0f / 255.0f, 204.0f / 255.0f);
// The bottom colour is written in steps of 1 / 255, so 8-bit storage returns exactly 51, 102 and
// 204. The top needs no such care (0.25 is 63.75 steps), because it is never compared, only told
// apart from the bottom.
const ColorRGBA kTop(1.0f, 0.25f, 0.0f);

// Stands in for the data path binding. The proc file system refuses new files even to root, where
// a folder without write permission would still accept them.
zembla::String* ProcFolder()
{
    return zembla::String::FromUtf8("/proc").Get();
}
} // namespace

TEST_F(ScreenshotCapturePixelTest, ThePngHoldsTheBottomSquareOfThePortraitScreenScaledTo512)
{
    if (!ES3())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    sky_test::ScreenPainter::s_Top = kTop;
    sky_test::ScreenPainter::s_Bottom = kBottom;
    {
        LogCapture log;
        log.Expect(Utf8(app_scripts::kScreenshotStartMessage).c_str(), 1);
        Request();
        // One step covers the whole capture: at the frame's end the painter draws, then the saver
        // reads the screen, scales the square and writes the file.
        World().Step();
    }
    EXPECT_FALSE(m_Saver->captureRequested);
    EXPECT_FALSE(m_Requester->get_enabled());
    ASSERT_FALSE(m_Saver->shotTexture.IsNull());
    EXPECT_EQ(m_Saver->shotTexture->get_width(), ScreenshotSaver::kShotSize);
    OrvexEngine::Texture2D* shot = DecodedShot();
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->get_width(), 512);
    ASSERT_EQ(shot->get_height(), 512);
    const Ref<zembla::Array<OrvexEngine::Color32>> pixels = shot->GetPixels32();
    int32_t other = 0;
    // Counts the pixels that are not exactly the bottom colour. Scaling 750 to 512 inside a single
    // colour changes nothing, so a correct shot gives 0 for all 262144 pixels, while a region
    // reaching above row 749 would bring in the top colour and be counted.
    for (const OrvexEngine::Color32& pixel : *pixels)
        other += pixel.r == 51 && pixel.g == 102 && pixel.b == 204 && pixel.a == 255 ? 0 : 1;
    EXPECT_EQ(other, 0) << "of " << pixels->Length() << " pixels, first " << int((*pixels)[0].r) << ","
                        << int((*pixels)[0].g) << "," << int((*pixels)[0].b);
}

TEST_F(ScreenshotCapturePixelTest, AReadOnlyFolderEndsTheRequestWithOneErrorLine)
{
    if (!ES3())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    sky_test::ScreenPainter::s_Top = kTop;
    sky_test::ScreenPainter::s_Bottom = kBottom;
    // A folder that takes no new file, whoever runs the test.
    OrvexEngine::testing::ReplacedBinding<OrvexEngine::Application_get_persistentDataPath> folder(
        "OrvexEngine.Application::get_persistentDataPath", &ProcFolder);
    {
        LogCapture log;
        log.Expect(Utf8(app_scripts::kScreenshotStartMessage).c_str(), 1);
        // The start line is expected as well as the error: the request is taken up normally and
        // fails only when the file is written.
        log.Expect(Utf8(app_scripts::kScreenshotErrorPrefix).c_str(), 1);
        Request();
        World().Step();
    }
    // The request ends on failure too; if the flag stayed set, the capture would still be pending
    // in the next frame.
    EXPECT_FALSE(m_Saver->captureRequested);
    EXPECT_FALSE(m_Requester->get_enabled());
    ASSERT_FALSE(m_Saver->shotTexture.IsNull()) << "the capture stays for the snapshot card";
    EXPECT_EQ(m_Saver->shotTexture->get_width(), ScreenshotSaver::kShotSize);
    // Confirms that the replaced folder was the one tried and that nothing was left in it.
    EXPECT_FALSE(std::filesystem::exists("/proc/snapshot.png"));
}
