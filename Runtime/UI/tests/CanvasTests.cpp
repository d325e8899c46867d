// Canvas: render modes and sizes, the setters, nesting, the sorting-root list,
// the dirty sets and the default material.
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/TagManager.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Parser/ParserShader.h"
#include "Runtime/Shaders/Parser/ShaderParser.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/UI/tests/UITestSupport.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"

namespace
{
using UI::Canvas;

// The fixture's helpers build the canvases and cameras, and results are read back from the canvas
// itself or from Manager(), which holds the list of sorting roots. The expected size of 320 x 240
// and centre of 160 x 120 rest on the fixture's default screen, so changing that default breaks
// them.
class CanvasTest : public UIFixture
{
};

// A screen whose pixel height is 1000, for the perspective pixel size.
class TallScreenCanvasTest : public UIFixture
{
protected:
    // At a scale factor of 2 this screen gives a canvas of 400 x 500, which the test below
    // expects.
    TallScreenCanvasTest() : UIFixture(800, 1000) {}
};

// Compares x and y apart, so a failure shows which one is off. It is a plain function, so the
// failure is reported at its own lines and not at the caller's.
void ExpectVector2(const Vector2f& expected, const Vector2f& actual)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
}

// ---- Modes and sizes

TEST_F(CanvasTest, CameraCanvasWithoutLiveCameraIsSizedLikeAnOverlay)
{
    // The stored mode is what was asked for, and GetRenderMode() is what holds now. Without a
    // camera the two differ: camera mode stays stored while the canvas acts as an overlay.
    Canvas& canvas = MakeCanvas("Canvas", nullptr, UI::kScreenSpaceCamera);
    EXPECT_EQ(UI::kScreenSpaceCamera, canvas.GetStoredRenderMode());
    EXPECT_EQ(UI::kScreenSpaceOverlay, canvas.GetRenderMode());
    EXPECT_EQ(nullptr, canvas.GetCamera());

    canvas.UpdateCanvasRectTransform(true);
    RectTransform& rect = RectOf(canvas);
    ExpectVector2(Vector2f(320.0f, 240.0f), rect.GetSizeDelta());
    ExpectVector2(Vector2f(160.0f, 120.0f), rect.GetAnchoredPosition());

    // A camera that is gone counts as none.
    Camera& camera = MakeCamera("Camera");
    // Nothing sets the render mode again here. The stored mode was camera all along, so having a
    // camera is enough for GetRenderMode() to report it, and losing the camera makes it fall back
    // to overlay.
    canvas.SetCamera(&camera);
    EXPECT_EQ(UI::kScreenSpaceCamera, canvas.GetRenderMode());
    Destroy(camera.GetGameObject());
    EXPECT_EQ(UI::kScreenSpaceOverlay, canvas.GetRenderMode());
}

// The canvas starts in world space so that the camera and plane distance are in place before the
// mode changes. The test runs no update of its own, so the scale, size and position checked below
// must already be there once the setters return.
TEST_F(TallScreenCanvasTest, PerspectiveCameraCanvasScalesToOnePixelAtThePlane)
{
    Camera& camera = MakeCamera("Camera");
    camera.SetFov(60.0f);
    camera.SetOrthographic(false);
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    Canvas& canvas = MakeCanvas("Canvas", nullptr, UI::kWorldSpace);
    canvas.SetCamera(&camera);
    canvas.SetPlaneDistance(100.0f);
    canvas.SetRenderMode(UI::kScreenSpaceCamera);
    ASSERT_EQ(UI::kScreenSpaceCamera, canvas.GetRenderMode());

    RectTransform& rect = RectOf(canvas);
    // tan(30) is about 0.57735, so 2 x 100 x 0.57735 / 1000 gives 0.11547 world units for a pixel
    // at the plane.
    EXPECT_NEAR(0.11547f, rect.GetLocalScale().x, 1e-5f) << "one pixel is 2 x 100 x tan(30) / 1000";
    // Doubling the scale factor doubles the scale and halves the size: 800 / 2 = 400 and 1000 / 2
    // = 500. The canvas therefore still covers the same area in front of the camera.
    canvas.SetScaleFactor(2.0f);
    EXPECT_NEAR(0.23094f, rect.GetLocalScale().x, 1e-5f);
    EXPECT_FLOAT_EQ(rect.GetLocalScale().x, rect.GetLocalScale().z);
    ExpectVector2(Vector2f(400.0f, 500.0f), rect.GetSizeDelta());
    const Vector3f position = rect.GetPosition();
    EXPECT_NEAR(1.0f, position.x, 1e-4f);
    EXPECT_NEAR(2.0f, position.y, 1e-4f);
    // The camera stands at z = 3 without rotation, so a plane 100 units ahead lies at 103, while x
    // and y stay the camera's own.
    EXPECT_NEAR(103.0f, position.z, 1e-4f) << "placed at the plane distance in front of the camera";
}

