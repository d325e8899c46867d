/*
 * Models movie playback as a state value per player and reports endings through notifications.
 * Make enters each player in a shared list and the destructor takes it out; one route-change
 * observer serves the whole list and is registered while the list has entries. Separately, two
 * flags track whether AVKit is present and loaded, and ClassExists answers from both, so
 * LoadFrameworkBundle has to succeed first.
 */
#include "Platform/iOS/MediaPlayer/MediaPlayer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Platform/iOS/Foundation/NotificationCenter.h"

namespace ios
{
const char* const kMPMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
const char* const kMPMoviePlayerDidExitFullscreenNotification = "MPMoviePlayerDidExitFullscreenNotification";

namespace
{
constexpr const char* kAVKitPath = "/System/Library/Frameworks/AVKit.framework";
bool s_AVKitPresent = true;
bool s_AVKitLoaded = false;
int s_LiveMoviePlayers = 0;

std::vector<MPMoviePlayerController*>& MoviePlayers()
{
    static std::vector<MPMoviePlayerController*> s_Players;
    return s_Players;
}

// The platform pauses movies when the audio route changes.
void RouteChanged(void*, const Notification&)
{
    // Walks a copy, so a change to the list during the loop cannot invalidate the iterators.
    for (MPMoviePlayerController* player : std::vector<MPMoviePlayerController*>(MoviePlayers()))
        if (player->playbackState() == MPMoviePlaybackStatePlaying)
            player->pause();
}

// Only the address matters: it is the key that pairs AddObserver with RemoveObserver.
int s_RouteObserver;
} // namespace

std::unique_ptr<MPMoviePlayerController> MPMoviePlayerController::Make(const std::string& url)
{
    if (url.empty())
        return nullptr;
    std::unique_ptr<MPMoviePlayerController> player(new MPMoviePlayerController());
    player->m_URL = url;
    // Must run before the push_back: the first player finds the list empty and registers the
    // observer, a second finds one entry and skips it.
    if (MoviePlayers().empty())
        AddObserver(&s_RouteObserver, "AVAudioSessionRouteChangeNotification", &RouteChanged);
    MoviePlayers().push_back(player.get());
    ++s_LiveMoviePlayers;
    // A prepared player starts by itself, as the platform's does.
    player->m_State = MPMoviePlaybackStatePlaying;
    return player;
}

MPMoviePlayerController::~MPMoviePlayerController()
{
    --s_LiveMoviePlayers;
    MoviePlayers().erase(std::remove(MoviePlayers().begin(), MoviePlayers().end(), this),
                         MoviePlayers().end());
    if (MoviePlayers().empty())
        RemoveObserver(&s_RouteObserver);
}

void MPMoviePlayerController::play()
{
    m_State = MPMoviePlaybackStatePlaying;
}
void MPMoviePlayerController::pause()
{
    // A stopped movie stays stopped instead of becoming paused.
    if (m_State == MPMoviePlaybackStatePlaying)
        m_State = MPMoviePlaybackStatePaused;
}
void MPMoviePlayerController::stop()
{
    m_State = MPMoviePlaybackStateStopped;
}

void MPMoviePlayerController::FinishPlayback()
{
    // Set before the post, so an observer that reads playbackState() finds Stopped.
    m_State = MPMoviePlaybackStateStopped;
    PostNotification(Notification{kMPMoviePlayerPlaybackDidFinishNotification, this, {}});
}

void MPMoviePlayerController::ExitFullscreen()
{
    PostNotification(Notification{kMPMoviePlayerDidExitFullscreenNotification, this, {}});
}

int MPMoviePlayerController::LiveCount()
{
    return s_LiveMoviePlayers;
}

bool LoadFrameworkBundle(const char* path)
{
    if (path == nullptr || std::strcmp(path, kAVKitPath) != 0 || !s_AVKitPresent)
        return false;
    s_AVKitLoaded = true;
    return true;
}

void UnloadFrameworkBundle(const char* path)
{
    if (path != nullptr && std::strcmp(path, kAVKitPath) == 0)
        s_AVKitLoaded = false;
}

bool ClassExists(const char* name)
{
    return name != nullptr && std::strcmp(name, "AVPlayerViewController") == 0 && s_AVKitLoaded &&
           s_AVKitPresent;
}

void SetAVKitPresent(bool present)
{
    s_AVKitPresent = present;
    // Clearing the loaded flag means that AVKit, once restored, must be loaded again before
    // ClassExists finds its class.
    if (!present)
        s_AVKitLoaded = false;
}
} // namespace ios
