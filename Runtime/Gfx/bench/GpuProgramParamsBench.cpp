// Filling a program's parameter value buffer from a material and the global
// sheet, against the same values looked up by name in a std::map; and
// registering a known property name, against a std::unordered_map.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Testing/BenchmarkMain.h"

namespace
{
const int kVectors = 16;
const int kMatrices = 4;
const int kTextures = 4;

std::string Name(const char* prefix, int i)
{
    return std::string(prefix) + std::to_string(i);
}

// Builds a table of 24 parameters and two sheets that hold a value for each of them. Sheets and
// table are tied together only by the names, so both sides must be given the same ones.
struct Fixture
{
    ShaderPropertySheet material;
    ShaderPropertySheet global;
    GpuProgramParamTable table;
    BuiltinShaderParamValues builtins;

    Fixture()
    {
        float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        for (int i = 0; i < kVectors; ++i)
        {
            std::string name = Name("_BenchVector", i);
            table.AddVectorParam(i * 16, 0, 4, name.c_str(), -1, nullptr);
            // The table takes the name as text, while the sheets are keyed by the registered
            // index, so the name is registered here to get it.
            FastPropertyName id;
            id.Init(name.c_str());
            // Half from the material, half from the global sheet.
            (i % 2 == 0 ? material : global).SetVector(id.index, float(i), 1, 2, 3);
        }
        for (int i = 0; i < kMatrices; ++i)
        {
            std::string name = Name("_BenchMatrix", i);
            // The vectors take up 16 * 16 = 256 bytes, so the matrices follow at 256, 320, 384 and
            // 448.
            table.AddMatrixParam(256 + i * 64, 0, name.c_str(), 4, 4, -1, nullptr);
            FastPropertyName id;
            id.Init(name.c_str());
            // All matrices are in the global sheet and all textures in the material, so both
            // sheets are needed to fill the buffer.
            global.SetMatrix(id.index, matrix);
        }
        for (int i = 0; i < kTextures; ++i)
        {
            std::string name = Name("_BenchTex", i);
            table.AddTextureParam(i, -1, name.c_str(), 2, nullptr);
            FastPropertyName id;
            id.Init(name.c_str());
            material.SetTextureInfo(id.index, 100 + i, 2);
        }
        // Comes after the last parameter is added and before the first PrepareValues.
        table.MakeReady();
    }
};

void BM_PrepareValues(benchmark::State& state)
{
    Fixture fixture;
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    // The first fill lets the buffer grow to its full size outside the timing; the loop then
    // reuses that memory.
    fixture.table.PrepareValues(&fixture.material, &fixture.global, fixture.builtins, buffer);
    size_t capacity = buffer.capacity();
    for (auto _ : state)
    {
        buffer.clear();
        fixture.table.PrepareValues(&fixture.material, &fixture.global, fixture.builtins, buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    // Growth during the loop would put allocations into the timing, so the run is reported as an
    // error instead of a result.
    if (buffer.capacity() != capacity)
        state.SkipWithError("the value buffer grew after the first fill");
}
BENCHMARK(BM_PrepareValues);

// The baseline: the same values, found by name in ordered maps and written
// into the same buffer layout.
void BM_PrepareValuesStdMapBaseline(benchmark::State& state)
{
    std::map<std::string, std::vector<float>> material;
    std::map<std::string, std::vector<float>> global;
    std::map<std::string, int> textures;
    std::vector<std::string> vectorNames, matrixNames, textureNames;
    for (int i = 0; i < kVectors; ++i)
    {
        vectorNames.push_back(Name("_BenchVector", i));
        (i % 2 == 0 ? material : global)[vectorNames.back()] = {float(i), 1, 2, 3};
    }
    for (int i = 0; i < kMatrices; ++i)
    {
        matrixNames.push_back(Name("_BenchMatrix", i));
        // The values differ from the fixture's identity matrix, which does not matter: the 64
        // bytes are copied without being looked at.
        global[matrixNames.back()] = std::vector<float>(16, 1.0f);
    }
    for (int i = 0; i < kTextures; ++i)
    {
        textureNames.push_back(Name("_BenchTex", i));
        textures[textureNames.back()] = 100 + i;
    }
    std::vector<uint8_t> buffer;
    // One fill needs 4 * 68 + 16 * 20 + 8 + 4 * 12 + 4 = 652 bytes, so the buffer never grows in
    // the loop.
    buffer.reserve(4096);
    // Looks in the material first and falls back to the global map. The 8 odd vectors and the 4
    // matrices therefore cost two searches each.
    auto find = [&](const std::string& name) -> const std::vector<float>*
    {
        auto it = material.find(name);
        if (it != material.end())
            return &it->second;
        it = global.find(name);
        return it != global.end() ? &it->second : nullptr;
    };
    auto put = [&](const void* bytes, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(bytes);
        buffer.insert(buffer.end(), p, p + size);
    };
    for (auto _ : state)
    {
        buffer.clear();
        // Runs on from the matrices into the vectors: 0 to 3, then 4 to 19.
        int32_t position = 0;
        for (const std::string& name : matrixNames)
        {
            put(&position, 4);
            // The result is used without a null test because each name was put into one of the
            // maps above.
            put(find(name)->data(), 64);
            ++position;
        }
        for (const std::string& name : vectorNames)
        {
            put(&position, 4);
            put(find(name)->data(), 16);
            ++position;
        }
        // -1 cannot be a position, so it marks the end of the values; the texture count and the
        // 12-byte bindings follow, closed by another -1.
        int32_t end = -1, count = kTextures;
        put(&end, 4);
        put(&count, 4);
        for (int i = 0; i < kTextures; ++i)
        {
            int32_t binding[3] = {i, -1, textures.find(textureNames[i])->second};
            put(binding, 12);
        }
        put(&end, 4);
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_PrepareValuesStdMapBaseline);

void BM_FastPropertyNameInit(benchmark::State& state)
{
    // Registers the name before the timing, so the loop measures finding a known name and not
    // adding a new one.
    FastPropertyName warm;
    warm.Init("_BenchRegisteredName");
    for (auto _ : state)
    {
        FastPropertyName property;
        property.Init("_BenchRegisteredName");
        benchmark::DoNotOptimize(property.index);
    }
}
BENCHMARK(BM_FastPropertyNameInit);

void BM_FastPropertyNameUnorderedMapBaseline(benchmark::State& state)
{
    // The same 200 fillers that SetUpBenchmarks registers, plus the name searched for, so both
    // lookups work on tables of similar size.
    std::unordered_map<std::string, int> names;
    for (int i = 0; i < 200; ++i)
        names.emplace(Name("_BenchFiller", i), i);
    names.emplace("_BenchRegisteredName", 200);
    for (auto _ : state)
    {
        // As a caller with a C string would: the key is built each time.
        auto it = names.find("_BenchRegisteredName");
        // The key was added above, so the iterator is valid on each pass.
        benchmark::DoNotOptimize(it->second);
    }
}
BENCHMARK(BM_FastPropertyNameUnorderedMapBaseline);
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    // A realistic table: a couple of hundred names besides the benchmark's.
    for (int i = 0; i < 200; ++i)
    {
        // The local object is thrown away; Init is called for its effect of registering the name.
        FastPropertyName filler;
        filler.Init(Name("_BenchFiller", i).c_str());
    }
    return true;
}

void TearDownBenchmarks()
{
    // Runs before the memory manager's cleanup for this thread, so that cleanup functions can
    // still release memory through it.
    ExecuteCleanup();
    MemoryManagerThreadCleanup();
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);
