/*
 * Checks that a property name and its integer ID lead to each other through one name table,
 * whether the name comes as a C string or as UTF-16 script text.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/ScriptingStringToPropertyID.h"

namespace
{
int32_t PropertyIDOf(const char16_t* text)
{
    size_t length = std::char_traits<char16_t>::length(text);
    // The length counts 16-bit units without the terminator, not bytes.
    return ScriptingStringToPropertyID(reinterpret_cast<const uint16_t*>(text), length);
}
} // namespace

TEST(FastPropertyNameTests, SameNameGivesSameIDAndNewNameTheNext)
{
    FastPropertyName first;
    first.Init("_TestColorA");
    FastPropertyName again;
    again.Init("_TestColorA");
    FastPropertyName other;
    other.Init("_TestColorB");

    ASSERT_GE(first.index, 0);
    EXPECT_EQ(first.index, again.index);
    // Holds only while "_TestColorB" is new to the table and nothing registers a name in between,
    // so no other test may use these names.
    EXPECT_EQ(first.index + 1, other.index);
    EXPECT_STREQ("_TestColorA", first.GetName());
    EXPECT_STREQ("_TestColorB", other.GetName());
}

TEST(FastPropertyNameTests, UnknownIDsHaveNoName)
{
    FastPropertyName uninitialized;
    EXPECT_STREQ("<noninit>", uninitialized.GetName());
    FastPropertyName past;
    past.Init("_TestLast");
    // Moves the index beyond the registered names; GetName has to check the range and not just for
    // a negative index.
    past.index += 1000;
    EXPECT_STREQ("<noninit>", past.GetName());
}

TEST(FastPropertyNameTests, ScriptStringsMapToTheNameTableID)
{
    EXPECT_EQ(-1, ScriptingStringToPropertyID(nullptr, 0));

    int32_t id = PropertyIDOf(u"_TestScriptTex");
    EXPECT_GE(id, 0);
    EXPECT_EQ(id, PropertyIDOf(u"_TestScriptTex"));

    FastPropertyName native;
    native.Init("_TestScriptTex");
    EXPECT_EQ(id, native.index);
}

TEST(FastPropertyNameTests, ScriptStringsAreConvertedToUtf8)
{
    int32_t id = PropertyIDOf(u"_Gr\u00fcn\u20ac");
    FastPropertyName native;
    native.Init("_Gr\xc3\xbcn\xe2\x82\xac");
    // Six UTF-16 units become nine bytes: two for U+00FC, three for U+20AC and one for each of the
    // others.
    EXPECT_EQ(id, native.index);
    EXPECT_STREQ("_Gr\xc3\xbcn\xe2\x82\xac", native.GetName());
}
