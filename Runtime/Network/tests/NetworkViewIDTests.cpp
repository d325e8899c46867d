#include "Platform/NetKit/BitStream.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/StatePacker.h"

#include <gtest/gtest.h>

TEST(NetworkViewID, CompressedFormsRoundTripWithTheirSizes)
{
    struct Case { NetworkViewID id; size_t bits; uint8_t firstByte; };
    const Case cases[] = {
        {{3, 5, 1}, 16, 0x0C},             // 0, 0, prefix 0011, then the ID's low byte
        {{20, 5, 1}, 32, 0x82},            // 1, 0, 0, then the prefix 20 from its low byte: 000101...
        {{0, 300, 0}, 16, 0x40 | 0x0B},    // 0, 1, then 300's low byte 0x2C from its top bit
        {{0, 20000, 0}, 32, 0xA4},         // 1, 0, 1, then 20000's low byte 0x20
    };
    for (const Case& c : cases)
    {
        netkit::BitStream stream;
        WriteViewID(c.id, stream);
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), c.bits) << c.id.ToString();
        EXPECT_EQ(stream.GetData()[0], c.firstByte) << c.id.ToString();
        NetworkViewID read{9, 9, 9};
        ASSERT_TRUE(ReadViewID(read, stream));
        EXPECT_TRUE(read == c.id) << c.id.ToString();
    }
    netkit::BitStream empty;
    NetworkViewID read{9, 9, 9};
    EXPECT_FALSE(ReadViewID(read, empty));
}

TEST(StatePacker, IntegersGoInNetworkOrderAndShortReadsFail)
{
    netkit::BitStream stream;
    StatePacker writer(&stream, false);
    int32_t value = 0x01020304;
    writer.Serialize(value);
    EXPECT_TRUE(writer.IsDifferent());
    ASSERT_EQ(stream.GetData().size(), 4u);
    EXPECT_EQ(stream.GetData()[0], 0x01);
    EXPECT_EQ(stream.GetData()[3], 0x04);

    netkit::BitStream shortStream;
    const uint8_t bits[3] = {0xFF, 0xFF, 0x0F};
    shortStream.WriteBits(bits, 20);
    StatePacker reader(&shortStream, true);
    int32_t unchanged = 42;
    reader.Serialize(unchanged);
    EXPECT_EQ(unchanged, 42);
    EXPECT_FALSE(reader.IsReadOk());
}
