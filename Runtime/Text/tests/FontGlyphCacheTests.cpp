// The glyph cache on real FreeType over the fixture fonts: orientation and
// packing, blanks and control units, resets and growth, notifications, the
// rendering modes and the index at a width.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Text/tests/FontTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// The text goes through Units, one unit per byte, so a literal reaches codes 0 to 255 only. Size 0
// and style 0 stand for the font's own, and no format tags are passed.
bool Request(TextRenderingPrivate::Font& font, const char* text, int32_t size = 0, int32_t style = 0,
             float scale = 1.0f)
{
    const std::vector<uint16_t> units = Units(text);
    return font.RequestCharactersInTexture(units.data(), static_cast<int32_t>(units.size()), size, style,
                                           nullptr, scale);
}

// A linear search by code and size that leaves the style out of the match. The pointer goes into
// the font's own record array, so it is for use before the next request changes that array.
const CharacterInfo* Find(const TextRenderingPrivate::Font& font, char code, int32_t size = 0)
{
    for (const CharacterInfo& info : font.GetCharacterRects())
        if (info.index == code && info.size == size)
            return &info;
    return nullptr;
}

// A clock that stands still: tests move from frame to frame by calling NextFrame, not by waiting.
double FakeNow()
{
    return 0.0;
}

// A time manager in its slot, so that glyph records carry frame numbers.
class GlyphCacheTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        // The clock is replaced before the manager is produced and reset, so that the times the
        // manager starts from come from the fake one.
        TimeManager::SetRealtimeSource(&FakeNow);
        m_Time = static_cast<TimeManager*>(
            ProduceObject(TimeManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Time->Reset();
        m_Time->ResetTime();
        SetGameManagerInSlot(kTimeManagerSlot, m_Time);
    }
    void TearDown() override
    {
        // The slot is emptied before the manager is destroyed, so it never holds a dangling
        // pointer. The fonts outlive the manager: they go in the base TearDown, which runs last.
        SetGameManagerInSlot(kTimeManagerSlot, nullptr);
        DestroyObjectImmediate(m_Time, 0);
        TimeManager::SetRealtimeSource(nullptr);
        FontTest::TearDown();
    }
    // Without this call the requests of a test all fall into one frame, and their glyph records
    // carry the same frame number.
    void NextFrame() { m_Time->Update(); }

    TimeManager* m_Time = nullptr;
};
} // namespace

TEST_F(GlyphCacheTest, AWideDashIsStoredTransposedAndFlipped)
{
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    RasterizedGlyph glyph;
    ASSERT_TRUE(font.RenderGlyph('-', 0, 1.0f, 0, glyph));
    // The dash has to be wider than tall, as that is the shape stored on its side; another fixture
    // glyph would make the checks below meaningless.
    ASSERT_GT(glyph.width, glyph.rows);
    // Uploads recorded while the font was set up are dropped, so the count of one below covers the
    // request alone.
    device.subUploads.clear();
    ASSERT_TRUE(Request(font, "-"));
    const CharacterInfo* dash = Find(font, '-');
    ASSERT_NE(nullptr, dash);
    EXPECT_TRUE(dash->flipped);
    ASSERT_EQ(1u, device.subUploads.size());
    const GlyphRecordingDevice::SubUpload& upload = device.subUploads[0];
    EXPECT_EQ(glyph.rows, upload.width);
    EXPECT_EQ(glyph.width, upload.height);
    // Row j, column i of the bitmap is stored in row width - 1 - i, column rows - 1 - j. For a
    // bitmap 6 wide and 2 tall the cell is 2 wide and 6 tall, and the first pixel lands at 5 * 2 +
    // 1 = 11, the last byte of the upload.
    for (int j = 0; j < glyph.rows; ++j)
        for (int i = 0; i < glyph.width; ++i)
            ASSERT_EQ(
                glyph.pixels[static_cast<size_t>(j) * glyph.pitch + i],
                upload.bytes[static_cast<size_t>(glyph.width - 1 - i) * glyph.rows + (glyph.rows - 1 - j)]);
    // The uv rect describes the stored cell: rows wide, width tall, top edge first.
    EXPECT_FLOAT_EQ(glyph.rows / 256.0f, dash->uv.width);
    EXPECT_FLOAT_EQ(-glyph.width / 256.0f, dash->uv.height);
    // Only the storage is turned: the quad on screen keeps the upright width, and the flipped flag
    // tells the two apart.
    EXPECT_FLOAT_EQ(glyph.vert.width, dash->vert.width);
}

