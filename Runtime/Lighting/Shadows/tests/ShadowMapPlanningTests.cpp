// Shadow-map planning: cascades and splits, map size, format, the memory
// fit, the set-up matrices and the cascade atlas.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Lighting/Shadows/ShadowMapPlanning.h"

namespace
{
// Gives a device that supports everything, so a test can clear one capability and tie a changed
// result to it. Only the video memory varies by caller; prefersPackedPointShadows is left as the
// struct initialises it.
ShadowDeviceCaps MakeCaps(float vram)
{
    ShadowDeviceCaps caps;
    caps.videoMemoryMB = vram;
    caps.maxTextureSize = 8192;
    caps.maxCubemapSize = 8192;
    caps.nativeShadowMaps = true;
    caps.pointLightShadows = true;
    for (bool& format : caps.renderFormats)
        format = true;
    return caps;
}

// Divides by w, which a perspective matrix makes depend on depth, so the result can be compared
// with clip or texture coordinates. The point must not give w = 0.
Vector3f Project(const Matrix4x4f& m, const Vector3f& p)
{
    const Vector4f v = m.MultiplyVector4(Vector4f(p.x, p.y, p.z, 1.0f));
    return Vector3f(v.x / v.w, v.y / v.w, v.z / v.w);
}
} // namespace

