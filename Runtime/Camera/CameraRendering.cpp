/*
 * Renders one camera from culled results and holds the state that render shares with the device.
 * CameraRender drives it: callbacks run first, then the matrices are taken, depth textures are
 * drawn, SetupRender picks and binds the target, the render loop draws, and the temporaries go
 * back to their pools. The steps share the camera's current render target, the device's builtin
 * parameter values, and the keywords and global properties of the pass context. SetupRender
 * decides the current target that Clear later uses for its rectangle, so it has to run first.
 * SaveDeviceState and RestoreDeviceState bracket a nested render, and the create and destroy
 * functions at the end pair up the camera's owned render objects.
 */
#include "Runtime/Camera/CameraRendering.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Camera/CameraShadowMapCache.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Lighting/Culling/SceneCulling.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Gfx/GfxDevice/RectIntUtility.h"
#include "Runtime/Camera/BillboardParams.h"
#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/CommandBuffers/CommandBufferList.h"
#include "Runtime/Camera/DepthPass.h"
#include "Runtime/Camera/Flares.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/CameraRenderEvent.h"
#include "Runtime/Camera/ReplacementPass.h"
#include "Runtime/Lighting/Skybox/Skybox.h"
#include "Runtime/Lighting/Skybox/SkyboxRendering.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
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

namespace
{
// The index of a builtin parameter in its kind's part of the name table
// (the table is constant, so no lookup tables are needed).
int BuiltinIndex(const char* name, int base, int count)
{
    // The result is relative to `base`, so it can index the value array of that kind directly:
    // with base 20 and the match at table entry 23, the answer is 3. A name outside the range
    // gives -1, which SetBuiltinVector and SetBuiltinMatrix take as "skip".
    for (int i = 0; i < count; ++i)
        if (std::strcmp(kBuiltinShaderParamNames[base + i], name) == 0)
            return i;
    return -1;
}

// Indices of the camera's builtin parameters, found by string comparison once at construction so
// that setting them for each render needs no search. Vectors and matrices are numbered separately,
// so an index is only meaningful with the setter of its own kind.
struct CameraBuiltins
{
    int worldSpaceCameraPos, projectionParams, screenParams, zBufferParams, orthoParams;
    int worldToCamera, cameraToWorld, cameraProjection, cameraInvProjection;

