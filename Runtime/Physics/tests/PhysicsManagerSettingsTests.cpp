/*
 * Checks that stored physics settings load into the manager, reach the kit scene and are written
 * back unchanged, and that the filter shader and ray cast texture coordinates follow from loaded
 * data. A test typically fills a SettingsRecord, passes it through ReadRecord and then looks at
 * the manager's getters, the scene or the bytes from WrittenBytes. The manager is kept between
 * reads within a test, so a value that is refused or skipped shows up as the one loaded before it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/tests/PhysicsSettingsFixture.h"
#include "Runtime/Physics/tests/PhysicsTestSupport.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Testing/LogCapture.h"

using namespace physics_test;

namespace
{
// A new stream for each call makes two results directly comparable from their first byte.
std::vector<uint8_t> WrittenBytes(PhysicsManager& manager)
{
    MemoryStream stream;
    stream.Write(manager, kTransferFileRelativeReferences);
    return stream.Bytes();
}

// Builds one side of a pair for the filter shader. word0 holds the layer in its low bits and
// requested pair flags from bit 8 up; word2 holds the body's kind bits.
physicskit::FilterData Words(uint32_t word0, uint32_t word2)
{
    physicskit::FilterData data;
    data.word0 = word0;
    data.word2 = word2;
    return data;
}
} // namespace

TEST_F(PhysicsWorldTest, SettingsAreReadFromBothByteOrdersUnderEveryStoredKey)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        SettingsRecord record;
        // These fractions are exact in binary, so the floats can be compared with EXPECT_EQ after
        // the byte order is swapped.
        record.gravity[1] = -3.5f;
        record.bounceThreshold = 4.25f;
        record.sleepThreshold = 0.25f;
        record.enableAdaptiveForce = 1;
        ReadRecord(*m_Manager, record, bigEndian, StoredTree::kCurrent);
        EXPECT_EQ(-3.5f, m_Manager->GetGravity().y);
        EXPECT_EQ(4.25f, m_Manager->GetBounceThreshold());
        EXPECT_EQ(0.25f, m_Manager->GetSleepThreshold());
        EXPECT_TRUE(m_Manager->GetEnableAdaptiveForce());
        // The manager's getter alone would not show that loading also passes the value on to the
        // live kit scene.
        EXPECT_EQ(-3.5f, GetPhysicsScene()->getGravity().y) << "applied after load";
        EXPECT_EQ(4.25f, GetPhysicsScene()->getBounceThresholdVelocity());

        // The value differs from the 4.25 just loaded, so a reader that ignored the old key would
        // still return 4.25 and fail.
        record.bounceThreshold = 7.5f;
        ReadRecord(*m_Manager, record, bigEndian, StoredTree::kOldBounceKey);
        EXPECT_EQ(7.5f, m_Manager->GetBounceThreshold()) << "the old key is a rename";

        // Loading 0 and then 1 forces at least one change of the member, so a reader that skips it
        // cannot pass with whatever value was there.
        record.queriesHitTriggers = 0;
        ReadRecord(*m_Manager, record, bigEndian, StoredTree::kVersion1);
        EXPECT_FALSE(m_Manager->GetQueriesHitTriggers());
        record.queriesHitTriggers = 1;
        ReadRecord(*m_Manager, record, bigEndian, StoredTree::kVersion1);
        EXPECT_TRUE(m_Manager->GetQueriesHitTriggers());
    }
}

TEST_F(PhysicsWorldTest, ReadSolverCountsAreClampedAndBadContactOffsetsRefused)
{
    struct Case
    {
        int32_t storedSolverCount;
        int expectedSolverCount;
        float storedOffset;
        float expectedOffset;
        int offsetErrors;
    };
    // Solver counts are clamped to 1 through 100: 0 and -5 become 1, 1000 becomes 100 and 42
    // stays. The row order matters for the offsets, since the 0.02 expected after the refused 0
    // and -1 is the value the second row loaded.
    const Case cases[] = {
        {0, 1, 0.01f, 0.01f, 0},
        {1000, 100, 0.02f, 0.02f, 0},
        {-5, 1, 0.0f, 0.02f, 1},
        {42, 42, -1.0f, 0.02f, 1},
    };
    for (const Case& c : cases)
    {
        SettingsRecord record;
        record.solverIterationCount = c.storedSolverCount;
        record.contactOffset = c.storedOffset;
        LogCapture capture;
        capture.Expect("The default contact offset must be greater than zero", c.offsetErrors);
        ReadRecord(*m_Manager, record, true, StoredTree::kCurrent);
        EXPECT_EQ(c.expectedSolverCount, m_Manager->GetSolverIterationCount()) << c.storedSolverCount;
        EXPECT_EQ(c.expectedOffset, m_Manager->GetDefaultContactOffset()) << c.storedOffset;
    }
}

TEST_F(PhysicsWorldTest, TheWrittenRecordHasTheStoredLayoutAndReadsBackByteForByte)
{
    SettingsRecord record;
    record.gravity[0] = 1.0f;
    record.bounceThreshold = 3.0f;
    record.solverIterationCount = 12;
    record.queriesHitTriggers = 0;
    // Clears bit 8 of row 5 without touching row 8. The written bytes must still equal the record,
    // so the writer may not make the matrix symmetric.
    record.matrix[5] = 0xFFFFFEFFu;
    ReadRecord(*m_Manager, record, false, StoredTree::kCurrent);
    const std::vector<uint8_t> written = WrittenBytes(*m_Manager);
    EXPECT_EQ(record.Bytes(false), written);

    // A second manager that reads the same record must write the same bytes, which shows that the
    // output depends on the record and not on what the first manager held earlier.
    PhysicsManager* copy = static_cast<PhysicsManager*>(
        ProduceObject(PhysicsManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    ReadRecord(*copy, record, false, StoredTree::kCurrent);
    EXPECT_EQ(written, WrittenBytes(*copy));
    DestroyObjectImmediate(copy, 0);
}

TEST_F(PhysicsWorldTest, AStoredLayerMatrixOfAnotherSizeIsMadeThirtyTwoRows)
{
    SettingsRecord record;
    // A clear bit means the pair is ignored. Only rows 0 to 2 are stored, all clear, so layer 2
    // ignores layer 7, while row 31 has to be filled in with set bits.
    record.matrix.assign(3, 0u);
    ReadRecord(*m_Manager, record, false, StoredTree::kCurrent);
    ASSERT_EQ(32u, m_Manager->GetLayerCollisionMatrix().size());
    EXPECT_TRUE(m_Manager->GetIgnoreLayerCollision(2, 7)) << "a stored row";
    EXPECT_FALSE(m_Manager->GetIgnoreLayerCollision(31, 7)) << "a missing row collides";

    // Rows past the thirty-second are dropped, so the size stays 32 for longer records too.
    record.matrix.assign(40, 0u);
    ReadRecord(*m_Manager, record, false, StoredTree::kCurrent);
    EXPECT_EQ(32u, m_Manager->GetLayerCollisionMatrix().size());
}

TEST_F(PhysicsWorldTest, LayerNumbersOutsideTheMatrixAreAnErrorAndNotIgnored)
{
    LogCapture capture;
    // 32 and -1 lie just outside the range at either end, one in each argument position, and each
    // call reports once.
    capture.Expect("layer numbers must be between 0 and 31", 2);
    EXPECT_FALSE(m_Manager->GetIgnoreLayerCollision(32, 0));
    EXPECT_FALSE(m_Manager->GetIgnoreLayerCollision(0, -1));
}

TEST_F(PhysicsWorldTest, TheFilterShaderSuppressesIgnoredPairsAndPicksPairFlags)
{
    SettingsRecord record;
    // The pair is cleared in both rows, so the result is the same whichever side the shader takes
    // first.
    record.matrix[8] &= ~(1u << 9);
    record.matrix[9] &= ~(1u << 8);
    ReadRecord(*m_Manager, record, false, StoredTree::kCurrent);

    constexpr uint32_t kTrigger = physicskit::kFilterObjectTrigger;
    // The kind bits of word2 are spelled out as numbers, so a change of their values in the
    // manager makes the cases below fail.
    constexpr uint32_t kStatic = 1, kDynamic = 2, kContinuous = 4, kContinuousDynamic = 8,
                       kCollisionsOff = 16;
    struct Case
    {
        const char* what;
        uint32_t attributes0;
        physicskit::FilterData data0;
        uint32_t attributes1;
        physicskit::FilterData data1;
        uint32_t result;
        uint32_t flags;
    };
    // A suppressed pair returns 2 with flags 0. Continuous adds 0x801 against a static body, but
    // against a dynamic one only together with continuous-dynamic. In the last row 0x21C00 shifted
    // right by 8 is 0x21C, the low 3 is the layer, and the other side's 0x400 adds 0x4, which is
    // already in it; with 0x401 the flags come to 0x61D.
    const Case cases[] = {
        {"solid pair", 0, Words(0, kDynamic), 0, Words(0, kStatic), 0, 0x401},
        {"trigger pair", kTrigger, Words(0, kStatic), 0, Words(0, kDynamic), 0, 4 | 16},
        {"collisions off on one side", 0, Words(0, kDynamic | kCollisionsOff), 0, Words(0, kStatic), 2, 0},
        {"ignored layers", 0, Words(8, kDynamic), 0, Words(9, kDynamic), 2, 0},
        {"continuous against static", 0, Words(0, kDynamic | kContinuous), 0, Words(0, kStatic), 0,
         0x401 | 0x801},
        {"continuous against dynamic", 0, Words(0, kDynamic | kContinuous), 0, Words(0, kDynamic), 0, 0x401},
        {"continuous-dynamic against dynamic", 0, Words(0, kDynamic | kContinuous | kContinuousDynamic), 0,
         Words(0, kDynamic), 0, 0x401 | 0x801},
        {"requested pair flags", 0, Words(0x21C00 | 3, kDynamic), 0, Words(0x400, kStatic), 0, 0x21C | 0x401},
    };
    for (const Case& c : cases)
    {
        // Starting from junk proves that the shader assigns the flags, for suppressed pairs too,
        // instead of adding bits to what the caller passed.
        uint32_t flags = 0xDEADu;
        EXPECT_EQ(c.result, PhysicsManager::PhysicsFilterShader(c.attributes0, c.data0, c.attributes1,
                                                                c.data1, flags, nullptr, 0))
            << c.what;
        EXPECT_EQ(c.flags, flags) << c.what;
        uint32_t swapped = 0;
        PhysicsManager::PhysicsFilterShader(c.attributes1, c.data1, c.attributes0, c.data0, swapped, nullptr,
                                            0);
        EXPECT_EQ(flags, swapped) << c.what << " (sides swapped)";
        if (c.attributes0 == kTrigger)
        {
            EXPECT_NE(0x401u, flags & 0x401u) << "a trigger never resolves contacts";
        }
    }
}

TEST_F(PhysicsWorldTest, RaycastTexCoordsBlendTheTrianglesUVsByTheHitsBarycentricCoordinates)
{
    Mesh* mesh = static_cast<Mesh*>(ProduceObject(Mesh::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                                   Vector3f(1, 1, 0)};
    mesh->SetVertices(positions, 4);
    // The weights are 0.25 for a triangle's second vertex, 0.5 for its third and the remaining
    // 0.25 for its first. Triangle 0 would give (0.25, 0.5), so a wrong triangle index is noticed.
    const Vector2f barycentric(0.25f, 0.5f);
    EXPECT_EQ(Vector2f(0, 0), PhysicsManager::CalculateRaycastTexCoordOnMesh(*mesh, barycentric, 0, 0))
        << "no UVs yet";
    const Vector2f first[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
    mesh->SetUv(0, first, 4);
    const uint32_t triangles[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_TRUE(mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles, 0));

    // Triangle 1 is (2, 1, 3): 0.25 * uv(1) + 0.5 * uv(3) + 0.25 * uv(2).
    EXPECT_EQ(Vector2f(0.75f, 0.75f),
              PhysicsManager::CalculateRaycastTexCoordOnMesh(*mesh, barycentric, 1, 0));
    EXPECT_EQ(Vector2f(0.75f, 0.75f),
              PhysicsManager::CalculateRaycastTexCoordOnMesh(*mesh, barycentric, 1, 1))
        << "channel 1 reads the first set while there is no second";
    // Four equal UVs give (2, 2) for any weights, so this result depends only on which channel was
    // read.
    const Vector2f second[4] = {Vector2f(2, 2), Vector2f(2, 2), Vector2f(2, 2), Vector2f(2, 2)};
    mesh->SetUv(1, second, 4);
    EXPECT_EQ(Vector2f(2, 2), PhysicsManager::CalculateRaycastTexCoordOnMesh(*mesh, barycentric, 1, 1));
    // Six indices make triangles 0 and 1, so 2 is the first index past the end.
    EXPECT_EQ(Vector2f(0, 0), PhysicsManager::CalculateRaycastTexCoordOnMesh(*mesh, barycentric, 2, 0))
        << "a triangle the mesh lacks";
    DestroyObjectImmediate(mesh, 0);
}
