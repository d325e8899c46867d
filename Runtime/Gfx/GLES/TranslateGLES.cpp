/*
 * Translates engine enum values and texture formats into the GL constants handed to OpenGL ES.
 * Fixed constant arrays, read through a bounds-checked lookup, serve the values that do not depend
 * on the device, with kBad filling holes and answering for bad indices in nearly all of them.
 * Texture formats take two steps: an engine format becomes a row number, and the row number
 * indexes a 73-row table of internal format, format, type, flags and swizzle. That table depends
 * on graphics level and capabilities, so TranslateGLES::Init must run, with the capabilities
 * already filled in, before the object's lookups mean anything. Row numbers are hard-coded in
 * several places here, which must change together.
 */
#include "Runtime/Gfx/GLES/TranslateGLES.h"

#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>
#include <iterator>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"

namespace
{
// Holes inside the tables and out-of-range lookups give the same value, so a caller needs only one
// comparison to detect an untranslatable input.
constexpr uint32_t kBad = kGLInvalidEnum;
// Values the ES headers do not carry.
constexpr uint32_t kGL_ALPHA16 = 0x803E;
constexpr uint32_t kGL_QUERY_BUFFER = 0x9192;
constexpr uint32_t kGL_PARAMETER_BUFFER = 0x80EE;
constexpr uint32_t kGL_DEPTH_COMPONENT16_NONLINEAR_NV = 0x8E2C;
constexpr uint32_t kGL_DEPTH_CLAMP = 0x864F;
constexpr uint32_t kGL_COLOR_LOGIC_OP = 0x0BF2;
constexpr uint32_t kGL_FRAMEBUFFER_SRGB = 0x8DB9;
constexpr uint32_t kGL_LINE_SMOOTH = 0x0B20;
constexpr uint32_t kGL_MULTISAMPLE = 0x809D;
constexpr uint32_t kGL_POLYGON_OFFSET_LINE = 0x2A02;
constexpr uint32_t kGL_POLYGON_OFFSET_POINT = 0x2A01;
constexpr uint32_t kGL_POLYGON_SMOOTH = 0x0B41;
constexpr uint32_t kGL_PRIMITIVE_RESTART = 0x8F9D;
constexpr uint32_t kGL_SAMPLE_ALPHA_TO_ONE = 0x809F;
constexpr uint32_t kGL_TEXTURE_CUBE_MAP_SEAMLESS = 0x884F;
constexpr uint32_t kGL_PROGRAM_POINT_SIZE = 0x8642;

constexpr uint32_t Pick(bool first, uint32_t a, uint32_t b)
{
    return first ? a : b;
}

// N is deduced from the array, so adding an entry to a table widens its accepted range without
// further edits. The fallback must have exactly the element type, because T is deduced from both
// arguments.
template <class T, size_t N> T Lookup(const T (&table)[N], int index, T fallback)
{
    return index >= 0 && static_cast<size_t>(index) < N ? table[index] : fallback;
}

// Indices 0 and 8 both give GL_ALWAYS, so a comparison value of 0 lets everything pass rather than
// being rejected.
const uint32_t kCompare[] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                             GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// GL_INCR and GL_DECR at 3 and 4 clamp at the ends of the stencil range, while the forms at 6 and
// 7 wrap around.
const uint32_t kStencilOps[] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
// The order is the engine's, not that of the GL values. Ordinary alpha blending, for example, is
// source factor 5 (GL_SRC_ALPHA) with destination factor 10 (GL_ONE_MINUS_SRC_ALPHA).
const uint32_t kBlendFactors[] = {GL_ZERO,
                                  GL_ONE,
                                  GL_DST_COLOR,
                                  GL_SRC_COLOR,
                                  GL_ONE_MINUS_DST_COLOR,
                                  GL_SRC_ALPHA,
                                  GL_ONE_MINUS_SRC_COLOR,
                                  GL_DST_ALPHA,
                                  GL_ONE_MINUS_DST_ALPHA,
                                  GL_SRC_ALPHA_SATURATE,
                                  GL_ONE_MINUS_SRC_ALPHA};
// Indices 0 to 4 are the core equations and 21 to 35 the KHR advanced ones. The sixteen kBad
// entries for 5 to 20 hold the later ones at their engine index: 21 must land on GL_MULTIPLY_KHR
// and 35 on GL_HSL_LUMINOSITY_KHR.
const uint32_t kBlendOps[] = {GL_FUNC_ADD,
                              GL_FUNC_SUBTRACT,
                              GL_FUNC_REVERSE_SUBTRACT,
                              GL_MIN,
                              GL_MAX,
                              kBad,
                              kBad,
                              kBad,
                              kBad,
                              kBad,
                              kBad,
                              kBad,
                              kBad,
                              kBad,
                              kBad,
                              kBad,
                              kBad,
                              kBad,
                              kBad,
                              kBad,
                              kBad,
                              GL_MULTIPLY_KHR,
                              GL_SCREEN_KHR,
                              GL_OVERLAY_KHR,
                              GL_DARKEN_KHR,
                              GL_LIGHTEN_KHR,
                              GL_COLORDODGE_KHR,
                              GL_COLORBURN_KHR,
                              GL_HARDLIGHT_KHR,
                              GL_SOFTLIGHT_KHR,
                              GL_DIFFERENCE_KHR,
                              GL_EXCLUSION_KHR,
                              GL_HSL_HUE_KHR,
                              GL_HSL_SATURATION_KHR,
                              GL_HSL_COLOR_KHR,
                              GL_HSL_LUMINOSITY_KHR};
// Catches a dropped or added placeholder at compile time, since one entry too few would shift the
// advanced equations without any other sign.
static_assert(std::size(kBlendOps) == 36);
// Shares its index order with kStageNames, so a stage added or moved in one must be added or moved
// in the other.
const uint32_t kStages[] = {GL_VERTEX_SHADER,   GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER,
                            GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER,     GL_COMPUTE_SHADER};
const char* const kStageNames[] = {"vertex shader",
                                   "tessellation control shader",
                                   "tessellation evaluation shader",
                                   "geometry evaluation shader",
                                   "fragment evaluation shader",
                                   "compute evaluation shader"};
// Index 2 keeps its place as a hole so that lines, line strips and points stay at 3, 4 and 5.
const uint32_t kTopologies[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, kBad, GL_LINES, GL_LINE_STRIP, GL_POINTS};
// From index 3 on, the entry is colour attachment index minus 3: 3 gives attachment 0 and 10 gives
// attachment 7. Index 1 has no translation.
const uint32_t kReadBuffers[] = {GL_NONE,
                                 kBad,
                                 GL_BACK,
                                 GL_COLOR_ATTACHMENT0,
                                 GL_COLOR_ATTACHMENT1,
                                 GL_COLOR_ATTACHMENT2,
                                 GL_COLOR_ATTACHMENT3,
                                 GL_COLOR_ATTACHMENT4,
                                 GL_COLOR_ATTACHMENT5,
                                 GL_COLOR_ATTACHMENT6,
                                 GL_COLOR_ATTACHMENT7};
// The first index says whether the texture has mipmaps, the second is the engine filter. Filter 2
// blends between mip levels, so it has no equivalent in the row without mipmaps.
const uint32_t kMinFilters[2][3] = {
    {GL_NEAREST, GL_LINEAR, kBad},
    {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR}};
// Magnification never reads smaller mip levels, so filter 2 becomes plain GL_LINEAR here instead
// of a hole.
const uint32_t kMagFilters[] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
const uint32_t kWrapModes[] = {GL_REPEAT, GL_CLAMP_TO_EDGE};
// The input is an index, not a set of bits: 3 means colour plus depth, not the union of entries 1
// and 2.
const uint32_t kBlitMasks[] = {GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT,
                               GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT};
// Being listed here only means that the enum has a known value. Whether the current context
// accepts it in glEnable is not checked during translation.
const uint32_t kCapabilities[] = {GL_BLEND,
                                  kGL_COLOR_LOGIC_OP,
                                  GL_CULL_FACE,
                                  GL_DEBUG_OUTPUT,
                                  GL_DEBUG_OUTPUT_SYNCHRONOUS,
                                  kGL_DEPTH_CLAMP,
                                  GL_DEPTH_TEST,
                                  GL_DITHER,
                                  kGL_FRAMEBUFFER_SRGB,
                                  kGL_LINE_SMOOTH,
                                  kGL_MULTISAMPLE,
                                  GL_POLYGON_OFFSET_FILL,
                                  kGL_POLYGON_OFFSET_LINE,
                                  kGL_POLYGON_OFFSET_POINT,
                                  kGL_POLYGON_SMOOTH,
                                  kGL_PRIMITIVE_RESTART,
                                  GL_PRIMITIVE_RESTART_FIXED_INDEX,
                                  GL_RASTERIZER_DISCARD,
                                  GL_SAMPLE_ALPHA_TO_COVERAGE,
                                  kGL_SAMPLE_ALPHA_TO_ONE,
                                  GL_SAMPLE_COVERAGE,
                                  GL_SAMPLE_SHADING,
                                  GL_SAMPLE_MASK,
                                  GL_SCISSOR_TEST,
                                  GL_STENCIL_TEST,
                                  kGL_TEXTURE_CUBE_MAP_SEAMLESS,
                                  kGL_PROGRAM_POINT_SIZE};
static_assert(std::size(kCapabilities) == 27);
const uint32_t kBarriers[] = {
    GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT, GL_ELEMENT_ARRAY_BARRIER_BIT,       GL_UNIFORM_BARRIER_BIT,
    GL_TEXTURE_FETCH_BARRIER_BIT,       GL_SHADER_IMAGE_ACCESS_BARRIER_BIT, GL_COMMAND_BARRIER_BIT,
    GL_PIXEL_BUFFER_BARRIER_BIT,        GL_TEXTURE_UPDATE_BARRIER_BIT,      GL_BUFFER_UPDATE_BARRIER_BIT,
    GL_FRAMEBUFFER_BARRIER_BIT,         GL_TRANSFORM_FEEDBACK_BARRIER_BIT,  GL_ATOMIC_COUNTER_BARRIER_BIT,
    GL_SHADER_STORAGE_BARRIER_BIT};
// Each row says which stored channel, or constant, the shader sees as R, G, B and A. Row 4 leaves
// the channels alone, row 6 swaps red and blue, and row 7 delivers stored red as alpha with black
// colour.
const int32_t kSwizzles[9][4] = {{GL_ZERO, GL_ZERO, GL_ZERO, GL_ONE},   {GL_RED, GL_ZERO, GL_ZERO, GL_ONE},
                                 {GL_RED, GL_GREEN, GL_ZERO, GL_ONE},   {GL_RED, GL_GREEN, GL_BLUE, GL_ONE},
                                 {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, {GL_BLUE, GL_GREEN, GL_RED, GL_ONE},
                                 {GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA}, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED},
                                 {GL_ALPHA, GL_RED, GL_GREEN, GL_BLUE}};
const uint32_t kBufferTargets[] = {GL_ELEMENT_ARRAY_BUFFER,     GL_ARRAY_BUFFER,
                                   GL_COPY_WRITE_BUFFER,        GL_COPY_READ_BUFFER,
                                   GL_PIXEL_PACK_BUFFER,        GL_PIXEL_UNPACK_BUFFER,
                                   GL_DISPATCH_INDIRECT_BUFFER, GL_DRAW_INDIRECT_BUFFER,
                                   kGL_PARAMETER_BUFFER,        kGL_QUERY_BUFFER,
                                   GL_UNIFORM_BUFFER,           GL_TRANSFORM_FEEDBACK_BUFFER,
                                   GL_SHADER_STORAGE_BUFFER,    GL_ATOMIC_COUNTER_BUFFER};

// Engine texture format -> row (62 formats).
const int kTextureFormatRows[kTextureFormatCount] = {
    0,  13, 18, 1,  3,  9,  25, 15, 5,  14, 33, 35, 37, 17, 7,  19, 20, 21, 22, 23, 25,
    0,  0,  24, 0,  0,  0,  0,  0,  0,  39, 43, 41, 45, 49, 47, 48, 0,  0,  0,  0,  57,
    58, 59, 60, 51, 53, 55, 61, 63, 65, 67, 69, 71, 61, 63, 65, 67, 69, 71, 0,  0};
// Render-texture format -> row (22 formats); -1 has no row.
const int kRenderTextureFormatRows[kRenderTextureFormatCount] = {3,  0,  21, 0,  15, 17, 16, 0,  11, 0, 0,
                                                                 25, 23, 20, 22, 19, 12, 28, 27, 26, 7, -1};
// Kind 0 means no depth buffer and takes the empty row 0. Kinds 1 and 2 take the 16-bit depth row
// and the depth-stencil row of BuildFormatTableGLES.
const int kDepthFormatRows[kDepthBufferKindCount] = {0, 29, 30};

} // namespace

