#include "Runtime/Gfx/GLES/GraphicsCapsGLES.h"

#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/Foundation/CommandLine/CommandLine.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Platform/PlatformInfo.h"
#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GLES/TranslateGLES.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"

namespace
{
GraphicsCapsGLES* s_CapsGLES = nullptr;

constexpr GLenum kGL_MAX_TEXTURE_MAX_ANISOTROPY = 0x84FF;
constexpr GLenum kGL_MAX_SAMPLES_IMG = 0x9135;
constexpr GLenum kGL_MAX_TRANSFORM_FEEDBACK_BUFFERS = 0x8E70;

bool IsES3(int level)
{
    return level >= 2 && level <= 4;
}
bool IsES31(int level)
{
    return level == 3 || level == 4;
}
bool IsDesk(int level)
{
    return level >= 6 && level <= 13;
}

GLint GetInteger(const CallLayerGLES& gl, GLenum name)
{
    GLint value = 0;
    if (auto getIntegerv = gl.fn<void(GL_APIENTRYP)(GLenum, GLint*)>(kGL_GetIntegerv))
        getIntegerv(name, &value);
    return value;
}

int DefaultRenderTextureFormat(const CallLayerGLES& gl, int level)
{
    if (IsDesk(level))
        return 0;
    return GetInteger(gl, GL_RED_BITS) == 5 && GetInteger(gl, GL_GREEN_BITS) == 6 &&
                   GetInteger(gl, GL_BLUE_BITS) == 5
               ? 4
               : 0;
}

// Splits at spaces into at most four pieces (the fourth is the rest).
int SplitVersion(const std::string& text, std::string (&pieces)[4])
{
    int count = 0;
    size_t position = 0;
    while (count < 4)
    {
        position = text.find_first_not_of(' ', position);
        if (position == std::string::npos)
            break;
        if (count == 3)
        {
            pieces[count++] = text.substr(position);
            break;
        }
        size_t end = text.find(' ', position);
        pieces[count++] =
            text.substr(position, end == std::string::npos ? std::string::npos : end - position);
        position = end;
        if (end == std::string::npos)
            break;
    }
    return count;
}
} // namespace

GraphicsCapsGLES* GetGraphicsCapsGLES()
{
    return s_CapsGLES;
}

bool HasMultisampledRenderToTexture(const CallLayerGLES& gl, bool fc)
{
    return !fc && (gl.HasExtension("GL_EXT_multisampled_render_to_texture") ||
                   gl.HasExtension("GL_IMG_multisampled_render_to_texture"));
}

bool HasS3TC(const CallLayerGLES& gl, bool fc)
{
    return !fc && (gl.HasExtension("GL_EXT_texture_compression_s3tc") ||
                   gl.HasExtension("WEBGL_compressed_texture_s3tc") ||
                   gl.HasExtension("WEBKIT_WEBGL_compressed_texture_s3tc"));
}

bool HasTextureStorage(const CallLayerGLES& gl, const GraphicsCaps& caps, int level, bool fc)
{
    if (level >= 10 && level <= 13)
        return true;
    if (IsES3(level) || fc)
        return IsES3(level);
    if (gl.HasExtension("GL_ARB_texture_storage"))
        return true;
    if (!gl.HasExtension("GL_EXT_texture_storage"))
        return false;
    if (level == kGfxLevelES2 && !gl.HasExtension("GL_APPLE_texture_max_level"))
        return caps.gles.majorVersionFromString > 2;
    return true;
}

bool HasDrawBuffers(const CallLayerGLES& gl, int level)
{
    if (level >= 2 && level <= 13 && level != 5)
        return true;
    if (level == kGfxLevelES2)
        return gl.HasExtension("WEBGL_draw_buffers") ||
               (gl.HasExtension("GL_NV_draw_buffers") && gl.HasExtension("GL_NV_fbo_color_attachments"));
    return false;
}

bool HasRGTextures(const CallLayerGLES& gl, int level, bool fc)
{
    if (IsDesk(level))
        return true;
    if (IsES3(level) || fc)
        return IsES3(level);
    return gl.HasExtension("GL_EXT_texture_rg") || gl.HasExtension("GL_ARB_texture_rg");
}

