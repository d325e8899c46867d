// The kit's value operations, its name hashes and the kerning-table edits.

#include "scripts/TextKit/TextKitFontAsset.h"
#include "scripts/TextKit/TextKitUtilities.h"
#include "scripts/TextKit/TextKitValues.h"

#include <gtest/gtest.h>

namespace
{
using OrvexEngine::Color32;
using text_kit::TextKitKerningPair;
using text_kit::TextKitKerningTable;
using text_kit::TextKitUtilities;
using text_kit::TextKitValues;
using zembla::Ref;
using zembla::String;

TEST(TextKitValues, NameHashes)
{
    // The expected value fits a hash that starts at 0 and, for each character, multiplies by 33
    // and XORs the character in: 97, then 3299, then 108832.
    EXPECT_EQ(108832u, TextKitUtilities::HashText(String::FromUtf8("abc")));
    // Null and empty text both hash to 0, so a result of 0 cannot tell a missing name from an
    // empty one.
    EXPECT_EQ(0u, TextKitUtilities::HashText(String::Empty()));
    EXPECT_EQ(0u, TextKitUtilities::HashText(nullptr));
    // The folded hash gives 5381 for empty text where the plain one gives 0, so values from the
    // two functions must not be compared with each other.
    EXPECT_EQ(5381u, TextKitUtilities::HashTextFolded(String::Empty()));
    EXPECT_EQ(TextKitUtilities::HashTextFolded(String::FromUtf8("Bold")),
              TextKitUtilities::HashTextFolded(String::FromUtf8("BOLD")));
    EXPECT_NE(TextKitUtilities::HashText(String::FromUtf8("Bold")),
              TextKitUtilities::HashText(String::FromUtf8("BOLD")));
    // Long names wrap at 32 bits without complaint.
    EXPECT_NE(0u, TextKitUtilities::HashText(String::FromUtf8("a rather long material name, wrapped")));
}

TEST(TextKitValues, ColourProductsAreSinglePrecision)
{
    // One byte pair and its product as a fraction of 255, with the remainder dropped: 128 x 128 /
    // 255 is 64.25 and is stored as 64, while 17 x 195 / 255 is exactly 13.
    struct Case
    {
        uint8_t a;
        uint8_t b;
        uint8_t product;
    };
    // 17 x 195 is one of the byte pairs that truncate one lower in double precision.
    for (Case c :
         {Case{255, 128, 128}, Case{128, 128, 64}, Case{17, 195, 13}, Case{0, 255, 0}, Case{255, 255, 255}})
    {
        const Color32 x(c.a, c.a, c.a, c.a);
        // Green 0 and blue 255 make every case also check the two limits: a factor of 0 clears the
        // channel and a factor of 255 leaves it as it was.
        const Color32 y(c.b, 0, 255, c.b);
        const Color32 m = TextKitValues::MultiplyColor32(x, y);
        EXPECT_EQ(c.product, m.r) << int(c.a) << " x " << int(c.b);
        EXPECT_EQ(0, m.g);
        EXPECT_EQ(c.a, m.b);
        EXPECT_EQ(c.product, m.a);
        // Both multiply functions must agree on all four channels, alpha included.
        EXPECT_TRUE(TextKitValues::SameColor32(m, TextKitValues::ModulateColor32(x, y)));
    }
}

TEST(TextKitValues, ScaleColor32ClampsEveryChannel)
{
    struct Case
    {
        Color32 in;
        float factor;
        Color32 out;
    };
    // The cases cover both clamps and the dropped fraction: 200 x 2 is 400 and stops at 255, 255 x
    // 0.75 is 191.25 and becomes 191, and a negative factor gives 0 instead of wrapping round.
    for (Case c : {Case{Color32(200, 200, 200, 200), 2.0f, Color32(255, 255, 255, 255)},
                   Case{Color32(200, 100, 0, 255), 0.75f, Color32(150, 75, 0, 191)},
                   Case{Color32(10, 20, 30, 40), -1.0f, Color32(0, 0, 0, 0)}})
    {
        const Color32 scaled = TextKitValues::ScaleColor32(c.in, c.factor);
        EXPECT_TRUE(TextKitValues::SameColor32(c.out, scaled))
            << int(scaled.r) << " " << int(scaled.g) << " " << int(scaled.b) << " " << int(scaled.a);
    }
}

TEST(TextKitValues, Comparisons)
{
    // The colours differ in alpha alone, which the Rgb comparisons ignore and the full ones count.
    EXPECT_TRUE(TextKitValues::SameRgb32(Color32(1, 2, 3, 4), Color32(1, 2, 3, 9)));
    EXPECT_FALSE(TextKitValues::SameColor32(Color32(1, 2, 3, 4), Color32(1, 2, 3, 9)));
    EXPECT_TRUE(TextKitValues::SameRgb(OrvexEngine::Color(0.5f, 0.25f, 1.0f, 0.0f),
                                       OrvexEngine::Color(0.5f, 0.25f, 1.0f, 1.0f)));
    EXPECT_FALSE(TextKitValues::SameColor(OrvexEngine::Color(0.5f, 0.25f, 1.0f, 0.0f),
                                          OrvexEngine::Color(0.5f, 0.25f, 1.0f, 1.0f)));

    const OrvexEngine::Vector3 a(0.12f, 0.0f, 0.0f);
    const OrvexEngine::Vector3 b(0.19f, 0.0f, 0.0f);
    // The last argument is a scale, applied before the fraction is cut off. At 10 the components
    // become 1.2 and 1.9, both cut to 1; at 100 they are about 12 and 19 and differ. Rounding to
    // nearest would give 1 and 2 and fail the first check.
    EXPECT_TRUE(TextKitValues::SameVector3(a, b, 10));
    EXPECT_FALSE(TextKitValues::SameVector3(a, b, 100));
    // Rotations follow the same rule: 0.004 x 100 is 0.4, which counts as 0, while w values of 1
    // and 0.5 become 100 and 50.
    EXPECT_TRUE(TextKitValues::SameRotation(OrvexEngine::Quaternion(0.0f, 0.0f, 0.0f, 1.0f),
                                            OrvexEngine::Quaternion(0.0f, 0.0f, 0.004f, 1.0f), 100));
    EXPECT_FALSE(TextKitValues::SameRotation(OrvexEngine::Quaternion(0.0f, 0.0f, 0.0f, 1.0f),
                                             OrvexEngine::Quaternion(0.0f, 0.0f, 0.0f, 0.5f), 100));
    // Components beyond the 32-bit range compare without overflow.
    EXPECT_TRUE(TextKitValues::SameVector3(OrvexEngine::Vector3(1e30f, 0.0f, 0.0f),
                                           OrvexEngine::Vector3(2e30f, 0.0f, 0.0f), 1000));

    // The tolerance lies between the two differences tried here, 0.000005 and 0.0001.
    EXPECT_TRUE(TextKitValues::NearlyEqual(1.0f, 1.000005f));
    EXPECT_FALSE(TextKitValues::NearlyEqual(1.0f, 1.0001f));
}

TEST(TextKitValues, CharsToTextStopsAtTheFirstZero)
{
    // Only two of the five elements are set at first, so the check for "Hi" relies on a new array
    // being filled with zeros.
    Ref<zembla::Array<char16_t>> chars = zembla::Array<char16_t>::New(5);
    (*chars)[0] = u'H';
    (*chars)[1] = u'i';
    EXPECT_EQ("Hi", TextKitValues::CharsToText(chars)->ToUtf8());
    (*chars)[2] = u'!';
    (*chars)[3] = u'?';
    (*chars)[4] = u'.';
    // With no zero left in the array, its length ends the text.
    EXPECT_EQ("Hi!?.", TextKitValues::CharsToText(chars)->ToUtf8());
    (*chars)[0] = 0;
    EXPECT_EQ("", TextKitValues::CharsToText(chars)->ToUtf8());
}

// ---- kerning tables ------------------------------------------------------------------

std::string Pairs(Ref<TextKitKerningTable> table)
{
    // Each pair is written as left/right:offset with a space after it, so expected strings end in
    // a space. The cast drops any fraction, which is why the tests use whole offsets.
    std::string text;
    for (int32_t i = 0; i < table->pairs->get_Count(); ++i)
    {
        Ref<TextKitKerningPair> pair = table->pairs->get_Item(i);
        text += std::to_string(pair->left) + "/" + std::to_string(pair->right) + ":" +
                std::to_string(static_cast<int>(pair->xOffset)) + " ";
    }
    return text;
}

TEST(TextKitKerningTable, AddAndRemovePairs)
{
    Ref<TextKitKerningTable> table = zembla::New<TextKitKerningTable>();
    // The result is a status and not an index: the second pair added below also returns 0. A pair
    // already present returns -1 and keeps its old offset, here -1 and not -5.
    EXPECT_EQ(0, table->AddPair(65, 86, -1.0f));
    EXPECT_EQ(-1, table->AddPair(65, 86, -5.0f));
    EXPECT_EQ("65/86:-1 ", Pairs(table));
    EXPECT_EQ(0, table->AddPair(86, 65, 2.0f));
    // AddPairCopy repeats the last pair without the duplicate check of AddPair, so a table can
    // hold equal pairs.
    table->AddPairCopy();
    EXPECT_EQ("65/86:-1 86/65:2 86/65:2 ", Pairs(table));
    // One call removes a single match and leaves the other copy in place.
    table->RemovePair(86, 65);
    EXPECT_EQ("65/86:-1 86/65:2 ", Pairs(table));
    // Removing a pair that is not there changes nothing and raises nothing, unlike RemovePairAt
    // with a bad index.
    table->RemovePair(1, 2);
    table->RemovePairAt(0);
    EXPECT_EQ("86/65:2 ", Pairs(table));

    Ref<TextKitKerningTable> empty = zembla::New<TextKitKerningTable>();
    // With no last pair to repeat, a zero pair is added.
    empty->AddPairCopy();
    EXPECT_EQ("0/0:0 ", Pairs(empty));
}

TEST(TextKitKerningTable, RemovePairAtOutsideTheListRaises)
{
    Ref<TextKitKerningTable> table = zembla::New<TextKitKerningTable>();
    EXPECT_THROW(table->RemovePairAt(0), zembla::ManagedThrow);
}

TEST(TextKitKerningTable, SortPairsMakesANewStableList)
{
    Ref<TextKitKerningTable> table = zembla::New<TextKitKerningTable>();
    // This reference to the first list shows whether sorting replaces the list or changes it in
    // place; an empty table keeps the same list.
    Ref<TextKitKerningTable::PairList> original = table->pairs;
    table->SortPairs();
    EXPECT_EQ(original.Get(), table->pairs.Get());

    // Adding straight to the list gets round the duplicate check, which lets 65/86 appear twice
    // with offsets 2 and 4.
    table->pairs->Add(zembla::New<TextKitKerningPair>(86, 65, 1.0f));
    table->pairs->Add(zembla::New<TextKitKerningPair>(65, 86, 2.0f));
    table->pairs->Add(zembla::New<TextKitKerningPair>(65, 84, 3.0f));
    table->pairs->Add(zembla::New<TextKitKerningPair>(65, 86, 4.0f));
    table->SortPairs();
    EXPECT_NE(original.Get(), table->pairs.Get());
    // Pairs are ordered by left, then by right, and equal ones keep the order they were added in,
    // so offset 2 stays ahead of 4.
    EXPECT_EQ("65/84:3 65/86:2 65/86:4 86/65:1 ", Pairs(table));
    // The old list keeps its four pairs unsorted, so code that holds it across a sort does not see
    // the new order.
    EXPECT_EQ(4, original->get_Count());
    EXPECT_EQ(86, original->get_Item(0)->left);
}

TEST(TextKitKerningTable, GlyphCopyTakesAllEightFields)
{
    Ref<text_kit::TextKitGlyph> glyph = zembla::New<text_kit::TextKitGlyph>();
    // Every field gets a different value, so a copy that swaps two of them fails.
    glyph->id = 7;
    glyph->x = 1.0f;
    glyph->y = 2.0f;
    glyph->width = 3.0f;
    glyph->height = 4.0f;
    glyph->xOffset = 5.0f;
    glyph->yOffset = 6.0f;
    glyph->xAdvance = 8.0f;
    Ref<text_kit::TextKitGlyph> copy = text_kit::TextKitGlyph::CopyOf(glyph);
    EXPECT_NE(glyph.Get(), copy.Get());
    EXPECT_EQ(7, copy->id);
    const float fields[] = {copy->x,       copy->y,       copy->width,   copy->height,
                            copy->xOffset, copy->yOffset, copy->xAdvance};
    const float expected[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 8.0f};
    // The bound of 7 must match both arrays; id, an integer, is checked separately above.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(expected[i], fields[i]) << i;
}
} // namespace
