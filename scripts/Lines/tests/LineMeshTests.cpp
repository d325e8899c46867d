// The line mesh: index arrays of quads and fill joins, the vertex limit, end
// caps in a second sub-mesh, colours, widths, thin mode and tangents.

#include "scripts/Lines/tests/LineTestSupport.h"

#include "managed/OrvexEngine/Renderer.h"
#include "scripts/Lines/LineConstants.h"

#include <string>
#include <vector>

using namespace line_test;
using zembla::Ref;
using zembla::String;

namespace
{
using LineMeshTest = LineKitTest;

// Copies the managed index array into a std::vector, so a test can compare the whole list with a
// literal in one expectation. Sub-mesh 0 holds the quads and fill joins, sub-mesh 1 the end caps.
std::vector<int32_t> Indices(LineObject& line, int32_t subMesh)
{
    Ref<zembla::Array<int32_t>> indices = line.mesh->GetIndices(subMesh);
    return std::vector<int32_t>(indices->begin(), indices->end());
}

// The count must not exceed the size of the list, because stepping back past its beginning is
// undefined. The caller asserts the size first for this reason.
std::vector<int32_t> Tail(const std::vector<int32_t>& all, size_t count)
{
    return std::vector<int32_t>(all.end() - static_cast<std::ptrdiff_t>(count), all.end());
}

// Registers a cap under the name and gives it to the line (no caps yet).
void GiveCap(LineObject& line, const char* name, EndCapKind recordKind, EndCapKind lineKind)
{
    // The record goes into a table shared by all lines, while capName and capKind belong to this
    // one line. No geometry is built here; the cap quads appear only when the test calls
    // AttachCapQuads afterwards.
    Ref<line_kit::EndCapRecord> record = zembla::New<line_kit::EndCapRecord>();
    record->kind = static_cast<int32_t>(recordKind);
    record->material = line.material;
    record->frontLengthRatio = 1.0f;
    record->backLengthRatio = 1.0f;
    LineObject::endCaps->set_Item(String::FromUtf8(name), record);
    line.capName = String::FromUtf8(name);
    line.capKind = static_cast<int32_t>(lineKind);
}

// Each channel is 0 or 1, so the conversion to bytes gives exactly 0 or 255 and the comparisons
// need no tolerance.
const Color kColors[4] = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1), Color(1, 1, 0, 1)};

Color32 C32(Color color)
{
    return Color32::op_Implicit(color);
}
} // namespace

TEST_F(LineMeshTest, GapFillOnThreePointsAddsOneJoinAfterTheQuads)
{
    // Three points make two segments of four vertices, hence 8. The indices are 2 * 6 for the
    // quads plus 6 for the single join, hence 18. The join comes last and ties vertices 2 and 3,
    // the end of the first quad, to 4 and 5, the start of the second.
    Ref<LineObject> line = Line2D("Filled", Row2(3), LineKind::Strip, LineJoin::GapFill);
    EXPECT_EQ(line->vertexCount, 8);
    EXPECT_EQ(line->triangleIndexCount, 18);
    EXPECT_EQ(Indices(*line, 0),
              (std::vector<int32_t>{0, 2, 1, 2, 3, 1, 4, 6, 5, 6, 7, 5, 2, 4, 5, 3, 4, 5}));
}

TEST_F(LineMeshTest, ClosedGapFillLineJoinsItsLastQuadToItsFirst)
{
    // The last point repeats the first, which makes the line closed. Three segments then get three
    // joins instead of two: 3 * 6 + 3 * 6 = 36 indices.
    Ref<LineObject> line =
        Line2D("Loop", Points2({Vector2(0, 0), Vector2(10, 0), Vector2(10, 10), Vector2(0, 0)}),
               LineKind::Strip, LineJoin::GapFill);
    EXPECT_EQ(line->vertexCount, 12);
    EXPECT_EQ(line->triangleIndexCount, 36);
    const std::vector<int32_t> indices = Indices(*line, 0);
    ASSERT_EQ(indices.size(), 36u);
    // The closing join takes the end of the last quad, vertices 10 and 11, and wraps round to
    // vertices 0 and 1 instead of going on to 12 and 13, which don't exist.
    EXPECT_EQ(Tail(indices, 6), (std::vector<int32_t>{10, 0, 11, 10, 1, 11}));
}

