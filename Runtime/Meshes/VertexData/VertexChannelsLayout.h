#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"

// Vertex channel formats.
enum VertexChannelFormat : uint8_t
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2,
    kChannelFormatByte = 3,
    kChannelFormatUInt32 = 4,
};

// Where one vertex channel lives: its stream, byte offset in the vertex,
// format and dimension (0 = absent).
struct ChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;
    uint8_t dimension = 0;

    bool IsValid() const { return dimension != 0; }
};

// The layout of the eight vertex channels (0 position, 1 normal, 2 colour,
// 3 to 6 texture coordinates 0 to 3, 7 tangent). Layouts are ordered and
// compared by their bytes.
struct VertexChannelsLayout
{
    ChannelInfo channels[kVertexChannelCount];

    bool operator==(const VertexChannelsLayout& other) const
    {
        return std::memcmp(channels, other.channels, sizeof(channels)) == 0;
    }
    bool operator<(const VertexChannelsLayout& other) const
    {
        return std::memcmp(channels, other.channels, sizeof(channels)) < 0;
    }
};
static_assert(sizeof(VertexChannelsLayout) == 32);
