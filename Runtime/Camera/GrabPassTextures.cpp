/*
 * Connects the shader system's grab passes to the current camera and the pool of temporary render
 * textures. InstallGrabPassServices fills a shared table with pointers to the local functions
 * here, through which a grab can ask for its size, take a buffer, copy pixels into it and publish
 * it on a property sheet. Textures cross that table as untyped pointers and are cast back to
 * RenderTexture here. Both installing and removing deal with the grab textures still held before
 * they touch the table.
 */
#include "Runtime/Camera/GrabPassTextures.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Gfx/GfxDevice/RectIntUtility.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
// Returns false without a current camera and leaves the three outputs unwritten. An active render
// texture decides the size even when the camera's rectangle differs; HDR comes from the camera in
// both cases.
bool GrabTarget(float& width, float& height, bool& hdr)
{
    Camera* camera = GetCameraRenderRegistry().GetCurrentCamera();
    if (camera == nullptr)
        return false;
    if (RenderTexture* active = RenderTexture::GetActive())
    {
        width = static_cast<float>(active->GetWidth());
        height = static_cast<float>(active->GetHeight());
    }
    else
    {
        const Rectf pixels = camera->GetPixelRect();
        width = pixels.width;
        height = pixels.height;
    }
    hdr = camera->GetIsHDRActiveForRender();
    return true;
}

void* GetTempBuffer(int width, int height, int depth, int format, int antiAliasing)
{
    RenderBufferManager* manager = GetRenderBufferManagerPtr();
    return manager != nullptr ? manager->GetTempBuffer(width, height, depth, format, 0, 0, antiAliasing)
                              : nullptr;
}

// Once the manager is gone this does nothing, so a late release is harmless.
void ReleaseTempBuffer(void* texture)
{
    if (RenderBufferManager* manager = GetRenderBufferManagerPtr())
        manager->ReleaseTempBuffer(static_cast<RenderTexture*>(texture));
}

void SetTextureName(void* texture, const char* name)
{
    static_cast<RenderTexture*>(texture)->SetName(name);
}

void GrabPixels(void* texture)
{
    Camera* camera = GetCameraRenderRegistry().GetCurrentCamera();
    if (camera == nullptr)
        return;
    RenderTexture* target = static_cast<RenderTexture*>(texture);
    // Rounded to whole pixels first, since the device adjustment works in place on an integer
    // rectangle.
    RectInt rect = RoundRectToRectInt(camera->GetPixelRect());
    AdjustDeviceRect(rect);
    target->GrabPixels(rect.x, rect.y, rect.width, rect.height);
    Texture::SetUVVerticalFlip(target, false);
}

void SetFilterMode(void* texture, int mode)
{
    static_cast<RenderTexture*>(texture)->SetFilterMode(mode);
}

void PublishTexture(ShaderPropertySheet& sheet, int32_t nameID, void* texture, const float scale[2],
                    const float offset[2])
{
    sheet.SetTextureWithScaleAndOffset(nameID, static_cast<RenderTexture*>(texture), scale, offset);
}
} // namespace

void InstallGrabPassServices()
{
    Tintforge::PassApplyServices& services = Tintforge::GetPassApplyServices();
    // Whatever an earlier pool handed out is gone with it.
    Tintforge::ResetGrabTextures();
    services.grabTarget = &GrabTarget;
    services.getTempBuffer = &GetTempBuffer;
    services.releaseTempBuffer = &ReleaseTempBuffer;
    services.setTextureName = &SetTextureName;
    services.grabPixels = &GrabPixels;
    services.setFilterMode = &SetFilterMode;
    services.publishTexture = &PublishTexture;
}

void RemoveGrabPassServices()
{
    // Runs while the table is still filled, so that releaseTempBuffer can be reached for the
    // textures being given back.
    Tintforge::ReleaseGrabTextures();
    Tintforge::PassApplyServices& services = Tintforge::GetPassApplyServices();
    services.grabTarget = nullptr;
    services.getTempBuffer = nullptr;
    services.releaseTempBuffer = nullptr;
    services.setTextureName = nullptr;
    services.grabPixels = nullptr;
    services.setFilterMode = nullptr;
    services.publishTexture = nullptr;
}
