// The script side of one Bloom frame (default settings, 128 x 96) on the
// recording device against the same list of temporaries, property sets and
// blits issued directly from C++ with the Bloom's own materials, in the same
// program. Both also report the managed bytes they allocate per frame. And
// the same frame's passes drawn on the software rasteriser at 128 x 96
// against one plain copy there.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/EffectBench/EffectTestBench.h"
#include "Testing/Graphics/GLESTestContext.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "managed/OrvexEngine/Graphics.h"
#include "scripts/ImageEffects/Bloom.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/bench/EffectGLTarget.h"
#include "scripts/ImageEffects/tests/EffectShaderSource.h"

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

// Both sides divide by 4 without remainder, so the half size is 64 x 48, the quarter size 32 x 24,
// and the aspect 4/3 at each size.
constexpr int kWidth = 128;
constexpr int kHeight = 96;

// Benchmark functions receive only their state, so RunBenchmarkBody passes the shared objects
// through these. They are plain pointers to objects it holds, valid only while its inner block
// runs.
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
    // This list must follow the Bloom's own order of temporaries, property sets and blits. If the
    // effect's default frame changes, change this too, or the two timings no longer compare the
    // same work.
    const EffectPropertyIDs& ids = GetEffectPropertyIDs();
    const int qw = kWidth / 4, qh = kHeight / 4, hw = kWidth / 2, hh = kHeight / 2;
    const float aspect = static_cast<float>(kWidth) / static_cast<float>(kHeight);
    // Taken first although three blits come before anything reads it; the order of requests is
    // part of the work being compared.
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
        // The blur widens with each round: 2.5 in the first and 3.125 in the second.
        const float spread = (1.0f + 0.25f * static_cast<float>(i)) * 2.5f;
        Ref<RenderTexture> blurred = Temp(qw, qh);
        // The vertical blur comes first, the horizontal one after it. Dividing the horizontal
        // offset by the aspect makes both equally wide in pixels: in the first round 2.5 / 512 of
        // 96 rows and 1.875 / 512 of 128 columns are both about 0.47 pixels.
        bloom.blurFlareMaterial->SetVector(ids.offsets, Vector4(0.0f, spread / 512.0f, 0.0f, 0.0f));
        Graphics::Blit(second, blurred, bloom.blurFlareMaterial, 4);
        // Released as soon as it has been read, before the next request of the same size, so the
        // pool can hand the same texture out again.
        RenderTexture::ReleaseTemporary(second);
        second = Temp(qw, qh);
        bloom.blurFlareMaterial->SetVector(ids.offsets, Vector4(spread / aspect / 512.0f, 0.0f, 0.0f, 0.0f));
        Graphics::Blit(blurred, second, bloom.blurFlareMaterial, 4);
        RenderTexture::ReleaseTemporary(blurred);
        if (i == 0)
        {
            // The first round replaces what quarter held, the reduced image, which the bright pass
            // has already consumed.
            Graphics::SetRenderTarget(quarter);
            OrvexEngine::GL::Clear(false, true, OrvexEngine::Color::get_black());
            Graphics::Blit(second, quarter);
        }
        else
        {
            // The second round adds to the first one's result, so the contents of quarter must be
            // kept.
            quarter->MarkRestoreExpected();
            Graphics::Blit(second, quarter, bloom.blendMaterial, 10);
        }
    }
    // The last blur result is already in quarter, so second is free to take the reduced sum.
    Graphics::SetRenderTarget(second);
    OrvexEngine::GL::Clear(false, true, OrvexEngine::Color::get_black());
    Graphics::Blit(quarter, second, bloom.blendMaterial, 6);
    bloom.blendMaterial->SetFloat(ids.intensity, 0.5f);
    // The composite reads two images: the source through this property and the upscaled bloom as
    // its main texture.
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
    // One frame before the timing, so that first-use work and its allocations stay out of both the
    // time and the byte count.
    s_Bloom->OnRenderImage(source, destination);
    // This counter holds all bytes ever allocated and does not fall when memory is collected, so
    // the difference is right even if a collection runs during the loop.
    const size_t gcBefore = GC_get_total_bytes();
    for (auto _ : state)
    {
        s_Bloom->OnRenderImage(source, destination);
        // Part of the timed loop, here and in BM_BloomDirectList alike, so it adds the same step
        // to both; without it the call list would grow with each iteration.
        s_Bench->ClearRecords();
    }
    state.counters["gc_bytes_per_frame"] =
        static_cast<double>(GC_get_total_bytes() - gcBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BloomScriptFrame);

