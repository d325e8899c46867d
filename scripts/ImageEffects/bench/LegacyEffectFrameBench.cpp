// The script side of one frame of each older effect (default settings,
// 128 x 96) on the recording device against the same list of temporaries,
// property sets and blits issued directly from C++ with the effect's own
// materials, each reporting the managed bytes it allocates per frame; and
// the contrast-stretch passes drawn on the software rasteriser at 128 x 96
// against one plain copy there, in the same program.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/EffectBench/EffectTestBench.h"
#include "Testing/Graphics/GLESTestContext.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Math/Matrix4x4.h"
#include "managed/OrvexEngine/Math/Quaternion.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/Legacy/ConeBlur.h"
#include "scripts/ImageEffects/Legacy/ContrastStretch.h"
#include "scripts/ImageEffects/Legacy/MotionBlur.h"
#include "scripts/ImageEffects/Legacy/NoiseAndScratches.h"
#include "scripts/ImageEffects/Legacy/ScreenSpaceAmbientOcclusion.h"
#include "scripts/ImageEffects/Legacy/SimpleEffects.h"
#include "scripts/ImageEffects/bench/EffectGLTarget.h"
#include "scripts/ImageEffects/tests/EffectShaderSource.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace image_effects;
using OrvexEngine::Color;
using OrvexEngine::Graphics;
using OrvexEngine::Material;
using OrvexEngine::RenderTexture;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using OrvexEngine::Vector4;
using zembla::Array;
using zembla::Ref;

// The sizes fix how much work each list does. Halving 128 x 96 gives 64 x 48, 32 x 24, 16 x 12, 8
// x 6, 4 x 3, 2 x 1 and 1 x 1, so the contrast stretch makes seven reductions. A quarter is 32 x
// 24 and a half is 64 x 48.
constexpr int kWidth = 128;
constexpr int kHeight = 96;

// These raw pointers own nothing. RunBenchmarkBody fills them from locals that stay in scope while
// the benchmarks run, so no benchmark may be run after that block closes.
effect_bench::EffectTestBench* s_Bench = nullptr;
RenderTexture* s_Source = nullptr;
RenderTexture* s_Destination = nullptr;
// The direct lists' tap offsets, made once as the effects make theirs.
Array<Vector2>* s_Taps = nullptr;

// The caller hands the result back with RenderTexture::ReleaseTemporary once the last pass that
// reads it has been issued.
Ref<RenderTexture> Temp(int width, int height)
{
    return RenderTexture::GetTemporary(width, height, 0);
}

// Overwrites the one shared array in place, so changing the offsets allocates no new array. The
// values last only until the next call, so set them right before the BlitMultiTap that uses them.
void SetTaps(float a, float b, float c, float d, float e, float f, float g, float h)
{
    (*s_Taps)[0] = Vector2(a, b);
    (*s_Taps)[1] = Vector2(c, d);
    (*s_Taps)[2] = Vector2(e, f);
    (*s_Taps)[3] = Vector2(g, h);
}

// Runs one frame function per iteration after a first frame outside the
// timing, and reports the managed bytes allocated per frame.
void RunFrames(benchmark::State& state,
               const std::function<void(const Ref<RenderTexture>&, const Ref<RenderTexture>&)>& frame)
{
    Ref<RenderTexture> source(s_Source), destination(s_Destination);
    // The benchmark library may call this function several times while it settles on an iteration
    // count, so this untimed frame is repeated at the start of each of those runs.
    frame(source, destination);
    s_Bench->ClearRecords();
    // The collector's total counts bytes allocated since start-up and does not fall when memory is
    // reclaimed, so the difference holds even if a collection runs during the loop. It is read
    // after the first frame, which keeps that frame's set-up allocations out of the figure.
    const size_t gcBefore = GC_get_total_bytes();
    for (auto _ : state)
    {
        frame(source, destination);
        // Dropping the records after each frame stops them from piling up over a long run. The
        // call sits inside the timed loop, so its cost is part of both the script and the direct
        // figures.
        s_Bench->ClearRecords();
    }
    // The mean over the whole run: a total that grows by 6400 bytes over 100 iterations reports
    // 64. Any collector allocation made between the two readings counts, whoever makes it.
    state.counters["gc_bytes_per_frame"] =
        static_cast<double>(GC_get_total_bytes() - gcBefore) / static_cast<double>(state.iterations());
}

