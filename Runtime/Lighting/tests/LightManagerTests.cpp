// The light manager's list, the light filter and gathering, the main-light
// rule, the light curves and the release of culled lights' references.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Lighting/CulledLights.h"
#include "Runtime/Lighting/LightCurves.h"
#include "Runtime/Lighting/LightManager.h"
#include "Testing/LogCapture.h"

namespace
{
// Lights listed by hand (no component) on the process-wide list, unlisted
// again at the end.
class LightManagerTest : public ::testing::Test
{
protected:
    // The list is shared by the whole process and links nodes that live in this fixture, so it has
    // to let go of them before the fixture and its deques are destroyed.
    void TearDown() override { GetLightManager().Clear(); }

    SharedLightData& Make(int type)
    {
        SharedLightData& light = m_Lights.emplace_back();
        light.Reset();
        light.m_Type = type;
        light.m_Lightmapping = 4;
        light.Precalc();
        return light;
    }
    void List(SharedLightData& light)
    {
        ListElement& node = m_Nodes.emplace_back();
        node.lightData = &light;
        GetLightManager().AddLight(node);
    }

    // Deques, because adding at the end leaves the elements in place: the references handed out by
    // Make and the node addresses given to the list stay valid, which a growing vector would
    // break.
    std::deque<SharedLightData> m_Lights;
    std::deque<ListElement> m_Nodes;
};

std::vector<const SharedLightData*> Listed()
{
    std::vector<const SharedLightData*> out;
    for (const ListElement& node : GetLightManager())
        out.push_back(node.lightData);
    return out;
}
} // namespace

TEST_F(LightManagerTest, ALightAddedAgainMovesToTheBackAndRemovalUnlinksIt)
{
    SharedLightData& a = Make(kLightPoint);
    SharedLightData& b = Make(kLightPoint);
    List(a);
    List(b);
    // Node 0 is already listed, so it is moved instead of linked twice and the count stays 2.
    GetLightManager().AddLight(m_Nodes[0]);
    EXPECT_EQ((std::vector<const SharedLightData*>{&b, &a}), Listed());
    EXPECT_EQ(2u, GetLightManager().GetLightCount());
    GetLightManager().RemoveLight(m_Nodes[1]);
    // Removing a node that is no longer listed changes nothing; the count falls from 2 to 1 once.
    GetLightManager().RemoveLight(m_Nodes[1]);
    EXPECT_EQ((std::vector<const SharedLightData*>{&a}), Listed());
    EXPECT_FALSE(m_Nodes[1].IsListed());
    EXPECT_EQ(1u, GetLightManager().GetLightCount());
}

TEST_F(LightManagerTest, TheFilterKeepsOnlyLightsThatCanLightTheView)
{
    struct Case
    {
        const char* name;
        int type;
        float intensity;
        uint32_t mask;
        float range;
        float spotAngle;
        bool usable;
    } cases[] = {
        {"point", kLightPoint, 1.0f, 1u, 10.0f, 30.0f, true},
        {"dim", kLightPoint, 0.0009f, 1u, 10.0f, 30.0f, false},
        {"just bright enough", kLightPoint, 0.001f, 1u, 10.0f, 30.0f, true},
        {"other layers", kLightPoint, 1.0f, 2u, 10.0f, 30.0f, false},
        {"area", kLightArea, 1.0f, 1u, 10.0f, 30.0f, false},
        {"narrow spot", kLightSpot, 1.0f, 1u, 10.0f, 0.0009f, false},
        {"short spot", kLightSpot, 1.0f, 1u, 0.0009f, 30.0f, false},
        {"spot", kLightSpot, 1.0f, 1u, 10.0f, 30.0f, true},
        {"point of range 0", kLightPoint, 1.0f, 1u, 0.0f, 30.0f, false},
        {"directional of range 0", kLightDirectional, 1.0f, 1u, 0.0f, 30.0f, true},
    };
    for (const Case& c : cases)
    {
        SharedLightData& light = Make(c.type);
        light.m_Intensity = c.intensity;
        light.m_CullingMask = c.mask;
        light.m_Range = c.range;
        light.m_SpotAngle = c.spotAngle;
        // The view's mask is 1 | 4 = 5: a light mask of 2 shares no bit with it and is refused, a
        // mask of 1 does share one. An intensity of exactly 0.001 still passes, and the range is
        // ignored for directional lights.
        EXPECT_EQ(c.usable, IsLightUsable(light, 1u | 4u)) << c.name;
    }
}

