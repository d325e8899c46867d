// Reading serialized files: the metadata of a file with 10,000 objects,
// 10,000 small objects with and without type trees, and the converting read
// in stored against reverse field order. Baseline: copying the same object
// bytes out of the file with memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Serialize/tests/SerializedFileTestSupport.h"
#include "Testing/BenchmarkMain.h"

namespace
{
// The timed loops work on data prepared in memory beforehand, so no disk access enters the
// numbers. For the file benchmarks, one prototype object is serialized once and its bytes repeated
// in 10,000 records; the file made from them is reopened in each iteration to time the metadata,
// or opened once to time the object reads and the memcpy baseline. The conversion benchmarks use
// no serialized file: they write a 16-field struct to a memory stream and read it back through its
// type tree, into a target that asks for the fields in the same or the opposite order.
constexpr int kObjectCount = 10000;

class SmallObject : public Object
{
public:
    SmallObject() : Object(kMemBaseObject, kCreationModeProduceOnly) {}
    int GetClassID() const override { return 1001; }
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        // Four 4-byte fields give the 16 bytes per record that the memcpy baseline copies; a
        // change here has to be carried over there.
        t.Transfer(a, "a");
        t.Transfer(b, "b");
        t.Transfer(c, "c");
        t.Transfer(d, "d");
    }
    SAMPLE_TRANSFER_OPERATIONS
    int32_t a = 1;
    float b = 2;
    int32_t c = 3;
    uint32_t d = 4;
};

struct Wide
{
    int32_t f[16] = {};
    // WideReversed inherits this, so both targets give the same type name and differ only in the
    // order of their fields.
    static const char* GetTypeString() { return "Wide"; }
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        static const char* const kNames[16] = {"f0", "f1", "f2",  "f3",  "f4",  "f5",  "f6",  "f7",
                                               "f8", "f9", "f10", "f11", "f12", "f13", "f14", "f15"};
        for (int i = 0; i < 16; ++i)
            t.Transfer(f[i], kNames[i]);
    }
};
struct WideReversed : Wide
{
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        static const char* const kNames[16] = {"f0", "f1", "f2",  "f3",  "f4",  "f5",  "f6",  "f7",
                                               "f8", "f9", "f10", "f11", "f12", "f13", "f14", "f15"};
        // Field and name share the index, so f[15] still receives "f15"; only the order of the
        // requests is reversed, beginning with the field stored last.
        for (int i = 15; i >= 0; --i)
            t.Transfer(f[i], kNames[i]);
    }
};

// Fills the caller's tree even when withTrees is false; the flag only goes into the description.
// The description keeps a pointer to the tree, which must stay alive until the file is written.
std::vector<uint8_t> BuildFile(bool withTrees, TypeTree& tree)
{
    SmallObject prototype;
    GenerateTypeTree(prototype, tree, 0);
    SerializedFileDescription description;
    description.withTypeTrees = withTrees;
    SerializedFileDescription::Type type;
    type.typeID = 1001;
    type.tree = &tree;
    description.types.push_back(type);
    std::vector<uint8_t> bytes = ObjectBytes(prototype, false);
    for (int i = 0; i < kObjectCount; ++i)
    {
        SerializedFileDescription::Object object;
        object.pathID = i + 1;
        object.typeID = object.classID = 1001;
        object.bytes = bytes;
        description.objects.push_back(std::move(object));
    }
    return WriteSerializedFile(description);
}

void BM_OpenMetadata10k(benchmark::State& state)
{
    TypeTree tree;
    InMemorySerializedFile memory(BuildFile(false, tree));
    for (auto _ : state)
    {
        // Opening and releasing both fall inside the loop, so the time covers the whole life of an
        // opened file.
        int result = 0;
        SerializedFile* file = memory.Open(&result);
        benchmark::DoNotOptimize(result);
        file->Release();
    }
}
BENCHMARK(BM_OpenMetadata10k)->Unit(benchmark::kMillisecond);

