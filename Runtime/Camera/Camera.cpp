/*
 * Holds a camera's settings and derives from them its matrices, pixel rectangle, point
 * conversions, render targets and rendering choices. Setters store a value and raise dirty flags;
 * the matrix getters rebuild on the next read, but only while the matrix is implicit, meaning not
 * set by a caller. World-to-clip depends on both the view and the projection, so a change to
 * either has to mark it dirty as well. The camera is listed in the shared CameraRenderRegistry,
 * and changes of depth or target take it out and add it again. Class setup installs the hooks
 * through which the player loop renders cameras.
 */
#include "Runtime/Camera/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CameraShadowMapCache.h"
#include "Runtime/Camera/CommandBuffers/CommandBufferList.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/ScreenshotCameras.h"
#include "Runtime/Camera/ScriptImageFilters.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Gfx/GfxDevice/DeviceMatrixUtility.h"
#include "Runtime/Gfx/GfxDevice/RectIntUtility.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Gfx/Keywords/ShaderKeywords.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
// The constructor of the static object below runs during static initialisation and only hands over
// function pointers. Keywords and property names are looked up later, when InitializeClass is
// called.
struct CameraClassRegistration
{
    CameraClassRegistration()
    {
        InstallPlayerClassCallbacks(Camera::kClassID, &Camera::RegisterClass, &Camera::InitializeClass,
                                    nullptr, &Camera::CleanupClass);
    }
} s_CameraClassRegistration;

// The three indices stay -1 until InitializeClass has run, and the static getters return that
// value before then.
int32_t s_SoftParticlesKeyword = -1;
int32_t s_HDRKeyword = -1;
int32_t s_GammaKeyword = -1;
FastPropertyName s_CameraPropertyNames[5];

// The frame's camera walks, reached by the player loop's render step.
void RenderOffscreenCamerasOfFrame()
{
    RenderOffscreenCameras(GetCameraRenderRegistry());
}
void RenderDisplayCamerasOfFrame(int display)
{
    RenderDisplayCameras(GetCameraRenderRegistry(), display);
}

// The cast relies on this handler being registered for Camera's class ID only.
void HandleTransformChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Camera*>(receiver)->OnTransformChanged();
}

// A transform faces along its +Z axis, while camera space looks down -Z; GetWorldToCameraMatrix
// holds the matching flip.
Vector3f ForwardAxis(const Transform& transform)
{
    return transform.TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
}

// A non-zero x or y term in the third row makes depth depend on the position across the view,
// which means tilted clip planes.
bool IsOblique(const Matrix4x4f& projection)
{
    return projection.Get(2, 0) != 0.0f || projection.Get(2, 1) != 0.0f;
}
} // namespace

namespace
{
CameraDisplaySizeQuery s_DisplaySizeQuery = nullptr;

bool QueryDisplaySize(int display, int& width, int& height)
{
    // False without an installed query, which lets GetPixelRect go on to the screen size.
    return s_DisplaySizeQuery != nullptr && s_DisplaySizeQuery(display, width, height);
}
} // namespace

// Display indices from 1 upwards are therefore out of range, and AddToManager disables a camera
// that targets one.
int GetCameraDisplayCount()
{
    return 1;
}

void SetCameraDisplaySizeQuery(CameraDisplaySizeQuery query)
{
    s_DisplaySizeQuery = query;
}

// The dirty and implicit flags start out true, so the identity matrices set below are replaced by
// computed ones on the first read.
Camera::Camera(MemoryLabel label, CreationMode mode)
    : Behaviour(label, mode), m_FieldOfView(60.0f), m_ColorSurfaces{}, m_ColorSurfaceCount(1),
      m_DepthSurface(nullptr), m_ColorSurfaceOwners{}, m_CurrentRenderTarget(nullptr), m_TargetDisplay(0),
      m_TargetEye(3), m_ClearFlags(kClearSkybox),
      m_BackGroundColor(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f),
      m_NormalizedViewPortRect(0.0f, 0.0f, 1.0f, 1.0f), m_CullingMask(0xFFFFFFFFu), m_EventMask(0xFFFFFFFFu),
      m_Depth(0.0f), m_Velocity(0.0f, 0.0f, 0.0f), m_LastPosition(0.0f, 0.0f, 0.0f), m_OrthographicSize(5.0f),
      m_NearClip(0.3f), m_FarClip(1000.0f),
      m_RenderingPath(kRenderPathUsePlayerSettings), m_LayerCullDistances{}, m_Aspect(1.0f),
      m_OpaqueSortMode(0), m_TransparencySortMode(0), m_DepthTextureMode(0), m_DirtyWorldToCamera(true),
      m_DirtyProjection(true), m_DirtyWorldToClip(true), m_DirtyNonObliqueProjection(true),
      m_ImplicitWorldToCamera(true), m_ImplicitProjection(true), m_ImplicitNonObliqueProjection(true),
      m_ImplicitAspect(true), m_ImplicitFieldOfView(true), m_Orthographic(false), m_OcclusionCulling(true),
      m_LayerCullSpherical(false), m_HDR(false), m_IsHDRActive(false), m_IsRendering(false),
      m_IsCulling(false), m_ClearStencilAfterLighting(false), m_StereoSeparation(0.022f),
      m_StereoConvergence(10.0f), m_StereoMirrorMode(false)
{
    m_WorldToCameraMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldToClipMatrix.SetIdentity();
    m_NonObliqueProjectionMatrix.SetIdentity();
    m_ShadowTextureCache = CameraShadowMapCache::Create();
    // Comes last, when the fields and the shadow cache are already set up; the destructor undoes
    // the two steps in reverse order.
    CreateCameraRenderState(*this);
}

