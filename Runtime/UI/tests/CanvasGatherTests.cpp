/*
 * Checks how a canvas update numbers the renderers below a canvas and fills its batch source.
 * Renderers and nested canvases are made as children of a root, `UpdateBatches` walks them, and
 * the tests read back absolute depths, element lists, handle lists and flags. Depth numbers run on
 * through nested canvases, while each canvas keeps its own element list. Depths are read after an
 * update, since that is what assigns them.
 */
#include "Runtime/UI/Canvas/CanvasRenderer.h"
#include "Runtime/UI/tests/UITestSupport.h"

using namespace UI;

namespace
{
class CanvasGatherTest : public UIFixture
{
public:
    CanvasRenderer& Renderer(const char* name, GameObject& parent)
    {
        GameObject& object = Make(name, &parent, {"CanvasRenderer"});
        return *DynamicCastToCanvasRenderer(object.FindComponentByExactClassID(CanvasRenderer::kClassID));
    }
};

// Depths follow sibling order, with the nested canvas's renderers numbered in between: 0 and 1
// before it, 2 and 3 inside it, 4 after it.
TEST_F(CanvasGatherTest, ANestedCanvasIsNumberedWhereItStands)
{
    Canvas& root = MakeCanvas("Root");
    CanvasRenderer& first = Renderer("First", root.GetGameObject());
    CanvasRenderer& second = Renderer("Second", root.GetGameObject());
    GameObject& nestedObject = Make("Nested", &root.GetGameObject(), {"Canvas"});
    Canvas& nested = CanvasOf(nestedObject);
    CanvasRenderer& inner1 = Renderer("Inner1", nestedObject);
    CanvasRenderer& inner2 = Renderer("Inner2", nestedObject);
    CanvasRenderer& third = Renderer("Third", root.GetGameObject());
    ASSERT_EQ(&root, nested.GetParentCanvas());

    root.UpdateBatches();

    EXPECT_EQ(0, first.GetAbsoluteDepth());
    EXPECT_EQ(1, second.GetAbsoluteDepth());
    EXPECT_EQ(2, inner1.GetAbsoluteDepth());
    EXPECT_EQ(3, inner2.GetAbsoluteDepth());
    EXPECT_EQ(4, third.GetAbsoluteDepth());
    // Three renderers and the nested canvas's placeholder.
    const CanvasBatchSource& source = root.GetBatchSource();
    // Elements are First, Second, the placeholder and Third. The assertion stops the test before
    // index 2 is read from a shorter list. The placeholder has no renderer handle, hence 4
    // elements but 3 handles.
    ASSERT_EQ(4u, source.elements.size());
    EXPECT_EQ(1, source.elements[2].placeholder);
    EXPECT_EQ(3u, source.handles.size());
    EXPECT_EQ(2u, nested.GetBatchSource().elements.size());
    EXPECT_FALSE(source.IsRaised(kCanvasBatchRegather));
    EXPECT_FALSE(source.IsRaised(kCanvasBatchRebuild));
}

// A renderer with a pop instruction takes two places, one before its children and one after them:
// Parent 0, Child 1, Parent's pop 2, After 3.
TEST_F(CanvasGatherTest, APopElementFollowsTheDescendants)
{
    Canvas& root = MakeCanvas("Root");
    CanvasRenderer& parent = Renderer("Parent", root.GetGameObject());
    parent.SetHasPopInstruction(true);
    CanvasRenderer& child = Renderer("Child", parent.GetGameObject());
    CanvasRenderer& after = Renderer("After", root.GetGameObject());

    root.UpdateBatches();

    EXPECT_EQ(0, parent.GetAbsoluteDepth());
    EXPECT_EQ(1, child.GetAbsoluteDepth());
    EXPECT_EQ(2, parent.GetPopHandle().absoluteDepth);
    EXPECT_EQ(3, after.GetAbsoluteDepth());
    EXPECT_EQ(2, parent.GetPopHandle().elementIndex);
}

TEST_F(CanvasGatherTest, ARegatherStartsFromNothing)
{
    Canvas& root = MakeCanvas("Root");
    CanvasRenderer& first = Renderer("First", root.GetGameObject());
    CanvasRenderer& second = Renderer("Second", root.GetGameObject());
    root.UpdateBatches();
    ASSERT_EQ(1, second.GetAbsoluteDepth());

    Destroy(first.GetGameObject());
    // Destroying a renderer only raises the flag; Second keeps its old number until the next
    // update moves it from 1 to 0 and drops the destroyed handle.
    EXPECT_TRUE(root.GetBatchSource().IsRaised(kCanvasBatchRegather));
    root.UpdateBatches();
    EXPECT_EQ(0, second.GetAbsoluteDepth());
    EXPECT_EQ(1u, root.GetBatchSource().handles.size());
    EXPECT_EQ(0u, Manager().GetDirtyRendererCount(root));
}

TEST_F(CanvasGatherTest, APlaceholderCoversTheNestedCanvasRect)
{
    Canvas& root = MakeCanvas("Root");
    GameObject& nestedObject = Make("Nested", &root.GetGameObject(), {"Canvas"});
    RectOf(nestedObject).SetSizeDelta(Vector2f(20, 10));
    Renderer("Inner", nestedObject);
    root.UpdateBatches();
    ASSERT_EQ(1u, root.GetBatchSource().elements.size());
    const CanvasRenderElement& placeholder = root.GetBatchSource().elements[0];
    EXPECT_EQ(1, placeholder.placeholder);
    // Only the extents are compared. They come from the nested canvas's size of 20 by 10, as Inner
    // has no mesh.
    EXPECT_FLOAT_EQ(20.0f, placeholder.canvasBounds.m_Max.x - placeholder.canvasBounds.m_Min.x);
    EXPECT_FLOAT_EQ(10.0f, placeholder.canvasBounds.m_Max.y - placeholder.canvasBounds.m_Min.y);
}
TEST_F(CanvasGatherTest, TheManagerUpdatesEverySortingRoot)
{
    Canvas& first = MakeCanvas("First");
    Canvas& second = MakeCanvas("Second");
    CanvasRenderer& a = Renderer("A", first.GetGameObject());
    CanvasRenderer& b = Renderer("B", second.GetGameObject());
    Manager().UpdateCanvasBatches();
    // Numbering restarts at 0 for each root canvas.
    EXPECT_EQ(0, a.GetAbsoluteDepth());
    EXPECT_EQ(0, b.GetAbsoluteDepth());
    EXPECT_EQ(0u, Manager().GetDirtyRendererCount(first));
    EXPECT_EQ(0u, Manager().GetDirtyRendererCount(second));
}
} // namespace
