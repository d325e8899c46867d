/*
 * Turns material colour edits into kit input for one GI system. A colour change goes into the
 * system's dynamic material workspace, and the emission image is then converted through that
 * workspace into the emissive buffer. A separate step applies the workspace to both buffers and
 * queues them on the update manager, so a colour change reaches the kit only once that step has
 * run as well.
 */
#include "Runtime/Lighting/GI/GIAlbedoInputs.h"

#include "Platform/GIKit/GIAlbedo.h"
#include "Platform/GIKit/GeoMemory.h"
#include "Runtime/Lighting/GI/GISystemSync.h"
#include "Runtime/Lighting/GI/RadiosityData.h"

using namespace gikit;
using namespace gikit::Enlighten;

namespace
{
// The emission image converted into the emissive buffer again.
bool ConvertEmission(RadiosityData& data, int width, int height)
{
    // Four bytes a texel and no row padding, so a 64 texel wide image has rows of 256 bytes.
    const InputTextureDesc texture{data.GetEmissionTextureData(), width, height, width * 4,
                                   kTextureFormatEmissionRGBA8};
    return ConvertEmissionTexture(texture, data.GetDynamicMaterialWorkspace(),
                                  data.m_AlbedoWorkspaceMaterialData, data.GetEmissiveBuffer());
}
} // namespace

bool ApplyGIMaterialColour(RadiosityData& data, const Hash128& materialGuid, const ColorRGBAf& colour)
{
    DynamicMaterialWorkspace* workspace = data.GetDynamicMaterialWorkspace();
    const gikit::ClusterAlbedoWorkspaceMaterialData* materialData = data.m_AlbedoWorkspaceMaterialData;
    if (workspace == nullptr || data.GetEmissionTextureData() == nullptr ||
        data.GetEmissiveBuffer() == nullptr || materialData == nullptr)
        return false;
    const float linear[4] = {GammaToLinearSpace(colour.r), GammaToLinearSpace(colour.g),
                             GammaToLinearSpace(colour.b), colour.a};
    const size_t lookupSize = CalcMaterialGuidsLookupSize(materialData);
    void* lookup = gikit::Geo::GeoAlignedMalloc(lookupSize, 16, "GI material lookup");
    const gikit::Guid allOnes{{~0ull, ~0ull}};
    const gikit::Guid material = ToGuid(materialGuid);
    // The call with a null colour comes first, and the linear colour is written only if it
    // succeeds. Both calls share the scratch lookup, which is freed before any result is tested,
    // so a refusal does not leak it.
    const bool found = SetMaterialEmissiveColour(workspace, materialData, material, allOnes, allOnes, lookup,
                                                 lookupSize, nullptr);
    const bool set = found && SetMaterialEmissiveColour(workspace, materialData, material, allOnes, allOnes,
                                                        lookup, lookupSize, linear);
    gikit::Geo::GeoAlignedFree(lookup);
    int width = 0;
    int height = 0;
    if (!set || !GetAlbedoSize(data.m_RadSystemCore, &width, &height))
        return false;
    return ConvertEmission(data, width, height);
}

bool IssueGIAlbedoUpdate(RadiosityData* data, const Hash128& systemGuid,
                         MultithreadCpuUpdateManager* updateManager)
{
    if (data == nullptr || updateManager == nullptr)
        return false;
    AlbedoBuffer* albedo = data->GetAlbedoBuffer();
    EmissiveBuffer* emissive = data->GetEmissiveBuffer();
    DynamicMaterialWorkspace* workspace = data->GetDynamicMaterialWorkspace();
    if (albedo == nullptr || emissive == nullptr || workspace == nullptr ||
        data->m_AlbedoWorkspaceMaterialData == nullptr)
        return false;
    // Both buffers are brought up to date before the command that carries their pointers is
    // queued. If the emissive step fails, the albedo step has already run but nothing is queued.
    if (!ApplyDynamicMaterialToAlbedo(workspace, albedo) ||
        !ApplyDynamicMaterialToEmissive(workspace, emissive))
        return false;
    return updateManager->EnqueueSetSystemAlbedo(ToGuid(systemGuid),
                                                 SystemAlbedoData{{}, albedo, emissive, 0, 1});
}