namespace
{
void InitVersionAndLevel(const CallLayerGLES& gl, GraphicsCapsGLES& gles, int& level)
{
    if (level == kGfxLevelES2)
    {
        gles.glMajorVersion = 2;
        gles.glMinorVersion = 0;
    }
    else
    {
        gles.glMajorVersion = GetInteger(gl, GL_MAJOR_VERSION);
        gles.glMinorVersion = GetInteger(gl, GL_MINOR_VERSION);
        if (level > 5)
        {
            int reachable = 13;
            if (gles.glMajorVersion == 4)
                reachable = 8 + gles.glMinorVersion;
            else if (gles.glMajorVersion == 3)
                reachable = gles.glMinorVersion <= 2 ? 6 : 7;
            level = std::min(level, reachable);
        }
    }
    gles.glLevel = level;
}

void InitShaderLevel(GraphicsCaps& caps, int L)
{
    caps.requiredVertexChannels = 134;
    if (L == 1 || L == 5)
        caps.shaderLevel = 30;
    else if (L == 2 || (L >= 6 && L <= 8))
        caps.shaderLevel = 40;
    else if (L == 9 || L == 10)
        caps.shaderLevel = 41;
    else
        caps.shaderLevel = 50;
}

void InitDriverStrings(const CallLayerGLES& gl, GraphicsCaps& caps)
{
    GraphicsCapsGLES& gles = caps.gles;
    const char* vendor = gl.GetDriverString(0);
    const char* renderer = gl.GetDriverString(1);
    const char* version = gl.GetDriverString(2);
    caps.vendorName = vendor != nullptr ? vendor : "";
    caps.rendererName = renderer != nullptr ? renderer : "";
    caps.rawVersionText = version != nullptr ? version : "";
    gles.isForceClamped = HasCommandLineArgument("force-clamped");
    caps.driverText = "n/a";
    std::string pieces[4];
    const int pieceCount = SplitVersion(caps.rawVersionText.c_str(), pieces);
    gles.majorVersionFromString = 0;
    if (pieceCount >= 3 && pieces[0] == "OpenGL" && pieces[1] == "ES")
    {
        gles.majorVersionFromString = std::atoi(pieces[2].c_str());
        if (pieceCount == 4)
            caps.driverText = pieces[3].c_str();
    }
    if (pieceCount == 0 || pieces[0] != "OpenGL")
    {
        caps.versionText = "OpenGL ";
        caps.versionText += caps.rawVersionText;
    }
    else
        caps.versionText = caps.rawVersionText;
}

// Every device of the family this back end serves renders in tiles, so the
// PowerVR flag is set whatever the renderer text says.
void InitVendors(GraphicsCaps& caps)
{
    GraphicsCapsGLES& gles = caps.gles;
    const std::string rendererText = caps.rendererName.c_str();
    auto inRenderer = [&rendererText](const char* name)
    { return rendererText.find(name) != std::string::npos; };
    gles.isPowerVR = inRenderer("PowerVR");
    gles.isMali = inRenderer("Mali");
    gles.isAdreno = inRenderer("Adreno");
    gles.isTegra = inRenderer("Tegra");
    gles.isIntel = inRenderer("Intel");
    gles.isAMD = inRenderer("AMD") || inRenderer("ATI");
    gles.isVivante = inRenderer("Vivante");
    gles.isNVIDIA = std::string(caps.vendorName.c_str()).find("NVIDIA") != std::string::npos;
    caps.viewportClears = false;
    gles.isPowerVR = true;
    caps.surfaceTypeFlag = true;
    caps.cameraTargetFlag = true;
    gles.isAdrenoCopy = gles.isAdreno;
    gles.isTileBased = gles.isPowerVR || gles.isMali;
    gles.hasRenderToMipLevels = true;
}

// What the feature probes read: the context level, whether extensions are
// ignored (forced clamped), and the level's family.
struct CapsProbe
{
    CallLayerGLES& gl;
    GraphicsCaps& caps;
    GraphicsCapsGLES& gles;
    int L;
    bool fc, es3, es31, desk;

    bool E(const char* name) const { return gl.HasExtension(name); }

    void InitDebugFlags() const
    {
        gles.hasDebugMarkers = false;
        gles.hasDebugOutput = false;
        gles.hasDebugLabel = E("GL_EXT_debug_label");
        gles.hasNonLinearDepth = !fc && E("GL_NV_depth_nonlinear");
        gles.hasCoverageSample = !fc && E("GL_NV_coverage_sample");
    }

