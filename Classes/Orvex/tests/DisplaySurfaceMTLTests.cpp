/*
 * Checks how the main display's Metal surface is built and used: the display is recreated with
 * different sizes, sample counts and colour modes, and the textures behind its engine surfaces are
 * then compared by identity. The recording graphics device remembers which Metal textures an
 * engine surface wraps, so the tests can look through the surface without reading pixels. A full
 * frame runs from StartDisplayFrameRendering, which takes a drawable, through present and
 * endFrameRendering to EntryCommitFrame. The two texture cache tests at the end need the fixture
 * just for its selected Metal API and device.
 */
#include <gtest/gtest.h>
#include <memory>

#include "Classes/Orvex/CVTextureCache.h"
#include "Classes/Orvex/DisplayManager.h"
#include "Classes/Orvex/OrvexDisplaySurfaceMTL.h"
#include "Classes/UI/OrvexRenderingView.h"
#include "Platform/iOS/CoreVideo/CoreVideo.h"
#include "Platform/iOS/UIKit/RenderingAPI.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Screenshot/Screenshot.h"
#include "Runtime/iOS/Screen/ScreenManagerIPhone.h"
#include "Testing/ConsoleCapture.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
// The Metal API forced on: a recording Metal device, the main display's
// view with a Metal layer, a recording graphics device.
class DisplaySurfaceMTLTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The API and both devices are in place before the screens, the view and the display are
        // made, because those are built for whatever is selected at that moment.
        ios::SetSelectedRenderingAPI(ios::apiMetal);
        SetMetalDevice(&m_Metal);
        SetGfxDevice(&m_Device);
        InitScreenManager();
        ios::ResetScreens(320.0, 480.0, 2.0);
        OrvexRenderingView::InitializeForAPI(ios::apiMetal);
        // The capabilities are shared between tests, so they return to their defaults before
        // InitRenderingMTL; otherwise values from an earlier test would carry over.
        GetDisplayCapabilities() = DisplayCapabilities();
        InitRenderingMTL();
        // Drops a manager left by an earlier test, so that the Main() call below starts from a new
        // one on the screens just reset.
        DisplayManager::Destroy();
        m_Window = std::make_unique<ios::ScreenWindow>(320.0, 480.0);
        m_View = std::make_unique<OrvexRenderingView>(320.0, 480.0);
        m_View->SetContentScaleFactor(2.0);
        Main().createWithWindow(m_Window.get(), m_View.get());
    }
    void TearDown() override
    {
        // The display was given raw pointers to the window and the view, so it goes before them.
        // The commit closes a frame that a test began and left open, as the multisampling test
        // does.
        DisplayManager::Destroy();
        EntryCommitFrame();
        m_View.reset();
        m_Window.reset();
        ReleaseScreenManager();
        SetGfxDevice(nullptr);
        SetMetalDevice(nullptr);
        ios::SetSelectedRenderingAPI(ios::apiOpenGLES3);
        // Read last, so that errors recorded during the teardown itself count as well.
        EXPECT_TRUE(m_Metal.errors().empty());
    }
    DisplayConnection& Main() { return *DisplayManager::Instance().mainDisplay(); }
    OrvexDisplaySurfaceMTL* Surface() { return Main().surfaceMTL(); }
    // A width and height of -1 ask for the screen's own size, and an msaa of 0 for no
    // multisampling. The remaining parameters stay zero.
    void Recreate(int msaa, int width, int height, bool srgb = false)
    {
        RenderingSurfaceParams params{};
        params.msaaSampleCount = msaa;
        params.renderW = width;
        params.renderH = height;
        params.srgb = srgb ? 1 : 0;
        Main().recreateSurface(params);
    }
    // The device keeps a pair for each wrapped surface: first the texture drawn into, second the
    // texture it resolves to, which is null without multisampling.
    void* WrappedTexture(RenderSurfaceBase* surface) { return m_Device.metalTexturesOf(surface).first; }
    void* WrappedResolve(RenderSurfaceBase* surface) { return m_Device.metalTexturesOf(surface).second; }

    mtl::Device m_Metal;
    RecordingGfxDevice m_Device;
    std::unique_ptr<ios::ScreenWindow> m_Window;
    std::unique_ptr<OrvexRenderingView> m_View;
};
} // namespace

