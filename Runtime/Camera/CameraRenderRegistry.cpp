#include "Runtime/Camera/CameraRenderRegistry.h"

#include <algorithm>

void CameraRenderRegistry::AddCamera(Camera* camera)
{
    if (camera != nullptr && std::find(m_Cameras.begin(), m_Cameras.end(), camera) == m_Cameras.end())
        m_Cameras.push_back(camera);
}

void CameraRenderRegistry::RemoveCamera(Camera* camera)
{
    m_Cameras.erase(std::remove(m_Cameras.begin(), m_Cameras.end(), camera), m_Cameras.end());
    if (m_Current == camera)
        m_Current = nullptr;
}

void CameraRenderRegistry::OnRenderSurfaceReleased(RenderSurfaceBase* surface, RenderTexture* texture)
{
    // A camera may unregister another while handling the event: walk a copy.
    const std::vector<Camera*> cameras = m_Cameras;
    for (Camera* camera : cameras)
        camera->OnRenderSurfaceReleased(surface, texture);
}

CameraRenderRegistry& GetCameraRenderRegistry()
{
    static CameraRenderRegistry s_Registry;
    return s_Registry;
}
