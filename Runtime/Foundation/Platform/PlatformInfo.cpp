#include "Runtime/Foundation/Platform/PlatformInfo.h"

#include <sys/sysinfo.h>
#include <time.h>
#include <unistd.h>

namespace
{
double ReadMonotonicSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Taken by a static initialiser at load; the first query takes it when that
// query comes earlier.
double StartupSeconds()
{
    static const double startup = ReadMonotonicSeconds();
    return startup;
}
[[maybe_unused]] const double gStartupCapture = StartupSeconds();
} // namespace

int GetProcessorCount()
{
    static const int count = []
    {
        long configured = sysconf(_SC_NPROCESSORS_ONLN);
        return configured > 0 ? static_cast<int>(configured) : 1;
    }();
    return count;
}

int QuerySystemMemory()
{
    static const int megabytes = []
    {
        struct sysinfo info;
        if (sysinfo(&info) != 0 || info.mem_unit == 0)
            return 0;
        const unsigned long long bytes =
            static_cast<unsigned long long>(info.totalram) * static_cast<unsigned long long>(info.mem_unit);
        return static_cast<int>(bytes / (1024ull * 1024ull));
    }();
    return megabytes;
}

double GetTimeSinceStartup()
{
    return ReadMonotonicSeconds() - StartupSeconds();
}
