// The renderer scene: handles and their moves, deferred removals, the
// became-visible and became-invisible notifications, intermediate renderers,
// render node queues, the texture dimension check and lightmap keywords.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DrawItem.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Lighting/Light/RenderNodeHelpers.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Lighting/Light/LightmapSettings.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Gfx/Keywords/ShaderKeywords.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Testing/LogCapture.h"

namespace
{
// A renderer that records what the scene tells it.
class FakeRenderer : public BaseRenderer
{
public:
    // The bounds are centred on x = id, so a test can tell from a bounds entry whose it is. Both
    // dirty flags start cleared, so a later transform update comes from what the test marked.
    explicit FakeRenderer(int id) : BaseRenderer(kRendererUnknown), id(id)
    {
        m_TransformInfo.worldAABB = AABB(Vector3f(float(id), 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    void Render(int) override {}
    uint32_t GetLayer() const override { return 3; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
    void UpdateTransformInfo() override { ++transformUpdates; }
    // Keeps the whole history, not just the latest handle, so a test can tell that a renderer was
    // told once or not at all. Adding a renderer to the scene does not report a handle here.
    void SetSceneHandle(int handle) override { handles.push_back(handle); }
    // The base call is kept, here and in OnBecameInvisible, because IsVisibleInScene answers from
    // the base class.
    void OnBecameVisible() override
    {
        BaseRenderer::OnBecameVisible();
        ++becameVisible;
    }
    void OnBecameInvisible() override
    {
        BaseRenderer::OnBecameInvisible();
        ++becameInvisible;
    }

    int id;
    std::vector<int> handles;
    int becameVisible = 0;
    int becameInvisible = 0;
    int transformUpdates = 0;
};

class RendererSceneTest : public ::testing::Test
{
protected:
    // Five renderers get handles 0 to 4, equal to their ids, so before any removal an id also
    // names a slot.
    RendererSceneTest()
    {
        for (int i = 0; i < 5; ++i)
        {
            renderers.emplace_back(new FakeRenderer(i));
            EXPECT_EQ(i, scene.AddRenderer(renderers.back().get()));
        }
    }
    // Lists the ids in slot order, which shows where a removal has moved a node. The cast holds
    // because the fixture adds FakeRenderers and nothing else.
    std::vector<int> SceneIDs() const
    {
        std::vector<int> ids;
        for (size_t i = 0; i < scene.GetNodeCount(); ++i)
            ids.push_back(static_cast<FakeRenderer*>(scene.GetNodes()[i].renderer)->id);
        return ids;
    }
    // Stands for one camera's finished cull: it skips the culling and hands the scene the visible
    // slots directly. Calling it twice in a frame means two cameras.
    void Cull(std::initializer_list<int> visible)
    {
        CullResults results;
        for (int index : visible)
            results.visibleIndices[kDynamicRenderers].push_back(index);
        scene.OnCullingFinished(results);
    }

    RendererScene scene;
    std::vector<std::unique_ptr<FakeRenderer>> renderers;
};
} // namespace

// Nodes stay packed: the last one fills the gap. Removing 3 of 0..4 puts renderer 4 into slot 3
// and tells it so, and its bounds move along. The second removal takes the last slot itself, so
// nothing moves and nobody is told.
TEST_F(RendererSceneTest, RemovingAMiddleHandleMovesTheLastNodeAndTellsItsRenderer)
{
    EXPECT_EQ(renderers[3].get(), scene.RemoveRenderer(3));
    EXPECT_EQ((std::vector<int>{0, 1, 2, 4}), SceneIDs());
    EXPECT_EQ((std::vector<int>{3}), renderers[4]->handles);
    EXPECT_EQ(4.0f, scene.GetBounds()[3].m_Center.x);

    EXPECT_EQ(renderers[4].get(), scene.RemoveRenderer(3));
    EXPECT_EQ((std::vector<int>{0, 1, 2}), SceneIDs());
    EXPECT_EQ(1u, renderers[4]->handles.size());
}

// While removals are held, a removal just marks the node disabled and queues its handle, and
// adding is refused with -1. Applying from the highest handle down keeps the rest of the queue
// right, since the node that fills a gap comes from above the handles still waiting. Taking out 3
// gives 0, 1, 2, 4, and taking out 1 then gives 0, 4, 2.
TEST_F(RendererSceneTest, RemovalsWhilePreventedWaitAndApplyHighestFirst)
{
    scene.SetPreventRemovals(true);
    EXPECT_EQ(-1, scene.AddRenderer(renderers[0].get()));
    scene.RemoveRenderer(1);
    scene.RemoveRenderer(3);
    EXPECT_EQ(5u, scene.GetNodeCount());
    EXPECT_EQ(1, scene.GetNodes()[1].disabled);
    // Ending the hold does not apply the queue. That takes the separate call below.
    scene.SetPreventRemovals(false);

    scene.ApplyPendingRemovals();
    EXPECT_EQ((std::vector<int>{0, 4, 2}), SceneIDs());
    EXPECT_TRUE(scene.GetPendingRemovals().empty());
}

// A removal outside the hold while an earlier held removal still waits: the
// waiting node may move, but its renderer (which may be gone) is not told,
// its queued handle follows it, and it still leaves when the queue is applied.
TEST_F(RendererSceneTest, AWaitingNodeMovedByALaterRemovalKeepsItsQueuedHandle)
{
    scene.SetPreventRemovals(true);
    scene.RemoveRenderer(4);
    scene.SetPreventRemovals(false);

    // Node 4 is queued and also last, so it fills slot 1. Its queued handle has to change from 4
    // to 1, as slot 4 no longer exists.
    scene.RemoveRenderer(1);
    EXPECT_EQ((std::vector<int>{0, 4, 2, 3}), SceneIDs());
    EXPECT_TRUE(renderers[4]->handles.empty());
    EXPECT_EQ((std::vector<int32_t>{1}),
              std::vector<int32_t>(scene.GetPendingRemovals().begin(), scene.GetPendingRemovals().end()));

    LogCapture capture;
    scene.ApplyPendingRemovals();
    // Applying the queue removes slot 1, and renderer 3 moves there from the end. That renderer is
    // still in use, so it is told its new handle.
    EXPECT_EQ((std::vector<int>{0, 3, 2}), SceneIDs());
    EXPECT_EQ((std::vector<int>{1}), renderers[3]->handles);
    EXPECT_TRUE(scene.GetPendingRemovals().empty());
    // A handle left at 4 would be out of range in a scene of four nodes and would log this
    // message.
    EXPECT_EQ(0, capture.Count("Invalid SceneHandle"));
}

// A waiting node removed again outside the hold leaves once: the queue no
// longer names its slot, which another node now holds.
TEST_F(RendererSceneTest, AWaitingNodeRemovedDirectlyLeavesTheQueue)
{
    scene.SetPreventRemovals(true);
    scene.RemoveRenderer(2);
    scene.SetPreventRemovals(false);

    scene.RemoveRenderer(2);
    EXPECT_EQ((std::vector<int>{0, 1, 4, 3}), SceneIDs());
    EXPECT_TRUE(scene.GetPendingRemovals().empty());
    // Must change nothing. A handle 2 left in the queue would now take out renderer 4, which has
    // moved into that slot.
    scene.ApplyPendingRemovals();
    EXPECT_EQ((std::vector<int>{0, 1, 4, 3}), SceneIDs());
}

// Tests both ends of the valid range 0..4. Each bad handle logs one message and returns null.
TEST_F(RendererSceneTest, InvalidHandleLogsAndChangesNothing)
{
    LogCapture log;
    log.Expect("Invalid SceneHandle", 2);
    EXPECT_EQ(nullptr, scene.RemoveRenderer(5));
    EXPECT_EQ(nullptr, scene.RemoveRenderer(-1));
    EXPECT_EQ(5u, scene.GetNodeCount());
}

// EndOfFrameVisibility opens each frame. A renderer hears that it became visible during the first
// cull that sees it, but that it became invisible at the end-of-frame call that closes a whole
// frame without it. Renderer 0 is missing from frame 2 and told at the start of frame 3; renderer
// 2 is missing from frame 3 and told at the start of frame 4.
TEST_F(RendererSceneTest, VisibilityMessagesFollowFrames)
{
    FakeRenderer& r = *renderers[2];
    // Frame 1: two cameras see it, one message.
    scene.EndOfFrameVisibility();
    Cull({2});
    Cull({2, 0});
    EXPECT_EQ(1, r.becameVisible);
    EXPECT_EQ(1, renderers[0]->becameVisible);
    // Frame 2: still visible.
    scene.EndOfFrameVisibility();
    Cull({2});
    // Frame 3: not seen.
    scene.EndOfFrameVisibility();
    Cull({});
    EXPECT_EQ(1, r.becameVisible);
    EXPECT_EQ(0, r.becameInvisible);
    EXPECT_EQ(1, renderers[0]->becameInvisible);
    // The start of frame 4.
    scene.EndOfFrameVisibility();
    EXPECT_EQ(1, r.becameInvisible);
    EXPECT_FALSE(r.IsVisibleInScene());
}

TEST_F(RendererSceneTest, DirtyBoundsAreRefreshedOnce)
{
    renderers[1]->m_BoundsDirty = true;
    // Marked twice on purpose: a node must enter the dirty work once, so one update is expected
    // and its flag is back to 0.
    scene.MarkNodeDirty(1);
    scene.MarkNodeDirty(1);
    scene.UpdateDirtyBounds();
    EXPECT_EQ(1, renderers[1]->transformUpdates);
    EXPECT_EQ(0, scene.GetNodes()[1].dirty);
}

TEST(IntermediateRendererTest, LayerBeyond31IsStoredAsZeroAndTheListOwnsIt)
{
    IntermediateRendererList list;
    CanvasBatchIntermediateRenderer* renderer = nullptr;
    {
        // The matrix dies with this block, so what is read afterwards must come from the
        // renderer's own data.
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
        renderer = CanvasBatchIntermediateRenderer::Create(VertexStreamSource(), nullptr, 0, nullptr, matrix,
                                                           7, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)),
                                                           PPtr<Material>(), 40, 1, true, nullptr);
    }
    ASSERT_NE(nullptr, renderer);
    // The layer passed was 40.
    EXPECT_EQ(0u, renderer->GetLayer());
    EXPECT_TRUE(renderer->IsVisibleInScene());
    EXPECT_EQ(7, renderer->GetExtraSortKey());
    // The local bounds are centred on 0, and the matrix moves them by 2 on y.
    EXPECT_EQ(2.0f, renderer->GetWorldAABB().m_Center.y);
    IntermediateRendererList& global = GetRendererScene().GetIntermediateRenderers();
    ASSERT_EQ(1u, global.size());
    EXPECT_EQ(0u, global.nodes[0].layer);
    // The list owns the renderer, so the pointer must not be used after this.
    global.Clear(0);
    EXPECT_EQ(0u, global.size());
}

// Follows the sheet's count. The test gives up its own reference, which leaves the renderer's, two
// queued nodes raise it to 3, and Clear brings it back to 1. AddAsRenderNode returns the index of
// the new node, hence 0 and then 1.
TEST(RenderNodeQueueTest, NodesCarryTheRendererAndReleaseTheirSheet)
{
    FakeRenderer renderer(1);
    ShaderPropertySheet* sheet = new ShaderPropertySheet(kMemShader);
    renderer.SetCustomPropertiesSheet(sheet);
    sheet->Release(kMemShader);
    renderer.m_CastShadows = kShadowCastingTwoSided;
    RenderNodeQueue queue;
    EXPECT_EQ(0, renderer.AddAsRenderNode(queue, -1, -1, -1));
    EXPECT_EQ(1, renderer.AddAsRenderNode(queue, 2, 5, -1));
    ASSERT_EQ(2u, queue.nodes.size());
    const RenderNode& node = queue.nodes[1];
    EXPECT_EQ(&renderer, node.renderer);
    EXPECT_EQ(2, node.sourceListIndex);
    EXPECT_EQ(5, node.sourceIndex);
    EXPECT_EQ(kRenderNodeTwoSidedShadows | kRenderNodeReceivesShadows, node.flags);
    EXPECT_EQ(sheet, node.customProperties);
    EXPECT_EQ(3, sheet->GetRefCount());
    EXPECT_EQ(1.0f, node.worldBounds.m_Center.x);
    queue.Clear();
    EXPECT_EQ(1, sheet->GetRefCount());
    EXPECT_TRUE(queue.nodes.empty());
}

// 12 bytes end at 12, so the next part starts at 16. 100 bytes from there end at 116, which rounds
// up to 120. The empty request gets that offset too but needs no room, so a capacity of 116 is
// enough.
TEST(RenderNodeQueueTest, AllocatedOffsetsStayValidAsTheBufferGrows)
{
    // Every part starts 8-byte aligned (material records hold pointers).
    RenderNodeQueue queue;
    EXPECT_EQ(0u, queue.AllocateData(12));
    EXPECT_EQ(16u, queue.AllocateData(100));
    EXPECT_EQ(120u, queue.AllocateData(0));
    EXPECT_GE(queue.dataBuffer.capacity(), 116u);
}

// A mismatch is reported but does not block the assignment: both the texture and its real
// dimension are stored.
TEST(TexEnvTest, CubeMapOnA2DPropertyLogsAndStaysAssigned)
{
    TexEnv entry;
    entry.requiredDimension = 2;
    {
        LogCapture log;
        log.Expect(
            "Error assigning cubemap texture to 2D texture property '_MainTex': Dimensions must match");
        entry.SetTextureInfo(42, 4, "_MainTex");
    }
    EXPECT_EQ(42, entry.textureID);
    EXPECT_EQ(4, entry.dimension);
    // Matching, "any" and clearing log nothing.
    entry.SetTextureInfo(43, 2, "_MainTex");
    entry.SetTextureInfo(0, 0, "_MainTex");
    entry.requiredDimension = 5;
    entry.SetTextureInfo(44, 3, "_MainTex");
    EXPECT_EQ(44, entry.textureID);
}

TEST(NodeLightmapTest, NotLightmappedNodeSetsTheThreeOffKeywords)
{
    LightmapSettings* settings = static_cast<LightmapSettings*>(
        ProduceObject(LightmapSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    ASSERT_NE(nullptr, settings);
    // With this mode a lightmapped node gets DIRLIGHTMAP_COMBINED, as checked at the end.
    settings->m_LightmapsMode = 1;
    ShaderPassContext context;
    // Switched on beforehand, so the test shows that the setup turns a stale keyword off and does
    // not merely leave it unset.
    context.keywords.Enable(GetShaderKeywordIndex("LIGHTMAP_ON"));
    const uint16_t indices[2] = {0xFFFE, 0xFFFF};
    SetupNodeLightmaps(settings, indices, context);
    EXPECT_TRUE(context.keywords.IsEnabled(GetShaderKeywordIndex("LIGHTMAP_OFF")));
    EXPECT_TRUE(context.keywords.IsEnabled(GetShaderKeywordIndex("DIRLIGHTMAP_OFF")));
    EXPECT_TRUE(context.keywords.IsEnabled(GetShaderKeywordIndex("DYNAMICLIGHTMAP_OFF")));
    EXPECT_FALSE(context.keywords.IsEnabled(GetShaderKeywordIndex("LIGHTMAP_ON")));
    EXPECT_FALSE(context.keywords.IsEnabled(GetShaderKeywordIndex("DIRLIGHTMAP_COMBINED")));

    const uint16_t lightmapped[2] = {0, 0xFFFF};
    // Uses the same context again, so the off keyword of the first call has to be cleared. Index 0
    // in the first slot is a valid lightmap and is enough to turn LIGHTMAP_ON on.
    SetupNodeLightmaps(settings, lightmapped, context);
    EXPECT_TRUE(context.keywords.IsEnabled(GetShaderKeywordIndex("LIGHTMAP_ON")));
    EXPECT_TRUE(context.keywords.IsEnabled(GetShaderKeywordIndex("DIRLIGHTMAP_COMBINED")));
    EXPECT_FALSE(context.keywords.IsEnabled(GetShaderKeywordIndex("LIGHTMAP_OFF")));
    DestroyObjectImmediate(settings, 0);
}

// Without a replacement the shader's active index, 1, comes back, and without a tag the
// replacement's first subshader. With a tag the wanted value is the one passed in, or, for -1, the
// one on the active subshader: kTransparent picks index 1. A value that no subshader carries gives
// -1.
TEST(ReplacementSubShaderTest, ChoiceByTagValue)
{
    constexpr int32_t kTag = 40, kOpaque = 41, kTransparent = 42;
    Tintforge::RuntimeShader shader;
    shader.subShaders.push_back(ORVEX_NEW(Tintforge::SubShader, kMemShader)());
    shader.subShaders.push_back(ORVEX_NEW(Tintforge::SubShader, kMemShader)());
    shader.subShaders[1]->tags[kTag] = kTransparent;
    shader.activeSubShader = 1;
    Tintforge::RuntimeShader replacement;
    for (int32_t value : {kOpaque, kTransparent})
    {
        replacement.subShaders.push_back(ORVEX_NEW(Tintforge::SubShader, kMemShader)());
        replacement.subShaders.back()->tags[kTag] = value;
    }
    EXPECT_EQ(1, GetReplacementSubShaderIndex(&shader, nullptr, kTag, -1));
    EXPECT_EQ(0, GetReplacementSubShaderIndex(&shader, &replacement, -1, -1));
    EXPECT_EQ(1, GetReplacementSubShaderIndex(&shader, &replacement, kTag, -1));
    EXPECT_EQ(0, GetReplacementSubShaderIndex(&shader, &replacement, kTag, kOpaque));
    EXPECT_EQ(-1, GetReplacementSubShaderIndex(&shader, &replacement, kTag, 77));
    // Subshader 0 has no such tag, so there is no value to look for and nothing matches.
    shader.activeSubShader = 0;
    EXPECT_EQ(-1, GetReplacementSubShaderIndex(&shader, &replacement, kTag, -1));
}

TEST(RendererSceneCallbacks, CullingFinishedListMarksTheGlobalScene)
{
    RendererScene& scene = GetRendererScene();
    FakeRenderer renderer(9);
    // The global scene is shared with other code, so the test goes by the handle it is given and
    // does not assume slot 0.
    const int handle = scene.AddRenderer(&renderer);
    ASSERT_GE(handle, 0);
    CullResults results;
    results.visibleIndices[kDynamicRenderers].push_back(handle);
    const GlobalCallbacks::CullingFinishedList& list = GetGlobalCallbacks().cullingFinished;
    ASSERT_GT(list.size(), 0u);
    // Runs the whole registered list, as the end of a cull would, and does not call the scene
    // directly. This shows that the scene is hooked up to it.
    for (size_t i = 0; i < list.size(); ++i)
        list[i](results);
    EXPECT_EQ(1, renderer.becameVisible);
    // The renderer is a local, so it must leave the global scene before the test returns.
    scene.RemoveRenderer(handle);
}
