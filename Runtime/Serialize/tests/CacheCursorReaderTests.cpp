/*
 * Reads a known byte pattern through a CacheCursorReader and checks values, positions and reported
 * errors, first with the cursor alone and then with a CacheCursorReadRun on top of it. BlockSource
 * owns the bytes and hands out block pointers, a MemoryCacherReadBlocks serves those blocks, and
 * the cursor locks them one at a time between InitRead and EndRead. Positions are absolute in the
 * data, while the range given to InitRead limits what may be read. Once a read leaves that range
 * the cursor stays failed: it reports the corruption once and delivers zeros from then on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "Runtime/Serialize/Cache/CacheCursorReader.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Testing/LogCapture.h"

namespace
{
const char* const kCorrupted =
    "The file 'none' is corrupted! Remove it and launch orvex again!\n[Position out of bounds!]";

// Byte i of the source is i % 251, split into blocks of the given size.
class BlockSource
{
public:
    // m_Bytes gets its final size here, before the body takes addresses into it; resizing it later
    // would leave the pointers in m_Blocks dangling.
    BlockSource(size_t length, size_t blockSize) : m_Bytes(length)
    {
        // A period of 251 fits neither 64 nor 256, so the same offset in two neighbouring blocks
        // holds different bytes and a read from the wrong block shows up.
        for (size_t i = 0; i < length; ++i)
            m_Bytes[i] = static_cast<uint8_t>(i % 251);
        // With <= a length that is a whole number of blocks gets one more pointer, to the end of
        // the bytes: 2048 / 256 gives 9 pointers. A length of 1000 with blocks of 64 gives 16, the
        // last block being partial.
        for (size_t offset = 0; offset <= length; offset += blockSize)
            m_Blocks.push_back(m_Bytes.data() + offset);
    }
    uint8_t** Blocks() { return m_Blocks.data(); }
    uint8_t At(size_t i) const { return m_Bytes[i]; }

private:
    std::vector<uint8_t> m_Bytes;
    std::vector<uint8_t*> m_Blocks;
};

// Records the direct reads the cursor asks for.
class RecordingCacher : public MemoryCacherReadBlocks
{
public:
    using MemoryCacherReadBlocks::MemoryCacherReadBlocks;
    void DirectRead(void* destination, uint64_t position, uint64_t size) override
    {
        directReads.emplace_back(position, size);
        // Forwarding keeps the copied bytes real, so a test can check the request and the data
        // together.
        MemoryCacherReadBlocks::DirectRead(destination, position, size);
    }
    std::vector<std::pair<uint64_t, uint64_t>> directReads;
};
} // namespace

TEST(CacheCursorReader, ShortRangeLogsCorruptionOnceThenReadsZeros)
{
    BlockSource source(1000, 64);
    MemoryCacherReadBlocks cacher(source.Blocks(), 1000, 64);
    CacheCursorReader cursor;
    // The range is 100..119. Byte 100 lies in block 1, which starts at 64, so m_Begin is the start
    // of the block rather than of the range, and m_End is 120 - 64 = 56 bytes further on.
    cursor.InitRead(cacher, 100, 20);
    EXPECT_EQ(cursor.m_Begin, source.Blocks()[1]);
    EXPECT_EQ(cursor.m_End - cursor.m_Begin, 56) << "the first block is clipped at the end of the range";

    LogCapture capture;
    capture.Expect(kCorrupted, 1);
    // From 116 only 4 bytes of the range are left, so the 8-byte read fails as a whole and the
    // position stays at 116.
    cursor.Skip(16);
    uint64_t value = ~0ull;
    cursor.ReadValue(value);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(cursor.GetPosition(), 116u);
    EXPECT_TRUE(cursor.HasFailed());

    uint8_t bytes[4] = {1, 1, 1, 1};
    // These 4 bytes would fit exactly into 116..119; they still read as zeros because the failure
    // sticks until the end of the read.
    cursor.Read(bytes, sizeof(bytes));
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), std::vector<uint8_t>(4, 0)) << "in range, but failed";
    EXPECT_EQ(cursor.EndRead(), 116u);
}

TEST(CacheCursorReader, StartBeyondTheDataReadsZeros)
{
    BlockSource source(100, 64);
    MemoryCacherReadBlocks cacher(source.Blocks(), 100, 64);
    CacheCursorReader cursor;
    LogCapture capture;
    // Expected before InitRead, so that the single report is caught whether the start or the first
    // read raises it.
    capture.Expect(kCorrupted, 1);
    cursor.InitRead(cacher, 5000, 8);
    uint32_t value = 7;
    cursor.ReadValue(value);
    EXPECT_EQ(value, 0u);
    cursor.EndRead();
}

TEST(CacheCursorReader, ValueAcrossABlockBoundaryIsAssembled)
{
    BlockSource source(1000, 64);
    MemoryCacherReadBlocks cacher(source.Blocks(), 1000, 64);
    CacheCursorReader cursor;
    cursor.InitRead(cacher, 0, 1000);
    // The 4 bytes from 62 are split two and two between blocks 0 and 1, and the cursor ends up in
    // block 1.
    cursor.SetPosition(62);
    uint32_t value = 0;
    cursor.ReadValue(value);
    uint8_t expected[4] = {source.At(62), source.At(63), source.At(64), source.At(65)};
    EXPECT_EQ(std::memcmp(&value, expected, 4), 0);
    EXPECT_EQ(cursor.GetPosition(), 66u);
    EXPECT_EQ(cursor.m_Block, 1);
    EXPECT_EQ(cursor.EndRead(), 66u);
}

TEST(CacheCursorReader, ReadLargeCopiesWholeBlocksDirectly)
{
    BlockSource source(2048, 256);
    RecordingCacher cacher(source.Blocks(), 2048, 256);
    CacheCursorReader cursor;
    cursor.InitRead(cacher, 0, 2048);
    cursor.SetPosition(10);
    std::vector<uint8_t> out(1000);
    cursor.ReadLarge(out.data(), out.size());

    // 246 bytes up to the boundary, two whole blocks, then 242 bytes.
    ASSERT_EQ(cacher.directReads.size(), 1u);
    // Both whole blocks, bytes 256..767, are asked for in a single request instead of one per
    // block.
    EXPECT_EQ(cacher.directReads[0], std::make_pair(uint64_t(256), uint64_t(512)));
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], source.At(10 + i)) << i;
    EXPECT_EQ(cursor.GetPosition(), 1010u);
    uint8_t next = 0;
    // The byte after the large read shows that the cursor holds a usable block again: 1010 is
    // offset 242 of block 3.
    cursor.ReadByte(next);
    EXPECT_EQ(next, source.At(1010));
    cursor.EndRead();
}

TEST(CacheCursorReader, AlignRoundsTheOffsetInsideTheBlockUpToFour)
{
    const std::pair<int, int> cases[] = {{0, 0}, {1, 4}, {5, 8}, {8, 8}};
    BlockSource source(1000, 64);
    MemoryCacherReadBlocks cacher(source.Blocks(), 1000, 64);
    for (const auto& [offset, aligned] : cases)
    {
        CacheCursorReader cursor;
        // Starts at 64, the start of block 1 and itself a multiple of four, so an offset of 5
        // aligns to 8 and the position becomes 72.
        cursor.InitRead(cacher, 64, 100);
        cursor.Skip(offset);
        cursor.Align();
        EXPECT_EQ(cursor.GetPosition(), 64u + aligned) << offset;
        cursor.EndRead();
    }
}

TEST(CacheCursorReader, ReadsAtAbsolutePositionsRelockAsNeeded)
{
    BlockSource source(1000, 64);
    MemoryCacherReadBlocks cacher(source.Blocks(), 1000, 64);
    CacheCursorReader cursor;
    cursor.InitRead(cacher, 0, 1000);
    int32_t inBlock = 0;
    cursor.ReadSInt32At(inBlock, 8);
    uint8_t byteElsewhere = 0;
    // Byte 700 lies in block 10, so the cursor has to leave block 0; the next read goes back to 60
    // and spans blocks 0 and 1, ending at 68.
    cursor.ReadUInt8At(byteElsewhere, 700);
    uint64_t straddling = 0;
    cursor.ReadUInt64At(straddling, 60);

    int32_t expectedInBlock;
    uint8_t raw[8];
    for (int i = 0; i < 8; ++i)
        raw[i] = source.At(60 + i);
    uint8_t first[4] = {source.At(8), source.At(9), source.At(10), source.At(11)};
    std::memcpy(&expectedInBlock, first, 4);
    EXPECT_EQ(inBlock, expectedInBlock);
    EXPECT_EQ(byteElsewhere, source.At(700));
    EXPECT_EQ(std::memcmp(&straddling, raw, 8), 0);
    EXPECT_EQ(cursor.GetPosition(), 68u);
    cursor.EndRead();
}

TEST(CacheCursorReader, SkipPastTheRangeFailsAndLaterReadsAreZero)
{
    BlockSource source(1000, 64);
    MemoryCacherReadBlocks cacher(source.Blocks(), 1000, 64);
    CacheCursorReader cursor;
    cursor.InitRead(cacher, 0, 100);
    LogCapture capture;
    capture.Expect(kCorrupted, 1);
    // The source holds 1000 bytes, but the range ends at 100, and it is the range that decides.
    // The skip and the read after it share one report.
    cursor.Skip(500);
    uint32_t value = 1;
    cursor.ReadValue(value);
    EXPECT_EQ(value, 0u);
    cursor.EndRead();
}

TEST(CacheCursorReader, CountsAreCheckedAgainstTheBytesLeft)
{
    BlockSource source(100, 64);
    MemoryCacherReadBlocks cacher(source.Blocks(), 100, 64);
    CacheCursorReader cursor;
    cursor.InitRead(cacher, 0, 40);
    cursor.Skip(8);
    EXPECT_EQ(cursor.GetBytesLeft(), 32u);
    // 8 elements of 4 bytes need exactly the 32 bytes left, which is still allowed; 9 would need
    // 36.
    EXPECT_TRUE(cursor.IsCountPlausible(8, 4));
    EXPECT_TRUE(cursor.IsCountPlausible(0, 12));
    {
        LogCapture capture;
        capture.Expect(kCorrupted, 1);
        EXPECT_FALSE(cursor.IsCountPlausible(9, 4));
        // A negative count is refused too, and adds no second report because the cursor has
        // already failed.
        EXPECT_FALSE(cursor.IsCountPlausible(-1, 1));
    }
    cursor.EndRead();
}

// A run of inline reads gives what the cursor's own inline reads give: the
// same values inside a block, across block edges (odd block sizes so that
// values straddle them), past the end of the range (zeros, one report), and
// the position it hands back when it ends.
TEST(CacheCursorReadRun, ReadsAsTheCursorDoes)
{
    // With blocks of 7 an 8-byte value crosses an edge wherever it starts. The range of the third
    // case ends at 311, well inside the data, and the last one covers just the final 10 bytes.
    const struct
    {
        size_t blockSize;
        uint64_t start;
        uint64_t count;
    } cases[] = {{64, 0, 1000}, {7, 3, 500}, {13, 100, 211}, {64, 990, 10}};
    for (const auto& c : cases)
    {
        BlockSource source(1000, c.blockSize);
        MemoryCacherReadBlocks cacher(source.Blocks(), 1000, c.blockSize);
        // Mixed sizes (1, 2, 4, 8 bytes), read until beyond the end of the range.
        auto readAll = [&](auto& reader, std::vector<uint64_t>& values)
        {
            // One pass takes 1 + 2 + 4 + 8 = 15 bytes. Running to count + 16 makes the last passes
            // leave the range: a count of 10 gives two passes, 30 bytes.
            for (uint64_t read = 0; read < c.count + 16; read += 15)
            {
                uint8_t byte = 0xEE;
                uint16_t half = 0xEEEE;
                uint32_t word = 0xEEEEEEEE;
                uint64_t wide = ~0ull;
                reader.ReadByte(byte);
                reader.ReadValue(half);
                reader.ReadValue(word);
                reader.ReadValue(wide);
                values.insert(values.end(), {byte, half, word, wide});
            }
        };
        CacheCursorReader expected;
        std::vector<uint64_t> expectedValues;
        int expectedReports = 0;
        {
            LogCapture capture;
            expected.InitRead(cacher, c.start, c.count);
            readAll(expected, expectedValues);
            // The plain cursor sets the standard: its number of reports is counted here, then
            // demanded of the run below.
            expectedReports = capture.Count(kCorrupted);
            capture.Expect(kCorrupted, expectedReports);
        }
        EXPECT_GT(expectedReports, 0) << "the reads end beyond the range";

        CacheCursorReader cursor;
        std::vector<uint64_t> values;
        {
            LogCapture capture;
            capture.Expect(kCorrupted, expectedReports);
            cursor.InitRead(cacher, c.start, c.count);
            // Declared after the capture, so it is destroyed first; the cursor's own position is
            // looked at after this scope, when the run has handed it back.
            CacheCursorReadRun run(cursor);
            readAll(run, values);
        }
        EXPECT_EQ(values, expectedValues) << c.blockSize;
        EXPECT_TRUE(cursor.HasFailed());
        EXPECT_EQ(cursor.m_Block, expected.m_Block) << c.blockSize;
        EXPECT_EQ(cursor.GetPosition(), expected.GetPosition()) << c.blockSize;
        EXPECT_EQ(cursor.EndRead(), expected.EndRead()) << c.blockSize;
    }
}

// The run hands its position back: the cursor goes on where the run stopped.
TEST(CacheCursorReadRun, CursorContinuesWhereTheRunStopped)
{
    BlockSource source(1000, 64);
    MemoryCacherReadBlocks cacher(source.Blocks(), 1000, 64);
    CacheCursorReader cursor;
    cursor.InitRead(cacher, 60, 500);
    {
        // The inner scope ends the run before the cursor is used again, since the position is
        // handed back at that point.
        CacheCursorReadRun run(cursor);
        uint32_t value = 0;
        run.ReadValue(value); // 60..63, inside the first block
        run.ReadValue(value); // 64..67, from the next block
        run.ReadValue(value); // 68..71
        uint8_t expected[4] = {source.At(68), source.At(69), source.At(70), source.At(71)};
        EXPECT_EQ(std::memcmp(&value, expected, 4), 0);
    }
    EXPECT_EQ(cursor.GetPosition(), 72u);
    uint8_t next = 0;
    cursor.ReadByte(next);
    EXPECT_EQ(next, source.At(72));
    EXPECT_EQ(cursor.EndRead(), 73u);
}
