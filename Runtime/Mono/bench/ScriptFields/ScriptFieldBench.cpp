// Script-field serialization of a class of 50 mixed fields: building its
// command cache, and writing and reading 10,000 objects through the cached
// lists, against a reader that walks the class metadata field by field for
// every object (the baseline the lists replace).

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptFields/ScriptCommandCache.h"
#include "Runtime/Mono/tests/ScriptFields/ScriptFieldTestSupport.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"

using namespace script_test;

namespace
{
// A line per field type: the formatter would rewrap the list on every run.
// clang-format off
#define BENCH_FIELDS(X)                                                                                      \
    X(int32_t, i0) X(int32_t, i1) X(int32_t, i2) X(int32_t, i3) X(int32_t, i4) X(int32_t, i5) X(int32_t, i6) \
    X(int32_t, i7) X(int32_t, i8) X(int32_t, i9) X(int32_t, i10) X(int32_t, i11)                             \
    X(float, f0) X(float, f1) X(float, f2) X(float, f3) X(float, f4) X(float, f5) X(float, f6) X(float, f7)  \
    X(float, f8) X(float, f9) X(float, f10) X(float, f11)                                                    \
    X(bool, b0) X(bool, b1) X(bool, b2) X(bool, b3) X(bool, b4) X(bool, b5) X(bool, b6) X(bool, b7)          \
    X(bool, b8) X(bool, b9)                                                                                  \
    X(Vector3, v0) X(Vector3, v1) X(Vector3, v2) X(Vector3, v3) X(Vector3, v4) X(Vector3, v5) X(Vector3, v6) \
    X(Vector3, v7) X(Vector3, v8) X(Vector3, v9)                                                             \
    X(double, d0) X(double, d1) X(double, d2) X(double, d3) X(double, d4) X(double, d5)
// clang-format on

class Fifty : public MonoBehaviour
{
    ZEMBLA_CLASS(Fifty, MonoBehaviour)
public:
#define BENCH_MEMBER(type, name) type name;
    // The list expands twice, here into members and below into their descriptions, so the two
    // cannot drift apart. It holds 12 ints, 12 floats, 10 bools, 10 vectors and 6 doubles, 50 in
    // all. A new field type also needs a case in ReadByMetadataWalk.
    BENCH_FIELDS(BENCH_MEMBER)
#undef BENCH_MEMBER
};
inline void ZemblaDescribe(ClassBuilder<Fifty>& c)
{
    c.Name("AppScripts", "Fifty").Image("AppScripts").Flags(kScriptClassFlags);
#define BENCH_DESCRIBE(type, name) ZEMBLA_FIELD(c, Fifty, name, kFieldAttrPublic);
    BENCH_FIELDS(BENCH_DESCRIBE)
#undef BENCH_DESCRIBE
}

constexpr int kObjectCount = 10000;

// The 10,000 scripts that the read and write benchmarks work on. The references live in a managed
// array, and this struct holds only the pointer to that array.
struct Objects
{
    Objects()
    {
        // Has to come first: the array and the scripts below are made by the runtime.
        StartScriptRuntime();
        array = zembla_array_new(ClassOf<zembla::Object>(), kObjectCount);
        for (int i = 0; i < kObjectCount; ++i)
        {
            Fifty* object = NewScript<Fifty>();
            // Three fields tell the objects apart or differ from zero: object 7 gets i3 = 7 and v2
            // = (1, 2, 7). The other fields keep what NewScript left in them.
            object->i3 = i;
            object->v2 = Vector3{1, 2, float(i)};
            object->b1 = true;
            Get()[i] = object;
        }
    }
    Fifty*& Get(int i) { return Get()[i]; }
    // Views the array's storage as a plain row of Fifty pointers. This holds because each element
    // is one object reference and the constructor stores nothing but Fifty objects.
    Fifty** Get() { return reinterpret_cast<Fifty**>(zembla_array_first_element(array)); }
    zembla::ArrayBase* array;
};

// Reads one object by asking the class metadata about every field.
void ReadByMetadataWalk(StreamRead& transfer, Fifty* object)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    ScriptingClassPtr klass = ScriptingObjectGetClass(AsScripting(object));
    const int32_t count = ScriptingClassGetFieldCount(klass);
    char* base = reinterpret_cast<char*>(object);
    // The stream carries no names to search by, so the walk has to visit the fields in the order
    // in which they were written.
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptFieldHandle field = ScriptingClassGetField(klass, i);
        // Takes only fields whose low four flag bits equal 6 and which have none of the bits in
        // 0xB0. Flags of 0x16 are skipped, as 0x16 & 0xB0 is 0x10. A skipped field reads nothing,
        // so the writer must have left it out too.
        if ((ScriptingFieldGetFlags(field) & 0xF) != 6 || (ScriptingFieldGetFlags(field) & 0xB0) != 0)
            continue;
        ScriptingTypePtr type = ScriptingFieldGetType(field);
        char* address = base + ScriptingFieldGetOffset(field);
        switch (ScriptingTypeGetKind(type))
        {
        case kScriptingTypeBoolean:
        {
            uint8_t value = 0;
            transfer.Transfer(value, ScriptingFieldGetName(field));
            // A bool is one byte followed by alignment. Without this step the next field would be
            // read from the wrong place.
            transfer.Align();
            *address = value != 0;
            break;
        }
        case kScriptingTypeI4:
        // Ints and floats share a case because both are four bytes: the value is copied as a bit
        // pattern and never converted, so a float arrives unchanged.
        case kScriptingTypeR4:
        {
            int32_t value = 0;
            transfer.Transfer(value, ScriptingFieldGetName(field));
            std::memcpy(address, &value, 4);
            break;
        }
        case kScriptingTypeR8:
        {
            double value = 0;
            transfer.Transfer(value, ScriptingFieldGetName(field));
            std::memcpy(address, &value, 8);
            break;
        }
        case kScriptingTypeValueType:
            // The vector is read into the native type and copied over the managed one, so both
            // must have the same size and layout. A value type of another class is passed over
            // without reading.
            if (ScriptingTypeGetClass(type) == common.vector3)
            {
                Vector3f value;
                transfer.Transfer(value, ScriptingFieldGetName(field));
                std::memcpy(address, &value, sizeof(value));
            }
            break;
        // Reads nothing for a kind it does not know. If the writer did store such a field, all
        // later fields of the stream would be read from shifted positions.
        default:
            break;
        }
    }
}

