// The line manager on real components, frames run by the player loop at a
// fixed frame time; world-space drawing through the 3D camera; the line
// registry's lists, bounds and line operations.

#include "scripts/Lines/tests/LineTestSupport.h"

#include "Platform/Zembla/corlib/Reflection.h"
#include "Runtime/Player/Scene/RuntimeSceneManager.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "scripts/Lines/LineConstants.h"
#include "scripts/Lines/LineManager.h"
#include "scripts/Lines/LineRegistry.h"

#include <set>

using namespace line_test;
using line_kit::IndexRef;
using line_kit::LineManager;
using line_kit::LineRegistry;
using OrvexEngine::Camera;
using EngineObject = OrvexEngine::Object;
using zembla::Ref;

namespace
{
using LineManagerTest = LineKitTest;
using WorldDrawTest = LineKitTest;
using LineRegistryTest = LineKitTest;

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The engine's own conversion is used because a destroyed object can still be referenced.
// Comparing the pointer with null would not show the destruction.
bool Alive(EngineObject* object)
{
    return EngineObject::op_Implicit(object);
}

// Returns a copy, so a value kept by a test stays as it was when the line is drawn again.
Vector3 Vertex(LineObject* line, int32_t i)
{
    return (*line->vertices)[i];
}
} // namespace

TEST_F(LineManagerTest, GetManagerMakesOneDisabledManagerThatAwokeAndSurvivesSceneLoads)
{
    LineManager* manager = LineObject::GetManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(LineObject::GetManager(), manager) << "a singleton";
    EXPECT_TRUE(LineObject::managerCreated);
    // The manager starts disabled because there is nothing to draw yet. Taking on a line enables
    // it.
    EXPECT_FALSE(manager->get_enabled());
    // "Awake" ran inside AddComponent, before GetManager returned.
    ASSERT_FALSE(LineManager::managedLines.IsNull());
    ASSERT_FALSE(LineManager::managedTransforms.IsNull());
    EXPECT_EQ(LineManager::managedLineCount, 0);
    EXPECT_STREQ(manager->get_gameObject()->get_name()->ToUtf8().c_str(), line_kit::kManagerObjectName);

    // A single scene load keeps what this set holds.
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    ASSERT_NE(scenes, nullptr);
    std::set<int32_t> kept;
    scenes->CollectDontDestroyOnLoadObjects(kept);
    // Both the game object and the component have to be in the set.
    EXPECT_EQ(kept.count(manager->get_gameObject()->GetInstanceID()), 1u);
    EXPECT_EQ(kept.count(manager->GetInstanceID()), 1u);
}

// The field's declared type has to be the manager's own class, since code that reads the class
// description relies on it and not on what the field holds at run time.
TEST_F(LineManagerTest, LineObjectDescribesItsManagerAsALineManager)
{
    zembla::Field* field = zembla::FindField(zembla::ClassOf<LineObject>(), "manager");
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->type, nullptr);
    EXPECT_EQ(field->type->klass, zembla::ClassOf<LineManager>());
}

TEST_F(LineManagerTest, TheKitsComponentsCarryTheirMenuPaths)
{
    const struct
    {
        const char* className;
        const char* menuPath;
    } entries[] = {
        {"LineManager", "Linnavar/LineManager"},
        {"BrightnessControl", "Linnavar/BrightnessControl"},
        {"VisibilityControl", "Linnavar/VisibilityControl"},
        {"VisibilityControlAlways", "Linnavar/VisibilityControlAlways"},
        {"VisibilityControlStatic", "Linnavar/VisibilityControlStatic"},
    };
    for (const auto& entry : entries)
    {
        SCOPED_TRACE(entry.className);
        // The kit's classes are looked up with an empty namespace.
        zembla::Class* klass = zembla::FindClassInAnyImage("", entry.className);
        ASSERT_NE(klass, nullptr);
        auto menus = Ref<zembla::Array<Ref<OrvexEngine::ComponentMenuAttribute>>>::FromObject(
            zembla::GetClassCustomAttributes(klass, zembla::ClassOf<OrvexEngine::ComponentMenuAttribute>())
                .Get());
        ASSERT_FALSE(menus.IsNull());
        // Exactly one menu attribute for each class, so the first element is the one to read.
        ASSERT_EQ(1, menus->Length());
        EXPECT_EQ(entry.menuPath, (*menus)[0]->menuPath->ToUtf8());
        EXPECT_EQ(0, (*menus)[0]->componentOrder);
    }
}

