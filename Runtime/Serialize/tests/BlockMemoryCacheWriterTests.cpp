/*
 * Writes bytes through a CacheCursorWriter into a BlockMemoryCacheWriter and checks positions,
 * block counts and the stored bytes. Each cursor test binds the cursor with InitWrite, writes or
 * seeks, and calls CompleteWriting before it looks at the stored blocks or the file length. The
 * round trip then lays a MemoryCacherReadBlocks over those blocks, with the same 256-byte block
 * size, and reads them back through a CacheCursorReader.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/CacheCursorReader.h"
#include "Runtime/Serialize/Cache/CacheCursorWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Testing/LogCapture.h"

TEST(BlockMemoryCacheWriter, CompleteWritingKeepsAnEmptyBlockAfterAWholeBlock)
{
    // The expected count is bytes / 256 rounded down, plus 1: 255 bytes stay in one block, while
    // 256 give two, the second one empty.
    const struct
    {
        int bytes;
        size_t blocks;
    } cases[] = {{0, 1}, {255, 1}, {256, 2}, {600, 3}};
    for (const auto& c : cases)
    {
        BlockMemoryCacheWriter writer(kMemSerialization);
        CacheCursorWriter cursor;
        cursor.InitWrite(writer);
        for (int i = 0; i < c.bytes; ++i)
            cursor.WriteByte(static_cast<uint8_t>(i));
        if (c.bytes == 256)
        {
            EXPECT_EQ(cursor.m_Block, 1) << "a write that fills the block moves on to the next";
            EXPECT_EQ(cursor.m_Current, cursor.m_Begin);
        }
        EXPECT_TRUE(cursor.CompleteWriting());
        EXPECT_EQ(writer.GetBlockCount(), c.blocks) << c.bytes;
        EXPECT_EQ(writer.GetFileLength(), static_cast<uint64_t>(c.bytes));
        EXPECT_EQ(writer.GetLockCount(), 0);
    }
}

TEST(CacheCursorWriter, SetPositionMovesAtMostOneBlockForward)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    CacheCursorWriter cursor;
    cursor.InitWrite(writer);
    // Position 600 lies in block 2, two ahead of the current block 0, so the cursor stays at 0;
    // 300 lies in block 1 and is reached.
    cursor.SetPosition(600);
    EXPECT_EQ(cursor.GetPosition(), 0u);
    cursor.SetPosition(300);
    EXPECT_EQ(cursor.m_Block, 1);
    EXPECT_EQ(cursor.GetPosition(), 300u);
    cursor.CompleteWriting();
}

// A range longer than a block goes through in pieces instead of being dropped.
TEST(CacheCursorWriter, WritesOfAnyLengthReadBackUnchanged)
{
    std::vector<uint8_t> data(1500);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);

    BlockMemoryCacheWriter writer(kMemSerialization);
    CacheCursorWriter cursor;
    cursor.InitWrite(writer);
    cursor.WriteByte(0xAB);
    cursor.Write(data.data(), 600);
    cursor.WriteLarge(data.data() + 600, 900);
    uint32_t word = 0x01020304;
    cursor.WriteValue(word);
    cursor.Align();
    // 1 + 600 + 900 + 4 bytes make 1505, which Align pads to 1508, the next multiple of four.
    EXPECT_EQ(cursor.GetPosition(), 1508u);
    ASSERT_TRUE(cursor.CompleteWriting());

    MemoryCacherReadBlocks reader(writer.GetCacheBlocks(), static_cast<int32_t>(writer.GetFileLength()), 256);
    CacheCursorReader in;
    in.InitRead(reader, 0, writer.GetFileLength());
    uint8_t first = 0;
    in.ReadByte(first);
    std::vector<uint8_t> back(1500);
    in.ReadLarge(back.data(), back.size());
    uint32_t wordBack = 0;
    in.ReadValue(wordBack);
    // Starts as ones, so the zeros expected below must come from the stored padding.
    uint8_t padding[3] = {1, 1, 1};
    in.Read(padding, 3);
    EXPECT_EQ(in.EndRead(), 1508u);
    EXPECT_EQ(first, 0xAB);
    EXPECT_EQ(back, data);
    EXPECT_EQ(wordBack, word);
    EXPECT_EQ(padding[0] | padding[1] | padding[2], 0);
}

TEST(CacheCursorWriter, AlignPadsWithZerosToFour)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    CacheCursorWriter cursor;
    cursor.InitWrite(writer);
    cursor.WriteByte(9);
    cursor.Align();
    EXPECT_EQ(cursor.GetPosition(), 4u);
    // A position that is already a multiple of four gets no further padding.
    cursor.Align();
    EXPECT_EQ(cursor.GetPosition(), 4u);
    cursor.CompleteWriting();
    const uint8_t* bytes = writer.GetCacheBlocks()[0];
    EXPECT_EQ(bytes[0], 9);
    EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
}

TEST(BlockMemoryCacheWriter, HasNoSingleAddressOfMemory)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    // The capture has to exist before the call, because the call logs the message as well as
    // returning null.
    LogCapture capture;
    capture.Expect("GetAddressOfMemory called on CacheWriterBase which does not support it");
    EXPECT_EQ(writer.GetAddressOfMemory(), nullptr);
    EXPECT_EQ(writer.GetPathName(), EngineString("MemoryStream"));
    EXPECT_FALSE(writer.IsFileBacked());
}
