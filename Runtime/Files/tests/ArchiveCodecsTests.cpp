/*
 * Checks the archive codecs in isolation, with no archive file involved. Input comes from a
 * repeatable text generator, goes through a compressor or the fixture writer, and must come back
 * unchanged from the decompressor. Size arguments passed by pointer work both ways: they carry the
 * capacity or length in and the bytes used or produced out, so the tests set them again before a
 * call that needs a fresh value. The last test compares the running CRC32 with zlib's.
 */
#include "Runtime/Files/Archive/ArchiveCodecs.h"
#include "Runtime/Foundation/Hashing/CRC32.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Testing/ArchiveFixtureWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace
{
// Builds repeatable, compressible text. The counter wraps at 97, so the phrases recur, and the
// final resize cuts the last phrase to give exactly the requested size; a size of 0 gives an empty
// string.
std::string Sample(size_t size)
{
    std::string text;
    for (size_t i = 0; text.size() < size; ++i)
        text += "block " + std::to_string(i % 97) + " of archive data; ";
    text.resize(size);
    return text;
}

struct CodecDeleter
{
    template <class T> void operator()(T* codec) const { ORVEX_DELETE(codec, kMemFile); }
};
} // namespace

TEST(ArchiveCodecs, FactoriesMakeACompressorOnlyForLz4AndDecompressorsForTypesOneToThree)
{
    const struct
    {
        // The type asked for and the type reported can differ: type 3 gets no compressor, and its
        // decompressor reports 2, as the one for type 2 does.
        uint32_t type;
        bool compressor;
        // Here -1 stands for a null decompressor, which lets one comparison check both whether the
        // object exists and which type it reports.
        int decompressorType;
    } cases[] = {{0, false, -1}, {1, false, 1}, {2, true, 2}, {3, false, 2}, {4, false, -1}};
    for (const auto& c : cases)
    {
        ICompressor* compressor = CreateArchiveCompressor(c.type, kMemFile);
        IDecompressor* decompressor = CreateArchiveDecompressor(c.type, kMemFile);
        EXPECT_EQ(compressor != nullptr, c.compressor) << c.type;
        EXPECT_EQ(decompressor == nullptr ? -1 : int(decompressor->GetCompressionType()), c.decompressorType)
            << c.type;
        if (compressor != nullptr)
        {
            EXPECT_EQ(compressor->GetCompressionType(), 2u);
        }
        ORVEX_DELETE(compressor, kMemFile);
        ORVEX_DELETE(decompressor, kMemFile);
    }
}

TEST(ArchiveCodecs, Lz4RoundTripsAndRefusesOversizedInputWithoutCallingTheLibrary)
{
    Lz4Compressor compressor;
    Lz4Decompressor decompressor;
    // The bound for 1000 bytes is 1000 + 3 + 16 = 1019, because the division by 255 rounds down.
    EXPECT_EQ(compressor.GetMaxCompressedSize(1000), 1000u + 1000u / 255 + 16);
    // LZ4 accepts at most 0x7E000000 bytes, so one more yields 0, which callers must read as a
    // refusal and not as a usable capacity.
    EXPECT_EQ(compressor.GetMaxCompressedSize(0x7E000001), 0u);

    std::string input = Sample(5000);
    std::string packed(compressor.GetMaxCompressedSize(5000), '\0');
    // Goes in as the capacity of 5035 bytes and comes out as the packed length, which the
    // decompressor then needs as its exact source size.
    uint32_t packedSize = uint32_t(packed.size());
    ASSERT_TRUE(compressor.Compress(input.data(), 5000, &packed[0], &packedSize, 1));
    std::string output(5000, '\0');
    uint32_t sourceSize = packedSize;
    uint32_t outputSize = 5000;
    ASSERT_TRUE(decompressor.Decompress(packed.data(), &sourceSize, &output[0], &outputSize));
    EXPECT_EQ(outputSize, 5000u);
    EXPECT_EQ(output, input);

    // The source pointer is not readable for that length: the size alone must refuse.
    uint32_t huge = 0x7FFFFFFF;
    outputSize = 16;
    EXPECT_FALSE(decompressor.Decompress(packed.data(), &huge, &output[0], &outputSize));
    // Ten bytes cannot hold the packed form of 5000, so the call has to report failure and not a
    // truncated result.
    uint32_t tooSmall = 10;
    EXPECT_FALSE(compressor.Compress(input.data(), 5000, &packed[0], &tooSmall, 1));
    // Starts as null so that the check below can tell that the refused call stored nothing.
    void* state = nullptr;
    EXPECT_FALSE(decompressor.CreateStreamState(&state));
    EXPECT_EQ(state, nullptr);
}