uint32_t TranslateCompareFunctionGLES(int v)
{
    return Lookup(kCompare, v, kBad);
}
uint32_t TranslateStencilOpGLES(int v)
{
    return Lookup(kStencilOps, v, kBad);
}
uint32_t TranslateBlendFactorGLES(int v)
{
    return Lookup(kBlendFactors, v, kBad);
}
uint32_t TranslateBlendOpGLES(int v)
{
    return Lookup(kBlendOps, v, kBad);
}
uint32_t TranslateShaderStageGLES(int v)
{
    return Lookup(kStages, v, kBad);
}
// An unknown stage gives an empty string rather than a null pointer, so the result can go straight
// into a message.
const char* ShaderStageNameGLES(int v)
{
    return Lookup<const char*>(kStageNames, v, "");
}
uint32_t TranslateTopologyGLES(int v)
{
    return Lookup(kTopologies, v, kBad);
}
uint32_t TranslateReadBufferGLES(int v)
{
    return Lookup(kReadBuffers, v, kBad);
}
uint32_t TranslateMinFilterGLES(int v, bool mips)
{
    return Lookup(kMinFilters[mips ? 1 : 0], v, kBad);
}
uint32_t TranslateMagFilterGLES(int v)
{
    return Lookup(kMagFilters, v, kBad);
}
uint32_t TranslateWrapModeGLES(int v)
{
    return Lookup(kWrapModes, v, kBad);
}
uint32_t TranslateBlitMaskGLES(int v)
{
    return Lookup(kBlitMasks, v, kBad);
}
uint32_t TranslateCapabilityGLES(int v)
{
    return Lookup(kCapabilities, v, kBad);
}
uint32_t TranslateMemoryBarrierGLES(int v)
{
    // Barrier values are bits that callers may combine, so an unknown one gives 0, which adds
    // nothing, where kBad would set many unrelated bits. The suffix in 0u is needed: a plain 0 is
    // an int and template deduction would fail.
    return Lookup(kBarriers, v, 0u);
}
const int32_t* SwizzleGLES(int index)
{
    // A bad index falls back to row 4, the identity swizzle, so the returned pointer is never null
    // and always has four readable values.
    return kSwizzles[index >= 0 && index < 9 ? index : 4];
}

