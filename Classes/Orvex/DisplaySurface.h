#pragma once

#include <cstdint>

struct RenderSurfaceBase;

// The head of every display's surface record; the API-specific records
// (OrvexDisplaySurfaceGLES, OrvexDisplaySurfaceMTL) begin with it. Records
// are made zero-filled by DisplayConnection::initRendering and freed by the
// connection; the render surfaces they point to belong to the core.
struct OrvexDisplaySurfaceBase
{
    RenderSurfaceBase* engineColorBuffer;
    RenderSurfaceBase* engineDepthBuffer;
    // Set only while the engine renders into a separate target.
    RenderSurfaceBase* systemColorBuffer;
    RenderSurfaceBase* systemDepthBuffer;
    void* cvTextureCache;
    void* cvTextureCacheTexture;
    void* cvPixelBuffer;
    uint32_t targetW, targetH;
    uint32_t systemW, systemH;
    // 0 or 1: none.
    int32_t msaaSamples;
    int32_t useCVTextureCache;
    int32_t srgb;
    int32_t disableDepthAndStencil;
    // Pending screenshots are captured from this surface (main display only).
    int32_t allowScreenshot;
    // apiOpenGLES2, apiOpenGLES3 or apiMetal: which record follows.
    int32_t api;
};

// A rendering-surface request; a size of 0 or less stands for the screen's.
struct RenderingSurfaceParams
{
    int32_t msaaSampleCount;
    int32_t renderW;
    int32_t renderH;
    int32_t srgb;
    int32_t disableDepthAndStencil;
    int32_t useCVTextureCache;
};

// Capabilities the graphics set-up found, process-wide (main thread).
struct DisplayCapabilities
{
    bool msaaSupported = false;
    bool discardSupported = false;
    bool packedDepthStencilSupported = false;
};
DisplayCapabilities& GetDisplayCapabilities();
// The OpenGL ES capabilities from the API and the extensions reported: all
// on OpenGL ES 3. On OpenGL ES 2 multisampling also needs the discard
// extension (its storage call is made only with it), else it counts as
// unavailable so that no buffer is left without storage.
DisplayCapabilities CapabilitiesForGLES(int api, bool discardExtension, bool multisampleExtension,
                                        bool packedDepthStencilExtension);

// What recreateSurface: rebuilds for a request, from the record's old values
// and the new screen size in pixels.
struct SurfaceRebuild
{
    bool recreateTarget;
    bool recreateDepth;
    bool systemSizeChanged;
};
SurfaceRebuild DecideSurfaceRebuild(const OrvexDisplaySurfaceBase& surface,
                                    const RenderingSurfaceParams& params, double screenW, double screenH,
                                    bool msaaSupported);
// Stores the request into the record (screen size truncated to pixels).
void ApplySurfaceParams(OrvexDisplaySurfaceBase& surface, const RenderingSurfaceParams& params,
                        double screenW, double screenH, bool msaaSupported);
