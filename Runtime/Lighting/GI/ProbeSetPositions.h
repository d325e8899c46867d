#pragma once

#include "Runtime/Foundation/Containers/dynamic_array.h"

// One probe position as the GI kit takes it: 16 bytes, 16-byte aligned.
struct alignas(16) GIProbePosition
{
    float x, y, z, w;
};
static_assert(sizeof(GIProbePosition) == 16, "a probe position is 16 bytes");

// The probe positions of a probe set ("pos" file). The record is the kit's
// memory; the positions are an array under the DynamicArray label.
struct ProbeSetPositions
{
    dynamic_array<GIProbePosition, 16> m_Positions;
};

// An empty set of positions; null when the kit allocator refuses.
ProbeSetPositions* CreateProbeSetPositions();
// Frees the positions and the record; null is ignored.
void ReleaseProbeSetPositions(ProbeSetPositions* positions);