// Maps a row to its sRGB twin. Rows that have no twin come back unchanged, so asking for sRGB on a
// float or depth format is harmless.
int SRGBFormatRowGLES(int row)
{
    // Within these ranges rows come in pairs, linear on the odd number and sRGB on the next even
    // one. Row 3 (GL_RGBA8) gives 4, row 4 stays 4, and row 13 lies outside the ranges and stays
    // 13. Rows inserted into the table must keep this parity or the ranges must be changed.
    if ((row >= 1 && row <= 10) || (row >= 33 && row <= 46) || (row >= 49 && row <= 56) ||
        (row >= 61 && row <= 72))
        return row % 2 == 1 ? row + 1 : row;
    return row;
}

// Goes back from a GL internal format to a table row. It is not an exact inverse, because several
// rows can share one internal format: GL_RGB8 stands in rows 1 and 5 and answers 1, and GL_RGBA4
// stands in 17 and 18 and answers 17.
int FormatRowFromGLInternalFormat(uint32_t f)
{
    switch (f)
    {
    case GL_RGB8:
        return 1;
    case GL_SRGB8:
        return 2;
    case GL_SRGB_ALPHA_EXT:
    case GL_SRGB8_ALPHA8:
        return 4;
    case GL_BGRA8_EXT:
        return 7;
    case GL_RGB10_A2:
        return 11;
    case GL_ALPHA:
    case GL_ALPHA8_EXT:
        return 13;
    case kGL_ALPHA16:
        return 14;
    case GL_RGB565:
        return 15;
    case GL_RGB5_A1:
        return 16;
    case GL_RGBA4:
        return 17;
    case GL_R16_EXT:
    case GL_R16F:
        return 19;
    case GL_RG16F:
        return 20;
    case GL_RGBA16F:
        return 21;
    case GL_R32F:
        return 22;
    case GL_RG32F:
        return 23;
    case GL_RGB32F:
        return 24;
    case GL_RGBA32F:
        return 25;
    // Both 16-bit depth variants lead to row 29, since that row holds one or the other depending
    // on the device.
    case GL_DEPTH_COMPONENT16:
    case kGL_DEPTH_COMPONENT16_NONLINEAR_NV:
        return 29;
    case GL_DEPTH_COMPONENT24:
    case GL_DEPTH24_STENCIL8:
        return 30;
    case GL_COMPRESSED_RGB_S3TC_DXT1_EXT:
        return 33;
    case GL_COMPRESSED_SRGB_S3TC_DXT1_EXT:
        return 34;
    case GL_COMPRESSED_RGBA_S3TC_DXT3_EXT:
        return 35;
    case GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT:
        return 36;
    case GL_COMPRESSED_RGBA_S3TC_DXT5_EXT:
        return 37;
    case GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT:
        return 38;
    case GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG:
        return 39;
    case GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT:
        return 40;
    case GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG:
        return 41;
    case GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT:
        return 42;
    case GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG:
        return 43;
    case GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT:
        return 44;
    case GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG:
        return 45;
    case GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT:
        return 46;
    case GL_ATC_RGB_AMD:
        return 47;
    case GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD:
        return 48;
    case GL_ETC1_RGB8_OES:
        return 49;
    case GL_COMPRESSED_RGB8_ETC2:
        return 51;
    case GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2:
        return 53;
    case GL_COMPRESSED_RGBA8_ETC2_EAC:
        return 55;
    case GL_COMPRESSED_R11_EAC:
        return 57;
    case GL_COMPRESSED_SIGNED_R11_EAC:
        return 58;
    case GL_COMPRESSED_RG11_EAC:
        return 59;
    case GL_COMPRESSED_SIGNED_RG11_EAC:
        return 60;
    default:
        break;
    }
    // The order repeats table rows 61 to 72, linear and sRGB alternating by block size, so the
    // position gives the row. The sRGB 5x5 format is at position 3 and answers row 64.
    const uint32_t astc[12] = {GL_COMPRESSED_RGBA_ASTC_4x4_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR,
                               GL_COMPRESSED_RGBA_ASTC_5x5_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR,
                               GL_COMPRESSED_RGBA_ASTC_6x6_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR,
                               GL_COMPRESSED_RGBA_ASTC_8x8_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR,
                               GL_COMPRESSED_RGBA_ASTC_10x10_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR,
                               GL_COMPRESSED_RGBA_ASTC_12x12_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR};
    for (int i = 0; i < 12; ++i)
        if (astc[i] == f)
            return 61 + i;
    // What matches neither the switch nor the ASTC list is treated as row 3, plain RGBA8. GL_RGBA8
    // itself has no case and gets its answer here.
    return 3;
}

