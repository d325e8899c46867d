// The screen quad meshes for 256 x 128 texels built anew against filling the
// same vertex, texture-coordinate and index arrays in plain C++, and asked
// for again at the cached size; and the script side of one frame of tilt
// shift (at half size), sun shafts, the older depth of field and the
// scattering one's disc path at 128 x 96 on the recording device against
// the same property sets and blits issued directly from C++ with the
// effect's own materials, each reporting the managed bytes it allocates per
// frame, in the same program.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/EffectBench/EffectTestBench.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "managed/OrvexEngine/Graphics.h"
#include "scripts/ImageEffects/EffectDrawingUtility.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/LegacyDepthOfField.h"
#include "scripts/ImageEffects/ScatterDepthOfField.h"
#include "scripts/ImageEffects/ScreenMeshes.h"
#include "scripts/ImageEffects/SunShafts.h"
#include "scripts/ImageEffects/TiltShift.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace image_effects;
using OrvexEngine::Graphics;
using OrvexEngine::Material;
using OrvexEngine::RenderTexture;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using OrvexEngine::Vector4;
using zembla::Ref;

// The direct lists below write half and quarter sizes as kWidth / 2 and kWidth / 4, giving 64 x 48
// and 32 x 24, so both numbers should stay divisible by four. The older depth of field's list also
// spells the aspect out as 4.0f / 3.0f, which is 128 / 96 and does not follow a change made here.
constexpr int kWidth = 128;
constexpr int kHeight = 96;
// 256 x 128 makes 32768 quads. That is more than one mesh holds, so the build also covers the
// split into several meshes and a short last one.
constexpr int kMeshWidth = 256;
constexpr int kMeshHeight = 128;

// Borrowed pointers, set in RunBenchmarkBody, whose locals own the objects. The registered frames
// read them while the benchmarks run, so they are valid just inside that function's inner block.
effect_bench::EffectTestBench* s_Bench = nullptr;
RenderTexture* s_Source = nullptr;
RenderTexture* s_Destination = nullptr;

using Frame = std::function<void(const Ref<RenderTexture>&, const Ref<RenderTexture>&)>;

void RunFrames(benchmark::State& state, const Frame& frame)
{
    // The frame functions take references to Ref, so the raw statics are wrapped once here,
    // outside the timed loop.
    Ref<RenderTexture> source(s_Source), destination(s_Destination);
    // One untimed frame comes first, so work done on a first call stays out of both the timing and
    // the byte count. Its records are dropped before counting starts.
    frame(source, destination);
    s_Bench->ClearRecords();
    // The collector's total is a running sum of bytes allocated and does not fall when memory is
    // collected. The difference therefore counts allocations even if a collection happens during
    // the loop.
    const size_t gcBefore = GC_get_total_bytes();
    for (auto _ : state)
    {
        frame(source, destination);
        // Clearing after each frame keeps the recorded calls from piling up over many iterations.
        // It is inside the timed loop, but script frames and direct lists pay for it alike.
        s_Bench->ClearRecords();
    }
    // An average over the timed frames: 4800 bytes allocated in 100 iterations reports 48.
    state.counters["gc_bytes_per_frame"] =
        static_cast<double>(GC_get_total_bytes() - gcBefore) / static_cast<double>(state.iterations());
}

void BM_QuadMeshesBuild(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The release makes the request that follows build anew. Without it the second iteration
        // would measure the cached path that BM_QuadMeshesCached covers. The cost of releasing is
        // part of the figure.
        ScreenQuadMeshes::ReleaseMeshes();
        benchmark::DoNotOptimize(ScreenQuadMeshes::MeshesFor(kMeshWidth, kMeshHeight).Get());
    }
    ScreenQuadMeshes::ReleaseMeshes();
}

