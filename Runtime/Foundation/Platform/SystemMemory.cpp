#include "Runtime/Foundation/Platform/SystemMemory.h"

#include <sys/sysinfo.h>
#include <unistd.h>

#include <atomic>

namespace
{
int ReadSystemMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        return static_cast<int>(static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / (1024 * 1024));
    struct sysinfo info;
    if (sysinfo(&info) == 0 && info.totalram > 0)
        return static_cast<int>(static_cast<uint64_t>(info.totalram) * info.mem_unit / (1024 * 1024));
    return 0;
}

// -1 until the first query.
std::atomic<int> gSystemMemory{-1};
} // namespace

int QuerySystemMemory()
{
    int cached = gSystemMemory.load(std::memory_order_relaxed);
    if (cached < 0)
    {
        cached = ReadSystemMemory();
        gSystemMemory.store(cached, std::memory_order_relaxed);
    }
    return cached;
}

void SetSystemMemoryForTesting(int megabytes)
{
    gSystemMemory.store(megabytes, std::memory_order_relaxed);
}