    CameraBuiltins()
    {
        worldSpaceCameraPos = Vector("_WorldSpaceCameraPos");
        projectionParams = Vector("_ProjectionParams");
        screenParams = Vector("_ScreenParams");
        zBufferParams = Vector("_ZBufferParams");
        orthoParams = Vector("orvex_OrthoParams");
        worldToCamera = Matrix("_WorldToCamera");
        cameraToWorld = Matrix("_CameraToWorld");
        cameraProjection = Matrix("orvex_CameraProjection");
        cameraInvProjection = Matrix("orvex_CameraInvProjection");
    }
    static int Vector(const char* name)
    {
        return BuiltinIndex(name, kBuiltinVectorNameBase, kBuiltinVectorParamCount);
    }
    static int Matrix(const char* name)
    {
        return BuiltinIndex(name, kBuiltinMatrixNameBase, kBuiltinMatrixParamCount);
    }
};

const CameraBuiltins& GetCameraBuiltins()
{
    // Built on the first call and kept for the life of the program; the language makes this
    // initialization happen exactly once, even with several threads calling.
    static const CameraBuiltins builtins;
    return builtins;
}

void SetBuiltinVector(BuiltinShaderParamValues& values, int index, const Vector4f& value)
{
    // An index of -1 means the name table has no such parameter. Without this test the write would
    // land before the start of the array.
    if (index >= 0)
        values.vectors[index] = value;
}

void SetBuiltinMatrix(BuiltinShaderParamValues& values, int index, const Matrix4x4f& value)
{
    if (index >= 0)
        values.matrices[index] = value;
}

// Keywords are bits in an array of 64-bit words: index 70 is word 1 (70 / 64), bit 6 (70 % 64). A
// negative index stands for a keyword that is not available and changes nothing. Clearing a bit
// leaves the other 63 of its word as they were.
void SetKeyword(ShaderKeywordSet& set, int index, bool enabled)
{
    if (index < 0)
        return;
    if (enabled)
        set.Enable(index);
    else
        set.bits[index / 64] &= ~(uint64_t(1) << (index % 64));
}

const QualitySetting* CurrentQuality()
{
    // Both the settings object and its list of levels may be missing, and GetCurrent is called
    // only once a level is known to exist. The pointer refers into the settings, so callers use it
    // at once and don't keep or free it.
    const QualitySettings* quality = GetQualitySettingsIfExists();
    return quality != nullptr && quality->GetQualitySettingsCount() > 0 ? &quality->GetCurrent() : nullptr;
}

bool MultisampledTargetsUsable()
{
    // Support alone is not enough: the capabilities can also ask that cameras avoid multisampled
    // targets. HasImageEffects and RendersStraightToDisplay both go through this test, so their
    // decisions stay in step.
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.multisampledRenderTextures && !caps.avoidCameraMSAATargets;
}

int QualityAntiAliasing()
{
    const QualitySetting* quality = CurrentQuality();
    // 0 without quality settings, which falls below the threshold of 2 that the callers test for.
    return quality != nullptr ? quality->antiAliasing : 0;
}

// --- Calls into the parts other units own. Each is the one place the camera
// reaches them from.

bool CameraHasImageFilters(const Camera& camera)
{
    const ImageFilterRecord* filters = camera.GetImageFilters();
    return filters != nullptr && !filters->IsEmpty();
}

void ExecuteCameraCommandBuffers(Camera& camera, int event)
{
    // A camera without a command buffer list is normal here and simply runs nothing. The buffers
    // run with the global pass context, not with the context given to the render.
    if (const CommandBufferList* list = camera.GetCommandBuffers())
        ExecuteCommandBuffers(list, event, GlobalPassContext());
}

// Prepares the camera's image filters; answers their first temporary target
// (the second one when asked), or null when they offer none.
RenderTexture* GetCameraImageFilterTarget(Camera& camera, bool secondTarget)
{
    // This only reads the temporaries an earlier Prepare left behind, so a set-up without
    // kRenderFlagPrepareImageFilters sees the target chosen before.
    const ImageFilterRecord* filters = camera.GetImageFilters();
    if (filters == nullptr)
        return nullptr;
    return secondTarget ? filters->GetSecondTemporary() : filters->GetFirstTemporary();
}

// Prepares the camera's image filters; answers their first temporary target
// (the second one when asked), or null when they offer none.
RenderTexture* PrepareCameraImageFilters(Camera& camera, bool hasImageEffects, bool hdr, int antiAliasing,
                                         bool secondTarget)
{
    ImageFilterRecord* filters = camera.GetImageFilters();
    if (filters == nullptr)
        return nullptr;
    // Prepare has to come before the lookup, since the target handed back is the one that belongs
    // to the settings just passed in.
    filters->Prepare(hasImageEffects, hdr, antiAliasing);
    return GetCameraImageFilterTarget(camera, secondTarget);
}

void CopyCameraTargetIntoFilterTarget(RenderTexture& source, RenderTexture& destination)
{
    Blit(&source, &destination);
}

void SetCameraBillboardParams(const CameraMatricesSnapshot& snapshot, ShaderPassContext& passContext,
                              bool faceCameraPosition)
{
    if (!IsGfxDevice())
        return;
    SetBillboardCameraParams(passContext.keywords, GetGfxDevice().GetBuiltinParamValues(), faceCameraPosition,
                             snapshot.worldToCamera, snapshot.position);
}

// Runs the camera's render loop over the results.
void RunCameraRenderLoop(Camera& camera, CullResults& results)
{
    // The rendering path comes from the cull results and not from the camera, so the loop draws
    // with the path the scene was culled for even if a script changed the camera in between.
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
    // The component lookup needs a game object, so a camera without one is left out before
    // GetGameObject is called.
    if (camera.GetGameObjectPtr() == nullptr)
        return;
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
    // Nodes are drawn with the given shader in place of their own, with "RenderType" as the tag
    // name for the replacement.
    RenderReplacementPassForNodes(results.visibleNodes, &shader, "RenderType", passContext);
}

// Whether some subshader of the shader has a lit pass (light mode "VERTEX",
// "FORWARDBASE", "FORWARDADD", "PREPASSBASE" or "PREPASSFINAL").
bool ShaderHasLitPass(Shader* shader)
{
    const Tintforge::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return false;
    // One lit subshader is enough. Entries of the list can be null and are passed over.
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
    const CulledLightSet& lights = results.activeLights;
    if (!lights.hasMainLight || lights.lights.empty())
        return false;
    // When hasMainLight is set, the main light is the first entry of the list. Code that reorders
    // the culled lights must keep it there, or this tests the shadows of some other light.
    const CulledLight& main = lights.lights[0];
    return main.lightData != nullptr && main.lightData->m_Type == kLightDirectional &&
           main.lightData->m_Shadows.m_Type != 0 && LightHasVisibleShadowCasters(main);
}

Shader* FindDepthNormalsShader()
{
    // Null covers three cases: no script mapper, no shader of that name, or a shader the device
    // does not support. RenderDepthTextures then leaves out the depth-normals pass.
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Camera-DepthNormalTexture") : nullptr;
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}

bool IsOpenGLFamilyRenderer(int renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

int32_t PropertyID(const char* name)
{
    // The name is resolved again on each call; a caller on a frequent path can keep the result in
    // a static, as SetCameraShaderProperties does for "_Reflection".
    FastPropertyName property;
    property.Init(name);
    return property.index;
}
} // namespace

CameraMatricesSnapshot Camera::GetMatricesSnapshot() const
{
    // The snapshot holds its own copies, so moving the camera afterwards does not change a render
    // already set up from it. The position is the translation of the camera-to-world matrix, which
    // keeps it consistent with the view.
    CameraMatricesSnapshot snapshot;
    snapshot.worldToCamera = GetWorldToCameraMatrix();
    snapshot.projection = GetProjectionMatrix();
    snapshot.position = GetCameraToWorldMatrix().GetPosition();
    return snapshot;
}

Rectf Camera::GetRenderTargetRect() const
{
    // The camera's pixel rectangle applies to the display and to the camera's own target. An
    // intermediate target is filled completely: a camera covering the right half of the screen
    // that draws into a 960x1080 filter target gets (0, 0, 960, 1080), without the screen offset.
    RenderTexture* target = m_CurrentRenderTarget;
    if (target == nullptr || target == GetTargetTexture())
        return GetPixelRect();
    return Rectf(0.0f, 0.0f, static_cast<float>(target->GetWidth()), static_cast<float>(target->GetHeight()));
}

bool Camera::HasImageEffects() const
{
    // The two deferred paths count as having image effects whether or not filters exist, so they
    // never render straight to the display. On the other paths, quality anti-aliasing of 2 or more
    // with usable multisampled targets turns the answer to false even when the camera has filters.
    const int path = GetRenderingPath();
    if (path == kRenderPathPrePass || path == kRenderPathDeferred)
        return true;
    if (IsGfxDevice() && MultisampledTargetsUsable() && QualityAntiAliasing() >= 2)
        return false;
    return CameraHasImageFilters(*this);
}

bool Camera::RendersStraightToDisplay(bool hasImageEffects) const
{
    // Direct rendering is ruled out first by anything that needs another surface: image effects, a
    // target texture, or a first color surface that is not the back buffer. A null color surface
    // passes, because SetupRender replaces it with the back buffer.
    if (hasImageEffects || GetTargetTexture() != nullptr)
        return false;
    RenderSurfaceBase* color = m_ColorSurfaces[0];
    if (color != nullptr && !color->backBuffer)
        return false;
    // A camera that clears only depth, or nothing, keeps the color already on the display, so it
    // must draw on that surface itself.
    if (m_ClearFlags != kClearSkybox && m_ClearFlags != kClearSolidColor)
        return true;
    // A camera that clears its color goes direct only for multisampling. With quality
    // anti-aliasing at 0 the answer is false, and SetupRender then uses the filter target if there
    // is one.
    return QualityAntiAliasing() >= 2 && IsGfxDevice() && MultisampledTargetsUsable();
}

// Clears the current target as the camera's clear flags ask. The rectangle comes from
// GetRenderTargetRect, so SetupRender must already have chosen the target.
void Camera::Clear(bool colorOnly)
{
    uint32_t mask;
    switch (m_ClearFlags)
    {
    case kClearSkybox:
    case kClearSolidColor:
        mask = kGfxClearAll;
        break;
    case kClearDepthOnly:
        mask = (kGfxClearDepth | kGfxClearStencil);
        break;
    case kClearNothing:
        mask = 0;
        break;
    default:
        mask = kGfxClearAll;
        break;
    }
    // With colorOnly, a depth-only camera ends up with an empty mask (depth and stencil bits
    // masked by the color bit give 0) and returns below without touching the device.
    if (colorOnly)
        mask &= kGfxClearColor;
    if (mask == 0 || !IsGfxDevice())
        return;
    // The background color is stored in gamma space, so it is converted when the project renders
    // in linear space. Alpha is coverage and not a light intensity, so it is left as it is.
    ColorRGBA color = m_BackGroundColor;
    if (GetActiveColorSpace() == kLinearColorSpace)
    {
        color.r = GammaToLinearSpace(color.r);
        color.g = GammaToLinearSpace(color.g);
        color.b = GammaToLinearSpace(color.b);
    }
    GfxDevice& device = GetGfxDevice();
    RectInt rect = RoundRectToRectInt(GetRenderTargetRect());
    AdjustDeviceRect(rect);
    const uint64_t start = PlatformGetTicks();
    // A clear is bounded by the scissor and not by the viewport, so the scissor keeps a camera
    // covering part of the target from wiping the rest. It must be switched off again, or later
    // draws would be cut to this rectangle.
    device.SetScissorRect(rect);
    GraphicsHelper::Clear(mask, color, 1.0f, 0, &GlobalPassContext().properties);
    device.DisableScissor();
    device.GetFrameStats().m_DrawTicks[0] += static_cast<int64_t>(PlatformGetTicks() - start);
}

void Camera::ClearSkybox()
{
    if (m_ClearFlags != kClearSkybox)
        return;
    // Without a skybox material the command buffers around the skybox don't run either: the two
    // events fire only as a pair around a real draw.
    Material* skybox = GetCameraSkyboxMaterial(*this);
    if (skybox == nullptr)
        return;
    ExecuteCameraCommandBuffers(*this, kCameraEventBeforeSkybox);
    RenderSkybox(skybox, *this);
    ExecuteCameraCommandBuffers(*this, kCameraEventAfterSkybox);
}

// Fills the builtin values and "_Reflection" from the snapshot, while the clip planes, pixel
// rectangle and orthographic size come from the camera itself. Call it after the device has its
// projection and view matrices, since it ends by handing these back to the device.
void Camera::SetCameraShaderProperties(ShaderPassContext& passContext, const CameraMatricesSnapshot& snapshot)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const CameraBuiltins& names = GetCameraBuiltins();

