/*
 * Stores a type tree as a flat array of nodes in depth-first order, where nesting is expressed
 * only by each node's depth, and builds, reads, navigates and compares such trees. A cursor is a
 * tree and an index, and finds relatives by scanning depths. Names are offsets, either into the
 * shared common-string block, marked by a bit, or into the tree's own buffer of NUL-terminated
 * texts. Read fills the same arrays from a flat blob or from the recursive legacy form. Byte
 * offsets sit in a separate table reached through a node's m_Index.
 */
#include "Runtime/Serialize/TypeTree/TypeTree.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Objects/BaseClasses/SharedNameString.h"

namespace
{
// Bounds for ReadLegacyNode, whose child counts come from the stream and whose nesting uses the
// call stack. Depths 0 to 49 are accepted, which also fit the one-byte m_Depth.
constexpr uint32_t kMaxLegacyChildren = 5000;
constexpr int kMaxLegacyDepth = 50;
const char* const kInvalidHeader = "Fatal error while reading file. Header is invalid!";

TypeTreeNode DefaultNode(uint8_t depth)
{
    TypeTreeNode node;
    node.m_Version = 1;
    node.m_Depth = depth;
    node.m_IsArray = 0;
    node.m_TypeStrOffset = 0;
    node.m_NameStrOffset = 0;
    node.m_ByteSize = -1;
    node.m_Index = -1;
    node.m_MetaFlag = 0;
    return node;
}

// Copies through memcpy because the address may be unaligned, then swaps mirrored bytes: 01 02 03
// 04 becomes 04 03 02 01. The caller checks that enough bytes remain.
template <class T> T ReadRaw(const uint8_t* at, bool swap)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    if (swap)
    {
        uint8_t* bytes = reinterpret_cast<uint8_t*>(&value);
        for (size_t i = 0; i < sizeof(T) / 2; ++i)
        {
            uint8_t keep = bytes[i];
            bytes[i] = bytes[sizeof(T) - 1 - i];
            bytes[sizeof(T) - 1 - i] = keep;
        }
    }
    return value;
}
} // namespace

// The engine's common-string block begins with the file format's 99 names;
// names the block holds beyond them are not addressable from type trees.
const char* GetCommonStringBuffer()
{
    // Common offsets count from the address of this first name; the static keeps the look-up to
    // one.
    static const char* const buffer = FindCommonString("AABB");
    return buffer;
}

const char* FindTypeTreeCommonString(const char* name)
{
    const char* found = FindCommonString(name);
    const char* buffer = GetCommonStringBuffer();
    // A name outside the addressable part counts as not common, so interning puts it in the tree's
    // own buffer.
    if (found == nullptr || found < buffer || found >= buffer + kCommonStringBufferSize - 1)
        return nullptr;
    return found;
}

// Inside the common block equal names share one address, so comparing pointers is enough; if
// either name lies elsewhere, the texts are compared. Neither may be null.
bool TypeTreeNamesEqual(const char* a, const char* b)
{
    const char* buffer = GetCommonStringBuffer();
    bool aCommon = a >= buffer && a < buffer + kCommonStringBufferSize;
    bool bCommon = b >= buffer && b < buffer + kCommonStringBufferSize;
    if (aCommon && bCommon)
        return a == b;
    return std::strcmp(a, b) == 0;
}

// ---- cursor ----

const TypeTreeNode& TypeTreeCursor::GetNode() const
{
    return m_Tree->GetNode(m_Index);
}

TypeTreeCursor TypeTreeCursor::FirstChild() const
{
    if (m_Tree == nullptr || m_Index + 1 >= m_Tree->GetNodeCount())
        return TypeTreeCursor();
    if (m_Tree->GetNode(m_Index + 1).m_Depth != GetNode().m_Depth + 1)
        return TypeTreeCursor();
    return TypeTreeCursor(m_Tree, m_Index + 1);
}

// Skips deeper nodes and stops at a shallower one. With depths 0 1 2 2 1, index 1 leads to index
// 4, while index 3 has no next sibling.
TypeTreeCursor TypeTreeCursor::NextSibling() const
{
    if (m_Tree == nullptr)
        return TypeTreeCursor();
    const uint8_t depth = GetNode().m_Depth;
    for (size_t i = m_Index + 1; i < m_Tree->GetNodeCount(); ++i)
    {
        uint8_t other = m_Tree->GetNode(i).m_Depth;
        if (other == depth)
            return TypeTreeCursor(m_Tree, i);
        if (other < depth)
            break;
    }
    return TypeTreeCursor();
}

