#pragma once

#include <cstdint>

#include "Runtime/Foundation/Strings/EngineString.h"

// Texture and render-texture format counts that the per-format tables cover.
enum
{
    kTextureFormatCount = 62,
    kRenderTextureFormatCount = 22,
    kDepthBufferKindCount = 3,
    kSampleCountMaskCount = 2 * kRenderTextureFormatCount + kDepthBufferKindCount,
};

// The entry of GraphicsCaps::sampleCountMasks for a colour format (with or
// without sRGB) and for a depth-buffer kind.
constexpr int SampleCountMaskIndex(int renderTextureFormat, bool sRGB)
{
    return (sRGB ? kRenderTextureFormatCount : 0) + renderTextureFormat;
}
constexpr int DepthSampleCountMaskIndex(int depthBufferKind)
{
    return 2 * kRenderTextureFormatCount + depthBufferKind;
}

// The OpenGL ES back end's own limits, vendor flags and extension results. Only
// OpenGL ES code fills and reads it; on other back ends it stays zero.
struct GraphicsCapsGLES
{
    int32_t glLevel = 0;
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
    // The sub-program platform names the shader loader accepts for this device
    // ("gles ", "gles3 ", "glcore ").
    const char* programPlatformNames[10] = {};
    int32_t programPlatformNameCount = 0;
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
    bool halfRenderTargetFiltering = false;
    bool floatRenderTargetFiltering = false;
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
    int32_t glMajorVersion = 0;
    int32_t glMinorVersion = 0;
};

// What the graphics device can do. One instance for the process (GetGraphicsCaps);
// it holds conservative defaults from program start, the chosen back end fills
// it once while the device is created, InitDeferredSupport derives the
// deferred-path flags right after, and from then on it is read-only.
//
// Threading: written only on the thread that creates the device, before
// rendering starts; read from any thread afterwards without a lock.
struct GraphicsCaps
{
    GraphicsCaps();
    GraphicsCaps(const GraphicsCaps&) = delete;
    GraphicsCaps& operator=(const GraphicsCaps&) = delete;

    // Puts every field back to its program-start value.
    void SetDefaults();

    // Derives deferredLighting and deferredShading from what the back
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
    bool SupportsImageEffects() const { return renderTextures && npotRenderTextureLevel > 0; }

    // Identity.
    EngineString rendererName;
    EngineString vendorName;
    EngineString rawVersionText;
    EngineString versionText;
    EngineString driverText;

    // Limits and general values.
    int32_t shaderLevel;
    uint32_t requiredVertexChannels;
    float videoMemoryMB;
    // Texture coordinates start at the top: render textures need no vertical flip.
    bool uvStartsAtTop;
    bool needsHalfTexelOffset;
    int32_t maxAnisotropy;
    int32_t maxTextureImageUnits;
    int32_t textureUnitCount;
    int32_t maxTextureSize;
    int32_t maxCubemapSize;
    int32_t maxRenderTextureSize;
    int32_t maxRenderTargets;

    // Features the back ends set.
    bool hasDeferredHDR;
    bool anisotropicFiltering;
    bool hasMipLevelBias;
    bool hasTextureMaxLevel;
    bool multisampledRenderTextures;
    bool multisampledTextureRendering;
    bool hasBlendColorFactors;
    bool hasSeparateAlphaBlend;
    bool hasBlendSub;
    bool hasBlendMinMax;
    bool hasBlendLogicOps;
    bool hasBlendAdvanced;
    bool hasBlendAdvancedCoherent;
    bool s3tcCompression;
    bool hasTimerQuery;
    bool mipmappedRenderTextures;
    bool isGLES;
    bool textures3D;
    int32_t npotTextureLevel;
    int32_t npotRenderTextureLevel;
    bool hasSRGBReadWrite;
    bool computeShaders;
    bool instancedDraws;
    bool viewportClears;
    bool renderTextures;
    bool cubemapRenderTextures;
    bool renderTextures3D;
    bool hasStencil;
    bool hasShadows;
    bool renderTextureStencil;
    bool nativeDepthTextures;
    bool hasCompleteDepthTextures;
    bool hasShadowSamplers;
    bool surfaceTypeFlag;
    bool cameraTargetFlag;
    bool twoSidedStencil;
    bool isDesktopClass;
    bool gpuSkinning;
    bool halfFloatVertexInput;
    bool alternateBuiltinLayout;
    bool alternateVertexAttributeNumbers;
    int32_t hasSparseTextures;
    bool isGLES20;

    // Flags that keep their defaults on both back ends; readers test them.
    bool avoidCameraMSAATargets;
    bool statsFeatureFlag;
    bool hasNativeQuads;
    bool compressedNeedsPowerOfTwo;
    bool signedByteVertexInput;
    bool needsVertexDataFlag;
    bool fontTextureFlag;
    bool lightingViewportFlag;
    bool deferredLighting;
    bool deferredShading;
    bool noRenderTextureDepthSampling;
    bool cubemapRenderTextureNoMips;
    bool renderTexture3DNoMips;
    bool noFilteredShadowMaps;
    bool skipShadowFilterChecks;
    bool renderLoopUnitScaleFlag;
    bool srgbBlitWorkaround;
    bool srgbWriteTracksTarget;
    bool shadowCasterDepthBias;
    // Vertex colours are kept in the device's byte order (meshes follow it).
    bool deviceColorByteOrder;

    // Per-format tables.
    bool textureFormatSupport[kTextureFormatCount];
    bool renderTextureFormatSupport[kRenderTextureFormatCount];
    bool supportsRandomWriteFormat[kRenderTextureFormatCount];
    // Bit n set: n samples are allowed. The colour formats without sRGB, then
    // the colour formats with sRGB, then the depth-buffer kinds
    // (SampleCountMaskIndex gives the entry).
    uint32_t sampleCountMasks[kSampleCountMaskCount];

    GraphicsCapsGLES gles;
};

extern const char* const kInvalidRenderTextureFormatMessage;

// The process's one capabilities record; never null, never allocates.
GraphicsCaps& GetGraphicsCaps();

// The estimated video memory for a system memory size in MiB: the size rounded
// up to a power of two, a quarter of it, as a float. The back ends store it in
// videoMemoryMB.
float CalculateVideoMemoryMB(int systemMemoryMB);
