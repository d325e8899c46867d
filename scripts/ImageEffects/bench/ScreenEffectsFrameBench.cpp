// The script side of one frame of each screen effect on the recording device
// (global fog, overlay, vignette, fisheye, crease shading, edge detection
// and camera motion blur at 128 x 96, filmic grain at 1280 x 720, 20 columns of tiles) against the same
// property sets, blits and immediate-mode quads issued directly from C++ with the effect's own materials,
// each reporting the managed bytes it allocates per frame; and a stack of fog, overlay, fast bloom and
// vignette drawn on the software rasteriser at 128 x 96 against four plain copies there; and the 3D lookup
// table's conversion from a 1024 x 32 strip against the same steps in plain
// C++ (to float colours, rearranged, back to bytes, one 32^3 upload), and the
// curves' ramp bake against the seven curves evaluated 256 times and written
// straight into three textures of the ramps' sizes, uploaded, in the same
// program.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Textures/Texture2D/SharedTextureData.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Textures/Texture3D/Texture3D.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/EffectBench/EffectTestBench.h"
#include "Testing/Graphics/GLESTestContext.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Random.h"
#include "managed/OrvexEngine/SystemInfo.h"
#include "managed/OrvexEngine/Time.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "scripts/ImageEffects/CameraMotionBlur.h"
#include "scripts/ImageEffects/ColorCorrectionCurves.h"
#include "scripts/ImageEffects/ColorCorrectionLookup.h"
#include "scripts/ImageEffects/CreaseShading.h"
#include "scripts/ImageEffects/EdgeDetection.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/Fisheye.h"
#include "scripts/ImageEffects/FilmicNoiseAndGrain.h"
#include "scripts/ImageEffects/GlobalFog.h"
#include "scripts/ImageEffects/ScreenOverlay.h"
#include "scripts/ImageEffects/VignetteAndChromaticAberration.h"
#include "scripts/ImageEffects/tests/EffectShaderSource.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace image_effects;
using OrvexEngine::GL;
using OrvexEngine::Graphics;
using OrvexEngine::Material;
using OrvexEngine::RenderTexture;
using OrvexEngine::Vector4;
using zembla::Ref;

// The direct lists divide these by 2, and the motion blur and the bloom targets by 8 and 4, so
// both should stay multiples of eight: 128 x 96 gives 16 x 12 motion tiles.
constexpr int kWidth = 128;
constexpr int kHeight = 96;
// The grain gets a larger image because its cost lies in the number of tiles, which grows with the
// image size.
constexpr int kGrainWidth = 1280;
constexpr int kGrainHeight = 720;
// The after-load step of a texture made in code.
constexpr int kAwakeFromCode = 4;

// Borrowed from RunBenchmarkBody, which owns the bench and runs the benchmarks before letting it
// go.
effect_bench::EffectTestBench* s_Bench = nullptr;

using Frame = std::function<void(const Ref<RenderTexture>&, const Ref<RenderTexture>&)>;

struct Images
{
    // Raw pointers that keep nothing alive; the references are held in RunBenchmarkBody, and
    // RunFrames wraps the pointers again for the frame functions.
    RenderTexture* source = nullptr;
    RenderTexture* destination = nullptr;
};
Images s_Small;
Images s_Large;
OrvexEngine::Texture2D* s_Strip = nullptr;

// Runs one frame function per iteration after a first frame outside the
// timing, and reports the managed bytes allocated per frame.
void RunFrames(benchmark::State& state, const Frame& frame, const Images& images)
{
    Ref<RenderTexture> source(images.source), destination(images.destination);
    frame(source, destination);
    // Drops what the warm-up frame recorded, so the timed loop starts with empty records.
    s_Bench->ClearRecords();
    // This total only grows as memory is allocated and is not lowered by a collection, so the
    // difference taken after the loop is the amount allocated during it.
    const size_t gcBefore = GC_get_total_bytes();
    for (auto _ : state)
    {
        frame(source, destination);
        // Keeps the records from growing with the iteration count. Both sides of a pair carry this
        // cost in their timing.
        s_Bench->ClearRecords();
    }
    state.counters["gc_bytes_per_frame"] =
        static_cast<double>(GC_get_total_bytes() - gcBefore) / static_cast<double>(state.iterations());
}

// The grain tiles as a C++ caller issues them.
void DirectTiles(Material* m, RenderTexture* source, RenderTexture* destination, OrvexEngine::Texture* noise)
{
    // The quads are drawn straight into the active target and not through a blit, so the target
    // and the main texture have to be set by hand before the pass is.
    RenderTexture::set_active(destination);
    m->set_mainTexture(source);
    GL::PushMatrix();
    GL::LoadOrtho();
    const float size = static_cast<float>(noise->get_width());
    // A tile is 64 pixels square. At 1280 x 720 that is 0.05 of the width and about 0.0889 of the
    // height. The rows start at 0, 0.0889 and so on up to 0.978, which makes 12, the last reaching
    // past the edge at 1.
    const float stepX = 64.0f / static_cast<float>(source->get_width());
    const float stepY =
        stepX * static_cast<float>(source->get_width()) / static_cast<float>(source->get_height());
    // The width of one noise texel in texture coordinates, 1/64 for the 64 x 64 noise made in
    // RunBenchmarkBody.
    const float tile = 1.0f / size;
    // The material's values must be in place by now, as the caller leaves them: the quads that
    // follow are drawn with this pass.
    m->SetPass(0);
    GL::Begin(GL::QUADS);
    for (float x = 0.0f; x < 1.0f; x += stepX)
        for (float y = 0.0f; y < 1.0f; y += stepY)
        {
            // Snaps the random origin to a texel edge of the noise: a draw of 0.3 gives
            // floor(19.2) / 64 = 0.296875. Two draws are made per tile, u first, and their cost is
            // part of what is measured.
            const float u = std::floor(OrvexEngine::Random::Range(0.0f, 1.0f) * size) / size;
            const float v = std::floor(OrvexEngine::Random::Range(0.0f, 1.0f) * size) / size;
            const float corners[4][4] = {
                {0, 0, x, y}, {1, 0, x + stepX, y}, {1, 1, x + stepX, y + stepY}, {0, 1, x, y + stepY}};
            for (const auto& c : corners)
            {
                // Coordinates are set before the vertex that takes them. Set 0 spans a single
                // noise texel from the random origin, and set 1 runs from 0 to 1 across the tile.
                GL::MultiTexCoord2(0, u + c[0] * tile, v + c[1] * tile);
                GL::MultiTexCoord2(1, c[0], c[1]);
                GL::Vertex3(c[2], c[3], 0.1f);
            }
        }
    // Closes the Begin above; the pop then undoes the orthographic matrix, so the next frame
    // starts from the state this one found.
    GL::End();
    GL::PopMatrix();
}

