/*
 * Runs whole frames of many particle systems and checks the shared list, the raycast budget and
 * the jobs between BeginUpdateAll and EndUpdateAll. The fixture puts its own time and quality
 * managers into the global slots, with a clock that moves 1/30 s per Tick. A frame is a Tick, then
 * Begin, which starts the jobs, then End, which waits for them and drops finished systems. Several
 * tests act between the two calls, where jobs may still be running. Others simulate the same
 * systems with different worker counts and compare the particles exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Particles/ParticleSystemManager.h"
#include "Runtime/Particles/tests/ParticleSystemTestSupport.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Testing/RecordingSegmentCasts.h"
#include "Testing/TestForceZone.h"

namespace
{
// Time in seconds that FakeNow reports; being global, it is set back to 100 in every SetUp.
double s_Now = 0.0;
double FakeNow()
{
    return s_Now;
}

template <class T> T* NewManager()
{
    // Another test may have registered the class already, so registration is done only when
    // needed. The caller owns the result and must destroy it.
    if (!IsClassRegistered(T::kClassID))
        T::RegisterClass();
    auto* manager = static_cast<T*>(ProduceObject(T::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    manager->Reset();
    return manager;
}

// A job system of its own for one test; none is left behind.
struct JobSystemScope
{
    explicit JobSystemScope(int workers) { CreateJobQueue("Particle Test Jobs", "Particle Worker", workers); }
    ~JobSystemScope() { DestroyJobQueue(); }
};

// Systems with a clock of the test's own (one frame of 1/30 s per Step)
// and a quality level whose raycast budget the test sets.
class ParticleManager : public ParticleSystemFixture
{
public:
    // The slots are global, so what was in them is kept for TearDown to put back. The fake clock
    // is installed before the time manager is made, which keeps real time out of its first frames.
    void SetUp() override
    {
        m_PreviousTime = GetGameManagerPtrFromSlot(kTimeManagerSlot);
        m_PreviousQuality = GetGameManagerPtrFromSlot(kQualitySettingsSlot);
        s_Now = 100.0;
        TimeManager::SetRealtimeSource(&FakeNow);
        m_Time = NewManager<TimeManager>();
        m_Time->ResetTime();
        m_Time->SetMaximumDeltaTime(1.0f);
        // The first frame has no delta time and the second a fixed one:
        // every test's frames after that are 1/30 s apart.
        m_Time->Update();
        Tick();
        SetGameManagerInSlot(kTimeManagerSlot, m_Time);
        m_Quality = NewManager<QualitySettings>();
        SetGameManagerInSlot(kQualitySettingsSlot, m_Quality);
        SetBudget(100);
    }

    // Jobs are finished first, since they may still use the systems. Systems are destroyed while
    // the test's managers are in place, and the old managers return to their slots before the
    // test's own are deleted, so a slot does not hold a dead pointer.
    void TearDown() override
    {
        ParticleSystem::SyncJobs();
        ParticleSystemFixture::TearDown();
        SetGameManagerInSlot(kTimeManagerSlot, m_PreviousTime);
        SetGameManagerInSlot(kQualitySettingsSlot, m_PreviousQuality);
        DestroyObjectImmediate(m_Quality, 0);
        DestroyObjectImmediate(m_Time, 0);
        TimeManager::SetRealtimeSource(nullptr);
    }

    void SetBudget(int32_t budget)
    {
        // Changes the current quality level only; DistributeRaycastBudget shares this number out
        // among the systems.
        m_Quality->GetQualitySettings()[static_cast<size_t>(m_Quality->GetCurrentIndex())]
            .particleRaycastBudget = budget;
    }

    // Advances the clock by one frame (a paused frame with a time scale of 0).
    void Tick(bool paused = false)
    {
        // The clock moves on even when paused; a time scale of 0 is what makes the delta time 0.
        // The scale is set before Update so that it already counts for this frame.
        m_Time->SetTimeScale(paused ? 0.0f : 1.0f);
        s_Now += 1.0 / 30.0;
        m_Time->Update();
    }

    void Frame()
    {
        Tick();
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
    }

    // Sets particles by count alone, without simulating, so budget tests can choose the demand.
    // Type 1 collides with the world and type 0 with planes; in the tests quality 0 casts for each
    // particle, 1 shares the budget and 2 gets a share every fifth frame.
    static void MakeWorldCollider(ParticleSystem& system, int32_t quality, size_t particles)
    {
        CollisionModule& collision = system.GetCollisionModule();
        collision.SetEnabled(true);
        collision.type = 1;
        collision.quality = quality;
        system.GetParticles().Resize(particles);
    }

    static bool Listed(const ParticleSystem& system)
    {
        for (ParticleSystem* listed : ParticleSystem::GetManagedSystems())
            if (listed == &system)
                return true;
        return false;
    }

    std::vector<float> SimulateSystems(int workers, int copies = 1);
    std::vector<float> SimulateSubEmitters(int workers);

    GameManager* m_PreviousTime = nullptr;
    GameManager* m_PreviousQuality = nullptr;
    TimeManager* m_Time = nullptr;
    QualitySettings* m_Quality = nullptr;
};

TEST_F(ParticleManager, PausedFramePreparesNothingYetTheEndStillFlipsEventsAndDropsFinishedSystems)
{
    ParticleSystem& running = MakeSystem("Running");
    Frame();
    Frame();
    ASSERT_GT(running.GetParticleCount(), 0u);
    const size_t count = running.GetParticleCount();
    const Vector3f first = running.GetParticles().m_Position[0];
    const float cycle = running.GetState().m_CycleTime;
    // Moved after the last stepped frame: were the paused frame to prepare the system, its matrix
    // would show x = 5 instead of 0.
    TransformOf(running).SetPosition(Vector3f(5.0f, 0.0f, 0.0f));

    ParticleSystem& finished = MakeSystem("Finished");
    finished.Stop();
    ParticleSystem& colliding = MakeSystem("Colliding");
    colliding.GetCollisionModule().SetEnabled(true);
    colliding.GetCollisionModule().collisionMessages = true;
    ParticleArrays& events = colliding.GetParticles();
    // An event against a collider that no longer exists: flipped out, no message.
    events.m_CollisionEvents[events.m_CurrentCollisionEvents].push_back(ParticleCollisionEvent());
    // Remembered because the end of the update is expected to flip the index with XOR 1, from 0 to
    // 1 or from 1 to 0, and to leave the buffer filled here empty.
    const int32_t current = events.m_CurrentCollisionEvents;

    Tick(true);
    ASSERT_EQ(0.0f, m_Time->GetDeltaTime());
    ParticleSystem::BeginUpdateAll();
    EXPECT_EQ(count, running.GetParticleCount());
    EXPECT_EQ(first, running.GetParticles().m_Position[0]);
    EXPECT_EQ(cycle, running.GetState().m_CycleTime);
    // Not prepared: the emitter matrix is last frame's.
    EXPECT_EQ(0.0f, running.GetState().m_LocalToWorld.GetPosition().x);
    // Begin leaves the stopped system listed; End is what removes it.
    EXPECT_TRUE(Listed(finished));

    ParticleSystem::EndUpdateAll();
    EXPECT_FALSE(Listed(finished));
    EXPECT_FALSE(finished.IsPlaying());
    EXPECT_TRUE(Listed(running));
    EXPECT_EQ(current ^ 1, events.m_CurrentCollisionEvents);
    EXPECT_TRUE(events.m_CollisionEvents[current].empty());
}

// C and D are made inactive and listed by hand, so they sit next to each other at the end. A loop
// that removes C and then steps on would pass over D, which has moved into its place, and D would
// stay listed for another frame.
TEST_F(ParticleManager, TwoInactiveSystemsAdjacentAtTheEndLeaveInOneUpdate)
{
    ParticleSystem& a = MakeSystem("A");
    ParticleSystem& b = MakeSystem("B");
    ParticleSystem& c = MakeSystem("C", false);
    ParticleSystem& d = MakeSystem("D", false);
    ParticleSystem::AddToManager(c);
    ParticleSystem::AddToManager(d);
    ASSERT_EQ(4u, ParticleSystem::GetManagedSystems().size());
    Tick();
    ParticleSystem::BeginUpdateAll();
    ParticleSystem::EndUpdateAll();
    EXPECT_FALSE(c.IsInManager());
    EXPECT_FALSE(d.IsInManager());
    EXPECT_TRUE(Listed(a));
    EXPECT_TRUE(Listed(b));
    EXPECT_EQ(2u, ParticleSystem::GetManagedSystems().size());
}

// End is called without a Begin, so neither system has been stepped; what keeps the second one
// listed is that it may still emit.
TEST_F(ParticleManager, AnEmptyStoppedSystemLeavesAtTheEndOfTheFrameAnEmittingOneStays)
{
    ParticleSystem& stopped = MakeSystem("Stopped");
    ParticleSystem& emitting = MakeSystem("Emitting");
    stopped.Stop();
    ParticleSystem::EndUpdateAll();
    EXPECT_FALSE(stopped.IsInManager());
    EXPECT_FALSE(stopped.IsPlaying());
    EXPECT_TRUE(emitting.IsInManager());
    EXPECT_TRUE(emitting.IsPlaying());
}

TEST_F(ParticleManager, TheBudgetIsSharedEvenlyThenTheRestGoesInListOrder)
{
    ParticleSystem& small = MakeSystem("Small");
    ParticleSystem& first = MakeSystem("First");
    ParticleSystem& second = MakeSystem("Second");
    MakeWorldCollider(small, 1, 10);
    MakeWorldCollider(first, 1, 100);
    MakeWorldCollider(second, 1, 100);
    // Three systems share 100, which is 33 each. Small needs only 10, so 24 are left after 10 + 33
    // + 33. First is next in the list with 67 still wanted and takes all 24, making 57; Second
    // stays at 33.
    ParticleSystem::DistributeRaycastBudget();
    EXPECT_EQ(10, small.GetRaycastBudget());
    EXPECT_EQ(57, first.GetRaycastBudget());
    EXPECT_EQ(33, second.GetRaycastBudget());
}

TEST_F(ParticleManager, HighQualityCastsEveryParticleAndPlaneCollisionsGetNoBudget)
{
    ParticleSystem& high = MakeSystem("High");
    ParticleSystem& planes = MakeSystem("Planes");
    MakeWorldCollider(high, 0, 500);
    MakeWorldCollider(planes, 1, 50);
    planes.GetCollisionModule().type = 0;
    ParticleSystem::DistributeRaycastBudget();
    EXPECT_EQ(500, high.GetRaycastBudget());
    EXPECT_EQ(0, planes.GetRaycastBudget());
}

TEST_F(ParticleManager, LowQualityGetsABudgetEveryFifthFrame)
{
    ParticleSystem& low = MakeSystem("Low");
    MakeWorldCollider(low, 2, 10);
    std::vector<int32_t> budgets;
    for (int frame = 0; frame < 10; ++frame)
    {
        // Each call counts as one frame. The first four give 0 and the fifth gives 10, one cast
        // per particle, since 10 fits in the budget of 100.
        ParticleSystem::DistributeRaycastBudget();
        budgets.push_back(low.GetRaycastBudget());
    }
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0, 10, 0, 0, 0, 0, 10}), budgets);
}

// The estimate is rate times lifetime plus the largest sum of bursts that fit in one lifetime.
// Third case: 10 * 2 = 20, plus 3 + 4 = 7, gives 27. Fourth: the bursts at 1, 2 and 3 give 2 + 4 +
// 8 = 14, so a burst exactly one lifetime after the first still counts.
TEST_F(ParticleManager, EstimatesTakeTheRateOverALifetimeAndTheLargestRunOfBursts)
{
    struct Case
    {
        float rate;
        float lifetime;
        uint8_t bursts;
        float times[4];
        uint16_t counts[4];
        size_t estimate;
    };
    const Case cases[] = {
        {10.0f, 2.0f, 0, {}, {}, 20},
        {10.5f, 2.0f, 0, {}, {}, 21},
        // Bursts at 0 and 1 fall in one lifetime from 0; the one at 5 stands alone.
        {10.0f, 2.0f, 3, {0.0f, 1.0f, 5.0f}, {3, 4, 7}, 27},
        {0.0f, 2.0f, 4, {0.0f, 1.0f, 2.0f, 3.0f}, {1, 2, 4, 8}, 14},
    };
    ParticleSystem& system = MakeSystem("Estimate", false);
    for (const Case& c : cases)
    {
        SetConstant(system.GetEmissionModule().rate, c.rate);
        SetConstant(system.GetInitialModule().startLifetime, c.lifetime);
        EmissionModule& emission = system.GetEmissionModule();
        emission.m_BurstCount = c.bursts;
        for (int i = 0; i < 4; ++i)
        {
            emission.m_BurstTimes[i] = c.times[i];
            emission.m_BurstMaxCounts[i] = c.counts[i];
        }
        EXPECT_EQ(c.estimate, system.EstimateMaxParticles())
            << "rate " << c.rate << " bursts " << int(c.bursts);
    }
}

// Rate times lifetime asks for 500000. Listing reserves capacity for 50000 of them, or for 300
// where the system's maximum is lower, and creates no particles. Each case makes a new system
// because the reserve happens on being listed.
TEST_F(ParticleManager, ListingReservesTheEstimateUpToFiftyThousandOrTheMaximum)
{
    struct Case
    {
        int32_t maxParticles;
        size_t reserved;
    };
    for (const Case c : {Case{1000000, 50000}, Case{300, 300}})
    {
        ParticleSystem& system = MakeSystem("Reserve", false);
        SetConstant(system.GetEmissionModule().rate, 100000.0f);
        SetConstant(system.GetInitialModule().startLifetime, 5.0f);
        system.GetInitialModule().maxNumParticles = c.maxParticles;
        ParticleSystem::AddToManager(system);
        EXPECT_EQ(c.reserved, system.GetParticles().array_capacity());
        EXPECT_EQ(0u, system.GetParticleCount());
    }
}

TEST_F(ParticleManager, CameraRenderAndTheModuleCompleteTheJobsInFlight)
{
    JobSystemScope jobs(4);
    ParticleSystem& system = MakeSystem("Synced");
    SetConstant(system.GetEmissionModule().rate, 3000.0f);
    Tick();
    ParticleSystem::BeginUpdateAll();
    ParticlesModule module;
    // Called between Begin and End, while about 3000 / 30 = 100 particles are being made. After it
    // returns, the count and the bounds can be read on this thread, and End must still cope with
    // jobs that are already complete.
    module.UpdateAll();
    // The post-update published the bounds of the new particles.
    EXPECT_GT(system.GetParticleCount(), 0u);
    const AABB bounds = system.GetRenderer()->GetLocalBounds();
    EXPECT_GT(bounds.GetExtent().x + bounds.GetExtent().y + bounds.GetExtent().z, 0.0f);
    ParticleSystem::EndUpdateAll();
}

// The jobs work on records of the zones taken as the update begins, not on the zone objects, so
// the main thread may move the zones meanwhile. The records are dropped by the end of the update,
// which is why m_ForceZones is empty afterwards.
TEST_F(ParticleManager, UpdateJobsReadZoneRecordsWhileTheMainThreadMovesTheZones)
{
    JobSystemScope jobs(4);
    TestForceZone pull(1, 50.0f, 4.0f);
    TestForceZone wind(0, 0.0f, 1.0f);
    TestForceZone far(1, 1.0f, 9.0f);
    far.GetTransform().SetPosition(Vector3f(500.0f, 0.0f, 0.0f));
    std::vector<ParticleSystem*> systems;
    for (int k = 0; k < 200; ++k)
    {
        ParticleSystem& system = MakeSystem("Zoned");
        SetConstant(system.GetEmissionModule().rate, 60.0f);
        system.GetSettings().moveWithTransform = false;
        system.GetExternalForcesModule().SetEnabled(true);
        const int row = k / 20;
        TransformOf(system).SetPosition(Vector3f(static_cast<float>(k % 20), 0.0f, static_cast<float>(row)));
        systems.push_back(&system);
    }
    for (int frame = 0; frame < 8; ++frame)
    {
        Tick();
        ParticleSystem::BeginUpdateAll();
        // The jobs run now; moving the zones must not reach them.
        for (int m = 0; m < 20; ++m)
        {
            const float f = static_cast<float>(frame * 20 + m);
            pull.GetTransform().SetPosition(Vector3f(10.0f, 5.0f + 0.01f * f, 5.0f));
            wind.GetTransform().SetLocalEulerAngles(Vector3f(0.0f, f, 0.0f));
            far.GetTransform().SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f + 0.001f * f));
        }
        ParticleSystem::EndUpdateAll();
    }
    size_t particles = 0;
    for (ParticleSystem* system : systems)
    {
        EXPECT_EQ(0u, system->GetState().m_ForceZones.size());
        particles += system->GetParticleCount();
    }
    EXPECT_GT(particles, 0u);
}

} // namespace

// The particles of `copies` times six systems after a dozen frames with
// `workers` job threads; the systems are gone again afterwards.
std::vector<float> ParticleManager::SimulateSystems(int workers, int copies)
{
    std::vector<ParticleSystem*> systems;
    const float rates[] = {50.0f, 400.0f, 120.0f, 900.0f, 10.0f, 250.0f};
    for (int copy = 0; copy < copies; ++copy)
        for (float rate : rates)
        {
            ParticleSystem& system = MakeSystem("Compared");
            SetConstant(system.GetEmissionModule().rate, rate);
            // Rates and speeds differ per system. Even the slowest, at 10 per second, emits about
            // 4 particles in 12 / 30 = 0.4 s, so no system should be empty at the check below.
            SetConstant(system.GetInitialModule().startSpeed, rate * 0.01f);
            systems.push_back(&system);
        }
    {
        // With 0 workers no queue is made and the updates run without one. The block ends the
        // queue before the particles are read below, so no worker can still be writing them.
        std::unique_ptr<JobSystemScope> jobs;
        if (workers > 0)
            jobs = std::make_unique<JobSystemScope>(workers);
        for (int frame = 0; frame < 12; ++frame)
            Frame();
    }
    std::vector<float> out;
    for (ParticleSystem* system : systems)
    {
        // Every system stepped once a frame, none left out or stepped twice.
        EXPECT_EQ(systems[0]->GetState().m_CycleTime, system->GetState().m_CycleTime);
        const ParticleArrays& particles = system->GetParticles();
        EXPECT_GT(particles.array_size(), 0u);
        // The count goes in ahead of the particles' values, so a difference in number is seen as
        // well as one in position.
        out.push_back(static_cast<float>(particles.array_size()));
        for (size_t i = 0; i < particles.array_size(); ++i)
        {
            out.push_back(particles.m_Position[i].x);
            out.push_back(particles.m_Position[i].y);
            out.push_back(particles.m_Position[i].z);
            out.push_back(particles.m_LifetimePercent[i]);
        }
    }
    // Destroys the systems so that the next simulation starts without them. Only the base class is
    // called: the time and quality managers stay for the next run. The base runs again at the end
    // of the test, so it has to bear being called more than once.
    ParticleSystemFixture::TearDown();
    return out;
}

TEST_F(ParticleManager, OneAndEightWorkersMakeTheSameParticles)
{
    ASSERT_FALSE(JobQueueExists());
    const std::vector<float> one = SimulateSystems(1);
    const std::vector<float> eight = SimulateSystems(8);
    const std::vector<float> none = SimulateSystems(0);
    // Six of the values are the counts, so more than six means that particles were compared.
    ASSERT_GT(one.size(), 6u);
    EXPECT_EQ(one, eight);
    EXPECT_EQ(one, none);
}

// Seventy-two systems in one share a thread, cut differently for each
// number of threads; threads done with their own share take the others'.
TEST_F(ParticleManager, SystemsSharingJobsMakeTheSameParticlesOnAnyWorkerCount)
{
    ASSERT_FALSE(JobQueueExists());
    const std::vector<float> none = SimulateSystems(0, 12);
    ASSERT_GT(none.size(), 72u);
    for (int workers : {2, 3, 8})
        EXPECT_EQ(none, SimulateSystems(workers, 12)) << workers << " workers";
}

// Parents shooting down onto a floor of the recording 3D casts, with birth,
// collision and death children (one death child shared by two parents):
// the particles of every system after a dozen frames with `workers` job
// threads. The systems are gone again afterwards.
std::vector<float> ParticleManager::SimulateSubEmitters(int workers)
{
    GameObject& floorObject = CreateGameObject("Floor", "Transform", nullptr);
    m_Objects.push_back(&floorObject);
    const int32_t floorID = floorObject.GetTransform().GetInstanceID();
    std::vector<ParticleSystem*> systems;
    auto makeChild = [&](const char* name, float rate, uint16_t burst) -> ParticleSystem&
    {
        ParticleSystem& child = MakeSystem(name);
        SetConstant(child.GetEmissionModule().rate, rate);
        EmissionModule& emission = child.GetEmissionModule();
        emission.m_BurstCount = 1;
        emission.m_BurstTimes[0] = 0.0f;
        emission.m_BurstMinCounts[0] = burst;
        // Minimum and maximum differ by 2, so the burst size can vary and has to come out alike on
        // each worker count.
        emission.m_BurstMaxCounts[0] = static_cast<uint16_t>(burst + 2);
        SetConstant(child.GetInitialModule().startLifetime, 0.2f);
        systems.push_back(&child);
        return child;
    };
    ParticleSystem& trail = makeChild("Trail", 100.0f, 0);
    ParticleSystem& splash = makeChild("Splash", 0.0f, 2);
    ParticleSystem& puff = makeChild("Puff", 0.0f, 3);
    for (int p = 0; p < 3; ++p)
    {
        ParticleSystem& parent = MakeSystem("Parent");
        SetConstant(parent.GetEmissionModule().rate, 150.0f + 100.0f * static_cast<float>(p));
        SetConstant(parent.GetInitialModule().startSpeed, 10.0f);
        // The floor is 1 away, reached in about 0.1 s at speed 10, so particles hit it before they
        // die at 0.15 s.
        SetConstant(parent.GetInitialModule().startLifetime, 0.15f);
        // Emitting along -y from 1 above the floor.
        TransformOf(parent).SetPosition(Vector3f(static_cast<float>(p), 0.5f, 0.0f));
        TransformOf(parent).SetRotation(EulerToQuaternion(Vector3f(1.5707964f, 0.0f, 0.0f)));
        CollisionModule& collision = parent.GetCollisionModule();
        collision.SetEnabled(true);
        collision.type = 1;
        collision.collisionMessages = true;
        SubModule& sub = parent.GetSubModule();
        sub.SetEnabled(true);
        // Slot 0 is the birth child, 2 the collision child and 4 the death child. Parents 0 and 1
        // share puff for their deaths, while parent 2 sends them to splash, which then gets
        // particles from two kinds of event.
        sub.m_SubEmitters[0] = PPtr<ParticleSystem>(trail.GetInstanceID());
        sub.m_SubEmitters[2] = PPtr<ParticleSystem>(splash.GetInstanceID());
        sub.m_SubEmitters[4] = PPtr<ParticleSystem>((p == 2 ? splash : puff).GetInstanceID());
        systems.push_back(&parent);
    }
    {
        // Declared before the jobs, so it is destroyed after them: no worker can cast once the
        // recorder is gone.
        RecordingSegmentCasts3D casts(SegmentFloor{-0.5f, floorID, floorID});
        std::unique_ptr<JobSystemScope> jobs;
        if (workers > 0)
            jobs = std::make_unique<JobSystemScope>(workers);
        for (int frame = 0; frame < 12; ++frame)
            Frame();
        EXPECT_GT(casts.SegmentsCast(), 0u);
    }
    std::vector<float> out;
    for (ParticleSystem* system : systems)
    {
        const ParticleArrays& particles = system->GetParticles();
        EXPECT_GT(particles.array_size(), 0u) << system->GetGameObject().GetName();
        out.push_back(static_cast<float>(particles.array_size()));
        for (size_t i = 0; i < particles.array_size(); ++i)
        {
            out.push_back(particles.m_Position[i].x);
            out.push_back(particles.m_Position[i].y);
            out.push_back(particles.m_Position[i].z);
            out.push_back(particles.m_LifetimePercent[i]);
        }
    }
    EXPECT_GT(splash.GetParticleCount(), puff.GetParticleCount())
        << "splash has collisions and a parent's deaths";
    ParticleSystemFixture::TearDown();
    return out;
}

TEST_F(ParticleManager, SubEmittersMakeTheSameParticlesOnOneAndEightWorkers)
{
    ASSERT_FALSE(JobQueueExists());
    const std::vector<float> one = SimulateSubEmitters(1);
    const std::vector<float> eight = SimulateSubEmitters(8);
    const std::vector<float> none = SimulateSubEmitters(0);
    // Every child received particles: trail, splash and puff lead the list.
    ASSERT_GT(one.size(), 3u);
    EXPECT_EQ(one, eight);
    EXPECT_EQ(one, none);
}

TEST_F(ParticleManager, WorldCollisionsCastOnlyTheFramesBudget)
{
    RecordingSegmentCasts3D casts(SegmentFloor{-100.0f, 1, 1});
    ParticleSystem& a = MakeSystem("A");
    ParticleSystem& b = MakeSystem("B");
    for (ParticleSystem* system : {&a, &b})
    {
        SetConstant(system->GetEmissionModule().rate, 3000.0f);
        MakeWorldCollider(*system, 1, 0);
    }
    // Each system makes about 100 particles a frame, more than the 60 casts allowed for both, so
    // the budget is what limits them.
    SetBudget(60);
    for (int frame = 0; frame < 4; ++frame)
    {
        const size_t before = casts.SegmentsCast();
        Frame();
        // Each system casts at most its share, over all the frame's steps.
        EXPECT_LE(casts.SegmentsCast() - before, 60u) << frame;
        // The systems begin frame 0 empty, so there are no particles yet to give a budget to and
        // only the upper limit is checked.
        if (frame > 0)
        {
            EXPECT_GT(casts.SegmentsCast() - before, 0u) << frame;
        }
    }
}

TEST_F(ParticleManager, JobsReadNothingOfTheSceneWhileTheMainThreadMovesTransforms)
{
    JobSystemScope jobs(4);
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 8; ++i)
    {
        ParticleSystem& system = MakeSystem("Moving");
        SetConstant(system.GetEmissionModule().rate, 5000.0f);
        system.GetSettings().moveWithTransform = i % 2 == 0;
        systems.push_back(&system);
    }
    for (int frame = 0; frame < 6; ++frame)
    {
        Tick();
        ParticleSystem::BeginUpdateAll();
        // The late script updates move the emitters while the jobs run.
        for (int step = 0; step < 50; ++step)
            for (ParticleSystem* system : systems)
                TransformOf(*system).SetPosition(
                    Vector3f(static_cast<float>(frame), static_cast<float>(step), 0.0f));
        ParticleSystem::EndUpdateAll();
    }
    for (ParticleSystem* system : systems)
        EXPECT_GT(system->GetParticleCount(), 0u);
}

TEST_F(ParticleManager, DestroyingASystemWhileItsJobRunsWaitsForTheJob)
{
    JobSystemScope jobs(2);
    ParticleSystem& doomed = MakeSystem("Doomed");
    SetConstant(doomed.GetEmissionModule().rate, 20000.0f);
    ParticleSystem& kept = MakeSystem("Kept");
    Tick();
    ParticleSystem::BeginUpdateAll();
    GameObject* object = &doomed.GetGameObject();
    // Taken out of the fixture's list first, or teardown would destroy the object a second time.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), object));
    DestroyObjectImmediate(object, 0);
    ParticleSystem::EndUpdateAll();
    EXPECT_EQ(1u, ParticleSystem::GetManagedSystems().size());
    EXPECT_TRUE(Listed(kept));
}

TEST_F(ParticleManager, PlaybackCallsWaitForTheSystemsJob)
{
    JobSystemScope jobs(2);
    ParticleSystem& cleared = MakeSystem("Cleared");
    ParticleSystem& stopped = MakeSystem("Stopped");
    for (ParticleSystem* system : {&cleared, &stopped})
        SetConstant(system->GetEmissionModule().rate, 20000.0f);
    Tick();
    ParticleSystem::BeginUpdateAll();
    // Clear waits for the job and then empties the system; End must not bring the particles back.
    // Stop also waits but keeps what the job emitted, and marks the system as no longer emitting.
    cleared.Clear();
    stopped.Stop();
    EXPECT_EQ(0u, cleared.GetParticleCount());
    ParticleSystem::EndUpdateAll();
    EXPECT_EQ(0u, cleared.GetParticleCount());
    EXPECT_GT(stopped.GetParticleCount(), 0u);
    EXPECT_TRUE(stopped.GetState().m_StopEmitting);
}

TEST_F(ParticleManager, DestroyingTheShapesMeshWhileTheJobsRunWaitsForThem)
{
    JobSystemScope jobs(2);
    Mesh* mesh = MakeTriangleMesh();
    ParticleSystem& system = MakeSystem("MeshShape");
    system.GetInitialModule().maxNumParticles = 200000;
    // At 1/30 s a frame this gives about 100000 particles, below the maximum of 200000, which
    // keeps the job busy long enough to overlap the destruction.
    SetConstant(system.GetEmissionModule().rate, 3000000.0f);
    ShapeModule& shape = system.GetShapeModule();
    shape.type = ShapeModule::kMesh;
    shape.placementMode = 2;
    shape.m_Mesh = PPtr<Mesh>(mesh->GetInstanceID());
    // Awake resolves the mesh reference, so it comes after the shape's fields are set.
    shape.Awake(&system, system.GetSettings());
    Tick();
    ParticleSystem::BeginUpdateAll();
    // A late script update destroys the mesh the jobs sample.
    DestroyObjectImmediate(mesh, 0);
    EXPECT_EQ(shape.GetResolvedMesh(), nullptr);
    const size_t afterDestroy = system.GetParticleCount();
    // The count is not asserted until further down, and with 0 particles the subtraction would
    // wrap to a huge index.
    const Vector3f lastPosition =
        afterDestroy > 0 ? system.GetParticles().m_Position[afterDestroy - 1] : Vector3f();
    ParticleSystem::EndUpdateAll();
    // The job had finished: the late update changed nothing more.
    ASSERT_GT(afterDestroy, 0u);
    EXPECT_EQ(afterDestroy, system.GetParticleCount());
    EXPECT_EQ(lastPosition, system.GetParticles().m_Position[afterDestroy - 1]);
    EXPECT_GE(lastPosition.x, 4.9f);
}

TEST_F(ParticleManager, RenderJobsHoldBackTheNextUpdate)
{
    JobSystemScope jobs(2);
    ParticleSystem::BeginRenderJob();
    std::atomic<bool> released{false};
    std::thread renderJob(
        [&released]
        {
            // The delay gives WaitForRenderJobs time to return too early. The flag is set before
            // EndRenderJob, so it must read true once the wait is over.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            released.store(true);
            ParticleSystem::EndRenderJob();
        });
    ParticleSystem::WaitForRenderJobs();
    EXPECT_TRUE(released.load());
    EXPECT_EQ(0, ParticleSystem::GetPendingRenderJobs());
    renderJob.join();
}

TEST_F(ParticleManager, TheManagerHooksIntoTheFrameAndTheModulePublishesItself)
{
    GlobalCallbacks& global = GetGlobalCallbacks();
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    // A copy, not a reference: it keeps the hooks from before the manager was created, and at the
    // end it decides whether this test installed them and must remove them.
    const PlayerLoopHooks before = hooks;
    CreateParticleSystemManager();
    EXPECT_EQ(&ParticleSystem::BeginUpdateAll, hooks.ParticlesUpdate);
    EXPECT_EQ(&ParticleSystem::EndUpdateAll, hooks.ParticlesLateUpdate);
    EXPECT_TRUE(global.rendererType[kRendererParticleSystem].Contains(&ParticleSystem::OnCameraRender));
    const size_t sceneCallbacks = global.afterLoadedSceneIntegration.size();
    // Creating it twice registers nothing twice.
    CreateParticleSystemManager();
    EXPECT_EQ(sceneCallbacks, global.afterLoadedSceneIntegration.size());

    ASSERT_EQ(nullptr, GetIParticleSystem());
    InitializeParticlesModule();
    EXPECT_NE(nullptr, GetIParticleSystem());
    CleanupParticlesModule();
    EXPECT_EQ(nullptr, GetIParticleSystem());

    const bool wasHooked = before.ParticlesUpdate == &ParticleSystem::BeginUpdateAll;
    if (!wasHooked)
    {
        DestroyParticleSystemManager();
        EXPECT_EQ(nullptr, hooks.ParticlesUpdate);
        EXPECT_FALSE(global.rendererType[kRendererParticleSystem].Contains(&ParticleSystem::OnCameraRender));
    }
}
