#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

using namespace physicskit;

namespace
{
struct CountingAllocator : AllocatorCallback
{
    void* allocate(size_t size, const char*, const char*, int) override
    {
        live.fetch_add(1);
        return std::aligned_alloc(16, (size + 15) & ~size_t(15));
    }
    void deallocate(void* pointer) override
    {
        live.fetch_sub(1);
        std::free(pointer);
    }
    std::atomic<int> live{0};
};

struct RecordingErrors : ErrorCallback
{
    void reportError(ErrorCode code, const char* message, const char*, int) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        codes.push_back(code);
        messages.push_back(message);
    }
    std::mutex mutex;
    std::vector<int> codes;
    std::vector<std::string> messages;
};

// Runs tasks on a few threads of its own, or at once when it has none.
class ThreadDispatcher : public CpuDispatcher
{
public:
    explicit ThreadDispatcher(int threads)
    {
        for (int i = 0; i < threads; ++i)
            m_Threads.emplace_back([this] { Work(); });
    }
    ~ThreadDispatcher() override
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stop = true;
        }
        m_Wake.notify_all();
        for (std::thread& thread : m_Threads)
            thread.join();
    }
    void submitTask(BaseTask& task) override
    {
        if (m_Threads.empty())
        {
            task.run();
            task.release();
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Tasks.push_back(&task);
        }
        m_Wake.notify_one();
    }
    uint32_t getWorkerCount() const override { return static_cast<uint32_t>(m_Threads.size()); }

private:
    void Work()
    {
        for (;;)
        {
            BaseTask* task = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Wake.wait(lock, [this] { return m_Stop || !m_Tasks.empty(); });
                if (m_Tasks.empty())
                    return;
                task = m_Tasks.front();
                m_Tasks.pop_front();
            }
            task->run();
            task->release();
        }
    }
    std::vector<std::thread> m_Threads;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<BaseTask*> m_Tasks;
    bool m_Stop = false;
};

// Signals on release, its last touch, since the waiting test drops it at once.
struct DoneTask : LightCpuTask
{
    void run() override {}
    void release() override { done.store(true, std::memory_order_release); }
    const char* getName() const override { return "done"; }
    std::atomic<bool> done{false};
};

struct RecordingEvents : SimulationEventCallback
{
    void onConstraintBreak(ConstraintInfo*, uint32_t) override {}
    void onWake(RigidActor**, uint32_t count) override { wakes += count; }
    void onSleep(RigidActor**, uint32_t count) override { sleeps += count; }
    void onContact(const ContactPairHeader&, const ContactPair* pairs, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
            contactEvents.push_back(pairs[i].events);
    }
    void onTrigger(TriggerPair* pairs, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
            triggerEvents.push_back(pairs[i].status);
    }
    uint32_t wakes = 0, sleeps = 0;
    std::vector<uint32_t> contactEvents, triggerEvents;
};

class PhysicsKitTest : public testing::Test
{
protected:
    void SetUp() override
    {
        foundation = CreateFoundation(kVersion, allocator, errors);
        ASSERT_NE(nullptr, foundation);
        physics = CreatePhysics(kVersion, *foundation, TolerancesScale());
        ASSERT_NE(nullptr, physics);
    }
    void TearDown() override
    {
        for (RigidActor* actor : actors)
            actor->release();
        if (scene != nullptr)
            scene->release();
        if (physics != nullptr)
            physics->release();
        if (foundation != nullptr)
            foundation->release();
        EXPECT_EQ(0, allocator.live.load()) << "everything the kit allocates goes back through the allocator";
        for (int i = 0; i < static_cast<int>(Creation::kCount); ++i)
            SetCreationFails(static_cast<Creation>(i), false);
    }
    Scene* MakeScene(CpuDispatcher& dispatcher)
    {
        SceneDesc desc(physics->getTolerancesScale());
        desc.gravity = Vec3{0.0f, -9.81f, 0.0f};
        desc.filterShader = &DefaultSimulationFilterShader;
        desc.cpuDispatcher = &dispatcher;
        scene = physics->createScene(desc);
        return scene;
    }
    RigidDynamic* Ball(Material& material, float y, uint32_t shapeFlags = kShapeSimulation)
    {
        RigidDynamic* body = physics->createRigidDynamic(Transform{Quat(), Vec3{0.0f, y, 0.0f}});
        body->createShape(SphereGeometry{0.5f}, material, shapeFlags);
        scene->addActor(*body);
        actors.push_back(body);
        return body;
    }
    void Step(float dt)
    {
        DoneTask completion;
        completion.setContinuation(*scene->getTaskManager(), nullptr);
        ASSERT_TRUE(scene->simulate(dt, &completion));
        completion.removeReference();
        while (!completion.done.load(std::memory_order_acquire))
            std::this_thread::yield();
        ASSERT_TRUE(scene->fetchResults(true));
    }

