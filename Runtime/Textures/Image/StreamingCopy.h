#pragma once

// Copying into memory that no one has touched lately (a new array of a
// megabyte, say): regular stores first read every destination line into the
// cache, then write it back; streaming stores write the lines straight to
// memory and leave the cache as it was.

#include <cstddef>

// Copies below this size go through the cache: their lines are cheap to
// fetch and likely to be read again soon.
constexpr size_t kStreamingCopyMinBytes = 256u << 10;

// Copies size bytes like memcpy (the ranges may not overlap). Copies from
// kStreamingCopyMinBytes on use streaming stores where the processor has
// them, split over the job workers when they are large enough
// (FreshMemoryParts.h); the bytes are visible to every thread when it
// returns.
void StreamingCopy(void* destination, const void* source, size_t size);

// Copies size bytes with streaming stores whatever the size (the partial
// lines at both ends go through the cache): for a destination that is filled
// piece by piece, each piece below kStreamingCopyMinBytes.
void StreamingStore(void* destination, const void* source, size_t size);
