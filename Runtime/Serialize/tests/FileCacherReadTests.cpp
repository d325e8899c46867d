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
        CreateFileSystem();
        CreateAsyncReadManager();
        char pattern[] = "/tmp/orvex-cache-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
    }
    void TearDown() override
    {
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
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<uint8_t>((i * 31) ^ (i >> 8));
        return bytes;
    }

    std::string m_Folder;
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
    EXPECT_EQ(cacher.GetSlotBlock(1), 0);
    EXPECT_EQ(cacher.GetSlotBlock(0), 1) << "block 1 was read ahead into the other slot";

    cacher.LockCacheBlock(1, &begin, &end);
    EXPECT_EQ(end - begin, 64);
    EXPECT_EQ(begin[0], Pattern(128)[64]);
    cacher.UnlockCacheBlock(1);
    EXPECT_EQ(cacher.GetSlotBlock(1), 0) << "no block 2 exists to be requested";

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
    cacher.DirectRead(out.data(), 64, 64);
    EXPECT_EQ(out[0], Pattern(100)[64]);
}

TEST_F(FileCacherReadTest, ResourceImageHoldsTheWholeFile)
{
    std::vector<uint8_t> bytes = Pattern(5000);
    std::string path = WriteFile("res", bytes);
    ResourceImage image(path.c_str());
    ASSERT_EQ(image.size, 5000u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.data) % 16, 0u);
    EXPECT_EQ(std::vector<uint8_t>(image.data, image.data + image.size), bytes);
}

TEST(PeekGpuProgramType, ReadsTheWordAfterTheVersionTag)
{
    const uint8_t tagged[8] = {0xA6, 0xC8, 0x02, 0x0C, 5, 0, 0, 0};
    const uint8_t otherTag[8] = {0xA7, 0xC8, 0x02, 0x0C, 5, 0, 0, 0};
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
