/*
 * Tests the start-up splash on two levels: the pure size, fade and layout functions are called
 * directly, while DrawSplashScreenAt runs whole against a recording graphics device. In the
 * fixture tests the image look-up and draw functions are replaced by FindImage and DrawImage,
 * which share s_ImagesPresent as input and s_Drawn as output. A test installs a screen of fixed
 * size and a device, draws at a chosen time in seconds, then reads s_Drawn and the device's call
 * list. Because that state is global, the fixture resets it before each test and uninstalls the
 * replacements afterwards.
 */
#include "Runtime/Player/Splash/SplashScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
class FixedScreen : public ScreenManager
{
public:
    FixedScreen(int width, int height) : m_Width(width), m_Height(height) {}
    int GetWidth() const override { return m_Width; }
    int GetHeight() const override { return m_Height; }

private:
    int m_Width;
    int m_Height;
};

// One record per DrawImage call, kept in call order, so the tests can also check which image was
// drawn first.
struct DrawnImage
{
    std::string name;
    SplashRect rect;
    ColorRGBA32 tint;
};
std::vector<DrawnImage> s_Drawn;
// Stand-ins for the two built-in textures; only their addresses matter.
Object* const kLogo = reinterpret_cast<Object*>(0x1000);
Object* const kLettering = reinterpret_cast<Object*>(0x2000);
bool s_ImagesPresent = true;

// A name other than the logo's yields the lettering, so a wrong lettering name would go unnoticed
// here. With s_ImagesPresent false both look-ups answer null.
Object* FindImage(const char* name)
{
    if (!s_ImagesPresent)
        return nullptr;
    return std::string(name) == kSplashLogoImageName ? kLogo : kLettering;
}

void DrawImage(Object* image, const SplashRect& rect, const ColorRGBA32& tint)
{
    s_Drawn.push_back({image == kLogo ? "logo" : "lettering", rect, tint});
}

