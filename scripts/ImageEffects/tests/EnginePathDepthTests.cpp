// The effects that read the camera's depth texture, drawn through the
// engine with quads that write their depths through the sample Data's own
// caster and depth-normals passes: crease shading (no strength,
// flat depth, a depth step), the edge detection's depth and depth-normals
// modes (a step marked, flat depth not, a transparent quad drawn after the
// opaque stage untouched; a crease of normals marked by the depth-normals
// modes), the ambient occlusion over depths and normals (a flat wall
// kept, an inside corner darkened along its crease) and the scatter depth
// of field's disc path at both resolutions (everything in focus, a far quad
// blurred) and its bokeh sprites where the device has compute-class support
// (one sprite per bright out-of-focus texel).
#include "scripts/ImageEffects/CreaseShading.h"
#include "scripts/ImageEffects/EdgeDetection.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/Legacy/ScreenSpaceAmbientOcclusion.h"
#include "scripts/ImageEffects/ScatterDepthOfField.h"
#include "scripts/ImageEffects/tests/EnginePathTest.h"

#include "Runtime/Gfx/GfxDevice/ComputeBuffer.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "managed/OrvexEngine/Texture2D.h"

#include <algorithm>
#include <cmath>

namespace effect_test
{
namespace
{
using namespace image_effects;

class EngineDepthTest : public EnginePathTest
{
protected:
    // The quads drawn with the sample Data's shader, whose caster pass writes
    // the camera's depth texture; the Data's depth-normals shader makes the
    // camera's depth-normals texture.
    bool Start() { return StartBench(); }
    // One grey across the frame, its left half at z 5 and its right half at
    // z 5 or, for a step, 15.
    void Halves(bool step)
    {
        Bench().AddQuad(0, 0, 32, EngineEffectBench::kSize, {0.6f, 0.6f, 0.6f, 1.0f}, 5.0f);
        Bench().AddQuad(32, 0, 64, EngineEffectBench::kSize, {0.6f, 0.6f, 0.6f, 1.0f}, step ? 15.0f : 5.0f);
    }
};

class EngineCreaseTest : public EngineDepthTest
{
protected:
    CreaseShading* AddCrease(float strength)
    {
        CreaseShading* crease = AddEffect<CreaseShading>();
        crease->depthBlurShader = Find(kSeparableBlurShaderName);
        crease->depthCopyShader = Find(kCreaseDepthCopyShaderName);
        crease->compositeShader = Find(kCreaseCompositeShaderName);
        crease->creaseStrength = strength;
        return crease;
    }
};

struct CreaseRest
{
    const char* name;
    float strength;
    bool step;
};
const CreaseRest kCreaseRests[] = {{"NoStrength", 0.0f, true}, {"FlatDepth", 2.0f, false}};

class EngineCreaseRestTest : public EngineCreaseTest, public ::testing::WithParamInterface<CreaseRest>
{
};

TEST_P(EngineCreaseRestTest, LeavesTheImage)
{
    if (!Start())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    Halves(GetParam().step);
    const Frame before = Render();
    AddCrease(GetParam().strength);
    EXPECT_LE(Worst(before, Render()), 2);
}

INSTANTIATE_TEST_SUITE_P(Rests, EngineCreaseRestTest, ::testing::ValuesIn(kCreaseRests),
                         [](const ::testing::TestParamInfo<CreaseRest>& info)
                         { return std::string(info.param.name); });

TEST_F(EngineCreaseTest, ADepthStepChangesThePixelsAlongItOnly)
{
    if (!Start())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    Halves(true);
    const Frame before = Render();
    AddCrease(2.0f);
    const Frame after = Render();
    EXPECT_GT(WorstWhere(before, after, [](int x, int) { return std::abs(x - 32) <= 3; }), 8);
    EXPECT_LE(WorstWhere(before, after, [](int x, int) { return std::abs(x - 32) >= 12; }), 2);
}

class EngineEdgeDepthTest : public EngineDepthTest, public ::testing::WithParamInterface<int>
{
protected:
    EdgeDetection* AddEdges()
    {
        EdgeDetection* edges = AddEffect<EdgeDetection>();
        edges->edgePassShader = Find(kEdgeDetectShaderName);
        edges->detectMode = GetParam();
        // Enabled again in its mode: the camera's depth textures are asked
        // for when the effect is enabled.
        edges->set_enabled(false);
        edges->set_enabled(true);
        return edges;
    }
};

TEST_P(EngineEdgeDepthTest, FlatDepthIsNotMarked)
{
    if (!Start())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    Halves(false);
    const Frame before = Render();
    AddEdges();
    EXPECT_LE(Worst(before, Render()), 2);
}

// The effect runs after the opaque quads: the transparent one drawn later
// over the step shows its own colour.
TEST_P(EngineEdgeDepthTest, ADepthStepIsMarkedButNotUnderALaterTransparentQuad)
{
    if (!Start())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    Halves(true);
    Bench().AddTransparentQuad(24, 40, 40, 56, {1.0f, 0.0f, 0.0f, 1.0f}, 4.0f);
    const Frame before = Render();
    AddEdges();
    const Frame after = Render();
    const auto onStep = [](int x, int y) { return std::abs(x - 32) <= 1 && (y < 36 || y > 60); };
    EXPECT_GT(WorstWhere(before, after, onStep), 30) << "the step is marked";
    // The depth-and-normals pass takes the transparent quad by its shader's
    // render type (the test's one quad shader is tagged opaque): modes 0 and
    // 1 mark its outline, so that is left out here.
    const auto nearQuad = [](int x, int y) { return x >= 22 && x < 42 && y >= 38 && y < 58; };
    EXPECT_LE(
        WorstWhere(before, after, [&](int x, int y) { return std::abs(x - 32) >= 6 && !nearQuad(x, y); }), 2);
    EXPECT_LE(WorstWhere(before, after, [](int x, int y) { return x >= 24 && x < 40 && y >= 40 && y < 56; }),
              2)
        << "the transparent quad is drawn after the effect";
}

INSTANTIATE_TEST_SUITE_P(DepthModes, EngineEdgeDepthTest, ::testing::Values(0, 1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return "Mode" + std::to_string(info.param); });

// The depth-and-normals modes also mark where the normals turn at one depth:
// a wall facing the camera meets a floor (the crease at frame row 15).
class EngineEdgeNormalsTest : public EngineEdgeDepthTest
{
};

TEST_P(EngineEdgeNormalsTest, ACreaseOfNormalsIsMarked)
{
    if (!Start())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    Bench().SetPerspective(60.0f);
    Bench().AddWorldQuad({{{-8, -8, 10}, {8, -8, 10}, {8, 8, 10}, {-8, 8, 10}}}, {0, 0, -1},
                         {0.8f, 0.8f, 0.8f, 1});
    Bench().AddWorldQuad({{{-8, -3, 4}, {8, -3, 4}, {8, -3, 10}, {-8, -3, 10}}}, {0, 1, 0},
                         {0.8f, 0.8f, 0.8f, 1});
    const Frame before = Render();
    AddEdges();
    const Frame after = Render();
    // Columns marked somewhere in the rows about the crease.
    int marked = 0;
    for (int x = 8; x < 56; ++x)
    {
        int most = 0;
        for (int y = 12; y <= 18; ++y)
            most = std::max(most, Luma(At(before, x, y)) - Luma(At(after, x, y)));
        marked += most > 30 ? 1 : 0;
    }
    EXPECT_GT(marked, 40) << "along the crease";
    EXPECT_LE(WorstWhere(before, after, [](int, int y) { return y >= 30; }), 2) << "high on the wall";
}

INSTANTIATE_TEST_SUITE_P(NormalModes, EngineEdgeNormalsTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return "Mode" + std::to_string(info.param); });

// Sharpness of the vertical edge at x = 16 (in the near quad's row band)
// and x = 48 (in the far one's): the largest step between neighbours.
int EdgeStep(const Frame& frame, int x, int y)
{
    return std::abs(EnginePathTest::Luma(EnginePathTest::At(frame, x - 1, y)) -
                    EnginePathTest::Luma(EnginePathTest::At(frame, x, y)));
}

struct ScatterCase
{
    const char* name;
    bool fullResolution;
};
const ScatterCase kScatterCases[] = {{"HalfResolution", false}, {"FullResolution", true}};

class EngineScatterTest : public EngineDepthTest, public ::testing::WithParamInterface<ScatterCase>
{
protected:
    // Through a perspective camera (as the focus distances are meant): a
    // white square on black at z 5 (lower half) and one at z 18 (upper
    // half), their left edges at x 16 and 48.
    void Squares()
    {
        Bench().SetPerspective(60.0f);
        Bench().AddQuad(16, 8, 30, 24, {1, 1, 1, 1}, 5.0f);
        Bench().AddQuad(48, 40, 62, 56, {1, 1, 1, 1}, 18.0f);
        Bench().AddQuad(0, 0, 64, 64, {0, 0, 0, 1}, 20.0f);
    }
    ScatterDepthOfField* AddScatter()
    {
        ScatterDepthOfField* dof = AddEffect<ScatterDepthOfField>();
        dof->focusShader = Find(kScatterDofShaderName);
        dof->blurMethod = 0;
        dof->fullResolution = GetParam().fullResolution;
        return dof;
    }
};

TEST_P(EngineScatterTest, EverythingInFocusLeavesTheImage)
{
    if (!Start())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    Squares();
    const Frame before = Render();
    ScatterDepthOfField* dof = AddScatter();
    dof->focusDistance = 5.0f;
    dof->aperture = 0.0f;
    EXPECT_LE(Worst(before, Render()), 2);
}

TEST_P(EngineScatterTest, TheFarSquareLosesItsSharpEdgeAndTheFocusedOneKeepsIt)
{
    if (!Start())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    Squares();
    const Frame before = Render();
    ASSERT_GT(EdgeStep(before, 16, 16), 200);
    ASSERT_GT(EdgeStep(before, 48, 48), 200);
    ScatterDepthOfField* dof = AddScatter();
    dof->focusDistance = 5.0f;
    dof->aperture = 11.5f;
    const Frame after = Render();
    // The half-resolution blur softens the focused edge a little where it
    // meets the blurred background; the far edge is spread much further.
    const int focused = EdgeStep(after, 16, 16);
    const int far = EdgeStep(after, 48, 48);
    EXPECT_GT(focused, 120) << "the focused square stays sharp";
    EXPECT_LT(far, 100) << "the far square is blurred";
    EXPECT_GT(focused, far + 50);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, EngineScatterTest, ::testing::ValuesIn(kScatterCases),
                         [](const ::testing::TestParamInfo<ScatterCase>& info)
                         { return std::string(info.param.name); });
// The bokeh sprites of the scatter depth of field through a perspective
// camera: three white 2 x 2 squares far out of focus, a grey one below the
// sprite threshold beside them, a white one in focus and a black
// background. The half-size path takes each square as one texel, the full
// one as four; each bright far texel is one sprite, nothing else is.
class EngineBokehTest : public EngineDepthTest, public ::testing::WithParamInterface<ScatterCase>
{
protected:
    void TearDown() override
    {
        if (OrvexEngine::Object::op_Implicit(m_Sprite.Get()))
            OrvexEngine::Object::DestroyImmediate(m_Sprite.Get());
        EngineDepthTest::TearDown();
    }
    void Scene()
    {
        Bench().SetPerspective(60.0f);
        for (int x : {8, 24, 40})
            Bench().AddQuad(x, 40, x + 2, 42, {1, 1, 1, 1}, 18.0f);
        Bench().AddQuad(56, 40, 58, 42, {0.3f, 0.3f, 0.3f, 1}, 18.0f);
        Bench().AddQuad(8, 8, 10, 10, {1, 1, 1, 1}, 5.0f);
        Bench().AddQuad(0, 0, 64, 64, {0, 0, 0, 1}, 20.0f);
    }
    ScatterDepthOfField* AddScatter(int32_t blurMethod)
    {
        ScatterDepthOfField* dof = AddEffect<ScatterDepthOfField>();
        dof->focusShader = Find(kScatterDofShaderName);
        dof->spriteShader = Find(kScatterBokehShaderName);
        dof->blurMethod = blurMethod;
        dof->fullResolution = GetParam().fullResolution;
        dof->focusDistance = 5.0f;
        dof->aperture = 11.5f;
        Ref<OrvexEngine::Texture2D> sprite = zembla::New<OrvexEngine::Texture2D>(
            4, 4, static_cast<OrvexEngine::TextureFormat>(5), false, true);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                sprite->SetPixel(x, y, OrvexEngine::Color(1.0f, 1.0f, 1.0f, 1.0f));
        sprite->Apply();
        dof->spriteTexture = sprite;
        m_Sprite = sprite;
        return dof;
    }
    // The vertex count the sprites were drawn with.
    static int32_t SpriteCount(ScatterDepthOfField* dof)
    {
        if (dof->indirectArgsBuffer.IsNull())
            return -1;
        auto* native = static_cast<::ComputeBuffer*>(dof->indirectArgsBuffer->m_Ptr);
        int32_t arguments[4] = {-1, -1, -1, -1};
        GetGfxDevice().GetComputeBufferData(static_cast<int>(native->GetBufferID()), arguments,
                                            sizeof arguments);
        return arguments[0];
    }

