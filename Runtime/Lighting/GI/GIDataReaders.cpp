/*
 * Parses the GI data files from a stream into kit objects, checking stored sizes against the bytes
 * left before allocating. The four block kinds share ReadBlockFile, which is driven by a slot
 * table and a version per kind and gives back a complete object or null. Visibility data, chart
 * maps and probe positions have simpler layouts and readers of their own. Objects made here must
 * go back through the matching release function, because their memory comes from the kit's
 * allocator.
 */
#include "Runtime/Lighting/GI/GIDataReaders.h"

#include <new>

#include "Platform/GIKit/GeoMemory.h"
#include "Runtime/Lighting/GI/GIChartMap.h"
#include "Runtime/Lighting/GI/OrvexGeoStream.h"
#include "Runtime/Lighting/GI/ProbeSetPositions.h"

namespace
{
// What a block file does with each of its blocks, in file order: load it
// into a payload slot, or pass over it by its length.
constexpr int kSkip = -1;

// The slots pointer carries no length, so blockCount must equal the number of entries in the table
// it is paired with, as in the reader functions below.
struct BlockFileLayout
{
    uint32_t version;
    const int* slots;
    int blockCount;
};

constexpr int kInputWorkspaceSlots[] = {0, 1, 2, 3, 4};
// Entries are in file order and their values are places in m_Blocks. Here the file's first block
// is passed over, the second goes to slot 0 and the third to slot 1.
constexpr int kAlbedoMaterialSlots[] = {kSkip, 0, 1};
// Blocks 1 and 3 of the file are passed over, so slots 1 and 3 keep what the initialiser gave
// them.
constexpr int kSystemCoreSlots[] = {0, kSkip, 2, kSkip};
constexpr int kProbeSetCoreSlots[] = {0, kSkip, 2, 3, 4, 5};

// Walks all kBlockCount slots, filled or not, so it also serves for an object whose loading
// stopped halfway. It relies on the initialiser having run, since it hands every slot's m_Data to
// the free function.
template <class T> void ReleaseBlockObject(T* object)
{
    if (object == nullptr)
        return;
    for (int i = T::kBlockCount - 1; i >= 0; --i)
    {
        gikit::Geo::GeoAlignedFree(object->m_Blocks[i].m_Data);
        object->m_Blocks[i] = gikit::DataBlock{};
    }
    gikit::Geo::GeoAlignedFree(object);
}

bool ReadWord(OrvexGeoStream& stream, uint32_t* value)
{
    return stream.Read(value, sizeof(uint32_t), 1) == 1;
}

// Reads one block header; a negative length, or a length beyond the bytes
// left in the file, marks the file as damaged before anything is allocated.
bool ReadBlockHeader(OrvexGeoStream& stream, GIDataBlock* block)
{
    if (stream.Read(block, sizeof(GIDataBlock), 1) != 1)
        return false;
    return block->m_Length >= 0 && uint64_t(block->m_Length) <= stream.GetBytesLeft();
}

bool LoadBlock(OrvexGeoStream& stream, gikit::DataBlock* record)
{
    GIDataBlock block;
    if (!ReadBlockHeader(stream, &block))
        return false;
    record->m_Type = block.m_Type;
    record->m_Platform = block.m_Platform;
    record->m_Length = uint32_t(block.m_Length);
    // An empty block is valid: its type and platform are recorded, nothing is allocated and m_Data
    // stays as initialised.
    if (block.m_Length == 0)
        return true;
    record->m_Data = gikit::Geo::GeoAlignedMalloc(size_t(block.m_Length), 16, "GIDataBlock");
    // On a short read the payload stays in the record, where ReleaseBlockObject finds and frees
    // it.
    return record->m_Data != nullptr && stream.Read(record->m_Data, size_t(block.m_Length), 1) == 1;
}

bool SkipBlock(OrvexGeoStream& stream)
{
    GIDataBlock block;
    if (!ReadBlockHeader(stream, &block))
        return false;
    // The position already lies behind the 8-byte header: for a header at 100 with length 24 the
    // next block starts at 108 + 24 = 132. The header check ensures that this does not pass the
    // end of the file.
    return stream.SetPosition(stream.GetPosition() + uint64_t(block.m_Length));
}

// Every kind, "caw" included, ends with the stream's status: a truncated
// file is refused whichever block it cuts.
template <class T>
T* ReadBlockFile(OrvexGeoStream& stream, const BlockFileLayout& layout, void (*initialise)(T*))
{
    uint32_t magic = 0;
    uint32_t version = 0;
    // Order matters: the words are read before they are compared, and a wrong kind, a wrong
    // version or a file too short for the head is refused before any allocation.
    if (!ReadWord(stream, &magic) || !ReadWord(stream, &version) || magic != kGIDataBlockFileMagic ||
        version != layout.version || stream.GetBytesLeft() < uint64_t(T::kHeadSize))
        return nullptr;
    T* object = static_cast<T*>(gikit::Geo::GeoAlignedMalloc(sizeof(T), 16, "GIDataBlockFile"));
    if (object == nullptr)
        return nullptr;
    // Must come before the first read that can fail, because the failure path below releases every
    // slot.
    initialise(object);
    bool ok = stream.Read(object->m_Head, T::kHeadSize, 1) == 1;
    for (int i = 0; ok && i < layout.blockCount; ++i)
    {
        const int slot = layout.slots[i];
        // The first failure clears ok and ends the loop, so later blocks are not parsed from a
        // wrong position.
        ok = slot == kSkip ? SkipBlock(stream) : LoadBlock(stream, &object->m_Blocks[slot]);
    }
    if (!ok || !stream.IsOk() || !gikit::ConvertEndian(gikit::kByteOrderNoConversion, object))
    {
        ReleaseBlockObject(object);
        return nullptr;
    }
    return object;
}
} // namespace