    CountingAllocator allocator;
    RecordingErrors errors;
    Foundation* foundation = nullptr;
    Physics* physics = nullptr;
    Scene* scene = nullptr;
    std::vector<RigidActor*> actors;
};
} // namespace

TEST(PhysicsKitProcessTest, CreationsFailWhenToldOrWhenOneExistsAlready)
{
    CountingAllocator allocator;
    RecordingErrors errors;
    EXPECT_EQ(nullptr, CreateFoundation(kVersion + 1, allocator, errors));
    SetCreationFails(Creation::kFoundation, true);
    EXPECT_EQ(nullptr, CreateFoundation(kVersion, allocator, errors));
    SetCreationFails(Creation::kFoundation, false);
    Foundation* foundation = CreateFoundation(kVersion, allocator, errors);
    ASSERT_NE(nullptr, foundation);
    EXPECT_EQ(nullptr, CreateFoundation(kVersion, allocator, errors));
    SetCreationFails(Creation::kPhysics, true);
    EXPECT_EQ(nullptr, CreatePhysics(kVersion, *foundation, TolerancesScale()));
    SetCreationFails(Creation::kPhysics, false);
    Physics* physics = CreatePhysics(kVersion, *foundation, TolerancesScale());
    ASSERT_NE(nullptr, physics);
    for (Creation failing : {Creation::kExtensions, Creation::kVehicleSDK})
    {
        SetCreationFails(failing, true);
        EXPECT_FALSE(failing == Creation::kExtensions ? InitExtensions(*physics) : InitVehicleSDK(*physics));
        SetCreationFails(failing, false);
    }
    SetCreationFails(Creation::kMaterial, true);
    EXPECT_EQ(nullptr, physics->createMaterial(1, 1, 0));
    SetCreationFails(Creation::kMaterial, false);
    physics->release();
    foundation->release();
    EXPECT_EQ(0, allocator.live.load());
    EXPECT_EQ(2u, errors.codes.size()) << "the wrong version and the second foundation";
}

TEST_F(PhysicsKitTest, ErrorLevelFiltersCodesBeforeTheCallback)
{
    foundation->setErrorLevel(0xFFFFFF7Du);
    ReportError(kDebugWarning, "dropped", __FILE__, __LINE__);
    ReportError(kPerfWarning, "dropped", __FILE__, __LINE__);
    ReportError(kInvalidParameter, "kept", __FILE__, __LINE__);
    ASSERT_EQ(1u, errors.messages.size());
    EXPECT_EQ("kept", errors.messages[0]);
}

TEST_F(PhysicsKitTest, StepRunsAsTasksAndTheCompletionTaskRunsLast)
{
    for (int threads : {0, 3})
    {
        ThreadDispatcher dispatcher(threads);
        ASSERT_NE(nullptr, MakeScene(dispatcher));
        Material* material = physics->createMaterial(0.6f, 0.6f, 0.0f);
        RigidDynamic* body = Ball(*material, 10.0f);
        for (int i = 0; i < 50; ++i)
            Step(0.02f);
        EXPECT_NEAR(10.0f - 4.905f, body->getGlobalPose().p.y, 0.15f) << threads;
        EXPECT_FALSE(scene->fetchResults(true)) << "nothing is pending";
        EXPECT_FALSE(scene->simulate(0.0f)) << "a step needs a positive time";
        for (RigidActor* actor : actors)
            actor->release();
        actors.clear();
        scene->release();
        scene = nullptr;
    }
}

