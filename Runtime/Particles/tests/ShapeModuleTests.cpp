#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Particles/Modules/ShapeModule.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticlePlayback.h"

namespace
{
class ShapeModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Settings.randomSeed = 77;
        m_Module.Awake(nullptr, m_Settings);
    }

    // `count` particles at the origin moving along +z at speed 2, then shaped.
    void Emit(size_t count, const Matrix4x4f& matrix = Matrix4x4f(), const Vector3f& scale = Vector3f(1, 1, 1))
    {
        m_Particles.Resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            m_Particles.m_Position[i] = Vector3f(0.0f, 0.0f, 0.0f);
            m_Particles.m_Velocity[i] = Vector3f(0.0f, 0.0f, 2.0f);
        }
        m_Module.Emit(matrix, scale, m_Particles, 0, count, true);
    }

    ParticlePlaybackSettings m_Settings;
    ParticleArrays m_Particles;
    ShapeModule m_Module;
};
} // namespace

TEST_F(ShapeModuleTest, DefaultsAreAnEnabledConeOfRadiusOne)
{
    ShapeModule module;
    EXPECT_TRUE(module.GetEnabled());
    EXPECT_EQ(module.type, ShapeModule::kCone);
    EXPECT_EQ(module.radius, 1.0f);
    EXPECT_EQ(module.angle, 25.0f);
    EXPECT_EQ(module.arc, 360.0f);
    EXPECT_TRUE(module.m_UseMeshColors);
    EXPECT_FALSE(module.randomDirection);
}

TEST_F(ShapeModuleTest, EveryShapeKeepsItsParticlesOnTheShapeAndTheSpeed)
{
    struct Case
    {
        int type;
        float minDistance;
        float maxDistance;
        bool upperHalf;
    };
    const Case cases[] = {
        {ShapeModule::kSphere, 0.0f, 2.0f, false},        {ShapeModule::kSphereShell, 2.0f, 2.0f, false},
        {ShapeModule::kHemiSphere, 0.0f, 2.0f, true},     {ShapeModule::kHemiSphereShell, 2.0f, 2.0f, true},
        {ShapeModule::kCone, 0.0f, 2.0f, true},           {ShapeModule::kConeShell, 2.0f, 2.0f, true},
        {ShapeModule::kCircle, 1e-5f, 2.0f, true},        {ShapeModule::kCircleEdge, 2.0f, 2.0f, true},
        {ShapeModule::kSingleSidedEdge, 0.0f, 2.0f, true},
    };
    for (const Case& c : cases)
    {
        m_Module.type = c.type;
        m_Module.radius = 2.0f;
        Emit(200);
        for (size_t i = 0; i < 200; ++i)
        {
            const float distance = Magnitude(m_Particles.m_Position[i]);
            EXPECT_GE(distance, c.minDistance * 0.9999f) << c.type;
            EXPECT_LE(distance, c.maxDistance * 1.0001f) << c.type;
            if (c.upperHalf)
            {
                EXPECT_GE(m_Particles.m_Position[i].z, 0.0f) << c.type;
            }
            EXPECT_NEAR(Magnitude(m_Particles.m_Velocity[i]), 2.0f, 1e-4f) << c.type;
        }
    }
}

TEST_F(ShapeModuleTest, ZeroConeAngleEmitsStraightAlongZ)
{
    for (int type : {ShapeModule::kCone, ShapeModule::kConeShell, ShapeModule::kConeVolume})
    {
        m_Module.type = type;
        m_Module.angle = 0.0f;
        Emit(50);
        for (size_t i = 0; i < 50; ++i)
            EXPECT_EQ(m_Particles.m_Velocity[i], Vector3f(0.0f, 0.0f, 2.0f)) << type;
    }
}

TEST_F(ShapeModuleTest, ConeDirectionsStayInsideTheAngle)
{
    m_Module.angle = 30.0f;
    for (bool random : {false, true})
    {
        m_Module.randomDirection = random;
        Emit(200);
        for (size_t i = 0; i < 200; ++i)
            EXPECT_GE(m_Particles.m_Velocity[i].z / 2.0f, std::cos(30.0f * 0.0174532925f) - 1e-5f);
    }
}

TEST_F(ShapeModuleTest, ArcLimitsTheCircleEdgeToItsSector)
{
    m_Module.type = ShapeModule::kCircleEdge;
    m_Module.arc = 90.0f;
    Emit(300);
    for (size_t i = 0; i < 300; ++i)
    {
        EXPECT_GE(m_Particles.m_Position[i].x, -1e-6f);
        EXPECT_GE(m_Particles.m_Position[i].y, -1e-6f);
    }
}

TEST_F(ShapeModuleTest, CircleDistancesAreUniform)
{
    m_Module.type = ShapeModule::kCircle;
    Emit(4000);
    int counts[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < 4000; ++i)
    {
        const float distance = Magnitude(m_Particles.m_Position[i]);
        ASSERT_GE(distance, 1e-5f * 0.999f);
        ++counts[std::min(3, static_cast<int>(distance * 4.0f))];
    }
    for (int count : counts)
        EXPECT_NEAR(count, 1000, 120);
}