void BM_BloomDirectList(benchmark::State& state)
{
    Ref<RenderTexture> source(s_Source), destination(s_Destination);
    // The same warm-up and the same byte count as in BM_BloomScriptFrame, so the two counters can
    // be compared directly.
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

// ---- the Bloom frame's passes on the software rasteriser ----

using effect_bench_gl::GLTarget;
using effect_bench_gl::MakeTarget;
using effect_test::EffectPassProgram;

// Holds fixed targets where the script frame takes temporaries. One work texture stands in for
// both the reduced image and the half-finished blur, which are never needed at the same time.
struct BloomOnGL
{
    // Blend passes 1, 2, 5 (the copy), 6 and 10; the bright pass; the blur.
    std::unique_ptr<EffectPassProgram> composite, downsample, copy, reduce, accumulate, bright, blur;
    GLTarget source, destination, half, quarter, second, work, upscaled;
};
BloomOnGL* s_GL = nullptr;

// Draws one pass from one target into another. The two must differ, since GL leaves reading a
// texture while drawing into it undefined.
void Draw(const EffectPassProgram& pass, const GLTarget& into, const GLTarget& from)
{
    pass.Use();
    glBindFramebuffer(GL_FRAMEBUFFER, into.framebuffer);
    glViewport(0, 0, into.width, into.height);
    pass.Texture(kPropMainTex, 0, from.texture);
    // The texel size describes the texture being read, not the target: for the 128 x 96 source it
    // is 1/128, 1/96, 128, 96.
    glUniform4f(pass.Uniform("_MainTex_TexelSize"), 1.0f / static_cast<float>(from.width),
                1.0f / static_cast<float>(from.height), static_cast<float>(from.width),
                static_cast<float>(from.height));
    pass.Draw();
}

void ClearTarget(const GLTarget& target)
{
    // Uses the clear colour set in PrepareSoftwareRasteriser. A clear ignores the viewport, so
    // none is set here.
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glClear(GL_COLOR_BUFFER_BIT);
}

// The default frame: the reductions, the bright pass, two blur iterations
// accumulated, the reduction of the sum, the half-size copy and the
// composite.
void BloomFrame(BloomOnGL& gl)
{
    const float aspect = static_cast<float>(kWidth) / static_cast<float>(kHeight);
    Draw(*gl.downsample, gl.half, gl.source);
    Draw(*gl.downsample, gl.work, gl.half);
    Draw(*gl.reduce, gl.quarter, gl.work);
    Draw(*gl.bright, gl.second, gl.quarter);
    for (int i = 0; i < 2; ++i)
    {
        const float spread = (1.0f + 0.25f * static_cast<float>(i)) * 2.5f;
        // glUniform4f acts on the current program, so the blur must be in use before its offsets
        // are set; Draw selects it again.
        gl.blur->Use();
        glUniform4f(gl.blur->Uniform(kPropOffsets), 0.0f, spread / 512.0f, 0.0f, 0.0f);
        // The blur swaps between two textures: vertical from second into work, then horizontal
        // back into second, where the next round and the accumulation expect it.
        Draw(*gl.blur, gl.work, gl.second);
        gl.blur->Use();
        glUniform4f(gl.blur->Uniform(kPropOffsets), spread / aspect / 512.0f, 0.0f, 0.0f, 0.0f);
        Draw(*gl.blur, gl.second, gl.work);
        if (i == 0)
        {
            ClearTarget(gl.quarter);
            Draw(*gl.copy, gl.quarter, gl.second);
        }
        else
        {
            // Blending is on for this draw only. Left on, the later passes would add to old
            // contents instead of replacing them.
            glEnable(GL_BLEND);
            Draw(*gl.accumulate, gl.quarter, gl.second);
            glDisable(GL_BLEND);
        }
    }
    ClearTarget(gl.second);
    Draw(*gl.reduce, gl.second, gl.quarter);
    Draw(*gl.copy, gl.upscaled, gl.second);
    gl.composite->Use();
    // Bound to unit 1 because Draw puts the main texture on unit 0; the binding therefore lasts
    // through the draw that follows.
    gl.composite->Texture(kPropColorBuffer, 1, gl.source.texture);
    Draw(*gl.composite, gl.destination, gl.upscaled);
    // Waits until the drawing is done; otherwise the timing could cover little more than queueing
    // the commands.
    glFinish();
}

// The baseline: one full-size draw with the same finish, so the Bloom's time can be read as a
// multiple of it.
void CopyFrame(BloomOnGL& gl)
{
    Draw(*gl.copy, gl.destination, gl.source);
    glFinish();
}

// The rasteriser compiles each program on its first draw: one frame before
// the timing.
void BM_BloomOnSoftwareRasteriser(benchmark::State& state)
{
    BloomFrame(*s_GL);
    for (auto _ : state)
        BloomFrame(*s_GL);
}

void BM_PlainCopyOnSoftwareRasteriser(benchmark::State& state)
{
    CopyFrame(*s_GL);
    for (auto _ : state)
        CopyFrame(*s_GL);
}

bool PrepareSoftwareRasteriser(BloomOnGL& gl)
{
    // False when there is no context or it is older than version 3. The caller then leaves s_GL
    // null and does not register the two rasteriser benchmarks.
    if (GetGLESTestContext() == nullptr || GetGLESTestContextMajorVersion() < 3)
        return false;
    // The pass numbers match those DirectFrame uses on the Bloom's materials. Pass 5 takes the
    // place of its plain blits, which name no material.
    gl.composite = std::make_unique<EffectPassProgram>("BloomBlend.glsl", 1);
    gl.downsample = std::make_unique<EffectPassProgram>("BloomBlend.glsl", 2);
    gl.copy = std::make_unique<EffectPassProgram>("BloomBlend.glsl", 5);
    gl.reduce = std::make_unique<EffectPassProgram>("BloomBlend.glsl", 6);
    gl.accumulate = std::make_unique<EffectPassProgram>("BloomBlend.glsl", 10);
    gl.bright = std::make_unique<EffectPassProgram>("BloomBrightPass.glsl", 1);
    gl.blur = std::make_unique<EffectPassProgram>("BloomBlurAndFlares.glsl", 4);
    // A program keeps its uniform values, so those that stay the same from frame to frame are set
    // once here.
    gl.composite->Use();
    glUniform1f(gl.composite->Uniform(kPropIntensity), 0.5f);
    gl.bright->Use();
    glUniform4f(gl.bright->Uniform(kPropThreshold), 0.5f, 0.5f, 0.5f, 0.5f);
    // One plus one gives additive blending for the accumulate pass. It has no effect until
    // BloomFrame enables blending.
    glBlendFunc(GL_ONE, GL_ONE);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl.source = MakeTarget(kWidth, kHeight);
    gl.destination = MakeTarget(kWidth, kHeight);
    gl.half = MakeTarget(kWidth / 2, kHeight / 2);
    gl.upscaled = MakeTarget(kWidth / 2, kHeight / 2);
    gl.quarter = MakeTarget(kWidth / 4, kHeight / 4);
    gl.second = MakeTarget(kWidth / 4, kHeight / 4);
    gl.work = MakeTarget(kWidth / 4, kHeight / 4);
    return true;
}
} // namespace