TypeTreeCursor TypeTreeCursor::Parent() const
{
    if (m_Tree == nullptr)
        return TypeTreeCursor();
    const uint8_t depth = GetNode().m_Depth;
    // Tests i before decrementing it, so the scan covers index 0 without wrapping. The root finds
    // no match and yields an invalid cursor, which EndTransfer relies on to detect the end.
    for (size_t i = m_Index; i-- > 0;)
    {
        uint8_t other = m_Tree->GetNode(i).m_Depth;
        if (other + 1 == depth)
            return TypeTreeCursor(m_Tree, i);
        if (other < depth)
            break;
    }
    return TypeTreeCursor();
}

TypeTreeCursor TypeTreeCursor::LastChild() const
{
    TypeTreeCursor child = FirstChild();
    if (!child.IsValid())
        return child;
    for (TypeTreeCursor next = child.NextSibling(); next.IsValid(); next = next.NextSibling())
        child = next;
    return child;
}

size_t TypeTreeCursor::ChildCount() const
{
    size_t count = 0;
    for (TypeTreeCursor child = FirstChild(); child.IsValid(); child = child.NextSibling())
        ++count;
    return count;
}

// Needs a valid cursor. A name from the tree's own buffer may move when another name is interned,
// so the pointer is for short use.
const char* TypeTreeCursor::Name() const
{
    return m_Tree->GetString(GetNode().m_NameStrOffset);
}

const char* TypeTreeCursor::Type() const
{
    return m_Tree->GetString(GetNode().m_TypeStrOffset);
}

// The table reaches only as far as the highest index recorded, so a missing entry reads as -1.
// Script offsets have the top bit set and are negative too; only -1 itself means no offset.
int32_t TypeTreeCursor::ByteOffset() const
{
    int32_t index = GetNode().m_Index;
    const dynamic_array<int32_t>& offsets = m_Tree->GetByteOffsets();
    if (index < 0 || static_cast<size_t>(index) >= offsets.size())
        return -1;
    return offsets[static_cast<size_t>(index)];
}

// ---- tree ----

TypeTree::TypeTree(MemoryLabel label) : m_Nodes(label), m_StringBuffer(label), m_ByteOffsets(label)
{
    // As after Clear, index 0 exists from the start, ready to be filled in as the root.
    m_Nodes.push_back(DefaultNode(0));
}

void TypeTree::Clear()
{
    m_Nodes.clear();
    m_StringBuffer.clear();
    m_ByteOffsets.clear();
    m_Nodes.push_back(DefaultNode(0));
}

// Appends at the end of the array, so the parent must be the last node or one of its ancestors.
// With depths 0 1 1, a child added to index 1 would land after index 2 and become that node's
// child. References to nodes may not survive the append.
TypeTreeCursor TypeTree::AddChildNode(const TypeTreeCursor& parent)
{
    uint8_t depth = static_cast<uint8_t>(m_Nodes[parent.GetIndex()].m_Depth + 1);
    m_Nodes.push_back(DefaultNode(depth));
    return TypeTreeCursor(this, m_Nodes.size() - 1);
}

void TypeTree::SetTypeName(const TypeTreeCursor& node, const char* name)
{
    m_Nodes[node.GetIndex()].m_TypeStrOffset = InternString(name);
}

void TypeTree::SetFieldName(const TypeTreeCursor& node, const char* name)
{
    m_Nodes[node.GetIndex()].m_NameStrOffset = InternString(name);
}

void TypeTree::SetByteOffset(const TypeTreeCursor& node, int32_t offset)
{
    int32_t index = m_Nodes[node.GetIndex()].m_Index;
    if (index < 0)
        return;
    // Fills gaps with -1: a first offset for index 3 grows an empty table to four entries and sets
    // the last.
    while (m_ByteOffsets.size() <= static_cast<size_t>(index))
        m_ByteOffsets.push_back(-1);
    m_ByteOffsets[static_cast<size_t>(index)] = offset;
}

int32_t TypeTree::InternString(const char* name)
{
    const char* common = FindTypeTreeCommonString(name);
    if (common != nullptr)
        return static_cast<int32_t>(static_cast<uint32_t>(common - GetCommonStringBuffer()) |
                                    kCommonStringOffsetBit);
    // Walks from NUL to NUL to reuse an existing text. In a buffer holding "foo" and "bar", "bar"
    // is found at 4 and a new name goes to 8.
    size_t position = 0;
    while (position < m_StringBuffer.size())
    {
        const char* text = m_StringBuffer.data() + position;
        size_t length = std::strlen(text);
        if (std::strcmp(text, name) == 0)
            return static_cast<int32_t>(position);
        position += length + 1;
    }
    int32_t offset = static_cast<int32_t>(m_StringBuffer.size());
    size_t length = std::strlen(name);
    for (size_t i = 0; i <= length; ++i)
        m_StringBuffer.push_back(name[i]);
    return offset;
}

