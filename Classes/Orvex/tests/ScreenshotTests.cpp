#include <gtest/gtest.h>
#include <png.h>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Player/Screenshot/Screenshot.h"
#include "Runtime/iOS/Screen/ScreenManagerIPhone.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
// Every read-back fills the image with the number of the render (1, 2 ...)
// in red and the pixel's column and row in green and blue.
class TileDevice : public RecordingGfxDevice
{
public:
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override
    {
        RecordingGfxDevice::CaptureScreenshot(x, y, width, height, rgba32);
        if (fail)
            return false;
        ++captures;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
            {
                uint8_t* pixel = rgba32 + (size_t(row) * width + column) * 4;
                pixel[0] = uint8_t(renders);
                pixel[1] = uint8_t(column);
                pixel[2] = uint8_t(row);
                pixel[3] = 128;
            }
        return true;
    }
    int captures = 0;
    int renders = 0;
    bool fail = false;
};
TileDevice* s_Device = nullptr;

struct DecodedPNG
{
    int width = 0;
    int height = 0;
    int colorType = -1;
    std::vector<uint8_t> rgb;
};

DecodedPNG Decode(const std::string& path)
{
    DecodedPNG decoded;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return decoded;
    decoded.width = int(image.width);
    decoded.height = int(image.height);
    decoded.colorType = (image.format & PNG_FORMAT_FLAG_ALPHA) ? 6 : 2;
    image.format = PNG_FORMAT_RGB;
    decoded.rgb.resize(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr);
    return decoded;
}

class ScreenshotTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder = std::filesystem::temp_directory_path() / ("orvex-shots-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Folder / "orvex3d" / "Documents");
        setenv("XDG_DATA_HOME", m_Folder.c_str(), 1);
        if (GetFileSystem() == nullptr)
        {
            CreateFileSystem();
            m_CreatedFileSystem = true;
        }
        SetGfxDevice(&m_Device);
        s_Device = &m_Device;
        InitScreenManager();
        OnUpdateSurfaceSize(640, 960, 1);
        SetCurrentScreenSize(640, 960);
        m_Hooks = GetPlayerServiceHooks();
        GetPlayerServiceHooks().renderDisplayCameras = [](int) { ++s_Device->renders; };
    }
    void TearDown() override
    {
        WaitForScreenshotThread();
        ClearScreenshotRequest();
        GetPlayerServiceHooks() = m_Hooks;
        ReleaseScreenManager();
        SetGfxDevice(nullptr);
        std::filesystem::remove_all(m_Folder);
        unsetenv("XDG_DATA_HOME");
        if (m_CreatedFileSystem)
            DestroyFileSystem();
    }
    std::string PathOf(const char* name) { return (m_Folder / "orvex3d" / "Documents" / name).string(); }

    std::filesystem::path m_Folder;
    TileDevice m_Device;
    PlayerServiceHooks m_Hooks;
    bool m_CreatedFileSystem = false;
};
} // namespace

TEST_F(ScreenshotTest, SizeFactorIsClampedToZeroToSixteen)
{
    const struct
    {
        int requested, kept;
    } cases[] = {{-3, 0}, {0, 0}, {1, 1}, {2, 2}, {16, 16}, {40, 16}};
    for (const auto& c : cases)
    {
        RequestScreenshot("shot.png", c.requested);
        EXPECT_EQ(GetRequestedScreenshotSizeFactor(), c.kept) << c.requested;
    }
}

TEST_F(ScreenshotTest, FactorsZeroAndOneGiveAScreenSizedRGBImage)
{
    for (int factor : {0, 1})
    {
        const std::string name = "plain" + std::to_string(factor) + ".png";
        RequestScreenshot(name.c_str(), factor);
        CaptureScreenshotIfRequested();
        EXPECT_FALSE(IsScreenshotRequested());
        WaitForScreenshotThread();
        const DecodedPNG png = Decode(PathOf(name.c_str()));
        EXPECT_EQ(png.width, 640) << factor;
        EXPECT_EQ(png.height, 960) << factor;
        EXPECT_EQ(png.colorType, 2) << factor; // no alpha
    }
    EXPECT_EQ(m_Device.renders, 0);
    EXPECT_EQ(m_Device.captures, 2);
}

TEST_F(ScreenshotTest, FactorTwoAssemblesFourRendersIntoADoubleSizedImage)
{
    RequestScreenshot("big.png", 2);
    CaptureScreenshotIfRequested();
    WaitForScreenshotThread();
    EXPECT_EQ(m_Device.renders, 4);
    EXPECT_EQ(m_Device.captures, 4);
    const DecodedPNG png = Decode(PathOf("big.png"));
    ASSERT_EQ(png.width, 1280);
    ASSERT_EQ(png.height, 1920);
    // Rows come out of the file top-down; the engine's rows are bottom-up.
    auto pixel = [&](int column, int row)
    {
        const size_t offset = (size_t(png.height - 1 - row) * png.width + column) * 3;
        return std::vector<uint8_t>{png.rgb[offset], png.rgb[offset + 1], png.rgb[offset + 2]};
    };
    // The first render (tile 0, 0) lands at even coordinates, the second one
    // column further (tile column 1), the third one row up.
    EXPECT_EQ(pixel(0, 0), (std::vector<uint8_t>{1, 0, 0}));
    EXPECT_EQ(pixel(10, 6), (std::vector<uint8_t>{1, 5, 3}));
    EXPECT_EQ(pixel(11, 6), (std::vector<uint8_t>{2, 5, 3}));
    EXPECT_EQ(pixel(10, 7), (std::vector<uint8_t>{3, 5, 3}));
    EXPECT_EQ(pixel(11, 7), (std::vector<uint8_t>{4, 5, 3}));
}

TEST_F(ScreenshotTest, ASecondRequestInTheFrameReplacesTheFirst)
{
    RequestScreenshot("first.png", 0);
    RequestScreenshot("second.png", 0);
    CaptureScreenshotIfRequested();
    WaitForScreenshotThread();
    EXPECT_FALSE(std::filesystem::exists(PathOf("first.png")));
    EXPECT_TRUE(std::filesystem::exists(PathOf("second.png")));
    EXPECT_EQ(m_Device.captures, 1);
}

TEST_F(ScreenshotTest, FailuresAreLoggedAndClearTheRequest)
{
    LogCapture log;
    log.Expect("Failed to capture screen shot");
    log.Expect("Failed to store screen shot");
    m_Device.fail = true;
    RequestScreenshot("failed.png", 0);
    CaptureScreenshotIfRequested();
    EXPECT_FALSE(IsScreenshotRequested());
    m_Device.fail = false;
    RequestScreenshot("missing-folder/x.png", 0);
    CaptureScreenshotIfRequested();
    WaitForScreenshotThread();
    EXPECT_FALSE(std::filesystem::exists(PathOf("failed.png")));
}

TEST_F(ScreenshotTest, TileShiftMovesOrthographicTranslationAndPerspectiveThirdColumn)
{
    float ortho[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ShiftProjectionForTile(ortho, true, 100.0f, 50.0f, 1, 0, 2);
    EXPECT_FLOAT_EQ(ortho[12], -0.0f);
    EXPECT_FLOAT_EQ(ortho[13], 0.5f / 25.0f);
    float perspective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ShiftProjectionForTile(perspective, false, 100.0f, 50.0f, 0, 0, 4);
    EXPECT_FLOAT_EQ(perspective[8], -0.5f / 50.0f);
    EXPECT_FLOAT_EQ(perspective[9], -0.5f / 25.0f);
}
