// Placeholder sink until the full log sink lands.
#include "Runtime/Foundation/Logging/LogAssert.h"

#include <cstdio>

void ReportLogMessage(const char* message, int, const char* file, int line, uint32_t, int32_t, int32_t, intptr_t)
{
    fprintf(stdout, "%s \n(Filename: %s Line: %i)\n\n", message, file, line);
}

void PrintConsoleV(int, const char* format, va_list args)
{
    vfprintf(stdout, format, args);
    fflush(stdout);
}

void PrintConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintConsoleV(5, format, args);
    va_end(args);
}
