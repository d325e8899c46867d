// Loading a shader object (reading its record with the LZ4 blob of 64 entries
// of 4 KiB, then parsing and building its text) against decoding the same
// blob alone, parsing its text alone and decoding, parsing and building it
// without the shader object; and the script mapper's lookups of 500 names
// against std::map<std::string, int>::find and against the mapper's steps on
// standard containers. On the recording device (renderer kind 4).
#include <benchmark/benchmark.h>

#include <lz4.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/CacheCursorWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Shaders/Parser/ShaderParser.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"

namespace
{
constexpr int kEntryCount = 64;
// 64 entries of 4096 bytes give 262,144 bytes of program data, before the entry table is added.
constexpr size_t kEntrySize = 4096;
constexpr int kNameCount = 500;

// One shader in the forms the benchmarks need: the description with its text and entries, the
// decoded blob, the blob as an LZ4 block, and the whole serialized record.
struct LoadFixture
{
    ShaderFixture shader;
    std::vector<uint8_t> blob;
    std::vector<uint8_t> compressed;
    std::vector<uint8_t> record;
};

const LoadFixture& Fixture()
{
    // Built once and shared read-only, so the benchmarks that decode, parse or load it all work on
    // the same data.
    static const LoadFixture s_Fixture = []
    {
        LoadFixture fixture;
        fixture.shader.name = "Bench/Blob";
        fixture.shader.script = MakeBlobShaderText("Bench/Blob", kEntryCount / 2);
        for (int i = 0; i < kEntryCount; ++i)
        {
            // GLSL text with some repetition, as compiled programs have.
            std::string source = "#version 300 es\n// program " + std::to_string(i) + "\n";
            // A line adds at most 32 characters, so the text ends between 3896 and 3927. That
            // leaves at least 169 of the 4096 bytes for what the program blob puts around it.
            while (source.size() < kEntrySize - 200)
                source += "uniform vec4 _Param" + std::to_string(source.size() % 97) + "; // value\n";
            std::vector<uint8_t> entry = WriteGlslEs3ProgramBlob(source);
            // Zeros fill the entry up to exactly 4096 bytes, so all entries have the same size.
            entry.resize(kEntrySize, 0);
            fixture.shader.entries.push_back(entry);
        }
        // The blob and the record are both made from the entries, so these steps have to follow
        // the loop that fills them.
        fixture.blob = BuildSubProgramBlob(fixture.shader.entries);
        fixture.compressed = CompressLz4Block(fixture.blob);
        fixture.record = WriteShaderRecord(fixture.shader);
        return fixture;
    }();
    return s_Fixture;
}

void BM_DecodeBlobAlone(benchmark::State& state)
{
    const LoadFixture& fixture = Fixture();
    // Exactly the decoded size, and allocated outside the loop, so the allocation is not timed.
    // LZ4_decompress_safe does not write past the capacity it is given and returns a negative
    // number on bad input.
    std::vector<uint8_t> out(fixture.blob.size());
    for (auto _ : state)
    {
        int produced = LZ4_decompress_safe(
            reinterpret_cast<const char*>(fixture.compressed.data()), reinterpret_cast<char*>(out.data()),
            static_cast<int>(fixture.compressed.size()), static_cast<int>(out.size()));
        benchmark::DoNotOptimize(produced);
    }
}
BENCHMARK(BM_DecodeBlobAlone)->Unit(benchmark::kMicrosecond);

void BM_ParseTextAlone(benchmark::State& state)
{
    const std::string& text = Fixture().shader.script;
    for (auto _ : state)
    {
        // The error list and the parsed shader live for one pass, so destroying them is part of
        // the measured time.
        Tintforge::ShaderErrors errors;
        Tintforge::ParserShaderPtr parsed =
            ParseShaderText(text.data(), text.size(), kGfxRendererUnsupported, errors);
        benchmark::DoNotOptimize(parsed.get());
    }
}
BENCHMARK(BM_ParseTextAlone)->Unit(benchmark::kMicrosecond);

// What the builder reads of a shader object, over a decoded blob.
class DecodedBlobSource : public Tintforge::ShaderBuildSource
{
public:
    // Keeps a reference and not a copy, so the vector has to outlive this object. Its contents are
    // read at each call and may be filled in later.
    explicit DecodedBlobSource(const std::vector<uint8_t>& blob) : m_Blob(blob) {}
    const char* GetShaderName() const override { return "Bench/Blob"; }
    int32_t GetShaderInstanceID() const override { return 0; }
    bool IsShaderPersistent() const override { return true; }
    bool GetSubProgramBlobEntry(int32_t index, const uint8_t** data, size_t* size) const override
    {
        uint32_t offset = 0, length = 0;
        // The table starts 4 bytes into the blob and has 8 bytes per entry, the offset and then
        // the length. Entry 3 has its offset at byte 28 and its length at byte 32. The offset
        // counts from the start of the blob. The blob must be decoded and the index must name one
        // of its entries.
        std::memcpy(&offset, m_Blob.data() + 4 + 8 * index, 4);
        std::memcpy(&length, m_Blob.data() + 8 + 8 * index, 4);
        *data = m_Blob.data() + offset;
        *size = length;
        return true;
    }

private:
    const std::vector<uint8_t>& m_Blob;
};

// The decode and the whole build (parse, 64 program variants read from the
// blob, passes), without the shader object.
void BM_DecodeParseAndBuildAlone(benchmark::State& state)
{
    const LoadFixture& fixture = Fixture();
    std::vector<uint8_t> out(fixture.blob.size());
    // Made over a buffer that is still empty of data. That works because the builder asks for
    // entries after the decode at the top of each pass.
    DecodedBlobSource source(out);
    const std::string& text = fixture.shader.script;
    for (auto _ : state)
    {
        LZ4_decompress_safe(reinterpret_cast<const char*>(fixture.compressed.data()),
                            reinterpret_cast<char*>(out.data()), static_cast<int>(fixture.compressed.size()),
                            static_cast<int>(out.size()));
        Tintforge::ShaderDependencies dependencies;
        Tintforge::ShaderErrors errors;
        Tintforge::ParserShaderPtr parsed;
        Tintforge::RuntimeShaderPtr shader = Tintforge::BuildRuntimeShaderFromText(
            text.data(), text.size(), dependencies, 1, parsed, errors, kGfxRendererUnsupported, &source);
        // A failed build would finish early and look like a very good time, so it is reported as
        // an error.
        if (!shader)
            state.SkipWithError("the shader did not build");
        benchmark::DoNotOptimize(shader.get());
    }
}
BENCHMARK(BM_DecodeParseAndBuildAlone)->Unit(benchmark::kMicrosecond);

void BM_LoadShader(benchmark::State& state)
{
    const LoadFixture& fixture = Fixture();
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    CacheCursorWriter cursor;
    cursor.InitWrite(memory);
    // The record is copied into memory blocks once. All passes read from those blocks, so no file
    // access is timed.
    cursor.WriteLarge(fixture.record.data(), fixture.record.size());
    // Writing has to be completed before the reader below is set up over the blocks.
    cursor.CompleteWriting();
    MemoryCacherReadBlocks reader(memory.GetCacheBlocks(), static_cast<int32_t>(fixture.record.size()), 256);
    for (auto _ : state)
    {
        // Made without an instance ID, unlike the shaders of the mapper benchmark: this object is
        // only loaded and destroyed, not looked up.
        Object* object = ProduceObjectOfClass<Shader>(kMemBaseObject, kCreationModeProduceOnly);
        Shader& shader = static_cast<Shader&>(*object);
        StreamRead transfer(0, kMemBaseObject);
        // A new transfer starts at offset 0 in each pass, so every shader reads the record from
        // its beginning.
        transfer.GetCachedReader().InitRead(reader, 0, fixture.record.size());
        shader.TransferRead(transfer);
        // Keeps the loader's order: read the record, prepare for the parse, then awake. The
        // preparation has to come between the other two.
        shader.AfterReadFromFile();
        shader.AwakeAfterLoad(0);
        // A text that gives nothing usable would leave the shader on the default runtime without
        // any other sign, and the benchmark would then measure the wrong work.
        if (!shader.IsSupported())
            state.SkipWithError("the loaded shader did not build");
        // The cleanup comes before the destruction, and both are timed as part of the load. No
        // shader stays behind to add memory from pass to pass.
        shader.CleanupBeforeDestroy();
        DestructAndFreeObject(object);
    }
}
BENCHMARK(BM_LoadShader)->Unit(benchmark::kMicrosecond);

std::vector<std::string> Names()
{
    std::vector<std::string> names;
    // Number 20 gives "Custom/Group3/Shader 20". The number at the end makes each name unique,
    // while the common beginnings make string comparisons run deep before they find a difference.
    for (int i = 0; i < kNameCount; ++i)
        names.push_back("Custom/Group" + std::to_string(i % 17) + "/Shader " + std::to_string(i));
    return names;
}

void BM_ScriptMapperFindShader(benchmark::State& state)
{
    // Filled on the first call and kept, because the library may call the benchmark function
    // several times while it settles on an iteration count.
    static ScriptMapper* s_Mapper = []
    {
        auto* mapper = static_cast<ScriptMapper*>(
            ProduceObjectOfClass<ScriptMapper>(kMemBaseObject, kCreationModeProduceOnly));
        for (const std::string& name : Names())
        {
            // These shaders are registered under instance IDs, because the mapper finds a shader
            // through its ID and an unregistered one could not be resolved.
            auto* shader = static_cast<Shader*>(
                AllocateInstanceID(ProduceObjectOfClass<Shader>(kMemBaseObject, kCreationModeRegister)));
            mapper->AddShader(*shader, name.c_str());
        }
        return mapper;
    }();
    const std::vector<std::string> names = Names();
    for (auto _ : state)
    {
        for (const std::string& name : names)
            benchmark::DoNotOptimize(s_Mapper->FindShader(name.c_str()));
    }
    // One iteration looks up all 500 names, so the item rate is lookups per second in all three
    // lookup benchmarks.
    state.SetItemsProcessed(state.iterations() * kNameCount);
}
BENCHMARK(BM_ScriptMapperFindShader)->Unit(benchmark::kMicrosecond);

void BM_StdMapFind(benchmark::State& state)
{
    std::map<std::string, int> map;
    int value = 0;
    for (const std::string& name : Names())
        map[name] = value++;
    const std::vector<std::string> names = Names();
    for (auto _ : state)
    {
        for (const std::string& name : names)
            benchmark::DoNotOptimize(map.find(name));
    }
    state.SetItemsProcessed(state.iterations() * kNameCount);
}
BENCHMARK(BM_StdMapFind)->Unit(benchmark::kMicrosecond);

// The mapper's steps on standard containers: the name copied, the equal
// range of a multimap from names to instance IDs, each ID resolved through a
// map from IDs to objects.
void BM_StdStringMultimapAndIDMapFind(benchmark::State& state)
{
    std::multimap<std::string, int> byName;
    std::unordered_map<int, void*> objects;
    std::vector<int> records(kNameCount);
    int id = 2;
    for (const std::string& name : Names())
    {
        byName.emplace(name, id);
        // IDs are the even numbers from 2, so ID 2 takes record 0, ID 4 record 1 and ID 1000 the
        // last one, record 499. The records only supply distinct addresses to stand for objects.
        objects[id] = &records[static_cast<size_t>(id / 2 - 1)];
        id += 2;
    }
    const std::vector<std::string> names = Names();
    for (auto _ : state)
    {
        for (const std::string& name : names)
        {
            // Copied on purpose in each lookup, since that copy is one of the steps being
            // compared.
            const std::string key(name.c_str());
            void* found = nullptr;
            const auto range = byName.equal_range(key);
            for (auto it = range.first; it != range.second; ++it)
            {
                const auto object = objects.find(it->second);
                // An ID without an object is passed over, and with several matches the last one is
                // kept. The names here are unique, so each range has one element.
                if (object != objects.end() && object->second != nullptr)
                    found = object->second;
            }
            benchmark::DoNotOptimize(found);
        }
    }
    state.SetItemsProcessed(state.iterations() * kNameCount);
}
BENCHMARK(BM_StdStringMultimapAndIDMapFind)->Unit(benchmark::kMicrosecond);

int DiscardConsole(int, const char*, va_list)
{
    return 0;
}
} // namespace

namespace
{
int RunBenchmarkBody()
{
    SetConsoleCallback(DiscardConsole);
    RecordingGfxDevice* device = new RecordingGfxDevice(kGfxRendererUnsupported);
    SetGfxDevice(device);
    // The first call to Fixture is made here, so the data is built before any benchmark starts and
    // its cost does not show up in a timing.
    std::printf("blob: %zu bytes, %zu compressed; record %zu bytes\n", Fixture().blob.size(),
                Fixture().compressed.size(), Fixture().record.size());
    benchmark::RunSpecifiedBenchmarks();
    SetGfxDevice(nullptr);
    delete device;
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
