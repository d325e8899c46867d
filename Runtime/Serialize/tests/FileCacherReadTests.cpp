/*
 * Reads temporary files through FileCacherRead, which keeps blocks of a file in a few slots and
 * fetches following blocks ahead on another thread. The tests lock and unlock blocks by hand, or
 * let a CacheCursorReader do so, and compare what they see with the bytes written. They cover
 * walks in order, jumps, the partial last block, blocks past the end and a file cut short during
 * reading. The fixture sets up the file system and the asynchronous reader that the cacher relies
 * on. ResourceImage and PeekGpuProgramType are checked here as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Serialize/Cache/CacheCursorReader.h"
#include "Runtime/Serialize/Cache/FileCacherRead.h"
#include "Runtime/Serialize/Cache/ResourceImage.h"
#include "Testing/LogCapture.h"

namespace
{
class FileCacherReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Created in this order and destroyed in reverse by TearDown, so the read manager never
        // outlives the file system.
        CreateFileSystem();
        CreateAsyncReadManager();
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // picked.
        char pattern[] = "/tmp/orvex-cache-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
    }
    void TearDown() override
    {
        // The files go first, since rmdir removes only an empty folder.
        for (const std::string& path : m_Files)
            unlink(path.c_str());
        rmdir(m_Folder.c_str());
        DestroyAsyncReadManager();
        DestroyFileSystem();
    }

    std::string WriteFile(const char* name, const std::vector<uint8_t>& bytes)
    {
        std::string path = m_Folder + "/" + name;
        FILE* file = fopen(path.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
        m_Files.push_back(path);
        return path;
    }

    static std::vector<uint8_t> Pattern(size_t size)
    {
        std::vector<uint8_t> bytes(size);
        // i * 31 alone repeats every 256 bytes; the shifted part tells such blocks apart. Byte 0
        // is 0, while byte 256 is 0 ^ 1 = 1.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<uint8_t>((i * 31) ^ (i >> 8));
        return bytes;
    }

    std::string m_Folder;
    // Paths handed out by WriteFile, kept so that TearDown can delete them.
    std::vector<std::string> m_Files;
};
} // namespace

TEST_F(FileCacherReadTest, CursorReadsTheWholeFileAcrossBlocks)
{
    std::vector<uint8_t> bytes = Pattern(3 * 7168 + 100);
    std::string path = WriteFile("data", bytes);
    FileCacherRead cacher(path.c_str(), 7168);
    EXPECT_EQ(cacher.GetFileLength(), bytes.size());
    EXPECT_EQ(cacher.GetPathName(), EngineString(path.c_str()));

    CacheCursorReader cursor;
    cursor.InitRead(cacher, 0, bytes.size());
    std::vector<uint8_t> back(bytes.size());
    // 10000 single bytes end inside block 1. The large read then takes 4336 bytes up to the edge,
    // one whole block of 7168 and the last 100.
    for (size_t i = 0; i < 10000; ++i)
        cursor.ReadByte(back[i]);
    cursor.ReadLarge(back.data() + 10000, back.size() - 10000);
    EXPECT_EQ(cursor.EndRead(), bytes.size());
    EXPECT_EQ(back, bytes);
}

TEST_F(FileCacherReadTest, LastBlockFindsNothingToReadAhead)
{
    std::string path = WriteFile("two", Pattern(128));
    FileCacherRead cacher(path.c_str(), 64);
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    cacher.LockCacheBlock(0, &begin, &end);
    EXPECT_EQ(end - begin, 64);
    cacher.UnlockCacheBlock(0);
    // Block 0 went into slot 1, which leaves slot 0 for the read-ahead.
    EXPECT_EQ(cacher.GetSlotBlock(1), 0);
    EXPECT_EQ(cacher.GetSlotBlock(0), 1) << "block 1 was read ahead into the other slot";

    cacher.LockCacheBlock(1, &begin, &end);
    EXPECT_EQ(end - begin, 64);
    EXPECT_EQ(begin[0], Pattern(128)[64]);
    cacher.UnlockCacheBlock(1);
    EXPECT_EQ(cacher.GetSlotBlock(1), 0) << "no block 2 exists to be requested";

    // Block 2 would start at 128, exactly the file length. The lock still has to be paired with an
    // unlock, even though its range is empty.
    cacher.LockCacheBlock(2, &begin, &end);
    EXPECT_EQ(begin, end) << "nothing may be read from a block past the end";
    cacher.UnlockCacheBlock(2);
}

TEST_F(FileCacherReadTest, DirectReadPastTheEndIsReported)
{
    std::string path = WriteFile("short", Pattern(100));
    FileCacherRead cacher(path.c_str(), 64);
    std::vector<uint8_t> out(64);
    LogCapture capture;
    capture.Expect("m_FileSize - position < size", 1);
    // Only 100 - 64 = 36 of the 64 bytes exist. The request is reported, yet the bytes that do
    // exist are still delivered.
    cacher.DirectRead(out.data(), 64, 64);
    EXPECT_EQ(out[0], Pattern(100)[64]);
}

TEST_F(FileCacherReadTest, ResourceImageHoldsTheWholeFile)
{
    std::vector<uint8_t> bytes = Pattern(5000);
    std::string path = WriteFile("res", bytes);
    ResourceImage image(path.c_str());
    ASSERT_EQ(image.size, 5000u);
    // The data must start on a 16-byte boundary, not just be readable.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.data) % 16, 0u);
    EXPECT_EQ(std::vector<uint8_t>(image.data, image.data + image.size), bytes);
}

TEST(PeekGpuProgramType, ReadsTheWordAfterTheVersionTag)
{
    const uint8_t tagged[8] = {0xA6, 0xC8, 0x02, 0x0C, 5, 0, 0, 0};
    const uint8_t otherTag[8] = {0xA7, 0xC8, 0x02, 0x0C, 5, 0, 0, 0};
    // The word counts only if the tag matches and all 8 bytes lie before the end pointer: with 6
    // bytes the tag is complete but the word is not, with 3 not even the tag. Those cases, like
    // the foreign tag, answer 0. The arrays are full length, so the end pointer alone marks the
    // short ones.
    const struct
    {
        const uint8_t* bytes;
        int size;
        int32_t type;
    } cases[] = {{tagged, 8, 5}, {tagged, 6, 0}, {tagged, 3, 0}, {otherTag, 8, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PeekGpuProgramType(c.bytes, c.bytes + c.size), c.type) << c.size;
}

// Skipping every other block: each lock looks for a free slot while the
// read-ahead of the block skipped may still be completing on the read thread.
TEST_F(FileCacherReadTest, SkippingBlocksWhileReadAheadCompletesKeepsEveryByte)
{
    const uint64_t kBlock = 256;
    std::vector<uint8_t> bytes = Pattern(400 * kBlock);
    std::string path = WriteFile("many", bytes);
    FileCacherRead cacher(path.c_str(), kBlock);
    // Only even blocks are locked, 200 in all, so a block fetched ahead is usually not the one
    // wanted next.
    for (int32_t block = 0; block < 400; block += 2)
    {
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        cacher.LockCacheBlock(block, &begin, &end);
        ASSERT_EQ(static_cast<uint64_t>(end - begin), kBlock) << block;
        EXPECT_TRUE(std::equal(begin, end, bytes.begin() + block * kBlock)) << block;
        cacher.UnlockCacheBlock(block);
    }
}

// Walks of blocks in order (which grow the slots and read several blocks
// ahead), backwards seeks and jumps, for each slot count: every block holds
// the file's bytes and the last partial block its own length.
TEST_F(FileCacherReadTest, ReadAheadKeepsTheBytesOfEveryWalk)
{
    const uint64_t kBlock = 512;
    const int32_t kBlocks = 41; // the last one partial
    // 40 * 512 + 77 = 20557 bytes, so block 40 holds just 77.
    std::vector<uint8_t> bytes = Pattern((kBlocks - 1) * kBlock + 77);
    std::string path = WriteFile("walk", bytes);
    std::vector<int32_t> walk;
    for (int32_t b = 0; b < kBlocks; ++b)
        walk.push_back(b); // in order to the last partial block
    for (int32_t b :
         {3, 4, 5, 6, 2, 1, 0, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 10, 20, 11, 12, 13, 40, 39})
        walk.push_back(b); // seeks backwards, jumps, a second run to the end
    for (int slots : {2, 3, 8, 16})
    {
        // A new cacher for each slot count, so that no slot is already grown or filled when the
        // walk starts.
        FileCacherRead cacher(path.c_str(), kBlock, slots);
        for (int32_t block : walk)
        {
            uint8_t* begin = nullptr;
            uint8_t* end = nullptr;
            cacher.LockCacheBlock(block, &begin, &end);
            // For block 40 this is min(512, 20557 - 20480) = 77; for the blocks before it, 512.
            uint64_t expected = std::min<uint64_t>(kBlock, bytes.size() - block * kBlock);
            ASSERT_EQ(static_cast<uint64_t>(end - begin), expected) << slots << " slots, block " << block;
            EXPECT_TRUE(std::equal(begin, end, bytes.begin() + block * kBlock))
                << slots << " slots, block " << block;
            cacher.UnlockCacheBlock(block);
        }
        EXPECT_EQ(cacher.GetActiveSlotCount(), slots) << "an in-order walk grows the slots";
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        // Block 41 would start at 20992, beyond the 20557 bytes of the file.
        cacher.LockCacheBlock(kBlocks, &begin, &end);
        EXPECT_EQ(begin, end) << "nothing may be read from a block past the end";
        cacher.UnlockCacheBlock(kBlocks);
    }
}

TEST_F(FileCacherReadTest, CursorOverManySlotsReadsTheWholeFile)
{
    std::vector<uint8_t> bytes = Pattern(50 * 7168 + 1000);
    std::string path = WriteFile("cursor", bytes);
    // No slot count is passed, so the cacher may grow up to its default, which the last check
    // expects after 51 blocks in order.
    FileCacherRead cacher(path.c_str(), 7168);
    CacheCursorReader cursor;
    cursor.InitRead(cacher, 0, bytes.size());
    std::vector<uint8_t> back(bytes.size());
    for (uint8_t& byte : back)
        cursor.ReadByte(byte);
    EXPECT_EQ(cursor.EndRead(), bytes.size());
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(cacher.GetActiveSlotCount(), FileCacherRead::kDefaultSlotCount);
}

// A file of at most two blocks never needs more than the two first slots.
TEST_F(FileCacherReadTest, SmallFileKeepsTwoSlots)
{
    // 192 bytes make three full blocks; walking them in order leaves the count at two.
    std::string path = WriteFile("small", Pattern(3 * 64));
    FileCacherRead cacher(path.c_str(), 64);
    for (int32_t block = 0; block < 3; ++block)
    {
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        cacher.LockCacheBlock(block, &begin, &end);
        EXPECT_EQ(end - begin, 64);
        cacher.UnlockCacheBlock(block);
    }
    EXPECT_EQ(cacher.GetActiveSlotCount(), 2);
}

// A file cut short while it is read: blocks read before the cut keep their
// bytes, a block past the new end reads as zeros of the full block length (a
// failed read), and a direct read before the cut still reads its bytes.
TEST_F(FileCacherReadTest, FileTruncatedWhileReadGivesZerosPastTheCut)
{
    const uint64_t kBlock = 256;
    std::vector<uint8_t> bytes = Pattern(40 * kBlock);
    std::string path = WriteFile("cut", bytes);
    FileCacherRead cacher(path.c_str(), kBlock);
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    for (int32_t block = 0; block < 3; ++block)
    {
        cacher.LockCacheBlock(block, &begin, &end);
        ASSERT_EQ(static_cast<uint64_t>(end - begin), kBlock);
        EXPECT_TRUE(std::equal(begin, end, bytes.begin() + block * kBlock));
        cacher.UnlockCacheBlock(block);
    }
    // Cuts the file to its first 1024 bytes while the cacher has it open. Checked with ASSERT, as
    // what follows means nothing if the file kept its length.
    ASSERT_EQ(truncate(path.c_str(), 4 * kBlock), 0);

    // Block 30 starts at 7680, far past the cut and not touched so far, so its bytes can't come
    // from an earlier read.
    cacher.LockCacheBlock(30, &begin, &end);
    ASSERT_EQ(static_cast<uint64_t>(end - begin), kBlock);
    EXPECT_TRUE(std::all_of(begin, end, [](uint8_t b) { return b == 0; }));
    cacher.UnlockCacheBlock(30);

    cacher.LockCacheBlock(1, &begin, &end);
    EXPECT_TRUE(std::equal(begin, end, bytes.begin() + kBlock)) << "a block read before the cut";
    cacher.UnlockCacheBlock(1);

    // Filled with 0xAB, so neither untouched memory nor zeros could pass for the file's bytes.
    std::vector<uint8_t> out(kBlock, 0xAB);
    // Bytes 768..1023 are the last block left, ending exactly at the cut.
    cacher.DirectRead(out.data(), 3 * kBlock, kBlock);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + 3 * kBlock)) << "before the cut";
}

// Runs of bytes between single values, shorter and longer than the slots
// cover, from any offset inside a block and up to the last partial block: the
// bytes match the file, and the runs the slots cover keep the walk in order
// (the cacher grows to its full slot count).
TEST_F(FileCacherReadTest, RunsOfBytesReadTheFileInOrder)
{
    const uint64_t kBlock = 512;
    std::vector<uint8_t> bytes = Pattern(300 * kBlock + 77);
    std::string path = WriteFile("runs", bytes);
    // The lengths lie around two limits: one block, and the 16 slots of the larger cacher, with 15
    // blocks below it and 16 blocks plus a byte above. The single byte read before each run shifts
    // where the runs start inside a block.
    const uint64_t runs[] = {3,           kBlock - 3,      kBlock,         2 * kBlock + 5,
                             15 * kBlock, 16 * kBlock + 1, 40 * kBlock + 9};
    for (int slots : {2, 16})
    {
        FileCacherRead cacher(path.c_str(), kBlock, slots);
        CacheCursorReader cursor;
        cursor.InitRead(cacher, 0, bytes.size());
        std::vector<uint8_t> back(bytes.size());
        uint64_t position = 0;
        for (size_t i = 0; position < bytes.size(); ++i)
        {
            cursor.ReadByte(back[position++]);
            // Keeps the last run inside the file: the 28th starts at 133199 and is cut from 20489
            // to the 20478 bytes left.
            const uint64_t run = std::min<uint64_t>(runs[i % std::size(runs)], bytes.size() - position);
            cursor.ReadLarge(back.data() + position, run);
            position += run;
        }
        EXPECT_EQ(cursor.EndRead(), bytes.size()) << slots;
        EXPECT_EQ(back, bytes) << slots;
        // Even with runs longer than the slots can cover, the count has reached its limit by the
        // end of the file.
        EXPECT_EQ(cacher.GetActiveSlotCount(), slots);
    }
}
