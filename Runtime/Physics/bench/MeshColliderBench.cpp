// A ray against a 20,000-triangle mesh collider through the kit scene against
// a brute-force ray/triangle loop over the same triangles, and the collision
// data extraction of a 65,000-vertex mesh against copying its positions and
// indices, with and without the weld of its positions.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/Geometry/VertexWeld.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Colliders/CollisionMeshData.h"
#include "Runtime/Physics/Colliders/MeshCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"

namespace
{
constexpr int kRayCount = 256;
// Set only when the setup had to make the module itself; null means one was already installed, and
// the teardown then leaves that one alone.
PhysicsModule* s_Module = nullptr;

// A rippled grid of cells x rows quads (two triangles each) facing up.
Mesh& MakeGrid(int cells, int rows)
{
    Mesh* mesh = static_cast<Mesh*>(ProduceObject(Mesh::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    // Vertices are laid down row by row along x, so the one at (x, z) has index z * (cells + 1) +
    // x; the index loop below relies on that order.
    std::vector<Vector3f> positions;
    for (int z = 0; z <= rows; ++z)
        for (int x = 0; x <= cells; ++x)
            positions.push_back(
                Vector3f(float(x), 0.3f * std::sin(0.4f * float(x)) * std::cos(0.3f * float(z)), float(z)));
    // Indices are 16-bit, so (cells + 1) * (rows + 1) must not exceed 65,536; a larger grid would
    // wrap in the casts below without an error.
    std::vector<uint16_t> indices;
    for (int z = 0; z < rows; ++z)
        for (int x = 0; x < cells; ++x)
        {
            // The quad's corners: a and b on this row, c and d on the next. With 100 cells, x = 2
            // and z = 1 give a = 103, b = 104, c = 204 and d = 205. The triangles a-c-b and b-c-d
            // wind the same way, so both face up.
            const uint16_t a = uint16_t(z * (cells + 1) + x), b = uint16_t(a + 1),
                           c = uint16_t(a + cells + 1), d = uint16_t(c + 1);
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    mesh->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
    mesh->SetSubMeshCount(1, false);
    // A grid without its triangles would still run and give meaningless times, so a failure ends
    // the program.
    if (!mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles,
                          Mesh::kIndices16Bit))
        std::abort();
    return *mesh;
}

std::vector<Ray> MakeRays()
{
    std::vector<Ray> rays;
    for (int i = 0; i < kRayCount; ++i)
    {
        const float x = std::fmod(static_cast<float>(i) * 7.117f, 100.0f);
        const float z = std::fmod(static_cast<float>(i) * 3.731f, 100.0f);
        rays.push_back(Ray(Vector3f(x, 10.0f, z), Normalize(Vector3f(0.1f, -1.0f, 0.05f))));
    }
    return rays;
}

// Ray against a triangle, either face; the distance or -1.
float RayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const Vector3f e1 = b - a, e2 = c - a;
    // The Möller-Trumbore test: it solves for the barycentric coordinates u and v and the distance
    // together, without first computing the plane of the triangle.
    const Vector3f p = Cross(ray.direction, e2);
    const float det = Dot(e1, p);
    // A determinant near zero means the ray runs parallel to the triangle or the triangle has no
    // area; leaving here keeps the division below from blowing up.
    if (std::fabs(det) < 1e-12f)
        return -1.0f;
    const float inverse = 1.0f / det;
    const Vector3f s = ray.origin - a;
    const float u = Dot(s, p) * inverse;
    if (u < 0.0f || u > 1.0f)
        return -1.0f;
    const Vector3f q = Cross(s, e1);
    const float v = Dot(ray.direction, q) * inverse;
    if (v < 0.0f || u + v > 1.0f)
        return -1.0f;
    // This is negative when the triangle lies behind the origin, so callers must test for d >= 0
    // rather than compare with -1. It is a length only because MakeRays normalizes the directions.
    return Dot(e2, q) * inverse;
}

void BM_MeshColliderRaycast_20000Triangles(benchmark::State& state)
{
    PhysicsManager* manager = static_cast<PhysicsManager*>(
        ProduceObject(PhysicsManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    SetGameManagerInSlot(kPhysicsManagerSlot, manager);
    manager->AwakeAfterLoad(0);
    Mesh& mesh = MakeGrid(100, 100);
    GameObject& gameObject = CreateGameObjectWithName("Ground");
    MeshCollider* collider =
        static_cast<MeshCollider*>(AddComponent(gameObject, MeshCollider::kClassID, nullptr));
    collider->SetSharedMesh(mesh.GetInstanceID());
    // Without a shape the rays would all miss and the loop would time an empty scene.
    if (collider->GetShape() == nullptr)
        std::abort();
    const std::vector<Ray> rays = MakeRays();
    RaycastHit hit;
    int found = 0;
    for (auto _ : state)
        for (const Ray& ray : rays)
            found += manager->Raycast(ray, hit, -1, 0, 1000.0f) ? 1 : 0;
    benchmark::DoNotOptimize(found);
    // The hits add up over all iterations, so dividing by their number gives the hits of one pass.
    // The brute-force benchmark reports the same counter, which shows whether the two agree on the
    // work done.
    state.counters["hitsPerPass"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kRayCount);
    // The object goes before the mesh its collider refers to, and the slot is emptied before the
    // manager is destroyed, so it never points at a dead manager.
    DestroyGameObjectHierarchy(gameObject);
    DestroyObjectImmediate(&mesh, 0);
    SetGameManagerInSlot(kPhysicsManagerSlot, nullptr);
    DestroyObjectImmediate(manager, 0);
}
BENCHMARK(BM_MeshColliderRaycast_20000Triangles)->Unit(benchmark::kMicrosecond);

void BM_BruteForceRayTriangle_20000Triangles(benchmark::State& state)
{
    Mesh& mesh = MakeGrid(100, 100);
    // Sized up front because GetVertices is given only a bare pointer to write through.
    std::vector<Vector3f> positions(mesh.GetVertexCount());
    mesh.GetVertices(positions.data());
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    mesh.GetIndices(0, indices);
    const std::vector<Ray> rays = MakeRays();
    int found = 0;
    for (auto _ : state)
        for (const Ray& ray : rays)
        {
            // Starting at 1000 gives the loop the same reach as the maximum distance passed to
            // Raycast in the benchmark above.
            float closest = 1000.0f;
            int closestIndex = -1;
            // Adding 2 to t, rather than subtracting from the unsigned size, keeps an empty index
            // array from wrapping round to a huge bound.
            for (size_t t = 0; t + 2 < indices.size(); t += 3)
            {
                const float d = RayTriangle(ray, positions[indices[t]], positions[indices[t + 1]],
                                            positions[indices[t + 2]]);
                // Rejects both the -1 of a miss and the negative distances of triangles behind the
                // origin. On equal distances the earlier triangle stays.
                if (d >= 0.0f && d < closest)
                {
                    closest = d;
                    closestIndex = static_cast<int>(t / 3);
                }
            }
            found += closestIndex >= 0 ? 1 : 0;
        }
    benchmark::DoNotOptimize(found);
    state.counters["hitsPerPass"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kRayCount);
    DestroyObjectImmediate(&mesh, 0);
}
BENCHMARK(BM_BruteForceRayTriangle_20000Triangles)->Unit(benchmark::kMicrosecond);

// 255 x 254 vertices: 64,770.
void BM_ExtractCollisionMeshData_65000Vertices(benchmark::State& state)
{
    // 254 x 253 cells make 128,524 triangles while the vertex count stays just under what 16-bit
    // indices can address.
    Mesh& mesh = MakeGrid(254, 253);
    // The outputs live outside the loop, so passes after the first start with arrays that have
    // already been filled once.
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<uint16_t> vertexMap(kMemTempAlloc);
    for (auto _ : state)
    {
        if (!ExtractCollisionMeshData(mesh, positions, indices, vertexMap))
            std::abort();
        benchmark::DoNotOptimize(positions.data());
    }
    state.SetItemsProcessed(state.iterations() * mesh.GetVertexCount());
    DestroyObjectImmediate(&mesh, 0);
}
BENCHMARK(BM_ExtractCollisionMeshData_65000Vertices)->Unit(benchmark::kMicrosecond);

// The floor for the extraction's time: the same mesh, only copied out. Subtracting it from the
// next benchmark gives the cost of the weld.
void BM_CopyPositionsAndIndices_65000Vertices(benchmark::State& state)
{
    Mesh& mesh = MakeGrid(254, 253);
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    for (auto _ : state)
    {
        // The elements can stay uninitialized because GetVertices overwrites them on the next
        // line.
        positions.resize_uninitialized(mesh.GetVertexCount());
        mesh.GetVertices(positions.data());
        const uint16_t* source = mesh.GetSubMeshIndices16(0);
        const uint32_t count = mesh.GetSubMesh(0).indexCount;
        indices.assign(source, source + count);
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(indices.data());
    }
    state.SetItemsProcessed(state.iterations() * mesh.GetVertexCount());
    DestroyObjectImmediate(&mesh, 0);
}
BENCHMARK(BM_CopyPositionsAndIndices_65000Vertices)->Unit(benchmark::kMicrosecond);

// The same copy, then the same weld of the positions the extraction does.
void BM_CopyAndWeld_65000Vertices(benchmark::State& state)
{
    Mesh& mesh = MakeGrid(254, 253);
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    for (auto _ : state)
    {
        // Positions and indices are copied again on each pass because the weld is handed these
        // very arrays; without the refill, later passes would weld data that was already welded.
        positions.resize_uninitialized(mesh.GetVertexCount());
        mesh.GetVertices(positions.data());
        const uint16_t* source = mesh.GetSubMeshIndices16(0);
        const uint32_t count = mesh.GetSubMesh(0).indexCount;
        indices.assign(source, source + count);
        // Made inside the loop, so its construction and release count towards the measured time.
        dynamic_array<int32_t> remap(kMemTempAlloc);
        WeldVertices(positions, indices, remap);
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(indices.data());
    }
    state.SetItemsProcessed(state.iterations() * mesh.GetVertexCount());
    DestroyObjectImmediate(&mesh, 0);
}
BENCHMARK(BM_CopyAndWeld_65000Vertices)->Unit(benchmark::kMicrosecond);

bool SetUpMeshColliderBenchmarks()
{
    // The collider class registers itself from its own unit.
    volatile ClassCallback linked = &MeshCollider::RegisterClass;
    (void)linked;
    StartBenchmarkObjectModelWithMessages();
    // A module that is already installed is kept; the teardown tells the two cases apart by
    // s_Module.
    if (GetIPhysics() == nullptr)
    {
        s_Module = new PhysicsModule();
        SetIPhysics(s_Module);
    }
    // False when no kit physics object exists, since the collider benchmark could not build its
    // shape without one.
    return GetPhysicsObject() != nullptr;
}
void TearDownMeshColliderBenchmarks()
{
    // The class cleanup runs while the module is still installed. The interface is then cleared
    // before the delete, so GetIPhysics cannot hand out a deleted module.
    RunClassCleanupCallbacks();
    if (s_Module != nullptr)
    {
        SetIPhysics(nullptr);
        delete s_Module;
    }
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpMeshColliderBenchmarks, &TearDownMeshColliderBenchmarks);
