/*
 * Checks how displays follow the connected screens and when their surfaces are built, rebuilt and
 * destroyed. Screens come and go through the platform's connect and disconnect calls; the results
 * are read from the display connection, its GLES surface and the calls the fixture's graphics
 * device has recorded. Tests that look at the main display's surface build it with recreateSurface
 * first. A rebuild that should do nothing is recognised by unchanged GL names or an unchanged
 * number of recorded calls.
 */
#include "Classes/Orvex/tests/DisplayTestSupport.h"

#include <vector>

#include "Runtime/iOS/Shell/DisplayEntries.h"
#include "Testing/LogCapture.h"

namespace
{
class DisplayManagerTest : public DisplayFixture
{
};

// A camera rendering into a display surface, as the camera registry would
// hold it: it goes back to the back buffer when told.
struct FakeCamera
{
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    // How many device calls had been recorded when the camera was detached, which places that
    // moment among them; -1 means it was never told.
    int recordedCallsWhenDetached = -1;
};
// The detach listener is a plain function with no user argument, so it finds the camera and the
// device through these two pointers.
FakeCamera* s_Camera = nullptr;
RecordingGfxDevice* s_Device = nullptr;

void DetachCamera(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // One matching buffer is enough to drop both, so the camera never keeps half of a destroyed
    // pair.
    if (s_Camera != nullptr && (s_Camera->color == color || s_Camera->depth == depth))
    {
        s_Camera->color = s_Camera->depth = nullptr;
        s_Camera->recordedCallsWhenDetached = int(s_Device->Calls().size());
    }
}
} // namespace

TEST_F(DisplayManagerTest, OneScreenGivesOneDisplay)
{
    EXPECT_EQ(DisplayManager::Instance().displayCount(), 1u);
    EXPECT_EQ(GetDisplayCount(), 1u);
    EXPECT_TRUE(IsDisplayAvailable(ios::GetMainScreen()));
    EXPECT_EQ(Main().screen(), ios::GetMainScreen());
    EXPECT_EQ(ios::GetMainScreen()->overscanCompensation(), 2);
    EXPECT_EQ(Main().screenSize().width, 640.0);
}

