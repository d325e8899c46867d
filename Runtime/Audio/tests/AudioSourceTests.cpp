/*
 * Drives audio sources, listeners, the audio module, script filters and a spatializer plug-in,
 * mostly against a kit that mixes only when a test asks it to. A test makes objects and clips
 * through the shared fixture, changes settings, then calls UpdateAndMix, which runs the managers'
 * updates before it mixes a chosen number of frames, so the exact frame at which a sound starts or
 * ends can be checked. The fixtures for listeners, filters and the spatializer build on that one
 * and add a hand-set clock, a script component and a registered plug-in library. The teardown
 * order matters throughout: objects go before their clips, and clips before the manager and the
 * bank files. The last test gives up the hand-driven output and lets the kit mix on its own
 * thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Effects/EffectDefinitions.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Audio/tests/AudioTestSupport.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Plugins/NativePluginRegistry.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Testing/Fsb5Writer.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/ObjectTransferBytes.h"
#include "Testing/OldLayoutRead.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileSystem/FileSystem.h"

namespace
{
using audio_test::AudioManagerTest;
using audio_test::WriteToneBank;

// Walks interleaved samples and divides the index by the channel count, so a first sound at sample
// 3 of a stereo buffer is frame 1. SIZE_MAX stands for a silent or empty buffer, which keeps it
// apart from a sound at frame 0. The channel count must not be zero.
size_t FirstNonZeroFrame(const std::vector<float>& samples, int channels)
{
    for (size_t i = 0; i < samples.size(); ++i)
        if (samples[i] != 0.0f)
            return i / static_cast<size_t>(channels);
    return SIZE_MAX;
}

class AudioSourceTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        // The driver is chosen before MakeManager, because the manager starts the kit on the
        // output that is selected at that moment. Two channels match the frames * 2 buffers used
        // throughout the tests.
        ManualDriver(2);
        MakeManager();
        GetAudioManager().GetFMODSystem()->setFileSystem(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                         -1);
    }
    void TearDown() override
    {
        // Objects are destroyed first, so that no source still refers to a clip when the clips go.
        // Both need the manager, which the base class takes down afterwards.
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object, 0);
        m_Objects.clear();
        for (AudioClip* clip : m_Clips)
            DestroyObjectImmediate(clip, 0);
        m_Clips.clear();
        AudioManagerTest::TearDown();
        // The banks go once nothing reads them.
        for (const std::string& path : m_BankPaths)
            std::remove(path.c_str());
        m_BankPaths.clear();
    }

    // An active source that does not play on awake.
    AudioSource& MakeSource(const char* name = "Source")
    {
        // The object is made inactive, so that the source can be set up before it awakes. TearDown
        // destroys it through m_Objects, and a test that destroys it itself must take it out of
        // that list first.
        GameObject& object =
            CreateGameObjectWithHideFlags(name, false, 0, "Transform", "AudioSource", nullptr);
        m_Objects.push_back(&object);
        // Components are indexed in the order they were named, so the Transform is 0 and the
        // source is 1.
        AudioSource& source = *static_cast<AudioSource*>(&object.GetComponentAtIndex(1));
        // This has to come before Activate, the point at which a source that plays on awake would
        // start.
        source.SetPlayOnAwake(false);
        object.Activate();
        return source;
    }

    // Makes a mono clip at 48000 Hz backed by a bank file of its own. The length follows from the
    // frames: 4800 frames give 0.1 s. With ramp set the samples rise from zero, which lets a test
    // tell where in the clip playback stands.
    AudioClip& MakeClip(int frames = 48000, int compression = 0, int loadType = 0, bool ramp = false)
    {
        AudioClip* clip = static_cast<AudioClip*>(
            ProduceObject(AudioClip::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        // The clip is listed before its bank is named, so the size used in the name starts at 1
        // and differs for each clip of a test.
        m_Clips.push_back(clip);
        clip->m_Resource =
            WriteToneBank("source_tone_" + std::to_string(m_Clips.size()) + ".fsb", frames, ramp);
        m_BankPaths.emplace_back(clip->m_Resource.m_Source.c_str());
        clip->m_Channels = 1;
        clip->m_Length = static_cast<float>(frames) / 48000.0f;
        clip->m_Frequency = 48000;
        clip->m_CompressionFormat = compression;
        clip->m_LoadType = loadType;
        // Comes last, since the clip awakes from the fields set above.
        clip->AwakeAfterLoad(0);
        return *clip;
    }

    // One audio update, then `frames` frames mixed.
    std::vector<float> UpdateAndMix(unsigned int frames)
    {
        // The updates run before the mix because a scheduled play starts only in an update. It
        // also means that a channel which ends during this mix is noticed by the update of the
        // next call, so tests of an ended sound call this twice.
        GetAudioManager().Update();
        GetSoundManager()->Update();
        std::vector<float> out(frames * 2);
        GetAudioManager().GetFMODSystem()->advance(frames, out.data());
        return out;
    }

    std::vector<GameObject*> m_Objects;
    std::vector<AudioClip*> m_Clips;
    std::vector<std::string> m_BankPaths;
};

TEST_F(AudioSourceTest, ConstructedAndResetSourcesHaveTheirDefaults)
{
    // MakeSource goes through the object model, which resets the component. ProduceObject below
    // does not, and the first key of the spatial blend curve tells the two apart: 0 after a reset,
    // 1 after construction alone.
    AudioSource& source = MakeSource();
    ASSERT_EQ(1, source.GetSpatialBlendCurve().GetKeyCount());
    EXPECT_EQ(0.0f, source.GetSpatialBlendCurve().GetKey(0).value)
        << "a component made through the object model is reset";
    AudioSource* constructed = static_cast<AudioSource*>(
        ProduceObject(AudioSource::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    ASSERT_EQ(1, constructed->GetSpatialBlendCurve().GetKeyCount());
    EXPECT_EQ(1.0f, constructed->GetSpatialBlendCurve().GetKey(0).value)
        << "constructed, neither reset nor loaded";
    // The custom rolloff curve is empty until Reset gives it its two keys, so code that reads it
    // on a source neither reset nor loaded has to cope with no keys.
    EXPECT_EQ(0, constructed->GetCustomRolloffCurve().GetKeyCount());
    EXPECT_FALSE(constructed->IsPlaying());
    constructed->Reset();
    EXPECT_EQ(0.0f, constructed->GetSpatialBlendCurve().GetKey(0).value);
    ASSERT_EQ(2, constructed->GetCustomRolloffCurve().GetKeyCount());
    EXPECT_EQ(1.0f, constructed->GetReverbZoneMixCurve().GetKey(0).value);
    // This source belongs to no game object and is not in m_Objects, so the test destroys it
    // itself.
    DestroyObjectImmediate(constructed, 0);
}

TEST_F(AudioSourceTest, SettersAndTheConsistencyCheckClamp)
{
    AudioSource& source = MakeSource();
    struct Case
    {
        // Priorities are held in 0 to 256 with both ends included: 300 becomes 256, -5 becomes 0,
        // and 256 stays as it is.
        int priority;
        int expected;
    } priorities[] = {{300, 256}, {-5, 0}, {256, 256}, {77, 77}};
    for (const Case& test : priorities)
    {
        source.SetPriority(test.priority);
        EXPECT_EQ(test.expected, source.GetPriority()) << test.priority;
    }
    // The minimum is set first, so the maximum of 2 arrives below it and is raised to 10.
    source.SetMinDistance(10.0f);
    source.SetMaxDistance(2.0f);
    EXPECT_EQ(10.0f, source.GetMaxDistance()) << "the setter keeps the maximum at the minimum";
    // Writing the field goes round the setter's clamp, so only CheckConsistency can bring 3 back
    // up to the minimum of 10.
    source.m_MaxDistance = 3.0f;
    source.CheckConsistency();
    EXPECT_FLOAT_EQ(10.000001f, source.GetMaxDistance());
    source.SetVolume(1.5f);
    EXPECT_EQ(1.0f, source.GetVolume());
    source.SetDopplerLevel(-1.0f);
    EXPECT_EQ(0.0f, source.GetDopplerLevel());
}

TEST_F(AudioSourceTest, PitchRefusesNonFiniteValuesAndNegativeOnesOnCompressedClips)
{
    AudioSource& source = MakeSource();
    // A known pitch is set first, so that the check after the two refused writes shows the old
    // value was kept rather than replaced by a default.
    source.SetPitch(2.0f);
    {
        // The capture covers just the two refused calls; its scope ends before the pitch is
        // checked.
        LogCapture capture;
        capture.Expect("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!");
        capture.Expect("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!");
        source.SetPitch(std::numeric_limits<float>::quiet_NaN());
        source.SetPitch(std::numeric_limits<float>::infinity());
    }
    EXPECT_EQ(2.0f, source.GetPitch());
    // Whether a negative pitch is accepted depends on the clip set at the time, so the clip is
    // assigned before the pitch.
    source.SetAudioClip(&MakeClip(480, 0, 0));
    source.SetPitch(-1.0f);
    EXPECT_EQ(-1.0f, source.GetPitch()) << "a decompress-on-load clip plays backwards";
    // Changing to a compressed clip does not touch a negative pitch already set. Only the new
    // value of -2 is refused, so the pitch is still -1 at the end.
    source.SetAudioClip(&MakeClip(480, 2, 1));
    {
        LogCapture capture;
        capture.Expect("Attempt to set pitch to a negative value in AudioSource::SetPitch ignored!");
        source.SetPitch(-2.0f);
    }
    EXPECT_EQ(-1.0f, source.GetPitch());
}

TEST_F(AudioSourceTest, ReverbSendLevelsBecomeRoomValues)
{
    struct Case
    {
        // Levels up to 1 follow 2000 * log10(level), in hundredths of a decibel: 0.5 gives about
        // -602.06, stored as -602, and 1 gives 0. Level 0 has no logarithm and takes the floor of
        // -10000. Above 1 the scale is far steeper: 1.1 gives 1000, where the formula would give
        // only about 83.
        float level;
        int room;
    } cases[] = {{0.5f, -602}, {1.1f, 1000}, {0.0f, -10000}, {1.0f, 0}};
    for (const Case& test : cases)
        EXPECT_EQ(test.room, AudioSource::ReverbRoomForLevel(test.level)) << test.level;
}

TEST_F(AudioSourceTest, LegacyRolloffBecomesFifteenCustomKeysUpToTheMaximumDistance)
{
    AudioSource& source = MakeSource();
    // Key times start at 0 and then double from 0.1, so key 13 is at 0.1 * 2^12 = 409.6. The next
    // doubling, 819.2, would pass the maximum distance of 500, so the last key is placed at 500
    // instead.
    source.ConvertLegacyRolloff(0.1f, 0.0f, 1.0f);
    const AnimationCurve& curve = source.GetCustomRolloffCurve();
    ASSERT_EQ(15, curve.GetKeyCount());
    EXPECT_EQ(0.0f, curve.GetKey(0).time);
    EXPECT_FLOAT_EQ(409.6f, curve.GetKey(13).time);
    EXPECT_EQ(500.0f, curve.GetKey(14).time);
    EXPECT_EQ(1.0f, curve.GetKey(0).value) << "v(0) is the volume";
    // Key 1 is compared rather than key 0, so the test shows that the curve falls over distance
    // and not merely that it starts high.
    EXPECT_LT(curve.GetKey(14).value, curve.GetKey(1).value);
}

// The first stored layout: a clip, volume and pitch, the legacy rolloff
// floats and the loop flag.
struct VersionOneSource
{
    // The members hold the values that are written out. They differ from one another where it
    // matters, such as volume 0.8 and pitch 1.5, so a field read from the wrong place shows up in
    // the test.
    PPtr<Object> gameObject;
    uint8_t enabled = 1;
    PPtr<Object> clip;
    bool playOnAwake = false;
    float volume = 0.8f;
    float pitch = 1.5f;
    float minVolume = 0.0f;
    float maxVolume = 1.0f;
    float rolloffFactor = 0.1f;
    bool loop = true;
    // The order of the calls is the stored layout, so they can't be rearranged. Each Align follows
    // a one-byte field and pads the stream, so that the four-byte value after it starts on its
    // boundary.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version number is what makes the source's reader take its upgrade path; WasUpgraded
        // reports that in the test below.
        transfer.SetVersion(1);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        // The member is a PPtr<Object>, so the type name that the old layout stores is given by
        // hand.
        transfer.TransferWithTypeString(clip, "m_audioClip", "PPtr<AudioClip>");
        transfer.Transfer(playOnAwake, "m_PlayOnAwake");
        transfer.Align();
        transfer.Transfer(volume, "m_Volume");
        transfer.Transfer(pitch, "m_Pitch");
        transfer.Transfer(minVolume, "m_MinVolume");
        transfer.Transfer(maxVolume, "m_MaxVolume");
        transfer.Transfer(rolloffFactor, "m_RolloffFactor");
        transfer.Transfer(loop, "Loop");
        transfer.Align();
    }
};

TEST_F(AudioSourceTest, AVersionOneFileGetsTheCustomRolloffOfItsLegacyFloats)
{
    AudioSource* source = static_cast<AudioSource*>(
        ProduceObject(AudioSource::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    // Reset gives the source its defaults before the old data is read over them. The old layout
    // has no maximum distance, so the 500 that ends the converted curve comes from here.
    source->Reset();
    VersionOneSource old;
    ASSERT_TRUE(ReadOldLayout(old, "AudioSource", *source));
    EXPECT_TRUE(source->WasUpgraded());
    // Mode 2 makes the source use its custom curve. Without the change of mode the converted keys
    // would be stored but would not shape the sound.
    EXPECT_EQ(2, source->GetRolloffMode());
    EXPECT_FLOAT_EQ(0.8f, source->GetVolume());
    EXPECT_FLOAT_EQ(1.5f, source->GetPitch());
    EXPECT_TRUE(source->GetLoop());
    EXPECT_FALSE(source->GetPlayOnAwake());
    const AnimationCurve& curve = source->GetCustomRolloffCurve();
    // The key times are distances in units, unlike the reverb mix curve in a later test, whose
    // time 1 is the maximum distance. Scaling these keys to that range would move each of them.
    ASSERT_EQ(15, curve.GetKeyCount()) << "0, 0.1, 0.2, ... 409.6, then 500; not rescaled";
    EXPECT_EQ(500.0f, curve.GetKey(14).time);
    EXPECT_FLOAT_EQ(0.8f, curve.GetKey(0).value);
    DestroyObjectImmediate(source, 0);
}

TEST_F(AudioSourceTest, TheSettingsRoundTripThroughTheStreamForm)
{
    // Both sources are produced without a game object, so the test owns them and destroys them at
    // its end.
    AudioSource& source = *static_cast<AudioSource*>(
        ProduceObject(AudioSource::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    source.Reset();
    source.SetVolume(0.25f);
    source.SetPriority(12);
    source.SetMinDistance(3.0f);
    source.SetMaxDistance(40.0f);
    source.SetLoop(true);
    source.m_BypassReverbZones = true;
    // The key is changed in place through the list of keys, so the round trip has to carry the
    // keys themselves and not just the plain fields.
    source.GetSpreadCurve().GetKeys()[0].value = 0.5f;
    const std::vector<uint8_t> bytes = WriteObjectTransfer(source);
    // The copy is deliberately not reset, so the values checked below have to come from the bytes.
    // Its custom rolloff curve, for one, starts with no keys and has two after the read.
    AudioSource* copy = static_cast<AudioSource*>(
        ProduceObject(AudioSource::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    // The read returns how many bytes it used. If that equals the size written, the reader and the
    // writer agree on the layout down to its last field.
    EXPECT_EQ(bytes.size(), ReadObjectTransfer(*copy, bytes));
    EXPECT_EQ(0.25f, copy->GetVolume());
    EXPECT_EQ(12, copy->GetPriority());
    EXPECT_EQ(3.0f, copy->GetMinDistance());
    EXPECT_EQ(40.0f, copy->GetMaxDistance());
    EXPECT_TRUE(copy->GetLoop());
    EXPECT_TRUE(copy->m_BypassReverbZones);
    EXPECT_EQ(0.5f, copy->GetSpreadCurve().GetKey(0).value);
    EXPECT_EQ(2, copy->GetCustomRolloffCurve().GetKeyCount());
    EXPECT_FALSE(copy->WasUpgraded());
    DestroyObjectImmediate(copy, 0);
    DestroyObjectImmediate(&source, 0);
}

TEST_F(AudioSourceTest, ADisabledSourceDoesNotPlay)
{
    AudioSource& source = MakeSource();
    source.SetAudioClip(&MakeClip());
    source.SetEnabled(false);
    LogCapture capture;
    // The message is expected twice, once for Play and once for PlayOneShot, as each checks the
    // enabled flag for itself.
    capture.Expect("Can not play a disabled audio source", 2);
    source.Play();
    source.PlayOneShot(*source.GetAudioClip());
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, PlayIsPlayingAtOnceAndSoundsFromTheNextUpdate)
{
    AudioSource& source = MakeSource();
    source.SetAudioClip(&MakeClip());
    EXPECT_FALSE(source.IsPlaying());
    source.Play();
    EXPECT_TRUE(source.IsPlaying()) << "scheduled, before the channel starts";
    std::vector<float> silent(512 * 2);
    // The kit is advanced directly here, without the managers' updates, to show that mixing alone
    // does not start the sound.
    GetAudioManager().GetFMODSystem()->advance(512, silent.data());
    EXPECT_EQ(SIZE_MAX, FirstNonZeroFrame(silent, 2)) << "nothing sounds before the update";
    const std::vector<float> out = UpdateAndMix(512);
    // The sound starts at the first frame of the block that follows the update. The 512 frames
    // mixed before it cost the clip nothing.
    EXPECT_EQ(0u, FirstNonZeroFrame(out, 2));
    EXPECT_TRUE(source.IsPlaying());
    // Passing true stops the one-shots as well as the main channel. With nothing left to play, the
    // source also leaves the manager's list.
    source.Stop(true);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_FALSE(source.IsInManagerList());
}

TEST_F(AudioSourceTest, ANegativeTimeStartsThatLongAfterTheClockOfTheUpdate)
{
    AudioSource& source = MakeSource();
    source.SetAudioClip(&MakeClip());
    // A negative time is a delay in seconds. One second at 48000 Hz is 48000 frames, and mixing
    // 60000 leaves enough room after it to hear the start.
    source.Play(-1.0);
    const std::vector<float> out = UpdateAndMix(60000);
    EXPECT_EQ(48000u, FirstNonZeroFrame(out, 2));
    // The delay still counts as scheduled after the sound has begun, so this flag does not tell
    // whether the source is still waiting.
    EXPECT_TRUE(source.HasScheduledStartDelay());
}

TEST_F(AudioSourceTest, PlayResumesAPausedChannelAndRestartsARunningOne)
{
    AudioSource& source = MakeSource();
    source.SetAudioClip(&MakeClip());
    source.Play();
    // Play makes the channel at once and leaves it paused, so there is an instance to look at
    // before any update has run.
    SoundChannelInstance* first = source.GetChannel().Get();
    ASSERT_NE(nullptr, first);
    EXPECT_TRUE(first->m_Paused) << "made paused until the update starts it";
    // A second Play before the update must not make another channel. The same instance is kept,
    // still waiting for the update to start it.
    source.Play();
    EXPECT_EQ(first, source.GetChannel().Get()) << "a paused channel is resumed";
    UpdateAndMix(256);
    EXPECT_FALSE(first->m_Paused);
    source.Play();
    EXPECT_NE(nullptr, source.GetChannel().Get());
    EXPECT_NE(first->GetWeakRecord(), source.GetChannel().GetRecord()) << "a running channel restarts";
    UpdateAndMix(256);
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(AudioSourceTest, AnEndedChannelIsForgottenAndOneShotsKeepTheSourceRegistered)
{
    AudioSource& source = MakeSource();
    AudioClip& shortClip = MakeClip(256);
    source.SetAudioClip(&shortClip);
    source.Play();
    // The clip has 256 frames, so it ends inside the first mix of 1024. That call's updates ran
    // before the mix, so it takes the second call for the end to reach the source.
    UpdateAndMix(1024);
    UpdateAndMix(1024);
    EXPECT_FALSE(source.GetChannel().IsValid()) << "the kit's end of the channel reaches the source";
    EXPECT_FALSE(source.IsPlaying());

    AudioClip& longClip = MakeClip(48000);
    source.PlayOneShot(longClip, 0.5f);
    EXPECT_EQ(1, source.GetOneShotCount());
    EXPECT_TRUE(source.IsPlaying());
    // Passing false stops the main channel only. The source has to stay in the manager's list
    // while a one-shot plays, or nothing would go on updating it.
    source.Stop(false);
    EXPECT_EQ(1, source.GetOneShotCount());
    EXPECT_TRUE(source.IsInManagerList()) << "a one-shot still plays";
    const std::vector<float> out = UpdateAndMix(256);
    // The clip's own level is 0.5, and the volume scale of 0.5 brings the peak to 0.25.
    EXPECT_NEAR(0.25f, *std::max_element(out.begin(), out.end()), 0.01f) << "the one-shot's volume scale";
    source.Stop(true);
    // A stopped one-shot is counted until the kit's end of its channel has been handled, so the
    // count is read after an update.
    UpdateAndMix(256);
    EXPECT_EQ(0, source.GetOneShotCount());
}

TEST_F(AudioSourceTest, ARestartOfTheKitReleasesTheGroupsAndTheSourcePlaysAgain)
{
    AudioSource& source = MakeSource();
    source.SetAudioClip(&MakeClip());
    source.Play();
    UpdateAndMix(256);
    // Playing has given the source its groups. This makes the null checks after the restart mean
    // something.
    ASSERT_NE(nullptr, source.GetDryGroup());
    GetAudioManager().RestartAudioKit();
    EXPECT_EQ(nullptr, source.GetDryGroup());
    EXPECT_EQ(nullptr, source.GetWetGroup());
    EXPECT_FALSE(source.IsPlaying());
    // The new clip is made after the restart, so its sound belongs to the restarted kit.
    source.SetAudioClip(&MakeClip());
    source.Play();
    const std::vector<float> out = UpdateAndMix(256);
    EXPECT_EQ(0u, FirstNonZeroFrame(out, 2));
}

// The file system, read manager and persistent manager a test of stored
// objects needs, when the program has none.
class ScopedPersistentManager
{
public:
    // The flag records whether a persistent manager was missing at this moment. The destructor
    // relies on it, so a manager that was already there is neither replaced nor destroyed.
    ScopedPersistentManager() : m_Made(GetPersistentManagerPtr() == nullptr)
    {
        if (!m_Made)
            return;
        CreateFileSystem();
        CreateAsyncReadManager();
        CreatePersistentManager();
    }
    ~ScopedPersistentManager()
    {
        if (!m_Made)
            return;
        // The persistent manager goes before the file system on which it was built.
        DestroyPersistentManager();
        DestroyFileSystem();
    }
    // Copying is ruled out because two holders of the same flag would each destroy the managers.
    ScopedPersistentManager(const ScopedPersistentManager&) = delete;
    ScopedPersistentManager& operator=(const ScopedPersistentManager&) = delete;

private:
    bool m_Made;
};

TEST_F(AudioSourceTest, AStoredClipIsReadAgainAtARestartOfTheKitAndPlaysFromItsFirstFrame)
{
    // Declared first, so it outlives everything else in the test body. The stored clip has to be
    // destroyed before this goes out of scope, which the last lines of the test take care of.
    ScopedPersistentManager persistent;
    // A ramp clip stored in an asset file of its own, then loaded from it.
    AudioClip& original = MakeClip(4800, 0, 0, true);
    SerializedFileDescription description;
    description.withTypeTrees = false;
    description.types.push_back(SerializedFileDescription::Type{AudioClip::kClassID});
    SerializedFileDescription::Object record;
    // The number matches the local ID passed to InstanceIDFromPathAndLocalID below. With another
    // one the lookup would not find this object.
    record.pathID = 1;
    record.typeID = AudioClip::kClassID;
    record.classID = AudioClip::kClassID;
    record.bytes = WriteObjectTransfer(original);
    description.objects.push_back(record);
    // The process ID keeps test processes that run at the same time from writing to the same file.
    const std::string path = testing::TempDir() + std::to_string(getpid()) + "_stored_clip.assets";
    // The asset file is listed with the banks, so TearDown removes it too, even if an assertion
    // ends the test early.
    m_BankPaths.push_back(path);
    ASSERT_TRUE(WriteBytesToPath(path, WriteSerializedFile(description)));
    const int32_t clipID = GetPersistentManager().InstanceIDFromPathAndLocalID(path.c_str(), 1);
    // The lookup loads the clip from the file on first use. The dynamic cast gives null both for a
    // failed load and for an object of another type, and the assertion below stops the test on
    // either.
    auto* stored = dynamic_cast<AudioClip*>(DereferenceInstanceID(clipID));
    ASSERT_NE(nullptr, stored);
    ASSERT_TRUE(stored->IsPersistent());

    // The stored clip's bank opens in the background: the first block that
    // sounds is the one to compare.
    const auto playAndHear = [&](AudioSource& source)
    {
        source.Play();
        std::vector<float> out;
        // At most 200 blocks are tried. If none of them sounds, the last silent block is returned,
        // and the check of its first frame fails instead of the test hanging.
        for (int i = 0; i < 200; ++i)
        {
            out = UpdateAndMix(256);
            if (FirstNonZeroFrame(out, 2) != SIZE_MAX)
                break;
            // Mixing happens on this thread, so the short sleep gives the background open time to
            // finish.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return out;
    };
    AudioSource& source = MakeSource();
    source.SetAudioClip(stored);
    const std::vector<float> before = playAndHear(source);
    // Frame 0 holds the ramp's zero sample, so the first sound is at frame 1. A channel that began
    // further into the ramp would already sound at frame 0, so this position proves a start from
    // the beginning.
    ASSERT_EQ(1u, FirstNonZeroFrame(before, 2)) << "the ramp starts at zero";
    // Changed since it was read; the file still holds the old value.
    stored->m_Length = 99.0f;
    // The clip comes from a file, so the restart reads it again. That read must undo the length of
    // 99 set just above and bring back 4800 / 48000 = 0.1.
    GetAudioManager().RestartAudioKit();
    EXPECT_EQ(stored, DereferenceInstanceID(clipID)) << "read again in place";
    EXPECT_FLOAT_EQ(0.1f, stored->m_Length);
    EXPECT_FALSE(stored->GetSoundHandle().IsNull())
        << "its sound made anew by the read, not by the next play";
    const std::vector<float> after = playAndHear(source);
    // The ramp from its start, as before the restart.
    EXPECT_EQ(1u, FirstNonZeroFrame(after, 2));
    // The samples are interleaved, so 64 of them are the first 32 frames. They are compared
    // exactly, since the same data mixed the same way should give the same values.
    for (size_t i = 0; i < 64; ++i)
        EXPECT_EQ(before[i], after[i]) << i;
    // The source lets go of the clip's sound, and an update handles the end of the channel, before
    // the clip itself is destroyed. TearDown does not know this clip.
    source.Stop(true);
    UpdateAndMix(256);
    DestroyObjectImmediate(stored, 0);
}

TEST_F(AudioSourceTest, UpdatingTheSourceGroupsPlacesThoseOfPlayingSourcesOnly)
{
    // Asks the kit for a group's parent, so the checks below see where a group really sits and not
    // what the source believes.
    const auto parentOf = [](audiokit::ChannelGroup* group)
    {
        audiokit::ChannelGroup* parent = nullptr;
        EXPECT_EQ(audiokit::kOk, group->getParentGroup(&parent));
        return parent;
    };
    AudioManager& manager = GetAudioManager();
    AudioSource& bypassing = MakeSource("Bypassing");
    AudioSource& dry = MakeSource("Dry");
    AudioSource& scheduled = MakeSource("Scheduled");
    for (AudioSource* source : {&bypassing, &dry, &scheduled})
    {
        source->SetAudioClip(&MakeClip());
        source->Play();
    }
    // The update starts all three sources, so the scheduled one already has its groups when it is
    // played again below.
    UpdateAndMix(256);
    // The source is running by now, so this makes a new channel that waits for its start time.
    // That puts it in the state under test: registered with the manager but not sounding.
    scheduled.Play(10.0);
    // Waiting for its start: registered, its channel held paused.
    ASSERT_TRUE(scheduled.IsInManagerList());
    ASSERT_TRUE(scheduled.GetChannel().Get()->m_Paused);
    ASSERT_NE(nullptr, scheduled.GetDryGroup());
    // The parents are recorded before the flags change, since the point for this source is that
    // nothing moves.
    audiokit::ChannelGroup* scheduledWetParent = parentOf(scheduled.GetWetGroup());
    audiokit::ChannelGroup* scheduledDryParent = parentOf(scheduled.GetDryGroup());
    // Flags changed behind the setters' backs.
    bypassing.m_BypassEffects = true;
    dry.m_BypassListenerEffects = true;
    scheduled.m_BypassEffects = true;
    scheduled.m_BypassListenerEffects = true;

    manager.UpdateSourceGroups();
    // With its effects bypassed, the dry group hangs directly under the manager's effects group
    // instead of under the source's own wet group.
    EXPECT_EQ(manager.GetChannelGroup_FX_UseVolume(), parentOf(bypassing.GetDryGroup()));
    // Bypassing the listener's effects leaves the dry group inside the wet group. It is the wet
    // group that moves, to the manager's group without effects.
    EXPECT_EQ(dry.GetWetGroup(), parentOf(dry.GetDryGroup()));
    EXPECT_EQ(manager.GetChannelGroup_NoFX_UseVolume(), parentOf(dry.GetWetGroup()));
    EXPECT_EQ(scheduledDryParent, parentOf(scheduled.GetDryGroup()));
    EXPECT_EQ(scheduledWetParent, parentOf(scheduled.GetWetGroup()));
}

TEST_F(AudioSourceTest, AOneShotThatOutlivesItsSourceEndsWithoutIt)
{
    AudioSource& source = MakeSource("Short");
    source.PlayOneShot(MakeClip(256));
    ASSERT_EQ(1, source.GetOneShotCount());
    GameObject* object = m_Objects.back();
    // The object is taken off the list before it is destroyed, or TearDown would destroy it a
    // second time.
    m_Objects.pop_back();
    DestroyObjectImmediate(object, 0);
    // The kit ends the stopped one-shot after its source is gone.
    UpdateAndMix(1024);
    // The second round handles an end that came during the first mix. There is nothing left to
    // compare; the test passes if handling the end does not reach for the destroyed source.
    UpdateAndMix(1024);
}

TEST_F(AudioSourceTest, MaxDistanceZeroTakesEveryCurvesFirstKey)
{
    AudioSource& source = MakeSource();
    AnimationCurve& blend = source.GetSpatialBlendCurve();
    blend.GetKeys().clear();
    blend.AddKey(Keyframe(0.0f, 0.25f));
    blend.AddKey(Keyframe(1.0f, 1.0f));
    source.SetAudioClip(&MakeClip());
    source.Play();
    // The fields are written directly because the setters and the consistency check could change
    // the zeros.
    source.m_MinDistance = 0.0f;
    source.m_MaxDistance = 0.0f;
    GameObject& listener = CreateGameObject("Listener", "Transform", "AudioListener", nullptr);
    m_Objects.push_back(&listener);
    // The listener is 30 units away, far beyond a maximum of 0. Dividing the distance by that
    // maximum would have no usable result, and a clamp to the curve's end would give 1. The
    // expected 0.25 is the value of the first key.
    listener.GetTransformPtr()->SetPosition(Vector3f(30.0f, 0.0f, 0.0f));
    source.UpdateChannels();
    EXPECT_EQ(0.25f, source.GetChannel()->GetParameterBuffer().panlevel);
}

TEST_F(AudioSourceTest, TheReverbRoomFollowsEachChangeOfTheSendLevel)
{
    // The send level falls from 1 at the source to 0.1 at the maximum distance.
    AudioSource& source = MakeSource();
    // Key times of this curve are fractions of the maximum distance, so a listener 10 units away
    // reads the key at time 1, the level 0.1.
    source.m_MaxDistance = 10.0f;
    AnimationCurve& mix = source.GetReverbZoneMixCurve();
    mix.GetKeys().clear();
    mix.AddKey(Keyframe(0.0f, 1.0f));
    mix.AddKey(Keyframe(1.0f, 0.1f));
    source.SetAudioClip(&MakeClip());
    GameObject& listener = CreateGameObject("Listener", "Transform", "AudioListener", nullptr);
    m_Objects.push_back(&listener);
    source.Play();
    audiokit::Channel* channel = source.GetChannel()->GetFMODChannel();
    ASSERT_NE(nullptr, channel);
    // Reads the value held by the kit's channel. The loop below compares it and the source's own
    // buffer with the same number, so an update that changed one without sending the other would
    // be caught.
    const auto kitRoom = [&]
    {
        audiokit::ReverbChannelProperties props;
        EXPECT_EQ(audiokit::kOk, channel->getReverbProperties(&props));
        return props.Room;
    };
    struct Step
    {
        const char* what;
        float listenerX;
        bool bypass;
        int room;
    };
    // A level of 0.1 gives 2000 * log10(0.1), about -2000. The assertion makes sure the near and
    // far values are well apart.
    const int far = AudioSource::ReverbRoomForLevel(0.1f);
    ASSERT_LT(far, -1000);
    // The order of the steps is the test. The second repeats the first, so an unchanged level must
    // leave the room alone. The bypass is then set and lifted at one distance, so the room has to
    // change twice without the listener moving.
    const Step steps[] = {
        {"at the source", 0.0f, false, 0},
        {"again at the source", 0.0f, false, 0},
        {"at the maximum distance", 10.0f, false, far},
        {"zones bypassed", 10.0f, true, -10000},
        {"bypass lifted", 10.0f, false, far},
        {"back at the source", 0.0f, false, 0},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        listener.GetTransformPtr()->SetPosition(Vector3f(step.listenerX, 0.0f, 0.0f));
        source.m_BypassReverbZones = step.bypass;
        source.UpdateChannels();
        EXPECT_EQ(step.room, kitRoom());
        EXPECT_EQ(step.room, source.GetChannel()->GetParameterBuffer().reverbproperties.Room);
    }
    // A new curve value at the same distance is a new level too.
    mix.GetKeys()[0].value = 0.1f;
    // The listener is already at the source, so the distance stays 0 and only the first key's
    // value differs. A check that looked at the distance alone would miss this change.
    listener.GetTransformPtr()->SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    source.UpdateChannels();
    EXPECT_EQ(far, kitRoom());
}

TEST_F(AudioSourceTest, TheMixerReadsTheRolloffPublishedAtTheLastChannelUpdate)
{
    // Linear rolloff from 1 to 11: at distance 6 the gain is a half.
    AudioSource& source = MakeSource();
    // Mode 1 is the linear rolloff: (11 - 6) / (11 - 1) = 0.5 for a listener 6 units away.
    source.m_RolloffMode = 1;
    source.m_MinDistance = 1.0f;
    source.m_MaxDistance = 11.0f;
    source.SetAudioClip(&MakeClip());
    GameObject& listener = CreateGameObject("Listener", "Transform", "AudioListener", nullptr);
    m_Objects.push_back(&listener);
    listener.GetTransformPtr()->SetPosition(Vector3f(6.0f, 0.0f, 0.0f));
    source.Play();
    // Worked out before any channel update of its own, so the check below shows that Play has
    // already handed the mixer this gain.
    const float published = source.GetCustomRolloff();
    EXPECT_GT(published, 0.0f);
    EXPECT_LT(published, 1.0f);
    audiokit::Channel* channel = source.GetChannel()->GetFMODChannel();
    ASSERT_NE(nullptr, channel);
    EXPECT_EQ(published, AudioManager::Rolloff3DCallback(channel, 6.0f)) << "published by the play";

    // Moving the listener or the source changes nothing the mixer reads until
    // the next channel update, and a listener gone leaves the last gain.
    listener.GetTransformPtr()->SetPosition(Vector3f(20.0f, 0.0f, 0.0f));
    // The distance passed in is 20, yet the gain is still the one for 6. The callback returns the
    // published value and does not work it out from its argument.
    EXPECT_EQ(published, AudioManager::Rolloff3DCallback(channel, 20.0f));
    source.UpdateChannels();
    EXPECT_EQ(source.GetCustomRolloff(), AudioManager::Rolloff3DCallback(channel, 20.0f));
    EXPECT_NE(published, AudioManager::Rolloff3DCallback(channel, 20.0f));
    // Kept from the mixer's side before the listener goes, as without a listener there is no
    // distance from which to work out a new gain.
    const float far = source.GetMixerRolloff();
    listener.Deactivate(0);
    EXPECT_EQ(far, AudioManager::Rolloff3DCallback(channel, 20.0f));
}

TEST_F(AudioSourceTest, AnUpdateSendsEachChannelItsFrameThenTheVolumeOfEveryChannel)
{
    // The kit sees the spatial calls of a channel, then the source's volume
    // (clamped) on each of its channels, the main channel first.
    AudioSource& source = MakeSource();
    source.SetAudioClip(&MakeClip());
    source.Play();
    // Written past the setter, so the clamp has to happen in the update. The check of GetVolume
    // further down shows that the source's own value is corrected too, not just the one sent to
    // the kit.
    source.m_Volume = 1.5f;
    const std::vector<std::string> frame = {"set3DAttributes", "set3DPanLevel", "set3DSpread", "setPan",
                                            "setReverbProperties"};
    const auto update = [&]
    {
        audiokit::RecordChannelCalls(true);
        source.UpdateChannels();
        std::vector<std::string> calls;
        // Calls other than setVolume are cut at the first space to their bare names, because their
        // arguments are not what is tested. setVolume keeps its argument, which tells the channels
        // apart.
        for (const std::string& call : audiokit::TakeChannelCallLog())
            calls.push_back(call.rfind("setVolume", 0) == 0 ? call : call.substr(0, call.find(' ')));
        audiokit::RecordChannelCalls(false);
        return calls;
    };
    std::vector<std::string> expected = frame;
    expected.push_back("setVolume 1");
    EXPECT_EQ(expected, update());
    EXPECT_EQ(1.0f, source.GetVolume());

    source.PlayOneShot(MakeClip(), 0.5f);
    ASSERT_EQ(1, source.GetOneShotCount());
    expected.clear();
    // The volumes are sent again after each channel's frame, not once at the end. Two channels
    // therefore give 2 * (5 + 2) = 14 calls. The main channel gets 1 and the one-shot 1 * 0.5.
    for (int channel = 0; channel < 2; ++channel)
    {
        expected.insert(expected.end(), frame.begin(), frame.end());
        expected.push_back("setVolume 1");
        expected.push_back("setVolume 0.5");
    }
    EXPECT_EQ(expected, update());
}

TEST_F(AudioSourceTest, FiltersOfTheObjectAreCollectedNoneWithoutScripts)
{
    AudioSource& source = MakeSource();
    {
        LogCapture capture;
        // The name in brackets is that of the game object, here the default name from MakeSource.
        // With no clip and no filters there is nothing to play, so Play only warns.
        capture.Expect("Only custom filters can be played. Please add a custom filter or an audioclip to the "
                       "audiosource (Source).");
        source.Play();
    }
    EXPECT_FALSE(source.IsPlaying());
}

// ---------------------------------------------------------------------------
// The listener.

class AudioListenerTest : public AudioSourceTest
{
protected:
    // A static function over a static value, because the time manager takes a plain function
    // pointer that can't carry the fixture.
    static double Now() { return s_Now; }
    void SetUp() override
    {
        AudioSourceTest::SetUp();
        s_Now = 10.0;
        // The clock is replaced before the time manager is made, so the manager never sees the
        // real time.
        TimeManager::SetRealtimeSource(&Now);
        m_PreviousTime = GetGameManagerPtrFromSlot(kTimeManagerSlot);
        m_Time = static_cast<TimeManager*>(
            AllocateInstanceID(ProduceObjectOfClass<TimeManager>(kMemBaseObject, kCreationModeRegister)));
        m_Time->Reset();
        SetGameManagerInSlot(kTimeManagerSlot, m_Time);
    }
    void TearDown() override
    {
        // The base class goes first, so the listeners and sources are destroyed while a time
        // manager is still in its slot.
        AudioSourceTest::TearDown();
        DestroyObjectImmediate(m_Time, 0);
        SetGameManagerInSlot(kTimeManagerSlot, m_PreviousTime);
        TimeManager::SetRealtimeSource(nullptr);
    }
    AudioListener& MakeListener(GameObject** object = nullptr)
    {
        GameObject& created = CreateGameObject("Listener", "Transform", "AudioListener", nullptr);
        m_Objects.push_back(&created);
        // The out parameter is for tests that move or scale the object, since what is returned is
        // the component.
        if (object != nullptr)
            *object = &created;
        return *static_cast<AudioListener*>(&created.GetComponentAtIndex(1));
    }
    // A fixed step of 0.02 s is the active time.
    void EnterFixedStep()
    {
        // The first Update takes 10.0 s as its starting point and the second sees 0.05 s pass.
        // That is more than one step of 0.02 s, so StepFixedTime has a step to take, and the
        // inverse of the active time is 1 / 0.02 = 50.
        m_Time->SetFixedDeltaTime(0.02f);
        m_Time->Update();
        s_Now += 0.05;
        m_Time->Update();
        ASSERT_TRUE(m_Time->StepFixedTime());
        ASSERT_FLOAT_EQ(50.0f, m_Time->GetInvDeltaTime());
    }
    static void ListenerAttributes(audiokit::Vector* position, audiokit::Vector* velocity,
                                   audiokit::Vector* forward, audiokit::Vector* up)
    {
        GetAudioManager().GetFMODSystem()->get3DListenerAttributes(0, position, velocity, forward, up);
    }

    static inline double s_Now = 0.0;
    GameManager* m_PreviousTime = nullptr;
    TimeManager* m_Time = nullptr;
};

TEST_F(AudioListenerTest, MovingOneUnitInAFixedStepGivesVelocityFifty)
{
    GameObject* object = nullptr;
    AudioListener& listener = MakeListener(&object);
    EnterFixedStep();
    object->GetTransformPtr()->SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    // The velocity is the distance moved since the last update times the inverse time step: 1 * 50
    // = 50.
    listener.DoUpdate();
    audiokit::Vector position, velocity, forward, up;
    ListenerAttributes(&position, &velocity, &forward, &up);
    EXPECT_EQ(1.0f, position.x);
    EXPECT_FLOAT_EQ(50.0f, velocity.x);
    EXPECT_EQ(1.0f, forward.z);
    EXPECT_EQ(1.0f, up.y);
    // This update is at the same position as the last, so the velocity drops back to 0 instead of
    // keeping its old value.
    listener.DoUpdate();
    ListenerAttributes(&position, &velocity, &forward, &up);
    EXPECT_EQ(0.0f, velocity.x) << "a listener that did not move";
}

TEST_F(AudioListenerTest, AZeroScaledAxisGivesAZeroVector)
{
    GameObject* object = nullptr;
    AudioListener& listener = MakeListener(&object);
    // With a y scale of 0 the up axis has no length, and dividing by that length would give NaN.
    // The kit gets a zero vector for that axis, and the forward axis is not affected.
    object->GetTransformPtr()->SetLocalScale(Vector3f(1.0f, 0.0f, 1.0f));
    listener.DoUpdate();
    audiokit::Vector position, velocity, forward, up;
    ListenerAttributes(&position, &velocity, &forward, &up);
    EXPECT_EQ(0.0f, up.x);
    EXPECT_EQ(0.0f, up.y);
    EXPECT_EQ(0.0f, up.z);
    EXPECT_EQ(1.0f, forward.z);
}

TEST_F(AudioListenerTest, ListenersWithoutARigidBodyUpdatePerFrame)
{
    AudioListener& listener = MakeListener();
    // The fixed update is where the manager settles how the listener updates. Mode 2 is the
    // per-frame one.
    GetAudioManager().FixedUpdate();
    EXPECT_EQ(2, listener.GetVelocityUpdateMode());
    EXPECT_EQ(&listener, GetAudioManager().GetFirstListener());
}

// ---------------------------------------------------------------------------
// The module.

TEST(AudioModule, IsPublishedOnlyBetweenInitialiseAndCleanUp)
{
    // The published module is global to the process, so the test puts back what it found.
    IAudio* before = GetIAudio();
    SetIAudio(nullptr);
    InitializeAudioModule();
    IAudio* audio = GetIAudio();
    ASSERT_NE(nullptr, audio);
    EXPECT_TRUE(audio->IsFormatSupported("wav"));
    EXPECT_FALSE(audio->IsFormatSupported("ogg"));
    EXPECT_FALSE(audio->IsFormatSupported("aac"));
    // A null filter is an accepted input both here and in the destroy call below.
    EXPECT_EQ(nullptr, audio->GetFilterDSP(nullptr));
    audio->DestroyAudioCustomFilter(nullptr);
    audio->Update();
    CleanupAudioModule();
    EXPECT_EQ(nullptr, GetIAudio());
    SetIAudio(before);
}

TEST_F(AudioSourceTest, TheModuleUpdateRunsTheSoundManager)
{
    // This module is used directly and is not published through SetIAudio, so its Update is the
    // only one involved.
    AudioModule module;
    AudioClip& clip = MakeClip(256);
    SoundChannel channel = clip.CreateChannel(false);
    ASSERT_TRUE(channel.IsValid());
    channel->SetLoop(false);
    std::vector<float> out(2048 * 2);
    // The kit is advanced directly because UpdateAndMix would run the sound manager itself, and
    // the test could not tell whether the module does. 2048 frames are well past the end of the
    // 256-frame clip.
    GetAudioManager().GetFMODSystem()->advance(2048, out.data());
    module.Update();
    EXPECT_FALSE(channel.IsValid()) << "the sound manager's update ran the kit's end of the channel";
}
} // namespace

// ---------------------------------------------------------------------------
// Script filters.

namespace
{
class AudioFilterTest : public AudioSourceTest
{
protected:
    // A script component of no game object and no script.
    MonoBehaviour& MakeScriptComponent()
    {
        m_Behaviour = static_cast<MonoBehaviour*>(
            ProduceObject(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        return *m_Behaviour;
    }
    void TearDown() override
    {
        // The component goes before the base class takes the manager down. The filters in these
        // tests are locals of the test body, so they are gone by the time this runs.
        if (m_Behaviour != nullptr)
            DestroyObjectImmediate(m_Behaviour, 0);
        AudioSourceTest::TearDown();
    }
    MonoBehaviour* m_Behaviour = nullptr;
};

TEST_F(AudioFilterTest, ANewUnitIsBypassedAndAnUnwrittenBlockPassesTheSoundThrough)
{
    MonoBehaviour& behaviour = MakeScriptComponent();
    AudioCustomFilter filter(&behaviour);
    audiokit::DSP* dsp = filter.GetDSP();
    ASSERT_NE(nullptr, dsp);
    bool bypass = false;
    dsp->getBypass(&bypass);
    EXPECT_TRUE(bypass) << "a new unit is bypassed";

    // Without a managed object the callback writes nothing; the block keeps
    // the input, not the unit's previous block: the ramp goes on rising.
    ASSERT_EQ(audiokit::kOk, GetAudioManager().GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr));
    AudioClip& clip = MakeClip(48000, 0, 0, true);
    SoundChannel channel = clip.CreateChannel(false);
    ASSERT_TRUE(channel.IsValid());
    std::vector<float> previous(256 * 2);
    // Mixed while the unit is still bypassed, to have an undisturbed stretch of the ramp to
    // compare with.
    GetAudioManager().GetFMODSystem()->advance(256, previous.data());
    // The buffer is interleaved stereo: index 2 is the left sample of frame 1, and 2 * 255 = 510
    // that of the last frame.
    ASSERT_GT(previous[2 * 255], previous[2]) << "the ramp sounds";
    ASSERT_EQ(audiokit::kOk, dsp->setBypass(false));
    // Both states end with nothing written, but by different paths: an enabled component has no
    // managed object to call, while a disabled one returns early.
    for (bool enabled : {true, false})
    {
        behaviour.SetEnabled(enabled);
        std::vector<float> out(256 * 2);
        GetAudioManager().GetFMODSystem()->advance(256, out.data());
        // The ramp must go on from where the last block ended. A unit that gave out its previous
        // block again would fall back to a lower value here.
        EXPECT_GE(out[0], previous[2 * 255]) << "enabled " << enabled;
        EXPECT_GT(out[2 * 255], out[0]) << "enabled " << enabled;
        previous = out;
    }
    // The sound is stopped before its group loses the unit, and the unit is released while the kit
    // is still running.
    channel->Stop();
    filter.ReleaseDSP();
    EXPECT_EQ(nullptr, filter.GetDSP());
}

TEST_F(AudioFilterTest, ADisabledComponentsCallbackReturnsWithoutWriting)
{
    MonoBehaviour& behaviour = MakeScriptComponent();
    behaviour.SetEnabled(false);
    AudioCustomFilter filter(&behaviour);
    // The callback finds its filter through this state, so the test can call it directly without
    // mixing anything.
    audiokit::DSPState state{filter.GetDSP(), &filter};
    std::vector<float> in(64 * 2, 0.25f);
    // The output is filled with -7, which the callback would not produce. Passing the input on
    // would leave 0.25, and clearing the block would leave 0, so -7 shows that nothing was
    // written.
    std::vector<float> out(64 * 2, -7.0f);
    EXPECT_EQ(audiokit::kOk, AudioCustomFilter::ReadCallback(&state, in.data(), out.data(), 64, 2, 2));
    EXPECT_EQ(-7.0f, out[0]);
    EXPECT_EQ(-7.0f, out.back());
}

TEST_F(AudioFilterTest, TheModuleMakesAndDeletesAComponentsFilterNullSafeWithoutIt)
{
    MonoBehaviour& behaviour = MakeScriptComponent();
    IAudio* before = GetIAudio();
    SetIAudio(nullptr);
    EXPECT_EQ(nullptr, behaviour.GetAudioCustomFilterDSP()) << "no module";
    // With no module published there is no unit to bypass, so the call must simply do nothing.
    behaviour.SetAudioFilterBypass(false);
    AudioModule module;
    SetIAudio(&module);
    EXPECT_EQ(nullptr, behaviour.GetAudioCustomFilterDSP()) << "its script has no OnAudioFilterRead";
    AudioCustomFilter* filter = module.CreateAudioCustomFilter(&behaviour);
    ASSERT_NE(nullptr, filter);
    // The filter already has a unit, so asking again gives that same one and not a second.
    EXPECT_EQ(filter->GetDSP(), module.GetOrCreateFilterDSP(filter));
    EXPECT_EQ(audiokit::kOk, module.SetFilterBypass(filter->GetDSP(), false));
    EXPECT_EQ(audiokit::kErrInvalidParam, module.SetFilterBypass(nullptr, false));
    module.DestroyAudioCustomFilter(filter);
    // The module is a local, so the global pointer has to be put back before the module goes out
    // of scope.
    SetIAudio(before);
}

// ---------------------------------------------------------------------------
// The spatializer plug-in.

// A plugin library with a spatializer "Space" (with a distance-attenuation
// callback), a spatializer "Flat" (without one) and a plain effect "Echo".
struct SpatializerLibrary
{
    // Everything here is static because the plug-in interface takes plain functions with nothing
    // that could carry an object. Values therefore last from test to test unless Register sets
    // them again.
    static inline EffectDefinition space{};
    static inline EffectDefinition flat{};
    static inline EffectDefinition echo{};
    static inline void* definitions[3] = {&space, &flat, &echo};
    static inline int releases = 0;
    static inline int attenuationResult = 0;
    static inline float receivedDistance = -1.0f;
    static inline float receivedGain = -1.0f;
    // These two are atomic because Process can run on the mixer thread while a test reads them.
    static inline std::atomic<int> processCalls{0};
    static inline std::atomic<float> seenSourceX{0.0f};

    static int List(void*** out)
    {
        *out = definitions;
        // The count has to match the length of the definitions array, since the caller learns the
        // length from nowhere else.
        return 3;
    }
    static int Release(EffectState*)
    {
        ++releases;
        return 0;
    }
    static int Attenuate(EffectState*, float distance, float gain, float* attenuation)
    {
        // The arguments are kept so that a test can compare them with the source's own distance
        // and rolloff. The answer of 0.25 is written even when the result is a failure, so a
        // caller that ignored the result would be caught using it.
        receivedDistance = distance;
        receivedGain = gain;
        *attenuation = 0.25f;
        return attenuationResult;
    }
    // Reads the block the source writes, as a spatializer does on the mixer thread.
    static int Process(EffectState* state, float* in, float* out, unsigned int length, int, int outChannels)
    {
        // The copy is sized by the output channels alone, so it relies on the input having as
        // many.
        std::memcpy(out, in, sizeof(float) * length * static_cast<unsigned int>(outChannels));
        // An effect that is not a spatializer on a source has no such data. Element 12 is the x of
        // the translation in a matrix stored by columns.
        if (state->spatializerData != nullptr)
            seenSourceX.store(state->spatializerData->sourceMatrix[12], std::memory_order_relaxed);
        // Relaxed order is enough, since the count and the position are each read as a single
        // value and neither guards other data.
        processCalls.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    static EffectDefinition Make(const char* name, uint32_t flags)
    {
        EffectDefinition definition{};
        // The sizes tell the host which layout of the structures the library was built with.
        definition.structSize = sizeof(EffectDefinition);
        definition.parameterStructSize = sizeof(EffectParameterDefinition);
        definition.flags = flags;
        std::snprintf(definition.name, sizeof(definition.name), "%s", name);
        definition.release = &Release;
        definition.process = &Process;
        return definition;
    }
    static void Register()
    {
        // Make returns a whole new definition, so the attenuation callback can only be set after
        // it. The definitions are filled in before AddLibrary, which reads them through List.
        space = Make("Space", EffectDefinition::kFlagSpatializer);
        space.distanceAttenuation = &Attenuate;
        flat = Make("Flat", EffectDefinition::kFlagSpatializer);
        echo = Make("Echo", 0);
        releases = 0;
        attenuationResult = 0;
        receivedDistance = -1.0f;
        receivedGain = -1.0f;
        processCalls = 0;
        GetNativePluginRegistry().AddLibrary(&List);
    }
    // The address of List identifies the library, so it has to be the one passed to AddLibrary.
    static void Unregister() { GetNativePluginRegistry().RemoveLibrary(&List); }
};

class AudioSpatializerTest : public AudioSourceTest
{
protected:
    void SetUp() override
    {
        AudioSourceTest::SetUp();
        SpatializerLibrary::Register();
    }
    void TearDown() override
    {
        // The sources go first, so their units are released while the plug-in is still registered.
        AudioSourceTest::TearDown();
        SpatializerLibrary::Unregister();
    }
    // Counts the units feeding the head of the source's dry group. It is used on sources that have
    // not been played, so a channel does not add to the count. The first unit is stored only if
    // there is one, so the caller's null stays otherwise.
    static int DryUnits(AudioSource& source, audiokit::DSP** first = nullptr)
    {
        audiokit::DSP* head = nullptr;
        source.GetDryGroup()->getDSPHead(&head);
        int count = 0;
        head->getNumInputs(&count);
        if (first != nullptr && count > 0)
            head->getInput(0, first, nullptr);
        return count;
    }
    static void SetSingleKeyCurve(AnimationCurve& curve, float value)
    {
        // With one key the curve has the same value at each distance, so the numbers a test
        // expects do not depend on where the listener stands.
        curve.GetKeys().clear();
        curve.AddKey(Keyframe(0.0f, value));
    }
    static void ExpectMatrix(const Matrix4x4f& expected, const float* actual)
    {
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(expected[i], actual[i]) << "element " << i;
    }
};

TEST_F(AudioSpatializerTest, TurningSpatializeOnMakesOneUnitOnTheDryGroupAndOffOrCleanupReleasesIt)
{
    // The plug-in has to be selected before SetSpatialize, which looks it up by this name when it
    // makes the unit.
    GetAudioManager().m_SpatializerPlugin = "Space";
    AudioSource& source = MakeSource();
    source.SetSpatialize(true);
    audiokit::DSP* unit = source.GetSpatializerDSP();
    ASSERT_NE(nullptr, unit);
    ASSERT_NE(nullptr, source.GetSpatializerData());
    // Until an update writes the transforms, both matrices are the identity, so an effect that
    // runs early reads a usable matrix.
    ExpectMatrix(Matrix4x4f::identity, source.GetSpatializerData()->listenerMatrix);
    ExpectMatrix(Matrix4x4f::identity, source.GetSpatializerData()->sourceMatrix);
    audiokit::DSP* input = nullptr;
    EXPECT_EQ(1, DryUnits(source, &input));
    EXPECT_EQ(unit, input);
    // Turning on what is already on, and assigning the settings again, must find the existing
    // unit. A second one would process the sound twice.
    source.SetSpatialize(true);
    source.AssignProps();
    EXPECT_EQ(unit, source.GetSpatializerDSP()) << "the unit is made once";
    EXPECT_EQ(1, DryUnits(source));

    source.SetSpatialize(false);
    EXPECT_EQ(nullptr, source.GetSpatializerDSP());
    EXPECT_EQ(nullptr, source.GetSpatializerData());
    EXPECT_EQ(1, SpatializerLibrary::releases);
    EXPECT_EQ(0, DryUnits(source));

    source.SetSpatialize(true);
    ASSERT_NE(nullptr, source.GetSpatializerDSP());
    // Cleanup releases the unit without spatialize being turned off first. The count of 2 shows
    // one release for each unit made.
    source.Cleanup();
    EXPECT_EQ(nullptr, source.GetSpatializerDSP());
    EXPECT_EQ(nullptr, source.GetSpatializerData());
    EXPECT_EQ(2, SpatializerLibrary::releases);
}

TEST_F(AudioSpatializerTest, WithoutASelectedSpatializerTheSourceWarnsAndMakesNoUnit)
{
    // None of these names selects a spatializer. Echo is registered, but it lacks the spatializer
    // flag, and Missing is not registered at all, so finding a plug-in by name is not enough.
    for (const char* selected : {"", "Echo", "Missing"})
    {
        SCOPED_TRACE(selected);
        GetAudioManager().m_SpatializerPlugin = selected;
        AudioSource& source = MakeSource();
        {
            LogCapture capture;
            capture.Expect(
                "Failed to initialize spatializer. No plugin has been selected. Please check that the "
                "project audio settings and the plugin importer settings have been set up correctly.");
            source.SetSpatialize(true);
        }
        EXPECT_EQ(nullptr, source.GetSpatializerDSP());
        EXPECT_EQ(nullptr, source.GetSpatializerData());
        EXPECT_EQ(0, DryUnits(source));
    }
}

TEST_F(AudioSpatializerTest, AnUpdateWritesTheTransformsAndSettingsIntoTheDataAndNeutralisesTheKitPanning)
{
    GetAudioManager().m_SpatializerPlugin = "Space";
    AudioSource& source = MakeSource();
    SetSingleKeyCurve(source.GetSpatialBlendCurve(), 0.6f);
    SetSingleKeyCurve(source.GetSpreadCurve(), 0.25f);
    SetSingleKeyCurve(source.GetReverbZoneMixCurve(), 0.7f);
    source.m_Pan2D = -0.5f;
    source.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    GameObject& listener = CreateGameObject("Listener", "Transform", "AudioListener", nullptr);
    m_Objects.push_back(&listener);
    listener.GetTransformPtr()->SetPosition(Vector3f(0.0f, 0.0f, 4.0f));
    // Run by hand, since this test does not go through an update that would do it after the
    // listener moved.
    static_cast<AudioListener*>(&listener.GetComponentAtIndex(1))->DoUpdate();
    source.SetAudioClip(&MakeClip());
    source.Play();
    source.SetSpatialize(true);
    source.UpdateChannels();

    // The reference is good only while the unit exists. Once spatialize is turned off near the end
    // of the test, just the channel's buffer is read.
    const EffectSpatializerData& data = *source.GetSpatializerData();
    ExpectMatrix(source.GetGameObject().GetTransformPtr()->GetLocalToWorldMatrix(), data.sourceMatrix);
    ExpectMatrix(listener.GetTransformPtr()->GetWorldToLocalMatrix(), data.listenerMatrix);
    EXPECT_FLOAT_EQ(0.6f, data.spatialBlend);
    // The curve holds a fraction of a full turn, and the effect receives degrees: 0.25 * 360 = 90.
    EXPECT_FLOAT_EQ(90.0f, data.spread);
    EXPECT_FLOAT_EQ(-0.5f, data.stereoPan);
    EXPECT_FLOAT_EQ(0.7f, data.reverbZoneMix);
    const SoundChannelInstance::ParameterBuffer& buffer = source.GetChannel()->GetParameterBuffer();
    // The effect does the placing, so the kit gets neutral values: no 3D panning, a spread of 180
    // degrees and a centred pan. With the source's own values the sound would be placed twice.
    EXPECT_EQ(0.0f, buffer.panlevel);
    EXPECT_EQ(180.0f, buffer.spread);
    EXPECT_EQ(0.0f, buffer.pan);

    // Without a listener the listener matrix is the source's.
    listener.Deactivate(0);
    source.UpdateChannels();
    ExpectMatrix(source.GetGameObject().GetTransformPtr()->GetLocalToWorldMatrix(), data.listenerMatrix);

    // Without the unit the kit pans the channel again.
    source.SetSpatialize(false);
    source.UpdateChannels();
    EXPECT_FLOAT_EQ(0.6f, buffer.panlevel);
    EXPECT_FLOAT_EQ(90.0f, buffer.spread);
    EXPECT_FLOAT_EQ(-0.5f, buffer.pan);
}

struct RolloffCase
{
    const char* name;
    const char* plugin;
    int callbackResult;
    // Tells whether the callback's 0.25 is expected to be used, or the source's own rolloff.
    bool answered;
};

TEST_F(AudioSpatializerTest, TheDistanceAttenuationCallbackGivesTheRolloffAndTheVolume)
{
    const RolloffCase cases[] = {
        {"the callback's answer", "Space", 0, true},
        {"a failing callback falls back", "Space", 5, false},
        {"no callback", "Flat", 0, false},
    };
    for (const RolloffCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GetAudioManager().m_SpatializerPlugin = c.plugin;
        SpatializerLibrary::attenuationResult = c.callbackResult;
        AudioSource& source = MakeSource();
        source.m_RolloffMode = 1;
        source.m_MinDistance = 1.0f;
        source.m_MaxDistance = 11.0f;
        SetSingleKeyCurve(source.GetSpatialBlendCurve(), 0.6f);
        GameObject& listener = CreateGameObject("Listener", "Transform", "AudioListener", nullptr);
        m_Objects.push_back(&listener);
        listener.GetTransformPtr()->SetPosition(Vector3f(6.0f, 0.0f, 0.0f));
        source.SetAudioClip(&MakeClip());
        source.SetVolume(0.8f);
        source.Play();
        // Taken before spatialize is turned on, so this is the source's own linear rolloff. It is
        // what the callback should be given and what is used when there is no valid answer.
        const float gain = source.GetCustomRolloff();
        ASSERT_GT(gain, 0.0f);
        ASSERT_LT(gain, 1.0f);
        // Until the source is spatialized, the rolloff is left to the kit and the channel carries
        // only the source's volume.
        EXPECT_FLOAT_EQ(0.8f, source.GetChannel()->m_Volume) << "no spatializer: the plain volume";

        source.SetSpatialize(true);
        source.UpdateChannels();
        const float rolloff = c.answered ? 0.25f : gain;
        EXPECT_FLOAT_EQ(rolloff, source.GetCustomRolloff());
        // The spatial blend decides how much of the rolloff counts. With the callback's 0.25 the
        // volume is 0.8 * (1 - 0.75 * 0.6) = 0.44, and with the linear 0.5 it is 0.8 * (1 - 0.5 *
        // 0.6) = 0.56. A blend of 0 would leave it at 0.8.
        EXPECT_FLOAT_EQ(0.8f * (1.0f + (rolloff - 1.0f) * 0.6f), source.GetChannel()->m_Volume);
        // Only Space has the callback. The name is a plain pointer, so it is compared as a string.
        if (c.plugin == std::string("Space"))
        {
            EXPECT_FLOAT_EQ(6.0f, SpatializerLibrary::receivedDistance);
            EXPECT_FLOAT_EQ(gain, SpatializerLibrary::receivedGain);
        }
        // The objects stay until TearDown, so the unit is released and the listener is switched
        // off here. Otherwise the next case would start with two active listeners.
        source.Cleanup();
        listener.Deactivate(0);
    }
}

TEST_F(AudioSpatializerTest, TheMixerThreadReadsTheDataWhileTheSourceUpdatesIt)
{
    // No driver: the no-sound output mixes on its own thread.
    audiokit::ResetTestSwitches();
    // The fixture has already made a manager for the hand-driven output. This makes one for the
    // new output, so the file system call is repeated for the new kit.
    MakeManager();
    GetAudioManager().GetFMODSystem()->setFileSystem(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                     -1);
    GetAudioManager().m_SpatializerPlugin = "Space";
    AudioSource& source = MakeSource();
    source.SetAudioClip(&MakeClip());
    // The clip lasts one second, but the wait below may take up to ten, so it has to loop to keep
    // the effect running.
    source.SetLoop(true);
    source.SetSpatialize(true);
    source.Play();
    // One update starts the scheduled play. From here on the mixer thread runs by itself.
    GetAudioManager().Update();
    Transform& transform = *source.GetGameObject().GetTransformPtr();
    // The limit keeps the test from hanging if the effect never runs; the check of the count then
    // fails instead. Four calls normally end the loop much sooner.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int step = 1;
         SpatializerLibrary::processCalls.load() < 4 && std::chrono::steady_clock::now() < deadline; ++step)
    {
        // The x position is at least 1 from the first step and keeps growing, so a positive value
        // seen by the effect must come from one of these updates and not from the identity matrix.
        transform.SetPosition(Vector3f(static_cast<float>(step), 0.0f, 0.0f));
        source.UpdateChannels();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(SpatializerLibrary::processCalls.load(), 4);
    EXPECT_GT(SpatializerLibrary::seenSourceX.load(), 0.0f) << "the effect saw a position the source wrote";
}
} // namespace
