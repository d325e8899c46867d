/*
 * Follows particles from their storage to drawn pixels. The first tests call CompleteRenderData,
 * which also sorts, and then GenerateBillboardVertices, and inspect the corners. The fixture tests
 * call PrepareParticleGeometry, whose jobs fill chunks of the dynamic vertex buffer, and then
 * DrawNodes, which draws what preparing left in each renderer, so preparing comes first in every
 * frame. A queued job keeps a reference to the particle storage, and changes to the particles wait
 * for it. Devices derived from MemoryGfxDevice keep, defer or refuse the geometry, and the last
 * tests draw through OpenGL ES and read pixels back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/Math/Matrix3x3f.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Camera/DrawItem.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Gfx/GLES/tests/ScreenTestSupportGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/tests/MemoryGfxDevice.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Particles/tests/ParticleSystemTestSupport.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleBillboards.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Testing/LogCapture.h"

namespace
{
// A camera at the origin looking down -Z (identity matrices), near plane 1
// and a view 2 wide there (perspective), or 8 wide (orthographic).
struct Billboards
{
    ParticleArrays particles;
    ParticleRenderData data;
    ParticleRenderSettings settings;

    void SetCamera(bool perspective)
    {
        // Both pairs are cleared first, since a size limit is the sum of a part that grows with
        // depth and a constant part, and each kind of camera sets only one of them.
        data.m_MinSizePerDepth = data.m_MaxSizePerDepth = data.m_MinSizeConstant = data.m_MaxSizeConstant =
            0.0f;
        if (perspective)
        {
            // Depths in front of the camera are negative, hence the factor -2. With a maximum of
            // 0.5 the value is -1, and at z = -10 the limit is -1 x -10 = 10.
            data.m_MinSizePerDepth = settings.m_MinParticleSize * -2.0f;
            data.m_MaxSizePerDepth = settings.m_MaxParticleSize * -2.0f;
        }
        else
        {
            // Without perspective the view is equally wide at every depth, so the limit is a
            // constant: 0.5 x 8 = 4.
            data.m_MinSizeConstant = settings.m_MinParticleSize * 8.0f;
            data.m_MaxSizeConstant = settings.m_MaxParticleSize * 8.0f;
        }
    }

    void SetCameraToWorld(const Matrix4x4f& cameraToWorld)
    {
        // The tests describe where the camera stands, while the generator needs the opposite
        // direction. The matrix must be affine for this inversion.
        InvertMatrix4x4Affine(cameraToWorld, data.m_WorldToCamera);
    }

    size_t Add(const Vector3f& position, float size, float rotation = 0.0f)
    {
        // Writes every always-present array of the new slot, so nothing depends on what Resize
        // leaves there. Values of optional arrays are up to the caller.
        const size_t i = particles.array_size();
        particles.Resize(i + 1);
        particles.m_Position[i] = position;
        particles.m_Velocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        particles.m_AnimatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        particles.m_Rotation[i] = rotation;
        particles.m_Size[i] = size;
        particles.m_Color[i] = ColorRGBA32(10, 20, 30, 40);
        // The seed is the index at the time of adding, which lets a test recognise a particle
        // after a sort.
        particles.m_RandomSeed[i] = static_cast<uint32_t>(i);
        particles.m_LifetimePercent[i] = 50.0f;
        particles.m_InvStartLifetime[i] = 1.0f;
        return i;
    }

    // The quads; `sheetFrames` (when given) are the texture-sheet positions.
    std::vector<ParticleVertex> Run(const std::vector<float>* sheetFrames = nullptr)
    {
        // The second argument asks for room for sheet frames, which the loop below needs. Whatever
        // Create returns must go back through Destroy.
        ParticleRenderArrays* arrays =
            ParticleRenderArrays::Create(particles.array_size(), sheetFrames != nullptr);
        // Runs before the sheet frames are written, so that nothing it does can replace them. It
        // may reorder the particles when a sort mode is set.
        CompleteRenderData(ParticleRenderModules(), *arrays, particles, data, settings);
        if (sheetFrames != nullptr)
            for (size_t i = 0; i < sheetFrames->size(); ++i)
                arrays->m_SheetFrames[i] = (*sheetFrames)[i];
        // The generator writes through a bare pointer without a length, so room for four vertices
        // per particle has to be there beforehand.
        std::vector<ParticleVertex> out(4 * particles.array_size());
        GenerateBillboardVertices(data, settings, particles, *arrays, out.data());
        ParticleRenderArrays::Destroy(arrays);
        return out;
    }
};

float Distance(const Vector3f& a, const Vector3f& b)
{
    return Magnitude(a - b);
}

void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

void ExpectCollapsed(const std::vector<ParticleVertex>& quad, const Vector3f& centre)
{
    // All four corners lie on the centre, so the quad covers no pixels but still takes its place
    // in the vertex buffer. Only the first quad is looked at.
    for (int v = 0; v < 4; ++v)
        ExpectNear(centre, quad[v].position);
}
} // namespace

TEST(ParticleBillboards, SizeLimitsFollowTheViewWidth)
{
    struct Case
    {
        const char* name;
        bool perspective;
        float minSize;
        float maxSize;
        Vector3f position;
        float size;
        // Quad side; 0 for a quad collapsed to its centre.
        float side;
    };
    // Sizes are held between the two limits. At a depth of 10 a minimum of 0.1 raises size 0.5 to
    // 0.1 x 20 = 2, and a maximum of 0.5 cuts 1000 to 10. At z = +10 the limits turn negative (0.1
    // x -2 x 10 = -2), and such a quad has to collapse instead of turning inside out.
    const Case cases[] = {
        // At depth 10 the perspective view is 20 wide.
        {"perspective default, huge", true, 0.0f, 0.5f, Vector3f(0, 0, -10), 1000.0f, 10.0f},
        {"perspective default, small", true, 0.0f, 0.5f, Vector3f(0, 0, -10), 3.0f, 3.0f},
        {"orthographic default, huge", false, 0.0f, 0.5f, Vector3f(0, 0, -10), 1000.0f, 4.0f},
        {"perspective minimum", true, 0.1f, 0.5f, Vector3f(0, 0, -10), 0.5f, 2.0f},
        {"maximum 0", true, 0.0f, 0.0f, Vector3f(0, 0, -10), 3.0f, 0.0f},
        {"orthographic maximum 0", false, 0.0f, 0.0f, Vector3f(0, 0, -10), 3.0f, 0.0f},
        // Behind the camera the minimum limit is negative.
        {"behind with a minimum", true, 0.1f, 0.5f, Vector3f(0, 0, 10), 3.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Billboards b;
        b.settings.m_MinParticleSize = c.minSize;
        b.settings.m_MaxParticleSize = c.maxSize;
        b.SetCamera(c.perspective);
        b.Add(c.position, c.size);
        const std::vector<ParticleVertex> quad = b.Run();
        // Corners 0 and 1 are the ends of the top edge, so their distance is the side of the
        // square.
        EXPECT_NEAR(c.side, Distance(quad[0].position, quad[1].position), 1e-4f);
        if (c.side == 0.0f)
            ExpectCollapsed(quad, c.position);
    }
}

TEST(ParticleBillboards, FacingQuadsStartAtTheTopLeftAndTurnClockwise)
{
    Billboards b;
    b.SetCamera(false);
    // Size is the full side: a quad of 2 around (1, 2) reaches 1 each way, which puts its top-left
    // corner at (0, 3).
    b.Add(Vector3f(1, 2, -5), 2.0f);
    // Rotations are in radians, and this one is a quarter turn.
    b.Add(Vector3f(0, 0, -5), 2.0f, 1.5707964f);
    const std::vector<ParticleVertex> quads = b.Run();
    ExpectNear(Vector3f(0, 3, -5), quads[0].position);
    ExpectNear(Vector3f(2, 3, -5), quads[1].position);
    ExpectNear(Vector3f(2, 1, -5), quads[2].position);
    ExpectNear(Vector3f(0, 1, -5), quads[3].position);
    EXPECT_EQ(0.0f, quads[0].uv[0]);
    // The top edge has v = 1, so texture rows count from the bottom.
    EXPECT_EQ(1.0f, quads[0].uv[1]);
    EXPECT_EQ(1.0f, quads[2].uv[0]);
    EXPECT_EQ(0.0f, quads[2].uv[1]);
    // A quarter turn moves the top-left corner to the top right.
    ExpectNear(Vector3f(1, 1, -5), quads[4].position);
    EXPECT_EQ(10, quads[0].color.r);
    EXPECT_EQ(40, quads[3].color.a);
}

TEST(ParticleBillboards, DegenerateStretchAndVerticalQuads)
{
    {
        SCOPED_TRACE("stretched without relative velocity");
        Billboards b;
        // A stretched quad takes its long axis from the velocity. Add sets both velocities to
        // zero, which leaves no direction to normalise, and the result must be a collapsed quad,
        // not NaN corners.
        b.settings.m_RenderMode = ParticleSystemRenderer::RenderModeStretched;
        b.SetCamera(false);
        b.Add(Vector3f(1, 1, -5), 1.0f);
        ExpectCollapsed(b.Run(), Vector3f(1, 1, -5));
    }
    {
        SCOPED_TRACE("stretched along the line of sight");
        Billboards b;
        b.settings.m_RenderMode = ParticleSystemRenderer::RenderModeStretched;
        b.settings.m_VelocityScale = 1.0f;
        b.SetCamera(false);
        b.Add(Vector3f(1, 1, -5), 1.0f);
        // This is 0.2 x (1, 1, -5), parallel to the line from the camera to the particle. The
        // width runs across both the velocity and the line of sight, and for parallel vectors that
        // cross product is zero.
        b.particles.m_Velocity[0] = Vector3f(0.2f, 0.2f, -1.0f);
        const std::vector<ParticleVertex> quad = b.Run();
        // No width: both sides coincide.
        ExpectNear(quad[0].position, quad[3].position);
        ExpectNear(quad[1].position, quad[2].position);
    }
    {
        SCOPED_TRACE("vertical quads seen from straight above");
        Billboards b;
        b.settings.m_RenderMode = ParticleSystemRenderer::RenderModeVertical;
        b.SetCamera(false);
        Matrix4x4f down;
        // The camera stands 10 above the origin with its z axis along world +Y. As it looks along
        // its own -Z, it looks straight down.
        down.SetPositionAndBasis(Vector3f(0, 10, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1),
                                 Vector3f(0, 1, 0));
        b.SetCameraToWorld(down);
        b.Add(Vector3f(0, 0, 0), 1.0f);
        const std::vector<ParticleVertex> quad = b.Run();
        // The width of a vertical quad lies across the up axis and the view direction, which
        // coincide here, so x and z are zero. The height along world Y must remain, which the
        // largest y shows.
        float height = 0.0f;
        for (int v = 0; v < 4; ++v)
        {
            EXPECT_NEAR(0.0f, quad[v].position.x, 1e-5f);
            EXPECT_NEAR(0.0f, quad[v].position.z, 1e-5f);
            height = std::fmax(height, std::fabs(quad[v].position.y));
        }
        EXPECT_GT(height, 0.1f);
    }
}

TEST(ParticleBillboards, NormalsFaceTheCameraOrPointOutward)
{
    struct Case
    {
        int mode;
        float direction;
        // Used when the direction is 0: the expected normal is the corner's offset from the centre
        // times this factor. A corner of a unit quad is 0.7071 from the centre, so normals are 0.5
        // long for facing quads and 0.7071 for horizontal ones.
        float bend;
    };
    const Case cases[] = {
        {ParticleSystemRenderer::RenderModeFacing, 1.0f, 0.0f},
        {ParticleSystemRenderer::RenderModeFacing, 0.0f, 0.70710677f},
        {ParticleSystemRenderer::RenderModeHorizontal, 1.0f, 0.0f},
        {ParticleSystemRenderer::RenderModeHorizontal, 0.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " direction " << c.direction);
        Billboards b;
        b.settings.m_RenderMode = c.mode;
        b.settings.m_NormalDirection = c.direction;
        b.SetCamera(false);
        // Seen from an angle: the normals must come out in world space.
        Matrix4x4f tilted;
        // The camera at (0, 5, 5) has the z axis (0, s, s), so it looks down at 45 degrees to the
        // origin. Normals left in camera space would then differ from the expected ones.
        const float s = std::sqrt(0.5f);
        tilted.SetPositionAndBasis(Vector3f(0, 5, 5), Vector3f(1, 0, 0), Vector3f(0, s, -s),
                                   Vector3f(0, s, s));
        b.SetCameraToWorld(tilted);
        const Vector3f centre(0.5f, 0.0f, 0.0f);
        // The turn of 0.3 moves the corners, and normals that point outward have to follow them.
        b.Add(centre, 1.0f, 0.3f);
        const std::vector<ParticleVertex> quad = b.Run();
        for (int v = 0; v < 4; ++v)
        {
            if (c.direction == 1.0f)
            {
                // With direction 1 a facing quad has the camera's backward axis as its normal, and
                // a horizontal quad has world up.
                const Vector3f facing = c.mode == ParticleSystemRenderer::RenderModeFacing
                                            ? Vector3f(0, s, s)
                                            : Vector3f(0, 1, 0);
                ExpectNear(facing, quad[v].normal);
            }
            else
                ExpectNear((quad[v].position - centre) * c.bend, quad[v].normal);
        }
    }
}

TEST(ParticleBillboards, SheetFramesBlendTowardsTheNextFrame)
{
    Billboards b;
    b.SetCamera(false);
    b.data.m_SheetTilesX = 4;
    b.data.m_SheetTilesY = 4;
    b.Add(Vector3f(0, 0, -5), 1.0f);
    b.Add(Vector3f(0, 0, -5), 1.0f);
    // A sheet of 4 x 4 has 16 frames, and 0.999 x 16 = 15.984: frame 15 is shown and 0.984 is the
    // weight of the next one. Frame 15 is column 3, row 3 from the top, so u runs from 0.75 to 1
    // and v from 0.25 down to 0. Frame 16 is column 0, row 4, with v from 0 to -0.25.
    const std::vector<float> frames = {0.999f, 0.3f};
    const std::vector<ParticleVertex> quads = b.Run(&frames);
    // Frame 15: the bottom-right tile; frame 16 lies below the sheet.
    EXPECT_FLOAT_EQ(0.75f, quads[0].uv[0]);
    EXPECT_FLOAT_EQ(0.25f, quads[0].uv[1]);
    EXPECT_FLOAT_EQ(1.0f, quads[2].uv[0]);
    EXPECT_FLOAT_EQ(0.0f, quads[2].uv[1]);
    EXPECT_FLOAT_EQ(0.0f, quads[0].nextUV[0]);
    EXPECT_FLOAT_EQ(0.0f, quads[0].nextUV[1]);
    EXPECT_FLOAT_EQ(-0.25f, quads[3].nextUV[1]);
    EXPECT_NEAR(0.984f, quads[0].nextUV[2], 1e-4f);
    EXPECT_EQ(0.0f, quads[0].nextUV[3]);
    // 0.3 x 16 = 4.8: frame 4 (row 1, column 0) towards frame 5.
    EXPECT_FLOAT_EQ(0.0f, quads[4].uv[0]);
    EXPECT_FLOAT_EQ(0.75f, quads[4].uv[1]);
    EXPECT_FLOAT_EQ(0.25f, quads[4].nextUV[0]);
    EXPECT_NEAR(0.8f, quads[4].nextUV[2], 1e-4f);
}

TEST(ParticleBillboards, SortingByDistancePutsTheNearestAndThoseBehindLast)
{
    Billboards b;
    b.SetCamera(false);
    const float depths[] = {-3.0f, 0.0f, -20.0f, 4.0f, -7.0f};
    // Each size is the negated depth, so a size that stayed behind when its position moved is easy
    // to see.
    for (float z : depths)
        b.Add(Vector3f(0, 0, z), -z);
    ParticleRenderArrays* arrays = ParticleRenderArrays::Create(b.particles.array_size(), false);
    // Must be set before CompleteRenderData, which sorts the particle storage itself, not a
    // separate list of indices.
    b.settings.m_SortMode = kSortByDistance;
    CompleteRenderData(ParticleRenderModules(), *arrays, b.particles, b.data, b.settings);
    ParticleRenderArrays::Destroy(arrays);
    // The farthest particle comes first, so nearer ones are drawn over it.
    const float order[] = {-20.0f, -7.0f, -3.0f};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(order[i], b.particles.m_Position[i].z);
        // The other arrays moved with their particle.
        EXPECT_EQ(-order[i], b.particles.m_Size[i]);
    }
    // At and behind the camera: both keys are the nearest one, kept in their order.
    EXPECT_EQ(0.0f, b.particles.m_Position[3].z);
    EXPECT_EQ(4.0f, b.particles.m_Position[4].z);
}

// Particles at one depth (those at and behind the camera share the nearest
// key) keep their order, in a sort of a few particles and of many.
TEST(ParticleBillboards, SortingByDistanceKeepsTheOrderOfEqualDepths)
{
    const float depths[] = {-3.0f, 2.0f, -30.0f, 0.0f, -9.0f};
    for (size_t count : {size_t(10), size_t(1000)})
    {
        Billboards b;
        std::vector<std::pair<float, uint32_t>> expected;
        for (size_t i = 0; i < count; ++i)
        {
            // The index runs through 0, 2, 4, 1, 3 and repeats, which spreads the particles of one
            // depth over the whole storage.
            const float z = depths[(i * 7) % 5];
            b.Add(Vector3f(0, 0, z), 1.0f);
            // Depths at or behind the camera are clamped to a value just below zero. Both 0 and 2
            // become this one key, nearer than -3, and count as equal.
            expected.push_back({std::min(z, -1.1920929e-7f), static_cast<uint32_t>(i)});
        }
        // Ascending order puts -30 before -9. Only a stable sort fixes the order among equal keys,
        // and the seeds compared below reveal any other order.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        ParticleRenderArrays* arrays = ParticleRenderArrays::Create(count, false);
        b.settings.m_SortMode = kSortByDistance;
        CompleteRenderData(ParticleRenderModules(), *arrays, b.particles, b.data, b.settings);
        ParticleRenderArrays::Destroy(arrays);
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(expected[i].second, b.particles.m_RandomSeed[i]) << count << " particles, at " << i;
    }
}

TEST(ParticleBillboards, SortingByAgePutsTheChosenEndOnTop)
{
    struct Case
    {
        int mode;
        float expected[4];
    };
    // The particle drawn last ends up in front. With the oldest in front, age 90 is therefore last
    // in the storage, and without sorting the order of adding stays.
    const Case cases[] = {
        {kSortOldestInFront, {10.0f, 40.0f, 70.0f, 90.0f}},
        {kSortYoungestInFront, {90.0f, 70.0f, 40.0f, 10.0f}},
        {kSortNone, {70.0f, 10.0f, 90.0f, 40.0f}},
    };
    for (const Case& c : cases)
    {
        Billboards b;
        for (float age : {70.0f, 10.0f, 90.0f, 40.0f})
        {
            const size_t i = b.Add(Vector3f(0, 0, -1), 1.0f);
            b.particles.m_LifetimePercent[i] = age;
            b.particles.m_RandomSeed[i] = static_cast<uint32_t>(age);
        }
        SortParticles(b.data, b.particles, c.mode);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(c.expected[i], b.particles.m_LifetimePercent[i]) << "mode " << c.mode << " at " << i;
            EXPECT_EQ(static_cast<uint32_t>(c.expected[i]), b.particles.m_RandomSeed[i]);
        }
    }
}

TEST(ParticleBillboards, ManyParticlesSortThroughTemporaryMemory)
{
    Billboards b;
    for (int i = 0; i < 1000; ++i)
    {
        const size_t at = b.Add(Vector3f(0, 0, -1), 1.0f);
        // 7919 and 1000 have no common factor, so the remainders take each value from 0 to 999
        // once, in mixed order. The largest product, 999 x 7919 = 7,911,081, still fits an int.
        b.particles.m_LifetimePercent[at] = static_cast<float>((i * 7919) % 1000) * 0.1f;
    }
    SortParticles(b.data, b.particles, kSortYoungestInFront);
    // With the youngest in front the ages must fall, or stay equal, from one slot to the next.
    for (size_t i = 1; i < b.particles.array_size(); ++i)
        ASSERT_GE(b.particles.m_LifetimePercent[i - 1], b.particles.m_LifetimePercent[i]);
}

TEST(ParticleBillboards, TheSharedTurnOfUniformRotationsGivesTheSameCorners)
{
    for (bool rotation3D : {false, true})
    {
        Billboards b;
        b.SetCamera(true);
        // Enabled before any particle exists, so each Resize in Add also makes room in the X and Y
        // rotation arrays written below.
        if (rotation3D)
            b.particles.Enable3DRotation();
        for (int i = 0; i < 3; ++i)
        {
            // Positions and sizes differ while the rotation is the same for all three, so the turn
            // is the one thing the particles can share.
            const size_t at = b.Add(Vector3f(static_cast<float>(i), 1.0f, -4.0f - static_cast<float>(i)),
                                    0.5f + 0.2f * i, 0.4f);
            if (rotation3D)
            {
                b.particles.m_RotationX[at] = 0.2f;
                b.particles.m_RotationY[at] = -0.7f;
            }
        }
        ParticleRenderArrays* arrays = ParticleRenderArrays::Create(b.particles.array_size(), false);
        CompleteRenderData(ParticleRenderModules(), *arrays, b.particles, b.data, b.settings);
        // CompleteRenderData has found all rotations equal. Without this check the comparison
        // below might run the same path twice.
        EXPECT_TRUE(b.data.m_UniformRotation);
        std::vector<ParticleVertex> shared(12);
        std::vector<ParticleVertex> each(12);
        GenerateBillboardVertices(b.data, b.settings, b.particles, *arrays, shared.data());
        // Clearing the flag makes the generator work out the turn for each particle again, from
        // the same data and arrays, so any difference comes from the shared turn.
        b.data.m_UniformRotation = false;
        GenerateBillboardVertices(b.data, b.settings, b.particles, *arrays, each.data());
        ParticleRenderArrays::Destroy(arrays);
        for (size_t v = 0; v < 12; ++v)
        {
            ExpectNear(each[v].position, shared[v].position);
            ExpectNear(each[v].normal, shared[v].normal);
        }
    }
}

namespace
{
// Gives the camera a known screen size, so the expected aspect ratio does not depend on the
// machine the test runs on.
class FixedScreen : public ScreenManager
{
public:
    FixedScreen(int width, int height) : m_Width(width), m_Height(height) {}
    int GetWidth() const override { return m_Width; }
    int GetHeight() const override { return m_Height; }

private:
    int m_Width;
    int m_Height;
};

// A camera on a 640 x 480 screen and a system to draw.
class ParticleRenderSetup : public ParticleSystemFixture
{
protected:
    void SetUp() override
    {
        SetScreenManager(new FixedScreen(640, 480));
        GameObject& object = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        m_Objects.push_back(&object);
        m_Camera = static_cast<Camera*>(object.FindComponentByExactClassID(Camera::kClassID));
        m_Camera->SetNear(0.5f);
    }
    void TearDown() override
    {
        // The base class goes first, so whatever it tears down still finds a screen set.
        ParticleSystemFixture::TearDown();
        SetScreenManager(nullptr);
    }
    Camera* m_Camera = nullptr;
};
} // namespace

TEST_F(ParticleRenderSetup, SizeLimitsScaleWithTheViewWidthAtTheNearPlane)
{
    ParticleSystem& system = MakeSystem("Drawn");
    system.GetSettings().moveWithTransform = false;
    system.GetUVModule().SetEnabled(true);
    system.GetUVModule().tilesX = 3;
    system.GetUVModule().tilesY = 2;
    // The system is moved away from the origin so that a position leaking into either matrix
    // checked below would show.
    TransformOf(system).SetPosition(Vector3f(4, 5, 6));
    system.UpdateBounds();
    system.PrepareForUpdate(0.0f, false);
    ParticleRenderSettings settings;
    settings.m_MinParticleSize = 0.1f;

    const float perspectiveWidth = CalculateParticleViewWidth(*m_Camera);
    // The field of view is the vertical angle in degrees. The view height at the near plane is 2 x
    // 0.5 x tan(half angle), and the aspect ratio 640 / 480 turns it into the width.
    const float halfAngle = m_Camera->GetFov() * 0.5f * 3.14159265f / 180.0f;
    EXPECT_NEAR(2.0f * 0.5f * std::tan(halfAngle) * 640.0f / 480.0f, perspectiveWidth, 1e-4f);
    ParticleRenderData data;
    // The tile count and this flag share one field. Setting up the data must write the 2 rows
    // without losing the flag that was there before.
    data.m_SheetTilesY = kSheetFramesPresent;
    SetupRenderData(settings, system, *m_Camera, data, perspectiveWidth);
    // The first 0.5 is the default maximum size and the second the near distance. Width divided by
    // near distance is the view width per unit of depth, negated because depths in front are
    // negative.
    EXPECT_FLOAT_EQ(0.5f * -perspectiveWidth / 0.5f, data.m_MaxSizePerDepth);
    EXPECT_FLOAT_EQ(0.1f * -perspectiveWidth / 0.5f, data.m_MinSizePerDepth);
    EXPECT_EQ(0.0f, data.m_MaxSizeConstant);
    // World-space particles are drawn as they are; the local axes keep the rotation only.
    EXPECT_EQ(Matrix4x4f::identity, data.m_SystemToWorld);
    EXPECT_EQ(Vector3f(0, 0, 0), data.m_SystemRotationScale.GetPosition());
    EXPECT_EQ(3, data.m_SheetTilesX);
    EXPECT_EQ(kSheetFramesPresent | 2, data.m_SheetTilesY);

    m_Camera->SetOrthographic(true);
    // The orthographic size is half the view height, so the width is 2 x 3 x 640 / 480 = 8.
    m_Camera->SetOrthographicSize(3.0f);
    const float orthographicWidth = CalculateParticleViewWidth(*m_Camera);
    EXPECT_NEAR(2.0f * 3.0f * 640.0f / 480.0f, orthographicWidth, 1e-4f);
    // Reuses the data of the perspective camera on purpose: its limits per depth must be reset to
    // 0, or they would be added to the constant ones.
    SetupRenderData(settings, system, *m_Camera, data, orthographicWidth);
    EXPECT_FLOAT_EQ(0.5f * orthographicWidth, data.m_MaxSizeConstant);
    EXPECT_EQ(0.0f, data.m_MaxSizePerDepth);
}

TEST_F(ParticleRenderSetup, MeshParticlesGiveTheirChildSystemsWithoutARendererRotationAxes)
{
    auto [parent, child, drawn] = MakeSystemFamily();
    // The child has no renderer of its own, so its particles are drawn through the parent and need
    // the arrays the parent's render mode uses.
    ASSERT_EQ(nullptr, child.GetRenderer());

    ParticleRenderSettings settings;
    settings.m_RenderMode = ParticleSystemRenderer::RenderModeMesh;
    ParticleRenderData data;
    SetupRenderData(settings, parent, *m_Camera, data, 1.0f);
    for (ParticleSystem* system : {&parent, &child})
    {
        EXPECT_TRUE(system->GetParticles().m_UsesAxisOfRotation) << system->GetGameObject().GetName();
        // The side buffer needs the array too, because its particles are merged into the main
        // storage later and would have no axes to bring along.
        EXPECT_TRUE(system->GetSideParticles().m_UsesAxisOfRotation) << system->GetGameObject().GetName();
    }
    // A child with its own renderer follows its own render mode.
    EXPECT_FALSE(drawn.GetParticles().m_UsesAxisOfRotation);
}

namespace
{
// The same with a device whose buffers are memory, and the geometry drawn.
class ParticleGeometry : public ParticleRenderSetup
{
protected:
    void SetUp() override
    {
        ParticleRenderSetup::SetUp();
        // The device is global, so the one in place before the test, or null if there was none, is
        // remembered for TearDown.
        m_PreviousDevice = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        GetGraphicsCaps().SetDefaults();
        SetGfxDevice(&m_Device);
        AdvanceDynamicVBOFrame();
    }
    void TearDown() override
    {
        // Jobs write into memory of m_Device, so they have to finish before the device is taken
        // away.
        m_Device.SyncAllGeometryJobs();
        SetGfxDevice(m_PreviousDevice);
        ParticleRenderSetup::TearDown();
    }

    // A system in front of the camera holding `count` particles in a row.
    ParticleSystem& MakeFilled(size_t count)
    {
        ParticleSystem& system = MakeSystem("Drawn");
        Refill(system, count);
        return system;
    }

    static void Refill(ParticleSystem& system, size_t count)
    {
        ParticleArrays& particles = system.GetParticles();
        particles.Resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            // Depth differs for each particle while x repeats every 100. Particle 150 sits at
            // (0.05, 0, 11.5).
            particles.m_Position[i] = Vector3f(0.001f * static_cast<float>(i % 100), 0.0f, 10.0f + 0.01f * i);
            particles.m_Velocity[i] = Vector3f(0, 0, 0);
            particles.m_AnimatedVelocity[i] = Vector3f(0, 0, 0);
            particles.m_Rotation[i] = 0.0f;
            particles.m_Size[i] = 0.2f;
            particles.m_Color[i] = ColorRGBA32(200, 100, 50, 255);
            particles.m_LifetimePercent[i] = 10.0f;
        }
        system.PrepareForUpdate(0.0f, false);
    }

    void Prepare(ParticleSystemRenderer& renderer, Camera& camera)
    {
        BaseRenderer* list[1] = {&renderer};
        PrepareParticleGeometry(list, 1, camera);
    }

    // The draws of the renderer's node.
    std::vector<MemoryGfxDevice::Draw> Draw(ParticleSystemRenderer& renderer)
    {
        // Earlier draws are dropped, so the list returned holds those of this renderer only.
        m_Device.draws.clear();
        RenderNodeQueue queue;
        const int node = renderer.AddAsRenderNode(queue, 0, 0, 0);
        DrawItem item;
        item.nodeIndex = node;
        DrawRun run;
        run.items = &item;
        run.count = 1;
        // The queue would reach the node through this callback. Calling DrawNodes directly below
        // is the same path only as long as the two match.
        EXPECT_EQ(&DrawNodes, queue.nodes[static_cast<size_t>(node)].renderMultipleCallback);
        VertexChannelBindings channels;
        DrawNodes(queue, run, channels);
        queue.Clear();
        return m_Device.draws;
    }

    // The calls of drawing the renderers' nodes as one run, in list order.
    std::vector<RecordingGfxDevice::Call> DrawAll(const std::vector<ParticleSystemRenderer*>& renderers)
    {
        m_Device.draws.clear();
        // The device goes on recording calls since its creation, so the count taken here lets the
        // result start at the first call made by drawing.
        const size_t before = m_Device.CallsSnapshot().size();
        RenderNodeQueue queue;
        std::vector<DrawItem> items(renderers.size());
        for (size_t i = 0; i < renderers.size(); ++i)
            items[i].nodeIndex = renderers[i]->AddAsRenderNode(queue, 0, 0, 0);
        DrawRun run;
        // The run only points into the list of items, which has to stay in place until DrawNodes
        // returns.
        run.items = items.data();
        run.count = static_cast<uint32_t>(items.size());
        VertexChannelBindings channels;
        DrawNodes(queue, run, channels);
        queue.Clear();
        const std::vector<RecordingGfxDevice::Call> calls = m_Device.CallsSnapshot();
        return std::vector<RecordingGfxDevice::Call>(calls.begin() + static_cast<std::ptrdiff_t>(before),
                                                     calls.end());
    }

    MemoryGfxDevice m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
};
} // namespace

TEST_F(ParticleGeometry, ManyQuadsAreDrawnInPiecesFromOneIndexList)
{
    ParticleSystem& system = MakeFilled(40000);
    ParticleSystemRenderer& renderer = *system.GetRenderer();
    Prepare(renderer, *m_Camera);
    // No render job is left over once PrepareParticleGeometry returns, so the geometry can be
    // drawn at once.
    EXPECT_EQ(0, ParticleSystem::GetPendingRenderJobs());
    EXPECT_EQ(40000u, renderer.m_DrawParticleCount);
    const std::vector<MemoryGfxDevice::Draw> draws = Draw(renderer);
    ASSERT_EQ(3u, draws.size());
    // A 16-bit index reaches 65,536 vertices, which is 16,384 quads of four. 40,000 quads
    // therefore split into two full pieces and 40,000 - 32,768 = 7,232.
    const int32_t quads[3] = {16384, 16384, 7232};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(6 * quads[i], draws[i].range.indexCount);
        EXPECT_EQ(draws[0].range.firstIndexByte, draws[i].range.firstIndexByte);
        EXPECT_EQ(draws[0].indexBuffer, draws[i].indexBuffer);
        // All pieces read the same indices from the same place, and only the first vertex moves
        // on: 0, then 65,536, then 131,072.
        EXPECT_EQ(static_cast<int32_t>(i) * 4 * 16384,
                  draws[i].range.baseVertex + draws[i].range.firstVertex);
    }
    const std::vector<uint16_t> indices = m_Device.DrawnIndices(draws[0]);
    ASSERT_EQ(6u * 16384u, indices.size());
    // A quad is two triangles that share the diagonal from corner 0 to corner 2.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}),
              std::vector<uint16_t>(indices.begin(), indices.begin() + 12));
    // This is 65,535, the largest 16-bit index. One quad more in the list would wrap around.
    EXPECT_EQ(16383 * 4 + 3, indices.back());
}

TEST_F(ParticleGeometry, TheChunkHoldsTheQuadsOfTheJob)
{
    ParticleSystem& system = MakeFilled(3);
    ParticleSystemRenderer& renderer = *system.GetRenderer();
    Prepare(renderer, *m_Camera);
    const std::vector<MemoryGfxDevice::Draw> draws = Draw(renderer);
    ASSERT_EQ(1u, draws.size());
    ASSERT_EQ(12, draws[0].range.vertexCount);

    // Repeats the steps of the job by hand: settings from the renderer, setup for the camera,
    // completion, then the vertices. The order matters, as each step uses the result of the one
    // before.
    ParticleRenderSettings settings = ParticleRenderSettings::From(renderer);
    ParticleRenderData data;
    SetupRenderData(settings, system, *m_Camera, data, CalculateParticleViewWidth(*m_Camera));
    ParticleRenderArrays* arrays = ParticleRenderArrays::Create(3, false);
    CompleteRenderData(ParticleRenderModules::From(system), *arrays, system.GetParticles(), data, settings);
    std::vector<ParticleVertex> expected(12);
    GenerateBillboardVertices(data, settings, system.GetParticles(), *arrays, expected.data());
    ParticleRenderArrays::Destroy(arrays);
    for (uint32_t v = 0; v < 12; ++v)
    {
        ParticleVertex drawn;
        // The device hands out raw bytes, so the vertex is copied into a proper object instead of
        // being read through a cast pointer.
        std::memcpy(&drawn, m_Device.DrawnVertex(draws[0], v), sizeof(drawn));
        EXPECT_EQ(expected[v].position, drawn.position) << v;
        EXPECT_EQ(expected[v].color.r, drawn.color.r);
    }
}

TEST_F(ParticleGeometry, ASecondCameraRebuildsTheSameCameraReuses)
{
    ParticleSystem& system = MakeFilled(10);
    ParticleSystemRenderer& renderer = *system.GetRenderer();
    GameObject& second = CreateGameObject("Second", "Transform", "Camera", nullptr);
    m_Objects.push_back(&second);
    Camera& other = *static_cast<Camera*>(second.FindComponentByExactClassID(Camera::kClassID));

    Prepare(renderer, *m_Camera);
    const int32_t first = renderer.m_GeometryChunk.chunkID;
    ASSERT_NE(-1, first);
    Prepare(renderer, *m_Camera);
    // The same camera in the same frame finds the geometry still valid and keeps the chunk.
    EXPECT_EQ(first, renderer.m_GeometryChunk.chunkID);
    // Quads are turned towards one camera, so another camera cannot use them and gets a chunk of
    // its own. The renderer remembers only the last camera.
    Prepare(renderer, other);
    EXPECT_NE(first, renderer.m_GeometryChunk.chunkID);
    EXPECT_EQ(other.GetInstanceID(), renderer.m_LastCameraID);
    // A new frame rebuilds for the same camera too.
    AdvanceDynamicVBOFrame();
    Prepare(renderer, other);
    // What matters after the frame change is that the chunk is valid for the new frame, so that is
    // asked instead of comparing identifiers.
    EXPECT_TRUE(IsValidChunk(m_Device.GetDynamicVBO(), renderer.m_GeometryChunk));
}

TEST_F(ParticleGeometry, MeshParticlesWithoutMeshesAndEmptySystemsDrawNothing)
{
    ParticleSystem& meshes = MakeFilled(5);
    meshes.GetRenderer()->SetRenderMode(ParticleSystemRenderer::RenderModeMesh);
    Prepare(*meshes.GetRenderer(), *m_Camera);
    // The count says how many particles were prepared, not that there is something to draw: five
    // particles here give no draw, as no mesh is set.
    EXPECT_EQ(5u, meshes.GetRenderer()->m_DrawParticleCount);
    EXPECT_TRUE(Draw(*meshes.GetRenderer()).empty());
    ParticleSystem& empty = MakeSystem("Empty");
    empty.Clear();
    Prepare(*empty.GetRenderer(), *m_Camera);
    EXPECT_EQ(0u, empty.GetRenderer()->m_DrawParticleCount);
    EXPECT_TRUE(Draw(*empty.GetRenderer()).empty());
    // The count of pending jobs must return to zero even when a renderer had nothing to write.
    EXPECT_EQ(0, ParticleSystem::GetPendingRenderJobs());
}

namespace
{
// A mesh of `vertices` points with one triangle through its last two.
Mesh& MakeWideMesh(std::vector<Mesh*>& owned, uint32_t vertices)
{
    Mesh* mesh = static_cast<Mesh*>(ProduceObject(Mesh::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    // The caller has to destroy the meshes collected here at the end of its test.
    owned.push_back(mesh);
    std::vector<Vector3f> positions(vertices, Vector3f(0.0f, 0.0f, 0.0f));
    positions[vertices - 2] = Vector3f(0.1f, 0.0f, 0.0f);
    positions[vertices - 1] = Vector3f(0.0f, 0.1f, 0.0f);
    mesh->SetVertices(positions.data(), vertices);
    // The submesh has to exist before SetIndices fills submesh 0.
    mesh->SetSubMeshCount(1, false);
    // The indices are cut to 16 bits, so the mesh may have at most 65,536 vertices, and it needs
    // at least 3 for a real triangle. With 100 vertices the triangle is 0, 98, 99.
    const uint16_t triangle[3] = {0, static_cast<uint16_t>(vertices - 2),
                                  static_cast<uint16_t>(vertices - 1)};
    EXPECT_TRUE(mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles, Mesh::kIndices16Bit));
    return *mesh;
}

uint32_t SeedChoosing(int mesh)
{
    // Tries seeds upwards from 1 until ChooseMesh picks the wanted one of two meshes. The argument
    // must be 0 or 1, as any other value would never be found.
    uint32_t seed = 1;
    while (ChooseMesh(seed, 2) != mesh)
        ++seed;
    return seed;
}
} // namespace

// The draw's batches are fixed before the job sorts: with meshes of two
// sizes each particle has a slot of the larger one, whatever the order.
TEST_F(ParticleGeometry, SortedMeshParticlesFillBatchesCutBeforeTheSort)
{
    std::vector<Mesh*> meshes;
    ParticleSystem& system = MakeFilled(5);
    ParticleSystemRenderer& renderer = *system.GetRenderer();
    renderer.SetRenderMode(ParticleSystemRenderer::RenderModeMesh);
    renderer.m_SortMode = kSortByDistance;
    renderer.m_Meshes[0] = &MakeWideMesh(meshes, 100);
    renderer.m_Meshes[1] = &MakeWideMesh(meshes, 10000);
    // The meshes are written straight into the renderer, so its cache has to be refreshed before
    // the geometry is prepared.
    renderer.CacheMeshes();
    // Storage order large, small, small, large, small; the sort puts the far small ones first.
    ParticleArrays& particles = system.GetParticles();
    // Kind 0 is the mesh of 100 vertices and kind 1 the mesh of 10,000.
    const int kinds[5] = {1, 0, 0, 1, 0};
    for (size_t i = 0; i < 5; ++i)
    {
        particles.m_RandomSeed[i] = SeedChoosing(kinds[i]);
        // The small ones lie at 31, 32 and 34 and the large ones at 10 and 13. Sorted from far to
        // near, the three small ones come first and fill the first batch, and the two large ones
        // fill the second.
        particles.m_Position[i] = Vector3f(0.0f, 0.0f, kinds[i] == 1 ? 10.0f + i : 30.0f + i);
    }
    Prepare(renderer, *m_Camera);
    EXPECT_EQ(0, ParticleSystem::GetPendingRenderJobs());
    const std::vector<MemoryGfxDevice::Draw> draws = Draw(renderer);
    // Three slots of 10000 vertices fit a batch.
    ASSERT_EQ(2u, draws.size());
    // The batch is drawn with the room reserved for it, 3 x 10,000 vertices, although only 3 x 100
    // of them are filled. A fourth slot would have made 40,000, more than a batch takes.
    EXPECT_EQ(30000, draws[0].range.vertexCount);
    EXPECT_EQ(20000, draws[1].range.vertexCount);
    // Within a batch the copies are packed without gaps: the small meshes start at vertices 0, 100
    // and 200, not 10,000 apart.
    EXPECT_EQ((std::vector<uint16_t>{0, 98, 99, 100, 198, 199, 200, 298, 299}),
              m_Device.DrawnIndices(draws[0]));
    EXPECT_EQ((std::vector<uint16_t>{0, 9998, 9999, 10000, 19998, 19999}), m_Device.DrawnIndices(draws[1]));
    // The first batch's unused slots are zero.
    Vector3f unused;
    // Vertex 300 is the first one after the three small copies.
    std::memcpy(&unused, m_Device.DrawnVertex(draws[0], 300), sizeof(unused));
    EXPECT_EQ(Vector3f(0, 0, 0), unused);
    for (Mesh* mesh : meshes)
        DestroyObjectImmediate(mesh, 0);
}

TEST_F(ParticleGeometry, MeshRenderersShareOneChunkAndAreDrawnBeforeQuads)
{
    std::vector<Mesh*> meshes;
    ParticleSystem& quads = MakeFilled(4);
    ParticleSystem& plain = MakeFilled(3);
    ParticleSystem& lit = MakeFilled(2);
    // Strides 16 (position, colour) and 28 (with normals).
    Mesh& withNormals = MakeWideMesh(meshes, 5);
    const std::vector<Vector3f> normals(5, Vector3f(0.0f, 0.0f, 1.0f));
    withNormals.SetNormals(normals.data(), 5);
    Mesh* used[2] = {&MakeWideMesh(meshes, 4), &withNormals};
    ParticleSystem* meshSystems[2] = {&plain, &lit};
    for (int k = 0; k < 2; ++k)
    {
        ParticleSystemRenderer& renderer = *meshSystems[k]->GetRenderer();
        renderer.SetRenderMode(ParticleSystemRenderer::RenderModeMesh);
        renderer.m_Meshes[0] = used[k];
        renderer.CacheMeshes();
    }
    FastPropertyName tint;
    tint.Init("_Tint");
    // Each renderer gets a property set of its own, so that the drawing calls recorded below can
    // show where properties are set.
    for (ParticleSystem* system : {&quads, &plain, &lit})
        system->GetRenderer()->GetOrCreateCustomProperties().SetFloat(tint.index, false, 0.5f);
    // The chunk does not start at the buffer's start.
    DynamicVBOChunkHandle earlier;
    // Taking one vertex first moves the shared chunk away from the start of the buffer. The
    // offsets in the renderers count from the start of their chunk, so a draw that left out the
    // chunk's own position would read the wrong bytes.
    ASSERT_TRUE(m_Device.GetDynamicVBO().GetChunk(52, 1, 0, kPrimitiveTriangles, earlier));
    m_Device.GetDynamicVBO().ReleaseChunk(earlier, 1, 0);

    ParticleSystemRenderer& quadRenderer = *quads.GetRenderer();
    ParticleSystemRenderer& plainRenderer = *plain.GetRenderer();
    ParticleSystemRenderer& litRenderer = *lit.GetRenderer();
    BaseRenderer* list[3] = {&quadRenderer, &plainRenderer, &litRenderer};
    PrepareParticleGeometry(list, 3, *m_Camera);
    EXPECT_EQ(0, ParticleSystem::GetPendingRenderJobs());
    ASSERT_EQ(16, plainRenderer.m_MeshBatches.m_VertexStride);
    ASSERT_EQ(28, litRenderer.m_MeshBatches.m_VertexStride);
    EXPECT_EQ(plainRenderer.m_GeometryChunk.chunkID, litRenderer.m_GeometryChunk.chunkID);
    EXPECT_NE(quadRenderer.m_GeometryChunk.chunkID, litRenderer.m_GeometryChunk.chunkID);
    EXPECT_EQ(0, plainRenderer.m_VertexByteOffset);
    // 3 x 4 vertices of 16 bytes, rounded up to 28; 3 x 3 indices before.
    EXPECT_EQ(196, litRenderer.m_VertexByteOffset);
    // Nine indices of two bytes come before.
    EXPECT_EQ(18, litRenderer.m_IndexByteOffset);

    std::vector<std::string> order;
    for (const RecordingGfxDevice::Call& call : DrawAll({&quadRenderer, &plainRenderer, &litRenderer}))
        if (call.name == "SetWorldMatrix" || call.name == "SetShaderPropertiesShared" ||
            call.name == "DrawBuffers")
            order.push_back(call.name);
    // The quad renderer is first in the list but drawn last. Both meshes are drawn before it, and
    // the shared properties are set for the quad draw alone.
    EXPECT_EQ((std::vector<std::string>{"SetWorldMatrix", "DrawBuffers", "SetWorldMatrix", "DrawBuffers",
                                        "SetWorldMatrix", "SetShaderPropertiesShared", "DrawBuffers"}),
              order);
    ASSERT_EQ(3u, m_Device.draws.size());
    // Each mesh draw reads its own particles: the first particle's copy of the
    // mesh point (0.1, 0, 0) at size 0.2, and indices from its own vertices.
    const uint32_t meshVertices[2] = {4, 5};
    for (int k = 0; k < 2; ++k)
    {
        // The meshes keep their order from the list, so draw 0 is the plain mesh and draw 1 the
        // one with normals.
        const MemoryGfxDevice::Draw& draw = m_Device.draws[static_cast<size_t>(k)];
        Vector3f point;
        std::memcpy(&point, m_Device.DrawnVertex(draw, meshVertices[k] - 2), sizeof(point));
        ExpectNear(Vector3f(0.02f, 0.0f, 10.0f), point, 1e-5f);
        const uint16_t last = static_cast<uint16_t>(meshVertices[k] - 1);
        const std::vector<uint16_t> indices = m_Device.DrawnIndices(draw);
        ASSERT_GE(indices.size(), 3u);
        EXPECT_EQ((std::vector<uint16_t>{0, static_cast<uint16_t>(last - 1), last}),
                  std::vector<uint16_t>(indices.begin(), indices.begin() + 3));
    }
    for (Mesh* mesh : meshes)
        DestroyObjectImmediate(mesh, 0);
}

// The mesh group and the quad group of a camera are both scheduled before
// either is synced, each into a chunk of its own, and both keep their bytes.
TEST_F(ParticleGeometry, MeshAndQuadGroupsAreInFlightTogetherInChunksOfTheirOwn)
{
    // With this queue the jobs run on four worker threads, so the two groups can really overlap.
    // It is destroyed again below, before the results are looked at.
    CreateJobQueue("Particle Geometry Jobs", "Geometry Worker", 4);
    std::vector<Mesh*> meshes;
    ParticleSystem& quads = MakeFilled(900);
    ParticleSystem& meshed = MakeFilled(300);
    ParticleSystemRenderer& quadRenderer = *quads.GetRenderer();
    ParticleSystemRenderer& meshRenderer = *meshed.GetRenderer();
    meshRenderer.SetRenderMode(ParticleSystemRenderer::RenderModeMesh);
    meshRenderer.m_Meshes[0] = &MakeWideMesh(meshes, 4);
    meshRenderer.CacheMeshes();
    BaseRenderer* list[2] = {&quadRenderer, &meshRenderer};
    const size_t before = m_Device.CallsSnapshot().size();
    PrepareParticleGeometry(list, 2, *m_Camera);
    DestroyJobQueue();
    EXPECT_EQ(0, ParticleSystem::GetPendingRenderJobs());
    std::vector<std::string> order;
    const std::vector<RecordingGfxDevice::Call> calls = m_Device.CallsSnapshot();
    for (size_t i = before; i < calls.size(); ++i)
        if (calls[i].name == "ScheduleDynamicVBOGeometryJobs" || calls[i].name == "SyncGeometryJob")
            order.push_back(calls[i].name);
    // Syncing one group before scheduling the other would give the same picture but make the
    // second group wait for the first.
    EXPECT_EQ((std::vector<std::string>{"ScheduleDynamicVBOGeometryJobs", "ScheduleDynamicVBOGeometryJobs",
                                        "SyncGeometryJob", "SyncGeometryJob"}),
              order);
    // Two groups in flight must not map the same memory at the same time.
    EXPECT_EQ(0, m_Device.mappedTwice);
    EXPECT_NE(quadRenderer.m_GeometryChunk.chunkID, meshRenderer.m_GeometryChunk.chunkID);

    DrawAll({&quadRenderer, &meshRenderer});
    ASSERT_EQ(2u, m_Device.draws.size());
    // The mesh draw (first): the last particle's copy of the mesh point
    // (0.1, 0, 0) at size 0.2.
    const Vector3f lastPosition = meshed.GetParticles().m_Position[299];
    Vector3f point;
    // Each copy has 4 vertices and the point at x = 0.1 is vertex 2 of the mesh, so the last copy
    // has it at 4 x 299 + 2 = 1198.
    std::memcpy(&point, m_Device.DrawnVertex(m_Device.draws[0], 4 * 299 + 2), sizeof(point));
    ExpectNear(lastPosition + Vector3f(0.02f, 0.0f, 0.0f), point, 1e-5f);
    // The quad draw: every quad's centre is its particle's position.
    for (uint32_t q = 0; q < 900; ++q)
    {
        ParticleVertex corners[4];
        for (uint32_t v = 0; v < 4; ++v)
            std::memcpy(&corners[v], m_Device.DrawnVertex(m_Device.draws[1], 4 * q + v),
                        sizeof(ParticleVertex));
        // Corners 0 and 2 are opposite each other, so their midpoint is the centre whatever the
        // size and turn of the quad.
        ExpectNear(quads.GetParticles().m_Position[q], (corners[0].position + corners[2].position) * 0.5f,
                   1e-4f);
    }
    for (Mesh* mesh : meshes)
        DestroyObjectImmediate(mesh, 0);
}

// Strides 44, 52, 68 and 76 have 184,756 as their least common multiple:
// rather than padding the chunk's start by that much, every renderer writes
// at the widest stride, and all still share one chunk.
TEST_F(ParticleGeometry, MeshRenderersWhoseStridesHaveALargeCommonMultipleShareOneChunkAtTheWidest)
{
    constexpr uint32_t kVertices = 5;
    std::vector<Mesh*> meshes;
    std::vector<ParticleSystemRenderer*> renderers;
    // The texcoord dimensions of each mesh after normals and tangents.
    const std::vector<std::vector<int>> texCoords = {{}, {2}, {2, 4}, {2, 2, 2, 2}};
    const std::vector<uint32_t> strides = {44, 52, 68, 76};
    for (const std::vector<int>& dimensions : texCoords)
    {
        Mesh& mesh = MakeWideMesh(meshes, kVertices);
        const std::vector<Vector3f> normals(kVertices, Vector3f(0.0f, 0.0f, 1.0f));
        const std::vector<Vector4f> tangents(kVertices, Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
        mesh.SetNormals(normals.data(), kVertices);
        mesh.SetTangents(tangents.data(), kVertices);
        for (size_t k = 0; k < dimensions.size(); ++k)
        {
            const std::vector<float> uvs(kVertices * static_cast<size_t>(dimensions[k]), 0.5f);
            mesh.SetUv(static_cast<int>(k), uvs.data(), dimensions[k], kVertices);
        }
        ParticleSystemRenderer& renderer = *MakeFilled(3).GetRenderer();
        renderer.SetRenderMode(ParticleSystemRenderer::RenderModeMesh);
        renderer.m_Meshes[0] = &mesh;
        renderer.CacheMeshes();
        renderers.push_back(&renderer);
    }
    std::vector<BaseRenderer*> list(renderers.begin(), renderers.end());
    PrepareParticleGeometry(list.data(), list.size(), *m_Camera);
    EXPECT_EQ(0, ParticleSystem::GetPendingRenderJobs());
    int32_t next = 0;
    for (size_t k = 0; k < renderers.size(); ++k)
    {
        const ParticleSystemRenderer& renderer = *renderers[k];
        EXPECT_EQ(renderers[0]->m_GeometryChunk.chunkID, renderer.m_GeometryChunk.chunkID) << k;
        EXPECT_EQ(76, renderer.m_MeshBatches.m_VertexStride)
            << "written at the widest, not at " << strides[k];
        EXPECT_EQ(next, renderer.m_VertexByteOffset) << k;
        // Each renderer writes 3 particles of 5 vertices at 76 bytes, or 1,140 bytes, so the
        // offsets are 0, 1,140, 2,280 and 3,420 without padding between them.
        next += 76 * 3 * static_cast<int32_t>(kVertices);
    }
    for (size_t k = 0; k < renderers.size(); ++k)
    {
        const std::vector<MemoryGfxDevice::Draw> draws = Draw(*renderers[k]);
        ASSERT_EQ(1u, draws.size()) << k;
        // The draw must step by the stride the job wrote with. At the mesh's own 44 bytes each
        // vertex after the first would be read from the wrong place.
        EXPECT_EQ(76u, draws[0].stream.stride) << k;
        // The first particle's copy of the mesh point (0.1, 0, 0) at size 0.2.
        Vector3f point;
        // The position comes first in the vertex, so it can be copied without knowing what follows
        // it.
        std::memcpy(&point, m_Device.DrawnVertex(draws[0], kVertices - 2), sizeof(point));
        ExpectNear(Vector3f(0.02f, 0.0f, 10.0f), point, 1e-5f);
    }
    for (Mesh* mesh : meshes)
        DestroyObjectImmediate(mesh, 0);
}

TEST_F(ParticleGeometry, RenderersFillTheirPartsOfTheChunkOnWorkers)
{
    CreateJobQueue("Particle Geometry Jobs", "Geometry Worker", 4);
    std::vector<BaseRenderer*> renderers;
    std::vector<ParticleSystem*> systems;
    // Sizes are mixed so that the jobs take different times and are unlikely to end in the order
    // of the list.
    for (size_t count : {300u, 7u, 1200u, 64u, 5u, 900u})
    {
        ParticleSystem& system = MakeFilled(count);
        systems.push_back(&system);
        renderers.push_back(system.GetRenderer());
    }
    PrepareParticleGeometry(renderers.data(), renderers.size(), *m_Camera);
    DestroyJobQueue();
    EXPECT_EQ(0, ParticleSystem::GetPendingRenderJobs());
    int32_t offset = 0;
    for (ParticleSystem* system : systems)
    {
        ParticleSystemRenderer& renderer = *system->GetRenderer();
        EXPECT_EQ(offset, renderer.m_VertexByteOffset);
        // The parts lie back to back in the order of the list, whichever job ends first: the
        // second system starts after the 300 quads of the first.
        offset += static_cast<int32_t>(kParticleQuadBytes * system->GetParticleCount());
        const std::vector<MemoryGfxDevice::Draw> draws = Draw(renderer);
        ASSERT_EQ(1u, draws.size());
        // The last quad's centre is its particle's position.
        const uint32_t last = 4 * static_cast<uint32_t>(system->GetParticleCount() - 1);
        ParticleVertex corners[4];
        for (uint32_t v = 0; v < 4; ++v)
            std::memcpy(&corners[v], m_Device.DrawnVertex(draws[0], last + v), sizeof(ParticleVertex));
        ExpectNear(system->GetParticles().m_Position[system->GetParticleCount() - 1],
                   (corners[0].position + corners[2].position) * 0.5f, 1e-4f);
    }
}

TEST_F(ParticleGeometry, ARendererDrawnAloneBuildsItsQuadsForTheCurrentCamera)
{
    ParticleSystem& system = MakeFilled(20);
    ParticleSystemRenderer& renderer = *system.GetRenderer();
    CameraRenderRegistry& registry = GetCameraRenderRegistry();
    // The registry is global, so the camera it had is put back once the draws are done.
    Camera* previous = registry.GetCurrentCamera();
    VertexChannelBindings channels;
    m_Device.draws.clear();
    // Without a current camera there is no direction for the quads to face, so Render has to leave
    // without drawing.
    registry.SetCurrentCamera(nullptr);
    renderer.Render(0, channels);
    EXPECT_TRUE(m_Device.draws.empty());
    registry.SetCurrentCamera(m_Camera);
    // Nothing was prepared for this camera beforehand, so Render has to build the geometry itself
    // before it draws.
    renderer.Render(0, channels);
    registry.SetCurrentCamera(previous);
    ASSERT_EQ(1u, m_Device.draws.size());
    EXPECT_EQ(6 * 20, m_Device.draws[0].range.indexCount);
    EXPECT_EQ(m_Camera->GetInstanceID(), renderer.m_LastCameraID);
}

namespace
{
// A device that runs geometry jobs later, as a render thread does: the
// schedule and the sync are held until Flush.
class DeferringGfxDevice : public MemoryGfxDevice
{
public:
    void ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* jobs,
                                        int count, GfxPrimitiveType topology,
                                        DynamicVBOChunkHandle& chunk) override
    {
        // The instructions are copied, since the array of the caller may be gone by the time of
        // Flush. Whatever they point to, such as the output, is not copied and has to live until
        // then.
        m_Batches.push_back(
            Batch{function, std::vector<GeometryJobInstruction>(jobs, jobs + count), topology});
        // No memory has been mapped yet, so the caller gets an empty handle and there is nothing
        // it could draw.
        chunk = DynamicVBOChunkHandle();
    }
    void SyncGeometryJob(uint32_t fence) override { m_Fences.push_back(fence); }
    void Flush()
    {
        // The jobs are started first and their fences waited for afterwards, as a fence means
        // nothing before its job exists. The chunk of each batch is dropped, since these tests
        // look at lifetimes and not at vertices.
        for (Batch& batch : m_Batches)
        {
            DynamicVBOChunkHandle chunk;
            MemoryGfxDevice::ScheduleDynamicVBOGeometryJobs(batch.function, batch.jobs.data(),
                                                            static_cast<int>(batch.jobs.size()),
                                                            batch.topology, chunk);
        }
        for (uint32_t fence : m_Fences)
            MemoryGfxDevice::SyncGeometryJob(fence);
        m_Batches.clear();
        m_Fences.clear();
    }

private:
    struct Batch
    {
        GeometryJobFunc function;
        std::vector<GeometryJobInstruction> jobs;
        GfxPrimitiveType topology;
    };
    std::vector<Batch> m_Batches;
    std::vector<uint32_t> m_Fences;
};
} // namespace

TEST_F(ParticleGeometry, ASystemDestroyedWhileItsJobIsQueuedIsFreedByTheJob)
{
    DeferringGfxDevice deferring;
    SetGfxDevice(&deferring);
    ParticleSystem& system = MakeFilled(50);
    system.GetUVModule().SetEnabled(true);
    // Inactive, the system is destroyed without completing anything first.
    system.GetGameObject().SetActive(false);
    Refill(system, 50);
    Prepare(*system.GetRenderer(), *m_Camera);
    // The job is counted from scheduling until it has run, and here it is still held by the
    // device.
    EXPECT_EQ(1, ParticleSystem::GetPendingRenderJobs());
    GameObject* object = &system.GetGameObject();
    // Taken off the list before it is destroyed, so that the cleanup of the fixture does not reach
    // for a dead object.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), object));
    DestroyObjectImmediate(object, 0);
    // The job reads the storage and the modules the system left behind.
    deferring.Flush();
    EXPECT_EQ(0, ParticleSystem::GetPendingRenderJobs());
    // The deferring device is a local, so the fixture's device has to be back in place before the
    // test ends.
    SetGfxDevice(&m_Device);
}

// A change of a system's particles waits for the system's render job that a
// render thread has not run yet (its sort reorders the storage).
TEST_F(ParticleGeometry, ChangesOfTheParticlesWaitForThePendingRenderJob)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, because the lambdas below capture nothing.
        void (*change)(ParticleSystem&);
    };
    const Case cases[] = {
        {"Clear", [](ParticleSystem& system) { system.Clear(); }},
        {"Simulate", [](ParticleSystem& system) { system.Simulate(false, 0.1f); }},
        {"Simulate with restart", [](ParticleSystem& system) { system.Simulate(true, 0.5f); }},
    };
    DeferringGfxDevice deferring;
    SetGfxDevice(&deferring);
    for (const Case& c : cases)
    {
        ParticleSystem& system = MakeFilled(500);
        system.GetRenderer()->m_SortMode = kSortByDistance;
        Prepare(*system.GetRenderer(), *m_Camera);
        // One reference belongs to the system and one to the queued job. Without the second there
        // would be nothing to wait for, and the check after the change would prove nothing.
        ASSERT_EQ(2, system.GetParticles().GetRefCount()) << c.name;
        // The render thread gets to the job a while after the change was asked for.
        std::thread renderThread(
            [&deferring]
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                deferring.Flush();
            });
        // Blocks until the job has dropped its reference. Flush runs on another thread for this
        // reason, as on this one it could never be reached.
        c.change(system);
        // Read before the join: a change that returned early would still find 2 references here,
        // because the other thread sleeps first.
        EXPECT_EQ(1, system.GetParticles().GetRefCount()) << c.name << " did not wait for the job";
        // After the join Flush has ended, and the thread no longer uses the device or the pending
        // count.
        renderThread.join();
        EXPECT_EQ(0, ParticleSystem::GetPendingRenderJobs()) << c.name;
    }
    SetGfxDevice(&m_Device);
}

namespace
{
// A device that maps no memory: each geometry job runs at once with an empty
// output, as when a chunk cannot be had; the instructions are kept.
class UnmappedGfxDevice : public MemoryGfxDevice
{
public:
    void ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* jobs,
                                        int count, GfxPrimitiveType, DynamicVBOChunkHandle& chunk) override
    {
        for (int i = 0; i < count; ++i)
        {
            instructions.push_back(jobs[i]);
            *jobs[i].output = GeometryJobOutput();
            // The job still has to run without any memory to write to, because running it is what
            // releases the storage and lowers the pending count.
            function(jobs[i].output);
        }
        chunk = DynamicVBOChunkHandle();
    }
    std::vector<GeometryJobInstruction> instructions;
};
} // namespace

// Byte offsets into a chunk are 32-bit: mesh renderers whose geometry would
// end past 2 GB are refused with an error, those before keep their places.
TEST_F(ParticleGeometry, MeshRenderersPastTwoGigabytesOfGeometryAreNotDrawn)
{
    UnmappedGfxDevice unmapped;
    SetGfxDevice(&unmapped);
    // 65,000 vertices with normals and tangents: seven particles of it make
    // about 20 MB of vertices, each particle in a batch of its own.
    constexpr uint32_t kVertices = 65000;
    std::vector<Mesh*> meshes;
    Mesh& mesh = MakeWideMesh(meshes, kVertices);
    const std::vector<Vector3f> normals(kVertices, Vector3f(0.0f, 0.0f, 1.0f));
    const std::vector<Vector4f> tangents(kVertices, Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
    mesh.SetNormals(normals.data(), kVertices);
    mesh.SetTangents(tangents.data(), kVertices);
    std::vector<BaseRenderer*> list;
    for (int i = 0; i < 120; ++i)
    {
        // Each renderer needs 7 x 65,000 vertices of 44 bytes, which is 20,020,000 bytes. The
        // limit of 2,147,483,647 has room for 107 of them, so 13 of the 120 are refused.
        ParticleSystemRenderer& renderer = *MakeFilled(7).GetRenderer();
        renderer.SetRenderMode(ParticleSystemRenderer::RenderModeMesh);
        renderer.m_Meshes[0] = &mesh;
        renderer.CacheMeshes();
        list.push_back(&renderer);
    }
    // Has to exist before the geometry is prepared, to catch the errors logged there.
    LogCapture capture;
    PrepareParticleGeometry(list.data(), list.size(), *m_Camera);
    EXPECT_EQ(0, ParticleSystem::GetPendingRenderJobs());
    size_t placed = 0;
    int64_t end = 0;
    for (BaseRenderer* base : list)
    {
        const ParticleSystemRenderer& renderer = static_cast<ParticleSystemRenderer&>(*base);
        const MeshParticleBatchTable& table = renderer.m_MeshBatches;
        // An empty batch table marks a refused renderer, and its offsets mean nothing.
        if (table.m_MeshCount == 0)
            continue;
        ++placed;
        // A part may start later than the last one ended, since offsets can be rounded up, but the
        // parts must not overlap.
        EXPECT_GE(renderer.m_VertexByteOffset, end);
        // Worked out in 64 bits, as a sum past the limit would overflow an int before it could be
        // checked.
        end = int64_t(renderer.m_VertexByteOffset) +
              int64_t(table.m_VertexStride) * table.m_BatchEndVertex[table.m_BatchCount - 1];
        EXPECT_LE(end, int64_t(0x7FFFFFFF));
    }
    const MeshParticleBatchTable& first = static_cast<ParticleSystemRenderer&>(*list[0]).m_MeshBatches;
    ASSERT_EQ(7 * kVertices, static_cast<uint32_t>(first.m_BatchEndVertex[first.m_BatchCount - 1]));
    const size_t fits = 0x7FFFFFFFu / (size_t(first.m_VertexStride) * 7 * kVertices);
    EXPECT_EQ(fits, placed);
    // One error is expected for each refused renderer.
    capture.Expect("Particle geometry of this camera exceeds 2 GB", static_cast<int>(list.size() - fits));
    // Every job ran, the refused ones without vertices or indices.
    ASSERT_EQ(list.size(), unmapped.instructions.size());
    EXPECT_EQ(0u, unmapped.instructions.back().vertexCount);
    EXPECT_EQ(0u, unmapped.instructions.back().indexCount);
    SetGfxDevice(&m_Device);
    for (Mesh* owned : meshes)
        DestroyObjectImmediate(owned, 0);
}

namespace
{
// Particles drawn on the software rasteriser: a 64 x 64 screen cleared to
// black whose program shows positions as clip coordinates in their vertex
// colours, and an orthographic camera at the origin whose view is that same
// square (size 1, looking down -Z), so world x and y are clip x and y.
class ParticleScreenGLES : public ParticleSystemFixture
{
protected:
    void SetUp() override
    {
        m_Screen = std::make_unique<ScreenGLES>(kSize);
        // On a machine without a context the screen is reset before skipping. TearDown runs all
        // the same and takes the null pointer as a sign that there is nothing to clean up.
        if (!m_Screen->Create())
        {
            m_Screen.reset();
            GTEST_SKIP() << "no OpenGL ES context";
        }
        m_Screen->UseEngineDevice();
        SetScreenManager(new FixedScreen(kSize, kSize));
        GameObject& object = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        m_Objects.push_back(&object);
        m_Camera = static_cast<Camera*>(object.FindComponentByExactClassID(Camera::kClassID));
        m_Camera->SetOrthographic(true);
        m_Camera->SetOrthographicSize(1.0f);
        m_Camera->SetNear(0.1f);
        AdvanceDynamicVBOFrame();
    }
    void TearDown() override
    {
        ParticleSystemFixture::TearDown();
        if (m_Screen != nullptr)
        {
            // Jobs may still be writing into buffers of the engine's device, so they are finished
            // before the screen, and the device with it, goes away.
            m_Screen->Engine().SyncAllGeometryJobs();
            m_Screen.reset();
            SetScreenManager(nullptr);
        }
    }

    // Particles at the given points (z -0.5), 0.1 wide, in their colours.
    ParticleSystem& MakeParticles(const std::vector<Vector3f>& points, const std::vector<ColorRGBA32>& colors)
    {
        ParticleSystem& system = MakeSystem("Screen");
        ParticleArrays& particles = system.GetParticles();
        particles.Resize(points.size());
        for (size_t i = 0; i < points.size(); ++i)
        {
            particles.m_Position[i] = points[i];
            particles.m_Velocity[i] = Vector3f(0, 0, 0);
            particles.m_AnimatedVelocity[i] = Vector3f(0, 0, 0);
            particles.m_Rotation[i] = 0.0f;
            // The view is 2 units wide on 64 pixels, which is 32 pixels per unit, so a particle
            // covers a little over 3 pixels each way and its centre pixel is well inside.
            particles.m_Size[i] = 0.1f;
            particles.m_Color[i] = colors[i];
            particles.m_LifetimePercent[i] = 50.0f;
        }
        system.PrepareForUpdate(0.0f, false);
        return system;
    }

    std::vector<uint8_t> Render(ParticleSystemRenderer& renderer)
    {
        // Starts from black, so each lit pixel comes from this renderer.
        m_Screen->Clear();
        BaseRenderer* list[1] = {&renderer};
        PrepareParticleGeometry(list, 1, *m_Camera);
        RenderNodeQueue queue;
        DrawItem item;
        item.nodeIndex = renderer.AddAsRenderNode(queue, 0, 0, 0);
        DrawRun run;
        run.items = &item;
        run.count = 1;
        DrawNodes(queue, run, m_Screen->Bindings());
        queue.Clear();
        return m_Screen->Pixels();
    }

    // The pixel under world point (x, y), rows from the bottom.
    static ColorRGBA32 At(const std::vector<uint8_t>& pixels, float x, float y)
    {
        // World -1 to 1 maps to columns 0 to 63: x = 0.25 gives 1.25 x 0.5 x 64 = 40. A value of 1
        // would give column 64, outside the row, so the tests use 0.98 for the far corners.
        const int column = static_cast<int>((x + 1.0f) * 0.5f * kSize);
        const int row = static_cast<int>((y + 1.0f) * 0.5f * kSize);
        const uint8_t* p = &pixels[(static_cast<size_t>(row) * kSize + static_cast<size_t>(column)) * 4];
        return ColorRGBA32(p[0], p[1], p[2], p[3]);
    }

    static constexpr int kSize = 64;
    std::unique_ptr<ScreenGLES> m_Screen;
    Camera* m_Camera = nullptr;
};

void ExpectColor(const ColorRGBA32& expected, const ColorRGBA32& actual, const char* where)
{
    // Alpha is left out, and only the visible colour is compared.
    EXPECT_EQ(expected.r, actual.r) << where;
    EXPECT_EQ(expected.g, actual.g) << where;
    EXPECT_EQ(expected.b, actual.b) << where;
}
} // namespace

TEST_F(ParticleScreenGLES, ALoneParticleShowsItsColourAtItsProjectedCentre)
{
    ParticleSystem& system = MakeParticles({Vector3f(0.25f, -0.5f, -0.5f)}, {ColorRGBA32(255, 0, 0, 255)});
    const std::vector<uint8_t> pixels = Render(*system.GetRenderer());
    ExpectColor(ColorRGBA32(255, 0, 0, 255), At(pixels, 0.25f, -0.5f), "centre");
    // The quad ends at y = -0.45, so a point at -0.3 must still show the background.
    ExpectColor(ColorRGBA32(0, 0, 0, 255), At(pixels, 0.25f, -0.3f), "above");
    for (float x : {-0.99f, 0.98f})
        for (float y : {-0.99f, 0.98f})
            ExpectColor(ColorRGBA32(0, 0, 0, 255), At(pixels, x, y), "corner");
}

TEST_F(ParticleScreenGLES, AGridOfSixtyFourParticlesShowsEveryOne)
{
    std::vector<Vector3f> points;
    std::vector<ColorRGBA32> colors;
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
        {
            // The spacing of 0.2 is twice the particle width, so neighbours never cover each
            // other's centres. The centres run from -0.7 to 0.7, inside the view.
            points.push_back(Vector3f(-0.7f + 0.2f * column, -0.7f + 0.2f * row, -0.5f));
            // Red tells the column and green the row, so a particle drawn in the wrong place shows
            // the wrong colour. The largest value is 32 x 7 + 16 = 240, which fits a byte.
            colors.push_back(ColorRGBA32(static_cast<uint8_t>(32 * column + 16),
                                         static_cast<uint8_t>(32 * row + 16), 200, 255));
        }
    ParticleSystem& system = MakeParticles(points, colors);
    const std::vector<uint8_t> pixels = Render(*system.GetRenderer());
    for (size_t i = 0; i < points.size(); ++i)
        ExpectColor(colors[i], At(pixels, points[i].x, points[i].y), "particle");
    for (float x : {-0.99f, 0.98f})
        for (float y : {-0.99f, 0.98f})
            ExpectColor(ColorRGBA32(0, 0, 0, 255), At(pixels, x, y), "corner");
}

TEST_F(ParticleScreenGLES, AMeshParticleShowsItsCubeFaceInItsColour)
{
    // A cube of side 1 with a colour per face; the face towards the camera (+z) is listed last.
    Mesh* cube = static_cast<Mesh*>(ProduceObject(Mesh::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    // The face towards the camera comes last, so it covers the others even if triangles are simply
    // painted in order.
    const Vector3f normals[6] = {Vector3f(0, 0, -1), Vector3f(-1, 0, 0), Vector3f(1, 0, 0),
                                 Vector3f(0, -1, 0), Vector3f(0, 1, 0),  Vector3f(0, 0, 1)};
    const ColorRGBA32 faceColors[6] = {ColorRGBA32(255, 0, 0, 255),   ColorRGBA32(0, 255, 0, 255),
                                       ColorRGBA32(0, 0, 255, 255),   ColorRGBA32(255, 255, 0, 255),
                                       ColorRGBA32(0, 255, 255, 255), ColorRGBA32(255, 128, 0, 255)};
    std::vector<Vector3f> positions;
    std::vector<Vector3f> vertexNormals;
    std::vector<ColorRGBA32> colors;
    std::vector<uint16_t> indices;
    for (int f = 0; f < 6; ++f)
    {
        const Vector3f n = normals[f];
        // Picks an axis across the normal: x for the top and bottom faces and y for the rest. The
        // cross product then gives the third axis, and a, b and n form a right-handed set.
        const Vector3f a = std::fabs(n.y) > 0.5f ? Vector3f(1, 0, 0) : Vector3f(0, 1, 0);
        const Vector3f b = Cross(n, a);
        // Each face has four vertices of its own, as a corner shared between faces could hold only
        // one colour and one normal. The cube has 24 vertices and 36 indices in all.
        const uint16_t first = static_cast<uint16_t>(positions.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners)
        {
            // The normal leads to the middle of the face and the two axes to its corners. Halving
            // the sum puts every coordinate at 0.5 or -0.5, which makes the side 1.
            positions.push_back((n + a * c[0] + b * c[1]) * 0.5f);
            vertexNormals.push_back(n);
            colors.push_back(faceColors[f]);
        }
        // Two triangles share the diagonal from the first to the third corner, and both run
        // counter-clockwise seen from outside the cube.
        indices.insert(indices.end(),
                       {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2), first,
                        static_cast<uint16_t>(first + 2), static_cast<uint16_t>(first + 3)});
    }
    cube->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
    cube->SetNormals(vertexNormals.data(), static_cast<uint32_t>(vertexNormals.size()));
    cube->SetColors32(colors.data(), static_cast<uint32_t>(colors.size()));
    cube->SetSubMeshCount(1, false);
    EXPECT_TRUE(cube->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0,
                                 kPrimitiveTriangles, Mesh::kIndices16Bit));

    // The particle is white so that its colour leaves the face colours as they are.
    ParticleSystem& system =
        MakeParticles({Vector3f(0.25f, -0.25f, -0.5f)}, {ColorRGBA32(255, 255, 255, 255)});
    // Replaces the size of 0.1 from MakeParticles, which would leave the face too small for the
    // nine points checked below.
    system.GetParticles().m_Size[0] = 0.5f;
    ParticleSystemRenderer& renderer = *system.GetRenderer();
    renderer.SetRenderMode(ParticleSystemRenderer::RenderModeMesh);
    renderer.m_Meshes[0] = cube;
    renderer.CacheMeshes();
    const std::vector<uint8_t> pixels = Render(renderer);
    // The front face covers x in [0, 0.5] and y in [-0.5, 0].
    for (float x : {0.05f, 0.25f, 0.45f})
        for (float y : {-0.45f, -0.25f, -0.05f})
            ExpectColor(faceColors[5], At(pixels, x, y), "face");
    // These points lie 0.05 beyond the middle of each edge, more than one pixel at 32 pixels per
    // unit, so rounding at the edge cannot reach them.
    for (const Vector3f& outside : {Vector3f(-0.05f, -0.25f, 0), Vector3f(0.55f, -0.25f, 0),
                                    Vector3f(0.25f, 0.05f, 0), Vector3f(0.25f, -0.55f, 0)})
        ExpectColor(ColorRGBA32(0, 0, 0, 255), At(pixels, outside.x, outside.y), "outside");
    // The mesh is destroyed by hand, and only after rendering, as the renderer refers to it until
    // then.
    DestroyObjectImmediate(cube, 0);
}
