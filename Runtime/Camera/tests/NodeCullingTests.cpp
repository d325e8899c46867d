// Node culling tests on index lists, shadow-caster pre-tests and per-object
// light lists.
#include <gtest/gtest.h>

#include <limits>
#include <numeric>
#include <vector>

#include "Runtime/Camera/Culling/NodeCulling.h"
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Lighting/CulledLights.h"

namespace
{
// A renderer with a hand-set position and a box of half size 0.5, so a node at x = 10 spans 9.5 to
// 10.5. It draws nothing and its materials are null.
class StubRenderer : public BaseRenderer
{
public:
    explicit StubRenderer(const Vector3f& position, uint32_t layer = 0, int materials = 0)
        : BaseRenderer(kRendererMesh), m_Layer(layer), m_Materials(materials)
    {
        m_TransformInfo.worldMatrix.SetTranslate(position);
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        m_TransformInfo.worldAABB = AABB(position, Vector3f(0.5f, 0.5f, 0.5f));
        // With the flags cleared and UpdateTransformInfo empty, the boxes written above stay as
        // they are.
        m_TransformDirty = m_BoundsDirty = false;
    }
    void Render(int) override {}
    uint32_t GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return m_Materials; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
    void UpdateTransformInfo() override {}

private:
    uint32_t m_Layer;
    int m_Materials;
};

// Nodes 0..count-1 at x = 0, 10, 20 ... on layer index % 4.
struct NodeFixture
{
    explicit NodeFixture(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            renderers.emplace_back(new StubRenderer(Vector3f(10.0f * float(i), 0, 0), uint32_t(i % 4)));
            SceneNode node;
            node.renderer = renderers.back().get();
            // The layer is stored in the node as well as in the renderer, and the two must agree.
            node.layer = uint32_t(i % 4);
            nodes.push_back(node);
            bounds.push_back(renderers.back()->GetTransformInfo().worldAABB);
        }
        indices.resize(nodes.size());
        std::iota(indices.begin(), indices.end(), 0);
    }
    // Refills the indices before each use, because culling compacts the list in place and leaves
    // the array changed. The returned list points into this fixture, so a later call overwrites
    // what an earlier list refers to.
    IndexList All()
    {
        std::iota(indices.begin(), indices.end(), 0);
        return IndexList{indices.data(), static_cast<int32_t>(indices.size())};
    }
    // Copies only the first size entries; what lies behind them in the array is left over from
    // before the culling.
    static std::vector<int32_t> Kept(const IndexList& list)
    {
        return {list.indices, list.indices + list.size};
    }

    std::vector<std::unique_ptr<StubRenderer>> renderers;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    std::vector<int32_t> indices;
};
} // namespace

TEST(NodeCulling, NoPlanesKeepEveryNodeAndPlanesCompactInOrder)
{
    NodeFixture f(5);
    // No planes are set yet, so the first cull must keep all five nodes.
    SceneCullingParameters params;
    IndexList list = f.All();
    CullIndexListByFrustum(params, f.bounds.data(), list);
    EXPECT_EQ(5, list.size);
    // x <= 25 and x >= 5: nodes 1 and 2.
    const Plane planes[2] = {Plane(Vector3f(-1, 0, 0), 25.0f), Plane(Vector3f(1, 0, 0), -5.0f)};
    // A point is inside a plane when normal · point + distance is not negative. Node 0 reaches
    // only x = 0.5 and fails the second plane; node 3 starts at 29.5 and fails the first, as does
    // node 4 at 39.5.
    params.SetCullingPlanes(planes, 2);
    list = f.All();
    CullIndexListByFrustum(params, f.bounds.data(), list);
    EXPECT_EQ((std::vector<int32_t>{1, 2}), NodeFixture::Kept(list));
    // The range form appends to its output list, so it starts at size 0 and writes over the
    // fixture's index array.
    IndexList out{f.indices.data(), 0};
    CullAABBRangeByFrustum(out, params, f.bounds.data(), 0, 5);
    EXPECT_EQ((std::vector<int32_t>{1, 2}), NodeFixture::Kept(out));
    IndexList empty{f.indices.data(), 0};
    CullIndexListByFrustum(params, f.bounds.data(), empty);
    EXPECT_EQ(0, empty.size);
}

