// The serialized form of Texture2D: the binary layout, round trips through
// the native and the swapped stream, converting reads of version 1 and 2
// trees in both byte orders, streamed data and damaged input.
#include <ftw.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include <atomic>

#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/Loading/LoadOperation.h"
#include "Runtime/Files/Loading/PreloadManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Runtime/Textures/tests/TextureTestSupport.h"
#include "Testing/LogCapture.h"
#include "Runtime/Textures/AsyncUpload/AsyncUploadManager.h"
#include "Runtime/Textures/tests/RecordingAsyncUploadManager.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

namespace
{
// Runs a callable against a StreamWrite backed by memory and returns what it wrote as one flat
// vector. The callable gets the transfer by reference, so the same helper serves a live object and
// a hand-made struct such as Texture2DVersion1.
template <class Writer, class Source> std::vector<uint8_t> WriteWith(Source& source)
{
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    StreamWrite write(0);
    write.GetCachedWriter().InitWrite(memory);
    source(write);
    // The writer is completed before the length and the blocks are read, since bytes may still sit
    // in the cached writer until then.
    write.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(static_cast<size_t>(memory.GetFileLength()));
    // The memory cache stores its data in separate blocks of 256 bytes, so a flat index splits
    // into block and offset: byte 300 is byte 44 of block 1.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = memory.GetCacheBlocks()[i / 256][i % 256];
    return bytes;
}

// Wraps the object's virtual write in a lambda, because WriteWith calls its source like a
// function.
std::vector<uint8_t> WriteObject(Object& object)
{
    auto write = [&](StreamWrite& transfer) { object.TransferWrite(transfer); };
    return WriteWith<StreamWrite>(write);
}

// Puts a flat byte vector back into cache blocks and opens a block reader over them, the reverse
// of the copy in WriteWith. It has to outlive the transfer that reads from it.
struct ByteSource
{
    explicit ByteSource(const std::vector<uint8_t>& bytes) : memory(kMemTempAlloc)
    {
        CacheCursorWriter cursor;
        cursor.InitWrite(memory);
        cursor.WriteLarge(bytes.data(), bytes.size());
        cursor.CompleteWriting();
        reader = std::make_unique<MemoryCacherReadBlocks>(memory.GetCacheBlocks(),
                                                          static_cast<int32_t>(bytes.size()), 256);
    }
    // Declared before the reader, which points into these blocks: members are destroyed in reverse
    // order, so the reader goes first.
    BlockMemoryCacheWriter memory;
    std::unique_ptr<MemoryCacherReadBlocks> reader;
};

// The two overloads map the static type of the stream to the matching method of Object, which lets
// ReadStream stay one template for both byte orders.
void RunRead(Object& object, StreamRead& transfer)
{
    object.TransferRead(transfer);
}
void RunRead(Object& object, SwappedStreamRead& transfer)
{
    object.TransferSwappedRead(transfer);
}

// Reads the object from a plain stream that must have exactly the current layout, as no type tree
// is consulted. The result is what EndRead reports; the round trip tests compare it with the
// stream's length to show that no byte was left over or read twice.
template <class Reader>
uint64_t ReadStream(Object& object, const std::vector<uint8_t>& bytes, uint32_t flags = 0)
{
    // Created before the transfer, so it is destroyed after it.
    ByteSource source(bytes);
    Reader transfer(flags, object.GetMemoryLabel());
    transfer.GetCachedReader().InitRead(*source.reader, 0, bytes.size());
    RunRead(object, transfer);
    return transfer.GetCachedReader().EndRead();
}

// Reads through a stored type tree, so the bytes may have an older layout or, with
// kTransferOtherByteOrder in the flags, the other byte order. The tree has to describe exactly
// these bytes.
void ReadConverting(Object& object, const std::vector<uint8_t>& bytes, const TypeTree& stored,
                    uint32_t flags = 0)
{
    ByteSource source(bytes);
    ConvertingRead transfer(stored.Root(), 0, bytes.size(), flags, object.GetMemoryLabel());
    transfer.GetCachedReader().InitRead(*source.reader, 0, bytes.size());
    // The root node is opened by hand here, with the same "Base" and "Texture2D" names the version
    // 1 tree is built with. A result of 0 means the node was not matched; then the object stays
    // unread and EndTransfer is not called.
    if (transfer.BeginTransfer("Base", "Texture2D", nullptr, true) != 0)
    {
        object.TransferConvertingRead(transfer);
        transfer.EndTransfer();
    }
    transfer.GetCachedReader().EndRead();
}

// The stream form written by hand, for damaged or contradictory data.
struct Bytes
{
    // The stream so far. Each method appends to it and returns the builder, so a whole object can
    // be written as one chained expression ending in .data.
    std::vector<uint8_t> data;
    template <class T> Bytes& Put(T value)
    {
        AppendValue(data, value, false);
        return *this;
    }
    Bytes& Raw(size_t count, uint8_t value)
    {
        data.insert(data.end(), count, value);
        return *this;
    }
    // Writes a string as the stream stores it: a 32-bit length, the characters without a
    // terminator, then zeros up to a multiple of 4. "abc" takes 4 + 3 + 1 = 8 bytes, an empty
    // string just the 4 bytes of its length.
    Bytes& Text(const char* text)
    {
        Put(static_cast<int32_t>(std::strlen(text)));
        data.insert(data.end(), text, text + std::strlen(text));
        // Padding is counted from the start of the whole stream, not from the string, so it comes
        // out right wherever the string begins.
        while (data.size() % 4 != 0)
            data.push_back(0);
        return *this;
    }
    // Name, sizes up to the image byte count (exclusive).
    Bytes& Header(int32_t width, int32_t height, int32_t imageSize, int32_t format, int32_t mipCount,
                  bool readable = true)
    {
        // With the empty name this adds up to 4 + 20 + 4 + 32 = 60 bytes: five integers, the two
        // flags with their padding, and eight values of 4 bytes. The caller continues with the
        // byte count of the image data, the bytes, and the offset, size and path of the streamed
        // data.
        Text("").Put(width).Put(height).Put(imageSize).Put(format).Put(mipCount);
        // The readable flag, the read-allowed flag and two zero bytes, which stand for the
        // alignment after the flags.
        Put<uint8_t>(readable ? 1 : 0).Put<uint8_t>(1).Put<uint16_t>(0);
        return Put(int32_t(1))
            .Put(int32_t(2))
            .Put(int32_t(1))
            .Put(int32_t(1))
            .Put(0.0f)
            .Put(int32_t(0))
            .Put(int32_t(0))
            .Put(int32_t(0));
    }
};

// Copies the value out instead of casting the pointer, so the offset need not be aligned. The
// offset is not checked; callers assert the size of the vector first.
int32_t ReadInt(const std::vector<uint8_t>& bytes, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// The layout of version 1: a mip-map flag in place of the mip count.
struct Texture2DVersion1
{
    EngineString name;
    int32_t width = 100, height = 60, imageSize = 0, format = kTexFormatRGBA32;
    // Three flags of one byte each, so one byte of padding follows them; version 2 has two flags
    // and two bytes of padding, after one more integer.
    bool mipMap = true, readable = true, readAllowed = true;
    int32_t imageCount = 1, dimension = 2;
    GLTextureSettings settings;
    int32_t usage = 0, colorSpace = 1;
    std::vector<uint8_t> image;
    StreamingInfo stream;

    // One function drives both the TypeTreeBuild and the StreamWrite, which keeps the stored tree
    // and the stored bytes in step. Changing the order or a name here changes both.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Marks the node as version 1 in the tree; the converting read can tell the old layout
        // from the current one by this number.
        transfer.SetVersion(1);
        transfer.Transfer(name, "m_Name");
        transfer.Align();
        transfer.Transfer(width, "m_Width");
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(imageSize, "m_CompleteImageSize");
        transfer.Transfer(format, "m_TextureFormat");
        transfer.Transfer(mipMap, "m_MipMap");
        transfer.Transfer(readable, "m_IsReadable");
        transfer.Transfer(readAllowed, "m_ReadAllowed");
        transfer.Align();
        transfer.Transfer(imageCount, "m_ImageCount");
        transfer.Transfer(dimension, "m_TextureDimension");
        transfer.Transfer(settings, "m_TextureSettings");
        transfer.Transfer(usage, "m_LightmapFormat");
        transfer.Transfer(colorSpace, "m_ColorSpace");
        // The count is passed by address, so it is held in a local variable. The byte count goes
        // out first and the bytes follow in a separate call.
        int32_t count = static_cast<int32_t>(image.size());
        transfer.TransferTypeless(&count, "image data", 1);
        transfer.TransferTypelessData(count, image.data());
        transfer.Transfer(stream, "m_StreamData");
    }
};
} // namespace

