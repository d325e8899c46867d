// The per-frame particle paths against their baselines:
// - GenerateBillboardVertices on 16,384 camera-facing particles: each turned
//   its own way against a plain loop that takes each particle's sine and
//   cosine and does the same sums (size limits, world centre, camera axes,
//   bent normals; no sheet) to write the same four 52-byte vertices; all
//   alike against a memcpy of the same 16,384 x 208 bytes;
// - SortParticles by distance on 10,000 particles against std::sort of the
//   float keys;
// - one frame of 200 systems of 1,000 particles through the update jobs on
//   8 workers against SimulateNow of each system in turn;
// - 100,000 area picks in the 10,000-triangle table of a mesh shape against
//   a linear walk of the same table;
// - WriteMeshParticles for 70 particles of a 500-vertex mesh against a
//   memcpy of the same output bytes;
// - one camera's particle geometry (4 mesh renderers, 16 quad renderers)
//   through the geometry jobs on the workers against the same geometry
//   written renderer by renderer on one thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/tests/MemoryGfxDevice.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Particles/Modules/ShapeModule.h"
#include "Runtime/Particles/ParticleBillboards.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/ParticleMeshGeometry.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"

namespace
{
// Each particle becomes four vertices, so the billboard benchmarks write 65,536 vertices, or
// 16,384 x 208 = 3,407,872 bytes, in each iteration.
constexpr size_t kQuadParticles = 16384;
constexpr size_t kSortParticles = 10000;
constexpr int kSystems = 200;
constexpr size_t kSystemParticles = 1000;
// Seconds per simulated frame. The set-up, the job frame and the serial frame share it, so both
// frame benchmarks advance the systems by the same amount.
constexpr float kStep = 0.02f;
constexpr int kWorkers = 8;

// The time the time manager reads through BenchNow. It stands still until FrameThroughJobs moves
// it, so the simulated step does not depend on how long an iteration really takes.
double s_Now = 100.0;
double BenchNow()
{
    return s_Now;
}
TimeManager* s_Time = nullptr;
// Filled once by the set-up and then stepped by both frame benchmarks, which go on from whatever
// state the last one left.
std::vector<ParticleSystem*> s_Systems;

// Deterministic spread of values in [0, 1).
float Spread(size_t i)
{
    // The product is taken in size_t, and 10007 is prime, so with a 64-bit size_t any 10,007
    // consecutive indices give distinct values before the sequence repeats. Spread(0) is 0; for 1,
    // 2654435761 % 10007 = 8962, which gives about 0.896.
    return static_cast<float>((i * 2654435761u) % 10007u) / 10007.0f;
}

// Gives every particle a value that depends on its index alone, so benchmarks that fill the same
// count work on the same input. Neighbouring fields read Spread at shifted indices, so that they
// do not all rise and fall together.
void FillParticles(ParticleArrays& particles, size_t count)
{
    particles.Resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        // x and y lie in [-10, 10) and z in (-55, -5]; a spread of 0.5 puts z at -30. Up to 10,007
        // particles get distinct depths, so the 10,000 of the sort benchmark have no ties in z.
        particles.m_Position[i] =
            Vector3f(Spread(i) * 20.0f - 10.0f, Spread(i + 1) * 20.0f - 10.0f, -5.0f - Spread(i + 2) * 50.0f);
        particles.m_Velocity[i] = Vector3f(0.0f, 1.0f, 0.0f);
        particles.m_AnimatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        particles.m_Rotation[i] = Spread(i + 3) * 6.28f;
        particles.m_Size[i] = 0.5f + Spread(i + 4);
        particles.m_Color[i] = ColorRGBA32(255, 128, 64, 255);
        particles.m_RandomSeed[i] = static_cast<uint32_t>(i);
        // A percentage from 0 up to 100, not a fraction. The inverse lifetime below it is that of
        // a five-second particle, 1 / 5 = 0.2.
        particles.m_LifetimePercent[i] = Spread(i + 5) * 100.0f;
        particles.m_InvStartLifetime[i] = 0.2f;
    }
}

