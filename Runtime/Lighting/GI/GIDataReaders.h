#pragma once

#include <cstdint>

#include "Platform/GIKit/GIKitObjects.h"

class OrvexGeoStream;
struct GIChartMap;
struct ProbeSetPositions;

// Readers of the precomputed GI data files, one per kind, over an
// OrvexGeoStream positioned at the start of the file. Each returns a whole
// object or null (or false): a damaged file never yields a partial object.
//
// Every size a file stores is checked against the bytes left in the file
// before anything is allocated for it, so a small damaged file cannot ask
// for more memory than it holds.

// Block files: magic, version, a fixed head, then data blocks.
constexpr uint32_t kGIDataBlockFileMagic = 0xAD105174;
constexpr uint32_t kInputWorkspaceVersion = 16;
constexpr uint32_t kClusterAlbedoWorkspaceMaterialDataVersion = 11;
constexpr uint32_t kRadSystemCoreVersion = 36;
constexpr uint32_t kRadProbeSetCoreVersion = 29;

// The 8-byte header of a data block: the payload's kit data type, the
// platform it was built for (ignored on reading) and its length.
struct GIDataBlock
{
    uint16_t m_Type;
    uint16_t m_Platform;
    int32_t m_Length;
};
static_assert(sizeof(GIDataBlock) == 8, "a data block header is 8 bytes");

gikit::InputWorkspace* ReadInputWorkspace(OrvexGeoStream& stream);
gikit::ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(OrvexGeoStream& stream);
gikit::RadSystemCore* ReadRadSystemCore(OrvexGeoStream& stream);
gikit::RadProbeSetCore* ReadRadProbeSetCore(OrvexGeoStream& stream);
// A 32-bit length, then that many bytes; the buffer (16-byte aligned, kit
// memory) is the visibility data.
void* ReadVisibilityData(OrvexGeoStream& stream);
// Width and height (signed 32-bit), then a 4-byte chart value per texel.
// A map of no texels loads empty.
bool ReadGIChartMap(GIChartMap& chartMap, OrvexGeoStream& stream);
// A 32-bit count, then that many 16-byte positions; on failure no positions
// are left.
bool ReadProbeSetPositions(ProbeSetPositions& positions, OrvexGeoStream& stream);

// Free the payloads, then the object (kit memory); null is ignored.
void ReleaseInputWorkspace(gikit::InputWorkspace* workspace);
void ReleaseClusterAlbedoWorkspaceMaterialData(gikit::ClusterAlbedoWorkspaceMaterialData* data);
void ReleaseRadSystemCore(gikit::RadSystemCore* core);
void ReleaseRadProbeSetCore(gikit::RadProbeSetCore* core);
void ReleaseVisibilityData(void* visibilityData);
