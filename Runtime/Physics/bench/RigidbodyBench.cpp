// The pose write-back and interpolation of 2,000 awake bodies against plain
// SetPositionAndRotation loops over the same transforms (with the poses at
// hand, and with the same kit reads and interpolation), and the delivery of
// "OnTriggerStay" for 1,000 remembered trigger pairs against dispatching the
// same messages directly. Heap blocks per iteration are counted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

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
#include "Runtime/Physics/Colliders/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/MallocCounter.h"

namespace
{
// The benchmark names spell out 2000 and 1000 as text, so a change to either constant leaves the
// reported names behind unless they are edited with it.
constexpr int kBodies = 2000;
constexpr int kTriggerPairs = 1000;

// One clock for the whole process. It moves only when a BodyWorld is built, by 0.01 each time, and
// is not wound back, so a later world starts at a later time. Within a benchmark loop the time
// therefore stands still and each iteration does the same work.
double s_Now = 100.0;
double BenchNow()
{
    return s_Now;
}

// A component that listens for "OnTriggerStay", as a script would.
class StayListener : public Component
{
public:
    static constexpr int kClassID = 326;
    StayListener(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
    int GetSupportedMessages() override { return 1 << 9; }
    static void RegisterClass()
    {
        RegisterObjectClass(kClassID, Component::kClassID, "StayListener", sizeof(StayListener),
                            &ProduceObjectOfClass<StayListener>, false);
    }
    static void InitializeClass()
    {
        // The last argument names the payload class of the message. A sender must put the same
        // class ID into MessageData::kind, as the direct dispatch benchmark does.
        RegisterMessageHandler(kClassID, kOnTriggerStay, &Receive, Collider::kClassID);
    }
    // The payload is a collider pointer stored as an integer, so a message without a collider is
    // not counted. The total is static: it adds up over all worlds and runs in the process.
    static void Receive(Object*, int32_t, MessageData& data) { s_Received += data.value != 0 ? 1 : 0; }
    static uint64_t s_Received;
};
uint64_t StayListener::s_Received = 0;

struct Managers
{
    Managers()
    {
        // Installed before the time manager is made and reset, so that any real time those steps
        // read comes from s_Now and not from the machine's clock.
        TimeManager::SetRealtimeSource(&BenchNow);
        time = static_cast<TimeManager*>(
            ProduceObject(TimeManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        time->Reset();
        time->ResetTime();
        SetGameManagerInSlot(kTimeManagerSlot, time);
        physics = static_cast<PhysicsManager*>(
            ProduceObject(PhysicsManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        SetGameManagerInSlot(kPhysicsManagerSlot, physics);
        // Runs last, when both managers are in their slots, so code that it reaches can look
        // either of them up.
        physics->AwakeAfterLoad(0);
    }
    ~Managers()
    {
        // The objects go first, while the physics manager that their bodies and colliders work
        // with still exists; then physics, then time. The vectors of a derived world are already
        // gone here, which does no harm because they hold plain pointers and own nothing.
        for (GameObject* gameObject : objects)
            DestroyGameObjectHierarchy(*gameObject);
        DestroyObjectImmediate(physics, 0);
        DestroyObjectImmediate(time, 0);
        TimeManager::SetRealtimeSource(nullptr);
    }
    // The world keeps every object made here and destroys it at its end, so a caller must not
    // destroy the returned object itself.
    GameObject& Make(const Vector3f& position)
    {
        GameObject& gameObject = CreateGameObjectWithName("Object");
        gameObject.GetTransform().SetPosition(position);
        objects.push_back(&gameObject);
        return gameObject;
    }
    TimeManager* time;
    PhysicsManager* physics;
    std::vector<GameObject*> objects;
};

// 2,000 awake, interpolated bodies, stepped once so they have poses of their own;
// half way between two fixed steps.
struct BodyWorld : Managers
{
    BodyWorld()
    {
        for (int i = 0; i < kBodies; ++i)
        {
            // A grid of 50 columns and 40 rows, 2 units apart: i = 0 lands at x = 0, z = 0 and i =
            // 1999 at x = 98, z = 78, each at height 10.
            GameObject& gameObject =
                Make(Vector3f(static_cast<float>(i % 50) * 2.0f, 10.0f, static_cast<float>(i / 50) * 2.0f));
            Rigidbody* body = static_cast<Rigidbody*>(AddComponent(gameObject, Rigidbody::kClassID, nullptr));
            // Switched on before the step below. BM_KitPoseReadsAndInterpolation_2000Bodies
            // dereferences GetInterpolationInfo() without a check, so it relies on every body of
            // this world interpolating.
            body->SetInterpolation(Rigidbody::kInterpolate);
            // With a threshold of zero the body's motion does not fall low enough for sleep, so
            // the count of awake bodies stays at kBodies.
            body->GetActor()->setSleepThreshold(0.0f);
            // Linear and angular velocity together make both halves of a pose change in the step.
            // With a body at rest the interpolation would blend two equal poses.
            body->SetVelocity(Vector3f(1.0f, 0.0f, 0.5f));
            body->SetAngularVelocity(Vector3f(0.0f, 1.0f, 0.0f));
            transforms.push_back(&gameObject.GetTransform());
        }
        physics->FixedUpdate();
        // The clock moves after the fixed step and before Update, so the current time runs ahead
        // of the fixed time. With a fixed step of 0.02 the 0.01 gives an interpolation factor of
        // 0.5.
        s_Now += 0.01;
        time->Update();
        for (size_t i = 0; i < transforms.size(); ++i)
        {
            // The shift of 0.01 along x makes the first write of the plain loop differ from the
            // position the transform already has; the rotation is taken unchanged.
            positions.push_back(transforms[i]->GetPosition() + Vector3f(0.01f, 0.0f, 0.0f));
            rotations.push_back(transforms[i]->GetRotation());
        }
    }
    std::vector<Transform*> transforms;
    std::vector<Vector3f> positions;
    std::vector<Quaternionf> rotations;
};

// The caller reads CountedMallocs() after building its world and any warm-up, and calls this after
// the loop but before the world is destroyed, so neither set-up nor tear-down enters the figure.
void ReportMallocs(benchmark::State& state, uint64_t before)
{
    // Both operands become double before the division, so rare allocations still show: 5 blocks
    // over 1000 iterations are reported as 0.005 and not as 0.
    state.counters["mallocsPerIteration"] = benchmark::Counter(
        static_cast<double>(CountedMallocs() - before) / static_cast<double>(state.iterations()));
}

void BM_GlueWriteBackAndInterpolate_2000Bodies(benchmark::State& state)
{
    BodyWorld world;
    PhysicsManager& physics = *world.physics;
    // One full round before the count starts. Storage that grows on first use is then in place,
    // and the figure shows what a repeated round allocates.
    physics.SetColliderTransformMessages(false);
    physics.WriteBackPoses();
    physics.SetColliderTransformMessages(true);
    physics.Interpolate();
    const uint64_t before = CountedMallocs();
    for (auto _ : state)
    {
        // The colliders are kept from hearing transform changes that come from the kit's own
        // poses, and hear them again before Interpolate() is called. The order matches the warm-up
        // round.
        physics.SetColliderTransformMessages(false);
        physics.WriteBackPoses();
        physics.SetColliderTransformMessages(true);
        physics.Interpolate();
    }
    ReportMallocs(state, before);
}
BENCHMARK(BM_GlueWriteBackAndInterpolate_2000Bodies)->Unit(benchmark::kMicrosecond);

// The same two passes over the same transforms with the poses at hand (the
// bodies not listening, as during the glue's passes).
void BM_PlainSetPositionAndRotation_2000Transforms(benchmark::State& state)
{
    BodyWorld world;
    world.physics->SetColliderTransformMessages(false);
    // The callback bit lives in the process-wide message handler and not in this world. It has to
    // be put back before the function ends, or later benchmarks would run with bodies that miss
    // transform changes.
    GetMessageHandler()->SetMessageCallbackBit(Rigidbody::kClassID, kOnTransformChanged.messageID, false);
    const uint64_t before = CountedMallocs();
    for (auto _ : state)
    {
        // One pass stands for the write-back and one for the interpolation, so an iteration makes
        // 4,000 transform writes, as many as the two glue passes over the same bodies.
        for (int pass = 0; pass < 2; ++pass)
        {
            for (size_t i = 0; i < world.transforms.size(); ++i)
                world.transforms[i]->SetPositionAndRotation(world.positions[i], world.rotations[i]);
        }
        // Makes the compiler treat memory as read here, so it cannot drop the stored poses as
        // unused.
        benchmark::ClobberMemory();
    }
    ReportMallocs(state, before);
    GetMessageHandler()->SetMessageCallbackBit(Rigidbody::kClassID, kOnTransformChanged.messageID, true);
    world.physics->SetColliderTransformMessages(true);
}
BENCHMARK(BM_PlainSetPositionAndRotation_2000Transforms)->Unit(benchmark::kMicrosecond);

// The same kit pose reads and interpolation over the same bodies, listed
// once, under the glue's message settings: the write-back with the
// colliders' transform messages off, the interpolation with the colliders'
// and the bodies' off.
void BM_KitPoseReadsAndInterpolation_2000Bodies(benchmark::State& state)
{
    BodyWorld world;
    PhysicsManager& physics = *world.physics;
    MessageHandler& handler = *GetMessageHandler();
    std::vector<Rigidbody*> bodies;
    // The component lookup happens outside the timed loop. Its result needs no null check because
    // BodyWorld gives each of these objects a Rigidbody.
    for (Transform* transform : world.transforms)
        bodies.push_back(static_cast<Rigidbody*>(
            transform->GetGameObject().FindComponentDerivedFrom(Rigidbody::kClassID)));
    TimeManager& time = *world.time;
    auto toPosition = [](const physicskit::Vec3& v) { return Vector3f(v.x, v.y, v.z); };
    auto toRotation = [](const physicskit::Quat& q) { return Quaternionf(q.x, q.y, q.z, q.w); };
    const uint64_t before = CountedMallocs();
    for (auto _ : state)
    {
        physics.SetColliderTransformMessages(false);
        for (Rigidbody* body : bodies)
        {
            const physicskit::Transform pose = body->GetActor()->getGlobalPose();
            body->GetGameObject().GetTransform().SetPositionAndRotation(toPosition(pose.p),
                                                                        toRotation(pose.q));
        }
        physics.SetColliderTransformMessages(true);

        // Switching on and straight off again has no lasting effect but belongs to the measured
        // work: the write-back and the interpolation each bring their own pair of switches.
        physics.SetColliderTransformMessages(false);
        handler.SetMessageCallbackBit(Rigidbody::kClassID, kOnTransformChanged.messageID, false);
        const float elapsed = static_cast<float>(time.GetCurTime() - time.GetFixedTime());
        const float fixedDelta = time.GetFixedDeltaTime();
        // The fraction of the fixed step that has passed: 0.01 elapsed of 0.02 gives 0.5. A step
        // of zero gives 1, the newest pose, without a division, and the clamp prevents
        // extrapolation past either pose.
        const float t = std::clamp(fixedDelta > 0.0f ? elapsed / fixedDelta : 1.0f, 0.0f, 1.0f);
        for (Rigidbody* body : bodies)
        {
            const RigidbodyInterpolationInfo& info = *body->GetInterpolationInfo();
            const physicskit::Transform pose = body->GetActor()->getGlobalPose();
            // The stored pose is the older end and the kit's pose the newer: t = 0 gives
            // info.position and t = 1 gives pose.p. Slerp below takes the older rotation first for
            // the same reason; swapping its arguments would run the turn backwards against the
            // position.
            const Vector3f position = t * toPosition(pose.p) + (1.0f - t) * info.position;
            const Quaternionf rotation = Slerp(info.rotation, toRotation(pose.q), t);
            body->GetGameObject().GetTransform().SetPositionAndRotation(position, rotation);
        }
        physics.SetColliderTransformMessages(true);
        handler.SetMessageCallbackBit(Rigidbody::kClassID, kOnTransformChanged.messageID, true);
    }
    ReportMallocs(state, before);
}
BENCHMARK(BM_KitPoseReadsAndInterpolation_2000Bodies)->Unit(benchmark::kMicrosecond);

// 1,000 static triggers, each with a floating box inside whose object listens
// for the stay message; one step puts every pair in the stay set.
struct TriggerWorld : Managers
{
    TriggerWorld()
    {
        for (int i = 0; i < kTriggerPairs; ++i)
        {
            // 40 columns and 25 rows, 4 units apart. A trigger of size 2 reaches 1 unit from its
            // centre, which leaves a gap of 2 to its neighbour, so a visitor meets its own zone
            // and no other and each i yields one pair.
            const Vector3f position(static_cast<float>(i % 40) * 4.0f, 0.0f,
                                    static_cast<float>(i / 40) * 4.0f);
            GameObject& zone = Make(position);
            BoxCollider* trigger =
                static_cast<BoxCollider*>(AddComponent(zone, BoxCollider::kClassID, nullptr));
            trigger->SetSize(Vector3f(2.0f, 2.0f, 2.0f));
            trigger->SetIsTrigger(true);
            GameObject& visitor = Make(position);
            Rigidbody* body = static_cast<Rigidbody*>(AddComponent(visitor, Rigidbody::kClassID, nullptr));
            // Without gravity, and without velocity, the visitor stays inside its zone. The zero
            // sleep threshold below keeps it awake, so the pair remains active.
            body->SetUseGravity(false);
            body->GetActor()->setSleepThreshold(0.0f);
            BoxCollider* box =
                static_cast<BoxCollider*>(AddComponent(visitor, BoxCollider::kClassID, nullptr));
            // Only the visitor gets a listener. The zone is sent its message too, but has no
            // StayListener to count it, so one delivery of all pairs raises s_Received by 1,000
            // and not 2,000.
            visitor.AttachComponent(*static_cast<Component*>(
                ProduceObject(StayListener::kClassID, 0, kMemBaseObject, kCreationModeRegister)));
            // The trigger comes first. The direct dispatch relies on these roles to decide which
            // object receives which collider.
            pairs.push_back({trigger, box});
        }
        physics->FixedUpdate();
    }
    struct Pair
    {
        Collider* trigger;
        Collider* other;
    };
    std::vector<Pair> pairs;
};

void BM_GlueProcessEvents_1000TriggerStays(benchmark::State& state)
{
    TriggerWorld world;
    // Guards against timing a smaller set than the name promises. After SkipWithError the state
    // loop runs no iterations, though the function still continues to its end.
    if (world.physics->GetTriggerStayPairCount() != kTriggerPairs)
        state.SkipWithError("the stay set does not hold every pair");
    // A first delivery outside the count. No physics step follows it: the remembered pairs stay in
    // the set, so each further call delivers the same messages again.
    world.physics->ProcessEvents();
    const uint64_t before = CountedMallocs();
    for (auto _ : state)
        world.physics->ProcessEvents();
    ReportMallocs(state, before);
    state.counters["received"] = static_cast<double>(StayListener::s_Received);
}
BENCHMARK(BM_GlueProcessEvents_1000TriggerStays)->Unit(benchmark::kMicrosecond);

// The same messages to the same objects: the trigger's object with the other
// collider, the visitor's object with the trigger.
void BM_DirectDispatch_1000TriggerStays(benchmark::State& state)
{
    TriggerWorld world;
    const uint64_t before = CountedMallocs();
    for (auto _ : state)
    {
        for (const TriggerWorld::Pair& pair : world.pairs)
        {
            // Each dispatch gets a fresh MessageData, so nothing a receiver might write into it
            // reaches the next one. The kind must be Collider's class ID, the payload class under
            // which StayListener registered.
            MessageData toTrigger;
            toTrigger.kind = Collider::kClassID;
            toTrigger.value = reinterpret_cast<intptr_t>(pair.other);
            pair.trigger->GetGameObject().DispatchMessage(kOnTriggerStay, toTrigger);
            MessageData toOther;
            toOther.kind = Collider::kClassID;
            toOther.value = reinterpret_cast<intptr_t>(pair.trigger);
            pair.other->GetGameObject().DispatchMessage(kOnTriggerStay, toOther);
        }
    }
    ReportMallocs(state, before);
}
BENCHMARK(BM_DirectDispatch_1000TriggerStays)->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
// The order matters. StayListener's callbacks are added before the class registry is initialized,
// the message handler exists before the class init callbacks because InitializeClass registers
// with it, and the handler's tables are built last, when those registrations are in.
bool SetUpBenchmarks()
{
    InitNativeClassRegistrations();
    RegisterClassCallbacks(StayListener::kClassID, &StayListener::RegisterClass,
                           &StayListener::InitializeClass, nullptr, nullptr);
    InitializeClassRegistry();
    CreateMessageHandler();
    InitializeGameManagerClassIDs();
    RunModuleInitializeCallbacks(GetModuleCallbacks());
    RunClassInitCallbacks();
    RunClassPostInitCallbacks();
    BuildMessageHandlerTables();
    return true;
}

void TearDownBenchmarks()
{
    RunClassCleanupCallbacks();
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);
