#pragma once

#include <memory>
#include <string>

#include "Platform/iOS/UIKit/Touch.h"
#include "Platform/iOS/UIKit/ViewController.h"
#include "Platform/iOS/UIKit/WebView.h"

namespace ios
{
class AVPlayer;

// The classic movie player controller and the AVKit player view controller.
// Nothing is decoded: a movie "plays" until a test ends it
// (FinishPlayback, ExitFullscreen) or a route change pauses it. AVKit is
// present unless a test removes it. Main thread only.
extern const char* const kMPMoviePlayerPlaybackDidFinishNotification;
extern const char* const kMPMoviePlayerDidExitFullscreenNotification;

enum MPMoviePlaybackState
{
    MPMoviePlaybackStateStopped = 0,
    MPMoviePlaybackStatePlaying = 1,
    MPMoviePlaybackStatePaused = 2,
};

class MPMoviePlayerController
{
public:
    // Null for an empty address.
    static std::unique_ptr<MPMoviePlayerController> Make(const std::string& url);
    ~MPMoviePlayerController();

    const std::string& contentURL() const { return m_URL; }
    UIColor backgroundColor() const { return m_BackgroundColor; }
    void setBackgroundColor(const UIColor& color) { m_BackgroundColor = color; }
    void prepareToPlay() { m_Prepared = true; }
    bool isPreparedToPlay() const { return m_Prepared; }
    long controlStyle() const { return m_ControlStyle; }
    void setControlStyle(long style) { m_ControlStyle = style; }
    long scalingMode() const { return m_ScalingMode; }
    void setScalingMode(long mode) { m_ScalingMode = mode; }
    // The player's view, as the view hierarchy of this stand-in knows views.
    UIView& view() { return m_View; }
    void play();
    void pause();
    void stop();
    MPMoviePlaybackState playbackState() const { return m_State; }

    // The movie ends (posts the did-finish notification with this player).
    void FinishPlayback();
    void ExitFullscreen();
    static int LiveCount();

private:
    MPMoviePlayerController() : m_View(0, 0) {}
    std::string m_URL;
    UIColor m_BackgroundColor = UIColor::Clear();
    UIView m_View;
    long m_ControlStyle = 0;
    long m_ScalingMode = 0;
    bool m_Prepared = false;
    MPMoviePlaybackState m_State = MPMoviePlaybackStateStopped;
};

// Loads a framework bundle by path: true when the framework exists here.
// "/System/Library/Frameworks/AVKit.framework" exists unless removed.
bool LoadFrameworkBundle(const char* path);
void UnloadFrameworkBundle(const char* path);
// Whether the named class exists in the loaded frameworks ("AVPlayerViewController").
bool ClassExists(const char* name);
void SetAVKitPresent(bool present);

class AVPlayerViewController : public UIViewController
{
public:
    AVPlayerViewController() : m_View(0, 0) { setView(&m_View); }
    AVPlayer* player() const { return m_Player; }
    void setPlayer(AVPlayer* player) { m_Player = player; }
    bool showsPlaybackControls() const { return m_ShowsControls; }
    void setShowsPlaybackControls(bool shows) { m_ShowsControls = shows; }
    const std::string& videoGravity() const { return m_Gravity; }
    void setVideoGravity(const std::string& gravity) { m_Gravity = gravity; }
    UIColor backgroundColor() const { return m_BackgroundColor; }
    void setBackgroundColor(const UIColor& color) { m_BackgroundColor = color; }

private:
    UIView m_View;
    AVPlayer* m_Player = nullptr;
    bool m_ShowsControls = true;
    std::string m_Gravity = "AVLayerVideoGravityResizeAspect";
    UIColor m_BackgroundColor = UIColor::Clear();
};
} // namespace ios
