// The script side of one Bloom frame (default settings, 128 x 96) on the
// recording device against the same list of temporaries, property sets and
// blits issued directly from C++ with the Bloom's own materials, in the same
// program. Both also report the managed bytes they allocate per frame.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/EffectBench/EffectTestBench.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "managed/OrvexEngine/Graphics.h"
#include "scripts/ImageEffects/Bloom.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <memory>

namespace
{
using namespace image_effects;
using OrvexEngine::Graphics;
using OrvexEngine::RenderTexture;
using OrvexEngine::RenderTextureFormat;
using OrvexEngine::Vector4;
using zembla::Ref;

constexpr int kWidth = 128;
constexpr int kHeight = 96;

effect_bench::EffectTestBench* s_Bench = nullptr;
Bloom* s_Bloom = nullptr;
RenderTexture* s_Source = nullptr;
RenderTexture* s_Destination = nullptr;

Ref<RenderTexture> Temp(int width, int height)
{
    return RenderTexture::GetTemporary(width, height, 0, RenderTextureFormat::Default);
}

// The blits of the Bloom's default frame, without the effect around them.
void DirectFrame(Bloom& bloom, const Ref<RenderTexture>& source, const Ref<RenderTexture>& destination)
{
    const EffectPropertyIDs& ids = GetEffectPropertyIDs();
    const int qw = kWidth / 4, qh = kHeight / 4, hw = kWidth / 2, hh = kHeight / 2;
    const float aspect = static_cast<float>(kWidth) / static_cast<float>(kHeight);
    Ref<RenderTexture> quarter = Temp(qw, qh);
    Ref<RenderTexture> half = Temp(hw, hh);
    Graphics::Blit(source, half, bloom.blendMaterial, 2);
    Ref<RenderTexture> reduced = Temp(qw, qh);
    Graphics::Blit(half, reduced, bloom.blendMaterial, 2);
    Graphics::Blit(reduced, quarter, bloom.blendMaterial, 6);
    RenderTexture::ReleaseTemporary(reduced);
    RenderTexture::ReleaseTemporary(half);
    Ref<RenderTexture> second = Temp(qw, qh);
    bloom.brightPassMaterial->SetVector(ids.threshold, Vector4(0.5f, 0.5f, 0.5f, 0.5f));
    Graphics::Blit(quarter, second, bloom.brightPassMaterial, 1);
    for (int i = 0; i < 2; ++i)
    {
        const float spread = (1.0f + 0.25f * static_cast<float>(i)) * 2.5f;
        Ref<RenderTexture> blurred = Temp(qw, qh);
        bloom.blurFlareMaterial->SetVector(ids.offsets, Vector4(0.0f, spread / 512.0f, 0.0f, 0.0f));
        Graphics::Blit(second, blurred, bloom.blurFlareMaterial, 4);
        RenderTexture::ReleaseTemporary(second);
        second = Temp(qw, qh);
        bloom.blurFlareMaterial->SetVector(ids.offsets, Vector4(spread / aspect / 512.0f, 0.0f, 0.0f, 0.0f));
        Graphics::Blit(blurred, second, bloom.blurFlareMaterial, 4);
        RenderTexture::ReleaseTemporary(blurred);
        if (i == 0)
        {
            Graphics::SetRenderTarget(quarter);
            OrvexEngine::GL::Clear(false, true, OrvexEngine::Color::get_black());
            Graphics::Blit(second, quarter);
        }
        else
        {
            quarter->MarkRestoreExpected();
            Graphics::Blit(second, quarter, bloom.blendMaterial, 10);
        }
    }
    Graphics::SetRenderTarget(second);
    OrvexEngine::GL::Clear(false, true, OrvexEngine::Color::get_black());
    Graphics::Blit(quarter, second, bloom.blendMaterial, 6);
    bloom.blendMaterial->SetFloat(ids.intensity, 0.5f);
    bloom.blendMaterial->SetTexture(ids.colorBuffer, source);
    Ref<RenderTexture> upscaled = Temp(hw, hh);
    Graphics::Blit(second, upscaled);
    Graphics::Blit(upscaled, destination, bloom.blendMaterial, 1);
    RenderTexture::ReleaseTemporary(upscaled);
    RenderTexture::ReleaseTemporary(quarter);
    RenderTexture::ReleaseTemporary(second);
}

void BM_BloomScriptFrame(benchmark::State& state)
{
    Ref<RenderTexture> source(s_Source), destination(s_Destination);
    s_Bloom->OnRenderImage(source, destination);
    const size_t gcBefore = GC_get_total_bytes();
    for (auto _ : state)
    {
        s_Bloom->OnRenderImage(source, destination);
        s_Bench->ClearRecords();
    }
    state.counters["gc_bytes_per_frame"] =
        static_cast<double>(GC_get_total_bytes() - gcBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BloomScriptFrame);

void BM_BloomDirectList(benchmark::State& state)
{
    Ref<RenderTexture> source(s_Source), destination(s_Destination);
    DirectFrame(*s_Bloom, source, destination);
    const size_t gcBefore = GC_get_total_bytes();
    for (auto _ : state)
    {
        DirectFrame(*s_Bloom, source, destination);
        s_Bench->ClearRecords();
    }
    state.counters["gc_bytes_per_frame"] =
        static_cast<double>(GC_get_total_bytes() - gcBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BloomDirectList);
} // namespace

int main(int argc, char** argv)
{
    MemoryManagerThreadInitialize();
    ExecuteInitializations();
    if (!StartEngineScriptingRuntime("bloom-frame-bench"))
        return 1;
    {
        // The blits go to the device unrecorded: only the device's own call list,
        // cleared every frame, is kept.
        auto bench = std::make_unique<effect_bench::EffectTestBench>(std::vector<std::string>{},
                                                                     std::vector<std::string>{}, false);
        s_Bench = bench.get();
        OrvexEngine::Camera* camera = bench->NewCamera();
        Bloom* bloom = bench->World().AddScript<Bloom>(camera->get_gameObject());
        bloom->blendShader = bench->AddShader(kBloomBlendShaderName, 11);
        bloom->flareShader = bench->AddShader(kBloomLensFlareShaderName, 1);
        bloom->blurFlareShader = bench->AddShader(kBloomBlurFlareShaderName, 5);
        bloom->brightPassShader = bench->AddShader(kBloomBrightPassShaderName, 2);
        bench->World().Step();
        s_Bloom = bloom;
        Ref<RenderTexture> source = bench->SourceImage(kWidth, kHeight);
        Ref<RenderTexture> destination = bench->SourceImage(kWidth, kHeight);
        s_Source = source.Get();
        s_Destination = destination.Get();

        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    return 0;
}
