/*
 * Checks managed strings where UTF-8 meets UTF-16, through both the zembla_string_ functions and
 * the String class. Tables of byte sequences go in as UTF-8 and are compared as UTF-16 units, and
 * the ToUtf8 helper brings units back to bytes for the return trip. Further tests pin the length
 * and null rules, the memory layout, equality and concatenation. The last test compares Split and
 * Replace with the same operations worked out on std::string beside them.
 */
#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/corlib/StringConversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zembla;

namespace
{
std::string ToUtf8(const String* string)
{
    // Four bytes per unit is more than the conversion can need: a single unit takes at most three
    // bytes, and a surrogate pair takes four for its two units. The extra byte keeps the buffer
    // non-empty for an empty string.
    std::vector<char> buffer(static_cast<size_t>(zembla_string_length(string)) * 4 + 1);
    const size_t bytes = zembla_utf16_to_utf8(zembla_string_chars(string), zembla_string_length(string),
                                              buffer.data(), buffer.size());
    return std::string(buffer.data(), bytes);
}
} // namespace

TEST(String, Utf8RoundTripsThroughUtf16)
{
    struct Case
    {
        const char* utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"", u""},
        {"plain ascii", u"plain ascii"},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        {"\xE2\x82\xAC 5", u"\u20AC 5"},
        {"\xF0\x9F\x98\x80!", u"\U0001F600!"}, // a surrogate pair
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    };
    for (const Case& c : cases)
    {
        String* string = zembla_string_new(c.utf8);
        ASSERT_NE(string, nullptr);
        EXPECT_EQ(
            std::u16string(zembla_string_chars(string), static_cast<size_t>(zembla_string_length(string))),
            c.utf16)
            << c.utf8;
        EXPECT_EQ(zembla_string_chars(string)[zembla_string_length(string)], 0) << "terminated";
        EXPECT_EQ(ToUtf8(string), c.utf8);
        EXPECT_EQ(string->ToUtf8(), c.utf8);
    }
}

TEST(String, MalformedInputBecomesReplacementCharacters)
{
    struct Case
    {
        std::string utf8;
        std::u16string utf16;
    };
    // Some literals are split in two because a hex escape swallows every hex digit after it:
    // without the split, the letter b or A would become part of the escape before it.
    const Case cases[] = {
        {"a\xFF"
         "b",
         u"a\uFFFDb"},       // invalid lead byte
        {"\xC3", u"\uFFFD"}, // truncated sequence
        {"\xC0\xAF",
         u"\uFFFD\uFFFD"},           // a lead byte that only starts overlong forms, then a stray continuation
        {"\xE0\x80\xAF", u"\uFFFD"}, // overlong three-byte form
        {"\xED\xA0\x80", u"\uFFFD"}, // an encoded surrogate
        {"\xE2\x82"
         "A",
         u"\uFFFDA"}, // continuation missing before 'A'
    };
    for (const Case& c : cases)
    {
        String* string = zembla_string_new_len(c.utf8.data(), c.utf8.size());
        EXPECT_EQ(std::u16string(string->View()), c.utf16);
    }
    // Neither surrogate has a partner: 0xD800 is followed by 'y' and 0xDC00 stands at the end.
    // Each becomes U+FFFD, which is EF BF BD in UTF-8.
    const char16_t lone[] = {u'x', 0xD800, u'y', 0xDC00};
    EXPECT_EQ(ToUtf8(zembla_string_new_utf16(lone, 4)), "x\xEF\xBF\xBDy\xEF\xBF\xBD");
}

TEST(String, LengthCountsUtf16UnitsAndNullGivesZero)
{
    // One character outside the basic plane is four bytes of UTF-8 but two UTF-16 units, and the
    // length counts the units.
    EXPECT_EQ(zembla_string_length(zembla_string_new("\xF0\x9F\x98\x80")), 2);
    EXPECT_EQ(zembla_string_length(zembla_string_new_len("abcdef", 3)), 3);
    EXPECT_EQ(zembla_string_length(nullptr), 0);
    EXPECT_EQ(zembla_string_chars(nullptr), nullptr);
    EXPECT_EQ(zembla_string_length(zembla_string_new(nullptr)), 0);
    EXPECT_EQ(zembla_utf16_to_utf8(nullptr, 3, nullptr, 0), 0u);
}

TEST(String, ConversionNeverWritesAPartialSequence)
{
    const std::u16string text = u"a\U0001F600";
    char out[4];
    // 'a' needs one byte and the pair four. With room for four bytes only 'a' is written and the
    // result is 1; with exactly five both fit, so no room is set aside for a terminator.
    EXPECT_EQ(Utf16ToUtf8(text.data(), text.size(), out, 4), 1u);
    EXPECT_EQ(Utf16ToUtf8(text.data(), text.size(), out, 5 - 1), 1u);
    char enough[5];
    EXPECT_EQ(Utf16ToUtf8(text.data(), text.size(), enough, 5), 5u);
}