TEST_F(LineMeshTest, SixteenThousandThreeHundredEightyThreeSegmentsFitButNotWithCaps)
{
    // 16384 points give 16383 segments and 16383 * 4 = 65532 vertices, the longest strip that
    // fits: one more segment would need 65536. The eight cap vertices would make 65540, so the
    // caps are refused although the line itself is accepted.
    Ref<LineObject> fits = Line2D("Long", Row2(16384));
    EXPECT_FALSE(LineObject::errorRaised);
    EXPECT_EQ(fits->vertexCount, 65532);
    EXPECT_EQ(fits->mesh->get_vertices()->Length(), 65532);

    {
        LogCapture capture;
        capture.Expect((std::string(line_kit::kErrCapsTooManyVertices) + "Long").c_str());
        GiveCap(*fits, "Round", EndCapKind::AtBothEnds, EndCapKind::AtBothEnds);
        fits->AttachCapQuads();
    }
    // The refusal has to come before any array is resized, so that the line can still be drawn
    // without caps.
    EXPECT_EQ(fits->vertices->Length(), 65532) << "nothing changes";
    EXPECT_EQ(fits->mesh->GetIndices(0)->Length(), 6 * 16383);

    // The flag is shared by all lines and stays set until it is cleared. Without this reset the
    // check below could pass on an error left by the caps.
    LineObject::errorRaised = false;
    LogCapture capture;
    capture.Expect((std::string(line_kit::kErrTooManyVertices) + "TooLong").c_str());
    // This refusal comes later than the one for too few points: the game object and the mesh
    // already exist, but the vertex array is still null. Code that handles such a line can't take
    // a live mesh as proof that the arrays are there.
    Ref<LineObject> refused = Line2D("TooLong", Row2(16385));
    EXPECT_TRUE(LineObject::errorRaised);
    ASSERT_FALSE(refused->mesh.IsNull()) << "the objects exist";
    EXPECT_FALSE(refused->lineGameObject.IsNull());
    EXPECT_TRUE(refused->vertices.IsNull());
    EXPECT_EQ(refused->mesh->get_vertices()->Length(), 0) << "the mesh stays empty";
}

TEST_F(LineMeshTest, ApplyColorsGivesEachSegmentItsColourOrBlendsFromThePreviousOne)
{
    for (const bool interpolate : {false, true})
    {
        Ref<LineObject> line = Line3D("Coloured", Row3(5));
        line->interpolateColors = interpolate;
        line->ApplyColors(Colors({kColors[0], kColors[1], kColors[2], kColors[3]}));
        zembla::Array<Color32>& colors = *line->vertexColors;
        // Segment 0 has no segment before it to blend from, so its four vertices take its own
        // colour in both modes.
        for (int32_t v = 0; v < 4; ++v)
            EXPECT_TRUE(SameColor32(colors.Data()[v], C32(kColors[0]))) << "segment 0 is uniform";
        // Segment 3 owns vertices 12 to 15. The first two lie at its start and take the colour of
        // segment 2 when blending; the last two lie at its end and keep the colour of segment 3
        // either way.
        const Color32 segment3Start = C32(interpolate ? kColors[2] : kColors[3]);
        EXPECT_TRUE(SameColor32(colors.Data()[12], segment3Start)) << interpolate;
        EXPECT_TRUE(SameColor32(colors.Data()[13], segment3Start)) << interpolate;
        EXPECT_TRUE(SameColor32(colors.Data()[14], C32(kColors[3])));
        EXPECT_TRUE(SameColor32(colors.Data()[15], C32(kColors[3])));
        EXPECT_TRUE(SameColor32(line->mesh->get_colors32()->Data()[12], segment3Start)) << "uploaded";
    }
}

TEST_F(LineMeshTest, ApplyColorRangeOfOneSegmentWritesItsFourVerticesOnly)
{
    Ref<LineObject> line = Line3D("Ranged", Row3(5));
    // The range counts segments and includes both ends, so 2 to 2 is one segment and covers
    // vertices 2 * 4 = 8 to 11.
    line->ApplyColorRange(2, 2, kColors[0]);
    for (int32_t v = 0; v < 16; ++v)
    {
        const bool written = v >= 8 && v <= 11;
        EXPECT_TRUE(SameColor32(line->vertexColors->Data()[v],
                                written ? C32(kColors[0]) : Color32(255, 255, 255, 255)))
            << v;
    }
}

