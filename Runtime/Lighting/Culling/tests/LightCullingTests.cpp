// A camera's light culling: which lights touch the view, their order and
// counts in the CulledLightSet, screen rectangles, fades, shadow-cull entries
// and the references the records hold.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <random>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraCulling.h"
#include "Runtime/Lighting/Culling/LightCulling.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Lighting/Culling/ShadowCasterCulling.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Camera/tests/FakeOcclusionCulling.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Testing/ScopedJobQueue.h"

namespace
{
// Its 512 by 512 size agrees with the aspect of 1 that SetUp gives the camera, so the view is
// equally wide and high.
class SquareScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 512; }
    int GetHeight() const override { return 512; }
};

// A camera at the origin looking down +z (near 1, far 100, 60 degrees,
// square), a quality level with shadows out to 50, 8 job workers, and lights
// listed by hand.
class LightCullingTest : public testing::Test
{
protected:
    // The camera is created last, once the screen and the quality level are in place. Tests change
    // the level afterwards through Level(), before they cull.
    void SetUp() override
    {
        SetScreenManager(new SquareScreen());
        m_Quality = static_cast<QualitySettings*>(
            ProduceObject(QualitySettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Quality->Reset();
        SetGameManagerInSlot(kQualitySettingsSlot, m_Quality);
        Level().shadowDistance = 50.0f;
        Level().shadows = 2;
        // The first string names the object and the next ones its components, up to the nullptr
        // that ends the list. Transform therefore gets index 0 and Camera index 1, which the cast
        // below relies on.
        GameObject& object = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        m_Object = &object;
        m_Camera = static_cast<Camera*>(&object.GetComponentAtIndex(1));
        m_Camera->SetNear(1.0f);
        m_Camera->SetFar(100.0f);
        m_Camera->SetFov(60.0f);
        m_Camera->SetAspect(1.0f);
    }
    // The light list is emptied first because its nodes are members of this fixture and die with
    // it. The quality slot is cleared before its object is destroyed, so the slot does not point
    // at a dead object in between.
    void TearDown() override
    {
        GetLightManager().Clear();
        DestroyObjectImmediate(m_Object, 0);
        SetGameManagerInSlot(kQualitySettingsSlot, nullptr);
        DestroyObjectImmediate(m_Quality, 0);
        SetScreenManager(nullptr);
    }
    // Returns a reference into the settings list, so a write through it changes the current level
    // itself and is seen by the next cull.
    QualitySetting& Level()
    {
        return m_Quality->GetQualitySettings()[static_cast<size_t>(m_Quality->GetCurrentIndex())];
    }
    // A listed light at the position, facing +z.
    SharedLightData& Add(int type, const Vector3f& position, float range, float intensity = 1.0f)
    {
        // Growing a deque at its end leaves its elements where they are. The references handed out
        // earlier and the pointers in the nodes therefore stay valid however many lights a test
        // adds; a vector would move the records as it grew.
        SharedLightData& light = m_Lights.emplace_back();
        light.Reset();
        light.m_Type = type;
        light.m_Range = range;
        light.m_Intensity = intensity;
        // The size is taken after the record was added, so owner ids run from 1 and no light gets
        // 0.
        light.m_OwnerInstanceID = static_cast<int32_t>(m_Lights.size());
        light.m_LocalToWorld.SetTranslate(position);
        // The light has no rotation or scale, so the negated translation is the full inverse of
        // m_LocalToWorld.
        light.m_WorldToLight.SetTranslate(-position);
        light.m_WorldPosition = position;
        // Runs once type, range, intensity and transform are set. A field that a test writes on
        // the returned reference comes too late for this call.
        light.Precalc();
        ListElement& node = m_Nodes.emplace_back();
        node.lightData = &light;
        GetLightManager().AddLight(node);
        return light;
    }
    // CameraCull may leave job work running, so the results are read after SyncCullResults has
    // returned. The results can be passed in again: a second cull replaces their contents.
    void Cull(CullResults& results)
    {
        CameraCullingParameters parameters(*m_Camera, kCullFlagLightsAndShadows);
        CameraCull(*m_Camera, parameters, results);
        SyncCullResults(results);
    }
    // Matches by address, as a record points at the light's own data and not at a copy. Returns
    // null when the light was dropped, which several tests expect.
    const CulledLight* Find(const CullResults& results, const SharedLightData& light)
    {
        for (const CulledLight& record : results.activeLights.lights)
            if (record.lightData == &light)
                return &record;
        return nullptr;
    }

    ScopedJobQueue m_Jobs{8};
    QualitySettings* m_Quality = nullptr;
    GameObject* m_Object = nullptr;
    Camera* m_Camera = nullptr;
    // The records outlive the results of every test.
    std::deque<SharedLightData> m_Lights;
    // Held in a deque because AddLight is given the node itself, so its address has to stay the
    // same while later lights are added.
    std::deque<ListElement> m_Nodes;
};
} // namespace

// A light d beyond a plane with radius r is on screen while d < r, fades by 1 - (d - r) / r while
// d < 2r, and is dropped from there on. With r = 2, d = 1 still touches the view, d = 3 gives 1 -
// 1/2 = 0.5, and d = 4 is exactly the limit and no longer listed.
TEST_F(LightCullingTest, LightsJustOutsideTheViewFadeAndFartherOnesAreDropped)
{
    // Point lights of range 2 on the view axis beyond the far plane (z 100).
    const struct
    {
        float outside;
        bool listed;
        bool onScreen;
        float fade;
    } cases[] = {
        {-1.0f, true, true, 1.0f},
        {1.0f, true, true, 1.0f},
        {3.0f, true, false, 0.5f},
        {4.0f, false, false, 0.0f},
    };
    for (const auto& c : cases)
    {
        // Empties the light list so that this pass culls one light and the group counts can be 0
        // or 1. The earlier records stay alive in m_Lights.
        GetLightManager().Clear();
        const SharedLightData& light = Add(kLightPoint, Vector3f(0.0f, 0.0f, 100.0f + c.outside), 2.0f);
        CullResults results;
        Cull(results);
        const CulledLight* record = Find(results, light);
        // Asserted, since the checks below read through the record. A dropped light ends its pass
        // here.
        ASSERT_EQ(c.listed, record != nullptr) << c.outside;
        if (record == nullptr)
            continue;
        EXPECT_EQ(c.onScreen, record->onScreen) << c.outside;
        EXPECT_EQ(!c.onScreen, record->offScreen) << c.outside;
        EXPECT_FLOAT_EQ(c.fade, record->fade) << c.outside;
        EXPECT_EQ(c.onScreen ? 1u : 0u, results.activeLights.groupCounts[kOnScreenPointLights]);
        EXPECT_EQ(c.onScreen ? 0u : 1u, results.activeLights.groupCounts[kOffScreenPointLights]);
    }
}

// The cube spans z from -3.4 to 0.4 and so ends short of the near plane at 1, leaving nothing to
// project: the rectangle is all zero and the light goes to the off-screen points. It took the
// visible path, though, so its fade stays 1, unlike that of a light just outside the view.
TEST_F(LightCullingTest, AVisibleLightWhollyBehindTheNearPlaneIsOffScreenAtFullBrightness)
{
    // Its sphere reaches into the view, its cube lies behind the camera.
    const SharedLightData& light = Add(kLightPoint, Vector3f(0.0f, 0.0f, -1.5f), 1.9f);
    CullResults results;
    Cull(results);
    const CulledLight* record = Find(results, light);
    ASSERT_NE(nullptr, record);
    EXPECT_FALSE(record->onScreen);
    EXPECT_FLOAT_EQ(1.0f, record->fade);
    EXPECT_EQ(Vector4f(0.0f, 0.0f, 0.0f, 0.0f), record->screenRect);
    EXPECT_EQ(1u, results.activeLights.groupCounts[kOffScreenPointLights]);
}

// The lights are added out of order on purpose. The expected order is directional, on-screen
// spots, on-screen points, off-screen spots, off-screen points, with the brighter directional
// light ahead although it was added second. The far spot lies 3.1 beyond the far plane, between
// its reach of 2.07 and twice that, 4.14, so it is listed off screen and not dropped.
TEST_F(LightCullingTest, TheSetIsOrderedByGroupWithTheMainLightFirst)
{
    const SharedLightData& dimSun = Add(kLightDirectional, Vector3f(0.0f, 0.0f, 0.0f), 10.0f, 0.5f);
    const SharedLightData& sun = Add(kLightDirectional, Vector3f(0.0f, 0.0f, 0.0f), 10.0f, 2.0f);
    const SharedLightData& farPoint = Add(kLightPoint, Vector3f(0.0f, 0.0f, 103.0f), 2.0f);
    const SharedLightData& point = Add(kLightPoint, Vector3f(1.0f, 0.0f, 20.0f), 2.0f);
    const SharedLightData& spot = Add(kLightSpot, Vector3f(0.0f, 1.0f, 30.0f), 5.0f);
    // A spot's sphere reaches range / cos(15 degrees) = 2.07 for range 2.
    const SharedLightData& farSpot = Add(kLightSpot, Vector3f(0.0f, 0.0f, 103.1f), 2.0f);
    CullResults results;
    Cull(results);
    const CulledLightSet& set = results.activeLights;
    ASSERT_EQ(6u, set.lights.size());
    const SharedLightData* expected[] = {&sun, &dimSun, &spot, &point, &farSpot, &farPoint};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], set.lights[i].lightData) << i;
    EXPECT_TRUE(set.hasMainLight);
    EXPECT_EQ(0, results.mainLightIndex);
    EXPECT_EQ(6u, set.numLights);
    // In group order: two directional lights, then one each of on-screen spot, on-screen point,
    // off-screen spot and off-screen point, which add up to the six in numLights.
    const uint32_t counts[kCulledLightGroupCount] = {2, 1, 1, 1, 1};
    for (int group = 0; group < kCulledLightGroupCount; ++group)
        EXPECT_EQ(counts[group], set.groupCounts[group]) << group;
    // Directional records cover everything.
    EXPECT_TRUE(set.lights[0].onScreen);
    EXPECT_TRUE(set.lights[0].shadowsVisible);
    EXPECT_EQ(Vector4f(0.0f, 0.0f, 1.0f, 1.0f), set.lights[1].screenRect);
    // A directional light has no bounded volume, so its extent is infinite and its rectangle is
    // the full screen.
    EXPECT_TRUE(std::isinf(set.lights[1].worldBounds.GetExtent().x));
    // listIndex points into the gathered list of local lights. Directional lights are gathered
    // apart from it and carry -1.
    EXPECT_EQ(-1, set.lights[0].listIndex);
    EXPECT_GE(set.lights[2].listIndex, 0);
}

