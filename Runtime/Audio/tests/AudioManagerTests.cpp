/*
 * Drives a real audio manager against a kit whose drivers, faults and clock the tests control,
 * then compares what the kit reports with what the settings asked for. Most manager tests set up
 * the driver first, then have the fixture build the manager, because start-up reads the driver,
 * the injected faults and the settings. With the manual output, sound and the DSP clock move when
 * a test calls advance, so tick counts and sample positions can be checked exactly. Expected log
 * messages are registered before the call that logs them. The tests at the end call the rolloff
 * function and the kit's memory and file callbacks directly, without a manager.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioKitCallbacks.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/tests/AudioTestSupport.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Foundation/Hashing/CRC32.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"

using namespace audio_test;

namespace
{
// Registered while statics are initialised, so it is in place before the tests run. The test
// framework owns the object from here on and deletes it.
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);

constexpr double kPi = 3.14159265358979323846;

// Asks the kit and not the manager's settings, so a test sees the mode that took effect after any
// lowering or fallback. The system must exist, since the pointer is used unchecked.
int KitSpeakerMode(AudioManager& manager)
{
    int mode = 0;
    manager.GetFMODSystem()->getSpeakerMode(&mode);
    return mode;
}

int KitRate(AudioManager& manager)
{
    int rate = 0;
    manager.GetFMODSystem()->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    return rate;
}

audiokit::OutputType KitOutput(AudioManager& manager)
{
    audiokit::OutputType output = audiokit::kOutputAutodetect;
    manager.GetFMODSystem()->getOutput(&output);
    return output;
}

// The samples are interleaved, so the index is divided by the channel count to get a frame: in
// stereo, sample 240001 belongs to frame 120000. Total silence gives SIZE_MAX, which cannot be
// mistaken for a real frame.
size_t FirstNonZeroFrame(const std::vector<float>& samples, int channels)
{
    for (size_t i = 0; i < samples.size(); ++i)
        if (samples[i] != 0.0f)
            return i / static_cast<size_t>(channels);
    return SIZE_MAX;
}
} // namespace

// One row of the start-up table. The kit function runs before the manager is made, the settings
// function changes the manager before it starts the kit, and the last four fields are the outcome.
// A null settings function keeps the defaults, and a null log text means that no message is
// registered.
struct StartUpCase
{
    const char* name;
    std::function<void()> kit;
    std::function<void(AudioManager&)> settings;
    audiokit::OutputType output;
    int speakerMode;
    int sampleRate;
    const char* expectedLog;
};

TEST_F(AudioManagerTest, StartUpAgainstAFaultInjectingKit)
{
    // The requested mode is compared with the driver's: 5 on a driver of 2 comes down to 2, and 5
    // on a driver of 6 stays 5. Mode 7 is the exception and survives a driver of 2. The fault rows
    // show that start-up carries on with a fallback: the output's own 48000, the no-sound output,
    // or stereo.
    const StartUpCase cases[] = {
        {"no driver gives no-sound", [] {}, nullptr, audiokit::kOutputNoSound, 2, 48000, nullptr},
        {"speaker mode above the driver's is lowered", [] { ManualDriver(2); },
         [](AudioManager& m) { m.m_DefaultSpeakerMode = 5; }, audiokit::kOutputManual, 2, 48000, nullptr},
        {"speaker mode 7 is kept", [] { ManualDriver(2); },
         [](AudioManager& m) { m.m_DefaultSpeakerMode = 7; }, audiokit::kOutputManual, 7, 48000, nullptr},
        {"a driver with more speakers keeps the project's mode", [] { ManualDriver(6); },
         [](AudioManager& m) { m.m_DefaultSpeakerMode = 5; }, audiokit::kOutputManual, 5, 48000, nullptr},
        {"sample rate 0 keeps the output's rate", [] { ManualDriver(); }, nullptr, audiokit::kOutputManual, 2,
         48000, nullptr},
        {"a project rate is set", [] { ManualDriver(); }, [](AudioManager& m) { m.m_SampleRate = 22050; },
         audiokit::kOutputManual, 2, 22050, nullptr},
        {"result 37 falls back to the output's rate",
         []
         {
             ManualDriver();
             audiokit::InjectFault(audiokit::KitCall::SetSoftwareFormat, audiokit::kErrInvalidParam, 1);
         },
         [](AudioManager& m) { m.m_SampleRate = 44100; }, audiokit::kOutputManual, 2, 48000, nullptr},
        {"a failed init starts on no-sound",
         []
         {
             ManualDriver();
             audiokit::InjectFault(audiokit::KitCall::Init, audiokit::kErrOutputInit, 1);
         },
         nullptr, audiokit::kOutputNoSound, 2, 48000,
         "FMOD failed to initialize the output device, attempting to initialize the null output."},
        {"a speaker mode the kit refuses falls back to stereo",
         []
         {
             ManualDriver();
             audiokit::InjectFault(audiokit::KitCall::SetSpeakerMode, audiokit::kErrInvalidParam, 1);
         },
         [](AudioManager& m) { m.m_DefaultSpeakerMode = 5; }, audiokit::kOutputManual, 2, 48000,
         "FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo."},
    };
    for (const StartUpCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The rows share one test body, so switches and faults left by the previous row have to be
        // cleared here, before the row sets its own.
        audiokit::ResetTestSwitches();
        c.kit();
        LogCapture capture;
        if (c.expectedLog != nullptr)
            capture.Expect(c.expectedLog);
        AudioManager& manager = MakeManager(c.settings);
        ASSERT_NE(nullptr, manager.GetFMODSystem());
        EXPECT_TRUE(manager.IsKitRunning());
        EXPECT_EQ(c.output, KitOutput(manager));
        EXPECT_EQ(c.speakerMode, KitSpeakerMode(manager));
        EXPECT_EQ(c.sampleRate, KitRate(manager));
        // The shared DSP state must follow the rate the kit ended up with, not the requested one:
        // after the refused 44100 it holds 48000.
        EXPECT_EQ(static_cast<uint32_t>(c.sampleRate), GetAudioSharedDSPState().SampleRate());
        // The next row needs a fresh start-up, so this manager has to go before the loop comes
        // round.
        DestroyManager();
    }
}

TEST_F(AudioManagerTest, TheCaptureVariableSendsTheNoSoundMixToAWavFile)
{
    const std::string path = testing::TempDir() + "audio_manager_capture.wav";
    std::remove(path.c_str());
    // The variable has to be set before the manager starts the kit, and is removed straight
    // afterwards so that later tests do not start up capturing too. The output chosen at start-up
    // stays in use after the removal.
    setenv("ORVEX_AUDIO_CAPTURE", path.c_str(), 1);
    AudioManager& manager = MakeManager();
    unsetenv("ORVEX_AUDIO_CAPTURE");
    EXPECT_EQ(audiokit::kOutputWavWriter, KitOutput(manager));
    // This output runs on its own without advance, so the test waits for the clock to move. The
    // wait is bounded at 1000 rounds of 2 ms, about two seconds, so a clock that stands still
    // cannot hang the run.
    for (int i = 0; i < 1000 && manager.GetDSPClock() < 2048; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Stopping the kit first ends the writing, so the file is complete when it is opened below.
    DestroyManager();
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(nullptr, file);
    char riff[4] = {};
    EXPECT_EQ(4u, std::fread(riff, 1, 4, file));
    std::fclose(file);
    // A WAV file begins with the four characters RIFF, without a terminator, hence the comparison
    // by length.
    EXPECT_EQ(0, std::memcmp(riff, "RIFF", 4));
    std::remove(path.c_str());
}

TEST_F(AudioManagerTest, DisabledAudioCreatesNothingAndEveryOperationIsANoOp)
{
    AudioManager& manager = MakeManager([](AudioManager& m) { m.m_DisableAudio = true; });
    EXPECT_EQ(nullptr, manager.GetFMODSystem());
    EXPECT_EQ(0, audiokit::CallCount(audiokit::KitCall::SystemCreate));
    EXPECT_FALSE(manager.StartAudioKit());
    manager.SetVolume(0.5f);
    // The volume set above is dropped, not stored for later: the manager still reports 1.
    EXPECT_EQ(1.0f, manager.GetVolume());
    manager.Update();
    manager.FixedUpdate();
    manager.SetPlayerPaused(true);
    manager.RestartAudioKit();
    EXPECT_EQ(0u, manager.GetDSPClock());
    // Starts at -1 so that the 0 expected below proves the call wrote the count even though it
    // returned null.
    int count = -1;
    EXPECT_EQ(nullptr, manager.CollectEffectDefinitions(&count));
    EXPECT_EQ(0, count);
    // Counted again at the end, because the restart and the updates in between could also have
    // created a system.
    EXPECT_EQ(0, audiokit::CallCount(audiokit::KitCall::SystemCreate));
}

TEST_F(AudioManagerTest, StartUpFailuresLogThePrefixAndTheKitText)
{
    // The fault hits after the system has been created, which leaves a manager with a system that
    // is not running. The logged message is the step's prefix followed directly by the kit's text
    // for the result.
    audiokit::InjectFault(audiokit::KitCall::CreateChannelGroup, audiokit::kErrMemory, 1);
    LogCapture capture;
    capture.Expect("FMOD failed to setup channel groups ... Not enough memory or resources.");
    AudioManager& manager = MakeManager();
    EXPECT_NE(nullptr, manager.GetFMODSystem()) << "the system stays for a later attempt";
    EXPECT_FALSE(manager.IsKitRunning());
    EXPECT_EQ(audiokit::kErrMemory, manager.GetLastKitErrorCode());
    EXPECT_STREQ("Not enough memory or resources.", manager.GetLastKitErrorText().c_str());
    // An update on this half-started manager must be harmless.
    manager.Update();
}

TEST_F(AudioManagerTest, TheGroupTreeAndTheMasterUnitAreBuiltAndTheReverbIsRerouted)
{
    ManualDriver();
    AudioManager& manager = MakeManager();
    audiokit::ChannelGroup* parent = nullptr;
    // Each group that follows the volume hangs below its counterpart that ignores it, so a volume
    // set on the lower group leaves sounds played directly in the upper one unchanged.
    manager.GetChannelGroup_FX_UseVolume()->getParentGroup(&parent);
    EXPECT_EQ(manager.GetChannelGroup_FX_IgnoreVolume(), parent);
    manager.GetChannelGroup_NoFX_UseVolume()->getParentGroup(&parent);
    EXPECT_EQ(manager.GetChannelGroup_NoFX_IgnoreVolume(), parent);
    manager.GetChannelGroup_FX_IgnoreVolume()->getParentGroup(&parent);
    EXPECT_EQ(manager.GetChannelGroup_FMODMaster(), parent);

    audiokit::DSP* head = nullptr;
    manager.GetChannelGroup_FMODMaster()->getDSPHead(&head);
    audiokit::DSP* below = nullptr;
    // The master unit must be the first input of the master group's head.
    head->getInput(0, &below, nullptr);
    EXPECT_EQ(manager.GetMasterDSP(), below);
    char name[32] = {};
    below->getInfo(name, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ("MasterDSP", name);
    // The reverb left the output unit for the first group's head.
    audiokit::DSP* output = nullptr;
    head->getOutput(0, &output, nullptr);
    int outputInputs = 0;
    output->getNumInputs(&outputInputs);
    // A single input is left on the output unit, the master head it was reached from, so the
    // reverb no longer feeds it directly.
    EXPECT_EQ(1, outputInputs);
    audiokit::DSP* fxHead = nullptr;
    manager.GetChannelGroup_FX_IgnoreVolume()->getDSPHead(&fxHead);
    int count = 0;
    fxHead->getNumInputs(&count);
    audiokit::DSP* last = nullptr;
    // The reverb is looked up as the last input of the head, since the inputs before it depend on
    // what else is connected to the group.
    fxHead->getInput(count - 1, &last, nullptr);
    last->getInfo(name, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ("SFX Reverb", name);
}

TEST_F(AudioManagerTest, ASineAtVolumeHalfPeaksAtHalfThroughTheManualOutput)
{
    ManualDriver();
    AudioManager& manager = MakeManager();
    audiokit::System& system = *manager.GetFMODSystem();
    // 1000 Hz at 48000 samples per second is 48 samples per period, so sample 12 falls exactly on
    // the crest, sin(pi/2) = 1. The peak is therefore not lost between samples, and the tolerance
    // can be as tight as one 16-bit step.
    audiokit::Sound* sine = MakeSound(
        system, 48000, 48000,
        [](unsigned int i) { return static_cast<float>(std::sin(2.0 * kPi * 1000.0 * i / 48000.0)); });
    audiokit::Channel* channel = nullptr;
    // Started paused, so that the channel is in its group and the volume is set before the first
    // sample is mixed.
    ASSERT_EQ(audiokit::kOk, system.playSound(audiokit::kChannelFree, sine, true, &channel));
    channel->setChannelGroup(manager.GetChannelGroup_FX_UseVolume());
    manager.SetVolume(0.5f);
    EXPECT_EQ(0.5f, manager.GetVolume());
    channel->setPaused(false);
    const uint64_t tickBefore = GetAudioSharedDSPState().Tick();
    // Two interleaved channels for 4800 frames, which is 100 full periods of the sine.
    std::vector<float> out(4800 * 2);
    ASSERT_EQ(audiokit::kOk, system.advance(4800, out.data()));
    float peak = 0.0f;
    for (float s : out)
        peak = std::max(peak, std::fabs(s));
    EXPECT_NEAR(0.5f, peak, 1.0f / 32768.0f);
    EXPECT_EQ(tickBefore + 4800, GetAudioSharedDSPState().Tick())
        << "the master unit advances the shared tick";
}

TEST_F(AudioManagerTest, ScheduledStartsBecomeDSPClockDelays)
{
    ManualDriver();
    AudioManager& manager = MakeManager();
    audiokit::System& system = *manager.GetFMODSystem();
    // 96000 ticks pass paused.
    manager.SetPlayerPaused(true);
    // The clock goes on while the player is paused. These 96000 ticks, two seconds at 48000, must
    // later be added to scheduled times, which count unpaused time.
    ASSERT_EQ(audiokit::kOk, system.advance(96000, nullptr));
    manager.SetPlayerPaused(false);
    EXPECT_EQ(96000u, manager.GetPausedTicks());

    // A constant nonzero tone: the first nonzero frame of the output is then exactly the frame
    // where the channel began.
    audiokit::Sound* tone = MakeSound(system, 48000, 48000, [](unsigned int) { return 0.25f; });
    audiokit::Channel* later = nullptr;
    audiokit::Channel* now = nullptr;
    audiokit::Channel* relative = nullptr;
    system.playSound(audiokit::kChannelFree, tone, true, &later);
    system.playSound(audiokit::kChannelFree, tone, true, &now);
    system.playSound(audiokit::kChannelFree, tone, true, &relative);
    AudioSourceNode laterSource(nullptr);
    AudioSourceNode nowSource(nullptr);
    AudioSourceNode relativeSource(nullptr);
    // The nodes delay their channels through channel instances.
    SoundChannel laterChannel = SoundChannel::Create(SoundHandle(), true);
    SoundChannel nowChannel = SoundChannel::Create(SoundHandle(), true);
    SoundChannel relativeChannel = SoundChannel::Create(SoundHandle(), true);
    ASSERT_TRUE(laterChannel.IsValid() && nowChannel.IsValid() && relativeChannel.IsValid());
    laterChannel->SetFMODChannel(later);
    nowChannel->SetFMODChannel(now);
    relativeChannel->SetFMODChannel(relative);
    laterSource.channel = laterChannel.Get();
    nowSource.channel = nowChannel.Get();
    relativeSource.channel = relativeChannel.Get();
    // A positive time is absolute and is moved by the paused ticks: 2.5 * 48000 + 96000 = 216000.
    // Zero means no delay at all. A negative time counts from the current clock: 96000 + 0.5 *
    // 48000 = 120000.
    manager.ScheduleSource(laterSource, 2.5);
    manager.ScheduleSource(nowSource, 0.0);
    manager.ScheduleSource(relativeSource, -0.5);
    manager.Update();
    unsigned int high = 0, low = 0;
    // The kit splits the 64-bit clock value into two 32-bit halves; these values fit in the low
    // one.
    later->getDelay(audiokit::kDelayDSPClockStart, &high, &low);
    EXPECT_EQ(0u, high);
    EXPECT_EQ(216000u, low);
    EXPECT_TRUE(laterSource.m_HasScheduledStartDelay);
    now->getDelay(audiokit::kDelayDSPClockStart, &high, &low);
    EXPECT_EQ(0u, low) << "time 0 starts at once";
    EXPECT_FALSE(nowSource.m_HasScheduledStartDelay);
    relative->getDelay(audiokit::kDelayDSPClockStart, &high, &low);
    EXPECT_EQ(96000u + 24000u, low);
    // Setting the delay does not take the source out of its list.
    EXPECT_TRUE(laterSource.node.IsInList());

    // Only the scheduled channel plays: its first sound is at frame 216000.
    now->stop();
    relative->stop();
    later->setPaused(false);
    // The scheduled start is 120000 frames away, so 130000 frames are enough to reach it. The
    // buffer begins at clock 96000, which is why that amount is subtracted from the expected
    // frame.
    std::vector<float> out(130000 * 2);
    ASSERT_EQ(audiokit::kOk, system.advance(130000, out.data()));
    EXPECT_EQ(216000u - 96000u, FirstNonZeroFrame(out, 2));
    // The sources are locals and the manager outlives this body, so they must leave the manager
    // before they go out of scope.
    manager.RemoveSource(laterSource);
    manager.RemoveSource(nowSource);
    manager.RemoveSource(relativeSource);
}

TEST_F(AudioManagerTest, PauseFlagsAndListenerPause)
{
    ManualDriver();
    AudioManager& manager = MakeManager();
    manager.SetListenerPaused(true);
    // The argument says whether the listener's pause is to be ignored: with true, a paused
    // listener alone does not count as paused.
    EXPECT_TRUE(manager.IsPaused(false));
    EXPECT_FALSE(manager.IsPaused(true));
    manager.GetFMODSystem()->advance(1000, nullptr);
    manager.SetPlayerPaused(true);
    manager.GetFMODSystem()->advance(500, nullptr);
    manager.SetListenerPaused(false);
    EXPECT_EQ(0u, manager.GetPausedTicks()) << "still paused by the player";
    manager.SetPlayerPaused(false);
    // Paused ticks are added when the last of the two pauses ends. The 1000 under the listener's
    // pause and the 500 under both make 1500, so the overlap is counted once.
    EXPECT_EQ(1500u, manager.GetPausedTicks());
}

TEST_F(AudioManagerTest, AFailedDeviceChangeRestartsTheKitAtTheNextUpdate)
{
    ManualDriver();
    AudioManager& manager = MakeManager();
    // Later counts are compared with this one, since start-up has already initialised the kit.
    const int inits = audiokit::CallCount(audiokit::KitCall::Init);
    audiokit::InjectFault(audiokit::KitCall::SetDriver, audiokit::kErrFault, 1);
    // The signal by itself restarts nothing; the manager acts on it in its next update. There the
    // injected fault makes the driver change fail, and that failure forces the restart.
    audiokit::SignalDeviceListChanged(manager.GetFMODSystem());
    LogCapture capture;
    capture.Expect(
        "Default audio device was changed, but the audio system failed to initialize it (An injected test fault.). "
        "Attempting to reset sound system.");
    manager.Update();
    EXPECT_EQ(inits + 1, audiokit::CallCount(audiokit::KitCall::Init));
    EXPECT_TRUE(manager.IsKitRunning());
    // The failed change and the restart it causes are reported together, as a single notification.
    ASSERT_EQ(1u, ConfigurationCalls::calls.size());
    EXPECT_TRUE(ConfigurationCalls::calls[0]) << "the device was changed";

    // A device change that applies only notifies.
    audiokit::SignalDeviceListChanged(manager.GetFMODSystem());
    manager.Update();
    EXPECT_EQ(inits + 1, audiokit::CallCount(audiokit::KitCall::Init));
    ASSERT_EQ(2u, ConfigurationCalls::calls.size());
}

TEST_F(AudioManagerTest, AHandlerThatChangesTheConfigurationStopsAtTheThirdLevel)
{
    ManualDriver();
    AudioManager& manager = MakeManager();
    // Each restart notifies the handler and the handler restarts again, which would never end
    // without a limit.
    ConfigurationCalls::handler = [this] { m_Manager->RestartAudioKit(); };
    LogCapture capture;
    capture.Expect(
        "It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls "
        "have been aborted after two recursions. Use the deviceWasChanged argument to only call "
        "AudioSettings.SetConfiguration in response to device changes.");
    manager.RestartAudioKit();
    // The restart below notifies once, the handler's restart notifies a second time, and the
    // restart made from there reaches the third level, where the message is logged instead of a
    // call. The kit must still be running after the nested restarts.
    EXPECT_EQ(2u, ConfigurationCalls::calls.size());
    EXPECT_TRUE(manager.IsKitRunning());
}

TEST_F(AudioManagerTest, ChangedSettingsRestartTheKitOnAwake)
{
    ManualDriver();
    AudioManager& manager = MakeManager();
    const int inits = audiokit::CallCount(audiokit::KitCall::Init);
    // The voice count is what the kit has to be initialised again for. The volume is changed with
    // it to show that the new value is applied to the groups built by the restart.
    manager.m_RealVoiceCount = 16;
    manager.m_Volume = 0.25f;
    manager.AwakeAfterLoad(0);
    EXPECT_EQ(inits + 1, audiokit::CallCount(audiokit::KitCall::Init));
    EXPECT_EQ(0.25f, manager.GetVolume());
    float volume = 0.0f;
    manager.GetChannelGroup_NoFX_UseVolume()->getVolume(&volume);
    EXPECT_EQ(0.25f, volume);
    manager.AwakeAfterLoad(0);
    EXPECT_EQ(inits + 1, audiokit::CallCount(audiokit::KitCall::Init)) << "unchanged settings keep the kit";
}

TEST_F(AudioManagerTest, FailedCallsOutsideStartUpLogTheSourceLineCallAndText)
{
    ManualDriver();
    AudioManager& manager = MakeManager();
    // The negative factor reaches the kit as it stands, and the kit refuses it as an invalid
    // parameter.
    manager.m_DopplerFactor = -1.0f;
    LogCapture capture;
    // The message is expected in two pieces, so that the source line number between them can
    // change without breaking the test.
    capture.Expect("Runtime/Audio/AudioManager(");
    capture.Expect(
        "Error executing m_FMODSystem->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale) (An invalid "
        "parameter was passed to this function.)");
    manager.AwakeAfterLoad(0);

    capture.Expect("FMOD failed to initialize ... Unknown error.");
    // A result the kit has no text for is still recorded as the last error and logged as unknown.
    // The return value is true for success, as the last check shows.
    EXPECT_FALSE(manager.CheckKitResult(96, "FMOD failed to initialize ... "));
    EXPECT_EQ(96, manager.GetLastKitErrorCode());
    EXPECT_TRUE(manager.CheckKitResult(audiokit::kOk, "unused"));
}

TEST_F(AudioManagerTest, SettingsAreClampedAndTransferInTheirStoredOrder)
{
    // Audio is disabled so that the settings can be changed and stored without a kit. The flag
    // itself is part of the stored data and shows up as the 1 near its end.
    AudioManager& manager = MakeManager([](AudioManager& m) { m.m_DisableAudio = true; });
    manager.m_Volume = 2.0f;
    manager.m_RolloffScale = -1.0f;
    manager.m_DopplerFactor = 11.0f;
    manager.m_DefaultSpeakerMode = 9;
    manager.m_SampleRate = 200000;
    manager.m_DSPBufferSize = 10000;
    manager.m_VirtualVoiceCount = 0;
    manager.m_RealVoiceCount = 300;
    manager.m_SpatializerPlugin = "abc";
    // Values outside a range move to its nearest limit: speaker mode 9 becomes 7, and 0 virtual
    // voices become 1. The stream below then contains the clamped values.
    manager.CheckConsistency();
    EXPECT_EQ(1.0f, manager.m_Volume);
    EXPECT_EQ(0.0f, manager.m_RolloffScale);
    EXPECT_EQ(10.0f, manager.m_DopplerFactor);
    EXPECT_EQ(7, manager.m_DefaultSpeakerMode);
    EXPECT_EQ(96000, manager.m_SampleRate);
    EXPECT_EQ(8192, manager.m_DSPBufferSize);
    EXPECT_EQ(1, manager.m_VirtualVoiceCount);
    EXPECT_EQ(255, manager.m_RealVoiceCount);

    MemoryStream stream;
    stream.Write(manager);
    std::vector<uint8_t> expected;
    auto put = [&expected](const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        expected.insert(expected.end(), bytes, bytes + size);
    };
    // Volume, rolloff scale and doppler factor, in that order. Changing the order of the transfer
    // would make stored settings unreadable, which is what this byte comparison guards.
    const float floats[] = {1.0f, 0.0f, 10.0f};
    put(floats, sizeof(floats));
    // The last number, 3, is the length of the plugin name that follows; the other five are
    // settings.
    const int32_t ints[] = {7, 96000, 8192, 1, 255, 3};
    put(ints, sizeof(ints));
    put("abc", 3);
    // One zero pads the three characters to four bytes. The flag then takes one byte and three
    // more of padding, which brings the total to 12 + 24 + 4 + 4 = 44 bytes.
    expected.push_back(0);
    expected.push_back(1);
    expected.insert(expected.end(), 3, 0);
    EXPECT_EQ(expected, stream.Bytes());

    // Reading into a separate object shows that the values come from the stream. The test made
    // this object itself, so it also destroys it at the end.
    AudioManager* copy = static_cast<AudioManager*>(
        ProduceObject(AudioManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    StreamRead reader(0, copy->GetMemoryLabel());
    stream.Read(*copy, reader);
    EXPECT_EQ("abc", std::string(copy->m_SpatializerPlugin.c_str()));
    EXPECT_TRUE(copy->m_DisableAudio);
    EXPECT_EQ(255, copy->m_RealVoiceCount);
    DestroyObjectImmediate(copy, 0);
}

TEST(AudioRolloff, LogarithmicLinearAndCustomGainsAreClamped)
{
    // Returning the curve's input unchanged makes the gain reveal where the curve was evaluated:
    // distance 5 of a maximum of 10 gives 0.5.
    auto identity = [](const void*, float t) { return t; };
    auto loud = [](const void*, float) { return 2.0f; };
    struct Case
    {
        float minDistance, maxDistance;
        int mode;
        float scale, distance;
        RolloffCurveEvaluator curve;
        float expected;
    };
    // Mode 0 matches min / (min + scale * (distance - min)): with scale 2 at distance 3 that is 1
    // / (1 + 4) = 0.2. Mode 1 falls in a straight line, (11 - 6) / (11 - 1) = 0.5, and reaches 0
    // beyond the maximum. Mode 2 takes the curve's value, limited to 1. An empty linear range, a
    // maximum of 0 in mode 2 and the unknown mode 3 give full gain.
    const Case cases[] = {
        {1.0f, 500.0f, 0, 1.0f, 4.0f, nullptr, 0.25f}, {1.0f, 500.0f, 0, 2.0f, 3.0f, nullptr, 0.2f},
        {2.0f, 500.0f, 0, 2.0f, 1.0f, nullptr, 1.0f},  {1.0f, 11.0f, 1, 1.0f, 6.0f, nullptr, 0.5f},
        {5.0f, 5.0f, 1, 1.0f, 6.0f, nullptr, 1.0f},    {1.0f, 11.0f, 1, 1.0f, 20.0f, nullptr, 0.0f},
        {1.0f, 10.0f, 2, 1.0f, 5.0f, identity, 0.5f},  {1.0f, 10.0f, 2, 1.0f, 5.0f, loud, 1.0f},
        {1.0f, 0.0f, 2, 1.0f, 5.0f, identity, 1.0f},   {1.0f, 10.0f, 3, 1.0f, 50.0f, nullptr, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.expected, ComputeCustomRolloffVolume(c.minDistance, c.maxDistance, c.mode, c.scale,
                                                               c.distance, c.curve, nullptr))
            << "mode " << c.mode << " distance " << c.distance;
}

TEST_F(AudioManagerTest, TheRolloffCallbackAcceptsOnlyChannelUserData)
{
    ManualDriver();
    AudioManager& manager = MakeManager();
    audiokit::System& system = *manager.GetFMODSystem();
    audiokit::Sound* tone = MakeSound(system, 100, 48000, [](unsigned int) { return 1.0f; });
    audiokit::Channel* channel = nullptr;
    system.playSound(audiokit::kChannelFree, tone, true, &channel);
    // The callback is called directly, so the distance is the test's own. A channel without user
    // data keeps full gain.
    EXPECT_EQ(1.0f, AudioManager::Rolloff3DCallback(channel, 10.0f));
    int owner = 0;
    // The tag tells whose pointer the data holds. Reading with the wrong tag gives null, which
    // keeps the callback from treating a handle's owner as a channel.
    SoundUserData handleData{GetSoundHandleUserDataTag(), &owner};
    channel->setUserData(&handleData);
    EXPECT_EQ(1.0f, AudioManager::Rolloff3DCallback(channel, 10.0f));
    EXPECT_EQ(nullptr, ReadSoundUserData(&handleData, GetSoundChannelUserDataTag()));
    EXPECT_EQ(&owner, ReadSoundUserData(&handleData, GetSoundHandleUserDataTag()));
    // Channel user data reaches the installed rolloff with its owner.
    AudioManager::SetChannelRolloffFunction(
        [](void* instance, float distance)
        { return *static_cast<int*>(instance) == 5 ? 1.0f / distance : 1.0f; });
    owner = 5;
    SoundUserData channelData{GetSoundChannelUserDataTag(), &owner};
    channel->setUserData(&channelData);
    EXPECT_EQ(0.25f, AudioManager::Rolloff3DCallback(channel, 4.0f));
    channel->setUserData(&handleData);
    EXPECT_EQ(1.0f, AudioManager::Rolloff3DCallback(channel, 4.0f)) << "the tag must match";
    // The function is shared by the whole class, so it is removed again for the tests that follow.
    AudioManager::SetChannelRolloffFunction(nullptr);
    // The tag is the CRC32 of exactly this text, spaces and type name included, so any change in
    // the text changes the tag.
    const char* text =
        "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundChannelInstance]";
    EXPECT_EQ(CRC32End(CRC32Update(CRC32Begin(), text, std::strlen(text))), GetSoundChannelUserDataTag());
    EXPECT_NE(GetSoundHandleUserDataTag(), GetSoundChannelUserDataTag());
}

TEST(AudioKitCallbacks, MemoryTypesChooseTheirLabels)
{
    // A single low bit chooses its label, while a mix of them falls back to the general one: 3
    // does so even though 1 and 2 share the stream label. In 0x10004 the high bit is disregarded
    // and the 4 decides.
    const std::pair<uint32_t, MemoryLabel> cases[] = {
        {1, kMemFMODStream},   {2, kMemFMODStream}, {4, kMemFMODSample},
        {8, kMemFMODExtraDSP}, {3, kMemFMOD},       {5, kMemFMOD},
        {7, kMemFMOD},         {0x100, kMemFMOD},   {0x10004, kMemFMODSample},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, GetKitMemoryLabel(c.first)) << c.first;
    void* block = KitAlloc(100, 4, "test");
    ASSERT_NE(nullptr, block);
    // Blocks are aligned to 16 bytes, although the caller passes no alignment.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 16);
    block = KitRealloc(block, 200, 4, "test");
    ASSERT_NE(nullptr, block);
    KitFree(block, 4, "test");
}

TEST(AudioKitCallbacks, FileCallbacksReportTheKitResults)
{
    const std::string path = testing::TempDir() + "audio_file_callbacks.bin";
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite("0123456789", 1, 10, file);
    std::fclose(file);
    // These tests run without the fixture, and the file callbacks need a file system, so the test
    // creates one and destroys it at the end.
    CreateFileSystem();

    unsigned int size = 0;
    void* handle = nullptr;
    EXPECT_EQ(audiokit::kErrFileNotFound, KitFileOpen("/nonexistent/audio.bank", 0, &size, &handle, nullptr));
    EXPECT_EQ(nullptr, handle);
    ASSERT_EQ(audiokit::kOk, KitFileOpen(path.c_str(), 0, &size, &handle, nullptr));
    EXPECT_EQ(10u, size);
    // Zero-filled, so that the three characters read below end in a terminator and can be compared
    // as a string.
    char buffer[16] = {};
    unsigned int read = 0;
    EXPECT_EQ(audiokit::kOk, KitFileSeek(handle, 4, nullptr));
    EXPECT_EQ(audiokit::kOk, KitFileRead(handle, buffer, 3, &read, nullptr));
    EXPECT_EQ(3u, read);
    EXPECT_STREQ("456", buffer);
    // The earlier seek to 4 and read of 3 leave the position at 7, with three of the ten bytes
    // remaining. Asking for 8 reports the end of the file, yet the three bytes count as read.
    EXPECT_EQ(audiokit::kErrFileEof, KitFileRead(handle, buffer, 8, &read, nullptr));
    EXPECT_EQ(3u, read);
    EXPECT_EQ(audiokit::kOk, KitFileClose(handle, nullptr));
    EXPECT_EQ(audiokit::kErrInvalidHandle, KitFileRead(nullptr, buffer, 1, &read, nullptr));
    EXPECT_EQ(audiokit::kErrInvalidHandle, KitFileSeek(nullptr, 0, nullptr));
    // Closing a null handle gives a different result from reading or seeking with one.
    EXPECT_EQ(audiokit::kErrFileBad, KitFileClose(nullptr, nullptr));
    DestroyFileSystem();
    std::remove(path.c_str());
}
