/*
 * Keeps the cameras in depth order and walks them, first those with a target texture, then those
 * of one display, culling and rendering each enabled one. The lists hold instance IDs that are
 * resolved at each use, so a destroyed camera turns into null and not into a dangling pointer.
 * While a walk runs, m_IsRendering sends additions and removals to two pending lists, which
 * ApplyPendingChanges works off once the flag is down. The registry is a single heap object made
 * at start-up or on first request, and render textures reach it through hooks set during static
 * initialisation.
 */
#include "Runtime/Camera/CameraRenderRegistry.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
CameraRenderRegistry* s_Registry = nullptr;

void CreateCameraRenderRegistry(void*)
{
    // A registry that GetCameraRenderRegistry made before start-up is kept, with the cameras
    // already in it.
    if (s_Registry == nullptr)
        s_Registry = new CameraRenderRegistry();
    if (GetCameraRenderHooks().createHalos != nullptr)
        GetCameraRenderHooks().createHalos(*s_Registry);
}

void DestroyCameraRenderRegistry(void*)
{
    // The halos leave first, while the registry they joined still exists.
    if (GetCameraRenderHooks().destroyHalos != nullptr)
        GetCameraRenderHooks().destroyHalos(s_Registry);
    delete s_Registry;
    s_Registry = nullptr;
}

InitAndCleanupRegistration s_RegistryRegistration(&CreateCameraRenderRegistry, &DestroyCameraRenderRegistry);

// Render textures tell the cameras of surfaces going away and ask for the
// rendering camera's rectangle through these.
void ReleaseCameraSurface(RenderSurfaceBase* surface, RenderTexture* texture)
{
    GetCameraRenderRegistry().OnRenderSurfaceReleased(surface, texture);
}

bool RenderingCameraPixelRect(Rectf& rect)
{
    Camera* camera = GetCameraRenderRegistry().GetCurrentCamera();
    // On false the caller's rect stays as it was; a camera that is current but not rendering does
    // not count.
    if (camera == nullptr || !camera->IsRendering())
        return false;
    rect = camera->GetPixelRect();
    return true;
}

struct RenderTextureHooksRegistration
{
    RenderTextureHooksRegistration()
    {
        RenderTextureCameraHooks hooks;
        hooks.surfaceReleased = &ReleaseCameraSurface;
        hooks.renderingCameraPixelRect = &RenderingCameraPixelRect;
        SetRenderTextureCameraHooks(hooks);
    }
} s_RenderTextureHooksRegistration;

Camera* ResolveCamera(int32_t id)
{
    if (id == 0)
        return nullptr;
    Object* object = InstanceIDToObject(id, 0);
    // The class ID is compared before the cast, since an ID may belong to an object of another
    // class.
    return object != nullptr && object->GetClassID() == Camera::kClassID ? static_cast<Camera*>(object)
                                                                         : nullptr;
}

void EraseAll(std::vector<int32_t>& list, int32_t id)
{
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

// Culls and renders one camera of a walk into fresh results; the camera may
// disable itself in its "OnPreCull".
void CullAndRender(Camera& camera)
{
    GetCameraRenderRegistry().SetCurrentCamera(&camera);
    CullResults results;
    if (camera.GetEnabled())
    {
        camera.Cull(results);
        if (camera.GetEnabled())
            RenderCameraThroughHooks(camera, results, GlobalPassContext(), nullptr,
                                     kRenderFlagSetRenderTarget);
    }
    // Runs on both paths, a disabled camera included, before the results leave the stack.
    SyncCullResults(results);
}
} // namespace

CameraRenderRegistry& GetCameraRenderRegistry()
{
    if (s_Registry == nullptr)
        CreateCameraRenderRegistry(nullptr);
    return *s_Registry;
}

CameraRenderRegistry* GetCameraRenderRegistryPtr()
{
    return s_Registry;
}

FixedCallbackList<SingleCameraRenderCallback>& GetSingleCameraRenderCallbacks()
{
    static FixedCallbackList<SingleCameraRenderCallback> s_List;
    return s_List;
}