// Fills only the camera matrix and the two size limits per unit of depth. The remaining matrices
// are left to CompleteRenderData, or to the caller where that is not called, as in SortByDistance.
ParticleRenderData PerspectiveData(const ParticleRenderSettings& settings)
{
    ParticleRenderData data;
    Matrix4x4f cameraToWorld;
    cameraToWorld.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    InvertMatrix4x4Affine(cameraToWorld, data.m_WorldToCamera);
    // Depth is negative in front of the camera, so the negative factor makes the limit positive
    // there. A minimum size of 0.01 gives -0.02 per unit, and at depth -10 a limit of 0.2.
    data.m_MinSizePerDepth = settings.m_MinParticleSize * -2.0f;
    data.m_MaxSizePerDepth = settings.m_MaxParticleSize * -2.0f;
    return data;
}

// Builds the state the frame benchmarks share: the object model, a time manager on the bench
// clock, and 200 systems already at their steady particle count. Returns false when a system
// cannot be added or the last one holds too few particles.
bool SetUpBenchmarks()
{
    StartBenchmarkObjectModelWithMessages();
    // Set before the manager is reset and updated, so that its first reading already comes from
    // the bench clock.
    TimeManager::SetRealtimeSource(&BenchNow);
    if (!IsClassRegistered(TimeManager::kClassID))
        TimeManager::RegisterClass();
    s_Time = static_cast<TimeManager*>(
        ProduceObject(TimeManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    s_Time->Reset();
    s_Time->ResetTime();
    s_Time->Update();
    SetGameManagerInSlot(kTimeManagerSlot, s_Time);
    for (int i = 0; i < kSystems; ++i)
    {
        GameObject& object = CreateGameObject("Particles", "Transform", nullptr);
        EngineString error;
        auto* system = static_cast<ParticleSystem*>(AddComponent(object, ParticleSystem::kClassID, &error));
        if (system == nullptr)
            return false;
        // The seed differs from system to system but is the same in every run, so the systems do
        // not move in step and the work stays repeatable.
        system->GetSettings().randomSeed = 7 + static_cast<uint32_t>(i);
        system->GetInitialModule().InitRandom(7 + static_cast<uint32_t>(i));
        system->GetEmissionModule().InitRandom(7 + static_cast<uint32_t>(i));
        MinMaxCurve& lifetime = system->GetInitialModule().startLifetime;
        lifetime.minMaxState = kMinMaxCurveScalar;
        lifetime.scalar = 5.0f;
        lifetime.RebuildOptimizedCurves();
        MinMaxCurve& rate = system->GetEmissionModule().rate;
        rate.minMaxState = kMinMaxCurveScalar;
        // 1,000 / 5 = 200 particles a second, or 4 in each step of 0.02 s. With a lifetime of 5 s
        // the count settles near 200 x 5 = 1,000.
        rate.scalar = static_cast<float>(kSystemParticles) / 5.0f;
        rate.RebuildOptimizedCurves();
        system->Play();
        // 260 steps of 0.02 s are 5.2 s, just over one lifetime, so particles are dying as fast as
        // they are born before anything is timed. With fewer than 250 steps the count would still
        // be climbing during the benchmarks.
        for (int frame = 0; frame < 260; ++frame)
            system->SimulateNow(false, false, 0, kStep);
        s_Systems.push_back(system);
    }
    // Created after the warm-up, so the steps above run before these workers exist.
    CreateJobQueue("Particle Bench Jobs", "Particle Worker", kWorkers);
    // Looks at the last system only, as all have the same rate and lifetime. The 20 particles of
    // slack are what five steps emit, so a count of 980 passes.
    return s_Systems.back()->GetParticleCount() >= kSystemParticles - 20;
}

void TearDownBenchmarks()
{
    DestroyJobQueue();
}

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);

// Argument 0: every particle turned its own way; 1: all alike (the start
// rotation constant and no rotation modules, the default).
void GenerateBillboards(benchmark::State& state)
{
    ParticleArrays particles;
    FillParticles(particles, kQuadParticles);
    // Done before CompleteRenderData is given the particles, so the render values and the vertex
    // writer see the same angles.
    if (state.range(0) == 1)
        for (float& rotation : particles.m_Rotation)
            rotation = 0.0f;
    ParticleRenderSettings settings;
    ParticleRenderData data = PerspectiveData(settings);
    ParticleRenderArrays* arrays = ParticleRenderArrays::Create(kQuadParticles, false);
    // Kept out of the timed loop: it fills the sizes, colours and matrices that the vertex writer
    // only reads, so the loop measures the writing of vertices alone.
    CompleteRenderData(ParticleRenderModules(), *arrays, particles, data, settings);
    std::vector<ParticleVertex> out(4 * kQuadParticles);
    for (auto _ : state)
    {
        GenerateBillboardVertices(data, settings, particles, *arrays, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    ParticleRenderArrays::Destroy(arrays);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kQuadParticles));
}
BENCHMARK(GenerateBillboards)->Arg(0)->Arg(1);

// The turned quads' work written as one plain loop over the inputs the
// product reads after CompleteRenderData: per particle a sine and a cosine,
// the half size held between the size limits at the particle's depth, the
// centre taken from system to world space, the two turned corner directions
// on the camera's axes (the other two are their negatives), the normals bent
// towards the corners, and the four vertices written whole. The vertices
// written are checked against the product's once.
void PlainTurnedQuadLoop(benchmark::State& state)
{
    ParticleArrays particles;
    FillParticles(particles, kQuadParticles);
    ParticleRenderSettings settings;
    ParticleRenderData data = PerspectiveData(settings);
    ParticleRenderArrays* arrays = ParticleRenderArrays::Create(kQuadParticles, false);
    CompleteRenderData(ParticleRenderModules(), *arrays, particles, data, settings);
    const Matrix4x4f& toWorld = data.m_SystemToWorld;
    const Matrix4x4f& toCamera = data.m_SystemToCamera;
    const Matrix4x4f& toWorldFromCamera = data.m_CameraToWorld;
    const Vector3f& scale = data.m_EmitterScale;
    // Columns 0 and 1 of camera-to-world are the camera's right and up axes in world space. They
    // are the same for all particles, so they are scaled once here and the loop only multiplies
    // them by each corner's two factors.
    const Vector3f right(toWorldFromCamera.Get(0, 0) * scale.x, toWorldFromCamera.Get(1, 0) * scale.z,
                         toWorldFromCamera.Get(2, 0) * scale.y);
    const Vector3f up(toWorldFromCamera.Get(0, 1) * scale.x, toWorldFromCamera.Get(1, 1) * scale.z,
                      toWorldFromCamera.Get(2, 1) * scale.y);
    // The third row alone yields a particle's depth in camera space, with no need to work out its
    // camera x and y.
    const Vector4f depthRow = toCamera.GetRow(2);
    const float minPerDepth = data.m_MinSizePerDepth, minConstant = data.m_MinSizeConstant;
    const float maxPerDepth = data.m_MaxSizePerDepth, maxConstant = data.m_MaxSizeConstant;
    const Vector3f base = data.m_NormalBase;
    const float bend = data.m_NormalBend;
    // In the order of the offsets in the loop. For an unturned particle (sine 0, cosine 1) k0 is
    // up-left, k1 up-right, -k0 down-right and -k1 down-left, so v = 1 belongs to the upper edge.
    constexpr float kUVs[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    std::vector<ParticleVertex> out(4 * kQuadParticles);
    for (auto _ : state)
    {
        ParticleVertex* vertex = out.data();
        for (size_t i = 0; i < kQuadParticles; ++i)
        {
            const Vector3f& p = particles.m_Position[i];
            const float sn = std::sin(particles.m_Rotation[i]);
            const float cs = std::cos(particles.m_Rotation[i]);
            const float z = depthRow.x * p.x + depthRow.y * p.y + depthRow.z * p.z + depthRow.w;
            const float lo = minPerDepth * z + minConstant;
            const float hi = maxPerDepth * z + maxConstant;
            // A negative lower limit, as for a particle behind a perspective camera, gives half
            // size 0 and collapses the quad to its centre. Otherwise the size is raised to the
            // limit before halving: size 0.1 with limit 0.2 gives 0.1.
            float h = lo >= 0.0f ? std::max(lo, arrays->m_Sizes[i]) * 0.5f : 0.0f;
            // Applied after the lower limit, so the upper one wins if they cross. A negative value
            // means no upper limit at this depth.
            if (hi >= 0.0f)
                h = std::min(h, hi * 0.5f);
            const Vector3f centre = toWorld.MultiplyPoint3(p);
            // With a sine of 1 and a cosine of 0 this is right * h + up * h, so the up-left corner
            // moves to the up-right: positive angles turn the quad clockwise as the camera sees
            // it.
            const Vector3f k0 = right * (-h * cs + h * sn) + up * (h * sn + h * cs);
            const Vector3f k1 = right * (h * cs + h * sn) + up * (-h * sn + h * cs);
            const Vector3f offsets[4] = {k0, k1, -k0, -k1};
            const ColorRGBA32 color = arrays->m_Colors[i];
            for (int corner = 0; corner < 4; ++corner, ++vertex)
            {
                vertex->position = centre + offsets[corner];
                // The bent normal is left at the length the sum gives it; with a bend of 0 all
                // four corners keep the base normal.
                vertex->normal = base + offsets[corner] * bend;
                vertex->color = color;
                vertex->uv[0] = vertex->nextUV[0] = kUVs[corner][0];
                vertex->uv[1] = vertex->nextUV[1] = kUVs[corner][1];
                // There is no sheet, so the second texcoord repeats the first and its last two
                // floats are 0. They are still stored, so that all 52 bytes are written: 12 + 12 +
                // 4 + 8 + 16.
                vertex->nextUV[2] = vertex->nextUV[3] = 0.0f;
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Compares the last iteration's vertices outside the timed loop. The tolerance is on squared
    // length, so 1e-8 allows a difference of 1e-4 in position or normal. A mismatch marks the run
    // as an error, since the two timings would no longer be for the same work.
    std::vector<ParticleVertex> product(4 * kQuadParticles);
    GenerateBillboardVertices(data, settings, particles, *arrays, product.data());
    for (size_t v = 0; v < out.size(); ++v)
        if (SqrMagnitude(out[v].position - product[v].position) > 1e-8f ||
            SqrMagnitude(out[v].normal - product[v].normal) > 1e-8f)
        {
            state.SkipWithError("the plain loop's vertices differ from the product's");
            break;
        }
    ParticleRenderArrays::Destroy(arrays);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kQuadParticles));
}
BENCHMARK(PlainTurnedQuadLoop);

void CopyQuadBytes(benchmark::State& state)
{
    // Filling both buffers touches their memory before timing starts, so the first copy does not
    // pay for mapping the pages.
    std::vector<unsigned char> from(kQuadParticles * kParticleQuadBytes, 1);
    std::vector<unsigned char> to(kQuadParticles * kParticleQuadBytes, 0);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kQuadParticles));
}
BENCHMARK(CopyQuadBytes);

void SortByDistance(benchmark::State& state)
{
    ParticleArrays source;
    FillParticles(source, kSortParticles);
    ParticleArrays particles;
    ParticleRenderSettings settings;
    ParticleRenderData data = PerspectiveData(settings);
    // CompleteRenderData is not called here, so the two matrices that follow from the camera and
    // the system are worked out by hand before the sort gets the data.
    MultiplyMatrices3x4(data.m_WorldToCamera, data.m_SystemToWorld, data.m_SystemToCamera);
    InvertMatrix4x4Affine(data.m_WorldToCamera, data.m_CameraToWorld);
    for (auto _ : state)
    {
        // The sort reorders the particles in place. Without a new unsorted copy each time, every
        // iteration after the first would sort data already in order. The copy is made while the
        // clock is stopped.
        state.PauseTiming();
        particles.Resize(0);
        particles.Resize(kSortParticles);
        particles.AppendFrom(source, 0, false, false);
        state.ResumeTiming();
        SortParticles(data, particles, kSortByDistance);
        benchmark::DoNotOptimize(particles.m_Position.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSortParticles));
}
BENCHMARK(SortByDistance);

void StdSortOfKeys(benchmark::State& state)
{
    std::vector<float> source(kSortParticles);
    // The same z values FillParticles gives, in the same order. Only bare floats are moved here;
    // no particle data follows the keys.
    for (size_t i = 0; i < kSortParticles; ++i)
        source[i] = -5.0f - Spread(i + 2) * 50.0f;
    std::vector<float> keys;
    for (auto _ : state)
    {
        state.PauseTiming();
        keys = source;
        state.ResumeTiming();
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSortParticles));
}
BENCHMARK(StdSortOfKeys);

