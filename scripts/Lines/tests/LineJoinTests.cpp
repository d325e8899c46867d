// Miter joins, the closed-line test, end caps placed at the visible ends and
// the texture coordinates along the length.

#include "scripts/Lines/tests/LineTestSupport.h"

#include "scripts/Lines/LineConstants.h"

#include <cmath>
#include <numbers>
#include <string>

using namespace line_test;
using zembla::Ref;
using zembla::String;

namespace
{
using LineJoinTest = LineKitTest;

// An exact comparison that leaves out z. It suits corners that should be copies of one computed
// point, or that should not have been touched at all.
bool SameXY(Vector3 a, Vector3 b)
{
    return a.x == b.x && a.y == b.y;
}

void ExpectXY(Vector3 actual, float x, float y, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
}

// Collects the u of the first vertices. Each segment has four, two at its start and two at its
// end, so the values come in equal pairs.
std::vector<float> Us(LineObject& line, int32_t count)
{
    std::vector<float> us;
    for (int32_t v = 0; v < count; ++v)
        us.push_back(line.uvs->Data()[v].x);
    return us;
}
} // namespace

// The edges run 5 to either side of the path: y = 5 and y = -5 for the first segment, x = 95 and x
// = 105 for the second. They meet at (95, 5) and (105, -5). The end corners of the first quad and
// the start corners of the second both move there, which closes the bend.
TEST_F(LineJoinTest, ARightAngleBendMitresBothCornersOntoTheEdgeIntersections)
{
    SetUpCameras();
    Ref<LineObject> line = Line2D("Bend", Points2({Vector2(0, 0), Vector2(100, 0), Vector2(100, 100)}),
                                  LineKind::Strip, LineJoin::Miter, 10.0f);
    // The square of twice the width: (2 x 10) squared. It limits how far a mitre may move a
    // corner.
    EXPECT_EQ(line->joinDistanceSq, 400.0f);
    line->DrawInScreenSpace();
    zembla::Array<Vector3>& v = *line->vertices;
    ExpectXY(v.Data()[2], 95.0f, 5.0f);
    ExpectXY(v.Data()[4], 95.0f, 5.0f);
    ExpectXY(v.Data()[3], 105.0f, -5.0f);
    ExpectXY(v.Data()[5], 105.0f, -5.0f);
    // The free ends of the line have no neighbour to meet and keep their square corners.
    ExpectXY(v.Data()[0], 0.0f, 5.0f);
    ExpectXY(v.Data()[7], 105.0f, 100.0f);
}

// A mitre moves a corner along its edge by half the width times the tangent of half the turn. At
// 150 degrees that is 5 x 3.73 = 18.7, within the limit of 20. At 155 degrees it is 5 x 4.51 =
// 22.6, beyond it, so both quads keep their own corners and no long spike appears.
TEST_F(LineJoinTest, TurnsBeyondTwiceTheArcTangentOfFourAndStraightLinesMoveNoCorner)
{
    SetUpCameras();
    struct Case
    {
        float turnDegrees;
        bool mitred;
    };
    // 2 x atan(4) is about 151.9 degrees; 0 is a straight line (parallel edges).
    const Case cases[] = {{90.0f, true}, {150.0f, true}, {155.0f, false}, {170.0f, false}, {0.0f, false}};
    for (const Case& c : cases)
    {
        const float angle = c.turnDegrees * std::numbers::pi_v<float> / 180.0f;
        // The second segment leaves (100, 0) at the given angle. At 0 degrees the third point is
        // (200, 0), the edges are parallel and there is no intersection to move to.
        const Vector2 third(100.0f + 100.0f * std::cos(angle), 100.0f * std::sin(angle));
        Ref<LineObject> line = Line2D("Turn", Points2({Vector2(0, 0), Vector2(100, 0), third}),
                                      LineKind::Strip, LineJoin::Miter, 10.0f);
        line->DrawInScreenSpace();
        zembla::Array<Vector3>& v = *line->vertices;
        // Unmitred, the first quad ends at (100, +-5).
        const bool moved =
            !(SameXY(v.Data()[2], Vector3(100, 5, 0)) && SameXY(v.Data()[3], Vector3(100, -5, 0)));
        EXPECT_EQ(moved, c.mitred) << c.turnDegrees;
        if (c.mitred)
        {
            // A mitred corner is shared exactly, not just nearly, so no gap can show between the
            // two quads.
            EXPECT_TRUE(SameXY(v.Data()[2], v.Data()[4]) && SameXY(v.Data()[3], v.Data()[5]))
                << c.turnDegrees;
        }
    }
}

