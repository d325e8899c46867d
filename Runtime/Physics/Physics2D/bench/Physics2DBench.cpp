// The 2D fixed step against the library's bare world step, polygon collider
// shape creation against the tessellation alone, a ray through 1,000 boxes
// against the library's ray cast with a counting callback, and the message
// pass of 1,000 staying pairs against dispatching the same messages directly.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Polygon/Tessellator.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Physics/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics/Physics2D/Physics2DQueries.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics/Physics2D/PolygonCollider2D.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/MallocCounter.h"

namespace
{
// BoxField, BoxRow, StayingPairs and the end of the test ray all use this count. The benchmark
// names spell out 1000, so a change here makes them misleading.
constexpr int kBoxCount = 1000;
// An even count keeps the radii alternating across the closing edge: point 199 has radius 0.5 and
// point 0 has radius 1. With an odd count the last and first points would both lie at radius 1.
constexpr int kOutlinePoints = 200;

// 1,000 static boxes on the ground body, a grid 2 units apart.
struct BoxField
{
    BoxField()
    {
        // Rows of 40: box 41 lands at (2, 2), and the last one, 999, at (78, 48). Boxes 1 unit
        // wide on a pitch of 2 leave a gap of 1, so no two of them touch.
        for (int i = 0; i < kBoxCount; ++i)
        {
            GameObject& object = CreateGameObject("box", "Transform", nullptr);
            object.GetTransform().SetPosition(
                Vector3f(2.0f * static_cast<float>(i % 40), 2.0f * static_cast<float>(i / 40), 0.0f));
            static_cast<BoxCollider2D*>(AddComponent(object, BoxCollider2D::kClassID, nullptr))
                ->SetSize(Vector2f(1.0f, 1.0f));
            objects.push_back(&object);
        }
    }
    // The benchmark library may call a benchmark function several times while it settles the
    // iteration count. Each call builds its own field, so the boxes must be gone from the shared
    // world before the next one starts.
    ~BoxField()
    {
        for (GameObject* object : objects)
            DestroyObjectImmediate(object, 0);
    }
    std::vector<GameObject*> objects;
};

void FixedStepWith1000StaticBoxes(benchmark::State& state)
{
    // Built before the loop and destroyed after it, so neither is part of the measured time.
    BoxField field;
    IPhysics2D& physics = *GetIPhysics2D();
    for (auto _ : state)
        physics.FixedUpdate();
}
BENCHMARK(FixedStepWith1000StaticBoxes);

void BareWorldStepWith1000StaticBoxes(benchmark::State& state)
{
    BoxField field;
    b2World& world = *Physics2DWorld::GetWorld();
    // The step length comes from the time manager, which RunBenchmarkBody sets up before any
    // benchmark runs. The 8 and 3 in the step call are the library's velocity and position
    // iterations.
    const float dt = GetTimeManager().GetFixedDeltaTime();
    for (auto _ : state)
        world.Step(dt, 8, 3);
}
BENCHMARK(BareWorldStepWith1000StaticBoxes);

// A concave star: radii 1 and 0.5 alternating.
std::vector<Vector2f> ConcaveOutline()
{
    std::vector<Vector2f> points;
    for (int i = 0; i < kOutlinePoints; ++i)
    {
        // The negative angle with sine for x runs the outline counter-clockwise from the top:
        // point 0 is (0, 1), and point 1 is about (-0.016, 0.5), to its left.
        const float angle = -2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(kOutlinePoints);
        const float radius = (i % 2) == 0 ? 1.0f : 0.5f;
        points.push_back(Vector2f(radius * std::sin(angle), radius * std::cos(angle)));
    }
    return points;
}

void PolygonColliderShapeCreation(benchmark::State& state)
{
    const std::vector<Vector2f> outline = ConcaveOutline();
    GameObject& object = CreateGameObject("polygon", "Transform", nullptr);
    PolygonCollider2D& polygon =
        *static_cast<PolygonCollider2D*>(AddComponent(object, PolygonCollider2D::kClassID, nullptr));
    // The points are set once, outside the timed loop, so the loop measures rebuilding shapes from
    // an outline the collider already holds.
    polygon.SetPoints(outline.data(), outline.size());
    for (auto _ : state)
        polygon.RecreateShapes(true, nullptr);
    // The fixtures belong to the last rebuild and have to be counted before the object is
    // destroyed below. The count tells how many convex pieces the time was spent on.
    state.counters["pieces"] = static_cast<double>(polygon.GetFixtures().size());
    DestroyObjectImmediate(&object, 0);
}
BENCHMARK(PolygonColliderShapeCreation);

// Takes the same outline as PolygonColliderShapeCreation, so the difference between the two times
// is what the collider and the world add to the tessellation.
void TessellationAlone(benchmark::State& state)
{
    const std::vector<Vector2f> outline = ConcaveOutline();
    for (auto _ : state)
    {
        // A new tessellator for each iteration, so its construction and destruction are part of
        // the measured time and no contour carries over from the iteration before.
        Tessellator tessellator;
        tessellator.AddContour(outline.data(), sizeof(Vector2f), static_cast<int>(outline.size()));
        tessellator.Tessellate(Tessellator::kWindingOdd, Tessellator::kMaxPolygonSize);
        benchmark::DoNotOptimize(tessellator.GetElementCount());
    }
}
BENCHMARK(TessellationAlone);
// 1,000 static boxes in a row along the x axis, 2 units apart.
struct BoxRow
{
    BoxRow()
    {
        // The centres run from x = 0 to x = 1998 at y = 0, so one horizontal ray can cross the
        // whole row.
        for (int i = 0; i < kBoxCount; ++i)
        {
            GameObject& object = CreateGameObject("box", "Transform", nullptr);
            object.GetTransform().SetPosition(Vector3f(2.0f * static_cast<float>(i), 0.0f, 0.0f));
            // Naming a member links the class, which registers itself.
            static_cast<BoxCollider2D*>(AddComponent(object, BoxCollider2D::kClassID, nullptr))
                ->SetSize(Vector2f(1.0f, 1.0f));
            objects.push_back(&object);
        }
    }
    ~BoxRow()
    {
        for (GameObject* object : objects)
            DestroyObjectImmediate(object, 0);
    }
    std::vector<GameObject*> objects;
};

// At y = 0.1 the ray passes inside boxes that span -0.5 to 0.5. It starts at x = -5, before the
// first box, and ends at x = 2005, beyond the last box's edge at 1998.5.
const Vector2f kRayStart(-5.0f, 0.1f);
const Vector2f kRayEnd(2.0f * kBoxCount + 5.0f, 0.1f);

void Raycast2DThrough1000Boxes(benchmark::State& state)
{
    // The check comes before the row is built, and the function returns without entering the timed
    // loop, as the benchmark library expects after an error.
    if (Physics2DWorld::GetWorld() == nullptr)
        return state.SkipWithError("no 2D world");
    BoxRow row;
    const Vector2f direction(1.0f, 0.0f);
    // The query takes a direction and a length where the library's ray cast takes two end points;
    // 2005 - (-5) = 2010 makes both rays the same.
    const float distance = kRayEnd.x - kRayStart.x;
    RaycastHit2D hit;
    // One query ahead of the count, so that memory allocated on first use does not show up in
    // allocsPerQuery.
    Raycast2D(kRayStart, direction, -1, false, &hit, 1, distance, -INFINITY, INFINITY);
    const uint64_t before = CountedMallocs();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Raycast2D(kRayStart, direction, -1, false, &hit, 1, distance, -INFINITY, INFINITY));
    // The difference covers all iterations and is divided by their number, so a query that
    // allocates nothing reports 0.
    state.counters["allocsPerQuery"] =
        static_cast<double>(CountedMallocs() - before) / static_cast<double>(state.iterations());
    // The timed query has room for a single hit. This one, outside the timing, collects them all,
    // so that the count can be held against the one the library benchmark reports.
    RaycastHit2DList all(kMemTempAlloc);
    state.counters["hits"] =
        RaycastAll2D(kRayStart, direction, -1, false, all, distance, -INFINITY, INFINITY);
}
BENCHMARK(Raycast2DThrough1000Boxes);