    Ref<OrvexEngine::Texture2D> m_Sprite;
};

TEST_P(EngineBokehTest, EachBrightTexelOutOfFocusDrawsOneSprite)
{
    if (!Start())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    Scene();
    ScatterDepthOfField* dof = AddScatter(0);
    const Frame disc = Render();
    ASSERT_TRUE(dof->dx11Capable) << "the software rasteriser's OpenGL ES 3.2 has compute-class support";
    dof->blurMethod = 1;
    const Frame sprites = Render();
    EXPECT_EQ(GetParam().fullResolution ? 12 : 3, SpriteCount(dof));
    const auto& drawn = Bench().DrawnPasses();
    for (const char* pass : {"/0", GetParam().fullResolution ? "/2" : "/1"})
        EXPECT_NE(drawn.end(),
                  std::find(drawn.begin(), drawn.end(), std::string(kScatterBokehShaderName) + pass))
            << pass;
    // Each far square's sprite lays its light about it.
    for (int x : {8, 24, 40})
        EXPECT_GT(WorstWhere(disc, sprites,
                             [x](int px, int py) { return std::abs(px - x) <= 4 && std::abs(py - 41) <= 4; }),
                  4)
            << x;
}

INSTANTIATE_TEST_SUITE_P(Resolutions, EngineBokehTest, ::testing::ValuesIn(kScatterCases),
                         [](const ::testing::TestParamInfo<ScatterCase>& info)
                         { return std::string(info.param.name); });

class EngineOcclusionTest : public EngineDepthTest
{
protected:
    // Through a perspective camera: a wall at z 10 facing the camera, and
    // for a corner a floor at y -3 running from z 4 to the wall's foot (the
    // crease at frame row 15).
    void Scene(bool corner)
    {
        Bench().SetPerspective(60.0f);
        Bench().AddWorldQuad({{{-8, -8, 10}, {8, -8, 10}, {8, 8, 10}, {-8, 8, 10}}}, {0, 0, -1},
                             {0.8f, 0.8f, 0.8f, 1});
        if (corner)
            Bench().AddWorldQuad({{{-8, -3, 4}, {8, -3, 4}, {8, -3, 10}, {-8, -3, 10}}}, {0, 1, 0},
                                 {0.8f, 0.8f, 0.8f, 1});
    }
    void AddOcclusion()
    {
        ScreenSpaceAmbientOcclusion* occlusion = AddEffect<ScreenSpaceAmbientOcclusion>();
        occlusion->occlusionShader = Find(kOcclusionShaderName);
        occlusion->occlusionStrength = 4.0f;
    }
};

TEST_F(EngineOcclusionTest, AFlatWallStaysAsItIs)
{
    if (!Start())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    Scene(false);
    const Frame before = Render();
    AddOcclusion();
    EXPECT_LE(Worst(before, Render()), 2);
}

TEST_F(EngineOcclusionTest, AnInsideCornerDarkensNextToTheCreaseOnly)
{
    if (!Start())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    Scene(true);
    const Frame before = Render();
    AddOcclusion();
    const Frame after = Render();
    // Columns darkened somewhere in the rows about the crease.
    int darker = 0;
    for (int x = 8; x < 56; ++x)
    {
        int most = 0;
        for (int y = 11; y <= 19; ++y)
            most = std::max(most, Luma(At(before, x, y)) - Luma(At(after, x, y)));
        darker += most > 4 ? 1 : 0;
    }
    EXPECT_GT(darker, 40) << "along the crease";
    EXPECT_LE(WorstWhere(before, after, [](int, int y) { return y >= 30; }), 2) << "high on the wall";
}
} // namespace
} // namespace effect_test
