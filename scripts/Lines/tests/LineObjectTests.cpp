// Building lines: the common build's checks, the arrays it makes, colour
// counts, thin mode, and the small property operations.

#include "scripts/Lines/tests/LineTestSupport.h"

#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "scripts/Lines/LineConstants.h"

#include <string>

using namespace line_test;

using zembla::Ref;
using zembla::String;

namespace
{
using LineObjectTest = LineKitTest;

// Null becomes an empty string, so a missing name fails the comparison instead of crashing the
// test.
std::string Utf8(zembla::String* text)
{
    return text == nullptr ? std::string() : text->ToUtf8();
}
} // namespace

TEST_F(LineObjectTest, StripOfTwoPointsGetsOneWhiteColourFourVerticesAndSixIndices)
{
    // Two points make one segment: four corners and two triangles of three indices.
    Ref<LineObject> line = Line3D("Two", Points3({Vector3(0, 0, 5), Vector3(1, 0, 5)}));
    EXPECT_EQ(line->vertexCount, 4);
    EXPECT_EQ(line->vertices->Length(), 4);
    EXPECT_EQ(line->uvs->Length(), 4);
    EXPECT_EQ(line->projectedCorners->Length(), 4);
    EXPECT_EQ(line->triangleIndexCount, 6);
    EXPECT_EQ(line->mesh->get_triangles()->Length(), 6);
    for (const Color32& color : *line->vertexColors)
        EXPECT_TRUE(SameColor32(color, Color32(255, 255, 255, 255)));
    EXPECT_EQ(Utf8(line->lineGameObject->get_name()), "Line Two");
    EXPECT_EQ(Utf8(line->mesh->get_name()), "Two");
    EXPECT_EQ(line->lineGameObject->get_layer(), 31);
    // The filter must show the very mesh object the line holds, not a copy, or later changes
    // through line->mesh would not be seen.
    EXPECT_EQ(line->meshFilter->get_sharedMesh().Get(), line->mesh.Get());
    EXPECT_TRUE(line->visible);
    // The line's own layer field stays at -1 until SetLayer is called, even though the game object
    // has already been put on layer 31.
    EXPECT_EQ(line->layer, -1);
    EXPECT_EQ(line->capKind, static_cast<int32_t>(EndCapKind::NoCaps));
    EXPECT_EQ(line->joinMode, static_cast<int32_t>(LineJoin::Unjoined));
    // The range ends are indices of points and inclusive, so a line of two points ends at 1.
    EXPECT_EQ(line->visibleTo, 1);
    EXPECT_EQ(line->updateTo, 1);
    EXPECT_EQ(line->joinDistanceSq, 64.0f);
    EXPECT_EQ((*line->halfWidths)[0], 2.0f);
    EXPECT_TRUE(LineObject::anyLineBuilt);
    EXPECT_FALSE(line->material.IsNull()) << "the default material";
    EXPECT_EQ(line->material.Get(), LineObject::defaultMaterial.Get());
}

// A build that carries no line shader gives lines without a material the
// kit's text alone, which draws nothing: that is said once, naming the first
// such line, and the material is kept for the lines after it.
TEST_F(LineObjectTest, WithoutTheCarriedShaderTheFirstLineWithoutAMaterialSaysItCannotDraw)
{
    // The default material is shared and outlives the line that first needed it. It is cleared so
    // that the first line here has to make it again and run into the absent shader.
    ClearDefaultMaterial();
    Ref<LineObject> first;
    {
        LogCapture capture;
        capture.Expect("LineObject: the line First has no material, and the build carries no shader "
                       "Lines/VertexColors to draw it with");
        first = Line3D("First", Points3({Vector3(0, 0, 5), Vector3(1, 0, 5)}));
        // The second line finds the default material already made, so one message is expected for
        // two lines.
        Ref<LineObject> second = Line3D("Second", Points3({Vector3(0, 1, 5), Vector3(1, 1, 5)}));
        EXPECT_EQ(first->material.Get(), second->material.Get());
    }
    ASSERT_FALSE(first->material.IsNull());
    EXPECT_EQ(first->material.Get(), LineObject::defaultMaterial.Get());
    EXPECT_FALSE(LineObject::errorRaised) << "lines with materials of their own still draw";
}

