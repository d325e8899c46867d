/*
 * Puts the precomputed data objects into their empty state, reads GUIDs and header payloads out of
 * them, and lays out work buffers in memory the caller supplies. The size and create functions
 * share one header lookup, so an object whose slot 0 is absent or too short gives size 0 and no
 * buffer. A caller asks for the size, provides that many bytes aligned to 16, then calls the
 * matching create function.
 */
#include "Platform/GIKit/GIKitObjects.h"

#include <cstring>

namespace gikit
{
namespace
{
constexpr uint32_t kDynamicMaterialMagic = 0x4D594447; // "GDYM"
constexpr uint32_t kAlbedoBufferMagic = 0x424C4147;    // "GALB"
constexpr uint32_t kEmissiveBufferMagic = 0x494D4547;  // "GEMI"

// The order counts: the clear covers the whole object, head included, so the all-ones GUID has to
// be written after it. Payload pointers held before are dropped without being freed, so their
// owner must free them first.
template <class T> void InitEmpty(T* object)
{
    if (object == nullptr)
        return;
    std::memset(object, 0, sizeof(T));
    std::memset(object->m_Head, 0xFF, sizeof(Guid));
}

template <class T> Guid ReadGuid(const T& object)
{
    // Copied out as bytes, since m_Head is a plain byte array and not a Guid that could be read in
    // place.
    Guid guid;
    std::memcpy(&guid, object.m_Head, sizeof(guid));
    return guid;
}

// The header payload in slot 0 when it is present and long enough.
template <class Header, class T> const Header* FindHeader(const T* object)
{
    // Slot 0 is judged by pointer and length alone; its m_Type is not looked at. The headers are
    // 16 bytes, so a length of 15 gives null and 16 or more passes.
    if (object == nullptr || object->m_Blocks[0].m_Data == nullptr ||
        object->m_Blocks[0].m_Length < sizeof(Header))
        return nullptr;
    return static_cast<const Header*>(object->m_Blocks[0].m_Data);
}

template <class Buffer>
Buffer* CreateBuffer(uint32_t magic, uint32_t count, size_t required, void* memory, size_t size)
{
    if (required == 0 || memory == nullptr || size < required ||
        (reinterpret_cast<uintptr_t>(memory) & 15) != 0)
        return nullptr;
    // Only the required bytes are cleared; any beyond them keep their contents. The buffer is the
    // caller's own memory, which must outlive it.
    std::memset(memory, 0, required);
    Buffer* buffer = static_cast<Buffer*>(memory);
    buffer->m_Magic = magic;
    buffer->m_Count = count;
    return buffer;
}
} // namespace

void InitInputWorkspace(InputWorkspace* workspace)
{
    InitEmpty(workspace);
}

void InitClusterAlbedoWorkspaceMaterialData(ClusterAlbedoWorkspaceMaterialData* data)
{
    InitEmpty(data);
}

void InitRadSystemCore(RadSystemCore* core)
{
    InitEmpty(core);
}

void InitRadProbeSetCore(RadProbeSetCore* core)
{
    InitEmpty(core);
}

Guid GetGuid(const InputWorkspace& workspace)
{
    return ReadGuid(workspace);
}

int32_t GetInputSampleCount(const InputWorkspace* workspace)
{
    if (workspace == nullptr)
        return -1;
    // This slot must also carry the right type. The count comes from the payload's length, not
    // from m_TexelCount in the header, and a partial record at the end is dropped: 40 bytes of
    // 16-byte records give 2.
    const DataBlock& block = workspace->m_Blocks[1];
    if (block.m_Type != kDataInputTexels || block.m_Data == nullptr)
        return 0;
    return static_cast<int32_t>(block.m_Length / sizeof(InputTexel));
}

bool GetInputSample(const InputWorkspace* workspace, int32_t index, InputTexel& out)
{
    // A null workspace counts as -1, so no index passes and the dereference below needs no check
    // of its own. On false, out is left as it was.
    if (index < 0 || index >= GetInputSampleCount(workspace))
        return false;
    out = static_cast<const InputTexel*>(workspace->m_Blocks[1].m_Data)[index];
    return true;
}

Guid GetGuid(const RadSystemCore& core)
{
    return ReadGuid(core);
}

Guid GetGuid(const RadProbeSetCore& core)
{
    return ReadGuid(core);
}

Guid GetGuid(const ClusterAlbedoWorkspaceMaterialData& data)
{
    return ReadGuid(data);
}

bool ConvertEndian(int conversion, InputWorkspace* workspace)
{
    return workspace != nullptr && conversion == kByteOrderNoConversion;
}

bool ConvertEndian(int conversion, ClusterAlbedoWorkspaceMaterialData* data)
{
    return data != nullptr && conversion == kByteOrderNoConversion;
}

bool ConvertEndian(int conversion, RadSystemCore* core)
{
    return core != nullptr && conversion == kByteOrderNoConversion;
}

bool ConvertEndian(int conversion, RadProbeSetCore* core)
{
    return core != nullptr && conversion == kByteOrderNoConversion;
}

size_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* data)
{
    const AlbedoMaterialHeader* header = FindHeader<AlbedoMaterialHeader>(data);
    if (header == nullptr)
        return 0;
    // Three clusters take 16 + 3 * 16 = 64 bytes.
    return sizeof(DynamicMaterialWorkspace) + size_t(header->m_ClusterCount) * 4 * sizeof(float);
}

