/*
 * Implements the graphics device interface with empty bodies and fixed answers, so a benchmark
 * that drives it pays for the calls themselves. Setters drop their arguments, which means no
 * getter reflects an earlier setter. The state creators all hand back the address of one member,
 * and the matrix getters all return one shared matrix. Nothing is allocated here, and the handles
 * and references given out live exactly as long as the device object.
 */
#pragma once

#include "Runtime/Gfx/GfxDevice/GfxDevice.h"

// Shared by the benchmarks of this folder.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// A device that does nothing: the cost left is the call and, through a
// threaded client, the command stream.
class NullGfxDevice : public GfxThreadableDevice
{
public:
    // The flag is inherited, so it is assigned in the body; an initialiser list can name only the
    // class's own members and its bases.
    NullGfxDevice() { m_IsThreadable = true; }
    void Clear(uint32_t, const ColorRGBA&, float, int) override {}
    // This and the three creators below ignore the description and return the same address, so two
    // different descriptions compare equal by pointer. The result is a non-null token that points
    // at an int, and it must not be dereferenced as a state object.
    DeviceBlendState* CreateBlendState(const GfxBlendState&) override
    {
        return reinterpret_cast<DeviceBlendState*>(&m_Handle);
    }
    DeviceDepthState* CreateDepthState(const GfxDepthState&) override
    {
        return reinterpret_cast<DeviceDepthState*>(&m_Handle);
    }
    DeviceStencilState* CreateStencilState(const GfxStencilState&) override
    {
        return reinterpret_cast<DeviceStencilState*>(&m_Handle);
    }
    DeviceRasterState* CreateRasterState(const GfxRasterState&) override
    {
        return reinterpret_cast<DeviceRasterState*>(&m_Handle);
    }
    // The state setters never look through the pointer, which is what lets the tokens from the
    // creators be passed back in.
    void SetBlendState(const DeviceBlendState*) override {}
    void SetRasterState(const DeviceRasterState*) override {}
    void SetDepthState(const DeviceDepthState*) override {}
    void SetStencilState(const DeviceStencilState*, int) override {}
    void SetSRGBWrite(bool) override {}
    // Stays false even after SetSRGBWrite(true), because the setter stores nothing.
    bool GetSRGBWrite() override { return false; }
    void SetUserBackfaceMode(bool) override {}
    void SetForceCullMode(int) override {}
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }
    void SetWorldMatrix(const Matrix4x4f&) override {}
    void SetViewMatrix(const Matrix4x4f&) override {}
    void SetProjectionMatrix(const Matrix4x4f&) override {}
    // All five matrix getters return a reference to the same member, so a caller that sets a world
    // matrix and reads it back does not see its own value.
    const Matrix4x4f& GetWorldViewMatrix() const override { return m_Matrix; }
    const Matrix4x4f& GetWorldMatrix() const override { return m_Matrix; }
    const Matrix4x4f& GetViewMatrix() const override { return m_Matrix; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Matrix; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_Matrix; }
    void SetOddNegativeScale(bool) override {}
    void SetViewport(const RectInt&) override {}
    // Returns a value-initialised rectangle, whatever SetViewport was given; GetScissorRect does
    // the same.
    RectInt GetViewport() const override { return RectInt{}; }
    void SetScissorRect(const RectInt&) override {}
    void DisableScissor() override {}
    bool IsScissorEnabled() const override { return false; }
    RectInt GetScissorRect() const override { return RectInt{}; }
    void SetTextures(int, int, const GfxTextureBinding*) override {}
    void SetTextureParams(TextureID, int, int, int, int, bool, float, int, int) override {}
    void SetShaderPropertiesCopied(const ShaderPropertySheet&) override {}
    bool IsShaderActive(int) const override { return false; }
    void DestroySubProgram(void*) override {}
    void SetRenderTargets(const RenderSurfaceSetup&) override {}
    void ResolveColorSurface(RenderSurfaceBase*, RenderSurfaceBase*) override {}
    // The pointer comes in by reference and is left as it was, so the caller's variable still
    // names the same surface afterwards.
    void DiscardContents(RenderSurfaceBase*&) override {}
    // Null for every index, in agreement with GetActiveRenderTargetCount returning 0.
    RenderSurfaceBase* GetActiveRenderColorSurface(int) const override { return nullptr; }
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override { return nullptr; }
    int GetActiveRenderTargetCount() const override { return 0; }
    // The device adds no surface type of its own, so the size is that of the base record,
    // whichever value the flag has.
    int GetRenderSurfaceRecordSize(bool) const override
    {
        return static_cast<int>(sizeof(RenderSurfaceBase));
    }
    // Reports success without touching the surface record, so a caller that checks the result
    // carries on as if the surface existed.
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase*, int) override { return true; }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, int) override { return true; }
    void DestroyRenderSurfacePlatform(RenderSurfaceBase*) override {}
    void SetRenderSurfaceHint(RenderSurfaceBase*, int, int) override {}
    // The upload methods never read the source pointer or keep the ID, so upload size has no
    // effect on the time spent in this class.
    void UploadTexture2D(TextureID, int, const uint8_t*, size_t, int, int, int, int, uint32_t, int,
                         int) override
    {
    }
    void UploadTextureSubData2D(TextureID, const uint8_t*, size_t, int, int, int, int, int, int, int) override
    {
    }
    void UploadTextureCube(TextureID, const uint8_t*, size_t, int, int, int, int, uint32_t, int) override {}
    void UploadTexture3D(TextureID, const uint8_t*, size_t, int, int, int, int, int, uint32_t) override {}
    void DeleteTexture(TextureID) override {}
    bool IsDeviceUsable() override { return true; }
    void BeginFrame() override {}
    void EndFrame() override {}
    void PresentBackBuffer() override {}
    bool IsValidState() override { return true; }
    void FinishRendering() override {}
    // The output buffer is not written, and false tells the caller so.
    bool CaptureScreenshot(int, int, int, int, uint8_t*) override { return false; }
    bool ReadbackImage(ImageReference&, int, int, int, int, int, int) override { return false; }
    void GrabIntoRenderTexture(RenderSurfaceBase*, RenderSurfaceBase*, int, int, int, int) override {}
    void BeforeDrawCall() override {}
    void ReloadResources() override {}
    // There is no buffer object behind this device, so code that draws through a dynamic vertex
    // buffer cannot be measured with it.
    DynamicVBO* CreateDynamicVBO() override { return nullptr; }
    void OnDeviceClientCreated(int) override {}
    // Array parameters decay to pointers, so the bound documents the expected length but the
    // compiler does not check it.
    void SetShadersThreadable(const GpuProgram* [kShaderStageCount],
                              const GpuProgramParamTable* [kShaderStageCount],
                              const uint8_t* [kShaderStageCount]) override
    {
    }
    void DrawBuffers(IndexBuffer*, const VertexStreamSource*, int, const DrawBuffersRange*, int,
                     VertexDeclaration*, const VertexChannelBindings&) override
    {
    }

private:
    // Only the address is used and the value is never read. It is a per-object member, so two
    // devices hand out different tokens.
    int m_Handle = 0;
    // Holds whatever the default constructor of Matrix4x4f leaves, as no method of this class
    // writes to it.
    Matrix4x4f m_Matrix;
};
#pragma GCC diagnostic pop
