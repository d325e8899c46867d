#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes video files in the media stand-in's raw-frame format: the magic
// "ORVV", little-endian 32-bit version 1, width, height, frames per second,
// frame count and audio-track count, then the RGBA frames, rows top first.
struct RawVideoDescription
{
    uint32_t width = 4;
    uint32_t height = 4;
    uint32_t framesPerSecond = 10;
    uint32_t frameCount = 10;
    uint32_t audioTracks = 1;
};

// Frame i is filled with the pixel (i, 255 - i, 2 i, 255) (each byte modulo 256).
bool WriteRawVideoFile(const std::string& path, const RawVideoDescription& description);
// The pixel WriteRawVideoFile puts in frame `index`.
std::vector<uint8_t> RawVideoFramePixel(uint32_t index);
