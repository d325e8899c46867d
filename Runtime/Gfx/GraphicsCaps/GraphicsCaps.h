#pragma once

#include <cstdint>

#include "Runtime/Foundation/Strings/EngineString.h"

// Texture and render-texture format counts that the per-format tables cover.
enum
{
    kTextureFormatCount = 62,
    kRenderTextureFormatCount = 22,
    kDepthBufferKindCount = 3,
};

// The OpenGL ES back end's own limits, vendor flags and extension results. Only
// OpenGL ES code fills and reads it; on other back ends it stays zero.
struct GraphicsCapsGLES
{
    int32_t level = 0;
    bool isForceClamped = false;
    int32_t maxVertexAttributes = 0;
    int32_t maxSamples = 0;
    int32_t hasVertexTextures = 0;
    int32_t maxUniformBufferBindings = 0;
    int32_t maxTransformFeedbackBuffers = 0;
    int32_t maxShaderStorageBufferBindings = 0;
    int32_t maxAtomicCounterBufferBindings = 0;
    int32_t maxUniformBlockSize = 0;
    int32_t maxVertexUniformComponents = 0;
    int32_t majorVersionFromString = 0;
    // Shader renderer-list tokens that name this device ("gles ", "gles3 ", "glcore ").
    const char* rendererTokens[10] = {};
    int32_t rendererTokenCount = 0;
    int32_t defaultRenderTextureFormat = 0;
    int32_t bufferCopyTarget = 0;
    bool isPowerVR = false;
    bool isMali = false;
    bool isAdreno = false;
    bool isTegra = false;
    bool isIntel = false;
    bool isAMD = false;
    bool isVivante = false;
    bool isNVIDIA = false;
    bool isAdrenoCopy = false;
    bool isTileBased = false;
    bool hasSRGB = false;
    bool hasSRGBDecode = false;
    bool hasSRGBCompressed = false;
    bool hasPVRTCsRGB = false;
    bool hasES3Compatibility = false;
    bool hasES31Compatibility = false;
    bool hasGeometryShaders = false;
    bool hasTessellationShaders = false;
    bool hasUniformBuffers = false;
    bool hasBufferStorage = false;
    bool hasUniformBufferSkinning = false;
    bool hasDebugMarkers = false;
    bool hasDebugOutput = false;
    bool hasDebugLabel = false;
    bool hasFramebufferBlit = false;
    bool hasMultisampleBlit = false;
    bool hasMultisampleBlitScaled = false;
    bool hasSRGBWriteControl = false;
    bool hasInvalidateFramebuffer = false;
    bool hasDrawBuffers = false;
    bool hasDepth24 = false;
    int32_t textureSwizzleMode = 0;
    bool hasTextureStorage = false;
    bool isES = false;
    bool hasHalfFloatFilter = false;
    bool hasFloatFilter = false;
    bool hasMultisampleTextures = false;
    bool hasTextureBaseLevel = false;
    bool hasDesktopContext = false;
    bool hasTextureStorageES2 = false;
    bool hasSamplerObjects = false;
    bool hasMapBuffer = false;
    bool hasMapBufferRange = false;
    bool hasQueryBufferObject = false;
    bool hasCopyBuffer = false;
    bool hasIndirectParameters = false;
    bool hasClearBufferObject = false;
    bool hasVertexArrayObjects = false;
    bool hasDrawIndirect = false;
    bool hasMultiDrawIndirect = false;
    bool hasDrawBaseVertex = false;
    bool hasPackedDepthStencil = false;
    bool hasStencilTexturing = false;
    bool rebindFramebuffersForBlit = false;
    bool hasFragmentHighPrecision = false;
    bool hasShaderTextureLod = false;
    bool unbindBufferAfterUpdate = false;
    // Driver workarounds that no path of this engine consults; always false.
    bool furtherQuirks[8] = {};
    bool isMaliCopy = false;
    bool isDesktop = false;
    bool hasES2Compatibility = false;
    bool hasDisjointTimerQuery = false;
    bool hasImplementationColorReadFormat = false;
    bool hasInternalFormatQuery = false;
    bool hasDirectStateAccess = false;
    bool hasNonLinearDepth = false;
    bool hasCoverageSample = false;
    bool hasRenderToMipLevels = false;
    int32_t majorVersion = 0;
    int32_t minorVersion = 0;
};

