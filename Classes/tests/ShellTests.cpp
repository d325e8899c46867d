// The shell's pieces that need no engine: frame-interval and API rules, the
// run loop's clock, display links and scenarios, and the platform answers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "Classes/OrvexAppController.h"
#include "Platform/iOS/Foundation/RunLoopClock.h"
#include "Platform/iOS/Foundation/SystemLog.h"
#include "Platform/iOS/QuartzCore/DisplayLink.h"
#include "Platform/iOS/UIKit/Application.h"
#include "Testing/LogCapture.h"

namespace
{
TEST(Shell, DisplayLinkIntervalFromTheFrameRate)
{
    const struct
    {
        int rate;
        int atStart;
        int onChange;
    } cases[] = {{60, 1, 1}, {59, 1, 1},  {31, 1, 1}, {30, 2, 2}, {25, 2, 2},
                 {20, 3, 3}, {1, 60, 60}, {0, 2, 1},  {-1, 2, 1}, {120, 1, 1}};
    for (const auto& test : cases)
    {
        EXPECT_EQ(DisplayLinkIntervalForStart(test.rate), test.atStart) << test.rate;
        EXPECT_EQ(DisplayLinkIntervalForChange(test.rate), test.onChange) << test.rate;
    }
}

TEST(Shell, RenderingApiIsTheFirstThatCanBeCreated)
{
    // No Metal on this platform; OpenGL ES 3 needs system 7.0.
    const int metalFirst[] = {4, 3, 2};
    EXPECT_EQ(SelectRenderingApiFrom(metalFirst, 3, "9.3"), 3);
    EXPECT_EQ(SelectRenderingApiFrom(metalFirst, 3, "6.1"), 2);
    const int onlyGLES3[] = {3};
    EXPECT_EQ(SelectRenderingApiFrom(onlyGLES3, 1, "6.1"), 0);
    const int unknown[] = {7};
    EXPECT_EQ(SelectRenderingApiFrom(unknown, 1, "9.3"), 0);
}

TEST(Shell, VersionTextsCompareNumerically)
{
    EXPECT_GT(CompareVersionTexts("8.10", "8.2"), 0);
    EXPECT_EQ(CompareVersionTexts("9.0", "9"), 0);
    EXPECT_LT(CompareVersionTexts("7.1.2", "8.0"), 0);
    EXPECT_EQ(CompareVersionTexts("9.1", "9.1"), 0);
    EXPECT_EQ(CompareVersionTexts("beta", ""), 0) << "ends on text that is no number";
    EXPECT_GT(CompareVersionTexts("10", "9.9"), 0);
}

// An exception nobody catches is written to the system log (standard error
// here) with its type and reason, then the handler installed before runs; a
// second installation does not make the shell's handler its own predecessor.
TEST(Shell, AnUncaughtExceptionIsLoggedThenPassedToTheEarlierHandler)
{
    const struct
    {
        void (*raise)();
        const char* logged;
    } cases[] = {
        {[] { throw std::runtime_error("the reason"); },
         "Uncaught exception: std::runtime_error: the reason\n"},
        {[] { throw 42; }, "Uncaught exception: int: \n"},
    };
    for (const auto& test : cases)
        EXPECT_EXIT(
            {
                ios::SetSystemLogPath(nullptr);
                std::set_terminate(
                    []
                    {
                        std::fputs("earlier handler ran\n", stderr);
                        std::_Exit(7);
                    });
                InstallUncaughtExceptionHandler();
                InstallUncaughtExceptionHandler();
                try
                {
                    test.raise();
                }
                catch (...)
                {
                    std::terminate();
                }
            },
            testing::ExitedWithCode(7), std::string(test.logged) + ".*earlier handler ran")
            << test.logged;
}

TEST(Shell, PlatformAnswers)
{
    EXPECT_EQ(GetCaptureAuthorizationStatus(1), 1);
    EXPECT_EQ(GetCaptureAuthorizationStatus(2), 1);
    EXPECT_EQ(GetCaptureAuthorizationStatus(3), 2);
    const char* const* fonts = GetFallbackFontNames();
    int count = 0;
    while (fonts[count] != nullptr)
        ++count;
    EXPECT_EQ(count, 15);
    EXPECT_STREQ(fonts[14], ".LastResort");
    const char* documents = GetDocumentsPath();
    ASSERT_NE(documents, nullptr);
    EXPECT_EQ(GetDocumentsPath(), documents) << "computed once, then the same text";
}

struct LinkRecord
{
    std::vector<double> times;
};

void RecordFiring(void* target)
{
    static_cast<LinkRecord*>(target)->times.push_back(ios::CurrentMediaTime());
}

// Records the life-cycle calls and fires its own display link.
class RecordingDelegate : public ios::UIApplicationDelegate
{
public:
    std::vector<std::string> calls;
    LinkRecord frames;
    ios::CADisplayLink link{&frames, &RecordFiring};
    int interval = 1;