TEST_F(LineMeshTest, ArraysOfTheWrongLengthOrNoArrayReportAndChangeNothing)
{
    Ref<LineObject> line = Line3D("Strict", Row3(5));
    struct Case
    {
        const char* message;
        void (*call)(LineObject&);
    };
    // Five points make four segments. Three colours are one too few, and five widths match the
    // points but not the segments, which is the easier mistake to make. Lambdas without captures
    // convert to the plain function pointer in Case.
    const Case cases[] = {
        {"ApplyColors: the array needs one entry per segment (points - 1) of the line Strict",
         [](LineObject& l) { l.ApplyColors(Colors(3, Color::get_red())); }},
        {"ApplyWidths: the array needs one entry per segment (points - 1) of the line Strict",
         [](LineObject& l) { l.ApplyWidths(zembla::Array<float>::New(5)); }},
        {line_kit::kErrNullColors, [](LineObject& l) { l.ApplyColors(nullptr); }},
        {line_kit::kErrNullWidths, [](LineObject& l) { l.ApplyWidths(nullptr); }},
    };
    for (const Case& c : cases)
    {
        LineObject::errorRaised = false;
        {
            LogCapture capture;
            capture.Expect(c.message);
            c.call(*line);
        }
        EXPECT_TRUE(LineObject::errorRaised) << c.message;
        // A line with one width for all its segments stores a single entry, so a length of 1 shows
        // that the rejected widths didn't replace it.
        EXPECT_EQ(line->halfWidths->Length(), 1);
        EXPECT_TRUE(SameColor32(line->vertexColors->Data()[0], Color32(255, 255, 255, 255)));
    }
}

TEST_F(LineMeshTest, ApplyWidthsOnAThinLineRebuildsItAsQuadsAndKeepsItsColours)
{
    // The switch has to be on before the line is built, as the build picks thin mode from it and
    // the width of 1.
    LineObject::thinWhenWidthOne = true;
    Ref<LineObject> line =
        Line3D("Thin", Row3(3), Colors({kColors[0], kColors[1]}), LineKind::Strip, LineJoin::Unjoined, 1.0f);
    ASSERT_TRUE(line->thinLines);
    ASSERT_EQ(line->vertexCount, 4);

    Ref<zembla::Array<float>> widths = zembla::Array<float>::New(2);
    (*widths)[0] = 4.0f;
    (*widths)[1] = 6.0f;
    // Thin segments have two vertices and no room for a width, so separate widths force a rebuild
    // with four vertices each. The stored values are halves: 4 and 6 become 2 and 3.
    line->ApplyWidths(widths);
    EXPECT_FALSE(line->thinLines);
    EXPECT_EQ(line->vertexCount, 8);
    EXPECT_EQ(line->mesh->GetIndices(0)->Length(), 12);
    EXPECT_EQ((*line->halfWidths)[0], 2.0f);
    EXPECT_EQ((*line->halfWidths)[1], 3.0f);
    for (int32_t v = 0; v < 8; ++v)
        EXPECT_TRUE(SameColor32(line->vertexColors->Data()[v], C32(kColors[v / 4]))) << v;

    // Going back to thin mode halves the vertices again, so the colour of vertex v is now found at
    // v / 2 instead of v / 4.
    line->SwitchThinLines(true);
    EXPECT_EQ(line->vertexCount, 4);
    for (int32_t v = 0; v < 4; ++v)
        EXPECT_TRUE(SameColor32(line->vertexColors->Data()[v], C32(kColors[v / 2]))) << v;
}

TEST_F(LineMeshTest, PointsObjectsKeepOneColourPerPointThroughThinModeSwitches)
{
    // A points object draws one quad per point, so three points take three colours, where a strip
    // of three points would take two.
    Ref<LineObject> dots = Line2D("Dots", Row2(3), LineKind::Strip, LineJoin::Unjoined, 4.0f, true,
                                  Colors({kColors[0], kColors[1], kColors[2]}));
    // In thin mode each point shrinks to one vertex and one index. The colours must survive in
    // that form, because the switch back spreads each of them over four vertices again.
    dots->SwitchThinLines(true);
    ASSERT_EQ(dots->vertexCount, 3);
    EXPECT_EQ(dots->mesh->GetIndices(0)->Length(), 3);
    for (int32_t p = 0; p < 3; ++p)
        EXPECT_TRUE(SameColor32(dots->vertexColors->Data()[p], C32(kColors[p]))) << p;
    dots->SwitchThinLines(false);
    ASSERT_EQ(dots->vertexCount, 12);
    for (int32_t v = 0; v < 12; ++v)
        EXPECT_TRUE(SameColor32(dots->vertexColors->Data()[v], C32(kColors[v / 4]))) << v;
}

