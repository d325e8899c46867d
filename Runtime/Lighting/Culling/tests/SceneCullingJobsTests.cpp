// Scene culling on jobs: blocks, combine, occlusion paths, and the visible set
// against a single-threaded reference cull.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include "Runtime/Camera/Culling/NodeCulling.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Foundation/Jobs/JobBatchDispatcher.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Camera/Culling/OcclusionCullingInterface.h"
#include "Runtime/Camera/Culling/OcclusionCullingJobs.h"
#include "Runtime/Camera/tests/FakeOcclusionCulling.h"
#include "Runtime/Lighting/Culling/ShadowCasterCulling.h"
#include "Runtime/Camera/Culling/SceneCullingJobs.h"
#include "Runtime/Camera/Culling/SceneSettings.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Testing/ScopedJobQueue.h"

namespace
{
// A renderer without materials, shared by all nodes of a NodeList. Its GetLayer returns 0 for the
// whole list; the layer the tests vary is the one stored in each SceneNode.
class StubRenderer : public BaseRenderer
{
public:
    StubRenderer() : BaseRenderer(kRendererMesh) {}
    void Render(int) override {}
    uint32_t GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
    void UpdateTransformInfo() override {}
};

// Random boxes in a 200-unit cube on layers 0..3, and the nodes of one list.
struct NodeList
{
    // The seed fixes the random stream, but the compiler chooses the order in which the arguments
    // below draw from it. Tests whose outcome depends on the boxes therefore compare with a
    // reference made from the same list.
    NodeList(int count, uint32_t seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> position(-100.0f, 100.0f);
        std::uniform_real_distribution<float> size(0.1f, 3.0f);
        nodes.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            // Points into this very object, so a copied or moved NodeList would still refer to the
            // old one's renderer. The arrays of NodeList(...) in the tests construct their
            // elements in place.
            nodes[size_t(i)].renderer = &renderer;
            nodes[size_t(i)].layer = uint32_t(i % 4);
            // Disables 0, 97, 194 and so on: 7 of 600 nodes, which leaves 593 visible where no
            // plane or mask takes more.
            nodes[size_t(i)].disabled = i % 97 == 0 ? 1 : 0;
            bounds.push_back(AABB(Vector3f(position(random), position(random), position(random)),
                                  Vector3f(size(random), size(random), size(random))));
        }
    }
    // Lends pointers into the vectors, so the list must outlive the cull and must not grow while
    // jobs read it.
    CullingSourceArrays Source() const
    {
        return {bounds.data(), nodes.data(), static_cast<int32_t>(nodes.size())};
    }

    StubRenderer renderer;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
};

// A view looking down +z from the origin, 90 degrees, near 1, far 80, and a
// culling mask without layer 3.
SceneCullingParameters MakeParameters()
{
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 80.0f);
    Matrix4x4f view;
    // The projection looks down -z, so mirroring z turns the view to +z. With 90 degrees and a
    // square aspect the half width equals the depth: at z = 10 the side planes stand at x = -10
    // and x = 10.
    view.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f clip = projection;
    clip *= view;
    Plane planes[6];
    ExtractProjectionPlanes(clip, planes);
    SceneCullingParameters parameters;
    parameters.SetCullingPlanes(planes, 6);
    parameters.cullingMask = ~(1u << 3);
    return parameters;
}

// Runs the filters one after another on the calling thread. The first writes the passing indices
// in ascending order and the other two shrink that list in place, so the result fixes both the set
// and the order the jobs must reach.
std::vector<int32_t> ReferenceCull(const SceneCullingParameters& parameters, const NodeList& list)
{
    // Room for all nodes, since the first filter may let each of them through; the surplus is cut
    // at the end.
    std::vector<int32_t> indices(list.nodes.size());
    IndexList visible{indices.data(), 0};
    CullNodeRangeByLayerAndLOD(parameters, list.nodes.data(), 0, static_cast<int32_t>(list.nodes.size()),
                               visible);
    CullIndexListByFrustum(parameters, list.bounds.data(), visible);
    CullIndexListByLayerDistance(parameters, list.nodes.data(), list.bounds.data(), visible);
    indices.resize(static_cast<size_t>(visible.size));
    return indices;
}

// Copies into a std::vector so that EXPECT_EQ compares order as well as content. Call it after the
// culling fence is synced, because jobs fill these arrays until then.
std::vector<int32_t> Visible(const CullResults& results, int list)
{
    return {results.visibleIndices[list].begin(), results.visibleIndices[list].end()};
}

