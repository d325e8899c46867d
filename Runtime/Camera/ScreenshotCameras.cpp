/*
 * Lets the screenshot module list cameras, read and replace their projections and put their
 * viewports back, through four hooks. Cameras cross this boundary as instance IDs and plain float
 * arrays, and each hook looks its camera up again, so one that no longer resolves is skipped.
 */
#include "Runtime/Camera/ScreenshotCameras.h"

#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Player/Screenshot/Screenshot.h"

namespace
{
Camera* CameraOf(int32_t instanceID)
{
    // The cast yields null for a null object and for one that is not a camera; callers test for
    // that.
    return dynamic_cast<Camera*>(InstanceIDToObject(instanceID, 0));
}

void CollectCameras(dynamic_array<ScreenshotCamera>& cameras)
{
    CameraRenderRegistry* registry = GetCameraRenderRegistryPtr();
    if (registry == nullptr)
        return;
    for (Camera* camera : registry->GetAllCameras())
    {
        const Rectf& rect = camera->GetNormalizedViewportRect();
        cameras.push_back(
            ScreenshotCamera{camera->GetInstanceID(), {rect.x, rect.y, rect.width, rect.height}});
    }
}

bool ResetProjection(int32_t instanceID, float projection[16], bool& orthographic, float& pixelWidth,
                     float& pixelHeight)
{
    Camera* camera = CameraOf(instanceID);
    // On false the output parameters are left unwritten, so the caller must not read them.
    if (camera == nullptr)
        return false;
    // The reset comes first so that the matrix copied out is the camera's own and not one set
    // earlier through SetProjection.
    camera->ResetProjectionMatrix();
    std::memcpy(projection, camera->GetProjectionMatrix().GetPtr(), sizeof(float) * 16);
    orthographic = camera->GetOrthographic();
    const Rectf pixels = camera->GetPixelRect();
    pixelWidth = pixels.width;
    pixelHeight = pixels.height;
    return true;
}

void SetProjection(int32_t instanceID, const float projection[16])
{
    if (Camera* camera = CameraOf(instanceID))
    {
        Matrix4x4f matrix;
        std::memcpy(matrix.GetPtr(), projection, sizeof(float) * 16);
        camera->SetProjectionMatrix(matrix);
    }
}

void RestoreViewport(int32_t instanceID, const float viewport[4])
{
    if (Camera* camera = CameraOf(instanceID))
    {
        camera->SetNormalizedViewportRect(Rectf(viewport[0], viewport[1], viewport[2], viewport[3]));
        // Drops the matrix that SetProjection put in place, after the viewport is back.
        camera->ResetProjectionMatrix();
    }
}
} // namespace

void InstallScreenshotCameraHooks()
{
    ScreenshotCameraHooks& hooks = GetScreenshotCameraHooks();
    hooks.collectCameras = &CollectCameras;
    hooks.resetProjection = &ResetProjection;
    hooks.setProjection = &SetProjection;
    hooks.restoreViewport = &RestoreViewport;
}

void RemoveScreenshotCameraHooks()
{
    ScreenshotCameraHooks& hooks = GetScreenshotCameraHooks();
    // collectCameras stands for the whole set: if it is still ours, all four hooks return to their
    // defaults together.
    if (hooks.collectCameras == &CollectCameras)
        hooks = ScreenshotCameraHooks();
}