template <class T> T* Added(OrvexEngine::Camera* camera)
{
    return s_Bench->World().AddScript<T>(camera->get_gameObject());
}

// Shared by the Twirl and Vortex lists, which set the same three properties before one blit. The
// source's texel size is read and dropped, so that call adds to the time but feeds no property.
void Distortion(Material* material, const Ref<RenderTexture>& source, const Ref<RenderTexture>& destination,
                float angle, Vector2 center, Vector2 radius)
{
    const LegacyEffectPropertyIDs& ids = GetLegacyEffectPropertyIDs();
    (void)source->get_texelSize();
    material->SetMatrix(ids.rotationMatrix,
                        OrvexEngine::Matrix4x4::TRS(Vector3(0.0f, 0.0f, 0.0f),
                                                    OrvexEngine::Quaternion::Euler(0.0f, 0.0f, angle),
                                                    Vector3(1.0f, 1.0f, 1.0f)));
    // One vector carries both pairs: the centre in x and y, the radius in z and w.
    material->SetVector(ids.centerRadius, Vector4(center.x, center.y, radius.x, radius.y));
    // The factor is pi / 180. The matrix above takes the angle in degrees and this property takes
    // radians, so 50 becomes about 0.873.
    material->SetFloat(ids.angle, angle * 0.017453292f);
    Graphics::Blit(source, destination, material);
}

// The stretch's luminance, reductions, adaptation and apply as a C++ caller
// issues them.
void DirectContrastStretch(ContrastStretch* stretch, const LegacyEffectPropertyIDs& ids,
                           const Ref<RenderTexture>& s, const Ref<RenderTexture>& d)
{
    Ref<RenderTexture> current = Temp(kWidth, kHeight);
    Graphics::Blit(s, current, stretch->luminanceMaterial);
    int width = kWidth, height = kHeight;
    // Runs until both sides are 1, not just one of them: at 2 x 1 the height is already done but
    // one more pass is needed to reach a single texel.
    while (width > 1 || height > 1)
    {
        // Integer halving would turn a side of 1 into 0, so each side is held at 1 or more. From 4
        // x 3 this gives 2 x 1, and from 2 x 1 it gives 1 x 1.
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        Ref<RenderTexture> next = Temp(width, height);
        Graphics::Blit(current, next, stretch->reduceMaterial);
        // The larger level goes back only after the pass that reads it has been issued, so no more
        // than two levels are held at once.
        RenderTexture::ReleaseTemporary(current);
        current = next;
    }
    // Kept between frames so that the two adaptation targets swap roles: with 0 stored, this frame
    // reads target 0 and writes target 1, and the next does the reverse. A pass must not read the
    // texture it draws into. This index is separate from any the effect keeps, though the targets
    // are the effect's own.
    static int s_Index = 0;
    const int previous = s_Index;
    s_Index = 1 - s_Index;
    stretch->adaptMaterial->SetTexture(ids.currentLuminance, current);
    stretch->adaptMaterial->SetVector(ids.adaptParams, Vector4(0.0101f, 0.2f, 0.6f, 0.0f));
    Ref<RenderTexture> target = (*stretch->adaptTargets)[s_Index];
    // The target has to be bound first, because the clear takes no target argument and acts on
    // whatever is bound.
    Graphics::SetRenderTarget(target);
    OrvexEngine::GL::Clear(false, true, Color::get_black());
    Graphics::Blit((*stretch->adaptTargets)[previous], target, stretch->adaptMaterial);
    // The apply pass reads the value adapted in this same frame, so it has to follow the
    // adaptation blit.
    stretch->applyMaterial->SetTexture(ids.adaptedLuminance, target);
    Graphics::Blit(s, d, stretch->applyMaterial);
    RenderTexture::ReleaseTemporary(current);
}