// The same arrays filled and handed to meshes from C++, one mesh per
// 10833 quads.
void BM_QuadMeshesPlainFill(benchmark::State& state)
{
    const int n = kMeshWidth * kMeshHeight;
    const int limit = ScreenQuadMeshes::kPrimitivesPerMesh;
    // Declared outside the loop, so after the first iteration the vector keeps its capacity and
    // push_back no longer allocates.
    std::vector<Ref<OrvexEngine::Mesh>> meshes;
    for (auto _ : state)
    {
        // With 10833 quads to a mesh, first takes the values 0, 10833, 21666 and 32499. The first
        // three meshes are full and the fourth holds the remaining 269 quads.
        for (int first = 0; first < n; first += limit)
        {
            const int count = std::min(n - first, limit);
            Ref<zembla::Array<Vector3>> vertices = zembla::Array<Vector3>::New(count * 4);
            Ref<zembla::Array<int32_t>> indices = zembla::Array<int32_t>::New(count * 6);
            Ref<zembla::Array<Vector2>> uv = zembla::Array<Vector2>::New(count * 4);
            Ref<zembla::Array<Vector2>> uv2 = zembla::Array<Vector2>::New(count * 4);
            for (int j = 0; j < count; ++j)
            {
                // t numbers the quad across all meshes, while j restarts in each one. For t = 300
                // the column is 44 and the row 1, so x = 0.171875 and y = 0.0078125, and p becomes
                // (-0.65625, -0.984375, 1).
                const int t = first + j;
                const float x = static_cast<float>(t % kMeshWidth) / kMeshWidth;
                const float y = static_cast<float>(t / kMeshWidth) / kMeshHeight;
                const Vector3 p(2.0f * x - 1.0f, 2.0f * y - 1.0f, 1.0f);
                for (int v = 0; v < 4; ++v)
                {
                    // All four vertices of a quad get the same position; uv tells them apart,
                    // running (0,0), (1,0), (0,1), (1,1) for v = 0 to 3. uv2 repeats the quad's
                    // place on the screen in the range 0 to 1.
                    vertices->Data()[4 * j + v] = p;
                    uv->Data()[4 * j + v] = Vector2(static_cast<float>(v & 1), static_cast<float>(v >> 1));
                    uv2->Data()[4 * j + v] = Vector2(x, y);
                }
                // Two triangles sharing the edge between corners 1 and 2. The base is 4 * j and
                // not 4 * t, because indices count from the start of this mesh's own vertex array.
                const int quad[6] = {0, 1, 2, 1, 2, 3};
                for (int i = 0; i < 6; ++i)
                    indices->Data()[6 * j + i] = 4 * j + quad[i];
            }
            Ref<OrvexEngine::Mesh> mesh = zembla::New<OrvexEngine::Mesh>();
            // The vertices go in before the triangles that index them.
            mesh->set_vertices(vertices);
            mesh->set_triangles(indices);
            mesh->set_uv(uv);
            mesh->set_uv2(uv2);
            meshes.push_back(mesh);
        }
        // Clearing the vector drops the references alone, so the meshes are destroyed explicitly
        // first. This happens inside the timing, as the release does in BM_QuadMeshesBuild.
        for (Ref<OrvexEngine::Mesh>& mesh : meshes)
            OrvexEngine::Object::DestroyImmediate(mesh.Get());
        meshes.clear();
    }
}

void BM_QuadMeshesCached(benchmark::State& state)
{
    // Fills the cache before timing, so the loop measures a repeated request at an unchanged size.
    ScreenQuadMeshes::MeshesFor(kMeshWidth, kMeshHeight);
    for (auto _ : state)
        benchmark::DoNotOptimize(ScreenQuadMeshes::MeshesFor(kMeshWidth, kMeshHeight).Get());
    ScreenQuadMeshes::ReleaseMeshes();
}

// Blurs of the older depth of field as a C++ caller issues them.
void DirectPair(Material* m, RenderTexture* from, RenderTexture* tmp, RenderTexture* to, int pass, float v,
                float h)
{
    // Blurs vertically into tmp, then horizontally into to. Both steps write the same material
    // property, so each value must be set just before its own blit. from and to may be the same
    // image, as both callers below pass it, but tmp has to be another one.
    const int32_t offsets = GetEffectPropertyIDs().offsets;
    m->SetVector(offsets, Vector4(0.0f, v, 0.0f, 0.0f));
    Graphics::Blit(from, tmp, m, pass);
    m->SetVector(offsets, Vector4(h, 0.0f, 0.0f, 0.0f));
    Graphics::Blit(tmp, to, m, pass);
}