TEST(String, LayoutIsLengthThenUnits)
{
    String* string = zembla_string_new("hi");
    const char* raw = reinterpret_cast<const char*>(string);
    // Reads the object through its raw offsets, as code that skips the accessors would. Moving the
    // length or the units without changing the constants fails here.
    EXPECT_EQ(*reinterpret_cast<const int32_t*>(raw + kStringLengthOffset), 2);
    EXPECT_EQ(reinterpret_cast<const char16_t*>(raw + kStringCharsOffset), zembla_string_chars(string));
    EXPECT_EQ(zembla_object_get_class(string),
              zembla_class_from_name(zembla_get_corlib(), "System", "String"));
}

TEST(String, EqualityAndConcatenation)
{
    Ref<String> a = String::FromUtf8("ab");
    // The two strings are separate objects with the same text, so a true result shows that the
    // text is compared, not the reference.
    EXPECT_TRUE(String::op_Equality(a, String::FromUtf8("ab")));
    EXPECT_FALSE(String::op_Equality(a, nullptr));
    EXPECT_TRUE(String::op_Equality(nullptr, nullptr));
    EXPECT_TRUE(a->Equals(String::FromUtf8("ab")));
    EXPECT_EQ(String::Concat(a, String::FromUtf8("\xC3\xA9"))->ToUtf8(), "ab\xC3\xA9");
    // Equal strings must have equal hashes, or a lookup by hash would miss a key that compares
    // equal.
    EXPECT_EQ(a->GetHashCode(), String::FromUtf8("ab")->GetHashCode());
}

// Splits and replacements found wherever the separator or the text falls
// against the eight-unit steps of the scan: first, last, at and either side
// of a step, in runs, and not at all.
TEST(String, SplitAndReplaceFindEveryPlace)
{
    // Counted from zero, "|abcdefg|" has separators at 0 and 8, "abcdefg|hijklmn|" at 7 and 15,
    // the last units of their steps, and "abcdefgh|" at 8, the first unit after a full step.
    std::vector<std::string> texts = {
        "",
        "|",
        "abc",
        "|abcdefg|",
        "abcdefg|hijklmn|",
        "abcdefgh|",
        "||||||||||",
        "abcdefghijklmnopq",
        "abcdefghijklmno|pq",
        "a|b|c|d|e|f|g|h|i|j|k",
        "abcdefghijklmnopqrstuvwxy|",
    };
    // Longer than the scan's count of eight-unit steps between two sums.
    std::string longText;
    // Gives 42000 units. The separators are seven units apart, so they move back one place from
    // step to step and fall on each of the eight places.
    for (int i = 0; i < 6000; ++i)
        longText += "abcdef|";
    texts.push_back(longText + "q");
    for (const std::string& whole : texts)
    {
        const char* text = whole.c_str();
        std::vector<std::string> expected;
        size_t start = 0;
        // Empty pieces are kept: "|" gives one in the loop and one from the push after it, so two
        // in all, while an empty text gives a single empty piece.
        for (size_t end = whole.find('|'); end != std::string::npos; end = whole.find('|', start))
        {
            expected.push_back(whole.substr(start, end - start));
            start = end + 1;
        }
        expected.push_back(whole.substr(start));

        const Ref<Array<Ref<String>>> pieces = String::FromUtf8(text)->Split(u'|');
        ASSERT_EQ(static_cast<int32_t>(expected.size()), pieces->Length()) << whole.size() << " units";
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(expected[i], (*pieces)[static_cast<int32_t>(i)]->ToUtf8())
                << whole.size() << " units, piece " << i;

        for (const char* needleText : {"|", "||", "|a", "q|"})
        {
            const std::string needle(needleText);
            std::string replaced;
            size_t position = 0;
            for (size_t found = whole.find(needle); found != std::string::npos;
                 found = whole.find(needle, position))
            {
                replaced += whole.substr(position, found - position) + "<>";
                // The search goes on after the match in the original text, so matches don't
                // overlap and inserted text is not searched again. Three separators with the
                // needle "||" give "<>|".
                position = found + needle.size();
            }
            replaced += whole.substr(position);
            EXPECT_EQ(replaced, String::FromUtf8(text)
                                    ->Replace(String::FromUtf8(needle.c_str()), String::FromUtf8("<>"))
                                    ->ToUtf8())
                << whole.size() << " units, replacing " << needle;
        }
    }
}
