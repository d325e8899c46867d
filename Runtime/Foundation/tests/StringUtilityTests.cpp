/*
 * Exercises the string helpers through small literal inputs: comparing, joining, trimming,
 * splitting, and converting numbers and hex text. The cases concentrate on edges, such as bytes
 * above 0x7F, embedded NULs, empty pieces and text that ends early.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Foundation/Runtime/StringUtility.h"

namespace
{
// Copies by pointer and size into standard types, which gtest can compare with the expected lists
// and print.
std::vector<std::string> Pieces(const dynamic_array<EngineString>& list)
{
    std::vector<std::string> result;
    for (const EngineString& piece : list)
        result.emplace_back(piece.c_str(), piece.size());
    return result;
}
} // namespace

TEST(StringUtility, ToLowerFoldsAsciiLettersOnly)
{
    EXPECT_EQ(ToLower("BatchMode-XYZ\xC3\x89"), "batchmode-xyz\xC3\x89");
}

TEST(StringUtility, ComparisonsUseUnsignedBytes)
{
    EXPECT_EQ(CompareStrings("abc", "abc"), 0);
    EXPECT_LT(CompareStrings("abc", "abd"), 0);
    EXPECT_GT(CompareStrings("\xFF", "a"), 0);
    // The shorter text ends first, so its NUL is compared with 'c': 0 - 99 = -99.
    EXPECT_EQ(CompareStrings("ab", "abc"), -'c');

    EXPECT_EQ(CompareStringNoCase("BatchMode", "batchmode"), 0);
    // Both sides are folded to lower case before subtracting, giving -1; an unfolded 'B' would
    // give 97 - 66 = 31.
    EXPECT_EQ(CompareStringNoCase("a", "B"), 'a' - 'b');
    EXPECT_GT(CompareStringNoCase("\xE0", "Z"), 0);
}

TEST(StringUtility, StringEqualsComparesLengthsThenBytesUpToNul)
{
    EXPECT_TRUE(StringEquals("abc", "abc"));
    EXPECT_FALSE(StringEquals("abc", "abcd"));
    // The lengths match and the comparison ends at the shared NUL, so the differing third byte
    // isn't seen.
    EXPECT_TRUE(StringEquals(std::string_view("a\0x", 3), std::string_view("a\0y", 3)));
    EXPECT_TRUE(BeginsWith("prefix-rest", "prefix"));
    EXPECT_TRUE(BeginsWith("anything", ""));
    EXPECT_FALSE(BeginsWith("pre", "prefix"));
}

TEST(StringUtility, JoinAndConcatenate)
{
    EXPECT_EQ(JoinWithSeparator("a", ", ", "b"), "a, b");
    // An empty side drops the separator as well.
    EXPECT_EQ(JoinWithSeparator("", ", ", "b"), "b");
    EXPECT_EQ(JoinWithSeparator("a", ", ", ""), "a");
    EXPECT_EQ(ConcatCStrings("ab", "cd"), "abcd");
    EXPECT_EQ(AppendCString(EngineString("ab"), "cd"), "abcd");
}

TEST(StringUtility, TrimRemovesCharactersOfTheSetAtBothEnds)
{
    EXPECT_EQ(Trim("  \tvalue \n", " \t\n"), "value");
    EXPECT_EQ(Trim("xxyxx", "x"), "y");
    EXPECT_EQ(Trim("    ", " "), "");
    EXPECT_EQ(Trim("a b", " "), "a b");
}

TEST(StringUtility, SplitKeepsNonEmptyPiecesUpToTheLimit)
{
    // A limit of 0 means no limit. Otherwise the last piece allowed takes the rest of the text
    // with its separators: "a,b,c" with limit 2 gives "a" and "b,c", and with limit 1 even the
    // leading comma of ",a,b,c" stays.
    const struct
    {
        const char* text;
        size_t maxPieces;
        std::vector<std::string> expected;
    } cases[] = {
        {"a,,b,c,", 0, {"a", "b", "c"}},
        {",a,b,c", 1, {",a,b,c"}},
        {"a,b,c", 2, {"a", "b,c"}},
        {",,a,,b,c", 3, {"a", "b", "c"}},
        {"a,b,", 3, {"a", "b"}},
        {"", 0, {}},
        {",,,", 0, {}},
    };
    for (const auto& c : cases)
    {
        dynamic_array<EngineString> output;
        Split(c.text, ',', output, c.maxPieces);
        EXPECT_EQ(Pieces(output), c.expected) << "'" << c.text << "' max " << c.maxPieces;
    }

    dynamic_array<EngineString> range;
    const char bytes[] = {'x', ' ', 'y', ' ', 'z'};
    // 3 is the number of bytes to read, not a piece limit: "x y" is split and 'z' is left out. The
    // array has no terminating NUL, so the length is what ends the scan.
    SplitRange(bytes, 3, ' ', range);
    EXPECT_EQ(Pieces(range), (std::vector<std::string>{"x", "y"}));
}

TEST(StringUtility, NumberFormattingAndParsing)
{
    EXPECT_EQ(IntToString(-1), "-1");
    // The smallest int has no positive counterpart in 32 bits, so formatting it by plain negation
    // would overflow.
    EXPECT_EQ(IntToString(INT32_MIN), "-2147483648");
    // Parsing ends at the first character that isn't a digit; without leading digits the result is
    // 0.
    EXPECT_EQ(StringToLong("1234xyz"), 1234);
    EXPECT_EQ(StringToLong("abc"), 0);
    EXPECT_EQ(StringToLong("-42"), -42);
}

TEST(StringUtility, SimpleStringToFloatReportsConsumedCharacters)
{
    const struct
    {
        const char* text;
        float value;
        int consumed;
    } cases[] = {
        {"12.5", 12.5f, 4}, {"-0.25x", -0.25f, 5}, {"+3", 3.0f, 2}, {"7.", 7.0f, 2},
        {"1e5", 1.0f, 1},   {"abc", 0.0f, 0},      {".5", 0.5f, 2},
    };
    for (const auto& c : cases)
    {
        // Starts at -1, which no case expects, so a count that is never written shows up.
        int consumed = -1;
        EXPECT_FLOAT_EQ(SimpleStringToFloat(c.text, &consumed), c.value) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
    EXPECT_FLOAT_EQ(SimpleStringToFloat("0.1"), 0.1f);
}

TEST(StringUtility, HexTextRoundTrip)
{
    const unsigned char bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
    EngineString text = BytesToHexString(bytes, sizeof(bytes));
    EXPECT_EQ(text, "000fa5ff");

    unsigned char decoded[4] = {};
    // Decoding takes either letter case, while encoding writes lower case.
    EXPECT_EQ(HexStringToBytes("000FA5ff", 4, decoded), 4u);
    EXPECT_EQ(std::memcmp(decoded, bytes, sizeof(bytes)), 0);
}

TEST(StringUtility, HexStringToBytesStopsAtTheEndOfTheText)
{
    unsigned char decoded[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    // "1a2" holds one full pair. The single digit left over writes nothing, which the 0xEE filling
    // makes visible, and the result counts the bytes written.
    EXPECT_EQ(HexStringToBytes("1a2", 4, decoded), 1u);
    EXPECT_EQ(decoded[0], 0x1A);
    EXPECT_EQ(decoded[1], 0xEE);
}
