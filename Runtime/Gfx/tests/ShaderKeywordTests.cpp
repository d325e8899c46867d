#include <gtest/gtest.h>

#include <string>

#include "Runtime/Gfx/Keywords/ShaderKeywords.h"

namespace
{
ShaderKeywordSet Bits(std::initializer_list<int> indices)
{
    ShaderKeywordSet set;
    for (int index : indices)
        set.Enable(index);
    return set;
}

TEST(ShaderKeywordTests, StringsParseOnSpacesOnly)
{
    struct Case
    {
        const char* text;
        ShaderKeywordSet expected;
    };
    const Case cases[] = {
        {"", Bits({})},
        {"    ", Bits({})},
        {"  SPOT  FOG_EXP2 ", Bits({0, 22})},
        {"SHADOWS_OFF SPOT SPOT", Bits({0, 5})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ShaderKeywordSetFromString(c.text)) << '"' << c.text << '"';

    // A tab belongs to the name.
    ShaderKeywordSet tabbed = ShaderKeywordSetFromString("SPOT\tPOINT");
    EXPECT_FALSE(tabbed.IsEnabled(0));
    EXPECT_FALSE(tabbed.IsEnabled(3));
    EXPECT_EQ("SPOT\tPOINT", std::string(GetShaderKeywordName(GetShaderKeywordIndex("SPOT\tPOINT"))));
}

TEST(ShaderKeywordTests, LongStringsAreParsedWhole)
{
    std::string text(2500, ' ');
    text += "FOG_LINEAR";
    text += std::string(10, ' ') + "POINT";
    EXPECT_EQ(Bits({3, 20}), ShaderKeywordSetFromString(EngineString(text.c_str())));
}

TEST(ShaderKeywordTests, SetsPrintSortedByName)
{
    struct Case
    {
        ShaderKeywordSet set;
        const char* expected;
    };
    const Case cases[] = {
        {Bits({}), ""},
        {Bits({0, 5}), "SHADOWS_OFF SPOT"},
        {Bits({0, 23}), "SPOT _EMISSION"},
        {Bits({20, 21}), "FOG_EXP FOG_LINEAR"},
    };
    for (const Case& c : cases)
    {
        EngineString text;
        ShaderKeywordSetToString(c.set, text);
        EXPECT_STREQ(c.expected, text.c_str());
    }

    KeywordNames names;
    ShaderKeywordSetToNames(Bits({1, 2}), names);
    ASSERT_EQ(2u, names.size());
    EXPECT_STREQ("DIRECTIONAL", names[0].c_str());
    EXPECT_STREQ("DIRECTIONAL_COOKIE", names[1].c_str());
}

TEST(ShaderKeywordTests, JoinKeepsOrderAndSortAndJoinSorts)
{
    KeywordNames names;
    for (const char* name : {"b", "A", "ab", "a"})
        names.push_back(EngineString(name));
    EngineString text("stale");
    JoinKeywordNames(names, text);
    EXPECT_STREQ("b A ab a", text.c_str());
    SortAndJoinKeywordNames(names, text);
    EXPECT_STREQ("A a ab b", text.c_str());
    EXPECT_STREQ("b", names[0].c_str());
}
} // namespace
