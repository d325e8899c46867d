// The screen effects' frames on the bench: global fog (the values handed to
// its pass, the frustum quad's corners, drawing to the screen), filmic grain
// (the tile grid, the reduced noise, the missing noise texture, the random
// cells), screen overlay (the blend pass, a pass past the shader's) and the
// vignette with chromatic aberration (the pre-pass chain and its shortcuts);
// the owned materials going at disable.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Foundation/Math/ScriptRandom.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "managed/OrvexEngine/Time.h"
#include "scripts/ImageEffects/FilmicNoiseAndGrain.h"
#include "scripts/ImageEffects/GlobalFog.h"
#include "scripts/ImageEffects/OptimizedBloom.h"
#include "scripts/ImageEffects/ScreenOverlay.h"
#include "scripts/ImageEffects/VignetteAndChromaticAberration.h"
#include "scripts/ImageEffects/tests/EffectTestSupport.h"

#include <cfloat>
#include <cmath>

namespace effect_test
{
namespace
{
using effect_bench::DrawRecord;
using effect_bench::EffectTestBench;
using namespace image_effects;

// Turns a UTF-8 property name into the integer id that the native material getters take, so the
// tests can look values up by the same name constants the effects export.
int32_t ID(const char* name)
{
    return OrvexEngine::Shader::PropertyToID(zembla::String::FromUtf8(name));
}

::Material& NativeMaterial(const Ref<OrvexEngine::Material>& material)
{
    // NativeOf hands back a const void pointer, hence the double cast. The material must already
    // exist: the effects build theirs when the world steps or a frame runs, so call this only
    // after one of those.
    auto* native = static_cast<::Material*>(const_cast<void*>(EffectTestBench::NativeOf(material.Get())));
    EXPECT_NE(nullptr, native);
    return *native;
}

// Reads a vector property through the colour getter. The four components come back in the order r,
// g, b, a, which stand for x, y, z, w.
std::vector<float> VectorOf(const Ref<OrvexEngine::Material>& material, const char* name)
{
    const ColorRGBA c = NativeMaterial(material).GetColor(ID(name));
    return {c.r, c.g, c.b, c.a};
}

// The draws of one kind, in order.
std::vector<DrawRecord> DrawsOf(const std::vector<DrawRecord>& draws, const char* op)
{
    // Records are copied out in the order they were made, so the result stays valid after the
    // bench clears its log, and an index into it counts calls of that one kind.
    std::vector<DrawRecord> found;
    for (const DrawRecord& draw : draws)
        if (draw.op == op)
            found.push_back(draw);
    return found;
}

// Device calls that put pixels on a target.
int DrawCalls(const RecordingGfxDevice& device)
{
    int draws = 0;
    for (const RecordingGfxDevice::Call& call : device.Calls())
        draws += call.name.rfind("Draw", 0) == 0 || call.name == "ImmediateEnd" ? 1 : 0;
    return draws;
}

// Factories for the effects under test. Each adds the component, assigns its shaders and only then
// steps the world, because an effect that starts up without its shader switches itself off, as
// AMissingShaderSwitchesEachEffectOffAndCopies shows. The number given to AddShader is the pass
// count, which bounds the pass indices the tests may use.
class ScreenEffectTest : public EffectTest
{
protected:
    GlobalFog* NewFog()
    {
        GlobalFog* fog = AddEffect<GlobalFog>();
        // Three passes make fog kinds 0 to 2 valid. The tests use 2 as the last good kind and 5 as
        // one past the end.
        fog->fogPassShader = Bench().AddShader(kGlobalFogShaderName, 3);
        Bench().World().Step();
        return fog;
    }
    FilmicNoiseAndGrain* NewGrain(bool withNoise = true)
    {
        FilmicNoiseAndGrain* grain = AddEffect<FilmicNoiseAndGrain>();
        grain->grainShader = Bench().AddShader(kFilmicGrainShaderName, 3);
        // Five passes, because the compute path blends with pass 4.
        grain->computeGrainShader = Bench().AddShader(kFilmicGrainComputeShaderName, 5);
        if (withNoise)
        {
            // The 64 x 64 size matters to the expected numbers: neighbouring noise texels lie 1/64
            // apart in texture coordinates, which the tile test checks.
            m_Noise = zembla::New<OrvexEngine::Texture2D>(64, 64);
            grain->grainTexture = m_Noise;
        }
        Bench().World().Step();
        return grain;
    }
    ScreenOverlay* NewOverlay()
    {
        ScreenOverlay* overlay = AddEffect<ScreenOverlay>();
        overlay->overlayPassShader = Bench().AddShader(kScreenOverlayShaderName, 5);
        Bench().World().Step();
        return overlay;
    }
    VignetteAndChromaticAberration* NewVignette()
    {
        // Takes three shaders, each ending up in a material of its own, which is why the disable
        // test counts three owned materials here.
        VignetteAndChromaticAberration* vignette = AddEffect<VignetteAndChromaticAberration>();
        vignette->darkenShader = Bench().AddShader(kVignetteDarkenShaderName, 1);
        vignette->blurShader = Bench().AddShader(kSeparableBlurShaderName, 1);
        vignette->aberrationShader = Bench().AddShader(kChromaticAberrationShaderName, 3);
        Bench().World().Step();
        return vignette;
    }
    void TearDown() override
    {
        // op_Implicit is the engine's check that an object exists, so tests that never made a
        // noise texture skip the destruction. It runs before the base teardown, while the bench is
        // still up.
        if (OrvexEngine::Object::op_Implicit(m_Noise.Get()))
            OrvexEngine::Object::DestroyImmediate(m_Noise.Get());
        m_Noise = nullptr;
        EffectTest::TearDown();
    }

