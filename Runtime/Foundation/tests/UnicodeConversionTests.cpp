/*
 * Tests the UTF-8 and UTF-16 converters with tables of exact results, then their lenient wrappers
 * with whole buffers. The converters take the addresses of a source and a target cursor and move
 * both, so each table row checks three things: the result code, how much source was consumed and
 * what was written before the stop. The wrappers report a bool and a count instead. A random test
 * and a round trip then check the output size and that BMP text comes back unchanged.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Strings/UnicodeConversion.h"

#include <random>
#include <vector>

namespace
{
struct Utf8Case
{
    std::vector<uint8_t> bytes;
    bool lenient;
    ConversionResult result;
    std::vector<uint16_t> units;
    // Bytes the source cursor has passed on return. After an error it stops at the first byte of
    // the bad or cut-off sequence, so {'a', 0xC0, 0x80} gives 1.
    size_t consumed;
};

struct Utf16Case
{
    std::vector<uint16_t> units;
    bool lenient;
    // Bytes offered as output space. Utf16ToUtf8 is given the target's end, so a small value here
    // tests running out of room.
    size_t targetSize;
    ConversionResult result;
    std::vector<uint8_t> bytes;
    size_t consumed;
};
} // namespace

TEST(UnicodeConversion, Utf8ToUtf16Table)
{
    const Utf8Case cases[] = {
        {{'h', 'i'}, false, kConversionOK, {'h', 'i'}, 2},
        {{0xC3, 0xA9, 0xE2, 0x82, 0xAC}, false, kConversionOK, {0xE9, 0x20AC}, 5},
        {{0xEF, 0xBF, 0xBF}, false, kConversionOK, {0xFFFF}, 3},
        // Characters above U+FFFF become one replacement unit in both modes.
        {{0xF0, 0x9F, 0x98, 0x80}, false, kConversionOK, {0xFFFD}, 4},
        {{0xF0, 0x9F, 0x98, 0x80}, true, kConversionOK, {0xFFFD}, 4},
        {{0xF4, 0x8F, 0xBF, 0xBF, 'x'}, true, kConversionOK, {0xFFFD, 'x'}, 5},
        // Overlong forms, an encoded surrogate, leads that are never legal.
        {{'a', 0xC0, 0x80}, false, kConversionSourceIllegal, {'a'}, 1},
        {{0xC0, 0x80}, true, kConversionSourceIllegal, {}, 0},
        {{0xE0, 0x80, 0x80}, true, kConversionSourceIllegal, {}, 0},
        {{0xE0, 0x9F, 0xBF}, false, kConversionSourceIllegal, {}, 0},
        {{0xED, 0xA0, 0x80}, true, kConversionSourceIllegal, {}, 0},
        {{0xED, 0xA0, 0x80}, false, kConversionSourceIllegal, {}, 0},
        {{0xF5, 0x80, 0x80, 0x80}, true, kConversionSourceIllegal, {}, 0},
        {{0xF4, 0x90, 0x80, 0x80}, true, kConversionSourceIllegal, {}, 0},
        {{0xF8, 0x88, 0x80, 0x80, 0x80}, true, kConversionSourceIllegal, {}, 0},
        {{0x80, 'a'}, true, kConversionSourceIllegal, {}, 0},
        {{0xC3, 'a'}, true, kConversionSourceIllegal, {}, 0},
        // A sequence cut off by the end is left unconsumed.
        {{'A', 0xE2, 0x82}, false, kConversionSourceExhausted, {'A'}, 1},
        {{0xF0}, true, kConversionSourceExhausted, {}, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Utf8Case& c = cases[i];
        // Utf8ToUtf16 is given no target end, so the buffer must be large enough beforehand. A
        // character takes at least one byte and gives one unit, so one unit per byte suffices; the
        // extra one keeps the buffer from being empty.
        std::vector<uint16_t> target(c.bytes.size() + 1, 0xAAAA);
        const uint8_t* source = c.bytes.data();
        uint16_t* cursor = target.data();
        ConversionResult result = Utf8ToUtf16(&source, c.bytes.data() + c.bytes.size(), &cursor, c.lenient);
        EXPECT_EQ(c.result, result) << "case " << i;
        EXPECT_EQ(c.consumed, size_t(source - c.bytes.data())) << "case " << i;
        EXPECT_EQ(c.units, std::vector<uint16_t>(target.data(), cursor)) << "case " << i;
    }
}

TEST(UnicodeConversion, Utf16ToUtf8Table)
{
    // The first row sits on the length limits: 0x7F takes one byte, 0x80 and 0x7FF two, 0x800 and
    // 0xFFFF three. In strict mode a high surrogate followed by another character is illegal, yet
    // one that ends the input is converted to three bytes.
    const Utf16Case cases[] = {
        {{0x7F, 0x80, 0x7FF, 0x800, 0xFFFF},
         false,
         16,
         kConversionOK,
         {0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF},
         5},
        {{0xD83D, 0xDE00}, false, 8, kConversionOK, {0xF0, 0x9F, 0x98, 0x80}, 2},
        // A high surrogate without its low half.
        {{0xD83D, 0x41}, true, 8, kConversionOK, {0xED, 0xA0, 0xBD, 0x41}, 2},
        {{0x41, 0xD83D, 0x41}, false, 12, kConversionSourceIllegal, {0x41}, 1},
        {{0xD83D}, false, 4, kConversionOK, {0xED, 0xA0, 0xBD}, 1},
        // A low surrogate on its own.
        {{0xDE00}, false, 4, kConversionSourceIllegal, {}, 0},
        {{0xDE00}, true, 4, kConversionOK, {0xED, 0xB8, 0x80}, 1},
        // The target runs out before a unit: nothing of it is written.
        {{0x41, 0x20AC}, true, 3, kConversionTargetExhausted, {0x41}, 1},
        {{0xD83D, 0xDE00}, true, 3, kConversionTargetExhausted, {}, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Utf16Case& c = cases[i];
        std::vector<uint8_t> target(c.targetSize, 0xAA);
        const uint16_t* source = c.units.data();
        uint8_t* cursor = target.data();
        ConversionResult result = Utf16ToUtf8(&source, c.units.data() + c.units.size(), &cursor,
                                              target.data() + target.size(), c.lenient);
        EXPECT_EQ(c.result, result) << "case " << i;
        // With three bytes of room, 0x41 uses one and leaves two, too few for 0x20AC, so one unit
        // is consumed. A surrogate pair needs four bytes and is consumed whole or not at all,
        // hence 0.
        EXPECT_EQ(c.consumed, size_t(source - c.units.data())) << "case " << i;
        EXPECT_EQ(c.bytes, std::vector<uint8_t>(target.data(), cursor)) << "case " << i;
    }
}

TEST(UnicodeConversion, IsLegalUtf8SequenceRejectsOtherLengths)
{
    const uint8_t bytes[] = {0x41, 0x80, 0x80, 0x80, 0x80};
    EXPECT_FALSE(IsLegalUtf8Sequence(bytes, 0));
    EXPECT_TRUE(IsLegalUtf8Sequence(bytes, 1));
    // The first byte alone is a legal sequence, so the refusals come from the lengths 0 and 5.
    EXPECT_FALSE(IsLegalUtf8Sequence(bytes, 5));
}

TEST(UnicodeConversion, LenientWrappersReportIllegalInputAsEmpty)
{
    uint16_t units[8] = {};
    // Starts at a value no call here returns, so the 0 below proves that a failed call sets the
    // count.
    size_t count = 99;
    EXPECT_FALSE(Utf8ToUtf16Lenient("ab\xC0\x80", 4, units, count));
    EXPECT_EQ(0u, count);
    // A sequence cut off by the end is no failure for the wrapper: it returns true and counts only
    // the complete characters before it, here the A.
    EXPECT_TRUE(Utf8ToUtf16Lenient("A\xE2\x82", 3, units, count));
    EXPECT_EQ(1u, count);
    EXPECT_EQ(u'A', units[0]);

    char bytes[8] = {};
    const uint16_t pair[] = {0xD83D, 0xDE00};
    EXPECT_TRUE(Utf16ToUtf8Lenient(pair, 2, bytes, count));
    EXPECT_EQ(4u, count);
    EXPECT_EQ("\xF0\x9F\x98\x80", std::string_view(bytes, count));
}

TEST(UnicodeConversion, Utf16ToUtf8LenientStaysWithinFourBytesPerUnit)
{
    // Exact-size heap buffers: a write past 4 x n bytes is caught by the sanitizer.
    std::mt19937 random(3);
    // Values around the two- and three-byte limits and both ends of each surrogate range, so that
    // pairs, lone halves and reversed halves turn up in the random text.
    const uint16_t interesting[] = {0x41, 0x7FF, 0x800, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xFFFF};
    for (int round = 0; round < 200; ++round)
    {
        size_t n = 1 + random() % 9;
        std::vector<uint16_t> units(n);
        for (uint16_t& unit : units)
            unit = interesting[random() % std::size(interesting)];
        // A single unit takes at most three bytes and a pair four for its two units, so the output
        // fits in 4 x n even when every surrogate stands alone.
        std::vector<char> target(4 * n);
        size_t count = 0;
        ASSERT_TRUE(Utf16ToUtf8Lenient(units.data(), n, target.data(), count));
        ASSERT_LE(count, 4 * n);
    }
}

TEST(UnicodeConversion, BmpTextRoundTrips)
{
    const char text[] = "Sterne \xE2\x98\x85 \xCE\xB1 Cen \xE2\x82\xAC \xEF\xBF\xBF";
    std::vector<uint16_t> units(sizeof(text));
    size_t unitCount = 0;
    // Leaves out the literal's closing zero, which would otherwise be converted as one more
    // character.
    ASSERT_TRUE(Utf8ToUtf16Lenient(text, sizeof(text) - 1, units.data(), unitCount));
    std::vector<char> bytes(4 * unitCount);
    size_t byteCount = 0;
    ASSERT_TRUE(Utf16ToUtf8Lenient(units.data(), unitCount, bytes.data(), byteCount));
    EXPECT_EQ(std::string_view(text), std::string_view(bytes.data(), byteCount));
}
