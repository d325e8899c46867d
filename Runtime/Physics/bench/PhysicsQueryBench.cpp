// The scene ray query over 1,000 static box colliders against a brute-force
// ray/box loop over the same boxes, and the batched segment query of 10,000
// particle segments against one raycast per segment.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Colliders/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/MallocCounter.h"

namespace
{
constexpr int kColumns = 40;
constexpr int kRows = 25; // 1,000 boxes on a 3 m grid
constexpr float kSpacing = 3.0f;
constexpr int kRayCount = 256;
constexpr int kSegmentCount = 10000;

// Index to grid cell, column first: i = 41 is column 1 of row 1, at (3, 0, 3). The collider world
// and the brute-force loop both place their boxes through this, which keeps the two scenes equal.
Vector3f BoxPosition(int i)
{
    return Vector3f(kSpacing * static_cast<float>(i % kColumns), 0.0f,
                    kSpacing * static_cast<float>(i / kColumns));
}

// The managers' slot and 1,000 box colliders on static actors of their own.
struct ColliderWorld
{
    ColliderWorld()
    {
        manager = static_cast<PhysicsManager*>(
            ProduceObject(PhysicsManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        SetGameManagerInSlot(kPhysicsManagerSlot, manager);
        manager->AwakeAfterLoad(0);
        for (int i = 0; i < kColumns * kRows; ++i)
        {
            GameObject& gameObject = CreateGameObjectWithName("Box");
            // The object is moved before the collider is added, so the collider is created on an
            // object that already stands in its final place.
            gameObject.GetTransform().SetPosition(BoxPosition(i));
            Collider* collider =
                static_cast<Collider*>(AddComponent(gameObject, BoxCollider::kClassID, nullptr));
            // A box without a shape would silently thin out the scene and flatter the timing.
            if (collider == nullptr || collider->GetShape() == nullptr)
                std::abort();
            objects.push_back(&gameObject);
        }
    }
    ~ColliderWorld()
    {
        // The reverse of the construction: the objects go while the manager is still in its slot,
        // then the slot is emptied, then the manager is destroyed.
        for (GameObject* gameObject : objects)
            DestroyGameObjectHierarchy(*gameObject);
        SetGameManagerInSlot(kPhysicsManagerSlot, nullptr);
        DestroyObjectImmediate(manager, 0);
    }
    PhysicsManager* manager;
    std::vector<GameObject*> objects;
};

// Rays from above the grid, slanting down through it; about one in six hits a box.
std::vector<Ray> MakeRays()
{
    std::vector<Ray> rays;
    for (int i = 0; i < kRayCount; ++i)
    {
        // The wrap lengths are the grid's own: 40 columns x 3 = 120 and 25 rows x 3 = 75. The step
        // of 5.117 is no multiple of the spacing, so the origins fall at varied offsets from the
        // boxes: i = 24 gives x = 2.808.
        const float x = std::fmod(static_cast<float>(i) * 5.117f, 120.0f);
        const float z = std::fmod(static_cast<float>(i) * 3.731f, 75.0f);
        const Vector3f direction = Normalize(Vector3f(0.3f, -1.0f, 0.2f));
        rays.push_back(Ray(Vector3f(x, 10.0f, z), direction));
    }
    return rays;
}

// Ray against an axis-aligned box; the entry distance (0 from inside) or -1.
float RayBox(const Ray& ray, const Vector3f& center, const Vector3f& half)
{
    // The slab method: the ray's span inside the box is narrowed axis by axis. Starting the entry
    // at 0 drops boxes behind the origin, whose exit is negative. A ray straight down from (0, 10,
    // 0) on a unit box at the origin gets 9.5 and 10.5 on y and returns 9.5.
    float entry = 0.0f;
    float exit = std::numeric_limits<float>::max();
    for (int axis = 0; axis < 3; ++axis)
    {
        const float d = ray.direction[axis];
        const float o = ray.origin[axis];
        const float lo = center[axis] - half[axis];
        const float hi = center[axis] + half[axis];
        // A ray parallel to this pair of faces either lies between them or misses. Dividing would
        // give infinities, or NaN for an origin exactly on a face.
        if (d == 0.0f)
        {
            if (o < lo || o > hi)
                return -1.0f;
            continue;
        }
        float t0 = (lo - o) / d;
        float t1 = (hi - o) / d;
        // A negative direction meets the high face first, so the two distances are put in order
        // before narrowing.
        if (t0 > t1)
            std::swap(t0, t1);
        entry = std::max(entry, t0);
        exit = std::min(exit, t1);
        if (entry > exit)
            return -1.0f;
    }
    return entry;
}

// Both allocation counts are running totals, so the caller reads them just before its loop and
// passes them in; the differences are spread over the rays of all iterations.
void ReportAllocations(benchmark::State& state, uint64_t kitBefore, uint64_t mallocsBefore,
                       int raysPerIteration)
{
    const double rays = static_cast<double>(state.iterations()) * raysPerIteration;
    state.counters["kitAllocsPerRay"] =
        benchmark::Counter(static_cast<double>(physicskit::GetAllocationCount() - kitBefore) / rays);
    state.counters["mallocsPerRay"] =
        benchmark::Counter(static_cast<double>(CountedMallocs() - mallocsBefore) / rays);
}

void BM_PhysicsQueryRaycast_1000Boxes(benchmark::State& state)
{
    ColliderWorld world;
    const std::vector<Ray> rays = MakeRays();
    RaycastHit hit;
    // One query before the counts are read, so that whatever only the first query allocates stays
    // out of the per-ray figures.
    world.manager->Raycast(rays[0], hit, -1, 0, 1000.0f);
    const uint64_t kitBefore = physicskit::GetAllocationCount();
    const uint64_t mallocsBefore = CountedMallocs();
    int found = 0;
    for (auto _ : state)
    {
        for (const Ray& ray : rays)
            found += world.manager->Raycast(ray, hit, -1, 0, 1000.0f) ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
    state.counters["hitsPerPass"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    ReportAllocations(state, kitBefore, mallocsBefore, kRayCount);
    state.SetItemsProcessed(state.iterations() * kRayCount);
}
BENCHMARK(BM_PhysicsQueryRaycast_1000Boxes)->Unit(benchmark::kMicrosecond);

void BM_BruteForceRayBox_1000Boxes(benchmark::State& state)
{
    std::vector<Vector3f> centers;
    for (int i = 0; i < kColumns * kRows; ++i)
        centers.push_back(BoxPosition(i));
    // ColliderWorld sets no size on its boxes, so this has to match the size a new BoxCollider
    // has, or the two hit counts drift apart.
    const Vector3f half(0.5f, 0.5f, 0.5f);
    const std::vector<Ray> rays = MakeRays();
    int found = 0;
    for (auto _ : state)
    {
        for (const Ray& ray : rays)
        {
            float closest = 1000.0f;
            int closestIndex = -1;
            for (size_t i = 0; i < centers.size(); ++i)
            {
                const float t = RayBox(ray, centers[i], half);
                // Greater than 0 drops the -1 of a miss and also the 0 of a ray that starts inside
                // a box. No ray here does, as they start at height 10.
                if (t > 0.0f && t < closest)
                {
                    closest = t;
                    closestIndex = static_cast<int>(i);
                }
            }
            found += closestIndex >= 0 ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(found);
    state.counters["hitsPerPass"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kRayCount);
}
BENCHMARK(BM_BruteForceRayBox_1000Boxes)->Unit(benchmark::kMicrosecond);

// A particle burst over one corner of the grid: short segments falling onto
// the boxes below them.
std::vector<RaycastSegment> MakeSegments()
{
    std::vector<RaycastSegment> segments(kSegmentCount);
    for (int i = 0; i < kSegmentCount; ++i)
    {
        // The multipliers share no factor with 120 or 90, so the remainders run through all their
        // values in scattered order: i = 1 gives x = 11.9 and z = 5.9. The product i * 104729 must
        // fit an int, which holds up to i = 20,505; a larger kSegmentCount needs a wider type.
        const float x = 0.1f * static_cast<float>((i * 7919) % 120);
        const float z = 0.1f * static_cast<float>((i * 104729) % 90);
        // Starts lie between 0.6 and 1.58 and a segment falls 0.3, so only those that start at
        // about 0.8 or lower can reach a box top at 0.5. Most of the batch misses.
        const float y = 0.6f + 0.02f * static_cast<float>(i % 50);
        segments[i] = RaycastSegment{0, {x, y, z}, {x + 0.05f, y - 0.3f, z + 0.02f}, 0};
    }
    return segments;
}

void BM_RaycastSegments_10000(benchmark::State& state)
{
    ColliderWorld world;
    const std::vector<RaycastSegment> segments = MakeSegments();
    // One result slot per segment, enough even if all of them hit.
    std::vector<RaycastSegmentHit> hits(segments.size());
    IRaycast& raycast = *GetIRaycast();
    // An untimed call first, so the loop does not include the costs of a first query.
    int written =
        raycast.RaycastSegments(segments.data(), segments.size(), hits.data(), -1, true, 64, 0, false);
    for (auto _ : state)
        written =
            raycast.RaycastSegments(segments.data(), segments.size(), hits.data(), -1, true, 64, 0, false);
    benchmark::DoNotOptimize(written);
    state.counters["hits"] = written;
    state.SetItemsProcessed(state.iterations() * kSegmentCount);
}
BENCHMARK(BM_RaycastSegments_10000)->Unit(benchmark::kMicrosecond);

void BM_RaycastPerSegment_10000(benchmark::State& state)
{
    ColliderWorld world;
    const std::vector<RaycastSegment> segments = MakeSegments();
    IRaycast& raycast = *GetIRaycast();
    int written = 0;
    for (auto _ : state)
    {
        // Reset on each pass, so the counter holds the hits of one pass and compares directly with
        // the batched benchmark's.
        written = 0;
        for (const RaycastSegment& segment : segments)
        {
            const Vector3f start(segment.start[0], segment.start[1], segment.start[2]);
            const Vector3f delta = Vector3f(segment.end[0], segment.end[1], segment.end[2]) - start;
            // Never zero here: the segments all share the offset (0.05, -0.3, 0.02), a length of
            // about 0.305, so the division below is defined.
            const float length = Magnitude(delta);
            RaycastHit hit;
            // The segment's length is the maximum distance, so a box beyond its end does not count
            // as a hit.
            written += raycast.Raycast(Ray(start, delta / length), -1, 0, hit, length) ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(written);
    state.counters["hits"] = written;
    state.SetItemsProcessed(state.iterations() * kSegmentCount);
}
BENCHMARK(BM_RaycastPerSegment_10000)->Unit(benchmark::kMicrosecond);

bool SetUpPhysicsQueryBenchmarks()
{
    // The collider classes register themselves from their own units; this
    // program names nothing else of them.
    volatile ClassCallback linked = &BoxCollider::RegisterClass;
    (void)linked;
    StartBenchmarkObjectModelWithMessages();
    // The segment benchmarks dereference GetIRaycast without a check, so its presence is
    // established here.
    return GetPhysicsObject() != nullptr && GetIRaycast() != nullptr;
}
void TearDownPhysicsQueryBenchmarks()
{
    RunClassCleanupCallbacks();
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpPhysicsQueryBenchmarks, &TearDownPhysicsQueryBenchmarks);
