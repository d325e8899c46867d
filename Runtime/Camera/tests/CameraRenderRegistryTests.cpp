/*
 * Drives the camera registry through whole frames and checks which cameras get rendered, in which
 * order, and what its lists hold afterwards. The walk tests make cameras through the fixture,
 * render a frame and compare the instance IDs that a before-render callback collected. Changes in
 * the middle of a walk come from the camera message hook, which runs while a camera is being
 * culled or rendered. The remaining tests cover the screenshot hooks, the render-object list, the
 * renderable queue and the global callback lists. Much of this state is process-wide, so a test
 * takes out what it put in before its local objects go.
 */
#include <string>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Player/Screenshot/Screenshot.h"
#include "Testing/LogCapture.h"

namespace
{
// At namespace scope because the callback that fills it is a plain function and cannot capture a
// fixture member.
std::vector<int32_t> s_Rendered;

// Runs from beforeCameraRender, so a camera that drops out before that point leaves no entry, and
// a camera rendered twice leaves two.
void RecordRender(Camera& camera)
{
    // The ID is kept instead of the address, so an entry stays comparable even if the camera is
    // destroyed later in the walk.
    s_Rendered.push_back(camera.GetInstanceID());
}

// Adds a recorder to the camera fixture for the lifetime of one test.
class CameraWalkTest : public CameraFixture
{
protected:
    CameraWalkTest()
    {
        // The vector outlives a test, so entries of the previous one have to go before recording
        // starts.
        s_Rendered.clear();
        GetGlobalCallbacks().beforeCameraRender.Register(&RecordRender);
    }
    // The callback list is process-wide and would otherwise keep the recorder after the test. This
    // destructor runs before the base one, so the recorder is already out when the cameras are
    // destroyed.
    ~CameraWalkTest() override { GetGlobalCallbacks().beforeCameraRender.Unregister(&RecordRender); }

