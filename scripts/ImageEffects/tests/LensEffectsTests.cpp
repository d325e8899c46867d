// The lens effects on the bench: the screen quad and triangle meshes (the
// split below 65536 vertices, the cache, the release, the vertex layout),
// tilt shift (the pass from shape and quality, the reduced target and its
// shift count) and sun shafts (the stored repeat count, the sun behind the
// camera, the mask from a skybox render); every temporary goes back within
// the frame and the owned objects go at disable.
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "scripts/ImageEffects/ScreenMeshes.h"
#include "scripts/ImageEffects/SunShafts.h"
#include "scripts/ImageEffects/TiltShift.h"
#include "scripts/ImageEffects/tests/EffectTestSupport.h"

namespace effect_test
{
namespace
{
using namespace image_effects;
using OrvexEngine::Vector2;

// Counts the native meshes alive in the whole process, whoever made them. The cases therefore
// compare against a count taken beforehand, never against a fixed number.
size_t LiveMeshes()
{
    dynamic_array<::Object*> found(kMemTempAlloc);
    FindObjectsOfClassID(::Mesh::kClassID, found, false);
    return found.size();
}

class LensEffectTest : public EffectTest
{
protected:
    // The mesh caches are static and outlive a test. They are emptied before the base class tears
    // down, so no mesh carries over into the next case's counts.
    void TearDown() override
    {
        ScreenQuadMeshes::ReleaseMeshes();
        ScreenTriangleMeshes::ReleaseMeshes();
        EffectTest::TearDown();
    }
    // The shader is assigned before the world steps, so the component already has it on its first
    // step.
    TiltShift* NewTiltShift()
    {
        TiltShift* tilt = AddEffect<TiltShift>();
        tilt->lensBlurShader = Bench().AddShader(kTiltShiftShaderName, 7);
        Bench().World().Step();
        return tilt;
    }
    // Both shaders and the mask source are set before the world steps. maskFromDepth chooses
    // between the depth mask, pass 2, and the skybox mask, pass 3.
    SunShafts* NewSunShafts(bool maskFromDepth = true)
    {
        SunShafts* shafts = AddEffect<SunShafts>();
        shafts->maskFromDepth = maskFromDepth;
        shafts->shaftShader = Bench().AddShader(kSunShaftsShaderName, 5);
        shafts->clearShader = Bench().AddShader(kBorderClearShaderName, 1);
        Bench().World().Step();
        return shafts;
    }
    // The pointer must come from a native RenderTexture: a cast from void is not checked, and null
    // would be dereferenced.
    static int WidthOf(const void* texture)
    {
        return static_cast<const ::RenderTexture*>(texture)->GetWidth();
    }
};

TEST_F(LensEffectTest, QuadMeshesSplitBelowTheVertexLimitAndAreCached)
{
    const size_t before = LiveMeshes();
    auto meshes = ScreenQuadMeshes::MeshesFor(200, 100);
    // 200 x 100 is 20000 texels. The first mesh takes 10833 quads, that is 43332 vertices and
    // 64998 indices, and the second takes the other 9167.
    ASSERT_EQ(2, meshes->Length());
    EXPECT_EQ(10833 * 4, (*meshes)[0]->get_vertices()->Length());
    EXPECT_EQ(9167 * 4, (*meshes)[1]->get_vertices()->Length());
    EXPECT_EQ(9167 * 6, (*meshes)[1]->get_triangles()->Length());
    EXPECT_EQ(before + 2, LiveMeshes());
    EXPECT_TRUE(ScreenQuadMeshes::HasCachedMeshes());
    // Comparing the array pointers shows that the cache answered; equal contents alone would not.
    EXPECT_EQ(meshes.Get(), ScreenQuadMeshes::MeshesFor(200, 100).Get()) << "the same size is not rebuilt";
    EXPECT_EQ(before + 2, LiveMeshes());

    // Quad j of the first mesh: four vertices at one place, corners apart,
    // indices 4j, 4j+1, 4j+2, 4j+1, 4j+2, 4j+3, and its texel in the second set.
    const int j = 201; // texel (1, 1)
    auto vertices = (*meshes)[0]->get_vertices();
    auto uv = (*meshes)[0]->get_uv();
    auto uv2 = (*meshes)[0]->get_uv2();
    auto triangles = (*meshes)[0]->get_triangles();
    const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int v = 0; v < 4; ++v)
    {
        // The position is the texel's coordinate stretched from 0..1 to -1..1: column 1 of 200
        // gives 0.005 and so x = -0.99, row 1 of 100 gives y = -0.98. The four vertices share it,
        // and only the first uv set tells the corners apart.
        EXPECT_FLOAT_EQ(2.0f * 0.005f - 1.0f, (*vertices)[4 * j + v].x);
        EXPECT_FLOAT_EQ(2.0f * 0.01f - 1.0f, (*vertices)[4 * j + v].y);
        EXPECT_FLOAT_EQ(1.0f, (*vertices)[4 * j + v].z);
        EXPECT_FLOAT_EQ(corners[v][0], (*uv)[4 * j + v].x);
        EXPECT_FLOAT_EQ(corners[v][1], (*uv)[4 * j + v].y);
        EXPECT_FLOAT_EQ(0.005f, (*uv2)[4 * j + v].x);
        EXPECT_FLOAT_EQ(0.01f, (*uv2)[4 * j + v].y);
    }
    // Two triangles that share the edge between corners 1 and 2.
    const int expected[6] = {0, 1, 2, 1, 2, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(4 * j + expected[i], (*triangles)[6 * j + i]);
    // The second mesh goes on from texel 10833 = (33, 54).
    EXPECT_FLOAT_EQ(33.0f / 200.0f, (*(*meshes)[1]->get_uv2())[0].x);
    EXPECT_FLOAT_EQ(54.0f / 100.0f, (*(*meshes)[1]->get_uv2())[0].y);

    ScreenQuadMeshes::ReleaseMeshes();
    EXPECT_FALSE(ScreenQuadMeshes::HasCachedMeshes());
    EXPECT_EQ(before, LiveMeshes());
    // A remembered count therefore does not mean that meshes exist; HasCachedMeshes is the one to
    // ask.
    EXPECT_EQ(20000, ScreenQuadMeshes::cachedTexelCount) << "the count outlives the release";
    auto rebuilt = ScreenQuadMeshes::MeshesFor(200, 100);
    // The test still holds the first array, so its address cannot have been used again and a
    // different pointer proves a rebuild.
    EXPECT_NE(meshes.Get(), rebuilt.Get());
    EXPECT_TRUE(ScreenQuadMeshes::HasCachedMeshes());

    // A new size replaces the meshes, and the old ones go at once.
    ScreenQuadMeshes::MeshesFor(10, 10);
    // 100 texels fit into one mesh, so the two old meshes are gone and one new one is there.
    EXPECT_EQ(before + 1, LiveMeshes());
    // A destroyed element makes the cache stale.
    OrvexEngine::Object::DestroyImmediate((*ScreenQuadMeshes::cachedMeshes)[0].Get());
    EXPECT_FALSE(ScreenQuadMeshes::HasCachedMeshes());
}

TEST_F(LensEffectTest, QuadMeshesAreKeptForOneWidthAndHeight)
{
    auto landscape = ScreenQuadMeshes::MeshesFor(1024, 768);
    EXPECT_EQ(landscape.Get(), ScreenQuadMeshes::MeshesFor(1024, 768).Get());
    // Rotated: the same texel count, another layout. Texel 768 starts the
    // second row.
    auto portrait = ScreenQuadMeshes::MeshesFor(768, 1024);
    // Both layouts have 786432 texels, so a cache that went by the count alone would hand the
    // landscape meshes back.
    ASSERT_NE(landscape.Get(), portrait.Get());
    auto uv2 = (*portrait)[0]->get_uv2();
    // With a width of 768, texel 768 is column 0 of row 1. In the landscape layout it would be
    // column 768 of row 0, with u = 0.75.
    for (int v = 0; v < 4; ++v)
    {
        EXPECT_FLOAT_EQ(0.0f, (*uv2)[4 * 768 + v].x);
        EXPECT_FLOAT_EQ(1.0f / 1024.0f, (*uv2)[4 * 768 + v].y);
    }

    // A size no target has makes nothing, and the cached meshes stay.
    const struct
    {
        int32_t width;
        int32_t height;
        const char* error;
    } refused[] = {
        {65536, 65536, "Screen meshes: 65536 x 65536 is more than 4096 x 4096 texels; no meshes were built."},
        {46340, 46340, "Screen meshes: 46340 x 46340 is more than 4096 x 4096 texels; no meshes were built."},
        {4097, 4096, "Screen meshes: 4097 x 4096 is more than 4096 x 4096 texels; no meshes were built."},
        {-2, -3, "Screen meshes: -2 x -3 has a negative side; no meshes were built."},
        {-2, 3, "Screen meshes: -2 x 3 has a negative side; no meshes were built."},
    };
    const size_t before = LiveMeshes();
    // The sizes sit where a check on the product could go wrong. 65536 x 65536 is 2^32 and wraps
    // to 0 in 32 bits, 46340 squared still just fits a signed int, 4097 x 4096 is one column over
    // the limit, and -2 x -3 has the harmless-looking product 6, so the signs must be checked side
    // by side.
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.error);
        LogCapture capture;
        capture.Expect(c.error);
        auto none = ScreenQuadMeshes::MeshesFor(c.width, c.height);
        // A refused size gives an empty array and not null, so a caller can loop over the result
        // without a check.
        ASSERT_FALSE(none.IsNull());
        EXPECT_EQ(0, none->Length());
        EXPECT_EQ(before, LiveMeshes());
        // The same array comes back, so the refused call neither dropped nor replaced the cache.
        EXPECT_EQ(portrait.Get(), ScreenQuadMeshes::MeshesFor(768, 1024).Get());
    }
}

