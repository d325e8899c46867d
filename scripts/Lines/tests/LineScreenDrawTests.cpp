// Screen-space drawing: quad corners of 2D and projected 3D lines and of
// points objects, the depth rule, visible ranges, the fixed screen bounds,
// and the kit's stop after an error.

#include "scripts/Lines/tests/LineTestSupport.h"

#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "scripts/Lines/LineConstants.h"

#include <gc/gc.h>

#include <string>

using namespace line_test;
using zembla::Ref;
using zembla::String;

namespace
{
using LineScreenDrawTest = LineKitTest;

// Compares the components one by one, so a failure shows which of them is off. The tolerance is
// absolute, not relative to the size of the value.
void ExpectVector(Vector3 actual, Vector3 expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The screen's sizes are even: their halves are whole pixels.
constexpr float kHalfWidth = kScreenWidth / 2.0f;
// Also the base of the vertex depth under a perspective line camera: z is 240 at screenDepth 100
// and 240.01 at 0.
constexpr float kHalfHeight = kScreenHeight / 2.0f;
} // namespace

// Shows the corner order that the other tests index by: start above, start below, end above, end
// below. Width 4 puts the corners 2 above and 2 below y = 20, at 22 and 18.
TEST_F(LineScreenDrawTest, A2DSegmentBecomesAQuadReachingHalfItsWidthToEachSide)
{
    SetUpCameras();
    Ref<LineObject> line = Line2D("Flat", Points2({Vector2(10, 20), Vector2(30, 20)}));
    line->DrawInScreenSpace();
    const float z = kHalfHeight + 0.01f;
    zembla::Array<Vector3>& v = *line->vertices;
    ExpectVector(v.Data()[0], Vector3(10, 22, z));
    ExpectVector(v.Data()[1], Vector3(10, 18, z));
    ExpectVector(v.Data()[2], Vector3(30, 22, z));
    ExpectVector(v.Data()[3], Vector3(30, 18, z));
    // The draw must also hand the vertices to the mesh; filling the line's own array alone would
    // show nothing.
    EXPECT_EQ(line->mesh->get_vertices()->Data()[3].x, 30.0f) << "uploaded";
    const OrvexEngine::Bounds bounds = line->mesh->get_bounds();
    ExpectVector(bounds.get_center(), Vector3(kHalfWidth, kHalfHeight, kHalfHeight));
    // The bounds come from the screen size and not from the points: 64000 x 48000 to each side,
    // and 0.1 in depth, which takes in both 240 and 240.01.
    ExpectVector(bounds.get_extents(), Vector3(kScreenWidth * 100.0f, kScreenHeight * 100.0f, 0.1f));
}

TEST_F(LineScreenDrawTest, ScreenDepthSetsTheDepthOfEveryVertex)
{
    struct Case
    {
        bool orthographic;
        int32_t screenDepth;
        float z;
    };
    // A higher screenDepth gives a smaller z. From 0 to 100 the perspective depth moves by just
    // 0.01, the orthographic one by 100, from 101 down to 1.
    const Case cases[] = {
        {false, 100, kHalfHeight}, {false, 0, kHalfHeight + 0.01f}, {true, 100, 1.0f}, {true, 0, 101.0f}};
    for (const Case& c : cases)
    {
        // Each case replaces the line camera, and the last one leaves an orthographic camera in
        // place for the bounds check after the loop.
        LineObject::SetUpLineCamera(NewCamera("Scene"), OrvexEngine::kCameraClearDepth, c.orthographic);
        Ref<LineObject> line = Line2D("Deep", Row2(3));
        line->screenDepth = c.screenDepth;
        line->DrawInScreenSpace();
        EXPECT_FLOAT_EQ(LineObject::currentZ, c.z) << c.screenDepth;
        for (const Vector3& vertex : *line->vertices)
            EXPECT_FLOAT_EQ(vertex.z, c.z);
    }
    // The orthographic bounds cover the depths 0 to 101.
    Ref<LineObject> line = Line2D("Bounded", Row2(2));
    line->DrawInScreenSpace();
    // Depths 0 to 101 have their middle at (0 + 101) / 2 = 50.5.
    ExpectVector(line->mesh->get_bounds().get_center(), Vector3(kHalfWidth, kHalfHeight, 50.5f));
}

TEST_F(LineScreenDrawTest, ProjectedPointsBehindThe3DCameraPutTheirCornersBehindTheLineCamera)
{
    SetUpCameras();
    Ref<LineObject> line =
        Line3D("Through", Points3({Vector3(0, 0, 10), Vector3(1, 0, -10), Vector3(2, 1, 20)}));
    line->DrawInScreenSpace();
    // Read after the draw, which sets it.
    const float z = LineObject::currentZ;
    zembla::Array<Vector3>& v = *line->vertices;
    // Each segment has four vertices of its own, so the middle point, at z = -10, appears twice:
    // as the end of the first quad (2 and 3) and the start of the second (4 and 5). Those corners
    // get the negated depth; corners of the points in front keep z.
    EXPECT_EQ(v.Data()[0].z, z);
    EXPECT_EQ(v.Data()[1].z, z);
    EXPECT_EQ(v.Data()[2].z, -z);
    EXPECT_EQ(v.Data()[3].z, -z);
    EXPECT_EQ(v.Data()[4].z, -z);
    EXPECT_EQ(v.Data()[7].z, z);
    // A point in front lands where the 3D camera sees it.
    const Vector3 seen = LineObject::camera3D->WorldToScreenPoint(Vector3(0, 0, 10));
    // The two corners lie half a width to opposite sides of the point, so their mean is the
    // projected point itself, whatever the direction of the segment.
    EXPECT_NEAR((v.Data()[0].x + v.Data()[1].x) * 0.5f, seen.x, 1e-3f);
    EXPECT_NEAR((v.Data()[0].y + v.Data()[1].y) * 0.5f, seen.y, 1e-3f);
}

TEST_F(LineScreenDrawTest, SegmentsOutsideTheVisibleRangeCollapseAndCoincidentPointsGiveAQuadOnThePoint)
{
    SetUpCameras();
    Ref<LineObject> line = Line2D(
        "Partly", Points2({Vector2(0, 0), Vector2(10, 0), Vector2(20, 0), Vector2(20, 0), Vector2(40, 0)}));
    // The range counts points. From point 2 on, segments 0 and 1 are hidden, and their vertices 0
    // to 7 collapse to zero.
    line->SetVisibleFrom(2);
    line->DrawInScreenSpace();
    zembla::Array<Vector3>& v = *line->vertices;
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_TRUE(Vector3::op_Equality(v.Data()[i], Vector3::get_zero())) << i;
    // Segment 2 runs from (20, 0) to (20, 0) and has no direction to offset the corners by, so all
    // four land on the point. Segment 3 has a length again, and its first corner is back at y = 2.
    for (int32_t i = 8; i < 12; ++i)
        ExpectVector(v.Data()[i], Vector3(20, 0, LineObject::currentZ));
    ExpectVector(v.Data()[12], Vector3(20, 2, LineObject::currentZ));

    line->SetVisibleFrom(0);
    // Point 3 is the last visible one, so segment 3, from point 3 to 4, collapses. The array held
    // in v is read again after this draw: vertices are rewritten in place.
    line->SetVisibleTo(3);
    line->DrawInScreenSpace();
    ExpectVector(v.Data()[0], Vector3(0, 2, LineObject::currentZ));
    for (int32_t i = 12; i < 16; ++i)
        EXPECT_TRUE(Vector3::op_Equality(v.Data()[i], Vector3::get_zero())) << i;
}

TEST_F(LineScreenDrawTest, PerSegmentWidthsOfSeparateSegmentsStartAtTheRangesSegment)
{
    SetUpCameras();
    Ref<LineObject> line = Line2D("Widths", Row2(8), LineKind::Segments);
    Ref<zembla::Array<float>> widths = zembla::Array<float>::New(4);
    // Widths 2, 4, 6 and 8, which make half widths of 1, 2, 3 and 4.
    for (int32_t i = 0; i < 4; ++i)
        (*widths)[i] = 2.0f * static_cast<float>(i + 1);
    line->ApplyWidths(widths);
    // Separate segments use two points each, so point 4 starts segment 4 / 2 = 2, whose vertices
    // begin at 8. Its half width of 3 puts the corner at 23; counting widths from the start of the
    // range would give 21.
    line->SetUpdateFrom(4);
    line->DrawInScreenSpace();
    zembla::Array<Vector3>& v = *line->vertices;
    EXPECT_FLOAT_EQ(v.Data()[8].y, 20.0f + 3.0f) << "segment 2 uses halfWidths[2]";
    EXPECT_FLOAT_EQ(v.Data()[12].y, 20.0f + 4.0f);
    EXPECT_TRUE(Vector3::op_Equality(v.Data()[0], Vector3::get_zero()))
        << "segments before the range are left";
}

TEST_F(LineScreenDrawTest, PointsObjectsDrawSquaresAndViewportPointsUseTheRealScreen)
{
    SetUpCameras();
    // Set after the cameras, and smaller than the real screen, so that the two sizes can be told
    // apart: the bounds follow the overrides, the viewport points do not.
    LineObject::screenWidthOverride = 100;
    LineObject::screenHeightOverride = 100;
    Ref<LineObject> dots = Line2D("Dots", Points2({Vector2(0.5f, 0.5f), Vector2(0.25f, 0.0f)}),
                                  LineKind::Strip, LineJoin::Unjoined, 6.0f, true);
    dots->pointsInViewport = true;
    dots->DrawInScreenSpace();
    const float z = LineObject::currentZ;
    zembla::Array<Vector3>& v = *dots->vertices;
    // 0.5 of 640 x 480 is (320, 240), and width 6 reaches 3 to each side: 317 to 323 and 237 to
    // 243. The second dot is at (160, 0), so its first corner is (157, 3).
    ExpectVector(v.Data()[0], Vector3(317, 243, z));
    ExpectVector(v.Data()[1], Vector3(317, 237, z));
    ExpectVector(v.Data()[2], Vector3(323, 243, z));
    ExpectVector(v.Data()[3], Vector3(323, 237, z));
    ExpectVector(v.Data()[4], Vector3(157, 3, z));
    ExpectVector(dots->mesh->get_bounds().get_center(), Vector3(50, 50, 50));
}

TEST_F(LineScreenDrawTest, AfterAnyReportedErrorNoLineDraws)
{
    SetUpCameras();
    Ref<LineObject> line = Line2D("Stopped", Row2(3));
    {
        LogCapture capture;
        capture.Expect("elsewhere");
        // Raises the shared flag without touching the line built above, which must stop all the
        // same.
        LineObject::ReportError("an error elsewhere");
    }
    line->DrawInScreenSpace();
    for (const Vector3& vertex : *line->vertices)
        EXPECT_TRUE(Vector3::op_Equality(vertex, Vector3::get_zero()));
    // A line built after the error still gets its vertex array, but the draw leaves it at zero.
    Ref<LineObject> later = Line2D("Later", Row2(3));
    later->DrawInScreenSpace();
    EXPECT_TRUE(Vector3::op_Equality(later->vertices->Data()[0], Vector3::get_zero()));
}

TEST_F(LineScreenDrawTest, DrawingFailuresReportAndLeaveTheVertices)
{
    {
        Ref<LineObject> line = Line2D("NoCamera", Row2(3));
        LogCapture capture;
        capture.Expect(line_kit::kErrNoMainCamera);
        capture.Expect(
            (std::string(line_kit::kErrNoLineCameraStart) + "NoCamera" + line_kit::kErrNoLineCameraEnd)
                .c_str());
        line->DrawInScreenSpace();
        EXPECT_TRUE(LineObject::errorRaised);
        EXPECT_TRUE(Vector3::op_Equality(line->vertices->Data()[0], Vector3::get_zero()));
    }
    // Without this reset the second half would stop at the flag of the first failure and never
    // reach the check of the widths.
    LineObject::errorRaised = false;
    SetUpCameras();
    Ref<LineObject> line = Line2D("OneWidth", Row2(3));
    // Three points give two segments, but the line was built with one width, so there is nothing
    // to interpolate between.
    line->interpolateWidths = true;
    LogCapture capture;
    capture.Expect(
        (std::string(line_kit::kErrSingleWidthStart) + "OneWidth" + line_kit::kErrSingleWidthEnd).c_str());
    line->DrawInScreenSpace();
    EXPECT_TRUE(LineObject::errorRaised);
    EXPECT_TRUE(Vector3::op_Equality(line->vertices->Data()[0], Vector3::get_zero()));
}

TEST_F(LineScreenDrawTest, AShortenedPointArrayEndsTheDrawWithTheRuntimesIndexError)
{
    SetUpCameras();
    Ref<LineObject> line = Line2D("Shortened", Row2(4));
    // The vertex array still has room for three segments while only points 0 and 1 remain. Segment
    // 0 is written in full, and segment 1 raises when it reads point 2.
    line->points2D = Row2(2);
    const auto [name, message] = OrvexEngine::testing::RaisedException([&] { line->DrawInScreenSpace(); });
    EXPECT_EQ(name, "System.IndexOutOfRangeException");
    zembla::Array<Vector3>& v = *line->vertices;
    EXPECT_FALSE(Vector3::op_Equality(v.Data()[0], Vector3::get_zero())) << "the segment before it stays";
    EXPECT_TRUE(Vector3::op_Equality(v.Data()[4], Vector3::get_zero()));
}

TEST_F(LineScreenDrawTest, DrawsAllocateNoManagedMemory)
{
    SetUpCameras();
    Ref<LineObject> line = Line3D("Repeated", Row3(200));
    Ref<LineObject> flat = Line2D("RepeatedFlat", Row2(200), LineKind::Strip, LineJoin::Miter);
    // One draw of each line before the count, so that anything allocated on a first draw is not
    // charged to the loop.
    line->DrawInScreenSpace();
    flat->DrawInScreenSpace();
    // This total only grows, even when the collector frees memory, so an equal value afterwards
    // means that nothing was allocated in between.
    const size_t before = GC_get_total_bytes();
    for (int i = 0; i < 100; ++i)
    {
        line->DrawInScreenSpace();
        flat->DrawInScreenSpace();
    }
    EXPECT_EQ(GC_get_total_bytes(), before);
    // A line stopped by an error allocates nothing either; this shows that the loop really drew.
    EXPECT_FALSE(LineObject::errorRaised);
}
