/*
 * Draws one culled camera from start to finish and hands that work to the camera code as function
 * pointers. CameraRender is the centre: pre-render callbacks run first, then the matrices are
 * taken, the depth textures are drawn, and the camera is set up again for its render loop,
 * followed by the flares, final image effects, GUI layer and last command buffers. The depth
 * textures live on the camera during the render and are published through the global property
 * sheet, where shaders and command buffers find them. ReleaseCameraRenderTemporaries has to come
 * last, because the late stages may still sample them. InstallCameraRendering must have filled the
 * hooks before a camera is rendered through them.
 */
#include "Runtime/RenderLoops/CameraRendering.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Camera/CameraRenderSetup.h"
#include "Runtime/Camera/CameraShadowMapCache.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Lighting/Culling/SceneCulling.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Gfx/GfxDevice/RectIntUtility.h"
#include "Runtime/Camera/BillboardParams.h"
#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/CommandBuffers/CommandBufferList.h"
#include "Runtime/RenderLoops/DepthPass.h"
#include "Runtime/Camera/Flares.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/RenderLoops/CameraRenderEvent.h"
#include "Runtime/RenderLoops/ReplacementPass.h"
#include "Runtime/Lighting/Skybox/Skybox.h"
#include "Runtime/Lighting/Skybox/SkyboxRendering.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Foundation/Platform/PlatformTime.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/BuiltinShaderParamNames.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Lighting/Shadows/ShadowMapJob.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Gfx/Keywords/ShaderKeywords.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/GraphicsHelper/GraphicsHelper.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

using camera_render_setup::CurrentQuality;
using camera_render_setup::PropertyID;
using camera_render_setup::SetKeyword;

namespace
{
// --- Calls into the parts other units own. Each is the one place the camera
// reaches them from.

void ExecuteCameraCommandBuffers(Camera& camera, int event)
{
    // The buffers run against the global pass context and not the context a caller renders with,
    // so property values they set are visible to later passes that read the globals.
    if (const CommandBufferList* list = camera.GetCommandBuffers())
        ExecuteCommandBuffers(list, event, GlobalPassContext());
}

// Runs the camera's render loop over the results.
void RunCameraRenderLoop(Camera& camera, CullResults& results)
{
    // The path comes from the parameters the culling ran with, so the loop matches the results
    // even if a script has changed the camera's path since.
    if (RenderLoop* loop = camera.GetRenderLoop())
        DoRenderLoop(*loop, results.sceneCullParameters.renderingPath, results,
                     &camera.GetShadowTextureCache(), 0);
}

void RunFinalImageEffectsStage(Camera& camera)
{
    if (RenderLoop* loop = camera.GetRenderLoop())
        loop->RenderImageEffectsStage(camera.GetTargetTexture(), RenderLoop::kStageFinal);
}

void RenderCameraFlares(Camera& camera)
{
    if (CameraHasEnabledFlareLayer(camera))
        GetFlareManager().RenderFlares();
}

void RenderCameraGUILayer(Camera& camera)
{
    // GetGameObject returns a reference, so a camera without a game object has to be turned away
    // first.
    if (camera.GetGameObjectPtr() == nullptr)
        return;
    // The lookup matches the exact class ID, which is what makes the static_casts below valid.
    Component* layer = camera.GetGameObject().FindComponentByExactClassID(GUILayer::kClassID);
    if (layer != nullptr && static_cast<GUILayer*>(layer)->GetEnabled())
        static_cast<GUILayer*>(layer)->Render();
}

void RenderCameraDepthPass(Camera& camera, CullResults& results, ShaderPassContext& passContext)
{
    (void)camera;
    // The camera's depth texture draws its nodes without batching.
    RenderDepthPassForNodes(results.visibleNodes, &results.shaderReplaceData, false, passContext);
}

void RenderCameraDepthNormalsPass(Camera& camera, CullResults& results, Shader& shader,
                                  ShaderPassContext& passContext)
{
    (void)camera;
    // Unlike the depth pass, this does not pass on the camera's own replacement data: the
    // depth-normals shader replaces whatever the nodes would draw with.
    RenderReplacementPassForNodes(results.visibleNodes, &shader, "RenderType", passContext);
}

// Whether some subshader of the shader has a lit pass (light mode "VERTEX",
// "FORWARDBASE", "FORWARDADD", "PREPASSBASE" or "PREPASSFINAL").
bool ShaderHasLitPass(Shader* shader)
{
    // A null shader, or one whose runtime form does not exist, counts as having no lit pass.
    const Tintforge::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return false;
    // One lit subshader is enough. The loop does not ask which subshader the device would pick.
    for (const Tintforge::SubShader* subShader : runtime->subShaders)
        if (subShader != nullptr && subShader->hasLitPass)
            return true;
    return false;
}

bool UseScreenSpaceShadows()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    return settings != nullptr && settings->GetUseScreenSpaceShadows();
}