    bool didFinishLaunching(const ios::LaunchOptions&) override
    {
        calls.push_back("launch");
        return true;
    }
    void didBecomeActive() override
    {
        calls.push_back("active");
        ios::ScheduleMainTimer(0.0,
                               [this]
                               {
                                   calls.push_back("timer");
                                   link.SetFrameInterval(interval);
                                   link.AddToMainRunLoop();
                               });
    }
    void willResignActive() override { calls.push_back("resign"); }
    void willTerminate() override { calls.push_back("terminate"); }
};

TEST(Shell, ScenarioDrivesTheLifeCycleOnTheVirtualClock)
{
    ios::UseVirtualClock(true);
    ios::CancelMainTimers();
    RecordingDelegate delegate;
    delegate.interval = 2;
    ios::Scenario scenario;
    ios::ScenarioStep resign;
    resign.event = ios::ApplicationEvent::kResignActive;
    resign.atTime = 0.5;
    ios::ScenarioStep terminate;
    terminate.event = ios::ApplicationEvent::kTerminate;
    terminate.afterFrames = ios::GetDisplayLinkFiringCount() + 30;
    scenario.steps = {resign, terminate};
    EXPECT_EQ(ios::UIApplicationMain(delegate, scenario), 0);

    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"launch", "active", "timer", "resign", "terminate"}));
    // Interval 2: every other refresh of a 60 Hz screen, at exact times.
    ASSERT_EQ(delegate.frames.times.size(), 30u);
    for (size_t i = 0; i < delegate.frames.times.size(); ++i)
        EXPECT_NEAR(delegate.frames.times[i], (1.0 + 2.0 * static_cast<double>(i)) / 60.0, 1e-9) << i;
    ios::UseVirtualClock(false);
}

TEST(Shell, PausedLinkSkipsItsRefreshesAndIntervalChangesApplyNext)
{
    ios::UseVirtualClock(true);
    LinkRecord record;
    ios::CADisplayLink link(&record, &RecordFiring);
    link.AddToMainRunLoop();
    ios::WaitUntil(1.0 / 60.0);
    EXPECT_TRUE(link.FireIfDue(ios::CurrentMediaTime()));
    link.SetPaused(true);
    ios::WaitUntil(2.0 / 60.0);
    EXPECT_FALSE(link.FireIfDue(ios::CurrentMediaTime()));
    link.SetPaused(false);
    link.SetFrameInterval(0);
    EXPECT_EQ(link.GetFrameInterval(), 1);
    link.SetFrameInterval(3);
    EXPECT_NEAR(link.NextFireTime(), 3.0 / 60.0, 1e-9);
    ios::WaitUntil(3.0 / 60.0);
    EXPECT_TRUE(link.FireIfDue(ios::CurrentMediaTime()));
    EXPECT_NEAR(link.NextFireTime(), 6.0 / 60.0, 1e-9);
    EXPECT_EQ(record.times.size(), 2u);
    ios::UseVirtualClock(false);
}
} // namespace

