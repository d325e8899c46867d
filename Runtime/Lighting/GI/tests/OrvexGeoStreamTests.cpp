/*
 * Checks the paged file stream that the GI data is read and written through, by comparing its
 * results with the reads and writes that reach a counting memory file system. Small accesses
 * should be gathered in one page of 4096 bytes, larger ones or those crossing a page should go to
 * the file directly, and pending writes must reach it in order. The tests open their file through
 * OpenFile, which also empties the access log.
 */
#include "Runtime/Lighting/GI/OrvexGeoStream.h"

#include <memory>

#include "Runtime/Lighting/GI/tests/GITestSupport.h"

namespace
{
class OrvexGeoStreamTest : public GIFileTest
{
protected:
    void SetUp() override
    {
        GIFileTest::SetUp();
        m_Files = Mount<CountingMemoryFileSystem>("gicount:");
    }
    void TearDown() override
    {
        // The accessor releases its entry through the handler: it goes first.
        m_FilePointer.reset();
        GIFileTest::TearDown();
    }

    // A file of `size` bytes, byte i holding i % 251, opened for reading.
    void OpenFile(size_t size, int32_t mode = kFileOpenRead)
    {
        PutFile("gicount:/data.bin", gitest::Pattern(0, 0));
        gitest::Bytes bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = uint8_t(i % 251);
        PutFile("gicount:/data.bin", bytes);
        ASSERT_TRUE(m_File.Open("gicount:/data.bin", mode));
        // The writes that made the file are dropped from the log, so each test counts only the
        // stream's own accesses.
        m_Files->reads.clear();
        m_Files->writes.clear();
    }

