/*
 * Makes the device surfaces behind a render texture and selects which surfaces are drawn into.
 * Create turns the description (size, formats, samples, dimension) into a colour surface, a depth
 * surface and sometimes a resolve surface, and enters the first two in a map from surface to
 * owner; DestroySurfaces undoes this. SetActive calls Create on demand, fills a RenderTargetSetup
 * and lets ApplyRenderTargetSetup resolve the multisampled targets being left before the device
 * switches. GetActive uses the map to get from the device's surface back to its texture, and a
 * linked list of loaded textures serves ReleaseAll and format lookups.
 */
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <google/dense_hash_map>

#include "Runtime/Gfx/GfxDevice/RectIntUtility.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"

namespace
{
// The hooks called in the code below are tested for null first, so they may stay unset.
RenderTextureCameraHooks s_CameraHooks;

// Pointer keys are spread by a multiplication; the table masks the result.
struct SurfacePointerHash
{
    size_t operator()(const RenderSurfaceBase* surface) const
    {
        // The multiplier is odd, so different addresses give different 64-bit products before the
        // cast to size_t.
        return static_cast<size_t>(reinterpret_cast<uintptr_t>(surface) * 0x106689D45497FDB5ull);
    }
};

typedef std::pair<const RenderSurfaceBase* const, RenderTexture*> SurfaceEntry;
typedef google::dense_hash_map<const RenderSurfaceBase*, RenderTexture*, SurfacePointerHash,
                               std::equal_to<const RenderSurfaceBase*>,
                               LabelledAllocator<SurfaceEntry, kMemSTL>>
    RenderSurfaceOwnerMap;
// Maps colour and depth surfaces to the texture that made them. The resolve surface is not
// entered, so FindBySurface answers null for it. Neither keys nor values are owned:
// DestroySurfaces has to erase the entries before the surfaces go away. Null until
// InitializeSurfaceMap runs.
RenderSurfaceOwnerMap* s_SurfaceMap = nullptr;

// Head of a doubly linked list threaded through the textures' own m_ListPrevious and m_ListNext.
// The list owns nothing; a texture enters it in AwakeAfterLoad and leaves it in
// CleanupBeforeDestroy.
RenderTexture* s_ListHead = nullptr;

// The render textures are registered by the player's class list.
struct RenderTextureClassRegistration
{
    // Runs during static initialization, so the callback is installed without an explicit call
    // from elsewhere.
    RenderTextureClassRegistration()
    {
        InstallPlayerClassCallbacks(RenderTexture::kClassID, &RenderTexture::RegisterClass, nullptr, nullptr,
                                    nullptr);
    }
} s_RenderTextureClassRegistration;

// Bytes per pixel counted for each colour format.
const int kColorFormatBytes[kRTFormatCount] = {4,  4, 8, 4, 2, 2, 2,  4, 4, 8, 8,
                                               16, 8, 4, 4, 2, 1, 16, 8, 4, 4, 4};
// Indexed by depth format: none, 16 bit, 24 bit. A 24 bit depth texel is counted as four bytes.
const int kDepthFormatBytes[3] = {0, 2, 4};

bool IsPowerOfTwo(int value)
{
    // A power of two has a single bit set, so taking one away clears it: 8 & 7 is 0, while 12 & 11
    // is 8. Zero would pass the bit test as well, hence the test for a positive value.
    return value > 0 && (value & (value - 1)) == 0;
}

bool IsValidColorFormat(int format)
{
    // The unsigned cast folds both bounds into one comparison: -1 becomes 4294967295 and fails
    // like any value past the end.
    return static_cast<uint32_t>(format) < static_cast<uint32_t>(kRTFormatCount);
}

int ResolveColorFormat(int format)
{
    // What the two default formats stand for is the device's choice, so without a device they come
    // back unresolved.
    if (!IsGfxDevice())
        return format;
    if (format == kRTFormatDefaultHDR)
        return GetGfxDevice().GetDefaultHDRRTFormat();
    if (format == kRTFormatDefault)
        return GetGfxDevice().GetDefaultRTFormat();
    return format;
}

bool IsGLESRenderer(int renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

// Takes the surface's pending load and store actions into the setup slot.
void ConsumeActions(RenderSurfaceBase* surface, bool dontLoad, uint8_t& loadAction, uint8_t& storeAction)
{
    // The output slots keep the zeros the caller put there when there is no surface.
    if (surface == nullptr)
        return;
    // dontLoad replaces only the load action; the surface's store action is taken as it is in both
    // cases.
    loadAction = dontLoad ? 2 : surface->loadAction;
    storeAction = surface->storeAction;
    // Cleared once taken, so that the next selection of this surface does not apply the same
    // actions again.
    surface->loadAction = 0;
    surface->storeAction = 0;
}
} // namespace

void SetRenderTextureCameraHooks(const RenderTextureCameraHooks& hooks)
{
    s_CameraHooks = hooks;
}

// ---------------------------------------------------------------------------
// Life cycle

RenderTexture::RenderTexture(MemoryLabel label, CreationMode mode)
    : Texture(label, mode), m_Width(256), m_Height(256), m_AntiAliasing(1), m_VolumeDepth(1),
      m_ColorFormat(kRTFormatARGB32), m_DepthFormat(kDepthFormat24), m_Dimension(kTexDim2D), m_CompareMode(2),
      m_MipMap(false), m_GenerateMips(true), m_SRGB(false), m_RandomWrite(false), m_FlipProjection(true),
      m_SecondaryTexID(CreateTextureIDOnDevice()), m_ColorHandle(nullptr), m_ResolvedColorHandle(nullptr),
      m_DepthHandle(nullptr), m_MemorySize(0), m_DepthIsTexture(false)
{
    m_TextureSettings.m_WrapMode = 1;
}

RenderTexture::~RenderTexture()
{
    // The secondary ID is created in the constructor and kept through each Create and Release, so
    // it is given back only here.
    FreeTextureIDOnDevice(m_SecondaryTexID);
}

void RenderTexture::CleanupBeforeDestroy()
{
    // Release comes first because it may have to select the back buffer and passes this texture to
    // the camera hook, both of which need the object intact. The secondary ID leaves the object
    // map here, before the destructor frees the ID.
    Release();
    RenderTextureList::Remove(this);
    TextureObjectMap::Remove(m_SecondaryTexID);
    Texture::CleanupBeforeDestroy();
}

// Brings loaded fields into the ranges the rest of the class relies on and links the texture into
// the list. No surface is made here; that waits for Create, which SetActive calls when it needs
// to.
void RenderTexture::AwakeAfterLoad(int awakeMode)
{
    Texture::AwakeAfterLoad(awakeMode);
    // At least 1 in each direction, so the texel size can be computed as a reciprocal below.
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    // Only the range is enforced: 0 becomes 1 and 16 becomes 8, but a loaded 3 stays 3 until
    // RenderTextureSampleCount reduces it.
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    // Loaded data is outside input: formats the tables do not cover are
    // replaced before anything indexes a table with them.
    if (!IsValidColorFormat(m_ColorFormat))
    {
        char message[160];
        std::snprintf(message, sizeof(message), "RenderTexture: invalid color format %d, using format 0",
                      m_ColorFormat);
        ErrorStringObject(message, GetInstanceID());
        m_ColorFormat = kRTFormatARGB32;
    }
    // Compared as unsigned, so negative values are replaced too.
    if (static_cast<uint32_t>(m_DepthFormat) > kDepthFormat24)
    {
        char message[160];
        std::snprintf(message, sizeof(message), "RenderTexture: invalid depth format %d, using format 2",
                      m_DepthFormat);
        ErrorStringObject(message, GetInstanceID());
        m_DepthFormat = kDepthFormat24;
    }
    const bool depthFormat = IsDepthRTFormat(m_ColorFormat);
    if (depthFormat)
        m_MipMap = false;
    // The width wins for a cube: 256 x 128 is loaded as 256 x 256, which Create's test for equal
    // sides then accepts.
    if (m_Dimension == kTexDimCUBE)
        m_Height = m_Width;
    if ((!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height)) && m_TextureSettings.m_WrapMode == 0)
        m_TextureSettings.m_WrapMode = 1;
    if (depthFormat)
        m_TextureSettings.m_WrapMode = 1;
    // PushFront ignores a texture that is already listed, so one that awakes again is taken out
    // first and moves to the front.
    RenderTextureList::Remove(this);
    RenderTextureList::PushFront(this);
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::RegisterClass()
{
    // The base class goes first because the registration below names it as the parent.
    RegisterBaseClassIfNeeded(Texture::kClassID);
    RegisterObjectClass(kClassID, Texture::kClassID, "RenderTexture", sizeof(RenderTexture),
                        &ProduceObjectOfClass<RenderTexture>, false);
}

// ---------------------------------------------------------------------------
// Description

bool RenderTexture::RefuseWhenCreated(const char* message) const
{
    // Shared guard of the description setters. The surfaces were made from the old values, so a
    // true result tells the setter to leave its field alone; after Release the same call goes
    // through.
    if (!IsCreated())
        return false;
    ErrorStringObject(message, GetInstanceID());
    return true;
}

void RenderTexture::SetWidth(int width)
{
    if (RefuseWhenCreated("Setting width of already created render texture is not supported!"))
        return;
    // Stored without a range check. A width below 1 is refused later by FitRenderTextureSize, and
    // a zero leaves the old texel size in place.
    m_Width = width;
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::SetHeight(int height)
{
    if (RefuseWhenCreated("Setting height of already created render texture is not supported!"))
        return;
    m_Height = height;
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::SetAntiAliasing(int samples)
{
    // Stricter than the clamp in AwakeAfterLoad: 3 is refused here and the old value stays. The
    // value is judged before the created state, so a bad value is reported even on a texture with
    // surfaces.
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
    {
        ErrorStringObject("Invalid antiAliasing value (must be 1, 2, 4 or 8)", GetInstanceID());
        return;
    }
    if (RefuseWhenCreated("Setting anti-aliasing of already created render texture is not supported!"))
        return;
    m_AntiAliasing = samples;
}

void RenderTexture::SetDepthFormat(int format)
{
    if (static_cast<uint32_t>(format) > kDepthFormat24)
    {
        ErrorString("Invalid DepthBufferFormat!");
        return;
    }
    if (RefuseWhenCreated("Setting depth format of already created render texture is not supported!"))
        return;
    m_DepthFormat = format;
}

void RenderTexture::SetColorFormat(int format)
{
    // The default is made concrete before the range check, so the field holds the format the
    // device named at the time of the call, or ARGB32 without a device.
    if (format == kRTFormatDefault)
        format = IsGfxDevice() ? GetGfxDevice().GetDefaultRTFormat() : kRTFormatARGB32;
    // Create and EstimateMemorySize index per-format tables with this value, so nothing outside
    // the range may be stored.
    if (!IsValidColorFormat(format))
    {
        ErrorString("Invalid RenderTextureFormat!");
        return;
    }
    if (RefuseWhenCreated("Setting color format of already created render texture is not supported!"))
        return;
    m_ColorFormat = format;
    // ApplySettings forces the same for depth formats; doing it here keeps the stored setting in
    // step before any surface exists.
    if (IsDepthRTFormat(format))
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetDimension(int dimension)
{
    if (RefuseWhenCreated("Setting dimension of already created render texture is not supported!"))
        return;
    // The height is not adjusted for a cube here; Create fails later if the two sides differ.
    m_Dimension = dimension;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    if (RefuseWhenCreated("Setting mipmap mode of already created render texture is not supported!"))
        return;
    // Stores what the device allows, not what was asked. The answer depends on m_Dimension, so the
    // dimension should be set first; Create asks again in case it changed.
    m_MipMap = AreMipmapsAllowed(mipMap);
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::SetGenerateMips(bool generate)
{
    if (RefuseWhenCreated("Setting mipmap generation of already created render texture is not supported!"))
        return;
    // Judged by the mipmap and depth settings of this moment, so both should be set before this
    // call. Only turning generation off can be overruled.
    if (m_MipMap && m_DepthFormat != kDepthFormatNone && !generate)
    {
        WarningStringObject("Mipmapped RenderTextures with manual mip generation can't have depth buffer",
                            GetInstanceID());
        generate = true;
    }
    m_GenerateMips = generate;
}

void RenderTexture::SetSRGBReadWrite(bool sRGB)
{
    if (RefuseWhenCreated("Setting sRGB mode of already created render texture is not supported!"))
        return;
    const int hdrFormat = IsGfxDevice() ? GetGfxDevice().GetDefaultHDRRTFormat() : kRTFormatARGBHalf;
    // The request is dropped without a message in gamma space and for the device's HDR format. The
    // colour format is read here, so it should be set before this.
    m_SRGB = sRGB && GetActiveColorSpace() == kLinearColorSpace && m_ColorFormat != hdrFormat;
}

void RenderTexture::SetCompareMode(int mode)
{
    // The compare mode matters to shadow maps only; other formats ignore the call, and an
    // unchanged mode costs no device work.
    if (m_ColorFormat != kRTFormatShadowMap || m_CompareMode == mode)
        return;
    m_CompareMode = mode;
    // The base applies the colour texture alone: the secondary's state is
    // no longer what was last applied to both.
    m_AppliedSampling = AppliedSampling();
    Texture::ApplySettings();
}

// Answers for the device and the dimension alone. The size and sample count also rule mipmaps out,
// but Create tests those, since they can still change until then.
bool RenderTexture::AreMipmapsAllowed(bool requested) const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!requested || !caps.mipmappedRenderTextures)
        return false;
    if (m_Dimension == kTexDimCUBE && caps.cubemapRenderTextureNoMips)
        return false;
    if (m_Dimension == kTexDim3D && caps.renderTexture3DNoMips)
        return false;
    return true;
}

// Takes mips as a parameter because Create may have to do without them, for example with
// multisampling, while m_MipMap keeps the request.
void RenderTexture::UpdateTexelSizeAndMipCount(bool mips)
{
    m_MipCount = 1;
    // Guards the two divisions; with a zero side the previous texel size remains and the mip count
    // is 1.
    if (m_Width != 0 && m_Height != 0)
    {
        SetTexelSize(1.0f / static_cast<float>(m_Width), 1.0f / static_cast<float>(m_Height));
        if (mips)
            m_MipCount = CalculateMipMapCount3D(m_Width, m_Height, 1);
    }
}

namespace
{
bool IsNativeDepthFormat(int colorFormat)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Shadow maps are real depth textures where the device samples them with
    // comparison.
    return (colorFormat == kRTFormatDepth && caps.nativeDepthTextures) ||
           (colorFormat == kRTFormatShadowMap && caps.hasShadowSamplers);
}
} // namespace

bool RenderTexture::IsNativeDepthTexture() const
{
    return IsNativeDepthFormat(m_ColorFormat);
}

// An estimate made from the description alone, without asking the device. With ARGB32 and 24 bit
// depth, 1024 x 1024 gives 4194304 bytes of colour and the same of depth, 8388608 in all; mipmaps
// add 1398101 to the colour, and four samples multiply the sum by 4. A separate resolve surface is
// not counted.
int64_t RenderTexture::EstimateMemorySize(int width, int height, int volumeDepth, int colorFormat,
                                          int depthFormat, int dimension, bool mipMap, int antiAliasing)
{
    // Widened before multiplying: 16384 x 16384 at 8 bytes is already 2147483648, one more than a
    // 32-bit int holds.
    const int64_t pixels = static_cast<int64_t>(width) * static_cast<int64_t>(height);
    // A native depth texture keeps its data in the depth surface, so no colour bytes are counted
    // for it. An invalid format counts as 0 instead of indexing past the table.
    const int colorBytes = IsNativeDepthFormat(colorFormat) || !IsValidColorFormat(colorFormat)
                               ? 0
                               : kColorFormatBytes[colorFormat];
    int64_t color = pixels * colorBytes;
    if (dimension == kTexDimCUBE)
        color *= 6;
    else if (dimension == kTexDim3D)
        color *= volumeDepth;
    // Each level has a quarter of the texels of the one before, and 1/4 + 1/16 + ... approaches
    // 1/3.
    if (mipMap && GetGraphicsCaps().mipmappedRenderTextures)
        color += color / 3;
    const int depthBytes =
        static_cast<uint32_t>(depthFormat) <= kDepthFormat24 ? kDepthFormatBytes[depthFormat] : 0;
    // Depth is counted once even for cubes and volumes, whose faces or slices multiply only the
    // colour part.
    return (color + pixels * depthBytes) * antiAliasing;
}

int64_t RenderTexture::GetRuntimeMemorySize() const
{
    return EstimateMemorySize(m_Width, m_Height, m_VolumeDepth, m_ColorFormat, m_DepthFormat, m_Dimension,
                              m_MipMap, m_AntiAliasing);
}

// Corrects the sampling settings to what the format permits, then sends them to the device unless
// the same state was already applied to these surfaces.
void RenderTexture::ApplySettings()
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (IsGLESRenderer(device.GetRenderer()))
    {
        // Where the device cannot filter the format, the stored filter mode itself is overwritten,
        // so the change outlasts this call.
        if ((IsHalfOrDepthRTFormat(m_ColorFormat) && !caps.gles.halfRenderTargetFiltering) ||
            (IsFloatRTFormat(m_ColorFormat) && !caps.gles.floatRenderTargetFiltering))
            m_TextureSettings.m_FilterMode = 0;
    }
    if (IsDepthRTFormat(m_ColorFormat) || m_DepthIsTexture)
        m_TextureSettings.m_Aniso = 0;
    const int colorSpace = GetActiveColorSpace() == kLinearColorSpace ? m_ColorSpace : 0;
    // Collects each input of the Apply calls below, along with the device and both texture IDs. A
    // new setting that reaches Apply has to be added here as well, or a change to it alone would
    // be skipped as already applied.
    AppliedSampling applied;
    applied.device = &device;
    applied.texture = static_cast<uint32_t>(m_TexID);
    applied.secondaryTexture = static_cast<uint32_t>(m_SecondaryTexID);
    applied.dimension = GetDimension();
    applied.filterMode = m_TextureSettings.m_FilterMode;
    applied.wrapMode = m_TextureSettings.m_WrapMode;
    applied.aniso = m_TextureSettings.GetEffectiveAniso();
    applied.colorSpace = colorSpace;
    applied.compareMode = m_CompareMode;
    // Kept as bits so that the comparison is exact and a NaN bias still equals itself.
    applied.mipBiasBits = std::bit_cast<uint32_t>(m_TextureSettings.m_MipBias);
    applied.hasMipMap = HasMipMap();
    applied.depthIsTexture = m_DepthIsTexture;
    if (IsCreated() && applied == m_AppliedSampling)
        return;
    m_TextureSettings.Apply(device, m_TexID, GetDimension(), HasMipMap(), colorSpace, m_CompareMode);
    // The secondary ID carries the depth surface only when Create set m_DepthIsTexture, and it
    // then needs the same sampling state as the colour texture.
    if (m_DepthIsTexture)
        m_TextureSettings.Apply(device, m_SecondaryTexID, GetDimension(), HasMipMap(), colorSpace,
                                m_CompareMode);
    // Remembered for made surfaces only: storage made later starts from the
    // device's own sampling state.
    m_AppliedSampling = IsCreated() ? applied : AppliedSampling();
}

// ---------------------------------------------------------------------------
// Surfaces

// The size checks of a render texture: positive, square power of two for a
// cube, and halved (down to 4) until the device takes it; false, with the
// error logged, when it cannot be made.
static bool FitRenderTextureSize(const GraphicsCaps& caps, GfxDevice& device, int32_t& width, int32_t& height,
                                 int32_t dimension, int instanceID)
{
    if (width < 1 || height < 1)
    {
        ErrorStringObject("RenderTexture.Create failed: width & height must be larger than 0", instanceID);
        return false;
    }
    // A size that is not a power of two is never halved: when the device refuses it, creation
    // fails.
    const bool powerOfTwo = IsPowerOfTwo(width) && IsPowerOfTwo(height);
    if (dimension == kTexDimCUBE && (!powerOfTwo || width != height))
    {
        ErrorStringObject(
            "RenderTexture.Create failed: cube maps must be power of two and width must match height",
            instanceID);
        return false;
    }
    if (!device.IsRenderTargetSizeSupported(width, height))
    {
        if (!powerOfTwo)
        {
            ErrorStringObject("RenderTexture.Create failed: requested size is too large.", instanceID);
            return false;
        }
        // The loop below stops at 4, so a smaller device limit could not be met by halving.
        if (caps.maxRenderTextureSize <= 3)
        {
            ErrorStringObject("RenderTexture.Create failed: maxRenderTextureSize is too small", instanceID);
            return false;
        }
        // Both sides are halved together, with a floor of 4. If the device first takes 1024 x 4,
        // then 4096 x 8 goes to 2048 x 4 and on to 1024 x 4. The sides of a cube stay equal. The
        // references are Create's m_Width and m_Height, so the texture keeps the reduced size.
        while (!device.IsRenderTargetSizeSupported(width, height) && (width > 4 || height > 4))
        {
            width = std::max(width / 2, 4);
            height = std::max(height / 2, 4);
        }
    }
    return true;
}

// The multisample count: the asked one, halved until the format and depth
// masks take it, 1 without multisampled textures or for other than 2D.
static int RenderTextureSampleCount(const GraphicsCaps& caps, int32_t antiAliasing, bool srgb,
                                    int32_t colorFormat, int resolvedFormat, int32_t depthFormat,
                                    int32_t dimension)
{
    int samples = std::clamp(antiAliasing, 1, 8);
    if (caps.multisampledRenderTextures && samples >= 2)
    {
        // The resolved format is what the surface is made with, so its mask is preferred; the
        // unresolved one serves when the device's answer lies outside the tables.
        const int maskFormat = IsValidColorFormat(resolvedFormat) ? resolvedFormat : colorFormat;
        const uint32_t colorMask = caps.sampleCountMasks[SampleCountMaskIndex(maskFormat, srgb)];
        const uint32_t depthMask = caps.sampleCountMasks[DepthSampleCountMaskIndex(depthFormat)];
        // Bit n of a mask stands for n samples, and colour and depth must both have it. Asked for
        // 8 with only bits 2 and 4 in common, the loop tries 8 and stops at 4. With no common bit
        // it goes 8, 4, 2 and leaves with 1, which is not looked up.
        while ((colorMask & depthMask & (1u << samples)) == 0)
        {
            const bool last = samples <= 3;
            samples /= 2;
            if (last)
                break;
        }
    }
    else
        samples = 1;
    if (dimension != kTexDim2D)
        samples = 1;
    return samples;
}

// Does nothing and answers true when the surfaces exist. Otherwise all refusals come before the
// first surface is made, so an early false leaves nothing to undo, though the size may already
// have been reduced. Once surfaces are requested, a failure goes through DestroySurfaces.
bool RenderTexture::Create()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.renderTextures || !IsGfxDevice())
        return false;
    if (IsCreated())
        return true;
    // Clears handles that may be left over and forgets the applied sampling state, so that
    // ApplySettings at the end really writes to the new storage.
    DestroySurfaces();
    GfxDevice& device = GetGfxDevice();
    const int instanceID = GetInstanceID();

    // Taken before the size is fitted: fitting halves powers of two only.
    const bool powerOfTwo = IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height);
    if (!FitRenderTextureSize(caps, device, m_Width, m_Height, m_Dimension, instanceID))
        return false;
    // The range test must stay in front, because the format then indexes the support table.
    if (!IsValidColorFormat(m_ColorFormat) || !caps.renderTextureFormatSupport[m_ColorFormat])
    {
        ErrorStringObject("RenderTexture.Create failed: format unsupported.", instanceID);
        return false;
    }
    if (!powerOfTwo && caps.npotRenderTextureLevel == 0)
    {
        ErrorStringObject("RenderTexture.Create failed: non-power-of-two sizes not supported.", instanceID);
        return false;
    }
    if (m_Dimension == kTexDimCUBE && (!caps.cubemapRenderTextures || IsDepthRTFormat(m_ColorFormat)))
    {
        ErrorStringObject("RenderTexture.Create failed: cubemap not supported.", instanceID);
        return false;
    }
    if (m_Dimension == kTexDim3D && (!caps.textures3D || !caps.renderTextures3D))
    {
        ErrorStringObject("RenderTexture.Create failed: volume texture not supported.", instanceID);
        return false;
    }
    if (static_cast<uint32_t>(m_DepthFormat) > kDepthFormat24)
        m_DepthFormat = kDepthFormat24;

    const bool nativeDepth = IsNativeDepthTexture();
    // The texture's content is the depth surface here, so it cannot do without a depth format.
    if (nativeDepth && m_DepthFormat == kDepthFormatNone)
    {
        WarningStringObject(
            "RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. "
            "Changing to a 16 bit depth buffer.",
            instanceID);
        m_DepthFormat = kDepthFormat16;
    }

    // A local decision: m_MipMap keeps the request, while the flags and mip count below follow
    // this value. The size is tested after fitting, as that is the size being made.
    bool mips = AreMipmapsAllowed(m_MipMap) && IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height);
    const int resolvedFormat = ResolveColorFormat(m_ColorFormat);

    int samples = RenderTextureSampleCount(caps, m_AntiAliasing, m_SRGB, m_ColorFormat, resolvedFormat,
                                           m_DepthFormat, m_Dimension);
    // Multisampled surfaces are made without mipmaps, even where the request was allowed above.
    if (samples >= 2)
        mips = false;

    // Texture IDs of the surfaces.
    const bool resolveSeparately = samples >= 2 && !caps.multisampledTextureRendering;
    // An ID ties a surface to the texture that shaders sample, and 0 means it has none. m_TexID
    // goes to at most one surface: the depth surface of a single-sampled native depth texture, the
    // resolve surface where multisampled storage cannot be sampled, or else the colour surface.
    TextureID colorTexID = 0;
    TextureID resolveTexID = 0;
    TextureID depthTexID = 0;
    m_DepthIsTexture = false;
    if (nativeDepth)
        depthTexID = samples == 1 ? m_TexID : 0;
    else
    {
        if (resolveSeparately)
            resolveTexID = m_TexID;
        else
            colorTexID = m_TexID;
        // The depth buffer of a plain 2D texture becomes sampleable through the secondary ID when
        // the device supports it. Native depth textures do not get here, as their depth already
        // uses m_TexID.
        if (m_Dimension == kTexDim2D && samples == 1 && m_DepthFormat != kDepthFormatNone &&
            caps.hasCompleteDepthTextures && !caps.noRenderTextureDepthSampling)
        {
            depthTexID = m_SecondaryTexID;
            m_DepthIsTexture = true;
        }
    }

    uint32_t colorFlags = 0;
    if (mips)
        colorFlags |= 2;
    if (m_GenerateMips)
        colorFlags |= 0x80;
    if (m_SRGB)
        colorFlags |= 4;
    if (nativeDepth || (samples == 1 && colorTexID == 0))
        colorFlags |= 0x40;
    m_ColorHandle = device.CreateRenderColorSurface(colorTexID, m_Width, m_Height, samples, m_VolumeDepth,
                                                    m_Dimension, resolvedFormat, colorFlags);
    // Same size and format as the colour surface but with one sample; ResolveAntiAliasedSurface
    // fills it from the multisampled one.
    if (resolveSeparately)
        m_ResolvedColorHandle =
            device.CreateRenderColorSurface(resolveTexID, m_Width, m_Height, 1, m_VolumeDepth, m_Dimension,
                                            resolvedFormat, colorFlags | 0x200);

    uint32_t depthFlags = 0;
    if (m_ColorFormat == kRTFormatShadowMap)
    {
        depthFlags |= 8;
        // Has to be set before ApplySettings at the end, which passes the compare mode to the
        // device.
        m_CompareMode = 0;
    }
    if (m_RandomWrite)
        depthFlags |= 0x20;
    if (depthTexID == 0 && m_DepthFormat == kDepthFormatNone)
        depthFlags |= 0x40;
    // Requested even when the depth format is none, because a null depth handle counts as a
    // failure below.
    m_DepthHandle = device.CreateRenderDepthSurface(depthTexID, m_Width, m_Height, samples, m_Dimension,
                                                    m_DepthFormat, depthFlags);

    if (m_ColorHandle == nullptr || m_DepthHandle == nullptr)
    {
        ErrorStringObject("RenderTexture.Create failed", instanceID);
        DestroySurfaces();
        return false;
    }

    // Remembered so that DestroySurfaces takes exactly this amount off the statistics again.
    // Computed after the size and depth format have received their final values.
    m_MemorySize = GetRuntimeMemorySize();
    device.GetFrameStats().AddRenderTextureMemory(m_MemorySize);
    TextureObjectMap::Insert(m_TexID, this);
    if (m_DepthIsTexture)
        TextureObjectMap::Insert(m_SecondaryTexID, this);
    device.SetRenderSurfaceDebugName(m_ColorHandle, GetName());
    device.SetRenderSurfaceDebugName(m_DepthHandle, GetName());
    // Makes the map if the device start-up hook has not done so; otherwise it changes nothing.
    InitializeSurfaceMap();
    (*s_SurfaceMap)[m_ColorHandle] = this;
    (*s_SurfaceMap)[m_DepthHandle] = this;

    // Stored without applying, since ApplySettings two lines down reads it and sends the whole
    // state once.
    SetStoredColorSpaceNoApply(m_SRGB ? 1 : 0);
    UpdateTexelSizeAndMipCount(mips);
    ApplySettings();
    return true;
}

