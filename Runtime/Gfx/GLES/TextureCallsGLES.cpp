// The texture and sampler operations of CallLayerGLES: storage per format
// row, uploads, mipmaps, deletion with unbinding, sampling parameters set on
// the texture itself and sampler objects.
#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>
#include <algorithm>
#include <cstdio>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GLES/TextureCallsGLES.h"
#include "Runtime/Gfx/GLES/TranslateGLES.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"

namespace
{
// DeleteTexture and DeleteSamplerObject write this into the caller's variable once the GL object
// is gone. Both treat it like 0, so deleting the same variable twice does nothing the second time.
constexpr uint32_t kNone = 0xFFFFFFFFu;
// Extension enums under local names, so they cannot clash with macros of the GL headers.
constexpr GLenum kGL_TEXTURE_MAX_ANISOTROPY = 0x84FE;
constexpr GLenum kGL_TEXTURE_LOD_BIAS = 0x8501;
constexpr GLenum kGL_TEXTURE_SRGB_DECODE = 0x8A48;
constexpr GLenum kGL_DECODE = 0x8A49;
constexpr GLenum kGL_SKIP_DECODE = 0x8A4A;
constexpr GLenum kGL_VIRTUAL_PAGE_SIZE_X = 0x9195;
constexpr GLenum kGL_VIRTUAL_PAGE_SIZE_Y = 0x9196;
constexpr GLenum kGL_TEXTURE_SPARSE = 0x91A6;
constexpr GLenum kGL_NUM_SPARSE_LEVELS = 0x91AA;

// Rounds down: 16 gives 4 and 17 gives 4 as well. For 1, 0 and negative values the loop does not
// run and the result is 0.
int FloorLog2(int value)
{
    int result = 0;
    while (value > 1)
    {
        value >>= 1;
        ++result;
    }
    return result;
}

// A tile size of 0 takes no size but 0, -1 takes any, others need a multiple.
bool FitsTile(int size, int tile)
{
    // Has to come before the modulo below, which would otherwise divide by zero.
    if (tile == 0)
        return size == 0;
    if (tile == -1)
        return true;
    return size % tile == 0;
}
} // namespace

// Width and height are not passed, so mipCount is read as a full chain that ends in a 1x1 level.
// With a minimum edge of 4 and depth 1, the levels 4, 2 and 1 make fullChain 3, so the 9 levels of
// a 256 texture become 9 + 1 - 3 = 7, the last being 4x4. AllocateTextureStorage sizes the storage
// by this result, and uploads must not go past it.
int MinimumSizeMipCountGLES(int formatRow, uint32_t formatFlags, int dimension, int mipCount, int depth)
{
    // Counts of 0 and 1 pass through unchanged, as there is no tail to drop.
    if (mipCount < 2)
        return mipCount;
    int minimum = 1;
    if (formatRow == 39 || formatRow == 40 || formatRow == 43 || formatRow == 44)
        minimum = 16;
    else if (formatRow == 41 || formatRow == 42 || formatRow == 45 || formatRow == 46)
        minimum = dimension == 2 ? 8 : 16;
    else if (formatFlags & kFormatFlagMinSize4)
        minimum = 4;
    // Depth counts like a block edge: the larger of the two decides. Depth 16 with a minimum of 4
    // gives fullChain 5, so 9 levels become 5. A depth below 1 is taken as 1, which leaves the
    // block edge in charge.
    const int fullChain = FloorLog2(std::max(minimum, std::max(depth, 1))) + 1;
    // A chain shorter than the part to be dropped would give zero or a negative count. The base
    // level is kept in any case.
    if (fullChain > mipCount)
        return 1;
    return mipCount + 1 - fullChain;
}

// The level here is the graphics level the layer runs at, not a mip level. ES 2 accepts only an
// internal format equal to the pixel format in glTexImage2D, while later levels take the row's own
// internal format.
uint32_t TextureImageInternalFormatGLES(int level, const FormatDescGLES& row)
{
    return level == kGfxLevelES2 ? row.format : row.internalFormat;
}

// glGenTextures only reserves a name. The texture gets its target when it is first bound and has
// no storage until AllocateTextureStorage or an upload gives it some.
uint32_t CallLayerGLES::GenTexture()
{
    GLuint name = 0;
    Call<void(GLsizei, GLuint*)>(kGL_GenTextures, 1, &name);
    return name;
}