// Pins down the offsets of the stored form, so that a change of the layout shows up here as a
// failed number and not as unreadable files.
TEST_F(TextureTest, StreamFormOfASmallTextureHasTheDocumentedLayout)
{
    Texture2D& texture = Make(4, 4, kTexFormatRGBA32, 0);
    const std::vector<uint8_t> bytes = WriteObject(texture);
    // Name (empty), 56 bytes of fields, the byte count, 64 bytes, the stream data.
    ASSERT_EQ(4u + 56u + 4u + 64u + 12u, bytes.size());
    // The empty name occupies the first 4 bytes, its length; the offsets below count from the
    // field after it.
    const size_t base = 4;
    EXPECT_EQ(4, ReadInt(bytes, base + 0));
    EXPECT_EQ(4, ReadInt(bytes, base + 4));
    EXPECT_EQ(64, ReadInt(bytes, base + 8));
    EXPECT_EQ(kTexFormatRGBA32, ReadInt(bytes, base + 12));
    EXPECT_EQ(1, ReadInt(bytes, base + 16));
    // The two flags are single bytes at 20 and 21. Two bytes of padding follow, which puts the
    // image count at 24.
    EXPECT_EQ(1, bytes[base + 20]);
    EXPECT_EQ(1, bytes[base + 21]);
    EXPECT_EQ(1, ReadInt(bytes, base + 24));
    EXPECT_EQ(2, ReadInt(bytes, base + 28));
    EXPECT_EQ(1, ReadInt(bytes, base + 32));
    EXPECT_EQ(64, ReadInt(bytes, base + 56));
    // 205 is the value a fresh pixel buffer is filled with, so this is the first byte of the image
    // data, directly after its count at 56.
    EXPECT_EQ(205, bytes[base + 60]);
    // The pixels end at 60 + 64 = 124. The streamed data's offset and size take 8 bytes, and the
    // path length after them is 0 because nothing is streamed.
    EXPECT_EQ(0, ReadInt(bytes, base + 124 + 8));

    // Without data: zeros, mip count 1, image count 0, no bytes.
    Texture2D& empty = Make();
    // An object that never got pixels still writes each field and an image byte count, just no
    // image bytes: 4 + 56 + 4 + 12 = 76 bytes.
    const std::vector<uint8_t> none = WriteObject(empty);
    ASSERT_EQ(4u + 56u + 4u + 12u, none.size());
    EXPECT_EQ(1, ReadInt(none, base + 16));
    EXPECT_EQ(0, ReadInt(none, base + 24));
}

