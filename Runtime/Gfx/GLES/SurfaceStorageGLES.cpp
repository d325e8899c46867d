/*
 * Gives render surfaces their GL storage and keeps the record that ties a texture ID to its GL
 * name. The colour and depth entry points first settle format, sample count and record, then share
 * one routine that chooses between renderbuffers and a texture. Those records live in TextureIdMap
 * and are the state the functions here have in common, so a name registered from outside is found
 * again when storage is made. Sparse textures use the same records plus a registry of tile sizes,
 * which has to be filled by a successful Create before tiles can be updated.
 */
#include "Runtime/Gfx/GLES/SurfaceStorageGLES.h"

#include <GLES3/gl32.h>
#include <algorithm>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GLES/TextureRecordGLES.h"
#include "Runtime/Gfx/GLES/TranslateGLES.h"
#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"

// Returns null only for ID 0; for any other ID without a record, an empty one is created and
// entered in the map. Its name stays 0 until someone generates or registers a GL texture.
TextureRecordGLES* EnsureTextureRecordGLES(TextureID texture)
{
    if (texture == 0)
        return nullptr;
    TextureRecordGLES* record = static_cast<TextureRecordGLES*>(TextureIdMap::QueryNativeTexture(texture));
    if (record != nullptr)
        return record;
    void* memory = MemoryManagerAllocate(sizeof(TextureRecordGLES), alignof(TextureRecordGLES), kMemGfxDevice,
                                         kAllocateOptionNone, __FILE__, __LINE__);
    record = new (memory) TextureRecordGLES();
    TextureIdMap::UpdateTexture(texture, record);
    return record;
}

// Never creates a record. A result of 0 can mean no ID, no map, no record, or a record that has no
// GL texture yet.
uint32_t GetTextureNameGLES(TextureID texture)
{
    if (texture == 0 || !TextureIdMap::IsInitialized())
        return 0;
    const TextureRecordGLES* record =
        static_cast<const TextureRecordGLES*>(TextureIdMap::QueryNativeTexture(texture));
    return record != nullptr ? record->name : 0;
}

void RemoveTextureRecordGLES(TextureID texture)
{
    if (texture == 0 || !TextureIdMap::IsInitialized())
        return;
    TextureRecordGLES* record = static_cast<TextureRecordGLES*>(TextureIdMap::QueryNativeTexture(texture));
    if (record == nullptr)
        return;
    // The map entry goes first, so no lookup can return the record once it is destroyed. The
    // explicit destructor call and MemoryManagerFree mirror the placement new in
    // EnsureTextureRecordGLES; plain delete would not match that allocation.
    TextureIdMap::RemoveTexture(texture);
    record->~TextureRecordGLES();
    MemoryManagerFree(record, kMemGfxDevice);
}

namespace
{
// Counts levels by halving the largest side down to 1. For 256 x 64 x 1 that is eight halvings
// plus the base, so 9 levels; 300 also gives 9, since halves round down. Sizes of 0 give 1 level.
int FullMipChain(int width, int height, int depth)
{
    int size = std::max(std::max(width, height), std::max(depth, 1));
    int levels = 1;
    while (size > 1)
    {
        size >>= 1;
        ++levels;
    }
    return levels;
}

void CreateSurfaceStorage(CallLayerGLES& gl, RenderSurfaceGLES& surface)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    TextureRecordGLES* record = EnsureTextureRecordGLES(surface.textureID);
    if (record == nullptr)
    {
        // Without a texture ID the surface lives in renderbuffers. Handles that are already set
        // are kept, so a repeated call does not create new ones over them.
        if (surface.renderbuffer == 0)
            surface.renderbuffer =
                gl.CreateRenderbuffer(surface.samples, surface.formatRow, surface.width, surface.height);
        // A separate stencil buffer is made only when the format asks for stencil but the context
        // cannot pack it together with depth.
        const bool carriesStencil =
            (gl.translate()->formatDesc(surface.formatRow).flags & kFormatFlagStencil) != 0;
        if (surface.stencilRenderbuffer == 0 && caps.renderTextureStencil &&
            !caps.gles.hasPackedDepthStencil && carriesStencil)
            surface.stencilRenderbuffer = gl.CreateRenderbufferWithInternalFormat(
                surface.samples, GL_STENCIL_INDEX8, surface.width, surface.height);
        return;
    }
    // A name set earlier, for example by RegisterExternalTextureGLES, is reused. It must exist
    // before the stereo device is asked, as that device fills the texture by name.
    if (record->name == 0)
        record->name = gl.GenTexture();
    // A surface made for the stereo device is that device's to fill, when one
    // is registered and takes it.
    IVRDevice* vrDevice = GetVRDeviceInterface();
    if ((surface.flags & kSurfaceForVRDevice) != 0 && vrDevice != nullptr &&
        vrDevice->CreateSurfaceTexture(record->name, surface))
        return;
    record->dimension = surface.dimension != 0 ? surface.dimension : 2;
    const int mipCount = (surface.flags & kSurfaceMipmapped) != 0
                             ? FullMipChain(surface.width, surface.height, surface.depth)
                             : 1;
    gl.AllocateTextureStorage(record->name, record->dimension, surface.formatRow, mipCount, surface.width,
                              surface.height, std::max(surface.depth, 1), false);
    if (record->dimension == 2)
    {
        // ResetState starts the active unit at -1, so a value outside 0..31 falls back to unit 0
        // before it is used to look up the bound texture.
        const int unit =
            gl.activeTextureUnit() >= 0 && gl.activeTextureUnit() < 32 ? gl.activeTextureUnit() : 0;
        const uint32_t previous = gl.boundTexture(unit);
        gl.BindTexture(record->name, 2);
        gl.SetTextureSamplerParams(2, 1, 1, 0, 0.0f, mipCount > 1, -1, -1);
        gl.BindTexture(previous, 2);
    }
}

