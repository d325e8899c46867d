/*
 * Holds the API-neutral part of surface handling: what the graphics context can do, which buffers
 * a change of parameters forces to be rebuilt, and how those parameters are written into the
 * surface record.
 */
#include "Classes/Orvex/DisplaySurface.h"

DisplayCapabilities& GetDisplayCapabilities()
{
    // One shared object, returned by reference so that a caller can fill it in and later callers
    // see the result.
    static DisplayCapabilities capabilities;
    return capabilities;
}

DisplayCapabilities CapabilitiesForGLES(int api, bool discardExtension, bool multisampleExtension,
                                        bool packedDepthStencilExtension)
{
    DisplayCapabilities caps;
    if (api >= 3)
    {
        caps.msaaSupported = caps.discardSupported = caps.packedDepthStencilSupported = true;
        return caps;
    }
    caps.discardSupported = discardExtension;
    // Below version 3, multisampling needs both extensions: with multisample but no discard, MSAA
    // is reported as unsupported.
    caps.msaaSupported = multisampleExtension && discardExtension;
    caps.packedDepthStencilSupported = packedDepthStencilExtension;
    return caps;
}

SurfaceRebuild DecideSurfaceRebuild(const OrvexDisplaySurfaceBase& surface,
                                    const RenderingSurfaceParams& params, double screenW, double screenH,
                                    bool msaaSupported)
{
    SurfaceRebuild rebuild{};
    rebuild.systemSizeChanged =
        static_cast<double>(surface.systemW) != screenW || static_cast<double>(surface.systemH) != screenH;
    // Without support the record holds 0 samples, so a request for 4 would otherwise look like a
    // change on each call.
    const bool msaaChanged = msaaSupported && surface.msaaSamples != params.msaaSampleCount;
    // A size of zero or less means "as large as the screen". With a 1920x1080 screen and a
    // 1280x720 target, asking for 1280x720 changes nothing, while asking for -1 counts as a
    // change.
    const bool sizeChanged =
        (params.renderW > 0 && static_cast<uint32_t>(params.renderW) != surface.targetW) ||
        (params.renderH > 0 && static_cast<uint32_t>(params.renderH) != surface.targetH) ||
        (params.renderW <= 0 && surface.targetW != surface.systemW) ||
        (params.renderH <= 0 && surface.targetH != surface.systemH) || rebuild.systemSizeChanged;
    if (sizeChanged)
    {
        rebuild.recreateTarget = rebuild.recreateDepth = true;
        return rebuild;
    }
    rebuild.recreateTarget = msaaChanged || surface.useCVTextureCache != params.useCVTextureCache;
    rebuild.recreateDepth = msaaChanged || surface.disableDepthAndStencil != params.disableDepthAndStencil;
    return rebuild;
}

void ApplySurfaceParams(OrvexDisplaySurfaceBase& surface, const RenderingSurfaceParams& params,
                        double screenW, double screenH, bool msaaSupported)
{
    surface.disableDepthAndStencil = params.disableDepthAndStencil;
    surface.systemW = static_cast<uint32_t>(screenW);
    surface.systemH = static_cast<uint32_t>(screenH);
    // Relies on the system size stored just above, which the target takes over when no size is
    // requested.
    surface.targetW = params.renderW > 0 ? static_cast<uint32_t>(params.renderW) : surface.systemW;
    surface.targetH = params.renderH > 0 ? static_cast<uint32_t>(params.renderH) : surface.systemH;
    surface.msaaSamples = msaaSupported ? params.msaaSampleCount : 0;
    surface.useCVTextureCache = params.useCVTextureCache;
    surface.srgb = params.srgb;
}