// The occlusion's pass and its two blurs as a C++ caller issues them.
void DirectScreenSpaceAmbientOcclusion(ScreenSpaceAmbientOcclusion* occlusion,
                                       const LegacyEffectPropertyIDs& ids, const Ref<RenderTexture>& s,
                                       const Ref<RenderTexture>& d)
{
    // All the passes below share this one material, so a property keeps its last value until it is
    // set again. Each blur therefore sets its offset and input texture just before its blit.
    Material* m = occlusion->occlusionMaterial.Get();
    Ref<RenderTexture> ao = Temp(kWidth / 2, kHeight / 2);
    m->SetVector(ids.farCorner, Vector4(1.0f, 0.75f, 1000.0f, 0.0f));
    // The numbers fit the sizes in use: the occlusion target is 64 x 48 and the noise texture 4 x
    // 4, so the noise repeats 64 / 4 = 16 times across and 48 / 4 = 12 times down.
    m->SetVector(ids.noiseScale, Vector4(16.0f, 12.0f, 0.0f, 0.0f));
    m->SetVector(ids.occlusionParams, Vector4(0.4f, 0.01f, 1.0f, 1.5f));
    // An empty reference stands in for the source: this pass is given no source image and works
    // from the material's properties.
    Graphics::Blit(Ref<RenderTexture>(), ao, m, 1);
    Ref<RenderTexture> across = Temp(kWidth, kHeight);
    // Two texels of the full-size image along x, 2 / 128 = 0.015625. The second blur steps along y
    // instead, by 2 / 96, or about 0.0208, so the pair covers both directions with the same pass.
    m->SetVector(ids.blurOffset, Vector4(2.0f / kWidth, 0.0f, 0.0f, 0.0f));
    m->SetTexture(ids.occlusionTex, ao);
    Graphics::Blit(Ref<RenderTexture>(), across, m, 3);
    RenderTexture::ReleaseTemporary(ao);
    Ref<RenderTexture> down = Temp(kWidth, kHeight);
    m->SetVector(ids.blurOffset, Vector4(0.0f, 2.0f / kHeight, 0.0f, 0.0f));
    m->SetTexture(ids.occlusionTex, across);
    Graphics::Blit(s, down, m, 3);
    RenderTexture::ReleaseTemporary(across);
    m->SetTexture(ids.occlusionTex, down);
    // The final pass takes the original image as its source and the twice-blurred occlusion
    // through occlusionTex, so the second blur's target can be released only after this blit.
    Graphics::Blit(s, d, m, 4);
    RenderTexture::ReleaseTemporary(down);
}