    // Not owned here: the base fixture unmounts and deletes it.
    CountingMemoryFileSystem* m_Files = nullptr;
    std::unique_ptr<FileAccessor> m_FilePointer = std::make_unique<FileAccessor>();
    // Bound to the object behind m_FilePointer, so it must be declared after it and not be used
    // once TearDown has reset the pointer.
    FileAccessor& m_File = *m_FilePointer;
};

TEST_F(OrvexGeoStreamTest, SmallReadsAreServedFromOneAlignedPage)
{
    OpenFile(10000);
    OrvexGeoStream stream(m_File);
    // 4100 lies in the page from 4096 to 8191. Reading 12 bytes and then 2 ends at 4114, still
    // inside it, so one file read serves both.
    stream.SetPosition(4100);
    uint32_t words[3];
    ASSERT_EQ(3u, stream.Read(words, 4, 3));
    uint16_t half = 0;
    ASSERT_EQ(1u, stream.Read(&half, 2, 1));
    ASSERT_EQ(1u, m_Files->reads.size());
    EXPECT_EQ(4096u, m_Files->reads[0].offset);
    EXPECT_EQ(4096u, m_Files->reads[0].count);
    // The low byte comes first: bytes 4112 and 4113 hold 96 and 97, which read as 24928.
    EXPECT_EQ(uint16_t((4112 % 251) | ((4113 % 251) << 8)), half);
    EXPECT_EQ(4114u, stream.GetPosition());
    EXPECT_TRUE(stream.IsOk());
}

TEST_F(OrvexGeoStreamTest, ReadAcrossAPageBoundaryGoesStraightToTheFileAndKeepsThePage)
{
    OpenFile(10000);
    OrvexGeoStream stream(m_File);
    uint8_t first = 0;
    ASSERT_EQ(1u, stream.Read(&first, 1, 1));
    ASSERT_EQ(1u, m_Files->reads.size());
    // The two bytes wanted, 4095 and 4096, lie on both sides of the page's end, so the stream
    // reads just those two from the file.
    stream.SetPosition(4095);
    uint8_t pair[2];
    ASSERT_EQ(1u, stream.Read(pair, 2, 1));
    ASSERT_EQ(2u, m_Files->reads.size());
    EXPECT_EQ(4095u, m_Files->reads[1].offset);
    EXPECT_EQ(2u, m_Files->reads[1].count);
    EXPECT_EQ(4095 % 251, pair[0]);
    EXPECT_EQ(4096 % 251, pair[1]);
    EXPECT_EQ(0u, stream.GetPageStart());
    EXPECT_EQ(4096u, stream.GetPageLength());
    // The first page still serves reads without touching the file.
    stream.SetPosition(10);
    ASSERT_EQ(1u, stream.Read(&first, 1, 1));
    EXPECT_EQ(2u, m_Files->reads.size());
}

TEST_F(OrvexGeoStreamTest, ShortLastPageThenARequestPastItsEndFailsForGood)
{
    OpenFile(5000);
    OrvexGeoStream stream(m_File);
    // 4990 plus 10 bytes ends exactly at the file's end, which is no error. The page holds only
    // the 5000 - 4096 = 904 bytes that exist.
    stream.SetPosition(4990);
    uint16_t halves[5];
    ASSERT_EQ(5u, stream.Read(halves, 2, 5));
    EXPECT_EQ(4096u, stream.GetPageStart());
    EXPECT_EQ(904u, stream.GetPageLength());
    ASSERT_TRUE(stream.IsOk());

    // 10 bytes were left of the file; the request for 12 delivers 2 whole
    // 4-byte items and leaves the position where it was.
    stream.SetPosition(4990);
    uint32_t words[3];
    EXPECT_EQ(2u, stream.Read(words, 4, 3));
    EXPECT_FALSE(stream.IsOk());
    EXPECT_EQ(4990u, stream.GetPosition());
    // The flag stays cleared although the page still serves reads.
    ASSERT_EQ(1u, stream.Read(halves, 2, 1));
    EXPECT_FALSE(stream.IsOk());
}

TEST_F(OrvexGeoStreamTest, SetPositionPastTheEndSucceedsAndTheNextReadFails)
{
    OpenFile(100);
    OrvexGeoStream stream(m_File);
    // Moving only sets the position; the file's end is noticed by the next read, which then clears
    // the flag.
    EXPECT_TRUE(stream.SetPosition(1000000));
    EXPECT_EQ(1000000u, stream.GetPosition());
    EXPECT_TRUE(stream.IsOk());
    uint32_t word = 0;
    EXPECT_EQ(0u, stream.Read(&word, 4, 1));
    EXPECT_FALSE(stream.IsOk());
}

TEST_F(OrvexGeoStreamTest, ZeroLengthReadReturnsZeroAndKeepsTheFlag)
{
    OpenFile(100);
    OrvexGeoStream stream(m_File);
    uint8_t byte = 0;
    // Zero items, or items of zero size, end early: no file access and no error.
    EXPECT_EQ(0u, stream.Read(&byte, 4, 0));
    EXPECT_EQ(0u, stream.Read(&byte, 0, 4));
    EXPECT_TRUE(stream.IsOk());
    EXPECT_TRUE(m_Files->reads.empty());
    EXPECT_FALSE(stream.IsAborted());
}

TEST_F(OrvexGeoStreamTest, WritesJoinThePageAndALargeWriteGoesStraightToTheFile)
{
    OpenFile(0, kFileOpenReadWrite);
    {
        OrvexGeoStream stream(m_File);
        uint32_t word = 0x11223344;
        // Ten words make 40 pending bytes in the page; nothing has reached the file yet.
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(1u, stream.Write(&word, 4, 1));
        EXPECT_TRUE(m_Files->writes.empty());
        EXPECT_EQ(40u, stream.GetPageLength());

        // Larger than the page: the pending bytes go first, then the write itself.
        gitest::Bytes big = gitest::Pattern(5000, 1);
        ASSERT_EQ(1u, stream.Write(big.data(), big.size(), 1));
        ASSERT_EQ(2u, m_Files->writes.size());
        EXPECT_EQ(0u, m_Files->writes[0].offset);
        EXPECT_EQ(40u, m_Files->writes[0].count);
        EXPECT_EQ(40u, m_Files->writes[1].offset);
        EXPECT_EQ(5000u, m_Files->writes[1].count);

        ASSERT_EQ(1u, stream.Write(&word, 4, 1));
        EXPECT_EQ(2u, m_Files->writes.size());
        // 40 gathered bytes, 5000 written directly and 4 pending ones.
        EXPECT_EQ(5044u, stream.GetPosition());
        EXPECT_TRUE(stream.IsOk());
    }
    // The stream writes what is pending as it goes away: nothing is lost.
    ASSERT_EQ(3u, m_Files->writes.size());
    EXPECT_EQ(5040u, m_Files->writes[2].offset);
    EXPECT_EQ(5044u, m_File.Size());

    // Read back through a fresh stream.
    OrvexGeoStream reader(m_File);
    // The first 40 bytes are the ten words; the two bytes read after them are the start of the
    // large write, so the order in the file was kept.
    uint32_t words[10];
    ASSERT_EQ(10u, reader.Read(words, 4, 10));
    EXPECT_EQ(0x11223344u, words[9]);
    uint8_t bytes[2];
    ASSERT_EQ(2u, reader.Read(bytes, 1, 2));
    EXPECT_EQ(1, bytes[0]);
    EXPECT_EQ(2, bytes[1]);
}

TEST_F(OrvexGeoStreamTest, AWriteBehindThePendingBytesWritesThemOutFirst)
{
    OpenFile(0, kFileOpenReadWrite);
    OrvexGeoStream stream(m_File);
    uint32_t word = 7;
    ASSERT_EQ(1u, stream.Write(&word, 4, 1));
    // Position 100 does not follow on from the 4 pending bytes. They are written out, and a new
    // page starts at 100 itself, not at a multiple of 4096.
    stream.SetPosition(100);
    ASSERT_EQ(1u, stream.Write(&word, 4, 1));
    ASSERT_EQ(1u, m_Files->writes.size());
    EXPECT_EQ(0u, m_Files->writes[0].offset);
    EXPECT_EQ(4u, m_Files->writes[0].count);
    EXPECT_EQ(100u, stream.GetPageStart());
    EXPECT_EQ(4u, stream.GetPageLength());
    EXPECT_TRUE(stream.Flush());
    // 100 plus the 4 bytes flushed.
    EXPECT_EQ(104u, m_File.Size());
}
} // namespace