// Schedules the cull and waits for it, so callers may read the results and drop their records as
// soon as it returns. The default dependency is empty; the occlusion tests pass the fence of their
// occlusion jobs instead.
void RunCull(const SceneCullingParameters& parameters, CullResults& results, JobWaitHandle dependency = {})
{
    for (int list = 0; list < kVisibleListCount; ++list)
        results.visibleIndices[list].reserve(static_cast<size_t>(results.sources[list].count));
    JobBatchDispatcher dispatcher;
    ScheduleSceneCullingJobs(dispatcher, dependency, parameters, results);
    SyncFence(results.sceneCullingFence);
}

// Records the blocks the callback sees.
struct BlockRecord
{
    // One entry per callback: the nodes pointer tells which list the block belongs to, the number
    // is the size of the index list handed over. Blocks finish in any order, so the entries are
    // not sorted by position.
    std::vector<std::pair<const SceneNode*, int32_t>> blocks;
    std::mutex mutex;
};

// May run on several workers at once, hence the lock around the shared vector. userData must be a
// BlockRecord that lives until the cull's fence is synced.
void RecordBlock(const CullingSourceArrays& source, IndexList& visible, void* userData)
{
    BlockRecord& record = *static_cast<BlockRecord*>(userData);
    std::lock_guard<std::mutex> lock(record.mutex);
    record.blocks.emplace_back(source.nodes, visible.size);
}
} // namespace

TEST(SceneCullingJobs, TwoWorkersCutSixHundredNodesIntoThreeBlocksJoinedInOrder)
{
    ScopedJobQueue queue(2);
    ASSERT_EQ(2, GetJobQueueThreadCount());
    BlockRange ranges[16];
    // Asserted because the loop reads the ranges: [0, 200), [200, 400) and [400, 600).
    ASSERT_EQ(3, BuildJobBlockRanges(ranges, 600, kMinimumNodesPerSceneCullingBlock));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(200 * i, ranges[i].startIndex);
        EXPECT_EQ(200, ranges[i].rangeSize);
    }

    NodeList list(600, 7);
    // Every node of every block visible but the disabled ones: no planes.
    SceneCullingParameters parameters;
    CullResults results;
    results.sources[kDynamicRenderers] = list.Source();
    BlockRecord record;
    results.sceneCullingBlockCallback = &RecordBlock;
    results.sceneCullingBlockCallbackUserData = &record;
    RunCull(parameters, results);
    EXPECT_EQ(3u, record.blocks.size());
    // Ascending across the block borders at 200 and 400, so blocks joined in another order fail
    // even if the set is right.
    std::vector<int32_t> expected;
    for (int32_t i = 0; i < 600; ++i)
        if (i % 97 != 0)
            expected.push_back(i);
    EXPECT_EQ(expected, Visible(results, kDynamicRenderers));
}

TEST(SceneCullingJobs, WithoutWorkersEachListIsOneBlockAndEmptyListsScheduleNothing)
{
    // No ScopedJobQueue here, so the 600 nodes that two workers cut into three blocks stay in one.
    NodeList list(600, 3);
    CullResults results;
    results.sources[kGlobalIntermediateRenderers] = list.Source();
    // A leftover index in a list whose source is empty: the cull has to clear it although that
    // list gets no block.
    results.visibleIndices[kDynamicRenderers].push_back(42);
    BlockRecord record;
    results.sceneCullingBlockCallback = &RecordBlock;
    results.sceneCullingBlockCallbackUserData = &record;
    const SceneCullingParameters parameters = MakeParameters();
    RunCull(parameters, results);
    ASSERT_EQ(1u, record.blocks.size());
    EXPECT_EQ(list.nodes.data(), record.blocks[0].first);
    EXPECT_EQ(ReferenceCull(parameters, list), Visible(results, kGlobalIntermediateRenderers));
    // The empty lists end empty, stale entries dropped.
    EXPECT_TRUE(results.visibleIndices[kDynamicRenderers].empty());

    CullResults none;
    BlockRecord nothing;
    none.sceneCullingBlockCallback = &RecordBlock;
    none.sceneCullingBlockCallbackUserData = &nothing;
    RunCull(parameters, none);
    EXPECT_FALSE(none.sceneCullingFence.HasGroup());
    EXPECT_TRUE(nothing.blocks.empty());
}

