#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Memory/MemoryLabel.h"

// Meta flags of serialized fields, given by the transfer functions and kept
// in the type-tree nodes. The serialization layer interprets the reference,
// index and alignment bits; the others describe the field to its readers.
enum TransferMetaFlags : uint32_t
{
    kNoTransferMetaFlags = 0,
    // Kept out of view: the inner nodes of references and strings, names.
    kHiddenFieldFlag = 0x1,
    // Left out of the inspector's simplified view.
    kHideInSimplifiedViewFlag = 0x10,
    kStrongPPtrMask = 0x40,
    // A byte holding a Boolean.
    kBooleanFieldFlag = 0x100,
    // Shown in the inspector's simplified view (every script field).
    kShowInInspectorFlag = 0x800,
    kNoIndexWhenFlaggedMask = 0x1000,
    kAlignBytesFlag = 0x4000,
    kAnyChildUsesAlignBytesFlag = 0x8000,
    // The references that link a game object, its components and transforms.
    kHierarchyLinkFlag = 0x10000,
    // A vector-like node (positions, sizes, rotations).
    kVectorFieldFlag = 0x200000,
    // Bits each standing for a choice of their own (layer masks, constraints).
    kBitMaskFieldFlag = 0x400000,
    // A field the animation bindings leave out.
    kNotAnimatableFlag = 0x800000,
    // A 16-bit unit holding a character.
    kCharacterFieldFlag = 0x2000000,
    // A text shown over several lines.
    kLongTextFieldFlag = 0x4000000,
};

// One field of a serialized layout; also the exact 24-byte record of the
// node blob in a file.
struct TypeTreeNode
{
    uint16_t m_Version;
    uint8_t m_Depth;
    uint8_t m_IsArray;
    int32_t m_TypeStrOffset;
    int32_t m_NameStrOffset;
    int32_t m_ByteSize;
    int32_t m_Index;
    uint32_t m_MetaFlag;
};
static_assert(sizeof(TypeTreeNode) == 24, "nodes are stored in files as 24-byte records");
static_assert(offsetof(TypeTreeNode, m_TypeStrOffset) == 4 && offsetof(TypeTreeNode, m_NameStrOffset) == 8 &&
                  offsetof(TypeTreeNode, m_ByteSize) == 12 && offsetof(TypeTreeNode, m_Index) == 16 &&
                  offsetof(TypeTreeNode, m_MetaFlag) == 20,
              "node record layout");

// Offsets with this bit address the common string buffer.
constexpr uint32_t kCommonStringOffsetBit = 0x80000000u;
// The common strings of the file format: the first 1,043 bytes of the
// engine's common-string block, 99 names ending with an extra NUL.
constexpr uint32_t kCommonStringBufferSize = 1043;
const char* GetCommonStringBuffer();
// The buffer's copy of the name, or null when the name is not one of its strings.
const char* FindTypeTreeCommonString(const char* name);

class TypeTree;

// A node of a tree by index; the end cursor has no tree.
class TypeTreeCursor
{
public:
    TypeTreeCursor() : m_Tree(nullptr), m_Index(0) {}
    TypeTreeCursor(const TypeTree* tree, size_t index) : m_Tree(tree), m_Index(index) {}

    bool IsValid() const { return m_Tree != nullptr; }
    const TypeTree* GetTree() const { return m_Tree; }
    size_t GetIndex() const { return m_Index; }
    const TypeTreeNode& GetNode() const;

    TypeTreeCursor FirstChild() const;
    TypeTreeCursor NextSibling() const;
    TypeTreeCursor Parent() const;
    TypeTreeCursor LastChild() const;
    size_t ChildCount() const;

    const char* Name() const;
    const char* Type() const;
    int32_t ByteSize() const { return GetNode().m_ByteSize; }
    bool IsArray() const { return GetNode().m_IsArray != 0; }
    uint32_t MetaFlags() const { return GetNode().m_MetaFlag; }
    int32_t Version() const { return GetNode().m_Version; }
    // The field's byte offset inside the described object, -1 when unknown.
    int32_t ByteOffset() const;

    bool operator==(const TypeTreeCursor& other) const
    {
        return m_Tree == other.m_Tree && m_Index == other.m_Index;
    }
    bool operator!=(const TypeTreeCursor& other) const { return !(*this == other); }

private:
    const TypeTree* m_Tree;
    size_t m_Index;
};

// The serialized layout of one class: nodes in pre-order (each node's depth
// says where it hangs), names as offsets into the tree's own string buffer
// or the common buffer, and per running index the field's byte offset.
//
// One thread at a time builds, reads or walks a tree.
class TypeTree
{
public:
    explicit TypeTree(MemoryLabel label = kMemTypeTree);
    TypeTree(const TypeTree&) = delete;
    TypeTree& operator=(const TypeTree&) = delete;

    MemoryLabel GetMemoryLabel() const { return m_Nodes.label(); }
    TypeTreeCursor Root() const { return TypeTreeCursor(this, 0); }
    size_t GetNodeCount() const { return m_Nodes.size(); }
    bool IsEmpty() const { return m_Nodes.empty(); }
    const TypeTreeNode& GetNode(size_t index) const { return m_Nodes[index]; }
    TypeTreeNode& GetNode(size_t index) { return m_Nodes[index]; }
    const dynamic_array<TypeTreeNode>& GetNodes() const { return m_Nodes; }
    const dynamic_array<char>& GetStringBuffer() const { return m_StringBuffer; }
    const dynamic_array<int32_t>& GetByteOffsets() const { return m_ByteOffsets; }

    // Back to a lone default root.
    void Clear();
    TypeTreeCursor AddChildNode(const TypeTreeCursor& parent);
    void SetTypeName(const TypeTreeCursor& node, const char* name);
    void SetFieldName(const TypeTreeCursor& node, const char* name);
    void SetByteOffset(const TypeTreeCursor& node, int32_t offset);
    // The offset of the interned name: common buffer (with the high bit) or own buffer.
    int32_t InternString(const char* name);
    // The text an offset addresses; "" for an offset that lies outside both buffers.
    const char* GetString(int32_t offset) const;

    // Reads a stored tree at [*cursor, end): the node blob for version 10 and
    // 12 on, the recursive form otherwise. Leaves *cursor after the tree.
    bool Read(const uint8_t** cursor, const uint8_t* end, int version, bool swap);
    bool ReadNodeBlob(const uint8_t** cursor, const uint8_t* end, bool swap);
    bool ReadNodeLegacy(const uint8_t** cursor, const uint8_t* end, int version, bool swap);

    static bool Equals(const TypeTreeCursor& a, const TypeTreeCursor& b);

    // For writers of test data and tools: replaces nodes and strings wholesale.
    void AssignBlob(const TypeTreeNode* nodes, size_t nodeCount, const char* strings, size_t stringSize);

private:
    struct LegacyNameIndex;
    bool ReadLegacyNode(const uint8_t** cursor, const uint8_t* end, int version, bool swap, size_t nodeIndex,
                        int depth, LegacyNameIndex& names);
    int32_t InternLegacyName(const char* name, LegacyNameIndex& names);

    dynamic_array<TypeTreeNode> m_Nodes;
    dynamic_array<char> m_StringBuffer;
    dynamic_array<int32_t> m_ByteOffsets;
};

// Name comparison of all tree code: two common strings are equal only when
// they are the same pointer; anything else compares by content.
bool TypeTreeNamesEqual(const char* a, const char* b);