// Uses a format with 16-bit pixels because a byte swap is then visible in the image: the pair 12
// 34 must come back as 34 12 when the stream has the other byte order. A format of single bytes
// would not show it.
TEST_F(TextureTest, NativeAndSwappedStreamsRoundTrip)
{
    Texture2D& source = Make(4, 2, kTexFormatRGB565, kTextureInitMipMaps);
    source.SetName("bricks");
    source.SetWrapMode(1);
    source.SetStoredColorSpace(1);
    SharedTextureData* data = source.GetPixelData();
    // Writes each 16-bit pixel as two different bytes, in all levels of the chain: 4x2, 2x1 and
    // 1x1.
    for (size_t i = 0; i < data->GetDataSize(); i += 2)
    {
        data->GetData()[i] = 0x12;
        data->GetData()[i + 1] = 0x34;
    }
    const std::vector<uint8_t> native = WriteObject(source);

    Texture2D& copy = Make();
    // Equal to the stream's length when the read stopped exactly at the end.
    EXPECT_EQ(native.size(), ReadStream<StreamRead>(copy, native));
    EXPECT_STREQ("bricks", copy.GetName());
    EXPECT_EQ(4, copy.GetDataWidth());
    EXPECT_EQ(2, copy.GetDataHeight());
    EXPECT_EQ(3, copy.CountMipmaps());
    EXPECT_EQ(1, copy.GetWrapMode());
    EXPECT_EQ(1, copy.GetStoredColorSpace());
    ASSERT_NE(nullptr, copy.GetPixelData());
    EXPECT_EQ(0, std::memcmp(data->GetData(), copy.GetPixelData()->GetData(), data->GetDataSize()));

    TypeTree tree;
    // The tree describes the current layout. SwapObjectBytes needs it to find where each number
    // begins and how wide it is, and the converting reads below use it as the stored layout.
    GenerateTypeTree(source, tree, 0);
    std::vector<uint8_t> swapped = native;
    ASSERT_TRUE(SwapObjectBytes(tree, swapped));
    Texture2D& other = Make();
    // The swapped reader type and the flag go together: the type selects the swapped read of the
    // object, the flag tells the transfer that the data has the other byte order.
    EXPECT_EQ(swapped.size(), ReadStream<SwappedStreamRead>(other, swapped, kTransferOtherByteOrder));
    EXPECT_EQ(4, other.GetDataWidth());
    EXPECT_EQ(3, other.CountMipmaps());
    EXPECT_EQ(0x34, other.GetPixelData()->GetData()[0]);
    EXPECT_EQ(0x12, other.GetPixelData()->GetData()[1]);

    // A converting read of the other byte order swaps the pixels too.
    Texture2D& converted = Make();
    ReadConverting(converted, swapped, tree, kTransferOtherByteOrder);
    EXPECT_EQ(4, converted.GetDataWidth());
    EXPECT_EQ(0x34, converted.GetPixelData()->GetData()[0]);
    Texture2D& convertedNative = Make();
    // The same tree with the native bytes and no flag: the pixels keep their order, which shows
    // that the swap above comes from the flag and not from converting as such.
    ReadConverting(convertedNative, native, tree);
    EXPECT_EQ(0x12, convertedNative.GetPixelData()->GetData()[0]);
    EXPECT_STREQ("bricks", convertedNative.GetName());
}

// The names and their order are part of the stored format: a converting read finds fields by name,
// a plain stream read relies on the order.
TEST_F(TextureTest, TypeTreeListsTheFieldsWithVersionTwo)
{
    Texture2D& texture = Make(4, 4, kTexFormatRGBA32, 0);
    TypeTree tree;
    GenerateTypeTree(texture, tree, 0);
    TypeTreeCursor root = tree.Root();
    EXPECT_STREQ("Texture2D", root.Type());
    EXPECT_EQ(2, root.Version());
    std::vector<std::string> names;
    // Walks the direct children of the root, so nested structures such as the texture settings
    // count as one name.
    for (TypeTreeCursor child = root.FirstChild(); child.IsValid(); child = child.NextSibling())
        names.push_back(child.Name());
    EXPECT_EQ((std::vector<std::string>{"m_Name", "m_Width", "m_Height", "m_CompleteImageSize",
                                        "m_TextureFormat", "m_MipCount", "m_IsReadable", "m_ReadAllowed",
                                        "m_ImageCount", "m_TextureDimension", "m_TextureSettings",
                                        "m_LightmapFormat", "m_ColorSpace", "image data", "m_StreamData"}),
              names);
    // Building the tree runs the object's transfer code, which must not alter the object.
    EXPECT_EQ(4, texture.GetDataWidth());
}