void FrameThroughJobs(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The clock has to move before the manager's update, which is where the frame's time step
        // comes from. If it stood still, the systems would get no time to simulate.
        s_Now += kStep;
        s_Time->Update();
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
    }
    // Asks the queue for its thread count instead of repeating kWorkers, so the report shows what
    // the run really had.
    state.counters["workers"] = double(GetJobQueueThreadCount());
    state.SetItemsProcessed(state.iterations() * kSystems);
}
// Wall-clock time, because the work is done on the workers and the calling thread's CPU time would
// leave it out. FrameSerial uses it too, so that the two can be compared.
BENCHMARK(FrameThroughJobs)->UseRealTime();

void FrameSerial(benchmark::State& state)
{
    for (auto _ : state)
        for (ParticleSystem* system : s_Systems)
            system->SimulateNow(false, false, 0, kStep);
    // Items are systems, not particles, as in FrameThroughJobs: 200 per iteration.
    state.SetItemsProcessed(state.iterations() * kSystems);
}
BENCHMARK(FrameSerial)->UseRealTime();

// Three vertices per triangle make 30,000, whose largest index, 29,999, fits the 16-bit indices.
// More than 21,845 triangles would not fit.
constexpr int kTableTriangles = 10000;
constexpr int kPicks = 100000;

