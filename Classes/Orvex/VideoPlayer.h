#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Classes/Orvex/CMVideoSampling.h"
#include "Platform/iOS/AVFoundation/AVFoundation.h"
#include "Platform/iOS/Foundation/NotificationCenter.h"

// Plays one video through the platform's media player, into a view or into
// a texture: the texture path decodes the file a second time with an asset
// reader and turns the frame at the player's time into a GPU texture. Only
// local files play to a texture. Main thread only.
class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void onPlayerReady() = 0;
    virtual void onPlayerDidFinishPlayingVideo() = 0;
    // The error, or null for an error given as a text.
    virtual void onPlayerError(const ios::NSError* error) = 0;
};

// A view whose layer is a player layer.
class VideoPlayerView : public ios::AVPlayerLayerView
{
public:
    VideoPlayerView(double width, double height) : ios::AVPlayerLayerView(width, height) {}
    ~VideoPlayerView() override { setPlayer(nullptr); }
};

class VideoPlayer
{
public:
    VideoPlayer() = default;
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // Whether the address is a file.
    static bool CanPlayToTexture(const std::string& url);

    VideoPlayerDelegate* delegate() const { return m_Delegate; }
    void setDelegate(VideoPlayerDelegate* delegate) { m_Delegate = delegate; }

    // Starts loading; the player becomes ready later (onPlayerReady).
    bool loadVideo(const std::string& url);
    bool playToView(VideoPlayerView* view);
    bool playToTexture();
    bool playVideoPlayer();
    bool isPlaying() const;
    void pause();
    void resume();
    void rewind();
    // Whole seconds: the target has a timescale of 1.
    void seekTo(float seconds);
    void seekToTimestamp(const ios::CMTime& time);
    // Once per rendered frame: the texture of the frame at the player's
    // time, 0 when there is none.
    intptr_t curFrameTexture();
    bool setAudioVolume(float volume);
    void unloadPlayer();

    bool readyToPlay() const { return _playerReady; }
    ios::CGSize videoSize() const { return _videoSize; }
    ios::CMTime duration() const { return m_Duration; }
    float durationSeconds() const;
    ios::AVPlayer* player() const { return m_Player.get(); }

private:
    void prepareAsset(const std::shared_ptr<ios::AVURLAsset>& asset);
    void itemStatusChanged();
    void currentItemChanged(ios::AVPlayerItem* item);
    void becomeReady();
    void reportError(const char* category, const ios::NSError& error);
    void reportErrorWithString(const char* category, const char* text);
    bool playWithPrepare(const std::function<bool()>& prepare);
    bool prepareReader();
    void releaseFrameAndTexture();
    static void PlayerItemDidReachEnd(void* self, const ios::Notification& notification);
    static void AudioRouteChanged(void* self, const ios::Notification& notification);

    VideoPlayerDelegate* m_Delegate = nullptr;
    std::shared_ptr<ios::AVPlayerItem> _playerItem;
    std::unique_ptr<ios::AVPlayer> m_Player;
    std::unique_ptr<ios::AVAssetReader> m_Reader;
    std::unique_ptr<ios::AVAssetReaderTrackOutput> _videoOut;
    ios::CMSampleBuffer* _cmSampleBuffer = nullptr;
    CMVideoSampling _videoSampling;
    bool m_SamplingInitialized = false;
    ios::CMTime m_Duration;
    ios::CMTime _curTime;
    ios::CMTime _curFrameTimestamp;
    ios::CMTime _lastFrameTimestamp;
    ios::CGSize _videoSize;
    bool _playerReady = false;
    bool _assetReady = false;
    bool _itemReady = false;
    // Observer identities for the notifications observed one by one.
    struct ObserverTag
    {
        VideoPlayer* owner;
    };
    ObserverTag m_EndObserver{this};
    ObserverTag m_RouteObserver{this};
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

// Set by any player's route-change handler; the texture path clears it once
// it has set a player stopped by the change back to rate 1.
bool GetVideoAudioRouteChanged();
void SetVideoAudioRouteChanged(bool changed);