bool IsDisplayActiveForRendering(int display)
{
    return display == 0;
}

Camera* CameraRenderRegistry::GetCurrentCamera() const
{
    return ResolveCamera(m_CurrentCamera);
}

void CameraRenderRegistry::SetCurrentCamera(Camera* camera)
{
    m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0;
}

void CameraRenderRegistry::AddCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    const int32_t id = camera->GetInstanceID();
    if (m_IsRendering)
    {
        // The latest request wins: a waiting removal of the same camera is cancelled, so an ID is
        // never in both pending lists.
        EraseAll(m_PendingRemoves, id);
        m_PendingAdds.push_back(id);
        return;
    }
    EraseAll(m_PendingAdds, id);
    EraseAll(m_PendingRemoves, id);
    // Taking the ID out of both lists first turns a repeated add into a move, which also picks up
    // a changed depth or target texture.
    EraseAll(m_OnscreenCameras, id);
    EraseAll(m_OffscreenCameras, id);
    std::vector<int32_t>& list =
        camera->GetTargetTexture() != nullptr ? m_OffscreenCameras : m_OnscreenCameras;
    const float depth = camera->GetDepth();
    auto where = list.begin();
    for (; where != list.end(); ++where)
    {
        Camera* other = ResolveCamera(*where);
        // Only a greater depth stops the search, so equal depths keep their add order: a camera of
        // depth 0 joining depths -1, 0, 2 goes in just before the 2. IDs that no longer resolve
        // are passed over.
        if (other != nullptr && other->GetDepth() > depth)
            break;
    }
    list.insert(where, id);
}

void CameraRenderRegistry::RemoveCamera(Camera* camera)
{
    if (camera != nullptr)
        RemoveCameraID(camera->GetInstanceID());
}

void CameraRenderRegistry::RemoveCameraID(int32_t id)
{
    EraseAll(m_PendingAdds, id);
    EraseAll(m_PendingRemoves, id);
    // During a walk the lists stay untouched, because the walks go through them by index and an
    // erase would make them skip a camera.
    if (m_IsRendering)
        m_PendingRemoves.push_back(id);
    else
    {
        EraseAll(m_OnscreenCameras, id);
        EraseAll(m_OffscreenCameras, id);
    }
    // The first on-screen camera takes over, unless it is the one leaving, which a walk keeps in
    // the list: with IDs 7 and 9, removing a current 9 gives 7, while removing a current 7 during
    // a walk gives 0.
    if (m_CurrentCamera == id)
        m_CurrentCamera =
            m_OnscreenCameras.empty() || m_OnscreenCameras.front() == id ? 0 : m_OnscreenCameras.front();
}

void CameraRenderRegistry::ApplyPendingChanges()
{
    const std::vector<int32_t> removes = std::move(m_PendingRemoves);
    m_PendingRemoves.clear();
    for (int32_t id : removes)
    {
        // Removing here may not append again: no walk runs.
        EraseAll(m_PendingAdds, id);
        EraseAll(m_OnscreenCameras, id);
        EraseAll(m_OffscreenCameras, id);
        if (m_CurrentCamera == id)
            m_CurrentCamera = m_OnscreenCameras.empty() ? 0 : m_OnscreenCameras.front();
    }
    // Moved out before the loop because AddCamera erases from m_PendingAdds. The caller must have
    // lowered m_IsRendering, or AddCamera would only queue the IDs again.
    const std::vector<int32_t> adds = std::move(m_PendingAdds);
    m_PendingAdds.clear();
    for (int32_t id : adds)
    {
        if (Camera* camera = ResolveCamera(id))
            AddCamera(camera);
    }
}

void CameraRenderRegistry::RegisterRenderable(Renderable* renderable, int32_t queue)
{
    m_Renderables.emplace(queue, renderable);
}

void CameraRenderRegistry::UnregisterRenderable(Renderable* renderable)
{
    // The map is keyed by queue, so this takes a full scan, which removes the renderable from
    // every queue it joined.
    for (auto it = m_Renderables.begin(); it != m_Renderables.end();)
        it = it->second == renderable ? m_Renderables.erase(it) : std::next(it);
}

