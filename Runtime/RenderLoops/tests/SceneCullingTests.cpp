// The end of camera culling: callback order, "OnWillRenderObject" under the
// scene's removal hold, dirty renderers refreshed into their records, and the
// same visible array whatever the number of job workers.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraCulling.h"
#include "Runtime/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Lighting/Culling/ShadowCasterCulling.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Textures/tests/RenderTextureTestSupport.h"

namespace
{
// The registered culling callbacks are free functions with no context argument, so what they saw
// is kept in one file-level record. SetUp assigns a fresh one, so no test starts with an earlier
// test's calls.
struct CallbackRecord
{
    std::vector<std::string> calls;
    size_t visibleAtCullingFinished = 0;
    size_t meshRenderers = 0;
};
CallbackRecord s_Record;

void RecordCullingFinished(CullResults& results)
{
    s_Record.calls.push_back("culled");
    // The count is taken inside the callback and not after the cull, which shows that the index
    // list is already filled when culling is reported as finished.
    s_Record.visibleAtCullingFinished = results.visibleIndices[kDynamicRenderers].size();
}
void RecordMeshRenderers(BaseRenderer* const* renderers, size_t count, Camera&)
{
    s_Record.calls.push_back("mesh");
    s_Record.meshRenderers = count;
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(kRendererMesh, renderers[i]->GetRendererType());
}
void RecordSkinnedRenderers(BaseRenderer* const*, size_t, Camera&)
{
    // Registered in the hope of no call: no test scene here holds a skinned renderer, so a
    // "skinned" entry would mean that a type without visible renderers was called.
    s_Record.calls.push_back("skinned");
}

// The place of quad i of a grid 40 quads wide, centred on the view axis.
Vector3f GridPosition(int i, float z)
{
    // Integer division gives the row and the remainder gives the column. Quad 85 is in row 2,
    // column 5, at (-15, -13, z). With 1200 quads there are 30 rows, so x runs from -20 to 19 and
    // y from -15 to 14.
    const int row = i / 40;
    return Vector3f(float(i % 40) - 20.0f, float(row) - 15.0f, z);
}

// Quads in front of a camera at the origin looking down +z.
class SceneCullingTest : public RenderTextureTest
{
protected:
    void SetUp() override
    {
        RenderTextureTest::SetUp();
        SetScreenManager(new FixedScreen(640, 480));
        s_Record = CallbackRecord();
        m_Mesh = static_cast<Mesh*>(ProduceObject(Mesh::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Mesh->Reset();
        const Vector3f positions[4] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, -0.5f, 0),
                                       Vector3f(0.5f, 0.5f, 0), Vector3f(-0.5f, 0.5f, 0)};
        m_Mesh->SetVertices(positions, 4);
        // Both triangles share the diagonal from corner 0 to corner 2 and run clockwise for a
        // viewer looking down +z, with x to the right and y up.
        const uint16_t indices[6] = {0, 2, 1, 0, 3, 2};
        m_Mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit);
        // The corners lie evenly around the origin, so the bounds are centred on it and an
        // unrotated quad's world box is centred on its transform position. The tests that compare
        // the box centre's y with the position's y depend on this.
        m_Mesh->RecalculateBounds();
        GameObject& object = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        m_Objects.push_back(&object);
        // Components sit in the order of the names passed to CreateGameObject: the Transform is at
        // 0 and the Camera at 1.
        m_Camera = static_cast<Camera*>(&object.GetComponentAtIndex(1));
        // The tests place quads at depths from 10 to 60, so this far plane leaves all of them in
        // front of it.
        m_Camera->SetFar(200.0f);
    }
    void TearDown() override
    {
        // The hooks set by the tests capture locals of the test body by reference. Those locals
        // are gone by now, so the hook is cleared before anything is destroyed.
        GetWillRenderObjectHook() = nullptr;
        // Every pointer left in the list is destroyed here. A test that destroys an object itself
        // must first erase its pointer from m_Objects, or the object would be destroyed twice.
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object, 0);
        // The mesh goes after the game objects, since the filter of each quad was given this one
        // shared mesh.
        DestroyObjectImmediate(m_Mesh, 0);
        // Removals a cull left pending (the frame's end would apply them)
        // leave with the test.
        if (RendererScene* scene = GetRendererScenePtr())
            scene->ApplyPendingRemovals();
        SetScreenManager(nullptr);
        RenderTextureTest::TearDown();
    }
    // A quad whose game object hears "OnWillRenderObject" unless told not to.
    MeshRenderer& AddQuad(const Vector3f& position, bool hearsWillRenderObject = true)
    {
        GameObject& object = CreateGameObject("Quad", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_Objects.push_back(&object);
        object.GetTransform().SetPosition(position);
        static_cast<MeshFilter&>(object.GetComponentAtIndex(1)).SetSharedMesh(m_Mesh);
        if (hearsWillRenderObject)
            WillRenderObjectReceiver::AddTo(object);
        return *static_cast<MeshRenderer*>(&object.GetComponentAtIndex(2));
    }
    // Starts the cull and then waits for its jobs, so the visible nodes can be read as soon as
    // this returns. The pre-render test calls the camera's Cull directly because it needs the jobs
    // left unwaited.
    void Cull(CullResults& results)
    {
        m_Camera->Cull(results);
        SyncCullResults(results);
    }

    Camera* m_Camera = nullptr;
    Mesh* m_Mesh = nullptr;
    // Game objects that TearDown still has to destroy, the camera's included.
    std::vector<GameObject*> m_Objects;
};
} // namespace

