/*
 * Compares the processor count and memory size with what Linux reports, and checks the startup
 * clock against a short sleep.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Platform/PlatformInfo.h"
#include "Runtime/Foundation/Threads/Thread.h"

#include <sys/sysinfo.h>
#include <unistd.h>

namespace
{
TEST(PlatformInfo, ProcessorCountIsTheSystemsAndStaysTheSame)
{
    EXPECT_GE(GetProcessorCount(), 1);
    EXPECT_EQ(sysconf(_SC_NPROCESSORS_ONLN), GetProcessorCount());
    EXPECT_EQ(GetProcessorCount(), GetProcessorCount());
}

TEST(PlatformInfo, TimeSinceStartupAdvancesWithTheClock)
{
    double before = GetTimeSinceStartup();
    EXPECT_GE(before, 0.0);
    Thread::Sleep(0.01);
    double after = GetTimeSinceStartup();
    // The sleep is 10 ms, and the lower bound leaves 1 ms of slack. A clock counting in
    // milliseconds would break the upper bound.
    EXPECT_GE(after - before, 0.009);
    EXPECT_LT(after - before, 5.0);
}
} // namespace

namespace
{
TEST(PlatformInfo, SystemMemoryIsTheSystemsInMebibytes)
{
    struct sysinfo info;
    ASSERT_EQ(0, sysinfo(&info));
    // totalram counts units of mem_unit bytes; the cast widens it before the multiplication.
    const long long expected = static_cast<long long>(info.totalram) * info.mem_unit / (1024 * 1024);
    EXPECT_EQ(expected, QuerySystemMemory());
    EXPECT_GT(QuerySystemMemory(), 0);
}
} // namespace
