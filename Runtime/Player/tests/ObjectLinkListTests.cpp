/*
 * Checks two-way links in which each side stores the position of the matching entry on the other
 * side. The tests link, clear, move and destroy, then run ExpectConsistent on the lists that
 * remain, because a removal moves another entry and its partner's stored position has to follow.
 */
#include <gtest/gtest.h>

#include "Runtime/Player/Objects/ObjectLinkList.h"

namespace
{
// Every entry's partner points back at it.
void ExpectConsistent(const ObjectLinkList& list)
{
    for (size_t i = 0; i < list.GetSize(); ++i)
    {
        const ObjectLinkList::Entry& entry = list.GetEntry(i);
        // A backIndex of -1 marks the partner as an ObjectSingleLink, which keeps its own list and
        // index; other values give the position in a partner list. The casts rest on this rule
        // alone.
        if (entry.backIndex == -1)
        {
            const ObjectSingleLink* single = static_cast<const ObjectSingleLink*>(entry.partner);
            EXPECT_EQ(single->GetList(), &list);
            EXPECT_EQ(single->GetIndex(), static_cast<int32_t>(i));
        }
        else
        {
            const ObjectLinkList* partner = static_cast<const ObjectLinkList*>(entry.partner);
            // An assertion and not an expectation, because it leaves the function before GetEntry
            // is called with an index out of range.
            ASSERT_LT(static_cast<size_t>(entry.backIndex), partner->GetSize());
            const ObjectLinkList::Entry& back = partner->GetEntry(static_cast<size_t>(entry.backIndex));
            EXPECT_EQ(back.partner, &list);
            EXPECT_EQ(back.backIndex, static_cast<int32_t>(i));
        }
    }
}
} // namespace

TEST(ObjectLinkList, ClearingOnePartnerLeavesTheOtherLinkWithACorrectBackIndex)
{
    ObjectLinkList a(nullptr), b(nullptr), c(nullptr);
    ObjectLinkList::AddLink(a, b);
    ObjectLinkList::AddLink(a, c);
    ObjectLinkList::AddLink(b, c);
    // b held entry 0 of a, so c moves there from entry 1, and the back index stored in c must
    // change from 1 to 0.
    b.Clear();
    EXPECT_EQ(b.GetSize(), 0u);
    ASSERT_EQ(a.GetSize(), 1u);
    EXPECT_EQ(a.GetEntry(0).partner, &c);
    ASSERT_EQ(c.GetSize(), 1u);
    EXPECT_EQ(c.GetEntry(0).partner, &a);
    ExpectConsistent(a);
    ExpectConsistent(c);
}

TEST(ObjectLinkList, ASingleLinkSetTwiceKeepsOneEntryAndMovesBetweenLists)
{
    ObjectLinkList first(nullptr), second(nullptr), other(nullptr);
    ObjectLinkList::AddLink(first, other);
    ObjectSingleLink link(nullptr);
    link.Set(first);
    link.Set(first);
    // One entry for other and one for the link, although it was set twice.
    EXPECT_EQ(first.GetSize(), 2u);
    ExpectConsistent(first);

    link.Set(second);
    EXPECT_EQ(first.GetSize(), 1u);
    EXPECT_EQ(second.GetSize(), 1u);
    ExpectConsistent(first);
    ExpectConsistent(second);

    second.Clear();
    EXPECT_EQ(link.GetList(), nullptr);
    EXPECT_EQ(link.GetIndex(), -1);
}

TEST(ObjectLinkList, RemovingAnEntryMovesTheLastIntoItsSlot)
{
    ObjectLinkList hub(nullptr), x(nullptr), y(nullptr);
    ObjectSingleLink single(nullptr);
    single.Set(hub);
    ObjectLinkList::AddLink(hub, x);
    ObjectLinkList::AddLink(hub, y);
    // Destroying x's side of the link removes hub's entry 1; y moves there.
    x.Clear();
    ASSERT_EQ(hub.GetSize(), 2u);
    EXPECT_EQ(hub.GetEntry(1).partner, &y);
    ExpectConsistent(hub);
    ExpectConsistent(y);

    // single held entry 0, so y moves once more, from 1 to 0, and its back index changes again.
    single.Clear();
    ASSERT_EQ(hub.GetSize(), 1u);
    EXPECT_EQ(hub.GetEntry(0).partner, &y);
    ExpectConsistent(hub);
    ExpectConsistent(y);
}

TEST(ObjectLinkList, DestroyingAListUnlinksItsPartners)
{
    ObjectLinkList survivor(nullptr);
    ObjectSingleLink single(nullptr);
    {
        ObjectLinkList doomed(nullptr);
        doomed.Reserve(8);
        ObjectLinkList::AddLink(survivor, doomed);
        single.Set(doomed);
    }
    // doomed has gone out of scope while its partners live on; without the unlinking both would
    // still point at a dead list.
    EXPECT_EQ(survivor.GetSize(), 0u);
    EXPECT_EQ(single.GetList(), nullptr);
}