TEST_F(SceneCullingTest, CallbacksRunAfterTheRenderersAreCulledAndOnlyForTypesWithVisibleRenderers)
{
    for (int i = 0; i < 3; ++i)
        AddQuad(Vector3f(float(i), 0.0f, 10.0f));
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.cullingFinished.Register(&RecordCullingFinished);
    callbacks.rendererType[kRendererMesh].Register(&RecordMeshRenderers);
    callbacks.rendererType[kRendererSkinnedMesh].Register(&RecordSkinnedRenderers);
    CullResults results;
    Cull(results);
    // The callback lists are global and outlive the test, so each function is taken off again
    // before the results are checked.
    callbacks.rendererType[kRendererSkinnedMesh].Unregister(&RecordSkinnedRenderers);
    callbacks.rendererType[kRendererMesh].Unregister(&RecordMeshRenderers);
    callbacks.cullingFinished.Unregister(&RecordCullingFinished);
    // Comparing the whole vector checks order and number at once: culling finishes first, and the
    // three quads arrive in a single "mesh" call and not in one call each.
    EXPECT_EQ((std::vector<std::string>{"culled", "mesh"}), s_Record.calls);
    EXPECT_EQ(3u, s_Record.visibleAtCullingFinished);
    EXPECT_EQ(3u, s_Record.meshRenderers);
    EXPECT_EQ(3u, results.visibleNodes.size());
}

TEST_F(SceneCullingTest, WillRenderObjectReachesRenderersInListOrderWhileTheSceneHoldsRemovals)
{
    std::vector<MeshRenderer*> quads;
    for (int i = 0; i < 5; ++i)
        quads.push_back(&AddQuad(Vector3f(float(i) - 2.0f, 0.0f, 10.0f)));
    std::vector<Renderer*> order;
    GetWillRenderObjectHook() = [&](Renderer& renderer)
    {
        // Checked from within the message, the moment at which a script could remove a renderer
        // from the scene.
        EXPECT_TRUE(GetRendererScene().AreRemovalsPrevented());
        order.push_back(&renderer);
    };
    CullResults results;
    Cull(results);
    // The hold must be gone once the cull has been waited for, or later removals would stay
    // blocked.
    EXPECT_FALSE(GetRendererScene().AreRemovalsPrevented());
    // Both sizes are asserted, not just expected, because the loop below indexes the two arrays
    // together.
    ASSERT_EQ(5u, order.size());
    ASSERT_EQ(5u, results.visibleNodes.size());
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(static_cast<BaseRenderer*>(order[i]), results.visibleNodes[i].renderer) << i;
}

