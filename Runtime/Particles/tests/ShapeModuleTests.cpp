/*
 * Checks where the particle shape module places particles, which way it sends them and how it
 * tints them, first for plain geometric shapes and then for shapes sampled from meshes. The
 * fixtures fill ParticleArrays with known positions and velocities, ShapeModule::Emit rewrites
 * them in place, and the tests read the arrays back. A mesh shape needs its type and mesh
 * reference set before Awake, BeginUpdate before emission, and EndUpdate when done. Other tests
 * run whole particle systems, whose shape must follow changes to a mesh and its deletion. Random
 * results are checked by limits, by counts or by repeating a seed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Gfx/VertexData/SharedMeshData.h"
#include "Runtime/Particles/Modules/ShapeModule.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticlePlayback.h"
#include "Runtime/Particles/tests/ParticleSystemTestSupport.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"

namespace
{
class ShapeModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed seed gives each run of a test the same random stream, so the checks on counts
        // cannot pass once and fail the next time.
        m_Settings.randomSeed = 77;
        m_Module.Awake(nullptr, m_Settings);
    }

    // `count` particles at the origin moving along +z at speed 2, then shaped.
    void Emit(size_t count, const Matrix4x4f& matrix = Matrix4x4f(),
              const Vector3f& scale = Vector3f(1, 1, 1))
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
    // Distances are measured from the origin with radius 2, so a shell or a circle edge has both
    // limits at 2, while a filled shape may start at or near 0. The upperHalf flag asks for z >=
    // 0, which includes shapes lying flat at z = 0.
    struct Case
    {
        int type;
        float minDistance;
        float maxDistance;
        bool upperHalf;
    };
    const Case cases[] = {
        {ShapeModule::kSphere, 0.0f, 2.0f, false},
        {ShapeModule::kSphereShell, 2.0f, 2.0f, false},
        {ShapeModule::kHemiSphere, 0.0f, 2.0f, true},
        {ShapeModule::kHemiSphereShell, 2.0f, 2.0f, true},
        {ShapeModule::kCone, 0.0f, 2.0f, true},
        {ShapeModule::kConeShell, 2.0f, 2.0f, true},
        {ShapeModule::kCircle, 1e-5f, 2.0f, true},
        {ShapeModule::kCircleEdge, 2.0f, 2.0f, true},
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
        // Speed is 2, so z / 2 is the cosine of the angle to the axis, and for 30 degrees it may
        // not fall below 0.866. The factor 0.0174532925 turns degrees into radians.
        for (size_t i = 0; i < 200; ++i)
            EXPECT_GE(m_Particles.m_Velocity[i].z / 2.0f, std::cos(30.0f * 0.0174532925f) - 1e-5f);
    }
}

TEST_F(ShapeModuleTest, ArcLimitsTheCircleEdgeToItsSector)
{
    m_Module.type = ShapeModule::kCircleEdge;
    m_Module.arc = 90.0f;
    Emit(300);
    // A sector of 90 degrees from +x ends at +y, which leaves the quadrant where both are at least
    // 0. The small negative limit allows for a cosine that rounds just below 0.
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
        // Four bands of width 0.25 cover radius 1. A distance of exactly 1 gives index 4 and is
        // put into band 3.
        ++counts[std::min(3, static_cast<int>(distance * 4.0f))];
    }
    // Uniform distance puts 4000 / 4 = 1000 in each band. Points spread evenly over the area would
    // give 250 in the inner band and 1750 in the outer one, far outside the margin of 120, which
    // is itself over four standard deviations (about 27 each).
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
    // A quarter turn about z and a move of 10 along x. The move must not show in the results, so
    // the expected x is 0 and not 10.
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
    // The axis is z crossed with the direction: (0, 0, 1) x (0, 1, 0) = (-1, 0, 0). The other
    // order would give +1.
    EXPECT_NEAR(m_Particles.m_AxisOfRotation[0].x, -1.0f, 1e-5f);
}

TEST_F(ShapeModuleTest, AFixedSeedRepeatsTheEmission)
{
    m_Module.type = ShapeModule::kSphere;
    Emit(5);
    std::vector<Vector3f> first(m_Particles.m_Position.begin(), m_Particles.m_Position.end());
    // Setting the seed again restarts the random stream; without it the second emission would go
    // on where the first stopped and give other positions.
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
    // Each value starts outside its range: 20 comes down to 14, the angle 120 to 90 and the arc
    // 400 to 360, while the negative values rise to 0. The radius stops at 0.01, so it does not
    // stay 0.
    m_Module.CheckConsistency();
    EXPECT_EQ(m_Module.type, 14);
    EXPECT_EQ(m_Module.placementMode, 0);
    EXPECT_EQ(m_Module.angle, 90.0f);
    EXPECT_EQ(m_Module.radius, 0.01f);
    EXPECT_EQ(m_Module.length, 0.0f);
    EXPECT_EQ(m_Module.boxY, 0.0f);
    EXPECT_EQ(m_Module.arc, 360.0f);
}

// For the sphere in x, radius 1 * scale 2 + travel 2 = 4. A box without random directions grows by
// the travel only towards +z, 0.5 + 2 = 2.5; with them it grows on every side, 1 + 2 = 3 in x. The
// edge sends along +y, so y reaches 2 plus a margin of 0.1.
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
        // A fresh pair for each case, since the call may change the caller's lengths, as the last
        // check shows.
        float travel[2] = {0.0f, 2.0f};
        m_Module.ComputeEmissionBounds(boxMin, boxMax, Vector3f(2.0f, 1.0f, 1.0f), travel);
        EXPECT_TRUE(CompareApproximately(boxMin, c.min, 1e-5f))
            << c.type << " " << boxMin.x << " " << boxMin.y << " " << boxMin.z;
        EXPECT_TRUE(CompareApproximately(boxMax, c.max, 1e-5f))
            << c.type << " " << boxMax.x << " " << boxMax.y << " " << boxMax.z;
    }
    float travel[2] = {-1.0f, -2.0f};
    Vector3f boxMin, boxMax;
    m_Module.type = ShapeModule::kSphere;
    m_Module.randomDirection = true;
    m_Module.ComputeEmissionBounds(boxMin, boxMax, Vector3f(1, 1, 1), travel);
    EXPECT_EQ(travel[0], 1.0f) << "random directions make the caller's lengths absolute";
    EXPECT_EQ(travel[1], 2.0f);
}

namespace
{
// The mesh shapes over meshes made here: positions, optional colours and
// normals, one index list per submesh.
class MeshShapeTest : public ::testing::Test
{
protected:
    // The module lets go of its mesh before the objects are destroyed. They go in the reverse of
    // the order they were listed in, so a renderer is destroyed before the mesh it uses and a
    // material before its shader.
    void TearDown() override
    {
        m_Module.EndUpdate();
        m_Module = ShapeModule();
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectImmediate(*it, 0);
        m_Objects.clear();
    }

    Mesh& MakeMesh(const std::vector<Vector3f>& positions,
                   const std::vector<std::vector<uint16_t>>& subMeshes,
                   MeshTopology topology = kPrimitiveTriangles)
    {
        Mesh* mesh =
            static_cast<Mesh*>(ProduceObject(Mesh::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        // From here TearDown destroys the mesh; a test that did so itself would leave a dangling
        // pointer in the list.
        m_Objects.push_back(mesh);
        mesh->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
        mesh->SetSubMeshCount(static_cast<uint32_t>(subMeshes.size()), false);
        for (size_t i = 0; i < subMeshes.size(); ++i)
            EXPECT_TRUE(mesh->SetIndices(subMeshes[i].data(), static_cast<uint32_t>(subMeshes[i].size()),
                                         static_cast<int>(i), topology, Mesh::kIndices16Bit));
        mesh->RecalculateBounds();
        return *mesh;
    }

    // Two triangles of areas 3 (x in [0, 3]) and 1 (x in [10, 12]).
    Mesh& MakeTwoTriangles()
    {
        // The areas are 3 * 2 / 2 and 2 * 1 / 2. The gap between x = 3 and x = 10 lets
        // CountBelowX(5) tell which triangle a point came from.
        return MakeMesh({Vector3f(0, 0, 0), Vector3f(3, 0, 0), Vector3f(0, 2, 0), Vector3f(10, 0, 0),
                         Vector3f(12, 0, 0), Vector3f(10, 1, 0)},
                        {{0, 1, 2, 3, 4, 5}});
    }

    // Type, placement and mesh are set first, because the mesh is looked up and the triangle table
    // made by the time Awake and BeginUpdate have run. A test that calls this twice ends the
    // earlier update with EndUpdate in between. The seed is the same at each call.
    void UseMesh(Mesh& mesh, int placement)
    {
        m_Module.type = ShapeModule::kMesh;
        m_Module.placementMode = placement;
        m_Module.m_Mesh = PPtr<Mesh>(mesh.GetInstanceID());
        ParticlePlaybackSettings settings;
        settings.randomSeed = 99;
        m_Module.Awake(nullptr, settings);
        m_Module.BeginUpdate();
    }

    // `count` white particles at the origin moving along +z at speed 2, shaped.
    void Emit(size_t count)
    {
        m_Particles.Resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            m_Particles.m_Position[i] = Vector3f(0.0f, 0.0f, 0.0f);
            m_Particles.m_Velocity[i] = Vector3f(0.0f, 0.0f, 2.0f);
            m_Particles.m_Color[i] = ColorRGBA32(255, 255, 255, 255);
        }
        m_Module.Emit(Matrix4x4f(), Vector3f(1, 1, 1), m_Particles, 0, count, false);
    }

    size_t CountBelowX(float x) const
    {
        size_t n = 0;
        for (size_t i = 0; i < m_Particles.array_size(); ++i)
            n += m_Particles.m_Position[i].x < x ? 1 : 0;
        return n;
    }

    std::vector<Object*> m_Objects;
    ParticleArrays m_Particles;
    ShapeModule m_Module;
};
} // namespace

TEST_F(MeshShapeTest, TrianglesArePickedByAreaOnlyUnderTrianglePlacement)
{
    Mesh& mesh = MakeTwoTriangles();
    struct Case
    {
        int placement;
        double largeShare;
    };
    // Placements 1 and 2 follow the area, 3 of 4 parts for the large triangle. Placement 0 gives
    // each triangle half, whatever its size, though the total area and the table are the same.
    for (const Case c : {Case{2, 0.75}, Case{1, 0.75}, Case{0, 0.5}})
    {
        UseMesh(mesh, c.placement);
        EXPECT_FLOAT_EQ(m_Module.GetTotalArea(), 4.0f);
        ASSERT_EQ(m_Module.GetTriangles().size(), 2u);
        EXPECT_FLOAT_EQ(m_Module.GetTriangles()[0].area, 3.0f);
        const size_t draws = 40000;
        Emit(draws);
        const double large = static_cast<double>(CountBelowX(5.0f));
        const double expectLarge = draws * c.largeShare;
        const double expectSmall = draws - expectLarge;
        // For 40000 draws and a share of 0.75 the expected counts are 30000 and 10000. A miss of
        // 285 gives 81225 / 30000 + 81225 / 10000 = 10.83, so the count must come closer than
        // that.
        const double chi2 = (large - expectLarge) * (large - expectLarge) / expectLarge +
                            ((draws - large) - expectSmall) * ((draws - large) - expectSmall) / expectSmall;
        // One degree of freedom: 10.83 at p = 0.001.
        EXPECT_LT(chi2, 10.83) << "placement " << c.placement;
        for (size_t i = 0; i < draws; ++i)
        {
            const Vector3f p = m_Particles.m_Position[i];
            EXPECT_EQ(p.z, 0.0f);
            // Every point lies on its triangle (x + 1.5y <= 3, or the small one).
            if (p.x < 5.0f)
                EXPECT_LE(p.x + 1.5f * p.y, 3.0001f);
            else
                EXPECT_LE((p.x - 10.0f) + 2.0f * p.y, 2.0001f);
            // Without normals the start direction, and with it the velocity, is zero.
            EXPECT_EQ(SqrMagnitude(m_Particles.m_Velocity[i]), 0.0f);
        }
        m_Module.EndUpdate();
    }
}

TEST_F(MeshShapeTest, TheAreaPickMatchesTheWalkOverTheSortedTable)
{
    // The triangles have areas 0.5, 4 and 2 in index order, sorted to 4, 2 and 0.5, so the running
    // sums are 4, 6 and 6.5.
    Mesh& mesh = MakeMesh(
        {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 4, 0), Vector3f(2, 0, 0)},
        {{0, 1, 2, 0, 4, 3, 0, 1, 3}});
    UseMesh(mesh, 2);
    const dynamic_array<MeshTriangle>& table = m_Module.GetTriangles();
    ASSERT_EQ(table.size(), 3u);
    EXPECT_GE(table[0].area, table[1].area);
    EXPECT_GE(table[1].area, table[2].area);
    for (float a : {0.0f, 0.5f, 3.9f, 4.0f, 4.1f, 6.0f, 6.5f, 100.0f})
    {
        // The plain walk is the reference: it stops at the first running sum that reaches a. 4.0
        // still gives entry 0, 4.1 gives 1 and 6.5 gives 2. At 100 the walk runs off the end, and
        // the lookup has to return 0.
        size_t walk = 0;
        float sum = 0.0f;
        for (; walk < table.size(); ++walk)
        {
            sum += table[walk].area;
            if (sum >= a)
                break;
        }
        EXPECT_EQ(m_Module.FindTriangleByArea(a), walk < table.size() ? walk : 0) << a;
    }
}

TEST_F(MeshShapeTest, ALineSubmeshDropsTheMeshAndParticlesStayPut)
{
    // A mesh of lines has no triangles to sample. The module drops it whole, and Emit then acts as
    // if no mesh were set.
    Mesh& mesh = MakeMesh({Vector3f(1, 0, 0), Vector3f(2, 0, 0)}, {{0, 1}}, kPrimitiveLines);
    UseMesh(mesh, 2);
    EXPECT_EQ(m_Module.GetResolvedMesh(), nullptr);
    EXPECT_EQ(m_Module.GetTotalArea(), 0.0f);
    EXPECT_TRUE(m_Module.GetTriangles().empty());
    Emit(10);
    for (size_t i = 0; i < 10; ++i)
    {
        EXPECT_EQ(m_Particles.m_Position[i], Vector3f(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(m_Particles.m_Velocity[i], Vector3f(0.0f, 0.0f, 2.0f));
    }
}

TEST_F(MeshShapeTest, TheMaterialIndexRestrictsSamplingToOneSubmesh)
{
    Mesh& mesh = MakeMesh({Vector3f(0, 0, 0), Vector3f(3, 0, 0), Vector3f(0, 2, 0), Vector3f(10, 0, 0),
                           Vector3f(12, 0, 0), Vector3f(10, 1, 0)},
                          {{0, 1, 2}, {3, 4, 5}});
    // Both settings must be in place before UseMesh, because the table is built there. With index
    // 1 it holds just the triangle at x >= 10, so no particle lands below 5.
    m_Module.m_UseMeshMaterialIndex = true;
    m_Module.m_MeshMaterialIndex = 1;
    UseMesh(mesh, 2);
    ASSERT_EQ(m_Module.GetTriangles().size(), 1u);
    Emit(500);
    EXPECT_EQ(CountBelowX(5.0f), 0u);
    // Past the submeshes the index is clamped to the last one.
    m_Module.EndUpdate();
    m_Module.m_MeshMaterialIndex = 7;
    UseMesh(mesh, 2);
    // The clamped value is written back into the setting itself, so 7 reads as 1 afterwards.
    EXPECT_EQ(m_Module.m_MeshMaterialIndex, 1);
}

TEST_F(MeshShapeTest, VertexColoursNormalsAndTheNormalOffset)
{
    Mesh& mesh = MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}, {{0, 1, 2}});
    const Vector3f normals[3] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    mesh.SetNormals(normals, 3);
    const ColorRGBA32 colors[3] = {ColorRGBA32(255, 128, 0, 255), ColorRGBA32(255, 128, 0, 255),
                                   ColorRGBA32(255, 128, 0, 255)};
    mesh.SetColors32(colors, 3);
    m_Module.m_MeshNormalOffset = 0.5f;
    UseMesh(mesh, 0);
    Emit(30);
    for (size_t i = 0; i < 30; ++i)
    {
        // The mesh lies at z = 0, and the offset moves each particle 0.5 along its normal. The
        // velocity keeps speed 2 and takes the normal's direction.
        EXPECT_FLOAT_EQ(m_Particles.m_Position[i].z, 0.5f);
        EXPECT_NEAR(m_Particles.m_Velocity[i].z, 2.0f, 1e-5f);
        EXPECT_EQ(m_Particles.m_Color[i].GetUInt32(), ColorRGBA32(255, 128, 0, 255).GetUInt32());
    }
    // Without "m_UseMeshColors" the vertex colours are not used.
    m_Module.EndUpdate();
    m_Module.m_UseMeshColors = false;
    UseMesh(mesh, 2);
    Emit(5);
    EXPECT_EQ(m_Particles.m_Color[0].GetUInt32(), 0xFFFFFFFFu);
}

TEST_F(MeshShapeTest, MeshColoursWithoutAColourChannelTakeTheMaterialColour)
{
    Mesh& mesh = MakeTwoTriangles();
    EnsureMeshRendererClass();
    GameObject& object = CreateGameObject("Drawn", "Transform", nullptr);
    m_Objects.push_back(&object);
    EngineString error;
    MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponent(object, MeshRenderer::kClassID, &error));
    ASSERT_NE(renderer, nullptr) << error.c_str();
    renderer->SetSharedMesh(mesh.GetInstanceID());
    Material* material = Material::CreateMaterialFromShaderText(
        "Shader \"Tinted\" { Properties { _Color (\"Color\", Color) = (1,1,1,1) } SubShader { Pass { "
        "Program \"vp\" { SubProgram { \"v\" } } Program \"fp\" { SubProgram { \"f\" } } } } }",
        0);
    ASSERT_NE(material, nullptr);
    // The shader is listed before the material, so the reversed teardown destroys the material
    // while its shader still exists.
    m_Objects.push_back(material->GetShader());
    m_Objects.push_back(material);
    // 128 / 255 comes back as exactly 128 in a byte, so the result can be compared without a
    // tolerance.
    material->SetColor(FastPropertyName::LookupOrRegister("_Color"),
                       ColorRGBA(1.0f, 128.0f / 255.0f, 0.0f, 1.0f));
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material->GetInstanceID(), 0);

    m_Module.type = ShapeModule::kMeshRenderer;
    m_Module.m_MeshRenderer = PPtr<MeshRenderer>(renderer->GetInstanceID());
    ParticlePlaybackSettings settings;
    m_Module.Awake(nullptr, settings);
    m_Module.BeginUpdate();
    ASSERT_EQ(m_Module.GetResolvedMesh(), &mesh);
    m_Particles.Resize(4);
    // The alpha of 127 shows that the colours are multiplied and not replaced: 127 * 1 stays 127,
    // while white times the tint gives 255, 128, 0.
    for (size_t i = 0; i < 4; ++i)
        m_Particles.m_Color[i] = ColorRGBA32(255, 255, 255, 127);
    m_Module.Emit(Matrix4x4f(), Vector3f(1, 1, 1), m_Particles, 0, 4, false);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(m_Particles.m_Color[i].GetUInt32(), ColorRGBA32(255, 128, 0, 127).GetUInt32());

    // A submesh without a material, or colours turned off, gives white.
    m_Module.EndUpdate();
    m_Module.m_UseMeshColors = false;
    // Colours are stored with the triangles, so the table is rebuilt after the flag changes and
    // before a colour is read from it.
    m_Module.RebuildTriangles();
    EXPECT_EQ(m_Module.GetTriangles()[0].color.GetUInt32(), 0xFFFFFFFFu);
}

namespace
{
class MeshShapeSystemTest : public ParticleSystemFixture
{
};
} // namespace

TEST_F(MeshShapeSystemTest, TheSystemFollowsItsMeshThroughChangesAndDeletion)
{
    Mesh* mesh = MakeTriangleMesh();

    ParticleSystem& system = MakeSystem();
    system.GetSettings().moveWithTransform = true;
    ShapeModule& shape = system.GetShapeModule();
    shape.type = ShapeModule::kMesh;
    shape.placementMode = 2;
    shape.m_Mesh = PPtr<Mesh>(mesh->GetInstanceID());
    // Awake has to follow the changes to type and mesh, since it finds the mesh and builds the
    // table: the area is known before any update.
    shape.Awake(&system, system.GetSettings());
    EXPECT_FLOAT_EQ(shape.GetTotalArea(), 2.0f);
    system.Simulate(true, 0.5f);
    ASSERT_GT(system.GetParticleCount(), 0u);
    const ParticleArrays& particles = system.GetParticles();
    // Particles sampled from this mesh have x near 5 or more; the check after the deletion relies
    // on that gap by asking for less than 4.
    for (size_t i = 0; i < particles.array_size(); ++i)
        EXPECT_GE(particles.m_Position[i].x, 4.9f);

    // Changing the vertices rebuilds the table through the mesh's message.
    const Vector3f larger[3] = {Vector3f(5, 0, 0), Vector3f(9, 0, 0), Vector3f(5, 2, 0)};
    mesh->SetVertices(larger, 3);
    EXPECT_FLOAT_EQ(shape.GetTotalArea(), 4.0f);

    // A deleted mesh is forgotten; the next update finds nothing to sample.
    DestroyObjectImmediate(mesh, 0);
    EXPECT_EQ(shape.GetResolvedMesh(), nullptr);
    system.Simulate(true, 0.5f);
    for (size_t i = 0; i < particles.array_size(); ++i)
        EXPECT_LT(std::fabs(particles.m_Position[i].x), 4.0f);
}

TEST_F(MeshShapeSystemTest, ADestroyedSkinnedRendererLeavesTheParticlesWhereTheInitialModulePutThem)
{
    // The mesh outlives the renderer: another owner holds it.
    Mesh* mesh = MakeTriangleMesh();
    SkinnedMeshRenderer* renderer = static_cast<SkinnedMeshRenderer*>(
        AllocateInstanceID(ProduceObjectOfClass<SkinnedMeshRenderer>(kMemBaseObject, kCreationModeRegister)));
    renderer->SetMesh(mesh);

    ParticleSystem& system = MakeSystem();
    system.GetSettings().moveWithTransform = true;
    ShapeModule& shape = system.GetShapeModule();
    shape.type = ShapeModule::kSkinnedMeshRenderer;
    shape.placementMode = 2;
    shape.m_UseMeshColors = true;
    shape.m_SkinnedMeshRenderer = PPtr<SkinnedMeshRenderer>(renderer->GetInstanceID());
    shape.Awake(&system, system.GetSettings());
    EXPECT_EQ(shape.GetResolvedMesh(), mesh);

    // The mesh still exists, so its change message still reaches the module, now with a renderer
    // that can no longer be found. The module must not go on sampling the mesh by itself, or x
    // would be 5 or more.
    DestroyObjectImmediate(renderer, 0);
    // "OnDidModifyMesh" rebuilds the table, then one update runs.
    const Vector3f moved[3] = {Vector3f(5, 0, 0), Vector3f(9, 0, 0), Vector3f(5, 2, 0)};
    mesh->SetVertices(moved, 3);
    system.Simulate(true, 0.5f);
    const ParticleArrays& particles = system.GetParticles();
    // An empty system would pass the loop below without checking anything.
    EXPECT_GT(particles.array_size(), 0u);
    for (size_t i = 0; i < particles.array_size(); ++i)
        EXPECT_LT(std::fabs(particles.m_Position[i].x), 4.0f) << i;
    DestroyObjectImmediate(mesh, 0);
}

TEST_F(MeshShapeTest, ASkinnedMeshEmitsFromItsPosedVertices)
{
    Mesh& mesh = MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}, {{0, 1, 2}});
    SharedMeshData& shared = mesh.GetSharedMeshData();
    // One bone with an identity bind pose and full weight for every vertex, so each vertex simply
    // follows the bone.
    shared.GetBindPoses().push_back(Matrix4x4f());
    BoneInfluence influence = {{1.0f, 0.0f, 0.0f, 0.0f}, {0, 0, 0, 0}};
    for (int i = 0; i < 3; ++i)
        shared.GetBoneWeights().push_back(influence);

    GameObject& bone = CreateGameObject("Bone", "Transform", nullptr);
    m_Objects.push_back(&bone);
    bone.GetTransform().SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
    // A renderer of its own, without a game object: its root is the given one.
    SkinnedMeshRenderer* renderer = static_cast<SkinnedMeshRenderer*>(
        AllocateInstanceID(ProduceObjectOfClass<SkinnedMeshRenderer>(kMemBaseObject, kCreationModeRegister)));
    // The renderer belongs to no game object, so it has to be listed itself; coming after the mesh
    // and the bone, it is destroyed first.
    m_Objects.push_back(renderer);
    renderer->SetMesh(&mesh);
    renderer->SetQuality(4);
    renderer->GetBones().push_back(PPtr<Transform>(bone.GetTransform().GetInstanceID()));

    m_Module.type = ShapeModule::kSkinnedMeshRenderer;
    // Placement 0 emits at the vertices themselves, so z takes just two values; a point within the
    // triangle or on an edge could fall between them.
    m_Module.placementMode = 0;
    m_Module.m_SkinnedMeshRenderer = PPtr<SkinnedMeshRenderer>(renderer->GetInstanceID());
    ParticlePlaybackSettings settings;
    m_Module.Awake(nullptr, settings);
    m_Module.BeginUpdate();
    ASSERT_EQ(m_Module.GetResolvedMesh(), &mesh);
    Emit(30);
    // The bone lifts the vertices by 5; the root's axes turn (x, y, z) into (x, z, -y).
    for (size_t i = 0; i < 30; ++i)
    {
        // Vertex (0, 1, 0) goes to (0, 6, 0) by the bone and then to (0, 0, -6); the two vertices
        // with y = 0 end at z = -5. Without the bone's move z would be 0 or -1.
        const Vector3f p = m_Particles.m_Position[i];
        EXPECT_NEAR(p.y, 0.0f, 1e-5f);
        EXPECT_TRUE(std::fabs(p.z + 5.0f) < 1e-4f || std::fabs(p.z + 6.0f) < 1e-4f) << p.z;
    }
}
