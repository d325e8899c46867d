/*
 * Holds a clip's sound description and turns it into a sound handle from one of two origins: a
 * sample bank in a resource file, or a download the kit reads through file callbacks. For a
 * preloaded bank, AfterReadFromFile starts the opening and AwakeAfterLoad moves the pending
 * instance into m_Sound; other banks wait for LoadAudioData. For a download, OpenStream records
 * the binding and Reload tries to build the sound. CleanupBeforeDestroy has to run before the
 * destructor, because it gives back the download reference and the pending instance.
 */
#include "Runtime/Audio/AudioClip.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Files/WWW/WWW.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
constexpr const char* kSourcePath = "Runtime/Audio/AudioClip";

struct ClipClassRegistration
{
    ClipClassRegistration()
    {
        InstallPlayerClassCallbacks(SampleClip::kClassID, &SampleClip::RegisterClass, nullptr, nullptr,
                                    nullptr);
        InstallPlayerClassCallbacks(AudioClip::kClassID, &AudioClip::RegisterClass, nullptr, nullptr,
                                    nullptr);
    }
} s_ClipClassRegistration;

// A missing manager counts as disabled, so code past this test may rely on GetAudioManager().
bool IsAudioDisabled()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager == nullptr || manager->m_DisableAudio;
}

// The awake mode bit of a load whose bank was opened before the awake call.
constexpr int kAwakeFromLoadMode = 1;
} // namespace

// The mutex is a local static, so it is constructed on first use and does not depend on the order
// in which other static objects are initialized.
Mutex& GetAudioMutex()
{
    static Mutex s_AudioMutex;
    return s_AudioMutex;
}

// ---------------------------------------------------------------------------
// The stream callbacks.

namespace
{
// One open download as the kit sees it. `size` is the estimate made at opening and stays fixed
// while the received byte count grows; `position` is the next byte to read. The record takes no
// reference of its own on the download.
struct StreamFileHandle
{
    unsigned int position;
    WWW* stream;
    unsigned int size;
};

// The download's lock for the length of a callback.
class PartialDataLock
{
public:
    explicit PartialDataLock(WWW& stream) : m_Stream(stream) { m_Stream.LockPartialData(); }
    ~PartialDataLock() { m_Stream.UnlockPartialData(); }
    // A copy would unlock the same download a second time, so copying is barred.
    PartialDataLock(const PartialDataLock&) = delete;
    PartialDataLock& operator=(const PartialDataLock&) = delete;

private:
    WWW& m_Stream;
};

// The extension of the address's path, in lower case ("" for none).
std::string UrlExtension(const char* url)
{
    std::string path = url != nullptr ? url : "";
    // The query and fragment go first, because they may hold dots and slashes of their own:
    // "music/Theme.WAV?v=1.2" becomes "music/Theme.WAV" and ends up as "wav".
    path = path.substr(0, path.find_first_of("?#"));
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory, so "v1.2/theme" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string extension = path.substr(dot + 1);
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}
} // namespace

audiokit::Result StreamFileOpen(const char* name, int, unsigned int* fileSize, void** handle, void** userData)
{
    WWW* stream = reinterpret_cast<WWW*>(const_cast<char*>(name));
    if (stream == nullptr)
        return audiokit::kErrInvalidParam;
    if (userData != nullptr)
        *userData = nullptr;
    // Both figures are read under one lock, because the estimate below divides one by the other.
    PartialDataLock lock(*stream);
    const size_t received = stream->GetPartialSize();
    const float progress = stream->GetProgress();
    // No bytes, or bytes with no progress to estimate the whole from: not yet.
    if (received == 0 || !(progress > 0.0f))
        return audiokit::kErrNotReadyConnection;
    // The whole size is estimated from the share received: 50000 bytes at progress 0.25 give
    // 200000. Capping progress at 1 keeps the estimate from falling below the bytes already here.
    const unsigned int size =
        static_cast<unsigned int>(static_cast<double>(received) / std::min(progress, 1.0f));
    *handle = ORVEX_NEW(StreamFileHandle, kMemAudio){0, stream, size};
    *fileSize = size;
    return audiokit::kOk;
}

