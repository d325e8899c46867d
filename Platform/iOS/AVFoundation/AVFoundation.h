#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/iOS/CoreVideo/CoreVideo.h"
#include "Platform/iOS/UIKit/Screen.h"
#include "Platform/iOS/UIKit/Touch.h"
#include "Platform/iOS/UIKit/WebView.h"

namespace ios
{
// Media playback over a small raw-frame video format of our own (see
// RawVideoHeader): assets, player items, a player whose time follows the
// run-loop clock while it plays, and an asset reader that decodes frames into
// 32-bit BGRA pixel buffers. Remote addresses are never fetched: a test
// scripts what such an asset is (ScriptRemoteVideo), and it plays only to a
// view. Audio-route changes are posted by a test (PostAudioRouteChange); the
// platform pauses every player on them. Main thread only.

// Media time: value / timescale seconds; flags bit 0 marks a valid time.
struct CMTime
{
    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;
    int64_t epoch = 0;
};
CMTime CMTimeMake(int64_t value, int32_t timescale);
CMTime CMTimeZero();
bool CMTimeIsValid(const CMTime& time);
// -1, 0 or 1; invalid times sort first.
int32_t CMTimeCompare(const CMTime& a, const CMTime& b);
double CMTimeGetSeconds(const CMTime& time);

// A decoded frame: its image buffer and presentation time. Reference
// counted (CVRetain / CVRelease).
struct CMSampleBuffer : CVObject
{
    ~CMSampleBuffer() override;
    CVPixelBuffer* imageBuffer = nullptr;
    CMTime presentationTime;
};
CVPixelBuffer* CMSampleBufferGetImageBuffer(CMSampleBuffer* buffer);
CMTime CMSampleBufferGetPresentationTimeStamp(CMSampleBuffer* buffer);

// The raw-frame video file: the magic "ORVV", then little-endian 32-bit
// version (1), width, height, frames per second, frame count and audio-track
// count, then every frame as width x height RGBA bytes, rows top first.
struct RawVideoHeader
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t framesPerSecond = 0;
    uint32_t frameCount = 0;
    uint32_t audioTracks = 0;
};
constexpr size_t kRawVideoHeaderSize = 28;
// False when the file is missing, short or not of this format.
bool ReadRawVideoHeader(const std::string& path, RawVideoHeader& header);
// What a remote address "is" for the stand-in; without a script its loading fails.
void ScriptRemoteVideo(const std::string& url, const RawVideoHeader& header);
void ClearRemoteVideos();

// "file://" addresses and plain absolute paths are files.
bool IsFileURL(const std::string& url);
std::string FilePathOfURL(const std::string& url);

struct AVAssetTrack
{
    int32_t trackID = 0;
    bool video = false;
    CGSize naturalSize;
};

// Key loading states.
enum AVKeyValueStatus
{
    AVKeyValueStatusUnknown = 0,
    AVKeyValueStatusLoading = 1,
    AVKeyValueStatusLoaded = 2,
    AVKeyValueStatusFailed = 3,
};

class AVURLAsset : public std::enable_shared_from_this<AVURLAsset>
{
public:
    // Null for an empty address.
    static std::shared_ptr<AVURLAsset> Make(const std::string& url);

    const std::string& url() const { return m_URL; }
    // The completion runs on a later turn of the main run loop, as if from
    // the loading thread.
    void loadValuesAsynchronously(const std::vector<std::string>& keys, std::function<void()> completion);
    AVKeyValueStatus statusOfValueForKey(const std::string& key, NSError* error) const;
    bool playable() const { return m_Loaded && m_Playable; }
    const std::vector<AVAssetTrack>& tracks() const { return m_Tracks; }
    const AVAssetTrack* firstVideoTrack() const;
    CMTime duration() const;
    const RawVideoHeader& header() const { return m_Header; }

private:
    void Load();
    std::string m_URL;
    RawVideoHeader m_Header;
    std::vector<AVAssetTrack> m_Tracks;
    NSError m_Error;
    bool m_Loaded = false;
    bool m_Failed = false;
    bool m_Playable = false;
};

// Makes assets of this address unplayable (tracks load, "playable" is NO).
void ScriptUnplayableVideo(const std::string& url);
// Makes items of this address fail instead of becoming ready.
void ScriptItemFailure(const std::string& url, const NSError& error);

