/*
 * Checks the byte layout of gradients, matrices and colours in a stream, and the conversions made
 * when they are read. Values are written through a MemoryStream and then inspected as raw bytes,
 * read back directly, or read through ConvertingRead against a type tree built from the stored
 * value. ConvertColor carries that last route for the colour tests and the safe-read test alike.
 * Stored and target types may differ there, because fields are matched by the names they are
 * transferred under.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"

// Eight 4-byte keys fill bytes 0 to 31, eight 2-byte colour times start at 32 and eight alpha
// times at 48. The two counts sit at 64 and 65, and two zero bytes bring the total to 68.
TEST(GradientTransfer, StreamIsSixtyEightBytesInFieldOrder)
{
    Gradient gradient;
    gradient.m_Keys[0] = ColorRGBA32(1, 2, 3, 4);
    gradient.m_ColorTimes[1] = 0x1234;
    gradient.m_AlphaTimes[7] = 0xABCD;
    gradient.m_NumColorKeys = 5;
    gradient.m_NumAlphaKeys = 6;
    MemoryStream stream;
    stream.Write(gradient);
    std::vector<uint8_t> bytes = stream.Bytes();
    ASSERT_EQ(bytes.size(), 68u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    // Colour time 1 starts at 32 + 1 * 2, and its low byte 0x34 comes first.
    EXPECT_EQ(bytes[32 + 2], 0x34);
    EXPECT_EQ(bytes[32 + 3], 0x12);
    EXPECT_EQ(bytes[48 + 14], 0xCD);
    EXPECT_EQ(bytes[48 + 15], 0xAB);
    EXPECT_EQ(bytes[64], 5);
    EXPECT_EQ(bytes[65], 6);
    EXPECT_EQ(bytes[66] | bytes[67], 0);
}

TEST(GradientTransfer, ReadRepairsASingleKeyToTwoSpanningTheRange)
{
    Gradient gradient;
    gradient.m_Keys[0] = ColorRGBA32(10, 20, 30, 40);
    gradient.m_Keys[1] = ColorRGBA32(0, 0, 0, 0);
    // Times the repair has to overwrite on reading: colour time 0 goes from 500 to 0 and alpha
    // time 1 from 7 to 65535.
    gradient.m_ColorTimes[0] = 500;
    gradient.m_AlphaTimes[1] = 7;
    gradient.m_NumColorKeys = 1;
    gradient.m_NumAlphaKeys = 1;
    MemoryStream stream;
    stream.Write(gradient);

    Gradient back;
    StreamRead transfer;
    EXPECT_EQ(stream.Read(back, transfer), 68u);
    EXPECT_EQ(back.m_NumColorKeys, 2);
    EXPECT_EQ(back.m_NumAlphaKeys, 2);
    // With one colour key and one alpha key stored, all four channels of key 1 become those of key
    // 0.
    EXPECT_EQ(back.m_Keys[1], ColorRGBA32(10, 20, 30, 40));
    EXPECT_EQ(back.m_ColorTimes[0], 0);
    EXPECT_EQ(back.m_ColorTimes[1], 65535);
    EXPECT_EQ(back.m_AlphaTimes[0], 0);
    EXPECT_EQ(back.m_AlphaTimes[1], 65535);
}

TEST(MatrixTransfer, ElementsAreWrittenRowByRow)
{
    Matrix4x4f matrix;
    // Each element holds its own index in m_Data, so a written value names the slot it came from.
    // Slot 4 is written second, which means that memory runs column by column while the stream
    // runs row by row.
    for (int i = 0; i < 16; ++i)
        matrix.m_Data[i] = static_cast<float>(i);
    MemoryStream stream;
    stream.Write(matrix);
    std::vector<uint8_t> bytes = stream.Bytes();
    ASSERT_EQ(bytes.size(), 64u);
    float written[16];
    std::memcpy(written, bytes.data(), 64);
    EXPECT_EQ(written[1], 4.0f) << "e01 is row 0, column 1";
    EXPECT_EQ(written[4], 1.0f) << "e10 is row 1, column 0";
    EXPECT_EQ(written[15], 15.0f);
}

namespace
{
// Gives both colour types the same outer type and field name, so a tree made from
// Tinted<ColorRGBA> matches a Tinted<ColorRGBA32> reader down to the colour itself, where the
// conversion happens.
template <class Color> struct Tinted
{
    Color m_Color;
    static const char* GetTypeString() { return "Tinted"; }
    template <class TransferFunction> void Transfer(TransferFunction& t) { t.Transfer(m_Color, "m_Color"); }
};

// Writes `stored` with its own tree in the given byte order and reads it into
// `target` through the converting read.
template <class Stored, class Target> void ConvertColor(Stored& stored, Target& target, bool otherByteOrder)
{
    // The tree has to come from the stored type, not the target: it tells the converting read
    // which fields the bytes really hold.
    TypeTree tree;
    TypeTreeBuild builder(tree, 0);
    builder.Transfer(stored, "Base");
    MemoryStream stream;
    if (otherByteOrder)
    {
        OtherByteOrderWrite writer(stream.writer);
        writer.Transfer(stored, "Base");
        writer.Complete();
    }
    else
        stream.Write(stored);
    uint64_t size = stream.writer.GetFileLength();
    MemoryCacherReadBlocks reader(stream.writer.GetCacheBlocks(), static_cast<int32_t>(size), 256);
    // The flag must agree with the writer chosen above, or multi-byte values would be read with
    // their bytes reversed.
    ConvertingRead transfer(tree.Root(), 0, size, otherByteOrder ? uint32_t(kTransferOtherByteOrder) : 0u,
                            kMemTempAlloc);
    transfer.GetCachedReader().InitRead(reader, 0, size);
    transfer.Transfer(target, "Base");
    // Ending exactly at the stored size catches a conversion that consumes too few or too many
    // bytes.
    EXPECT_EQ(transfer.GetCachedReader().EndRead(), size);
}
} // namespace

TEST(ColorRGBA32Transfer, PackedColourIsAVersionTwoNodeOfOneWord)
{
    Tinted<ColorRGBA32> value;
    TypeTree tree;
    TypeTreeBuild builder(tree, 0);
    builder.Transfer(value, "Base");
    TypeTreeCursor color = tree.Root().FirstChild();
    ASSERT_TRUE(color.IsValid());
    EXPECT_STREQ(color.Type(), "ColorRGBA");
    EXPECT_EQ(color.Version(), 2);
    ASSERT_TRUE(color.FirstChild().IsValid());
    EXPECT_STREQ(color.FirstChild().Name(), "rgba");
    EXPECT_STREQ(color.FirstChild().Type(), "unsigned int");
}

TEST(ColorRGBA32Transfer, ConvertingReadTakesPackedAndFloatColoursInBothByteOrders)
{
    for (bool otherByteOrder : {false, true})
    {
        Tinted<ColorRGBA32> packed;
        // Four different channels make a wrong swap visible: with the word reversed they would
        // come back as 250, 3, 2, 1.
        packed.m_Color = ColorRGBA32(1, 2, 3, 250);
        Tinted<ColorRGBA32> back;
        ConvertColor(packed, back, otherByteOrder);
        EXPECT_EQ(back.m_Color, ColorRGBA32(1, 2, 3, 250)) << otherByteOrder;

        Tinted<ColorRGBA> floats;
        floats.m_Color = ColorRGBA(1.0f, 0.5f, -2.0f, 7.0f);
        Tinted<ColorRGBA32> converted;
        ConvertColor(floats, converted, otherByteOrder);
        // Floats are clamped to 0..1, scaled by 255 and rounded: 0.5 gives 127.5 and then 128, -2
        // gives 0 and 7 gives 255.
        EXPECT_EQ(converted.m_Color, ColorRGBA32(255, 128, 0, 255)) << otherByteOrder;
    }
}

namespace
{
// A pair of floats and a quadruple stored under type names of their own.
struct StoredPair
{
    float x = 3.0f;
    float y = 4.0f;
    static const char* GetTypeString() { return "Pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        t.Transfer(x, "x");
        t.Transfer(y, "y");
    }
};
struct StoredQuad
{
    float x = 0.5f, y = -0.5f, z = 0.25f, w = 1.0f;
    static const char* GetTypeString() { return "Quad"; }
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        t.Transfer(x, "x");
        t.Transfer(y, "y");
        t.Transfer(z, "z");
        t.Transfer(w, "w");
    }
};
// Has no m_Missing field, which is what SafeReadTurn asks for in vain.
struct StoredTurn
{
    StoredPair m_Offset;
    StoredQuad m_Rotation;
    static const char* GetTypeString() { return "Turn"; }
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        t.Transfer(m_Offset, "m_Offset");
        t.Transfer(m_Rotation, "m_Rotation");
    }
};
// The flags start at the opposite of what the test expects, so a helper that returned nothing
// useful could not pass unnoticed.
struct SafeReadTurn
{
    Vector2f offset = Vector2f(-1.0f, -1.0f);
    Quaternionf rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    Vector2f missing = Vector2f(9.0f, 9.0f);
    bool offsetRead = false;
    bool rotationRead = false;
    bool missingRead = true;
    static const char* GetTypeString() { return "Turn"; }
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        // The safe-read helpers are compiled and run for ConvertingRead alone; with another
        // transfer type this body is empty.
        if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
        {
            offsetRead = TransferVector2fSafeRead(t, offset, "m_Offset");
            rotationRead = TransferQuaternionfSafeRead(t, rotation, "m_Rotation");
            missingRead = TransferVector2fSafeRead(t, missing, "m_Missing");
        }
    }
};
} // namespace

// The stored types are called Pair and Quad, so the values arrive through the component names x,
// y, z and w. For m_Missing the helper returns false and the preset 9, 9 survives.
TEST(MathSafeReads, TakeAStoredFieldOfAnyTypeAndLeaveAMissingOneAlone)
{
    StoredTurn stored;
    SafeReadTurn back;
    ConvertColor(stored, back, false);
    EXPECT_TRUE(back.offsetRead);
    EXPECT_EQ(back.offset, Vector2f(3.0f, 4.0f));
    EXPECT_TRUE(back.rotationRead);
    EXPECT_EQ(back.rotation.x, 0.5f);
    EXPECT_EQ(back.rotation.y, -0.5f);
    EXPECT_EQ(back.rotation.z, 0.25f);
    EXPECT_EQ(back.rotation.w, 1.0f);
    EXPECT_FALSE(back.missingRead);
    EXPECT_EQ(back.missing, Vector2f(9.0f, 9.0f));
}
