/*
 * Runs horizontal, vertical and grid layout groups through layout passes and compares where their
 * children end up. A test builds a group under a canvas, sets its properties, raises a frame and
 * then reads placements and reported sizes; before that frame the children still have the rect
 * they were created with. A frame also empties the queue of pending rebuilds, so the test that
 * counts queued rebuilds raises one between its steps. The paddings go to the base fixture, which
 * frees them at teardown.
 */
#include "managed/OrvexEngine/Canvas.h"
#include "managed/UI/Layout/GridLayoutGroup.h"
#include "managed/UI/Layout/LayoutElement.h"
#include "managed/UI/Layout/LayoutGroup.h"
#include "managed/UI/Layout/LayoutRebuilder.h"
#include "managed/UI/Layout/LayoutUtility.h"
#include "managed/UI/tests/LayoutTestSupport.h"

#include <string>
#include <vector>

namespace
{
using namespace OrvexEngine;
using GameObject = OrvexEngine::GameObject;
using ui_test::PlacementOf;
using zembla::Ref;
using Floats = std::vector<float>;

// Groups and their children on a canvas; the layout runs in the update
// registry's passes, raised as a frame.
class LayoutGroupTest : public ui_test::LayoutFixture
{
protected:
    // The base runs first: it creates the world in which the canvas is made, and it empties the
    // rebuild queue.
    void SetUp() override
    {
        LayoutFixture::SetUp();
        m_Canvas = NewCanvas("Canvas");
    }
    // A group may be larger than its 200 x 200 canvas, since placements are measured from the
    // group's own edges and the canvas size never enters the expected numbers.
    RectTransform* GroupRect(float width, float height)
    {
        return NewRect("Group", m_Canvas, 0, 0, width, height);
    }
    // KeepOffset records the padding the group came with, so that TearDown frees it. A test that
    // replaces the padding has to pass the new one through KeepOffset as well, as the old one
    // stays recorded.
    template <class G> G* Group(float width, float height)
    {
        G* group = AddScript<G>(GroupRect(width, height)->get_gameObject());
        KeepOffset(group->get_padding());
        return group;
    }
    // The child starts as a 10 x 10 rect, a size that no test here expects after a frame, so a
    // group that failed to place it would show. The default heights of -1 mean that the element
    // reports no height; a negative report is passed over when sizes are read.
    LayoutElement* Child(LayoutGroup* group, const char* name, float minWidth, float preferredWidth,
                         float minHeight = -1.0f, float preferredHeight = -1.0f)
    {
        RectTransform* rect = NewRect(name, group->get_gameObject(), 0, 0, 10, 10);
        LayoutElement* element = AddScript<LayoutElement>(rect->get_gameObject());
        element->set_minWidth(minWidth);
        element->set_preferredWidth(preferredWidth);
        element->set_minHeight(minHeight);
        element->set_preferredHeight(preferredHeight);
        return element;
    }
    // The component's object must have a RectTransform; the helpers here create their objects with
    // one.
    static RectTransform* RectOf(Component* component) { return component->GetComponent<RectTransform>(); }
    static void Frame() { Canvas::SendWillRenderCanvases(); }

