#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/GIKit/GIKitObjects.h"

// The kit's albedo and emission inputs: engine images converted into a
// system's albedo and emissive buffers through its dynamic material
// workspace, and material colour changes made on that workspace.
//
// The stand-in's material data does not say which texels a material instance
// covers, so a material colour set on the workspace is the emission of every
// texel of the system. Main thread; the buffers reach the worker only through
// a set-albedo command, which copies them.
namespace gikit::Enlighten
{
// An engine image as the kit reads it.
enum TextureFormat : int
{
    kTextureFormatRGBA8 = 0,
    // 8-bit RGBA read as emission (linear colour = byte / 255).
    kTextureFormatEmissionRGBA8 = 97,
};
struct InputTextureDesc
{
    const uint8_t* m_Pixels;
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_RowBytes;
    int32_t m_Format;
};

// The albedo image size of a system: its output size; false without a core.
bool GetAlbedoSize(const RadSystemCore* core, int* width, int* height);

// Texel i of the buffer takes pixel i of the image (row by row); false for a
// missing object, another format, an image smaller than the buffer's texels
// or rows shorter than 4 x width.
bool ConvertAlbedoTexture(const InputTextureDesc& texture, DynamicMaterialWorkspace* workspace,
                          const ClusterAlbedoWorkspaceMaterialData* materialData, AlbedoBuffer* albedo);
// The same into the emissive buffer, format 97: each channel byte / 255;
// where the workspace holds a material colour, that colour instead.
bool ConvertEmissionTexture(const InputTextureDesc& texture, DynamicMaterialWorkspace* workspace,
                            const ClusterAlbedoWorkspaceMaterialData* materialData, EmissiveBuffer* emissive);

// The material lookup workspace (16-byte aligned, taken by the caller);
// 0 without material data.
size_t CalcMaterialGuidsLookupSize(const ClusterAlbedoWorkspaceMaterialData* materialData);
// Sets (colour given) or looks up (colour null) the material `material` on
// the workspace; the two masks select the clusters (all ones: every one).
// False for a missing object, a lookup that is too small or a zero GUID.
bool SetMaterialEmissiveColour(DynamicMaterialWorkspace* workspace,
                               const ClusterAlbedoWorkspaceMaterialData* materialData, const Guid& material,
                               const Guid& mask0, const Guid& mask1, void* lookup, size_t lookupSize,
                               const float* linearColour);
// True when a material colour is set on the workspace.
bool HasMaterialColour(const DynamicMaterialWorkspace* workspace);

// Applies the workspace to the buffers (the material colour over the
// emission); false for a missing object.
bool ApplyDynamicMaterialToAlbedo(const DynamicMaterialWorkspace* workspace, AlbedoBuffer* albedo);
bool ApplyDynamicMaterialToEmissive(const DynamicMaterialWorkspace* workspace, EmissiveBuffer* emissive);

// The set-albedo parameter of a system.
struct SystemAlbedoData
{
    uint8_t m_Reserved[16];
    const AlbedoBuffer* m_AlbedoBuffer;
    const EmissiveBuffer* m_EmissiveBuffer;
    int32_t m_Value0;
    int32_t m_Value1;
};
} // namespace gikit::Enlighten
