// Damaged and hostile inputs for the serialized-file reader, its metadata
// walk, the old-format type trees and the converting read; the files are
// made here by the fixture writers.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Runtime/Serialize/SerializedFile/SerializedMetadataCursor.h"
#include "Runtime/Serialize/tests/SerializedFileTestSupport.h"

namespace
{
double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void AppendLE32(std::vector<uint8_t>& out, uint32_t value)
{
    AppendValue<uint32_t>(out, value, false);
}
} // namespace

// Lookups only need ascending path IDs: equal neighbours are accepted and the
// first of them is found; a table that goes down cannot be searched and is refused.
TEST(SerializedFileHostile, ObjectTablesMayRepeatPathIDsButNotDescend)
{
    const struct
    {
        const char* name;
        int64_t ids[3];
        int expected;
    } cases[] = {{"ascending", {1, 2, 5}, 0},
                 {"repeated", {1, 2, 2}, 0},
                 {"repeated first", {3, 3, 3}, 0},
                 {"descending", {1, 5, 2}, -1}};
    for (const auto& c : cases)
    {
        SampleFixture fixture(15, false, true);
        for (size_t i = 0; i < 3; ++i)
            fixture.description.objects[i].pathID = c.ids[i];
        InMemorySerializedFile memory(WriteSerializedFile(fixture.description));
        int result = 0;
        SerializedFile* file = memory.Open(&result);
        EXPECT_EQ(result, c.expected) << c.name;
        if (result == 0)
        {
            ASSERT_EQ(file->GetObjects().size(), 3u);
            for (int64_t id : c.ids)
            {
                const SerializedObjectInfo* found = file->FindObject(id);
                ASSERT_NE(found, nullptr) << c.name;
                size_t first = 0;
                while (c.ids[first] != id)
                    ++first;
                EXPECT_EQ(found, &file->GetObjects()[first]) << c.name << " " << id;
            }
            // The fixture's objects hold the values 10, 20 and 50 in table order.
            const int32_t values[] = {10, 20, 50};
            size_t first = 0;
            while (c.ids[first] != c.ids[1])
                ++first;
            SampleObject object;
            bool converted = false;
            file->ReadObject(c.ids[1], 0, true, nullptr, &converted, object);
            EXPECT_EQ(object.m_Value, values[first]) << c.name;
        }
        file->Release();
    }
}

// The last string of the metadata may lack its terminator: it ends at the
// end of the metadata and the cursor stays there.
TEST(SerializedFileHostile, UnterminatedLastMetadataStringStopsAtTheEnd)
{
    const char bytes[] = {'5', '.', '3', 'x', 0, 'a', 'b', 'c'};
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(bytes);
    SerializedMetadataCursor cursor{begin, begin, begin + sizeof(bytes), false};
    EngineString text;
    cursor.ReadString(text);
    EXPECT_STREQ(text.c_str(), "5.3x");
    cursor.ReadString(text);
    EXPECT_STREQ(text.c_str(), "abc");
    EXPECT_EQ(cursor.at, cursor.end);
    cursor.ReadString(text);
    EXPECT_STREQ(text.c_str(), "");
    EXPECT_EQ(cursor.at, cursor.end);
    int32_t value = 0;
    EXPECT_FALSE(cursor.Read(value));
    cursor.AlignFromBegin();
    EXPECT_EQ(cursor.at, cursor.end);
}

// An old-format tree of 50,000 distinct names reads in linear time: a few
// milliseconds in a plain build. The bound only has to catch a quadratic name
// search (billions of comparisons), so it leaves room for sanitizers and a
// loaded machine.
TEST(SerializedFileHostile, LegacyTreeWithManyNamesReadsQuickly)
{
    const int kGroups = 10;
    const int kChildren = 5000;
    std::string strings;
    auto name = [&strings](const std::string& text)
    {
        int32_t offset = static_cast<int32_t>(strings.size());
        strings += text;
        strings += '\0';
        return offset;
    };
    auto node = [](uint8_t depth, int32_t type, int32_t field, int32_t size)
    {
        TypeTreeNode n = {1, depth, 0, type, field, size, -1, 0};
        return n;
    };
    const int32_t intType = static_cast<int32_t>(222u | kCommonStringOffsetBit);
    std::vector<TypeTreeNode> nodes;
    nodes.push_back(node(0, name("Holder"), name("Base"), -1));
    for (int g = 0; g < kGroups; ++g)
    {
        nodes.push_back(node(1, name("Group" + std::to_string(g)), name("group" + std::to_string(g)), -1));
        for (int c = 0; c < kChildren; ++c)
            nodes.push_back(
                node(2, intType, name("field_" + std::to_string(g) + "_" + std::to_string(c)), 4));
    }
    TypeTree stored;
    stored.AssignBlob(nodes.data(), nodes.size(), strings.data(), strings.size());

    for (uint32_t version : {9u, 11u})
    {
        SerializedFileDescription description;
        description.version = version;
        SerializedFileDescription::Type type;
        type.typeID = SampleObject::kClassID;
        type.tree = &stored;
        description.types.push_back(type);
        InMemorySerializedFile memory(WriteSerializedFile(description));
        auto start = std::chrono::steady_clock::now();
        int result = -2;
        SerializedFile* file = memory.Open(&result);
        double seconds = SecondsSince(start);
        EXPECT_EQ(result, 0) << version;
        EXPECT_LT(seconds, 10.0) << version;
        const SerializedTypeInfo* info = file->FindType(SampleObject::kClassID);
        ASSERT_TRUE(info != nullptr && info->typeTree != nullptr);
        const TypeTree& tree = *info->typeTree;
        ASSERT_EQ(tree.GetNodeCount(), nodes.size());
        TypeTreeCursor last = tree.Root().LastChild().LastChild();
        EXPECT_STREQ(last.Name(), "field_9_4999");
        EXPECT_STREQ(last.Type(), "int");
        EXPECT_STREQ(tree.Root().FirstChild().Type(), "Group0");
        file->Release();
    }
}

