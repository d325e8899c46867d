/*
 * Times lookups and erase-insert pairs in TextureIdMap with 10,000 live IDs beside the same work
 * on std::unordered_map, and then the creation of texture IDs under contention. Each map benchmark
 * fills its map before the timed loop and cycles through IDs that are present, so every lookup is
 * a hit. Lookups run once in ascending order and once in a shuffled order that is identical for
 * each benchmark, which keeps their times comparable.
 */
#include <benchmark/benchmark.h>

#include <thread>
#include <unordered_map>
#include <vector>

#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
const int kLiveIDs = 10000;
// IDs as the device hands them out: consecutive from 11.
const TextureID kFirstID = 11;

// Looks up every live ID in turn.
void BM_TextureIdMapFind(benchmark::State& state)
{
    TextureIdMap map;
    // Sized once and never grown, so the element addresses stored in the map stay valid; the ints
    // themselves are not read.
    std::vector<int> records(kLiveIDs);
    for (int i = 0; i < kLiveIDs; ++i)
        map.InsertOrAssign(kFirstID + i, &records[i]);
    TextureID id = kFirstID;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.Find(id));
        // IDs run from 11 to 10,010. After 10,010 the next value equals 11 + 10,000, so the walk
        // returns to 11 and never asks for a missing ID.
        id = id + 1 == kFirstID + kLiveIDs ? kFirstID : id + 1;
    }
}
BENCHMARK(BM_TextureIdMapFind);

void BM_UnorderedMapFind(benchmark::State& state)
{
    // Common standard libraries hash an int to itself, so consecutive IDs fall into neighbouring
    // buckets, which favours this map in the ascending walk.
    std::unordered_map<int, void*> map;
    std::vector<int> records(kLiveIDs);
    for (int i = 0; i < kLiveIDs; ++i)
        map[kFirstID + i] = &records[i];
    TextureID id = kFirstID;
    for (auto _ : state)
    {
        auto it = map.find(id);
        benchmark::DoNotOptimize(it != map.end() ? it->second : nullptr);
        id = id + 1 == kFirstID + kLiveIDs ? kFirstID : id + 1;
    }
}
BENCHMARK(BM_UnorderedMapFind);

// The same over the live IDs in a fixed shuffled order, as draws bind them.
std::vector<TextureID> ShuffledIDs()
{
    std::vector<TextureID> ids(kLiveIDs);
    for (int i = 0; i < kLiveIDs; ++i)
        ids[i] = kFirstID + i;
    // The fixed seed makes every call return the same permutation.
    uint32_t state = 12345;
    // Fisher-Yates from the back: position i swaps with one in 0 to i, so each ID stays in the
    // list exactly once. The first step takes the state modulo 10,000, and position 0 is skipped
    // because it could only swap with itself.
    for (int i = kLiveIDs - 1; i > 0; --i)
    {
        // Unsigned arithmetic wraps modulo 2^32 by definition, so the sequence is the same on
        // every platform.
        state = state * 1664525u + 1013904223u;
        std::swap(ids[i], ids[state % static_cast<uint32_t>(i + 1)]);
    }
    return ids;
}

void BM_TextureIdMapFindShuffled(benchmark::State& state)
{
    TextureIdMap map;
    std::vector<int> records(kLiveIDs);
    for (int i = 0; i < kLiveIDs; ++i)
        map.InsertOrAssign(kFirstID + i, &records[i]);
    // Built before the loop, so the shuffle is not part of the measured time.
    const std::vector<TextureID> ids = ShuffledIDs();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.Find(ids[i]));
        i = i + 1 == ids.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_TextureIdMapFindShuffled);

void BM_UnorderedMapFindShuffled(benchmark::State& state)
{
    std::unordered_map<int, void*> map;
    std::vector<int> records(kLiveIDs);
    for (int i = 0; i < kLiveIDs; ++i)
        map[kFirstID + i] = &records[i];
    const std::vector<TextureID> ids = ShuffledIDs();
    size_t i = 0;
    for (auto _ : state)
    {
        auto it = map.find(ids[i]);
        benchmark::DoNotOptimize(it != map.end() ? it->second : nullptr);
        i = i + 1 == ids.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_UnorderedMapFindShuffled);

// The fair baseline of the shuffled lookups: the same mixing hash as the map.
void BM_UnorderedMapFindShuffledTextureIDHash(benchmark::State& state)
{
    std::unordered_map<TextureID, void*, TextureIDHash> map;
    std::vector<int> records(kLiveIDs);
    for (int i = 0; i < kLiveIDs; ++i)
        map[kFirstID + i] = &records[i];
    const std::vector<TextureID> ids = ShuffledIDs();
    size_t i = 0;
    for (auto _ : state)
    {
        auto it = map.find(ids[i]);
        benchmark::DoNotOptimize(it != map.end() ? it->second : nullptr);
        i = i + 1 == ids.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_UnorderedMapFindShuffledTextureIDHash);

// Replaces the record of one of 10,000 live IDs, then erases and re-inserts
// another, as uploads and deletes do.
void BM_TextureIdMapInsert(benchmark::State& state)
{
    TextureIdMap map;
    std::vector<int> records(kLiveIDs);
    for (int i = 0; i < kLiveIDs; ++i)
        map.InsertOrAssign(kFirstID + i, &records[i]);
    int i = 0;
    for (auto _ : state)
    {
        // The ID that is erased is the one put back, so the map holds 10,000 entries again after
        // each iteration.
        map.Erase(kFirstID + i);
        map.InsertOrAssign(kFirstID + i, &records[i]);
        i = i + 1 == kLiveIDs ? 0 : i + 1;
    }
}
BENCHMARK(BM_TextureIdMapInsert);

void BM_UnorderedMapInsert(benchmark::State& state)
{
    std::unordered_map<int, void*> map;
    std::vector<int> records(kLiveIDs);
    for (int i = 0; i < kLiveIDs; ++i)
        map[kFirstID + i] = &records[i];
    int i = 0;
    for (auto _ : state)
    {
        map.erase(kFirstID + i);
        // The erase above freed the node, so operator[] has to allocate a new one, with a null
        // value that is then assigned.
        map[kFirstID + i] = &records[i];
        i = i + 1 == kLiveIDs ? 0 : i + 1;
    }
}
BENCHMARK(BM_UnorderedMapInsert);

// Texture IDs from one shared counter, taken by 1 and 16 threads at once.
RecordingGfxDevice s_Device;
void BM_CreateTextureID(benchmark::State& state)
{
    // The qualified name bypasses virtual dispatch, so the base class implementation runs even if
    // the recording device overrides it.
    for (auto _ : state)
        benchmark::DoNotOptimize(s_Device.GfxDevice::CreateTextureID());
}
// Wall-clock time is what shows the cost of threads waiting on the shared counter.
BENCHMARK(BM_CreateTextureID)->Threads(1)->Threads(16)->UseRealTime();
} // namespace
