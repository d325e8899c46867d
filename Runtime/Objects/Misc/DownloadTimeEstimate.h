#pragma once

#include <cstdint>

struct DownloadTimeEstimate
{
    double secondsRemaining;
    // Never below 0.
    double bytesRemaining;
    // Negative when more arrived than was expected.
    double bytesRemainingUnclamped;
};

// How long a download that started at `startTime` (seconds on the start-up
// clock) still needs at its current rate. With nothing received yet the rate
// is 0 and the estimate is the floating-point quotient of a division by zero.
DownloadTimeEstimate EstimateDownloadTimeRemaining(int32_t received, int32_t total, double startTime);
// The same at the given time instead of the clock's current one.
DownloadTimeEstimate EstimateDownloadTimeRemainingAt(int32_t received, int32_t total, double startTime,
                                                     double now);
