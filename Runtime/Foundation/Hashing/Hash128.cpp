/*
 * Turns a 128-bit hash into text through a digit table.
 */
#include "Runtime/Foundation/Hashing/Hash128.h"

EngineString Hash128ToString(const Hash128& hash)
{
    static const char kDigits[] = "0123456789abcdef";
    unsigned char bytes[sizeof(hash.u64)];
    std::memcpy(bytes, hash.u64, sizeof(bytes));
    char text[sizeof(bytes) * 2];
    for (size_t i = 0; i < sizeof(bytes); ++i)
    {
        // High nibble first: byte 0x3A becomes "3", then "a".
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 0xF];
    }
    return EngineString(text, sizeof(text));
}