TEST_F(SceneCullingTest, WillRenderObjectGoesOnlyToRenderersWhoseGameObjectHearsIt)
{
    const bool hears[] = {true, false, true, false};
    std::vector<MeshRenderer*> quads;
    for (size_t i = 0; i < std::size(hears); ++i)
        quads.push_back(&AddQuad(Vector3f(float(i) - 1.5f, 0.0f, 10.0f), hears[i]));
    std::set<Renderer*> heard;
    // A set is enough here, since this test asks who heard the message and not in which order; the
    // test before it covers order.
    GetWillRenderObjectHook() = [&](Renderer& renderer) { heard.insert(&renderer); };
    // Who was listed for the message and who heard it; every quad is drawn.
    auto cull = [&]
    {
        heard.clear();
        CullResults results;
        Cull(results);
        EXPECT_EQ(std::size(hears), results.visibleNodes.size());
        std::set<Renderer*> listed;
        // The entries are indices into the dynamic renderers' source nodes, not into visibleNodes,
        // so the renderer is looked up through the source array. The downcast holds because the
        // scene under test contains nothing but mesh renderers.
        for (int32_t index : results.willRenderIndices)
            listed.insert(
                static_cast<MeshRenderer*>(results.sources[kDynamicRenderers].nodes[index].renderer));
        EXPECT_EQ(listed, heard);
        return listed;
    };
    EXPECT_EQ((std::set<Renderer*>{quads[0], quads[2]}), cull());

    // The receiver leaves one game object and joins another: the next cull
    // follows at once.
    GameObject& first = quads[0]->GetGameObject();
    // Destroys the receiver component alone; the quad and its renderer stay, so the next cull must
    // still find four visible quads while the message moves from quad 0 to quad 1.
    DestroyObjectImmediate(first.FindComponentByExactClassID(WillRenderObjectReceiver::kClassID), 0);
    WillRenderObjectReceiver::AddTo(quads[1]->GetGameObject());
    EXPECT_EQ((std::set<Renderer*>{quads[1], quads[2]}), cull());
}

TEST_F(SceneCullingTest, ARendererWithEitherDirtyFlagIsRefreshedIntoItsRecord)
{
    // Pass 0 leaves just m_TransformDirty set, and pass 1 ends with both flags set. The flag
    // number is printed with a failure to tell the passes apart.
    for (int flag = 0; flag < 2; ++flag)
    {
        MeshRenderer& quad = AddQuad(Vector3f(0.0f, 0.0f, 10.0f));
        // Moved after culling read it: its record must carry the new place.
        GetWillRenderObjectHook() = [&](Renderer& renderer)
        {
            if (&renderer != &quad)
                return;
            renderer.GetGameObject().GetTransform().SetPosition(Vector3f(0.0f, 1.0f, 10.0f));
            // The flags are written after SetPosition, so they hold this pass's values whatever
            // the move itself did to them.
            renderer.m_TransformDirty = flag == 0;
            renderer.m_BoundsDirty = flag == 1;
            if (flag == 1)
                renderer.m_TransformDirty = true;
        };
        CullResults results;
        Cull(results);
        // The hook refers to this pass's quad, which is destroyed at the end of the loop body.
        GetWillRenderObjectHook() = nullptr;
        bool found = false;
        for (const VisibleNode& node : results.visibleNodes)
            if (node.renderer == &quad)
            {
                found = true;
                // The quad was culled at y 0 and moved to y 1 in its message, so 1 in both the
                // matrix and the box proves that the record was refreshed after the message ran.
                EXPECT_FLOAT_EQ(1.0f, node.transformInfo.worldMatrix.GetPosition().y) << flag;
                EXPECT_FLOAT_EQ(1.0f, node.transformInfo.worldAABB.GetCenter().y) << flag;
            }
        EXPECT_TRUE(found) << flag;
        // The refresh has to clear the flags as well.
        EXPECT_FALSE(quad.m_TransformDirty) << flag;
        EXPECT_FALSE(quad.m_BoundsDirty) << flag;
        GameObject* object = &quad.GetGameObject();
        // The pointer leaves the list before the object is destroyed, so TearDown does not destroy
        // it again. It also keeps the second pass from seeing the first pass's quad.
        std::erase(m_Objects, object);
        DestroyObjectImmediate(object, 0);
    }
}

