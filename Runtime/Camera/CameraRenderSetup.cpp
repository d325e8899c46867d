/*
 * Chooses where a camera draws, binds that target and publishes the camera's matrices and derived
 * values to the shaders. SetupRender drives this: it picks the display, a filter temporary or the
 * camera's texture, records the choice in m_CurrentRenderTarget, then sets viewport, matrices and
 * shader properties as its flags ask. GetRenderTargetRect and Clear read that member, so they rely
 * on an earlier SetupRender. SaveDeviceState and RestoreDeviceState bracket work that disturbs the
 * device, and the last two functions make and destroy what a camera holds for rendering.
 */
#include "Runtime/Camera/CameraRenderSetup.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/BillboardParams.h"
#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Camera/CommandBuffers/CommandBufferList.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Foundation/Platform/PlatformTime.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GfxDevice/RectIntUtility.h"
#include "Runtime/Gfx/GpuPrograms/BuiltinShaderParamNames.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/Keywords/ShaderKeywords.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/GraphicsHelper/GraphicsHelper.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace camera_render_setup
{
void SetKeyword(ShaderKeywordSet& set, int index, bool enabled)
{
    // A negative index names no keyword and is ignored. Clearing works on 64-bit words: index 70
    // is bit 6 of word 1.
    if (index < 0)
        return;
    if (enabled)
        set.Enable(index);
    else
        set.bits[index / 64] &= ~(uint64_t(1) << (index % 64));
}

const QualitySetting* CurrentQuality()
{
    const QualitySettings* quality = GetQualitySettingsIfExists();
    return quality != nullptr && quality->GetQualitySettingsCount() > 0 ? &quality->GetCurrent() : nullptr;
}

int32_t PropertyID(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}
} // namespace camera_render_setup

namespace
{
using namespace camera_render_setup;

// The index of a builtin parameter in its kind's part of the name table
// (the table is constant, so no lookup tables are needed).
int BuiltinIndex(const char* name, int base, int count)
{
    // The result counts from base, so it indexes the value array of that kind directly: a match at
    // base + 3 gives 3. A name the table lacks gives -1, which the two setters below ignore.
    for (int i = 0; i < count; ++i)
        if (std::strcmp(kBuiltinShaderParamNames[base + i], name) == 0)
            return i;
    return -1;
}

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
    static const CameraBuiltins builtins;
    return builtins;
}

void SetBuiltinVector(BuiltinShaderParamValues& values, int index, const Vector4f& value)
{
    if (index >= 0)
        values.vectors[index] = value;
}

void SetBuiltinMatrix(BuiltinShaderParamValues& values, int index, const Matrix4x4f& value)
{
    if (index >= 0)
        values.matrices[index] = value;
}

bool MultisampledTargetsUsable()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.multisampledRenderTextures && !caps.avoidCameraMSAATargets;
}

int QualityAntiAliasing()
{
    const QualitySetting* quality = CurrentQuality();
    return quality != nullptr ? quality->antiAliasing : 0;
}

bool CameraHasImageFilters(const Camera& camera)
{
    const ImageFilterRecord* filters = camera.GetImageFilters();
    return filters != nullptr && !filters->IsEmpty();
}

// Prepares the camera's image filters; answers their first temporary target
// (the second one when asked), or null when they offer none.
RenderTexture* GetCameraImageFilterTarget(Camera& camera, bool secondTarget)
{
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

} // namespace

CameraMatricesSnapshot Camera::GetMatricesSnapshot() const
{
    CameraMatricesSnapshot snapshot;
    snapshot.worldToCamera = GetWorldToCameraMatrix();
    snapshot.projection = GetProjectionMatrix();
    snapshot.position = GetCameraToWorldMatrix().GetPosition();
    return snapshot;
}

Rectf Camera::GetRenderTargetRect() const
{
    RenderTexture* target = m_CurrentRenderTarget;
    // A camera drawing to the display or into its own texture keeps to its pixel rectangle, while
    // another target is used whole: one of 960 by 540 gives (0, 0, 960, 540).
    if (target == nullptr || target == GetTargetTexture())
        return GetPixelRect();
    return Rectf(0.0f, 0.0f, static_cast<float>(target->GetWidth()), static_cast<float>(target->GetHeight()));
}