Camera::~Camera()
{
    DestroyCameraRenderState(*this);
    CameraShadowMapCache::Destroy(m_ShadowTextureCache);
    m_ShadowTextureCache = nullptr;
}

// Gives the camera's projection with another near plane. An implicit projection is simply rebuilt;
// a set one is taken apart, using the last matrix that was not oblique.
Matrix4x4f Camera::GetSkyboxProjection(float zNear) const
{
    if (m_ImplicitNonObliqueProjection)
        return BuildImplicitProjection(zNear, m_FarClip);
    const Matrix4x4f& source = m_NonObliqueProjectionMatrix;
    // A non-zero (3, 3) element means there is no perspective divide, so the edges do not scale
    // with the near plane and the matrix is returned unchanged. The other two tests keep the
    // divisions below from dividing by zero.
    if (source.Get(3, 3) != 0.0f || source.Get(0, 0) == 0.0f || source.Get(1, 1) == 0.0f)
        return source;
    // The edges of the frustum at the projection's own near plane, scaled to
    // the requested one: edge / near stays the same.
    const float p00 = source.Get(0, 0), p02 = source.Get(0, 2);
    const float p11 = source.Get(1, 1), p12 = source.Get(1, 2);
    Matrix4x4f result;
    // Example: p00 = 1, p02 = 0.5 and zNear = 0.5 give a left edge of -0.25 and a right edge of
    // 0.75, so an off-centre view stays off-centre.
    result.SetFrustum(zNear * (p02 - 1.0f) / p00, zNear * (p02 + 1.0f) / p00, zNear * (p12 - 1.0f) / p11,
                      zNear * (p12 + 1.0f) / p11, zNear, m_FarClip);
    return result;
}

Shader* Camera::GetReplacementShader() const
{
    return m_ReplacementShader;
}

void Camera::SetReplacementShader(Shader* shader, const char* tag)
{
    m_ReplacementShader = shader;
    // A null tag is stored as empty text.
    m_ReplacementTag = tag != nullptr ? tag : "";
}

void Camera::SetLayerCullDistances(const float distances[32])
{
    // The size comes from the member because an array parameter is only a pointer. The caller has
    // to supply all 32 floats.
    std::memcpy(m_LayerCullDistances, distances, sizeof(m_LayerCullDistances));
}

// The base class has to be known first, since the registration refers to it by ID.
void Camera::RegisterClass()
{
    RegisterBaseClassIfNeeded(Behaviour::kClassID);
    RegisterObjectClass(kClassID, Behaviour::kClassID, "Camera", sizeof(Camera),
                        &ProduceObjectOfClass<Camera>, false);
}

void Camera::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, kMessageParameterInt);
    // Lets data saved under the older field name load into "orthographic".
    RegisterFieldRename("Camera", "is ortho graphic", "orthographic");
    s_SoftParticlesKeyword = GetShaderKeywordIndex("SOFTPARTICLES_ON");
    s_HDRKeyword = GetShaderKeywordIndex("ORVEX_HDR_ON");
    s_GammaKeyword = GetShaderKeywordIndex("ORVEX_COLORSPACE_GAMMA");
    const char* const names[] = {"_CameraDepthTexture", "_CameraDepthNormalsTexture",
                                 "_LastCameraDepthTexture", "_LastCameraDepthNormalsTexture", "_Reflection"};
    for (int i = 0; i < 5; ++i)
        s_CameraPropertyNames[i].Init(names[i]);
    PlayerServiceHooks& hooks = GetPlayerServiceHooks();
    hooks.renderOffscreenCameras = &RenderOffscreenCamerasOfFrame;
    hooks.renderDisplayCameras = &RenderDisplayCamerasOfFrame;
    InstallScriptImageFilterHooks();
    InstallScreenshotCameraHooks();
}

void Camera::CleanupClass()
{
    PlayerServiceHooks& hooks = GetPlayerServiceHooks();
    // A hook is cleared only while it still points at this file's function, so one that was
    // replaced in the meantime stays in place.
    if (hooks.renderOffscreenCameras == &RenderOffscreenCamerasOfFrame)
        hooks.renderOffscreenCameras = nullptr;
    if (hooks.renderDisplayCameras == &RenderDisplayCamerasOfFrame)
        hooks.renderDisplayCameras = nullptr;
    RemoveScriptImageFilterHooks();
    RemoveScreenshotCameraHooks();
}

