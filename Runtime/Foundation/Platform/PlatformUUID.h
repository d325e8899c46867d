#pragma once

#include <cstdint>

// Stand-in for the platform's UUID generator: 16 bytes of a random
// (version 4, RFC 4122 variant) UUID in the order the UUID is written.
void PlatformCreateUUIDBytes(uint8_t bytes[16]);
