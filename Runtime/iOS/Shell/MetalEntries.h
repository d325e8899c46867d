#pragma once

#include "Platform/Metal/Metal.h"

class GfxDeviceMetal;
struct RenderSurfaceBase;

// The core's Metal entries for the shell: the frame's begin and end on the
// Metal device's command buffer and the final blit of a lower-resolution
// target onto the drawable. Each does nothing (or answers null) unless the
// Metal device is the engine's device. Main thread only.

// The Metal device when it is the engine's real device, else null.
GfxDeviceMetal* GetDisplayDeviceMetal();
// The frame starts: a command buffer, the pair as back buffer and render
// target, the frame counted.
void BeginMetalFrameRendering(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The command buffer being recorded (made when none is), or null.
mtl::CommandBufferRef GetMetalFrameCommandBuffer();
// The frame's command buffer leaves the device and is committed; false when
// there was none.
bool CommitMetalFrame();
// Draws the source, scaled to fit, over the system colour surface through the
// screen manager's lower-resolution blit texture.
void BlitLowResolutionSurfaceMetal(RenderSurfaceBase* source, RenderSurfaceBase* systemColor,
                                   RenderSurfaceBase* systemDepth);
