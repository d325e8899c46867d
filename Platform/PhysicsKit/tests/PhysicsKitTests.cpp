#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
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

TEST_F(PhysicsKitTest, DynamicActorsMovedUpTheListByARemovalKeepStepping)
{
    ThreadDispatcher dispatcher(0);
    MakeScene(dispatcher);
    Material* material = physics->createMaterial(0.6f, 0.6f, 0.0f);
    RigidStatic* floor = physics->createRigidStatic(Transform{Quat(), Vec3{0.0f, -100.0f, 0.0f}});
    floor->createShape(BoxGeometry{Vec3{1, 1, 1}}, *material, kShapeSimulation);
    scene->addActor(*floor);
    actors.push_back(floor);
    RigidDynamic* mover = Ball(*material, 0.0f);
    mover->setRigidBodyFlag(kRigidBodyKinematic, true);
    RigidDynamic* faller = Ball(*material, 10.0f);
    // The last actor takes the static's place, the kinematic one keeps its own.
    scene->removeActor(*floor);
    mover->setKinematicTarget(Transform{Quat(), Vec3{1, 0, 0}});
    Step(0.02f);
    EXPECT_FLOAT_EQ(1.0f, mover->getGlobalPose().p.x) << "the target is applied";
    EXPECT_LT(faller->getGlobalPose().p.y, 10.0f) << "the pose is read back";
    EXPECT_EQ(0u, scene->getNbActors(kSelectRigidStatic));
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
    EXPECT_NEAR(1.0f, body->getCMassLocalPose().p.x, 1e-5f)
        << "half way between the boxes; the trigger has no mass";
    EXPECT_NEAR(5.0f, body->getGlobalPose().p.x, 1e-5f) << "the actor keeps its pose";
    // Each box: 1/6 about its own centre, plus 1 x 2^2 off the axis for y and z.
    const Vec3 inertia = body->getMassSpaceInertiaTensor();
    const float sorted[3] = {std::min({inertia.x, inertia.y, inertia.z}), 0,
                             std::max({inertia.x, inertia.y, inertia.z})};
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

namespace
{
// Layer bit in word0, the layers a shape collides with in word1 (0: all).
uint32_t LayerFilterShader(uint32_t attributes0, const FilterData& data0, uint32_t attributes1,
                           const FilterData& data1, uint32_t& pairFlags, const void*, uint32_t)
{
    auto collides = [](const FilterData& a, const FilterData& b)
    { return a.word1 == 0 || (a.word1 & b.word0) != 0; };
    pairFlags = 0;
    if (!collides(data0, data1) || !collides(data1, data0))
        return kFilterSuppress;
    if (((attributes0 | attributes1) & kFilterObjectTrigger) != 0)
        pairFlags = kPairNotifyTouchFound | kPairNotifyTouchLost;
    else
        pairFlags =
            kPairSolveContact | kPairNotifyTouchFound | kPairNotifyTouchPersists | kPairNotifyTouchLost;
    return kFilterDefault;
}

struct TouchFoundRecorder : RecordingEvents
{
    void onTrigger(TriggerPair* pairs, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
            if (pairs[i].status == kPairNotifyTouchFound)
                triggers.push_back({pairs[i].triggerShape, pairs[i].otherShape});
    }
    void onContact(const ContactPairHeader&, const ContactPair* pairs, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
            if ((pairs[i].events & kPairNotifyTouchFound) != 0)
                contacts.push_back({pairs[i].shapes[0], pairs[i].shapes[1]});
    }
    std::vector<std::pair<Shape*, Shape*>> triggers, contacts;
};

class PhysicsKitContactTest : public PhysicsKitTest
{
protected:
    void SetUp() override
    {
        PhysicsKitTest::SetUp();
        SceneDesc desc(physics->getTolerancesScale());
        desc.gravity = Vec3{0.0f, -9.81f, 0.0f};
        desc.filterShader = &LayerFilterShader;
        desc.cpuDispatcher = &dispatcher;
        scene = physics->createScene(desc);
        ASSERT_NE(nullptr, scene);
        scene->setSimulationEventCallback(&events);
    }
    // A static box whose top face is at height 0.5, tilted about z.
    Shape* Floor(Material& material, float tilt = 0.0f, const FilterData& filter = FilterData())
    {
        RigidStatic* floor = physics->createRigidStatic(Transform{AboutZ(tilt), Vec3()});
        Shape* shape = floor->createShape(BoxGeometry{Vec3{10.0f, 0.5f, 10.0f}}, material, kShapeSimulation);
        shape->setSimulationFilterData(filter);
        scene->addActor(*floor);
        actors.push_back(floor);
        return shape;
    }
    static Quat AboutZ(float angle)
    {
        return Quat{0.0f, 0.0f, std::sin(angle / 2.0f), std::cos(angle / 2.0f)};
    }
    // Drops a ball from the height of its lowest point above the floor and
    // answers the ratio of the first rebound's speed to the impact's.
    float FirstBounce(Material& ballMaterial, float height, const std::function<void()>& afterFirstStep = {})
    {
        RigidDynamic* ball = physics->createRigidDynamic(Transform{Quat(), Vec3{0.0f, 1.0f + height, 0.0f}});
        ball->createShape(SphereGeometry{0.5f}, ballMaterial, kShapeSimulation);
        scene->addActor(*ball);
        actors.push_back(ball);
        float impact = 0.0f, rebound = 0.0f;
        for (int i = 0; i < 300 && !(rebound > 0.0f && ball->getLinearVelocity().y < rebound); ++i)
        {
            if (i == 1 && afterFirstStep)
                afterFirstStep();
            Step(0.005f);
            const float vy = ball->getLinearVelocity().y;
            if (rebound == 0.0f)
                impact = std::min(impact, vy);
            if (vy > rebound && impact < 0.0f)
                rebound = vy;
        }
        return impact < 0.0f ? rebound / -impact : 0.0f;
    }

    ThreadDispatcher dispatcher{0};
    TouchFoundRecorder events;
};
} // namespace

// Every shape of an actor counts on its own: its filter words, its trigger
// flag, its reports.
TEST_F(PhysicsKitContactTest, EachShapeOfABodyFiltersRespondsAndReportsOnItsOwn)
{
    struct Part
    {
        bool sphere;
        float size;
        Vec3 offset;
        uint32_t flags;
        FilterData filter;
    };
    const FilterData floorLayer{1u << 1, ~(1u << 2), 0, 0};
    const FilterData ignoresFloor{1u << 2, ~(1u << 1), 0, 0};
    const FilterData layer0{1u, 0, 0, 0};
    const uint32_t solid = kShapeSimulation, trigger = kShapeTrigger;
    struct Case
    {
        const char* name;
        std::vector<Part> parts;
        float restHeight;
        std::vector<int> triggerParts;
        int contactPart;
    } cases[] = {
        {"a trigger then a solid box rests on the floor",
         {{true, 0.8f, Vec3{}, trigger, layer0}, {false, 0.5f, Vec3{}, solid, layer0}},
         1.0f,
         {0},
         1},
        {"a trigger child passes into the floor",
         {{false, 0.5f, Vec3{}, solid, layer0}, {false, 0.3f, Vec3{0, -1.0f, 0}, trigger, layer0}},
         1.0f,
         {1},
         0},
        {"the contact names the second shape",
         {{true, 0.3f, Vec3{0, 1.5f, 0}, solid, layer0}, {false, 0.5f, Vec3{}, solid, layer0}},
         1.0f,
         {},
         1},
        {"two triggers each get their pair",
         {{false, 0.5f, Vec3{}, solid, layer0},
          {true, 0.3f, Vec3{0.6f, -0.6f, 0}, trigger, layer0},
          {true, 0.3f, Vec3{-0.6f, -0.6f, 0}, trigger, layer0}},
         1.0f,
         {1, 2},
         0},
        {"a second shape on an ignored layer does not collide",
         {{false, 0.5f, Vec3{}, solid, layer0}, {false, 0.5f, Vec3{0, -1.5f, 0}, solid, ignoresFloor}},
         1.0f,
         {},
         0},
    };
    Material* material = physics->createMaterial(0.6f, 0.6f, 0.0f);
    Shape* floor = Floor(*material, 0.0f, floorLayer);
    for (const Case& c : cases)
    {
        events.triggers.clear();
        events.contacts.clear();
        RigidDynamic* body =
            physics->createRigidDynamic(Transform{Quat(), Vec3{0.0f, c.restHeight + 0.3f, 0.0f}});
        std::vector<Shape*> shapes;
        for (const Part& part : c.parts)
        {
            Shape* shape = part.sphere ? body->createShape(SphereGeometry{part.size}, *material, part.flags)
                                       : body->createShape(BoxGeometry{Vec3{part.size, part.size, part.size}},
                                                           *material, part.flags);
            shape->setLocalPose(Transform{Quat(), part.offset});
            shape->setSimulationFilterData(part.filter);
            shapes.push_back(shape);
        }
        scene->addActor(*body);
        actors.push_back(body);
        for (int i = 0; i < 100; ++i)
            Step(0.02f);
        EXPECT_NEAR(c.restHeight, body->getGlobalPose().p.y, 0.05f) << c.name;
        std::vector<std::pair<Shape*, Shape*>> triggers, contacts;
        for (int part : c.triggerParts)
            triggers.push_back({shapes[static_cast<size_t>(part)], floor});
        if (c.contactPart >= 0)
            contacts.push_back({shapes[static_cast<size_t>(c.contactPart)], floor});
        std::sort(events.triggers.begin(), events.triggers.end());
        std::sort(triggers.begin(), triggers.end());
        EXPECT_EQ(triggers, events.triggers) << c.name;
        for (auto& pair : events.contacts)
            if (pair.first == floor)
                std::swap(pair.first, pair.second);
        EXPECT_EQ(contacts, events.contacts) << c.name;
        scene->removeActor(*body);
    }
}

// Modes combine by the larger of the two numbers.
TEST_F(PhysicsKitContactTest, TheFirstBounceCombinesRestitutionByMode)
{
    struct Case
    {
        CombineMode ballMode, floorMode;
        float expected;
    } cases[] = {
        {kCombineAverage, kCombineAverage, 0.5f},   {kCombineMin, kCombineAverage, 0.2f},
        {kCombineMultiply, kCombineAverage, 0.16f}, {kCombineMax, kCombineAverage, 0.8f},
        {kCombineMin, kCombineMax, 0.8f},           {kCombineMultiply, kCombineMin, 0.16f},
    };
    Material* floorMaterial = physics->createMaterial(0.6f, 0.6f, 0.8f);
    Floor(*floorMaterial);
    Material* ballMaterial = physics->createMaterial(0.6f, 0.6f, 0.2f);
    for (const Case& c : cases)
    {
        ballMaterial->setRestitutionCombineMode(c.ballMode);
        floorMaterial->setRestitutionCombineMode(c.floorMode);
        EXPECT_NEAR(c.expected, FirstBounce(*ballMaterial, 3.0f), 0.05f) << c.ballMode << " " << c.floorMode;
        scene->removeActor(*actors.back());
    }
}

TEST_F(PhysicsKitContactTest, NothingBouncesBelowTheThreshold)
{
    Material* material = physics->createMaterial(0.6f, 0.6f, 1.0f);
    Floor(*material);
    // Dropped 0.5 the ball meets the floor at about 3 m/s.
    EXPECT_EQ(2.0f, scene->getBounceThresholdVelocity());
    EXPECT_LT(0.5f, FirstBounce(*material, 0.5f));
    scene->removeActor(*actors.back());
    scene->setBounceThresholdVelocity(4.0f);
    EXPECT_GT(0.05f, FirstBounce(*material, 0.5f));
}

TEST_F(PhysicsKitContactTest, AMaterialChangedBetweenStepsCountsFromTheNextStep)
{
    Material* floorMaterial = physics->createMaterial(0.6f, 0.6f, 0.0f);
    Floor(*floorMaterial);
    Material* ballMaterial = physics->createMaterial(0.6f, 0.6f, 0.0f);
    EXPECT_GT(0.05f, FirstBounce(*ballMaterial, 1.0f));
    scene->removeActor(*actors.back());
    const float bounce = FirstBounce(*ballMaterial, 1.0f,
                                     [&]
                                     {
                                         ballMaterial->setRestitution(0.9f);
                                         ballMaterial->setRestitutionCombineMode(kCombineMax);
                                     });
    EXPECT_NEAR(0.9f, bounce, 0.05f);
}

TEST_F(PhysicsKitContactTest, ABoxOnASlopeHoldsOrSlidesByFrictionMode)
{
    // tan(20 degrees) is 0.36: a combined friction above it holds the box.
    const float tilt = 20.0f * 3.14159265f / 180.0f;
    struct Case
    {
        CombineMode boxMode;
        bool holds;
    } cases[] = {
        {kCombineAverage, true}, {kCombineMin, false}, {kCombineMultiply, false}, {kCombineMax, true}};
    Material* slopeMaterial = physics->createMaterial(0.9f, 0.9f, 0.0f);
    Floor(*slopeMaterial, tilt);
    Material* boxMaterial = physics->createMaterial(0.1f, 0.1f, 0.0f);
    const Vec3 normal{-std::sin(tilt), std::cos(tilt), 0.0f};
    for (const Case& c : cases)
    {
        boxMaterial->setFrictionCombineMode(c.boxMode);
        const Vec3 start{normal.x * 0.76f, normal.y * 0.76f, 0.0f};
        RigidDynamic* box = physics->createRigidDynamic(Transform{AboutZ(tilt), start});
        box->createShape(BoxGeometry{Vec3{0.25f, 0.25f, 0.25f}}, *boxMaterial, kShapeSimulation);
        scene->addActor(*box);
        actors.push_back(box);
        for (int i = 0; i < 50; ++i)
            Step(0.02f);
        const Vec3 p = box->getGlobalPose().p;
        const float moved = std::hypot(p.x - start.x, p.y - start.y);
        if (c.holds)
            EXPECT_GT(0.05f, moved) << c.boxMode;
        else
            EXPECT_LT(0.5f, moved) << c.boxMode;
        scene->removeActor(*box);
    }
}
