/*
 * Covers the behaviour of the node tree in memory, mostly through tables of small cases checked by
 * their compact text. A recurring subject is the placeholder that a lookup gives for a missing
 * child: it equals null, yet a write or a typed read through it attaches a real node to the
 * parent. The rest fixes how lists and maps differ on bad indices and removals, how texts convert
 * to and from numbers, and when a walk over children becomes invalid. Many checks depend on the
 * calls before them in the same test, because those change the tree.
 */
#include "scripts/json/JsonNode.h"
#include "scripts/json/JsonTree.h"
#include "scripts/json/tests/JsonTestSupport.h"

#include <gtest/gtest.h>

using namespace app_scripts;
using namespace app_scripts::testing;
using zembla::New;
using zembla::Ref;

namespace
{
Ref<JsonListNode> ListOf(std::initializer_list<const char*> texts)
{
    Ref<JsonListNode> list = New<JsonListNode>();
    for (const char* text : texts)
        list->Append(Text(text));
    return list;
}

// Accepts the 8-4-4-4-12 form in lower case. The groups put the hyphens at 8, 8+5=13, 13+5=18 and
// 18+5=23; any other position must be a digit or a letter from a to f.
bool IsIdentifier(const std::string& key)
{
    if (key.size() != 36)
        return false;
    for (size_t i = 0; i < key.size(); ++i)
    {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = key[i];
        if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}
} // namespace

TEST(JsonNode, MissingKeyGivesAPlaceholderThatEqualsNullAndChangesNothingUntilATypedRead)
{
    Ref<JsonMapNode> map = New<JsonMapNode>();
    Ref<JsonValueNode> missing = map->GetChild(S("k"));
    // The reference itself is not null. The node's own equality makes it look so, which is why the
    // checks below go through op_Equality and Equals.
    ASSERT_FALSE(missing.IsNull());
    EXPECT_TRUE(JsonValueNode::op_Equality(missing, nullptr));
    EXPECT_TRUE(JsonValueNode::op_Equality(nullptr, missing));
    EXPECT_FALSE(JsonValueNode::op_Inequality(missing, nullptr));
    EXPECT_TRUE(missing->Equals(nullptr));
    EXPECT_EQ(U8(missing->GetText()), "");
    EXPECT_TRUE(JsonValueNode::TextOrNull(missing).IsNull());
    // Looking up the key and reading the text have not touched the map so far.
    EXPECT_EQ(map->ChildCount(), 0);

    // A typed read is a write on a placeholder: it returns the default and stores that default
    // under the key, so the map grows to one entry with the text "0".
    EXPECT_EQ(missing->GetInt(), 0);
    ASSERT_EQ(map->ChildCount(), 1);
    EXPECT_EQ(U8(map->GetChild(S("k"))->GetText()), "0");
    EXPECT_EQ(U8(JsonValueNode::TextOrNull(map->GetChild(S("k")))), "0");
    // A real node equals null only as a null reference would: never.
    EXPECT_FALSE(JsonValueNode::op_Equality(map, nullptr));
    EXPECT_TRUE(JsonValueNode::op_Equality(nullptr, nullptr));
}

TEST(JsonNode, ASpentPlaceholderRefusesASecondWrite)
{
    Ref<JsonMapNode> map = New<JsonMapNode>();
    Ref<JsonValueNode> missing = map->GetChild(S("k"));
    // The first write puts a real node into the map and uses the placeholder up. Code that wants
    // to write again has to fetch the child anew.
    missing->SetInt(5);
    EXPECT_EQ(Compact(map), R"({"k":"5"})");
    const auto raised = RaisedException([&] { missing->SetBool(true); });
    EXPECT_EQ(raised.first, "System.InvalidOperationException");
    EXPECT_EQ(raised.second, kJsonErrSpentPlaceholder);
    // The refused write must leave the earlier value in place.
    EXPECT_EQ(Compact(map), R"({"k":"5"})");
}

TEST(JsonNode, WritesThroughPlaceholderChainsBuildTheMissingStructure)
{
    struct Case
    {
        const char* name;
        // A plain function pointer suffices because none of the lambdas captures anything.
        void (*write)(const Ref<JsonValueNode>& root);
        const char* expected;
    };
    // What is called on the placeholder decides what gets built: a key makes a map, an index a
    // list. The index is not kept as a position, so GetAt(3) and SetAt(9) both give a list with a
    // single item and no filler. AsList attaches an empty list without any further write, whereas
    // GetText at the end of a chain attaches nothing.
    const Case cases[] = {
        {"two missing keys",
         [](const Ref<JsonValueNode>& root) { root->GetChild(S("a"))->GetChild(S("b"))->SetInt(7); },
         R"({"a":{"b":"7"}})"},
        {"missing key then index",
         [](const Ref<JsonValueNode>& root) { root->GetChild(S("a"))->GetAt(3)->SetBool(true); },
         R"({"a":["true"]})"},
        {"placeholder SetAt",
         [](const Ref<JsonValueNode>& root) { root->GetChild(S("a"))->SetAt(9, Text("x")); },
         R"({"a":["x"]})"},
        {"placeholder Append",
         [](const Ref<JsonValueNode>& root) { root->GetChild(S("a"))->Append(Text("x")); }, R"({"a":["x"]})"},
        {"placeholder AsMap",
         [](const Ref<JsonValueNode>& root) { root->GetChild(S("a"))->AsMap()->SetChild(S("c"), Text("y")); },
         R"({"a":{"c":"y"}})"},
        {"placeholder AsList", [](const Ref<JsonValueNode>& root) { root->GetChild(S("a"))->AsList(); },
         R"({"a":[]})"},
        {"placeholder GetDouble", [](const Ref<JsonValueNode>& root) { root->GetChild(S("a"))->GetDouble(); },
         R"({"a":"0"})"},
        {"placeholder GetBool", [](const Ref<JsonValueNode>& root) { root->GetChild(S("a"))->GetBool(); },
         R"({"a":"false"})"},
        {"placeholder SetFloat",
         [](const Ref<JsonValueNode>& root) { root->GetChild(S("a"))->SetFloat(0.25f); }, R"({"a":"0.25"})"},
        {"reads attach nothing",
         [](const Ref<JsonValueNode>& root) { root->GetChild(S("a"))->GetChild(S("b"))->GetText(); },
         R"({})"},
    };
    for (const Case& c : cases)
    {
        // A new root per case, since the writes change it.
        Ref<JsonValueNode> root = New<JsonMapNode>();
        c.write(root);
        EXPECT_EQ(Compact(root), c.expected) << c.name;
    }
}

TEST(JsonNode, IndicesOutsideAListAppendAndOutsideAMapDoNothing)
{
    Ref<JsonListNode> list = ListOf({"a", "b"});
    // A list answers an index past its end with a placeholder; a map answers with a true null, as
    // checked further down.
    Ref<JsonValueNode> beyond = list->GetAt(5);
    EXPECT_FALSE(beyond.IsNull());
    EXPECT_TRUE(JsonValueNode::op_Equality(beyond, nullptr));
    // Both 5 and -1 lie outside the list and append in call order, without padding; index 0 exists
    // and is replaced.
    list->SetAt(5, Text("c"));
    list->SetAt(-1, Text("d"));
    list->SetAt(0, Text("A"));
    EXPECT_EQ(Compact(list), R"(["A","b","c","d"])");
    EXPECT_TRUE(JsonValueNode::op_Equality(list->GetChild(S("any")), nullptr));

    Ref<JsonMapNode> map = New<JsonMapNode>();
    map->SetChild(S("x"), Text("1"));
    map->SetChild(S("y"), Text("2"));
    EXPECT_TRUE(map->GetAt(5).IsNull());
    EXPECT_TRUE(map->GetAt(-1).IsNull());
    // Index 5 has no key to file under and is ignored. Index 1 exists, so its value changes while
    // the key "y" stays.
    map->SetAt(5, Text("3"));
    map->SetAt(1, Text("two"));
    EXPECT_EQ(Compact(map), R"({"x":"1","y":"two"})");
    EXPECT_EQ(U8(map->GetAt(0)->GetText()), "1");
}

// The empty key never reaches the map as such. Append and Insert draw a new identifier for each
// call, so two such entries do not overwrite one another.
TEST(JsonNode, AppendAndInsertWithTheEmptyKeyFileUnderANewIdentifier)
{
    Ref<JsonMapNode> map = New<JsonMapNode>();
    map->Append(Text("first"));
    map->Insert(S(""), Text("second"));
    map->Insert(S("named"), Text("third"));
    ASSERT_EQ(map->ChildCount(), 3);
    const std::string firstKey = U8(map->entries->KeyAt(0));
    const std::string secondKey = U8(map->entries->KeyAt(1));
    EXPECT_TRUE(IsIdentifier(firstKey)) << firstKey;
    EXPECT_TRUE(IsIdentifier(secondKey)) << secondKey;
    EXPECT_NE(firstKey, secondKey);
    EXPECT_EQ(U8(map->entries->KeyAt(2)), "named");
    EXPECT_EQ(U8(map->GetChild(S(firstKey))->GetText()), "first");
}

TEST(JsonNode, ScalarConversionsReadTheText)
{
    struct Case
    {
        const char* text;
        bool asBool;
        int32_t asInt;
        double asDouble;
    };
    // As a bool, the empty text and "false" with or without spaces are false; the other texts
    // here, even "0" and "null", are true. Integers take plain digits with a sign and surrounding
    // spaces: "12.5" and "1e3" give 0 instead of a rounded value, and 2147483648, one above the
    // largest int32, gives 0 instead of wrapping. Doubles also accept thousands separators, a
    // currency sign, a trailing minus and parentheses, so "(3)" is -3.
    const Case cases[] = {
        {"True", true, 0, 0.0},
        {" false ", false, 0, 0.0},
        {"0", true, 0, 0.0},
        {"null", true, 0, 0.0},
        {"", false, 0, 0.0},
        {"12.5", true, 0, 12.5},
        {" -7 ", true, -7, -7.0},
        {"+42", true, 42, 42.0},
        {"2147483648", true, 0, 2147483648.0},
        {"-2147483648", true, INT32_MIN, -2147483648.0},
        {"1,234.5", true, 0, 1234.5},
        {"(3)", true, 0, -3.0},
        {"$2", true, 0, 2.0},
        {"1e3", true, 0, 1000.0},
        {"4-", true, 0, -4.0},
        {"abc", true, 0, 0.0},
        {"1e", true, 0, 0.0},
    };
    for (const Case& c : cases)
    {
        Ref<JsonValueNode> node = Text(c.text);
        EXPECT_EQ(node->GetBool(), c.asBool) << c.text;
        EXPECT_EQ(node->GetInt(), c.asInt) << c.text;
        EXPECT_EQ(node->GetDouble(), c.asDouble) << c.text;
        // The float is expected to be the double narrowed, not a separate reading of the text.
        EXPECT_EQ(node->GetFloat(), static_cast<float>(c.asDouble)) << c.text;
    }
}

TEST(JsonNode, ScalarSettersWriteTheGeneralForms)
{
    struct Case
    {
        void (*set)(const Ref<JsonValueNode>& node);
        const char* expected;
    };
    // A double is written with at most 15 significant digits, so 1.0 / 3.0 ends after fifteen
    // threes. 1e15 would need sixteen digits and switches to the exponent form; on the small side
    // 0.0001 is still written out and 0.00001 becomes 1E-05.
    const Case cases[] = {
        {[](const Ref<JsonValueNode>& n) { n->SetInt(-12); }, "-12"},
        {[](const Ref<JsonValueNode>& n) { n->SetFloat(0.1f); }, "0.1"},
        {[](const Ref<JsonValueNode>& n) { n->SetFloat(1e7f); }, "1E+07"},
        {[](const Ref<JsonValueNode>& n) { n->SetFloat(123456.7f); }, "123456.7"},
        {[](const Ref<JsonValueNode>& n) { n->SetDouble(0.1); }, "0.1"},
        {[](const Ref<JsonValueNode>& n) { n->SetDouble(0.123456789); }, "0.123456789"},
        {[](const Ref<JsonValueNode>& n) { n->SetDouble(1.0 / 3.0); }, "0.333333333333333"},
        {[](const Ref<JsonValueNode>& n) { n->SetDouble(1e15); }, "1E+15"},
        {[](const Ref<JsonValueNode>& n) { n->SetDouble(0.00001); }, "1E-05"},
        {[](const Ref<JsonValueNode>& n) { n->SetDouble(0.0001); }, "0.0001"},
        {[](const Ref<JsonValueNode>& n) { n->SetBool(true); }, "true"},
        {[](const Ref<JsonValueNode>& n) { n->SetBool(false); }, "false"},
    };
    for (const Case& c : cases)
    {
        // Starting from "old" shows that a setter replaces the text.
        Ref<JsonValueNode> node = Text("old");
        c.set(node);
        EXPECT_EQ(U8(node->GetText()), c.expected);
    }
    EXPECT_EQ(U8(New<JsonTextNode>(2.5)->GetText()), "2.5");
    EXPECT_EQ(U8(New<JsonTextNode>(true)->GetText()), "true");
}

TEST(JsonNode, ContainersAndTheBaseNodeKeepTheNeutralDefaults)
{
    const Ref<JsonValueNode> nodes[] = {New<JsonListNode>(), New<JsonMapNode>(), New<JsonValueNode>()};
    for (const Ref<JsonValueNode>& node : nodes)
    {
        // Setters on these three kinds are accepted without an error and have no effect, which the
        // reads below confirm.
        node->SetText(S("x"));
        node->SetInt(3);
        EXPECT_EQ(U8(node->GetText()), "");
        EXPECT_EQ(node->GetInt(), 0);
        EXPECT_FALSE(node->GetBool());
    }
    Ref<JsonValueNode> base = nodes[2];
    EXPECT_TRUE(base->GetAt(0).IsNull());
    EXPECT_TRUE(base->GetChild(S("a")).IsNull());
    EXPECT_TRUE(base->AsList().IsNull());
    EXPECT_TRUE(base->AsMap().IsNull());
    EXPECT_FALSE(base->Children()->MoveNext());
    // The base node hands back its argument although it holds no children.
    EXPECT_EQ(base->RemoveNode(base).Get(), base.Get());
    EXPECT_EQ(nodes[0]->AsList().Get(), nodes[0].Get());
    EXPECT_EQ(nodes[1]->AsMap().Get(), nodes[1].Get());
}

TEST(JsonNode, RemovalsByKeyIndexAndNode)
{
    Ref<JsonValueNode> stranger = Text("s");
    Ref<JsonListNode> list = ListOf({"a", "b", "c"});
    // A list returns the node it was asked to remove even if it was not there, so the result does
    // not tell whether anything was removed. A map returns null in that case.
    EXPECT_EQ(list->RemoveNode(stranger).Get(), stranger.Get());
    EXPECT_EQ(list->ChildCount(), 3);
    EXPECT_EQ(U8(list->RemoveAt(1)->GetText()), "b");
    // Removing "b" moved "c" down to index 1, so index 2 is now past the end.
    EXPECT_TRUE(list->RemoveAt(2).IsNull());
    Ref<JsonValueNode> first = list->GetAt(0);
    EXPECT_EQ(list->RemoveNode(first).Get(), first.Get());
    EXPECT_EQ(Compact(list), R"(["c"])");

    Ref<JsonMapNode> map = New<JsonMapNode>();
    map->SetChild(S("a"), Text("1"));
    map->SetChild(S("b"), Text("2"));
    map->SetChild(S("c"), Text("3"));
    EXPECT_TRUE(map->RemoveNode(stranger).IsNull());
    EXPECT_EQ(map->ChildCount(), 3);
    EXPECT_EQ(U8(map->RemoveKey(S("b"))->GetText()), "2");
    EXPECT_TRUE(map->RemoveKey(S("b")).IsNull());
    // With "b" gone, the entry at index 1 is "c".
    EXPECT_EQ(U8(map->RemoveAt(1)->GetText()), "3");
    EXPECT_TRUE(map->RemoveAt(1).IsNull());
    Ref<JsonValueNode> remaining = map->GetChild(S("a"));
    EXPECT_EQ(map->RemoveNode(remaining).Get(), remaining.Get());
    EXPECT_EQ(Compact(map), "{}");
}

TEST(JsonNode, WalksGiveTheChildrenInOrderAndFailAfterAChangeOrARestart)
{
    struct Case
    {
        const char* name;
        Ref<zembla::IEnumerator> (*walk)(const Ref<JsonValueNode>& node);
        void (*change)(const Ref<JsonValueNode>& node);
    };
    const auto children = [](const Ref<JsonValueNode>& node) { return node->Children(); };
    // Picks the container's own enumerator. AsList is null for a map, which selects the second
    // return.
    const auto direct = [](const Ref<JsonValueNode>& node) -> Ref<zembla::IEnumerator>
    {
        if (auto list = node->AsList())
            return list->GetEnumerator();
        return Ref<zembla::IEnumerator>(node->AsMap()->GetEnumerator().Get());
    };
    // The changes include replacing an existing item and an existing key. Neither alters the
    // number of children, yet both have to invalidate a walk that is under way.
    const Case cases[] = {
        {"list children", children, [](const Ref<JsonValueNode>& n) { n->Append(Text("z")); }},
        {"list walk", direct, [](const Ref<JsonValueNode>& n) { n->SetAt(0, Text("z")); }},
        {"map children", children, [](const Ref<JsonValueNode>& n) { n->RemoveAt(0); }},
        {"map walk", direct, [](const Ref<JsonValueNode>& n) { n->SetChild(S("0"), Text("z")); }},
    };
    for (const Case& c : cases)
    {
        // The case names steer the test: the prefix "map" selects the container, and "map walk"
        // selects the expected result below. Renaming a case changes what it checks.
        const bool isMap = std::string(c.name).starts_with("map");
        const auto make = [&]() -> Ref<JsonValueNode>
        {
            if (!isMap)
                return ListOf({"a", "b"});
            Ref<JsonMapNode> map = New<JsonMapNode>();
            map->SetChild(S("0"), Text("a"));
            map->SetChild(S("1"), Text("b"));
            return map;
        };
        Ref<JsonValueNode> node = make();
        Ref<zembla::IEnumerator> walk = c.walk(node);
        std::string seen;
        while (walk->MoveNext())
        {
            Ref<zembla::Object> current = walk->get_Current();
            // The direct walk over a map yields key and value pairs, not nodes, so the cast fails
            // there and "pair" is recorded instead.
            if (auto* value = dynamic_cast<JsonValueNode*>(current.AsObject()))
                seen += U8(value->GetText());
            else
                seen += "pair";
        }
        EXPECT_EQ(seen, std::string(c.name) == "map walk" ? "pairpair" : "ab") << c.name;

        // The walk above has run to its end, so each of the two failure checks begins with a new
        // container and a walk that has taken one step.
        node = make();
        walk = c.walk(node);
        ASSERT_TRUE(walk->MoveNext()) << c.name;
        c.change(node);
        EXPECT_EQ(RaisedException([&] { walk->MoveNext(); }).first, "System.InvalidOperationException")
            << c.name;

        node = make();
        walk = c.walk(node);
        ASSERT_TRUE(walk->MoveNext()) << c.name;
        EXPECT_EQ(RaisedException([&] { walk->Reset(); }).first, "System.NotSupportedException") << c.name;
    }
}

TEST(JsonNode, MapWalkGivesKeysAndValuesInInsertionOrder)
{
    Ref<JsonMapNode> map = New<JsonMapNode>();
    map->SetChild(S("b"), Text("1"));
    map->SetChild(S("a"), Text("2"));
    // Writing "b" again replaces the value but keeps the place of the first insertion, hence "b=3"
    // before "a=2".
    map->SetChild(S("b"), Text("3"));
    auto walk = map->GetEnumerator();
    std::string seen;
    while (walk->MoveNext())
        seen += U8(walk->Key()) + "=" + U8(walk->Value()->GetText()) + ";";
    EXPECT_EQ(seen, "b=3;a=2;");
}

TEST(JsonNode, HashCodeIsIdentityAndEqualityIsReference)
{
    // Equal texts in two separate nodes, so a comparison by content would wrongly make them equal.
    Ref<JsonValueNode> a = Text("x");
    Ref<JsonValueNode> b = Text("x");
    EXPECT_FALSE(a->Equals(b));
    EXPECT_TRUE(a->Equals(a));
    EXPECT_FALSE(JsonValueNode::op_Equality(a, b));
    EXPECT_EQ(a->GetHashCode(), a->GetHashCode());
    Ref<JsonMapNode> map = New<JsonMapNode>();
    // Each lookup of a missing key creates a new placeholder, even for the same map and key.
    Ref<JsonValueNode> first = map->GetChild(S("k"));
    Ref<JsonValueNode> second = map->GetChild(S("k"));
    // Two placeholders each equal null, not each other.
    EXPECT_FALSE(JsonValueNode::op_Equality(first, second));
}
