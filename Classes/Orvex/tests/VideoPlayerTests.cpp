#include "Classes/Orvex/VideoPlayer.h"

#include <filesystem>
#include <unistd.h>

#include "Classes/Orvex/tests/DisplayTestSupport.h"
#include "Platform/iOS/Foundation/MainQueue.h"
#include "Platform/iOS/Foundation/RunLoopClock.h"
#include "Testing/ConsoleCapture.h"
#include "Testing/RawVideoWriter.h"

namespace
{
struct DelegateRecord : VideoPlayerDelegate
{
    void onPlayerReady() override { ++ready; }
    void onPlayerDidFinishPlayingVideo() override { ++finished; }
    void onPlayerError(const ios::NSError* error) override
    {
        ++errors;
        lastErrorWasText = error == nullptr;
    }
    int ready = 0;
    int finished = 0;
    int errors = 0;
    bool lastErrorWasText = false;
};

// A 4 x 4 video of 10 frames at 10 frames per second, on the virtual clock.
class VideoPlayerTest : public DisplayFixture
{
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        // Textures are made on the main display's context.
        Main().recreateSurface(Params(0, -1, -1));
        ios::EAGLContext::SetCurrentContext(GetMainDisplayEAGLContext());
        ios::UseVirtualClock(true);
        m_Path =
            (std::filesystem::temp_directory_path() / ("orvex-video-" + std::to_string(::getpid()) + ".orvv"))
                .string();
        ASSERT_TRUE(WriteRawVideoFile(m_Path, RawVideoDescription{}));
        m_Player.setDelegate(&m_Delegate);
    }
    void TearDown() override
    {
        m_Player.unloadPlayer();
        ios::CancelMainTimers();
        Pump();
        ios::ClearRemoteVideos();
        SetVideoAudioRouteChanged(false);
        ios::UseVirtualClock(false);
        std::filesystem::remove(m_Path);
        DisplayFixture::TearDown();
    }
    static void Pump()
    {
        for (int i = 0; i < 8; ++i)
            ios::RunMainLoopOnce(0.0);
    }
    bool LoadAndWait(const std::string& url)
    {
        if (!m_Player.loadVideo(url))
            return false;
        Pump();
        return m_Player.readyToPlay();
    }
    static void Advance(double seconds)
    {
        ios::WaitUntil(ios::CurrentMediaTime() + seconds);
        ios::RunDueMainTimers();
    }
    // The texture's first pixel, read through a framebuffer.
    static std::vector<uint8_t> FirstPixel(intptr_t texture)
    {
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GLuint(texture), 0);
        std::vector<uint8_t> pixel(4, 0);
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        return pixel;
    }

    std::string m_Path;
    DelegateRecord m_Delegate;
    VideoPlayer m_Player;
};
} // namespace

TEST_F(VideoPlayerTest, TextureShowsTheFrameAtThePlayersTimeAndDecodesOncePerTime)
{
    ASSERT_TRUE(LoadAndWait("file://" + m_Path));
    EXPECT_EQ(m_Delegate.ready, 1);
    EXPECT_EQ(m_Player.videoSize().width, 4.0);
    EXPECT_FLOAT_EQ(m_Player.durationSeconds(), 1.0f);
    EXPECT_TRUE(VideoPlayer::CanPlayToTexture("file://" + m_Path));
    ASSERT_TRUE(m_Player.playToTexture());
    EXPECT_TRUE(m_Player.isPlaying());

    const int64_t decodedBefore = ios::GetDecodedFrameCount();
    const intptr_t first = m_Player.curFrameTexture();
    ASSERT_NE(first, 0);
    // The first frame after the player's time 0 is shown.
    EXPECT_EQ(FirstPixel(first), RawVideoFramePixel(1));
    const int64_t decoded = ios::GetDecodedFrameCount();
    EXPECT_EQ(decoded - decodedBefore, 2);
    // The same player time: the same texture, nothing decoded.
    EXPECT_EQ(m_Player.curFrameTexture(), first);
    EXPECT_EQ(ios::GetDecodedFrameCount(), decoded);

    Advance(0.35);
    const intptr_t later = m_Player.curFrameTexture();
    ASSERT_NE(later, 0);
    EXPECT_EQ(FirstPixel(later), RawVideoFramePixel(4));
    EXPECT_EQ(m_Player.videoSize().height, 4.0);
}

TEST_F(VideoPlayerTest, EndOfFileGivesTextureZeroAndTellsTheDelegate)
{
    ASSERT_TRUE(LoadAndWait(m_Path));
    ASSERT_TRUE(m_Player.playToTexture());
    EXPECT_NE(m_Player.curFrameTexture(), 0);
    const int liveBefore = ios::GetLiveCVObjectCount();
    Advance(1.5);
    EXPECT_EQ(m_Delegate.finished, 1);
    EXPECT_EQ(m_Player.curFrameTexture(), 0);
    // The held frame and the texture state are gone.
    EXPECT_LT(ios::GetLiveCVObjectCount(), liveBefore);
    EXPECT_EQ(m_Player.curFrameTexture(), 0);
}