TEST_F(SceneCullingTest, TheVisibleArrayIsTheSameWithOneAndEightWorkers)
{
    // The test creates and destroys a queue with its own number of workers, so it cannot run
    // beside a queue that something else owns.
    if (JobQueueExists())
        GTEST_SKIP() << "a job queue runs already";
    // Enough visible renderers for several job ranges.
    for (int i = 0; i < 1200; ++i)
        AddQuad(GridPosition(i, i % 3 == 0 ? 60.0f : 40.0f));
    // Culls the same scene with the given number of workers and returns each visible renderer with
    // its fade, in array order. The quads live across both calls, so the pointers can be compared
    // between runs.
    auto visible = [&](int workers)
    {
        if (workers > 0)
            CreateJobQueue("Scene Culling Test Jobs", "Scene Culling Worker", workers);
        std::vector<std::pair<BaseRenderer*, float>> out;
        {
            // The results are confined to this block so that they are gone before the job queue is
            // destroyed.
            CullResults results;
            Cull(results);
            for (const VisibleNode& node : results.visibleNodes)
                out.emplace_back(node.renderer, node.lodFade);
        }
        if (workers > 0)
            DestroyJobQueue();
        return out;
    };
    const std::vector<std::pair<BaseRenderer*, float>> single = visible(1);
    // Guards against two short or empty arrays comparing equal without the work having been split.
    EXPECT_GT(single.size(), 1000u);
    EXPECT_EQ(single, visible(8));
}

TEST_F(SceneCullingTest, RenderersRemovedOrMovedByTheirMessagesAreDroppedOrRefreshedAcrossJobRanges)
{
    if (JobQueueExists())
        GTEST_SKIP() << "a job queue runs already";
    for (int i = 0; i < 1200; ++i)
        AddQuad(GridPosition(i, 40.0f));
    CreateJobQueue("Scene Culling Test Jobs", "Scene Culling Worker", 8);
    CullResults results;
    // The first cull runs without a hook and serves as the reference: it gives the visible order
    // and the heights before anything is disabled or moved.
    Cull(results);
    std::vector<BaseRenderer*> order;
    std::vector<float> heights;
    for (const VisibleNode& node : results.visibleNodes)
    {
        order.push_back(node.renderer);
        heights.push_back(node.transformInfo.worldMatrix.GetPosition().y);
    }
    ASSERT_GT(order.size(), 1000u);

    // Culled again into the same results: some renderers disable themselves
    // in their message, some move (and so are dirty).
    std::vector<BaseRenderer*> disabled;
    std::vector<BaseRenderer*> moved;
    // Positions 7, 57, 107 and so on disable themselves, and positions 3, 40, 77 and so on move.
    // The steps differ so that both kinds are scattered over the whole list and fall into
    // different job ranges.
    for (size_t i = 0; i < order.size(); ++i)
        if (i % 50 == 7)
            disabled.push_back(order[i]);
        else if (i % 37 == 3)
            moved.push_back(order[i]);
    auto listed = [](const std::vector<BaseRenderer*>& list, const BaseRenderer* renderer)
    { return std::find(list.begin(), list.end(), renderer) != list.end(); };
    GetWillRenderObjectHook() = [&](Renderer& renderer)
    {
        if (listed(disabled, &renderer))
            renderer.SetEnabled(false);
        else if (listed(moved, &renderer))
        {
            Transform& transform = renderer.GetGameObject().GetTransform();
            transform.SetPosition(transform.GetPosition() + Vector3f(0.0f, 0.25f, 0.0f));
            // Marks the cached transform as out of date, so that the cull has to refresh the
            // record after the messages.
            renderer.m_TransformDirty = true;
        }
    };
    Cull(results);
    GetWillRenderObjectHook() = nullptr;
    DestroyJobQueue();
    // The frame ends: the scene lets go of the disabled renderers' nodes.
    GetRendererScene().EndOfFrameVisibility();

    // Two positions advance at different speeds: i walks the first cull's order, while next walks
    // the new visible nodes and stands still for a disabled renderer. After position 7 is skipped,
    // order[8] is compared with visibleNodes[7].
    size_t next = 0;
    for (size_t i = 0; i < order.size(); ++i)
    {
        if (listed(disabled, order[i]))
            continue;
        ASSERT_LT(next, results.visibleNodes.size());
        const VisibleNode& node = results.visibleNodes[next++];
        EXPECT_EQ(order[i], node.renderer) << i;
        const float lift = listed(moved, order[i]) ? 0.25f : 0.0f;
        EXPECT_FLOAT_EQ(heights[i] + lift, node.transformInfo.worldMatrix.GetPosition().y) << i;
        EXPECT_FLOAT_EQ(heights[i] + lift, node.transformInfo.worldAABB.GetCenter().y) << i;
    }
    // Catches leftover nodes at the end of the array, which the loop above would not reach.
    EXPECT_EQ(next, results.visibleNodes.size());
    for (BaseRenderer* renderer : moved)
        EXPECT_FALSE(renderer->m_TransformDirty || renderer->m_BoundsDirty);
}