TEST_F(LineManagerTest, TheSameLineTwiceKeepsOneEntryAndEachCallStartsItsOwnRemoval)
{
    SetUpCameras();
    Ref<LineObject> line = Line3D("Twice", Row3(3));
    LineManager* manager = LineObject::GetManager();
    manager->StartManaging(line, nullptr, 1.0f);
    EXPECT_TRUE(manager->get_enabled());
    // The line is already listed, so no second entry is made. The call still starts a removal
    // timer of its own, and the earlier timer keeps running.
    manager->StartManaging(line, nullptr, 0.25f);
    EXPECT_EQ(LineManager::managedLineCount, 1);
    EXPECT_EQ(LineManager::managedLines->get_Count(), 1);

    // At 0.2 seconds neither timer, 0.25 or 1, has run out.
    World().StepSeconds(0.2);
    EXPECT_EQ(LineManager::managedLineCount, 1);
    // The second call's removal, long before the first one's.
    World().StepSeconds(0.2);
    EXPECT_EQ(LineManager::managedLineCount, 0);
    EXPECT_FALSE(Alive(line->lineGameObject.Get()));
    EXPECT_FALSE(Alive(line->mesh.Get()));
    // The list became empty, so the manager switched itself off. The older timer is still pending
    // all the same.
    EXPECT_FALSE(manager->get_enabled());
    // The first removal finds the line gone from the list and its objects destroyed.
    World().StepSeconds(0.7);
    EXPECT_EQ(LineManager::managedLineCount, 0);
    EXPECT_FALSE(LineObject::errorRaised);
}

// The manager serves its own list and the lines of the registry. When its list runs empty it may
// only switch off if both registry counts are zero, or static and anchored lines would stop being
// redrawn.
TEST_F(LineManagerTest, RemovingTheLastLineDisablesTheManagerUnlessTheRegistryHoldsLines)
{
    struct Case
    {
        int32_t staticLines, anchoredLines;
        bool enabledAfter;
    };
    for (const Case c : {Case{0, 0, false}, Case{1, 0, true}, Case{0, 1, true}})
    {
        Ref<LineObject> line = Line3D("Last", Row3(2));
        LineManager* manager = LineObject::GetManager();
        // The counts are set directly, without registering lines. They are static and outlive the
        // case, which is why the loop ends by setting them back to zero.
        LineRegistry::staticLineCount = c.staticLines;
        LineRegistry::anchoredLineCount = c.anchoredLines;
        manager->StartManaging(line, nullptr, 0.0f);
        manager->StopManaging(line);
        EXPECT_EQ(LineManager::managedLineCount, 0);
        EXPECT_EQ(manager->get_enabled(), c.enabledAfter) << c.staticLines << " " << c.anchoredLines;
        manager->StopManaging(line); // absent: nothing
        EXPECT_EQ(LineManager::managedLineCount, 0);
        LineRegistry::staticLineCount = 0;
        LineRegistry::anchoredLineCount = 0;
    }
}

TEST_F(LineManagerTest, TheFirstStaticLineEnablesTheManagerAndASecondChangesNothing)
{
    LineManager* manager = LineObject::GetManager();
    Ref<IndexRef> first;
    Ref<IndexRef> second;
    LineRegistry::RegisterStaticLine(Line3D("One", Row3(2)), first);
    EXPECT_TRUE(manager->get_enabled());
    // Switched off by hand so that a second enabling would be seen. Only the step from no static
    // lines to one enables the manager, so code that disables it while lines are registered has to
    // enable it again itself.
    manager->set_enabled(false);
    LineRegistry::RegisterStaticLine(Line3D("Two", Row3(2)), second);
    EXPECT_FALSE(manager->get_enabled());
}

