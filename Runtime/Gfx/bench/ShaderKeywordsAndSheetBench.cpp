// Keyword string parsing and property sheet lookups, each against the plain
// standard-library form it replaces.
#include <benchmark/benchmark.h>

#include <set>
#include <sstream>
#include <string>
#include <unordered_map>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/Keywords/ShaderKeywords.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Testing/BenchmarkMain.h"

namespace
{
// Six keywords separated by single spaces; both parsing benchmarks read this same text.
const char* const kKeywordText =
    "DIRECTIONAL SHADOWS_SCREEN LIGHTMAP_OFF DIRLIGHTMAP_OFF DYNAMICLIGHTMAP_OFF FOG_EXP2";

void BM_KeywordSetFromString(benchmark::State& state)
{
    for (auto _ : state)
    {
        ShaderKeywordSet set = ShaderKeywordSetFromString(kKeywordText);
        benchmark::DoNotOptimize(set);
    }
}
BENCHMARK(BM_KeywordSetFromString);

void BM_Baseline_IstringstreamIntoSet(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Stream, set and string are made inside the loop, so their construction and the set's
        // node allocations count towards the baseline.
        std::istringstream stream(kKeywordText);
        std::set<std::string> names;
        std::string name;
        // Extraction skips white space and fails at the end of the text, which ends the loop after
        // six names.
        while (stream >> name)
            names.insert(name);
        benchmark::DoNotOptimize(names);
    }
}
BENCHMARK(BM_Baseline_IstringstreamIntoSet);

// Must stay at 14 or more: the fixture takes its looked-up IDs at i = 12 and i = 13, and with
// fewer properties they would remain -1.
constexpr int kSheetProperties = 24;

// Stores the same keys and values in the sheet and in two hash maps, so both lookup benchmarks
// search for identical data.
struct SheetFixture
{
    ShaderPropertySheet sheet;
    std::unordered_map<int, float> floats;
    std::unordered_map<int, ShaderVector4> vectors;
    int32_t floatID = -1;
    int32_t vectorID = -1;

    SheetFixture()
    {
        // 12 floats and 12 vectors; the looked-up ones sit in the middle of their kind.
        for (int i = 0; i < kSheetProperties; ++i)
        {
            FastPropertyName name;
            name.Init(("_BenchProperty" + std::to_string(i)).c_str());
            // Even numbers become floats and odd ones vectors, so i = 12 is the seventh float and
            // i = 13 the seventh vector.
            if (i % 2 == 0)
            {
                sheet.SetFloat(name.index, false, float(i));
                floats[name.index] = float(i);
                if (i == 12)
                    floatID = name.index;
            }
            else
            {
                sheet.SetVector(name.index, float(i), 0, 0, 1);
                vectors[name.index] = ShaderVector4{float(i), 0, 0, 1};
                if (i == 13)
                    vectorID = name.index;
            }
        }
    }
};

// Made and freed between the engine's init and cleanup.
SheetFixture* s_Fixture = nullptr;
// Dereferences without a check, so it may be called only after SetUpBenchmarks and before
// TearDownBenchmarks.
SheetFixture& Fixture()
{
    return *s_Fixture;
}

void BM_SheetFloatAndVectorLookup(benchmark::State& state)
{
    SheetFixture& f = Fixture();
    // Local copies let DoNotOptimize treat the IDs as changed in each iteration, which stops the
    // compiler from moving the lookups out of the loop, while the fixture keeps its values.
    int32_t floatID = f.floatID, vectorID = f.vectorID;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(floatID);
        benchmark::DoNotOptimize(vectorID);
        // The offset goes straight into GetValue, so the ID has to be present in the sheet; the
        // fixture inserted it.
        const float* value =
            reinterpret_cast<const float*>(f.sheet.GetValue(f.sheet.FindOffset(kShaderPropFloat, floatID)));
        const float* vector =
            reinterpret_cast<const float*>(f.sheet.GetValue(f.sheet.FindOffset(kShaderPropVector, vectorID)));
        // With the fixture's values this is 12 + 13 = 25, the same sum as in the baseline.
        float sum = *value + vector[0];
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SheetFloatAndVectorLookup);

void BM_Baseline_UnorderedMapLookup(benchmark::State& state)
{
    SheetFixture& f = Fixture();
    int32_t floatID = f.floatID, vectorID = f.vectorID;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(floatID);
        benchmark::DoNotOptimize(vectorID);
        // Neither iterator is compared with end(), which holds only because the fixture stored
        // both keys.
        float sum = f.floats.find(floatID)->second + f.vectors.find(vectorID)->second.x;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Baseline_UnorderedMapLookup);
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    s_Fixture = new SheetFixture();
    return true;
}

void TearDownBenchmarks()
{
    delete s_Fixture;
    ExecuteCleanup();
    MemoryManagerThreadCleanup();
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);
