/*
 * Tests the archive reader on files built by the fixture writer, from header parsing to concurrent
 * reads. Most tests write an archive, open it with an expected result code and compare ranges of
 * the decoded data with the source text. Some patch single bytes of a finished archive, which
 * depends on the fixed layout that the size tests pin down: a 46-byte header, then the blocks-info
 * section. Legacy web archives differ in that their directory appears only after enough data has
 * been read in sequence.
 */
#include "Runtime/Files/tests/ArchiveTestSupport.h"

#include "Runtime/Files/Archive/ArchiveStorageFormat.h"
#include "Runtime/Files/FileSystem/FileAccessor.h"
#include "Runtime/Files/FileSystem/IFileAdapter.h"
#include "Testing/LogCapture.h"

#include <memory>
#include <thread>
#include <vector>

// Each test's reader is released at the end of its scope, in the loops before the next round
// writes its file.
typedef std::unique_ptr<ArchiveStorageReader, ReaderRelease> ReaderPtr;

TEST(ArchiveStorageFormat, SizesFollowTheRecordLayout)
{
    ArchiveStorageHeader header;
    MakeDefaultArchiveHeader(header);
    // The sum is 46, the offset from which later tests find the bytes they patch.
    EXPECT_EQ(GetArchiveHeaderSize(header), 7u + 5u + 7u + 27u);
    ArchiveBlocksInfo info;
    info.m_Blocks.resize_initialized(3);
    // 20 bytes precede the records and each block takes 10, so three blocks give 20 + 30 = 50.
    EXPECT_EQ(GetArchiveBlocksInfoSize(info), 50u);
    ArchiveDirectory directory(kMemFile);
    directory.resize_initialized(1);
    directory[0].m_Path = "abcde";
    EXPECT_EQ(GetArchiveDirectorySize(directory), 30u);
}

