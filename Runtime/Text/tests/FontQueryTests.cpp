// The per-character queries: case conversion, size normalisation, the
// static-font override error and empty table slots.
#include <gtest/gtest.h>

#include "Runtime/Text/tests/FontTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// Makes a record whose rects are the same for each character but for u, which lets a test tell
// which record a query returned. Size and style keep their defaults.
CharacterInfo Character(int32_t index, float advance, float u)
{
    CharacterInfo info;
    info.index = index;
    info.advance = advance;
    info.uv = Rectf(u, 0.0f, 0.1f, 0.1f);
    info.vert = Rectf(0.0f, 0.0f, 8.0f, -8.0f);
    return info;
}
} // namespace

TEST_F(FontTest, UpperCaseConversionCutsCodesToTheirLowByte)
{
    Font& font = MakeFont();
    // Mode 1 keeps the low byte, turns it to upper case and takes off the start offset: 0x161
    // becomes 0x61, 'a', then 'A', 65, and 65 - 32 = 33, the index of the one record. 'B' gives
    // 34, which has no record and so a width of 0.
    font.SetConvertCase(1);
    font.SetAsciiStartOffset(32);
    font.GetCharacterRects().push_back(Character('A' - 32, 7.0f, 0.5f));
    // Records pushed into the array by hand need this call before the queries can find them.
    font.CacheRects();
    const struct
    {
        uint32_t code;
        float width;
    } cases[] = {{'A', 7.0f}, {'a', 7.0f},  {0x141, 7.0f}, {0x161, 7.0f},
                 {'B', 0.0f}, {0xC1, 0.0f}, {0x1C1, 0.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(c.width, font.GetCharacterWidth(c.code, 0, 0)) << c.code;
    EXPECT_TRUE(font.HasCharacter('a'));
    // A low byte above 127 is a negative index: never found.
    EXPECT_GT(0, font.CharacterToIndex(0xC1));
    EXPECT_FALSE(font.HasCharacterInTexture(0xC1, 0, 0));
    font.SetConvertCase(2);
    // Mode 2 turns to lower case instead: 'A' becomes 'a', 97 - 32 = 65.
    EXPECT_EQ('a' - 32, font.CharacterToIndex('A'));
    font.SetConvertCase(0);
    // Mode 0 neither converts nor cuts: 0x141 is 321, and 321 - 32 = 289.
    EXPECT_EQ(0x141 - 32, font.CharacterToIndex(0x141));
}

TEST_F(FontTest, TrackingScalesEveryAdvance)
{
    Font& font = MakeFont();
    font.GetCharacterRects().push_back(Character('x', 6.0f, 0.0f));
    font.CacheRects();
    // The factor applies to records that are already cached: 6 * 1.5 = 9, with no second
    // CacheRects.
    font.SetTracking(1.5f);
    EXPECT_FLOAT_EQ(9.0f, font.GetCharacterWidth('x', 0, 0));
}

TEST_F(FontTest, SizeOverridesOnAStaticFontAreReportedAndDropped)
{
    Font& font = MakeFont();
    font.SetFontSize(14);
    font.GetCharacterRects().push_back(Character('x', 6.0f, 0.25f));
    font.CacheRects();
    {
        LogCapture capture;
        // One report is for size 12, the other for style 2. Both queries then go on with the
        // font's own size and style and return the plain record.
        capture.Expect("Font size and style overrides are only supported for dynamic fonts.", 2);
        EXPECT_EQ(6.0f, font.GetCharacterWidth('x', 12, 0));
        Rectf vert, uv;
        bool flipped = true;
        font.GetCharacterRenderInfo('x', 0, 2, vert, uv, flipped);
        EXPECT_FLOAT_EQ(0.25f, uv.x);
        EXPECT_FALSE(flipped);
    }
    // The font's own size is size 0: no override.
    LogCapture quiet;
    EXPECT_EQ(6.0f, font.GetCharacterWidth('x', 14, 0));
}

TEST_F(FontTest, ASlotWithoutAdvanceIsAbsentButStillRenders)
{
    Font& font = MakeFont();
    // An advance of 0 marks a record as absent for the Has queries, while the render query still
    // hands out its rects.
    font.GetCharacterRects().push_back(Character('x', 0.0f, 0.75f));
    CharacterInfo unset = Character(-1, 3.0f, 0.5f);
    font.GetCharacterRects().push_back(unset);
    font.CacheRects();
    EXPECT_FALSE(font.HasCharacterInTexture('x', 0, 0));
    EXPECT_FALSE(font.HasCharacter('x'));
    Rectf vert, uv;
    bool flipped = false;
    font.GetCharacterRenderInfo('x', 0, 0, vert, uv, flipped);
    EXPECT_FLOAT_EQ(0.75f, uv.x);
    EXPECT_FLOAT_EQ(8.0f, vert.width);
    // A record without an index takes its position in the array.
    EXPECT_EQ(1, font.GetCharacterRects()[1].index);
    EXPECT_TRUE(font.HasCharacterInTexture(1, 0, 0));
    // An absent character gives zero rects.
    font.GetCharacterRenderInfo('q', 0, 0, vert, uv, flipped);
    EXPECT_EQ(Rectf(), uv);
    EXPECT_EQ(Rectf(), vert);
}

TEST_F(FontTest, ExtendedRecordsKeepTheFirstOfAKeyAndSortUnsigned)
{
    Font& font = MakeFont();
    font.SetConvertCase(Font::kDynamicConvertCase);
    CharacterInfo big = Character(300, 5.0f, 0.0f);
    CharacterInfo sized = Character('x', 6.0f, 0.0f);
    sized.size = 20;
    CharacterInfo again = sized;
    again.advance = 9.0f;
    CharacterInfo negative = Character(-5, 4.0f, 0.0f);
    for (const CharacterInfo& info : {big, sized, again, negative})
        font.GetCharacterRects().push_back(info);
    font.CacheRects();
    // Four records go in and three come out: the second 'x' at size 20 has the key of the first
    // and is dropped, so the width stays 6 and not 9.
    ASSERT_EQ(3u, font.GetExtendedCharacters().size());
    EXPECT_EQ('x', font.GetExtendedCharacters()[0].index);
    // Compared as unsigned, -5 is 4294967291 and sorts last, after 120 for 'x' and 300.
    EXPECT_EQ(-5, font.GetExtendedCharacters()[2].index);
    EXPECT_EQ(6.0f, font.GetCharacterWidth('x', 20, 0));
    EXPECT_EQ(5.0f, font.GetCharacterWidth(300, 0, 0));
    // Size 21 has no record, and the query does not fall back to the one at size 20.
    EXPECT_EQ(0.0f, font.GetCharacterWidth('x', 21, 0));
}

TEST_F(FontTest, TheFontsOwnSizeIsSizeZeroAndSizesStopAtFiveHundred)
{
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    const std::vector<uint16_t> text = Units("A");
    ASSERT_TRUE(font.RequestCharactersInTexture(text.data(), 1, 16, 0, nullptr, 1.0f));
    ASSERT_EQ(1u, font.GetCharacterRects().size());
    // A request at 16, the font's own size, is stored under 0; otherwise the same glyph could be
    // cached twice, under 0 and under 16.
    EXPECT_EQ(0, font.GetCharacterRects()[0].size);
    EXPECT_EQ(font.GetCharacterWidth('A', 0, 0), font.GetCharacterWidth('A', 16, 0));
    // 501 is cut to 500 in the request and in the queries alike, so both sizes lead to the one
    // record.
    ASSERT_TRUE(font.RequestCharactersInTexture(text.data(), 1, 501, 0, nullptr, 1.0f));
    ASSERT_EQ(2u, font.GetCharacterRects().size());
    EXPECT_TRUE(font.HasCharacterInTexture('A', 0, 0));
    EXPECT_TRUE(font.HasCharacterInTexture('A', 500, 0));
    EXPECT_TRUE(font.HasCharacterInTexture('A', 501, 0));
    EXPECT_EQ(font.GetCharacterWidth('A', 500, 0), font.GetCharacterWidth('A', 501, 0));
    // The advance is 0.6 of the size, and 0.6 * 500 = 300; an uncut 501 would give 300.6.
    EXPECT_FLOAT_EQ(300.0f, font.GetCharacterWidth('A', 501, 0));
    // A dynamic font has every character from the blank on.
    EXPECT_TRUE(font.HasCharacter(0x4E00));
    EXPECT_FALSE(font.HasCharacter('\t'));
}
