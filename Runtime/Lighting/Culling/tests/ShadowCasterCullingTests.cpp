// Shadow-caster culling: the light's planes, the camera record, cascades and
// the per-light jobs.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/NodeCulling.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Foundation/Geometry/Frustum.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Lighting/Culling/ShadowCasterCulling.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Settings/ScreenManager.h"

namespace
{
// A fixed 640 by 480 screen, so the tests need no real display. The fixture gives its camera an
// aspect of 1, not this screen's 4:3.
class TestScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 640; }
    int GetHeight() const override { return 480; }
};

// A camera at the origin looking down +z (near 1, far 100, 60 degrees), a
// quality level with the given shadow distance and projection.
class ShadowCullingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetScreenManager(new TestScreen());
        m_Quality = static_cast<QualitySettings*>(
            ProduceObject(QualitySettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Quality->Reset();
        SetGameManagerInSlot(kQualitySettingsSlot, m_Quality);
        // Writes through m_Quality, so it has to follow the creation and Reset of the settings
        // object.
        SetQuality(50.0f, 0);
        GameObject& object = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        m_Object = &object;
        // Components sit in the order of the names passed to CreateGameObject: Transform is 0,
        // Camera is 1. The cast is unchecked, so a change to that list must change the index too.
        m_Camera = static_cast<Camera*>(&object.GetComponentAtIndex(1));
        m_Camera->SetNear(1.0f);
        m_Camera->SetFar(100.0f);
        m_Camera->SetFov(60.0f);
        m_Camera->SetAspect(1.0f);
    }
    // The camera object goes first, while the settings and the screen are still installed. The
    // slot is emptied before the settings are destroyed, so it does not point to a dead object.
    void TearDown() override
    {
        DestroyObjectImmediate(m_Object, 0);
        SetGameManagerInSlot(kQualitySettingsSlot, nullptr);
        DestroyObjectImmediate(m_Quality, 0);
        SetScreenManager(nullptr);
    }
    // Changes the current quality level; projection 0 is close fit, 1 is stable fit. A
    // ShadowCullData made earlier keeps its old values, so call Prepare again afterwards.
    void SetQuality(float shadowDistance, int projection)
    {
        QualitySetting& level =
            m_Quality->GetQualitySettings()[static_cast<size_t>(m_Quality->GetCurrentIndex())];
        level.shadowDistance = shadowDistance;
        level.shadowProjection = projection;
    }
    ShadowCullData Prepare()
    {
        ShadowCullData data;
        PrepareShadowCullData(*m_Camera, m_Camera->GetCameraToWorldMatrix().GetPosition(),
                              ShaderReplaceData(), nullptr, data);
        return data;
    }
    // Runs the plane builder with none of the six frustum planes skipped and returns how many
    // planes it wrote. The vector is a position for a point light and a direction for a
    // directional one.
    int Build(const ShadowCullData& data, int type, const Vector3f& vector, Plane planes[kMaxCullingPlanes])
    {
        const bool noSkip[6] = {false, false, false, false, false, false};
        return BuildShadowCasterCullPlanes(false, data.shadowCullPlanes, data.clipToWorld,
                                           data.cameraPosition, type, vector, planes, noSkip, 1.0f,
                                           data.shadowDistanceOverFar);
    }
    // Finds the plane at any index, within small tolerances. The sign of the normal counts: the
    // same plane facing the other way is no match.
    static bool HasPlane(const Plane* planes, int count, const Plane& plane)
    {
        for (int i = 0; i < count; ++i)
            if (Magnitude(planes[i].normal - plane.normal) < 1e-4f &&
                std::fabs(planes[i].distance - plane.distance) < 1e-3f)
                return true;
        return false;
    }

    QualitySettings* m_Quality = nullptr;
    GameObject* m_Object = nullptr;
    // A component of m_Object, which goes away with it; TearDown therefore destroys the object and
    // the settings but not the camera by itself.
    Camera* m_Camera = nullptr;
};
} // namespace

