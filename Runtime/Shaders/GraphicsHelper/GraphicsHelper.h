#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class GpuProgram;
class GpuProgramParamTable;
class ShaderPropertySheet;
namespace Tintforge
{
class SubProgram;
}
struct RenderSurfaceBase;
struct VertexChannelBindings;

// Small operations on the graphics device that the render loops, cameras,
// image effects and the shader runtime share. They keep no state.
//
// Threading: the device owner's thread (the main thread).
namespace GraphicsHelper
{
// Clears the active render target: the device clear when it honours partial
// viewports or the viewport covers the whole surface, else a quad drawn with
// pass (clearFlags & 7) of the internal clear shader (nothing without it).
void Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil,
           const ShaderPropertySheet* properties);

// Draws the unit quad at z 0.1 with texture coordinates up to (uMax, vMax),
// flipped vertically on request.
void DrawQuad(GfxDevice& device, const VertexChannelBindings* channels, bool flipVertically, float uMax,
              float vMax);

// Activates the surfaces as render targets, handing their pending load and
// store actions to the device and clearing them on the surfaces.
void SetRenderTargets(GfxDevice& device, int colorCount, RenderSurfaceBase* const* colors,
                      RenderSurfaceBase* depth, int mipLevel, int cubemapFace, uint32_t flags);

// Fills one parameter block per shader stage into buffer: stages without a
// device program get null outputs.
void PrepareShaderParameters(dynamic_array<uint8_t>& buffer, const GpuProgram* outPrograms[kShaderStageCount],
                             const GpuProgramParamTable* outParams[kShaderStageCount],
                             const uint8_t* outParamValues[kShaderStageCount],
                             Tintforge::SubProgram* const stagePrograms[kShaderStageCount],
                             const ShaderPropertySheet* properties, const ShaderPropertySheet* extraData);
} // namespace GraphicsHelper