    const Vector3f& position = snapshot.position;
    SetBuiltinVector(values, names.worldSpaceCameraPos, Vector4f(position.x, position.y, position.z, 0.0f));

    Matrix4x4f worldToCamera;
    // Scaling z by -1 on the left flips only the camera-space z axis: a point at z = -5 in the
    // view matrix's space comes out at z = 5, so depth in front of the camera is positive for
    // shaders. The inverse is taken of the flipped matrix, so the two builtins stay exact
    // opposites.
    worldToCamera.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    worldToCamera *= snapshot.worldToCamera;
    Matrix4x4f cameraToWorld;
    InvertMatrix4x4Affine(worldToCamera, cameraToWorld);
    SetBuiltinMatrix(values, names.worldToCamera, worldToCamera);
    SetBuiltinMatrix(values, names.cameraToWorld, cameraToWorld);

    Matrix4x4f reflection = worldToCamera;
    // Zeroing the last column drops the translation and leaves pure rotation, so the matrix suits
    // directions. Multiplying by the flip on the right then negates its second column, the world y
    // input.
    reflection.Get(0, 3) = reflection.Get(1, 3) = reflection.Get(2, 3) = 0.0f;
    Matrix4x4f flipY;
    flipY.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
    reflection *= flipY;
    static const int32_t reflectionID = PropertyID("_Reflection");
    passContext.properties.SetMatrix(reflectionID, reflection.GetPtr());

