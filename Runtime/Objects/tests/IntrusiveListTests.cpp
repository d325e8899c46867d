/*
 * Builds small intrusive lists, applies one move to each and checks the order that results. Every
 * table row states the values expected from front to back. The two walkers read the list through
 * its next links and its previous links separately, so a move that repairs one direction only
 * still fails. The element count is compared as well, and each row starts from fresh items and a
 * fresh list.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

#include "Runtime/Objects/Utility/IntrusiveList.h"

namespace
{
// The node is built with the address of the Item that holds it, which is how GetData() leads back
// to the value. An Item therefore has to stay where it is while its node is linked.
struct Item
{
    explicit Item(int v) : value(v), node(this) {}
    int value;
    ListNode<Item> node;
};

std::vector<int> Forward(const List<Item>& list)
{
    std::vector<int> values;
    for (const ListNode<Item>* n = list.begin(); n != list.end(); n = n->GetNext())
        values.push_back(n->GetData()->value);
    return values;
}

std::vector<int> Backward(const List<Item>& list)
{
    std::vector<int> values;
    // end() is a node of its own, not an element: its previous link is the last element, and
    // coming back to it ends the walk.
    for (const ListNode<Item>* n = list.end()->GetPrev(); n != list.end(); n = n->GetPrev())
        values.push_back(n->GetData()->value);
    return values;
}
} // namespace

// Moves that put a node where it already is leave the list as it was, and
// moves elsewhere reorder it; every list is walked both ways.
TEST(IntrusiveListTest, MovesWithinTheListKeepItLinkedBothWays)
{
    struct Case
    {
        const char* name;
        int size;
        // Takes the items as well as the list, because InsertAfter works from node to node and
        // needs no list.
        std::function<void(List<Item>&, std::deque<Item>&)> move;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"the only node to the back",
         1,
         [](List<Item>& l, std::deque<Item>& i) { l.push_back(i[0].node); },
         {0}},
        {"the only node to the front",
         1,
         [](List<Item>& l, std::deque<Item>& i) { l.push_front(i[0].node); },
         {0}},
        {"the tail to the back",
         3,
         [](List<Item>& l, std::deque<Item>& i) { l.push_back(i[2].node); },
         {0, 1, 2}},
        {"the head to the front",
         3,
         [](List<Item>& l, std::deque<Item>& i) { l.push_front(i[0].node); },
         {0, 1, 2}},
        {"the head after itself",
         3,
         [](List<Item>&, std::deque<Item>& i) { i[0].node.InsertAfter(i[0].node); },
         {0, 1, 2}},
        {"a middle node after itself",
         3,
         [](List<Item>&, std::deque<Item>& i) { i[1].node.InsertAfter(i[1].node); },
         {0, 1, 2}},
        {"the tail after itself",
         3,
         [](List<Item>&, std::deque<Item>& i) { i[2].node.InsertAfter(i[2].node); },
         {0, 1, 2}},
        {"a node after the one before it",
         3,
         [](List<Item>&, std::deque<Item>& i) { i[2].node.InsertAfter(i[1].node); },
         {0, 1, 2}},
        {"the head to the back",
         3,
         [](List<Item>& l, std::deque<Item>& i) { l.push_back(i[0].node); },
         {1, 2, 0}},
        {"the tail to the front",
         3,
         [](List<Item>& l, std::deque<Item>& i) { l.push_front(i[2].node); },
         {2, 0, 1}},
    };
    for (const Case& c : cases)
    {
        // A deque leaves its existing elements in place when one is added at the back. A vector
        // could relocate them and leave the list linked to dead nodes.
        std::deque<Item> items;
        List<Item> list;
        for (int v = 0; v < c.size; ++v)
        {
            items.emplace_back(v);
            list.push_back(items.back().node);
        }
        c.move(list, items);
        EXPECT_EQ(c.expected, Forward(list)) << c.name;
        // For "the head to the back" the expected {1, 2, 0} becomes {0, 2, 1} here.
        std::vector<int> reversed(c.expected.rbegin(), c.expected.rend());
        EXPECT_EQ(reversed, Backward(list)) << c.name;
        EXPECT_EQ(static_cast<size_t>(c.size), list.size_slow()) << c.name;
        // Unlinks the nodes while the items still exist.
        list.clear();
    }
}
