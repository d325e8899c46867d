#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"

#include <algorithm>
#include <bit>

#include "Runtime/Foundation/Platform/PlatformInfo.h"

const char* const kInvalidRenderTextureFormatMessage =
    "Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat";

namespace
{
// Render-texture format 1 is the depth format.
const int kDepthRenderTextureFormat = 1;
// Below this much system memory the legacy deferred path is too costly.
const int kMinimumDeferredMemoryMB = 450;

GraphicsCaps s_GraphicsCaps;
} // namespace

GraphicsCaps::GraphicsCaps()
{
    SetDefaults();
}

void GraphicsCaps::SetDefaults()
{
    rendererString.clear();
    vendorString.clear();
    versionString.clear();
    driverString.clear();
    driverVersionString.clear();

    shaderLevel = 20;
    requiredVertexChannels = 4;
    videoMemoryMB = 16.0f;
    usesOpenGLConventions = false;
    needsHalfTexelOffset = false;
    maxAnisotropy = 1;
    maxTextureUnits = 8;
    maxTextureImageUnits = 1;
    maxTextureSize = 256;
    maxCubeMapSize = 64;
    maxRenderTextureSize = 128;
    maxMRTs = 1;

    hasDeferredHDR = hasAnisoFilter = hasMipLevelBias = hasTextureMaxLevel = false;
    hasMultiSampleRenderTexture = hasMultisampledRenderToTexture = false;
    hasBlendColorFactors = hasSeparateAlphaBlend = hasBlendSub = hasBlendMinMax = false;
    hasBlendLogicOps = hasBlendAdvanced = hasBlendAdvancedCoherent = false;
    hasS3TCCompression = hasTimerQuery = hasMipMaps = isGLES = has3DTexture = false;
    npotTextureSupport = 0;
    npotRenderTextureSupport = 0;
    hasSRGBReadWrite = hasComputeShaders = hasInstancing = false;
    clearHonoursViewport = true;
    hasRenderToTexture = hasRenderToCubemap = hasRenderTo3D = hasStencil = false;
    hasShadows = true;
    hasDepthCubeTexture = hasDepthRenderTexture = hasCompleteDepthTextures = hasShadowSamplers = false;
    surfaceTypeFlag = cameraTargetFlag = hasTwoSidedStencil = false;
    isDesktopClass = true;
    hasGPUSkinning = hasHalfVertexFormat = false;
    alternateBuiltinLayout = true;
    alternateVertexAttributeNumbers = false;
    hasSparseTextures = 0;
    isGLES20 = false;

    avoidCameraMSAATargets = false;
    statsFeatureFlag = true;
    hasNativeQuads = npotPadsToPowerOfTwo = hasByteVertexFormat = needsVertexDataFlag = false;
    fontTextureFlag = lightingViewportFlag = hasPrePassRenderLoop = hasDeferredRenderLoop = false;
    noRenderTextureDepthSampling = noCubemapMipmaps = no3DMipmaps = noFilteredShadowMaps = false;
    skipShadowFilterChecks = renderLoopUnitScaleFlag = srgbBlitWorkaround = srgbWriteTracksTarget = false;
    shadowCasterDepthBias = false;
    deviceColorByteOrder = false;

    for (int format = 0; format < kTextureFormatCount; ++format)
        supportsTextureFormat[format] = format <= 21;
    for (int format = 0; format < kRenderTextureFormatCount; ++format)
    {
        supportsRenderTextureFormat[format] = format == 7 || format == 9;
        supportsRandomWriteFormat[format] = false;
    }
    std::fill(std::begin(msaaSampleMask), std::end(msaaSampleMask), 0xFFFFFFFFu);
    std::fill(std::begin(msaaSampleMaskSRGB), std::end(msaaSampleMaskSRGB), 0xFFFFFFFFu);
    std::fill(std::begin(msaaDepthSampleMask), std::end(msaaDepthSampleMask), 0xFFFFFFFFu);

    gles = GraphicsCapsGLES();
}

void GraphicsCaps::InitDeferredSupport()
{
    InitDeferredSupport(QuerySystemMemory());
}

void GraphicsCaps::InitDeferredSupport(int systemMemoryMB)
{
    const bool enoughMemory = systemMemoryMB == 0 || systemMemoryMB >= kMinimumDeferredMemoryMB;
    hasPrePassRenderLoop = shaderLevel >= 30 && hasRenderToTexture &&
                           supportsRenderTextureFormat[kDepthRenderTextureFormat] && hasDepthCubeTexture &&
                           hasTwoSidedStencil && enoughMemory;
    hasDeferredRenderLoop = false;
}

bool GraphicsCaps::SupportsRenderTextureFormat(int format) const
{
    return IsValidRenderTextureFormat(format) && hasRenderToTexture && supportsRenderTextureFormat[format];
}

GraphicsCaps& GetGraphicsCaps()
{
    return s_GraphicsCaps;
}

float CalculateVideoMemoryMB(int systemMemoryMB)
{
    const uint32_t memory = systemMemoryMB > 0 ? static_cast<uint32_t>(systemMemoryMB) : 0u;
    const uint32_t rounded = memory == 0 ? 0u : std::bit_ceil(memory);
    const uint32_t quarter = rounded / 4;
    return static_cast<float>(quarter);
}
