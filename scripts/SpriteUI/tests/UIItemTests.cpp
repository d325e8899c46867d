// UI items driven directly: presses up the parent chain, release order,
// cancels, moved-onto, hover, simulated clicks, events with the item and the
// named messages.

#include "Testing/LogCapture.h"
#include "scripts/SpriteUI/tests/UITestWorld.h"

namespace sprite_ui_test
{
namespace
{
using sprite_ui::zorpUITouchRecord;
using Log = std::vector<std::string>;

// Tests share one parent and child and one event log. Record makes an item's notifications append
// lines under its tag, and tests clear the log between steps so that a comparison covers just the
// calls since the last clear.
class UIItemTest : public UITest
{
protected:
    // A parent item P and a child C attached to it.
    void MakePair(bool parentAcceptsChildPresses)
    {
        m_Parent = NewItem("P", 0.0f);
        m_Parent->m_acceptChildPresses = parentAcceptsChildPresses;
        m_Child = NewItem("C", 0.0f, 0.0f, 5.0f, m_Parent->get_gameObject(), true);
        // The link has to exist before any press is tried, since presses, releases and cancels
        // climb through it. ASSERT_EQ returns from this helper alone, so the test body still runs
        // after a failure here.
        ASSERT_EQ(m_Child->get_ParentItem().Get(), m_Parent);
        Record(m_Parent, "P");
        Record(m_Child, "C");
    }
    // The touch sits at (x, 2). Tests vary the finger and x to tell which touch an item has
    // stored.
    static zorpUITouchRecord Touch(int32_t finger, float x = 1.0f)
    {
        return zorpUITouchRecord::Make(sprite_ui::kUIPhaseBegan, finger, Vector2(x, 2.0f),
                                       Vector2(0.0f, 0.0f), 0.0f);
    }

