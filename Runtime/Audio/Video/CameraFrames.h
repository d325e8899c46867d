#pragma once

#include <cstdint>

#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

// The core's record of one camera's texture: the front end's capture hands
// every frame's native texture (a GL name or a Metal texture) to it.
struct CameraTextureRecord
{
    // The engine texture that shows the camera's image; 0 when none.
    TextureID texture = 0;
    // The native texture of the last frame, 0 before the first.
    uint64_t nativeTexture = 0;
    // Set by each frame; the user of the texture clears it.
    bool newFrame = false;
    uint64_t frameCount = 0;
};

// Stores the frame's native texture in `record` (a CameraTextureRecord), marks
// the new frame and, with a graphics device, makes the native texture the
// image of the record's engine texture. A null record is ignored.
void ReportCameraFrame(uint64_t nativeTexture, void* record);