// Without a directional light the main light index is -1, not 0, so it cannot be taken for the
// first record.
TEST_F(LightCullingTest, NoLightsLeaveTheSetEmpty)
{
    CullResults results;
    Cull(results);
    EXPECT_TRUE(results.activeLights.lights.empty());
    EXPECT_FALSE(results.activeLights.hasMainLight);
    EXPECT_EQ(-1, results.mainLightIndex);
    for (uint32_t count : results.activeLights.groupCounts)
        EXPECT_EQ(0u, count);
}

// Under occlusion culling each range of the local lights' job hands its
// visible lights to the service, which drops the odd ones; without lights
// there is no light job and nothing is asked.
TEST_F(LightCullingTest, OcclusionTakesEachRangeOfLocalLightsAndNoLightsAskNothing)
{
    FakeOcclusion occlusion;
    // The fake lives in this function's frame, so the interface has to be set back to null before
    // the frame ends.
    SetOcclusionCullingInterface(&occlusion);
    // The empty pass has to come first: lights are not cleared between passes, and this order
    // gives the second pass exactly 40.
    for (const int lightCount : {0, 40})
    {
        SCOPED_TRACE(lightCount);
        occlusion.cullNodesCalls = 0;
        // Pointers in the order of adding, so that the parity check below can go by a light's
        // position in the list.
        std::vector<SharedLightData*> lights;
        for (int i = 0; i < lightCount; ++i)
            lights.push_back(
                &Add(kLightPoint, Vector3f(-4.0f + 0.2f * static_cast<float>(i), 0.0f, 20.0f), 1.0f));
        CullResults results;
        CameraCullingParameters parameters(*m_Camera, kCullFlagLightsAndShadows | kCullFlagOcclusion);
        CameraCull(*m_Camera, parameters, results);
        SyncCullResults(results);
        ASSERT_TRUE(results.useOcclusionCulling);
        // Splits the lights with the same minimum per job as the cull, so the number of ranges is
        // the number of calls the service should have seen. With no lights the split is skipped
        // and 0 calls are expected.
        BlockRange ranges[16];
        const int rangeCount =
            lightCount > 0 ? BuildJobBlockRanges(ranges, lightCount, kMinimumLightsPerCullingJob) : 0;
        EXPECT_EQ(rangeCount, occlusion.cullNodesCalls.load());
        EXPECT_EQ(size_t(lightCount / 2), results.activeLights.lights.size());
        // Parity goes by the position in the whole list, not within a range, so a range that
        // reported its survivors with the wrong offset would fail here.
        for (size_t i = 0; i < lights.size(); ++i)
            EXPECT_EQ(i % 2 == 0, Find(results, *lights[i]) != nullptr) << i;
    }
    SetOcclusionCullingInterface(nullptr);
}