TEST(ArchiveStorageFormat, SerializedFileNamesAreThoseWithoutOrWithAssetExtensions)
{
    // Only the last path component counts, so the dot in "dir.v2" is no extension, and the
    // comparison respects case.
    const struct
    {
        const char* path;
        bool serialized;
    } cases[] = {{"level0", true},      {"a/b.assets", true},    {"shared.sharedAssets", true},
                 {"x.resource", false}, {"dir.v2/level1", true}, {"a/b.ASSETS", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsSerializedFileName(c.path), c.serialized) << c.path;
}

TEST_F(ArchiveTest, FSHeaderRefusesFlagsAndVersionsOutOfRange)
{
    const struct
    {
        uint32_t version;
        uint32_t patchFlags;
        int expected;
    } cases[] = {{6, 0, 0}, {0, 0, 0}, {7, 0, -1}, {6, 0x100, -1}};
    // Version 6 is the highest accepted and 7 is refused, while 0 passes.
    for (const auto& c : cases)
    {
        ArchiveFixtureFSOptions options;
        options.version = c.version;
        std::string bytes = WriteArchiveFixtureFS({}, {}, options);
        if (c.patchFlags != 0)
            bytes[44] = 1; // flags (bytes 42-45) become 0x100
        FileSystemEntry entry =
            CreateMemoryFileEntry(kMemFile, kFileOpenRead, &bytes[0], bytes.size(), false);
        FileAccessor file;
        ASSERT_TRUE(file.Open(entry, kFileOpenRead));
        ArchiveStorageHeader header;
        // The signature has to be consumed first, because the header is read on from the same file
        // position.
        ASSERT_EQ(ReadArchiveSignature(file, header), 0);
        EXPECT_EQ(ReadArchiveFSHeader(file, header), c.expected) << c.version << " " << c.patchFlags;
        // Closed while the bytes behind the memory entry are still alive; they belong to this
        // round of the loop.
        file.Close();
    }
}

TEST_F(ArchiveTest, ReadsAcrossBlocksOfThreeTypesAndCopiesEqualSizedBlocks)
{
    // The blocks start at 0, 3000, 5500 and 9500, and the data ends at 10200.
    std::string a = Sample(3000, 1), b = Sample(2500, 2), c = Sample(4000, 3), d = Sample(700, 4);
    // Labelled LZ4 but stored unpacked: packed and unpacked sizes are equal, which tells the
    // reader to copy and not decode.
    ArchiveFixtureBlock stored{kCompressionLz4, false, d, true};
    std::string path = WriteArchive("mixed.orvex", WriteArchiveFixtureFS({{kCompressionLzma, false, a},
                                                                          {kCompressionNone, false, b},
                                                                          {kCompressionLz4HC, false, c},
                                                                          stored},
                                                                         {{"all", 0, 10200, 0}}));
    ReaderPtr reader(OpenReader(path));
    std::string all = a + b + c + d;
    EXPECT_EQ(ReadAll(reader.get(), 0, all.size()), all);
    // Covers 2990 to 5590, the end of the first block, all of the second and the start of the
    // third, in a single read.
    EXPECT_EQ(ReadAll(reader.get(), 2990, 2600), all.substr(2990, 2600));
    // Takes the last 100 bytes of the third block and the whole copied one.
    EXPECT_EQ(ReadAll(reader.get(), 9400, 800), all.substr(9400, 800));
    EXPECT_EQ(reader->GetDirectory().size(), 1u);
    EXPECT_FALSE(reader->HasStreamedCompressedBlocks());
}

TEST_F(ArchiveTest, ZeroByteReadsFailAtTheEndOfTheDataOnly)
{
    std::string path =
        WriteArchive("end.orvex", WriteArchiveFixtureFS({{kCompressionLz4, false, Sample(100)}}, {}));
    ReaderPtr reader(OpenReader(path));
    bool ok = false;
    // Inside the data an empty read succeeds; at offset 100, the size of the data, the same
    // request fails.
    EXPECT_EQ(ReadAll(reader.get(), 50, 0, &ok), "");
    EXPECT_TRUE(ok);
    ReadAll(reader.get(), 100, 0, &ok);
    EXPECT_FALSE(ok);
    ReadAll(reader.get(), 101, 5, &ok);
    EXPECT_FALSE(ok);
}

TEST_F(ArchiveTest, OpensEveryHeaderVariant)
{
    std::string a = Sample(5000, 5), b = Sample(3000, 6);
    // The second block is streamed, so each variant must decode both a whole block and a stream.
    std::vector<ArchiveFixtureBlock> blocks = {{kCompressionLz4, false, a}, {kCompressionLzma, true, b}};
    std::vector<ArchiveFixtureNode> nodes = {{"first", 0, 5000, 4}, {"second", 5000, 3000, 0}};
    struct Case
    {
        const char* name;
        ArchiveFixtureFSOptions options;
    };
    std::vector<Case> cases;
    // Here the type is that of the blocks-info section; the data blocks stay the same.
    for (uint32_t type : {0u, 1u, 2u, 3u})
    {
        ArchiveFixtureFSOptions options;
        options.blocksInfoType = type;
        cases.push_back({"section type", options});
    }
    ArchiveFixtureFSOptions atEnd;
    atEnd.blocksInfoAtEnd = true;
    cases.push_back({"at end", atEnd});
    ArchiveFixtureFSOptions old;
    old.version = 3;
    cases.push_back({"version 3", old});
    for (const Case& c : cases)
    {
        std::string path = WriteArchive("variant.orvex", WriteArchiveFixtureFS(blocks, nodes, c.options));
        ReaderPtr reader(OpenReader(path));
        ASSERT_EQ(reader->GetDirectory().size(), 2u) << c.name;
        EXPECT_EQ(reader->GetDirectory()[1].m_Path, "second");
        EXPECT_TRUE(reader->IsDirectoryLoaded());
        EXPECT_TRUE(reader->HasStreamedCompressedBlocks());
        // Starts 1000 bytes before the block boundary at 5000 and runs to the end.
        EXPECT_EQ(ReadAll(reader.get(), 4000, 4000), (a + b).substr(4000)) << c.name;
    }

    std::string path = WriteArchive("old.orvex", WriteOldArchiveFixture(blocks, nodes));
    ReaderPtr old5(OpenReader(path));
    EXPECT_EQ(old5->GetDirectory().size(), 2u);
    EXPECT_EQ(ReadAll(old5.get(), 0, 8000), a + b);

    std::string raw = WriteArchive(
        "raw.orvex",
        WriteLegacyArchiveFixture(false, 1, MakeLegacyArchiveFixtureData({{"level0", a}, {"x.resS", b}})));
    ReaderPtr legacy(OpenReader(raw));
    // The one block of a legacy file is marked like the one of "OrvexWeb", with type 0.
    ASSERT_EQ(legacy->GetBlocks().size(), 1u);
    EXPECT_EQ(legacy->GetBlocks()[0].m_Flags, kArchiveBlockStreamed | kCompressionNone);
    ASSERT_EQ(legacy->GetDirectory().size(), 2u);
    // The legacy fixture is given only names and contents, so the flag follows from the name:
    // "level0" counts as serialized and "x.resS" does not.
    EXPECT_EQ(legacy->GetDirectory()[0].m_Flags, kArchiveNodeSerializedFile);
    EXPECT_EQ(legacy->GetDirectory()[1].m_Flags, 0u);
    // The offset must come from the node, as legacy data begins with the directory and the first
    // file does not start at 0.
    const ArchiveStorageNode& node = legacy->GetDirectory()[1];
    EXPECT_EQ(ReadAll(legacy.get(), node.m_Offset, node.m_Size), b);
}

TEST_F(ArchiveTest, EmptyOldArchiveOpensAndEveryReadFails)
{
    std::string path = WriteArchive("empty.orvex", WriteOldArchiveFixture({}, {}));
    ReaderPtr reader(OpenReader(path));
    EXPECT_TRUE(reader->GetBlocks().empty());
    // Starts as true so that the failure is visible. Offset 0 is already the end of the data here,
    // so even an empty read fails.
    bool ok = true;
    ReadAll(reader.get(), 0, 0, &ok);
    EXPECT_FALSE(ok);
}

TEST_F(ArchiveTest, FSWithoutDirectoryFlagHasNoNodesAndIsLoaded)
{
    ArchiveFixtureFSOptions options;
    options.withDirectory = false;
    std::string path = WriteArchive("nodir.orvex", WriteArchiveFixtureFS({{0, false, "abc"}}, {}, options));
    ReaderPtr reader(OpenReader(path));
    EXPECT_TRUE(reader->GetDirectory().empty());
    // An absent directory counts as loaded, so callers do not wait for nodes that will never come.
    EXPECT_TRUE(reader->IsDirectoryLoaded());
}

TEST_F(ArchiveTest, OpenFailuresReportTheirCodesAndMessages)
{
    ArchiveFixtureFSOptions zero;
    zero.blocksInfoAtEnd = true;
    zero.zeroTotalSize = true;
    // One of the cases cuts this to 30 bytes, which ends inside the 46-byte header.
    std::string good = WriteArchiveFixtureFS({{kCompressionLz4, false, Sample(4000)}}, {{"n", 0, 4000, 0}});
    // A block count no section could hold is refused before anything is sized from it.
    std::string hugeCount = WriteArchiveFixtureFS({}, {});
    // The count follows 16 bytes of the section and is stored high byte first, so 0x7F here turns
    // 0 into 0x7F000000 blocks.
    size_t countAt = 46 + 16;
    hugeCount[countAt] = '\x7F';

    const struct
    {
        const char* name;
        // The first case gives its length explicitly, 12 + 1 + 4 = 17, since a plain literal would
        // stop at the embedded zero.
        std::string bytes;
        // In these cases -1 goes with a logged message and 1 with none.
        int code;
        const char* message;
    } cases[] = {
        {"unknown.orvex", std::string("NotAnArchive\0rest", 17), -1,
         "Unable to read header from archive file:"},
        {"zero.orvex", WriteArchiveFixtureFS({{0, false, "abc"}}, {}, zero), 1, nullptr},
        {"short.orvex", good.substr(0, 30), 1, nullptr},
        {"count.orvex", hugeCount, 1, nullptr},
        {"legacylimit.orvex",
         []
         {
             // A lambda lets this case patch its bytes while the table is being initialised.
             std::string raw =
                 WriteLegacyArchiveFixture(false, 1, MakeLegacyArchiveFixtureData({{"a", "b"}}));
             raw[9 + 4 + 6 + 8 + 4 + 4 + 3] = 9; // level limit above the level count
             return raw;
         }(),
         1, nullptr},
    };
    for (const auto& c : cases)
    {
        std::string path = WriteArchive(c.name, c.bytes);
        LogCapture capture;
        if (c.message != nullptr)
            capture.Expect(c.message);
        ReaderPtr reader(OpenReader(path, c.code));
    }
    LogCapture capture;
    capture.Expect("Unable to open archive file: ");
    ReaderPtr missing(OpenReader(PathOf("missing.orvex"), -1));
}

TEST_F(ArchiveTest, DamagedBlockFailsItsReadsAndLeavesTheReaderUsable)
{
    std::string a = Sample(4000, 8), b = Sample(4000, 9);
    // Block records claim a size the stored LZ4 bytes cannot reach.
    std::string lying =
        WriteArchiveFixtureFS({{kCompressionLz4, false, a}, {kCompressionNone, false, b}}, {});
    // The first record begins after the 46-byte header and 20 bytes of the section. Its high size
    // byte becomes 0x40, so the block claims 0x40000FA0 bytes where 4000 are stored.
    size_t firstBlock = 46 + 20;
    lying[firstBlock] = '\x40';
    std::string path = WriteArchive("damaged.orvex", lying);
    ReaderPtr reader(OpenReader(path));
    bool ok = true;
    {
        // The capture ends with this scope, so the expected message belongs to the damaged read
        // alone.
        LogCapture capture;
        capture.Expect("is corrupted!");
        ReadAll(reader.get(), 0, 10, &ok);
    }
    EXPECT_FALSE(ok);
    // Taken from the reader because the false size also moves the second block, from 4000 to
    // 1073745824.
    uint64_t second = reader->GetUncompressedOffsets()[1];
    EXPECT_EQ(ReadAll(reader.get(), second, 4000), b);
}

TEST_F(ArchiveTest, WebArchiveSkipsTheSizeFieldAndCompletesItsDirectoryOnALaterRead)
{
    // Forty files make the directory longer than the first small reads below.
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < 40; ++i)
        files.push_back({"folder/file" + std::to_string(i) + ".bin", Sample(3000 + i, i)});
    std::string data = MakeLegacyArchiveFixtureData(files);
    std::string path = WriteArchive("web.orvex", WriteLegacyArchiveFixture(true, 4, data));
    ReaderPtr reader(OpenReader(path));
    // Unlike the raw legacy file, whose nodes are there right after opening, a web archive needs
    // reads to fill its directory.
    EXPECT_FALSE(reader->IsDirectoryLoaded());
    EXPECT_TRUE(reader->HasStreamedCompressedBlocks());

    // The directory is about 1 KiB: the first pieces cannot complete it.
    std::string collected;
    collected += ReadAll(reader.get(), 0, 300);
    EXPECT_FALSE(reader->IsDirectoryLoaded());
    collected += ReadAll(reader.get(), 300, 300);
    // Bytes behind what was collected add nothing.
    ReadAll(reader.get(), 100, 900);
    EXPECT_FALSE(reader->IsDirectoryLoaded());
    // Asks for more than the roughly 122000 bytes that exist; the comparison below therefore uses
    // the length actually returned.
    collected += ReadAll(reader.get(), 600, 200000);
    EXPECT_TRUE(reader->IsDirectoryLoaded());
    EXPECT_EQ(collected, data.substr(0, collected.size()));
    ASSERT_EQ(reader->GetDirectory().size(), 40u);
    const ArchiveStorageNode& last = reader->GetDirectory()[39];
    EXPECT_EQ(last.m_Path, "folder/file39.bin");
    EXPECT_EQ(last.m_Flags, 0u);
    // Reading behind the current chunk decodes the stream again from its start.
    EXPECT_EQ(ReadAll(reader.get(), last.m_Offset, last.m_Size), files[39].second);
    EXPECT_EQ(ReadAll(reader.get(), 10, 1000), data.substr(10, 1000));
}