void RegisterFrameBenchmarks(OrvexEngine::Camera* camera)
{
    OrvexEngine::GameObject* object = camera->get_gameObject();
    camera->set_nearClipPlane(0.5f);
    camera->set_farClipPlane(100.0f);
    TiltShift* tilt = s_Bench->World().AddScript<TiltShift>(object);
    tilt->lensBlurShader = s_Bench->AddShader(kTiltShiftShaderName, 7);
    // Goes with the kWidth / 2 by kHeight / 2 target in the direct list; the two must agree for
    // the pair to compare equal work.
    tilt->sizeReduction = 1;
    SunShafts* shafts = s_Bench->World().AddScript<SunShafts>(object);
    shafts->shaftShader = s_Bench->AddShader(kSunShaftsShaderName, 5);
    shafts->clearShader = s_Bench->AddShader(kBorderClearShaderName, 1);
    LegacyDepthOfField* legacy = s_Bench->World().AddScript<LegacyDepthOfField>(object);
    legacy->gatherShader = s_Bench->AddShader(kDofGatherShaderName, 5);
    legacy->focusShader = s_Bench->AddShader(kDofFocusShaderName, 12);
    ScatterDepthOfField* scatter = s_Bench->World().AddScript<ScatterDepthOfField>(object);
    scatter->focusShader = s_Bench->AddShader(kScatterDofShaderName, 22);
    // The step comes after all four scripts have their shaders, so whatever they do during it
    // finds them set.
    s_Bench->World().Step();

    const LensEffectPropertyIDs& ids = GetLensEffectPropertyIDs();
    const int32_t offsets = GetEffectPropertyIDs().offsets;
    struct Pair
    {
        const char* name;
        Frame script;
        Frame direct;
    };
    // The lambdas run after this function has returned. They capture by value: the script
    // pointers, offsets and a copy of the property ids. Materials are fetched from the script
    // inside each call, not at registration.
    const Pair pairs[] = {
        {"TiltShift", [=](auto& s, auto& d) { tilt->OnRenderImage(s, d); },
         [=](auto& s, auto& d)
         {
             Material* m = tilt->lensBlurMaterial.Get();
             m->SetFloat(ids.blurSize, 5.0f);
             m->SetFloat(ids.blurArea, 1.0f);
             s->set_filterMode(OrvexEngine::FilterMode::Bilinear);
             Ref<RenderTexture> t = RenderTexture::GetTemporary(kWidth / 2, kHeight / 2, 0, s->get_format());
             t->set_filterMode(OrvexEngine::FilterMode::Bilinear);
             // Pass 2 writes the half-size blur; pass 6 then reads the untouched source together
             // with that blur, so t can be released only after the second blit.
             Graphics::Blit(s.Get(), t, m, 2);
             m->SetTexture(GetEffectPropertyIDs().blurredTex, t);
             Graphics::Blit(s.Get(), d, m, 6);
             RenderTexture::ReleaseTemporary(t);
         }},
        {"SunShafts", [=](auto& s, auto& d) { shafts->OnRenderImage(s, d); },
         [=](auto& s, auto& d)
         {
             Material* m = shafts->shaftMaterial.Get();
             const int w = kWidth / 2, h = kHeight / 2;
             Ref<RenderTexture> mask = RenderTexture::GetTemporary(w, h, 0);
             const Vector4 sun(0.5f, 0.5f, 0.0f, 0.75f);
             m->SetVector(ids.blurRadius4, Vector4(2.5f, 2.5f, 0.0f, 0.0f));
             m->SetVector(ids.sunPosition, sun);
             m->SetFloat(ids.noSkyBoxMask, 0.25f);
             Graphics::Blit(s.Get(), mask, m, 2);
             EffectDrawingUtility::DrawPixelBorder(mask, shafts->clearMaterial);
             float r = 2.5f / 768.0f;
             m->SetVector(ids.blurRadius4, Vector4(r, r, 0.0f, 0.0f));
             m->SetVector(ids.sunPosition, sun);
             // Two rounds of two blurs with a growing radius. The four blits run with r = 2.5/768
             // (about 0.0033), then 0.0195, 0.0391 and 0.0586; the last round leaves 0.0781 set.
             // The mask is released before its replacement is requested, so at most two half-size
             // targets are held at a time.
             for (int i = 0; i < 2; ++i)
             {
                 Ref<RenderTexture> tmp = RenderTexture::GetTemporary(w, h, 0);
                 Graphics::Blit(mask.Get(), tmp, m, 1);
                 RenderTexture::ReleaseTemporary(mask);
                 r = 2.5f * static_cast<float>(2 * i + 1) * 6.0f / 768.0f;
                 m->SetVector(ids.blurRadius4, Vector4(r, r, 0.0f, 0.0f));
                 mask = RenderTexture::GetTemporary(w, h, 0);
                 Graphics::Blit(tmp.Get(), mask, m, 1);
                 RenderTexture::ReleaseTemporary(tmp);
                 r = 2.5f * static_cast<float>(2 * i + 2) * 6.0f / 768.0f;
                 m->SetVector(ids.blurRadius4, Vector4(r, r, 0.0f, 0.0f));
             }
             m->SetVector(ids.sunColor, Vector4(1.15f, 1.15f, 1.15f, 1.15f));
             m->SetTexture(GetEffectPropertyIDs().colorBuffer, mask);
             Graphics::Blit(s.Get(), d, m, 0);
             RenderTexture::ReleaseTemporary(mask);
         }},
        {"LegacyDepthOfField", [=](auto& s, auto& d) { legacy->OnRenderImage(s, d); },
         [=](auto& s, auto& d)
         {
             Material* f = legacy->focusMaterial.Get();
             Material* g = legacy->gatherMaterial.Get();
             f->SetFloat(ids.foregroundExtrude, 1.15f);
             f->SetVector(ids.curveParams, Vector4(20.0f, 20.0f, 0.0f, 0.005f));
             f->SetVector(ids.invRenderTargetSize, Vector4(1.0f / kWidth, 1.0f / kHeight, 0.0f, 0.0f));
             Ref<RenderTexture> mid = RenderTexture::GetTemporary(kWidth / 2, kHeight / 2, 0);
             Ref<RenderTexture> defocus = RenderTexture::GetTemporary(kWidth / 2, kHeight / 2, 0);
             Ref<RenderTexture> small = RenderTexture::GetTemporary(kWidth / 4, kHeight / 4, 0);
             Graphics::Blit(s.Get(), s, f, 3);
             f->SetVector(ids.invRenderTargetSize, Vector4(2.0f / kWidth, 2.0f / kHeight, 0.0f, 0.0f));
             Graphics::Blit(s.Get(), mid, f, 6);
             // u is 1/512. The horizontal offset is divided by the aspect, so v is about 0.00342
             // and h about 0.00256, which covers the same distance on a 4:3 image.
             const float u = 0.001953125f, v = 1.75f * u, h = 1.75f / (4.0f / 3.0f) * u;
             Ref<RenderTexture> tmp = RenderTexture::GetTemporary(kWidth / 2, kHeight / 2, 0);
             DirectPair(g, mid.Get(), tmp.Get(), mid.Get(), 4, v, h);
             RenderTexture::ReleaseTemporary(tmp);
             f->SetVector(ids.invRenderTargetSize, Vector4(4.0f / kWidth, 4.0f / kHeight, 0.0f, 0.0f));
             Graphics::Blit(mid.Get(), small, f, 6);
             tmp = RenderTexture::GetTemporary(kWidth / 4, kHeight / 4, 0);
             DirectPair(g, small.Get(), tmp.Get(), small.Get(), 0, v, h);
             // After the vertical and horizontal pair come two diagonal blurs, (h, v) and (h, -v).
             // Being two blits, they bring the result back into small.
             g->SetVector(offsets, Vector4(h, v, 0.0f, 0.0f));
             Graphics::Blit(small.Get(), tmp, g, 0);
             g->SetVector(offsets, Vector4(h, -v, 0.0f, 0.0f));
             Graphics::Blit(tmp.Get(), small, g, 0);
             RenderTexture::ReleaseTemporary(tmp);
             g->SetTexture(ids.tapLow, small);
             g->SetTexture(ids.tapMedium, mid);
             // There is no source image here: the pass gets its inputs through tapLow and
             // tapMedium, which must be set first.
             Graphics::Blit(nullptr, defocus, g, 3);
             f->SetTexture(ids.tapLowBackground, defocus);
             f->SetTexture(ids.tapMedium, mid);
             Graphics::Blit(s.Get(), d, f, 0);
             RenderTexture::ReleaseTemporary(defocus);
             RenderTexture::ReleaseTemporary(mid);
             RenderTexture::ReleaseTemporary(small);
         }},
        {"ScatterDepthOfField", [=](auto& s, auto& d) { scatter->OnRenderImage(s, d); },
         [=](auto& s, auto& d)
         {
             Material* f = scatter->focusMaterial.Get();
             f->SetVector(ids.curveParams, Vector4(1.0f, 0.05f, 1.15f, 0.095f));
             s->set_filterMode(OrvexEngine::FilterMode::Bilinear);
             f->SetTexture(ids.fgOverlap, nullptr);
             Graphics::Blit(s.Get(), s, f, 0);
             Ref<RenderTexture> low1 =
                 RenderTexture::GetTemporary(kWidth / 2, kHeight / 2, 0, s->get_format());
             Ref<RenderTexture> low2 =
                 RenderTexture::GetTemporary(kWidth / 2, kHeight / 2, 0, s->get_format());
             f->SetVector(offsets, Vector4(0.0f, 2.0f, 0.1f, 2.0f));
             // The chain is source to low1, low1 to low2, and then the full-size pass reading low2
             // through lowRez. low1 is no longer read by then but is held until the end.
             Graphics::Blit(s.Get(), low1, f, 6);
             Graphics::Blit(low1.Get(), low2, f, 17);
             f->SetTexture(ids.lowRez, low2);
             f->SetTexture(ids.fgOverlap, nullptr);
             f->SetVector(offsets, Vector4(4.0f, 4.0f, 4.0f, 4.0f));
             Graphics::Blit(s.Get(), d, f, 18);
             RenderTexture::ReleaseTemporary(low1);
             RenderTexture::ReleaseTemporary(low2);
         }},
    };
    for (const Pair& pair : pairs)
    {
        // Yields names such as BM_TiltShiftScriptFrame and BM_TiltShiftDirectList. The closure
        // copies the frame function, since the pairs array is gone by the time it runs.
        benchmark::RegisterBenchmark((std::string("BM_") + pair.name + "ScriptFrame").c_str(),
                                     [frame = pair.script](benchmark::State& state)
                                     { RunFrames(state, frame); });
        benchmark::RegisterBenchmark((std::string("BM_") + pair.name + "DirectList").c_str(),
                                     [frame = pair.direct](benchmark::State& state)
                                     { RunFrames(state, frame); });
    }
}
} // namespace

// These three need no script or image from the bench, so they can be registered during static
// initialisation, ahead of the frame benchmarks.
BENCHMARK(BM_QuadMeshesBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuadMeshesPlainFill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuadMeshesCached);

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("lens-effects-frame-bench"))
        return 1;
    {
        // Declared first in the block and so destroyed last, after the image references below have
        // let go.
        auto bench = std::make_unique<effect_bench::EffectTestBench>(std::vector<std::string>{},
                                                                     std::vector<std::string>{}, false);
        s_Bench = bench.get();
        OrvexEngine::Camera* camera = bench->NewCamera();
        Ref<RenderTexture> source = bench->SourceImage(kWidth, kHeight);
        Ref<RenderTexture> destination = bench->SourceImage(kWidth, kHeight);
        s_Source = source.Get();
        s_Destination = destination.Get();
        // Registration has to come before the run, and the run has to stay inside this block,
        // where the bench and both images are alive.
        RegisterFrameBenchmarks(camera);
        benchmark::RunSpecifiedBenchmarks();
    }
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
