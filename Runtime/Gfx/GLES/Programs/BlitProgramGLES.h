#pragma once

#include <cstdint>

#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;

// Draws a texture (or a part of it) into the bound framebuffer with one
// triangle that covers the viewport, for copies a framebuffer blit cannot
// do. Variant 0 writes colour with alpha 1, variant 1 colour and alpha;
// either may convert linear values to sRGB. Built once, for the current GL
// level; a program that failed to link is kept but draws nothing.
//
// Used by the thread that owns the GL context.
class BlitProgramGLES
{
public:
    enum Variant
    {
        kVariantOpaque = 0,
        kVariantWithAlpha = 1,
    };

    BlitProgramGLES() = default;
    BlitProgramGLES(const BlitProgramGLES&) = delete;
    BlitProgramGLES& operator=(const BlitProgramGLES&) = delete;

    // Builds on the first call only (its render states come from the current
    // device); true when a program exists.
    bool Build(int variant, bool sRGB);
    void Release();
    // After the context's objects are gone: drops the names without GL calls,
    // so that the next Build makes the program again.
    void Forget();

    void Draw(GfxDevice& device, TextureID texture, const float (&uvOffsetAndScale)[4]);
    void DrawFull(GfxDevice& device, TextureID texture);
    void DrawRect(GfxDevice& device, int textureWidth, int textureHeight, TextureID texture, int x, int y,
                  int width, int height, const RectInt& destination);

    uint32_t program() const { return m_Program; }
    bool linked() const { return m_Linked; }

    // The shader texts for a GL level (exposed for tests and tools).
    static EngineString VertexSource(int level);
    static EngineString FragmentSource(int level, int variant, bool sRGB);

private:
    uint32_t m_Program = 0;
    uint32_t m_VertexBuffer = 0;
    uint32_t m_IndexBuffer = 0;
    int32_t m_TextureLocation = -1;
    int32_t m_UVOffsetAndScaleLocation = -1;
    const DeviceDepthState* m_DepthState = nullptr;
    const DeviceStencilState* m_StencilState = nullptr;
    const DeviceBlendState* m_BlendState = nullptr;
    const DeviceRasterState* m_RasterState = nullptr;
    bool m_Linked = false;
    bool m_ReportedUnlinked = false;
};
