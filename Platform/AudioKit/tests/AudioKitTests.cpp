/*
 * Checks the audio kit by the exact samples, clock ticks and result codes it gives back. Most
 * tests run on a fixture whose manual output mixes only when a test asks for frames, so a sound is
 * built, started, changed and then mixed on the test's own thread, and expected values can be
 * worked out by hand. The tests of the self-running outputs poll the clock or read back a written
 * file instead. Fault injection, the mixing path and the writer's clock are set through free
 * functions that outlive a system, so tests put them back when done.
 */
#include "Platform/AudioKit/AudioKit.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace audiokit;

namespace
{
constexpr double kPi = 3.14159265358979323846;

// A manual-output system at 48 kHz stereo with 32 channels.
class KitTest : public ::testing::Test
{
protected:
    // The switches are reset before the system exists, so a fault or count left by an earlier test
    // cannot reach these calls. Output and format are chosen ahead of init, as some settings are
    // refused after it: see the setSoftwareChannels check in FaultsAreCountedAndConsumed.
    void SetUp() override
    {
        ResetTestSwitches();
        ASSERT_EQ(System_Create(&m_System), kOk);
        ASSERT_EQ(m_System->setOutput(kOutputManual), kOk);
        ASSERT_EQ(m_System->setSoftwareFormat(48000, kFormatPCMFloat, 0, 8, 1), kOk);
        ASSERT_EQ(m_System->init(32, 0, nullptr), kOk);
    }
    // Releases whatever system m_System points at by now, which need not be the one SetUp made. A
    // test that swaps the system must therefore leave a live one here.
    void TearDown() override
    {
        m_System->release();
        ResetTestSwitches();
    }

    // A float sound of `frames` frames (mono unless `channels` says) whose
    // interleaved samples are filled by `value(i)`.
    template <class F>
    Sound* MakeSound(unsigned int frames, int rate, F value, uint32_t mode = kModeLoopOff, int channels = 1)
    {
        CreateSoundExInfo info;
        // The length of a user-filled sound is in frames. A raw sound opened from memory takes
        // bytes instead, as NonBlockingSoundsOpenOnTheLoaderThread shows.
        info.length = frames;
        info.numchannels = channels;
        info.defaultfrequency = rate;
        info.format = kFormatPCMFloat;
        Sound* sound = nullptr;
        EXPECT_EQ(m_System->createSound(nullptr, kModeOpenUser | mode, &info, &sound), kOk);
        void* data = nullptr;
        unsigned int length = 0;
        EXPECT_EQ(sound->lock(0, frames, &data, nullptr, &length, nullptr), kOk);
        float* samples = static_cast<float*>(data);
        // lock reports the length in frames, hence the factor for channels. The index given to
        // value counts samples: in a stereo sound, frame 3 is filled by value(6) and value(7).
        for (unsigned int i = 0; i < length * static_cast<unsigned int>(channels); ++i)
            samples[i] = value(i);
        sound->unlock(data, nullptr, length, 0);
        return sound;
    }

    // Mixes the next frames and returns them as left and right pairs, so frame f is at out[f * 2]
    // and out[f * 2 + 1]. The buffer is sized for two outputs; a system with another speaker mode
    // needs its own buffer, as in MixCase.
    std::vector<float> Advance(unsigned int frames)
    {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        EXPECT_EQ(m_System->advance(frames, out.data()), kOk);
        return out;
    }

    // Joins the two 32-bit halves. The widening cast has to come before the shift, since shifting
    // a 32-bit value by 32 is undefined.
    uint64_t Clock()
    {
        unsigned int high = 0, low = 0;
        m_System->getDSPClock(&high, &low);
        return (static_cast<uint64_t>(high) << 32) | low;
    }