TEST_F(LineManagerTest, StaticLinesAreRedrawnWhenTheCameraRotatesButNotWhenItStaysStill)
{
    Camera* camera = SetUpCameras();
    LineRegistry::drawRegisteredIn3D = true;
    Ref<LineObject> line = Line3D("Static", Row3(2));
    Ref<IndexRef> index;
    LineRegistry::RegisterStaticLine(line, index);
    World().Step(); // the camera counts as moved once after its set-up
    // Kept for comparison. The first point is then moved to x = -5, so any redraw would change
    // this x clearly.
    const Vector3 drawn = Vertex(line.Get(), 0);
    ASSERT_GT(drawn.y, 0.0f) << "drawn by the first frame";

    (*line->points3D)[0] = Vector3(-5.0f, 0.0f, 10.0f);
    World().Step(3);
    EXPECT_EQ(Vertex(line.Get(), 0).x, drawn.x) << "a camera standing still redraws nothing";

    // The position stays the same, so the redraw depends on the remembered angles being compared
    // as well.
    camera->get_transform()->set_eulerAngles(Vector3(0.0f, 5.0f, 0.0f));
    World().Step();
    EXPECT_NE(Vertex(line.Get(), 0).x, drawn.x) << "a rotation alone redraws";
}

TEST_F(LineManagerTest, WithoutA3DCameraNothingIsRedrawnNotEvenTheManagedLines)
{
    Ref<LineObject> line = Line3D("Blind", Row3(2));
    Ref<LineObject> anchored = Line3D("Anchored", Row3(2));
    LineObject::GetManager()->StartManaging(line, nullptr, 0.0f);
    Ref<IndexRef> index;
    LineRegistry::drawRegisteredIn3D = true;
    LineRegistry::RegisterAnchoredLine(World().NewObject("Anchor")->get_transform(), anchored, index);
    // The second point of each line is at x = 10, so vertices 2 and 3 would leave zero if either
    // line were drawn.
    World().Step(2);
    for (LineObject* l : {line.Get(), anchored.Get()})
        for (int32_t v = 0; v < 4; ++v)
            EXPECT_EQ(Vertex(l, v).x, 0.0f);
    // The per-frame update passes over a missing camera in silence, unlike a direct call of
    // DrawInWorldSpace, which reports it.
    EXPECT_FALSE(LineObject::errorRaised);
}

TEST_F(LineManagerTest, ALineDestroyedBehindTheKitsBackLeavesTheListAndStopsDrawing)
{
    SetUpCameras();
    Ref<LineObject> gone = Line3D("Gone", Row3(2));
    Ref<LineObject> kept = Line3D("Kept", Row3(2));
    gone->DrawEveryFrame();
    kept->DrawEveryFrame();
    // Destroys the object without going through DestroyLine, so the manager's list still holds the
    // line when the next frame starts.
    EngineObject::DestroyImmediate(gone->lineGameObject.Get());
    (*kept->points3D)[0] = Vector3(-5.0f, 0.0f, 10.0f);
    const Vector3 before = Vertex(kept.Get(), 0);
    {
        LogCapture capture;
        // One report for three frames: the dead entry is dropped when it is first met.
        capture.Expect(line_kit::kErrNoGameObject);
        World().Step(3);
    }
    EXPECT_EQ(LineManager::managedLineCount, 1);
    EXPECT_EQ(LineManager::managedLines->get_Item(0).Get(), kept.Get());
    EXPECT_TRUE(LineObject::errorRaised);
    // The kept line's first point was moved before the frames ran, so an unchanged vertex means
    // that it was not redrawn. The raised error holds back every line, not just the broken one.
    EXPECT_EQ(Vertex(kept.Get(), 0).x, before.x) << "the error stops all drawing";
}

// ---- world-space drawing ----

TEST_F(WorldDrawTest, AHorizontalSegmentUnprojectsFromTwoPixelsAboveAndBelowItsProjectedEnds)
{
    Camera* camera = SetUpCameras();
    // The width is measured in pixels, so the same 2 pixels to either side are expected at depth
    // 10 and at depth 40, although they span four times as many world units at the greater depth.
    for (const float depth : {10.0f, 40.0f})
    {
        Ref<LineObject> line =
            Line3D("Flat", Points3({Vector3(-2.0f, 0.5f, depth), Vector3(3.0f, 0.5f, depth)}));
        line->DrawInWorldSpace();
        ASSERT_FALSE(LineObject::errorRaised);
        const Vector3 s0 = camera->WorldToScreenPoint((*line->points3D)[0]);
        const Vector3 s1 = camera->WorldToScreenPoint((*line->points3D)[1]);
        // The order of the corners is upper start, lower start, upper end, lower end.
        const Vector3 expected[4] = {Vector3(s0.x, s0.y + 2.0f, s0.z), Vector3(s0.x, s0.y - 2.0f, s0.z),
                                     Vector3(s1.x, s1.y + 2.0f, s1.z), Vector3(s1.x, s1.y - 2.0f, s1.z)};
        for (int32_t k = 0; k < 4; ++k)
        {
            ExpectNear((*line->projectedCorners)[k], expected[k], 1e-4f);
            // The vertices have been to world space and back, so they get a looser tolerance than
            // the stored screen corners above.
            ExpectNear(camera->WorldToScreenPoint(Vertex(line.Get(), k)), expected[k], 2e-3f);
        }
        EXPECT_NEAR(line->mesh->get_bounds().get_center().z, depth, 1e-3f) << "bounds from the vertices";
    }
}

