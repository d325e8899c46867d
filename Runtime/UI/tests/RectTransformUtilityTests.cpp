// The rect transform utility: hit tests with and without a camera, pixel snapping.
#include "Runtime/UI/Canvas/RectTransformUtility.h"
#include "Runtime/UI/tests/UITestSupport.h"

namespace
{
using UI::Canvas;

// Runs on the fixture's default screen of 320 x 240, whose centre is (160, 120).
class RectTransformUtilityTest : public UIFixture
{
};

// An overlay canvas of scale factor 2 on this screen has its rect at x = -400.
class WideScreenUtilityTest : public UIFixture
{
protected:
    WideScreenUtilityTest() : UIFixture(1600, 1200) {}
};

TEST_F(RectTransformUtilityTest, WithoutACameraTheBorderCountsAsInside)
{
    GameObject& object = Make("Rect", nullptr, {});
    RectTransform& rect = RectOf(object);
    // The rect is centred on its position, so it spans x from 150 to 250 and y from 75 to 125. The
    // cases sit on those borders and a tenth of a pixel beyond them.
    rect.SetSizeDelta(Vector2f(100.0f, 50.0f));
    rect.SetPosition(Vector3f(200.0f, 100.0f, 0.0f));
    struct Case
    {
        Vector2f point;
        bool inside;
    };
    const Case cases[] = {
        {{200.0f, 100.0f}, true},  {{150.0f, 100.0f}, true}, {{250.0f, 125.0f}, true},
        {{200.0f, 75.0f}, true},   {{150.0f, 75.0f}, true},  {{149.9f, 100.0f}, false},
        {{200.0f, 125.1f}, false}, {{0.0f, 0.0f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, UI::RectangleContainsScreenPoint(&rect, c.point, nullptr))
            << c.point.x << ", " << c.point.y;
    // A null rect contains no point.
    EXPECT_FALSE(UI::RectangleContainsScreenPoint(nullptr, Vector2f(0.0f, 0.0f), nullptr));
}

TEST_F(RectTransformUtilityTest, WithACameraEitherTriangleIsHit)
{
    Camera& camera = MakeCamera("Camera");
    camera.SetOrthographic(true);
    // The orthographic size is half the view's height: 2 x 120 units over 240 pixels make one unit
    // per pixel. The rect then covers pixels 110 to 210 across and 70 to 170 up.
    camera.SetOrthographicSize(120.0f);
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(0.0f, 0.0f, -10.0f));
    GameObject& object = Make("Rect", nullptr, {});
    RectTransform& rect = RectOf(object);
    rect.SetSizeDelta(Vector2f(100.0f, 100.0f));
    rect.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    // The screen centre (160, 120) looks at the world origin, one pixel per unit.
    struct Case
    {
        Vector2f point;
        bool inside;
    };
    // Pixel (130, 150) is world point (-30, 30), above the diagonal from the lower-left to the
    // upper-right corner, and (190, 90) is (30, -30), below it. A hit test that tried a single
    // triangle would miss one of them.
    const Case cases[] = {
        {{130.0f, 150.0f}, true},  // upper-left triangle (corners 0, 1, 2)
        {{190.0f, 90.0f}, true},   // lower-right triangle (corners 0, 2, 3)
        {{160.0f, 120.0f}, true},  // the diagonal
        {{220.0f, 120.0f}, false}, // beyond the right edge
        {{160.0f, 180.0f}, false}, // above
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, UI::RectangleContainsScreenPoint(&rect, c.point, &camera))
            << c.point.x << ", " << c.point.y;
}

TEST_F(WideScreenUtilityTest, PixelAdjustPointSnapsInCanvasSpace)
{
    Canvas& canvas = MakeCanvas("Canvas");
    canvas.SetScaleFactor(2.0f);
    // The expected values below depend on this origin: 1600 / 2 = 800 units of width, centred on
    // 0.
    ASSERT_FLOAT_EQ(-400.0f, RectOf(canvas).GetRect().x);
    GameObject& element = Make("Element", &canvas.GetGameObject(), {});
    const Vector2f snapped = UI::PixelAdjustPoint(Vector2f(10.3f, 7.1f), &element.GetTransform(), &canvas);
    EXPECT_NEAR(10.5f, snapped.x, 1e-4f) << "(-400 + floor(2 x 10.3 + 400 + 0.5)) / 2";
    // The canvas is 600 units high and starts at y = -300: floor(14.2 + 300 + 0.5) = 314, and
    // (-300 + 314) / 2 = 7.
    EXPECT_NEAR(7.0f, snapped.y, 1e-4f);
}

TEST_F(WideScreenUtilityTest, AncestorsAddTheirRoundingResidue)
{
    Canvas& canvas = MakeCanvas("Canvas");
    GameObject& first = Make("First", &canvas.GetGameObject(), {}, true, "Transform");
    // Taken alone, 0.3 and the next object's 0.4 both round to 0 and leave residues of -0.3 and
    // -0.4. Rounding their sum of 0.7 in one go would give 1 and a residue of +0.3 instead.
    first.GetTransform().SetLocalPosition(Vector3f(0.3f, 0.0f, 0.0f));
    GameObject& second = Make("Second", &first, {}, true, "Transform");
    second.GetTransform().SetLocalPosition(Vector3f(0.4f, 0.0f, 0.0f));
    GameObject& element = Make("Element", &second, {}, true, "Transform");
    // The residue -0.7 cancels the ancestors' offset 0.7: 10.3 snaps in canvas
    // space as 10.3 (to 10), then moves back by 0.7.
    const Vector2f snapped = UI::PixelAdjustPoint(Vector2f(10.3f, 0.0f), &element.GetTransform(), &canvas);
    // 10 - 0.7 = 9.3: the result is in the element's own space, so it need not be a whole number.
    EXPECT_NEAR(9.3f, snapped.x, 1e-4f);
}

TEST_F(WideScreenUtilityTest, PixelAdjustRectSnapsItsEdges)
{
    Canvas& canvas = MakeCanvas("Canvas");
    GameObject& element = Make("Element", &canvas.GetGameObject(), {});
    RectOf(element).SetSizeDelta(Vector2f(10.6f, 20.2f));
    const Rectf snapped = UI::PixelAdjustRect(&RectOf(element), &canvas);
    // The rect is (-5.3, -10.1, 10.6, 20.2); each edge goes to the nearest pixel.
    EXPECT_NEAR(-5.0f, snapped.x, 1e-4f);
    EXPECT_NEAR(-10.0f, snapped.y, 1e-4f);
    // The size follows from the snapped edges: the right edge 5.3 goes to 5, and 5 - (-5) = 10.
    // Rounding the width of 10.6 by itself would give 11.
    EXPECT_NEAR(10.0f, snapped.width, 1e-4f);
    EXPECT_NEAR(20.0f, snapped.height, 1e-4f);
    // A null rect transform gives an empty rect.
    const Rectf none = UI::PixelAdjustRect(nullptr, &canvas);
    EXPECT_EQ(Rectf(0.0f, 0.0f, 0.0f, 0.0f), none);
}

TEST_F(RectTransformUtilityTest, WorldSpaceOrMissingCanvasLeavesPointsAndRectsAlone)
{
    Canvas& world = MakeCanvas("World", nullptr, UI::kWorldSpace);
    GameObject& element = Make("Element", &world.GetGameObject(), {});
    RectOf(element).SetSizeDelta(Vector2f(10.6f, 20.2f));
    // Both coordinates have a fraction, so any snapping would change them and fail the exact
    // comparisons below.
    const Vector2f point(10.3f, 7.7f);
    EXPECT_EQ(point, UI::PixelAdjustPoint(point, &element.GetTransform(), &world));
    EXPECT_EQ(point, UI::PixelAdjustPoint(point, &element.GetTransform(), nullptr));
    // A missing transform also hands the point back unchanged.
    EXPECT_EQ(point, UI::PixelAdjustPoint(point, nullptr, &world));
    EXPECT_EQ(RectOf(element).GetRect(), UI::PixelAdjustRect(&RectOf(element), &world));
}
} // namespace