TEST_F(CanvasTest, OrthographicCameraCanvasScalesByTheOrthographicSize)
{
    Camera& camera = MakeCamera("Camera");
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(6.0f);
    Canvas& canvas = MakeCanvas("Canvas", nullptr, UI::kWorldSpace);
    canvas.SetCamera(&camera);
    canvas.SetRenderMode(UI::kScreenSpaceCamera);
    // The orthographic size is half the height of the view, so 12 units are spread over 240 pixels
    // and a pixel is 0.05 units. The plane distance plays no part here, unlike with a perspective
    // camera.
    EXPECT_FLOAT_EQ(2.0f * 6.0f / 240.0f, RectOf(canvas).GetLocalScale().y);
}

TEST_F(CanvasTest, OverlayCanvasSitsAtTheScreenCentreUnrotated)
{
    Canvas& canvas = MakeCanvas("Canvas");
    RectTransform& rect = RectOf(canvas);
    // A quarter turn about y and a scale of 3 are put on first. Both have to be gone after the
    // update, which shows that it overwrites the transform of an overlay root and doesn't only
    // fill in the size.
    rect.SetRotation(Quaternionf(0.0f, 0.7071068f, 0.0f, 0.7071068f));
    rect.SetLocalScale(Vector3f(3.0f, 3.0f, 3.0f));
    Manager().UpdateCanvasRectTransforms();

    ExpectVector2(Vector2f(160.0f, 120.0f), rect.GetAnchoredPosition());
    ExpectVector2(Vector2f(0.0f, 0.0f), rect.GetAnchorMin());
    ExpectVector2(Vector2f(0.0f, 0.0f), rect.GetAnchorMax());
    ExpectVector2(Vector2f(0.5f, 0.5f), rect.GetPivot());
    EXPECT_EQ(Quaternionf::identity(), rect.GetRotation());
    EXPECT_EQ(Vector3f(1.0f, 1.0f, 1.0f), rect.GetLocalScale());
    // With both anchors at the origin and no parent, the world position equals the anchored one,
    // so one unit is one pixel for an overlay.
    const Vector3f position = rect.GetPosition();
    EXPECT_FLOAT_EQ(160.0f, position.x);
    EXPECT_FLOAT_EQ(120.0f, position.y);
}

// The camera is a child of the canvas. Moving the canvas in front of it would carry the camera
// along, and the distance between them would never change, so the placement has to leave the
// position alone.
TEST_F(CanvasTest, CameraCanvasAboveItsCameraIsSizedButNotMoved)
{
    Canvas& canvas = MakeCanvas("Canvas", nullptr, UI::kWorldSpace);
    Camera& camera = MakeCamera("Camera", &canvas.GetGameObject());
    camera.GetGameObject().GetTransform().SetLocalPosition(Vector3f(0.0f, 0.0f, -50.0f));
    RectTransform& rect = RectOf(canvas);
    rect.SetPosition(Vector3f(5.0f, 6.0f, 7.0f));
    canvas.SetCamera(&camera);
    canvas.SetRenderMode(UI::kScreenSpaceCamera);
    Manager().PlaceScreenSpaceCameraCanvases();

    // Asked directly, the placement reports 0, and the position set by hand earlier is still there
    // after both this call and the manager's pass. Size and scale are still taken from the camera.
    EXPECT_EQ(0u, canvas.PlaceCanvasInFrontOfCamera());
    EXPECT_EQ(Vector3f(5.0f, 6.0f, 7.0f), rect.GetPosition());
    ExpectVector2(Vector2f(320.0f, 240.0f), rect.GetSizeDelta());
    // Only a difference from 1 is checked, because the camera keeps its default projection here
    // and the test doesn't fix an exact pixel size.
    EXPECT_NE(1.0f, rect.GetLocalScale().x) << "scaled to the camera's pixel size";
}

TEST_F(CanvasTest, WorldSpaceAndNestedCanvasesKeepTheirRectTransform)
{
    Canvas& world = MakeCanvas("World", nullptr, UI::kWorldSpace);
    RectOf(world).SetSizeDelta(Vector2f(10.0f, 20.0f));
    Canvas& root = MakeCanvas("Root");
    // The nested canvas is made in the default overlay mode, yet it keeps its 30 x 40. The update
    // sizes an overlay only when it is the root, and the root beside it does get 320 x 240.
    Canvas& nested = MakeCanvas("Nested", &root.GetGameObject());
    RectOf(nested).SetSizeDelta(Vector2f(30.0f, 40.0f));
    Manager().UpdateCanvasRectTransforms();
    ExpectVector2(Vector2f(10.0f, 20.0f), RectOf(world).GetSizeDelta());
    ExpectVector2(Vector2f(30.0f, 40.0f), RectOf(nested).GetSizeDelta());
    ExpectVector2(Vector2f(320.0f, 240.0f), RectOf(root).GetSizeDelta());
}

