#pragma once

#include <cstdint>

#include "Classes/Orvex/DisplaySurface.h"
#include "Platform/Metal/Metal.h"

// A display's surface under Metal: the view's layer, the drawable taken from
// it each frame, and textures of the launch device: an offscreen target when
// the engine renders at another size (or into a CPU-readable buffer), a
// multisampled colour texture, and depth and stencil textures.
struct OrvexDisplaySurfaceMTL : OrvexDisplaySurfaceBase
{
    mtl::CAMetalLayer* layer;
    mtl::Device* device;
    mtl::CommandQueueRef commandQueue;
    mtl::DrawableRef drawable;
    mtl::TextureRef systemColorRB;
    mtl::TextureRef targetColorRT;
    mtl::TextureRef targetAAColorRT;
    mtl::TextureRef depthRB;
    mtl::TextureRef stencilRB;
    uint32_t colorFormat;
    uint32_t reserved;
};

// initRendering's part: the layer, the launch device and a command queue of it.
void InitSurfaceObjectsMTL(OrvexDisplaySurfaceMTL* surface, mtl::CAMetalLayer* layer);
void ReleaseSurfaceObjectsMTL(OrvexDisplaySurfaceMTL* surface);
bool HasSystemSurfaceMTL(const OrvexDisplaySurfaceMTL* surface);

// Sets msaaSupported under Metal.
void InitRenderingMTL();
void CreateSystemRenderingSurfaceMTL(OrvexDisplaySurfaceMTL* surface);
void DestroySystemRenderingSurfaceMTL(OrvexDisplaySurfaceMTL* surface);
void CreateRenderingSurfaceMTL(OrvexDisplaySurfaceMTL* surface);
void DestroyRenderingSurfaceMTL(OrvexDisplaySurfaceMTL* surface);
void CreateSharedDepthbufferMTL(OrvexDisplaySurfaceMTL* surface);
void DestroySharedDepthbufferMTL(OrvexDisplaySurfaceMTL* surface);
void UpdateEngineSurfacesMTL(OrvexDisplaySurfaceMTL* surface);
void DestroyEngineSurfacesMTL(OrvexDisplaySurfaceMTL* surface);
void StartFrameRenderingMTL(OrvexDisplaySurfaceMTL* surface);
void EndFrameRenderingMTL(OrvexDisplaySurfaceMTL* surface);
void PreparePresentMTL(OrvexDisplaySurfaceMTL* surface);
void PresentMTL(OrvexDisplaySurfaceMTL* surface);

// The frame's command buffer: the Metal device's when it is the engine's
// device, otherwise one of the main display's queue (made on first use); and
// its commit at the end of the frame.
mtl::CommandBufferRef EntryGetCurrentCommandBuffer();
void EntryCommitFrame();

// Points the Metal device at this layer: its initialisation and screen size,
// the launch device, the main display's command queue and surfaces, and the
// present callback.
void InstallMetalLayerHooks();
