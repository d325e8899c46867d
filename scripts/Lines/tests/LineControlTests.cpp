// The brightness control and the three visibility controls as components on
// the player loop: registration, the periodic distance check, the show, hide
// and removal messages, and the shared bounds meshes.

#include "scripts/Lines/tests/LineTestSupport.h"

#include "managed/OrvexEngine/Mesh.h"
#include "managed/OrvexEngine/Renderer.h"
#include "scripts/Lines/BrightnessControl.h"
#include "scripts/Lines/LineConstants.h"
#include "scripts/Lines/LineManager.h"
#include "scripts/Lines/LineRegistry.h"
#include "scripts/Lines/VisibilityControls.h"

using namespace line_test;
using line_kit::BrightnessControl;
using line_kit::LineRegistry;
using line_kit::VisibilityControl;
using line_kit::VisibilityControlAlways;
using line_kit::VisibilityControlStatic;
using EngineObject = OrvexEngine::Object;
using zembla::Ref;

namespace
{
using BrightnessControlTest = LineKitTest;
using VisibilityControlTest = LineKitTest;

// Reads only the first vertex, so a test that cares about the whole line has to look at a later
// vertex as well.
Color32 FirstColor(LineObject* line)
{
    return (*line->vertexColors)[0];
}

// The blended colour has the factor in all four channels, alpha included. Going through the
// engine's own conversion compares bytes with bytes: 0.4 becomes 102 in each channel.
Color32 Expected(float f)
{
    return Color32::op_Implicit(Color(f, f, f, f));
}

Vector3 Vertex(LineObject* line, int32_t i)
{
    return (*line->vertices)[i];
}
} // namespace

// The factor falls linearly with the squared distance, from 1 at 250 to 0 at 500, and the step is
// the factor times 32, cut to an integer. Distance 20 gives (500 - 400) / 250 = 0.4 and 12.8, so
// step 12. Distance 15 (225) and distance 30 (900) lie outside the range and are clamped to 1 and
// 0.
TEST_F(BrightnessControlTest, TheDistanceFromThe3DCameraSetsTheStepAndTheBlendedColour)
{
    SetUpCameras();
    struct Case
    {
        float distance;
        float factor;
        int32_t step;
    };
    // Runs on across the cases, because no control is removed and each Setup takes the next free
    // entry.
    int32_t index = 0;
    for (const Case c : {Case{20.0f, 0.4f, 12}, Case{15.0f, 1.0f, 32}, Case{30.0f, 0.0f, 0}})
    {
        OrvexEngine::GameObject* object = World().NewObject("Star");
        object->get_transform()->set_position(Vector3(0.0f, 0.0f, c.distance));
        Ref<LineObject> line = Line3D("Dimmed", Row3(3));
        BrightnessControl* control = object->AddComponent<BrightnessControl>();
        // No frame runs between this call and the checks, so Setup itself has to register the
        // control, work out the step and colour the line.
        control->Setup(line, false);
        EXPECT_EQ(control->get_entryIndex()->value, index);
        EXPECT_EQ(LineRegistry::brightnessSteps->get_Item(index), c.step) << c.distance;
        EXPECT_TRUE(SameColor32(FirstColor(line.Get()), Expected(c.factor))) << c.distance;
        // Three points make two segments of four vertices each, so index 7 is the last vertex of
        // the line.
        EXPECT_TRUE(SameColor32((*line->vertexColors)[7], Expected(c.factor))) << "every segment";
        ++index;
    }
    EXPECT_EQ(LineRegistry::brightnessCount, 3);
}

TEST_F(BrightnessControlTest, APeriodicCheckRecoloursShownLinesOnlyAndShowingRecoloursAtOnce)
{
    SetUpCameras();
    OrvexEngine::GameObject* object = World().NewObject("Star");
    object->get_transform()->set_position(Vector3(0.0f, 0.0f, 15.0f));
    Ref<LineObject> line = Line3D("Dimmed", Row3(2));
    BrightnessControl* control = object->AddComponent<BrightnessControl>();
    control->Setup(line, true);
    ASSERT_TRUE(SameColor32(FirstColor(line.Get()), Expected(1.0f)));

    object->get_transform()->set_position(Vector3(0.0f, 0.0f, 30.0f));
    // Nothing calls the control here. The move from 15 to 30 is noticed only because enough time
    // passes for the repeating check to run.
    World().StepSeconds(0.3);
    EXPECT_TRUE(SameColor32(FirstColor(line.Get()), Expected(0.0f))) << "the repeating check";

    control->OnBecameInvisible();
    EXPECT_FALSE(line->get_visible()) << "the control manages the line's visibility";
    object->get_transform()->set_position(Vector3(0.0f, 0.0f, 20.0f));
    // Longer than the 0.3 seconds that were enough above, so it is the hidden state and not the
    // timing that leaves the colour alone, although distance 20 would give 0.4.
    World().StepSeconds(0.5);
    EXPECT_TRUE(SameColor32(FirstColor(line.Get()), Expected(0.0f))) << "a hidden line keeps its colour";

    // Same step as the check would find: recoloured all the same.
    (*line->vertexColors)[0] = Color32(1, 2, 3, 4);
    // Step 12 is what distance 20 yields, so a comparison of steps would find nothing to do. The
    // odd colour written just before shows whether the line is really repainted.
    LineRegistry::SetBrightnessStep(0, 12);
    control->OnBecameVisible();
    EXPECT_TRUE(line->get_visible());
    EXPECT_TRUE(SameColor32(FirstColor(line.Get()), Expected(0.4f)));
}

