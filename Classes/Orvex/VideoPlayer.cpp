/*
 * Plays a video into a view or as textures. One AVPlayer provides the playback and the clock; for
 * textures, an AVAssetReader decodes the same asset separately. loadVideo starts an asynchronous
 * load, prepareAsset builds the item and player, and two observers report the item's status and
 * its becoming current. When both have reported, becomeReady tells the delegate, and from then on
 * the play functions can succeed. curFrameTexture pulls decoded frames until they catch up with
 * the player's clock. unloadPlayer releases the player, reader and item and resets the readiness
 * flags.
 */
#include "Classes/Orvex/VideoPlayer.h"

#include "Platform/iOS/Foundation/MainQueue.h"
#include "Platform/iOS/Foundation/NotificationCenter.h"
#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
// Shared by the players: a route notification sets it, and the curFrameTexture call that restarts
// a stopped player clears it.
bool s_AudioRouteChanged = false;
} // namespace

bool GetVideoAudioRouteChanged()
{
    return s_AudioRouteChanged;
}
void SetVideoAudioRouteChanged(bool changed)
{
    s_AudioRouteChanged = changed;
}

// A load may still be in flight. Its callback shares ownership of m_Alive, which therefore
// outlives the player and shows that the captured this must no longer be used.
VideoPlayer::~VideoPlayer()
{
    *m_Alive = false;
    unloadPlayer();
}

bool VideoPlayer::CanPlayToTexture(const std::string& url)
{
    // AVAssetReader does not read remote assets, so texture playback is limited to files;
    // prepareReader makes the same test.
    return ios::IsFileURL(url);
}

// True means only that loading has started. Later failures arrive through the delegate's
// onPlayerError.
bool VideoPlayer::loadVideo(const std::string& url)
{
    std::shared_ptr<ios::AVURLAsset> asset = ios::AVURLAsset::Make(url);
    if (asset == nullptr)
        return false;
    std::shared_ptr<bool> alive = m_Alive;
    asset->loadValuesAsynchronously({"tracks", "playable"},
                                    [this, alive, asset]
                                    {
                                        // Everything is touched on the main thread only.
                                        ios::DispatchAsyncMain(
                                            [this, alive, asset]
                                            {
                                                // The test protects the call only if the player is
                                                // destroyed on this same thread; otherwise it could
                                                // disappear between the two.
                                                if (*alive)
                                                    prepareAsset(asset);
                                            });
                                    });
    return true;
}

void VideoPlayer::prepareAsset(const std::shared_ptr<ios::AVURLAsset>& asset)
{
    // The completion callback also runs when loading failed, so the status of each key has to be
    // checked before its value is used.
    for (const char* key : {"tracks", "playable"})
    {
        ios::NSError error;
        if (asset->statusOfValueForKey(key, &error) == ios::AVKeyValueStatusFailed)
        {
            reportError("prepareAsset", error);
            return;
        }
    }
    if (!asset->playable())
    {
        reportErrorWithString("prepareAsset", "Item cannot be played");
        return;
    }

    // On a repeated load the observers come off the old item before it is released, so that it no
    // longer reports to this player.
    if (_playerItem != nullptr)
    {
        _playerItem->removeStatusObserver(this);
        ios::RemoveObserver(&m_EndObserver);
        _playerItem.reset();
    }
    _playerItem = std::make_shared<ios::AVPlayerItem>(asset);
    _playerItem->addStatusObserver(this, true, [this] { itemStatusChanged(); });
    ios::AddObserver(&m_EndObserver, ios::kAVPlayerItemDidPlayToEndTimeNotification, &PlayerItemDidReachEnd);

    // The player is made once and kept for later loads, which just exchange its item. Its item
    // observer and the route observer are therefore registered once as well.
    if (m_Player == nullptr)
    {
        m_Player = std::make_unique<ios::AVPlayer>(_playerItem);
        m_Player->addCurrentItemObserver(this, true,
                                         [this](ios::AVPlayerItem* item) { currentItemChanged(item); });
        m_Player->setAllowsExternalPlayback(false);
        ios::AVAudioSession::sharedInstance().setActive(true);
        ios::AddObserver(&m_RouteObserver, ios::kAVAudioSessionRouteChangeNotification, &AudioRouteChanged);
    }
    // A newly made player already holds this item and is only rewound; a kept one still has the
    // previous item and needs the replacement.
    if (m_Player->currentItem() != _playerItem)
        m_Player->replaceCurrentItemWithPlayerItem(_playerItem);
    else
        m_Player->seekToTime(ios::CMTimeZero());
}