// The mip count that is really kept may be smaller than the one asked for and is not reported
// here. A caller that uploads levels afterwards needs the result of AllocateTextureStorage itself,
// as UploadTextureLevels uses it.
uint32_t CallLayerGLES::CreateTexture(int dimension, int formatRow, int mipCount, int width, int height,
                                      int depth, bool generateMipmaps)
{
    const uint32_t name = GenTexture();
    AllocateTextureStorage(name, dimension, formatRow, mipCount, width, height, depth, generateMipmaps);
    return name;
}

// Returns the number of levels kept after the small ones are dropped. The texture is bound only
// for the duration of the call, so each return after the bind has to go through rebind, or the
// active unit would be left with the wrong texture.
int CallLayerGLES::AllocateTextureStorage(uint32_t name, int dimension, int formatRow, int mipCount,
                                          int width, int height, int depth, bool generateMipmaps)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GLenum target = m_Translate->textureTarget(dimension);
    const FormatDescGLES& row = m_Translate->formatDesc(formatRow);
    mipCount = MinimumSizeMipCountGLES(formatRow, row.flags, dimension, mipCount, depth);

    // An active unit outside the 32 tracked slots falls back to slot 0, which keeps the two array
    // reads below in range.
    const int unit = m_State.activeUnit >= 0 && m_State.activeUnit < 32 ? m_State.activeUnit : 0;
    const uint32_t previous = m_State.textures[unit];
    const int previousDimension = m_State.textureDimensions[unit];
    BindTexture(name, dimension);
    // A recorded dimension of 0 means the unit has no known target yet. The dimension of this
    // texture stands in, so that BindTexture gets one it can translate.
    const auto rebind = [&]
    { BindTexture(previous, previousDimension != 0 ? previousDimension : dimension); };

    // Immutable storage can be specified only once, and a second glTexStorage call on the same
    // texture is a GL error. UploadTextureLevels comes here on each upload to an immutable row, so
    // a repeated upload stops at this check and reuses the storage. The query result starts at 0,
    // so a query that writes nothing leads on to allocation.
    if (caps.gles.hasTextureStorage)
    {
        GLint immutable = 0;
        Call<void(GLenum, GLenum, GLint*)>(kGL_GetTexParameteriv, target, GLenum(GL_TEXTURE_IMMUTABLE_FORMAT),
                                           &immutable);
        if (immutable == 1)
        {
            rebind();
            return mipCount;
        }
    }

    // The GL default min filter uses mipmaps, and with it a texture of a single level is
    // incomplete and cannot be sampled properly. The filter therefore follows the number of levels
    // until SetTextureSamplerParams sets the real one.
    Call<void(GLenum, GLenum, GLint)>(kGL_TexParameteri, target, GLenum(GL_TEXTURE_MIN_FILTER),
                                      GLint(mipCount > 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST));
    Call<void(GLenum, GLenum, GLint)>(kGL_TexParameteri, target, GLenum(GL_TEXTURE_MAG_FILTER),
                                      GLint(GL_NEAREST));
    if (caps.gles.hasTextureBaseLevel)
        Call<void(GLenum, GLenum, GLint)>(kGL_TexParameteri, target, GLenum(GL_TEXTURE_BASE_LEVEL), 0);
    // Without this limit GL expects a chain down to 1x1 and calls the texture incomplete when the
    // small levels were dropped. With 7 levels kept, the highest level is 6.
    if (caps.hasTextureMaxLevel)
        Call<void(GLenum, GLenum, GLint)>(kGL_TexParameteri, target, GLenum(GL_TEXTURE_MAX_LEVEL),
                                          GLint(mipCount - 1));

    const bool immutableRow = (row.flags & kFormatFlagImmutable) != 0;
    const bool compressed = (row.flags & kFormatFlagCompressed) != 0;
    // One glTexStorage call reserves all levels and, for a cube target, all six faces. That is why
    // this branch has no face loop, unlike the ones below.
    if (immutableRow)
    {
        if (dimension == 3)
            Call<void(GLenum, GLsizei, GLenum, GLsizei, GLsizei, GLsizei)>(
                kGL_TexStorage3D, target, mipCount, row.internalFormat, width, height, depth);
        else
            Call<void(GLenum, GLsizei, GLenum, GLsizei, GLsizei)>(kGL_TexStorage2D, target, mipCount,
                                                                  row.internalFormat, width, height);
    }
    else if (compressed)
    {
        if (dimension == 3)
        {
            // No compressed 3D image entry exists: refused, nothing allocated.
            ErrorString(
                "Compressed 3D textures need immutable texture storage on this device; nothing was allocated");
            rebind();
            return mipCount;
        }
        const int faces = dimension == 4 ? 6 : 1;
        for (int face = 0; face < faces; ++face)
        {
            // The six cube face targets are consecutive enum values, so face 0 is +X and face 5 is
            // -Z.
            const GLenum faceTarget = dimension == 4 ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : target;
            Call<void(GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei, const void*)>(
                kGL_CompressedTexImage2D, faceTarget, 0, row.internalFormat, width, height, 0, 0, nullptr);
        }
    }
    else
    {
        // Only level 0 is specified in this branch. The null pointer reserves memory without
        // filling it, so the contents are undefined until an upload.
        const GLenum internal = TextureImageInternalFormatGLES(m_Level, row);
        if (dimension == 3)
            Call<void(GLenum, GLint, GLint, GLsizei, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>(
                kGL_TexImage3D, target, 0, GLint(internal), width, height, depth, 0, row.format, row.type,
                nullptr);
        else
        {
            const int faces = dimension == 4 ? 6 : 1;
            for (int face = 0; face < faces; ++face)
            {
                const GLenum faceTarget =
                    dimension == 4 ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : target;
                Call<void(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>(
                    kGL_TexImage2D, faceTarget, 0, GLint(internal), width, height, 0, row.format, row.type,
                    nullptr);
            }
        }
    }
    // Mutable rows have only level 0 so far, and the other levels have to be created for the
    // mipmap min filter set above. Immutable rows already own all their levels and are generated
    // only on request.
    if (generateMipmaps || (mipCount > 1 && !immutableRow))
        Call<void(GLenum)>(kGL_GenerateMipmap, target);
    rebind();
    return mipCount;
}

// Binds nothing itself: the new texture must already be bound to this target on the active unit.
// The tile size is written even when the call fails, while sparseLevels is set only on success.
bool CallLayerGLES::CreateSparseTexture(int dimension, int formatRow, int mipCount, int width, int height,
                                        int& tileWidth, int& tileHeight, int& sparseLevels)
{
    const GLenum target = m_Translate->textureTarget(dimension);
    const FormatDescGLES& row = m_Translate->formatDesc(formatRow);
    // Both start at 0, so a format for which GL reports no page size is refused by FitsTile for
    // any size other than 0.
    GLint tileX = 0, tileY = 0;
    Call<void(GLenum, GLenum, GLenum, GLsizei, GLint*)>(kGL_GetInternalformativ, target, row.internalFormat,
                                                        kGL_VIRTUAL_PAGE_SIZE_X, 1, &tileX);
    Call<void(GLenum, GLenum, GLenum, GLsizei, GLint*)>(kGL_GetInternalformativ, target, row.internalFormat,
                                                        kGL_VIRTUAL_PAGE_SIZE_Y, 1, &tileY);
    tileWidth = tileX;
    tileHeight = tileY;
    // With a tile of 256x128, a texture of 1024x512 passes, while 1000x512 is refused because 1000
    // % 256 leaves 232.
    if (!FitsTile(width, tileX) || !FitsTile(height, tileY))
    {
        char message[256];
        std::snprintf(
            message, sizeof(message),
            "Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is %ix%i; "
            "trying to create texture of size %ix%i",
            tileX, tileY, width, height);
        ErrorString(message);
        return false;
    }
    // Must come before glTexStorage2D: the storage is fixed from then on and can no longer be made
    // sparse. After it the levels have address space but no memory behind them.
    Call<void(GLenum, GLenum, GLint)>(kGL_TexParameteri, target, kGL_TEXTURE_SPARSE, GLint(GL_TRUE));
    Call<void(GLenum, GLsizei, GLenum, GLsizei, GLsizei)>(kGL_TexStorage2D, target, mipCount,
                                                          row.internalFormat, width, height);
    GLint levels = 0;
    Call<void(GLenum, GLenum, GLint*)>(kGL_GetTexParameteriv, target, kGL_NUM_SPARSE_LEVELS, &levels);
    sparseLevels = levels;
    // Levels from this count on are smaller than a page and form the mip tail, which GL commits as
    // one piece. Committing its first level here makes the whole tail resident, so that later only
    // the levels before it need page commits. For a 1024 wide texture with 3 sparse levels this is
    // level 3, at 1024 >> 3 = 128 texels.
    if (levels < mipCount)
        Call<void(GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei, GLboolean)>(
            kGL_TexPageCommitment, target, levels, 0, 0, 0, std::max(width >> levels, 1),
            std::max(height >> levels, 1), 1, GLboolean(GL_TRUE));
    return true;
}

// Acts on the texture bound to the target on the active unit. Offsets and sizes are in texels and
// must follow the page size, except where the region reaches the edge of the level. Releasing a
// region discards its contents.
void CallLayerGLES::CommitSparseRegion(int dimension, int level, int x, int y, int z, int width, int height,
                                       int depth, bool commit)
{
    Call<void(GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei, GLboolean)>(
        kGL_TexPageCommitment, m_Translate->textureTarget(dimension), level, x, y, z, width, height, depth,
        GLboolean(commit ? GL_TRUE : GL_FALSE));
}

// Writes one whole level of the texture bound on the active unit. A face from 0 to 5 picks that
// cube face, and any other value, such as the -1 UploadTextureLevels passes, picks the target of
// the dimension. Only the compressed calls read byteSize. For the others GL works out the size
// from format, type and dimensions, so data must really hold that much.
void CallLayerGLES::UploadTextureImage(int dimension, int face, int formatRow, int level, int width,
                                       int height, int depth, size_t byteSize, const void* data)
{
    const GLenum target = face >= 0 && face <= 5 ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face)
                                                 : GLenum(m_Translate->textureTarget(dimension));
    const FormatDescGLES& row = m_Translate->formatDesc(formatRow);
    const bool compressed = (row.flags & kFormatFlagCompressed) != 0;
    // glTexImage fails on a texture with immutable storage, so these rows are filled by sub-image
    // calls covering the whole level. AllocateTextureStorage must have run before, and the level
    // must lie below the count it returned.
    if (row.flags & kFormatFlagImmutable)
    {
        if (compressed)
            Call<void(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLsizei, const void*)>(
                kGL_CompressedTexSubImage2D, target, level, 0, 0, width, height, row.internalFormat,
                GLsizei(byteSize), data);
        else if (dimension == 3)
            Call<void(GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei, GLenum, GLenum,
                      const void*)>(kGL_TexSubImage3D, target, level, 0, 0, 0, width, height, depth,
                                    row.format, row.type, data);
        else
            Call<void(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*)>(
                kGL_TexSubImage2D, target, level, 0, 0, width, height, row.format, row.type, data);
        return;
    }
    if (compressed)
    {
        if (dimension == 3)
        {
            ErrorString(
                "Compressed 3D textures need immutable texture storage on this device; nothing was uploaded");
            return;
        }
        Call<void(GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei, const void*)>(
            kGL_CompressedTexImage2D, target, level, row.internalFormat, width, height, 0, GLsizei(byteSize),
            data);
        return;
    }
    // For mutable rows the upload also defines the level, so no earlier allocation is needed and a
    // repeated upload simply replaces it.
    const GLint internal = GLint(TextureImageInternalFormatGLES(m_Level, row));
    if (dimension == 3)
        Call<void(GLenum, GLint, GLint, GLsizei, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>(
            kGL_TexImage3D, target, level, internal, width, height, depth, 0, row.format, row.type, data);
    else
        Call<void(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>(
            kGL_TexImage2D, target, level, internal, width, height, 0, row.format, row.type, data);
}

// Updates part of a level that must already exist, then gives the active unit its former texture
// back. For compressed rows GL wants x and y on block borders, and a width and height of whole
// blocks unless the rectangle ends at the edge of the level.
void CallLayerGLES::UploadTextureSubImage(uint32_t texture, int dimension, int formatRow, int level, int x,
                                          int y, int z, int width, int height, int depth, size_t byteSize,
                                          const void* data)
{
    const GLenum target = m_Translate->textureTarget(dimension);
    const FormatDescGLES& row = m_Translate->formatDesc(formatRow);
    const int unit = m_State.activeUnit >= 0 && m_State.activeUnit < 32 ? m_State.activeUnit : 0;
    const uint32_t previous = m_State.textures[unit];
    const int previousDimension = m_State.textureDimensions[unit];
    BindTexture(texture, dimension);
    if (row.flags & kFormatFlagCompressed)
        Call<void(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLsizei, const void*)>(
            kGL_CompressedTexSubImage2D, target, level, x, y, width, height, row.internalFormat,
            GLsizei(byteSize), data);
    else if (dimension == 3)
        Call<void(GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei, GLenum, GLenum,
                  const void*)>(kGL_TexSubImage3D, target, level, x, y, z, width, height, depth, row.format,
                                row.type, data);
    else
        Call<void(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*)>(
            kGL_TexSubImage2D, target, level, x, y, width, height, row.format, row.type, data);
    // As in AllocateTextureStorage, a slot without a recorded dimension is restored with the one
    // used here.
    BindTexture(previous, previousDimension != 0 ? previousDimension : dimension);
}

// GL rebuilds the levels above the base from the base level, overwriting what they held. Level 0
// must therefore be uploaded before this call.
void CallLayerGLES::GenerateMipmaps(uint32_t texture, int dimension)
{
    const int unit = m_State.activeUnit >= 0 && m_State.activeUnit < 32 ? m_State.activeUnit : 0;
    const uint32_t previous = m_State.textures[unit];
    const int previousDimension = m_State.textureDimensions[unit];
    BindTexture(texture, dimension);
    Call<void(GLenum)>(kGL_GenerateMipmap, GLenum(m_Translate->textureTarget(dimension)));
    BindTexture(previous, previousDimension != 0 ? previousDimension : dimension);
}

// Clears the name from the tracked units before GL deletes it. glGenTextures may hand the same
// number out again, and a slot still holding it would then seem to have the new texture bound.
void CallLayerGLES::DeleteTexture(uint32_t& name)
{
    if (name == 0 || name == kNone)
        return;
    // The loop works on other units, so the unit that was active is noted here and activated again
    // afterwards, provided it was a valid one.
    const int remembered = m_State.activeUnit;
    // The device may offer more units than the 32 that are tracked, so the loop is capped to stay
    // inside the array.
    const int units = std::min(GetGraphicsCaps().textureUnitCount, 32);
    for (int unit = 0; unit < units; ++unit)
        if (m_State.textures[unit] == name)
            SetTexture(unit, 0, m_State.textureDimensions[unit] != 0 ? m_State.textureDimensions[unit] : 2);
    if (remembered >= 0 && remembered < 32)
        ActivateTextureUnit(remembered);
    GLuint glName = name;
    Call<void(GLsizei, const GLuint*)>(kGL_DeleteTextures, 1, &glName);
    name = kNone;
}

// Sets the parameters on the texture bound to the target on the active unit, so the caller binds
// it first. Anisotropy of 0 or less, and compare or decode modes other than 0 and 1, leave the
// present value of the texture alone.
void CallLayerGLES::SetTextureSamplerParams(int dimension, int filter, int wrap, int anisotropy,
                                            float mipBias, bool hasMipmaps, int compareMode,
                                            int sRGBDecodeMode)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GLenum target = m_Translate->textureTarget(dimension);
    const GLint wrapValue = GLint(TranslateWrapModeGLES(wrap));
    Call<void(GLenum, GLenum, GLint)>(kGL_TexParameteri, target, GLenum(GL_TEXTURE_WRAP_S), wrapValue);
    Call<void(GLenum, GLenum, GLint)>(kGL_TexParameteri, target, GLenum(GL_TEXTURE_WRAP_T), wrapValue);
    if (caps.textures3D)
        Call<void(GLenum, GLenum, GLint)>(kGL_TexParameteri, target, GLenum(GL_TEXTURE_WRAP_R), wrapValue);
    Call<void(GLenum, GLenum, GLint)>(kGL_TexParameteri, target, GLenum(GL_TEXTURE_MAG_FILTER),
                                      GLint(TranslateMagFilterGLES(filter)));
    // A mipmap filter on a texture without mipmaps would make it incomplete, hence the extra
    // argument. Magnification never uses mipmaps and does not need it.
    Call<void(GLenum, GLenum, GLint)>(kGL_TexParameteri, target, GLenum(GL_TEXTURE_MIN_FILTER),
                                      GLint(TranslateMinFilterGLES(filter, hasMipmaps)));
    // A request above the device limit is lowered to it: 16 on a device with a maximum of 8 sets
    // 8.
    if (anisotropy > 0 && caps.anisotropicFiltering)
        Call<void(GLenum, GLenum, GLfloat)>(kGL_TexParameterf, target, kGL_TEXTURE_MAX_ANISOTROPY,
                                            GLfloat(std::min(anisotropy, caps.maxAnisotropy)));
    if (caps.hasMipLevelBias)
        Call<void(GLenum, GLenum, GLfloat)>(kGL_TexParameterf, target, kGL_TEXTURE_LOD_BIAS, mipBias);
    if (caps.hasShadowSamplers)
    {
        // Mode 0 makes the sampler return the result of comparing the reference depth with the
        // stored one, passing when it is less or equal. Mode 1 goes back to returning the stored
        // value.
        if (compareMode == 0)
        {
            Call<void(GLenum, GLenum, GLint)>(kGL_TexParameteri, target, GLenum(GL_TEXTURE_COMPARE_MODE),
                                              GLint(GL_COMPARE_REF_TO_TEXTURE));
            Call<void(GLenum, GLenum, GLint)>(kGL_TexParameteri, target, GLenum(GL_TEXTURE_COMPARE_FUNC),
                                              GLint(GL_LEQUAL));
        }
        else if (compareMode == 1)
            Call<void(GLenum, GLenum, GLint)>(kGL_TexParameteri, target, GLenum(GL_TEXTURE_COMPARE_MODE),
                                              GLint(GL_NONE));
    }
    if (caps.gles.hasSRGBDecode)
    {
        // Mode 1 reads the stored sRGB values as they are, mode 0 converts them to linear on
        // sampling.
        if (sRGBDecodeMode == 1)
            Call<void(GLenum, GLenum, GLint)>(kGL_TexParameteri, target, kGL_TEXTURE_SRGB_DECODE,
                                              GLint(kGL_SKIP_DECODE));
        else if (sRGBDecodeMode == 0)
            Call<void(GLenum, GLenum, GLint)>(kGL_TexParameteri, target, kGL_TEXTURE_SRGB_DECODE,
                                              GLint(kGL_DECODE));
    }
}

// Changes which stored channel, or constant, the shader sees in each of r, g, b and a, so the
// pixel data can be uploaded unchanged. It applies to the bound texture.
void CallLayerGLES::SetTextureSwizzle(int dimension, int swizzleIndex)
{
    const GLenum target = m_Translate->textureTarget(dimension);
    const int32_t* swizzle = SwizzleGLES(swizzleIndex);
    const GLenum names[4] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B,
                             GL_TEXTURE_SWIZZLE_A};
    // OpenGL ES has no parameter that sets all four channels at once, so each one takes its own
    // call.
    for (int i = 0; i < 4; ++i)
        Call<void(GLenum, GLenum, GLint)>(kGL_TexParameteri, target, names[i], GLint(swizzle[i]));
}

