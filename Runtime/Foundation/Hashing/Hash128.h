#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Foundation/Strings/EngineString.h"

// A 128-bit hash value: two 64-bit words, zero when constructed, compared and
// stored as its 16 bytes.
struct Hash128
{
    uint64_t u64[2] = {0, 0};

    bool operator==(const Hash128& other) const { return std::memcmp(u64, other.u64, sizeof(u64)) == 0; }
    bool operator!=(const Hash128& other) const { return !(*this == other); }
    bool operator<(const Hash128& other) const { return std::memcmp(u64, other.u64, sizeof(u64)) < 0; }
};
static_assert(sizeof(Hash128) == 16, "Hash128 is stored as 16 bytes");

// 32 lower-case hexadecimal characters, two per byte in memory order.
EngineString Hash128ToString(const Hash128& hash);