// Sets up one script of each effect on the same camera, then registers two benchmarks per effect.
// The direct lists borrow the scripts' materials and textures, so the scripts must stay alive
// until the benchmarks have run.
void RegisterRecordingBenchmarks(OrvexEngine::Camera* camera)
{
    const LegacyEffectPropertyIDs& ids = GetLegacyEffectPropertyIDs();
    auto shader = [](const char* name, int passes = 1) { return s_Bench->AddShader(name, passes); };

    Grayscale* gray = Added<Grayscale>(camera);
    gray->effectShader = shader(kGrayscaleShaderName);
    gray->rampTexture = s_Bench->SourceImage(256, 1);
    ColorCorrectionRamp* ramp = Added<ColorCorrectionRamp>(camera);
    ramp->effectShader = shader(kColorRampShaderName);
    ramp->rampTexture = gray->rampTexture;
    SepiaTone* sepia = Added<SepiaTone>(camera);
    sepia->effectShader = shader(kSepiaToneShaderName);
    Twirl* twirl = Added<Twirl>(camera);
    twirl->effectShader = shader(kTwirlShaderName);
    Vortex* vortex = Added<Vortex>(camera);
    vortex->effectShader = shader(kVortexShaderName);
    Blur* blur = Added<Blur>(camera);
    blur->coneShader = shader(kConeBlurShaderName);
    Glow* glow = Added<Glow>(camera);
    glow->addShader = shader(kGlowCompositeShaderName);
    glow->coneShader = shader(kGlowConeShaderName);
    glow->reduceShader = shader(kGlowDownsampleShaderName);
    ContrastStretch* stretch = Added<ContrastStretch>(camera);
    stretch->luminanceShader = shader(kContrastLuminanceShaderName);
    stretch->reduceShader = shader(kContrastReduceShaderName);
    stretch->adaptShader = shader(kContrastAdaptShaderName);
    stretch->applyShader = shader(kContrastApplyShaderName);
    MotionBlur* motion = Added<MotionBlur>(camera);
    motion->effectShader = shader(kMotionBlurShaderName);
    NoiseAndScratches* noise = Added<NoiseAndScratches>(camera);
    noise->rgbShader = shader(kNoiseRgbShaderName);
    // The script is given both noise shaders, but the direct list below draws with the RGB
    // material alone.
    noise->yuvShader = shader(kNoiseYuvShaderName);
    noise->grainPattern = s_Bench->SourceImage(64, 64);
    noise->scratchPattern = s_Bench->SourceImage(64, 64);
    ScreenSpaceAmbientOcclusion* occlusion = Added<ScreenSpaceAmbientOcclusion>(camera);
    // Five passes, since the direct list addresses passes by index up to 4.
    occlusion->occlusionShader = shader(kOcclusionShaderName, 5);
    occlusion->noiseTexture = zembla::New<OrvexEngine::Texture2D>(4, 4);
    // Shaders and textures are assigned before the world steps, so whatever start-up the scripts
    // do in that step finds them in place.
    s_Bench->World().Step();

    using Frame = std::function<void(const Ref<RenderTexture>&, const Ref<RenderTexture>&)>;
    struct Pair
    {
        const char* name;
        Frame script;
        Frame direct;
    };
    // The lambdas copy the effect pointers and the property ids, so they stay valid after this
    // function returns. Materials and textures are read through those pointers on each frame, not
    // fixed here, so a list uses whatever the effect holds at that moment.
    const Pair pairs[] = {
        {"Grayscale", [=](auto& s, auto& d) { gray->OnRenderImage(s, d); },
         [=](auto& s, auto& d)
         {
             gray->effectMaterial->SetTexture(ids.rampTex, gray->rampTexture);
             gray->effectMaterial->SetFloat(ids.rampOffset, 0.0f);
             Graphics::Blit(s, d, gray->effectMaterial);
         }},
        {"ColorCorrectionRamp", [=](auto& s, auto& d) { ramp->OnRenderImage(s, d); },
         [=](auto& s, auto& d)
         {
             ramp->effectMaterial->SetTexture(ids.rampTex, ramp->rampTexture);
             Graphics::Blit(s, d, ramp->effectMaterial);
         }},
        {"SepiaTone", [=](auto& s, auto& d) { sepia->OnRenderImage(s, d); },
         [=](auto& s, auto& d) { Graphics::Blit(s, d, sepia->effectMaterial); }},
        {"Twirl", [=](auto& s, auto& d) { twirl->OnRenderImage(s, d); },
         [=](auto& s, auto& d)
         { Distortion(twirl->effectMaterial.Get(), s, d, 50.0f, Vector2(0.5f, 0.5f), Vector2(0.3f, 0.3f)); }},
        {"Vortex", [=](auto& s, auto& d) { vortex->OnRenderImage(s, d); },
         [=](auto& s, auto& d) {
             // Differs from the Twirl list only in its material and its radius, 0.4 against 0.3.
             Distortion(vortex->effectMaterial.Get(), s, d, 50.0f, Vector2(0.5f, 0.5f), Vector2(0.4f, 0.4f));
         }},
        {"Blur", [=](auto& s, auto& d) { blur->OnRenderImage(s, d); },
         [=](auto& s, auto& d)
         {
             Ref<RenderTexture> buffer = Temp(kWidth / 4, kHeight / 4);
             SetTaps(-1, -1, -1, 1, 1, 1, 1, -1);
             Graphics::BlitMultiTap(s, buffer, Blur::s_Material, s_Taps);
             for (int i = 0; i < 3; ++i)
             {
                 // The taps spread with each pass: 0.5, 1.1, then 1.7.
                 const float o = static_cast<float>(i) * 0.6f + 0.5f;
                 // A new temporary is taken while the old one is still held, because the pass
                 // reads one and writes the other. After the swap, buffer again names the newest
                 // result.
                 Ref<RenderTexture> next = Temp(kWidth / 4, kHeight / 4);
                 SetTaps(-o, -o, -o, o, o, o, o, -o);
                 Graphics::BlitMultiTap(buffer, next, Blur::s_Material, s_Taps);
                 RenderTexture::ReleaseTemporary(buffer);
                 buffer = next;
             }
             Graphics::Blit(buffer, d);
             RenderTexture::ReleaseTemporary(buffer);
         }},
        {"Glow", [=](auto& s, auto& d) { glow->OnRenderImage(s, d); },
         [=](auto& s, auto& d)
         {
             Ref<RenderTexture> buffer = Temp(kWidth / 4, kHeight / 4);
             glow->downsampleMaterial->set_color(Color(1.0f, 1.0f, 1.0f, 0.0f));
             Graphics::Blit(s, buffer, glow->downsampleMaterial);
             glow->blurMaterial->set_color(Color(1.0f, 1.0f, 1.0f, 0.375f));
             for (int i = 0; i < 3; ++i)
             {
                 // The spread grows faster than in the Blur list: 0.5, 1.2, then 1.9. The taps are
                 // the same four corners in a different order.
                 const float o = static_cast<float>(i) * 0.7f + 0.5f;
                 Ref<RenderTexture> next = Temp(kWidth / 4, kHeight / 4);
                 SetTaps(o, o, -o, o, o, -o, -o, -o);
                 Graphics::BlitMultiTap(buffer, next, glow->blurMaterial, s_Taps);
                 RenderTexture::ReleaseTemporary(buffer);
                 buffer = next;
             }
             // The plain image goes down first and the glow is drawn over it. In the other order
             // this copy would cover the glow.
             Graphics::Blit(s, d);
             glow->compositeMaterial->set_color(Color(1.0f, 1.0f, 1.0f, 1.0f));
             Graphics::Blit(buffer, d, glow->compositeMaterial);
             RenderTexture::ReleaseTemporary(buffer);
         }},
        {"ContrastStretch", [=](auto& s, auto& d) { stretch->OnRenderImage(s, d); },
         [=](auto& s, auto& d) { DirectContrastStretch(stretch, ids, s, d); }},
        {"MotionBlur", [=](auto& s, auto& d) { motion->OnRenderImage(s, d); },
         [=](auto& s, auto& d)
         {
             motion->effectMaterial->SetTexture(ids.mainTex, motion->historyTexture);
             motion->effectMaterial->SetFloat(ids.accumulation, 0.2f);
             // The next blit blends the new frame over what the history already holds, so the old
             // contents are wanted. This call marks that as intended before the texture becomes a
             // target again.
             motion->historyTexture->MarkRestoreExpected();
             Graphics::Blit(s, motion->historyTexture, motion->effectMaterial);
             Graphics::Blit(motion->historyTexture, d);
         }},
        {"NoiseAndScratches", [=](auto& s, auto& d) { noise->OnRenderImage(s, d); },
         [=](auto& s, auto& d)
         {
             noise->rgbMaterial->SetTexture(ids.grainTex, noise->grainPattern);
             noise->rgbMaterial->SetTexture(ids.scratchTex, noise->scratchPattern);
             // Offsets and strengths are constants, so each frame of this list issues the same
             // values and spends nothing on choosing new ones.
             noise->rgbMaterial->SetVector(ids.grainOffsetScale, Vector4(0.3f, 0.6f, 2.5f, 3.75f));
             noise->rgbMaterial->SetVector(ids.scratchOffsetScale, Vector4(0.1f, 0.2f, 5.0f, 7.5f));
             noise->rgbMaterial->SetVector(ids.noiseStrength, Vector4(0.15f, 0.1f, 0.0f, 0.0f));
             Graphics::Blit(s, d, noise->rgbMaterial);
         }},
        {"ScreenSpaceAmbientOcclusion", [=](auto& s, auto& d) { occlusion->OnRenderImage(s, d); },
         [=](auto& s, auto& d) { DirectScreenSpaceAmbientOcclusion(occlusion, ids, s, d); }},
    };
    for (const Pair& pair : pairs)
    {
        // The function is copied into the lambda because pairs is a local array that is gone by
        // the time the benchmarks run. The names come out as, for instance,
        // BM_GrayscaleScriptFrame and BM_GrayscaleDirectList.
        benchmark::RegisterBenchmark((std::string("BM_") + pair.name + "ScriptFrame").c_str(),
                                     [frame = pair.script](benchmark::State& state)
                                     { RunFrames(state, frame); });
        benchmark::RegisterBenchmark((std::string("BM_") + pair.name + "DirectList").c_str(),
                                     [frame = pair.direct](benchmark::State& state)
                                     { RunFrames(state, frame); });
    }
}

