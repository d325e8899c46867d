#pragma once

#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/UI/tests/PixelScreenGLES.h"

#include <cstdint>
#include <vector>

// One frame of the canvas steps of the player loop on the screen, then its
// pixels: the canvases updated, then (when given) the scripts' step before
// the canvases render, then the overlay canvases drawn.
inline std::vector<uint8_t> DrawCanvasFrame(PixelScreenGLES& screen, void (*beforeRender)() = nullptr)
{
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    screen.Clear();
    const PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.CanvasUpdateAll();
    if (beforeRender != nullptr)
        beforeRender();
    hooks.CanvasWillRender();
    hooks.CanvasOverlayRender(0);
    std::vector<uint8_t> pixels = screen.Pixels();
    device.EndFrame();
    return pixels;
}
