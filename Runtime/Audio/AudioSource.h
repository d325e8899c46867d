#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Foundation/Math/AnimationCurve.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Objects/Utility/IntrusiveList.h"

class AudioClip;
class EffectDefinitionEntry;
struct EffectSpatializerData;

// The component that plays an AudioClip at its game object's position
// (class 82). It owns one main channel (Play), any number of one-shot
// channels (PlayOneShot) and two kit channel groups: the dry group its
// channels play into and the wet group that carries its script filters and
// normally holds the dry group. Each frame (or fixed step under a rigid body)
// it turns its distance curves into per-channel kit settings. Main thread
// only, but for GetMixerRolloff: the kit's mixer thread reads the rolloff
// gain the main thread published at the last channel update or play, never
// the source's fields, its transform or the listener list.
class AudioSource : public AudioBehaviour
{
public:
    static constexpr int kClassID = 82;
    static constexpr int kVersion = 4;

    AudioSource(MemoryLabel label, CreationMode mode);
    ~AudioSource() override;

    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    void Update() override;
    void FixedUpdate() override;

    void Play(double time = 0.0);
    void PlayOneShot(AudioClip& clip, float volumeScale = 1.0f);
    void Stop(bool stopOneShots);
    bool IsPlaying() const;

    void SetAudioClip(AudioClip* clip);
    AudioClip* GetAudioClip() const;
    void SetPlayOnAwake(bool value) { m_PlayOnAwake = value; }
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }

    void SetVolume(float value);
    float GetVolume() const { return m_Volume; }
    void SetPitch(float value);
    float GetPitch() const { return m_Pitch; }
    void SetPriority(int value);
    int GetPriority() const { return m_Priority; }
    void SetDopplerLevel(float value);
    float GetDopplerLevel() const { return m_DopplerLevel; }
    void SetMinDistance(float value);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMaxDistance(float value);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetLoop(bool value);
    bool GetLoop() const { return m_Loop; }
    void SetMute(bool value);
    bool GetMute() const { return m_Mute; }
    void SetSpatialize(bool value);
    bool GetSpatialize() const { return m_Spatialize; }
    int GetRolloffMode() const { return m_RolloffMode; }
    AnimationCurve& GetCustomRolloffCurve() { return m_RolloffCustomCurve; }
    AnimationCurve& GetSpatialBlendCurve() { return m_PanLevelCustomCurve; }
    AnimationCurve& GetSpreadCurve() { return m_SpreadCustomCurve; }
    AnimationCurve& GetReverbZoneMixCurve() { return m_ReverbZoneMixCustomCurve; }

    float GetCustomRolloff() const;
    // The gain of GetCustomRolloff as last published on the main thread; any thread.
    float GetMixerRolloff() const { return m_MixerRolloff.load(std::memory_order_relaxed); }
    void AssignProps();
    void UpdateChannels();
    void UpdatePauseState();
    void CorrectScheduledTimeAfterUnpause(uint64_t pauseTicks);
    void SetupGroups();
    void ReparentGroups();
    void AssignFilters();
    void Cleanup();
    void OnChannelStopped(WeakPtr<SoundChannelInstance>::SharedData* channel);
    void ConvertLegacyRolloff(float rolloffFactor, float minVolume, float maxVolume);

    const SoundChannel& GetChannel() const { return m_Channel; }
    int GetOneShotCount() const;
    bool HasScheduledStartDelay() const { return m_Node.m_HasScheduledStartDelay; }
    bool HasScheduledEndDelay() const { return m_HasScheduledEndDelay; }
    audiokit::ChannelGroup* GetDryGroup() const { return m_dryGroup; }
    audiokit::ChannelGroup* GetWetGroup() const { return m_wetGroup; }
    audiokit::DSP* GetPlayingDSP() const { return m_PlayingDSP; }
    audiokit::DSP* GetSpatializerDSP() const { return m_SpatializerDSP; }
    const EffectSpatializerData* GetSpatializerData() const { return m_SpatializerData; }
    bool IsInManagerList() const { return m_Node.node.IsInList(); }
    bool WasUpgraded() const { return m_WasUpgraded; }

    // The room value (hundredths of a decibel) of a reverb send level.
    static int ReverbRoomForLevel(float level);

    static void RegisterClass();
    static void InitializeClass();

    // Serialized settings.
    PPtr<Object> m_OutputAudioMixerGroup;
    PPtr<AudioClip> m_AudioClip;
    bool m_PlayOnAwake;
    float m_Volume;
    float m_Pitch;
    bool m_Loop;
    bool m_Mute;
    bool m_Spatialize;
    int32_t m_Priority;
    float m_DopplerLevel;
    float m_MinDistance;
    float m_MaxDistance;
    float m_Pan2D;
    int32_t m_RolloffMode;
    bool m_BypassEffects;
    bool m_BypassListenerEffects;
    bool m_BypassReverbZones;

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    struct OneShot
    {
        OneShot() : node(this) {}
        ListNode<OneShot> node;
        SoundChannel channel;
    };

    template <class TransferFunction> void TransferSettings(TransferFunction& transfer);
    // One channel's frame; `onlyChannel`: it is the main channel and the
    // source has no one-shots, so the source's volume reaches it alone.
    void UpdateChannel(SoundChannelInstance& instance, bool onlyChannel);
    // The checks and set-up before a play: false (warned when disabled) stops it.
    bool PrepareToPlay(AudioClip* clip);
    // The channel update when the velocity mode (decided once) is `mode`.
    void UpdateChannelsInMode(int mode);
    float EffectiveVolume() const;
    // GetCustomRolloff for a listener at distance `d` (0 without a listener).
    float CustomRolloffAt(float d) const;
    // The same with the audio manager already at hand (null: none).
    float CustomRolloffAt(float d, const AudioManager* manager) const;
    // The selected spatializer's unit on the dry group, made once.
    void CreateSpatializer(EffectDefinitionEntry& spatializer);
    void ReleaseSpatializer();
    // The channel's spatial settings and the transforms, for the spatializer.
    void WriteSpatializerData(float spatialBlend, float spread, float stereoPan, float reverbZoneMix);
    Vector3f GetWorldPosition() const;
    Vector3f GetListenerPosition(bool* hasListener) const;
    // The first listener's world position under `manager` (null: none).
    static Vector3f ListenerPosition(const AudioManager* manager, bool* hasListener);
    bool IsAudioDisabled() const;
    void ReleaseMainChannel();
    template <class Function> void ForEachInstance(Function function);

    SoundChannel m_Channel;
    List<OneShot> m_OneShots;
    audiokit::ChannelGroup* m_dryGroup;
    audiokit::ChannelGroup* m_wetGroup;
    audiokit::DSP* m_PlayingDSP;
    audiokit::DSP* m_SpatializerDSP;
    EffectSpatializerData* m_SpatializerData;
    bool m_UserPaused;
    bool m_HasScheduledEndDelay;
    uint64_t m_PauseDSPClock;
    int m_VelocityUpdateMode;
    Vector3f m_LastPosition;
    std::atomic<float> m_MixerRolloff{1.0f};
    // The reverb send level of the last channel update and its room value,
    // kept so that an unchanged level takes no logarithm (no level is -1).
    float m_ReverbRoomLevel = -1.0f;
    int m_ReverbRoom = 0;
    bool m_WasUpgraded;
    AudioSourceNode m_Node;

public:
    // The serialized curves come last: a channel update reads only their key
    // arrays, so the fields it reads share the record's first cache lines.
    AnimationCurve m_RolloffCustomCurve;
    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_SpreadCustomCurve;
    AnimationCurve m_ReverbZoneMixCustomCurve;
};
