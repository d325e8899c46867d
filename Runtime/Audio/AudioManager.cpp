/*
 * Runs the engine's side of the sound kit: it creates and opens the kit system, builds the channel
 * group tree, and keeps the lists of playing sources, scheduled sources and listeners that the
 * frame and fixed-step updates walk. Start-up goes from system to output to groups; a restart
 * closes the output, opens it again on the same system object, then reloads clips before waking
 * sources. The device callback leaves flags that the next update turns into a reset or a
 * notification. The mixer thread shares its sample clock through atomics. A registry of plugin
 * effects is refreshed on demand.
 */
#include "Runtime/Audio/AudioManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioKitCallbacks.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioScriptBufferManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/Fsb5Codec.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Foundation/CommandLine/CommandLine.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Plugins/NativePluginRegistry.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
constexpr const char* kSourcePath = "Runtime/Audio/AudioManager";
constexpr int kRigidbodyClassID = 54;
constexpr unsigned int kStreamBufferBytes = 64000;
constexpr unsigned int kStreamDecodeBufferBytes = 16384;
constexpr size_t kEffectDefinitionReserve = 1024;
// The capture of the mix to a WAV file, when the environment names one.
constexpr const char* kCaptureVariable = "ORVEX_AUDIO_CAPTURE";

struct AudioManagerClassRegistration
{
    AudioManagerClassRegistration()
    {
        InstallPlayerClassCallbacks(AudioManager::kClassID, &AudioManager::RegisterClass, nullptr, nullptr,
                                    nullptr);
    }
} s_AudioManagerClassRegistration;

AudioManager::ConfigurationChangedMethodLookup s_ConfigurationChangedMethod = nullptr;

void InvokeManagedConfigurationChanged(bool deviceWasChanged)
{
    ScriptingMethodHandle method =
        s_ConfigurationChangedMethod != nullptr ? s_ConfigurationChangedMethod() : nullptr;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddBool(deviceWasChanged);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

AudioManager::ConfigurationChangedInvoker s_ConfigurationChangedInvoker = &InvokeManagedConfigurationChanged;

// A channel's rolloff on the mixer thread: the gain its owning source
// published on the main thread, full gain without one.
float SourceRolloff(void* channelInstance, float)
{
    AudioSource* owner = static_cast<SoundChannelInstance*>(channelInstance)->m_Owner;
    return owner != nullptr ? owner->GetMixerRolloff() : 1.0f;
}

AudioManager::ChannelRolloffFunction s_ChannelRolloff = &SourceRolloff;

uint64_t CombineTicks(unsigned int high, unsigned int low)
{
    // The widening has to come before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    return (static_cast<uint64_t>(high) << 32) | low;
}

EffectDefinition MakeMasterDSPDefinition()
{
    EffectDefinition definition{};
    definition.structSize = sizeof(EffectDefinition);
    definition.parameterStructSize = sizeof(EffectParameterDefinition);
    std::snprintf(definition.name, sizeof(definition.name), "MasterDSP");
    definition.process = &AudioManager::MasterDSPProcess;
    return definition;
}
} // namespace

// A checked kit call outside start-up: logged with its text, then skipped.
#define KIT_CHECK(call) CheckCall((call), __LINE__, #call)

// One state for the whole process, created at first use: the main thread writes the format and the
// flags, and MasterDSPProcess advances the tick.
AudioSharedDSPState& GetAudioSharedDSPState()
{
    static AudioSharedDSPState s_State;
    return s_State;
}

AudioManager& GetAudioManager()
{
    return static_cast<AudioManager&>(GetGameManagerFromSlot(kAudioManagerSlot));
}
AudioManager* GetAudioManagerPtr()
{
    return static_cast<AudioManager*>(GetGameManagerPtrFromSlot(kAudioManagerSlot));
}

void AudioManager::RegisterClass()
{
    RegisterBaseClassIfNeeded(GlobalGameManager::kClassID);
    RegisterObjectClass(kClassID, GlobalGameManager::kClassID, "AudioManager", sizeof(AudioManager),
                        &ProduceObjectOfClass<AudioManager>, false);
}

void AudioManager::SetChannelRolloffFunction(ChannelRolloffFunction function)
{
    s_ChannelRolloff = function != nullptr ? function : &SourceRolloff;
}

// The successor is read before the call, so the function may unlink the source it is given. It
// must not unlink the one after it, which the loop already holds.
template <class Function> void AudioManager::ForEachPlayingSource(Function function)
{
    for (ListNode<AudioSourceNode>* node = m_PlayingSources.begin(); node != m_PlayingSources.end();)
    {
        ListNode<AudioSourceNode>* next = node->GetNext();
        if (AudioSource* source = static_cast<AudioSource*>(node->GetData()->source))
            function(*source);
        node = next;
    }
}

template <class Function> void AudioManager::ForEachListener(Function function)
{
    for (ListNode<AudioListenerNode>* node = m_Listeners.begin(); node != m_Listeners.end();)
    {
        ListNode<AudioListenerNode>* next = node->GetNext();
        if (AudioListener* listener = static_cast<AudioListener*>(node->GetData()->listener))
            function(*listener);
        node = next;
    }
}

void AudioManager::SetConfigurationChangedInvoker(ConfigurationChangedInvoker invoker)
{
    s_ConfigurationChangedInvoker = invoker != nullptr ? invoker : &InvokeManagedConfigurationChanged;
}

void AudioManager::SetConfigurationChangedMethodLookup(ConfigurationChangedMethodLookup lookup)
{
    s_ConfigurationChangedMethod = lookup;
}

// A difference in one of these five makes AwakeAfterLoad restart the kit. Volume, rolloff scale
// and Doppler factor are left out because they can be applied to a running system.
bool AudioManager::ActiveSettings::operator!=(const ActiveSettings& other) const
{
    return speakerMode != other.speakerMode || sampleRate != other.sampleRate ||
           dspBufferSize != other.dspBufferSize || virtualVoiceCount != other.virtualVoiceCount ||
           realVoiceCount != other.realVoiceCount;
}

// ---------------------------------------------------------------------------
// The object.

