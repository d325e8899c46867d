/*
 * Checks the remaining time and bytes of a download, estimated from the average rate since it
 * began. Two tests pass explicit start and current times to get exact results; the last uses the
 * real start-up clock and can therefore check just a range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Foundation/Platform/PlatformInfo.h"
#include "Runtime/Objects/Misc/DownloadTimeEstimate.h"

TEST(DownloadTimeEstimateTests, EstimatesFromTheRateSoFar)
{
    struct Case
    {
        int32_t received;
        int32_t total;
        double elapsed;
        double seconds;
        double bytes;
        double unclamped;
    };
    // First case: 500 bytes in 2 s is 250 per second, so the other 500 take 2 s. Last case: more
    // was received than announced, so time and bytes stop at 0 while the unclamped count goes to
    // -200.
    const Case cases[] = {
        {500, 1000, 2.0, 2.0, 500.0, 500.0},
        // Elapsed times below 0.1 s count as 0.1 s: 100 bytes per second.
        {10, 110, 0.01, 1.0, 100.0, 100.0},
        {1200, 1000, 3.0, 0.0, 0.0, -200.0},
    };
    for (const Case& c : cases)
    {
        DownloadTimeEstimate estimate =
            EstimateDownloadTimeRemainingAt(c.received, c.total, 10.0, 10.0 + c.elapsed);
        EXPECT_DOUBLE_EQ(c.seconds, estimate.secondsRemaining) << c.received << " of " << c.total;
        EXPECT_EQ(c.bytes, estimate.bytesRemaining) << c.received << " of " << c.total;
        EXPECT_EQ(c.unclamped, estimate.bytesRemainingUnclamped) << c.received << " of " << c.total;
    }
}

TEST(DownloadTimeEstimateTests, NothingReceivedGivesPositiveInfinity)
{
    DownloadTimeEstimate estimate = EstimateDownloadTimeRemainingAt(0, 1000, 1.0, 5.0);
    EXPECT_EQ(std::numeric_limits<double>::infinity(), estimate.secondsRemaining);
    EXPECT_EQ(1000.0, estimate.bytesRemaining);
}

TEST(DownloadTimeEstimateTests, ReadsTheStartUpClock)
{
    // Half received since "now": the rest takes as long as the elapsed time,
    // which counts as at least 0.1 s.
    DownloadTimeEstimate estimate = EstimateDownloadTimeRemaining(100, 200, GetTimeSinceStartup());
    // The small margin allows for rounding; the upper bound leaves room for a slow machine.
    EXPECT_GE(estimate.secondsRemaining, 0.1 - 1e-12);
    EXPECT_LT(estimate.secondsRemaining, 10.0);
    EXPECT_EQ(100.0, estimate.bytesRemaining);
}
