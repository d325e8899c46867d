// The font asset over the grid font: the synthesized space, no-break space,
// line feed, carriage return and tab; kerning keys and duplicates; the
// guarded face info; glyph adding and missing characters.

#include "Testing/LogCapture.h"
#include "Testing/ScriptWorld/TextKitFixtures.h"
#include "scripts/TextKit/TextKitFontAsset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using text_kit::TextKitFontAsset;
using text_kit::TextKitGlyph;
using text_kit::TextKitKerningPairKey;
using text_kit::testing::GridFontOptions;
using zembla::Ref;
using zembla::String;
namespace grid = text_kit::testing;

// Fonts made through Make are kept in m_Fonts and destroyed in TearDown, so a test may make
// several and need not clean up, even when it stops at a failed ASSERT.
class FontAssetTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (Ref<TextKitFontAsset>& font : m_Fonts)
            grid::DestroyGridFont(font);
    }
    // The font comes back with its tables built unless the options say Unbuilt. Tests that change
    // the face info first, or that watch the build itself, ask for an unbuilt one.
    Ref<TextKitFontAsset> Make(const GridFontOptions& options)
    {
        Ref<TextKitFontAsset> font = grid::MakeGridFont(options);
        EXPECT_NE(nullptr, font);
        m_Fonts.push_back(font);
        return font;
    }
    // Needs a font whose tables are built, since it reads through the glyph lookup. A missing code
    // is reported with its number.
    static Ref<TextKitGlyph> Glyph(Ref<TextKitFontAsset> font, int32_t code)
    {
        Ref<TextKitGlyph> glyph;
        EXPECT_TRUE(font->get_glyphLookup()->TryGetValue(code, &glyph)) << code;
        return glyph;
    }
    std::vector<Ref<TextKitFontAsset>> m_Fonts;
};

TEST_F(FontAssetTest, WithoutASpaceGlyphTheSpaceIsMadeAndTheNoBreakSpaceCopiesIt)
{
    Ref<TextKitFontAsset> font = Make(GridFontOptions(grid::GridAlphanumerics()));
    Ref<TextKitGlyph> space = Glyph(font, 32);
    EXPECT_EQ(32, space->id);
    // The grid face has ascender 8, descender -2 and point size 10, so the made space is 8 / 5 =
    // 1.6 wide, advances 10 / 4 = 2.5 and is 8 - (-2) = 10 high.
    EXPECT_FLOAT_EQ(grid::kGridAscender / 5.0f, space->width);
    EXPECT_FLOAT_EQ(grid::kGridPointSize / 4.0f, space->xAdvance);
    EXPECT_FLOAT_EQ(grid::kGridAscender - grid::kGridDescender, space->height);
    EXPECT_FLOAT_EQ(grid::kGridAscender, space->yOffset);

    Ref<TextKitGlyph> noBreak = Glyph(font, 160);
    // Two separate records: the no-break space is a copy, not a second key for the space's own
    // record.
    EXPECT_NE(space.Get(), noBreak.Get());
    // The copy keeps the space's code under the no-break space's key.
    EXPECT_EQ(32, noBreak->id);
    EXPECT_EQ(space->width, noBreak->width);
    EXPECT_EQ(space->xAdvance, noBreak->xAdvance);
    EXPECT_TRUE(font->ContainsCode(int32_t{160}));
}

TEST_F(FontAssetTest, AStoredSpaceIsSizedToTheLineBox)
{
    std::vector<int32_t> codes = grid::GridAlphanumerics();
    codes.push_back(32);
    Ref<TextKitFontAsset> font = Make(GridFontOptions(codes));
    Ref<TextKitGlyph> space = Glyph(font, 32);
    // A stored space takes the advance as its width and the full line box, 10 high from 8 above
    // the baseline, in place of the made space's 1.6 and 2.5.
    EXPECT_FLOAT_EQ(grid::kGridAdvance, space->width);
    EXPECT_FLOAT_EQ(10.0f, space->height);
    EXPECT_FLOAT_EQ(8.0f, space->yOffset);
}

