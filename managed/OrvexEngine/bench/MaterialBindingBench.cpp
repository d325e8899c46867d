// Material.SetFloat by name (the property-ID look-up through
// Shader.PropertyToID, then the set) against the same set by a cached ID.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "managed/OrvexEngine/Material.h"
#include "Testing/Scripting/ScriptingRuntimeStart.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unistd.h>

namespace
{
// A minimal shader with one float property, "_Glow". Both benchmarks set that property, so the
// name here has to match the strings they pass.
const char* const kShaderText = R"(Shader "Bench" {
    Properties { _Glow ("Glow", Float) = 0.5 }
    SubShader { Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })";

bool StartRuntime()
{
    return StartTestScriptingRuntime("material-binding-bench", {"mscorlib.dll", "OrvexEngine.dll"},
                                     "MaterialBindingBench");
}

// Borrowed from the local handle in RunBenchmarkBody, so it is valid only while the benchmarks run
// inside that function.
OrvexEngine::Material* s_Material = nullptr;

void BM_MaterialSetFloatByName(benchmark::State& state)
{
    // Made once before the timed loop, so a pass pays for the look-up by name and the set, but not
    // for building the string.
    zembla::Ref<zembla::String> name = zembla::String::FromUtf8("_Glow");
    float value = 0.0f;
    for (auto _ : state)
    {
        s_Material->SetFloat(name, value);
        // The passes write 0, 1, 2 and so on, so successive sets carry different values for as
        // long as a float can count by ones (up to 16,777,216).
        value += 1.0f;
    }
    benchmark::DoNotOptimize(s_Material->GetFloat(name));
}
BENCHMARK(BM_MaterialSetFloatByName);

void BM_MaterialSetFloatByCachedID(benchmark::State& state)
{
    // Resolved before the loop starts, which leaves only the set itself inside the timing.
    const int32_t id = OrvexEngine::Shader::PropertyToID(zembla::String::FromUtf8("_Glow"));
    float value = 0.0f;
    for (auto _ : state)
    {
        s_Material->SetFloat(id, value);
        value += 1.0f;
    }
    benchmark::DoNotOptimize(s_Material->GetFloat(id));
}
BENCHMARK(BM_MaterialSetFloatByCachedID);
} // namespace

namespace
{
int RunBenchmarkBody()
{
    StartBenchmarkObjectModelWithMessages();
    if (!StartRuntime())
        return 1;
    auto device = std::make_unique<RecordingGfxDevice>(kGfxRendererUnsupported);
    SetGfxDevice(device.get());
    auto* shader = static_cast<::Shader*>(
        AllocateInstanceID(ProduceObjectOfClass<::Shader>(kMemBaseObject, kCreationModeRegister)));
    shader->SetScript(EngineString(kShaderText));
    zembla::Ref<OrvexEngine::Shader> shaderHandle = zembla::New<OrvexEngine::Shader>();
    // The new handle is tied to the native shader by hand, and this has to come before the
    // Material constructor takes the handle.
    ScriptingObjectSetCachedPtr(FromManagedObject(shaderHandle.Get()), shader);
    zembla::Ref<OrvexEngine::Material> material = zembla::New<OrvexEngine::Material>(shaderHandle.Get());
    s_Material = material.Get();

    benchmark::RunSpecifiedBenchmarks();
    s_Material = nullptr;
    ShutdownScriptingRuntime();
    // The global pointer is cleared before the unique_ptr frees the device on return, and after
    // the runtime has shut down.
    SetGfxDevice(nullptr);
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
