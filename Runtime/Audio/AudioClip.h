#pragma once

#include <cstdint>

#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/Files/AsyncRead/StreamedResource.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Objects/BaseClasses/NamedObject.h"
#include "Runtime/Objects/Utility/IntrusiveList.h"

class Mutex;
class SoundManager;
class WWW;

// Kit sound types of clips (the kit's numbering).
enum ClipSoundType : int
{
    kClipTypeUnknown = 0,
    kClipTypeSampleBank = 8,
    kClipTypeIT = 10,
    kClipTypeMOD = 12,
    kClipTypeMPEG = 13,
    kClipTypeOggVorbis = 14,
    kClipTypeRaw = 16,
    kClipTypeS3M = 17,
    kClipTypeWAV = 20,
    kClipTypeXM = 21,
};

// The type of a lower-case file extension, 0 for none known.
int GetAudioTypeFromExtension(const char* extension);
// Known, and not a format this platform cannot stream.
bool IsAudioExtensionSupported(const char* extension);

// The process-wide audio mutex (the stream records' queues are reserved under it).
Mutex& GetAudioMutex();

// The kit's file callbacks over a download: the name the kit is given is the
// download (a WWW), whose bytes are read while they arrive. They run on the
// kit's loading threads and take the download's own lock.
audiokit::Result StreamFileOpen(const char* name, int unicode, unsigned int* fileSize, void** handle,
                                void** userData);
audiokit::Result StreamFileClose(void* handle, void* userData);
audiokit::Result StreamFileRead(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead,
                                void* userData);
audiokit::Result StreamFileSeek(void* handle, unsigned int position, void* userData);

// The sound description of a clip, where its data lies and its sound handle
// (class 271). Its data is a sample bank in a resource file.
class SampleClip : public NamedObject
{
public:
    static constexpr int kClassID = 271;

    SampleClip(MemoryLabel label, CreationMode mode);
    ~SampleClip() override;

    int GetClassID() const override { return kClassID; }
    void CleanupBeforeDestroy() override;
    ORVEX_DECLARE_OBJECT_TRANSFERS;
    static void RegisterClass();

    virtual int GetLoadState() const;

    uint32_t GetKitMode() const;
    uint32_t GetHandleFlags() const;
    void CreateHandle();
    bool LoadAudioData();
    bool UnloadAudioData();

    bool IsDataLoaded() const { return m_DataLoaded; }
    const SoundHandle& GetSoundHandle() const { return m_Sound; }
    SoundHandle& GetSoundHandle() { return m_Sound; }
    ListNode<SampleClip>& GetModifiedNode() { return m_ModifiedNode; }

    int m_Frequency;
    int m_Channels;
    int m_BitsPerSample;
    bool m_IsTrackerFormat;
    float m_Length;
    int m_LoadType;

protected:
    friend class SoundManager;
    SoundHandle m_Sound;

public:
    int m_SubsoundIndex;
    bool m_PreloadAudioData;
    bool m_LoadInBackground;
    bool m_Legacy3D;
    StreamedResource m_Resource;
    int m_CompressionFormat;

protected:
    void ForgetClipInSounds();

    ListNode<SampleClip> m_ModifiedNode;
    bool m_DataLoaded;
};

// The serialized clip of the data files (class 83).
class AudioClip : public SampleClip
{
public:
    static constexpr int kClassID = 83;

    AudioClip(MemoryLabel label, CreationMode mode);
    ~AudioClip() override;

    int GetClassID() const override { return kClassID; }
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int awakeMode) override;
    ORVEX_DECLARE_OBJECT_TRANSFERS;
    static void RegisterClass();

    // Run by the loader before AwakeAfterLoad: a preloading clip starts
    // opening its bank.
    void AfterReadFromFile() override;

    SoundChannel CreateChannel(bool paused, uint64_t startTick = 0);
    bool Reload();
    SoundHandle CreateSound();

    SoundHandle::Instance* GetPendingInstance() const { return m_PendingInstance; }

    // A clip made from a download: its kit sound type and sample format,
    // the download (a reference is held), and how it is to be played.
    struct StreamInfo
    {
        int type = 0;
        int format = 0;
        WWW* stream = nullptr;
        bool bound = false;
        bool streaming = false;
        bool decompress = false;
        dynamic_array<uint8_t> queue{kMemAudioData};
    };
    // Binds the clip to a download; false (with the reason logged) for a
    // type that cannot be told or played that way.
    bool OpenStream(WWW* stream, bool streaming, bool decompress, int soundType = 0);
    const StreamInfo* GetStreamInfo() const { return m_StreamInfo; }

private:
    StreamInfo* m_StreamInfo;
    SoundHandle::Instance* m_PendingInstance;
};