    // Walks the offscreen cameras first and display 0 second. Expected orders rely on this: a
    // camera with a target texture comes before the onscreen ones whatever its depth.
    void RenderFrame()
    {
        RenderOffscreenCameras(registry);
        RenderDisplayCameras(registry, 0);
    }
};

// Lower depth goes first and ties keep the order of creation: depths 1, -1, 1 for a, b, c give b,
// a, c.
TEST_F(CameraWalkTest, EqualDepthsRenderInAddOrder)
{
    Camera& a = Make(1.0f);
    Camera& b = Make(-1.0f);
    Camera& c = Make(1.0f);
    RenderFrame();
    EXPECT_EQ(Ids({&b, &a, &c}), s_Rendered);
}

// Outside a walk a new depth sorts the list at once: a moves from 0 to 2 and falls behind b at 1.
TEST_F(CameraWalkTest, DepthChangeDuringAWalkAppliesAfterIt)
{
    Camera& a = Make(0.0f);
    Camera& b = Make(1.0f);
    a.SetDepth(2.0f);
    EXPECT_EQ(Ids({&b, &a}), registry.GetOnscreenCameraIDs());

    // The hook passes a C string. Taking it as std::string makes the comparison below one of text,
    // not of addresses.
    GetCameraMessageHook() = [&](Camera& camera, const std::string& message)
    {
        if (&camera == &b && message == "OnPreRender")
            b.SetDepth(3.0f);
    };
    // While the walk is on b, b goes to depth 3, past a at 2. The frame still renders b, a without
    // a second b, and the list reads a, b once the walk is over.
    RenderFrame();
    EXPECT_EQ(Ids({&b, &a}), s_Rendered);
    EXPECT_EQ(Ids({&a, &b}), registry.GetOnscreenCameraIDs());
}

// A camera may switch itself off in the first message it gets. The lone OnPreCull shows that
// OnPreRender and OnPostRender never followed, and the walk still goes on to b.
TEST_F(CameraWalkTest, CameraDisabledInItsOwnPreCullIsNeitherCulledNorRendered)
{
    Camera& a = Make(0.0f);
    Camera& b = Make(1.0f);
    std::vector<std::string> messages;
    GetCameraMessageHook() = [&](Camera& camera, const std::string& message)
    {
        if (&camera == &a)
            messages.push_back(message);
        if (&camera == &a && message == "OnPreCull")
            a.SetEnabled(false);
    };
    RenderFrame();
    EXPECT_EQ(std::vector<std::string>{"OnPreCull"}, messages);
    EXPECT_EQ(Ids({&b}), s_Rendered);
    EXPECT_EQ(1u, registry.GetCameraCount());
}

// Setting a target texture moves a camera between the two lists, while the count covers both and
// stays 2.
TEST_F(CameraWalkTest, TargetTextureMovesTheCameraToTheOffscreenWalk)
{
    Camera& a = Make(-5.0f);
    Camera& b = Make(5.0f);
    RenderTexture* texture = static_cast<RenderTexture*>(
        ProduceObject(RenderTexture::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    texture->Reset();
    texture->AwakeAfterLoad(4);
    texture->SetWidth(256);
    texture->SetHeight(128);
    b.SetTargetTexture(texture);
    EXPECT_EQ(Ids({&b}), registry.GetOffscreenCameraIDs());
    EXPECT_EQ(Ids({&a}), registry.GetOnscreenCameraIDs());
    // The aspect now comes from the texture, 256 / 128 = 2, and no longer from the 1024 x 768
    // screen.
    EXPECT_FLOAT_EQ(2.0f, b.GetAspect());
    RenderFrame();
    // b has the higher depth, 5 against -5, yet renders first because the offscreen walk comes
    // first.
    EXPECT_EQ(Ids({&b, &a}), s_Rendered);
    EXPECT_EQ(2u, registry.GetCameraCount());
    // The camera lets go of the texture before it is destroyed, as the fixture destroys the camera
    // later.
    b.SetTargetTexture(nullptr);
    DestroyObjectImmediate(texture, 0);
}

// b is enabled but targets display 1. Neither the walk of display 0 nor the explicit one of
// display 1 renders it.
TEST_F(CameraWalkTest, SecondDisplayCamerasAreNotRendered)
{
    Camera& a = Make(0.0f);
    Camera& b = Make(1.0f);
    b.SetTargetDisplay(1);
    RenderFrame();
    RenderDisplayCameras(registry, 1);
    EXPECT_EQ(Ids({&a}), s_Rendered);
}

// Disabling the current camera b hands the role to a, the first one left onscreen; with a disabled
// too, the current camera is null.
TEST_F(CameraWalkTest, RemovingTheCurrentCameraPicksTheFirstOnscreenOrNone)
{
    Camera& a = Make(0.0f);
    Camera& b = Make(1.0f);
    registry.SetCurrentCamera(&b);
    b.SetEnabled(false);
    EXPECT_EQ(&a, registry.GetCurrentCamera());
    a.SetEnabled(false);
    EXPECT_EQ(nullptr, registry.GetCurrentCamera());
}

// b is destroyed while the walk is still on a, ahead of b's turn. The walk has to step over it and
// reach c; from then on the reference b must not be used.
TEST_F(CameraWalkTest, CameraDestroyedDuringTheWalkLeavesBothListsAndTheCount)
{
    Camera& a = Make(0.0f);
    Camera& b = Make(1.0f);
    Camera& c = Make(2.0f);
    const int32_t bID = b.GetInstanceID();
    GetCameraMessageHook() = [&](Camera& camera, const std::string& message)
    {
        if (&camera == &a && message == "OnPreRender")
            Destroy(b);
    };
    RenderFrame();
    EXPECT_EQ(Ids({&a, &c}), s_Rendered);
    EXPECT_EQ(Ids({&a, &c}), registry.GetOnscreenCameraIDs());
    EXPECT_TRUE(registry.GetOffscreenCameraIDs().empty());
    EXPECT_EQ(2u, registry.GetCameraCount());
    (void)bID;
}

TEST_F(CameraWalkTest, CountHoldsEnabledCamerasOfBothLists)
{
    Make(0.0f);
    Camera& b = Make(1.0f);
    EXPECT_EQ(2u, registry.GetCameraCount());
    EXPECT_EQ(2u, registry.GetAllCameras().size());
    b.SetEnabled(false);
    EXPECT_EQ(1u, registry.GetCameraCount());
}

// Follows the hooks in the order a shifted capture uses them: collect, reset the projection, set a
// shifted one, restore the viewport.
TEST_F(CameraWalkTest, ScreenshotHooksShiftTheRegisteredCamerasAndGiveThemTheirViewportBack)
{
    ScreenshotCameraHooks& hooks = GetScreenshotCameraHooks();
    ASSERT_NE(hooks.collectCameras, nullptr);
    Camera& camera = Make(0.0f);
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 1.0f));
    const Matrix4x4f computed = camera.GetProjectionMatrix();
    dynamic_array<ScreenshotCamera> cameras;
    hooks.collectCameras(cameras);
    ASSERT_EQ(1u, cameras.size());
    EXPECT_EQ(camera.GetInstanceID(), cameras[0].instanceID);
    EXPECT_FLOAT_EQ(0.5f, cameras[0].viewport[2]);

    float projection[16];
    bool orthographic = true;
    float pixelWidth = 0.0f, pixelHeight = 0.0f;
    ASSERT_TRUE(
        hooks.resetProjection(camera.GetInstanceID(), projection, orthographic, pixelWidth, pixelHeight));
    EXPECT_FALSE(orthographic);
    // Half of the 1024 wide screen is 512; the full height stays 768.
    EXPECT_FLOAT_EQ(512.0f, pixelWidth);
    EXPECT_FLOAT_EQ(768.0f, pixelHeight);
    EXPECT_FLOAT_EQ(computed.GetPtr()[8], projection[8]);
    projection[8] += 0.25f;
    hooks.setProjection(camera.GetInstanceID(), projection);
    EXPECT_FLOAT_EQ(computed.GetPtr()[8] + 0.25f, camera.GetProjectionMatrix().GetPtr()[8]);

    // Puts the viewport at full width first, so that the restore below has something to undo.
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    hooks.restoreViewport(camera.GetInstanceID(), cameras[0].viewport);
    EXPECT_FLOAT_EQ(0.5f, camera.GetNormalizedViewportRect().width);
    // Restoring also drops the shifted projection: element 8 is back at its value without the
    // added 0.25, and element 0 again matches the half-width viewport.
    EXPECT_FLOAT_EQ(computed.GetPtr()[8], camera.GetProjectionMatrix().GetPtr()[8]);
    EXPECT_FLOAT_EQ(computed.GetPtr()[0], camera.GetProjectionMatrix().GetPtr()[0]);
    // A camera that is gone is skipped.
    const int32_t gone = camera.GetInstanceID();
    // The ID was read beforehand, since the camera may not be touched after this.
    Destroy(camera);
    EXPECT_FALSE(hooks.resetProjection(gone, projection, orthographic, pixelWidth, pixelHeight));
}

// The list changes during its own walk: the first call takes out nc and adds nd. Both nodes carry
// c, so a visit to either would put c among the called behaviours.
TEST_F(CameraWalkTest, OnRenderObjectSkipsJoinersAndLeavers)
{
    Camera& a = Make();
    Camera& b = Make();
    Camera& c = Make();
    BehaviourListNode na(&a), nb(&b), nc(&c), nd(&c);
    BehaviourList& list = registry.GetOnRenderObjectBehaviours();
    list.push_back(na);
    list.push_back(nb);
    list.push_back(nc);
    // Static because the call below is a lambda without captures; cleared by hand since statics
    // survive a repeated run.
    static std::vector<Behaviour*> s_Called;
    static BehaviourListNode* s_Leaver;
    static BehaviourListNode* s_Joiner;
    s_Called.clear();
    s_Leaver = &nc;
    s_Joiner = &nd;
    registry.SetRenderObjectCall(
        [](Behaviour& behaviour)
        {
            s_Called.push_back(&behaviour);
            if (s_Called.size() == 1)
            {
                s_Leaver->RemoveFromList();
                GetCameraRenderRegistry().GetOnRenderObjectBehaviours().push_back(*s_Joiner);
            }
        });
    registry.InvokeOnRenderObject();
    EXPECT_EQ((std::vector<Behaviour*>{&a, &b}), s_Called);
    // a, b and the joiner: nd is in the list although this round did not call it.
    EXPECT_EQ(3u, list.size_slow());
    registry.SetRenderObjectCall(nullptr);
    // The nodes live on this stack frame, so the list has to be emptied before they are destroyed.
    list.clear();
    // The nodes go with this test: the call's statics keep none of them.
    s_Leaver = nullptr;
    s_Joiner = nullptr;
}

// The registry already holds one entry at queue 3000. late joins the same queue and lands behind
// it, while early at 1000 goes to the front although it was registered last.
TEST_F(CameraWalkTest, RenderablesAreOrderedByQueueWithTheHaloManagerAt3000)
{
    // Empty overrides are enough, as the test compares addresses and queues and draws nothing.
    struct Nothing : Renderable
    {
        void AddRenderNodes(RenderNodeQueue&, int) override {}
        void Render(Camera&) override {}
    } early, late;
    registry.RegisterRenderable(&late, 3000);
    registry.RegisterRenderable(&early, 1000);
    std::vector<std::pair<int32_t, Renderable*>> entries(registry.GetRenderables().begin(),
                                                         registry.GetRenderables().end());
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ(&early, entries[0].second);
    EXPECT_EQ(3000, entries[1].first);
    EXPECT_EQ(&late, entries[2].second);
    // Both renderables are locals, so the registry must drop them before the test returns.
    registry.UnregisterRenderable(&late);
    registry.UnregisterRenderable(&early);
    EXPECT_EQ(1u, registry.GetRenderables().size());
}

// Checks call order on one list and the capacity on another, then empties what it added, since
// both lists are process-wide.
TEST(GlobalCallbacksTest, CameraListsRunInRegistrationOrderAndKeep64)
{
    // Captureless callbacks write here; a run of this test starts it empty.
    static std::vector<int> s_Order;
    s_Order.clear();
    GlobalCallbacks::CullingFinishedList& list = GetGlobalCallbacks().cullingFinished;
    // Entries registered before (the renderer scene's) are not run here.
    const size_t first = list.size();
    list.Register([](CullResults&) { s_Order.push_back(1); });
    list.Register([](CullResults&) { s_Order.push_back(2); });
    CullResults results;
    for (size_t i = first; i < list.size(); ++i)
        list[i](results);
    EXPECT_EQ((std::vector<int>{1, 2}), s_Order);

    GlobalCallbacks::CameraList& full = GetGlobalCallbacks().beginScriptedCameraRender;
    // One lambda object converts to the same function pointer on each use. The list therefore
    // takes duplicates here, and Unregister with that pointer can take them out one by one.
    auto fill = [](Camera&) {};
    {
        LogCapture log;
        // One more than fits: the 65th registration logs the error and leaves the size at 64.
        for (int i = 0; i < 65; ++i)
            full.Register(fill);
        log.Expect("Callback registration failed. Increase kMaxCallback.");
    }
    EXPECT_EQ(64u, full.size());
    for (int i = 0; i < 64; ++i)
        full.Unregister(fill);
    // The two lambdas have no names to unregister by, so their pointers are read back from the
    // list. Index first is used again because the next entry moves down into it.
    while (list.size() > first)
        list.Unregister(list[first]);
}
} // namespace