void Camera::AddImageFilter(const ImageFilter& filter)
{
    // Without a filter list the filter is dropped silently.
    if (m_ImageFilters != nullptr)
        m_ImageFilters->AddImageFilter(filter);
}

void Camera::RemoveImageFilter(Object* component, ImageFilterFunction function)
{
    if (m_ImageFilters != nullptr)
        m_ImageFilters->RemoveImageFilter(component, function);
}

int32_t Camera::GetSoftParticlesKeyword()
{
    return s_SoftParticlesKeyword;
}
int32_t Camera::GetHDRKeyword()
{
    return s_HDRKeyword;
}
int32_t Camera::GetGammaKeyword()
{
    return s_GammaKeyword;
}

// Repeats the constructor's defaults for the settings below, so a changed default has to be edited
// in both places.
void Camera::Reset()
{
    Behaviour::Reset();
    m_ClearFlags = kClearSkybox;
    m_BackGroundColor = ColorRGBA(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_FieldOfView = 60.0f;
    m_Orthographic = false;
    m_OrthographicSize = 5.0f;
    m_Depth = 0.0f;
    m_RenderingPath = kRenderPathUsePlayerSettings;
    m_TargetDisplay = 0;
    m_TargetEye = 3;
    m_HDR = false;
    m_Aspect = 1.0f;
    m_OpaqueSortMode = 0;
    m_TransparencySortMode = 0;
    m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = true;
}

// Brings loaded or edited values into range. The near plane is handled before the far plane
// because the far limit is derived from it.
void Camera::CheckConsistency()
{
    Behaviour::CheckConsistency();
    if (m_RenderingPath < kRenderPathUsePlayerSettings)
        m_RenderingPath = kRenderPathUsePlayerSettings;
    if (m_RenderingPath > kRenderPathDeferred)
        m_RenderingPath = kRenderPathDeferred;
    // Perspective needs a near plane in front of the camera; an orthographic camera may keep a
    // zero or negative one.
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    // Example: near 10 with far 5 gives a far plane of 10.01, so the depth range is never empty or
    // reversed.
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
}

void Camera::AwakeAfterLoad(int awakeMode)
{
    Behaviour::AwakeAfterLoad(awakeMode);
    // A camera that is already registered is taken out and added again, so the registry sees the
    // values just loaded.
    if ((awakeMode & 1) == 0 && IsAddedToManager())
    {
        GetCameraRenderRegistry().RemoveCamera(this);
        GetCameraRenderRegistry().AddCamera(this);
    }
    m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = true;
    // An aspect set by a caller is kept; an implicit one follows the loaded viewport and target.
    if (m_ImplicitAspect)
        ResetAspect();
}

// Lets go of what the camera holds while it is still intact, and calls the base class last.
void Camera::CleanupBeforeDestroy()
{
    if (m_CommandBuffers != nullptr)
        m_CommandBuffers->Clear();
    if (RenderTexture* target = GetTargetTexture())
        target->Release();
    // Without the render loops nothing was borrowed for a render.
    if (GetCameraRenderHooks().releaseRenderTemporaries != nullptr)
        GetCameraRenderHooks().releaseRenderTemporaries(*this);
    if (LODGroupManager* lod = GetLODGroupManagerPtr())
        lod->RemoveCamera(this);
    Behaviour::CleanupBeforeDestroy();
}

void Camera::AddToManager()
{
    GetCameraRenderRegistry().AddCamera(this);
    // The screen or target may have changed size while the camera was not registered.
    if (m_ImplicitAspect)
        ResetAspect();
    // Movement is measured from where the camera stands now, with zero velocity, so a move made
    // while it was disabled does not count as speed.
    if (GameObject* gameObject = GetGameObjectPtr();
        gameObject != nullptr && gameObject->GetTransformPtr() != nullptr)
        m_LastPosition = gameObject->GetTransform().GetPosition();
    m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    // A camera for a display that does not exist switches itself off and returns before its script
    // image filters are collected.
    if (m_TargetDisplay >= GetCameraDisplayCount())
    {
        SetEnabled(false);
        return;
    }
    AddScriptImageFiltersOnGameObject(*this);
}

void Camera::RemoveFromManager()
{
    GetCameraRenderRegistry().RemoveCamera(this);
}

// ---------------------------------------------------------------------------
// Settings

void Camera::SetNear(float value)
{
    m_NearClip = value;
    MarkProjectionDirty();
}

void Camera::SetFar(float value)
{
    m_FarClip = value;
    MarkProjectionDirty();
}

void Camera::SetFov(float value)
{
    m_FieldOfView = value;
    // Records that the field of view now comes from a caller.
    m_ImplicitFieldOfView = false;
    MarkProjectionDirty();
}

void Camera::SetOrthographicSize(float value)
{
    m_OrthographicSize = value;
    MarkProjectionDirty();
}

void Camera::SetOrthographic(bool value)
{
    m_Orthographic = value;
    MarkProjectionDirty();
}

void Camera::SetAspect(float value)
{
    m_Aspect = value;
    m_ImplicitAspect = false;
    MarkProjectionDirty();
}

// Computes the aspect from the pixel rectangle and makes it implicit again, so later viewport and
// target changes update it. 800x600 gives 1.333; a zero height gives 1.
void Camera::ResetAspect()
{
    const Rectf rect = GetPixelRect();
    m_Aspect = rect.height != 0.0f ? rect.width / rect.height : 1.0f;
    m_ImplicitAspect = true;
    MarkProjectionDirty();
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    // The depth is stored in any case, but only an active and enabled camera is expected in the
    // registry and needs to be added again.
    if (IsActive() && GetEnabled())
    {
        GetCameraRenderRegistry().RemoveCamera(this);
        GetCameraRenderRegistry().AddCamera(this);
    }
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    if (m_ImplicitAspect)
        ResetAspect();
}

// ---------------------------------------------------------------------------
// Matrices

void Camera::OnTransformChanged()
{
    m_DirtyWorldToCamera = true;
    m_DirtyWorldToClip = true;
}

// Returns a reference to the cached member, so its contents change when the camera moves and the
// getter is called again. Copy it to keep a value.
const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    if (m_DirtyWorldToCamera && m_ImplicitWorldToCamera)
    {
        Matrix4x4f flip;
        // Mirrors z after the world-to-local step: a point 5 units in front of the transform ends
        // up at z = -5. Without a transform the matrix is the flip alone.
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        GameObject* gameObject = GetGameObjectPtr();
        Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
        if (transform != nullptr)
            flip *= transform->GetWorldToLocalMatrixNoScale();
        m_WorldToCameraMatrix = flip;
        m_DirtyWorldToCamera = false;
    }
    return m_WorldToCameraMatrix;
}

