// Glyph and kerning look-up for every character of a 4,096-character text
// through the font asset's tables, against std::unordered_map look-ups of the
// same keys; the kit's walk should take at most twice the baseline and
// allocate nothing on the managed heap.

#include "Platform/Zembla/Heap.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/TextKitFixtures.h"
#include "scripts/TextKit/TextKitFontAsset.h"

#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

namespace
{
using text_kit::TextKitFontAsset;
using text_kit::TextKitGlyph;
using text_kit::TextKitKerningPair;
using zembla::Ref;

constexpr int kTextLength = 4096;

TextKitFontAsset* s_Font = nullptr;
std::vector<int32_t> s_Text;
std::unordered_map<int32_t, TextKitGlyph*> s_Glyphs;
std::unordered_map<int32_t, TextKitKerningPair*> s_Kerning;

// The walk the layout makes: each character's glyph, then the pair it forms
// with the character before it.
float KitWalk()
{
    TextKitFontAsset::GlyphLookup& glyphs = *s_Font->get_glyphLookup();
    TextKitFontAsset::KerningLookup& kerning = *s_Font->get_kerningLookup();
    float pen = 0.0f;
    int32_t previous = 0;
    for (int32_t code : s_Text)
    {
        Ref<TextKitGlyph> glyph;
        if (glyphs.TryGetValue(code, &glyph))
            pen += glyph->xAdvance;
        Ref<TextKitKerningPair> pair;
        if (kerning.TryGetValue((code << 16) | previous, &pair))
            pen += pair->xOffset;
        previous = code;
    }
    return pen;
}

float BaselineWalk()
{
    float pen = 0.0f;
    int32_t previous = 0;
    for (int32_t code : s_Text)
    {
        auto glyph = s_Glyphs.find(code);
        if (glyph != s_Glyphs.end())
            pen += glyph->second->xAdvance;
        auto pair = s_Kerning.find((code << 16) | previous);
        if (pair != s_Kerning.end())
            pen += pair->second->xOffset;
        previous = code;
    }
    return pen;
}

void BM_KitGlyphAndKerningLookup(benchmark::State& state)
{
    zembla::CollectGarbage();
    const size_t before = zembla::GetHeapUsedSize();
    for (auto _ : state)
        benchmark::DoNotOptimize(KitWalk());
    const size_t after = zembla::GetHeapUsedSize();
    state.counters["heapBytes"] = after > before ? static_cast<double>(after - before) : 0.0;
    state.SetItemsProcessed(state.iterations() * kTextLength);
}
BENCHMARK(BM_KitGlyphAndKerningLookup);

void BM_UnorderedMapLookup(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BaselineWalk());
    state.SetItemsProcessed(state.iterations() * kTextLength);
}
BENCHMARK(BM_UnorderedMapLookup);
} // namespace

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("text-kit-lookup-bench"))
        return 1;
    // The grid font's letters and digits, with a kerning pair for every
    // upper-case letter before every lower-case vowel and some more.
    std::vector<int32_t> codes = text_kit::testing::GridAlphanumerics();
    std::vector<text_kit::testing::GridKerning> pairs;
    for (int32_t left = 'A'; left <= 'Z'; ++left)
        for (int32_t right : {'a', 'e', 'i', 'o', 'u', 'y', 'A', 'V', 'W', 'T'})
            pairs.push_back({left, right, -0.5f});
    Ref<TextKitFontAsset> font =
        text_kit::testing::MakeGridFont(text_kit::testing::GridFontOptions(codes).Kerning(pairs));
    s_Font = font.Get();

    // Words of the grid's characters with spaces between them.
    uint32_t seed = 12345u;
    for (int i = 0; i < kTextLength; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        s_Text.push_back(i % 7 == 6 ? 32 : codes[(seed >> 16) % codes.size()]);
    }
    TextKitFontAsset::GlyphLookup& glyphs = *s_Font->get_glyphLookup();
    for (int32_t i = 0; i < glyphs.get_Count(); ++i)
        s_Glyphs.emplace(glyphs.KeyAt(i), glyphs.ValueAt(i).Get());
    TextKitFontAsset::KerningLookup& kerning = *s_Font->get_kerningLookup();
    for (int32_t i = 0; i < kerning.get_Count(); ++i)
        s_Kerning.emplace(kerning.KeyAt(i), kerning.ValueAt(i).Get());
    if (KitWalk() != BaselineWalk())
        return 2;

    benchmark::RunSpecifiedBenchmarks();
    text_kit::testing::DestroyGridFont(font);
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
