#pragma once

#include <cstddef>
#include <cstdint>

// The standard CRC-32 (reflected IEEE 802.3 polynomial 0xEDB88320), the one
// checksum of archive contents and buffer checks:
//   crc = CRC32End(CRC32Update(CRC32Begin(), bytes, length))
inline uint32_t CRC32Begin()
{
    return 0xFFFFFFFFu;
}
uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t length);
inline uint32_t CRC32End(uint32_t crc)
{
    return crc ^ 0xFFFFFFFFu;
}

// The same checksum of a zero-terminated text, bit by bit, for constants
// (a switch on the hashes of known names).
constexpr uint32_t CRC32OfConstantText(const char* text)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const char* c = text; *c != '\0'; ++c)
    {
        crc ^= static_cast<uint8_t>(*c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// The checksum's 256-entry byte table (generator 0x04C11DB7 taken
// bit-reflected), made ready on the first call; safe from any thread.
const uint32_t* BuildCrc32Table();
// True once BuildCrc32Table has run.
bool IsCrc32TableReady();
