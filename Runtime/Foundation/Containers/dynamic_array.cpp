/*
 * Logs the element count, element size and label name of a failed growth, then aborts the process,
 * so callers need no path for continuing without the storage.
 */
#include "Runtime/Foundation/Containers/dynamic_array.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryLabel.h"

#include <cstdio>
#include <cstdlib>

void DynamicArrayOutOfMemory(size_t elementCount, size_t elementSize, MemoryLabel label)
{
    char message[160];
    std::snprintf(message, sizeof(message),
                  "dynamic_array could not grow to %zu elements of %zu bytes (label %s)", elementCount,
                  elementSize, GetMemoryLabelName(label));
    ReportLogMessage(message, 0, __FILE__, __LINE__, kLogModeFoundationError, 0);
    std::abort();
}
