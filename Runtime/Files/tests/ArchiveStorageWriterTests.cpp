/*
 * Writes small archives into the test's temporary folder and, where a file results, reads them
 * back through the archive reader. Three tests share one helper that opens the writer, begins a
 * block, hands in data, adds a node and finishes. The others drive the writer by hand to reach
 * streamed blocks, refused calls and a failing open. The order matters: data before a block is
 * refused, and the block list is taken after Finish.
 */
#include "Runtime/Files/tests/ArchiveTestSupport.h"

#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Testing/LogCapture.h"

#include <zlib.h>

#include <memory>

// Calls Release on the reader when the pointer leaves scope, also when an ASSERT ends the test
// early.
typedef std::unique_ptr<ArchiveStorageReader, ReaderRelease> ReaderPtr;

namespace
{
struct WrittenArchive
{
    // Tests check this first, since a writer call that fails early leaves crc at 0 and blocks
    // empty.
    bool ok = false;
    uint32_t crc = 0;
    std::vector<ArchiveStorageBlock> blocks;
};

// Hands data over in slices of piece bytes; piece must not be 0, or the loop would not advance.
// 140 KiB with piece 50000 gives slices of 50000, 50000 and 43360.
WrittenArchive WriteData(const std::string& path, const std::string& data, size_t piece, bool temporary,
                         uint32_t type = kCompressionLz4)
{
    WrittenArchive result;
    ArchiveStorageWriter writer;
    if (!writer.Open(path.c_str(), temporary) || !writer.BeginBlock(false, type, 1, 128 * 1024))
        return result;
    for (size_t at = 0; at < data.size(); at += piece)
        if (!writer.AddData(data.data() + at, std::min(piece, data.size() - at)))
            return result;
    if (!writer.AddNode("data", 4, 0, int64_t(data.size())))
        return result;
    result.ok = writer.Finish(&result.crc);
    // The blocks are copied out because the writer dies with this function.
    for (const ArchiveStorageBlock& block : writer.GetBlocksInfo().m_Blocks)
        result.blocks.push_back(block);
    return result;
}
} // namespace

TEST_F(ArchiveTest, WriterSplitsDataIntoChunkSizedBlocksAndReadsBack)
{
    std::string data = Sample(300 * 1024, 3);
    for (bool temporary : {false, true})
    {
        std::string path = PathOf(temporary ? "tmp.orvex" : "direct.orvex");
        WrittenArchive written = WriteData(path, data, data.size(), temporary);
        ASSERT_TRUE(written.ok);
        // 300 KiB cut at 128 KiB gives 128 + 128 + 44, so the last block is short.
        ASSERT_EQ(written.blocks.size(), 3u);
        EXPECT_EQ(written.blocks[0].m_UncompressedSize, 128u * 1024);
        EXPECT_EQ(written.blocks[1].m_UncompressedSize, 128u * 1024);
        EXPECT_EQ(written.blocks[2].m_UncompressedSize, 44u * 1024);
        // The checksum covers the uncompressed data, not the bytes in the file.
        EXPECT_EQ(written.crc,
                  uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size()))));
        EXPECT_FALSE(FileExists((path + ".tmp").c_str()));

        ReaderPtr reader(OpenReader(path));
        // Both routes set bit 0x40; the direct one sets 0x80 as well.
        EXPECT_EQ(reader->GetHeader().m_Flags, temporary ? 0x40u : 0xC0u);
        EXPECT_EQ(uint64_t(reader->GetHeader().m_TotalSize), GetFileSize(path.c_str()));
        ASSERT_EQ(reader->GetDirectory().size(), 1u);
        EXPECT_EQ(ReadAll(reader.get(), 0, data.size()), data);
    }
}

TEST_F(ArchiveTest, WriterOutputDoesNotDependOnHowDataIsHandedIn)
{
    std::string data = Sample(140 * 1024, 4);
    ASSERT_TRUE(WriteData(PathOf("whole.orvex"), data, data.size(), false).ok);
    // Here each byte is its own call, so chunk limits must follow the block size and not the
    // caller's slices.
    ASSERT_TRUE(WriteData(PathOf("bytes.orvex"), data, 1, false).ok);
    ASSERT_TRUE(WriteData(PathOf("odd.orvex"), data, 50000, false).ok);
    std::string whole = ReadFile(PathOf("whole.orvex"));
    EXPECT_EQ(ReadFile(PathOf("bytes.orvex")), whole);
    EXPECT_EQ(ReadFile(PathOf("odd.orvex")), whole);
}

