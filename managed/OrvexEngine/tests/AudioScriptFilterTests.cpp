// Script filters: a script component's "OnAudioFilterRead" run by the kit's
// mixer on a thread of its own, how a source and a listener on one game object
// share the object's filters, and when sources and listeners send their 3D
// attributes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/Zembla/Heap.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioScriptBufferManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Audio/tests/AudioTestSupport.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/tests/TestFrameClock.h"

namespace
{
using audio_test::AudioManagerTest;

// What the filter script saw, written on the mixing thread and read once that
// thread has been joined.
struct FilterCalls
{
    // The three vectors gain one entry per script call, so the same index in each describes the
    // same call.
    static inline std::vector<int32_t> lengths;
    static inline std::vector<int32_t> channels;
    // Addresses are kept for comparison only; nothing reads through them after the call.
    static inline std::vector<const void*> arrays;
    // Expected to stay 0: a count above it means that the script ran on the thread that drives the
    // test.
    static inline int onMainThread = 0;
    // Tests change this only between mixes. Starting and joining the mixer thread orders the
    // accesses, so a plain bool is enough.
    static inline bool raise = false;
    // The fields are static and outlive a fixture, so SetUp calls this to keep one test's calls
    // out of the next one's counts.
    static void Reset()
    {
        lengths.clear();
        channels.clear();
        arrays.clear();
        onMainThread = 0;
        raise = false;
    }
};

class HalvingFilter : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(HalvingFilter, OrvexEngine::MonoBehaviour)
public:
    void OnAudioFilterRead(zembla::Ref<zembla::Array<float>> data, int32_t channels)
    {
        // Recording comes before the possible throw, so failing calls are counted too.
        FilterCalls::lengths.push_back(data->Length());
        FilterCalls::channels.push_back(channels);
        FilterCalls::arrays.push_back(data.Get());
        if (CurrentThread::IsMainThread())
            ++FilterCalls::onMainThread;
        // The zeros are there to be noticed: if the array were copied to the mix in spite of the
        // exception, the block would start with silence and the non-zero check in ExpectScaled
        // would fail.
        if (FilterCalls::raise)
        {
            // Half the block is written before the script fails.
            for (int32_t i = 0; i < data->Length() / 2; ++i)
                data->Data()[i] = 0.0f;
            zembla::RaiseInvalidOperationException("filter failed");
        }
        // Multiplying by 0.5 only lowers a float's exponent, so the tests can compare halved
        // samples for exact equality.
        for (int32_t i = 0; i < data->Length(); ++i)
            data->Data()[i] *= 0.5f;
    }
};

