/*
 * Builds small meshes of light probes, loads them into a LightProbes object and checks its answers
 * for points, probe indices and probe set hashes. BakedProbes gives each probe a first coefficient
 * of its index plus one, so a blended value can be worked out from the weights. A lookup starts
 * from a given cell, walks towards the point and gives back the cell reached, its weights and,
 * outside the hull, a distance along the hull rays. The probe set table needs a rebuild after
 * loading before it finds a hash.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/tests/ProbeMeshFixture.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Testing/LogCapture.h"

namespace
{
// Four inner cells around the probe c inside the tetrahedron p0..p3, and
// one outer cell per face of that tetrahedron.
ProbeMeshBuilder SmallMesh(int32_t outerKind, bool parallelRays)
{
    ProbeMeshBuilder mesh;
    mesh.outerKind = outerKind;
    mesh.positions = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 2, 0), Vector3f(0, 0, 2),
                      Vector3f(0.5f, 0.5f, 0.5f)};
    const Vector3f centre = mesh.positions[4];
    // Hull probes get rays away from the centre, or all the same ray. With equal rays a face keeps
    // its shape as it is pushed outwards, so the equation for the distance loses its higher
    // powers; outer kind -2 is tested with that case.
    for (int i = 0; i < 4; ++i)
        mesh.hullRays.push_back(parallelRays ? Normalize(Vector3f(1, 1, 1))
                                             : Normalize(mesh.positions[i] - centre));
    mesh.hullRays.push_back(Vector3f(0, 0, 0));
    for (int k = 0; k < 4; ++k)
    {
        std::array<int32_t, 3> face;
        for (int i = 0, n = 0; i < 4; ++i)
            if (i != k)
                face[n++] = i;
        // Cell k leaves out probe k and has the centre as its fourth vertex: cell 0 is (1, 2, 3,
        // 4). It is stored before the swap below, which turns only the hull triangle.
        mesh.tetrahedra.push_back({face[0], face[1], face[2], 4});
        const Vector3f normal = Cross(mesh.positions[face[1]] - mesh.positions[face[0]],
                                      mesh.positions[face[2]] - mesh.positions[face[0]]);
        // Turns the triangle so that its normal points away from the centre. For k = 1 the face
        // (0, 2, 3) has the normal (4, 0, 0), whose dot product with p0 - c = (-0.5, -0.5, -0.5)
        // is -2, so it becomes (0, 3, 2).
        if (Dot(normal, mesh.positions[face[0]] - centre) < 0.0f)
            std::swap(face[1], face[2]);
        mesh.hullTriangles.push_back(face);
    }
    return mesh;
}

dynamic_array<SphericalHarmonicsL2> BakedProbes(int count)
{
    dynamic_array<SphericalHarmonicsL2> baked;
    for (int i = 0; i < count; ++i)
    {
        SphericalHarmonicsL2 sh;
        for (int j = 0; j < SphericalHarmonicsL2::kFloatCount; ++j)
            sh.sh[j] = static_cast<float>(i + 1) + 0.01f * static_cast<float>(j);
        baked.push_back(sh);
    }
    return baked;
}

// The weights of p in a tetrahedron by Cramer's rule: volume ratios.
void DirectWeights(const Vector3f v[4], const Vector3f& p, float out[4])
{
    // The determinants are signed, and the orientation of v cancels in the ratio. A weight is
    // negative when p lies beyond the face opposite vertex i, and 1 when p is that vertex.
    const float total = ProbeMeshBuilder::Det3(v[0] - v[3], v[1] - v[3], v[2] - v[3]);
    for (int i = 0; i < 4; ++i)
    {
        Vector3f w[4] = {v[0], v[1], v[2], v[3]};
        w[i] = p;
        out[i] = ProbeMeshBuilder::Det3(w[0] - w[3], w[1] - w[3], w[2] - w[3]) / total;
    }
}

class LightProbesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Probes = static_cast<LightProbes*>(
            AllocateInstanceID(ProduceObjectOfClass<LightProbes>(kMemBaseObject, kCreationModeRegister)));
    }
    void TearDown() override { DestroyObjectImmediate(m_Probes, 0); }

    LightProbes* m_Probes = nullptr;
};

TEST_F(LightProbesTest, InnerWeightsMatchADirectSolveAndBlendTheProbes)
{
    const ProbeMeshBuilder mesh = SmallMesh(-1, false);
    mesh.Load(*m_Probes, BakedProbes(5));
    ASSERT_EQ(8u, m_Probes->GetTetrahedronCount());
    const Vector3f points[] = {Vector3f(0.2f, 0.3f, 0.1f), Vector3f(1.1f, 0.4f, 0.3f),
                               Vector3f(0.3f, 0.3f, 1.2f), Vector3f(0.6f, 0.7f, 0.5f)};
    for (const Vector3f& p : points)
    {
        int32_t cell = 3;
        float weights[4];
        float extrapolation = 0.0f;
        SphericalHarmonicsL2 sh;
        m_Probes->GetInterpolatedSH(p, cell, weights, extrapolation, sh, 1.0f);
        ASSERT_GE(cell, 0);
        ASSERT_LT(cell, 4);
        const ProbeTetrahedron& t = m_Probes->GetTetrahedra()[cell];
        Vector3f v[4];
        for (int k = 0; k < 4; ++k)
            v[k] = mesh.positions[t.indices[k]];
        float direct[4];
        DirectWeights(v, p, direct);
        float expected0 = 0.0f;
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_NEAR(direct[k], weights[k], 1e-5f);
            EXPECT_GE(weights[k], 0.0f);
            expected0 += direct[k] * static_cast<float>(t.indices[k] + 1);
        }
        EXPECT_NEAR(expected0, sh.sh[0], 1e-4f);
    }
}

TEST_F(LightProbesTest, APointOnASharedFaceIsAcceptedInTheFirstCellTried)
{
    SmallMesh(-1, false).Load(*m_Probes, BakedProbes(5));
    // Cells 0 and 1 share the face (p2, p3, c), on the plane 2x + y + z = 2.
    for (int32_t start : {0, 1})
    {
        int32_t cell = start;
        float weights[4];
        float extrapolation = 0.0f;
        int32_t steps = 0;
        // The point is halfway between p2 and c, so its weights in both cells are (0, 0.5, 0,
        // 0.5). A walk that demanded weights above 0 would reject it in each cell sharing the face
        // and could step back and forth.
        m_Probes->FindTetrahedron(Vector3f(0.25f, 1.25f, 0.25f), cell, weights, extrapolation, steps);
        EXPECT_EQ(start, cell);
        EXPECT_EQ(1, steps);
        EXPECT_EQ(0.0f, weights[0]);
    }
}

TEST_F(LightProbesTest, OutsideTheHullAnOuterCellExtrapolates)
{
    struct Case
    {
        int32_t outerKind;
        bool parallelRays;
        Vector3f point;
    };
    const Case cases[] = {
        {-1, false, Vector3f(3, 3, 3)},
        {-1, false, Vector3f(2.5f, 1.0f, 0.8f)},
        {-1, false, Vector3f(-1.0f, 0.4f, 0.3f)},
        {-2, true, Vector3f(2.0f, 1.5f, 1.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.point.x << " " << c.point.y << " " << c.point.z);
        const ProbeMeshBuilder mesh = SmallMesh(c.outerKind, c.parallelRays);
        mesh.Load(*m_Probes, BakedProbes(5));
        int32_t cell = 0;
        float weights[4];
        float t = 0.0f;
        SphericalHarmonicsL2 sh;
        m_Probes->GetInterpolatedSH(c.point, cell, weights, t, sh, 1.0f);
        ASSERT_GE(cell, 4);
        const ProbeTetrahedron& outer = m_Probes->GetTetrahedra()[cell];
        // The fourth index of an outer cell holds its kind, not a probe, so its weight is 0 and
        // the sums below stop at three.
        EXPECT_EQ(c.outerKind, outer.indices[3]);
        EXPECT_EQ(0.0f, weights[3]);
        Vector3f rebuilt(0, 0, 0);
        float expected0 = 0.0f;
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_GE(weights[k], 0.0f);
            const int32_t probe = outer.indices[k];
            // The point must lie on the hull triangle whose corners have each moved t along their
            // rays. The blended light is not scaled by t: expected0 uses the weights alone.
            rebuilt += (mesh.positions[probe] + mesh.hullRays[probe] * t) * weights[k];
            expected0 += weights[k] * static_cast<float>(probe + 1);
        }
        EXPECT_GT(t, 0.0f);
        EXPECT_NEAR(1.0f, weights[0] + weights[1] + weights[2], 1e-5f);
        EXPECT_NEAR(0.0f, Magnitude(rebuilt - c.point), 1e-4f);
        EXPECT_NEAR(expected0, sh.sh[0], 1e-4f);
    }
}

TEST_F(LightProbesTest, AStartOutsideTheCellsStartsAtCellZero)
{
    SmallMesh(-1, false).Load(*m_Probes, BakedProbes(5));
    for (int32_t start : {-5, 8, 1000})
    {
        int32_t cell = start;
        float weights[4];
        float extrapolation = 0.0f;
        int32_t steps = 0;
        // Inside cell 0 = (p1, p2, p3, c).
        m_Probes->FindTetrahedron(Vector3f(0.6f, 0.7f, 0.5f), cell, weights, extrapolation, steps);
        EXPECT_EQ(0, cell);
        EXPECT_EQ(1, steps);
    }
}

TEST_F(LightProbesTest, AWalkOffTheMeshFindsNoCell)
{
    // A grid without hull cells: the walk reaches a boundary face (-1).
    ProbeMeshBuilder::Grid(3, 1.0f).Load(*m_Probes, BakedProbes(27));
    int32_t cell = 0;
    float weights[4] = {1, 1, 1, 1};
    float extrapolation = 0.0f;
    SphericalHarmonicsL2 sh;
    sh.sh[0] = 5.0f;
    m_Probes->GetInterpolatedSH(Vector3f(5, 0.5f, 0.5f), cell, weights, extrapolation, sh, 1.0f);
    EXPECT_EQ(-1, cell);
    EXPECT_EQ(0.0f, weights[0]);
    EXPECT_EQ(0.0f, sh.sh[0]);
    // Inside the grid every point is found, from any start.
    for (int32_t start : {0, 17, 47})
    {
        cell = start;
        m_Probes->GetInterpolatedSH(Vector3f(1.3f, 0.2f, 1.9f), cell, weights, extrapolation, sh, 1.0f);
        EXPECT_GE(cell, 0);
    }
}

TEST_F(LightProbesTest, CellsReferringBeyondTheDataAreRefusedAtLoad)
{
    struct Case
    {
        const char* name;
        int cell;
        int slot; // 0-3 probe index, 4-7 neighbour
        int32_t value;
    };
    const Case cases[] = {
        {"probe past the positions", 2, 1, 5},
        {"negative probe of an inner cell", 0, 0, -1},
        {"neighbour past the cells", 1, 6, 8},
        {"neighbour below -1", 5, 4, -2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ProbeMeshBuilder mesh = SmallMesh(-1, false);
        dynamic_array<ProbeTetrahedron> cells = mesh.BuildCells();
        // One entry of otherwise valid cells is changed. With 5 positions and 8 cells the last
        // valid indices are 4 and 7; -1 is allowed as a neighbour, where it marks a boundary face,
        // but not as a probe of an inner cell.
        if (c.slot < 4)
            cells[c.cell].indices[c.slot] = c.value;
        else
            cells[c.cell].neighbors[c.slot - 4] = c.value;
        LogCapture capture;
        capture.Expect("refers to a probe or cell beyond the loaded data", 1);
        m_Probes->SetProbeData(std::move(cells), ProbeMeshBuilder::ToArray(mesh.hullRays),
                               dynamic_array<ProbeSetEntry>(), ProbeMeshBuilder::ToArray(mesh.positions),
                               BakedProbes(5));
        // A single bad entry discards all the cells, while the positions stay; a lookup then has
        // no cell to start from and returns -1.
        EXPECT_EQ(0u, m_Probes->GetTetrahedronCount());
        EXPECT_EQ(5u, m_Probes->GetProbePositionCount());
        int32_t cell = 2;
        float weights[4];
        float extrapolation = 0.0f;
        SphericalHarmonicsL2 sh;
        m_Probes->GetInterpolatedSH(Vector3f(0.2f, 0.2f, 0.2f), cell, weights, extrapolation, sh, 1.0f);
        EXPECT_EQ(-1, cell);
    }
}

TEST_F(LightProbesTest, ProbeLightAddsTheAttachedRealtimeOutputScaled)
{
    const ProbeMeshBuilder mesh = SmallMesh(-1, false);
    mesh.Load(*m_Probes, BakedProbes(3));
    dynamic_array<LightProbeRealtimeRecord> output(5, LightProbeRealtimeRecord{}, kMemDynamicArray);
    for (int c = 0; c < 3; ++c)
        output[4].channels[c] = Vector4f(1.0f + c, 2.0f, 3.0f, 4.0f); // constant, x, y, z

    // The output needs one record per position; 4 records for 5 probes are refused and nothing is
    // attached.
    dynamic_array<LightProbeRealtimeRecord> wrongSize(4, LightProbeRealtimeRecord{}, kMemDynamicArray);
    EXPECT_FALSE(m_Probes->SetRealtimeOutput(&wrongSize));
    EXPECT_EQ(nullptr, m_Probes->GetRealtimeOutput());
    ASSERT_TRUE(m_Probes->SetRealtimeOutput(&output));

    // Probe 4 has no baked light: only the realtime part, on 0, 3, 1, 2.
    SphericalHarmonicsL2 sh;
    m_Probes->GetProbeSH(4, sh, 0.5f);
    for (int c = 0; c < 3; ++c)
    {
        // With a scale of 0.5 the record (1 + c, 2, 3, 4) becomes 0.5 * (1 + c) on coefficient 0,
        // x = 1 on 3, y = 1.5 on 1 and z = 2 on 2; the higher coefficients stay 0.
        EXPECT_EQ(0.5f * (1.0f + c), sh.GetCoefficient(c, 0));
        EXPECT_EQ(1.0f, sh.GetCoefficient(c, 3));
        EXPECT_EQ(1.5f, sh.GetCoefficient(c, 1));
        EXPECT_EQ(2.0f, sh.GetCoefficient(c, 2));
        for (int k = 4; k < 9; ++k)
            EXPECT_EQ(0.0f, sh.GetCoefficient(c, k));
    }
    // Baked probes get the realtime part on top; negative indices get nothing.
    m_Probes->GetProbeSH(1, sh, 0.5f);
    // Probe 1 has a baked 2 and a zero realtime record. The scale applies to the realtime part
    // alone, or this would be 1.
    EXPECT_EQ(2.0f, sh.sh[0]);
    sh.sh[0] = 9.0f;
    m_Probes->GetProbeSH(-3, sh, 1.0f);
    EXPECT_EQ(0.0f, sh.sh[0]);

    EXPECT_FALSE(m_Probes->SetRealtimeOutput(nullptr));
    m_Probes->GetProbeSH(4, sh, 0.5f);
    EXPECT_EQ(0.0f, sh.sh[0]);
}

TEST_F(LightProbesTest, ProbeSetTableSortsByTheHashWordsAndFindsOffsets)
{
    auto hash = [](uint64_t a, uint64_t b)
    {
        Hash128 h;
        h.u64[0] = a;
        h.u64[1] = b;
        return h;
    };
    dynamic_array<ProbeSetEntry> sets;
    // Byte order and word order disagree on these (little-endian words).
    const Hash128 hashes[] = {hash(0x100, 1), hash(0x1, 7), hash(0x100, 0), hash(0xFFFFFFFF00000000ull, 2)};
    // By words the sorted order is entries 1, 2, 0, 3: 0x1 is the smallest first word, and the
    // second word decides between the two with 0x100. Each entry carries its own offset, 10 * i,
    // so a sort that parted hashes from offsets would show.
    for (int i = 0; i < 4; ++i)
        sets.push_back(ProbeSetEntry{hashes[i], 10 * i, 2});
    SmallMesh(-1, false).Load(*m_Probes, BakedProbes(5), sets);
    // Loading does not fill the table; even a loaded hash is unknown until RebuildProbeSetTable
    // has run.
    EXPECT_EQ(-1, m_Probes->FindProbeSetOffset(hashes[0]));
    m_Probes->RebuildProbeSetTable();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(10 * i, m_Probes->FindProbeSetOffset(hashes[i]));
    EXPECT_EQ(-1, m_Probes->FindProbeSetOffset(hash(0x100, 2)));
    EXPECT_EQ(-1, m_Probes->FindProbeSetOffset(hash(0, 0)));
    EXPECT_EQ(-1, m_Probes->FindProbeSetOffset(hash(~0ull, ~0ull)));
}

TEST(ProbeExtrapolationTest, RootsOfTheOuterCellPolynomials)
{
    struct Case
    {
        const char* name;
        bool cubic;
        double a, b, c;
        double expected; // NaN: any real root
    };
    // NaN marks the rows with several real roots or nearly equal ones, where the solver may return
    // whichever it reaches; those are checked by putting t back into the cubic.
    const double any = std::nan("");
    const Case cases[] = {
        {"one real root", true, 0.0, 1.0, -2.0, 1.0},
        // B = 0 and D > 0: S is 0 and the Cardano step divides by it.
        {"S = 0", true, 3.0, 3.0, 9.0, -3.0},
        {"three real roots", true, -6.0, 11.0, -6.0, any},
        {"double root", true, 0.0, -3.0, 2.0, any},
        {"near a double root", true, 0.0, std::nextafter(-3.0, 0.0), 2.0, any},
        {"linear", false, 0.0, 2.0, -3.0, 1.5},
        {"flat", false, 0.0, 0.0, 1.0, 0.0},
        {"no real root", false, 1.0, 0.0, 1.0, 0.0},
        {"larger root", false, 1.0, -1.0, -2.0, 2.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cubic has a leading 1, t^3 + a t^2 + b t + c, while the quadratic uses a for t^2.
        // The first row is 1 + 1 - 2 = 0 at t = 1, and 2t - 3 = 0 gives 1.5. Without a real root
        // the quadratic solver answers 0, and of the roots 2 and -1 it takes 2.
        const double t = c.cubic ? SolveProbeCubic(c.a, c.b, c.c) : SolveProbeQuadratic(c.a, c.b, c.c);
        ASSERT_TRUE(std::isfinite(t));
        if (std::isnan(c.expected))
            EXPECT_NEAR(0.0, ((t + c.a) * t + c.b) * t + c.c, 1e-6);
        else
            EXPECT_NEAR(c.expected, t, 1e-9);
    }
}
} // namespace