audiokit::Result StreamFileClose(void* handle, void*)
{
    if (handle == nullptr)
        return audiokit::kErrInvalidParam;
    StreamFileHandle* file = static_cast<StreamFileHandle*>(handle);
    // Only the record is freed; the download belongs to the clip's stream record.
    ORVEX_DELETE(file, kMemAudio);
    return audiokit::kOk;
}

// Copies what has arrived from the current position on and moves the position by that count. With
// position 1000, 1500 bytes received and 2048 asked for, it copies 500, sets the position to 1500
// and returns the end-of-file code along with the 500 bytes.
audiokit::Result StreamFileRead(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead, void*)
{
    StreamFileHandle* file = static_cast<StreamFileHandle*>(handle);
    *bytesRead = 0;
    if (file == nullptr || file->stream == nullptr)
        return audiokit::kErrInvalidParam;
    PartialDataLock lock(*file->stream);
    const size_t received = file->stream->GetPartialSize();
    // This test also guards the unsigned subtraction below, which would wrap to a huge count if
    // the position lay past the received bytes.
    if (received < file->position)
        return audiokit::kErrNotReadyConnection;
    const unsigned int count = static_cast<unsigned int>(std::min<size_t>(size, received - file->position));
    if (count > 0)
        std::memcpy(buffer, file->stream->GetPartialData() + file->position, count);
    file->position += count;
    *bytesRead = count;
    return count < size ? audiokit::kErrFileEof : audiokit::kOk;
}

audiokit::Result StreamFileSeek(void* handle, unsigned int position, void*)
{
    StreamFileHandle* file = static_cast<StreamFileHandle*>(handle);
    if (file == nullptr || file->stream == nullptr)
        return audiokit::kErrInvalidParam;
    PartialDataLock lock(*file->stream);
    // The target must lie within both the bytes received so far and the size reported at opening;
    // a refused seek leaves the position as it was. Seeking exactly to the end is allowed.
    if (position > file->stream->GetPartialSize() || position > file->size)
        return audiokit::kErrFileCouldNotSeek;
    file->position = position;
    return audiokit::kOk;
}

// The comparison is exact, so "WAV" and ".wav" both give kClipTypeUnknown. UrlExtension delivers
// the lower-case form without the dot that this table expects.
int GetAudioTypeFromExtension(const char* extension)
{
    if (extension == nullptr)
        return kClipTypeUnknown;
    static const struct
    {
        const char* extension;
        int type;
    } kTypes[] = {{"ogg", kClipTypeOggVorbis}, {"mp2", kClipTypeMPEG}, {"mp3", kClipTypeMPEG},
                  {"wav", kClipTypeWAV},       {"it", kClipTypeIT},    {"xm", kClipTypeXM},
                  {"s3m", kClipTypeS3M},       {"mod", kClipTypeMOD}};
    for (const auto& entry : kTypes)
    {
        if (std::strcmp(entry.extension, extension) == 0)
            return entry.type;
    }
    return kClipTypeUnknown;
}

bool IsAudioExtensionSupported(const char* extension)
{
    const int type = GetAudioTypeFromExtension(extension);
    // Ogg Vorbis is known to the table but refused here, in line with the refusal in OpenStream.
    return type != kClipTypeUnknown && type != kClipTypeOggVorbis;
}

// ---------------------------------------------------------------------------
// SampleClip.

SampleClip::SampleClip(MemoryLabel label, CreationMode mode)
    : NamedObject(label, mode), m_Frequency(0), m_Channels(0), m_BitsPerSample(0), m_IsTrackerFormat(false),
      m_Length(0.0f), m_LoadType(0), m_SubsoundIndex(0), m_PreloadAudioData(true), m_LoadInBackground(false),
      m_Legacy3D(false), m_CompressionFormat(0), m_ModifiedNode(this), m_DataLoaded(false)
{
}

