// Text input: escapes, surrogate pairs and growth of the code buffer, the
// character-array input, and the formatted numbers written without strings.

#include "Platform/Zembla/Heap.h"
#include "scripts/TextKit/TextKitTextInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using text_kit::TextKitTextInput;
using zembla::Array;
using zembla::Ref;
using zembla::String;

// Reads up to the first 0, so the buffer must hold a terminator; entries after it, such as the
// tail of an earlier longer text, are not compared.
std::vector<int32_t> Codes(const Ref<Array<int32_t>>& buffer)
{
    std::vector<int32_t> codes;
    for (int32_t i = 0; (*buffer)[i] != 0; ++i)
        codes.push_back((*buffer)[i]);
    return codes;
}

Ref<String> Text(std::u16string_view units)
{
    return String::FromUtf16(units);
}

TEST(TextInputTest, EscapesAndSurrogatesBecomeCodes)
{
    struct Case
    {
        std::u16string input;
        bool parseEscapes;
        std::vector<int32_t> codes;
    };
    // An escaped backslash uses up both units, so the "n" after it stays a letter instead of
    // making a line feed. An escape short of its four or eight hex digits stays as typed. The pair
    // D83D DE00 gives 0x10000 + 0x3D * 1024 + 0x200 = 128512, while half a pair passes through
    // with its own value.
    const Case cases[] = {
        {u"a\\nb", true, {'a', 10, 'b'}},
        {u"a\\nb", false, {'a', '\\', 'n', 'b'}},
        {u"\\r\\t", true, {13, 9}},
        {u"\\\\n", true, {'\\', 'n'}},
        {u"\\u0041", true, {65}},
        {u"\\U0001F600", true, {128512}},
        {u"a\\u12", true, {'a', '\\', 'u', '1', '2'}},
        {u"\\U0001F60", true, {'\\', 'U', '0', '0', '0', '1', 'F', '6', '0'}},
        {u"x\\", true, {'x', '\\'}},
        {u"\\q", true, {'\\', 'q'}},
        {u"\xD83D\xDE00!", true, {128512, '!'}},
        {u"\xD83Dx", true, {0xD83D, 'x'}},
        {u"x\xDE00", true, {'x', 0xDE00}},
    };
    for (const Case& c : cases)
    {
        // A null buffer for each case makes the conversion allocate one, and keeps codes of the
        // previous case out of the result.
        Ref<Array<int32_t>> buffer;
        TextKitTextInput::StringToCodeBuffer(Text(c.input), buffer, c.parseEscapes);
        ASSERT_NE(nullptr, buffer);
        EXPECT_EQ(c.codes, Codes(buffer)) << std::string(c.input.begin(), c.input.end());
    }
}

TEST(TextInputTest, LongTextsConvertAcrossBlockEdges)
{
    // Escapes and pairs straddling the 16-unit blocks of plain characters.
    std::u16string input(15, u'a');
    std::vector<int32_t> codes(15, 'a');
    // The backslash is unit 15 and the "n" unit 16, so the escape lies across the first block
    // edge.
    input += u"\\n";
    codes.push_back(10);
    input += std::u16string(14, u'b');
    codes.insert(codes.end(), 14, 'b');
    // 15 + 2 + 14 units come before it, so the pair takes units 31 and 32, across the second block
    // edge.
    input += u"\xD83D\xDE00";
    codes.push_back(128512);
    input += u"\\u0041\\\\";
    codes.insert(codes.end(), {65, '\\'});
    input += std::u16string(40, u'c');
    codes.insert(codes.end(), 40, 'c');
    // A high surrogate as the last unit has no partner to join, so it is expected back unchanged.
    input += u"\xD83D";
    codes.push_back(0xD83D);
    Ref<Array<int32_t>> buffer;
    TextKitTextInput::StringToCodeBuffer(Text(input), buffer, true);
    EXPECT_EQ(codes, Codes(buffer));

    // Without escape parsing each unit is its own code except the pair, which is still joined:
    // units 31 and 32 are swapped for the one code 128512.
    std::vector<int32_t> raw(input.begin(), input.end());
    raw.erase(raw.begin() + 31, raw.begin() + 33);
    raw.insert(raw.begin() + 31, 128512);
    TextKitTextInput::StringToCodeBuffer(Text(input), buffer, false);
    EXPECT_EQ(raw, Codes(buffer));
}

