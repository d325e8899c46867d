/*
 * Runs whole canvases against a recording device, from the rebuild of their buffers to the
 * submission or drawing of their batches. World canvases hand their batches to the scene's list of
 * intermediate renderers, camera canvases to their camera's list, and overlay canvases draw
 * directly; the tests call the player loop hooks and then look at these lists or at the recorded
 * calls. UpdateBatches comes before the render hooks, and WaitForCanvasBatches before a look at
 * the batch data. The scene's list and the callback lists are global, so tests compare with an
 * earlier count and take out what they added.
 */
#include <vector>

#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/UI/Canvas/CanvasBatching.h"
#include "Runtime/UI/Canvas/CanvasDrawing.h"
#include "Runtime/UI/Canvas/CanvasRenderer.h"
#include "Runtime/UI/tests/UITestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

using namespace UI;

namespace
{
// The layer fills the upper 16 bits and the order the lower 16, each raised by 32768 so that
// negative values compare correctly as unsigned: layer -1 becomes 32767, just below the 32768 of
// layer 0. The layer decides first, and the order decides within a layer.
TEST(CanvasSortingValueTest, LayerAndOrderEachOffsetBy32768)
{
    const struct
    {
        int layer;
        int order;
        uint32_t upper;
        uint32_t lower;
    } cases[] = {
        {0, -1, 32768, 32767},
        {0, 1, 32768, 32769},
        {-1, 0, 32767, 32768},
        {0, 0, 32768, 32768},
    };
    for (const auto& c : cases)
    {
        const uint32_t value = CanvasSortingValue(c.layer, c.order);
        EXPECT_EQ(c.upper, value >> 16) << c.layer << " " << c.order;
        EXPECT_EQ(c.lower, value & 0xFFFFu) << c.layer << " " << c.order;
    }
}

// The recording device and a job queue, made before the fixture's objects and
// gone after them, so that the canvases release their buffers on the device.
struct DeviceAndJobs
{
    DeviceAndJobs() : scoped(&device), ownQueue(!JobQueueExists())
    {
        if (ownQueue)
            CreateJobQueue("Orvex Job System", "Worker Thread", 3);
    }
    ~DeviceAndJobs()
    {
        if (ownQueue)
            DestroyJobQueue();
    }
    // Declared before scoped, which takes its address: members are built in this order and
    // destroyed in reverse, so the device outlives its time as the current one.
    RecordingGfxDevice device;
    ScopedGfxDevice scoped;
    bool ownQueue;
};

// The order of the bases matters. C++ builds them from left to right and destroys them from right
// to left, so with UIFixture first the device and the queue would be gone before the canvases.
class CanvasDrawingTest : public DeviceAndJobs, public UIFixture
{
public:
    CanvasDrawingTest()
        : shader(static_cast<Shader*>(
              AllocateInstanceID(ProduceObjectOfClass<Shader>(kMemBaseObject, kCreationModeRegister)))),
          material(Material::CreateMaterial(*shader, 0))
    {
    }
    ~CanvasDrawingTest() override
    {
        // The submitted renderers go first, as they refer to the canvas material. The meshes
        // follow, then the material, and the shader it was made from last.
        GetRendererScene().GetIntermediateRenderers().Clear();
        for (Camera* camera : cameras)
            camera->GetIntermediateRenderers().Clear();
        for (Mesh* mesh : meshes)
            DestroyAndFreeObject(mesh);
        DestroyAndFreeObject(material);
        DestroyAndFreeObject(shader);
    }