// Fills all 73 rows for one level and one set of capabilities. It reads no other state, so equal
// inputs give equal tables. The position of a row is its identity for the row maps,
// SRGBFormatRowGLES and FormatRowFromGLInternalFormat.
void BuildFormatTableGLES(int level, const GraphicsCaps& caps, FormatDescGLES (&rows)[kFormatRowCountGLES])
{
    const GraphicsCapsGLES& gles = caps.gles;
    const uint32_t storage = gles.hasTextureStorage ? kFormatFlagImmutable : 0;
    // Unsized formats are used only on ES 2 without texture storage. Whenever storage is available
    // this is true, which matters because glTexStorage accepts sized internal formats only.
    const bool sized = !(level == kGfxLevelES2 && !gles.hasTextureStorage);
    uint32_t d = sized ? GL_RGBA8 : GL_RGBA;
    const uint32_t e = sized ? GL_SRGB8_ALPHA8 : GL_SRGB_ALPHA_EXT;
    uint32_t g, h, f, l;
    // Picks the formats of the sRGB rows. In the unsized case internal format and format are the
    // same enum, as ES 2 requires of glTexImage2D. Without sRGB support the rows fall back to
    // their linear formats, so they stay usable but lose the conversion on sampling.
    if (gles.hasSRGB)
    {
        g = sized ? GL_SRGB8 : GL_SRGB_EXT;
        h = sized ? GL_RGB : GL_SRGB_EXT;
        f = e;
        l = sized ? GL_RGBA : GL_SRGB_ALPHA_EXT;
    }
    else
    {
        g = sized ? GL_RGB8 : GL_RGB;
        h = GL_RGB;
        f = d;
        l = GL_RGBA;
    }
    uint32_t o = GL_RGBA;
    // Mode 1 uploads rows 7 and 8 as GL_BGRA_EXT. This has to come after f was set: without sRGB,
    // f is a copy of d and also serves row 4, whose upload format is GL_RGBA, so it must keep the
    // RGBA value that d had before being replaced here.
    if (gles.textureSwizzleMode == 1)
    {
        o = GL_BGRA_EXT;
        d = IsGfxLevelCore(level) ? GL_RGBA8 : (gles.hasTextureStorage ? GL_BGRA8_EXT : GL_BGRA_EXT);
    }
    // In mode 2 the alpha-only row 13 is stored as single-channel red, and its swizzle index 7
    // moves red into alpha for the shader. In the other modes it is a GL_ALPHA texture.
    const bool swizzleAlpha = gles.textureSwizzleMode == 2;
    // Row 13 does not share the common storage flag: it is immutable only above ES 2, with texture
    // storage and a non-zero swizzle mode.
    const uint32_t alphaFlags = level > kGfxLevelES2 && gles.hasTextureStorage && gles.textureSwizzleMode != 0
                                    ? kFormatFlagImmutable
                                    : 0;
    // The OES extension enum and the core ES 3 enum for half floats have different numeric values,
    // so the level decides which one the driver will recognise.
    const uint32_t half = level == kGfxLevelES2 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;
    const uint32_t d16 = gles.hasNonLinearDepth ? kGL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16;
    uint32_t dsInternal, dsFormat, dsType;
    // Row 30 takes the best depth format on offer: packed 24-bit depth with 8-bit stencil, then
    // 24-bit depth, then the 16-bit format of row 29. Format and type are chosen along with it
    // because GL accepts only matching combinations.
    if (gles.hasPackedDepthStencil)
    {
        dsInternal = GL_DEPTH24_STENCIL8;
        dsFormat = GL_DEPTH_STENCIL;
        dsType = GL_UNSIGNED_INT_24_8;
    }
    else
    {
        dsInternal = gles.hasDepth24 ? GL_DEPTH_COMPONENT24 : d16;
        dsFormat = GL_DEPTH_COMPONENT;
        dsType = gles.hasDepth24 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    }
    const uint32_t S = caps.hasStencil ? kFormatFlagStencil : 0;
    const uint32_t cs = storage | kFormatFlagCompressed;
    // Used by the ETC and EAC rows, 49 to 60. The other compressed rows take cs, which lacks the
    // minimum-size flag.
    const uint32_t etc2 = storage | kFormatFlagCompressed | kFormatFlagMinSize4;
    // Without the sRGB extension the sRGB row repeats the linear compressed format, so the row
    // number from SRGBFormatRowGLES still names a format the device can load.
    auto twin = [](bool has, uint32_t linear, uint32_t srgb) { return has ? srgb : linear; };
    const bool s3tcSRGB = gles.hasSRGBCompressed, pvrSRGB = gles.hasPVRTCsRGB;
    // ES 2 has no ETC2, so rows 49 and 50 stay ETC1 there. Above it they use the ETC2 enums, which
    // works with the same data because ETC2 decoders also read ETC1 blocks.
    const uint32_t etc1 = level == kGfxLevelES2;
    // Columns are internal format, upload format, type, flags and the index for SwizzleGLES.
    // Compressed rows have 0 as format and type, since glCompressedTexImage2D takes only the
    // internal format. Row 0 is all zeros and stands for an unsupported format.
    const FormatDescGLES table[kFormatRowCountGLES] = {
        {0, 0, 0, 0, 0},
        {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, storage, 3},
        {g, h, GL_UNSIGNED_BYTE, storage, 3},
        {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, storage, 4},
        {f, l, GL_UNSIGNED_BYTE, storage, 4},
        {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, storage, 5},
        {g, h, GL_UNSIGNED_BYTE, storage, 5},
        {d, o, GL_UNSIGNED_BYTE, storage, 6},
        {f, o, GL_UNSIGNED_BYTE, storage, 6},
        {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, storage, 8},
        {e, GL_RGBA, GL_UNSIGNED_BYTE, storage, 8},
        {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, storage, 4},
        {GL_R8, GL_RED, GL_UNSIGNED_BYTE, storage, 1},
        {Pick(swizzleAlpha, GL_R8, GL_ALPHA), Pick(swizzleAlpha, GL_RED, GL_ALPHA), GL_UNSIGNED_BYTE,
         alphaFlags, 7},
        {GL_R16_EXT, GL_RED, GL_UNSIGNED_SHORT, storage, 7},
        {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, storage, 3},
        {GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, storage, 4},
        {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, storage, 4},
        {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, storage, 6},
        {GL_R16F, GL_RED, half, storage | kFormatFlagHalf, 1},
        {GL_RG16F, GL_RG, half, storage | kFormatFlagHalf, 2},
        {GL_RGBA16F, GL_RGBA, half, storage | kFormatFlagHalf, 4},
        {GL_R32F, GL_RED, GL_FLOAT, storage | kFormatFlagFloat, 1},
        {GL_RG32F, GL_RG, GL_FLOAT, storage | kFormatFlagFloat, 2},
        {GL_RGB32F, GL_RGB, GL_FLOAT, storage | kFormatFlagFloat, 3},
        {GL_RGBA32F, GL_RGBA, GL_FLOAT, storage | kFormatFlagFloat, 4},
        {GL_R32I, GL_RED_INTEGER, GL_INT, storage | kFormatFlagInteger, 1},
        {GL_RG32I, GL_RG_INTEGER, GL_INT, storage | kFormatFlagInteger, 2},
        {GL_RGBA32I, GL_RGBA_INTEGER, GL_INT, storage | kFormatFlagInteger, 4},
        {d16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, storage | kFormatFlagDepth, 4},
        {dsInternal, dsFormat, dsType, storage | kFormatFlagDepth | S, 4},
        {GL_STENCIL_INDEX8, 0, 0, storage | S, 4},
        {GL_COVERAGE_COMPONENT4_NV, 0, 0, storage, 4},
        {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, cs, 3},
        {twin(s3tcSRGB, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT), 0, 0, cs, 3},
        {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, cs, 4},
        {twin(s3tcSRGB, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT), 0, 0, cs,
         4},
        {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, cs, 4},
        {twin(s3tcSRGB, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT), 0, 0, cs,
         4},
        {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, cs, 3},
        {twin(pvrSRGB, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT), 0, 0, cs, 3},
        {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, cs, 3},
        {twin(pvrSRGB, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT), 0, 0, cs, 3},
        {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, cs, 4},
        {twin(pvrSRGB, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT), 0, 0,
         cs, 4},
        {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, cs, 4},
        {twin(pvrSRGB, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT), 0, 0,
         cs, 4},
        {GL_ATC_RGB_AMD, 0, 0, cs, 3},
        {GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0, 0, cs, 4},
        {Pick(etc1, GL_ETC1_RGB8_OES, GL_COMPRESSED_RGB8_ETC2), 0, 0, etc2, 3},
        {Pick(etc1, GL_ETC1_RGB8_OES, GL_COMPRESSED_SRGB8_ETC2), 0, 0, etc2, 3},
        {GL_COMPRESSED_RGB8_ETC2, 0, 0, etc2, 3},
        {GL_COMPRESSED_SRGB8_ETC2, 0, 0, etc2, 3},
        {GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, etc2, 4},
        {GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, etc2, 4},
        {GL_COMPRESSED_RGBA8_ETC2_EAC, 0, 0, etc2, 4},
        {GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC, 0, 0, etc2, 4},
        {GL_COMPRESSED_R11_EAC, 0, 0, etc2, 1},
        {GL_COMPRESSED_SIGNED_R11_EAC, 0, 0, etc2, 1},
        {GL_COMPRESSED_RG11_EAC, 0, 0, etc2, 2},
        {GL_COMPRESSED_SIGNED_RG11_EAC, 0, 0, etc2, 2},
        {GL_COMPRESSED_RGBA_ASTC_4x4_KHR, 0, 0, cs, 4},
        {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR, 0, 0, cs, 4},
        {GL_COMPRESSED_RGBA_ASTC_5x5_KHR, 0, 0, cs, 4},
        {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR, 0, 0, cs, 4},
        {GL_COMPRESSED_RGBA_ASTC_6x6_KHR, 0, 0, cs, 4},
        {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR, 0, 0, cs, 4},
        {GL_COMPRESSED_RGBA_ASTC_8x8_KHR, 0, 0, cs, 4},
        {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR, 0, 0, cs, 4},
        {GL_COMPRESSED_RGBA_ASTC_10x10_KHR, 0, 0, cs, 4},
        {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR, 0, 0, cs, 4},
        {GL_COMPRESSED_RGBA_ASTC_12x12_KHR, 0, 0, cs, 4},
        {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR, 0, 0, cs, 4},
    };
    for (int i = 0; i < kFormatRowCountGLES; ++i)
        rows[i] = table[i];
}

