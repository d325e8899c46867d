#pragma once

#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GLES/DataBufferGLES.h"
#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Testing/ConsoleCapture.h"
#include "Testing/Graphics/GLESTestContext.h"

// A call layer initialised on the test context (ES 3, or ES 2 in the ES2.
// run), with a trusted state shadow and call counting.
class ResourceGLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(GetGLESTestContext(), nullptr);
        GetGraphicsCaps().SetDefaults();
        m_ES3 = GetGLESTestContextMajorVersion() >= 3;
        int level = m_ES3 ? kGfxLevelES3 : kGfxLevelES2;
        {
            ConsoleCapture console;
            m_Layer.Init(level);
        }
        m_Layer.ResetState();
        m_Layer.SetTracing(true);
        TextureIdMap::Initialize();
    }
    void TearDown() override
    {
        DataBufferPoolGLES::DestroyPool();
        m_Layer.BindFramebuffer(0, 0);
        SetCallLayerGLES(nullptr);
        GetGraphicsCaps().SetDefaults();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // The RGBA bytes of one pixel of the framebuffer bound for reading.
    static uint32_t ReadPixel(int x, int y)
    {
        uint8_t rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return uint32_t(rgba[0]) | uint32_t(rgba[1]) << 8 | uint32_t(rgba[2]) << 16 | uint32_t(rgba[3]) << 24;
    }

    CallLayerGLES m_Layer;
    bool m_ES3 = false;
};

enum
{
    kRowRGBA8 = 3,
    kRowPVRTC4 = 41,
    kRowETC2 = 51,
};