// The ten effects on the bench camera, their shaders set.
struct EffectScripts
{
    // The pointers are null until AddEffectScripts fills them and do not own the scripts, which
    // belong to the camera's object.
    GlobalFog* fog = nullptr;
    FilmicNoiseAndGrain* grain = nullptr;
    ScreenOverlay* overlay = nullptr;
    VignetteAndChromaticAberration* vignette = nullptr;
    Fisheye* fisheye = nullptr;
    CreaseShading* crease = nullptr;
    EdgeDetection* edges = nullptr;
    CameraMotionBlur* motion = nullptr;
    ColorCorrectionLookup* lookup = nullptr;
    ColorCorrectionCurves* curves = nullptr;
};

// Adds the ten effects to the camera's object, with their shaders (and the
// grain's noise, the curves' keys), and steps the world once.
EffectScripts AddEffectScripts(OrvexEngine::Camera* camera, Ref<OrvexEngine::Texture2D> noise)
{
    EffectScripts scripts;
    OrvexEngine::GameObject* object = camera->get_gameObject();
    scripts.fog = s_Bench->World().AddScript<GlobalFog>(object);
    scripts.fog->fogPassShader = s_Bench->AddShader(kGlobalFogShaderName, 3);
    scripts.grain = s_Bench->World().AddScript<FilmicNoiseAndGrain>(object);
    scripts.grain->grainShader = s_Bench->AddShader(kFilmicGrainShaderName, 3);
    // The direct grain list reads this same texture back from the script, so both sides sample one
    // noise image.
    scripts.grain->grainTexture = noise;
    scripts.overlay = s_Bench->World().AddScript<ScreenOverlay>(object);
    scripts.overlay->overlayPassShader = s_Bench->AddShader(kScreenOverlayShaderName, 5);
    scripts.vignette = s_Bench->World().AddScript<VignetteAndChromaticAberration>(object);
    scripts.vignette->darkenShader = s_Bench->AddShader(kVignetteDarkenShaderName, 1);
    scripts.vignette->blurShader = s_Bench->AddShader(kSeparableBlurShaderName, 1);
    scripts.vignette->aberrationShader = s_Bench->AddShader(kChromaticAberrationShaderName, 3);
    scripts.fisheye = s_Bench->World().AddScript<Fisheye>(object);
    scripts.fisheye->lensShader = s_Bench->AddShader(kFisheyeShaderName, 1);
    scripts.crease = s_Bench->World().AddScript<CreaseShading>(object);
    scripts.crease->depthBlurShader = s_Bench->AddShader(kSeparableBlurShaderName, 1);
    scripts.crease->depthCopyShader = s_Bench->AddShader(kCreaseDepthCopyShaderName, 1);
    scripts.crease->compositeShader = s_Bench->AddShader(kCreaseCompositeShaderName, 1);
    scripts.edges = s_Bench->World().AddScript<EdgeDetection>(object);
    scripts.edges->edgePassShader = s_Bench->AddShader(kEdgeDetectShaderName, 5);
    scripts.motion = s_Bench->World().AddScript<CameraMotionBlur>(object);
    scripts.motion->motionShader = s_Bench->AddShader(kCameraMotionBlurShaderName, 8);
    // The capability is switched on before the lookup script is added, so a check made while
    // adding or stepping it finds 3D textures supported.
    s_Bench->Caps().textures3D = true;
    scripts.lookup = s_Bench->World().AddScript<ColorCorrectionLookup>(object);
    scripts.lookup->lookupShader = s_Bench->AddShader(kLookup3DShaderName, 2);
    scripts.curves = s_Bench->World().AddScript<ColorCorrectionCurves>(object);
    scripts.curves->simpleCurvesShader = s_Bench->AddShader(kCurvesShaderName, 1);
    scripts.curves->depthCurvesShader = s_Bench->AddShader(kCurvesDepthShaderName, 1);
    scripts.curves->selectiveShader = s_Bench->AddShader(kSelectiveColorShaderName, 1);
    {
        // Two keys, (0, 0) and (1, 1), with all tangents 1, describe a straight line, so a curve
        // returns its input: 0.25 gives 0.25.
        Ref<zembla::Array<OrvexEngine::Keyframe>> keys = zembla::Array<OrvexEngine::Keyframe>::New(2);
        (*keys)[0] = OrvexEngine::Keyframe(0.0f, 0.0f, 1.0f, 1.0f);
        (*keys)[1] = OrvexEngine::Keyframe(1.0f, 1.0f, 1.0f, 1.0f);
        // The list holds the addresses of the script's fields, so the assignment replaces the
        // fields themselves. Each gets a curve object of its own, built from the shared key array.
        for (Ref<OrvexEngine::AnimationCurve>* curve :
             {&scripts.curves->redCurve, &scripts.curves->greenCurve, &scripts.curves->blueCurve,
              &scripts.curves->depthCurve, &scripts.curves->depthRedCurve, &scripts.curves->depthGreenCurve,
              &scripts.curves->depthBlueCurve})
            *curve = zembla::New<OrvexEngine::AnimationCurve>(keys);
    }
    // Runs after all shaders, the noise and the curves are assigned, so the scripts meet them
    // complete in their first step.
    s_Bench->World().Step();
    return scripts;
}