// ---- Setters

TEST_F(CanvasTest, SettersApplyToTheRootOrTheSortingRootAndNeverFail)
{
    // A row gets the fixture as an argument because its lambda captures nothing. All rows run in
    // one test, so canvases made by earlier rows are still alive in later ones, and a row must not
    // count on an empty list of sorting roots.
    struct Case
    {
        const char* name;
        std::function<void(CanvasTest&)> run;
    };
    const Case cases[] = {
        {"scale factor 0 is raised, NaN ignored, the check raises further",
         [](CanvasTest& t)
         {
             Canvas& canvas = t.MakeCanvas("Canvas");
             // The setter's floor is 0.0001. NaN leaves the old value in place, and
             // CheckConsistency has the higher floor of 0.001, so the same canvas goes from 0.0001
             // to 0.001 without another call to the setter.
             canvas.SetScaleFactor(0.0f);
             EXPECT_FLOAT_EQ(0.0001f, canvas.GetScaleFactor());
             canvas.SetScaleFactor(std::numeric_limits<float>::quiet_NaN());
             EXPECT_FLOAT_EQ(0.0001f, canvas.GetScaleFactor());
             canvas.CheckConsistency();
             EXPECT_FLOAT_EQ(0.001f, canvas.GetScaleFactor());
         }},
        {"reference pixels per unit is raised to 0.0001 and NaN ignored",
         [](CanvasTest& t)
         {
             Canvas& canvas = t.MakeCanvas("Canvas");
             // A negative value ends at the same floor as zero would: -5 becomes 0.0001. The NaN
             // that follows must not replace it, since a NaN here would spread into whatever is
             // computed from it.
             canvas.SetReferencePixelsPerUnit(-5.0f);
             EXPECT_FLOAT_EQ(0.0001f, canvas.GetReferencePixelsPerUnit());
             canvas.SetReferencePixelsPerUnit(std::numeric_limits<float>::quiet_NaN());
             EXPECT_FLOAT_EQ(0.0001f, canvas.GetReferencePixelsPerUnit());
         }},
        {"override sorting on a root is not stored",
         [](CanvasTest& t)
         {
             Canvas& canvas = t.MakeCanvas("Canvas");
             // A root has no parent whose sorting it could override, so the request is dropped and
             // the getter stays false.
             canvas.SetOverrideSorting(true);
             EXPECT_FALSE(canvas.GetOverrideSorting());
         }},
        {"a nested canvas reports the root's values and its own sorting only when it overrides",
         [](CanvasTest& t)
         {
             Camera& camera = t.MakeCamera("Camera");
             Canvas& root = t.MakeCanvas("Root", nullptr, UI::kWorldSpace);
             root.SetCamera(&camera);
             root.SetRenderMode(UI::kScreenSpaceCamera);
             root.SetScaleFactor(3.0f);
             root.SetReferencePixelsPerUnit(50.0f);
             root.SetTargetDisplay(2);
             root.SetSortingOrder(7);
             // The nested canvas is given world space on purpose. Reporting camera mode then
             // proves that the value comes from the root and not from its own field.
             Canvas& nested = t.MakeCanvas("Nested", &root.GetGameObject(), UI::kWorldSpace);
             ASSERT_EQ(&root, nested.GetParentCanvas());
             EXPECT_EQ(UI::kScreenSpaceCamera, nested.GetRenderMode());
             EXPECT_FLOAT_EQ(3.0f, nested.GetScaleFactor());
             EXPECT_FLOAT_EQ(50.0f, nested.GetReferencePixelsPerUnit());
             EXPECT_EQ(&camera, nested.GetCamera());
             EXPECT_EQ(2, nested.GetTargetDisplay());
             // The order is set twice. The first call is dropped and the root's 7 is reported;
             // only after the override is on does 3 take hold, and the root's own 7 must not
             // change with it.
             nested.SetSortingOrder(3);
             EXPECT_EQ(7, nested.GetSortingOrder()) << "ignored on a nested canvas that does not override";
             nested.SetOverrideSorting(true);
             nested.SetSortingOrder(3);
             EXPECT_EQ(3, nested.GetSortingOrder());
             EXPECT_EQ(7, root.GetSortingOrder());
         }},
        {"an unknown sorting layer becomes 0; overlays ignore the layer",
         [](CanvasTest& t)
         {
             Canvas& world = t.MakeCanvas("World", nullptr, UI::kWorldSpace);
             // Two modes are tried with the same unknown layer. The world canvas gets 0 because
             // the id isn't found, while the overlay would report 0 in any case.
             world.SetSortingLayerID(987654);
             EXPECT_EQ(0, world.GetSortingLayerID());
             Canvas& overlay = t.MakeCanvas("Overlay");
             overlay.SetSortingLayerID(987654);
             EXPECT_EQ(0, overlay.GetSortingLayerID());
         }},
        {"the sorting order is stored as 16 bits",
         [](CanvasTest& t)
         {
             Canvas& canvas = t.MakeCanvas("Canvas");
             // 40000 doesn't fit in a signed 16-bit value and wraps to 40000 - 65536 = -25536.
             // Such a canvas sorts before one with order 0.
             canvas.SetSortingOrder(40000);
             EXPECT_EQ(static_cast<int16_t>(40000), canvas.GetSortingOrder());
         }},
        {"render order of a nested canvas that does not override is the list's length",
         [](CanvasTest& t)
         {
             Canvas& root = t.MakeCanvas("Root");
             Canvas& nested = t.MakeCanvas("Nested", &root.GetGameObject());
             // A nested canvas without an override isn't in the list, so its render order is the
             // index just past the end, as a search that finds nothing would give. The length is
             // read here and not written as a number because earlier rows have left canvases in
             // the list.
             const int length = static_cast<int>(Manager().GetSortingRoots().size());
             EXPECT_EQ(length, nested.GetRenderOrder());
             EXPECT_EQ(Manager().IndexOfSortingRoot(root), root.GetRenderOrder());
         }},
    };
    for (const Case& c : cases)
    {
        // The trace adds the row's name to each failure inside the lambda, which would otherwise
        // show only a line number.
        SCOPED_TRACE(c.name);
        c.run(*this);
    }
}

