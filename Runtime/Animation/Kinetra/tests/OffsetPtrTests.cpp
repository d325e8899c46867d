/*
 * Checks blob records that hold self-relative pointers, from the stored offsets up to complete
 * serialised round trips. Most transfer tests build a TestBlob in a source allocator, write it to
 * bytes and read those bytes into a fresh TestBlob whose arrays come from a target allocator. The
 * bytes can be native or byte-swapped, and a type tree described from the source blob drives the
 * converting reads. Failure tests forge a count or refuse allocations, then expect zero counts and
 * null pointers in the record.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Animation/Kinetra/Blob/OffsetPtrTransfer.h"
#include "Runtime/Animation/Kinetra/Values/ValueArray.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Runtime/Animation/Kinetra/tests/KinetraBuilders.h"
#include "Testing/LogCapture.h"

using kinetra::OffsetPtr;
using kinetra::ValueArrayConstant;
using kinetra::memory::ChainedAllocator;
using namespace kinetra_testing;

namespace
{
// A blob record with both array element kinds and a pointer to a record.
struct TestBlob
{
    // Has no stream entry of its own: the count travels as the size of the m_Floats array.
    uint32_t m_FloatCount = 0;
    OffsetPtr<float> m_Floats;
    OffsetPtr<uint32_t> m_Words;
    uint32_t m_WordCount = 0;
    OffsetPtr<ValueArrayConstant> m_Constant;

    // Becomes the type of the root node in the type tree, as in "0 TestBlob Base -1".
    static const char* GetTypeString() { return "TestBlob"; }
    // The order of these calls fixes the byte layout. Tests depend on it: the float count sits at
    // byte 0, and two empty arrays fill the first 8 bytes before the constant.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        kinetra::TransferOffsetPtrArray(transfer, "m_Floats", m_Floats, m_FloatCount);
        kinetra::TransferOffsetPtrArray(transfer, "m_Words", m_Words, m_WordCount);
        kinetra::TransferOffsetPtr(transfer, "m_Constant", m_Constant);
    }
};

TestBlob* NewBlob(kinetra::memory::Allocator& allocator)
{
    // The allocator hands back raw memory. Running the constructor there gives the zero counts and
    // null pointers that tests expect of a record before it is read.
    return new (allocator.Allocate(sizeof(TestBlob), 8)) TestBlob();
}

// A blob holding the floats and words given, and a two-entry constant.
TestBlob* FilledBlob(ChainedAllocator& allocator, const std::vector<float>& floats,
                     const std::vector<uint32_t>& words)
{
    TestBlob* blob = NewBlob(allocator);
    // The view ties pointer, count and allocator together, so one Resize stores the new array and
    // updates the count that Transfer later writes.
    auto f = kinetra::MakeArrayView(blob->m_Floats, blob->m_FloatCount, &allocator);
    f.Resize(static_cast<uint32_t>(floats.size()));
    std::copy(floats.begin(), floats.end(), f.begin());
    auto w = kinetra::MakeArrayView(blob->m_Words, blob->m_WordCount, &allocator);
    w.Resize(static_cast<uint32_t>(words.size()));
    std::copy(words.begin(), words.end(), w.begin());
    // Readers check entry 1 of this constant, so ID 12 and the quaternion type must stay in step
    // with those checks.
    blob->m_Constant.Set(
        BuildValueConstant({{11, kinetra::kFloatType}, {12, kinetra::kQuaternionType}}, allocator));
    return blob;
}

std::vector<uint8_t> OtherByteOrderBytes(TestBlob& blob)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    OtherByteOrderWrite transfer(writer);
    transfer.Transfer(blob, "Base");
    transfer.Complete();
    std::vector<uint8_t> bytes(writer.GetFileLength());
    // The cache is split into blocks of 256 bytes, so byte 300 comes from block 1 at offset 44.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = writer.GetCacheBlocks()[i / 256][i % 256];
    return bytes;
}

std::vector<float> Floats(const TestBlob& blob)
{
    // With a null pointer and count 0 both ends of the range are null, which gives an empty
    // vector.
    return std::vector<float>(blob.m_Floats.Get(), blob.m_Floats.Get() + blob.m_FloatCount);
}

void PutUInt32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    // Copies in the host's byte order and works at unaligned positions. The caller must keep at +
    // 4 within the vector, since nothing checks it.
    std::memcpy(bytes.data() + at, &value, 4);
}
} // namespace

TEST(KinetraOffsetPtr, NullAndAddressesResolveRelativeToTheField)
{
    // Keeping both members in one struct fixes their distance: value lies 8 bytes after the start
    // of pointer, so the stored offset must be 8 wherever the struct is placed.
    struct Pair
    {
        OffsetPtr<int> pointer;
        int value = 5;
    } pair;
    EXPECT_TRUE(pair.pointer.IsNull());
    EXPECT_EQ(pair.pointer.Get(), nullptr);
    pair.pointer.Set(&pair.value);
    EXPECT_EQ(pair.pointer.GetOffset(), 8);
    EXPECT_EQ(*pair.pointer, 5);
    // Null is stored as offset 0, so a field cannot be made to point at its own address.
    pair.pointer.Set(nullptr);
    EXPECT_EQ(pair.pointer.GetOffset(), 0);
}

TEST(KinetraOffsetPtr, ABlobCopiedByteForByteResolvesInsideTheCopy)
{
    alignas(16) uint8_t original[512] = {};
    alignas(16) uint8_t copy[512];
    // Record, float array and constant are all carved out of one buffer, so a single memcpy moves
    // them with their distances unchanged.
    kinetra::memory::InPlaceAllocator allocator(original, sizeof(original));
    TestBlob* blob = NewBlob(allocator);
    auto view = kinetra::MakeArrayView(blob->m_Floats, blob->m_FloatCount, &allocator);
    ASSERT_TRUE(view.Resize(3));
    view.begin()[2] = 7.5f;
    blob->m_Constant.Set(BuildValueConstant({{1, kinetra::kFloatType}, {2, kinetra::kFloatType}}, allocator));

    std::memcpy(copy, original, sizeof(original));
    // Overwriting the source makes a pointer that still led there read 0xCD bytes instead of a
    // leftover 7.5.
    std::memset(original, 0xCD, sizeof(original));
    const TestBlob* moved = reinterpret_cast<const TestBlob*>(copy);
    auto inside = [&](const void* p) { return p >= copy && p < copy + sizeof(copy); };
    EXPECT_TRUE(inside(moved->m_Floats.Get()));
    EXPECT_EQ(moved->m_Floats[2], 7.5f);
    ASSERT_TRUE(inside(moved->m_Constant.Get()));
    EXPECT_TRUE(inside(moved->m_Constant->m_ValueArray.Get()));
    EXPECT_EQ(moved->m_Constant->m_ValueArray[1].m_ID, 2u);
}

TEST(KinetraBlobTransfer, NativeSwappedAndConvertingReadsGiveTheSameBits)
{
    ChainedAllocator source;
    // The values are picked for their bits: -0.0f equals 0.0f under ==, 0.1f is inexact, and
    // 0xDEADBEEF has four different bytes, so a missed swap shows.
    TestBlob* blob = FilledBlob(source, {1.5f, -0.0f, 3.0e-38f, 1e30f, 0.1f}, {1, 0xDEADBEEF, 7});
    TypeTree tree;
    DescribeBlob(*blob, tree);
    const std::vector<uint8_t> native = WriteBlob(*blob, &source);
    const std::vector<uint8_t> swapped = OtherByteOrderBytes(*blob);
    ASSERT_EQ(native.size(), swapped.size());
    // If both byte streams were equal, the swapped cases would prove nothing about swapping.
    ASSERT_NE(native, swapped);

    struct Case
    {
        const char* name;
        int kind;
    } cases[] = {{"native", 0}, {"swapped", 1}, {"converting", 2}, {"converting swapped", 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case reads into its own allocator and record, so no case can pass on data left by
        // an earlier one.
        ChainedAllocator target;
        TestBlob* read = NewBlob(target);
        bool sound = false;
        switch (c.kind)
        {
        case 0:
            sound = ReadBlob<StreamRead>(native, *read, &target);
            break;
        case 1:
            sound = ReadBlob<SwappedStreamRead>(swapped, *read, &target);
            break;
        case 2:
            sound = ConvertingReadBlob(native, tree, *read, &target);
            break;
        case 3:
            sound = ConvertingReadBlob(swapped, tree, *read, &target, true);
            break;
        }
        EXPECT_TRUE(sound);
        // Asserted before the memcmp, which would otherwise run past a shorter array.
        ASSERT_EQ(read->m_FloatCount, 5u);
        // Compares bits instead of values, so a lost sign on -0.0f would fail.
        EXPECT_EQ(std::memcmp(read->m_Floats.Get(), blob->m_Floats.Get(), 5 * sizeof(float)), 0);
        ASSERT_EQ(read->m_WordCount, 3u);
        EXPECT_EQ(read->m_Words[1], 0xDEADBEEFu);
        ASSERT_FALSE(read->m_Constant.IsNull());
        ASSERT_EQ(read->m_Constant->m_Count, 2u);
        EXPECT_EQ(read->m_Constant->m_ValueArray[1].m_ID, 12u);
        EXPECT_EQ(read->m_Constant->m_ValueArray[1].m_Type, uint32_t(kinetra::kQuaternionType));
    }
}

TEST(KinetraBlobTransfer, TypeTreeHasTheVectorAndPointerShapes)
{
    ChainedAllocator allocator;
    // An empty blob is enough, since the tree describes types and not contents. Even the null
    // m_Constant must yield a node with the fields of its pointee.
    TestBlob* blob = NewBlob(allocator);
    TypeTree tree;
    DescribeBlob(*blob, tree);
    std::vector<std::string> lines;
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        TypeTreeCursor node(&tree, i);
        // Flattens a node to "depth type name size", for example "3 int size 4", so the whole tree
        // compares as a list of strings.
        lines.push_back(std::to_string(node.GetNode().m_Depth) + " " + node.Type() + " " + node.Name() + " " +
                        std::to_string(node.GetNode().m_ByteSize));
    }
    // Size -1 stands on nodes that hold an array somewhere below them. ValueConstant has a fixed
    // size instead: four 4-byte fields make 16.
    const std::vector<std::string> expected = {
        "0 TestBlob Base -1",
        "1 vector m_Floats -1",
        "2 Array Array -1",
        "3 int size 4",
        "3 float data 4",
        "1 vector m_Words -1",
        "2 Array Array -1",
        "3 int size 4",
        "3 unsigned int data 4",
        "1 OffsetPtr m_Constant -1",
        "2 ValueArrayConstant data -1",
        "3 vector m_ValueArray -1",
        "4 Array Array -1",
        "5 int size 4",
        "5 ValueConstant data 16",
        "6 unsigned int m_ID 4",
        "6 unsigned int m_TypeID 4",
        "6 unsigned int m_Type 4",
        "6 unsigned int m_Index 4",
    };
    EXPECT_EQ(lines, expected);
    // Describing allocated nothing: the null pointer's pointee was a local default.
    EXPECT_TRUE(blob->m_Constant.IsNull());
}

TEST(KinetraBlobTransfer, CountZeroIsNullAndAllocatesNothing)
{
    ChainedAllocator source;
    TestBlob* blob = FilledBlob(source, {}, {});
    const std::vector<uint8_t> bytes = WriteBlob(*blob, &source);
    ChainedAllocator target;
    // Allocated from target directly, before the counting wrapper exists, so the record itself is
    // not among the requests counted.
    TestBlob* read = NewBlob(target);
    // A limit of 100 is far above the two requests expected, so here the wrapper just counts.
    RefusingAllocator counting(target, 100);
    EXPECT_TRUE(ReadBlob<StreamRead>(bytes, *read, &counting));
    EXPECT_EQ(read->m_FloatCount, 0u);
    EXPECT_TRUE(read->m_Floats.IsNull());
    EXPECT_TRUE(read->m_Words.IsNull());
    // The constant's header and its two entries; nothing for the empty arrays.
    EXPECT_EQ(counting.requests, 2);
}

TEST(KinetraBlobTransfer, ReReadAllocatesAnewAndLeavesTheOldBytes)
{
    ChainedAllocator source;
    TestBlob* blob = FilledBlob(source, {1, 2, 3}, {4});
    const std::vector<uint8_t> bytes = WriteBlob(*blob, &source);
    ChainedAllocator target;
    TestBlob* read = NewBlob(target);
    ASSERT_TRUE(ReadBlob<StreamRead>(bytes, *read, &target));
    float* first = read->m_Floats.Get();
    // Acts as a marker: had the second read reused this storage, first[0] would be 1 again. The
    // pointer stays usable because target outlives both reads.
    first[0] = 42.0f;
    ASSERT_TRUE(ReadBlob<StreamRead>(bytes, *read, &target));
    EXPECT_NE(read->m_Floats.Get(), first);
    EXPECT_EQ(read->m_Floats[0], 1.0f);
    EXPECT_EQ(first[0], 42.0f);
}

TEST(KinetraBlobTransfer, NullPointerIsWrittenAsADefaultPointee)
{
    ChainedAllocator allocator;
    TestBlob* blob = NewBlob(allocator);
    const std::vector<uint8_t> bytes = WriteBlob(*blob, &allocator);
    // Two empty arrays and the constant's count 0.
    ASSERT_EQ(bytes.size(), 12u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.end()), std::vector<uint8_t>(4, 0));
    // Writing changes the blob: the null pointer now leads to a default constant. Describing the
    // same blob, by contrast, leaves it null.
    ASSERT_FALSE(blob->m_Constant.IsNull());
    EXPECT_EQ(blob->m_Constant->m_Count, 0u);
    EXPECT_TRUE(blob->m_Constant->m_ValueArray.IsNull());
}

TEST(KinetraBlobTransfer, ConvertingReadFastPathAndPerElementPathAgree)
{
    ChainedAllocator source;
    std::vector<float> values;
    for (int i = 0; i < 300; ++i)
        values.push_back(static_cast<float>(i) * 0.37f - 20.0f);
    TestBlob* blob = FilledBlob(source, values, {9, 8});
    TypeTree tree;
    DescribeBlob(*blob, tree);
    const std::vector<uint8_t> bytes = WriteBlob(*blob, &source);

    ChainedAllocator target;
    TestBlob* fast = NewBlob(target);
    // Must run before the tree is altered below, or both reads would take the per-element path.
    ASSERT_TRUE(ConvertingReadBlob(bytes, tree, *fast, &target));

    // Marking the stored float element as aligned disables the positional read.
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        TypeTreeCursor node(&tree, i);
        // Both tests together match one node, the element of m_Floats. The words' element has type
        // "unsigned int", and the other "data" nodes have record types.
        if (std::string(node.Type()) == "float" && std::string(node.Name()) == "data")
            tree.GetNode(i).m_MetaFlag |= kAlignBytesFlag;
    }
    TestBlob* slow = NewBlob(target);
    ASSERT_TRUE(ConvertingReadBlob(bytes, tree, *slow, &target));
    EXPECT_EQ(Floats(*fast), values);
    EXPECT_EQ(Floats(*slow), values);
}

TEST(KinetraBlobTransfer, ForgedCountFailsTheReadBeforeAnyAllocation)
{
    ChainedAllocator source;
    TestBlob* blob = FilledBlob(source, {1, 2}, {3});
    TypeTree tree;
    DescribeBlob(*blob, tree);
    std::vector<uint8_t> bytes = WriteBlob(*blob, &source);
    // Byte 0 holds the float count. 0x40000000 elements of 4 bytes make 2^32 bytes, which wraps to
    // 0 in 32-bit arithmetic, so a size check done that way would let the count pass.
    PutUInt32(bytes, 0, 0x40000000u);

    for (int converting = 0; converting < 2; ++converting)
    {
        SCOPED_TRACE(converting);
        ChainedAllocator target;
        TestBlob* read = NewBlob(target);
        // The wrapper would grant these requests, so a failed read must come from the count and
        // not from a refusal.
        RefusingAllocator counting(target, 100);
        LogCapture log;
        log.Expect("is corrupted", 1);
        const bool sound = converting ? ConvertingReadBlob(bytes, tree, *read, &counting)
                                      : ReadBlob<StreamRead>(bytes, *read, &counting);
        EXPECT_FALSE(sound);
        EXPECT_EQ(read->m_FloatCount, 0u);
        EXPECT_TRUE(read->m_Floats.IsNull());
        // Nothing was sized from the forged count.
        EXPECT_LT(counting.largest, 4096u);
    }
}

TEST(KinetraBlobTransfer, AllocatorRefusalFailsTheReadAndStoresNothing)
{
    ChainedAllocator source;
    TestBlob* blob = FilledBlob(source, {1, 2, 3}, {4, 5});
    TypeTree tree;
    DescribeBlob(*blob, tree);
    const std::vector<uint8_t> bytes = WriteBlob(*blob, &source);
    // Kind 0 is a native read and kind 1 a converting read, both with a refusing allocator. Kind 2
    // is a native read with no allocator at all.
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(kind);
        ChainedAllocator target;
        TestBlob* read = NewBlob(target);
        RefusingAllocator refusing(target, 0);
        LogCapture log;
        // All four messages are expected in one read, so a refused array does not stop the
        // transfer: it goes on to the members after it.
        log.Expect("Could not allocate blob storage for 'm_Floats'", 1);
        log.Expect("Could not allocate blob storage for 'm_Words'", 1);
        log.Expect("Could not allocate blob storage for 'm_Constant'", 1);
        // The constant's fields are still read past, into a local that is dropped.
        log.Expect("Could not allocate blob storage for 'm_ValueArray'", 1);
        bool sound = true;
        if (kind == 0)
            sound = ReadBlob<StreamRead>(bytes, *read, &refusing);
        else if (kind == 1)
            sound = ConvertingReadBlob(bytes, tree, *read, &refusing);
        else
            sound = ReadBlob<StreamRead>(bytes, *read, nullptr);
        EXPECT_FALSE(sound);
        EXPECT_EQ(read->m_FloatCount, 0u);
        EXPECT_TRUE(read->m_Floats.IsNull());
        EXPECT_EQ(read->m_WordCount, 0u);
        EXPECT_TRUE(read->m_Constant.IsNull());
        // Four requests are one each for the floats, the words, the constant and its value array.
        // In kind 2 the reader never receives this allocator, so its counter stays 0.
        EXPECT_EQ(refusing.requests, kind == 2 ? 0 : 4);
    }
}