TEST_F(LightManagerTest, ALightmappedLightIsSkippedUnlessItIsMixed)
{
    const struct
    {
        int lightmapping;
        bool lightmapped;
        bool usable;
    } cases[] = {{2, true, false}, {4, true, false}, {1, true, true}, {2, false, true}};
    for (const auto& c : cases)
    {
        SharedLightData& light = Make(kLightPoint);
        light.m_Lightmapping = c.lightmapping;
        light.m_ActuallyLightmapped = c.lightmapped;
        // The mask accepts all layers, so the other two values decide. Mode 2 alone does not
        // exclude a light: it is refused when actually lightmapped and accepted when not, while
        // mode 1 passes even when lightmapped.
        EXPECT_EQ(c.usable, IsLightUsable(light, ~0u)) << c.lightmapping;
    }
}

TEST_F(LightManagerTest, GatheringSplitsDirectionalAndLocalLightsWithTheirSpheres)
{
    SharedLightData& sun = Make(kLightDirectional);
    SharedLightData& point = Make(kLightPoint);
    point.m_WorldPosition = Vector3f(1.0f, 2.0f, 3.0f);
    point.m_Range = 4.0f;
    point.m_Shadows.m_Type = kShadowsSoft;
    SharedLightData& spot = Make(kLightSpot);
    spot.m_Range = 2.0f;
    spot.m_SpotAngle = 90.0f;
    // Make ran Precalc with the earlier angle, so it runs again to renew the values derived from
    // the angle, now 90 degrees.
    spot.Precalc();
    SharedLightData& hidden = Make(kLightPoint);
    hidden.m_CullingMask = 8u;
    for (SharedLightData* light : {&sun, &point, &spot, &hidden})
        List(*light);
    dynamic_array<const SharedLightData*> local(kMemTempAlloc), directional(kMemTempAlloc);
    dynamic_array<Vector4f> spheres(kMemTempAlloc);
    dynamic_array<uint8_t> shadows(kMemTempAlloc);
    // Spheres and shadow flags run parallel to the local lights, with no entry for the sun: index
    // 0 is the point light, index 1 the spot light. The hidden light's mask of 8 shares no bit
    // with 1.
    GatherSceneLights(local, directional, spheres, shadows, 1u);
    ASSERT_EQ(1u, directional.size());
    EXPECT_EQ(&sun, directional[0]);
    ASSERT_EQ(2u, local.size());
    EXPECT_EQ(&point, local[0]);
    EXPECT_EQ(&spot, local[1]);
    EXPECT_EQ(Vector4f(1.0f, 2.0f, 3.0f, 4.0f), spheres[0]);
    // A spot light's sphere reaches its cone's rim: range over the cosine
    // of half the angle.
    EXPECT_NEAR(2.0f * std::sqrt(2.0f), spheres[1].w, 1e-5f);
    EXPECT_EQ(1, shadows[0]);
    EXPECT_EQ(0, shadows[1]);
}

TEST_F(LightManagerTest, ALightOfAnUnknownTypeIsReportedAndSkipped)
{
    // Reported once when its vertex-light record is made, once when gathered.
    LogCapture log;
    log.Expect("Unsupported light type", 2);
    SharedLightData& odd = Make(7);
    odd.m_OwnerInstanceID = 4242;
    List(odd);
    dynamic_array<const SharedLightData*> local(kMemTempAlloc), directional(kMemTempAlloc);
    dynamic_array<Vector4f> spheres(kMemTempAlloc);
    dynamic_array<uint8_t> shadows(kMemTempAlloc);
    GatherSceneLights(local, directional, spheres, shadows, ~0u);
    EXPECT_TRUE(local.empty());
    EXPECT_TRUE(directional.empty());
}