void CameraRenderRegistry::InvokeOnRenderObject()
{
    // Each behaviour is linked back before it is called, so one that leaves
    // during the walk unlinks itself from wherever it is, and one that joins
    // lands behind the private list and is not reached.
    BehaviourList pending;
    pending.splice_back(m_OnRenderObjectBehaviours);
    // Each turn moves the front node off the private list before the call, so the loop ends once
    // the behaviours present at the start are done.
    while (BehaviourList::Node* node = pending.front())
    {
        node->RemoveFromList();
        m_OnRenderObjectBehaviours.push_back(*node);
        if (m_RenderObjectCall != nullptr)
            m_RenderObjectCall(*node->GetData());
    }
}

void CameraRenderRegistry::ClearCameraIntermediateRenderers()
{
    for (const std::vector<int32_t>* list : {&m_OnscreenCameras, &m_OffscreenCameras})
        for (int32_t id : *list)
            if (Camera* camera = ResolveCamera(id))
                camera->GetIntermediateRenderers().Clear(0);
}

void CameraRenderRegistry::UpdateImplicitAspects()
{
    // Walks a copy, so a change to the camera list during ResetAspect cannot invalidate the loop.
    for (int32_t id : std::vector<int32_t>(m_OnscreenCameras))
    {
        Camera* camera = ResolveCamera(id);
        if (camera != nullptr && camera->IsImplicitAspect())
            camera->ResetAspect();
    }
}

void CameraRenderRegistry::OnRenderSurfaceReleased(RenderSurfaceBase* surface, RenderTexture* texture)
{
    // Every camera, on-screen ones included: surfaces given through
    // SetTargetBuffers may belong to a texture without it being the target.
    for (Camera* camera : GetAllCameras())
        camera->CheckReleasedTarget(surface, texture);
}

std::vector<Camera*> CameraRenderRegistry::GetAllCameras() const
{
    std::vector<Camera*> result;
    // IDs that no longer resolve are left out, so the result can be shorter than GetCameraCount.
    for (const std::vector<int32_t>* list : {&m_OnscreenCameras, &m_OffscreenCameras})
        for (int32_t id : *list)
            if (Camera* camera = ResolveCamera(id))
                result.push_back(camera);
    return result;
}

void RenderOffscreenCameras(CameraRenderRegistry& registry)
{
    registry.m_IsRendering = true;
    for (size_t i = 0; i < registry.m_OffscreenCameras.size(); ++i)
    {
        if (Camera* camera = ResolveCamera(registry.m_OffscreenCameras[i]))
            CullAndRender(*camera);
        else
            registry.SetCurrentCamera(nullptr);
    }
    // The flag goes down before the pending changes are applied, and both happen before the probes
    // update, which therefore sees the updated lists.
    registry.m_IsRendering = false;
    registry.ApplyPendingChanges();
    // The realtime probes render after the offscreen cameras, before the
    // cameras on screen.
    if (GetCameraRenderHooks().updateRealtimeProbes != nullptr)
        GetCameraRenderHooks().updateRealtimeProbes();
    else
        ReportMissingCameraRenderHook("update the realtime reflection probes");
}

void RenderDisplayCameras(CameraRenderRegistry& registry, int display)
{
    registry.m_IsRendering = true;
    for (size_t i = 0; i < registry.m_OnscreenCameras.size(); ++i)
    {
        if (!IsDisplayActiveForRendering(display))
            continue;
        Camera* camera = ResolveCamera(registry.m_OnscreenCameras[i]);
        // A camera of another display is skipped without touching the current camera, while an ID
        // that no longer resolves goes on to clear it.
        if (camera != nullptr && camera->GetTargetDisplay() != display)
            continue;
        if (camera != nullptr)
            CullAndRender(*camera);
        else
            registry.SetCurrentCamera(nullptr);
    }
    registry.m_IsRendering = false;
    registry.ApplyPendingChanges();
}