Matrix4x4f Camera::BuildImplicitProjection(float zNear, float zFar) const
{
    Matrix4x4f result;
    // Orthographic size is half the height: size 5 with aspect 1.6 spans -8 to 8 across and -5 to
    // 5 upwards.
    if (m_Orthographic)
        result.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize,
                        m_OrthographicSize, zNear, zFar);
    else
        result.SetPerspective(m_FieldOfView, m_Aspect, zNear, zFar);
    return result;
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    if (m_DirtyProjection && m_ImplicitProjection)
    {
        m_ProjectionMatrix = BuildImplicitProjection(m_NearClip, m_FarClip);
        m_DirtyProjection = false;
    }
    return m_ProjectionMatrix;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() const
{
    // One flag covers both factors, so any code that changes the view or the projection has to
    // raise it. The two getters first refresh their own matrices.
    if (m_DirtyWorldToClip)
    {
        const Matrix4x4f& projection = GetProjectionMatrix();
        const Matrix4x4f& view = GetWorldToCameraMatrix();
        // Projection times view, so a point goes through the view first. Swapping the factors
        // would give a different matrix.
        m_WorldToClipMatrix = projection;
        m_WorldToClipMatrix *= view;
        m_DirtyWorldToClip = false;
    }
    return m_WorldToClipMatrix;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    // Kept while the world-to-camera matrix stays the same, as the inverse
    // for unprojecting is: scripts map many points a frame.
    const Matrix4x4f& worldToCamera = GetWorldToCameraMatrix();
    // Compares the matrix bytes instead of using a dirty flag, so every way of changing the view
    // is noticed. The first call has no source to compare with, which is what the cached flag is
    // for.
    if (!m_CameraToWorldCached ||
        std::memcmp(&m_CameraToWorldSource, &worldToCamera, sizeof(Matrix4x4f)) != 0)
    {
        // A matrix without an inverse gives what the inversion leaves, every time.
        InvertMatrix4x4General(worldToCamera, m_CameraToWorldMatrix);
        m_CameraToWorldSource = worldToCamera;
        m_CameraToWorldCached = true;
    }
    return m_CameraToWorldMatrix;
}

// From here on transform changes no longer alter the view, until ResetWorldToCameraMatrix is
// called.
void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    m_ImplicitWorldToCamera = false;
    m_DirtyWorldToClip = true;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCamera = true;
    m_DirtyWorldToCamera = true;
    m_DirtyWorldToClip = true;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ImplicitProjection = false;
    m_DirtyWorldToClip = true;
    // An oblique matrix is used for rendering but does not replace the non-oblique copy, so
    // GetSkyboxProjection keeps working from untilted planes.
    if (!IsOblique(matrix))
    {
        m_NonObliqueProjectionMatrix = matrix;
        m_ImplicitNonObliqueProjection = false;
    }
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjection = true;
    m_ImplicitNonObliqueProjection = true;
    m_DirtyProjection = true;
    m_DirtyWorldToClip = true;
    m_DirtyNonObliqueProjection = true;
}

// Built from the camera's own fields even when a projection matrix has been set.
Matrix4x4f Camera::GetProjectionWithNearFar(float zNear, float zFar) const
{
    return BuildImplicitProjection(zNear, zFar);
}

