/*
 * Checks the defaults of a muscle clip, its stored byte layout, its reading in several ways and
 * the repairs made to bad data on read. Most tests write a clip to bytes with WriteBlob and read
 * it back with ReadBlob, or with ConvertingReadBlob and a type tree that describes the stored
 * layout. Some change the bytes or the tree in between. A clip written by a separate Python script
 * serves as a reference that does not depend on the C++ writer. Clips and what they point at live
 * in a ChainedAllocator, which must outlive them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Animation/Kinetra/Clip/ClipMuscle.h"
#include "Runtime/Foundation/Hashing/CRC32.h"
#include "Runtime/Animation/Kinetra/tests/KinetraBuilders.h"
#include "Runtime/Animation/Kinetra/tests/KinetraClipBuilder.h"
#include "Testing/LogCapture.h"

using namespace kinetra;
using kinetra_testing::ClipBuilder;
using kinetra_testing::StreamedFrame;
using kinetra_testing::StreamedKey;

namespace
{
// Stream offsets of the default muscle clip.
constexpr size_t kClipOffset = 1172;
// Here lies the entry count, with the entries from four bytes further on. The array comes after
// the clip store, so this offset holds only while the store is empty.
constexpr size_t kIndexArrayOffset = 1232;
// The position of the goal count, a word ahead of the goals themselves.
constexpr size_t kGoalArrayOffset = 80;

// Copied byte by byte since the offset need not suit a uint32_t pointer. The value is read in the
// byte order of the machine.
uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Returns what the script prints, or nothing if it cannot be started or fails. Callers have to
// check the size, as no error is reported here.
std::vector<uint8_t> RunClipWriter(const char* byteOrder)
{
    const std::string command =
        std::string("python3 ") + ORVEX_SOURCE_DIR + "/Testing/write_muscle_clip.py " + byteOrder;
    std::vector<uint8_t> bytes;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return bytes;
    uint8_t chunk[4096];
    size_t got;
    // Reads to the end of the output before the pipe is closed, so that the script can finish
    // writing and its exit status is meaningful.
    while ((got = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    // A script that fails halfway may have printed part of a clip, so its output is thrown away.
    if (pclose(pipe) != 0)
        bytes.clear();
    return bytes;
}

// The ID of a binding is the CRC32 of its name, taken without the terminating zero.
uint32_t NameID(const char* name)
{
    return CRC32End(CRC32Update(CRC32Begin(), name, std::strlen(name)));
}

// The key stream is an array of integer words in which some hold floats, so the bits are copied
// and not converted.
float StreamFloat(const Clip& clip, uint32_t word)
{
    float value;
    std::memcpy(&value, &clip.m_StreamedClip.data[word], 4);
    return value;
}
} // namespace

TEST(KinetraMuscleClip, AFreshClipHasTheDefaults)
{
    const ClipMuscleConstant clip;
    EXPECT_EQ(clip.m_StopTime - clip.m_StartTime, 1.0f);
    EXPECT_FALSE(clip.m_LoopTime);
    EXPECT_TRUE(clip.m_Clip.IsNull());
    // In the order in which the flags are stored, so that number 7, m_KeepOriginalPositionY, is
    // also the eighth flag byte in the written clip.
    const bool flags[] = {clip.m_Mirror,
                          clip.m_LoopTime,
                          clip.m_LoopBlend,
                          clip.m_LoopBlendOrientation,
                          clip.m_LoopBlendPositionY,
                          clip.m_LoopBlendPositionXZ,
                          clip.m_KeepOriginalOrientation,
                          clip.m_KeepOriginalPositionY,
                          clip.m_KeepOriginalPositionXZ,
                          clip.m_HeightFromFeet};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(flags[i], i == 7) << "flag " << i;
    // -1 means that no curve animates the row. It cannot be 0, which is a valid curve.
    for (int32_t index : clip.m_IndexArray)
        EXPECT_EQ(index, -1);
    EXPECT_EQ(clip.m_StartX.q.w, 1.0f);
    EXPECT_EQ(clip.m_StartX.s.x, 1.0f);
}

// Pins the sizes and offsets of the stored format, using a clip whose store pointer is null.
TEST(KinetraMuscleClip, WritingANullClipWritesAnEmptyStoreAndBinding)
{
    memory::ChainedAllocator blob;
    HumanPose pose;
    EXPECT_EQ(kinetra_testing::WriteBlob(pose, &blob).size(), 1012u);

    ClipMuscleConstant clip;
    // Writing changes the clip: it gets an empty store and an empty binding from the allocator, as
    // the checks below show.
    const std::vector<uint8_t> bytes = kinetra_testing::WriteBlob(clip, &blob);
    // The ten flags start at 1864 and end at 1874; two bytes of padding bring the size to a
    // multiple of four, 1876.
    ASSERT_EQ(bytes.size(), 1876u);
    ASSERT_NE(clip.m_Clip.Get(), nullptr);
    ASSERT_NE(clip.m_Clip->m_Binding.Get(), nullptr);
    EXPECT_EQ(clip.m_Clip->m_Binding->m_Count, 0u);
    EXPECT_EQ(CountClipCurves(clip), 0u);
    // Streamed words and count, the dense header and samples, the constants
    // and the binding: nine zero words.
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(WordAt(bytes, kClipOffset + 4 * i), 0u) << "word " << i;
    // One entry for each of the 155 rows, the first of which is -1, written as all ones.
    EXPECT_EQ(WordAt(bytes, kIndexArrayOffset), 155u);
    EXPECT_EQ(WordAt(bytes, kIndexArrayOffset + 4), 0xFFFFFFFFu);
    EXPECT_EQ(WordAt(bytes, kGoalArrayOffset), 4u);
    // The ten flags, then the one align: only the eighth is set.
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(bytes[1864 + i], i == 7 ? 1 : 0);
    EXPECT_EQ(bytes[1874], 0);
    EXPECT_EQ(bytes[1875], 0);

    // A read of the stream gives a store and a binding as well.
    ClipMuscleConstant read;
    EXPECT_TRUE(kinetra_testing::ReadBlob<StreamRead>(bytes, read, &blob));
    ASSERT_NE(read.m_Clip.Get(), nullptr);
    EXPECT_NE(read.m_Clip->m_Binding.Get(), nullptr);
    // Writing the clip that was read must give the same bytes, which covers the fields that have
    // no check of their own.
    EXPECT_EQ(kinetra_testing::WriteBlob(read, &blob), bytes);
}

// Clips stored as version 1 have looping switched on by the loop blend flag, while from version 2
// the stored loop flag counts.
TEST(KinetraMuscleClip, VersionOneLoopBlendingMeansLooping)
{
    struct Case
    {
        uint16_t version;
        bool loopTime;
    };
    for (const Case& c : {Case{1, true}, Case{2, false}})
    {
        SCOPED_TRACE(c.version);
        memory::ChainedAllocator blob;
        ClipMuscleConstant stored;
        stored.m_LoopBlend = true;
        stored.m_LoopTime = false;
        TypeTree tree;
        kinetra_testing::DescribeBlob(stored, tree);
        ASSERT_EQ(tree.GetNode(0).m_Version, 2);
        // The bytes are the same in both cases. Only the version in the type tree tells the
        // converting read how to treat them.
        tree.GetNode(0).m_Version = c.version;
        const std::vector<uint8_t> bytes = kinetra_testing::WriteBlob(stored, &blob);
        ClipMuscleConstant read;
        EXPECT_TRUE(kinetra_testing::ConvertingReadBlob(bytes, tree, read, &blob));
        EXPECT_TRUE(read.m_LoopBlend);
        EXPECT_EQ(read.m_LoopTime, c.loopTime);
    }
}

// Reads one reference clip directly, with swapped bytes and through the type tree, and expects the
// same clip from all of them.
TEST(KinetraMuscleClip, TheIndependentlyWrittenClipReadsBackInEveryKind)
{
    const std::vector<uint8_t> little = RunClipWriter("little");
    const std::vector<uint8_t> big = RunClipWriter("big");
    // Also catches a script that could not run, since that leaves no bytes.
    ASSERT_EQ(little.size(), 2132u);
    ASSERT_EQ(big.size(), little.size());

    memory::ChainedAllocator blob;
    ClipMuscleConstant clip;
    ASSERT_TRUE(kinetra_testing::ReadBlob<StreamRead>(little, clip, &blob));
    EXPECT_EQ(clip.m_DeltaPose.m_RootX.t.z, 3.0f);
    EXPECT_EQ(clip.m_DeltaPose.m_GoalArray[3].m_WeightT, 0.75f);
    EXPECT_EQ(clip.m_DeltaPose.m_GoalArray[2].m_HintT.z, 2.0f);
    EXPECT_EQ(clip.m_DeltaPose.m_RightHandPose.m_DoFArray[19], -0.95f);
    EXPECT_EQ(clip.m_DeltaPose.m_DoFArray[51], 0.51f);
    EXPECT_EQ(clip.m_DeltaPose.m_TDoFArray[6].x, 6.0f);
    EXPECT_EQ(clip.m_StartX.t.z, 1.0f);
    EXPECT_EQ(clip.m_AverageSpeed.z, 1.5f);
    EXPECT_EQ(clip.m_StopTime, 2.0f);
    EXPECT_EQ(clip.m_AverageAngularSpeed, 0.4f);
    ASSERT_NE(clip.m_Clip.Get(), nullptr);
    const Clip& store = *clip.m_Clip;
    EXPECT_EQ(store.m_StreamedClip.curveCount, 2u);
    ASSERT_EQ(store.m_StreamedClip.dataSize, 26u);
    // A frame is its time, its key count and five words per key: the curve and four coefficients.
    // The first frame has two keys and takes 2 + 2 * 5 = 12 words, so the second starts at word
    // 12. Its first key starts at word 14 and ends with c3 at word 18.
    EXPECT_EQ(StreamFloat(store, 12), 0.5f); // the second frame's time
    EXPECT_EQ(StreamFloat(store, 18), 0.5f); // its key's c3
    EXPECT_EQ(store.m_DenseClip.m_FrameCount, 3);
    EXPECT_EQ(store.m_DenseClip.m_SampleRate, 30.0f);
    ASSERT_EQ(store.m_DenseClip.m_SampleArraySize, 6u);
    EXPECT_EQ(store.m_DenseClip.m_SampleArray[5], 12.0f);
    ASSERT_EQ(store.m_ConstantClip.dataSize, 2u);
    EXPECT_EQ(store.m_ConstantClip.data[1], 8.0f);
    ASSERT_EQ(store.m_Binding->m_Count, 3u);
    EXPECT_EQ(store.m_Binding->m_ValueArray[0].m_ID, NameID("MotionT.x"));
    EXPECT_EQ(store.m_Binding->m_ValueArray[1].m_ID, NameID("Hips/Spine"));
    EXPECT_EQ(store.m_Binding->m_ValueArray[2].m_Index, 2u);
    EXPECT_EQ(clip.m_IndexArray[42], 2);
    EXPECT_EQ(clip.m_IndexArray[154], 5);
    EXPECT_EQ(clip.m_IndexArray[100], -1);
    // One delta per curve: two streamed, two dense (six samples over three frames) and two
    // constant. That is why 5 is the highest index in use above.
    ASSERT_EQ(clip.m_ValueArrayDeltaCount, 6u);
    EXPECT_EQ(clip.m_ValueArrayDelta[5].m_Stop, 5.5f);
    ASSERT_EQ(clip.m_ValueArrayReferencePoseCount, 6u);
    EXPECT_EQ(clip.m_ValueArrayReferencePose[4], 8.0f);
    EXPECT_TRUE(clip.m_LoopTime && clip.m_LoopBlend && clip.m_LoopBlendPositionY && clip.m_HeightFromFeet);
    EXPECT_FALSE(clip.m_Mirror || clip.m_KeepOriginalPositionXZ);
    // Any field that was read wrongly or lost shows up as a differing byte, including those not
    // checked above.
    EXPECT_EQ(kinetra_testing::WriteBlob(clip, &blob), little);

    // The other byte order and the converting read give the same clip, bit for bit.
    ClipMuscleConstant swapped;
    ASSERT_TRUE(kinetra_testing::ReadBlob<SwappedStreamRead>(big, swapped, &blob));
    // Writing uses the machine's byte order again, so the clip read from swapped bytes must match
    // the little-endian file and not the big-endian one.
    EXPECT_EQ(kinetra_testing::WriteBlob(swapped, &blob), little);
    TypeTree tree;
    kinetra_testing::DescribeBlob(clip, tree);
    // One tree serves both byte orders, as it describes the layout and not the order of the bytes.
    for (bool otherOrder : {false, true})
    {
        ClipMuscleConstant converted;
        ASSERT_TRUE(kinetra_testing::ConvertingReadBlob(otherOrder ? big : little, tree, converted, &blob,
                                                        otherOrder));
        EXPECT_EQ(kinetra_testing::WriteBlob(converted, &blob), little) << otherOrder;
    }
}

// Each case builds a clip with one kind of bad data, writes it and reads it back. The read must
// log a message and remove the bad part while the rest of the clip stays.
TEST(KinetraMuscleClip, StoresThatTheSamplersCannotTrustAreDroppedOnRead)
{
    using Builder = std::function<void(ClipBuilder&)>;
    using Check = std::function<void(const ClipMuscleConstant&)>;
    struct Case
    {
        const char* name;
        Builder build;
        const char* message;
        Check check;
    };
    // The key data goes but the curve count stays 2, so the number of curves in the store does not
    // change. The dense curves, which are intact, keep their frame.
    auto streamDropped = [](const ClipMuscleConstant& clip)
    {
        EXPECT_EQ(clip.m_Clip->m_StreamedClip.dataSize, 0u);
        EXPECT_EQ(clip.m_Clip->m_StreamedClip.curveCount, 2u);
        EXPECT_EQ(clip.m_Clip->m_DenseClip.m_FrameCount, 1);
    };
    // The reverse case: the samples go, the dense curve count stays, and the stream keeps its
    // seven words.
    auto denseDropped = [](const ClipMuscleConstant& clip)
    {
        EXPECT_EQ(clip.m_Clip->m_DenseClip.m_FrameCount, 0);
        EXPECT_EQ(clip.m_Clip->m_DenseClip.m_SampleArraySize, 0u);
        EXPECT_EQ(clip.m_Clip->m_DenseClip.m_CurveCount, 2u);
        EXPECT_EQ(clip.m_Clip->m_StreamedClip.dataSize, 7u);
    };
    // One frame with one key, for curve 1: two words of header and five for the key.
    const std::vector<StreamedFrame> good = {{0.0f, {StreamedKey{1, 0, 0, 0, 1}}}};
    const std::vector<Case> cases = {
        {"a frame leaving the data",
         [&](ClipBuilder& b)
         {
             // Two keys would need 12 words, but the stream has 7.
             std::vector<uint32_t> words = kinetra_testing::EncodeStreamedFrames(good);
             words[1] = 2; // two keys, one stored
             b.StreamWords(2, words).Dense(2, 1, 30, 0, {1, 2});
         },
         "key-frame stream", streamDropped},
        {"a curve outside the stream",
         [&](ClipBuilder& b) {
             // With two curves, 0 and 1 are valid, so 2 is the first one outside.
             b.Streamed(2, {{0.0f, {StreamedKey{2, 0, 0, 0, 1}}}}).Dense(2, 1, 30, 0, {1, 2});
         },
         "key-frame stream", streamDropped},
        {"a negative curve",
         [&](ClipBuilder& b) {
             b.Streamed(2, {{0.0f, {StreamedKey{-1, 0, 0, 0, 1}}}}).Dense(2, 1, 30, 0, {1, 2});
         },
         "key-frame stream", streamDropped},
        {"time going back",
         [&](ClipBuilder& b)
         {
             b.Streamed(2, {{1.0f, {StreamedKey{0, 0, 0, 0, 1}}}, {0.5f, {StreamedKey{1, 0, 0, 0, 1}}}})
                 .Dense(2, 1, 30, 0, {1, 2});
         },
         "key-frame stream", streamDropped},
        {"a partial frame at the end",
         [&](ClipBuilder& b)
         {
             std::vector<uint32_t> words = kinetra_testing::EncodeStreamedFrames(good);
             // A single word is too short for a frame, which needs at least a time and a key
             // count.
             words.push_back(0);
             b.StreamWords(2, words).Dense(2, 1, 30, 0, {1, 2});
         },
         "key-frame stream", streamDropped},
        {"dense curves without frames", [&](ClipBuilder& b) { b.Streamed(2, good).Dense(2, 0, 30, 0, {}); },
         "sampled curves", denseDropped},
        {"fewer samples than frames x curves",
         [&](ClipBuilder& b) {
             // Three frames of two curves need six samples, one more than given.
             b.Streamed(2, good).Dense(2, 3, 30, 0, {1, 2, 3, 4, 5});
         },
         "sampled curves", denseDropped},
        {"an index past the curves",
         [&](ClipBuilder& b) {
             // Two constants make the curves 0 and 1. Index 1 is kept, 2 is just past the end, and
             // -7 is negative without being the usual mark for no curve; both become -1.
             b.Constants({1, 2}).Index(3, 1).Index(4, 2).Index(5, -7);
         },
         "left unanimated",
         [](const ClipMuscleConstant& clip)
         {
             EXPECT_EQ(clip.m_IndexArray[3], 1);
             EXPECT_EQ(clip.m_IndexArray[4], -1);
             EXPECT_EQ(clip.m_IndexArray[5], -1);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        memory::ChainedAllocator blob;
        ClipBuilder builder;
        c.build(builder);
        ClipMuscleConstant* built = builder.Build(blob);
        const std::vector<uint8_t> bytes = kinetra_testing::WriteBlob(*built, &blob);
        TypeTree tree;
        kinetra_testing::DescribeBlob(*built, tree);
        // The same bytes go through the direct and the converting read, and both have to make the
        // same repairs.
        for (int kind = 0; kind < 2; ++kind)
        {
            ClipMuscleConstant read;
            LogCapture log;
            // The index case has two bad entries and logs one message for each; the other cases
            // log one in all.
            log.Expect(c.message, c.message == std::string("left unanimated") ? 2 : 1);
            if (kind == 0)
                kinetra_testing::ReadBlob<StreamRead>(bytes, read, &blob);
            else
                kinetra_testing::ConvertingReadBlob(bytes, tree, read, &blob);
            ASSERT_NE(read.m_Clip.Get(), nullptr);
            c.check(read);
        }
    }
}

TEST(KinetraMuscleClip, StoredIndicesPastTheCapacityAreSteppedOver)
{
    memory::ChainedAllocator blob;
    ClipMuscleConstant clip;
    // This flag is stored after the index array and is off by default, so finding it set later
    // shows that the read was still in the right place.
    clip.m_HeightFromFeet = true;
    std::vector<uint8_t> bytes = kinetra_testing::WriteBlob(clip, &blob);
    // 157 stored entries: the two past the capacity are 7s.
    const uint32_t count = 157;
    std::memcpy(bytes.data() + kIndexArrayOffset, &count, 4);
    const int32_t seven[2] = {7, 7};
    // The array starts at 1232 with a four-byte count, so its 155 entries end at 1232 + 4 + 620 =
    // 1856.
    const size_t end = kIndexArrayOffset + 4 + 155 * 4;
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(end), reinterpret_cast<const uint8_t*>(seven),
                 reinterpret_cast<const uint8_t*>(seven) + 8);
    ClipMuscleConstant read;
    EXPECT_TRUE(kinetra_testing::ReadBlob<StreamRead>(bytes, read, &blob));
    // None of the entries may be 7: the two surplus values must not reach the array.
    for (int32_t index : read.m_IndexArray)
        EXPECT_EQ(index, -1);
    // If the read stopped after 155 entries, the first surplus 7 would be taken for this count.
    // The value 0 shows that the surplus was stepped over.
    EXPECT_EQ(read.m_ValueArrayDeltaCount, 0u);
    EXPECT_TRUE(read.m_HeightFromFeet);
    EXPECT_TRUE(read.m_KeepOriginalPositionY);
}
