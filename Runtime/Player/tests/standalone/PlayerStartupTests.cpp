// Start-up from a data folder, in a fresh process.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include <stdlib.h>
#include <unistd.h>

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/Settings/ScreenManager.h"

namespace
{
std::string s_Console;

int RecordConsole(int, const char* format, va_list args)
{
    char line[1024];
    vsnprintf(line, sizeof(line), format, args);
    s_Console += line;
    return 0;
}
} // namespace

TEST(PlayerStartup, WithoutGlobalGameManagersStartUpStops)
{
    char pattern[] = "/tmp/orvex-startup-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    SetConsoleCallback(&RecordConsole);
    // The platform layer's screen manager, as its start-up hands it over.
    GetPlayerServiceHooks().initScreenManager = &InitScreenManager;
    EXPECT_FALSE(PlayerInitEngineNoGraphics(pattern, pattern));
    SetConsoleCallback(nullptr);
    EXPECT_EQ("No GlobalGameManagers file was found, quitting player!\n", s_Console);
    rmdir(pattern);

    // Shutdown after the failed start: the managed runtime never started.
    EXPECT_TRUE(PlayerCleanup(true));
    EXPECT_EQ(nullptr, zembla_get_domain());
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const char* arguments[] = {"player"};
    RuntimeInitialize(1, arguments);
    const int result = RUN_ALL_TESTS();
    RuntimeCleanup();
    return result;
}