// For a set projection the near distance is recovered from the matrix, because m_NearClip need not
// match it.
float Camera::GetProjectionNear() const
{
    if (m_ImplicitProjection)
        return m_NearClip;
    const Matrix4x4f& m = GetProjectionMatrix();
    // The formula below holds only for a plain centred projection. Off-centre, skewed or oblique
    // matrices fall back to the stored setting.
    if (m.Get(0, 1) != 0.0f || m.Get(0, 2) != 0.0f || m.Get(1, 0) != 0.0f || m.Get(1, 2) != 0.0f ||
        m.Get(2, 0) != 0.0f || m.Get(2, 1) != 0.0f)
        return m_NearClip;
    // The near plane is the sum of the last two rows. With (2,2) = -2, (2,3) = -3, (3,2) = -1 and
    // (3,3) = 0, the normal's z is -3 and the result is 3 / 3 = 1.
    const Vector3f normal(m.Get(3, 0) + m.Get(2, 0), m.Get(3, 1) + m.Get(2, 1), m.Get(3, 2) + m.Get(2, 2));
    return -(m.Get(3, 3) + m.Get(2, 3)) / Magnitude(normal);
}

float Camera::GetProjectionFar() const
{
    if (m_ImplicitProjection)
        return m_FarClip;
    const Matrix4x4f& m = GetProjectionMatrix();
    if (m.Get(0, 1) != 0.0f || m.Get(0, 2) != 0.0f || m.Get(1, 0) != 0.0f || m.Get(1, 2) != 0.0f ||
        m.Get(2, 0) != 0.0f || m.Get(2, 1) != 0.0f)
        return m_FarClip;
    // The far plane is the last row minus the third. With the same numbers the normal's z is 1 and
    // the distance is 3 / 1 = 3.
    const Vector3f normal(m.Get(3, 0) - m.Get(2, 0), m.Get(3, 1) - m.Get(2, 1), m.Get(3, 2) - m.Get(2, 2));
    return (m.Get(3, 3) - m.Get(2, 3)) / Magnitude(normal);
}

// ---------------------------------------------------------------------------
// Rectangles

Rectf Camera::GetPixelRect() const
{
    float width = 0.0f;
    float height = 0.0f;
    int displayWidth = 0;
    int displayHeight = 0;
    if (RenderTexture* texture = GetTargetTexture())
    {
        width = static_cast<float>(texture->GetWidth());
        height = static_cast<float>(texture->GetHeight());
    }
    else if (m_ColorSurfaces[0] != nullptr && m_ColorSurfaceOwners[0] != nullptr)
    {
        width = static_cast<float>(m_ColorSurfaces[0]->width);
        height = static_cast<float>(m_ColorSurfaces[0]->height);
    }
    else if (m_TargetDisplay != 0 && QueryDisplaySize(m_TargetDisplay, displayWidth, displayHeight))
    {
        width = static_cast<float>(displayWidth);
        height = static_cast<float>(displayHeight);
    }
    else if (ScreenManager* screen = GetScreenManagerPtr())
    {
        width = static_cast<float>(screen->GetWidth());
        height = static_cast<float>(screen->GetHeight());
    }
    const Rectf& v = m_NormalizedViewPortRect;
    float x = v.x * width;
    float y = v.y * height;
    float right = x + v.width * width;
    float top = y + v.height * height;
    // Clamps the edges, not the size. On an 800 pixel target, x = -0.25 with width 0.5 spans -200
    // to 200 and becomes 0 to 200, so the part outside is cut off and not shifted in.
    x = std::max(x, 0.0f);
    y = std::max(y, 0.0f);
    right = std::min(right, width);
    top = std::min(top, height);
    return Rectf(x, y, std::max(right - x, 0.0f), std::max(top - y, 0.0f));
}

RectInt Camera::GetScreenViewportRect() const
{
    return RoundRectToRectInt(GetPixelRect());
}

// ---------------------------------------------------------------------------
// Conversions

Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* ok) const
{
    Vector3f result;
    const bool projected = ProjectPointToViewport(point, GetCameraToWorldMatrix(), GetWorldToClipMatrix(),
                                                  GetScreenViewportRect(), result);
    // The result is returned whether or not the projection worked; only ok tells the two cases
    // apart.
    if (ok != nullptr)
        *ok = projected;
    return result;
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& point) const
{
    const Rectf rect = GetPixelRect();
    // For a rectangle at (100, 50) sized 400x200, the point (300, 150) becomes (0.5, 0.5). The
    // depth in z passes through unchanged.
    return Vector3f((point.x - rect.x) / rect.width, (point.y - rect.y) / rect.height, point.z);
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point) const
{
    return ScreenToViewportPoint(WorldToScreenPoint(point));
}

