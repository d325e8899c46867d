/*
 * Presents the main display through the OpenGL ES device and compares the screen's pixels with a
 * copy, a resolve or a bilinear scaling of the target worked out on the CPU. A test recreates the
 * surface, writes its pixels with plain OpenGL calls, presents, and reads the system framebuffer
 * back. Such calls change bindings that the device tracks, so they are followed by
 * InvalidateState. The blit texture and blit program are shared state that belongs to the device,
 * and both are released while it still exists.
 */
#include "Classes/Orvex/tests/DisplayTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GLES/GfxDeviceGLES.h"
#include "Runtime/Gfx/GLES/TextureRecordGLES.h"
#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Textures/LowerResBlit/LowerResBlitTexture.h"
#include "Runtime/iOS/Shell/DisplayEntries.h"
#include "Runtime/iOS/Shell/GLESEntries.h"
#include "Testing/ConsoleCapture.h"
#include "Testing/LogCapture.h"

namespace
{
// The displays of DisplayFixture with the OpenGL ES device on the main
// display's context, as in the player: presents go through the GL device.
class DisplayDeviceGLESTest : public DisplayFixture
{
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        // Must come before the next line, which reads the context from the display's surface.
        Main().initRendering();
        ios::EAGLContext::SetCurrentContext(Surface()->context);
        GetGraphicsCaps().SetDefaults();
        TextureIdMap::Initialize();
        {
            ConsoleCapture console;
            m_GLDevice = CreateGfxDeviceGLES(m_API >= 3 ? 11 : 8, false);
        }
        ASSERT_NE(m_GLDevice, nullptr);
        SetRealGfxDevice(m_GLDevice);
        SetGfxDevice(m_GLDevice);
    }
    void TearDown() override
    {
        // Null when the device was never made, or when a test has already destroyed it and cleared
        // the pointer; its resources are then not released a second time.
        if (m_GLDevice != nullptr)
        {
            // The blit program and the blit texture's record belong to this device.
            ReleaseGLESBlitState();
            DestroyAndFreeObject(GetScreenManager().GetLowerResBlitTexture());
            DisplayManager::Destroy();
            // The recording device takes over before the real one is destroyed, so that the
            // current device never points at a freed object.
            SetGfxDevice(&m_Device);
            DestroyRealGfxDevice();
            SetCallLayerGLES(nullptr);
        }
        TextureIdMap::Cleanup();
        GetGraphicsCaps().SetDefaults();
        DisplayFixture::TearDown();
    }

    // The display's target texture filled with `pixels` (RGBA, rows from the
    // bottom), behind the device's back.
    void FillTarget(const std::vector<uint8_t>& pixels)
    {
        // `pixels` must hold targetW x targetH x 4 bytes, 614400 for a 320 x 480 target, since the
        // upload reads that many without a check.
        OrvexDisplaySurfaceGLES* surface = Surface();
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, surface->targetColorRT);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(surface->targetW), GLsizei(surface->targetH), GL_RGBA,
                        GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, GLuint(previous));
        m_GLDevice->InvalidateState();
    }
    // Returns the system framebuffer as RGBA with the bottom row first, the same layout as Pattern
    // and FillTarget, so the buffers can be compared byte by byte.
    std::vector<uint8_t> ReadScreen()
    {
        OrvexDisplaySurfaceGLES* surface = Surface();
        std::vector<uint8_t> pixels(size_t(surface->systemW) * surface->systemH * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, surface->systemFB);
        glReadPixels(0, 0, GLsizei(surface->systemW), GLsizei(surface->systemH), GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.data());
        m_GLDevice->InvalidateState();
        return pixels;
    }
    void Present()
    {
        OrvexDisplaySurfaceGLES* surface = Surface();
        // The engine's surfaces are registered as the main display's before the present that works
        // with them.
        EntrySetMainDisplaySurfaces(surface->engineColorBuffer, surface->engineDepthBuffer);
        PreparePresentGLES(surface);
    }

    GfxDevice* m_GLDevice = nullptr;
};

// Red a ramp across, green a one-pixel checker, blue a ramp up, alpha a
// ramp of its own: neighbours differ in every channel.
std::vector<uint8_t> Pattern(int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
            // Both sizes must be at least 2, because the ramps divide by size minus one. For a
            // width of 320, column 0 gives 0 and column 319 gives 255.
            p[0] = uint8_t(x * 255 / (width - 1));
            p[1] = (x + y) % 2 != 0 ? 255 : 0;
            p[2] = uint8_t(y * 255 / (height - 1));
            // Stays between 64 and 191, so it never equals the 255 that a drawn blit writes, and a
            // kept alpha can be told from a replaced one.
            p[3] = uint8_t(64 + (x + 3 * y) % 128);
        }
    return pixels;
}

