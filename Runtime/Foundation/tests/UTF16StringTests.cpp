/*
 * Checks how UTF16String holds its text: made from UTF-8, copied, assigned and refilled with
 * Assign. Units() copies the pointer and length into a vector, so contents compare as values while
 * GetData() shows whether two strings share a buffer. Empty text has a null pointer and length 0,
 * which gives an empty range.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Strings/UTF16String.h"

#include <vector>

namespace
{
std::vector<uint16_t> Units(const UTF16String& s)
{
    return std::vector<uint16_t>(s.GetData(), s.GetData() + s.GetLength());
}
} // namespace

TEST(UTF16String, ConvertsUtf8WithOneUnitPerCharacter)
{
    UTF16String s("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_TRUE(s.IsOwned());
    // The three bytes E2 82 AC give one unit, 0x20AC. The four bytes F0 9F 98 80 lie above U+FFFF
    // and give the single unit 0xFFFD, not a surrogate pair.
    EXPECT_EQ((std::vector<uint16_t>{'a', 0xE9, 0x20AC, 0xFFFD}), Units(s));
}

TEST(UTF16String, EmptyTextHoldsNoMemory)
{
    UTF16String s("");
    EXPECT_EQ(nullptr, s.GetData());
    EXPECT_EQ(0, s.GetLength());
    EXPECT_FALSE(s.IsOwned());
}

TEST(UTF16String, CopiesOwnTheirUnitsAndAssignmentReplacesThem)
{
    UTF16String original("stars");
    UTF16String copy(original); // NOLINT(performance-unnecessary-copy-initialization): the copy is tested
    EXPECT_NE(original.GetData(), copy.GetData());
    EXPECT_EQ(Units(original), Units(copy));

    UTF16String target("something longer");
    target = original;
    EXPECT_EQ(Units(original), Units(target));
    // Assigned to itself through a reference: written directly, Clang asks
    // whether the self-assignment is meant, and here it is what is tested.
    const UTF16String& self = target;
    target = self;
    EXPECT_EQ(Units(original), Units(target));

    // Assigning empty text must drop the old buffer, not just set the length to 0.
    target = UTF16String("");
    EXPECT_EQ(nullptr, target.GetData());
    EXPECT_EQ(0, target.GetLength());
    EXPECT_FALSE(target.IsOwned());
}

TEST(UTF16String, AssignCopiesUnitsAndReusesALargeEnoughBuffer)
{
    const uint16_t longer[] = {'h', 'e', 'l', 'l', 'o'};
    const uint16_t shorter[] = {'h', 'i'};
    UTF16String text;
    text.Assign(longer, 5);
    EXPECT_EQ((std::vector<uint16_t>{'h', 'e', 'l', 'l', 'o'}), Units(text));
    const uint16_t* buffer = text.GetData();
    text.Assign(shorter, 2);
    // The buffer made for five units also holds two, so the pointer must stay the same.
    EXPECT_EQ(buffer, text.GetData());
    EXPECT_EQ((std::vector<uint16_t>{'h', 'i'}), Units(text));
    text.Assign(nullptr, 0);
    EXPECT_EQ(0, text.GetLength());
    UTF16String copy(text);
    EXPECT_EQ(0, copy.GetLength());
}