// Offsets from a blob are not checked when it is read; one outside its buffer yields an empty name
// here.
const char* TypeTree::GetString(int32_t offset) const
{
    uint32_t value = static_cast<uint32_t>(offset);
    if ((value & kCommonStringOffsetBit) != 0)
    {
        value &= ~kCommonStringOffsetBit;
        // The last byte is the buffer's closing NUL: an empty name.
        if (value >= kCommonStringBufferSize)
            return "";
        return GetCommonStringBuffer() + value;
    }
    // The own buffer always ends with a NUL (Read makes sure of it).
    if (value >= m_StringBuffer.size())
        return "";
    return m_StringBuffer.data() + value;
}

void TypeTree::AssignBlob(const TypeTreeNode* nodes, size_t nodeCount, const char* strings, size_t stringSize)
{
    m_Nodes.resize_uninitialized(nodeCount);
    if (nodeCount != 0)
        std::memcpy(m_Nodes.data(), nodes, nodeCount * sizeof(TypeTreeNode));
    m_StringBuffer.resize_uninitialized(stringSize);
    if (stringSize != 0)
        std::memcpy(m_StringBuffer.data(), strings, stringSize);
    // Every own-buffer offset must find a NUL before the buffer ends.
    if (stringSize != 0 && m_StringBuffer[stringSize - 1] != '\0')
        m_StringBuffer.push_back('\0');
    // Recorded offsets belonged to the replaced nodes; without them ByteOffset returns -1.
    m_ByteOffsets.clear();
}

bool TypeTree::Read(const uint8_t** cursor, const uint8_t* end, int version, bool swap)
{
    // Not a plain threshold: version 10 uses the blob, but version 11 goes to the legacy reader.
    if (version == 10 || version >= 12)
        return ReadNodeBlob(cursor, end, swap);
    return ReadNodeLegacy(cursor, end, version, swap);
}

bool TypeTree::ReadNodeBlob(const uint8_t** cursor, const uint8_t* end, bool swap)
{
    const uint8_t* at = *cursor;
    if (end - at < 8)
        return false;
    uint32_t nodeCount = ReadRaw<uint32_t>(at, swap);
    uint32_t stringSize = ReadRaw<uint32_t>(at + 4, swap);
    // Summed in 64 bits, since a large node count could wrap a 32-bit total and pass the check. On
    // failure the tree and the cursor stay unchanged.
    uint64_t needed = 8 + static_cast<uint64_t>(nodeCount) * sizeof(TypeTreeNode) + stringSize;
    if (needed > static_cast<uint64_t>(end - at))
        return false;
    // The total still includes these 8 header bytes, hence the subtraction when the cursor is
    // advanced.
    at += 8;
    AssignBlob(reinterpret_cast<const TypeTreeNode*>(at), nodeCount,
               reinterpret_cast<const char*>(at) + nodeCount * sizeof(TypeTreeNode), stringSize);
    if (swap)
    {
        // The depth and array flag are single bytes and need no swap.
        for (TypeTreeNode& node : m_Nodes)
        {
            node.m_Version = __builtin_bswap16(node.m_Version);
            node.m_TypeStrOffset =
                static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(node.m_TypeStrOffset)));
            node.m_NameStrOffset =
                static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(node.m_NameStrOffset)));
            node.m_ByteSize = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(node.m_ByteSize)));
            node.m_Index = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(node.m_Index)));
            node.m_MetaFlag = __builtin_bswap32(node.m_MetaFlag);
        }
    }
    *cursor = at + needed - 8;
    return true;
}

// The names of the own buffer met during one legacy read, by their text in
// the metadata (which outlives the read), so each is interned in one look-up.
struct TypeTree::LegacyNameIndex
{
    // The keys do not point into m_StringBuffer, because its storage may move as names are
    // appended.
    std::unordered_map<std::string_view, int32_t> offsets;
};

// Gives the offsets InternString would, without its linear walk. The index knows every own name
// because ReadNodeLegacy starts from a cleared buffer.
int32_t TypeTree::InternLegacyName(const char* name, LegacyNameIndex& names)
{
    const char* common = FindTypeTreeCommonString(name);
    if (common != nullptr)
        return static_cast<int32_t>(static_cast<uint32_t>(common - GetCommonStringBuffer()) |
                                    kCommonStringOffsetBit);
    std::string_view text(name);
    auto found = names.offsets.find(text);
    if (found != names.offsets.end())
        return found->second;
    int32_t offset = static_cast<int32_t>(m_StringBuffer.size());
    for (size_t i = 0; i <= text.size(); ++i)
        m_StringBuffer.push_back(name[i]);
    names.offsets.emplace(text, offset);
    return offset;
}

bool TypeTree::ReadNodeLegacy(const uint8_t** cursor, const uint8_t* end, int version, bool swap)
{
    Clear();
    LegacyNameIndex names;
    return ReadLegacyNode(cursor, end, version, swap, 0, 0, names);
}