namespace
{
// What the first quad's became-visible handler does to the others: it runs in
// the after-culling callbacks, while the visible-list jobs still read the
// scene's nodes and their renderers.
struct BecameVisibleAction
{
    // In the destroying case these pointers dangle once the handler has run; after that they may
    // be compared but not dereferenced.
    std::vector<MeshRenderer*> targets;
    bool destroy = false;
    // Makes the handler act once, so that a repeated event cannot touch targets that are already
    // destroyed.
    bool done = false;
};

void SwitchOffTargets(void* userData, Object*, int eventKind)
{
    // The user data is the address of a local in the test, so the callback must be removed before
    // that local goes out of scope.
    BecameVisibleAction& action = *static_cast<BecameVisibleAction*>(userData);
    if (eventKind != kObjectEventBecameVisible || action.done)
        return;
    action.done = true;
    EXPECT_TRUE(GetRendererScene().AreRemovalsPrevented());
    for (MeshRenderer* target : action.targets)
        if (action.destroy)
            DestroyObjectImmediate(&target->GetGameObject(), 0);
        else
            target->SetEnabled(false);
}

// Each call appends to this list, so the test must clear it at the start of each pass.
std::vector<BaseRenderer*> s_MeshTypeList;
void CollectMeshRenderers(BaseRenderer* const* renderers, size_t count, Camera&)
{
    s_MeshTypeList.insert(s_MeshTypeList.end(), renderers, renderers + count);
}
} // namespace

