/*
 * Checks how script fields are written, read back and described in type trees, and which command
 * lists a MonoScriptCache hands out. The stream tests fill an object, write it to a ScriptStream,
 * compare the bytes and in several cases read them back. The cache tests ask GetScriptCommandList
 * for lists directly or count the log messages that building them causes. The hook test shares
 * s_BuiltCaches with RecordBuiltCache, so it has to clear the vector before adding the hook.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Mono/Scripting/MonoScriptCache.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Mono/ScriptFields/ScriptCommandCache.h"
#include "Runtime/Mono/ScriptFields/TransferScriptObject.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Mono/tests/ScriptFields/ScriptFieldTestSupport.h"
#include "Testing/LogCapture.h"

using namespace script_test;

namespace
{
class ScriptFieldTests : public ::testing::Test
{
protected:
    void SetUp() override { StartScriptRuntime(); }
};

TEST_F(ScriptFieldTests, BoolFollowedByIntTakesOneBytePaddingAndFour)
{
    BoolThenInt* object = NewScript<BoolThenInt>();
    object->visible = true;
    object->count = 7;
    ScriptStream stream;
    stream.Write(object);
    // One byte for the bool, three of padding so that the int starts at offset 4, then 7 with its
    // low byte first.
    EXPECT_EQ(stream.Bytes(), (std::vector<uint8_t>{1, 0, 0, 0, 7, 0, 0, 0}));

    BoolThenInt* read = NewScript<BoolThenInt>();
    StreamRead reader;
    // The padding counts as consumed: 1 + 3 + 4 = 8.
    EXPECT_EQ(stream.Read(reader, read), 8u);
    EXPECT_TRUE(read->visible);
    EXPECT_EQ(read->count, 7);
}

TEST_F(ScriptFieldTests, StringArrayAlignsAfterEachString)
{
    Words* object = NewScript<Words>();
    object->words =
        MakeArray<Ref<String>>({Ref<String>(zembla_string_new("ab")), Ref<String>(zembla_string_new("c"))});
    ScriptStream stream;
    stream.Write(object);
    // The count 2 takes 4 bytes. "ab" takes 4 for its length, 2 for its characters and 2 of
    // padding; "c" takes 4 + 1 + 3. That makes 20 bytes in all.
    EXPECT_EQ(stream.Bytes(),
              (std::vector<uint8_t>{2, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 0, 0, 1, 0, 0, 0, 'c', 0, 0, 0}));

    Words* read = NewScript<Words>();
    StreamRead reader;
    stream.Read(reader, read);
    ASSERT_EQ(read->words->Length(), 2);
    // The second string comes out right only if the reader skips the two padding bytes after "ab".
    EXPECT_EQ(ScriptingStringToCpp((*read->words)[1].Get()), EngineString("c"));
}

TEST_F(ScriptFieldTests, ByteArrayPadsToFourAndAlignsTwiceInTypeTree)
{
    Bytes* object = NewScript<Bytes>();
    // Five elements are used because a multiple of four would need no padding and would show
    // nothing about alignment.
    object->bytes = MakeArray<uint8_t>({1, 2, 3, 4, 5});
    object->after = 9;
    ScriptStream stream;
    stream.Write(object);
    // Count, elements, padding and the int that follows: 16 bytes.
    EXPECT_EQ(stream.Bytes().size(), 4u + 5u + 3u + 4u);

    TypeTree tree;
    BuildScriptTypeTree(object, tree);
    TypeTreeCursor vector = FindChild(tree.Root(), "bytes");
    ASSERT_TRUE(vector.IsValid());
    EXPECT_STREQ(vector.Type(), "vector");
    // The flag is expected on the vector node and again on the array node inside it. It is tested
    // as a bit, so other flags on these nodes do not matter.
    EXPECT_NE(vector.MetaFlags() & kAlignBytesFlag, 0u);
    TypeTreeCursor array = vector.FirstChild();
    EXPECT_TRUE(array.IsArray());
    EXPECT_NE(array.MetaFlags() & kAlignBytesFlag, 0u);
    EXPECT_STREQ(array.LastChild().Type(), "UInt8");
}

TEST_F(ScriptFieldTests, ListOfVector3GivesTheSameNodesAsAnArray)
{
    Points* object = NewScript<Points>();
    TypeTree tree;
    BuildScriptTypeTree(object, tree);
    TypeTreeCursor array = FindChild(tree.Root(), "array");
    TypeTreeCursor list = FindChild(tree.Root(), "list");
    ASSERT_TRUE(array.IsValid() && list.IsValid());
    EXPECT_STREQ(list.Type(), "vector");
    // The children are compared because the field nodes themselves differ in name.
    EXPECT_EQ(DescribeChildren(array), DescribeChildren(list));
    // Two empty descriptions would also be equal, so this makes sure that the element node is
    // really there.
    EXPECT_NE(DescribeChildren(list).find("Vector3f data"), std::string::npos);
}

TEST_F(ScriptFieldTests, ListBackingArrayIsReusedWhenTheCountMatches)
{
    Numbers* object = NewScript<Numbers>();
    Ref<List<int32_t>> list = zembla::New<List<int32_t>>();
    for (int32_t value : {10, 20, 30})
        list->Add(value);
    object->values = list;
    // Adding three items grew the backing array to four slots. The bytes below must therefore
    // follow the count of 3 and leave out the spare slot.
    ASSERT_EQ(list->get_Capacity(), 4);
    ScriptStream stream;
    stream.Write(object);
    EXPECT_EQ(stream.Bytes(), (std::vector<uint8_t>{3, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0}));

    Ref<Array<int32_t>> backing = list->_items;
    // Changes a value after writing, so that finding 10 again proves that the read stored into the
    // existing array.
    list->set_Item(0, 99);
    StreamRead reader;
    stream.Read(reader, object);
    EXPECT_EQ(object->values.Get(), list.Get());
    // Both the list object and its four-slot array survive, since the stream's count of 3 equals
    // the list's current size.
    EXPECT_EQ(list->_items.Get(), backing.Get());
    EXPECT_EQ(list->_size, 3);
    EXPECT_EQ(list->get_Item(0), 10);

    ScriptStream five;
    // A count of 5 does not fit into the four slots, so the read has to bring in another array.
    // Its length is exactly 5, with no spare room.
    five.SetBytes({5, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0});
    StreamRead fiveReader;
    five.Read(fiveReader, object);
    EXPECT_NE(list->_items.Get(), backing.Get());
    EXPECT_EQ(list->_items->Length(), 5);
    EXPECT_EQ(list->_size, 5);
    EXPECT_EQ(list->get_Item(4), 5);
}

TEST_F(ScriptFieldTests, NullArrayAndListAreWrittenEmptyAndReadBackEmpty)
{
    Points* object = NewScript<Points>();
    ScriptStream stream;
    stream.Write(object);
    // Each null field is written as a count of zero in four bytes, the same as an empty one.
    EXPECT_EQ(stream.Bytes(), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0}));
    StreamRead reader;
    stream.Read(reader, object);
    // The stream cannot tell null from empty, so reading replaces the null references with empty
    // objects.
    ASSERT_FALSE(object->array.IsNull());
    EXPECT_EQ(object->array->Length(), 0);
    ASSERT_FALSE(object->list.IsNull());
    EXPECT_EQ(object->list->get_Count(), 0);
}

TEST_F(ScriptFieldTests, EnumOverInt16IsRefusedWithItsMessage)
{
    WithSmallEnum* object = NewScript<WithSmallEnum>();
    object->after = 5;
    ScriptStream stream;
    {
        LogCapture capture;
        capture.Expect("Unsupported enum type 'Int16' used for field 'small' in class 'WithSmallEnum'");
        stream.Write(object);
    }
    // The refused enum leaves no bytes and no padding behind; the stream starts directly with the
    // value of `after`.
    EXPECT_EQ(stream.Bytes(), (std::vector<uint8_t>{5, 0, 0, 0}));
}

TEST_F(ScriptFieldTests, DepthLimitIsLoggedOncePerBuild)
{
    const char* kMessage = "Serialization depth limit exceeded at 'AppScripts::CycleB'";
    // One cache serves both blocks below, so the lists built in the first are still there for the
    // write in the second.
    MonoScriptCache cache(ClassOf<Cyclic>());
    Cyclic* object = NewScript<Cyclic>();
    {
        LogCapture capture;
        capture.Expect(kMessage, 1);
        ScriptStream stream;
        stream.Write(object, &cache);
        // The cache built all five lists in one build; a second transfer builds nothing.
        stream.Write(object, &cache);
    }
    {
        // Byte-swapped reads build their list for every call.
        LogCapture capture;
        // The write finds its list in the cache and logs nothing, so both messages come from the
        // two reads.
        capture.Expect(kMessage, 2);
        ScriptStream stream;
        stream.Write(object, &cache);
        for (int i = 0; i < 2; ++i)
        {
            SwappedStreamRead reader;
            stream.Read(reader, object, &cache);
        }
    }
    // Nesting stopped at depth 8: four (A, B) pairs of groups below the root.
    int depth = 0;
    // Each step passes through one B to the next A, which is two levels of nesting, so depth 8
    // gives a count of 4.
    for (CycleA* a = object->root.Get(); a != nullptr; a = a->b ? a->b->a.Get() : nullptr)
        ++depth;
    EXPECT_EQ(depth, 4);
}

TEST_F(ScriptFieldTests, CachedListsKeepFiveKindsAndNoByteSwappedList)
{
    MonoScriptCache cache(ClassOf<Everything>());
    EXPECT_NE(GetScriptCommandList(&cache, kScriptTransferStreamRead), nullptr);
    EXPECT_NE(GetScriptCommandList(&cache, kScriptTransferConvertingRead), nullptr);
    // A null answer is a normal result for the byte-swapped kind, even once the cache is built,
    // and also for a lookup without a cache. Callers have to be ready for it.
    EXPECT_EQ(GetScriptCommandList(&cache, kScriptTransferSwappedStreamRead), nullptr);
    EXPECT_EQ(GetScriptCommandList(nullptr, kScriptTransferStreamRead), nullptr);
    const SerializationCommandList* remap = GetScriptCommandList(&cache, kScriptTransferPPtrRemap);
    const SerializationCommandList* write = GetScriptCommandList(&cache, kScriptTransferStreamWrite);
    ASSERT_NE(remap, nullptr);
    ASSERT_NE(write, nullptr);
    // An empty write list would fail here too, so the loop below has commands to look at whenever
    // this holds.
    EXPECT_LT(remap->commands.size(), write->commands.size());
    for (const SerializationCommand& command : write->commands)
    {
        EXPECT_STRNE(command.field.name, "hidden");
        EXPECT_STRNE(command.field.name, "s_Static");
    }
}
// Copies what a hook was told into plain values, because the test looks at them after the caches
// have gone out of scope.
struct BuiltCacheRecord
{
    ScriptingClassPtr klass;
    int32_t slotCount;
    size_t streamReadCommands;
    bool depthLimitReported;
};
// At namespace scope because the hook is a plain function and cannot carry a pointer to the test's
// own data.
std::vector<BuiltCacheRecord> s_BuiltCaches;

void RecordBuiltCache(ScriptingClassPtr klass, const ScriptCommandCache& cache, bool depthLimitReported)
{
    // A missing stream-read list is recorded as zero commands, so the check for more than zero
    // catches a missing list as well as an empty one.
    const SerializationCommandList* read = FindScriptCommandList(cache, kScriptTransferStreamRead);
    s_BuiltCaches.push_back(
        {klass, cache.count, read != nullptr ? read->commands.size() : 0, depthLimitReported});
}

TEST_F(ScriptFieldTests, EveryHookHearsEachCacheOnceWithItsClassListsAndDepthFlag)
{
    s_BuiltCaches.clear();
    CommandListBuiltHooks::Add(&RecordBuiltCache);
    {
        MonoScriptCache plain(ClassOf<Everything>());
        // The first lookup builds the lists and calls the hook. Looking up in `plain` before
        // `cyclic` fixes the order of the two records.
        ASSERT_NE(GetScriptCommandList(&plain, kScriptTransferStreamWrite), nullptr);
        // The cache is built once: further lookups tell no hook.
        GetScriptCommandList(&plain, kScriptTransferStreamRead);
        LogCapture capture;
        capture.Expect("Serialization depth limit exceeded", 1);
        MonoScriptCache cyclic(ClassOf<Cyclic>());
        GetScriptCommandList(&cyclic, kScriptTransferStreamRead);
    }
    // Removed before the third cache is built, so a count of 2 also proves that a removed hook is
    // no longer called.
    CommandListBuiltHooks::Remove(&RecordBuiltCache);
    MonoScriptCache afterRemoval(ClassOf<Everything>());
    GetScriptCommandList(&afterRemoval, kScriptTransferStreamRead);

    ASSERT_EQ(s_BuiltCaches.size(), 2u);
    EXPECT_EQ(s_BuiltCaches[0].klass, ClassOf<Everything>());
    // One slot for each of the five cached kinds; the byte-swapped kind has none.
    EXPECT_EQ(s_BuiltCaches[0].slotCount, 5);
    EXPECT_GT(s_BuiltCaches[0].streamReadCommands, 0u);
    EXPECT_FALSE(s_BuiltCaches[0].depthLimitReported);
    EXPECT_EQ(s_BuiltCaches[1].klass, ClassOf<Cyclic>());
    EXPECT_TRUE(s_BuiltCaches[1].depthLimitReported);
}
} // namespace