// Fills every device-dependent table. Capabilities are read once here and the results copied, so a
// later capability change is not seen until Init runs again.
void TranslateGLES::Init(int level)
{
    // Built for every call from the level and the capabilities of this
    // moment: a table kept from an earlier call would carry another level's
    // or another context's answers.
    m_Level = level;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool msBlit = caps.gles.hasMultisampleBlit;
    // Separate draw and read bindings are used only with multisample blit support. Otherwise both
    // entries are GL_FRAMEBUFFER, and binding one replaces the other.
    m_FramebufferTargets[0] = msBlit ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    m_FramebufferTargets[1] = msBlit ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;
    // Entries stand for engine dimensions 2, 3 and 4 in that order, which textureTarget relies on
    // when it subtracts 2.
    m_TextureTargets[0] = GL_TEXTURE_2D;
    m_TextureTargets[1] = caps.textures3D ? GL_TEXTURE_3D : kBad;
    m_TextureTargets[2] = GL_TEXTURE_CUBE_MAP;
    BuildFormatTableGLES(level, caps, m_Formats);
    const uint32_t vertexTypes[5] = {GL_FLOAT, Pick(level == kGfxLevelES2, GL_HALF_FLOAT_OES, GL_HALF_FLOAT),
                                     GL_UNSIGNED_BYTE, GL_BYTE, GL_UNSIGNED_INT};
    std::copy(std::begin(vertexTypes), std::end(vertexTypes), m_VertexTypes);
    // The KHR identifiers go with the KHR debug flavour, on exactly when debug output is.
    const bool khr = caps.gles.hasDebugOutput;
    // The order is that of the kind passed to labelIdentifier. The last five objects use the same
    // enum in both debug extensions, so only the first six need a choice.
    const uint32_t labels[11] = {Pick(khr, GL_BUFFER, GL_BUFFER_OBJECT_EXT),
                                 Pick(khr, GL_SHADER, GL_SHADER_OBJECT_EXT),
                                 Pick(khr, GL_PROGRAM, GL_PROGRAM_OBJECT_EXT),
                                 Pick(khr, GL_VERTEX_ARRAY, GL_VERTEX_ARRAY_OBJECT_EXT),
                                 Pick(khr, GL_QUERY, GL_QUERY_OBJECT_EXT),
                                 Pick(khr, GL_PROGRAM_PIPELINE, GL_PROGRAM_PIPELINE_OBJECT_EXT),
                                 GL_TRANSFORM_FEEDBACK,
                                 GL_SAMPLER,
                                 GL_TEXTURE,
                                 GL_RENDERBUFFER,
                                 GL_FRAMEBUFFER};
    std::copy(std::begin(labels), std::end(labels), m_LabelIdentifiers);
}