TEST_F(FontAssetTest, LineFeedAndCarriageReturn)
{
    // Neither: one record serves both.
    Ref<TextKitFontAsset> neither = Make(GridFontOptions({'A'}));
    Ref<TextKitGlyph> lineFeed = Glyph(neither, 10);
    // Comparing pointers shows one shared record under both keys, which is why its id stays 10
    // even when it is found under 13.
    EXPECT_EQ(lineFeed.Get(), Glyph(neither, 13).Get());
    EXPECT_EQ(10, lineFeed->id);
    EXPECT_FLOAT_EQ(10.0f, lineFeed->width);
    // With no advance a line break does not move the pen, though the record has a width and the
    // space's height.
    EXPECT_FLOAT_EQ(0.0f, lineFeed->xAdvance);
    EXPECT_FLOAT_EQ(Glyph(neither, 32)->height, lineFeed->height);

    // A line feed of its own: no carriage return is made.
    Ref<TextKitFontAsset> withLineFeed = Make(GridFontOptions({'A', 10}));
    EXPECT_TRUE(withLineFeed->ContainsCode(int32_t{10}));
    EXPECT_FALSE(withLineFeed->ContainsCode(int32_t{13}));
}

TEST_F(FontAssetTest, TheTabIsTabSpaceCountSpaces)
{
    struct Case
    {
        uint8_t spaces;
        float width;
        float advance;
    };
    // The made space: width 1.6, advance 2.5.
    for (Case c : {Case{1, 1.6f, 2.5f}, Case{10, 1.6f * 10.0f + 0.9f * 9.0f, 25.0f}})
    {
        Ref<TextKitFontAsset> font = Make(GridFontOptions({'A'}).TabSpaces(c.spaces));
        Ref<TextKitGlyph> tab = Glyph(font, 9);
        // The width leaves out the gap after the last space. Ten spaces give 1.6 * 10 + (2.5 -
        // 1.6) * 9 = 24.1, while the advance counts all ten gaps: 2.5 * 10 = 25. With one space
        // there is no gap to add and the width is 1.6.
        EXPECT_FLOAT_EQ(c.width, tab->width) << int(c.spaces);
        EXPECT_FLOAT_EQ(c.advance, tab->xAdvance) << int(c.spaces);
        // The face's tabWidth follows the tab's advance, not its width.
        EXPECT_FLOAT_EQ(c.advance, font->get_faceInfo()->tabWidth) << int(c.spaces);
    }
}

TEST_F(FontAssetTest, TabWidthIsTheAdvanceOfTheFontsOwnTab)
{
    Ref<TextKitFontAsset> font = Make(GridFontOptions({'A', 9}));
    // A tab glyph stored in the font is kept as it is; the tab space count plays no part in its
    // advance.
    EXPECT_FLOAT_EQ(grid::kGridAdvance, Glyph(font, 9)->xAdvance);
    EXPECT_FLOAT_EQ(grid::kGridAdvance, font->get_faceInfo()->tabWidth);
}

TEST_F(FontAssetTest, OnValidateRebuildsWhenTheTabSpaceCountChanges)
{
    Ref<TextKitFontAsset> font = Make(GridFontOptions({'A'}).TabSpaces(4));
    // The applied size is set to match the font's 4 by hand, so the new tabSpaceCount is the only
    // difference OnValidate can see.
    font->m_appliedTabSize = 4;
    font->tabSpaceCount = 2;
    font->OnValidate();
    EXPECT_EQ(2, font->m_appliedTabSize);
    // Two made spaces of 2.5 each. A value of 10, four spaces, would mean that the tables were not
    // rebuilt.
    EXPECT_FLOAT_EQ(5.0f, font->get_faceInfo()->tabWidth);
}

TEST_F(FontAssetTest, KerningKeysAndTheFirstOfTwoPairsWins)
{
    // The right code sits in the upper half and the left code in the lower: 86 * 65536 + 65 =
    // 5636161. The key therefore depends on the order of the two.
    EXPECT_EQ(5636161, TextKitKerningPairKey(65, 86).key);
    // A right code above U+7FFF wraps as the managed sum does.
    EXPECT_EQ(static_cast<int32_t>(0xF6000041u), TextKitKerningPairKey(65, 0x1F600).key);

    // The capture has to be in place before Make, as the duplicate is reported while Make builds
    // the tables.
    LogCapture log;
    log.Expect("65 and 86");
    Ref<TextKitFontAsset> font =
        Make(GridFontOptions({'A', 'V'}).Kerning({{65, 86, -1.5f}, {65, 86, -3.0f}, {86, 65, 1.0f}}));
    Ref<text_kit::TextKitKerningPair> pair;
    // The second 65/86 pair is dropped and -1.5 stays. The pair 86/65 has a key of its own, so two
    // entries remain out of three.
    ASSERT_TRUE(font->get_kerningLookup()->TryGetValue(5636161, &pair));
    EXPECT_FLOAT_EQ(-1.5f, pair->xOffset);
    EXPECT_EQ(2, font->get_kerningLookup()->get_Count());
}

