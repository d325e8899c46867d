#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Lighting/GI/GILightInputs.h"
#include "Runtime/Lighting/GI/GISystemSync.h"
#include "Runtime/Lighting/Light/Light.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"

using namespace gikit::Enlighten;

namespace
{
// A kit update manager with its worker shut down, so light commands run at
// once, or a threaded one that queues them.
struct KitFixture
{
    explicit KitFixture(bool threaded) : manager(UpdateManagerProperties())
    {
        if (!threaded)
            manager.ShutdownWorker();
    }
    MultithreadCpuUpdateManager manager;
};

class GILightInputsTest : public testing::Test
{
protected:
    void TearDown() override
    {
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object, 0);
    }
    Light& MakeLight(int type, int lightmapping = static_cast<int>(kGIRealtimeLightMode))
    {
        GameObject& object = CreateGameObject("GI Light", "Transform", "Light", nullptr);
        m_Objects.push_back(&object);
        Light& light = *static_cast<Light*>(object.FindComponentDerivedFrom(Light::kClassID));
        SharedLightData& data = light.GetWritableLightData();
        data.m_Type = type;
        data.m_Lightmapping = lightmapping;
        data.m_Color = Vector4f(1, 1, 1, 1);
        data.m_Intensity = 1.0f;
        light.Precalc();
        return light;
    }
    static void Move(Light& light, const Vector3f& position)
    {
        light.GetGameObject().GetTransform().SetPosition(position);
        light.OnTransformChanged();
    }
    size_t Collect(uint32_t mask)
    {
        dynamic_array<Light*> lights;
        size_t count = CollectGILights(lights, mask);
        EXPECT_EQ(count, lights.size());
        m_Collected.assign(lights.begin(), lights.end());
        return count;
    }
    bool Collected(const Light& light) const
    {
        for (Light* each : m_Collected)
        {
            if (each == &light)
                return true;
        }
        return false;
    }

    std::vector<GameObject*> m_Objects;
    std::vector<Light*> m_Collected;
};
} // namespace

TEST_F(GILightInputsTest, OnlyEnabledActiveRealtimeLightsAreCollected)
{
    Light& realtime = MakeLight(kLightPoint);
    Light& baked = MakeLight(kLightPoint, 2);
    Light& area = MakeLight(kLightArea, 4);
    Light& disabled = MakeLight(kLightSpot);
    Light& inactive = MakeLight(kLightDirectional);
    disabled.SetEnabled(false);
    inactive.GetGameObject().SetActive(false);

    Collect(kGIRealtimeLightMode);
    EXPECT_TRUE(Collected(realtime));
    EXPECT_FALSE(Collected(baked));
    EXPECT_FALSE(Collected(area));
    EXPECT_FALSE(Collected(disabled));
    EXPECT_FALSE(Collected(inactive));
    // With realtime lightmaps off (mask 0) no light takes part.
    EXPECT_EQ(0u, Collect(0));
}

TEST_F(GILightInputsTest, BounceIntensityZeroAndAreaLightsAreNeverSent)
{
    KitFixture kit(false);
    Light& light = MakeLight(kLightPoint);
    light.SetIntensity(3.0f);
    light.SetBounceIntensity(0.0f);
    EXPECT_FALSE(SendGILightToKit(Hash128{{1, 0}}, light, &kit.manager, nullptr));
    light.SetBounceIntensity(-1.0f);
    EXPECT_TRUE(SendGILightToKit(Hash128{{1, 0}}, light, &kit.manager, nullptr));
    EXPECT_EQ(1u, kit.manager.GetWorker().GetLightCount());

    Light& area = MakeLight(kLightArea, 4);
    EXPECT_FALSE(SendGILightToKit(Hash128{{2, 0}}, area, &kit.manager, nullptr));
    EXPECT_FALSE(SendGILightToKit(Hash128{{3, 0}}, light, nullptr, nullptr));
    EXPECT_EQ(1u, kit.manager.GetWorker().GetLightCount());
}

