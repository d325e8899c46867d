/*
 * Checks animation clips as objects that are queried, stored, loaded and watched by others. Most
 * tests fill a clip, write it to bytes and read those bytes into a second clip, then compare
 * fields or write again and compare bytes. Loading goes three ways: a plain stream read, a
 * byte-swapped read, and a converting read that matches stored fields through a type tree, which
 * is also how older layouts are fed in. The remaining tests cover event sweeps, damaged counts and
 * sizes, and the messages a clip sends to its users, which land in one shared log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Kinetra/Clip/HumanCurveNames.h"
#include "Runtime/Animation/Kinetra/Names/KnownNames.h"
#include "Runtime/Animation/tests/ClipTestSupport.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/CacheCursorWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Runtime/Animation/Kinetra/tests/KinetraClipBuilder.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/ObjectTransferBytes.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

#include <unistd.h>

namespace
{
// The caller owns the result. Pass it to Keep, or destroy it in the test, as the deletion test
// does.
AnimationClip* NewClip(const char* name = "clip")
{
    AnimationClip* clip = static_cast<AnimationClip*>(
        ProduceObject(AnimationClip::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    clip->SetName(name);
    return clip;
}

RecordingMotionUser* NewUser(const char* name)
{
    RecordingMotionUser* user = static_cast<RecordingMotionUser*>(
        ProduceObject(RecordingMotionUser::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    user->SetName(name);
    return user;
}

// Each key is the identity rotation and leaves its slopes at their defaults, so curves from here
// differ only in path and key times.
QuaternionCurve RotationCurve(const char* path, std::initializer_list<float> times)
{
    QuaternionCurve curve;
    curve.path = path;
    for (float time : times)
    {
        KeyframeQuaternion key;
        key.time = time;
        key.value = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
        curve.curve.GetKeys().push_back(key);
    }
    return curve;
}

// Writes the clip as one stream with the given transfer flags. Writing has to be completed before
// the length and the blocks are read back.
std::vector<uint8_t> WriteWithFlags(AnimationClip& clip, uint32_t flags)
{
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    StreamWrite write(flags);
    write.GetCachedWriter().InitWrite(memory);
    clip.TransferWrite(write);
    write.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(static_cast<size_t>(memory.GetFileLength()));
    // The memory writer stores its data in blocks of 256 bytes, so a byte is found by block and
    // offset: byte 300 is in block 1 at offset 44.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = memory.GetCacheBlocks()[i / 256][i % 256];
    return bytes;
}

class AnimationClipTest : public testing::Test
{
protected:
    // The log is shared by all tests, so it is cleared before a test. TearDown clears it again
    // after destroying the kept objects, because destroying a clip that still has users adds
    // messages.
    void SetUp() override { MotionUserLog().clear(); }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroyAndFreeObject(object);
        MotionUserLog().clear();
    }
    // Hands an object over to TearDown, which destroys it at the end. An object that the test
    // destroys itself must not be kept, or it would be destroyed twice.
    template <class T> T* Keep(T* object)
    {
        m_Objects.push_back(object);
        return object;
    }
    std::vector<Object*> m_Objects;
};
} // namespace

TEST_F(AnimationClipTest, SweepsFireTheEventsTheyCrossInSweepOrder)
{
    AnimationClip* clip = Keep(NewClip());
    for (float time : {0.0f, 0.5f, 1.0f})
    {
        AnimationEvent event;
        event.time = time;
        clip->m_Events.push_back(event);
    }
    const struct
    {
        bool reverse;
        float from, to;
        // Indices into m_Events in firing order. The events lie at 0, 0.5 and 1, so the sweep from
        // 0.8 to 0.2 first reaches event 2 at the end of the clip and then event 0 at its start.
        std::vector<int32_t> fired;
    } kCases[] = {
        {false, 0.0f, 1.0f, {1, 2}}, // the start does not fire, the end does
        {false, 0.8f, 0.2f, {2, 0}}, // wrapped past the end
        {true, 1.0f, 0.0f, {1, 0}},  // backwards
        {true, 0.2f, 0.8f, {0, 2}},  // wrapped past the start
        {false, 0.5f, 0.5f, {}},     // no sweep
        {false, 0.25f, 0.75f, {1}},  // stops at the first event past the end
        {false, 0.5f, 0.0f, {2}},    // wrapped: exactly at the end does not fire
    };
    dynamic_array<int32_t> fired(kMemTempAlloc);
    for (const auto& sweep : kCases)
    {
        // One array serves all cases, so every call must replace what the call before left in it;
        // otherwise the indices of earlier sweeps would pile up and the comparison would fail.
        clip->CollectSweptEvents(sweep.reverse, sweep.from, sweep.to, fired);
        EXPECT_EQ(std::vector<int32_t>(fired.begin(), fired.end()), sweep.fired)
            << sweep.reverse << " " << sweep.from << " -> " << sweep.to;
    }
}

TEST_F(AnimationClipTest, QueriesWithoutAndWithAMuscleClip)
{
    AnimationClip* clip = Keep(NewClip());
    EXPECT_EQ(clip->GetLength(), 0.0f);
    EXPECT_FALSE(clip->IsLooping());
    EXPECT_EQ(clip->GetMuscleClipConstant(), nullptr);
    EXPECT_EQ(clip->GetAnimationClips().size(), 1u);
    EXPECT_EQ(clip->GetAnimationClips()[0].GetInstanceID(), clip->GetInstanceID());

    // Writing a clip without muscle clip makes a default one.
    WriteObjectTransfer(*clip);
    ASSERT_NE(clip->GetMuscleClip(), nullptr);
    // The length was 0 while there was no muscle clip; the default one, made by the write, brings
    // a length of 1.
    EXPECT_EQ(clip->GetLength(), 1.0f);
    EXPECT_EQ(clip->GetMuscleClipConstant(), nullptr) << "a recorded size of 0 counts as no runtime data";
    // Any recorded size other than 0 makes the muscle clip count as runtime data; 1 is enough, and
    // the value is not compared with the real size here.
    clip->SetMuscleClipSize(1);
    EXPECT_EQ(clip->GetMuscleClipConstant(), clip->GetMuscleClip());

    clip->GetMuscleClip()->m_AverageSpeed = kinetra::float4{3.0f, 4.0f, 0.0f, 0.0f};
    clip->GetMuscleClip()->m_AverageAngularSpeed = 2.0f;
    // The average speed (3, 4) has length 5, and 5 times the angular speed of 2 gives the expected
    // 10.
    EXPECT_FLOAT_EQ(clip->GetApparentSpeed(), 10.0f);
}

TEST_F(AnimationClipTest, AnimatorCurvesOnMusclesMakeAHumanMotion)
{
    AnimationClip* clip = Keep(NewClip());
    FloatCurve root;
    root.classID = 95;
    root.attribute = "RootT.x";
    clip->m_FloatCurves.push_back(root);
    // A root motion curve on class 95 alone is not enough; a muscle name is needed as well.
    EXPECT_FALSE(clip->IsHumanMotion());
    FloatCurve muscle = root;
    muscle.attribute = kinetra::GetHumanCurveName(20);
    muscle.classID = 114;
    clip->m_FloatCurves.push_back(muscle);
    EXPECT_FALSE(clip->IsHumanMotion()) << "only curves on the Animator count";
    // Edits the copy inside the clip. Changing the local muscle curve after push_back would have
    // no effect on the clip.
    clip->m_FloatCurves.back().classID = 95;
    EXPECT_TRUE(clip->IsHumanMotion());
}

TEST_F(AnimationClipTest, StreamFormRoundTripsEveryCurveSetAndTheBindings)
{
    AnimationClip* clip = Keep(NewClip("walk"));
    clip->m_RotationCurves.push_back(RotationCurve("hips", {0.0f, 0.25f}));
    Vector3Curve position;
    position.path = "hips/leg";
    KeyframeVector3 key;
    key.time = 0.5f;
    key.value = Vector3f(1.0f, 2.0f, 3.0f);
    position.curve.m_Curve.push_back(key);
    clip->m_PositionCurves.push_back(position);
    FloatCurve weight;
    weight.path = "hips";
    weight.attribute = "m_Weight";
    weight.classID = 114;
    weight.curve.AddKey(Keyframe(0.0f, 0.5f));
    clip->m_FloatCurves.push_back(weight);
    PPtrCurve sprite;
    sprite.attribute = "m_Sprite";
    sprite.classID = 212;
    // The key refers to no object, so the round trip does not depend on another object being
    // found.
    sprite.curve.push_back(PPtrKeyframe{0.5f, PPtr<Object>(0)});
    clip->m_PPtrCurves.push_back(sprite);
    GenericBinding binding;
    binding.path = 7;
    binding.attribute = 2;
    binding.classID = 4;
    clip->m_GenericBindings.push_back(binding);
    AnimationEvent event;
    event.time = 0.75f;
    event.functionName = "Step";
    clip->m_Events.push_back(event);
    clip->m_SampleRate = 30.0f;
    clip->m_Legacy = true;

    const std::vector<uint8_t> bytes = WriteObjectTransfer(*clip);
    // Starts with another name and default settings, so every value checked below must have come
    // from the stream.
    AnimationClip* read = Keep(NewClip("other"));
    // The read returns how far it got. Ending exactly at the size of the data shows that reader
    // and writer agree on the layout as a whole.
    EXPECT_EQ(ReadObjectTransfer(*read, bytes), bytes.size());
    EXPECT_STREQ(read->GetName(), "walk");
    EXPECT_TRUE(read->m_Legacy);
    EXPECT_EQ(read->m_SampleRate, 30.0f);
    ASSERT_EQ(read->m_RotationCurves.size(), 1u);
    EXPECT_STREQ(read->m_RotationCurves[0].path.c_str(), "hips");
    ASSERT_EQ(read->m_RotationCurves[0].curve.GetKeyCount(), 2);
    EXPECT_EQ(read->m_RotationCurves[0].curve.GetKeys()[1].time, 0.25f);
    ASSERT_EQ(read->m_PositionCurves.size(), 1u);
    ASSERT_EQ(read->m_PositionCurves[0].curve.GetKeyCount(), 1);
    EXPECT_EQ(read->m_PositionCurves[0].curve.m_Curve[0].value.z, 3.0f);
    // The test never sets a rotation order, so this is the default value, still in place after the
    // round trip.
    EXPECT_EQ(read->m_PositionCurves[0].curve.m_RotationOrder, 4);
    ASSERT_EQ(read->m_FloatCurves.size(), 1u);
    EXPECT_STREQ(read->m_FloatCurves[0].attribute.c_str(), "m_Weight");
    EXPECT_EQ(read->m_FloatCurves[0].classID, 114);
    ASSERT_EQ(read->m_PPtrCurves.size(), 1u);
    EXPECT_EQ(read->m_PPtrCurves[0].classID, 212);
    ASSERT_EQ(read->m_GenericBindings.size(), 1u);
    EXPECT_EQ(read->m_GenericBindings[0].path, 7u);
    EXPECT_EQ(read->m_GenericBindings[0].classID, 4);
    ASSERT_EQ(read->m_Events.size(), 1u);
    EXPECT_STREQ(read->m_Events[0].functionName.c_str(), "Step");
    // The source had no muscle clip of its own; writing it made a default one, which the reader
    // then receives.
    EXPECT_NE(read->GetMuscleClip(), nullptr);

    // What was read writes the same bytes again.
    std::vector<uint8_t> rewritten = WriteObjectTransfer(*read);
    // Comparing the bytes also covers the fields that have no check of their own, as long as the
    // writer stores them.
    EXPECT_EQ(rewritten, bytes);
}

TEST_F(AnimationClipTest, AStoredCompressedClipDecodesIndependentlyToTheWritersKeys)
{
    // The keys Testing/check_compressed_clip.py expects: time, rotation, in-
    // and out-slope (the third key's out-slope differs, so both sets are stored).
    struct Key
    {
        float time;
        Quaternionf value;
        Quaternionf in;
        Quaternionf out;
    };
    const Key keys[] = {
        {0.0f, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}},
        {0.25f, {0.0f, 0.38268343f, 0.0f, 0.9238795f}, {0.5f, 0.0f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.0f, -0.5f}},
        {0.53f, {-0.5f, 0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 0.25f, 0.0f}},
        {1.0f / 3.0f + 1.0f, {0.1f, -0.9f, 0.3f, 0.3f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    AnimationClip* clip = Keep(NewClip("turn"));
    clip->m_Compressed = true;
    QuaternionCurve curve;
    curve.path = "hips/spine";
    for (const Key& key : keys)
    {
        KeyframeQuaternion frame;
        frame.time = key.time;
        frame.value = key.value;
        frame.inSlope = key.in;
        frame.outSlope = key.out;
        curve.curve.GetKeys().push_back(frame);
    }
    // The two infinity modes get different values, so a writer that swaps them is noticed.
    curve.curve.SetPreInfinity(1);
    curve.curve.SetPostInfinity(2);
    clip->m_RotationCurves.push_back(curve);

    const std::vector<uint8_t> bytes = WriteObjectTransfer(*clip);
    // The process ID in the name keeps test processes that run at the same time from overwriting
    // each other's file.
    const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_compressed_clip.bytes";
    // The stream is a temporary: it is destroyed at the end of this statement, which flushes and
    // closes the file before the script opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The keys are decoded by a separate script and not by the engine's reader, so a mistake
    // shared by writer and reader cannot cancel itself out. The test needs python3 on the path,
    // and an exit status of 0 means success.
    EXPECT_EQ(0,
              std::system(("python3 " ORVEX_SOURCE_DIR "/Testing/check_compressed_clip.py " + path).c_str()));
    std::remove(path.c_str());
}

TEST_F(AnimationClipTest, CompressedRotationCurvesTravelPackedAndTheFlagLeavesThemOut)
{
    AnimationClip* clip = Keep(NewClip());
    clip->m_Compressed = true;
    // The last key time, 1.3333, cannot pass through the packed form unchanged, while 0 and 0.5
    // can.
    clip->m_RotationCurves.push_back(RotationCurve("spine", {0.0f, 0.5f, 1.0f / 3.0f + 1.0f}));

    AnimationClip* read = Keep(NewClip());
    const std::vector<uint8_t> packed = WriteObjectTransfer(*clip);
    ReadObjectTransfer(*read, packed);
    ASSERT_EQ(read->m_RotationCurves.size(), 1u);
    EXPECT_STREQ(read->m_RotationCurves[0].path.c_str(), "spine");
    ASSERT_EQ(read->m_RotationCurves[0].curve.GetKeyCount(), 3);
    EXPECT_EQ(read->m_RotationCurves[0].curve.GetKeys()[1].time, 0.5f);
    // Packing has rounded the time: 1.3333 comes back as 1.33, a whole number of hundredths, just
    // as 0.5 came back exactly.
    EXPECT_FLOAT_EQ(read->m_RotationCurves[0].curve.GetKeys()[2].time, 1.33f);

    // Without compressed curves the stream lacks field 5 and a read keeps
    // the rotation curves the clip has.
    const std::vector<uint8_t> bare = WriteWithFlags(*clip, kTransferNoCompressedRotationCurves);
    // Same name and settings as the first clip but no rotation curves, so any difference between
    // the two streams comes from the curves alone.
    AnimationClip* empty = Keep(NewClip());
    empty->m_Compressed = true;
    const std::vector<uint8_t> emptyPacked = WriteObjectTransfer(*empty);
    const std::vector<uint8_t> emptyBare = WriteWithFlags(*empty, kTransferNoCompressedRotationCurves);
    // The four extra bytes are the count of the empty compressed vector, which the flag leaves out
    // altogether.
    EXPECT_EQ(emptyPacked.size(), emptyBare.size() + 4);
    // The clip with a curve and the clip without one give the same bytes under the flag. The
    // curves of a compressed clip therefore do not turn up in the uncompressed field instead.
    EXPECT_EQ(bare, emptyBare);

    BlockMemoryCacheWriter memory(kMemTempAlloc);
    CacheCursorWriter cursor;
    cursor.InitWrite(memory);
    cursor.WriteLarge(bare.data(), bare.size());
    cursor.CompleteWriting();
    MemoryCacherReadBlocks blocks(memory.GetCacheBlocks(), static_cast<int32_t>(bare.size()), 256);
    // The reader has to use the same flag as the writer. Without it the reader would expect field
    // 5, take its count from the bytes that follow and be out of step from there on.
    StreamRead transfer(kTransferNoCompressedRotationCurves, kMemBaseObject);
    transfer.GetCachedReader().InitRead(blocks, 0, bare.size());
    read->TransferRead(transfer);
    EXPECT_EQ(transfer.GetCachedReader().EndRead(), bare.size());
    // The curve is the one loaded from the packed stream above; this second read did not touch it.
    EXPECT_EQ(read->m_RotationCurves.size(), 1u);
}

TEST_F(AnimationClipTest, AnUncompressedStreamCarriesAnEmptyCompressedVector)
{
    // The empty name keeps the front of the stream at fixed offsets: bytes 0 to 3 are the name's
    // count, 4 to 6 the bools, 7 padding, 8 to 11 the count of field 4 and 12 to 15 that of field
    // 5.
    AnimationClip* clip = Keep(NewClip(""));
    const std::vector<uint8_t> bytes = WriteObjectTransfer(*clip);
    // Name (count 0), three bools and alignment, field 4 and field 5 counts.
    ASSERT_GT(bytes.size(), 16u);
    for (size_t i = 8; i < 16; ++i)
        EXPECT_EQ(bytes[i], 0u) << i;
    clip->m_RotationCurves.push_back(RotationCurve("a", {0.0f}));
    const std::vector<uint8_t> one = WriteObjectTransfer(*clip);
    // One 52-byte key, the curve's three modes, the path "a" aligned, then field 5.
    const size_t field5 = 8 + 4 + 4 + 52 + 12 + 8;
    ASSERT_GT(one.size(), field5 + 4);
    // The lowest byte of the curve count, which comes first because the stream is little-endian.
    EXPECT_EQ(one[8], 1u);
    for (size_t i = field5; i < field5 + 4; ++i)
        EXPECT_EQ(one[i], 0u) << i;
}

TEST_F(AnimationClipTest, CompressingCurvesThatStartBeforeZeroWarnsOnce)
{
    AnimationClip* clip = Keep(NewClip("early"));
    clip->m_Compressed = true;
    for (const char* path : {"a", "b", "c"})
        clip->m_RotationCurves.push_back(RotationCurve(path, {-0.5f, 0.5f}));
    LogCapture log;
    WriteObjectTransfer(*clip);
    log.Expect(
        "Animation Clip early contains negative time keys. This may cause your animation to look wrong, as "
        "negative time keys are not supported in compressed animation clips!",
        1);
}

TEST_F(AnimationClipTest, TheRecordedMuscleClipSizeReservesOneBlockOnlyWhenTheStreamHoldsIt)
{
    AnimationClip* source = Keep(NewClip());
    // The events pad the stream. A recorded muscle clip size is believed only if the stream is
    // long enough to hold that much, and a nearly empty clip might be too short.
    for (int i = 0; i < 400; ++i)
        source->m_Events.push_back(AnimationEvent());
    WriteObjectTransfer(*source);
    // The extra 256 bytes make the size differ from that of the bare struct, so the capacity
    // checked below can only come from the recorded value.
    const uint32_t size = static_cast<uint32_t>(sizeof(kinetra::ClipMuscleConstant) + 256);
    source->SetMuscleClipSize(size);
    const std::vector<uint8_t> bytes = WriteObjectTransfer(*source);
    AnimationClip* read = Keep(NewClip());
    ReadObjectTransfer(*read, bytes);
    ASSERT_NE(read->GetClipAllocator().GetFirstBlock(), nullptr);
    // First and last block are the same, so the whole muscle clip fitted into the one block
    // reserved up front and no second one was chained on.
    EXPECT_EQ(read->GetClipAllocator().GetFirstBlock(), read->GetClipAllocator().GetLastBlock());
    EXPECT_EQ(read->GetClipAllocator().GetFirstBlock()->capacity, size);
    EXPECT_EQ(read->GetMuscleClipConstant(), read->GetMuscleClip());

    // A forged size is not allocated.
    source->SetMuscleClipSize(0x7fffffff);
    const std::vector<uint8_t> forged = WriteObjectTransfer(*source);
    AnimationClip* guarded = Keep(NewClip());
    EXPECT_EQ(ReadObjectTransfer(*guarded, forged), forged.size());
    // The clip still loads into an allocator block, but one below 1 MiB, although the recorded
    // size asks for about 2 GiB. The read also reaches the end of the stream and keeps all 400
    // events, so a false size costs no data.
    ASSERT_NE(guarded->GetClipAllocator().GetFirstBlock(), nullptr);
    EXPECT_LT(guarded->GetClipAllocator().GetFirstBlock()->capacity, size_t(1) << 20);
    EXPECT_EQ(guarded->m_Events.size(), 400u);
}

TEST_F(AnimationClipTest, UsersHearOfChangesAndDeletionAndLoseTheirLinks)
{
    // Not passed to Keep, because the test destroys the clip itself to see the deletion messages.
    AnimationClip* clip = NewClip("run");
    RecordingMotionUser* first = Keep(NewUser("first"));
    RecordingMotionUser* second = Keep(NewUser("second"));
    clip->AddObjectUser(first->links);
    clip->AddObjectUser(second->links);

    clip->SetName("run");
    EXPECT_TRUE(MotionUserLog().empty()) << "the same name is no change";
    clip->SetName("sprint");
    clip->AwakeAfterLoad(0);
    // Two rounds of messages: one for the new name and one for AwakeAfterLoad. Within a round the
    // user added last hears first.
    EXPECT_EQ(MotionUserLog(),
              (std::vector<std::string>{"OnDidModifyMotion second", "OnDidModifyMotion first",
                                        "OnDidModifyMotion second", "OnDidModifyMotion first"}));
    MotionUserLog().clear();
    DestroyAndFreeObject(clip);
    EXPECT_EQ(MotionUserLog(),
              (std::vector<std::string>{"OnDidDeleteMotion second", "OnDidDeleteMotion first"}));
    // Both users outlive the clip and are destroyed in TearDown, so their lists must no longer
    // hold a link to it.
    EXPECT_EQ(first->links.GetSize(), 0u);
    EXPECT_EQ(second->links.GetSize(), 0u);
}

TEST_F(AnimationClipTest, AReceiverClearingTheSendersListEndsTheWalk)
{
    AnimationClip* clip = Keep(NewClip());
    RecordingMotionUser* users[3] = {Keep(NewUser("a")), Keep(NewUser("b")), Keep(NewUser("c"))};
    for (RecordingMotionUser* user : users)
        clip->AddObjectUser(user->links);
    // User c was added last and so is told first. It clears the clip's user list while the clip is
    // still walking it, so the walk must notice and stop rather than follow a removed link; a and
    // b hear nothing.
    users[2]->clearOnMessage = clip;
    clip->AwakeAfterLoad(0);
    EXPECT_EQ(MotionUserLog(), (std::vector<std::string>{"OnDidModifyMotion c"}));
    EXPECT_EQ(clip->GetUsers().GetSize(), 0u);
    for (RecordingMotionUser* user : users)
        EXPECT_EQ(user->links.GetSize(), 0u);
}

namespace
{
// A clip as older versions stored it: the fields the conversions read.
struct OlderClip
{
    // The defaults describe a current clip without the old animation type; each test case
    // overrides what its version needs.
    int version = 6;
    bool legacy = false;
    std::vector<FloatCurve> floatCurves;
    int32_t animationType = 0;
    bool writeAnimationType = false;

    // One template serves both the type tree and the byte stream, so the two cannot drift apart.
    // The version must be set before the fields, and an animation type that is not written is
    // missing from the tree as well, which is how the reader sees it as absent.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(legacy, "m_Legacy");
        transfer.Align();
        transfer.Transfer(floatCurves, "m_FloatCurves");
        if (writeAnimationType)
            transfer.Transfer(animationType, "m_AnimationType");
    }
};

// Stores the older clip as a type tree plus matching bytes, then lets the real clip read them by
// field. Fields that the older clip does not store are simply not in the tree.
void ConvertingReadInto(OlderClip& older, AnimationClip& clip)
{
    // The converting read works from this tree's root, so the tree must live until the read has
    // ended.
    TypeTree stored;
    {
        TypeTreeBuild build(stored, 0);
        build.BeginTransfer("Base", "AnimationClip", nullptr, 0);
        older.Transfer(build);
        build.EndTransfer();
    }
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    StreamWrite write(0);
    write.GetCachedWriter().InitWrite(memory);
    older.Transfer(write);
    write.GetCachedWriter().CompleteWriting();
    const size_t size = static_cast<size_t>(memory.GetFileLength());
    MemoryCacherReadBlocks reader(memory.GetCacheBlocks(), static_cast<int32_t>(size), 256);
    ConvertingRead transfer(stored.Root(), 0, size, 0, kMemBaseObject);
    transfer.GetCachedReader().InitRead(reader, 0, size);
    // A fatal assertion leaves only this helper, and the calling test carries on. The clip then
    // still has its defaults, and the caller's own checks fail too.
    ASSERT_NE(0, transfer.BeginTransfer("Base", "AnimationClip", nullptr, true));
    clip.TransferConvertingRead(transfer);
    transfer.EndTransfer();
    transfer.GetCachedReader().EndRead();
}
} // namespace

TEST_F(AnimationClipTest, OlderClipsRenameMotionCurvesAndTakeTheirLegacyFlagFromTheAnimationType)
{
    FloatCurve motion;
    motion.classID = 95;
    motion.attribute = "MotionT.x";
    // Two conversions are crossed. Version 4 renames MotionT.x to RootT.x, and later versions keep
    // the name. Up to version 5 the legacy flag is true only for animation type 1 and the stored
    // flag is ignored: version 5 with type 2 and a stored true gives false. Version 6 takes the
    // stored flag as it is.
    const struct
    {
        int version;
        bool writeType;
        int32_t type;
        bool storedLegacy;
        const char* attribute;
        bool legacy;
    } kCases[] = {
        {4, true, 2, false, "RootT.x", false},    {5, true, 2, true, "MotionT.x", false},
        {5, true, 1, false, "MotionT.x", true},   {5, false, 0, false, "MotionT.x", true}, // absent: 1
        {6, false, 0, false, "MotionT.x", false}, {6, false, 0, true, "MotionT.x", true},
    };
    for (const auto& entry : kCases)
    {
        OlderClip older;
        older.version = entry.version;
        older.legacy = entry.storedLegacy;
        older.floatCurves.push_back(motion);
        older.writeAnimationType = entry.writeType;
        older.animationType = entry.type;
        AnimationClip* clip = Keep(NewClip());
        ConvertingReadInto(older, *clip);
        ASSERT_EQ(clip->m_FloatCurves.size(), 1u);
        EXPECT_STREQ(clip->m_FloatCurves[0].attribute.c_str(), entry.attribute) << entry.version;
        EXPECT_EQ(clip->m_Legacy, entry.legacy) << entry.version << " " << entry.type;
    }

    // A version-4 clip that names a muscle is a human motion and keeps its names.
    OlderClip human;
    human.version = 4;
    human.floatCurves.push_back(motion);
    human.floatCurves.push_back(motion);
    // The second curve becomes the muscle, and the check below looks at the first: one muscle
    // among the curves turns off the renaming for the whole clip.
    human.floatCurves.back().attribute = kinetra::GetHumanCurveName(20);
    AnimationClip* clip = Keep(NewClip());
    ConvertingReadInto(human, *clip);
    EXPECT_STREQ(clip->m_FloatCurves[0].attribute.c_str(), "MotionT.x");
}

namespace
{
// Uses the type and field names under which a clip stores its bindings, since a converting read
// finds fields by name.
struct StoredBindingConstant
{
    dynamic_array<GenericBinding> genericBindings{kMemDynamicArray};
    dynamic_array<PPtr<Object>> pptrCurveMapping{kMemDynamicArray};

    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(genericBindings, "genericBindings");
        transfer.Transfer(pptrCurveMapping, "pptrCurveMapping");
    }
};

// A clip stored with a muscle clip, from before or after clips kept their bindings.
struct ClipWithMuscleClip
{
    // Not owned: it points into the allocator that built it. It must be set before Transfer, which
    // dereferences it without a check.
    kinetra::ClipMuscleConstant* muscleClip = nullptr;
    bool storeBindings = false;
    StoredBindingConstant bindings;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(6);
        uint32_t size = 0;
        transfer.Transfer(size, "m_MuscleClipSize");
        transfer.Transfer(*muscleClip, "m_MuscleClip");
        // Leaving the field out, instead of writing it empty, is what marks the data as older than
        // stored bindings.
        if (storeBindings)
            transfer.Transfer(bindings, "m_ClipBindingConstant");
    }
};

void ConvertingReadInto(ClipWithMuscleClip& stored, kinetra::memory::Allocator& allocator,
                        AnimationClip& clip)
{
    TypeTree tree;
    {
        TypeTreeBuild build(tree, 0);
        build.BeginTransfer("Base", "AnimationClip", nullptr, 0);
        stored.Transfer(build);
        build.EndTransfer();
    }
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    StreamWrite write(0);
    // Gives the write the allocator that the muscle clip was built with, and has to happen before
    // the clip is transferred.
    write.m_UserData = &allocator;
    write.GetCachedWriter().InitWrite(memory);
    stored.Transfer(write);
    write.GetCachedWriter().CompleteWriting();
    const size_t size = static_cast<size_t>(memory.GetFileLength());
    MemoryCacherReadBlocks reader(memory.GetCacheBlocks(), static_cast<int32_t>(size), 256);
    ConvertingRead transfer(tree.Root(), 0, size, 0, kMemBaseObject);
    transfer.GetCachedReader().InitRead(reader, 0, size);
    ASSERT_NE(0, transfer.BeginTransfer("Base", "AnimationClip", nullptr, true));
    clip.TransferConvertingRead(transfer);
    transfer.EndTransfer();
    transfer.GetCachedReader().EndRead();
}
} // namespace

TEST_F(AnimationClipTest, BindingsAreRebuiltFromTheMuscleClipOnlyForDataWithoutThem)
{
    // Declared first because the muscle clip built below lives in its memory and is used for both
    // reads.
    kinetra::memory::ChainedAllocator allocator;
    ClipWithMuscleClip stored;
    stored.muscleClip = kinetra_testing::ClipBuilder()
                            .Binding({{11, kinetra::kFloatType},
                                      {11, kinetra::kFloatType},
                                      {11, kinetra::kFloatType},
                                      {77, kinetra::kFloatType}})
                            .Build(allocator);
    kinetra::ValueConstant* values = stored.muscleClip->m_Clip->m_Binding->m_ValueArray.Get();
    // The first three values share ID 11 and are named as the three consecutive parts of a
    // position, so they can be joined into one binding. The fourth gets a type that matches none
    // of those names.
    values[0].m_TypeID = kinetra::GetKnownNameID(kinetra::kKnownNamePositionX);
    values[1].m_TypeID = kinetra::GetKnownNameID(kinetra::kKnownNamePositionX + 1);
    values[2].m_TypeID = kinetra::GetKnownNameID(kinetra::kKnownNamePositionX + 2);
    values[3].m_TypeID = 12345;

    AnimationClip* rebuilt = Keep(NewClip());
    ConvertingReadInto(stored, allocator, *rebuilt);
    // Four values give two bindings. The three position parts become one transform binding with
    // path 11 and attribute 1. The value with the unmatched type becomes an Animator binding with
    // path 0, and its ID 77 is used as the attribute.
    ASSERT_EQ(rebuilt->m_GenericBindings.size(), 2u);
    EXPECT_EQ(rebuilt->m_GenericBindings[0].path, 11u);
    EXPECT_EQ(rebuilt->m_GenericBindings[0].attribute, 1u);
    EXPECT_EQ(rebuilt->m_GenericBindings[0].classID, 4);
    EXPECT_EQ(rebuilt->m_GenericBindings[1].path, 0u);
    EXPECT_EQ(rebuilt->m_GenericBindings[1].attribute, 77u);
    EXPECT_EQ(rebuilt->m_GenericBindings[1].classID, 95);

    stored.storeBindings = true;
    GenericBinding binding;
    binding.path = 5;
    stored.bindings.genericBindings.push_back(binding);
    AnimationClip* kept = Keep(NewClip());
    ConvertingReadInto(stored, allocator, *kept);
    // The same muscle clip is stored again, but now with bindings next to it. Only the stored one
    // comes out; rebuilding as well would have added the two from above.
    ASSERT_EQ(kept->m_GenericBindings.size(), 1u);
    EXPECT_EQ(kept->m_GenericBindings[0].path, 5u);
}

TEST_F(AnimationClipTest, SwappedAndConvertingReadsReadWhatTheWriterWrote)
{
    for (bool compressed : {false, true})
    {
        AnimationClip* clip = Keep(NewClip("both"));
        clip->m_Compressed = compressed;
        // Key times of 0 and 0.5 survive packing unchanged, so the byte comparison at the end can
        // hold for the compressed clip too.
        clip->m_RotationCurves.push_back(RotationCurve("root", {0.0f, 0.5f}));
        Vector3Curve scale;
        scale.path = "root";
        KeyframeVector3 key;
        key.time = 0.25f;
        key.value = Vector3f(2.0f, 2.0f, 2.0f);
        scale.curve.m_Curve.push_back(key);
        clip->m_ScaleCurves.push_back(scale);
        AnimationEvent event;
        event.time = 0.5f;
        event.functionName = "Land";
        clip->m_Events.push_back(event);

        TypeTree tree;
        GenerateTypeTree(*clip, tree, 0);
        const std::vector<uint8_t> native = WriteObjectTransfer(*clip);
        std::vector<uint8_t> swapped = native;
        // Swapping needs the type tree to know where each value starts and how wide it is; text
        // and single bytes must stay as they are.
        ASSERT_TRUE(SwapObjectBytes(tree, swapped));

        AnimationClip* fromSwapped = Keep(NewClip());
        EXPECT_EQ(ReadObjectTransferSwapped(*fromSwapped, swapped), swapped.size());

        AnimationClip* converted = Keep(NewClip());
        {
            BlockMemoryCacheWriter memory(kMemTempAlloc);
            CacheCursorWriter cursor;
            cursor.InitWrite(memory);
            cursor.WriteLarge(native.data(), native.size());
            cursor.CompleteWriting();
            MemoryCacherReadBlocks reader(memory.GetCacheBlocks(), static_cast<int32_t>(native.size()), 256);
            // The tree describes the current layout, so here the converting read has to match
            // every field by name without changing any, and must agree with the plain format.
            ConvertingRead transfer(tree.Root(), 0, native.size(), 0, kMemBaseObject);
            transfer.GetCachedReader().InitRead(reader, 0, native.size());
            ASSERT_NE(0, transfer.BeginTransfer("Base", "AnimationClip", nullptr, true));
            converted->TransferConvertingRead(transfer);
            transfer.EndTransfer();
            transfer.GetCachedReader().EndRead();
        }
        for (AnimationClip* read : {fromSwapped, converted})
        {
            EXPECT_STREQ(read->GetName(), "both");
            EXPECT_EQ(read->m_Compressed, compressed);
            ASSERT_EQ(read->m_RotationCurves.size(), 1u) << compressed;
            ASSERT_EQ(read->m_RotationCurves[0].curve.GetKeyCount(), 2);
            EXPECT_EQ(read->m_RotationCurves[0].curve.GetKeys()[1].time, 0.5f);
            ASSERT_EQ(read->m_ScaleCurves.size(), 1u);
            ASSERT_EQ(read->m_ScaleCurves[0].curve.GetKeyCount(), 1);
            EXPECT_EQ(read->m_ScaleCurves[0].curve.m_Curve[0].value.y, 2.0f);
            ASSERT_EQ(read->m_Events.size(), 1u);
            EXPECT_STREQ(read->m_Events[0].functionName.c_str(), "Land");
            // Both loaded clips have to write the original bytes again, which also catches
            // differences in fields that are not checked above.
            EXPECT_EQ(WriteObjectTransfer(*read), native) << compressed;
        }
    }
}

TEST_F(AnimationClipTest, ForgedCurveAndKeyCountsAllocateNothing)
{
    AnimationClip* clip = Keep(NewClip(""));
    clip->m_RotationCurves.push_back(RotationCurve("a", {0.0f}));
    const std::vector<uint8_t> bytes = WriteObjectTransfer(*clip);
    // Offset 8: the rotation curve count; offset 12: the first curve's key count.
    for (size_t offset : {size_t(8), size_t(12)})
    {
        std::vector<uint8_t> forged = bytes;
        // The four bytes form 0x7fffffff in little-endian order, the largest positive 32-bit
        // count. Stored as a count, it promises far more elements than the stream has bytes.
        forged[offset] = 0xff;
        forged[offset + 1] = 0xff;
        forged[offset + 2] = 0xff;
        forged[offset + 3] = 0x7f;
        AnimationClip* read = Keep(NewClip());
        // A new capture for each offset, so that each damaged count has to report its own single
        // message.
        LogCapture log;
        ReadObjectTransfer(*read, forged);
        log.Expect("is corrupted", 1);
        // With the curve count damaged there may be no curve at all. With the key count damaged
        // the one curve may remain, but then it must have no keys.
        EXPECT_LE(read->m_RotationCurves.size(), 1u) << offset;
        if (!read->m_RotationCurves.empty())
        {
            EXPECT_EQ(read->m_RotationCurves[0].curve.GetKeyCount(), 0) << offset;
        }
    }
}