TEST_F(FontAssetTest, ScaleZeroReadsOneAndBothNamesAreHashed)
{
    // Left unbuilt so that the scale and the name are in place before the one build that reads
    // them.
    Ref<TextKitFontAsset> font = Make(GridFontOptions({'A'}).Unbuilt());
    font->get_faceInfo()->scale = 0.0f;
    font->set_name(String::FromUtf8("abc").Get());
    font->BuildLookupTables();
    // The 1 is written back into the face info, so later readers never see the 0.
    EXPECT_FLOAT_EQ(1.0f, font->get_faceInfo()->scale);
    EXPECT_EQ(108832, font->fontNameHash);
    EXPECT_EQ(0, font->materialNameHash);
}

TEST_F(FontAssetTest, AnUnusableFaceInfoLeavesTheTablesUnbuilt)
{
    struct Case
    {
        float pointSize;
        float scale;
    };
    // The point size must be above zero and the scale finite. NaN has its own case because each
    // ordered comparison with it is false, so a plain range test could let it through. A scale of
    // 0 is not listed, since the build turns that into 1.
    for (Case c : {Case{0.0f, 1.0f}, Case{-4.0f, 1.0f}, Case{10.0f, std::numeric_limits<float>::infinity()},
                   Case{10.0f, std::numeric_limits<float>::quiet_NaN()}})
    {
        Ref<TextKitFontAsset> font = Make(GridFontOptions({'A'}).Unbuilt());
        font->get_faceInfo()->pointSize = c.pointSize;
        font->get_faceInfo()->scale = c.scale;
        // Made anew for each case, so every bad face has to give its own message.
        LogCapture log;
        log.Expect("positive point size");
        font->BuildLookupTables();
        // The tables stay null rather than empty, which is how callers can tell an unbuilt font
        // from one without glyphs.
        EXPECT_EQ(nullptr, font->get_glyphLookup()) << c.pointSize << " " << c.scale;
        EXPECT_EQ(nullptr, font->get_kerningLookup());
        EXPECT_EQ(nullptr, font->get_lineBreakingTable());
    }
    // Without a face info nothing changes, silently.
    Ref<TextKitFontAsset> bare = Make(GridFontOptions({'A'}).Unbuilt());
    bare->SetFaceInfo(nullptr);
    bare->BuildLookupTables();
    EXPECT_EQ(nullptr, bare->get_glyphLookup());
}

TEST_F(FontAssetTest, AddGlyphsOrdersByCodeAddsThePaddingAndNotesTheCodes)
{
    Ref<TextKitFontAsset> font = Make(GridFontOptions({'C', 'A', 'B', 'A'}).Unbuilt());
    // Set before AddGlyphs, which adds it to each record's yOffset: 8 + 2 = 10.
    font->get_faceInfo()->padding = 2.0f;
    Ref<zembla::Array<Ref<TextKitGlyph>>> glyphs = zembla::Array<Ref<TextKitGlyph>>::New(4);
    const int32_t codes[] = {'C', 'A', 'B', 'A'};
    // The advance marks each record with its place in the input, so the two records of 'A' can be
    // told apart after sorting.
    for (int32_t i = 0; i < 4; ++i)
    {
        (*glyphs)[i] = grid::GridGlyph(codes[i], i);
        (*glyphs)[i]->xAdvance = static_cast<float>(i);
    }
    font->AddGlyphs(glyphs);
    // Records are counted, not distinct codes, so the second 'A' counts too.
    EXPECT_EQ(4, font->get_faceInfo()->characterCount);
    ASSERT_EQ(4, font->m_characterSet->Length());
    // The character set keeps the order given and the repeat; only the glyph list is sorted.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(codes[i], (*font->m_characterSet)[i]);
    ASSERT_EQ(4, font->m_glyphList->get_Count());
    const int32_t sorted[] = {'A', 'A', 'B', 'C'};
    // The sort is stable: the 'A' given at place 1 stays ahead of the one at place 3, then come B
    // from place 2 and C from place 0.
    const float advances[] = {1.0f, 3.0f, 2.0f, 0.0f};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(sorted[i], font->m_glyphList->get_Item(i)->id);
        EXPECT_EQ(advances[i], font->m_glyphList->get_Item(i)->xAdvance);
        EXPECT_FLOAT_EQ(grid::kGridAscender + 2.0f, font->m_glyphList->get_Item(i)->yOffset);
    }
    // The first of two records of a code is the one looked up.
    font->BuildLookupTables();
    EXPECT_EQ(1.0f, Glyph(font, 'A')->xAdvance);
}