void ZemblaDescribe(zembla::ClassBuilder<HalvingFilter>& c)
{
    c.Name("AudioFilterTests", "HalvingFilter").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    c.Method<&HalvingFilter::OnAudioFilterRead>("OnAudioFilterRead", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(HalvingFilter);

class ScriptFilterTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        ManualDriver(2);
        // The manager has to exist before the next lines ask it for the kit's system.
        MakeManager();
        GetAudioManager().GetFMODSystem()->setFileSystem(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                         -1);
        // Read from the system rather than assumed, so that Mix(m_BlockLength) asks for a block of
        // the usual size whatever the kit's setting is.
        GetAudioManager().GetFMODSystem()->getDSPBufferSize(&m_BlockLength, nullptr);
        // The module installed here is a member of the fixture. TearDown puts the earlier pointer
        // back, or the global one would outlive the object it points to.
        m_PreviousAudio = GetIAudio();
        SetIAudio(&m_Module);
        FilterCalls::Reset();
        // The throwing test expects its exception as a log message, so fatal exceptions are turned
        // off and the old setting is kept for TearDown.
        m_ExceptionsFatal = GetScriptExceptionsFatal();
        SetScriptExceptionsFatal(false);
    }
    void TearDown() override
    {
        // The order matters: the sources go before the clips they play, both go while the audio
        // manager is still up, and the bank files are removed last, when no clip is left to read
        // them.
        DestroyObjects();
        for (AudioClip* clip : m_Clips)
            DestroyObjectImmediate(clip, 0);
        AudioManagerTest::TearDown();
        SetIAudio(m_PreviousAudio);
        SetScriptExceptionsFatal(m_ExceptionsFatal);
        for (const std::string& path : m_BankPaths)
            std::remove(path.c_str());
    }

    // Children before their parents.
    void DestroyObjects()
    {
        // Walking back through the creation order does this: VelocityModeTest makes "Parent"
        // before "Child", so the child is destroyed first.
        for (auto object = m_Objects.rbegin(); object != m_Objects.rend(); ++object)
            DestroyObjectImmediate(*object, 0);
        // Tests with several rows call this between rows and TearDown calls it again. Without the
        // clear, the second call would destroy the same pointers twice.
        m_Objects.clear();
    }

    GameObject& MakeObject(const char* name, const char* component = nullptr)
    {
        // The component names end at the first null, so a null `component` closes the list right
        // after "Transform".
        GameObject& object = CreateGameObject(name, "Transform", component, nullptr);
        m_Objects.push_back(&object);
        return object;
    }

    // A source playing a constant tone, from the next update on.
    AudioSource& PlayTone(GameObject& object)
    {
        auto* clip = static_cast<AudioClip*>(
            ProduceObject(AudioClip::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        // Pushed before the file name is built, because the name uses the vector's size: the first
        // clip of a test gets "filter_tone_1.fsb", the second "filter_tone_2.fsb", and no two
        // clips of a test share a file.
        m_Clips.push_back(clip);
        clip->m_Resource =
            audio_test::WriteToneBank("filter_tone_" + std::to_string(m_Clips.size()) + ".fsb", 48000);
        m_BankPaths.emplace_back(clip->m_Resource.m_Source.c_str());
        // The clip is not loaded from an asset, so its format is filled in by hand, and before
        // AwakeAfterLoad runs. It is mono, yet the script is expected to see 2 channels: the
        // filter works on the mix, not on the clip's own layout.
        clip->m_Channels = 1;
        clip->m_Length = 1.0f;
        clip->m_Frequency = 48000;
        clip->AwakeAfterLoad(0);
        AudioSource& source = AddSource(object);
        source.SetAudioClip(clip);
        source.Play();
        return source;
    }

    // A source that does not play on awake.
    static AudioSource& AddSource(GameObject& object)
    {
        const bool playing = IsApplicationPlaying();
        // While the application counts as not playing, adding the component does not start it.
        // Clearing play on awake afterwards would come too late for that first awake. The earlier
        // state is put back at once, so only this one add is affected.
        SetApplicationPlaying(false);
        auto* source = static_cast<AudioSource*>(AddComponent(object, AudioSource::kClassID, nullptr));
        SetApplicationPlaying(playing);
        source->SetPlayOnAwake(false);
        return *source;
    }

    // Adds the filter script the way the add-component path does.
    static MonoBehaviour& AddFilter(GameObject& object)
    {
        EngineString error;
        auto* behaviour = static_cast<MonoBehaviour*>(
            AddComponent(object, MonoBehaviour::kClassID, zembla::ClassOf<HalvingFilter>(), &error));
        // A reported error fails the test but does not stop it; the reference is returned either
        // way.
        EXPECT_EQ("", std::string(error.c_str()));
        return *behaviour;
    }

    // `blocks` blocks of `frames` frames mixed on a thread of its own, as the
    // kit's mixer runs them. The first block attaches the thread to the
    // runtime; it leaves it before it ends. `heapGrowth` gets the collector's
    // growth over the blocks after the first.
    std::vector<float> Mix(unsigned int frames, int blocks = 1, long* heapGrowth = nullptr)
    {
        // Two floats per frame, left and right interleaved: 100 frames in one block give 200
        // floats.
        std::vector<float> out(static_cast<size_t>(frames) * 2 * static_cast<size_t>(blocks));
        std::thread mixer(
            [&]
            {
                audiokit::System* system = GetAudioManager().GetFMODSystem();
                system->advance(frames, out.data());
                // Taken after the first block, so that whatever attaching the thread allocates is
                // not counted as growth.
                const size_t before = zembla::GetHeapUsedSize();
                // Block i starts at float i * frames * 2, so with 100 frames the second block is
                // written from index 200 and the result holds all blocks back to back.
                for (int i = 1; i < blocks; ++i)
                    system->advance(frames, out.data() + static_cast<size_t>(i) * frames * 2);
                // Both sizes become signed before the subtraction. A heap that shrank then gives a
                // negative number instead of wrapping round to a huge one.
                if (heapGrowth != nullptr)
                    *heapGrowth = static_cast<long>(zembla::GetHeapUsedSize()) - static_cast<long>(before);
                // The thread is attached only if something on it entered the runtime, so there may
                // be nothing to detach, as when the filter is disabled.
                if (ScriptingThreadPtr thread = ScriptingThreadCurrent())
                    ScriptingThreadDetach(thread);
            });
        // The join makes the mixer's writes to the buffer, to `heapGrowth` and to FilterCalls
        // visible to the caller, which reads them without a lock.
        mixer.join();
        return out;
    }

    // The mix of one update and one block of the kit's length.
    std::vector<float> UpdateAndMix()
    {
        // A source started with Play is not heard before these updates have run, so tests use this
        // for the first block and plain Mix when an update must not take part.
        GetAudioManager().Update();
        GetSoundManager()->Update();
        return Mix(m_BlockLength);
    }

    // Compares sample by sample without tolerance. The ASSERT macros leave only this helper, so
    // the calling test carries on after a failure.
    static void ExpectScaled(const std::vector<float>& reference, const std::vector<float>& mix, float scale,
                             const char* what)
    {
        ASSERT_EQ(reference.size(), mix.size()) << what;
        // Silence would pass at any scale, since 0 * 0.5 equals 0, so the reference has to start
        // with a sound.
        ASSERT_NE(0.0f, reference[0]) << what << ": the reference sounds";
        for (size_t i = 0; i < mix.size(); ++i)
            ASSERT_EQ(reference[i] * scale, mix[i]) << what << ", sample " << i;
    }

    // Installed by address through SetIAudio, so it has to live until TearDown has put the
    // previous module back.
    AudioModule m_Module;
    IAudio* m_PreviousAudio = nullptr;
    bool m_ExceptionsFatal = false;
    // Counted in frames; the script's array holds twice as many floats.
    unsigned int m_BlockLength = 0;
    std::vector<GameObject*> m_Objects;
    std::vector<AudioClip*> m_Clips;
    std::vector<std::string> m_BankPaths;
};

TEST_F(ScriptFilterTest, AScriptOnAPlayingSourceHalvesTheMixOnTheMixingThreadAndADisabledOneIsSkipped)
{
    GameObject& object = MakeObject("Speaker");
    AudioSource& source = PlayTone(object);
    MonoBehaviour& filter = AddFilter(object);
    const std::vector<float> halved = UpdateAndMix();
    // One mixed block makes exactly one script call.
    ASSERT_EQ(1u, FilterCalls::lengths.size());
    EXPECT_EQ(static_cast<int32_t>(m_BlockLength) * 2, FilterCalls::lengths[0]);
    EXPECT_EQ(2, FilterCalls::channels[0]);
    EXPECT_EQ(0, FilterCalls::onMainThread) << "the script runs on the mixing thread";

    // Disabled: the component bypasses its unit; with the unit forced on, the
    // callback itself returns before the script.
    filter.SetEnabled(false);
    // The tone is constant, so a block mixed later can serve as the reference for one mixed
    // earlier.
    const std::vector<float> whole = Mix(m_BlockLength);
    ExpectScaled(whole, halved, 0.5f, "enabled against disabled");
    ASSERT_EQ(audiokit::kOk, m_Module.SetFilterBypass(filter.GetAudioCustomFilterDSP(), false));
    ExpectScaled(whole, Mix(m_BlockLength), 1.0f, "disabled with its unit on");
    EXPECT_EQ(1u, FilterCalls::lengths.size()) << "no script call while disabled";
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(ScriptFilterTest, TheUsualBlockReusesThePinnedArrayAndAnotherSizeGetsAFreshOne)
{
    GameObject& object = MakeObject("Speaker");
    PlayTone(object);
    AddFilter(object);
    GetAudioManager().Update();
    GetSoundManager()->Update();
    // Starts at -1 so that a result that was never written cannot pass for zero growth.
    long growth = -1;
    // 101 blocks are one that attaches the thread and a hundred that are measured.
    Mix(m_BlockLength, 101, &growth);
    EXPECT_EQ(0, growth) << "a hundred blocks of the usual size allocate nothing managed";
    ASSERT_EQ(101u, FilterCalls::arrays.size());
    for (const void* array : FilterCalls::arrays)
        ASSERT_EQ(FilterCalls::arrays[0], array) << "the same pinned array every block";
    EXPECT_EQ(GetAudioScriptBufferManager().GetFilterArrayLength(), FilterCalls::lengths[0]);

    // 100 frames of two channels need 200 floats, which the array for the usual block does not
    // match in length. This is call 102, after the 101 above.
    Mix(100);
    ASSERT_EQ(102u, FilterCalls::arrays.size());
    EXPECT_NE(FilterCalls::arrays[0], FilterCalls::arrays.back());
    EXPECT_EQ(200, FilterCalls::lengths.back()) << "frames x input channels";
    EXPECT_EQ(2, FilterCalls::channels.back());
}

TEST_F(ScriptFilterTest, AThrowingScriptIsLoggedEachBlockLeavesTheBlockUnwrittenAndTheSoundGoesOn)
{
    GameObject& object = MakeObject("Speaker");
    AudioSource& source = PlayTone(object);
    MonoBehaviour& filter = AddFilter(object);
    // Taken while the script still works, as the halved level that the failed blocks are measured
    // against.
    const std::vector<float> halved = UpdateAndMix();
    FilterCalls::raise = true;
    std::vector<float> failed;
    {
        LogCapture capture;
        // Three blocks with one exception each: a script that fails is called again for the next
        // block, not switched off.
        capture.Expect("InvalidOperationException: filter failed", 3);
        failed = Mix(m_BlockLength, 3);
        for (const CapturedLogMessage& message : capture.Messages())
        {
            // The message names the script component as its context, although it was raised off
            // the main thread.
            EXPECT_EQ(filter.GetInstanceID(), message.contextInstanceID);
            EXPECT_FALSE(message.mainThread);
        }
    }
    // Three blocks were mixed but `halved` holds one, and ExpectScaled wants equal sizes, so only
    // the first failed block is kept.
    failed.resize(halved.size());
    ExpectScaled(failed, halved, 0.5f, "an unwritten block keeps the input");
    FilterCalls::raise = false;
    // The failed block has the full level, so it now acts as the reference for the halved one.
    ExpectScaled(failed, Mix(m_BlockLength), 0.5f, "the next good block");
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(ScriptFilterTest, AFilterAddedLaterIsAttachedAndHeardInTheNextBlock)
{
    struct Case
    {
        const char* name;
        bool onListener;
    };
    for (const Case& row : {Case{"beside a playing source", false}, Case{"beside a listener", true}})
    {
        SCOPED_TRACE(row.name);
        GameObject& speaker = MakeObject("Speaker");
        PlayTone(speaker);
        GameObject* owner = &speaker;
        if (row.onListener)
            owner = &MakeObject("Ears", "AudioListener");
        const std::vector<float> whole = UpdateAndMix();
        AddFilter(*owner);
        // No manager update runs between adding the filter and this mix, so the attaching has to
        // happen as part of adding the component.
        ExpectScaled(whole, Mix(m_BlockLength), 0.5f, row.name);
        // The second row must start without the first row's speaker, whose tone would otherwise be
        // in its mix as well.
        DestroyObjects();
    }
}

TEST_F(ScriptFilterTest, AListenersFilterStaysWithTheListenerWhenAClipLessSourceOnItsObjectPlays)
{
    GameObject& speaker = MakeObject("Speaker");
    PlayTone(speaker);
    GameObject& ears = MakeObject("Ears", "AudioListener");
    MonoBehaviour& filter = AddFilter(ears);
    const std::vector<float> halved = UpdateAndMix();
    AudioSource& clipless = AddSource(ears);
    {
        LogCapture capture;
        capture.Expect("GameObject has both an AudioSource and an AudioListener attached.");
        // The source has no clip, so the filter on its object is all it could play. That filter
        // belongs to the listener, so Play only logs and the source stays stopped.
        clipless.Play();
        ASSERT_EQ(1u, capture.Messages().size());
        EXPECT_EQ(clipless.GetInstanceID(), capture.Messages()[0].contextInstanceID);
    }
    EXPECT_FALSE(clipless.IsPlaying());
    // Still null, which shows that Play did not claim the filter.
    EXPECT_EQ(nullptr, filter.GetAudioCustomFilter()->GetPlayingSource());
    // Had the filter moved to the source, the speaker's tone would pass the listener unfiltered,
    // at twice the level of this reference.
    ExpectScaled(halved, UpdateAndMix(), 1.0f, "the listener's filter still halves everything");
}

TEST_F(ScriptFilterTest, AListenerAddedLaterLeavesASourcesFilterWithTheSource)
{
    GameObject& speaker = MakeObject("Speaker");
    PlayTone(speaker);
    GameObject& generator = MakeObject("Generator");
    AudioSource& clipless = AddSource(generator);
    MonoBehaviour& filter = AddFilter(generator);
    // Here the source comes first: with no listener on the object, the filter is the source's
    // sound, so it plays without a clip.
    clipless.Play();
    ASSERT_TRUE(clipless.IsPlaying()) << "the source plays its filter";
    // The speaker's tone is at full level here, because the filter sits on the other object's
    // source and not on the whole mix.
    const std::vector<float> whole = UpdateAndMix();
    // One block has been mixed so far, hence one call; the count after the listener is added
    // builds on it.
    const size_t calls = FilterCalls::lengths.size();
    EXPECT_EQ(1u, calls);

    AddComponent(generator, AudioListener::kClassID, nullptr);
    EXPECT_EQ(nullptr, filter.GetAudioCustomFilter()->GetListener());
    // A filter taken over by the listener would halve the speaker's tone, so an unchanged level
    // shows that it was left where it was.
    ExpectScaled(whole, UpdateAndMix(), 1.0f, "the filter does not take the listener's whole mix");
    EXPECT_EQ(calls + 1, FilterCalls::lengths.size()) << "the source still plays it";
    EXPECT_TRUE(clipless.IsPlaying());
}

// ---------------------------------------------------------------------------
// Velocity update modes.

class VelocityModeTest : public ScriptFilterTest
{
protected:
    // What an update sent to the kit for the object: nothing, or its
    // position and velocity along x.
    struct Sent
    {
        // Tells "nothing was sent" apart from a send whose values happen to be zero.
        bool any = false;
        float positionX = 0.0f;
        float velocityX = 0.0f;
    };
    // Reads back the state the kit holds for listener 0. The kit wants all four vectors, but only
    // position and velocity are used.
    static Sent ListenerAttributes()
    {
        audiokit::Vector position{}, velocity{}, forward{}, up{};
        GetAudioManager().GetFMODSystem()->get3DListenerAttributes(0, &position, &velocity, &forward, &up);
        return Sent{true, position.x, velocity.x};
    }
    // Every update of the listener moves it or changes its velocity here.
    static Sent ListenerSent(const Sent& before)
    {
        // Listener updates are not taken from a call log, so a difference from the earlier state
        // counts as a send. A send of identical values would go unnoticed.
        Sent now = ListenerAttributes();
        now.any = now.positionX != before.positionX || now.velocityX != before.velocityX;
        return now;
    }
    // Each check takes the channel log for itself, so the fixed step and the frame are judged
    // apart. If several lines match, the last one counts.
    static Sent SourceSent()
    {
        Sent sent;
        for (const std::string& line : audiokit::TakeChannelCallLog())
        {
            float px = 0, py = 0, pz = 0, vx = 0, vy = 0, vz = 0;
            // sscanf returns the number of values it read, so only a complete line gives 6 and
            // logs of other channel calls are passed over. "set3DAttributes (1,0,0) (50,0,0)"
            // gives position 1 and velocity 50.
            if (std::sscanf(line.c_str(), "set3DAttributes (%g,%g,%g) (%g,%g,%g)", &px, &py, &pz, &vx, &vy,
                            &vz) == 6)
            {
                sent.any = true;
                sent.positionX = px;
                sent.velocityX = vx;
            }
        }
        return sent;
    }
};

TEST_F(VelocityModeTest, UnderARigidBodyTheFixedStepSendsTheAttributesElseTheFrame)
{
    struct Case
    {
        const char* name;
        bool listener;
        bool underBody;
    };
    const Case cases[] = {
        {"listener under a rigid body", true, true},
        {"listener", true, false},
        {"source under a rigid body", false, true},
        {"source", false, false},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        OrvexEngine::testing::TestFrameClock clock;
        clock.Manager().SetFixedDeltaTime(0.02f);
        GameObject& parent = MakeObject("Parent");
        // The body sits on the parent while the audio component is on the child, so the mode has
        // to be found by looking up the hierarchy.
        if (row.underBody)
            AddComponent(parent, Rigidbody::kClassID, nullptr);
        GameObject& child = MakeObject("Child");
        child.GetTransformPtr()->SetParent(parent.GetTransformPtr());
        if (row.listener)
            AddComponent(child, AudioListener::kClassID, nullptr);
        else
            PlayTone(child);
        // This first frame and update record the starting position, so that the later move is
        // measured from there.
        clock.Frame(0.05);
        GetAudioManager().Update();
        audiokit::RecordChannelCalls(true);
        // Drops what was logged before the move; only sends from here on count.
        audiokit::TakeChannelCallLog();
        Sent before = ListenerAttributes();

        // One unit in the fixed step of 0.02 s.
        child.GetTransformPtr()->SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
        // The frame lasts 0.05 s, longer than a fixed step of 0.02 s, so at least one step is due.
        clock.Frame(0.05);
        ASSERT_TRUE(clock.Manager().StepFixedTime());
        // During a fixed step the clock reports the step's inverse, 1 / 0.02 = 50, which turns the
        // move of one unit into a velocity of 50.
        ASSERT_FLOAT_EQ(50.0f, clock.Manager().GetInvDeltaTime());
        GetAudioManager().FixedUpdate();
        const Sent fixed = row.listener ? ListenerSent(before) : SourceSent();
        EXPECT_EQ(row.underBody, fixed.any) << "the fixed step";
        if (row.underBody)
        {
            EXPECT_EQ(1.0f, fixed.positionX);
            EXPECT_FLOAT_EQ(50.0f, fixed.velocityX);
        }
        // The remaining steps are used up so that the clock is back on frame time before its
        // inverse is read below.
        while (clock.Manager().StepFixedTime())
        {
        }
        // Taken again, or a listener change from the fixed step would be counted as the frame's.
        before = ListenerAttributes();
        const float frameInverse = clock.Manager().GetInvDeltaTime();
        GetAudioManager().Update();
        const Sent frame = row.listener ? ListenerSent(before) : SourceSent();
        EXPECT_EQ(!row.underBody, frame.any) << "the frame";
        // Without a body the fixed step sent nothing, so the whole move of one unit is still to be
        // reported and is divided by the frame's time instead.
        if (!row.underBody)
        {
            EXPECT_EQ(1.0f, frame.positionX);
            EXPECT_FLOAT_EQ(frameInverse, frame.velocityX);
        }
        // Recording is a setting of the kit, not of the fixture, so it is turned off before the
        // next row or test.
        audiokit::RecordChannelCalls(false);
        DestroyObjects();
    }
}
} // namespace