TEST_F(GlyphCacheTest, TheFirstGlyphSitsAtTheOriginAndASpaceTakesACell)
{
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    ASSERT_TRUE(Request(font, "A"));
    const CharacterInfo* a = Find(font, 'A');
    ASSERT_NE(nullptr, a);
    EXPECT_FALSE(a->flipped);
    EXPECT_FLOAT_EQ(0.0f, a->uv.x);
    RasterizedGlyph glyph;
    ASSERT_TRUE(font.RenderGlyph('A', 0, 1.0f, 0, glyph));
    // The cell starts at row 0, but uv.y names its far edge and the negative uv height leads back
    // from there. A glyph of 11 rows would have uv.y = 11 / 256.
    EXPECT_FLOAT_EQ(glyph.rows / 256.0f, a->uv.y);
    EXPECT_FLOAT_EQ(10.0f, a->advance); // 600 units at 16 px, rounded
    ASSERT_FALSE(device.subUploads.empty());
    EXPECT_EQ(0, device.subUploads.back().x);
    EXPECT_EQ(0, device.subUploads.back().y);

    // A blank has no pixels: nothing is uploaded, yet it keeps its advance and
    // takes a 1 x 1 cell, so the glyph after it starts below that cell.
    Font& other = MakeDynamicFont("OrvexTestSans.ttf", 16);
    // The clear comes after the second font is made, so only the upload of "B" can be left to
    // count.
    device.subUploads.clear();
    ASSERT_TRUE(Request(other, " B"));
    const CharacterInfo* space = Find(other, ' ');
    ASSERT_NE(nullptr, space);
    EXPECT_FLOAT_EQ(4.0f, space->advance);
    ASSERT_EQ(1u, device.subUploads.size());
    EXPECT_EQ(0, device.subUploads[0].x);
    EXPECT_EQ(1, device.subUploads[0].y);
    EXPECT_FLOAT_EQ(0.0f, Find(other, 'B')->uv.x);
}

TEST_F(GlyphCacheTest, ACellWhoseCornerLiesAtThreeSlidesToOneNeverZero)
{
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 2);
    // The small font size gives a page of 16 x 16, on which the free corners can be followed by
    // hand.
    ASSERT_EQ(16u, font.GetPageSize());
    // Both start at -1, so that a 0 below is known to have been written by the packer.
    int32_t x = -1, y = -1;
    ASSERT_TRUE(font.PackGlyphCell(3, 4, x, y));
    EXPECT_EQ(0, x);
    EXPECT_EQ(0, y);
    // This cell would also fit below the first one at (0, 4), yet it goes beside it. It then
    // covers columns 3 to 7 and rows 0 to 9.
    ASSERT_TRUE(font.PackGlyphCell(5, 10, x, y));
    EXPECT_EQ(3, x);
    EXPECT_EQ(0, y);
    // Only the corner (3, 10) takes a 9 x 3 cell; left of it the row is free.
    ASSERT_TRUE(font.PackGlyphCell(9, 3, x, y));
    // At (8, 0) the cell would end at column 17 of 16, and at (0, 4) it would run into the second
    // cell. From (3, 10) it slides left over free pixels and stops at 1, although column 0 is free
    // too.
    EXPECT_EQ(1, x);
    EXPECT_EQ(10, y);
    EXPECT_EQ(0u, font.GetPageIndex());
    // A cell no corner of the page takes moves to the next page.
    ASSERT_TRUE(font.PackGlyphCell(12, 12, x, y));
    // Right of the second cell 8 columns are left and below the third cell 3 rows, so 12 x 12
    // finds no place on page 0.
    EXPECT_EQ(1u, font.GetPageIndex());
    EXPECT_EQ(0, x);
}

TEST_F(GlyphCacheTest, EmptyRequestsAndControlUnitsTouchNothing)
{
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    // The count is taken after the font is set up, so that any device call of the two requests
    // would show as a difference.
    const size_t calls = device.Calls().size();
    // A null text is accepted with a length of 0. Having nothing to do counts as success, as it
    // does for a text of control units only.
    EXPECT_TRUE(font.RequestCharactersInTexture(nullptr, 0, 0, 0, nullptr, 1.0f));
    EXPECT_TRUE(Request(font, "\t\n\r"));
    EXPECT_EQ(calls, device.Calls().size());
    EXPECT_TRUE(font.GetCharacterRects().empty());
}