// The quality level decides whether a local light gets a shadow entry, not whether its shadows
// count as visible: the point light's shadowsVisible holds in both passes while its slot is null
// at level 0. The directional light keeps its entry at both levels, which is why the count goes
// from 2 to 1 and not to 0.
TEST_F(LightCullingTest, AQualityLevelWithoutShadowsGivesLocalLightsNoShadowEntries)
{
    SharedLightData& point = Add(kLightPoint, Vector3f(0.0f, 0.0f, 10.0f), 2.0f);
    point.m_Shadows.m_Type = kShadowsHard;
    SharedLightData& sun = Add(kLightDirectional, Vector3f(0.0f, 0.0f, 0.0f), 10.0f);
    sun.m_Shadows.m_Type = kShadowsHard;
    for (int shadows : {2, 0})
    {
        Level().shadows = shadows;
        CullResults results;
        Cull(results);
        const CulledLight* local = Find(results, point);
        ASSERT_NE(nullptr, local);
        EXPECT_TRUE(local->shadowsVisible);
        ASSERT_NE(nullptr, results.shadowedLights);
        EXPECT_EQ(shadows != 0 ? 2u : 1u, results.shadowedLights->lights.size()) << shadows;
        EXPECT_EQ(shadows != 0, local->shadowSlot != nullptr) << shadows;
        EXPECT_TRUE(results.activeLights.hasShadowedLights);
        // The directional light's entry points back at its record.
        const ShadowedLightCulling* entry =
            static_cast<const ShadowedLightCulling*>(Find(results, sun)->shadowSlot);
        ASSERT_NE(nullptr, entry);
        // Directional records head the set and this is the sole one, so its index is 0.
        EXPECT_EQ(0, entry->culledLightIndex);
        EXPECT_EQ(&sun, entry->light);
    }
}

