// Camera frames with image effects drawn through the engine on the software
// rasteriser against raw-GL replicas of the same passes, in one program.
//
// The product frame is the engine-path bench's: the engine's OpenGL ES
// device on the test context, the effect scripts on the camera's object with
// the sample Data's shaders, the camera rendering four quads at 64 x 64 into
// its target and running the effects in its image stage; each frame ends with
// glFinish. The replica draws the same passes with GL calls of its own: the
// quads (one draw each) into a colour and depth target, the depth pass where
// the effect asks for the camera's depth texture, and each effect pass at the
// sizes the effect uses, from the same GLSL sources; also ended by glFinish.
// Rows: Bloom, the optimized blur, the contrast stretch, and the stack of
// fog, overlay, fast bloom and vignette. One Graphics.Blit of the frame on the
// same device is timed beside them.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Tools/SampleData/SampleData.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/EffectBench/EngineEffectBench.h"
#include "Testing/Graphics/GLESTestContext.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "managed/OrvexEngine/Graphics.h"
#include "scripts/ImageEffects/Bloom.h"
#include "scripts/ImageEffects/BlurOptimized.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/GlobalFog.h"
#include "scripts/ImageEffects/Legacy/ContrastStretch.h"
#include "scripts/ImageEffects/OptimizedBloom.h"
#include "scripts/ImageEffects/ScreenOverlay.h"
#include "scripts/ImageEffects/VignetteAndChromaticAberration.h"
#include "scripts/ImageEffects/bench/EffectGLTarget.h"
#include "scripts/ImageEffects/tests/EffectShaderSource.h"
#include "scripts/ImageEffects/tests/EngineShaders.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace image_effects;
using effect_bench::EngineEffectBench;
using effect_bench_gl::GLTarget;
using effect_bench_gl::MakeTarget;
using effect_test::EffectPassProgram;
using OrvexEngine::RenderTexture;
using zembla::Ref;

constexpr int kSize = EngineEffectBench::kSize;

// The scene: pixel rectangles from the bottom left, a colour and a distance.
struct SceneQuad
{
    int x0, y0, x1, y1;
    std::array<float, 4> colour;
    float z;
};
constexpr SceneQuad kScene[] = {
    {0, 0, 32, kSize, {0.25f, 0.25f, 0.25f, 1.0f}, 12.0f},
    {32, 0, kSize, kSize, {0.5f, 0.45f, 0.4f, 1.0f}, 16.0f},
    {8, 40, 56, 48, {0.8f, 0.2f, 0.1f, 1.0f}, 10.0f},
    {24, 16, 40, 32, {1.0f, 1.0f, 1.0f, 1.0f}, 8.0f},
};

EngineEffectBench* s_Bench = nullptr;

// ---- the product ----

using AddEffects = std::function<void(EngineEffectBench&)>;

// Puts the effects on the camera, renders one checked frame (which starts
// them), then times camera frames ended by glFinish.
void ProductFrames(benchmark::State& state, const AddEffects& add)
{
    EngineEffectBench& bench = *s_Bench;
    bench.RemoveEffects();
    bench.Camera()->set_depthTextureMode(static_cast<OrvexEngine::DepthTextureMode>(0));
    bench.InvalidateDeviceState();
    add(bench);
    bench.Render();
    if (!bench.Failures().empty())
    {
        state.SkipWithError(bench.FailureText().c_str());
        return;
    }
    for (auto _ : state)
    {
        bench.RenderCamera();
        glFinish();
    }
}

void AddBloom(EngineEffectBench& bench)
{
    Bloom* bloom = bench.AddEffect<Bloom>();
    bloom->blendShader = bench.FindShader(kBloomBlendShaderName);
    bloom->flareShader = bench.FindShader(kBloomLensFlareShaderName);
    bloom->blurFlareShader = bench.FindShader(kBloomBlurFlareShaderName);
    bloom->brightPassShader = bench.FindShader(kBloomBrightPassShaderName);
}

void AddBlur(EngineEffectBench& bench)
{
    BlurOptimized* blur = bench.AddEffect<BlurOptimized>();
    blur->blurShader = bench.FindShader(kBlurOptimizedShaderName);
}