// Version 1 stores just a flag for mip maps, so the number of levels has to be worked out while
// reading, from the size the texture gets on the current device.
TEST_F(TextureTest, VersionOneTreeDerivesTheMipCountFromTheDevice)
{
    Texture2DVersion1 old;
    old.imageSize = static_cast<int32_t>(CalculateFullMipChainSize(100, 60, kTexFormatRGBA32));
    // A recognisable fill value; finding 7 in the loaded texture shows that the image bytes
    // arrived.
    old.image.assign(static_cast<size_t>(old.imageSize), 7);
    TypeTree stored;
    {
        TypeTreeBuild build(stored, 0);
        // Opens the root under the names ReadConverting asks for. The fields added by Transfer
        // become its children.
        build.BeginTransfer("Base", "Texture2D", nullptr, 0);
        old.Transfer(build);
        build.EndTransfer();
    }
    auto write = [&](StreamWrite& transfer) { old.Transfer(transfer); };
    const std::vector<uint8_t> bytes = WriteWith<StreamWrite>(write);
    const struct
    {
        // With npot 0 the width of 100 grows to 128, and halving 128 down to 1 gives 8 levels.
        // With npot 2 the width stays 100, and 100, 50, 25, 12, 6, 3, 1 are 7 levels.
        int npot, mips, glWidth;
    } cases[] = {{0, 8, 128}, {2, 7, 100}};
    for (const auto& c : cases)
    {
        // Set before the read, since the level count depends on the capabilities in force at that
        // moment.
        SetCaps(c.npot, 4096);
        Texture2D& texture = Make();
        ReadConverting(texture, bytes, stored);
        EXPECT_EQ(c.mips, texture.CountMipmaps()) << c.npot;
        EXPECT_EQ(c.glWidth, texture.GetGLWidth());
        EXPECT_EQ(1, texture.GetStoredColorSpace());
        EXPECT_EQ(7, texture.GetPixelData()->GetData()[0]);
    }

    std::vector<uint8_t> big = bytes;
    // Swaps a copy of the same bytes with the version 1 tree, so one read has to handle the old
    // layout and the other byte order together.
    ASSERT_TRUE(SwapObjectBytes(stored, big));
    SetCaps(0, 4096);
    Texture2D& texture = Make();
    ReadConverting(texture, big, stored, kTransferOtherByteOrder);
    EXPECT_EQ(100, texture.GetDataWidth());
    EXPECT_EQ(8, texture.CountMipmaps());
}

// An extra reference on the pixel data plays the part of the device. A read that finds its buffer
// shared has to allocate a new one, because the other holder may still be using the old bytes.
TEST_F(TextureTest, ReadingIntoATextureTheDeviceHoldsLeavesTheDeviceCopyAlone)
{
    Texture2D& source = Make(4, 4, kTexFormatRGBA32, 0);
    std::memset(source.GetPixelData()->GetData(), 9, 64);
    const std::vector<uint8_t> bytes = WriteObject(source);

    Texture2D& target = Make(4, 4, kTexFormatRGBA32, 0);
    SharedTextureData* held = target.GetPixelData();
    // Also keeps the old data alive for the checks after the read, when the texture has let go of
    // it.
    held->AddRef();
    ReadStream<StreamRead>(target, bytes);
    EXPECT_NE(held, target.GetPixelData());
    EXPECT_EQ(9, target.GetPixelData()->GetData()[0]);
    EXPECT_EQ(205, held->GetData()[0]);
    // Just the reference taken above is left, so the texture gave up its own exactly once.
    EXPECT_EQ(1, held->GetRefCount());
    held->Release();
}

