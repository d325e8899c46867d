#pragma once

#include <cstdint>

#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class GfxDeviceGLES;

// What the display needs of the OpenGL ES device beyond the display-surface
// operations of the device interface (GfxDeviceGLES overrides them). Main
// thread (the device's owner).

// The OpenGL ES device behind the current device, or null.
GfxDeviceGLES* GetDisplayDeviceGLES();

// Forgets a display framebuffer the display is about to delete.
void ForgetDisplayFramebufferGLES(uint32_t framebuffer);
// The display's colour and depth surfaces rendered through `framebuffer`
// become the device's back buffer.
void UseDisplayBackBufferGLES(GfxDeviceGLES& device, RenderSurfaceBase* color, RenderSurfaceBase* depth);
bool HasExtensionGLES(GfxDeviceGLES& device, const char* name);