TEST_F(CanvasTest, ScaleFactorChangeSendsDimensionsChangeToTheRootHierarchy)
{
    Canvas& root = MakeCanvas("Root");
    // The listener sits on a child, so the count goes up only if the message travels down from the
    // root.
    GameObject& child = Make("Child", &root.GetGameObject(), {"CanvasMessageListener"});
    CanvasMessageListener& listener = ListenerOf(child);
    const int before = listener.dimensionsChanged;
    root.SetScaleFactor(2.0f);
    // The check asks for more messages and not for an exact number, so a change that reaches the
    // child through several steps still passes. The repeat with the same value below must add none
    // at all.
    EXPECT_GT(listener.dimensionsChanged, before);
    const int afterChange = listener.dimensionsChanged;
    root.SetScaleFactor(2.0f);
    EXPECT_EQ(afterChange, listener.dimensionsChanged) << "an unchanged value does nothing";
}

// ---- Nesting

TEST_F(CanvasTest, NestedCanvasesFollowEnableDisableAndOverride)
{
    Canvas& root = MakeCanvas("Root");
    // The object between the two has no canvas. The search for a parent canvas has to step over it
    // and go on upwards.
    GameObject& middle = Make("Middle", &root.GetGameObject(), {});
    Canvas& nested = MakeCanvas("Nested", &middle);
    EXPECT_EQ(&root, nested.GetParentCanvas());
    EXPECT_EQ(&root, &nested.GetRootCanvas());
    ASSERT_EQ(1u, root.GetNestedCanvases().size());
    EXPECT_FALSE(Manager().IsSortingRoot(nested));
    // Gaining a nested canvas raises the regather flag on the root, since the root's batches now
    // have to take in the nested one.
    EXPECT_TRUE(root.GetBatchSource().IsRaised(UI::kCanvasBatchRegather));

    // With the override on, the nested canvas moves from the root's nested list to the manager's
    // list and becomes its own sorting root. It must be in exactly one of the two, or it would be
    // drawn twice or not at all. Turning the override off reverses the move.
    nested.SetOverrideSorting(true);
    EXPECT_TRUE(Manager().IsSortingRoot(nested));
    EXPECT_TRUE(root.GetNestedCanvases().empty());
    EXPECT_EQ(&nested, &nested.GetSortingRoot());
    nested.SetOverrideSorting(false);
    EXPECT_FALSE(Manager().IsSortingRoot(nested));
    EXPECT_EQ(&root, &nested.GetSortingRoot());

    // A disabled canvas is skipped: the nested one becomes a root.
    root.SetEnabled(false);
    EXPECT_EQ(nullptr, nested.GetParentCanvas());
    EXPECT_TRUE(Manager().IsSortingRoot(nested));
    EXPECT_FALSE(Manager().IsSortingRoot(root));
    // Enabling the root again must take the nested canvas back, although nothing touched the
    // nested one itself.
    root.SetEnabled(true);
    EXPECT_EQ(&root, nested.GetParentCanvas());
    EXPECT_FALSE(Manager().IsSortingRoot(nested));

    // Moving it out of the root's hierarchy.
    nested.GetGameObject().GetTransform().SetParent(nullptr);
    EXPECT_EQ(nullptr, nested.GetParentCanvas());
    EXPECT_TRUE(Manager().IsSortingRoot(nested));
    EXPECT_TRUE(root.GetNestedCanvases().empty());
    // The object now stands on its own, so destroying the root would no longer take it along.
    DestroyObjectImmediate(&nested.GetGameObject(), 0);
}

