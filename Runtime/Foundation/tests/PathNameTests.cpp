/*
 * Table-driven checks of string helpers that join, split, strip and convert paths. The tables pin
 * down the edge cases callers meet: empty strings, doubled or trailing slashes, and paths with no
 * separator.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Foundation/Paths/PathNameUtility.h"

namespace
{
struct PathCase
{
    const char* input;
    const char* expected;
};

struct JoinCase
{
    const char* a;
    const char* b;
    const char* expected;
};
} // namespace

TEST(PathName, AppendPathNameJoinsWithExactlyOneSeparator)
{
    // At most one slash is dropped at the joint from the second part, so "a/" and "//b" give
    // "a//b". If either part is empty, the other is returned with no separator added.
    const JoinCase cases[] = {
        {"a/", "/b", "a/b"}, {"a", "b", "a/b"},     {"", "b", "b"},        {"a", "", "a"}, {"a/", "b", "a/b"},
        {"a", "/b", "a/b"},  {"a/", "//b", "a//b"}, {"/", "/usr", "/usr"}, {"", "", ""},
    };
    for (const JoinCase& c : cases)
        EXPECT_EQ(AppendPathName(c.a, c.b), c.expected) << "'" << c.a << "' + '" << c.b << "'";
}

TEST(PathName, AppendPathNameExtensionSkipsEmptyExtension)
{
    EXPECT_EQ(AppendPathNameExtension("a/b", "txt"), "a/b.txt");
    EXPECT_EQ(AppendPathNameExtension("a/b", ""), "a/b");
}

TEST(PathName, DeleteLastPathNameComponentGivesTheParent)
{
    // Trailing slashes go first, then the last component, then the slashes before it: "a/b//"
    // becomes "a". The root slash is kept only if a component followed it, so "/usr" gives "/" but
    // "///" gives an empty string.
    const PathCase cases[] = {
        {"/usr/lib/", "/usr"}, {"/usr/lib", "/usr"}, {"/usr", "/"},  {"//usr", "/"}, {"usr", ""}, {"", ""},
        {"///", ""},           {"a//b", "a"},        {"a/b//", "a"},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(DeleteLastPathNameComponent(c.input), c.expected) << "'" << c.input << "'";
}

TEST(PathName, ExtensionBelongsToTheLastComponentOnly)
{
    // Only a dot after the last slash counts, and the last such dot wins. The whole of ".hidden"
    // is extension, so nothing remains once it is deleted.
    const struct
    {
        const char* path;
        const char* extension;
        const char* withoutExtension;
    } cases[] = {
        {"a/b.tar.gz", "gz", "a/b.tar"}, {"dir.d/file", "", "dir.d/file"}, {"file", "", "file"},
        {"file.", "", "file"},           {".hidden", "hidden", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(GetPathNameExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(DeletePathNameExtension(c.path), c.withoutExtension) << c.path;
    }
}

TEST(PathName, LastComponentAndRestAfterFirstSeparator)
{
    EXPECT_EQ(GetLastPathNameComponent("a/b/c.txt"), "c.txt");
    EXPECT_EQ(GetLastPathNameComponent("c.txt"), "c.txt");
    // Unlike in DeleteLastPathNameComponent, a trailing slash is not skipped here, so the last
    // component is empty.
    EXPECT_EQ(GetLastPathNameComponent("a/b/"), "");
    EXPECT_EQ(GetPathAfterFirstSeparator("a/b/c"), "b/c");
    EXPECT_EQ(GetPathAfterFirstSeparator("abc"), "");
}

TEST(PathName, StripLeadingSeparatorRemovesOnlyASingleSlash)
{
    // The slash goes only when something other than a slash follows it.
    const PathCase cases[] = {{"/a/b", "a/b"}, {"//a", "//a"}, {"/", "/"}, {"a/b", "a/b"}, {"", ""}};
    for (const PathCase& c : cases)
        EXPECT_EQ(StripLeadingSeparator(c.input), c.expected) << "'" << c.input << "'";
}

TEST(PathName, ConvertBackslashesInPlace)
{
    // The characters are replaced in the buffer itself, so this has to be a writable array and not
    // a pointer to a literal.
    char text[] = "C:\\dir\\file";
    ConvertBackslashes(text);
    EXPECT_STREQ(text, "C:/dir/file");

    EngineString string("a\\b\\c");
    ConvertBackslashes(string);
    EXPECT_EQ(string, "a/b/c");
}

TEST(PathName, SkipPathPrefixAtStartOrAnywhere)
{
    // Slashes after the prefix are skipped too, and leading ones even when the prefix is not
    // found, as "/plain" shows. With atStart false the prefix may stand anywhere and the text
    // before it is dropped.
    const struct
    {
        const char* path;
        const char* prefix;
        bool atStart;
        const char* expected;
    } cases[] = {
        {"res://a/b", "res:", true, "a/b"},      {"x/res:/a", "res:", true, "x/res:/a"},
        {"x/res:/a", "res:", false, "a"},        {"/plain", "res:", false, "plain"},
        {"memory/data", "memory", true, "data"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(SkipPathPrefix(c.path, c.prefix, std::strlen(c.prefix), c.atStart), c.expected)
            << c.path;
}