enum AVPlayerItemStatus
{
    AVPlayerItemStatusUnknown = 0,
    AVPlayerItemStatusReadyToPlay = 1,
    AVPlayerItemStatusFailed = 2,
};

// Notification names.
extern const char* const kAVPlayerItemDidPlayToEndTimeNotification;
extern const char* const kAVAudioSessionRouteChangeNotification;

// An item turns ready (or fails) on a later turn of the main run loop;
// observers of its status are told then (and at once when asked for the
// initial value).
class AVPlayerItem
{
public:
    explicit AVPlayerItem(std::shared_ptr<AVURLAsset> asset);
    ~AVPlayerItem();
    AVPlayerItem(const AVPlayerItem&) = delete;
    AVPlayerItem& operator=(const AVPlayerItem&) = delete;

    const std::shared_ptr<AVURLAsset>& asset() const { return m_Asset; }
    AVPlayerItemStatus status() const { return m_Status; }
    const NSError& error() const { return m_Error; }
    CMTime duration() const
    {
        return m_Status == AVPlayerItemStatusReadyToPlay ? m_Asset->duration() : CMTime{};
    }
    // One status observer per owner (key "status").
    void addStatusObserver(void* owner, bool initial, const std::function<void()>& callback);
    void removeStatusObserver(void* owner);
    size_t statusObserverCount() const { return m_Observers.size(); }
    // The audio mix: per audio track, its identifier and volume.
    struct AudioMixInput
    {
        int32_t trackID;
        float volume;
    };
    void setAudioMix(std::vector<AudioMixInput> mix) { m_AudioMix = std::move(mix); }
    const std::vector<AudioMixInput>& audioMix() const { return m_AudioMix; }

private:
    void BecomeReady();
    std::shared_ptr<AVURLAsset> m_Asset;
    AVPlayerItemStatus m_Status = AVPlayerItemStatusUnknown;
    NSError m_Error;
    std::vector<std::pair<void*, std::function<void()>>> m_Observers;
    std::vector<AudioMixInput> m_AudioMix;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

// The player's time runs with the run-loop clock while its rate is not 0,
// up to the item's duration, where it posts the did-play-to-end
// notification with the item as object.
class AVPlayer
{
public:
    explicit AVPlayer(std::shared_ptr<AVPlayerItem> item);
    ~AVPlayer();
    AVPlayer(const AVPlayer&) = delete;
    AVPlayer& operator=(const AVPlayer&) = delete;

    const std::shared_ptr<AVPlayerItem>& currentItem() const { return m_Item; }
    void replaceCurrentItemWithPlayerItem(std::shared_ptr<AVPlayerItem> item);
    // One "currentItem" observer per owner; told at once when `initial`.
    void addCurrentItemObserver(void* owner, bool initial,
                                const std::function<void(AVPlayerItem*)>& callback);
    void removeCurrentItemObserver(void* owner);
    float rate() const { return m_Rate; }
    void setRate(float rate);
    void play() { setRate(1.0f); }
    void pause() { setRate(0.0f); }
    CMTime currentTime() const;
    void seekToTime(const CMTime& time);
    bool allowsExternalPlayback() const { return m_AllowsExternalPlayback; }
    void setAllowsExternalPlayback(bool allows) { m_AllowsExternalPlayback = allows; }
    int seekCount() const { return m_SeekCount; }
    CMTime lastSeekTarget() const { return m_LastSeek; }

