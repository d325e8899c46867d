/*
 * Builds an offscreen GL target and a pass-through program around a device, so that a test can
 * draw, clear and read pixels back without a window surface. Create must have returned true before
 * the device, the bindings or the pixel methods are used, and the destructor undoes its work.
 * UseEngineDevice is an optional second step that sends Clear and Pixels through the device the
 * forced client returns. The device pointer is shared with the global device setting and the
 * forced client, so teardown follows a fixed order and settles which side deletes it.
 */
#pragma once

#include <GLES3/gl32.h>
#include <string>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GLES/GfxDeviceGLES.h"
#include "Runtime/Gfx/GLES/RenderTargetStateGLES.h"
#include "Runtime/Gfx/GLES/SurfaceStorageGLES.h"
#include "Runtime/Gfx/GLES/TranslateGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Testing/ConsoleCapture.h"
#include "Runtime/Gfx/GLES/tests/ForcedDeviceClientGLES.h"
#include "Testing/Graphics/GLESTestContext.h"

// An OpenGL ES device on the test context presenting from a square
// framebuffer of its own, made current for the engine, with a program that
// draws positions (input 0, clip space) in their vertex colours (input 1).
// Culling is off. Used by tests and benchmarks that compare pixels. The
// depth buffer is 16-bit, or 24-bit with 8 stencil bits when asked.
class ScreenGLES
{
public:
    explicit ScreenGLES(int size, bool stencil = false) : m_Size(size), m_Stencil(stencil) {}
    ScreenGLES(const ScreenGLES&) = delete;
    ScreenGLES& operator=(const ScreenGLES&) = delete;