// Projects the eight corners of the cube by hand and compares their bounds with the record. The
// cube starts at z = 22.5, well in front of the camera, so the divide by w needs no clipping
// first.
TEST_F(LightCullingTest, APointLightsRectangleIsTheProjectionOfItsCube)
{
    const Vector3f centre(3.0f, -2.0f, 25.0f);
    const float range = 2.5f;
    const SharedLightData& light = Add(kLightPoint, centre, range);
    CullResults results;
    Cull(results);
    const CulledLight* record = Find(results, light);
    ASSERT_NE(nullptr, record);
    ASSERT_TRUE(record->onScreen);
    const Matrix4x4f worldToClip = m_Camera->GetWorldToClipMatrix();
    float lo[2] = {INFINITY, INFINITY};
    float hi[2] = {-INFINITY, -INFINITY};
    // The three bits of the index pick the sign on x, y and z. Corner 5 is +x, -y, +z, which is
    // (5.5, -4.5, 27.5).
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3f p(centre.x + ((corner & 1) ? range : -range),
                         centre.y + ((corner & 2) ? range : -range),
                         centre.z + ((corner & 4) ? range : -range));
        const Vector4f clip = worldToClip.MultiplyVector4(Vector4f(p, 1.0f));
        const float ndc[2] = {clip.x / clip.w, clip.y / clip.w};
        for (int axis = 0; axis < 2; ++axis)
        {
            // The two ends can come from different faces. On x the low end is 0.5 / 27.5 on the
            // far face and the high end 5.5 / 22.5 on the near face, so no single face would give
            // the rectangle.
            lo[axis] = std::fmin(lo[axis], ndc[axis]);
            hi[axis] = std::fmax(hi[axis], ndc[axis]);
        }
    }
    // The record keeps a corner and a size in 0..1, while the projection gives -1..1. On x the
    // bounds are about 0.031 and 0.423, so the corner is (0.031 + 1) / 2 = 0.516 and the width
    // (0.423 - 0.031) / 2 = 0.196.
    EXPECT_NEAR((lo[0] + 1.0f) * 0.5f, record->screenRect.x, 1e-5f);
    EXPECT_NEAR((lo[1] + 1.0f) * 0.5f, record->screenRect.y, 1e-5f);
    EXPECT_NEAR((hi[0] - lo[0]) * 0.5f, record->screenRect.z, 1e-5f);
    EXPECT_NEAR((hi[1] - lo[1]) * 0.5f, record->screenRect.w, 1e-5f);
}