TEST(ArchiveCodecs, LzmaOneShotStopsAtTheOutputCapacity)
{
    std::string input = Sample(20000);
    std::string unit = CompressArchiveFixtureUnit(kCompressionLzma, input);
    LzmaDecompressor decompressor;
    std::string output(1000, '\0');
    // On return this holds the bytes consumed. Only 1000 of the 20000 bytes are decoded, so it
    // must end up below the unit's size.
    uint32_t sourceSize = uint32_t(unit.size());
    uint32_t outputSize = 1000;
    ASSERT_TRUE(decompressor.Decompress(unit.data(), &sourceSize, &output[0], &outputSize));
    EXPECT_EQ(outputSize, 1000u);
    EXPECT_EQ(output, input.substr(0, 1000));
    EXPECT_LT(sourceSize, unit.size());

    // LZMA properties take five bytes, so four cannot even start a decoder.
    uint32_t four = 4;
    outputSize = 10;
    EXPECT_FALSE(decompressor.Decompress(unit.data(), &four, &output[0], &outputSize));
}

TEST(ArchiveCodecs, LzmaStreamNeedsThePropertiesThenDecodesAcrossCalls)
{
    std::string input = Sample(300000);
    std::string unit = CompressArchiveFixtureUnit(kCompressionLzma, input);
    LzmaDecompressor decompressor;
    void* state = nullptr;
    ASSERT_TRUE(decompressor.CreateStreamState(&state));
    ASSERT_NE(state, nullptr);

    char out[64];
    // One byte short of the five property bytes; the same state must still accept them in full on
    // the next call.
    uint32_t sourceSize = 4;
    uint32_t outSize = sizeof(out);
    EXPECT_FALSE(decompressor.DecompressStream(state, unit.data(), &sourceSize, out, &outSize, false));

    // Exactly the properties: all five bytes are consumed and no output appears yet.
    sourceSize = 5;
    outSize = sizeof(out);
    ASSERT_TRUE(decompressor.DecompressStream(state, unit.data(), &sourceSize, out, &outSize, false));
    EXPECT_EQ(sourceSize, 5u);
    EXPECT_EQ(outSize, 0u);

    // Feed the rest in uneven pieces into small outputs.
    std::string decoded;
    // Feeding continues after the property bytes already taken by the state.
    size_t consumed = 5;
    std::string buffer(7000, '\0');
    while (decoded.size() < input.size())
    {
        uint32_t available = uint32_t(std::min<size_t>(unit.size() - consumed, 3001));
        // The room is capped by what is left to decode, so the loop cannot ask for bytes past the
        // end of the input text.
        uint32_t room = uint32_t(std::min<size_t>(buffer.size(), input.size() - decoded.size()));
        // Finishing is requested only when this call offers both the last source bytes and room
        // for the last output bytes.
        bool finish = consumed + available == unit.size() && decoded.size() + room == input.size();
        ASSERT_TRUE(decompressor.DecompressStream(state, unit.data() + consumed, &available, &buffer[0],
                                                  &room, finish));
        // A call that neither consumes nor produces anything would repeat forever, so it fails the
        // test.
        ASSERT_TRUE(available > 0 || room > 0);
        consumed += available;
        decoded.append(buffer, 0, room);
    }
    EXPECT_EQ(decoded, input);

    // A reset state starts over at the properties.
    ASSERT_TRUE(decompressor.CreateStreamState(&state));
    // Four bytes fail again, which shows that the state no longer remembers the properties from
    // the first pass.
    sourceSize = 4;
    outSize = sizeof(out);
    EXPECT_FALSE(decompressor.DecompressStream(state, unit.data(), &sourceSize, out, &outSize, false));
    decompressor.ReleaseStreamState(state);
    decompressor.ReleaseStreamState(nullptr);
    EXPECT_FALSE(decompressor.DecompressStream(nullptr, unit.data(), &sourceSize, out, &outSize, false));
}

TEST(ArchiveCodecs, CrcMatchesZlib)
{
    const std::string inputs[] = {"", "a", "123456789", Sample(100000)};
    for (const std::string& input : inputs)
    {
        // The three steps together must equal one zlib call that starts from 0; the empty string
        // covers an update of length zero.
        uint32_t ours = CRC32End(CRC32Update(CRC32Begin(), input.data(), input.size()));
        uLong reference = crc32(0L, reinterpret_cast<const Bytef*>(input.data()), uInt(input.size()));
        EXPECT_EQ(ours, uint32_t(reference)) << input.size();
    }
}
