// The script side of one frame of the optimized blur, the fast bloom, the
// unsharp mask, the ambient obscurance, the antialiasing and the deprecated
// bloom (default settings, 128 x 96) on the recording device against the same list
// of temporaries, property sets and blits issued directly from C++ with the
// effect's own materials, each reporting the managed bytes it allocates per
// frame; and the optimized blur's passes drawn on the software rasteriser at
// 128 x 96 against one plain copy there, in the same program.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/EffectBench/EffectTestBench.h"
#include "Testing/Graphics/GLESTestContext.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "managed/OrvexEngine/Graphics.h"
#include "scripts/ImageEffects/Antialiasing.h"
#include "scripts/ImageEffects/BloomAndFlares.h"
#include "scripts/ImageEffects/BlurOptimized.h"
#include "scripts/ImageEffects/ContrastEnhance.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/OptimizedBloom.h"
#include "scripts/ImageEffects/ScreenSpaceAmbientObscurance.h"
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
using OrvexEngine::Graphics;
using OrvexEngine::RenderTexture;
using OrvexEngine::Vector4;
using zembla::Ref;

// Registers pairs of frame functions with the benchmark library, one calling a script's
// OnRenderImage and one issuing a fixed list of blits, and times both through RunFrames.
// RunBenchmarkBody starts the runtime, fills the shared static pointers, registers the rows and
// runs them while the objects behind those pointers are alive. The direct lists borrow the
// materials held by the scripts, so the scripts are added, given their shaders and stepped before
// a frame runs. A second, separate pair draws with raw GL on targets of its own and is registered
// when an OpenGL ES 3 context exists.
constexpr int kWidth = 128;
constexpr int kHeight = 96;

// Borrowed pointers, set by RunBenchmarkBody, through which the benchmark functions reach the
// bench and its two images. They own nothing: the objects live in the inner block of
// RunBenchmarkBody, and a frame may run only while that block is open.
effect_bench::EffectTestBench* s_Bench = nullptr;
RenderTexture* s_Source = nullptr;
RenderTexture* s_Destination = nullptr;

using Frame = std::function<void(const Ref<RenderTexture>&, const Ref<RenderTexture>&)>;

// Runs one frame function per iteration after a first frame outside the
// timing, and reports the managed bytes allocated per frame.
void RunFrames(benchmark::State& state, const Frame& frame)
{
    // The frame functions take Refs, so the raw pointers are wrapped once here, outside the timed
    // loop.
    Ref<RenderTexture> source(s_Source), destination(s_Destination);
    frame(source, destination);
    // Drops what the first frame recorded. The loop does the same after each frame so the record
    // list does not grow with the iteration count; that clearing is timed, but equally for the
    // script row and the direct row.
    s_Bench->ClearRecords();
    // This collector counter is a running total of bytes allocated, not the live heap, so a
    // collection during the loop does not lower the difference taken below.
    const size_t gcBefore = GC_get_total_bytes();
    for (auto _ : state)
    {
        frame(source, destination);
        s_Bench->ClearRecords();
    }
    // Read after the loop, when iterations() holds the final count. If 1000 frames raise the total
    // by 48000 bytes, the row reports 48 bytes per frame.
    state.counters["gc_bytes_per_frame"] =
        static_cast<double>(GC_get_total_bytes() - gcBefore) / static_cast<double>(state.iterations());
}

// Takes a temporary with no depth buffer and sets its filter explicitly, so the result does not
// depend on the filter GetTemporary hands back. The caller owns the temporary and must pass it to
// ReleaseTemporary.
Ref<RenderTexture> Bilinear(int width, int height, OrvexEngine::RenderTextureFormat format)
{
    Ref<RenderTexture> texture = RenderTexture::GetTemporary(width, height, 0, format);
    texture->set_filterMode(OrvexEngine::FilterMode::Bilinear);
    return texture;
}

