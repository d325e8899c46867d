/*
 * Drives InitialModule directly, without a particle system: tests set module fields, run Start,
 * StartAged, Update, GetGravity or Validate on the fixture's arrays and state, and read the
 * results back. The module is seeded with 1234, and expected seeds come from a second Rand with
 * the same seed, so the number of draws per particle is part of what is checked. Gravity tests
 * swap the global physics module through a scoped guard, and the warn-once flag is cleared before
 * each test and restored after it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Particles/Modules/InitialModule.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticlePlayback.h"
#include "Testing/LogCapture.h"

namespace
{
const char* const kGravityWarning =
    "The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using a default value for "
    "gravity. Disable stripping in Player Settings to fix this.";

// A physics module that reports a fixed gravity and counts the questions.
class RecordingPhysics : public IPhysics
{
public:
    explicit RecordingPhysics(const Vector3f& gravity) : m_Gravity(gravity) {}
    Vector3f GetGravity() override
    {
        ++m_GravityCalls;
        return m_Gravity;
    }
    Vector3f m_Gravity;
    std::atomic<int> m_GravityCalls{0};
};

// Installs a physics module (or none) for one test and restores the
// previous one and the process-wide warning flag afterwards.
class ScopedPhysics
{
public:
    // The previous module is read in the initialiser, before the body installs the new one. The
    // guard does not own the module, so a test declares the module first and it outlives the
    // guard.
    explicit ScopedPhysics(IPhysics* physics) : m_Previous(GetIPhysics()) { SetIPhysics(physics); }
    ~ScopedPhysics() { SetIPhysics(m_Previous); }
    // A copy would put the previous module back while the first guard is still in force.
    ScopedPhysics(const ScopedPhysics&) = delete;
    ScopedPhysics& operator=(const ScopedPhysics&) = delete;

private:
    IPhysics* m_Previous;
};

class InitialModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The setter returns the old flag, which TearDown puts back; starting from false lets the
        // warning appear in this test whatever ran before.
        m_WarningShown = SetParticleGravityWarningShown(false);
        m_Module.InitRandom(1234);
    }
    void TearDown() override { SetParticleGravityWarningShown(m_WarningShown); }

    // Resizes first, because Start takes no count and fills particles that already exist. The
    // module is not reseeded, so a second call in one test goes on in the random stream.
    void Start(size_t count, const Matrix4x4f& matrix = Matrix4x4f())
    {
        m_Particles.Resize(count);
        m_Module.Start(m_Settings, m_State, m_Particles, matrix, 0, 0.0f);
    }

    bool m_WarningShown = false;
    ParticlePlaybackSettings m_Settings;
    ParticlePlaybackState m_State;
    ParticleArrays m_Particles;
    InitialModule m_Module;
};

void SetConstant(MinMaxCurve& curve, float value)
{
    curve.minMaxState = kMinMaxCurveScalar;
    curve.scalar = value;
    // Comes last, so that the optimized form is built from the new state and scalar.
    curve.RebuildOptimizedCurves();
}
} // namespace

TEST_F(InitialModuleTest, StartPlacesParticlesAtTheEmitterMovingAlongItsUnitZAxis)
{
    Matrix4x4f matrix;
    // The scale of 4 must not show in the velocity: Start normalizes the z axis, so a speed of 1
    // gives (0, 0, 1) and not (0, 0, 4).
    matrix.SetTRS(Vector3f(1.0f, 2.0f, 3.0f), Quaternionf::identity(), Vector3f(4.0f, 4.0f, 4.0f));
    SetConstant(m_Module.startLifetime, 2.0f);
    SetConstant(m_Module.startSize, -1.0f);
    // The optional channels are enabled before Start, so that the loop can check what Start writes
    // into them.
    m_Particles.Enable3DRotation();
    m_Particles.EnableRotationalSpeed();
    m_Particles.EnableAxisOfRotation();
    Start(8, matrix);
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(m_Particles.m_Position[i], Vector3f(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(m_Particles.m_Velocity[i], Vector3f(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(m_Particles.m_LifetimePercent[i], 0.0f);
        EXPECT_EQ(m_Particles.m_InvStartLifetime[i], 0.5f);
        EXPECT_EQ(m_Particles.m_Size[i], 0.0f) << "sizes never start negative";
        EXPECT_EQ(m_Particles.m_Rotation[i], 1.0f);
        EXPECT_EQ(m_Particles.m_RotationX[i], 0.0f) << "without rotation3D";
        EXPECT_EQ(m_Particles.m_RotationY[i], 0.0f);
        EXPECT_EQ(m_Particles.m_RotationalSpeed[i], 0.0f);
        EXPECT_EQ(m_Particles.m_AxisOfRotation[i], Vector3f(0.0f, 0.0f, 1.0f));
    }
    EXPECT_NE(m_Particles.m_RandomSeed[0], m_Particles.m_RandomSeed[1]);
}

TEST_F(InitialModuleTest, StartDrawsFiveNumbersPerParticleFromItsOwnSeed)
{
    Start(3);
    Rand expected(1234);
    for (size_t i = 0; i < 3; ++i)
    {
        // Four draws go to start values and the fifth becomes the seed, so particle i gets draw
        // number 5 * i + 5: particle 2 holds the 15th number.
        for (int k = 0; k < 4; ++k)
            expected.Get();
        EXPECT_EQ(m_Particles.m_RandomSeed[i], expected.Get());
    }
    InitialModule again;
    again.InitRandom(1234);
    ParticleArrays other;
    other.Resize(3);
    again.Start(m_Settings, m_State, other, Matrix4x4f(), 0, 0.0f);
    // Comparing the last seed is enough, as it agrees only when the draws before it were counted
    // the same way.
    EXPECT_EQ(other.m_RandomSeed[2], m_Particles.m_RandomSeed[2]);
}

TEST_F(InitialModuleTest, RotationDirectionProbabilityFlipsTheSign)
{
    struct Case
    {
        float probability;
        int minFlipped;
        int maxFlipped;
    };
    // With probability 0.5, 200 of 400 flips are expected with a standard deviation of 10, so 150
    // to 250 leaves five deviations on either side.
    const Case cases[] = {{1.0f, 400, 400}, {0.5f, 150, 250}, {0.0f, 0, 1}};
    for (const Case& c : cases)
    {
        m_Module.randomizeRotationDirection = c.probability;
        // Gives x and y the start rotation too; without it they would stay 0. One decision per
        // particle flips the three axes together.
        m_Module.rotation3D = true;
        m_Particles.Enable3DRotation();
        Start(400);
        int flipped = 0;
        for (size_t i = 0; i < 400; ++i)
        {
            if (m_Particles.m_Rotation[i] < 0.0f)
            {
                ++flipped;
                EXPECT_EQ(m_Particles.m_RotationX[i], -1.0f);
                EXPECT_EQ(m_Particles.m_RotationY[i], -1.0f);
            }
        }
        EXPECT_GE(flipped, c.minFlipped) << c.probability;
        EXPECT_LE(flipped, c.maxFlipped) << c.probability;
    }
}

TEST_F(InitialModuleTest, TinyLifetimesGiveTheLargestInverse)
{
    m_Module.startLifetime.minMaxState = kMinMaxCurveTwoScalars;
    m_Module.startLifetime.scalar = 1.0f;
    // Picks lie between 0 and 1e-6, so the plain inverse would be at least 1,000,000, or infinite
    // for 0. Start caps it at 100000, which amounts to a shortest life of 1e-5 s.
    m_Module.startLifetime.maxCurve.GetKeys()[0].value = 1e-6f;
    m_Module.startLifetime.minCurve.GetKeys()[0].value = 0.0f;
    m_Module.startLifetime.RebuildOptimizedCurves();
    Start(4);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(m_Particles.m_InvStartLifetime[i], 100000.0f);
}

// Validate keeps the lifetime within 0.05 to 100000 and the flip probability within 0 to 1, and
// lifts a negative size or particle count to 0. Two passes are needed to reach both ends of the
// two-sided ranges.
TEST_F(InitialModuleTest, ValidationClampsTheStartValues)
{
    m_Module.startLifetime.scalar = 0.01f;
    m_Module.startSize.scalar = -3.0f;
    m_Module.maxNumParticles = -5;
    m_Module.randomizeRotationDirection = 2.0f;
    m_Module.Validate();
    EXPECT_EQ(m_Module.startLifetime.scalar, 0.05f);
    EXPECT_EQ(m_Module.startSize.scalar, 0.0f);
    EXPECT_EQ(m_Module.maxNumParticles, 0);
    EXPECT_EQ(m_Module.randomizeRotationDirection, 1.0f);
    m_Module.startLifetime.scalar = 1e9f;
    m_Module.randomizeRotationDirection = -1.0f;
    m_Module.Validate();
    EXPECT_EQ(m_Module.startLifetime.scalar, 100000.0f);
    EXPECT_EQ(m_Module.randomizeRotationDirection, 0.0f);
}

TEST_F(InitialModuleTest, AgedBatchesDropSpentCandidatesAndAgeTheRest)
{
    SetConstant(m_Module.startLifetime, 2.0f);
    // One particle already exists, so the three kept candidates are appended at indices 1 to 3.
    m_Particles.Resize(1);
    // Candidate k of the rate lives 2 - 1 - (k + 0) * 0.5: 1, 0.5, 0 (dropped), -0.5 (dropped); the burst
    // candidate lives 1.
    ParticleSystemEmitRequest request = {0.0f, 1.0f, 0.0f, 0.5f, 5, 4};
    m_Module.StartAged(m_Settings, m_State, m_Particles, request);
    ASSERT_EQ(m_Particles.array_size(), 4u);
    EXPECT_EQ(m_Particles.array_capacity() % 64u, 0u);
    EXPECT_FLOAT_EQ(m_Particles.m_LifetimePercent[1], 50.0f);
    // Of a life of 2, 0.5 is left: (2 - 0.5) / 2 is 75 %.
    EXPECT_FLOAT_EQ(m_Particles.m_LifetimePercent[2], 75.0f) << "a quarter of the life left";
    EXPECT_FLOAT_EQ(m_Particles.m_LifetimePercent[3], 50.0f) << "burst particles are not spaced";
    EXPECT_EQ(m_Particles.m_InvStartLifetime[2], 0.5f);

    // Four draws for each dropped candidate, five for each kept one.
    Rand expected(1234);
    uint32_t seeds[3];
    for (int k = 0, kept = 0; k < 5; ++k)
    {
        for (int d = 0; d < 4; ++d)
            expected.Get();
        // Candidates 2 and 3 are the dropped ones and skip the fifth draw. The draws add up to 5 +
        // 5 + 4 + 4 + 5 = 23, so the burst particle's seed is the 23rd number.
        if (k != 2 && k != 3)
            seeds[kept++] = expected.Get();
    }
    EXPECT_EQ(m_Particles.m_RandomSeed[3], seeds[2]);
}

TEST_F(InitialModuleTest, WorldSpaceBatchesStartOnTheEmitterMatrix)
{
    // In world space StartAged takes both the position and the axis from m_LocalToWorld, so the z
    // scale of 2 doubles the speed, unlike the matrix handed to Start.
    m_Settings.moveWithTransform = false;
    m_State.m_LocalToWorld.SetTRS(Vector3f(5.0f, 0.0f, 0.0f), Quaternionf::identity(),
                                  Vector3f(1.0f, 1.0f, 2.0f));
    ParticleSystemEmitRequest request = {0.0f, 0.0f, 0.0f, 0.0f, 2, 0};
    m_Module.StartAged(m_Settings, m_State, m_Particles, request);
    ASSERT_EQ(m_Particles.array_size(), 2u);
    EXPECT_EQ(m_Particles.m_Position[0], Vector3f(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_Particles.m_Velocity[0], Vector3f(0.0f, 0.0f, 2.0f)) << "the axis is not normalized here";
}

TEST_F(InitialModuleTest, UpdateAddsGravityAndClearsTheRebuiltVelocities)
{
    RecordingPhysics physics(Vector3f(0.0f, -10.0f, 0.0f));
    ScopedPhysics scope(&physics);
    m_Module.gravityModifier = 0.5f;
    m_Particles.EnableRotationalSpeed();
    Start(3);
    // Animated velocity is built anew in each step, so Update has to clear it or the contributions
    // of earlier steps would pile up.
    m_Particles.m_AnimatedVelocity[1] = Vector3f(1.0f, 1.0f, 1.0f);
    m_Particles.m_RotationalSpeed[1] = 3.0f;
    m_Module.Update(m_Settings, m_State, m_Particles, 1, 3, false, 0.1f);
    EXPECT_EQ(m_Particles.m_Velocity[0], Vector3f(0.0f, 0.0f, 1.0f)) << "outside the range";
    // Gravity -10 times modifier 0.5 times step 0.1 gives -0.5.
    EXPECT_FLOAT_EQ(m_Particles.m_Velocity[1].y, -0.5f);
    EXPECT_EQ(m_Particles.m_AnimatedVelocity[1], Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_Particles.m_RotationalSpeed[1], 3.0f) << "kept without a rotation module";
    m_Module.Update(m_Settings, m_State, m_Particles, 1, 3, true, 0.1f);
    EXPECT_EQ(m_Particles.m_RotationalSpeed[1], 0.0f);
}

TEST_F(InitialModuleTest, GravityComesFromThePhysicsModuleInSimulationSpace)
{
    RecordingPhysics physics(Vector3f(0.0f, -9.81f, 0.0f));
    ScopedPhysics scope(&physics);
    m_Module.gravityModifier = 1.0f;
    // The emitter turned +90 degrees about z; local-space particles see gravity along -x.
    m_State.m_LocalToWorld.SetTR(Vector3f(0.0f, 0.0f, 0.0f),
                                 AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), 1.57079633f));
    // The state keeps the two matrices separately, so the test has to set a matching inverse;
    // local-space gravity goes through this one.
    m_State.m_WorldToLocal.SetTRInverse(Vector3f(0.0f, 0.0f, 0.0f),
                                        AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), 1.57079633f));
    Vector3f local = m_Module.GetGravity(m_Settings, m_State);
    EXPECT_NEAR(local.x, -9.81f, 1e-5f);
    EXPECT_NEAR(local.y, 0.0f, 1e-5f);
    EXPECT_NEAR(local.z, 0.0f, 1e-5f);
    m_Settings.moveWithTransform = false;
    // World-space gravity is passed on without a rotation, so it can be compared exactly.
    EXPECT_EQ(m_Module.GetGravity(m_Settings, m_State), Vector3f(0.0f, -9.81f, 0.0f));
    EXPECT_EQ(physics.m_GravityCalls.load(), 2);
}

TEST_F(InitialModuleTest, NoGravityModifierNeverAsksOrWarns)
{
    // With no physics module at hand, a zero modifier has to end the work before the module is
    // asked for, or the fallback would set the warning flag.
    ScopedPhysics scope(nullptr);
    LogCapture capture;
    m_Module.gravityModifier = 0.0f;
    Start(4);
    m_Module.Update(m_Settings, m_State, m_Particles, 0, 4, false, 1.0f);
    EXPECT_EQ(m_Module.GetGravity(m_Settings, m_State), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_Particles.m_Velocity[0], Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_FALSE(GetParticleGravityWarningShown());
}

TEST_F(InitialModuleTest, MissingPhysicsWarnsOnceAcrossConcurrentUpdates)
{
    ScopedPhysics scope(nullptr);
    LogCapture capture;
    // The expectation is in place before the threads start: 200 queries from four threads may log
    // the warning once.
    capture.Expect(kGravityWarning, 1);
    m_Module.gravityModifier = 2.0f;
    m_Settings.moveWithTransform = false;
    std::vector<std::thread> workers;
    // The workers only count mismatches in an atomic, and the assertion is made on the main
    // thread.
    std::atomic<int> wrong{0};
    for (int w = 0; w < 4; ++w)
        workers.emplace_back(
            [&]
            {
                // The fallback gravity is -9.81 along y, and the modifier of 2 makes it -19.62.
                for (int k = 0; k < 50; ++k)
                    if (!(m_Module.GetGravity(m_Settings, m_State) == Vector3f(0.0f, -19.62f, 0.0f)))
                        ++wrong;
            });
    // Joining comes before the count is read and before the locals captured by reference go out of
    // scope.
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_TRUE(GetParticleGravityWarningShown());
}
