/*
 * Checks the bytes PackedBlobWriter lays out: aligned blocks, the values inside them, and offset
 * pointers that hold the distance from the pointer itself to its target. A block is opened with
 * Push, filled with value and pointer writes and closed with Pop. A child pushed after a pointer
 * lands at the end of the buffer, and ReduceCopy may then redirect that pointer to an equal
 * earlier block and drop the new copy. The tests read the finished buffer at offsets worked out by
 * hand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Serialize/PackedBlobWriter.h"
#include "Testing/LogCapture.h"

namespace
{
std::vector<uint8_t> Bytes(const dynamic_array<uint8_t>& buffer)
{
    return std::vector<uint8_t>(buffer.begin(), buffer.end());
}

// Copies the bytes out, so the position need not be aligned for T. The caller must keep position +
// sizeof(T) inside the buffer, as nothing here checks it.
template <class T> T ReadAt(const dynamic_array<uint8_t>& buffer, size_t position)
{
    T value;
    std::memcpy(&value, buffer.data() + position, sizeof(T));
    return value;
}

const int32_t kElements[2] = {1, 2};

// A root structure holding one offset pointer to two int32 elements and an
// int32 after the pointer.
void WriteRootWithArray(PackedBlobWriter& writer, size_t rootSize)
{
    // A fresh writer already expects a push. If an assertion fails, it leaves only this helper and
    // the calling test goes on.
    ASSERT_TRUE(writer.GetPushNext());
    writer.Push(rootSize, &writer, 8);
    writer.Align(writer.GetOffsetPointerSize());
    PackedBlobWriter::OffsetPtrRecord record;
    writer.WriteOffsetPtr(true, &record, alignof(int32_t));
    writer.WriteValue<int32_t>(7);
    // The pointer asked for its target to be pushed, and the int32 written in between has not
    // cleared that request.
    ASSERT_TRUE(writer.GetPushNext());
    writer.Push(sizeof(kElements), kElements, alignof(int32_t));
    writer.WriteValue(kElements[0]);
    writer.WriteValue(kElements[1]);
    writer.Pop();
    // Comes after the child's Pop, because the child's bytes must be complete before they can be
    // compared with earlier ones. The record ties them to the pointer written before.
    writer.ReduceCopy(record, alignof(int32_t));
    writer.Pop();
}
} // namespace

TEST(PackedBlobWriterTests, OffsetPointerWidthFollowsTheTargetPlatform)
{
    struct Case
    {
        int32_t platform;
        size_t width;
    };
    const Case cases[] = {{19, 8}, {9, 4}, {-2, 8}, {24, 8}, {25, 8}, {0, 4}, {20, 4}};
    for (const Case& c : cases)
    {
        dynamic_array<uint8_t> buffer;
        PackedBlobWriter writer(buffer, 0, c.platform);
        EXPECT_EQ(c.width, writer.GetOffsetPointerSize()) << "platform " << c.platform;
        EXPECT_EQ(c.width == 8, IsPlatform64Bit(c.platform));

        // Width 8 gives a root of 12 bytes and a buffer of 20, width 4 gives 8 and 16. Both roots
        // end on a multiple of 4, so no padding comes before the elements.
        size_t rootSize = c.width + 4;
        WriteRootWithArray(writer, rootSize);
        // Root block at 0: the pointer, then the int32; the elements follow at
        // the root's end rounded up to 4.
        ASSERT_EQ(rootSize + 8, buffer.size()) << "platform " << c.platform;
        // The pointer is at offset 0, so its stored distance equals the offset of the elements.
        int64_t distance = c.width == 8 ? ReadAt<int64_t>(buffer, 0) : ReadAt<int32_t>(buffer, 0);
        EXPECT_EQ(static_cast<int64_t>(rootSize), distance);
        EXPECT_EQ(7, ReadAt<int32_t>(buffer, c.width));
        EXPECT_EQ(1, ReadAt<int32_t>(buffer, rootSize));
        EXPECT_EQ(2, ReadAt<int32_t>(buffer, rootSize + 4));
        EXPECT_EQ(0u, writer.GetBlockDepth());
    }
}

TEST(PackedBlobWriterTests, NullOffsetPointerStoresZeroAndPushesNothing)
{
    dynamic_array<uint8_t> buffer;
    PackedBlobWriter writer(buffer, 0, 19);
    writer.Push(16, nullptr, 8);
    // Junk values, so the checks below prove that a null pointer resets all three fields.
    PackedBlobWriter::OffsetPtrRecord record = {1, 2, 3};
    writer.WriteOffsetPtr(false, &record, 4);
    writer.WriteValue<int32_t>(5);

    EXPECT_FALSE(writer.GetPushNext());
    EXPECT_EQ(PackedBlobWriter::kNullRecordValue, record.pointerPosition);
    EXPECT_EQ(PackedBlobWriter::kNullRecordValue, record.targetPosition);
    EXPECT_EQ(PackedBlobWriter::kNullRecordValue, record.bufferLength);
    EXPECT_EQ(1u, writer.GetBlockDepth());
    // Push reserves the whole block at once: the buffer has 16 bytes although the pointer and the
    // int32 fill only 12.
    ASSERT_EQ(16u, buffer.size());
    EXPECT_EQ(0, ReadAt<int64_t>(buffer, 0));
    EXPECT_EQ(5, ReadAt<int32_t>(buffer, 8));
}

TEST(PackedBlobWriterTests, PushAlignsTheBlockAndZeroFillsThePadding)
{
    dynamic_array<uint8_t> buffer;
    // Offset 20 rounds up to 32 for an alignment of 16, so bytes 20 to 31 are padding and the
    // 4-byte block ends at 36.
    buffer.resize_fill(20, 0xAB);
    PackedBlobWriter writer(buffer, 0, 19);
    writer.Push(4, nullptr, 16);
    writer.WriteValue<uint8_t>(0x11);

    ASSERT_EQ(36u, buffer.size());
    for (size_t i = 20; i < 32; ++i)
        EXPECT_EQ(0, buffer[i]) << "byte " << i;
    EXPECT_EQ(0x11, buffer[32]);
    EXPECT_EQ(0, buffer[33]);
}

TEST(PackedBlobWriterTests, ValuesAlignFromTheStartOfTheBuffer)
{
    dynamic_array<uint8_t> buffer;
    buffer.resize_fill(3, 0xEE);
    PackedBlobWriter writer(buffer, 0, 9);
    // A byte-aligned block at offset 3: an int32 lands at buffer offset 4.
    writer.Push(9, nullptr, 1);
    writer.WriteValue<int32_t>(0x01020304);
    writer.WriteValue<uint8_t>(0x55);
    writer.WriteValue<int16_t>(0x0A0B);

    EXPECT_EQ(0x01020304, ReadAt<int32_t>(buffer, 4));
    EXPECT_EQ(0x55, buffer[8]);
    EXPECT_EQ(0x0A0B, ReadAt<int16_t>(buffer, 10));
    // The int32 takes 4 to 7 and the byte takes 8. The int16 skips 9 and takes 10 and 11, which
    // ends exactly at the block's end, 3 + 9 = 12.
    EXPECT_EQ(12u, buffer.size());
}

TEST(PackedBlobWriterTests, SwapFlagReversesValuesAndOffsets)
{
    dynamic_array<uint8_t> buffer;
    PackedBlobWriter writer(buffer, PackedBlobWriter::kSwapBytesFlag, 19);
    writer.Push(16, nullptr, 8);
    // The target would start at the buffer's end, 16, and the pointer is at 0, so the distance is
    // 0x10, in the last of its eight bytes once swapped. No ReduceCopy follows, so no record is
    // needed.
    writer.WriteOffsetPtr(true, nullptr, 8);
    writer.WriteValue<int32_t>(0x01020304);
    // Writes eight bytes at the given position and so replaces the int32 just stored at 8, which
    // is why 1, 2, 3, 4 do not appear in the expected bytes.
    writer.WriteOffsetValue(8, 0x10);

    const std::vector<uint8_t> expected = {0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0x10};
    EXPECT_EQ(expected, Bytes(buffer));

    dynamic_array<uint8_t> narrowBuffer;
    PackedBlobWriter narrow(narrowBuffer, PackedBlobWriter::kSwapBytesFlag, 9);
    narrow.Push(8, nullptr, 4);
    narrow.WriteValue<int32_t>(0x01020304);
    // The pointer is at 4 and the block ends at 8, which gives a distance of 4.
    narrow.WriteOffsetPtr(true, nullptr, 4);
    const std::vector<uint8_t> narrowExpected = {1, 2, 3, 4, 0, 0, 0, 4};
    EXPECT_EQ(narrowExpected, Bytes(narrowBuffer));
}

TEST(PackedBlobWriterTests, ReduceCopyPointsAtAnEarlierIdenticalBlock)
{
    struct Case
    {
        bool reduceCopy;
        int32_t second[2];
        size_t expectedSize;
        int32_t expectedSecondDistance;
    };
    // The second pointer is at 4 and its array at 16, so the distance is 12 and the buffer is 24
    // long. Redirected to the first array at 8, the distance becomes 8 - 4 = 4 and the buffer is
    // cut back to 16.
    const Case cases[] = {
        // Same bytes as the first array: the second pointer reuses it.
        {true, {1, 2}, 16, 4},
        {false, {1, 2}, 24, 12},
        {true, {3, 4}, 24, 12},
        // Equal bytes only where they would straddle the kept end of the
        // buffer (offset 12 holds 2, then the new copy): no reuse.
        {true, {2, 2}, 24, 12},
    };
    for (const Case& c : cases)
    {
        dynamic_array<uint8_t> buffer;
        PackedBlobWriter writer(buffer, 0, 9);
        writer.SetReduceCopy(c.reduceCopy);
        writer.Push(8, nullptr, 4);
        PackedBlobWriter::OffsetPtrRecord first;
        writer.WriteOffsetPtr(true, &first, 4);
        writer.Push(8, nullptr, 4);
        writer.WriteValue<int32_t>(1);
        writer.WriteValue<int32_t>(2);
        writer.Pop();
        writer.ReduceCopy(first, 4);

        PackedBlobWriter::OffsetPtrRecord second;
        writer.WriteOffsetPtr(true, &second, 4);
        // The record is filled before the child is pushed: where the pointer is, where the child
        // will start, and the length the buffer returns to if the copy is dropped. The last two
        // agree because 16 is already aligned to 4.
        EXPECT_EQ(4u, second.pointerPosition);
        EXPECT_EQ(16u, second.targetPosition);
        EXPECT_EQ(16u, second.bufferLength);
        writer.Push(8, nullptr, 4);
        writer.WriteValue(c.second[0]);
        writer.WriteValue(c.second[1]);
        writer.Pop();
        writer.ReduceCopy(second, 4);

        ASSERT_EQ(c.expectedSize, buffer.size()) << c.second[0] << ", " << c.second[1];
        EXPECT_EQ(8, ReadAt<int32_t>(buffer, 0));
        EXPECT_EQ(c.expectedSecondDistance, ReadAt<int32_t>(buffer, 4));
        // Following the pointer must lead to the wanted elements whether the block was reused or
        // kept.
        size_t target = 4 + static_cast<size_t>(c.expectedSecondDistance);
        EXPECT_EQ(c.second[0], ReadAt<int32_t>(buffer, target));
        EXPECT_EQ(c.second[1], ReadAt<int32_t>(buffer, target + 4));
    }
}

TEST(PackedBlobWriterTests, WritesPastTheBlockEndAreRefused)
{
    dynamic_array<uint8_t> buffer;
    PackedBlobWriter writer(buffer, 0, 9);
    writer.Push(4, nullptr, 4);
    writer.WriteValue<int32_t>(9);
    // A child block after the parent must not be overwritten by the parent.
    writer.Push(4, nullptr, 4);
    writer.WriteValue<int32_t>(11);
    writer.Pop();
    {
        LogCapture capture;
        // One message for the value and one for the pointer: a null pointer needs room in the
        // block too.
        capture.Expect("past the end of its block", 2);
        // The parent block is bytes 0 to 3 and full, so its next write would fall on the child at
        // 4.
        writer.WriteValue<int32_t>(10);
        writer.WriteOffsetPtr(false, nullptr, 4);
    }
    ASSERT_EQ(8u, buffer.size());
    EXPECT_EQ(9, ReadAt<int32_t>(buffer, 0));
    EXPECT_EQ(11, ReadAt<int32_t>(buffer, 4));
}

TEST(PackedBlobWriterTests, AnAppendedBlockIsWhatPushWritePopLeaves)
{
    // After three bytes (dirty padding left by an earlier, longer buffer)
    // a block of five bytes at 8: the padding zeroed, the bytes as given.
    const uint8_t payload[5] = {9, 8, 7, 6, 5};
    dynamic_array<uint8_t> pushed;
    dynamic_array<uint8_t> appended;
    for (dynamic_array<uint8_t>* buffer : {&pushed, &appended})
    {
        buffer->resize_fill(16, 0xAB);
        // Shrinking keeps 0xAB in the memory past byte 3, so bytes 3 to 7 come out as zero only if
        // the writer clears them.
        buffer->resize_uninitialized(3);
    }
    PackedBlobWriter byValues(pushed, 0, -2);
    byValues.Push(sizeof(payload), payload, 8);
    for (uint8_t byte : payload)
        byValues.WriteValue(byte);
    byValues.Pop();

    PackedBlobWriter byBlock(appended, 0, -2);
    uint8_t* block = byBlock.AppendBlock(payload, sizeof(payload), 8);
    // The returned pointer is the start of the block inside the buffer: 3 rounded up to 8.
    EXPECT_EQ(block, appended.data() + 8);
    EXPECT_EQ(Bytes(appended), Bytes(pushed));
    EXPECT_EQ(Bytes(appended), (std::vector<uint8_t>{0xAB, 0xAB, 0xAB, 0, 0, 0, 0, 0, 9, 8, 7, 6, 5}));
    // AppendBlock leaves no block open, so it must not be followed by a Pop.
    EXPECT_EQ(byBlock.GetBlockDepth(), 0u);
    EXPECT_FALSE(byBlock.GetPushNext()) << "as after a push";
}