// The list and range forms keep exactly the boxes the one-box test keeps, for
// every list length around the eight-box groups and any plane count, with
// boxes touching planes, degenerate, huge and not-a-number.
TEST(NodeCulling, FrustumFormsKeepWhatTheOneBoxTestKeeps)
{
    // A constant seed makes the boxes and planes repeatable, so that a failure can be reproduced.
    uint32_t state = 2024;
    auto next = [&state](float low, float high)
    {
        // The unsigned multiplication wraps by design. The upper 24 bits fit a float exactly, and
        // dividing them by 2^24 gives a fraction from 0 to just under 1.
        state = state * 1664525u + 1013904223u;
        return low + (high - low) * float(state >> 8) / float(1u << 24);
    };
    std::vector<AABB> bounds;
    for (int i = 0; i < 203; ++i)
        bounds.emplace_back(Vector3f(next(-30, 30), next(-30, 30), next(-30, 30)),
                            Vector3f(next(0, 6), next(0, 6), next(0, 6)));
    bounds[3] = AABB(Vector3f(20, 0, 0), Vector3f(0, 0, 0)); // on the x = 20 plane
    bounds[9] = AABB(Vector3f(25, 0, 0), Vector3f(5, 0, 0)); // touching it from outside
    // The test does not say whether the huge and not-a-number boxes should be kept, only that all
    // forms give the same answer for them.
    bounds[17] = AABB(Vector3f(0, 0, 0), Vector3f(1e30f, 1e30f, 1e30f));
    bounds[18].m_Center.x = std::numeric_limits<float>::quiet_NaN();
    // The x = 20 plane comes first, so it is part of every plane count below and the touching
    // boxes are always tested against it.
    std::vector<Plane> planes = {Plane(Vector3f(-1, 0, 0), 20.0f), Plane(Vector3f(0, 1, 0), 10.0f)};
    for (int i = 0; i < 8; ++i)
    {
        Vector3f normal(next(-1, 1), next(-1, 1), next(-1, 1));
        // Divides by the length to give a unit normal, so that the distance is in the same units
        // as the box extents.
        planes.push_back(Plane(normal * (1.0f / Magnitude(normal)), next(-5, 25)));
    }
    for (int planeCount : {1, 4, 6, 7, 10})
    {
        SceneCullingParameters params;
        params.SetCullingPlanes(planes.data(), planeCount);
        // The lengths cover full groups of eight and remainders: 7 is a remainder only, 16 is two
        // groups, 23 is two groups and 7, and 203 is 25 groups and 3. The special boxes join as
        // the count grows: box 3 from 7, box 9 from 16, boxes 17 and 18 from 23.
        for (int count : {0, 1, 7, 8, 9, 16, 23, 64, 203})
        {
            // The one-box test is the reference here; both list forms are compared with its
            // answers.
            std::vector<int32_t> expected;
            for (int32_t i = 0; i < count; ++i)
                if (TestAABBAgainstPlanesSoA(bounds[size_t(i)], params.planePacks, params.planePackLanes))
                    expected.push_back(i);
            // A list in reverse order, so that kept entries move forward.
            std::vector<int32_t> indices(static_cast<size_t>(count));
            for (int32_t i = 0; i < count; ++i)
                indices[size_t(i)] = count - 1 - i;
            IndexList list{indices.data(), count};
            CullIndexListByFrustum(params, bounds.data(), list);
            // The input list ran backwards and compaction keeps its order, so the expected indices
            // are compared backwards too.
            std::vector<int32_t> reversed(expected.rbegin(), expected.rend());
            EXPECT_EQ(reversed, NodeFixture::Kept(list)) << planeCount << " planes, " << count << " boxes";
            // The range form appends after what the list holds.
            std::vector<int32_t> storage(size_t(count) + 2, -7);
            IndexList out{storage.data(), 2};
            CullAABBRangeByFrustum(out, params, bounds.data(), 0, count);
            // Skips the two entries that were there before; out.size includes them.
            std::vector<int32_t> appended(storage.begin() + 2, storage.begin() + out.size);
            EXPECT_EQ(expected, appended) << planeCount << " planes, " << count << " boxes";
            EXPECT_EQ(-7, storage[0]);
        }
    }
}