// Makes a registered mesh with one submesh of triangles. The registration gives it the instance ID
// by which a shape can refer to it. The benchmarks keep the mesh until the process ends, so
// callers do not free it.
Mesh& MakeBenchMesh(const std::vector<Vector3f>& positions, const std::vector<uint16_t>& indices)
{
    Mesh* mesh = static_cast<Mesh*>(ProduceObject(Mesh::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    mesh->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
    mesh->SetSubMeshCount(1, false);
    mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles,
                     Mesh::kIndices16Bit);
    return *mesh;
}

// A triangle-placement mesh shape over 10,000 triangles of spread areas.
ShapeModule& TableShape()
{
    // Built on the first call and kept, since the library may run a benchmark function several
    // times while it looks for an iteration count. Both pick benchmarks thus search the same
    // table.
    static ShapeModule* shape = []
    {
        std::vector<Vector3f> positions;
        std::vector<uint16_t> indices;
        for (int t = 0; t < kTableTriangles; ++t)
        {
            // Legs of w and 1 give an area of w / 2, between 0.05 and 0.55. Triangle 0 has w = 0.1
            // and area 0.05; triangle 1 has w near 0.996 and area near 0.498.
            const float w = 0.1f + Spread(static_cast<size_t>(t));
            positions.push_back(Vector3f(0.0f, 0.0f, static_cast<float>(t)));
            positions.push_back(Vector3f(w, 0.0f, static_cast<float>(t)));
            positions.push_back(Vector3f(0.0f, 1.0f, static_cast<float>(t)));
            for (int c = 0; c < 3; ++c)
                indices.push_back(static_cast<uint16_t>(3 * t + c));
        }
        Mesh& mesh = MakeBenchMesh(positions, indices);
        auto* module = new ShapeModule();
        module->type = ShapeModule::kMesh;
        module->placementMode = 2;
        module->m_Mesh = PPtr<Mesh>(mesh.GetInstanceID());
        // Comes last, once the type, the placement and the mesh are set, because the benchmarks
        // read the triangle table and its total area straight afterwards.
        module->Awake(nullptr, ParticlePlaybackSettings());
        return module;
    }();
    return *shape;
}

// Targets lie in [0, total) and are the same on each call, so both searches get the same picks in
// the same order. The 100,000 picks go through 10,007 distinct values, about ten times each.
std::vector<float> PickTargets(float total)
{
    std::vector<float> targets(kPicks);
    for (int i = 0; i < kPicks; ++i)
        targets[static_cast<size_t>(i)] = Spread(static_cast<size_t>(i) + 17) * total;
    return targets;
}

void PickTriangleByArea(benchmark::State& state)
{
    const ShapeModule& shape = TableShape();
    const std::vector<float> targets = PickTargets(shape.GetTotalArea());
    for (auto _ : state)
    {
        // The indices are summed and the sum handed to DoNotOptimize, so that the compiler cannot
        // drop the searches.
        size_t sum = 0;
        for (float a : targets)
            sum += shape.FindTriangleByArea(a);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPicks);
}
BENCHMARK(PickTriangleByArea);

void PickTriangleByLinearScan(benchmark::State& state)
{
    const ShapeModule& shape = TableShape();
    const dynamic_array<MeshTriangle>& table = shape.GetTriangles();
    const std::vector<float> targets = PickTargets(shape.GetTotalArea());
    for (auto _ : state)
    {
        size_t sum = 0;
        for (float a : targets)
        {
            // Takes the first triangle whose running area reaches the target. With areas 0.05 and
            // 0.498 a target of 0.3 passes over 0.05 and stops at 0.548, index 1. On average about
            // half the table, some 5,000 entries, is walked per pick.
            float running = 0.0f;
            // Stays 0 if rounding leaves the full sum just below the target.
            size_t found = 0;
            for (size_t t = 0; t < table.size(); ++t)
            {
                running += table[t].area;
                if (running >= a)
                {
                    found = t;
                    break;
                }
            }
            sum += found;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPicks);
}
BENCHMARK(PickTriangleByLinearScan);

// 70 copies of 500 vertices are 35,000 vertices, still within the reach of 16-bit indices.
constexpr size_t kMeshParticles = 70;

// A mesh renderer of one 500-vertex mesh with normals and texcoords, its
// plan for 70 particles, and the render values of those particles.
struct MeshParticleBench
{
    ParticleArrays particles;
    ParticleRenderArrays* arrays = nullptr;
    MeshParticleBatchTable table;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;

    // The order matters: the mesh needs its normals and texcoords before the renderer caches it,
    // the batch plan is made from that renderer and the particles, and the output buffers are
    // sized from the plan.
    MeshParticleBench()
    {
        std::vector<Vector3f> positions(500);
        std::vector<Vector3f> normals(500, Vector3f(0.0f, 0.0f, 1.0f));
        std::vector<float> uv(1000, 0.5f);
        std::vector<uint16_t> triangles;
        for (size_t v = 0; v < 500; ++v)
            positions[v] = Vector3f(Spread(v), Spread(v + 1), Spread(v + 2));
        // A fan around vertex 0: v runs from 1 to 498, giving 498 triangles and 1,494 indices per
        // particle.
        for (uint16_t v = 1; v + 1 < 500; ++v)
            triangles.insert(triangles.end(), {0, v, static_cast<uint16_t>(v + 1)});
        Mesh& mesh = MakeBenchMesh(positions, triangles);
        mesh.SetNormals(normals.data(), 500);
        mesh.SetUv(0, uv.data(), 2, 500);
        GameObject& object = CreateGameObject("Meshes", "Transform", nullptr);
        EngineString error;
        AddComponent(object, ParticleSystem::kClassID, &error);
        // Only the particle system was added to the object; its renderer came with it and is
        // looked up here.
        auto* renderer = static_cast<ParticleSystemRenderer*>(
            object.FindComponentByExactClassID(ParticleSystemRenderer::kClassID));
        renderer->SetRenderMode(ParticleSystemRenderer::RenderModeMesh);
        renderer->m_Meshes[0] = &mesh;
        renderer->CacheMeshes();
        FillParticles(particles, kMeshParticles);
        arrays = ParticleRenderArrays::Create(kMeshParticles, false);
        // Stands in for CompleteRenderData, which is not called here: without modules, colour and
        // size are the particle's own.
        for (size_t i = 0; i < kMeshParticles; ++i)
        {
            arrays->m_Colors[i] = particles.m_Color[i];
            arrays->m_Sizes[i] = particles.m_Size[i];
        }
        PrepareMeshBatches(*renderer, table, particles);
        vertices.resize(static_cast<size_t>(VertexCount()) * table.m_VertexStride);
        indices.resize(static_cast<size_t>(table.m_BatchEndIndex[table.m_BatchCount - 1]));
    }
    // Batch ends are running totals, so the last one is the vertex count of the whole plan. The
    // plan must hold at least one batch, or the index would be -1.
    int32_t VertexCount() const { return table.m_BatchEndVertex[table.m_BatchCount - 1]; }
};

MeshParticleBench& MeshBench()
{
    // Shared by the writing and the copying benchmark and kept until the process ends. Both
    // overwrite the same output buffers in full, so the order in which they run does not matter.
    static MeshParticleBench* bench = new MeshParticleBench();
    return *bench;
}

void WriteMeshParticles70(benchmark::State& state)
{
    MeshParticleBench& b = MeshBench();
    ParticleRenderData data;
    ParticleRenderSettings settings;
    for (auto _ : state)
    {
        WriteMeshParticles(data, settings, b.particles, *b.arrays, b.table, b.vertices.data(),
                           b.VertexCount(), b.indices.data(), static_cast<int32_t>(b.indices.size()));
        benchmark::DoNotOptimize(b.vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kMeshParticles));
}
BENCHMARK(WriteMeshParticles70);

void CopyMeshParticleBytes(benchmark::State& state)
{
    MeshParticleBench& b = MeshBench();
    // Sized from the plan's own buffers, so the copy moves exactly as many vertex and index bytes
    // as WriteMeshParticles70 is given to fill.
    const std::vector<uint8_t> fromVertices(b.vertices.size(), 1);
    const std::vector<uint16_t> fromIndices(b.indices.size(), 1);
    for (auto _ : state)
    {
        std::memcpy(b.vertices.data(), fromVertices.data(), b.vertices.size());
        std::memcpy(b.indices.data(), fromIndices.data(), b.indices.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(b.vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kMeshParticles));
}
BENCHMARK(CopyMeshParticleBytes);

constexpr int kCameraMeshRenderers = 4;
constexpr int kCameraQuadRenderers = 16;
constexpr size_t kCameraMeshParticles = 500;
constexpr size_t kCameraQuadParticles = 2000;

// A fixed screen size, so the camera's view, and the particle sizes that depend on it, are the
// same on every machine.
class BenchScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 640; }
    int GetHeight() const override { return 480; }
};

// One camera's particle renderers: 4 mesh renderers of 500 particles of a
// 24-vertex cube with normals and 16 quad renderers of 2,000 particles, all
// sorted by distance, paused (the frame benchmarks do not step them), on a
// device whose buffers are memory.
struct CameraGeometryBench
{
    // Handed to the engine by address, so it has to outlive all drawing. It does, because
    // CameraBench never deletes the object that holds it.
    MemoryGfxDevice device;
    Camera* camera = nullptr;
    std::vector<BaseRenderer*> renderers;
    std::vector<ParticleSystem*> systems;

    CameraGeometryBench()
    {
        // Screen, caps and device are in place before the camera and the renderers are created.
        SetScreenManager(new BenchScreen());
        GetGraphicsCaps().SetDefaults();
        SetGfxDevice(&device);
        GameObject& cameraObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        // Turned to look down -z, at the particles (in front of it, they sort by distinct keys).
        cameraObject.GetTransform().SetRotation(
            AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 3.14159265f));
        camera = static_cast<Camera*>(cameraObject.FindComponentByExactClassID(Camera::kClassID));
        camera->SetNear(0.5f);
        std::vector<Vector3f> positions;
        std::vector<Vector3f> normals;
        std::vector<uint16_t> triangles;
        for (int face = 0; face < 6; ++face)
        {
            // The face number gives the axis by its half and the sign by its parity: face 3 is
            // axis 1, negative, so the normal is (0, -1, 0).
            Vector3f normal(0.0f, 0.0f, 0.0f);
            (&normal.x)[face / 2] = face % 2 == 0 ? 1.0f : -1.0f;
            // Faces share no vertices, so each keeps its own normal: 24 vertices and 36 indices in
            // all. Face 2 starts at vertex 8 and gets the triangles 8, 9, 10 and 8, 10, 11.
            const uint16_t first = static_cast<uint16_t>(positions.size());
            for (int corner = 0; corner < 4; ++corner)
            {
                positions.push_back(normal * 0.5f + Vector3f(Spread(size_t(face * 4 + corner)), 0.1f, 0.2f));
                normals.push_back(normal);
            }
            triangles.insert(triangles.end(),
                             {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2),
                              first, static_cast<uint16_t>(first + 2), static_cast<uint16_t>(first + 3)});
        }
        Mesh& cube = MakeBenchMesh(positions, triangles);
        cube.SetNormals(normals.data(), static_cast<uint32_t>(normals.size()));
        for (int i = 0; i < kCameraMeshRenderers + kCameraQuadRenderers; ++i)
        {
            const bool meshes = i < kCameraMeshRenderers;
            GameObject& object = CreateGameObject("Drawn", "Transform", nullptr);
            EngineString error;
            auto* system =
                static_cast<ParticleSystem*>(AddComponent(object, ParticleSystem::kClassID, &error));
            system->Pause();
            // Writes straight into the system's storage, so the count is exact and does not depend
            // on emission.
            FillParticles(system->GetParticles(), meshes ? kCameraMeshParticles : kCameraQuadParticles);
            system->PrepareForUpdate(0.0f, false);
            ParticleSystemRenderer& renderer = *system->GetRenderer();
            renderer.m_SortMode = kSortByDistance;
            if (meshes)
            {
                renderer.SetRenderMode(ParticleSystemRenderer::RenderModeMesh);
                renderer.m_Meshes[0] = &cube;
                renderer.CacheMeshes();
            }
            // The two lists run in parallel: entry i of each belongs to the same object, which
            // CameraGeometrySerial relies on when it pairs them.
            renderers.push_back(&renderer);
            systems.push_back(system);
        }
    }
};

