#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Orvex/VideoPlayer.h"
#include "Platform/iOS/Foundation/NotificationCenter.h"
#include "Platform/iOS/MediaPlayer/MediaPlayer.h"
#include "Platform/iOS/UIKit/Screen.h"

// Full-screen movies over the paused game: the classic movie player
// controller, or where AVKit is present a player view controller fed by a
// VideoPlayer. A movie ends at its end, on an error, when left by the user,
// on a touch (when asked for) or when the application resigns active
// (FinishFullScreenMovie); the game view comes back and the player resumes.
// Main thread only.

// Where movies are shown: the application controller's window, root view and
// root view controller unless a test set others.
struct MovieHost
{
    ios::ScreenWindow* window = nullptr;
    ios::UIView* rootView = nullptr;
    ios::UIViewController* rootController = nullptr;
};
void SetMovieHost(const MovieHost* host);
MovieHost GetMovieHost();

// A clear view over the movie that runs its block when a touch ends.
class CancelOnTouchView : public ios::UIView
{
public:
    explicit CancelOnTouchView(std::function<void()> onTouch);
    void TouchesBegan(const ios::UITouchRef*, int, const ios::UIEvent&) override {}
    void TouchesMoved(const ios::UITouchRef*, int, const ios::UIEvent&) override {}
    void TouchesEnded(const ios::UITouchRef*, int, const ios::UIEvent&) override;
    void TouchesCancelled(const ios::UITouchRef*, int, const ios::UIEvent&) override {}
    // The view and each subview take the root view's bounds.
    void onOrvexUpdateViewLayout();
    void addSubview(ios::UIView* view) { m_Subviews.push_back(view); }
    const std::vector<ios::UIView*>& subviews() const { return m_Subviews; }

private:
    std::function<void()> m_OnTouch;
    std::vector<ios::UIView*> m_Subviews;
};

class MPVideoPlayback
{
public:
    // Pauses the player and starts the movie on the next turn of the main run loop.
    MPVideoPlayback(const std::string& url, const ios::UIColor& bgColor, long controlMode, long scalingMode,
                    bool cancelOnTouch);
    ~MPVideoPlayback();
    MPVideoPlayback(const MPVideoPlayback&) = delete;
    MPVideoPlayback& operator=(const MPVideoPlayback&) = delete;

    void finish();
    ios::MPMoviePlayerController* moviePlayer() const { return m_MoviePlayer.get(); }
    CancelOnTouchView* cancelOnTouchView() const { return m_CancelOnTouchView.get(); }

private:
    void actuallyStartTheMovie(const std::string& url);
    static void MoviePlayBackDidFinish(void* self, const ios::Notification& notification);
    static void AudioRouteChanged(void* self, const ios::Notification& notification);

    std::unique_ptr<ios::MPMoviePlayerController> m_MoviePlayer;
    std::unique_ptr<CancelOnTouchView> m_CancelOnTouchView;
    ios::UIColor m_BgColor;
    long m_ControlMode;
    long m_ScalingMode;
    bool m_CancelOnTouch;
    bool m_Finished = false;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

class AVKitVideoPlayback : public VideoPlayerDelegate
{
public:
    AVKitVideoPlayback(const std::string& url, const ios::UIColor& bgColor, bool showControls,
                       const std::string& videoGravity, bool cancelOnTouch);
    ~AVKitVideoPlayback() override;
    AVKitVideoPlayback(const AVKitVideoPlayback&) = delete;
    AVKitVideoPlayback& operator=(const AVKitVideoPlayback&) = delete;

    // Loads AVKit once and looks its player view controller up.
    static void InitClass();
    static bool IsSupported();
    // Forgets the lookup, so that the next InitClass looks again (tests).
    static void ResetClass();

    void finish();
    void onPlayerReady() override;
    void onPlayerDidFinishPlayingVideo() override;
    void onPlayerError(const ios::NSError* error) override;
    ios::AVPlayerViewController* videoViewController() const { return m_VideoViewController.get(); }
    VideoPlayer* videoPlayer() const { return m_VideoPlayer.get(); }
    CancelOnTouchView* cancelOnTouchView() const { return m_CancelOnTouchView.get(); }

private:
    void actuallyStartTheMovie(const std::string& url);

    std::unique_ptr<ios::AVPlayerViewController> m_VideoViewController;
    std::unique_ptr<VideoPlayer> m_VideoPlayer;
    std::unique_ptr<CancelOnTouchView> m_CancelOnTouchView;
    ios::UIColor m_BgColor;
    std::string m_VideoGravity;
    bool m_ShowControls;
    bool m_CancelOnTouch;
    bool m_Finished = false;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

// Ends the current AVKit movie, then the current classic one.
void FinishFullScreenMovie();
MPVideoPlayback* GetCurrentMPVideoPlayback();
AVKitVideoPlayback* GetCurrentAVKitVideoPlayback();

// Starts a full-screen movie for the scripts: AVKit where it is present,
// else the classic player. `path` is an address ("scheme://...") or a file
// path, relative ones inside the bundle's "Data/Raw" folder. Control modes:
// 0 full controls, 1 minimal, 2 cancel on touch, 3 hidden; scaling modes: 0
// none, 1 aspect fit, 2 aspect fill, 3 fill. A movie already playing ends first.
void PlayFullScreenMovie(const char* path, const ios::UIColor& bgColor, int controlMode, int scalingMode);
