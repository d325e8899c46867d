// Material::SetFloat of a declared property (in place) against
// Material::BuildProperties of the same 24-property material; and
// Material::AcquireSharedMaterialData of a clean material against one atomic
// increment (each timed with the release
// that follows it). On the recording device (renderer kind 4).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdarg>
#include <string>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
// 8 floats, 8 colours and 8 textures.
std::string TwentyFourPropertyShader()
{
    std::string properties;
    for (int i = 0; i < 8; ++i)
    {
        // For i = 3 this gives _Float3 with default 3, _Color3 in white and _Tex3 with the white
        // texture.
        const std::string n = std::to_string(i);
        properties += "_Float" + n + " (\"F\", Float) = " + n + "\n";
        properties += "_Color" + n + " (\"C\", Color) = (1, 1, 1, 1)\n";
        properties += "_Tex" + n + " (\"T\", 2D) = \"white\" {}\n";
    }
    // The pass takes its cull mode from _Float7, so the material's properties also feed render
    // state.
    return "Shader \"Bench/Material\" { Properties { " + properties +
           " } SubShader { Pass { Cull [_Float7] Program \"vp\" { SubProgram { \"v\" } } "
           "Program \"fp\" { SubProgram { \"f\" } } } } }";
}

Material& BenchMaterial()
{
    // Built on the first call and kept for the whole run. The benchmarks share this one material,
    // so values written by SetFloat remain for those that run later. Each of them calls this
    // before its loop, which keeps the construction out of the timing.
    static Material* s_Material = []
    {
        auto* shader = static_cast<Shader*>(
            AllocateInstanceID(ProduceObjectOfClass<Shader>(kMemBaseObject, kCreationModeRegister)));
        shader->SetScript(EngineString(TwentyFourPropertyShader().c_str()));
        return Material::CreateMaterial(*shader, 0);
    }();
    return *s_Material;
}

void BM_MaterialSetFloat(benchmark::State& state)
{
    Material& material = BenchMaterial();
    // Looked up once outside the loop, so the timing covers the store by ID and not the search by
    // name.
    const int32_t id = FastPropertyName::LookupOrRegister("_Float3");
    float value = 0.0f;
    for (auto _ : state)
    {
        material.SetFloat(id, value);
        // A changing value keeps the calls from storing the same number again.
        value += 1.0f;
    }
}
BENCHMARK(BM_MaterialSetFloat);

void BM_MaterialBuildProperties(benchmark::State& state)
{
    Material& material = BenchMaterial();
    for (auto _ : state)
        material.BuildProperties();
}
BENCHMARK(BM_MaterialBuildProperties);

void BM_AcquireSharedMaterialData(benchmark::State& state)
{
    Material& material = BenchMaterial();
    for (auto _ : state)
    {
        SharedMaterialData* data = material.AcquireSharedMaterialData();
        benchmark::DoNotOptimize(data);
        // Each acquire is paired with a release, so the reference count does not grow with the
        // number of iterations. Nothing changes the material between passes.
        ThreadSharedObject::ReleaseWithoutLabel(data);
    }
}
BENCHMARK(BM_AcquireSharedMaterialData);

void BM_AtomicIncrement(benchmark::State& state)
{
    // The count goes from 1 to 2 and back, so an iteration costs two atomic operations, the second
    // standing for the release.
    std::atomic<int32_t> count{1};
    for (auto _ : state)
    {
        count.fetch_add(1, std::memory_order_seq_cst);
        benchmark::DoNotOptimize(count);
        count.fetch_sub(1, std::memory_order_seq_cst);
    }
}
BENCHMARK(BM_AtomicIncrement);

int DiscardConsole(int, const char*, va_list)
{
    return 0;
}
} // namespace

namespace
{
int RunBenchmarkBody()
{
    // Log output is dropped, so console writes do not disturb the timings.
    SetConsoleCallback(DiscardConsole);
    RecordingGfxDevice* device = new RecordingGfxDevice(kGfxRendererUnsupported);
    SetGfxDevice(device);
    benchmark::RunSpecifiedBenchmarks();
    // The global device is cleared before the object is deleted, so it does not point at freed
    // memory.
    SetGfxDevice(nullptr);
    delete device;
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