// Shared by the screen conversions. The inverse of world-to-clip is kept and computed again only
// when that matrix changes.
bool Camera::UnprojectScreenPoint(const Vector3f& point, const Matrix4x4f& cameraToWorld, const RectInt& rect,
                                  Vector3f& out) const
{
    out = Vector3f(0.0f, 0.0f, 0.0f);
    const Matrix4x4f& worldToClip = GetWorldToClipMatrix();
    if (!m_ClipToWorldCached || std::memcmp(&m_ClipToWorldSource, &worldToClip, sizeof(Matrix4x4f)) != 0)
    {
        // A failed inversion is cached as well, so a degenerate camera does not repeat the work
        // for each point.
        m_ClipToWorldInvertible = InvertMatrix4x4General(worldToClip, m_ClipToWorldMatrix);
        m_ClipToWorldSource = worldToClip;
        m_ClipToWorldCached = true;
    }
    if (!m_ClipToWorldInvertible)
        return false;
    return UnprojectViewportPoint(point, cameraToWorld, m_ClipToWorldMatrix, rect, out);
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& point, bool* ok) const
{
    // A point that cannot be unprojected (a camera without an inverse) is the origin.
    Vector3f result(0.0f, 0.0f, 0.0f);
    const bool unprojected =
        UnprojectScreenPoint(point, GetCameraToWorldMatrix(), GetScreenViewportRect(), result);
    if (ok != nullptr)
        *ok = unprojected;
    return result;
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& point) const
{
    const Rectf rect = GetPixelRect();
    // Undoes ScreenToViewportPoint and then unprojects; z is the depth and is not scaled.
    return ScreenToWorldPoint(
        Vector3f(rect.x + point.x * rect.width, rect.y + point.y * rect.height, point.z));
}

CameraRay Camera::ScreenPointToRay(const Vector2f& point) const
{
    const Transform& transform = GetGameObject().GetTransform();
    // Both points share the viewport and the camera's inverse.
    const RectInt rect = GetScreenViewportRect();
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    Vector3f nearPoint;
    const bool okNear =
        UnprojectScreenPoint(Vector3f(point.x, point.y, m_NearClip), cameraToWorld, rect, nearPoint);
    // Orthographic rays are parallel, so the transform's forward axis is the direction and no
    // second point is needed.
    if (m_Orthographic && okNear)
        return CameraRay{nearPoint, ForwardAxis(transform)};
    Vector3f farPoint;
    // A second point 1000 units deeper under the same pixel; the difference between the two gives
    // the direction.
    const bool okFar =
        UnprojectScreenPoint(Vector3f(point.x, point.y, m_NearClip + 1000.0f), cameraToWorld, rect, farPoint);
    // When unprojecting fails, the ray starts at the camera and runs along the world's +Z axis.
    if (!okNear || !okFar)
        return CameraRay{transform.GetPosition(), Vector3f(0.0f, 0.0f, 1.0f)};
    return CameraRay{nearPoint, Normalize(farPoint - nearPoint)};
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& point) const
{
    Matrix4x4f inverse;
    InvertMatrix4x4General(GetProjectionMatrix(), inverse);
    // Viewport coordinates from 0 to 1 become clip coordinates from -1 to 1, so 0.75 becomes 0.5.
    const Vector4f clip(2.0f * point.x - 1.0f, 2.0f * point.y - 1.0f,
                        2.0f * (point.z - m_NearClip) / m_FarClip - 1.0f, 1.0f);
    const Vector4f h = inverse.MultiplyVector4(clip);
    Vector3f result(0.0f, 0.0f, point.z);
    // With w close to zero the divide would blow up, so x and y stay 0. The returned z is the
    // depth passed in.
    if (std::fabs(h.w) > 0.0000001f)
    {
        result.x = h.x / h.w;
        result.y = h.y / h.w;
    }
    return result;
}

// Unprojects the two bottom corners of the viewport at the far distance and measures the gap
// between them.
float Camera::GetFarPlaneWorldWidth() const
{
    const Rectf rect = GetPixelRect();
    const Vector3f left = ScreenToWorldPoint(Vector3f(rect.x, rect.y, m_FarClip));
    const Vector3f right = ScreenToWorldPoint(Vector3f(rect.x + rect.width, rect.y, m_FarClip));
    return Magnitude(right - left);
}

// ---------------------------------------------------------------------------
// Rendering decisions

bool Camera::IsValidToRender() const
{
    const Rectf& v = m_NormalizedViewPortRect;
    if (v.width <= 0.00001f || v.height <= 0.00001f)
        return false;
    if (v.x >= 1.0f || v.x + v.width <= 0.0f || v.y >= 1.0f || v.y + v.height <= 0.0f)
        return false;
    if (m_FarClip <= m_NearClip)
        return false;
    // The sign of the size does not matter here, only that it is not practically zero. The near
    // plane is not checked, as it may lie behind an orthographic camera.
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 0.000001f;
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 0.000001f;
}

// The path really used, which may differ from the setting: the player settings fill in the
// default, and the two deferred paths fall back to forward where they cannot run.
int Camera::GetRenderingPath() const
{
    int path = m_RenderingPath;
    if (path == kRenderPathUsePlayerSettings)
    {
        PlayerSettings* settings = GetPlayerSettingsPtr();
        path = settings != nullptr ? settings->GetMobileRenderingPath() : kRenderPathForward;
    }
    if (path != kRenderPathPrePass && path != kRenderPathDeferred)
        return path;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool capable = path == kRenderPathPrePass ? caps.deferredLighting : caps.deferredShading;
    // Either deferred path needs its own device capability, render textures and a perspective
    // projection that is not oblique.
    if (!capable || m_Orthographic || !caps.renderTextures || IsOblique(GetProjectionMatrix()))
        return kRenderPathForward;
    return path;
}

