/*
 * Checks how layout sizes are read from a rect's components and how rebuilds are marked, queued
 * and run. Small probe components report set sizes and note each call in a shared list, so a test
 * can compare the exact order of a pass. Marking a rect climbs to the outermost group above it and
 * queues that root once; a raised frame or an immediate rebuild then runs the horizontal axis in
 * full before the vertical one. The last tests watch the pool of rebuild records and the
 * collector's byte count across repeated rebuilds.
 */
#include "managed/UI/Layout/LayoutRebuilder.h"
#include "managed/UI/Layout/LayoutUtility.h"

#include "managed/OrvexEngine/Canvas.h"
#include "managed/UI/Graphics/CanvasUpdateRegistry.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "managed/UI/tests/LayoutTestSupport.h"

#include <gc/gc.h>

namespace
{
using namespace OrvexEngine;
using GameObject = OrvexEngine::GameObject;
using ui_test::Calls;
using zembla::Ref;
using Strings = std::vector<std::string>;

// A layout element whose reports the test sets; it notes its calculations.
class ElementReport : public UIBehaviour, public ILayoutElement
{
    ZEMBLA_CLASS(ElementReport, UIBehaviour)
public:
    // The notes hold the object's name and the axis, for example "Child calc h", so tests that
    // compare them give their objects distinct names.
    void CalculateHorizontalInput() override { Calls().push_back(ui_test::NameOf(this) + " calc h"); }
    void CalculateVerticalInput() override { Calls().push_back(ui_test::NameOf(this) + " calc v"); }
    float get_minWidth() override { return minWidth; }
    float get_preferredWidth() override { return preferredWidth; }
    // A negative size means "no report": the reads pass over it and go on to other elements, and
    // end at 0 if none reports.
    float get_flexibleWidth() override { return -1.0f; }
    float get_minHeight() override { return -1.0f; }
    float get_preferredHeight() override { return -1.0f; }
    float get_flexibleHeight() override { return -1.0f; }
    int32_t get_layoutPriority() override { return priority; }

