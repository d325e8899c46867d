/*
 * Checks the message CheckGLVersionRequirement gives when the GL version is too low for the
 * current renderer and level, and the empty string it gives otherwise. Each case makes a recording
 * device current, writes level and version into the shared caps and compares the text. The fixture
 * resets caps and device around each test.
 */
#include <gtest/gtest.h>

#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
class GraphicsCapsGLVersionTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetGraphicsCaps().SetDefaults();
        GetGraphicsCaps().rendererName = "Test GPU";
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        GetGraphicsCaps().SetDefaults();
    }
};
} // namespace

TEST_F(GraphicsCapsGLVersionTests, EachRendererNeedsItsVersion)
{
    struct Case
    {
        int renderer, level, major, minor;
        const char* message;
    };
    const Case cases[] = {
        {kGfxRendererOpenGLES3x, 2, 0, 0, "Your GPU (Test GPU) or driver doesn't support OpenGL ES 3"},
        {kGfxRendererOpenGLES3x, 2, 2, 0,
         "OpenGL ES 3.0 is required. Your GPU (Test GPU) or OpenGL ES drivers only supports OpenGL 2.0"},
        {kGfxRendererOpenGLES3x, 2, 3, 0, ""},
        {kGfxRendererOpenGLES3x, 3, 3, 0,
         "OpenGL ES 3.1 is required. Your GPU (Test GPU) or OpenGL ES drivers only supports OpenGL 3.0"},
        {kGfxRendererOpenGLES3x, 3, 3, 1, ""},
        {kGfxRendererOpenGLES3x, 4, 3, 2, ""},
        {kGfxRendererOpenGLES20, 1, 1, 9,
         "OpenGL ES 2.0 is required. Your GPU (Test GPU) or OpenGL ES drivers only supports OpenGL 1.9"},
        {kGfxRendererOpenGLES20, 1, 2, 0, ""},
        {kGfxRendererOpenGLES20, 7, 0, 0, ""},
        {kGfxRendererOpenGLCore, 6, 3, 1,
         "OpenGL 3.2 is required. Your GPU (Test GPU) or OpenGL drivers only supports OpenGL 3.1"},
        {kGfxRendererOpenGLCore, 6, 3, 2, ""},
        {16, 2, 0, 0, ""},
    };
    for (const Case& c : cases)
    {
        RecordingGfxDevice device(c.renderer);
        SetGfxDevice(&device);
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.gles.glLevel = c.level;
        caps.gles.glMajorVersion = c.major;
        caps.gles.glMinorVersion = c.minor;
        EXPECT_STREQ(caps.CheckGLVersionRequirement().c_str(), c.message)
            << c.renderer << " level " << c.level << " " << c.major << "." << c.minor;
        // The device ends with this pass of the loop, so it must not stay current.
        SetGfxDevice(nullptr);
    }
}

TEST_F(GraphicsCapsGLVersionTests, WithoutADeviceNothingIsRequired)
{
    // Level 2 needs 3.0 on a GLES3x device, but without a device there is no renderer to judge by.
    GetGraphicsCaps().gles.glLevel = 2;
    EXPECT_TRUE(GetGraphicsCaps().CheckGLVersionRequirement().empty());
}
