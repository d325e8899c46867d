/*
 * Checks the packing of floats, integers and rotations into bits by storing small inputs,
 * comparing exact codes or bytes, and loading them back. Items lie end to end, the first in the
 * lowest bits, so the expected bytes can be worked out by hand. Loads are also started in the
 * middle of a byte, spread over strided records, and tried on vectors whose counts do not fit
 * their data, where they must return false. The transfer tests pin the serialized bytes of two
 * layouts and their type trees, so a changed rounding rule or field order shows up as a failed
 * comparison.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Meshes/Compression/PackedBitVector.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"

namespace
{
std::vector<uint8_t> DataOf(const PackedBitVector& v)
{
    return std::vector<uint8_t>(v.m_Data.begin(), v.m_Data.end());
}

// Loads the whole vector as one chunk, or as zero chunks when it is empty. The -99 fill makes an
// item that the load skipped stand out in the comparison.
std::vector<float> LoadAll(const PackedBitVector& v)
{
    std::vector<float> out(v.m_NumItems, -99.0f);
    EXPECT_TRUE(v.LoadFloats(out.data(), v.m_NumItems, 0, 0, v.m_NumItems == 0 ? 0 : 1));
    return out;
}
} // namespace

// With a range of zero there is nothing to tell the items apart, so the 12 requested bits become
// 0, no data is stored, and a load has to rebuild the three items from m_Start alone.
TEST(PackedBitVector, EqualFloatsUseNoBits)
{
    const float values[] = {2.5f, 2.5f, 2.5f};
    PackedBitVector v;
    v.StoreFloats(values, 3, 0, 1, 12, false);
    EXPECT_EQ(v.m_BitSize, 0);
    EXPECT_TRUE(v.m_Data.empty());
    EXPECT_EQ(v.m_Start, 2.5f);
    EXPECT_EQ(LoadAll(v), std::vector<float>(3, 2.5f));
}

// Two bits give codes 0 to 3 over the range 0 to 1. The middle value scales to 0.5 * 3 = 1.5, is
// stored as 2 and comes back as 2/3, while both ends of the range stay exact.
TEST(PackedBitVector, QuantisesFloatsToCodesAndBack)
{
    const float values[] = {0.0f, 0.5f, 1.0f};
    PackedBitVector v;
    v.StoreFloats(values, 3, 0, 1, 2, false);
    EXPECT_EQ(v.m_BitSize, 2);
    // Codes 0, 2, 3 at two bits each: 00 10 11.
    EXPECT_EQ(DataOf(v), std::vector<uint8_t>({0x38}));
    const std::vector<float> back = LoadAll(v);
    EXPECT_EQ(back[0], 0.0f);
    EXPECT_NEAR(back[1], 0.6666667f, 1e-7f);
    EXPECT_EQ(back[2], 1.0f);
}

TEST(PackedBitVector, AdjustedBitSizeFollowsTheRange)
{
    struct Case
    {
        float range;
        int requested;
        bool adjust;
        int bits;
    };
    // The adjusted sizes agree with adding the rounded-up log2 of the range to the request: 8 - 2
    // = 6 for 0.25 and 16 + 10 = 26 for 1000. For 1048576 the sum 20 + 20 passes the limit and is
    // held at 32, as is an unadjusted request for 40.
    const Case cases[] = {
        {0.25f, 8, true, 6},      {1000.0f, 16, true, 26}, {1048576.0f, 20, true, 32},
        {1000.0f, 16, false, 16}, {1.0f, 40, false, 32},
    };
    for (const Case& c : cases)
    {
        const float values[] = {1.0f, 1.0f + c.range};
        PackedBitVector v;
        v.StoreFloats(values, 2, 0, 1, c.requested, c.adjust);
        EXPECT_EQ(v.m_BitSize, c.bits) << c.range;
        // The data is rounded up to whole bytes: two items of 26 bits are 52 bits and take 7
        // bytes.
        EXPECT_EQ(v.m_Data.size(), (2u * c.bits + 7) / 8);
        const std::vector<float> back = LoadAll(v);
        EXPECT_FLOAT_EQ(back[1], 1.0f + c.range) << c.range << " " << c.requested;
    }
}

TEST(PackedBitVector, PacksIntegersAtTheLeastBitSize)
{
    struct Case
    {
        std::vector<uint32_t> values;
        int bits;
        std::vector<uint8_t> bytes;
    };
    // The largest value sets the size for the whole vector. For 5, 1, 7 that is 3 bits, and 5 + (1
    // << 3) + (7 << 6) = 0x1CD, stored low byte first. 255 and 256 sit on either side of a size
    // step, and a vector of zeros needs no bits at all.
    const Case cases[] = {
        {{5, 1, 7}, 3, {0xCD, 0x01}},
        {{255, 0}, 8, {0xFF, 0x00}},
        {{256}, 9, {0x00, 0x01}},
        {{0, 0, 0}, 0, {}},
        {{0xFFFFFFFFu, 1}, 32, {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        PackedIntVector v;
        v.StoreInts(c.values.data(), static_cast<int32_t>(c.values.size()));
        EXPECT_EQ(v.m_BitSize, c.bits);
        EXPECT_EQ(DataOf(v), c.bytes);
        std::vector<uint32_t> back(c.values.size());
        ASSERT_TRUE(v.LoadInts(back.data()));
        EXPECT_EQ(back, c.values);
    }
    // The 16-bit overloads go through the same packing; 65535 forces the full 16 bits.
    const uint16_t shorts[] = {300, 2, 65535};
    PackedIntVector v;
    v.StoreInts(shorts, 3);
    EXPECT_EQ(v.m_BitSize, 16);
    uint16_t back[3] = {};
    ASSERT_TRUE(v.LoadInts(back));
    EXPECT_EQ(std::vector<uint16_t>(back, back + 3), std::vector<uint16_t>(shorts, shorts + 3));
}

// A rotation takes 3 header bits and three components in 9 + 10 + 10 bits. Components map from
// -1..1 to the code range, so zero falls between two codes: 255.5 is stored as 255 and loads as
// 255 / 511 * 2 - 1 = -0.0019569. The dropped component is rebuilt from unit length, which is why
// w comes back slightly below 1.
TEST(PackedBitVector, PacksRotationsIn32Bits)
{
    const float identity[] = {0.0f, 0.0f, 0.0f, 1.0f};
    PackedQuatVector v;
    v.StoreRotations(identity, 1);
    ASSERT_EQ(v.m_Data.size(), 4u);
    uint32_t word = 0;
    std::memcpy(&word, v.m_Data.data(), 4);
    EXPECT_EQ(word & 7u, 3u);              // header: w dropped, positive
    EXPECT_EQ((word >> 3) & 0x1FFu, 255u); // x at 9 bits
    EXPECT_EQ((word >> 12) & 0x3FFu, 511u);
    EXPECT_EQ((word >> 22) & 0x3FFu, 511u);
    float back[4];
    ASSERT_TRUE(v.LoadRotations(back));
    EXPECT_NEAR(back[0], -0.0019569f, 1e-7f);
    EXPECT_NEAR(back[1], -0.0009775f, 1e-7f);
    EXPECT_NEAR(back[2], -0.0009775f, 1e-7f);
    EXPECT_NEAR(back[3], 0.9999971f, 1e-7f);

    // |x| = |w|: the tie keeps x as the dropped component; negative x sets the sign.
    const float tie[] = {-0.5f, 0.5f, 0.5f, 0.5f, 0.1f, -0.9f, 0.3f, 0.3f};
    PackedQuatVector t;
    t.StoreRotations(tie, 2);
    std::memcpy(&word, t.m_Data.data(), 4);
    EXPECT_EQ(word & 7u, 4u);
    std::memcpy(&word, t.m_Data.data() + 4, 4);
    EXPECT_EQ(word & 7u, 5u);
    float two[8];
    ASSERT_TRUE(t.LoadRotations(two));
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(two[i], tie[i], 0.01f);
}

TEST(PackedBitVector, LoadsFromAnItemInTheMiddleOfAByte)
{
    std::vector<float> values;
    for (int i = 0; i < 16; ++i)
        values.push_back(float(i));
    PackedBitVector v;
    v.StoreFloats(values.data(), 16, 0, 1, 4, false); // codes equal the values at 4 bits
    ASSERT_EQ(v.m_BitSize, 4);
    // At 4 bits an odd item starts at the upper half of a byte; item 5, for example, begins at bit
    // 20, which is bit 4 of byte 2.
    for (uint32_t k : {1u, 3u, 5u})
    {
        float out[2] = {-1, -1};
        ASSERT_TRUE(v.LoadFloats(out, 2, 8, k, 1));
        EXPECT_EQ(out[0], float(k));
        EXPECT_EQ(out[1], float(k + 1));
    }
    // Chunks at a stride: three items per chunk into 16-byte records.
    float strided[4 * 4] = {};
    // Starting at item 2, the four chunks take items 2-4, 5-7, 8-10 and 11-13, so the last one
    // written is strided[14] = 13. The fourth float of a record is outside the chunk and must stay
    // untouched.
    ASSERT_TRUE(v.LoadFloats(strided, 3, 16, 2, 4));
    EXPECT_EQ(strided[0], 2.0f);
    EXPECT_EQ(strided[4], 5.0f);
    EXPECT_EQ(strided[14], 13.0f);
    EXPECT_EQ(strided[3], 0.0f);
}

TEST(PackedBitVector, RefusesDataThatDoesNotHoldItsItems)
{
    struct Case
    {
        uint32_t items;
        uint8_t bits;
        size_t bytes;
    };
    // In order: 0x80000000 * 8 bits wraps to 0 in 32-bit arithmetic and would seem to fit; 200
    // bits is too wide for an item although 75 bytes would hold three of them; 24 bits need 3
    // bytes, not 2; 50 bits need 7 bytes, not 6.
    const Case cases[] = {{0x80000000u, 8, 4}, {3, 200, 100}, {3, 8, 2}, {5, 10, 6}};
    for (const Case& c : cases)
    {
        PackedBitVector v;
        v.m_NumItems = c.items;
        v.m_BitSize = c.bits;
        v.m_Range = 1.0f;
        v.m_Data.resize_fill(c.bytes, 0xAB);
        EXPECT_FALSE(v.IsConsistent());
        float out[4] = {};
        // One item is requested, which the bytes might well hold; the load is refused because the
        // vector as a whole is inconsistent.
        EXPECT_FALSE(v.LoadFloats(out, 1, 4, 0, 1));
        uint32_t ints[4] = {};
        EXPECT_FALSE(v.LoadInts(ints));
    }
    // Four bytes per rotation times this count also wraps to 0 in 32 bits.
    PackedQuatVector q;
    q.m_NumItems = 0x80000000u;
    q.m_Data.resize_fill(4, 0);
    float quat[4];
    EXPECT_FALSE(q.LoadRotations(quat));

    // Asking for more items than the vector holds is refused as well.
    const float values[] = {0.0f, 1.0f};
    PackedBitVector v;
    v.StoreFloats(values, 2, 0, 1, 8, false);
    float out[3];
    EXPECT_FALSE(v.LoadFloats(out, 3, 12, 0, 1));
    // Item 2 is one past the end of a vector of two.
    EXPECT_FALSE(v.LoadFloats(out, 1, 4, 2, 1));
}

TEST(PackedBitVectorTransfer, WritesTheRangeAndIntegerLayouts)
{
    const float values[] = {0.0f, 0.5f, 1.0f};
    PackedBitVector floats;
    floats.StoreFloats(values, 3, 0, 1, 2, false);
    MemoryStream stream;
    stream.Write(floats);
    // Count, range 1.0f, start 0.0f, byte count, the data byte padded to four bytes, then the bit
    // size, padded as well.
    const std::vector<uint8_t> expected = {3, 0, 0, 0, 0,    0, 0x80, 0x3F, 0, 0, 0, 0,
                                           1, 0, 0, 0, 0x38, 0, 0,    0,    2, 0, 0, 0};
    EXPECT_EQ(stream.Bytes(), expected);

    const uint32_t ints[] = {5, 1, 7};
    PackedIntVector packed;
    packed.StoreInts(ints, 3);
    MemoryStream intStream;
    intStream.Write(packed);
    // The integer layout has no range and start; the rest keeps its order.
    const std::vector<uint8_t> intBytes = {3, 0, 0, 0, 2, 0, 0, 0, 0xCD, 0x01, 0, 0, 3, 0, 0, 0};
    EXPECT_EQ(intStream.Bytes(), intBytes);

    // Both read back, the swapped reader from the other byte order.
    PackedIntVector read;
    StreamRead reader;
    intStream.Read(read, reader);
    EXPECT_EQ(read.m_NumItems, 3u);
    EXPECT_EQ(read.m_BitSize, 3);
    EXPECT_EQ(DataOf(read), DataOf(packed));

    MemoryStream other;
    // The counts have their bytes reversed, but the packed data does not, because it is an array
    // of single bytes and has no byte order.
    other.SetBytes({0, 0, 0, 3, 0, 0, 0, 2, 0xCD, 0x01, 0, 0, 3, 0, 0, 0});
    PackedIntVector swapped;
    SwappedStreamRead swappedReader;
    other.Read(swapped, swappedReader);
    EXPECT_EQ(swapped.m_NumItems, 3u);
    EXPECT_EQ(DataOf(swapped), DataOf(packed));
}

TEST(PackedBitVectorTransfer, DescribesBothFormsInTypeTrees)
{
    // Flattens a tree to one "depth type name" string per node, so a whole layout can be compared
    // at once.
    auto lines = [](auto& vector)
    {
        TypeTree tree;
        TypeTreeBuild builder(tree, 0);
        builder.Transfer(vector, "Base");
        std::vector<std::string> out;
        for (size_t i = 0; i < tree.GetNodeCount(); ++i)
        {
            TypeTreeCursor node(&tree, i);
            out.push_back(std::to_string(node.GetNode().m_Depth) + " " + node.Type() + " " + node.Name());
        }
        return out;
    };
    PackedBitVector floats;
    PackedIntVector ints;
    const std::vector<std::string> range = {
        "0 PackedBitVector Base",
        "1 unsigned int m_NumItems",
        "1 float m_Range",
        "1 float m_Start",
        "1 vector m_Data",
        "2 Array Array",
        "3 int size",
        "3 UInt8 data",
        "1 UInt8 m_BitSize",
    };
    // Both forms carry the type name PackedBitVector; what tells them apart is whether m_Range and
    // m_Start are present.
    const std::vector<std::string> integer = {
        "0 PackedBitVector Base",
        "1 unsigned int m_NumItems",
        "1 vector m_Data",
        "2 Array Array",
        "3 int size",
        "3 UInt8 data",
        "1 UInt8 m_BitSize",
    };
    EXPECT_EQ(lines(floats), range);
    EXPECT_EQ(lines(ints), integer);
}
