#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Textures/Formats/TextureFormat.h"

// Decodes one image (one face, one mip level) of width x height pixels into
// RGBA32 rows of destinationWidth pixels, destinationHeight rows. Decodes PVRTC,
// ETC1, ETC2 (with punch-through or EAC alpha) and ASTC; answers false and
// writes nothing for every other format. The source holds sourceSize bytes:
// blocks past its end decode as if their bytes were zero, nothing past it is
// read; nothing outside destinationWidth x destinationHeight pixels is written.
bool DecodeCompressedImage(TextureFormat format, int width, int height, const uint8_t* source,
                           size_t sourceSize, int destinationWidth, int destinationHeight,
                           uint8_t* destination);
// The mip level is not used.
bool DecodeCompressedImage(TextureFormat format, int width, int height, int mipLevel, const uint8_t* source,
                           size_t sourceSize, int destinationWidth, int destinationHeight,
                           uint8_t* destination);

// True for a block format the device cannot sample (per the capabilities).
bool IsCompressedFormatUnsupported(TextureFormat format);
// Prints the console warning that a format is decompressed on upload.
void WarnDecompressingFormat(TextureFormat format);

// The ASTC footprint edge of a format (0 for other formats).
int GetASTCFootprint(TextureFormat format);