// Disabling a root turns its nested canvases into sorting roots. When a whole hierarchy is
// destroyed, a nested canvas could therefore enter the list just as its parent leaves, so the
// count has to return to its starting value with both gone.
TEST_F(CanvasTest, DestroyingCanvasesLeavesNoEntryBehind)
{
    const size_t before = Manager().GetSortingRoots().size();
    Canvas& root = MakeCanvas("Root");
    MakeCanvas("Nested", &root.GetGameObject());
    Destroy(root.GetGameObject());
    EXPECT_EQ(before, Manager().GetSortingRoots().size());
}

TEST_F(CanvasTest, NestedCanvasOrderUsesOrderThenSortIndex)
{
    Canvas& root = MakeCanvas("Root");
    Canvas& a = MakeCanvas("A", &root.GetGameObject());
    Canvas& b = MakeCanvas("B", &root.GetGameObject());
    Canvas& c = MakeCanvas("C", &root.GetGameObject());
    // All three have the same sorting order, so the sort index decides. 0 comes before 2, which
    // puts C ahead of A, and the -1 of B goes last although it is the smallest number.
    a.SetSortIndex(2.0f);
    b.SetSortIndex(-1.0f);
    c.SetSortIndex(0.0f);
    root.SortNestedCanvases();
    const std::vector<Canvas*> order(root.GetNestedCanvases().begin(), root.GetNestedCanvases().end());
    EXPECT_EQ((std::vector<Canvas*>{&c, &a, &b}), order) << "-1 never draws before";
    // A canvas must not draw before itself. The sort needs a strict comparison, and one that is
    // true for equal elements gives undefined behaviour.
    EXPECT_FALSE(Canvas::DrawsBefore(b, b));
}

TEST_F(CanvasTest, HierarchyBoundsJoinTheNestedCanvasesBounds)
{
    Canvas& root = MakeCanvas("Root");
    Canvas& nested = MakeCanvas("Nested", &root.GetGameObject());
    // This first call also fills the cache with an invalid result. The bounds written below go
    // straight into the batch data and so don't disturb it, which is why the next check still sees
    // nothing.
    EXPECT_FALSE(root.GetHierarchyBounds().IsValid()) << "nothing batched yet";
    nested.GetBatchData().bounds = MinMaxAABB(Vector3f(-1.0f, -2.0f, 0.0f), Vector3f(3.0f, 4.0f, 0.0f));
    root.GetBatchData().bounds = MinMaxAABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(5.0f, 1.0f, 0.0f));
    EXPECT_FALSE(root.GetHierarchyBounds().IsValid()) << "cached until marked dirty";
    // Marking starts at the nested canvas and has to reach the root, whose bounds depend on it.
    // The root's box is then the union: the lower corner is (-1, -2) from the nested box, and the
    // upper one is (5, 4), with 5 from the root and 4 from the nested box.
    nested.SetHierarchyBoundsDirtyUpwards();
    const MinMaxAABB& bounds = root.GetHierarchyBounds();
    EXPECT_EQ(Vector3f(-1.0f, -2.0f, 0.0f), bounds.m_Min);
    EXPECT_EQ(Vector3f(5.0f, 4.0f, 0.0f), bounds.m_Max);
}

TEST_F(CanvasTest, CanvasMatrixIsTheRootsWorldToLocal)
{
    Canvas& root = MakeCanvas("Root", nullptr, UI::kWorldSpace);
    RectOf(root).SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    Canvas& nested = MakeCanvas("Nested", &root.GetGameObject(), UI::kWorldSpace);
    // The two canvases stand at different places, 10 and 20. If the nested canvas used its own
    // transform, its matrix would differ from the root's and the last check would fail.
    RectOf(nested).SetPosition(Vector3f(20.0f, 0.0f, 0.0f));
    EXPECT_EQ(RectOf(root).GetWorldToLocalMatrix(), root.GetCanvasMatrix());
    EXPECT_EQ(RectOf(root).GetWorldToLocalMatrix(), nested.GetCanvasMatrix());
}

// ---- Sorting