TEST_F(DisplayManagerTest, ConnectedScreenGetsItsSurfaceOnTheFirstSizeQueryAndLeavesTheMainContextCurrent)
{
    Main().recreateSurface(Params(0, -1, -1));
    ios::UIScreen* external = ios::ConnectScreen(1024.0, 768.0, 1.0);
    ASSERT_EQ(GetDisplayCount(), 2u);
    DisplayConnection* connection = DisplayManager::Instance().display(external);
    ASSERT_NE(connection, nullptr);
    // Connecting a screen creates only the connection; window, view and surface stay null until
    // something asks for the size.
    EXPECT_EQ(connection->window(), nullptr);
    EXPECT_EQ(connection->view(), nullptr);
    EXPECT_EQ(connection->surface(), nullptr);

    int32_t width = 0, height = 0;
    // This query does more than fill in two numbers: it also builds the window, the view and the
    // surface.
    GetDisplaySystemSize(external, &width, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    ASSERT_NE(connection->surface(), nullptr);
    EXPECT_NE(dynamic_cast<OrvexRenderingView*>(connection->view()), nullptr);
    EXPECT_EQ(connection->window()->screen(), external);
    EXPECT_TRUE(connection->window()->isKey());
    OrvexDisplaySurfaceGLES* surface = connection->surfaceGLES();
    EXPECT_EQ(surface->msaaSamples, 0);
    // No separate target is made, so the external display is drawn straight into its screen
    // framebuffer.
    EXPECT_EQ(surface->targetFB, 0u);
    EXPECT_NE(surface->systemFB, 0u);
    EXPECT_NE(surface->context, Surface()->context);
    // The external surface has a context of its own. If it stayed current after the build, later
    // GL calls meant for the main display would go to the wrong context.
    EXPECT_EQ(ios::EAGLContext::CurrentContext(), GetMainDisplayEAGLContext());
    {
        // GL queries go to the current context, so the external one is made current for this
        // block.
        EAGLContextScope scope(surface);
        EXPECT_EQ(Renderbuffer(surface->systemColorRB, GL_RENDERBUFFER_WIDTH), 1024);
    }
    GetDisplayRenderingSize(external, &width, &height);
    EXPECT_EQ(width, 1024);
}

TEST_F(DisplayManagerTest, RenderSizeZeroOrNegativeFollowsTheScreenAndAnUnchangedSizeRebuildsNothing)
{
    Main().recreateSurface(Params(0, 320, 480));
    EXPECT_EQ(Surface()->targetW, 320u);
    EXPECT_NE(Surface()->targetFB, 0u);
    for (int size : {0, -1})
    {
        // Goes back to the smaller target before each size, so that 0 and -1 each have to cause
        // the change to 640 x 960 themselves.
        Main().recreateSurface(Params(0, 320, 480));
        Main().recreateSurface(Params(0, size, size));
        EXPECT_EQ(Surface()->targetW, 640u) << size;
        EXPECT_EQ(Surface()->targetH, 960u) << size;
        EXPECT_EQ(Surface()->targetFB, 0u) << size;
    }
    const uint32_t systemFB = Surface()->systemFB;
    const uint32_t depthRB = Surface()->depthRB;
    const size_t calls = m_Device.Calls().size();
    // 640 x 960 written out and -1 x -1 both come to the size already in place, so neither call
    // may replace a GL object or reach the device.
    Main().recreateSurface(Params(0, 640, 960));
    Main().recreateSurface(Params(0, -1, -1));
    EXPECT_EQ(Surface()->systemFB, systemFB);
    EXPECT_EQ(Surface()->depthRB, depthRB);
    EXPECT_EQ(m_Device.Calls().size(), calls);
}

TEST_F(DisplayManagerTest, RebuildDecisionTable)
{
    // Only sizes and the sample count are filled in. No GL object is made, because the decision is
    // worked out from these values, the parameters and the screen size.
    OrvexDisplaySurfaceBase old{};
    old.systemW = old.targetW = 640;
    old.systemH = old.targetH = 960;
    old.msaaSamples = 0;
    // The last three columns are the expected answers. A width of 320 against the old 640 replaces
    // target and depth but leaves the screen's size alone; a screen turned to 960 x 640 changes
    // all three; switching depth off touches depth only. The last two rows each set one later
    // field: the first rebuilds nothing, the second the target without its depth.
    const struct
    {
        RenderingSurfaceParams params;
        double screenW, screenH;
        bool target, depth, system;
    } cases[] = {
        {Params(0, -1, -1), 640, 960, false, false, false},
        {Params(0, 640, 960), 640, 960, false, false, false},
        {Params(0, 320, 960), 640, 960, true, true, false},
        {Params(0, -1, -1), 960, 640, true, true, true},
        {Params(4, -1, -1), 640, 960, true, true, false},
        {Params(0, -1, -1, true), 640, 960, false, true, false},
        {RenderingSurfaceParams{0, -1, -1, 1, 0, 0}, 640, 960, false, false, false},
        {RenderingSurfaceParams{0, -1, -1, 0, 0, 1}, 640, 960, true, false, false},
    };
    for (const auto& c : cases)
    {
        const SurfaceRebuild rebuild = DecideSurfaceRebuild(old, c.params, c.screenW, c.screenH, true);
        EXPECT_EQ(rebuild.recreateTarget, c.target) << c.params.renderW << " " << c.params.msaaSampleCount;
        EXPECT_EQ(rebuild.recreateDepth, c.depth) << c.params.renderW << " " << c.params.msaaSampleCount;
        EXPECT_EQ(rebuild.systemSizeChanged, c.system);
    }
    // Without multisampling support a sample count changes nothing.
    EXPECT_FALSE(DecideSurfaceRebuild(old, Params(4, -1, -1), 640, 960, false).recreateTarget);
}

TEST_F(DisplayManagerTest, RequestedRenderingSizeIsAppliedAfterTheNextPresent)
{
    Main().recreateSurface(Params(0, -1, -1));
    // This only records the size. The current target stays in use until present has run, so the
    // frame being drawn finishes in the buffers it began with.
    Main().requestRenderingResolution(320, 480);
    EXPECT_EQ(Surface()->targetW, 640u);
    Main().present();
    EXPECT_EQ(Surface()->targetW, 320u);
    // The flag is down again after the rebuild, while the requested size itself is kept.
    EXPECT_FALSE(Main().needRecreateSurface());
    EXPECT_EQ(Main().requestedRenderingSize().width, 320.0);
    // The current size again rebuilds nothing.
    const uint32_t targetFB = Surface()->targetFB;
    Main().requestRenderingResolution(320, 480);
    Main().present();
    EXPECT_EQ(Surface()->targetFB, targetFB);
}

TEST_F(DisplayManagerTest, DisconnectingAScreenSendsItsCamerasBackToTheBackBufferFirst)
{
    Main().recreateSurface(Params(0, -1, -1));
    ios::UIScreen* external = ios::ConnectScreen(800.0, 600.0, 1.0);
    int32_t width = 0, height = 0;
    GetDisplaySystemSize(external, &width, &height);
    DisplayConnection* connection = DisplayManager::Instance().display(external);
    FakeCamera camera;
    // The camera holds the surface's own pointers, which would dangle after the disconnect if the
    // listener did not clear them.
    camera.color = connection->surface()->engineColorBuffer;
    camera.depth = connection->surface()->engineDepthBuffer;
    s_Camera = &camera;
    s_Device = &m_Device;
    AddSurfaceDetachListener(&DetachCamera);
    // The index of the first call the disconnect will record. If it is 10, FinishRendering is call
    // 10 and the listener must see 11 calls in all.
    const size_t before = m_Device.Calls().size();
    ios::DisconnectScreen(external);
    // The listener and the pointer are withdrawn before the local camera goes out of scope; a
    // surface destroyed later would otherwise lead back to it.
    RemoveSurfaceDetachListener(&DetachCamera);
    s_Camera = nullptr;

    EXPECT_EQ(camera.color, nullptr);
    EXPECT_EQ(camera.recordedCallsWhenDetached,
              int(before) + 1); // after the GPU finished, before any surface went
    EXPECT_EQ(m_Device.Calls()[before].name, "FinishRendering");
    EXPECT_GT(m_Device.Count("DestroyDisplaySurface"), 0);
    EXPECT_EQ(GetDisplayCount(), 1u);
    EXPECT_FALSE(IsDisplayAvailable(external));
}

TEST_F(DisplayManagerTest, MisuseIsReported)
{
    LogCapture log;
    // The messages match, in order, the three misuses below: a second Initialize, a view created
    // for the main screen, and a GLES surface asked for as a Metal one.
    log.Expect("[DisplayManager Initialize] called after creating handler");
    log.Expect("DisplayConnection for mainScreen should be created with createWithWindow:andView:");
    log.Expect("_surface->api == apiMetal");
    DisplayManager::Initialize();
    Main().createView(true);
    // The api check reads the surface, so one has to exist before surfaceMTL is called.
    Main().recreateSurface(Params(0, -1, -1));
    EXPECT_EQ(Main().surfaceMTL(), nullptr);
}

TEST_F(DisplayManagerTest, ScreenScalePrefersTheNativeScale)
{
    ios::UIScreen* screen = ios::GetMainScreen();
    EXPECT_EQ(GetScreenScale(screen), 2.0f);
    screen->SetNativeScale(2.608);
    EXPECT_FLOAT_EQ(GetScreenScale(screen), 2.608f);
    // A native scale that is not a number gives 1; it does not go back to the 2 seen at the start.
    screen->SetNativeScale(std::nan(""));
    EXPECT_EQ(GetScreenScale(screen), 1.0f);
}