void AddStretch(EngineEffectBench& bench)
{
    ContrastStretch* stretch = bench.AddEffect<ContrastStretch>();
    stretch->luminanceShader = bench.FindShader(kContrastLuminanceShaderName);
    stretch->reduceShader = bench.FindShader(kContrastReduceShaderName);
    stretch->adaptShader = bench.FindShader(kContrastAdaptShaderName);
    stretch->applyShader = bench.FindShader(kContrastApplyShaderName);
}

void AddStack(EngineEffectBench& bench)
{
    GlobalFog* fog = bench.AddEffect<GlobalFog>();
    fog->fogPassShader = bench.FindShader(kGlobalFogShaderName);
    ScreenOverlay* overlay = bench.AddEffect<ScreenOverlay>();
    overlay->overlayPassShader = bench.FindShader(kScreenOverlayShaderName);
    OptimizedBloom* bloom = bench.AddEffect<OptimizedBloom>();
    bloom->bloomShader = bench.FindShader(kOptimizedBloomShaderName);
    VignetteAndChromaticAberration* vignette = bench.AddEffect<VignetteAndChromaticAberration>();
    vignette->darkenShader = bench.FindShader(kVignetteDarkenShaderName);
    vignette->blurShader = bench.FindShader(kSeparableBlurShaderName);
    vignette->aberrationShader = bench.FindShader(kChromaticAberrationShaderName);
}

void BM_BloomProductFrame(benchmark::State& state)
{
    ProductFrames(state, AddBloom);
}
void BM_BlurOptimizedProductFrame(benchmark::State& state)
{
    ProductFrames(state, AddBlur);
}
void BM_ContrastStretchProductFrame(benchmark::State& state)
{
    ProductFrames(state, AddStretch);
}
void BM_FourEffectStackProductFrame(benchmark::State& state)
{
    ProductFrames(state, AddStack);
}

// One plain copy of the frame on the engine's device.
void BM_OneBlitOnEngineDevice(benchmark::State& state)
{
    EngineEffectBench& bench = *s_Bench;
    bench.InvalidateDeviceState();
    Ref<RenderTexture> source = RenderTexture::GetTemporary(kSize, kSize, 0);
    Ref<RenderTexture> destination = RenderTexture::GetTemporary(kSize, kSize, 0);
    OrvexEngine::Graphics::Blit(source, destination);
    glFinish();
    for (auto _ : state)
    {
        OrvexEngine::Graphics::Blit(source, destination);
        glFinish();
    }
    RenderTexture::ReleaseTemporary(source);
    RenderTexture::ReleaseTemporary(destination);
}

// ---- the replica ----

// A program of two stages given as text, with the vertex and colour
// attributes at 0 and 1.
GLuint BuildProgram(const char* vertex, const char* fragment)
{
    const GLuint program = glCreateProgram();
    for (auto [kind, text] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}})
    {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glBindAttribLocation(program, 0, "_glesVertex");
    glBindAttribLocation(program, 1, "_glesColor");
    glLinkProgram(program);
    return program;
}

constexpr char kSceneVertex[] =
    "#version 300 es\nin vec4 _glesVertex;\nin vec4 _glesColor;\n"
    "uniform highp mat4 glstate_matrix_mvp;\nout lowp vec4 colour;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; colour = _glesColor; }\n";
constexpr char kSceneFragment[] =
    "#version 300 es\nprecision mediump float;\nin lowp vec4 colour;\nout vec4 result;\n"
    "void main() { result = colour; }\n";
constexpr char kCasterVertex[] =
    "#version 300 es\nin vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n";
constexpr char kCasterFragment[] = "#version 300 es\nprecision mediump float;\nout vec4 result;\n"
                                   "void main() { result = vec4(0.0); }\n";

struct Replica
{
    GLuint sceneProgram = 0, casterProgram = 0;
    GLint sceneMvp = -1, casterMvp = -1;
    // Per quad: four corners (x, y, z, w) and four colours.
    std::vector<std::array<float, 16>> corners;
    std::vector<std::array<float, 16>> colours;
    GLTarget scene, destination, depthTexture;
    GLuint sceneDepth = 0;

