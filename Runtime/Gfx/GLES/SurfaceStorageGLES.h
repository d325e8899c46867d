#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Gfx/GLES/RenderSurfaceGLES.h"

class CallLayerGLES;

// GL storage for render surfaces: a texture when the surface has a texture
// ID, else renderbuffers. Sample counts are clamped to gles.maxSamples.
void CreateColorSurfaceStorage(CallLayerGLES& gl, RenderSurfaceGLES& surface, int formatRow);
void CreateDepthSurfaceStorage(CallLayerGLES& gl, RenderSurfaceGLES& surface, int formatRow);

// What the front end knows of a GL object of its own (the display's
// renderbuffers and textures) that it hands in as a render surface.
struct SurfaceDescriptionGLES
{
    TextureID textureID = 0;
    uint32_t flags = 0;
    int32_t dimension = 2;
    int32_t width = 0;
    int32_t height = 0;
    int32_t samples = 1;
    bool color = true;
    uint32_t renderbuffer = 0;
    // Render-texture format (colour) or depth format (depth).
    int32_t format = 0;
};
// Fills a surface record from the description: an external record (no
// storage) only copies the description; otherwise the GL format row and the
// texture record follow, and the second renderbuffer is cleared.
void WrapExternalSurfaceGLES(RenderSurfaceGLES& surface, const SurfaceDescriptionGLES& description);
// Registers an external GL texture under a texture ID (target kind 2).
void RegisterExternalTextureGLES(TextureID texture, uint32_t glName);

// The registry of sparse textures: texture ID -> its tiles and levels.
// Device thread; emptied at device shutdown.
struct SparseTextureInfoGLES
{
    TextureID texture;
    int32_t width;
    int32_t height;
    int32_t tileWidth;
    int32_t tileHeight;
    int32_t sparseLevels;
    int32_t formatRow;
};
class SparseTexturesGLES
{
public:
    // Answers the tile size (width low 32 bits, height high); 1 x 1 when the
    // texture could not be made (no entry is kept then).
    uint64_t Create(CallLayerGLES& gl, TextureID texture, int width, int height, int formatRow, int mipCount);
    // Data given: commits the tile's pages (on sparse levels) and uploads the
    // tile clipped to the level; without data: decommits the pages.
    void UpdateTile(CallLayerGLES& gl, TextureID texture, int tileX, int tileY, int mipLevel,
                    const void* data);
    void Delete(TextureID texture) { m_Entries.erase(texture); }
    void Clear() { m_Entries.clear(); }
    const SparseTextureInfoGLES* Find(TextureID texture) const;
    size_t size() const { return m_Entries.size(); }

private:
    std::map<TextureID, SparseTextureInfoGLES> m_Entries;
};