gikit::InputWorkspace* ReadInputWorkspace(OrvexGeoStream& stream)
{
    return ReadBlockFile<gikit::InputWorkspace>(stream, {kInputWorkspaceVersion, kInputWorkspaceSlots, 5},
                                                &gikit::InitInputWorkspace);
}

gikit::ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(OrvexGeoStream& stream)
{
    return ReadBlockFile<gikit::ClusterAlbedoWorkspaceMaterialData>(
        stream, {kClusterAlbedoWorkspaceMaterialDataVersion, kAlbedoMaterialSlots, 3},
        &gikit::InitClusterAlbedoWorkspaceMaterialData);
}

gikit::RadSystemCore* ReadRadSystemCore(OrvexGeoStream& stream)
{
    return ReadBlockFile<gikit::RadSystemCore>(stream, {kRadSystemCoreVersion, kSystemCoreSlots, 4},
                                               &gikit::InitRadSystemCore);
}

gikit::RadProbeSetCore* ReadRadProbeSetCore(OrvexGeoStream& stream)
{
    return ReadBlockFile<gikit::RadProbeSetCore>(stream, {kRadProbeSetCoreVersion, kProbeSetCoreSlots, 6},
                                                 &gikit::InitRadProbeSetCore);
}

void* ReadVisibilityData(OrvexGeoStream& stream)
{
    uint32_t length = 0;
    if (!ReadWord(stream, &length) || uint64_t(length) > stream.GetBytesLeft())
        return nullptr;
    void* buffer = gikit::Geo::GeoAlignedMalloc(length, 16, "visibilityData");
    if (buffer == nullptr)
        return nullptr;
    // Read counts items, and the item size is 1, so the result compares directly with the byte
    // length. A short read frees the buffer.
    if (stream.Read(buffer, 1, length) != length || !stream.IsOk())
    {
        gikit::Geo::GeoAlignedFree(buffer);
        return nullptr;
    }
    return buffer;
}

bool ReadGIChartMap(GIChartMap& chartMap, OrvexGeoStream& stream)
{
    int32_t width = 0;
    int32_t height = 0;
    if (stream.Read(&width, sizeof(int32_t), 1) != 1 || stream.Read(&height, sizeof(int32_t), 1) != 1)
        return false;
    // Multiplied in 64 bits, since 65536 x 65536 would already overflow 32. Even the largest
    // positive sizes, times 4, still fit the unsigned byte count.
    const int64_t texels = int64_t(width) * int64_t(height);
    if (width <= 0 || height <= 0)
        return texels <= 0;
    // Only positive sizes reach this point, so the conversion to unsigned keeps the value.
    const uint64_t bytes = uint64_t(texels) * 4;
    if (bytes > stream.GetBytesLeft())
        return false;
    ClearGIChartMap(chartMap);
    chartMap.m_Pixels = static_cast<int32_t*>(gikit::AllocateGILabel(size_t(bytes), 16));
    if (chartMap.m_Pixels == nullptr)
        return false;
    chartMap.m_Width = width;
    chartMap.m_Height = height;
    // A short read returns false with the pixels still attached; the caller releases the map, as
    // LoadGIDataBlock does.
    return stream.Read(chartMap.m_Pixels, 4, size_t(texels)) == size_t(texels);
}

bool ReadProbeSetPositions(ProbeSetPositions& positions, OrvexGeoStream& stream)
{
    uint32_t count = 0;
    if (!ReadWord(stream, &count))
        return false;
    // The product is formed in 64 bits, so a huge count cannot wrap past the check. Three
    // positions need 48 bytes.
    if (uint64_t(count) * sizeof(GIProbePosition) > stream.GetBytesLeft())
    {
        positions.m_Positions.clear();
        return false;
    }
    positions.m_Positions.resize_uninitialized(count);
    // A count of zero succeeds without a read, leaving an empty array.
    if (count != 0 && stream.Read(positions.m_Positions.data(), sizeof(GIProbePosition), count) != count)
    {
        dynamic_array<GIProbePosition, 16>().swap(positions.m_Positions);
        return false;
    }
    return true;
}

void ReleaseInputWorkspace(gikit::InputWorkspace* workspace)
{
    ReleaseBlockObject(workspace);
}

void ReleaseClusterAlbedoWorkspaceMaterialData(gikit::ClusterAlbedoWorkspaceMaterialData* data)
{
    ReleaseBlockObject(data);
}

void ReleaseRadSystemCore(gikit::RadSystemCore* core)
{
    ReleaseBlockObject(core);
}

void ReleaseRadProbeSetCore(gikit::RadProbeSetCore* core)
{
    ReleaseBlockObject(core);
}

// Visibility data is one plain buffer without a block table, so a single free matches its
// allocation in ReadVisibilityData.
void ReleaseVisibilityData(void* visibilityData)
{
    gikit::Geo::GeoAlignedFree(visibilityData);
}