// Renderers switched off or destroyed by a script hearing "OnBecameVisible"
// are not drawn in that frame, hear no "OnWillRenderObject" and reach no
// renderer-type callback; every other renderer is drawn in scene order, and
// the scene lets go of the nodes when the frame ends.
TEST_F(SceneCullingTest, RenderersSwitchedOffByBecameVisibleHandlersAreLeftOutOfTheFrame)
{
    if (JobQueueExists())
        GTEST_SKIP() << "a job queue runs already";
    for (const bool destroy : {false, true})
    {
        std::vector<MeshRenderer*> quads;
        for (int i = 0; i < 1200; ++i)
            quads.push_back(&AddQuad(GridPosition(i, 40.0f)));
        BecameVisibleAction action;
        action.destroy = destroy;
        std::vector<BaseRenderer*> survivors;
        // Quads 7, 57 and so on up to 1157 become targets, 24 in all, which leaves 1176 survivors.
        // Quad 0, whose handler does the switching, is not a target and so outlives its own
        // callback.
        for (size_t i = 0; i < quads.size(); ++i)
            if (i % 50 == 7)
                action.targets.push_back(quads[i]);
            else
                survivors.push_back(quads[i]);
        quads[0]->AddEventCallback(&SwitchOffTargets, &action);
        // The handler will destroy these game objects, so they leave the TearDown list now, while
        // the renderers can still be asked for them.
        if (destroy)
            for (MeshRenderer* target : action.targets)
                std::erase(m_Objects, &target->GetGameObject());
        std::set<BaseRenderer*> heard;
        GetWillRenderObjectHook() = [&](Renderer& renderer) { heard.insert(&renderer); };
        s_MeshTypeList.clear();
        GetGlobalCallbacks().rendererType[kRendererMesh].Register(&CollectMeshRenderers);
        // Removals an earlier frame left pending leave first.
        GetRendererScene().EndOfFrameVisibility();
        // The final check expects this count plus the survivors, so it relies on the new quads
        // having no counted nodes yet. A cull placed before this line would count them here too
        // and break the sum.
        const size_t nodesBefore = GetRendererScene().GetNodeCount();

        CreateJobQueue("Scene Culling Test Jobs", "Scene Culling Worker", 8);
        std::vector<BaseRenderer*> drawn;
        {
            CullResults results;
            Cull(results);
            for (const VisibleNode& node : results.visibleNodes)
                drawn.push_back(node.renderer);
        }
        DestroyJobQueue();
        GetGlobalCallbacks().rendererType[kRendererMesh].Unregister(&CollectMeshRenderers);
        GetWillRenderObjectHook() = nullptr;
        quads[0]->RemoveEventCallback(&SwitchOffTargets, &action);

        EXPECT_TRUE(action.done) << destroy;
        // Compared before the sort below, because this check is about order: survivors are still
        // in creation order, which must be the drawing order.
        EXPECT_EQ(survivors, drawn) << destroy;
        EXPECT_EQ(std::set<BaseRenderer*>(survivors.begin(), survivors.end()), heard) << destroy;
        // From here on only membership matters for the type callback. Both lists are sorted by
        // address, which still shows a missing or doubled renderer, as a set would not.
        std::sort(survivors.begin(), survivors.end());
        std::sort(s_MeshTypeList.begin(), s_MeshTypeList.end());
        EXPECT_EQ(survivors, s_MeshTypeList) << destroy;
        EXPECT_FALSE(GetRendererScene().AreRemovalsPrevented());
        GetRendererScene().EndOfFrameVisibility();
        EXPECT_EQ(nodesBefore + survivors.size(), GetRendererScene().GetNodeCount()) << destroy;

        // Clears the quads for the next pass. In the destroying pass the targets are already gone,
        // so they are recognised by pointer value and skipped before GetGameObject could be called
        // on them.
        for (MeshRenderer* quad : quads)
            if (!destroy ||
                std::find(action.targets.begin(), action.targets.end(), quad) == action.targets.end())
            {
                GameObject* object = &quad->GetGameObject();
                std::erase(m_Objects, object);
                DestroyObjectImmediate(object, 0);
            }
    }
}

namespace
{
// The first quad's became-visible handler gives the other quads a receiver
// (their nodes take the flag at the next pending update) and culls a second
// camera, whose culling runs those updates while the first cull's jobs may
// still read the nodes.
struct NestedCullAction
{
    std::vector<MeshRenderer*> targets;
    Camera* camera = nullptr;
    size_t nestedVisible = 0;
    bool done = false;
};

void CullAnotherCamera(void* userData, Object*, int eventKind)
{
    NestedCullAction& action = *static_cast<NestedCullAction*>(userData);
    if (eventKind != kObjectEventBecameVisible || action.done)
        return;
    // Set before the nested cull, so that a became-visible event raised by that cull returns at
    // once and does not start another one.
    action.done = true;
    for (MeshRenderer* target : action.targets)
        WillRenderObjectReceiver::AddTo(target->GetGameObject());
    CullResults results;
    action.camera->Cull(results);
    // The nested cull is waited for inside the handler, because its results are local and its
    // visible count is read on the next line.
    SyncCullResults(results);
    action.nestedVisible = results.visibleNodes.size();
}
} // namespace

