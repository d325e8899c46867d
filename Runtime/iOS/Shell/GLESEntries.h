#pragma once

#include <optional>

#include "Runtime/Gfx/GLES/Programs/BlitProgramGLES.h"

struct RenderSurfaceBase;

// The core's OpenGL ES entries for the shell's present: the blit state with
// its program (opaque variant: the screen gets alpha 1) and the final blit of
// a lower-resolution target onto the screen's surfaces. They do nothing (or
// answer null) unless the OpenGL ES device is the engine's real device. They
// run where the device presents: the main thread, or the render thread when
// the device is threaded.

struct GLESBlitState
{
    // Empty until the first blit builds it on the device's context.
    std::optional<BlitProgramGLES> program;
};

// The blit state with its program built; null without the GL device.
GLESBlitState* GetGLESBlitState();
// Deletes the program and its buffers (the device's context is current).
void ReleaseGLESBlitState();
// Forgets the program without GL calls: a new device starts on a new
// context, and the old names and state objects are not its own.
void ClearGLESBlitState();

// Draws the source, scaled with the source texture's own filtering, over the
// system colour surface through the screen manager's lower-resolution blit
// texture; the screen is cleared to transparent black first.
void BlitLowResolutionSurfaceGLES(RenderSurfaceBase* source, RenderSurfaceBase* systemColor,
                                  RenderSurfaceBase* systemDepth);