// Also clears up after a Create that failed halfway, so each handle is tested on its own.
// Afterwards all three are null and the texture can be created again.
void RenderTexture::DestroySurfaces()
{
    // Surfaces made again start from the device's own sampling state.
    m_AppliedSampling = AppliedSampling();
    if (IsCreated())
    {
        if (s_SurfaceMap != nullptr)
        {
            // Erased while the handles still hold the keys. A later surface could get the same
            // address, and a stale entry would then name the wrong owner.
            s_SurfaceMap->erase(m_ColorHandle);
            s_SurfaceMap->erase(m_DepthHandle);
        }
        // The amount is 0 until Create has succeeded, so a failed attempt takes nothing off the
        // statistics.
        if (IsGfxDevice())
            GetGfxDevice().GetFrameStats().AddRenderTextureMemory(-m_MemorySize);
        m_MemorySize = 0;
    }
    // Holds the addresses of the members, so that the loop can set the handles themselves to null.
    RenderSurfaceBase** handles[] = {&m_ColorHandle, &m_ResolvedColorHandle, &m_DepthHandle};
    for (RenderSurfaceBase** handle : handles)
    {
        if (*handle == nullptr)
            continue;
        // Called before the surface is destroyed, so the receiver can drop its reference while the
        // pointer is still valid.
        if (s_CameraHooks.surfaceReleased != nullptr)
            s_CameraHooks.surfaceReleased(*handle, this);
        if (IsGfxDevice())
            GetGfxDevice().DestroyRenderSurface(*handle);
        *handle = nullptr;
    }
}