// The obscurance's, the antialiasing's and the old bloom's property IDs
// beside the shared ones.
struct ExtraPropertyIDs
{
    // The fields are filled by position in RegisterRecordingBenchmarks. All twelve are int32_t, so
    // swapping two here without swapping the initialisers still compiles and sends values to the
    // wrong properties. The threshold here is the antialiasing's edge threshold; the blooms and
    // the unsharp mask use the one in EffectPropertyIDs.
    int32_t info, inverse, random, radius, radiusSquared, blurDistance, axis, obscurance;
    int32_t thresholdMin, threshold, sharpness, alphaMask;
};

// The obscurance's three passes as a C++ caller issues them.
void DirectAmbientObscurance(ScreenSpaceAmbientObscurance* obscurance, OrvexEngine::Camera* camera,
                             const EffectPropertyIDs& ids, const ExtraPropertyIDs& more,
                             const Ref<RenderTexture>& s, const Ref<RenderTexture>& d)
{
    OrvexEngine::Material* m = obscurance->obscuranceMaterial.Get();
    const OrvexEngine::Matrix4x4 p = camera->get_projectionMatrix();
    const float w = static_cast<float>(OrvexEngine::Screen::get_width());
    const float h = static_cast<float>(OrvexEngine::Screen::get_height());
    // The first two numbers are a scale per pixel and the last two an offset. With items 2 and 6
    // at zero, x * column + z runs from 1 / p[0] at column 0 to -1 / p[0] at column w, and y and w
    // do the same for rows with p[5].
    m->SetVector(more.info,
                 Vector4(-2.0f / (w * p.get_Item(0)), -2.0f / (h * p.get_Item(5)),
                         (1.0f - p.get_Item(2)) / p.get_Item(0), (1.0f + p.get_Item(6)) / p.get_Item(5)));
    m->SetMatrix(more.inverse, OrvexEngine::Matrix4x4::Inverse(p));
    m->SetTexture(more.random, Ref<OrvexEngine::Texture>(obscurance->randomTexture.Get()));
    m->SetFloat(more.radius, 0.2f);
    // The square of the radius set just above, 0.2 * 0.2 = 0.04. Change the two together.
    m->SetFloat(more.radiusSquared, 0.04f);
    m->SetFloat(ids.intensity, 0.5f);
    m->SetFloat(more.blurDistance, 1.25f);
    Ref<RenderTexture> o =
        RenderTexture::GetTemporary(kWidth, kHeight, 0, OrvexEngine::RenderTextureFormat::Default);
    Graphics::Blit(s, o, m, 0);
    // The axis is a property of the material that both blur blits share, so it has to be set
    // before each of them: x for the blit from o to a, y for the blit back.
    m->SetVector(more.axis, Vector4(1.0f, 0.0f, 0.0f, 0.0f));
    Ref<RenderTexture> a =
        RenderTexture::GetTemporary(kWidth, kHeight, 0, OrvexEngine::RenderTextureFormat::Default);
    Graphics::Blit(o, a, m, 1);
    // Released as soon as its last reader has been issued, then taken again for the second blur.
    // This way the list holds at most two temporaries at once.
    RenderTexture::ReleaseTemporary(o);
    m->SetVector(more.axis, Vector4(0.0f, 1.0f, 0.0f, 0.0f));
    o = RenderTexture::GetTemporary(kWidth, kHeight, 0, OrvexEngine::RenderTextureFormat::Default);
    Graphics::Blit(a, o, m, 1);
    RenderTexture::ReleaseTemporary(a);
    // The final blit reads the blurred obscurance through this property, while its source is the
    // untouched frame. So o may be released only after that blit.
    m->SetTexture(more.obscurance, Ref<OrvexEngine::Texture>(o.Get()));
    Graphics::Blit(s, d, m, 2);
    RenderTexture::ReleaseTemporary(o);
}

