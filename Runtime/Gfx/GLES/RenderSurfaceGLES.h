#pragma once

#include <cstdint>

#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

struct TextureRecordGLES;

// Render-surface flags the OpenGL ES back end reads.
enum RenderSurfaceFlagsGLES : uint32_t
{
    kSurfaceMipmapped = 0x2,
    kSurfaceShadowMap = 0x8,
    kSurfaceNoStorage = 0x40,
    kSurfaceAutoMipmaps = 0x80,
    kSurfaceForVRDevice = 0x400,
};

// The OpenGL ES form of a render surface: the shared record, then the GL
// objects behind it. A surface with a texture ID renders into that texture;
// one without renders into its renderbuffer (and, where packed depth-stencil
// is missing, a separate stencil renderbuffer).
struct RenderSurfaceGLES : RenderSurfaceBase
{
    uint8_t hasStencil;
    uint32_t renderbuffer;
    // Row of the translation tables (0 when none).
    int32_t formatRow;
    uint32_t stencilRenderbuffer;
};

inline bool SurfaceHasStorage(const RenderSurfaceBase* surface)
{
    return surface != nullptr && (surface->flags & kSurfaceNoStorage) == 0;
}

// The GL texture record of a texture ID, created on demand (target kind 2).
TextureRecordGLES* EnsureTextureRecordGLES(TextureID texture);
// The GL texture name of a texture ID; 0 when it has none.
uint32_t GetTextureNameGLES(TextureID texture);
// Forgets and frees the record of a texture ID.
void RemoveTextureRecordGLES(TextureID texture);
