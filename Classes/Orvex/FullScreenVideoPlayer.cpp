#include "Classes/Orvex/FullScreenVideoPlayer.h"

#include "Classes/OrvexAppController.h"
#include "Classes/UI/OrvexViewController.h"
#include "Platform/iOS/AVFoundation/AVFoundation.h"
#include "Platform/iOS/Foundation/MainQueue.h"
#include "Platform/iOS/Foundation/NotificationCenter.h"
#include "Platform/iOS/Foundation/RunLoopClock.h"
#include "Runtime/iOS/Shell/CoreEntries.h"

namespace
{
constexpr const char* kAVKitBundle = "/System/Library/Frameworks/AVKit.framework";

bool s_HostSet = false;
MovieHost s_Host;
std::unique_ptr<MPVideoPlayback> s_Classic;
std::unique_ptr<AVKitVideoPlayback> s_AVKit;
bool s_ClassInitialized = false;
bool s_ClassFound = false;

// A playback ends inside its own call: it is dropped on the next turn of the
// main run loop.
template <class Playback> void DropLater(std::unique_ptr<Playback>& current, Playback* playback)
{
    if (current.get() != playback)
        return;
    std::shared_ptr<Playback> dropped(current.release());
    ios::DispatchAsyncMain([dropped] {});
}

void AddToRootView(ios::UIView* view)
{
    const MovieHost host = GetMovieHost();
    if (host.window != nullptr && view != nullptr)
        host.window->AddSubview(view);
}

void RemoveFromSuperview(ios::UIView* view)
{
    const MovieHost host = GetMovieHost();
    if (host.window != nullptr && view != nullptr)
        host.window->RemoveSubview(view);
}

void ResumePlayer()
{
    if (EntryIsPaused())
        EntrySetPaused(0);
}
} // namespace

void SetMovieHost(const MovieHost* host)
{
    s_HostSet = host != nullptr;
    s_Host = host != nullptr ? *host : MovieHost{};
}

MovieHost GetMovieHost()
{
    if (s_HostSet)
        return s_Host;
    MovieHost host;
    if (OrvexAppController* controller = GetAppController())
    {
        host.window = controller->window();
        host.rootView = controller->rootView();
        host.rootController = controller->rootViewController();
    }
    return host;
}

CancelOnTouchView::CancelOnTouchView(std::function<void()> onTouch)
    : ios::UIView(0, 0), m_OnTouch(std::move(onTouch))
{
    onOrvexUpdateViewLayout();
}

void CancelOnTouchView::TouchesEnded(const ios::UITouchRef*, int, const ios::UIEvent&)
{
    if (m_OnTouch)
        m_OnTouch();
}

void CancelOnTouchView::onOrvexUpdateViewLayout()
{
    const ios::UIView* root = GetMovieHost().rootView;
    if (root == nullptr)
        return;
    SetBounds(root->BoundsWidth(), root->BoundsHeight());
    for (ios::UIView* view : m_Subviews)
        view->SetBounds(root->BoundsWidth(), root->BoundsHeight());
}

MPVideoPlayback::MPVideoPlayback(const std::string& url, const ios::UIColor& bgColor, long controlMode,
                                 long scalingMode, bool cancelOnTouch)
    : m_BgColor(bgColor), m_ControlMode(controlMode), m_ScalingMode(scalingMode),
      m_CancelOnTouch(cancelOnTouch)
{
    EntrySetPaused(1);
    std::shared_ptr<bool> alive = m_Alive;
    ios::ScheduleMainTimer(0.0,
                           [this, alive, url]
                           {
                               if (*alive)
                                   actuallyStartTheMovie(url);
                           });
}

MPVideoPlayback::~MPVideoPlayback()
{
    finish();
    *m_Alive = false;
}

