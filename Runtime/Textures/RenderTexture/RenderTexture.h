#pragma once

#include <cstdint>

#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Textures/Texture/Texture.h"

struct Rectf;
struct RenderSurfaceBase;

// Colour formats of render textures (0 to 21; anything else is invalid).
enum RenderTextureFormat : int32_t
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1,
    kRTFormatARGBHalf = 2,
    kRTFormatShadowMap = 3,
    kRTFormatDefault = 7,
    kRTFormatDefaultHDR = 9,
    kRTFormatCount = 22,
};

// Depth buffers of render textures: none, 16-bit, 24-bit.
enum DepthBufferFormat : int32_t
{
    kDepthFormatNone = 0,
    kDepthFormat16 = 1,
    kDepthFormat24 = 2,
};

// RenderTexture::SetActive flags.
enum RenderTextureActivateFlags : uint32_t
{
    kRTActivateKeepViewport = 1 << 0,
    kRTActivatePassOn1 = 1 << 1,
    kRTActivateDontLoadColor = 1 << 2,
    kRTActivateDontLoadDepth = 1 << 3,
    kRTActivatePassOn4 = 1 << 4,
};

// Set-up flags handed to the device.
enum RenderTargetSetupFlags : uint32_t
{
    kRTSetupForceColorLoad = 1,
    kRTSetupForceDepthLoad = 2,
    kRTSetupFlag8 = 8,
};

// The render-target description that SetRenderTargets consumes.
typedef RenderSurfaceSetup RenderTargetSetup;

// A texture that the device draws into: a colour surface, for multisampled
// textures on devices that cannot render multisampled into a texture a
// single-sample resolve surface, and a depth surface. The description (size,
// samples, formats, dimension, mip options) is kept while the texture is not
// created; Create makes the surfaces, Release destroys them, and the setters
// refuse while they exist.
//
// Every texture that ran its after-load step is on RenderTextureList; the
// surfaces of created textures are in the surface owner map, through which
// GetActive answers which texture the device renders into.
//
// Threading: main thread only; no locks.
class RenderTexture : public Texture
{
public:
    static constexpr int kClassID = 84;