TEST_F(GlyphCacheTest, AnOverflowWithFewGlyphsResetsWithoutGrowing)
{
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    // The texture is 256 x 256, so it holds four pages of this size.
    ASSERT_EQ(128u, font.GetPageSize());
    // Frame 1: eight large glyphs of their own sizes fill the four pages.
    for (int32_t size = 100; size < 108; ++size)
        ASSERT_TRUE(Request(font, "B", size));
    ASSERT_EQ(8u, font.GetCharacterRects().size());
    // The counter is static and shared by all fonts, so the test compares with its value from
    // before instead of expecting a fixed number.
    const int32_t notifications = Font::GetTextureRebuiltCount();

    // In the new frame the eight records are from an earlier one. The ninth glyph finds no room,
    // and the cache is emptied instead of enlarged: the size stays 256 x 256, one record is left
    // and one notification goes out.
    NextFrame();
    ASSERT_TRUE(Request(font, "B", 108));
    EXPECT_EQ(256u, font.GetTexWidth());
    EXPECT_EQ(256u, font.GetTexHeight());
    ASSERT_EQ(1u, font.GetCharacterRects().size());
    EXPECT_EQ(108, font.GetCharacterRects()[0].size);
    EXPECT_EQ(notifications + 1, Font::GetTextureRebuiltCount());
    EXPECT_TRUE(font.HasCharacterInTexture('B', 108, 0));
    // The reset drops glyphs that were there a frame ago, so a text that still needs them has to
    // request them again.
    EXPECT_FALSE(font.HasCharacterInTexture('B', 100, 0));
}

TEST_F(GlyphCacheTest, RepeatedOverflowsGrowTheTextureUpToTheDeviceLimit)
{
    // The limit is lowered before the font exists; FontTest::TearDown puts the saved value back.
    GetGraphicsCaps().maxTextureSize = 512;
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    // A hundred large glyphs of their own sizes in one request: more than 512 x 512 holds.
    std::vector<uint16_t> text(100, 'B');
    dynamic_array<TextFormatTag> tags(kMemTempAlloc);
    for (int32_t i = 0; i < 100; ++i)
    {
        // Tag i sets size 100 + i at unit i, so the sizes run from 100 to 199. With no size used
        // twice, no "B" can share the record of another.
        TextFormatTag tag;
        tag.start = i;
        tag.length = 0;
        tag.size = 100 + i;
        tag.flags = TextFormatTag::kSize;
        tags.push_back(tag);
    }
    device.ClearTextureUploads();
    const int32_t notifications = Font::GetTextureRebuiltCount();
    LogCapture capture;
    capture.Expect(
        "Failed to update dynamic font (TestFont) texture; all the needed characters do not fit onto a "
        "single texture (max size 512). Try using less text or a smaller font size.");
    EXPECT_FALSE(font.RequestCharactersInTexture(text.data(), 100, 0, 0, &tags, 1.0f));
    // One size may be uploaded several times in a row, so equal neighbours are merged and the list
    // shows only the steps of growth. From 256 x 256 the height doubles first, then the width, and
    // at 512 x 512 the limit ends it.
    std::vector<std::pair<int, int>> sizes;
    for (const RecordingGfxDevice::TextureUpload& upload : device.TextureUploads())
        if (sizes.empty() || sizes.back() != std::make_pair(upload.width, upload.height))
            sizes.emplace_back(upload.width, upload.height);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{256, 512}, {512, 512}}), sizes);
    EXPECT_EQ(512u, font.GetTexWidth());
    EXPECT_EQ(512u, font.GetTexHeight());
    // A request that fails sends no rebuilt notification, even though the texture has grown on the
    // way.
    EXPECT_EQ(notifications, Font::GetTextureRebuiltCount());
}

TEST_F(GlyphCacheTest, AnUnknownRenderingModeIsReportedAtEveryGlyph)
{
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    // The modes tested below are 0 to 3; 7 is none of them.
    font.SetFontRenderingMode(7);
    LogCapture capture;
    // Three reports for "A", "B" and "a". The glyphs are cached all the same, and the width query
    // afterwards reads the record without rendering, so it adds no fourth report.
    capture.Expect("Unknown font rendering mode.", 3);
    EXPECT_TRUE(Request(font, "ABa"));
    EXPECT_FLOAT_EQ(10.0f, font.GetCharacterWidth('A', 0, 0));
}

TEST_F(GlyphCacheTest, RenderingModesProduceGrayBitmaps)
{
    // Mode 2 alone yields pure black and white; the other modes must show at least one value
    // between 0 and 255.
    const struct
    {
        int32_t mode;
        bool twoLevels;
    } cases[] = {{0, false}, {1, false}, {2, true}, {3, false}};
    for (const auto& c : cases)
    {
        Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
        font.SetFontRenderingMode(c.mode);
        RasterizedGlyph glyph;
        ASSERT_TRUE(font.RenderGlyph('A', 0, 1.0f, 0, glyph)) << c.mode;
        // An empty bitmap would leave onlyTwoLevels true and let mode 2 pass without a pixel
        // looked at.
        ASSERT_FALSE(glyph.pixels.empty());
        bool onlyTwoLevels = true;
        for (int j = 0; j < glyph.rows; ++j)
            for (int i = 0; i < glyph.width; ++i)
            {
                // Rows lie pitch bytes apart, which may be more than the width, so the index must
                // not be built from the width.
                const uint8_t value = glyph.pixels[static_cast<size_t>(j) * glyph.pitch + i];
                onlyTwoLevels = onlyTwoLevels && (value == 0 || value == 255);
            }
        EXPECT_EQ(c.twoLevels, onlyTwoLevels) << c.mode;
    }
}

