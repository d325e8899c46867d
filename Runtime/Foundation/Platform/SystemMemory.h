#pragma once

#include <cstdint>

// Physical memory in MB: the system's memory size, else the host's page
// statistics times the page size; 0 when neither can be read. Read once and
// cached.
int QuerySystemMemory();

// Test hook: the value the next queries answer (negative: query the system again).
void SetSystemMemoryForTesting(int megabytes);