void PrepareSurface(RenderSurfaceGLES& surface, int formatRow)
{
    surface.formatRow = formatRow;
    const int maxSamples = std::max(GetGraphicsCaps().gles.maxSamples, 1);
    // Forces the count into 1..maxSamples: with a limit of 4, a request for 0 becomes 1 and one
    // for 8 becomes 4. A reported limit of 0 is itself treated as 1.
    surface.samples = std::min(std::max(surface.samples, 1), maxSamples);
    EnsureTextureRecordGLES(surface.textureID);
}
} // namespace

void CreateColorSurfaceStorage(CallLayerGLES& gl, RenderSurfaceGLES& surface, int formatRow)
{
    PrepareSurface(surface, formatRow);
    // A surface flagged as having no storage still gets its format row and texture record from
    // PrepareSurface.
    if ((surface.flags & kSurfaceNoStorage) == 0)
        CreateSurfaceStorage(gl, surface);
}

void CreateDepthSurfaceStorage(CallLayerGLES& gl, RenderSurfaceGLES& surface, int formatRow)
{
    PrepareSurface(surface, formatRow);
    if ((surface.flags & kSurfaceNoStorage) == 0)
        CreateSurfaceStorage(gl, surface);
    const uint32_t name = GetTextureNameGLES(surface.textureID);
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    if (name != 0 && (surface.flags & kSurfaceShadowMap) != 0 &&
        (surface.samples < 2 || gles.hasMultisampleTextures))
    {
        const int unit =
            gl.activeTextureUnit() >= 0 && gl.activeTextureUnit() < 32 ? gl.activeTextureUnit() : 0;
        const uint32_t previous = gl.boundTexture(unit);
        gl.BindTexture(name, 2);
        // With compare mode on, a shadow sampler returns the result of a test and not the stored
        // depth. Under GL_LEQUAL, a reference of 0.4 against a stored 0.5 passes and 0.6 fails.
        gl.Call<void(GLenum, GLenum, GLint)>(kGL_TexParameteri, GLenum(GL_TEXTURE_2D),
                                             GLenum(GL_TEXTURE_COMPARE_MODE),
                                             GLint(GL_COMPARE_REF_TO_TEXTURE));
        gl.Call<void(GLenum, GLenum, GLint)>(kGL_TexParameteri, GLenum(GL_TEXTURE_2D),
                                             GLenum(GL_TEXTURE_COMPARE_FUNC), GLint(GL_LEQUAL));
        gl.BindTexture(previous, 2);
    }
}

void RegisterExternalTextureGLES(TextureID texture, uint32_t glName)
{
    TextureRecordGLES* record = EnsureTextureRecordGLES(texture);
    if (record == nullptr)
        return;
    record->name = glName;
    record->dimension = 2;
}