// Damage falls into two groups. Fields that contradict each other leave the texture without pixel
// data; a bad byte count behind sound fields leaves the new buffer in place with its fill
// untouched. Both report an error.
TEST_F(TextureTest, DamagedImageDataIsRefusedWithoutWritingPastTheBuffer)
{
    // The contradictions by number: a 4x4 image has at most 3 levels, not 40; a 64x64 RGBA32 level
    // needs 16384 bytes, not 64; a width of -4 is refused. The bad counts are 128 bytes for an
    // image of 64, and -5.
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
        // True where the fields are sound and just the byte count is wrong, so that a buffer
        // exists afterwards.
        bool keepsBuffer;
    } cases[] = {
        {"image data longer than the buffer",
         Bytes()
             .Header(4, 4, 64, kTexFormatRGBA32, 1)
             .Put(int32_t(128))
             .Raw(128, 1)
             .Put(0u)
             .Put(0u)
             .Text("abc")
             .data,
         "do not fit", true},
        {"negative byte count",
         Bytes().Header(4, 4, 64, kTexFormatRGBA32, 1).Put(int32_t(-5)).Put(0u).Put(0u).Text("").data,
         "is corrupted", true},
        {"mip count of 40",
         Bytes()
             .Header(4, 4, 64, kTexFormatRGBA32, 40)
             .Put(int32_t(64))
             .Raw(64, 1)
             .Put(0u)
             .Put(0u)
             .Text("")
             .data,
         "do not match", false},
        {"image size smaller than its levels",
         Bytes()
             .Header(64, 64, 64, kTexFormatRGBA32, 1)
             .Put(int32_t(64))
             .Raw(64, 1)
             .Put(0u)
             .Put(0u)
             .Text("")
             .data,
         "do not match", false},
        {"negative size",
         Bytes().Header(-4, 4, 64, kTexFormatRGBA32, 1).Put(int32_t(0)).Put(0u).Put(0u).Text("").data,
         "do not match", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texture2D& texture = Make();
        {
            // The inner scope limits the capture to the read, so messages from the checks or from
            // later cases do not count.
            LogCapture capture;
            capture.Expect(c.message, 1);
            ReadStream<StreamRead>(texture, c.bytes);
        }
        if (c.keepsBuffer)
        {
            ASSERT_NE(nullptr, texture.GetPixelData());
            const SharedTextureData& data = *texture.GetPixelData();
            // The 64 bytes of the image plus 4 more. Checking the first and the last byte for the
            // fill value 205 shows that none of the refused bytes, which are 1, were copied to
            // either end.
            EXPECT_EQ(68u, data.GetBufferSize());
            EXPECT_EQ(205, data.GetData()[0]);
            EXPECT_EQ(205, data.GetData()[67]);
        }
        else
        {
            EXPECT_EQ(nullptr, texture.GetPixelData());
            EXPECT_EQ(0, texture.GetDataWidth());
        }
    }
    // The stream after skipped image data is still read in place.
    Texture2D& texture = Make();
    {
        LogCapture capture;
        capture.Expect("do not fit", 1);
        // The refused 128 bytes must be stepped over, not left in the stream. Otherwise the path
        // would be read from the middle of the image bytes and "abc" would not come out.
        ReadStream<StreamRead>(texture, cases[0].bytes);
    }
    EXPECT_STREQ("abc", texture.GetStreamData().path.c_str());
}

// Neither image bytes nor a streamed path are stored, and the texture is not readable. The read
// keeps the description, such as the width, but allocates no buffer, and the upload after loading
// reports this instead of sending anything.
TEST_F(TextureTest, UnreadableTextureReadWithoutBytesOrStreamUploadsNothing)
{
    const std::vector<uint8_t> bytes =
        Bytes().Header(4, 4, 64, kTexFormatRGBA32, 1, false).Put(int32_t(0)).Put(0u).Put(0u).Text("").data;
    Texture2D& texture = Make();
    ReadStream<StreamRead>(texture, bytes);
    ASSERT_NE(nullptr, texture.GetPixelData());
    // The pixel data object exists without a buffer, so its presence alone does not mean that
    // there are pixels to read.
    EXPECT_FALSE(texture.GetPixelData()->HasBuffer());
    EXPECT_EQ(4, texture.GetDataWidth());
    {
        LogCapture capture;
        capture.Expect("No texture data available to upload", 1);
        texture.AwakeAfterLoad(0);
    }
    EXPECT_TRUE(Uploads().empty());
    EXPECT_FALSE(texture.IsUploaded());

    // Flag 1 << 24 keeps a buffer even without stored bytes.
    Texture2D& kept = Make();
    ReadStream<StreamRead>(kept, bytes, 1u << 24);
    EXPECT_TRUE(kept.GetPixelData()->HasBuffer());
}

// Follows a streamed texture through its load: AfterReadFromFile queues one upload command and
// AwakeAfterLoad later waits for it. The recording manager keeps the command, so its fields can be
// checked without a file behind the path.
TEST_F(TextureTest, StreamedTextureQueuesItsUploadAndWaitsForIt)
{
    SetCaps(1, 4096);
    // Created before the texture is read, so that it is there when the upload is queued.
    RecordingAsyncUploadManager manager;
    const std::vector<uint8_t> bytes = Bytes()
                                           .Header(100, 60, 100 * 60 * 4, kTexFormatRGBA32, 1, false)
                                           .Put(int32_t(0))
                                           .Put(512u)
                                           .Put(24000u)
                                           .Text("/data/sharedassets0.resS")
                                           .data;
    Texture2D& texture = Make();
    ReadStream<StreamRead>(texture, bytes);
    // Named after the read, which replaces the name with the empty one from the stream, and before
    // the queueing, which copies the name into the command.
    texture.SetName("sky");
    texture.AfterReadFromFile();
    ASSERT_EQ(1u, manager.Queued().size());
    const AsyncUploadCommand& command = *manager.Queued()[0];
    EXPECT_EQ(kUploadTextureDefault | kUploadTextureDontUseSubImage, command.uploadFlags);
    EXPECT_EQ(kTexFormatRGBA32, command.format);
    EXPECT_STREQ("/data/sharedassets0.resS", command.path.c_str());
    EXPECT_STREQ("sky", command.name.c_str());
    // Offset and size come from the stream data: 512, and 100 * 60 * 4 = 24000 bytes.
    EXPECT_EQ(512u, command.dataOffset);
    EXPECT_EQ(100, command.width);
    EXPECT_EQ(60, command.height);
    EXPECT_EQ(24000, command.imageSize);
    EXPECT_EQ(1, command.imageCount);
    EXPECT_EQ(1, command.wrapMode);
    EXPECT_FALSE(command.needsConvertedCopy);
    EXPECT_EQ(1, command.mipCount);
    EXPECT_FALSE(command.secondUpload);
    EXPECT_EQ(texture.GetUnderlyingTextureID(), command.textureID);
    EXPECT_EQ(&texture, command.texture);
    // The texture counts as uploaded from the moment the command is queued, before any wait.
    EXPECT_TRUE(texture.IsUploaded());

    // With mode 32 there is no wait yet, and the pixel data stays. The call with mode 0 waits for
    // the upload once and then drops the pixel data, as the texture is not readable.
    texture.AwakeAfterLoad(32);
    EXPECT_EQ(0, device.Count("SyncAsyncResourceUpload"));
    EXPECT_NE(nullptr, texture.GetPixelData());
    texture.AwakeAfterLoad(0);
    ASSERT_EQ(1, device.Count("SyncAsyncResourceUpload"));
    for (const auto& call : device.Calls())
    {
        if (call.name == "SyncAsyncResourceUpload")
        {
            EXPECT_EQ(1, call.b);
        }
    }
    EXPECT_EQ(nullptr, texture.GetPixelData());
    EXPECT_TRUE(TextureObjectMap::Find(texture.GetUnderlyingTextureID()) == &texture);
    // The texture sent nothing to the device itself; the pixels are left to the upload manager.
    EXPECT_TRUE(Uploads().empty());
}