SampleClip::~SampleClip()
{
    m_ModifiedNode.RemoveFromList();
}

void SampleClip::RegisterClass()
{
    RegisterBaseClassIfNeeded(NamedObject::kClassID);
    RegisterObjectClass(kClassID, NamedObject::kClassID, "SampleClip", sizeof(SampleClip),
                        &ProduceObjectOfClass<SampleClip>, false);
}

// Walks the circular list of instances that starts at this clip's handle and clears the back
// pointer in each. It has to run before m_Sound is released, because the handle is the way into
// the ring.
void SampleClip::ForgetClipInSounds()
{
    // Sounds that outlive the clip (kept by playing channels) no longer name it.
    SoundHandle::Instance* first = m_Sound.Get();
    if (first == nullptr)
        return;
    SoundHandle::Instance* instance = first;
    // The test comes after the body since the walk starts on the element that also ends it; a ring
    // of one is visited once.
    do
    {
        instance->m_Clip = nullptr;
        instance = instance->m_RingNext;
    } while (instance != first);
}

void SampleClip::CleanupBeforeDestroy()
{
    ForgetClipInSounds();
    m_Sound.Release();
    m_ModifiedNode.RemoveFromList();
    NamedObject::CleanupBeforeDestroy();
}

// Carries only the base data; the sound fields declared in this class are transferred by
// AudioClip::Transfer.
template <class TransferFunction> void SampleClip::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(SampleClip)

uint32_t SampleClip::GetKitMode() const
{
    // The compression format picks the base bits; the background and load type bits are added to
    // them below.
    uint32_t mode =
        (m_CompressionFormat == 4 || m_CompressionFormat == 5 || m_CompressionFormat == 8) ? 0x32u : 0x52u;
    // Tracker clips never get the non-blocking bit: a request for background loading is logged as
    // an error and the load blocks.
    if (m_IsTrackerFormat)
    {
        mode |= audiokit::kModeAccurateTime;
        if (m_LoadInBackground)
            ErrorStringObject(
                "At present background loading of tracked music files is not supported and will "
                "therefore block the system. Consider changing the load type of the AudioClip such "
                "that it is loaded when the scene is initialized.",
                GetInstanceID());
    }
    else if (m_LoadInBackground)
        mode |= audiokit::kModeNonBlocking;
    // The corrections work on a local copy, so the serialized m_LoadType stays as it was. The two
    // cases exclude each other by channel count: a compressed 6-channel clip with load type 1
    // becomes 2 (stream), while a stereo clip of 0.3 seconds with load type 2 becomes 1
    // (compressed sample).
    int loadType = m_LoadType;
    if (m_Channels > 2 && m_CompressionFormat != 0 && loadType == 1)
        loadType = 2;
    if (m_Channels <= 2 && m_Length < 0.5f && loadType == 2)
        loadType = 1;
    if (loadType == 2)
        mode |= audiokit::kModeCreateStream;
    else if (loadType == 1)
        mode |= audiokit::kModeCreateCompressedSample;
    else if (loadType == 0)
        mode |= audiokit::kModeCreateSample;
    return mode;
}

uint32_t SampleClip::GetHandleFlags() const
{
    // Asking GetKitMode instead of m_LoadType makes the corrected load type count, so the flags
    // agree with the mode the sound is opened with.
    if ((GetKitMode() & audiokit::kModeCreateStream) != 0)
        return 2;
    // Tracker clips with load type 1 get the same flags as streams, although their mode asks for a
    // compressed sample.
    if (m_IsTrackerFormat && m_LoadType == 1)
        return 2;
    return 0;
}

void SampleClip::CreateHandle()
{
    if (IsAudioDisabled())
        return;
    // A clip that does not preload gets a handle only after LoadAudioData has set m_DataLoaded. A
    // clip with no resource path, such as one made from a download, has no bank to open.
    if ((!m_PreloadAudioData && !m_DataLoaded) || m_Resource.m_Source.empty())
        return;
    SoundManager* manager = GetSoundManager();
    if (manager == nullptr)
        return;
    m_Sound = manager->GetHandle(m_Resource, m_SubsoundIndex, GetKitMode(), GetHandleFlags(), this);
}

