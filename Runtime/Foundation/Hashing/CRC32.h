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

// The checksum's 256-entry byte table (generator 0x04C11DB7 taken
// bit-reflected), made ready on the first call; safe from any thread.
const uint32_t* BuildCrc32Table();
// True once BuildCrc32Table has run.
bool IsCrc32TableReady();