// The source scaled to the destination size with bilinear filtering and
// clamped edges (texel centres at half-integers), alpha 1.
std::vector<uint8_t> BilinearScaled(const std::vector<uint8_t>& source, int width, int height, int toWidth,
                                    int toHeight)
{
    std::vector<uint8_t> scaled(size_t(toWidth) * toHeight * 4);
    for (int y = 0; y < toHeight; ++y)
        for (int x = 0; x < toWidth; ++x)
        {
            // Maps the centre of a destination pixel into source texels. From 320 to 640, x = 0
            // gives -0.25 and x = 1 gives 0.25. Floor is needed here: it turns -0.25 into texel -1
            // with weight 0.75, where a plain cast would give texel 0 and a negative weight.
            const double sx = (x + 0.5) * width / toWidth - 0.5;
            const double sy = (y + 0.5) * height / toHeight - 0.5;
            const int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
            const double fx = sx - x0, fy = sy - y0;
            auto texel = [&](int tx, int ty, int channel)
            {
                // Repeats the edge texel outside the image, so at x = 0 the texels -1 and 0 both
                // read column 0.
                tx = std::clamp(tx, 0, width - 1);
                ty = std::clamp(ty, 0, height - 1);
                return double(source[(size_t(ty) * width + tx) * 4 + channel]);
            };
            uint8_t* out = &scaled[(size_t(y) * toWidth + x) * 4];
            for (int c = 0; c < 3; ++c)
            {
                const double bottom = texel(x0, y0, c) * (1 - fx) + texel(x0 + 1, y0, c) * fx;
                const double top = texel(x0, y0 + 1, c) * (1 - fx) + texel(x0 + 1, y0 + 1, c) * fx;
                out[c] = uint8_t(std::lround(bottom * (1 - fy) + top * fy));
            }
            out[3] = 255;
        }
    return scaled;
}

// Returns the largest difference of a single channel. Just the common length is compared, so a
// shorter buffer hides whatever lies beyond its end.
int LargestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int largest = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}
} // namespace

TEST_F(DisplayDeviceGLESTest, AHalfResolutionTargetIsDrawnScaledOntoTheScreenWithLinearFiltering)
{
    Main().recreateSurface(Params(0, 320, 480));
    OrvexDisplaySurfaceGLES* surface = Surface();
    ASSERT_NE(surface->targetColorRT, 0u);
    ASSERT_EQ(surface->systemW, 640u);
    const std::vector<uint8_t> source = Pattern(320, 480);
    FillTarget(source);
    Present();

    const std::vector<uint8_t> screen = ReadScreen();
    const std::vector<uint8_t> expected = BilinearScaled(source, 320, 480, 640, 960);
    // A difference of 2 leaves room for rounding and for the limited precision of the rasteriser's
    // filter weights.
    EXPECT_LE(LargestDifference(screen, expected), 2);
    // Nearest sampling would leave the one-pixel checker at full contrast.
    const uint32_t green = ReadPixel(surface->systemFB, 101, 101) >> 8 & 0xFF;
    // Pixel 101 maps to source position 50.25 on both axes. The four checker texels there are 0,
    // 255, 255 and 0, which blend to about 96; nearest sampling would give 0 or 255.
    EXPECT_GT(green, 80u);
    EXPECT_LT(green, 176u);

    // The blit texture stood for the target texture at the target's size.
    LowerResBlitTexture* blit = GetScreenManager().GetLowerResBlitTexture();
    EXPECT_EQ(blit->GetDataWidth(), 320);
    EXPECT_EQ(blit->GetDataHeight(), 480);
    EXPECT_FLOAT_EQ(blit->GetTexelSizeX(), 1.0f / 320.0f);
    EXPECT_FLOAT_EQ(blit->GetTexelSizeY(), 1.0f / 480.0f);
    const auto* record =
        static_cast<const TextureRecordGLES*>(TextureIdMap::QueryNativeTexture(blit->GetTextureID()));
    ASSERT_NE(record, nullptr);
    // The record carries the target's own texture name, so the blit samples the target directly
    // and not a copy.
    EXPECT_EQ(record->name, surface->targetColorRT);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DisplayDeviceGLESTest, AScreenSizedTargetIsCopiedWhereTheLevelHasFramebufferBlits)
{
    RenderingSurfaceParams params = Params(0, -1, -1);
    // Makes the surface keep a target of its own even at screen size, so that there is something
    // to copy.
    params.useCVTextureCache = 1;
    Main().recreateSurface(params);
    OrvexDisplaySurfaceGLES* surface = Surface();
    ASSERT_NE(surface->targetFB, 0u);
    ASSERT_EQ(surface->targetW, surface->systemW);
    std::vector<uint8_t> source = Pattern(640, 960);
    FillTarget(source);
    Present();

    // The copy keeps every value, alpha too; without framebuffer blits the
    // blit texture draws it texel for texel with alpha 1.
    const bool copied = GetGraphicsCaps().gles.hasFramebufferBlit;
    // Starts at index 3 and steps by 4, so just the alpha bytes of the expected image become 255.
    if (!copied)
        for (size_t i = 3; i < source.size(); i += 4)
            source[i] = 255;
    EXPECT_EQ(LargestDifference(ReadScreen(), source), 0);
    // A width of 0 shows that the copy path never set up the blit texture.
    EXPECT_EQ(GetScreenManager().GetLowerResBlitTexture()->GetDataWidth(), copied ? 0 : 640);
}

