#pragma once

// The number of processors the system reports, read once and cached.
int GetProcessorCount();
// Physical memory in MiB, read once and cached; 0 when the system does not
// say.
int QuerySystemMemory();
// Seconds since the process started, from a monotonic clock.
double GetTimeSinceStartup();
