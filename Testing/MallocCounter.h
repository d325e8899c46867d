#pragma once

// Counts the heap blocks a benchmark takes. The engine owns the global
// operator new and takes its blocks from malloc, so counting at malloc (and at
// realloc, where a benchmark wants it) sees every allocation. The counting
// wrappers are linked in by orvex_count_mallocs(<program> [REALLOC]), which
// wraps the functions at link time.

#include <cstdint>

// Blocks taken since the program started; any thread.
uint64_t CountedMallocs();
