/*
 * Tests type trees, the node lists that describe how a value is laid out when serialized. Trees
 * are made in two ways: by hand through cursors, or by running a struct's Transfer through
 * TypeTreeBuild, which records fields instead of moving data. Hand-made or built trees are then
 * written as node blobs or in the older recursive form, read back in both byte orders and
 * compared. Built trees are also flattened to text, one line per node, and checked against literal
 * lists.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Files/AsyncRead/StreamedResource.h"
#include "Runtime/Serialize/Transfer/StreamingInfo.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

namespace
{
struct Owner
{
    StreamedResource resource;
    // The flag value 1 is passed on this one field so that the test can follow it into the nodes
    // below.
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        t.Transfer(resource, "m_Resource", 1);
    }
};

const char* const kInvalidHeader = "Fatal error while reading file. Header is invalid!";

// A root with `children` leaves, or a chain `depth` nodes below the root.
void BuildWide(TypeTree& tree, int children)
{
    tree.SetTypeName(tree.Root(), "Wide");
    tree.SetFieldName(tree.Root(), "Base");
    for (int i = 0; i < children; ++i)
    {
        TypeTreeCursor child = tree.AddChildNode(tree.Root());
        tree.SetTypeName(child, "int");
        tree.SetFieldName(child, "x");
    }
}
// Each new node becomes the parent of the next. The root exists from the start, so depth 49 gives
// 50 nodes in total.
void BuildDeep(TypeTree& tree, int depth)
{
    TypeTreeCursor node = tree.Root();
    tree.SetTypeName(node, "Deep");
    tree.SetFieldName(node, "Base");
    for (int i = 0; i < depth; ++i)
    {
        node = tree.AddChildNode(node);
        tree.SetTypeName(node, "Deep");
        tree.SetFieldName(node, "d");
    }
}

// The cursor is a local copy, so callers learn whether the read succeeded but not where it
// stopped.
bool ReadLegacy(const std::vector<uint8_t>& bytes, TypeTree& tree, int version, bool swap)
{
    const uint8_t* cursor = bytes.data();
    return tree.Read(&cursor, bytes.data() + bytes.size(), version, swap);
}

struct Described
{
    int32_t a = 0;
    EngineString text;
    StreamingInfo info;
    int32_t blobSize = 0;
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        t.Transfer(a, "a");
        t.Transfer(text, "text");
        t.Align();
        t.Transfer(info, "info");
        // The size comes first and the data second, matching the two children expected under the
        // blob node. A null data pointer is enough here, since the struct is used to build a
        // description and the size is 0.
        t.TransferTypeless(&blobSize, "blob", 0);
        t.TransferTypelessData(blobSize, nullptr);
    }
};

// A string kept outside the engine's string type (as a script's field is).
struct Labelled
{
    int32_t count = 0;
    int32_t label = 0;
    // Supplies the root's type name; Described has no such function and its root appears as
    // "Generic".
    static const char* GetTypeString() { return "Labelled"; }
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        t.Transfer(count, "count");
        // The field's own type is a plain integer, so the string nodes are requested explicitly.
        // The address is passed so that the node's byte offset can be worked out, which the last
        // test checks.
        TransferStringTypeTree(t, "label", 0x800, &label);
    }
};

// Lists nodes in stored order as depth, type, name, size and flags, plus a marker for arrays. Size
// is decimal and flags are hexadecimal without a prefix, so "801" means 0x801. Lines are cut at
// 159 characters.
std::vector<std::string> Describe(const TypeTree& tree)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        TypeTreeCursor node(&tree, i);
        char line[160];
        std::snprintf(line, sizeof(line), "%d %s %s %d %x%s", node.GetNode().m_Depth, node.Type(),
                      node.Name(), node.ByteSize(), node.MetaFlags(), node.IsArray() ? " array" : "");
        lines.push_back(line);
    }
    return lines;
}
} // namespace

TEST(TypeTree, InterningUsesTheCommonBufferThenTheTreesOwn)
{
    TypeTree tree;
    // The top bit marks an offset into the shared string table; without it, the number is an
    // offset into the tree's own buffer.
    EXPECT_EQ(static_cast<uint32_t>(tree.InternString("int")), 222u | 0x80000000u);
    EXPECT_EQ(static_cast<uint32_t>(tree.InternString("string")), 840u | 0x80000000u);
    EXPECT_EQ(static_cast<uint32_t>(tree.InternString("m_ScriptingClassIdentifier")), 1015u | 0x80000000u);
    // "m_Custom" takes eight characters and a NUL, so the next new name starts at 9. "m_Other"
    // adds eight more bytes, 17 in all, and asking for "m_Custom" again returns 0 without growing
    // the buffer.
    EXPECT_EQ(tree.InternString("m_Custom"), 0);
    EXPECT_EQ(tree.InternString("m_Other"), 9);
    EXPECT_EQ(tree.InternString("m_Custom"), 0);
    EXPECT_EQ(tree.GetStringBuffer().size(), 17u);
    // Names beyond the file format's common strings are the tree's own.
    EXPECT_GE(tree.InternString("Gradient"), 0);
    EXPECT_STREQ(tree.GetString(static_cast<int32_t>(0x80000000u | 5000)), "");
    // The tree's own buffer holds 26 bytes by now, 17 plus "Gradient" and its NUL, so 4000 is far
    // outside it. An out-of-range offset must still yield a string.
    EXPECT_STREQ(tree.GetString(4000), "");
}

TEST(TypeTree, NodeBlobReadsExactlyAndFailsOneByteShort)
{
    TypeTree source;
    BuildWide(source, 3);
    for (bool swap : {false, true})
    {
        std::vector<uint8_t> blob;
        AppendTypeTreeBlob(blob, source, swap);
        TypeTree read;
        const uint8_t* cursor = blob.data();
        ASSERT_TRUE(read.ReadNodeBlob(&cursor, blob.data() + blob.size(), swap));
        // Stopping exactly at the end matters as much as success, because a caller continues
        // reading from this cursor.
        EXPECT_EQ(cursor, blob.data() + blob.size());
        EXPECT_TRUE(TypeTree::Equals(source.Root(), read.Root()));
        cursor = blob.data();
        EXPECT_FALSE(read.ReadNodeBlob(&cursor, blob.data() + blob.size() - 1, swap));
    }
    // Eight zero bytes are the smallest blob that reads, giving a tree without nodes; seven must
    // fail.
    const std::vector<uint8_t> empty(8, 0);
    TypeTree read;
    const uint8_t* cursor = empty.data();
    EXPECT_TRUE(read.ReadNodeBlob(&cursor, empty.data() + 8, false));
    EXPECT_TRUE(read.IsEmpty());
    cursor = empty.data();
    EXPECT_FALSE(read.ReadNodeBlob(&cursor, empty.data() + 7, false));
}

TEST(TypeTree, LegacyTreesLimitChildrenAndDepth)
{
    struct Case
    {
        bool wide;
        int size;
        bool ok;
    } cases[] = {{true, 5000, true}, {true, 5001, false}, {false, 49, true}, {false, 50, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.wide ? "children " : "depth ") << c.size);
        TypeTree source;
        if (c.wide)
            BuildWide(source, c.size);
        else
            BuildDeep(source, c.size);
        std::vector<uint8_t> bytes;
        AppendLegacyTypeTree(bytes, source, 9, false);
        LogCapture capture;
        // An accepted tree must log nothing, and a rejected one must log a single error, not one
        // for each level of nesting.
        capture.Expect(kInvalidHeader, c.ok ? 0 : 1);
        TypeTree read;
        EXPECT_EQ(ReadLegacy(bytes, read, 9, false), c.ok);
        if (c.ok)
        {
            EXPECT_EQ(read.GetNodeCount(), source.GetNodeCount());
        }
    }
}

TEST(TypeTree, LegacyShapesOfVersionsTwoAndThree)
{
    TypeTree source;
    Described described;
    TypeTreeBuild builder(source, 0);
    builder.Transfer(described, "Base");
    for (int version : {2, 3, 5})
        for (bool swap : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "version " << version << " swap " << swap);
            std::vector<uint8_t> bytes;
            AppendLegacyTypeTree(bytes, source, static_cast<uint32_t>(version), swap);
            TypeTree read;
            ASSERT_TRUE(ReadLegacy(bytes, read, version, swap));
            ASSERT_EQ(read.GetNodeCount(), source.GetNodeCount());
            for (size_t i = 0; i < read.GetNodeCount(); ++i)
            {
                TypeTreeCursor node(&read, i);
                // Names are compared as text because each tree has its own string buffer.
                EXPECT_STREQ(node.Name(), TypeTreeCursor(&source, i).Name());
                // After a version 3 read, nodes hold index -1 and no flags; versions 2 and 5 must
                // keep the source's values.
                EXPECT_EQ(node.GetNode().m_Index, version == 3 ? -1 : source.GetNode(i).m_Index);
                EXPECT_EQ(node.MetaFlags(), version == 3 ? 0u : source.GetNode(i).m_MetaFlag);
            }
        }
}

TEST(TypeTree, LegacyReaderStoresOldIntegerNamesAsCurrentOnes)
{
    TypeTree source;
    source.SetTypeName(source.Root(), "SInt32");
    source.SetFieldName(source.Root(), "Base");
    TypeTreeCursor child = source.AddChildNode(source.Root());
    source.SetTypeName(child, "UInt32");
    source.SetFieldName(child, "u");
    std::vector<uint8_t> bytes;
    AppendLegacyTypeTree(bytes, source, 9, true);
    TypeTree read;
    // The reader translates the names while loading, "SInt32" to "int" and "UInt32" to "unsigned
    // int", at the root as well as below it.
    ASSERT_TRUE(ReadLegacy(bytes, read, 9, true));
    EXPECT_STREQ(read.Root().Type(), "int");
    EXPECT_STREQ(read.Root().FirstChild().Type(), "unsigned int");
    // A name without its NUL before the end fails the tree.
    bytes.resize(3);
    EXPECT_FALSE(ReadLegacy(bytes, read, 9, true));
}

TEST(TypeTree, EqualityIgnoresIndexAndOtherFlagsButNotAlignment)
{
    TypeTree a;
    TypeTree b;
    BuildWide(a, 2);
    BuildWide(b, 2);
    b.GetNode(1).m_Index = 42;
    b.GetNode(2).m_MetaFlag |= kNoIndexWhenFlaggedMask;
    EXPECT_TRUE(TypeTree::Equals(a.Root(), b.Root()));
    // Added on top of the changes already shown to be ignored, so alignment is the one new
    // difference and must be what breaks equality.
    b.GetNode(2).m_MetaFlag |= kAlignBytesFlag;
    EXPECT_FALSE(TypeTree::Equals(a.Root(), b.Root()));
    TypeTree c;
    BuildWide(c, 3);
    EXPECT_FALSE(TypeTree::Equals(a.Root(), c.Root()));
}

TEST(TypeTreeBuild, DescribesStringsStreamingInfoAndTypelessData)
{
    TypeTree tree;
    Described described;
    TypeTreeBuild builder(tree, 0);
    // Gives the builder the object's address range before the transfer, so that field addresses
    // can become the byte offsets checked below.
    builder.SetObjectRanges(&described, sizeof(described), nullptr, 0);
    builder.Transfer(described, "Base");
    // In these rows, a node with 8000 has a descendant with 4000: the path's Array marks the path,
    // the StreamingInfo and the root. The typeless blob differs from a string in having its size
    // and data directly beneath it, with no Array node between.
    const std::vector<std::string> expected = {
        "0 Generic Base -1 8000",
        "1 int a 4 0",
        "1 string text -1 8000",
        "2 Array Array -1 4001 array",
        "3 int size 4 1",
        "3 char data 1 1",
        "1 StreamingInfo info -1 8000",
        "2 unsigned int offset 4 0",
        "2 unsigned int size 4 0",
        "2 string path -1 8000",
        "3 Array Array -1 4001 array",
        "4 int size 4 1",
        "4 char data 1 1",
        "1 TypelessData blob -1 4000 array",
        "2 int size 4 0",
        "2 UInt8 data 1 0",
    };
    EXPECT_EQ(Describe(tree), expected);
    EXPECT_EQ(TypeTreeCursor(&tree, 1).ByteOffset(), static_cast<int32_t>(offsetof(Described, a)));
    // Node 6 is "info", because the text field before it takes up nodes 2 to 5.
    EXPECT_EQ(TypeTreeCursor(&tree, 6).ByteOffset(), static_cast<int32_t>(offsetof(Described, info)));
    // Indices follow the pre-order of the nodes.
    EXPECT_EQ(tree.GetNode(15).m_Index, 15);
}

TEST(TypeTreeBuild, StreamedResourceInheritsItsOwnersFlags)
{
    Owner owner;
    TypeTree tree;
    TypeTreeBuild builder(tree, 0);
    builder.Transfer(owner, "Base");
    // The owner's 1 appears on the resource and on its three fields; combined with 8000 it prints
    // as 8001. The root, outside that field, doesn't receive it.
    const std::vector<std::string> expected = {
        "0 Generic Base -1 8000",
        "1 StreamedResource m_Resource -1 8001",
        "2 string m_Source -1 8001",
        "3 Array Array -1 4001 array",
        "4 int size 4 1",
        "4 char data 1 1",
        "2 UInt64 m_Offset 8 1",
        "2 UInt64 m_Size 8 1",
    };
    EXPECT_EQ(Describe(tree), expected);
}

// The string's meta flags reach its children, as every node's do.
TEST(TypeTreeBuild, AStringNodeOfItsOwnIsAnArrayOfCharsAlignedInside)
{
    TypeTree tree;
    Labelled labelled;
    TypeTreeBuild builder(tree, 0);
    builder.SetObjectRanges(&labelled, sizeof(labelled), nullptr, 0);
    builder.Transfer(labelled, "Base");
    // 0x800 combines with each node's own flags: 8800 on the string, 4801 on its Array and 801 on
    // the two leaves. The count before it and the root stay without it.
    const std::vector<std::string> expected = {
        "0 Labelled Base -1 8000",     "1 int count 4 0",  "1 string label -1 8800",
        "2 Array Array -1 4801 array", "3 int size 4 801", "3 char data 1 801",
    };
    EXPECT_EQ(Describe(tree), expected);
    EXPECT_EQ(TypeTreeCursor(&tree, 2).ByteOffset(), static_cast<int32_t>(offsetof(Labelled, label)));
}
