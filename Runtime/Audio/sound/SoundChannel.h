#pragma once

#include <atomic>
#include <cstdint>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioKitCallbacks.h"
#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/Audio/sound/WeakPtr.h"
#include "Runtime/Objects/Utility/IntrusiveList.h"

class AudioSource;
class SoundChannel;

// The kit result check: a result other than 0 is logged as
// "%s(%d) : Error executing %s (%s)" with the unit's source path, the line,
// the call's text and the kit's error text. True for 0.
bool ReportFailedKitCall(audiokit::Result result, const char* sourcePath, int line, const char* callText);
inline bool CheckKitCall(audiokit::Result result, const char* sourcePath, int line, const char* callText)
{
    // Inline for the usual result: every channel operation checks one.
    return result == audiokit::kOk || ReportFailedKitCall(result, sourcePath, line, callText);
}

// True on the main thread; elsewhere logs
// "Function %s may only be called from main thread!" with the signature text.
bool CheckMainThread(const char* signature);

// The common base of channel instances (no data of its own).
class SoundChannelSharedDefs
{
};

// One playing voice of the kit as the engine sees it: it exists before the
// kit has a channel for it (its sound still loading, a deferred start) and
// buffers every parameter until SetFMODChannel attaches one, then replays
// what is pending in a fixed order. Holders keep a SoundChannel, a weak
// reference that turns empty when the instance dies. Main thread only.
class SoundChannelInstance : public SoundChannelSharedDefs
{
public:
    // The buffered parameters and the masks of what waits for a kit channel.
    struct ParameterBuffer
    {
        // Bits of the 3D pending mask.
        enum : uint16_t
        {
            k3DPos = 1 << 0,
            k3DVel = 1 << 1,
            k3DOrientation = 1 << 2,
            k3DInsideConeAngle = 1 << 3,
            k3DOutsideConeAngle = 1 << 4,
            k3DOutsideVolume = 1 << 5,
            k3DDopplerLevel = 1 << 6,
            k3DMinDist = 1 << 7,
            k3DMaxDist = 1 << 8,
            k3DPanLevel = 1 << 9,
            k3DSpread = 1 << 10,
            k3DCallback = 1 << 11,
            k3DGroup = 1 << 12,
        };
        // Bits of the pending mask (delayhi of kinds 0..3 are bits 0..3,
        // delaylo bits 4..7).
        enum : uint16_t
        {
            kDelayHi = 1 << 0,
            kDelayLo = 1 << 4,
            kPan = 1 << 8,
            kPositionPCM = 1 << 9,
            kPositionMs = 1 << 10,
            kPriority = 1 << 11,
            kReverbProperties = 1 << 12,
            kMute = 1 << 13,
            kLoop = 1 << 14,
            kAnyPending = 1 << 15,
        };

        audiokit::Vector pos{};
        audiokit::Vector vel{};
        audiokit::Vector orientation{};
        float insideconeangle = 0.0f;
        float outsideconeangle = 0.0f;
        float outsidevolume = 0.0f;
        float dopplerlevel = 0.0f;
        float minDist = 0.0f;
        float maxDist = 0.0f;
        float panlevel = 0.0f;
        float spread = 0.0f;
        audiokit::ChannelEndCallback callback = nullptr;
        audiokit::ChannelGroup* group = nullptr;
        unsigned int delayhi[4] = {};
        unsigned int delaylo[4] = {};
        float pan = 0.0f;
        unsigned int position_pcm = 0;
        unsigned int position_ms = 0;
        int32_t priority = 0;
        audiokit::ReverbChannelProperties reverbproperties{};
        bool mute = false;
        bool loop = false;
        uint16_t pending3D = 0;
        uint16_t pending = 0;

        // Marks items pending (no kit channel) or clears them (sent to the kit).
        void Mark3D(uint16_t bits, bool hasChannel);
        void Mark(uint16_t bits, bool hasChannel);
        // Replays every pending item in the fixed order, then clears it.
        void Apply(audiokit::Channel* channel);
    };

    // Flags word.
    enum : uint32_t
    {
        kFlagOneShot = 1 << 0,
    };

    SoundChannelInstance(const SoundHandle& sound, bool paused);
    virtual ~SoundChannelInstance();
    SoundChannelInstance(const SoundChannelInstance&) = delete;
    SoundChannelInstance& operator=(const SoundChannelInstance&) = delete;

    void SetFMODChannel(audiokit::Channel* fmodchannel);
    audiokit::Channel* GetFMODChannel() const { return m_FMODChannel; }
    void ApplyBufferedParameters();

    audiokit::Result set3DAttributes(const audiokit::Vector* position, const audiokit::Vector* velocity);
    audiokit::Result set3DDopplerLevel(float level);
    audiokit::Result set3DMinMaxDistance(float minimum, float maximum);
    audiokit::Result set3DPanLevel(float level);
    audiokit::Result set3DSpread(float angle);
    audiokit::Result setChannelGroup(audiokit::ChannelGroup* channelGroup);
    audiokit::Result setDelay(audiokit::DelayType delaytype, unsigned int high, unsigned int low);
    audiokit::Result getDelay(audiokit::DelayType delaytype, unsigned int* high, unsigned int* low);
    audiokit::Result setMute(bool value);
    audiokit::Result setPan(float value);
    audiokit::Result setPriority(int value);
    audiokit::Result setReverbProperties(const audiokit::ReverbChannelProperties* properties);
    audiokit::Result getReverbProperties(audiokit::ReverbChannelProperties* properties);
    audiokit::Result SetPositionPCM(unsigned int samples);
    audiokit::Result SetLoop(bool value);
    audiokit::Result isPlaying(bool* playing);