    // A unit quad of 4 vertices and 6 indices at (x, y).
    Mesh& Quad(float x, float y)
    {
        Mesh* mesh = static_cast<Mesh*>(
            AllocateInstanceID(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister)));
        meshes.push_back(mesh);
        // The sides are 10 long, so quads at x 0 and 20 stay apart and can share a batch, while
        // two at the same place overlap.
        const Vector3f positions[4] = {Vector3f(x, y, 0), Vector3f(x + 10, y, 0), Vector3f(x + 10, y + 10, 0),
                                       Vector3f(x, y + 10, 0)};
        mesh->SetVertices(positions, 4);
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit));
        mesh->RecalculateBounds();
        return *mesh;
    }
    CanvasRenderer& Image(const char* name, GameObject& parent, float x, float y)
    {
        GameObject& object = Make(name, &parent, {"CanvasRenderer"});
        CanvasRenderer& renderer =
            *DynamicCastToCanvasRenderer(object.FindComponentByExactClassID(CanvasRenderer::kClassID));
        renderer.SetMesh(&Quad(x, y));
        // The count makes room for the material that is then set in slot 0.
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(material, 0);
        return renderer;
    }
    Canvas& Root(const char* name, int mode)
    {
        Canvas& canvas = MakeCanvas(name, nullptr, mode);
        return canvas;
    }
    Camera& OwnCamera(const char* name)
    {
        Camera& camera = MakeCamera(name);
        cameras.push_back(&camera);
        return camera;
    }
    static size_t SceneCount() { return GetRendererScene().GetIntermediateRenderers().size(); }
    static CanvasBatchIntermediateRenderer& SceneRenderer(size_t i)
    {
        // The cast is unchecked, so the index has to name a renderer that a canvas submitted;
        // tests use those from the count they took before the hook ran.
        return *static_cast<CanvasBatchIntermediateRenderer*>(
            GetRendererScene().GetIntermediateRenderers().nodes[i].renderer);
    }

    Shader* shader;
    Material* material;
    std::vector<Mesh*> meshes;
    std::vector<Camera*> cameras;
};

TEST_F(CanvasDrawingTest, TheRebuildGrowsTheBuffersAndFillsThemOnTheGeometryJob)
{
    Canvas& canvas = Root("Canvas", kWorldSpace);
    Image("A", canvas.GetGameObject(), 0, 0);
    Image("B", canvas.GetGameObject(), 20, 0);
    device.ClearCalls();

    canvas.UpdateBatches();
    // The fill runs on a geometry job, so the buffers and the batch data are settled only after
    // this wait.
    WaitForCanvasBatches(canvas.GetBatchData());

    const CanvasBatchData& data = canvas.GetBatchData();
    ASSERT_NE(nullptr, data.vertexBuffer);
    ASSERT_NE(nullptr, data.indexBuffer);
    // Two quads give 8 vertices, and 12 indices of 2 bytes. They lie apart and share a material,
    // hence the single batch.
    EXPECT_EQ(8u * kCanvasVertexStride, data.vertexBuffer->size);
    EXPECT_EQ(12u * 2u, data.indexBuffer->size);
    EXPECT_EQ(1, device.Count("ScheduleGeometryJobs"));
    EXPECT_EQ(1, device.Count("GetVertexDeclaration"));
    EXPECT_TRUE(data.scratch->records.empty()) << "the fill consumed the draw records";
    EXPECT_EQ(0u, data.geometryJob);
    EXPECT_EQ(1, data.batchCount);

    // Same totals: the buffers are kept as they are.
    device.ClearCalls();
    // Without a raised flag the second update would have no rebuild to do, and the counts of 0
    // below would say nothing about the buffers being kept.
    canvas.RaiseBatchFlags(kCanvasBatchRebuild);
    canvas.UpdateBatches();
    WaitForCanvasBatches(canvas.GetBatchData());
    EXPECT_EQ(0, device.Count("UpdateBuffer"));
    EXPECT_EQ(0, device.Count("CreateVertexBuffer"));

    canvas.ReleaseBatchData();
    EXPECT_EQ(2, device.Count("DeleteBuffer"));
    EXPECT_EQ(nullptr, canvas.GetBatchData().vertexBuffer);
}