TEST_F(PhysicsKitTest, TouchesAndTriggersAreReportedByTheFetchOnTheCallingThread)
{
    ThreadDispatcher dispatcher(2);
    MakeScene(dispatcher);
    RecordingEvents events;
    scene->setSimulationEventCallback(&events);
    Material* material = physics->createMaterial(0.6f, 0.6f, 0.0f);
    RigidStatic* ground = physics->createRigidStatic(Transform());
    ground->createShape(BoxGeometry{Vec3{10.0f, 0.5f, 10.0f}}, *material, kShapeSimulation);
    scene->addActor(*ground);
    actors.push_back(ground);
    RigidStatic* zone = physics->createRigidStatic(Transform{Quat(), Vec3{5.0f, 1.0f, 0.0f}});
    zone->createShape(BoxGeometry{Vec3{1.0f, 1.0f, 1.0f}}, *material, kShapeTrigger);
    scene->addActor(*zone);
    actors.push_back(zone);
    Ball(*material, 1.2f);
    RigidDynamic* visitor = Ball(*material, 1.2f);
    visitor->setGlobalPose(Transform{Quat(), Vec3{5.0f, 1.2f, 0.0f}});
    EXPECT_EQ(2u, scene->getNbActors(kSelectRigidStatic));
    EXPECT_EQ(2u, scene->getNbActors(kSelectRigidDynamic));
    for (int i = 0; i < 30; ++i)
        Step(0.02f);
    // Solid contacts come with the default shader's pair flags: no touch reports.
    EXPECT_TRUE(events.contactEvents.empty());
    ASSERT_FALSE(events.triggerEvents.empty());
    EXPECT_EQ(static_cast<uint32_t>(kPairNotifyTouchFound), events.triggerEvents[0]);
    visitor->setGlobalPose(Transform{Quat(), Vec3{-30.0f, 20.0f, 0.0f}});
    Step(0.02f);
    Step(0.02f);
    EXPECT_EQ(static_cast<uint32_t>(kPairNotifyTouchLost), events.triggerEvents.back());
}

namespace
{
struct TriggerRecorder : RecordingEvents
{
    void onTrigger(TriggerPair* pairs, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
            triggers.push_back(pairs[i]);
    }
    void onContact(const ContactPairHeader&, const ContactPair* pairs, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
            contactFlags.push_back(pairs[i].flags);
    }
    std::vector<TriggerPair> triggers;
    std::vector<uint32_t> contactFlags;
};
} // namespace

TEST_F(PhysicsKitTest, AKinematicTargetIsReachedDuringTheNextStep)
{
    ThreadDispatcher dispatcher(0);
    MakeScene(dispatcher);
    Material* material = physics->createMaterial(0.6f, 0.6f, 0.0f);
    RigidDynamic* mover = Ball(*material, 0.0f);
    mover->setKinematicTarget(Transform{Quat(), Vec3{1, 0, 0}});
    EXPECT_EQ(1u, errors.codes.size()) << "a dynamic actor has no target";
    mover->setRigidBodyFlag(kRigidBodyKinematic, true);
    mover->setKinematicTarget(Transform{Quat(), Vec3{1, 0, 0}});
    Transform target;
    EXPECT_TRUE(mover->getKinematicTarget(target));
    EXPECT_EQ(0.0f, mover->getGlobalPose().p.x) << "the actor moves with the step";
    Step(0.02f);
    EXPECT_FLOAT_EQ(1.0f, mover->getGlobalPose().p.x);
    EXPECT_FALSE(mover->getKinematicTarget(target));
}

