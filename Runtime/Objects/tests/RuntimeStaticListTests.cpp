/*
 * Checks when a ring list makes its head node, how entries are linked into it and what cleanup
 * leaves behind. All but the last test give the list a local InitCleanupTable, so they can run its
 * initialisation and cleanup by hand. An empty list is a head that points to itself both ways,
 * whereas a null head means that the list isn't made yet or was cleaned up.
 */
#include "Runtime/Objects/Utility/RuntimeStaticList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

TEST(RuntimeStaticList, CreationModeDecidesWhenTheHeadIsMade)
{
    struct Case
    {
        int32_t mode;
        bool afterSetUp;
        bool afterInit;
    };
    // Mode 2 is neither of the two named modes: no head appears until Create is called.
    const Case cases[] = {{RuntimeStaticList::kCreateNow, true, true},
                          {RuntimeStaticList::kCreateAtInit, false, true},
                          {2, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        InitCleanupTable table;
        RuntimeStaticList list(kMemUtility, 16, "Area", "Object", c.mode, 0, table);
        EXPECT_EQ(c.afterSetUp, list.GetHead() != nullptr);
        table.ExecuteInitializations();
        EXPECT_EQ(c.afterInit, list.GetHead() != nullptr);
        // In the first two modes the head exists by now, so this also covers a repeated Create,
        // which must still leave an empty ring.
        list.Create();
        RuntimeStaticListNode* head = list.GetHead();
        ASSERT_NE(nullptr, head);
        EXPECT_EQ(head, head->next);
        EXPECT_EQ(head, head->previous);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(head) % 16);
        table.ExecuteCleanup();
        EXPECT_EQ(nullptr, list.GetHead());
    }
}

TEST(RuntimeStaticList, CleanupUnlinksRemainingEntriesAndASecondCleanupDoesNothing)
{
    InitCleanupTable table;
    RuntimeStaticList list(kMemPhysics, 16, nullptr, nullptr, RuntimeStaticList::kCreateNow, 0, table);
    RuntimeStaticListNode zones[3];
    // Inserting before the head appends at the end of the ring, so the order is 0, 1, 2 and
    // head->previous is zones[2].
    for (RuntimeStaticListNode& zone : zones)
        zone.InsertBefore(*list.GetHead());
    EXPECT_EQ(&zones[0], list.GetHead()->next);
    EXPECT_EQ(&zones[2], list.GetHead()->previous);
    zones[1].RemoveFromList();
    EXPECT_EQ(&zones[2], zones[0].next);
    EXPECT_FALSE(zones[1].IsInList());

    list.Cleanup();
    EXPECT_EQ(nullptr, list.GetHead());
    // zones[1] was taken out earlier. The other two must be unlinked by Cleanup, or they would
    // still point at a head that is gone.
    for (RuntimeStaticListNode& zone : zones)
    {
        EXPECT_EQ(nullptr, zone.next);
        EXPECT_EQ(nullptr, zone.previous);
    }
    list.Cleanup();
    EXPECT_EQ(nullptr, list.GetHead());
}

TEST(RuntimeStaticList, NamesAreCutTo31CharactersAndNullCountsAsEmpty)
{
    InitCleanupTable table;
    const char* area = "0123456789012345678901234567890123456789"; // 40 characters
    RuntimeStaticList list(kMemUtility, 16, area, nullptr, 2, 0, table);
    EXPECT_EQ(std::string(area, 31), list.GetAreaName());
    EXPECT_STREQ("", list.GetObjectName());
}

TEST(RuntimeStaticList, ForceZoneListIsMadeAtEngineInitialisation)
{
    // The test program runs the engine's init callbacks before the tests.
    RuntimeStaticListNode* head = ForceZoneList::GetHead();
    ASSERT_NE(nullptr, head);
    EXPECT_EQ(head, head->next);
    EXPECT_EQ(kMemPhysics, ForceZoneList::GetRecord().GetLabel());
    EXPECT_EQ(16, ForceZoneList::GetRecord().GetAlignment());
    EXPECT_STREQ("", ForceZoneList::GetRecord().GetAreaName());
}