    // Every live player (route changes pause them all).
    static const std::vector<AVPlayer*>& LivePlayers();

private:
    double PositionSeconds() const;
    void ScheduleEnd();
    std::shared_ptr<AVPlayerItem> m_Item;
    std::vector<std::pair<void*, std::function<void(AVPlayerItem*)>>> m_ItemObservers;
    float m_Rate = 0.0f;
    double m_BaseSeconds = 0.0;
    double m_BaseClock = 0.0;
    int m_SeekCount = 0;
    CMTime m_LastSeek;
    bool m_AllowsExternalPlayback = true;
    bool m_EndPosted = false;
    uint64_t m_EndToken = 0;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

// The shared audio session: activation is counted.
class AVAudioSession
{
public:
    static AVAudioSession& sharedInstance();
    void setActive(bool active);
    // How many times the session was made active.
    int activations() const { return m_Activations; }

private:
    int m_Activations = 0;
};
// The audio route changes (headphones out): every player pauses, then the
// route-change notification is posted.
void PostAudioRouteChange();

// The layer that shows a player's pictures.
class AVPlayerLayer
{
public:
    AVPlayer* player() const { return m_Player; }
    void setPlayer(AVPlayer* player) { m_Player = player; }

private:
    AVPlayer* m_Player = nullptr;
};

// A view whose layer is a player layer; its player is the layer's.
class AVPlayerLayerView : public UIView
{
public:
    AVPlayerLayerView(double width, double height) : UIView(width, height) {}
    AVPlayerLayer& layer() { return m_Layer; }
    AVPlayer* player() const { return m_Layer.player(); }
    void setPlayer(AVPlayer* player) { m_Layer.setPlayer(player); }

private:
    AVPlayerLayer m_Layer;
};

constexpr uint32_t kCVPixelFormatType_32BGRA_Video = 1111970369u;

class AVAssetReaderTrackOutput
{
public:
    AVAssetReaderTrackOutput(const AVAssetTrack& track, uint32_t pixelFormat);
    ~AVAssetReaderTrackOutput();
    AVAssetReaderTrackOutput(const AVAssetReaderTrackOutput&) = delete;
    AVAssetReaderTrackOutput& operator=(const AVAssetReaderTrackOutput&) = delete;

    bool alwaysCopiesSampleData() const { return m_AlwaysCopies; }
    void setAlwaysCopiesSampleData(bool copies) { m_AlwaysCopies = copies; }
    uint32_t pixelFormat() const { return m_PixelFormat; }
    // The next decoded frame (retained: the caller releases it), or null at
    // the end or when the reader is not reading.
    CMSampleBuffer* copyNextSampleBuffer();

private:
    friend class AVAssetReader;
    AVAssetTrack m_Track;
    uint32_t m_PixelFormat;
    bool m_AlwaysCopies = true;
    class AVAssetReader* m_Reader = nullptr;
    // Pixel buffers and sample buffers handed out again once released.
    std::vector<CVPixelBuffer*> m_PixelPool;
    std::vector<CMSampleBuffer*> m_SamplePool;
    std::vector<uint8_t> m_Row;
};

enum AVAssetReaderStatus
{
    AVAssetReaderStatusUnknown = 0,
    AVAssetReaderStatusReading = 1,
    AVAssetReaderStatusCompleted = 2,
    AVAssetReaderStatusFailed = 3,
    AVAssetReaderStatusCancelled = 4,
};

class AVAssetReader
{
public:
    // Null with `error` filled for an asset that is not a readable file.
    static std::unique_ptr<AVAssetReader> Make(const std::shared_ptr<AVURLAsset>& asset, NSError* error);
    ~AVAssetReader();
    AVAssetReader(const AVAssetReader&) = delete;
    AVAssetReader& operator=(const AVAssetReader&) = delete;

    void setTimeRange(const CMTime& start, const CMTime& duration);
    bool canAddOutput(AVAssetReaderTrackOutput* output) const;
    void addOutput(AVAssetReaderTrackOutput* output);
    bool startReading();
    void cancelReading();
    AVAssetReaderStatus status() const { return m_Status; }
    const NSError& error() const { return m_Error; }

private:
    friend class AVAssetReaderTrackOutput;
    AVAssetReader() = default;
    std::string m_Path;
    RawVideoHeader m_Header;
    AVAssetReaderTrackOutput* m_Output = nullptr;
    std::FILE* m_File = nullptr;
    uint32_t m_NextFrame = 0;
    uint32_t m_EndFrame = 0;
    AVAssetReaderStatus m_Status = AVAssetReaderStatusUnknown;
    NSError m_Error;
};

// Test scripts: the next readers refuse outputs, or fail to start.
void ScriptReaderRefusesOutputs(bool refuse);
void ScriptReaderStartFailure(bool fail);
// Frames decoded by every reader since the process started.
int64_t GetDecodedFrameCount();
} // namespace ios
