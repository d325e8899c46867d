#pragma once

// The number of processors the system reports, read once and cached.
int GetProcessorCount();
// Seconds since the process started, from a monotonic clock.
double GetTimeSinceStartup();