// One half of the readiness handshake; itemStatusChanged is the other. They may arrive in either
// order: each sets its own flag, and whichever finds the other's flag set calls becomeReady.
void VideoPlayer::currentItemChanged(ios::AVPlayerItem* item)
{
    if (item == nullptr)
        return;
    _itemReady = true;
    if (_assetReady)
        becomeReady();
}

void VideoPlayer::itemStatusChanged()
{
    if (_playerItem == nullptr)
        return;
    switch (_playerItem->status())
    {
    case ios::AVPlayerItemStatusReadyToPlay:
        // A first value from the track; curFrameTexture overwrites it with the size of the frames
        // it samples.
        if (const ios::AVAssetTrack* track = _playerItem->asset()->firstVideoTrack())
            _videoSize = track->naturalSize;
        m_Duration = _playerItem->duration();
        _assetReady = true;
        if (_itemReady)
            becomeReady();
        break;
    case ios::AVPlayerItemStatusFailed:
        reportError("prepareAsset", _playerItem->error());
        break;
    default:
        break;
    }
}

void VideoPlayer::becomeReady()
{
    _playerReady = true;
    if (m_Delegate != nullptr)
        m_Delegate->onPlayerReady();
}

void VideoPlayer::reportError(const char* category, const ios::NSError& error)
{
    PrintConsole("[%s]Error: %s\n", category, error.localizedDescription.c_str());
    if (!error.localizedFailureReason.empty())
        PrintConsole("%s\n", error.localizedFailureReason.c_str());
    // The pointer refers to the caller's error and holds only during the call.
    // reportErrorWithString passes null, so a delegate must handle both.
    if (m_Delegate != nullptr)
        m_Delegate->onPlayerError(&error);
}

void VideoPlayer::reportErrorWithString(const char* category, const char* text)
{
    PrintConsole("[%s]Error: %s\n", category, text);
    if (m_Delegate != nullptr)
        m_Delegate->onPlayerError(nullptr);
}

bool VideoPlayer::playWithPrepare(const std::function<bool()>& prepare)
{
    if (!_playerReady)
        return false;
    // An empty function means there is nothing to prepare. Otherwise it runs before play() and can
    // prevent playback by returning false.
    if (prepare && !prepare())
        return false;
    // Timestamps of an earlier run must not decide which frames curFrameTexture takes in this one.
    _lastFrameTimestamp = ios::CMTime{};
    _curFrameTimestamp = ios::CMTime{};
    m_Player->play();
    return true;
}

bool VideoPlayer::playToView(VideoPlayerView* view)
{
    return playWithPrepare(
        [this, view]
        {
            // The view gets a borrowed pointer, as m_Player keeps ownership. Playback starts even
            // without a view.
            if (view != nullptr)
                view->setPlayer(m_Player.get());
            return true;
        });
}

bool VideoPlayer::playToTexture()
{
    return playWithPrepare([this] { return prepareReader(); });
}

bool VideoPlayer::playVideoPlayer()
{
    return playWithPrepare(nullptr);
}

// The sample buffer comes from a copy call, so this class owns it and must release it once.
// Clearing the pointer and the flag makes repeated calls harmless.
void VideoPlayer::releaseFrameAndTexture()
{
    if (_cmSampleBuffer != nullptr)
    {
        ios::CVRelease(_cmSampleBuffer);
        _cmSampleBuffer = nullptr;
    }
    if (m_SamplingInitialized)
    {
        CMVideoSampling_Uninitialize(&_videoSampling);
        m_SamplingInitialized = false;
    }
}