// Calls SetupCulledLight directly, with the on-screen flag set and a real rectangle, for a light
// that starts 50 beyond the far plane. The function has to override its input: flag, rectangle and
// shadow visibility are all cleared.
TEST_F(LightCullingTest, ASpotLightBeyondTheFarPlaneEndsOffScreenEvenWhenSetUpOnScreen)
{
    const SharedLightData& spot = Add(kLightSpot, Vector3f(0.0f, 0.0f, 150.0f), 10.0f);
    ShadowCullData data;
    PrepareShadowCullData(*m_Camera, Vector3f(0.0f, 0.0f, 0.0f), ShaderReplaceData(), nullptr, data);
    CulledLightSet set;
    CulledLight& record = set.lights.emplace_back();
    // The radius 10.4 is the spot's reach, 10 / cos(15 degrees) = 10.35, rounded up.
    SetupCulledLight(MakeCulledLightCameraPlane(data), data, spot, spot.m_LocalToWorld,
                     Vector4f(spot.m_WorldPosition, 10.4f), true, 0, record, 0.2f, 0.2f, 0.5f, 0.5f, 1.0f);
    EXPECT_FALSE(record.onScreen);
    EXPECT_EQ(Vector4f(0.0f, 0.0f, 0.0f, 0.0f), record.screenRect);
    EXPECT_FALSE(record.shadowsVisible);
    // One reference is the light's own and one was taken for the record. ReleaseCulledLights gives
    // the second back.
    EXPECT_EQ(2, spot.GetRefCount());
    ReleaseCulledLights(set);
    EXPECT_EQ(1, spot.GetRefCount());
}

// With m_ActuallyLightmapped set, a light with m_Lightmapping 2 is left out of the set and one
// with 1 is kept as mixed. The second shadow distance, 0.5, ends before the near plane at 1, so no
// shadow can be in view and the mixed light goes off screen although it sits in the middle of the
// view.
TEST_F(LightCullingTest, AMixedLightIsKeptAndGoesOffScreenUnlessItsShadowsAreVisible)
{
    SharedLightData& mixed = Add(kLightPoint, Vector3f(0.0f, 0.0f, 10.0f), 2.0f);
    mixed.m_Lightmapping = 1;
    mixed.m_ActuallyLightmapped = true;
    SharedLightData& baked = Add(kLightPoint, Vector3f(0.0f, 0.0f, 12.0f), 2.0f);
    baked.m_Lightmapping = 2;
    baked.m_ActuallyLightmapped = true;
    for (float shadowDistance : {50.0f, 0.5f})
    {
        Level().shadowDistance = shadowDistance;
        CullResults results;
        Cull(results);
        EXPECT_EQ(nullptr, Find(results, baked));
        const CulledLight* record = Find(results, mixed);
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(kLightmapStateMixed, record->lightmapState);
        EXPECT_EQ(shadowDistance > 1.0f, record->shadowsVisible) << shadowDistance;
        EXPECT_EQ(shadowDistance > 1.0f, record->onScreen) << shadowDistance;
    }
}

namespace
{
// Kept outside the class because it has to be read after the counted object is gone.
int s_CountedFrees = 0;
// Counts its own destruction through the virtual destructor. A copy made as a plain
// SharedLightData is not counted, so the counter follows the first record alone.
struct CountedLightData : SharedLightData
{
    ~CountedLightData() override { ++s_CountedFrees; }
};
} // namespace