void RenderTexture::Release()
{
    if (!IsCreated())
        return;
    // Has to be asked before DestroySurfaces, which erases the map entries GetActive relies on.
    // Only colour slot 0 is looked at.
    if (GetActive(0) == this)
    {
        ErrorStringObject("Releasing render texture that is set to be RenderTexture.active!",
                          GetInstanceID());
        // Selecting the back buffer first keeps the device from holding surfaces that are about to
        // be destroyed, and lets a multisampled texture be resolved while its handles exist.
        SetActive(nullptr, 0, -1, 0);
    }
    DestroySurfaces();
}

void RenderTexture::ReleaseAll()
{
    // With the back buffer selected up front, the Release calls do not find their texture active
    // and log no error for it.
    SetActive(nullptr, 0, -1, 0);
    // Release leaves the list links alone, so m_ListNext can be read after it. The textures stay
    // listed and can be created again.
    for (RenderTexture* texture = s_ListHead; texture != nullptr; texture = texture->m_ListNext)
        texture->Release();
}

void RenderTexture::DiscardContents(bool discardColor, bool discardDepth)
{
    if (!IsCreated() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // The device may clear the handle it is given: hand it copies.
    if (discardColor)
    {
        RenderSurfaceBase* color = m_ColorHandle;
        if (color != nullptr)
            device.DiscardContents(color);
        RenderSurfaceBase* resolve = m_ResolvedColorHandle;
        if (resolve != nullptr)
            device.DiscardContents(resolve);
    }
    if (discardDepth && m_DepthHandle != nullptr)
    {
        RenderSurfaceBase* depth = m_DepthHandle;
        device.DiscardContents(depth);
    }
}

void RenderTexture::DiscardBackBufferContents(bool discardColor, bool discardDepth)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (discardColor)
    {
        RenderSurfaceBase* color = device.GetBackBufferColorSurface();
        if (color != nullptr)
            device.DiscardContents(color);
    }
    if (discardDepth)
    {
        RenderSurfaceBase* depth = device.GetBackBufferDepthSurface();
        if (depth != nullptr)
            device.DiscardContents(depth);
    }
}