// What the graphics device can do. One instance for the process (GetGraphicsCaps);
// it holds conservative defaults from program start, the chosen back end fills
// it once while the device is created, InitDeferredSupport derives the
// deferred-path flags right after, and from then on it is read-only.
//
// Threading: written only on the thread that creates the device, before
// rendering starts; read from any thread afterwards without a lock.
//
// The shader, texture and mesh code knows several fields under other names;
// this record keeps one name for each:
//   rendererName / vendorName / rawVersionText     -> rendererString / vendorString / versionString
//   versionText / driverText                       -> driverString / driverVersionString
//   maxTextureImageUnits (default 8)               -> maxTextureUnits
//   textureUnitCount (default 1)                   -> maxTextureImageUnits
//   maxCubemapSize / maxRenderTargets              -> maxCubeMapSize / maxMRTs
//   npotTextureLevel / npotRenderTextureLevel      -> npotTextureSupport / npotRenderTextureSupport
//   compressedNeedsPowerOfTwo                      -> npotPadsToPowerOfTwo
//   textureFormatSupport / renderTextureFormatSupport -> supportsTextureFormat / supportsRenderTextureFormat
//   sampleCountMasks (22 + 22 + 3)                 -> msaaSampleMask, msaaSampleMaskSRGB, msaaDepthSampleMask
//   anisotropicFiltering / s3tcCompression         -> hasAnisoFilter / hasS3TCCompression
//   uvStartsAtTop                                  -> !usesOpenGLConventions
//   viewportClears                                 -> clearHonoursViewport
//   halfFloatVertexInput / signedByteVertexInput   -> hasHalfVertexFormat / hasByteVertexFormat
//   multisampledRenderTextures                     -> hasMultiSampleRenderTexture
//   multisampledTextureRendering                   -> hasMultisampledRenderToTexture
//   mipmappedRenderTextures                        -> hasMipMaps
//   cubemapRenderTextureNoMips / renderTexture3DNoMips -> noCubemapMipmaps / no3DMipmaps
//   textures3D / computeShaders / instancedDraws   -> has3DTexture / hasComputeShaders / hasInstancing
//   renderTextures / cubemapRenderTextures / renderTextures3D -> hasRenderToTexture / hasRenderToCubemap /
//   hasRenderTo3D nativeDepthTextures                            -> hasDepthRenderTexture
//   renderTextureStencil                           -> hasDepthCubeTexture
//   twoSidedStencil / gpuSkinning                  -> hasTwoSidedStencil / hasGPUSkinning
//   deferredLighting / deferredShading             -> hasPrePassRenderLoop / hasDeferredRenderLoop
//   glLevel / glMajorVersion / glMinorVersion      -> gles.level / gles.majorVersion / gles.minorVersion
//   programPlatformNames                           -> gles.rendererTokens, gles.rendererTokenCount
//   halfRenderTargetFiltering / floatRenderTargetFiltering -> gles.hasHalfFloatFilter / gles.hasFloatFilter
struct GraphicsCaps
{
    GraphicsCaps();
    GraphicsCaps(const GraphicsCaps&) = delete;
    GraphicsCaps& operator=(const GraphicsCaps&) = delete;

    // Puts every field back to its program-start value.
    void SetDefaults();

    // Derives hasPrePassRenderLoop and hasDeferredRenderLoop from what the back
    // end filled in and the system memory (QuerySystemMemory; 0 = unknown).
    void InitDeferredSupport();
    void InitDeferredSupport(int systemMemoryMB);

    // Empty when the OpenGL version the current device's renderer needs is
    // present (and without a device); otherwise the message saying what is
    // missing. The player's graphics start-up refuses the device on a message.
    EngineString CheckGLVersionRequirement() const;

    // Whether the device can render into a render-texture format; false for a
    // number outside the format table. A script asking about such a number gets
    // an argument exception with kInvalidRenderTextureFormatMessage instead.
    bool SupportsRenderTextureFormat(int format) const;
    static bool IsValidRenderTextureFormat(int format)
    {
        return format >= 0 && format < kRenderTextureFormatCount;
    }
    // Render textures are usable and non-power-of-two ones are allowed.
    bool SupportsImageEffects() const { return hasRenderToTexture && npotRenderTextureSupport > 0; }

