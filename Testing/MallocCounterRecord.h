#pragma once

// The count shared by the malloc and realloc wrappers (MallocCounter.cpp,
// ReallocCounter.cpp), which are separate units so that a program wrapping
// only malloc does not need the real realloc's wrapped name.

#include <atomic>
#include <cstdint>

extern std::atomic<uint64_t> g_CountedMallocs;