TEST_F(ShadowCullingTest, CameraRecordHoldsTheShadowDistanceFrustum)
{
    const ShadowCullData data = Prepare();
    EXPECT_EQ(m_Camera, data.camera);
    EXPECT_FLOAT_EQ(50.0f, data.shadowDistance);
    EXPECT_FLOAT_EQ(0.5f, data.shadowDistanceOverFar);
    EXPECT_NEAR(1.0f, Dot(data.viewDirection, m_Camera->GetCameraToWorldMatrix().GetAxisZ() * -1.0f), 1e-5f);
    // The far plane sits at the shadow distance along the view.
    const Vector3f at49 = data.viewDirection * 49.0f;
    const Vector3f at51 = data.viewDirection * 51.0f;
    // A positive distance is inside, so the depths 49 and 51 enclose a plane at 50. The
    // farPlaneDistance checked next is still the camera's own 100.
    EXPECT_GT(data.cameraCullPlanes[5].GetDistanceToPoint(at49), 0.0f);
    EXPECT_LT(data.cameraCullPlanes[5].GetDistanceToPoint(at51), 0.0f);
    EXPECT_NEAR(100.0f, data.farPlaneDistance, 1e-3f);
    EXPECT_FALSE(data.useShadowCullSphere);
    EXPECT_FLOAT_EQ(1e15f, data.shadowCullRadius);
    // Compared exactly, because a regular projection is taken over as it is and not rebuilt.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(data.cameraWorldToClip.GetPtr()[i], data.cullingWorldToClip.GetPtr()[i]);
}

TEST_F(ShadowCullingTest, ObliqueProjectionIsRebuiltAsARegularPerspective)
{
    Matrix4x4f regular;
    regular.SetPerspective(60.0f, 1.0f, 1.0f, 100.0f);
    // An oblique near plane: the near corners leave their places on the
    // eye's rays.
    Matrix4x4f shifted = regular;
    // Makes clip z depend on x, which tilts the near plane against the view direction.
    shifted.Get(2, 0) = 0.3f;
    m_Camera->SetProjectionMatrix(shifted);
    const ShadowCullData data = Prepare();
    Matrix4x4f expected = regular;
    expected *= m_Camera->GetWorldToCameraMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.GetPtr()[i], data.cullingWorldToClip.GetPtr()[i], 1e-5f);
    // The camera's own matrix keeps the skew in this element; the rebuild affects the culling
    // matrix.
    EXPECT_NE(data.cameraWorldToClip.GetPtr()[2], data.cullingWorldToClip.GetPtr()[2]);
}

TEST_F(ShadowCullingTest, PointLightInsideUsesTheSixPlanesAndNoEdge)
{
    const ShadowCullData data = Prepare();
    Plane planes[kMaxCullingPlanes];
    // Depth 10 lies between the near plane at 1 and the shadow distance of 50, so all six planes
    // face the light. Extra planes arise at edges where a facing plane meets one that faces away,
    // and here there is none.
    const int count = Build(data, kLightPoint, data.viewDirection * 10.0f, planes);
    ASSERT_EQ(6, count);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(HasPlane(planes, count, data.shadowCullPlanes[i])) << i;
}

