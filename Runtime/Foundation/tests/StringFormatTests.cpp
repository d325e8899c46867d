/*
 * Checks that the printf-like formatters give the same text in both string types, that output is
 * cut to a fixed buffer, and that concatenation goes by string length instead of stopping at a
 * NUL.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Strings/StringFormat.h"

#include <string>

TEST(StringFormat, FormatsLikePrintf)
{
    EngineString text = FormatString("%s=%d (%.2f) %05x", "answer", 42, 1.5, 255u);
    EXPECT_EQ("answer=42 (1.50) 000ff", std::string_view(text));
    ScratchString scratch = FormatScratchString("%zuB", size_t(30720));
    EXPECT_EQ("30720B", std::string_view(scratch));
}

TEST(StringFormat, OutputLongerThanTheStackBufferIsCut)
{
    std::string longText(20000, 'w');
    EngineString text = FormatString("<%s>", longText.c_str());
    // One byte of the buffer goes to the terminating NUL, so a text of exactly buffer size minus
    // one, tried below, comes through whole.
    ASSERT_EQ(size_t(kFormatStringBufferSize - 1), text.size());
    EXPECT_EQ('<', text[0]);
    EXPECT_EQ('w', text[text.size() - 1]);
    EXPECT_EQ('\0', text.c_str()[text.size()]);

    std::string exact(kFormatStringBufferSize - 1, 'e');
    EXPECT_EQ(exact.size(), FormatScratchString("%s", exact.c_str()).size());
}

TEST(StringFormat, ConcatenationPutsTheTextBeforeTheWholeString)
{
    // The explicit length keeps the embedded NUL; joined, the sizes are 2 + 3 = 5.
    const EngineString withZero("b\0c", 3);
    const EngineString joined = ConcatEngineString("a'", withZero);
    ASSERT_EQ(joined.size(), 5u);
    EXPECT_EQ(std::string_view(joined), std::string_view("a'b\0c", 5));
    EXPECT_EQ(std::string_view(ConcatEngineString("", EngineString("x"))), "x");
    EXPECT_EQ(std::string_view(ConcatEngineString("only", EngineString())), "only");
}
