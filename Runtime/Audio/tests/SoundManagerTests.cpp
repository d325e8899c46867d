/*
 * Checks the sound manager, its channels and the audio clips built on them by running them against
 * the kit with small banks and WAV files written to the temporary folder. Load progress, deferred
 * starts and the release of disposed sounds move on in the manager's Update, so tests hold the
 * kit's loader to freeze a load, let it go, and update until the expected state appears. What
 * reached the kit is read from call counts, a log of channel calls, injected faults and captured
 * log lines. The fixtures build up in layers: audio manager, then sound manager, then a clip, and
 * they are taken down in the reverse order. Kit settings that a test changes are global to the
 * process, which is why teardown resets them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Audio/tests/AudioTestDownload.h"
#include "Runtime/Audio/tests/AudioTestSupport.h"
#include "Testing/Fsb5Writer.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/ObjectTransferBytes.h"

namespace
{
using audio_test::AudioManagerTest;

// Base mode for the GetHandle calls below. Used alone, the load finishes inside the call; with
// kModeNonBlocking added, the handle comes back while the bank is still opening.
constexpr uint32_t kBankMode = 0x52u | audiokit::kModeCreateSample;

// The stream is closed when the function returns, so the bytes are on disk before the caller hands
// the path to the kit. A file of the same name is overwritten, so tests use distinct names.
std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::string path = testing::TempDir() + name;
    // Binary mode matters: text mode on Windows would expand each 0x0A byte in the bank and shift
    // everything after it.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A bank of `samples` mono ramps of 4,800 frames at 48 kHz.
StreamedResource WriteBank(const std::string& name, int samples = 1)
{
    Fsb5BankSpec spec;
    for (int s = 0; s < samples; ++s)
    {
        Fsb5SampleSpec sample;
        sample.name = "s" + std::to_string(s);
        sample.frequency = 48000;
        // The ramp restarts after 100 frames and climbs from 0 to 99 / 200 = 0.495. 4,800 frames
        // at 48 kHz last 0.1 s, the length the clip tests give clips that play this bank.
        for (int i = 0; i < 4800; ++i)
            sample.pcm.push_back(static_cast<float>(i % 100) / 200.0f);
        spec.samples.push_back(sample);
    }
    const std::vector<uint8_t> bytes = WriteFsb5Bank(spec);
    StreamedResource resource;
    resource.m_Source = WriteFile(name, bytes).c_str();
    resource.m_Offset = 0;
    // The bank fills the whole file, so the resource starts at offset 0 and its size is the byte
    // count of the file.
    resource.m_Size = bytes.size();
    return resource;
}

// A mono 16-bit WAV file of 480 frames.
StreamedResource WriteWav(const std::string& name)
{
    std::vector<int16_t> samples;
    // The largest value is 479 * 50 = 23,950, which still fits a signed 16-bit sample.
    for (int i = 0; i < 480; ++i)
        samples.push_back(static_cast<int16_t>(i * 50));
    const std::vector<uint8_t> bytes = audio_test::MakeWavBytes(samples);
    StreamedResource resource;
    resource.m_Source = WriteFile(name, bytes).c_str();
    resource.m_Size = bytes.size();
    return resource;
}

// Adds a sound manager, driven by hand through Update, to the audio manager of the base fixture.
// Tests derived from it can count on GetSoundManager() being non-null from the end of SetUp until
// the base TearDown runs.
class SoundManagerTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        // The output is pulled by the tests through advance() rather than running in real time.
        // The buffers passed there hold two floats per frame, matching the 2 given here.
        ManualDriver(2);
        MakeManager();
        // A fatal failure here ends SetUp and makes gtest skip the test body, so Sounds() is not
        // called on a null pointer.
        ASSERT_NE(nullptr, GetSoundManager());
        // The banks are plain files of the test's temporary folder.
        GetAudioManager().GetFMODSystem()->setFileSystem(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                         -1);
    }
    void TearDown() override
    {
        // These three settings outlive a test object, and a failed ASSERT leaves a test before its
        // own clean-up. Resetting them here keeps a held loader, a fake clock or an owner hook
        // from reaching the next test, and lets pending loads end before the kit is stopped.
        audiokit::HoldLoader(false);
        StuckLoopWatchdog::SetClock(nullptr);
        SoundChannelInstance::SetOwnerChannelStoppedFunction(nullptr);
        AudioManagerTest::TearDown();
        EXPECT_EQ(nullptr, GetSoundManager()) << "the kit's stop deletes the sound manager";
    }
    // Dereferences without a check, so it may be called only while the manager exists: after SetUp
    // has made it and before the base TearDown deletes it.
    SoundManager& Sounds() { return *GetSoundManager(); }

    // Updates until the handle's state is no longer `state` (or 5 s pass).
    void UpdateWhile(const SoundHandle& handle, SoundHandle::LoadState state)
    {
        // A steady clock keeps the limit unaffected by changes of the system time. Running out of
        // time is not reported here; the caller's next check on the state fails instead.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The state is looked at after each single Update, so the loop stops on the very update
        // that changed it. That lets a caller observe a short-lived state such as
        // kLoadStateSubSoundOpening instead of running past it. If the state already differs on
        // entry, no update is made.
        while (SoundHandleAPI::GetLoadState(handle) == state && std::chrono::steady_clock::now() < end)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Sounds().Update();
        }
    }
};

// Walks one handle through the states in order, then covers the two other outcomes: a file with no
// subsounds and a file that is no sound at all.
TEST_F(SoundManagerTest, LoadStatesMoveThroughOpeningToLoadedOrFailed)
{
    // Two samples are written and index 1 is requested, so the handle refers to a subsound inside
    // a bank and GetBank() has something to return.
    const StreamedResource bank = WriteBank("sound_states.fsb", 2);
    audiokit::HoldLoader(true);
    SoundHandle handle = Sounds().GetHandle(bank, 1, kBankMode | audiokit::kModeNonBlocking, 0, nullptr);
    EXPECT_EQ(SoundHandle::kLoadStateBankOpening, SoundHandleAPI::GetLoadState(handle));
    // With the loader held, an update must leave the state alone; it polls the kit's progress and
    // does not wait for it.
    Sounds().Update();
    EXPECT_EQ(SoundHandle::kLoadStateBankOpening, SoundHandleAPI::GetLoadState(handle));
    audiokit::HoldLoader(false);
    UpdateWhile(handle, SoundHandle::kLoadStateBankOpening);
    // The subsound is part of the opened bank: it reports ready at the next look.
    EXPECT_EQ(SoundHandle::kLoadStateSubSoundOpening, SoundHandleAPI::GetLoadState(handle));
    EXPECT_NE(nullptr, handle->GetBank());
    // Exactly one more update separates the opened bank from the loaded subsound, so this is a
    // single call and not a loop.
    Sounds().Update();
    EXPECT_EQ(SoundHandle::kLoadStateLoaded, SoundHandleAPI::GetLoadState(handle));
    EXPECT_EQ(1u, Sounds().GetLoadedCount());

    // A file without subsounds goes straight to loaded, and is its own sound.
    SoundHandle wav = Sounds().GetHandle(WriteWav("sound_states.wav"), 0,
                                         kBankMode | audiokit::kModeNonBlocking, 0, nullptr);
    UpdateWhile(wav, SoundHandle::kLoadStateBankOpening);
    EXPECT_EQ(SoundHandle::kLoadStateLoaded, SoundHandleAPI::GetLoadState(wav));
    EXPECT_EQ(nullptr, wav->GetBank());

    // A file that does not open ends failed, and failed sounds are disposed.
    StreamedResource broken;
    // Sixty-four bytes of value 7 form neither a bank nor a WAV file, so the open fails in the
    // loader after GetHandle has already returned an instance.
    broken.m_Source = WriteFile("sound_states_broken.fsb", std::vector<uint8_t>(64, 7)).c_str();
    broken.m_Size = 64;
    SoundHandle failed = Sounds().GetHandle(broken, 0, kBankMode | audiokit::kModeNonBlocking, 0, nullptr);
    // The instance is polled directly through UpdateLoadState() instead of Sounds().Update(). The
    // manager's update also collects failed sounds, which could take the instance away before its
    // failed state is read.
    SoundHandle::Instance* instance = failed.Get();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (instance->GetLoadState() == SoundHandle::kLoadStateBankOpening &&
           std::chrono::steady_clock::now() < end)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        instance->UpdateLoadState();
    }
    EXPECT_EQ(SoundHandle::kLoadStateFailed, instance->GetLoadState());
    EXPECT_FALSE(failed.CreateChannel(false).IsValid()) << "a failed sound plays silently";
}

// Contrasts the two ways a load can fail. A blocking load knows the result before GetHandle
// returns and gives back a null handle, whose state reads as kLoadStateNone; a non-blocking one,
// as in the test above, gives back an instance that later turns to kLoadStateFailed.
TEST_F(SoundManagerTest, ABlockingLoadIsLoadedAtOnceAndAMissingFileGivesAnEmptyHandle)
{
    SoundHandle handle = Sounds().GetHandle(WriteBank("sound_blocking.fsb"), 0, kBankMode, 0, nullptr);
    EXPECT_EQ(SoundHandle::kLoadStateLoaded, SoundHandleAPI::GetLoadState(handle));
    EXPECT_EQ(1u, Sounds().GetLoaded().size_slow());

    // The capture starts after the successful load, so the expected error can only come from the
    // missing file.
    LogCapture capture;
    capture.Expect("Error: Cannot create FMOD::Sound instance for resource");
    StreamedResource missing;
    missing.m_Source = (testing::TempDir() + "no_such_bank.fsb").c_str();
    SoundHandle none = Sounds().GetHandle(missing, 0, kBankMode, 0, nullptr);
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(SoundHandle::kLoadStateNone, SoundHandleAPI::GetLoadState(none));
}

TEST_F(SoundManagerTest, ATypeTheKitRejectsIsRetriedWithoutTheSuggestedType)
{
    // The kit refuses the bank type once; the second call lets it find the type itself.
    audiokit::InjectFault(audiokit::KitCall::CreateSound, audiokit::kErrFormat, 1);
    SoundHandle handle = Sounds().GetHandle(WriteWav("sound_retry.wav"), 0, kBankMode, 0, nullptr);
    EXPECT_EQ(SoundHandle::kLoadStateLoaded, SoundHandleAPI::GetLoadState(handle));
    // Two calls are the refused one and its retry. The fault was injected for a single call, so
    // the second reaches the kit normally.
    EXPECT_EQ(2, audiokit::CallCount(audiokit::KitCall::CreateSound));
}

// Covers the path on which CreateChannel has no sound to play yet: the instance is handed out
// without a kit channel, collects settings, and is attached by the update in which the sound
// becomes loaded.
TEST_F(SoundManagerTest, AChannelRequestedWhileTheBankLoadsStartsWhenItHasLoaded)
{
    audiokit::HoldLoader(true);
    SoundHandle handle = Sounds().GetHandle(WriteBank("sound_waiting.fsb"), 0,
                                            kBankMode | audiokit::kModeNonBlocking, 0, nullptr);
    SoundChannel channel = handle.CreateChannel(false);
    ASSERT_TRUE(channel.IsValid()) << "a channel comes back at once";
    EXPECT_EQ(nullptr, channel->GetFMODChannel());
    EXPECT_TRUE(channel->IsWaiting());
    // Set while there is no kit channel to receive it. The value must be kept in the instance and
    // applied at attachment, which the getVolume call below confirms.
    channel->m_Volume = 0.25f;
    audiokit::HoldLoader(false);
    // A subsound passes through two opening states, so two waits are needed; the first alone would
    // stop before the sound can be played.
    UpdateWhile(handle, SoundHandle::kLoadStateBankOpening);
    UpdateWhile(handle, SoundHandle::kLoadStateSubSoundOpening);
    ASSERT_NE(nullptr, channel->GetFMODChannel());
    EXPECT_FALSE(channel->IsWaiting());
    // Both variables start with values the checks reject, so a getter that wrote nothing would
    // fail the test.
    float volume = 0;
    bool paused = true;
    channel->GetFMODChannel()->getVolume(&volume);
    channel->GetFMODChannel()->getPaused(&paused);
    EXPECT_FLOAT_EQ(0.25f, volume);
    EXPECT_FALSE(paused);
}

// The inner block drops the handle and both channel references while the load is still held. The
// instance must survive that, and the later load must end in a release without a single playSound
// call.
TEST_F(SoundManagerTest, WaitingChannelsStoppedBeforeTheLoadNeverStartAndTheSoundIsDisposed)
{
    audiokit::HoldLoader(true);
    SoundHandle::Instance* instance = nullptr;
    {
        SoundHandle handle = Sounds().GetHandle(WriteBank("sound_stopped.fsb"), 0,
                                                kBankMode | audiokit::kModeNonBlocking, 0, nullptr);
        // A raw pointer, since a second handle would keep the sound in use. It may be read only
        // until the updates below begin, because one of them releases the sound.
        instance = handle.Get();
        SoundChannel first = handle.CreateChannel(false);
        SoundChannel second = handle.CreateChannel(false);
        first->Stop();
        second->Stop();
        EXPECT_TRUE(first->IsStopped());
    }
    audiokit::HoldLoader(false);
    ASSERT_FALSE(instance->IsDisposed());
    // Loaded, disposed for want of a live channel and released in one update.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits on the manager's own counter instead of the instance, which no longer exists once the
    // release has been counted.
    while (Sounds().GetDisposedReleased() == 0 && std::chrono::steady_clock::now() < end)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Sounds().Update();
    }
    EXPECT_EQ(1u, Sounds().GetDisposedReleased());
    EXPECT_TRUE(Sounds().GetLoaded().empty());
    // Starts at -1 so that a call that leaves the variable untouched is not mistaken for zero
    // playing channels.
    int playing = -1;
    Sounds().GetSystem().getChannelsPlaying(&playing);
    EXPECT_EQ(0, playing);
    EXPECT_EQ(0, audiokit::CallCount(audiokit::KitCall::PlaySound));
    Sounds().Update();
    EXPECT_TRUE(Sounds().GetDisposed().empty());
    EXPECT_TRUE(Sounds().GetChannels().empty()) << "the stopped channels went with their sound";
}

// Three results of playSound lead to two outcomes. 54 is treated as temporary: the channel is
// valid, waits and is tried again by Update. 10 and 37 end the attempt with an empty channel, 10
// with a message of its own and 37 with the general one that quotes the kit's text. Each block has
// its own capture, so a message is matched to the fault that caused it.
TEST_F(SoundManagerTest, PlayFailuresDeferOnResult54AndGiveUpOnResult10)
{
    SoundHandle handle = Sounds().GetHandle(WriteBank("sound_play_faults.fsb"), 0, kBankMode, 0, nullptr);
    {
        LogCapture capture;
        capture.Expect(
            "Streaming system overload -- deferring playback. FMOD Error: Operation could not be performed "
            "because specified sound/DSP connection is not ready. ");
        // The fault covers one call, so the retry made by the next Update succeeds and attaches a
        // kit channel to the same instance.
        audiokit::InjectFault(audiokit::KitCall::PlaySound, 54, 1);
        SoundChannel deferred = handle.CreateChannel(false);
        ASSERT_TRUE(deferred.IsValid());
        EXPECT_TRUE(deferred->IsWaiting());
        EXPECT_EQ(nullptr, deferred->GetFMODChannel());
        // The next update starts it.
        Sounds().Update();
        EXPECT_FALSE(deferred->IsWaiting());
        EXPECT_NE(nullptr, deferred->GetFMODChannel());
    }
    {
        LogCapture capture;
        capture.Expect("Ran out of virtual channels. Sound will not be played.");
        audiokit::InjectFault(audiokit::KitCall::PlaySound, 10, 1);
        EXPECT_FALSE(handle.CreateChannel(false).IsValid());
    }
    {
        LogCapture capture;
        capture.Expect(
            "Sound could not be played. FMOD Error: An invalid parameter was passed to this function.");
        audiokit::InjectFault(audiokit::KitCall::PlaySound, 37, 1);
        EXPECT_FALSE(handle.CreateChannel(false).IsValid());
    }
}

// The handle still refers to the instance after DisposeSound, as the release waits for an update.
// CreateChannel therefore has to look at the disposed mark, since a null check on the handle would
// not stop it.
TEST_F(SoundManagerTest, PlayingADisposedSoundLogsAndGivesAnEmptyChannel)
{
    SoundHandle handle = Sounds().GetHandle(WriteBank("sound_disposed.fsb"), 0, kBankMode, 0, nullptr);
    Sounds().DisposeSound(handle.Get());
    LogCapture capture;
    capture.Expect("Error: Trying to play disposed sound!\n");
    EXPECT_FALSE(handle.CreateChannel(false).IsValid());
}

TEST_F(SoundManagerTest, OnePlaybackPerSoundMakesARingThatUnloadingDisposesWhole)
{
    // The fourth argument, 2, asks for a separate sound instance per simultaneous playback; the
    // clip tests expect the same value from GetHandleFlags().
    SoundHandle handle = Sounds().GetHandle(WriteBank("sound_ring.fsb"), 0, kBankMode, 2, nullptr);
    SoundHandle::Instance* first = handle.Get();
    SoundChannel a = handle.CreateChannel(false);
    ASSERT_TRUE(a.IsValid());
    EXPECT_EQ(first, handle.Get());
    // The first instance is already playing, so this call loads a second one, links both in a
    // circle and moves the handle on to it. With two members, first points to second and second
    // back to first.
    SoundChannel b = handle.CreateChannel(false);
    ASSERT_TRUE(b.IsValid());
    SoundHandle::Instance* second = handle.Get();
    ASSERT_NE(first, second) << "the handle moved to the new instance";
    EXPECT_EQ(second, first->GetNextInRing());
    EXPECT_EQ(first, second->GetNextInRing());
    EXPECT_NE(first->GetSound(), second->GetSound());
    // Unloading starts from one member but must follow the ring, or the other instance would stay
    // behind with no handle leading to it.
    Sounds().DynamicUnload(second);
    EXPECT_TRUE(first->IsDisposed());
    EXPECT_TRUE(second->IsDisposed());
    // Disposal only marks and queues the sounds, so the baseline is taken after it. The next
    // update then accounts for two releases, one per instance in the ring.
    const int releases = audiokit::CallCount(audiokit::KitCall::SoundRelease);
    Sounds().Update();
    EXPECT_EQ(releases + 2, audiokit::CallCount(audiokit::KitCall::SoundRelease));
    // The handle was not released by the test; it reads as null because the instance it referred
    // to is gone.
    EXPECT_TRUE(handle.IsNull());
}

// Shows that handles share ownership: releasing one of two leaves the sound alone, and the end of
// the block drops the second, which queues the sound for disposal.
TEST_F(SoundManagerTest, TheLastHandleDisposesTheSoundAndTheNextUpdateReleasesIt)
{
    SoundHandle::Instance* instance = nullptr;
    {
        SoundHandle handle = Sounds().GetHandle(WriteBank("sound_last.fsb"), 0, kBankMode, 0, nullptr);
        SoundHandle copy = handle;
        instance = handle.Get();
        handle.Release();
        EXPECT_FALSE(instance->IsDisposed()) << "a copy still refers to it";
    }
    // Reading the raw pointer is still valid here, because a disposed instance stays in the queue
    // until the next Update. After that call only the manager's counters and the kit's call count
    // are used.
    EXPECT_TRUE(instance->IsDisposed());
    const int releases = audiokit::CallCount(audiokit::KitCall::SoundRelease);
    Sounds().Update();
    EXPECT_EQ(releases + 1, audiokit::CallCount(audiokit::KitCall::SoundRelease));
    EXPECT_EQ(1u, Sounds().GetDisposedReleased());
    EXPECT_TRUE(Sounds().GetDisposed().empty());
}

// A disposed sound whose load has not ended must not be released yet. Update counts it as kept and
// leaves it in the queue, then releases it once, in a later pass after the load has finished.
TEST_F(SoundManagerTest, ADisposedSoundStillOpeningStaysUntilItsLoadEnds)
{
    audiokit::HoldLoader(true);
    SoundHandle handle = Sounds().GetHandle(WriteBank("sound_dispose_loading.fsb"), 0,
                                            kBankMode | audiokit::kModeNonBlocking, 0, nullptr);
    SoundHandle::Instance* instance = handle.Get();
    Sounds().DynamicUnload(instance);
    handle.Release();
    const int releases = audiokit::CallCount(audiokit::KitCall::SoundRelease);
    Sounds().Update();
    EXPECT_EQ(1u, Sounds().GetDisposedKept());
    EXPECT_FALSE(Sounds().GetDisposed().empty()) << "kept, not lost";
    EXPECT_EQ(releases, audiokit::CallCount(audiokit::KitCall::SoundRelease));
    // The loader has to run again before the loop: while it is held the load cannot end, and the
    // queue would stay occupied until the time limit.
    audiokit::HoldLoader(false);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!Sounds().GetDisposed().empty() && std::chrono::steady_clock::now() < end)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Sounds().Update();
    }
    EXPECT_TRUE(Sounds().GetDisposed().empty());
    EXPECT_EQ(releases + 1, audiokit::CallCount(audiokit::KitCall::SoundRelease));
}

TEST_F(SoundManagerTest, ACallFromAnotherThreadIsRefusedWithoutKitCalls)
{
    SoundHandle handle = Sounds().GetHandle(WriteBank("sound_thread.fsb"), 0, kBankMode, 0, nullptr);
    // A disposed sound is put in the queue on purpose. An Update that did its work would release
    // it, so an unchanged release count and a non-empty queue show that the call returned without
    // doing anything.
    Sounds().DisposeSound(handle.Get());
    handle.Release();
    const int releases = audiokit::CallCount(audiokit::KitCall::SoundRelease);
    LogCapture capture;
    capture.Expect("Function void SoundManager::Update() may only be called from main thread!");
    // Joined at once, so the checks below run after the refused call has ended and do not race
    // with it.
    std::thread([this] { Sounds().Update(); }).join();
    EXPECT_EQ(releases, audiokit::CallCount(audiokit::KitCall::SoundRelease));
    EXPECT_FALSE(Sounds().GetDisposed().empty());
}

// Time in seconds as seen by the watchdog test; it moves only when FakeClock is called.
double s_FakeNow = 0.0;
double FakeClock()
{
    // Each reading is 16 s later than the one before: 16, 32, 48. Two readings are thus already
    // more than 15 s apart, and the limit is passed without real waiting.
    return s_FakeNow += 16.0;
}

TEST_F(SoundManagerTest, TheWatchdogEndsAStuckLoopAfter15Seconds)
{
    // The threadsafe style runs the death test in a freshly started process instead of continuing
    // from a plain fork, which matters when other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child process, so the fake clock is installed there and the parent's
    // clock is untouched. Exit code 1 and the text on standard error must both match.
    EXPECT_EXIT(
        {
            StuckLoopWatchdog::SetClock(&FakeClock);
            StuckLoopWatchdog watchdog("Runtime/Audio/sound/SoundManager", 42);
            watchdog.Check();
        },
        testing::ExitedWithCode(1), "Stuck in loop at Runtime/Audio/sound/SoundManager line 42");
}

// ---------------------------------------------------------------------------
// Channels.

TEST_F(SoundManagerTest, BufferedParametersReplayInTheFixedOrderBeforeVolumePitchAndPause)
{
    SoundHandle handle = Sounds().GetHandle(WriteBank("sound_buffer.fsb"), 0, kBankMode, 0, nullptr);
    // Create makes the instance without asking the kit to play, so there is no kit channel and the
    // setters below have nothing but the buffer to write to.
    SoundChannel channel = SoundChannel::Create(handle, true);
    SoundChannelInstance& c = *channel.Get();
    const audiokit::Vector position{1, 2, 3};
    const audiokit::Vector velocity{4, 5, 6};
    audiokit::ReverbChannelProperties reverb;
    reverb.Direct = -100;
    c.m_Volume = 0.5f;
    c.m_Pitch = 2.0f;
    c.m_Paused = false;
    // The setters are called in exactly the reverse of the expected replay order, down to the two
    // delays. A replay that followed the order of the calls would therefore fail.
    c.set3DSpread(90);
    c.set3DPanLevel(0.5f);
    c.set3DMinMaxDistance(1, 50);
    // Overwrites the distances from the line before. The buffer holds one value per parameter, so
    // the replay contains (2, 80) alone.
    c.set3DMinMaxDistance(2, 80);
    c.set3DDopplerLevel(1.5f);
    c.set3DAttributes(&position, &velocity);
    c.setPan(-0.5f);
    c.setDelay(audiokit::kDelayDSPClockEnd, 0, 96000);
    c.setDelay(audiokit::kDelayDSPClockStart, 0, 480);
    c.setReverbProperties(&reverb);
    c.setPriority(10);
    c.setChannelGroup(GetAudioManager().GetChannelGroup_FX_UseVolume());
    c.SetPositionPCM(100);
    c.SetLoop(true);
    c.setMute(true);
    EXPECT_EQ(0, audiokit::CallCount(audiokit::KitCall::PlaySound));
    // Recording begins after the setters and just before the kit channel is made, so the log holds
    // what attaching sends.
    audiokit::RecordChannelCalls(true);
    audiokit::Channel* kitChannel = nullptr;
    ASSERT_EQ(audiokit::kOk,
              Sounds().GetSystem().playSound(audiokit::kChannelFree, handle->GetSound(), true, &kitChannel));
    // Attaching replays the buffer. The kit channel was started paused, so nothing sounds before
    // the settings are in place and the final setPaused call lets it run.
    c.SetFMODChannel(kitChannel);
    // The callback and its user data come first, then the buffered parameters, then the plain
    // fields. Pitch is sent as a frequency: the bank's 48,000 Hz times 2.0 gives 96,000. The pause
    // state is last so that playback begins with everything else applied.
    const std::vector<std::string> expected = {"setUserData",
                                               "setCallback",
                                               "setMute 1",
                                               "setMode 2",
                                               "setPosition 100 2",
                                               "setChannelGroup",
                                               "setPriority 10",
                                               "setReverbProperties -100 0",
                                               "setDelay 1 0 480",
                                               "setDelay 2 0 96000",
                                               "setPan -0.5",
                                               "set3DAttributes (1,2,3) (4,5,6)",
                                               "set3DDopplerLevel 1.5",
                                               "set3DMinMaxDistance 2 80",
                                               "set3DPanLevel 0.5",
                                               "set3DSpread 90",
                                               "setVolume 0.5",
                                               "setFrequency 96000",
                                               "setPaused 0"};
    EXPECT_EQ(expected, audiokit::TakeChannelCallLog());
    // Cleared masks mean that the parameters count as sent and would not be replayed a second
    // time.
    EXPECT_EQ(0, c.GetParameterBuffer().pending);
    EXPECT_EQ(0, c.GetParameterBuffer().pending3D);
    // Once attached, setters go straight to the kit and getDelay still answers from the buffer.
    c.setPan(0.25f);
    // Taking the log also empties it, so this comparison sees the one call made since the replay.
    EXPECT_EQ(std::vector<std::string>{"setPan 0.25"}, audiokit::TakeChannelCallLog());
    unsigned int high = 1, low = 1;
    c.getDelay(audiokit::kDelayDSPClockEnd, &high, &low);
    EXPECT_EQ(0u, high);
    EXPECT_EQ(96000u, low);
    kitChannel->stop();
}

// A position is what makes the kit call necessary. When it is given alone, the velocity goes out
// as zero from the buffer; a velocity alone stays in the buffer and causes no call.
TEST_F(SoundManagerTest, AVelocityAloneIsNotReplayedAndAPositionTakesTheBufferedVelocity)
{
    SoundHandle handle = Sounds().GetHandle(WriteBank("sound_velocity.fsb"), 0, kBankMode, 0, nullptr);
    struct Case
    {
        bool position;
        bool velocity;
        std::vector<std::string> replay;
    } cases[] = {
        {false, true, {}},
        {true, false, {"set3DAttributes (1,2,3) (0,0,0)"}},
        {true, true, {"set3DAttributes (1,2,3) (7,8,9)"}},
    };
    for (const Case& test : cases)
    {
        // A new channel per case, so that a position buffered by one row cannot turn up in the
        // next.
        SoundChannel channel = SoundChannel::Create(handle, true);
        const audiokit::Vector position{1, 2, 3};
        const audiokit::Vector velocity{7, 8, 9};
        channel->set3DAttributes(test.position ? &position : nullptr, test.velocity ? &velocity : nullptr);
        audiokit::RecordChannelCalls(true);
        audiokit::Channel* kitChannel = nullptr;
        ASSERT_EQ(audiokit::kOk, Sounds().GetSystem().playSound(audiokit::kChannelFree, handle->GetSound(),
                                                                true, &kitChannel));
        channel->SetFMODChannel(kitChannel);
        std::vector<std::string> calls;
        // Attaching also sends user data, volume and other calls. rfind with position 0 matches
        // only at the start of the string, which makes this a prefix test that keeps the relevant
        // entries.
        for (const std::string& call : audiokit::TakeChannelCallLog())
            if (call.rfind("set3DAttributes", 0) == 0)
                calls.push_back(call);
        EXPECT_EQ(test.replay, calls) << test.position << test.velocity;
        kitChannel->stop();
        audiokit::RecordChannelCalls(false);
    }
}

// The owner hook is a plain function pointer with no room for a context, so the result is passed
// back through this variable. It outlives a test and has to be cleared before use.
AudioSource* s_StoppedOwner = nullptr;
void RecordOwnerStopped(AudioSource* owner, WeakPtr<SoundChannelInstance>::SharedData*)
{
    s_StoppedOwner = owner;
}

TEST_F(SoundManagerTest, AStopBeforeAttachmentDetachesTheOwnerAndPreventsTheStart)
{
    SoundChannelInstance::SetOwnerChannelStoppedFunction(&RecordOwnerStopped);
    s_StoppedOwner = nullptr;
    audiokit::HoldLoader(true);
    SoundHandle handle = Sounds().GetHandle(WriteBank("sound_owner.fsb"), 0,
                                            kBankMode | audiokit::kModeNonBlocking, 0, nullptr);
    SoundChannel channel = handle.CreateChannel(false);
    // Any distinct address will do as an owner, because the pointer is only compared. It does not
    // point to an AudioSource and must not be dereferenced by the hook.
    AudioSource* owner = reinterpret_cast<AudioSource*>(&handle);
    channel->m_Owner = owner;
    // The stop happens while the sound is still loading. It must tell the owner and clear m_Owner
    // at once, and also leave a mark that keeps the finished load from starting the channel.
    channel->Stop();
    EXPECT_EQ(owner, s_StoppedOwner);
    EXPECT_EQ(nullptr, channel->m_Owner.load());
    audiokit::HoldLoader(false);
    UpdateWhile(handle, SoundHandle::kLoadStateBankOpening);
    UpdateWhile(handle, SoundHandle::kLoadStateSubSoundOpening);
    EXPECT_EQ(0, audiokit::CallCount(audiokit::KitCall::PlaySound));
}

// SoundChannel refers to its instance weakly: a copy does not extend the instance's life, and the
// end of the instance empties every copy together.
TEST_F(SoundManagerTest, EveryCopyOfAChannelIsEmptyOnceItsInstanceEnds)
{
    SoundHandle handle = Sounds().GetHandle(WriteBank("sound_weak.fsb"), 0, kBankMode, 0, nullptr);
    SoundChannel channel = handle.CreateChannel(false);
    ASSERT_TRUE(channel.IsValid());
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the test needs a reference of its own
    SoundChannel copy = channel;
    // Stops the kit's channel directly, bypassing SoundChannelInstance::Stop(). The instance
    // learns of the end during the audio manager's update, so the references are checked after
    // that call.
    channel->GetFMODChannel()->stop();
    GetAudioManager().Update();
    EXPECT_FALSE(channel.IsValid());
    EXPECT_FALSE(copy.IsValid());
    EXPECT_EQ(nullptr, copy.Get());
}

// Needs no fixture, since CheckKitCall turns a result code into a log line without a running kit.
// It returns false for a failed result, so callers can branch on it.
TEST(KitResultCheck, TheLineCarriesTheUnitTheCallAndTheKitsOwnText)
{
    const struct
    {
        // The texts end in a space, as the kit supplies them, so the logged line ends in a full
        // stop, a space and a bracket. Trimming the text would break the exact comparison below.
        audiokit::Result result;
        const char* text;
    } cases[] = {
        {10, "Error trying to allocate a channel. "},
        {36, "An invalid object handle was used. "},
        {54, "Operation could not be performed because specified sound/DSP connection is not ready. "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.result);
        LogCapture capture;
        const std::string line =
            std::string("Runtime/Audio/sound/SoundChannel(77) : Error executing m_FMODChannel->stop() (") +
            c.text + ")";
        capture.Expect(line.c_str());
        EXPECT_FALSE(CheckKitCall(c.result, "Runtime/Audio/sound/SoundChannel", 77, "m_FMODChannel->stop()"));
        // Exactly one message, compared in full, so extra text around the expected line would also
        // fail.
        ASSERT_EQ(1u, capture.Messages().size());
        EXPECT_EQ(line, capture.Messages()[0].message);
    }
}

TEST_F(SoundManagerTest, AFailedKitCallIsLoggedWithTheUnitTheCallTextAndTheKitText)
{
    SoundHandle handle = Sounds().GetHandle(WriteBank("sound_failed_call.fsb"), 0, kBankMode, 0, nullptr);
    SoundChannel channel = SoundChannel::Create(handle, true);
    audiokit::Channel* kitChannel = nullptr;
    ASSERT_EQ(audiokit::kOk,
              Sounds().GetSystem().playSound(audiokit::kChannelFree, handle->GetSound(), true, &kitChannel));
    channel->SetFMODChannel(kitChannel);
    LogCapture capture;
    // Two expectations cover one line with a gap between them. The gap is the source line number
    // in SoundChannel, which may change without breaking this test.
    capture.Expect("Runtime/Audio/sound/SoundChannel(");
    capture.Expect(
        ") : Error executing m_FMODChannel->setPriority(priority) (An invalid parameter was passed to this "
        "function.)");
    // The kit refuses a priority above 256; the buffered value stays.
    EXPECT_EQ(audiokit::kErrInvalidParam, channel->setPriority(500));
    EXPECT_EQ(500, channel->GetParameterBuffer().priority);
    kitChannel->stop();
}

// Applies the same frame twice, first from a worker thread and then from the main thread. The
// first attempt must change neither the kit channel nor the buffer; the second must change both.
TEST_F(SoundManagerTest, ASpatialFrameIsBufferedAndSentOnTheMainThreadOnly)
{
    SoundHandle handle = Sounds().GetHandle(WriteBank("sound_spatial_frame.fsb"), 0, kBankMode, 0, nullptr);
    SoundChannel channel = SoundChannel::Create(handle, true);
    audiokit::Channel* kitChannel = nullptr;
    ASSERT_EQ(audiokit::kOk,
              Sounds().GetSystem().playSound(audiokit::kChannelFree, handle->GetSound(), true, &kitChannel));
    channel->SetFMODChannel(kitChannel);
    SoundChannelInstance::SpatialFrame frame;
    frame.position = {1.0f, 2.0f, 3.0f};
    frame.velocity = {4.0f, 5.0f, 6.0f};
    frame.panLevel = 0.5f;
    frame.spread = 90.0f;
    frame.pan = -0.25f;
    frame.reverbRoom = -600;
    // Reads the kit channel itself, not the instance's buffer. An ASSERT inside a lambda returns
    // from the lambda alone, leaving the outputs at their earlier values, and it requires the
    // lambda to return void.
    const auto kitState = [&](float* pan, int* room)
    {
        audiokit::ReverbChannelProperties props;
        ASSERT_EQ(audiokit::kOk, kitChannel->getPan(pan));
        ASSERT_EQ(audiokit::kOk, kitChannel->getReverbProperties(&props));
        *room = props.Room;
    };
    float pan = 0.0f;
    int room = 0;
    {
        // Each of the seven operations reports itself, as it does alone.
        LogCapture capture;
        capture.Expect("may only be called from main thread!", 7);
        // The pointer is fetched on the main thread so that the worker does not go through the
        // SoundChannel reference.
        SoundChannelInstance* instance = channel.Get();
        // The refused call still returns kOk, so a caller on the wrong thread learns of it from
        // the log and not from the result.
        std::thread([&] { EXPECT_EQ(audiokit::kOk, instance->ApplySpatialFrame(frame)); }).join();
    }
    kitState(&pan, &room);
    EXPECT_EQ(0.0f, pan);
    EXPECT_EQ(0, room);
    EXPECT_EQ(0.0f, channel->GetParameterBuffer().panlevel);

    EXPECT_EQ(audiokit::kOk, channel->ApplySpatialFrame(frame));
    const SoundChannelInstance::ParameterBuffer& buffer = channel->GetParameterBuffer();
    EXPECT_EQ(3.0f, buffer.pos.z);
    EXPECT_EQ(6.0f, buffer.vel.z);
    EXPECT_EQ(0.5f, buffer.panlevel);
    EXPECT_EQ(90.0f, buffer.spread);
    EXPECT_EQ(-0.25f, buffer.pan);
    EXPECT_EQ(-600, buffer.reverbproperties.Room);
    EXPECT_EQ(0, buffer.pending3D) << "sent, nothing left to replay";
    kitState(&pan, &room);
    EXPECT_EQ(-0.25f, pan);
    EXPECT_EQ(-600, room);

    kitChannel->stop();
}

// A frame begins with a call that asks whether the channel is playing. When that fails, the
// remaining operations are skipped, so a dead channel costs one log line per frame instead of one
// per parameter.
TEST_F(SoundManagerTest, ASpatialFrameEndsAtItsFirstCallWhenTheKitHandleIsGone)
{
    SoundHandle handle = Sounds().GetHandle(WriteBank("sound_spatial_gone.fsb"), 0, kBankMode, 0, nullptr);
    SoundChannel channel = SoundChannel::Create(handle, true);
    audiokit::Channel* kitChannel = nullptr;
    ASSERT_EQ(audiokit::kOk,
              Sounds().GetSystem().playSound(audiokit::kChannelFree, handle->GetSound(), true, &kitChannel));
    // Stopping before attachment leaves a kit pointer that is no longer valid. SetFMODChannel then
    // logs failures of its own, which the capture allows.
    kitChannel->stop();
    LogCapture capture;
    capture.Allow("A handle or value passed was out of its valid range.");
    channel->SetFMODChannel(kitChannel);
    // Counts the errors caused by attaching, so the frame can be measured as exactly one more.
    const int before = capture.Count("Error executing");
    SoundChannelInstance::SpatialFrame frame;
    frame.pan = 0.75f;
    EXPECT_EQ(audiokit::kErrInvalidHandle, channel->ApplySpatialFrame(frame));
    EXPECT_EQ(0.0f, channel->GetParameterBuffer().pan) << "nothing after the first call";
    EXPECT_EQ(before + 1, capture.Count("Error executing"));
    EXPECT_EQ(1, capture.Count("Error executing m_FMODChannel->isPlaying(playing)"));
}

// ---------------------------------------------------------------------------
// Clips.

class ClipTest : public SoundManagerTest
{
protected:
    // The clip is remembered in m_Clip so that TearDown can destroy it. There is room for one at a
    // time: a test that needs another first destroys the current one and sets m_Clip to null.
    AudioClip& MakeClip()
    {
        m_Clip = static_cast<AudioClip*>(
            ProduceObject(AudioClip::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        return *m_Clip;
    }
    void TearDown() override
    {
        // The clip goes first because it may still hold a sound handle, and the base TearDown
        // deletes the manager that handle depends on.
        if (m_Clip != nullptr)
            DestroyObjectImmediate(m_Clip, 0);
        SoundManagerTest::TearDown();
    }
    // Null means there is nothing left to destroy. A test that destroys the clip itself must reset
    // this, or TearDown would destroy it a second time.
    AudioClip* m_Clip = nullptr;
};

TEST_F(ClipTest, KitModesFollowLoadTypeLengthAndChannels)
{
    // Each row lists the clip fields that decide the mode, then the expected mode bits and handle
    // flags. In these rows load type 1 gives flags 2, one sound instance per playback, and load
    // types 0 and 2 give 0.
    struct Case
    {
        int loadType, channels, compression;
        float length;
        bool tracker;
        uint32_t mode;
        uint32_t flags;
    } cases[] = {
        {2, 2, 0, 0.3f, false, 0x52u | 0x200u, 0},
        {1, 6, 1, 3.0f, false, 0x52u | 0x80u, 2},
        {0, 1, 4, 3.0f, false, 0x32u | 0x100u, 0},
        {1, 2, 0, 3.0f, true, 0x52u | 0x4000u | 0x200u, 2},
    };
    AudioClip& clip = MakeClip();
    for (const Case& test : cases)
    {
        // One clip serves all rows, so the five inputs are written on every pass and no value
        // carries over from the row before.
        clip.m_LoadType = test.loadType;
        clip.m_Channels = test.channels;
        clip.m_CompressionFormat = test.compression;
        clip.m_Length = test.length;
        clip.m_IsTrackerFormat = test.tracker;
        EXPECT_EQ(test.mode, clip.GetKitMode()) << test.loadType << " " << test.channels;
        EXPECT_EQ(test.flags, clip.GetHandleFlags()) << test.loadType << " " << test.channels;
    }
    LogCapture capture;
    capture.Expect("At present background loading of tracked music files is not supported");
    // The clip still holds the last row, which set m_IsTrackerFormat. Asking for background
    // loading must then log the message and leave the non-blocking bit out of the mode.
    clip.m_LoadInBackground = true;
    EXPECT_EQ(0u, clip.GetKitMode() & audiokit::kModeNonBlocking) << "a tracker clip loads blocking";
}

TEST_F(ClipTest, ExtensionsMapToKitTypes)
{
    EXPECT_EQ(14, GetAudioTypeFromExtension("ogg"));
    EXPECT_EQ(13, GetAudioTypeFromExtension("mp3"));
    EXPECT_EQ(20, GetAudioTypeFromExtension("wav"));
    EXPECT_EQ(21, GetAudioTypeFromExtension("xm"));
    // Zero stands for an extension that has no kit type.
    EXPECT_EQ(0, GetAudioTypeFromExtension("flac"));
    // Having a type and being supported are separate questions: ogg maps to 14 above and is still
    // refused here, which the download tests rely on.
    EXPECT_FALSE(IsAudioExtensionSupported("ogg"));
    EXPECT_TRUE(IsAudioExtensionSupported("s3m"));
}

// Follows one clip through refusal, a background load, an unload in the middle of that load and
// the final flush, with the loader held so that the load cannot finish early.
TEST_F(ClipTest, RunTimeDataLoadsAndUnloadsAndPreloadingClipsRefuseUnloading)
{
    AudioClip& clip = MakeClip();
    clip.m_Resource = WriteBank("clip_runtime.fsb");
    clip.m_Channels = 1;
    clip.m_Length = 0.1f;
    clip.m_Frequency = 48000;
    {
        LogCapture capture;
        capture.Expect("Currently only clips that are not pre-loaded can be unloaded via UnloadAudioData().");
        // Preloading is on in a new clip, so this is refused until m_PreloadAudioData is turned
        // off below.
        EXPECT_FALSE(clip.UnloadAudioData());
    }
    clip.m_PreloadAudioData = false;
    clip.m_LoadInBackground = true;
    clip.CreateHandle();
    EXPECT_EQ(0, clip.GetLoadState()) << "no data until it is loaded";
    audiokit::HoldLoader(true);
    EXPECT_TRUE(clip.LoadAudioData());
    // The second request returns false because a load is already under way, not because anything
    // failed.
    EXPECT_FALSE(clip.LoadAudioData());
    EXPECT_EQ(SoundHandle::kLoadStateBankOpening, clip.GetLoadState());
    SoundChannel channel = clip.CreateChannel(false);
    EXPECT_TRUE(channel.IsValid());
    {
        LogCapture capture;
        capture.Expect("Dynamically unloading a sound that hasn't finished loading yet.");
        // Unloading during the load succeeds with a warning. The clip lets go of its sound at once
        // and reports state 0, while the sound itself waits in the disposed queue.
        EXPECT_TRUE(clip.UnloadAudioData());
    }
    EXPECT_EQ(0, clip.GetLoadState());
    // The loader is let go before the flush, since the queued sound can be released only when its
    // load has ended. One flush must then empty the queue, without the polling that Update needs
    // elsewhere.
    audiokit::HoldLoader(false);
    Sounds().FlushDisposedSounds();
    EXPECT_TRUE(Sounds().GetDisposed().empty());
    EXPECT_FALSE(channel.IsValid());
}

TEST_F(ClipTest, APreloadingClipPlaysItsBankThroughTheManualOutput)
{
    AudioClip& clip = MakeClip();
    clip.m_Resource = WriteBank("clip_play.fsb");
    clip.m_Channels = 1;
    clip.m_Length = 0.1f;
    clip.m_Frequency = 48000;
    // Loading happens here because the clip preloads; m_LoadInBackground is left alone, so the
    // sound is ready when the call returns.
    clip.AwakeAfterLoad(0);
    ASSERT_EQ(SoundHandle::kLoadStateLoaded, clip.GetLoadState());
    SoundChannel channel = clip.CreateChannel(false);
    ASSERT_TRUE(channel.IsValid());
    channel->UpdatePauseState();
    // 256 frames span more than two of the bank's 100-frame ramps, so the 0.495 peak is included.
    // The threshold of 0.1 leaves room for gain applied in the mix.
    std::vector<float> out(256 * 2);
    GetAudioManager().GetFMODSystem()->advance(256, out.data());
    float peak = 0;
    for (float v : out)
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.1f);
}

// ---------------------------------------------------------------------------
// Clips from downloads.

using audio_test::FakeDownload;

TEST_F(ClipTest, DownloadsOfUnknownOrUnplayableTypesAreRefused)
{
    // The rows cover an upper-case extension, a query string after the extension, a tracker file
    // with and without streaming, and a dot in the host name that must not be taken for an
    // extension. A null message marks the row that opens without an error.
    struct Case
    {
        const char* url;
        bool streaming;
        bool opens;
        const char* message;
    } cases[] = {
        {"http://host/a/SOUND.OGG", false, false, "Streaming of 'ogg' on this platform is not supported"},
        {"http://host/b.Ogg?v=1", true, false, "Streaming of 'ogg' on this platform is not supported"},
        {"http://host/c.xm", true, false,
         "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before "
         "they "
         "can play."},
        {"http://host/c.xm", false, true, nullptr},
        {"http://host.ogg/noextension", false, false,
         "Unable to determine the audio type from the URL (http://host.ogg/noextension) . Please specify the "
         "type."},
    };
    for (const Case& test : cases)
    {
        AudioClip& clip = MakeClip();
        // The test holds the first reference. An opened clip adds its own and must give it back
        // when destroyed, so the count is 1 again before the final Release.
        FakeDownload* download = new FakeDownload(test.url);
        {
            LogCapture capture;
            if (test.message != nullptr)
                capture.Expect(test.message);
            EXPECT_EQ(test.opens, clip.OpenStream(download, test.streaming, false)) << test.url;
        }
        // The download points back to the clip only if it was accepted; a refused one must not
        // keep a link to a clip that does not use it.
        EXPECT_EQ(test.opens ? static_cast<void*>(&clip) : nullptr, download->GetAudioClip()) << test.url;
        EXPECT_EQ(0, clip.GetLoadState()) << "nothing has arrived";
        DestroyObjectImmediate(m_Clip, 0);
        m_Clip = nullptr;
        EXPECT_EQ(nullptr, download->GetAudioClip()) << "the clip let go of its download";
        EXPECT_EQ(1, download->GetRefCount());
        download->Release();
    }
}

// Calls the kit's file callbacks by hand to check what they return while a download is still
// incomplete.
TEST_F(ClipTest, StreamCallbacksReadWhatHasArrived)
{
    FakeDownload* download = new FakeDownload("http://host/a.wav");
    // The name parameter carries the address of the download itself, not a path; StreamFileOpen
    // casts it back.
    const char* name = reinterpret_cast<const char*>(download);
    unsigned int size = 0;
    void* handle = nullptr;
    EXPECT_EQ(audiokit::kErrInvalidParam, StreamFileOpen(nullptr, 0, &size, &handle, nullptr));
    EXPECT_EQ(audiokit::kErrNotReadyConnection, StreamFileOpen(name, 0, &size, &handle, nullptr));
    download->Receive(std::vector<uint8_t>(100, 7), 0.0f);
    EXPECT_EQ(audiokit::kErrNotReadyConnection, StreamFileOpen(name, 0, &size, &handle, nullptr))
        << "bytes without progress give no size to estimate";
    // Adds no bytes and raises the progress alone. The total size is then estimated as bytes
    // received over progress: 100 / 0.25 = 400.
    download->Receive({}, 0.25f);
    ASSERT_EQ(audiokit::kOk, StreamFileOpen(name, 0, &size, &handle, nullptr));
    EXPECT_EQ(400u, size);
    std::vector<uint8_t> buffer(150);
    unsigned int read = 0;
    EXPECT_EQ(audiokit::kOk, StreamFileRead(handle, buffer.data(), 60, &read, nullptr));
    EXPECT_EQ(60u, read);
    // 60 of the 100 bytes are consumed, so a second request for 60 delivers the remaining 40 and
    // reports the end of the file together with that partial count.
    EXPECT_EQ(audiokit::kErrFileEof, StreamFileRead(handle, buffer.data(), 60, &read, nullptr));
    EXPECT_EQ(40u, read);
    EXPECT_EQ(7, buffer[39]);
    // The limit for seeking is what has arrived, not the estimated 400 bytes. Position 100, just
    // past the last byte, is accepted, and 101 is not.
    EXPECT_EQ(audiokit::kErrFileCouldNotSeek, StreamFileSeek(handle, 101, nullptr));
    EXPECT_EQ(audiokit::kOk, StreamFileSeek(handle, 100, nullptr));
    EXPECT_GT(download->LockCount(), 4) << "every callback takes the download's lock";
    EXPECT_EQ(audiokit::kOk, StreamFileClose(handle, nullptr));
    EXPECT_EQ(audiokit::kErrInvalidParam, StreamFileClose(nullptr, nullptr));
    download->Release();
}

TEST_F(ClipTest, ADownloadClipThatDoesNotStreamHasASoundOnlyOnceCompleteAndPlaysItsSamplesInOrder)
{
    std::vector<int16_t> samples;
    // Values run from 0 to 399 * 60 = 23,940 and repeat after 400 samples, which fits 16 bits and
    // makes dropped or reordered samples visible.
    for (int i = 0; i < 4800; ++i)
        samples.push_back(static_cast<int16_t>((i % 400) * 60));
    const std::vector<uint8_t> wav = audio_test::MakeWavBytes(samples);
    FakeDownload* download = new FakeDownload("http://host/music/tone.WAV?session=1");
    // The first 1,000 bytes arrive before the clip is opened. OpenStream accepts the download, but
    // no sound is made from a part of the file.
    download->Receive(std::vector<uint8_t>(wav.begin(), wav.begin() + 1000), 0.1f);
    AudioClip& clip = MakeClip();
    clip.m_Frequency = 48000;
    clip.m_Channels = 1;
    ASSERT_TRUE(clip.OpenStream(download, false, true));
    EXPECT_EQ(0, clip.GetLoadState());
    EXPECT_FALSE(clip.CreateChannel(false).IsValid());
    download->Receive(std::vector<uint8_t>(wav.begin() + 1000, wav.end()), 1.0f);
    // The arrival of the last bytes does not create the sound by itself; Reload builds it from the
    // completed data.
    ASSERT_TRUE(clip.Reload());
    EXPECT_EQ(SoundHandle::kLoadStateLoaded, clip.GetLoadState());
    // Created paused, so clearing m_Paused has no effect on the kit until UpdatePauseState passes
    // it on.
    SoundChannel channel = clip.CreateChannel(true);
    ASSERT_TRUE(channel.IsValid());
    channel->m_Paused = false;
    channel->UpdatePauseState();
    std::vector<float> out(1024 * 2);
    GetAudioManager().GetFMODSystem()->advance(1024, out.data());
    // The gain of the mix is not assumed but measured at frame 100, where the sample is 6,000 /
    // 32,768, about 0.183. Index 2 * 100 picks the first of the two output channels.
    const float scale = out[2 * 100] / (samples[100] / 32768.0f);
    // Rules out silence. With a scale of 0 the loop below would compare zero with zero and pass.
    ASSERT_GT(scale, 0.1f);
    for (int i = 1; i < 1024; ++i)
        EXPECT_NEAR(samples[i] / 32768.0f * scale, out[2 * i], 1e-3f) << i;
    DestroyObjectImmediate(m_Clip, 0);
    m_Clip = nullptr;
    EXPECT_EQ(1, download->GetRefCount());
    download->Release();
}

TEST_F(ClipTest, TheClipTransfersItsFieldsInOrderAndReadsThemBack)
{
    AudioClip& clip = MakeClip();
    // Four characters need no padding after them, while the three of "res" need one byte, so both
    // string cases take part in the size check.
    clip.SetName("clip");
    // The integers written here all differ, so two fields exchanged between writing and reading
    // would show up.
    clip.m_LoadType = 1;
    clip.m_Channels = 2;
    clip.m_Frequency = 44100;
    clip.m_BitsPerSample = 16;
    clip.m_Length = 1.5f;
    clip.m_IsTrackerFormat = true;
    clip.m_SubsoundIndex = 3;
    clip.m_PreloadAudioData = false;
    clip.m_LoadInBackground = true;
    clip.m_Legacy3D = true;
    clip.m_Resource.m_Source = "res";
    clip.m_Resource.m_Offset = 64;
    clip.m_Resource.m_Size = 1024;
    clip.m_CompressionFormat = 7;
    const std::vector<uint8_t> bytes = WriteObjectTransfer(clip);
    // Name 4 + 4, six fields 4 each after the bool and its alignment, the
    // three bools aligned, the resource (4 + 3 + 1, 8, 8) and the format.
    EXPECT_EQ(8u + 20u + 4u + 4u + 4u + 8u + 16u + 4u, bytes.size());
    // This second clip is not kept in m_Clip, so the test destroys it itself at the end of the
    // comparison.
    AudioClip* read =
        static_cast<AudioClip*>(ProduceObject(AudioClip::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    // The reader reports how many bytes it consumed. Matching the full size shows that reading and
    // writing agree on the layout, including the alignment.
    EXPECT_EQ(bytes.size(), ReadObjectTransfer(*read, bytes));
    EXPECT_STREQ("clip", read->GetName());
    EXPECT_EQ(1, read->m_LoadType);
    EXPECT_EQ(2, read->m_Channels);
    EXPECT_EQ(44100, read->m_Frequency);
    EXPECT_EQ(16, read->m_BitsPerSample);
    EXPECT_FLOAT_EQ(1.5f, read->m_Length);
    EXPECT_TRUE(read->m_IsTrackerFormat);
    EXPECT_EQ(3, read->m_SubsoundIndex);
    EXPECT_FALSE(read->m_PreloadAudioData);
    EXPECT_TRUE(read->m_LoadInBackground);
    EXPECT_TRUE(read->m_Legacy3D);
    EXPECT_EQ(clip.m_Resource, read->m_Resource);
    EXPECT_EQ(7, read->m_CompressionFormat);
    DestroyObjectImmediate(read, 0);

    SampleClip* sample = static_cast<SampleClip*>(
        ProduceObject(SampleClip::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    sample->SetName("clip");
    // Set to a non-default value to show that it is left out: the output is still 4 bytes of
    // length plus 4 of name.
    sample->m_Channels = 2;
    EXPECT_EQ(8u, WriteObjectTransfer(*sample).size()) << "a sample clip keeps only its name";
    DestroyObjectImmediate(sample, 0);
}

TEST_F(ClipTest, LeavingPlayModeUnloadsRunTimeLoadedClips)
{
    // Confirms the registration first, because the loop below runs whatever is in the list and
    // would pass over a missing callback in silence.
    ASSERT_TRUE(GetGlobalCallbacks().exitPlayMode.Contains(&SoundManager::OnExitPlayModeStatic));
    AudioClip& clip = MakeClip();
    clip.m_Resource = WriteBank("clip_exit_play.fsb");
    // Without preloading, LoadAudioData() counts as a run-time load, and those are the loads
    // undone on leaving play mode.
    clip.m_PreloadAudioData = false;
    ASSERT_TRUE(clip.LoadAudioData());
    EXPECT_EQ(SoundHandle::kLoadStateLoaded, clip.GetLoadState());
    // Remembered before the callbacks, since the clip drops its handle in them. The instance stays
    // readable afterwards because no Update has released it yet.
    SoundHandle::Instance* instance = clip.GetSoundHandle().Get();
    const GlobalCallbacks::CallbackList& list = GetGlobalCallbacks().exitPlayMode;
    for (size_t i = 0; i < list.size(); ++i)
        list[i]();
    EXPECT_FALSE(clip.IsDataLoaded());
    EXPECT_EQ(0, clip.GetLoadState());
    EXPECT_TRUE(instance->IsDisposed());
    // The clip must also leave the list that tracks clips changed at run time, or a later exit
    // would find it again.
    EXPECT_FALSE(clip.GetModifiedNode().IsInList());
}

TEST_F(ClipTest, SoundsThatOutliveTheirClipNoLongerNameIt)
{
    AudioClip& clip = MakeClip();
    clip.m_Resource = WriteBank("clip_outlived.fsb");
    clip.m_Channels = 1;
    clip.m_Length = 3.0f;
    clip.m_LoadType = 2;
    // The tracker flag gives this clip handle flags 2 even with load type 2, so the two channels
    // below play two instances linked in a ring.
    clip.m_IsTrackerFormat = true;
    clip.AwakeAfterLoad(0);
    ASSERT_EQ(2u, clip.GetHandleFlags());
    SoundChannel first = clip.CreateChannel(false);
    SoundChannel second = clip.CreateChannel(false);
    ASSERT_TRUE(second.IsValid());
    // Taken from the second channel, so GetNextInRing() below reaches the first one's instance.
    // Destroying the clip has to clear the back pointer in both, not just in the instance its own
    // handle refers to.
    SoundHandle kept = second->GetSoundHandle();
    DestroyObjectImmediate(m_Clip, 0);
    m_Clip = nullptr;
    ASSERT_TRUE(kept.IsValid()) << "the playing channel keeps its sound";
    EXPECT_EQ(nullptr, kept->GetClip());
    EXPECT_EQ(nullptr, kept->GetNextInRing()->GetClip());
}

TEST_F(ClipTest, PrimedCompressionLoopsPastTheFirst2112Samples)
{
    AudioClip& clip = MakeClip();
    clip.m_Resource = WriteBank("clip_loop_points.fsb");
    clip.m_Channels = 1;
    clip.m_Frequency = 48000;
    // Shorter than the 0.1 s in the bank on purpose. The loop covers 0.05 * 48,000 = 2,400 frames
    // and is moved by 2,112, so it ends at 4,512, inside the 4,800 frames written.
    clip.m_Length = 0.05f;
    clip.m_CompressionFormat = 7;
    clip.AwakeAfterLoad(0);
    ASSERT_EQ(SoundHandle::kLoadStateLoaded, clip.GetLoadState());
    // Read back from the kit's sound, so this checks what was applied there and not what the clip
    // computed.
    unsigned int start = 0, end = 0;
    ASSERT_EQ(audiokit::kOk, clip.GetSoundHandle()->GetSound()->getLoopPoints(&start, audiokit::kTimeUnitPCM,
                                                                              &end, audiokit::kTimeUnitPCM));
    EXPECT_EQ(2112u, start);
    EXPECT_EQ(2400u + 2112u, end);
}
} // namespace