void LibraryRayCastThrough1000Boxes(benchmark::State& state)
{
    BoxRow row;
    struct Counting : b2RayCastCallback
    {
        int count = 0;
        float ReportFixture(b2Fixture*, const b2Vec2&, const b2Vec2&, float) override
        {
            ++count;
            // Returning 1 tells the library to go on without shortening the ray, so each fixture
            // along it is reported. Returning the fraction would clip the ray to the hit.
            return 1.0f;
        }
    } counting;
    b2World& world = *Physics2DWorld::GetWorld();
    for (auto _ : state)
    {
        // Reset for each ray, so that the counter after the loop holds the hits of one ray and not
        // the sum over all iterations.
        counting.count = 0;
        world.RayCast(&counting, b2Vec2(kRayStart.x, kRayStart.y), b2Vec2(kRayEnd.x, kRayEnd.y));
        benchmark::DoNotOptimize(counting.count);
    }
    state.counters["hits"] = counting.count;
}
BENCHMARK(LibraryRayCastThrough1000Boxes);

// 1,000 pairs that stay in contact: a collider on a dynamic library body of
// the benchmark's own over a static box, both on game objects of their own.
struct StayingPairs
{
    StayingPairs()
    {
        b2World& world = *Physics2DWorld::GetWorld();
        for (int i = 0; i < kBoxCount; ++i)
        {
            // The dynamic squares are 1 unit wide and 3 apart, which keeps each one clear of its
            // neighbours.
            const float x = 3.0f * static_cast<float>(i);
            BoxCollider2D& below = Make(Vector3f(x, 0.0f, 0.0f));
            // This collider's own static shape is parked far below at y = -1000. It takes part in
            // the pair through the user data of the dynamic fixture made further down.
            BoxCollider2D& above = Make(Vector3f(x, -1000.0f, 0.0f));
            b2BodyDef definition;
            definition.type = b2_dynamicBody;
            // The square's lower edge is at 0.9 - 0.5 = 0.4, which reaches 0.1 into a box of
            // height 1 centred at y = 0, so the two touch from the first step.
            definition.position.Set(x, 0.9f);
            // Without gravity nothing presses the square down or makes it fall away from its box.
            definition.gravityScale = 0.0f;
            b2Body* body = world.CreateBody(&definition);
            // The library clones the shape in CreateFixture, so a local one that ends with this
            // pass of the loop is enough.
            b2PolygonShape square;
            square.SetAsBox(0.5f, 0.5f);
            b2FixtureDef fixture;
            fixture.shape = &square;
            fixture.density = 1.0f;
            // The fixture names its collider here, so contacts of the plain library body are
            // reported as contacts of `above`.
            fixture.userData.pointer = reinterpret_cast<uintptr_t>(&above);
            body->CreateFixture(&fixture);
            bodies.push_back(body);
            pairs.push_back(std::make_pair(&above, &below));
        }
        // Begin, then the first pass makes every pair a stay.
        GetIPhysics2D()->FixedUpdate();
    }
    ~StayingPairs()
    {
        // Bodies go first: destroying one ends its contacts, and its fixture still points to a
        // collider that the second loop destroys.
        for (b2Body* body : bodies)
            Physics2DWorld::GetWorld()->DestroyBody(body);
        for (GameObject* object : objects)
            DestroyObjectImmediate(object, 0);
    }
    BoxCollider2D& Make(const Vector3f& position)
    {
        GameObject& object = CreateGameObject("pair", "Transform", nullptr);
        object.GetTransform().SetPosition(position);
        objects.push_back(&object);
        return *static_cast<BoxCollider2D*>(AddComponent(object, BoxCollider2D::kClassID, nullptr));
    }
    std::vector<GameObject*> objects;
    std::vector<b2Body*> bodies;
    std::vector<std::pair<BoxCollider2D*, BoxCollider2D*>> pairs;
};