TEST_F(SceneCullingTest, ACullInsideABecameVisibleHandlerUpdatesNodesOnlyAfterTheOuterJobs)
{
    if (JobQueueExists())
        GTEST_SKIP() << "a job queue runs already";
    std::vector<MeshRenderer*> quads;
    // No quad starts with a receiver, so any message heard later comes from a receiver added by
    // the handler.
    for (int i = 0; i < 1200; ++i)
        quads.push_back(&AddQuad(GridPosition(i, 40.0f), false));
    GameObject& second = CreateGameObject("Second Camera", "Transform", "Camera", nullptr);
    m_Objects.push_back(&second);
    NestedCullAction action;
    action.camera = static_cast<Camera*>(&second.GetComponentAtIndex(1));
    action.camera->SetFar(200.0f);
    // Takes quads 1, 4, 7 and so on up to 1198, 400 in all. Quad 0, which owns the handler, is
    // left out.
    for (size_t i = 1; i < quads.size(); i += 3)
        action.targets.push_back(quads[i]);
    quads[0]->AddEventCallback(&CullAnotherCamera, &action);
    std::set<BaseRenderer*> heard;
    GetWillRenderObjectHook() = [&](Renderer& renderer) { heard.insert(&renderer); };

    CreateJobQueue("Scene Culling Test Jobs", "Scene Culling Worker", 8);
    size_t drawn = 0;
    {
        CullResults results;
        Cull(results);
        drawn = results.visibleNodes.size();
    }
    DestroyJobQueue();
    GetWillRenderObjectHook() = nullptr;
    quads[0]->RemoveEventCallback(&CullAnotherCamera, &action);

    // Both cameras draw every quad, and the receivers added on the way are
    // heard by the second camera's cull.
    EXPECT_TRUE(action.done);
    EXPECT_EQ(quads.size(), drawn);
    EXPECT_EQ(quads.size(), action.nestedVisible);
    EXPECT_EQ(std::set<BaseRenderer*>(action.targets.begin(), action.targets.end()), heard);
}