TEST_F(LineJoinTest, PointsMatchWhenTheyRoundToTheSameHundredthHalvesToEven)
{
    struct Case
    {
        float a, b;
        bool equal;
    };
    const Case cases[] = {{0.035f, 0.045f, true},
                          {0.025f, 0.035f, false},
                          {1.0f, 1.004f, true},
                          {-0.025f, -0.015f, true},
                          {0.0f, 0.006f, false}};
    for (const Case& c : cases)
        EXPECT_EQ(LineObject::ApproximatelyEqual(c.a, c.b), c.equal) << c.a << " " << c.b;
    EXPECT_TRUE(LineObject::PointsMatch2D(0.035f, 1.0f, 0.045f, 1.001f));
    EXPECT_FALSE(LineObject::PointsMatch3D(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.02f));
}

// The ends at 0.035 and 0.045 differ, and count as closed only through the rounding to hundredths.
// Starting the update at segment 1 means the line is not drawn in full, and then its last quad is
// not joined to the first.
TEST_F(LineJoinTest, AClosedLineDrawnInFullMitresItsLastQuadOntoItsFirst)
{
    SetUpCameras();
    for (const int32_t updateFrom : {0, 1})
    {
        Ref<LineObject> line = Line2D("Square",
                                      Points2({Vector2(0.035f, 0), Vector2(100, 0), Vector2(100, 100),
                                               Vector2(0, 100), Vector2(0.045f, 0)}),
                                      LineKind::Strip, LineJoin::Miter, 10.0f);
        line->SetUpdateFrom(updateFrom);
        line->DrawInScreenSpace();
        zembla::Array<Vector3>& v = *line->vertices;
        const int32_t n = line->vertexCount;
        // Vertex n - 2 is the left corner at the end of the last segment, and vertex 0 the left
        // corner at the start of the first.
        EXPECT_EQ(SameXY(v.Data()[0], v.Data()[n - 2]), updateFrom == 0) << updateFrom;
    }
}

// The half width is 1. When the second segment starts at (10, 0) and climbs, its left edge is x =
// 9 and meets y = 1 at (9, 1). When it starts at 10.5 the points differ, and the first quad keeps
// its plain end at (10, 1).
TEST_F(LineJoinTest, SeparateSegmentsAreMitredOnlyWhereOneEndsExactlyWhereTheNextBegins)
{
    SetUpCameras();
    for (const float secondStart : {10.0f, 10.5f})
    {
        Ref<LineObject> line = Line2D(
            "Pairs", Points2({Vector2(0, 0), Vector2(10, 0), Vector2(secondStart, 0), Vector2(10, 10)}),
            LineKind::Segments, LineJoin::Miter, 2.0f);
        line->DrawInScreenSpace();
        const Vector3 corner = line->vertices->Data()[2];
        if (secondStart == 10.0f)
            ExpectXY(corner, 9.0f, 1.0f);
        else
            ExpectXY(corner, 10.0f, 1.0f);
    }
}

TEST_F(LineJoinTest, FillJoinsOfTheCollapsedStartFollowTheFirstVisibleSegment)
{
    SetUpCameras();
    Ref<LineObject> line = Line2D("Hidden", Row2(4), LineKind::Strip, LineJoin::GapFill);
    line->SetVisibleFrom(2);
    line->DrawInScreenSpace();
    zembla::Array<Vector3>& v = *line->vertices;
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_TRUE(Vector3::op_Equality(v.Data()[i], Vector3::get_zero())) << i;
    // The end of the last hidden segment is pulled onto the start of the first visible one. Any
    // triangle over vertices 6 to 9 then has no area. Left at the origin, those vertices would
    // stretch the gap filler across the screen.
    EXPECT_TRUE(Vector3::op_Equality(v.Data()[6], v.Data()[8]));
    EXPECT_TRUE(Vector3::op_Equality(v.Data()[7], v.Data()[8]));
    ExpectXY(v.Data()[8], 20.0f, 22.0f);
}

