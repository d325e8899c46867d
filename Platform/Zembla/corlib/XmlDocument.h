#pragma once

// System.Xml's document, as far as the scripts read replies with it: a
// document loaded from a text, its elements by tag name in document order,
// and each node's first child and value. A thin layer over a native parser:
// the parsed tree is copied into one managed table (node records in document
// order and their texts), so the collector owns it all; node objects are made
// on demand and keep their table alive.
//
// Loading follows XML 1.0 on what the native parser lets through: exactly one
// root element, and no text beside it at the top level. A text that is not
// well-formed raises XmlException with the reason, its line and position.
// Main thread only (as the scripts that use it).

#include "Platform/Zembla/corlib/Exception.h"

namespace zembla
{
class XmlException : public SystemException
{
    ZEMBLA_CLASS(XmlException, SystemException)
public:
    void Ctor();
    void Ctor(Ref<String> message);
    // The message followed by " Line <line>, position <position>.", both 1-based.
    void Ctor(Ref<String> message, int32_t lineNumber, int32_t linePosition);
    int32_t get_LineNumber() { return _lineNumber; }
    int32_t get_LinePosition() { return _linePosition; }

    int32_t _lineNumber;
    int32_t _linePosition;
};

// One loaded tree: kXmlRecordWords words per node, the nodes in document
// order (the document node first), and the zero-terminated UTF-8 texts that
// the records point into.
constexpr int32_t kXmlRecordWords = 5;
class XmlNodeTable final : public Object
{
    ZEMBLA_CLASS(XmlNodeTable, Object)
public:
    // Record words: node type, name offset, value offset (-1 for none), first
    // child index and next sibling index (-1 for none).
    Ref<Array<int32_t>> _records;
    Ref<Array<uint8_t>> _texts;
    int32_t _nodeCount;
};

enum class XmlNodeType : int32_t
{
    None = 0,
    Element = 1,
    Text = 3,
    CDATA = 4,
    ProcessingInstruction = 7,
    Comment = 8,
    Document = 9,
    DocumentType = 10,
    XmlDeclaration = 17,
};
ZEMBLA_ENUM(XmlNodeType);

class XmlNode : public Object
{
    ZEMBLA_CLASS(XmlNode, Object)
public:
    // Null when the node has no children.
    virtual Ref<XmlNode> get_FirstChild();
    virtual Ref<XmlNode> get_NextSibling();
    // The text of text, CDATA, comment and processing-instruction nodes;
    // null for elements and documents.
    virtual Ref<String> get_Value();
    // The qualified tag name of an element; "#text", "#cdata-section",
    // "#comment", "#document" for the others.
    virtual Ref<String> get_Name();
    virtual XmlNodeType get_NodeType();

    // Null before a load.
    Ref<XmlNodeTable> _table;
    int32_t _index;
};

// The nodes are made when they are asked for.
class XmlNodeList final : public Object
{
    ZEMBLA_CLASS(XmlNodeList, Object)
public:
    int32_t get_Count();
    // Null outside 0 to Count - 1.
    Ref<XmlNode> Item(int32_t index);
    Ref<XmlNode> get_ItemOf(int32_t index) { return Item(index); }

    Ref<XmlNodeTable> _table;
    // Node indices into the table, in document order.
    Ref<Array<int32_t>> _indices;
    int32_t _count;
};

class XmlDocument final : public XmlNode
{
    ZEMBLA_CLASS(XmlDocument, XmlNode)
public:
    // Replaces the document's content with the parsed text. A null text
    // raises ArgumentNullException; a text that is not well-formed raises
    // XmlException and leaves the previous content in place.
    void LoadXml(Ref<String> xml);
    // Every element named so, in document order ("*" names every element).
    Ref<XmlNodeList> GetElementsByTagName(Ref<String> name);

    Ref<String> get_Name() override;
    XmlNodeType get_NodeType() override { return XmlNodeType::Document; }
};
} // namespace zembla