// Follows the references through a change between two culls. The first cull raises the old data
// from 1 to 2, the owner's release leaves 1, and the second cull into the same results drops the
// last one, so the data is freed there and once.
TEST_F(LightCullingTest, ALightChangedBetweenTwoCullsHasItsOldDataFreedOnce)
{
    s_CountedFrees = 0;
    // The light owns its record as a light component does, and copies it on
    // write when a cull still holds it.
    SharedLightData* data = ORVEX_NEW(CountedLightData, kMemVertexData)();
    data->Reset();
    data->m_Type = kLightPoint;
    data->m_WorldPosition = Vector3f(0.0f, 0.0f, 10.0f);
    data->Precalc();
    ListElement node;
    node.lightData = data;
    GetLightManager().AddLight(node);
    {
        CullResults results;
        Cull(results);
        ASSERT_EQ(1u, results.activeLights.lights.size());
        EXPECT_EQ(2, data->GetRefCount());
        // The copy starts with a reference count of its own: it stands at 2 after the next cull,
        // one for the owner and one for the record.
        SharedLightData* copy = ORVEX_NEW(SharedLightData, kMemVertexData)(*data);
        copy->m_Intensity = 2.0f;
        // The node is pointed at the copy before the owner lets go of the old data, so the light
        // list does not name data that may be freed.
        node.lightData = copy;
        data->Release(kMemVertexData);
        // The results still hold a record on the old data, so the owner's release must not free
        // it.
        EXPECT_EQ(0, s_CountedFrees);
        Cull(results);
        EXPECT_EQ(1, s_CountedFrees);
        ASSERT_EQ(1u, results.activeLights.lights.size());
        EXPECT_EQ(copy, results.activeLights.lights[0].lightData);
        EXPECT_EQ(2, copy->GetRefCount());
        // Names the data the light now owns, for the checks and the release after the block.
        data = copy;
    }
    EXPECT_EQ(1, s_CountedFrees);
    // The results died with the block and returned their reference, which leaves the owner's.
    EXPECT_EQ(1, data->GetRefCount());
    // The node leaves the list before its data is released. It is also a local here, so it must be
    // out of the list when the test returns.
    GetLightManager().RemoveLight(node);
    data->Release(kMemVertexData);
}

