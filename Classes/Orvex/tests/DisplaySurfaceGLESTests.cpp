/*
 * Builds the main display's surface with different parameters and inspects the GL objects that
 * result, together with the calls made to the engine's graphics device. Up to three framebuffers
 * take part: a multisampled one resolves into the separate target if there is one, otherwise
 * straight into the screen framebuffer, and a separate target is then copied to the screen by the
 * device. PreparePresentGLES does the resolve and the copy; present also serves a pending
 * screenshot. Direct GL work on a surface is done inside an EAGLContextScope, since it acts on
 * whichever context is current.
 */
#include "Classes/Orvex/tests/DisplayTestSupport.h"

#include "Classes/Orvex/CVTextureCache.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Platform/iOS/CoreVideo/CoreVideo.h"
#include "Runtime/Player/Screenshot/Screenshot.h"
#include "Runtime/iOS/Shell/DisplayEntries.h"
#include "Testing/ConsoleCapture.h"
#include "Testing/LogCapture.h"

namespace
{
class DisplaySurfaceGLESTest : public DisplayFixture
{
};

// A device whose screenshot read-back reads the bound read framebuffer, as
// the GL device does, and remembers which one that was.
class ReadbackDevice : public RecordingGfxDevice
{
public:
    explicit ReadbackDevice(int api) : m_API(api) {}
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override
    {
        GLint framebuffer = 0;
        // OpenGL ES 3 has separate read and draw bindings, and glReadPixels uses the read one;
        // OpenGL ES 2 has a single binding, queried by another name.
        glGetIntegerv(m_API >= 3 ? GL_READ_FRAMEBUFFER_BINDING : GL_FRAMEBUFFER_BINDING, &framebuffer);
        readFramebuffer = GLuint(framebuffer);
        glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
        // An error left unread by earlier GL calls also makes this false, since glGetError reports
        // any error still recorded.
        return glGetError() == GL_NO_ERROR;
    }
    GLuint readFramebuffer = 0;

private:
    int m_API;
};
} // namespace

