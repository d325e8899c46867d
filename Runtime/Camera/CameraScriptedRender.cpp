/*
 * Renders a camera on request, either once into its own target or once for each chosen face of a
 * cube map. Both paths run the pre-render hooks, make the camera current, cull, draw through
 * RenderCameraThroughHooks with a snapshot of the matrices, and sync the cull results last. A
 * device frame is opened only when none is open, and only a frame opened here is closed here. The
 * cube map path also overrides the camera's own settings, so it saves them first and puts them
 * back after the last face.
 */
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/CameraCulling.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CameraRenderSetup.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Shaders/Parser/ShaderTags.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
// The hooks other modules install around scripted renders: the canvas
// module's two pre-render steps and the single-camera callbacks, then the
// scripted-render list (the realtime GI module's pre-render step is not
// installed in this system).
void RunPreRenderHooks(Camera* camera)
{
    // Runs even for a null camera, which is what RenderToCubemap passes; the canvas and camera
    // callbacks below are then skipped.
    ProcessPendingSceneUpdates(true);
    if (camera != nullptr)
    {
        const PlayerLoopHooks& hooks = GetPlayerLoopHooks();
        if (hooks.CanvasCameraSpaceUpdate != nullptr)
            hooks.CanvasCameraSpaceUpdate();
        if (hooks.CanvasWillRender != nullptr)
            hooks.CanvasWillRender();
        const FixedCallbackList<SingleCameraRenderCallback>& single = GetSingleCameraRenderCallbacks();
        for (size_t i = 0; i < single.size(); ++i)
            single[i](*camera);
        const GlobalCallbacks::CameraList& scripted = GetGlobalCallbacks().beginScriptedCameraRender;
        for (size_t i = 0; i < scripted.size(); ++i)
            scripted[i](*camera);
    }
}

int ScriptedCullFlags(const Camera& camera)
{
    return kCullFlagExplicit | kCullFlagLightsAndShadows |
           (camera.GetOcclusionCulling() ? kCullFlagOcclusion : 0);
}