TEST_F(LensEffectTest, TriangleMeshesTakeThreeVerticesAndIndicesPerTexel)
{
    auto meshes = ScreenTriangleMeshes::MeshesFor(200, 120); // 24000 texels
    // 24000 texels split into 21666 and 2334. At three vertices each the first mesh has 64998,
    // still below 65536.
    ASSERT_EQ(2, meshes->Length());
    EXPECT_EQ(21666 * 3, (*meshes)[0]->get_vertices()->Length());
    EXPECT_EQ(2334 * 3, (*meshes)[1]->get_vertices()->Length());
    auto triangles = (*meshes)[1]->get_triangles();
    ASSERT_EQ(2334 * 3, triangles->Length());
    // No vertex is shared, so the indices simply count up, and they start from 0 again in the
    // second mesh.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(i, (*triangles)[i]);
    auto uv = (*meshes)[1]->get_uv();
    EXPECT_FLOAT_EQ(1.0f, (*uv)[1].x);
    EXPECT_FLOAT_EQ(1.0f, (*uv)[2].y);
    const int texel = 21666 + 5; // (71, 108)
    const int column = texel % 200, row = texel / 200;
    // Texel 5 of the second mesh owns vertices 15 to 17. The column is read from its first vertex
    // and the row from its last, as the three carry the same texel coordinate.
    EXPECT_FLOAT_EQ(static_cast<float>(column) / 200.0f, (*(*meshes)[1]->get_uv2())[15].x);
    EXPECT_FLOAT_EQ(static_cast<float>(row) / 120.0f, (*(*meshes)[1]->get_uv2())[17].y);
    EXPECT_FALSE(ScreenQuadMeshes::HasCachedMeshes()) << "the two caches are apart";
    auto empty = ScreenTriangleMeshes::MeshesFor(0, 48);
    EXPECT_EQ(0, empty->Length());
    EXPECT_TRUE(ScreenTriangleMeshes::HasCachedMeshes()) << "an empty array counts as cached";
}

