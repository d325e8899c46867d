/*
 * Builds the text that is printed and logged when the manager runs out of memory.
 * ReportOutOfMemory describes the failed request, has PrintMemoryOverview append the figures of
 * the listed allocators, and sends the whole to the console and the log.
 */
#include "Runtime/Foundation/Memory/MemoryOverview.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

namespace
{
constexpr size_t kReportReserve = 30720;

// Building the report allocates through the manager itself; a failure on
// the way must not start another report on this thread.
thread_local bool t_ReportingOutOfMemory = false;
} // namespace

void PrintMemoryOverview(ScratchString& text)
{
    text += "Memory overview\n\n";
    MemoryManager& manager = GetMemoryManager();
    // The fallback heap and the thread stacks are not in this list, so their use does not show up.
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
    {
        BaseAllocator* allocator = manager.GetAllocator(i);
        text += FormatScratchString("[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n",
                                    allocator->GetName(), allocator->GetUsedBytes(),
                                    allocator->GetPeakUsedBytes(), allocator->GetReservedBytes());
    }
}

void ReportOutOfMemory(size_t size, size_t alignment, MemoryLabel label, int line, const char* file)
{
    if (t_ReportingOutOfMemory)
        return;
    t_ReportingOutOfMemory = true;
    {
        // The inner scope destroys the string while the flag is still set, so the guard covers its
        // whole life.
        ScratchString text;
        text.reserve(kReportReserve);
        text += FormatScratchString("%s", "Could not allocate memory: System out of memory!\n");
        // The cast loses nothing for requests from the manager, which has already limited
        // alignments to 1 << 30.
        text += FormatScratchString("Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size,
                                    static_cast<int>(alignment), GetMemoryLabelName(label));
        text += FormatScratchString("Allocation happend at: Line:%d in %s\n", line, file ? file : "");
        PrintMemoryOverview(text);
        PrintConsole("%s", text.c_str());
        ReportLogMessage(text.c_str(), 0, "", 0, kLogModeOutOfMemory, 0);
    }
    t_ReportingOutOfMemory = false;
}
