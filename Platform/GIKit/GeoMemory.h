#pragma once

#include <cstddef>
#include <cstdint>

// The kit's memory: every kit object and payload buffer is taken through one
// installed allocator. The default one routes to the engine allocator under
// the memory label GI; the engine may install its own at start-up and reset
// it (null) at shut-down. Frees go to the allocator that is installed, so an
// allocator is only swapped while the kit holds no memory.
namespace gikit
{
namespace Geo
{
class IGeoAllocator
{
public:
    virtual ~IGeoAllocator() = default;
    // Alignment is a power of two; `what` names the request for reports.
    virtual void* Allocate(size_t size, size_t alignment, const char* what) = 0;
    virtual void Free(void* block) = 0;
};

// The default allocator: the engine allocator under the label GI.
class AnsiAllocator : public IGeoAllocator
{
public:
    void* Allocate(size_t size, size_t alignment, const char* what) override;
    void Free(void* block) override;
};

// Null restores the default allocator.
void SetMemoryAllocator(IGeoAllocator* allocator);
IGeoAllocator& GetMemoryAllocator();

// Null for a size of 0 or a request the allocator cannot serve.
void* GeoAlignedMalloc(size_t size, size_t alignment, const char* what);
void GeoAlignedFree(void* block);
} // namespace Geo

// Blocks under the memory label GI, counted so the label's use can be read
// back: the kit's default allocator and the engine's GI records (chart maps)
// take their memory here. Any thread.
struct GILabelStatistics
{
    int64_t allocationCount;
    uint64_t usedBytes;
    uint64_t peakUsedBytes;
};

// Null for a size of 0 or when the engine allocator cannot serve the request
// (nothing is reported: callers decide what a refused block means).
void* AllocateGILabel(size_t size, size_t alignment);
void FreeGILabel(void* block);
GILabelStatistics GetGILabelStatistics();
// The peak starts again from the bytes in use now.
void ResetGILabelPeak();
} // namespace gikit