CameraGeometryBench& CameraBench()
{
    static CameraGeometryBench* bench = new CameraGeometryBench();
    return *bench;
}

// 4 x 500 + 16 x 2,000 = 34,000, the item count of both camera benchmarks, so their rates compare
// directly.
size_t CameraParticles()
{
    return kCameraMeshRenderers * kCameraMeshParticles + kCameraQuadRenderers * kCameraQuadParticles;
}

// The camera-render step of the product: the mesh renderers' jobs and the
// quad renderers' jobs on the workers, each frame's chunks anew.
void CameraGeometryThroughJobs(benchmark::State& state)
{
    CameraGeometryBench& b = CameraBench();
    for (auto _ : state)
    {
        // Opens a new dynamic buffer frame before any geometry is written, so an iteration does
        // not write on behind the chunks of the one before.
        b.device.DynamicVBOEndFrame(static_cast<uint16_t>(AdvanceDynamicVBOFrame()));
        PrepareParticleGeometry(b.renderers.data(), b.renderers.size(), *b.camera);
        // Drops what the device has recorded, so that the record does not grow with the number of
        // iterations.
        b.device.ClearCalls();
    }
    state.counters["workers"] = double(GetJobQueueThreadCount());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(CameraParticles()));
}
BENCHMARK(CameraGeometryThroughJobs)->UseRealTime();

