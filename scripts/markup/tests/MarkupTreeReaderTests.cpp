/*
 * Parses short markup texts and reads the resulting trees back through path lookups, so reader and
 * path walk are tested together. Three of the tests share one sample document; the stray closing
 * tag and the text ownership check use small inline ones. Failures are observed in two ways: a
 * walk that gets stuck must leave a log message, while bad indexes and unbalanced tags must raise
 * a managed exception whose class name is compared.
 */
#include "scripts/markup/MarkupTreeReader.h"

#include "Platform/Zembla/ManagedThrow.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace app_scripts;
using OrvexEngine::testing::RaisedException;
using zembla::New;
using zembla::Ref;
using zembla::String;

namespace
{
Ref<String> S(const std::string& text)
{
    return String::FromUtf8(text);
}

// A null value becomes a visible marker, so a failed lookup can't pass for an element whose text
// is empty.
std::string ValueAt(const Ref<MarkupNode>& root, const char* path)
{
    Ref<String> value = root->GetValue(S(path));
    return value.IsNull() ? "<null>" : value->ToUtf8();
}

// Besides the plain cases it holds an unquoted attribute value, attributes with no value, tags
// inside a comment, and empty elements with and without a space before the slash.
const char* const kDocument = R"(<?xml version="1.0"?>
<!DOCTYPE catalog>
<catalog version="2" draft>
  <!-- a comment with <tags> inside -->
  <item id="a1" name=plain>first<b>bold</b> tail</item>
  <item id="a2"><note><![CDATA[raw <b>markup</b> & more]]></note></item>
  <empty flag/>
  <empty />
  <br/>
</catalog>)";
} // namespace

TEST(MarkupTreeReader, ReadsElementsAttributesTextAndRawSections)
{
    Ref<MarkupNode> root = New<MarkupTreeReader>()->Parse(S(kDocument));
    EXPECT_EQ(ValueAt(root, "_text"), "");
    Ref<MarkupNodeList> catalogs = root->GetNodeList(S("catalog"));
    ASSERT_FALSE(catalogs.IsNull());
    EXPECT_EQ(catalogs->get_Count(), 1);

    struct Case
    {
        const char* path;
        const char* value;
    };
    // The text of item 0 is "first tail": the pieces before and after the child b are joined, and
    // "bold" stays with b.
    const Case cases[] = {
        {"catalog>0>_name", "catalog"},
        {"catalog>0>@version", "2"},
        {"catalog>0>item>0>@id", "a1"},
        {"catalog>0>item>0>@name", "plain"},
        {"catalog>0>item>0>_text", "first tail"},
        {"catalog>0>item>0>b>0>_text", "bold"},
        {"catalog>0>item>1>@id", "a2"},
        {"catalog>0>item>1>note>0>_text", "raw <b>markup</b> & more"},
        {"catalog>0>item>1>_text", ""},
        {"catalog>0>empty>1>_name", "empty"},
        {"catalog>0>br>0>_name", "br"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValueAt(root, c.path), c.value) << c.path;

    // Attributes without a value hold true.
    Ref<MarkupNode> catalog = root->GetNode(S("catalog>0"));
    ASSERT_FALSE(catalog.IsNull());
    Ref<zembla::Object> draft = catalog->get_Item(S("@draft"));
    ASSERT_FALSE(draft.IsNull());
    EXPECT_EQ(draft->GetManagedClass(), zembla::ClassOf<bool>());
    // The boxed bool's value lies directly behind the object header, so it is read at that offset.
    EXPECT_TRUE(
        *reinterpret_cast<bool*>(reinterpret_cast<char*>(draft.AsObject()) + zembla::kObjectHeaderSize));
    Ref<MarkupNode> flagged = root->GetNode(S("catalog>0>empty>0"));
    ASSERT_FALSE(flagged.IsNull());
    EXPECT_EQ(flagged->get_Item(S("@flag"))->GetManagedClass(), zembla::ClassOf<bool>());
    // Empty elements closed themselves: the later elements are the catalog's.
    EXPECT_EQ(catalog->GetNodeList(S("empty"))->get_Count(), 2);
    EXPECT_EQ(root->GetNode(S("")).Get(), root.Get());
}

TEST(MarkupTreeReader, AWrongPathLogsTheWalkAndReturnsWhatItReached)
{
    Ref<MarkupNode> root = New<MarkupTreeReader>()->Parse(S(kDocument));
    LogCapture capture;
    // The key "catalog" and index 0 succeed and "missing" fails, so the walked part is "catalog>0"
    // and that node comes back, not null.
    Ref<MarkupNode> reached = root->GetNode(S("catalog>0>missing>0"));
    std::u16string expected(kMarkupPathError1);
    expected += u"catalog>0>missing>0";
    expected += kMarkupPathError2;
    expected += u"catalog>0";
    const std::string line = String::FromUtf16(expected)->ToUtf8();
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_NE(capture.Messages()[0].message.find(line), std::string::npos) << capture.Messages()[0].message;
    EXPECT_EQ(reached.Get(), root->GetNode(S("catalog>0")).Get());
    EXPECT_TRUE(root->GetValue(S("catalog>0>item")).IsNull()); // a list, not a text: no log
    // The attribute isn't the last part here, so it would have to name a list; it holds text, and
    // the walk logs a second time.
    EXPECT_TRUE(root->GetNodeList(S("catalog>0>@version>0")).IsNull());
    EXPECT_EQ(capture.Count("Markup path not found"), 2);
}

TEST(MarkupTreeReader, BadIndexesAndAStrayClosingTagRaiseTheRuntimeErrors)
{
    Ref<MarkupNode> root = New<MarkupTreeReader>()->Parse(S(kDocument));
    // "x" is no number, while 5 is a number beyond the single catalog in the list; the two raise
    // different errors.
    EXPECT_EQ(RaisedException([&] { root->GetNode(S("catalog>x")); }).first, "System.FormatException");
    EXPECT_EQ(RaisedException([&] { root->GetNode(S("catalog>5")); }).first,
              "System.IndexOutOfRangeException");
    // The pair a is balanced, so nothing is open when the closing b arrives.
    const auto raised = RaisedException([] { New<MarkupTreeReader>()->Parse(S("<a></a></b>")); });
    EXPECT_EQ(raised.first, "System.InvalidOperationException");
    EXPECT_EQ(raised.second, "Stack empty.");
}

TEST(MarkupTreeReader, TextBelongsOnlyToItsOwnElement)
{
    // The z follows two closed children, so it shows that closing a child hands the text back to
    // its parent.
    Ref<MarkupNode> root = New<MarkupTreeReader>()->Parse(S("<r><a>x</a><b>y</b>z</r>"));
    EXPECT_EQ(ValueAt(root, "r>0>a>0>_text"), "x");
    EXPECT_EQ(ValueAt(root, "r>0>b>0>_text"), "y");
    EXPECT_EQ(ValueAt(root, "r>0>_text"), "z");
}