TEST(NodeCulling, LayerMaskRendererDisabledAndLOD)
{
    // Each node but 0 and 2 fails for one reason: 1 by its LOD mask, 3 by its layer, 4 by having
    // no renderer and 5 by being disabled.
    NodeFixture f(6);
    f.nodes[4].renderer = nullptr;
    f.nodes[5].disabled = 1;
    // Only the second LOD level, bit 0x2, is active.
    const uint8_t activeMasks[1] = {0x2};
    LODDataEntry lod{activeMasks};
    f.nodes[1].lodGroupIndex = 0;
    f.nodes[1].lodDataIndex = 0;
    f.nodes[1].lodMask = 0x1; // not the active level
    f.nodes[2].lodGroupIndex = 0;
    f.nodes[2].lodDataIndex = 0;
    // 0x3 & 0x2 is not zero, so a node that belongs to several levels is kept when one of them is
    // active.
    f.nodes[2].lodMask = 0x3;
    SceneCullingParameters params;
    params.lodDataArray = &lod;
    // Clears layer 3, which is the layer of node 3 alone.
    params.cullingMask = ~(1u << 3);
    IndexList out{f.indices.data(), 0};
    CullNodeRangeByLayerAndLOD(params, f.nodes.data(), 0, 6, out);
    EXPECT_EQ((std::vector<int32_t>{0, 2}), NodeFixture::Kept(out));
}

TEST(NodeCulling, LayerCullDistances)
{
    NodeFixture f(4);
    SceneCullingParameters params;
    // This mode is tested with node distances of 0, 10, 20 and 30 along x.
    params.layerCullMode = kLayerCullSpherical;
    params.layerCullDistances[0] = 0.0f;  // node 0: no limit
    params.layerCullDistances[1] = 5.0f;  // node 1 at 10: out
    params.layerCullDistances[2] = 20.0f; // node 2 at 20: exactly on the limit, kept
    params.layerCullDistances[3] = 29.0f; // node 3 at 30: out
    IndexList list = f.All();
    CullIndexListByLayerDistance(params, f.nodes.data(), f.bounds.data(), list);
    EXPECT_EQ((std::vector<int32_t>{0, 2}), NodeFixture::Kept(list));

    params.layerCullMode = kLayerCullPlanar;
    // The normal points towards negative x, so the distance beyond the plane grows with x. A box
    // counts by its nearest edge: node 2 gives 20 - 0.5 = 19.5, which equals its limit and is
    // kept.
    params.layerFarCullPlane = Plane(Vector3f(-1, 0, 0), 0.0f);
    params.layerCullDistances[0] = 100.0f;
    params.layerCullDistances[1] = 9.0f;  // box reaches 10.5 - 0.5 = 9.5 > 9: out
    params.layerCullDistances[2] = 19.5f; // box edge at 19.5: kept
    params.layerCullDistances[3] = 100.0f;
    list = f.All();
    // No culling planes are set, so the distance limits alone decide this result.
    CullIndexListVisibleAndInDistance(params, f.nodes.data(), f.bounds.data(), list);
    EXPECT_EQ((std::vector<int32_t>{0, 2, 3}), NodeFixture::Kept(list));
}

TEST(NodeCulling, SpheresSetAndClearTheirBit)
{
    SceneCullingParameters params;
    const Plane plane(Vector3f(1, 0, 0), 0.0f);
    params.SetCullingPlanes(&plane, 1);
    // Four floats per sphere: centre, then radius. Against x >= 0 the first is fully inside, the
    // second reaches only -2 + 1 = -1 and is outside, and the third reaches -0.5 + 1 = 0.5 and
    // still counts as visible.
    const float spheres[] = {1, 0, 0, 0.5f, -2, 0, 0, 1.0f, -0.5f, 0, 0, 1.0f};
    // The starting values cover setting the bit, clearing it and leaving it set. The low bit must
    // survive: 0x01 becomes 0x81 and 0x81 becomes 0x01.
    uint8_t states[3] = {0x01, 0x81, 0x80};
    CullSpheresByFrustum(params, spheres, 0, 3, states, 0x80, true);
    EXPECT_EQ(0x81, states[0]);
    EXPECT_EQ(0x01, states[1]);
    EXPECT_EQ(0x80, states[2]);
    // With false as the last argument a sphere outside the planes does not lose its bit, so entry
    // 1 stays 0x80.
    uint8_t kept[3] = {0x80, 0x80, 0x00};
    CullSpheresByFrustum(params, spheres, 0, 3, kept, 0x80, false);
    EXPECT_EQ(0x80, kept[1]);
}

