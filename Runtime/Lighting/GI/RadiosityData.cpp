/*
 * Derives the work buffers of a GI system from its loaded data and releases both. The getters
 * create lazily: a null field sends them to CreateWorkspaces, which fills in whatever is missing,
 * and they then return the field as it stands. The kit buffers and both images are single aligned
 * kit blocks, so FreeKitBlock can free them without a destructor.
 */
#include "Runtime/Lighting/GI/RadiosityData.h"

#include <cstring>

#include "Platform/GIKit/GeoIff.h"
#include "Platform/GIKit/GeoMemory.h"
#include "Runtime/Lighting/GI/GIChartMap.h"
#include "Runtime/Lighting/GI/GIDataReaders.h"
#include "Runtime/Lighting/GI/ProbeSetPositions.h"

namespace
{
// Takes the pointer by reference so that the owner's field is cleared along with the block.
template <class T> void FreeKitBlock(T*& block)
{
    gikit::Geo::GeoAlignedFree(block);
    block = nullptr;
}

// A kit buffer of the size its function gives, built by its create function.
template <class Buffer, class Source>
Buffer* CreateKitBuffer(const Source* source, size_t (*size)(const Source*),
                        Buffer* (*create)(const Source*, void*, size_t), const char* what)
{
    size_t bytes = size(source);
    void* memory = gikit::Geo::GeoAlignedMalloc(bytes, 16, what);
    if (memory == nullptr)
        return nullptr;
    // The create function has to return the start of this block, because FreeKitBlock later frees
    // the returned pointer itself.
    Buffer* buffer = create(source, memory, bytes);
    // Nothing else holds the memory when creation fails.
    if (buffer == nullptr)
        gikit::Geo::GeoAlignedFree(memory);
    return buffer;
}

uint8_t* CreateTextureData(int width, int height)
{
    // Widened before multiplying so the product isn't formed in int; 64 x 32 texels give 8192
    // bytes.
    size_t bytes = size_t(width) * size_t(height) * 4;
    uint8_t* data = static_cast<uint8_t*>(gikit::Geo::GeoAlignedMalloc(bytes, 16, "GITextureData"));
    if (data != nullptr)
        std::memset(data, 0, bytes);
    return data;
}
} // namespace

bool RadiosityData::GetOutputSize(int* width, int* height) const
{
    // Without a core the kit isn't asked, and width and height keep the caller's values.
    return m_RadSystemCore != nullptr &&
           gikit::GetTextureSize(m_RadSystemCore, gikit::kOutputIrradiance, width, height);
}

bool RadiosityData::CreateWorkspaces()
{
    // The material data feeds the dynamic workspace, the input workspace feeds the albedo and
    // emissive buffers, and the core gives the image size. Leaving here keeps existing buffers
    // untouched.
    if (m_RadSystemCore == nullptr || m_AlbedoWorkspaceMaterialData == nullptr || m_InputWorkspace == nullptr)
        return false;
    if (m_DynamicMaterialWorkspace == nullptr)
        m_DynamicMaterialWorkspace =
            CreateKitBuffer(m_AlbedoWorkspaceMaterialData, &gikit::CalcDynamicMaterialWorkspaceSize,
                            &gikit::CreateDynamicMaterialWorkspace, "dynamicMaterialWorkspaceSize 16");
    if (m_AlbedoBuffer == nullptr)
        m_AlbedoBuffer = CreateKitBuffer(m_InputWorkspace, &gikit::CalcAlbedoBufferSize,
                                         &gikit::CreateAlbedoBuffer, "albedoBuffer");
    if (m_EmissiveBuffer == nullptr)
        m_EmissiveBuffer = CreateKitBuffer(m_InputWorkspace, &gikit::CalcEmissiveBufferSize,
                                           &gikit::CreateEmissiveBuffer, "emissiveBuffer");
    // Unlike the three kit buffers, the images are replaced on every call that gets this far, so
    // image pointers handed out earlier are dead afterwards and the old contents are lost.
    FreeKitBlock(m_AlbedoTextureData);
    FreeKitBlock(m_EmissionTextureData);
    int width = 0;
    int height = 0;
    if (GetOutputSize(&width, &height))
    {
        m_AlbedoTextureData = CreateTextureData(width, height);
        m_EmissionTextureData = CreateTextureData(width, height);
    }
    // Buffers that did succeed are kept on failure, and the next call retries the missing ones.
    return m_DynamicMaterialWorkspace != nullptr && m_AlbedoBuffer != nullptr &&
           m_EmissiveBuffer != nullptr && m_AlbedoTextureData != nullptr && m_EmissionTextureData != nullptr;
}

uint8_t* RadiosityData::GetAlbedoTextureData()
{
    // The result can be ignored: the field is null if this image failed, and still usable if just
    // another buffer did.
    if (m_AlbedoTextureData == nullptr)
        CreateWorkspaces();
    return m_AlbedoTextureData;
}

uint8_t* RadiosityData::GetEmissionTextureData()
{
    if (m_EmissionTextureData == nullptr)
        CreateWorkspaces();
    return m_EmissionTextureData;
}

gikit::AlbedoBuffer* RadiosityData::GetAlbedoBuffer()
{
    if (m_AlbedoBuffer == nullptr)
        CreateWorkspaces();
    return m_AlbedoBuffer;
}

gikit::EmissiveBuffer* RadiosityData::GetEmissiveBuffer()
{
    if (m_EmissiveBuffer == nullptr)
        CreateWorkspaces();
    return m_EmissiveBuffer;
}

gikit::DynamicMaterialWorkspace* RadiosityData::GetDynamicMaterialWorkspace()
{
    if (m_DynamicMaterialWorkspace == nullptr)
        CreateWorkspaces();
    return m_DynamicMaterialWorkspace;
}

// Each field is cleared as it is released, so the record returns to its unloaded state and can be
// filled again.
void RadiosityData::Release()
{
    ReleaseInputWorkspace(m_InputWorkspace);
    m_InputWorkspace = nullptr;
    ReleaseVisibilityData(m_VisibilityData);
    m_VisibilityData = nullptr;
    ReleaseRadSystemCore(m_RadSystemCore);
    m_RadSystemCore = nullptr;
    ReleaseClusterAlbedoWorkspaceMaterialData(m_AlbedoWorkspaceMaterialData);
    m_AlbedoWorkspaceMaterialData = nullptr;
    // This release is a method of the object itself, so null has to be ruled out first.
    if (m_RGBXTexture != nullptr)
        m_RGBXTexture->Release();
    m_RGBXTexture = nullptr;
    ReleaseGIChartMap(m_ChartMap);
    m_ChartMap = nullptr;
    FreeKitBlock(m_DynamicMaterialWorkspace);
    FreeKitBlock(m_AlbedoBuffer);
    FreeKitBlock(m_EmissiveBuffer);
    FreeKitBlock(m_AlbedoTextureData);
    FreeKitBlock(m_EmissionTextureData);
}

void ProbeSetData::Release()
{
    ReleaseRadProbeSetCore(m_RadProbeSetCore);
    m_RadProbeSetCore = nullptr;
    ReleaseProbeSetPositions(m_Positions);
    m_Positions = nullptr;
}