TEST_F(LineObjectTest, RefusedBuildsReportOneErrorAndCreateNothing)
{
    struct Case
    {
        const char* name;
        ArrayRef<Vector3> points;
        LineKind kind;
        LineJoin join;
        const char* message;
    };
    // Each row breaks one rule. Five points can't be paired into separate segments, one point
    // makes no segment, and a fill join needs neighbouring segments that share a point, which
    // separate segments don't have.
    const Case cases[] = {
        {"OddSegments", Row3(5), LineKind::Segments, LineJoin::Unjoined, line_kit::kErrOddSegmentPoints},
        {"Single", Row3(1), LineKind::Strip, LineJoin::Unjoined, line_kit::kErrTooFewPoints},
        {"FilledSegments", Row3(4), LineKind::Segments, LineJoin::GapFill, line_kit::kErrFillJoinOnSegments},
    };
    for (const Case& c : cases)
    {
        LineObject::errorRaised = false;
        Ref<LineObject> line;
        {
            LogCapture capture;
            capture.Expect((std::string(c.message) + c.name).c_str());
            line = Line3D(c.name, c.points, Colors(2), c.kind, c.join);
        }
        EXPECT_TRUE(LineObject::errorRaised) << c.name;
        // A refused build still returns a LineObject, so the caller has to look at its game object
        // or at the error flag and not at the reference.
        EXPECT_TRUE(line->lineGameObject.IsNull()) << c.name;
        EXPECT_TRUE(line->mesh.IsNull()) << c.name;
        // The search by name would also find an object that was created and then dropped without
        // being stored in the line.
        EXPECT_EQ(OrvexEngine::GameObject::Find(String::FromUtf8(std::string("Line ") + c.name).Get()),
                  nullptr)
            << c.name;
    }

    // The application's constructor refuses a single point in the same way,
    // and no point array at all with the runtime's null-reference error.
    LineObject::errorRaised = false;
    LogCapture capture;
    capture.Expect(line_kit::kErrTooFewPoints);
    Ref<LineObject> single = Line3D("Alone", Row3(1));
    EXPECT_TRUE(single->lineGameObject.IsNull());
    // A null array is not treated as a refused build. The call raises an exception, so no line
    // comes back to look at, and the helper hands over the exception's type name for the check.
    const auto [exception, message] =
        OrvexEngine::testing::RaisedException([&] { Line3D("Nothing", nullptr); });
    EXPECT_EQ(exception, "System.NullReferenceException");
}

TEST_F(LineObjectTest, PointsObjectOfOnePointIsAccepted)
{
    // Each point of a points object is a quad of its own, so one is enough, where a strip needs
    // two.
    Ref<LineObject> dot =
        Line2D("Dot", Points2({Vector2(5, 5)}), LineKind::Strip, LineJoin::Unjoined, 4.0f, true);
    EXPECT_FALSE(LineObject::errorRaised);
    EXPECT_EQ(dot->vertexCount, 4);
    EXPECT_EQ(dot->triangleIndexCount, 6);
    EXPECT_TRUE(dot->projectedCorners.IsNull()) << "screen-space objects project nothing";
}

TEST_F(LineObjectTest, WidthOneIsThinOnlyWhenItsSwitchIsOn)
{
    // With the switch off, a width of 1 still gives quads: two segments of four vertices.
    Ref<LineObject> quads = Line3D("Quads", Row3(3), LineKind::Strip, 1.0f);
    EXPECT_FALSE(quads->thinLines);
    EXPECT_EQ(quads->vertexCount, 8);

    LineObject::thinWhenWidthOne = true;
    // With the switch on, the same three points give two vertices and two indices per segment,
    // hence 4 and 4.
    Ref<LineObject> thin = Line3D("Thin", Row3(3), LineKind::Strip, 1.0f);
    EXPECT_TRUE(thin->thinLines);
    EXPECT_EQ(thin->vertexCount, 4);
    EXPECT_EQ(thin->mesh->GetIndices(0)->Length(), 4);
    Ref<LineObject> points = Line2D("Dots", Row2(3), LineKind::Strip, LineJoin::Unjoined, 1.0f, true);
    EXPECT_FALSE(points->thinLines) << "points objects have a switch of their own";
}

TEST_F(LineObjectTest, ColourCountThatDoesNotFitWarnsAndLeavesEverySegmentWhite)
{
    LogCapture capture;
    capture.Expect(line_kit::kWarnColourCount);
    // Five points have four segments, so three colours don't fit. The build goes on in white,
    // unlike ApplyColors on a finished line, which treats a wrong length as an error. The colours
    // passed are red, so even a partial use of them would show.
    Ref<LineObject> line =
        Line3D("Warned", Row3(5), Colors(3, Color::get_red()), LineKind::Strip, LineJoin::Unjoined);
    EXPECT_FALSE(LineObject::errorRaised) << "a warning only";
    ASSERT_EQ(line->vertexColors->Length(), 16);
    for (const Color32& color : *line->vertexColors)
        EXPECT_TRUE(SameColor32(color, Color32(255, 255, 255, 255)));
}

TEST_F(LineObjectTest, ColourChannelsAboveOneStore255AndBelowZeroStore0)
{
    Ref<LineObject> line = Line3D("Clamped", Row3(2));
    // The channels are clamped first and then cut down to whole bytes: 0.5 * 255 = 127.5 is stored
    // as 127, not rounded to 128.
    line->ApplyColor(Color(1.5f, -0.5f, 0.5f, 1.0f));
    for (const Color32& color : *line->vertexColors)
        EXPECT_TRUE(SameColor32(color, Color32(255, 0, 127, 255)));
    EXPECT_TRUE(SameColor32(line->mesh->get_colors32()->Data()[3], Color32(255, 0, 127, 255)));
}

