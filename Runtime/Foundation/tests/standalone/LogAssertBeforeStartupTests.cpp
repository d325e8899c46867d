// The once-only filter before the start-up callbacks have run: a fresh
// process in which ExecuteInitializations is never called.
#include <gtest/gtest.h>

#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
int gLogged = 0;

void CountLogMessage(const char*, const char*, int, bool)
{
    ++gLogged;
}
int Silence(int, const char*, va_list)
{
    return 0;
}

TEST(LogAssertBeforeStartup, ReportOnceLogsEveryCallWithoutTheMessageSet)
{
    GetGlobalCallbacks().logMessage.Register(&CountLogMessage);
    SetConsoleCallback(&Silence);
    ReportLogMessageOnce("Not yet filtered", kLogModeLog, 3);
    ReportLogMessageOnce("Not yet filtered", kLogModeLog, 3);
    SetConsoleCallback(nullptr);
    GetGlobalCallbacks().logMessage.Unregister(&CountLogMessage);
    EXPECT_EQ(2, gLogged);
}
} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