void RenderTexture::MarkRestoreExpected()
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    device.MarkRestoreExpected(m_ColorHandle);
    device.MarkRestoreExpected(m_DepthHandle);
    device.MarkRestoreExpected(m_ResolvedColorHandle);
}

void RenderTexture::ResolveAntiAliasedSurface()
{
    // Without a separate resolve surface there is nothing to copy, so callers need not check for
    // one.
    if (m_ResolvedColorHandle != nullptr && IsGfxDevice())
        GetGfxDevice().ResolveColorSurface(m_ColorHandle, m_ResolvedColorHandle);
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    if (!IsGfxDevice())
        return;
    // Creates the surfaces on demand. The result is not looked at, because a failure leaves the
    // handle null and ends the method just below.
    Create();
    RenderSurfaceBase* surface = m_AntiAliasing < 2 ? m_ColorHandle : m_ResolvedColorHandle;
    if (surface == nullptr)
        return;
    // A negative start is cut off the extent: x = -10 with width 100 becomes x = 0 with width 90.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, m_Width);
    height = std::min(height, m_Height);
    GfxDevice& device = GetGfxDevice();
    device.GrabIntoRenderTexture(surface, m_DepthHandle, x, y, width, height);
    // A grab counts as a change of render target in the frame statistics.
    device.GetFrameStats().AddRenderTargetChange();
}

