/*
 * Stores an object together with its type tree and reads it into a different type through
 * ConvertingRead, which finds fields by the stored tree instead of by their order in the target.
 * The small structs come in pairs or variants, one describing the stored layout and one the layout
 * wanted now. Convert in the fixture joins the steps: build the tree, write the bytes in either
 * byte order, open a reader over the blocks, then transfer into the target. A field that the
 * stored data lacks, or whose type has no conversion, leaves the target's value as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Files/AsyncRead/StreamedResource.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
struct OldMaterial
{
    // Strings of different lengths in front of the numbers: to reach bouncyness the reader has to
    // work out the size of a field the target never asks for.
    std::vector<EngineString> m_Dropped = {EngineString("a"), EngineString("bcdef")};
    float bouncyness = 0.75f;
    float friction = 0.25f;
    static const char* GetTypeString() { return "PhysicMaterial"; }
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        t.Transfer(m_Dropped, "m_Dropped");
        t.Transfer(bouncyness, "bouncyness");
        t.Transfer(friction, "friction");
    }
};

struct Material
{
    float friction = 0;
    float bounciness = 0;
    static const char* GetTypeString() { return "PhysicMaterial"; }
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        t.Transfer(friction, "friction");
        t.Transfer(bounciness, "bounciness");
    }
};

struct Versioned
{
    int32_t value = 5;
    // Both flags start with the opposite of what the test expects, so they come out right only if
    // the queries ran.
    bool smallerOrEqualTwo = false;
    bool smallerOrEqualOne = true;
    static const char* GetTypeString() { return "Versioned"; }
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        t.SetVersion(2);
        // The condition is resolved at compile time, so transfer types without version queries can
        // still instantiate this function.
        if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
        {
            smallerOrEqualTwo = t.IsVersionSmallerOrEqual(2);
            smallerOrEqualOne = t.IsVersionSmallerOrEqual(1);
            EXPECT_TRUE(t.IsCurrentVersion());
        }
        t.Transfer(value, "value");
    }
};

struct Blob
{
    std::vector<uint8_t> bytes;
    static const char* GetTypeString() { return "Blob"; }
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        int32_t count = static_cast<int32_t>(bytes.size());
        t.TransferTypeless(&count, "m_Data", 0);
        // When reading, count now holds the stored value, and the vector must have that size
        // before data() is taken below. When writing, the size is already right.
        if constexpr (TransferFunction::kIsReading)
            bytes.resize(static_cast<size_t>(count));
        t.TransferTypelessData(count, bytes.data());
    }
};

struct OldResource
{
    EngineString m_Source = "audio.resS";
    // Needs more than 32 bits, so a conversion that cut the offset to 32 bits would give 0.
    uint64_t m_Offset = 0x100000000ull;
    static const char* GetTypeString() { return "StreamedResource"; }
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        t.Transfer(m_Source, "m_Source");
        t.Align();
        t.Transfer(m_Offset, "m_Offset");
    }
};

class ConvertingReadTest : public ::testing::Test
{
protected:
    // The converters are shared state outside the fixture, so each test registers them anew and
    // clears them afterwards.
    void SetUp() override { RegisterBuiltinConverters(); }
    void TearDown() override { ClearConverters(); }

    // Writes `stored` with its tree (in either byte order) and reads it back
    // into `target` guided by that tree; answers the end position.
    template <class Stored, class Target>
    uint64_t Convert(Stored& stored, Target& target, bool bigEndian = false)
    {
        // The tree is built from the stored type, never from the target, because it describes the
        // bytes that are about to be written.
        TypeTree tree;
        TypeTreeBuild builder(tree, 0);
        builder.Transfer(stored, "Base");
        MemoryStream stream;
        if (bigEndian)
        {
            OtherByteOrderWrite writer(stream.writer);
            writer.Transfer(stored, "Base");
            writer.Complete();
        }
        else
            stream.Write(stored);
        // Taken after the write is complete, as it bounds both the reader and the transfer.
        uint64_t size = stream.writer.GetFileLength();
        MemoryCacherReadBlocks reader(stream.writer.GetCacheBlocks(), static_cast<int32_t>(size), 256);
        // The flag must agree with the writer chosen above: swapped bytes read without it would
        // give wrong numbers and wrong counts.
        ConvertingRead transfer(tree.Root(), 0, size, bigEndian ? uint32_t(kTransferOtherByteOrder) : 0u,
                                kMemTempAlloc);
        // The cursor inside the transfer has to be opened on the blocks before the first field is
        // read.
        transfer.GetCachedReader().InitRead(reader, 0, size);
        transfer.Transfer(target, "Base");
        return transfer.GetCachedReader().EndRead();
    }
};

template <class T> struct One
{
    // Without a constructor the struct stays an aggregate, so tests can write One<int32_t>
    // stored{-1}. Every instantiation answers the same type string, which leaves the type of
    // m_Value as the difference to convert.
    T m_Value{};
    static const char* GetTypeString() { return "One"; }
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        t.Transfer(m_Value, "m_Value");
        t.Align();
    }
};

struct Forward
{
    int32_t a = 0;
    EngineString text;
    std::vector<EngineString> names;
    double d = 0;
    dynamic_array<int16_t> shorts;
    static const char* GetTypeString() { return "Order"; }
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        t.Transfer(a, "a");
        t.Transfer(text, "text");
        t.Align();
        t.Transfer(names, "names");
        t.Transfer(d, "d");
        t.Transfer(shorts, "shorts");
        t.Align();
    }
};

struct Reversed : Forward
{
    // Hides Forward::Transfer; templates can't be virtual, so Convert picks this one through its
    // Target parameter. It makes no Align calls, although the stored data is padded, so finding
    // the fields can't depend on the target asking for alignment.
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        t.Transfer(shorts, "shorts");
        t.Transfer(d, "d");
        t.Transfer(names, "names");
        t.Transfer(text, "text");
        t.Transfer(a, "a");
    }
};

void Fill(Forward& value)
{
    value.a = -12;
    value.text = "hello";
    value.names = {EngineString("x"), EngineString(""), EngineString("three")};
    value.d = 2.5;
    // 300 is 0x012C and would read as 0x2C01, 11265, if its bytes were left unswapped; -1 looks
    // the same in both orders.
    value.shorts.assign({-1, 7, 300});
}

void ExpectFilled(const Forward& value)
{
    EXPECT_EQ(value.a, -12);
    EXPECT_STREQ(value.text.c_str(), "hello");
    // ASSERT leaves this function when the size is wrong, so the index below stays inside the
    // vector.
    ASSERT_EQ(value.names.size(), 3u);
    EXPECT_STREQ(value.names[2].c_str(), "three");
    EXPECT_EQ(value.d, 2.5);
    ASSERT_EQ(value.shorts.size(), 3u);
    EXPECT_EQ(value.shorts[2], 300);
}
} // namespace

TEST_F(ConvertingReadTest, ReadsFieldsInStoredAndReverseOrderInBothByteOrders)
{
    for (bool bigEndian : {false, true})
    {
        Forward stored;
        Fill(stored);
        Forward forward;
        Convert(stored, forward, bigEndian);
        ExpectFilled(forward);
        // A fresh target, so values from the forward read can't pass for values read in reverse.
        Reversed reversed;
        Convert(stored, reversed, bigEndian);
        ExpectFilled(reversed);
    }
}

TEST_F(ConvertingReadTest, ConvertsBetweenNumericTypes)
{
    {
        One<int32_t> stored{-1};
        One<uint8_t> asByte;
        Convert(stored, asByte);
        // The low byte of 0xFFFFFFFF is kept, which is 255; as bool, any non-zero value counts as
        // true.
        EXPECT_EQ(asByte.m_Value, 255);
        One<bool> asBool;
        Convert(stored, asBool);
        EXPECT_TRUE(asBool.m_Value);
        One<float> asFloat;
        Convert(stored, asFloat);
        EXPECT_EQ(asFloat.m_Value, -1.0f);
    }
    for (bool bigEndian : {false, true})
    {
        // The stored type is unsigned, so widening fills with zeros and gives 65535, not -1.
        One<uint16_t> stored{0xFFFF};
        One<int32_t> asInt;
        Convert(stored, asInt, bigEndian);
        EXPECT_EQ(asInt.m_Value, 65535);
    }
    {
        // Here the stored type is signed: -2 is sign-extended to 64 bits before it becomes
        // unsigned, hence the leading F digits.
        One<int8_t> stored{-2};
        One<uint64_t> asWide;
        Convert(stored, asWide, true);
        EXPECT_EQ(asWide.m_Value, 0xFFFFFFFFFFFFFFFEull);
    }
    {
        One<float> stored{3.5f};
        // Float to integer is not converted, so the field keeps the 41 it had before the read,
        // while float to double below does convert.
        One<int32_t> untouched{41};
        Convert(stored, untouched);
        EXPECT_EQ(untouched.m_Value, 41);
        One<double> asDouble;
        Convert(stored, asDouble);
        EXPECT_EQ(asDouble.m_Value, 3.5);
    }
}

TEST_F(ConvertingReadTest, ReadsARenamedFieldAndSkipsDroppedOnes)
{
    OldMaterial stored;
    Material current;
    // Material asks for friction first, though bouncyness is stored before it, and receives the
    // old field under its new spelling.
    Convert(stored, current);
    EXPECT_EQ(current.bounciness, 0.75f);
    EXPECT_EQ(current.friction, 0.25f);
}

TEST_F(ConvertingReadTest, VersionQueriesSeeTheStoredVersion)
{
    Versioned stored, target;
    Convert(stored, target);
    EXPECT_TRUE(target.smallerOrEqualTwo);
    EXPECT_FALSE(target.smallerOrEqualOne);
    EXPECT_EQ(target.value, 5);
}

TEST_F(ConvertingReadTest, TypelessBytesKeepTheirOrderInSwappedData)
{

    // The count in front of the bytes is a number and gets swapped, but the bytes themselves must
    // not be.
    for (bool bigEndian : {false, true})
    {
        Blob stored;
        stored.bytes = {1, 2, 3, 4, 5};
        Blob read;
        Convert(stored, read, bigEndian);
        EXPECT_EQ(read.bytes, stored.bytes);
    }
}

TEST_F(ConvertingReadTest, StreamedResourceLacksAbsentFields)
{
    OldResource stored;
    for (bool bigEndian : {false, true})
    {
        StreamedResource read;
        // OldResource stores no m_Size, so this value has to survive the read.
        read.m_Size = 99;
        Convert(stored, read, bigEndian);
        EXPECT_STREQ(read.m_Source.c_str(), "audio.resS");
        EXPECT_EQ(read.m_Offset, 0x100000000ull);
        EXPECT_EQ(read.m_Size, 99u);
    }
}

// A count the object's bytes cannot hold is corruption, not an allocation.
TEST_F(ConvertingReadTest, ImplausibleArrayCountReadsAsEmpty)
{
    One<dynamic_array<int32_t>> stored;
    stored.m_Value.assign({1, 2});
    TypeTree tree;
    TypeTreeBuild builder(tree, 0);
    builder.Transfer(stored, "Base");
    MemoryStream stream;
    // The tree only describes the layout, so it can be paired with other bytes. The count here is
    // 0x7FFFFFFF, which at 4 bytes each needs 8589934588 bytes, while 4 are left.
    stream.SetBytes({0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0});
    MemoryCacherReadBlocks reader(stream.writer.GetCacheBlocks(), 8, 256);
    ConvertingRead transfer(tree.Root(), 0, 8, 0, kMemTempAlloc);
    transfer.GetCachedReader().InitRead(reader, 0, 8);
    LogCapture capture;
    capture.Expect("is corrupted!");
    One<dynamic_array<int32_t>> read;
    transfer.Transfer(read, "Base");
    transfer.GetCachedReader().EndRead();
    EXPECT_TRUE(read.m_Value.empty());
}