void MPVideoPlayback::actuallyStartTheMovie(const std::string& url)
{
    if (m_Finished)
        return;
    m_MoviePlayer = ios::MPMoviePlayerController::Make(url);
    if (m_MoviePlayer == nullptr)
        return;
    m_MoviePlayer->setBackgroundColor(m_BgColor);
    m_MoviePlayer->prepareToPlay();
    m_MoviePlayer->setControlStyle(m_ControlMode);
    m_MoviePlayer->setScalingMode(m_ScalingMode);
    ios::AddObserver(this, ios::kMPMoviePlayerPlaybackDidFinishNotification, &MoviePlayBackDidFinish);
    ios::AddObserver(this, ios::kMPMoviePlayerDidExitFullscreenNotification, &MoviePlayBackDidFinish);
    ios::AddObserver(this, ios::kAVAudioSessionRouteChangeNotification, &AudioRouteChanged);

    ios::UIView& view = m_MoviePlayer->view();
    if (const ios::UIView* root = GetMovieHost().rootView)
        view.SetBounds(root->BoundsWidth(), root->BoundsHeight());
    if (m_CancelOnTouch)
    {
        m_CancelOnTouchView = std::make_unique<CancelOnTouchView>(
            []
            {
                if (MPVideoPlayback* current = GetCurrentMPVideoPlayback())
                    current->finish();
            });
        m_CancelOnTouchView->addSubview(&view);
        AddToRootView(m_CancelOnTouchView.get());
    }
    else
        AddToRootView(&view);
}

void MPVideoPlayback::MoviePlayBackDidFinish(void* self, const ios::Notification& notification)
{
    auto* playback = static_cast<MPVideoPlayback*>(self);
    if (notification.object == playback->m_MoviePlayer.get())
        playback->finish();
}

void MPVideoPlayback::AudioRouteChanged(void* self, const ios::Notification&)
{
    // The platform paused the movie: it plays on.
    auto* playback = static_cast<MPVideoPlayback*>(self);
    if (playback->m_MoviePlayer != nullptr)
        playback->m_MoviePlayer->play();
}

void MPVideoPlayback::finish()
{
    if (m_Finished)
        return;
    m_Finished = true;
    if (m_MoviePlayer != nullptr)
    {
        ios::RemoveObserver(this);
        RemoveFromSuperview(&m_MoviePlayer->view());
        RemoveFromSuperview(m_CancelOnTouchView.get());
        m_CancelOnTouchView.reset();
        m_MoviePlayer->pause();
        m_MoviePlayer->stop();
        m_MoviePlayer.reset();
    }
    DropLater(s_Classic, this);
    ResumePlayer();
}

AVKitVideoPlayback::AVKitVideoPlayback(const std::string& url, const ios::UIColor& bgColor, bool showControls,
                                       const std::string& videoGravity, bool cancelOnTouch)
    : m_BgColor(bgColor), m_VideoGravity(videoGravity), m_ShowControls(showControls),
      m_CancelOnTouch(cancelOnTouch)
{
    EntrySetPaused(1);
    std::shared_ptr<bool> alive = m_Alive;
    ios::ScheduleMainTimer(0.0,
                           [this, alive, url]
                           {
                               if (*alive)
                                   actuallyStartTheMovie(url);
                           });
}

AVKitVideoPlayback::~AVKitVideoPlayback()
{
    finish();
    *m_Alive = false;
}

void AVKitVideoPlayback::InitClass()
{
    if (s_ClassInitialized)
        return;
    s_ClassInitialized = true;
    const bool loaded = ios::LoadFrameworkBundle(kAVKitBundle);
    s_ClassFound = loaded && ios::ClassExists("AVPlayerViewController");
    if (loaded && !s_ClassFound)
        ios::UnloadFrameworkBundle(kAVKitBundle);
}

void AVKitVideoPlayback::ResetClass()
{
    if (s_ClassFound)
        ios::UnloadFrameworkBundle(kAVKitBundle);
    s_ClassInitialized = false;
    s_ClassFound = false;
}

bool AVKitVideoPlayback::IsSupported()
{
    InitClass();
    return s_ClassFound;
}

