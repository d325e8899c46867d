// Camera hot paths next to the baselines they are judged by:
// - FindCommonString on hits and misses vs. a linear strcmp over the block;
// - Camera::GetWorldToClipMatrix after "OnTransformChanged" vs. building the
//   same projection x view inline (counting heap allocations of the rebuild).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/BaseClasses/SharedNameString.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/MallocCounter.h"

namespace
{
// Hits spread over the block; misses look like engine names but are not in it.
const char* const kHits[] = {"AABB",
                             "Transform",
                             "m_GameObject",
                             "vector",
                             "PPtr<Texture2D>",
                             "SInt64",
                             "m_ScriptingClassIdentifier",
                             "unsigned int"};
// Must hold eight entries like kHits, since the loops below run to a literal 8. Some come close to
// a hit: "vectorf" extends "vector", and "PPtr<Mesh>" shares its start with "PPtr<Texture2D>".
const char* const kMisses[] = {"m_LocalRotation", "Main Camera 2",  "PPtr<Mesh>",    "m_Materials",
                               "SInt128",         "m_SortingOrder", "m_CullingMask", "vectorf"};

// Recovers the entries by walking the block of back-to-back terminated strings. It relies on
// "AABB" being the first entry, on FindCommonString returning a pointer into the block, and on the
// empty string lying at the end. Stepping over "AABB" advances 5 bytes, its 4 characters and the
// terminator.
std::vector<const char*> BlockEntries()
{
    std::vector<const char*> entries;
    const char* text = FindCommonString("AABB");
    const char* empty = GetEmptyCommonString();
    for (; text < empty; text += std::strlen(text) + 1)
        entries.push_back(text);
    // The walk stops on reaching the empty string without adding it, so it is added here.
    entries.push_back(empty);
    return entries;
}

// Returns the matching entry, or null after comparing against the whole list, which makes a miss
// the most expensive case.
const char* LinearFind(const std::vector<const char*>& entries, const char* text)
{
    for (const char* entry : entries)
        if (std::strcmp(entry, text) == 0)
            return entry;
    return nullptr;
}

template <bool kHit> void FindCommonStringTable(benchmark::State& state)
{
    const char* const* texts = kHit ? kHits : kMisses;
    for (auto _ : state)
        for (int i = 0; i < 8; ++i)
            benchmark::DoNotOptimize(FindCommonString(texts[i]));
    // Counts single lookups, eight per iteration, so both benchmarks report rates in the same
    // unit.
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK_TEMPLATE(FindCommonStringTable, true)->Name("FindCommonString/hits");
BENCHMARK_TEMPLATE(FindCommonStringTable, false)->Name("FindCommonString/misses");

template <bool kHit> void LinearStrcmpScan(benchmark::State& state)
{
    // Built before the loop, so only the scan is timed.
    const std::vector<const char*> entries = BlockEntries();
    const char* const* texts = kHit ? kHits : kMisses;
    for (auto _ : state)
        for (int i = 0; i < 8; ++i)
            benchmark::DoNotOptimize(LinearFind(entries, texts[i]));
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK_TEMPLATE(LinearStrcmpScan, true)->Name("LinearStrcmpScan/hits");
BENCHMARK_TEMPLATE(LinearStrcmpScan, false)->Name("LinearStrcmpScan/misses");

// The null ends the list of component names. Transform is named first and Camera second, hence
// component index 1. The caller has to destroy the game object.
Camera& MakeCamera()
{
    GameObject& object = CreateGameObject("Camera", "Transform", "Camera", nullptr);
    object.GetTransform().SetPosition(Vector3f(1.0f, 2.0f, -10.0f));
    return *static_cast<Camera*>(&object.GetComponentAtIndex(1));
}

void WorldToClipAfterTransformChange(benchmark::State& state)
{
    Camera& camera = MakeCamera();
    // Builds the matrix once before the malloc count is read, so allocations made only on first
    // use are left out.
    camera.GetWorldToClipMatrix();
    const long before = CountedMallocs();
    for (auto _ : state)
    {
        // Without this call the loop could measure the return of a matrix that is already up to
        // date.
        camera.OnTransformChanged();
        benchmark::DoNotOptimize(camera.GetWorldToClipMatrix().GetPtr());
    }
    // kAvgIterations divides by the iteration count: 3,000 mallocs over 1,000 iterations would
    // show as 3.
    state.counters["allocations"] =
        benchmark::Counter(double(CountedMallocs() - before), benchmark::Counter::kAvgIterations);
    DestroyObjectImmediate(&camera.GetGameObject(), 0);
}
BENCHMARK(WorldToClipAfterTransformChange);

void WorldToClipInline(benchmark::State& state)
{
    Camera& camera = MakeCamera();
    const Transform& transform = camera.GetGameObject().GetTransform();
    // The lens values are read once, so the loop times only the matrix work.
    const float fov = camera.GetFov();
    const float aspect = camera.GetAspect();
    const float zNear = camera.GetNear();
    const float zFar = camera.GetFar();
    for (auto _ : state)
    {
        Matrix4x4f projection;
        projection.SetPerspective(fov, aspect, zNear, zFar);
        Matrix4x4f view;
        // Applied after the world-to-local transform, this flips z: a point at local z = 5 ends up
        // at view z = -5. The product is then projection x view, so the order of the two
        // multiplications below matters.
        view.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        view *= transform.GetWorldToLocalMatrixNoScale();
        projection *= view;
        benchmark::DoNotOptimize(projection.GetPtr());
    }
    DestroyObjectImmediate(&camera.GetGameObject(), 0);
}
BENCHMARK(WorldToClipInline);
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    // The steps depend on their order: the object model comes first, class post-initialisation
    // follows class initialisation, and the message tables are built last, once the handler exists
    // and the classes have been initialised.
    StartBenchmarkObjectModel();
    CreateMessageHandler();
    InitializeGameManagerClassIDs();
    RunModuleInitializeCallbacks(GetModuleCallbacks());
    RunClassInitCallbacks();
    RunClassPostInitCallbacks();
    BuildMessageHandlerTables();
    return true;
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);
