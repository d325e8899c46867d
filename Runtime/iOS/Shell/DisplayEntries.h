#pragma once

#include <cstdint>

#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

// The core's entries for the shell's display surfaces: wrapping the
// display's own buffers as render surfaces, its framebuffers, the copy of a
// target onto the screen, detaching cameras from a display that goes away,
// and the main display's surfaces as the back buffer. Without a graphics
// device they do nothing and answer null. Main thread only.

// Whether the GL device (else the current GL context) reports the extension.
bool IsGLExtensionSupported(const char* name);
// Kind 0 the draw framebuffer, 1 the read framebuffer.
void BindGLESFramebuffer(int kind, uint32_t framebuffer);
RenderSurfaceBase* CreateGLESSurface(RenderSurfaceBase* existing, bool color, uint32_t texture,
                                     uint32_t renderbuffer, uint32_t format, const DisplaySurfaceDesc& desc);
RenderSurfaceBase* CreateDummySurface(RenderSurfaceBase* existing, bool color,
                                      const DisplaySurfaceDesc& desc);
void SetGLESSurfaceFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer);
// The display is about to delete one of its framebuffers.
void EntryForgetSurfaceFramebuffer(uint32_t framebuffer);
void EntryDestroySurface(RenderSurfaceBase* surface);
// Puts the display's rendered target onto its screen surfaces, scaled to
// fit: Metal through the device's final blit; OpenGL ES copies a target of
// the screen's size and draws a smaller one through the screen manager's
// lower-resolution blit texture.
void BlitLowResolutionSurface(RenderSurfaceBase* source, RenderSurfaceBase* systemColor,
                              RenderSurfaceBase* systemDepth);
// Every camera rendering into either surface renders to the back buffer
// again, then the listeners hear of the pair; under OpenGL ES the GPU
// finishes its work first.
void DetachCamerasFromSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The main display's surfaces become the back buffer and render target; the
// screen manager takes their size as the rendering size.
void EntrySetMainDisplaySurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void FinishGpuWork();
// The frame's back buffer: the main display's surfaces (nothing when null).
void EntryBeginFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth);

// What renders into display surfaces (the cameras) hears of surfaces going
// away through these listeners, called in registration order.
typedef void (*SurfaceDetachListener)(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void AddSurfaceDetachListener(SurfaceDetachListener listener);
void RemoveSurfaceDetachListener(SurfaceDetachListener listener);

// Metal display surfaces (textures are the Metal stand-in's objects).
RenderSurfaceBase* CreateMetalColorSurface(RenderSurfaceBase* existing, void* texture, void* resolve,
                                           const DisplaySurfaceDesc& desc);
RenderSurfaceBase* CreateMetalDepthSurface(RenderSurfaceBase* existing, void* depth, void* stencil,
                                           const DisplaySurfaceDesc& desc);
// Makes the pair the active render target.
void EntrySetRenderTargetMTL(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The same under OpenGL ES: what a screenshot reads back from.
void EntrySetRenderTarget(RenderSurfaceBase* color, RenderSurfaceBase* depth);

// The shell's present step asks whether a script requested a screenshot and,
// with the requested frame as render target, captures it (the screenshot
// module's IsScreenshotRequested and CaptureScreenshotIfRequested).
bool EntryIsScreenshotRequested();
void EntryCaptureScreenshot();