    // Owned by the fixture. Tests that need settings made before init release it and put a new
    // system in its place.
    System* m_System = nullptr;
};

// The largest magnitude over both channels; 0 for an empty buffer, and exactly 0 only when every
// sample is silent.
float MaxAbs(const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (float s : samples)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

// At 48 kHz a 1 kHz sine takes 48 frames a cycle, so frame 12 falls right on the crest and the
// sampled peak is 1.0 before the volume. The 4800 frames hold 100 whole cycles.
TEST_F(KitTest, SineAtHalfVolumePeaksAtHalfWithinOneLsb)
{
    Sound* sine =
        MakeSound(48000, 48000,
                  [](unsigned int i) { return static_cast<float>(std::sin(2 * kPi * 1000 * i / 48000.0)); });
    Channel* channel = nullptr;
    // Started paused so that the volume is in place before the first frame is mixed; many tests
    // below use the same order.
    ASSERT_EQ(m_System->playSound(kChannelFree, sine, true, &channel), kOk);
    ASSERT_EQ(channel->setVolume(0.5f), kOk);
    ASSERT_EQ(channel->setPaused(false), kOk);
    const std::vector<float> out = Advance(4800);
    EXPECT_NEAR(MaxAbs(out), 0.5f, 1.0f / 32768.0f);
    EXPECT_EQ(Clock(), 4800u);
    // Left and right carry the centred mono voice equally.
    EXPECT_FLOAT_EQ(out[2 * 12], out[2 * 12 + 1]);
}

TEST_F(KitTest, StartDelayPutsTheFirstNonZeroFrameExactlyThere)
{
    // A constant tone is non-zero from its first sample, so the first non-zero output frame is the
    // start itself. A sine would begin with a zero and read one frame late.
    Sound* tone = MakeSound(1000, 48000, [](unsigned int) { return 0.25f; });
    Channel* channel = nullptr;
    ASSERT_EQ(m_System->playSound(kChannelFree, tone, true, &channel), kOk);
    // The two numbers are the high and low halves of a tick on the output's clock, here 4.5
    // seconds at 48 kHz.
    ASSERT_EQ(channel->setDelay(kDelayDSPClockStart, 0, 216000), kOk);
    ASSERT_EQ(channel->setPaused(false), kOk);
    // Odd pieces so the start falls inside a mixing block.
    size_t firstNonZero = SIZE_MAX;
    size_t frame = 0;
    // 277 pieces of 777 frames end at 215229, so the start lies at frame 771 of the next piece.
    // The loop runs on beyond it, and the guard on firstNonZero keeps the first hit only.
    while (frame < 217000)
    {
        const std::vector<float> out = Advance(777);
        for (size_t f = 0; f < 777 && firstNonZero == SIZE_MAX; ++f)
            if (out[f * 2] != 0.0f)
                firstNonZero = frame + f;
        frame += 777;
    }
    EXPECT_EQ(firstNonZero, 216000u);
}

TEST_F(KitTest, EndDelayAndPauseStopTheVoiceAtTheirTicks)
{
    Sound* tone = MakeSound(10000, 48000, [](unsigned int) { return 0.5f; });
    Channel* channel = nullptr;
    ASSERT_EQ(m_System->playSound(kChannelFree, tone, false, &channel), kOk);
    // The end tick is exclusive: with 100, frame 99 still sounds and frame 100 is silent.
    ASSERT_EQ(channel->setDelay(kDelayDSPClockEnd, 0, 100), kOk);
    std::vector<float> out = Advance(200);
    EXPECT_NE(out[99 * 2], 0.0f);
    EXPECT_EQ(out[100 * 2], 0.0f);
    // Starts as true so that the check below proves the call wrote false, even though it returns
    // an error for the ended voice's handle.
    bool playing = true;
    EXPECT_EQ(channel->isPlaying(&playing), kErrInvalidHandle);
    EXPECT_FALSE(playing);

    ASSERT_EQ(m_System->playSound(kChannelFree, tone, false, &channel), kOk);
    // Delays are absolute ticks. The clock already stands at 200 after the first part, so tick 250
    // is frame 50 of the next 100.
    ASSERT_EQ(channel->setDelay(kDelayDSPClockPause, 0, 250), kOk);
    out = Advance(100);
    EXPECT_EQ(out[49 * 2 + 1], 0.5f);
    EXPECT_EQ(out[50 * 2], 0.0f);
    bool paused = false;
    // Unlike the end delay, the pause delay leaves the handle valid and the voice merely paused.
    EXPECT_EQ(channel->getPaused(&paused), kOk);
    EXPECT_TRUE(paused);
}

TEST_F(KitTest, FrequencyResamplesAndLoopPointsWrap)
{
    // A ramp 0..99 played at double speed covers two frames per output frame.
    Sound* ramp = MakeSound(
        100, 48000, [](unsigned int i) { return i / 1000.0f; }, kModeLoopNormal);
    // The loop end is inclusive: frame 19 is still played, and the loop is 10 frames long.
    ASSERT_EQ(ramp->setLoopPoints(10, kTimeUnitPCM, 19, kTimeUnitPCM), kOk);
    Channel* channel = nullptr;
    ASSERT_EQ(m_System->playSound(kChannelFree, ramp, false, &channel), kOk);
    // Twice the sound's 48000 gives a step of two: output frame 3 reads sample 6, which holds
    // 0.006.
    ASSERT_EQ(channel->setFrequency(96000.0f), kOk);
    std::vector<float> out = Advance(20);
    EXPECT_FLOAT_EQ(out[3 * 2], 0.006f);
    // Frame 10 reads sample 20, which wraps to the loop start 10.
    EXPECT_FLOAT_EQ(out[10 * 2], 0.010f);
    // Half speed interpolates between neighbours.
    ASSERT_EQ(channel->setPosition(0, kTimeUnitPCM), kOk);
    ASSERT_EQ(channel->setFrequency(24000.0f), kOk);
    // At a step of one half, output frame 1 reads position 0.5, midway between 0 and 0.001.
    out = Advance(4);
    EXPECT_NEAR(out[1 * 2], 0.0005f, 1e-7f);
    EXPECT_EQ(channel->setFrequency(0.0f), kErrInvalidParam);
}

// A voice of the copied-run table: its sound, how it is set up before the
// first piece of the mix, and what changes before each later piece.
struct CopiedRunCase
{
    // Shown by SCOPED_TRACE when a check fails, so it should tell the cases apart.
    const char* name;
    int channels;
    unsigned int frames;
    int rate;
    uint32_t mode;
    // Called while the channel is still paused, so its settings hold from the first frame. May be
    // null.
    std::function<void(Sound*, Channel*)> setUp;
    // Called ahead of pieces 1 to 4, never before piece 0. May be null.
    std::function<void(Channel*, int piece)> beforePiece;
    // The output's speaker mode and its channel count.
    int speakerMode = 2;
    // Must match what speakerMode gives, since MixCase sizes the buffer from it: mode 1 goes with
    // 1 output, 2 with 2 and 5 with 6. Too small a count would let the mix run past the buffer's
    // end.
    int outputs = 2;
};

// Pieces of odd lengths, so block edges and loop points fall in varied places.
constexpr unsigned int kPieces[] = {700, 1024, 333, 2000, 1500};

// Adds a way to render one case twice under equal conditions, with only the mixing path differing
// between the two runs.
class KitCopiedRunTest : public KitTest
{
protected:
    // The whole mix of one voice, with the output-rate voices copied in runs
    // or stepped frame by frame.
    std::vector<float> MixCase(const CopiedRunCase& test, bool copy)
    {
        // A new system for each run sets the speaker mode before init and starts the clock at 0,
        // so the delays in the cases count from the start of the mix. The last system made is left
        // for TearDown.
        m_System->release();
        EXPECT_EQ(System_Create(&m_System), kOk);
        EXPECT_EQ(m_System->setOutput(kOutputManual), kOk);
        EXPECT_EQ(m_System->setSpeakerMode(test.speakerMode), kOk);
        EXPECT_EQ(m_System->init(32, 0, nullptr), kOk);
        // This must follow the choice of path for the run and precede the first advance; the
        // setting is not tied to a system, so each run states it anew.
        MixOutputRateVoicesByCopy(copy);
        // The pitch climbs along the sound, so a run copied from the wrong place gives other
        // samples. The product 0.001 * i * i is formed from the left in double; i * i on its own
        // would overflow 32 bits in the longest stereo sound, where i reaches 95999.
        Sound* sound = MakeSound(
            test.frames, test.rate,
            [](unsigned int i) { return static_cast<float>(std::sin(0.37 * i + 0.001 * i * i / 7.0)); },
            test.mode, test.channels);
        Channel* channel = nullptr;
        EXPECT_EQ(m_System->playSound(kChannelFree, sound, true, &channel), kOk);
        EXPECT_EQ(channel->setVolume(0.8f), kOk);
        if (test.setUp)
            test.setUp(sound, channel);
        EXPECT_EQ(channel->setPaused(false), kOk);
        std::vector<float> mix;
        // The pieces add up to 5557 frames and begin at 0, 700, 1724, 2057 and 4057; these are the
        // frames at which a case's changes take effect.
        for (int piece = 0; piece < static_cast<int>(std::size(kPieces)); ++piece)
        {
            // Piece 0 is left out because setUp has already prepared it.
            if (piece > 0 && test.beforePiece)
                test.beforePiece(channel, piece);
            std::vector<float> out(static_cast<size_t>(kPieces[piece]) * static_cast<size_t>(test.outputs));
            EXPECT_EQ(m_System->advance(kPieces[piece], out.data()), kOk);
            mix.insert(mix.end(), out.begin(), out.end());
        }
        return mix;
    }
};

TEST_F(KitCopiedRunTest, CopiedRunsMixTheSameSamplesAsSteppingFrameByFrame)
{
    // Each case aims at a place where a copied run must be cut or avoided: a loop point, the
    // sound's end, a delay, a fractional position, or a change of gain or rate. The 48000-frame
    // loop of the first case is longer than the whole mix, so it never wraps and serves as the
    // plain case.
    const CopiedRunCase cases[] = {
        {"stereo, a whole-sound loop outside the blocks", 2, 48000, 48000, kModeLoopNormal, nullptr, nullptr},
        {"stereo, loop points inside every block", 2, 3000, 48000, kModeLoopNormal,
         [](Sound*, Channel* c) { EXPECT_EQ(c->setLoopPoints(100, kTimeUnitPCM, 399, kTimeUnitPCM), kOk); },
         nullptr},
        {"mono, pan and volume changed between pieces", 1, 20000, 48000, kModeLoopOff,
         [](Sound*, Channel* c) { EXPECT_EQ(c->setPan(-0.4f), kOk); },
         [](Channel* c, int piece)
         {
             // Takes effect at frame 700 of the mix, after one piece with the first pan.
             if (piece == 1)
             {
                 EXPECT_EQ(c->setPan(0.7f), kOk);
             }
             // Takes effect at frame 2057, with the new pan kept.
             if (piece == 3)
             {
                 EXPECT_EQ(c->setVolume(0.3f), kOk);
             }
         }},
        {"mono, the sound ends inside a block", 1, 1500, 48000, kModeLoopOff, nullptr, nullptr},
        {"stereo, start and end delays inside blocks", 2, 10000, 48000, kModeLoopOff,
         [](Sound*, Channel* c)
         {
             // The start at 300 falls in the first piece and the end at 2500 in the fourth. Only
             // 2200 of the 10000 frames are played, so it is the delay and not the sound's end
             // that stops the voice.
             EXPECT_EQ(c->setDelay(kDelayDSPClockStart, 0, 300), kOk);
             EXPECT_EQ(c->setDelay(kDelayDSPClockEnd, 0, 2500), kOk);
         },
         nullptr},
        {"mono, a loop count running out inside a block", 1, 1000, 48000, kModeLoopNormal,
         [](Sound*, Channel* c)
         {
             // Two rounds of a 300-frame loop are used up long before the 5557 frames are mixed,
             // so the mix also covers what follows the last loop.
             EXPECT_EQ(c->setLoopPoints(0, kTimeUnitPCM, 299, kTimeUnitPCM), kOk);
             EXPECT_EQ(c->setLoopCount(2), kOk);
         },
         nullptr},
        {"mono, started past the loop end", 1, 5000, 48000, kModeLoopNormal,
         [](Sound*, Channel* c)
         {
             // The loop covers frames 100 to 199 while playback begins at 1000, so the voice is
             // beyond the loop end from its very first frame.
             EXPECT_EQ(c->setLoopPoints(100, kTimeUnitPCM, 199, kTimeUnitPCM), kOk);
             EXPECT_EQ(c->setPosition(1000, kTimeUnitPCM), kOk);
         },
         nullptr},
        {"mono at the output rate from a position between frames, then on a whole frame", 1, 20000, 44100,
         kModeLoopOff,
         [](Sound*, Channel* c)
         {
             // One millisecond at 44100 Hz is 44.1 frames, so the voice begins between two frames.
             EXPECT_EQ(c->setPosition(1, kTimeUnitMs), kOk);
             // The step is now exactly one, yet the fraction in the position stays. Matching the
             // output rate is thus not enough for a plain copy: each sample still lies between two
             // neighbours.
             EXPECT_EQ(c->setFrequency(48000.0f), kOk);
         },
         [](Channel* c, int piece)
         {
             if (piece == 2)
             {
                 // From piece 2 on, the position is whole as well, and the output-rate voice can
                 // be copied.
                 EXPECT_EQ(c->setPosition(5000, kTimeUnitPCM), kOk);
             }
         }},
        {"stereo resampled, then at the output rate, looping", 2, 4000, 48000, kModeLoopNormal,
         [](Sound*, Channel* c) { EXPECT_EQ(c->setFrequency(72000.0f), kOk); },
         [](Channel* c, int piece)
         {
             // The first two pieces, 1724 frames at a step of 1.5, bring the position to 2586.
             // From there the step is one, and the 4000-frame loop wraps 1414 frames later, inside
             // piece 3.
             if (piece == 2)
             {
                 EXPECT_EQ(c->setFrequency(48000.0f), kOk);
             }
         }},
        {"mono on one output", 1, 6000, 48000, kModeLoopNormal, nullptr, nullptr, 1, 1},
        {"stereo on six outputs", 2, 6000, 48000, kModeLoopNormal, nullptr, nullptr, 5, 6},
        {"six channels on stereo", 6, 6000, 48000, kModeLoopNormal, nullptr, nullptr, 2, 2},
    };
    for (const CopiedRunCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Stepping is the reference; copying has to reproduce it.
        const std::vector<float> stepped = MixCase(test, false);
        const std::vector<float> copied = MixCase(test, true);
        ASSERT_EQ(copied.size(), stepped.size());
        // Two silent mixes would also be equal, so the reference must be heard.
        EXPECT_GT(MaxAbs(stepped), 0.1f);
        size_t firstDifference = SIZE_MAX;
        // Bits are compared, not values: rounding differences count, and so does 0.0 against -0.0,
        // which == would let pass.
        for (size_t s = 0; s < stepped.size() && firstDifference == SIZE_MAX; ++s)
            if (std::memcmp(&stepped[s], &copied[s], sizeof(float)) != 0)
                firstDifference = s;
        // The message is evaluated only when the check fails, and then firstDifference is a real
        // index. On success it is SIZE_MAX, and the buffers are not read with it.
        EXPECT_EQ(firstDifference, SIZE_MAX)
            << "frame " << firstDifference / static_cast<size_t>(test.outputs) << ": stepped "
            << stepped[firstDifference] << ", copied " << copied[firstDifference];
    }
}

TEST_F(KitTest, ALoopEndingPastTwoToThe24FramesWrapsRightAfterItsEnd)
{
    // Beyond 2^24 frames a position's precision is coarser than the wrap's
    // tolerance: the frame after the loop end is still the loop start.
    constexpr unsigned int kLength = (1u << 24) + 8;
    // The added 1 keeps every sample above zero, so silence cannot pass for the right frame. Frame
    // 0 holds 0.001, and the last frame, 16777223, holds 0.224.
    const auto value = [](unsigned int i) { return static_cast<float>(i % 1000 + 1) / 1000.0f; };
    // Some 64 MiB of floats, so the sound is made once and shared by the three cases.
    Sound* sound = MakeSound(kLength, 48000, value, kModeLoopNormal);
    struct Case
    {
        const char* name;
        bool copy;
        float frequency;
    } const cases[] = {{"copied at the output rate", true, 48000.0f},
                       {"stepped at the output rate", false, 48000.0f},
                       {"stepped at twice the rate", false, 96000.0f}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        MixOutputRateVoicesByCopy(test.copy);
        Channel* channel = nullptr;
        ASSERT_EQ(m_System->playSound(kChannelFree, sound, true, &channel), kOk);
        ASSERT_EQ(channel->setFrequency(test.frequency), kOk);
        // Four frames ahead of the end: at a step of one, output frames 0 to 3 read the last four
        // samples and frame 4 reads sample 0. At a step of two, frame 2 is already back at sample
        // 0.
        ASSERT_EQ(channel->setPosition(kLength - 4, kTimeUnitPCM), kOk);
        ASSERT_EQ(channel->setPaused(false), kOk);
        const unsigned int step = test.frequency > 48000.0f ? 2 : 1;
        const std::vector<float> out = Advance(6);
        for (unsigned int f = 0; f < 6; ++f)
        {
            // The loop covers the whole sound, so the remainder by its length gives the frame to
            // expect after the wrap.
            const unsigned int read = (kLength - 4 + f * step) % kLength;
            EXPECT_EQ(out[f * 2], value(read)) << "frame " << f;
        }
        // The voice would loop on and be added to the next case's output.
        ASSERT_EQ(channel->stop(), kOk);
    }
}

TEST_F(KitTest, MutePanAndGroupVolumeShapeTheMix)
{
    Sound* tone = MakeSound(48000, 48000, [](unsigned int) { return 1.0f; });
    ChannelGroup* group = nullptr;
    ASSERT_EQ(m_System->createChannelGroup("sfx", &group), kOk);
    ChannelGroup* master = nullptr;
    ASSERT_EQ(m_System->getMasterChannelGroup(&master), kOk);
    ChannelGroup* parent = nullptr;
    // A new group hangs under the master without being attached by hand.
    ASSERT_EQ(group->getParentGroup(&parent), kOk);
    EXPECT_EQ(parent, master);
    Channel* channel = nullptr;
    ASSERT_EQ(m_System->playSound(kChannelFree, tone, true, &channel), kOk);
    ASSERT_EQ(channel->setChannelGroup(group), kOk);
    ASSERT_EQ(group->setVolume(0.5f), kOk);
    // Fully right: the left output gets nothing, and the right gets 1.0 times the group's 0.5.
    ASSERT_EQ(channel->setPan(1.0f), kOk);
    ASSERT_EQ(channel->setPaused(false), kOk);
    std::vector<float> out = Advance(8);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[1], 0.5f);
    ASSERT_EQ(channel->setMute(true), kOk);
    EXPECT_EQ(MaxAbs(Advance(8)), 0.0f);
    // Unmuted first, so that the silence below can come only from the paused group.
    ASSERT_EQ(channel->setMute(false), kOk);
    ASSERT_EQ(group->setPaused(true), kOk);
    unsigned int before = 0;
    // Read on both sides of the mix: pausing the group must hold the voice in place, not just
    // silence it.
    channel->getPosition(&before, kTimeUnitPCM);
    EXPECT_EQ(MaxAbs(Advance(8)), 0.0f);
    unsigned int after = 0;
    channel->getPosition(&after, kTimeUnitPCM);
    EXPECT_EQ(before, after);
}

TEST_F(KitTest, VoiceLimitStealsTheLeastImportantAndItsHandleReportsStolen)
{
    m_System->release();
    ASSERT_EQ(System_Create(&m_System), kOk);
    ASSERT_EQ(m_System->setOutput(kOutputManual), kOk);
    // Two separate limits: one real voice that is mixed, and below it two channels that can be
    // played. The first makes a voice virtual, the second makes playSound steal. The fixture's
    // system is replaced because this has to be set before init.
    ASSERT_EQ(m_System->setSoftwareChannels(1), kOk);
    ASSERT_EQ(m_System->init(2, 0, nullptr), kOk);
    Sound* tone = MakeSound(48000, 48000, [](unsigned int) { return 0.25f; });
    Channel* important = nullptr;
    Channel* minor = nullptr;
    ASSERT_EQ(m_System->playSound(kChannelFree, tone, false, &important), kOk);
    // A lower number is more important, so 0 outranks the 200 given to the second voice.
    ASSERT_EQ(important->setPriority(0), kOk);
    ASSERT_EQ(m_System->playSound(kChannelFree, tone, false, &minor), kOk);
    ASSERT_EQ(minor->setPriority(200), kOk);
    // One real voice: only the important channel is heard.
    std::vector<float> out = Advance(4);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    // Starts as false so that the check shows the call reported the virtual voice. Its handle
    // still works, unlike a stolen one.
    bool isVirtual = false;
    EXPECT_EQ(minor->isVirtual(&isVirtual), kOk);
    EXPECT_TRUE(isVirtual);
    Channel* third = nullptr;
    // Both channels are taken, so this call takes the one with priority 200. The old handle then
    // answers with the stolen result instead of acting on the new voice.
    ASSERT_EQ(m_System->playSound(kChannelFree, tone, false, &third), kOk);
    EXPECT_EQ(minor->setVolume(1.0f), kErrChannelStolen);
    EXPECT_STREQ(ErrorText(kErrChannelStolen), ErrorText(10));
    // A sound less important than every voice gets none.
    ASSERT_EQ(third->setPriority(0), kOk);
    // Gives later plays of this sound priority 100. Both channels now hold priority 0, so the new
    // voice outranks neither and playSound refuses it.
    ASSERT_EQ(tone->setDefaults(48000.0f, 1.0f, 0.0f, 100), kOk);
    Channel* refused = nullptr;
    EXPECT_EQ(m_System->playSound(kChannelFree, tone, false, &refused), kErrChannelStolen);
    EXPECT_EQ(refused, nullptr);
}

TEST_F(KitTest, AStoppedVoiceGivesItsRealVoiceToTheNext)
{
    m_System->release();
    ASSERT_EQ(System_Create(&m_System), kOk);
    ASSERT_EQ(m_System->setOutput(kOutputManual), kOk);
    ASSERT_EQ(m_System->setSoftwareChannels(1), kOk);
    // Four channels for at most two voices, so nothing is stolen here and only the single real
    // voice is fought over.
    ASSERT_EQ(m_System->init(4, 0, nullptr), kOk);
    // The levels tell who is heard: 0.5 for the important voice, 0.125 for the minor one, and
    // 0.625 if both were mixed.
    Sound* loud = MakeSound(48000, 48000, [](unsigned int) { return 0.5f; });
    Sound* quiet = MakeSound(48000, 48000, [](unsigned int) { return 0.125f; });
    Channel* important = nullptr;
    Channel* minor = nullptr;
    ASSERT_EQ(m_System->playSound(kChannelFree, loud, false, &important), kOk);
    ASSERT_EQ(important->setPriority(0), kOk);
    ASSERT_EQ(m_System->playSound(kChannelFree, quiet, false, &minor), kOk);
    ASSERT_EQ(minor->setPriority(200), kOk);
    EXPECT_FLOAT_EQ(Advance(4)[0], 0.5f);
    // Stopping frees the real voice, and the minor voice must get it by the next mix with no
    // update call between.
    ASSERT_EQ(important->stop(), kOk);
    EXPECT_FLOAT_EQ(Advance(4)[0], 0.125f) << "the stopped voice no longer holds the one real voice";
    bool isVirtual = true;
    EXPECT_EQ(minor->isVirtual(&isVirtual), kOk);
    EXPECT_FALSE(isVirtual);
    // Played again, the important sound takes the real voice back.
    ASSERT_EQ(m_System->playSound(kChannelFree, loud, false, &important), kOk);
    // The replayed channel is given its priority again here, because the earlier setting was made
    // on the voice that was stopped.
    ASSERT_EQ(important->setPriority(0), kOk);
    EXPECT_FLOAT_EQ(Advance(4)[0], 0.5f);
}

// Notes how often the end callback ran and on which thread. The members are static because the
// callback receives just the channel and has no other way to reach the test.
struct EndRecord
{
    static inline int calls = 0;
    static inline std::thread::id thread;
    static Result OnEnd(Channel*)
    {
        ++calls;
        thread = std::this_thread::get_id();
        return kOk;
    }
};

TEST_F(KitTest, ChannelEndCallbackRunsInsideUpdate)
{
    // The count is shared by the whole process, so it starts from 0 here even when the test is
    // repeated.
    EndRecord::calls = 0;
    Sound* tone = MakeSound(100, 48000, [](unsigned int) { return 0.1f; });
    Channel* channel = nullptr;
    ASSERT_EQ(m_System->playSound(kChannelFree, tone, false, &channel), kOk);
    ASSERT_EQ(channel->setCallback(&EndRecord::OnEnd), kOk);
    // Mixing 200 frames runs past the tone's 100. The end has happened by now, but the callback is
    // held back until update.
    Advance(200);
    EXPECT_EQ(EndRecord::calls, 0);
    ASSERT_EQ(m_System->update(), kOk);
    EXPECT_EQ(EndRecord::calls, 1);
    // The callback ran on the thread that called update, so it may touch this thread's data
    // without a lock.
    EXPECT_EQ(EndRecord::thread, std::this_thread::get_id());
    // A second update must not report the same end again.
    ASSERT_EQ(m_System->update(), kOk);
    EXPECT_EQ(EndRecord::calls, 1);
}

// A unit that multiplies by a factor the test owns. It reads the factor at each call through
// plugindata, so the pointed-to float must stay alive for as long as the unit is mixed.
struct Gain
{
    static Result Read(DSPState* state, float* in, float* out, unsigned int length, int, int outChannels)
    {
        const float factor = *static_cast<float*>(state->plugindata);
        // One index serves both buffers, which holds only while input and output have the same
        // number of channels.
        for (unsigned int i = 0; i < length * static_cast<unsigned int>(outChannels); ++i)
            out[i] = in[i] * factor;
        return kOk;
    }
};

TEST_F(KitTest, GroupUnitsHaveOrderedInputsBypassAndUserData)
{
    float factor = 2.0f;
    DSPDescription description{};
    std::snprintf(description.name, sizeof(description.name), "Gain");
    description.read = &Gain::Read;
    // Reaches Gain::Read as plugindata. The setUserData call further down changes what getUserData
    // returns, yet the factor still applies afterwards, so the two pointers are kept apart.
    description.userdata = &factor;
    DSP* gain = nullptr;
    ASSERT_EQ(m_System->createDSP(&description, &gain), kOk);
    ChannelGroup* master = nullptr;
    ASSERT_EQ(m_System->getMasterChannelGroup(&master), kOk);
    ChannelGroup* a = nullptr;
    ChannelGroup* b = nullptr;
    // The order of creation sets the order of inputs: a becomes input 0 and b input 1.
    ASSERT_EQ(m_System->createChannelGroup("a", &a), kOk);
    ASSERT_EQ(m_System->createChannelGroup("b", &b), kOk);
    // The unit is placed between the master's head and the groups that fed it, so all that the
    // groups play passes through it.
    ASSERT_EQ(master->addDSP(gain, nullptr), kOk);
    // The head takes the unit as its only input; the unit holds the groups in order.
    DSP* head = nullptr;
    ASSERT_EQ(master->getDSPHead(&head), kOk);
    DSP* input = nullptr;
    ASSERT_EQ(head->getInput(0, &input, nullptr), kOk);
    EXPECT_EQ(input, gain);
    DSP* first = nullptr;
    DSP* aHead = nullptr;
    ASSERT_EQ(gain->getInput(0, &first, nullptr), kOk);
    ASSERT_EQ(a->getDSPHead(&aHead), kOk);
    EXPECT_EQ(first, aHead);
    int sentinel = 7;
    ASSERT_EQ(gain->setUserData(&sentinel), kOk);
    void* data = nullptr;
    ASSERT_EQ(gain->getUserData(&data), kOk);
    EXPECT_EQ(data, &sentinel);

    Sound* tone = MakeSound(48000, 48000, [](unsigned int) { return 0.25f; });
    Channel* channel = nullptr;
    ASSERT_EQ(m_System->playSound(kChannelFree, tone, false, &channel), kOk);
    // Group b is the unit's second input, so hearing 0.25 doubled to 0.5 shows that inputs after
    // the first are mixed too.
    ASSERT_EQ(channel->setChannelGroup(b), kOk);
    EXPECT_FLOAT_EQ(Advance(4)[0], 0.5f);
    // A bypassed unit stays in the chain and passes its input on unchanged, so the level falls
    // back to 0.25.
    ASSERT_EQ(gain->setBypass(true), kOk);
    EXPECT_FLOAT_EQ(Advance(4)[0], 0.25f);
    // The head already takes its input from this unit, so feeding the head back into it would
    // close a loop. The call is refused with code 17.
    EXPECT_EQ(gain->addInput(head, nullptr), 17);
}

// Works in its input block: halves it there, then writes the output from it.
Result HalveInPlace(DSPState*, float* in, float* out, unsigned int length, int, int outChannels)
{
    for (unsigned int i = 0; i < length * static_cast<unsigned int>(outChannels); ++i)
    {
        // The caller's input block is changed here on purpose. It has to be filled afresh for
        // every block, or values halved once would be halved again.
        in[i] *= 0.5f;
        out[i] = in[i];
    }
    return kOk;
}

TEST_F(KitTest, AUnitThatWorksInItsInputGivesEachBlockFromThatBlocksOwnInput)
{
    DSPDescription description{};
    std::snprintf(description.name, sizeof(description.name), "Halve");
    description.read = &HalveInPlace;
    DSP* halve = nullptr;
    ASSERT_EQ(m_System->createDSP(&description, &halve), kOk);
    ChannelGroup* master = nullptr;
    ASSERT_EQ(m_System->getMasterChannelGroup(&master), kOk);
    ASSERT_EQ(master->addDSP(halve, nullptr), kOk);
    // A ramp, so that every frame of every block differs.
    Sound* ramp = MakeSound(4800, 48000, [](unsigned int i) { return static_cast<float>(i % 100) / 128.0f; });
    Channel* channel = nullptr;
    ASSERT_EQ(m_System->playSound(kChannelFree, ramp, false, &channel), kOk);
    for (unsigned int block = 0; block < 3; ++block)
    {
        // Three blocks of 64 frames reach frame 191, so the ramp starts over at frame 100, which
        // is frame 36 of the second block.
        const std::vector<float> out = Advance(64);
        for (unsigned int f = 0; f < 64; ++f)
        {
            // For example, block 1 frame 0 is sample 64: 64 / 128 is 0.5, and halved once it is
            // 0.25. A second halving would give 0.125.
            const float expected = 0.5f * static_cast<float>((block * 64 + f) % 100) / 128.0f;
            ASSERT_FLOAT_EQ(expected, out[2 * f]) << "block " << block << " frame " << f;
            ASSERT_FLOAT_EQ(expected, out[2 * f + 1]) << "block " << block << " frame " << f;
        }
    }
}

TEST_F(KitTest, TheReverbUnitBesideTheMasterStaysSilent)
{
    DSP* root = nullptr;
    ASSERT_EQ(m_System->getDSPHead(&root), kOk);
    int inputs = 0;
    ASSERT_EQ(root->getNumInputs(&inputs), kOk);
    // Fatal on purpose: the next call asks for input 1 and needs it to exist.
    ASSERT_EQ(inputs, 2);
    DSP* reverb = nullptr;
    ASSERT_EQ(root->getInput(1, &reverb, nullptr), kOk);
    char name[32] = {};
    ASSERT_EQ(reverb->getInfo(name, nullptr, nullptr, nullptr, nullptr), kOk);
    EXPECT_STREQ(name, "SFX Reverb");
    Sound* tone = MakeSound(48000, 48000, [](unsigned int) { return 0.25f; });
    Channel* channel = nullptr;
    ASSERT_EQ(m_System->playSound(kChannelFree, tone, false, &channel), kOk);
    ChannelGroup* master = nullptr;
    m_System->getMasterChannelGroup(&master);
    DSP* masterHead = nullptr;
    master->getDSPHead(&masterHead);
    // The master is taken off the root and fed to the reverb alone. With the direct path gone,
    // anything heard would have to come out of the reverb unit.
    ASSERT_EQ(masterHead->disconnectFrom(root), kOk);
    ASSERT_EQ(reverb->addInput(masterHead, nullptr), kOk);
    EXPECT_EQ(MaxAbs(Advance(16)), 0.0f);
}

// The gain is one over the distance, which must not be zero. The test keeps source and listener 4
// and then 2 units apart.
float InverseRolloff(Channel*, float distance)
{
    return 1.0f / distance;
}

TEST_F(KitTest, TheRolloffCallbackGivesThe3DGain)
{
    ASSERT_EQ(m_System->set3DRolloffCallback(&InverseRolloff), kOk);
    Sound* tone = MakeSound(
        48000, 48000, [](unsigned int) { return 1.0f; }, kModeLoopOff | kMode3D);
    Channel* channel = nullptr;
    ASSERT_EQ(m_System->playSound(kChannelFree, tone, false, &channel), kOk);
    // The listener has not been placed yet and counts as standing at the origin, so the distance
    // is 4 and the gain 0.25.
    Vector position{0.0f, 0.0f, 4.0f};
    ASSERT_EQ(channel->set3DAttributes(&position, nullptr), kOk);
    EXPECT_FLOAT_EQ(Advance(2)[0], 0.25f);
    Vector listener{0.0f, 0.0f, 2.0f};
    // Moving only the listener to 2 halves the distance, and the gain must follow at the next mix
    // although the channel was not touched.
    ASSERT_EQ(m_System->set3DListenerAttributes(0, &listener, nullptr, nullptr, nullptr), kOk);
    EXPECT_FLOAT_EQ(Advance(2)[0], 0.5f);
    // Index 0 is the single listener here; 1 is already out of range.
    EXPECT_EQ(m_System->set3DListenerAttributes(1, &listener, nullptr, nullptr, nullptr), kErrInvalidParam);
}

// Code 95 is the last with a text of its own; from 96 on the text is the unknown one.
TEST(KitErrors, TextsForQuotedCodesAndUnknownAbove95)
{
    EXPECT_STREQ(ErrorText(23), "File not found.");
    EXPECT_STREQ(ErrorText(37), "An invalid parameter was passed to this function.");
    EXPECT_STREQ(ErrorText(80), "A command issued was not supported by this object.");
    EXPECT_STREQ(ErrorText(96), "Unknown error.");
    EXPECT_STRNE(ErrorText(95), "Unknown error.");
}

TEST(KitErrors, EveryResultTheKitReturnsNamesItsCause)
{
    // The results the kit's own calls and its decoders give back.
    const Result returned[] = {2,  10, 17, 18, 19, 20, 22, 23, 25, 33, 36,
                               37, 38, 43, 44, 46, 54, 60, 77, 80, 95};
    // Held as a std::string so that the check in the loop compares characters. Two plain char
    // pointers would be compared by address.
    const std::string generic = ErrorText(47);
    for (Result result : returned)
    {
        SCOPED_TRACE(result);
        EXPECT_NE(generic, ErrorText(result));
        EXPECT_STRNE("Unknown error.", ErrorText(result));
    }
    // Distinct causes read differently.
    EXPECT_STRNE(ErrorText(33), ErrorText(36));
    EXPECT_STRNE(ErrorText(10), ErrorText(46));
}

TEST(KitSwitches, FaultsAreCountedAndConsumed)
{
    ResetTestSwitches();
    // One fault with result 60 is armed for init: the first init returns it and uses it up, and
    // the second goes through on the same system.
    InjectFault(KitCall::Init, 60, 1);
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system), kOk);
    ASSERT_EQ(system->setOutput(kOutputManual), kOk);
    EXPECT_EQ(system->init(4, 0, nullptr), 60);
    EXPECT_EQ(system->init(4, 0, nullptr), kOk);
    // The failed call counts as well. The count runs from the reset at the top of the test.
    EXPECT_EQ(CallCount(KitCall::Init), 2);
    // Starts at -1 so that a reported 0 can be told from a value never written.
    int drivers = -1;
    // The system is initialised by now, and the number of real voices can no longer be set.
    ASSERT_EQ(system->setSoftwareChannels(4), kErrInvalidParam);
    system->release();
    ASSERT_EQ(System_Create(&system), kOk);
    ASSERT_EQ(system->getNumDrivers(&drivers), kOk);
    EXPECT_EQ(drivers, 0);
    system->release();
    // These tests have no fixture, so the reset is done by hand to keep faults and counts away
    // from the tests that follow.
    ResetTestSwitches();
}