uint32_t TranslateGLES::textureTarget(int dimension) const
{
    // Dimension 3 passes the range check and can still give kBad, namely when the device has no 3D
    // textures.
    return dimension >= 2 && dimension <= 4 ? m_TextureTargets[dimension - 2] : kBad;
}

int TranslateGLES::GetFormatRow(int textureFormat, bool sRGB) const
{
    // The map holds the linear row of each pair, so sRGB is applied afterwards. Engine format 4
    // gives row 3, or 4 with sRGB. An out-of-range or unsupported format gives row 0, which has no
    // twin and stays 0.
    int row =
        textureFormat >= 0 && textureFormat < kTextureFormatCount ? kTextureFormatRows[textureFormat] : 0;
    return sRGB ? SRGBFormatRowGLES(row) : row;
}

int TranslateGLES::GetRenderTextureFormatRow(int renderTextureFormat, bool sRGB) const
{
    int row = renderTextureFormat >= 0 && renderTextureFormat < kRenderTextureFormatCount
                  ? kRenderTextureFormatRows[renderTextureFormat]
                  : 0;
    // Only a format marked -1 in the map, which is 21, gets here. Other unsupported formats and
    // out-of-range values take row 0 without a message, so callers have to test for both 0 and -1.
    // The test must precede the sRGB step to keep the two apart.
    if (row < 0)
    {
        ErrorString(
            FormatString("Render texture format %d has no OpenGL ES format", renderTextureFormat).c_str());
        return -1;
    }
    return sRGB ? SRGBFormatRowGLES(row) : row;
}

