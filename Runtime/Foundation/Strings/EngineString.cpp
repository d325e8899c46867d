#include "Runtime/Foundation/Strings/EngineString.h"

#include "Runtime/Foundation/Logging/LogAssert.h"

#include <cstdio>

void ReportStringLengthError(size_t requested)
{
    // Formatted on the stack: the report must not itself need a string.
    char message[128];
    std::snprintf(message, sizeof(message), "String length %zu exceeds the maximum of %zu bytes", requested,
                  static_cast<size_t>(EngineString::kMaxSize));
    ErrorString(message);
}