    // Made by NewGrain and destroyed in TearDown. It holds a single texture, so call NewGrain with
    // noise at most once in a test, or the first texture loses its owner.
    Ref<OrvexEngine::Texture2D> m_Noise;
};

TEST_F(ScreenEffectTest, FogHandsItsValuesScaledAndAddsTheDepthBit)
{
    // Clearing the mode first means the depth bit checked below must have come from the fog effect
    // starting up.
    EffectCamera()->set_depthTextureMode(OrvexEngine::kDepthTextureNone);
    GlobalFog* fog = NewFog();
    EXPECT_EQ(OrvexEngine::kDepthTextureDepth,
              EffectCamera()->get_depthTextureMode() & OrvexEngine::kDepthTextureDepth);
    // The camera changes after the effect has started, so the copies checked below match only if
    // the effect reads the camera again when it renders.
    EffectCamera()->set_nearClipPlane(0.5f);
    EffectCamera()->set_farClipPlane(100.0f);
    EffectCamera()->set_fieldOfView(90.0f);
    fog->fogStart = 20.0f;
    fog->baseHeight = 3.0f;
    fog->fogColor = OrvexEngine::Color(0.25f, 0.5f, 0.75f, 1.0f);
    RunFrame(fog, 64, 48);
    // Neither the density nor the height factor is set by this test, so both 0.01 results come
    // from the component's default values after scaling.
    EXPECT_FLOAT_EQ(0.01f, NativeMaterial(fog->fogPassMaterial).GetFloat(ID(kPropFogDensity)));
    const std::vector<float> height = VectorOf(fog->fogPassMaterial, kPropFogHeight);
    EXPECT_FLOAT_EQ(3.0f, height[0]);
    EXPECT_FLOAT_EQ(0.01f, height[1]);
    EXPECT_EQ((std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}), VectorOf(fog->fogPassMaterial, kPropFogColor));
    EXPECT_FLOAT_EQ(0.5f, fog->nearCopy);
    EXPECT_FLOAT_EQ(100.0f, fog->farCopy);
    EXPECT_FLOAT_EQ(90.0f, fog->fovCopy);
    EXPECT_FLOAT_EQ(EffectCamera()->get_aspect(), fog->aspectCopy);

