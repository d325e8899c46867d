#pragma once

#include <cstdint>

// FNV-1a over the bytes of a C string (each byte sign-extended as a signed
// character before the XOR), followed by a final avalanche mix. The input
// manager keys axis names with it, so the exact arithmetic is fixed.
uint32_t HashString32(const char* text);
