#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// SHA-1 (FIPS 180-4) of a byte string; names cache entries, not a security measure.
void ComputeSHA1(const void* bytes, size_t length, uint8_t digest[20]);
// The digest as 40 lower-case hexadecimal characters.
std::string ComputeSHA1Hex(const void* bytes, size_t length);