TEST(KitOutputs, NoSoundOutputAdvancesTheClockOnItsOwnThread)
{
    ResetTestSwitches();
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system), kOk);
    ASSERT_EQ(system->setOutput(kOutputNoSound), kOk);
    ASSERT_EQ(system->init(8, 0, nullptr), kOk);
    // This output is driven by its own thread, so a caller may not advance it. That is why the
    // clock is polled below.
    EXPECT_EQ(system->advance(16, nullptr), kErrUnsupported);
    unsigned int high = 0, low = 0;
    // Waits at least a second before giving up, and leaves as soon as the clock has moved.
    for (int i = 0; i < 500 && low == 0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        system->getDSPClock(&high, &low);
    }
    EXPECT_GT(low, 0u);
    // The clock moves by whole blocks of 1024 frames, so whatever moment it is read at, it stands
    // on a block edge.
    EXPECT_EQ(low % 1024u, 0u);
    system->release();
}

TEST(KitOutputs, WavWriterWritesTheMix)
{
    ResetTestSwitches();
    const std::string path = ::testing::TempDir() + "audiokit_mix.wav";
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system), kOk);
    ASSERT_EQ(system->setOutput(kOutputWavWriter), kOk);
    // The path is set before init, which starts the output that writes to it.
    ASSERT_EQ(system->setOutputFileName(path.c_str()), kOk);
    ASSERT_EQ(system->init(8, 0, nullptr), kOk);
    CreateSoundExInfo info;
    info.length = 48000;
    info.numchannels = 1;
    info.defaultfrequency = 48000;
    Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(nullptr, kModeOpenUser | kModeLoopNormal, &info, &sound), kOk);
    void* data = nullptr;
    unsigned int length = 0;
    ASSERT_EQ(sound->lock(0, 48000, &data, nullptr, &length, nullptr), kOk);
    std::fill(static_cast<float*>(data), static_cast<float*>(data) + length, 0.5f);
    ASSERT_EQ(system->playSound(kChannelFree, sound, false, nullptr), kOk);
    unsigned int high = 0, low = 0;
    // The writer runs on its own thread, so the test waits for 4096 frames, with a bound of at
    // least two seconds.
    for (int i = 0; i < 1000 && low < 4096; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        system->getDSPClock(&high, &low);
    }
    // Released before the file is opened for reading, so that the writer is finished with it.
    system->release();
    SF_INFO read{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &read);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(read.channels, 2);
    EXPECT_EQ(read.samplerate, 48000);
    // Fatal, because frame 2048 is read below and a shorter file would put it outside the buffer.
    ASSERT_GE(read.frames, 4096);
    std::vector<float> frames(static_cast<size_t>(read.frames) * 2);
    sf_readf_float(file, frames.data(), read.frames);
    sf_close(file);
    // The writer was running before the sound was started, so the first frames may be silent; the
    // check looks further in. The tolerance is two steps of a 16-bit sample.
    EXPECT_NEAR(frames[2048 * 2], 0.5f, 1.0f / 16384.0f);
    std::remove(path.c_str());
}