TEST_F(ShadowCullingTest, PointLightOnAFramePlaneKeepsItWithoutAnEdgeThroughIt)
{
    const ShadowCullData data = Prepare();
    // Behind the camera's near plane the near plane faces away; on the left
    // plane (s within 0.01) the left plane stays without an edge of its own.
    const Plane& left = data.shadowCullPlanes[0];
    const Vector3f inside = data.viewDirection * 10.0f;
    // Drops the point onto the left plane, then moves it 0.005 back inside. At depth 10 with a
    // half angle of 30 degrees it started 10 * sin(30) = 5 units from that plane.
    const Vector3f onLeft = inside - left.normal * left.GetDistanceToPoint(inside) + left.normal * 0.005f;
    Plane planes[kMaxCullingPlanes];
    const int count = Build(data, kLightPoint, onLeft, planes);
    EXPECT_EQ(6, count);
    EXPECT_TRUE(HasPlane(planes, count, left));

    // Between the eye and the near plane: the near plane faces away and is
    // dropped; its four edges with the sides give silhouette planes.
    const Vector3f behind = data.cameraPosition + data.viewDirection * 0.5f;
    const int behindCount = Build(data, kLightPoint, behind, planes);
    EXPECT_FALSE(HasPlane(planes, behindCount, data.shadowCullPlanes[4]));
    // Six planes less the near one leave 5, and the near plane's 4 edges add one each: 9.
    EXPECT_EQ(9, behindCount);
    EXPECT_LE(behindCount, kMaxCullingPlanes);
    // The light must be inside or on each plane. The edge planes pass through the light itself, so
    // their distance is about 0 and rounding may push it slightly below.
    for (int i = 0; i < behindCount; ++i)
        EXPECT_GE(planes[i].GetDistanceToPoint(behind), -1e-3f) << i;
}

TEST_F(ShadowCullingTest, DirectionalLightGetsNoPlaneForAParallelEdgeAndAtMostTen)
{
    const ShadowCullData data = Prepare();
    Plane planes[kMaxCullingPlanes];
    // Along the view: parallel to no side edge, so planes only from faces.
    const int alongView = Build(data, kLightDirectional, data.viewDirection, planes);
    EXPECT_LE(alongView, kMaxCullingPlanes);
    // Parallel to the edge between the left and bottom planes: that edge
    // gives no plane, but an oblique light in the same half gives one.
    Vector3f corners[8];
    GetFrustumCorners(data.clipToWorld, corners);
    // Corners 0 and 4 are the near and far ends of one side edge, so their difference runs along
    // it.
    const Vector3f edge = Normalize(corners[4] - corners[0]);
    const int parallel = Build(data, kLightDirectional, edge, planes);
    Plane edgePlane;
    // An edge plane contains both the edge and the light direction. Parallel directions span no
    // plane and give no usable normal, so the builder reports false.
    EXPECT_FALSE(BuildEdgePlane(false, data.shadowCullPlanes, data.clipToWorld, data.cameraPosition, 0, 2, 5,
                                1.0f, data.shadowDistanceOverFar, kLightDirectional, edge, edgePlane));
    EXPECT_LE(parallel, kMaxCullingPlanes);
    // Many directions: never more than ten.
    for (int i = 0; i < 64; ++i)
    {
        // Steps of 0.7 do not come back to the same angle, so the 64 directions differ. The cosine
        // and sine of one angle are never both zero, so Normalize gets a vector with a length.
        const float a = float(i) * 0.7f;
        const Vector3f direction = Normalize(Vector3f(std::cos(a), std::sin(a * 1.3f), std::sin(a)));
        EXPECT_LE(Build(data, kLightDirectional, direction, planes), kMaxCullingPlanes);
        // At 200 units from the eye the light is outside the frustum, whose farthest corners are
        // about 65 units away.
        EXPECT_LE(Build(data, kLightPoint, direction * 200.0f, planes), kMaxCullingPlanes);
    }
}