size_t CalcAlbedoBufferSize(const InputWorkspace* workspace)
{
    const InputWorkspaceHeader* header = FindHeader<InputWorkspaceHeader>(workspace);
    if (header == nullptr)
        return 0;
    return sizeof(AlbedoBuffer) + size_t(header->m_TexelCount) * 4;
}

size_t CalcEmissiveBufferSize(const InputWorkspace* workspace)
{
    const InputWorkspaceHeader* header = FindHeader<InputWorkspaceHeader>(workspace);
    if (header == nullptr)
        return 0;
    return sizeof(EmissiveBuffer) + size_t(header->m_TexelCount) * 4 * sizeof(float);
}

DynamicMaterialWorkspace* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* data,
                                                         void* memory, size_t size)
{
    const AlbedoMaterialHeader* header = FindHeader<AlbedoMaterialHeader>(data);
    if (header == nullptr)
        return nullptr;
    return CreateBuffer<DynamicMaterialWorkspace>(kDynamicMaterialMagic, header->m_ClusterCount,
                                                  CalcDynamicMaterialWorkspaceSize(data), memory, size);
}

AlbedoBuffer* CreateAlbedoBuffer(const InputWorkspace* workspace, void* memory, size_t size)
{
    const InputWorkspaceHeader* header = FindHeader<InputWorkspaceHeader>(workspace);
    if (header == nullptr)
        return nullptr;
    return CreateBuffer<AlbedoBuffer>(kAlbedoBufferMagic, header->m_TexelCount,
                                      CalcAlbedoBufferSize(workspace), memory, size);
}

EmissiveBuffer* CreateEmissiveBuffer(const InputWorkspace* workspace, void* memory, size_t size)
{
    const InputWorkspaceHeader* header = FindHeader<InputWorkspaceHeader>(workspace);
    if (header == nullptr)
        return nullptr;
    return CreateBuffer<EmissiveBuffer>(kEmissiveBufferMagic, header->m_TexelCount,
                                        CalcEmissiveBufferSize(workspace), memory, size);
}

bool GetTextureSize(const RadSystemCore* core, int outputType, int* width, int* height)
{
    const RadSystemCoreHeader* header = FindHeader<RadSystemCoreHeader>(core);
    // Failure leaves both results untouched; either pointer may be null when just one side is
    // wanted.
    if (header == nullptr || outputType != kOutputIrradiance || header->m_OutputWidth <= 0 ||
        header->m_OutputHeight <= 0)
        return false;
    if (width != nullptr)
        *width = header->m_OutputWidth;
    if (height != nullptr)
        *height = header->m_OutputHeight;
    return true;
}
} // namespace gikit
