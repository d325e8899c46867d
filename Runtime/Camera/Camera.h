#pragma once

#include <cstdint>

#include <string>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/BaseClasses/Behaviour.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Objects/Transform/RectTransform.h"

class CameraShadowMapCache;
class CommandBufferList;
class CullResults;
class ImageFilterRecord;
class RenderLoop;
class RenderTexture;
class Shader;
class Texture;
struct RenderSurfaceBase;
struct ShaderPassContext;

// The matrices a render uses, taken once so that scripts changing the camera
// during the render do not change them halfway.
struct CameraMatricesSnapshot
{
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    Vector3f position{0.0f, 0.0f, 0.0f};
};

// Bits of the render flags of CameraRender, Camera::Render and SetupRender.
enum CameraRenderFlags
{
    kRenderFlagExplicit = 1,
    kRenderFlagSetRenderTarget = 2,
    kRenderFlagPrepareImageFilters = 4,
    kRenderFlagDontRestoreState = 8,
    kRenderFlagSecondaryFilterTarget = 16,
    kRenderFlagNoScriptMessages = 32,
    kRenderFlagKeepIntermediateRenderers = 64,
    kRenderFlagNoTargetCopy = 128,
};

// Bits of the cull flags of CameraCullingParameters.
enum CameraCullFlags
{
    kCullFlagExplicit = 1,
    kCullFlagOcclusion = 2,
    kCullFlagLightsAndShadows = 4,
};

// A ray from a camera: origin and unit direction.
struct CameraRay
{
    Vector3f origin;
    Vector3f direction;
};

// The component through which the scene is seen: the serialized viewing
// settings, the matrices derived from them and from the transform, the
// conversions between screen, viewport and world space, and the target
// buffers. Cameras join the CameraRenderRegistry while enabled and active.
//
// Threading: main thread only; the matrix getters refresh cached values.
class Camera : public Behaviour
{
public:
    static constexpr int kClassID = 20;
    static constexpr int kMaxColorSurfaces = 8;

    enum ClearFlags
    {
        kClearSkybox = 1,
        kClearSolidColor = 2,
        kClearDepthOnly = 3,
        kClearNothing = 4,
    };
    enum RenderingPath
    {
        kRenderPathUsePlayerSettings = -1,
        kRenderPathVertexLit = 0,
        kRenderPathForward = 1,
        kRenderPathPrePass = 2,
        kRenderPathDeferred = 3,
    };