    const float zNear = GetProjectionNear();
    const float zFar = GetProjectionFar();
    // x is the sign of the projection's vertical flip, followed by the near plane, the far plane
    // and the inverse of the far plane. A far plane of 0 gives 1 in the last slot and avoids the
    // division.
    SetBuiltinVector(values, names.projectionParams,
                     Vector4f(device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, zNear, zFar,
                              zFar != 0.0f ? 1.0f / zFar : 1.0f));

    const Rectf pixels = GetPixelRect();
    // z and w hold one plus the size of a pixel, so a shader gets the texel step by subtracting 1:
    // a width of 1920 gives about 1.00052.
    SetBuiltinVector(
        values, names.screenParams,
        Vector4f(pixels.width, pixels.height, 1.0f + 1.0f / pixels.width, 1.0f + 1.0f / pixels.height));

    // These factors turn a depth buffer value d into linear depth as 1 / (x * d + y). With near 1
    // and far 100 the ratio is 100 and the vector is (-99, 100, -0.99, 1): d = 0 gives 0.01, which
    // is near / far, and d = 1 gives 1. A near plane of 0 uses the far plane as the ratio.
    const float ratio = zNear != 0.0f ? zFar / zNear : zFar;
    SetBuiltinVector(values, names.zBufferParams,
                     Vector4f(1.0f - ratio, ratio, (1.0f - ratio) / zFar, ratio / zFar));

    const Matrix4x4f& projection = snapshot.projection;
    // A bottom row of (0, 0, 0, 1) leaves w at 1, which means no perspective division. Testing the
    // matrix and not the camera's orthographic setting also gets custom projections right.
    const bool orthographic = projection.Get(3, 0) == 0.0f && projection.Get(3, 1) == 0.0f &&
                              projection.Get(3, 2) == 0.0f && projection.Get(3, 3) == 1.0f;
    SetBuiltinVector(
        values, names.orthoParams,
        Vector4f(m_OrthographicSize * m_Aspect, m_OrthographicSize, 0.0f, orthographic ? 1.0f : 0.0f));

    SetBuiltinMatrix(values, names.cameraProjection, projection);
    Matrix4x4f inverseProjection;
    // A projection is not affine when it has perspective, so it needs the general inverse; the
    // affine one used for the view above would be wrong here.
    InvertMatrix4x4General(projection, inverseProjection);
    SetBuiltinMatrix(values, names.cameraInvProjection, inverseProjection);

    // Re-setting the matrices makes the device derive its view and
    // projection builtins again.
    device.SetProjectionMatrix(device.GetProjectionMatrix());
    device.SetViewMatrix(device.GetViewMatrix());
}

