/*
 * Starts the device setup script once per case in a simulated world and reads back the frame rate,
 * sleep timeout, quality level and log. The device is given either as a model name or as a
 * generation number, and the editor case shows which of the settings are left alone there.
 */
#include "scripts/sky/tests/SkyTestScene.h"

#include "Testing/LogCapture.h"
#include "scripts/sky/DeviceSetup.h"

using namespace sky_test;

namespace
{
using DeviceSetupTest = SkyWorldTest;
} // namespace

TEST_F(DeviceSetupTest, TheOlderGenerationsRunAtThirtyFramesTheOthersAtSixty)
{
    struct Case
    {
        const char* model; // or null: the generation fed directly
        // Fed to the world only when the model is null; otherwise it just labels a failure.
        int generation;
        int frameRate;
        const char* logLine;
    };
    const Case cases[] = {
        {"iPhone2,1", 3, 30, "Device generation 3: 30 frames per second"},
        {"iPhone3,3", 8, 30, "Device generation 8: 30 frames per second"},
        {"iPad2,4", 10, 30, "Device generation 10: 30 frames per second"},
        {"iPod4,1", 9, 30, nullptr},
        {nullptr, 4, 30, nullptr},
        {nullptr, 5, 30, nullptr},
        {nullptr, 6, 30, nullptr},
        {nullptr, 7, 30, nullptr},
        {"Pixel", 0, 60, nullptr},
        {"iPhone99,1", 10001, 60, nullptr},
    };
    for (const Case& c : cases)
    {
        if (c.model != nullptr)
            World().SetDeviceModel(c.model);
        else
            World().SetDeviceGeneration(c.generation);
        World().AddScript<app_scripts::DeviceSetup>(World().NewObject("Device"));
        LogCapture capture;
        World().Step();
        EXPECT_EQ(World().TargetFrameRate(), c.frameRate) << c.generation;
        EXPECT_EQ(World().SleepTimeout(), -1) << c.generation;
        EXPECT_EQ(World().QualityLevel(), 0) << c.generation;
        // The front of this list is streamed only when the emptiness check fails, so it is not
        // touched while the list is empty.
        const std::vector<CapturedLogMessage> messages = capture.Messages();
        if (c.logLine != nullptr)
            EXPECT_EQ(capture.Count(c.logLine), 1) << c.generation;
        else
            EXPECT_TRUE(messages.empty()) << c.generation << ": " << messages.front().message;
        // Drops the generation fed in this case, so that the next one can go by its model name
        // again, as Pixel does after generation 7.
        World().SetDeviceGeneration(-1);
    }
}

TEST_F(DeviceSetupTest, InTheEditorOnlyTheQualityLevelIsSet)
{
    World().SetEditor(true);
    World().SetDeviceModel("iPhone2,1");
    const int frameRate = World().TargetFrameRate();
    const int sleepTimeout = World().SleepTimeout();
    // The level must start above 0, or finding 0 after the step would prove nothing.
    ASSERT_GT(World().QualityLevel(), 0);
    World().AddScript<app_scripts::DeviceSetup>(World().NewObject("Device"));
    LogCapture capture;
    World().Step();
    EXPECT_EQ(World().QualityLevel(), 0);
    EXPECT_EQ(World().TargetFrameRate(), frameRate);
    EXPECT_EQ(World().SleepTimeout(), sleepTimeout);
    EXPECT_TRUE(capture.Messages().empty());
}
