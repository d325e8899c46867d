#include "Classes/Orvex/VideoPlayer.h"

#include "Platform/iOS/Foundation/MainQueue.h"
#include "Platform/iOS/Foundation/NotificationCenter.h"
#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
bool s_AudioRouteChanged = false;
} // namespace

bool GetVideoAudioRouteChanged() { return s_AudioRouteChanged; }
void SetVideoAudioRouteChanged(bool changed) { s_AudioRouteChanged = changed; }

VideoPlayer::~VideoPlayer()
{
    *m_Alive = false;
    unloadPlayer();
}

bool VideoPlayer::CanPlayToTexture(const std::string& url) { return ios::IsFileURL(url); }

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
                                                if (*alive)
                                                    prepareAsset(asset);
                                            });
                                    });
    return true;
}

void VideoPlayer::prepareAsset(const std::shared_ptr<ios::AVURLAsset>& asset)
{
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

    if (m_PlayerItem != nullptr)
    {
        m_PlayerItem->removeStatusObserver(this);
        ios::RemoveObserver(&m_EndObserver);
        m_PlayerItem.reset();
    }
    m_PlayerItem = std::make_shared<ios::AVPlayerItem>(asset);
    m_PlayerItem->addStatusObserver(this, true, [this] { itemStatusChanged(); });
    ios::AddObserver(&m_EndObserver, ios::kAVPlayerItemDidPlayToEndTimeNotification, &PlayerItemDidReachEnd);

    if (m_Player == nullptr)
    {
        m_Player = std::make_unique<ios::AVPlayer>(m_PlayerItem);
        m_Player->addCurrentItemObserver(this, true, [this](ios::AVPlayerItem* item) { currentItemChanged(item); });
        m_Player->setAllowsExternalPlayback(false);
        ios::SetAudioSessionActive(true);
        ios::AddObserver(&m_RouteObserver, ios::kAVAudioSessionRouteChangeNotification, &AudioRouteChanged);
    }
    if (m_Player->currentItem() != m_PlayerItem)
        m_Player->replaceCurrentItemWithPlayerItem(m_PlayerItem);
    else
        m_Player->seekToTime(ios::CMTimeZero());
}

void VideoPlayer::currentItemChanged(ios::AVPlayerItem* item)
{
    if (item == nullptr)
        return;
    m_ItemReady = true;
    if (m_AssetReady)
        becomeReady();
}

void VideoPlayer::itemStatusChanged()
{
    if (m_PlayerItem == nullptr)
        return;
    switch (m_PlayerItem->status())
    {
    case ios::AVPlayerItemStatusReadyToPlay:
        if (const ios::AVAssetTrack* track = m_PlayerItem->asset()->firstVideoTrack())
            m_VideoSize = track->naturalSize;
        m_Duration = m_PlayerItem->duration();
        m_AssetReady = true;
        if (m_ItemReady)
            becomeReady();
        break;
    case ios::AVPlayerItemStatusFailed:
        reportError("prepareAsset", m_PlayerItem->error());
        break;
    default:
        break;
    }
}

void VideoPlayer::becomeReady()
{
    m_PlayerReady = true;
    if (m_Delegate != nullptr)
        m_Delegate->onPlayerReady();
}

void VideoPlayer::reportError(const char* category, const ios::NSError& error)
{
    PrintConsole("[%s]Error: %s\n", category, error.localizedDescription.c_str());
    if (!error.localizedFailureReason.empty())
        PrintConsole("%s\n", error.localizedFailureReason.c_str());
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
    if (!m_PlayerReady)
        return false;
    if (prepare && !prepare())
        return false;
    m_LastFrameTimestamp = ios::CMTime{};
    m_CurFrameTimestamp = ios::CMTime{};
    m_Player->play();
    return true;
}

bool VideoPlayer::playToView(VideoPlayerView* view)
{
    return playWithPrepare(
        [this, view]
        {
            if (view != nullptr)
                view->setPlayer(m_Player.get());
            return true;
        });
}

bool VideoPlayer::playToTexture()
{
    return playWithPrepare([this] { return prepareReader(); });
}

bool VideoPlayer::playVideoPlayer() { return playWithPrepare(nullptr); }

void VideoPlayer::releaseFrameAndTexture()
{
    if (m_CMSampleBuffer != nullptr)
    {
        ios::CVRelease(m_CMSampleBuffer);
        m_CMSampleBuffer = nullptr;
    }
    if (m_SamplingInitialized)
    {
        CMVideoSampling_Uninitialize(&m_VideoSampling);
        m_SamplingInitialized = false;
    }
}

bool VideoPlayer::prepareReader()
{
    if (!m_PlayerReady)
        return false;
    m_VideoOut.reset();
    m_Reader.reset();
    const std::shared_ptr<ios::AVURLAsset>& asset = m_PlayerItem->asset();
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
    m_Reader->setTimeRange(ios::CMTimeZero(), m_Duration);
    const ios::AVAssetTrack* track = asset->firstVideoTrack();
    if (track == nullptr)
    {
        reportErrorWithString("prepareReader", "canAddOutput returned false");
        return false;
    }
    m_VideoOut = std::make_unique<ios::AVAssetReaderTrackOutput>(*track, ios::kCVPixelFormatType_32BGRA_Video);
    m_VideoOut->setAlwaysCopiesSampleData(false);
    if (!m_Reader->canAddOutput(m_VideoOut.get()))
    {
        reportErrorWithString("prepareReader", "canAddOutput returned false");
        return false;
    }
    m_Reader->addOutput(m_VideoOut.get());
    if (!m_Reader->startReading())
    {
        reportError("prepareReader", m_Reader->error());
        return false;
    }
    releaseFrameAndTexture();
    CMVideoSampling_Initialize(&m_VideoSampling);
    m_SamplingInitialized = true;
    return true;
}

