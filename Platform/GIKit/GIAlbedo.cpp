/*
 * Fills albedo and emissive buffers texel by texel from RGBA images and lets a colour stored in
 * the material workspace replace the emission. Buffers and workspace are each a header directly
 * followed by their texel or cluster data, which is why the code reaches that data by stepping one
 * object past the header. A colour set through SetMaterialEmissiveColour stays in the workspace
 * and takes effect when an emission image is converted or the workspace is applied to an emissive
 * buffer. Arguments are checked before anything is written, so a call that returns false leaves
 * its buffers as they were.
 */
#include "Platform/GIKit/GIAlbedo.h"

#include <cstring>

namespace gikit::Enlighten
{
namespace
{
float* ClusterColours(DynamicMaterialWorkspace* workspace)
{
    return reinterpret_cast<float*>(workspace + 1);
}
const float* ClusterColours(const DynamicMaterialWorkspace* workspace)
{
    return reinterpret_cast<const float*>(workspace + 1);
}
float* EmissiveColours(EmissiveBuffer* emissive)
{
    return reinterpret_cast<float*>(emissive + 1);
}

// The image covers `count` texels in rows of at least 4 x width bytes.
bool ImageCovers(const InputTextureDesc& texture, uint32_t count)
{
    // The product is taken in 64 bits so that large dimensions cannot wrap and pass as a small
    // image.
    return texture.m_Pixels != nullptr && texture.m_Width > 0 && texture.m_Height > 0 &&
           texture.m_RowBytes >= texture.m_Width * 4 &&
           uint64_t(texture.m_Width) * uint64_t(texture.m_Height) >= count;
}

const uint8_t* Pixel(const InputTextureDesc& texture, uint32_t texel)
{
    // Rows may carry padding, so the row step is m_RowBytes and not 4 x width. With width 4 and 20
    // bytes a row, texel 6 is x = 2, y = 1, at byte 20 + 8 = 28. The width must be above zero,
    // which ImageCovers has established for the callers here.
    const uint32_t x = texel % uint32_t(texture.m_Width);
    const uint32_t y = texel / uint32_t(texture.m_Width);
    return texture.m_Pixels + size_t(y) * size_t(texture.m_RowBytes) + size_t(x) * 4;
}

bool IsAllOnes(const Guid& guid)
{
    return guid.m_Words[0] == ~0ull && guid.m_Words[1] == ~0ull;
}
} // namespace

bool GetAlbedoSize(const RadSystemCore* core, int* width, int* height)
{
    return GetTextureSize(core, kOutputIrradiance, width, height);
}

bool ConvertAlbedoTexture(const InputTextureDesc& texture, DynamicMaterialWorkspace* workspace,
                          const ClusterAlbedoWorkspaceMaterialData* materialData, AlbedoBuffer* albedo)
{
    if (workspace == nullptr || materialData == nullptr || albedo == nullptr ||
        texture.m_Format != kTextureFormatRGBA8 || !ImageCovers(texture, albedo->m_Count))
        return false;
    uint8_t* texels = reinterpret_cast<uint8_t*>(albedo + 1);
    // The buffer's texels are packed without row padding, four bytes each, so one running index
    // serves the whole image.
    for (uint32_t i = 0; i < albedo->m_Count; ++i)
        std::memcpy(texels + size_t(i) * 4, Pixel(texture, i), 4);
    return true;
}

bool ConvertEmissionTexture(const InputTextureDesc& texture, DynamicMaterialWorkspace* workspace,
                            const ClusterAlbedoWorkspaceMaterialData* materialData, EmissiveBuffer* emissive)
{
    if (workspace == nullptr || materialData == nullptr || emissive == nullptr ||
        texture.m_Format != kTextureFormatEmissionRGBA8 || !ImageCovers(texture, emissive->m_Count))
        return false;
    float* colours = EmissiveColours(emissive);
    for (uint32_t i = 0; i < emissive->m_Count; ++i)
    {
        const uint8_t* pixel = Pixel(texture, i);
        // All four channels are scaled, alpha included: byte 51 becomes 0.2 and 255 becomes 1.
        for (int c = 0; c < 4; ++c)
            colours[size_t(i) * 4 + size_t(c)] = float(pixel[c]) / 255.0f;
    }
    // This has to follow the loop, since a material colour overwrites what the image just
    // supplied. Without one the call returns true and the image's emission stays.
    return ApplyDynamicMaterialToEmissive(workspace, emissive);
}

size_t CalcMaterialGuidsLookupSize(const ClusterAlbedoWorkspaceMaterialData* materialData)
{
    // Room for the two GUIDs that SetMaterialEmissiveColour stores. A workspace size of zero is
    // taken to mean there is no usable material data.
    return CalcDynamicMaterialWorkspaceSize(materialData) != 0 ? sizeof(Guid) * 2 : 0;
}

bool SetMaterialEmissiveColour(DynamicMaterialWorkspace* workspace,
                               const ClusterAlbedoWorkspaceMaterialData* materialData, const Guid& material,
                               const Guid& mask0, const Guid& mask1, void* lookup, size_t lookupSize,
                               const float* linearColour)
{
    // The separate test for a zero lookupSize matters when the required size is itself 0: the
    // comparison alone would let an empty lookup through to the copy below.
    if (workspace == nullptr || materialData == nullptr || lookup == nullptr ||
        lookupSize < CalcMaterialGuidsLookupSize(materialData) || lookupSize == 0 ||
        (material.m_Words[0] == 0 && material.m_Words[1] == 0))
        return false;
    // The lookup keeps the material found and the clusters selected.
    Guid found[2] = {material, IsAllOnes(mask0) && IsAllOnes(mask1) ? mask0 : Guid{{0, 0}}};
    std::memcpy(lookup, found, sizeof(found));
    // A pure lookup ends here with the workspace untouched, so true does not mean that a colour is
    // set.
    if (linearColour == nullptr)
        return true;
    float* colours = ClusterColours(workspace);
    // Four floats are read from linearColour for each cluster, so the caller must supply all four
    // channels.
    for (uint32_t i = 0; i < workspace->m_Count; ++i)
        std::memcpy(colours + size_t(i) * 4, linearColour, 4 * sizeof(float));
    // HasMaterialColour tests this mark; until it is set, the cluster colours are not used as
    // emission.
    workspace->m_Reserved[0] = 1;
    return true;
}

bool HasMaterialColour(const DynamicMaterialWorkspace* workspace)
{
    // The count is part of the test because the emissive pass reads the first cluster's colour,
    // which does not exist in a workspace with no clusters.
    return workspace != nullptr && workspace->m_Reserved[0] != 0 && workspace->m_Count > 0;
}

bool ApplyDynamicMaterialToAlbedo(const DynamicMaterialWorkspace* workspace, AlbedoBuffer* albedo)
{
    // Material colours of the stand-in are emission only: the albedo stays.
    return workspace != nullptr && albedo != nullptr;
}

bool ApplyDynamicMaterialToEmissive(const DynamicMaterialWorkspace* workspace, EmissiveBuffer* emissive)
{
    if (workspace == nullptr || emissive == nullptr)
        return false;
    if (!HasMaterialColour(workspace))
        return true;
    // The first entry can stand for the whole workspace because setting a colour writes the same
    // value to every cluster.
    const float* colour = ClusterColours(workspace);
    float* colours = EmissiveColours(emissive);
    for (uint32_t i = 0; i < emissive->m_Count; ++i)
        std::memcpy(colours + size_t(i) * 4, colour, 4 * sizeof(float));
    return true;
}
} // namespace gikit::Enlighten
