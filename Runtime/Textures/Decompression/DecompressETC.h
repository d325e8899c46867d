#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Textures/Formats/TextureFormat.h"

// ETC1 / ETC2 RGB, ETC2 punch-through and ETC2 RGBA (EAC alpha) into RGBA32.
void DecompressETC(TextureFormat format, int width, int height, const uint8_t* source, size_t sourceSize,
                   int destinationWidth, int destinationHeight, uint8_t* destination);

// One block into a 4 x 4 RGBA32 square whose rows are pitch bytes apart,
// limited to columns x rows pixels. Exposed for the block-level tests.
void DecodeETC2ColorBlock(uint64_t word, bool punchThrough, uint8_t* out, int pitch, int columns, int rows);
void DecodeEACAlphaBlock(uint64_t word, uint8_t* out, int pitch, int columns, int rows);