TEST(TextInputTest, ASpecialUnitAtAnyPlaceOfAnyStepIsRead)
{
    // Plain runs are widened in steps of 32, 16 and 8 units; one escape or
    // surrogate pair at each place of texts ending at and around those steps.
    struct Special
    {
        std::u16string units;
        int32_t code;
    };
    const Special specials[] = {{u"\\n", 10}, {u"\xD83D\xDE00", 128512}, {u"\\t", 9}};
    for (const int32_t length : {2, 7, 8, 9, 15, 16, 17, 24, 31, 32, 33, 40, 47, 48, 49, 63, 64, 65, 97})
    {
        for (const Special& special : specials)
        {
            // The last place is length - 2, where the special ends exactly at the end of the text;
            // for length 2 the only place is 0.
            for (int32_t place = 0; place + 2 <= length; ++place)
            {
                std::vector<int32_t> codes;
                // Cycling through the alphabet instead of repeating one letter makes a skipped,
                // doubled or swapped unit show up as a mismatch.
                for (int32_t i = 0; i < length; ++i)
                    codes.push_back('a' + i % 26);
                // The input is copied before the codes are edited, since both start from the same
                // plain letters.
                std::u16string input(codes.begin(), codes.end());
                // Each special is two units long, so the text keeps its length while the expected
                // codes become one fewer.
                input.replace(static_cast<size_t>(place), 2, special.units);
                codes.erase(codes.begin() + place, codes.begin() + place + 2);
                codes.insert(codes.begin() + place, special.code);
                Ref<Array<int32_t>> buffer;
                TextKitTextInput::StringToCodeBuffer(Text(input), buffer, true);
                ASSERT_EQ(codes, Codes(buffer)) << "length " << length << ", place " << place;
            }
        }
    }
}

TEST(TextInputTest, TheCodeBufferGrowsByItsRuleAndNeverShrinks)
{
    struct Case
    {
        int32_t characters;
        int32_t length;
    };
    // The terminator needs an entry too: 127 characters fill 128 entries, but 128 need 129 and so
    // get 256. 1024 characters still round up to a power of two, 2048, whereas 1025 get 1025 + 256
    // = 1281.
    for (const Case& c : {Case{100, 128}, Case{127, 128}, Case{128, 256}, Case{1024, 2048}, Case{1025, 1281}})
    {
        Ref<Array<int32_t>> buffer;
        TextKitTextInput::StringToCodeBuffer(Text(std::u16string(static_cast<size_t>(c.characters), u'a')),
                                             buffer, true);
        EXPECT_EQ(c.length, buffer->Length()) << c.characters;
        EXPECT_EQ(0, (*buffer)[c.characters]);
    }
    Ref<Array<int32_t>> buffer = Array<int32_t>::New(1281);
    // Comparing the address shows that the same array is reused, which an equal length alone would
    // not prove.
    Array<int32_t>* kept = buffer.Get();
    TextKitTextInput::StringToCodeBuffer(Text(u"ab"), buffer, true);
    EXPECT_EQ(kept, buffer.Get());
    // A null string counts as empty text: the array stays, but its first entry, until now 'a',
    // becomes the terminator.
    TextKitTextInput::StringToCodeBuffer(nullptr, buffer, true);
    EXPECT_EQ(kept, buffer.Get());
    EXPECT_EQ(0, (*buffer)[0]);
}

TEST(TextInputTest, CharacterArraysConvertControlEscapesOnly)
{
    Ref<Array<int32_t>> buffer;
    TextKitTextInput::StringToCodeBuffer(Text(u"kept"), buffer, true);
    Array<int32_t>* kept = buffer.Get();
    // Unlike a null string, an empty or null character array is refused with false and leaves the
    // earlier codes in place.
    EXPECT_FALSE(TextKitTextInput::CharactersToCodeBuffer(Array<char16_t>::New(0), buffer));
    EXPECT_FALSE(TextKitTextInput::CharactersToCodeBuffer(nullptr, buffer));
    EXPECT_EQ(kept, buffer.Get());
    EXPECT_EQ((std::vector<int32_t>{'k', 'e', 'p', 't'}), Codes(buffer));

    const std::u16string units = u"a\\tb\\u0041\\";
    // The array is exactly as long as the text and has no terminator, so its length alone marks
    // the end, right after the lone backslash.
    Ref<Array<char16_t>> chars = Array<char16_t>::New(static_cast<int32_t>(units.size()));
    std::copy(units.begin(), units.end(), chars->begin());
    ASSERT_TRUE(TextKitTextInput::CharactersToCodeBuffer(chars, buffer));
    // Eleven characters do not fit eight entries: the next power of two of twelve.
    EXPECT_EQ(16, buffer->Length());
    EXPECT_EQ((std::vector<int32_t>{'a', 9, 'b', '\\', 'u', '0', '0', '4', '1', '\\'}), Codes(buffer));
}

TEST(TextInputTest, TheFormattedBufferJoinsSurrogatePairs)
{
    Ref<Array<char16_t>> chars = Array<char16_t>::New(TextKitTextInput::kFormattedCapacity);
    const std::u16string units = u"\\n\xD83D\xDE00";
    std::copy(units.begin(), units.end(), chars->begin());
    Ref<Array<int32_t>> buffer;
    // This copy leaves escapes alone, so the backslash and "n" stay two codes; only the pair is
    // joined, turning four units into three codes.
    TextKitTextInput::CopyInputBuffer(chars, static_cast<int32_t>(units.size()), buffer);
    EXPECT_EQ((std::vector<int32_t>{'\\', 'n', 128512}), Codes(buffer));
    // The count decides what is read: with 0 the result is empty although the characters are still
    // in the array.
    TextKitTextInput::CopyInputBuffer(chars, 0, buffer);
    EXPECT_EQ(0, (*buffer)[0]);
}

