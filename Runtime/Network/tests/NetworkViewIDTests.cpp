/*
 * Pins the bit layout of compressed view IDs and the state packer's handling of them and of
 * integers. IDs are written to a stream, measured or compared bit by bit, and read back. Other
 * tests cover IDs too large to send and streams that end early.
 */
#include "Platform/NetKit/BitStream.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/StatePacker.h"
#include "Testing/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
// Spells the used bits as text, the highest bit of each byte first, so 0x40 reads "01000000".
std::string Bits(const netkit::BitStream& stream)
{
    std::string text;
    for (size_t i = 0; i < stream.GetNumberOfBitsUsed(); ++i)
        text += (stream.GetData()[i / 8] >> (7 - i % 8)) & 1 ? '1' : '0';
    return text;
}
} // namespace

TEST(NetworkViewID, CompressedFormsTakeTheShortestSizeAndRoundTrip)
{
    struct Case
    {
        NetworkViewID id;
        size_t bits;
    };
    // Fields are level prefix, ID and type. A short scene ID takes 2 + 4 + 10 bits, hence the
    // limits 15 and 1023, and a short allocated one 2 + 14. The 32-bit forms hold 15 + 14 or 29
    // bits of value.
    const Case cases[] = {
        {{15, 1023, 1}, 16},          {{0, 1024, 1}, 32},  {{16, 5, 1}, 32},
        {{32767, 16383, 1}, 32},      {{0, 16383, 0}, 16}, {{0, 16384, 0}, 32},
        {{0, (1u << 29) - 1, 0}, 32}, {{0, 0, 0}, 16},
    };
    for (const Case& c : cases)
    {
        netkit::BitStream stream;
        ASSERT_TRUE(WriteViewID(c.id, stream)) << c.id.ToString();
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), c.bits) << c.id.ToString();
        // Starts with values no case uses, so a read that leaves it untouched fails the
        // comparison.
        NetworkViewID read{9, 9, 9};
        ASSERT_TRUE(ReadViewID(read, stream));
        EXPECT_TRUE(read == c.id) << c.id.ToString();
    }
}

TEST(NetworkViewID, FieldsGoLowByteFirst)
{
    netkit::BitStream allocated;
    WriteViewID({0, 1, 0}, allocated);
    EXPECT_EQ(Bits(allocated), "01"
                               "00000001"
                               "000000");
    netkit::BitStream scene;
    // The prefix 3 fills four bits after the two kind bits.
    WriteViewID({3, 0x301, 1}, scene); // ID bits 7..0 = 00000001, then bits 9..8 = 11
    EXPECT_EQ(Bits(scene), "00"
                           "0011"
                           "00000001"
                           "11");
}

TEST(NetworkViewID, ShortStreamsFailAndLeaveTheIDZero)
{
    netkit::BitStream stream;
    // The leading 01 promises a 14-bit ID, but 15 - 2 = 13 bits follow.
    const uint8_t bits[2] = {0x40, 0x00};
    stream.WriteBits(bits, 15, false);
    NetworkViewID read{9, 9, 9};
    EXPECT_FALSE(ReadViewID(read, stream));
    EXPECT_TRUE(read == NetworkViewID());
    // The widest form (1, 1) carries only its kind.
    netkit::BitStream widest;
    widest.Write1();
    widest.Write1();
    widest.Write1();
    widest.Write(uint64_t(0));
    // Unlike the short stream this read succeeds, yet it also yields the unassigned ID.
    ASSERT_TRUE(ReadViewID(read, widest));
    EXPECT_TRUE(read == NetworkViewID());
}

TEST(NetworkViewID, IDsBeyondTheCompressedRangesAreRefused)
{
    // Each is one past a limit: 2^14 for a scene ID, 2^15 for a prefix, 2^29 for an allocated ID.
    const NetworkViewID refused[] = {{0, 16384, 1}, {32768, 1, 1}, {0, 1u << 29, 0}};
    for (const NetworkViewID& id : refused)
    {
        LogCapture log;
        log.Expect("cannot be sent");
        netkit::BitStream stream;
        EXPECT_FALSE(WriteViewID(id, stream)) << id.ToString();
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), 0u);
    }
    // The packer puts the unassigned ID in its place, so the next field still reads.
    LogCapture log;
    log.Expect("cannot be sent");
    netkit::BitStream stream;
    StatePacker writer(&stream, false);
    // Had the packer written nothing for this ID, the reader would take the first bits of 1234 for
    // it.
    NetworkViewID tooLarge{0, 1u << 30, 0};
    int32_t after = 1234;
    writer.Serialize(tooLarge);
    writer.Serialize(after);
    StatePacker reader(&stream, true);
    NetworkViewID read{1, 1, 1};
    int32_t afterRead = 0;
    reader.Serialize(read);
    reader.Serialize(afterRead);
    EXPECT_TRUE(read == NetworkViewID());
    EXPECT_EQ(afterRead, 1234);
}

TEST(NetworkViewID, TextPutsTheSceneIDFirst)
{
    EXPECT_EQ((NetworkViewID{2, 17, 1}.ToString()), "SceneID: 17 Level Prefix: 2");
    EXPECT_EQ(NetworkViewID().ToString(), "AllocatedID: 0");
    EXPECT_TRUE(NetworkViewID() == NetworkViewID());
    // The type is part of the identity, even when prefix and ID are both zero.
    EXPECT_FALSE((NetworkViewID{0, 0, 1} == NetworkViewID()));
}

TEST(StatePacker, IntegersGoInNetworkOrderAndShortReadsFail)
{
    netkit::BitStream stream;
    StatePacker writer(&stream, false);
    int32_t value = 0x01020304;
    writer.Serialize(value);
    // With no earlier snapshot to compare against, a written value counts as a change.
    EXPECT_TRUE(writer.IsDifferent());
    ASSERT_EQ(stream.GetData().size(), 4u);
    EXPECT_EQ(stream.GetData()[0], 0x01);
    EXPECT_EQ(stream.GetData()[3], 0x04);

    netkit::BitStream shortStream;
    const uint8_t bits[3] = {0xFF, 0xFF, 0x0F};
    // 20 bits are too few for a 32-bit integer, so the read must leave the target alone and clear
    // the reader's ok state.
    shortStream.WriteBits(bits, 20);
    StatePacker reader(&shortStream, true);
    int32_t unchanged = 42;
    reader.Serialize(unchanged);
    EXPECT_EQ(unchanged, 42);
    EXPECT_FALSE(reader.IsReadOk());
}
