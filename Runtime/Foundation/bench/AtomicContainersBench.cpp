// The lock-free stack and queue against a std::mutex-guarded std::deque doing
// the same work, from 1, 4 and 16 threads. Each thread owns one node, puts it
// in and takes one out per iteration, so the container never runs dry and
// nothing is allocated inside the timed loop.
#include <benchmark/benchmark.h>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/AtomicContainers.h"

#include <deque>
#include <mutex>
#include <new>

namespace
{
// Bounds gHeld, so no thread count registered below may exceed it; the largest is 16.
const int kMaxThreads = 64;

AtomicStack* gStack = nullptr;
AtomicQueue* gQueue = nullptr;
// Indexed by thread_index, so each thread touches only its own element. Nodes may change places
// between threads during a run, but each is back in some element at the end.
AtomicNode* gHeld[kMaxThreads];

std::mutex gDequeMutex;
std::deque<AtomicNode*>* gDeque = nullptr;

// Placement new on a block from the memory manager: the node goes back through MemoryManagerFree
// under the same label, not through delete.
AtomicNode* NewNode()
{
    return new (MemoryManagerAllocate(sizeof(AtomicNode), 16, kMemThread, kAllocateOptionNone, __FILE__,
                                      __LINE__)) AtomicNode();
}

void CreateHeldNodes(const benchmark::State& state)
{
    for (int i = 0; i < state.threads(); ++i)
        gHeld[i] = NewNode();
}

// Frees each node exactly once even after the threads have swapped them, since every thread stores
// back the one node it ended with.
void FreeHeldNodes(const benchmark::State& state)
{
    for (int i = 0; i < state.threads(); ++i)
        MemoryManagerFree(gHeld[i], kMemThread);
}

// The library calls this once before the threads of a run start, so the globals need no lock here.
void SetUpStack(const benchmark::State& state)
{
    gStack = CreateAtomicStack();
    CreateHeldNodes(state);
}

// Called after the threads have finished; every push has been matched by a pop, so no held node is
// still in the stack.
void TearDownStack(const benchmark::State& state)
{
    DestroyAtomicStack(gStack);
    FreeHeldNodes(state);
}

void SetUpQueue(const benchmark::State& state)
{
    gQueue = CreateAtomicQueue();
    CreateHeldNodes(state);
}

void TearDownQueue(const benchmark::State& state)
{
    DestroyAtomicQueue(gQueue);
    FreeHeldNodes(state);
}

void SetUpDeque(const benchmark::State& state)
{
    gDeque = new std::deque<AtomicNode*>();
    CreateHeldNodes(state);
}

void TearDownDeque(const benchmark::State& state)
{
    delete gDeque;
    FreeHeldNodes(state);
}

void BM_AtomicStackPushPop(benchmark::State& state)
{
    AtomicNode* node = gHeld[state.thread_index()];
    for (auto _ : state)
    {
        gStack->Push(node);
        // The result needs no null check: with 4 threads there are 4 nodes, and a thread about to
        // pop holds none, so the other three can hold at most 3 and one is left in the stack.
        node = gStack->Pop();
        benchmark::DoNotOptimize(node);
    }
    gHeld[state.thread_index()] = node;
    // Two operations per iteration, the put and the take, so 1000 iterations count as 2000 items
    // for this thread.
    state.SetItemsProcessed(state.iterations() * 2);
}

void BM_LockedDequePushPop(benchmark::State& state)
{
    AtomicNode* node = gHeld[state.thread_index()];
    for (auto _ : state)
    {
        {
            // The lock is dropped between the put and the take, so other threads can come in
            // between, as they can between Push and Pop.
            std::lock_guard<std::mutex> lock(gDequeMutex);
            gDeque->push_back(node);
        }
        {
            std::lock_guard<std::mutex> lock(gDequeMutex);
            // Taking from the end just pushed to gives last-in, first-out order, to match the
            // stack.
            node = gDeque->back();
            gDeque->pop_back();
        }
        benchmark::DoNotOptimize(node);
    }
    gHeld[state.thread_index()] = node;
    state.SetItemsProcessed(state.iterations() * 2);
}

void BM_AtomicQueueEnqueueDequeue(benchmark::State& state)
{
    AtomicNode* node = gHeld[state.thread_index()];
    for (auto _ : state)
    {
        gQueue->Enqueue(node);
        // Empty only while another producer is between its two steps.
        while ((node = gQueue->Dequeue()) == nullptr)
            SpinPause();
        benchmark::DoNotOptimize(node);
    }
    // The inner loop ends only with a node in hand, so null is never stored here for teardown to
    // free.
    gHeld[state.thread_index()] = node;
    state.SetItemsProcessed(state.iterations() * 2);
}

void BM_LockedDequeEnqueueDequeue(benchmark::State& state)
{
    AtomicNode* node = gHeld[state.thread_index()];
    for (auto _ : state)
    {
        {
            std::lock_guard<std::mutex> lock(gDequeMutex);
            gDeque->push_back(node);
        }
        {
            std::lock_guard<std::mutex> lock(gDequeMutex);
            // Taking from the opposite end gives first-in, first-out order, to match the queue.
            node = gDeque->front();
            gDeque->pop_front();
        }
        benchmark::DoNotOptimize(node);
    }
    gHeld[state.thread_index()] = node;
    state.SetItemsProcessed(state.iterations() * 2);
}

// Registers three runs of the function, each with its own setup and teardown. Rates use wall-clock
// time, so time spent blocked on the mutex counts against the locked versions.
#define ORVEX_CONTAINER_BENCHMARK(function, setUp, tearDown)                                                 \
    BENCHMARK(function)->Setup(setUp)->Teardown(tearDown)->Threads(1)->Threads(4)->Threads(16)->UseRealTime()

ORVEX_CONTAINER_BENCHMARK(BM_AtomicStackPushPop, SetUpStack, TearDownStack);
ORVEX_CONTAINER_BENCHMARK(BM_LockedDequePushPop, SetUpDeque, TearDownDeque);
ORVEX_CONTAINER_BENCHMARK(BM_AtomicQueueEnqueueDequeue, SetUpQueue, TearDownQueue);
ORVEX_CONTAINER_BENCHMARK(BM_LockedDequeEnqueueDequeue, SetUpDeque, TearDownDeque);
} // namespace
