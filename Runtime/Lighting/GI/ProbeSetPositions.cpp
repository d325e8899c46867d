/*
 * Builds the record with placement new in kit memory, so release has to call the destructor itself
 * and then return the block to the kit.
 */
#include "Runtime/Lighting/GI/ProbeSetPositions.h"

#include <new>

#include "Platform/GIKit/GeoMemory.h"

ProbeSetPositions* CreateProbeSetPositions()
{
    void* memory = gikit::Geo::GeoAlignedMalloc(sizeof(ProbeSetPositions), 16, "ProbeSetPositions");
    return memory != nullptr ? new (memory) ProbeSetPositions() : nullptr;
}

void ReleaseProbeSetPositions(ProbeSetPositions* positions)
{
    if (positions == nullptr)
        return;
    // Frees the array's storage, which is unreachable once the record is gone.
    positions->~ProbeSetPositions();
    gikit::Geo::GeoAlignedFree(positions);
}
