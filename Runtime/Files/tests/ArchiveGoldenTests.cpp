/*
 * Writes three archives by three routes, the real writer, the block fixture and the legacy
 * fixture, and describes their expected contents in a JSON manifest. The project's own reader
 * checks the first two, then a Python script gets the folder and must exit with 0. Node contents
 * go into the manifest as hex, since JSON text cannot carry raw bytes.
 */
#include "Runtime/Files/tests/ArchiveTestSupport.h"

#include "Runtime/Files/Archive/ArchiveStorageWriter.h"

#include <cstdlib>
#include <memory>
#include <string>

// Readers are given back through ReaderRelease and not through a plain delete.
typedef std::unique_ptr<ArchiveStorageReader, ReaderRelease> ReaderPtr;

namespace
{
std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    // The unsigned type matters: a byte such as 0xAF must give indexes 10 and 15, "af", where a
    // signed char could give a negative index.
    for (unsigned char c : bytes)
    {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}
} // namespace

// The writer, the fixture writer and the reader could share a misreading of the
// format; an independent Python reader checks three golden archives.
TEST_F(ArchiveTest, GoldenArchivesReadTheSameInAnIndependentReader)
{
    std::string one = Sample(10000, 1), two = Sample(7000, 2), three = Sample(300, 3);
    std::string manifest = "{\"archives\": [";

    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Open(PathOf("written.orvex").c_str(), false));
    ASSERT_TRUE(writer.BeginBlock(false, kCompressionLz4, 1, 4096));
    // Both texts go into one block run, and the nodes added afterwards only name ranges of it: 0
    // to 10000 and 10000 to 17000.
    ASSERT_TRUE(writer.AddData((one + two).data(), one.size() + two.size()));
    ASSERT_TRUE(writer.AddNode("one.assets", 4, 0, int64_t(one.size())));
    ASSERT_TRUE(writer.AddNode("dir/two.bin", 0, int64_t(one.size()), int64_t(two.size())));
    uint32_t crc = 0;
    ASSERT_TRUE(writer.Finish(&crc));
    manifest += "{\"file\": \"written.orvex\", \"crc\": " + std::to_string(crc) +
                ", \"nodes\": {\"one.assets\": \"" + Hex(one) + "\", \"dir/two.bin\": \"" + Hex(two) +
                "\"}},";

    ArchiveFixtureFSOptions options;
    options.blocksInfoType = kCompressionLzma;
    options.blocksInfoAtEnd = true;
    // Node "b" takes 7000 bytes from the second block and 300 from the third, so the script must
    // join data across a block boundary and two codecs.
    WriteArchive("fixture.orvex",
                 WriteArchiveFixtureFS({{kCompressionLzma, false, one},
                                        {kCompressionNone, false, two},
                                        {kCompressionLz4HC, false, three}},
                                       {{"a", 0, 10000, 0}, {"b", 10000, 7300, 0}}, options));
    manifest += "{\"file\": \"fixture.orvex\", \"nodes\": {\"a\": \"" + Hex(one) + "\", \"b\": \"" +
                Hex(two + three) + "\"}},";

    std::string data = MakeLegacyArchiveFixtureData({{"level0", one}, {"res.resS", three}});
    WriteArchive("web.orvex", WriteLegacyArchiveFixture(true, 4, data));
    manifest += "{\"file\": \"web.orvex\", \"nodes\": {\"level0\": \"" + Hex(one) + "\", \"res.resS\": \"" +
                Hex(three) + "\"}}]}";
    ASSERT_TRUE(WriteArchiveFixtureFile(PathOf("manifest.json"), manifest));

    // Both archives start with the same 17000 bytes; the last 300 of the fixture archive are left
    // to the script.
    for (const char* name : {"written.orvex", "fixture.orvex"})
    {
        ReaderPtr reader(OpenReader(PathOf(name)));
        EXPECT_EQ(ReadAll(reader.get(), 0, 17000), one + two) << name;
    }

    std::string command =
        std::string("python3 ") + ORVEX_SOURCE_DIR + "/Testing/check_archive_golden.py " + m_Folder;
    // Any nonzero status fails the test, including the one from a shell that finds no python3.
    EXPECT_EQ(std::system(command.c_str()), 0);
}
