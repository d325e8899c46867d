/*
 * Simulates media playback and frame reading on top of a main queue, main-thread timers and a
 * media clock. Assets take their size, rate and length from a raw video file's header or from a
 * scripted table; player items settle their status in a queued step, and players compute their
 * position from the clock. Separately, a reader with one attached output turns stored RGBA frames
 * into pooled BGRA buffers, one per call. Scripted videos and failures are process-wide and stay
 * until cleared, so they must be set before the step that consults them.
 */
#include "Platform/iOS/AVFoundation/AVFoundation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "Platform/iOS/Foundation/MainQueue.h"
#include "Platform/iOS/Foundation/NotificationCenter.h"
#include "Platform/iOS/Foundation/RunLoopClock.h"

namespace ios
{
const char* const kAVPlayerItemDidPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";
const char* const kAVAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";

namespace
{
// A function-local static is built on first use, so the table is ready whenever it is first asked
// for. Callers get a reference and change the shared table itself.
std::map<std::string, RawVideoHeader>& RemoteVideos()
{
    static std::map<std::string, RawVideoHeader> s_Videos;
    return s_Videos;
}
std::set<std::string>& UnplayableVideos()
{
    static std::set<std::string> s_Videos;
    return s_Videos;
}
std::map<std::string, NSError>& ItemFailures()
{
    static std::map<std::string, NSError> s_Failures;
    return s_Failures;
}
// Holds plain pointers without owning them: the player's constructor adds itself and its
// destructor takes itself out.
std::vector<AVPlayer*>& Players()
{
    static std::vector<AVPlayer*> s_Players;
    return s_Players;
}
bool s_RefuseOutputs = false;
bool s_FailStart = false;
int64_t s_DecodedFrames = 0;

// Put together byte by byte, so the result does not depend on the host's byte order or alignment:
// 80 07 00 00 gives 0x780, which is 1920.
uint32_t ReadLE32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Searching backwards from position 0 can only match at the start, which makes this a prefix test.
bool IsRemoteURL(const std::string& url)
{
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// Four bytes per pixel and no row padding: 640 by 480 takes 1,228,800 bytes.
size_t FrameBytes(const RawVideoHeader& header)
{
    return size_t(header.width) * size_t(header.height) * 4;
}
} // namespace

CMTime CMTimeMake(int64_t value, int32_t timescale)
{
    return CMTime{value, timescale, 1u, 0};
}
CMTime CMTimeZero()
{
    return CMTimeMake(0, 1);
}
bool CMTimeIsValid(const CMTime& time)
{
    return (time.flags & 1u) != 0 && time.timescale > 0;
}

// Invalid times equal each other and sort before every valid one.
int32_t CMTimeCompare(const CMTime& a, const CMTime& b)
{
    const bool validA = CMTimeIsValid(a), validB = CMTimeIsValid(b);
    if (!validA || !validB)
        return validA == validB ? 0 : (validA ? 1 : -1);
    // Cross-multiplied in 128 bits: exact for every pair of times.
    const __int128 left = static_cast<__int128>(a.value) * b.timescale;
    // Both timescales are positive here, so multiplying keeps the order: 1/30 against 20/600
    // compares 600 with 600 and gives 0.
    const __int128 right = static_cast<__int128>(b.value) * a.timescale;
    return left < right ? -1 : (left > right ? 1 : 0);
}

// An invalid time counts as 0 seconds, which also spares the division from a timescale of 0.
double CMTimeGetSeconds(const CMTime& time)
{
    return CMTimeIsValid(time) ? double(time.value) / double(time.timescale) : 0.0;
}

CMSampleBuffer::~CMSampleBuffer()
{
    // Gives up only the sample's own reference; an image that the pool or a caller still holds
    // lives on.
    CVRelease(imageBuffer);
}
// The image is borrowed: no reference is added, so a caller that needs it beyond the sample must
// retain it.
CVPixelBuffer* CMSampleBufferGetImageBuffer(CMSampleBuffer* buffer)
{
    return buffer != nullptr ? buffer->imageBuffer : nullptr;
}
CMTime CMSampleBufferGetPresentationTimeStamp(CMSampleBuffer* buffer)
{
    return buffer != nullptr ? buffer->presentationTime : CMTime{};
}

// The header is meaningful only when this returns true: a failed range check leaves the fields
// already overwritten.
bool ReadRawVideoHeader(const std::string& path, RawVideoHeader& header)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    uint8_t bytes[kRawVideoHeaderSize];
    const bool read = std::fread(bytes, 1, sizeof(bytes), file) == sizeof(bytes);
    std::fclose(file);
    if (!read || std::memcmp(bytes, "ORVV", 4) != 0 || ReadLE32(bytes + 4) != 1)
        return false;
    header.width = ReadLE32(bytes + 8);
    header.height = ReadLE32(bytes + 12);
    header.framesPerSecond = ReadLE32(bytes + 16);
    header.frameCount = ReadLE32(bytes + 20);
    header.audioTracks = ReadLE32(bytes + 24);
    // Sizes past 16384 or a rate of 0 are damaged headers.
    return header.width > 0 && header.height > 0 && header.width <= 16384 && header.height <= 16384 &&
           header.framesPerSecond > 0 && header.framesPerSecond <= 1000;
}

void ScriptRemoteVideo(const std::string& url, const RawVideoHeader& header)
{
    RemoteVideos()[url] = header;
}

// Also resets both reader switches, but not the count of decoded frames.
void ClearRemoteVideos()
{
    RemoteVideos().clear();
    UnplayableVideos().clear();
    ItemFailures().clear();
    s_RefuseOutputs = false;
    s_FailStart = false;
}

// A bare absolute path counts as a file too.
bool IsFileURL(const std::string& url)
{
    return url.rfind("file://", 0) == 0 || url.rfind('/', 0) == 0;
}

std::string FilePathOfURL(const std::string& url)
{
    if (url.rfind("file://", 0) == 0)
        return url.substr(7);
    return url;
}

void ScriptUnplayableVideo(const std::string& url)
{
    UnplayableVideos().insert(url);
}
void ScriptItemFailure(const std::string& url, const NSError& error)
{
    ItemFailures()[url] = error;
}

std::shared_ptr<AVURLAsset> AVURLAsset::Make(const std::string& url)
{
    if (url.empty())
        return nullptr;
    std::shared_ptr<AVURLAsset> asset(new AVURLAsset());
    asset->m_URL = url;
    return asset;
}

// Runs once per asset. The flag is set before the outcome is known, so a failure is final as well,
// and a video scripted afterwards changes nothing for this asset.
void AVURLAsset::Load()
{
    if (m_Loaded)
        return;
    m_Loaded = true;
    bool found = false;
    if (IsFileURL(m_URL))
        found = ReadRawVideoHeader(FilePathOfURL(m_URL), m_Header);
    else if (IsRemoteURL(m_URL) && RemoteVideos().count(m_URL) != 0)
    {
        m_Header = RemoteVideos()[m_URL];
        found = true;
    }
    if (!found)
    {
        m_Failed = true;
        m_Error = IsFileURL(m_URL) ? NSError{-11829, "Cannot Open"}
                                   : NSError{-1004, "Could not connect to the server."};
        return;
    }
    // The video track has number 1 and audio tracks follow from 2, so two audio tracks get 2 and
    // 3.
    m_Tracks.push_back(AVAssetTrack{1, true, CGSize{double(m_Header.width), double(m_Header.height)}});
    for (uint32_t i = 0; i < m_Header.audioTracks; ++i)
        m_Tracks.push_back(AVAssetTrack{int32_t(2 + i), false, CGSize{}});
    // An unplayable video still loads with its tracks and duration; the failure appears only when
    // a player item checks whether it can play.
    m_Playable = UnplayableVideos().count(m_URL) == 0;
}

void AVURLAsset::loadValuesAsynchronously(const std::vector<std::string>&, std::function<void()> completion)
{
    // The queued block holds the asset, so it lives until the load has run even if the caller lets
    // go of it. The completion is called after a failed load too, so the outcome has to be read
    // from the status.
    std::shared_ptr<AVURLAsset> self = shared_from_this();
    DispatchAsyncMain(
        [self, completion = std::move(completion)]
        {
            self->Load();
            if (completion)
                completion();
        });
}

// The key makes no difference, since everything loads together. The error is written only for a
// failed load.
AVKeyValueStatus AVURLAsset::statusOfValueForKey(const std::string&, NSError* error) const
{
    if (!m_Loaded)
        return AVKeyValueStatusLoading;
    if (m_Failed)
    {
        if (error != nullptr)
            *error = m_Error;
        return AVKeyValueStatusFailed;
    }
    return AVKeyValueStatusLoaded;
}

// Points into the asset's own track list, so it must not be used after the asset is gone.
const AVAssetTrack* AVURLAsset::firstVideoTrack() const
{
    for (const AVAssetTrack& track : m_Tracks)
        if (track.video)
            return &track;
    return nullptr;
}

CMTime AVURLAsset::duration() const
{
    if (!m_Loaded || m_Failed)
        return CMTime{};
    // Frames over frame rate keeps the length exact: 90 frames at 30 per second are 90/30, or 3
    // seconds.
    return CMTimeMake(m_Header.frameCount, int32_t(m_Header.framesPerSecond));
}

AVPlayerItem::AVPlayerItem(std::shared_ptr<AVURLAsset> asset) : m_Asset(std::move(asset))
{
    // The queued block captures a plain pointer to the item, so it shares this flag, which the
    // destructor clears. Without it the block would run on a destroyed item. Queuing also lets the
    // owner add observers before the status changes.
    std::shared_ptr<bool> alive = m_Alive;
    DispatchAsyncMain(
        [this, alive]
        {
            if (*alive)
                BecomeReady();
        });
}

AVPlayerItem::~AVPlayerItem()
{
    *m_Alive = false;
}

void AVPlayerItem::BecomeReady()
{
    // A scripted failure wins over the asset's own state and supplies the error.
    auto failure = ItemFailures().find(m_Asset->url());
    if (failure != ItemFailures().end() || !m_Asset->playable())
    {
        m_Status = AVPlayerItemStatusFailed;
        m_Error = failure != ItemFailures().end() ? failure->second
                                                  : NSError{-11800, "The operation could not be completed"};
    }
    else
        m_Status = AVPlayerItemStatusReadyToPlay;
    // A copy: an observer may remove itself.
    const auto observers = m_Observers;
    // A callback may destroy the item, after which its members cannot be read; the local copy
    // keeps the flag itself alive for the test in the loop.
    std::shared_ptr<bool> alive = m_Alive;
    for (const auto& observer : observers)
    {
        if (!*alive)
            return;
        observer.second();
    }
}

void AVPlayerItem::addStatusObserver(void* owner, bool initial, const std::function<void()>& callback)
{
    m_Observers.emplace_back(owner, callback);
    // This immediate call can come before the item is ready, so the callback has to look at the
    // status.
    if (initial)
        callback();
}

void AVPlayerItem::removeStatusObserver(void* owner)
{
    m_Observers.erase(std::remove_if(m_Observers.begin(), m_Observers.end(),
                                     [owner](const auto& entry) { return entry.first == owner; }),
                      m_Observers.end());
}

AVPlayer::AVPlayer(std::shared_ptr<AVPlayerItem> item) : m_Item(std::move(item))
{
    Players().push_back(this);
}

AVPlayer::~AVPlayer()
{
    *m_Alive = false;
    Players().erase(std::remove(Players().begin(), Players().end(), this), Players().end());
}

const std::vector<AVPlayer*>& AVPlayer::LivePlayers()
{
    return Players();
}

// Starts the new item at 0 and keeps the rate. Raising the token disarms the end timer of the
// previous item, and clearing the flag lets the new one report its end.
void AVPlayer::replaceCurrentItemWithPlayerItem(std::shared_ptr<AVPlayerItem> item)
{
    m_Item = std::move(item);
    m_BaseSeconds = 0.0;
    m_BaseClock = CurrentMediaTime();
    m_EndPosted = false;
    ++m_EndToken;
    const auto observers = m_ItemObservers;
    for (const auto& observer : observers)
        observer.second(m_Item.get());
    if (m_Rate != 0.0f)
        ScheduleEnd();
}

void AVPlayer::addCurrentItemObserver(void* owner, bool initial,
                                      const std::function<void(AVPlayerItem*)>& callback)
{
    m_ItemObservers.emplace_back(owner, callback);
    if (initial)
        callback(m_Item.get());
}

void AVPlayer::removeCurrentItemObserver(void* owner)
{
    m_ItemObservers.erase(std::remove_if(m_ItemObservers.begin(), m_ItemObservers.end(),
                                         [owner](const auto& entry) { return entry.first == owner; }),
                          m_ItemObservers.end());
}

// Nothing ticks: the position is the base plus the clock time since then, times the rate. From
// base 2.0 at rate 1.5, 4 seconds later gives 8.0, or 6.0 if the item lasts 6 seconds. Without an
// item or a valid duration it is 0.
double AVPlayer::PositionSeconds() const
{
    double position = m_BaseSeconds;
    if (m_Rate != 0.0f)
        position += (CurrentMediaTime() - m_BaseClock) * m_Rate;
    const double duration = m_Item != nullptr ? CMTimeGetSeconds(m_Item->duration()) : 0.0;
    return std::clamp(position, 0.0, std::max(duration, 0.0));
}

void AVPlayer::setRate(float rate)
{
    // Must come first, as it depends on the old rate and the old base. After 3 seconds at rate 1,
    // a change to rate 2 continues from 3.0 instead of recounting the past at the new rate.
    m_BaseSeconds = PositionSeconds();
    m_BaseClock = CurrentMediaTime();
    m_Rate = rate;
    ++m_EndToken;
    if (rate != 0.0f)
        ScheduleEnd();
}

// Rounds to the nearest 1/600 second: 1.2345 seconds become 741/600.
CMTime AVPlayer::currentTime() const
{
    // The platform's usual timescale.
    return CMTimeMake(static_cast<int64_t>(std::llround(PositionSeconds() * 600.0)), 600);
}

void AVPlayer::seekToTime(const CMTime& time)
{
    ++m_SeekCount;
    m_LastSeek = time;
    // Stored as given; the limits of the item are applied when the position is read.
    m_BaseSeconds = CMTimeGetSeconds(time);
    m_BaseClock = CurrentMediaTime();
    // After a seek the end can be reached and posted once more.
    m_EndPosted = false;
    ++m_EndToken;
    if (m_Rate != 0.0f)
        ScheduleEnd();
}

void AVPlayer::ScheduleEnd()
{
    if (m_Item == nullptr || m_Item->status() != AVPlayerItemStatusReadyToPlay || m_Rate <= 0.0f)
        return;
    // Media time left divided by the rate gives the wait on the clock: 6 seconds left at rate 2
    // take 3.
    const double remaining = (CMTimeGetSeconds(m_Item->duration()) - PositionSeconds()) / m_Rate;
    std::shared_ptr<bool> alive = m_Alive;
    // Timers are not cancelled. A rate change, a seek or a new item raises the player's token, and
    // a timer carrying an older one does nothing when it fires.
    const uint64_t token = m_EndToken;
    ScheduleMainTimer(
        std::max(remaining, 0.0),
        [this, alive, token]
        {
            if (!*alive || token != m_EndToken || m_EndPosted || m_Item == nullptr)
                return;
            m_EndPosted = true;
            // Stops before posting, so observers find the player at rate 0. The post comes last,
            // and nothing touches the player after the observers have run.
            setRate(0.0f);
            PostNotification(Notification{kAVPlayerItemDidPlayToEndTimeNotification, m_Item.get(), {}});
        });
}

AVAudioSession& AVAudioSession::sharedInstance()
{
    // Allocated once and not destroyed, so the reference stays usable while the process exits.
    static AVAudioSession* s_Session = new AVAudioSession();
    return *s_Session;
}

void AVAudioSession::setActive(bool active)
{
    if (active)
        ++m_Activations;
}

void PostAudioRouteChange()
{
    // Pausing comes before the notification, so its observers already see the players paused.
    for (AVPlayer* player : std::vector<AVPlayer*>(Players()))
        player->pause();
    PostNotification(Notification{
        kAVAudioSessionRouteChangeNotification, nullptr, {{"AVAudioSessionRouteChangeReasonKey", "2"}}});
}

AVAssetReaderTrackOutput::AVAssetReaderTrackOutput(const AVAssetTrack& track, uint32_t pixelFormat)
    : m_Track(track), m_PixelFormat(pixelFormat)
{
}

AVAssetReaderTrackOutput::~AVAssetReaderTrackOutput()
{
    // Reader and output point at each other without owning; whichever goes first clears the
    // other's pointer.
    if (m_Reader != nullptr)
        m_Reader->m_Output = nullptr;
    for (CVPixelBuffer* buffer : m_PixelPool)
        CVRelease(buffer);
    for (CMSampleBuffer* buffer : m_SamplePool)
        CVRelease(buffer);
}

// Gives the caller a reference to release. Null can mean the end, a failure or a reader that is
// not running; the reader's status tells which.
CMSampleBuffer* AVAssetReaderTrackOutput::copyNextSampleBuffer()
{
    AVAssetReader* reader = m_Reader;
    if (reader == nullptr || reader->m_Status != AVAssetReaderStatusReading)
        return nullptr;
    // The end is noticed on the call after the last frame: with three frames, the fourth call
    // completes the reader.
    if (reader->m_NextFrame >= reader->m_EndFrame)
    {
        reader->m_Status = AVAssetReaderStatusCompleted;
        return nullptr;
    }
    const RawVideoHeader& header = reader->m_Header;
    // A pooled sample buffer that only the pool holds, else a new one.
    CMSampleBuffer* sample = nullptr;
    for (CMSampleBuffer* candidate : m_SamplePool)
        if (candidate->referenceCount == 1)
        {
            sample = candidate;
            break;
        }
    if (sample == nullptr)
    {
        sample = new CMSampleBuffer();
        CVObjectCreated();
        m_SamplePool.push_back(sample);
    }
    // The pool and the sample each hold the image, so a reused sample's image counts at least 2
    // and is given up here. If nobody else holds it, it falls to 1 and can be picked again below;
    // one that a caller retained stays above 1 and is passed over, so its pixels are not
    // overwritten.
    if (sample->imageBuffer == nullptr || sample->imageBuffer->referenceCount > 1)
    {
        CVRelease(sample->imageBuffer);
        sample->imageBuffer = nullptr;
        for (CVPixelBuffer* candidate : m_PixelPool)
            if (candidate->referenceCount == 1)
            {
                sample->imageBuffer = candidate;
                CVRetain(candidate);
                break;
            }
        if (sample->imageBuffer == nullptr)
        {
            CVPixelBuffer* buffer = nullptr;
            CVPixelBufferCreate(int32_t(header.width), int32_t(header.height), kCVPixelFormatType_32BGRA,
                                true, true, true, &buffer);
            buffer->imageContent = true;
            // The reference from creation goes to the pool, and the retain below is the sample's.
            m_PixelPool.push_back(buffer);
            CVRetain(buffer);
            sample->imageBuffer = buffer;
        }
    }
    // Decode: RGBA rows from the file into BGRA.
    const size_t frameBytes = FrameBytes(header);
    std::vector<uint8_t>& bytes = sample->imageBuffer->bytes;
    const long offset = long(kRawVideoHeaderSize + frameBytes * reader->m_NextFrame);
    if (std::fseek(reader->m_File, offset, SEEK_SET) != 0 ||
        std::fread(bytes.data(), 1, frameBytes, reader->m_File) != frameBytes)
    {
        // The sample has not been retained for the caller yet, so it simply remains free in the
        // pool.
        reader->m_Status = AVAssetReaderStatusFailed;
        reader->m_Error = NSError{-11800, "The file is shorter than its header says"};
        return nullptr;
    }
    // Swaps the first and third byte of each pixel in place: R G B A becomes B G R A.
    for (size_t i = 0; i < frameBytes; i += 4)
        std::swap(bytes[i], bytes[i + 2]);
    // Counted from the start of the file, not of the time range, and taken before the index moves
    // on: frame 45 at 30 per second is at 1.5 seconds.
    sample->presentationTime = CMTimeMake(reader->m_NextFrame, int32_t(header.framesPerSecond));
    ++reader->m_NextFrame;
    ++s_DecodedFrames;
    CVRetain(sample);
    return sample;
}

// Reads the header itself, so the asset need not be loaded first; remote videos are refused even
// when scripted. The range starts out as the whole file.
std::unique_ptr<AVAssetReader> AVAssetReader::Make(const std::shared_ptr<AVURLAsset>& asset, NSError* error)
{
    RawVideoHeader header;
    if (asset == nullptr || !IsFileURL(asset->url()) ||
        !ReadRawVideoHeader(FilePathOfURL(asset->url()), header))
    {
        if (error != nullptr)
            *error = NSError{-11838, "Operation Stopped"};
        return nullptr;
    }
    std::unique_ptr<AVAssetReader> reader(new AVAssetReader());
    reader->m_Path = FilePathOfURL(asset->url());
    reader->m_Header = header;
    reader->m_EndFrame = header.frameCount;
    return reader;
}

AVAssetReader::~AVAssetReader()
{
    if (m_Output != nullptr)
        m_Output->m_Reader = nullptr;
    if (m_File != nullptr)
        std::fclose(m_File);
}

void AVAssetReader::setTimeRange(const CMTime& start, const CMTime& duration)
{
    const double fps = m_Header.framesPerSecond;
    // Picks the first frame at or after the start: 0.05 seconds at 30 per second is 1.5, so frame
    // 2. The small subtraction keeps a rounding error from pushing an exact frame time to the next
    // frame.
    const double first = std::ceil(CMTimeGetSeconds(start) * fps - 1e-9);
    const double end = std::ceil((CMTimeGetSeconds(start) + CMTimeGetSeconds(duration)) * fps - 1e-9);
    m_NextFrame = uint32_t(std::clamp(first, 0.0, double(m_Header.frameCount)));
    // The end is exclusive and bounded below by the start, so a range can be empty but not
    // reversed: 1.0 second plus 0.5 at 30 per second covers frames 30 to 44.
    m_EndFrame = uint32_t(std::clamp(end, double(m_NextFrame), double(m_Header.frameCount)));
}

// Takes a single output, before reading starts, and only in the pixel order that the decoding
// writes.
bool AVAssetReader::canAddOutput(AVAssetReaderTrackOutput* output) const
{
    return !s_RefuseOutputs && output != nullptr && m_Output == nullptr &&
           m_Status == AVAssetReaderStatusUnknown && output->pixelFormat() == kCVPixelFormatType_32BGRA;
}

// A refused output is ignored without a report, so callers have to ask canAddOutput first.
void AVAssetReader::addOutput(AVAssetReaderTrackOutput* output)
{
    if (!canAddOutput(output))
        return;
    m_Output = output;
    output->m_Reader = this;
}

bool AVAssetReader::startReading()
{
    // A reader starts at most once. Without an output the status stays unknown, so the call can be
    // repeated after one is added.
    if (m_Status != AVAssetReaderStatusUnknown || m_Output == nullptr)
        return false;
    m_File = s_FailStart ? nullptr : std::fopen(m_Path.c_str(), "rb");
    if (m_File == nullptr)
    {
        m_Status = AVAssetReaderStatusFailed;
        m_Error = NSError{-11800, "The operation could not be completed"};
        return false;
    }
    m_Status = AVAssetReaderStatusReading;
    return true;
}

// A completed or failed reader keeps its status. The file stays open until the destructor.
void AVAssetReader::cancelReading()
{
    if (m_Status == AVAssetReaderStatusReading || m_Status == AVAssetReaderStatusUnknown)
        m_Status = AVAssetReaderStatusCancelled;
}

void ScriptReaderRefusesOutputs(bool refuse)
{
    s_RefuseOutputs = refuse;
}
void ScriptReaderStartFailure(bool fail)
{
    s_FailStart = fail;
}
// Counts over all readers of the process and is not reset, so compare two readings rather than
// expecting a total.
int64_t GetDecodedFrameCount()
{
    return s_DecodedFrames;
}
} // namespace ios
