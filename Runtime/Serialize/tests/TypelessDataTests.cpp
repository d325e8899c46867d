/*
 * Checks the exact byte counts and values that serialized blobs and streaming records take in
 * plain and swapped byte order. Hand-written bytes go through a MemoryStream into a reader, and
 * Read returns how far the reader got, so padding shows up as a number. The record tests go the
 * other way: they write a value, check its size, then read it back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Files/AsyncRead/StreamedResource.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamingInfo.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"

namespace
{
// A count, then bytes into a buffer of the test's choosing (or none).
struct Blob
{
    std::vector<uint8_t> bytes;
    bool skip = false;
    int32_t count = 0;
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        count = static_cast<int32_t>(bytes.size());
        t.TransferTypeless(&count, "m_Data", 0);
        // The count has been read by now, so the buffer gets its size before its address is taken
        // below. Taking data() before the resize could leave a stale pointer.
        if constexpr (TransferFunction::kIsReading)
            bytes.resize(skip ? 0 : static_cast<size_t>(count));
        t.TransferTypelessData(count, skip ? nullptr : bytes.data());
    }
};
} // namespace

TEST(TypelessData, EmptyBlobReadsNothingAndSkippedBlobStillAligns)
{
    MemoryStream stream;
    stream.SetBytes({0, 0, 0, 0, 9, 9, 9, 9});
    Blob empty;
    StreamRead reader;
    EXPECT_EQ(stream.Read(empty, reader), 4u);

    // Count 5, five data bytes, then three of padding: 4 + 5 = 9, rounded up to 12 even though no
    // buffer takes the data.
    stream.SetBytes({5, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0});
    Blob skipped;
    skipped.skip = true;
    StreamRead skipping;
    EXPECT_EQ(stream.Read(skipped, skipping), 12u);
    EXPECT_EQ(skipped.count, 5);
}

TEST(TypelessData, SwappedBlobReversesOnlyTheCount)
{
    MemoryStream stream;
    // Swapped, the first four bytes give 3. The data bytes keep their order, and 4 + 3 = 7 is
    // padded to 8.
    stream.SetBytes({0, 0, 0, 3, 7, 8, 9, 0});
    Blob read;
    SwappedStreamRead reader;
    EXPECT_EQ(stream.Read(read, reader), 8u);
    EXPECT_EQ(read.bytes, (std::vector<uint8_t>{7, 8, 9}));
}

TEST(StreamingInfo, EmptyPathIsTwelveBytes)
{
    StreamingInfo info;
    info.offset = 3;
    MemoryStream stream;
    stream.Write(info);
    EXPECT_EQ(stream.Bytes().size(), 12u);
    StreamingInfo back;
    StreamRead reader;
    stream.Read(back, reader);
    EXPECT_EQ(back.offset, 3u);
}

TEST(StreamedResource, LayoutPadsOnlyAfterTheSource)
{
    for (const char* source : {"", "abcde"})
    {
        StreamedResource resource;
        resource.m_Source = source;
        // Eight different bytes, so a misplaced byte or half would change the value read back.
        resource.m_Offset = 0x0102030405060708ull;
        resource.m_Size = 17;
        MemoryStream stream;
        stream.Write(resource);
        // "abcde" takes 4 + 5 bytes plus 3 of padding, 12 in all, against 4 for the empty string.
        // The remaining 16 bytes are the same in both cases.
        EXPECT_EQ(stream.Bytes().size(), source[0] == 0 ? 20u : 28u);
        for (bool swapped : {false, true})
        {
            StreamedResource back;
            if (swapped)
            {
                MemoryStream other;
                OtherByteOrderWrite writer(other.writer);
                writer.Transfer(resource, "Base");
                writer.Complete();
                SwappedStreamRead reader;
                other.Read(back, reader);
            }
            else
            {
                StreamRead reader;
                stream.Read(back, reader);
            }
            EXPECT_EQ(back, resource);
        }
    }
    StreamedResource a;
    StreamedResource b;
    b.m_Size = 1;
    EXPECT_NE(a, b);
}