// Chooses the target, binds it if asked, and sends matrices and shader values to the device. With
// flags of 0 it binds no target of its own, which the depth passes rely on: they make their
// texture active first and then call this for the matrices.
void Camera::SetupRender(ShaderPassContext& passContext, const CameraMatricesSnapshot& snapshot,
                         int renderFlags)
{
    // The HDR state and both keywords are settled before the device test, so they are right even
    // without a device. The stored HDR state is also what the image filters are prepared with
    // below.
    m_IsHDRActive = IsHDRActive();
    SetKeyword(passContext.keywords, GetHDRKeyword(), m_IsHDRActive);
    SetKeyword(passContext.keywords, GetGammaKeyword(), GetActiveColorSpace() != kLinearColorSpace);
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();

    const bool imageEffects = HasImageEffects();
    RenderTexture* filterTarget = nullptr;
    if ((renderFlags & kRenderFlagPrepareImageFilters) != 0)
    {
        const int path = GetRenderingPath();
        // The filter target follows the sample count of the camera's target texture, but only on
        // paths other than the two deferred ones and only where multisampled textures exist.
        // Otherwise it stays at one sample.
        int antiAliasing = 1;
        RenderTexture* target = GetTargetTexture();
        if (target != nullptr && caps.multisampledRenderTextures && path != kRenderPathPrePass &&
            path != kRenderPathDeferred)
            antiAliasing = target->GetAntiAliasing();
        filterTarget = PrepareCameraImageFilters(*this, imageEffects, m_IsHDRActive, antiAliasing,
                                                 (renderFlags & kRenderFlagSecondaryFilterTarget) != 0);
    }
    else
        filterTarget =
            GetCameraImageFilterTarget(*this, (renderFlags & kRenderFlagSecondaryFilterTarget) != 0);

    // Where this render draws.
    RenderTexture* targetTexture = GetTargetTexture();
    // The order of the cases matters: direct rendering wins over a filter target, and a filter
    // target wins over the camera's own texture. A null current target means the camera's color
    // surfaces are used.
    if (RendersStraightToDisplay(imageEffects))
        m_CurrentRenderTarget = nullptr;
    else if (filterTarget != nullptr)
    {
        // A camera that does not clear color expects to draw over what its target already holds.
        // Since it now draws into the filter target, that content is copied there first, unless
        // the caller switched the copy off.
        if (targetTexture != nullptr && (renderFlags & kRenderFlagNoTargetCopy) == 0 &&
            (m_ClearFlags == kClearDepthOnly || m_ClearFlags == kClearNothing))
            CopyCameraTargetIntoFilterTarget(*targetTexture, *filterTarget);
        m_CurrentRenderTarget = filterTarget;
    }
    else
        m_CurrentRenderTarget = targetTexture;

    if ((renderFlags & kRenderFlagSetRenderTarget) != 0)
    {
        RenderTexture* current = m_CurrentRenderTarget;
        // A texture is created on first use. If the device has no render textures or creation
        // fails, the render falls back to the camera's color surfaces below.
        if (current != nullptr && (!caps.renderTextures || (!current->IsCreated() && !current->Create())))
            current = nullptr;
        if (m_ColorSurfaces[0] == nullptr)
            m_ColorSurfaces[0] = device.GetBackBufferColorSurface();
        RenderSurfaceBase* depth =
            m_DepthSurface != nullptr ? m_DepthSurface : device.GetBackBufferDepthSurface();
        RenderSurfaceBase* activeColor;
        if (current != nullptr)
        {
            RenderSurfaceBase* color = current->GetColorSurface();
            RenderSurfaceBase* currentDepth = current->GetDepthSurface();
            GraphicsHelper::SetRenderTargets(device, 1, &color, currentDepth, 0, -1, 0);
            activeColor = color;
        }
        else
        {
            GraphicsHelper::SetRenderTargets(device, m_ColorSurfaceCount, m_ColorSurfaces, depth, 0, -1, 0);
            activeColor = m_ColorSurfaces[0];
            // The current target is corrected to the owner of the surface actually bound, so that
            // GetRenderTargetRect and Clear work on the right size after a fallback too.
            m_CurrentRenderTarget = m_ColorSurfaceOwners[0];
            current = m_CurrentRenderTarget;
        }
        Rectf viewport;
        // This follows the same rule as GetRenderTargetRect: the camera's rectangle on the back
        // buffer or its own target, the full size on an intermediate one. If the two differed,
        // clears and draws would cover different areas.
        if ((activeColor != nullptr && activeColor->backBuffer) || current == nullptr ||
            current == targetTexture)
            viewport = GetPixelRect();
        else
            viewport = Rectf(0.0f, 0.0f, static_cast<float>(current->GetWidth()),
                             static_cast<float>(current->GetHeight()));
        RectInt rect = RoundRectToRectInt(viewport);
        AdjustDeviceRect(rect);
        device.SetViewport(rect);
    }

    // Both matrices must be set before SetCameraShaderProperties. It reads them back from the
    // device and sets them again, so in the other order the builtins would be derived from the
    // previous camera.
    device.SetProjectionMatrix(snapshot.projection);
    device.SetViewMatrix(snapshot.worldToCamera);
    SetCameraShaderProperties(passContext, snapshot);

    const QualitySetting* quality = CurrentQuality();
    SetCameraBillboardParams(snapshot, passContext,
                             quality != nullptr && quality->billboardsFaceCameraPosition);
}

namespace
{
// The method is named by a member pointer so that the scripting classes are read only after the
// manager is known to exist. A null method means there is nothing to call.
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
    RenderTexture* texture =
        GetRenderBufferManager().GetTempBuffer(-1, -1, depthFormat, colorFormat, 0, 1, 1);
    // The buffer manager may give no texture, so callers test the result. What they get is
    // borrowed and goes back through ReleaseTemp.
    if (texture != nullptr)
    {
        texture->SetName(name);
        texture->SetFilterMode(0);
    }
    return texture;
}

void ReleaseTemp(RenderTexture*& texture)
{
    // The reference is set to null even if the manager is already gone. Only the caller's variable
    // is cleared, so a texture also stored in the camera has to be reset there separately.
    if (texture != nullptr && GetRenderBufferManagerPtr() != nullptr)
        GetRenderBufferManager().ReleaseTempBuffer(texture);
    texture = nullptr;
}

void SetGlobalTexturePair(ShaderPassContext& passContext, const char* name, const char* lastName,
                          RenderTexture* texture)
{
    static_cast<void>(passContext);
    ShaderPropertySheet& globals = GlobalPassContext().properties;
    // Both names point at the same texture. The "Last" name goes on referring to it when a later
    // camera sets only other properties.
    globals.SetTexture(PropertyID(name), texture);
    globals.SetTexture(PropertyID(lastName), texture);
}

