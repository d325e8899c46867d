/*
 * Gives device tests a real device with a small screen to draw to, and helpers to read the result
 * back. SetUp creates the device through the factory, builds colour and depth renderbuffers,
 * attaches them to a framebuffer and names that as the back buffer. Tests then draw through the
 * device directly, or through UseEngineDevice, which may put a threaded client in front. TearDown
 * first takes the device back to this thread, then deletes the GL objects, and the device after
 * them.
 */
#pragma once

#include <GLES3/gl32.h>
#include <gtest/gtest.h>
#include <string>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GLES/DataBufferGLES.h"
#include "Runtime/Gfx/GLES/GfxDeviceGLES.h"
#include "Runtime/Gfx/GLES/RenderTargetStateGLES.h"
#include "Runtime/Gfx/GLES/SurfaceStorageGLES.h"
#include "Runtime/Gfx/GLES/TranslateGLES.h"
#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Testing/ConsoleCapture.h"
#include "Runtime/Gfx/GLES/tests/ForcedDeviceClientGLES.h"
#include "Testing/Graphics/GLESTestContext.h"

constexpr int kScreenSize = 16;

// A device made by the factory on the test context, presenting from a 16 x 16
// framebuffer of its own (surfaceless EGL has no default framebuffer).
class GfxDeviceGLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(GetGLESTestContext(), nullptr);
        GetGraphicsCaps().SetDefaults();
        // The map has to outlast the device: it is set up before the device is created and cleaned
        // up after the device is destroyed.
        TextureIdMap::Initialize();
        m_ES3 = GetGLESTestContextMajorVersion() >= 3;
        {
            ConsoleCapture console;
            m_Device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(m_ES3 ? 11 : 8, false));
            // Kept for tests that check what creation prints. The capture ends with this block, so
            // later output is not swallowed.
            m_CreationText = console.text();
        }
        ASSERT_NE(m_Device, nullptr);
        CallLayerGLES& gl = m_Device->callLayer();
        m_Color = RenderSurfaceGLES{};
        m_Color.width = m_Color.height = kScreenSize;
        m_Color.samples = 1;
        m_Color.colorSurface = 1;
        CreateColorSurfaceStorage(gl, m_Color, 3);
        m_Depth = RenderSurfaceGLES{};
        m_Depth.width = m_Depth.height = kScreenSize;
        m_Depth.samples = 1;
        CreateDepthSurfaceStorage(gl, m_Depth, gl.translate()->depthFormatRow(1));
        m_Screen = gl.CreateFramebuffer();
        // The attach calls below work on whatever framebuffer is bound, so the new one must be
        // bound first.
        gl.BindFramebuffer(0, m_Screen);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  m_Color.renderbuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Depth.renderbuffer);
        m_Device->UseBackBufferFramebuffer(m_Color, m_Depth, m_Screen);
        m_Device->SetViewport(RectInt{0, 0, kScreenSize, kScreenSize});
        gl.SetTracing(true);
        // Cleared last, so a test's counts start at zero without the calls made by SetUp.
        gl.ClearCallCounts();
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion ended SetUp early, and then there may be no device.
        if (m_Device == nullptr)
            return;
        // The deletions below call GL directly, so the render thread must have finished and the
        // context must be current on this thread.
        m_Forced.TakeBack();
        CallLayerGLES& gl = m_Device->callLayer();
        if (m_Program != 0)
            gl.DeleteProgram(m_Program);
        gl.BindFramebuffer(0, 0);
        gl.DeleteFramebuffer(m_Screen, 0);
        gl.DeleteRenderbuffer(m_Color.renderbuffer);
        gl.DeleteRenderbuffer(m_Depth.renderbuffer);
        // A forced client owns the device and destroys it with itself. Deleting it here as well
        // would free it twice.
        if (!m_Forced.DestroyWithDevice())
            OrvexDelete(m_Device, kMemGfxDevice);
        m_Device = nullptr;
        m_Engine = nullptr;
        SetCallLayerGLES(nullptr);
        TextureIdMap::Cleanup();
        GetGraphicsCaps().SetDefaults();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // Makes the device the engine draws through current and answers it: the
    // test's device, or with the device client forced the threaded client in
    // front of it. Calls of the test's own that bypass the engine (the call
    // layer, pixel reads) then need a GfxDeviceOwnershipScope.
    GfxDevice& UseEngineDevice()
    {
        m_Engine = m_Forced.Start(m_Device);
        SetGfxDevice(m_Engine);
        return *m_Engine;
    }
    // Until UseEngineDevice has been called, this is the plain device.
    GfxDevice& Engine() { return m_Engine != nullptr ? *m_Engine : *m_Device; }
    CallLayerGLES& GL() { return m_Device->callLayer(); }
    // Colour and alpha get the same factors and the same operation.
    DeviceBlendState* Blend(uint32_t mask, int src, int dst, int op = 0)
    {
        GfxBlendState desc{};
        desc.renderTargetWriteMask = mask;
        desc.srcBlend = desc.srcBlendAlpha = uint8_t(src);
        desc.dstBlend = desc.dstBlendAlpha = uint8_t(dst);
        desc.blendOp = desc.blendOpAlpha = uint8_t(op);
        return m_Device->CreateBlendState(desc);
    }
    uint32_t ReadPixel(int x, int y)
    {
        uint8_t rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        // Red is the lowest byte: opaque red reads as 0xFF0000FF and opaque green as 0xFF00FF00.
        return uint32_t(rgba[0]) | uint32_t(rgba[1]) << 8 | uint32_t(rgba[2]) << 16 | uint32_t(rgba[3]) << 24;
    }

    // A texture-backed colour surface of a format row with its GL storage.
    RenderSurfaceGLES MakeTextureSurface(int width, int height, int row)
    {
        // The caller owns the texture and its storage; TearDown here does not delete them.
        RenderSurfaceGLES surface{};
        surface.textureID = m_Device->CreateTextureID();
        surface.width = width;
        surface.height = height;
        surface.samples = 1;
        surface.dimension = 2;
        surface.colorSurface = 1;
        CreateColorSurfaceStorage(GL(), surface, row);
        return surface;
    }
    // One RGBA8 texel of a texture level (or cube face), read through a
    // framebuffer of the test's own; the device's bindings are restored.
    uint32_t ReadTexel(uint32_t texture, int x, int y, GLenum target = GL_TEXTURE_2D, int level = 0)
    {
        CallLayerGLES& gl = GL();
        const uint32_t previousDraw = gl.boundFramebuffer(0);
        const uint32_t previousRead = gl.boundFramebuffer(1);
        uint32_t framebuffer = gl.CreateFramebuffer();
        // Both bindings are needed: attaching to GL_FRAMEBUFFER changes the draw framebuffer,
        // while glReadPixels reads from the read framebuffer.
        gl.BindFramebuffer(0, framebuffer);
        gl.BindFramebuffer(1, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, texture, level);
        const uint32_t texel = ReadPixel(x, y);
        gl.BindFramebuffer(0, previousDraw);
        gl.BindFramebuffer(1, previousRead);
        gl.DeleteFramebuffer(framebuffer, 0);
        return texel;
    }

    GfxDeviceGLES* m_Device = nullptr;
    // Null, the device itself or the forced client; never deleted through this pointer.
    GfxDevice* m_Engine = nullptr;
    ForcedDeviceClientGLES m_Forced;
    std::string m_CreationText;
    bool m_ES3 = false;
    RenderSurfaceGLES m_Color{};
    RenderSurfaceGLES m_Depth{};
    uint32_t m_Screen = 0;
    uint32_t m_Program = 0;
};