TEST_F(LightManagerTest, TheMainLightIsTheBrightestWithShadowsCountedSixteenTimes)
{
    auto sun = [&](float intensity, int renderMode, bool shadows) -> const SharedLightData*
    {
        SharedLightData& light = Make(kLightDirectional);
        light.m_Intensity = intensity;
        light.m_RenderMode = renderMode;
        light.m_Shadows.m_Type = shadows ? kShadowsHard : kShadowsNone;
        return &light;
    };
    const struct
    {
        const char* name;
        std::vector<const SharedLightData*> lights;
        int main;
    } cases[] = {
        {"equal lights: the first", {sun(1.0f, 0, false), sun(1.0f, 0, false)}, 0},
        {"not important never wins", {sun(1.0f, 0, false), sun(8.0f, 2, false)}, 0},
        {"only not important", {sun(1.0f, 2, false)}, -1},
        {"shadows beat nearly 16 times brighter", {sun(15.9f, 0, false), sun(1.0f, 0, true)}, 1},
        {"at 16 times the first of equals", {sun(16.0f, 0, false), sun(1.0f, 0, true)}, 0},
        {"but not more", {sun(16.5f, 0, false), sun(1.0f, 0, true)}, 0},
        {"none", {}, -1},
    };
    // A shadowed light of intensity 1 counts as 16: 15.9 loses to it, 16.5 wins, and 16.0 ties,
    // which goes to the lower index. Render mode 2 takes a light out altogether, so the result is
    // -1 when no other is left.
    for (const auto& c : cases)
        EXPECT_EQ(c.main, ChooseMainLight(c.lights.data(), c.lights.size())) << c.name;
}

TEST_F(LightManagerTest, TheBrightestDirectionalLightNeedsAComponent)
{
    // The list does hold a directional light, but one listed by hand has no component to return.
    List(Make(kLightDirectional));
    EXPECT_EQ(nullptr, FindBrightestDirectionalLight(false));
}

TEST(LightCurvesTest, AttenuationFadesToZeroAtTheRange)
{
    // Well inside the range the curve is 1 / (1 + 25x): 25 * 0.64 = 16 gives 1/17. At 1 it is 0
    // instead of the 1/26 this formula would give.
    EXPECT_FLOAT_EQ(1.0f / 17.0f, LightAttenuationCurve(0.64f));
    EXPECT_FLOAT_EQ(0.0f, LightAttenuationCurve(1.0f));
    EXPECT_FLOAT_EQ(0.0f, LightAttenuationCurve(1.5f));
    // The result fits 4 as a squared distance and 2 as the range: 4 / (2 * 2) = 1 gives 1/26, so
    // this function does not fade to 0 at the range.
    EXPECT_FLOAT_EQ(1.0f / 26.0f, LightAttenuationAtDistance(4.0f, 2.0f));
    EXPECT_FLOAT_EQ(0.0f, LightRenderModeBias(0));
    EXPECT_FLOAT_EQ(1000.0f, LightRenderModeBias(1));
    EXPECT_FLOAT_EQ(-1000.0f, LightRenderModeBias(2));
}

namespace
{
// Counts its destructions, so a test sees when the last reference went.
int s_CountedLightsFreed = 0;
// The destructor is virtual, so it is reached when the last Release destroys the light through a
// SharedLightData pointer.
struct CountedLight : SharedLightData
{
    ~CountedLight() override { ++s_CountedLightsFreed; }
};
} // namespace

TEST(CulledLightSetTest, ReleasingTheSetFreesALightsOldDataExactlyOnce)
{
    s_CountedLightsFreed = 0;
    // The light's record, shared with one culled record (as a cull leaves
    // it); the light then changes, copying on write and dropping its own
    // reference to the old record.
    SharedLightData* old = ORVEX_NEW(CountedLight, kMemVertexData)();
    CulledLightSet set;
    // The reference held by the set is counted by hand. The count goes from 1 at creation to 2
    // here, back to 1 with the light's own Release, and to 0 in ReleaseCulledLights, which is when
    // the destructor runs.
    old->AddRef();
    set.lights.emplace_back().lightData = old;
    set.numLights = 1;
    set.groupCounts[kDirectionalLights] = 1;
    set.hasMainLight = true;
    old->Release(kMemVertexData);
    EXPECT_EQ(0, s_CountedLightsFreed);
    ReleaseCulledLights(set);
    EXPECT_EQ(1, s_CountedLightsFreed);
    EXPECT_TRUE(set.lights.empty());
    EXPECT_EQ(0u, set.numLights);
    EXPECT_EQ(0u, set.groupCounts[kDirectionalLights]);
    EXPECT_FALSE(set.hasMainLight);
    ReleaseCulledLights(set);
    EXPECT_EQ(1, s_CountedLightsFreed);
}
