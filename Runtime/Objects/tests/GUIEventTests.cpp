/*
 * Tests how a GUI event is built, copied and assigned, above all who owns its command name. The
 * name is a separately allocated block, so copies need their own and replaced ones must be freed.
 * Helpers build an event with all fields set, compare two events field by field, and ask the
 * allocator whether a name block is still live.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/GUI/GUIEvent.h"

namespace
{
// Command names are blocks of the NewDelete allocator, which knows its live blocks.
bool IsLiveNameBlock(const void* name)
{
    return GetMemoryManager().GetAllocatorForLabel(kMemNewDelete)->Contains(name);
}

// Gives each field a value other than zero, so a field that a copy forgets shows up as a
// difference.
GUIEvent MakeKeyEvent(const char* commandName)
{
    GUIEvent event(2);
    event.m_Type = 4;
    event.m_Reserved = 9;
    event.m_MousePosition = Vector2f(10.5f, 20.25f);
    event.m_Delta = Vector2f(-1.0f, 2.0f);
    event.m_Button = 1;
    event.m_Modifiers = 6;
    event.m_Pressure = 1.0f;
    event.m_ClickCount = 3;
    event.m_Character = 'x';
    event.m_KeyCode = 120;
    event.SetCommandName(commandName);
    return event;
}

// Leaves out the command name: equal events hold different pointers, so the tests check the name
// on its own.
void ExpectSameFields(const GUIEvent& a, const GUIEvent& b)
{
    EXPECT_EQ(a.m_Type, b.m_Type);
    EXPECT_EQ(a.m_Reserved, b.m_Reserved);
    EXPECT_EQ(a.m_MousePosition.x, b.m_MousePosition.x);
    EXPECT_EQ(a.m_MousePosition.y, b.m_MousePosition.y);
    EXPECT_EQ(a.m_Delta.x, b.m_Delta.x);
    EXPECT_EQ(a.m_Delta.y, b.m_Delta.y);
    EXPECT_EQ(a.m_Button, b.m_Button);
    EXPECT_EQ(a.m_Modifiers, b.m_Modifiers);
    EXPECT_EQ(a.m_Pressure, b.m_Pressure);
    EXPECT_EQ(a.m_ClickCount, b.m_ClickCount);
    EXPECT_EQ(a.m_Character, b.m_Character);
    EXPECT_EQ(a.m_KeyCode, b.m_KeyCode);
    EXPECT_EQ(a.m_DisplayIndex, b.m_DisplayIndex);
}
} // namespace

TEST(GUIEventTests, NewEventIsIgnoreTypeWithZeroFieldsAndGivenDisplay)
{
    GUIEvent event(5);
    // Type 11 is also the one the event queue refuses, so an event whose type was never set is not
    // queued.
    EXPECT_EQ(11, event.m_Type);
    EXPECT_EQ(0.0f, event.m_MousePosition.x);
    EXPECT_EQ(0.0f, event.m_Delta.y);
    EXPECT_EQ(0, event.m_Modifiers);
    EXPECT_EQ(0, event.m_KeyCode);
    EXPECT_EQ(5, event.m_DisplayIndex);
    EXPECT_EQ(nullptr, event.m_CommandName);
}

TEST(GUIEventTests, CopyOwnsItsCommandNameAndOutlivesTheSource)
{
    // On the heap so that it can be deleted before the copy's name is read; a shared name would be
    // dangling by then.
    GUIEvent* first = new GUIEvent(MakeKeyEvent("Copy"));
    GUIEvent second(*first);
    ExpectSameFields(*first, second);
    ASSERT_NE(nullptr, second.m_CommandName);
    EXPECT_NE(first->m_CommandName, second.m_CommandName);
    delete first;
    EXPECT_STREQ("Copy", second.m_CommandName);
}

TEST(GUIEventTests, AssigningNamelessEventFreesTheOldName)
{
    GUIEvent target = MakeKeyEvent("Paste");
    GUIEvent source(1);
    // Kept as an address to look up. Once the assignment has freed the block it must not be read.
    const char* oldName = target.m_CommandName;
    ASSERT_TRUE(IsLiveNameBlock(oldName));
    target = source;
    // Checked directly after the assignment, because a later allocation could reuse the same
    // address.
    EXPECT_FALSE(IsLiveNameBlock(oldName));
    EXPECT_EQ(nullptr, target.m_CommandName);
    ExpectSameFields(source, target);
}

TEST(GUIEventTests, AssignmentReplacesNameWithIndependentCopy)
{
    GUIEvent target = MakeKeyEvent("Cut");
    GUIEvent source = MakeKeyEvent("SelectAll");
    target = source;
    ASSERT_NE(nullptr, target.m_CommandName);
    EXPECT_NE(source.m_CommandName, target.m_CommandName);
    // Replaces the source's name; the target must keep the text it copied earlier.
    source.SetCommandName("Delete");
    EXPECT_STREQ("SelectAll", target.m_CommandName);
}

TEST(GUIEventTests, SelfAssignmentKeepsTheCommandName)
{
    GUIEvent event = MakeKeyEvent("Copy");
    // Built separately, since comparing the event with itself would prove nothing.
    GUIEvent reference = MakeKeyEvent("Copy");
    GUIEvent& alias = event;
    // Assigns the object to itself. An assignment that freed the old name before copying it would
    // lose the text here.
    event = alias;
    ASSERT_NE(nullptr, event.m_CommandName);
    EXPECT_TRUE(IsLiveNameBlock(event.m_CommandName));
    EXPECT_STREQ("Copy", event.m_CommandName);
    ExpectSameFields(reference, event);
}