// The old bloom's bright pass, blurs and blend as a C++ caller issues them.
void DirectBloomAndFlares(BloomAndFlares* old, const EffectPropertyIDs& ids, const ExtraPropertyIDs& more,
                          const Ref<RenderTexture>& s, const Ref<RenderTexture>& d)
{
    const auto format = static_cast<OrvexEngine::RenderTextureFormat>(kFormatDefault);
    // One half-size texture of 64 x 48 and three quarter-size ones of 32 x 24. The frame reaches
    // quarter size in two steps, through hd, which is then no longer needed.
    Ref<RenderTexture> hd = RenderTexture::GetTemporary(kWidth / 2, kHeight / 2, 0, format);
    Ref<RenderTexture> r = RenderTexture::GetTemporary(kWidth / 4, kHeight / 4, 0, format);
    Ref<RenderTexture> q = RenderTexture::GetTemporary(kWidth / 4, kHeight / 4, 0, format);
    Ref<RenderTexture> t = RenderTexture::GetTemporary(kWidth / 4, kHeight / 4, 0, format);
    Graphics::Blit(s, hd, old->blendMaterial, 2);
    Graphics::Blit(hd, r, old->blendMaterial, 2);
    RenderTexture::ReleaseTemporary(hd);
    old->brightPassMaterial->SetVector(ids.threshold, Vector4(0.5f, 2.0f, 0.0f, 0.0f));
    old->brightPassMaterial->SetFloat(more.alphaMask, 0.5f);
    Graphics::Blit(r, q, old->brightPassMaterial, -1);
    // The bright pass has read r, and the next use of r is as a target, so its old contents need
    // not be kept. Each discard in this function has to come after the blit that reads the
    // texture.
    r->DiscardContents();
    const float aspect = static_cast<float>(kWidth) / static_cast<float>(kHeight);
    for (int i = 0; i < 2; ++i)
    {
        // The spread is 1.5 in the first iteration and 2.25 in the second. The vertical offsets
        // are 1.5 / 512 and 2.25 / 512; the horizontal ones are also divided by the aspect of 4 /
        // 3, giving 1.125 / 512 and 1.6875 / 512.
        const float spread = (1.0f + 0.5f * static_cast<float>(i)) * 1.5f;
        // The first iteration starts from the bright pass result in q. It ends in r, so the second
        // iteration reads r and q is not used again.
        const Ref<RenderTexture>& from = i == 0 ? q : r;
        old->separableBlurMaterial->SetVector(ids.offsets, Vector4(0.0f, spread / 512.0f, 0.0f, 0.0f));
        Graphics::Blit(from, t, old->separableBlurMaterial, -1);
        from->DiscardContents();
        old->separableBlurMaterial->SetVector(ids.offsets,
                                              Vector4(spread / aspect / 512.0f, 0.0f, 0.0f, 0.0f));
        Graphics::Blit(t, r, old->separableBlurMaterial, -1);
        t->DiscardContents();
    }
    old->blendMaterial->SetFloat(ids.intensity, 1.0f);
    // The blend gets the full-size frame through this property and the blurred quarter-size
    // texture as the blit's source.
    old->blendMaterial->SetTexture(ids.colorBuffer, s);
    Graphics::Blit(r, d, old->blendMaterial, 1);
    RenderTexture::ReleaseTemporary(r);
    RenderTexture::ReleaseTemporary(q);
    RenderTexture::ReleaseTemporary(t);
}