TEST_F(PhysicsKitTest, MassIsSpreadOverTheSolidShapesByVolume)
{
    ThreadDispatcher dispatcher(0);
    MakeScene(dispatcher);
    Material* material = physics->createMaterial(0.6f, 0.6f, 0.0f);
    RigidDynamic* body = physics->createRigidDynamic(Transform{Quat(), Vec3{5, 0, 0}});
    actors.push_back(body);
    EXPECT_FALSE(RigidBodyExt::setMassAndUpdateInertia(*body, 2.0f)) << "no shape has volume";
    Shape* left = body->createShape(BoxGeometry{Vec3{0.5f, 0.5f, 0.5f}}, *material, kShapeSimulation);
    Shape* right = body->createShape(BoxGeometry{Vec3{0.5f, 0.5f, 0.5f}}, *material, kShapeSimulation);
    body->createShape(SphereGeometry{3.0f}, *material, kShapeTrigger);
    left->setLocalPose(Transform{Quat(), Vec3{-1, 0, 0}});
    right->setLocalPose(Transform{Quat(), Vec3{3, 0, 0}});
    ASSERT_TRUE(RigidBodyExt::setMassAndUpdateInertia(*body, 2.0f));
    EXPECT_FLOAT_EQ(2.0f, body->getMass());
    EXPECT_NEAR(1.0f, body->getCMassLocalPose().p.x, 1e-5f) << "half way between the boxes; the trigger has no mass";
    EXPECT_NEAR(5.0f, body->getGlobalPose().p.x, 1e-5f) << "the actor keeps its pose";
    // Each box: 1/6 about its own centre, plus 1 x 2^2 off the axis for y and z.
    const Vec3 inertia = body->getMassSpaceInertiaTensor();
    const float sorted[3] = {std::min({inertia.x, inertia.y, inertia.z}), 0, std::max({inertia.x, inertia.y, inertia.z})};
    EXPECT_NEAR(2.0f / 6.0f, sorted[0], 1e-4f);
    EXPECT_NEAR(2.0f / 6.0f + 8.0f, sorted[2], 1e-3f);
    const Vec3 centre{3, 0, 0};
    ASSERT_TRUE(RigidBodyExt::setMassAndUpdateInertia(*body, 2.0f, &centre));
    EXPECT_FLOAT_EQ(3.0f, body->getCMassLocalPose().p.x);
}

TEST_F(PhysicsKitTest, ATriggerPairLosesItsShapeWithATouchLostReportThatNamesIt)
{
    ThreadDispatcher dispatcher(0);
    MakeScene(dispatcher);
    TriggerRecorder events;
    scene->setSimulationEventCallback(&events);
    Material* material = physics->createMaterial(0.6f, 0.6f, 0.0f);
    RigidStatic* zone = physics->createRigidStatic(Transform());
    Shape* trigger = zone->createShape(BoxGeometry{Vec3{2, 2, 2}}, *material, kShapeTrigger);
    scene->addActor(*zone);
    actors.push_back(zone);
    RigidDynamic* visitor = Ball(*material, 0.0f);
    visitor->setActorFlag(kActorDisableGravity, true);
    Step(0.02f);
    ASSERT_EQ(1u, events.triggers.size());
    EXPECT_EQ(static_cast<uint32_t>(kPairNotifyTouchFound), events.triggers[0].status);
    Shape* visitorShape = nullptr;
    visitor->getShapes(&visitorShape, 1);
    visitor->detachShape(*visitorShape);
    Step(0.02f);
    ASSERT_EQ(2u, events.triggers.size());
    EXPECT_EQ(static_cast<uint32_t>(kPairNotifyTouchLost), events.triggers[1].status);
    EXPECT_EQ(static_cast<uint32_t>(kTriggerPairRemovedShapeOther), events.triggers[1].flags);
    EXPECT_EQ(trigger, events.triggers[1].triggerShape);
    EXPECT_EQ(visitorShape, events.triggers[1].otherShape) << "the deleted shape's pointer as a key";
}

TEST_F(PhysicsKitTest, AReleasedMaterialLivesWhileAShapeUsesItAndAFullTableRefuses)
{
    Material* material = physics->createMaterial(0.3f, 0.3f, 0.0f);
    RigidStatic* holder = physics->createRigidStatic(Transform());
    actors.push_back(holder);
    Shape* shape = holder->createShape(SphereGeometry{1.0f}, *material, kShapeSimulation);
    const uint32_t count = physics->getNbMaterials();
    material->release();
    EXPECT_EQ(count - 1, physics->getNbMaterials());
    EXPECT_EQ(material, shape->getMaterial());
    EXPECT_EQ(0.3f, shape->getMaterial()->getStaticFriction());

    std::vector<Material*> fillers;
    while (physics->getNbMaterials() < kMaxMaterials)
        fillers.push_back(physics->createMaterial(0, 0, 0));
    const size_t errorsBefore = errors.codes.size();
    EXPECT_EQ(nullptr, physics->createMaterial(0, 0, 0));
    EXPECT_EQ(errorsBefore + 1, errors.codes.size());
    while (!fillers.empty())
    {
        fillers.back()->release();
        fillers.pop_back();
    }
}