int TranslateGLES::depthFormatRow(int depthFormat) const
{
    return Lookup(kDepthFormatRows, depthFormat, 0);
}
uint32_t TranslateGLES::bufferTarget(int index) const
{
    return Lookup(kBufferTargets, index, kBad);
}
uint32_t TranslateGLES::labelIdentifier(int kind) const
{
    return Lookup(m_LabelIdentifiers, kind, kBad);
}

// The row indexes the table without a check, here as in formatDesc and the Is... tests, so it must
// be 0 to 72. A -1 from GetRenderTextureFormatRow has to be caught first.
uint32_t TranslateGLES::UploadInternalFormat(int row) const
{
    const FormatDescGLES& desc = m_Formats[row];
    // ES 2 wants the internal format of glTexImage2D to equal the format, so row 1 gives GL_RGB
    // there and GL_RGB8 on higher levels. Compressed rows are exempt because their format column
    // is 0.
    if (m_Level == kGfxLevelES2 && (desc.flags & kFormatFlagCompressed) == 0)
        return desc.format;
    return desc.internalFormat;
}

bool TranslateGLES::IsDepthStencilFormat(int row) const
{
    const uint32_t both = kFormatFlagDepth | kFormatFlagStencil;
    // Both bits must be present, so a plain non-zero test would not do: row 29 has depth alone and
    // row 31 stencil at most. Row 30 is the only one that can pass, and only when the capabilities
    // report stencil.
    return (m_Formats[row].flags & both) == both;
}
bool TranslateGLES::IsFloatFormat(int row) const
{
    // Accepts 16-bit and 32-bit floats alike, which are rows 19 to 25.
    return (m_Formats[row].flags & (kFormatFlagFloat | kFormatFlagHalf)) != 0;
}
bool TranslateGLES::IsIntegerFormat(int row) const
{
    // True for rows 26 to 28, whose GL formats are the _INTEGER kind. GL does not filter such
    // textures linearly, so they need nearest sampling.
    return (m_Formats[row].flags & kFormatFlagInteger) != 0;
}