    std::unique_ptr<EffectPassProgram> copy;
    // Bloom: blend passes 1, 2, 6 and 10, the bright pass, the blur.
    std::unique_ptr<EffectPassProgram> bloomComposite, bloomDownsample, bloomReduce, bloomAccumulate,
        bloomBright, bloomBlur;
    GLTarget half, halfUpscaled, quarter, quarterSecond, quarterWork;
    // The optimized blur's three passes.
    std::unique_ptr<EffectPassProgram> blur[3];
    GLTarget halfA, halfB;
    // The contrast stretch.
    std::unique_ptr<EffectPassProgram> luminance, reduce, adapt, apply;
    std::vector<GLTarget> chain;
    GLTarget adapted[2];
    int adaptedIndex = 0;
    // The stack.
    std::unique_ptr<EffectPassProgram> fog, overlay, fastBloom[4], darken, aberration;
    GLTarget fullA, fullB, overlayImage;
};
Replica* s_Replica = nullptr;

// The camera's projection for a quad at distance z: one unit a pixel from
// the middle, near 1, far 21.
void OrthographicMvp(float (&m)[16], float z)
{
    std::fill(std::begin(m), std::end(m), 0.0f);
    m[0] = 2.0f / kSize;
    m[5] = 2.0f / kSize;
    m[14] = (z - 1.0f) / 10.0f - 1.0f;
    m[15] = 1.0f;
}

void DrawQuads(GLuint program, GLint mvpLocation, const Replica& r, bool withColour)
{
    static const GLushort kIndices[] = {0, 1, 2, 0, 2, 3};
    glUseProgram(program);
    glEnableVertexAttribArray(0);
    if (withColour)
        glEnableVertexAttribArray(1);
    for (size_t i = 0; i < r.corners.size(); ++i)
    {
        float mvp[16];
        OrthographicMvp(mvp, kScene[i].z);
        glUniformMatrix4fv(mvpLocation, 1, GL_FALSE, mvp);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, r.corners[i].data());
        if (withColour)
            glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 0, r.colours[i].data());
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, kIndices);
    }
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
}

// The camera's part: the depth texture when asked, then the quads into the
// colour and depth target.
void DrawScene(const Replica& r, bool depthTexture)
{
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    if (depthTexture)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, r.depthTexture.framebuffer);
        glViewport(0, 0, kSize, kSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        DrawQuads(r.casterProgram, r.casterMvp, r, false);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, r.scene.framebuffer);
    glViewport(0, 0, kSize, kSize);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawQuads(r.sceneProgram, r.sceneMvp, r, true);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
}

void Draw(const EffectPassProgram& pass, const GLTarget& into, const GLTarget& from,
          const std::function<void(const EffectPassProgram&)>& setup = {})
{
    pass.Use();
    glBindFramebuffer(GL_FRAMEBUFFER, into.framebuffer);
    glViewport(0, 0, into.width, into.height);
    pass.Texture(kPropMainTex, 0, from.texture);
    glUniform4f(pass.Uniform("_MainTex_TexelSize"), 1.0f / static_cast<float>(from.width),
                1.0f / static_cast<float>(from.height), static_cast<float>(from.width),
                static_cast<float>(from.height));
    if (setup)
        setup(pass);
    pass.Draw();
}

