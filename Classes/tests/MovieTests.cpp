/*
 * Plays full-screen movies through the classic movie player and through AVKit, and checks what
 * each does to the window, the root controller and the player's pause state. Whether AVKit is
 * present picks the path, and the tests that take it away call ResetClass before asking again.
 * Starting a movie pauses the player at once, but the objects that show it may come on a later
 * turn of the main loop, so tests call Pump before looking at them. The movie host, clock, timers
 * and pause state are shared by the whole process, so the fixture sets them up and puts them back.
 */
#include "Classes/Orvex/FullScreenVideoPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

#include "Classes/UI/OrvexViewController.h"
#include "Platform/iOS/Foundation/MainQueue.h"
#include "Platform/iOS/Foundation/RunLoopClock.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/iOS/Shell/CoreEntries.h"
#include "Classes/tests/PlayerPauseSupport.h"
#include "Testing/ConsoleCapture.h"
#include "Testing/RawVideoWriter.h"

namespace
{
// A window with the game's root view and controller, on the virtual clock.
class MovieTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ios::UseVirtualClock(true);
        SetPlayerPauseState(0);
        m_Controller.setView(&m_RootView);
        m_Window.SetRootViewController(&m_Controller);
        MovieHost host{&m_Window, &m_RootView, &m_Controller};
        SetMovieHost(&host);
        // The process id keeps test processes running side by side from sharing a file. Tests
        // within one process reuse the name, each writing the file anew and removing it.
        m_Path =
            (std::filesystem::temp_directory_path() / ("orvex-movie-" + std::to_string(::getpid()) + ".orvv"))
                .string();
        // A fatal failure here makes googletest skip the test body, but TearDown still runs.
        ASSERT_TRUE(WriteRawVideoFile(m_Path, RawVideoDescription{}));
    }
    void TearDown() override
    {
        // Ends a movie that a failed test may have left playing, and does nothing if there is
        // none. Pump follows while the window, controller and host are still in place for any
        // queued work.
        FinishFullScreenMovie();
        Pump();
        ios::CancelMainTimers();
        // AVKit comes back before the class is reset, so the next test starts on the AVKit path
        // unless it chooses otherwise.
        ios::SetAVKitPresent(true);
        AVKitVideoPlayback::ResetClass();
        SetMovieHost(nullptr);
        SetPlayerPauseState(0);
        ios::UseVirtualClock(false);
        std::filesystem::remove(m_Path);
    }
    static void Pump()
    {
        // A timer can queue a block and a block can start another, so one pass may not be enough.
        // Neither call waits, and a chain needing more than eight rounds would be left unfinished.
        for (int i = 0; i < 8; ++i)
        {
            ios::RunDueMainTimers();
            ios::RunMainLoopOnce(0.0);
        }
    }
    // Finds direct subviews of the window only, not nested ones. It compares addresses without
    // reading the view, so a view that has already been taken down can be asked about.
    bool InWindow(const ios::UIView* view) const
    {
        const auto& views = m_Window.subviews();
        return std::find(views.begin(), views.end(), view) != views.end();
    }
    // The same touch object goes through all its phases, as in UIKit, so the phase is changed in
    // place before the event is sent.
    static void Touch(ios::UIView& view, ios::UITouchPhase phase, const ios::UITouchRef& touch)
    {
        touch->phase = phase;
        ios::SendTouchEvent(view, {touch}, ios::UIEvent{{touch}});
    }

    ScopedPlayerBuildSettings m_BuildSettings;
    // TearDown runs before these members are destroyed, so the host that refers to them is cleared
    // while they still exist.
    ios::ScreenWindow m_Window{320, 480};
    ios::UIView m_RootView{320, 480};
    OrvexViewControllerBase m_Controller;
    std::string m_Path;
};
} // namespace

TEST_F(MovieTest, ClassicMovieWithCancelOnTouchEndsOnTouchUpNotDown)
{
    ios::SetAVKitPresent(false);
    AVKitVideoPlayback::ResetClass();
    EXPECT_FALSE(AVKitVideoPlayback::IsSupported());
    // Control mode 2 gives control style 0 and the cancel-on-touch view; the last argument, 1,
    // arrives as the scaling mode.
    PlayFullScreenMovie(m_Path.c_str(), ios::UIColor::White(), 2, 1);
    EXPECT_TRUE(EntryIsPaused());
    MPVideoPlayback* playback = GetCurrentMPVideoPlayback();
    ASSERT_NE(playback, nullptr);
    // The playback object exists at once, but its movie player is made only when the main loop
    // runs.
    EXPECT_EQ(playback->moviePlayer(), nullptr);
    Pump();
    ASSERT_NE(playback->moviePlayer(), nullptr);
    EXPECT_EQ(playback->moviePlayer()->backgroundColor(), ios::UIColor::White());
    EXPECT_EQ(playback->moviePlayer()->controlStyle(), 0);
    EXPECT_EQ(playback->moviePlayer()->scalingMode(), 1);
    CancelOnTouchView* cancel = playback->cancelOnTouchView();
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(InWindow(cancel));
    EXPECT_EQ(cancel->BoundsWidth(), 320.0);
    ASSERT_EQ(cancel->subviews().size(), 1u);

    ios::UITouchRef touch = ios::MakeTouch(cancel, 10, 10, 0.0);
    Touch(*cancel, ios::UITouchPhaseBegan, touch);
    EXPECT_NE(playback->moviePlayer(), nullptr);
    EXPECT_TRUE(EntryIsPaused());
    Touch(*cancel, ios::UITouchPhaseEnded, touch);
    EXPECT_EQ(playback->moviePlayer(), nullptr);
    EXPECT_FALSE(InWindow(cancel));
    EXPECT_FALSE(EntryIsPaused());
    EXPECT_EQ(GetCurrentMPVideoPlayback(), nullptr);
    Pump();
    // Counted after Pump, so that a controller held until then by queued work does not fail the
    // check.
    EXPECT_EQ(ios::MPMoviePlayerController::LiveCount(), 0);
}