// Enough local lights for several job ranges, of five kinds in turn: each
// group of the set lists its lights in the order of the light list (the
// off-screen points: the just-outside ones, then the visible ones wholly
// behind the near plane), every record holds one reference and a dropped
// light none, and a light whose cookie has gone since its precalc is drawn
// without one.
TEST_F(LightCullingTest, LightsOfManyJobRangesKeepTheListOrderInEachGroupAndOneReferenceEach)
{
    enum Kind
    {
        kOnScreenPoint,
        kOnScreenSpot,
        kJustOutsidePoint,
        kBehindNearPoint,
        kTinyPoint,
        kKindCount
    };
    std::vector<SharedLightData*> lights;
    std::vector<std::vector<const SharedLightData*>> expected(kKindCount);
    for (int i = 0; i < 150; ++i)
    {
        const int kind = i % kKindCount;
        // Spreads x over -0.75 to 0.75 in steps of 0.25, so neighbours in the list differ in place
        // while staying well inside the view.
        const float x = 0.25f * static_cast<float>(i % 7 - 3);
        SharedLightData* light = nullptr;
        if (kind == kOnScreenPoint)
            light = &Add(kLightPoint, Vector3f(x, 0.0f, 20.0f + 0.1f * static_cast<float>(i)), 2.0f);
        else if (kind == kOnScreenSpot)
            light = &Add(kLightSpot, Vector3f(x, 0.0f, 30.0f), 5.0f);
        else if (kind == kJustOutsidePoint)
            light = &Add(kLightPoint, Vector3f(0.0f, 0.0f, 103.0f), 2.0f);
        else if (kind == kBehindNearPoint)
            light = &Add(kLightPoint, Vector3f(0.0f, 0.0f, -1.5f), 1.9f);
        else
            light = &Add(kLightPoint, Vector3f(x, 0.0f, 90.0f), 1e-4f);
        // The tiny points are 0.0002 wide at depth 90, about a thousandth of a pixel on this
        // screen, and are expected to be dropped for their size.
        lights.push_back(light);
        expected[kind].push_back(light);
    }
    // Flagged as at its precalc, but the cookie does not resolve.
    lights[6]->m_HasCookie = true;
    const int rangeCount = CalculateJobCount(static_cast<int>(lights.size()), kMinimumLightsPerCullingJob);
    // With more than two ranges, a join that mixed up the ranges would show as a wrong order
    // below.
    ASSERT_GT(rangeCount, 2);

    CullResults results;
    Cull(results);
    const CulledLightSet& set = results.activeLights;
    std::vector<const SharedLightData*> order;
    // Spots come before points on screen. The last two kinds share the off-screen point group, so
    // their order here is the order within that group.
    for (int kind : {kOnScreenSpot, kOnScreenPoint, kJustOutsidePoint, kBehindNearPoint})
        order.insert(order.end(), expected[kind].begin(), expected[kind].end());
    ASSERT_EQ(order.size(), set.lights.size());
    // 30 lights of each kind: the two off-screen kinds add up to 60, and the 30 tiny points are
    // missing from the total of 120.
    const uint32_t counts[kCulledLightGroupCount] = {0, 30, 30, 0, 60};
    for (int group = 0; group < kCulledLightGroupCount; ++group)
        EXPECT_EQ(counts[group], set.groupCounts[group]) << group;
    for (size_t i = 0; i < order.size(); ++i)
    {
        const CulledLight& record = set.lights[i];
        EXPECT_EQ(order[i], record.lightData) << i;
        EXPECT_EQ(i < 60, record.onScreen) << i;
        EXPECT_FALSE(record.hasCookie) << i;
        EXPECT_EQ(order[i]->m_Type, record.type) << i;
        // The cast turns a negative index into a huge one, so the bound check below catches both
        // ends before lights is indexed.
        const size_t listed = static_cast<size_t>(record.listIndex);
        ASSERT_LT(listed, lights.size()) << i;
        EXPECT_EQ(order[i], lights[listed]) << i;
        // Records 60 to 89 are the points 3 beyond the far plane with range 2, hence 0.5. Those
        // from 90 on lie behind the near plane and keep full brightness.
        const float fade = i >= 60 && i < 90 ? 0.5f : 1.0f;
        EXPECT_FLOAT_EQ(fade, record.fade) << i;
    }
    for (size_t i = 0; i < lights.size(); ++i)
        EXPECT_EQ(i % kKindCount == kTinyPoint ? 1 : 2, lights[i]->GetRefCount()) << i;
}

