// Laying text out: TextGenerator::Populate of 1,000 plain characters against
// a loop that asks the font for each character's rects and writes four
// default vertices, and a repeated request for a 40-character label among 200
// cached text mesh generators.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Text/Font/Font.h"
#include "Runtime/Text/Layout/TextGenerator.h"
#include "Runtime/Text/Layout/TextMeshGenerator.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Text/bench/BenchFont.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
using Font = TextRenderingPrivate::Font;

// Drops the pixel data the font hands over, so that glyph uploads from the fixture or a benchmark
// leave nothing stored.
class DiscardingDevice : public RecordingGfxDevice
{
public:
    void UploadTextureSubData2D(TextureID, const uint8_t* data, size_t, int, int, int, int, int, int,
                                int) override
    {
        benchmark::DoNotOptimize(data);
    }
    void UploadTexture2D(TextureID, int, const uint8_t*, size_t, int, int, int, int, uint32_t, int,
                         int) override
    {
    }
};

// Words of letters between blanks, 1,000 characters.
std::string PlainText(size_t length)
{
    const char* words[] = {"layout", "of", "plain", "text", "with", "words", "and", "blanks"};
    std::string text;
    // Whole words are added until the length is reached, then the surplus is cut. One round of the
    // eight words and their blanks is 43 characters, so 1,000 takes 23 rounds (989), "layout of "
    // (999) and the first letter of "plain".
    for (size_t w = 0; text.size() < length; ++w)
    {
        text += words[w % 8];
        text += ' ';
    }
    text.resize(length);
    return text;
}

struct LayoutFixture
{
    LayoutFixture()
    {
        text = PlainText(1000);
        // Widens each char to one UTF-16 unit, which is right because the words are plain ASCII.
        units.assign(text.begin(), text.end());
        // Requests the glyphs in advance, so that the timed loops measure layout and not
        // rasterising.
        font->RequestCharactersInTexture(units.data(), static_cast<int32_t>(units.size()), 0, 0, nullptr,
                                         1.0f);
    }
    // The keys of the cached generators name the font, so the cache is emptied in the destructor's
    // body, before owned destroys that font.
    ~LayoutFixture() { ClearTextMeshGeneratorCache(); }

    std::string text;
    std::vector<uint16_t> units;
    BenchFont owned{ReadBenchFontFile(ORVEX_DEJAVU_SANS), 16};
    ::Texture2D* texture = owned.texture;
    Font* font = owned.font;
};

DiscardingDevice* s_Device = nullptr;
ScopedGfxDevice* s_Scope = nullptr;
LayoutFixture* s_Fixture = nullptr;

void BM_TextGeneratorPopulateThousandCharacters(benchmark::State& state)
{
    TextGenerationSettings settings;
    settings.font = s_Fixture->font;
    settings.fontSize = 16;
    settings.extentsWidth = 800.0f;
    settings.extentsHeight = 100000.0f;
    TextGenerator generator;
    for (auto _ : state)
    {
        const bool done = generator.Populate(s_Fixture->text.c_str(), settings);
        benchmark::DoNotOptimize(done);
    }
    // 4,004 vertices: four for each of the 1,000 characters and one further quad. A text cut short
    // would make the time look better than it is.
    if (generator.GetVertexCount() != 4 * 1001)
        state.SkipWithError("the text was not laid out whole");
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_FontRectsAndDefaultVerticesThousandCharacters(benchmark::State& state)
{
    Font& font = *s_Fixture->font;
    const std::vector<uint16_t>& units = s_Fixture->units;
    // Sized like the generator's output, 4,004 vertices, though the loop writes the first 4,000.
    // Allocated once, outside the timing.
    std::vector<UIVertex> vertices(4 * units.size() + 4);
    for (auto _ : state)
    {
        UIVertex* out = vertices.data();
        for (uint16_t unit : units)
        {
            Rectf vert, uv;
            bool flipped = false;
            font.GetCharacterRenderInfo(unit, 16, 0, vert, uv, flipped);
            const float advance = font.GetCharacterWidth(unit, 16, 0);
            benchmark::DoNotOptimize(advance);
            benchmark::DoNotOptimize(vert);
            benchmark::DoNotOptimize(uv);
            for (int corner = 0; corner < 4; ++corner)
                *out++ = UIVertex();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(units.size()));
}

void BM_TextMeshGeneratorCachedLabelAmongTwoHundred(benchmark::State& state)
{
    // Generators left by another benchmark would falsify the count of 200 checked below.
    ClearTextMeshGeneratorCache();
    std::vector<std::vector<uint16_t>> labels;
    for (int k = 0; k < 200; ++k)
    {
        std::string label = "label " + std::to_string(k) + " of the cached generators list";
        // The text before padding has 37 to 39 characters, by the digits of k. Padding to 40 gives
        // the labels one length, so that they differ in content alone.
        label.resize(40, '.');
        labels.emplace_back(label.begin(), label.end());
    }
    TextMeshGenerator::Key key;
    key.font = s_Fixture->font;
    for (const std::vector<uint16_t>& label : labels)
    {
        key.text = label.data();
        key.length = static_cast<int32_t>(label.size());
        GetTextMeshGenerator(key);
    }
    // The request the benchmark repeats is the last one in the list.
    key.text = labels.back().data();
    key.length = static_cast<int32_t>(labels.back().size());
    for (auto _ : state)
        benchmark::DoNotOptimize(GetTextMeshGenerator(key));
    // An item is one request.
    state.SetItemsProcessed(state.iterations());
    // The 200 labels are distinct, so 200 generators exist if the repeated request found its own;
    // a miss would make 201.
    if (GetTextMeshGeneratorCount() != 200)
        state.SkipWithError("the request made a new generator");
    ClearTextMeshGeneratorCache();
}
BENCHMARK(BM_TextGeneratorPopulateThousandCharacters);
BENCHMARK(BM_FontRectsAndDefaultVerticesThousandCharacters);
BENCHMARK(BM_TextMeshGeneratorCachedLabelAmongTwoHundred);

bool SetUp()
{
    StartBenchmarkObjectModel();
    RunClassInitCallbacks();
    s_Device = new DiscardingDevice;
    s_Scope = new ScopedGfxDevice(s_Device);
    s_Fixture = new LayoutFixture;
    return !s_Fixture->units.empty();
}
void TearDown()
{
    // The fixture goes first: its destructor clears the cache and destroys objects while the
    // device and the classes are still up.
    delete s_Fixture;
    delete s_Scope;
    delete s_Device;
    RunClassCleanupCallbacks();
}
ORVEX_BENCHMARK_SETUP(&SetUp, &TearDown);
} // namespace