TEST_F(ArchiveTest, WebArchiveWithTinyStoredSizeDoesNotSkipTheSizeField)
{
    std::string path = WriteArchive(
        "tiny.orvex", WriteLegacyArchiveFixture(true, 2, MakeLegacyArchiveFixtureData({{"a", "b"}}), 8));
    ReaderPtr reader(OpenReader(path));
    // The stored size given to the fixture is 8, and the block must keep exactly that, with
    // nothing taken off for a size field.
    ASSERT_EQ(reader->GetBlocks().size(), 1u);
    EXPECT_EQ(reader->GetBlocks()[0].m_CompressedSize, 8u);
    EXPECT_EQ(reader->GetBlocks()[0].m_Flags, kArchiveBlockStreamed | kCompressionLzma);
}

TEST_F(ArchiveTest, CacheStaysBoundedAndSharesDecodedBlocksBetweenThreads)
{
    std::vector<ArchiveFixtureBlock> blocks;
    std::string all;
    // Forty blocks of 8192 bytes, so reading them all in turn puts pressure on the cache limit.
    for (int i = 0; i < 40; ++i)
    {
        blocks.push_back({kCompressionLz4, false, Sample(8192, i)});
        all += blocks.back().data;
    }
    std::string path = WriteArchive("many.orvex", WriteArchiveFixtureFS(blocks, {}));
    ReaderPtr reader(OpenReader(path));
    EXPECT_EQ(ReadAll(reader.get(), 0, all.size()), all);
    EXPECT_LE(reader->GetCacheSlotCount(), size_t(ArchiveStorageReader::kMaxCacheSlots));

    std::vector<std::thread> threads;
    // Sized before any thread starts, and each thread writes only its own element. These are ints
    // because a vector of bool packs its elements into shared words, where such writes would
    // collide.
    std::vector<int> good(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int round = 0; round < 20; ++round)
                {
                    // Thread 2 in round 4 gets (10 + 12) % 40 = 22, so offset 22 * 8192 + 100 =
                    // 180324. A read ends 3100 bytes into its block and never crosses into the
                    // next. Different threads do meet on the same blocks: thread 0 in round 5 and
                    // thread 3 in round 0 both use block 15.
                    uint64_t offset = uint64_t((t * 5 + round * 3) % 40) * 8192 + 100;
                    good[t] += ReadAll(reader.get(), offset, 3000) == all.substr(offset, 3000);
                }
            });
    // All threads must be joined before their counters are read.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(good[t], 20) << t;
    // With eight threads reading at once, up to one slot per thread is allowed beyond the limit.
    EXPECT_LE(reader->GetCacheSlotCount(), size_t(ArchiveStorageReader::kMaxCacheSlots) + 8);
}

TEST_F(ArchiveTest, SecondReaderOfTheSameFileOpensWithoutTheLock)
{
    std::string path = WriteArchive("twice.orvex", WriteArchiveFixtureFS({{0, false, "xyz"}}, {}));
    // Stays open for the whole test, so the second reader has to cope with a file already in use.
    ReaderPtr first(OpenReader(path));
    ReaderPtr second(OpenReader(path));
    EXPECT_EQ(ReadAll(second.get(), 0, 3), "xyz");
}
