#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/Vector2f.h"

class Material;
class RenderTexture;
class Texture;
struct RenderSurfaceBase;

// Full-screen copies between textures: the plain copy through the blit-copy
// material, a blit through any material pass and a blit that feeds several
// offset texture coordinates to the shader. A null destination is the back
// buffer. Main thread only.

// Copies the source into the destination through "Hidden/BlitCopy". Without
// a source but with a destination, copies the active render target's pixels
// (the current camera's pixel rectangle when there is one) instead.
void Blit(Texture* source, RenderTexture* destination);

// Draws a unit quad with the material's pass (every pass in order for -1),
// the source as "_MainTex" with the given scale and offset. setRT binds the
// destination first; cubeFace -1 for none.
void BlitMaterial(Texture* source, RenderTexture* destination, Material* material, int pass, bool setRT,
                  int cubeFace, const Vector2f& textureScale, const Vector2f& textureOffset);

// Draws every pass of the material with one texture coordinate per tap: the
// quad's coordinates shifted by the tap's offset in source pixels.
void BlitMultiTap(Texture* source, RenderTexture* destination, Material* material, int tapCount,
                  const Vector2f* offsets, int cubeFace);

// The hidden material of "Hidden/BlitCopy", made on first use; null (with a
// message) when the shader cannot be found.
Material* GetBlitCopyMaterial();

// The colour and depth surfaces a blit into the texture binds (the back
// buffer's for null). False when the texture cannot be created.
bool GetRenderTextureSurfaces(RenderTexture* texture, RenderSurfaceBase*& outColor,
                              RenderSurfaceBase*& outDepth);

// Binds the texture's surfaces as the single colour target, mip 0.
void SetBlitTarget(RenderTexture* texture, uint32_t flags, int cubeFace);

// The process-wide state of the running image-filter stage: saved and
// restored around each stage so that stages nest inside filters that render
// cameras.
struct BlitState
{
    bool filterCallInProgress = false;
    RenderTexture* source = nullptr;
    RenderTexture* finalDestination = nullptr;
};
BlitState& GetBlitState();