// Puts the six scripts on the camera's object, gives them their shaders, steps the world and
// registers two rows per effect. Needs s_Bench to be set. The frames run later, from copies of the
// script pointers and property IDs, so the scripts must outlive the benchmark run.
void RegisterRecordingBenchmarks(OrvexEngine::Camera* camera)
{
    const EffectPropertyIDs& ids = GetEffectPropertyIDs();
    BlurOptimized* blur = s_Bench->World().AddScript<BlurOptimized>(camera->get_gameObject());
    // The number is the shader's pass count and has to exceed the highest pass index a frame
    // draws: the direct list below uses passes 0 to 2 of these five.
    blur->blurShader = s_Bench->AddShader(kBlurOptimizedShaderName, 5);
    ContrastEnhance* enhance = s_Bench->World().AddScript<ContrastEnhance>(camera->get_gameObject());
    enhance->separableBlurShader = s_Bench->AddShader(kContrastEnhanceBlurShaderName, 1);
    enhance->compositeShader = s_Bench->AddShader(kContrastEnhanceCompositeShaderName, 1);
    OptimizedBloom* bloom = s_Bench->World().AddScript<OptimizedBloom>(camera->get_gameObject());
    bloom->bloomShader = s_Bench->AddShader(kOptimizedBloomShaderName, 6);
    ScreenSpaceAmbientObscurance* obscurance =
        s_Bench->World().AddScript<ScreenSpaceAmbientObscurance>(camera->get_gameObject());
    obscurance->obscuranceShader = s_Bench->AddShader(kObscuranceShaderName, 5);
    Antialiasing* antialiasing = s_Bench->World().AddScript<Antialiasing>(camera->get_gameObject());
    // Addresses of the shader fields in mode order, so that the loop can pair field n with entry n
    // of the name and pass count tables.
    Ref<OrvexEngine::Shader>* modeShaders[] = {&antialiasing->mode0Shader, &antialiasing->mode1Shader,
                                               &antialiasing->mode2Shader, &antialiasing->mode3Shader,
                                               &antialiasing->mode4Shader, &antialiasing->mode5Shader,
                                               &antialiasing->mode6Shader};
    for (int mode = 0; mode < 7; ++mode)
        *modeShaders[mode] =
            s_Bench->AddShader(kAntialiasingShaderNames[mode], kAntialiasingPassCounts[mode]);
    BloomAndFlares* old = s_Bench->World().AddScript<BloomAndFlares>(camera->get_gameObject());
    old->blendShader = s_Bench->AddShader(kBloomBlendShaderName, 11);
    old->flareShader = s_Bench->AddShader(kBloomLensFlareShaderName, 1);
    old->vignetteShader = s_Bench->AddShader(kVignetteDarkenShaderName, 1);
    old->separableBlurShader = s_Bench->AddShader(kSeparableBlurShaderName, 1);
    old->addShader = s_Bench->AddShader(kAdditiveCombineShaderName, 1);
    old->anamorphicShader = s_Bench->AddShader(kBloomBlurFlareShaderName, 5);
    old->brightPassShader = s_Bench->AddShader(kMaskedBrightPassShaderName, 1);
    // The shader fields are all filled before the world steps, so the scripts find them when they
    // first run. The direct lists read the scripts' materials, and nothing in this function
    // creates those itself.
    s_Bench->World().Step();
    // Resolves the names once, up front. Doing it inside a frame would add the managed string made
    // here to the bytes reported for the direct lists.
    auto id = [](const char* name)
    { return OrvexEngine::Shader::PropertyToID(zembla::String::FromUtf8(name)); };
    const ExtraPropertyIDs more{
        id(kPropProjectionInfo), id(kPropInverseProjection), id(kPropRandomTex),
        id(kPropRadius),         id(kPropRadiusSquared),     id(kPropBlurFilterDistance),
        id(kPropAxis),           id(kPropObscuranceTex),     id(kPropEdgeThresholdMin),
        id(kPropEdgeThreshold),  id(kPropEdgeSharpness),     id(kPropAlphaMaskWeight)};

    struct Pair
    {
        const char* name;
        Frame script;
        Frame direct;
    };
    const Pair pairs[] = {
        {"BlurOptimized", [=](auto& s, auto& d) { blur->OnRenderImage(s, d); },
         [=](auto& s, auto& d)
         {
             // Six blits and five temporaries: the reduction to 64 x 48, two iterations of two
             // blurs, and the copy out. Each [=] lambda holds its own copy of ids, because
             // capturing a reference by value copies the object it refers to.
             OrvexEngine::Material* m = blur->blurMaterial.Get();
             m->SetVector(ids.parameter, Vector4(1.5f, -1.5f, 0.0f, 0.0f));
             s->set_filterMode(OrvexEngine::FilterMode::Bilinear);
             const auto format = s->get_format();
             Ref<RenderTexture> rt = Bilinear(kWidth / 2, kHeight / 2, format);
             Graphics::Blit(s, rt, m, 0);
             for (int i = 0; i < 2; ++i)
             {
                 // 1.5 in the first iteration and 2.5 in the second, passed with both signs and
                 // shared by passes 1 and 2.
                 const float spacing = 1.5f + static_cast<float>(i);
                 m->SetVector(ids.parameter, Vector4(spacing, -spacing, 0.0f, 0.0f));
                 Ref<RenderTexture> t = Bilinear(kWidth / 2, kHeight / 2, format);
                 Graphics::Blit(rt, t, m, 1);
                 // rt has been read and is given back before the next one is taken, so no more
                 // than two temporaries are held at a time.
                 RenderTexture::ReleaseTemporary(rt);
                 rt = Bilinear(kWidth / 2, kHeight / 2, format);
                 Graphics::Blit(t, rt, m, 2);
                 RenderTexture::ReleaseTemporary(t);
             }
             Graphics::Blit(rt, d);
             RenderTexture::ReleaseTemporary(rt);
         }},
        {"OptimizedBloom", [=](auto& s, auto& d) { bloom->OnRenderImage(s, d); },
         [=](auto& s, auto& d)
         {
             OrvexEngine::Material* m = bloom->bloomMaterial.Get();
             m->SetVector(ids.parameter, Vector4(0.5f, 0.0f, 0.25f, 0.75f));
             s->set_filterMode(OrvexEngine::FilterMode::Bilinear);
             const auto format = s->get_format();
             Ref<RenderTexture> rt = Bilinear(kWidth / 4, kHeight / 4, format);
             Graphics::Blit(s, rt, m, 1);
             // Sets the same four values again. Removing it would not change what the passes read,
             // but it would change the number of property sets being timed.
             m->SetVector(ids.parameter, Vector4(0.5f, 0.0f, 0.25f, 0.75f));
             Ref<RenderTexture> t = Bilinear(kWidth / 4, kHeight / 4, format);
             Graphics::Blit(rt, t, m, 2);
             RenderTexture::ReleaseTemporary(rt);
             rt = Bilinear(kWidth / 4, kHeight / 4, format);
             Graphics::Blit(t, rt, m, 3);
             RenderTexture::ReleaseTemporary(t);
             // Pass 0 takes the frame as its source and the blurred bloom from this property,
             // which is why rt is released after that blit.
             m->SetTexture(ids.bloom, rt);
             Graphics::Blit(s, d, m, 0);
             RenderTexture::ReleaseTemporary(rt);
         }},
        {"ContrastEnhance", [=](auto& s, auto& d) { enhance->OnRenderImage(s, d); },
         [=](auto& s, auto& d)
         {
             Ref<RenderTexture> half = RenderTexture::GetTemporary(kWidth / 2, kHeight / 2, 0);
             Graphics::Blit(s, half);
             Ref<RenderTexture> quarter = RenderTexture::GetTemporary(kWidth / 4, kHeight / 4, 0);
             Graphics::Blit(half, quarter);
             RenderTexture::ReleaseTemporary(half);
             // The step is one texel of the quarter-size texture: 4 / 96 = 1 / 24 for its 24 rows
             // here, and 4 / 128 = 1 / 32 for its 32 columns in the horizontal blur below.
             enhance->blurMaterial->SetVector(ids.offsets, Vector4(0.0f, 4.0f / kHeight, 0.0f, 0.0f));
             Ref<RenderTexture> second = RenderTexture::GetTemporary(kWidth / 4, kHeight / 4, 0);
             Graphics::Blit(quarter, second, enhance->blurMaterial, -1);
             RenderTexture::ReleaseTemporary(quarter);
             enhance->blurMaterial->SetVector(ids.offsets, Vector4(4.0f / kWidth, 0.0f, 0.0f, 0.0f));
             quarter = RenderTexture::GetTemporary(kWidth / 4, kHeight / 4, 0);
             Graphics::Blit(second, quarter, enhance->blurMaterial, -1);
             RenderTexture::ReleaseTemporary(second);
             enhance->compositeMaterial->SetTexture(ids.blurredTex, quarter);
             enhance->compositeMaterial->SetFloat(ids.intensity, 0.5f);
             enhance->compositeMaterial->SetFloat(ids.threshold, 0.0f);
             Graphics::Blit(s, d, enhance->compositeMaterial, -1);
             RenderTexture::ReleaseTemporary(quarter);
         }},
        {"AmbientObscurance", [=](auto& s, auto& d) { obscurance->OnRenderImage(s, d); },
         [=](auto& s, auto& d) { DirectAmbientObscurance(obscurance, camera, ids, more, s, d); }},
        {"Antialiasing", [=](auto& s, auto& d) { antialiasing->OnRenderImage(s, d); },
         [=](auto& s, auto& d)
         {
             // This list draws with the mode 1 material and fixed values. If the script's mode or
             // its settings change, change them here too, or the two rows no longer time the same
             // work.
             OrvexEngine::Material* m = antialiasing->mode1Material.Get();
             m->SetFloat(more.thresholdMin, 0.05f);
             m->SetFloat(more.threshold, 0.2f);
             m->SetFloat(more.sharpness, 4.0f);
             Graphics::Blit(s, d, m, -1);
         }},
        {"BloomAndFlares", [=](auto& s, auto& d) { old->OnRenderImage(s, d); },
         [=](auto& s, auto& d) { DirectBloomAndFlares(old, ids, more, s, d); }},
    };
    // Gives two rows per effect, such as BM_AntialiasingScriptFrame and BM_AntialiasingDirectList.
    // The rows run after this function has returned and the pairs array is gone, so each
    // registered lambda captures its own copy of the frame function.
    for (const Pair& pair : pairs)
    {
        benchmark::RegisterBenchmark((std::string("BM_") + pair.name + "ScriptFrame").c_str(),
                                     [frame = pair.script](benchmark::State& state)
                                     { RunFrames(state, frame); });
        benchmark::RegisterBenchmark((std::string("BM_") + pair.name + "DirectList").c_str(),
                                     [frame = pair.direct](benchmark::State& state)
                                     { RunFrames(state, frame); });
    }
}

