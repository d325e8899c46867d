#pragma once

#include <cstddef>
#include <cstdint>

// ASTC (LDR) with a square footprint into RGBA32, through the ASTC codec.
void DecompressASTC(int footprint, int width, int height, const uint8_t* source, size_t sourceSize,
                    int destinationWidth, int destinationHeight, uint8_t* destination);
