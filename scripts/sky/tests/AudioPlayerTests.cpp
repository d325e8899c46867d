#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "scripts/sky/AudioPlayer.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/tests/SkyTestScene.h"
#include "scripts/sky/tests/SoundRecorder.h"

#include <string>
#include <vector>

namespace
{
using app_scripts::AudioPlayer;
using OrvexEngine::AudioClip;
using OrvexEngine::AudioSource;
using Calls = std::vector<std::string>;

class AudioPlayerTest : public sky_test::SkyWorldTest
{
protected:
    void SetUp() override
    {
        SkyWorldTest::SetUp();
        m_Player = sky_test::NewAudioPlayer(World());
    }
    void TearDown() override
    {
        m_Player = nullptr;
        SkyWorldTest::TearDown();
    }
    AudioSource* Source(int32_t index) { return (*m_Player->sources)[index].Get(); }

    sky_test::SoundRecorder m_Sounds;
    AudioPlayer* m_Player = nullptr;
};
} // namespace

TEST_F(AudioPlayerTest, StartBuildsEightNamedSourcesUnderTheParentAndTurnsTheListenerUp)
{
    EXPECT_EQ(AudioPlayer::instance.Get(), m_Player);
    EXPECT_TRUE(m_Player->sources.IsNull()) << "no pool before the start-up";
    World().Step();
    const zembla::Ref<OrvexEngine::Transform> parent = m_Player->sourceParent->get_transform();
    const OrvexEngine::Vector3 at = parent->get_localPosition();
    EXPECT_EQ(at.x, 0.0f);
    EXPECT_EQ(at.y, 0.0f);
    EXPECT_EQ(at.z, -3.0f);
    ASSERT_EQ(m_Player->sourceObjects->Length(), AudioPlayer::kSourceCount);
    ASSERT_EQ(m_Player->sources->Length(), AudioPlayer::kSourceCount);
    const std::string prefix = zembla::String::FromUtf16(app_scripts::kAudioSourceObjectPrefix)->ToUtf8();
    for (int32_t i = 0; i < AudioPlayer::kSourceCount; ++i)
    {
        SCOPED_TRACE(i);
        const zembla::Ref<OrvexEngine::GameObject> object = (*m_Player->sourceObjects)[i];
        EXPECT_EQ(object->get_name()->ToUtf8(), prefix + std::to_string(i));
        EXPECT_EQ(object->get_transform()->get_parent(), parent.Get());
        const OrvexEngine::Vector3 local = object->get_transform()->get_localPosition();
        EXPECT_EQ(local.x, 0.0f);
        EXPECT_EQ(local.y, 0.0f);
        EXPECT_EQ(local.z, 0.0f);
        EXPECT_EQ(object->GetComponent<AudioSource>(), Source(i));
    }
    EXPECT_EQ(sky_test::SoundRecorder::ListenerVolume(), 1.0f);
    EXPECT_TRUE(sky_test::SoundRecorder::Calls().empty()) << "building the pool plays nothing";
}

TEST_F(AudioPlayerTest, EachPlayOperationSetsItsSourcesVolumePitchAndClipAndPlaysWithoutDelay)
{
    struct Case
    {
        const char* name;
        void (*play)(AudioPlayer&);
        int32_t source;
        const char* volume;
        const char* pitch;
        zembla::Ref<AudioClip> AudioPlayer::*clip;
    };
    const Case cases[] = {
        {"PlayClip1(1.5)", [](AudioPlayer& p) { p.PlayClip1(1.5f); }, 6, "volume 0.1", "pitch 1.5",
         &AudioPlayer::clip1},
        {"PlayClip2", [](AudioPlayer& p) { p.PlayClip2(); }, 0, "volume 0.3", "pitch 0.7",
         &AudioPlayer::clip2},
        {"PlayClip3", [](AudioPlayer& p) { p.PlayClip3(); }, 1, "volume 0.3", "pitch 0.7",
         &AudioPlayer::clip3},
        {"PlayClip4", [](AudioPlayer& p) { p.PlayClip4(); }, 0, "volume 0.2", "pitch 1", &AudioPlayer::clip4},
        {"PlayClip4OnSecond", [](AudioPlayer& p) { p.PlayClip4OnSecond(); }, 1, "volume 0.2", "pitch 1",
         &AudioPlayer::clip4},
        {"PlayClip5", [](AudioPlayer& p) { p.PlayClip5(); }, 1, "volume 1", "pitch 1", &AudioPlayer::clip5},
        {"PlayClip6", [](AudioPlayer& p) { p.PlayClip6(); }, 2, "volume 0.75", "pitch 1",
         &AudioPlayer::clip6},
    };
    World().Step();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case on sources that play nothing yet.
        sky_test::SoundRecorder::Clear();
        c.play(*m_Player);
        EXPECT_EQ(sky_test::SoundRecorder::CallsOn(Source(c.source)),
                  (Calls{c.volume, c.pitch, "clip", "play 0"}));
        ASSERT_EQ(sky_test::SoundRecorder::Calls().size(), 4u) << "no other source is touched";
        EXPECT_EQ(sky_test::SoundRecorder::Calls()[2].clip, (m_Player->*c.clip).Get());
    }
}

TEST_F(AudioPlayerTest, APlayingSourceIsStoppedAndRestartedAndTheSecondSourceLeavesTheFirstAlone)
{
    World().Step();
    m_Player->PlayClip4();
    m_Player->PlayClip4();
    const Calls once = {"volume 0.2", "pitch 1", "clip", "play 0"};
    Calls twice = once;
    twice.push_back("stop");
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(sky_test::SoundRecorder::CallsOn(Source(0)), twice);
    m_Player->PlayClip4OnSecond();
    EXPECT_EQ(sky_test::SoundRecorder::CallsOn(Source(0)), twice);
    EXPECT_EQ(sky_test::SoundRecorder::CallsOn(Source(1)), once);
    const std::vector<sky_test::SoundCall>& calls = sky_test::SoundRecorder::Calls();
    EXPECT_EQ(calls[calls.size() - 2].clip, m_Player->clip4.Get());
}

TEST_F(AudioPlayerTest, TheListenerIsMutedOnlyInTheEditorWithMuteInEditorSet)
{
    struct Case
    {
        bool muteInEditor;
        bool editor;
        float volume;
    };
    const Case cases[] = {{true, true, 0.0f}, {true, false, 1.0f}, {false, true, 1.0f}, {false, false, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mute " << c.muteInEditor << ", editor " << c.editor);
        World().SetEditor(c.editor);
        AudioPlayer* player = sky_test::NewAudioPlayer(World());
        player->muteInEditor = c.muteInEditor;
        World().Step();
        EXPECT_EQ(sky_test::SoundRecorder::ListenerVolume(), c.volume);
    }
    World().SetEditor(false);
}

TEST_F(AudioPlayerTest, PlayingBeforeThePoolIsBuiltRaisesTheNullReference)
{
    EXPECT_EQ(OrvexEngine::testing::RaisedException([&] { m_Player->PlayClip2(); }).first,
              "System.NullReferenceException");
    EXPECT_TRUE(sky_test::SoundRecorder::Calls().empty());
}
