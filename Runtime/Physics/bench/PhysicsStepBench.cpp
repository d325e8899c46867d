// The fixed step of the physics glue against the same solver world stepped
// directly with a plain pose-copy loop, and the glue's step of an empty
// world against a bare simulate and fetch of the kit scene.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Adapters/PhysicsKitAdapters.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"

namespace
{
constexpr int kStaticColumns = 40;
constexpr int kStaticRows = 25; // 1,000 static boxes
constexpr int kDynamicColumns = 20;
constexpr int kDynamicRows = 10; // 200 dynamic boxes
constexpr float kStep = 0.02f;
// The boxes' material (static and dynamic friction, no bounce), combined by
// the kit's default mode (the average: 0.6 for every contact).
constexpr float kFriction = 0.6f;
constexpr int kWarmSteps = 20;

Vector3f StaticPosition(int i)
{
    return Vector3f(static_cast<float>(i % kStaticColumns), 0.0f, static_cast<float>(i / kStaticColumns));
}
Vector3f DynamicPosition(int i)
{
    return Vector3f(2.0f * static_cast<float>(i % kDynamicColumns), 1.0f,
                    2.0f * static_cast<float>(i / kDynamicColumns));
}

// The managers the glue reads: time (slot 7) and physics (slot 9).
struct Managers
{
    Managers()
    {
        time = static_cast<TimeManager*>(
            ProduceObject(TimeManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        time->Reset();
        SetGameManagerInSlot(kTimeManagerSlot, time);
        physics = static_cast<PhysicsManager*>(
            ProduceObject(PhysicsManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        SetGameManagerInSlot(kPhysicsManagerSlot, physics);
        physics->AwakeAfterLoad(0);
    }
    ~Managers()
    {
        DestroyObjectImmediate(physics, 0);
        DestroyObjectImmediate(time, 0);
    }
    TimeManager* time;
    PhysicsManager* physics;
};

// The glue's world: static kit actors, and game objects whose bodies carry one
// box each and never sleep.
struct GlueWorld
{
    explicit GlueWorld(bool withBodies)
    {
        if (!withBodies)
            return;
        physicskit::Physics& kit = *GetPhysicsObject();
        material = kit.createMaterial(kFriction, kFriction, 0.0f);
        for (int i = 0; i < kStaticColumns * kStaticRows; ++i)
        {
            const Vector3f p = StaticPosition(i);
            physicskit::RigidStatic* actor = kit.createRigidStatic(
                physicskit::Transform{physicskit::Quat(), physicskit::Vec3{p.x, p.y, p.z}});
            actor->createShape(physicskit::BoxGeometry{physicskit::Vec3{0.5f, 0.5f, 0.5f}}, *material,
                               physicskit::kShapeSimulation);
            GetPhysicsScene()->addActor(*actor);
            statics.push_back(actor);
        }
        for (int i = 0; i < kDynamicColumns * kDynamicRows; ++i)
        {
            GameObject& gameObject = CreateGameObjectWithName("Box");
            gameObject.GetTransform().SetPosition(DynamicPosition(i));
            Rigidbody* body = static_cast<Rigidbody*>(AddComponent(gameObject, Rigidbody::kClassID, nullptr));
            body->GetActor()->createShape(physicskit::BoxGeometry{physicskit::Vec3{0.5f, 0.5f, 0.5f}},
                                          *material, physicskit::kShapeSimulation);
            body->GetActor()->setSleepThreshold(0.0f);
            objects.push_back(&gameObject);
        }
    }
    ~GlueWorld()
    {
        for (GameObject* gameObject : objects)
            DestroyGameObjectHierarchy(*gameObject);
        for (physicskit::RigidStatic* actor : statics)
            actor->release();
        if (material != nullptr)
            material->release();
    }
    physicskit::Material* material = nullptr;
    std::vector<physicskit::RigidStatic*> statics;
    std::vector<GameObject*> objects;
};

// The same world on the solver alone: the glue's bodies and shapes, contact
// friction and damping, solver settings and bounce threshold, so that the
// solver meets the same contacts.
// - The solver gives a contact the product of its bodies' frictions; each body
//   carries the root of the material's friction, so that the product is the
//   kit's combined 0.6 (exactly, in single precision).
// - A body the glue makes has the angular drag of 0.05 its component starts with.
// - The glue's scene asks for no bounce below 2 m/s.
constexpr float kAngularDrag = 0.05f;
constexpr float kBounceThreshold = 2.0f;

struct DirectWorld
{
    DirectWorld()
        : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration),
          box(btVector3(0.5f, 0.5f, 0.5f))
    {
        world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        world.getSolverInfo().m_restitutionVelocityThreshold = kBounceThreshold;
        for (int i = 0; i < kStaticColumns * kStaticRows; ++i)
            Add(StaticPosition(i), 0.0f);
        for (int i = 0; i < kDynamicColumns * kDynamicRows; ++i)
            dynamics.push_back(Add(DynamicPosition(i), 1.0f));
        poses.resize(dynamics.size());
    }
    ~DirectWorld()
    {
        for (btRigidBody* body : bodies)
        {
            world.removeRigidBody(body);
            delete body;
        }
    }
    btRigidBody* Add(const Vector3f& p, float mass)
    {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &box,
                                                      mass > 0.0f ? btVector3(1, 1, 1) : btVector3(0, 0, 0));
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
        info.m_friction = std::sqrt(kFriction);
        info.m_angularDamping = mass > 0.0f ? kAngularDrag : 0.0f;
        btRigidBody* body = new btRigidBody(info);
        body->setSleepingThresholds(0.0f, 0.0f);
        world.addRigidBody(body);
        bodies.push_back(body);
        return body;
    }
    void Step()
    {
        world.stepSimulation(kStep, 0, kStep);
        for (size_t i = 0; i < dynamics.size(); ++i)
        {
            const btTransform& t = dynamics[i]->getWorldTransform();
            const btQuaternion q = t.getRotation();
            poses[i].position = Vector3f(t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z());
            poses[i].rotation = Quaternionf(q.x(), q.y(), q.z(), q.w());
        }
    }

    struct Pose
    {
        Vector3f position;
        Quaternionf rotation;
    };
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    btBoxShape box;
    std::vector<btRigidBody*> bodies;
    std::vector<btRigidBody*> dynamics;
    std::vector<Pose> poses;
};

void ReportKitAllocations(benchmark::State& state, uint64_t before)
{
    state.counters["kitAllocsPerStep"] =
        benchmark::Counter(static_cast<double>(physicskit::GetAllocationCount() - before) /
                           static_cast<double>(state.iterations()));
}

void BM_GlueFixedUpdate_Boxes(benchmark::State& state)
{
    Managers managers;
    GlueWorld world(true);
    for (int i = 0; i < kWarmSteps; ++i)
        managers.physics->FixedUpdate();
    const uint64_t before = physicskit::GetAllocationCount();
    for (auto _ : state)
        managers.physics->FixedUpdate();
    ReportKitAllocations(state, before);
}
BENCHMARK(BM_GlueFixedUpdate_Boxes)->Unit(benchmark::kMicrosecond);

void BM_DirectStep_Boxes(benchmark::State& state)
{
    // Built while the kit is up, so the solver allocates through the same allocator.
    DirectWorld world;
    for (int i = 0; i < kWarmSteps; ++i)
        world.Step();
    for (auto _ : state)
    {
        world.Step();
        benchmark::DoNotOptimize(world.poses.data());
    }
}
BENCHMARK(BM_DirectStep_Boxes)->Unit(benchmark::kMicrosecond);

void BM_GlueFixedUpdate_Empty(benchmark::State& state)
{
    Managers managers;
    for (int i = 0; i < kWarmSteps; ++i)
        managers.physics->FixedUpdate();
    const uint64_t before = physicskit::GetAllocationCount();
    for (auto _ : state)
        managers.physics->FixedUpdate();
    ReportKitAllocations(state, before);
}
BENCHMARK(BM_GlueFixedUpdate_Empty)->Unit(benchmark::kMicrosecond);

void BM_BareSimulateFetch_Empty(benchmark::State& state)
{
    physicskit::Scene& scene = *GetPhysicsScene();
    CompletionTask& completion = GetSceneCompletionTask();
    for (auto _ : state)
    {
        completion.Prepare(scene);
        scene.simulate(kStep, &completion, nullptr, 0, true);
        completion.removeReference();
        completion.WaitRunningJobs();
        scene.fetchResults(true);
    }
}
BENCHMARK(BM_BareSimulateFetch_Empty)->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    StartBenchmarkObjectModelWithMessages();
    // The player's job system (a worker per core but one), or the number of
    // workers ORVEX_BENCH_JOB_WORKERS asks for (0: the step runs on this thread).
    const char* workers = std::getenv("ORVEX_BENCH_JOB_WORKERS");
    CreateJobQueue("Orvex Job System", "Worker Thread", workers != nullptr ? std::atoi(workers) : -1);
    return true;
}

void TearDownBenchmarks()
{
    DestroyJobQueue();
    RunClassCleanupCallbacks();
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);
