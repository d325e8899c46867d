// Hostile archives: sizes in headers and block records that do not match the
// bytes behind them. The program runs with ASAN_OPTIONS=max_allocation_size_mb=256
// (see the folder's CMakeLists), so an allocation sized by a claim fails it.
#include "Runtime/Files/tests/ArchiveTestSupport.h"

#include "Testing/LogCapture.h"

#include <memory>
#include <string>

namespace
{
typedef std::unique_ptr<ArchiveStorageReader, ReaderRelease> ReaderPtr;

const char* const kCorrupted = "is corrupted! Remove it and launch orvex again!";

// Bytes that no codec can shrink: the stored form is about as large as the data.
std::string Noise(size_t size, uint32_t seed)
{
    std::string text(size, '\0');
    uint32_t state = seed * 2654435761u + 1;
    for (char& c : text)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = char(1 + state % 255);
    }
    return text;
}
} // namespace

// A block that claims more bytes than it decodes to is corrupted, and memory
// follows what the decoder produces, not the claim.
TEST_F(ArchiveTest, BlockDecodingToFewerBytesThanClaimedIsCorrupted)
{
    const std::string noise = Noise(20000, 1);
    const uint32_t lzmaStored = uint32_t(CompressArchiveFixtureUnit(kCompressionLzma, noise).size());
    const struct
    {
        const char* name;
        uint32_t type;
        std::string data;
        uint32_t claim;
    } cases[] = {
        {"lzma, a little more", kCompressionLzma, Sample(1000), 1500},
        {"lz4, a little more", kCompressionLz4, Sample(1000), 1500},
        {"lzma, 16384 times the stored size", kCompressionLzma, noise, lzmaStored * 16384},
        {"lzma, 4 GiB", kCompressionLzma, noise, 0xFFFFFFFFu},
    };
    for (const auto& c : cases)
    {
        ArchiveFixtureBlock block{c.type, false, c.data};
        block.claimedSize = c.claim;
        ArchiveFixtureBlock after{kCompressionNone, false, "tail"};
        std::string path =
            WriteArchive("claim.orvex", WriteArchiveFixtureFS({block, after}, {{"a", 0, 10, 0}}));
        ReaderPtr reader(OpenReader(path));
        {
            LogCapture capture;
            capture.Expect(kCorrupted);
            bool ok = true;
            std::string got = ReadAll(reader.get(), 0, 100, &ok);
            EXPECT_FALSE(ok) << c.name;
            EXPECT_TRUE(got.empty()) << c.name;
        }
        // The stored block behind it is still served.
        EXPECT_EQ(ReadAll(reader.get(), c.claim, 4), "tail") << c.name;
    }
}

// An honest block decodes whole whatever its ratio, and a block that decodes
// to more than it claims is cut at the claim.
TEST_F(ArchiveTest, BlocksOfHighRatioDecodeAndLongerOnesAreCutAtTheirSize)
{
    std::string zeros(6 << 20, '\0');
    std::string text = Sample(5000, 3);
    ArchiveFixtureBlock longer{kCompressionLzma, false, text};
    longer.claimedSize = 4000;
    std::string path = WriteArchive(
        "ratio.orvex", WriteArchiveFixtureFS({{kCompressionLzma, false, zeros}, longer}, {{"a", 0, 10, 0}}));
    ReaderPtr reader(OpenReader(path));
    EXPECT_EQ(ReadAll(reader.get(), zeros.size() - 3, 3), std::string(3, '\0'));
    EXPECT_EQ(ReadAll(reader.get(), 0, zeros.size()), zeros);
    EXPECT_EQ(ReadAll(reader.get(), zeros.size(), 5000), text.substr(0, 4000));
}

// A compressed blocks-info section that claims 4 GiB (its size plus one wraps
// in 32 bits) and one that claims far more than it holds are refused as short.
TEST_F(ArchiveTest, BlocksInfoClaimingMoreThanItDecodesIsRefused)
{
    // A directory path long enough that the compressed section passes 256 KiB.
    std::string longPath = Noise(300000, 2);
    for (uint32_t claim : {0xFFFFFFFFu, 0x10000000u, 0xFFFFFF00u})
    {
        ArchiveFixtureFSOptions options;
        options.blocksInfoType = kCompressionLzma;
        options.blocksInfoSizeClaim = claim;
        std::string path =
            WriteArchive("section.orvex", WriteArchiveFixtureFS({{kCompressionNone, false, "data"}},
                                                                {{longPath, 0, 4, 0}}, options));
        ReaderPtr reader(OpenReader(path, 1));
    }
    // A compressed section stored in no bytes at all.
    for (uint32_t type : {kCompressionLzma, kCompressionLz4})
    {
        ArchiveFixtureFSOptions options;
        options.blocksInfoType = type;
        std::string bytes = WriteArchiveFixtureFS({{kCompressionNone, false, "data"}}, {}, options);
        bytes.replace(34, 4, std::string(4, '\0')); // compressed blocks-info size
        ReaderPtr reader(OpenReader(WriteArchive("empty-section.orvex", bytes), 1));
    }
}

// A total size of 2^63 or more cannot be a file size: the header is refused.
TEST_F(ArchiveTest, TotalSizeBeyondTheSignedRangeIsRefused)
{
    const struct
    {
        uint64_t total;
        bool atEnd;
    } cases[] = {
        {0x8000000000000000ull, true}, {0xFFFFFFFFFFFFFFFFull, true}, {0x8000000000000001ull, false}};
    for (const auto& c : cases)
    {
        ArchiveFixtureFSOptions options;
        options.totalSizeClaim = c.total;
        options.blocksInfoAtEnd = c.atEnd;
        std::string path = WriteArchive(
            "total.orvex", WriteArchiveFixtureFS({{kCompressionNone, false, "data"}}, {}, options));
        LogCapture capture;
        capture.Expect("Unable to read header from archive file");
        ReaderPtr reader(OpenReader(path, -1));
    }
}