// Two equal points give no direction from which to take a normal. The quad collapses onto the
// point instead of dividing by a zero length, and the segment after it is not affected.
TEST_F(WorldDrawTest, TwoEqualPointsPutTheirFourVerticesOnThePointAndTheNextSegmentIsBuilt)
{
    SetUpCameras();
    const Vector3 p(1.0f, 1.0f, 10.0f);
    Ref<LineObject> line = Line3D("Dot", Points3({p, p, Vector3(4.0f, 1.0f, 10.0f)}));
    line->DrawInWorldSpace();
    for (int32_t k = 0; k < 4; ++k)
        ExpectNear(Vertex(line.Get(), k), p, 1e-4f);
    EXPECT_GT(Vertex(line.Get(), 4).y, p.y) << "the next segment has its width";
}

TEST_F(WorldDrawTest, AnUnsetLayerBecomesLayer3DAndASetLayerStays)
{
    SetUpCameras();
    LineObject::layer3D = 5;
    struct Case
    {
        int32_t set;
        int32_t expected;
    };
    // -1 stands for a line whose layer was never set. Drawing gives it layer3D, 5 here, while a
    // layer set earlier, 7, is left alone.
    for (const Case c : {Case{-1, 5}, Case{7, 7}})
    {
        Ref<LineObject> line = Line3D("Layer", Row3(2));
        if (c.set >= 0)
            line->SetLayer(c.set);
        line->DrawInWorldSpace();
        EXPECT_EQ(line->get_layer(), c.expected);
        // The layer has to reach the game object too, because that is the one the cameras' masks
        // are matched against.
        EXPECT_EQ(line->lineGameObject->get_layer(), c.expected);
    }
}

TEST_F(WorldDrawTest, DrawEveryFrameWithANegativeTimeRegistersWithoutRemoval)
{
    SetUpCameras();
    Ref<LineObject> line = Line3D("Forever", Row3(2));
    // A negative time means that no removal is started, so the line is still there after a full
    // second.
    line->DrawEveryFrame(-1.0f);
    EXPECT_TRUE(line->get_autoDrawing());
    EXPECT_GT(Vertex(line.Get(), 0).y, 0.0f) << "drawn at once";
    World().StepSeconds(1.0);
    EXPECT_EQ(LineManager::managedLineCount, 1);
    EXPECT_TRUE(Alive(line->lineGameObject.Get()));

    // Takes the line off the manager but does not destroy it. As it was the only one, the manager
    // switches off.
    line->StopDrawingEveryFrame();
    EXPECT_FALSE(line->get_autoDrawing());
    EXPECT_EQ(LineManager::managedLineCount, 0);
    EXPECT_FALSE(LineObject::GetManager()->get_enabled());
}

TEST_F(WorldDrawTest, APointBehindTheCameraPutsItsFourVerticesAtTheOrigin)
{
    SetUpCameras();
    // The last argument makes this a line of separate points. Each point gets four vertices of its
    // own, so the one behind the camera uses 0 to 3 and the one in front 4 to 7.
    Ref<LineObject> points = Line3D("Dots", Points3({Vector3(0.0f, 0.0f, -5.0f), Vector3(1.0f, 0.0f, 10.0f)}),
                                    Colors(2), LineKind::Strip, LineJoin::Unjoined, 4.0f, true);
    (*points->vertices)[0] = Vector3::get_one();
    // The first vertex was set to one beforehand, so finding zero there shows that the draw wrote
    // it and did not just skip the point.
    points->DrawInWorldSpace();
    for (int32_t k = 0; k < 4; ++k)
        ExpectNear(Vertex(points.Get(), k), Vector3::get_zero(), 0.0f);
    EXPECT_NEAR(Vertex(points.Get(), 4).z, 10.0f, 1e-3f) << "the point in front gets its square";
    // Vertices 4 and 6 lie to the left and right of the point's x of 1, so the square surrounds
    // it.
    EXPECT_LT(Vertex(points.Get(), 4).x, 1.0f);
    EXPECT_GT(Vertex(points.Get(), 6).x, 1.0f);
}