// Copies the temporary face image into face `face` of a cube render texture.
void BlitIntoCubeFace(RenderTexture& source, RenderTexture& cube, int face)
{
    // The face must be active before the blit draws into it. Without a copy material nothing is
    // drawn.
    RenderTexture::SetActive(&cube, 0, face);
    if (Material* copy = GetBlitCopyMaterial())
        BlitMaterial(&source, &cube, copy, -1, false, face, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

// Face bases: rows of the view rotation, +X, -X, +Y, -Y, +Z, -Z.
const float kCubeFaceBases[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};
} // namespace

// `face` indexes the table directly, so it must be 0 to 5. The result moves the world by -position
// first and then rotates it. For face 0 at (1, 2, 3) the translation column becomes (3, 2, 1), so
// the point (2, 2, 3), one unit along +X, lands at (0, 0, -1), straight ahead on the negative Z
// view axis.
Matrix4x4f GetCubemapFaceViewMatrix(int face, const Vector3f& position)
{
    Matrix4x4f rotation;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            rotation.Get(row, column) = kCubeFaceBases[face][row][column];
    Matrix4x4f translation;
    translation.SetTranslate(-position);
    rotation *= translation;
    return rotation;
}

void Camera::Render(int renderFlags, Shader* replacementShader, const char* replacementTag)
{
    RunPreRenderHooks(this);
    const bool restore = (renderFlags & kRenderFlagDontRestoreState) == 0;
    SavedDeviceState saved;
    if (restore)
        SaveDeviceState(saved);
    GetCameraRenderRegistry().SetCurrentCamera(this);
    // An implicit aspect is refreshed before culling, because the culling parameters and the
    // matrices snapshot are both taken from the camera afterwards.
    if (m_ImplicitAspect)
        ResetAspect();

    CullResults results;
    CameraCullingParameters parameters(*this, ScriptedCullFlags(*this));
    parameters.replacementShader = replacementShader;
    // A null or empty tag gives -1 instead of a tag lookup.
    parameters.replacementTagID =
        replacementTag != nullptr && replacementTag[0] != '\0' ? GetShaderTagID(replacementTag) : -1;
    CameraCull(*this, parameters, results);

    // The pointer stays null without a device; begunFrame then stays false, so the EndFrame at the
    // end is never reached through it.
    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    bool begunFrame = false;
    if (device != nullptr && !device->IsInsideFrame())
    {
        device->BeginFrame();
        begunFrame = true;
        if (!device->IsValidState())
        {
            device->EndFrame();
            return;
        }
    }
    const CameraMatricesSnapshot snapshot = GetMatricesSnapshot();
    int flags = renderFlags | kRenderFlagExplicit;
    // A replacement shader render also suppresses the script messages.
    if (replacementShader != nullptr)
        flags |= kRenderFlagNoScriptMessages;
    RenderCameraThroughHooks(*this, results, GlobalPassContext(), &snapshot, flags);

    if (restore)
        RestoreDeviceState(saved);
    // Must come before `results` goes out of scope, and runs while a frame begun here is still
    // open.
    SyncCullResults(results);
    if (begunFrame)
        device->EndFrame();
}

// Bit n of faceMask selects face n: a mask of 5 (binary 101) renders faces 0 and 2, +X and +Y. The
// texture checks come before any frame is opened or camera field changed, so their early returns
// have nothing to undo.
bool Camera::RenderToCubemap(Texture* texture, int faceMask, CullResultsCustomHook hook, void* hookData)
{
    Cubemap* cubemap = nullptr;
    RenderTexture* cubeTarget = nullptr;
    if (texture != nullptr && texture->GetClassID() == Cubemap::kClassID)
    {
        cubemap = static_cast<Cubemap*>(texture);
        if (!cubemap->IsReadable())
        {
            ErrorString("Unable to render to cubemap, make sure it's marked as'Readable'");
            return false;
        }
        const TextureFormat format = cubemap->GetTextureFormat();
        if (format != kTexFormatARGB32 && format != kTexFormatRGB24)
        {
            ErrorStringObject("Unsupported cubemap format - needs to be ARGB32 or RGB24", GetInstanceID());
            return false;
        }
    }
    else if (texture != nullptr && texture->GetClassID() == RenderTexture::kClassID)
    {
        cubeTarget = static_cast<RenderTexture*>(texture);
        if (cubeTarget->GetDimension() != kTexDimCUBE)
        {
            ErrorStringObject("Render texture must be a cubemap", GetInstanceID());
            return false;
        }
    }
    else
    {
        ErrorStringObject("A valid Cubemap texture or render texture must be provided", GetInstanceID());
        return false;
    }

    if (!IsGfxDevice())
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.renderTextures || !caps.cubemapRenderTextures)
        return false;
    GfxDevice& device = GetGfxDevice();
    bool begunFrame = false;
    if (!device.IsInsideFrame())
    {
        device.BeginFrame();
        begunFrame = true;
        if (!device.IsValidState())
        {
            device.EndFrame();
            return false;
        }
    }

    RunPreRenderHooks(nullptr);

    const int size = texture->GetDataWidth();
    // A render texture target lends its own colour format to the temporary, while a Cubemap gets
    // the device default and is filled by reading pixels back.
    const int colorFormat = cubemap != nullptr ? device.GetDefaultRTFormat() : cubeTarget->GetColorFormat();
    RenderTexture* temporary = GetRenderBufferManager().GetTempBuffer(size, size, 2, colorFormat, 0, 0, 1);
    if (temporary == nullptr)
    {
        ErrorStringObject("Error while rendering to cubemap - failed to get temporary render texture",
                          GetInstanceID());
        if (begunFrame)
            device.EndFrame();
        return false;
    }

    // Saved before the current camera changes, since the camera ID is part of the saved state.
    SavedDeviceState saved;
    SaveDeviceState(saved);
    GetCameraRenderRegistry().SetCurrentCamera(this);

    const int32_t savedPath = m_RenderingPath;
    const float savedFov = m_FieldOfView;
    const float savedAspect = m_Aspect;
    RenderTexture* savedTarget = GetTargetTexture();
    const bool savedImplicitAspect = m_ImplicitAspect;
    const bool savedImplicitFov = m_ImplicitFieldOfView;

    // A 90 degree view with aspect 1 spans exactly one cube face, so the six views meet at their
    // edges without gaps or overlap.
    m_FieldOfView = 90.0f;
    m_ImplicitFieldOfView = false;
    m_Aspect = 1.0f;
    m_ImplicitAspect = false;
    SetTargetTexture(temporary);
    // The effective path is tested, but savedPath holds the raw setting, so the switch to forward
    // lasts only for this call.
    const int effectivePath = GetRenderingPath();
    if (effectivePath == kRenderPathPrePass || effectivePath == kRenderPathDeferred)
        m_RenderingPath = kRenderPathForward;
    // The fields above were written directly, so the cached projection has to be invalidated by
    // hand.
    MarkProjectionDirty();
    device.SetUserBackfaceMode(true);

    // Read once before the loop, because each face replaces the view matrix that the position is
    // derived from.
    const Vector3f position = GetCameraToWorldMatrix().GetPosition();
    for (int face = 0; face < 6; ++face)
    {
        if ((faceMask & (1 << face)) == 0)
            continue;
        // Needed again for each face: BlitIntoCubeFace leaves the cube texture active after the
        // previous one.
        RenderTexture::SetActive(temporary);
        SetWorldToCameraMatrix(GetCubemapFaceViewMatrix(face, position));

        CullResults results;
        results.customRenderHook = hook;
        results.customRenderHookData = hookData;
        CameraCullingParameters parameters(*this, ScriptedCullFlags(*this));
        CameraCull(*this, parameters, results);
        // Taken after the face's view matrix is set, so each face draws with its own matrices.
        const CameraMatricesSnapshot snapshot = GetMatricesSnapshot();
        RenderCameraThroughHooks(*this, results, GlobalPassContext(), &snapshot,
                                 kRenderFlagExplicit | kRenderFlagSetRenderTarget);

        if (cubemap != nullptr)
        {
            // ReadPixels reads from the active target, so the temporary is made active again after
            // the render.
            RenderTexture::SetActive(temporary);
            cubemap->ReadPixels(face, 0, 0, size, size, 0, 0, device.GetInvertProjectionMatrix(), false);
        }
        else
            BlitIntoCubeFace(*temporary, *cubeTarget, face);
        SyncCullResults(results);
    }

    m_RenderingPath = savedPath;
    m_FieldOfView = savedFov;
    m_Aspect = savedAspect;
    m_ImplicitAspect = savedImplicitAspect;
    m_ImplicitFieldOfView = savedImplicitFov;
    SetTargetTexture(savedTarget);
    // Drops the last face's view matrix; the dirty flags make the view and projections be rebuilt
    // from the restored fields.
    ResetWorldToCameraMatrix();
    m_DirtyWorldToCamera = true;
    MarkProjectionDirty();
    m_DirtyNonObliqueProjection = true;
    // Restoring first moves the device off the temporary before it goes back to the pool.
    RestoreDeviceState(saved);
    device.SetUserBackfaceMode(false);
    GetRenderBufferManager().ReleaseTempBuffer(temporary);
    if (cubemap != nullptr)
    {
        // The upload happens once, after all selected faces have been read back.
        cubemap->SetStoredColorSpaceNoApply(0);
        cubemap->UploadTexture(false);
    }
    if (begunFrame)
        device.EndFrame();
    return true;
}