bool Camera::CanUseScreenSpaceShadowDepth() const
{
    const QualitySettings* quality = GetQualitySettingsIfExists();
    // The order of the tests matters: GetCurrent is reached only once the settings exist and hold
    // at least one level.
    const bool shadows = GetGraphicsCaps().hasShadows && quality != nullptr &&
                         quality->GetQualitySettingsCount() > 0 && quality->GetCurrent().shadows != 0 &&
                         quality->GetCurrent().shadowDistance > 0.0f;
    return shadows && !IsOblique(GetProjectionMatrix());
}

// The m_HDR setting alone is not enough; the device, its default HDR format and the path in use
// all have to allow it.
bool Camera::IsHDRActive() const
{
    if (!m_HDR || !IsGfxDevice())
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.SupportsRenderTextureFormat(GetGfxDevice().GetDefaultHDRRTFormat()))
        return false;
    const int path = GetRenderingPath();
    if (path == kRenderPathDeferred && !caps.hasDeferredHDR)
        return false;
    const QualitySettings* quality = GetQualitySettingsIfExists();
    const int antiAliasing =
        quality != nullptr && quality->GetQualitySettingsCount() > 0 ? quality->GetCurrent().antiAliasing : 0;
    // Quality-level anti-aliasing rules out HDR on the forward path, but not on the two deferred
    // ones.
    return antiAliasing == 0 || path == kRenderPathPrePass || path == kRenderPathDeferred;
}

// ---------------------------------------------------------------------------
// Targets

RenderTexture* Camera::GetTargetTexture() const
{
    const int32_t id = m_TargetTexture.GetInstanceID();
    if (id == 0)
        return nullptr;
    Object* object = InstanceIDToObject(id, 0);
    return object != nullptr && object->GetClassID() == RenderTexture::kClassID
               ? static_cast<RenderTexture*>(object)
               : nullptr;
}

bool Camera::HasTarget() const
{
    // Back buffer surfaces do not count as a target, because their owner is null.
    return GetTargetTexture() != nullptr || m_ColorSurfaceOwners[0] != nullptr;
}

// Null selects the back buffer. Without a device its surfaces are stored as null.
void Camera::SetTargetTexture(RenderTexture* texture)
{
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    if (texture != nullptr)
    {
        color = texture->GetColorSurface();
        depth = texture->GetDepthSurface();
    }
    else if (IsGfxDevice())
    {
        color = GetGfxDevice().GetBackBufferColorSurface();
        depth = GetGfxDevice().GetBackBufferDepthSurface();
    }
    RenderTexture* owner = texture;
    SetTargetBuffers(1, &color, depth, &owner, texture);
}

// The common path for every target change. It replaces the surfaces, refreshes the aspect and then
// registers the camera again.
void Camera::SetTargetBuffers(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                              RenderTexture* const* owners, RenderTexture* texture)
{
    // At least one colour is always read, so colors needs one valid entry even for a count of 0.
    // Entries beyond the maximum are ignored.
    count = std::max(1, std::min(count, kMaxColorSurfaces));
    const int32_t textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    if (textureID == m_TargetTexture.GetInstanceID())
    {
        // The same texture counts as no change by itself; without a texture, the count, the depth
        // and each colour surface have to match.
        bool same = texture != nullptr || (count == m_ColorSurfaceCount && depth == m_DepthSurface);
        for (int i = 0; same && texture == nullptr && i < count; ++i)
            same = colors[i] == m_ColorSurfaces[i];
        if (same)
            return;
    }
    CameraRenderRegistry& registry = GetCameraRenderRegistry();
    // Both are read before the fields change and the camera leaves the registry, since the
    // decision at the end needs the old state.
    const bool wasCurrent = registry.GetCurrentCamera() == this;
    const bool hadTarget = HasTarget();

    m_TargetTexture = PPtr<RenderTexture>(texture);
    for (int i = 0; i < kMaxColorSurfaces; ++i)
    {
        // Slots beyond count are cleared so that no surface of an earlier, larger set is left
        // behind.
        m_ColorSurfaces[i] = i < count ? colors[i] : nullptr;
        m_ColorSurfaceOwners[i] = i < count && owners != nullptr ? owners[i] : nullptr;
    }
    m_ColorSurfaceCount = count;
    m_DepthSurface = depth;

    if (m_ImplicitAspect)
        ResetAspect();
    if (IsAddedToManager())
    {
        registry.RemoveCamera(this);
        registry.AddCamera(this);
        // Being taken out and added again must not cost the camera its place as the current one,
        // as long as it had a target before and still has one.
        if (wasCurrent && hadTarget && HasTarget())
            registry.SetCurrentCamera(this);
    }
}

