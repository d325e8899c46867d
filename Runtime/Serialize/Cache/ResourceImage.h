#pragma once

#include <cstdint>

// The whole contents of a resource file next to a serialized file, read into
// memory once (16-byte aligned, label Resource).
struct ResourceImage
{
    explicit ResourceImage(const char* path);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    uint8_t* data;
    uint32_t size;
};

// The GPU program type word that follows the version tag 0x0C02C8A6 at the
// start of compiled GPU program data; 0 when the range holds no tag and word.
int32_t PeekGpuProgramType(const uint8_t* begin, const uint8_t* end);