// Renders the camera's depth and depth-normals textures as its mode and
// path ask; true when any was rendered.
bool RenderDepthTextures(Camera& camera, CullResults& results, ShaderPassContext& passContext)
{
    // The keyword is switched off first, so a camera without soft particles does not inherit it
    // from the one before. Deferred paths turn it on at once; the others turn it on only when a
    // depth texture is really going to be drawn.
    SetKeyword(passContext.keywords, Camera::GetSoftParticlesKeyword(), false);
    const QualitySetting* quality = CurrentQuality();
    const bool softParticles = !camera.GetOrthographic() && quality != nullptr && quality->softParticles;
    const int path = results.sceneCullParameters.renderingPath;
    const bool deferred = path == Camera::kRenderPathPrePass || path == Camera::kRenderPathDeferred;
    if (softParticles && deferred)
        SetKeyword(passContext.keywords, Camera::GetSoftParticlesKeyword(), true);

    if (!IsGfxDevice())
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Bit 1 asks for the depth texture and bit 2 for depth-normals. On a deferred path a mode of 3
    // ends as 0 if the device has complete depth textures, and as 1 if it doesn't. Other paths
    // keep the camera's mode.
    int mode = camera.GetDepthTextureMode();
    if (deferred && !caps.hasCompleteDepthTextures)
        mode |= 1;
    // Screen-space shadows read the camera's depth, so they request it even if the camera did not.
    // A replacement shader without a lit pass receives no shadows and so adds no request.
    if (!deferred && UseScreenSpaceShadows() &&
        (results.shaderReplaceData.replacementShader == nullptr ||
         ShaderHasLitPass(results.shaderReplaceData.replacementShader)) &&
        MainLightCastsScreenSpaceShadows(results) && camera.CanUseScreenSpaceShadowDepth())
        mode |= 1;
    if (deferred && caps.hasCompleteDepthTextures)
        mode &= ~1;
    if (deferred)
        mode &= ~2;
    if (mode == 0 || !caps.nativeDepthTextures || !camera.IsValidToRender() || !caps.renderTextures)
        return false;
    if (softParticles && (mode & 1) != 0)
        SetKeyword(passContext.keywords, Camera::GetSoftParticlesKeyword(), true);

    GfxDevice& device = GetGfxDevice();
    bool rendered = false;
    if ((mode & 1) != 0)
    {
        // The texture of an earlier render goes back before a new one is taken. The camera is then
        // given the new pointer even if it is null, so it never keeps one that was released.
        RenderTexture* previous = camera.GetDepthTexture();
        ReleaseTemp(previous);
        RenderTexture* depth = TakeDepthTexture("Camera DepthTexture", 2, 1);
        camera.SetDepthTexture(depth);
        if (depth != nullptr)
        {
            // The texture is made active and cleared to the far depth before the set-up, whose
            // flags of 0 bind no other target. The global names are set only after the nodes are
            // drawn, so the After command buffers are the first that can read the finished
            // texture.
            RenderTexture::SetActive(depth);
            GraphicsHelper::Clear(kGfxClearAll, ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0,
                                  &GlobalPassContext().properties);
            camera.SetupRender(passContext, camera.GetMatricesSnapshot(), 0);
            ExecuteCameraCommandBuffers(camera, kCameraEventBeforeDepthTexture);
            RenderCameraDepthPass(camera, results, passContext);
            device.SetOddNegativeScale(false);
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
                // The color is the neutral start value for this texture, with depth cleared to 1.
                // The steps below follow the same order as for the depth texture.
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
    // The passes left one of their own textures active. On OpenGL renderers the camera's current
    // target is made active again here, before the main set-up.
    if (rendered && IsOpenGLFamilyRenderer(device.GetRenderer()))
        RenderTexture::SetActive(camera.GetCurrentRenderTarget());
    return rendered;
}
} // namespace

namespace
{
// There is a single slot, so setting a hook replaces the one before and null switches it off. Code
// that wants to chain reads the old hook first and calls it from its own.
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

// Runs one full render of the camera. The order is a contract with scripts: pre-render callbacks
// come before the matrices are taken, and post-render callbacks before the flares and final image
// effects. It also runs without a device, in which case the callbacks still fire.
void CameraRender(Camera& camera, CullResults& results, ShaderPassContext& passContext,
                  const CameraMatricesSnapshot* snapshot, int renderFlags)
{
    if (!camera.IsValidToRender() || !results.isValid)
        return;
    // A script called during the render could ask for the same camera again. That would overwrite
    // the current target and release textures still in use, so the nested call is reported and
    // dropped.
    if (camera.IsRendering())
    {
        ErrorStringObject(
            "Attempting to render from a camera that is currently rendering. Create a copy of the "
            "camera (Camera.CopyFrom) if you wish to do this.",
            camera.GetInstanceID());
        return;
    }
    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    if (device != nullptr && !device->IsInsideFrame())
        device->BeginFrame();
    // From here to the matching SetIsRendering(false) there must be no early return, or the camera
    // would refuse all later renders.
    camera.SetIsRendering(true);

    // Velocity from the last render's position.
    const Vector3f position = camera.GetCameraToWorldMatrix().GetPosition();
    const TimeManager* time = GetTimeManagerPtr();
    const float invDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    // Distance since the last render times the inverse frame time: 0.5 units at 60 frames per
    // second is a speed of 30. Without a time manager the velocity is zero, but the position is
    // still stored for next time.
    camera.SetVelocityAndLastPosition((position - camera.GetLastPosition()) * invDelta, position);

    GetCameraRenderRegistry().SetCurrentCamera(&camera);
    const GlobalCallbacks::CameraList& before = GetGlobalCallbacks().beforeCameraRender;
    // The size is read again on each pass, so the loop keeps up with a list that a callback
    // changes.
    for (size_t i = 0; i < before.size(); ++i)
        before[i](camera);

    const bool scriptMessages = (renderFlags & kRenderFlagNoScriptMessages) == 0;
    if (scriptMessages)
    {
        camera.DispatchMessage(kOnPreRender);
        FireCameraScriptCallback(&CommonScriptingClasses::cameraFireOnPreRender, camera);
    }
    // Taken after the pre-render callbacks, so a script that moves the camera there affects this
    // very render. A snapshot from the caller is used unchanged.
    const CameraMatricesSnapshot taken = snapshot != nullptr ? *snapshot : camera.GetMatricesSnapshot();

    // Renderers the scripts above removed are not drawn.
    DropRenderersRemovedSinceCull(results);
    RenderDepthTextures(camera, results, passContext);
    // This comes after the depth passes because they set the device up for their own textures. It
    // is also the one call here that prepares the image filters.
    camera.SetupRender(passContext, taken, renderFlags | kRenderFlagPrepareImageFilters);

    // Tested again because the callbacks and command buffers since the first test may have changed
    // the camera. If it is no longer valid, drawing is skipped but the clean-up below still runs.
    if (camera.IsValidToRender())
    {
        DropRenderersRemovedSinceCull(results);
        RunCameraRenderLoop(camera, results);
        if (scriptMessages)
        {
            camera.DispatchMessage(kOnPostRender);
            FireCameraScriptCallback(&CommonScriptingClasses::cameraFireOnPostRender, camera);
        }
        // Called after the post-render messages, and also when script messages are switched off.
        if (CameraRenderedHook hook = s_CameraRenderedHook)
            hook(camera);
        if (device != nullptr)
            device->SetOddNegativeScale(false);
        ProcessPendingShaderChanges();
    }

    // Read after the callbacks, so a script that disables the camera during the render also
    // cancels the extras, unless the render was asked for explicitly.
    const bool extras = (renderFlags & kRenderFlagExplicit) != 0 || camera.GetEnabled();
    if (extras)
    {
        // With a replacement shader the image shows only replaced objects, so flares and the
        // render-object callbacks, which would draw with their own materials, are left out.
        if (results.shaderReplaceData.replacementShader == nullptr)
        {
            RenderCameraFlares(camera);
            if (CameraRenderRegistry* registry = GetCameraRenderRegistryPtr())
                registry->InvokeOnRenderObject();
        }
        RunFinalImageEffectsStage(camera);
    }
    // The filter target is only valid during the render, so the camera goes back to its own target
    // before the GUI layer and the last command buffers.
    camera.SetCurrentRenderTarget(camera.GetTargetTexture());
    camera.SetIsRendering(false);
    if (extras)
    {
        if (scriptMessages)
            RenderCameraGUILayer(camera);
        ExecuteCameraCommandBuffers(camera, kCameraEventAfterEverything);
    }

    // The results are synced while the intermediate renderers still exist, and only then are these
    // cleared. With kRenderFlagKeepIntermediateRenderers they stay with the camera.
    SyncCullResults(results);
    if ((renderFlags & kRenderFlagKeepIntermediateRenderers) == 0)
        camera.GetIntermediateRenderers().Clear(0);

    // Comes last, since the final command buffers can still read the depth textures released here.
    ReleaseCameraRenderTemporaries(camera);
}

void ReleaseCameraRenderTemporaries(Camera& camera)
{
    // No light of this system carries command buffers yet: only the camera's.
    if (CommandBufferList* list = camera.GetCommandBuffers())
        list->ReleaseTemporaryTextures();
    if (RenderLoop* loop = camera.GetRenderLoop())
        loop->ReleaseRenderTextures();
    // ReleaseTemp clears only the local variable, so the camera's own pointer is reset as well.
    // Otherwise the next render would release the same texture a second time.
    RenderTexture* depth = camera.GetDepthTexture();
    ReleaseTemp(depth);
    camera.SetDepthTexture(nullptr);
    RenderTexture* depthNormals = camera.GetDepthNormalsTexture();
    ReleaseTemp(depthNormals);
    camera.SetDepthNormalsTexture(nullptr);
    CameraShadowMapCache::Clear(camera.GetShadowTextureCache());
}

namespace
{
// Copies the stored value record of a global texture property; false when
// the global properties hold no such texture.
bool CopyGlobalTextureValue(int32_t nameID, uint8_t* out, size_t size)
{
    ShaderPropertySheet& globals = GlobalPassContext().properties;
    // A negative offset means the property is not set, and `out` is then left as it was. The
    // caller records this in its has-flag and does not restore the value.
    const int offset = globals.FindTextureOffset(nameID);
    if (offset < 0)
        return false;
    std::memcpy(out, globals.GetValue(offset), size);
    return true;
}

void RestoreGlobalTextureValue(int32_t nameID, const uint8_t* value, size_t size)
{
    // The bytes are copied into a real TexEnv because a byte array need not have its alignment.
    // Both directions copy raw memory, so TexEnv must stay trivially copyable.
    TexEnv entry;
    std::memcpy(&entry, value, size);
    GlobalPassContext().properties.SetTextureEntry(nameID, entry);
}
} // namespace

void SaveDeviceState(SavedDeviceState& state)
{
    // The header stores the record as plain bytes without knowing TexEnv. If the type outgrows the
    // array, this stops the build before the copy can run past its end.
    static_assert(sizeof(TexEnv) <= sizeof(state.depthTextureValue), "texture value record fits");
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        state.viewport = device.GetViewport();
        state.sRGBWrite = device.GetSRGBWrite();
        state.viewMatrix = device.GetViewMatrix();
        state.worldMatrix = device.GetWorldMatrix();
        state.projectionMatrix = device.GetProjectionMatrix();
    }
    RenderTexture* active = RenderTexture::GetActive();
    // The texture and camera are kept as instance IDs, with 0 for none, and not as pointers. The
    // nested render may destroy them, and the restore then looks them up afresh.
    state.activeRenderTextureID = active != nullptr ? active->GetInstanceID() : 0;
    CameraRenderRegistry* registry = GetCameraRenderRegistryPtr();
    Camera* current = registry != nullptr ? registry->GetCurrentCamera() : nullptr;
    state.cameraID = current != nullptr ? current->GetInstanceID() : 0;
    state.hasDepthTexture =
        CopyGlobalTextureValue(PropertyID("_CameraDepthTexture"), state.depthTextureValue, sizeof(TexEnv));
    state.hasDepthNormalsTexture = CopyGlobalTextureValue(PropertyID("_CameraDepthNormalsTexture"),
                                                          state.depthNormalsTextureValue, sizeof(TexEnv));
}

void RestoreDeviceState(const SavedDeviceState& state)
{
    // The class is checked before the cast. If the ID finds nothing or an object of another class,
    // the current camera becomes null.
    Object* object = state.cameraID != 0 ? InstanceIDToObject(state.cameraID, 0) : nullptr;
    Camera* camera = object != nullptr && object->GetClassID() == Camera::kClassID
                         ? static_cast<Camera*>(object)
                         : nullptr;
    GetCameraRenderRegistry().SetCurrentCamera(camera);
    // Set up first, because this writes the camera's own matrices to the device along with its
    // keywords and shader values. The saved state below then overwrites what differed, such as a
    // custom view matrix.
    if (camera != nullptr)
        camera->SetupRender(GlobalPassContext(), camera->GetMatricesSnapshot(), 0);
    Object* textureObject =
        state.activeRenderTextureID != 0 ? InstanceIDToObject(state.activeRenderTextureID, 0) : nullptr;
    RenderTexture* texture =
        textureObject != nullptr && textureObject->GetClassID() == RenderTexture::kClassID
            ? static_cast<RenderTexture*>(textureObject)
            : nullptr;
    // The texture is made active before the viewport is restored, so the saved viewport is the
    // last word on the area drawn to.
    RenderTexture::SetActive(texture);
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        device.SetSRGBWrite(state.sRGBWrite);
        device.SetViewport(state.viewport);
        device.SetProjectionMatrix(state.projectionMatrix);
        device.SetViewMatrix(state.viewMatrix);
        device.SetWorldMatrix(state.worldMatrix);
    }
    if (state.hasDepthTexture)
        RestoreGlobalTextureValue(PropertyID("_CameraDepthTexture"), state.depthTextureValue, sizeof(TexEnv));
    if (state.hasDepthNormalsTexture)
        RestoreGlobalTextureValue(PropertyID("_CameraDepthNormalsTexture"), state.depthNormalsTextureValue,
                                  sizeof(TexEnv));
}

