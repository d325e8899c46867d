#pragma once

#include <cstdint>

namespace kinetra
{
// Names the runtime identifies by CRC-32, by their position in one fixed table.
struct KnownName
{
    uint32_t id;
    const char* name;
};

constexpr int kKnownNameCount = 103;
// Positions the engine asks for.
enum KnownNamePosition
{
    kKnownNameT = 0,
    kKnownNameGravityWeight = 43,
    kKnownNamePositionX = 92,
    kKnownNameQuaternionX = 95,
    kKnownNameScaleX = 99,
};

// The table, built on the first call (once, whichever threads ask).
const KnownName* GetKnownNameTable();
// The ID of the name at a position (0 to 102); 0 outside the table.
uint32_t GetKnownNameID(int position);
// The CRC-32 ID of a name.
uint32_t ComputeNameID(const char* name);
} // namespace kinetra