TEST_F(LensEffectTest, TiltShiftPassFollowsShapeAndQuality)
{
    TiltShift* tilt = NewTiltShift();
    struct Case
    {
        int shape, quality, pass;
    };
    // The pass is twice the quality plus one for a shape other than the first: quality 2 with
    // shape 1 gives 5, and quality 1 with shape 3 gives 3, so shape 3 counts like shape 1.
    for (const Case& c : {Case{1, 2, 5}, Case{0, 0, 0}, Case{3, 1, 3}, Case{0, 2, 4}})
    {
        tilt->focusShape = c.shape;
        tilt->blurQuality = c.quality;
        tilt->blurRadiusLimit = -3.0f;
        tilt->blurredArea = 2.5f;
        RunFrame(tilt, 64, 48);
        // sizeReduction keeps its starting value here, and a single blit shows that no reduced
        // target takes part.
        ASSERT_EQ(1u, Bench().Blits().size());
        const BlitRecord& blit = Bench().Blits()[0];
        EXPECT_EQ(c.pass, blit.pass) << c.shape << " " << c.quality;
        EXPECT_EQ(64, blit.destination.width) << "straight into the destination";
        EXPECT_FLOAT_EQ(0.0f, blit.floats.at(kPropBlurSize)) << "a negative limit is handed over as 0";
        EXPECT_FLOAT_EQ(2.5f, blit.floats.at(kPropBlurArea));
    }
}