// ---- the optimized blur's passes on the software rasteriser ----

using effect_bench_gl::GLTarget;
using effect_bench_gl::MakeTarget;

using effect_test::EffectPassProgram;

struct BlurOnGL
{
    // Indexed by the pass number in the shader source: 0 reduces into a, 1 blurs from a to b, 2
    // blurs from b back to a. Both a and b are half size; source and destination are full size.
    std::unique_ptr<EffectPassProgram> passes[3];
    std::unique_ptr<EffectPassProgram> copy;
    GLTarget source, destination, a, b;
};
BlurOnGL* s_GL = nullptr;

// Draws one pass from one target into another. The program is made current first because
// glUniform4f writes to the current program, and the viewport is set each time because target
// sizes differ. The two targets must not be the same, since sampling a texture while rendering
// into it is undefined in GL. The texel size describes the target read: 1/128, 1/96, 128, 96 for
// the source.
void Draw(const EffectPassProgram& pass, const GLTarget& into, const GLTarget& from, float spacing)
{
    pass.Use();
    glBindFramebuffer(GL_FRAMEBUFFER, into.framebuffer);
    glViewport(0, 0, into.width, into.height);
    pass.Texture(kPropMainTex, 0, from.texture);
    glUniform4f(pass.Uniform("_MainTex_TexelSize"), 1.0f / static_cast<float>(from.width),
                1.0f / static_cast<float>(from.height), static_cast<float>(from.width),
                static_cast<float>(from.height));
    glUniform4f(pass.Uniform(kPropParameter), spacing, -spacing, 0.0f, 0.0f);
    pass.Draw();
}