TEST_F(GlyphCacheTest, AScaleOfZeroOrBelowRasterisesNothing)
{
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    // NaN is in the list because it compares false with everything: a check written as scale <= 0
    // would let it through.
    for (float scale : {0.0f, -1.0f, std::nanf("")})
    {
        RasterizedGlyph glyph;
        EXPECT_FALSE(font.RenderGlyph('A', 0, scale, 0, glyph)) << scale;
        EXPECT_TRUE(glyph.pixels.empty());
        EXPECT_EQ(0.0f, glyph.advance);
    }
    device.subUploads.clear();
    // The request succeeds although nothing is drawn: it leaves a record with no advance. Its rect
    // must be finite, while dividing by the scale of 0 would give infinity or NaN.
    EXPECT_TRUE(Request(font, "A", 0, 0, 0.0f));
    EXPECT_TRUE(device.subUploads.empty());
    EXPECT_TRUE(std::isfinite(Find(font, 'A')->vert.width));
    EXPECT_EQ(0.0f, Find(font, 'A')->advance);
}

TEST_F(GlyphCacheTest, TheIndexAtAWidthStopsAtAZeroAdvance)
{
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    const std::vector<uint16_t> plain = Units("AAB");
    // Each "A" advances by 10: the first ends at 10, within 15, the second at 20, beyond it, so
    // the index is 1. If the whole text fits, the result is its length, 3.
    EXPECT_EQ(1, font.GetCharacterIndexAtWidth(plain.data(), 3, 0, 0, 15.0f));
    EXPECT_EQ(3, font.GetCharacterIndexAtWidth(plain.data(), 3, 0, 0, 100.0f));
    // "Q" is in no face, so its record has no advance.
    const std::vector<uint16_t> missing = Units("AQB");
    // The width of 1000 is never reached; -1 comes from the missing advance of "Q" and must not be
    // taken for an index.
    EXPECT_EQ(-1, font.GetCharacterIndexAtWidth(missing.data(), 3, 0, 0, 1000.0f));
    EXPECT_EQ(0, font.GetCharacterIndexAtWidth(nullptr, 0, 0, 0, 10.0f));
}

TEST_F(GlyphCacheTest, ThePixelImagePathBlitsAndAppliesOncePerRequest)
{
    // The flag is set before the font is made, since the texture has to be readable from the start
    // for glyphs to be written into its pixel image.
    GetGraphicsCaps().fontTextureFlag = true;
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    Texture2D* texture = static_cast<Texture2D*>(DereferenceInstanceID(font.GetTexture()));
    ASSERT_NE(nullptr, texture);
    EXPECT_TRUE(texture->IsReadable());
    device.ClearTextureUploads();
    device.subUploads.clear();
    ASSERT_TRUE(Request(font, "AB"));
    EXPECT_TRUE(device.subUploads.empty());
    // Two glyphs, one upload: the image is sent as a whole once both are in it, and no
    // sub-rectangle is sent.
    ASSERT_EQ(1u, device.TextureUploads().size());
    RasterizedGlyph glyph;
    ASSERT_TRUE(font.RenderGlyph('A', 0, 1.0f, 0, glyph));
    const std::vector<uint8_t>& pixels = device.TextureUploads()[0].bytes;
    // "A" comes first, so its cell starts at byte 0 and is stored upright. The image has rows of
    // 256 bytes, the glyph rows of pitch bytes.
    for (int j = 0; j < glyph.rows; ++j)
        for (int i = 0; i < glyph.width; ++i)
            ASSERT_EQ(glyph.pixels[static_cast<size_t>(j) * glyph.pitch + i],
                      pixels[static_cast<size_t>(j) * 256 + i]);
}

TEST_F(GlyphCacheTest, AForgedFontSizeCapsThePageAtTheTexture)
{
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 0x7FFFFFFF);
    // The page grows with the font size, 16 for 2 px and 128 for 16 px, but the largest int32 must
    // not take it past the 256 of the texture.
    EXPECT_EQ(256u, font.GetPageSize());
    RasterizedGlyph glyph;
    EXPECT_FALSE(font.RenderGlyph('A', 0, 1.0f, 0, glyph));
}