AudioManager::AudioManager(MemoryLabel label, CreationMode mode)
    : GlobalGameManager(label, mode), m_Volume(1.0f), m_RolloffScale(1.0f), m_DopplerFactor(1.0f),
      m_DefaultSpeakerMode(2), m_SampleRate(0), m_DSPBufferSize(0), m_VirtualVoiceCount(512),
      m_RealVoiceCount(32), m_DisableAudio(false), m_CurrentVolume(1.0f), m_IsListenerPaused(false),
      m_IsPlayerPaused(false), m_FMODSystem(nullptr), m_ChannelGroup_FMODMaster(nullptr),
      m_ChannelGroup_FX_IgnoreVolume(nullptr), m_ChannelGroup_FX_UseVolume(nullptr),
      m_ChannelGroup_NoFX_IgnoreVolume(nullptr), m_ChannelGroup_NoFX_UseVolume(nullptr), m_DriverCaps(0),
      m_DriverSpeakerMode(2), m_LastErrorCode(0), m_PausedTicks(0), m_PauseStartTicks(0),
      m_PauseStarted(false), m_KitRunning(false), m_IsConfigurationChanged(false), m_IsDeviceChanged(false),
      m_RequestReset(false), m_NotificationDepth(0), m_MasterDSP(nullptr), m_MasterDSPEntry(nullptr),
      m_EffectDefinitions(kMemDynamicArray)
{
}

AudioManager::~AudioManager() = default;

// Puts back the constructor's defaults for the serialised settings only; the kit, the lists and
// the pause bookkeeping stay as they are.
void AudioManager::Reset()
{
    GlobalGameManager::Reset();
    m_Volume = 1.0f;
    m_RolloffScale = 1.0f;
    m_DopplerFactor = 1.0f;
    m_DefaultSpeakerMode = 2;
    m_SampleRate = 0;
    m_DSPBufferSize = 0;
    m_VirtualVoiceCount = 512;
    m_RealVoiceCount = 32;
    m_SpatializerPlugin.clear();
    m_DisableAudio = false;
}

// Forces the settings into fixed ranges: a virtual voice count of 0 becomes 1, and 5000 becomes
// 4095. For the sample rate and the buffer size 0 stays legal, and OpenOutput then keeps the kit's
// own value.
void AudioManager::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
    m_RolloffScale = std::clamp(m_RolloffScale, 0.0f, 10.0f);
    m_DopplerFactor = std::clamp(m_DopplerFactor, 0.0f, 10.0f);
    m_DefaultSpeakerMode = std::clamp(m_DefaultSpeakerMode, 1, 7);
    m_SampleRate = std::clamp(m_SampleRate, 0, 96000);
    m_DSPBufferSize = std::clamp(m_DSPBufferSize, 0, 8192);
    m_VirtualVoiceCount = std::clamp(m_VirtualVoiceCount, 1, 4095);
    m_RealVoiceCount = std::clamp(m_RealVoiceCount, 1, 255);
}

template <class TransferFunction> void AudioManager::Transfer(TransferFunction& transfer)
{
    // The names and their order make up the stored format, so changing either breaks the reading
    // of existing data. The plugin name varies in length, hence the alignment after it.
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    transfer.Transfer(m_VirtualVoiceCount, "m_VirtualVoiceCount");
    transfer.Transfer(m_RealVoiceCount, "m_RealVoiceCount");
    transfer.Transfer(m_SpatializerPlugin, "m_SpatializerPlugin");
    transfer.Align();
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
    transfer.Align();
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(AudioManager)

void AudioManager::AwakeAfterLoad(int awakeMode)
{
    GlobalGameManager::AwakeAfterLoad(awakeMode);
    if (m_DisableAudio)
        return;
    if (m_FMODSystem == nullptr)
    {
        StartAudioKit();
        m_IsListenerPaused = false;
        if (m_FMODSystem == nullptr)
            return;
    }
    // A successful start has just copied the serialised settings, so nothing differs then. The
    // test catches settings changed by a later load, for which the output must be closed and
    // opened again.
    if (m_ActiveSettings != SerializedSettings())
    {
        RestartAudioKit();
        if (m_FMODSystem == nullptr)
            return;
    }
    // A volume set at run time through SetVolume gives way to the serialised one here. Only the
    // two UseVolume groups receive it.
    m_CurrentVolume = m_Volume;
    if (m_ChannelGroup_FX_UseVolume != nullptr)
        KIT_CHECK(m_ChannelGroup_FX_UseVolume->setVolume(m_CurrentVolume));
    if (m_ChannelGroup_NoFX_UseVolume != nullptr)
        KIT_CHECK(m_ChannelGroup_NoFX_UseVolume->setVolume(m_CurrentVolume));
    KIT_CHECK(m_FMODSystem->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale));
}

void AudioManager::CleanupBeforeDestroy()
{
    m_PlayingSources.clear();
    m_Listeners.clear();
    m_ScheduledSources.clear();
    if (m_FMODSystem != nullptr)
    {
        // StopAudioKit only closes the system, because a restart opens it again; here it is
        // released for good.
        StopAudioKit();
        m_FMODSystem->release();
        m_FMODSystem = nullptr;
    }
    DestroyAudioScriptBufferManager();
    for (EffectDefinitionEntry* entry : m_EffectDefinitions)
        ORVEX_DELETE(entry, kMemAudio);
    // The array owned its entries, so each was deleted by hand; the swap with an empty array then
    // gives back the storage as well.
    dynamic_array<EffectDefinitionEntry*>(kMemDynamicArray).swap(m_EffectDefinitions);
    GlobalGameManager::CleanupBeforeDestroy();
}

AudioManager::ActiveSettings AudioManager::SerializedSettings() const
{
    ActiveSettings settings;
    settings.speakerMode = m_DefaultSpeakerMode;
    settings.sampleRate = m_SampleRate;
    settings.dspBufferSize = m_DSPBufferSize;
    settings.virtualVoiceCount = m_VirtualVoiceCount;
    settings.realVoiceCount = m_RealVoiceCount;
    return settings;
}

// ---------------------------------------------------------------------------
// Results.

bool AudioManager::CheckKitResult(audiokit::Result result, const char* prefix)
{
    if (result == audiokit::kOk)
        return true;
    // Start-up checks come through here and leave the code and text of the latest failure in the
    // manager. CheckCall, used for the calls after that, only hands the result on to CheckKitCall.
    m_LastErrorText = audiokit::ErrorText(result);
    m_LastErrorCode = result;
    ErrorString(FormatString("%s%s", prefix, m_LastErrorText.c_str()).c_str());
    return false;
}

bool AudioManager::CheckCall(audiokit::Result result, int line, const char* call) const
{
    return CheckKitCall(result, kSourcePath, line, call);
}