// The time the writer sees, moved by hand. It is a global because the writer's clock is a plain
// function pointer that can carry no state.
double s_WriterSeconds = 0.0;
double WriterSeconds()
{
    return s_WriterSeconds;
}

TEST(KitOutputs, WavWriterOnAClockWritesUpToTheClockAtEachUpdateAndNotOnItsOwn)
{
    ResetTestSwitches();
    const std::string path = ::testing::TempDir() + "audiokit_clocked_mix.wav";
    s_WriterSeconds = 0.0;
    // Has to be set before init, which is where a system picks up its clock.
    SetWavWriterClock(&WriterSeconds);
    // The clock is process-wide: cleared whatever the test's end.
    const std::unique_ptr<void, void (*)(void*)> clearClock(&s_WriterSeconds,
                                                            [](void*) { SetWavWriterClock(nullptr); });
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system), kOk);
    ASSERT_EQ(system->setOutput(kOutputWavWriter), kOk);
    ASSERT_EQ(system->setOutputFileName(path.c_str()), kOk);
    ASSERT_EQ(system->init(8, 0, nullptr), kOk);
    // Taken at init: clearing it now leaves this system on the clock.
    SetWavWriterClock(nullptr);
    unsigned int high = 0, low = 0;
    // A quarter of a second on the clock: that span, silent, and no more,
    // however long the wall clock then runs.
    s_WriterSeconds = 0.25;
    // 0.25 s at 48000 frames a second is 12000 frames, all written inside this call.
    ASSERT_EQ(system->update(), kOk);
    // Real time passes here, so a writer running on a thread of its own would move the clock
    // beyond 12000.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    system->getDSPClock(&high, &low);
    EXPECT_EQ(low, 12000u);
    // A sound played now starts at the clock's sample; the next update writes
    // it up to the half second.
    CreateSoundExInfo info;
    info.length = 48000;
    info.numchannels = 1;
    info.defaultfrequency = 48000;
    Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(nullptr, kModeOpenUser | kModeLoopNormal, &info, &sound), kOk);
    void* data = nullptr;
    unsigned int length = 0;
    ASSERT_EQ(sound->lock(0, 48000, &data, nullptr, &length, nullptr), kOk);
    std::fill(static_cast<float*>(data), static_cast<float*>(data) + length, 0.5f);
    ASSERT_EQ(system->playSound(kChannelFree, sound, false, nullptr), kOk);
    // The target is the absolute tick 24000, so this update adds the 12000 frames from the quarter
    // to the half second.
    s_WriterSeconds = 0.5;
    ASSERT_EQ(system->update(), kOk);
    // A clock standing still or going back writes nothing.
    ASSERT_EQ(system->update(), kOk);
    // 0.4 s would be tick 19200, behind the 24000 already written; the clock must stay where it
    // is.
    s_WriterSeconds = 0.4;
    ASSERT_EQ(system->update(), kOk);
    system->getDSPClock(&high, &low);
    EXPECT_EQ(low, 24000u);
    system->release();
    SF_INFO read{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &read);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(read.channels, 2);
    // An exact count: neither the repeated updates nor the release may add frames.
    ASSERT_EQ(read.frames, 24000);
    std::vector<float> frames(static_cast<size_t>(read.frames) * 2);
    sf_readf_float(file, frames.data(), read.frames);
    sf_close(file);
    // The search runs over interleaved samples, so the index is halved to get a frame: 24000 / 2
    // is 12000, the tick at which the sound was played.
    const auto firstSound = std::find_if(frames.begin(), frames.end(), [](float s) { return s != 0.0f; });
    EXPECT_EQ((firstSound - frames.begin()) / 2, 12000);
    EXPECT_NEAR(frames[12000 * 2], 0.5f, 1.0f / 16384.0f);
    // The right sample of the very last frame, which shows that the sound fills the span to its
    // end.
    EXPECT_NEAR(frames[23999 * 2 + 1], 0.5f, 1.0f / 16384.0f);
    std::remove(path.c_str());
}