intptr_t VideoPlayer::curFrameTexture()
{
    if (m_Reader == nullptr)
        return 0;
    intptr_t texture = m_SamplingInitialized ? CMVideoSampling_LastSampledTexture(&m_VideoSampling) : 0;
    const ios::CMTime time = m_Player != nullptr ? m_Player->currentTime() : ios::CMTimeZero();

    // The platform stops playback when the audio route changes: the texture
    // path starts it again, once per change, so that a later pause holds.
    if (s_AudioRouteChanged && m_Player != nullptr && m_Player->rate() == 0.0f)
    {
        m_Player->setRate(1.0f);
        s_AudioRouteChanged = false;
    }

    if (ios::CMTimeCompare(time, m_CurTime) == 0 || m_Reader->status() != ios::AVAssetReaderStatusReading)
        return texture;
    m_CurTime = time;

    while (m_Reader->status() == ios::AVAssetReaderStatusReading &&
           ios::CMTimeCompare(m_CurFrameTimestamp, m_CurTime) <= 0)
    {
        if (m_CMSampleBuffer != nullptr)
        {
            ios::CVRelease(m_CMSampleBuffer);
            m_CMSampleBuffer = nullptr;
        }
        m_CMSampleBuffer = m_VideoOut->copyNextSampleBuffer();
        if (m_CMSampleBuffer == nullptr)
        {
            releaseFrameAndTexture();
            return 0;
        }
        m_CurFrameTimestamp = ios::CMSampleBufferGetPresentationTimeStamp(m_CMSampleBuffer);
    }

    if (ios::CMTimeCompare(m_LastFrameTimestamp, m_CurFrameTimestamp) >= 0)
        return texture;
    m_LastFrameTimestamp = m_CurFrameTimestamp;
    size_t width = 0, height = 0;
    texture = CMVideoSampling_SampleBuffer(&m_VideoSampling, m_CMSampleBuffer, &width, &height);
    m_VideoSize = ios::CGSize{double(width), double(height)};
    return texture;
}

bool VideoPlayer::isPlaying() const { return m_PlayerReady && m_Player->rate() != 0.0f; }

void VideoPlayer::pause()
{
    if (isPlaying())
        m_Player->pause();
}

void VideoPlayer::resume()
{
    if (m_PlayerReady && m_Player->rate() == 0.0f)
        m_Player->play();
}

void VideoPlayer::rewind() { seekToTimestamp(ios::CMTimeZero()); }

void VideoPlayer::seekTo(float seconds)
{
    seekToTimestamp(ios::CMTimeMake(static_cast<int64_t>(seconds), 1));
}

void VideoPlayer::seekToTimestamp(const ios::CMTime& time)
{
    if (m_Player != nullptr)
        m_Player->seekToTime(time);
    m_LastFrameTimestamp = m_CurFrameTimestamp = time;
}

bool VideoPlayer::setAudioVolume(float volume)
{
    if (!m_PlayerReady)
        return false;
    std::vector<ios::AVPlayerItem::AudioMixInput> mix;
    for (const ios::AVAssetTrack& track : m_PlayerItem->asset()->tracks())
        if (!track.video)
            mix.push_back({track.trackID, volume});
    m_PlayerItem->setAudioMix(std::move(mix));
    return true;
}

float VideoPlayer::durationSeconds() const
{
    return ios::CMTimeIsValid(m_Duration) ? static_cast<float>(ios::CMTimeGetSeconds(m_Duration)) : 0.0f;
}

void VideoPlayer::PlayerItemDidReachEnd(void* self, const ios::Notification& notification)
{
    VideoPlayer* player = static_cast<ObserverTag*>(self)->owner;
    if (notification.object != player->m_PlayerItem.get())
        return;
    if (player->m_Delegate != nullptr)
        player->m_Delegate->onPlayerDidFinishPlayingVideo();
}

void VideoPlayer::AudioRouteChanged(void*, const ios::Notification&) { s_AudioRouteChanged = true; }

void VideoPlayer::unloadPlayer()
{
    releaseFrameAndTexture();
    if (m_Reader != nullptr)
        m_Reader->cancelReading();
    m_VideoOut.reset();
    m_Reader.reset();
    if (m_Player != nullptr)
    {
        ios::RemoveObserver(&m_RouteObserver);
        if (m_PlayerItem != nullptr)
            m_PlayerItem->removeStatusObserver(this);
        m_Player->removeCurrentItemObserver(this);
        m_Player->pause();
        m_Player.reset();
    }
    if (m_PlayerItem != nullptr)
    {
        ios::RemoveObserver(&m_EndObserver);
        m_PlayerItem.reset();
    }
    m_VideoSize = ios::CGSize{};
    m_Duration = m_CurTime = m_CurFrameTimestamp = m_LastFrameTimestamp = ios::CMTime{};
    m_PlayerReady = m_AssetReady = m_ItemReady = false;
}