    // The camera looks down +z from the origin: the top-left ray reaches the
    // far plane's corner, |ray| = |near corner| * far / near.
    const float t = std::tan(45.0f * 0.017453292f);
    const float aspect = fog->aspectCopy;
    // Length of the ray from the camera to a near plane corner. With t = 1 and an aspect of 4/3 it
    // would be 0.5 * sqrt(1 + 1 + 16/9), about 0.972, and scaling by far / near = 200 gives about
    // 194.4.
    const float nearLength = 0.5f * std::sqrt(1.0f + t * t + t * t * aspect * aspect);
    const float scale = nearLength * 100.0f / 0.5f;
    const std::vector<float> start = VectorOf(fog->fogPassMaterial, kPropStartDistance);
    // The first component is the reciprocal of the start distance, 1/20. The second is the corner
    // ray's length less that distance, about 174.4 for the 4/3 example.
    EXPECT_FLOAT_EQ(1.0f / 20.0f, start[0]);
    EXPECT_NEAR(scale - 20.0f, start[1], 1e-3f);
    const ShaderPropertySheet& sheet = NativeMaterial(fog->fogPassMaterial).GetProperties();
    const int offset = sheet.FindMatrixOffset(ID(kPropFrustumCorners));
    // A negative offset means the matrix was never set. The test must stop here, since the offset
    // is used to read raw memory next.
    ASSERT_GE(offset, 0);
    const float* m = reinterpret_cast<const float*>(sheet.GetValue(offset));
    // Rows: top left, top right, bottom right, bottom left (column-major storage).
    const float signs[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (int row = 0; row < 4; ++row)
    {
        // Element (row, column) sits at column * 4 + row, so row 1 is m[1], m[5], m[9] and m[13].
        const float x = m[row], y = m[4 + row], z = m[8 + row], w = m[12 + row];
        // Dividing by the square root normalises the ray direction and scale stretches it back
        // out. The root cancels against the one inside scale, leaving x = far * t * aspect, or
        // 133.3 at an aspect of 4/3, and y = far * t = 100.
        EXPECT_NEAR(signs[row][0] * scale * t * aspect / std::sqrt(1 + t * t + t * t * aspect * aspect), x,
                    1e-2f)
            << row;
        EXPECT_NEAR(signs[row][1] * scale * t / std::sqrt(1 + t * t + t * t * aspect * aspect), y, 1e-2f)
            << row;
        EXPECT_GT(z, 0.0f) << row;
        EXPECT_NEAR(scale, std::sqrt(x * x + y * y + z * z), 1e-2f) << row;
        EXPECT_EQ(0.0f, w) << row;
    }
}

TEST_F(ScreenEffectTest, TheFogQuadCarriesTheCornerRowsAndDrawsToTheScreenWithoutADestination)
{
    GlobalFog* fog = NewFog();
    fog->fogKind = 2;
    for (bool toScreen : {false, true})
    {
        Ref<OrvexEngine::RenderTexture> source = Bench().SourceImage(64, 48);
        // Passing no destination stands for the screen. OnRenderImage is called directly here
        // because the test needs to choose the destination itself.
        Ref<OrvexEngine::RenderTexture> destination = toScreen ? nullptr : Bench().SourceImage(64, 48);
        // Cleared after the images are made, so that the log holds nothing but what the effect
        // does.
        Bench().ClearRecords();
        fog->OnRenderImage(source, destination);
        EXPECT_TRUE(Bench().Blits().empty()) << "one quad, no blit";
        const std::vector<DrawRecord> passes = DrawsOf(Bench().Draws(), "SetPass");
        ASSERT_EQ(1u, passes.size());
        // A SetPass record keeps the pass number in its x field, as a float.
        EXPECT_EQ(2.0f, passes[0].x) << "the fog kind is the pass";
        EXPECT_EQ(toScreen ? nullptr : EffectTestBench::NativeOf(destination.Get()), passes[0].target);
        EXPECT_EQ(EffectTestBench::NativeOf(source.Get()),
                  NativeMaterial(fog->fogPassMaterial).GetTexture(ID(kPropMainTex)));
        const std::vector<DrawRecord> uvs = DrawsOf(Bench().Draws(), "MultiTexCoord2");
        const std::vector<DrawRecord> corners = DrawsOf(Bench().Draws(), "Vertex3");
        ASSERT_EQ(4u, corners.size());
        ASSERT_EQ(4u, uvs.size());
        // Each row is u, v and the matrix row sent as the vertex z. The quad runs bottom left,
        // bottom right, top right, top left, while the corner matrix starts at the top left, so
        // the rows come out as 3, 2, 1, 0. A change to either order without the other would give
        // pixels the wrong view rays.
        const float expected[4][3] = {{0, 0, 3}, {1, 0, 2}, {1, 1, 1}, {0, 1, 0}};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(0.0f, uvs[i].x) << "texture set 0";
            EXPECT_EQ(expected[i][0], uvs[i].y) << i;
            EXPECT_EQ(expected[i][1], uvs[i].z) << i;
            EXPECT_EQ(expected[i][0], corners[i].x) << i;
            EXPECT_EQ(expected[i][1], corners[i].y) << i;
            EXPECT_EQ(expected[i][2], corners[i].z) << "the corner's row";
        }
        EXPECT_EQ(1u, DrawsOf(Bench().Draws(), "End").size());
    }
}

// The two effects refuse a bad pass by different routes. The fog sends its own quad, so it must
// not begin one once the pass is refused. The overlay goes through Blit, which logs the request
// with pass 9 but must reach the device with no draw.
TEST_F(ScreenEffectTest, AKindPastThePassesIsRefusedWithoutAStrayDraw)
{
    GlobalFog* fog = NewFog();
    ScreenOverlay* overlay = NewOverlay();
    fog->fogKind = 5;
    overlay->blendKind = 9;
    LogCapture capture;
    capture.Expect("Trying to access pass 5", 1);
    capture.Expect("Invalid pass number (9) for Graphics.Blit.", 1);
    RunFrame(fog, 64, 48);
    EXPECT_TRUE(DrawsOf(Bench().Draws(), "Begin").empty());
    EXPECT_EQ(0, DrawCalls(Bench().Device()));
    RunFrame(overlay, 64, 48);
    ASSERT_EQ(1u, Bench().Blits().size());
    EXPECT_EQ(9, Bench().Blits()[0].pass);
    EXPECT_EQ(0, DrawCalls(Bench().Device()));

    // The control case: pass 4 is the last of the overlay's five, and seeing a draw now proves
    // that the zero counts above were not a blind spot of the recorder.
    overlay->blendKind = 4;
    RunFrame(overlay, 64, 48);
    EXPECT_LT(0, DrawCalls(Bench().Device())) << "a pass the shader has draws";
}

TEST_F(ScreenEffectTest, GrainTilesFollowTheSourceWidthColumnsOuter)
{
    FilmicNoiseAndGrain* grain = NewGrain();
    Ref<OrvexEngine::RenderTexture> source = RunFrame(grain, 1280, 720);
    ASSERT_TRUE(Bench().Blits().empty()) << "the tiles go straight into the destination";
    const std::vector<DrawRecord> passes = DrawsOf(Bench().Draws(), "SetPass");
    ASSERT_EQ(1u, passes.size());
    EXPECT_EQ(0.0f, passes[0].x);
    const std::vector<DrawRecord> corners = DrawsOf(Bench().Draws(), "Vertex3");
    ASSERT_EQ(0u, corners.size() % 4);
    // stepX = 1 / (1280 / 64) = 0.05: 20 columns; stepY = 0.05 * 1280 / 720: 12 rows.
    const size_t quads = corners.size() / 4;
    // The height does not divide evenly: 1 / 0.0889 is 11.25, so a twelfth row is needed to cover
    // the top. It starts near 0.978 and ends near 1.067.
    EXPECT_EQ(20u * 12u, quads);
    std::vector<float> columns;
    for (size_t q = 0; q < quads; ++q)
    {
        const DrawRecord& first = corners[q * 4];
        // Four vertices make a quad and twelve quads make a column, so quads 0, 12, 24 and so on
        // open a new column. The quads between must share its x exactly.
        if (q % 12 == 0)
            columns.push_back(first.x);
        EXPECT_EQ(columns.back(), first.x) << "rows inner: " << q;
        EXPECT_FLOAT_EQ(0.1f, first.z);
        // Vertex 1 lies to the right of the first and vertex 2 diagonally opposite, so they give
        // the tile's width and height.
        EXPECT_NEAR(0.05f, corners[q * 4 + 1].x - first.x, 1e-6f);
        EXPECT_NEAR(0.05f * 1280.0f / 720.0f, corners[q * 4 + 2].y - first.y, 1e-5f);
    }
    ASSERT_EQ(20u, columns.size());
    EXPECT_LT(columns.back(), 1.0f);
    EXPECT_GE(corners.back().y, 1.0f) << "the last row may reach past 1";
    // Texture set 1 carries the quad's own corners, set 0 one noise texel.
    const std::vector<DrawRecord> uvs = DrawsOf(Bench().Draws(), "MultiTexCoord2");
    // Each vertex sends two coordinates, set 0 and then set 1, so a quad takes eight records: even
    // indices are set 0 and odd ones set 1. Index 3 is therefore set 1 of the second vertex, and
    // index 2 its set 0.
    ASSERT_EQ(corners.size() * 2, uvs.size());
    EXPECT_EQ(1.0f, uvs[3].x);
    EXPECT_EQ(1.0f, uvs[3].y) << "the second corner of the quad";
    EXPECT_EQ(0.0f, uvs[3].z);
    EXPECT_FLOAT_EQ(1.0f / 64.0f, uvs[2].y - uvs[0].y);
    // Steps from one quad's first noise coordinate to the next. Multiplying by 64 is exact in
    // floating point, so the remainder can be compared with zero without a tolerance.
    for (size_t i = 0; i < uvs.size(); i += 8)
        EXPECT_EQ(0.0f, std::fmod(uvs[i].y * 64.0f, 1.0f)) << "a whole noise texel";

    const ::Texture* noise = static_cast<const ::Texture*>(EffectTestBench::NativeOf(m_Noise.Get()));
    EXPECT_EQ(0, noise->GetWrapMode()) << "repeat";
    EXPECT_EQ(1, noise->GetFilterMode());
    EXPECT_EQ(EffectTestBench::NativeOf(source.Get()),
              NativeMaterial(grain->grainMaterial).GetTexture(ID(kPropMainTex)));
    EXPECT_EQ((std::vector<float>{64, 64, 64, 0}), VectorOf(grain->grainMaterial, kPropNoiseTiling));
    const std::vector<float> tone = VectorOf(grain->grainMaterial, kPropMidGrey);
    EXPECT_FLOAT_EQ(0.2f, tone[0]);
    // With a middle grey of 0.2 the other two components are 1 / (1 - 0.2) = 1.25 and -1 / 0.2 =
    // -5.
    EXPECT_FLOAT_EQ(1.0f / 0.8f, tone[1]);
    EXPECT_FLOAT_EQ(-1.0f / 0.2f, tone[2]);
    EXPECT_EQ((std::vector<float>{0.125f, 0.25f, 0.25f, 0.0f}),
              VectorOf(grain->grainMaterial, kPropNoiseAmount));

    // Grey noise must take its one tiling value for all three channels and ignore the channel
    // intensities. The uneven intensities set here would show up in the last check if they leaked
    // through.
    grain->greyNoise = true;
    grain->greyTiling = 32.0f;
    grain->channelIntensities = OrvexEngine::Vector3(0.5f, 0.25f, 2.0f);
    RunFrame(grain, 64, 48);
    EXPECT_EQ((std::vector<float>{32, 32, 32, 0}), VectorOf(grain->grainMaterial, kPropNoiseTiling));
    EXPECT_EQ((std::vector<float>{1, 1, 1, 0}), VectorOf(grain->grainMaterial, kPropNoisePerChannel));
}

TEST_F(ScreenEffectTest, NoiseBlurIsClampedAndRendersTheNoiseSmaller)
{
    FilmicNoiseAndGrain* grain = NewGrain();
    // The noise target is scaled by 1 - blur, so a blur of exactly 1 would ask for a texture of no
    // size. The clamp to 0.99 leaves 12.8 x 7.2, truncated to 12 x 7.
    grain->noiseBlur = 1.0f;
    Ref<OrvexEngine::RenderTexture> source = RunFrame(grain, 1280, 720);
    EXPECT_FLOAT_EQ(0.99f, grain->noiseBlur);
    const std::vector<DrawRecord> passes = DrawsOf(Bench().Draws(), "SetPass");
    ASSERT_EQ(1u, passes.size());
    EXPECT_EQ(2.0f, passes[0].x) << "the noise alone";
    const auto* small = static_cast<const ::RenderTexture*>(passes[0].target);
    ASSERT_NE(nullptr, small);
    EXPECT_EQ(12, small->GetWidth()) << "1280 x 0.01, truncated";
    EXPECT_EQ(7, small->GetHeight());
    ASSERT_EQ(1u, Bench().Blits().size());
    // A reference into the bench's log, so finish with it before the next RunFrame, which starts a
    // fresh record.
    const BlitRecord& blend = Bench().Blits()[0];
    EXPECT_EQ(1, blend.pass);
    EXPECT_EQ(EffectTestBench::NativeOf(source.Get()), blend.source.texture);
    EXPECT_EQ(small, blend.textures.at(kPropNoiseTex));

    // A negative blur becomes 0, which returns to drawing the tiles straight into the destination:
    // hence no blit.
    grain->noiseBlur = -2.0f;
    RunFrame(grain, 64, 48);
    EXPECT_EQ(0.0f, grain->noiseBlur);
    EXPECT_TRUE(Bench().Blits().empty());
}

TEST_F(ScreenEffectTest, TheComputeClassPathChoosesItsOwnPasses)
{
    Bench().Caps().shaderLevel = 50;
    Bench().Caps().computeShaders = true;
    FilmicNoiseAndGrain* grain = NewGrain();
    grain->useComputeShader = true;
    struct Case
    {
        bool grey;
        float blur;
        float tilePass;
        int blendPass;
    };
    // The tile pass is 0 or 1 for coloured or grey noise, plus 2 when the noise is blurred. A
    // blend pass of -1 marks the cases where no blit is expected.
    const Case cases[] = {{false, 0.0f, 0, -1}, {true, 0.0f, 1, -1}, {false, 0.5f, 2, 4}, {true, 0.5f, 3, 4}};
    for (const Case& c : cases)
    {
        grain->greyNoise = c.grey;
        grain->noiseBlur = c.blur;
        RunFrame(grain, 64, 48);
        // Stops if the effect fell back to the ordinary path. Blurred coloured noise uses tile
        // pass 2 on both paths, so the pass number by itself could not tell them apart; the blend
        // shader and its pass 4 can.
        ASSERT_TRUE(grain->dx11Capable);
        const std::vector<DrawRecord> passes = DrawsOf(Bench().Draws(), "SetPass");
        ASSERT_EQ(1u, passes.size());
        EXPECT_EQ(c.tilePass, passes[0].x) << c.grey << " " << c.blur;
        if (c.blendPass < 0)
            EXPECT_TRUE(Bench().Blits().empty());
        else
        {
            ASSERT_EQ(1u, Bench().Blits().size());
            EXPECT_EQ(kFilmicGrainComputeShaderName, Bench().Blits()[0].shader);
            EXPECT_EQ(c.blendPass, Bench().Blits()[0].pass);
        }
    }
    EXPECT_EQ(static_cast<float>(OrvexEngine::Time::get_frameCount()),
              NativeMaterial(grain->computeGrainMaterial).GetFloat(ID(kPropFrameNumber)));
}

TEST_F(ScreenEffectTest, WithoutNoiseTheImagePassesUnchangedWithAWarningEachFrame)
{
    FilmicNoiseAndGrain* grain = NewGrain(false);
    LogCapture capture;
    // Two frames must give two warnings, so the message is repeated rather than shown once, and
    // the component stays enabled throughout.
    capture.Expect("no grain texture is assigned", 2);
    for (int frame = 0; frame < 2; ++frame)
    {
        RunFrame(grain, 64, 48);
        ASSERT_EQ(1u, Bench().Blits().size());
        EXPECT_EQ(BlitRecord::kCopy, Bench().Blits()[0].kind);
        EXPECT_TRUE(Bench().Draws().empty());
    }
    EXPECT_TRUE(grain->get_enabled());
    // Each warning names the component's transform as its context.
    const int32_t transform = grain->get_transform()->m_InstanceID;
    ASSERT_NE(0, transform);
    for (const CapturedLogMessage& message : capture.Messages())
        if (message.message.find("no grain texture is assigned") != std::string::npos)
        {
            EXPECT_EQ(transform, message.contextInstanceID);
        }
}

TEST_F(ScreenEffectTest, TheSameSeedGivesTheSameCells)
{
    FilmicNoiseAndGrain* grain = NewGrain();
    // A copy of the shared generator's state, put back at the end so that reseeding here does not
    // disturb code that draws random numbers later.
    const Rand saved = GetScriptRandomState();
    auto cells = [&](uint32_t seed)
    {
        GetScriptRandomState().SetSeed(seed);
        // At 256 x 128 the tiles are 0.25 wide and 0.5 high, giving 4 x 2 = 8 tiles and 32 noise
        // coordinates to compare.
        RunFrame(grain, 256, 128);
        std::vector<float> found;
        for (const DrawRecord& uv : DrawsOf(Bench().Draws(), "MultiTexCoord2"))
            if (uv.x == 0.0f)
                found.push_back(uv.y * 1000.0f + uv.z);
        return found;
    };
    const std::vector<float> first = cells(7);
    EXPECT_EQ(first, cells(7));
    EXPECT_NE(first, cells(8));
    GetScriptRandomState() = saved;
}

TEST_F(ScreenEffectTest, OverlayRunsItsBlendPassWithOrWithoutATexture)
{
    ScreenOverlay* overlay = NewOverlay();
    Ref<OrvexEngine::RenderTexture> source = RunFrame(overlay, 64, 48);
    ASSERT_EQ(1u, Bench().Blits().size());
    const BlitRecord& blit = Bench().Blits()[0];
    EXPECT_EQ(3, blit.pass) << "the default blend kind";
    // Looking the name up with at requires an entry, so this checks that the texture was
    // explicitly set to null, not merely left alone.
    EXPECT_EQ(nullptr, blit.textures.at(kPropOverlay));
    EXPECT_EQ((std::vector<float>{1, 0, 0, 1}), blit.vectors.at(kPropUvTransform));
    EXPECT_EQ(1.0f, blit.floats.at(kPropIntensity));
    EXPECT_EQ(EffectTestBench::NativeOf(source.Get()), blit.source.texture);

    Ref<OrvexEngine::RenderTexture> image = Bench().SourceImage(16, 16);
    overlay->overlayImage = image;
    overlay->overlayStrength = 0.5f;
    overlay->blendKind = 2;
    RunFrame(overlay, 64, 48);
    EXPECT_EQ(2, Bench().Blits()[0].pass);
    EXPECT_EQ(EffectTestBench::NativeOf(image.Get()), Bench().Blits()[0].textures.at(kPropOverlay));
    EXPECT_EQ(0.5f, Bench().Blits()[0].floats.at(kPropIntensity));
}

TEST_F(ScreenEffectTest, VignetteWithoutDarkeningOrBlurUsesTheSourceItself)
{
    VignetteAndChromaticAberration* vignette = NewVignette();
    // NaN compares false with everything, so a greater-than test skips the darkening just as it
    // does for zero, while a not-equal-to-zero test would run it. Both values must take the
    // shortcut.
    for (float darkening : {0.0f, std::nanf("")})
    {
        vignette->darkening = darkening;
        vignette->edgeBlur = 0.0f;
        Ref<OrvexEngine::RenderTexture> source = Bench().SourceImage(64, 48);
        Ref<OrvexEngine::RenderTexture> destination = Bench().SourceImage(64, 48);
        Bench().ClearRecords();
        vignette->OnRenderImage(source, destination);
        // Counts free buffers as well as those in use, because one that was taken and released
        // again would still sit in the pool.
        EXPECT_EQ(0u, GetRenderBufferManager().GetFreeCount() + GetRenderBufferManager().GetInUseCount())
            << "no temporary was ever taken";
        ASSERT_EQ(1u, Bench().Blits().size());
        const BlitRecord& blit = Bench().Blits()[0];
        EXPECT_EQ(1, blit.pass);
        EXPECT_EQ(EffectTestBench::NativeOf(source.Get()), blit.source.texture);
        EXPECT_EQ(EffectTestBench::NativeOf(destination.Get()), blit.destination.texture);
        const ::Texture* native = static_cast<const ::Texture*>(EffectTestBench::NativeOf(source.Get()));
        EXPECT_EQ(1, native->GetWrapMode()) << "clamped";
    }
}

TEST_F(ScreenEffectTest, VignetteDarkensWithoutBlurAndHandsTheAberrationValues)
{
    VignetteAndChromaticAberration* vignette = NewVignette();
    vignette->darkening = 0.5f;
    // A zero weight is the edge case for the reciprocal: a plain division would give infinity. 1 /
    // FLT_MIN is about 8.5e37, still below the largest float at about 3.4e38.
    vignette->lumaWeight = 0.0f;
    vignette->aberrationMode = 1;
    vignette->shiftDistance = 3.0f;
    // The last argument sets the source's format, which the darkened temporary is expected to
    // share.
    Ref<OrvexEngine::RenderTexture> source = RunFrame(vignette, 64, 48, 2);
    ASSERT_EQ(2u, Bench().Blits().size());
    const BlitRecord& darken = Bench().Blits()[0];
    EXPECT_EQ(kVignetteDarkenShaderName, darken.shader);
    EXPECT_EQ(0, darken.pass);
    EXPECT_EQ(nullptr, darken.textures.at(kPropVignetteTex)) << "no blurred texture bound";
    EXPECT_EQ(0.5f, darken.floats.at(kPropIntensity));
    EXPECT_EQ(0.0f, darken.floats.at(kPropVignetteBlur));
    EXPECT_EQ(64, darken.destination.width);
    EXPECT_EQ(2, darken.destination.format) << "the source's format";
    const BlitRecord& aberration = Bench().Blits()[1];
    // Aberration mode 1 selects pass 2; the default mode in the previous test ran pass 1.
    EXPECT_EQ(2, aberration.pass);
    EXPECT_EQ(darken.destination.texture, aberration.source.texture);
    const float luminance = aberration.floats.at(kPropLuminance);
    EXPECT_EQ(1.0f / FLT_MIN, luminance) << "the reciprocal of the smallest positive float";
    EXPECT_TRUE(std::isfinite(luminance));
    EXPECT_EQ((std::vector<float>{-3, 3, 0, 0}), aberration.vectors.at(kPropBlurDistance));
    EXPECT_EQ(0.2f, aberration.floats.at(kPropChannelShift));
    EXPECT_EQ(0.5f, aberration.floats.at(kPropAxialShift));
    const ::Texture* color = static_cast<const ::Texture*>(darken.destination.texture);
    EXPECT_EQ(1, color->GetWrapMode());
    (void)source;
}

TEST_F(ScreenEffectTest, VignetteEdgeBlurHalvesAndBlursTwiceEachWay)
{
    VignetteAndChromaticAberration* vignette = NewVignette();
    vignette->edgeBlur = 1.0f;
    vignette->lumaWeight = 0.5f;
    RunFrame(vignette, 65, 49);
    const std::vector<BlitRecord>& blits = Bench().Blits();
    // One halving blit, four blurs, one darkening and one aberration. The halved size is an
    // integer division: 65 x 49 gives 32 x 24.
    ASSERT_EQ(7u, blits.size());
    EXPECT_EQ(kChromaticAberrationShaderName, blits[0].shader);
    EXPECT_EQ(0, blits[0].pass);
    EXPECT_EQ(32, blits[0].destination.width);
    EXPECT_EQ(24, blits[0].destination.height);
    const float step = 0.75f * 0.001953125f;
    // The aspect comes from the full-size source, 65/49 or about 1.327, not from the halved image,
    // whose 32/24 would give 1.333.
    const float aspect = 65.0f / 49.0f;
    for (size_t i = 1; i <= 4; ++i)
    {
        EXPECT_EQ(kSeparableBlurShaderName, blits[i].shader);
        EXPECT_EQ(-1, blits[i].pass) << "every pass";
        EXPECT_EQ(blits[i - 1].destination.texture, blits[i].source.texture) << i;
        EXPECT_EQ(32, blits[i].destination.width);
        // Odd blits blur vertically by the full step and even ones horizontally by the step over
        // the aspect, which keeps the blur equally wide on screen both ways. The comparison is
        // exact, so the expected value has to be computed with the same operations as the
        // effect's.
        const std::vector<float> expected =
            i % 2 == 1 ? std::vector<float>{0, step, 0, 0} : std::vector<float>{step / aspect, 0, 0, 0};
        EXPECT_EQ(expected, blits[i].vectors.at(kPropOffsets)) << i;
    }
    EXPECT_EQ(kVignetteDarkenShaderName, blits[5].shader);
    EXPECT_EQ(blits[4].destination.texture, blits[5].textures.at(kPropVignetteTex));
    EXPECT_EQ(1.0f, blits[5].floats.at(kPropVignetteBlur));
    EXPECT_EQ(1, blits[6].pass);
    EXPECT_EQ(2.0f, blits[6].floats.at(kPropLuminance));
}

TEST_F(ScreenEffectTest, DisablingDestroysTheOwnedMaterials)
{
    // Counts the materials alive in the whole process. The checks compare against a count taken
    // before each effect is made, so materials from elsewhere do not matter.
    auto materials = []
    {
        dynamic_array<::Object*> found(kMemTempAlloc);
        FindObjectsOfClassID(::Material::kClassID, found, false);
        return found.size();
    };
    auto check = [&](auto makeEffect, size_t owned)
    {
        const size_t before = materials();
        auto* effect = makeEffect();
        EXPECT_EQ(before + owned, materials());
        effect->set_enabled(false);
        // No world step comes between disabling and counting, so a destruction deferred to a later
        // step would fail here.
        EXPECT_EQ(before, materials()) << "gone at once";
        effect->set_enabled(true);
        RunFrame(effect, 64, 48);
        // Counted after a frame, so it holds whether the materials are rebuilt on enabling or when
        // first needed for rendering.
        EXPECT_EQ(before + owned, materials()) << "made again";
        OrvexEngine::Object::DestroyImmediate(effect);
        EXPECT_EQ(before, materials());
    };
    check([&] { return NewFog(); }, 1);
    // Grain is given two shaders but owns one material at this point, as the compute path has not
    // been turned on.
    check([&] { return NewGrain(); }, 1);
    check([&] { return NewOverlay(); }, 1);
    check([&] { return NewVignette(); }, 3);
}

TEST_F(ScreenEffectTest, AMissingShaderSwitchesEachEffectOffAndCopies)
{
    GlobalFog* fog = AddEffect<GlobalFog>();
    ScreenOverlay* overlay = AddEffect<ScreenOverlay>();
    LogCapture capture;
    Bench().World().Step();
    EXPECT_FALSE(fog->get_enabled());
    EXPECT_FALSE(overlay->get_enabled());
    // The frame is run on a component that has already switched itself off, and must still hand
    // the image on as a plain copy.
    RunFrame(overlay, 64, 48);
    ASSERT_EQ(1u, Bench().Blits().size());
    EXPECT_EQ(BlitRecord::kCopy, Bench().Blits()[0].kind);
}
TEST_F(ScreenEffectTest, AStackOfFourChainsEachStageIntoTheNextAndTheLastIntoTheTarget)
{
    GlobalFog* fog = NewFog();
    OptimizedBloom* bloom = AddEffect<OptimizedBloom>();
    bloom->bloomShader = Bench().AddShader(kOptimizedBloomShaderName, 6);
    Tonemapping* tonemapping = AddEffect<Tonemapping>();
    tonemapping->toneShader = Bench().AddShader(kTonemapperShaderName, 11);
    VignetteAndChromaticAberration* vignette = AddEffect<VignetteAndChromaticAberration>();
    vignette->darkenShader = Bench().AddShader(kVignetteDarkenShaderName, 1);
    vignette->blurShader = Bench().AddShader(kSeparableBlurShaderName, 1);
    vignette->aberrationShader = Bench().AddShader(kChromaticAberrationShaderName, 3);
    Bench().World().Step();
    // The filter chain follows the order in which the components were added, and the input and
    // output checks below depend on it.
    ASSERT_EQ((std::vector<const void*>{EffectTestBench::NativeOf(fog), EffectTestBench::NativeOf(bloom),
                                        EffectTestBench::NativeOf(tonemapping),
                                        EffectTestBench::NativeOf(vignette)}),
              Bench().FinalFilters(EffectCamera()))
        << "component order";

    auto* camera = static_cast<::Camera*>(const_cast<void*>(EffectTestBench::NativeOf(EffectCamera())));
    ASSERT_NE(nullptr, camera->GetImageFilters());
    ImageFilterRecord& record = *camera->GetImageFilters();
    Ref<OrvexEngine::RenderTexture> target = Bench().SourceImage(64, 48);
    auto* nativeTarget =
        static_cast<::RenderTexture*>(const_cast<void*>(EffectTestBench::NativeOf(target.Get())));
    // The stage's temporaries take the size of the camera being rendered.
    EffectCamera()->set_targetTexture(target.Get());
    CameraRenderRegistry& registry = GetCameraRenderRegistry();
    Camera* previous = registry.GetCurrentCamera();
    // Prepare sizes its temporaries from the current camera, so this camera is made current just
    // for that call and the previous one is put back straight after.
    registry.SetCurrentCamera(camera);
    record.Prepare(false, false, 1);
    registry.SetCurrentCamera(previous);
    ASSERT_NE(nullptr, record.GetFirstTemporary());
    EXPECT_EQ(64, record.GetFirstTemporary()->GetWidth());
    // Taken before the stage runs, so it can be compared with what the fog reads.
    const void* cameraImage = record.GetStageSource(false, false);
    Bench().ClearRecords();
    record.RunStage(nativeTarget, false, kImageFilterStageFinal, false, false);

    // Each stage's input and output.
    const std::vector<DrawRecord> fogPasses = DrawsOf(Bench().Draws(), "SetPass");
    // The fog is the one stage that draws its own quad, so its output is the target of the single
    // SetPass. The other stages are told apart by the shader name on their blits.
    ASSERT_EQ(1u, fogPasses.size());
    const void* fogIn = NativeMaterial(fog->fogPassMaterial).GetTexture(ID(kPropMainTex));
    const void* fogOut = fogPasses[0].target;
    const std::vector<BlitRecord> bloomBlits = BlitsWith(kOptimizedBloomShaderName);
    const std::vector<BlitRecord> toneBlits = BlitsWith(kTonemapperShaderName);
    std::vector<BlitRecord> vignetteBlits = BlitsWith(kVignetteDarkenShaderName);
    const std::vector<BlitRecord> aberrationBlits = BlitsWith(kChromaticAberrationShaderName);
    ASSERT_FALSE(bloomBlits.empty());
    ASSERT_EQ(1u, toneBlits.size());
    ASSERT_EQ(1u, vignetteBlits.size());
    // Exactly one blit means no edge blur, since the halving step would use the same shader.
    ASSERT_EQ(1u, aberrationBlits.size());
    EXPECT_EQ(cameraImage, fogIn) << "the first stage reads the camera's image";
    EXPECT_NE(nullptr, fogOut);
    EXPECT_EQ(fogOut, bloomBlits.front().source.texture);
    // Bloom reads the fog's output twice: at the start to build its glow, and again in the last
    // blit, pass 0, which combines the two.
    EXPECT_EQ(0, bloomBlits.back().pass);
    EXPECT_EQ(fogOut, bloomBlits.back().source.texture);
    const void* bloomOut = bloomBlits.back().destination.texture;
    // Input and output must be different textures, as a stage cannot reliably sample the target it
    // is drawing into.
    EXPECT_NE(fogOut, bloomOut);
    EXPECT_EQ(bloomOut, toneBlits[0].source.texture);
    const void* toneOut = toneBlits[0].destination.texture;
    EXPECT_NE(bloomOut, toneOut);
    EXPECT_EQ(toneOut, vignetteBlits[0].source.texture);
    EXPECT_EQ(nativeTarget, aberrationBlits[0].destination.texture)
        << "the last stage writes the camera's target";
    EXPECT_EQ(0u, Bench().TemporariesInUse()) << "the stage gives its temporaries back";
}
} // namespace
} // namespace effect_test