// Issues the same six draws as the direct blur list, with the same spacings. Each iteration leaves
// its result in a, so the copy out reads a whatever the number of iterations. glFinish waits for
// the drawing, so its cost falls inside the timed frame.
void BlurFrame(BlurOnGL& gl)
{
    Draw(*gl.passes[0], gl.a, gl.source, 1.5f);
    for (int i = 0; i < 2; ++i)
    {
        const float spacing = 1.5f + static_cast<float>(i);
        Draw(*gl.passes[1], gl.b, gl.a, spacing);
        Draw(*gl.passes[2], gl.a, gl.b, spacing);
    }
    Draw(*gl.copy, gl.destination, gl.a, 0.0f);
    glFinish();
}

// The yardstick for BlurFrame, with the same Draw and the same glFinish. If each draw covers its
// target, this one writes 128 * 96 = 12288 pixels, and the blur writes five times 64 * 48 plus
// 12288, or 27648, which is 2.25 times as many.
void CopyFrame(BlurOnGL& gl)
{
    Draw(*gl.copy, gl.destination, gl.source, 0.0f);
    glFinish();
}

// The rasteriser compiles each program on its first draw: one frame before
// the timing.
void BM_BlurOptimizedOnSoftwareRasteriser(benchmark::State& state)
{
    BlurFrame(*s_GL);
    for (auto _ : state)
        BlurFrame(*s_GL);
}

