#pragma once

#include <cstddef>
#include <cstdint>

// The published 64-bit MurmurHash64A and 32-bit MurmurHash2A. Inputs need no
// particular alignment; words are read little-endian as on the target.
uint64_t MurmurHash64A(const void* bytes, size_t length, uint64_t seed);
uint32_t MurmurHash2A(const void* bytes, size_t length, uint32_t seed);