TEST_F(LensEffectTest, TiltShiftReducesByTheShiftCountModulo32)
{
    TiltShift* tilt = NewTiltShift();
    tilt->blurQuality = 0;
    struct Case
    {
        int reduction, width, height;
    };
    // Only the low five bits of the count matter. 1 gives 1001 >> 1 = 500 and 601 >> 1 = 300; 32
    // shifts by 0 and keeps the full size, yet still goes through the second target; -1 shifts by
    // 31, which leaves 0 and is raised to 1.
    for (const Case& c :
         {Case{1, 500, 300}, Case{31, 1, 1}, Case{32, 1001, 601}, Case{-1, 1, 1}, Case{2, 250, 150}})
    {
        tilt->sizeReduction = c.reduction;
        RunFrame(tilt, 1001, 601);
        ASSERT_EQ(2u, Bench().Blits().size()) << c.reduction;
        const BlitRecord& blur = Bench().Blits()[0];
        EXPECT_EQ(c.width, blur.destination.width) << c.reduction;
        EXPECT_EQ(c.height, blur.destination.height) << c.reduction;
        const BlitRecord& composite = Bench().Blits()[1];
        EXPECT_EQ(6, composite.pass);
        EXPECT_EQ(1001, composite.destination.width);
        // The composite has to read the very target the blur wrote.
        EXPECT_EQ(blur.destination.texture, composite.textures.at(kPropBlurredTex));
    }
    EXPECT_EQ(1, TiltShift::ReducedExtent(0, 0)) << "never below one texel";
}

TEST_F(LensEffectTest, SunShaftsClampTheRepeatsAndBlurInGrowingRadii)
{
    // Cleared first, so that the depth flag found after the loop can only have been asked for by
    // the effect.
    EffectCamera()->set_depthTextureMode(OrvexEngine::kDepthTextureNone);
    SunShafts* shafts = NewSunShafts();
    struct Case
    {
        int repeats, stored;
    };
    for (const Case& c : {Case{0, 1}, Case{9, 4}, Case{2, 2}})
    {
        shafts->radialRepeats = c.repeats;
        RunFrame(shafts, 64, 48);
        // The clamped count, from 1 to 4, is written back to the field: 0 becomes 1 and 9 becomes
        // 4.
        EXPECT_EQ(c.stored, shafts->radialRepeats);
        const std::vector<BlitRecord> blits = BlitsWith(kSunShaftsShaderName);
        // One mask, two blurs for each repeat and one composite: a stored count of 4 makes 10
        // blits.
        ASSERT_EQ(static_cast<size_t>(2 + 2 * c.stored), blits.size());
        EXPECT_EQ(2, blits[0].pass) << "the mask from depth";
        EXPECT_EQ(32, blits[0].destination.width) << "texture scale 1 halves";
        EXPECT_FLOAT_EQ(2.5f, blits[0].vectors.at(kPropBlurRadius4)[0]);
        EXPECT_FLOAT_EQ(0.75f, blits[0].vectors.at(kPropSunPosition)[3]);
        EXPECT_FLOAT_EQ(0.25f, blits[0].floats.at(kPropNoSkyBoxMask));
        // The first blur uses 1/768 and blur i after it i * 6/768, each times the radius of 2.5.
        // For i = 3 that is 2.5 * 18/768, about 0.0586.
        for (int i = 0; i < 2 * c.stored; ++i)
        {
            EXPECT_EQ(1, blits[1 + i].pass);
            EXPECT_FLOAT_EQ(2.5f * (i == 0 ? 1.0f / 768.0f : static_cast<float>(i) * 6.0f / 768.0f),
                            blits[1 + i].vectors.at(kPropBlurRadius4)[0])
                << i;
        }
        const BlitRecord& last = blits.back();
        EXPECT_EQ(0, last.pass);
        // The blit before the composite is the last blur, and its target is what gets added to the
        // image.
        EXPECT_EQ(blits[blits.size() - 2].destination.texture, last.textures.at(kPropColorBuffer));
        EXPECT_FLOAT_EQ(1.15f, last.vectors.at(kPropSunColor)[0]);
        EXPECT_FLOAT_EQ(0.5f, last.vectors.at(kPropSunPosition)[0]) << "no anchor: the screen centre";
    }
    EXPECT_EQ(OrvexEngine::kDepthTextureDepth,
              EffectCamera()->get_depthTextureMode() & OrvexEngine::kDepthTextureDepth);
    shafts->screenBlend = 3;
    shafts->textureScale = 2;
    RunFrame(shafts, 64, 48);
    // Any composite pass so far was 0; a screenBlend of 3 switches it to 4.
    EXPECT_EQ(4, Bench().Blits().back().pass);
    EXPECT_EQ(64, BlitsWith(kSunShaftsShaderName)[0].destination.width) << "texture scale 2 keeps the size";
}