// ---------------------------------------------------------------------------
// Start-up and shut-down.

bool AudioManager::StartAudioKit()
{
    // Serves both the first start and a restart. On a restart the system already exists, so
    // creation, file callbacks and the codec are skipped and only the output and the groups are
    // made anew. A failure past creation leaves m_FMODSystem set but m_KitRunning false, which
    // turns the per-frame work off.
    if (m_DisableAudio)
        return false;
    const EngineString debugLevel = GetFirstCommandLineValue("fmoddebuglevel");
    audiokit::Debug_SetLevel(debugLevel.empty() ? 0 : std::atoi(debugLevel.c_str()));
    if (m_FMODSystem == nullptr)
    {
        // The allocator callbacks must be in place before the kit's first allocation, so they come
        // ahead of System_Create; otherwise blocks from one allocator could be freed by another.
        audiokit::Memory_Initialize(&KitAlloc, &KitRealloc, &KitFree, 0xFFFFFFFFu);
        if (!CheckKitResult(audiokit::System_Create(&m_FMODSystem), "FMOD failed to initialize ... "))
            return false;
        m_FMODSystem->setFileSystem(&KitFileOpen, &KitFileClose, &KitFileRead, &KitFileSeek, nullptr, nullptr,
                                    -1);
        // Clips' sample banks open through the bank codec.
        CheckKitResult(Fsb5::RegisterCodec(*m_FMODSystem), "FMOD failed to initialize ... ");
    }
    if (!OpenOutput())
        return false;
    if (!CheckKitResult(m_FMODSystem->setStreamBufferSize(kStreamBufferBytes, audiokit::kTimeUnitRawBytes),
                        "FMOD failed to initialize ... ") ||
        !CheckKitResult(m_FMODSystem->setCallback(&AudioManager::OnDeviceListChanged),
                        "FMOD failed to setup system callbacks ... ") ||
        !CheckKitResult(m_FMODSystem->set3DRolloffCallback(&AudioManager::Rolloff3DCallback),
                        "FMOD failed to setup channel callbacks ... ") ||
        !CheckKitResult(m_FMODSystem->getMasterChannelGroup(&m_ChannelGroup_FMODMaster),
                        "FMOD failed to setup channel groups ... "))
        return false;

    AudioSharedDSPState& shared = GetAudioSharedDSPState();
    int rate = 0;
    m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    shared.sampleRate.store(static_cast<uint32_t>(rate), std::memory_order_relaxed);
    shared.dspBufferSize.store(static_cast<uint32_t>(m_DSPBufferSize), std::memory_order_relaxed);
    unsigned int high = 0, low = 0;
    // The tick starts from the kit's own clock; from then on MasterDSPProcess adds the length of
    // each block.
    m_FMODSystem->getDSPClock(&high, &low);
    shared.dspTick.store(CombineTicks(high, low), std::memory_order_relaxed);

    // The shared state goes in here as the unit's effect data, which MasterDSPProcess casts back.
    // The entry has to outlive the unit, and ReleaseGroups frees the two in that order.
    m_MasterDSPEntry = ORVEX_NEW(EffectDefinitionEntry, kMemAudio)(MakeMasterDSPDefinition(), false);
    m_MasterDSP = m_MasterDSPEntry->CreateUnit(m_FMODSystem, &shared, nullptr, nullptr);
    if (m_MasterDSP != nullptr)
        KIT_CHECK(m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, NULL));
    else
        ErrorString("FMOD failed to create the master DSP unit");

    const char* const names[] = {"FX_IgnoreVol", "FX_UseVol", "NoFX_IgnoreVol", "NoFX_UseVol"};
    audiokit::ChannelGroup** const groups[] = {&m_ChannelGroup_FX_IgnoreVolume, &m_ChannelGroup_FX_UseVolume,
                                               &m_ChannelGroup_NoFX_IgnoreVolume,
                                               &m_ChannelGroup_NoFX_UseVolume};
    for (int i = 0; i < 4; ++i)
    {
        if (!CheckKitResult(m_FMODSystem->createChannelGroup(names[i], groups[i]),
                            "FMOD failed to setup channel groups ... "))
            return false;
    }
    // The tree is the master, then each IgnoreVol group, then its UseVol group. Volume is set on
    // the inner groups alone, so sounds routed straight to the outer ones ignore it, while filters
    // on FX_IgnoreVolume act on both FX groups.
    if (!CheckKitResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_FX_IgnoreVolume),
                        "FMOD failed to setup channel groups ... ") ||
        !CheckKitResult(m_ChannelGroup_FX_IgnoreVolume->addGroup(m_ChannelGroup_FX_UseVolume),
                        "FMOD failed to setup channel groups ... ") ||
        !CheckKitResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_NoFX_IgnoreVolume),
                        "FMOD failed to setup channel groups ... ") ||
        !CheckKitResult(m_ChannelGroup_NoFX_IgnoreVolume->addGroup(m_ChannelGroup_NoFX_UseVolume),
                        "FMOD failed to setup channel groups ... "))
        return false;

    // Needs the finished group tree, since it follows the DSP connections under the master group.
    RerouteReverbUnits();
    // OpenOutput may have lowered the speaker mode to what the driver offers. Storing the
    // requested settings again keeps AwakeAfterLoad from seeing a difference and restarting the
    // kit at the next load.
    m_ActiveSettings = SerializedSettings();
    m_KitRunning = true;
    if (GetSoundManager() == nullptr)
        SetSoundManager(ORVEX_NEW(SoundManager, kMemAudio)(*m_FMODSystem));
    return true;
}

