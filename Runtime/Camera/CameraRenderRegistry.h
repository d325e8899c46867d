#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Foundation/Containers/FixedCallbackList.h"
#include "Runtime/Objects/BaseClasses/Behaviour.h"

struct RenderSurfaceBase;
struct RenderNodeQueue;
class Camera;
class RenderTexture;
class CullResults;

// Run for a camera rendering on demand (Camera.Render), after the player
// loop's canvas slots have placed the camera canvases and built the batches,
// before the camera culls; modules add what they draw into that camera.
typedef void (*SingleCameraRenderCallback)(Camera& camera);
FixedCallbackList<SingleCameraRenderCallback>& GetSingleCameraRenderCallbacks();

// Extra geometry for the render queues (the light-halo manager, for one).
class Renderable
{
public:
    virtual ~Renderable() = default;
    virtual void AddRenderNodes(RenderNodeQueue& queue, int sourceListIndex) = 0;
    virtual void Render(Camera& camera) = 0;
};

// Where a frame's rendering enters the cameras: the on- and off-screen camera
// lists (instance IDs sorted by depth, ties in add order), the current camera,
// the renderables by queue and the behaviours that get OnRenderObject. List
// changes asked for while a walk runs wait until it ends.
//
// Threading: main thread only.
class CameraRenderRegistry
{
public:
    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    void ApplyPendingChanges();

    Camera* GetCurrentCamera() const;
    void SetCurrentCamera(Camera* camera);

    void RegisterRenderable(Renderable* renderable, int32_t queue);
    void UnregisterRenderable(Renderable* renderable);
    const std::multimap<int32_t, Renderable*>& GetRenderables() const { return m_Renderables; }

    // The behaviours that want OnRenderObject; a behaviour links its node here
    // and unlinks it to leave.
    BehaviourList& GetOnRenderObjectBehaviours() { return m_OnRenderObjectBehaviours; }
    void InvokeOnRenderObject();
    // What calling one behaviour's OnRenderObject means; the scripting layer
    // installs it.
    typedef void (*RenderObjectCall)(Behaviour& behaviour);
    void SetRenderObjectCall(RenderObjectCall call) { m_RenderObjectCall = call; }

    void ClearCameraIntermediateRenderers();
    void UpdateImplicitAspects();

    // A render texture is releasing a surface: every registered camera checks
    // whether it renders into it.
    void OnRenderSurfaceReleased(RenderSurfaceBase* surface, RenderTexture* texture);

    size_t GetCameraCount() const { return m_OnscreenCameras.size() + m_OffscreenCameras.size(); }
    // On-screen cameras first, then off-screen ones, in list order.
    std::vector<Camera*> GetAllCameras() const;
    const std::vector<int32_t>& GetOnscreenCameraIDs() const { return m_OnscreenCameras; }
    const std::vector<int32_t>& GetOffscreenCameraIDs() const { return m_OffscreenCameras; }
    bool IsRendering() const { return m_IsRendering; }

private:
    friend void RenderOffscreenCameras(CameraRenderRegistry& registry);
    friend void RenderDisplayCameras(CameraRenderRegistry& registry, int display);
    void RemoveCameraID(int32_t id);

    int32_t m_CurrentCamera = 0;
    std::vector<int32_t> m_OnscreenCameras;
    std::vector<int32_t> m_OffscreenCameras;
    std::vector<int32_t> m_PendingAdds;
    std::vector<int32_t> m_PendingRemoves;
    bool m_IsRendering = false;
    std::multimap<int32_t, Renderable*> m_Renderables;
    BehaviourList m_OnRenderObjectBehaviours;
    RenderObjectCall m_RenderObjectCall = nullptr;
};

// Null before the registry's start-up and after its clean-up.
CameraRenderRegistry& GetCameraRenderRegistry();
CameraRenderRegistry* GetCameraRenderRegistryPtr();

// The frame's two walks: the cameras with a target texture, then the cameras
// of one display.
void RenderOffscreenCameras(CameraRenderRegistry& registry);
void RenderDisplayCameras(CameraRenderRegistry& registry, int display);

// Whether the platform renders the display (only display 0 here).
bool IsDisplayActiveForRendering(int display);