TEST_F(ShapeModuleTest, AZeroBoxEmitsAtTheOriginAlongZ)
{
    m_Module.type = ShapeModule::kBox;
    m_Module.boxX = m_Module.boxY = m_Module.boxZ = 0.0f;
    Emit(10);
    for (size_t i = 0; i < 10; ++i)
    {
        EXPECT_EQ(m_Particles.m_Position[i], Vector3f(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(m_Particles.m_Velocity[i], Vector3f(0.0f, 0.0f, 2.0f));
    }
}

TEST_F(ShapeModuleTest, OffsetsAreScaledAndTurnedButNotMoved)
{
    m_Module.type = ShapeModule::kSingleSidedEdge;
    Matrix4x4f matrix;
    matrix.SetTR(Vector3f(10.0f, 0.0f, 0.0f), AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), 1.57079633f));
    Emit(20, matrix, Vector3f(3.0f, 1.0f, 1.0f));
    for (size_t i = 0; i < 20; ++i)
    {
        // The edge along x, three times as long, turned onto y; directions +y turned onto -x.
        EXPECT_NEAR(m_Particles.m_Position[i].x, 0.0f, 1e-5f);
        EXPECT_LE(std::fabs(m_Particles.m_Position[i].y), 3.0f + 1e-5f);
        EXPECT_NEAR(m_Particles.m_Velocity[i].x, -2.0f, 1e-5f);
    }
}

TEST_F(ShapeModuleTest, AxesOfRotationFollowTheDirection)
{
    m_Module.type = ShapeModule::kBox;
    m_Particles.EnableAxisOfRotation();
    Emit(4);
    // Directions along z give no cross product with z: the offset or (0, 1, 0) decides.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(Magnitude(m_Particles.m_AxisOfRotation[i]), 1.0f, 1e-5f);
    m_Module.type = ShapeModule::kSingleSidedEdge;
    Emit(4);
    EXPECT_NEAR(m_Particles.m_AxisOfRotation[0].x, -1.0f, 1e-5f);
}

TEST_F(ShapeModuleTest, AFixedSeedRepeatsTheEmission)
{
    m_Module.type = ShapeModule::kSphere;
    Emit(5);
    std::vector<Vector3f> first(m_Particles.m_Position.begin(), m_Particles.m_Position.end());
    m_Module.SetRandomSeed(m_Settings);
    Emit(5);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(m_Particles.m_Position[i], first[i]);
}

TEST_F(ShapeModuleTest, MeshShapesWithoutAMeshLeaveTheParticlesAlone)
{
    for (int type : {ShapeModule::kMesh, ShapeModule::kMeshRenderer, ShapeModule::kSkinnedMeshRenderer})
    {
        m_Module.type = type;
        Emit(3);
        EXPECT_EQ(m_Particles.m_Position[2], Vector3f(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(m_Particles.m_Velocity[2], Vector3f(0.0f, 0.0f, 2.0f));
    }
}

TEST_F(ShapeModuleTest, ChecksClampTheSettings)
{
    m_Module.type = 20;
    m_Module.placementMode = -1;
    m_Module.angle = 120.0f;
    m_Module.radius = 0.0f;
    m_Module.length = -1.0f;
    m_Module.boxY = -2.0f;
    m_Module.arc = 400.0f;
    m_Module.CheckConsistency();
    EXPECT_EQ(m_Module.type, 14);
    EXPECT_EQ(m_Module.placementMode, 0);
    EXPECT_EQ(m_Module.angle, 90.0f);
    EXPECT_EQ(m_Module.radius, 0.01f);
    EXPECT_EQ(m_Module.length, 0.0f);
    EXPECT_EQ(m_Module.boxY, 0.0f);
    EXPECT_EQ(m_Module.arc, 360.0f);
}

TEST_F(ShapeModuleTest, EmissionBoundsHoldTheShapeAndTheTravel)
{
    struct Case
    {
        int type;
        bool random;
        Vector3f min;
        Vector3f max;
    };
    // Radius 1, angle 90 (sin 1, cos 0), length 5, box 1; travel 0 to 2; scale (2, 1, 1).
    const Case cases[] = {
        {ShapeModule::kSphere, false, Vector3f(-4, -3, -3), Vector3f(4, 3, 3)},
        {ShapeModule::kHemiSphere, false, Vector3f(-4, -3, 0), Vector3f(4, 3, 3)},
        {ShapeModule::kBox, false, Vector3f(-1, -0.5f, -0.5f), Vector3f(1, 0.5f, 2.5f)},
        {ShapeModule::kSingleSidedEdge, false, Vector3f(-2, -0.1f, -0.1f), Vector3f(2, 2.1f, 0.1f)},
        {ShapeModule::kBox, true, Vector3f(-3, -2.5f, -2.5f), Vector3f(3, 2.5f, 2.5f)},
    };
    m_Module.angle = 90.0f;
    for (const Case& c : cases)
    {
        m_Module.type = c.type;
        m_Module.randomDirection = c.random;
        Vector3f boxMin, boxMax;
        float travel[2] = {0.0f, 2.0f};
        m_Module.ComputeEmissionBounds(boxMin, boxMax, Vector3f(2.0f, 1.0f, 1.0f), travel);
        EXPECT_TRUE(CompareApproximately(boxMin, c.min, 1e-5f)) << c.type << " " << boxMin.x << " " << boxMin.y
                                                                << " " << boxMin.z;
        EXPECT_TRUE(CompareApproximately(boxMax, c.max, 1e-5f)) << c.type << " " << boxMax.x << " " << boxMax.y
                                                                << " " << boxMax.z;
    }
    float travel[2] = {-1.0f, -2.0f};
    Vector3f boxMin, boxMax;
    m_Module.type = ShapeModule::kSphere;
    m_Module.randomDirection = true;
    m_Module.ComputeEmissionBounds(boxMin, boxMax, Vector3f(1, 1, 1), travel);
    EXPECT_EQ(travel[0], 1.0f) << "random directions make the caller's lengths absolute";
    EXPECT_EQ(travel[1], 2.0f);
}
