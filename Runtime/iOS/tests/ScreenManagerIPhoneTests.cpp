/*
 * Checks the iOS screen manager by feeding it surface sizes and reading back what it publishes.
 * OnUpdateSurfaceSize is the way in: it takes a width, a height and an orientation number, returns
 * the orientation it settled on, and the manager then reports that state. Sizes and orientations
 * requested through the manager stay pending until a later surface update picks them up. The
 * fixture creates the global manager before a test and releases it afterwards, so each test starts
 * from a screen without a size.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/iOS/Screen/ScreenManagerIPhone.h"
#include "Testing/LogCapture.h"

namespace
{
std::string s_Console;

// Text is appended, so a test that compares s_Console with one message also fails when a second
// message follows it. Output past 255 characters is cut by the buffer.
int RecordConsole(int, const char* format, va_list args)
{
    char buffer[256];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    s_Console += buffer;
    return 0;
}

class ScreenManagerIPhoneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitScreenManager();
        m_Screen = &GetScreenManager();
    }
    void TearDown() override { ReleaseScreenManager(); }

    void RequestedSize(int& width, int& height) { GetRequestedSurfaceSize(&width, &height); }

    ScreenManager* m_Screen = nullptr;
};
} // namespace

TEST_F(ScreenManagerIPhoneTest, ScreenIsEmptyUntilTheShellReportsASurface)
{
    EXPECT_NE(nullptr, dynamic_cast<ScreenManagerIPhone*>(m_Screen));
    EXPECT_EQ(0, m_Screen->GetWidth());
    EXPECT_EQ(0, m_Screen->GetHeight());
    EXPECT_EQ(0, m_Screen->GetScreenOrientation());
    EXPECT_EQ(60, m_Screen->GetCurrentResolution().refreshRate);
    EXPECT_EQ(0.0f, m_Screen->GetDPI());

    EXPECT_EQ(0, OnUpdateSurfaceSize(1536, 2048, 0));
    EXPECT_EQ(0, m_Screen->GetWidth()); // no orientation: the size is not taken yet
    EXPECT_EQ(1, OnUpdateSurfaceSize(1536, 2048, 1));
    EXPECT_EQ(1536, m_Screen->GetWidth());
    EXPECT_EQ(2048, m_Screen->GetHeight());
    EXPECT_EQ(1, m_Screen->GetScreenOrientation());
}

// Orientations 1 and 2 go with a tall surface, 3 and 4 with a wide one. A mismatch is mapped 1 to
// 3, 2 to 4, 3 to 2 and 4 to 1, so 1536 x 2048 reported with 4 gives 1. A square surface keeps the
// 1 it came with.
TEST_F(ScreenManagerIPhoneTest, ReportedOrientationIsMadeToAgreeWithTheSurfaceShape)
{
    const struct
    {
        int width, height, orientation, reported;
    } cases[] = {{2048, 1536, 1, 3}, {2048, 1536, 2, 4}, {1536, 2048, 4, 1}, {1536, 2048, 3, 2},
                 {2048, 1536, 3, 3}, {1536, 2048, 2, 2}, {1024, 1024, 1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.reported, OnUpdateSurfaceSize(c.width, c.height, c.orientation))
            << c.width << "x" << c.height << " " << c.orientation;
}

TEST_F(ScreenManagerIPhoneTest, RequestedSizeIsSwappedToAgreeWithTheOrientation)
{
    int width = 0, height = 0;
    m_Screen->RequestOrientation(1);
    // The size is wide but orientation 1 is tall, so 1024 x 768 reads back as 768 x 1024. Once
    // orientation 3 is requested the same pending size reads back unswapped.
    m_Screen->RequestResolution(1024, 768, 1, 60);
    RequestedSize(width, height);
    EXPECT_EQ(768, width);
    EXPECT_EQ(1024, height);

    m_Screen->RequestOrientation(3);
    RequestedSize(width, height);
    EXPECT_EQ(1024, width);
    EXPECT_EQ(768, height);
    EXPECT_TRUE(m_Screen->ApplyPendingResolution());
}

TEST_F(ScreenManagerIPhoneTest, RequestedSizeBecomesTheRenderingSizeAtTheNextSurfaceUpdate)
{
    OnUpdateSurfaceSize(1536, 2048, 1);
    // The request alone leaves the current size at 1536. The second update takes 640 x 960 as the
    // rendering size although the surface itself is still 1536 x 2048.
    m_Screen->RequestResolution(640, 960, -1, -1);
    EXPECT_EQ(1536, m_Screen->GetWidth());
    OnUpdateSurfaceSize(1536, 2048, 1);
    EXPECT_EQ(640, m_Screen->GetWidth());
    EXPECT_EQ(960, m_Screen->GetHeight());
    EXPECT_EQ(640, m_Screen->GetCurrentResolution().width);
    SetCurrentScreenSize(320, 480);
    EXPECT_EQ(320, m_Screen->GetWidth());
}

TEST_F(ScreenManagerIPhoneTest, AutorotationRequestOutlivesSurfaceUpdatesOtherRequestsDoNot)
{
    // Value 5 asks for autorotation and is still in force after the update, while the effective
    // orientation follows the surface. The fixed request 1 below counts only until the next
    // update, which makes the surface's 4 effective.
    m_Screen->RequestOrientation(5);
    OnUpdateSurfaceSize(2048, 1536, 3);
    EXPECT_TRUE(IsAutorotationRequested());
    EXPECT_EQ(3, GetEffectiveRequestedOrientation());

    m_Screen->RequestOrientation(1);
    EXPECT_EQ(1, GetEffectiveRequestedOrientation());
    OnUpdateSurfaceSize(2048, 1536, 4);
    EXPECT_FALSE(IsAutorotationRequested());
    EXPECT_EQ(4, GetEffectiveRequestedOrientation());
}

TEST_F(ScreenManagerIPhoneTest, EnabledOrientationsComeFromTheMask)
{
    m_Screen->SetAllowedOrientation(kAutorotateToLandscapeLeft, true);
    m_Screen->SetAllowedOrientation(kAutorotateToLandscapeRight, true);
    // 12 is 4 + 8, one bit for each of the two allowed orientations.
    EXPECT_EQ(12, m_Screen->GetEnabledOrientations());
    EXPECT_TRUE(IsOrientationEnabled(3));
    EXPECT_TRUE(IsOrientationEnabled(4));
    EXPECT_FALSE(IsOrientationEnabled(1));
    EXPECT_FALSE(IsOrientationEnabled(2));
}

TEST_F(ScreenManagerIPhoneTest, SleepTimeoutGoesThroughTheIdleTimer)
{
    // Going back to -1 in between makes 300 start from the same state as 0. Both read back as 15,
    // so the number that was set is not kept.
    const struct
    {
        int set, read;
    } cases[] = {{-1, -1}, {0, 15}, {-1, -1}, {300, 15}};
    for (const auto& c : cases)
    {
        m_Screen->SetSleepTimeout(c.set);
        EXPECT_EQ(c.read, m_Screen->GetSleepTimeout()) << c.set;
    }
}

TEST_F(ScreenManagerIPhoneTest, SettingTheOrientationOnlyWarns)
{
    OnUpdateSurfaceSize(1536, 2048, 1);
    // Cleared after the surface update, so that the comparison sees only what the setter prints.
    s_Console.clear();
    SetConsoleCallback(&RecordConsole);
    m_Screen->SetScreenOrientation(3);
    InstallTestLogListener();
    EXPECT_EQ("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n", s_Console);
    EXPECT_EQ(1, m_Screen->GetScreenOrientation());
}