// Returns false when there is nothing to do, either because the clip preloads or because it is
// already loaded. With audio disabled it reports true without touching any state.
bool SampleClip::LoadAudioData()
{
    if (IsAudioDisabled())
        return true;
    if (m_PreloadAudioData || m_DataLoaded)
        return false;
    // The flag must be set before CreateHandle, which returns early for a non-preloading clip that
    // is not marked loaded.
    m_DataLoaded = true;
    CreateHandle();
    if (SoundManager* manager = GetSoundManager())
        manager->RegisterModifiedClip(*this);
    return true;
}

// Undoes LoadAudioData for clips that do not preload. An unfinished load only draws a warning and
// the unload goes ahead.
bool SampleClip::UnloadAudioData()
{
    if (IsAudioDisabled())
        return true;
    if (m_PreloadAudioData)
    {
        ErrorStringObject(
            "Currently only clips that are not pre-loaded can be unloaded via UnloadAudioData().",
            GetInstanceID());
        return false;
    }
    if (!m_DataLoaded)
        return false;
    const int state = SoundHandleAPI::GetLoadState(m_Sound);
    if (state != SoundHandle::kLoadStateLoaded && state != SoundHandle::kLoadStateFailed)
        WarningStringObject(
            "Dynamically unloading a sound that hasn't finished loading yet. If you see this "
            "message a lot, some scripts may be doing too many dynamic load/unload operations "
            "which will negatively affect performance.",
            GetInstanceID());
    m_DataLoaded = false;
    // The manager is told while the clip still holds its handle; the release follows.
    if (SoundManager* manager = GetSoundManager())
        manager->UnloadDynamicClip(*this);
    m_Sound.Release();
    return true;
}

int SampleClip::GetLoadState() const
{
    if (IsAudioDisabled())
        return 0;
    return SoundHandleAPI::GetLoadState(m_Sound);
}

// ---------------------------------------------------------------------------
// AudioClip.

AudioClip::AudioClip(MemoryLabel label, CreationMode mode)
    : SampleClip(label, mode), m_StreamInfo(nullptr), m_PendingInstance(nullptr)
{
}

// Frees only the record. The download reference in it is given back earlier, by
// CleanupBeforeDestroy.
AudioClip::~AudioClip()
{
    if (m_StreamInfo != nullptr)
        ORVEX_DELETE(m_StreamInfo, kMemAudio);
}

// Checks the type first and changes the binding only when every check has passed. True means the
// clip is bound, not that it can play: for a download that is not streamed, Reload makes no sound
// until all the data is there.
bool AudioClip::OpenStream(WWW* stream, bool streaming, bool decompress, int soundType)
{
    if (stream == nullptr)
        return false;
    if (m_StreamInfo == nullptr)
        m_StreamInfo = ORVEX_NEW(StreamInfo, kMemAudio)();
    const char* url = stream->GetUrl();
    const std::string extension = UrlExtension(url);
    // An explicit type wins over the address, so a path ending in "mp3" with soundType 20 is
    // treated as WAV.
    const int type = soundType != 0 ? soundType : GetAudioTypeFromExtension(extension.c_str());
    if (type == kClipTypeUnknown)
    {
        ErrorStringObject(
            FormatString("Unable to determine the audio type from the URL (%s) . Please specify the type.",
                         url != nullptr ? url : "")
                .c_str(),
            GetInstanceID());
        return false;
    }
    if (streaming &&
        (type == kClipTypeIT || type == kClipTypeMOD || type == kClipTypeS3M || type == kClipTypeXM))
    {
        ErrorStringObject("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully "
                          "downloaded before they can play.",
                          GetInstanceID());
        return false;
    }
    // This refusal holds whether or not `streaming` is set.
    if (type == kClipTypeOggVorbis)
    {
        ErrorStringObject(
            FormatString("Streaming of '%s' on this platform is not supported", extension.c_str()).c_str(),
            GetInstanceID());
        return false;
    }
    // Binding the same download again takes no second reference, which keeps the count matched to
    // the single Release in CleanupBeforeDestroy. The new download is retained before the old one
    // is let go, and the old one stops naming this clip.
    if (m_StreamInfo->stream != stream)
    {
        stream->Retain();
        if (m_StreamInfo->stream != nullptr)
        {
            m_StreamInfo->stream->SetAudioClip(nullptr);
            m_StreamInfo->stream->Release();
        }
        m_StreamInfo->stream = stream;
    }
    stream->SetAudioClip(this);
    m_StreamInfo->type = type;
    m_StreamInfo->bound = true;
    m_StreamInfo->streaming = streaming;
    m_StreamInfo->decompress = decompress;
    {
        ScopedMutexLock lock(GetAudioMutex());
        m_StreamInfo->queue.reserve(65536);
    }
    Reload();
    return true;
}

