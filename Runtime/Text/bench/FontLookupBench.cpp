// Character look-ups of a font (the 256-slot table at size 0 and the sorted
// extended records at size 24) against a std::unordered_map keyed by
// (index, size, style), and the extended ones against std::lower_bound over
// the same records in the same (index, size, style) order; 10,000 look-ups
// per iteration.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Text/Font/Font.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"

namespace
{
constexpr int kLookups = 10000;
constexpr int kExtendedCharacters = 500;

using Font = TextRenderingPrivate::Font;

// Packs index, size and style so that comparing two keys compares index first, then size, then
// style. (32, 24, 0) gives 0x0000002000180000. The casts to 16 bits keep a negative size or style
// from spilling its sign bits into the fields above it.
uint64_t Key(uint32_t index, int32_t size, int32_t style)
{
    return (static_cast<uint64_t>(index) << 32) | (static_cast<uint64_t>(static_cast<uint16_t>(size)) << 16) |
           static_cast<uint16_t>(style);
}

// A dynamic font with 256 table characters and 500 records at size 24, and the
// same records in the map.
struct LookupFixture
{
    LookupFixture()
    {
        // Gets no font data, texture or AwakeAfterLoad: the records are written by hand, and a
        // look-up of widths needs no drawn glyph.
        font = static_cast<Font*>(ProduceObject(Font::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        font->SetConvertCase(Font::kDynamicConvertCase);
        font->SetFontSize(16);
        for (int32_t i = 0; i < 256; ++i)
            Add(i, 0);
        // Codes 32 to 531. Those below 256 also exist at size 0; the size in the key holds the two
        // apart.
        for (int32_t i = 0; i < kExtendedCharacters; ++i)
            Add(32 + i, 24);
        // The records went straight into the font's list, so this has to follow the last Add.
        font->CacheRects();
        // std::lower_bound needs ascending keys; sorting here frees Add from any order of calls.
        std::sort(sorted.begin(), sorted.end(),
                  [](const SortedRecord& a, const SortedRecord& b) { return a.key < b.key; });
        // Codes spread over the characters, the same order for both.
        for (int i = 0; i < kLookups; ++i)
        {
            // 97 shares no factor with 256, so 256 steps in a row visit each slot once: 0, 97,
            // 194, 35 and on.
            tableCodes.push_back(static_cast<uint32_t>((i * 97) % 256));
            // Likewise 389 and 500: the codes run 32, 421, 310 and so on.
            extendedCodes.push_back(static_cast<uint32_t>(32 + (i * 389) % kExtendedCharacters));
        }
    }
    ~LookupFixture() { DestroyAndFreeObject(font); }

    // Puts one record into the font and the map, and into the sorted array when its size is not 0.
    // The advance runs from 1 to 13 (index 32 gives 32 % 13 + 1 = 7), so a hit in the map or the
    // array adds more than the 0 of a miss.
    void Add(int32_t index, int32_t size)
    {
        CharacterInfo info;
        info.index = index;
        info.size = size;
        info.advance = static_cast<float>(index % 13 + 1);
        font->GetCharacterRects().push_back(info);
        map.emplace(Key(static_cast<uint32_t>(index), size, 0), info);
        if (size != 0)
            sorted.push_back(SortedRecord{Key(static_cast<uint32_t>(index), size, 0), info.advance});
    }

    struct SortedRecord
    {
        uint64_t key;
        float advance;
    };

    Font* font = nullptr;
    std::unordered_map<uint64_t, CharacterInfo> map;
    std::vector<SortedRecord> sorted;
    std::vector<uint32_t> tableCodes;
    std::vector<uint32_t> extendedCodes;
};

LookupFixture* s_Fixture = nullptr;

// Sums the widths and hands the sum to DoNotOptimize, so the compiler cannot drop the look-ups.
// Size 0 sends the request to the table, size 24 to the extended records.
void FontLookup(benchmark::State& state, bool extended)
{
    const Font& font = *s_Fixture->font;
    const std::vector<uint32_t>& codes = extended ? s_Fixture->extendedCodes : s_Fixture->tableCodes;
    const int32_t size = extended ? 24 : 0;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (uint32_t code : codes)
            sum += font.GetCharacterWidth(code, size, 0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}

void MapLookup(benchmark::State& state, bool extended)
{
    const std::unordered_map<uint64_t, CharacterInfo>& map = s_Fixture->map;
    const std::vector<uint32_t>& codes = extended ? s_Fixture->extendedCodes : s_Fixture->tableCodes;
    const int32_t size = extended ? 24 : 0;
    const float tracking = s_Fixture->font->GetTracking();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (uint32_t code : codes)
        {
            auto found = map.find(Key(code, size, 0));
            sum += found != map.end() ? found->second.advance * tracking : 0.0f;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}

// The extended records found by binary search, as a sorted array gives them.
void BM_LowerBoundExtendedLookup(benchmark::State& state)
{
    const std::vector<LookupFixture::SortedRecord>& sorted = s_Fixture->sorted;
    const float tracking = s_Fixture->font->GetTracking();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (uint32_t code : s_Fixture->extendedCodes)
        {
            const uint64_t key = Key(code, 24, 0);
            auto found =
                std::lower_bound(sorted.begin(), sorted.end(), key,
                                 [](const LookupFixture::SortedRecord& r, uint64_t k) { return r.key < k; });
            // lower_bound returns the first record not below the key, which for an absent key is a
            // neighbour or the end; hence both tests, the end first because it must not be
            // dereferenced.
            sum += found != sorted.end() && found->key == key ? found->advance * tracking : 0.0f;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_FontTableLookup(benchmark::State& state)
{
    FontLookup(state, false);
}
void BM_UnorderedMapTableLookup(benchmark::State& state)
{
    MapLookup(state, false);
}
void BM_FontExtendedLookup(benchmark::State& state)
{
    FontLookup(state, true);
}
void BM_UnorderedMapExtendedLookup(benchmark::State& state)
{
    MapLookup(state, true);
}
BENCHMARK(BM_FontTableLookup);
BENCHMARK(BM_UnorderedMapTableLookup);
BENCHMARK(BM_FontExtendedLookup);
BENCHMARK(BM_UnorderedMapExtendedLookup);
BENCHMARK(BM_LowerBoundExtendedLookup);

bool SetUp()
{
    StartBenchmarkObjectModel();
    RunClassInitCallbacks();
    // ProduceObject in the constructor needs the registered classes, so this follows the class
    // callbacks; TearDown destroys the font before they are undone.
    s_Fixture = new LookupFixture;
    return true;
}
void TearDown()
{
    delete s_Fixture;
    RunClassCleanupCallbacks();
}
ORVEX_BENCHMARK_SETUP(&SetUp, &TearDown);
} // namespace