void BM_PlainCopyOnSoftwareRasteriser(benchmark::State& state)
{
    CopyFrame(*s_GL);
    for (auto _ : state)
        CopyFrame(*s_GL);
}

// Returns false and leaves gl untouched when there is no test context or it is older than OpenGL
// ES 3. The context is tested first, so the version is asked for only when one exists. On success
// it builds the programs and targets the two GL rows need.
bool PrepareSoftwareRasteriser(BlurOnGL& gl)
{
    if (GetGLESTestContext() == nullptr || GetGLESTestContextMajorVersion() < 3)
        return false;
    for (int pass = 0; pass < 3; ++pass)
        gl.passes[pass] = std::make_unique<EffectPassProgram>("BlurOptimized.glsl", pass);
    // The plain copy: the accumulation pass without blending fetches one texel
    // and writes it.
    gl.copy = std::make_unique<EffectPassProgram>("MotionBlurAccumulation.glsl");
    gl.source = MakeTarget(kWidth, kHeight);
    gl.destination = MakeTarget(kWidth, kHeight);
    gl.a = MakeTarget(kWidth / 2, kHeight / 2);
    gl.b = MakeTarget(kWidth / 2, kHeight / 2);
    return true;
}
} // namespace

namespace
{
// Returns 1 without running a row if the scripting runtime does not start. A missing GL context is
// not an error: the recording rows still run and the two rasteriser rows are left out.
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("blur-family-frame-bench"))
        return 1;
    // Declared outside the block so that it outlives the benchmark run, which reaches it through
    // s_GL.
    BlurOnGL gl{};
    {
        auto bench = std::make_unique<effect_bench::EffectTestBench>(std::vector<std::string>{},
                                                                     std::vector<std::string>{}, false);
        // Set before RegisterRecordingBenchmarks, which already uses it to add scripts and
        // shaders.
        s_Bench = bench.get();
        OrvexEngine::Camera* camera = bench->NewCamera();
        Ref<RenderTexture> source = bench->SourceImage(kWidth, kHeight);
        Ref<RenderTexture> destination = bench->SourceImage(kWidth, kHeight);
        // The local Refs keep the two images alive; the statics only point at them.
        s_Source = source.Get();
        s_Destination = destination.Get();
        RegisterRecordingBenchmarks(camera);
        if (PrepareSoftwareRasteriser(gl))
        {
            // s_GL is set in the same branch that registers its two readers, so they can use it
            // without a null test.
            s_GL = &gl;
            benchmark::RegisterBenchmark("BM_BlurOptimizedOnSoftwareRasteriser",
                                         BM_BlurOptimizedOnSoftwareRasteriser);
            benchmark::RegisterBenchmark("BM_PlainCopyOnSoftwareRasteriser",
                                         BM_PlainCopyOnSoftwareRasteriser);
        }

        // Has to stay inside this block: the registered frames use the bench, its scripts and the
        // two images, and all of these go away when the block closes.
        benchmark::RunSpecifiedBenchmarks();
    }
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
