#pragma once

#include <cstdint>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/Files/AsyncRead/StreamedResource.h"
#include "Runtime/Objects/Utility/IntrusiveList.h"

class SampleClip;

// Ends the process when a loop that waits on the kit runs for more than 15
// seconds: "Stuck in loop at %s line %d" is printed and logged, then exit
// status 1. The clock can be replaced (tests).
class StuckLoopWatchdog
{
public:
    typedef double (*Clock)();
    StuckLoopWatchdog(const char* file, int line);
    void Check() const;

    static constexpr double kTimeoutSeconds = 15.0;
    // Null restores the monotonic clock.
    static void SetClock(Clock clock);

private:
    const char* m_File;
    int m_Line;
    double m_Start;
};

// The owner of every kit sound the clips use and of the channels that play
// them: instances wait in the pending list while the kit opens them, sit in
// the loaded list once ready and in the disposed list until an update
// releases them. Main thread only. The audio manager makes it when the kit
// has started and deletes it when the kit stops.
class SoundManager
{
public:
    explicit SoundManager(audiokit::System& system);
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    SoundHandle GetHandle(const StreamedResource& resource, int subSoundIndex, uint32_t mode,
                          uint32_t handleFlags, SampleClip* clip);
    audiokit::Result CreateKitSound(SoundHandle::Instance** instance, const char* nameOrData, uint32_t mode,
                                    SampleClip* clip, unsigned int length, unsigned int fileOffset,
                                    audiokit::CreateSoundExInfo* exinfo = nullptr);
    SoundHandle IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource,
                                   uint32_t handleFlags, int subSoundIndex, SoundHandle::LoadState state);
    void ApplyLoopPoints(SampleClip* clip, audiokit::Sound* sound);
    SoundHandle GetHandleFromFMODSound(SoundHandle::Instance* instance, uint32_t handleFlags,
                                       SampleClip* clip);
    audiokit::Result CreateSoundInternal(const char* name, uint32_t mode, audiokit::CreateSoundExInfo* exinfo,
                                         SoundHandle& handle, uint32_t handleFlags, SampleClip* clip);
    audiokit::Sound* GetSubSound(audiokit::Sound* bank, int index);

    void DisposeSound(SoundHandle::Instance* instance);
    void DynamicUnload(SoundHandle::Instance* instance);
    void RegisterModifiedClip(SampleClip& clip);
    void UnloadDynamicClip(SampleClip& clip);
    void OnExitPlayMode();
    static void OnExitPlayModeStatic();

    void Update();
    void UpdateChannels();
    void FlushDisposedSounds();

    // Statistics of the last update.
    uint32_t GetPendingProcessed() const { return m_PendingProcessed; }
    uint32_t GetLoadedCount() const { return m_LoadedCount; }
    uint32_t GetDisposedReleased() const { return m_DisposedReleased; }
    uint32_t GetDisposedKept() const { return m_DisposedKept; }

    audiokit::System& GetSystem() const { return m_System; }
    const List<SoundHandle::Instance>& GetPending() const { return m_Pending; }
    const List<SoundHandle::Instance>& GetLoaded() const { return m_Loaded; }
    const List<SoundHandle::Instance>& GetDisposed() const { return m_Disposed; }
    const List<SoundChannelInstance>& GetChannels() const { return m_AllChannels; }
    List<SoundChannelInstance>& GetChannelList() { return m_AllChannels; }

private:
    friend class SoundHandle::Instance;
    // The waiting channels of a sound that has just loaded.
    void StartWaitingChannels(SoundHandle::Instance& instance);
    // The waiting channels of a loaded sound whose start the kit deferred.
    void RetryDeferredChannels(SoundHandle::Instance& instance);
    void DestroyInstance(SoundHandle::Instance* instance);

    audiokit::System& m_System;
    List<SoundChannelInstance> m_AllChannels;
    List<SoundHandle::Instance> m_Pending;
    List<SoundHandle::Instance> m_Loaded;
    List<SoundHandle::Instance> m_Disposed;
    uint32_t m_PendingProcessed;
    uint32_t m_LoadedCount;
    uint32_t m_DisposedReleased;
    uint32_t m_DisposedKept;
    List<SampleClip> m_ModifiedClips;
};

// The current sound manager (null while the kit is not running).
SoundManager* GetSoundManager();
void SetSoundManager(SoundManager* manager);
