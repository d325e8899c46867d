// Layouts: reshapes that keep the pivot at the top-left corner, entries that
// follow chosen edges, nested layouts and masks, fitting to a box collider,
// and the sizer's fixed, percentage and weighted shares.

#include "Testing/LogCapture.h"
#include "scripts/SpriteUI/UILayout.h"
#include "scripts/SpriteUI/tests/UITestWorld.h"

#include <cmath>
#include <sstream>

namespace sprite_ui_test
{
namespace
{
using namespace sprite_ui;
using Log = std::vector<std::string>;

// Default stream formatting prints whole floats without decimals, so Vector3(0, -1, 0) becomes
// "(0, -1, 0)". The expected log strings depend on that form.
std::string Text(Vector3 v)
{
    std::ostringstream out;
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return out.str();
}

// Logs Reshaped as "<tag><dMin><dMax>" and ContentChanged as its tag.
class LayoutProbe final : public zembla::Object
{
    // The probe is a runtime class because delegates are bound to an object and a method looked up
    // by name. ZemblaDescribe at the end of the file supplies those names.
    ZEMBLA_CLASS(LayoutProbe, zembla::Object)
public:
    void Deltas(Vector3 dMin, Vector3 dMax) { EventLog().push_back(tag->ToUtf8() + Text(dMin) + Text(dMax)); }
    void Plain() { EventLog().push_back(tag->ToUtf8()); }
    Ref<zembla::String> tag;
};

// Builds a delegate of type D on a fresh probe. The method name and parameter count must match one
// the class describes, "Deltas" with 2 or "Plain" with 0, and D must have the same signature.
template <class D> Ref<D> Probe(const char* tag, const char* method, int32_t parameters)
{
    Ref<LayoutProbe> probe = zembla::New<LayoutProbe>();
    probe->tag = zembla::String::FromUtf8(tag);
    return zembla::NewDelegate<D>(probe,
                                  zembla::FindMethod(zembla::ClassOf<LayoutProbe>(), method, parameters, 1));
}

// Layout bounds are local with the pivot at the top-left corner, so y runs downwards: a new layout
// spans (0, -1, 0) to (1, 0, 0), and a taller one has a more negative m_boundsMin.y.
class UILayoutTest : public UITest
{
protected:
    template <class L = zorpUILayout>
    L* NewLayout(const char* name, Vector3 position = Vector3(0, 0, 0), GameObject* parent = nullptr)
    {
        GameObject* object = World().NewObject(name, parent);
        // The position is in world space and set after parenting, so a nested layout lands on the
        // given point wherever its parent is.
        object->get_transform()->set_position(position);
        return World().AddScript<L>(object);
    }
    // An entry over a plain child object of the layout at the world point.
    zorpUILayoutEntry* PlainEntry(zorpUILayout* layout, const char* name, Vector3 at, bool left, bool right)
    {
        GameObject* object = World().NewObject(name, layout->get_gameObject());
        object->get_transform()->set_position(at);
        Ref<zorpUILayoutEntry> entry = zembla::New<zorpUILayoutEntry>();
        entry->entryObject = object;
        entry->followLeft = left;
        entry->followRight = right;
        // Goes straight into the list without laying anything out; the entry takes effect at the
        // next Reshape that updates entries.
        layout->m_entries->Add(entry);
        return entry.Get();
    }
    static Vector3 Position(zorpUILayout* layout) { return layout->get_transform()->get_position(); }
    // Height in the layout's own units, before any scale. It is positive because the maximum is
    // the top edge.
    static float ExtentY(zorpUILayout* layout) { return layout->m_boundsMax.y - layout->m_boundsMin.y; }
};

TEST_F(UILayoutTest, ADefaultLayoutGrowsDownAndRightWithItsTransformUnmoved)
{
    zorpUILayout* layout = NewLayout("L", Vector3(3, 4, 0));
    EXPECT_EQ(layout->m_boundsMin, Vector3(0, -1, 0));
    EXPECT_EQ(layout->m_boundsMax, Vector3(1, 0, 0));
    layout->add_Reshaped(Probe<zorpUILayoutReshapedHandler>("Reshaped", "Deltas", 2));
    // The arguments are changes added to the two corners, not new corners: the bottom goes from -1
    // to -2 and the right from 1 to 2. Left and top do not change, so the pivot can stay where it
    // is.
    layout->Reshape(Vector3(0, -1, 0), Vector3(1, 0, 0), true);
    EXPECT_EQ(layout->m_boundsMin, Vector3(0, -2, 0));
    EXPECT_EQ(layout->m_boundsMax, Vector3(2, 0, 0));
    EXPECT_EQ(Position(layout), Vector3(3, 4, 0));
    EXPECT_EQ(EventLog(), (Log{"Reshaped(0, -1, 0)(1, 0, 0)"}));
    // The local corners plus the position (3, 4, 0): the bottom is 4 - 2 = 2 and the right is 3 +
    // 2 = 5.
    EXPECT_EQ(layout->get_WorldMin(), Vector3(3, 2, 0));
    EXPECT_EQ(layout->get_WorldMax(), Vector3(5, 4, 0));
}

TEST_F(UILayoutTest, MovingTheLeftEdgeMovesThePivotOntoIt)
{
    zorpUILayout* layout = NewLayout("L", Vector3(3, 0, 0));
    // The left edge goes to local -1, so the transform moves from x = 3 to 2 and the bounds are
    // rewritten from the new pivot: the left is 0 again and the right is 1 + 1 = 2.
    layout->Reshape(Vector3(-1, 0, 0), Vector3(0, 0, 0), true);
    EXPECT_EQ(Position(layout), Vector3(2, 0, 0));
    EXPECT_EQ(layout->m_boundsMin, Vector3(0, -1, 0));
    EXPECT_EQ(layout->m_boundsMax, Vector3(2, 0, 0));

    layout->get_transform()->set_localScale(Vector3(2, 2, 2));
    // At scale 2 the local step of -1 is -2 in the world, which takes the position from 2 to 0.
    layout->Reshape(Vector3(-1, 0, 0), Vector3(0, 0, 0), true);
    EXPECT_EQ(Position(layout), Vector3(0, 0, 0)) << "the local offset through the transform's scale";
}

TEST_F(UILayoutTest, PlainEntriesMoveWithTheEdgesTheyFollow)
{
    zorpUILayout* layout = NewLayout("L");
    struct Case
    {
        const char* name;
        bool left;
        bool right;
        float moved;
    };
    // With the left edge moving by -1 and the right by 2, an entry following one edge takes that
    // edge's change. One following both takes the average, (-1 + 2) / 2 = 0.5, and one following
    // neither stays put.
    const Case cases[] = {{"none", false, false, 0.0f},
                          {"left", true, false, -1.0f},
                          {"both", true, true, 0.5f},
                          {"right", false, true, 2.0f}};
    std::vector<GameObject*> objects;
    for (const Case& c : cases)
        objects.push_back(
            PlainEntry(layout, c.name, Vector3(0.5f, -0.5f, 0), c.left, c.right)->entryObject.Get());
    EXPECT_EQ(layout->get_EntryCount(), 4);
    // The left edge moves, so the layout's transform moves too and would carry its child objects
    // along. The "none" case shows that entries are held at their world positions apart from the
    // movement they follow.
    layout->Reshape(Vector3(-1, 0, 0), Vector3(2, 0, 0), true);
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const Vector3 p = objects[i]->get_transform()->get_position();
        EXPECT_FLOAT_EQ(p.x, 0.5f + cases[i].moved) << cases[i].name;
        EXPECT_FLOAT_EQ(p.y, -0.5f) << cases[i].name;
    }
    // The last argument turns entry updates off. The left edge moves by -1 again, but the "left"
    // object stays at 0.5 - 1 = -0.5 where the first reshape put it.
    layout->Reshape(Vector3(-1, 0, 0), Vector3(0, 0, 0), false);
    EXPECT_FLOAT_EQ(objects[1]->get_transform()->get_position().x, -0.5f)
        << "without updates entries stay put";
}

TEST_F(UILayoutTest, ANestedLayoutFollowingAllEdgesGetsTheParentsDeltasAndAMaskIsReshaped)
{
    zorpUILayout* parent = NewLayout("P", Vector3(1, 1, 0));
    zorpUILayout* nested = NewLayout("N", Vector3(1, 1, 0), parent->get_gameObject());
    nested->add_Reshaped(Probe<zorpUILayoutReshapedHandler>("N", "Deltas", 2));
    GameObject* maskObject = World().NewObject("M", parent->get_gameObject());
    maskObject->get_transform()->set_position(Vector3(1, 1, 0));
    zorpUIMask* mask = maskObject->AddComponent<zorpUIMask>();
    mask->m_anchor = zorpUIMaskAnchor::UpperLeft;
    // The first pass makes an entry for the nested layout and the second one for the mask; both
    // follow all four edges.
    for (int32_t kind = 0; kind < 2; ++kind)
    {
        Ref<zorpUILayoutEntry> entry = zembla::New<zorpUILayoutEntry>();
        entry->followLeft = entry->followRight = entry->followTop = entry->followBottom = true;
        if (kind == 0)
            entry->layout = nested;
        else
            entry->mask = mask;
        parent->m_entries->Add(entry); // no object named: the reshaped component's object is used
    }
    parent->Reshape(Vector3(0, -1, 0), Vector3(1, 0, 0), true);
    // The nested layout reports the same deltas the parent was given, so following every edge
    // passes the reshape on unchanged.
    EXPECT_EQ(EventLog(), (Log{"N(0, -1, 0)(1, 0, 0)"}));
    EXPECT_EQ(nested->m_boundsMin, Vector3(0, -2, 0));
    EXPECT_EQ(mask->m_size, Vector2(2, 2));
    // The mask is anchored at its upper left and only the right and bottom edges moved, so it
    // grows to 2 by 2 without shifting.
    EXPECT_EQ(maskObject->get_transform()->get_position(), Vector3(1, 1, 0));
}

TEST_F(UILayoutTest, AnEntryNamingNothingIsLoggedAndSkipped)
{
    zorpUILayout* layout = NewLayout("Lost");
    layout->m_entries->Add(zembla::New<zorpUILayoutEntry>());
    // Placed after the empty entry on purpose: its move by the right edge's 1 shows that the loop
    // carries on past the skipped entry instead of stopping there.
    GameObject* kept = PlainEntry(layout, "kept", Vector3(0, 0, 0), false, true)->entryObject.Get();
    LogCapture capture;
    capture.Expect("an entry names no object and is skipped, in Lost");
    layout->Reshape(Vector3(0, 0, 0), Vector3(1, 0, 0), true);
    EXPECT_EQ(kept->get_transform()->get_position().x, 1.0f);
}

TEST_F(UILayoutTest, FitToColliderTakesTheBoxWithoutMovingAnythingOnScreen)
{
    zorpUILayout* layout = NewLayout("Fit");
    zorpUILayout* plain = NewLayout("NoBox", Vector3(5, 0, 0));
    // A layout with no box collider keeps its fit flag off, so the flag also tells whether the
    // call had an effect.
    plain->FitToCollider();
    EXPECT_FALSE(plain->m_fitCollider) << "without a box collider nothing happens";

    auto* box = layout->get_gameObject()->AddComponent<OrvexEngine::BoxCollider>();
    // Centre and size put the box at (0, 0, -0.5) to (1, 1, 0.5). Its top-left corner is at y = 1,
    // not at the pivot, so fitting has to move the transform up by 1.
    box->set_center(Vector3(0.5f, 0.5f, 0));
    box->set_size(Vector3(1, 1, 1));
    GameObject* child = World().NewObject("Child", layout->get_gameObject());
    child->get_transform()->set_localPosition(Vector3(0.2f, 0.2f, 0));
    layout->FitToCollider();
    EXPECT_TRUE(layout->m_fitCollider);
    EXPECT_EQ(Position(layout), Vector3(0, 1, 0));
    // The same box seen from the new pivot: y from 0..1 becomes -1..0, while x and z keep their
    // ranges.
    EXPECT_EQ(layout->m_boundsMin, Vector3(0, -1, -0.5f));
    EXPECT_EQ(layout->m_boundsMax, Vector3(1, 0, 0.5f));
    // The transform went up by 1 but the child did not, so its local position must have been
    // lowered to match.
    EXPECT_EQ(child->get_transform()->get_position(), Vector3(0.2f, 0.2f, 0));
    // The collider's centre is local as well and drops by 1, from 0.5 to -0.5, which keeps the box
    // in the same place in the world.
    EXPECT_EQ(box->get_center(), Vector3(0.5f, -0.5f, 0));

    // The bounds become 2 by 2 with the top-left at the pivot, so the box centre is (1, -1) and
    // its size follows. The depth of 1 is kept because the z deltas are zero.
    layout->Reshape(Vector3(0, -1, 0), Vector3(1, 0, 0), true);
    EXPECT_EQ(box->get_center(), Vector3(1, -1, 0)) << "later reshapes fit the box";
    EXPECT_EQ(box->get_size(), Vector3(2, 2, 1));
}

// A turned, scaled box: the layout takes the world rectangle the collider
// reports (its bounds), in its own space.
TEST_F(UILayoutTest, FitToColliderTakesTheRectangleOfATurnedScaledBoxsBounds)
{
    zorpUILayout* layout = NewLayout("Turned");
    OrvexEngine::Transform* transform = layout->get_transform();
    transform->set_localRotation(OrvexEngine::Quaternion::Euler(0.0f, 0.0f, 30.0f));
    transform->set_localScale(Vector3(2.0f, 1.0f, 1.0f));
    auto* box = layout->get_gameObject()->AddComponent<OrvexEngine::BoxCollider>();
    box->set_center(Vector3(0.5f, 0.5f, 0));
    box->set_size(Vector3(1, 1, 1));
    // The bounds and the matrix are read before fitting, because FitToCollider moves the transform
    // and the collider's centre, and later values would describe the fitted state.
    const OrvexEngine::Bounds bounds = box->get_bounds();
    const OrvexEngine::Matrix4x4 worldToLocal = transform->get_worldToLocalMatrix();
    // Used only in the failure messages, to show the extents the layout had before the fit.
    const Vector3 size = layout->m_boundsMax - layout->m_boundsMin;
    // Just the two extreme world corners are taken back into local space. With a rotation of 30
    // degrees their difference is not the collider's own size, and this difference is what the
    // layout is expected to have.
    const Vector3 expectedMin = worldToLocal.MultiplyPoint(bounds.get_min());
    const Vector3 expectedMax = worldToLocal.MultiplyPoint(bounds.get_max());
    layout->FitToCollider();
    ASSERT_TRUE(layout->m_fitCollider);
    const Vector3 fitted = layout->m_boundsMax - layout->m_boundsMin;
    // Extents are compared instead of corners, because moving the pivot shifts both corners alike
    // and leaves the differences unchanged. The tolerance allows for rounding in the rotation.
    EXPECT_NEAR(expectedMax.x - expectedMin.x, fitted.x, 1e-4f) << "was " << size.x;
    EXPECT_NEAR(expectedMax.y - expectedMin.y, fitted.y, 1e-4f) << "was " << size.y;
}

// Under a parent scaled along x, a turned layout's matrix shears its box:
// the collider's bounds (its physics box, of the transform's lossy scale)
// are not the box of its corners through that matrix, and the layout takes
// the bounds the collider reports.
TEST_F(UILayoutTest, FitToColliderTakesTheCollidersBoundsAlsoUnderAShearingParent)
{
    GameObject* parent = World().NewObject("Stretched");
    // The stretch along x is applied after the child's own rotation of 30 degrees, and this order
    // produces the shear. The same scale on the layout itself, as in the test before, does not.
    parent->get_transform()->set_localScale(Vector3(2.0f, 1.0f, 1.0f));
    zorpUILayout* layout = NewLayout("Sheared", Vector3(0, 0, 0), parent);
    OrvexEngine::Transform* transform = layout->get_transform();
    transform->set_localRotation(OrvexEngine::Quaternion::Euler(0.0f, 0.0f, 30.0f));
    auto* box = layout->get_gameObject()->AddComponent<OrvexEngine::BoxCollider>();
    box->set_center(Vector3(0.5f, 0.5f, 0));
    box->set_size(Vector3(1, 1, 1));
    // The expected value starts from what the collider reports. Computing it from the eight
    // transformed corners would give a different rectangle here.
    const OrvexEngine::Bounds bounds = box->get_bounds();
    const OrvexEngine::Matrix4x4 worldToLocal = transform->get_worldToLocalMatrix();
    const Vector3 expected =
        worldToLocal.MultiplyPoint(bounds.get_max()) - worldToLocal.MultiplyPoint(bounds.get_min());
    layout->FitToCollider();
    ASSERT_TRUE(layout->m_fitCollider);
    const Vector3 fitted = layout->m_boundsMax - layout->m_boundsMin;
    EXPECT_NEAR(expected.x, fitted.x, 1e-4f);
    EXPECT_NEAR(expected.y, fitted.y, 1e-4f);
}

// A box collider without a physics shape reports a point; the layout takes
// the box of its corners instead: at (3, 0, 0) scaled by 2 along x, the unit
// box over (0, 0)..(1, 1) spans the world's (3, 0)..(5, 1), the layout's
// own (0, 0)..(1, 1), and nothing moves on screen.
TEST_F(UILayoutTest, FitToColliderTakesTheCornersOfABoxWithoutAPhysicsShape)
{
    // Two ways to lose the shape, a disabled collider and an inactive object, must give the same
    // result. The trace line names the one that failed.
    for (const bool disabled : {true, false})
    {
        SCOPED_TRACE(disabled ? "disabled collider" : "inactive object");
        zorpUILayout* layout = NewLayout(disabled ? "Disabled" : "Inactive", Vector3(3, 0, 0));
        layout->get_transform()->set_localScale(Vector3(2.0f, 1.0f, 1.0f));
        auto* box = layout->get_gameObject()->AddComponent<OrvexEngine::BoxCollider>();
        box->set_center(Vector3(0.5f, 0.5f, 0));
        box->set_size(Vector3(1, 1, 1));
        GameObject* child = World().NewObject("Child", layout->get_gameObject());
        child->get_transform()->set_localPosition(Vector3(0.2f, 0.2f, 0));
        // Switched off only after the box and the child are set up, so both cases differ from a
        // working collider in this one step.
        if (disabled)
            box->set_enabled(false);
        else
            layout->get_gameObject()->SetActive(false);
        // Checks the premise of the test: with a real extent here, the fit could take the reported
        // bounds and the corner path would go untested.
        ASSERT_EQ(box->get_bounds().get_extents(), Vector3(0, 0, 0)) << "no shape, no extent";
        // At this point the child is at x = 3 + 0.2 * 2 = 3.4 and y = 0.2, and it has to be there
        // after the fit too.
        const Vector3 childBefore = child->get_transform()->get_position();
        layout->FitToCollider();
        ASSERT_TRUE(layout->m_fitCollider);
        // In local units, so the scale of 2 does not show: the box stays 1 wide here although it
        // covers 2 units of the world.
        EXPECT_EQ(layout->m_boundsMax - layout->m_boundsMin, Vector3(1, 1, 1));
        EXPECT_EQ(layout->get_WorldMin(), Vector3(3, 0, -0.5f));
        EXPECT_EQ(layout->get_WorldMax(), Vector3(5, 1, 0.5f));
        EXPECT_EQ(child->get_transform()->get_position(), childBefore);
    }
}

class UISizerTest : public UILayoutTest
{
protected:
    // A vertical sizer with 100 units of space and no margins.
    zorpUILayoutContainerSizer* NewSizer(const char* name = "Sizer")
    {
        auto* sizer = NewLayout<zorpUILayoutContainerSizer>(name);
        // The top stays at 0, so a bottom of -100 gives the 100 units of height; the width is
        // still the default 1.
        sizer->m_boundsMin = Vector3(0, -100, 0);
        // Connected before any child is added, so every later AddLayout shows up in the log.
        sizer->add_ContentChanged(Probe<zembla::Action>("ContentChanged", "Plain", 0));
        return sizer;
    }
    zorpUILayout* Add(zorpUILayoutContainerSizer* sizer, const char* name, Ref<zorpUILayoutEntry> entry)
    {
        // Starts away from the sizer at (7, 7), so the position checks pass only if the sizer
        // really placed the child.
        zorpUILayout* child = NewLayout(name, Vector3(7, 7, 0));
        sizer->AddLayout(child, entry);
        return child;
    }
    // A negative percentage marks an entry that shares by weight. With a percentage of zero or
    // more, as in Share(50, 1), the weight is not counted.
    static Ref<zorpUILayoutEntry> Share(float percent, float weight)
    {
        Ref<zorpUILayoutEntry> entry = zembla::New<zorpUILayoutEntry>();
        entry->percentOfSpace = percent;
        entry->fillWeight = weight;
        return entry;
    }
};

TEST_F(UISizerTest, FixedPercentageAndWeightedSharesStackDownTheColumn)
{
    zorpUILayoutContainerSizer* sizer = NewSizer();
    zorpUILayout* fixed = NewLayout("Fixed");
    // Sets the height before the layout is added, since a fixed entry keeps the extent its layout
    // already has, here 20.
    fixed->m_boundsMin = Vector3(0, -20, 0);
    sizer->AddLayout(fixed, zorpUILayoutEntry::FixedExtentEntry());
    zorpUILayout* half = Add(sizer, "Half", Share(50, 1));
    zorpUILayout* one = Add(sizer, "One", Share(-1, 1));
    zorpUILayout* three = Add(sizer, "Three", Share(-1, 3));
    EXPECT_EQ(fixed->get_transform()->get_parent(), sizer->get_transform());
    const zorpUILayout* children[] = {fixed, half, one, three};
    // Half takes 50 percent of the full 100, not of the 80 that Fixed leaves. The remaining 100 -
    // 20 - 50 = 30 is split by weights 1 and 3 into 7.5 and 22.5; counting Half's own weight would
    // make these smaller.
    const float extents[] = {20, 50, 7.5f, 22.5f};
    // Each top is the sum of the extents before it, negated: 20, then 20 + 50 = 70, then 70 + 7.5
    // = 77.5.
    const float tops[] = {0, -20, -70, -77.5f};
    for (int i = 0; i < 4; ++i)
    {
        auto* child = const_cast<zorpUILayout*>(children[i]);
        EXPECT_FLOAT_EQ(ExtentY(child), extents[i]) << i;
        EXPECT_FLOAT_EQ(Position(child).y, tops[i]) << i;
        EXPECT_FLOAT_EQ(Position(child).x, 0.0f) << i;
        EXPECT_FLOAT_EQ(child->m_boundsMax.x, 1.0f) << "stretched across";
    }
    EXPECT_EQ(sizer->get_ContentSize(), Vector2(1, 100));
    // One notification for each of the four added layouts, none merged or repeated.
    EXPECT_EQ(EventLog(), (Log(4, "ContentChanged")));
}

TEST_F(UISizerTest, PercentagesTakeSharesOfWhatEarlierOnesLeft)
{
    zorpUILayoutContainerSizer* sizer = NewSizer();
    sizer->m_horizontal = true;
    // The height of 100 from NewSizer stays, so the sizer is 100 by 100: shares are cut from the
    // width and children stretch over the height.
    sizer->m_boundsMax = Vector3(100, 0, 0);
    zorpUILayout* a = Add(sizer, "A", Share(50, 1));
    zorpUILayout* b = Add(sizer, "B", Share(50, 1));
    EXPECT_FLOAT_EQ(a->m_boundsMax.x - a->m_boundsMin.x, 50.0f);
    // A takes half of 100 and B half of the 50 that is left, so the order of percentage entries
    // matters and two halves do not fill the row.
    EXPECT_FLOAT_EQ(b->m_boundsMax.x - b->m_boundsMin.x, 25.0f);
    EXPECT_FLOAT_EQ(Position(b).x, 50.0f);
    EXPECT_FLOAT_EQ(ExtentY(b), 100.0f);
}

TEST_F(UISizerTest, WeightsSummingToZeroGiveNothingAndASingleEntryIgnoresTheSpacing)
{
    zorpUILayoutContainerSizer* sizer = NewSizer();
    sizer->m_spacing = 10;
    sizer->m_margin = Vector2(0.25f, 2);
    zorpUILayout* only = Add(sizer, "Only", Share(-1, 1));
    // The margin counts on both ends, 100 - 2 * 2 = 96. Spacing applies between entries, so with
    // one entry the 10 is not taken off.
    EXPECT_FLOAT_EQ(ExtentY(only), 96.0f);
    EXPECT_FLOAT_EQ(Position(only).y, -2.0f);
    EXPECT_FLOAT_EQ(Position(only).x, 0.25f);
    // The width of 1 loses 0.25 on each side. The child starts at x = 0.25 and is 0.5 wide.
    EXPECT_FLOAT_EQ(only->m_boundsMax.x, 0.5f);
    // The content size includes the margins: 0.5 + 2 * 0.25 = 1 across and 96 + 2 * 2 = 100 down.
    EXPECT_EQ(sizer->get_ContentSize(), Vector2(1, 100));

    zorpUILayoutContainerSizer* zero = NewSizer("Zero");
    // Both weights are zero, so dividing the free space by their sum would give NaN, which would
    // then spread into the positions. The extents must be exactly 0.
    zorpUILayout* a = Add(zero, "A", Share(-1, 0));
    zorpUILayout* b = Add(zero, "B", Share(-1, 0));
    for (zorpUILayout* child : {a, b})
    {
        EXPECT_EQ(ExtentY(child), 0.0f);
        EXPECT_FALSE(std::isnan(Position(child).y));
    }
}

TEST_F(UISizerTest, AnEntryWithoutALayoutIsLoggedAndTheRestLaidOut)
{
    zorpUILayoutContainerSizer* sizer = NewSizer("Column");
    zorpUILayout* a = Add(sizer, "A", Share(-1, 1));
    // Put into the list directly, so nothing is laid out yet; the refresh caused by adding B is
    // the first to meet it, after the capture is open.
    sizer->m_entries->Add(zembla::New<zorpUILayoutEntry>());
    LogCapture capture;
    capture.Expect("an entry has no layout and is skipped, in Column");
    zorpUILayout* b = Add(sizer, "B", Share(-1, 1));
    // The empty entry takes no part in the weights: A and B split the 100 evenly, and B starts at
    // -50 with no gap for the skipped one.
    EXPECT_FLOAT_EQ(ExtentY(a), 50.0f);
    EXPECT_FLOAT_EQ(Position(b).y, -50.0f);
}

TEST_F(UISizerTest, InsertingPlacesTheLayoutAndRemovingAnAbsentOneStillRefreshes)
{
    zorpUILayoutContainerSizer* sizer = NewSizer();
    // A null entry is accepted and shares by weight. With First inserted the same way, the two get
    // 50 each, and A drops to -50 because First now stands above it.
    zorpUILayout* a = Add(sizer, "A", nullptr);
    zorpUILayout* first = NewLayout("First");
    sizer->InsertLayout(0, first, nullptr);
    EXPECT_EQ(sizer->m_entries->get_Item(0)->layout.Get(), first);
    EXPECT_FLOAT_EQ(Position(a).y, -50.0f);
    EventLog().clear();
    zorpUILayout* stranger = NewLayout("Stranger");
    // The stranger is not among the entries, so the count stays at 2, but the layout pass runs and
    // ContentChanged still fires.
    sizer->RemoveLayout(stranger);
    EXPECT_EQ(EventLog(), (Log{"ContentChanged"}));
    EXPECT_EQ(sizer->get_EntryCount(), 2);
    sizer->RemoveLayout(first);
    EXPECT_EQ(sizer->get_EntryCount(), 1);
    // Removing undoes the parenting done on insertion, and A takes back the full 100.
    EXPECT_EQ(first->get_transform()->get_parent(), nullptr);
    EXPECT_FLOAT_EQ(ExtentY(a), 100.0f);
    {
        LogCapture capture;
        capture.Expect("a layout inserted beyond the ends of the entries is not added, in Sizer");
        // One entry is left, so index 5 lies past the end. The call is logged and changes nothing,
        // leaving the count at 1.
        sizer->InsertLayout(5, first, nullptr);
    }
    EXPECT_EQ(sizer->get_EntryCount(), 1);
}

// Probe looks the methods up through this description, so the names given here must stay equal to
// the strings the tests pass, or no method would be found for the delegate.
void ZemblaDescribe(zembla::ClassBuilder<LayoutProbe>& c)
{
    c.Name("SpriteUITests", "LayoutProbe").Image("AppScripts");
    ZEMBLA_FIELD(c, LayoutProbe, tag, zembla::kFieldAttrPublic);
    c.Method<&LayoutProbe::Deltas>("Deltas", zembla::kMethodAttrPublic);
    c.Method<&LayoutProbe::Plain>("Plain", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(LayoutProbe);
} // namespace
} // namespace sprite_ui_test