void ClearTarget(const GLTarget& target)
{
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Bloom's default frame: the reductions, the bright pass, two blur
// iterations accumulated, the reduction of the sum, the half-size copy and
// the composite over the scene.
void BloomPasses(Replica& r)
{
    const auto offsets = [](float x, float y) {
        return [x, y](const EffectPassProgram& p) { glUniform4f(p.Uniform(kPropOffsets), x, y, 0.0f, 0.0f); };
    };
    const auto threshold = [](const EffectPassProgram& p)
    { glUniform4f(p.Uniform(kPropThreshold), 0.5f, 0.5f, 0.5f, 0.5f); };
    Draw(*r.bloomDownsample, r.half, r.scene);
    Draw(*r.bloomDownsample, r.quarterWork, r.half);
    Draw(*r.bloomReduce, r.quarter, r.quarterWork);
    Draw(*r.bloomBright, r.quarterSecond, r.quarter, threshold);
    for (int i = 0; i < 2; ++i)
    {
        const float spread = (1.0f + 0.25f * static_cast<float>(i)) * 2.5f;
        Draw(*r.bloomBlur, r.quarterWork, r.quarterSecond, offsets(0.0f, spread / 512.0f));
        Draw(*r.bloomBlur, r.quarterSecond, r.quarterWork, offsets(spread / 512.0f, 0.0f));
        if (i == 0)
        {
            ClearTarget(r.quarter);
            Draw(*r.copy, r.quarter, r.quarterSecond);
        }
        else
        {
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
            Draw(*r.bloomAccumulate, r.quarter, r.quarterSecond);
            glDisable(GL_BLEND);
        }
    }
    ClearTarget(r.quarterSecond);
    Draw(*r.bloomReduce, r.quarterSecond, r.quarter);
    Draw(*r.copy, r.halfUpscaled, r.quarterSecond);
    Draw(*r.bloomComposite, r.destination, r.halfUpscaled,
         [&](const EffectPassProgram& p)
         {
             p.Texture(kPropColorBuffer, 1, r.scene.texture);
             glUniform1f(p.Uniform(kPropIntensity), 0.5f);
         });
}

// The optimized blur's default: a half-size reduction, two iterations of
// the vertical and horizontal passes, the copy out.
void BlurPasses(Replica& r)
{
    const auto spacing = [](float s) {
        return [s](const EffectPassProgram& p) { glUniform4f(p.Uniform(kPropParameter), s, -s, 0.0f, 0.0f); };
    };
    Draw(*r.blur[0], r.halfA, r.scene, spacing(1.0f));
    for (int i = 0; i < 2; ++i)
    {
        const float s = 1.0f + static_cast<float>(i);
        Draw(*r.blur[1], r.halfB, r.halfA, spacing(s));
        Draw(*r.blur[2], r.halfA, r.halfB, spacing(s));
    }
    Draw(*r.copy, r.destination, r.halfA);
}

// The contrast stretch: the luminance, the reductions to one texel, the
// adaptation between the two one-texel targets, the stretch.
void StretchPasses(Replica& r)
{
    Draw(*r.luminance, r.chain[0], r.scene);
    for (size_t i = 1; i < r.chain.size(); ++i)
        Draw(*r.reduce, r.chain[i], r.chain[i - 1]);
    const int previous = r.adaptedIndex;
    r.adaptedIndex = 1 - r.adaptedIndex;
    Draw(*r.adapt, r.adapted[r.adaptedIndex], r.adapted[previous],
         [&](const EffectPassProgram& p)
         {
             p.Texture(kPropCurrentLuminance, 1, r.chain.back().texture);
             glUniform4f(p.Uniform(kPropAdaptParams), 0.02f, 0.2f, 0.6f, 0.0f);
         });
    Draw(*r.apply, r.destination, r.scene,
         [&](const EffectPassProgram& p)
         { p.Texture(kPropAdaptedLuminance, 1, r.adapted[r.adaptedIndex].texture); });
}

// Fog on the depth texture, the overlay, the fast bloom at a quarter, the
// vignette's darkening and its aberration into the target.
void StackPasses(Replica& r)
{
    Draw(*r.fog, r.fullA, r.scene,
         [&](const EffectPassProgram& p)
         {
             p.Texture(kPropCameraDepthTex, 1, r.depthTexture.texture);
             glUniform4f(p.Uniform("_ZBufferParams"), -20.0f, 21.0f, -0.952381f, 1.0f);
             glUniform1f(p.Uniform(kPropFogDensity), 0.01f);
         });
    Draw(*r.overlay, r.fullB, r.fullA,
         [&](const EffectPassProgram& p)
         {
             p.Texture(kPropOverlay, 1, r.overlayImage.texture);
             glUniform4f(p.Uniform(kPropUvTransform), 1.0f, 0.0f, 0.0f, 1.0f);
             glUniform1f(p.Uniform(kPropIntensity), 1.0f);
         });
    const auto bloomValues = [&](const EffectPassProgram& p)
    { glUniform4f(p.Uniform(kPropParameter), 0.5f, 0.0f, 0.25f, 0.75f); };
    Draw(*r.fastBloom[1], r.quarter, r.fullB, bloomValues);
    Draw(*r.fastBloom[2], r.quarterSecond, r.quarter, bloomValues);
    Draw(*r.fastBloom[3], r.quarter, r.quarterSecond, bloomValues);
    Draw(*r.fastBloom[0], r.fullA, r.fullB,
         [&](const EffectPassProgram& p)
         {
             bloomValues(p);
             p.Texture(kPropBloom, 1, r.quarter.texture);
         });
    Draw(*r.darken, r.fullB, r.fullA,
         [&](const EffectPassProgram& p)
         {
             glUniform1f(p.Uniform(kPropIntensity), 0.375f);
             glUniform1f(p.Uniform(kPropVignetteBlur), 0.0f);
         });
    Draw(*r.aberration, r.destination, r.fullB,
         [&](const EffectPassProgram& p) { glUniform1f(p.Uniform(kPropChannelShift), 0.2f); });
}

// The GL state the replica draws from, whatever the device left bound.
void ResetReplicaState()
{
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// The frame's textures off their units: the next frame draws into them.
void UnbindTextures()
{
    for (int unit = 1; unit >= 0; --unit)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

void ReplicaFrames(benchmark::State& state, void (*passes)(Replica&), bool depthTexture)
{
    Replica& r = *s_Replica;
    ResetReplicaState();
    // The rasteriser compiles each program on its first draw: one frame
    // before the timing.
    DrawScene(r, depthTexture);
    passes(r);
    UnbindTextures();
    glFinish();
    for (auto _ : state)
    {
        DrawScene(r, depthTexture);
        passes(r);
        UnbindTextures();
        glFinish();
    }
}

void BM_BloomReplica(benchmark::State& state)
{
    ReplicaFrames(state, BloomPasses, false);
}
void BM_BlurOptimizedReplica(benchmark::State& state)
{
    ReplicaFrames(state, BlurPasses, false);
}
void BM_ContrastStretchReplica(benchmark::State& state)
{
    ReplicaFrames(state, StretchPasses, false);
}
void BM_FourEffectStackReplica(benchmark::State& state)
{
    ReplicaFrames(state, StackPasses, true);
}

GLTarget MakeDepthTextureTarget()
{
    GLTarget target{0, 0, kSize, kSize};
    glGenTextures(1, &target.texture);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kSize, kSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &target.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, target.texture, 0);
    return target;
}

void PrepareReplica(Replica& r)
{
    r.sceneProgram = BuildProgram(kSceneVertex, kSceneFragment);
    r.casterProgram = BuildProgram(kCasterVertex, kCasterFragment);
    r.sceneMvp = glGetUniformLocation(r.sceneProgram, "glstate_matrix_mvp");
    r.casterMvp = glGetUniformLocation(r.casterProgram, "glstate_matrix_mvp");
    const float half = kSize / 2.0f;
    for (const SceneQuad& quad : kScene)
    {
        const float l = static_cast<float>(quad.x0) - half, rgt = static_cast<float>(quad.x1) - half;
        const float b = static_cast<float>(quad.y0) - half, t = static_cast<float>(quad.y1) - half;
        r.corners.push_back({l, b, 0, 1, rgt, b, 0, 1, rgt, t, 0, 1, l, t, 0, 1});
        std::array<float, 16> colour{};
        for (int v = 0; v < 4; ++v)
            std::copy(quad.colour.begin(), quad.colour.end(), colour.begin() + 4 * v);
        r.colours.push_back(colour);
    }
    r.scene = MakeTarget(kSize, kSize);
    glGenRenderbuffers(1, &r.sceneDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, r.sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kSize, kSize);
    glBindFramebuffer(GL_FRAMEBUFFER, r.scene.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, r.sceneDepth);
    r.depthTexture = MakeDepthTextureTarget();
    r.destination = MakeTarget(kSize, kSize);

    // The plain copy: the accumulation pass without blending fetches one
    // texel and writes it.
    r.copy = std::make_unique<EffectPassProgram>("MotionBlurAccumulation.glsl");
    r.bloomComposite = std::make_unique<EffectPassProgram>("BloomBlend.glsl", 1);
    r.bloomDownsample = std::make_unique<EffectPassProgram>("BloomBlend.glsl", 2);
    r.bloomReduce = std::make_unique<EffectPassProgram>("BloomBlend.glsl", 6);
    r.bloomAccumulate = std::make_unique<EffectPassProgram>("BloomBlend.glsl", 10);
    r.bloomBright = std::make_unique<EffectPassProgram>("BloomBrightPass.glsl", 1);
    r.bloomBlur = std::make_unique<EffectPassProgram>("BloomBlurAndFlares.glsl", 4);
    r.half = MakeTarget(kSize / 2, kSize / 2);
    r.halfUpscaled = MakeTarget(kSize / 2, kSize / 2);
    r.quarter = MakeTarget(kSize / 4, kSize / 4);
    r.quarterSecond = MakeTarget(kSize / 4, kSize / 4);
    r.quarterWork = MakeTarget(kSize / 4, kSize / 4);

    for (int pass = 0; pass < 3; ++pass)
        r.blur[pass] = std::make_unique<EffectPassProgram>("BlurOptimized.glsl", pass);
    r.halfA = MakeTarget(kSize / 2, kSize / 2);
    r.halfB = MakeTarget(kSize / 2, kSize / 2);

    r.luminance = std::make_unique<EffectPassProgram>("ContrastStretchLuminance.glsl");
    r.reduce = std::make_unique<EffectPassProgram>("ContrastStretchReduction.glsl");
    r.adapt = std::make_unique<EffectPassProgram>("ContrastStretchAdaptation.glsl");
    r.apply = std::make_unique<EffectPassProgram>("ContrastStretchApply.glsl");
    int size = kSize;
    r.chain.push_back(MakeTarget(size, size));
    while (size > 1)
    {
        size = std::max(size / 2, 1);
        r.chain.push_back(MakeTarget(size, size));
    }
    r.adapted[0] = MakeTarget(1, 1);
    r.adapted[1] = MakeTarget(1, 1);

    r.fog = std::make_unique<EffectPassProgram>("GlobalFog.glsl", 0);
    r.overlay = std::make_unique<EffectPassProgram>("ScreenOverlay.glsl", 3);
    for (int pass = 0; pass < 4; ++pass)
        r.fastBloom[pass] = std::make_unique<EffectPassProgram>("OptimizedBloom.glsl", pass);
    r.darken = std::make_unique<EffectPassProgram>("VignetteDarken.glsl", 0);
    r.aberration = std::make_unique<EffectPassProgram>("ChromaticAberration.glsl", 1);
    r.fullA = MakeTarget(kSize, kSize);
    r.fullB = MakeTarget(kSize, kSize);
    r.overlayImage = MakeTarget(4, 4);
}

bool PrepareProduct(EngineEffectBench& bench)
{
    if (!bench.Create())
        return false;
    effect_test::EngineShaders shaders;
    std::string error;
    if (!effect_test::MakeEngineShaders(shaders, error))
    {
        std::fprintf(stderr, "the effect shaders: %s\n", error.c_str());
        return false;
    }
    bench.AddShaders(shaders.records, shaders.blended);
    // The sample Data's quad shader, whose caster pass the depth texture needs.
    bench.SetQuadShader(kSampleShaderName);
    for (const SceneQuad& quad : kScene)
        bench.AddQuad(quad.x0, quad.y0, quad.x1, quad.y1, quad.colour, quad.z);
    if (!bench.Failures().empty())
    {
        std::fprintf(stderr, "the bench: %s\n", bench.FailureText().c_str());
        return false;
    }
    return true;
}
} // namespace

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("engine-effect-frame-bench"))
        return 1;
    if (GetGLESTestContext() == nullptr || GetGLESTestContextMajorVersion() < 3)
    {
        std::fprintf(stderr, "needs an OpenGL ES 3 context\n");
        return 1;
    }
    {
        auto bench = std::make_unique<EngineEffectBench>();
        if (!PrepareProduct(*bench))
            return 1;
        s_Bench = bench.get();
        Replica replica;
        PrepareReplica(replica);
        s_Replica = &replica;
        using Function = void (*)(benchmark::State&);
        const std::pair<const char*, Function> rows[] = {
            {"BM_BloomProductFrame", BM_BloomProductFrame},
            {"BM_BloomReplica", BM_BloomReplica},
            {"BM_BlurOptimizedProductFrame", BM_BlurOptimizedProductFrame},
            {"BM_BlurOptimizedReplica", BM_BlurOptimizedReplica},
            {"BM_ContrastStretchProductFrame", BM_ContrastStretchProductFrame},
            {"BM_ContrastStretchReplica", BM_ContrastStretchReplica},
            {"BM_FourEffectStackProductFrame", BM_FourEffectStackProductFrame},
            {"BM_FourEffectStackReplica", BM_FourEffectStackReplica},
            {"BM_OneBlitOnEngineDevice", BM_OneBlitOnEngineDevice},
        };
        for (const auto& [name, function] : rows)
            benchmark::RegisterBenchmark(name, function)->UseRealTime()->Unit(benchmark::kMicrosecond);

        benchmark::RunSpecifiedBenchmarks();
        bench->RemoveEffects();
    }
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
