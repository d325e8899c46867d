// Variant selection from the per-keyword-set cache against the uncached best
// match over 64 variants, and applying one pass with 8 state properties on the
// recording device (with the heap allocations per application).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgram.h"
#include "Runtime/Gfx/Keywords/ShaderKeywords.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Runtime/ShaderProgram.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/MallocCounter.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
using namespace Tintforge;

// A device that records nothing and compiles nothing, so the pass's own
// cost is what is measured.
class QuietDevice : public RecordingGfxDevice
{
public:
    QuietDevice() : RecordingGfxDevice(kGfxRendererUnsupported) {}
    void SetBlendState(const DeviceBlendState*) override {}
    void SetRasterState(const DeviceRasterState*) override {}
    void SetDepthState(const DeviceDepthState*) override {}
    void SetStencilState(const DeviceStencilState*, int) override {}
    void SetStencilRefBits(int) override {}
    void SetShadersThreadable(const GpuProgram**, const GpuProgramParamTable**, const uint8_t**) override {}
    // Each request gets the address of the one member program, so creation allocates nothing. The
    // device therefore has to outlive every program made through it.
    GpuProgram* CreateGpuProgram(int, const uint8_t*, size_t, CreateGpuProgramOutput&) override
    {
        return &m_Program;
    }
    // Must stay empty: the program handed out is a member of the device and not a heap object.
    void DestroyGpuProgram(GpuProgram*) override {}

private:
    class NoProgram : public GpuProgram
    {
    public:
        // Returns the buffer position unmoved, as no parameters are read from it.
        const uint8_t* ApplyGpuProgram(const GpuProgramParamTable&, const uint8_t* buffer) override
        {
            return buffer;
        }
    };
    NoProgram m_Program;
};

// The device is the first member, so it is constructed before and destroyed after the others.
struct Fixture
{
    Fixture()
    {
        SetGfxDevice(&device);
        program = new Program(64, 1);
        // The 64 variants are all subsets of six keywords: bit n of i enables BENCH_KWn. Variant 0
        // has none, and variant 18 (binary 010010) has BENCH_KW1 and BENCH_KW4.
        for (int i = 0; i < 64; ++i)
        {
            auto* variant = new SubProgram(5, EngineString("v"), &ids);
            for (int bit = 0; bit < 6; ++bit)
                if ((i >> bit) & 1)
                    variant->keywords.Enable(
                        GetShaderKeywordIndex(("BENCH_KW" + std::to_string(bit)).c_str()));
            program->AddSubProgram(variant);
        }
        // These two keywords match variant 18 exactly, so the search has a perfect match among the
        // 64.
        requested.Enable(GetShaderKeywordIndex("BENCH_KW1"));
        requested.Enable(GetShaderKeywordIndex("BENCH_KW4"));

        pass = new Pass(kPassNormal);
        for (int stage : {1, 2})
        {
            Program* stageProgram = new Program(1, stage);
            stageProgram->AddSubProgram(new SubProgram(5, EngineString("p"), &pass->propertyIDs));
            pass->state.InstallProgram(stage, stageProgram);
            // Gives up the reference held since the new; from here on the program lives through
            // the pass it is installed in.
            stageProgram->Release();
        }
        ShaderStateValue* values[] = {&pass->state.srcBlend,    &pass->state.destBlend,
                                      &pass->state.colorMask,   &pass->state.zTest,
                                      &pass->state.zWrite,      &pass->state.culling,
                                      &pass->state.offsetUnits, &pass->state.stencilReadMask};
        // Ties each of the eight state values to a material property of its own, so applying the
        // pass has to look up all eight. The values i % 3 run 0, 1, 2, 0, 1, 2, 0, 1, which makes
        // srcBlend 0, destBlend 1 and colorMask 2.
        for (int i = 0; i < 8; ++i)
        {
            int32_t id = FastPropertyName::LookupOrRegister(("_BenchState" + std::to_string(i)).c_str());
            values[i]->id = id;
            material.SetFloat(id, false, static_cast<float>(i % 3));
        }
        std::vector<int32_t> shaderWide;
        // Follows the loop so that the property ids are already set when the state is prepared.
        pass->state.PrepareStateProperties(nullptr, shaderWide);
    }
    // The pass and the program are released while the device is still installed. The pointer is
    // cleared last, because the device is a member and dies right after this body.
    ~Fixture()
    {
        pass->Release();
        program->Release();
        SetGfxDevice(nullptr);
    }

    QuietDevice device;
    PropertyNameIDSet ids;
    Program* program;
    ShaderKeywordSet requested;
    Pass* pass;
    ShaderPropertySheet material{kMemShader};
    ShaderPassContext context;
};
// Null outside the span between SetUpBenchmarks and TearDownBenchmarks; the benchmarks use it
// without a check.
Fixture* s_Fixture = nullptr;

void BM_FindSubProgramCached(benchmark::State& state)
{
    ShaderKeywordSet chosen;
    int status = 0;
    // This untimed call puts the keyword set into the cache, so the timed calls measure hits
    // alone.
    s_Fixture->program->FindSubProgram(s_Fixture->requested, chosen, status);
    for (auto _ : state)
    {
        SubProgram* found = s_Fixture->program->FindSubProgram(s_Fixture->requested, chosen, status);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FindSubProgramCached);

// Asks for the same keywords as the cached benchmark, but searches the variants anew in each
// iteration.
void BM_Baseline_BestMatchUncached64(benchmark::State& state)
{
    const std::vector<ShaderKeywordSet> none;
    for (auto _ : state)
    {
        int index = s_Fixture->program->BestMatch(s_Fixture->requested, none);
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(BM_Baseline_BestMatchUncached64);

void BM_ApplyPass8StateProperties(benchmark::State& state)
{
    // One application before the counter is read keeps first-time work out of the allocation
    // figure.
    s_Fixture->pass->ApplyPass(0, &s_Fixture->material, s_Fixture->context, nullptr, 0);
    const uint64_t before = CountedMallocs();
    for (auto _ : state)
    {
        const VertexChannelBindings* bindings =
            s_Fixture->pass->ApplyPass(0, &s_Fixture->material, s_Fixture->context, nullptr, 0);
        benchmark::DoNotOptimize(bindings);
    }
    // The loop holds nothing but ApplyPass, so the difference belongs to it: 2000 allocations over
    // 1000 iterations would give 2 per application.
    state.counters["allocs_per_apply"] =
        static_cast<double>(CountedMallocs() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ApplyPass8StateProperties);
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    s_Fixture = new Fixture();
    return true;
}

void TearDownBenchmarks()
{
    // The fixture goes first, because its destructor still releases engine objects that the
    // cleanup calls after it must not precede.
    delete s_Fixture;
    ExecuteCleanup();
    MemoryManagerThreadCleanup();
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);