// ---- the contrast-stretch passes on the software rasteriser ----

using effect_bench_gl::GLTarget;
using effect_bench_gl::MakeTarget;

using effect_test::EffectPassProgram;

// Draws the pass into the target with its main texture and, when named, a
// second one.
void Draw(const EffectPassProgram& pass, const GLTarget& into, GLuint mainTexture, GLuint second = 0,
          const char* secondName = nullptr)
{
    pass.Use();
    glBindFramebuffer(GL_FRAMEBUFFER, into.framebuffer);
    // Set on every draw because the targets differ in size, from 128 x 96 down to 1 x 1, and the
    // viewport would otherwise keep the previous target's size.
    glViewport(0, 0, into.width, into.height);
    pass.Texture(kPropMainTex, 0, mainTexture);
    if (secondName != nullptr)
        pass.Texture(secondName, 1, second);
    pass.Draw();
}

// The GL counterpart of what DirectContrastStretch uses, with its targets made once up front
// instead of taken per frame. The chain runs from the full-size luminance to a single texel, and
// index names the adapted target written last.
struct StretchOnGL
{
    std::unique_ptr<EffectPassProgram> luminance, reduce, adapt, apply, copy;
    GLTarget source, destination;
    std::vector<GLTarget> chain;
    GLTarget adapted[2];
    int index = 0;
};
StretchOnGL* s_GL = nullptr;

