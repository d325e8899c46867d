/*
 * Describes an object's serialized layout by running its own transfer code against a builder that
 * records fields instead of moving data. m_Current is the open node: BeginTransfer appends a child
 * below it and moves down, EndTransfer folds the child's size into the parent and moves back up,
 * so the calls must nest in pairs. Align acts on the open node's last child, so it comes after
 * that child has ended. GenerateTypeTree sets the address ranges first, because offsets are
 * recorded as each node begins.
 */
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"

#include <cstring>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/Object.h"

TypeTreeBuild::TypeTreeBuild(TypeTree& tree, uint32_t flags)
    : m_Tree(tree), m_Flags(flags), m_Current(-1), m_Index(0)
{
    m_RangeBegin[0] = m_RangeBegin[1] = nullptr;
    m_RangeSize[0] = m_RangeSize[1] = 0;
}

void TypeTreeBuild::SetObjectRanges(const void* object, size_t objectSize, const void* script,
                                    size_t scriptSize)
{
    m_RangeBegin[0] = static_cast<const uint8_t*>(object);
    m_RangeSize[0] = objectSize;
    m_RangeBegin[1] = static_cast<const uint8_t*>(script);
    m_RangeSize[1] = scriptSize;
}

void TypeTreeBuild::BeginTransfer(const char* name, const char* typeName, const void* address,
                                  uint32_t metaFlags)
{
    TypeTreeCursor node;
    if (m_Current < 0)
    {
        if (m_Tree.IsEmpty())
            m_Tree.Clear();
        node = m_Tree.Root();
        m_Tree.GetNode(0).m_MetaFlag = metaFlags;
    }
    else
    {
        // Copied before AddChildNode, which may move the nodes. A child inherits its parent's
        // flags, except the bit that an earlier aligned sibling left there.
        uint32_t parentFlags = m_Tree.GetNode(static_cast<size_t>(m_Current)).m_MetaFlag;
        node = m_Tree.AddChildNode(TypeTreeCursor(&m_Tree, static_cast<size_t>(m_Current)));
        m_Tree.GetNode(node.GetIndex()).m_MetaFlag =
            (parentFlags | metaFlags) & ~static_cast<uint32_t>(kAnyChildUsesAlignBytesFlag);
    }
    m_Tree.SetTypeName(node, typeName);
    m_Tree.SetFieldName(node, name);
    TypeTreeNode& record = m_Tree.GetNode(node.GetIndex());
    // Starts at 0 instead of the default -1, so that EndTransfer can add up the children.
    record.m_ByteSize = 0;
    // A node left without an index takes no number from the counter, and SetByteOffset ignores it.
    if ((record.m_MetaFlag & kNoIndexWhenFlaggedMask) != 0 &&
        (m_Flags & kTransferNoIndexForUnflaggedNodes) != 0)
        record.m_Index = -1;
    else
        record.m_Index = m_Index++;

    // Runs after the index is set, since offsets are stored by index. Temporary array elements lie
    // outside both ranges and get none.
    if (address != nullptr)
    {
        const uint8_t* at = static_cast<const uint8_t*>(address);
        for (int range = 0; range < 2; ++range)
        {
            if (m_RangeBegin[range] != nullptr && at >= m_RangeBegin[range] &&
                at < m_RangeBegin[range] + m_RangeSize[range])
            {
                int32_t offset = static_cast<int32_t>(at - m_RangeBegin[range]);
                // The top bit tells script offsets from native ones: byte 24 of the script
                // instance becomes 0x80000018.
                if (range == 1)
                    offset = static_cast<int32_t>(static_cast<uint32_t>(offset) | 0x80000000u);
                m_Tree.SetByteOffset(node, offset);
                break;
            }
        }
    }
    m_Current = static_cast<int64_t>(node.GetIndex());
}

void TypeTreeBuild::TransferStringShape()
{
    BeginArrayTransfer("Array", "Array", nullptr, 1);
    char element = 0;
    Transfer(element, "data");
    // The array has to be closed before Align, so that it is the last child and receives the
    // alignment bit.
    EndArrayTransfer();
    Align();
}

void TransferStringTypeTree(TypeTreeBuild& transfer, const char* name, uint32_t metaFlags,
                            const void* address)
{
    transfer.BeginTransfer(name, "string", address, metaFlags);
    transfer.TransferStringShape();
    transfer.EndTransfer();
}