TEST_F(CanvasTest, OverlaysWithEqualOrdersDrawInEnableOrderAndASmallerOrderGoesFirst)
{
    Canvas& first = MakeCanvas("First");
    Canvas& second = MakeCanvas("Second");
    EXPECT_LT(first.GetRenderOrder(), second.GetRenderOrder());

    // The object is made inactive so that mode and order are set before the canvas is enabled.
    // Activate() then has to put it in its sorted place, ahead of two canvases enabled earlier.
    GameObject& object = Make("Third", nullptr, {"Canvas"}, false);
    Canvas& third = CanvasOf(object);
    third.SetRenderMode(UI::kScreenSpaceOverlay);
    third.SetSortingOrder(-1);
    object.Activate();
    EXPECT_LT(third.GetRenderOrder(), first.GetRenderOrder());
    EXPECT_LT(first.GetRenderOrder(), second.GetRenderOrder());

    // The order goes from 0 to 5, so the sequence becomes Third (-1), Second (0), First (5).
    first.SetSortingOrder(5);
    EXPECT_LT(second.GetRenderOrder(), first.GetRenderOrder()) << "a changed order re-sorts the list";
}

TEST_F(CanvasTest, ResortKeepsEachModeInItsSlotsAndOrdersOverlaysStably)
{
    Camera& camera = MakeCamera("Camera");
    // The seed is fixed and this generator's output is set by the standard, so each run builds the
    // same canvases and a failure can be repeated.
    std::mt19937 random(1234);
    std::vector<Canvas*> canvases;
    for (int i = 0; i < 40; ++i)
    {
        const int mode = static_cast<int>(random() % 3);
        GameObject& object = Make(("Canvas" + std::to_string(i)).c_str(), nullptr, {"Canvas"}, false);
        Canvas& canvas = CanvasOf(object);
        // All of them share one live camera. Without it, a canvas in camera mode would report
        // overlay, and the camera slots would not be tested.
        canvas.SetCamera(&camera);
        // Four distances (0, 10, 20 and 30) and five sorting orders over 40 canvases make ties
        // certain, and ties are what the stable part of the sort is about.
        canvas.SetPlaneDistance(static_cast<float>(random() % 4) * 10.0f);
        canvas.SetRenderMode(mode);
        canvas.SetSortingOrder(static_cast<int>(random() % 5));
        object.Activate();
        // Orders changed afterwards leave the list unsorted.
        canvas.SetSortingOrder(static_cast<int>(random() % 5));
        canvases.push_back(&canvas);
    }
    // Both states are copied, since the sort rearranges the manager's list in place and a
    // reference would show the new order twice.
    const std::vector<Canvas*> before(Manager().GetSortingRoots().begin(), Manager().GetSortingRoots().end());
    Manager().SortSortingRoots();
    const std::vector<Canvas*> after(Manager().GetSortingRoots().begin(), Manager().GetSortingRoots().end());
    ASSERT_EQ(before.size(), after.size());

    std::vector<Canvas*> overlaysBefore;
    std::vector<Canvas*> overlaysAfter;
    // Starting at infinity lets the first camera canvas pass whatever its distance. Equal
    // distances pass too, so their order among themselves isn't checked.
    float lastDistance = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < after.size(); ++i)
    {
        const int mode = before[i]->GetRenderMode();
        // The sort may exchange canvases only within a mode. If the slots before were overlay,
        // world, overlay, they are the same after, with at most the two overlays swapped.
        EXPECT_EQ(mode, after[i]->GetRenderMode()) << "slot " << i << " keeps its mode";
        if (mode == UI::kWorldSpace)
        {
            EXPECT_EQ(before[i], after[i]) << "world canvases stay in their slots";
        }
        if (mode == UI::kScreenSpaceCamera)
        {
            EXPECT_LE(after[i]->GetPlaneDistance(), lastDistance) << "the larger distance first";
            lastDistance = after[i]->GetPlaneDistance();
        }
        if (mode == UI::kScreenSpaceOverlay)
        {
            overlaysBefore.push_back(before[i]);
            overlaysAfter.push_back(after[i]);
        }
    }
    // The expected order is built apart from the manager: the overlays in their old sequence,
    // sorted stably by order. Comparing pointers also catches two canvases of equal order that
    // changed places.
    std::stable_sort(overlaysBefore.begin(), overlaysBefore.end(),
                     [](const Canvas* a, const Canvas* b)
                     { return a->GetSortingOrder() < b->GetSortingOrder(); });
    EXPECT_EQ(overlaysBefore, overlaysAfter) << "overlays in order, equal orders in their previous order";
}
} // namespace