    // Identity.
    EngineString rendererString;
    EngineString vendorString;
    EngineString versionString;
    EngineString driverString;
    EngineString driverVersionString;

    // Limits and general values.
    int32_t shaderLevel;
    uint32_t requiredVertexChannels;
    float videoMemoryMB;
    bool usesOpenGLConventions;
    bool needsHalfTexelOffset;
    int32_t maxAnisotropy;
    int32_t maxTextureUnits;
    int32_t maxTextureImageUnits;
    int32_t maxTextureSize;
    int32_t maxCubeMapSize;
    int32_t maxRenderTextureSize;
    int32_t maxMRTs;

    // Features the back ends set.
    bool hasDeferredHDR;
    bool hasAnisoFilter;
    bool hasMipLevelBias;
    bool hasTextureMaxLevel;
    bool hasMultiSampleRenderTexture;
    bool hasMultisampledRenderToTexture;
    bool hasBlendColorFactors;
    bool hasSeparateAlphaBlend;
    bool hasBlendSub;
    bool hasBlendMinMax;
    bool hasBlendLogicOps;
    bool hasBlendAdvanced;
    bool hasBlendAdvancedCoherent;
    bool hasS3TCCompression;
    bool hasTimerQuery;
    bool hasMipMaps;
    bool isGLES;
    bool has3DTexture;
    int32_t npotTextureSupport;
    int32_t npotRenderTextureSupport;
    bool hasSRGBReadWrite;
    bool hasComputeShaders;
    bool hasInstancing;
    bool clearHonoursViewport;
    bool hasRenderToTexture;
    bool hasRenderToCubemap;
    bool hasRenderTo3D;
    bool hasStencil;
    bool hasShadows;
    bool hasDepthCubeTexture;
    bool hasDepthRenderTexture;
    bool hasCompleteDepthTextures;
    bool hasShadowSamplers;
    bool surfaceTypeFlag;
    bool cameraTargetFlag;
    bool hasTwoSidedStencil;
    bool isDesktopClass;
    bool hasGPUSkinning;
    bool hasHalfVertexFormat;
    bool alternateBuiltinLayout;
    bool alternateVertexAttributeNumbers;
    int32_t hasSparseTextures;
    bool isGLES20;

    // Flags that keep their defaults on both back ends; readers test them.
    bool avoidCameraMSAATargets;
    bool statsFeatureFlag;
    bool hasNativeQuads;
    bool npotPadsToPowerOfTwo;
    bool hasByteVertexFormat;
    bool needsVertexDataFlag;
    bool fontTextureFlag;
    bool lightingViewportFlag;
    bool hasPrePassRenderLoop;
    bool hasDeferredRenderLoop;
    bool noRenderTextureDepthSampling;
    bool noCubemapMipmaps;
    bool no3DMipmaps;
    bool noFilteredShadowMaps;
    bool skipShadowFilterChecks;
    bool renderLoopUnitScaleFlag;
    bool srgbBlitWorkaround;
    bool srgbWriteTracksTarget;
    bool shadowCasterDepthBias;
    // Vertex colours are kept in the device's byte order (meshes follow it).
    bool deviceColorByteOrder;

    // Per-format tables.
    bool supportsTextureFormat[kTextureFormatCount];
    bool supportsRenderTextureFormat[kRenderTextureFormatCount];
    bool supportsRandomWriteFormat[kRenderTextureFormatCount];
    // Bit n set: n samples are allowed.
    uint32_t msaaSampleMask[kRenderTextureFormatCount];
    uint32_t msaaSampleMaskSRGB[kRenderTextureFormatCount];
    uint32_t msaaDepthSampleMask[kDepthBufferKindCount];

    GraphicsCapsGLES gles;
};

extern const char* const kInvalidRenderTextureFormatMessage;

// The process's one capabilities record; never null, never allocates.
GraphicsCaps& GetGraphicsCaps();

// The estimated video memory for a system memory size in MiB: the size rounded
// up to a power of two, a quarter of it, as a float. The back ends store it in
// videoMemoryMB.
float CalculateVideoMemoryMB(int systemMemoryMB);
