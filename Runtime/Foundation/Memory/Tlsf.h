#pragma once

#include <cstddef>

// Two-Level Segregated Fit allocator over one caller-provided memory area.
// Constant-time allocate and free: free blocks sit in lists indexed by a
// first level (power of two) and 32 second-level classes per power of two.
//
// Every block starts with a 16-byte header and every payload is 16-byte
// aligned, so the area must be 16-byte aligned. The control structure lives
// at the start of the area; nothing is ever allocated elsewhere, and
// destroying an instance releases nothing.
//
// Not thread-safe: the owner serialises access.
struct TlsfControl;

constexpr size_t kTlsfAlignment = 16;
constexpr int kTlsfSecondLevelLog2 = 5;

// Creates an instance that manages [memory, memory + bytes). Null when the
// area is too small or misaligned.
TlsfControl* TlsfCreate(void* memory, size_t bytes);
void TlsfDestroy(TlsfControl* control);

// Alignment is a power of two; anything up to 16 costs nothing extra.
void* TlsfAllocateAligned(TlsfControl* control, size_t alignment, size_t size);

// In place when the block already has the alignment and it or its free
// neighbour is large enough; else a new block in the same area, the content
// copied and the old block freed. Null when the area has no room, the old
// block untouched.
void* TlsfReallocateAligned(TlsfControl* control, void* ptr, size_t alignment, size_t size);
void TlsfFree(TlsfControl* control, void* ptr);
// Starts loading what freeing the block of that size reads first (its header
// and the next block's), so a batch of frees waits for memory once.
inline void TlsfPrefetchFree(const void* ptr, size_t size)
{
    const char* payload = static_cast<const char*>(ptr);
    __builtin_prefetch(payload - 16, 1);
    __builtin_prefetch(payload + size, 1);
}
// Then, once those have arrived (under the owner's lock: it reads the
// headers), starts loading the previous block's header and the free-list
// neighbours of a free next block, which the free updates.
void TlsfPrefetchFreeNeighbours(const void* ptr);

// Usable bytes of a live block.
size_t TlsfBlockSize(const void* ptr);

// Number of inconsistencies found in the lists and the physical block chain.
int TlsfCheck(TlsfControl* control);

typedef void (*TlsfWalker)(void* ptr, size_t size, bool used, void* user);
void TlsfWalk(TlsfControl* control, TlsfWalker walker, void* user);

// Bytes the control structure takes from the front of an area of that size.
size_t TlsfControlSize(size_t bytes);