// Whether the results' main light casts screen-space shadows: a directional
// main light with shadows that found casters (its map is collected into
// screen space, which reads the camera's depth texture).
bool MainLightCastsScreenSpaceShadows(const CullResults& results)
{
    // The main light sits at index 0 of the set, so the flag and the emptiness test must both hold
    // before it is indexed.
    const CulledLightSet& lights = results.activeLights;
    if (!lights.hasMainLight || lights.lights.empty())
        return false;
    const CulledLight& main = lights.lights[0];
    return main.lightData != nullptr && main.lightData->m_Type == kLightDirectional &&
           main.lightData->m_Shadows.m_Type != 0 && LightHasVisibleShadowCasters(main);
}

Shader* FindDepthNormalsShader()
{
    // An unsupported shader is reported as null like a missing one; RenderDepthTextures then skips
    // the depth-normals texture and its two events.
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Camera-DepthNormalTexture") : nullptr;
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}

bool IsOpenGLFamilyRenderer(int renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

} // namespace

// Works for cameras whose clear flags ask for a skybox. The two skybox events run only when a
// material is found, so command buffers attached to them stay silent on a camera without one.
void Camera::ClearSkybox()
{
    if (m_ClearFlags != kClearSkybox)
        return;
    Material* skybox = GetCameraSkyboxMaterial(*this);
    if (skybox == nullptr)
        return;
    ExecuteCameraCommandBuffers(*this, kCameraEventBeforeSkybox);
    RenderSkybox(skybox, *this);
    ExecuteCameraCommandBuffers(*this, kCameraEventAfterSkybox);
}