void AudioClip::RegisterClass()
{
    RegisterBaseClassIfNeeded(SampleClip::kClassID);
    RegisterObjectClass(kClassID, SampleClip::kClassID, "AudioClip", sizeof(AudioClip),
                        &ProduceObjectOfClass<AudioClip>, false);
}

template <class TransferFunction> void AudioClip::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    // Remapping object references needs no plain values, so that pass visits the resource alone.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemap>)
    {
        transfer.Transfer(m_Resource, "m_Resource");
        return;
    }
    else
    {
        // The order of these calls is the layout of the serialized data, so a field moved or added
        // here changes what existing data reads as. Each Align follows a run of bools and brings
        // the stream back to alignment before the next wider field.
        transfer.Transfer(m_LoadType, "m_LoadType");
        transfer.Transfer(m_Channels, "m_Channels");
        transfer.Transfer(m_Frequency, "m_Frequency");
        transfer.Transfer(m_BitsPerSample, "m_BitsPerSample");
        transfer.Transfer(m_Length, "m_Length");
        transfer.Transfer(m_IsTrackerFormat, "m_IsTrackerFormat");
        transfer.Align();
        transfer.Transfer(m_SubsoundIndex, "m_SubsoundIndex");
        transfer.Transfer(m_PreloadAudioData, "m_PreloadAudioData");
        transfer.Transfer(m_LoadInBackground, "m_LoadInBackground");
        transfer.Transfer(m_Legacy3D, "m_Legacy3D");
        transfer.Align();
        transfer.Transfer(m_Resource, "m_Resource");
        transfer.Transfer(m_CompressionFormat, "m_CompressionFormat");
    }
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(AudioClip)

void AudioClip::CleanupBeforeDestroy()
{
    ForgetClipInSounds();
    m_Sound.Release();
    if (m_StreamInfo != nullptr && m_StreamInfo->stream != nullptr)
    {
        m_StreamInfo->stream->SetAudioClip(nullptr);
        m_StreamInfo->stream->Release();
        m_StreamInfo->stream = nullptr;
        m_StreamInfo->bound = false;
    }
    // The pending instance is not yet owned by m_Sound, so releasing the handle above did not
    // cover it. It is wrapped in a temporary handle to reach an instance that the manager can
    // dispose of.
    if (m_PendingInstance != nullptr)
    {
        // Opened by the loader but never awoken: it goes with the clip.
        SoundManager* manager = GetSoundManager();
        SoundHandle orphan =
            manager != nullptr
                ? manager->IntegrateFMODSound(m_PendingInstance, m_Resource, 0, m_SubsoundIndex,
                                              SoundHandle::kLoadStateBankOpening)
                : SoundHandle();
        m_PendingInstance = nullptr;
        SoundHandle::Instance* instance = orphan.Get();
        if (manager != nullptr && instance != nullptr)
        {
            // The clip is going away, so the instance must not point back to it during disposal.
            instance->m_Clip = nullptr;
            manager->DisposeSound(instance);
        }
    }
    SampleClip::CleanupBeforeDestroy();
}

