/*
 * Stateless drawing helpers over the graphics device. A clear goes to the device itself or falls
 * back to a quad drawn with a shader pass, render target activation gathers the surfaces into one
 * setup record, and parameter preparation packs the values of the stage programs into one shared
 * buffer. In the clear fallback the pass is applied first, because the quad is drawn with the
 * vertex channels it returns.
 */
#include "Runtime/Shaders/GraphicsHelper/GraphicsHelper.h"

#include <cstring>

#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/GfxDevice/DeviceMatricesScope.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Runtime/ShaderProgram.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
// One pass for each combination of the three low clear flag bits, 0 to 7.
constexpr int kClearShaderPassCount = 8;

void ClearWithQuad(GfxDevice& device, uint32_t clearFlags, const ColorRGBA& color,
                   const ShaderPropertySheet* properties)
{
    Shader* shader = Shader::GetClearShader();
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
        return;
    Tintforge::SubShader* subShader = shader->GetRuntimeShader()->GetActiveSubShader();
    // The exact count makes the pass index below valid: clearFlags & 7 gives 0 to 7, so flags of 5
    // pick pass 5. A shader with another number of passes clears nothing.
    if (subShader == nullptr || subShader->GetPassCount() != kClearShaderPassCount)
        return;
    Tintforge::Pass* pass = subShader->GetPass(static_cast<int>(clearFlags & 7));
    const VertexChannelBindings* channels =
        pass->ApplyPass(0, properties, GlobalPassContext(), shader, shader->GetActiveSubShaderIndex());

    // In wireframe mode the quad would touch only its edges and leave the area uncleared, so the
    // mode is off for the draw and put back afterwards.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    {
        DeviceMatricesScope matrices(device);
        SetUnitOrthoProjection(true, device, -1.0f, 100.0f);
        device.ImmediateBegin(kPrimitiveQuads, channels);
        device.ImmediateColor(color.r, color.g, color.b, color.a);
        device.ImmediateVertex(0.0f, 0.0f, -100.0f);
        device.ImmediateVertex(0.0f, 1.0f, -100.0f);
        device.ImmediateVertex(1.0f, 1.0f, -100.0f);
        device.ImmediateVertex(1.0f, 0.0f, -100.0f);
        device.ImmediateEnd();
    }
    device.SetWireframe(wireframe);
}
} // namespace

namespace GraphicsHelper
{
void Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil,
           const ShaderPropertySheet* properties)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const RectInt viewport = device.GetViewport();
    const int width = device.GetActiveRenderSurfaceWidth();
    const int height = device.GetActiveRenderSurfaceHeight();
    // On a 1920 by 1080 surface, a viewport of 0, 0, 960, 1080 is partial and takes the quad
    // unless the device clears by viewport.
    const bool wholeSurface =
        viewport.x == 0 && viewport.y == 0 && viewport.width == width && viewport.height == height;
    if (GetGraphicsCaps().viewportClears || wholeSurface)
        device.Clear(clearFlags, color, depth, stencil);
    else
        ClearWithQuad(device, clearFlags, color, properties);
}

void DrawQuad(GfxDevice& device, const VertexChannelBindings* channels, bool flipVertically, float uMax,
              float vMax)
{
    // t0 belongs to the y 0 edge and t1 to the y 1 edge. With vMax 0.5, flipping gives t0 0.5 and
    // t1 0, so the image turns over within the used part of the texture.
    const float t0 = flipVertically ? vMax : 0.0f;
    const float t1 = flipVertically ? 0.0f : vMax;
    device.ImmediateBegin(kPrimitiveQuads, channels);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    device.ImmediateTexCoordAll(0.0f, t0, 0.0f);
    device.ImmediateVertex(0.0f, 0.0f, 0.1f);
    device.ImmediateTexCoordAll(0.0f, t1, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(uMax, t1, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(uMax, t0, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, 0.1f);
    device.ImmediateEnd();
}

void SetRenderTargets(GfxDevice& device, int colorCount, RenderSurfaceBase* const* colors,
                      RenderSurfaceBase* depth, int mipLevel, int cubemapFace, uint32_t flags)
{
    RenderTargetSetup setup;
    // Slots past colorCount and a missing depth surface keep zero from here, for pointers and
    // actions alike.
    std::memset(&setup, 0, sizeof(setup));
    if (colorCount < 0)
        colorCount = 0;
    if (colorCount > kMaxColorRenderTargets)
        colorCount = kMaxColorRenderTargets;
    setup.colorCount = colorCount;
    for (int i = 0; i < colorCount; ++i)
    {
        RenderSurfaceBase* surface = colors[i];
        setup.color[i] = surface;
        // A null slot stays in the count with actions 0, so the surfaces after it keep their
        // index.
        if (surface == nullptr)
            continue;
        setup.colorLoadAction[i] = surface->loadAction;
        setup.colorStoreAction[i] = surface->storeAction;
        // One activation uses the actions up. A surface listed in two slots hands them to the
        // first and gives 0 to the second.
        surface->loadAction = 0;
        surface->storeAction = 0;
    }
    setup.depth = depth;
    if (depth != nullptr)
    {
        setup.depthLoadAction = depth->loadAction;
        setup.depthStoreAction = depth->storeAction;
        depth->loadAction = 0;
        depth->storeAction = 0;
    }
    setup.mipLevel = mipLevel;
    setup.cubemapFace = cubemapFace;
    setup.flags = flags;
    device.SetRenderTargets(setup);
}

void PrepareShaderParameters(dynamic_array<uint8_t>& buffer, const GpuProgram* outPrograms[kShaderStageCount],
                             const GpuProgramParamTable* outParams[kShaderStageCount],
                             const uint8_t* outParamValues[kShaderStageCount],
                             Tintforge::SubProgram* const stagePrograms[kShaderStageCount],
                             const ShaderPropertySheet* properties, const ShaderPropertySheet* extraData)
{
    // Offsets stand in for pointers while blocks are appended: starting from an empty buffer,
    // blocks of 64 and 32 bytes begin at 0 and 64.
    size_t offsets[kShaderStageCount];
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        outPrograms[stage] = nullptr;
        outParams[stage] = nullptr;
        outParamValues[stage] = nullptr;
        offsets[stage] = 0;
        Tintforge::SubProgram* program = stagePrograms[stage];
        if (program == nullptr || program->GetGpuProgram() == nullptr)
            continue;
        GpuProgramParamTable& params = program->GetParams();
        params.MakeReadyIfDirty();
        offsets[stage] = buffer.size();
        params.PrepareValues(properties, extraData, buffer);
        outPrograms[stage] = program->GetGpuProgram();
        outParams[stage] = &params;
    }
    // The buffer may have moved while it grew: pointers come last.
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        // These pointers hold only until the buffer next grows or is freed, and the tables in
        // outParams belong to the sub-programs.
        if (outPrograms[stage] != nullptr)
            outParamValues[stage] = buffer.data() + offsets[stage];
    }
}
} // namespace GraphicsHelper