// ---------------------------------------------------------------------------
// Render targets

void SetRenderTargetSurfaces(RenderTargetSetup& setup, int colorCount, RenderSurfaceBase* const* colors,
                             RenderSurfaceBase* depth, int mipLevel, int cubemapFace, uint32_t flags)
{
    // Fills the setup from scratch. The surfaces' pending actions are consumed along the way, so
    // calling this twice for one selection would lose them.
    std::memset(&setup, 0, sizeof(setup));
    GfxDevice& device = GetGfxDevice();
    const bool renderTextures = GetGraphicsCaps().renderTextures;
    if (!renderTextures)
        colorCount = 1;
    // At least one colour slot is filled, even for a count of 0 or less.
    colorCount = std::clamp(colorCount, 1, static_cast<int>(kMaxColorRenderTargets));
    for (int i = 0; i < colorCount; ++i)
    {
        // A null entry, a null array or missing render texture support all select the back
        // buffer's colour surface. The depth surface further down follows the same rule.
        RenderSurfaceBase* surface = renderTextures && colors != nullptr ? colors[i] : nullptr;
        if (surface == nullptr)
            surface = device.GetBackBufferColorSurface();
        setup.color[i] = surface;
        ConsumeActions(surface, (flags & kRTActivateDontLoadColor) != 0, setup.colorLoadAction[i],
                       setup.colorStoreAction[i]);
    }
    RenderSurfaceBase* depthSurface = renderTextures ? depth : nullptr;
    if (depthSurface == nullptr)
        depthSurface = device.GetBackBufferDepthSurface();
    setup.depth = depthSurface;
    ConsumeActions(depthSurface, (flags & kRTActivateDontLoadDepth) != 0, setup.depthLoadAction,
                   setup.depthStoreAction);
    setup.colorCount = colorCount;
    setup.cubemapFace = cubemapFace;
    const RenderSurfaceBase* first = setup.color[0];
    int maxMip = 0;
    // The limit comes from the first colour surface; the back buffer and unsized surfaces allow
    // only level 0. With nine levels, a request for 20 becomes 8, and a negative one becomes 0.
    if (first != nullptr && !first->backBuffer && first->width > 0 && first->height > 0)
        maxMip = CalculateMipMapCount3D(first->width, first->height, 1) - 1;
    setup.mipLevel = std::clamp(mipLevel, 0, maxMip);
    // Activation flags and setup flags are separate sets, so each one is translated on its own.
    // The two don't-load flags act twice: on the load actions above and as setup flags here.
    uint32_t setupFlags = 0;
    if (flags & kRTActivatePassOn4)
        setupFlags |= kRenderTargetForceSwitch;
    if (flags & kRTActivateDontLoadColor)
        setupFlags |= kRTSetupForceColorLoad;
    if (flags & kRTActivateDontLoadDepth)
        setupFlags |= kRTSetupForceDepthLoad;
    if (flags & kRTActivatePassOn1)
        setupFlags |= kRTSetupFlag8;
    setup.flags = setupFlags;
}