void StretchFrame(StretchOnGL& gl)
{
    {
        Draw(*gl.luminance, gl.chain[0], gl.source.texture);
        for (size_t i = 1; i < gl.chain.size(); ++i)
            Draw(*gl.reduce, gl.chain[i], gl.chain[i - 1].texture);
        const int previous = gl.index;
        gl.index = 1 - gl.index;
        // glUniform4f writes to the program in use, so the program must be made current before the
        // parameters are set, even though Draw does so again.
        gl.adapt->Use();
        glUniform4f(gl.adapt->Uniform(kPropAdaptParams), 0.0101f, 0.2f, 0.6f, 0.0f);
        // The main texture is last frame's adapted value and the second is the chain's final 1 x 1
        // level. The result goes to the other adapted target, so the pass never reads what it
        // writes.
        Draw(*gl.adapt, gl.adapted[gl.index], gl.adapted[previous].texture, gl.chain.back().texture,
             kPropCurrentLuminance);
        Draw(*gl.apply, gl.destination, gl.source.texture, gl.adapted[gl.index].texture,
             kPropAdaptedLuminance);
        // GL may queue the draws and return early. Waiting here puts the rasteriser's work inside
        // the timed frame, and CopyFrame waits in the same way so the two can be compared.
        glFinish();
    }
}

