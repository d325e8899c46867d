#pragma once

// The count shared by the counting units (MallocCounter.cpp holds it): the
// malloc, realloc and engine-heap wrappers (MallocWrapCounter.cpp,
// ReallocCounter.cpp, EngineHeapCounter.cpp) and the entry points defined in
// the program (HeapEntryCounter.cpp). They are separate units so that a
// program links only the wrapped names it asks for.

#include <atomic>
#include <cstdint>

extern std::atomic<uint64_t> g_CountedMallocs;
