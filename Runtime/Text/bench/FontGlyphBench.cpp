// Filling a dynamic font with 500 distinct glyphs at 24 px (rasterise, pack,
// upload, record) against FT_Load_Glyph plus FT_Render_Glyph of the same
// glyphs on a face of the same data, loaded with the font's own load flags
// and rendered in the mode they name.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Text/Font/Font.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Text/bench/BenchFont.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
constexpr int kGlyphs = 500;
constexpr int kPixelSize = 24;

using Font = TextRenderingPrivate::Font;

// A device that takes the uploads and keeps nothing.
class DiscardingDevice : public RecordingGfxDevice
{
public:
    void UploadTextureSubData2D(TextureID, const uint8_t* data, size_t size, int, int, int, int, int, int,
                                int) override
    {
        benchmark::DoNotOptimize(data);
        benchmark::DoNotOptimize(size);
    }
    void UploadTexture2D(TextureID, int, const uint8_t*, size_t, int, int, int, int, uint32_t, int,
                         int) override
    {
    }
};

// Holds both sides of the comparison: a Font and a bare FreeType face over the same bytes.
// FT_New_Memory_Face does not copy its input, so data has to outlive face.
struct GlyphFixture
{
    GlyphFixture()
    {
        FT_New_Memory_Face(GetFreeTypeLibrary(), reinterpret_cast<const FT_Byte*>(data.data()),
                           static_cast<FT_Long>(data.size()), 0, &face);
        // Starts after the blank at 32 and skips codes whose glyph index is 0, FreeType's missing
        // glyph. The 0x3000 bound ends the search in a font with too few glyphs and keeps the cast
        // to 16 bits lossless; with a null face nothing is collected and SetUp returns false.
        for (uint32_t code = 33; face != nullptr && codes.size() < kGlyphs && code < 0x3000; ++code)
            if (FT_Get_Char_Index(face, code) != 0)
                codes.push_back(static_cast<uint16_t>(code));
        // The first fill grows the texture to what 500 glyphs need; the runs start from there.
        font->RequestCharactersInTexture(codes.data(), static_cast<int32_t>(codes.size()), 0, 0, nullptr,
                                         1.0f);
    }
    ~GlyphFixture()
    {
        // Runs before the members are destroyed, so the face is closed while its bytes still
        // exist.
        if (face != nullptr)
            FT_Done_Face(face);
    }

    std::vector<char> data = ReadBenchFontFile(ORVEX_DEJAVU_SANS);
    std::vector<uint16_t> codes;
    BenchFont owned{data, kPixelSize};
    ::Texture2D* texture = owned.texture;
    Font* font = owned.font;
    FT_Face face = nullptr;
};

DiscardingDevice* s_Device = nullptr;
ScopedGfxDevice* s_Scope = nullptr;
GlyphFixture* s_Fixture = nullptr;

void BM_FontFillFiveHundredGlyphs(benchmark::State& state)
{
    Font& font = *s_Fixture->font;
    const std::vector<uint16_t>& codes = s_Fixture->codes;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Drops the glyphs of the run before, outside the timed part; otherwise the request could
        // find them present and have little to do.
        font.ResetCachedTexture();
        state.ResumeTiming();
        const bool done = font.RequestCharactersInTexture(codes.data(), static_cast<int32_t>(codes.size()), 0,
                                                          0, nullptr, 1.0f);
        benchmark::DoNotOptimize(done);
    }
    // One record per code is expected after the last run. Fewer would mean that the time covers
    // less work than the item count claims.
    if (font.GetCharacterRects().size() != codes.size())
        state.SkipWithError("the glyphs did not fit");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(codes.size()));
}

void BM_FreeTypeLoadAndRenderFiveHundredGlyphs(benchmark::State& state)
{
    FT_Face face = s_Fixture->face;
    const std::vector<uint16_t>& codes = s_Fixture->codes;
    const Font& font = *s_Fixture->font;
    const FT_Int32 loadFlags =
        TextRenderingPrivate::GetFontRenderingLoadFlags(font.GetFontRenderingMode(), font.GetInstanceID());
    // The render mode sits in bits 16 to 19 of the load flags: FT_LOAD_TARGET_MONO, for example,
    // gives FT_RENDER_MODE_MONO.
    const auto renderMode = static_cast<FT_Render_Mode>(FT_LOAD_TARGET_MODE(loadFlags));
    FT_Set_Transform(face, nullptr, nullptr);
    // The size is in 64ths of a point: 24 * 64 = 1536. At 72 dpi a point is one pixel, hence 24
    // px, and width 0 means the same as the height.
    FT_Set_Char_Size(face, 0, kPixelSize * 64, 72, 72);
    for (auto _ : state)
    {
        for (uint16_t code : codes)
        {
            FT_Load_Glyph(face, FT_Get_Char_Index(face, code), loadFlags);
            FT_Render_Glyph(face->glyph, renderMode);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(codes.size()));
}
BENCHMARK(BM_FontFillFiveHundredGlyphs);
BENCHMARK(BM_FreeTypeLoadAndRenderFiveHundredGlyphs);

bool SetUp()
{
    StartBenchmarkObjectModel();
    RunClassInitCallbacks();
    s_Device = new DiscardingDevice;
    s_Scope = new ScopedGfxDevice(s_Device);
    // The fixture's constructor creates objects and fills the texture, so the object model, the
    // classes and the device must be up before it.
    s_Fixture = new GlyphFixture;
    return s_Fixture->codes.size() == kGlyphs;
}
void TearDown()
{
    // Reverse order of SetUp: the font and texture go while their device and classes still exist.
    delete s_Fixture;
    delete s_Scope;
    delete s_Device;
    RunClassCleanupCallbacks();
}
ORVEX_BENCHMARK_SETUP(&SetUp, &TearDown);
} // namespace