TEST_F(LensEffectTest, SunBehindTheCameraRunsEveryPassAndAddsBlack)
{
    SunShafts* shafts = NewSunShafts();
    OrvexEngine::GameObject* sun = Bench().World().NewObject("Sun");
    sun->get_transform()->set_position(OrvexEngine::Vector3(0.0f, 0.0f, -10.0f));
    shafts->sunAnchor = sun->get_transform();
    RunFrame(shafts, 64, 48);
    const std::vector<BlitRecord> blits = BlitsWith(kSunShaftsShaderName);
    // Two repeats' worth of blits, 2 + 2 * 2: a hidden sun does not shorten the chain.
    ASSERT_EQ(6u, blits.size());
    // The third component is negative for a sun behind the camera. The shafts are then turned off
    // by a colour of zero in each component, not by leaving passes out.
    EXPECT_GT(0.0f, blits.back().vectors.at(kPropSunPosition)[2]);
    for (float value : blits.back().vectors.at(kPropSunColor))
        EXPECT_EQ(0.0f, value);
}

TEST_F(LensEffectTest, SunShaftsMaskFromTheSkyboxAsksForNoDepth)
{
    EffectCamera()->set_depthTextureMode(OrvexEngine::kDepthTextureNone);
    SunShafts* shafts = NewSunShafts(false);
    // The second frame shows that the mask still comes from the skybox, and that no depth is asked
    // for, once the effect is already running.
    for (int frame = 0; frame < 2; ++frame)
    {
        RunFrame(shafts, 64, 48);
        const std::vector<BlitRecord> blits = BlitsWith(kSunShaftsShaderName);
        ASSERT_FALSE(blits.empty());
        EXPECT_EQ(3, blits[0].pass);
        // WidthOf reads through this pointer, so a null has to stop the test here.
        ASSERT_NE(nullptr, blits[0].textures.at(kPropSkybox));
        EXPECT_EQ(64, WidthOf(blits[0].textures.at(kPropSkybox))) << "the skybox at full size";
    }
    EXPECT_EQ(OrvexEngine::kDepthTextureNone, EffectCamera()->get_depthTextureMode());
}

TEST_F(LensEffectTest, OwnedObjectsGoAtDisable)
{
    const size_t live = LiveOwnedObjects();
    TiltShift* tilt = NewTiltShift();
    // A reduction makes tilt shift use its temporary target as well, so the counts below cover
    // that path.
    tilt->sizeReduction = 1;
    RunFrame(tilt, 64, 48);
    SunShafts* shafts = NewSunShafts(false);
    RunFrame(shafts, 64, 48);
    // Counted after both effects have drawn, when their materials exist. Disabling them must then
    // lower the count by exactly three: one for tilt shift and two for sun shafts.
    const size_t running = LiveOwnedObjects();
    tilt->set_enabled(false);
    shafts->set_enabled(false);
    EXPECT_EQ(running - 3, LiveOwnedObjects()) << "the three materials";
    EXPECT_TRUE(tilt->lensBlurMaterial.IsNull());
    EXPECT_TRUE(shafts->shaftMaterial.IsNull());
    EXPECT_TRUE(shafts->clearMaterial.IsNull());
    // Only a lower bound: the count must not fall below what was alive before the effects were
    // added.
    EXPECT_LE(live, LiveOwnedObjects());
}
} // namespace
} // namespace effect_test