    Camera(MemoryLabel label, CreationMode mode);
    ~Camera() override;

    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;
    void Reset() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int awakeMode) override;
    void CleanupBeforeDestroy() override;

    static void RegisterClass();
    // Registers the transform handler and the field rename, looks up the
    // keywords and property names, and hands the player loop the frame's
    // camera walks.
    static void InitializeClass();
    // Takes the frame's camera walks back from the player loop.
    static void CleanupClass();

    // --- Settings
    float GetNear() const { return m_NearClip; }
    float GetFar() const { return m_FarClip; }
    float GetFov() const { return m_FieldOfView; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    bool GetOrthographic() const { return m_Orthographic; }
    float GetDepth() const { return m_Depth; }
    float GetAspect() const { return m_Aspect; }
    int GetClearFlags() const { return static_cast<int>(m_ClearFlags); }
    const ColorRGBA& GetBackgroundColor() const { return m_BackGroundColor; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    uint32_t GetEventMask() const { return m_EventMask; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    int GetTargetDisplay() const { return m_TargetDisplay; }
    int GetTargetEye() const { return m_TargetEye; }
    int GetRawRenderingPath() const { return m_RenderingPath; }
    bool GetStoredHDR() const { return m_HDR; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    float GetStereoSeparation() const { return m_StereoSeparation; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    bool GetStereoMirrorMode() const { return m_StereoMirrorMode; }
    int GetDepthTextureMode() const { return m_DepthTextureMode; }
    int GetTransparencySortMode() const { return m_TransparencySortMode; }
    int GetOpaqueSortMode() const { return m_OpaqueSortMode; }
    bool GetClearStencilAfterLighting() const { return m_ClearStencilAfterLighting; }
    bool IsImplicitAspect() const { return m_ImplicitAspect; }
    bool IsRendering() const { return m_IsRendering; }
    bool IsCulling() const { return m_IsCulling; }
    const Vector3f& GetVelocity() const { return m_Velocity; }

    void SetNear(float value);
    void SetFar(float value);
    void SetFov(float value);
    void SetOrthographicSize(float value);
    void SetOrthographic(bool value);
    void SetAspect(float value);
    void ResetAspect();
    void SetDepth(float depth);
    void SetBackgroundColor(const ColorRGBA& color) { m_BackGroundColor = color; }
    void SetClearFlags(int flags) { m_ClearFlags = static_cast<uint32_t>(flags); }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    void SetNormalizedViewportRect(const Rectf& rect);
    void SetTargetDisplay(int display) { m_TargetDisplay = display; }
    void SetRenderingPath(int path) { m_RenderingPath = path; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    void SetOcclusionCulling(bool value) { m_OcclusionCulling = value; }
    void SetDepthTextureMode(int mode) { m_DepthTextureMode = mode; }
    void SetTransparencySortMode(int mode) { m_TransparencySortMode = mode; }
    void SetClearStencilAfterLighting(bool clear) { m_ClearStencilAfterLighting = clear; }

    // --- Matrices
    const Matrix4x4f& GetWorldToCameraMatrix() const;
    const Matrix4x4f& GetProjectionMatrix() const;
    const Matrix4x4f& GetWorldToClipMatrix() const;
    Matrix4x4f GetCameraToWorldMatrix() const;
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    void ResetWorldToCameraMatrix();
    bool IsImplicitProjection() const { return m_ImplicitProjection; }
    bool IsImplicitWorldToCamera() const { return m_ImplicitWorldToCamera; }
    float GetProjectionNear() const;
    float GetProjectionFar() const;
    Matrix4x4f GetProjectionWithNearFar(float zNear, float zFar) const;
    // Handler of "OnTransformChanged".
    void OnTransformChanged();

    // --- Rectangles
    Rectf GetPixelRect() const;
    RectInt GetScreenViewportRect() const;
    float GetPixelWidth() const { return GetPixelRect().width; }
    float GetPixelHeight() const { return GetPixelRect().height; }

    // --- Conversions (failures give the zero vector)
    Vector3f WorldToScreenPoint(const Vector3f& point, bool* ok = nullptr) const;
    Vector3f WorldToViewportPoint(const Vector3f& point) const;
    Vector3f ScreenToViewportPoint(const Vector3f& point) const;
    Vector3f ScreenToWorldPoint(const Vector3f& point, bool* ok = nullptr) const;
    Vector3f ViewportToWorldPoint(const Vector3f& point) const;
    CameraRay ScreenPointToRay(const Vector2f& point) const;
    Vector3f ViewportToCameraPoint(const Vector3f& point) const;
    float GetFarPlaneWorldWidth() const;
    // The smaller of the far plane and the quality level's shadow distance
    // (0 without quality settings).
    float GetShadowDistance() const;

    // --- Rendering decisions
    bool IsValidToRender() const;
    int GetRenderingPath() const;
    bool IsHDRActive() const;
    bool CanUseScreenSpaceShadowDepth() const;

    // --- Targets
    RenderTexture* GetTargetTexture() const;
    int32_t GetTargetTextureInstanceID() const { return m_TargetTexture.GetInstanceID(); }
    void SetTargetTexture(RenderTexture* texture);
    void SetTargetBuffers(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                          RenderTexture* const* owners, RenderTexture* texture);
    RenderSurfaceBase* GetColorSurface(int index = 0) const { return m_ColorSurfaces[index]; }
    RenderSurfaceBase* GetDepthSurface() const { return m_DepthSurface; }
    RenderTexture* GetColorSurfaceOwner(int index = 0) const { return m_ColorSurfaceOwners[index]; }
    int GetColorSurfaceCount() const { return m_ColorSurfaceCount; }
    // A render texture is releasing a surface (of the texture, which may be null).
    void CheckReleasedTarget(RenderSurfaceBase* surface, RenderTexture* texture);

    void CopyFrom(const Camera& other);

    // Rendering flags set by the render steps.
    void SetIsRendering(bool rendering) { m_IsRendering = rendering; }
    void SetIsCulling(bool culling) { m_IsCulling = culling; }

    // The shader keywords and property names looked up at class start-up.
    static int32_t GetSoftParticlesKeyword();
    static int32_t GetHDRKeyword();
    static int32_t GetGammaKeyword();

    // Renderers drawn by this camera only; emptied after the camera renders.
    IntermediateRendererList& GetIntermediateRenderers() { return m_IntermediateRenderers; }

    // --- Culling and rendering
    // The frame walk's cull: flags 4, or 6 with occlusion culling.
    void Cull(CullResults& results);
    // A scripted render (culled and drawn even when disabled); with a
    // replacement shader no script messages are sent and the GUI layer is
    // skipped.
    void Render(int renderFlags, Shader* replacementShader = nullptr, const char* replacementTag = "");
    // Renders the faces of the mask into a readable ARGB32/RGB24 cube map or a
    // cube render texture; false (with an error) otherwise.
    bool RenderToCubemap(Texture* texture, int faceMask, CullResultsCustomHook hook = nullptr,
                         void* hookData = nullptr);
    // Clears the current target as the clear flags say (colour only: only
    // the colour of that).
    void Clear(bool colorOnly = false);
    void ClearSkybox();
    void SetupRender(ShaderPassContext& passContext, const CameraMatricesSnapshot& snapshot, int renderFlags);
    void SetCameraShaderProperties(ShaderPassContext& passContext, const CameraMatricesSnapshot& snapshot);
    // The rectangle of the current render target: the pixel rect for the
    // back buffer or the target texture, else the whole temporary target.
    Rectf GetRenderTargetRect() const;
    bool HasImageEffects() const;
    bool RendersStraightToDisplay(bool hasImageEffects) const;
    CameraMatricesSnapshot GetMatricesSnapshot() const;
    // The projection the skybox is drawn with: the non-oblique projection
    // with its near plane moved to `zNear` and the far clip plane.
    Matrix4x4f GetSkyboxProjection(float zNear) const;

    // The target of the render in progress (none: the back buffer).
    RenderTexture* GetCurrentRenderTarget() const { return m_CurrentRenderTarget; }
    void SetCurrentRenderTarget(RenderTexture* target) { m_CurrentRenderTarget = target; }
    // The camera's render-loop state (null until the loop is created).
    RenderLoop* GetRenderLoop() const { return m_RenderLoop; }
    void SetRenderLoop(RenderLoop* loop) { m_RenderLoop = loop; }
    // The camera's image-effect filters and command buffers (null until the
    // owners create them).
    ImageFilterRecord* GetImageFilters() const { return m_ImageFilters; }
    CommandBufferList* GetCommandBuffers() const { return m_CommandBuffers; }
    void SetImageFilters(ImageFilterRecord* filters) { m_ImageFilters = filters; }
    // Filters join and leave the camera's record here (nothing happens while
    // the camera has no record).
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(Object* component, ImageFilterFunction function);
    void SetCommandBuffers(CommandBufferList* buffers) { m_CommandBuffers = buffers; }
    // The depth textures of the render in progress.
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }
    void SetDepthTexture(RenderTexture* texture) { m_DepthTexture = texture; }
    void SetDepthNormalsTexture(RenderTexture* texture) { m_DepthNormalsTexture = texture; }
    CameraShadowMapCache& GetShadowTextureCache() { return *m_ShadowTextureCache; }
    // The camera's own replacement shader and tag (scripts set them).
    Shader* GetReplacementShader() const;
    const std::string& GetReplacementTag() const { return m_ReplacementTag; }
    void SetReplacementShader(Shader* shader, const char* tag);
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float distances[32]);
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool value) { m_LayerCullSpherical = value; }
    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    void SetVelocityAndLastPosition(const Vector3f& velocity, const Vector3f& lastPosition)
    {
        m_Velocity = velocity;
        m_LastPosition = lastPosition;
    }
    bool GetIsHDRActiveForRender() const { return m_IsHDRActive; }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void MarkProjectionDirty()
    {
        m_DirtyProjection = true;
        m_DirtyWorldToClip = true;
    }
    bool HasTarget() const;
    Matrix4x4f BuildImplicitProjection(float zNear, float zFar) const;
    // A screen point (pixels, z the distance) in the world, through the cached
    // clip-to-world inverse; false, with zero, where it cannot be unprojected.
    bool UnprojectScreenPoint(const Vector3f& point, const Matrix4x4f& cameraToWorld, const RectInt& rect,
                              Vector3f& out) const;

    mutable Matrix4x4f m_WorldToCameraMatrix;
    mutable Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldToClipMatrix;
    mutable Matrix4x4f m_NonObliqueProjectionMatrix;
    // The inverse that screen-to-world conversions use, with the world-to-clip
    // matrix it was inverted from: it is inverted again only when that changes.
    mutable Matrix4x4f m_ClipToWorldMatrix;
    mutable Matrix4x4f m_ClipToWorldSource;
    mutable bool m_ClipToWorldCached = false;
    mutable bool m_ClipToWorldInvertible = false;
    // The inverse of the world-to-camera matrix it was made from.
    mutable Matrix4x4f m_CameraToWorldMatrix;
    mutable Matrix4x4f m_CameraToWorldSource;
    mutable bool m_CameraToWorldCached = false;
    float m_FieldOfView;
    PPtr<RenderTexture> m_TargetTexture;
    RenderSurfaceBase* m_ColorSurfaces[kMaxColorSurfaces];
    int32_t m_ColorSurfaceCount;
    RenderSurfaceBase* m_DepthSurface;
    RenderTexture* m_ColorSurfaceOwners[kMaxColorSurfaces];
    RenderTexture* m_CurrentRenderTarget;
    int32_t m_TargetDisplay;
    int32_t m_TargetEye;
    uint32_t m_ClearFlags;
    ColorRGBA m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    uint32_t m_CullingMask;
    uint32_t m_EventMask;
    float m_Depth;
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    float m_OrthographicSize;
    float m_NearClip;
    float m_FarClip;
    int32_t m_RenderingPath;
    float m_LayerCullDistances[32];
    float m_Aspect;
    int32_t m_OpaqueSortMode;
    int32_t m_TransparencySortMode;
    int32_t m_DepthTextureMode;
    mutable bool m_DirtyWorldToCamera;
    mutable bool m_DirtyProjection;
    mutable bool m_DirtyWorldToClip;
    mutable bool m_DirtyNonObliqueProjection;
    bool m_ImplicitWorldToCamera;
    bool m_ImplicitProjection;
    bool m_ImplicitNonObliqueProjection;
    bool m_ImplicitAspect;
    bool m_ImplicitFieldOfView;
    bool m_Orthographic;
    bool m_OcclusionCulling;
    bool m_LayerCullSpherical;
    bool m_HDR;
    bool m_IsHDRActive;
    bool m_IsRendering;
    bool m_IsCulling;
    bool m_ClearStencilAfterLighting;
    float m_StereoSeparation;
    float m_StereoConvergence;
    bool m_StereoMirrorMode;
    IntermediateRendererList m_IntermediateRenderers;
    RenderLoop* m_RenderLoop = nullptr;
    ImageFilterRecord* m_ImageFilters = nullptr;
    CommandBufferList* m_CommandBuffers = nullptr;
    RenderTexture* m_DepthTexture = nullptr;
    RenderTexture* m_DepthNormalsTexture = nullptr;
    CameraShadowMapCache* m_ShadowTextureCache = nullptr;
    PPtr<Shader> m_ReplacementShader;
    std::string m_ReplacementTag;
};

// The camera's render-loop and filter state: created with the camera,
// destroyed with it (defined with the camera's rendering).
void CreateCameraRenderState(Camera& camera);
void DestroyCameraRenderState(Camera& camera);

// The platform's display count as cameras see it (only display 0 renders here).
int GetCameraDisplayCount();
// The platform layer answers a display's system size through this query
// (false for an unknown display); without one only the screen size is known.
typedef bool (*CameraDisplaySizeQuery)(int display, int& width, int& height);
void SetCameraDisplaySizeQuery(CameraDisplaySizeQuery query);