TEST_F(ShadowCullingTest, CascadeSphereShiftAndStableFitSphere)
{
    struct Case
    {
        float fov;
        bool orthographic;
        float shift;
    };
    // The expected shifts fit 0.4 * (1 - fov / 180), held at 0 from 180 degrees on: 0.4 at 0, 0.2
    // at 90. The orthographic camera gets the full 0.4 in spite of its 60 degrees, where a
    // perspective one would get about 0.27.
    const Case cases[] = {{180.0f, false, 0.0f},
                          {200.0f, false, 0.0f},
                          {0.0f, false, 0.4f},
                          {90.0f, false, 0.2f},
                          {60.0f, true, 0.4f}};
    for (const Case& c : cases)
    {
        m_Camera->SetFov(c.fov);
        m_Camera->SetOrthographic(c.orthographic);
        EXPECT_FLOAT_EQ(c.shift, GetCascadeSphereShift(*m_Camera)) << c.fov;
    }
    // The loop leaves the camera orthographic at 60 degrees. Perspective at 90 gives the shift of
    // 0.2 that the sphere below is built on.
    m_Camera->SetOrthographic(false);
    m_Camera->SetFov(90.0f);
    // Arbitrary start values, which show that close fit returns false and leaves both outputs
    // untouched.
    Vector3f center(7, 7, 7);
    float distance = 3.0f;
    EXPECT_FALSE(ComputeStableFitCullSphere(*m_Camera, center, distance));
    EXPECT_EQ(7.0f, center.x);
    EXPECT_EQ(3.0f, distance);
    SetQuality(50.0f, 1);
    ASSERT_TRUE(ComputeStableFitCullSphere(*m_Camera, center, distance));
    const Vector3f view = -m_Camera->GetCameraToWorldMatrix().GetAxisZ();
    // The centre moves 50 * 0.2 = 10 along the view and the radius is 50 - 10 = 40, so the sphere
    // still ends at the shadow distance.
    EXPECT_NEAR(0.0f, Magnitude(center - view * 10.0f), 1e-4f);
    EXPECT_FLOAT_EQ(40.0f, distance);
    const ShadowCullData data = Prepare();
    EXPECT_TRUE(data.useShadowCullSphere);
    EXPECT_FLOAT_EQ(1600.0f, data.shadowCullSquareRadius);
}

TEST_F(ShadowCullingTest, CascadeMasksFollowSplitSpheresAndSlices)
{
    const Vector3f view = -m_Camera->GetCameraToWorldMatrix().GetAxisZ();
    const Vector3f lightForward = Normalize(Vector3f(0.0f, -1.0f, 0.0f) + view * 0.01f);
    // Builds the light's frame around its forward axis. The helper axis (1, 0, 0) must not be
    // parallel to the light, or the cross product is zero.
    Vector3f up = Normalize(Cross(lightForward, Vector3f(1, 0, 0)));
    const Vector3f right = Normalize(Cross(up, lightForward));
    up = Cross(lightForward, right);
    const Vector3f axes[3] = {right, up, lightForward};
    ShadowCascadeRecord cascades[4];
    // Five distances bound four slices: cascade k reaches from splits[k] to splits[k + 1].
    const float splits[5] = {1.0f, 5.0f, 12.0f, 25.0f, 50.0f};
    for (int k = 0; k < 4; ++k)
    {
        cascades[k].used = true;
        cascades[k].nearDistance = splits[k];
        cascades[k].farDistance = splits[k + 1];
        // Cascade 1 (5 to 12) gets centre 8.5 and radius 0.6 * 7 + 2 = 6.2. Its sphere covers 2.3
        // to 14.7 along the view and so overlaps its neighbours.
        cascades[k].splitSphereCenter = view * (0.5f * (splits[k] + splits[k + 1]));
        cascades[k].splitSphereRadius = 0.6f * (splits[k + 1] - splits[k]) + 2.0f;
    }
    // Close fit, one cascade: nothing changes.
    ShadowCullData data = Prepare();
    ShadowCasterCascadeRecord one[1];
    // Far outside the slice, so a cull that did run would clear the mask set below.
    one[0].worldAABB = AABB(view * 500.0f + right * 500.0f, Vector3f(1, 1, 1));
    one[0].cascadeMask = 1;
    CullCascadeCasters(one, 1, cascades, 1, axes, lightForward, data);
    EXPECT_EQ(1u, one[0].cascadeMask);

    SetQuality(50.0f, 1);
    // The fit is read when the record is prepared, so the old data would still describe close fit.
    data = Prepare();
    ShadowCasterCascadeRecord casters[2];
    // In the second cascade's sphere, and far to the side of it.
    casters[0].worldAABB = AABB(view * 8.0f, Vector3f(0.5f, 0.5f, 0.5f));
    // Here right comes out as the x axis, at right angles to the view, so the box is at least 60
    // units from each sphere's centre, while the largest radius is 17.
    casters[1].worldAABB = AABB(view * 8.0f + right * 60.0f, Vector3f(0.5f, 0.5f, 0.5f));
    CullCascadeCasters(casters, 2, cascades, 4, axes, lightForward, data);
    // Bit k stands for cascade k, so 2u is the second cascade.
    EXPECT_NE(0u, casters[0].cascadeMask & 2u);
    EXPECT_EQ(0u, casters[1].cascadeMask & 2u);
    EXPECT_EQ(0u, casters[1].cascadeMask);
}

