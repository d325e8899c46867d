// The managed audio and animator members over their bindings, the animation
// event records, and the audio and animation module caches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/corlib/Thread.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Audio/tests/AudioTestSupport.h"
#include "Runtime/Foundation/Hashing/CRC32.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Testing/LogCapture.h"
#include "Runtime/Bindings/ModuleScriptingClasses.h"
#include "managed/OrvexEngine/AnimationEvent.h"
#include "managed/OrvexEngine/Animator.h"
#include "managed/OrvexEngine/AnimatorRecords.h"
#include "managed/OrvexEngine/Audio.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "managed/OrvexEngine/tests/ReplacedBinding.h"

namespace
{
using audio_test::AudioManagerTest;
using OrvexEngine::testing::RaisedException;
using OrvexEngine::testing::ReplacedBinding;

// Makes a managed string from UTF-8 bytes, read up to the first zero byte.
zembla::Ref<zembla::String> Text(const char* text)
{
    return zembla::String::FromUtf8(text);
}

// The arguments of the latest Play call that reached the replaced binding.
struct PlayCall
{
    int32_t hash;
    int32_t layer;
    float time;
};
// The lambdas that stand in for bindings capture nothing, so they leave what they received in
// these globals.
PlayCall g_Play{};
uint64_t g_Delay = 0;

// Calls in the order they were heard. The log is shared by the audio tests, so a test that reads
// it has to clear it first.
std::vector<std::string> s_Heard;
// Per call heard: whether it ran on the main thread.
std::vector<bool> s_HeardOnMain;

// Static methods that serve as delegate targets. They live in a registered class because delegates
// here are made from methods looked up by name.
class AudioListenerScript : public zembla::Object
{
    ZEMBLA_CLASS(AudioListenerScript, zembla::Object)
public:
    static void OnChanged(bool deviceWasChanged)
    {
        // True is logged as "device" and false as "settings", so the log tells an outside device
        // change from one caused by a reconfiguration.
        s_Heard.push_back(deviceWasChanged ? "device" : "settings");
        s_HeardOnMain.push_back(zembla_thread_is_main());
    }
    // Answers every change with a new configuration, which is a change again.
    static void Reconfigure(bool deviceWasChanged)
    {
        // Logs before restarting. The restart calls the handlers again from inside this call, so
        // the other order would put the inner change ahead of the outer one.
        OnChanged(deviceWasChanged);
        GetAudioManager().RestartAudioKit();
    }
    static void OnPosition(int32_t position)
    {
        s_Heard.push_back("position:" + std::to_string(position));
        s_HeardOnMain.push_back(zembla_thread_is_main());
    }
    static void OnRead(zembla::Ref<zembla::Array<float>> data)
    {
        // Just the length is kept: an array of four floats is logged as "read:4".
        s_Heard.push_back("read:" + std::to_string(data->Length()));
        s_HeardOnMain.push_back(zembla_thread_is_main());
    }
};

// The names given here are the ones that Handler searches for, so a renamed method has to be
// changed in both places.
void ZemblaDescribe(zembla::ClassBuilder<AudioListenerScript>& c)
{
    c.Name("AudioScripts", "AudioListenerScript").Image("AudioScripts");
    c.Method<&AudioListenerScript::OnChanged>("OnChanged", zembla::kMethodAttrPublic);
    c.Method<&AudioListenerScript::Reconfigure>("Reconfigure", zembla::kMethodAttrPublic);
    c.Method<&AudioListenerScript::OnPosition>("OnPosition", zembla::kMethodAttrPublic);
    c.Method<&AudioListenerScript::OnRead>("OnRead", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(AudioListenerScript);

// Builds a delegate of type D for one of the registered listener methods. The target is null
// because those methods are static. The signature of the method has to fit D, as nothing in this
// helper compares them.
template <class D> zembla::Ref<D> Handler(const char* method)
{
    return zembla::NewDelegate<D>(
        nullptr, zembla_class_find_method(zembla::ClassOf<AudioListenerScript>(), method, -1, 0));
}

// Gets the managed object that belongs to a native one. The cast isn't checked, so Managed has to
// be the script class that goes with Native.
template <class Managed, class Native> Managed* Wrap(Native& native)
{
    return reinterpret_cast<Managed*>(ScriptingWrapperFor(&native));
}

TEST(AnimatorScriptApi, StringToHashIsTheCrcOfTheBytes)
{
    // ASCII names and names with other characters after an ASCII head, at
    // the start, in pairs of units, at each place in a group of four units
    // and heads and tails longer than the stack buffer: each hashes its
    // UTF-8 bytes.
    const std::string longAscii(300, 'a');
    // Five ASCII bytes and 150 two-byte characters: 155 UTF-16 units but 305 bytes, so a buffer
    // sized by units would be too short for the result.
    std::string longTail = "Base.";
    for (int i = 0; i < 150; ++i)
        longTail += "\xC3\xBC";
    // Some literals are split in two because a hex escape takes in all hex digits that follow it:
    // the "b" of "ber" or the "a" of "abcdefgh" would otherwise become part of the escape.
    const std::string names[] = {"Jump",
                                 "Base Layer.Jump",
                                 ("Sprung \xC3\xBC"
                                  "ber"),
                                 ("\xC3\x9C"
                                  "ber"),
                                 "Base.\xF0\x9F\x98\x80.Run",
                                 longAscii,
                                 longAscii + "\xE2\x82\xAC",
                                 "abcdefg",
                                 "a\xC3\xBC",
                                 "abcdef\xC3\xBC",
                                 "abcdefgh\xC3\xBC",
                                 ("abcdefg\xC3\xBC"
                                  "abcdefgh"),
                                 longTail};
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name.substr(0, 20));
        // The expected value is computed straight from the UTF-8 bytes, apart from the managed
        // string and its conversion. Scripts see the unsigned checksum as a signed number, hence
        // the cast.
        const uint32_t crc = CRC32End(CRC32Update(CRC32Begin(), name.data(), name.size()));
        EXPECT_EQ(static_cast<int32_t>(crc), OrvexEngine::Animator::StringToHash(Text(name.c_str())));
    }
    // An empty string and a null one both hash to 0, and null doesn't raise.
    EXPECT_EQ(0, OrvexEngine::Animator::StringToHash(Text("")));
    EXPECT_EQ(0, OrvexEngine::Animator::StringToHash(zembla::Ref<zembla::String>()));
}

TEST(AnimatorScriptApi, PlayPassesHashLayerAndTimeAndTriggersWithoutControllerStayQuiet)
{
    // The Animator is given no controller, so the trigger and play calls below have nothing to act
    // on.
    GameObject& object = CreateGameObject("Animated", "Transform", "Animator", nullptr);
    auto& native = *static_cast<::Animator*>(object.FindComponentDerivedFrom(::Animator::kClassID));
    OrvexEngine::Animator* animator = Wrap<OrvexEngine::Animator>(native);
    {
        // Setting and resetting a trigger and playing a state must all pass without a log message
        // in this situation.
        LogCapture capture;
        animator->SetTriggerString(Text("Jump"));
        animator->ResetTriggerString(Text("Jump"));
        animator->Play(OrvexEngine::Animator::StringToHash(Text("Jump")), -1, 0.5f);
        EXPECT_TRUE(capture.Messages().empty());
    }
    {
        // In this block the lambda takes the place of the native Play, so the test sees exactly
        // what the managed overloads pass down.
        ReplacedBinding<OrvexEngine::Animator_Play> recorder(
            "OrvexEngine.Animator::Play",
            [](OrvexEngine::Animator*, int32_t hash, int32_t layer, float time) {
                g_Play = PlayCall{hash, layer, time};
            });
        animator->Play(77, -1, 0.5f);
        EXPECT_EQ(77, g_Play.hash);
        EXPECT_EQ(-1, g_Play.layer);
        EXPECT_EQ(0.5f, g_Play.time);
        // The overload with just a name hashes it and fills in the rest: layer -1 and a time of
        // minus infinity. A default of 0 would look the same as a caller's request to start at the
        // beginning.
        animator->Play(Text("Jump"));
        EXPECT_EQ(OrvexEngine::Animator::StringToHash(Text("Jump")), g_Play.hash);
        EXPECT_EQ(-1, g_Play.layer);
        EXPECT_EQ(-std::numeric_limits<float>::infinity(), g_Play.time);
    }
    DestroyObjectImmediate(&object, 0);
}

TEST(AnimatorScriptApi, StateAndTransitionInformationCompareHashes)
{
    // The record is filled by hand with hashes, since comparing hashes is all that the queries do;
    // no animator is needed.
    OrvexEngine::AnimatorStateInfo state{};
    state.m_FullPath = OrvexEngine::Animator::StringToHash(Text("Base.Run"));
    state.m_Name = OrvexEngine::Animator::StringToHash(Text("Run"));
    state.m_Tag = OrvexEngine::Animator::StringToHash(Text("Moving"));
    // The loop field is a number and not a flag: 3 has to read as true just as 1 would.
    state.m_Loop = 3;
    // One query covers two fields: the full path "Base.Run" and the short name "Run" both match.
    EXPECT_TRUE(state.IsName(Text("Base.Run")));
    EXPECT_TRUE(state.IsName(Text("Run")));
    EXPECT_FALSE(state.IsName(Text("Walk")));
    EXPECT_TRUE(state.IsTag(Text("Moving")));
    EXPECT_TRUE(state.get_loop());

    OrvexEngine::AnimatorTransitionInfo transition{};
    transition.m_UserName = OrvexEngine::Animator::StringToHash(Text("Dash"));
    transition.m_Name = OrvexEngine::Animator::StringToHash(Text("Run -> Jump"));
    // The kind of transition is held in one field from which both getters answer, so with the exit
    // value set, exit is true and entry false.
    transition.m_TransitionType = OrvexEngine::AnimatorTransitionInfo::kExitTransition;
    EXPECT_TRUE(transition.IsName(Text("Run -> Jump")));
    // "Dash" is stored as the user name, so IsName must not find it; in a transition the two names
    // have separate queries.
    EXPECT_FALSE(transition.IsName(Text("Dash")));
    EXPECT_TRUE(transition.IsUserName(Text("Dash")));
    EXPECT_FALSE(transition.get_entry());
    EXPECT_TRUE(transition.get_exit());
}

TEST(AnimatorScriptApi, AScriptsEventIsFiredByNeitherAndHashesItsNameAndTime)
{
    // A new event starts with empty strings rather than null ones, with time 0 and without a
    // source that fired it.
    zembla::Ref<OrvexEngine::AnimationEvent> event = zembla::New<OrvexEngine::AnimationEvent>();
    EXPECT_FALSE(event->get_isFiredByLegacy());
    EXPECT_FALSE(event->get_isFiredByAnimator());
    EXPECT_EQ("", event->get_functionName()->ToUtf8());
    EXPECT_EQ("", event->get_data()->ToUtf8());
    EXPECT_EQ(0.0f, event->get_time());

    event->set_functionName(Text("OnStep"));
    event->set_time(1.5f);
    // The hash uses the bit pattern of the time and not its value: 1.5f is 0x3FC00000, which is
    // added to 33 times the hash of the name. The sum is formed in unsigned arithmetic, where
    // overflow wraps and is well defined, and is turned into a signed number at the end.
    uint32_t timeBits = 0;
    const float time = 1.5f;
    std::memcpy(&timeBits, &time, sizeof(timeBits));
    EXPECT_EQ(static_cast<int32_t>(33u * static_cast<uint32_t>(Text("OnStep")->GetHashCode()) + timeBits),
              event->GetHashCode());
    {
        LogCapture capture;
        // Asking for the animator state of an event that no animator fired logs this error but
        // doesn't raise.
        capture.Expect("AnimationEvent was not fired by Animator component");
        event->get_animatorStateInfo();
    }
    // The hash reads through the function name, so a null name raises instead of counting as 0.
    event->set_functionName(zembla::Ref<zembla::String>());
    EXPECT_EQ("System.NullReferenceException", RaisedException([&] { event->GetHashCode(); }).first);
}

TEST(AudioScriptApi, DelayedPlayWarnsAndPitchRefusesInfinity)
{
    GameObject& object = CreateGameObject("Speaker", "Transform", "AudioSource", nullptr);
    auto& native = *static_cast<::AudioSource*>(object.FindComponentDerivedFrom(::AudioSource::kClassID));
    OrvexEngine::AudioSource* source = Wrap<OrvexEngine::AudioSource>(native);
    {
        LogCapture capture;
        source->Play();
        // A null clip is accepted without a message, unlike the delayed play below.
        source->PlayOneShot(zembla::Ref<OrvexEngine::AudioClip>());
        EXPECT_TRUE(capture.Messages().empty()) << "neither plain play nor a null one-shot logs";
    }
    {
        LogCapture capture;
        // The delay argument alone brings the warning: the same call without it was silent just
        // above.
        capture.Expect(
            "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!");
        source->Play(uint64_t(44100));
    }
    source->Stop();
    // A value that can be told from a default. It has to survive both refused assignments below,
    // which shows that they leave the old pitch in place rather than reset it.
    source->set_pitch(1.25f);
    {
        LogCapture capture;
        capture.Expect("Attempt to set pitch to infinite value from script ignored!");
        source->set_pitch(std::numeric_limits<float>::infinity());
    }
    EXPECT_EQ(1.25f, native.GetPitch());
    {
        LogCapture capture;
        capture.Expect("Attempt to set pitch to NaN value from script ignored!");
        source->set_pitch(std::numeric_limits<float>::quiet_NaN());
        // NaN has its own wording, so the count and the text are checked to make sure the message
        // for infinity isn't logged as well or instead.
        ASSERT_EQ(1u, capture.Messages().size());
        EXPECT_EQ("Attempt to set pitch to NaN value from script ignored!", capture.Messages()[0].message);
    }
    EXPECT_EQ(1.25f, native.GetPitch());
    {
        // A clip destroyed under its script object: the one-shot is dropped quietly.
        auto* clip = static_cast<::AudioClip*>(
            ProduceObject(::AudioClip::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        // The script object is taken before the native clip is destroyed and is held by a
        // reference, so what reaches PlayOneShot is a live managed object with no clip behind it,
        // not a null.
        zembla::Ref<OrvexEngine::AudioClip> destroyed(Wrap<OrvexEngine::AudioClip>(*clip));
        DestroyObjectImmediate(clip, 0);
        LogCapture capture;
        source->PlayOneShot(destroyed);
        EXPECT_TRUE(capture.Messages().empty());
        // A quiet log alone would not prove that the clip was dropped, so the source is also
        // checked for a queued one-shot and for playback.
        EXPECT_EQ(0, native.GetOneShotCount());
        EXPECT_FALSE(native.IsPlaying());
    }
    {
        // Both overloads of Play end in this one binding, the one without an argument as a delay
        // of 0. The recorder also keeps the source from really starting.
        ReplacedBinding<OrvexEngine::AudioSource_INTERNAL_Play> recorder(
            "OrvexEngine.AudioSource::Play",
            [](OrvexEngine::AudioSource*, uint64_t delay) { g_Delay = delay; });
        source->Play(uint64_t(44100));
        EXPECT_EQ(44100u, g_Delay) << "the delay in samples; the core starts a second late";
        source->Play();
        EXPECT_EQ(0u, g_Delay);
    }
    DestroyObjectImmediate(&object, 0);
    // The managed wrapper outlives the destroyed component, and a call through it raises a managed
    // exception instead of reaching freed memory.
    EXPECT_EQ("System.NullReferenceException", RaisedException([&] { source->Play(); }).first);
}

TEST(AudioScriptApi, ConfigurationChangesReachTheHandlerOnlyWhenSet)
{
    using OrvexEngine::AudioClip;
    using OrvexEngine::AudioSettings;
    s_Heard.clear();
    // The handler is a static field. One left over from another test would make the check that
    // nothing is called meaningless, so the test stops here if it is set.
    ASSERT_TRUE(AudioSettings::OnAudioConfigurationChanged.IsNull());
    AudioSettings::InvokeOnAudioConfigurationChanged(true);
    // Created from script alone, without a native clip; the callback members need nothing but the
    // delegates stored in the managed object.
    zembla::Ref<AudioClip> clip = zembla::New<AudioClip>();
    clip->InvokePCMSetPositionCallback_Internal(5);
    clip->InvokePCMReaderCallback_Internal(zembla::Array<float>::New(4));
    EXPECT_TRUE(s_Heard.empty()) << "nothing set, nothing called";

    // The same three calls are made again, this time with handlers, so the difference in the log
    // comes from the delegates alone.
    AudioSettings::OnAudioConfigurationChanged =
        Handler<AudioSettings::AudioConfigurationChangeHandler>("OnChanged");
    clip->m_PCMSetPositionCallback = Handler<AudioClip::PCMSetPositionCallback>("OnPosition");
    clip->m_PCMReaderCallback = Handler<AudioClip::PCMReaderCallback>("OnRead");
    AudioSettings::InvokeOnAudioConfigurationChanged(true);
    clip->InvokePCMSetPositionCallback_Internal(5);
    clip->InvokePCMReaderCallback_Internal(zembla::Array<float>::New(4));
    // Taken off before the log is compared, because the static field would otherwise carry the
    // handler into later tests.
    AudioSettings::OnAudioConfigurationChanged = nullptr;
    EXPECT_EQ((std::vector<std::string>{"device", "position:5", "read:4"}), s_Heard);
}

TEST(AudioScriptApi, EachDelegateRunsThroughTheAsynchronousPairWithItsArgumentOnAnotherThread)
{
    using OrvexEngine::AudioClip;
    using OrvexEngine::AudioSettings;
    s_Heard.clear();
    s_HeardOnMain.clear();
    // The state object isn't used by the handlers. It is there to be handed back unchanged by the
    // result, and its type doesn't matter.
    zembla::Ref<zembla::Object> state = zembla::New<AudioListenerScript>();
    auto change = Handler<AudioSettings::AudioConfigurationChangeHandler>("OnChanged");
    zembla::Ref<zembla::AsyncResult> changed = change->BeginInvoke(true, nullptr, state);
    EXPECT_EQ(state.AsObject(), changed->get_AsyncState().AsObject());
    // EndInvoke returns once the call has finished. Each pair is completed before the next begins,
    // which fixes the order in the log and keeps two workers from appending to the vectors at
    // once.
    change->EndInvoke(changed);
    auto position = Handler<AudioClip::PCMSetPositionCallback>("OnPosition");
    position->EndInvoke(position->BeginInvoke(5, nullptr, state));
    auto read = Handler<AudioClip::PCMReaderCallback>("OnRead");
    read->EndInvoke(read->BeginInvoke(zembla::Array<float>::New(4), nullptr, state));
    EXPECT_EQ((std::vector<std::string>{"device", "position:5", "read:4"}), s_Heard);
    // Three times false: none of the handlers ran on the thread that began the call.
    EXPECT_EQ((std::vector<bool>{false, false, false}), s_HeardOnMain);
    // The workers end before the test does, as the runtime's shutdown waits for them.
    zembla::JoinStartedThreads();
}

// Runs the audio manager on a kit that the test drives itself, with configuration changes going to
// the real script handler.
class ManualKitScriptTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        // The real call into scripts, not the recording one.
        AudioManager::SetConfigurationChangedInvoker(nullptr);
        ManualDriver(2);
        MakeManager();
        // Comes after the manager is made, so anything heard during the setup doesn't count in the
        // test.
        s_Heard.clear();
    }
    void TearDown() override
    {
        // The handler goes first, so a change reported while the manager is torn down finds no
        // script to call.
        OrvexEngine::AudioSettings::OnAudioConfigurationChanged = nullptr;
        AudioManagerTest::TearDown();
    }
    // Calls the manager's callback directly with the event for a changed device list, so the test
    // needs no real change of hardware.
    static void ChangeDevice()
    {
        AudioManager::OnDeviceListChanged(GetAudioManager().GetFMODSystem(),
                                          audiokit::kSystemCallbackDeviceListChanged, nullptr, nullptr);
    }
};

TEST_F(ManualKitScriptTest, AScriptHearsADeviceChangeOnceAtTheNextUpdate)
{
    OrvexEngine::AudioSettings::OnAudioConfigurationChanged =
        Handler<OrvexEngine::AudioSettings::AudioConfigurationChangeHandler>("OnChanged");
    ChangeDevice();
    // The callback must not run script code itself; it leaves the change to be reported by Update.
    EXPECT_TRUE(s_Heard.empty()) << "not from the kit's callback";
    GetAudioManager().Update();
    // The second Update shows that the pending change is used up by the first: a log with two
    // entries would mean it is reported again.
    GetAudioManager().Update();
    EXPECT_EQ((std::vector<std::string>{"device"}), s_Heard);
}

TEST_F(ManualKitScriptTest, AHandlerThatReconfiguresIsStoppedAtTheThirdLevel)
{
    // This handler restarts the kit each time it is called, and each restart is a new change, so
    // without a limit it would go on forever.
    OrvexEngine::AudioSettings::OnAudioConfigurationChanged =
        Handler<OrvexEngine::AudioSettings::AudioConfigurationChangeHandler>("Reconfigure");
    ChangeDevice();
    {
        LogCapture capture;
        capture.Expect(
            "It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls "
            "have been aborted after two recursions. Use the deviceWasChanged argument to only call "
            "AudioSettings.SetConfiguration in response to device changes.");
        GetAudioManager().Update();
    }
    // Level one hears "device" and restarts; level two hears "settings" and restarts; the third
    // call is replaced by the error, so two entries remain.
    EXPECT_EQ((std::vector<std::string>{"device", "settings"}), s_Heard);
}

TEST_F(ManualKitScriptTest, PlayWithASampleDelayWarnsOnceAndSoundsASecondLater)
{
    // A constant tone of one second at the output's rate, read by the kit itself.
    const StreamedResource tone = audio_test::WriteToneBank("script_play_tone.fsb", 48000);
    GetAudioManager().GetFMODSystem()->setFileSystem(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                     -1);
    auto* clip = static_cast<::AudioClip*>(
        ProduceObject(::AudioClip::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    // The clip is described by hand, and the values must agree with the file: 48000 samples in one
    // channel at 48000 per second make 1.0 second. They have to be in place before AwakeAfterLoad.
    clip->m_Resource = tone;
    clip->m_Channels = 1;
    clip->m_Frequency = 48000;
    clip->m_Length = 1.0f;
    clip->AwakeAfterLoad(0);
    // Created inactive, so that play on awake can be switched off before Activate; otherwise the
    // source could start before the delayed call.
    GameObject& object =
        CreateGameObjectWithHideFlags("Speaker", false, 0, "Transform", "AudioSource", nullptr);
    auto& native = *static_cast<::AudioSource*>(object.FindComponentDerivedFrom(::AudioSource::kClassID));
    native.SetPlayOnAwake(false);
    object.Activate();
    native.SetAudioClip(clip);
    {
        LogCapture capture;
        capture.Expect(
            "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!");
        Wrap<OrvexEngine::AudioSource>(native)->Play(uint64_t(44100));
        // The updates run inside the capture, so a warning repeated later than the Play call
        // itself would be noticed too.
        GetAudioManager().Update();
        GetSoundManager()->Update();
    }
    // Two floats per frame for 60000 frames. That is longer than the expected 48000 frames of
    // silence, so the start of the tone falls within the buffer.
    std::vector<float> out(60000 * 2);
    GetAudioManager().GetFMODSystem()->advance(60000, out.data());
    const auto first = std::find_if(out.begin(), out.end(), [](float value) { return value != 0.0f; });
    ASSERT_NE(out.end(), first);
    // The delay is counted at 44100 per second whatever the output rate, so 44100 means one
    // second, which is 48000 frames here. The samples are interleaved in pairs, so the index is
    // halved: a first sound at 96000 is frame 48000. A delay counted at the output's rate would
    // give 44100.
    EXPECT_EQ(48000, (first - out.begin()) / 2);
    // The source is stopped and destroyed before the clip it plays, and the file is removed last,
    // once the clip that streams from it is gone.
    native.Stop(true);
    DestroyObjectImmediate(&object, 0);
    DestroyObjectImmediate(clip, 0);
    std::remove(tone.m_Source.c_str());
}

// Checks the life of a cache: built at the first access, shared afterwards, dropped by Clear and
// built again on demand.
template <class Cache> void ExpectBuiltOnceAndRebuiltAfterClear()
{
    const auto* first = &Cache::Get();
    EXPECT_TRUE(Cache::IsRegistered());
    // The address is compared just here and not after Clear, since a rebuilt record may well lie
    // at the same address.
    EXPECT_EQ(first, &Cache::Get()) << "a second access returns the same record";
    Cache::Clear();
    EXPECT_FALSE(Cache::IsBuilt());
    Cache::Get();
    EXPECT_TRUE(Cache::IsBuilt()) << "the next access builds a new record";
    EXPECT_TRUE(Cache::IsRegistered());
}

TEST(ModuleScriptingClasses, TheAudioAndAnimationCachesFindTheirClassesWithoutErrors)
{
    LogCapture capture;
    // Both caches are emptied inside the capture, so the accesses below really do the lookup and a
    // class that isn't found would be logged here. A cache filled by an earlier test would hide
    // that.
    OrvexEngine::AudioScriptingClassCache::Clear();
    OrvexEngine::AnimationScriptingClassCache::Clear();
    const OrvexEngine::AudioScriptingClasses& audio = OrvexEngine::GetAudioScriptingClasses();
    EXPECT_NE(nullptr, audio.invokePCMReaderCallback);
    EXPECT_NE(nullptr, audio.invokePCMSetPositionCallback);
    EXPECT_NE(nullptr, audio.invokeOnAudioConfigurationChanged);
    // This entry is expected to be missing, and the empty log at the end shows that its absence
    // isn't reported as an error.
    EXPECT_EQ(nullptr, audio.webCamDevice);
    const OrvexEngine::AnimationScriptingClasses& animation = OrvexEngine::GetAnimationScriptingClasses();
    // The class pointer of the engine's scripting layer is the managed runtime's own class
    // pointer, so a cast is enough to compare them.
    EXPECT_EQ(reinterpret_cast<ScriptingClassPtr>(zembla::ClassOf<OrvexEngine::AnimationEvent>()),
              animation.animationEvent);
    EXPECT_NE(nullptr, animation.animatorStateInfo);
    EXPECT_NE(nullptr, animation.animatorTransitionInfo);
    EXPECT_NE(nullptr, animation.humanBone);
    EXPECT_NE(nullptr, animation.skeletonBone);
    EXPECT_NE(nullptr, animation.animator);
    EXPECT_TRUE(capture.Messages().empty()) << "every required entry is found";

    ExpectBuiltOnceAndRebuiltAfterClear<OrvexEngine::AudioScriptingClassCache>();
    ExpectBuiltOnceAndRebuiltAfterClear<OrvexEngine::AnimationScriptingClassCache>();
    // Leaves both caches empty, so later tests build their own records.
    OrvexEngine::AudioScriptingClassCache::Clear();
    OrvexEngine::AnimationScriptingClassCache::Clear();
}
} // namespace