    // Returns false without a context, without a device or when a shader fails to compile. After a
    // shader failure the device and its surfaces already exist, and the destructor releases them
    // while skipping the program, which is still 0.
    bool Create()
    {
        if (GetGLESTestContext() == nullptr)
            return false;
        // The capabilities are shared between tests, so they are reset before the device is
        // created from them.
        GetGraphicsCaps().SetDefaults();
        TextureIdMap::Initialize();
        const bool es3 = GetGLESTestContextMajorVersion() >= 3;
        {
            ConsoleCapture console;
            m_Device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(es3 ? 11 : 8, false));
        }
        if (m_Device == nullptr)
            return false;
        SetGfxDevice(m_Device);
        CallLayerGLES& gl = m_Device->callLayer();
        m_Color = RenderSurfaceGLES{};
        m_Color.width = m_Color.height = m_Size;
        m_Color.samples = 1;
        m_Color.colorSurface = 1;
        CreateColorSurfaceStorage(gl, m_Color, 3);
        m_Depth = RenderSurfaceGLES{};
        m_Depth.width = m_Depth.height = m_Size;
        m_Depth.samples = 1;
        CreateDepthSurfaceStorage(gl, m_Depth, gl.translate()->depthFormatRow(m_Stencil ? 2 : 1));
        m_Screen = gl.CreateFramebuffer();
        // The raw attachment calls below act on whichever framebuffer is bound, so this bind has
        // to come first.
        gl.BindFramebuffer(0, m_Screen);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  m_Color.renderbuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Depth.renderbuffer);
        // Depth and stencil live in one packed renderbuffer, so the same name is attached at both
        // points.
        if (m_Stencil)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      m_Depth.renderbuffer);
        m_Device->UseBackBufferFramebuffer(m_Color, m_Depth, m_Screen);
        m_Device->SetViewport(RectInt{0, 0, m_Size, m_Size});

        // A #version line must open the shader. Leaving it out selects GLSL ES 1.00, which is why
        // the ES 2 variant also needs attribute, varying and gl_FragColor.
        const std::string header = es3 ? "#version 300 es\n" : "";
        const std::string in = es3 ? "in" : "attribute";
        // With w fixed at 1 there is no perspective: on a 64-pixel target, x = 0.5 lands at (0.5 +
        // 1) / 2 * 64 = 48.
        const std::string vs =
            header + in + " vec4 _glesVertex;\n" + in + " vec4 _glesColor;\n" + (es3 ? "out" : "varying") +
            " vec4 color;\n" +
            "void main() { gl_Position = vec4(_glesVertex.xyz, 1.0); color = _glesColor; }\n";
        const std::string fs = header + "precision mediump float;\n" + (es3 ? "in" : "varying") +
                               " vec4 color;\n" + (es3 ? "out vec4 c;\n" : "") + "void main() { " +
                               (es3 ? "c" : "gl_FragColor") + " = color; }\n";
        uint32_t vertex = gl.CreateShader(0, vs.c_str());
        uint32_t fragment = gl.CreateShader(4, fs.c_str());
        if (!gl.CheckShader(vertex) || !gl.CheckShader(fragment))
            return false;
        m_Program = glCreateProgram();
        glAttachShader(m_Program, vertex);
        glAttachShader(m_Program, fragment);
        // Attribute locations take effect at link time, so both are bound before glLinkProgram.
        // They must match the inputs given to m_Bindings below.
        glBindAttribLocation(m_Program, 0, "_glesVertex");
        glBindAttribLocation(m_Program, 1, "_glesColor");
        glLinkProgram(m_Program);
        // The linked program keeps its executable, so the shader names are no longer needed.
        gl.DeleteShader(vertex);
        gl.DeleteShader(fragment);
        gl.UseProgram(m_Program);
        m_Device->SetRasterState(m_Device->CreateRasterState(GfxRasterState{0, 0, 0.0f}));
        m_Bindings.Bind(0, 0);
        m_Bindings.Bind(2, 1);
        return true;
    }
    ~ScreenGLES()
    {
        if (m_Device == nullptr)
            return;
        // Has to come first: the deletions below use the device's call layer directly from this
        // thread.
        m_Forced.TakeBack();
        CallLayerGLES& gl = m_Device->callLayer();
        if (m_Program != 0)
            gl.DeleteProgram(m_Program);
        gl.BindFramebuffer(0, 0);
        gl.DeleteFramebuffer(m_Screen, 0);
        gl.DeleteRenderbuffer(m_Color.renderbuffer);
        gl.DeleteRenderbuffer(m_Depth.renderbuffer);
        SetGfxDevice(nullptr);
        // A true result means the device went together with the client. Deleting it here as well
        // would free it twice.
        if (!m_Forced.DestroyWithDevice())
            OrvexDelete(m_Device, kMemGfxDevice);
        // The call layer was reached through the device, so the global pointer to it must not
        // outlive the device.
        SetCallLayerGLES(nullptr);
        TextureIdMap::Cleanup();
        GetGraphicsCaps().SetDefaults();
    }

    GfxDeviceGLES& Device() { return *m_Device; }
    // For screens the engine draws on: makes the device the engine draws
    // through current, the device itself or, with the device client forced,
    // the threaded client in front of it. Clear and Pixels go through it.
    GfxDevice& UseEngineDevice()
    {
        m_Engine = m_Forced.Start(m_Device);
        SetGfxDevice(m_Engine);
        return *m_Engine;
    }
    // Falls back to the plain device until UseEngineDevice has run.
    GfxDevice& Engine() { return m_Engine != nullptr ? *m_Engine : *m_Device; }
    // Position to input 0, colour to input 1.
    const VertexChannelBindings& Bindings() const { return m_Bindings; }
    void Clear() { Engine().Clear(kGfxClearAll, ColorRGBA(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0); }
    std::vector<uint8_t> Pixels()
    {
        // Four bytes a pixel: a size of 64 gives 16384 bytes. The cast makes the multiplication
        // run in size_t.
        std::vector<uint8_t> pixels(size_t(m_Size) * m_Size * 4);
        Engine().CaptureScreenshot(0, 0, m_Size, m_Size, pixels.data());
        return pixels;
    }

private:
    int m_Size;
    bool m_Stencil;
    GfxDeviceGLES* m_Device = nullptr;
    GfxDevice* m_Engine = nullptr;
    ForcedDeviceClientGLES m_Forced;
    RenderSurfaceGLES m_Color{};
    RenderSurfaceGLES m_Depth{};
    uint32_t m_Screen = 0;
    uint32_t m_Program = 0;
    VertexChannelBindings m_Bindings;
};
