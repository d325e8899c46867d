#pragma once

#include <cstddef>
#include <cstdint>

// The kit objects the precomputed data files fill, with their empty states,
// the byte-order step and the work buffers derived from them.
//
// Every object is a fixed head (its first 16 bytes the object's GUID) and a
// table of payload records. The payload formats are the kit's own; the ones
// the size functions read are below, the rest are kept as read.
namespace gikit
{
struct DataBlock
{
    void* m_Data;
    uint32_t m_Length;
    uint16_t m_Type;
    uint16_t m_Platform;
};
static_assert(sizeof(DataBlock) == 16, "a payload record is pointer, length, type and platform");

struct Guid
{
    uint64_t m_Words[2];
};

// Payload types (the type field of a payload record).
enum DataType : uint16_t
{
    kDataNone = 0,
    kDataInputWorkspaceHeader = 1,
    kDataInputTexels = 2,
    kDataInputPositions = 3,
    kDataInputClusters = 4,
    kDataInputLinks = 5,
    kDataAlbedoMaterialHeader = 10,
    kDataAlbedoClusterTexels = 11,
    kDataSystemCoreHeader = 20,
    kDataSystemCoreSolve = 21,
    kDataProbeSetHeader = 30,
    kDataProbeSetSolve = 31,
};

struct InputWorkspace
{
    static constexpr int kHeadSize = 16;
    static constexpr int kBlockCount = 5;
    uint8_t m_Head[kHeadSize];
    DataBlock m_Blocks[kBlockCount];
};

struct ClusterAlbedoWorkspaceMaterialData
{
    static constexpr int kHeadSize = 16;
    static constexpr int kBlockCount = 2;
    uint8_t m_Head[kHeadSize];
    DataBlock m_Blocks[kBlockCount];
};

struct RadSystemCore
{
    static constexpr int kHeadSize = 48;
    static constexpr int kBlockCount = 4;
    uint8_t m_Head[kHeadSize];
    DataBlock m_Blocks[kBlockCount];
};

struct RadProbeSetCore
{
    static constexpr int kHeadSize = 128;
    static constexpr int kBlockCount = 6;
    uint8_t m_Head[kHeadSize];
    DataBlock m_Blocks[kBlockCount];
};

// Payload 0 of an input workspace: the system's texels.
struct InputWorkspaceHeader
{
    uint32_t m_TexelCount;
    int32_t m_Width;
    int32_t m_Height;
    uint32_t m_Reserved;
};
// Payload 1 of an input workspace: per texel its normal and its chart.
struct InputTexel
{
    float m_Normal[3];
    int32_t m_Chart;
};
// Payload 0 of a radiosity core: the size of the system's output texture.
struct RadSystemCoreHeader
{
    int32_t m_OutputWidth;
    int32_t m_OutputHeight;
    uint32_t m_TexelCount;
    uint32_t m_Reserved;
};
// Payload 0 of the albedo workspace material data.
struct AlbedoMaterialHeader
{
    uint32_t m_ClusterCount;
    uint32_t m_Reserved[3];
};
static_assert(sizeof(InputWorkspaceHeader) == 16 && sizeof(InputTexel) == 16 &&
                  sizeof(RadSystemCoreHeader) == 16 && sizeof(AlbedoMaterialHeader) == 16,
              "payload records are 16 bytes");

// Empty states: both GUID words all ones, every payload record zero.
void InitInputWorkspace(InputWorkspace* workspace);
void InitClusterAlbedoWorkspaceMaterialData(ClusterAlbedoWorkspaceMaterialData* data);
void InitRadSystemCore(RadSystemCore* core);
void InitRadProbeSetCore(RadProbeSetCore* core);

Guid GetGuid(const InputWorkspace& workspace);
// The input samples of a workspace are its texels: their count (-1 without a
// workspace) and sample i's record (false out of range).
int32_t GetInputSampleCount(const InputWorkspace* workspace);
bool GetInputSample(const InputWorkspace* workspace, int32_t index, InputTexel& out);
Guid GetGuid(const RadSystemCore& core);
Guid GetGuid(const RadProbeSetCore& core);
Guid GetGuid(const ClusterAlbedoWorkspaceMaterialData& data);

// The byte-order step run after reading. Data files hold the byte order of
// the device, so the only setting supported is none (0); others answer false
// and change nothing.
enum ByteOrderConversion : int
{
    kByteOrderNoConversion = 0,
};
bool ConvertEndian(int conversion, InputWorkspace* workspace);
bool ConvertEndian(int conversion, ClusterAlbedoWorkspaceMaterialData* data);
bool ConvertEndian(int conversion, RadSystemCore* core);
bool ConvertEndian(int conversion, RadProbeSetCore* core);

// The work buffers, each a 16-byte header and its items.
struct DynamicMaterialWorkspace
{
    uint32_t m_Magic;
    uint32_t m_Count;
    uint32_t m_Reserved[2];
    // m_Count colours (one per cluster) of 4 floats follow.
};
struct AlbedoBuffer
{
    uint32_t m_Magic;
    uint32_t m_Count;
    uint32_t m_Reserved[2];
    // m_Count texels of 4 bytes (RGBA) follow.
};
struct EmissiveBuffer
{
    uint32_t m_Magic;
    uint32_t m_Count;
    uint32_t m_Reserved[2];
    // m_Count colours (one per texel) of 4 floats follow.
};

// Sizes in bytes; 0 when the object is missing or its header payload is
// absent or too short (nothing can be created then).
size_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* data);
size_t CalcAlbedoBufferSize(const InputWorkspace* workspace);
size_t CalcEmissiveBufferSize(const InputWorkspace* workspace);

// Build a buffer in memory of at least the size above (16-byte aligned);
// null when the object or memory is missing or too small.
DynamicMaterialWorkspace* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* data,
                                                         void* memory, size_t size);
AlbedoBuffer* CreateAlbedoBuffer(const InputWorkspace* workspace, void* memory, size_t size);
EmissiveBuffer* CreateEmissiveBuffer(const InputWorkspace* workspace, void* memory, size_t size);

// Output textures of a system.
enum OutputTextureType : int
{
    kOutputIrradiance = 1,
};
// The width and height of an output texture of the system; false without a
// core, for an unknown output or a header payload that is absent or empty.
bool GetTextureSize(const RadSystemCore* core, int outputType, int* width, int* height);
} // namespace gikit