TEST(SceneCullingJobs, VisibleSetEqualsSingleThreadedReference)
{
    NodeList lists[3] = {NodeList(10000, 1), NodeList(10000, 2), NodeList(517, 3)};
    const SceneCullingParameters parameters = MakeParameters();
    // The way lists are cut may change with the number of workers, but the visible indices must
    // not.
    for (int workers : {0, 2, 15})
    {
        SCOPED_TRACE(workers);
        ScopedJobQueue queue(workers);
        CullResults results;
        results.sources[kStaticRenderers] = lists[0].Source();
        results.sources[kDynamicRenderers] = lists[1].Source();
        results.sources[kCameraIntermediateRenderers] = lists[2].Source();
        RunCull(parameters, results);
        EXPECT_EQ(ReferenceCull(parameters, lists[0]), Visible(results, kStaticRenderers));
        EXPECT_EQ(ReferenceCull(parameters, lists[1]), Visible(results, kDynamicRenderers));
        EXPECT_EQ(ReferenceCull(parameters, lists[2]), Visible(results, kCameraIntermediateRenderers));
        // Two empty lists would also be equal; this shows that the view does see something.
        EXPECT_FALSE(ReferenceCull(parameters, lists[1]).empty());
    }
}

// Blocks of very different yield (runs of culled layers leave some blocks
// empty and others whole) joined over and over: each block's indices move
// behind the block before it from whichever job sees both done, in any order.
TEST(SceneCullingJobs, BlocksOfUnevenYieldJoinInOrderOverRepeatedCulls)
{
    ScopedJobQueue queue(15);
    NodeList lists[2] = {NodeList(9000, 31), NodeList(4000, 32)};
    // Runs of 700 nodes: 0 to 699 get the masked layer 3, 700 to 2099 layer 0, 2100 to 2799 layer
    // 3 again. Without planes, the mask and the disabled flags alone decide.
    for (NodeList& list : lists)
        for (size_t i = 0; i < list.nodes.size(); ++i)
            list.nodes[i].layer = (i / 700) % 3 == 0 ? 3u : 0u;
    SceneCullingParameters parameters;
    parameters.cullingMask = ~(1u << 3);
    const std::vector<int32_t> expected[2] = {ReferenceCull(parameters, lists[0]),
                                              ReferenceCull(parameters, lists[1])};
    ASSERT_FALSE(expected[0].empty());
    // Which job joins which block depends on timing, so the cull is repeated, while the reference
    // is computed once from input that stays the same.
    for (int round = 0; round < 50; ++round)
    {
        SCOPED_TRACE(round);
        CullResults results;
        results.sources[kStaticRenderers] = lists[0].Source();
        results.sources[kDynamicRenderers] = lists[1].Source();
        RunCull(parameters, results);
        ASSERT_EQ(expected[0], Visible(results, kStaticRenderers));
        ASSERT_EQ(expected[1], Visible(results, kDynamicRenderers));
    }
}

namespace
{
// Installs the fake as the service that culling asks, so the plain TESTs run without one. TearDown
// runs before the member is destroyed, which clears the global pointer while the fake still
// exists.
class OcclusionCullingTest : public testing::Test
{
protected:
    void SetUp() override { SetOcclusionCullingInterface(&occlusion); }
    void TearDown() override { SetOcclusionCullingInterface(nullptr); }

    FakeOcclusion occlusion;
};
} // namespace