namespace
{
// A square screen, a quality level with shadows out to 50 and the render
// buffer pool, for renders with a shadowed sun.
class SceneCullingRenderTest : public SceneCullingTest
{
protected:
    void SetUp() override
    {
        SceneCullingTest::SetUp();
        // The pool is created just when none exists, and m_OwnsPool remembers this so that
        // TearDown leaves a pool made elsewhere alone.
        if (GetRenderBufferManagerPtr() == nullptr)
        {
            InitializeRenderBufferManager();
            m_OwnsPool = true;
        }
        m_Quality = static_cast<QualitySettings*>(
            ProduceObject(QualitySettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Quality->Reset();
        SetGameManagerInSlot(kQualitySettingsSlot, m_Quality);
        QualitySetting& level =
            m_Quality->GetQualitySettings()[static_cast<size_t>(m_Quality->GetCurrentIndex())];
        // The quads of the render test stand at depth 40, within this shadow distance.
        level.shadowDistance = 50.0f;
        level.shadows = 2;
        m_Sun.Reset();
        m_Sun.m_Type = kLightDirectional;
        m_Sun.m_Shadows.m_Type = kShadowsHard;
        m_Sun.m_OwnerInstanceID = 1;
        m_Sun.Precalc();
        m_SunNode.lightData = &m_Sun;
        // The manager is handed a node and a light that are members of the fixture, so TearDown
        // has to clear the manager before the fixture goes away.
        GetLightManager().AddLight(m_SunNode);
    }
    void TearDown() override
    {
        GetCameraMessageHook() = nullptr;
        GetLightManager().Clear();
        // The slot is emptied before the settings object is destroyed, so the table does not keep
        // a dangling pointer.
        SetGameManagerInSlot(kQualitySettingsSlot, nullptr);
        DestroyObjectImmediate(m_Quality, 0);
        if (m_OwnsPool)
            CleanupRenderBufferManager();
        SceneCullingTest::TearDown();
    }

    QualitySettings* m_Quality = nullptr;
    SharedLightData m_Sun;
    ListElement m_SunNode;
    bool m_OwnsPool = false;
};
} // namespace

// A script hearing "OnPreRender" switches off some renderers and destroys
// others while the sun's shadow-caster jobs and the per-object light jobs may
// still read the scene: the removals wait for those jobs and stay pending
// until the cull is waited for, and the render draws every other renderer
// and none of the removed ones, neither as visible nodes nor as casters.
TEST_F(SceneCullingRenderTest, RenderersRemovedByPreRenderScriptsAreNotDrawnWhileTheShadowJobsRead)
{
    if (JobQueueExists())
        GTEST_SKIP() << "a job queue runs already";
    std::vector<MeshRenderer*> quads;
    for (int i = 0; i < 1200; ++i)
        quads.push_back(&AddQuad(GridPosition(i, 40.0f), false));
    std::vector<MeshRenderer*> disabled;
    std::vector<MeshRenderer*> destroyed;
    std::vector<BaseRenderer*> survivors;
    // Of 1200 quads, 24 are disabled (7, 57 and so on), 24 are destroyed (31, 81 and so on) and
    // 1152 survive.
    for (size_t i = 0; i < quads.size(); ++i)
        if (i % 50 == 7)
            disabled.push_back(quads[i]);
        else if (i % 50 == 31)
            destroyed.push_back(quads[i]);
        else
            survivors.push_back(quads[i]);
    for (MeshRenderer* target : destroyed)
        std::erase(m_Objects, &target->GetGameObject());
    GetRendererScene().EndOfFrameVisibility();
    const size_t nodesBefore = GetRendererScene().GetNodeCount();

    bool ran = false;
    GetCameraMessageHook() = [&](Camera&, const char* message)
    {
        // The hook receives other camera messages too, and the removals must run once, since a
        // second pass would use the destroyed renderers.
        if (std::string(message) != "OnPreRender" || ran)
            return;
        ran = true;
        EXPECT_TRUE(GetRendererScene().AreRemovalsPrevented());
        for (MeshRenderer* target : disabled)
            target->SetEnabled(false);
        for (MeshRenderer* target : destroyed)
            DestroyObjectImmediate(&target->GetGameObject(), 0);
    };

    CreateJobQueue("Scene Culling Test Jobs", "Scene Culling Worker", 8);
    std::vector<BaseRenderer*> drawn;
    std::set<BaseRenderer*> casters;
    size_t casterEntries = 0;
    {
        CullResults results;
        // Not followed by a wait, unlike the fixture's Cull, so the jobs may still be running when
        // the render sends "OnPreRender".
        m_Camera->Cull(results);
        ASSERT_NE(nullptr, results.shadowedLights);
        ASSERT_FALSE(results.shadowedLights->lights.empty());
        CameraRender(*m_Camera, results, GlobalPassContext(), nullptr, 0);
        for (const VisibleNode& node : results.visibleNodes)
            drawn.push_back(node.renderer);
        // The casters that shadow rendering may still draw: marked nodes are
        // skipped there, so only pointer values of the others are kept.
        const CullingSourceArrays& source = results.sources[kDynamicRenderers];
        for (const ShadowedLightCulling& light : results.shadowedLights->lights)
            for (int32_t index : light.visibleCasters[kDynamicRenderers])
            {
                ++casterEntries;
                // The flag is tested before the renderer pointer is taken, because a marked node
                // may belong to a renderer that has been destroyed.
                if (!source.nodes[index].disabled)
                    casters.insert(source.nodes[index].renderer);
            }
        // The render waited for the cull at its end.
        EXPECT_FALSE(GetRendererScene().AreRemovalsPrevented());
    }
    DestroyJobQueue();
    GetCameraMessageHook() = nullptr;

    EXPECT_TRUE(ran);
    EXPECT_EQ(survivors, drawn);
    // The caster lists must hold more entries than there are survivors. This shows that removed
    // renderers did get listed as casters, so the next check really tests that marked nodes are
    // left out.
    EXPECT_GT(casterEntries, survivors.size());
    EXPECT_EQ(std::set<BaseRenderer*>(survivors.begin(), survivors.end()), casters);
    // The removals are still pending here: all 1200 quads keep their nodes after the render, and
    // the end of the frame brings the count down to the 1152 survivors.
    EXPECT_EQ(nodesBefore + quads.size(), GetRendererScene().GetNodeCount());
    GetRendererScene().EndOfFrameVisibility();
    EXPECT_EQ(nodesBefore + survivors.size(), GetRendererScene().GetNodeCount());
}