bool ApplyRenderTargetSetup(const RenderTargetSetup& setup, RenderTexture* const* textures)
{
    // The array may be null, and only its first entry is read. A false result means that the
    // device was not touched and the old target is still active.
    RenderTexture* first = textures != nullptr ? textures[0] : nullptr;
    if (first != nullptr && first->GetDimension() == kTexDim3D)
    {
        ErrorStringOnce("3D RenderTexture cannot be set as active render target", first->GetInstanceID());
        return false;
    }
    GfxDevice& device = GetGfxDevice();
    // This has to run before SetRenderTargets, since the device's list of active surfaces is the
    // only record of what is being left.
    const int activeCount = device.GetActiveRenderTargetCount();
    for (int i = 0; i < activeCount; ++i)
    {
        const RenderSurfaceBase* active = device.GetActiveRenderColorSurface(i);
        bool stays = false;
        for (int j = 0; j < setup.colorCount && !stays; ++j)
            stays = setup.color[j] == active;
        // A surface that stays a target is still being drawn into, so its resolve waits until it
        // is left, unless the setup flag asks for it now.
        if (stays && (setup.flags & kRTSetupForceDepthLoad) == 0)
            continue;
        RenderTexture* owner = RenderTexture::GetActive(i);
        // When a 4-sample texture gives way to another one, this is where its samples reach the
        // texture that shaders read. The back buffer has no owner in the map and is skipped.
        if (owner != nullptr && owner->GetAntiAliasing() > 1)
            owner->ResolveAntiAliasedSurface();
    }
    device.SetRenderTargets(setup);
    return true;
}

