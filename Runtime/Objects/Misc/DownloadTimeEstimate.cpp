/*
 * Estimates the remaining download time from the average rate since the start; the clock-reading
 * version passes the current time to the one that calculates.
 */
#include "Runtime/Objects/Misc/DownloadTimeEstimate.h"

#include "Runtime/Foundation/Platform/PlatformInfo.h"

namespace
{
// Shorter elapsed times would make the first rate readings jump wildly.
constexpr double kMinimumElapsed = 0.1;
} // namespace

DownloadTimeEstimate EstimateDownloadTimeRemaining(int32_t received, int32_t total, double startTime)
{
    return EstimateDownloadTimeRemainingAt(received, total, startTime, GetTimeSinceStartup());
}

DownloadTimeEstimate EstimateDownloadTimeRemainingAt(int32_t received, int32_t total, double startTime,
                                                     double now)
{
    // 32-bit arithmetic that wraps instead of overflowing.
    int32_t remaining = static_cast<int32_t>(static_cast<uint32_t>(total) - static_cast<uint32_t>(received));
    double elapsed = now - startTime;
    // This also catches a start time later than now, so the divisor stays positive.
    if (elapsed < kMinimumElapsed)
        elapsed = kMinimumElapsed;
    double rate = static_cast<double>(received) / elapsed;
    double clamped = remaining > 0 ? static_cast<double>(remaining) : 0.0;

    DownloadTimeEstimate estimate;
    // With 500 of 2000 bytes after 5 seconds the rate is 100, so 1500 bytes need 15 seconds.
    estimate.secondsRemaining = clamped / rate;
    estimate.bytesRemaining = clamped;
    estimate.bytesRemainingUnclamped = static_cast<double>(remaining);
    return estimate;
}