bool VideoPlayer::prepareReader()
{
    if (!_playerReady)
        return false;
    // An asset reader runs through its range once and cannot be restarted, so each texture
    // playback builds a new reader and output.
    _videoOut.reset();
    m_Reader.reset();
    const std::shared_ptr<ios::AVURLAsset>& asset = _playerItem->asset();
    if (!ios::IsFileURL(asset->url()))
    {
        reportErrorWithString("prepareReader", "non-file url. no video to texture.");
        return false;
    }
    ios::NSError error;
    m_Reader = ios::AVAssetReader::Make(asset, &error);
    if (m_Reader == nullptr)
    {
        reportError("prepareReader", error);
        return false;
    }
    // The range must be set before startReading. m_Duration comes from itemStatusChanged, one
    // reason why the player has to be ready first.
    m_Reader->setTimeRange(ios::CMTimeZero(), m_Duration);
    const ios::AVAssetTrack* track = asset->firstVideoTrack();
    if (track == nullptr)
    {
        reportErrorWithString("prepareReader", "canAddOutput returned false");
        return false;
    }
    _videoOut = std::make_unique<ios::AVAssetReaderTrackOutput>(*track, ios::kCVPixelFormatType_32BGRA_Video);
    // Avoids copying the decoded data; in return, the buffers must be treated as read-only.
    _videoOut->setAlwaysCopiesSampleData(false);
    if (!m_Reader->canAddOutput(_videoOut.get()))
    {
        reportErrorWithString("prepareReader", "canAddOutput returned false");
        return false;
    }
    m_Reader->addOutput(_videoOut.get());
    if (!m_Reader->startReading())
    {
        reportError("prepareReader", m_Reader->error());
        return false;
    }
    // Waits until reading has started, so a failure above leaves the previous sampler alone. The
    // old sampler is uninitialised before its structure is initialised again.
    releaseFrameAndTexture();
    CMVideoSampling_Initialize(&_videoSampling);
    m_SamplingInitialized = true;
    return true;
}

intptr_t VideoPlayer::curFrameTexture()
{
    if (m_Reader == nullptr)
        return 0;
    intptr_t texture = m_SamplingInitialized ? CMVideoSampling_LastSampledTexture(&_videoSampling) : 0;
    const ios::CMTime time = m_Player != nullptr ? m_Player->currentTime() : ios::CMTimeZero();

    // The platform stops playback when the audio route changes: the texture
    // path starts it again, once per change, so that a later pause holds.
    if (s_AudioRouteChanged && m_Player != nullptr && m_Player->rate() == 0.0f)
    {
        m_Player->setRate(1.0f);
        s_AudioRouteChanged = false;
    }

    // If the clock has not moved since the last call, nothing new can be due and the last texture
    // is returned.
    if (ios::CMTimeCompare(time, _curTime) == 0 || m_Reader->status() != ios::AVAssetReaderStatusReading)
        return texture;
    _curTime = time;

    // Skips frames the clock has passed and stops at the first one after it. Holding the frame at
    // 0.08 s with the clock at 0.10, it reads the one at 0.12 and stops. At 0.11 the loop does not
    // run. At 0.21, with 0.04 s frames, it reads 0.16, 0.20 and 0.24, and only the last becomes a
    // texture.
    while (m_Reader->status() == ios::AVAssetReaderStatusReading &&
           ios::CMTimeCompare(_curFrameTimestamp, _curTime) <= 0)
    {
        if (_cmSampleBuffer != nullptr)
        {
            ios::CVRelease(_cmSampleBuffer);
            _cmSampleBuffer = nullptr;
        }
        _cmSampleBuffer = _videoOut->copyNextSampleBuffer();
        // The reader has no further sample, at the end or after an error; frame and sampler are
        // released and the caller gets 0.
        if (_cmSampleBuffer == nullptr)
        {
            releaseFrameAndTexture();
            return 0;
        }
        _curFrameTimestamp = ios::CMSampleBufferGetPresentationTimeStamp(_cmSampleBuffer);
    }

    // Equal timestamps mean the held frame has already been sampled, so its texture is reused.
    if (ios::CMTimeCompare(_lastFrameTimestamp, _curFrameTimestamp) >= 0)
        return texture;
    _lastFrameTimestamp = _curFrameTimestamp;
    size_t width = 0, height = 0;
    texture = CMVideoSampling_SampleBuffer(&_videoSampling, _cmSampleBuffer, &width, &height);
    _videoSize = ios::CGSize{double(width), double(height)};
    return texture;
}