void BM_BuildCommandCache(benchmark::State& state)
{
    // This benchmark makes no Objects, so it has to start the runtime itself; it may be the only
    // one selected to run.
    StartScriptRuntime();
    for (auto _ : state)
    {
        bool depthLimitReported = false;
        ScriptCommandCache* cache = BuildScriptCommandCache(ClassOf<Fifty>(), depthLimitReported);
        benchmark::DoNotOptimize(cache);
        // The cache is destroyed within the loop, so the reported time covers building and
        // destroying together.
        DestroyScriptCommandCache(cache);
    }
}
BENCHMARK(BM_BuildCommandCache);

void BM_Write10kObjects(benchmark::State& state)
{
    Objects objects;
    // Made once outside the loop and handed to each transfer, so that all objects and iterations
    // share one cache.
    MonoScriptCache cache(ClassOf<Fifty>());
    for (auto _ : state)
    {
        // A new writer for each iteration starts from empty output, so the time includes obtaining
        // its memory blocks.
        BlockMemoryCacheWriter writer(kMemSerialization);
        StreamWrite transfer;
        transfer.GetCachedWriter().InitWrite(writer);
        for (int i = 0; i < kObjectCount; ++i)
            TransferScriptObject(transfer, AsScripting(objects.Get(i)), ClassOf<Fifty>(), &cache);
        // Writing is completed before the length is asked for.
        transfer.GetCachedWriter().CompleteWriting();
        benchmark::DoNotOptimize(writer.GetFileLength());
    }
}
BENCHMARK(BM_Write10kObjects)->Unit(benchmark::kMillisecond);

// Writes the objects once, untimed, and then reads that same data back into the same objects in
// each iteration. The flag picks the reader at compile time, so the choice costs nothing in the
// loop. Both readers have to consume exactly the same bytes per object, or the second object would
// already start at the wrong place.
template <bool kMetadataWalk> void Read10kObjects(benchmark::State& state)
{
    Objects objects;
    MonoScriptCache cache(ClassOf<Fifty>());
    // Stays alive for the whole function, since each reader below works on its blocks. The
    // StreamWrite can end with the inner scope.
    BlockMemoryCacheWriter writer(kMemSerialization);
    {
        StreamWrite transfer;
        transfer.GetCachedWriter().InitWrite(writer);
        for (int i = 0; i < kObjectCount; ++i)
            TransferScriptObject(transfer, AsScripting(objects.Get(i)), ClassOf<Fifty>(), &cache);
        transfer.GetCachedWriter().CompleteWriting();
    }
    for (auto _ : state)
    {
        // The length is narrowed to 32 bits, so the data must stay below 2 GB, about 214,000 bytes
        // for each of the 10,000 objects. The block size has to be the writer's own, as it tells
        // the reader where one block ends and the next begins.
        MemoryCacherReadBlocks reader(writer.GetCacheBlocks(), static_cast<int32_t>(writer.GetFileLength()),
                                      BlockMemoryCacheWriter::kBlockSize);
        StreamRead transfer;
        transfer.GetCachedReader().InitRead(reader, 0, writer.GetFileLength());
        for (int i = 0; i < kObjectCount; ++i)
        {
            if constexpr (kMetadataWalk)
                ReadByMetadataWalk(transfer, objects.Get(i));
            else
                TransferScriptObject(transfer, AsScripting(objects.Get(i)), ClassOf<Fifty>(), &cache);
        }
        // Ends the read within the timed loop and uses its result, so that it cannot be optimized
        // away.
        benchmark::DoNotOptimize(transfer.GetCachedReader().EndRead());
    }
}
// Gives one instance of the template a plain function name to register and report under, as does
// the next function for the other.
void BM_Read10kObjects(benchmark::State& state)
{
    Read10kObjects<false>(state);
}
void BM_Read10kObjectsByMetadataWalk(benchmark::State& state)
{
    Read10kObjects<true>(state);
}
BENCHMARK(BM_Read10kObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read10kObjectsByMetadataWalk)->Unit(benchmark::kMillisecond);
} // namespace

// The runtime the script-field code runs on is set up as in the test programs.
namespace
{
bool SetUpBenchmarks()
{
    // Only the log listener is installed here; the runtime starts in the benchmarks themselves,
    // through StartScriptRuntime.
    InstallTestLogListener();
    return true;
}

void TearDownBenchmarks()
{
    OrvexTestRuntimeCleanup();
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);
