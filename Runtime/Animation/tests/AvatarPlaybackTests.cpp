/*
 * Records numbered avatar memories into a playback recorder and reads them back through its
 * indices, its times and its seeks. Each test builds its own recorder, and a capacity has to be
 * set before a frame can be recorded: 0 gives storage that grows with the recording, a positive
 * count gives a ring that overwrites its oldest frame. The pivot weight identifies a frame after
 * its slot has moved or been reused, so the tests can tell which recording a seek hands out.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Animation/Avatar/AvatarPlayback.h"
#include "Runtime/Animation/Kinetra/Avatar/AvatarMemory.h"
#include "Runtime/Animation/Kinetra/Controller/ControllerMemory.h"
#include "Testing/LogCapture.h"

using kinetra::AvatarMemory;
using kinetra::ControllerMemory;

namespace
{
// Each frame's avatar memory carries its number as the pivot weight.
AvatarMemory Numbered(float number)
{
    AvatarMemory memory;
    memory.m_PivotWeight = number;
    return memory;
}
} // namespace

TEST(AvatarPlayback, RecordingWithoutFrameStorageIsRefused)
{
    // No capacity is set here, which leaves the recorder without frame storage.
    AvatarPlayback playback(kMemAnimation);
    LogCapture log;
    log.Expect("Could not record Animator. Frame allocation has failed.");
    playback.RecordFrame(Numbered(1), nullptr, 0.1f);
    EXPECT_EQ(log.Count("Could not record Animator."), 1);
    // A refused frame leaves the indices and times at -1, the values of a recorder that holds
    // nothing.
    EXPECT_EQ(playback.GetStartIndex(), -1);
    EXPECT_TRUE(playback.GetFrames().empty());
    EXPECT_EQ(playback.GetCursorTime(), -1.0f);
    EXPECT_EQ(playback.GetStopTime(), -1.0f);
}

TEST(AvatarPlayback, TheFirstFrameIsAtTimeZeroAndTheNextOnesAddTheirDelta)
{
    AvatarPlayback playback(kMemAnimation);
    playback.SetFrameCapacity(0);
    ControllerMemory controller;
    controller.m_FirstEval = 2;
    // The 0.5 delta of the first frame is dropped, since there is no earlier frame to measure it
    // from.
    playback.RecordFrame(Numbered(1), &controller, 0.5f);
    EXPECT_EQ(playback.GetStartIndex(), 0);
    EXPECT_EQ(playback.GetStopIndex(), 0);
    EXPECT_EQ(playback.GetCursor(), 0);
    EXPECT_EQ(playback.GetCursorTime(), 0.0f);
    playback.RecordFrame(Numbered(2), nullptr, 0.25f);
    playback.RecordFrame(Numbered(3), nullptr, 0.25f);
    ASSERT_EQ(playback.GetFrames().size(), 3u);
    // 0 + 0.25 + 0.25 gives 0.5; counting the first delta as well would give 1.0.
    EXPECT_FLOAT_EQ(playback.GetStopTime(), 0.5f);
    EXPECT_EQ(playback.GetStartIndex(), 0);
    EXPECT_EQ(playback.GetStopIndex(), 2);

    const AvatarPlaybackFrame& first = playback.GetFrames()[0];
    ASSERT_NE(first.m_AvatarMemory, nullptr);
    EXPECT_EQ(first.m_AvatarMemory->m_PivotWeight, 1.0f);
    ASSERT_NE(first.m_ControllerMemory, nullptr);
    EXPECT_EQ(first.m_ControllerMemory->m_FirstEval, 2);
    EXPECT_EQ(playback.GetFrames()[1].m_ControllerMemory, nullptr) << "recorded without a controller";
}

TEST(AvatarPlayback, ARingDropsItsOldestFrame)
{
    AvatarPlayback playback(kMemAnimation);
    playback.SetFrameCapacity(3);
    // The frames get times 0, 1, 2 and 3. The fourth lands in slot 0, so the slots hold numbers 4,
    // 2, 3 and the oldest frame is now in slot 1, at time 1.
    for (int i = 1; i <= 4; ++i)
        playback.RecordFrame(Numbered(static_cast<float>(i)), nullptr, 1.0f);
    EXPECT_EQ(playback.GetStartIndex(), 1);
    EXPECT_EQ(playback.GetStopIndex(), 0);
    EXPECT_EQ(playback.GetCursor(), 0);
    ASSERT_EQ(playback.GetFrames().size(), 3u);
    EXPECT_EQ(playback.GetFrames()[0].m_AvatarMemory->m_PivotWeight, 4.0f) << "the first frame's slot reused";
    EXPECT_FLOAT_EQ(playback.GetStopTime(), 3.0f);

    // Seeks walk from the oldest frame, across the ring's end.
    AvatarMemory* avatar = nullptr;
    ControllerMemory* controller = nullptr;
    struct Case
    {
        float time, frameTime, number;
        int32_t cursor;
    };
    // A seek picks the last frame at or before the asked time, so 2.9 gives the frame at 2. Times
    // outside the recording clamp to its ends: -5 gives the oldest frame, 10 the newest.
    const Case cases[] = {{-5.0f, 1.0f, 2.0f, 1},
                          {1.5f, 1.0f, 2.0f, 1},
                          {2.0f, 2.0f, 3.0f, 2},
                          {2.9f, 2.0f, 3.0f, 2},
                          {10.0f, 3.0f, 4.0f, 0}};
    for (const Case& c : cases)
    {
        EXPECT_FLOAT_EQ(playback.SeekFrame(c.time, avatar, controller), c.frameTime) << c.time;
        ASSERT_NE(avatar, nullptr);
        EXPECT_EQ(avatar->m_PivotWeight, c.number) << c.time;
        EXPECT_EQ(playback.GetCursor(), c.cursor) << c.time;
    }
}

TEST(AvatarPlayback, SeekingAnEmptyRecorderHandsOutNothing)
{
    AvatarPlayback playback(kMemAnimation);
    playback.SetFrameCapacity(0);
    // An arbitrary non-null address, compared but never dereferenced, shows that the seek leaves
    // the caller's pointer untouched rather than setting it to null.
    AvatarMemory* avatar = reinterpret_cast<AvatarMemory*>(uintptr_t(16));
    ControllerMemory* controller = nullptr;
    EXPECT_EQ(playback.SeekFrame(1.0f, avatar, controller), 0.0f);
    EXPECT_EQ(avatar, reinterpret_cast<AvatarMemory*>(uintptr_t(16)));
}

TEST(AvatarPlayback, ClearingStartsTheRecordingOver)
{
    // Runs once with growing storage and once with a ring.
    for (int32_t capacity : {0, 2})
    {
        AvatarPlayback playback(kMemAnimation);
        playback.SetFrameCapacity(capacity);
        playback.RecordFrame(Numbered(1), nullptr, 1.0f);
        playback.RecordFrame(Numbered(2), nullptr, 1.0f);
        playback.Clear();
        EXPECT_EQ(playback.GetCursor(), -1) << capacity;
        EXPECT_EQ(playback.GetCursorTime(), -1.0f);
        AvatarMemory* avatar = nullptr;
        ControllerMemory* controller = nullptr;
        EXPECT_EQ(playback.SeekFrame(1.0f, avatar, controller), 0.0f);
        EXPECT_EQ(avatar, nullptr);
        // Recording works again without another SetFrameCapacity call, so clearing drops the
        // frames but keeps the recorder usable.
        playback.RecordFrame(Numbered(3), nullptr, 1.0f);
        EXPECT_EQ(playback.GetCursorTime(), 0.0f) << "a new first frame";
        EXPECT_EQ(playback.GetStartIndex(), 0);
    }
}
