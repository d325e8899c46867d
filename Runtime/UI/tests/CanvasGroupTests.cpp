// CanvasGroup: the alpha setter, notification and inherited alpha.
#include "Runtime/UI/tests/UITestSupport.h"

namespace
{
using UI::CanvasGroup;

class CanvasGroupTest : public UIFixture
{
};

TEST_F(CanvasGroupTest, AlphaIsStoredClampedAndNotifiesOnlyOnAChange)
{
    GameObject& object = Make("Group", nullptr, {"CanvasGroup", "CanvasMessageListener"});
    CanvasGroup& group = GroupOf(object);
    CanvasMessageListener& listener = ListenerOf(object);
    // Tests compare against a starting count, because building the objects may already have
    // notified the listener.
    const int before = listener.groupChanged;

    // The comparison uses the value as passed, before clamping: 1.5 differs from the initial 1, so
    // listeners are told although the stored alpha stays 1. The next call passes 1, which equals
    // the stored value, and is silent.
    group.SetAlpha(1.5f);
    EXPECT_FLOAT_EQ(1.0f, group.GetAlpha());
    EXPECT_EQ(before + 1, listener.groupChanged) << "1.5 differs from 1, so it notifies";
    group.SetAlpha(1.0f);
    EXPECT_EQ(before + 1, listener.groupChanged) << "an equal value does nothing";
    group.SetAlpha(-2.0f);
    EXPECT_FLOAT_EQ(0.0f, group.GetAlpha());
    EXPECT_EQ(before + 2, listener.groupChanged);
}

// One alpha change notifies the group's own object and its descendants at any depth, once each,
// even where they carry no group themselves.
TEST_F(CanvasGroupTest, ChangesReachEveryDescendantOfAnActiveGroupOnly)
{
    GameObject& top = Make("Top", nullptr, {"CanvasGroup", "CanvasMessageListener"});
    GameObject& child = Make("Child", &top, {"CanvasMessageListener"});
    GameObject& grandChild = Make("GrandChild", &child, {"CanvasMessageListener"});
    const int topBefore = ListenerOf(top).groupChanged;
    const int childBefore = ListenerOf(child).groupChanged;
    const int grandChildBefore = ListenerOf(grandChild).groupChanged;
    GroupOf(top).SetAlpha(0.5f);
    EXPECT_EQ(topBefore + 1, ListenerOf(top).groupChanged);
    EXPECT_EQ(childBefore + 1, ListenerOf(child).groupChanged);
    EXPECT_EQ(grandChildBefore + 1, ListenerOf(grandChild).groupChanged);

    // The last argument creates the object inactive, which makes Below inactive in the hierarchy
    // too. The alpha is still stored, but nobody is notified, so the counts can be compared with a
    // plain 0.
    GameObject& inactive = Make("Inactive", nullptr, {"CanvasGroup", "CanvasMessageListener"}, false);
    GameObject& below = Make("Below", &inactive, {"CanvasMessageListener"});
    GroupOf(inactive).SetAlpha(0.25f);
    EXPECT_FLOAT_EQ(0.25f, GroupOf(inactive).GetAlpha());
    EXPECT_EQ(0, ListenerOf(inactive).groupChanged);
    EXPECT_EQ(0, ListenerOf(below).groupChanged);
}

TEST_F(CanvasGroupTest, EnablingDisablingAndReparentingNotify)
{
    GameObject& top = Make("Top", nullptr, {"CanvasGroup"});
    GameObject& child = Make("Child", &top, {"CanvasMessageListener"});
    CanvasMessageListener& listener = ListenerOf(child);
    int count = listener.groupChanged;
    GroupOf(top).SetEnabled(false);
    EXPECT_EQ(++count, listener.groupChanged);
    GroupOf(top).SetEnabled(true);
    EXPECT_EQ(++count, listener.groupChanged);

    GameObject& other = Make("Other", nullptr, {});
    GameObject& moved = Make("Moved", &other, {"CanvasGroup", "CanvasMessageListener"});
    const int movedBefore = ListenerOf(moved).groupChanged;
    // Other has no group and Top has one, so the move changes which groups apply to Moved. The
    // check asks only for an increase and does not fix how many notifications a move sends.
    moved.GetTransform().SetParent(&top.GetTransform());
    EXPECT_GT(ListenerOf(moved).groupChanged, movedBefore) << "a new parent notifies";
}

// Alpha is gathered from the leaf upwards, starting with the given value. With Top at 0.5 and
// Middle at 0.4, a start of 0.5 gives 0.5 * 0.4 * 0.5 = 0.1.
TEST_F(CanvasGroupTest, InheritedAlphaMultipliesEnabledGroupsUpToTheStop)
{
    GameObject& top = Make("Top", nullptr, {"CanvasGroup"});
    GameObject& middle = Make("Middle", &top, {"CanvasGroup"});
    GameObject& leaf = Make("Leaf", &middle, {});
    GroupOf(top).SetAlpha(0.5f);
    GroupOf(middle).SetAlpha(0.4f);
    const Transform& from = leaf.GetTransform();

    struct Case
    {
        const char* name;
        bool middleEnabled;
        bool middleIgnoresParents;
        // The walk ends on reaching this transform without counting its group; null lets it run to
        // the top of the hierarchy.
        const Transform* stop;
        float start;
        float expected;
    };
    // In the third case the start value of 0.5 is dropped along with Top's alpha, so the result is
    // 0.4 and not 0.2. In the last one 2 * 0.4 = 0.8: a start above 1 is multiplied as it stands.
    const Case cases[] = {
        {"both groups and the start value", true, false, nullptr, 0.5f, 0.5f * 0.4f * 0.5f},
        {"a disabled group contributes nothing", false, false, nullptr, 1.0f, 0.5f},
        {"ignoring parent groups gives its own alpha only", true, true, nullptr, 0.5f, 0.4f},
        {"the stop transform is excluded", true, false, &middle.GetTransform(), 1.0f, 1.0f},
        {"groups on the way to the stop count", true, false, &top.GetTransform(), 2.0f, 0.8f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both settings are written for every case, as the groups are shared and would otherwise
        // carry over the previous case's state.
        GroupOf(middle).SetEnabled(c.middleEnabled);
        GroupOf(middle).SetIgnoreParentGroups(c.middleIgnoresParents);
        EXPECT_FLOAT_EQ(c.expected, UI::GetInheritedCanvasGroupAlpha(from, c.stop, c.start));
    }
}

TEST_F(CanvasGroupTest, CanvasInheritsTheGroupsAboveItAndItsParentCanvas)
{
    GameObject& top = Make("Top", nullptr, {"CanvasGroup"});
    GroupOf(top).SetAlpha(0.5f);
    UI::Canvas& root = MakeCanvas("Root", &top);
    GameObject& between = Make("Between", &root.GetGameObject(), {"CanvasGroup"});
    GroupOf(between).SetAlpha(0.5f);
    UI::Canvas& nested = MakeCanvas("Nested", &between);
    ASSERT_EQ(&root, nested.GetParentCanvas());
    EXPECT_FLOAT_EQ(0.5f, root.GetInheritedAlpha());
    // Between's 0.5 times the 0.5 that Root inherits from Top. Top must count once only; counting
    // it again on the way up would give 0.125.
    EXPECT_FLOAT_EQ(0.25f, nested.GetInheritedAlpha());
}
} // namespace
