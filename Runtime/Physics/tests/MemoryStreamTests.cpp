// The in-memory stream between the cooking and the kit.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Physics/MemoryStream.h"

namespace
{
TEST(MemoryStream, AReadAnswersOnlyTheBytesWritten)
{
    // A null buffer with a capacity gives an empty stream that can be written. The read below asks
    // for 16 bytes and gets 10, so it is bounded by what was written and not by the capacity of
    // 64.
    MemoryStream stream(nullptr, 64);
    const uint8_t written[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_EQ(10u, stream.write(written, 10));
    uint8_t read[16] = {};
    EXPECT_EQ(10u, stream.read(read, 16));
    EXPECT_EQ(0, std::memcmp(written, read, 10));
    EXPECT_EQ(0u, stream.read(read, 16)) << "nothing is left";
}

TEST(MemoryStream, AViewReadsItsWholeLengthInPieces)
{
    const uint8_t bytes[5] = {9, 8, 7, 6, 5};
    // Given bytes to start from, the stream counts all five as content. After a read of three, a
    // request for four returns the remaining two.
    MemoryStream view(bytes, 5);
    uint8_t read[4] = {};
    EXPECT_EQ(3u, view.read(read, 3));
    EXPECT_EQ(7, read[2]);
    EXPECT_EQ(2u, view.read(read, 4));
    EXPECT_EQ(5, read[1]);
}

TEST(MemoryStream, WritesGrowTheBufferAndKeepEveryByte)
{
    struct Case
    {
        uint32_t initialCapacity;
        uint32_t chunk;
        uint32_t chunks;
        uint32_t capacityAfterFirstGrowth;
    };
    // Small writes grow by 4096 bytes, large ones by twice their size.
    const Case cases[] = {{0, 100, 50, 4096}, {16, 16, 3, 16 + 4096}, {0, 5000, 2, 10000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chunk);
        MemoryStream stream(nullptr, c.initialCapacity);
        std::vector<uint8_t> expected;
        for (uint32_t i = 0; i < c.chunks; ++i)
        {
            // Each chunk is filled with its own number, so a chunk lost or moved during growth
            // changes the comparison at the end.
            const std::vector<uint8_t> chunk(c.chunk, static_cast<uint8_t>(i + 1));
            ASSERT_EQ(c.chunk, stream.write(chunk.data(), c.chunk));
            expected.insert(expected.end(), chunk.begin(), chunk.end());
            // A first write that reaches the capacity grows the buffer, even if it would just fit:
            // 16 bytes into 16 give 16 + 4096. For 5000 bytes the step is 10000. The first case
            // writes 5000 bytes in total and so must grow a second time beyond 4096.
            if (i == 0 && c.chunk >= c.initialCapacity)
            {
                EXPECT_EQ(c.capacityAfterFirstGrowth, stream.GetCapacity());
            }
        }
        ASSERT_EQ(expected.size(), stream.GetSize());
        // Eight spare bytes make the read ask for more than is stored, so the returned count has
        // to come from the stream.
        std::vector<uint8_t> read(expected.size() + 8);
        EXPECT_EQ(expected.size(), stream.read(read.data(), static_cast<uint32_t>(read.size())));
        read.resize(expected.size());
        EXPECT_EQ(expected, read);
    }
}

TEST(MemoryStream, WritingAfterAViewLeavesTheViewedBytesAlone)
{
    const uint8_t bytes[3] = {1, 2, 3};
    MemoryStream stream(bytes, 3);
    const uint8_t more[2] = {4, 5};
    ASSERT_EQ(2u, stream.write(more, 2));
    // The write moved the content to a buffer of the stream's own. The three viewed bytes come
    // first there and the new ones follow, and reading still starts at the beginning.
    EXPECT_NE(bytes, stream.GetData());
    uint8_t read[8] = {};
    EXPECT_EQ(5u, stream.read(read, 8));
    EXPECT_EQ(5, read[4]);
    EXPECT_EQ(3, bytes[2]);
}
} // namespace
