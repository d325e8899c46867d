/*
 * Builds the main display on a working OpenGL ES context for the tests that derive from it, and
 * gives them helpers to describe, query, clear and read surfaces. SetUp first settles the API
 * level, since the screens, view and display that follow are made for it; TearDown takes them down
 * in the opposite direction. The static helpers call OpenGL directly on whichever context is
 * current and leave their framebuffer or renderbuffer bound.
 */
#pragma once

#include <GLES3/gl3.h>
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>

#include "Classes/Orvex/DisplayManager.h"
#include "Classes/Orvex/OrvexDisplaySurfaceGLES.h"
#include "Classes/UI/OrvexRenderingView.h"
#include "Platform/iOS/OpenGLES/EAGLContext.h"
#include "Platform/iOS/UIKit/RenderingAPI.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/iOS/Screen/ScreenManagerIPhone.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

// The displays of one test: a 320 x 480 point main screen at scale 2 (640 x
// 960 pixels), its window and rendering view, a recording device and a main
// OpenGL ES context on the software rasteriser. The API follows the context:
// 3 normally, 2 under MESA_GLES_VERSION_OVERRIDE=2.0.
class DisplayFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // A main context left by an earlier test is used again. Without one, version 3 is tried
        // first and version 2 when that fails.
        if (ios::GetMainEAGLContext() == nullptr && !ios::CreateEAGLContext(3))
            ios::CreateEAGLContext(2);
        ASSERT_NE(ios::GetMainEAGLContext(), nullptr);
        ios::EAGLContext::SetCurrentContext(ios::GetMainEAGLContext());
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        // Compares the first 12 characters: "OpenGL ES 2.0" gives 2, while "OpenGL ES 3.2" or a
        // missing string gives 3. The query needs the context made current above.
        m_API = version != nullptr && std::strncmp(version, "OpenGL ES 2.", 12) == 0 ? 2 : 3;
        // The driver may report version 2 on a context that was asked for as 3; it is then
        // replaced, so that context and selected API agree.
        if (m_API == 2 && ios::GetMainEAGLContext()->api() != 2)
        {
            ios::CreateEAGLContext(2);
            ios::EAGLContext::SetCurrentContext(ios::GetMainEAGLContext());
        }
        ios::SetSelectedRenderingAPI(m_API);
        SetGfxDevice(&m_Device);
        InitScreenManager();
        ios::ResetScreens(320.0, 480.0, 2.0);
        OrvexRenderingView::InitializeForAPI(m_API);
        GetDisplayCapabilities() = DisplayCapabilities();
        InitRenderingGLES();
        DisplayManager::Destroy();
        m_Window = std::make_unique<ios::ScreenWindow>(320.0, 480.0);
        m_View = std::make_unique<OrvexRenderingView>(320.0, 480.0);
        m_View->SetContentScaleFactor(2.0);
        Main().createWithWindow(m_Window.get(), m_View.get());
    }
    void TearDown() override
    {
        DisplayManager::Destroy();
        // Tests may leave the display surface's context current. glGetError at the end reports for
        // the current context, so the main one is put back first.
        ios::EAGLContext::SetCurrentContext(ios::GetMainEAGLContext());
        m_View.reset();
        m_Window.reset();
        ReleaseScreenManager();
        SetGfxDevice(nullptr);
        // The device's copies of the main display's surfaces.
        for (RenderSurfaceBase* record :
             {m_Device.GetBackBufferColorSurface(), m_Device.GetBackBufferDepthSurface()})
            if (record != nullptr)
                m_Device.DeallocRenderSurface(record);
        ios::SetSelectedRenderingAPI(ios::apiOpenGLES3);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    DisplayConnection& Main() { return *DisplayManager::Instance().mainDisplay(); }
    OrvexDisplaySurfaceGLES* Surface() { return Main().surfaceGLES(); }

    // Fills a zeroed record: msaa 0 means single-sampled, and -1 for width and height means the
    // screen's size.
    static RenderingSurfaceParams Params(int msaa, int width, int height, bool noDepth = false)
    {
        RenderingSurfaceParams params{};
        params.msaaSampleCount = msaa;
        params.renderW = width;
        params.renderH = height;
        params.disableDepthAndStencil = noDepth ? 1 : 0;
        return params;
    }

    // Queries under the surface's own context (framebuffers are per context).
    static GLint Attachment(GLuint framebuffer, GLenum attachment, GLenum what)
    {
        GLint value = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, what, &value);
        return value;
    }
    static GLint Renderbuffer(GLuint renderbuffer, GLenum what)
    {
        GLint value = 0;
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, what, &value);
        return value;
    }
    // Packs red into the lowest byte and alpha into the highest, so opaque green reads as
    // 0xFF00FF00 and opaque red as 0xFF0000FF. Rows count from the bottom, as in OpenGL.
    static uint32_t ReadPixel(GLuint framebuffer, int x, int y)
    {
        uint8_t rgba[4] = {};
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return uint32_t(rgba[0]) | uint32_t(rgba[1]) << 8 | uint32_t(rgba[2]) << 16 | uint32_t(rgba[3]) << 24;
    }
    // Changes the framebuffer binding and the clear colour without the graphics device knowing;
    // tests that run a real device invalidate its state afterwards.
    static void Clear(GLuint framebuffer, float r, float g, float b)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    int m_API = 3;
    RecordingGfxDevice m_Device;
    std::unique_ptr<ios::ScreenWindow> m_Window;
    std::unique_ptr<OrvexRenderingView> m_View;
};
