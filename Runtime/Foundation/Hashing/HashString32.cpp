/*
 * Hashes a string in one pass with wrapping 32-bit arithmetic.
 */
#include "Runtime/Foundation/Hashing/HashString32.h"

uint32_t HashString32(const char* text)
{
    uint32_t h = 0x811C9DC5u;
    for (; *text != '\0'; ++text)
    {
        // Byte 0x80 enters as 0xFFFFFF80, flipping the upper bits too.
        h ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*text)));
        h *= 16777619u;
    }
    h *= 8193u;
    h ^= h >> 7;
    h *= 9u;
    h ^= h >> 17;
    h *= 33u;
    return h;
}
