// The director's hot paths against plain baselines: the weighted, hashed walk
// of a 1,000-node playable tree against a recursive visitor over the same
// shape in std::vectors (bare, and with the walk's hash, play-state test and
// prepare-in-job question), and pooled connection records against new/delete of
// a record with two reserved arrays.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "Runtime/Animation/Director/DirectorGraph.h"
#include "Runtime/Animation/Director/Playable.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Testing/MallocCounter.h"

namespace
{
constexpr int kNodeCount = 1000;
constexpr int kFanOut = 3;

// Node i's inputs are nodes kFanOut * i + 1 .. kFanOut * i + kFanOut.
std::vector<Playable*> BuildPlayableTree()
{
    std::vector<Playable*> nodes;
    for (int i = 0; i < kNodeCount; ++i)
        nodes.push_back(ORVEX_NEW(Playable, kMemDirector)());
    for (int i = 1; i < kNodeCount; ++i)
        ConnectPlayables(nodes[i], nodes[(i - 1) / kFanOut], -1, -1);
    return nodes;
}

void FreePlayableTree(std::vector<Playable*>& nodes)
{
    for (Playable* node : nodes)
        ORVEX_DELETE(node, kMemDirector);
}

int s_Visited = 0;
void CountingVisitor(const FrameData&, Playable*, Playable*, void*, intptr_t, void*)
{
    ++s_Visited;
}

void TraversePlayableTree(benchmark::State& state)
{
    std::vector<Playable*> nodes = BuildPlayableTree();
    FrameData frameData;
    const uint64_t before = CountedMallocs();
    for (auto _ : state)
    {
        PlayableTraverseState<StaticPlayableVisitor<& CountingVisitor>> walk = {{}, true, 0, true};
        TraversePlayables(walk, frameData, nodes[0], nullptr, nullptr, 0, nullptr, 1.0f);
        benchmark::DoNotOptimize(walk.hash);
    }
    state.counters["allocations"] =
        benchmark::Counter(double(CountedMallocs() - before), benchmark::Counter::kAvgIterations);
    state.counters["visited"] = benchmark::Counter(double(s_Visited), benchmark::Counter::kAvgIterations);
    s_Visited = 0;
    FreePlayableTree(nodes);
}
BENCHMARK(TraversePlayableTree);

// The baseline: the same tree of weighted inputs in std::vectors, walked by a
// plain recursion that multiplies the weights and calls the visitor.
struct PlainNode
{
    std::vector<std::pair<float, PlainNode*>> inputs;
};

void VisitPlain(PlainNode* node, float weight, void (*visitor)(PlainNode*))
{
    if (weight > 0.0f)
        visitor(node);
    for (const std::pair<float, PlainNode*>& input : node->inputs)
        if (input.first > 0.0f)
            VisitPlain(input.second, weight * input.first, visitor);
}

void CountPlain(PlainNode*)
{
    ++s_Visited;
}

void PlainRecursiveVisitor(benchmark::State& state)
{
    std::vector<PlainNode> nodes(kNodeCount);
    for (int i = 1; i < kNodeCount; ++i)
        nodes[(i - 1) / kFanOut].inputs.push_back({1.0f, &nodes[i]});
    for (auto _ : state)
    {
        VisitPlain(&nodes[0], 1.0f, &CountPlain);
        benchmark::ClobberMemory();
    }
    state.counters["visited"] = benchmark::Counter(double(s_Visited), benchmark::Counter::kAvgIterations);
    s_Visited = 0;
}
BENCHMARK(PlainRecursiveVisitor);

// The plain recursion with the three steps the walk must take as well: the
// hash of each input (a multiply, a rotate and an exclusive-or), the test of
// the input's play state, and the prepare-in-job question, a virtual call per
// node while every node so far could.
struct HashedNode
{
    virtual ~HashedNode() = default;
    virtual bool CanPrepareInJob() const { return true; }
    std::vector<std::pair<float, HashedNode*>> inputs;
    int playState = 1;
};

struct HashedWalk
{
    uint64_t hash = 0;
    bool prepareInJobs = true;
};

void VisitHashed(HashedWalk& walk, HashedNode* node, float weight, void (*visitor)(HashedNode*))
{
    if (walk.prepareInJobs)
        walk.prepareInJobs = node->CanPrepareInJob();
    if (weight > 0.0f)
        visitor(node);
    for (size_t k = 0; k < node->inputs.size(); ++k)
    {
        const std::pair<float, HashedNode*>& input = node->inputs[k];
        walk.hash ^= std::rotl(uint64_t(reinterpret_cast<uintptr_t>(input.second)) * 0x106689D45497FDB5ull,
                               int(k + 1));
        if (input.second->playState == 1 || input.first > 0.0f)
            VisitHashed(walk, input.second, weight * input.first, visitor);
    }
}

void CountHashed(HashedNode*)
{
    ++s_Visited;
}

void PlainRecursiveVisitorWithHash(benchmark::State& state)
{
    std::vector<HashedNode> nodes(kNodeCount);
    for (int i = 1; i < kNodeCount; ++i)
        nodes[(i - 1) / kFanOut].inputs.push_back({1.0f, &nodes[i]});
    for (auto _ : state)
    {
        HashedWalk walk;
        VisitHashed(walk, &nodes[0], 1.0f, &CountHashed);
        benchmark::DoNotOptimize(walk.hash);
        benchmark::DoNotOptimize(walk.prepareInJobs);
    }
    state.counters["visited"] = benchmark::Counter(double(s_Visited), benchmark::Counter::kAvgIterations);
    s_Visited = 0;
}
BENCHMARK(PlainRecursiveVisitorWithHash);

void PoolAcquireRelease(benchmark::State& state)
{
    PlayableConnectionPool::Release(PlayableConnectionPool::Acquire(0));
    const uint64_t before = CountedMallocs();
    for (auto _ : state)
    {
        PlayableConnections* record = PlayableConnectionPool::Acquire(0);
        benchmark::DoNotOptimize(record);
        PlayableConnectionPool::Release(record);
    }
    state.counters["allocations"] =
        benchmark::Counter(double(CountedMallocs() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(PoolAcquireRelease);

// The baseline: a record with two arrays reserved as a class-0 record's.
struct HeapRecord
{
    std::vector<PlayableConnection> inputs;
    std::vector<PlayableConnection> outputs;
};

void NewDeleteRecord(benchmark::State& state)
{
    for (auto _ : state)
    {
        HeapRecord* record = new HeapRecord;
        record->inputs.reserve(4);
        record->outputs.reserve(4);
        benchmark::DoNotOptimize(record);
        delete record;
    }
}
BENCHMARK(NewDeleteRecord);
} // namespace