TEST_F(LineObjectTest, RangeSettersCoverWholeSegmentsAndClampToThePoints)
{
    // Six points form the pairs 0-1, 2-3 and 4-5, so a range must start on an even index and end
    // on an odd one.
    Ref<LineObject> segments = Line3D("Pairs", Row3(6), LineKind::Segments);
    Ref<LineObject> strip = Line3D("Ten", Row3(10));
    struct Case
    {
        LineObject* line;
        void (LineObject::*setter)(int32_t);
        int32_t LineObject::*field;
        int32_t given;
        int32_t stored;
    };
    // A start inside a pair moves up to the next pair, 3 to 4, and an end on the first point of a
    // pair moves up to include its partner, 4 to 5. An even start such as 2 stays. On the strip of
    // ten points values are only clamped to 0 to 9, so 20 becomes 9 and -2 becomes 0.
    const Case cases[] = {
        {segments.Get(), &LineObject::SetVisibleFrom, &LineObject::visibleFrom, 3, 4},
        {segments.Get(), &LineObject::SetVisibleTo, &LineObject::visibleTo, 4, 5},
        {segments.Get(), &LineObject::SetUpdateFrom, &LineObject::updateFrom, 1, 2},
        {segments.Get(), &LineObject::SetUpdateTo, &LineObject::updateTo, 2, 3},
        {segments.Get(), &LineObject::SetVisibleFrom, &LineObject::visibleFrom, 2, 2},
        {strip.Get(), &LineObject::SetVisibleTo, &LineObject::visibleTo, 20, 9},
        {strip.Get(), &LineObject::SetVisibleFrom, &LineObject::visibleFrom, -2, 0},
        {strip.Get(), &LineObject::SetUpdateFrom, &LineObject::updateFrom, 3, 3},
        {strip.Get(), &LineObject::SetUpdateTo, &LineObject::updateTo, 11, 9},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(c.line, nullptr);
        (c.line->*c.setter)(c.given);
        EXPECT_EQ(c.line->*c.field, c.stored) << c.given;
    }
}

TEST_F(LineObjectTest, SetLayerClampsToTheThirtyTwoLayers)
{
    Ref<LineObject> line = Line3D("Layered", Row3(2));
    // Layers run from 0 to 31. The clamped value must reach both the line's field and the game
    // object, or the two would disagree.
    for (const auto& [given, stored] : {std::pair{40, 31}, std::pair{-5, 0}, std::pair{12, 12}})
    {
        line->SetLayer(given);
        EXPECT_EQ(line->get_layer(), stored);
        EXPECT_EQ(line->lineGameObject->get_layer(), stored);
    }
}

TEST_F(LineObjectTest, RenameNamesTheObjectWithThePrefixAndTheMeshPlainAndSkipsDeadObjects)
{
    Ref<LineObject> line = Line3D("Before", Row3(2));
    line->Rename(String::FromUtf8("After"));
    EXPECT_EQ(Utf8(line->get_name().Get()), "After");
    EXPECT_EQ(Utf8(line->lineGameObject->get_name()), "Line After");
    EXPECT_EQ(Utf8(line->mesh->get_name()), "After");
    line->SetVisible(false);
    EXPECT_FALSE(line->get_visible());

    // The game object is destroyed without the line being told. The setters that follow must
    // notice this themselves, while Rename still has to store the new name.
    OrvexEngine::Object::DestroyImmediate(line->lineGameObject.Get());
    line->Rename(String::FromUtf8("Gone"));
    line->SetVisible(true);
    line->SetLayer(3);
    EXPECT_EQ(Utf8(line->get_name().Get()), "Gone");
    EXPECT_FALSE(LineObject::errorRaised) << "dead objects are skipped silently";

    LogCapture capture;
    // Asking for the object, unlike the setters, does report that it is gone. The message carries
    // the name given after the destruction.
    capture.Expect((std::string(line_kit::kErrNoGameObject) + "Gone").c_str());
    EXPECT_TRUE(line->GetLineGameObject().IsNull());
    EXPECT_TRUE(LineObject::errorRaised);
}

TEST_F(LineObjectTest, CheckPointCountReportsAPointArrayOfAnotherLength)
{
    Ref<LineObject> line = Line3D("Shrunk", Row3(4));
    EXPECT_EQ(line->CheckPointCount(), 4);
    // The array is replaced directly, so the line still holds the count of 4 from its build.
    line->points3D = Row3(3);
    LogCapture capture;
    capture.Expect((std::string(line_kit::kErrPointCount) + "Shrunk").c_str());
    // On a mismatch the result is 0, not the new length of 3, so a caller that loops up to it
    // touches no point.
    EXPECT_EQ(line->CheckPointCount(), 0);
    EXPECT_TRUE(LineObject::errorRaised);
}