TEST_F(CanvasDrawingTest, AWorldCanvasGoesToTheSceneWithItsSortingValueAndRanges)
{
    Canvas& canvas = Root("Canvas", kWorldSpace);
    canvas.SetSortingOrder(-1);
    Image("A", canvas.GetGameObject(), 0, 0);
    Image("B", canvas.GetGameObject(), 20, 0);
    canvas.UpdateBatches();
    // The scene's list is shared, so the test counts from what is already there.
    const size_t before = SceneCount();

    GetPlayerLoopHooks().CanvasWorldSpaceRender();

    ASSERT_EQ(before + 1, SceneCount());
    CanvasBatchIntermediateRenderer& renderer = SceneRenderer(before);
    // The canvas has layer 0 and order -1, so the halves of the key are 32768 and 32767. Both
    // images share one draw range, of 2 * 6 indices and 2 * 4 vertices.
    EXPECT_EQ(32768u, renderer.m_SortingKey >> 16);
    EXPECT_EQ(32767u, renderer.m_SortingKey & 0xFFFFu);
    EXPECT_EQ(1, renderer.GetExtraSortKey()) << "the first draw number";
    EXPECT_EQ(material->GetInstanceID(), renderer.GetMaterial(0).GetInstanceID());
    ASSERT_EQ(1u, renderer.GetDrawRanges().size());
    EXPECT_EQ(12, renderer.GetDrawRanges()[0].range.indexCount);
    EXPECT_EQ(8, renderer.GetDrawRanges()[0].range.vertexCount);
}

TEST_F(CanvasDrawingTest, AnEmptyCanvasSubmitsNothing)
{
    Canvas& canvas = Root("Canvas", kWorldSpace);
    canvas.UpdateBatches();
    const size_t before = SceneCount();
    GetPlayerLoopHooks().CanvasWorldSpaceRender();
    EXPECT_EQ(before, SceneCount());
}

TEST_F(CanvasDrawingTest, ADisabledCamerasCanvasIsSubmittedOnlyWhenItRendersOnDemand)
{
    Camera& camera = OwnCamera("Camera");
    Canvas& canvas = Root("Canvas", kScreenSpaceCamera);
    canvas.SetCamera(&camera);
    Image("A", canvas.GetGameObject(), 0, 0);
    ASSERT_EQ(kScreenSpaceCamera, canvas.GetRenderMode());
    canvas.UpdateBatches();

    GetPlayerLoopHooks().CanvasCameraSpaceRender();
    EXPECT_EQ(1u, camera.GetIntermediateRenderers().size()) << "an enabled camera gets its canvas";
    // Emptied so that the next count shows just what the hook adds for the disabled camera.
    camera.GetIntermediateRenderers().Clear();

    camera.SetEnabled(false);
    GetPlayerLoopHooks().CanvasCameraSpaceRender();
    EXPECT_EQ(0u, camera.GetIntermediateRenderers().size());

    // The on-demand render places, batches and submits before it culls; the
    // render clears the camera's list when it ends, so its submission is seen
    // from a single-camera callback that runs after the canvas's.
    static size_t s_Submitted;
    s_Submitted = 0;
    struct Probe
    {
        static void Count(Camera& target) { s_Submitted = target.GetIntermediateRenderers().size(); }
    };
    GetSingleCameraRenderCallbacks().Register(&Probe::Count);
    camera.Render(0, nullptr, nullptr);
    // The callback list is global and outlives the test, so the probe must not stay in it.
    GetSingleCameraRenderCallbacks().Unregister(&Probe::Count);
    EXPECT_EQ(1u, s_Submitted);
}

TEST_F(CanvasDrawingTest, ANestedBatchSubmitsTheNestedCanvasInPlace)
{
    Canvas& canvas = Root("Canvas", kWorldSpace);
    Image("A", canvas.GetGameObject(), 0, 0);
    GameObject& nestedObject = Make("Nested", &canvas.GetGameObject(), {"Canvas"});
    // The three images lie at the same place, so the nested canvas has to be drawn between the
    // parent's two. The draw numbers run on through it: 1 and 3 are the parent's, 2 the nested
    // canvas's.
    Image("Inner", nestedObject, 0, 0);
    Image("C", canvas.GetGameObject(), 0, 0);
    canvas.UpdateBatches();
    const size_t before = SceneCount();

    GetPlayerLoopHooks().CanvasWorldSpaceRender();

    // The parent's first image, the nested canvas's, then the parent's last.
    ASSERT_EQ(before + 3, SceneCount());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<int32_t>(i + 1), SceneRenderer(before + i).GetExtraSortKey());
}