    // Belongs to the test's world, which TearDown takes down; each SetUp makes a new one.
    GameObject* m_Canvas = nullptr;
};

// Three children of preferred width 50 with two gaps of 10 make a preferred total of 170. The
// cases set the group's width above that total, between minimum and preferred, and below the
// minimum.
TEST_F(LayoutGroupTest, AHorizontalGroupAlignsSharesAndShrinksItsRowOfChildren)
{
    struct Case
    {
        const char* name;
        float groupWidth;
        bool forceExpand;
        TextAnchor alignment;
        float minWidth;
        Floats left;
        Floats width;
    };
    // The surplus 300 - 170 = 130 split among three children. Each child grows to 50 + 43.33, so
    // the second starts at 93.33 + 10 = 103.33, which is 60 + third.
    const float third = 130.0f / 3.0f;
    const Case cases[] = {
        {"upper left", 300, false, TextAnchor::UpperLeft, 0, {0, 60, 120}, {50, 50, 50}},
        {"middle centre", 300, false, TextAnchor::MiddleCenter, 0, {65, 125, 185}, {50, 50, 50}},
        {"force expand",
         300,
         true,
         TextAnchor::UpperLeft,
         0,
         {0, 60 + third, 120 + 2 * third},
         {50 + third, 50 + third, 50 + third}},
        // A third of the way from the minimum total 80 to the preferred 170.
        {"between min and preferred", 110, false, TextAnchor::UpperLeft, 20, {0, 40, 80}, {30, 30, 30}},
        // Below the minimum the block overflows to the right, whatever the alignment.
        {"below min", 50, false, TextAnchor::MiddleCenter, 20, {0, 30, 60}, {20, 20, 20}},
    };
    // At width 110 the group is (110 - 80) / (170 - 80) = 1/3 of the way up, so each child gets 20
    // + 30 / 3 = 30. Centring at width 300 moves the row by 130 / 2 = 65.
    for (const Case& c : cases)
    {
        auto* group = Group<HorizontalLayoutGroup>(c.groupWidth, 100);
        group->set_spacing(10);
        group->set_childForceExpandWidth(c.forceExpand);
        group->set_childAlignment(c.alignment);
        std::vector<RectTransform*> children;
        for (const char* name : {"A", "B", "C"})
            children.push_back(RectOf(Child(group, name, c.minWidth, 50)));
        Frame();
        for (size_t i = 0; i < children.size(); ++i)
        {
            const ui_test::Placement placed = PlacementOf(children[i]);
            // The tolerance absorbs float rounding in the thirds.
            EXPECT_NEAR(c.left[i], placed.left, 1e-3) << c.name << " child " << i;
            EXPECT_NEAR(c.width[i], placed.width, 1e-3) << c.name << " child " << i;
        }
        // The reported totals come from the children and the spacing, 20 for two gaps, and do not
        // depend on the group's own width.
        EXPECT_FLOAT_EQ(c.minWidth * 3 + 20, group->get_minWidth()) << c.name;
        EXPECT_FLOAT_EQ(170, group->get_preferredWidth()) << c.name;
        // Forced expansion counts each child as one flexible share even though none of them asks
        // for any, hence 3.
        EXPECT_FLOAT_EQ(c.forceExpand ? 3.0f : 0.0f, group->get_flexibleWidth()) << c.name;
        // Takes the group down before the next case, so that the next frame lays out just one
        // group.
        OrvexEngine::Object::DestroyImmediate(group->get_gameObject());
    }
}

// The height is the cross axis of a horizontal group: nothing is shared out, and the child is
// sized on its own against the inner height of 90.
TEST_F(LayoutGroupTest, AcrossItsAxisAChildFillsTheInnerHeightOrTakesItsPreferredHeightAligned)
{
    struct Case
    {
        const char* name;
        bool forceExpand;
        float minHeight;
        float top;
        float height;
    };
    // A group 100 high with 5 above and 5 below: an inner height of 90.
    const Case cases[] = {
        {"force expand", true, 0, 5, 90},
        {"preferred, centred", false, 0, 35, 30},
        {"min above the inner height", false, 95, 2.5f, 95},
    };
    // Centred, the child starts at 5 + (90 - 30) / 2 = 35. With a minimum of 95 the leftover is
    // negative, 5 + (90 - 95) / 2 = 2.5, so the child sticks out equally above and below the inner
    // area.
    for (const Case& c : cases)
    {
        auto* group = Group<HorizontalLayoutGroup>(300, 100);
        group->get_padding()->set_top(5);
        group->get_padding()->set_bottom(5);
        group->set_childForceExpandHeight(c.forceExpand);
        group->set_childAlignment(TextAnchor::MiddleCenter);
        RectTransform* child = RectOf(Child(group, "A", 0, 50, c.minHeight, 30));
        Frame();
        const ui_test::Placement placed = PlacementOf(child);
        EXPECT_FLOAT_EQ(c.top, placed.top) << c.name;
        EXPECT_FLOAT_EQ(c.height, placed.height) << c.name;
        // A minimum above the preferred height lifts it: 95 + 10 = 105 in the last case, 30 + 10 =
        // 40 in the others.
        EXPECT_FLOAT_EQ(std::max(c.minHeight, 30.0f) + 10, group->get_preferredHeight()) << c.name;
        OrvexEngine::Object::DestroyImmediate(group->get_gameObject());
    }
}

// B starts below the top padding, A and one gap: 4 + 20 + 6 = 30. Its width is 100 - 3 = 97, as
// just the left side is padded.
TEST_F(LayoutGroupTest, AVerticalGroupStacksItsChildrenDownFromThePadding)
{
    auto* group = Group<VerticalLayoutGroup>(100, 300);
    group->get_padding()->set_top(4);
    group->get_padding()->set_left(3);
    group->set_spacing(6);
    group->set_childForceExpandHeight(false);
    RectTransform* a = RectOf(Child(group, "A", 0, 40, 0, 20));
    RectTransform* b = RectOf(Child(group, "B", 0, 60, 0, 30));
    Frame();
    EXPECT_FLOAT_EQ(4, PlacementOf(a).top);
    EXPECT_FLOAT_EQ(30, PlacementOf(b).top);
    EXPECT_FLOAT_EQ(30, PlacementOf(b).height);
    // Force-expanded across: the inner width.
    EXPECT_FLOAT_EQ(3, PlacementOf(b).left);
    EXPECT_FLOAT_EQ(97, PlacementOf(b).width);
    // Heights add up along the axis, 4 + 20 + 6 + 30 = 60; across it the widest child counts, 3 +
    // 60 = 63.
    EXPECT_FLOAT_EQ(60, group->get_preferredHeight());
    EXPECT_FLOAT_EQ(63, group->get_preferredWidth());
}

// A child drops out when its object is inactive or when all of its ignorers say to ignore it. One
// ignorer that answers no is enough to keep it.
TEST_F(LayoutGroupTest, OnlyActiveChildrenThatSomeIgnorerKeepsTakePlace)
{
    auto* group = Group<HorizontalLayoutGroup>(300, 100);
    group->set_spacing(10);
    group->set_childForceExpandWidth(false);
    RectTransform* active = RectOf(Child(group, "Active", 0, 50));
    RectTransform* inactive = RectOf(Child(group, "Inactive", 0, 50));
    inactive->get_gameObject()->SetActive(false);
    LayoutElement* ignored = Child(group, "Ignored", 0, 50);
    ignored->set_ignoreLayout(true);
    // The second element also asks to be ignored, so no ignorer is left to keep this child. Kept
    // differs in that its first element does not ask.
    AddScript<LayoutElement>(ignored->get_gameObject())->set_ignoreLayout(true);
    LayoutElement* kept = Child(group, "Kept", 0, 50);
    AddScript<LayoutElement>(kept->get_gameObject())->set_ignoreLayout(true);
    // A disabled ignorer is asked as well.
    LayoutElement* keptByDisabled = Child(group, "KeptByDisabled", 0, 50);
    keptByDisabled->set_enabled(false);
    Frame();

    Ref<ManagedList<RectTransform>> children = group->get_rectChildren();
    // Stops the test here if the count is wrong, as the reads below index the list.
    ASSERT_EQ(3, children->get_Count());
    EXPECT_EQ(active, children->get_Item(0).Get());
    EXPECT_EQ(RectOf(kept), children->get_Item(1).Get());
    EXPECT_EQ(RectOf(keptByDisabled), children->get_Item(2).Get());
    // One 50 wide child and a gap come before it. The next child starts at 60 + 50 + 10 = 120, so
    // neither the inactive nor the ignored child leaves a hole.
    EXPECT_FLOAT_EQ(60, PlacementOf(RectOf(kept)).left);
    // The disabled element reports nothing: preferred width 0.
    EXPECT_FLOAT_EQ(120, PlacementOf(RectOf(keptByDisabled)).left);
    EXPECT_FLOAT_EQ(0, PlacementOf(RectOf(keptByDisabled)).width);

    // A null child is skipped.
    group->PlaceChild(Ref<RectTransform>(), 0, 5, 5);
}

// The insets are left 3, right 4, top 5 and bottom 6, giving 7 across and 11 down.
TEST_F(LayoutGroupTest, AGroupWithoutChildrenReportsItsPadding)
{
    auto* horizontal = Group<HorizontalLayoutGroup>(300, 100);
    auto* grid = Group<GridLayoutGroup>(300, 100);
    for (LayoutGroup* group : {static_cast<LayoutGroup*>(horizontal), static_cast<LayoutGroup*>(grid)})
    {
        // This replaces the padding that Group already recorded, so the new one is recorded too.
        group->set_padding(KeepOffset(zembla::New<RectOffset>(3, 4, 5, 6)));
    }
    Frame();
    RectTransform* rect = RectOf(horizontal);
    EXPECT_FLOAT_EQ(7, LayoutUtility::GetMinWidth(rect));
    EXPECT_FLOAT_EQ(7, LayoutUtility::GetPreferredWidth(rect));
    EXPECT_FLOAT_EQ(11, LayoutUtility::GetMinHeight(rect));
    EXPECT_FLOAT_EQ(11, LayoutUtility::GetPreferredHeight(rect));
    EXPECT_FLOAT_EQ(0, LayoutUtility::GetFlexibleWidth(rect));
    EXPECT_FLOAT_EQ(0, LayoutUtility::GetFlexibleHeight(rect));
    // The grid's formulas with no cells: one column less its spacing, no rows.
    EXPECT_FLOAT_EQ(107, grid->get_minWidth());
    // No rows leave just the padding of 5 + 6, whereas the width still counts one column: 100 + 7
    // = 107.
    EXPECT_FLOAT_EQ(11, grid->get_minHeight());
    EXPECT_FLOAT_EQ(-1, grid->get_flexibleWidth());
}

// The first four writes repeat the values a new grid already has, so this test also pins those
// defaults.
TEST_F(LayoutGroupTest, SettingAGroupPropertyToItsValueQueuesNothing)
{
    auto* group = Group<GridLayoutGroup>(300, 100);
    Frame();
    ASSERT_EQ(0, Queued());
    group->set_cellSize(Vector2(100, 100));
    group->set_constraintCount(2);
    group->set_childAlignment(TextAnchor::UpperLeft);
    group->set_padding(group->get_padding());
    EXPECT_EQ(0, Queued());
    group->set_constraintCount(3);
    EXPECT_EQ(1, Queued());
    // The canvas has no layout group, so the climb from the group ends at the group itself.
    EXPECT_EQ(static_cast<Transform*>(RectOf(group)), QueuedRoot(0));

    // A constraint count below 1 is raised to 1, so later divisions by it never meet zero.
    for (int32_t given : {0, -2})
    {
        group->set_constraintCount(given);
        EXPECT_EQ(1, group->get_constraintCount()) << given;
    }
    Frame();

    // A new child, a disabled group and a resized root group each queue a rebuild.
    NewRect("New", group->get_gameObject(), 0, 0, 10, 10);
    EXPECT_EQ(1, Queued());
    Frame();
    RectOf(group)->set_sizeDelta(Vector2(320, 100));
    EXPECT_EQ(1, Queued());
    Frame();
    // Once disabled, the group no longer counts as a controller of its own rect, so marking it
    // finds nothing to rebuild.
    group->set_enabled(false);
    EXPECT_EQ(0, Queued()) << "nothing above it and no controller left";
}

class GridTest : public LayoutGroupTest
{
protected:
    // The cells are kept in child order, which is the order a grid fills. They add up in m_Cells,
    // so a test calls this once.
    GridLayoutGroup* Grid(float width, float height, int32_t cells)
    {
        GridLayoutGroup* grid = Group<GridLayoutGroup>(width, height);
        for (int32_t i = 0; i < cells; ++i)
            m_Cells.push_back(
                NewRect(("Cell" + std::to_string(i)).c_str(), grid->get_gameObject(), 0, 0, 10, 10));
        return grid;
    }
    // The column and row of each cell of 100 x 100.
    std::vector<std::pair<int, int>> Cells()
    {
        // Division and truncation give whole indices because the cells are 100 x 100 with no
        // spacing or padding: left 200 becomes column 2. Other cell sizes need PlacementOf
        // directly.
        std::vector<std::pair<int, int>> cells;
        for (RectTransform* cell : m_Cells)
        {
            const ui_test::Placement placed = PlacementOf(cell);
            cells.emplace_back(static_cast<int>(placed.left / 100), static_cast<int>(placed.top / 100));
        }
        return cells;
    }
    using Cells_t = std::vector<std::pair<int, int>>;
    std::vector<RectTransform*> m_Cells;
};

// A width of 350 holds three columns of 100, so seven cells need three rows.
TEST_F(GridTest, AFlexibleGridFillsRowsFromItsStartCorner)
{
    GridLayoutGroup* grid = Grid(350, 500, 7);
    Frame();
    EXPECT_EQ((Cells_t{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}}), Cells());
    EXPECT_FLOAT_EQ(100, PlacementOf(m_Cells[0]).width);
    // The minimum width is that of one column, while the minimum height already counts the three
    // rows that fit the current width.
    EXPECT_FLOAT_EQ(100, grid->get_minWidth());
    EXPECT_FLOAT_EQ(300, grid->get_preferredWidth());
    EXPECT_FLOAT_EQ(300, grid->get_minHeight());

