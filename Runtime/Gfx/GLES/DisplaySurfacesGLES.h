#pragma once

#include <cstdint>

#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class GfxDeviceGLES;

// The OpenGL ES device's side of display surfaces: the screen's renderbuffer,
// the display's target texture and depth renderbuffer wrapped as render
// surfaces, the display's framebuffers made known to the render-target
// cache, and the copy of a target onto the screen. The GL objects stay the
// display's. Main thread (the device's owner).

// The OpenGL ES device behind the current device, or null.
GfxDeviceGLES* GetDisplayDeviceGLES();

RenderSurfaceBase* WrapDisplaySurfaceGLES(GfxDeviceGLES& device, RenderSurfaceBase* existing, bool color,
                                          uint32_t texture, uint32_t renderbuffer, uint32_t format,
                                          const DisplaySurfaceDesc& desc);
RenderSurfaceBase* UpdateDummyDisplaySurfaceGLES(GfxDeviceGLES& device, RenderSurfaceBase* existing, bool color,
                                                 const DisplaySurfaceDesc& desc);
void DestroyDisplaySurfaceGLES(GfxDeviceGLES& device, RenderSurfaceBase* surface);
void RegisterDisplayFramebufferGLES(GfxDeviceGLES& device, RenderSurfaceBase* color, RenderSurfaceBase* depth,
                                    uint32_t framebuffer);
// Forgets a display framebuffer the display is about to delete.
void ForgetDisplayFramebufferGLES(uint32_t framebuffer);
void BindDisplayFramebufferGLES(GfxDeviceGLES& device, int kind, uint32_t framebuffer);
// Copies the source surface, scaled with linear filtering, onto the screen
// framebuffer registered for the system colour surface.
void BlitToDisplaySurfaceGLES(GfxDeviceGLES& device, RenderSurfaceBase* source, RenderSurfaceBase* color,
                              RenderSurfaceBase* depth);
// The display's colour and depth surfaces rendered through `framebuffer`
// become the device's back buffer.
void UseDisplayBackBufferGLES(GfxDeviceGLES& device, RenderSurfaceBase* color, RenderSurfaceBase* depth);
bool HasExtensionGLES(GfxDeviceGLES& device, const char* name);
