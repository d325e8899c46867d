/*
 * Fills a GUID from platform-generated bytes and formats its words as text.
 */
#include "Runtime/Foundation/Runtime/GUID.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Foundation/Platform/PlatformUUID.h"

GUID CreateGUID()
{
    uint8_t bytes[16];
    PlatformCreateUUIDBytes(bytes);
    GUID guid;
    std::memcpy(guid.data, bytes, sizeof(bytes));
    return guid;
}

EngineString GUIDToString(const GUID& guid)
{
    // Holds 32 digits plus the terminator snprintf writes, which the returned string leaves out.
    char text[33];
    std::snprintf(text, sizeof(text), "%08x%08x%08x%08x", guid.data[0], guid.data[1], guid.data[2],
                  guid.data[3]);
    return EngineString(text, 32);
}