    grid->set_startCorner(GridCorner::UpperRight);
    Frame();
    // Columns are mirrored as 2 - column, so the single cell of the last row moves to the right
    // edge.
    EXPECT_EQ((Cells_t{{2, 0}, {1, 0}, {0, 0}, {2, 1}, {1, 1}, {0, 1}, {2, 2}}), Cells());
}

// With the default count of 2 rows, five cells need 5 / 2 rounded up, 3 columns: 300 wide and 200
// high.
TEST_F(GridTest, AFixedRowCountGivesTheColumnsAndAVerticalStartFillsColumnByColumn)
{
    GridLayoutGroup* grid = Grid(350, 500, 5);
    grid->set_constraint(GridConstraint::FixedRowCount);
    grid->set_startAxis(GridAxis::Vertical);
    Frame();
    EXPECT_FLOAT_EQ(300, grid->get_preferredWidth());
    EXPECT_FLOAT_EQ(200, grid->get_minHeight());
    EXPECT_EQ((Cells_t{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}}), Cells());
}

// The count of columns or rows is held to at least one, and the lines actually used to the number
// of children, so a huge count neither loses cells nor spreads them out.
TEST_F(GridTest, AFixedCountFarAboveTheChildrenStillGivesEveryChildACell)
{
    // 3 / 5000 - 0.001 rounds up to 0 columns.
    GridLayoutGroup* grid = Grid(350, 500, 3);
    grid->set_constraint(GridConstraint::FixedRowCount);
    grid->set_constraintCount(5000);
    Frame();
    EXPECT_EQ((Cells_t{{0, 0}, {0, 1}, {0, 2}}), Cells());
    EXPECT_FLOAT_EQ(100, grid->get_preferredWidth());

    // The same count now applies to columns: three cells fit in one row, and the vertical start
    // moves on to a new column after each cell.
    grid->set_constraint(GridConstraint::FixedColumnCount);
    grid->set_startAxis(GridAxis::Vertical);
    Frame();
    EXPECT_EQ((Cells_t{{0, 0}, {1, 0}, {2, 0}}), Cells());
    EXPECT_FLOAT_EQ(100, grid->get_minHeight());
}

// Width and spacing are both 0 here, so the column count cannot come from dividing 350 by them.
// All cells land at the same spot, and the height is that of one row, 100.
TEST_F(GridTest, CellsWithoutWidthShareOneRow)
{
    GridLayoutGroup* grid = Grid(350, 500, 3);
    grid->set_cellSize(Vector2(0, 100));
    Frame();
    for (RectTransform* cell : m_Cells)
    {
        EXPECT_FLOAT_EQ(0, PlacementOf(cell).left);
        EXPECT_FLOAT_EQ(0, PlacementOf(cell).top);
    }
    EXPECT_FLOAT_EQ(100, grid->get_minHeight());
}
} // namespace