// What comes before init configures a closed system: output type, speaker mode, buffer size, mixer
// format and channel count have to be chosen before the device is opened.
bool AudioManager::OpenOutput()
{
    int drivers = 0;
    if (!CheckKitResult(m_FMODSystem->getNumDrivers(&drivers), "FMOD failed to get number of drivers ... "))
        return false;
    // Without a sound device the kit still runs, on a silent output, so the rest of the code needs
    // no special case. A capture file named in the environment puts the WAV writer in its place,
    // and is looked at in this branch only.
    if (drivers == 0 || m_DisableAudio)
    {
        const char* capture = std::getenv(kCaptureVariable);
        if (capture != nullptr && capture[0] != '\0')
        {
            if (!CheckKitResult(m_FMODSystem->setOutput(audiokit::kOutputWavWriter),
                                "FMOD failed to initialize nosound device ... ") ||
                !CheckKitResult(m_FMODSystem->setOutputFileName(capture),
                                "FMOD failed to initialize nosound device ... "))
                return false;
        }
        else if (!CheckKitResult(m_FMODSystem->setOutput(audiokit::kOutputNoSound),
                                 "FMOD failed to initialize nosound device ... "))
            return false;
    }
    int driver = 0;
    m_FMODSystem->getDriver(&driver);
    if (!CheckKitResult(
            m_FMODSystem->getDriverCaps(driver, &m_DriverCaps, nullptr, nullptr, &m_DriverSpeakerMode),
            "FMOD failed to get driver capabilities ... "))
        return false;

    m_ActiveSettings = SerializedSettings();
    // Takes the lower of the project's and the driver's mode: 5 wanted on a driver reporting 2
    // gives 2. Mode 7 is passed on as it is.
    if (m_DriverSpeakerMode < m_ActiveSettings.speakerMode && m_ActiveSettings.speakerMode != 7)
        m_ActiveSettings.speakerMode = m_DriverSpeakerMode;

    const PlayerSettings* playerSettings = GetPlayerSettingsPtr();
    const bool overrideMusic = playerSettings != nullptr && playerSettings->overrideIPodMusic;
    const bool prepareRecording = playerSettings != nullptr && playerSettings->prepareIOSForRecording;
    audiokit::OutputExtraData extra;
    // Recording wins over overriding the music when both are set. Without player settings both
    // count as off, giving category 1 with mixing allowed.
    extra.category = prepareRecording ? 4u : (overrideMusic ? 2u : 1u);
    extra.forceSpeakerOutput = 0;
    extra.allowMixing = overrideMusic ? 0 : 1;

    if (m_FMODSystem->setSpeakerMode(m_ActiveSettings.speakerMode) != audiokit::kOk)
    {
        WarningString(
            "FMOD could not set speaker mode to the one specified in the project settings. Falling back to "
            "stereo.");
        if (!CheckKitResult(m_FMODSystem->setSpeakerMode(2), "FMOD failed to set speaker mode ... "))
            return false;
    }
    // 0 keeps the kit's default length. The buffer count is read only to be handed back, since the
    // kit sets both in one call.
    if (m_DSPBufferSize != 0)
    {
        unsigned int length = 0;
        int count = 0;
        if (!CheckKitResult(m_FMODSystem->getDSPBufferSize(&length, &count),
                            "FMOD failed to get DSP Buffer size ... ") ||
            !CheckKitResult(m_FMODSystem->setDSPBufferSize(static_cast<unsigned int>(m_DSPBufferSize), count),
                            "FMOD failed to set DSP Buffer size ... "))
            return false;
    }
    int rate = 0;
    int resampler = 0;
    audiokit::SoundFormat format = audiokit::kFormatNone;
    if (!CheckKitResult(
            m_FMODSystem->getSoftwareFormat(&rate, &format, nullptr, nullptr, &resampler, nullptr),
            "FMOD failed to initialize ... "))
        return false;
    // 0 means the rate the kit reports itself. A requested rate refused as invalid falls back to
    // that same rate, so an unusual project setting costs the rate and not the sound.
    const int requested = m_ActiveSettings.sampleRate != 0 ? m_ActiveSettings.sampleRate : rate;
    audiokit::Result result = m_FMODSystem->setSoftwareFormat(requested, format, 0, 8, resampler);
    if (result == audiokit::kErrInvalidParam)
        result = m_FMODSystem->setSoftwareFormat(rate, format, 0, 8, resampler);
    if (!CheckKitResult(result, "FMOD failed to initialize ... "))
        return false;
    if (!CheckKitResult(m_FMODSystem->setSoftwareChannels(m_RealVoiceCount),
                        "FMOD failed to set software channel count ... "))
        return false;
    // The second init runs on the silent output, so a device that cannot be opened does not by
    // itself make start-up fail.
    if (m_FMODSystem->init(m_VirtualVoiceCount, 0, &extra) != audiokit::kOk)
    {
        ErrorString("FMOD failed to initialize the output device, attempting to initialize the null output.");
        m_FMODSystem->setOutput(audiokit::kOutputNoSound);
        if (!CheckKitResult(m_FMODSystem->init(m_VirtualVoiceCount, 0, &extra),
                            "FMOD failed to initialize ... "))
            return false;
    }
    return true;
}

// Moves the "SFX Reverb" units that sit beside the master group's head, as inputs of the same
// parent, to a point two inputs below that head. Their output then passes through the master
// group's chain instead of going round it. A failed lookup ends the method before any connection
// is touched.
void AudioManager::RerouteReverbUnits()
{
    if (m_FMODSystem == nullptr || m_ChannelGroup_FMODMaster == nullptr)
        return;
    KIT_CHECK(m_FMODSystem->update());
    audiokit::DSP* dspMaster = nullptr;
    if (!KIT_CHECK(m_ChannelGroup_FMODMaster->getDSPHead(&dspMaster)) || dspMaster == nullptr)
        return;
    audiokit::DSP* dspMasterParent = nullptr;
    if (!KIT_CHECK(dspMaster->getOutput(0, &dspMasterParent, NULL)) || dspMasterParent == nullptr)
        return;
    audiokit::DSP* dspTarget = nullptr;
    if (!KIT_CHECK(dspMaster->getInput(0, &dspTarget, NULL)) || dspTarget == nullptr)
        return;
    if (!KIT_CHECK(dspTarget->getInput(0, &dspTarget, NULL)) || dspTarget == nullptr)
        return;
    int inputCount = 0;
    if (!KIT_CHECK(dspMasterParent->getNumInputs(&inputCount)))
        return;
    // Collected first: rerouting changes the parent's input list.
    dynamic_array<audiokit::DSP*> reverbs(kMemTempAlloc);
    for (int i = 0; i < inputCount; ++i)
    {
        audiokit::DSP* input = nullptr;
        if (!KIT_CHECK(dspMasterParent->getInput(i, &input, NULL)) || input == nullptr)
            return;
        char name[32] = {};
        if (!KIT_CHECK(input->getInfo(name, NULL, NULL, NULL, NULL)))
            return;
        if (std::strcmp(name, "SFX Reverb") == 0)
            reverbs.push_back(input);
    }
    for (audiokit::DSP* dspToBeRerouted : reverbs)
    {
        // The unit loses its old link to the parent before it gets the new one; with both in place
        // its output would reach the mix twice.
        KIT_CHECK(dspToBeRerouted->disconnectAll(false, true));
        KIT_CHECK(dspTarget->addInput(dspToBeRerouted, NULL));
    }
}