void TypeTreeBuild::EndTransfer()
{
    if (m_Current < 0)
        return;
    TypeTreeCursor child(&m_Tree, static_cast<size_t>(m_Current));
    TypeTreeCursor parent = child.Parent();
    if (!parent.IsValid())
    {
        m_Current = -1;
        return;
    }
    const TypeTreeNode& childNode = m_Tree.GetNode(child.GetIndex());
    TypeTreeNode& parentNode = m_Tree.GetNode(parent.GetIndex());
    // A variable size, -1, spreads to the enclosing nodes; fixed sizes add up, as 4 + 8 = 12 for a
    // file and path ID pair.
    if (parentNode.m_ByteSize == -1 || childNode.m_ByteSize == -1)
        parentNode.m_ByteSize = -1;
    else
        parentNode.m_ByteSize += childNode.m_ByteSize;
    if ((childNode.m_MetaFlag & kAnyChildUsesAlignBytesFlag) != 0)
        parentNode.m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
    m_Current = static_cast<int64_t>(parent.GetIndex());
}

void TypeTreeBuild::BeginArrayTransfer(const char* name, const char* typeName, const void* countAddress,
                                       uint32_t metaFlags)
{
    // The array node gets no address, so only its count can record an offset. It stays open for
    // the caller to add the element.
    BeginTransfer(name, typeName, nullptr, metaFlags);
    m_Tree.GetNode(static_cast<size_t>(m_Current)).m_IsArray = 1;
    BeginTransfer("size", "int", countAddress, 0);
    SetCurrentByteSize(4);
    EndTransfer();
}

void TypeTreeBuild::EndArrayTransfer()
{
    // The sum so far covers the count and one sample element, not the real length, so -1 replaces
    // it before EndTransfer passes it on.
    SetCurrentByteSize(-1);
    EndTransfer();
}

void TypeTreeBuild::SetVersion(int version)
{
    if (m_Current >= 0)
        m_Tree.GetNode(static_cast<size_t>(m_Current)).m_Version = static_cast<uint16_t>(version);
}

// A string already aligns after its characters; aligning again after the
// string field adds nothing to the layout, so the tree stays as the string
// left it.
void TypeTreeBuild::Align()
{
    if (m_Current < 0)
        return;
    TypeTreeCursor current(&m_Tree, static_cast<size_t>(m_Current));
    TypeTreeCursor last = current.LastChild();
    if (!last.IsValid())
        return;
    TypeTreeNode& lastNode = m_Tree.GetNode(last.GetIndex());
    // Returning early loses nothing: EndTransfer already passed the string's child-alignment bit
    // up to the current node.
    if (TypeTreeNamesEqual(last.Type(), "string") && (lastNode.m_MetaFlag & kAnyChildUsesAlignBytesFlag) != 0)
    {
        TypeTreeCursor characters = last.LastChild();
        if (characters.IsValid() && (characters.MetaFlags() & kAlignBytesFlag) != 0)
            return;
    }
    lastNode.m_MetaFlag |= kAlignBytesFlag;
    // Only the direct parent is marked here; EndTransfer carries the bit further up as each node
    // closes.
    m_Tree.GetNode(current.GetIndex()).m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

void TypeTreeBuild::SetCurrentByteSize(int32_t size)
{
    if (m_Current >= 0)
        m_Tree.GetNode(static_cast<size_t>(m_Current)).m_ByteSize = size;
}

void TypeTreeBuild::TransferPPtrInstanceID(int32_t&)
{
    int32_t fileID = 0;
    int64_t pathID = 0;
    // Both values are locals, so these nodes record no offset; the enclosing reference node holds
    // the field's own.
    Transfer(fileID, "m_FileID", kHiddenFieldFlag);
    Transfer(pathID, "m_PathID", kHiddenFieldFlag);
}

void TypeTreeBuild::TransferTypeless(int32_t* count, const char* name, uint32_t metaFlags)
{
    BeginArrayTransfer(name, "TypelessData", count, metaFlags);
    uint8_t element = 0;
    Transfer(element, "data");
    EndArrayTransfer();
    Align();
}

namespace
{
constexpr int kScriptBehaviourClassID = 114;
ScriptInstanceRangeHook s_ScriptInstanceRange = nullptr;
} // namespace

void SetScriptInstanceRangeHook(ScriptInstanceRangeHook hook)
{
    s_ScriptInstanceRange = hook;
}

void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t flags)
{
    tree.Clear();
    TypeTreeBuild builder(tree, flags);
    const ClassInfo* info = FindClassInfo(object.GetClassID());
    // An unknown class or size gives an empty native range, so native fields record no offsets.
    size_t size = info != nullptr && info->instanceSize > 0 ? static_cast<size_t>(info->instanceSize) : 0;
    ScriptInstanceRange script;
    if (object.GetClassID() == kScriptBehaviourClassID && s_ScriptInstanceRange != nullptr)
        script = s_ScriptInstanceRange(object);
    builder.SetObjectRanges(&object, size, script.instance, script.size);
    builder.BeginTransfer("Base", ClassIDToName(object.GetClassID()), &object, 0);
    object.TransferTypeTree(builder);
    builder.EndTransfer();
}

void GenerateTypeTreeWithOffsets(Object& object, TypeTree& tree, uint32_t flags)
{
    GenerateTypeTree(object, tree, flags);
}