TEST(ShadowCasterCulling, CandidatesAndSphere)
{
    // In the first pass only node 0 remains: 1 casts no shadows, 2 is lightmapped and skipped, and
    // 3 is beyond its layer's distance.
    NodeFixture f(4);
    f.renderers[1]->m_CastShadows = kShadowCastingOff;
    // Index 0 is a real lightmap index, so it already marks the renderer as lightmapped.
    f.renderers[2]->m_LightmapIndex = 0;
    ShadowCullData data;
    data.useSphericalShadowCulling = true;
    data.layerShadowCullDistances[3] = 25.0f; // node 3 at 30: out
    ShadowCasterCullingParams params;
    // The params hold a pointer, so the change to data further down reaches the second call
    // without setting it again.
    params.shadowCullData = &data;
    params.skipLightmappedCasters = true;
    IndexList list = f.All();
    CullShadowCasters(params, f.nodes.data(), f.bounds.data(), list);
    EXPECT_EQ((std::vector<int32_t>{0}), NodeFixture::Kept(list));

    params.skipLightmappedCasters = false;
    // A distance of 0 means no limit, so node 3 becomes a candidate again.
    data.layerShadowCullDistances[3] = 0.0f;
    // The sphere spans x = 8 to 32. Node 0 ends at 0.5 and is outside; node 1 is inside but still
    // casts no shadows; nodes 2 and 3 remain.
    params.lightSphere = Vector4f(20.0f, 0.0f, 0.0f, 12.0f);
    list = f.All();
    CullShadowCastersBySphere(params, f.nodes.data(), f.bounds.data(), list);
    EXPECT_EQ((std::vector<int32_t>{2, 3}), NodeFixture::Kept(list));
}

// A node whose removal is pending keeps its renderer pointer while the
// renderer itself may be gone: it casts no shadow and its renderer is not read.
TEST(ShadowCasterCulling, NodesPendingRemovalAreNoCasters)
{
    NodeFixture f(3);
    f.nodes[1].disabled = 1;
    // Destroys the renderer while the node keeps its old pointer. The disabled flag must be tested
    // before the pointer is followed, or the culling reads freed memory.
    f.renderers[1].reset();
    ShadowCullData data;
    ShadowCasterCullingParams params;
    params.shadowCullData = &data;
    IndexList list = f.All();
    CullShadowCasters(params, f.nodes.data(), f.bounds.data(), list);
    EXPECT_EQ((std::vector<int32_t>{0, 2}), NodeFixture::Kept(list));
}

TEST(ShadowCasterCulling, ShadowRangeWithAndWithoutSphere)
{
    ShadowCullData data;
    data.planarLayerCullPlane = Plane(Vector3f(-1, 0, 0), 0.0f);
    // A box counts by its nearest edge: the one at 9 starts at 8.5 and is in range, the one at 11
    // starts at 10.5 and is not.
    data.planarBaseDistance = 10.0f;
    EXPECT_TRUE(IsAABBInShadowRange(data, AABB(Vector3f(9, 0, 0), Vector3f(0.5f, 0.5f, 0.5f))));
    EXPECT_FALSE(IsAABBInShadowRange(data, AABB(Vector3f(11, 0, 0), Vector3f(0.5f, 0.5f, 0.5f))));
    data.useShadowCullSphere = true;
    data.shadowCullRadius = 5.0f;
    // The square is stored beside the radius and must be kept equal to it: 5 * 5 = 25.
    data.shadowCullSquareRadius = 25.0f;
    // The box at 5.2 starts at 4.7, within the radius of 5. The one at 6 starts at 5.5, so the
    // sphere refuses it although the plane distance of 10 would let it through.
    EXPECT_TRUE(IsAABBInShadowRange(data, AABB(Vector3f(5.2f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f))));
    EXPECT_FALSE(IsAABBInShadowRange(data, AABB(Vector3f(6, 0, 0), Vector3f(0.5f, 0.5f, 0.5f))));
}