void SendQueuedMessagesFor1000StayingPairs(benchmark::State& state)
{
    StayingPairs pairs;
    CollisionListener2D& listener = *Physics2DWorld::GetCollisionListener();
    state.counters["pairs"] = static_cast<double>(listener.GetPairCount());
    // One pass ahead of the count, so that buffers grown on first use are not charged to the
    // measured passes.
    listener.SendQueuedMessages();
    const uint64_t before = CountedMallocs();
    for (auto _ : state)
        listener.SendQueuedMessages();
    state.counters["allocsPerPass"] =
        static_cast<double>(CountedMallocs() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(SendQueuedMessagesFor1000StayingPairs);

void DirectDispatchFor1000StayingPairs(benchmark::State& state)
{
    StayingPairs pairs;
    // The same records in the order the pass sends them.
    const dynamic_array<Collision2DRecord>& pass = Physics2DWorld::GetCollisionListener()->GetPairRecords();
    // A copy, because the loop below writes the flipped flag and must leave the listener's own
    // records alone.
    std::vector<Collision2DRecord> records(pass.begin(), pass.end());
    state.counters["pairs"] = static_cast<double>(records.size());
    for (auto _ : state)
    {
        for (Collision2DRecord& record : records)
        {
            MessageData data;
            data.kind = kMessageParameterCollision2D;
            data.value = reinterpret_cast<intptr_t>(&record);
            // The message carries a pointer to the record, so the flag has to be set before each
            // dispatch: 1 for the object of collider A, then 0 for that of collider B, with the
            // same message data.
            record.flipped = 1;
            record.colliderA->GetGameObject().DispatchMessage(kOnCollisionStay2D, data);
            record.flipped = 0;
            record.colliderB->GetGameObject().DispatchMessage(kOnCollisionStay2D, data);
        }
    }
}
BENCHMARK(DirectDispatchFor1000StayingPairs);
} // namespace

namespace
{
int RunBenchmarkBody()
{
    InitNativeClassRegistrations();
    InitializeClassRegistry();
    CreateMessageHandler();
    InitializeGameManagerClassIDs();
    // No module list is linked here: the module registers itself.
    SetModuleRegistrations(&RegisterPhysics2DModule);
    RunModuleInitializeCallbacks(GetModuleCallbacks());
    RunClassInitCallbacks();
    RunClassPostInitCallbacks();
    BuildMessageHandlerTables();
    TimeManager* time = static_cast<TimeManager*>(
        AllocateInstanceID(ProduceObjectOfClass<TimeManager>(kMemBaseObject, kCreationModeRegister)));
    time->Reset();
    // The manager has to be in its slot before the benchmarks run, since the bare world step asks
    // for the fixed step length.
    GetGameManagerTable().managers[kTimeManagerSlot] = time;
    benchmark::RunSpecifiedBenchmarks();
    // The slot is cleared before the object is destroyed, so the table does not point to a dead
    // manager in between.
    GetGameManagerTable().managers[kTimeManagerSlot] = nullptr;
    DestroyObjectImmediate(time, 0);
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