TEST_F(BrightnessControlTest, RemovingTheFirstControlRenumbersTheSecondAndTheHandlerRunsOnce)
{
    SetUpCameras();
    OrvexEngine::GameObject* first = World().NewObject("First");
    OrvexEngine::GameObject* second = World().NewObject("Second");
    Ref<LineObject> firstLine = Line3D("First", Row3(2));
    Ref<LineObject> secondLine = Line3D("Second", Row3(2));
    BrightnessControl* a = first->AddComponent<BrightnessControl>();
    BrightnessControl* b = second->AddComponent<BrightnessControl>();
    a->Setup(firstLine, true);
    b->Setup(secondLine, false);
    ASSERT_EQ(b->get_entryIndex()->value, 1);

    a->OnDestroy();
    // The second call must do nothing. Entry 0 now belongs to the other control, and removing by
    // the old index again would take that one out.
    a->OnDestroy();
    EXPECT_EQ(LineRegistry::brightnessCount, 1);
    // The registry writes the new number into the index object that the control holds, so the
    // control need not be told that it moved from 1 to 0.
    EXPECT_EQ(b->get_entryIndex()->value, 0);
    EXPECT_EQ(LineRegistry::brightnessLines->get_Item(0).Get(), secondLine.Get());
    // The line's objects are checked after a frame, which gives a deferred destruction time to
    // happen.
    World().Step();
    EXPECT_FALSE(EngineObject::op_Implicit(firstLine->lineGameObject.Get())) << "its line went with it";
    EXPECT_TRUE(EngineObject::op_Implicit(secondLine->lineGameObject.Get()));

    // The engine's own destruction runs the handler of the second control.
    EngineObject::DestroyImmediate(b);
    EXPECT_EQ(LineRegistry::brightnessCount, 0);
    LogCapture capture;
    // The registry is empty by now, so index 0 is out of range. That is reported and otherwise
    // ignored.
    capture.Expect(line_kit::kErrNoBrightnessEntry);
    LineRegistry::UnregisterBrightnessControl(0);
}

