/*
 * Checks the compact, indented, binary and Base64 writers of the JSON nodes. Trees are built by
 * hand where the parser could not make them, such as one with a placeholder or a list holding
 * itself, and parsed from text elsewhere. Expected texts are spelled out, except in the first
 * test, which joins them from the library's own constants. The binary form is covered through
 * Base64, by reading it back and comparing compact texts.
 */
#include "scripts/json/JsonTree.h"
#include "scripts/json/tests/JsonTestSupport.h"

#include "Platform/Zembla/corlib/Convert.h"
#include "Platform/Zembla/corlib/MemoryStream.h"

#include <gtest/gtest.h>

#include <string>

using namespace app_scripts;
using namespace app_scripts::testing;
using zembla::New;
using zembla::Ref;

namespace
{
// The pieces are joined as UTF-16, the form of the library's constants, and converted once at the
// end to compare with U8.
std::string Concat(std::initializer_list<std::u16string_view> parts)
{
    std::u16string text;
    for (std::u16string_view part : parts)
        text += part;
    return zembla::String::FromUtf16(text)->ToUtf8();
}
} // namespace

TEST(JsonWriters, CompactTextOfAListPutsTheTextsInOrder)
{
    Ref<JsonListNode> list = New<JsonListNode>();
    list->Append(Text("a"));
    list->Append(Text("b"));
    EXPECT_EQ(U8(list->ToJsonText()), Concat({kJsonListOpen, kJsonQuote, u"a", kJsonQuote, kJsonSeparator,
                                              kJsonQuote, u"b", kJsonQuote, kJsonListClose}));
    EXPECT_EQ(U8(list->ToString()), U8(list->ToJsonText()));
}

TEST(JsonWriters, CompactTextOfEveryKindEscapesAndSkipsPlaceholders)
{
    Ref<JsonMapNode> map = New<JsonMapNode>();
    // Quote, backslash, line break and tab get escapes, while the control character 1, the slash
    // and the two-byte letter go out as they are.
    map->SetChild(S("q\"k"), Text("line\nbreak\\tab\t\x01/\xC3\xA9"));
    map->SetChild(S("base"), New<JsonValueNode>());
    Ref<JsonListNode> list = New<JsonListNode>();
    // GetChild on a key that is not there gives a placeholder. The list leaves it out when
    // written, so "x" comes first with no comma before it, unlike the plain JsonValueNode under
    // "base", which is written as null.
    list->Append(map->GetChild(S("missing")));
    list->Append(Text("x"));
    list->Append(New<JsonListNode>());
    map->SetChild(S("list"), list);
    EXPECT_EQ(U8(map->ToJsonText()),
              "{\"q\\\"k\":\"line\\nbreak\\\\tab\\t\x01/\xC3\xA9\",\"base\":null,\"list\":[\"x\",[]]}");
    EXPECT_EQ(U8(map->GetChild(S("missing"))->ToJsonText()), "");
    EXPECT_EQ(U8(JsonTree::JsonEscape(S("\"\\\b\t\n\f\r"))), "\\\"\\\\\\b\\t\\n\\f\\r");
}

TEST(JsonWriters, IndentedTextOfANestedMap)
{
    // Each level adds three spaces, and an empty container still takes two lines.
    Ref<JsonValueNode> root = JsonTree::Parse(S(R"({"a":"1","b":{"c":["x","y"],"d":{}},"e":[]})"));
    const std::string expected = "{\n"
                                 "   \"a\" : \"1\",\n"
                                 "   \"b\" : {\n"
                                 "      \"c\" : [\n"
                                 "         \"x\",\n"
                                 "         \"y\"\n"
                                 "      ],\n"
                                 "      \"d\" : {\n"
                                 "      }\n"
                                 "   },\n"
                                 "   \"e\" : [\n"
                                 "   ]\n"
                                 "}";
    EXPECT_EQ(U8(root->ToIndentedText(S(""))), expected);
    // The argument is the indent of the lines after the first: a single text shows none of it, and
    // an empty list shows it before the closing bracket.
    EXPECT_EQ(U8(root->GetChild(S("a"))->ToIndentedText(S(">>"))), "\"1\"");
    EXPECT_EQ(U8(root->GetChild(S("e"))->ToIndentedText(S(">>"))), "[\n>>]");
}

TEST(JsonWriters, WritersStopAtTheDepthLimit)
{
    Ref<JsonListNode> self = New<JsonListNode>();
    // A list inside itself has no end, so only the depth limit stops these three writers.
    self->Append(self);
    EXPECT_EQ(RaisedException([&] { self->ToJsonText(); }).second, kJsonErrTooDeep);
    EXPECT_EQ(RaisedException([&] { self->ToIndentedText(S("")); }).second, kJsonErrTooDeep);
    EXPECT_EQ(RaisedException([&] { self->ToBase64(); }).second, kJsonErrTooDeep);

    // Exactly kJsonMaxDepth levels must still pass, which pins the limit from the other side.
    const std::string deep = std::string(kJsonMaxDepth, '[') + std::string(kJsonMaxDepth, ']');
    Ref<JsonValueNode> tree = JsonTree::Parse(S(deep));
    EXPECT_EQ(U8(tree->ToJsonText()), deep);
    EXPECT_EQ(Compact(JsonValueNode::FromBase64(tree->ToBase64())), deep);
}