TEST_F(GILightInputsTest, MovingChangesThePointLightHashButNotTheDirectionalOne)
{
    Light& directional = MakeLight(kLightDirectional);
    Light& point = MakeLight(kLightPoint);
    const Hash128 directionalBefore = ComputeGILightHash(directional);
    const Hash128 pointBefore = ComputeGILightHash(point);
    Move(directional, Vector3f(10, -4, 7));
    Move(point, Vector3f(10, -4, 7));
    EXPECT_EQ(directionalBefore, ComputeGILightHash(directional));
    EXPECT_NE(pointBefore, ComputeGILightHash(point));

    const Hash128 turned = ComputeGILightHash(directional);
    directional.GetGameObject().GetTransform().SetRotation(Quaternionf(0.0f, 0.7071068f, 0.0f, 0.7071068f));
    directional.OnTransformChanged();
    EXPECT_NE(turned, ComputeGILightHash(directional));
    const Hash128 bright = ComputeGILightHash(point);
    point.SetIntensity(2.0f);
    EXPECT_NE(bright, ComputeGILightHash(point));
}

TEST_F(GILightInputsTest, FarAndNaNPosesHashSaturated)
{
    struct Case
    {
        float value;
        int32_t expected;
    };
    const Case cases[] = {
        {1.0f, 1000},
        {-0.0004f, 0},
        {-1.0f, -999},
        {3000000.0f, std::numeric_limits<int32_t>::max()},
        {-3000000.0f, std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::max()},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, QuantizeGIHashFloat(c.value)) << c.value;

    // A light far away hashes without fault, and as a NaN pose does.
    Light& point = MakeLight(kLightPoint);
    Move(point, Vector3f(3000000.0f, 0, 0));
    const Hash128 far = ComputeGILightHash(point);
    Move(point, Vector3f(4000000.0f, 0, 0));
    EXPECT_EQ(far, ComputeGILightHash(point));
}

TEST_F(GILightInputsTest, LinearColourIsConvertedPerChannelWithTheFourthUnconverted)
{
    float white[4] = {1, 1, 1, 1};
    float out[4];
    ComputeGILightLinearColour(white, 1.0f, 1.0f, out);
    for (float v : out)
        EXPECT_EQ(1.0f, v);
    ComputeGILightLinearColour(white, 2.0f, 1.0f, out);
    for (int c = 0; c < 3; ++c)
        EXPECT_FLOAT_EQ(std::pow(2.0f, 2.2f), out[c]);
    EXPECT_EQ(2.0f, out[3]);
}

TEST_F(GILightInputsTest, ASpotLightRecordCarriesItsConeAndShapedHalfAngle)
{
    Light& spot = MakeLight(kLightSpot);
    spot.GetWritableLightData().m_SpotAngle = 30.0f;
    spot.GetWritableLightData().m_Range = 12.0f;
    spot.Precalc();
    Move(spot, Vector3f(1, 2, 3));
    LightFalloffTable table;
    Spotlight record;
    ASSERT_TRUE(FillGISpotlight(spot, &table, record));
    EXPECT_EQ(kSpotLightType, record.m_Type);
    EXPECT_FLOAT_EQ(0.5235988f, record.m_ConeAngle);
    EXPECT_FLOAT_EQ(static_cast<float>(2.0 * std::atan(std::tan(0.2617994) * 0.71875)),
                    record.m_ShapedHalfAngle);
    EXPECT_EQ(12.0f, record.m_Range);
    EXPECT_EQ(&table, record.m_Falloff);
    EXPECT_FLOAT_EQ(1.0f, record.m_Position[0]);
    EXPECT_FLOAT_EQ(3.0f, record.m_Position[2]);
    EXPECT_EQ(1.0f, record.m_Position[3]);
    EXPECT_FLOAT_EQ(1.0f, record.m_Direction[2]);
    EXPECT_EQ(0.0f, record.m_Direction[3]);

    DirectionalLight directional;
    EXPECT_FALSE(FillGIDirectionalLight(spot, directional));
    Light& sun = MakeLight(kLightDirectional);
    ASSERT_TRUE(FillGIDirectionalLight(sun, directional));
    EXPECT_EQ(kDirectionalLightType, directional.m_Type);
    EXPECT_EQ(-1, directional.m_Index);
    EXPECT_FLOAT_EQ(1.0f, directional.m_Direction[2]);
}