    void InitDrawFeatures() const
    {
        caps.computeShaders = (L >= 11 && L <= 13) || es31 ||
                              (!fc && E("GL_ARB_compute_shader") && E("GL_ARB_shader_image_load_store") &&
                               E("GL_ARB_shader_storage_buffer_object"));
        if (caps.computeShaders)
        {
            gles.maxShaderStorageBufferBindings =
                std::min(GetInteger(gl, GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS), 24);
            gles.maxAtomicCounterBufferBindings =
                std::min(GetInteger(gl, GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS), 8);
        }
        gles.hasDrawIndirect = (L >= 8 && L <= 13) || es31 || (!fc && E("GL_ARB_draw_indirect"));
        gles.hasDrawBaseVertex =
            desk || (!fc && (E("GL_EXT_draw_elements_base_vertex") || E("GL_OES_draw_elements_base_vertex") ||
                             E("GL_ARB_draw_elements_base_vertex")));
        gles.hasMultiDrawIndirect =
            (L >= 11 && L <= 13) ||
            (!fc && (E("GL_EXT_multi_draw_indirect") || E("GL_ARB_multi_draw_indirect")));
        caps.instancedDraws =
            desk || es3 ||
            (!fc && (E("GL_NV_draw_instanced") || E("GL_EXT_draw_instanced") || E("GL_ARB_draw_instanced")));
        gles.hasDirectStateAccess = L == 13 || (!fc && E("GL_ARB_direct_state_access"));
        gles.rebindFramebuffersForBlit = gles.glMajorVersion * 10 + gles.glMinorVersion >= 45 && gles.isAMD;
        gles.bufferCopyTarget = desk || es3 || (!fc && E("GL_ARB_copy_buffer")) ? 2 : 1;
        caps.multisampledTextureRendering = HasMultisampledRenderToTexture(gl, fc);
        if ((L >= 2 && L <= 4) || desk)
            caps.multisampledRenderTextures = true;
        else if (fc || caps.multisampledTextureRendering)
            caps.multisampledRenderTextures = HasMultisampledRenderToTexture(gl, fc);
        else
            caps.multisampledRenderTextures =
                E("GL_ARB_framebuffer_object") || E("GL_APPLE_framebuffer_multisample") ||
                (E("GL_NV_framebuffer_multisample") && E("GL_NV_framebuffer_blit"));
        if (caps.multisampledRenderTextures || caps.multisampledTextureRendering)
            gles.maxSamples = GetInteger(gl, E("GL_IMG_multisampled_render_to_texture") ? kGL_MAX_SAMPLES_IMG
                                                                                        : GL_MAX_SAMPLES);
        else
            gles.maxSamples = 1;
    }