namespace
{
TEST_F(CanvasTest, DirtyRenderersAreKeptOncePerCanvasUntilConsumed)
{
    UI::Canvas& first = MakeCanvas("First");
    UI::Canvas& second = MakeCanvas("Second");
    // The manager only keeps the renderers' addresses.
    alignas(16) static char storage[2][64];
    // There is no renderer object in this storage, only an address of suitable alignment. The
    // calls below may store and compare the references but must not read a member through them.
    UI::CanvasRenderer& a = *reinterpret_cast<UI::CanvasRenderer*>(storage[0]);
    UI::CanvasRenderer& b = *reinterpret_cast<UI::CanvasRenderer*>(storage[1]);
    Manager().AddDirtyRenderer(first, a);
    Manager().AddDirtyRenderer(first, a);
    Manager().AddDirtyRenderer(first, b);
    Manager().AddDirtyRenderer(second, b);
    EXPECT_EQ(2u, Manager().GetDirtyRendererCount(first));
    // The same renderer b is marked for both canvases. Removing it from the first leaves only a to
    // be visited there, and the second canvas must still count its own b.
    Manager().RemoveDirtyRenderer(first, b);
    std::vector<UI::CanvasRenderer*> visited;
    Manager().ConsumeDirtyRenderers(first,
                                    [&](UI::CanvasRenderer& renderer) { visited.push_back(&renderer); });
    EXPECT_EQ((std::vector<UI::CanvasRenderer*>{&a}), visited);
    EXPECT_EQ(0u, Manager().GetDirtyRendererCount(first));
    EXPECT_EQ(1u, Manager().GetDirtyRendererCount(second));
    Destroy(second.GetGameObject());
    EXPECT_EQ(0u, Manager().GetDirtyRendererCount(second)) << "a destroyed canvas's set goes with it";
}
} // namespace

namespace
{
TEST_F(CanvasTest, DefaultMaterialIsMadeOnceFromTheUIShader)
{
    auto* mapper = static_cast<ScriptMapper*>(
        AllocateInstanceID(ProduceObjectOfClass<ScriptMapper>(kMemBaseObject, kCreationModeRegister)));
    auto* shader = static_cast<Shader*>(
        AllocateInstanceID(ProduceObjectOfClass<Shader>(kMemBaseObject, kCreationModeRegister)));
    // The mapper is what links the name to the shader, and it has to be in its slot before the
    // material is first asked for.
    mapper->AddShader(*shader, "UI/Default");
    SetGameManagerInSlot(kScriptMapperSlot, mapper);

    Material* material = UI::Canvas::GetDefaultCanvasMaterial();
    ASSERT_NE(nullptr, material);
    EXPECT_STREQ("Default UI Material", material->GetName());
    EXPECT_EQ(61, material->GetHideFlags());
    EXPECT_EQ(shader, material->GetShader());
    EXPECT_EQ(material, UI::Canvas::GetDefaultCanvasMaterial()) << "the same material every time";
    // The id is noted before the material is destroyed, because the pointer can't be used
    // afterwards. Ids are compared and not addresses, since a new object may be given the memory
    // of the old one.
    const int32_t first = material->GetInstanceID();
    DestroyAndFreeObject(material);
    Material* again = UI::Canvas::GetDefaultCanvasMaterial();
    ASSERT_NE(nullptr, again);
    EXPECT_NE(first, again->GetInstanceID()) << "made again once destroyed";

    DestroyAndFreeObject(again);
    // The slot is emptied before the mapper is freed, so it never points to a freed object. The
    // material goes before the shader it uses.
    SetGameManagerInSlot(kScriptMapperSlot, nullptr);
    DestroyAndFreeObject(mapper);
    DestroyAndFreeObject(shader);
}
} // namespace

namespace
{
// The Data's UI shader: it declares the properties the canvas drawing and the
// stencil materials set, and its stencil state, colour mask and depth test
// follow them.
TEST_F(CanvasTest, UIShaderReadsItsStencilClipAndDepthStateFromProperties)
{
    const ShaderFixture fixture = MakeUIDefaultShaderFixture(1);
    Tintforge::ShaderErrors errors;
    Tintforge::ParserShaderPtr shader =
        ParseShaderText(fixture.script.data(), fixture.script.size(), 4 /* OpenGL ES 3 */, errors);
    // This has to be an ASSERT, because the lines below read through the pointer.
    ASSERT_NE(nullptr, shader);
    EXPECT_TRUE(errors.GetErrors().empty());
    EXPECT_STREQ("UI/Default", shader->name.c_str());
    std::vector<std::string> properties;
    for (const Tintforge::ParserProperty& property : shader->properties)
        properties.push_back(property.name.c_str());
    // The vectors are compared as a whole, so the declaration order counts as well as the names.
    EXPECT_EQ((std::vector<std::string>{"_MainTex", "_Color", "_StencilRef", "_StencilPass",
                                        "_StencilCompare", "_StencilReadMask", "_StencilWriteMask",
                                        "_ColorWriteMask", "_UseClipRect", "_ClipRect", "_AlphaClip"}),
              properties);

    ASSERT_EQ(1u, shader->subShaders.size());
    ASSERT_EQ(1u, shader->subShaders[0]->passes.size());
    const auto& pass = static_cast<const Tintforge::ParserPass&>(*shader->subShaders[0]->passes[0]);
    const Tintforge::ParserRenderState& state = pass.state.state;
    struct Case
    {
        const char* property;
        int32_t id;
    };
    // Each state value holds the id of the property it is read from, so matching the registered
    // name's id proves the link. The name for the depth test is not among the declared properties
    // above, yet the state still refers to it.
    for (const Case& c :
         {Case{"_StencilRef", state.stencilRef.id}, Case{"_StencilReadMask", state.stencilReadMask.id},
          Case{"_StencilWriteMask", state.stencilWriteMask.id},
          Case{"_StencilCompare", state.stencilOp[Tintforge::kStencilOpComp].id},
          Case{"_StencilPass", state.stencilOp[Tintforge::kStencilOpPass].id},
          Case{"_ColorWriteMask", state.colorMask.id}, Case{"orvex_GUIZTestMode", state.zTest.id}})
        EXPECT_EQ(FastPropertyName::LookupOrRegister(c.property), c.id) << c.property;
    EXPECT_EQ(4u, fixture.entries.size()) << "vertex and fragment programs at both levels";
}
} // namespace