TEST_F(WorldDrawTest, MiterOnAClosedLineDrawnInFullMitresTheLastSegmentOntoTheFirst)
{
    SetUpCameras();
    // Builds a new array on each call, so the two lines do not share their points.
    const auto square = []
    {
        return Points3({Vector3(-2, -2, 10), Vector3(2, -2, 10), Vector3(2, 2, 10), Vector3(-2, 2, 10),
                        Vector3(-2, -2, 10)});
    };
    Ref<LineObject> full = Line3D("Closed", square(), Colors(4), LineKind::Strip, LineJoin::Miter);
    full->DrawInWorldSpace();
    const int32_t n = full->vertexCount;
    // The last two vertices are the end of the closing segment and have to land on the first two,
    // the start of the opening one, left corner on left and right on right.
    ExpectNear(Vertex(full.Get(), n - 2), Vertex(full.Get(), 0), 1e-4f);
    ExpectNear(Vertex(full.Get(), n - 1), Vertex(full.Get(), 1), 1e-4f);

    Ref<LineObject> partial = Line3D("Partial", square(), Colors(4), LineKind::Strip, LineJoin::Miter);
    // Starting at segment 1 breaks the condition that the line is drawn in full, even though its
    // points still close.
    partial->SetUpdateFrom(1);
    partial->DrawInWorldSpace();
    EXPECT_GT(Vector3::Distance(Vertex(partial.Get(), n - 2), Vertex(full.Get(), 0)), 1e-3f)
        << "not drawn in full: the ends stay apart";
}

TEST_F(WorldDrawTest, A2DLineOrAMissingCameraReportsAnErrorAndDrawsNothing)
{
    LogCapture capture;
    // A single draw without a camera logs twice: first the failed search for a main camera, then
    // the draw that could not go ahead.
    capture.Expect(line_kit::kErrNoMainCamera);
    capture.Expect(line_kit::kErrNoCamera3DStart);
    Ref<LineObject> blind = Line3D("Blind", Row3(2));
    blind->DrawInWorldSpace();
    EXPECT_TRUE(LineObject::errorRaised);

    // The flag stays set once an error was raised. It is cleared here so that the later check can
    // only be met by the 2D line's own error.
    LineObject::errorRaised = false;
    SetUpCameras();
    capture.Expect(line_kit::kErr2DInWorldStart);
    Ref<LineObject> flat = Line2D("Flat", Row2(2));
    flat->DrawInWorldSpace();
    EXPECT_TRUE(LineObject::errorRaised);
    EXPECT_EQ(Vertex(flat.Get(), 0).x, 0.0f);
}

// ---- the registry ----

TEST_F(LineRegistryTest, UnregisteringRenumbersTheLaterLinesAndABadIndexChangesNothing)
{
    // Registering fills each of these in. The registry and the caller then look at the same index
    // object.
    Ref<IndexRef> indices[3];
    Ref<LineObject> lines[3] = {Line3D("A", Row3(2)), Line3D("B", Row3(2)), Line3D("C", Row3(2))};
    for (int32_t i = 0; i < 3; ++i)
    {
        LineRegistry::RegisterStaticLine(lines[i], indices[i]);
        EXPECT_EQ(indices[i]->value, i);
    }
    // Removing the first entry shifts the others down, B from 1 to 0 and C from 2 to 1, and their
    // index objects have to follow, or a later removal would hit the wrong line.
    LineRegistry::UnregisterStaticLine(0);
    EXPECT_EQ(indices[1]->value, 0);
    EXPECT_EQ(indices[2]->value, 1);
    EXPECT_EQ(LineRegistry::staticLineCount, 2);
    EXPECT_EQ(LineRegistry::staticLines->get_Item(0).Get(), lines[1].Get());
    {
        LogCapture capture;
        capture.Expect(line_kit::kErrNoStaticLine);
        capture.Expect(line_kit::kErrNoAnchoredLine);
        // Two lines are left, so index 2 is just past the end. The list of anchored lines was
        // never filled, so even index 0 is bad there.
        LineRegistry::UnregisterStaticLine(2);
        LineRegistry::UnregisterAnchoredLine(0);
    }
    EXPECT_EQ(LineRegistry::staticLineCount, 2);
    EXPECT_EQ(LineRegistry::staticLines->get_Count(), 2);
    EXPECT_EQ(indices[2]->value, 1);
    // A bad index is logged but does not set the flag that stops drawing.
    EXPECT_FALSE(LineObject::errorRaised) << "drawing goes on";
}