// While a sampler object is bound to a unit, its values replace the sampling parameters of the
// texture there. Mip bias, compare mode and sRGB decoding are not set here and keep the GL
// defaults.
uint32_t CallLayerGLES::CreateSamplerObject(int filter, int wrap, int anisotropy)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    GLuint sampler = 0;
    Call<void(GLsizei, GLuint*)>(kGL_GenSamplers, 1, &sampler);
    const GLint wrapValue = GLint(TranslateWrapModeGLES(wrap));
    Call<void(GLuint, GLenum, GLint)>(kGL_SamplerParameteri, sampler, GLenum(GL_TEXTURE_WRAP_S), wrapValue);
    Call<void(GLuint, GLenum, GLint)>(kGL_SamplerParameteri, sampler, GLenum(GL_TEXTURE_WRAP_T), wrapValue);
    if (caps.textures3D)
        Call<void(GLuint, GLenum, GLint)>(kGL_SamplerParameteri, sampler, GLenum(GL_TEXTURE_WRAP_R),
                                          wrapValue);
    Call<void(GLuint, GLenum, GLint)>(kGL_SamplerParameteri, sampler, GLenum(GL_TEXTURE_MAG_FILTER),
                                      GLint(TranslateMagFilterGLES(filter)));
    // The sampler is not tied to one texture, so the filter is translated as for one without
    // mipmaps. A mipmap filter would make single-level textures incomplete.
    Call<void(GLuint, GLenum, GLint)>(kGL_SamplerParameteri, sampler, GLenum(GL_TEXTURE_MIN_FILTER),
                                      GLint(TranslateMinFilterGLES(filter, false)));
    if (anisotropy > 0 && caps.anisotropicFiltering)
        Call<void(GLuint, GLenum, GLint)>(kGL_SamplerParameteri, sampler, kGL_TEXTURE_MAX_ANISOTROPY,
                                          GLint(std::min(anisotropy, caps.maxAnisotropy)));
    return sampler;
}

// Needs no unbinding loop as in DeleteTexture, because GL itself puts the units that used the
// sampler back to sampler 0.
void CallLayerGLES::DeleteSamplerObject(uint32_t& name)
{
    if (name == 0 || name == kNone)
        return;
    GLuint glName = name;
    Call<void(GLsizei, const GLuint*)>(kGL_DeleteSamplers, 1, &glName);
    name = kNone;
}
