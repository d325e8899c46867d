/*
 * Runs short literal texts through JsonTree::Parse and checks what comes out. Results are compared
 * as compact text, so one string covers the shape, the keys and the values of a tree, with
 * "<null>" when no tree is given. Failures are checked by the class of the managed exception and,
 * where a row names one, its message. The last test ties the parser's depth limit to that of the
 * writers.
 */
#include "scripts/json/JsonTree.h"
#include "scripts/json/tests/JsonTestSupport.h"

#include <gtest/gtest.h>

using namespace app_scripts;
using namespace app_scripts::testing;
using zembla::Ref;

TEST(JsonTreeParser, BuildsWhatTheLenientRulesGive)
{
    struct Case
    {
        const char* text;
        const char* expected; // compact text of the result, <null> for none
    };
    // Numbers and true come out as quoted text, and a text with no container gives no tree. A key
    // is trimmed when a closing bracket ends its entry but not when a comma does: {" a ":1} gives
    // "a", while {" a ":1,"b":2} keeps " a ". Either bracket closes either container, and of two
    // top-level lists the last one is the result.
    const Case cases[] = {
        {R"({"a":"x","b":[1,2,{"c":true}]})", R"({"a":"x","b":["1","2",{"c":"true"}]})"},
        {"42", "<null>"},
        {R"("x")", "<null>"},
        {"", "<null>"},
        {" \t\r\n ", "<null>"},
        {R"({"a":"","b":"y"})", R"({"b":"y"})"},
        {R"(["","x"])", R"(["x"])"},
        {R"({" a ":1})", R"({"a":"1"})"},
        {R"({" a ":1,"b":2})", R"({" a ":"1","b":"2"})"},
        {"{a:t r u e}", R"({"a":"true"})"},
        {R"(["ab"cd])", R"(["abcd"])"},
        {"[\"x\ny\"]", R"(["xy"])"},
        {"[\"x\ty\"]", R"(["x\ty"])"},
        {R"(["\u00e9"])", "[\"\xC3\xA9\"]"},
        {R"(["\u00C9"])", "[\"\xC3\x89\"]"},
        {R"(["\q","\/","\\","\""])", R"(["q","/","\\","\""])"},
        {R"(["\b\f\n\r\t"])", R"(["\b\f\n\r\t"])"},
        {R"([a\bc])", R"(["ac"])"},
        {"[1}", R"(["1"])"},
        {R"({"a":{"b":1)", "{}"},
        {"[1][2]", R"(["2"])"},
        {"a,b", "<null>"},
        {"a:b", "<null>"},
        {R"({"a":1,"b":3,"a":2})", R"({"a":"2","b":"3"})"},
        {R"({"":1})", "{}"},
        {R"({"a":1,2})", R"({"a":"1"})"},
        {R"([{"k":1,"k2":[]}])", R"([{"k":"1","k2":[]}])"},
        {R"(["k":1])", R"(["1"])"},
        {R"({"a":[1,2],})", R"({"a":["1","2"]})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Compact(JsonTree::Parse(S(c.text))), c.expected) << c.text;
}

TEST(JsonTreeParser, ASurrogatePairOfEscapesIsOneCharacter)
{
    // The pair is 0x10000 + (0x3D << 10) + 0x200 = U+1F600: two UTF-16 units in the managed
    // string, four bytes in UTF-8.
    Ref<JsonValueNode> list = JsonTree::Parse(S(R"(["\ud83d\ude00"])"));
    Ref<zembla::String> text = list->GetAt(0)->GetText();
    EXPECT_EQ(text->Length(), 2);
    EXPECT_EQ(U8(text), "\xF0\x9F\x98\x80");
}

TEST(JsonTreeParser, FailsOnlyWhereTheRulesFail)
{
    struct Case
    {
        const char* text;
        const char* exceptionClass;
        const char* message; // null: any message
    };
    // The three escape rows fail at different points: the text ends right after the backslash, the
    // four digits are cut short, or four characters are there but one is not a hex digit.
    const Case cases[] = {
        {"}", "System.Exception", kJsonErrUnbalancedClose},
        {"[]]", "System.Exception", kJsonErrUnbalancedClose},
        {R"(["abc)", "System.Exception", kJsonErrOpenQuote},
        {"a:b,", "System.NullReferenceException", nullptr},
        {R"(["\)", "System.IndexOutOfRangeException", nullptr},
        {R"(["\u12)", "System.ArgumentException", nullptr},
        {R"(["\u12g4"])", "System.FormatException", nullptr},
    };
    for (const Case& c : cases)
    {
        const auto raised = RaisedException([&] { JsonTree::Parse(S(c.text)); });
        EXPECT_EQ(raised.first, c.exceptionClass) << c.text;
        if (c.message != nullptr)
        {
            EXPECT_EQ(raised.second, c.message) << c.text;
        }
    }
    EXPECT_EQ(RaisedException([] { JsonTree::Parse(nullptr); }).first, "System.NullReferenceException");
}

TEST(JsonTreeParser, NoTreeItBuildsIsTooDeepToWrite)
{
    struct Case
    {
        const char* open;
        const char* close;
    };
    const Case cases[] = {{"[", "]"}, {"{\"a\":", "}"}};
    for (const Case& c : cases)
    {
        std::string limit;
        for (int i = 0; i < kJsonMaxDepth; ++i)
            limit += c.open;
        // Each level closes with the same text, so the closers need no reversing.
        std::string closing;
        for (int i = 0; i < kJsonMaxDepth; ++i)
            closing += c.close;
        // As deep as the writers go: parsed, written and read back.
        Ref<JsonValueNode> tree = JsonTree::Parse(S(limit + closing));
        ASSERT_FALSE(tree.IsNull()) << c.open;
        // The round trip is compared with the written text and not with the input, because the
        // innermost map of the second case has a key with no value.
        const std::string text = U8(tree->ToJsonText());
        EXPECT_EQ(Compact(JsonValueNode::FromBase64(tree->ToBase64())), text) << c.open;
        // One level more, closed or not, is refused by the parser itself.
        EXPECT_EQ(RaisedException([&] { JsonTree::Parse(S(limit + c.open + closing + c.close)); }).second,
                  kJsonErrTooDeep)
            << c.open;
        // With no closers at all the message is the same, so the limit is applied when a container
        // opens.
        EXPECT_EQ(RaisedException([&] { JsonTree::Parse(S(limit + c.open)); }).second, kJsonErrTooDeep)
            << c.open;
    }
}