void CopyFrame(StretchOnGL& gl)
{
    Draw(*gl.copy, gl.destination, gl.source.texture);
    glFinish();
}

// The rasteriser compiles each program on its first draw: one frame before
// the timing.
void BM_ContrastStretchOnSoftwareRasteriser(benchmark::State& state)
{
    StretchFrame(*s_GL);
    for (auto _ : state)
        StretchFrame(*s_GL);
}

void BM_PlainCopyOnSoftwareRasteriser(benchmark::State& state)
{
    CopyFrame(*s_GL);
    for (auto _ : state)
        CopyFrame(*s_GL);
}

// Returns false before creating anything when there is no GLES context or its major version is
// below 3. The caller then leaves out the two rasteriser benchmarks and still runs the rest.
bool PrepareSoftwareRasteriser(StretchOnGL& gl)
{
    if (GetGLESTestContext() == nullptr || GetGLESTestContextMajorVersion() < 3)
        return false;
    gl.luminance = std::make_unique<EffectPassProgram>("ContrastStretchLuminance.glsl");
    gl.reduce = std::make_unique<EffectPassProgram>("ContrastStretchReduction.glsl");
    gl.adapt = std::make_unique<EffectPassProgram>("ContrastStretchAdaptation.glsl");
    gl.apply = std::make_unique<EffectPassProgram>("ContrastStretchApply.glsl");
    // The plain copy: the accumulation pass without blending fetches one texel
    // and writes it.
    gl.copy = std::make_unique<EffectPassProgram>("MotionBlurAccumulation.glsl");
    gl.source = MakeTarget(kWidth, kHeight);
    gl.destination = MakeTarget(kWidth, kHeight);
    int width = kWidth, height = kHeight;
    gl.chain.push_back(MakeTarget(width, height));
    // Halves by the same rule as DirectContrastStretch, so the chain ends up with eight targets
    // and a frame draws seven reductions. Change both loops together.
    while (width > 1 || height > 1)
    {
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        gl.chain.push_back(MakeTarget(width, height));
    }
    gl.adapted[0] = MakeTarget(1, 1);
    gl.adapted[1] = MakeTarget(1, 1);
    return true;
}
} // namespace

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("legacy-effect-frame-bench"))
        return 1;
    // Declared outside the block below, so it outlives the bench and the benchmarks that reach it
    // through s_GL.
    StretchOnGL gl{};
    {
        // The bench is declared first in this block, so the references declared after it are
        // released before it is destroyed.
        auto bench = std::make_unique<effect_bench::EffectTestBench>(std::vector<std::string>{},
                                                                     std::vector<std::string>{}, false);
        s_Bench = bench.get();
        // This reference keeps the array alive while the direct lists use it through the raw
        // s_Taps pointer. The source and destination below are held in the same way.
        Ref<Array<Vector2>> taps = Array<Vector2>::New(4);
        s_Taps = taps.Get();
        OrvexEngine::Camera* camera = bench->NewCamera();
        Ref<RenderTexture> source = bench->SourceImage(kWidth, kHeight);
        Ref<RenderTexture> destination = bench->SourceImage(kWidth, kHeight);
        s_Source = source.Get();
        s_Destination = destination.Get();
        RegisterRecordingBenchmarks(camera);
        if (PrepareSoftwareRasteriser(gl))
        {
            s_GL = &gl;
            benchmark::RegisterBenchmark("BM_ContrastStretchOnSoftwareRasteriser",
                                         BM_ContrastStretchOnSoftwareRasteriser);
            benchmark::RegisterBenchmark("BM_PlainCopyOnSoftwareRasteriser",
                                         BM_PlainCopyOnSoftwareRasteriser);
        }

        // Must stay inside this block, since the registered functions use the bench, the images
        // and the taps through the file's static pointers.
        benchmark::RunSpecifiedBenchmarks();
    }
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
