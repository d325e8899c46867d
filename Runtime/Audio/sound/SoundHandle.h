#pragma once

#include <cstdint>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioKitCallbacks.h"
#include "Runtime/Audio/sound/WeakPtr.h"
#include "Runtime/Files/AsyncRead/StreamedResource.h"
#include "Runtime/Objects/Utility/IntrusiveList.h"

class SampleClip;
class SoundChannel;
class SoundChannelInstance;
class SoundManager;

// A counted handle to one kit sound of the sound manager. Copies share the
// instance; when the last handle goes, a loaded or failed sound is disposed
// and the next manager update releases it. A handle outlives its instance:
// it then has none and load state 0.
class SoundHandle
{
public:
    class Instance;

    // 0 no instance, 1 the bank opens in the background, 2 the subsound
    // opens, 3 loaded, 4 failed.
    enum LoadState : int
    {
        kLoadStateNone = 0,
        kLoadStateBankOpening = 1,
        kLoadStateSubSoundOpening = 2,
        kLoadStateLoaded = 3,
        kLoadStateFailed = 4,
    };

    SoundHandle() : m_Shared(nullptr) {}
    explicit SoundHandle(Instance* instance);
    SoundHandle(const SoundHandle& other);
    SoundHandle& operator=(const SoundHandle& other);
    ~SoundHandle();

    void Release() { *this = SoundHandle(); }
    Instance* operator->() const { return Get(); }
    Instance* Get() const;
    bool IsNull() const { return Get() == nullptr; }
    bool IsValid() const { return Get() != nullptr; }
    bool operator==(const SoundHandle& other) const { return m_Shared == other.m_Shared; }

    SoundChannel CreateChannel(bool paused);

private:
    WeakPtr<Instance>::SharedData* m_Shared;
};

// One kit sound with its load state, its channels and the identity of the
// data it came from. Owned by the sound manager's lists.
class SoundHandle::Instance
{
public:
    explicit Instance(SoundManager& manager);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    SoundChannel CreateChannel(SoundHandle& handle, bool paused);
    void UpdateLoadState();
    void ReleaseIfNotReferenced();
    void Dispose();

    LoadState GetLoadState() const { return m_LoadState; }
    audiokit::Sound* GetSound() const { return m_Sound; }
    audiokit::Sound* GetBank() const { return m_FSB; }
    uint32_t GetMode() const { return m_Mode; }
    uint32_t GetHandleFlags() const { return m_HandleFlags; }
    SampleClip* GetClip() const { return m_Clip; }
    bool IsDisposed() const { return m_Disposed; }
    int GetUpdateCount() const { return m_UpdateCount; }
    const StreamedResource& GetResource() const { return m_Resource; }
    // The other instances made for the same clip data (one per playback).
    Instance* GetNextInRing() const { return m_RingNext; }
    const List<SoundChannelInstance>& GetChannels() const { return m_Channels; }
    const List<SoundChannelInstance>& GetWaitingChannels() const { return m_WaitingChannels; }
    WeakPtr<Instance>::SharedData* GetSharedData() const { return m_Shared; }

    // Identity and state, set by the sound manager.
    ListNode<Instance> m_Node;
    SoundUserData m_UserData;
    int m_SubSoundIndex;
    List<SoundChannelInstance> m_Channels;
    audiokit::Sound* m_FSB;
    audiokit::Sound* m_Sound;
    LoadState m_LoadState;
    uint32_t m_Mode;
    SampleClip* m_Clip;
    uint32_t m_HandleFlags;
    StreamedResource m_Resource;
    List<SoundChannelInstance> m_WaitingChannels;
    Instance* m_RingPrev;
    Instance* m_RingNext;
    int m_UpdateCount;
    bool m_Disposed;

private:
    friend class SoundManager;
    // Starts a waiting or new channel on the loaded sound; false when the
    // kit did not give a channel (the channel keeps waiting on result 54).
    bool StartChannel(SoundChannelInstance& channel, bool applyState, bool* keepWaiting);
    void LeaveRing();
    void LinkIntoRingAfter(Instance& other);
    void DropSharedData();

    SoundManager& m_Manager;
    WeakPtr<Instance>::SharedData* m_Shared;
};

// The load state of a handle, 0 when it has no instance.
namespace SoundHandleAPI
{
SoundHandle::LoadState GetLoadState(const SoundHandle& handle);
}