TEST_F(MovieTest, ClassicMoviePlaysOnAfterARouteChangeAndEndsAtItsEnd)
{
    ios::SetAVKitPresent(false);
    AVKitVideoPlayback::ResetClass();
    // Control mode 0 gives control style 2 and no cancel view, so the movie's own view sits
    // directly in the window.
    PlayFullScreenMovie(m_Path.c_str(), ios::UIColor::Clear(), 0, 2);
    Pump();
    MPVideoPlayback* playback = GetCurrentMPVideoPlayback();
    ASSERT_NE(playback, nullptr);
    ios::MPMoviePlayerController* movie = playback->moviePlayer();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->controlStyle(), 2);
    EXPECT_EQ(playback->cancelOnTouchView(), nullptr);
    EXPECT_TRUE(InWindow(&movie->view()));
    ios::PostAudioRouteChange();
    EXPECT_EQ(movie->playbackState(), ios::MPMoviePlaybackStatePlaying);
    movie->FinishPlayback();
    // No Pump comes before these checks: the cleanup must be complete when the finish notice
    // returns.
    EXPECT_EQ(GetCurrentMPVideoPlayback(), nullptr);
    EXPECT_FALSE(EntryIsPaused());
    EXPECT_TRUE(m_Window.subviews().empty());
}

TEST_F(MovieTest, FinishWithNothingPlayingDoesNothing)
{
    // Paused by hand, so that a finish call which wrongly resumed the player would show.
    EntrySetPaused(1);
    FinishFullScreenMovie();
    EXPECT_TRUE(EntryIsPaused());
    EXPECT_EQ(m_Window.rootViewController(), &m_Controller);
    // The core's stop entry reaches the same handler.
    SetStopMoviePlaybackHandler(&FinishFullScreenMovie);
    EntryStopMoviePlayback();
    EXPECT_TRUE(EntryIsPaused());
    // TearDown does not clear this handler, so it is cleared here to keep it out of later tests.
    SetStopMoviePlaybackHandler(nullptr);
}

TEST_F(MovieTest, AVKitMovieTakesTheWindowAndGivesTheRootControllerBack)
{
    EXPECT_TRUE(AVKitVideoPlayback::IsSupported());
    // Control mode 1 shows the playback controls, and scaling 2 becomes the aspect-fill gravity.
    PlayFullScreenMovie(m_Path.c_str(), ios::UIColor::White(), 1, 2);
    AVKitVideoPlayback* playback = GetCurrentAVKitVideoPlayback();
    ASSERT_NE(playback, nullptr);
    EXPECT_TRUE(EntryIsPaused());
    Pump();
    ASSERT_NE(playback->videoViewController(), nullptr);
    EXPECT_EQ(m_Window.rootViewController(), playback->videoViewController());
    EXPECT_TRUE(playback->videoViewController()->showsPlaybackControls());
    EXPECT_EQ(playback->videoViewController()->videoGravity(), "AVLayerVideoGravityResizeAspectFill");
    EXPECT_EQ(playback->videoViewController()->player(), playback->videoPlayer()->player());
    EXPECT_TRUE(playback->videoPlayer()->isPlaying());

    // The movie plays to its end.
    ios::WaitUntil(ios::CurrentMediaTime() + 1.5);
    // The wait takes the virtual clock past the clip's end; Pump then runs the timers that have
    // come due and the work they queue.
    Pump();
    EXPECT_EQ(GetCurrentAVKitVideoPlayback(), nullptr);
    EXPECT_EQ(m_Window.rootViewController(), &m_Controller);
    EXPECT_FALSE(EntryIsPaused());
}

TEST_F(MovieTest, AVKitMovieEndsOnAnErrorOrAStopFromTheCore)
{
    ConsoleCapture console;
    // The missing file ends the movie without any finish call, and the window, pause state and
    // current playback must all be restored.
    PlayFullScreenMovie((m_Path + ".missing").c_str(), ios::UIColor::White(), 3, 0);
    Pump();
    EXPECT_EQ(console.text(), "[prepareAsset]Error: Cannot Open\n");
    EXPECT_EQ(GetCurrentAVKitVideoPlayback(), nullptr);
    EXPECT_FALSE(EntryIsPaused());
    EXPECT_EQ(m_Window.rootViewController(), &m_Controller);

    // Starting again after the failure also shows that it left nothing behind to block the next
    // movie. Mode 2 hides the controls and adds the cancel view here too.
    PlayFullScreenMovie(m_Path.c_str(), ios::UIColor::White(), 2, 3);
    Pump();
    AVKitVideoPlayback* playback = GetCurrentAVKitVideoPlayback();
    ASSERT_NE(playback, nullptr);
    EXPECT_FALSE(playback->videoViewController()->showsPlaybackControls());
    EXPECT_TRUE(InWindow(playback->cancelOnTouchView()));
    FinishFullScreenMovie();
    EXPECT_EQ(GetCurrentAVKitVideoPlayback(), nullptr);
    EXPECT_EQ(m_Window.rootViewController(), &m_Controller);
    EXPECT_TRUE(m_Window.subviews().empty());
}