TEST_F(GILightInputsTest, QueuedAndImmediateCommandsReachTheWorkerAlike)
{
    Light& sun = MakeLight(kLightDirectional);
    sun.GetWritableLightData().m_Color = Vector4f(0.5f, 0.25f, 1.0f, 1.0f);
    sun.Precalc();
    const Hash128 guid = ComputeGILightHash(sun);
    for (bool threaded : {true, false})
    {
        KitFixture kit(threaded);
        EXPECT_EQ(threaded, kit.manager.TakesBufferedCommands());
        ASSERT_TRUE(SendGILightToKit(guid, sun, &kit.manager, nullptr));
        kit.manager.FlushCommands();
        const SolverLight* light = kit.manager.GetWorker().FindLight(ToGuid(guid));
        ASSERT_NE(nullptr, light) << threaded;
        // The solver lights towards the light.
        EXPECT_FLOAT_EQ(-1.0f, light->m_Direction[2]);
        EXPECT_FLOAT_EQ(GammaToLinearSpace(0.5f), light->m_Colour[0]);
        EXPECT_FLOAT_EQ(GammaToLinearSpace(0.25f), light->m_Colour[1]);
        EXPECT_EQ(1u, kit.manager.GetWorker().GetLightUpdateCount());
    }
}

TEST(GILightFalloff, TableEntriesFollowTheEngineAttenuation)
{
    LightFalloffTable table;
    InitLightFalloffTable(table);
    EXPECT_EQ(0.0f, table.m_Values[0]);
    EXPECT_EQ(0.0f, table.m_Values[1]);
    EXPECT_EQ(1.0f, table.m_Values[15]);
    const float q = 0.68138516f * 0.68138516f;
    EXPECT_FLOAT_EQ(1.0f / (1.0f + 25.0f * q), table.m_Values[2]);
    EXPECT_FLOAT_EQ(1.0f / (1.0f + 25.0f * 0.0051020407f), table.m_Values[14]);
    EXPECT_EQ(0.0f, ComputeGILightAttenuation(1.5f));
    EXPECT_FLOAT_EQ(1.0f / 21.0f * (1.0f + 0.16f / -0.36f), ComputeGILightAttenuation(0.8f));
}

TEST(GIObjectLookups, OnlyTheExactClassIsFound)
{
    GameObject& object = CreateGameObject("GI Lookup", "Transform", "Light", "MeshRenderer", nullptr);
    Light* light = static_cast<Light*>(object.FindComponentDerivedFrom(Light::kClassID));
    Object* renderer = object.FindComponentDerivedFrom(MeshRenderer::kClassID);
    ASSERT_NE(nullptr, light);
    ASSERT_NE(nullptr, renderer);
    EXPECT_EQ(light, FindGILightByID(light->GetInstanceID()));
    EXPECT_EQ(nullptr, FindGILightByID(renderer->GetInstanceID()));
    EXPECT_EQ(renderer, FindGIMeshRendererByID(renderer->GetInstanceID()));
    EXPECT_EQ(nullptr, FindGIMeshRendererByID(light->GetInstanceID()));
    EXPECT_EQ(nullptr, FindGITerrainByID(renderer->GetInstanceID()));
    EXPECT_EQ(nullptr, FindGILightByID(0));
    DestroyObjectImmediate(&object, 0);
}