// Cascades need a directional light, a perspective camera and the switch together; failing one of
// these gives 1. A quality of 3 also gives 1, not the nearest valid count.
TEST(ShadowMapPlanning, CascadeCountFollowsLightCameraAndSwitch)
{
    struct Case
    {
        int type;
        bool ortho;
        bool cascadeSwitch;
        int quality;
        int expected;
    };
    const Case cases[] = {
        {kLightDirectional, false, true, 2, 2}, {kLightDirectional, false, true, 4, 4},
        {kLightDirectional, true, true, 4, 1},  {kLightDirectional, false, false, 4, 1},
        {kLightSpot, false, true, 4, 1},        {kLightPoint, false, true, 2, 1},
        {kLightDirectional, false, true, 3, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, GetShadowCascadeCount(c.type, c.ortho, c.cascadeSwitch, c.quality))
            << c.type << " " << c.ortho << " " << c.cascadeSwitch << " " << c.quality;
}

TEST(ShadowMapPlanning, SplitsRunFromNearToShadowDistanceAndGrowPastTheCount)
{
    ShadowCascadeSplits splits;
    // The split fraction applies to the span between near and far, not to far alone: 1 + 0.25 x
    // (101 - 1) = 26. A near of 0 would hide that difference.
    ComputeShadowCascadeSplits(2, 1.0f, 101.0f, 0.25f, Vector3f(0.1f, 0.2f, 0.5f), splits);
    EXPECT_FLOAT_EQ(1.0f, splits.distances[0]);
    EXPECT_FLOAT_EQ(26.0f, splits.distances[1]);
    EXPECT_FLOAT_EQ(101.0f, splits.distances[2]);
    // Entries past the count keep growing by 1 percent each, so the distances stay strictly
    // increasing and the unused cascades begin beyond the shadow distance.
    EXPECT_FLOAT_EQ(101.0f * 1.01f, splits.distances[3]);
    EXPECT_FLOAT_EQ(101.0f * 1.01f * 1.01f, splits.distances[4]);
    EXPECT_FLOAT_EQ(1.01f, splits.fractions[3]);
    EXPECT_FLOAT_EQ(1.01f * 1.01f, splits.fractions[4]);

    // With four cascades the vector is used instead of the 0.25. Its components are cumulative
    // positions, not widths: 0.1, 0.2 and 0.5 of 100 give 10, 20 and 50, with the last cascade
    // ending at 100.
    ComputeShadowCascadeSplits(4, 0.0f, 100.0f, 0.25f, Vector3f(0.1f, 0.2f, 0.5f), splits);
    EXPECT_FLOAT_EQ(10.0f, splits.distances[1]);
    EXPECT_FLOAT_EQ(20.0f, splits.distances[2]);
    EXPECT_FLOAT_EQ(50.0f, splits.distances[3]);
    EXPECT_FLOAT_EQ(100.0f, splits.distances[4]);
}

TEST(ShadowMapPlanning, MapSizeByTypeMemoryAndResolution)
{
    struct Case
    {
        int type;
        float vram;
        // The longer side of pw by ph drives the size, and lw and lh scale it for spot lights.
        float pw, ph, lw, lh;
        int shift;
        int expected;
    };
    // The shift divides the size by a power of two, 4096 >> 3 = 512, and a floor then applies: 32
    // for the tiny directional case, 16 for the tiny spot case.
    const Case cases[] = {
        // next2(3891) = 4096, within the 4096 limit.
        {kLightDirectional, 480.0f, 1024, 768, 1, 1, 0, 4096},
        {kLightDirectional, 256.0f, 1024, 768, 1, 1, 0, 2048},
        {kLightDirectional, 480.0f, 1024, 768, 1, 1, 3, 512},
        {kLightDirectional, 480.0f, 4, 4, 1, 1, 3, 32},
        // 2 x 0.5 x 1024 = 1024.
        {kLightSpot, 480.0f, 1024, 768, 0.5f, 0.5f, 0, 1024},
        {kLightSpot, 100.0f, 1024, 768, 1, 1, 0, 1024},
        {kLightSpot, 480.0f, 1024, 768, 0.001f, 0.001f, 0, 16},
        {kLightPoint, 480.0f, 1024, 768, 1, 1, 0, 1024},
        {kLightPoint, 100.0f, 1024, 768, 1, 1, 1, 512},
        {kLightArea, 480.0f, 1024, 768, 1, 1, 0, 128},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ComputeShadowMapSize(c.type, MakeCaps(c.vram), c.pw, c.ph, c.lw, c.lh, c.shift))
            << c.type << " " << c.vram << " " << c.shift;

    ShadowDeviceCaps small = MakeCaps(480.0f);
    // The texture limit overrides the memory-based one: the same inputs give 4096 on a device that
    // allows 8192.
    small.maxTextureSize = 1024;
    EXPECT_EQ(1024, ComputeShadowMapSize(kLightDirectional, small, 1024, 768, 1, 1, 0));
}

// The caps are changed cumulatively, so the order of the steps matters: each expectation relies on
// the formats switched off before it.
TEST(ShadowMapPlanning, PointLightsUseFloatOrPackedFormatsOnly)
{
    bool cube = false;
    ShadowDeviceCaps caps = MakeCaps(480.0f);
    EXPECT_EQ(kShadowFormatShadowMap, ChooseShadowMapFormat(kLightDirectional, caps, cube));
    EXPECT_FALSE(cube);
    caps.nativeShadowMaps = false;
    EXPECT_EQ(kShadowFormatDepth, ChooseShadowMapFormat(kLightSpot, caps, cube));

    EXPECT_EQ(kShadowFormatRFloat, ChooseShadowMapFormat(kLightPoint, caps, cube));
    EXPECT_TRUE(cube);
    // Clearing one entry at a time exposes the preference order for point lights: RFloat, then
    // RGFloat, then RHalf.
    caps.renderFormats[2] = false;
    EXPECT_EQ(kShadowFormatRGFloat, ChooseShadowMapFormat(kLightPoint, caps, cube));
    caps.renderFormats[1] = false;
    EXPECT_EQ(kShadowFormatRHalf, ChooseShadowMapFormat(kLightPoint, caps, cube));
    caps.renderFormats[3] = false;
    // ARGB32 is still supported here, yet it is not taken as a fallback; it needs the packed
    // preference set in the next step.
    EXPECT_EQ(kShadowFormatNone, ChooseShadowMapFormat(kLightPoint, caps, cube));
    caps.prefersPackedPointShadows = true;
    EXPECT_EQ(kShadowFormatARGB32, ChooseShadowMapFormat(kLightPoint, caps, cube));
    caps.renderFormats[0] = false;
    EXPECT_EQ(kShadowFormatNone, ChooseShadowMapFormat(kLightPoint, caps, cube));
    // Starts again from full caps, so that the missing point shadow support is the only possible
    // cause of the last result.
    caps = MakeCaps(480.0f);
    caps.pointLightShadows = false;
    EXPECT_EQ(kShadowFormatNone, ChooseShadowMapFormat(kLightPoint, caps, cube));
}

TEST(ShadowMapPlanning, MemoryFitHalvesUntilItFitsOrRunsTooSmall)
{
    // The first argument is in megabytes and the other two in bytes. In kilobytes this is 0.3 x
    // (1048576 - 1024) = 314265.6, truncated to 314265.
    EXPECT_EQ(int(0.3 * (1024 * 1024 - 1024)), ComputeShadowMemoryBudgetKB(1024.0f, 1024 * 1024, 0));
    EXPECT_EQ(int(0.3 * (1024 * 1024 - 3072)),
              ComputeShadowMemoryBudgetKB(1024.0f, 1024 * 1024, 2048 * 1024));

    struct Case
    {
        int width, height, budget;
        bool ok;
        int finalWidth, finalHeight;
    };
    const Case cases[] = {
        // 2048 x 2048 ARGB32 with 16-bit depth: 24 MB, fits a 32 MB budget.
        {2048, 2048, 32 * 1024, true, 2048, 2048},
        // 6 MB after one halving fits below 7 MB.
        {2048, 2048, 7 * 1024, true, 1024, 1024},
        // Nothing fits: halving stops after the side dropped below 10.
        {4096, 2048, 0, false, 8, 4},
        {4096, 4096, 0, false, 4, 4},
        // 8 x 8 x 6 bytes is under 1 KB.
        {4096, 4096, 1, true, 8, 8},
    };
    for (const Case& c : cases)
    {
        // The fit halves both sides in place, so it needs copies. The reduced size is left behind
        // even on failure: 4096 x 4096 with no budget ends at 4 x 4 and returns false.
        int w = c.width, h = c.height;
        EXPECT_EQ(c.ok, FitShadowMapToMemory(w, h, kShadowFormatARGB32, false, c.budget))
            << c.width << " " << c.budget;
        EXPECT_EQ(c.finalWidth, w);
        EXPECT_EQ(c.finalHeight, h);
    }
}

TEST(ShadowMapPlanning, PointFacesFollowTheAxisTable)
{
    Matrix4x4f views[6];
    Vector3f directions[6];
    Matrix4x4f projection;
    const Vector3f light(1.0f, 2.0f, 3.0f);
    // The near distance of 0.05 is deliberately under the minimum, so the projection checks below
    // can see it being raised.
    ComputePointShadowFaces(light, 0.05f, 10.0f, views, directions, projection);
    const Vector3f expectedDirections[6] = {Vector3f(1, 0, 0),  Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                            Vector3f(0, -1, 0), Vector3f(0, 0, 1),  Vector3f(0, 0, -1)};
    for (int f = 0; f < 6; ++f)
    {
        EXPECT_EQ(expectedDirections[f], directions[f]) << f;
        // A point one unit along the face's direction lies straight ahead of
        // the face's view (view space looks down -z).
        const Vector3f ahead = views[f].MultiplyPoint3(light + expectedDirections[f]);
        EXPECT_NEAR(0.0f, ahead.x, 1e-6f) << f;
        EXPECT_NEAR(0.0f, ahead.y, 1e-6f) << f;
        EXPECT_NEAR(-1.0f, ahead.z, 1e-6f) << f;
    }
    // Face 0's rows are (0, 0, -1), (0, -1, 0), (-1, 0, 0).
    EXPECT_EQ(-1.0f, views[0].Get(0, 2));
    // The straight-ahead test fixes only the viewing axis. These entries also pin the roll of the
    // face, which could otherwise turn about that axis unnoticed.
    EXPECT_EQ(-1.0f, views[0].Get(1, 1));
    EXPECT_EQ(-1.0f, views[0].Get(2, 0));
    // Near at least 0.1, far the range times 1.01: the far corner maps to 1.
    const Vector3f far = Project(projection, Vector3f(0.0f, 0.0f, -10.1f));
    EXPECT_NEAR(1.0f, far.z, 1e-4f);
    const Vector3f nearPoint = Project(projection, Vector3f(0.0f, 0.0f, -0.1f));
    // Clip depth runs from -1 to 1. Had the near plane stayed at 0.05, this point would land near
    // 0.005 instead of -1.
    EXPECT_NEAR(-1.0f, nearPoint.z, 1e-4f);
}

TEST(ShadowMapPlanning, SpotWorldToShadowMapsTheAxisAtRangeToTheFarCentre)
{
    SharedLightData light;
    light.m_Type = kLightSpot;
    light.m_Range = 8.0f;
    light.m_SpotAngle = 60.0f;
    // Must follow the type, range and angle, since m_CotanHalfSpotAngle is read below and is not
    // assigned in this test.
    light.Precalc();
    Matrix4x4f localToWorld;
    localToWorld.SetTranslate(Vector3f(2.0f, 1.0f, -3.0f));
    light.m_LocalToWorld = localToWorld;
    // The two matrices are separate fields, so the inverse has to be set along with
    // m_LocalToWorld. The light sits at (2, 1, -3) and shines along +z.
    InvertMatrix4x4Affine(localToWorld, light.m_WorldToLight);

    Matrix4x4f view, projection;
    const Matrix4x4f worldToShadow =
        ComputeSpotShadowMatrices(light.m_WorldToLight, light.m_CotanHalfSpotAngle,
                                  light.m_Shadows.m_NearPlane, light.m_Range, view, projection);
    const Vector3f p = Project(worldToShadow, Vector3f(2.0f, 1.0f, -3.0f + 8.0f));
    // The result is in texture space, 0 to 1 on each axis, so the light's axis falls on 0.5 rather
    // than on 0.
    EXPECT_NEAR(0.5f, p.x, 1e-5f);
    EXPECT_NEAR(0.5f, p.y, 1e-5f);
    EXPECT_NEAR(1.0f, p.z, 1e-5f);
    // The near plane is at least 0.1.
    const Vector3f n = Project(worldToShadow, Vector3f(2.0f, 1.0f, -3.0f + 0.2f));
    // The 0.2 offset must equal the light's m_NearPlane, which this test does not set; a different
    // value there would move this depth away from 0.
    EXPECT_NEAR(0.0f, n.z, 1e-4f);
}

TEST(ShadowMapPlanning, AtlasPacksUsedCascadesAndUnusedOnesBorrowTheLowestUsed)
{
    Matrix4x4f matrices[kMaxShadowCascades];
    for (int k = 0; k < kMaxShadowCascades; ++k)
        matrices[k].SetTranslate(Vector3f(static_cast<float>(k), 0.0f, 0.0f));
    const bool used[kMaxShadowCascades] = {false, true, false, true};
    PackShadowCascadeMatrices(matrices, used, 2, 2);
    // Cascade 1: column 1, row 0 of a 2 x 2 atlas.
    const Vector3f origin = matrices[1].MultiplyPoint3(Vector3f(0.0f, 0.0f, 0.0f));
    // Packing scales by 1 / columns and then adds the column offset: 0.5 x 1 + 0.5 = 1.
    EXPECT_FLOAT_EQ(0.5f * 1.0f + 0.5f, origin.x);
    EXPECT_FLOAT_EQ(0.0f, origin.y);
    // Cascade 3: column 1, row 1.
    const Vector3f third = matrices[3].MultiplyPoint3(Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(0.5f * 3.0f + 0.5f, third.x);
    EXPECT_FLOAT_EQ(0.5f, third.y);
    // The borrowed matrix is the packed one, so the copy has to come after the atlas transform.
    // Cascade 2 takes cascade 1 even though 3 is just as near.
    EXPECT_EQ(matrices[1], matrices[0]);
    EXPECT_EQ(matrices[1], matrices[2]);

    const bool none[kMaxShadowCascades] = {};
    // Runs on the matrices already packed above; with no cascade used, every slot must be cleared
    // so that none of those old values remain.
    PackShadowCascadeMatrices(matrices, none, 2, 2);
    Matrix4x4f zero;
    zero.SetZero();
    for (const Matrix4x4f& m : matrices)
        EXPECT_EQ(zero, m);
}

TEST(ShadowMapPlanning, SingleCascadeKeepsABorderAtlasCascadesTouch)
{
    struct Case
    {
        int column, row, count;
        // Holds x, y, width and height. A single cascade loses one texel on each side, 1024 - 2 =
        // 1022, while atlas tiles start at column x 1024 and row x 1024 at full size.
        int expected[4];
    };
    const Case cases[] = {
        {0, 0, 1, {1, 1, 1022, 1022}},
        {0, 0, 2, {0, 0, 1024, 1024}},
        {1, 0, 2, {1024, 0, 1024, 1024}},
        {1, 1, 4, {1024, 1024, 1024, 1024}},
    };
    for (const Case& c : cases)
    {
        int viewport[4];
        GetShadowCascadeViewport(c.column, c.row, 1024, 1024, c.count, viewport);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.expected[i], viewport[i]) << c.column << " " << c.row << " " << c.count;
    }
    int columns = 0, rows = 0;
    GetShadowCascadeLayout(4, columns, rows);
    EXPECT_EQ(2, columns);
    EXPECT_EQ(2, rows);
    // Two cascades sit side by side in one row, which matches the column 1, row 0 viewport
    // expected above.
    GetShadowCascadeLayout(2, columns, rows);
    EXPECT_EQ(2, columns);
    EXPECT_EQ(1, rows);
}
