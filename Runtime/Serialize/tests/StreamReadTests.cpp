/*
 * Checks that StreamRead and SwappedStreamRead rebuild values from bytes in memory, the first in
 * the machine's own byte order, the second in the opposite one. A struct with many serialized
 * types is filled, written, read into a default copy and compared, along with the number of bytes
 * consumed. Other tests pin the exact bytes of references and strings, feed in impossible counts,
 * and read arrays that cross cache blocks or run past the readable range. Writing and reading
 * share one Transfer template, so a round trip alone can't reveal a layout change; the literal
 * byte vectors can.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "Runtime/Objects/Graphics/BuiltinShaderSettings.h"
#include "Runtime/Objects/Graphics/GLTextureSettings.h"
#include "Runtime/Objects/Graphics/TextureParameters.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// Full text of the report, including its second line. The block test at the end matches on a
// fragment of such a report instead.
const char* const kCorrupted =
    "The file 'none' is corrupted! Remove it and launch orvex again!\n[Position out of bounds!]";

// One field of every shared type, with the alignment marks an owner puts
// after strings and byte-sized fields.
struct EveryType
{
    int8_t s8 = 0;
    uint8_t u8 = 0;
    bool flag = false;
    int16_t s16 = 0;
    uint16_t u16 = 0;
    int32_t s32 = 0;
    uint32_t u32 = 0;
    int64_t s64 = 0;
    uint64_t u64 = 0;
    float f = 0;
    double d = 0;
    EngineString name;
    ScratchString scratch;
    // Filled() leaves this unset, so the round trip also covers a zero-length string sitting
    // between filled fields.
    EngineString empty;
    dynamic_array<int32_t> ints;
    dynamic_array<PPtr<Object>> references;
    std::vector<uint8_t> bytes;
    std::vector<EngineString> names;
    // The comparator type is a plain function pointer, so the set must be given LessByID here. A
    // default-constructed set would hold a null pointer and call it as soon as two elements were
    // compared.
    std::set<PPtr<Object>, bool (*)(const PPtr<Object>&, const PPtr<Object>&)> referenceSet{&LessByID};
    std::map<int32_t, EngineString> map;
    std::pair<int16_t, float> pair{0, 0.0f};
    Hash128 hash;
    Vector2f v2;
    Vector3f v3;
    Vector4f v4;
    Quaternionf q;
    Matrix4x4f matrix;
    ColorRGBA color;
    ColorRGBA32 color32;
    AABB box;
    AnimationCurve curve;
    Gradient gradient;
    GLTextureSettings textureSettings;
    TextureParameters textureParameters;
    BuiltinShaderSettings shaderSettings;
    PlatformShaderSettings platformSettings;

    // Compares signed IDs, so -3 sorts before 7, and two references with equal IDs count as one
    // element. ExpectSame and the set tests depend on both properties.
    static bool LessByID(const PPtr<Object>& a, const PPtr<Object>& b)
    {
        return a.GetInstanceID() < b.GetInstanceID();
    }

    // The order of these calls is the byte layout, for writing and reading alike. A new field
    // needs a line here, a value in Filled() and a check in ExpectSame(); without the last two a
    // broken transfer would go unnoticed.
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        t.Transfer(s8, "s8");
        t.Transfer(u8, "u8");
        t.Transfer(flag, "flag");
        // Three one-byte fields precede this, so one byte of padding brings the position from 3 to
        // 4 before the 16-bit values.
        t.Align();
        t.Transfer(s16, "s16");
        t.Transfer(u16, "u16");
        t.Transfer(s32, "s32");
        t.Transfer(u32, "u32");
        t.Transfer(s64, "s64");
        t.Transfer(u64, "u64");
        t.Transfer(f, "f");
        t.Transfer(d, "d");
        t.Transfer(name, "name");
        t.Align();
        t.Transfer(scratch, "scratch");
        t.Align();
        t.Transfer(empty, "empty");
        t.Align();
        t.Transfer(ints, "ints");
        t.Transfer(references, "references");
        t.Transfer(bytes, "bytes");
        // The filled vector has five bytes after its count, which leaves the position off a
        // multiple of four until this call.
        t.Align();
        t.Transfer(names, "names");
        t.Transfer(referenceSet, "referenceSet");
        t.Transfer(map, "map");
        t.Transfer(pair, "pair");
        t.Transfer(hash, "hash");
        t.Transfer(v2, "v2");
        t.Transfer(v3, "v3");
        t.Transfer(v4, "v4");
        t.Transfer(q, "q");
        t.Transfer(matrix, "matrix");
        t.Transfer(color, "color");
        t.Transfer(color32, "color32");
        t.Transfer(box, "box");
        t.Transfer(curve, "curve");
        t.Transfer(gradient, "gradient");
        t.Transfer(textureSettings, "textureSettings");
        t.Transfer(textureParameters, "textureParameters");
        t.Transfer(shaderSettings, "shaderSettings");
        t.Transfer(platformSettings, "platformSettings");
        t.Align();
    }
};

// Picks values that expose typical mistakes: negatives for sign extension, numbers above the
// signed maximum for unsigned fields, and integers whose bytes differ so that a missing or partial
// swap changes them. ExpectSame repeats several of these values as literals, so change both
// together.
EveryType Filled()
{
    EveryType v;
    v.s8 = -5;
    // 200 is above 127 and would come back as -56 through a signed byte; 54321 below does the same
    // job for 16 bits.
    v.u8 = 200;
    v.flag = true;
    v.s16 = -1234;
    v.u16 = 54321;
    v.s32 = -123456789;
    v.u32 = 0xDEADBEEF;
    v.s64 = -1234567890123ll;
    v.u64 = 0x0123456789ABCDEFull;
    v.f = 3.25f;
    v.d = -2.5e100;
    v.name = "a name longer than any inline storage of a string";
    v.scratch = "tmp";
    v.ints.assign({1, -2, 3, 0x7FFFFFFF});
    v.references.assign({PPtr<Object>(12), PPtr<Object>(-40)});
    v.bytes = {1, 2, 3, 4, 5};
    // The empty middle element checks that a zero length inside an array doesn't shift the element
    // after it.
    v.names = {EngineString("x"), EngineString(""), EngineString("three")};
    // Assigning a list replaces the elements but keeps the comparator given in the member's
    // initializer.
    v.referenceSet = {PPtr<Object>(7), PPtr<Object>(-3)};
    v.map = {{3, EngineString("three")}, {-1, EngineString("minus one")}};
    v.pair = {-7, 0.5f};
    v.hash.u64[0] = 0x1122334455667788ull;
    v.hash.u64[1] = 0x99AABBCCDDEEFF00ull;
    v.v2 = Vector2f(1, 2);
    v.v3 = Vector3f(3, 4, 5);
    v.v4 = Vector4f(6, 7, 8, 9);
    v.q = Quaternionf(0.1f, 0.2f, 0.3f, 0.9f);
    for (int i = 0; i < 16; ++i)
        v.matrix.m_Data[i] = static_cast<float>(i) * 1.5f;
    v.color = ColorRGBA(0.25f, 0.5f, 0.75f, 1.0f);
    v.color32 = ColorRGBA32(1, 2, 3, 4);
    v.box = AABB(Vector3f(1, 1, 1), Vector3f(2, 3, 4));
    v.curve.AddKey(Keyframe(0.0f, 1.0f));
    v.curve.AddKey(Keyframe(2.0f, -1.0f));
    v.curve.SetPostInfinity(kWrapRepeat);
    v.curve.m_RotationOrder = 4;
    v.gradient.m_Keys[2] = ColorRGBA32(9, 8, 7, 6);
    // 40000 is above 32767, so it would turn negative if it passed through a signed 16-bit value.
    v.gradient.m_ColorTimes[1] = 40000;
    v.gradient.m_AlphaTimes[1] = 30000;
    v.gradient.m_NumColorKeys = 3;
    v.textureSettings.m_FilterMode = 2;
    v.textureSettings.m_Aniso = 4;
    v.textureSettings.m_MipBias = -0.5f;
    v.textureSettings.m_WrapMode = 1;
    v.textureParameters = {256, 128, 9, 4};
    v.shaderSettings.m_Mode = 1;
    v.shaderSettings.m_Shader = PPtr<Shader>(88);
    v.platformSettings.useScreenSpaceShadows = true;
    return v;
}

// Compares a with b where the type allows it and otherwise checks b against the literals from
// Filled(). The ASSERT lines guard the indexing that follows them; a failing one returns from this
// function only, and the calling test carries on.
void ExpectSame(EveryType& a, EveryType& b)
{
    EXPECT_EQ(a.s8, b.s8);
    EXPECT_EQ(a.u8, b.u8);
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.s16, b.s16);
    EXPECT_EQ(a.u16, b.u16);
    EXPECT_EQ(a.s32, b.s32);
    EXPECT_EQ(a.u32, b.u32);
    EXPECT_EQ(a.s64, b.s64);
    EXPECT_EQ(a.u64, b.u64);
    EXPECT_EQ(a.f, b.f);
    EXPECT_EQ(a.d, b.d);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.scratch, b.scratch);
    EXPECT_TRUE(b.empty.empty());
    EXPECT_EQ(std::vector<int32_t>(a.ints.begin(), a.ints.end()),
              std::vector<int32_t>(b.ints.begin(), b.ints.end()));
    ASSERT_EQ(b.references.size(), 2u);
    EXPECT_EQ(b.references[0].GetInstanceID(), 12);
    EXPECT_EQ(b.references[1].GetInstanceID(), -40);
    EXPECT_EQ(a.bytes, b.bytes);
    EXPECT_EQ(a.names, b.names);
    ASSERT_EQ(b.referenceSet.size(), 2u);
    // The elements were listed as 7, -3, so finding -3 first shows that the set was rebuilt
    // through its comparator and not in insertion order.
    EXPECT_EQ(b.referenceSet.begin()->GetInstanceID(), -3);
    EXPECT_EQ(a.map, b.map);
    EXPECT_EQ(a.pair, b.pair);
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_EQ(a.v2.x, b.v2.x);
    EXPECT_EQ(a.v2.y, b.v2.y);
    EXPECT_EQ(a.v3, b.v3);
    EXPECT_EQ(a.v4.w, b.v4.w);
    EXPECT_EQ(a.v4.x, b.v4.x);
    EXPECT_EQ(a.q.x, b.q.x);
    EXPECT_EQ(a.q.w, b.q.w);
    // A bytewise comparison is valid here because floats are expected to return with identical
    // bits, not merely close values.
    EXPECT_EQ(std::memcmp(a.matrix.m_Data, b.matrix.m_Data, sizeof(a.matrix.m_Data)), 0);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.color32, b.color32);
    EXPECT_EQ(a.box.m_Center, b.box.m_Center);
    EXPECT_EQ(a.box.m_Extent, b.box.m_Extent);
    ASSERT_EQ(b.curve.GetKeyCount(), 2);
    EXPECT_EQ(b.curve.GetKey(1).time, 2.0f);
    EXPECT_EQ(b.curve.GetKey(1).value, -1.0f);
    EXPECT_EQ(b.curve.GetPostInfinity(), kWrapRepeat);
    EXPECT_EQ(b.curve.m_RotationOrder, 4);
    EXPECT_EQ(std::memcmp(a.gradient.m_Keys, b.gradient.m_Keys, sizeof(a.gradient.m_Keys)), 0);
    EXPECT_EQ(b.gradient.m_ColorTimes[1], 40000);
    EXPECT_EQ(b.gradient.m_AlphaTimes[1], 30000);
    EXPECT_EQ(b.gradient.m_NumColorKeys, 3);
    EXPECT_EQ(b.textureSettings.m_FilterMode, 2);
    EXPECT_EQ(b.textureSettings.m_Aniso, 4);
    EXPECT_EQ(b.textureSettings.m_MipBias, -0.5f);
    EXPECT_EQ(b.textureSettings.m_WrapMode, 1);
    EXPECT_EQ(b.textureParameters.height, 128);
    EXPECT_EQ(b.textureParameters.textureFormat, 4);
    EXPECT_EQ(b.shaderSettings.m_Mode, 1);
    EXPECT_EQ(b.shaderSettings.m_Shader.GetInstanceID(), 88);
    EXPECT_TRUE(b.platformSettings.useScreenSpaceShadows);
}
} // namespace

TEST(StreamRead, EverySharedTypeRoundTrips)
{
    EveryType original = Filled();
    MemoryStream stream;
    stream.Write(original);
    // Follows from the Align() that ends EveryType::Transfer.
    EXPECT_EQ(stream.writer.GetFileLength() % 4, 0u);

    EveryType back;
    StreamRead transfer(0, kMemSerialization);
    // Read returns how many bytes it consumed. Matching the file length catches a reader that
    // skips or leaves bytes even when the fields happen to compare equal.
    EXPECT_EQ(stream.Read(back, transfer), stream.writer.GetFileLength());
    ExpectSame(original, back);
    EXPECT_EQ(back.ints.label(), kMemSerialization) << "an array without storage takes the transfer's label";
}

TEST(SwappedStreamRead, EverySharedTypeRoundTripsFromTheOtherByteOrder)
{
    EveryType original = Filled();
    // The native copy serves as a reference: the swapped stream must have the same length but
    // different bytes. Without the second check, a writer that forgot to swap would not be told
    // apart from a correct one.
    MemoryStream native;
    native.Write(original);

    MemoryStream swapped;
    OtherByteOrderWrite writer(swapped.writer);
    writer.Transfer(original, "Base");
    writer.Complete();
    ASSERT_EQ(swapped.writer.GetFileLength(), native.writer.GetFileLength());
    EXPECT_NE(swapped.Bytes(), native.Bytes());

    EveryType back;
    SwappedStreamRead transfer;
    EXPECT_EQ(swapped.Read(back, transfer), swapped.writer.GetFileLength());
    ExpectSame(original, back);
}

// Pins the 12-byte layout. -1234 is 0xFFFFFB2E, stored lowest byte first as 2E FB FF FF, followed
// by eight zero bytes. The expected bytes therefore assume a little-endian machine.
TEST(StreamRead, MemoryStreamReferenceIsTheInstanceIDAndEightZeroBytes)
{
    PPtr<Object> reference(-1234);
    MemoryStream stream;
    stream.Write(reference);
    std::vector<uint8_t> bytes = stream.Bytes();
    const std::vector<uint8_t> expected = {0x2E, 0xFB, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(bytes, expected);

    // Whatever the 8 path-ID bytes hold, a memory stream reads the ID back.
    for (size_t i = 4; i < 12; ++i)
        bytes[i] = 0xEE;
    stream.SetBytes(bytes);
    PPtr<Object> back;
    StreamRead transfer;
    EXPECT_EQ(stream.Read(back, transfer), 12u);
    EXPECT_EQ(back.GetInstanceID(), -1234);
}

TEST(StreamRead, FileRelativeReferencesGoThroughThePersistentManager)
{
    // No later line names this object; it takes part by being alive while the references are
    // written and read.
    FakePersistentManager manager;
    PPtr<Object> reference(3042);
    MemoryStream stream;
    stream.Write(reference, kTransferFileRelativeReferences);
    // Instance ID 3042 is written as file 3 in four bytes and object 42 in eight, which matches 3
    // * 1000 + 42.
    const std::vector<uint8_t> expected = {3, 0, 0, 0, 42, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(stream.Bytes(), expected);

    PPtr<Object> back;
    StreamRead native(kTransferFileRelativeReferences);
    stream.Read(back, native);
    EXPECT_EQ(back.GetInstanceID(), 3042);

    // The same layout with the highest byte first: file 2, then object 7, which must map back to
    // 2007. These bytes are written by hand, so the check doesn't depend on a swapping writer.
    stream.SetBytes({0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 7});
    SwappedStreamRead swapped(kTransferFileRelativeReferences | kTransferOtherByteOrder);
    stream.Read(back, swapped);
    EXPECT_EQ(back.GetInstanceID(), 2007);
}

// Four zero bytes are the count; no terminator or padding follows.
TEST(StreamRead, EmptyStringIsItsLengthOnly)
{
    EngineString empty;
    MemoryStream stream;
    stream.Write(empty);
    EXPECT_EQ(stream.Bytes(), std::vector<uint8_t>(4, 0));
}

// A count larger than the data left is not used to size anything: the file
// is reported as corrupted once and the container reads as empty.
TEST(StreamRead, CountBeyondTheDataLeftIsRejected)
{
    // Read natively, this count is 0x7FFFFFFF with four bytes left, the largest positive value.
    // The next vector holds -1, so a check that compared signed numbers against the bytes left
    // without rejecting negatives would let it through.
    const std::vector<uint8_t> huge = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4};
    const std::vector<uint8_t> negative = {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4};
    const std::vector<uint8_t> tooManyReferences = {2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (const std::vector<uint8_t>* bytes : {&huge, &negative})
    {
        MemoryStream stream;
        stream.SetBytes(*bytes);
        LogCapture capture;
        // One report for each of the four reads below. The capture lives inside the loop, so each
        // input is counted separately.
        capture.Expect(kCorrupted, 4);
        dynamic_array<int32_t> ints;
        StreamRead a;
        stream.Read(ints, a);
        EXPECT_TRUE(ints.empty());
        // Text and vector start with contents, which shows that a rejected count clears the target
        // rather than leaving old data in place.
        EngineString text("kept?");
        StreamRead b;
        stream.Read(text, b);
        EXPECT_TRUE(text.empty());
        std::vector<uint8_t> vector(3);
        StreamRead c;
        stream.Read(vector, c);
        EXPECT_TRUE(vector.empty());
        std::map<int32_t, int32_t> map;
        // With bytes swapped, FF FF FF 7F becomes 0xFFFFFF7F, which is -129, so the map sees a
        // negative count for both inputs.
        SwappedStreamRead d;
        stream.Read(map, d);
        EXPECT_TRUE(map.empty());
    }
    MemoryStream stream;
    // A small count can be impossible too: 2 is below the 12 bytes left, but two references need
    // 24. The check has to use the element size, not just compare the count with the bytes.
    stream.SetBytes(tooManyReferences);
    LogCapture capture;
    capture.Expect(kCorrupted, 1);
    std::set<PPtr<Object>, bool (*)(const PPtr<Object>&, const PPtr<Object>&)> set(&EveryType::LessByID);
    StreamRead transfer;
    stream.Read(set, transfer);
    EXPECT_TRUE(set.empty()) << "two 12-byte references do not fit in 12 bytes";
}

TEST(StreamRead, VectorEndsWithCapacityEqualToTheCount)
{
    std::vector<int32_t> three = {1, 2, 3};
    MemoryStream stream;
    stream.Write(three);
    // Starts larger than the data on purpose. A plain resize from 10 to 3 would keep room for at
    // least 10 elements, so the read has to give the old storage up to reach a capacity of 3.
    std::vector<int32_t> back(10, 9);
    StreamRead transfer;
    stream.Read(back, transfer);
    EXPECT_EQ(back, three);
    EXPECT_EQ(back.capacity(), 3u);
}

TEST(StreamRead, RepeatedSetElementsCollapse)
{
    std::vector<PPtr<Object>> repeated = {PPtr<Object>(5), PPtr<Object>(5), PPtr<Object>(2)};
    MemoryStream stream;
    // Written as a vector and read as a set, which works because both are a count followed by the
    // elements. The count says 3 while the set ends with 2 elements, 2 and 5.
    stream.Write(repeated);
    std::set<PPtr<Object>, bool (*)(const PPtr<Object>&, const PPtr<Object>&)> set(&EveryType::LessByID);
    // Must be gone after the read, since reading replaces the contents instead of merging into
    // them.
    set.insert(PPtr<Object>(99));
    StreamRead transfer;
    stream.Read(set, transfer);
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set.begin()->GetInstanceID(), 2);
    EXPECT_EQ(set.rbegin()->GetInstanceID(), 5);
}

namespace
{
// Arrays and strings long enough to cross several 256-byte blocks, starting
// at odd offsets: the other byte order reads them value by value.
struct LongRuns
{
    uint8_t lead = 0;
    EngineString text;
    std::vector<uint16_t> halves;
    dynamic_array<uint32_t> words;
    std::vector<double> doubles;
    dynamic_array<bool> flags;

    // The single lead byte puts the text's count at offset 1 and its characters at offset 5. Words
    // and doubles need no Align() after them because their sizes are multiples of four.
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        t.Transfer(lead, "lead");
        t.Transfer(text, "text");
        t.Align();
        t.Transfer(halves, "halves");
        t.Align();
        t.Transfer(words, "words");
        t.Transfer(doubles, "doubles");
        t.Transfer(flags, "flags");
        t.Align();
    }
};
} // namespace

TEST(SwappedStreamRead, LongArraysAndStringsAcrossBlocks)
{
    LongRuns original;
    original.lead = 7;
    for (int i = 0; i < 701; ++i)
        original.text.push_back(static_cast<char>('a' + i % 26));
    for (int i = 0; i < 301; ++i)
        original.halves.push_back(static_cast<uint16_t>(i * 257 + 3));
    for (int i = 0; i < 200; ++i)
        original.words.push_back(static_cast<uint32_t>(i) * 0x01020304u);
    for (int i = 0; i < 67; ++i)
        original.doubles.push_back(i * 1.25 - 3.0);
    for (int i = 0; i < 259; ++i)
        original.flags.push_back(i % 3 == 0);

    MemoryStream swapped;
    OtherByteOrderWrite writer(swapped.writer);
    writer.Transfer(original, "Base");
    writer.Complete();
    ASSERT_GT(swapped.writer.GetFileLength(), 8u * 256u);

    LongRuns back;
    SwappedStreamRead transfer;
    EXPECT_EQ(swapped.Read(back, transfer), swapped.writer.GetFileLength());
    EXPECT_EQ(back.lead, 7);
    EXPECT_EQ(back.text, original.text);
    EXPECT_EQ(back.halves, original.halves);
    EXPECT_EQ(std::vector<uint32_t>(back.words.begin(), back.words.end()),
              std::vector<uint32_t>(original.words.begin(), original.words.end()));
    EXPECT_EQ(back.doubles, original.doubles);
    EXPECT_EQ(std::vector<bool>(back.flags.begin(), back.flags.end()),
              std::vector<bool>(original.flags.begin(), original.flags.end()));

    // A range that ends 2 bytes into the block after the one holding word 53:
    // the word that crosses into that block fails the range check, reads as
    // zeros with one corruption report, and so does every word after it.
    LongRuns cut;
    SwappedStreamRead shortTransfer;
    MemoryCacherReadBlocks reader(swapped.writer.GetCacheBlocks(),
                                  static_cast<int32_t>(swapped.writer.GetFileLength()), 256);
    // lead 1, text 4 + 701 aligned to 708, halves 4 + 602 aligned to 1316, the count 4.
    const uint64_t wordsAt = 1320;
    // 1320 + 216 is 1536, or six whole blocks, so words 0 to 53 end exactly at a block boundary.
    // This guards the arithmetic if the lengths above are changed.
    ASSERT_EQ((wordsAt + 4 * 54) % 256, 0u);
    LogCapture capture;
    // Six of the words requested below fail, yet one report is expected for all of them.
    capture.Expect("is corrupted", 1);
    // The range ends at 1538, so word 54, at 1536 to 1540, has two of its four bytes inside it.
    shortTransfer.GetCachedReader().InitRead(reader, 0, wordsAt + 4 * 54 + 2);
    // The words' count is more than the range holds, so it is read here
    // without the plausibility check and the words are read directly.
    shortTransfer.Transfer(cut.lead, "lead");
    shortTransfer.Transfer(cut.text, "text");
    shortTransfer.Align();
    shortTransfer.Transfer(cut.halves, "halves");
    shortTransfer.Align();
    int32_t count = 0;
    shortTransfer.TransferBasicData(count);
    ASSERT_EQ(count, 200);
    // The filler differs from zero, so zeros at the end prove that the reader wrote them. Sixty
    // words means 54 readable ones and six beyond the range.
    std::vector<uint32_t> words(60, 0xAAAAAAAAu);
    shortTransfer.ReadBasicDataArray(words.data(), words.size());
    for (size_t i = 0; i < words.size(); ++i)
        EXPECT_EQ(words[i], i < 54 ? original.words[i] : 0u) << i;
    // The halves end at offset 1314, well inside the shortened range, and must be unaffected by
    // it.
    EXPECT_EQ(cut.halves, original.halves);
}