// The same geometry written renderer by renderer on the calling thread: the
// render values, the sort, and the quads or the mesh copies into memory.
void CameraGeometrySerial(benchmark::State& state)
{
    CameraGeometryBench& b = CameraBench();
    // The camera does not move between iterations, so its view width is taken once.
    const float viewWidth = CalculateParticleViewWidth(*b.camera);
    // Kept across renderers and iterations: a vector holds on to its capacity when it shrinks, so
    // after the first pass resizing no longer allocates.
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    for (auto _ : state)
    {
        for (size_t i = 0; i < b.systems.size(); ++i)
        {
            ParticleSystem& system = *b.systems[i];
            const ParticleSystemRenderer& renderer =
                static_cast<ParticleSystemRenderer&>(static_cast<Renderer&>(*b.renderers[i]));
            const ParticleRenderSettings settings = ParticleRenderSettings::From(renderer);
            ParticleRenderData data;
            // The camera and system values have to be in the data before CompleteRenderData, which
            // works from them and fills the arrays that both writers below read.
            SetupRenderData(settings, system, *b.camera, data, viewWidth);
            ParticleRenderArrays* arrays = ParticleRenderArrays::Create(system.GetParticleCount(), false);
            CompleteRenderData(ParticleRenderModules::From(system), *arrays, system.GetParticles(), data,
                               settings);
            if (renderer.GetRenderMode() == ParticleSystemRenderer::RenderModeMesh)
            {
                MeshParticleBatchTable table;
                PrepareMeshBatches(renderer, table, system.GetParticles());
                const int32_t vertexCount = table.m_BatchEndVertex[table.m_BatchCount - 1];
                const int32_t indexCount = table.m_BatchEndIndex[table.m_BatchCount - 1];
                vertices.resize(static_cast<size_t>(vertexCount) * table.m_VertexStride);
                indices.resize(static_cast<size_t>(indexCount));
                WriteMeshParticles(data, settings, system.GetParticles(), *arrays, table, vertices.data(),
                                   vertexCount, indices.data(), indexCount);
                // The plan is made anew for each renderer and iteration, so it is released as soon
                // as its vertices and indices are written.
                ReleaseMeshBatches(table);
            }
            else
            {
                // Sized in bytes: 2,000 particles x 208 = 416,000, seen by the writer as four
                // 52-byte vertices per particle.
                vertices.resize(system.GetParticleCount() * kParticleQuadBytes);
                GenerateBillboardVertices(data, settings, system.GetParticles(), *arrays,
                                          reinterpret_cast<ParticleVertex*>(vertices.data()));
            }
            // Freed only after either branch has finished, since the mesh writer and the billboard
            // writer both read sizes and colours from it.
            ParticleRenderArrays::Destroy(arrays);
            benchmark::DoNotOptimize(vertices.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(CameraParticles()));
}
BENCHMARK(CameraGeometrySerial)->UseRealTime();
} // namespace
