/*
 * Keeps the process-wide capability record and the rules that derive values from it. Construction
 * fills the record with modest defaults, which a back end then overwrites through GetGraphicsCaps.
 * InitDeferredSupport reads those results, so it has to run after them, and SetDefaults discards
 * both.
 */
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
    // The plain fields have no initialisers in the class, so a new one needs a line in
    // SetDefaults, or a later reset would leave its old value.
    SetDefaults();
}

void GraphicsCaps::SetDefaults()
{
    rendererName.clear();
    vendorName.clear();
    rawVersionText.clear();
    versionText.clear();
    driverText.clear();

    shaderLevel = 20;
    requiredVertexChannels = 4;
    videoMemoryMB = 16.0f;
    uvStartsAtTop = false;
    needsHalfTexelOffset = false;
    maxAnisotropy = 1;
    maxTextureImageUnits = 8;
    textureUnitCount = 1;
    maxTextureSize = 256;
    maxCubemapSize = 64;
    maxRenderTextureSize = 128;
    maxRenderTargets = 1;

    hasDeferredHDR = anisotropicFiltering = hasMipLevelBias = hasTextureMaxLevel = false;
    multisampledRenderTextures = multisampledTextureRendering = false;
    hasBlendColorFactors = hasSeparateAlphaBlend = hasBlendSub = hasBlendMinMax = false;
    hasBlendLogicOps = hasBlendAdvanced = hasBlendAdvancedCoherent = false;
    s3tcCompression = hasTimerQuery = mipmappedRenderTextures = isGLES = textures3D = false;
    npotTextureLevel = 0;
    npotRenderTextureLevel = 0;
    hasSRGBReadWrite = computeShaders = instancedDraws = false;
    viewportClears = true;
    renderTextures = cubemapRenderTextures = renderTextures3D = hasStencil = false;
    hasShadows = true;
    renderTextureStencil = nativeDepthTextures = hasCompleteDepthTextures = hasShadowSamplers = false;
    surfaceTypeFlag = cameraTargetFlag = twoSidedStencil = false;
    isDesktopClass = true;
    gpuSkinning = halfFloatVertexInput = false;
    alternateBuiltinLayout = true;
    alternateVertexAttributeNumbers = false;
    hasSparseTextures = 0;
    isGLES20 = false;

    avoidCameraMSAATargets = false;
    statsFeatureFlag = true;
    hasNativeQuads = compressedNeedsPowerOfTwo = signedByteVertexInput = needsVertexDataFlag = false;
    fontTextureFlag = lightingViewportFlag = deferredLighting = deferredShading = false;
    noRenderTextureDepthSampling = cubemapRenderTextureNoMips = renderTexture3DNoMips = noFilteredShadowMaps =
        false;
    skipShadowFilterChecks = renderLoopUnitScaleFlag = srgbBlitWorkaround = srgbWriteTracksTarget = false;
    shadowCasterDepthBias = false;
    deviceColorByteOrder = false;

    // Formats 0 to 21 start supported, 22 to 61 unsupported.
    for (int format = 0; format < kTextureFormatCount; ++format)
        textureFormatSupport[format] = format <= 21;
    for (int format = 0; format < kRenderTextureFormatCount; ++format)
    {
        // The depth format, 1, starts unsupported, which alone keeps deferredLighting false until
        // that entry is set.
        renderTextureFormatSupport[format] = format == 7 || format == 9;
        supportsRandomWriteFormat[format] = false;
    }
    // All bits set means no sample count is ruled out until an entry is overwritten.
    std::fill(std::begin(sampleCountMasks), std::end(sampleCountMasks), 0xFFFFFFFFu);

    gles = GraphicsCapsGLES();
}

void GraphicsCaps::InitDeferredSupport()
{
    InitDeferredSupport(QuerySystemMemory());
}

void GraphicsCaps::InitDeferredSupport(int systemMemoryMB)
{
    // 0 means the size is unknown and counts as enough; 449 fails and 450 passes.
    const bool enoughMemory = systemMemoryMB == 0 || systemMemoryMB >= kMinimumDeferredMemoryMB;
    deferredLighting = shaderLevel >= 30 && renderTextures &&
                       renderTextureFormatSupport[kDepthRenderTextureFormat] && renderTextureStencil &&
                       twoSidedStencil && enoughMemory;
    deferredShading = false;
}

bool GraphicsCaps::SupportsRenderTextureFormat(int format) const
{
    // The range test comes first so that short-circuiting keeps a bad format from indexing the
    // table.
    return IsValidRenderTextureFormat(format) && renderTextures && renderTextureFormatSupport[format];
}

GraphicsCaps& GetGraphicsCaps()
{
    return s_GraphicsCaps;
}

float CalculateVideoMemoryMB(int systemMemoryMB)
{
    // Negative sizes become 0 here; a direct cast would turn them into huge unsigned values.
    const uint32_t memory = systemMemoryMB > 0 ? static_cast<uint32_t>(systemMemoryMB) : 0u;
    // 4096 stays 4096 and yields 1024, while 4097 rounds to 8192 and yields 2048. The largest int
    // rounds to 2^31, which still fits in uint32_t.
    const uint32_t rounded = memory == 0 ? 0u : std::bit_ceil(memory);
    // Integer division, so sizes of 1 and 2 give 0.
    const uint32_t quarter = rounded / 4;
    return static_cast<float>(quarter);
}