    RenderTexture(MemoryLabel label, CreationMode mode);
    ~RenderTexture() override;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int awakeMode) override;
    int64_t GetRuntimeMemorySize() const override;
    // The bytes a render texture of this description takes on the device
    // (colour with its faces, slices and mip chain, plus depth, times the
    // samples).
    static int64_t EstimateMemorySize(int width, int height, int volumeDepth, int colorFormat,
                                      int depthFormat, int dimension, bool mipMap, int antiAliasing);
    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    int GetDimension() const override { return m_Dimension; }
    int GetCompareMode() const override { return m_CompareMode; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool /*forceUnloadAll*/) override {}
    void UploadToGfxDevice() override {}
    bool ExtractImage(ImageReference&, ImageBlitMode, bool, int) const override { return false; }

    // Description setters: each refuses (error, nothing changed) on a created
    // texture.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetAntiAliasing(int samples);
    void SetDepthFormat(int format);
    void SetColorFormat(int format);
    void SetDimension(int dimension);
    void SetMipMap(bool mipMap);
    void SetGenerateMips(bool generate);
    void SetSRGBReadWrite(bool sRGB);
    // Only for shadow-map textures; applies the settings when it changes.
    void SetCompareMode(int mode);
    void SetVolumeDepth(int depth) { m_VolumeDepth = depth; }
    // Set by the temporary render-texture pool before it creates a texture.
    void SetRandomWrite(bool randomWrite) { m_RandomWrite = randomWrite; }
    // Set on temporary buffers asked for with lazy creation: their surfaces
    // are not created when handed out.
    void SetCreateLazily(bool lazily) { m_CreateLazily = lazily; }
    bool GetCreateLazily() const { return m_CreateLazily; }
    void SetFlipProjection(bool flip) { m_FlipProjection = flip; }

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetAntiAliasing() const { return m_AntiAliasing; }
    int GetVolumeDepth() const { return m_VolumeDepth; }
    int GetColorFormat() const { return m_ColorFormat; }
    int GetDepthFormat() const { return m_DepthFormat; }
    bool GetMipMap() const { return m_MipMap; }
    bool GetGenerateMips() const { return m_GenerateMips; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    bool GetRandomWrite() const { return m_RandomWrite; }
    bool GetFlipProjection() const { return m_FlipProjection; }
    // Set once by the scripts' constructor, before Reset.
    void SetCreatedFromScript(bool created) { m_CreatedFromScript = created; }
    bool IsCreatedFromScript() const { return m_CreatedFromScript; }
    bool IsDepthATexture() const { return m_DepthIsTexture; }
    TextureID GetSecondaryTextureID() const { return m_SecondaryTexID; }
    RenderSurfaceBase* GetColorSurface() const { return m_ColorHandle; }
    RenderSurfaceBase* GetResolveSurface() const { return m_ResolvedColorHandle; }
    RenderSurfaceBase* GetDepthSurface() const { return m_DepthHandle; }
    int64_t GetCountedMemorySize() const { return m_MemorySize; }

    // Creates the surfaces; true when the texture is (or already was) created.
    bool Create();
    // Destroys the surfaces (the active texture hands the target back to the
    // back buffer first, with an error).
    void Release();
    bool IsCreated() const { return m_ColorHandle != nullptr || m_DepthHandle != nullptr; }
    void DiscardContents(bool discardColor, bool discardDepth);
    void MarkRestoreExpected();
    // Copies a rectangle of the current render target into the texture.
    void GrabPixels(int x, int y, int width, int height);
    void ResolveAntiAliasedSurface();
    bool AreMipmapsAllowed(bool requested) const;
    void UpdateTexelSizeAndMipCount(bool mips);

    // Binds the texture (its colour and depth surfaces), or the back buffer
    // for null, as the only colour target. False for a 3D texture.
    static bool SetActive(RenderTexture* texture, int mipLevel = 0, int cubemapFace = -1, uint32_t flags = 0);
    // The render texture that owns the device's active colour surface of the
    // index (else its depth surface); null for the back buffer.
    static RenderTexture* GetActive(int index = 0);
    // Tells the device the back buffer's contents need not be kept.
    static void DiscardBackBufferContents(bool discardColor, bool discardDepth);
    // Back buffer, then every texture of the list released.
    static void ReleaseAll();

    // From render surface records to the render texture that owns them; made
    // with the device.
    static void InitializeSurfaceMap();
    static void CleanupSurfaceMap();
    static bool IsSurfaceMapInitialized();
    static RenderTexture* FindBySurface(const RenderSurfaceBase* surface);

    static void RegisterClass();

    // The intrusive list links (RenderTextureList).
    RenderTexture* m_ListPrevious = nullptr;
    RenderTexture* m_ListNext = nullptr;

private:
    void DestroySurfaces();
    bool IsNativeDepthTexture() const;
    // Logs the refusal of a setter on a created texture; true when refused.
    bool RefuseWhenCreated(const char* message) const;

    int32_t m_Width;
    int32_t m_Height;
    int32_t m_AntiAliasing;
    int32_t m_VolumeDepth;
    int32_t m_ColorFormat;
    int32_t m_DepthFormat;
    int32_t m_Dimension;
    int32_t m_CompareMode;
    bool m_MipMap;
    bool m_GenerateMips;
    bool m_SRGB;
    bool m_RandomWrite;
    bool m_CreateLazily = false;
    bool m_FlipProjection;
    TextureID m_SecondaryTexID;
    RenderSurfaceBase* m_ColorHandle;
    RenderSurfaceBase* m_ResolvedColorHandle;
    RenderSurfaceBase* m_DepthHandle;
    int64_t m_MemorySize;
    bool m_DepthIsTexture;
    bool m_CreatedFromScript = false;

    // What ApplySettings last handed the device for the textures: the same
    // again leaves the device's sampling state as it is (a temporary taken
    // from the free list applies its settings anew each time). No device
    // until the surfaces are made and their settings applied.
    struct AppliedSampling
    {
        const GfxDevice* device = nullptr;
        uint32_t texture = 0, secondaryTexture = 0;
        int32_t dimension = 0, filterMode = 0, wrapMode = 0, aniso = 0, colorSpace = 0, compareMode = 0;
        uint32_t mipBiasBits = 0;
        bool hasMipMap = false, depthIsTexture = false;

        bool operator==(const AppliedSampling&) const = default;
    };
    AppliedSampling m_AppliedSampling;
};

// Every render texture that ran its after-load step, newest first.
struct RenderTextureList
{
    static RenderTexture* GetFirst();
    static bool Contains(const RenderTexture* texture);
    static size_t Count();
    static void PushFront(RenderTexture* texture);
    static void Remove(RenderTexture* texture);
};

// Builds the setup of the given colour surfaces (null: the back buffer's) and
// depth surface, consuming their pending load and store actions. Flags as for
// RenderTexture::SetActive.
void SetRenderTargetSurfaces(RenderTargetSetup& setup, int colorCount, RenderSurfaceBase* const* colors,
                             RenderSurfaceBase* depth, int mipLevel, int cubemapFace, uint32_t flags);
// Resolves the multisampled textures that stop being targets and hands the
// setup to the device; false (once-only error) for a 3D first texture.
bool ApplyRenderTargetSetup(const RenderTargetSetup& setup, RenderTexture* const* textures);

// What render textures need of the cameras, which stand above them: telling
// them a surface is going away (so a camera rendering into it lets go), and
// the pixel rectangle of the camera rendering now (false when none is). The
// camera registry installs both; without them neither happens.
struct RenderTextureCameraHooks
{
    void (*surfaceReleased)(RenderSurfaceBase* surface, RenderTexture* texture) = nullptr;
    bool (*renderingCameraPixelRect)(Rectf& rect) = nullptr;
};
void SetRenderTextureCameraHooks(const RenderTextureCameraHooks& hooks);

// The colour format of the render texture whose texture ID is `texture`; -1
// when no render texture has that ID.
int GetRenderTextureFormatOfTextureID(TextureID texture);