namespace
{
TEST_F(CanvasTest, KnownSortingLayerIsStoredWithItsValue)
{
    auto* tags = static_cast<TagManager*>(
        AllocateInstanceID(ProduceObjectOfClass<TagManager>(kMemBaseObject, kCreationModeRegister)));
    tags->Reset();
    dynamic_array<SortingLayerEntry> layers;
    SortingLayerEntry back;
    back.name = "Back";
    back.uniqueID = 77;
    SortingLayerEntry defaultLayer;
    defaultLayer.name = "Default";
    defaultLayer.uniqueID = 0;
    SortingLayerEntry front;
    front.name = "Front";
    front.uniqueID = 99;
    // The position in this list gives a layer its value, counted from the default layer: Back is 0
    // - 1 = -1, Default is 0 and Front is 2 - 1 = 1. The unique ids, 77 and 99, play no part in
    // the order.
    layers.push_back(back);
    layers.push_back(defaultLayer);
    layers.push_back(front);
    tags->ApplyReadSortingLayers(layers);
    // The layers must be installed before an id is set, since an id that isn't found is replaced
    // by 0.
    SetGameManagerInSlot(kTagManagerSlot, tags);

    Canvas& first = MakeCanvas("First", nullptr, UI::kWorldSpace);
    first.SetSortingLayerID(99);
    EXPECT_EQ(99, first.GetSortingLayerID());
    EXPECT_EQ(1, first.GetSortingLayerValue());
    Canvas& second = MakeCanvas("Second", nullptr, UI::kWorldSpace);
    second.SetSortingLayerID(77);
    EXPECT_EQ(-1, second.GetSortingLayerValue());
    EXPECT_TRUE(Canvas::DrawsBefore(second, first)) << "outside overlays the lower layer draws first";
    // An unknown id doesn't keep the previous layer. Both the id and the value go back to 0, so
    // the canvas ends in the default layer.
    second.SetSortingLayerID(12345);
    EXPECT_EQ(0, second.GetSortingLayerID());
    EXPECT_EQ(0, second.GetSortingLayerValue());

    SetGameManagerInSlot(kTagManagerSlot, nullptr);
    DestroyAndFreeObject(tags);
}

TEST_F(CanvasTest, AwakeAfterLoadSizesAnActiveCanvasAndTheFrameHooksRunTheUpdates)
{
    Canvas& canvas = MakeCanvas("Canvas");
    RectTransform& rect = RectOf(canvas);
    // The wrong size is set on purpose, so that 320 x 240 afterwards can only come from the call
    // under test. It is set again before the frame hook for the same reason.
    rect.SetSizeDelta(Vector2f(1.0f, 1.0f));
    GameObject& child = Make("Child", &canvas.GetGameObject(), {"CanvasMessageListener"});
    const int before = ListenerOf(child).dimensionsChanged;
    canvas.AwakeAfterLoad(0);
    ExpectVector2(Vector2f(320.0f, 240.0f), rect.GetSizeDelta());
    EXPECT_GT(ListenerOf(child).dimensionsChanged, before);
    EXPECT_TRUE(canvas.GetBatchSource().IsRaised(UI::kCanvasBatchRebuildAndRegather));

    rect.SetSizeDelta(Vector2f(1.0f, 1.0f));
    // The hooks are function pointers, so they are asserted before use. Only CanvasUpdateAll is
    // called here; for the other one the test checks that it is set.
    ASSERT_NE(nullptr, GetPlayerLoopHooks().CanvasUpdateAll);
    ASSERT_NE(nullptr, GetPlayerLoopHooks().CanvasCameraSpaceUpdate);
    GetPlayerLoopHooks().CanvasUpdateAll();
    ExpectVector2(Vector2f(320.0f, 240.0f), rect.GetSizeDelta());
}
} // namespace