TEST(TextInputTest, FormatsWriteTheirValues)
{
    struct Case
    {
        const char* format;
        float values[3];
        const char* expected;
        // One bit for each value written, bit 0 for the first: "{0:1} {1}" gives 1 + 2 = 3, and
        // "{2}" alone gives 4. An index with no value, as in "{7}", sets no bit and writes no
        // text.
        uint32_t written;
    };
    constexpr float kMissing = TextKitTextInput::kMissingValue;
    // A missing value is still written when named, as 255. A decimal count carries over to later
    // placeholders that give none, so "{0:1} {1}" writes 2.5 and not 3. The character '/' comes
    // just before '0', which makes its count -1.
    const Case cases[] = {
        {"{0:2}", {-1.5f, kMissing, kMissing}, "-1.50", 1u},
        {"{1}", {3.0f, kMissing, kMissing}, "255", 2u},
        {"{7}", {3.0f, kMissing, kMissing}, "", 0u},
        {"{0:1} {1}", {1.25f, 2.5f, kMissing}, "1.3 2.5", 3u},
        {"fps {2}!", {0.0f, 0.0f, 59.6f}, "fps 60!", 4u},
        {"{0}", {0.0f, 0.0f, 0.0f}, "0", 1u},
        {"{0:3}", {0.0005f, 0.0f, 0.0f}, "0.001", 1u},
        // A decimal count below 0 counts as 0.
        {"{0:/}", {2.7f, 0.0f, 0.0f}, "3", 1u},
        // A brace without room for its placeholder stays as text.
        {"ab{", {1.0f, 0.0f, 0.0f}, "ab{", 0u},
        {"ab{0", {1.0f, 0.0f, 0.0f}, "ab{0", 0u},
        {"ab{0}", {1.0f, 0.0f, 0.0f}, "ab1", 1u},
    };
    // The cases share one array, so the terminator check below also shows that a longer earlier
    // result does not run on into a shorter one.
    Ref<Array<char16_t>> chars = Array<char16_t>::New(TextKitTextInput::kFormattedCapacity);
    for (const Case& c : cases)
    {
        const TextKitTextInput::FormatResult result = TextKitTextInput::FormatValues(
            String::FromUtf8(c.format), c.values[0], c.values[1], c.values[2], chars);
        const std::string written(chars->begin(), chars->begin() + result.length);
        EXPECT_EQ(c.expected, written) << c.format;
        EXPECT_EQ(0, (*chars)[result.length]) << c.format;
        EXPECT_EQ(c.written, result.writtenValues) << c.format;
    }
}

TEST(TextInputTest, FormattedTextStopsAt255Characters)
{
    Ref<Array<char16_t>> chars = Array<char16_t>::New(TextKitTextInput::kFormattedCapacity);
    // The 254 letters leave room for one more character, so only the "1" of 12.50 fits, at index
    // 254; the other digits and "yz" are dropped and index 255 holds the terminator.
    const std::string longFormat = std::string(254, 'x') + "{0:2}yz";
    const TextKitTextInput::FormatResult result =
        TextKitTextInput::FormatValues(String::FromUtf8(longFormat), 12.5f, 0.0f, 0.0f, chars);
    EXPECT_EQ(255, result.length);
    EXPECT_EQ(u'1', (*chars)[254]);
    EXPECT_EQ(0, (*chars)[255]);

    // Plain text without placeholders is cut at the same limit.
    const TextKitTextInput::FormatResult plain =
        TextKitTextInput::FormatValues(String::FromUtf8(std::string(300, 'x')), 0.0f, 0.0f, 0.0f, chars);
    EXPECT_EQ(255, plain.length);
    EXPECT_EQ(0, (*chars)[255]);
}

TEST(TextInputTest, FormattingAndConvertingMakeNoGarbage)
{
    Ref<Array<char16_t>> chars = Array<char16_t>::New(TextKitTextInput::kFormattedCapacity);
    // Large enough for the longest text here, "36.63 ms", so the copy has no need to grow it.
    Ref<Array<int32_t>> buffer = Array<int32_t>::New(256);
    Ref<String> format = String::FromUtf8("{0:2} ms");
    // Measured once the arrays and the format string exist, so only what the loop itself leaves on
    // the heap can change the figure.
    const size_t before = zembla::GetHeapUsedSize();
    for (int frame = 0; frame < 100; ++frame)
    {
        const TextKitTextInput::FormatResult result =
            TextKitTextInput::FormatValues(format, static_cast<float>(frame) * 0.37f, 0.0f, 0.0f, chars);
        TextKitTextInput::CopyInputBuffer(chars, result.length, buffer);
    }
    EXPECT_EQ(before, zembla::GetHeapUsedSize());
}
} // namespace
