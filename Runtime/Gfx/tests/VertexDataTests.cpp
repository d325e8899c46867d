/*
 * Checks how vertex blocks are laid out, resized, converted and stored, against offsets and bytes
 * worked out by hand. The layout and copy tests build a block with Resize or BuildLayout, or wrap
 * a plain array, and look at the raw memory through stride iterators. The transfer tests mostly
 * fill a StoredVertexData, turn it into bytes and hand it to ReadStored, which picks the reader
 * for the byte order. Tests that expect an error set up a LogCapture before the call that logs it.
 * The byte patterns assume a little-endian host.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Gfx/VertexData/VertexData.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
constexpr uint32_t kPositionNormal = kShaderChannelMaskVertex | kShaderChannelMaskNormal;
constexpr uint32_t kUv1 = 1u << kShaderChannelTexCoord1;

// Works for Float32 channels only, since a component is taken to be 4 bytes wide. A failed
// ASSERT_NE returns from this helper alone, so the calling test carries on after it.
void WriteFloat(VertexData& data, int channel, uint32_t vertex, int component, float value)
{
    StrideIterator it = data.MakeStrideIterator(channel, vertex);
    ASSERT_NE(it.data, nullptr);
    std::memcpy(it.data + component * 4, &value, 4);
}

// The counterpart of WriteFloat, for Float32 channels: component 2 is read 8 bytes into the
// vertex's entry. It returns a value, which rules out the ASSERT_ macros, so the caller must name
// a channel and vertex that exist.
float ReadFloat(const VertexData& data, int channel, uint32_t vertex, int component)
{
    StrideIterator it = data.MakeStrideIterator(channel, vertex);
    float value = -1.0f;
    std::memcpy(&value, it.data + component * 4, 4);
    return value;
}

// The stored form, written byte by byte so that the reader is checked
// against the format rather than against its own writer.
struct StoredVertexData
{
    uint32_t channels = 0;
    uint32_t vertexCount = 0;
    std::vector<ChannelInfo> records;
    std::vector<uint8_t> data;
    int32_t dataSize = -1; // -1: the size of data
    bool otherByteOrder = false;

    // The order is channel mask, vertex count, record count, records of 4 bytes, data size, data,
    // padding. PositionNormalRecord(4) gives 12 + 32 + 4 + 96 = 144 bytes.
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> bytes;
        auto u32 = [&](uint32_t v)
        {
            // The value 1 becomes 1, 0, 0, 0 normally and 0, 0, 0, 1 in the other byte order. Only
            // these counts and masks turn around; records are single bytes and the data goes out
            // as given.
            for (int i = 0; i < 4; ++i)
                bytes.push_back(static_cast<uint8_t>(v >> (8 * (otherByteOrder ? 3 - i : i))));
        };
        u32(channels);
        u32(vertexCount);
        u32(static_cast<uint32_t>(records.size()));
        for (const ChannelInfo& r : records)
            bytes.insert(bytes.end(), {r.stream, r.offset, r.format, r.dimension});
        // A dataSize of zero or more is written as it is, so the stored size can differ from the
        // bytes that follow.
        u32(static_cast<uint32_t>(dataSize < 0 ? static_cast<int32_t>(data.size()) : dataSize));
        bytes.insert(bytes.end(), data.begin(), data.end());
        // What comes before the data is a multiple of 4 already, so the padding depends on the
        // data's length alone: 5 bytes of data get 3 zeros.
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return bytes;
    }
};

// The reader has to match the order Bytes() wrote, so the same flag steers both.
void ReadStored(const StoredVertexData& stored, VertexData& out)
{
    MemoryStream stream;
    stream.SetBytes(stored.Bytes());
    if (stored.otherByteOrder)
    {
        SwappedStreamRead reader;
        stream.Read(out, reader);
        return;
    }
    StreamRead reader;
    stream.Read(out, reader);
}

// Position and normal (Float32 x 3) for `count` vertices, single stream.
StoredVertexData PositionNormalRecord(uint32_t count)
{
    StoredVertexData stored;
    stored.channels = kPositionNormal;
    stored.vertexCount = count;
    // Eight records are the current form of the list. The six left at their defaults stand for
    // absent channels.
    stored.records.assign(8, ChannelInfo());
    stored.records[0] = ChannelInfo{0, 0, 0, 3};
    stored.records[1] = ChannelInfo{0, 12, 0, 3};
    // 24 bytes a vertex is 12 for the position and 12 for the normal, which starts at offset 12.
    stored.data.assign(count * 24, 0x11);
    return stored;
}
} // namespace

// The second Resize names only the new channels, yet position and normal stay. Colour takes 4
// bytes at 24 and the second UV set 8 bytes at 28, so the stride is 36 and four vertices need 144
// bytes.
TEST(VertexData, AddingUv1AndColourToASingleStreamKeepsChannelOrder)
{
    VertexData data;
    data.Resize(4, kPositionNormal, 0, kSingleStreamLayout, kDefaultChannelFormats);
    data.Resize(4, kUv1 | kShaderChannelMaskColor, 0, kSingleStreamLayout, kDefaultChannelFormats);
    EXPECT_EQ(data.GetChannel(kShaderChannelVertex).offset, 0);
    EXPECT_EQ(data.GetChannel(kShaderChannelNormal).offset, 12);
    EXPECT_EQ(data.GetChannel(kShaderChannelColor).offset, 24);
    EXPECT_EQ(data.GetChannel(kShaderChannelTexCoord1).offset, 28);
    EXPECT_EQ(data.GetStream(0).stride, 36);
    EXPECT_EQ(data.GetVertexSize(), 36u);
    EXPECT_EQ(data.GetDataSize(), 144u);
}

// Stream 0 holds position and normal: 10 vertices of 24 bytes end at 240, already a multiple of
// 16, so stream 1 starts right there. Its colour and UV make 12 bytes a vertex, which brings the
// total to 360. The end of the block is not rounded up, as 360 is no multiple of 16.
TEST(VertexData, SkinnedLayoutPutsTheSecondStreamOnASixteenByteBoundary)
{
    VertexData data;
    const uint32_t channels = kPositionNormal | kShaderChannelMaskColor | kShaderChannelMaskTexCoord0;
    data.BuildLayout(10, channels, 0, kSkinnedStreamLayout, kDefaultChannelFormats);
    EXPECT_EQ(data.GetStream(0).offset, 0u);
    EXPECT_EQ(data.GetStream(0).stride, 24);
    EXPECT_EQ(data.GetStream(1).offset, 240u);
    EXPECT_EQ(data.GetStream(1).stride, 12);
    EXPECT_EQ(data.GetDataSize(), 360u);
    EXPECT_EQ(data.GetChannel(kShaderChannelColor).stream, 1);
    // Channel offsets count from the start of a vertex in their own stream, so the UV sits at 4,
    // behind the colour, and not behind the normal.
    EXPECT_EQ(data.GetChannel(kShaderChannelTexCoord0).offset, 4);
}

TEST(VertexData, AChannelInNoStreamMaskIsDropped)
{
    VertexData data;
    // The normal is asked for below but no stream takes it, so it must vanish from the mask as
    // well as from the channel list.
    const StreamChannelMasks positionsOnly = {{kShaderChannelMaskVertex, 0, 0, 0}};
    data.BuildLayout(3, kPositionNormal, 0, positionsOnly, kDefaultChannelFormats);
    EXPECT_EQ(data.GetChannelMask(), kShaderChannelMaskVertex);
    EXPECT_FALSE(data.GetChannel(kShaderChannelNormal).IsValid());
}

// With positions alone in stream 0, ten vertices take 120 bytes and eleven take 132, so on 16-byte
// boundaries stream 1 moves from 128 to 144. Its values must be carried to the new place and not
// just left where they were.
TEST(VertexData, ResizingATwoStreamBlockMovesTheSecondStreamAndKeepsValues)
{
    VertexData data;
    const uint32_t channels = kShaderChannelMaskVertex | kShaderChannelMaskTexCoord0;
    data.Resize(10, channels, 0, kSkinnedStreamLayout, kDefaultChannelFormats);
    // Positions get 1 to 10 and UVs 100 to 109, so a value copied from the wrong stream or vertex
    // cannot pass for the right one.
    for (uint32_t v = 0; v < 10; ++v)
    {
        WriteFloat(data, kShaderChannelVertex, v, 2, 1.0f + v);
        WriteFloat(data, kShaderChannelTexCoord0, v, 1, 100.0f + v);
    }
    const uint32_t oldOffset = data.GetStream(1).offset;
    // Zero masks leave the set of channels as it is; only the vertex count changes.
    data.Resize(11, 0, 0, kSkinnedStreamLayout, kDefaultChannelFormats);
    EXPECT_NE(data.GetStream(1).offset, oldOffset);
    for (uint32_t v = 0; v < 10; ++v)
    {
        EXPECT_EQ(ReadFloat(data, kShaderChannelVertex, v, 2), 1.0f + v);
        EXPECT_EQ(ReadFloat(data, kShaderChannelTexCoord0, v, 1), 100.0f + v);
    }
    EXPECT_EQ(ReadFloat(data, kShaderChannelVertex, 10, 2), 0.0f);
    EXPECT_EQ(ReadFloat(data, kShaderChannelTexCoord0, 10, 1), 0.0f);

    // Resizing to no vertices gives up the memory but keeps the channels, so a later Resize need
    // not name them again.
    data.Resize(0, 0, 0, kSkinnedStreamLayout, kDefaultChannelFormats);
    EXPECT_EQ(data.GetDataPtr(), nullptr);
    EXPECT_EQ(data.GetChannelMask(), channels);
}

TEST(VertexData, NewVerticesAreZeroWithWhiteColours)
{
    VertexData data;
    data.Resize(2, kShaderChannelMaskVertex | kShaderChannelMaskColor, 0, kSingleStreamLayout,
                kDefaultChannelFormats);
    // The fill overwrites whatever Resize put there, so the values checked below can only come
    // from InitNewVertices.
    std::memset(data.GetDataPtr(), 0x7F, data.GetDataSize());
    data.InitNewVertices(1, 1, kShaderChannelsAll);
    const StrideIterator color = data.MakeStrideIterator(kShaderChannelColor, 1);
    EXPECT_EQ(color.data[0], 0xFF);
    EXPECT_EQ(color.data[3], 0xFF);
    EXPECT_EQ(ReadFloat(data, kShaderChannelVertex, 1, 0), 0.0f);
    // Vertex 0 lies outside the range given and must keep its filler byte.
    EXPECT_EQ(data.MakeStrideIterator(kShaderChannelColor, 0).data[0], 0x7F);
}

TEST(VertexData, ConvertsBetweenFormats)
{
    struct Case
    {
        ChannelFormat from;
        int fromDimension;
        std::vector<float> in;
        ChannelFormat to;
        int toDimension;
        std::vector<int> expected; // bytes for byte formats
    };
    // Out-of-range input is clamped: 1.5 gives 255, -0.2 gives 0, and -2.0 gives -127, not -128.
    // Scaled values are rounded: 0.5 * 255 = 127.5 becomes 128, while -0.5 * 127 = -63.5 becomes
    // -63. A smaller target drops the trailing components, and a larger one gets zeros, in the
    // fourth component too.
    const Case cases[] = {
        {ChannelFormat::Float32, 4, {1.5f, -0.2f, 0.5f, 1.0f}, ChannelFormat::UNorm8, 4, {255, 0, 128, 255}},
        {ChannelFormat::Float32,
         4,
         {-0.5f, 1.0f, 2.0f, -2.0f},
         ChannelFormat::SNorm8,
         4,
         {-63, 127, 127, -127}},
        {ChannelFormat::Float32, 4, {0.25f, 0.5f, 0.75f, 1.0f}, ChannelFormat::UNorm8, 2, {64, 128}},
        {ChannelFormat::Float32, 2, {1.0f, 0.0f}, ChannelFormat::UNorm8, 4, {255, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // The case is const and WrapExternalArray needs a writable pointer, hence the copy.
        std::vector<float> in = c.in;
        // No case expects 0xAA, so a component that was never written shows up as a mismatch.
        std::vector<uint8_t> out(c.toDimension, 0xAA);
        VertexData source, destination;
        source.WrapExternalArray(in.data(), 1, kShaderChannelColor, c.from, c.fromDimension);
        destination.WrapExternalArray(out.data(), 1, kShaderChannelColor, c.to, c.toDimension);
        CopyChannels(1, kShaderChannelMaskColor, source, destination);
        for (int i = 0; i < c.toDimension; ++i)
        {
            // The bytes are stored unsigned, so signed results need the cast: -63 is held as 193.
            const int value = c.to == ChannelFormat::SNorm8 ? static_cast<int8_t>(out[i]) : out[i];
            EXPECT_EQ(value, c.expected[i]) << "component " << i;
        }
    }
}

TEST(VertexData, ReadsSmallFormatsAsFloats)
{
    // As half floats these are 1, -2, the smallest subnormal (2 to the power -24) and positive
    // infinity, so the special exponents are covered too.
    const uint16_t halves[4] = {0x3C00, 0xC000, 0x0001, 0x7C00};
    const uint8_t bytes[4] = {255, 0, 0x80, 0x7F};
    float halfOut[4], unormOut[4], snormOut[4];
    VertexData half, unorm, snorm, a, b, c;
    // The const_cast is only allowed because these blocks serve as sources. Writing through them
    // would change const arrays, which is undefined behaviour.
    half.WrapExternalArray(const_cast<uint16_t*>(halves), 1, kShaderChannelNormal, ChannelFormat::Float16, 4);
    unorm.WrapExternalArray(const_cast<uint8_t*>(bytes), 1, kShaderChannelNormal, ChannelFormat::UNorm8, 4);
    snorm.WrapExternalArray(const_cast<uint8_t*>(bytes), 1, kShaderChannelNormal, ChannelFormat::SNorm8, 4);
    a.WrapExternalArray(halfOut, 1, kShaderChannelNormal, ChannelFormat::Float32, 4);
    b.WrapExternalArray(unormOut, 1, kShaderChannelNormal, ChannelFormat::Float32, 4);
    c.WrapExternalArray(snormOut, 1, kShaderChannelNormal, ChannelFormat::Float32, 4);
    CopyChannels(1, kShaderChannelMaskNormal, half, a);
    CopyChannels(1, kShaderChannelMaskNormal, unorm, b);
    CopyChannels(1, kShaderChannelMaskNormal, snorm, c);
    EXPECT_EQ(halfOut[0], 1.0f);
    EXPECT_EQ(halfOut[1], -2.0f);
    EXPECT_EQ(halfOut[2], 5.9604644775390625e-8f);
    EXPECT_TRUE(std::isinf(halfOut[3]));
    EXPECT_EQ(unormOut[0], 1.0f);
    EXPECT_EQ(unormOut[1], 0.0f);
    // The byte 0x80 is -128 and comes out near -1.008: reading signed bytes scales by about 1/127
    // and does not clamp to -1.
    EXPECT_NEAR(snormOut[2], -128 * 0.007874016f, 1e-6f);
    EXPECT_NEAR(snormOut[3], 1.0f, 1e-6f);
}

TEST(VertexData, ConversionWithoutARuleLogsAndLeavesThatChannelAlone)
{
    uint8_t in[8] = {1, 2, 3, 4, 9, 9, 9, 9};
    uint8_t out[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    float positions[3] = {1, 2, 3};
    float positionsOut[3] = {};
    // Two channels in one stream: the colour has no rule, the position does.
    VertexData source, destination;
    // The two lists differ only in the colour, unsigned bytes on one side and signed on the other.
    // The position is Float32 in both, so it can be copied.
    ChannelFormatList sourceFormats = kDefaultChannelFormats;
    sourceFormats.entries[kShaderChannelColor] = {uint8_t(ChannelFormat::UNorm8), 4};
    ChannelFormatList destinationFormats = kDefaultChannelFormats;
    destinationFormats.entries[kShaderChannelColor] = {uint8_t(ChannelFormat::SNorm8), 4};
    const uint32_t channels = kShaderChannelMaskVertex | kShaderChannelMaskColor;
    source.Resize(1, channels, 0, kSingleStreamLayout, sourceFormats);
    destination.Resize(1, channels, 0, kSingleStreamLayout, destinationFormats);
    std::memcpy(source.MakeStrideIterator(kShaderChannelVertex).data, positions, 12);
    std::memcpy(source.MakeStrideIterator(kShaderChannelColor).data, in, 4);
    // Gives the destination colour known bytes, so that an untouched channel can be told from one
    // that was zeroed or copied raw.
    std::memcpy(destination.MakeStrideIterator(kShaderChannelColor).data, out, 4);
    {
        // The inner scope ends the capture right after the copy, so it covers no other call.
        LogCapture capture;
        capture.Expect("Unsupported conversion of vertex formats");
        CopyChannels(1, channels, source, destination);
    }
    EXPECT_EQ(std::memcmp(destination.MakeStrideIterator(kShaderChannelColor).data, out, 4), 0);
    std::memcpy(positionsOut, destination.MakeStrideIterator(kShaderChannelVertex).data, 12);
    // The channel that failed must not stop the others in the same call.
    EXPECT_EQ(positionsOut[2], 3.0f);
}

TEST(VertexData, SingleStreamChannelInfo)
{
    ChannelInfo out[8];
    // 0x5A marks entries that were not written. An empty mask returns a stride of 0 and leaves the
    // array alone, and later the normal, which is not asked for, must keep its mark.
    std::fill(out, out + 8, ChannelInfo{0x5A, 0x5A, 0x5A, 0x5A});
    EXPECT_EQ(BuildSingleStreamChannelInfo(0, kDefaultChannelFormats, out), 0u);
    EXPECT_EQ(out[0].stream, 0x5A);

    // The stride is 12 for the position, 4 for the colour and 8 for the UV set; offsets 12 and 16
    // follow from that order.
    EXPECT_EQ(BuildSingleStreamChannelInfo(kShaderChannelMaskVertex | kShaderChannelMaskColor | kUv1,
                                           kDefaultChannelFormats, out),
              24u);
    EXPECT_EQ(out[kShaderChannelColor], (ChannelInfo{0, 12, uint8_t(ChannelFormat::UNorm8), 4}));
    EXPECT_EQ(out[kShaderChannelTexCoord1].offset, 16);
    EXPECT_EQ(out[kShaderChannelNormal].stream, 0x5A);

    uint8_t offsets[8] = {};
    // Colour comes before tangent, so the tangent starts at 4 and the stride is 4 + 16 = 20.
    EXPECT_EQ(ComputeVertexStride(kShaderChannelMaskColor | kShaderChannelMaskTangent, kDefaultChannelFormats,
                                  offsets),
              20u);
    EXPECT_EQ(offsets[kShaderChannelTangent], 4);
}

TEST(VertexData, CopyFromAndSwapByteOrder)
{
    VertexData source;
    source.Resize(2, kPositionNormal | kShaderChannelMaskColor, 0, kSkinnedStreamLayout,
                  kDefaultChannelFormats);
    WriteFloat(source, kShaderChannelNormal, 1, 1, 2.0f);
    source.MakeStrideIterator(kShaderChannelColor, 1).data[2] = 7;

    VertexData copy;
    copy.CopyFrom(source);
    EXPECT_EQ(copy.GetLayout(), source.GetLayout());
    EXPECT_EQ(std::memcmp(copy.GetDataPtr(), source.GetDataPtr(), source.GetDataSize()), 0);
    // The copy must own separate memory, or the swap below would change the source as well.
    EXPECT_NE(copy.GetDataPtr(), source.GetDataPtr());

    copy.SwapByteOrder();
    // Adding 4 steps to the normal's second component. 2.0f is 00 00 00 40 in little-endian memory
    // and 40 00 00 00 once swapped.
    const uint8_t* normal = copy.MakeStrideIterator(kShaderChannelNormal, 1).data + 4;
    const uint8_t swapped[4] = {0x40, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(normal, swapped, 4), 0);
    // Byte channels have no byte order. Had the colour been swapped as a 4-byte word, the 7 would
    // have moved from index 2 to index 1.
    EXPECT_EQ(copy.MakeStrideIterator(kShaderChannelColor, 1).data[2], 7);
}

TEST(VertexDataTransfer, RoundTripsThroughTheStream)
{
    VertexData written;
    written.Resize(3, kPositionNormal | kShaderChannelMaskColor, 0, kSkinnedStreamLayout,
                   kDefaultChannelFormats);
    WriteFloat(written, kShaderChannelVertex, 2, 1, 4.5f);
    MemoryStream stream;
    stream.Write(written);
    // Mask, vertex count and record count take 12 bytes, eight records 32 and the data size 4. The
    // data needs no padding here, since 72 bytes rounded up to 80 plus 12 for the colours is 92.
    EXPECT_EQ(stream.Bytes().size(), 12u + 32u + 4u + written.GetDataSize());

    VertexData read;
    StreamRead reader;
    stream.Read(read, reader);
    EXPECT_EQ(read.GetLayout(), written.GetLayout());
    EXPECT_EQ(read.GetDataSize(), written.GetDataSize());
    EXPECT_EQ(ReadFloat(read, kShaderChannelVertex, 2, 1), 4.5f);
}

TEST(VertexDataTransfer, WritesNoBytesWithoutABlock)
{
    VertexData empty;
    // The layout has a channel but no vertices, so the records are still written and the data is
    // empty. 12 + 32 + 4 gives the 48 bytes.
    empty.BuildLayout(0, kShaderChannelMaskVertex, 0, kSingleStreamLayout, kDefaultChannelFormats);
    MemoryStream stream;
    stream.Write(empty);
    const std::vector<uint8_t> bytes = stream.Bytes();
    // Stops the test before the fixed indices below could run past the end.
    ASSERT_EQ(bytes.size(), 48u);
    EXPECT_EQ(bytes[8], 8); // record count
    // The bytes are joined with OR, which gives zero only if the whole data size is zero.
    EXPECT_EQ(bytes[44] | bytes[45] | bytes[46] | bytes[47], 0);
}

TEST(VertexDataTransfer, DescribesItsTypeTree)
{
    TypeTree tree;
    VertexData data;
    TypeTreeBuild builder(tree, 0);
    builder.Transfer(data, "m_VertexData");
    std::vector<std::string> lines;
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        TypeTreeCursor node(&tree, i);
        // One line per node holds depth, type and name, so the nesting is compared along with the
        // order. Parents come before their children, and the array element is described once
        // although this block is empty.
        lines.push_back(std::to_string(node.GetNode().m_Depth) + " " + node.Type() + " " + node.Name());
    }
    const std::vector<std::string> expected = {
        "0 VertexData m_VertexData",
        "1 unsigned int m_CurrentChannels",
        "1 unsigned int m_VertexCount",
        "1 vector m_Channels",
        "2 Array Array",
        "3 int size",
        "3 ChannelInfo data",
        "4 UInt8 stream",
        "4 UInt8 offset",
        "4 UInt8 format",
        "4 UInt8 dimension",
        "1 TypelessData m_DataSize",
        "2 int size",
        "2 UInt8 data",
    };
    EXPECT_EQ(lines, expected);
}

TEST(VertexDataTransfer, OlderChannelListsAreRenumbered)
{
    // Six records: the tangent was record 5, a byte colour of dimension 1 means 4.
    StoredVertexData six;
    // Bit 0x20 is the tangent in the old numbering and must come back as today's tangent bit. The
    // stride is 12 + 4 + 16 = 32.
    six.channels = kShaderChannelMaskVertex | kShaderChannelMaskColor | 0x20;
    six.vertexCount = 2;
    six.records = {ChannelInfo{0, 0, 0, 3}, ChannelInfo(), ChannelInfo{0, 12, 2, 1},
                   ChannelInfo(),           ChannelInfo(), ChannelInfo{0, 16, 0, 4}};
    six.data.assign(2 * 32, 0);
    VertexData read;
    ReadStored(six, read);
    EXPECT_EQ(read.GetChannelMask(),
              kShaderChannelMaskVertex | kShaderChannelMaskColor | kShaderChannelMaskTangent);
    EXPECT_EQ(read.GetChannel(kShaderChannelColor).dimension, 4);
    EXPECT_EQ(read.GetChannel(kShaderChannelTangent).dimension, 4);
    EXPECT_EQ(read.GetStream(0).stride, 32);

    // No records: the mask's bit 5 was the tangent; default formats.
    StoredVertexData none;
    // With no records the layout comes from the mask and the default formats: 12 for the position
    // and 16 for the tangent make 28. Bit 0x40 has no channel to go to and is dropped.
    none.channels = kShaderChannelMaskVertex | 0x20 | 0x40;
    none.vertexCount = 1;
    none.data.assign(28, 0);
    VertexData old;
    ReadStored(none, old);
    EXPECT_EQ(old.GetChannelMask(), kShaderChannelMaskVertex | kShaderChannelMaskTangent);
    EXPECT_EQ(old.GetStream(0).stride, 28);
}

TEST(VertexDataTransfer, AnUnknownRecordCountLeavesNoChannels)
{
    StoredVertexData seven = PositionNormalRecord(1);
    // Seven matches none of the known list lengths: none, six or eight. The reader cannot tell
    // which channel a record stands for, so it keeps no channel at all.
    seven.records.resize(7);
    VertexData read;
    LogCapture capture;
    capture.Expect("Unknown shader channel count");
    ReadStored(seven, read);
    EXPECT_EQ(read.GetChannelMask(), 0u);
}

TEST(VertexDataTransfer, RefusesRecordsAndSizesThatDoNotFitTheBlock)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*damage)(StoredVertexData&);
        const char* message;
    };
    // The undamaged record has 4 * 24 = 96 bytes of data. The first case cuts that to 92, and the
    // stored size follows because dataSize stays -1. In the last, 0x7FFFFFFF * 24 is over 51
    // billion, more than 32 bits can hold, and must still count as larger than the 96 bytes
    // present.
    const Case cases[] = {
        {"size smaller than the layout",
         [](StoredVertexData& s) { s.data.erase(s.data.end() - 4, s.data.end()); },
         "is smaller than its layout"},
        {"stream 9", [](StoredVertexData& s) { s.records[1].stream = 9; }, "invalid stream"},
        {"format 7", [](StoredVertexData& s) { s.records[1].format = 7; }, "invalid stream"},
        {"offset beyond the stride", [](StoredVertexData& s) { s.records[1].offset = 200; },
         "invalid stream"},
        {"huge vertex count", [](StoredVertexData& s) { s.vertexCount = 0x7FFFFFFF; },
         "is smaller than its layout"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh record for each case keeps one kind of damage from hiding another.
        StoredVertexData stored = PositionNormalRecord(4);
        c.damage(stored);
        VertexData read;
        // The target starts with two vertices, so the checks show that a refused read empties the
        // block instead of leaving its earlier contents.
        read.Resize(2, kShaderChannelMaskColor, 0, kSingleStreamLayout, kDefaultChannelFormats);
        LogCapture capture;
        capture.Expect(c.message);
        ReadStored(stored, read);
        EXPECT_EQ(read.GetChannelMask(), 0u);
        EXPECT_EQ(read.GetDataPtr(), nullptr);
        EXPECT_EQ(read.GetVertexCount(), 0u);
    }
}

// Reading turns the mask and counts around but hands over the vertex bytes as stored;
// SwapByteOrder is a separate step afterwards.
TEST(VertexDataTransfer, TheOtherByteOrderSwapsCountsAndLeavesTheBytes)
{
    StoredVertexData stored = PositionNormalRecord(2);
    stored.otherByteOrder = true;
    const float one = 1.0f;
    uint8_t bigEndianOne[4];
    std::memcpy(bigEndianOne, &one, 4);
    std::reverse(bigEndianOne, bigEndianOne + 4);
    // Byte 24 is the start of vertex 1, so this is its position's first component.
    std::memcpy(stored.data.data() + 24, bigEndianOne, 4);
    VertexData read;
    ReadStored(stored, read);
    // Without the swap a count of 2 would read as 0x02000000.
    ASSERT_EQ(read.GetVertexCount(), 2u);
    EXPECT_EQ(read.GetChannelMask(), kPositionNormal);
    EXPECT_EQ(std::memcmp(read.MakeStrideIterator(kShaderChannelVertex, 1).data, bigEndianOne, 4), 0);
    read.SwapByteOrder();
    EXPECT_EQ(ReadFloat(read, kShaderChannelVertex, 1, 0), 1.0f);
}
