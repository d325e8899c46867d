/*
 * Runs whole frames through the Metal graphics device and the shell's display code together, and
 * checks the commands, the pixels in the drawable and the statistics that come out. RunFrame opens
 * the shell's frame, clears through the device and calls PresentFrame; the device then calls back
 * into PresentMainDisplay, which presents the display, and the shell commits the command buffer.
 * The callback is a plain function, so it leaves its count and last statistics in file-level
 * variables for the tests to read. The layer hooks must be installed before the device is created,
 * because the device reaches the shell's objects through them.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Orvex/DisplayManager.h"
#include "Classes/Orvex/OrvexDisplaySurfaceMTL.h"
#include "Classes/OrvexAppController.h"
#include "Classes/OrvexView.h"
#include "Classes/UI/OrvexRenderingView.h"
#include "Platform/iOS/UIKit/RenderingAPI.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/Metal/GfxDeviceMetal.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Textures/LowerResBlit/LowerResBlitTexture.h"
#include "Runtime/iOS/Device/RenderPluginDelegate.h"
#include "Runtime/iOS/Screen/ScreenManagerIPhone.h"
#include "Runtime/iOS/Shell/DisplayEntries.h"
#include "Runtime/iOS/Shell/RenderingEntries.h"
#include "Testing/ConsoleCapture.h"

namespace
{
int s_Presents = 0;
OrvexFrameStats s_LastStats = {};

void PresentMainDisplay(const OrvexFrameStats* stats)
{
    // The statistics are copied, so that a test can read them after the frame has ended.
    ++s_Presents;
    s_LastStats = *stats;
    // RunFrame does not present the display itself, so without this call nothing would reach the
    // drawable.
    DisplayManager::Instance().present();
}

// The shell's frames on the Metal device: a 320 x 480 point main screen at
// scale 2 with a Metal layer, the layer hooks of the shell, and the device
// made through them over the recording Metal layer. Every test ends with a
// command stream free of violations.
class MetalFramesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The count is shared by the tests in this file and has to start at zero for each.
        s_Presents = 0;
        GetGraphicsCaps().SetDefaults();
        ios::SetSelectedRenderingAPI(ios::apiMetal);
        SetMetalDevice(&m_Metal);
        InitScreenManager();
        ios::ResetScreens(320.0, 480.0, 2.0);
        OrvexRenderingView::InitializeForAPI(ios::apiMetal);
        GetDisplayCapabilities() = DisplayCapabilities();
        InitRenderingMTL();
        DisplayManager::Destroy();
        m_Window = std::make_unique<ios::ScreenWindow>(320.0, 480.0);
        m_View = std::make_unique<OrvexRenderingView>(320.0, 480.0);
        m_View->SetContentScaleFactor(2.0);
        Main().createWithWindow(m_Window.get(), m_View.get());
        // Comes after the display is created, since the hooks answer with its surface and command
        // queue, and before the device that asks them.
        InstallMetalLayerHooks();
        SetPresentCallback(&PresentMainDisplay);
        {
            ConsoleCapture console;
            m_Device = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
        }
        ASSERT_NE(m_Device, nullptr);
        SetGfxDevice(m_Device);
    }

    void TearDown() override
    {
        // The display goes before its view and window, and the commit closes any frame still open.
        DisplayManager::Destroy();
        EntryCommitFrame();
        m_View.reset();
        m_Window.reset();
        // The blit texture gives its ID back to the device.
        ReleaseScreenManager();
        SetGfxDevice(nullptr);
        // Deleted once the display and the screen manager have let go of their device resources,
        // and before the hooks and the Metal device it was made from are withdrawn.
        OrvexDelete(m_Device, kMemGfxDevice);
        SetPresentCallback(nullptr);
        GetMetalLayerHooks() = MetalLayerHooks();
        SetMetalDevice(nullptr);
        ios::SetSelectedRenderingAPI(ios::apiOpenGLES3);
        GetGraphicsCaps().SetDefaults();
        // Reports each recorded violation as a failure of its own, with its text, including those
        // raised during the teardown.
        for (const std::string& error : m_Metal.errors())
            ADD_FAILURE() << error;
    }

    DisplayConnection& Main() { return *DisplayManager::Instance().mainDisplay(); }
    OrvexDisplaySurfaceMTL* Surface() { return Main().surfaceMTL(); }

    void Recreate(int msaa, int width, int height)
    {
        RenderingSurfaceParams params{};
        params.msaaSampleCount = msaa;
        params.renderW = width;
        params.renderH = height;
        Main().recreateSurface(params);
    }

    // One frame as the shell and the player loop run it, the back buffer
    // cleared to `color`; answers the frame's decoded command stream.
    std::string RunFrame(const ColorRGBA& color, void (*drawn)(GfxDeviceStats&) = nullptr)
    {
        // The shell's frame is opened and a drawable taken before the device begins its own frame,
        // so the clear has a texture to go to.
        EntryBeginFrame(GetMainDisplayColorBuffer(), GetMainDisplayDepthBuffer());
        StartDisplayFrameRendering();
        m_Device->BeginFrame();
        m_Device->Clear(kGfxClearAll, color, 1.0f, 0);
        // Runs before EndFrame and PresentFrame, so counters written here are the ones the present
        // callback receives.
        if (drawn != nullptr)
            drawn(m_Device->GetFrameStats());
        m_Device->EndFrame();
        m_Device->PresentFrame();
        // The reference is taken before the commit and keeps the buffer alive, so that its
        // commands can be decoded afterwards.
        mtl::CommandBufferRef buffer = EntryGetCurrentCommandBuffer();
        DisplayManager::Instance().endFrameRendering();
        EntryCommitFrame();
        return buffer != nullptr ? mtl::DecodeCommands(*buffer) : std::string();
    }

    // Every pixel of the drawable's texture is the BGRA value.
    ::testing::AssertionResult DrawableIs(const uint8_t bgra[4])
    {
        // Works after RunFrame has returned, because the surface still holds the drawable of the
        // finished frame.
        const mtl::TextureRef& texture = Surface()->drawable->texture();
        const uint32_t width = texture->width();
        const uint32_t height = texture->height();
        std::vector<uint8_t> pixels(size_t(width) * height * 4);
        texture->getBytes(pixels.data(), width * 4, mtl::Region::Make2D(0, 0, width, height), 0);
        // Stops at the first pixel that differs and reports its index counted row by row: on a 640
        // pixel wide drawable, index 641 is column 1 of row 1.
        for (size_t i = 0; i < pixels.size(); i += 4)
            if (std::memcmp(&pixels[i], bgra, 4) != 0)
                return ::testing::AssertionFailure()
                       << "pixel " << i / 4 << " is " << int(pixels[i]) << "," << int(pixels[i + 1]) << ","
                       << int(pixels[i + 2]) << "," << int(pixels[i + 3]);
        return ::testing::AssertionSuccess();
    }

    mtl::Device m_Metal;
    GfxDeviceMetal* m_Device = nullptr;
    std::unique_ptr<ios::ScreenWindow> m_Window;
    std::unique_ptr<OrvexRenderingView> m_View;
};
} // namespace

TEST_F(MetalFramesTest, TheDeviceUsesTheShellsLaunchDeviceBundleQueueAndSurfaces)
{
    MetalLayerHooks& hooks = GetMetalLayerHooks();
    EXPECT_EQ(hooks.getDevice(), &m_Metal);
    ASSERT_NE(hooks.getBundle, nullptr);
    EXPECT_EQ(hooks.getBundle(), GetMetalBundle());
    EXPECT_NE(GetMetalBundle()->ClassNamed("MTLTextureDescriptor"), nullptr);
    ASSERT_NE(Surface(), nullptr);
    // Device and surface share one command queue, so the engine's work and the present go through
    // the same queue.
    EXPECT_EQ(hooks.getCommandQueue(), Surface()->commandQueue.get());
    Recreate(0, -1, -1);
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    hooks.getDisplaySurfaces(&color, &depth);
    EXPECT_EQ(color, Surface()->engineColorBuffer);
    EXPECT_EQ(depth, Surface()->engineDepthBuffer);
}

TEST_F(MetalFramesTest, FramesAtScreenSizeClearTheDrawableAndPresentItOnTheFramesCommandBuffer)
{
    Recreate(0, -1, -1);
    // The bytes are in BGRA order, so red has its 255 in the third place.
    const uint8_t red[4] = {0, 0, 255, 255};
    const uint8_t blue[4] = {255, 0, 0, 255};
    for (int frame = 0; frame < 2; ++frame)
    {
        // The colour changes between the frames; a second frame that drew nothing could not pass
        // with the red left from the first.
        const std::string commands = RunFrame(frame == 0 ? ColorRGBA(1, 0, 0, 1) : ColorRGBA(0, 0, 1, 1));
        // The clear appears as the load action of the render pass.
        EXPECT_NE(commands.find("load Clear"), std::string::npos) << commands;
        EXPECT_NE(commands.find("presentDrawable"), std::string::npos) << commands;
        ASSERT_NE(Surface()->drawable, nullptr);
        EXPECT_TRUE(Surface()->drawable->presented());
        EXPECT_TRUE(DrawableIs(frame == 0 ? red : blue));
        // The buffer was committed and completed: the frame counts as done.
        EXPECT_EQ(GfxDeviceMetal::lastCompletedFrame(), m_Device->frameNumber());
    }
    EXPECT_EQ(s_Presents, 2);
    EXPECT_EQ(m_Metal.presentCount(), 2);
}

TEST_F(MetalFramesTest, ALowerResolutionTargetIsBlitOverTheWholeDrawable)
{
    Recreate(0, 160, 240);
    ASSERT_NE(Surface()->targetColorRT, nullptr);
    // Counted after the surface is made and before the first frame, so the difference is what the
    // two blits added.
    const int pipelinesBefore = m_Metal.pipelinesMade();
    const uint8_t green[4] = {0, 255, 0, 255};
    for (int frame = 0; frame < 2; ++frame)
    {
        const std::string commands = RunFrame(ColorRGBA(0, 1, 0, 1));
        // Six indices make two triangles, the rectangle that covers the drawable.
        EXPECT_NE(commands.find("drawIndexedPrimitives Triangle count 6"), std::string::npos) << commands;
        EXPECT_TRUE(Surface()->drawable->presented());
        EXPECT_TRUE(DrawableIs(green));
    }
    // One pipeline for the drawable's format, kept from frame to frame.
    EXPECT_EQ(m_Metal.pipelinesMade(), pipelinesBefore + 1);
    LowerResBlitTexture* blit = GetScreenManager().GetLowerResBlitTexture();
    EXPECT_EQ(blit->GetDataWidth(), 160);
    EXPECT_EQ(blit->GetDataHeight(), 240);
    // The vertical texel size is negative here: -1/240 for a target 240 rows high, while the
    // horizontal size in use is not checked.
    EXPECT_FLOAT_EQ(blit->GetTexelSizeY(), -1.0f / 240.0f);
    const TextureRecordMetal* bound = m_Device->FindTextureRecord(blit->GetTextureID());
    ASSERT_NE(bound, nullptr);
    // The blit texture stands for the target's own texture, so no copy is made before the draw.
    EXPECT_EQ(bound->texture, Surface()->targetColorRT);
}

TEST_F(MetalFramesTest, AMultisampledLowerResolutionTargetIsBlitFromItsResolveTexture)
{
    Recreate(4, 160, 240);
    ASSERT_NE(Surface()->targetAAColorRT, nullptr);
    const uint8_t white[4] = {255, 255, 255, 255};
    RunFrame(ColorRGBA(1, 1, 1, 1));
    EXPECT_TRUE(DrawableIs(white));
    const TextureRecordMetal* bound =
        m_Device->FindTextureRecord(GetScreenManager().GetLowerResBlitTexture()->GetTextureID());
    ASSERT_NE(bound, nullptr);
    // The draw samples the single-sampled texture that the clear was resolved into, and not
    // targetAAColorRT.
    EXPECT_EQ(bound->texture, Surface()->targetColorRT);
}

TEST_F(MetalFramesTest, TheScreenManagerKeepsOneBlitTexture)
{
    LowerResBlitTexture* first = GetScreenManager().GetLowerResBlitTexture();
    ASSERT_NE(first, nullptr);
    // Asking twice gives the same object, so callers share one texture and must not treat it as
    // their own copy.
    EXPECT_EQ(GetScreenManager().GetLowerResBlitTexture(), first);
    EXPECT_EQ(first->GetHideFlags(), 61);
}

TEST_F(MetalFramesTest, ThePresentCallbackReceivesTheDevicesCountersInTheRecordsOrder)
{
    Recreate(0, -1, -1);
    RunFrame(ColorRGBA(0, 0, 0, 1),
             [](GfxDeviceStats& stats)
             {
                 stats.m_MainThreadTicks[0] = 70;
                 stats.m_MainThreadTicks[1] = 71;
                 stats.m_DrawTicks[0] = 80;
                 stats.m_DrawTicks[1] = 81;
                 // Every counter gets a value of its own, so a swapped or shifted field shows up.
                 // Counter 0 arrives as 100 in gfxDrawCalls, counter 3 with 103 is the one left
                 // out, and counters 5 to 12 arrive as 105 to 112 in gfxCounters.
                 for (int i = 0; i < GfxDeviceStats::kDrawCounterCount; ++i)
                     stats.m_DrawCounters[i] = 100 + i;
             });
    ASSERT_EQ(s_Presents, 1);
    EXPECT_EQ(s_LastStats.gfxFrameTime, 70u);
    EXPECT_EQ(s_LastStats.gfxPresentTime, 71u);
    EXPECT_EQ(s_LastStats.gfxDrawCalls, 100);
    EXPECT_EQ(s_LastStats.gfxTriangles, 80u);
    // Drawn ranges, their primitives and vertices (the repeated primitive
    // count is not passed).
    EXPECT_EQ(s_LastStats.gfxBatches, 101);
    EXPECT_EQ(s_LastStats.gfxBatchedDrawCalls, 102);
    EXPECT_EQ(s_LastStats.gfxSetPassCalls, 104);
    EXPECT_EQ(s_LastStats.gfxVertices, 81u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(s_LastStats.gfxCounters[i], 105 + i) << i;
}

// A rendering plug-in hears each frame the Metal surface resolves for
// presenting, once per frame.
TEST_F(MetalFramesTest, EachPresentedFrameIsResolvedForTheRenderDelegate)
{
    static int s_Resolved;
    // The static keeps its value when the test is repeated in one process, so it is reset here. It
    // is static because the hook's lambda captures nothing.
    s_Resolved = 0;
    {
        OrvexAppController controller;
        // The controller routes presents to the shell; this fixture presents itself.
        SetPresentCallback(&PresentMainDisplay);
        auto plugin = std::make_shared<RenderPluginDelegate>();
        plugin->frameResolvedHook = [](RenderPluginDelegate*) { ++s_Resolved; };
        controller.setRenderDelegate(plugin);
        Recreate(0, -1, -1);
        for (int frame = 0; frame < 2; ++frame)
        {
            RunFrame(ColorRGBA(0, 0, 0, 1));
            // Checked inside the loop, so a frame resolved twice cannot be balanced by one that
            // was missed.
            EXPECT_EQ(frame + 1, s_Resolved);
        }
        EXPECT_EQ(2, s_Presents);
    }
    SetPresentCallback(&PresentMainDisplay);
}

// The game view asks the Metal device (which reads and writes sRGB) for an
// sRGB main surface when the project is stored in linear colour.
TEST_F(MetalFramesTest, TheGameViewAsksForAnSRGBSurfaceWhenTheProjectIsLinear)
{
    OrvexShellState& state = GetOrvexShellState();
    // A full copy of the shell's shared state, put back at the end so that the flags set below do
    // not reach other tests.
    const OrvexShellState saved = state;
    state.gfxInited = true;
    state.appReady = false;
    // Linear comes first and gamma second, so the second pass also shows that an earlier sRGB
    // surface does not carry over.
    for (int stored : {1, 0})
    {
        SCOPED_TRACE(stored);
        PlayerSettings* settings = static_cast<PlayerSettings*>(
            AllocateInstanceID(ProduceObjectOfClass<PlayerSettings>(kMemBaseObject, kCreationModeRegister)));
        settings->m_ActiveColorSpace = stored;
        SetGameManagerInSlot(kPlayerSettingsSlot, settings);
        // The main display made afresh, as at launch, then its first surface.
        DisplayManager::Destroy();
        Main().createWithWindow(m_Window.get(), m_View.get());
        Main().initRendering();
        {
            OrvexView view(320.0, 480.0, 2.0);
            view.recreateGLESSurface();
        }
        ASSERT_NE(Surface(), nullptr);
        // The stored value 1 must give an sRGB surface and 0 a plain one, in the flag as well as
        // in the pixel format.
        EXPECT_EQ(stored, Surface()->srgb);
        EXPECT_EQ(stored == 1 ? mtl::PixelFormatBGRA8Unorm_sRGB : mtl::PixelFormatBGRA8Unorm,
                  Surface()->colorFormat);
        // The slot is emptied before the object is freed, so that the manager table never points
        // at a destroyed object.
        SetGameManagerInSlot(kPlayerSettingsSlot, nullptr);
        DestroyAndFreeObject(settings);
    }
    state = saved;
}