namespace
{
// The pointer to member selects which script method to fire, so the pre-render and post-render
// callbacks share the same checks: no script manager or no such method means nothing is called.
void FireCameraScriptCallback(ScriptingMethodPtr CommonScriptingClasses::*method, Camera& camera)
{
    if (GetMonoManagerPtr() == nullptr)
        return;
    ScriptingMethodPtr fire = GetCommonScriptingClasses().*method;
    if (fire != nullptr)
        CallScriptingMethodWithObject(fire, &camera);
}

RenderTexture* TakeDepthTexture(const char* name, int depthFormat, int colorFormat)
{
    // The buffer is borrowed from the pool and may be null. Callers store it on the camera, and it
    // goes back through ReleaseTemp.
    RenderTexture* texture =
        GetRenderBufferManager().GetTempBuffer(-1, -1, depthFormat, colorFormat, 0, 1, 1);
    if (texture != nullptr)
    {
        // Name and filter are set on each take, as a pooled buffer may come from another use.
        texture->SetName(name);
        texture->SetFilterMode(0);
    }
    return texture;
}

// Clears the caller's variable as well as returning the buffer. Callers pass a local copy of the
// camera's pointer, so they must also reset the camera's own field. When the buffer manager no
// longer exists, the pointer is just dropped.
void ReleaseTemp(RenderTexture*& texture)
{
    if (texture != nullptr && GetRenderBufferManagerPtr() != nullptr)
        GetRenderBufferManager().ReleaseTempBuffer(texture);
    texture = nullptr;
}

void SetGlobalTexturePair(ShaderPassContext& passContext, const char* name, const char* lastName,
                          RenderTexture* texture)
{
    static_cast<void>(passContext);
    // Both names get the same texture, in the global sheet; the context argument is not used.
    ShaderPropertySheet& globals = GlobalPassContext().properties;
    globals.SetTexture(PropertyID(name), texture);
    globals.SetTexture(PropertyID(lastName), texture);
}

// Renders the camera's depth and depth-normals textures as its mode and
// path ask; true when any was rendered.
bool RenderDepthTextures(Camera& camera, CullResults& results, ShaderPassContext& passContext)
{
    // Switched off first, so that the setting of the camera drawn before does not carry over.
    SetKeyword(passContext.keywords, Camera::GetSoftParticlesKeyword(), false);
    const QualitySetting* quality = CurrentQuality();
    const bool softParticles = !camera.GetOrthographic() && quality != nullptr && quality->softParticles;
    const int path = results.sceneCullParameters.renderingPath;
    const bool deferred = path == Camera::kRenderPathPrePass || path == Camera::kRenderPathDeferred;
    // The deferred paths switch soft particles on here because their depth bit may be cleared
    // below, which would make the later test miss them. Other paths get the keyword only once a
    // depth texture is really going to be drawn.
    if (softParticles && deferred)
        SetKeyword(passContext.keywords, Camera::GetSoftParticlesKeyword(), true);

    if (!IsGfxDevice())
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Bit 1 asks for the depth texture and bit 2 for the depth-normals texture. For example, a
    // forward camera with mode 0 whose main light casts screen-space shadows ends with mode 1,
    // while a deferred camera with mode 3 on a device with complete depth textures goes 3, 2, 0
    // and draws neither.
    int mode = camera.GetDepthTextureMode();
    if (deferred && !caps.hasCompleteDepthTextures)
        mode |= 1;
    // Collecting screen-space shadows reads the depth texture, so it is forced on for them. A
    // replacement shader without a lit pass gives no reason to draw it.
    if (!deferred && UseScreenSpaceShadows() &&
        (results.shaderReplaceData.replacementShader == nullptr ||
         ShaderHasLitPass(results.shaderReplaceData.replacementShader)) &&
        MainLightCastsScreenSpaceShadows(results) && camera.CanUseScreenSpaceShadowDepth())
        mode |= 1;
    if (deferred && caps.hasCompleteDepthTextures)
        mode &= ~1;
    if (deferred)
        mode &= ~2;
    // One test for both textures: any missing capability drops the depth-normals texture along
    // with the depth texture.
    if (mode == 0 || !caps.nativeDepthTextures || !camera.IsValidToRender() || !caps.renderTextures)
        return false;
    if (softParticles && (mode & 1) != 0)
        SetKeyword(passContext.keywords, Camera::GetSoftParticlesKeyword(), true);

    GfxDevice& device = GetGfxDevice();
    bool rendered = false;
    if ((mode & 1) != 0)
    {
        // The old buffer goes back to the pool before a new one is taken, so one left by an
        // earlier render is not lost when the field is overwritten.
        RenderTexture* previous = camera.GetDepthTexture();
        ReleaseTemp(previous);
        RenderTexture* depth = TakeDepthTexture("Camera DepthTexture", 2, 1);
        // Stored even when null, so that the camera does not keep pointing at the buffer just
        // released.
        camera.SetDepthTexture(depth);
        if (depth != nullptr)
        {
            RenderTexture::SetActive(depth);
            GraphicsHelper::Clear(kGfxClearAll, ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0,
                                  &GlobalPassContext().properties);
            // Flags are 0 here: the image filters are prepared by CameraRender's own set-up call,
            // which follows the depth textures.
            camera.SetupRender(passContext, camera.GetMatricesSnapshot(), 0);
            ExecuteCameraCommandBuffers(camera, kCameraEventBeforeDepthTexture);
            RenderCameraDepthPass(camera, results, passContext);
            device.SetOddNegativeScale(false);
            // Published before the "after" event, so that command buffers attached to it can
            // already sample the new texture.
            SetGlobalTexturePair(passContext, "_CameraDepthTexture", "_LastCameraDepthTexture", depth);
            ExecuteCameraCommandBuffers(camera, kCameraEventAfterDepthTexture);
            rendered = true;
        }
    }
    if ((mode & 2) != 0)
    {
        Shader* shader = FindDepthNormalsShader();
        if (shader != nullptr)
        {
            RenderTexture* previous = camera.GetDepthNormalsTexture();
            ReleaseTemp(previous);
            RenderTexture* depthNormals = TakeDepthTexture("Camera DepthNormalsTexture", 1, 0);
            camera.SetDepthNormalsTexture(depthNormals);
            if (depthNormals != nullptr)
            {
                RenderTexture::SetActive(depthNormals);
                GraphicsHelper::Clear(kGfxClearAll, ColorRGBA(0.5f, 0.5f, 1.0f, 1.0f), 1.0f, 0,
                                      &GlobalPassContext().properties);
                camera.SetupRender(passContext, camera.GetMatricesSnapshot(), 0);
                ExecuteCameraCommandBuffers(camera, kCameraEventBeforeDepthNormalsTexture);
                RenderCameraDepthNormalsPass(camera, results, *shader, passContext);
                device.SetOddNegativeScale(false);
                SetGlobalTexturePair(passContext, "_CameraDepthNormalsTexture",
                                     "_LastCameraDepthNormalsTexture", depthNormals);
                ExecuteCameraCommandBuffers(camera, kCameraEventAfterDepthNormalsTexture);
                rendered = true;
            }
        }
    }
    // These renderers get the camera's target back at once. On others the active target is not
    // restored here, and CameraRender sets the camera up again before drawing.
    if (rendered && IsOpenGLFamilyRenderer(device.GetRenderer()))
        RenderTexture::SetActive(camera.GetCurrentRenderTarget());
    return rendered;
}
} // namespace