void AudioClip::AfterReadFromFile()
{
    // A pending instance means an opening is already under way; starting another would overwrite
    // the only pointer to it.
    if (IsAudioDisabled() || !m_PreloadAudioData || m_Resource.m_Source.empty() ||
        m_PendingInstance != nullptr)
        return;
    SoundManager* manager = GetSoundManager();
    if (manager == nullptr)
        return;
    manager->CreateKitSound(&m_PendingInstance, m_Resource.m_Source.c_str(), GetKitMode(), this,
                            static_cast<unsigned int>(m_Resource.m_Size),
                            static_cast<unsigned int>(m_Resource.m_Offset));
}

// Without the load bit the clip was changed in place, so the sound is rebuilt from scratch. With
// it, the bank opened by AfterReadFromFile is taken over instead of being opened again.
void AudioClip::AwakeAfterLoad(int awakeMode)
{
    SampleClip::AwakeAfterLoad(awakeMode);
    if ((awakeMode & kAwakeFromLoadMode) == 0)
    {
        Reload();
        return;
    }
    if (m_PendingInstance != nullptr)
    {
        if (SoundManager* manager = GetSoundManager())
            m_Sound = manager->IntegrateFMODSound(m_PendingInstance, m_Resource, GetHandleFlags(),
                                                  m_SubsoundIndex, SoundHandle::kLoadStateBankOpening);
        // Ownership has passed to m_Sound; clearing the pointer keeps CleanupBeforeDestroy from
        // disposing of the same instance.
        m_PendingInstance = nullptr;
    }
}

SoundChannel AudioClip::CreateChannel(bool paused, uint64_t startTick)
{
    if (IsAudioDisabled())
        return SoundChannel();
    // The handle is made on demand, so a clip whose sound was released can still play if
    // CreateHandle's conditions hold.
    if (m_Sound.IsNull())
        CreateHandle();
    SoundChannel channel = m_Sound.CreateChannel(paused);
    // Zero means no scheduled start. The kit takes the 64-bit clock value as two 32-bit halves,
    // high first: 0x100000005 is passed as 1 and 5.
    if (startTick != 0 && channel.IsValid())
        CheckKitCall(
            channel->setDelay(audiokit::kDelayDSPClockStart, static_cast<unsigned int>(startTick >> 32),
                              static_cast<unsigned int>(startTick)),
            kSourcePath, __LINE__,
            "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, (UInt32)(startTick >> 32), (UInt32)startTick)");
    return channel;
}

bool AudioClip::Reload()
{
    if (IsAudioDisabled())
        return false;
    // The old sound is let go before the new one is requested, so a failed rebuild leaves the clip
    // without a sound.
    m_Sound.Release();
    m_Sound = CreateSound();
    return m_Sound.IsValid();
}

SoundHandle AudioClip::CreateSound()
{
    if (IsAudioDisabled())
        return SoundHandle();
    // No stream record means that the clip's data is a bank in a resource file.
    if (m_StreamInfo == nullptr)
    {
        CreateHandle();
        return m_Sound;
    }
    if (!m_StreamInfo->bound || m_StreamInfo->stream == nullptr)
        return SoundHandle();
    WWW& stream = *m_StreamInfo->stream;
    // A download that is not streamed must be complete: at progress 0.6 the result is an empty
    // handle and Reload returns false, so it has to be called again later. A streamed one goes on
    // at once.
    if (!m_StreamInfo->streaming && stream.GetProgress() < 1.0f)
        return SoundHandle();
    SoundManager* manager = GetSoundManager();
    if (manager == nullptr)
        return SoundHandle();
    SoundHandle::Instance* instance = GetAudioManager().CreateSoundFromStream(
        &stream, m_StreamInfo->type, m_StreamInfo->format, this, m_Frequency, m_Channels,
        m_StreamInfo->streaming, m_StreamInfo->decompress);
    m_Sound = manager->GetHandleFromFMODSound(instance, 0, this);
    return m_Sound;
}
