#pragma once

#include <cstdint>

struct RenderSurfaceBase;

// A texture that cameras and effects render into.
class RenderTexture
{
public:
    // Makes the texture's surfaces the device's render targets; with no
    // texture, the device's back buffer. Does nothing without a device.
    static void SetActive(RenderTexture* texture, int mipLevel, int cubemapFace, uint32_t flags);
    // The render texture that owns the device's active colour (else depth)
    // surface; none for the back buffer.
    static RenderTexture* GetActive();

    // From render surface records to the render texture that owns them; made
    // with the device.
    static void InitializeSurfaceMap();
    static void CleanupSurfaceMap();
    static bool IsSurfaceMapInitialized();
    static RenderTexture* FindBySurface(const RenderSurfaceBase* surface);
};
