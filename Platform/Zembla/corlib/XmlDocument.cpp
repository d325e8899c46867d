/*
 * Parses XML text with pugixml, checks the top level, and flattens the tree into two managed
 * arrays that the node objects read. LoadXml runs these steps in order and installs the new table
 * last. From then on a node is just a table and an index: moving to a child or sibling looks up an
 * index in the record and wraps it in a new object. Tag searches scan the records and keep the
 * matching indices. Parse errors and top-level errors leave through one helper that turns a byte
 * offset into a line and position.
 */
#include "Platform/Zembla/corlib/XmlDocument.h"

#include "Platform/Zembla/ManagedThrow.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace zembla
{
namespace
{
// Each XmlException constructor stores this after the base constructor has run, so it stands
// whatever the base stored.
constexpr int32_t kXmlExceptionHResult = static_cast<int32_t>(0x80131940);

// Offsets of the words within one record. The first child of node 3 is word 3 * 5 + 3 = 18 of the
// records. TableBuilder::Add writes the words in this same order, so the two must change together.
enum RecordWord : int32_t
{
    kWordType = 0,
    kWordName = 1,
    kWordValue = 2,
    kWordFirstChild = 3,
    kWordNextSibling = 4,
};

// No range check: the index must lie in 0 to _nodeCount - 1. The pointer reaches into the table's
// array, so the table must stay alive while it is used.
const int32_t* RecordOf(const XmlNodeTable* table, int32_t index)
{
    return table->_records->Data() + static_cast<size_t>(index) * kXmlRecordWords;
}

// The offset must not be -1, the mark for no value; callers test for that first. The text ends at
// its own zero byte.
const char* TextAt(const XmlNodeTable* table, int32_t offset)
{
    return reinterpret_cast<const char*>(table->_texts->Data()) + offset;
}

// Turns the -1 that records use for "no such node" into a null reference. Each call makes a new
// object, so reaching the same node twice gives two wrappers; what identifies a node is its table
// and index.
Ref<XmlNode> Wrap(Ref<XmlNodeTable> table, int32_t index)
{
    if (index < 0)
        return Ref<XmlNode>();
    Ref<XmlNode> wrapper = New<XmlNode>();
    wrapper->_table = table;
    wrapper->_index = index;
    return wrapper;
}

// Copies the parsed tree into a table, nodes in document order.
class TableBuilder
{
public:
    Ref<XmlNodeTable> Build(const pugi::xml_document& document)
    {
        // The document itself goes in first and so gets index 0, which LoadXml relies on. The -1
        // says that it has no previous sibling.
        Add(document, -1);
        Ref<XmlNodeTable> table = New<XmlNodeTable>();
        const int32_t nodeCount = static_cast<int32_t>(m_Records.size() / kXmlRecordWords);
        table->_records = Array<int32_t>::New(static_cast<int32_t>(m_Records.size()));
        std::copy(m_Records.begin(), m_Records.end(), table->_records->Data());
        table->_texts = Array<uint8_t>::New(static_cast<int32_t>(m_Texts.size()));
        std::copy(m_Texts.begin(), m_Texts.end(), table->_texts->Data());
        table->_nodeCount = nodeCount;
        return table;
    }

private:
    // Appends the text with its terminating zero and returns where it starts: "ab" added at offset
    // 0 takes three bytes, so the next text starts at 3. Equal texts are stored again each time.
    int32_t AddText(const char* text)
    {
        const int32_t offset = static_cast<int32_t>(m_Texts.size());
        m_Texts.insert(m_Texts.end(), text, text + std::strlen(text) + 1);
        return offset;
    }

    // Adds the node and its subtree; returns the node's index.
    int32_t Add(pugi::xml_node node, int32_t previousSibling)
    {
        // The record is appended before the children are visited, so a parent's index is lower
        // than those of its subtree and index order is document order. For <a><b/><c/></a> the
        // document is 0, a is 1, b is 2 and c is 3; a's first child becomes 2 and b's next sibling
        // 3. The recursion goes one call deeper for each level of nesting.
        const int32_t index = static_cast<int32_t>(m_Records.size() / kXmlRecordWords);
        // Kinds without a value keep -1, which get_Value reports as null; an empty comment gets an
        // offset to an empty text instead.
        const bool hasValue = node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata ||
                              node.type() == pugi::node_comment || node.type() == pugi::node_pi;
        const int32_t name = AddText(node.name());
        const int32_t value = hasValue ? AddText(node.value()) : -1;
        m_Records.insert(m_Records.end(), {static_cast<int32_t>(node.type()), name, value, -1, -1});
        // A node's sibling link is filled in only now, when the next sibling has its index.
        // Records are reached by index, not by a kept pointer, because each insertion may move the
        // vector's storage.
        if (previousSibling >= 0)
            m_Records[static_cast<size_t>(previousSibling) * kXmlRecordWords + kWordNextSibling] = index;
        int32_t previous = -1;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        {
            const int32_t childIndex = Add(child, previous);
            if (previous < 0)
                m_Records[static_cast<size_t>(index) * kXmlRecordWords + kWordFirstChild] = childIndex;
            previous = childIndex;
        }
        return index;
    }

    // Collected in vectors first, since the sizes of the managed arrays are known only after the
    // whole walk.
    std::vector<int32_t> m_Records;
    std::vector<char> m_Texts;
};

// Line and position (both 1-based, the position in characters) of a byte
// offset into the UTF-8 text.
void LineAndPosition(std::string_view text, ptrdiff_t offset, int32_t& line, int32_t& position)
{
    line = 1;
    position = 1;
    // A negative offset counts as the start and one past the end as the end, so the loop stays
    // within the text.
    const size_t end = offset < 0 ? 0 : std::min(static_cast<size_t>(offset), text.size());
    for (size_t i = 0; i < end; ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n')
            ++line, position = 1;
        else if ((byte & 0xC0) != 0x80)
            ++position;
    }
}

// The offset counts bytes of the UTF-8 text, so the text must be the very one that was parsed.
[[noreturn]] void RaiseXmlException(const char* reason, std::string_view text, ptrdiff_t offset)
{
    int32_t line = 0;
    int32_t position = 0;
    LineAndPosition(text, offset, line, position);
    Raise(New<XmlException>(String::FromUtf8(reason), line, position));
}

// The start of the node's markup: the parser's offset of an element points
// at its name, just after the '<', that of a CDATA section at its content.
ptrdiff_t MarkupOffset(pugi::xml_node node)
{
    constexpr ptrdiff_t kCdataOpening = 9; // "<![CDATA["
    const ptrdiff_t offset = node.offset_debug();
    // The guards keep the result from going below zero when the parser gives no usable offset. In
    // "<a/><b/>" the name b is at 5, so 4 is returned, which is reported as position 5.
    if (node.type() == pugi::node_element && offset >= 1)
        return offset - 1;
    if (node.type() == pugi::node_cdata && offset >= kCdataOpening)
        return offset - kCdataOpening;
    return offset;
}

// The four characters are the ones XML 1.0 counts as white space. An empty text passes.
bool IsWhiteSpace(const char* text)
{
    for (; *text != '\0'; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n')
            return false;
    return true;
}

// What the native parser lets through at the top level (it reads the text as
// a fragment) and XML 1.0 refuses: no root, a second root, or text.
void CheckTopLevel(const pugi::xml_document& document, std::string_view text)
{
    // An empty handle tests false, which serves as "no root seen yet" in the loop and after it.
    pugi::xml_node root;
    for (pugi::xml_node child = document.first_child(); child; child = child.next_sibling())
    {
        switch (child.type())
        {
        case pugi::node_element:
            if (root)
                RaiseXmlException("There is more than one root element.", text, MarkupOffset(child));
            root = child;
            break;
        case pugi::node_pcdata:
        case pugi::node_cdata:
            // A CDATA section is refused even when it holds only white space; plain text is
            // refused only when it holds something else.
            if (child.type() == pugi::node_cdata || !IsWhiteSpace(child.value()))
                RaiseXmlException("Text is not allowed outside the root element.", text, MarkupOffset(child));
            break;
        default:
            break;
        }
    }
    if (!root)
        RaiseXmlException("The root element is missing.", text, static_cast<ptrdiff_t>(text.size()));
}
} // namespace

void XmlException::Ctor()
{
    SystemException::Ctor();
    _HResult = kXmlExceptionHResult;
}

void XmlException::Ctor(Ref<String> message)
{
    SystemException::Ctor(message);
    _HResult = kXmlExceptionHResult;
}

void XmlException::Ctor(Ref<String> message, int32_t lineNumber, int32_t linePosition)
{
    std::string text = message.IsNull() ? std::string() : message->ToUtf8();
    // A line of zero or less leaves the suffix off, yet both numbers are still stored below. A
    // null message counts as empty, so only the suffix remains.
    if (lineNumber > 0)
        text += " Line " + std::to_string(lineNumber) + ", position " + std::to_string(linePosition) + ".";
    SystemException::Ctor(String::FromUtf8(text));
    _HResult = kXmlExceptionHResult;
    _lineNumber = lineNumber;
    _linePosition = linePosition;
}

Ref<XmlNode> XmlNode::get_FirstChild()
{
    // Before a load there is no table and _index is not looked at. The new node shares this node's
    // table.
    return _table.IsNull() ? Ref<XmlNode>() : Wrap(_table, RecordOf(_table.Get(), _index)[kWordFirstChild]);
}

Ref<XmlNode> XmlNode::get_NextSibling()
{
    return _table.IsNull() ? Ref<XmlNode>() : Wrap(_table, RecordOf(_table.Get(), _index)[kWordNextSibling]);
}

Ref<String> XmlNode::get_Value()
{
    if (_table.IsNull())
        return Ref<String>();
    const int32_t value = RecordOf(_table.Get(), _index)[kWordValue];
    return value < 0 ? Ref<String>() : String::FromUtf8(TextAt(_table.Get(), value));
}

// Only elements and processing instructions use the name in the record; the other named kinds have
// fixed names, and the rest, like a node without a table, give an empty string.
Ref<String> XmlNode::get_Name()
{
    if (_table.IsNull())
        return String::Empty();
    const int32_t* record = RecordOf(_table.Get(), _index);
    switch (record[kWordType])
    {
    case pugi::node_element:
    case pugi::node_pi:
        return String::FromUtf8(TextAt(_table.Get(), record[kWordName]));
    case pugi::node_pcdata:
        return String::FromUtf8("#text");
    case pugi::node_cdata:
        return String::FromUtf8("#cdata-section");
    case pugi::node_comment:
        return String::FromUtf8("#comment");
    case pugi::node_document:
        return String::FromUtf8("#document");
    default:
        return String::Empty();
    }
}

// Records hold the native parser's type numbers, which differ from those of XmlNodeType, so each
// kind is mapped by name rather than cast.
XmlNodeType XmlNode::get_NodeType()
{
    if (_table.IsNull())
        return XmlNodeType::None;
    switch (RecordOf(_table.Get(), _index)[kWordType])
    {
    case pugi::node_element:
        return XmlNodeType::Element;
    case pugi::node_pcdata:
        return XmlNodeType::Text;
    case pugi::node_cdata:
        return XmlNodeType::CDATA;
    case pugi::node_comment:
        return XmlNodeType::Comment;
    case pugi::node_pi:
        return XmlNodeType::ProcessingInstruction;
    case pugi::node_declaration:
        return XmlNodeType::XmlDeclaration;
    case pugi::node_doctype:
        return XmlNodeType::DocumentType;
    case pugi::node_document:
        return XmlNodeType::Document;
    default:
        return XmlNodeType::None;
    }
}

int32_t XmlNodeList::get_Count()
{
    return _count;
}

// The range check comes before _indices is touched, since the list made for an unloaded document
// has no index array. Asking twice for one index gives two node objects.
Ref<XmlNode> XmlNodeList::Item(int32_t index)
{
    if (index < 0 || index >= _count)
        return Ref<XmlNode>();
    return Wrap(_table, _indices->Data()[index]);
}

void XmlDocument::LoadXml(Ref<String> xml)
{
    if (xml.IsNull())
        RaiseArgumentNullException("xml");
    const std::string text = xml->ToUtf8();
    Ref<XmlNodeTable> table;
    {
        // The native tree lives only in this block; by its end all that is needed has been copied.
        // A failure raises from inside it, before _table is assigned.
        pugi::xml_document document;
        // As a fragment, so that text and further elements at the top level
        // stay in the tree for the check below instead of being dropped.
        const pugi::xml_parse_result result = document.load_buffer(
            text.data(), text.size(), pugi::parse_default | pugi::parse_fragment, pugi::encoding_utf8);
        if (!result)
            RaiseXmlException((std::string(result.description()) + ".").c_str(), text, result.offset);
        CheckTopLevel(document, text);
        table = TableBuilder().Build(document);
    }
    // The old table is replaced, not changed: nodes and lists handed out earlier hold their own
    // reference and go on reading the tree they came from.
    _table = table;
    _index = 0;
}

// One pass over all records, which yields document order without walking the links. Names are
// compared whole and byte by byte, so "a" matches neither "A" nor "x:a". The result is fixed at
// the time of the call; a later LoadXml does not alter it.
Ref<XmlNodeList> XmlDocument::GetElementsByTagName(Ref<String> name)
{
    if (name.IsNull())
        RaiseArgumentNullException("name");
    Ref<XmlNodeList> list = New<XmlNodeList>();
    // Nothing loaded gives an empty list rather than an error.
    if (_table.IsNull())
        return list;
    const std::string wanted = name->ToUtf8();
    const bool every = wanted == "*";
    std::vector<int32_t> found;
    const XmlNodeTable* table = _table.Get();
    for (int32_t i = 0; i < table->_nodeCount; ++i)
    {
        const int32_t* record = RecordOf(table, i);
        if (record[kWordType] == pugi::node_element && (every || wanted == TextAt(table, record[kWordName])))
            found.push_back(i);
    }
    const int32_t count = static_cast<int32_t>(found.size());
    Ref<Array<int32_t>> indices = Array<int32_t>::New(count);
    std::copy(found.begin(), found.end(), indices->Data());
    list->_table = _table;
    list->_indices = indices;
    list->_count = count;
    return list;
}

// Answers without a table, so the name is the same before a load, when the base method would
// return an empty string.
Ref<String> XmlDocument::get_Name()
{
    return String::FromUtf8("#document");
}

void ZemblaDescribe(ClassBuilder<XmlException>& c)
{
    c.Name("System.Xml", "XmlException")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrSerializable);
    ZEMBLA_FIELD(c, XmlException, _lineNumber, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, XmlException, _linePosition, kFieldAttrPrivate);
    c.Method<&XmlException::get_LineNumber>("get_LineNumber", kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&XmlException::get_LinePosition>("get_LinePosition", kMethodAttrPublic | kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(XmlException);

// A member holding a reference must be listed here: where ZEMBLA_CHECK_FIELDS is defined,
// describing a class with an unlisted one stops the program.
void ZemblaDescribe(ClassBuilder<XmlNodeTable>& c)
{
    c.Name("System.Xml", "XmlNodeTable")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrNotPublic | kTypeAttrSealed);
    ZEMBLA_FIELD(c, XmlNodeTable, _records, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, XmlNodeTable, _texts, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, XmlNodeTable, _nodeCount, kFieldAttrPrivate);
}
ZEMBLA_REGISTER(XmlNodeTable);

ZEMBLA_ENUM(XmlNodeType)
{
    c.Name("System.Xml", "XmlNodeType").Image(kCorlibAssemblyName).Flags(kTypeAttrPublic);
}
ZEMBLA_REGISTER(XmlNodeType);

void ZemblaDescribe(ClassBuilder<XmlNode>& c)
{
    c.Name("System.Xml", "XmlNode").Image(kCorlibAssemblyName).Flags(kTypeAttrPublic);
    ZEMBLA_FIELD(c, XmlNode, _table, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, XmlNode, _index, kFieldAttrPrivate);
    c.Method<&XmlNode::get_FirstChild>("get_FirstChild",
                                       kMethodAttrPublic | kMethodAttrVirtual | kMethodAttrSpecialName);
    c.Method<&XmlNode::get_NextSibling>("get_NextSibling",
                                        kMethodAttrPublic | kMethodAttrVirtual | kMethodAttrSpecialName);
    c.Method<&XmlNode::get_Value>("get_Value",
                                  kMethodAttrPublic | kMethodAttrVirtual | kMethodAttrSpecialName);
    c.Method<&XmlNode::get_Name>("get_Name", kMethodAttrPublic | kMethodAttrVirtual | kMethodAttrSpecialName);
    c.Method<&XmlNode::get_NodeType>("get_NodeType",
                                     kMethodAttrPublic | kMethodAttrVirtual | kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(XmlNode);

void ZemblaDescribe(ClassBuilder<XmlNodeList>& c)
{
    c.Name("System.Xml", "XmlNodeList").Image(kCorlibAssemblyName).Flags(kTypeAttrPublic);
    ZEMBLA_FIELD(c, XmlNodeList, _table, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, XmlNodeList, _indices, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, XmlNodeList, _count, kFieldAttrPrivate);
    c.Method<&XmlNodeList::get_Count>("get_Count", kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&XmlNodeList::Item>("Item", kMethodAttrPublic);
    c.Method<&XmlNodeList::get_ItemOf>("get_ItemOf", kMethodAttrPublic | kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(XmlNodeList);

// No fields are listed because the document adds none; its table and index are those of XmlNode.
void ZemblaDescribe(ClassBuilder<XmlDocument>& c)
{
    c.Name("System.Xml", "XmlDocument").Image(kCorlibAssemblyName).Flags(kTypeAttrPublic);
    c.Method<&XmlDocument::LoadXml>("LoadXml", kMethodAttrPublic | kMethodAttrVirtual);
    c.Method<&XmlDocument::GetElementsByTagName>("GetElementsByTagName",
                                                 kMethodAttrPublic | kMethodAttrVirtual);
}
ZEMBLA_REGISTER(XmlDocument);
} // namespace zembla
