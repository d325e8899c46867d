/*
 * Plays a WAV downloaded from a loopback server and compares the mixed output with the samples
 * that were served. The request feeds the clip as a stream; once the download is done, Reload
 * makes the sound and a paused channel is started from it. Output is pulled by hand through the
 * manual driver, so no audio device or real time is involved. The clip and the request point at
 * each other, which is why the order of their release is part of the test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/iOS/Foundation/MainQueue.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/tests/AudioTestDownload.h"
#include "Runtime/Audio/tests/AudioTestSupport.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Files/WWW/WWW.h"
#include "Testing/Sky/LoopbackHttpServer.h"

namespace
{
// A clip fed by a real download from the loopback server, played through the
// kit's manual output.
class WWWAudioClipTest : public audio_test::AudioManagerTest
{
protected:
    // The output driver is chosen before the manager is made, and with two channels, which is why
    // the output buffer holds two floats per frame.
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        CreateFileSystem();
        ManualDriver(2);
        MakeManager();
        ASSERT_TRUE(m_Server.Start());
    }
    // A failed assertion can leave the clip alive, so it is destroyed here while the server and
    // the audio manager still exist.
    void TearDown() override
    {
        if (m_Clip != nullptr)
            DestroyObjectImmediate(m_Clip, 0);
        m_Server.Stop();
        AudioManagerTest::TearDown();
        DestroyFileSystem();
    }
    static bool FramesUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // The download is delivered on the main loop, so waiting has to turn it. The deadline
            // makes a lost download fail instead of hang.
            ios::RunMainLoopOnce(0.005);
        }
        return true;
    }

    LoopbackHttpServer m_Server;
    AudioClip* m_Clip = nullptr;
};

TEST_F(WWWAudioClipTest, ADownloadedWavPlaysItsSamplesInOrderOnceCompleteAndAgainAfterAKitRestart)
{
    std::vector<int16_t> samples;
    // A ramp that repeats every 480 samples, from -12000 up to 479 * 50 - 12000 = 11950.
    // Neighbours differ by 50, so skipped or reordered samples show up.
    for (int i = 0; i < 9600; ++i)
        samples.push_back(static_cast<int16_t>((i % 480) * 50 - 12000));
    const std::vector<uint8_t> wav = audio_test::MakeWavBytes(samples);
    LoopbackHttpResponse slow;
    slow.body.assign(wav.begin(), wav.end());
    slow.chunkSize = 4096;
    slow.chunkDelaySeconds = 0.02;
    m_Server.Serve("/sounds/tone.wav", slow);
    WWW* request = WWW::Create(m_Server.Url("/sounds/tone.wav").c_str(), nullptr, -1, {}, false, 0, 0, 0);
    ASSERT_NE(nullptr, request);

    m_Clip =
        static_cast<AudioClip*>(ProduceObject(AudioClip::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    m_Clip->m_Frequency = 48000;
    m_Clip->m_Channels = 1;
    ASSERT_TRUE(m_Clip->OpenStream(request, false, true));
    EXPECT_EQ(m_Clip, request->GetAudioClip());
    EXPECT_EQ(0, m_Clip->GetLoadState()) << "no sound before the download completes";
    ASSERT_TRUE(FramesUntil([&] { return request->IsDone(); }));
    ASSERT_TRUE(m_Clip->Reload());
    SoundChannel channel = m_Clip->CreateChannel(true);
    ASSERT_TRUE(channel.IsValid());

    const auto playAndHear = [&](SoundChannel& playing)
    {
        playing->m_Paused = false;
        playing->UpdatePauseState();
        std::vector<float> out(2048 * 2);
        GetAudioManager().GetFMODSystem()->advance(2048, out.data());
        // The gain of the output is measured on frame 1 instead of being assumed, and every frame
        // must then match at that same gain. The lower bound turns silence into a failure. Index 2
        // * i is the first channel of interleaved frame i.
        const float scale = out[2 * 1] / (samples[1] / 32768.0f);
        ASSERT_GT(scale, 0.1f);
        for (int i = 0; i < 2048; ++i)
            EXPECT_NEAR(samples[i] / 32768.0f * scale, out[2 * i], 1e-3f) << i;
    };
    playAndHear(channel);

    // A device change restarts the kit: the clip has no file to be read from,
    // and its sound is made again from the download it keeps.
    channel = SoundChannel();
    GetAudioManager().RestartAudioKit();
    EXPECT_FALSE(m_Clip->GetSoundHandle().IsNull()) << "made again at the restart, not left without sound";
    SoundChannel again = m_Clip->CreateChannel(true);
    ASSERT_TRUE(again.IsValid());
    playAndHear(again);

    // The clip goes first, while the request is still held, to show that the request forgets it.
    // Clearing the member keeps TearDown from destroying it a second time.
    DestroyObjectImmediate(m_Clip, 0);
    m_Clip = nullptr;
    EXPECT_EQ(nullptr, request->GetAudioClip());
    request->Release();
}
} // namespace