TEST_F(LineMeshTest, CapsAddEightVerticesAndASecondSubMeshAndGoAgainWhenDetached)
{
    Ref<LineObject> line =
        Line3D("Capped", Row3(3), Colors({kColors[0], kColors[1]}), LineKind::Strip, LineJoin::Unjoined);
    GiveCap(*line, "Arrow", EndCapKind::AtBothEndsMirrored, EndCapKind::AtBothEnds);
    line->AttachCapQuads();
    ASSERT_EQ(line->vertices->Length(), 16);
    EXPECT_EQ(line->uvs->Length(), 16);
    // The cap vertices follow the line's own eight: 8 to 11 for the front and 12 to 15 for the
    // back. The back indices are the front ones plus 4.
    EXPECT_EQ(Indices(*line, 1), (std::vector<int32_t>{10, 9, 8, 10, 11, 9, 14, 13, 12, 14, 15, 13}));
    EXPECT_EQ(Indices(*line, 0).size(), 12u);
    for (int32_t k = 0; k < 4; ++k)
    {
        // The front cap takes the colour of the first segment and the back cap that of the last.
        EXPECT_TRUE(SameColor32(line->vertexColors->Data()[8 + k], C32(kColors[0])));
        EXPECT_TRUE(SameColor32(line->vertexColors->Data()[12 + k], C32(kColors[1])));
    }
    EXPECT_EQ(line->uvs->Data()[8].y, 0.25f);
    EXPECT_EQ(line->uvs->Data()[12].x, 1.0f) << "the mirrored back cap";
    OrvexEngine::Renderer* renderer = line->lineGameObject->GetComponent<OrvexEngine::Renderer>();
    // The second sub-mesh is drawn with a second material, so the list grows with the caps and
    // must shrink again when they are detached.
    EXPECT_EQ(renderer->get_sharedMaterials()->Length(), 2);

    // Colour changes reach the caps.
    line->ApplyColors(Colors({kColors[2], kColors[3]}));
    EXPECT_TRUE(SameColor32(line->vertexColors->Data()[8], C32(kColors[2])));
    EXPECT_TRUE(SameColor32(line->vertexColors->Data()[15], C32(kColors[3])));

    line->DetachCapQuads();
    EXPECT_EQ(line->vertices->Length(), 8);
    EXPECT_EQ(line->mesh->get_vertices()->Length(), 8);
    EXPECT_EQ(renderer->get_sharedMaterials()->Length(), 1);
}

TEST_F(LineMeshTest, TangentsFollowTheTextureAlongTheSegment)
{
    // The corners are set by hand to a flat quad 10 long and 2 wide along x, so the expected
    // tangent is known without a camera.
    Ref<LineObject> line = Line3D("Tangent", Row3(2));
    (*line->vertices)[0] = Vector3(0, 1, 0);
    (*line->vertices)[1] = Vector3(0, -1, 0);
    (*line->vertices)[2] = Vector3(10, 1, 0);
    (*line->vertices)[3] = Vector3(10, -1, 0);
    line->mesh->set_vertices(line->vertices);
    line->ComputeTangents();
    EXPECT_TRUE(line->wantNormals) << "normals are recalculated first";
    Ref<zembla::Array<OrvexEngine::Vector4>> tangents = line->mesh->get_tangents();
    ASSERT_EQ(tangents->Length(), 4);
    for (const OrvexEngine::Vector4& tangent : *tangents)
    {
        EXPECT_NEAR(tangent.x, 1.0f, 1e-5f);
        EXPECT_NEAR(tangent.y, 0.0f, 1e-5f);
        // The w of a tangent holds only the handedness, 1 or -1, and the test accepts either.
        EXPECT_EQ(std::abs(tangent.w), 1.0f);
    }
}