void AudioManager::ReleaseGroups()
{
    audiokit::ChannelGroup** const groups[] = {&m_ChannelGroup_FX_IgnoreVolume,
                                               &m_ChannelGroup_NoFX_IgnoreVolume,
                                               &m_ChannelGroup_FX_UseVolume, &m_ChannelGroup_NoFX_UseVolume};
    // Pointers are cleared even when a release fails, so no later call reaches a group of the
    // closed system. The master group belongs to the kit system and is only forgotten.
    for (audiokit::ChannelGroup** group : groups)
    {
        if (*group != nullptr)
            KIT_CHECK((*group)->release());
        *group = nullptr;
    }
    if (m_MasterDSP != nullptr)
        KIT_CHECK(m_MasterDSP->release());
    m_MasterDSP = nullptr;
    if (m_MasterDSPEntry != nullptr)
        ORVEX_DELETE(m_MasterDSPEntry, kMemAudio);
    m_MasterDSPEntry = nullptr;
    m_ChannelGroup_FMODMaster = nullptr;
}

// Takes things down in order of dependence: sources, script filters, the sound manager, the
// groups, and the output last. The system object itself remains, so that StartAudioKit can open it
// again.
void AudioManager::StopAudioKit()
{
    if (m_FMODSystem == nullptr)
        return;
    // The script filters' units die with the system: each remembers its
    // bypass state for the restart.
    dynamic_array<Object*> behaviours(kMemTempAlloc);
    FindObjectsOfClassID(MonoBehaviour::kClassID, behaviours, false);
    for (Object* behaviour : behaviours)
    {
        audiokit::DSP* dsp = static_cast<MonoBehaviour*>(behaviour)->GetExistingAudioCustomFilterDSP();
        if (dsp == nullptr)
            continue;
        AudioCustomFilter* filter = nullptr;
        if (!KIT_CHECK(dsp->getUserData(reinterpret_cast<void**>(&filter))) || filter == nullptr)
            continue;
        KIT_CHECK(dsp->getBypass(&filter->m_SavedBypassState));
    }
    dynamic_array<Object*> sources(kMemTempAlloc);
    FindObjectsOfClassID(AudioSource::kClassID, sources, false);
    for (Object* source : sources)
        static_cast<AudioSource*>(source)->Cleanup();
    // A pass of its own after the sources' clean-up, since a filter may be playing through a
    // source until then.
    for (Object* behaviour : behaviours)
    {
        if (AudioCustomFilter* filter = static_cast<MonoBehaviour*>(behaviour)->GetAudioCustomFilter())
            filter->ReleaseDSP();
    }
    if (SoundManager* sounds = GetSoundManager())
    {
        // Its sounds are released while the channels it stops still reach it.
        ORVEX_DELETE(sounds, kMemAudio);
        SetSoundManager(nullptr);
    }
    ReleaseGroups();
    m_KitRunning = false;
    KIT_CHECK(m_FMODSystem->close());
}

// The order follows the dependencies: clips get their sounds back before the sources that use them
// wake, filters are attached to the listeners after that, and the saved bypass states are written
// last. Both a change of settings and a failed device change lead here.
void AudioManager::RestartAudioKit()
{
    if (m_FMODSystem == nullptr)
        return;
    StopAudioKit();
    StartAudioKit();
    if (AudioScriptBufferManager* buffers = GetAudioScriptBufferManagerPtr())
        buffers->RecreateBuffers();
    dynamic_array<Object*> objects(kMemTempAlloc);
    // The clips' sounds went with the stopped kit; reading a clip again from
    // its file makes its sound anew. A clip made at run time has no file to
    // be read from: its sound is made again from what it keeps (the download
    // it was made from, or its bank).
    FindObjectsOfClassID(AudioClip::kClassID, objects, false);
    PersistentManager* persistent = GetPersistentManagerPtr();
    for (Object* object : objects)
    {
        AudioClip& clip = *static_cast<AudioClip*>(object);
        clip.GetModifiedNode().RemoveFromList();
        if (persistent != nullptr && clip.IsPersistent())
            persistent->ReloadFromDisk(clip);
        else
            clip.Reload();
    }
    objects.clear();
    FindObjectsOfClassID(AudioSource::kClassID, objects, false);
    for (Object* source : objects)
        source->AwakeAfterLoad(0);
    ForEachListener([](AudioListener& listener) { listener.ApplyFilters(); });
    objects.clear();
    FindObjectsOfClassID(MonoBehaviour::kClassID, objects, false);
    for (Object* object : objects)
    {
        MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(object);
        audiokit::DSP* dsp = behaviour.GetAudioCustomFilterDSP();
        if (dsp == nullptr)
            continue;
        AudioCustomFilter* filter = nullptr;
        // With no filter object to hold a saved state, the unit is bypassed exactly when its
        // script is disabled.
        if (KIT_CHECK(dsp->getUserData(reinterpret_cast<void**>(&filter))) && filter != nullptr)
            KIT_CHECK(dsp->setBypass(filter->m_SavedBypassState));
        else
            KIT_CHECK(dsp->setBypass(!behaviour.GetEnabled()));
    }
    // Raised by hand so that a restart is reported whichever caller asked for it.
    // m_IsDeviceChanged is left alone, so the handler is told of a device change only if the
    // device callback saw one.
    m_IsConfigurationChanged = true;
    NotifyConfigurationChanged();
}

// ---------------------------------------------------------------------------
// Volume, pause and the clock.

void AudioManager::SetVolume(float volume)
{
    // Checking the system alone is not enough: after a stop it is still there while the groups are
    // null.
    if (m_FMODSystem == nullptr || !m_KitRunning)
        return;
    KIT_CHECK(m_ChannelGroup_FX_UseVolume->setVolume(volume));
    KIT_CHECK(m_ChannelGroup_NoFX_UseVolume->setVolume(volume));
    m_CurrentVolume = volume;
}

void AudioManager::SetListenerPaused(bool paused)
{
    if (m_IsListenerPaused == paused)
        return;
    m_IsListenerPaused = paused;
    ApplyPauseState();
}

void AudioManager::SetPlayerPaused(bool paused)
{
    if (m_IsPlayerPaused == paused)
        return;
    m_IsPlayerPaused = paused;
    ApplyPauseState();
}