// The mesh is looked up by the line's name, and the first line decides its size. The second line
// reaches from -9 to 9 in x, yet the corners stay those of the first, so lines that share a name
// also share a visibility box.
TEST_F(VisibilityControlTest, TwoLinesOfOneNameShareOneBoundsMesh)
{
    Ref<LineObject> first = Line3D("Same", Points3({Vector3(0, 0, 0), Vector3(2, 4, 6)}));
    Ref<LineObject> second = Line3D("Same", Points3({Vector3(-9, 0, 0), Vector3(9, 1, 1)}));
    OrvexEngine::GameObject* a = World().NewObject("A");
    OrvexEngine::GameObject* b = World().NewObject("B");
    a->AddComponent<VisibilityControl>()->Setup(first, true);
    b->AddComponent<VisibilityControl>()->Setup(second, true);
    Ref<OrvexEngine::Mesh> mesh = a->GetComponent<OrvexEngine::MeshFilter>()->get_sharedMesh();
    ASSERT_FALSE(mesh.IsNull());
    EXPECT_EQ(b->GetComponent<OrvexEngine::MeshFilter>()->get_sharedMesh().Get(), mesh.Get());
    EXPECT_STREQ(mesh->get_name()->ToUtf8().c_str(), "Line Same Bounds");
    ArrayRef<Vector3> corners = mesh->get_vertices();
    ASSERT_EQ(corners->Length(), 8);
    // The upper four corners come first, then the lower four. Within each four the far z precedes
    // the near one, and the smaller x precedes the larger.
    const Vector3 expected[8] = {Vector3(0, 4, 6), Vector3(2, 4, 6), Vector3(0, 4, 0), Vector3(2, 4, 0),
                                 Vector3(0, 0, 6), Vector3(2, 0, 6), Vector3(0, 0, 0), Vector3(2, 0, 0)};
    for (int32_t i = 0; i < 8; ++i)
    {
        EXPECT_FLOAT_EQ((*corners)[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ((*corners)[i].y, expected[i].y) << i;
        EXPECT_FLOAT_EQ((*corners)[i].z, expected[i].z) << i;
    }
    // Without triangles the renderer draws nothing. The mesh is there for its extent, which
    // decides when the visibility messages are sent.
    EXPECT_EQ(mesh->get_triangles()->Length(), 0);
    EXPECT_NE(a->GetComponent<OrvexEngine::MeshRenderer>(), nullptr);
    EXPECT_EQ(LineRegistry::anchoredLineCount, 2);
    EXPECT_TRUE(LineObject::GetManager()->get_enabled());
}

TEST_F(VisibilityControlTest, AStaticControlOutOfViewAfterOneFrameHidesItsLineUntilShown)
{
    OrvexEngine::Camera* camera = SetUpCameras();
    LineRegistry::drawRegisteredIn3D = true;
    OrvexEngine::GameObject* object = World().NewObject("Static");
    object->get_transform()->set_position(Vector3(0.0f, 0.0f, 5.0f));
    Ref<LineObject> line = Line3D("Static", Row3(2));
    VisibilityControlStatic* control = object->AddComponent<VisibilityControlStatic>();
    control->Setup(line, true);
    // The second point's z of 10 plus the object's 5. A static line gets this shift written into
    // its points during Setup.
    EXPECT_FLOAT_EQ((*line->points3D)[1].z, 15.0f) << "moved into world space once";
    EXPECT_GT(Vertex(line.Get(), 0).y, 0.0f) << "drawn at once";
    EXPECT_TRUE(line->get_visible());

    // Nothing renders here, so the bounds renderer is never visible.
    World().Step(2);
    EXPECT_FALSE(line->get_visible());
    (*line->vertices)[0] = Vector3::get_zero();
    // Turning the camera is what makes a shown static line redraw. The first vertex was zeroed
    // just before, so a redraw would show up as a y other than zero.
    camera->get_transform()->set_eulerAngles(Vector3(0.0f, 3.0f, 0.0f));
    World().Step();
    EXPECT_EQ(Vertex(line.Get(), 0).y, 0.0f) << "a hidden line is not redrawn";

    // Called by hand in place of the engine's message, which does not come while nothing renders.
    control->OnBecameVisible();
    EXPECT_TRUE(line->get_visible());
    EXPECT_NE(Vertex(line.Get(), 0).y, 0.0f) << "redrawn when its box comes into view";

    // Moving the object later leaves the line where it was.
    object->get_transform()->set_position(Vector3(50.0f, 0.0f, 5.0f));
    // Turning the camera back forces a redraw. Only then does the drawn vertex tell whether the
    // line followed the object to x = 50.
    camera->get_transform()->set_eulerAngles(Vector3(0.0f, 0.0f, 0.0f));
    World().Step();
    EXPECT_FLOAT_EQ((*line->points3D)[1].x, 10.0f);
    // The segment is horizontal, so its first vertex lies straight above its first point on the
    // screen and the two share their x.
    EXPECT_NEAR(camera->WorldToScreenPoint(Vertex(line.Get(), 0)).x,
                camera->WorldToScreenPoint(Vector3(0.0f, 0.0f, 15.0f)).x, 1e-2f);
}

TEST_F(VisibilityControlTest, AnchoredLinesFollowTheirObjectAtTheNextFrame)
{
    SetUpCameras();
    LineRegistry::drawRegisteredIn3D = true;
    OrvexEngine::GameObject* follows = World().NewObject("Follows");
    OrvexEngine::GameObject* always = World().NewObject("Always");
    Ref<LineObject> followed = Line3D("Followed", Row3(2));
    Ref<LineObject> everyFrame = Line3D("EveryFrame", Row3(2));
    follows->AddComponent<VisibilityControl>()->Setup(followed, false);
    always->AddComponent<VisibilityControlAlways>()->Setup(everyFrame);
    EXPECT_EQ(followed->anchorTransform.Get(), follows->get_transform());
    World().Step();
    // Copies taken by value, since the next frame writes over the same vertex arrays.
    const Vector3 before[2] = {Vertex(followed.Get(), 0), Vertex(everyFrame.Get(), 0)};
    follows->get_transform()->set_position(Vector3(1.0f, 0.0f, 0.0f));
    always->get_transform()->set_position(Vector3(1.0f, 0.0f, 0.0f));
    World().Step();
    // The vertices are in world units and the camera stands still, so moving the object by 1 in x
    // moves them by 1 at the same depth.
    EXPECT_NEAR(Vertex(followed.Get(), 0).x, before[0].x + 1.0f, 1e-3f);
    EXPECT_NEAR(Vertex(everyFrame.Get(), 0).x, before[1].x + 1.0f, 1e-3f);

    // Destroying a control unregisters it and destroys its line, once.
    VisibilityControl* control = follows->GetComponent<VisibilityControl>();
    control->OnDestroy();
    // A repeated call has to be harmless: the remaining control has moved down to entry 0, the
    // number this one had.
    control->OnDestroy();
    EXPECT_EQ(LineRegistry::anchoredLineCount, 1);
    EXPECT_EQ(always->GetComponent<VisibilityControlAlways>()->get_entryIndex()->value, 0);
    World().Step();
    EXPECT_FALSE(EngineObject::op_Implicit(followed->lineGameObject.Get()));
}
