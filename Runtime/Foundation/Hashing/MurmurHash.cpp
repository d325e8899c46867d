/*
 * Two seeded hashes of the same shape: whole words are folded into h, then the leftover bytes,
 * then shifts and multiplications spread the bits. The 64-bit one puts the length into its
 * starting value, the 32-bit one mixes it in at the end.
 */
#include "Runtime/Foundation/Hashing/MurmurHash.h"

#include <cstring>

namespace
{
template <class T> inline T LoadUnaligned(const uint8_t* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// Multiplies h before the XOR, while the 64-bit loop below does it after; the order is part of the
// result.
inline void MurmurMix32(uint32_t& h, uint32_t k)
{
    const uint32_t m = 0x5BD1E995u;
    k *= m;
    k ^= k >> 24;
    k *= m;
    h *= m;
    h ^= k;
}
} // namespace

uint64_t MurmurHash64A(const void* bytes, size_t length, uint64_t seed)
{
    const uint64_t m = 0xC6A4A7935BD1E995ull;
    const int r = 47;
    const uint8_t* data = static_cast<const uint8_t*>(bytes);

    uint64_t h = seed ^ (static_cast<uint64_t>(length) * m);
    // With length 21 the loop takes 16 bytes and leaves 5 for the switch.
    const uint8_t* blocksEnd = data + (length / 8) * 8;
    for (; data != blocksEnd; data += 8)
    {
        uint64_t k = LoadUnaligned<uint64_t>(data);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }

    // Enters at the leftover count and falls through to byte 0. With nothing left over, the
    // closing multiplication is skipped as well.
    switch (length & 7)
    {
    case 7:
        h ^= static_cast<uint64_t>(data[6]) << 48;
        [[fallthrough]];
    case 6:
        h ^= static_cast<uint64_t>(data[5]) << 40;
        [[fallthrough]];
    case 5:
        h ^= static_cast<uint64_t>(data[4]) << 32;
        [[fallthrough]];
    case 4:
        h ^= static_cast<uint64_t>(data[3]) << 24;
        [[fallthrough]];
    case 3:
        h ^= static_cast<uint64_t>(data[2]) << 16;
        [[fallthrough]];
    case 2:
        h ^= static_cast<uint64_t>(data[1]) << 8;
        [[fallthrough]];
    case 1:
        h ^= static_cast<uint64_t>(data[0]);
        h *= m;
    }

    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}

uint32_t MurmurHash2A(const void* bytes, size_t length, uint32_t seed)
{
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    uint32_t h = seed;
    // The incremental form mixes the length in as a 32-bit word.
    uint32_t lengthWord = static_cast<uint32_t>(length);

    size_t remaining = length;
    for (; remaining >= 4; remaining -= 4, data += 4)
        MurmurMix32(h, LoadUnaligned<uint32_t>(data));

    uint32_t tail = 0;
    switch (remaining)
    {
    case 3:
        tail ^= static_cast<uint32_t>(data[2]) << 16;
        [[fallthrough]];
    case 2:
        tail ^= static_cast<uint32_t>(data[1]) << 8;
        [[fallthrough]];
    case 1:
        tail ^= static_cast<uint32_t>(data[0]);
    }
    // Runs even when no bytes are left: a zero tail still multiplies h, so making this conditional
    // would change the hash of every input whose length is a multiple of 4.
    MurmurMix32(h, tail);
    MurmurMix32(h, lengthWord);

    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return h;
}