// A 6x6 DXT1 texture on a device that needs a conversion. The command must carry the sizes for
// both ways, the converted RGBA32 copy and the texture's own format, each enlarged to a width of
// 8.
TEST_F(TextureTest, StreamedTextureTheDeviceCannotTakeAsksForConvertedCopies)
{
    SetCaps(1, 4096);
    RecordingAsyncUploadManager manager;
    const int imageSize = static_cast<int>(CalculateFullMipChainSize(6, 6, kTexFormatDXT1));
    // Four levels belong to the enlarged width, 8, 4, 2 and 1; a width of 6 by itself would give
    // three.
    const std::vector<uint8_t> bytes = Bytes()
                                           .Header(6, 6, imageSize, kTexFormatDXT1, 4)
                                           .Put(int32_t(0))
                                           .Put(0u)
                                           .Put(64u)
                                           .Text("a.resS")
                                           .data;
    Texture2D& texture = Make();
    ReadStream<StreamRead>(texture, bytes);
    // This threaded hook queues the upload as well, so AfterReadFromFile is not needed here.
    ASSERT_TRUE(texture.AwakeFromLoadThreaded());
    const AsyncUploadCommand& command = *manager.Queued()[0];
    EXPECT_TRUE(command.needsConvertedCopy);
    EXPECT_EQ(kTexFormatRGBA32, command.convertedFormat);
    EXPECT_EQ(8, command.convertedGLWidth);
    EXPECT_EQ(static_cast<int>(CalculateFullMipChainSize(8, 8, kTexFormatRGBA32)),
              command.convertedImageSize);
    EXPECT_EQ(8, command.ownGLWidth);
    EXPECT_EQ(static_cast<int>(CalculateFullMipChainSize(8, 8, kTexFormatDXT1)), command.ownImageSize);
    EXPECT_EQ(4, command.mipCount);
    // The enlarged copy differs from the original size, so a second upload goes to the unscaled
    // texture ID. Both IDs count as uploaded once the command is queued.
    EXPECT_TRUE(command.secondUpload);
    EXPECT_EQ(texture.GetUnscaledTextureID(), command.secondTextureID);
    EXPECT_TRUE(texture.IsUnscaledUploaded());
    texture.AwakeAfterLoad(0);
    EXPECT_TRUE(TextureObjectMap::Find(texture.GetUnscaledTextureID()) == &texture);
}

namespace
{
// Callback for nftw. std::remove handles files and empty directories alike; a result other than 0
// would stop the walk.
int RemoveItem(const char* path, const struct stat*, int, struct FTW*)
{
    return std::remove(path);
}

// Serialized files of live textures, written by the fixture writer and loaded
// through the persistent manager with a fresh file system per test.
class TextureFileTest : public TextureTest
{
protected:
    // The file system comes first and the persistent manager last; TearDown takes them down in the
    // opposite order.
    void SetUp() override
    {
        TextureTest::SetUp();
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/orvex-textures-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        CreateFileSystem();
        CreateAsyncReadManager();
        CreatePersistentManager();
    }
    void TearDown() override
    {
        // Loaded objects are destroyed while the persistent manager that loaded them still exists.
        for (Object* object : m_Loaded)
            DestroyObjectImmediate(object, kDestroyObjectForced);
        DestroyPersistentManager();
        DestroyAsyncReadManager();
        // FTW_DEPTH visits the contents before their directory, so each directory is empty when it
        // is removed. FTW_PHYS keeps the walk from following symbolic links out of the folder.
        nftw(m_Folder.c_str(), RemoveItem, 16, FTW_DEPTH | FTW_PHYS);
        ClearCurrentDirectory();
        DestroyFileSystem();
        TextureTest::TearDown();
    }

    // Writes the bytes as a file in the test's folder, loads it completely and looks the object up
    // by path and path ID. Returns null if no object is found or if it is not a Texture2D, so
    // callers assert the result.
    Texture2D* Load(const std::vector<uint8_t>& file, const char* name, int64_t pathID)
    {
        const std::string path = m_Folder + "/" + name;
        EXPECT_TRUE(WriteBytesToPath(path, file));
        EXPECT_EQ(0, GetPersistentManager().LoadFileCompletely(path.c_str()));
        const int32_t instanceID = GetPersistentManager().InstanceIDFromPathAndLocalID(path.c_str(), pathID);
        Object* object = InstanceIDToObject(instanceID, 0);
        // Recorded before the class is checked, so that TearDown also destroys an object of the
        // wrong class.
        if (object != nullptr)
            m_Loaded.push_back(object);
        return object != nullptr && object->GetClassID() == Texture2D::kClassID
                   ? static_cast<Texture2D*>(object)
                   : nullptr;
    }

