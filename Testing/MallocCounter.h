#pragma once

// Counts the heap blocks a benchmark takes. The engine owns the global
// operator new and takes its blocks from malloc, so counting at malloc (and at
// realloc, where a benchmark wants it) sees every allocation of the program's
// own code. orvex_count_mallocs(<program> [REALLOC] [ENGINE_HEAP] [INTERPOSE])
// links the counting in:
// - by default, malloc (and with REALLOC realloc) wrapped at link time;
// - with ENGINE_HEAP, besides malloc also operator new and the engine heap's
//   allocate and reallocate entry points wrapped, so that blocks the engine
//   heap hands out of its own arenas count too;
// - with INTERPOSE, nothing wrapped: the program defines the C library's
//   allocation entry points (malloc, calloc, realloc and the aligned forms)
//   itself, so the blocks the shared libraries take count too.

#include <cstdint>

// Blocks taken since the program started; any thread.
uint64_t CountedMallocs();