    // Zero when added; Report sets them.
    float minWidth;
    float preferredWidth;
    // Compared with the 0 of GroupReport: 1 makes this element win, 0 makes the two tie.
    int32_t priority;
};

// A group reporting a total min width of 80 at priority 0.
class GroupReport : public UIBehaviour, public ILayoutGroup, public ILayoutElement
{
    // As a group and an element at once it is called in both halves of an axis, first to calculate
    // and then to apply.
    ZEMBLA_CLASS(GroupReport, UIBehaviour)
public:
    void ApplyHorizontalLayout() override { Calls().push_back(ui_test::NameOf(this) + " group h"); }
    void ApplyVerticalLayout() override { Calls().push_back(ui_test::NameOf(this) + " group v"); }
    void CalculateHorizontalInput() override { Calls().push_back(ui_test::NameOf(this) + " calc h"); }
    void CalculateVerticalInput() override { Calls().push_back(ui_test::NameOf(this) + " calc v"); }
    float get_minWidth() override { return 80.0f; }
    float get_preferredWidth() override { return -1.0f; }
    float get_flexibleWidth() override { return -1.0f; }
    float get_minHeight() override { return -1.0f; }
    float get_preferredHeight() override { return -1.0f; }
    float get_flexibleHeight() override { return -1.0f; }
    int32_t get_layoutPriority() override { return 0; }
};

// A self controller, which a rebuild applies ahead of a group on the same object. It reports no
// sizes and so never notes a calculation.
class FitterProbe : public UIBehaviour, public ILayoutSelfController
{
    ZEMBLA_CLASS(FitterProbe, UIBehaviour)
public:
    void ApplyHorizontalLayout() override { Calls().push_back(ui_test::NameOf(this) + " fitter h"); }
    void ApplyVerticalLayout() override { Calls().push_back(ui_test::NameOf(this) + " fitter v"); }
};

// A layout element and group that notes nothing, for the allocation check.
class QuietElement : public UIBehaviour, public ILayoutGroup, public ILayoutElement
{
    ZEMBLA_CLASS(QuietElement, UIBehaviour)
public:
    // Both axes share one counter, so a rebuild adds 2 to it; the calculations are counted in the
    // same way.
    void ApplyHorizontalLayout() override { ++applied; }
    void ApplyVerticalLayout() override { ++applied; }
    void CalculateHorizontalInput() override { ++calculated; }
    void CalculateVerticalInput() override { ++calculated; }
    float get_minWidth() override { return 1.0f; }
    float get_preferredWidth() override { return 2.0f; }
    float get_flexibleWidth() override { return -1.0f; }
    float get_minHeight() override { return -1.0f; }
    float get_preferredHeight() override { return -1.0f; }
    float get_flexibleHeight() override { return -1.0f; }
    int32_t get_layoutPriority() override { return 0; }
    int32_t applied;
    int32_t calculated;
};

// The interfaces are described one by one. ILayoutController has a line of its own although the
// class names only ILayoutGroup among its bases.
void ZemblaDescribe(zembla::ClassBuilder<QuietElement>& c)
{
    c.Name("", "UITestQuietElement").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Implements<ILayoutGroup>();
    c.Implements<ILayoutController>();
    c.Implements<ILayoutElement>();
}
ZEMBLA_REGISTER(QuietElement);

void ZemblaDescribe(zembla::ClassBuilder<ElementReport>& c)
{
    // This name and that of GroupReport are compared as strings in the priority test, so renaming
    // either one means changing that test.
    c.Name("", "UITestElementReport").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Implements<ILayoutElement>();
}
ZEMBLA_REGISTER(ElementReport);

void ZemblaDescribe(zembla::ClassBuilder<GroupReport>& c)
{
    c.Name("", "UITestGroupReport").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Implements<ILayoutGroup>();
    c.Implements<ILayoutController>();
    c.Implements<ILayoutElement>();
}
ZEMBLA_REGISTER(GroupReport);

void ZemblaDescribe(zembla::ClassBuilder<FitterProbe>& c)
{
    c.Name("", "UITestFitterProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    // Described as a self controller and a controller but not as a group, which sets it apart from
    // GroupReport.
    c.Implements<ILayoutSelfController>();
    c.Implements<ILayoutController>();
}
ZEMBLA_REGISTER(FitterProbe);

// Destroys its game object when its rect's dimensions change.
class DestroyOnResize : public UIBehaviour
{
    ZEMBLA_CLASS(DestroyOnResize, UIBehaviour)
public:
    // Runs inside the write that changed the rect, so the code that made the write goes on with a
    // destroyed object.
    void OnRectTransformDimensionsChange() override
    {
        OrvexEngine::Object::DestroyImmediate(get_gameObject());
    }
};

void ZemblaDescribe(zembla::ClassBuilder<DestroyOnResize>& c)
{
    c.Name("", "UITestDestroyOnResize").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    // The callback is described as a method with family and virtual attributes; the other probes
    // of these tests describe interfaces only.
    c.Method<&DestroyOnResize::OnRectTransformDimensionsChange>(
        "OnRectTransformDimensionsChange", zembla::kMethodAttrFamily | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(DestroyOnResize);

class LayoutTest : public ui_test::LayoutFixture
{
protected:
    // Hides the base fixture's NewRect, which takes a position and a size. Without a parent the
    // rect is a root, and its size is left as created because these tests look at reports and call
    // order.
    RectTransform* NewRect(const char* name, RectTransform* parent = nullptr)
    {
        GameObject* object = NewObject(name, parent == nullptr ? nullptr : parent->get_gameObject());
        return object->AddComponent<RectTransform>();
    }
    template <class T> T* Add(RectTransform* rect) { return AddScript<T>(rect->get_gameObject()); }
    // By default the element reports no width at all, and its priority of 1 puts it above
    // GroupReport. The values are written after the component was added, so anything that runs
    // during the adding sees zeros.
    ElementReport* AddElement(RectTransform* rect, float minWidth = -1.0f, float preferredWidth = -1.0f,
                              int32_t priority = 1)
    {
        ElementReport* element = Add<ElementReport>(rect);
        element->minWidth = minWidth;
        element->preferredWidth = preferredWidth;
        element->priority = priority;
        return element;
    }
};

// GroupReport offers 80 at priority 0 in all cases. At priority 1 the element's 50 wins although
// it is smaller, but its -1 is no report and the 80 below it counts. At equal priority the larger
// of the two is taken, 80 over 50 and 90 over 80.
TEST_F(LayoutTest, TheHighestPriorityWinsPropertyByPropertyAndEqualPrioritiesTakeTheLargest)
{
    struct Case
    {
        int32_t priority;
        float elementMin;
        float expected;
    };
    for (const Case& c :
         {Case{1, 50.0f, 50.0f}, Case{1, -1.0f, 80.0f}, Case{0, 50.0f, 80.0f}, Case{0, 90.0f, 90.0f}})
    {
        RectTransform* rect = NewRect("Rect");
        Add<GroupReport>(rect);
        AddElement(rect, c.elementMin, -1.0f, c.priority);
        EXPECT_FLOAT_EQ(c.expected, LayoutUtility::GetMinWidth(rect)) << c.priority << " " << c.elementMin;
        // The one-pass read of an axis agrees with the property reads.
        const LayoutUtility::AxisSizes sizes = LayoutUtility::GetAxisSizes(rect, 0);
        EXPECT_FLOAT_EQ(c.expected, sizes.min);
        // Nobody reports a preferred width here, so both reads fall back on the minimum, 50 in the
        // first case.
        EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(rect), sizes.preferred);
        EXPECT_FLOAT_EQ(LayoutUtility::GetFlexibleWidth(rect), sizes.flexible);
        // Receives the component that gave the winning value. No case gives the element a minimum
        // of 80, so an expected 80 can only have come from the group.
        Ref<ILayoutElement> source;
        LayoutUtility::GetLayoutProperty(rect, &LayoutUtility::MinWidthOf, 0.0f, &source);
        EXPECT_EQ(c.expected == 80.0f ? "UITestGroupReport" : "UITestElementReport",
                  source.AsObject()->GetManagedClass()->name);
    }
}

// The fields are written directly, without marking a rebuild, so a read has to ask the elements
// for their sizes each time.
TEST_F(LayoutTest, PreferredSizesTakeTheLargestNeverBelowTheMinimumAndDisabledElementsAreIgnored)
{
    RectTransform* rect = NewRect("Rect");
    ElementReport* a = AddElement(rect);
    ElementReport* b = AddElement(rect);
    EXPECT_FLOAT_EQ(0.0f, LayoutUtility::GetPreferredWidth(rect));
    a->preferredWidth = 30.0f;
    b->preferredWidth = 70.0f;
    EXPECT_FLOAT_EQ(70.0f, LayoutUtility::GetPreferredWidth(rect));
    EXPECT_FLOAT_EQ(70.0f, LayoutUtility::GetPreferredSize(rect, 0));
    // Axis 1 is the height, which neither element reports.
    EXPECT_FLOAT_EQ(0.0f, LayoutUtility::GetPreferredSize(rect, 1));
    b->set_enabled(false);
    EXPECT_FLOAT_EQ(30.0f, LayoutUtility::GetPreferredWidth(rect));
    // The minimum of 45 now exceeds the preferred 30 of the one element still enabled, and so
    // becomes the answer.
    a->minWidth = 45.0f;
    EXPECT_FLOAT_EQ(45.0f, LayoutUtility::GetPreferredWidth(rect));
    // A null rect reads as 0 rather than raising.
    EXPECT_FLOAT_EQ(0.0f, LayoutUtility::GetMinWidth(Ref<RectTransform>()));
}

// The layout reads keep what a rect's component search found until a
// component is added or removed anywhere: every change shows at the next read.
TEST_F(LayoutTest, ComponentsAddedOrDestroyedBetweenReadsShowAtTheNextRead)
{
    RectTransform* rect = NewRect("Rect");
    RectTransform* other = NewRect("Other");
    AddElement(rect, -1.0f, 30.0f);
    EXPECT_FLOAT_EQ(30.0f, LayoutUtility::GetPreferredWidth(rect));
    ElementReport* wider = AddElement(rect, -1.0f, 70.0f);
    EXPECT_FLOAT_EQ(70.0f, LayoutUtility::GetPreferredWidth(rect));
    // A change on another object leaves the answer as it is.
    ElementReport* elsewhere = AddElement(other, -1.0f, 90.0f);
    EXPECT_FLOAT_EQ(70.0f, LayoutUtility::GetPreferredWidth(rect));
    EXPECT_FLOAT_EQ(90.0f, LayoutUtility::GetPreferredWidth(other));
    OrvexEngine::Object::DestroyImmediate(wider);
    EXPECT_FLOAT_EQ(30.0f, LayoutUtility::GetPreferredWidth(rect));
    OrvexEngine::Object::DestroyImmediate(elsewhere);
    EXPECT_FLOAT_EQ(0.0f, LayoutUtility::GetPreferredWidth(other));

    // A group's rebuild sees a child's element added since the last one.
    RectTransform* root = NewRect("Root");
    Add<GroupReport>(root);
    RectTransform* child = NewRect("Child", root);
    // This first rebuild searches the child while it has no element. The second must not reuse
    // that empty result.
    LayoutRebuilder::RebuildImmediately(root);
    Calls().clear();
    AddElement(child);
    LayoutRebuilder::RebuildImmediately(root);
    // Children are calculated before their parent because a group's totals depend on them. The
    // child appears in no "group" note, as it has no controller.
    EXPECT_EQ((Strings{"Child calc h", "Root calc h", "Root group h", "Child calc v", "Root calc v",
                       "Root group v"}),
              Calls());
}

// Each write of the placing tells the scripts of the new dimensions; one that
// destroys the object stops the placing at the next step with the managed
// error, and nothing reads the destroyed transform.
TEST_F(LayoutTest, PlacingFromAnEdgeStopsWhenAWriteDestroysTheTransform)
{
    RectTransform* rect = NewRect("Rect");
    Add<DestroyOnResize>(rect);
    // The first part of the pair is the exception's type name.
    EXPECT_EQ("System.NullReferenceException",
              OrvexEngine::testing::RaisedException(
                  [&] { rect->SetInsetAndSizeFromParentEdge(kRectEdgeLeft, 5.0f, 40.0f); })
                  .first);
    // The rect can still be tested after its destruction; the conversion to bool then gives false.
    EXPECT_FALSE(OrvexEngine::Object::op_Implicit(rect));
}

// Groups sit on Outer, Middle and Inner, and none on Top, so marks from Leaf or Inner both climb
// to Outer and find it already queued.
TEST_F(LayoutTest, MarkingAChildOfThreeNestedGroupsQueuesTheOutermostOnce)
{
    RectTransform* top = NewRect("Top");
    RectTransform* outer = NewRect("Outer", top);
    RectTransform* middle = NewRect("Middle", outer);
    RectTransform* inner = NewRect("Inner", middle);
    RectTransform* leaf = NewRect("Leaf", inner);
    Add<GroupReport>(outer);
    Add<GroupReport>(middle);
    Add<GroupReport>(inner);

    LayoutRebuilder::MarkForRebuild(leaf);
    LayoutRebuilder::MarkForRebuild(leaf);
    LayoutRebuilder::MarkForRebuild(inner);
    // Stops here on a wrong count, since QueuedRoot reads the queue by index.
    ASSERT_EQ(1, Queued());
    EXPECT_EQ(static_cast<Transform*>(outer), QueuedRoot(0));

    // A disabled group breaks the chain.
    middle->get_gameObject()->GetComponent<GroupReport>()->set_enabled(false);
    // From Leaf the climb now reaches Inner and stops at the disabled Middle. Inner joins as a
    // second entry behind Outer, which stays queued.
    LayoutRebuilder::MarkForRebuild(leaf);
    ASSERT_EQ(2, Queued());
    EXPECT_EQ(static_cast<Transform*>(inner), QueuedRoot(1));

    // No group above and no controller: nothing.
    LayoutRebuilder::MarkForRebuild(top);
    EXPECT_EQ(2, Queued());
}

// The fitter is added after the group and must still be applied first, because the group places
// its children within the size the fitter has set.
TEST_F(LayoutTest, ARootMarkedThreeTimesIsRebuiltOnceWithTheSelfControllerFirst)
{
    RectTransform* root = NewRect("Root");
    RectTransform* child = NewRect("Child", root);
    RectTransform* hidden = NewRect("Hidden", child);
    Add<GroupReport>(root);
    Add<FitterProbe>(root);
    AddElement(child);
    AddElement(hidden);
    for (int i = 0; i < 3; ++i)
        LayoutRebuilder::MarkForRebuild(root);
    EXPECT_EQ(1, Queued());

    // Leaves just the calls of the coming frame to compare.
    Calls().clear();
    Canvas::SendWillRenderCanvases();
    // Hidden is calculated (its parent has an element) but never laid out:
    // Child has no controller.
    EXPECT_EQ((Strings{"Hidden calc h", "Child calc h", "Root calc h", "Root fitter h", "Root group h",
                       "Hidden calc v", "Child calc v", "Root calc v", "Root fitter v", "Root group v"}),
              Calls());
    EXPECT_EQ(0, Queued());
    // The queue was emptied by the first frame, so a second one with nothing marked calls no
    // element.
    Calls().clear();
    Canvas::SendWillRenderCanvases();
    EXPECT_TRUE(Calls().empty());
}

// The first rebuild may create a record. After it, a queued and an immediate rebuild have to get
// by with the records that exist.
TEST_F(LayoutTest, ARebuildRecordIsPooledAndTakesNothingAfterWarmUp)
{
    RectTransform* root = NewRect("Root");
    Add<GroupReport>(root);
    LayoutRebuilder::RebuildImmediately(root);
    const int32_t created = LayoutRebuilder::Rebuilders()->get_createdCount();
    LayoutRebuilder::MarkForRebuild(root);
    Canvas::SendWillRenderCanvases();
    LayoutRebuilder::RebuildImmediately(root);
    EXPECT_EQ(created, LayoutRebuilder::Rebuilders()->get_createdCount());
    // As many idle records as were ever created means that each one was handed back to the pool.
    EXPECT_EQ(created, LayoutRebuilder::Rebuilders()->get_countInactive());
}
TEST_F(LayoutTest, ARebuildOfAHundredElementsAllocatesNothingOnceWarm)
{
    RectTransform* root = NewRect("Root");
    QuietElement* top = Add<QuietElement>(root);
    std::vector<QuietElement*> children;
    for (int i = 0; i < 100; ++i)
        children.push_back(Add<QuietElement>(NewRect("Child", root)));
    auto frame = [&]
    {
        // Marking a child rather than the root puts the climb to the outermost group into the
        // measured work as well.
        LayoutRebuilder::MarkForRebuild(Ref<RectTransform>(children[0]->GetComponent<RectTransform>()));
        Canvas::SendWillRenderCanvases();
        LayoutRebuilder::RebuildImmediately(root);
        EXPECT_FLOAT_EQ(2.0f, LayoutUtility::GetPreferredWidth(root));
    };
    // The first frame is the warm-up, in which pools and kept searches may still allocate.
    frame();
    // The collector's running total of allocated bytes does not fall after a collection, so equal
    // values mean that nothing was allocated in between.
    const size_t before = GC_get_total_bytes();
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(before, GC_get_total_bytes());
    // Both passes reached every element at every rebuild.
    EXPECT_EQ(22 * 2, top->calculated);
    EXPECT_EQ(22 * 2, children[99]->applied);
}
} // namespace
