/*
 * Notes each captured camera frame in its record and then points the engine's texture at the
 * native one.
 */
#include "Runtime/Audio/Video/CameraFrames.h"

#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"

namespace
{
constexpr int kTextureDimension2D = 2;
} // namespace

void ReportCameraFrame(uint64_t nativeTexture, void* record)
{
    auto* camera = static_cast<CameraTextureRecord*>(record);
    if (camera == nullptr)
        return;
    camera->nativeTexture = nativeTexture;
    camera->newFrame = true;
    ++camera->frameCount;
    // The frame is counted even when nothing can be bound: either texture may be 0, or there may
    // be no device yet.
    if (camera->texture != 0 && nativeTexture != 0 && IsGfxDevice())
        GetGfxDevice().RegisterNativeTexture(camera->texture,
                                             reinterpret_cast<void*>(static_cast<uintptr_t>(nativeTexture)),
                                             kTextureDimension2D);
}