// Called with a surface or texture that is being released, so the camera does not go on pointing
// at it.
void Camera::CheckReleasedTarget(RenderSurfaceBase* surface, RenderTexture* texture)
{
    const bool isTarget = texture != nullptr && texture->GetInstanceID() == m_TargetTexture.GetInstanceID();
    // A persistent texture stays assigned as the target and only the surface pointers are dropped.
    if (isTarget && texture->IsPersistent())
    {
        for (RenderSurfaceBase*& color : m_ColorSurfaces)
            color = nullptr;
        m_DepthSurface = nullptr;
        m_ColorSurfaceCount = 1;
        return;
    }
    bool usesSurface = surface != nullptr && surface == m_DepthSurface;
    for (int i = 0; i < m_ColorSurfaceCount && !usesSurface; ++i)
        usesSurface = surface != nullptr && m_ColorSurfaces[i] == surface;
    if (!isTarget && !usesSurface)
        return;
    // The camera goes back to the back buffer, and the error is reported against this camera.
    SetTargetTexture(nullptr);
    ErrorStringObject("Releasing render texture that is set as Camera.targetTexture!", GetInstanceID());
}

void Camera::CopyFrom(const Camera& other)
{
    GameObject* ownObject = GetGameObjectPtr();
    GameObject* otherObject = other.GetGameObjectPtr();
    // The transform and layer are copied only when both cameras have an object with a transform;
    // the settings below are copied either way.
    if (ownObject != nullptr && otherObject != nullptr && ownObject->GetTransformPtr() != nullptr &&
        otherObject->GetTransformPtr() != nullptr)
    {
        Transform& transform = ownObject->GetTransform();
        const Transform& source = otherObject->GetTransform();
        transform.SetLocalScale(source.GetLocalScale());
        transform.SetPosition(source.GetPosition());
        // Normalised first, because the setter expects a unit rotation.
        transform.SetRotationNormalized(Normalize(source.GetRotation()));
        ownObject->SetLayer(otherObject->GetLayer());
    }
    m_ClearFlags = other.m_ClearFlags;
    m_BackGroundColor = other.m_BackGroundColor;
    m_NormalizedViewPortRect = other.m_NormalizedViewPortRect;
    m_NearClip = other.m_NearClip;
    m_FarClip = other.m_FarClip;
    m_FieldOfView = other.m_FieldOfView;
    m_Orthographic = other.m_Orthographic;
    m_OrthographicSize = other.m_OrthographicSize;
    m_Depth = other.m_Depth;
    m_CullingMask = other.m_CullingMask;
    m_RenderingPath = other.m_RenderingPath;
    m_TargetTexture = other.m_TargetTexture;
    m_TargetDisplay = other.m_TargetDisplay;
    m_TargetEye = other.m_TargetEye;
    m_OcclusionCulling = other.m_OcclusionCulling;
    m_StereoConvergence = other.m_StereoConvergence;
    m_StereoSeparation = other.m_StereoSeparation;
    m_StereoMirrorMode = other.m_StereoMirrorMode;

    // Cached matrices are copied together with their dirty and implicit flags. Copying one without
    // the other could make an outdated matrix look current.
    m_WorldToCameraMatrix = other.m_WorldToCameraMatrix;
    m_ProjectionMatrix = other.m_ProjectionMatrix;
    m_WorldToClipMatrix = other.m_WorldToClipMatrix;
    m_DirtyWorldToCamera = other.m_DirtyWorldToCamera;
    m_DirtyProjection = other.m_DirtyProjection;
    m_DirtyWorldToClip = other.m_DirtyWorldToClip;
    m_ImplicitWorldToCamera = other.m_ImplicitWorldToCamera;
    m_ImplicitProjection = other.m_ImplicitProjection;
    m_ImplicitAspect = other.m_ImplicitAspect;
    m_ImplicitFieldOfView = other.m_ImplicitFieldOfView;
    m_Aspect = other.m_Aspect;
    m_Velocity = other.m_Velocity;
    m_LastPosition = other.m_LastPosition;
    std::memcpy(m_LayerCullDistances, other.m_LayerCullDistances, sizeof(m_LayerCullDistances));
    m_LayerCullSpherical = other.m_LayerCullSpherical;
    m_OpaqueSortMode = other.m_OpaqueSortMode;
    m_TransparencySortMode = other.m_TransparencySortMode;
    m_DepthTextureMode = other.m_DepthTextureMode;
    m_EventMask = other.m_EventMask;
    for (int i = 0; i < kMaxColorSurfaces; ++i)
    {
        m_ColorSurfaces[i] = other.m_ColorSurfaces[i];
        m_ColorSurfaceOwners[i] = other.m_ColorSurfaceOwners[i];
    }
    m_ColorSurfaceCount = other.m_ColorSurfaceCount;
    m_DepthSurface = other.m_DepthSurface;
    m_CurrentRenderTarget = other.m_CurrentRenderTarget;
    m_ClearStencilAfterLighting = other.m_ClearStencilAfterLighting;
}

// Shadows never reach past the far plane: a quality distance of 150 with far 50 gives 50. Without
// any quality level the distance is 0.
float Camera::GetShadowDistance() const
{
    float distance = 0.0f;
    const QualitySettings* quality = GetQualitySettingsIfExists();
    if (quality != nullptr && quality->GetQualitySettingsCount() > 0)
        distance = quality->GetCurrent().shadowDistance;
    return std::min(GetFar(), distance);
}