// With scale 1 and width 10, u grows by 1 every 10 units. The first segment is 15 long and runs
// from 0 to 1.5. The next starts at the fraction, 0.5, and after 10 more units ends at 1.5. A
// repeating texture joins up all the same, and the values stay small on long lines.
TEST_F(LineJoinTest, UVsByLengthAdvanceOnePerUvScaleTimesTheWidthAndKeepTheFraction)
{
    SetUpCameras();
    Ref<LineObject> line = Line2D("Tiled", Points2({Vector2(0, 0), Vector2(15, 0), Vector2(25, 0)}),
                                  LineKind::Strip, LineJoin::Unjoined, 10.0f);
    line->uvScale = 1.0f;
    line->uvOffset = 0.0f;
    line->uvByLength = true;
    line->DrawInScreenSpace();
    const std::vector<float> us = Us(*line, 8);
    const std::vector<float> expected = {0.0f, 0.0f, 1.5f, 1.5f, 0.5f, 0.5f, 1.5f, 1.5f};
    for (size_t i = 0; i < us.size(); ++i)
        EXPECT_FLOAT_EQ(us[i], expected[i]) << i;
    EXPECT_FLOAT_EQ(line->mesh->get_uv()->Data()[2].x, 1.5f) << "uploaded";
}

// The segments are 1 and 3 long, 4 in total, so the middle point sits at 1 / 4 = 0.25 and both
// quads use that value there.
TEST_F(LineJoinTest, TextureAlongLengthRunsFromZeroToOneOverTheWholeLineAndStaysAtZeroWithoutLength)
{
    SetUpCameras();
    Ref<LineObject> line = Line2D("Along", Points2({Vector2(0, 0), Vector2(1, 0), Vector2(4, 0)}));
    line->textureAlongLength = true;
    line->DrawInScreenSpace();
    const std::vector<float> expected = {0.0f, 0.0f, 0.25f, 0.25f, 0.25f, 0.25f, 1.0f, 1.0f};
    EXPECT_EQ(Us(*line, 8), expected);
    // One running length for each point, not for each segment.
    EXPECT_EQ(line->cumulativeLengths->Length(), 3);

    // Coincident points: no length to divide by.
    Ref<LineObject> dot = Line2D("Still", Points2({Vector2(5, 5), Vector2(5, 5), Vector2(5, 5)}));
    dot->textureAlongLength = true;
    dot->DrawInScreenSpace();
    for (const float u : Us(*dot, 8))
        EXPECT_EQ(u, 0.0f);
}

TEST_F(LineJoinTest, AFrontCapIsOneWidthLongBeforeTheStartAndItsOffsetMovesTheStartOutwards)
{
    SetUpCameras();
    for (const float offsetRatio : {0.0f, 0.5f})
    {
        Ref<LineObject> line = Line2D("Capped", Points2({Vector2(0, 0), Vector2(100, 0)}), LineKind::Strip,
                                      LineJoin::Unjoined, 8.0f);
        Ref<line_kit::EndCapRecord> record = zembla::New<line_kit::EndCapRecord>();
        record->kind = static_cast<int32_t>(EndCapKind::AtStart);
        record->frontLengthRatio = 1.0f;
        record->offsetRatio = offsetRatio;
        record->material = line->material;
        // The record goes into the shared table by hand, and the second round replaces the first
        // one's under the same name. The line's cap name and kind are set before its cap quads are
        // attached.
        LineObject::endCaps->set_Item(String::FromUtf8("Front"), record);
        line->capName = String::FromUtf8("Front");
        line->capKind = static_cast<int32_t>(EndCapKind::AtStart);
        line->AttachCapQuads();
        line->DrawInScreenSpace();
        zembla::Array<Vector3>& v = *line->vertices;
        // The offset is measured in line widths: a ratio of 0.5 moves the start by 4 to -4, and
        // the cap then covers -12 to -4.
        const float start = -8.0f * offsetRatio;
        ExpectXY(v.Data()[0], start, 4.0f);
        ExpectXY(v.Data()[1], start, -4.0f);
        // The two points use vertices 0 to 3, so the front cap has 4 to 7. Its far side is one
        // width before the start, and its near side lies on the start.
        ExpectXY(v.Data()[4], start - 8.0f, 4.0f);
        ExpectXY(v.Data()[5], start - 8.0f, -4.0f);
        ExpectXY(v.Data()[6], start, 4.0f);
        ExpectXY(v.Data()[7], start, -4.0f);
    }
}

TEST_F(LineJoinTest, FinishMeshReportsADestroyedMeshAndStopsTheDraw)
{
    SetUpCameras();
    Ref<LineObject> line = Line2D("Meshless", Row2(3));
    // The line still holds its reference; only the engine object behind it is gone. FinishMesh has
    // to notice that, name the line in the report and return false.
    OrvexEngine::Object::DestroyImmediate(line->mesh.Get());
    LogCapture capture;
    capture.Expect((std::string(line_kit::kErrNoMeshStart) + "Meshless" + line_kit::kErrNoMeshEnd).c_str());
    EXPECT_FALSE(line->FinishMesh(false));
    EXPECT_TRUE(LineObject::errorRaised);
}