// The two paths tested first count as having image effects with or without filters. On the others,
// usable multisampled targets and a quality antiAliasing of 2 or more give false even if filters
// exist; with antiAliasing at 0 the filters decide.
bool Camera::HasImageEffects() const
{
    const int path = GetRenderingPath();
    if (path == kRenderPathPrePass || path == kRenderPathDeferred)
        return true;
    if (IsGfxDevice() && MultisampledTargetsUsable() && QualityAntiAliasing() >= 2)
        return false;
    return CameraHasImageFilters(*this);
}

bool Camera::RendersStraightToDisplay(bool hasImageEffects) const
{
    if (hasImageEffects || GetTargetTexture() != nullptr)
        return false;
    // An empty slot counts as the back buffer, which SetupRender puts there when it binds the
    // target.
    RenderSurfaceBase* color = m_ColorSurfaces[0];
    if (color != nullptr && !color->backBuffer)
        return false;
    // Clearing only depth, or nothing, keeps the picture already on the display, so the camera has
    // to draw onto it directly.
    if (m_ClearFlags != kClearSkybox && m_ClearFlags != kClearSolidColor)
        return true;
    // A camera that clears its colour goes straight to the display only when multisampling is
    // wanted and usable; otherwise SetupRender may give it a filter temporary.
    return QualityAntiAliasing() >= 2 && IsGfxDevice() && MultisampledTargetsUsable();
}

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
    // Intersecting rather than assigning keeps a depth-only camera from clearing colour: its mask
    // has no colour bit, becomes 0 and the method returns.
    if (colorOnly)
        mask &= kGfxClearColor;
    if (mask == 0 || !IsGfxDevice())
        return;
    ColorRGBA color = m_BackGroundColor;
    // The background colour is treated as a gamma value, so linear colour space needs it converted
    // first; alpha is no light intensity and stays as it is.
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
    // The scissor carries the camera's rectangle for the clear alone and comes off right after it,
    // so that later draws are not cut.
    device.SetScissorRect(rect);
    GraphicsHelper::Clear(mask, color, 1.0f, 0, &GlobalPassContext().properties);
    device.DisableScissor();
    device.GetFrameStats().m_DrawTicks[0] += static_cast<int64_t>(PlatformGetTicks() - start);
}