namespace
{
// A single slot for the program: setting a hook replaces the one before it.
CameraRenderedHook s_CameraRenderedHook = nullptr;
} // namespace

void SetCameraRenderedHook(CameraRenderedHook hook)
{
    s_CameraRenderedHook = hook;
}

CameraRenderedHook GetCameraRenderedHook()
{
    return s_CameraRenderedHook;
}

void CameraRender(Camera& camera, CullResults& results, ShaderPassContext& passContext,
                  const CameraMatricesSnapshot* snapshot, int renderFlags)
{
    // Leaves before any state is touched, so a rejected render needs no undoing.
    if (!camera.IsValidToRender() || !results.isValid)
        return;
    // Script messages and callbacks run during a render and could ask for the same camera again.
    // The flag is set below and cleared near the end with no return in between; an early return
    // added there would make the camera refuse every later render.
    if (camera.IsRendering())
    {
        ErrorStringObject(
            "Attempting to render from a camera that is currently rendering. Create a copy of the "
            "camera (Camera.CopyFrom) if you wish to do this.",
            camera.GetInstanceID());
        return;
    }
    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    // Opens a frame when the render was started outside one. It is not ended here.
    if (device != nullptr && !device->IsInsideFrame())
        device->BeginFrame();
    camera.SetIsRendering(true);

    // Velocity from the last render's position.
    const Vector3f position = camera.GetCameraToWorldMatrix().GetPosition();
    const TimeManager* time = GetTimeManagerPtr();
    // Example: a camera that moved from x = 2 to x = 5 with an inverse delta time of 50 gets a
    // velocity of 150 along x. Without a time manager the velocity is zero, but the last position
    // is still updated.
    const float invDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    camera.SetVelocityAndLastPosition((position - camera.GetLastPosition()) * invDelta, position);

    GetCameraRenderRegistry().SetCurrentCamera(&camera);
    const GlobalCallbacks::CameraList& before = GetGlobalCallbacks().beforeCameraRender;
    // The size is read on each turn and no iterator is held, so a callback may append to the list
    // while it is being walked.
    for (size_t i = 0; i < before.size(); ++i)
        before[i](camera);

    const bool scriptMessages = (renderFlags & kRenderFlagNoScriptMessages) == 0;
    if (scriptMessages)
    {
        camera.DispatchMessage(kOnPreRender);
        FireCameraScriptCallback(&CommonScriptingClasses::cameraFireOnPreRender, camera);
    }
    // Taken after the pre-render scripts, so that matrices they changed count. A snapshot given by
    // the caller wins over those changes.
    const CameraMatricesSnapshot taken = snapshot != nullptr ? *snapshot : camera.GetMatricesSnapshot();

    // Renderers the scripts above removed are not drawn.
    DropRenderersRemovedSinceCull(results);
    RenderDepthTextures(camera, results, passContext);
    // Has to follow the depth textures, whose passes bind their own targets and set the camera up
    // without the flags used here.
    camera.SetupRender(passContext, taken, renderFlags | kRenderFlagPrepareImageFilters);

    // Tested again because scripts and command buffers have run since the first test and may have
    // changed the camera.
    if (camera.IsValidToRender())
    {
        DropRenderersRemovedSinceCull(results);
        RunCameraRenderLoop(camera, results);
        if (scriptMessages)
        {
            camera.DispatchMessage(kOnPostRender);
            FireCameraScriptCallback(&CommonScriptingClasses::cameraFireOnPostRender, camera);
        }
        if (CameraRenderedHook hook = s_CameraRenderedHook)
            hook(camera);
        if (device != nullptr)
            device->SetOddNegativeScale(false);
        ProcessPendingShaderChanges();
    }

    // A disabled camera gets these stages only when it was rendered explicitly.
    const bool extras = (renderFlags & kRenderFlagExplicit) != 0 || camera.GetEnabled();
    if (extras)
    {
        // With a replacement shader, flares and OnRenderObject drawing are left out; the final
        // image effects still run.
        if (results.shaderReplaceData.replacementShader == nullptr)
        {
            RenderCameraFlares(camera);
            if (CameraRenderRegistry* registry = GetCameraRenderRegistryPtr())
                registry->InvokeOnRenderObject();
        }
        RunFinalImageEffectsStage(camera);
    }
    camera.SetCurrentRenderTarget(camera.GetTargetTexture());
    // Cleared before the GUI layer and the last event, which therefore run with the camera no
    // longer marked as rendering.
    camera.SetIsRendering(false);
    if (extras)
    {
        if (scriptMessages)
            RenderCameraGUILayer(camera);
        ExecuteCameraCommandBuffers(camera, kCameraEventAfterEverything);
    }

    // The results are synced while the intermediate renderers still exist, and only then are those
    // cleared. With the keep flag set, clearing them is left to the caller.
    SyncCullResults(results);
    if ((renderFlags & kRenderFlagKeepIntermediateRenderers) == 0)
        camera.GetIntermediateRenderers().Clear(0);

    ReleaseCameraRenderTemporaries(camera);
}