void AVKitVideoPlayback::actuallyStartTheMovie(const std::string& url)
{
    if (m_Finished)
        return;
    InitClass();
    m_VideoViewController = std::make_unique<ios::AVPlayerViewController>();
    m_VideoViewController->setShowsPlaybackControls(m_ShowControls);
    m_VideoViewController->setVideoGravity(m_VideoGravity);
    m_VideoViewController->setBackgroundColor(m_BgColor);
    if (m_CancelOnTouch)
    {
        m_CancelOnTouchView = std::make_unique<CancelOnTouchView>(
            []
            {
                if (AVKitVideoPlayback* current = GetCurrentAVKitVideoPlayback())
                    current->finish();
            });
        AddToRootView(m_CancelOnTouchView.get());
    }
    m_VideoPlayer = std::make_unique<VideoPlayer>();
    m_VideoPlayer->setDelegate(this);
    m_VideoPlayer->loadVideo(url);
}

void AVKitVideoPlayback::onPlayerReady()
{
    m_VideoViewController->setPlayer(m_VideoPlayer->player());
    m_VideoPlayer->playVideoPlayer();
    const MovieHost host = GetMovieHost();
    if (host.window != nullptr)
        host.window->SetRootViewController(m_VideoViewController.get());
}

void AVKitVideoPlayback::onPlayerDidFinishPlayingVideo()
{
    finish();
}

void AVKitVideoPlayback::onPlayerError(const ios::NSError*)
{
    finish();
}

void AVKitVideoPlayback::finish()
{
    if (m_Finished)
        return;
    m_Finished = true;
    const MovieHost host = GetMovieHost();
    if (host.window != nullptr && m_VideoViewController != nullptr &&
        host.window->rootViewController() == m_VideoViewController.get())
        host.window->SetRootViewController(host.rootController);
    RemoveFromSuperview(m_CancelOnTouchView.get());
    if (m_VideoPlayer != nullptr)
    {
        m_VideoPlayer->unloadPlayer();
        m_VideoPlayer->setDelegate(nullptr);
    }
    m_CancelOnTouchView.reset();
    // The player may be inside its own callback: it goes with this playback.
    std::shared_ptr<VideoPlayer> player(m_VideoPlayer.release());
    ios::DispatchAsyncMain([player] {});
    m_VideoViewController.reset();
    DropLater(s_AVKit, this);
    ResumePlayer();
}

void FinishFullScreenMovie()
{
    if (AVKitVideoPlayback* avkit = GetCurrentAVKitVideoPlayback())
        avkit->finish();
    if (MPVideoPlayback* classic = GetCurrentMPVideoPlayback())
        classic->finish();
}

MPVideoPlayback* GetCurrentMPVideoPlayback()
{
    return s_Classic.get();
}
AVKitVideoPlayback* GetCurrentAVKitVideoPlayback()
{
    return s_AVKit.get();
}

void PlayFullScreenMovie(const char* path, const ios::UIColor& bgColor, int controlMode, int scalingMode)
{
    FinishFullScreenMovie();
    std::string url = path != nullptr ? path : "";
    if (!url.empty() && url.find("://") == std::string::npos && url[0] != '/')
    {
        const char* bundle = GetAppBundlePath();
        url = std::string(bundle != nullptr ? bundle : "") + "/Data/Raw/" + url;
    }
    const bool cancelOnTouch = controlMode == 2;
    if (AVKitVideoPlayback::IsSupported())
    {
        static const char* const kGravity[] = {
            "AVLayerVideoGravityResizeAspect", "AVLayerVideoGravityResizeAspect",
            "AVLayerVideoGravityResizeAspectFill", "AVLayerVideoGravityResize"};
        const int scaling = scalingMode >= 0 && scalingMode <= 3 ? scalingMode : 1;
        s_AVKit = std::make_unique<AVKitVideoPlayback>(url, bgColor, controlMode == 0 || controlMode == 1,
                                                       kGravity[scaling], cancelOnTouch);
        return;
    }
    // The classic control styles: 2 full screen, 1 embedded, 0 none.
    const long style = controlMode == 0 ? 2 : controlMode == 1 ? 1 : 0;
    const long scaling = scalingMode >= 0 && scalingMode <= 3 ? scalingMode : 1;
    s_Classic = std::make_unique<MPVideoPlayback>(url, bgColor, style, scaling, cancelOnTouch);
}