TEST_F(DisplaySurfaceMTLTest, ScreenSizedTargetWrapsTheDrawableTextureEachFrame)
{
    Recreate(0, -1, -1);
    OrvexDisplaySurfaceMTL* surface = Surface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->targetColorRT, nullptr);
    EXPECT_EQ(surface->targetAAColorRT, nullptr);
    EXPECT_EQ(surface->systemColorBuffer, nullptr);
    EXPECT_EQ(surface->systemDepthBuffer, nullptr);
    mtl::CAMetalLayer* layer = m_View->metalLayer();
    EXPECT_FALSE(layer->framebufferOnly);
    EXPECT_FALSE(layer->presentsWithTransaction);
    EXPECT_EQ(layer->pixelFormat, mtl::PixelFormatBGRA8Unorm);
    // Depth and stencil live in two separate textures here, not in one combined format.
    ASSERT_NE(surface->depthRB, nullptr);
    EXPECT_EQ(surface->depthRB->pixelFormat(), mtl::PixelFormatDepth32Float);
    EXPECT_EQ(surface->stencilRB->pixelFormat(), mtl::PixelFormatStencil8);

    // The previous frame's texture is kept alive so that a new texture
    // cannot reuse its address.
    mtl::TextureRef previous;
    for (int frame = 0; frame < 2; ++frame)
    {
        StartDisplayFrameRendering();
        ASSERT_NE(surface->systemColorRB, nullptr);
        EXPECT_EQ(WrappedTexture(surface->engineColorBuffer), surface->systemColorRB.get());
        EXPECT_EQ(WrappedResolve(surface->engineColorBuffer), nullptr);
        // In the first frame `previous` is still null, so this adds nothing to the null check
        // above; from the second frame on it proves that a new drawable texture was taken.
        EXPECT_NE(surface->systemColorRB.get(), previous.get());
        previous = surface->systemColorRB;
        DisplayManager::Instance().present();
        DisplayManager::Instance().endFrameRendering();
        // Ending the frame lets go of the colour texture but keeps the drawable, which is why its
        // presented flag can still be read on the next line.
        EXPECT_EQ(surface->systemColorRB, nullptr);
        EXPECT_TRUE(surface->drawable->presented());
        EntryCommitFrame();
    }
    EXPECT_EQ(m_Metal.presentCount(), 2);
}

TEST_F(DisplaySurfaceMTLTest, MultisamplingAtScreenSizeResolvesIntoTheDrawable)
{
    Recreate(4, -1, -1);
    OrvexDisplaySurfaceMTL* surface = Surface();
    ASSERT_NE(surface->targetAAColorRT, nullptr);
    // At screen size the multisampled texture can resolve straight into the drawable, so no
    // single-sampled texture is made in between.
    EXPECT_EQ(surface->targetColorRT, nullptr);
    EXPECT_EQ(surface->targetAAColorRT->sampleCount(), 4u);
    EXPECT_EQ(surface->targetAAColorRT->label(), "targetAAColorRT");
    EXPECT_EQ(surface->depthRB->sampleCount(), 4u);
    StartDisplayFrameRendering();
    EXPECT_EQ(WrappedTexture(surface->engineColorBuffer), surface->targetAAColorRT.get());
    EXPECT_EQ(WrappedResolve(surface->engineColorBuffer), surface->systemColorRB.get());
}

TEST_F(DisplaySurfaceMTLTest, SmallerTargetIsCopiedOntoTheDrawableBeforePresent)
{
    // The screen is 640 x 960 pixels, so this target is half of it in both directions and needs a
    // step of its own to reach the drawable.
    Recreate(2, 320, 480);
    OrvexDisplaySurfaceMTL* surface = Surface();
    ASSERT_NE(surface->targetColorRT, nullptr);
    EXPECT_EQ(surface->targetColorRT->label(), "targetColorRT");
    // Holds before any frame has begun: the resolve goes to the surface's own texture and does not
    // depend on a drawable.
    EXPECT_EQ(WrappedResolve(surface->engineColorBuffer), surface->targetColorRT.get());
    ASSERT_NE(surface->systemColorBuffer, nullptr);
    StartDisplayFrameRendering();
    EXPECT_EQ(WrappedTexture(surface->systemColorBuffer), surface->systemColorRB.get());
    DisplayManager::Instance().present();
    EXPECT_EQ(m_Device.Count("BlitToDisplaySurface"), 1);
}