bool VideoPlayer::isPlaying() const
{
    // _playerReady is set only while m_Player exists and is cleared when the player is released,
    // so testing it first guards the dereference.
    return _playerReady && m_Player->rate() != 0.0f;
}

void VideoPlayer::pause()
{
    if (isPlaying())
        m_Player->pause();
}

void VideoPlayer::resume()
{
    if (_playerReady && m_Player->rate() == 0.0f)
        m_Player->play();
}

void VideoPlayer::rewind()
{
    seekToTimestamp(ios::CMTimeZero());
}

void VideoPlayer::seekTo(float seconds)
{
    // The cast drops the fraction, so 2.9 seeks to 2 seconds.
    seekToTimestamp(ios::CMTimeMake(static_cast<int64_t>(seconds), 1));
}

void VideoPlayer::seekToTimestamp(const ios::CMTime& time)
{
    if (m_Player != nullptr)
        m_Player->seekToTime(time);
    _lastFrameTimestamp = _curFrameTimestamp = time;
}

bool VideoPlayer::setAudioVolume(float volume)
{
    if (!_playerReady)
        return false;
    // The volume is set through an audio mix with the same value for each track that is not video.
    // The mix belongs to the item, so an item loaded later does not inherit it.
    std::vector<ios::AVPlayerItem::AudioMixInput> mix;
    for (const ios::AVAssetTrack& track : _playerItem->asset()->tracks())
        if (!track.video)
            mix.push_back({track.trackID, volume});
    _playerItem->setAudioMix(std::move(mix));
    return true;
}

float VideoPlayer::durationSeconds() const
{
    // An invalid duration, such as the empty one left by unloadPlayer, gives 0.
    return ios::CMTimeIsValid(m_Duration) ? static_cast<float>(ios::CMTimeGetSeconds(m_Duration)) : 0.0f;
}

void VideoPlayer::PlayerItemDidReachEnd(void* self, const ios::Notification& notification)
{
    // self is the address of the tag that was registered, not of the player, so the player is
    // reached through its owner field.
    VideoPlayer* player = static_cast<ObserverTag*>(self)->owner;
    // Registration names no particular item, so the end of another player's item also arrives here
    // and must be ignored.
    if (notification.object != player->_playerItem.get())
        return;
    if (player->m_Delegate != nullptr)
        player->m_Delegate->onPlayerDidFinishPlayingVideo();
}

void VideoPlayer::AudioRouteChanged(void*, const ios::Notification&)
{
    s_AudioRouteChanged = true;
}

void VideoPlayer::unloadPlayer()
{
    releaseFrameAndTexture();
    if (m_Reader != nullptr)
        m_Reader->cancelReading();
    _videoOut.reset();
    m_Reader.reset();
    if (m_Player != nullptr)
    {
        // This observer was registered when the player was created, so it is removed under the
        // same condition. The observers refer to this object and go before the pause and the
        // release, which could otherwise call back into it halfway through.
        ios::RemoveObserver(&m_RouteObserver);
        if (_playerItem != nullptr)
            _playerItem->removeStatusObserver(this);
        m_Player->removeCurrentItemObserver(this);
        m_Player->pause();
        m_Player.reset();
    }
    if (_playerItem != nullptr)
    {
        ios::RemoveObserver(&m_EndObserver);
        _playerItem.reset();
    }
    _videoSize = ios::CGSize{};
    m_Duration = _curTime = _curFrameTimestamp = _lastFrameTimestamp = ios::CMTime{};
    // With the flags cleared, the play functions refuse until a new load has completed both halves
    // of the handshake.
    _playerReady = _assetReady = _itemReady = false;
}
