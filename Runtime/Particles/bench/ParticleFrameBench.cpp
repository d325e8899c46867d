// The per-frame particle paths against their baselines:
// - GenerateBillboardVertices on 16,384 camera-facing particles against a
//   memcpy of the same 16,384 x 208 bytes;
// - SortParticles by distance on 10,000 particles against std::sort of the
//   float keys;
// - one frame of 200 systems of 1,000 particles through the update jobs on
//   8 workers against SimulateNow of each system in turn.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Particles/ParticleBillboards.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Testing/BenchmarkMain.h"

namespace
{
constexpr size_t kQuadParticles = 16384;
constexpr size_t kSortParticles = 10000;
constexpr int kSystems = 200;
constexpr size_t kSystemParticles = 1000;
constexpr float kStep = 0.02f;
constexpr int kWorkers = 8;

double s_Now = 100.0;
double BenchNow() { return s_Now; }
TimeManager* s_Time = nullptr;
std::vector<ParticleSystem*> s_Systems;

// Deterministic spread of values in [0, 1).
float Spread(size_t i) { return static_cast<float>((i * 2654435761u) % 10007u) / 10007.0f; }

void FillParticles(ParticleArrays& particles, size_t count)
{
    particles.Resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        particles.m_Position[i] = Vector3f(Spread(i) * 20.0f - 10.0f, Spread(i + 1) * 20.0f - 10.0f,
                                           -5.0f - Spread(i + 2) * 50.0f);
        particles.m_Velocity[i] = Vector3f(0.0f, 1.0f, 0.0f);
        particles.m_AnimatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        particles.m_Rotation[i] = Spread(i + 3) * 6.28f;
        particles.m_Size[i] = 0.5f + Spread(i + 4);
        particles.m_Color[i] = ColorRGBA32(255, 128, 64, 255);
        particles.m_RandomSeed[i] = static_cast<uint32_t>(i);
        particles.m_LifetimePercent[i] = Spread(i + 5) * 100.0f;
        particles.m_InvStartLifetime[i] = 0.2f;
    }
}

ParticleRenderData PerspectiveData(const ParticleRenderSettings& settings)
{
    ParticleRenderData data;
    Matrix4x4f cameraToWorld;
    cameraToWorld.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    InvertMatrix4x4Affine(cameraToWorld, data.m_WorldToCamera);
    data.m_MinSizePerDepth = settings.m_MinParticleSize * -2.0f;
    data.m_MaxSizePerDepth = settings.m_MaxParticleSize * -2.0f;
    return data;
}

bool SetUpBenchmarks()
{
    StartBenchmarkObjectModelWithMessages();
    TimeManager::SetRealtimeSource(&BenchNow);
    if (!IsClassRegistered(TimeManager::kClassID))
        TimeManager::RegisterClass();
    s_Time = static_cast<TimeManager*>(ProduceObject(TimeManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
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
        system->GetSettings().randomSeed = 7 + static_cast<uint32_t>(i);
        system->GetInitialModule().InitRandom(7 + static_cast<uint32_t>(i));
        system->GetEmissionModule().InitRandom(7 + static_cast<uint32_t>(i));
        MinMaxCurve& lifetime = system->GetInitialModule().startLifetime;
        lifetime.minMaxState = kMinMaxCurveScalar;
        lifetime.scalar = 5.0f;
        lifetime.RebuildOptimizedCurves();
        MinMaxCurve& rate = system->GetEmissionModule().rate;
        rate.minMaxState = kMinMaxCurveScalar;
        rate.scalar = static_cast<float>(kSystemParticles) / 5.0f;
        rate.RebuildOptimizedCurves();
        system->Play();
        for (int frame = 0; frame < 260; ++frame)
            system->SimulateNow(false, false, 0, kStep);
        s_Systems.push_back(system);
    }
    CreateJobQueue("Particle Bench Jobs", "Particle Worker", kWorkers);
    return s_Systems.back()->GetParticleCount() >= kSystemParticles - 20;
}

void TearDownBenchmarks() { DestroyJobQueue(); }

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);

// Argument 0: every particle turned its own way; 1: all alike (the start
// rotation constant and no rotation modules, the default).
void GenerateBillboards(benchmark::State& state)
{
    ParticleArrays particles;
    FillParticles(particles, kQuadParticles);
    if (state.range(0) == 1)
        for (float& rotation : particles.m_Rotation)
            rotation = 0.0f;
    ParticleRenderSettings settings;
    ParticleRenderData data = PerspectiveData(settings);
    ParticleRenderArrays* arrays = ParticleRenderArrays::Create(kQuadParticles, false);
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

void CopyQuadBytes(benchmark::State& state)
{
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
    MultiplyMatrices3x4(data.m_WorldToCamera, data.m_SystemToWorld, data.m_SystemToCamera);
    InvertMatrix4x4Affine(data.m_WorldToCamera, data.m_CameraToWorld);
    for (auto _ : state)
    {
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
        s_Now += kStep;
        s_Time->Update();
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
    }
    state.counters["workers"] = double(GetJobQueueThreadCount());
    state.SetItemsProcessed(state.iterations() * kSystems);
}
BENCHMARK(FrameThroughJobs)->UseRealTime();

void FrameSerial(benchmark::State& state)
{
    for (auto _ : state)
        for (ParticleSystem* system : s_Systems)
            system->SimulateNow(false, false, 0, kStep);
    state.SetItemsProcessed(state.iterations() * kSystems);
}
BENCHMARK(FrameSerial)->UseRealTime();
} // namespace
