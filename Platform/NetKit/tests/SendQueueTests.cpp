/*
 * Exercises SendQueue on one thread through SetTargets, Append, TakeAll and HasWaiting. The first
 * test goes through a table of target lists and checks that Append queues a message only if
 * somebody is left to receive it. The second fills and drains one queue for eight rounds,
 * comparing each message taken with the formula that made it, and watches GetGrowthCount to see
 * that the buffers are reused.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Platform/NetKit/MessageIdentifiers.h"
#include "Platform/NetKit/SendQueue.h"

namespace
{
// The three addresses differ in their second argument alone, so a queue that matched on the first
// would wrongly accept kOther.
const netkit::SystemAddress kFirst(0x0100007Fu, 4000);
const netkit::SystemAddress kSecond(0x0100007Fu, 4001);
const netkit::SystemAddress kOther(0x0100007Fu, 4002);

TEST(NetKitSendQueue, QueuesOnlyWhenACompletedConnectionMatches)
{
    // With broadcast set, target changes its meaning: it is the address to leave out, not the one
    // to reach.
    struct Case
    {
        const char* name;
        std::vector<netkit::SystemAddress> targets;
        netkit::SystemAddress target;
        bool broadcast;
        bool queued;
    };
    const Case cases[] = {
        {"the target", {kFirst, kSecond}, kSecond, false, true},
        {"an address not connected", {kFirst, kSecond}, kOther, false, false},
        {"no connections", {}, kFirst, false, false},
        {"broadcast past the target", {kFirst, kSecond}, kFirst, true, true},
        {"broadcast past the only one", {kFirst}, kFirst, true, false},
        {"broadcast to all", {kFirst}, netkit::kUnassignedSystemAddress, true, true},
        {"broadcast without connections", {}, netkit::kUnassignedSystemAddress, true, false},
    };
    const uint8_t bytes[] = {200, 1, 2};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new queue for each case, because Append answers kFirst only while nothing is waiting.
        netkit::SendQueue queue;
        queue.SetTargets(c.targets);
        const netkit::SendQueue::Appended appended =
            queue.Append(bytes, sizeof(bytes), netkit::kReliableOrdered, 0, c.target, c.broadcast);
        EXPECT_EQ(appended,
                  c.queued ? netkit::SendQueue::Appended::kFirst : netkit::SendQueue::Appended::kNoTarget);
        EXPECT_EQ(queue.HasWaiting(), c.queued);
    }
}

// Rounds of messages of many lengths, taken as the service thread takes them:
// they come out in order and whole, the first of a round alone asks for a
// wake, and after two rounds (the queue's and the batch's buffers have grown
// once each) the queue's buffers never grow again.
TEST(NetKitSendQueue, TakesInOrderAndReusesItsBuffersOnceWarm)
{
    netkit::SendQueue queue;
    queue.SetTargets({kFirst, kSecond});
    netkit::SendQueue::Batch batch;
    size_t warmGrowths = 0;
    for (int round = 0; round < 8; ++round)
    {
        SCOPED_TRACE(round);
        for (uint32_t i = 0; i < 300; ++i)
        {
            // Lengths run from 1 to 157 and start again: i = 156 gives 157 bytes, i = 157 gives 1.
            // The fill byte moves with the round, so bytes left over from the round before would
            // show.
            std::vector<uint8_t> message(1 + i % 157, static_cast<uint8_t>(i + round));
            const netkit::SendQueue::Appended appended =
                queue.Append(message.data(), message.size(), static_cast<int>(i % 4),
                             static_cast<uint8_t>(i % 3), i % 2 == 0 ? kFirst : kSecond, false);
            ASSERT_EQ(appended,
                      i == 0 ? netkit::SendQueue::Appended::kFirst : netkit::SendQueue::Appended::kBehind);
        }
        queue.TakeAll(batch);
        EXPECT_FALSE(queue.HasWaiting());
        // This has to stop the test on a mismatch, as the loop below indexes 300 entries.
        ASSERT_EQ(batch.messages.size(), 300u);
        for (uint32_t i = 0; i < 300; ++i)
        {
            const netkit::SendQueue::Message& message = batch.messages[i];
            ASSERT_EQ(message.length, 1 + i % 157);
            EXPECT_EQ(message.reliability, static_cast<int>(i % 4));
            EXPECT_EQ(message.orderingChannel, i % 3);
            EXPECT_EQ(message.target, i % 2 == 0 ? kFirst : kSecond);
            const uint8_t* data = batch.Data(message);
            for (uint32_t b = 0; b < message.length; ++b)
                ASSERT_EQ(data[b], static_cast<uint8_t>(i + round));
        }
        if (round == 1)
            warmGrowths = queue.GetGrowthCount();
        if (round >= 2)
        {
            EXPECT_EQ(queue.GetGrowthCount(), warmGrowths);
        }
    }
    // Without this, a counter that stayed at zero would pass the comparisons above.
    EXPECT_GT(warmGrowths, 0u);
}
} // namespace
