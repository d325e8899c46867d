/*
 * Tests the queue of GUI events: what it accepts, the order in which events leave, searching, and
 * removal by index. The manager is a shared global object, so the fixture empties it before and
 * after each test. Key codes and click counts serve as labels that tell otherwise equal events
 * apart.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/GUI/GUIEventManager.h"

namespace
{
class GUIEventManagerTests : public testing::Test
{
protected:
    void SetUp() override { GetGUIEventManager().Clear(); }
    void TearDown() override { GetGUIEventManager().Clear(); }

    static GUIEvent MakeEvent(int32_t type, int32_t displayIndex, int32_t keyCode = 0)
    {
        GUIEvent event(displayIndex);
        event.m_Type = type;
        event.m_KeyCode = static_cast<uint16_t>(keyCode);
        return event;
    }
};
} // namespace

TEST_F(GUIEventManagerTests, IgnoreAndNeverQueuedTypesAreDropped)
{
    GUIEventManager& manager = GetGUIEventManager();
    // Of these three types just 3 is queued; 11, the type a newly built event has, and 16 are
    // dropped without an error.
    manager.QueueEvent(MakeEvent(3, 0));
    manager.QueueEvent(MakeEvent(11, 0));
    manager.QueueEvent(MakeEvent(16, 0));
    EXPECT_EQ(1, manager.GetCount());

    // Starts with display 7 so that the 0 read back must have come from the popped event.
    GUIEvent out(7);
    ASSERT_TRUE(manager.PopEvent(out));
    EXPECT_EQ(3, out.m_Type);
    EXPECT_EQ(0, out.m_DisplayIndex);

    // Popping from an empty queue returns false and must leave the target's fields as they were.
    GUIEvent untouched = MakeEvent(4, 6, 99);
    EXPECT_FALSE(manager.PopEvent(untouched));
    EXPECT_EQ(4, untouched.m_Type);
    EXPECT_EQ(99, untouched.m_KeyCode);
}

TEST_F(GUIEventManagerTests, PopReturnsEventsOldestFirst)
{
    GUIEventManager& manager = GetGUIEventManager();
    manager.QueueEvent(MakeEvent(0, 0, 1));
    manager.QueueEvent(MakeEvent(1, 0, 2));

    GUIEvent out;
    ASSERT_TRUE(manager.PopEvent(out));
    EXPECT_EQ(1, out.m_KeyCode);
    ASSERT_TRUE(manager.PopEvent(out));
    EXPECT_EQ(2, out.m_KeyCode);
    EXPECT_FALSE(manager.PopEvent(out));
}

TEST_F(GUIEventManagerTests, PoppedCommandNameReplacesTheTargetsOwnCopy)
{
    GUIEventManager& manager = GetGUIEventManager();
    GUIEvent queued = MakeEvent(4, 0);
    queued.SetCommandName("Copy");
    manager.QueueEvent(queued);
    // Changing the source after queueing must not reach the queue, which holds its own copy of the
    // name.
    queued.SetCommandName("Changed");

    GUIEvent out = MakeEvent(4, 0);
    // The target already owns a name, so the pop has to replace it rather than fill an empty
    // field.
    out.SetCommandName("Paste");
    ASSERT_TRUE(manager.PopEvent(out));
    EXPECT_STREQ("Copy", out.m_CommandName);
}

TEST_F(GUIEventManagerTests, FindEventReturnsNewestMatchingRecord)
{
    GUIEventManager& manager = GetGUIEventManager();
    manager.QueueEvent(MakeEvent(0, 0, 1));
    manager.QueueEvent(MakeEvent(0, 1, 2));
    manager.QueueEvent(MakeEvent(0, 0, 3));

    GUIEvent* found = manager.FindEvent(0);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(3, found->m_KeyCode);
    // The result points into the queue itself, not at a copy. Index 0 is the oldest event, so
    // index 2 is the newest.
    EXPECT_EQ(&manager.GetEvent(2), found);
    EXPECT_EQ(nullptr, manager.FindEvent(2));
}

TEST_F(GUIEventManagerTests, RemoveEventKeepsTheOthersInOrder)
{
    GUIEventManager& manager = GetGUIEventManager();
    for (int i = 0; i < 5; ++i)
        manager.QueueEvent(MakeEvent(0, 0, i));
    // The higher index goes first, so index 1 still means the second event. The key codes go from
    // 0 1 2 3 4 to 0 1 2 4 and then to 0 2 4.
    manager.RemoveEvent(3);
    manager.RemoveEvent(1);

    ASSERT_EQ(3, manager.GetCount());
    EXPECT_EQ(0, manager.GetEvent(0).m_KeyCode);
    EXPECT_EQ(2, manager.GetEvent(1).m_KeyCode);
    EXPECT_EQ(4, manager.GetEvent(2).m_KeyCode);
}

TEST_F(GUIEventManagerTests, ClearEmptiesTheQueue)
{
    GUIEventManager& manager = GetGUIEventManager();
    // A named event owns a memory block, so clearing has to deal with more than plain fields.
    GUIEvent named = MakeEvent(4, 0);
    named.SetCommandName("Copy");
    manager.QueueEvent(named);
    manager.QueueEvent(MakeEvent(2, 0));
    manager.Clear();

    EXPECT_EQ(0, manager.GetCount());
    GUIEvent out;
    EXPECT_FALSE(manager.PopEvent(out));
}

TEST_F(GUIEventManagerTests, FindLastEventForDisplayTakesTheNewestOfThatDisplay)
{
    GUIEventManager& manager = GetGUIEventManager();
    // Display 0 has the events with click counts 0 and 2, and the search returns 2. Display 1 has
    // the one in the middle, and display 2 has none, which gives null.
    const int32_t displays[] = {0, 1, 0};
    for (int i = 0; i < 3; ++i)
    {
        GUIEvent event(displays[i]);
        event.m_Type = 2;
        event.m_ClickCount = i;
        manager.QueueEvent(event);
    }
    const GUIEvent* found = manager.FindLastEventForDisplay(0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->m_ClickCount, 2);
    EXPECT_EQ(manager.FindLastEventForDisplay(1)->m_ClickCount, 1);
    EXPECT_EQ(manager.FindLastEventForDisplay(2), nullptr);
}