TEST_F(FontAssetTest, ListMissingCharacters)
{
    Ref<TextKitFontAsset> unbuilt = Make(GridFontOptions({'A'}).Unbuilt());
    Ref<zembla::List<char16_t>> missing = zembla::New<zembla::List<char16_t>>();
    // An unbuilt font cannot answer: the result is false and the list passed in is replaced by
    // null, so false with a null list differs from false with characters in it.
    EXPECT_FALSE(unbuilt->ListMissingCharacters(String::FromUtf8("A"), &missing));
    EXPECT_EQ(nullptr, missing);
    EXPECT_FALSE(unbuilt->ContainsCode(u'A'));

    Ref<TextKitFontAsset> font = Make(GridFontOptions({'A', 'B'}));
    // The space counts as present although the font stores none, because the build made one.
    EXPECT_TRUE(font->ListMissingCharacters(String::FromUtf8("AB A"), &missing));
    ASSERT_NE(nullptr, missing);
    EXPECT_EQ(0, missing->get_Count());
    // Missing characters are listed in text order, once for each time they occur, so 'x' appears
    // twice. Nothing is left over from the call before.
    EXPECT_FALSE(font->ListMissingCharacters(String::FromUtf8("AxByx"), &missing));
    ASSERT_EQ(3, missing->get_Count());
    EXPECT_EQ(u'x', missing->get_Item(0));
    EXPECT_EQ(u'y', missing->get_Item(1));
    EXPECT_EQ(u'x', missing->get_Item(2));
}

TEST_F(FontAssetTest, WithoutResourcesTheNoBreakSetsAreEmptyAndTheFixtureFillsThem)
{
    Ref<TextKitFontAsset> plain = Make(GridFontOptions({'A'}));
    // The table exists after a build even when it has nothing to hold.
    EXPECT_EQ(0, plain->get_lineBreakingTable()->noBreakAfterCharacters->get_Count());
    EXPECT_EQ(0, plain->get_lineBreakingTable()->noBreakBeforeCharacters->get_Count());

    Ref<TextKitFontAsset> font = Make(GridFontOptions({'A'}).NoBreak({u'('}, {u')', u'!'}));
    // The first list of NoBreak fills the set for no break after, the second the set for no break
    // before.
    EXPECT_TRUE(font->get_lineBreakingTable()->noBreakAfterCharacters->ContainsKey('('));
    EXPECT_EQ(2, font->get_lineBreakingTable()->noBreakBeforeCharacters->get_Count());
}

TEST_F(FontAssetTest, OnEnableBuildsOnlyWhenTheLookupIsMissing)
{
    Ref<TextKitFontAsset> font = Make(GridFontOptions({'A'}).Unbuilt());
    font->OnEnable();
    // Holding this reference keeps the first table alive, so a rebuilt one could not turn up at
    // the same address and pass the comparison below.
    Ref<TextKitFontAsset::GlyphLookup> built = font->get_glyphLookup();
    ASSERT_NE(nullptr, built);
    font->OnEnable();
    EXPECT_EQ(built.Get(), font->get_glyphLookup().Get());
}

TEST_F(FontAssetTest, AddGlyphsBeforeTheFaceInfoIsAnError)
{
    Ref<TextKitFontAsset> font = Make(GridFontOptions().Unbuilt());
    // The style defaults of a new asset.
    EXPECT_EQ(0.75f, font->boldWeight);
    EXPECT_EQ(7.0f, font->boldAdvanceOffset);
    EXPECT_EQ(35, font->italicSlant);
    EXPECT_EQ(0.0f, font->regularWeight);
    font->SetFaceInfo(nullptr);
    LogCapture log;
    log.Expect("before the face info");
    // The padding that AddGlyphs adds comes from the face info, so without one it reports an error
    // and takes no glyph into the list.
    font->AddGlyphs(zembla::Array<Ref<TextKitGlyph>>::New(1));
    EXPECT_EQ(0, font->m_glyphList->get_Count());
}
} // namespace