    // One frame's spatial settings of an owner, handed over at once.
    struct SpatialFrame
    {
        audiokit::Vector position;
        audiokit::Vector velocity;
        float panLevel = 0.0f;
        float spread = 0.0f;
        float pan = 0.0f;
        int reverbRoom = 0;
        // Set when the frame ends with the volume: the channel takes `volume`
        // as its m_Volume and UpdateVolume sends it.
        bool sendVolume = false;
        float volume = 1.0f;
    };
    // The calls an owner makes each frame, in their order and with their
    // results checked and logged as they are alone, under one main-thread
    // check: isPlaying (an invalid kit handle ends the frame there and comes
    // back), the 3D attributes, the pan level, the spread, the pan, then the
    // reverb properties read and written back with the frame's room, then
    // the volume when the frame has one.
    audiokit::Result ApplySpatialFrame(const SpatialFrame& frame);

    void UpdateVolume();
    void UpdatePitch();
    void UpdatePauseState();
    void Stop();
    void Update();

    // The kit's callback at the end of a channel (type 0): detaches and
    // destroys the instance behind the channel's user data.
    static audiokit::Result FMODChannelCallback(audiokit::Channel* fmodchannel, int type, void* commanddata1,
                                                void* commanddata2);

    // What an owner is told when its channel stops before it started or
    // goes away: by default its AudioSource::OnChannelStopped; a test may
    // install another function (null restores the default).
    typedef void (*OwnerChannelStoppedFunction)(AudioSource* owner,
                                                WeakPtr<SoundChannelInstance>::SharedData* channel);
    static void SetOwnerChannelStoppedFunction(OwnerChannelStoppedFunction function);

    const ParameterBuffer& GetParameterBuffer() const { return m_Buffer; }
    WeakPtr<SoundChannelInstance>::SharedData* GetWeakRecord() const { return m_WeakRecord; }
    const SoundHandle& GetSoundHandle() const { return m_SoundHandle; }
    bool IsStopped() const { return m_Stopped; }
    bool IsWaiting() const { return m_WaitingNode.IsInList(); }

    // Forgets the owning source; a mix block in progress, which may have read
    // it, has ended when this returns, so the source may go.
    void DetachOwner();

    // Written by owners, then the matching update runs.
    float m_Volume;
    float m_OneShotVolume;
    float m_Pitch;
    float m_BaseFrequency;
    bool m_Paused;
    // Read on the mixer thread by the 3D rolloff; cleared through DetachOwner.
    std::atomic<AudioSource*> m_Owner;
    uint32_t m_Flags;

private:
    friend class SoundManager;
    friend class SoundHandle;
    void NotifyOwnerStopped();
    // The operations' bodies past their main-thread check.
    audiokit::Result Write3DAttributes(const audiokit::Vector* position, const audiokit::Vector* velocity);
    audiokit::Result Write3DPanLevel(float level);
    audiokit::Result Write3DSpread(float angle);
    audiokit::Result WritePan(float value);
    audiokit::Result WriteReverbProperties(const audiokit::ReverbChannelProperties* properties);
    audiokit::Result ReadReverbProperties(audiokit::ReverbChannelProperties* properties);
    audiokit::Result ReadIsPlaying(bool* playing);
    // ApplySpatialFrame's main-thread steps with a kit channel.
    audiokit::Result SendSpatialFrame(const SpatialFrame& frame);
    // UpdateVolume's steps past its main-thread check.
    void WriteVolume();

    ParameterBuffer m_Buffer;
    SoundUserData m_UserData;
    audiokit::Channel* m_FMODChannel;
    SoundHandle m_SoundHandle;
    ListNode<SoundChannelInstance> m_SoundNode;
    ListNode<SoundChannelInstance> m_WaitingNode;
    ListNode<SoundChannelInstance> m_ManagerNode;
    bool m_Stopped;
    WeakPtr<SoundChannelInstance>::SharedData* m_WeakRecord;
};

// A counted reference to the weak record of a channel instance; empty when
// there is none or the instance has gone.
class SoundChannel
{
public:
    SoundChannel() : m_Record(nullptr) {}
    explicit SoundChannel(WeakPtr<SoundChannelInstance>::SharedData* record);
    SoundChannel(const SoundChannel& other);
    SoundChannel& operator=(const SoundChannel& other);
    ~SoundChannel();

    static SoundChannel Create(const SoundHandle& sound, bool paused);

    SoundChannelInstance* operator->() const;
    SoundChannelInstance* Get() const { return m_Record != nullptr ? m_Record->Get() : nullptr; }
    bool IsValid() const { return Get() != nullptr; }
    WeakPtr<SoundChannelInstance>::SharedData* GetRecord() const { return m_Record; }

private:
    WeakPtr<SoundChannelInstance>::SharedData* m_Record;
};