TEST_F(DisplaySurfaceGLESTest, ScreenSizedTargetHasOnlyTheScreenFramebufferItsRenderbufferAndDepth)
{
    Main().recreateSurface(Params(0, -1, -1));
    OrvexDisplaySurfaceGLES* surface = Surface();
    ASSERT_NE(surface, nullptr);
    // Zero names and null buffers mean "not made". The target has the screen's size and one sample
    // per pixel, so there is nothing to resolve or copy.
    EXPECT_EQ(surface->targetFB, 0u);
    EXPECT_EQ(surface->targetColorRT, 0u);
    EXPECT_EQ(surface->msaaFB, 0u);
    EXPECT_EQ(surface->msaaColorRB, 0u);
    EXPECT_EQ(surface->systemColorBuffer, nullptr);
    EXPECT_EQ(surface->systemDepthBuffer, nullptr);
    EXPECT_EQ(surface->resolvedColorBuffer, nullptr);
    EXPECT_EQ(surface->targetW, 640u);
    EXPECT_EQ(surface->targetH, 960u);
    EXPECT_EQ(surface->colorFormat, 0x8058u);
    EXPECT_TRUE(m_View->eaglLayer()->opaque);
    // Without retained backing the buffer's contents are not kept after a present, so each frame
    // has to be drawn in full.
    EXPECT_FALSE(m_View->eaglLayer()->retainedBacking);

    EAGLContextScope scope(surface);
    EXPECT_TRUE(glIsFramebuffer(surface->systemFB));
    EXPECT_EQ(Attachment(surface->systemFB, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
              GLint(surface->systemColorRB));
    // Depth belongs to the framebuffer that is drawn into. Here that is the screen's; with
    // multisampling it is attached to msaaFB instead.
    EXPECT_EQ(Attachment(surface->systemFB, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
              GLint(surface->depthRB));
    EXPECT_EQ(Renderbuffer(surface->systemColorRB, GL_RENDERBUFFER_WIDTH), 640);
    EXPECT_EQ(Renderbuffer(surface->systemColorRB, GL_RENDERBUFFER_HEIGHT), 960);
    EXPECT_EQ(Renderbuffer(surface->systemColorRB, GL_RENDERBUFFER_INTERNAL_FORMAT), 0x8058);
    EXPECT_EQ(Renderbuffer(surface->depthRB, GL_RENDERBUFFER_INTERNAL_FORMAT), GLint(surface->depthFormat));
    // The status check looks at the bound framebuffer, so the screen's has to be bound first.
    glBindFramebuffer(GL_FRAMEBUFFER, surface->systemFB);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

    // The engine renders straight into the screen framebuffer.
    ASSERT_EQ(m_Device.Count("RegisterDisplayFramebuffer"), 1);
    for (const auto& call : m_Device.Calls())
    {
        if (call.name == "RegisterDisplayFramebuffer")
        {
            EXPECT_EQ(call.a, int64_t(surface->systemFB));
        }
        if (call.name == "WrapDisplaySurface.color")
        {
            // The call carries the GL name, which shows that the engine's color surface is the
            // screen renderbuffer itself and not a copy.
            EXPECT_EQ(call.b, int64_t(surface->systemColorRB));
        }
    }
}

TEST_F(DisplaySurfaceGLESTest, MultisamplingAtScreenSizeResolvesIntoTheScreenFramebuffer)
{
    if (!GetDisplayCapabilities().msaaSupported)
        GTEST_SKIP() << "no multisampling on this context";
    Main().recreateSurface(Params(4, -1, -1));
    OrvexDisplaySurfaceGLES* surface = Surface();
    EXPECT_EQ(surface->targetFB, 0u);
    EXPECT_NE(surface->msaaFB, 0u);
    // The resolve writes directly to the screen, so there is no in-between image to wrap. The
    // screen's color needs an engine object of its own, because the engine draws into the
    // multisampled buffer.
    EXPECT_EQ(surface->resolvedColorBuffer, nullptr);
    ASSERT_NE(surface->systemColorBuffer, nullptr);
    {
        EAGLContextScope scope(surface);
        EXPECT_EQ(Renderbuffer(surface->msaaColorRB, GL_RENDERBUFFER_SAMPLES), 4);
        EXPECT_EQ(Attachment(surface->msaaFB, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
                  GLint(surface->depthRB));
        // Only the multisampled buffer is painted, so green in the screen framebuffer can have
        // come only from the resolve.
        Clear(surface->msaaFB, 0.0f, 1.0f, 0.0f);
    }
    PreparePresentGLES(surface);
    EAGLContextScope scope(surface);
    // ReadPixel puts red in the lowest byte and alpha in the highest: opaque green is 0xFF00FF00,
    // and opaque red, in the next test, 0xFF0000FF.
    EXPECT_EQ(ReadPixel(surface->systemFB, 5, 5), 0xFF00FF00u);
    // The GL resolve already reaches the screen, so the engine's copy must not run as well.
    EXPECT_EQ(m_Device.Count("BlitToDisplaySurface"), 0);
}

TEST_F(DisplaySurfaceGLESTest, SmallerMultisampledTargetResolvesThenCopiesToTheScreen)
{
    if (!GetDisplayCapabilities().msaaSupported)
        GTEST_SKIP() << "no multisampling on this context";
    // 320 x 480 is half the screen each way, so the frame takes two steps: the resolve into
    // targetFB, then a scaled copy to the screen.
    Main().recreateSurface(Params(4, 320, 480));
    OrvexDisplaySurfaceGLES* surface = Surface();
    ASSERT_NE(surface->targetFB, 0u);
    ASSERT_NE(surface->msaaFB, 0u);
    ASSERT_NE(surface->resolvedColorBuffer, nullptr);
    {
        EAGLContextScope scope(surface);
        EXPECT_EQ(Attachment(surface->targetFB, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
                  GLint(surface->targetColorRT));
        Clear(surface->msaaFB, 1.0f, 0.0f, 0.0f);
    }
    PreparePresentGLES(surface);
    {
        EAGLContextScope scope(surface);
        EXPECT_EQ(ReadPixel(surface->targetFB, 3, 3), 0xFF0000FFu);
    }
    // The resolved target is copied onto the screen's surfaces.
    ASSERT_EQ(m_Device.Count("BlitToDisplaySurface"), 1);
    for (const auto& call : m_Device.Calls())
    {
        if (call.name == "BlitToDisplaySurface")
        {
            // The copy is checked by its arguments: the source is the resolved color, the
            // destination the screen's color and depth. Taking the multisampled buffer as the
            // source would skip the resolve.
            EXPECT_EQ(call.a, reinterpret_cast<intptr_t>(surface->resolvedColorBuffer));
            EXPECT_EQ(call.b, reinterpret_cast<intptr_t>(surface->systemColorBuffer));
            EXPECT_EQ(call.c, reinterpret_cast<intptr_t>(surface->systemDepthBuffer));
        }
    }
}

TEST_F(DisplaySurfaceGLESTest, DisabledDepthAndStencilMakesNoDepthBuffer)
{
    Main().recreateSurface(Params(0, -1, -1, true));
    OrvexDisplaySurfaceGLES* surface = Surface();
    EXPECT_EQ(surface->depthRB, 0u);
    // The engine still gets a depth surface, but a dummy one with no renderbuffer behind it, so
    // nothing is wrapped.
    EXPECT_EQ(m_Device.Count("UpdateDummyDisplaySurface.depth"), 1);
    EXPECT_EQ(m_Device.Count("WrapDisplaySurface.depth"), 0);
    EAGLContextScope scope(surface);
    // Asks for the type and not the name: with nothing attached, OpenGL ES 2 answers a name query
    // with an error.
    EXPECT_EQ(Attachment(surface->systemFB, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE),
              GL_NONE);
}

TEST_F(DisplaySurfaceGLESTest, WithoutPackedDepthStencilDepthIs24BitWithoutStencil)
{
    // Has to be switched off before the surface is built, because the depth format is chosen
    // during the build.
    GetDisplayCapabilities().packedDepthStencilSupported = false;
    Main().recreateSurface(Params(0, -1, -1));
    OrvexDisplaySurfaceGLES* surface = Surface();
    EXPECT_EQ(surface->depthFormat, 0x81A6u);
    EAGLContextScope scope(surface);
    EXPECT_EQ(Renderbuffer(surface->depthRB, GL_RENDERBUFFER_DEPTH_SIZE), 24);
    EXPECT_EQ(Attachment(surface->systemFB, GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE),
              GL_NONE);
}

TEST_F(DisplaySurfaceGLESTest, PackedDepthStencilIsAttachedAsDepthAndStencil)
{
    if (!GetDisplayCapabilities().packedDepthStencilSupported)
        GTEST_SKIP() << "no packed depth-stencil on this context";
    Main().recreateSurface(Params(0, -1, -1));
    OrvexDisplaySurfaceGLES* surface = Surface();
    EXPECT_EQ(surface->depthFormat, 0x88F0u);
    EAGLContextScope scope(surface);
    // One renderbuffer serves both attachment points, so the stencil point must show the same name
    // as the depth buffer.
    EXPECT_EQ(Attachment(surface->systemFB, GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
              GLint(surface->depthRB));
}

TEST_F(DisplaySurfaceGLESTest, CapabilitiesFollowTheApi)
{
    const DisplayCapabilities& caps = GetDisplayCapabilities();
    if (m_API == 3)
    {
        // With OpenGL ES 3 all three hold without looking at extensions.
        EXPECT_TRUE(caps.msaaSupported && caps.discardSupported && caps.packedDepthStencilSupported);
        return;
    }
    // A near-true 2.0 context has no multisample extension of that name.
    EXPECT_FALSE(IsGLExtensionSupported("GL_APPLE_framebuffer_multisample"));
    EXPECT_FALSE(caps.msaaSupported);
    // Packed depth-stencil follows its one extension directly, while multisampling on OpenGL ES 2
    // depends on two.
    EXPECT_EQ(caps.packedDepthStencilSupported, IsGLExtensionSupported("GL_OES_packed_depth_stencil"));
}

TEST(DisplayCapabilitiesTest, OpenGLES2MultisamplingNeedsTheDiscardExtension)
{
    // Needs no display or context, because CapabilitiesForGLES decides from its arguments alone.
    // The first three flags are the extensions found, the last three the expected answers. Version
    // 3 ignores the flags; on version 2, multisampling without discard is turned off, while
    // discard alone still counts.
    const struct
    {
        int api;
        bool discard, multisample, packed;
        bool msaaSupported, discardSupported, packedSupported;
    } cases[] = {
        {3, false, false, false, true, true, true},
        {2, true, true, true, true, true, true},
        {2, false, true, true, false, false, true}, // would leave the buffers without storage
        {2, true, false, false, false, true, false},
    };
    for (const auto& c : cases)
    {
        const DisplayCapabilities caps = CapabilitiesForGLES(c.api, c.discard, c.multisample, c.packed);
        EXPECT_EQ(caps.msaaSupported, c.msaaSupported) << c.api << c.discard << c.multisample;
        EXPECT_EQ(caps.discardSupported, c.discardSupported);
        EXPECT_EQ(caps.packedDepthStencilSupported, c.packedSupported);
    }
}

TEST_F(DisplaySurfaceGLESTest, PendingScreenshotIsReadBackFromTheScreenBeforePresent)
{
    ReadbackDevice device(m_API);
    SetGfxDevice(&device);
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orvex-display-shot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "orvex3d" / "Documents");
    // Set before the file system may be created, so that the documents folder falls under the
    // temporary one.
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    // Remembered so that the test destroys only a file system it created itself.
    const bool createdFileSystem = GetFileSystem() == nullptr;
    if (createdFileSystem)
        CreateFileSystem();
    Main().recreateSurface(Params(0, -1, -1));
    OrvexDisplaySurfaceGLES* surface = Surface();
    surface->allowScreenshot = 1;
    SetCurrentScreenSize(640, 960);
    {
        EAGLContextScope scope(surface);
        // Painted straight into the screen framebuffer, which is also the one the read-back must
        // find bound.
        Clear(surface->systemFB, 0.0f, 0.0f, 1.0f);
    }
    RequestScreenshot("display-shot.png", 1);
    const int64_t presentsBefore = surface->context->presentCount();
    Main().present();
    // The image is written on another thread. Without this wait, the check for the file and the
    // removal of the folder would race with the writing.
    WaitForScreenshotThread();
    EXPECT_FALSE(IsScreenshotRequested());
    EXPECT_EQ(device.readFramebuffer, surface->systemFB);
    // Taking the screenshot must not cost or add a present: the frame is shown exactly once.
    EXPECT_EQ(surface->context->presentCount(), presentsBefore + 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "orvex3d" / "Documents" / "display-shot.png"));
    if (createdFileSystem)
        DestroyFileSystem();
    unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(folder);
    // The local device is destroyed when the test ends, so the global pointer has to go back to
    // the fixture's device before that.
    SetGfxDevice(&m_Device);
    // Depth is switched off to make the parameters differ from those in place; with the same ones
    // the call would rebuild nothing.
    Main().recreateSurface(Params(0, -1, -1, true));
}

TEST_F(DisplaySurfaceGLESTest, CVTextureCacheTargetIsTheCacheTextureAndFailureFallsBackToAPlainTexture)
{
    RenderingSurfaceParams params = Params(0, -1, -1);
    // Rendering into a cache texture needs a separate target even at screen size, where a plain
    // surface has targetFB 0.
    params.useCVTextureCache = 1;
    Main().recreateSurface(params);
    OrvexDisplaySurfaceGLES* surface = Surface();
    ASSERT_NE(surface->cvTextureCache, nullptr);
    ASSERT_NE(surface->cvPixelBuffer, nullptr);
    EXPECT_EQ(surface->targetColorRT, GetGLTextureFromCVTextureCache(surface->cvTextureCacheTexture));
    const auto* pixels = static_cast<ios::CVPixelBuffer*>(surface->cvPixelBuffer);
    EXPECT_EQ(pixels->width, 640);
    EXPECT_TRUE(pixels->openGLESCompatible);
    EXPECT_FALSE(pixels->metalCompatible);
    // A Core Video texture cache can make textures only from pixel buffers backed by an IOSurface.
    EXPECT_TRUE(pixels->ioSurfaceBacked);
    EXPECT_NE(surface->targetFB, 0u);

    ios::SetCVTextureCacheCreateFailure(-6660);
    ConsoleCapture console;
    // The plain rebuild drops the working cache, so the next call has to create one again and
    // meets the scripted failure.
    Main().recreateSurface(Params(0, -1, -1));
    Main().recreateSurface(params);
    ios::SetCVTextureCacheCreateFailure(0);
    EXPECT_NE(console.text().find("Error at CVOpenGLESTextureCacheCreate: -6660\n"), std::string::npos);
    // The pointer taken before the rebuilds is still used here: a rebuild refills the same surface
    // object and does not replace it.
    EXPECT_EQ(surface->cvTextureCache, nullptr);
    EXPECT_NE(surface->targetColorRT, 0u);
    EAGLContextScope scope(surface);
    EXPECT_TRUE(glIsTexture(surface->targetColorRT));
}

TEST_F(DisplaySurfaceGLESTest, GLErrorsArePrintedWithFileAndLine)
{
    EAGLContextScope scope(ios::GetMainEAGLContext());
    // 0x1234 is not a framebuffer target, so GL records an invalid enum, 0x0500, and leaves the
    // bindings as they were.
    glBindFramebuffer(0x1234, 0);
    ConsoleCapture console;
    // The error is returned as well as printed. Reading it clears GL's record, so it does not show
    // up in a later check.
    EXPECT_EQ(CheckGLESError("File.cpp", 42), unsigned(GL_INVALID_ENUM));
    EXPECT_EQ(console.text(), "OpenGLES error 0x0500 in File.cpp:42\n");
}