TEST_F(KitTest, NonBlockingSoundsOpenOnTheLoaderThread)
{
    // A 16-bit raw sound from memory, opened in the background.
    std::vector<int16_t> pcm(4800);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(i);
    CreateSoundExInfo info;
    // A raw sound in memory is measured in bytes: 4800 samples of two bytes are 9600, which
    // getLength turns back into 4800 frames.
    info.length = static_cast<unsigned int>(pcm.size() * 2);
    info.numchannels = 1;
    info.defaultfrequency = 24000;
    info.format = kFormatPCM16;
    Sound* sound = nullptr;
    ASSERT_EQ(m_System->createSound(reinterpret_cast<const char*>(pcm.data()),
                                    kModeOpenMemory | kModeOpenRaw | kModeNonBlocking, &info, &sound),
              kOk);
    // Wiped as soon as createSound returns, while the open may still be running. Sample 100 is
    // read correctly below only if the kit no longer needs the caller's buffer by then.
    pcm.assign(pcm.size(), 0);
    OpenState state = kOpenStateLoading;
    // Waits at least two seconds before giving up; the sound must be ready before its length and
    // data are read.
    for (int i = 0; i < 2000 && state == kOpenStateLoading; ++i)
    {
        ASSERT_EQ(sound->getOpenState(&state, nullptr, nullptr), kOk);
        if (state == kOpenStateLoading)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(state, kOpenStateReady);
    unsigned int length = 0;
    ASSERT_EQ(sound->getLength(&length, kTimeUnitPCM), kOk);
    EXPECT_EQ(length, 4800u);
    float value = 0.0f;
    ASSERT_EQ(sound->readData(100, &value, 1, nullptr), kOk);
    // Sample 100 holds the integer 100, and 16-bit samples are scaled by 1 / 32768.
    EXPECT_FLOAT_EQ(value, 100.0f / 32768.0f);

    // A missing file fails in the background with the file result.
    Sound* missing = nullptr;
    // In the background mode createSound succeeds even for a missing file; the failure shows up
    // later through getOpenState.
    ASSERT_EQ(m_System->createSound("/nonexistent/x.wav", kModeNonBlocking, nullptr, &missing), kOk);
    Result result = kOk;
    state = kOpenStateLoading;
    for (int i = 0; i < 2000 && state == kOpenStateLoading; ++i)
    {
        // Not asserted to be kOk as above, since the return value carries the result of the open
        // itself.
        result = missing->getOpenState(&state, nullptr, nullptr);
        if (state == kOpenStateLoading)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(state, kOpenStateError);
    EXPECT_EQ(result, kErrFileNotFound);
    EXPECT_EQ(m_System->playSound(kChannelFree, missing, false, nullptr), kErrNotReady);
    // A sound that failed to open is still a handle the caller has to release.
    EXPECT_EQ(missing->release(), kOk);
}

TEST_F(KitTest, WavFilesOpenThroughTheFileCallbacks)
{
    const std::string path = ::testing::TempDir() + "audiokit_in.wav";
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    std::vector<short> frames(200);
    // The largest value is 19900, which fits in a short. Every sample differs, so a wrong frame or
    // swapped channels would show.
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<short>(i * 100);
    // Counts frames, not samples: 100 stereo frames use up all 200 values.
    sf_writef_short(file, frames.data(), 100);
    // Closing completes the file before the kit opens it.
    sf_close(file);
    Sound* sound = nullptr;
    ASSERT_EQ(m_System->createSound(path.c_str(), kModeLoopOff, nullptr, &sound), kOk);
    SoundType type;
    int channels = 0;
    ASSERT_EQ(sound->getFormat(&type, nullptr, &channels, nullptr), kOk);
    EXPECT_EQ(type, kSoundTypeWav);
    EXPECT_EQ(channels, 2);
    float rate = 0.0f;
    ASSERT_EQ(sound->getDefaults(&rate, nullptr, nullptr, nullptr), kOk);
    EXPECT_EQ(rate, 22050.0f);
    float pair[2];
    // Frame 3 of a stereo sound is samples 6 and 7, that is 600 and 700, so the right one is 700 /
    // 32768.
    ASSERT_EQ(sound->readData(3, pair, 1, nullptr), kOk);
    EXPECT_FLOAT_EQ(pair[1], 700.0f / 32768.0f);
    std::remove(path.c_str());
    Sound* missing = nullptr;
    // The file has just been removed. Without the background mode, createSound itself returns the
    // file error.
    EXPECT_EQ(m_System->createSound(path.c_str(), 0, nullptr, &missing), kErrFileNotFound);
}

TEST(KitAdpcm, EncodedBlocksDecodeWithinTheQuantisationBound)
{
    for (int channels : {1, 2, 6})
    {
        // One block is 64 frames for each channel, interleaved.
        std::vector<int16_t> in(static_cast<size_t>(64 * channels));
        for (int f = 0; f < 64; ++f)
            for (int c = 0; c < channels; ++c)
                in[static_cast<size_t>(f) * channels + c] =
                    static_cast<int16_t>(8000.0 * std::sin(2 * kPi * (f + 10 * c) / 32.0));
        // For each channel, 64 samples at 4 bits take 32 bytes, and 4 more hold its header.
        std::vector<uint8_t> block(static_cast<size_t>(36 * channels));
        EncodeImaAdpcmBlock(in.data(), channels, block.data());
        std::vector<int16_t> out(in.size());
        DecodeImaAdpcmBlock(block.data(), channels, out.data());
        int worst = 0;
        for (size_t i = 0; i < in.size(); ++i)
            worst = std::max(worst, std::abs(in[i] - out[i]));
        // The coding is lossy, so the largest error is bounded instead of zero: 1200 is 15 percent
        // of the 8000 peak.
        EXPECT_LT(worst, 1200) << channels << " channels";
    }
}
} // namespace
