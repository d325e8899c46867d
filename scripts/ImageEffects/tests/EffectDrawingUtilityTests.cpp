// Immediate-mode drawing of the effects: the one-texel border and the quads,
// once per material pass in pass order.
#include "scripts/ImageEffects/EffectDrawingUtility.h"
#include "scripts/ImageEffects/tests/EffectTestSupport.h"

namespace effect_test
{
namespace
{
using effect_bench::DrawRecord;
using image_effects::EffectDrawingUtility;

// A rectangle kept as two opposite corners. Width and height are the differences x2 - x1 and y2 -
// y1.
struct Quad
{
    // x1, y1 come from the first recorded vertex and x2, y2 from the third.
    float x1, y1, x2, y2;
};

// The quads drawn in each pass: (pass, quads) in drawing order.
std::vector<std::pair<int, std::vector<Quad>>> QuadsByPass(const std::vector<DrawRecord>& draws)
{
    std::vector<std::pair<int, std::vector<Quad>>> passes;
    // Collects vertices until a quad is complete. It is not reset at a SetPass, so the drawing
    // must emit its vertices in whole groups of four.
    std::vector<DrawRecord> corners;
    for (const DrawRecord& draw : draws)
    {
        // A SetPass record carries its pass number in x, as a float. It opens a new entry, and the
        // quads that follow are filed under it until the next SetPass.
        if (draw.op == "SetPass")
            passes.push_back({static_cast<int>(draw.x), {}});
        else if (draw.op == "Vertex3")
        {
            corners.push_back(draw);
            if (corners.size() == 4)
            {
                // With the vertices going round the outline, the first and third are diagonal and
                // describe the whole quad. Corners (0.25, 0.1) and (0.75, 0.9) give x1 0.25, y1
                // 0.1, x2 0.75, y2 0.9. A SetPass must have been recorded before this point, as
                // back() needs an entry.
                passes.back().second.push_back({corners[0].x, corners[0].y, corners[2].x, corners[2].y});
                corners.clear();
            }
        }
    }
    // One to three vertices left over at the end are dropped and add no quad.
    return passes;
}

// Registers a shader with the given number of passes on the bench and wraps it in a material. The
// caller destroys the material when it is done with it.
Ref<OrvexEngine::Material> NewMaterial(effect_bench::EffectTestBench& bench, const char* name, int passes)
{
    return zembla::New<OrvexEngine::Material>(bench.AddShader(name, passes).Get());
}

TEST_F(EffectTest, PixelBorderIsOneTexelWideOnEachEdgeInEveryPass)
{
    // The border is one texel wide in texture coordinates, so column is 1 / width and row is 1 /
    // height: a 4 by 2 target gives 0.25 and 0.5.
    struct Case
    {
        int width;
        int height;
        float column;
        float row;
    };
    // The 4 by 2 target tells width and height apart, which the square one could not do if they
    // were swapped.
    const Case cases[] = {{4, 2, 0.25f, 0.5f}, {4, 4, 0.25f, 0.25f}};
    Ref<OrvexEngine::Material> material = NewMaterial(Bench(), "Hidden/Effects/TwoPasses", 2);
    for (const Case& c : cases)
    {
        Ref<OrvexEngine::RenderTexture> target = Bench().SourceImage(c.width, c.height);
        // Without this the second case would also see the first one's records and count four
        // passes instead of two.
        Bench().ClearRecords();
        EffectDrawingUtility::DrawPixelBorder(target, material);
        const auto passes = QuadsByPass(Bench().Draws());
        // The size checks are ASSERTs because the indexing that follows would otherwise run past
        // the end.
        ASSERT_EQ(2u, passes.size());
        for (int pass = 0; pass < 2; ++pass)
        {
            EXPECT_EQ(pass, passes[pass].first);
            const std::vector<Quad>& quads = passes[pass].second;
            ASSERT_EQ(4u, quads.size());
            // The quads are expected in the order left, right, bottom, top, and the indices below
            // depend on it.
            EXPECT_FLOAT_EQ(c.column, quads[0].x2 - quads[0].x1) << "left";
            // The right strip starts one texel before the far edge: 1 - 0.25 = 0.75 for a width of
            // 4.
            EXPECT_FLOAT_EQ(1.0f - c.column, quads[1].x1) << "right";
            EXPECT_FLOAT_EQ(1.0f, quads[0].y2 - quads[0].y1);
            EXPECT_FLOAT_EQ(c.row, quads[2].y2 - quads[2].y1) << "bottom";
            EXPECT_FLOAT_EQ(1.0f - c.row, quads[3].y1) << "top";
            EXPECT_FLOAT_EQ(1.0f, quads[3].x2 - quads[3].x1);
        }
        int begins = 0;
        // Counts batches and not quads: four quads in each of two passes must give 2 here, not 8.
        for (const DrawRecord& draw : Bench().Draws())
            begins += draw.op == "Begin" && draw.x == 7.0f ? 1 : 0;
        EXPECT_EQ(2, begins) << "one quad batch per pass";
    }
    OrvexEngine::Object::DestroyImmediate(material.Get());
}

// Calls the border through an effect object and expects the same shape as from the static utility:
// one pass, four quads and a left strip of 1 / 8 = 0.125 on a target 8 wide.
TEST_F(EffectTest, TheBasesPixelBorderIsTheUtilitys)
{
    image_effects::Tonemapping* effect = NewTonemapping();
    Ref<OrvexEngine::Material> material = NewMaterial(Bench(), "Hidden/Effects/OnePass", 1);
    Ref<OrvexEngine::RenderTexture> target = Bench().SourceImage(8, 2);
    Bench().ClearRecords();
    effect->DrawPixelBorder(target, material);
    const auto passes = QuadsByPass(Bench().Draws());
    ASSERT_EQ(1u, passes.size());
    ASSERT_EQ(4u, passes[0].second.size());
    EXPECT_FLOAT_EQ(0.125f, passes[0].second[0].x2);
    OrvexEngine::Object::DestroyImmediate(material.Get());
}

TEST_F(EffectTest, AThreePassMaterialDrawsEachQuadThreeTimesInPassOrder)
{
    Ref<OrvexEngine::Material> material = NewMaterial(Bench(), "Hidden/Effects/ThreePasses", 3);
    Ref<OrvexEngine::RenderTexture> source = Bench().SourceImage(8, 8);
    Ref<OrvexEngine::RenderTexture> target = Bench().SourceImage(8, 8);
    Bench().ClearRecords();
    // Both x values come before both y values, so the quad runs from (0.25, 0.1) to (0.75, 0.9).
    EffectDrawingUtility::DrawQuad(0.25f, 0.75f, 0.1f, 0.9f, source, target, material);
    auto passes = QuadsByPass(Bench().Draws());
    ASSERT_EQ(3u, passes.size());
    for (int pass = 0; pass < 3; ++pass)
    {
        EXPECT_EQ(pass, passes[pass].first);
        ASSERT_EQ(1u, passes[pass].second.size());
        const Quad& quad = passes[pass].second[0];
        EXPECT_FLOAT_EQ(0.25f, quad.x1);
        EXPECT_FLOAT_EQ(0.1f, quad.y1);
        EXPECT_FLOAT_EQ(0.75f, quad.x2);
        EXPECT_FLOAT_EQ(0.9f, quad.y2);
    }
    // The source stays set as the material's main texture after the call.
    EXPECT_EQ(source.Get(), material->get_mainTexture().Get());

    // Half of 90 degrees is 45, whose tangent is 1, so at distance 2 the plane reaches 2 up and
    // down and 2 times the aspect to each side.
    EffectCamera()->set_fieldOfView(90.0f);
    // Drops the three passes of DrawQuad, which would otherwise make the count below six.
    Bench().ClearRecords();
    EffectDrawingUtility::DrawCameraPlane(2.0f, source, target, material, EffectCamera());
    passes = QuadsByPass(Bench().Draws());
    ASSERT_EQ(3u, passes.size());
    const float aspect = EffectCamera()->get_aspect();
    EXPECT_NEAR(-2.0f, passes[2].second[0].y1, 1e-5f) << "tan 45 degrees is 1";
    EXPECT_NEAR(2.0f * aspect, passes[2].second[0].x2, 1e-5f);
    OrvexEngine::Object::DestroyImmediate(material.Get());
}
} // namespace
} // namespace effect_test