// The set the job ranges join, against the set built on one thread from the
// same gathered lights (the same plane test, rectangles and fades, then
// SetupCulledLightsForCamera): the same records in the same order, group by
// group, over several ranges of spot and point lights on screen, just outside,
// behind the near plane and too small to show.
TEST_F(LightCullingTest, TheJoinedSetMatchesTheSetBuiltOnOneThread)
{
    // The fixed seed makes the lights the same on each run with a given standard library.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> across(-60.0f, 60.0f);
    std::uniform_real_distribution<float> depth(-5.0f, 110.0f);
    std::uniform_real_distribution<float> range(0.5f, 8.0f);
    for (int i = 0; i < 400; ++i)
    {
        const float reach = i % 13 == 0 ? 1e-4f : range(random);
        // Such a light reaches z = -0.5 + 0.1 * reach at most, which is 0.3 for the largest reach
        // of 8, so it stays behind the near plane at 1.
        const Vector3f at = i % 11 == 0 ? Vector3f(0.0f, 0.0f, -0.5f - 0.9f * reach)
                                        : Vector3f(across(random), across(random), depth(random));
        Add(i % 3 == 0 ? kLightSpot : kLightPoint, at, reach);
    }
    ASSERT_GT(CalculateJobCount(400, kMinimumLightsPerCullingJob), 2);
    CullResults results;
    Cull(results);
    ASSERT_NE(nullptr, results.shadowCullData);
    // The serial build takes the camera data and the planes from the finished cull, so both sides
    // work from the same input.
    const ShadowCullData& cullingData = *results.shadowCullData;
    const SceneCullingParameters& parameters = results.sceneCullParameters;

    dynamic_array<const SharedLightData*> lights(kMemTempAlloc);
    dynamic_array<const SharedLightData*> directional(kMemTempAlloc);
    dynamic_array<Vector4f> spheres(kMemTempAlloc);
    dynamic_array<uint8_t> shadowFlags(kMemTempAlloc);
    // Fills lights and spheres in step: entry i of both belongs to the same light, and the indices
    // collected below refer to that order.
    GatherSceneLights(lights, directional, spheres, shadowFlags, parameters.cullingMask);
    ASSERT_EQ(0u, directional.size());
    std::vector<int32_t> visible;
    std::vector<int32_t> outside;
    std::vector<LightScreenRect> rects(lights.size());
    // Starts at 1, so the visible lights need no fade written and the loop sets it just for those
    // outside.
    std::vector<float> fades(lights.size(), 1.0f);
    for (size_t i = 0; i < lights.size(); ++i)
    {
        const Vector4f& sphere = spheres[i];
        const float d = GetSmallestPlaneViolation(Vector3f(sphere.x, sphere.y, sphere.z),
                                                  parameters.cullingPlanes, parameters.cullingPlaneCount);
        // A sphere that merely touches, with d equal to its radius, goes to the other branch and
        // gets a fade of 1 there.
        if (sphere.w > d)
        {
            visible.push_back(static_cast<int32_t>(i));
            ComputeLightScreenRect(*lights[i], cullingData, rects[i]);
        }
        else if (d < 2.0f * sphere.w)
        {
            outside.push_back(static_cast<int32_t>(i));
            fades[i] = 1.0f - (d - sphere.w) / sphere.w;
        }
    }
    LocalLightCullingOutput culled;
    // The output holds bare pointers into the arrays above, so they must not grow or go away
    // before the set is built.
    culled.lights = lights.data();
    culled.spheres = spheres.data();
    culled.visible = visible.data();
    culled.visibleCount = static_cast<int32_t>(visible.size());
    culled.offScreen = outside.data();
    culled.offScreenCount = static_cast<int32_t>(outside.size());
    culled.rects = rects.data();
    culled.fades = fades.data();
    CulledLightSet serial;
    SetupCulledLightsForCamera(cullingData, culled, serial);

    const CulledLightSet& joined = results.activeLights;
    // Starts after the directional group, as no directional light was added. More than one record
    // in each group is required, since order means nothing in a group of one.
    for (int group = kOnScreenSpotLights; group < kCulledLightGroupCount; ++group)
    {
        EXPECT_EQ(serial.groupCounts[group], joined.groupCounts[group]) << group;
        EXPECT_GT(joined.groupCounts[group], 1u) << group;
    }
    ASSERT_EQ(serial.lights.size(), joined.lights.size());
    for (size_t i = 0; i < serial.lights.size(); ++i)
    {
        const CulledLight& a = serial.lights[i];
        const CulledLight& b = joined.lights[i];
        EXPECT_EQ(a.lightData, b.lightData) << i;
        EXPECT_EQ(a.listIndex, b.listIndex) << i;
        EXPECT_EQ(a.type, b.type) << i;
        EXPECT_EQ(a.onScreen, b.onScreen) << i;
        EXPECT_EQ(a.offScreen, b.offScreen) << i;
        // Compared exactly, here and for the fade: both sides should run the same arithmetic, and
        // a tolerance would hide a difference between them.
        EXPECT_EQ(a.screenRect, b.screenRect) << i;
        EXPECT_EQ(a.fade, b.fade) << i;
        EXPECT_EQ(a.shadowsVisible, b.shadowsVisible) << i;
        EXPECT_EQ(a.intersectsNear, b.intersectsNear) << i;
        EXPECT_EQ(a.intersectsFar, b.intersectsFar) << i;
        EXPECT_EQ(a.worldBounds, b.worldBounds) << i;
        EXPECT_EQ(a.sphere, b.sphere) << i;
        EXPECT_EQ(a.hasCookie, b.hasCookie) << i;
        EXPECT_EQ(a.lightmapState, b.lightmapState) << i;
    }
    // This set was built by hand and took references of its own, so they have to be given back
    // here.
    ReleaseCulledLights(serial);
}