// Per-object lights

namespace
{
// Three lights and a list of visible nodes. The tests refer to the lights by index: 0 is the
// directional light, 1 the point light near the origin and 2 the off-screen one at x = 100. The
// light entries point to members of this struct, so it must not be copied or moved while they are
// in use.
struct LightFixture
{
    SharedLightData directional, point, farPoint;
    CulledLightSet lights;
    std::vector<std::unique_ptr<StubRenderer>> renderers;
    dynamic_array<VisibleNode> visible;

    LightFixture()
    {
        directional.m_Type = kLightDirectional;
        point.m_Type = kLightPoint;
        point.m_Range = 5.0f;
        point.m_WorldPosition = Vector3f(2, 0, 0);
        // Copies the type and the range of 5, so the two point lights differ only in position.
        farPoint = point;
        farPoint.m_WorldPosition = Vector3f(100, 0, 0);
        Add(directional, kDirectionalLights, 0.5f);
        Add(point, kOnScreenPointLights, 1.0f);
        Add(farPoint, kOffScreenPointLights, 1.0f);
    }
    void Add(const SharedLightData& data, CulledLightGroup group, float luminance)
    {
        CulledLight light;
        light.lightData = &data;
        light.intensityLuminance = luminance;
        light.sphere = Vector4f(data.m_WorldPosition, data.m_Range);
        lights.lights.push_back(light);
        // The total and the group count must grow with each light added, as the culling is given
        // all three.
        lights.numLights++;
        lights.groupCounts[group]++;
    }
    void AddNode(const Vector3f& position, int materials = 0)
    {
        renderers.emplace_back(new StubRenderer(position, 0, materials));
        VisibleNode node;
        // The renderer is held by a unique_ptr, so this address stays valid when the vector grows.
        node.renderer = renderers.back().get();
        node.transformInfo = renderers.back()->GetTransformInfo();
        // Neither 0 nor 1, so a test can tell a result that was written from a field that was left
        // alone.
        node.litByOffscreenLight = 7;
        visible.push_back(node);
    }
};
} // namespace

TEST(PerObjectLights, ListsSortedByImportanceWithOffsets)
{
    LightFixture f;
    // This node is reached by the directional light and the point light 2 units away; the one at
    // 100 is far out of range. The second node is reached by the directional light and the
    // off-screen one.
    f.AddNode(Vector3f(0, 0, 0));
    f.AddNode(Vector3f(100, 0, 0));
    f.lights.lights[1].renderMode = 1; // +1000
    dynamic_array<LightImportance> out;
    dynamic_array<int32_t> offsets;
    JobWaitHandle fence;
    CullPerObjectLights(fence, 1, f.visible, f.lights, out, offsets);
    // The jobs write the outputs, so nothing may be read before this wait.
    SyncFence(fence);
    // One offset per node plus a final end. The lights of node i lie from offsets[i] up to
    // offsets[i + 1], so 0, 2, 4 means two lights each.
    ASSERT_EQ(3u, offsets.size());
    EXPECT_EQ(0, offsets[0]);
    EXPECT_EQ(2, offsets[1]);
    EXPECT_EQ(4, offsets[2]);
    EXPECT_EQ(1, out[0].index); // the biased point light first
    EXPECT_EQ(0, out[1].index);
    EXPECT_EQ(0, f.visible[0].litByOffscreenLight);
    EXPECT_EQ(2, out[2].index); // the off-screen light at the node
    EXPECT_EQ(1, f.visible[1].litByOffscreenLight);
}

TEST(PerObjectLights, BakedOnlyLightsReachOnlyUnlightmappedRenderers)
{
    LightFixture f;
    f.lights.lights[0].lightmapState = kLightmapStateMixed;
    // At x = 50 both point lights are out of range, since they reach only up to 7 and down to 95.
    // The directional light alone decides the counts.
    f.AddNode(Vector3f(50, 0, 0));
    f.AddNode(Vector3f(50, 0, 0));
    f.renderers[0]->m_LightProbeUsage = 0;
    f.renderers[1]->m_LightmapIndex = 2;
    dynamic_array<LightImportance> out;
    dynamic_array<int32_t> offsets;
    JobWaitHandle fence;
    CullPerObjectLights(fence, 1, f.visible, f.lights, out, offsets);
    SyncFence(fence);
    // The first renderer gets one light. The lightmapped one gets none, so its start and end
    // offsets are equal.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 1}), std::vector<int32_t>(offsets.begin(), offsets.end()));
}