// Casters are culled eight at a time where the processor has 256-bit lanes,
// then four at a time, then one by one (103 casters take all three): a batch
// gives every caster the mask it gets culled alone, for close and stable fit,
// with cascades unused and casters on the slices' planes.
TEST_F(ShadowCullingTest, CascadeMasksOfABatchEqualThoseOfEachCasterAlone)
{
    const Vector3f view = -m_Camera->GetCameraToWorldMatrix().GetAxisZ();
    const Vector3f lightForward = Normalize(Vector3f(0.3f, -1.0f, 0.0f) + view * 0.5f);
    Vector3f up = Normalize(Cross(lightForward, Vector3f(1, 0, 0)));
    const Vector3f right = Normalize(Cross(up, lightForward));
    up = Cross(lightForward, right);
    const Vector3f axes[3] = {right, up, lightForward};
    const float splits[5] = {1.0f, 5.0f, 12.0f, 25.0f, 50.0f};
    std::mt19937 random(17);
    std::uniform_real_distribution<float> side(-40.0f, 40.0f), depth(-5.0f, 60.0f), size(0.1f, 3.0f);
    // 103 = 12 * 8 + 4 + 3, so the eight-wide, four-wide and single steps each get work.
    std::vector<ShadowCasterCascadeRecord> batch(103);
    // The multiples of 4 give i % 5 = 0, 4, 3, 2, 1 in turn, so all five split distances are used.
    for (size_t i = 0; i < batch.size(); ++i)
    {
        // Every fourth caster sits on a split distance.
        const float d = i % 4 == 0 ? splits[i % 5] : depth(random);
        batch[i].worldAABB = AABB(view * d + right * side(random) + up * side(random),
                                  Vector3f(size(random), size(random), size(random)));
    }
    for (int projection : {0, 1})
        for (bool allUsed : {true, false})
        {
            SetQuality(50.0f, projection);
            const ShadowCullData data = Prepare();
            ShadowCascadeRecord cascades[4];
            for (int k = 0; k < 4; ++k)
            {
                // The second setting leaves a gap at cascade 2 (12 to 25) between used cascades.
                cascades[k].used = allUsed || k != 2;
                cascades[k].nearDistance = splits[k];
                cascades[k].farDistance = splits[k + 1];
                cascades[k].splitSphereCenter = view * (0.5f * (splits[k] + splits[k + 1]));
                cascades[k].splitSphereRadius = 0.6f * (splits[k + 1] - splits[k]) + 2.0f;
            }
            // The cull writes into the records it is given, so each of the two runs starts from
            // its own copy of the untouched batch.
            std::vector<ShadowCasterCascadeRecord> alone = batch;
            for (ShadowCasterCascadeRecord& caster : alone)
                CullCascadeCasters(&caster, 1, cascades, 4, axes, lightForward, data);
            std::vector<ShadowCasterCascadeRecord> together = batch;
            CullCascadeCasters(together.data(), static_cast<int>(together.size()), cascades, 4, axes,
                               lightForward, data);
            // Collects the masks seen, one bit per mask value: mask 3 sets bit 3. Four cascades
            // give at most mask 15, which fits into 32 bits.
            uint32_t seen = 0;
            for (size_t i = 0; i < batch.size(); ++i)
            {
                EXPECT_EQ(alone[i].cascadeMask, together[i].cascadeMask) << projection << allUsed << " " << i;
                seen |= 1u << together[i].cascadeMask;
            }
            // The casters reach different sets of cascades.
            EXPECT_GE(std::popcount(seen), 3) << projection << allUsed;
        }
}

