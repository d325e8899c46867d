/*
 * Checks the shared logic of ScreenManager with a platform class that records the calls it
 * receives. Resolution requests are held until ApplyPendingResolution passes them on, while the
 * cursor calls reach the platform at once. The orientation tests read back what the manager keeps
 * after a default setting or the player settings are applied.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Player/tests/SettingsFileSupport.h"

namespace
{
// A platform that records what reaches it.
class RecordingScreen : public ScreenManager
{
public:
    struct Applied
    {
        int width, height;
        bool fullscreen;
        int refreshRate;
    };

    // Answers false, yet the tests expect true from ApplyPendingResolution: that result tells that
    // a request was pending, not what the platform answered.
    bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) override
    {
        applied.push_back(Applied{width, height, fullscreen, refreshRate});
        return false;
    }
    // These values differ from the sizes and rates the tests request, so a value filled in from
    // here can be told apart.
    Resolution GetCurrentResolution() const override { return Resolution{800, 600, 50}; }
    void SetShowCursor(bool show) override { shown.push_back(show); }
    int GetCursorLockState() const override { return lockState; }
    void SetCursorLockState(int state) override { lockState = state; }
    int GetWidth() const override { return 800; }
    int GetHeight() const override { return 600; }

    std::vector<Applied> applied;
    std::vector<bool> shown;
    // Starts as locked, which the cursor test relies on.
    int lockState = 1;
};
} // namespace

TEST(ScreenManager, NothingPendingAppliesNothing)
{
    RecordingScreen screen;
    EXPECT_FALSE(screen.ApplyPendingResolution());
    EXPECT_TRUE(screen.applied.empty());
}

TEST(ScreenManager, OnlyTheLastRequestOfAFrameIsAppliedOnce)
{
    RecordingScreen screen;
    screen.RequestResolution(1024, 768, 1, 60);
    screen.RequestResolution(320, 240, 0, 30);
    EXPECT_TRUE(screen.ApplyPendingResolution());
    ASSERT_EQ(1u, screen.applied.size());
    EXPECT_EQ(320, screen.applied[0].width);
    EXPECT_FALSE(screen.applied[0].fullscreen);
    EXPECT_EQ(30, screen.applied[0].refreshRate);
    // Applying a request uses it up, so a second call finds nothing.
    EXPECT_FALSE(screen.ApplyPendingResolution());
}

TEST(ScreenManager, AFullScreenOnlyRequestKeepsTheCurrentSizeAndRate)
{
    RecordingScreen screen;
    // A -1 for width, height or refresh rate is replaced by the current value, here 800, 600 and
    // 50.
    screen.RequestResolution(-1, -1, 1, -1);
    EXPECT_TRUE(screen.ApplyPendingResolution());
    ASSERT_EQ(1u, screen.applied.size());
    EXPECT_EQ(800, screen.applied[0].width);
    EXPECT_EQ(600, screen.applied[0].height);
    EXPECT_TRUE(screen.applied[0].fullscreen);
    EXPECT_EQ(50, screen.applied[0].refreshRate);
}

TEST(ScreenManager, DefaultOrientationSettingBecomesARequest)
{
    // The numbering is not a plain shift: 2 becomes 4 while 3 stays 3. Setting 4 and the unknown
    // -1 both request 0.
    const struct
    {
        int setting, requested;
    } cases[] = {{0, 1}, {1, 2}, {2, 4}, {3, 3}, {4, 0}, {-1, 0}};
    for (const auto& c : cases)
    {
        RecordingScreen screen;
        screen.RequestDefaultOrientation(c.setting);
        EXPECT_EQ(c.requested, screen.GetRequestedOrientation()) << c.setting;
    }
}

TEST(ScreenManager, PlayerSettingsEnableTheAllowedOrientations)
{
    PlayerSettings* settings = NewSettings<PlayerSettings>();
    SetGameManagerInSlot(kPlayerSettingsSlot, settings);
    settings->allowedAutorotateToPortrait = false;
    settings->allowedAutorotateToPortraitUpsideDown = false;
    RecordingScreen screen;
    // Portrait is enabled by hand first, to show that the setup also switches off what the
    // settings forbid.
    screen.SetAllowedOrientation(kAutorotateToPortrait, true);
    screen.SetupOrientationFromPlayerSettings();
    // Orientation n has bit n - 1, so 3 and 4 give 4 + 8 = 12.
    EXPECT_EQ(12, screen.GetEnabledOrientations());
    EXPECT_TRUE(screen.IsOrientationEnabled(3));
    EXPECT_TRUE(screen.IsOrientationEnabled(4));
    EXPECT_FALSE(screen.IsOrientationEnabled(1));
    EXPECT_FALSE(screen.IsOrientationEnabled(2));
    SetGameManagerInSlot(kPlayerSettingsSlot, nullptr);
    DestroyObjectImmediate(settings, 0);
}

TEST(ScreenManager, CursorStateFollowsTheWindowAndTheLock)
{
    RecordingScreen screen;
    screen.SetCursorInsideWindow(true);
    EXPECT_TRUE(screen.GetCursorInsideWindow());
    ASSERT_EQ(1u, screen.shown.size());
    EXPECT_FALSE(screen.shown[0]); // locked: hidden
    // Forbidding the lock also releases the one in force: the state drops from 1 to 0.
    screen.SetAllowCursorLock(false);
    EXPECT_EQ(0, screen.lockState);
    screen.SetCursorInsideWindow(false);
    EXPECT_TRUE(screen.shown[1]);
}