void ReleaseCameraRenderTemporaries(Camera& camera)
{
    // No light of this system carries command buffers yet: only the camera's.
    if (CommandBufferList* list = camera.GetCommandBuffers())
        list->ReleaseTemporaryTextures();
    if (RenderLoop* loop = camera.GetRenderLoop())
        loop->ReleaseRenderTextures();
    // ReleaseTemp nulls only this local copy, so the camera's field is reset on its own. A second
    // call then finds null and releases nothing twice.
    RenderTexture* depth = camera.GetDepthTexture();
    ReleaseTemp(depth);
    camera.SetDepthTexture(nullptr);
    RenderTexture* depthNormals = camera.GetDepthNormalsTexture();
    ReleaseTemp(depthNormals);
    camera.SetDepthNormalsTexture(nullptr);
    CameraShadowMapCache::Clear(camera.GetShadowTextureCache());
}

void ClearWithSkybox(bool clearDepth, Camera& camera)
{
    Material* skybox = GetCameraSkyboxMaterial(camera);
    // Without a skybox nothing is cleared, not even the depth that was asked for.
    if (skybox == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // These matrices stay set on the device afterwards; a caller that needs the former ones must
    // save them.
    device.SetProjectionMatrix(camera.GetSkyboxProjection(camera.GetNear()));
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    device.SetWorldMatrix(Matrix4x4f::identity);
    if (clearDepth)
        GraphicsHelper::Clear((kGfxClearDepth | kGfxClearStencil), ColorRGBA(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0,
                              &GlobalPassContext().properties);
    RenderSkybox(skybox, camera);
}

namespace
{
// Gives the loop's member function the plain function form that the hook table stores.
RenderTexture* RenderLoopTextureSlot(const RenderLoop& loop, int slot)
{
    return loop.GetRenderTextureSlot(slot);
}
} // namespace

void InstallCameraRendering()
{
    // Plain assignments, so calling this again changes nothing.
    CameraRenderHooks& hooks = GetCameraRenderHooks();
    hooks.createRenderLoop = &CreateRenderLoop;
    hooks.deleteRenderLoop = &DeleteRenderLoop;
    hooks.render = &CameraRender;
    hooks.releaseRenderTemporaries = &ReleaseCameraRenderTemporaries;
    hooks.renderLoopTextureSlot = &RenderLoopTextureSlot;
}
