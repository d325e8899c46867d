/*
 * Loads short literal texts into an XML document and reads them back through tag lookups, node
 * links and raised exceptions. Small helpers load a text, flatten the matching elements into
 * strings and capture a failure as a class name with its message, so most checks are plain string
 * comparisons. The malformed texts all go to one document that already has content, which shows
 * that a failed load leaves the earlier tree in place.
 */
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/XmlDocument.h"
#include "Platform/Zembla/tests/ZemblaTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zembla;

namespace
{
// Catches nothing: a literal that is not well formed raises out of the helper into the test.
Ref<XmlDocument> Load(const char* text)
{
    Ref<XmlDocument> document = New<XmlDocument>();
    document->LoadXml(String::FromUtf8(text));
    return document;
}

// The values of the first children of every element of that name, in order;
// "(null)" for a null value, "(no child)" for an element without children.
std::vector<std::string> Values(Ref<XmlDocument> document, const char* tag)
{
    std::vector<std::string> values;
    Ref<XmlNodeList> list = document->GetElementsByTagName(String::FromUtf8(tag));
    for (int32_t i = 0; i < list->get_Count(); ++i)
    {
        Ref<XmlNode> child = list->Item(i)->get_FirstChild();
        if (child.IsNull())
            values.push_back("(no child)");
        else
        {
            Ref<String> value = child->get_Value();
            values.push_back(value.IsNull() ? "(null)" : value->ToUtf8());
        }
    }
    return values;
}

// Class name and message of what LoadXml raises, or "nothing raised".
std::pair<std::string, std::string> LoadFailure(Ref<XmlDocument> document, const char* text)
{
    try
    {
        document->LoadXml(String::FromUtf8(text));
    }
    catch (const ManagedThrow& thrown)
    {
        Exception* exception = thrown.GetException();
        // Both texts are copied into std::string here, so the result does not depend on the
        // exception object afterwards.
        return {ClassFullName(exception->GetManagedClass()), exception->get_Message()->ToUtf8()};
    }
    return {"nothing raised", ""};
}
} // namespace

TEST(XmlDocument, ElementsByTagNameComeInDocumentOrderWithTheirFirstChildsValue)
{
    Ref<XmlDocument> document = Load("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                     "<r><s>one</s><g><s>two</s><s><![CDATA[<three>]]></s></g>"
                                     "<s>A &amp; B &#233;</s><s/><s><x>inner</x></s></r>");
    // The nested "two" and "<three>" come between their outer neighbours, since the walk goes into
    // g before moving on. Character 233 is C3 A9 in UTF-8. The last element's first child is the
    // element x, whose value is null, hence "(null)" and not "inner".
    EXPECT_EQ(Values(document, "s"),
              (std::vector<std::string>{"one", "two", "<three>", "A & B \xC3\xA9", "(no child)", "(null)"}));
    EXPECT_EQ(Values(document, "x"), std::vector<std::string>{"inner"});
    EXPECT_EQ(document->GetElementsByTagName(String::FromUtf8("missing"))->get_Count(), 0);
    // The star matches every element: r, g, x and six times s make 9.
    EXPECT_EQ(document->GetElementsByTagName(String::FromUtf8("*"))->get_Count(), 9);

    Ref<XmlNodeList> list = document->GetElementsByTagName(String::FromUtf8("s"));
    // An index outside the list gives null at both ends instead of raising.
    EXPECT_TRUE(list->Item(-1).IsNull());
    EXPECT_TRUE(list->Item(list->get_Count()).IsNull());
    EXPECT_EQ(list->Item(0)->get_Name()->ToUtf8(), "s");
    EXPECT_EQ(list->Item(0)->get_NodeType(), XmlNodeType::Element);
    EXPECT_TRUE(list->Item(0)->get_Value().IsNull());
    EXPECT_EQ(list->Item(0)->get_FirstChild()->get_NodeType(), XmlNodeType::Text);
    EXPECT_EQ(list->Item(0)->get_NextSibling()->get_Name()->ToUtf8(), "g");
    // The XML declaration is not kept as a node, so the root element is the first child.
    EXPECT_EQ(document->get_FirstChild()->get_Name()->ToUtf8(), "r");
    EXPECT_EQ(document->get_Name()->ToUtf8(), "#document");
}

TEST(XmlDocument, TextsThatAreNotWellFormedRaiseXmlExceptionAndKeepTheLoadedContent)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"<a/><b/>", "There is more than one root element. Line 1, position 5."},
        {"<r>x</r>tail", "Text is not allowed outside the root element. Line 1, position 9."},
        {"<r>x</r>\n  <![CDATA[c]]>", "Text is not allowed outside the root element. Line 2, position 3."},
        {"", "The root element is missing. Line 1, position 1."},
        {"  \n ", "The root element is missing. Line 2, position 2."},
        {"<r><a></b></r>", "Start-end tags mismatch. Line 1, position 9."},
        {"<r>", "Start-end tags mismatch. Line 1, position 3."},
        {"plain text", "Text is not allowed outside the root element. Line 1, position 1."},
    };
    Ref<XmlDocument> document = Load("<kept><v>1</v></kept>");
    for (const Case& c : cases)
    {
        EXPECT_EQ(LoadFailure(document, c.text),
                  std::make_pair(std::string("System.Xml.XmlException"), std::string(c.message)))
            << c.text;
        // Checked after each row, so a load that replaced the tree before its parse had succeeded
        // would show at the text that did it.
        EXPECT_EQ(Values(document, "v"), std::vector<std::string>{"1"}) << c.text;
    }
    // Comments and white space may follow the root. This load succeeds and replaces the kept
    // content, so it has to come after the loop.
    EXPECT_EQ(LoadFailure(document, "<r>x</r>\n<!-- trailing comment -->\n").first, "nothing raised");
}

TEST(XmlDocument, ANullTextOrTagRaisesArgumentNullException)
{
    Ref<XmlDocument> document = New<XmlDocument>();
    EXPECT_EQ(zembla::testing::RaisedClassName([&] { document->LoadXml(Ref<String>()); }),
              "System.ArgumentNullException");
    // A document without content answers with an empty list, not with null.
    EXPECT_EQ(document->GetElementsByTagName(String::FromUtf8("a"))->get_Count(), 0);
    EXPECT_EQ(zembla::testing::RaisedClassName([&] { document->GetElementsByTagName(Ref<String>()); }),
              "System.ArgumentNullException");
}

TEST(XmlDocument, NodesKeepTheirTreeAliveAfterTheDocumentLoadsAnotherText)
{
    Ref<XmlDocument> document = Load("<r><s>first</s></r>");
    // The list is a temporary, so this node is the only reference the test keeps into the first
    // tree.
    Ref<XmlNode> node = document->GetElementsByTagName(String::FromUtf8("s"))->Item(0);
    document->LoadXml(String::FromUtf8("<r><s>second</s></r>"));
    // Reads through the node to its child: the nodes below it must survive the second load too.
    EXPECT_EQ(node->get_FirstChild()->get_Value()->ToUtf8(), "first");
    EXPECT_EQ(Values(document, "s"), std::vector<std::string>{"second"});
}