    zorpUIItem* m_Parent = nullptr;
    zorpUIItem* m_Child = nullptr;
};

TEST_F(UIItemTest, AChildReleaseEndsClicksAndReleasesTheChildThenTheParent)
{
    MakePair(true);
    EXPECT_TRUE(m_Child->Press(Touch(1)));
    EXPECT_EQ(EventLog(), (Log{"C.PressBegan", "P.PressBegan"}));
    EventLog().clear();
    m_Child->Release();
    // The child finishes its whole release sequence before the parent starts its own, so the two
    // are not interleaved. The click comes between PressEnded and TouchReleased.
    EXPECT_EQ(EventLog(), (Log{"C.PressEnded", "C.Clicked", "C.TouchReleased", "P.PressEnded", "P.Clicked",
                               "P.TouchReleased"}));
    EXPECT_FALSE(m_Parent->get_IsPressed());
}

TEST_F(UIItemTest, AParentThatRefusesChildPressesStillTakesTheTouchAndTheRelease)
{
    MakePair(false);
    m_Child->Press(Touch(4, 7.0f));
    EXPECT_FALSE(m_Parent->get_IsPressed());
    // Refusing the press leaves the parent unpressed, yet it holds finger 4. The stored touch and
    // the pressed flag are therefore separate state.
    EXPECT_EQ(m_Parent->get_CurrentTouch().fingerId, 4);
    m_Child->UpdateTouch(Touch(4, 9.0f));
    // An update to the child is passed up as well: the parent's x goes from 7 to 9 although it is
    // not pressed.
    EXPECT_EQ(m_Parent->get_CurrentTouch().position.x, 9.0f);
    EventLog().clear();
    m_Child->Release();
    // The parent was not pressed, so it has no press to end and no click to report, but
    // TouchReleased still reaches it.
    EXPECT_EQ(EventLog(), (Log{"C.PressEnded", "C.Clicked", "C.TouchReleased", "P.TouchReleased"}));
}

TEST_F(UIItemTest, ADisabledItemStoresTheTouchFiresNothingAndPassesThePressUp)
{
    MakePair(true);
    m_Child->set_enabled(false);
    // The result is true although the child itself does not become pressed; the press is taken
    // further up.
    EXPECT_TRUE(m_Child->Press(Touch(2)));
    EXPECT_FALSE(m_Child->get_IsPressed());
    EXPECT_EQ(m_Child->get_CurrentTouch().fingerId, 2);
    EXPECT_TRUE(m_Parent->get_IsPressed());
    EXPECT_EQ(EventLog(), (Log{"P.PressBegan"}));
}

TEST_F(UIItemTest, ASecondPressReturnsFalseAndKeepsTheFirstTouch)
{
    zorpUIItem* item = NewItem("A", 0.0f);
    ASSERT_TRUE(item->Press(Touch(1, 3.0f)));
    // The refused press must not overwrite anything: finger 1 at x = 3 stays, not finger 2 at x =
    // 8.
    EXPECT_FALSE(item->Press(Touch(2, 8.0f)));
    EXPECT_EQ(item->get_CurrentTouch().fingerId, 1);
    EXPECT_EQ(item->get_CurrentTouch().position.x, 3.0f);
}

TEST_F(UIItemTest, MovingOntoTheParentCancelsOnlyTheChild)
{
    MakePair(true);
    m_Child->Press(Touch(1));
    EventLog().clear();
    m_Child->TouchMovedOnto(Ref<zorpUIItem>(m_Child));
    EXPECT_TRUE(EventLog().empty()) << "onto itself changes nothing";
    m_Child->TouchMovedOnto(Ref<zorpUIItem>(m_Parent));
    // The cancel climbs from the child and stops at the item moved onto, so P keeps its press and
    // logs nothing.
    EXPECT_EQ(EventLog(), (Log{"C.PressEnded"}));
    EXPECT_TRUE(m_Parent->get_IsPressed());
    EventLog().clear();
    m_Child->TouchMovedOnto(nullptr);
    // The child's press was already cancelled above, so it is not reported twice and P alone logs
    // an end.
    EXPECT_EQ(EventLog(), (Log{"P.PressEnded"})) << "onto nothing cancels the whole chain";
}

TEST_F(UIItemTest, HoverClimbsThroughHoverEnabledParentsAndExitsInAnUnbrokenRun)
{
    MakePair(false);
    m_Parent->m_hoverEnabled = true;
    m_Child->m_hoverEnabled = true;
    // HoverEnter returns false here with no previous item, and true below when the previous item
    // is an ancestor that is already hovered.
    EXPECT_FALSE(m_Child->HoverEnter(nullptr));
    EXPECT_EQ(EventLog(), (Log{"C.HoverEntered", "P.HoverEntered"}));
    EventLog().clear();
    EXPECT_TRUE(m_Child->HoverEnter(Ref<zorpUIItem>(m_Parent))) << "the previous item is a hovered ancestor";
    // Both items are still hovered from the first call, so entering again must not repeat their
    // events.
    EXPECT_TRUE(EventLog().empty());
    m_Child->HoverExit(Ref<zorpUIItem>(m_Parent));
    EXPECT_EQ(EventLog(), (Log{"C.HoverExited"})) << "stops at the item now hovered";
    EventLog().clear();
    // Puts the child back into hover while P has stayed hovered. The log is then cleared so the
    // last check sees the exits alone.
    m_Child->HoverEnter(nullptr);
    EventLog().clear();
    m_Child->HoverExit(nullptr);
    EXPECT_EQ(EventLog(), (Log{"C.HoverExited", "P.HoverExited"}));
}

TEST_F(UIItemTest, SimulateClickFiresTheFourNotificationsAndLeavesThePressSet)
{
    zorpUIItem* item = NewItem("A", 0.0f);
    Record(item, "A");
    item->Press(Touch(1));
    EventLog().clear();
    item->SimulateClick();
    EXPECT_EQ(EventLog(), (Log{"A.PressBegan", "A.PressEnded", "A.Clicked", "A.TouchReleased"}));
    // The simulated click fires PressEnded but does not touch the real press begun with finger 1,
    // which still needs its own release or cancel.
    EXPECT_TRUE(item->get_IsPressed());
}

TEST_F(UIItemTest, EachNotificationFiresThePlainEventTheItemEventThenTheMessage)
{
    zorpUIItem* item = NewItem("A", 0.0f);
    Record(item, "A", true);
    GameObject* target = World().NewObject("Target");
    World().AddScript<MessageReceiver>(target);
    item->m_messageTarget = target;
    // Only the press-began message gets a name, which is why the cancel below logs its two events
    // and no message line.
    item->m_pressBeganMessage = zembla::String::FromUtf8("OnItemPressed");
    item->Press(Touch(1));
    EXPECT_EQ(EventLog(), (Log{"A.PressBegan", "A.PressBeganWithItem(A)", "message(A)"}));
    EventLog().clear();
    item->CancelPress();
    EXPECT_EQ(EventLog(), (Log{"A.PressEnded", "A.PressEndedWithItem(A)"})) << "an empty name sends nothing";
}

TEST_F(UIItemTest, AMessageWithoutATargetIsNotSentAndAMissingReceiverIsReported)
{
    zorpUIItem* item = NewItem("A", 0.0f);
    item->m_clickedMessage = zembla::String::FromUtf8("OnItemPressed");
    item->SimulateClick();
    item->m_messageTarget = World().NewObject("Deaf");
    // Opened after the first click, so the expected report has to come from the second one, when a
    // target exists but has no receiver.
    LogCapture capture;
    capture.Expect("does not have receiver for function OnItemPressed");
    item->SimulateClick();
}

TEST_F(UIItemTest, FindParentItemSkipsTheItemsOwnObjectAndItemlessAncestors)
{
    zorpUIItem* top = NewItem("Top", 0.0f);
    // An object without an item between Top and Deep; the search has to pass over it instead of
    // ending there.
    GameObject* plain = World().NewObject("Plain", top->get_gameObject());
    zorpUIItem* deep = NewItem("Deep", 0.0f, 0.0f, 5.0f, plain);
    EXPECT_EQ(deep->FindParentItem().Get(), top);
    // Top's own item does not count as its parent, and nothing above it has one, so the result is
    // null.
    EXPECT_TRUE(top->FindParentItem().IsNull());
    // IsAncestorOf answers from the link made here, and turns false again once ClearParentItem
    // drops it.
    deep->SetParentItem(Ref<zorpUIItem>(top));
    EXPECT_TRUE(top->IsAncestorOf(Ref<zorpUIItem>(deep)));
    EXPECT_FALSE(deep->IsAncestorOf(Ref<zorpUIItem>(top)));
    EXPECT_FALSE(top->IsAncestorOf(nullptr));
    deep->ClearParentItem();
    EXPECT_FALSE(top->IsAncestorOf(Ref<zorpUIItem>(deep)));
}
} // namespace
} // namespace sprite_ui_test
