/*
 * Tests the tagged compare-exchange and the stack, queue and list that work with a pointer and a
 * tag. The single-threaded tests pin down results, links and exact tag values; the stress tests
 * then check that no node is lost, duplicated or delivered out of order when many threads compete.
 * Nodes belong to the tests and carry small integers in their payload slots. The queue is the
 * exception to simple ownership: it gives back its previous dummy and keeps the dequeued entry's
 * node, so its original heap node must be returned before it is destroyed.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/AtomicContainers.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
// Payload slots hold pointers, so the tests store small integers in pointer form. They are never
// dereferenced, only turned back by Value.
void* Word(uintptr_t value)
{
    return reinterpret_cast<void*>(value);
}
uintptr_t Value(void* word)
{
    return reinterpret_cast<uintptr_t>(word);
}

// Bounds the waiting in the stress tests, so that a lost node ends in a failed check and not in
// endless spinning.
const auto kStressDeadline = std::chrono::seconds(60);

// Makes the queue's own heap node its dummy again, so that destroying the queue
// frees that one and not a test's stack node.
void DestroyQueueReturning(AtomicQueue* queue, AtomicNode* heapNode)
{
    // The queue has to be empty here. The single Dequeue then steps past the old dummy and leaves
    // heapNode in its place; with entries still queued, one of their nodes would become the dummy
    // instead.
    queue->Enqueue(heapNode);
    queue->Dequeue();
    DestroyAtomicQueue(queue);
}

TEST(AtomicCompareExchange, StalePairFailsEvenWhenThePointerMatches)
{
    AtomicDetail::Pair pair = {0x1000, 5};
    uintptr_t word = 0x1000;
    uintptr_t tag = 4;
    // The word matches and only the tag differs, 5 against the expected 4, so comparing the
    // pointer alone would wrongly succeed.
    EXPECT_FALSE(AtomicDetail::CompareExchange(&pair, word, tag, 0x2000, 5));
    EXPECT_EQ(0x1000u, pair.word);
    EXPECT_EQ(5u, pair.tag);
    // The failed attempt handed back what was there, ready for the retry.
    EXPECT_EQ(0x1000u, word);
    EXPECT_EQ(5u, tag);
    // The arguments now hold the current word and tag from the failed attempt, which is why the
    // same call goes through without a separate read.
    EXPECT_TRUE(AtomicDetail::CompareExchange(&pair, word, tag, 0x2000, 6));
    EXPECT_EQ(0x2000u, pair.word);
    EXPECT_EQ(6u, pair.tag);
}

TEST(AtomicStack, LastInFirstOutAndEveryChangeMovesTheTag)
{
    AtomicStack* stack = CreateAtomicStack();
    AtomicNode a = {}, b = {}, c = {};
    EXPECT_TRUE(stack->IsEmpty());
    EXPECT_EQ(0u, stack->GetTag());

    stack->Push(&a);
    stack->Push(&b);
    // Every successful push or pop adds one to the tag: two pushes give 2, and the two pops below
    // bring it to 4.
    EXPECT_EQ(2u, stack->GetTag());
    EXPECT_EQ(&b, stack->Pop());
    EXPECT_EQ(&a, stack->Pop());
    EXPECT_EQ(4u, stack->GetTag());

    // Empty pops change nothing.
    EXPECT_EQ(nullptr, stack->Pop());
    EXPECT_EQ(nullptr, stack->PopAll());
    EXPECT_EQ(4u, stack->GetTag());

    // PushAll takes the first and last node of a chain that the caller has already linked.
    b.Link(&c);
    stack->Push(&a);
    stack->PushAll(&b, &c);
    EXPECT_EQ(&b, stack->Pop());
    EXPECT_EQ(&c, stack->Pop());
    stack->Push(&b);
    // The whole chain comes out in pop order, newest first, and ends in null.
    AtomicNode* chain = stack->PopAll();
    EXPECT_EQ(&b, chain);
    EXPECT_EQ(&a, chain->Next());
    EXPECT_EQ(nullptr, chain->Next()->Next());
    EXPECT_TRUE(stack->IsEmpty());
    // From 4, six changes follow: push, PushAll, two pops, push and PopAll. Moving a whole chain
    // counts as one change however many nodes it has.
    EXPECT_EQ(10u, stack->GetTag());
    DestroyAtomicStack(stack);
}

// A pops A and B and pushes A back: the top pointer is A again, as a slow
// popper last saw it, but the tag has moved, so its stale swap (to B, which
// is no longer in the stack) fails.
TEST(AtomicStack, ReusedTopNodeDoesNotFoolAStalePop)
{
    AtomicStack stack;
    AtomicNode a = {}, b = {};
    stack.Push(&b);
    stack.Push(&a);
    // These two values are what a slow popper would have read before being overtaken: tag 2 after
    // two pushes, and b as the next node.
    uintptr_t staleTag = stack.GetTag();
    AtomicNode* staleNext = a.Next();
    ASSERT_EQ(&b, staleNext);

    EXPECT_EQ(&a, stack.Pop());
    EXPECT_EQ(&b, stack.Pop());
    stack.Push(&a);
    // Two pops and a push have moved the tag from 2 to 5, although the top node is a again.
    ASSERT_NE(staleTag, stack.GetTag());

    AtomicDetail::Pair snapshot = {reinterpret_cast<uintptr_t>(&a), staleTag};
    // The cast relies on the stack object beginning with its pointer and tag pair; a change to
    // that layout breaks this test.
    AtomicDetail::Pair* head = reinterpret_cast<AtomicDetail::Pair*>(&stack);
    uintptr_t word = snapshot.word;
    uintptr_t tag = snapshot.tag;
    EXPECT_FALSE(
        AtomicDetail::CompareExchange(head, word, tag, reinterpret_cast<uintptr_t>(staleNext), tag + 1));
    // Had the stale swap succeeded, b would now be on top and a would be lost.
    EXPECT_EQ(&a, stack.Pop());
    EXPECT_EQ(nullptr, stack.Pop());
}

// Sixteen threads pop and push back the same four nodes as fast as they can:
// the worst case for reuse of a top node. A node held by two threads at once,
// or one lost, shows at once.
TEST(AtomicStack, SixteenThreadsRecyclingFewNodesNeverDuplicateOrLoseOne)
{
    const int kThreads = 16;
    const int kRounds = 20000;
    AtomicStack* stack = CreateAtomicStack();
    AtomicNode nodes[4] = {};
    // Counts, for each node, the threads that hold it at this moment; more than one means the
    // stack handed it out twice.
    std::atomic<int> holders[4] = {};
    for (int i = 0; i < 4; ++i)
    {
        // The payload is the node's own index, which lets a thread find the matching holder
        // counter after a pop.
        nodes[i].SetData(0, Word(i));
        stack->Push(&nodes[i]);
    }
    std::atomic<int> duplicates{0};
    std::atomic<bool> timedOut{false};
    auto deadline = std::chrono::steady_clock::now() + kStressDeadline;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&]
            {
                for (int round = 0; round < kRounds && !timedOut; ++round)
                {
                    AtomicNode* node = stack->Pop();
                    if (node == nullptr)
                    {
                        SpinPause();
                        // The clock is read only after an empty pop, which keeps the successful
                        // path tight. The flag is shared, so one thread reaching the deadline
                        // stops them all. An empty pop uses up a round.
                        if (std::chrono::steady_clock::now() > deadline)
                            timedOut = true;
                        continue;
                    }
                    int index = static_cast<int>(Value(node->GetData(0)));
                    // fetch_add returns the earlier count, so anything but 0 means another thread
                    // holds this node too.
                    if (holders[index].fetch_add(1) != 0)
                        ++duplicates;
                    // This must come before the push. Once the node is back on the stack, another
                    // thread can pop it and would count this thread as a second holder.
                    holders[index].fetch_sub(1);
                    stack->Push(node);
                }
            });
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_FALSE(timedOut);
    EXPECT_EQ(0, duplicates.load());
    bool seen[4] = {};
    int count = 0;
    while (AtomicNode* node = stack->Pop())
    {
        int index = static_cast<int>(Value(node->GetData(0)));
        // Stops the drain at the first repeated node; a chain that loops back on itself would
        // otherwise never end.
        ASSERT_FALSE(seen[index]);
        seen[index] = true;
        ++count;
    }
    EXPECT_EQ(4, count);
    DestroyAtomicStack(stack);
}

TEST(AtomicQueue, DequeueReturnsTheOldDummyCarryingTheEntrysPayload)
{
    AtomicQueue* queue = CreateAtomicQueue();
    ASSERT_NE(nullptr, queue);
    // The queue always keeps one node that is not an entry; a new queue starts with one of its
    // own.
    AtomicNode* firstDummy = queue->GetDummy();
    AtomicNode a = {}, b = {};
    a.SetData(0, Word(0xA0));
    a.SetData(1, Word(0xA1));
    a.SetData(2, Word(0xA2));
    b.SetData(0, Word(0xB0));
    EXPECT_TRUE(queue->IsEmpty());
    queue->Enqueue(&a);
    queue->Enqueue(&b);
    EXPECT_FALSE(queue->IsEmpty());

    // The node returned is the old dummy, with all three payload slots of the entry copied into
    // it, while a takes over as dummy. A caller must therefore use the returned node and not
    // assume it is the one it enqueued.
    AtomicNode* first = queue->Dequeue();
    EXPECT_EQ(firstDummy, first);
    EXPECT_EQ(0xA0u, Value(first->GetData(0)));
    EXPECT_EQ(0xA1u, Value(first->GetData(1)));
    EXPECT_EQ(0xA2u, Value(first->GetData(2)));
    AtomicNode* second = queue->Dequeue();
    // The second dequeue hands back a, now carrying b's payload, and b becomes the dummy.
    EXPECT_EQ(&a, second);
    EXPECT_EQ(0xB0u, Value(second->GetData(0)));
    EXPECT_EQ(&b, queue->GetDummy());

    uintptr_t tag = queue->GetTag();
    // Two enqueues and two dequeues give 2, not the 4 that the stack's tag would show. An empty
    // dequeue leaves it alone.
    EXPECT_EQ(2u, tag);
    EXPECT_EQ(nullptr, queue->Dequeue());
    EXPECT_EQ(tag, queue->GetTag());
    EXPECT_TRUE(queue->IsEmpty());

    // Node first is the queue's original dummy. Without this step the queue would be destroyed
    // with the local b as its dummy.
    DestroyQueueReturning(queue, first);
}

TEST(AtomicQueue, EnqueueAllAppendsAChainInOrder)
{
    AtomicQueue* queue = CreateAtomicQueue();
    AtomicNode nodes[3] = {};
    for (int i = 0; i < 3; ++i)
        nodes[i].SetData(0, Word(i + 1));
    // EnqueueAll is given only the two ends, so the links between them must be in place
    // beforehand.
    nodes[0].Link(&nodes[1]);
    nodes[1].Link(&nodes[2]);
    AtomicNode single = {};
    single.SetData(0, Word(9));
    queue->Enqueue(&single);
    queue->EnqueueAll(&nodes[0], &nodes[2]);
    std::vector<uintptr_t> payloads;
    std::vector<AtomicNode*> returned;
    while (AtomicNode* node = queue->Dequeue())
    {
        payloads.push_back(Value(node->GetData(0)));
        returned.push_back(node);
    }
    EXPECT_EQ((std::vector<uintptr_t>{9, 1, 2, 3}), payloads);
    // The first node returned is the dummy the queue was created with; the later ones are this
    // test's locals, each one entry behind its payload.
    DestroyQueueReturning(queue, returned[0]);
}

TEST(AtomicQueue, DestroyingAQueueWithEntriesFreesOnlyItsDummy)
{
    AtomicQueue* queue = CreateAtomicQueue();
    AtomicNode* mine = static_cast<AtomicNode*>(ORVEX_MALLOC_ALIGNED(kMemThread, sizeof(AtomicNode), 16));
    queue->Enqueue(mine);
    // The node was never dequeued, so it is still an entry and has not become the dummy.
    DestroyAtomicQueue(queue);
    // Still the caller's: freeing it is not a double free.
    ORVEX_FREE(kMemThread, mine);
}

// Eight producers and eight consumers pass numbered entries through one queue,
// recycling nodes through a free stack. Every entry arrives exactly once and
// each producer's entries arrive in the order it enqueued them.
TEST(AtomicQueue, SixteenThreadsDeliverEveryEntryOnceAndInProducerOrder)
{
    const int kProducers = 8;
    const int kConsumers = 8;
    const int kPerProducer = 20000;
    const int kTotal = kProducers * kPerProducer;
    AtomicQueue* queue = CreateAtomicQueue();
    AtomicStack* freeNodes = CreateAtomicStack();
    // One node more than the producers pop in total, so the free stack cannot run dry even if no
    // consumer returns a node. The vector is never resized, because the containers hold the
    // addresses of its elements.
    std::vector<AtomicNode> pool(kTotal + 1);
    for (AtomicNode& node : pool)
        freeNodes->Push(&node);

    // One counter per entry, indexed by producer and sequence: entry 5 of producer 2 is number 2 *
    // 20000 + 5 = 40005.
    std::vector<std::atomic<int>> deliveries(kTotal);
    std::atomic<int> delivered{0};
    std::atomic<int> outOfOrder{0};
    std::atomic<bool> timedOut{false};
    auto deadline = std::chrono::steady_clock::now() + kStressDeadline;
    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p)
        threads.emplace_back(
            [&, p]
            {
                for (int i = 0; i < kPerProducer; ++i)
                {
                    AtomicNode* node = freeNodes->Pop();
                    while (node == nullptr)
                    {
                        SpinPause();
                        node = freeNodes->Pop();
                    }
                    // The payload has to be complete before Enqueue, since a consumer may read it
                    // as soon as the node is linked.
                    node->SetData(0, Word(p));
                    node->SetData(1, Word(i));
                    queue->Enqueue(node);
                }
            });
    for (int c = 0; c < kConsumers; ++c)
        threads.emplace_back(
            [&]
            {
                // Kept per consumer, because each sees only some of a producer's entries. Those
                // must still rise, though with gaps; starting at -1 lets sequence 0 pass.
                std::vector<int> lastSeen(kProducers, -1);
                // A consumer that finds the queue empty keeps going until the shared total is
                // reached, as producers may still be adding entries.
                while (delivered.load() < kTotal && !timedOut)
                {
                    AtomicNode* node = queue->Dequeue();
                    if (node == nullptr)
                    {
                        SpinPause();
                        if (std::chrono::steady_clock::now() > deadline)
                            timedOut = true;
                        continue;
                    }
                    int producer = static_cast<int>(Value(node->GetData(0)));
                    int sequence = static_cast<int>(Value(node->GetData(1)));
                    if (sequence <= lastSeen[producer])
                        ++outOfOrder;
                    lastSeen[producer] = sequence;
                    deliveries[producer * kPerProducer + sequence].fetch_add(1);
                    delivered.fetch_add(1);
                    // Returned last, after both payload slots have been read, because a producer
                    // can pick the node up at once and overwrite them.
                    freeNodes->Push(node);
                }
            });
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_FALSE(timedOut);
    EXPECT_EQ(kTotal, delivered.load());
    EXPECT_EQ(0, outOfOrder.load());
    int wrong = 0;
    // The total alone could hide one entry lost and another delivered twice, so each counter is
    // checked for exactly 1.
    for (std::atomic<int>& count : deliveries)
        wrong += count.load() != 1 ? 1 : 0;
    EXPECT_EQ(0, wrong);
    EXPECT_EQ(nullptr, queue->Dequeue());

    // The queue's own node went to the free stack with the first delivery;
    // a pool node stays behind as the dummy.
    AtomicNode* ownDummy = nullptr;
    int freeCount = 0;
    while (AtomicNode* node = freeNodes->Pop())
    {
        ++freeCount;
        // A node whose address lies outside the pool's array can only be the one the queue
        // allocated for itself.
        if (node < pool.data() || node >= pool.data() + pool.size())
            ownDummy = node;
    }
    // The pool's kTotal + 1 nodes and the queue's own make kTotal + 2; one of them is still in the
    // queue as its dummy.
    EXPECT_EQ(kTotal + 1, freeCount);
    ASSERT_NE(nullptr, ownDummy);
    DestroyAtomicStack(freeNodes);
    // Puts the heap node back before the pool goes out of scope, so the queue does not free an
    // element of the vector.
    DestroyQueueReturning(queue, ownDummy);
}

TEST(AtomicList, StoreLoadAndTakeAllMoveTheTagOnlyAsAsked)
{
    AtomicList list;
    AtomicNode a = {}, b = {};
    a.Link(&b);
    // Store sets the chain and the tag together, and Load returns both.
    list.Store(&a, 6);
    uintptr_t tag = 0;
    EXPECT_EQ(&a, list.Load(tag));
    EXPECT_EQ(6u, tag);
    EXPECT_EQ(&a, list.Peek());
    EXPECT_EQ(6u, list.GetTag());

    // TakeAll sets the tag to the value it is given, 9, and does not count up from 6. Clear resets
    // it to 0.
    EXPECT_EQ(&a, list.TakeAll(9));
    EXPECT_EQ(nullptr, list.Peek());
    EXPECT_EQ(9u, list.GetTag());
    list.Clear();
    EXPECT_EQ(nullptr, list.Load(tag));
    EXPECT_EQ(0u, tag);
}

TEST(AtomicList, AddIfTagPrependsOnlyWhileTheTagMatches)
{
    AtomicList list;
    AtomicNode existing = {}, first = {}, last = {};
    first.Link(&last);
    list.Store(&existing, 3);

    // A refused chain is left as it was: last still ends in null, so the caller keeps it and can
    // try again.
    EXPECT_FALSE(list.AddIfTag(&first, &last, 2));
    EXPECT_EQ(&existing, list.Peek());
    EXPECT_EQ(nullptr, last.Next());

    // On success the chain goes in front and its last node is linked to the old first one. The tag
    // stays at 3, so further adds with the same tag can follow.
    EXPECT_TRUE(list.AddIfTag(&first, &last, 3));
    EXPECT_EQ(&first, list.Peek());
    EXPECT_EQ(&existing, last.Next());
    EXPECT_EQ(3u, list.GetTag());
}

TEST(AtomicList, TakeIfUnchangedNeedsBothFirstNodeAndTag)
{
    AtomicList list;
    AtomicNode a = {}, other = {};
    list.Store(&a, 10);

    // One call has the wrong node and the other an old tag; either mismatch returns null and
    // leaves both list and tag alone.
    EXPECT_EQ(nullptr, list.TakeIfUnchanged(&other, 10));
    EXPECT_EQ(nullptr, list.TakeIfUnchanged(&a, 9));
    EXPECT_EQ(&a, list.Peek());
    EXPECT_EQ(10u, list.GetTag());

    EXPECT_EQ(&a, list.TakeIfUnchanged(&a, 10));
    EXPECT_EQ(nullptr, list.Peek());
    // Here the tag goes up by one on its own, from 10 to 11, unlike TakeAll, which is told the new
    // value.
    EXPECT_EQ(11u, list.GetTag());
}

// Concurrent adders against a taker that moves the tag: every chain is either
// added before the tag moved (and taken) or refused (and kept by its adder).
TEST(AtomicList, ConcurrentAddsAreEitherTakenOrRefused)
{
    const int kThreads = 16;
    const int kPerThread = 2000;
    AtomicList list;
    list.Store(nullptr, 0);
    std::vector<AtomicNode> nodes(kThreads * kPerThread);
    std::atomic<int> refused{0};
    std::atomic<int> taken{0};
    std::atomic<bool> stop{false};
    std::thread taker(
        [&]
        {
            uintptr_t tag = 0;
            while (!stop)
            {
                // Each take installs a new tag, so an adder that read the previous one is refused.
                // Once taken, the chain belongs to this thread alone and can be walked without
                // further synchronisation, as each node is offered only once.
                for (AtomicNode* node = list.TakeAll(tag + 1); node != nullptr; node = node->Next())
                    ++taken;
                ++tag;
            }
        });
    std::vector<std::thread> adders;
    for (int t = 0; t < kThreads; ++t)
        adders.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kPerThread; ++i)
                {
                    AtomicNode* node = &nodes[t * kPerThread + i];
                    // The taker may move the tag between this read and the add. That gap is what
                    // the test provokes, and a refusal is counted instead of being retried.
                    uintptr_t tag = list.GetTag();
                    if (!list.AddIfTag(node, node, tag))
                        ++refused;
                }
            });
    for (std::thread& adder : adders)
        adder.join();
    // The taker is stopped only after all adders have finished, and must be joined before the last
    // TakeAll. That final take collects chains added after the taker's last round.
    stop = true;
    taker.join();
    for (AtomicNode* node = list.TakeAll(0); node != nullptr; node = node->Next())
        ++taken;
    // Each of the 32000 nodes must be in exactly one of the two counts; a smaller sum means a
    // chain was lost.
    EXPECT_EQ(kThreads * kPerThread, taken.load() + refused.load());
}
} // namespace