namespace
{
// Casts shadows and carries its own boxes and matrix, so each node gets a renderer of its own
// instead of a shared one.
class CasterRenderer : public BaseRenderer
{
public:
    CasterRenderer() : BaseRenderer(kRendererMesh) { m_CastShadows = kShadowCastingOn; }
    void Render(int) override {}
    uint32_t GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
    void UpdateTransformInfo() override {}
};
} // namespace

TEST_F(ShadowCullingTest, LightsCullTheirListsOnJobsAndEmptyListsScheduleNothing)
{
    // Uses a queue that already exists; otherwise makes one with 3 workers and destroys just that
    // one at the end.
    const bool ownQueue = !JobQueueExists();
    if (ownQueue)
        CreateJobQueue("Caster Test Jobs", "Caster Worker", 3);
    const ShadowCullData data = Prepare();
    const Vector3f view = data.viewDirection;
    // A row of casters along the view, up to 9000 units away, some beside it.
    const int count = 9000;
    // The unique_ptr keeps each renderer at its address while the vector grows, so the raw
    // pointers in nodes stay valid.
    std::vector<std::unique_ptr<CasterRenderer>> renderers;
    std::vector<SceneNode> nodes(static_cast<size_t>(count));
    std::vector<AABB> bounds;
    for (int i = 0; i < count; ++i)
    {
        renderers.emplace_back(new CasterRenderer());
        // Steps of 0.01 put the last caster 89.99 units along the view, and i % 7 spreads them
        // over seven rows, 0 to 18 units along x.
        const Vector3f center = view * (float(i) * 0.01f) + Vector3f(float(i % 7) * 3.0f, 0.0f, 0.0f);
        renderers.back()->GetTransformInfo().worldAABB = AABB(center, Vector3f(0.25f, 0.25f, 0.25f));
        // The local box and the translation below give the world box again. Index i has to mean
        // the same caster in renderers, nodes and bounds.
        renderers.back()->GetTransformInfo().localAABB =
            AABB(Vector3f(0, 0, 0), Vector3f(0.25f, 0.25f, 0.25f));
        renderers.back()->GetTransformInfo().worldMatrix.SetTranslate(center);
        nodes[size_t(i)].renderer = renderers.back().get();
        bounds.push_back(AABB(center, Vector3f(0.25f, 0.25f, 0.25f)));
    }
    CullingSourceArrays sources[kVisibleListCount];
    sources[kDynamicRenderers] = {bounds.data(), nodes.data(), count};

    SharedLightData spot;
    spot.Reset();
    spot.m_Type = kLightSpot;
    spot.m_Range = 30.0f;
    spot.m_SpotAngle = 20.0f;
    // Called after type, range and angle are set, because the light's derived values depend on
    // them.
    spot.Precalc();
    // At the camera, pointing down the view.
    spot.m_LocalToWorld = m_Camera->GetCameraToWorldMatrix();
    // A camera looks down its local -z, while the light shines along its local +z. Mirroring z on
    // the right of the product points the light down the view; the inverse is taken after that so
    // both matrices agree.
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1, 1, -1));
    spot.m_LocalToWorld *= flip;
    InvertMatrix4x4General(spot.m_LocalToWorld, spot.m_WorldToLight);
    spot.m_WorldPosition = spot.m_LocalToWorld.GetPosition();

    SharedLightData point;
    point.Reset();
    point.m_Range = 5.0f;
    point.m_WorldPosition = view * 20.0f;

    ShadowedLightCulling lights[2];
    lights[0].light = &point;
    lights[1].light = &spot;
    ShadowCasterCullingInput input;
    input.sources = sources;
    // This call takes lights[0] and the next one takes lights[1]. Each light has its own fence,
    // and both must be synced before the lists are read.
    CullShadowCastersForLights(1, input, data, lights);
    CullShadowCastersForExtraLights(1, 2, input, data, lights);
    SyncFence(lights[0].fence);
    SyncFence(lights[1].fence);

    // Reference: the same tests one node at a time.
    for (int l = 0; l < 2; ++l)
    {
        SCOPED_TRACE(l);
        std::vector<int32_t> expected;
        for (int i = 0; i < count; ++i)
        {
            // A list of one that looks at the element just added: a filter that rejects it sets
            // the size to 0 and the element is popped. The pointer is good for this round, as the
            // next emplace_back may move the storage.
            IndexList one{&expected.emplace_back(i), 1};
            // The culling calls above filled in these parameters. Sharing them means that this
            // comparison checks how the jobs cut and join the list, not the planes; for the spot
            // light the cone check further down covers those.
            CullIndexListByFrustum(lights[l].cullingParameters, bounds.data(), one);
            if (one.size == 1)
            {
                if (l == 0)
                    CullShadowCastersBySphere(lights[l].casterParameters, nodes.data(), bounds.data(), one);
                else
                    CullShadowCastersBySpotFrustum(lights[l].casterParameters, nodes.data(), bounds.data(),
                                                   one);
            }
            if (one.size == 0)
                expected.pop_back();
        }
        const dynamic_array<int32_t>& visible = lights[l].visibleCasters[kDynamicRenderers];
        EXPECT_EQ(expected, std::vector<int32_t>(visible.begin(), visible.end()));
        EXPECT_FALSE(expected.empty());
        EXPECT_LT(expected.size(), size_t(count));
        for (int list = 0; list < kVisibleListCount; ++list)
            EXPECT_TRUE(list == kDynamicRenderers || lights[l].visibleCasters[list].empty()) << list;
    }
    // Every spot caster reaches into the spot's cone, in front of the light:
    // in the light's space (forward +z) a box of radius r around its centre
    // reaches past no side plane by more than its radius across that plane.
    const float tangent = 1.0f / spot.m_CotanHalfSpotAngle;
    // Half the diagonal of a box with half extents of 0.25, about 0.433.
    const float radius = 0.25f * std::sqrt(3.0f);
    // Pushing a side plane out by the radius moves it sideways by radius * sqrt(1 + tangent^2).
    // For the 20 degree cone the tangent is tan(10) = 0.176, so the slant is about 0.44.
    const float slant = radius * std::sqrt(1.0f + tangent * tangent);
    float deepest = 0.0f;
    for (int32_t index : lights[1].visibleCasters[kDynamicRenderers])
    {
        const Vector3f local = spot.m_WorldToLight.MultiplyPoint3(bounds[size_t(index)].m_Center);
        deepest = std::max(deepest, local.z);
        EXPECT_GT(local.z, -radius) << index << " lies in front of the light";
        EXPECT_LE(std::fabs(local.x), local.z * tangent + slant) << index;
        EXPECT_LE(std::fabs(local.y), local.z * tangent + slant) << index;
    }
    // Some caster must lie more than 15 of the 30 units out. A frustum turned backwards could keep
    // a few casters close to the light but none this deep.
    EXPECT_GT(deepest, spot.m_Range * 0.5f) << "the frustum reaches out in front of the light";

    // Nothing to cull: no job, no fence.
    CullingSourceArrays empty[kVisibleListCount];
    ShadowCasterCullingInput none;
    none.sources = empty;
    ShadowedLightCulling idle;
    idle.light = &point;
    CullShadowCastersForLights(1, none, data, &idle);
    EXPECT_FALSE(idle.fence.HasGroup());
    ShadowCasterCullingInput unrequested = input;
    // The same casters as before, with just the request flag off, so the missing fence does not
    // come from empty lists.
    unrequested.shadowsRequested = false;
    ShadowedLightCulling skipped;
    skipped.light = &point;
    CullShadowCastersForLights(1, unrequested, data, &skipped);
    EXPECT_FALSE(skipped.fence.HasGroup());
    EXPECT_TRUE(skipped.visibleCasters[kDynamicRenderers].empty());
    if (ownQueue)
        DestroyJobQueue();
}