class SplashScreenTest : public ::testing::Test
{
protected:
    // The settings object must sit in its slot before a test draws, since one test switches the
    // splash off through it.
    void SetUp() override
    {
        s_Drawn.clear();
        s_ImagesPresent = true;
        m_Settings = static_cast<PlayerSettings*>(
            ProduceObject(PlayerSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        SetGameManagerInSlot(kPlayerSettingsSlot, m_Settings);
        SetSplashScreenImageFunctions(&FindImage, &DrawImage);
    }
    // The slot is emptied before the settings are destroyed, so it never points at a deleted
    // object.
    void TearDown() override
    {
        ResetSplashScreenImageFunctions();
        SetScreenManager(nullptr);
        SetGameManagerInSlot(kPlayerSettingsSlot, nullptr);
        DestroyObjectImmediate(m_Settings, 0);
    }

    PlayerSettings* m_Settings = nullptr;
};
} // namespace

TEST(SplashLayoutTest, LogoSizeFollowsTheSmallerSide)
{
    // The cases 1178 and 1177 pin the threshold: a smaller side of 1178 gives 512, one less gives
    // 256. The 2000 beside 1177 shows that the larger side does not count, and 320 x 480 shows
    // that 256 is kept on small screens.
    struct Case
    {
        int width, height, size;
    } cases[] = {{640, 1136, 256},  {1136, 640, 256},  {1536, 2048, 512},
                 {1178, 1178, 512}, {1177, 2000, 256}, {320, 480, 256}};
    for (const Case& c : cases)
        EXPECT_EQ(SplashLogoSize(c.width, c.height), c.size) << c.width << " x " << c.height;
}

TEST(SplashLayoutTest, FadeRunsFromThreePointEightToFourPointFiveSeconds)
{
    EXPECT_FLOAT_EQ(SplashAlpha(0.0), 1.0f);
    EXPECT_FLOAT_EQ(SplashAlpha(3.8), 1.0f);
    // The value matches a smoothstep over the 0.7 second fade: t = 0.2 / 0.7 = 0.2857, and 1 -
    // (3t² - 2t³) = 0.8017. A linear fade would give 0.714 and fail.
    EXPECT_NEAR(SplashAlpha(4.0), 0.8017f, 0.001f);
    EXPECT_NEAR(SplashAlpha(4.4999), 0.0f, 0.001f);
    SplashLayout layout;
    EXPECT_TRUE(CalculateSplashLayout(640, 1136, 4.49, layout));
    // The end is exclusive: 4.49 still has a layout, exactly 4.5 has none.
    EXPECT_FALSE(CalculateSplashLayout(640, 1136, 4.5, layout));
    EXPECT_FALSE(CalculateSplashLayout(640, 1136, 10.0, layout));
}

TEST(SplashLayoutTest, RectanglesUseIntegerDivisions)
{
    SplashLayout layout;
    ASSERT_TRUE(CalculateSplashLayout(640, 1136, 1.0, layout));
    // u = 256: x = 320 - 128, y = 28 + 568 + 128; j = 307, k = 65.
    EXPECT_EQ(layout.logo.x, 192.0f);
    EXPECT_EQ(layout.logo.y, 724.0f);
    EXPECT_EQ(layout.logo.width, 256.0f);
    // The height is negative, so the rectangle runs from y = 724 back to 468.
    EXPECT_EQ(layout.logo.height, -256.0f);
    // 307 / 2 is cut to 153, so x is 167; a float division would give 166.5. In the same way the
    // 32 in the next line is 65 / 2 cut down.
    EXPECT_EQ(layout.lettering.x, 320.0f - 153.0f);
    EXPECT_EQ(layout.lettering.y, -85.0f + 568.0f + 32.0f);
    EXPECT_EQ(layout.lettering.width, 307.0f);
    EXPECT_EQ(layout.lettering.height, -65.0f);

    ASSERT_TRUE(CalculateSplashLayout(1536, 2048, 1.0, layout));
    EXPECT_EQ(layout.logoSize, 512);
    EXPECT_EQ(layout.logo.x, 768.0f - 256.0f);
    EXPECT_EQ(layout.logo.y, 56.0f + 1024.0f + 256.0f);
}

TEST_F(SplashScreenTest, DrawsBothImagesOverTheBackgroundInAFrameOfItsOwn)
{
    SetScreenManager(new FixedScreen(640, 1136));
    RecordingGfxDevice device;
    // Declared after the device, so it is destroyed first and the device outlives its
    // installation.
    ScopedGfxDevice scope(&device);
    DrawSplashScreenAt(4.0);

    ASSERT_EQ(s_Drawn.size(), 2u);
    EXPECT_EQ(s_Drawn[0].name, "logo");
    EXPECT_EQ(s_Drawn[0].rect.width, 256.0f);
    EXPECT_EQ(s_Drawn[0].tint.r, 128);
    // Alpha is rounded to the nearest byte: 0.8017 * 255 + 0.5 is about 204.9, cut to 204. Both
    // images must carry the same alpha so that they fade together.
    EXPECT_EQ(s_Drawn[0].tint.a, static_cast<uint8_t>(std::floor(SplashAlpha(4.0) * 255.0f + 0.5f)));
    EXPECT_NEAR(s_Drawn[0].tint.a, 204, 1);
    EXPECT_EQ(s_Drawn[1].name, "lettering");
    EXPECT_EQ(s_Drawn[1].tint.r, 255);
    EXPECT_EQ(s_Drawn[1].tint.a, s_Drawn[0].tint.a);

    EXPECT_EQ(device.Count("BeginFrame"), 1);
    EXPECT_EQ(device.Count("EndFrame"), 1);
    EXPECT_EQ(device.Count("Clear"), 1);
    EXPECT_EQ(device.Count("SetViewport"), 1);
    EXPECT_FALSE(device.IsInsideFrame());
    for (const RecordingGfxDevice::Call& call : device.Calls())
        if (call.name == "Clear")
        {
            EXPECT_EQ(call.a, 7);
        }

    // Inside a frame the splash neither begins nor ends one.
    device.ClearCalls();
    // The calls were cleared just before, so the single BeginFrame counted below is this one and
    // not the splash's.
    device.BeginFrame();
    DrawSplashScreenAt(1.0);
    EXPECT_EQ(device.Count("BeginFrame"), 1);
    EXPECT_EQ(device.Count("EndFrame"), 0);
    EXPECT_TRUE(device.IsInsideFrame());
    device.EndFrame();
}

TEST_F(SplashScreenTest, NothingIsDrawnOrTouchedWhenOffOverOrWithoutImages)
{
    SetScreenManager(new FixedScreen(1536, 2048));
    RecordingGfxDevice device;
    ScopedGfxDevice scope(&device);

    // The checks come once at the end, so a draw by any of the four calls fails the test. The
    // later calls use 1.0, a time at which the splash would show, and each has one reason not to:
    // missing images, then the setting.
    DrawSplashScreenAt(4.5);
    DrawSplashScreenAt(7.0);
    s_ImagesPresent = false;
    DrawSplashScreenAt(1.0);
    s_ImagesPresent = true;
    m_Settings->m_ShowOrvexSplashScreen = false;
    DrawSplashScreenAt(1.0);

    EXPECT_TRUE(s_Drawn.empty());
    EXPECT_TRUE(device.Calls().empty());
}

TEST_F(SplashScreenTest, AnInvalidDeviceIsAskedToRecoverAndNothingIsDrawn)
{
    SetScreenManager(new FixedScreen(640, 1136));
    RecordingGfxDevice device;
    ScopedGfxDevice scope(&device);
    // The time and size would give a visible splash, so the invalid device is the sole reason that
    // nothing is cleared or drawn.
    device.SetValid(false);
    DrawSplashScreenAt(1.0);
    EXPECT_TRUE(s_Drawn.empty());
    EXPECT_EQ(device.Count("HandleInvalidState"), 1);
    EXPECT_EQ(device.Count("Clear"), 0);
    EXPECT_FALSE(device.IsInsideFrame());
}
