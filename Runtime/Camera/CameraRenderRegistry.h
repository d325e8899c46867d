#pragma once

#include <cstddef>
#include <vector>

#include "Runtime/Objects/Transform/RectTransform.h"

struct RenderSurfaceBase;
class RenderTexture;

// What render textures need of the cameras: the camera that is rendering now
// (its pixel rectangle becomes the viewport when the back buffer is bound)
// and every registered camera's chance to drop a target surface that is being
// released. Cameras register through the Camera interface below.
//
// Threading: main thread only.
class CameraRenderRegistry
{
public:
    // A registered camera.
    class Camera
    {
    public:
        virtual ~Camera() = default;
        // The camera's viewport rectangle in pixels.
        virtual Rectf GetPixelRect() const = 0;
        // Set between the start and the end of the camera's render call.
        virtual bool IsRendering() const = 0;
        // A render surface (of the texture, which may be null) is going away.
        virtual void OnRenderSurfaceReleased(RenderSurfaceBase* surface, RenderTexture* texture) = 0;
    };

    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    size_t GetCameraCount() const { return m_Cameras.size(); }
    // The current camera (null when none); removed cameras stop being current.
    void SetCurrentCamera(Camera* camera) { m_Current = camera; }
    Camera* GetCurrentCamera() const { return m_Current; }

    // Tells every registered camera that the surface is being released.
    void OnRenderSurfaceReleased(RenderSurfaceBase* surface, RenderTexture* texture);

private:
    std::vector<Camera*> m_Cameras;
    Camera* m_Current = nullptr;
};

CameraRenderRegistry& GetCameraRenderRegistry();