TEST_F(VideoPlayerTest, RemoteAddressPlaysToAViewButNotToATexture)
{
    const std::string url = "https://media.test/trailer.orvv";
    ios::ScriptRemoteVideo(url, ios::RawVideoHeader{320, 240, 30, 60, 1});
    ASSERT_TRUE(LoadAndWait(url));
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture(url));
    {
        ConsoleCapture console;
        EXPECT_FALSE(m_Player.playToTexture());
        EXPECT_EQ(console.text(), "[prepareReader]Error: non-file url. no video to texture.\n");
    }
    EXPECT_EQ(m_Delegate.errors, 1);
    EXPECT_TRUE(m_Delegate.lastErrorWasText);
    EXPECT_EQ(m_Player.curFrameTexture(), 0);

    VideoPlayerView view(320, 240);
    EXPECT_TRUE(m_Player.playToView(&view));
    EXPECT_EQ(view.player(), m_Player.player());
    EXPECT_TRUE(m_Player.isPlaying());
}

TEST_F(VideoPlayerTest, SeekToUsesWholeSeconds)
{
    ASSERT_TRUE(LoadAndWait(m_Path));
    m_Player.seekTo(0.9f);
    EXPECT_EQ(m_Player.player()->lastSeekTarget().value, 0);
    EXPECT_EQ(m_Player.player()->lastSeekTarget().timescale, 1);
    m_Player.seekTo(2.7f);
    EXPECT_EQ(m_Player.player()->lastSeekTarget().value, 2);
    EXPECT_EQ(m_Player.player()->lastSeekTarget().timescale, 1);
}

TEST_F(VideoPlayerTest, LoadAndReaderFailuresAreReported)
{
    struct Case
    {
        const char* what;
        std::function<std::string(const std::string&)> prepare;
        bool loads;
        const char* message;
    };
    const Case cases[] = {
        {"missing file", [](const std::string& path) { return path + ".missing"; }, false,
         "[prepareAsset]Error: Cannot Open\n"},
        {"unplayable",
         [](const std::string& path)
         {
             ios::ScriptUnplayableVideo(path);
             return path;
         },
         false, "[prepareAsset]Error: Item cannot be played\n"},
        {"item fails",
         [](const std::string& path)
         {
             ios::ScriptItemFailure(path, ios::NSError{-11800, "Media damaged", "Bad header"});
             return path;
         },
         false, "[prepareAsset]Error: Media damaged\nBad header\n"},
        {"output refused",
         [](const std::string& path)
         {
             ios::ScriptReaderRefusesOutputs(true);
             return path;
         },
         true, "[prepareReader]Error: canAddOutput returned false\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ios::ClearRemoteVideos();
        m_Player.unloadPlayer();
        m_Delegate = DelegateRecord{};
        const std::string url = c.prepare(m_Path);
        ConsoleCapture console;
        EXPECT_TRUE(m_Player.loadVideo(url));
        Pump();
        EXPECT_EQ(m_Player.readyToPlay(), c.loads);
        if (c.loads)
        {
            EXPECT_FALSE(m_Player.playToTexture());
        }
        EXPECT_EQ(console.text(), c.message);
        EXPECT_EQ(m_Delegate.errors, 1);
    }
    EXPECT_FALSE(m_Player.loadVideo(""));
}

TEST_F(VideoPlayerTest, RouteChangeRestartsTheTextureOnceSoALaterPauseHolds)
{
    ASSERT_TRUE(LoadAndWait(m_Path));
    ASSERT_TRUE(m_Player.playToTexture());
    EXPECT_NE(m_Player.curFrameTexture(), 0);
    ios::PostAudioRouteChange();
    EXPECT_FALSE(m_Player.isPlaying());
    EXPECT_TRUE(GetVideoAudioRouteChanged());
    m_Player.curFrameTexture();
    EXPECT_TRUE(m_Player.isPlaying());
    EXPECT_FALSE(GetVideoAudioRouteChanged());
    m_Player.pause();
    Advance(0.1);
    m_Player.curFrameTexture();
    EXPECT_FALSE(m_Player.isPlaying());
}

TEST_F(VideoPlayerTest, SecondVideoReplacesTheItemOfTheSamePlayer)
{
    const int activations = ios::AVAudioSession::sharedInstance().activations();
    ASSERT_TRUE(LoadAndWait(m_Path));
    // Making the player activates the shared audio session; the second video reuses both.
    EXPECT_EQ(ios::AVAudioSession::sharedInstance().activations(), activations + 1);
    ios::AVPlayer* player = m_Player.player();
    const ios::AVPlayerItem* firstItem = player->currentItem().get();
    const std::string second = m_Path + ".second";
    ASSERT_TRUE(WriteRawVideoFile(second, RawVideoDescription{8, 2, 5, 5, 0}));
    ASSERT_TRUE(LoadAndWait(second));
    EXPECT_EQ(m_Player.player(), player);
    EXPECT_EQ(ios::AVAudioSession::sharedInstance().activations(), activations + 1);
    EXPECT_NE(player->currentItem().get(), firstItem);
    EXPECT_EQ(m_Player.videoSize().width, 8.0);
    ASSERT_TRUE(m_Player.playToTexture());
    EXPECT_NE(m_Player.curFrameTexture(), 0);
    EXPECT_TRUE(m_Player.setAudioVolume(0.5f));
    EXPECT_TRUE(player->currentItem()->audioMix().empty());
    std::filesystem::remove(second);
}
