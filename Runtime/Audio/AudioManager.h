#pragma once

#include <cstdint>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioSharedDSPState.h"
#include "Runtime/Audio/Effects/EffectDefinitions.h"
#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"
#include "Runtime/Objects/Utility/IntrusiveList.h"

class GameObject;
class Object;
class SampleClip;
class SoundChannelInstance;
class WWW;

// A playing or scheduled source in the manager's lists (the source owns
// the node; scheduled ones carry their start time in seconds).
struct AudioSourceNode
{
    explicit AudioSourceNode(Object* owner) : node(this), source(owner) {}

    ListNode<AudioSourceNode> node;
    Object* source;
    double scheduledTime = 0.0;
    // The source's main channel, which a scheduled start delays.
    SoundChannelInstance* channel = nullptr;
    // The source's scheduled-start flag: set when the manager gives the
    // channel its DSP-clock start, cleared by the source.
    bool m_HasScheduledStartDelay = false;
};

// A listener in the manager's list (the listener owns the node).
struct AudioListenerNode
{
    explicit AudioListenerNode(Object* owner) : node(this), listener(owner) {}

    ListNode<AudioListenerNode> node;
    Object* listener;
};

// The project's audio settings (class 11, game-manager slot 3) and the owner
// of the audio kit: its system, the channel-group tree every sound plays
// into, the master unit, scheduled starts, pause and the master volume, and
// the kit's device-change and 3D-rolloff callbacks.
//
// Main thread only, except MasterDSPProcess and Rolloff3DCallback (the kit's
// mixer thread) and the memory and file callbacks (any kit thread), which
// touch only AudioSharedDSPState and what they are handed.
class AudioManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = 11;

    AudioManager(MemoryLabel label, CreationMode mode);
    ~AudioManager() override;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    static void RegisterClass();

    // Start-up and shut-down of the kit.
    bool StartAudioKit();
    bool OpenOutput();
    void StopAudioKit();
    void RestartAudioKit();
    void RerouteReverbUnits();
    // Logs a failed start-up call: the prefix directly followed by the
    // kit's text; stores the text and code as the last error. True for 0.
    bool CheckKitResult(audiokit::Result result, const char* prefix);

    audiokit::System* GetFMODSystem() const { return m_FMODSystem; }
    audiokit::ChannelGroup* GetChannelGroup_FMODMaster() const { return m_ChannelGroup_FMODMaster; }
    audiokit::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_ChannelGroup_FX_IgnoreVolume; }
    audiokit::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_ChannelGroup_FX_UseVolume; }
    audiokit::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const
    {
        return m_ChannelGroup_NoFX_IgnoreVolume;
    }
    audiokit::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_ChannelGroup_NoFX_UseVolume; }
    audiokit::DSP* GetMasterDSP() const { return m_MasterDSP; }
    // True while the kit runs (system, groups and master unit made).
    bool IsKitRunning() const { return m_KitRunning; }

    void SetVolume(float volume);
    float GetVolume() const { return m_CurrentVolume; }
    void SetListenerPaused(bool paused);
    void SetPlayerPaused(bool paused);
    bool IsPaused(bool ignoreListenerPause) const;
    uint64_t GetDSPClock() const;
    uint64_t GetPausedTicks() const { return m_PausedTicks; }

    void AddPlayingSource(AudioSourceNode& source);
    // Every playing source places its dry and wet groups again; scheduled
    // sources are left as they are.
    void UpdateSourceGroups();
    void RemoveSource(AudioSourceNode& source);
    void RemoveScheduledSource(AudioSourceNode& source);
    void ScheduleSource(AudioSourceNode& source, double time);
    bool IsSourceScheduled(const AudioSourceNode& source) const;
    void AddListener(AudioListenerNode& listener);
    void RemoveListener(AudioListenerNode& listener);
    Object* GetFirstListener() const
    {
        return m_Listeners.empty() ? nullptr : m_Listeners.front()->GetData()->listener;
    }
    void SetListenerAttributes(const Vector3f& position, const Vector3f& velocity, const Vector3f& forward,
                               const Vector3f& up);
    // 1 (fixed-step velocity) when the object or an ancestor has a rigid
    // body, else 2 (per frame).
    static int GetAutomaticVelocityMode(GameObject& gameObject);

    void Update();
    void FixedUpdate();
    void StartScheduledSources();
    void ApplyPauseState();
    void NotifyConfigurationChanged();

    // A kit sound over a download (read through the stream callbacks of the
    // clips), made by the sound manager; null when the kit refuses it.
    SoundHandle::Instance* CreateSoundFromStream(WWW* stream, int soundType, int format, SampleClip* clip,
                                                 int frequency, int channels, bool streaming,
                                                 bool decompress);

    // The effect registry (the native plugin libraries' definitions).
    EffectDefinitionEntry** CollectEffectDefinitions(int* count);
    void CollectSpatializers(dynamic_array<EffectDefinitionEntry*>& spatializers);
    EffectDefinitionEntry* FindSpatializer();
    dynamic_array<EffectDefinitionEntry*>& GetEffectDefinitionArray() { return m_EffectDefinitions; }

    const EngineString& GetLastKitErrorText() const { return m_LastErrorText; }
    int GetLastKitErrorCode() const { return m_LastErrorCode; }

    // The kit's callbacks.
    static audiokit::Result OnDeviceListChanged(audiokit::System* system, int type, void* data1, void* data2);
    static float Rolloff3DCallback(audiokit::Channel* channel, float distance);
    static int MasterDSPProcess(EffectState* state, float* in, float* out, unsigned int length,
                                int inChannels, int outChannels);

    // The rolloff of the channel instance behind a channel's user data
    // (the instance answers for its source); without one the gain is 1.
    typedef float (*ChannelRolloffFunction)(void* channelInstance, float distance);
    static void SetChannelRolloffFunction(ChannelRolloffFunction function);

    // The call that tells scripts the configuration changed (the managed
    // AudioSettings.InvokeOnAudioConfigurationChanged); a host may replace it.
    typedef void (*ConfigurationChangedInvoker)(bool deviceWasChanged);
    static void SetConfigurationChangedInvoker(ConfigurationChangedInvoker invoker);
    // Where the default invoker finds that managed method: the audio
    // module's class cache, which lives with the audio bindings above this
    // library; until they install it, scripts are not told.
    typedef ScriptingMethodHandle (*ConfigurationChangedMethodLookup)();
    static void SetConfigurationChangedMethodLookup(ConfigurationChangedMethodLookup lookup);

    // Serialized settings.
    float m_Volume;
    float m_RolloffScale;
    float m_DopplerFactor;
    int m_DefaultSpeakerMode;
    int m_SampleRate;
    int m_DSPBufferSize;
    int m_VirtualVoiceCount;
    int m_RealVoiceCount;
    EngineString m_SpatializerPlugin;
    bool m_DisableAudio;