// The lookup's strip conversion and the curves' ramp bake, each beside its
// plain C++ form.
void RegisterLookupAndCurvesBenchmarks(ColorCorrectionLookup* lookup, ColorCorrectionCurves* curves)
{
    // The conversion of a 32-slice strip, and the plain copy of its texels.
    Ref<OrvexEngine::Texture2D> strip = zembla::New<OrvexEngine::Texture2D>(1024, 32);
    s_Strip = strip.Get();
    benchmark::RegisterBenchmark("BM_LookupConvertStrip1024x32",
                                 [lookup](benchmark::State& state)
                                 {
                                     // The handle and the name are made once, outside the loop, so
                                     // that building them adds nothing to the time or the
                                     // allocations of the conversion.
                                     Ref<OrvexEngine::Texture2D> held(s_Strip);
                                     Ref<zembla::String> name = zembla::String::FromUtf8("strip");
                                     for (auto _ : state)
                                         lookup->Convert(held, name);
                                 });
    // The same steps in plain C++: the strip's bytes to float colours, the
    // rearrangement into the table, back to bytes, one upload of the volume.
    benchmark::RegisterBenchmark(
        "BM_PlainStripIntoUploadedVolume",
        [](benchmark::State& state)
        {
            constexpr int n = 32;
            // 32 slices of 32 x 32 make 32768 texels, stored as one strip 1024 wide and 32 high.
            // The colour is the same throughout, because the work done does not depend on it.
            std::vector<ColorRGBA32> strip(static_cast<size_t>(n) * n * n, ColorRGBA32(128, 64, 192, 255));
            std::vector<ColorRGBAf> colours(strip.size());
            std::vector<ColorRGBAf> table(strip.size());
            ::Texture3D* volume = ::Texture3D::CreateFromCode(kAwakeFromCode, kMemBaseObject);
            // The volume is created and sized once, outside the loop; an iteration rewrites its
            // texels and uploads them.
            volume->InitTexture(n, n, n, kTexFormatARGB32, false);
            for (auto _ : state)
            {
                for (size_t i = 0; i < strip.size(); ++i)
                    colours[i] = strip[i].ToColorRGBA();
                for (int k = 0; k < n; ++k)
                    for (int j = 0; j < n; ++j)
                    {
                        // Slice k begins at column 32 * k of the strip, and rows are taken from
                        // the far end, so the table is flipped in j. For k = 1, j = 0 the source
                        // starts at 1024 * 31 + 32 = 31776 and the output at 1024.
                        const ColorRGBAf* row =
                            colours.data() + static_cast<size_t>(n) * n * (n - 1 - j) + n * k;
                        ColorRGBAf* out = table.data() + n * j + n * n * k;
                        for (int i = 0; i < n; ++i)
                            out[i] = row[i];
                    }
                // Adding 0.5 before the cast rounds to the nearest value, as the cast alone would
                // cut the fraction off: 0.5 becomes 128. The clamp keeps the result within 0 to
                // 255.
                const auto toByte = [](float v)
                { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
                uint8_t* texel = volume->GetPixelBuffer();
                for (const ColorRGBAf& c : table)
                {
                    // The format stores alpha first, then red, green and blue, so the bytes are
                    // written in that order and not as r, g, b, a.
                    texel[0] = toByte(c.a);
                    texel[1] = toByte(c.r);
                    texel[2] = toByte(c.g);
                    texel[3] = toByte(c.b);
                    texel += 4;
                }
                // A single upload after the whole volume is written, not one per slice.
                volume->Apply(false);
                // Makes the compiler treat the written memory as read, so it cannot drop the
                // fills.
                benchmark::ClobberMemory();
            }
            // The volume was created by hand and no reference owns it, so it is destroyed here,
            // after the timing.
            DestroyObjectImmediate(volume, 0);
        });
    // The ramp bake, and the three channel curves evaluated 256 times.
    benchmark::RegisterBenchmark("BM_CurvesRampBake",
                                 [curves](benchmark::State& state)
                                 {
                                     // The bake allocates or reuses whatever the script itself
                                     // decides; nothing is reset between iterations.
                                     for (auto _ : state)
                                         curves->UpdateRamps();
                                 });
    // The seven curves at the same 256 times, clamped, written straight into
    // three textures of the ramps' sizes and uploaded: the bake without the
    // per-texel calls.
    benchmark::RegisterBenchmark(
        "BM_PlainCurvesIntoThreeRamps",
        [curves](benchmark::State& state)
        {
            ::Texture2D* ramps[3] = {};
            const int heights[3] = {4, 4, 1};
            for (int r = 0; r < 3; ++r)
            {
                // The native textures are made once and kept for all iterations, so the timing
                // holds evaluation, writing and upload but no creation.
                ramps[r] = ::Texture2D::CreateFromCode(kAwakeFromCode, kMemBaseObject);
                ramps[r]->InitTexture(256, heights[r], kTexFormatARGB32, 0, 1, -1, nullptr);
                ramps[r]->UnshareTextureData();
            }
            const Ref<OrvexEngine::AnimationCurve> rows[3][3] = {
                {curves->redCurve, curves->greenCurve, curves->blueCurve},
                {curves->depthRedCurve, curves->depthGreenCurve, curves->depthBlueCurve},
                {curves->depthCurve, nullptr, nullptr}};
            for (auto _ : state)
            {
                for (int r = 0; r < 3; ++r)
                {
                    uint8_t* texels = ramps[r]->GetPixelData()->GetImageData(0, 0);
                    for (int row = 0; row < heights[r]; ++row)
                    {
                        if (rows[r][row].IsNull())
                            continue;
                        for (int x = 0; x < 256; ++x)
                        {
                            // Dividing by 255 and not 256 makes the first texel sample the curve
                            // at exactly 0 and the last at exactly 1.
                            const float t = static_cast<float>(x) / 255.0f;
                            const float v = std::clamp(rows[r][row]->Evaluate(t), 0.0f, 1.0f);
                            // Rounds to the nearest byte; v was clamped first, so the result
                            // cannot leave 0 to 255.
                            const uint8_t grey = static_cast<uint8_t>(v * 255.0f + 0.5f);
                            // Four bytes to a texel and 256 texels to a row: row 1, x = 10 starts
                            // at byte (256 + 10) * 4 = 1064.
                            uint8_t* texel = texels + (static_cast<size_t>(row) * 256 + x) * 4;
                            // Alpha is the first byte and is fully opaque; the three colour bytes
                            // share the curve's value.
                            texel[0] = 255;
                            texel[1] = texel[2] = texel[3] = grey;
                        }
                    }
                    // One upload per ramp, once its rows are written.
                    ramps[r]->UpdateImageDataDontTouchMipmap();
                }
                benchmark::ClobberMemory();
            }
            // The ramps have no owning reference, so they are destroyed by hand when the loop is
            // over.
            for (::Texture2D* ramp : ramps)
                DestroyObjectImmediate(ramp, 0);
        });
}

// The fog's one pass as a C++ caller issues it.
void DirectGlobalFog(GlobalFog* fog, const ScreenEffectPropertyIDs& ids, const Ref<RenderTexture>& s,
                     const Ref<RenderTexture>& d)
{
    Material* m = fog->fogPassMaterial.Get();
    OrvexEngine::Matrix4x4 corners = OrvexEngine::Matrix4x4::get_identity();
    // Gives the four corner directions by sign: row 0 is (-1, 1), row 1 (1, 1), row 2 (1, -1) and
    // row 3 (-1, -1), so they go round from top left to bottom left. The quad below relies on this
    // order.
    for (int row = 0; row < 4; ++row)
        corners.SetRow(row, Vector4(row % 3 == 0 ? -1.0f : 1.0f, row < 2 ? 1.0f : -1.0f, 1.0f, 0.0f));
    m->SetMatrix(ids.frustumCorners, corners);
    m->SetVector(ids.cameraPosition, Vector4(0.0f, 0.0f, 0.0f, 0.0f));
    m->SetVector(ids.startDistance, Vector4(0.005f, 100.0f, 0.0f, 0.0f));
    m->SetVector(ids.fogHeight, Vector4(0.0f, 0.01f, 0.0f, 0.0f));
    m->SetFloat(ids.fogDensity, 0.01f);
    m->SetColor(ids.fogColor, OrvexEngine::Color(0.5f, 0.5f, 0.5f, 1.0f));
    // Drawn as a quad and not with a blit, because the vertices must carry a corner number. The
    // target and the main texture are therefore set here.
    RenderTexture::set_active(d);
    m->set_mainTexture(s);
    GL::PushMatrix();
    GL::LoadOrtho();
    m->SetPass(0);
    GL::Begin(GL::QUADS);
    // The third number is the matrix row holding that vertex's corner direction, passed as z. The
    // vertex at (0, 0) carries 3, the bottom left row, and the one at (0, 1) carries 0, the top
    // left.
    const float quad[4][3] = {{0, 0, 3}, {1, 0, 2}, {1, 1, 1}, {0, 1, 0}};
    for (const auto& c : quad)
    {
        GL::MultiTexCoord2(0, c[0], c[1]);
        GL::Vertex3(c[0], c[1], c[2]);
    }
    GL::End();
    GL::PopMatrix();
}

// The crease shading's depth copy, blurs and composite as a C++ caller issues them.
void DirectCreaseShading(CreaseShading* crease, const ScreenEffectPropertyIDs& ids,
                         const EffectPropertyIDs& shared, const Ref<RenderTexture>& s,
                         const Ref<RenderTexture>& d)
{
    const auto format = OrvexEngine::RenderTextureFormat::Default;
    // The depth copy stays at full size until the composite, which reads it beside the half-size
    // blurred one.
    Ref<RenderTexture> depth = RenderTexture::GetTemporary(kWidth, kHeight, 0, format);
    Ref<RenderTexture> blurred = RenderTexture::GetTemporary(kWidth / 2, kHeight / 2, 0, format);
    Graphics::Blit(s, depth, crease->depthCopyMaterial);
    // A blit without a material, which does no more than bring the depth copy down to 64 x 48.
    Graphics::Blit(depth.Get(), blurred);
    Material* blur = crease->depthBlurMaterial.Get();
    // The vertical offset is 1/512. The horizontal one further down is multiplied by 0.75, which
    // is 96 / 128, so both blurs reach equally far on the screen.
    blur->SetVector(shared.offsets, Vector4(0.0f, 0.001953125f, 0.0f, 0.0f));
    Ref<RenderTexture> t = RenderTexture::GetTemporary(kWidth / 2, kHeight / 2, 0, format);
    Graphics::Blit(blurred, t, crease->depthBlurMaterial);
    // blurred is released as soon as t holds its blurred form, and is requested again for the way
    // back, so at most two half-size targets are held at once.
    RenderTexture::ReleaseTemporary(blurred);
    blur->SetVector(shared.offsets, Vector4(0.001953125f * 0.75f, 0.0f, 0.0f, 0.0f));
    blurred = RenderTexture::GetTemporary(kWidth / 2, kHeight / 2, 0, format);
    Graphics::Blit(t, blurred, crease->depthBlurMaterial);
    RenderTexture::ReleaseTemporary(t);
    Material* composite = crease->compositeMaterial.Get();
    // Both textures have to be set before the final blit and released only after it, since that
    // pass reads them.
    composite->SetTexture(ids.depthTex, depth);
    composite->SetTexture(ids.blurredDepthTex, blurred);
    composite->SetFloat(shared.intensity, 0.5f);
    Graphics::Blit(s, d, crease->compositeMaterial);
    RenderTexture::ReleaseTemporary(depth);
    RenderTexture::ReleaseTemporary(blurred);
}

// The motion blur's velocity, tile and gather passes as a C++ caller issues them.
void DirectCameraMotionBlur(CameraMotionBlur* motion, OrvexEngine::Camera* camera,
                            const Ref<RenderTexture>& s, const Ref<RenderTexture>& d)
{
    const MotionBlurPropertyIDs& mb = GetMotionBlurPropertyIDs();
    // Prefers the two-channel format and falls back to the four-channel one where the device lacks
    // it. The question is asked in every frame, so its cost counts here as well.
    const auto half2 = static_cast<OrvexEngine::RenderTextureFormat>(
        OrvexEngine::SystemInfo::SupportsRenderTextureFormat(kFormatHalf2) ? kFormatHalf2 : kFormatHalf4);
    Ref<RenderTexture> velocity = RenderTexture::GetTemporary(kWidth, kHeight, 0, half2);
    Ref<RenderTexture> tiles = RenderTexture::GetTemporary(kWidth / 8, kHeight / 8, 0, half2);
    Ref<RenderTexture> neighbours = RenderTexture::GetTemporary(kWidth / 8, kHeight / 8, 0, half2);
    for (RenderTexture* t : {velocity.Get(), tiles.Get(), neighbours.Get()})
    {
        // Point filtering keeps neighbouring velocities from being blended into values that no
        // pixel had, and clamping keeps samples at the border from wrapping to the opposite side.
        t->set_filterMode(OrvexEngine::FilterMode::Point);
        t->set_wrapMode(OrvexEngine::TextureWrapMode::Clamp);
    }
    s->set_wrapMode(OrvexEngine::TextureWrapMode::Clamp);
    // The camera matrix stands on the right and so applies first, taking world space to view space
    // and then to clip space.
    const OrvexEngine::Matrix4x4 viewProjection =
        GL::GetGPUProjectionMatrix(camera->get_projectionMatrix(), true) * camera->get_worldToCameraMatrix();
    // Nothing below uses this value. It is read for the cost of the call, and DoNotOptimize keeps
    // the result from being discarded.
    const bool active = camera->get_gameObject()->get_activeInHierarchy();
    benchmark::DoNotOptimize(active);
    const OrvexEngine::Matrix4x4 inverse = OrvexEngine::Matrix4x4::Inverse(viewProjection);
    Material* m = motion->motionMaterial.Get();
    m->SetMatrix(mb.inverseViewProjection, inverse);
    // The previous matrix is the current one, as for a camera that did not move. The product with
    // the inverse on the next line is then the identity up to rounding, though the multiplication
    // is still carried out.
    m->SetMatrix(mb.previousViewProjection, viewProjection);
    m->SetMatrix(mb.toPreviousViewProjection, viewProjection * inverse);
    m->SetFloat(mb.maxVelocity, 8.0f);
    m->SetFloat(mb.maxRadius, 8.0f);
    m->SetFloat(mb.velocityFloor, 0.1f);
    m->SetFloat(mb.velocityWeight, 0.375f);
    m->SetFloat(mb.jitter, 0.05f);
    m->SetTexture(mb.noiseTex, nullptr);
    // These are handed over before anything has been drawn into them. The blits below fill them in
    // the order they are needed: velocity, tiles from velocity, neighbours from tiles, and last
    // the gather into the destination.
    m->SetTexture(mb.velocityTex, velocity.Get());
    m->SetTexture(mb.neighbourMaxTex, neighbours.Get());
    m->SetTexture(mb.tileTex, tiles.Get());
    Graphics::Blit(s, velocity, motion->motionMaterial, 0);
    // Another read made just for its cost; the frame number is not used.
    benchmark::DoNotOptimize(OrvexEngine::Time::get_frameCount());
    // The filter changes here and not at the top, so the velocity blit above runs before it.
    s->set_filterMode(OrvexEngine::FilterMode::Bilinear);
    m->SetFloat(mb.softDepth, 0.005f);
    Graphics::Blit(velocity, tiles, motion->motionMaterial, 2);
    Graphics::Blit(tiles, neighbours, motion->motionMaterial, 3);
    Graphics::Blit(s, d, motion->motionMaterial, 4);
    RenderTexture::ReleaseTemporary(velocity);
    RenderTexture::ReleaseTemporary(tiles);
    RenderTexture::ReleaseTemporary(neighbours);
}

// Each effect's script frame beside the same draws issued directly.
void RegisterScriptAndDirectPairs(OrvexEngine::Camera* camera, const EffectScripts& scripts,
                                  const ScreenEffectPropertyIDs& ids, const EffectPropertyIDs& shared)
{
    // Copied into locals so that the [=] lambdas capture single pointers; naming scripts inside
    // them would copy the whole struct into each closure.
    GlobalFog* fog = scripts.fog;
    FilmicNoiseAndGrain* grain = scripts.grain;
    ScreenOverlay* overlay = scripts.overlay;
    VignetteAndChromaticAberration* vignette = scripts.vignette;
    Fisheye* fisheye = scripts.fisheye;
    CreaseShading* crease = scripts.crease;
    EdgeDetection* edges = scripts.edges;
    CameraMotionBlur* motion = scripts.motion;
    ColorCorrectionLookup* lookup = scripts.lookup;
    ColorCorrectionCurves* curves = scripts.curves;
    struct Pair
    {
        const char* name;
        Frame script;
        Frame direct;
        // Points at one of the file's static image pairs, which outlive this function, so the
        // closures can keep the pointer and follow it when they run.
        const Images* images;
    };
    const Pair pairs[] = {
        {"GlobalFog", [=](auto& s, auto& d) { fog->OnRenderImage(s, d); },
         [=](auto& s, auto& d) { DirectGlobalFog(fog, ids, s, d); }, &s_Small},
        {"FilmicNoiseAndGrain", [=](auto& s, auto& d) { grain->OnRenderImage(s, d); },
         [=](auto& s, auto& d)
         {
             Material* m = grain->grainMaterial.Get();
             OrvexEngine::Texture* n = grain->grainTexture.Get();
             // Repeat is needed because the tiles' noise coordinates can reach 1 at the last
             // texel, and from there must wrap to the start.
             n->set_wrapMode(OrvexEngine::TextureWrapMode::Repeat);
             n->set_filterMode(OrvexEngine::FilterMode::Bilinear);
             m->SetTexture(ids.noiseTex, grain->grainTexture);
             m->SetVector(ids.noisePerChannel, Vector4(1.0f, 1.0f, 1.0f, 0.0f));
             m->SetVector(ids.noiseTiling, Vector4(64.0f, 64.0f, 64.0f, 0.0f));
             m->SetVector(ids.midGrey, Vector4(0.2f, 1.25f, -5.0f, 0.0f));
             m->SetVector(ids.noiseAmount, Vector4(0.125f, 0.25f, 0.25f, 0.0f));
             DirectTiles(m, s.Get(), d.Get(), n);
         },
         &s_Large},
        {"ScreenOverlay", [=](auto& s, auto& d) { overlay->OnRenderImage(s, d); },
         [=](auto& s, auto& d)
         {
             Material* m = overlay->overlayPassMaterial.Get();
             // The four numbers are the rows of a 2 x 2 identity, so the overlay is neither turned
             // nor mirrored. The overlay texture itself is null on this bench.
             m->SetVector(ids.uvTransform, Vector4(1.0f, 0.0f, 0.0f, 1.0f));
             m->SetFloat(shared.intensity, 1.0f);
             m->SetTexture(ids.overlay, nullptr);
             Graphics::Blit(s, d, overlay->overlayPassMaterial, 3);
         },
         &s_Small},
        {"VignetteAndChromaticAberration", [=](auto& s, auto& d) { vignette->OnRenderImage(s, d); },
         [=](auto& s, auto& d)
         {
             const auto format = s->get_format();
             Ref<RenderTexture> color = RenderTexture::GetTemporary(kWidth, kHeight, 0, format);
             Material* darken = vignette->darkenMaterial.Get();
             darken->SetFloat(shared.intensity, 0.375f);
             darken->SetFloat(ids.vignetteBlur, 0.0f);
             darken->SetTexture(ids.vignetteTex, nullptr);
             // The darkened image goes into a temporary because a second pass follows: aberration
             // reads color and writes the destination, after which color can be released.
             Graphics::Blit(s, color, vignette->darkenMaterial, 0);
             Material* aberration = vignette->aberrationMaterial.Get();
             aberration->SetFloat(ids.channelShift, 0.2f);
             aberration->SetFloat(ids.axialShift, 0.5f);
             aberration->SetVector(ids.blurDistance, Vector4(-2.5f, 2.5f, 0.0f, 0.0f));
             aberration->SetFloat(ids.luminance, 4.0f);
             color->set_wrapMode(OrvexEngine::TextureWrapMode::Clamp);
             Graphics::Blit(color, d, vignette->aberrationMaterial, 1);
             RenderTexture::ReleaseTemporary(color);
         },
         &s_Small},
        {"Fisheye", [=](auto& s, auto& d) { fisheye->OnRenderImage(s, d); },
         [=](auto& s, auto& d)
         {
             // Both strengths start from 0.05 * 0.15625 = 0.0078125. The horizontal one is
             // multiplied by the aspect of 4:3, giving about 0.0104.
             const float x = 0.05f * (static_cast<float>(kWidth) / static_cast<float>(kHeight)) * 0.15625f;
             fisheye->lensMaterial->SetVector(shared.intensity, Vector4(x, 0.0078125f, x, 0.0078125f));
             Graphics::Blit(s, d, fisheye->lensMaterial);
         },
         &s_Small},
        {"CreaseShading", [=](auto& s, auto& d) { crease->OnRenderImage(s, d); },
         [=](auto& s, auto& d) { DirectCreaseShading(crease, ids, shared, s, d); }, &s_Small},
        {"EdgeDetection", [=](auto& s, auto& d) { edges->OnRenderImage(s, d); },
         [=](auto& s, auto& d)
         {
             Material* m = edges->edgePassMaterial.Get();
             m->SetVector(ids.sensitivity, Vector4(1.0f, 1.0f, 1.0f, 1.0f));
             m->SetFloat(ids.bgFade, 0.0f);
             m->SetFloat(ids.sampleDistance, 1.0f);
             m->SetVector(ids.bgColor, Vector4(1.0f, 1.0f, 1.0f, 1.0f));
             m->SetFloat(ids.exponent, 1.0f);
             m->SetFloat(shared.threshold, 0.2f);
             Graphics::Blit(s, d, edges->edgePassMaterial, 3);
         },
         &s_Small},
        {"ColorCorrectionCurves", [=](auto& s, auto& d) { curves->OnRenderImage(s, d); },
         [=](auto& s, auto& d)
         {
             // The ramp is the script's own, fetched at call time, so this list does no baking and
             // compares the drawing alone.
             curves->simpleMaterial->SetTexture(ids.rgbRampTex, curves->rgbRamp);
             curves->simpleMaterial->SetFloat(shared.saturation, 1.0f);
             Graphics::Blit(s, d, curves->simpleMaterial);
         },
         &s_Small},
        {"ColorCorrectionLookup", [=](auto& s, auto& d) { lookup->OnRenderImage(s, d); },
         [=](auto& s, auto& d)
         {
             OrvexEngine::Texture3D* volume = lookup->lookupVolume.Get();
             volume->set_wrapMode(OrvexEngine::TextureWrapMode::Clamp);
             Material* m = lookup->lookupMaterial.Get();
             // The numbers belong to an edge of 16 texels: 15/16 and 1/32. They map 0 to 0.03125
             // and 1 to 0.96875, the centres of the first and last texel, so filtering does not
             // reach past the ends.
             m->SetFloat(ids.lookupScale, 0.9375f);
             m->SetFloat(ids.lookupOffset, 0.03125f);
             m->SetTexture(ids.lookupTex, lookup->lookupVolume);
             // The pass depends on the project's colour space: 1 for linear and 0 otherwise. It is
             // asked for in each frame.
             Graphics::Blit(
                 s, d, lookup->lookupMaterial,
                 OrvexEngine::QualitySettings::get_activeColorSpace() == OrvexEngine::kColorSpaceLinear ? 1
                                                                                                        : 0);
         },
         &s_Small},
        {"CameraMotionBlur", [=](auto& s, auto& d) { motion->OnRenderImage(s, d); },
         [=](auto& s, auto& d) { DirectCameraMotionBlur(motion, camera, s, d); }, &s_Small},
    };
    for (const Pair& pair : pairs)
    {
        const Images* images = pair.images;
        // Script frame and direct list are registered one after the other, so each pair ends up
        // side by side in the output. The closure copies the function, because the pairs array
        // does not outlive this call.
        benchmark::RegisterBenchmark((std::string("BM_") + pair.name + "ScriptFrame").c_str(),
                                     [frame = pair.script, images](benchmark::State& state)
                                     { RunFrames(state, frame, *images); });
        benchmark::RegisterBenchmark((std::string("BM_") + pair.name + "DirectList").c_str(),
                                     [frame = pair.direct, images](benchmark::State& state)
                                     { RunFrames(state, frame, *images); });
    }
}

void RegisterRecordingBenchmarks(OrvexEngine::Camera* camera, Ref<OrvexEngine::Texture2D> noise)
{
    const EffectScripts scripts = AddEffectScripts(camera, noise);
    // Frames of the bench render no camera: each effect runs only when called.

    const ScreenEffectPropertyIDs& ids = GetScreenEffectPropertyIDs();
    const EffectPropertyIDs& shared = GetEffectPropertyIDs();
    // The fog's values for this camera, as the script computes them.
    {
        Ref<RenderTexture> source(s_Small.source), destination(s_Small.destination);
        scripts.fog->OnRenderImage(source, destination);
    }
    // Registered ahead of the pairs, so the conversion and the bake also come first in the default
    // order of running.
    RegisterLookupAndCurvesBenchmarks(scripts.lookup, scripts.curves);
    RegisterScriptAndDirectPairs(camera, scripts, ids, shared);
}

// ---- the four-effect stack on the software rasteriser ----

struct GLTarget
{
    // Plain GL names with no destructor: a copy refers to the same texture and framebuffer. The
    // size is kept beside them because Draw needs it for the viewport and the texel size.
    GLuint texture = 0;
    GLuint framebuffer = 0;
    int width = 0;
    int height = 0;
};

GLTarget MakeTarget(int width, int height)
{
    GLTarget target{0, 0, width, height};
    glGenTextures(1, &target.texture);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    // The null pointer allocates storage without filling it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // There is one level and no mip chain, so the default mipmapped minifying filter would leave
    // the texture incomplete. Linear filtering also serves the passes that read at another size.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &target.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
    return target;
}

using effect_test::EffectPassProgram;

struct StackOnGL
{
    // Programs for one pass each, with the four bloom passes indexed by pass number, and the
    // targets a frame moves between.
    std::unique_ptr<EffectPassProgram> fog, overlay, bloom[4], darken, aberration, copy;
    GLTarget source, destination, a, b, quarterA, quarterB, overlayImage;
};
// Stays null if the rasteriser cannot be prepared. The two benchmarks that follow it are
// registered only after it is set.
StackOnGL* s_GL = nullptr;

void Draw(const EffectPassProgram& pass, const GLTarget& into, const GLTarget& from,
          const std::function<void(const EffectPassProgram&)>& setup = {})
{
    // The program has to be current before any uniform is set, since glUniform calls act on the
    // program in use.
    pass.Use();
    glBindFramebuffer(GL_FRAMEBUFFER, into.framebuffer);
    glViewport(0, 0, into.width, into.height);
    pass.Texture(kPropMainTex, 0, from.texture);
    // Inverse size first, then size, taken from the image being read and not from the one being
    // written: for 128 x 96 it is (0.0078125, 0.0104, 128, 96).
    glUniform4f(pass.Uniform("_MainTex_TexelSize"), 1.0f / static_cast<float>(from.width),
                1.0f / static_cast<float>(from.height), static_cast<float>(from.width),
                static_cast<float>(from.height));
    // An empty function tests false, which lets the plain copies leave the argument out. The setup
    // may use texture unit 1 upwards, as unit 0 holds the input.
    if (setup)
        setup(pass);
    pass.Draw();
}

void StackFrame(StackOnGL& gl)
{
    // The frame passes between a and b, so no step writes the image it takes as main texture: fog
    // into a, overlay into b, bloom into a, darkening into b, aberration into the destination.
    Draw(*gl.fog, gl.a, gl.source,
         [&](const EffectPassProgram& p)
         {
             // The source's colour texture is bound as the depth texture too, so this pass needs
             // no separate depth target.
             p.Texture(kPropCameraDepthTex, 1, gl.source.texture);
             glUniform4f(p.Uniform("_ZBufferParams"), 0.0f, 1.0f, 0.0f, 0.0f);
             glUniform1f(p.Uniform(kPropFogDensity), 0.01f);
         });
    Draw(*gl.overlay, gl.b, gl.a,
         [&](const EffectPassProgram& p)
         {
             p.Texture(kPropOverlay, 1, gl.overlayImage.texture);
             glUniform4f(p.Uniform(kPropUvTransform), 1.0f, 0.0f, 0.0f, 1.0f);
             glUniform1f(p.Uniform(kPropIntensity), 1.0f);
         });
    auto bloomValues = [&](const EffectPassProgram& p)
    {
        p.Texture(kPropBloom, 1, gl.quarterA.texture);
        glUniform4f(p.Uniform(kPropParameter), 0.5f, 0.0f, 0.25f, 0.75f);
    };
    // Pass 1 brings the picture down to quarter size, and passes 2 and 3 carry it to quarterB and
    // back. Pass 0 has to run last, because it joins the full-size b with the finished quarterA.
    Draw(*gl.bloom[1], gl.quarterA, gl.b, bloomValues);
    Draw(*gl.bloom[2], gl.quarterB, gl.quarterA, bloomValues);
    Draw(*gl.bloom[3], gl.quarterA, gl.quarterB, bloomValues);
    Draw(*gl.bloom[0], gl.a, gl.b, bloomValues);
    Draw(*gl.darken, gl.b, gl.a,
         [&](const EffectPassProgram& p)
         {
             glUniform1f(p.Uniform(kPropIntensity), 0.375f);
             glUniform1f(p.Uniform(kPropVignetteBlur), 0.0f);
         });
    Draw(*gl.aberration, gl.destination, gl.b,
         [&](const EffectPassProgram& p) { glUniform1f(p.Uniform(kPropChannelShift), 0.2f); });
    // GL may return before drawing is done. Waiting here makes the iteration's time cover the
    // rendering and not just the issuing of calls.
    glFinish();
}

void CopiesFrame(StackOnGL& gl)
{
    // Four full-size draws in a chain, each reading what the one before wrote and ending in the
    // destination. This gives the stack a baseline for the bare cost of filling the image four
    // times.
    Draw(*gl.copy, gl.a, gl.source);
    Draw(*gl.copy, gl.b, gl.a);
    Draw(*gl.copy, gl.a, gl.b);
    Draw(*gl.copy, gl.destination, gl.a);
    glFinish();
}

// The rasteriser compiles each program on its first draw: one frame before
// the timing.
void BM_FourEffectStackOnSoftwareRasteriser(benchmark::State& state)
{
    StackFrame(*s_GL);
    for (auto _ : state)
        StackFrame(*s_GL);
}

void BM_FourPlainCopiesOnSoftwareRasteriser(benchmark::State& state)
{
    // As for the stack, an untimed frame comes first, so the compiling of the copy program is not
    // counted.
    CopiesFrame(*s_GL);
    for (auto _ : state)
        CopiesFrame(*s_GL);
}

bool PrepareSoftwareRasteriser(StackOnGL& gl)
{
    // Without a context of at least version 3 it returns before creating any GL object. The caller
    // then leaves the two rasteriser benchmarks out and runs the rest.
    if (GetGLESTestContext() == nullptr || GetGLESTestContextMajorVersion() < 3)
        return false;
    gl.fog = std::make_unique<EffectPassProgram>("GlobalFog.glsl", 0);
    // Pass 3 is the one the overlay's direct list draws with, and the darkening and aberration
    // passes below, 0 and 1, also match theirs.
    gl.overlay = std::make_unique<EffectPassProgram>("ScreenOverlay.glsl", 3);
    for (int pass = 0; pass < 4; ++pass)
        gl.bloom[pass] = std::make_unique<EffectPassProgram>("OptimizedBloom.glsl", pass);
    gl.darken = std::make_unique<EffectPassProgram>("VignetteDarken.glsl", 0);
    gl.aberration = std::make_unique<EffectPassProgram>("ChromaticAberration.glsl", 1);
    // The plain copy: the accumulation pass without blending fetches one texel
    // and writes it.
    gl.copy = std::make_unique<EffectPassProgram>("MotionBlurAccumulation.glsl");
    gl.source = MakeTarget(kWidth, kHeight);
    gl.destination = MakeTarget(kWidth, kHeight);
    gl.a = MakeTarget(kWidth, kHeight);
    gl.b = MakeTarget(kWidth, kHeight);
    // 32 x 24, a sixteenth of the texels of the full-size targets.
    gl.quarterA = MakeTarget(kWidth / 4, kHeight / 4);
    gl.quarterB = MakeTarget(kWidth / 4, kHeight / 4);
    gl.overlayImage = MakeTarget(kWidth, kHeight);
    return true;
}
} // namespace

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("screen-effects-frame-bench"))
        return 1;
    // Declared outside the block so that it is still there for as long as s_GL is used by the run
    // below.
    StackOnGL gl{};
    {
        auto bench = std::make_unique<effect_bench::EffectTestBench>(std::vector<std::string>{},
                                                                     std::vector<std::string>{}, false);
        s_Bench = bench.get();
        OrvexEngine::Camera* camera = bench->NewCamera();
        // These references keep the images alive for the whole run, as s_Small and s_Large hold
        // bare pointers to them.
        Ref<RenderTexture> smallSource = bench->SourceImage(kWidth, kHeight);
        Ref<RenderTexture> smallDestination = bench->SourceImage(kWidth, kHeight);
        Ref<RenderTexture> largeSource = bench->SourceImage(kGrainWidth, kGrainHeight);
        Ref<RenderTexture> largeDestination = bench->SourceImage(kGrainWidth, kGrainHeight);
        s_Small = {smallSource.Get(), smallDestination.Get()};
        s_Large = {largeSource.Get(), largeDestination.Get()};
        // The size of 64 sets the grid to which DirectTiles snaps its random origins.
        Ref<OrvexEngine::Texture2D> noise = zembla::New<OrvexEngine::Texture2D>(64, 64);
        RegisterRecordingBenchmarks(camera, noise);
        // A failure here is not an error: the recording benchmarks are already registered and
        // still run.
        if (PrepareSoftwareRasteriser(gl))
        {
            s_GL = &gl;
            benchmark::RegisterBenchmark("BM_FourEffectStackOnSoftwareRasteriser",
                                         BM_FourEffectStackOnSoftwareRasteriser);
            benchmark::RegisterBenchmark("BM_FourPlainCopiesOnSoftwareRasteriser",
                                         BM_FourPlainCopiesOnSoftwareRasteriser);
        }

        benchmark::RunSpecifiedBenchmarks();
        // Destroyed only after the run, since the grain script and its direct list use it until
        // then, and while the bench is still alive.
        OrvexEngine::Object::DestroyImmediate(noise.Get());
    }
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
