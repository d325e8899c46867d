/*
 * Feeds archives piece by piece to the converter and checks what it writes. The converter calls
 * back into a listener: the header callback opens the output, and the directory callback can still
 * stop the run. Archives whose blocks already suit the requested compression come out byte for
 * byte; others are decoded and encoded anew, with a checksum of the plain data. Feed answers 1
 * while it wants more, 0 when it has everything and a negative value on failure, and Finish tells
 * whether the conversion succeeded.
 */
#include "Runtime/Files/AssetBundles/ArchiveStorageConverter.h"
#include "Runtime/Files/tests/ArchiveTestSupport.h"
#include "Testing/LogCapture.h"

#include <zlib.h>

namespace
{
// Opens the output in the listener, as the bundle load does.
class OutputListener : public IArchiveStorageConverterListener
{
public:
    OutputListener(std::string path, uint32_t type) : m_Path(std::move(path)), m_Type(type) {}
    bool HeaderReady(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
    {
        ++headerCalls;
        // Taken before the output opens, so a test can tell how much input had to arrive before
        // the header was ready.
        receivedAtHeader = converter.GetReceived();
        // 0x20000 is 131072 bytes, the chunk size that turns 300 KiB of data into three blocks. A
        // failed open is passed on to the converter as a refusal.
        return converter.OpenOutput(m_Path.c_str(), m_Type, 0x20000);
    }
    bool DirectoryReady(ArchiveStorageConverter&) override
    {
        ++directoryCalls;
        return true;
    }
    int headerCalls = 0;
    int directoryCalls = 0;
    uint64_t receivedAtHeader = 0;

private:
    std::string m_Path;
    uint32_t m_Type;
};

// The defaults double as the result of a failed Feed, so finished is false in that case too.
struct Conversion
{
    bool finished = false;
    uint32_t crc = 0;
    bool copied = false;
};

// Feeds at most stopAfter bytes in slices of piece bytes, which must not be 0. The npos default
// exceeds the size of the archive, so min picks the whole of it.
Conversion Convert(const std::string& archive, const std::string& output, uint32_t type, size_t piece,
                   bool threaded, size_t stopAfter = std::string::npos)
{
    OutputListener listener(output, type);
    ArchiveStorageConverter converter(&listener, threaded);
    const size_t total = std::min(stopAfter, archive.size());
    for (size_t at = 0; at < total; at += piece)
    {
        if (converter.Feed(archive.data() + at, std::min(piece, total - at)) < 0)
            return Conversion();
    }
    Conversion result;
    // Read before Finish, while the converter is still in the state that Feed left.
    result.copied = converter.IsCopying();
    result.finished = converter.Finish(&result.crc);
    return result;
}

// The expected checksum of a re-encoded archive: CRC-32 from 0 over the uncompressed data.
uint32_t Crc(const std::string& data)
{
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
}
} // namespace

class ArchiveStreamConverterTest : public ArchiveTest
{
protected:
    // One node spans two blocks, the first half in LZ4 and the second half stored. A request for
    // LZ4 accepts both kinds, so the archive is copied; a request for no compression forces a
    // re-encode.
    std::string Lz4Archive(const std::string& data)
    {
        ArchiveFixtureBlock first{kCompressionLz4, false, data.substr(0, data.size() / 2)};
        ArchiveFixtureBlock second{kCompressionNone, false, data.substr(data.size() / 2)};
        return WriteArchiveFixtureFS({first, second}, {{"CAB-main", 0, int64_t(data.size()), 4}});
    }
    // Puts all the data in one LZMA block. With atEnd the blocks info follows the data, so a
    // stream reveals the layout last.
    std::string LzmaArchive(const std::string& data, bool atEnd = false)
    {
        ArchiveFixtureFSOptions options;
        options.blocksInfoAtEnd = atEnd;
        return WriteArchiveFixtureFS({{kCompressionLzma, false, data}},
                                     {{"CAB-main", 0, int64_t(data.size()), 4}}, options);
    }
};

TEST_F(ArchiveStreamConverterTest, ArchiveWithSuitableBlocksIsCopiedUnchangedWithoutCrc)
{
    const std::string archive = Lz4Archive(Sample(200 * 1024, 1));
    const Conversion result = Convert(archive, PathOf("out"), kCompressionLz4, 4096, false);
    ASSERT_TRUE(result.finished);
    EXPECT_TRUE(result.copied);
    // Copying computes no checksum and leaves 0.
    EXPECT_EQ(result.crc, 0u);
    EXPECT_EQ(ReadFile(PathOf("out")), archive);
}

TEST_F(ArchiveStreamConverterTest, LzmaArchiveIsReencodedWithTheSameOutputWhateverThePieces)
{
    const std::string data = Sample(300 * 1024, 2);
    const std::string archive = LzmaArchive(data);
    struct Case
    {
        size_t piece;
        // The first case sets the reference output. Single bytes split every field of the input,
        // and the threaded cases must still give the same file.
        bool threaded;
    } cases[] = {{archive.size(), false}, {1, false}, {7777, true}, {65536, true}};
    std::string first;
    for (const Case& c : cases)
    {
        // The piece size is part of the name, so the runs do not overwrite each other and the
        // first output can be opened again below.
        const std::string out = PathOf(("out" + std::to_string(c.piece)).c_str());
        const Conversion result = Convert(archive, out, kCompressionLz4, c.piece, c.threaded);
        ASSERT_TRUE(result.finished) << c.piece;
        EXPECT_FALSE(result.copied);
        EXPECT_EQ(result.crc, Crc(data));
        const std::string bytes = ReadFile(out);
        if (first.empty())
            first = bytes;
        EXPECT_EQ(bytes, first) << "piece " << c.piece;
    }
    ArchiveStorageReader* reader = OpenReader(PathOf(("out" + std::to_string(archive.size())).c_str()));
    ASSERT_EQ(reader->GetBlocks().size(), 3u);
    EXPECT_EQ(reader->GetBlocks()[0].m_Flags & kArchiveCompressionTypeMask, uint32_t(kCompressionLz4));
    EXPECT_EQ(ReadAll(reader, 0, data.size()), data);
    ASSERT_EQ(reader->GetDirectory().size(), 1u);
    EXPECT_EQ(std::string(reader->GetDirectory()[0].m_Path.c_str()), "CAB-main");
    // This reader is a plain pointer, so it has to be released by hand.
    reader->Release(kMemFile);
}

TEST_F(ArchiveStreamConverterTest, RequestingNoCompressionReencodesOnlyCompressedArchives)
{
    const std::string data = Sample(64 * 1024, 3);
    const std::string stored =
        WriteArchiveFixtureFS({{kCompressionNone, false, data}}, {{"CAB-a", 0, 65536, 4}});
    Conversion result = Convert(stored, PathOf("stored"), kCompressionNone, 1000, false);
    ASSERT_TRUE(result.finished);
    // Stored blocks already meet a request for no compression, so nothing is re-encoded.
    EXPECT_TRUE(result.copied);
    EXPECT_EQ(ReadFile(PathOf("stored")), stored);

    result = Convert(Lz4Archive(data), PathOf("plain"), kCompressionNone, 1000, false);
    ASSERT_TRUE(result.finished);
    EXPECT_FALSE(result.copied);
    ArchiveStorageReader* reader = OpenReader(PathOf("plain"));
    ASSERT_EQ(reader->GetBlocks().size(), 1u);
    // The flag, not the count, shows that the output was streamed: 64 KiB would fit one 128 KiB
    // chunk anyway.
    EXPECT_EQ(reader->GetBlocks()[0].m_Flags, kArchiveBlockStreamed);
    EXPECT_EQ(ReadAll(reader, 0, data.size()), data);
    reader->Release(kMemFile);
}

TEST_F(ArchiveStreamConverterTest, HeaderWaitsForThirteenBytesAndBlocksInfoAtEndForTheLastByte)
{
    const std::string data = Sample(40 * 1024, 4);
    const std::string archive = LzmaArchive(data, true);
    OutputListener listener(PathOf("out"), kCompressionLz4);
    ArchiveStorageConverter converter(&listener, false);
    // 12 bytes are one short of what the header needs, so the converter asks for more and knows no
    // archive size yet.
    EXPECT_EQ(converter.Feed(archive.data(), 12), 1);
    EXPECT_EQ(converter.GetArchiveSize(), 0u);
    // Holds back the final byte: slice lengths are counted against size - 1, and the loop ends
    // once just that byte is left.
    for (size_t at = 12; at + 1 < archive.size(); at += 1000)
        EXPECT_EQ(converter.Feed(archive.data() + at, std::min<size_t>(1000, archive.size() - 1 - at)), 1);
    EXPECT_EQ(listener.headerCalls, 0);
    // The last byte completes the blocks info, so the header callback runs inside this call, with
    // the whole archive received.
    EXPECT_EQ(converter.Feed(archive.data() + archive.size() - 1, 1), 0);
    EXPECT_EQ(listener.headerCalls, 1);
    EXPECT_EQ(listener.receivedAtHeader, archive.size());
    EXPECT_EQ(converter.GetArchiveSize(), archive.size());
    uint32_t crc = 0;
    EXPECT_TRUE(converter.Finish(&crc));
    EXPECT_EQ(crc, Crc(data));
}

TEST_F(ArchiveStreamConverterTest, StreamThatEndsEarlyFailsToFinish)
{
    const std::string archive = LzmaArchive(Sample(100 * 1024, 5));
    for (bool threaded : {false, true})
    {
        // The stream is cut 100 bytes short. A failing Feed and a failing Finish both leave
        // finished false, so either one satisfies the check.
        const Conversion result = Convert(archive, PathOf(threaded ? "t" : "u"), kCompressionLz4, 4096,
                                          threaded, archive.size() - 100);
        EXPECT_FALSE(result.finished) << threaded;
    }
}

TEST_F(ArchiveStreamConverterTest, OldRawArchiveWithoutSizeIsCopiedWhole)
{
    const std::string data = MakeLegacyArchiveFixtureData({{"CAB-raw", Sample(5000, 6)}});
    const std::string archive = WriteLegacyArchiveFixture(false, 1, data);
    const Conversion result = Convert(archive, PathOf("raw"), kCompressionLz4, 999, false);
    ASSERT_TRUE(result.finished);
    // LZ4 is requested, yet the raw archive is copied and keeps its old format.
    EXPECT_TRUE(result.copied);
    EXPECT_EQ(ReadFile(PathOf("raw")), archive);
}

TEST_F(ArchiveStreamConverterTest, RefusalOfTheListenerStopsTheConversion)
{
    // Keeps the inherited HeaderReady, so the output still opens and the stop comes from
    // DirectoryReady.
    class Refusing : public OutputListener
    {
    public:
        using OutputListener::OutputListener;
        bool DirectoryReady(ArchiveStorageConverter&) override { return false; }
    } listener(PathOf("out"), kCompressionLz4);
    const std::string archive = Lz4Archive(Sample(1000, 7));
    ArchiveStorageConverter converter(&listener, false);
    // All bytes arrive in one call, so the refusal must surface as -1 from that same call.
    EXPECT_EQ(converter.Feed(archive.data(), archive.size()), -1);
}