bool AudioManager::IsPaused(bool ignoreListenerPause) const
{
    // Only the listener's pause can be ignored; a paused player gives true whatever the argument.
    return m_IsPlayerPaused || (m_IsListenerPaused && !ignoreListenerPause);
}

uint64_t AudioManager::GetDSPClock() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    unsigned int high = 0, low = 0;
    m_FMODSystem->getDSPClock(&high, &low);
    return CombineTicks(high, low);
}

void AudioManager::ApplyPauseState()
{
    if (m_FMODSystem == nullptr)
        return;
    // Two flags feed one pause span, which starts with the first to go up and ends when both are
    // down. Paused at tick 1000 and resumed at 5800, it adds 4800 to m_PausedTicks; a second pause
    // inside the span keeps the first start.
    const uint64_t clock = GetDSPClock();
    // A flag of its own marks a recorded start: a pause may begin at tick 0.
    if (m_IsListenerPaused || m_IsPlayerPaused)
    {
        if (!m_PauseStarted)
        {
            m_PauseStartTicks = clock;
            m_PauseStarted = true;
        }
    }
    else if (m_PauseStarted)
    {
        m_PausedTicks += clock - m_PauseStartTicks;
        m_PauseStartTicks = 0;
        m_PauseStarted = false;
    }
    ForEachPlayingSource([](AudioSource& source) { source.UpdatePauseState(); });
}

// ---------------------------------------------------------------------------
// Sources and listeners.

void AudioManager::AddPlayingSource(AudioSourceNode& source)
{
    // A source has one list node for both the playing and the scheduled list, so one still waiting
    // to start stays where it is until StartScheduledSources moves it.
    if (!source.node.IsInList())
        m_PlayingSources.push_back(source.node);
}

void AudioManager::UpdateSourceGroups()
{
    ForEachPlayingSource([](AudioSource& source) { source.ReparentGroups(); });
}

void AudioManager::RemoveSource(AudioSourceNode& source)
{
    source.node.RemoveFromList();
}

// The node only knows that it is in some list, so the scheduled list is searched; a source in the
// playing list keeps its place.
void AudioManager::RemoveScheduledSource(AudioSourceNode& source)
{
    for (ListNode<AudioSourceNode>* node = m_ScheduledSources.begin(); node != m_ScheduledSources.end();
         node = node->GetNext())
    {
        if (node == &source.node)
        {
            source.node.RemoveFromList();
            return;
        }
    }
}

bool AudioManager::IsSourceScheduled(const AudioSourceNode& source) const
{
    for (const ListNode<AudioSourceNode>* node = m_ScheduledSources.begin(); node != m_ScheduledSources.end();
         node = node->GetNext())
    {
        if (node == &source.node)
            return true;
    }
    return false;
}

void AudioManager::ScheduleSource(AudioSourceNode& source, double time)
{
    source.scheduledTime = time;
    // The node may be in the playing list or already scheduled. It leaves that list first, as it
    // can be linked into only one.
    source.node.RemoveFromList();
    m_ScheduledSources.push_back(source.node);
}

void AudioManager::AddListener(AudioListenerNode& listener)
{
    if (!listener.node.IsInList())
        m_Listeners.push_back(listener.node);
}

void AudioManager::RemoveListener(AudioListenerNode& listener)
{
    listener.node.RemoveFromList();
}

void AudioManager::SetListenerAttributes(const Vector3f& position, const Vector3f& velocity,
                                         const Vector3f& forward, const Vector3f& up)
{
    if (m_FMODSystem == nullptr || !m_KitRunning)
        return;
    const audiokit::Vector p{position.x, position.y, position.z};
    const audiokit::Vector v{velocity.x, velocity.y, velocity.z};
    const audiokit::Vector f{forward.x, forward.y, forward.z};
    const audiokit::Vector u{up.x, up.y, up.z};
    // Listeners all write to index 0, so when several are active the last one updated stands.
    KIT_CHECK(m_FMODSystem->set3DListenerAttributes(0, &p, &v, &f, &u));
}

// Searches the object and its ancestors for a Rigidbody. Physics moves such objects in fixed
// steps, so their velocity is measured there (1); anything else is measured once a frame (2).
int AudioManager::GetAutomaticVelocityMode(GameObject& gameObject)
{
    for (Transform* transform = gameObject.GetTransformPtr(); transform != nullptr;
         transform = transform->GetParent())
    {
        GameObject& owner = transform->GetGameObject();
        for (int i = 0; i < owner.GetComponentCount(); ++i)
        {
            if (owner.GetComponentClassIDAtIndex(i) == kRigidbodyClassID)
                return 1;
        }
    }
    return 2;
}

void AudioManager::StartScheduledSources()
{
    // Read once for the whole batch, so sources scheduled with the same relative delay get the
    // same start tick.
    const uint64_t clock = GetDSPClock();
    int rate = 0;
    m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    while (!m_ScheduledSources.empty())
    {
        AudioSourceNode& source = *m_ScheduledSources.front()->GetData();
        if (source.scheduledTime != 0.0)
        {
            uint64_t startTick;
            // A positive time is a point on the clock, in seconds that leave out paused ticks: 2.0
            // at 48000 Hz with 4800 paused ticks gives tick 100800. A negative one is a delay from
            // now: -0.5 at tick 100000 gives 124000. Zero sets no delay at all.
            if (source.scheduledTime > 0.0)
                startTick = static_cast<uint64_t>(source.scheduledTime * rate) + m_PausedTicks;
            else
                startTick = clock + static_cast<uint64_t>(-source.scheduledTime * rate);
            if (source.channel != nullptr)
                source.channel->setDelay(audiokit::kDelayDSPClockStart,
                                         static_cast<unsigned int>(startTick >> 32),
                                         static_cast<unsigned int>(startTick & 0xFFFFFFFFu));
            source.m_HasScheduledStartDelay = true;
        }
        // Leaving the scheduled list is also what ends the loop, which runs until that list is
        // empty.
        source.node.RemoveFromList();
        m_PlayingSources.push_back(source.node);
        if (AudioSource* owner = static_cast<AudioSource*>(source.source))
        {
            // The start delay is already on the channel when the owner updates its pause state, so
            // a channel released here still waits for its tick.
            owner->UpdateChannels();
            owner->UpdatePauseState();
        }
    }
}

// ---------------------------------------------------------------------------
// Updates and notifications.