void Camera::SetCameraShaderProperties(ShaderPassContext& passContext, const CameraMatricesSnapshot& snapshot)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const CameraBuiltins& names = GetCameraBuiltins();

    const Vector3f& position = snapshot.position;
    SetBuiltinVector(values, names.worldSpaceCameraPos, Vector4f(position.x, position.y, position.z, 0.0f));

    // Scaling z by -1 from the left negates the third row: a point the snapshot puts at z = -5
    // comes out at 5. Only the shader values get this flip; SetupRender gives the device the
    // snapshot's matrix as it is.
    Matrix4x4f worldToCamera;
    worldToCamera.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    worldToCamera *= snapshot.worldToCamera;
    Matrix4x4f cameraToWorld;
    InvertMatrix4x4Affine(worldToCamera, cameraToWorld);
    SetBuiltinMatrix(values, names.worldToCamera, worldToCamera);
    SetBuiltinMatrix(values, names.cameraToWorld, cameraToWorld);

    // Clearing the translation leaves a matrix for directions. The flip is multiplied from the
    // right, so it negates the second column, the one that world y goes through.
    Matrix4x4f reflection = worldToCamera;
    reflection.Get(0, 3) = reflection.Get(1, 3) = reflection.Get(2, 3) = 0.0f;
    Matrix4x4f flipY;
    flipY.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
    reflection *= flipY;
    static const int32_t reflectionID = PropertyID("_Reflection");
    passContext.properties.SetMatrix(reflectionID, reflection.GetPtr());

    const float zNear = GetProjectionNear();
    const float zFar = GetProjectionFar();
    // The sign in x follows the device's projection inversion, and w is 1 / far: near 0.5 and far
    // 1000 give (1, 0.5, 1000, 0.001) without inversion. A far of 0 gives w = 1 instead of a
    // division by zero.
    SetBuiltinVector(values, names.projectionParams,
                     Vector4f(device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, zNear, zFar,
                              zFar != 0.0f ? 1.0f / zFar : 1.0f));

    const Rectf pixels = GetPixelRect();
    // The last two components are one plus the reciprocal size: 1920 by 1080 gives about (1920,
    // 1080, 1.00052, 1.00093).
    SetBuiltinVector(
        values, names.screenParams,
        Vector4f(pixels.width, pixels.height, 1.0f + 1.0f / pixels.width, 1.0f + 1.0f / pixels.height));

    // These factors make 1 / (x * depth + y) linear: near 0.5 and far 1000 give (-1999, 2000,
    // -1.999, 2), so depth 0 maps to 0.0005, which is near / far, and depth 1 maps to 1. With z
    // and w in place of x and y the same formula gives the distances 0.5 and 1000.
    const float ratio = zNear != 0.0f ? zFar / zNear : zFar;
    SetBuiltinVector(values, names.zBufferParams,
                     Vector4f(1.0f - ratio, ratio, (1.0f - ratio) / zFar, ratio / zFar));

    const Matrix4x4f& projection = snapshot.projection;
    // A last row of 0, 0, 0, 1 leaves w at 1, which marks a projection without perspective.
    // Testing the snapshot's matrix and not a camera setting keeps the answer in step with the
    // projection in use.
    const bool orthographic = projection.Get(3, 0) == 0.0f && projection.Get(3, 1) == 0.0f &&
                              projection.Get(3, 2) == 0.0f && projection.Get(3, 3) == 1.0f;
    // Size 5 and aspect 1.6 give (8, 5, 0, 1) for an orthographic projection; a perspective one
    // fills x and y too, so only w tells them apart.
    SetBuiltinVector(
        values, names.orthoParams,
        Vector4f(m_OrthographicSize * m_Aspect, m_OrthographicSize, 0.0f, orthographic ? 1.0f : 0.0f));

    SetBuiltinMatrix(values, names.cameraProjection, projection);
    Matrix4x4f inverseProjection;
    InvertMatrix4x4General(projection, inverseProjection);
    SetBuiltinMatrix(values, names.cameraInvProjection, inverseProjection);

    // Re-setting the matrices makes the device derive its view and
    // projection builtins again.
    device.SetProjectionMatrix(device.GetProjectionMatrix());
    device.SetViewMatrix(device.GetViewMatrix());
}

void Camera::SetupRender(ShaderPassContext& passContext, const CameraMatricesSnapshot& snapshot,
                         int renderFlags)
{
    m_IsHDRActive = IsHDRActive();
    // The keywords are set ahead of the device check, so the pass context is updated even when no
    // graphics device exists.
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
        // One sample unless the camera has a target texture, the device supports multisampled ones
        // and the path is neither of the two tested; then the filters are prepared with the
        // texture's sample count.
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
    // The order decides: drawing straight to the display wins over a filter temporary, which wins
    // over the camera's own texture. A null choice means the camera's own surfaces.
    if (RendersStraightToDisplay(imageEffects))
        m_CurrentRenderTarget = nullptr;
    else if (filterTarget != nullptr)
    {
        // A camera that does not clear colour draws on top of what its texture holds, so that
        // picture is copied into the temporary first. One that clears its colour needs no copy.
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
        // A texture is created on first use; if that fails, or render textures are not supported,
        // the camera's own surfaces are bound instead.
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
            // The member now names the owner of surface 0, null if it has none, so the viewport
            // below and GetRenderTargetRect later go by what is really bound.
            m_CurrentRenderTarget = m_ColorSurfaceOwners[0];
            current = m_CurrentRenderTarget;
        }
        Rectf viewport;
        // The pixel rectangle applies to the display and the camera's own texture; a filter
        // temporary, or another texture bound through its surfaces, is covered whole.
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

    // Both matrices go in before SetCameraShaderProperties, which reads them back from the device
    // and sets them again; the other way round it would renew the previous ones.
    device.SetProjectionMatrix(snapshot.projection);
    device.SetViewMatrix(snapshot.worldToCamera);
    SetCameraShaderProperties(passContext, snapshot);

    const QualitySetting* quality = CurrentQuality();
    SetCameraBillboardParams(snapshot, passContext,
                             quality != nullptr && quality->billboardsFaceCameraPosition);
}