    std::string m_Folder;
    // The objects TearDown has to destroy. A test that loads without Load adds its object here
    // itself.
    std::vector<Object*> m_Loaded;
};
} // namespace

// A live object and a ready-made record both claim the path ID 7. The writer must refuse the whole
// file and return no bytes, since a lookup by that ID would be ambiguous.
TEST_F(TextureFileTest, AnObjectGivenTheIDOfAReadyMadeRecordWritesNothing)
{
    Texture2D& source = Make(4, 4, kTexFormatRGB565, kTextureInitMipMaps);
    LiveObjectFileWriter writer(15, false, true);
    writer.Add(source, 7);
    SerializedFileDescription::Object record;
    record.pathID = 7;
    record.classID = static_cast<uint16_t>(Texture2D::kClassID);
    writer.GetDescription().objects.push_back(record);
    LogCapture log;
    log.Expect("Two objects of the file have the path ID 7; nothing is written.");
    EXPECT_TRUE(writer.Write().empty());
}

// Takes the same texture through a complete file in each byte order, from the writer over the
// persistent manager to the upload on the device.
TEST_F(TextureFileTest, TexturesLoadFromFilesOfBothByteOrdersAndUpload)
{
    Texture2D& source = Make(4, 4, kTexFormatRGB565, kTextureInitMipMaps);
    source.SetName("tiles");
    SharedTextureData* data = source.GetPixelData();
    for (size_t i = 0; i < data->GetDataSize(); i += 2)
    {
        data->GetData()[i] = 0x12;
        data->GetData()[i + 1] = 0x34;
    }
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
        LiveObjectFileWriter writer(15, bigEndian, true);
        const int64_t pathID = writer.Add(source);
        Texture2D* loaded = Load(writer.Write(), bigEndian ? "big.assets" : "little.assets", pathID);
        ASSERT_NE(nullptr, loaded);
        EXPECT_STREQ("tiles", loaded->GetName());
        EXPECT_EQ(4, loaded->GetDataWidth());
        EXPECT_EQ(3, loaded->CountMipmaps());
        ASSERT_NE(nullptr, loaded->GetPixelData());
        // The writer keeps byte blobs as they are, so a big-endian file holds
        // the 16-bit units in the other order: the reader turns them around.
        const uint8_t* pixels = loaded->GetPixelData()->GetData();
        EXPECT_EQ(bigEndian ? 0x34 : 0x12, pixels[0]);
        // The last byte belongs to the smallest level, so the swap is checked to reach the end of
        // the chain and not just the first level.
        EXPECT_EQ(bigEndian ? 0x12 : 0x34, pixels[data->GetDataSize() - 1]);
        EXPECT_TRUE(loaded->IsUploaded());
    }
    // One upload for each loaded file; index 1 is the big-endian one, whose pixels reach the
    // device already turned around.
    ASSERT_EQ(2u, Uploads().size());
    EXPECT_EQ(kTexFormatRGB565, Uploads()[1].format);
    EXPECT_EQ(3, Uploads()[1].mipCount);
    EXPECT_EQ(0x34, Uploads()[1].bytes[0]);
}

// Uses the real upload manager and a real file of pixels, where the tests above record the
// command.
TEST_F(TextureFileTest, StreamedPixelsReachTheDeviceThroughTheUploadManager)
{
    SetCaps(1, 4096);
    ASSERT_NE(nullptr, GetAsyncUploadManager());
    // 32 leading bytes and then 64 bytes of pixels. Each byte holds its own index, so the upload
    // must begin with 32 and end with 95; a wrong offset would show in the values.
    std::vector<uint8_t> resource(32 + 4 * 4 * 4);
    for (size_t i = 0; i < resource.size(); ++i)
        resource[i] = static_cast<uint8_t>(i);
    const std::string path = m_Folder + "/pixels.resS";
    ASSERT_TRUE(WriteBytesToPath(path, resource));
    const std::vector<uint8_t> bytes = Bytes()
                                           .Header(4, 4, 64, kTexFormatRGBA32, 1, false)
                                           .Put(int32_t(0))
                                           .Put(32u)
                                           .Put(64u)
                                           .Text(path.c_str())
                                           .data;
    Texture2D& texture = Make();
    ReadStream<StreamRead>(texture, bytes);
    texture.SetName("stars");
    texture.AfterReadFromFile();
    // The loading thread's hook answers the upload already queued.
    const AsyncUploadRequest request = PrepareTextureForAsyncUpload(&texture);
    ASSERT_NE(nullptr, request.command);
    EXPECT_EQ(texture.GetAsyncUploadFence(), request.fence);
    EXPECT_TRUE(GetAsyncUploadManager()->IsCommandPending(request.command, request.fence));
    // A null texture gives an empty request.
    EXPECT_EQ(nullptr, PrepareTextureForAsyncUpload(nullptr).command);

    // Waits for the queued command, so that it is no longer pending and the device has the pixels
    // when the call returns.
    texture.AwakeAfterLoad(0);
    EXPECT_FALSE(GetAsyncUploadManager()->IsCommandPending(request.command, request.fence));
    ASSERT_EQ(1u, Uploads().size());
    EXPECT_EQ(texture.GetUnderlyingTextureID(), Uploads()[0].texture);
    EXPECT_EQ(4, Uploads()[0].width);
    ASSERT_EQ(64u, Uploads()[0].bytes.size());
    EXPECT_EQ(32, Uploads()[0].bytes[0]);
    EXPECT_EQ(95, Uploads()[0].bytes[63]);
    EXPECT_EQ(1, device.Count("SetTextureDebugName"));
}