TEST_F(ArchiveTest, WriterStoresIncompressibleChunksWithEqualSizes)
{
    std::string noise(5000, '\0');
    // A fixed seed gives the same noise in each run. The top byte of the state is used because the
    // low bits of such a generator repeat after short periods.
    uint32_t state = 12345;
    for (char& c : noise)
    {
        state = state * 1103515245u + 12345u;
        c = char(state >> 24);
    }
    WrittenArchive written = WriteData(PathOf("noise.orvex"), noise, noise.size(), false);
    ASSERT_TRUE(written.ok);
    ASSERT_EQ(written.blocks.size(), 1u);
    // Equal sizes show that the chunk was kept as it is, although LZ4 was asked for.
    EXPECT_EQ(written.blocks[0].m_CompressedSize, written.blocks[0].m_UncompressedSize);
    ReaderPtr reader(OpenReader(PathOf("noise.orvex")));
    EXPECT_EQ(ReadAll(reader.get(), 0, noise.size()), noise);
}

TEST_F(ArchiveTest, WriterStreamedStoredBlockIsOneBlockAppendedAtTheEnd)
{
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Open(PathOf("stream.orvex").c_str(), false));
    // With a size limit of 0xFFFFFFFF both pieces land in one streamed block, which is not listed
    // until Finish closes it.
    ASSERT_TRUE(writer.BeginBlock(true, kCompressionNone, 1, 0xFFFFFFFF));
    ASSERT_TRUE(writer.AddData("hello ", 6));
    ASSERT_TRUE(writer.AddData("world", 5));
    EXPECT_TRUE(writer.GetBlocksInfo().m_Blocks.empty());
    ASSERT_TRUE(writer.AddNode("greeting", 0, 0, 11));
    ASSERT_TRUE(writer.Finish());
    ASSERT_EQ(writer.GetBlocksInfo().m_Blocks.size(), 1u);
    EXPECT_EQ(writer.GetBlocksInfo().m_Blocks[0].m_Flags, kArchiveBlockStreamed);
    ReaderPtr reader(OpenReader(PathOf("stream.orvex")));
    EXPECT_EQ(ReadAll(reader.get(), 0, 11), "hello world");
}

TEST_F(ArchiveTest, WriterRefusesDataBeforeABlockAndDuplicateOrOverlappingNodes)
{
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Open(PathOf("nodes.orvex").c_str(), false));
    {
        LogCapture capture;
        capture.Expect("BeginBlock must be called before adding any data to the archive '");
        EXPECT_FALSE(writer.AddData("x", 1));
    }
    EXPECT_TRUE(writer.AddNode("a", 0, 0, 10));
    // Starts at 10, where 'a' ends. Ranges are half-open, so [0, 10) and [10, 20) do not overlap.
    EXPECT_TRUE(writer.AddNode("b", 0, 10, 10));
    // Ranges whose ends pass the signed range (from a damaged source archive)
    // are compared without overflowing.
    EXPECT_TRUE(writer.AddNode("far", 0, 100, INT64_MAX));
    LogCapture capture;
    // 150 to 160 lies inside 'far', which begins at 100.
    capture.Expect("Node 'e' overlaps with existing node 'far' in the archive");
    EXPECT_FALSE(writer.AddNode("e", 0, 150, 10));
    capture.Expect("Node 'c' overlaps with existing node 'a' in the archive");
    capture.Expect("Node 'a' already exists in the archive");
    // The range 5 to 15 cuts into 'a', while 40 to 41 is free, so the last two calls can fail on
    // the name alone.
    capture.Expect("Node 'c' already exists in the archive");
    EXPECT_FALSE(writer.AddNode("c", 0, 5, 10));
    EXPECT_FALSE(writer.AddNode("a", 0, 40, 1));
    EXPECT_FALSE(writer.AddNode("c", 0, 40, 1));
}

TEST_F(ArchiveTest, WriterReportsAnUnwritablePath)
{
    ArchiveStorageWriter writer;
    LogCapture capture;
    capture.Expect("Unable to open archive file for writing: '");
    EXPECT_FALSE(writer.Open(PathOf("missing/folder/x.orvex").c_str(), true));
}
