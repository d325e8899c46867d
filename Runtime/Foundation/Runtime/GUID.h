#pragma once

#include <cstdint>

#include "Runtime/Foundation/Strings/EngineString.h"

// 16 bytes seen as four 32-bit words (little-endian).
struct GUID
{
    uint32_t data[4] = {0, 0, 0, 0};

    bool operator==(const GUID& other) const
    {
        return data[0] == other.data[0] && data[1] == other.data[1] && data[2] == other.data[2] &&
               data[3] == other.data[3];
    }
    bool operator!=(const GUID& other) const { return !(*this == other); }
};
static_assert(sizeof(GUID) == 16, "a GUID is 16 bytes");

// A new random (version 4) UUID from the platform's generator.
GUID CreateGUID();
// The four words as 8 lower-case hexadecimal digits each, most significant
// digit first, in word order: 32 characters.
EngineString GUIDToString(const GUID& guid);