void ReadAll(benchmark::State& state, bool withTrees)
{
    TypeTree tree;
    InMemorySerializedFile memory(BuildFile(withTrees, tree));
    int result = 0;
    SerializedFile* file = memory.Open(&result);
    // One object receives all the records in turn, which keeps object creation out of the
    // measurement.
    SmallObject object;
    for (auto _ : state)
    {
        for (const SerializedObjectInfo& info : file->GetObjects())
            file->ReadObject(info.pathID, 0, true, nullptr, nullptr, object);
        benchmark::DoNotOptimize(object.d);
    }
    file->Release();
}
void BM_Read10kObjectsWithoutTrees(benchmark::State& state)
{
    ReadAll(state, false);
}
void BM_Read10kObjectsWithTrees(benchmark::State& state)
{
    ReadAll(state, true);
}
BENCHMARK(BM_Read10kObjectsWithoutTrees)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read10kObjectsWithTrees)->Unit(benchmark::kMillisecond);

// Baseline: the same 10,000 records' bytes copied out with memcpy.
void BM_Baseline10kMemcpy(benchmark::State& state)
{
    TypeTree tree;
    InMemorySerializedFile memory(BuildFile(false, tree));
    int result = 0;
    SerializedFile* file = memory.Open(&result);
    SmallObject object;
    for (auto _ : state)
    {
        // The copy starts at a and runs through b, c and d, so d holds the record's last 4 bytes
        // when it is handed to DoNotOptimize. byteStart serves as an offset from the start of the
        // file's bytes.
        for (const SerializedObjectInfo& info : file->GetObjects())
            std::memcpy(&object.a, memory.bytes.data() + info.byteStart, 16);
        benchmark::DoNotOptimize(object.d);
    }
    file->Release();
}
BENCHMARK(BM_Baseline10kMemcpy)->Unit(benchmark::kMillisecond);

template <class Target> void ConvertWide(benchmark::State& state)
{
    // The stored side is a Wide whatever the Target, so the tree and the stream hold f0 to f15 in
    // ascending order. Each field gets a value of its own, such as 45 for f[15].
    Wide stored;
    for (int i = 0; i < 16; ++i)
        stored.f[i] = i * 3;
    TypeTree tree;
    TypeTreeBuild builder(tree, 0);
    builder.Transfer(stored, "Base");
    MemoryStream stream;
    stream.Write(stored);
    uint64_t size = stream.writer.GetFileLength();
    // The reader works on the stream's own blocks, so the stream must outlive it. Sixteen 4-byte
    // fields come to 64 bytes, which fit in one 256-byte block, so no block change enters the
    // timing.
    MemoryCacherReadBlocks reader(stream.writer.GetCacheBlocks(), static_cast<int32_t>(size), 256);
    Target target;
    for (auto _ : state)
    {
        // A new transfer in each iteration starts again at the tree's root, so its construction is
        // timed along with the conversion.
        ConvertingRead transfer(tree.Root(), 0, size, 0, kMemTempAlloc);
        transfer.GetCachedReader().InitRead(reader, 0, size);
        transfer.Transfer(target, "Base");
        transfer.GetCachedReader().EndRead();
        benchmark::DoNotOptimize(target.f[15]);
    }
}
void BM_ConvertingReadStoredOrder(benchmark::State& state)
{
    ConvertWide<Wide>(state);
}
void BM_ConvertingReadReverseOrder(benchmark::State& state)
{
    ConvertWide<WideReversed>(state);
}
BENCHMARK(BM_ConvertingReadStoredOrder);
BENCHMARK(BM_ConvertingReadReverseOrder);
} // namespace

namespace
{
void TearDownBenchmarks()
{
    ExecuteCleanup();
    MemoryManagerThreadCleanup();
}
} // namespace

// No setup hook is needed, as each benchmark builds its own data before its loop.
ORVEX_BENCHMARK_SETUP(nullptr, &TearDownBenchmarks);