namespace
{
struct Hollow
{
    static const char* GetTypeString() { return "Hollow"; }
    template <class TransferFunction> void Transfer(TransferFunction&) {}
};

struct HollowHolder
{
    std::vector<Hollow> m_Hollows;
    dynamic_array<uint8_t> m_Tail = dynamic_array<uint8_t>(kMemTempAlloc);
    static const char* GetTypeString() { return "HollowHolder"; }
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        t.Transfer(m_Hollows, "m_Hollows");
        t.Transfer(m_Tail, "m_Tail");
    }
};

// Asks for the tail and then for many fields the stored data does not have:
// each of those looks through every stored field.
struct HollowReader
{
    static const std::vector<std::string>& AbsentNames()
    {
        static const std::vector<std::string> names = []
        {
            std::vector<std::string> list;
            for (int i = 0; i < 2000; ++i)
                list.push_back("m_Absent" + std::to_string(i));
            return list;
        }();
        return names;
    }
    dynamic_array<uint8_t> m_Tail = dynamic_array<uint8_t>(kMemTempAlloc);
    std::vector<int32_t> m_Absent = std::vector<int32_t>(AbsentNames().size(), 7);
    static const char* GetTypeString() { return "HollowHolder"; }
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        t.Transfer(m_Tail, "m_Tail");
        for (size_t i = 0; i < m_Absent.size(); ++i)
            t.Transfer(m_Absent[i], AbsentNames()[i].c_str());
    }
};
} // namespace

// Array elements that take no bytes (a variable-width element without fields)
// are skipped in one step, however large the stored count.
TEST(SerializedFileHostile, ZeroWidthArrayElementsAreSkippedInOneStep)
{
    HollowHolder prototype;
    TypeTree tree;
    TypeTreeBuild builder(tree, 0);
    builder.Transfer(prototype, "Base");
    TypeTreeCursor element = tree.Root().FirstChild().FirstChild().FirstChild().NextSibling();
    ASSERT_STREQ(element.Name(), "data");
    tree.GetNode(element.GetIndex()).m_ByteSize = -1;

    const uint32_t kTail = 65536;
    std::vector<uint8_t> bytes;
    AppendLE32(bytes, kTail); // as many hollow elements as there are bytes left
    AppendLE32(bytes, kTail);
    for (uint32_t i = 0; i < kTail; ++i)
        bytes.push_back(static_cast<uint8_t>(i * 7));
    MemoryStream stream;
    stream.SetBytes(bytes);
    MemoryCacherReadBlocks reader(stream.writer.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);

    RegisterBuiltinConverters();
    auto start = std::chrono::steady_clock::now();
    ConvertingRead transfer(tree.Root(), 0, bytes.size(), 0, kMemTempAlloc);
    transfer.GetCachedReader().InitRead(reader, 0, bytes.size());
    HollowReader read;
    transfer.Transfer(read, "Base");
    uint64_t end = transfer.GetCachedReader().EndRead();
    double seconds = SecondsSince(start);
    ClearConverters();

    EXPECT_LT(seconds, 1.0);
    EXPECT_LE(end, bytes.size());
    ASSERT_EQ(read.m_Tail.size(), kTail);
    EXPECT_EQ(read.m_Tail[kTail - 1], static_cast<uint8_t>((kTail - 1) * 7));
    EXPECT_EQ(read.m_Absent.front(), 7);
    EXPECT_EQ(read.m_Absent.back(), 7);

    // The class that asks for the hollow elements gets all of them.
    ConvertingRead whole(tree.Root(), 0, bytes.size(), 0, kMemTempAlloc);
    whole.GetCachedReader().InitRead(reader, 0, bytes.size());
    HollowHolder all;
    whole.Transfer(all, "Base");
    whole.GetCachedReader().EndRead();
    EXPECT_EQ(all.m_Hollows.size(), kTail);
    EXPECT_EQ(all.m_Tail.size(), kTail);
}