void WrapExternalSurfaceGLES(RenderSurfaceGLES& surface, const SurfaceDescriptionGLES& description)
{
    surface.textureID = description.textureID;
    surface.flags = description.flags;
    surface.dimension = description.dimension;
    surface.width = description.width;
    surface.height = description.height;
    // This path returns before formatRow and stencilRenderbuffer are touched, so they keep what
    // the caller's surface held. The sample count is taken as given, without the clamp below.
    if ((description.flags & kSurfaceNoStorage) != 0)
    {
        surface.samples = description.samples;
        surface.colorSurface = description.color ? 1 : 0;
        surface.renderbuffer = description.renderbuffer;
        return;
    }
    const int maxSamples = std::max(GetGraphicsCaps().gles.maxSamples, 1);
    surface.samples = std::min(std::max(description.samples, 1), maxSamples);
    surface.colorSurface = description.color ? 1 : 0;
    surface.renderbuffer = description.renderbuffer;
    CallLayerGLES* gl = GetCallLayerGLES();
    // With no call layer there is nothing to look the format up in, and the row keeps its incoming
    // value. A negative row, whether from there or from the lookup, becomes row 0.
    if (gl != nullptr)
        surface.formatRow = description.color
                                ? gl->translate()->GetRenderTextureFormatRow(description.format, false)
                                : gl->translate()->depthFormatRow(description.format);
    if (surface.formatRow < 0)
        surface.formatRow = 0;
    surface.stencilRenderbuffer = 0;
    EnsureTextureRecordGLES(surface.textureID);
}

uint64_t SparseTexturesGLES::Create(CallLayerGLES& gl, TextureID texture, int width, int height,
                                    int formatRow, int mipCount)
{
    // The old entry is dropped before anything can fail, so after a failed re-creation Find
    // returns null and UpdateTile does nothing.
    m_Entries.erase(texture);
    TextureRecordGLES* record = EnsureTextureRecordGLES(texture);
    if (record == nullptr)
        return 1ull | (1ull << 32);
    if (record->name == 0)
        record->name = gl.GenTexture();
    record->dimension = 2;
    gl.SetTexture(0, record->name, 2);
    int tileWidth = 0, tileHeight = 0, sparseLevels = 0;
    if (!gl.CreateSparseTexture(2, formatRow, mipCount, width, height, tileWidth, tileHeight, sparseLevels))
        return 1ull | (1ull << 32);
    m_Entries[texture] =
        SparseTextureInfoGLES{texture, width, height, tileWidth, tileHeight, sparseLevels, formatRow};
    // Packs both sizes into one value: a 128 x 64 tile gives 0x0000004000000080. The casts through
    // uint32_t keep a sign bit in the width from spreading into the height half.
    return static_cast<uint32_t>(tileWidth) |
           (static_cast<uint64_t>(static_cast<uint32_t>(tileHeight)) << 32);
}

const SparseTextureInfoGLES* SparseTexturesGLES::Find(TextureID texture) const
{
    auto found = m_Entries.find(texture);
    return found != m_Entries.end() ? &found->second : nullptr;
}

void SparseTexturesGLES::UpdateTile(CallLayerGLES& gl, TextureID texture, int tileX, int tileY, int mipLevel,
                                    const void* data)
{
    const SparseTextureInfoGLES* info = Find(texture);
    if (info == nullptr)
        return;
    const uint32_t name = GetTextureNameGLES(texture);
    gl.SetTexture(0, name, 2);
    // Tile coordinates count whole tiles, so tile (2, 1) with 128 x 64 tiles starts at texel (256,
    // 64).
    const int x = tileX * info->tileWidth;
    const int y = tileY * info->tileHeight;
    // Pages are committed before the upload, since writes to uncommitted pages are lost. Levels
    // from sparseLevels on are not managed tile by tile, so for them only the upload happens.
    if (mipLevel < info->sparseLevels)
        gl.CommitSparseRegion(2, mipLevel, x, y, 0, info->tileWidth, info->tileHeight, 1, data != nullptr);
    if (data == nullptr)
        return;
    // The shift can reach 0 on the shorter side of a texture: a height of 16 at level 5 gives 0,
    // which is raised to 1.
    const int levelWidth = std::max(info->width >> mipLevel, 1);
    const int levelHeight = std::max(info->height >> mipLevel, 1);
    const int width = std::min(info->tileWidth, levelWidth);
    const int height = std::min(info->tileHeight, levelHeight);
    gl.UploadTextureSubImage(name, 2, info->formatRow, mipLevel, x, y, 0, width, height, 1, 0, data);
}