TEST(PerObjectLights, NothingRunsWithoutLightsOrNodes)
{
    LightFixture f;
    dynamic_array<LightImportance> out;
    // An entry put in beforehand shows that the early return leaves the output as it was and does
    // not clear it.
    out.push_back(LightImportance{9, 9.0f});
    dynamic_array<int32_t> offsets;
    JobWaitHandle fence;
    CullPerObjectLights(fence, 1, f.visible, f.lights, out, offsets);
    // Lights but no nodes: no job group is started. The second call has a node but no lights and
    // must end the same way.
    EXPECT_FALSE(fence.HasGroup());
    f.AddNode(Vector3f(0, 0, 0));
    CulledLightSet none;
    CullPerObjectLights(fence, 1, f.visible, none, out, offsets);
    EXPECT_FALSE(fence.HasGroup());
    EXPECT_EQ(1u, out.size());
    EXPECT_TRUE(offsets.empty());
    EXPECT_EQ(7, f.visible[0].litByOffscreenLight);
}

TEST(PerObjectLights, DeferredPathWithOpaqueMaterialsGetsNoPairs)
{
    LightFixture f;
    f.AddNode(Vector3f(0, 0, 0));
    dynamic_array<LightImportance> out;
    dynamic_array<int32_t> offsets;
    JobWaitHandle fence;
    CullPerObjectLights(fence, 3, f.visible, f.lights, out, offsets);
    SyncFence(fence);
    EXPECT_TRUE(out.empty());
    // Unlike the case without lights, the culling does run here: it writes offsets with an empty
    // range and sets the off-screen flag to 0.
    EXPECT_EQ((std::vector<int32_t>{0, 0}), std::vector<int32_t>(offsets.begin(), offsets.end()));
    EXPECT_EQ(0, f.visible[0].litByOffscreenLight);
}

TEST(PerObjectLights, JobCountOfHugeScenesDoesNotOverflow)
{
    // 70,000 * 40,000 is 2,800,000,000, which is more than a 32-bit int holds. The result amounts
    // to one job per 500 pairs of light and renderer.
    EXPECT_EQ(5600000, CalculatePerObjectLightJobCount(70000, 40000));
    // A single renderer already has 70,000 pairs, far above 500, so the share is held at 1 and
    // does not drop to 0.
    EXPECT_EQ(1, CalculatePerObjectLightRenderersPerJob(70000, 40000));
    EXPECT_EQ(0, CalculatePerObjectLightJobCount(0, 40000));
    // One light and ten renderers make ten pairs, so one job takes all ten renderers.
    EXPECT_EQ(10, CalculatePerObjectLightRenderersPerJob(1, 10));

    // 70,000 lights over 40,000 deferred, opaque renderers: the split runs and
    // every renderer gets an empty list.
    LightFixture f;
    // The fixture already holds three lights, so this brings the total to 70,000.
    for (int i = 0; i < 70000 - 3; ++i)
        f.Add(f.point, kOnScreenPointLights, 1.0f);
    for (int i = 0; i < 40000; ++i)
        f.AddNode(Vector3f(float(i), 0, 0));
    dynamic_array<LightImportance> out;
    dynamic_array<int32_t> offsets;
    JobWaitHandle fence;
    CullPerObjectLights(fence, 3, f.visible, f.lights, out, offsets);
    SyncFence(fence);
    EXPECT_TRUE(out.empty());
    // Writing i + 1 < size() keeps the loop from running on an empty list, where size() - 1 would
    // wrap. Equal neighbours and a last offset of 0 together prove that every offset is 0.
    for (size_t i = 0; i + 1 < offsets.size(); ++i)
        if (offsets[i] != offsets[i + 1])
            ADD_FAILURE() << "node " << i << " " << offsets[i] << " " << offsets[i + 1];
    // Must be an ASSERT, because the next line reads element 40,000.
    ASSERT_EQ(40001u, offsets.size());
    EXPECT_EQ(0, offsets[40000]);
}