#include "Platform/iOS/Foundation/MainQueue.h"

namespace
{
// A source that queues one main-thread task from its perform step and reports
// no work of its own, as a connection does when it finishes.
int s_QueuedByTheSource = 0;
bool s_SourceArmed = false;
bool QueueOnceFromPerform()
{
    if (s_SourceArmed)
    {
        s_SourceArmed = false;
        ios::DispatchAsyncMain([] { ++s_QueuedByTheSource; });
    }
    return false;
}
void WaitNot(double) {}
void WakeNot() {}
const ios::RunLoopSource kQueueingSource = {&QueueOnceFromPerform, &WaitNot, &WakeNot, nullptr};

TEST(Shell, ATaskQueuedByASourceRunsInTheSamePass)
{
    ios::AddMainRunLoopSource(&kQueueingSource); // once per process; a repeat finds it installed
    s_QueuedByTheSource = 0;
    s_SourceArmed = true;
    // Before the fix this pass ran the task while holding the queue's lock,
    // which the task queue takes again: the main thread hung.
    EXPECT_TRUE(ios::RunMainLoopOnce(0.01));
    EXPECT_EQ(s_QueuedByTheSource, 1);
    EXPECT_FALSE(ios::RunMainLoopOnce(0.0));
}
} // namespace

namespace
{
// A source whose work ends a little later on the system's clock, as a reply
// from a loaded server does.
std::chrono::steady_clock::time_point s_SlowWorkEnds;
bool s_SlowWorkPending = false;
bool s_SlowWorkReported = false;
bool ReportSlowWorkWhenDone()
{
    if (!s_SlowWorkPending || std::chrono::steady_clock::now() < s_SlowWorkEnds)
        return false;
    s_SlowWorkPending = false;
    s_SlowWorkReported = true;
    return true;
}
bool SlowWorkBusy()
{
    return s_SlowWorkPending;
}
const ios::RunLoopSource kSlowSource = {&ReportSlowWorkWhenDone, &WaitNot, &WakeNot, &SlowWorkBusy};

TEST(Shell, OnTheVirtualClockTheNextTurnWaitsForWorkInFlight)
{
    ios::AddMainRunLoopSource(&kSlowSource);
    ios::UseVirtualClock(true);
    s_SlowWorkReported = false;
    s_SlowWorkPending = true;
    s_SlowWorkEnds = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
    // The jump to the next frame takes no system time; the reply is waited
    // for, so it is in before the frame, whatever the machine's load.
    ios::WaitUntil(1.0 / 60.0);
    EXPECT_TRUE(s_SlowWorkReported);
    EXPECT_FALSE(ios::MainRunLoopSourcesBusy());
    EXPECT_NEAR(ios::CurrentMediaTime(), 1.0 / 60.0, 1e-12);
    ios::UseVirtualClock(false);
}
} // namespace

namespace
{
// A controller written for an earlier shell: it still overrides the two
// operations that are no longer called.
class EarlierController : public OrvexAppController
{
public:
    bool respondsToSelector(const char* selector) const override
    {
        return std::string(selector) == "createOrvexViewImpl" ||
               std::string(selector) == "createViewHierarchyImpl";
    }
};
} // namespace

TEST(Shell, AControllerWithOverridesOfAnEarlierShellIsToldWhenLaunchingStarts)
{
    LogCapture capture;
    capture.Expect("createOrvexViewImpl is deprecated and will not be called. Override createOrvexView");
    capture.Expect(
        "createViewHierarchyImpl is deprecated and will not be called. Override willStartWithViewController");
    {
        EarlierController earlier;
        EXPECT_TRUE(earlier.willFinishLaunching(ios::LaunchOptions{}));
    }
    // The shell's own controller answers none of them.
    OrvexAppController current;
    EXPECT_TRUE(current.willFinishLaunching(ios::LaunchOptions{}));
}