TEST_F(OcclusionCullingTest, StaticListIsOneBlockThroughTheResultFilterAndOthersAskTheService)
{
    ScopedJobQueue queue(4);
    NodeList statics(3000, 5);
    NodeList dynamics(3000, 6);
    const SceneCullingParameters parameters{};
    {
        // Lives in an inner scope so that it is destroyed before the counts of live queries and
        // contexts are checked.
        CullResults results;
        results.sources[kStaticRenderers] = statics.Source();
        results.sources[kDynamicRenderers] = dynamics.Source();
        results.useOcclusionCulling = true;
        results.occlusionContext = occlusion.CreateContext(parameters);
        BlockRecord record;
        results.sceneCullingBlockCallback = &RecordBlock;
        results.sceneCullingBlockCallbackUserData = &record;
        results.occlusionCullingFence =
            ScheduleOcclusionCullingJobs(GetJobQueue(), results, results.occlusionOutput);
        // The occlusion fence goes in as the dependency, so no culling block reads the occlusion
        // output before the shares are merged.
        RunCull(parameters, results, results.occlusionCullingFence);
        SyncCullResults(results);

        EXPECT_TRUE(results.occlusionOutput.usable);
        EXPECT_EQ(6, occlusion.shares.load());
        // 0x3f has the six lowest bits set, one for each of the six shares, so none was left out
        // of the merge.
        EXPECT_EQ(0x3f, occlusion.mergedMask);
        // Indices 0 and 291 are expected although NodeList disables both: the static list takes
        // its indices from the occlusion answer, not from the node filter.
        std::vector<int32_t> everyThird;
        for (int32_t i = 0; i < 3000; i += 3)
            everyThird.push_back(i);
        EXPECT_EQ(everyThird, Visible(results, kStaticRenderers));
        for (int32_t index : Visible(results, kDynamicRenderers))
            EXPECT_EQ(0, index % 2);
        EXPECT_FALSE(Visible(results, kDynamicRenderers).empty());
        // The static list's one block does no work of its own: only the
        // dynamic list's blocks call back.
        for (const auto& block : record.blocks)
            EXPECT_EQ(dynamics.nodes.data(), block.first);
    }
    // The results destroy the main query and the context.
    EXPECT_EQ(0, occlusion.queries);
    EXPECT_EQ(0, occlusion.contexts);
}

TEST_F(OcclusionCullingTest, JobCountFollowsWorkersAndAFailedShareMakesTheResultUnusable)
{
    struct Case
    {
        int workers;
        bool single;
        int failing;
        int expectedJobs;
        bool usable;
    };
    // One job does it all with 0 or 2 workers, six share the work with 3 or 4. singleOcclusionJob
    // forces one job in spite of 4 workers, and a failing value of -1 lets every share succeed.
    const Case cases[] = {{0, false, -1, 1, true},
                          {2, false, -1, 1, true},
                          {3, false, -1, 6, true},
                          {4, true, -1, 1, true},
                          {4, false, 4, 6, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.workers);
        ScopedJobQueue queue(c.workers);
        // One fake serves all cases, so its counters start again here; otherwise the first case's
        // share would count in the second.
        occlusion.shares = 0;
        occlusion.failingShare = c.failing;
        occlusion.createdQueries = 0;
        NodeList statics(100, 9);
        CullResults results;
        results.sources[kStaticRenderers] = statics.Source();
        results.useOcclusionCulling = true;
        results.singleOcclusionJob = c.single;
        results.occlusionContext = occlusion.CreateContext(SceneCullingParameters());
        results.occlusionCullingFence =
            ScheduleOcclusionCullingJobs(GetJobQueue(), results, results.occlusionOutput);
        const SceneCullingParameters parameters{};
        RunCull(parameters, results, results.occlusionCullingFence);
        SyncCullResults(results);
        EXPECT_EQ(c.expectedJobs, occlusion.shares.load());
        EXPECT_EQ(c.expectedJobs, occlusion.createdQueries);
        EXPECT_EQ(c.usable, results.occlusionOutput.usable);
        // An unusable answer culls the static list as without occlusion.
        if (!c.usable)
        {
            // Without planes the reference holds all nodes but the disabled 0 and 97, so 98 of
            // 100.
            EXPECT_EQ(ReferenceCull(parameters, statics), Visible(results, kStaticRenderers));
        }
        // Only the main query is left, for the results to destroy.
        EXPECT_EQ(1, occlusion.queries);
    }
}