TEST_F(DisplaySurfaceMTLTest, SRGBGivesPixelFormat81Everywhere)
{
    Recreate(4, 320, 480, true);
    OrvexDisplaySurfaceMTL* surface = Surface();
    // The surface keeps its format as a plain number; 81 is the value of the sRGB BGRA8 format
    // named in the lines below.
    EXPECT_EQ(surface->colorFormat, 81u);
    EXPECT_EQ(m_View->metalLayer()->pixelFormat, mtl::PixelFormatBGRA8Unorm_sRGB);
    EXPECT_EQ(surface->targetColorRT->pixelFormat(), mtl::PixelFormatBGRA8Unorm_sRGB);
    EXPECT_EQ(surface->targetAAColorRT->pixelFormat(), mtl::PixelFormatBGRA8Unorm_sRGB);
}

TEST_F(DisplaySurfaceMTLTest, NoDrawableSkipsTheFrameAndADrawableWithoutTextureDetachesCameras)
{
    Recreate(0, -1, -1);
    OrvexDisplaySurfaceMTL* surface = Surface();
    m_View->metalLayer()->drawablesUnavailable = true;
    StartDisplayFrameRendering();
    EXPECT_EQ(surface->drawable, nullptr);
    // Present has to cope with a frame that never got a drawable.
    DisplayManager::Instance().present();
    m_View->metalLayer()->drawablesUnavailable = false;
    // A drawable is handed out again, but without a texture: the surface then keeps the drawable
    // and leaves its colour texture null.
    m_View->metalLayer()->drawablesWithoutTexture = true;
    StartDisplayFrameRendering();
    EXPECT_NE(surface->drawable, nullptr);
    EXPECT_EQ(surface->systemColorRB, nullptr);
}

TEST_F(DisplaySurfaceMTLTest, CVTextureCacheFailurePrintsTheOpenGLESWording)
{
    ios::SetCVTextureCacheCreateFailure(-6661);
    ConsoleCapture console;
    EXPECT_EQ(CreateCVTextureCache(), nullptr);
    // The forced failure outlives this test unless it is reset, and would make later cache
    // creations fail too.
    ios::SetCVTextureCacheCreateFailure(0);
    EXPECT_EQ(console.text(), "Error at CVOpenGLESTextureCacheCreate: -6661\n");
}

TEST_F(DisplaySurfaceMTLTest, CVTextureCacheGivesMetalTexturesAndOnlyMetalTextures)
{
    ios::SetCVMetalTextureMaker(
        [](void* device, uint32_t format, int32_t width, int32_t height) -> void*
        {
            // The maker hands back a bare pointer, so this static reference is what keeps the
            // texture alive after the return. A further call would replace it.
            static std::shared_ptr<mtl::Texture> kept;
            kept = static_cast<mtl::Device*>(device)->newTexture(mtl::TextureDescriptor::Texture2D(
                mtl::MTLPixelFormat(format), uint32_t(width), uint32_t(height), false));
            return kept.get();
        });
    // Counted before the cache exists, so that the comparison at the end covers the cache, the
    // buffer and the texture together.
    const int32_t live = ios::GetLiveCVObjectCount();
    void* cache = CreateCVTextureCache();
    ASSERT_NE(cache, nullptr);
    void* buffer = nullptr;
    void* texture = CreateReadableRTFromCVTextureCache(cache, 64, 32, &buffer);
    ASSERT_NE(texture, nullptr);
    auto* metal = static_cast<mtl::Texture*>(GetMetalTextureFromCVTextureCache(texture));
    ASSERT_NE(metal, nullptr);
    EXPECT_EQ(metal->pixelFormat(), mtl::PixelFormatBGRA8Unorm);
    EXPECT_EQ(metal->width(), 64u);
    EXPECT_TRUE(static_cast<ios::CVPixelBuffer*>(buffer)->metalCompatible);
    EXPECT_FALSE(static_cast<ios::CVPixelBuffer*>(buffer)->openGLESCompatible);
    EXPECT_TRUE(static_cast<ios::CVPixelBuffer*>(buffer)->ioSurfaceBacked);
    // Under Metal the general getter returns the texture's address as an integer, while the OpenGL
    // getter below logs its failed check and returns 0.
    EXPECT_EQ(GetTextureFromCVTextureCache(texture), reinterpret_cast<uintptr_t>(metal));
    {
        LogCapture log;
        log.Expect("OrvexSelectedRenderingAPI() != apiMetal");
        EXPECT_EQ(GetGLTextureFromCVTextureCache(texture), 0u);
    }
    FlushCVTextureCache(cache);
    // The caller owns the texture, the buffer returned through the out parameter and the cache,
    // and releases them one by one.
    ReleaseCVObject(texture);
    ReleaseCVObject(buffer);
    ReleaseCVObject(cache);
    ios::SetCVMetalTextureMaker(nullptr);
    EXPECT_EQ(ios::GetLiveCVObjectCount(), live);
}