TEST_F(CanvasDrawingTest, OverlayCanvasesDrawOnTheirDisplayWithZTestAlways)
{
    Canvas& canvas = Root("Canvas", kScreenSpaceOverlay);
    Image("A", canvas.GetGameObject(), 0, 0);
    canvas.UpdateBatches();
    device.ClearCalls();

    GetPlayerLoopHooks().CanvasOverlayRender(1);
    EXPECT_EQ(0, device.Count("DrawBuffers")) << "display 1 has no canvas";
    EXPECT_EQ(1, device.Count("SetViewport"));

    // The test shader has no pass that applies, so nothing is drawn here.
    GetPlayerLoopHooks().CanvasOverlayRender(0);
    // The z test mode is looked up among the global shader properties, where the hook leaves it.
    // The index is asserted before it is used to read the value.
    const ShaderPropertySheet& globals = GlobalPassContext().properties;
    const int index =
        globals.FindIndex(kShaderPropFloat, FastPropertyName::LookupOrRegister("orvex_GUIZTestMode"));
    ASSERT_GE(index, 0);
    EXPECT_EQ(kCanvasZTestAlways, globals.GetFloatAt(index));
}

TEST_F(CanvasDrawingTest, TheSixHooksAndTheCallbacksAreInstalled)
{
    const PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    EXPECT_NE(nullptr, hooks.CanvasUpdateAll);
    EXPECT_NE(nullptr, hooks.CanvasCameraSpaceUpdate);
    EXPECT_NE(nullptr, hooks.CanvasWillRender);
    EXPECT_NE(nullptr, hooks.CanvasWorldSpaceRender);
    EXPECT_NE(nullptr, hooks.CanvasCameraSpaceRender);
    EXPECT_NE(nullptr, hooks.CanvasOverlayRender);
    EXPECT_TRUE(GetGfxDeviceMeshCacheCallbacks().Contains(&ReleaseAllCanvasBatchData));
    // Exactly one callback is expected, so a test that leaves its own registered makes this one
    // fail.
    EXPECT_EQ(1u, GetSingleCameraRenderCallbacks().size());
}

void NoCameraCallback(Camera&) {}

TEST_F(CanvasDrawingTest, TheSixtyFifthCameraCallbackIsRefused)
{
    FixedCallbackList<SingleCameraRenderCallback>& callbacks = GetSingleCameraRenderCallbacks();
    const size_t before = callbacks.size();
    // The same function is registered until the list is full, however many entries it had before;
    // duplicates are accepted. The next registration has to return false and log the message,
    // which is announced to the capture before the call.
    while (callbacks.size() < FixedCallbackList<SingleCameraRenderCallback>::kMaxCallback)
        callbacks.Register(&NoCameraCallback);
    {
        LogCapture log;
        log.Expect("Callback registration failed. Increase kMaxCallback.");
        EXPECT_FALSE(callbacks.Register(&NoCameraCallback));
    }
    // Runs until no copy is left, which leaves the earlier entries in place.
    while (callbacks.Contains(&NoCameraCallback))
        callbacks.Unregister(&NoCameraCallback);
    EXPECT_EQ(before, callbacks.size());
}

TEST_F(CanvasDrawingTest, ReleasingEveryCanvasFreesTheirBuffers)
{
    Canvas& first = Root("First", kWorldSpace);
    Image("A", first.GetGameObject(), 0, 0);
    Canvas& second = Root("Second", kScreenSpaceOverlay);
    Image("B", second.GetGameObject(), 0, 0);
    first.UpdateBatches();
    second.UpdateBatches();
    WaitForCanvasBatches(first.GetBatchData());
    WaitForCanvasBatches(second.GetBatchData());
    // Makes sure there was a buffer to release, as the null checks below would otherwise pass
    // without one.
    ASSERT_NE(nullptr, first.GetBatchData().vertexBuffer);

    ReleaseAllCanvasBatchData();

    EXPECT_EQ(nullptr, first.GetBatchData().vertexBuffer);
    EXPECT_EQ(nullptr, second.GetBatchData().indexBuffer);
    // The flag makes the next update gather the elements again and rebuild, which a canvas needs
    // once its batch data is gone.
    EXPECT_TRUE(first.GetBatchSource().IsRaised(kCanvasBatchRebuildAndRegather));
}
} // namespace