// With occlusion culling one job builds the casters' boxes of lists 1 to 4;
// each shadowed light makes its own query, which learns them with the
// negated light direction before its blocks cull through it; the last job
// of the light destroys the query. Without the context nothing asks the
// service.
TEST_F(OcclusionCullingTest, ShadowedLightsCullTheirCastersThroughTheirOwnQueries)
{
    ScopedJobQueue queue(4);
    NodeList dynamics(9000, 21);
    NodeList intermediates(30, 22);
    CullingSourceArrays sources[kVisibleListCount];
    sources[kDynamicRenderers] = dynamics.Source();
    sources[kGlobalIntermediateRenderers] = intermediates.Source();
    // Point lights at the origin whose range holds every node.
    SharedLightData lightData[2];
    for (int i = 0; i < 2; ++i)
    {
        lightData[i].Reset();
        // Centres lie at most 100 * sqrt(3) = 173 units away and the farthest box corner about
        // 178, well within this range.
        lightData[i].m_Range = 1000.0f;
        lightData[i].m_Direction = i == 0 ? Vector3f(0.0f, 0.0f, 1.0f) : Vector3f(1.0f, 0.0f, 0.0f);
    }
    const ShadowCullData cameraData;
    for (const bool withContext : {true, false})
    {
        SCOPED_TRACE(withContext);
        occlusion.createdQueries = 0;
        occlusion.shadowBlocks = 0;
        occlusion.feeds.clear();
        ShadowedLightCulling lights[2];
        for (int i = 0; i < 2; ++i)
            lights[i].light = &lightData[i];
        ShadowCasterCullingInput input;
        input.sources = sources;
        input.occlusionContext = withContext ? occlusion.CreateContext(SceneCullingParameters()) : nullptr;
        CullShadowCastersForLights(2, input, cameraData, lights);
        // Both fences come first: the casters, the feeds and the query counts below are settled
        // once the lights' last jobs are done.
        for (ShadowedLightCulling& light : lights)
            SyncFence(light.fence);

        EXPECT_EQ(withContext ? 2 : 0, occlusion.createdQueries);
        EXPECT_EQ(0, occlusion.queries);
        for (ShadowedLightCulling& light : lights)
            EXPECT_EQ(nullptr, light.occlusionQuery);
        ASSERT_EQ(size_t(withContext ? 2 : 0), occlusion.feeds.size());
        for (const FakeOcclusion::Feed& feed : occlusion.feeds)
        {
            // One feed holds both lists, 9000 dynamic and 30 intermediate casters, and starts with
            // dynamic node 0.
            EXPECT_EQ(size_t(9030), feed.count);
            EXPECT_EQ(dynamics.bounds[0].GetMin(), feed.first.m_Min);
            EXPECT_EQ(dynamics.bounds[0].GetMax(), feed.first.m_Max);
            EXPECT_TRUE(feed.lightDirection == Vector3f(0.0f, 0.0f, -1.0f) ||
                        feed.lightDirection == Vector3f(-1.0f, 0.0f, 0.0f));
        }
        if (withContext)
        {
            // The check above accepts either direction because the order of the feeds depends on
            // timing; this one makes sure that each light fed its own.
            EXPECT_NE(occlusion.feeds[0].lightDirection, occlusion.feeds[1].lightDirection);
        }
        // Every block of both lists asked the light's query: more than one
        // block of the long list per light.
        EXPECT_EQ(withContext, occlusion.shadowBlocks.load() > 2 * 2);
        // Without a context the check above would still accept up to 4 calls, one per light and
        // list; this one demands none.
        EXPECT_TRUE(withContext || occlusion.shadowBlocks.load() == 0);
        for (ShadowedLightCulling& light : lights)
        {
            // The fake lets even indices through, so an odd caster shows that no query was asked.
            bool odd = false;
            for (int list : {int(kDynamicRenderers), int(kGlobalIntermediateRenderers)})
            {
                EXPECT_FALSE(light.visibleCasters[list].empty()) << list;
                for (int32_t index : light.visibleCasters[list])
                    odd = odd || index % 2 == 1;
            }
            EXPECT_EQ(!withContext, odd);
        }
        // The test made this context and gives it back itself, after both lights' jobs are done.
        // CullResults, by contrast, destroys its own.
        if (withContext)
            occlusion.DestroyContext(input.occlusionContext);
    }
}

// A plain TEST, so no service is installed when the flag asks for occlusion. The cull clears the
// flag and sends the static list through the ordinary filters.
TEST(SceneCullingJobs, OcclusionWithoutServiceFallsBackToFrustumCulling)
{
    NodeList statics(1000, 11);
    const SceneCullingParameters parameters = MakeParameters();
    CullResults results;
    results.sources[kStaticRenderers] = statics.Source();
    results.useOcclusionCulling = true;
    RunCull(parameters, results);
    EXPECT_FALSE(results.useOcclusionCulling);
    EXPECT_EQ(ReferenceCull(parameters, statics), Visible(results, kStaticRenderers));
}

TEST(SceneSettings, NotLoadedGivesNull)
{
    // A manager left in the slot by another test would make the next check meaningless, so the
    // test stops here.
    ASSERT_EQ(nullptr, GetGameManagerPtrFromSlot(kSceneSettingsSlot));
    EXPECT_EQ(nullptr, GetSceneSettingsIfLoaded());
}