private:
    struct ActiveSettings
    {
        int speakerMode = 2;
        int sampleRate = 0;
        int dspBufferSize = 0;
        int virtualVoiceCount = 512;
        int realVoiceCount = 32;
        bool operator!=(const ActiveSettings& other) const;
    };
    ActiveSettings SerializedSettings() const;
    // Logs "%s(%d) : Error executing %s (%s)" for a failed call outside start-up.
    bool CheckCall(audiokit::Result result, int line, const char* call) const;
    void ReleaseGroups();
    // Walks a list, fetching the next node before the call, so the visited
    // source or listener may leave the list.
    template <class Function> void ForEachPlayingSource(Function function);
    template <class Function> void ForEachListener(Function function);

    float m_CurrentVolume;
    bool m_IsListenerPaused;
    bool m_IsPlayerPaused;
    List<AudioSourceNode> m_PlayingSources;
    List<AudioListenerNode> m_Listeners;
    List<AudioSourceNode> m_ScheduledSources;
    audiokit::System* m_FMODSystem;
    audiokit::ChannelGroup* m_ChannelGroup_FMODMaster;
    audiokit::ChannelGroup* m_ChannelGroup_FX_IgnoreVolume;
    audiokit::ChannelGroup* m_ChannelGroup_FX_UseVolume;
    audiokit::ChannelGroup* m_ChannelGroup_NoFX_IgnoreVolume;
    audiokit::ChannelGroup* m_ChannelGroup_NoFX_UseVolume;
    uint32_t m_DriverCaps;
    int m_DriverSpeakerMode;
    ActiveSettings m_ActiveSettings;
    EngineString m_LastErrorText;
    int m_LastErrorCode;
    uint64_t m_PausedTicks;
    uint64_t m_PauseStartTicks;
    bool m_PauseStarted;
    bool m_KitRunning;
    bool m_IsConfigurationChanged;
    bool m_IsDeviceChanged;
    bool m_RequestReset;
    int m_NotificationDepth;
    audiokit::DSP* m_MasterDSP;
    EffectDefinitionEntry* m_MasterDSPEntry;
    dynamic_array<EffectDefinitionEntry*> m_EffectDefinitions;
};

// The manager in slot 3; the Ptr form is null while none is loaded.
AudioManager& GetAudioManager();
AudioManager* GetAudioManagerPtr();

// The gain of a 3D sound at a distance, clamped to 0..1: rolloff mode 0
// logarithmic (minimum / distance, the distance beyond the minimum scaled by
// the project's rolloff scale), 1 linear between the distances, 2 the custom
// curve at distance / maximum. `customCurve` may be null for modes 0 and 1.
typedef float (*RolloffCurveEvaluator)(const void* curve, float time);
float ComputeCustomRolloffVolume(float minDistance, float maxDistance, int rolloffMode, float rolloffScale,
                                 float distance, RolloffCurveEvaluator evaluateCurve,
                                 const void* customCurve);