void AudioManager::Update()
{
    if (m_FMODSystem == nullptr || !m_KitRunning)
        return;
    // Scheduled sources move to the playing list first, so they get their Update in the same
    // frame. The kit's own update comes after listeners and sources, so that it works on this
    // frame's values.
    StartScheduledSources();
    ForEachListener([](AudioListener& listener) { listener.Update(); });
    ForEachPlayingSource([](AudioSource& source) { source.Update(); });
    AudioSharedDSPState& shared = GetAudioSharedDSPState();
    int rate = 0;
    m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    shared.sampleRate.store(static_cast<uint32_t>(rate), std::memory_order_relaxed);
    uint32_t flags = shared.Flags() | AudioSharedDSPState::kFlagUpdated;
    if (GetPlayerPause() != 0)
        flags |= AudioSharedDSPState::kFlagPaused;
    else
        flags &= ~AudioSharedDSPState::kFlagPaused;
    shared.flags.store(flags, std::memory_order_relaxed);
    KIT_CHECK(m_FMODSystem->update());
    // The restart waits until the kit's update has returned. The flag is dropped first, so a
    // device failure during the restart can ask for another.
    if (m_RequestReset)
    {
        m_RequestReset = false;
        RestartAudioKit();
    }
    NotifyConfigurationChanged();
}

SoundHandle::Instance* AudioManager::CreateSoundFromStream(WWW* stream, int soundType, int format,
                                                           SampleClip* clip, int frequency, int channels,
                                                           bool streaming, bool decompress)
{
    SoundManager* sounds = GetSoundManager();
    if (sounds == nullptr || stream == nullptr)
        return nullptr;
    audiokit::CreateSoundExInfo exinfo;
    exinfo.cbsize = 216;
    exinfo.decodebuffersize = kStreamDecodeBufferBytes;
    exinfo.suggestedsoundtype = static_cast<audiokit::SoundType>(soundType);
    exinfo.defaultfrequency = frequency;
    exinfo.format = static_cast<audiokit::SoundFormat>(format);
    exinfo.numchannels = channels;
    exinfo.useropen = &StreamFileOpen;
    exinfo.userclose = &StreamFileClose;
    exinfo.userread = &StreamFileRead;
    exinfo.userseek = &StreamFileSeek;
    uint32_t mode =
        audiokit::kModeIgnoreTags | audiokit::kModeSoftware | audiokit::kMode3D | audiokit::kModeLoopOff;
    // Streaming wins when decompress is asked for as well; with neither, no creation flag is
    // added.
    if (streaming)
        mode |= audiokit::kModeCreateStream;
    else if (decompress)
        mode |= audiokit::kModeCreateSample;
    // MPEG clips lose the ignore-tags flag and gain the frame search, since tag data may stand
    // before the first frame.
    if (soundType == kClipTypeMPEG)
        mode = (mode & ~audiokit::kModeIgnoreTags) | audiokit::kModeMpegSearch;
    // Raw samples have no header, so the kit depends on the rate, channel count and format given
    // in exinfo.
    if (soundType == kClipTypeRaw)
        mode |= audiokit::kModeOpenRaw;
    SoundHandle::Instance* instance = nullptr;
    // The stream object travels in the name argument and is not text. It is meant for the stream
    // callbacks set above and must not be treated as a path.
    sounds->CreateKitSound(&instance, reinterpret_cast<const char*>(stream), mode, clip, 0, 0, &exinfo);
    return instance;
}

void AudioManager::FixedUpdate()
{
    if (m_FMODSystem == nullptr || !m_KitRunning)
        return;
    // Several fixed steps may fall in one frame; the kit's own update is left to Update.
    ForEachListener([](AudioListener& listener) { listener.FixedUpdate(); });
    ForEachPlayingSource([](AudioSource& source) { source.FixedUpdate(); });
}

void AudioManager::NotifyConfigurationChanged()
{
    if (!m_IsConfigurationChanged)
        return;
    // Both flags are cleared before the call, because the handler may restart the kit, which
    // raises the first one again and comes back in here.
    m_IsConfigurationChanged = false;
    const bool deviceWasChanged = m_IsDeviceChanged;
    m_IsDeviceChanged = false;
    // The depth counts the calls in progress. The first and one nested call (depths 0 and 1) reach
    // the handler; at depth 2 an error is logged instead, which stops a handler that reconfigures
    // audio on every notification.
    const int depth = m_NotificationDepth++;
    if (depth < 2)
        s_ConfigurationChangedInvoker(deviceWasChanged);
    else
        ErrorString(
            "It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls "
            "have been aborted after two recursions. Use the deviceWasChanged argument to only call "
            "AudioSettings.SetConfiguration in response to device changes.");
    --m_NotificationDepth;
}

// ---------------------------------------------------------------------------
// Kit callbacks.

audiokit::Result AudioManager::OnDeviceListChanged(audiokit::System* system, int type, void*, void*)
{
    if (type != audiokit::kSystemCallbackDeviceListChanged)
        return audiokit::kOk;
    int drivers = 0;
    if (audiokit::Result result = system->getNumDrivers(&drivers))
        return result;
    // With no device left there is nothing to switch to, and neither flag is raised.
    if (drivers < 1)
        return audiokit::kOk;
    const audiokit::Result result = system->setDriver(0);
    AudioManager* manager = GetAudioManagerPtr();
    if (manager != nullptr)
    {
        // Only flags are set: the notification and, if the driver could not be set, the restart
        // are left to Update, because closing the system from inside its own callback would pull
        // it away beneath the caller.
        manager->m_IsConfigurationChanged = true;
        manager->m_IsDeviceChanged = true;
    }
    if (result != audiokit::kOk)
    {
        WarningString(
            FormatString("Default audio device was changed, but the audio system failed to initialize it "
                         "(%s). Attempting to reset sound system.",
                         audiokit::ErrorText(result))
                .c_str());
        if (manager != nullptr)
            manager->m_RequestReset = true;
    }
    return result;
}

// Full gain is the answer whenever the channel cannot be traced to its instance: no channel, no
// user data, or a tag of another kind. The tag check has to come before the pointer is used as a
// channel instance, which the rolloff function does unchecked.
float AudioManager::Rolloff3DCallback(audiokit::Channel* channel, float distance)
{
    void* userData = nullptr;
    if (channel == nullptr || channel->getUserData(&userData) != audiokit::kOk)
        return 1.0f;
    void* instance = ReadSoundUserData(userData, GetSoundChannelUserDataTag());
    if (instance == nullptr || s_ChannelRolloff == nullptr)
        return 1.0f;
    return s_ChannelRolloff(instance, distance);
}

