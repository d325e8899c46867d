/*
 * Checks StatePacker by what each value costs in bits, what the next snapshot holds and what a
 * read gives back. A delta packer compares values with a previous snapshot and builds the next
 * one, so writer and reader stay in step only while both hold the same bytes. The round-trip tests
 * therefore run a reader over the writer's stream and compare the snapshots as well as the values.
 * The last tests feed hand-made streams and snapshots that are too short or carry bad lengths.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Runtime/Network/StatePacker.h"

namespace
{
// A snapshot of the given values in the machine's order, as a writing pass leaves it.
template <class... T> std::vector<uint8_t> Snapshot(const T&... values)
{
    // Values lie back to back with no alignment padding and no type tags: a uint32_t and an
    // int32_t give 8 bytes, the second at offset 4.
    std::vector<uint8_t> bytes;
    auto add = [&bytes](const auto& value)
    {
        // Copies the object's own bytes, which suits plain values only. A std::string would give
        // its internals instead of its text, so string snapshots are put together by hand from a
        // length and characters.
        const auto* raw = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), raw, raw + sizeof(value));
    };
    (add(values), ...);
    return bytes;
}

} // namespace

TEST(StatePackerDelta, FloatsAreComparedWithTheLastValueSent)
{
    // 0.5 and the values below are exact in binary, so the case of a difference of exactly
    // maxDelta is not blurred by rounding.
    constexpr float kMaxDelta = 0.5f;
    struct Case
    {
        float previous;
        float value;
        // 1 is the change bit alone; 33 is the change bit and the 32 bits of the float.
        size_t bits; // on the stream
        // An unchanged value keeps the previous one here, not the current one. With 1.25 sent and
        // 1.0 now, the snapshot stays at 1.25, so small steps add up against it until they pass
        // maxDelta.
        float kept;  // in the new snapshot
        bool different;
    };
    // Comparisons with NaN are false, so a test for a difference greater than maxDelta would call
    // NaN unchanged. The last case pins that it is sent.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {1.0f + kMaxDelta / 2, 1.0f, 1, 1.0f + kMaxDelta / 2, false},
        // 1.5 maxDelta from the kept value: sent.
        {1.0f + kMaxDelta / 2, 1.0f - kMaxDelta, 33, 1.0f - kMaxDelta, true},
        // Exactly maxDelta is unchanged.
        {2.0f, 2.5f, 1, 2.0f, false},
        {2.0f, nan, 33, nan, true},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> previous = Snapshot(c.previous);
        std::vector<uint8_t> next;
        netkit::BitStream stream;
        // The last argument gives the direction: false writes the values, true reads them.
        StatePacker writer(&stream, &next, previous.data(), static_cast<int32_t>(previous.size()), false);
        float value = c.value;
        writer.Serialize(value, kMaxDelta);
        SCOPED_TRACE(c.value);
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), c.bits);
        EXPECT_EQ(writer.IsDifferent(), c.different);
        ASSERT_EQ(next.size(), 4u);
        // Compares bytes because NaN is not equal to itself, so a float comparison would fail the
        // last case.
        EXPECT_EQ(std::memcmp(next.data(), Snapshot(c.kept).data(), 4), 0);

        // The reader with the same snapshot ends with the writer's.
        std::vector<uint8_t> readNext;
        StatePacker reader(&stream, &readNext, previous.data(), static_cast<int32_t>(previous.size()), true);
        float read = 99.0f;
        reader.Serialize(read, kMaxDelta);
        EXPECT_TRUE(reader.IsReadOk());
        EXPECT_EQ(readNext, next);
    }
}

// With no previous snapshot a value is compared with zero, false, an unassigned ID or an empty
// string. Those cost one bit, while int 7 costs 1 + 32. The snapshot grows by the full size even
// for an unchanged value, since later values are found by their offset.
TEST(StatePackerDelta, CostsOfIntsBoolsAndViewIDsAgainstAnEmptySnapshot)
{
    struct Case
    {
        const char* what;
        void (*serialize)(StatePacker& packer);
        size_t bits;
        // A view ID takes 12 bytes, and an empty string still takes the 4 bytes of its length.
        size_t snapshotBytes;
    };
    const Case cases[] = {
        {"int 0",
         [](StatePacker& p)
         {
             int32_t v = 0;
             p.Serialize(v);
         },
         1, 4},
        {"int 7",
         [](StatePacker& p)
         {
             int32_t v = 7;
             p.Serialize(v);
         },
         33, 4},
        {"short -1",
         [](StatePacker& p)
         {
             int16_t v = -1;
             p.Serialize(v);
         },
         17, 2},
        {"char a",
         [](StatePacker& p)
         {
             char v = 'a';
             p.Serialize(v);
         },
         9, 1},
        {"bool true",
         [](StatePacker& p)
         {
             bool v = true;
             p.Serialize(v);
         },
         1, 1},
        {"bool false",
         [](StatePacker& p)
         {
             bool v = false;
             p.Serialize(v);
         },
         1, 1},
        {"unassigned view ID",
         [](StatePacker& p)
         {
             NetworkViewID v;
             p.Serialize(v);
         },
         1, 12},
        {"empty string",
         [](StatePacker& p)
         {
             std::string v;
             p.Serialize(v);
         },
         1, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> next;
        netkit::BitStream stream;
        StatePacker delta(&stream, &next, nullptr, 0, false);
        c.serialize(delta);
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), c.bits);
        EXPECT_EQ(next.size(), c.snapshotBytes);
    }
    // A bool is one bit without snapshots too.
    netkit::BitStream plain;
    StatePacker writer(&plain, false);
    bool flag = true;
    writer.Serialize(flag);
    EXPECT_EQ(plain.GetNumberOfBitsUsed(), 1u);

    // A bool against a snapshot counts as a change only when it differs.
    const std::vector<uint8_t> previous = Snapshot(uint8_t(1));
    std::vector<uint8_t> next;
    netkit::BitStream stream;
    // Both packers append to the same stream and snapshot, which is harmless here because only
    // each packer's own flag is looked at.
    StatePacker same(&stream, &next, previous.data(), 1, false);
    same.Serialize(flag);
    EXPECT_FALSE(same.IsDifferent());
    bool cleared = false;
    StatePacker other(&stream, &next, previous.data(), 1, false);
    other.Serialize(cleared);
    EXPECT_TRUE(other.IsDifferent());
}

TEST(StatePackerDelta, MixedStateRoundTripsAndLinesUpAfterAChangedString)
{
    struct State
    {
        bool flag = false;
        std::string name;
        int32_t count = 0;
        Vector3f position{0, 0, 0};
        Quaternionf rotation{0, 0, 0, 1};
        NetworkViewID id;
        // One function serves both directions, so the order of fields cannot differ between writer
        // and reader. That order is the format: neither stream nor snapshot names its fields.
        void Pack(StatePacker& packer)
        {
            packer.Serialize(flag);
            packer.Serialize(name);
            packer.Serialize(count);
            packer.Serialize(position, 0.001f);
            packer.Serialize(rotation, 0.001f);
            packer.Serialize(id);
        }
    };
    std::vector<uint8_t> sent;
    std::vector<uint8_t> received;
    State source;
    State sink;
    // The lengths differ so that the fields after the name move. From pass 0 to pass 1 the count
    // goes from offset 1 + 4 + 5 = 10 in the old snapshot to 1 + 4 + 20 = 25 in the new one, so
    // the two need separate positions.
    const char* names[] = {"first", "a longer second name", "", "first"};
    for (int pass = 0; pass < 4; ++pass)
    {
        source.flag = pass % 2 == 1;
        source.name = names[pass];
        source.count = pass * 3;
        source.position = Vector3f(1.0f, pass, 0.0f);
        source.rotation = Quaternionf(0.0f, 0.0f, pass == 2 ? 0.5f : 0.0f, 1.0f);
        source.id = NetworkViewID{0, static_cast<uint32_t>(pass), 1};

        netkit::BitStream stream;
        std::vector<uint8_t> nextSent;
        StatePacker writer(&stream, &nextSent, sent.data(), static_cast<int32_t>(sent.size()), false);
        source.Pack(writer);
        EXPECT_TRUE(writer.IsDifferent());
        // Replaced only after Pack, because the writer was given a pointer to the old snapshot's
        // bytes.
        sent = std::move(nextSent);

        std::vector<uint8_t> nextReceived;
        StatePacker reader(&stream, &nextReceived, received.data(), static_cast<int32_t>(received.size()),
                           true);
        sink.Pack(reader);
        received = std::move(nextReceived);
        SCOPED_TRACE(pass);
        EXPECT_TRUE(reader.IsReadOk());
        // Nothing left over means the reader took exactly the bits that the writer put in.
        EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
        EXPECT_EQ(sink.flag, source.flag);
        EXPECT_EQ(sink.name, source.name);
        EXPECT_EQ(sink.count, source.count);
        // Exact equality holds because a changed float is sent whole, not rounded to maxDelta.
        EXPECT_EQ(sink.position.y, source.position.y);
        EXPECT_EQ(sink.rotation.z, source.rotation.z);
        EXPECT_TRUE(sink.id == source.id);
        EXPECT_EQ(received, sent);
    }
    // Nothing changed: every value but the bool costs its single bit.
    netkit::BitStream stream;
    std::vector<uint8_t> next;
    StatePacker writer(&stream, &next, sent.data(), static_cast<int32_t>(sent.size()), false);
    source.Pack(writer);
    EXPECT_FALSE(writer.IsDifferent());
    // In the order of Pack: flag, name, count, three position floats, four rotation floats and the
    // ID, 11 bits in all.
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 1u + 1 + 1 + 3 + 4 + 1);
    EXPECT_EQ(next, sent);
}

TEST(StatePackerDelta, ShortStreamsAndForgedSnapshotsNeverReadPastTheirEnd)
{
    // An int read with 20 bits left: the plain form fails and leaves the value.
    netkit::BitStream shortStream;
    const uint8_t bits[3] = {0xFF, 0xFF, 0x0F};
    // The first bit is set and announces a new value, but the 19 bits after it cannot hold an int
    // of 32.
    shortStream.WriteBits(bits, 20);
    std::vector<uint8_t> next;
    StatePacker reader(&shortStream, &next, nullptr, 0, true);
    int32_t value = 42;
    reader.Serialize(value);
    EXPECT_EQ(value, 42);
    EXPECT_FALSE(reader.IsReadOk());

    // No bit left at all: the previous value, and the read is not ok.
    const std::vector<uint8_t> previous = Snapshot(int32_t(5));
    netkit::BitStream empty;
    std::vector<uint8_t> afterEmpty;
    // The missing change bit counts as unchanged, so the value comes from the snapshot, unlike the
    // failed read above that left 42 in place.
    StatePacker emptyReader(&empty, &afterEmpty, previous.data(), 4, true);
    int32_t fromPrevious = 0;
    emptyReader.Serialize(fromPrevious);
    EXPECT_EQ(fromPrevious, 5);
    EXPECT_FALSE(emptyReader.IsReadOk());
    // ... but a string read on an empty stream leaves the flag alone.
    StatePacker stringReader(&empty, &afterEmpty, nullptr, 0, true);
    std::string text = "kept?";
    stringReader.Serialize(text);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(stringReader.IsReadOk());

    // A stored string length running past the snapshot reads as empty, and
    // the int after it as zero.
    std::vector<uint8_t> forged = Snapshot(uint32_t(0xFFFFFFF0u), int32_t(9));
    netkit::BitStream unchanged;
    // Two zero bits mark the name and the int as unchanged, which sends both reads to the forged
    // snapshot.
    unchanged.Write0();
    unchanged.Write0();
    std::vector<uint8_t> afterForged;
    StatePacker forgedReader(&unchanged, &afterForged, forged.data(), static_cast<int32_t>(forged.size()),
                             true);
    std::string name = "x";
    int32_t after = 1;
    forgedReader.Serialize(name);
    forgedReader.Serialize(after);
    EXPECT_EQ(name, "");
    EXPECT_EQ(after, 0);
    // The new snapshot is well formed again: 4 bytes for a length of zero and 4 for the int.
    EXPECT_EQ(afterForged.size(), 8u);

    // A forged stream string length (beyond the limit, or beyond the stream)
    // reads as the previous value, without sizing anything from it.
    const std::vector<uint8_t> previousName = []
    {
        std::vector<uint8_t> bytes = Snapshot(uint32_t(3));
        bytes.insert(bytes.end(), {'o', 'l', 'd'});
        return bytes;
    }();
    for (uint16_t length : {uint16_t(0xFFFF), uint16_t(40)})
    {
        netkit::BitStream stream;
        stream.Write1();
        stream.Write(length);
        // One byte of text follows, far short of the 40 that the second length asks for.
        stream.Write(uint8_t('z'));
        std::vector<uint8_t> nextName;
        StatePacker nameReader(&stream, &nextName, previousName.data(),
                               static_cast<int32_t>(previousName.size()), true);
        std::string read;
        nameReader.Serialize(read);
        EXPECT_EQ(read, "old");
        // The old name is also carried into the new snapshot, so the rejected length is not stored
        // for the next pass.
        EXPECT_EQ(nextName, previousName);
    }
}

TEST(StatePackerDelta, ByteBlocksGoAsTheyAreWithoutTheirLength)
{
    netkit::BitStream stream;
    StatePacker writer(&stream, false);
    uint8_t bytes[3] = {1, 2, 3};
    writer.Serialize(bytes, 3);
    // No change bit and no length go before the bytes, so both ends must agree on the size
    // beforehand.
    EXPECT_EQ(stream.GetData(), (std::vector<uint8_t>{1, 2, 3}));
    StatePacker reader(&stream, true);
    uint8_t read[4] = {9, 9, 9, 9};
    // Asks for 32 bits where 24 are left. The first byte stays 9 although a 1 was there to read,
    // so a short block is not delivered in part.
    reader.Serialize(read, 4);
    EXPECT_FALSE(reader.IsReadOk());
    EXPECT_EQ(read[0], 9);
}
