#pragma once

#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"

class GfxDevice;
class Material;
class RenderTexture;
class Texture;
struct VertexChannelBindings;

// The GPU filters of reflection probes, drawn face by face with full-face
// quads: a blur chain over a cube render texture's mip levels with a final
// roughness remap ("Hidden/CubeBlur", "Hidden/CubeCopy"), and a blend of two
// cubemaps ("Hidden/CubeBlend"). Main thread only.

// The state of one filtering run: the current material with its pass-0
// channels, the per-face values and the device.
struct CubemapFilterPass
{
    explicit CubemapFilterPass(GfxDevice& inDevice) : device(&inDevice) {}
    // Applies pass 0 of the material's subshader 0, unless it is current.
    void SetMaterial(Material* inMaterial);

    Material* material = nullptr;
    const VertexChannelBindings* channels = nullptr;
    ShaderPropertySheet properties;
    GfxDevice* device;
};

// The depth of the first face drawn by a filter run.
constexpr float kCubemapFilterFirstDepth = 0.99998474f;

// Draws one full-face quad into mip level and face of the target at depth z,
// with the pass's per-face values (cleared afterwards, keeping storage).
void RenderCubemapFace(GfxDevice& device, CubemapFilterPass& pass, RenderTexture* target, int mipLevel,
                       int face, float z);

// Draws the blend of A and B (t clamped to 0..1) into every level and face of
// the destination. 1 after drawing, 0 when "Hidden/CubeBlend" is missing.
int CubemapBlend(Texture* a, Texture* b, RenderTexture* destination, float t);

// Runs the blur chain of the source's levels firstLevel..lastLevel (-1: no
// limit) over the faces of the mask, using the scratch texture, and with
// finalPass the roughness remap. 1 when the whole chain is finished for all
// faces, 0 otherwise, -1 without drawing when a texture is null, a filter
// shader is missing or the device's shaders cannot sample an explicit mip
// level (each blur step reads the level above the one it writes; sampling
// by the hardware's own level choice would read the one being made, still
// empty). Flag bit 0 skips copying the level below the first.
// Whether shaders can sample an explicit mip level: on the OpenGL ES 2
// device when it has shader texture LOD, on the others above shader level 20.
// Probe textures have mips only then.
bool CanSampleExplicitMipLevels();

int ConvolveCubemap(RenderTexture* source, RenderTexture* scratch, int flags, int faceMask, int firstLevel,
                    int lastLevel, bool finalPass);

// The level of the blurred chain the final pass samples for level t of an
// n-texel cube (7 for the 1-texel level; 0 where the roughness is below the
// first texel).
float ConvolutionSampleLevel(int level, int size);

// Destroys the three filter materials; the next filter run makes them again.
void CleanupCubemapFilterMaterials();