void ClearWithSkybox(bool clearDepth, Camera& camera)
{
    // Without a skybox nothing happens at all, not even the depth clear.
    Material* skybox = GetCameraSkyboxMaterial(camera);
    if (skybox == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // The skybox gets its own projection, built for the camera's near plane, and an identity world
    // matrix. These stay set on the device afterwards, so a caller that needs its old matrices
    // saves them first.
    device.SetProjectionMatrix(camera.GetSkyboxProjection(camera.GetNear()));
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    device.SetWorldMatrix(Matrix4x4f::identity);
    // Color is not in the mask, so the black given here is never written; the skybox draw supplies
    // the color.
    if (clearDepth)
        GraphicsHelper::Clear((kGfxClearDepth | kGfxClearStencil), ColorRGBA(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0,
                              &GlobalPassContext().properties);
    RenderSkybox(skybox, camera);
}

void CreateCameraRenderState(Camera& camera)
{
    // What is made here belongs to the camera until DestroyCameraRenderState, so the two calls
    // must be paired.
    camera.SetRenderLoop(CreateRenderLoop(camera));
    camera.SetImageFilters(new ImageFilterRecord());
    camera.SetCommandBuffers(CommandBufferList::Create(kCameraCommandBufferListCount));
}

void DestroyCameraRenderState(Camera& camera)
{
    // Each object is freed the way it was made, and its pointer is then set to null. The helpers
    // above test these pointers, so a camera without render state skips those steps and does not
    // reach freed memory.
    DeleteRenderLoop(camera.GetRenderLoop());
    camera.SetRenderLoop(nullptr);
    delete camera.GetImageFilters();
    camera.SetImageFilters(nullptr);
    CommandBufferList::Destroy(camera.GetCommandBuffers());
    camera.SetCommandBuffers(nullptr);
}
