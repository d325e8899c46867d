#include "Runtime/Textures/RenderTexture/RenderTexture.h"

#include <cstring>
#include <google/dense_hash_map>

#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"

namespace
{
struct SurfacePointerHash
{
    size_t operator()(const RenderSurfaceBase* surface) const { return std::hash<const void*>()(surface); }
};

typedef std::pair<const RenderSurfaceBase* const, RenderTexture*> SurfaceEntry;
typedef google::dense_hash_map<const RenderSurfaceBase*, RenderTexture*, SurfacePointerHash,
                               std::equal_to<const RenderSurfaceBase*>, LabelledAllocator<SurfaceEntry, kMemSTL>>
    SurfaceMap;
SurfaceMap* s_SurfaceMap = nullptr;
} // namespace

void RenderTexture::SetActive(RenderTexture* texture, int mipLevel, int cubemapFace, uint32_t flags)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Only the back buffer can be made active until render textures own surfaces.
    (void)texture;
    RenderSurfaceSetup setup;
    std::memset(&setup, 0, sizeof(setup));
    setup.color[0] = device.GetBackBufferColorSurface();
    setup.depth = device.GetBackBufferDepthSurface();
    setup.colorCount = 1;
    setup.mipLevel = mipLevel;
    setup.cubemapFace = cubemapFace;
    setup.flags = flags;
    device.SetRenderTargets(setup);
}

RenderTexture* RenderTexture::GetActive() { return nullptr; }

void RenderTexture::InitializeSurfaceMap()
{
    if (s_SurfaceMap != nullptr)
        return;
    s_SurfaceMap = ORVEX_NEW(SurfaceMap, kMemRenderer)();
    s_SurfaceMap->set_empty_key(reinterpret_cast<const RenderSurfaceBase*>(intptr_t(-1)));
    s_SurfaceMap->set_deleted_key(reinterpret_cast<const RenderSurfaceBase*>(intptr_t(-2)));
}

void RenderTexture::CleanupSurfaceMap() { ORVEX_DELETE(s_SurfaceMap, kMemRenderer); }

bool RenderTexture::IsSurfaceMapInitialized() { return s_SurfaceMap != nullptr; }

RenderTexture* RenderTexture::FindBySurface(const RenderSurfaceBase* surface)
{
    if (s_SurfaceMap == nullptr)
        return nullptr;
    SurfaceMap::const_iterator it = s_SurfaceMap->find(surface);
    return it != s_SurfaceMap->end() ? it->second : nullptr;
}