// The nesting depth is counted per read, so that legacy trees can be read on
// several threads at once.
bool TypeTree::ReadLegacyNode(const uint8_t** cursor, const uint8_t* end, int version, bool swap,
                              size_t nodeIndex, int depth, LegacyNameIndex& nameIndex)
{
    // Names run to their NUL; a name that has none before the end of the
    // metadata makes the tree invalid.
    const char* names[2];
    // The type name comes first, then the field name; the cursor ends just past each NUL.
    for (const char*& name : names)
    {
        const uint8_t* terminator =
            static_cast<const uint8_t*>(std::memchr(*cursor, 0, static_cast<size_t>(end - *cursor)));
        if (terminator == nullptr)
            return false;
        name = reinterpret_cast<const char*>(*cursor);
        *cursor = terminator + 1;
    }
    const char* typeName = names[0];
    // Brings these spellings to the ones used here, such as the "int" of an array's count, so that
    // Equals can match the types.
    if (std::strcmp(typeName, "SInt32") == 0)
        typeName = "int";
    else if (std::strcmp(typeName, "UInt32") == 0)
        typeName = "unsigned int";
    int32_t typeOffset = InternLegacyName(typeName, nameIndex);
    int32_t nameOffset = InternLegacyName(names[1], nameIndex);

    // Version 3 stores size, array flag, version and child count, 16 bytes in all. The others add
    // index and meta flags for 24 bytes, and version 2 has one more value after the size, skipped
    // below, for 28.
    const int valueCount = version == 3 ? 4 : version == 2 ? 7 : 6;
    if (end - *cursor < valueCount * 4)
        return false;
    int32_t values[7];
    for (int i = 0; i < valueCount; ++i)
        values[i] = ReadRaw<int32_t>(*cursor + i * 4, swap);
    *cursor += valueCount * 4;

    // Valid only until AddChildNode below, which may move the nodes; the child count is therefore
    // kept in a local.
    TypeTreeNode& node = m_Nodes[nodeIndex];
    node.m_TypeStrOffset = typeOffset;
    node.m_NameStrOffset = nameOffset;
    node.m_ByteSize = values[0];
    uint32_t childCount;
    if (version == 3)
    {
        node.m_IsArray = static_cast<uint8_t>(values[1]);
        node.m_Version = static_cast<uint16_t>(values[2]);
        node.m_Index = -1;
        node.m_MetaFlag = 0;
        childCount = static_cast<uint32_t>(values[3]);
    }
    else
    {
        const int32_t* rest = version == 2 ? values + 2 : values + 1;
        node.m_Index = rest[0];
        node.m_IsArray = static_cast<uint8_t>(rest[1]);
        node.m_Version = static_cast<uint16_t>(rest[2]);
        node.m_MetaFlag = static_cast<uint32_t>(rest[3]);
        childCount = static_cast<uint32_t>(rest[4]);
    }

    // Rejects a parent whose children would be too deep: a node at depth 48 may have children, one
    // at 49 may not.
    if (childCount > kMaxLegacyChildren || depth + (childCount != 0 ? 1 : 0) >= kMaxLegacyDepth)
    {
        ErrorString(kInvalidHeader);
        return false;
    }
    // Each child's whole subtree is read before the next child is appended, which keeps the
    // depth-first order. A failure leaves the tree partly filled and the cursor advanced.
    for (uint32_t i = 0; i < childCount; ++i)
    {
        size_t child = AddChildNode(TypeTreeCursor(this, nodeIndex)).GetIndex();
        if (!ReadLegacyNode(cursor, end, version, swap, child, depth + 1, nameIndex))
            return false;
    }
    return true;
}

// Compares what decides the stored layout: sizes, versions, the alignment bit, names and types,
// then the children in order. Indices, array flags and other meta flags may differ.
bool TypeTree::Equals(const TypeTreeCursor& a, const TypeTreeCursor& b)
{
    const TypeTreeNode& left = a.GetNode();
    const TypeTreeNode& right = b.GetNode();
    if (left.m_ByteSize != right.m_ByteSize || left.m_Version != right.m_Version ||
        (left.m_MetaFlag & kAlignBytesFlag) != (right.m_MetaFlag & kAlignBytesFlag))
        return false;
    if (!TypeTreeNamesEqual(a.Name(), b.Name()) || !TypeTreeNamesEqual(a.Type(), b.Type()))
        return false;
    TypeTreeCursor childA = a.FirstChild();
    TypeTreeCursor childB = b.FirstChild();
    while (childA.IsValid() && childB.IsValid())
    {
        if (!Equals(childA, childB))
            return false;
        childA = childA.NextSibling();
        childB = childB.NextSibling();
    }
    // Both lists must end together; a leftover child on either side makes the trees unequal.
    return childA.IsValid() == childB.IsValid();
}
