/*
 * Checks the storage of a particle system: parallel arrays of one length, in which index i is the
 * same particle everywhere. Axis of rotation, rotational speed, 3D rotation and emit accumulators
 * live in optional arrays that stay empty until enabled and then follow the particle count.
 * Killing, swapping and merging must treat the enabled optional arrays like the others, or
 * particles would pick up each other's values. The storage is reference counted and frees itself
 * on the last Release, from whichever thread that comes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Particles/ParticleArrays.h"

namespace
{
// Fills the always-present arrays with values that tell particles apart.
void Fill(ParticleArrays& arrays, size_t count, float base)
{
    arrays.Resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        float v = base + static_cast<float>(i);
        arrays.m_Position[i] = Vector3f(v, 0.0f, 0.0f);
        arrays.m_Velocity[i] = Vector3f(0.0f, v, 0.0f);
        arrays.m_AnimatedVelocity[i] = Vector3f(0.0f, 0.0f, v);
        arrays.m_Rotation[i] = v;
        arrays.m_Size[i] = v;
        // Colour and seed hold the value as an integer, so the base should be a whole number of at
        // least 0. Particle 4 of base 10 carries 14 in every array.
        arrays.m_Color[i] = ColorRGBA32(static_cast<uint32_t>(v));
        arrays.m_RandomSeed[i] = static_cast<uint32_t>(v);
        arrays.m_LifetimePercent[i] = v;
        arrays.m_InvStartLifetime[i] = v;
    }
}

// Counts destructor runs in a counter outside the object, since the object is gone when the test
// looks. The counter must outlive the storage.
class CountedArrays : public ParticleArrays
{
public:
    explicit CountedArrays(std::atomic<int>& destroyed) : m_Destroyed(destroyed) {}
    ~CountedArrays() override { m_Destroyed.fetch_add(1); }

private:
    std::atomic<int>& m_Destroyed;
};
} // namespace

TEST(ParticleArrays, OptionalArraysAreAbsentUntilEnabled)
{
    ParticleArrays arrays;
    Fill(arrays, 4, 0.0f);
    EXPECT_FALSE(arrays.m_UsesAxisOfRotation || arrays.m_UsesRotationalSpeed || arrays.m_Uses3DRotation ||
                 arrays.m_UsesInitialEmitterVelocity || arrays.GetUsesCollisionEvents());
    EXPECT_EQ(arrays.m_EmitAccumulatorCount, 0);
    // The array is empty although there are four particles, so code has to check the matching flag
    // before it indexes an optional array.
    EXPECT_TRUE(arrays.m_AxisOfRotation.empty());
    EXPECT_TRUE(arrays.m_RotationX.empty());
    EXPECT_EQ(arrays.m_Position.label(), kMemDynamicArray);
    // Construction counts as the first reference, so an owner needs one Release without an AddRef
    // of its own.
    EXPECT_EQ(arrays.GetRefCount(), 1);
}

TEST(ParticleArrays, Enabling3DRotationWithRotationalSpeedAddsZeroFilledXAndYSpeeds)
{
    ParticleArrays arrays;
    Fill(arrays, 3, 0.0f);
    arrays.EnableRotationalSpeed();
    // The value is not zero so that a copy of this speed into the new X or Y array would be
    // noticed.
    arrays.m_RotationalSpeed[1] = 4.0f;
    EXPECT_TRUE(arrays.m_RotationalSpeedX.empty());

    arrays.Enable3DRotation();
    ASSERT_EQ(arrays.m_RotationalSpeedX.size(), 3u);
    ASSERT_EQ(arrays.m_RotationalSpeedY.size(), 3u);
    ASSERT_EQ(arrays.m_RotationX.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(arrays.m_RotationalSpeedX[i], 0.0f);
        EXPECT_EQ(arrays.m_RotationalSpeedY[i], 0.0f);
        EXPECT_EQ(arrays.m_RotationX[i], 0.0f);
        EXPECT_EQ(arrays.m_RotationY[i], 0.0f);
    }
}

TEST(ParticleArrays, EnablingTheAxisOfRotationGivesUpAxes)
{
    ParticleArrays arrays;
    Fill(arrays, 5, 0.0f);
    arrays.EnableAxisOfRotation();
    ASSERT_EQ(arrays.m_AxisOfRotation.size(), 5u);
    for (const Vector3f& axis : arrays.m_AxisOfRotation)
        EXPECT_EQ(axis, Vector3f(0.0f, 1.0f, 0.0f));
}

TEST(ParticleArrays, EmitAccumulatorsAreZeroFilledWhenTheCountRises)
{
    ParticleArrays arrays;
    Fill(arrays, 3, 0.0f);
    arrays.SetEmitAccumulatorCount(1);
    // Marks a value that must survive when the count rises from 1 to 2, as only the newly added
    // array is filled with zeros.
    arrays.m_EmitAccumulators[0][2] = 0.5f;
    arrays.SetEmitAccumulatorCount(2);
    EXPECT_EQ(arrays.m_EmitAccumulators[0][2], 0.5f);
    ASSERT_EQ(arrays.m_EmitAccumulators[1].size(), 3u);
    EXPECT_EQ(arrays.m_EmitAccumulators[1][2], 0.0f);
    arrays.SetEmitAccumulatorCount(1);
    EXPECT_EQ(arrays.m_EmitAccumulatorCount, 1);
    arrays.Resize(5);
    EXPECT_EQ(arrays.m_EmitAccumulators[0].size(), 5u);
    EXPECT_EQ(arrays.m_EmitAccumulators[1].size(), 3u) << "arrays beyond the count are left alone";
    // The count is clamped to 2, the number of accumulator arrays there is room for.
    arrays.SetEmitAccumulatorCount(7);
    EXPECT_EQ(arrays.m_EmitAccumulatorCount, 2);
}

TEST(ParticleArrays, KillingAParticleMovesTheLastIntoItsSlot)
{
    ParticleArrays arrays;
    Fill(arrays, 5, 10.0f);
    arrays.EnableAxisOfRotation();
    // Marks the last particle in an optional array, to show that these move along with the
    // always-present ones.
    arrays.m_AxisOfRotation[4] = Vector3f(1.0f, 0.0f, 0.0f);
    size_t count = arrays.array_size();
    // KillParticle lowers the count passed to it from 5 to 4, and the caller then resizes to that
    // count. Slot 2 now holds the old particle 4 (value 14), so a loop that kills has to look at
    // the same index again.
    arrays.KillParticle(2, count);
    arrays.Resize(count);
    ASSERT_EQ(arrays.array_size(), 4u);
    EXPECT_EQ(arrays.m_Position[2].x, 14.0f);
    EXPECT_EQ(arrays.m_RandomSeed[2], 14u);
    EXPECT_EQ(arrays.m_AxisOfRotation[2], Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(arrays.m_Position[3].x, 13.0f);
}

TEST(ParticleArrays, SwappingExchangesEveryArray)
{
    ParticleArrays arrays;
    Fill(arrays, 3, 0.0f);
    arrays.SwapParticles(0, 2);
    EXPECT_EQ(arrays.m_Size[0], 2.0f);
    EXPECT_EQ(arrays.m_Color[2].GetUInt32(), 0u);
    EXPECT_EQ(arrays.m_Velocity[0].y, 2.0f);
}

TEST(ParticleArrays, ResizingToZeroKeepsTheCapacity)
{
    ParticleArrays arrays;
    arrays.Reserve(128);
    Fill(arrays, 100, 0.0f);
    size_t capacity = arrays.array_capacity();
    EXPECT_GE(capacity, 128u);
    arrays.Resize(0);
    EXPECT_EQ(arrays.array_size(), 0u);
    // Shrinking keeps the memory, so filling the storage again up to this size needs no
    // allocation.
    EXPECT_EQ(arrays.array_capacity(), capacity);
    EXPECT_EQ(arrays.m_InvStartLifetime.capacity(), capacity);
}

TEST(ParticleArrays, MergingTheSideBufferAppendsItsParticlesAndEmptiesIt)
{
    ParticleArrays main;
    ParticleArrays side;
    Fill(main, 10, 0.0f);
    Fill(side, 3, 100.0f);
    // Both storages get the same optional arrays, so that each value of the side buffer has a
    // place in the main one.
    for (ParticleArrays* arrays : {&main, &side})
    {
        arrays->EnableAxisOfRotation();
        arrays->SetEmitAccumulatorCount(1);
    }
    // Side particle 1 lands at 10 + 1 = 11 and side particle 2 at 12, where the checks below look
    // for these values.
    side.m_AxisOfRotation[1] = Vector3f(0.0f, 0.0f, 1.0f);
    side.m_EmitAccumulators[0][2] = 0.75f;

    MergeParticleSideBuffer(main, side);
    ASSERT_EQ(main.array_size(), 13u);
    EXPECT_EQ(side.array_size(), 0u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(main.m_Position[10 + i].x, 100.0f + i);
        EXPECT_EQ(main.m_LifetimePercent[10 + i], 100.0f + i);
    }
    EXPECT_EQ(main.m_Position[9].x, 9.0f);
    EXPECT_EQ(main.m_AxisOfRotation[11], Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(main.m_EmitAccumulators[0][12], 0.75f);
    EXPECT_EQ(main.m_AxisOfRotation.size(), 13u);

    MergeParticleSideBuffer(main, side);
    EXPECT_EQ(main.array_size(), 13u) << "an empty side buffer adds nothing";
}

TEST(ParticleArrays, TurningCollisionEventsOffFreesBothLists)
{
    ParticleArrays arrays;
    arrays.SetUsesCollisionEvents(true);
    arrays.m_CollisionEvents[0].push_back(ParticleCollisionEvent());
    arrays.m_CollisionEvents[1].push_back(ParticleCollisionEvent());
    // Asking for the state already set must not clear the events gathered so far.
    arrays.SetUsesCollisionEvents(true);
    EXPECT_EQ(arrays.m_CollisionEvents[0].size(), 1u);
    arrays.SetUsesCollisionEvents(false);
    EXPECT_FALSE(arrays.GetUsesCollisionEvents());
    EXPECT_EQ(arrays.m_CollisionEvents[0].capacity(), 0u);
    EXPECT_EQ(arrays.m_CollisionEvents[1].capacity(), 0u);
}

TEST(ParticleArrays, SharedStorageReleasedFromFourThreadsAtOnceIsFreedOnce)
{
    // Whether the releases really overlap depends on timing, so the attempt is repeated.
    for (int round = 0; round < 20; ++round)
    {
        std::atomic<int> destroyed{0};
        ParticleArrays* arrays = ORVEX_NEW(CountedArrays, kMemParticles)(destroyed);
        Fill(*arrays, 16, 0.0f);
        // One reference from construction and three more make four, one for each thread to
        // release.
        for (int i = 0; i < 3; ++i)
            arrays->AddRef();
        ASSERT_EQ(arrays->GetRefCount(), 4);

        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back(
                [&]
                {
                    // The threads wait for each other here, so that the four releases come as
                    // close together as possible.
                    ready.fetch_add(1);
                    while (ready.load() < 4)
                        std::this_thread::yield();
                    arrays->Release();
                });
        for (std::thread& thread : threads)
            thread.join();
        // A count of 0 would mean a leak and 2 a double free.
        EXPECT_EQ(destroyed.load(), 1);
    }
}

TEST(ParticleArrays, CreateMakesAStorageHoldingOneReference)
{
    ParticleArrays* arrays = ParticleArrays::Create();
    EXPECT_EQ(arrays->GetRefCount(), 1);
    arrays->AddRef();
    // This goes from 2 to 1 and leaves the storage alive. The Release at the end drops the last
    // reference, after which the pointer is dead.
    arrays->Release();
    EXPECT_EQ(arrays->GetRefCount(), 1);
    arrays->Release();
}