    void InitTextureFeatures() const
    {
        gles.hasSRGB = desk || es3 || (!fc && (E("GL_EXT_sRGB") || E("GL_EXT_texture_sRGB")));
        gles.hasSRGBDecode = !fc && E("GL_EXT_texture_sRGB_decode");
        gles.hasSRGBCompressed = (desk && HasS3TC(gl, fc)) || E("GL_NV_sRGB_formats");
        gles.hasPVRTCsRGB = L >= 1 && L <= 4 && E("GL_EXT_pvrtc_sRGB");
        caps.srgbBlitWorkaround = false;
        caps.srgbWriteTracksTarget = false;
        caps.hasMipLevelBias = desk;
        caps.hasTextureMaxLevel = L == 1 ? E("GL_APPLE_texture_max_level") : true;
        gles.hasTextureBaseLevel = L != 1;
        caps.npotTextureLevel =
            desk || es3 || (!fc && (E("GL_OES_texture_npot") || E("GL_ARB_texture_non_power_of_two"))) ? 2
                                                                                                       : 1;
        gles.hasTextureStorage = HasTextureStorage(gl, caps, L, fc);
        gles.hasMultisampleTextures = desk || es31 || (!fc && E("GL_ARB_texture_multisample"));
        caps.hasSparseTextures = fc ? 0 : (E("GL_ARB_sparse_texture") || E("GL_EXT_sparse_texture") ? 1 : 0);
        gles.hasTextureStorageES2 = L == 1 ? HasTextureStorage(gl, caps, 1, fc) : false;
        if (es3 || (L >= 7 && L <= 13))
            gles.textureSwizzleMode = 2;
        else if (L == 6)
            gles.textureSwizzleMode = 1;
        else if (!fc)
        {
            if (E("GL_ARB_texture_swizzle") || E("GL_EXT_texture_swizzle"))
                gles.textureSwizzleMode = 2;
            else if (E("GL_APPLE_texture_format_BGRA8888") || E("GL_EXT_texture_format_BGRA8888") ||
                     E("GL_IMG_texture_format_BGRA8888"))
                gles.textureSwizzleMode = 1;
            else
                gles.textureSwizzleMode = 0;
        }
        else
            gles.textureSwizzleMode = 0;
        gles.isES = !desk;
        caps.textures3D = L == 1 ? E("GL_OES_texture_3D") : true;
        gles.halfRenderTargetFiltering =
            L == 1 ? E("GL_OES_texture_half_float_linear") || E("GL_ARB_texture_float") : true;
        gles.floatRenderTargetFiltering =
            desk || E("GL_OES_texture_float_linear") || E("GL_ARB_texture_float");
        gles.hasDesktopContext = desk || HasCommandLineArgument("force-desktop-glcontext");
        gles.hasStencilTexturing = (L >= 11 && L <= 13) || es31 || (!fc && E("GL_ARB_stencil_texturing"));
        gles.hasSamplerObjects = (L >= 7 && L <= 13) || es3 || (!fc && E("GL_ARB_sampler_objects"));
        gles.hasInternalFormatQuery = (L >= 11 && L <= 13) || (!fc && E("GL_ARB_internalformat_query2"));
        caps.maxTextureImageUnits = std::min(GetInteger(gl, GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 32);
        gles.hasVertexTextures = GetInteger(gl, GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS) > 0 ? 1 : 0;
        caps.textureUnitCount = caps.maxTextureImageUnits;
        caps.maxTextureSize = GetInteger(gl, GL_MAX_TEXTURE_SIZE);
        caps.maxCubemapSize = GetInteger(gl, GL_MAX_CUBE_MAP_TEXTURE_SIZE);
        if (!fc && (E("GL_EXT_texture_filter_anisotropic") || E("WEBKIT_EXT_texture_filter_anisotropic")))
            caps.maxAnisotropy = GetInteger(gl, kGL_MAX_TEXTURE_MAX_ANISOTROPY);
        else
            caps.maxAnisotropy = 1;
        caps.anisotropicFiltering = caps.maxAnisotropy > 1;
        gles.defaultRenderTextureFormat = DefaultRenderTextureFormat(gl, L);
        caps.renderTextures = caps.mipmappedRenderTextures = caps.cubemapRenderTextures = true;
        caps.renderTextures3D = caps.textures3D && caps.computeShaders;
        if ((L >= 2 && L <= 4) || desk)
            caps.renderTextureStencil = caps.nativeDepthTextures = true;
        else if (L == 1)
        {
            caps.renderTextureStencil = gles.isAdreno ? E("GL_OES_depth_texture_cube_map") : true;
            caps.nativeDepthTextures = E("GL_OES_depth_texture") || E("GL_GOOGLE_depth_texture") ||
                                       E("WEBGL_depth_texture") || E("GL_WEBGL_depth_texture") ||
                                       E("GL_ARB_depth_texture");
        }
        else
        {
            caps.renderTextureStencil = false;
            caps.nativeDepthTextures = true;
        }
        if ((L >= 2 && L <= 4) || desk)
            gles.hasPackedDepthStencil = true;
        else
            gles.hasPackedDepthStencil =
                L == 1 && (E("GL_OES_packed_depth_stencil") || E("GL_EXT_packed_depth_stencil"));
        caps.hasCompleteDepthTextures =
            caps.nativeDepthTextures && caps.renderTextureStencil && gles.hasPackedDepthStencil;
    }

    void InitFramebufferAndBufferFeatures() const
    {
        caps.twoSidedStencil = caps.hasStencil = true;
        gles.hasInvalidateFramebuffer =
            (L >= 11 && L <= 13) || es3 ||
            (!fc && (E("GL_ARB_invalidate_subdata") || E("GL_EXT_discard_framebuffer")));
        if (desk)
            gles.hasFramebufferBlit = gles.hasMultisampleBlit = true;
        else
        {
            bool decided = false;
            if (fc || es3)
                gles.hasFramebufferBlit = es3;
            else if (E("GL_NV_framebuffer_blit") && E("GL_NV_read_buffer"))
            {
                gles.hasFramebufferBlit = gles.hasMultisampleBlit = true;
                decided = true;
            }
            else
                gles.hasFramebufferBlit = E("GL_ARB_framebuffer_blit");
            if (!decided)
                gles.hasMultisampleBlit = gles.hasFramebufferBlit || E("GL_APPLE_framebuffer_multisample");
        }
        gles.hasMultisampleBlitScaled = !fc && E("GL_EXT_framebuffer_multisample_blit_scaled");
        gles.hasDrawBuffers = HasDrawBuffers(gl, L);
        gles.hasDepth24 = L == 1 ? E("GL_OES_depth24") : true;
        caps.hasDeferredHDR = L != 1;
        caps.maxRenderTargets =
            gles.hasDrawBuffers ? std::clamp(GetInteger(gl, GL_MAX_COLOR_ATTACHMENTS), 1, 8) : 1;
        caps.npotRenderTextureLevel = caps.npotTextureLevel;
        caps.isGLES20 = L == 1;
        caps.isDesktopClass = desk;
        if (L >= 1 && L <= 4)
            gles.hasImplementationColorReadFormat = true;
        else
            gles.hasImplementationColorReadFormat =
                ((L >= 9 && L <= 13) || (!fc && E("GL_ARB_ES2_compatibility"))) && !gles.isIntel;
        gles.hasSRGBWriteControl =
            desk || (!fc && (E("GL_EXT_sRGB_write_control") || E("GL_ARB_framebuffer_sRGB")));
        caps.hasSRGBReadWrite = false;
        gles.hasES2Compatibility =
            (L >= 9 && L <= 13) || (L >= 1 && L <= 4) || (!fc && E("GL_ARB_ES2_compatibility"));
        caps.maxRenderTextureSize = GetInteger(gl, GL_MAX_RENDERBUFFER_SIZE);
        caps.hasShadowSamplers = caps.hasShadows = L == 1 ? E("GL_EXT_shadow_samplers") : true;
        gles.hasMapBuffer = desk || (!fc && (E("GL_OES_mapbuffer") || E("GL_ARB_vertex_buffer_object")));
        gles.hasMapBufferRange =
            desk || es3 || (!fc && (E("GL_EXT_map_buffer_range") || E("GL_ARB_map_buffer_range")));
        gles.hasCopyBuffer = desk || es3 || (!fc && E("GL_ARB_copy_buffer"));
        caps.halfFloatVertexInput = desk || es3 || (!fc && E("GL_OES_vertex_half_float"));
        gles.hasVertexArrayObjects = desk || es31;
        gles.hasIndirectParameters = !fc && E("GL_ARB_indirect_parameters");
        gles.hasQueryBufferObject =
            L == 12 || L == 13 ||
            (!fc && (E("GL_ARB_query_buffer_object") || E("GL_AMD_query_buffer_object")));
        gles.hasClearBufferObject = L == 12 || L == 13 || (!fc && E("GL_ARB_clear_buffer_object"));
        gles.hasES3Compatibility = desk && E("GL_ARB_ES3_compatibility");
        gles.hasES31Compatibility = desk && E("GL_ARB_ES3_1_compatibility");
        gles.hasFragmentHighPrecision = L == 1 ? gles.isTegra || gles.isAdreno : true;
        caps.isGLES = L >= 1 && L <= 4;
        gles.hasShaderTextureLod = L == 1 ? E("GL_EXT_shader_texture_lod") : true;
    }

    void InitShaderStageAndBlendFeatures() const
    {
        gles.programPlatformNameCount = 0;
        if (desk)
            gles.programPlatformNames[gles.programPlatformNameCount++] = "glcore ";
        else if (L == 1)
            gles.programPlatformNames[gles.programPlatformNameCount++] = "gles ";
        else if (es3)
            gles.programPlatformNames[gles.programPlatformNameCount++] = "gles3 ";
        if (desk)
            gles.hasGeometryShaders = true;
        else if (fc && L != 4)
            gles.hasGeometryShaders = false;
        else
            gles.hasGeometryShaders =
                E("GL_ARB_geometry_shader4") || E("GL_OES_geometry_shader") || E("GL_EXT_geometry_shader");
        if (L >= 8 && L <= 13)
            gles.hasTessellationShaders = true;
        else if (fc && L != 4)
            gles.hasTessellationShaders = false;
        else
            gles.hasTessellationShaders = E("GL_ARB_tessellation_shader") ||
                                          E("GL_OES_tessellation_shader") || E("GL_EXT_tessellation_shader");
        if (L == 1)
            gles.maxTransformFeedbackBuffers = 0;
        else if ((L >= 8 && L <= 13) || ((L == 6 || L == 7) && !fc && E("GL_ARB_transform_feedback3")))
            gles.maxTransformFeedbackBuffers =
                std::min(GetInteger(gl, kGL_MAX_TRANSFORM_FEEDBACK_BUFFERS), 4);
        else
            gles.maxTransformFeedbackBuffers = desk || es3 ? 1 : 0;
        caps.gpuSkinning = gles.maxTransformFeedbackBuffers > 0;
        gles.maxVertexUniformComponents = L == 1 ? 4 * GetInteger(gl, GL_MAX_VERTEX_UNIFORM_VECTORS)
                                                 : GetInteger(gl, GL_MAX_VERTEX_UNIFORM_COMPONENTS);
        gles.hasBufferStorage =
            L == 12 || L == 13 || (!fc && (E("GL_ARB_buffer_storage") || E("GL_EXT_buffer_storage")));
        gles.hasUniformBuffers = desk || es3 || (!fc && E("GL_ARB_uniform_buffer_object"));
        if (gles.hasUniformBuffers)
        {
            gles.maxUniformBlockSize = GetInteger(gl, GL_MAX_UNIFORM_BLOCK_SIZE);
            gles.maxUniformBufferBindings = std::min(GetInteger(gl, GL_MAX_UNIFORM_BUFFER_BINDINGS), 64);
        }
        gles.hasUniformBufferSkinning = !gles.isAdreno && gles.hasUniformBuffers;
        gles.maxVertexAttributes = std::min(GetInteger(gl, GL_MAX_VERTEX_ATTRIBS), 11);
        gles.isMaliCopy = gles.isMali;
        caps.hasBlendColorFactors = caps.hasSeparateAlphaBlend = caps.hasBlendSub = true;
        caps.hasBlendMinMax = L == 1 ? E("GL_EXT_blend_minmax") : true;
        caps.hasBlendAdvanced =
            (fc && L != 4) ? false
                           : E("GL_KHR_blend_equation_advanced") || E("GL_NV_blend_equation_advanced");
        caps.hasBlendAdvancedCoherent =
            fc ? false
               : E("GL_KHR_blend_equation_advanced_coherent") || E("GL_NV_blend_equation_advanced_coherent");
        gles.isDesktop = desk;
        caps.hasTimerQuery =
            (L >= 7 && L <= 13) || (!fc && (E("GL_ARB_timer_query") || E("GL_NV_timer_query") ||
                                            E("GL_EXT_disjoint_timer_query") || E("GL_INTEL_timer_query")));
        gles.hasDisjointTimerQuery = !fc && E("GL_EXT_disjoint_timer_query");
        caps.s3tcCompression = HasS3TC(gl, fc);
    }

    void InitTextureFormats() const
    {
        bool* tex = caps.textureFormatSupport;
        tex[2] = tex[5] = tex[6] = false;
        tex[7] = true;
        tex[8] = desk;
        const bool norm16 = L >= 1 && L <= 4 ? E("GL_EXT_texture_norm16") : true;
        tex[9] = norm16 && gles.textureSwizzleMode == 2;
        const bool s3tc = HasS3TC(gl, fc);
        tex[10] =
            !fc && (s3tc || E("GL_EXT_texture_compression_dxt1") || E("GL_ANGLE_texture_compression_dxt1"));
        tex[11] = !fc && (s3tc || E("GL_CHROMIUM_texture_compression_dxt3") ||
                          E("GL_ANGLE_texture_compression_dxt3"));
        tex[12] = !fc && (s3tc || E("GL_CHROMIUM_texture_compression_dxt5") ||
                          E("GL_ANGLE_texture_compression_dxt5"));
        tex[14] = gles.textureSwizzleMode != 0;
        const bool rg = HasRGTextures(gl, L, fc);
        const bool halfTextures =
            desk || es3 || (!fc && (E("GL_OES_texture_half_float") || E("GL_ARB_texture_float")));
        const bool floatTextures =
            desk || es3 || (!fc && (E("GL_OES_texture_float") || E("GL_ARB_texture_float")));
        tex[15] = tex[16] = rg && halfTextures;
        tex[17] = halfTextures;
        tex[18] = tex[19] = rg && floatTextures;
        tex[20] = floatTextures;
        const bool pvrtc =
            !fc && (E("GL_IMG_texture_compression_pvrtc") || E("WEBGL_compressed_texture_pvrtc"));
        for (int f = 30; f <= 33; ++f)
            tex[f] = pvrtc;
        bool es3Compressed;
        if (gles.isAMD)
            es3Compressed = false;
        else if ((L >= 11 && L <= 13) || es3)
            es3Compressed = true;
        else
            es3Compressed = !fc && (E("GL_ARB_ES3_compatibility") || E("WEBGL_compressed_texture_es3"));
        tex[34] = (!fc && (E("GL_OES_compressed_ETC1_RGB8_texture") || E("WEBGL_compressed_texture_etc1"))) ||
                  es3Compressed;
        tex[35] = tex[36] =
            !fc && (E("GL_AMD_compressed_ATC_texture") || E("GL_ATI_texture_compression_atitc") ||
                    E("WEBGL_compressed_texture_atc"));
        for (int f = 41; f <= 47; ++f)
            tex[f] = es3Compressed;
        const bool astc = (fc && L != 4) ? false
                                         : E("GL_KHR_texture_compression_astc_ldr") ||
                                               E("WEBGL_compressed_texture_astc_ldr");
        for (int f = 48; f <= 59; ++f)
            tex[f] = astc;
        std::fill(std::begin(caps.supportsRandomWriteFormat), std::end(caps.supportsRandomWriteFormat),
                  false);
        if (caps.computeShaders)
        {
            for (int f : {0, 2, 11, 14, 17, 19})
                caps.supportsRandomWriteFormat[f] = true;
            if (desk)
                for (int f : {8, 12, 13, 15, 16, 18})
                    caps.supportsRandomWriteFormat[f] = true;
        }
    }
};

void PrintDriverDescription(const CallLayerGLES& gl, const GraphicsCaps& caps)
{
    const GraphicsCapsGLES& gles = caps.gles;
    PrintConsole("Renderer: %s\n", caps.rendererName.c_str());
    PrintConsole("Vendor:   %s\n", caps.vendorName.c_str());
    PrintConsole("Version:  %s\n", caps.rawVersionText.c_str());
    PrintConsole("GLES:     %d\n", gles.majorVersionFromString);
    EngineString extensions = gl.GetExtensionString();
    if (extensions.empty())
        PrintConsole("glGetString(GL_EXTENSIONS) - failure\n");
    else
    {
        extensions += "\n";
        PrintConsoleInLines(extensions.c_str());
    }
}
} // namespace

void InitGraphicsCapsGLES(CallLayerGLES& gl, GraphicsCaps& caps, int& level)
{
    GraphicsCapsGLES& gles = caps.gles;
    s_CapsGLES = &gles;
    InitVersionAndLevel(gl, gles, level);
    const int L = level;
    InitShaderLevel(caps, L);
    InitDriverStrings(gl, caps);
    const bool fc = gles.isForceClamped;
    caps.uvStartsAtTop = false;
    gles.defaultRenderTextureFormat = DefaultRenderTextureFormat(gl, L);
    InitVendors(caps);
    caps.videoMemoryMB = CalculateVideoMemoryMB(QuerySystemMemory());

    const CapsProbe probe{gl, caps, gles, L, fc, IsES3(L), IsES31(L), IsDesk(L)};
    probe.InitDebugFlags();
    probe.InitDrawFeatures();
    probe.InitTextureFeatures();
    probe.InitFramebufferAndBufferFeatures();
    probe.InitShaderStageAndBlendFeatures();
    PrintDriverDescription(gl, caps);
    probe.InitTextureFormats();
}

namespace
{
// Builds a 16 x 16 single-level texture of the format's row and tells whether
// a framebuffer with it as colour attachment 0 is complete.
bool ProbeRenderTextureFormat(CallLayerGLES& gl, int format)
{
    const TranslateGLES& translate = *gl.translate();
    const int row = translate.GetRenderTextureFormatRow(format, false);
    if (row <= 0)
        return false;
    const FormatDescGLES& desc = translate.formatDesc(row);
    const bool storage = (desc.flags & kFormatFlagImmutable) != 0 && gl.entry(kGL_TexStorage2D) != nullptr;
    if (gl.entry(kGL_GenTextures) == nullptr || gl.entry(kGL_GenFramebuffers) == nullptr ||
        (!storage && gl.entry(kGL_TexImage2D) == nullptr))
        return false;
    GLuint texture = 0, framebuffer = 0;
    gl.fn<void(GL_APIENTRYP)(GLsizei, GLuint*)>(kGL_GenTextures)(1, &texture);
    gl.fn<void(GL_APIENTRYP)(GLenum, GLuint)>(kGL_BindTexture)(GL_TEXTURE_2D, texture);
    if (storage)
        gl.fn<void(GL_APIENTRYP)(GLenum, GLsizei, GLenum, GLsizei, GLsizei)>(kGL_TexStorage2D)(
            GL_TEXTURE_2D, 1, desc.internalFormat, 16, 16);
    else
        gl.fn<void(GL_APIENTRYP)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>(
            kGL_TexImage2D)(GL_TEXTURE_2D, 0, static_cast<GLint>(translate.UploadInternalFormat(row)), 16, 16,
                            0, desc.format, desc.type, nullptr);
    gl.fn<void(GL_APIENTRYP)(GLenum, GLenum, GLint)>(kGL_TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                                                                        GL_NEAREST);
    gl.fn<void(GL_APIENTRYP)(GLsizei, GLuint*)>(kGL_GenFramebuffers)(1, &framebuffer);
    gl.fn<void(GL_APIENTRYP)(GLenum, GLuint)>(kGL_BindFramebuffer)(GL_FRAMEBUFFER, framebuffer);
    gl.fn<void(GL_APIENTRYP)(GLenum, GLenum, GLenum, GLuint, GLint)>(kGL_FramebufferTexture2D)(
        GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const GLenum status = gl.fn<GLenum(GL_APIENTRYP)(GLenum)>(kGL_CheckFramebufferStatus)(GL_FRAMEBUFFER);
    gl.fn<void(GL_APIENTRYP)(GLenum, GLuint)>(kGL_BindFramebuffer)(GL_FRAMEBUFFER, 0);
    gl.fn<void(GL_APIENTRYP)(GLenum, GLuint)>(kGL_BindTexture)(GL_TEXTURE_2D, 0);
    gl.fn<void(GL_APIENTRYP)(GLsizei, const GLuint*)>(kGL_DeleteTextures)(1, &texture);
    gl.fn<void(GL_APIENTRYP)(GLsizei, const GLuint*)>(kGL_DeleteFramebuffers)(1, &framebuffer);
    // A refused format leaves an error behind; it is the probe's answer, not a fault.
    if (auto getError = gl.fn<GLenum(GL_APIENTRYP)()>(kGL_GetError))
        while (getError() != GL_NO_ERROR)
        {
        }
    return status == GL_FRAMEBUFFER_COMPLETE;
}
} // namespace

void InitRenderTextureFormatsGLES(CallLayerGLES& gl, GraphicsCaps& caps)
{
    const int L = caps.gles.glLevel;
    const bool fc = caps.gles.isForceClamped;
    const bool es3 = IsES3(L), desk = IsDesk(L);
    auto E = [&gl](const char* name) { return gl.HasExtension(name); };
    bool F, H;
    if (desk || es3)
        F = true;
    else if (fc)
        F = false;
    else
        F = E("GL_EXT_color_buffer_float") || E("GL_ARB_texture_float") || E("WEBGL_color_buffer_float");
    if (desk)
        H = true;
    else if (es3 || fc)
        H = es3;
    else
        H = E("GL_EXT_color_buffer_half_float") || E("GL_ARB_texture_float");
    const bool P = L == 1 ? E("GL_EXT_texture_type_2_10_10_10_REV") : true;
    const bool R = HasRGTextures(gl, L, fc);
    bool* rt = caps.renderTextureFormatSupport;
    rt[0] = true;
    rt[1] = caps.nativeDepthTextures;
    rt[3] = caps.hasShadowSamplers;
    for (int f : {4, 5, 6})
        rt[f] = ProbeRenderTextureFormat(gl, f);
    rt[14] = R && F && ProbeRenderTextureFormat(gl, 14);
    rt[12] = R && F && ProbeRenderTextureFormat(gl, 12);
    rt[11] = F && ProbeRenderTextureFormat(gl, 11);
    rt[15] = R && H && ProbeRenderTextureFormat(gl, 15);
    rt[13] = R && H && ProbeRenderTextureFormat(gl, 13);
    rt[2] = H && ProbeRenderTextureFormat(gl, 2);
    rt[8] = P && ProbeRenderTextureFormat(gl, 8);
    for (int f : {17, 18, 19})
        rt[f] = L != 1 && ProbeRenderTextureFormat(gl, f);
    rt[16] = R;
    rt[10] = false;
}