TEST_F(DisplayDeviceGLESTest, ASmallerMultisampledTargetIsResolvedAndDrawnOntoTheScreen)
{
    if (!GetDisplayCapabilities().msaaSupported)
        GTEST_SKIP() << "no multisampling on this context";
    Main().recreateSurface(Params(4, 320, 480));
    OrvexDisplaySurfaceGLES* surface = Surface();
    // The steps of Present are written out here because the multisampled framebuffer is cleared
    // between them.
    EntrySetMainDisplaySurfaces(surface->engineColorBuffer, surface->engineDepthBuffer);
    Clear(surface->msaaFB, 0.0f, 1.0f, 0.0f);
    m_GLDevice->InvalidateState();
    PreparePresentGLES(surface);
    EXPECT_EQ(ReadPixel(surface->targetFB, 100, 100), 0xFF00FF00u);
    EXPECT_EQ(ReadPixel(surface->systemFB, 320, 480), 0xFF00FF00u);
    // The last pixel of the 640 x 960 screen shows that the draw reaches the far corner.
    EXPECT_EQ(ReadPixel(surface->systemFB, 639, 959), 0xFF00FF00u);
}

TEST_F(DisplayDeviceGLESTest, DestroyingTheBlitTextureFreesItsRecordAndLeavesTheTargetTexture)
{
    Main().recreateSurface(Params(0, 320, 480));
    OrvexDisplaySurfaceGLES* surface = Surface();
    FillTarget(Pattern(320, 480));
    Present();
    LowerResBlitTexture* blit = GetScreenManager().GetLowerResBlitTexture();
    // The ID is saved first, because `blit` must not be used once the object is destroyed.
    const TextureID id = blit->GetTextureID();
    ASSERT_NE(TextureIdMap::QueryNativeTexture(id), nullptr);

    DestroyAndFreeObject(blit);
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(id), nullptr);
    // The texture belongs to the display surface; the blit texture merely referred to it.
    EXPECT_TRUE(glIsTexture(surface->targetColorRT));
    // The next present makes another one.
    Clear(surface->targetFB, 1.0f, 0.0f, 0.0f);
    m_GLDevice->InvalidateState();
    Present();
    EXPECT_EQ(ReadPixel(surface->systemFB, 17, 900), 0xFF0000FFu);
}

TEST_F(DisplayDeviceGLESTest, ASourceWithoutTextureIsReportedAndNothingDrawn)
{
    Main().recreateSurface(Params(0, 320, 480));
    OrvexDisplaySurfaceGLES* surface = Surface();
    Clear(surface->systemFB, 0.0f, 0.0f, 1.0f);
    m_GLDevice->InvalidateState();
    {
        LogCapture log;
        // The screen's own renderbuffer has no texture to sample.
        BlitLowResolutionSurfaceGLES(surface->systemColorBuffer, surface->systemColorBuffer,
                                     surface->systemDepthBuffer);
        log.Expect("Lower-resolution blit: the source surface has no texture");
    }
    // Still the opaque blue cleared above, so the refused blit left the screen untouched.
    EXPECT_EQ(ReadPixel(surface->systemFB, 5, 5), 0xFFFF0000u);
}

TEST_F(DisplayDeviceGLESTest, TheDeviceReleasesTheBlitProgramThroughItsHookAsItGoes)
{
    Main().recreateSurface(Params(0, 320, 480));
    FillTarget(Pattern(320, 480));
    Present();
    GLESBlitState* state = GetGLESBlitState();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(state->program.has_value());
    const GLuint program = state->program->program();
    ASSERT_TRUE(glIsProgram(program));

    DisplayHooksGLES& hooks = GetDisplayHooksGLES();
    // The hooks are shared, so a copy is kept and put back once the device is gone.
    const DisplayHooksGLES saved = hooks;
    // The fixture's teardown releases the blit state by hand. Here the device's own destruction
    // has to do it through this hook.
    hooks.releaseResources = &ReleaseGLESBlitState;
    DestroyAndFreeObject(GetScreenManager().GetLowerResBlitTexture());
    DisplayManager::Destroy();
    SetGfxDevice(&m_Device);
    DestroyRealGfxDevice();
    SetCallLayerGLES(nullptr);
    // Tells TearDown that the device is already gone.
    m_GLDevice = nullptr;
    hooks = saved;
    EXPECT_FALSE(state->program.has_value());
    // glIsProgram needs a current context, and the main one outlives the display.
    ios::EAGLContext::SetCurrentContext(ios::GetMainEAGLContext());
    EXPECT_FALSE(glIsProgram(program));
}