// Passes the signal through unchanged and counts it. The tick moves by frames, not by single
// samples: 1024 frames of stereo add 1024 and copy 1024 * 2 * 4 = 8192 bytes. The copy is sized by
// outChannels, so the input must have as many channels.
int AudioManager::MasterDSPProcess(EffectState* state, float* in, float* out, unsigned int length, int,
                                   int outChannels)
{
    AudioSharedDSPState* shared = static_cast<AudioSharedDSPState*>(state->effectData);
    shared->dspTick.fetch_add(length, std::memory_order_relaxed);
    std::memcpy(out, in, static_cast<size_t>(length) * static_cast<size_t>(outChannels) * sizeof(float));
    return 0;
}

float ComputeCustomRolloffVolume(float minDistance, float maxDistance, int rolloffMode, float rolloffScale,
                                 float distance, RolloffCurveEvaluator evaluateCurve, const void* customCurve)
{
    // Starting at 1 gives full volume for an unknown mode, an empty distance range or a missing
    // curve.
    float gain = 1.0f;
    switch (rolloffMode)
    {
    case 0:
        // Only the distance beyond the minimum is scaled: minimum 1, distance 3 and scale 2 give 1
        // + 2 * 2 = 5, and so a gain of 0.2.
        if (rolloffScale != 1.0f && distance > minDistance)
            distance = minDistance + rolloffScale * (distance - minDistance);
        // The floor of 1e-6 keeps a distance of 0 from dividing by zero. Closer than the minimum
        // the quotient passes 1, and the clamp below cuts it.
        gain = minDistance / std::max(distance, 1e-6f);
        break;
    case 1:
        // Falls in a straight line from 1 at the minimum to 0 at the maximum: with 1 and 11,
        // distance 6 gives 0.5. Equal limits would divide by zero, so they skip this.
        if (maxDistance - minDistance > 0.0f)
            gain = (maxDistance - distance) / (maxDistance - minDistance);
        break;
    case 2:
        // The curve is read at the distance as a fraction of the maximum. Beyond the maximum that
        // fraction exceeds 1, and the evaluator has to deal with it.
        if (maxDistance > 0.0f && evaluateCurve != nullptr)
            gain = evaluateCurve(customCurve, distance / maxDistance);
        break;
    default:
        break;
    }
    return std::clamp(gain, 0.0f, 1.0f);
}

// ---------------------------------------------------------------------------
// The effect registry.

EffectDefinitionEntry** AudioManager::CollectEffectDefinitions(int* count)
{
    *count = 0;
    if (m_DisableAudio)
        return nullptr;
    if (m_EffectDefinitions.capacity() == 0)
        m_EffectDefinitions.reserve(kEffectDefinitionReserve);
    // Each refresh clears the mark on plugin entries, sets it again on those a library still
    // lists, and deletes the rest at the end. Built-in entries start out marked, so they survive
    // without being listed.
    for (EffectDefinitionEntry* entry : m_EffectDefinitions)
        entry->m_Seen = entry->m_BuiltinType != 0;
    NativePluginRegistry& registry = GetNativePluginRegistry();
    for (int library = 0; library < registry.GetLibraryCount(); ++library)
    {
        NativePluginRegistry::AudioEffectDefinitionsFunction list =
            registry.GetAudioEffectDefinitionsFunction(library);
        void** definitions = nullptr;
        const int definitionCount = list != nullptr ? list(&definitions) : 0;
        for (int d = 0; d < definitionCount && definitions != nullptr; ++d)
        {
            const EffectDefinition* definition = static_cast<const EffectDefinition*>(definitions[d]);
            if (definition == nullptr)
                continue;
            bool found = false;
            for (EffectDefinitionEntry* entry : m_EffectDefinitions)
            {
                // Effects are told apart by name alone, within the fixed size of the name field. A
                // name already present keeps its entry, so pointers to it outlive the refresh, and
                // a second library offering the same name adds nothing.
                if (std::strncmp(entry->GetName(), definition->name, sizeof(definition->name)) == 0)
                {
                    entry->m_Seen = true;
                    found = true;
                    break;
                }
            }
            if (found)
                continue;
            EffectDefinitionEntry* entry = ORVEX_NEW(EffectDefinitionEntry, kMemAudio)(*definition, true);
            if (entry->m_Unusable)
            {
                ORVEX_DELETE(entry, kMemAudio);
                continue;
            }
            entry->m_Seen = true;
            m_EffectDefinitions.push_back(entry);
        }
    }
    // The last entry fills the gap, so the index stays put to examine it next: with B unseen, A B
    // C becomes A C and index 1 holds C. The order of the entries can therefore change between
    // calls.
    for (size_t i = 0; i < m_EffectDefinitions.size();)
    {
        if (m_EffectDefinitions[i]->m_Seen)
        {
            ++i;
            continue;
        }
        ORVEX_DELETE(m_EffectDefinitions[i], kMemAudio);
        m_EffectDefinitions[i] = m_EffectDefinitions.back();
        m_EffectDefinitions.pop_back();
    }
    *count = static_cast<int>(m_EffectDefinitions.size());
    // The caller gets the array's own storage, not a copy: the pointer holds only until the next
    // call, which may add, move or delete entries.
    return m_EffectDefinitions.empty() ? nullptr : m_EffectDefinitions.data();
}

void AudioManager::CollectSpatializers(dynamic_array<EffectDefinitionEntry*>& spatializers)
{
    int count = 0;
    EffectDefinitionEntry** entries = CollectEffectDefinitions(&count);
    for (int i = 0; i < count; ++i)
    {
        if (entries[i]->IsSpatializer())
            spatializers.push_back(entries[i]);
    }
}

// Looks the plugin up by name at each call, because a refresh deletes entries that their library
// no longer lists. The result still belongs to the registry. Null means that no plugin is selected
// or that the selected one was not found.
EffectDefinitionEntry* AudioManager::FindSpatializer()
{
    if (m_SpatializerPlugin.empty())
        return nullptr;
    dynamic_array<EffectDefinitionEntry*> spatializers(kMemTempAlloc);
    CollectSpatializers(spatializers);
    for (EffectDefinitionEntry* entry : spatializers)
    {
        if (m_SpatializerPlugin == entry->GetName())
            return entry;
    }
    return nullptr;
}