namespace
{
// Copies the stored value record of a global texture property; false when
// the global properties hold no such texture.
bool CopyGlobalTextureValue(int32_t nameID, uint8_t* out, size_t size)
{
    ShaderPropertySheet& globals = GlobalPassContext().properties;
    const int offset = globals.FindTextureOffset(nameID);
    // A negative offset means the property is absent; out is then left untouched, and the false
    // result later makes RestoreDeviceState skip it.
    if (offset < 0)
        return false;
    std::memcpy(out, globals.GetValue(offset), size);
    return true;
}

void RestoreGlobalTextureValue(int32_t nameID, const uint8_t* value, size_t size)
{
    // The bytes go into a real TexEnv first, as a byte array need not be aligned for one. Setting
    // the entry by name ID means its old offset in the sheet no longer matters.
    TexEnv entry;
    std::memcpy(&entry, value, size);
    GlobalPassContext().properties.SetTextureEntry(nameID, entry);
}
} // namespace

void SaveDeviceState(SavedDeviceState& state)
{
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
    // IDs are stored, not pointers, so a texture or camera destroyed before the restore can be
    // looked up and found missing; 0 stands for none.
    state.activeRenderTextureID = active != nullptr ? active->GetInstanceID() : 0;
    // The pointer getter is used because GetCameraRenderRegistry would create a registry just to
    // be asked for its camera.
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
    Object* object = state.cameraID != 0 ? InstanceIDToObject(state.cameraID, 0) : nullptr;
    Camera* camera = object != nullptr && object->GetClassID() == Camera::kClassID
                         ? static_cast<Camera*>(object)
                         : nullptr;
    GetCameraRenderRegistry().SetCurrentCamera(camera);
    // With flags of 0, SetupRender renews keywords, matrices and shader values and chooses the
    // target again, but prepares no filters and binds no target.
    if (camera != nullptr)
        camera->SetupRender(GlobalPassContext(), camera->GetMatricesSnapshot(), 0);
    Object* textureObject =
        state.activeRenderTextureID != 0 ? InstanceIDToObject(state.activeRenderTextureID, 0) : nullptr;
    RenderTexture* texture =
        textureObject != nullptr && textureObject->GetClassID() == RenderTexture::kClassID
            ? static_cast<RenderTexture*>(textureObject)
            : nullptr;
    RenderTexture::SetActive(texture);
    // The saved values go in after SetupRender, which has just set the camera's projection and
    // view matrices; put in earlier, they would be overwritten.
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        device.SetSRGBWrite(state.sRGBWrite);
        device.SetViewport(state.viewport);
        device.SetProjectionMatrix(state.projectionMatrix);
        device.SetViewMatrix(state.viewMatrix);
        device.SetWorldMatrix(state.worldMatrix);
    }
    // Only a texture that was present at the save is put back; otherwise the property keeps its
    // present value.
    if (state.hasDepthTexture)
        RestoreGlobalTextureValue(PropertyID("_CameraDepthTexture"), state.depthTextureValue, sizeof(TexEnv));
    if (state.hasDepthNormalsTexture)
        RestoreGlobalTextureValue(PropertyID("_CameraDepthNormalsTexture"), state.depthNormalsTextureValue,
                                  sizeof(TexEnv));
}

void CreateCameraRenderState(Camera& camera)
{
    const CameraRenderHooks& hooks = GetCameraRenderHooks();
    camera.SetRenderLoop(hooks.createRenderLoop != nullptr ? hooks.createRenderLoop(camera) : nullptr);
    // The camera holds the filters and command buffers as plain pointers until
    // DestroyCameraRenderState releases them.
    camera.SetImageFilters(new ImageFilterRecord());
    camera.SetCommandBuffers(CommandBufferList::Create(kCameraCommandBufferListCount));
}

void DestroyCameraRenderState(Camera& camera)
{
    // The loop was made by a hook, so it goes back through one and not through a plain delete
    // here. A camera made without the hook has a null loop and passes this step by.
    if (RenderLoop* loop = camera.GetRenderLoop())
    {
        if (GetCameraRenderHooks().deleteRenderLoop != nullptr)
            GetCameraRenderHooks().deleteRenderLoop(loop);
        else
            ReportMissingCameraRenderHook("delete a camera's render loop");
    }
    camera.SetRenderLoop(nullptr);
    delete camera.GetImageFilters();
    camera.SetImageFilters(nullptr);
    CommandBufferList::Destroy(camera.GetCommandBuffers());
    camera.SetCommandBuffers(nullptr);
}