TEST_F(LineRegistryTest, PointsBoundsSpanTheSmallestAndLargestCoordinates)
{
    struct Case
    {
        ArrayRef<Vector3> points;
        Vector3 center, extents;
    };
    // In the first case x runs from 1 to 3, which gives centre 2 and extent 1, and z from -1 to 4,
    // which gives 1.5 and 2.5. The single point away from the origin shows that the search does
    // not start from zero, which would stretch the box to the origin. No points give an empty box
    // at the origin.
    const Case cases[] = {
        {Points3({Vector3(1, 5, 0), Vector3(3, 2, -1), Vector3(2, 4, 4)}), Vector3(2, 3.5f, 1.5f),
         Vector3(1, 1.5f, 2.5f)},
        {Points3({Vector3(-3, 7, 2)}), Vector3(-3, 7, 2), Vector3::get_zero()},
        {Points3({}), Vector3::get_zero(), Vector3::get_zero()},
    };
    for (const Case& c : cases)
    {
        const OrvexEngine::Bounds bounds = LineRegistry::GetPointsBounds(c.points);
        ExpectNear(bounds.get_center(), c.center, 1e-6f);
        ExpectNear(bounds.get_extents(), c.extents, 1e-6f);
    }
    LogCapture capture;
    capture.Expect(line_kit::kErrBoundsOf2DLine);
    // A 2D line is reported and also gets a box without size.
    const OrvexEngine::Bounds flat = LineRegistry::GetLineBounds(Line2D("Flat", Row2(2)));
    ExpectNear(flat.get_extents(), Vector3::get_zero(), 0.0f);
}

// The factor is (500 - squared distance) / 250, clamped to the range 0 to 1. A squared distance of
// 375 gives 125 / 250 = 0.5. The square roots put the distances exactly on the two thresholds and
// midway between them.
TEST_F(LineRegistryTest, BrightnessFactorIsLinearInTheSquaredDistanceBetweenTheThresholds)
{
    SetUpCameras();
    const std::pair<float, float> cases[] = {{10.0f, 1.0f},
                                             {std::sqrt(250.0f), 1.0f},
                                             {std::sqrt(375.0f), 0.5f},
                                             {std::sqrt(500.0f), 0.0f},
                                             {40.0f, 0.0f}};
    for (const auto& [distance, factor] : cases)
        EXPECT_NEAR(LineRegistry::GetBrightnessFactor(Vector3(0.0f, 0.0f, distance)), factor, 1e-4f)
            << distance;
}

TEST_F(LineRegistryTest, DestroyLineOfALineDrawnEveryFrameTakesItOffTheManagerAndClearsTheReference)
{
    SetUpCameras();
    Ref<LineObject> line = Line3D("Doomed", Row3(2));
    line->DrawEveryFrame();
    // DestroyLine clears the reference it is given, so a second one is needed to look at the line
    // afterwards.
    Ref<LineObject> held = line;
    Ref<OrvexEngine::Material> material = line->material;
    LineObject::DestroyLine(line);
    EXPECT_TRUE(line.IsNull());
    EXPECT_EQ(LineManager::managedLineCount, 0);
    EXPECT_FALSE(held->get_autoDrawing());
    // The objects are checked after a frame, which gives a deferred destruction time to happen.
    World().Step();
    EXPECT_FALSE(Alive(held->lineGameObject.Get()));
    EXPECT_FALSE(Alive(held->meshFilter.Get()));
    EXPECT_FALSE(Alive(held->mesh.Get()));
    // Other lines may be using the same default material, so destroying one line must not take it
    // along.
    EXPECT_TRUE(Alive(material.Get())) << "the shared default material outlives the line";
    Ref<LineObject> none;
    LineObject::DestroyLine(none); // nothing
}
