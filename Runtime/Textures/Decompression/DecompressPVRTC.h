#pragma once

#include <cstddef>
#include <cstdint>

// PVRTC (version 1) at 2 or 4 bits per pixel into RGBA32.
void DecompressPVRTC(int bitsPerPixel, int width, int height, const uint8_t* source, size_t sourceSize,
                     int destinationWidth, int destinationHeight, uint8_t* destination);
