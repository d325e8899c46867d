// 1,000 lights animated per frame on "m_Intensity" through
// LightPropertyBinding::SetFloatValue, against writing the same field of each
// SharedLightData directly and against Light::SetIntensity per light:
// - unshared: every light holds the only reference to its record;
// - copy-on-write: a render job holds a reference to each record, so every
//   write copies it (the job's references are renewed outside the timing).
// The "mallocs" counter gives the heap blocks taken per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Lighting/Light/Light.h"
#include "Runtime/Lighting/Light/LightPropertyBinding.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/MallocCounter.h"

namespace
{
// The copy-on-write benchmark also uses this count to size its list of held records and to report
// its items.
constexpr int kLightCount = 1000;

bool SetUpBenchmarks()
{
    StartBenchmarkObjectModel();
    return true;
}

// The vectors run in parallel: curves[i] is bound to lights[i], which is the light component of
// objects[i]. Each benchmark builds its own scene before its timed loop, so creation and binding
// cost stay out of the measurement.
struct LightScene
{
    LightScene()
    {
        for (int i = 0; i < kLightCount; ++i)
        {
            GameObject& object = CreateGameObject("Light", "Transform", "Light", nullptr);
            objects.push_back(&object);
            Light* light = static_cast<Light*>(object.FindComponentDerivedFrom(Light::kClassID));
            lights.push_back(light);
            // The property name is resolved here, once per light. The timed loops then hand
            // SetFloatValue a ready BoundCurve and do no lookup by name.
            GenericBinding generic;
            binding.GenerateBinding("m_Intensity", false, generic);
            BoundCurve bound;
            binding.BindValue(*light, generic, bound);
            curves.push_back(bound);
        }
    }
    ~LightScene()
    {
        for (GameObject* object : objects)
            DestroyObjectImmediate(object, 0);
        GetLightManager().Clear();
    }
    LightPropertyBinding binding;
    std::vector<GameObject*> objects;
    std::vector<Light*> lights;
    std::vector<BoundCurve> curves;
};

// Cycles through seven values, from 1.0 up to 4.0 in steps of 0.5: frame 6 gives 4.0 and frame 7
// starts again at 1.0. Neighbouring frames differ, so a write never repeats the value of the frame
// before.
float FrameValue(int64_t frame)
{
    return 1.0f + static_cast<float>(frame % 7) * 0.5f;
}

// The lower bound: one store per light into the record it already has. The const_cast goes around
// the light, so neither the binding nor the setter takes part.
void BM_IntensityDirect(benchmark::State& state)
{
    LightScene scene;
    int64_t frame = 0;
    // Read after the scene is built, so the blocks taken for objects and curves are not counted.
    // kAvgIterations divides the difference by the number of frames.
    const uint64_t mallocsBefore = CountedMallocs();
    for (auto _ : state)
    {
        const float value = FrameValue(frame++);
        for (Light* light : scene.lights)
            const_cast<SharedLightData*>(light->GetSharedLightData())->m_Intensity = value;
        // Makes the compiler treat the stores as observed, so it can't drop a frame's writes
        // because the next frame overwrites them.
        benchmark::ClobberMemory();
    }
    state.counters["mallocs"] =
        benchmark::Counter(double(CountedMallocs() - mallocsBefore), benchmark::Counter::kAvgIterations);
}

// The light's own setter per light: the write and the derived values it
// recomputes.
void BM_IntensitySetIntensity(benchmark::State& state)
{
    LightScene scene;
    int64_t frame = 0;
    const uint64_t mallocsBefore = CountedMallocs();
    for (auto _ : state)
    {
        const float value = FrameValue(frame++);
        for (Light* light : scene.lights)
            light->SetIntensity(value);
        benchmark::ClobberMemory();
    }
    state.counters["mallocs"] =
        benchmark::Counter(double(CountedMallocs() - mallocsBefore), benchmark::Counter::kAvgIterations);
}

void BM_IntensityBindingUnshared(benchmark::State& state)
{
    LightScene scene;
    int64_t frame = 0;
    const uint64_t mallocsBefore = CountedMallocs();
    for (auto _ : state)
    {
        const float value = FrameValue(frame++);
        for (const BoundCurve& curve : scene.curves)
            scene.binding.SetFloatValue(curve, value);
        benchmark::ClobberMemory();
    }
    state.counters["mallocs"] =
        benchmark::Counter(double(CountedMallocs() - mallocsBefore), benchmark::Counter::kAvgIterations);
}

void BM_IntensityBindingCopyOnWrite(benchmark::State& state)
{
    LightScene scene;
    std::vector<SharedLightData*> held(kLightCount, nullptr);
    int64_t frame = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < kLightCount; ++i)
        {
            // The entry is null only before the first frame. Later it holds the record seen in the
            // frame before, whose reference must go before the pointer is overwritten.
            if (held[i] != nullptr)
                held[i]->Release(kMemVertexData);
            // The record is fetched anew each frame, because a write that copies leaves the light
            // with a different one. The extra reference makes the current record shared again, so
            // the coming write has to copy.
            held[i] = const_cast<SharedLightData*>(scene.lights[i]->GetSharedLightData());
            held[i]->AddRef();
        }
        const float value = FrameValue(frame++);
        state.ResumeTiming();
        for (const BoundCurve& curve : scene.curves)
            scene.binding.SetFloatValue(curve, value);
        benchmark::ClobberMemory();
    }
    // Gives back the references of the last frame while the scene still exists; entries stay null
    // if no frame ran.
    for (SharedLightData* data : held)
        if (data != nullptr)
            data->Release(kMemVertexData);
    state.SetItemsProcessed(state.iterations() * kLightCount);
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);

BENCHMARK(BM_IntensityDirect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IntensitySetIntensity)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IntensityBindingUnshared)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IntensityBindingCopyOnWrite)->Unit(benchmark::kMicrosecond);