bool RenderTexture::SetActive(RenderTexture* texture, int mipLevel, int cubemapFace, uint32_t flags)
{
    if (!IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();

    RenderTexture* target = nullptr;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    if (caps.renderTextures && texture != nullptr)
    {
        // Surfaces are made on first use. If that fails, target stays null and the back buffer is
        // selected instead, so a true result does not prove that the texture is active.
        if (!texture->IsCreated())
            texture->Create();
        if (texture->IsCreated())
        {
            target = texture;
            color = texture->m_ColorHandle;
            depth = texture->m_DepthHandle;
            if (!texture->HasMipMap())
                mipLevel = 0;
        }
    }
    if (target == nullptr)
    {
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
        mipLevel = 0;
    }

    RenderTargetSetup setup;
    SetRenderTargetSurfaces(setup, 1, &color, depth, mipLevel, cubemapFace, flags);
    // After a refusal the viewport and projection keep their values, matching the target that is
    // still active.
    if (!ApplyRenderTargetSetup(setup, &target))
        return false;

    if ((flags & kRTActivateKeepViewport) == 0)
    {
        RectInt viewport;
        if (target == nullptr)
        {
            Rectf rect;
            // On the back buffer the viewport is the rendering camera's rectangle if the hook
            // supplies one, and otherwise the whole screen surface.
            const bool fromCamera = s_CameraHooks.renderingCameraPixelRect != nullptr &&
                                    s_CameraHooks.renderingCameraPixelRect(rect);
            const RenderSurfaceBase* screen = fromCamera ? nullptr : device.GetBackBufferColorSurface();
            if (screen != nullptr)
                rect =
                    Rectf(0.0f, 0.0f, static_cast<float>(screen->width), static_cast<float>(screen->height));
            viewport = RoundRectToRectInt(rect);
            AdjustDeviceRect(viewport);
        }
        else if (const RenderSurfaceBase* first = setup.color[0])
        {
            // Each mip level halves the size: 1024 x 512 at level 2 gives a viewport of 256 x 128.
            // The clamped level of the setup is used, not the requested one.
            viewport.width = first->width >> setup.mipLevel;
            viewport.height = first->height >> setup.mipLevel;
        }
        device.SetViewport(viewport);
    }

    // Inversion is considered only where texture coordinates do not start at the top. The value is
    // sent in both cases, so a setting left by the previous target does not linger.
    bool flip = false;
    if (!caps.uvStartsAtTop)
    {
        if (target == nullptr)
        {
            const RenderSurfaceBase* screen = device.GetBackBufferColorSurface();
            flip = screen != nullptr && (screen->flags & 0x800) != 0;
        }
        else
            flip = target->m_FlipProjection;
    }
    device.SetInvertProjectionMatrix(flip);
    return true;
}

RenderTexture* RenderTexture::GetActive(int index)
{
    if (!IsGfxDevice() || s_SurfaceMap == nullptr)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    const RenderSurfaceBase* surface = device.GetActiveRenderColorSurface(index);
    // Covers a target without a colour surface: the depth surface is in the map as well and leads
    // to the same owner. For the back buffer the answer is null.
    if (surface == nullptr)
        surface = device.GetActiveRenderDepthSurface();
    return FindBySurface(surface);
}

void Texture::SetUVVerticalFlip(Texture* texture, bool flag)
{
    if (texture == nullptr || GetGraphicsCaps().uvStartsAtTop)
        return;
    // The sign of the texel height carries the orientation. Taking the absolute value first makes
    // repeated calls with one flag agree: for a height of 256, false gives -0.00390625 each time,
    // and true gives 0.00390625.
    const float height = std::abs(texture->GetTexelSizeY());
    texture->SetTexelSize(texture->GetTexelSizeX(), flag ? height : -height);
}

// ---------------------------------------------------------------------------
// Surface owner map

void RenderTexture::InitializeSurfaceMap()
{
    // Both the device start-up hook and Create call this, so a map that exists is kept with its
    // entries.
    if (s_SurfaceMap != nullptr)
        return;
    s_SurfaceMap = ORVEX_NEW(RenderSurfaceOwnerMap, kMemRenderer)();
    // dense_hash_map needs an empty key before the first insert and a deleted key before the first
    // erase. Neither value may be used as a real key, and -1 and -2 are not addresses of surfaces.
    s_SurfaceMap->set_empty_key(reinterpret_cast<const RenderSurfaceBase*>(intptr_t(-1)));
    s_SurfaceMap->set_deleted_key(reinterpret_cast<const RenderSurfaceBase*>(intptr_t(-2)));
}

void RenderTexture::CleanupSurfaceMap()
{
    // Frees the map alone; the surfaces and textures it points to belong to others.
    ORVEX_DELETE(s_SurfaceMap, kMemRenderer);
}

bool RenderTexture::IsSurfaceMapInitialized()
{
    return s_SurfaceMap != nullptr;
}

RenderTexture* RenderTexture::FindBySurface(const RenderSurfaceBase* surface)
{
    if (s_SurfaceMap == nullptr || surface == nullptr)
        return nullptr;
    // Looked up with find, since operator[] would add a null entry for each unknown surface.
    RenderSurfaceOwnerMap::const_iterator it = s_SurfaceMap->find(surface);
    return it != s_SurfaceMap->end() ? it->second : nullptr;
}

// ---------------------------------------------------------------------------
// RenderTextureList

RenderTexture* RenderTextureList::GetFirst()
{
    return s_ListHead;
}

bool RenderTextureList::Contains(const RenderTexture* texture)
{
    // Answers without walking the list: a listed texture either has a predecessor or is the head.
    // This holds only as long as Remove clears the links.
    return texture != nullptr && (texture->m_ListPrevious != nullptr || s_ListHead == texture);
}

size_t RenderTextureList::Count()
{
    size_t count = 0;
    for (RenderTexture* texture = s_ListHead; texture != nullptr; texture = texture->m_ListNext)
        ++count;
    return count;
}

void RenderTextureList::PushFront(RenderTexture* texture)
{
    // Linking a texture that is already listed would break its old links and could close the list
    // into a ring.
    if (Contains(texture))
        return;
    texture->m_ListPrevious = nullptr;
    texture->m_ListNext = s_ListHead;
    if (s_ListHead != nullptr)
        s_ListHead->m_ListPrevious = texture;
    s_ListHead = texture;
}

void RenderTextureList::Remove(RenderTexture* texture)
{
    // Null and unlisted textures end here, so callers such as AwakeAfterLoad can remove without
    // asking first.
    if (!Contains(texture))
        return;
    // Without a predecessor the texture is the head, so the head moves on to the next one, or to
    // null when it was the last.
    if (texture->m_ListPrevious != nullptr)
        texture->m_ListPrevious->m_ListNext = texture->m_ListNext;
    else
        s_ListHead = texture->m_ListNext;
    if (texture->m_ListNext != nullptr)
        texture->m_ListNext->m_ListPrevious = texture->m_ListPrevious;
    // Contains takes a non-null m_ListPrevious as proof of membership, so a stale link would make
    // PushFront ignore this texture later.
    texture->m_ListPrevious = nullptr;
    texture->m_ListNext = nullptr;
}

int GetRenderTextureFormatOfTextureID(TextureID texture)
{
    if (texture == 0)
        return -1;
    // Walks the whole list in the worst case, so the cost grows with the number of loaded render
    // textures. An ID that none of them has gives -1, like the zero ID.
    for (RenderTexture* rt = RenderTextureList::GetFirst(); rt != nullptr; rt = rt->m_ListNext)
        if (rt->GetUnderlyingTextureID() == texture)
            return rt->GetColorFormat();
    return -1;
}

namespace
{
// The device starts with the surface map made and no render texture active,
// and releases every render texture when it reloads them.
struct RenderTextureDeviceHooks
{
    // Installed during static initialization, so the hooks are in place without an explicit call.
    RenderTextureDeviceHooks()
    {
        GfxDeviceTextureHooks& hooks = GetGfxDeviceTextureHooks();
        hooks.releaseAllRenderTextures = &RenderTexture::ReleaseAll;
        hooks.deviceInitialized = []
        {
            // The map comes first because SetActive looks up the owners of the active surfaces
            // through it.
            RenderTexture::InitializeSurfaceMap();
            RenderTexture::SetActive(nullptr, 0, -1, 0);
        };
    }
} s_RenderTextureDeviceHooks;
} // namespace