namespace
{
// Sets up the scripting runtime, the recording bench and a Bloom on a camera, then runs the
// benchmarks while all of them are still alive. The inner block destroys the bench before the
// function returns.
int RunBenchmarkBody()
{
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
        // The second argument must cover the highest pass drawn: DirectFrame uses blend pass 10,
        // blur pass 4 and bright pass 1, hence 11, 5 and 2.
        bloom->blendShader = bench->AddShader(kBloomBlendShaderName, 11);
        bloom->flareShader = bench->AddShader(kBloomLensFlareShaderName, 1);
        bloom->blurFlareShader = bench->AddShader(kBloomBlurFlareShaderName, 5);
        bloom->brightPassShader = bench->AddShader(kBloomBrightPassShaderName, 2);
        // The shaders are assigned before the world steps. DirectFrame uses the Bloom's materials
        // without creating any, so they must exist by the time it runs.
        bench->World().Step();
        s_Bloom = bloom;
        Ref<RenderTexture> source = bench->SourceImage(kWidth, kHeight);
        Ref<RenderTexture> destination = bench->SourceImage(kWidth, kHeight);
        // The local references keep both images alive for the collector; the statics only point at
        // them.
        s_Source = source.Get();
        s_Destination = destination.Get();
        BloomOnGL gl{};
        if (PrepareSoftwareRasteriser(gl))
        {
            s_GL = &gl;
            // Registered at run time, not with the BENCHMARK macro, so these two are listed only
            // when a usable context was found.
            benchmark::RegisterBenchmark("BM_BloomOnSoftwareRasteriser", BM_BloomOnSoftwareRasteriser);
            benchmark::RegisterBenchmark("BM_PlainCopyOnSoftwareRasteriser",
                                         BM_PlainCopyOnSoftwareRasteriser);
        }

        benchmark::RunSpecifiedBenchmarks();
    }
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