namespace
{
// The process's load hooks, counting the uploads the loading thread announces.
const TextureUploadHooks* s_ProcessHooks = nullptr;
// Atomic because the loading thread adds to it while the test runs on its own thread.
std::atomic<int> s_AnnouncedUploads{0};
// Passes the call on to the real hook first, because that fills in the sequence. The upload is
// counted if the low 32 bits are not 0; a value of 1 << 32 would not count.
void CountingStartUpload(Object& object, void*& command, uint64_t& sequence)
{
    s_ProcessHooks->startUpload(object, command, sequence);
    if (static_cast<uint32_t>(sequence) != 0)
        ++s_AnnouncedUploads;
}
uint64_t ProcessUploadSequence(const void* command)
{
    return s_ProcessHooks->currentSequence(command);
}
// Both functions forward through s_ProcessHooks, so that pointer must be set before this table is
// installed.
const TextureUploadHooks kCountingHooks = {&CountingStartUpload, &ProcessUploadSequence};
} // namespace

// The full path of a streamed texture: a preload operation reads the file on the loading thread,
// which announces the upload through the hooks, and the operation is done once the pixels have
// reached the device.
TEST_F(TextureFileTest, StreamedTextureLoadedThroughThePreloadManagerFinishesWithItsUpload)
{
    SetCaps(1, 4096);
    ASSERT_NE(nullptr, GetAsyncUploadManager());
    s_ProcessHooks = GetTextureUploadHooks();
    ASSERT_NE(nullptr, s_ProcessHooks) << "the upload manager's start-up installs the load hooks";
    std::vector<uint8_t> resource(16 + 4 * 4 * 4);
    // Falling values from 200, so the 64 bytes from offset 16 run from 200 - 16 = 184 to 200 - 79
    // = 121.
    for (size_t i = 0; i < resource.size(); ++i)
        resource[i] = static_cast<uint8_t>(200 - i);
    const std::string resourcePath = m_Folder + "/streamed.resS";
    ASSERT_TRUE(WriteBytesToPath(resourcePath, resource));
    const std::vector<uint8_t> bytes = Bytes()
                                           .Header(4, 4, 64, kTexFormatRGBA32, 1, false)
                                           .Put(int32_t(0))
                                           .Put(16u)
                                           .Put(64u)
                                           .Text(resourcePath.c_str())
                                           .data;
    Texture2D& source = Make();
    // The source gets its stream data by reading hand-written bytes; writing it again puts the
    // path, offset and size into the serialized file.
    ReadStream<StreamRead>(source, bytes);
    source.SetName("streamed");
    LiveObjectFileWriter writer(15, false, true);
    const int64_t pathID = writer.Add(source);
    const std::string path = m_Folder + "/streamed.assets";
    ASSERT_TRUE(WriteBytesToPath(path, writer.Write()));
    const int32_t instanceID = GetPersistentManager().InstanceIDFromPathAndLocalID(path.c_str(), pathID);

    s_AnnouncedUploads = 0;
    // Installed after s_ProcessHooks is set and before the load is queued, so the announcement
    // cannot be missed.
    SetTextureUploadHooks(&kCountingHooks);
    LoadOperation* load = new LoadOperation(&instanceID, 1);
    {
        PreloadManager manager;
        manager.AddToQueue(load);
        // The number of steps is limited, so a load that never finishes fails the check below
        // instead of hanging the test.
        for (int i = 0; i < 5000 && !load->IsDone(); ++i)
        {
            manager.UpdateStep();
            Thread::Sleep(0.001);
        }
    }
    // Put back once the manager's scope has ended, so the counting functions stay installed for as
    // long as it exists.
    SetTextureUploadHooks(s_ProcessHooks);
    EXPECT_TRUE(load->IsDone());
    // Released after the last IsDone, as the pointer is used beyond the life of the manager.
    load->Release();
    EXPECT_EQ(1, s_AnnouncedUploads.load());
    Object* loaded = InstanceIDToObject(instanceID, 0);
    ASSERT_NE(nullptr, loaded);
    // This object did not come through Load, so it is handed to TearDown by hand.
    m_Loaded.push_back(loaded);
    ASSERT_EQ(1u, Uploads().size());
    EXPECT_EQ(4, Uploads()[0].width);
    ASSERT_EQ(64u, Uploads()[0].bytes.size());
    EXPECT_EQ(static_cast<uint8_t>(200 - 16), Uploads()[0].bytes[0]);
    EXPECT_EQ(static_cast<uint8_t>(200 - 79), Uploads()[0].bytes[63]);
}
