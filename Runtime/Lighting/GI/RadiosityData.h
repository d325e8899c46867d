#pragma once

#include <cstdint>

#include "Platform/GIKit/GIKitObjects.h"

struct GIChartMap;
struct ProbeSetPositions;
namespace gikit::Geo
{
class GeoRGBXTexture;
}

// Everything loaded for one GI system, and the work buffers derived from it.
// Every pointer is owned; Release frees them in order and clears them. The
// store holds records inline and zeroed until loaded. Main thread.
struct RadiosityData
{
    gikit::InputWorkspace* m_InputWorkspace;
    void* m_VisibilityData;
    gikit::RadSystemCore* m_RadSystemCore;
    gikit::ClusterAlbedoWorkspaceMaterialData* m_AlbedoWorkspaceMaterialData;
    gikit::Geo::GeoRGBXTexture* m_RGBXTexture;
    GIChartMap* m_ChartMap;
    // width x height x 4 bytes each, of the system's output size.
    uint8_t* m_AlbedoTextureData;
    uint8_t* m_EmissionTextureData;
    gikit::DynamicMaterialWorkspace* m_DynamicMaterialWorkspace;
    gikit::AlbedoBuffer* m_AlbedoBuffer;
    gikit::EmissiveBuffer* m_EmissiveBuffer;

    // The work buffers: each getter creates all five on first use (and
    // answers null when that failed).
    uint8_t* GetAlbedoTextureData();
    uint8_t* GetEmissionTextureData();
    gikit::AlbedoBuffer* GetAlbedoBuffer();
    gikit::EmissiveBuffer* GetEmissiveBuffer();
    gikit::DynamicMaterialWorkspace* GetDynamicMaterialWorkspace();
    // Plain reads that never create anything.
    uint8_t* PeekAlbedoTextureData() const { return m_AlbedoTextureData; }
    uint8_t* PeekEmissionTextureData() const { return m_EmissionTextureData; }

    // The system's output texture size; false without a radiosity core.
    bool GetOutputSize(int* width, int* height) const;
    // Needs the radiosity core, the albedo material data and the input
    // workspace; true when all five buffers exist afterwards.
    bool CreateWorkspaces();
    void Release();
};

// Everything loaded for one probe set.
struct ProbeSetData
{
    gikit::RadProbeSetCore* m_RadProbeSetCore;
    ProbeSetPositions* m_Positions;

    void Release();
};
