/*
 * Plays a game object's clip, its one-shots and its script filters through the audio kit, and
 * keeps live channels in step with the stored settings. Play and PlayOneShot build the groups,
 * create a channel, attach the filters and push the properties; Update or FixedUpdate then moves
 * the channels. Channels feed the dry group, which feeds the wet group with the filters unless
 * effects are bypassed. Setters store a value and push it to the live channels, so AssignProps
 * reapplies everything by calling them. An ending channel comes back through OnChannelStopped,
 * which deletes one-shot records, so loops over the one-shots must allow for nodes vanishing.
 */
#include "Runtime/Audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/Effects/EffectDefinitions.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
constexpr const char* kSourcePath = "Runtime/Audio/AudioSource";
constexpr int kRigidbodyClassID = 54;
constexpr float kMinMaxDistanceGap = 0.000001f;

struct SourceClassRegistration
{
    SourceClassRegistration()
    {
        InstallPlayerClassCallbacks(AudioSource::kClassID, &AudioSource::RegisterClass,
                                    &AudioSource::InitializeClass, nullptr, nullptr);
    }
} s_SourceClassRegistration;

// The added component may bring a filter, so the whole set is attached again. AssignFilters does
// nothing until the wet group exists.
void HandleDidAddComponent(Object* receiver, int32_t, MessageData&)
{
    static_cast<AudioSource*>(receiver)->AssignFilters();
}

// True for infinities and NaN, the only floats whose eight exponent bits are all set. Infinity is
// 0x7F800000 and passes; 1.0f is 0x3F800000 and does not.
bool ExponentAllOnes(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7F800000u) == 0x7F800000u;
}

// A curve's value at a distance fraction: its first key's value when it has
// exactly one key or there is no distance range. Evaluated without the
// curve's cache, so the mixer thread's reads never write.
float EvaluateAtDistance(const AnimationCurve& curve, float distance, float maxDistance)
{
    if (curve.GetKeyCount() == 0)
        return 0.0f;
    if (maxDistance <= 0.0f || curve.GetKeyCount() == 1)
        return curve.GetKey(0).value;
    // At distance 125 with a maximum of 500 the curve is read at 0.25. Beyond the maximum the
    // fraction exceeds 1.
    return curve.EvaluateUncached(distance / maxDistance);
}

// Adapter with the plain function signature that ComputeCustomRolloffVolume takes; the curve
// travels as an untyped pointer and must really be an AnimationCurve.
float EvaluateRolloffCurve(const void* curve, float time)
{
    return static_cast<const AnimationCurve*>(curve)->EvaluateUncached(time);
}

// Limits a constant curve only. Curves with several keys keep their values here, and UpdateChannel
// clamps what it reads from the pan, spread and reverb curves instead.
void ClampSingleKey(AnimationCurve& curve, float low, float high)
{
    if (curve.GetKeyCount() != 1)
        return;
    curve.GetKeys()[0].value = std::clamp(curve.GetKeys()[0].value, low, high);
    // The key was changed behind the curve's back, so a cached segment would still give the old
    // value.
    curve.InvalidateCache();
}

void FillEmptyCurve(AnimationCurve& curve, float value)
{
    if (curve.GetKeyCount() != 0)
        return;
    curve.AddKey(Keyframe(0.0f, value));
    curve.StripInvalidKeys();
    curve.InvalidateCache();
}

void SetSingleKey(AnimationCurve& curve, float value)
{
    curve.GetKeys().clear();
    curve.AddKey(Keyframe(0.0f, value));
    curve.InvalidateCache();
}
} // namespace

// A macro rather than a function, so that __LINE__ and the call's text are those of the statement
// that made the kit call.
#define SOURCE_CHECK(call) CheckKitCall((call), kSourcePath, __LINE__, #call)

void AudioSource::RegisterClass()
{
    RegisterBaseClassIfNeeded(AudioBehaviour::kClassID);
    RegisterObjectClass(kClassID, AudioBehaviour::kClassID, "AudioSource", sizeof(AudioSource),
                        &ProduceObjectOfClass<AudioSource>, false);
}

void AudioSource::InitializeClass()
{
    // Filters added to the object later are attached (the message tables
    // exist from class initialisation on, not at registration).
    RegisterMessageHandler(kClassID, kOnDidAddComponent, &HandleDidAddComponent,
                           kOnDidAddComponent.parameterKind);
}

// m_UserPaused starts true, so IsPlaying does not report a source that was never played; Play and
// PlayOneShot clear it. The node is given this source so that the manager's lists can lead back to
// it.
AudioSource::AudioSource(MemoryLabel label, CreationMode mode)
    : AudioBehaviour(label, mode), m_PlayOnAwake(true), m_Volume(1.0f), m_Pitch(1.0f), m_Loop(false),
      m_Mute(false), m_Spatialize(false), m_Priority(128), m_DopplerLevel(1.0f), m_MinDistance(1.0f),
      m_MaxDistance(500.0f), m_Pan2D(0.0f), m_RolloffMode(0), m_BypassEffects(false),
      m_BypassListenerEffects(false), m_BypassReverbZones(false), m_dryGroup(nullptr), m_wetGroup(nullptr),
      m_PlayingDSP(nullptr), m_SpatializerDSP(nullptr), m_SpatializerData(nullptr), m_UserPaused(true),
      m_HasScheduledEndDelay(false), m_PauseDSPClock(0), m_VelocityUpdateMode(0),
      m_LastPosition(Vector3f::zero), m_WasUpgraded(false), m_Node(this)
{
    SetSingleKey(m_PanLevelCustomCurve, 1.0f);
    SetSingleKey(m_SpreadCustomCurve, 0.0f);
    SetSingleKey(m_ReverbZoneMixCustomCurve, 1.0f);
}

AudioSource::~AudioSource()
{
    // The manager can be gone before the last source is destroyed, hence the null check. Both
    // unlinking steps are needed so that no list keeps a node inside freed memory.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveScheduledSource(m_Node);
    m_Node.node.RemoveFromList();
    ReleaseMainChannel();
    // Takes the front record each time, since every pass unlinks and frees it; an iterator would
    // be left pointing at a deleted node.
    while (!m_OneShots.empty())
    {
        OneShot* oneShot = m_OneShots.front()->GetData();
        // A one-shot that outlives its source tells nobody when it ends.
        if (SoundChannelInstance* instance = oneShot->channel.Get())
            instance->DetachOwner();
        oneShot->node.RemoveFromList();
        ORVEX_DELETE(oneShot, kMemAudio);
    }
}

// ---------------------------------------------------------------------------
// Settings, consistency and the serialized form.

void AudioSource::Reset()
{
    AudioBehaviour::Reset();
    m_OutputAudioMixerGroup = PPtr<Object>();
    m_AudioClip = PPtr<AudioClip>();
    m_PlayOnAwake = true;
    m_Volume = 1.0f;
    m_Pitch = 1.0f;
    m_Loop = false;
    m_Mute = false;
    m_Spatialize = false;
    m_Priority = 128;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_Pan2D = 0.0f;
    m_RolloffMode = 0;
    m_BypassEffects = false;
    m_BypassListenerEffects = false;
    m_BypassReverbZones = false;
    // The curves are only emptied here. CheckConsistency below refills them: rolloff as a line
    // from 1 to 0, pan level and spread with 0, reverb mix with 1.
    for (AnimationCurve* curve :
         {&m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve, &m_ReverbZoneMixCustomCurve})
    {
        curve->GetKeys().clear();
        curve->InvalidateCache();
    }
    CheckConsistency();
}

void AudioSource::CheckConsistency()
{
    AudioBehaviour::CheckConsistency();
    m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
    m_Pitch = std::clamp(m_Pitch, -3.0f, 3.0f);
    m_Priority = std::clamp(m_Priority, 0, 256);
    m_DopplerLevel = std::clamp(m_DopplerLevel, 0.0f, 5.0f);
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    // Uses the minimum clamped on the line above, so the order matters: a minimum of 10 with a
    // maximum of 5 gives a maximum just over 10.
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance + kMinMaxDistanceGap);
    m_Pan2D = std::clamp(m_Pan2D, -1.0f, 1.0f);
    // An empty rolloff curve becomes a fall from full gain at the source to silence at the maximum
    // distance, with times as fractions of that distance.
    if (m_RolloffCustomCurve.GetKeyCount() == 0)
    {
        m_RolloffCustomCurve.AddKey(Keyframe(0.0f, 1.0f));
        m_RolloffCustomCurve.AddKey(Keyframe(1.0f, 0.0f));
        m_RolloffCustomCurve.StripInvalidKeys();
        m_RolloffCustomCurve.InvalidateCache();
    }
    FillEmptyCurve(m_PanLevelCustomCurve, 0.0f);
    FillEmptyCurve(m_SpreadCustomCurve, 0.0f);
    FillEmptyCurve(m_ReverbZoneMixCustomCurve, 1.0f);
    ClampSingleKey(m_RolloffCustomCurve, 0.0f, 1.0f);
    ClampSingleKey(m_PanLevelCustomCurve, 0.0f, 1.0f);
    ClampSingleKey(m_SpreadCustomCurve, 0.0f, 1.0f);
    ClampSingleKey(m_ReverbZoneMixCustomCurve, 0.0f, 1.1f);
    // Settings read from an older version leave the choice between 2D and 3D to the clip. For a
    // clip without m_Legacy3D, a constant pan level becomes 0 and the first reverb mix key becomes
    // 0; a pan curve with several keys is left as it is.
    if (m_WasUpgraded && m_PanLevelCustomCurve.GetKeyCount() == 1)
    {
        AudioClip* clip = m_AudioClip;
        if (clip != nullptr && !clip->m_Legacy3D)
        {
            m_PanLevelCustomCurve.GetKeys()[0].value = 0.0f;
            m_PanLevelCustomCurve.InvalidateCache();
            if (m_ReverbZoneMixCustomCurve.GetKeyCount() >= 1)
            {
                m_ReverbZoneMixCustomCurve.GetKeys()[0].value = 0.0f;
                m_ReverbZoneMixCustomCurve.InvalidateCache();
            }
        }
    }
}

// Turns the old rolloff formula into curve keys. The gain is volume / (1 + factor * x * (x - 1)),
// held between the two limits: with volume 1 and factor 0.1, x = 10 gives 1 / (1 + 9) = 0.1, while
// x = 0 and x = 1 give full volume.
void AudioSource::ConvertLegacyRolloff(float rolloffFactor, float minVolume, float maxVolume)
{
    const auto volumeAt = [&](float x)
    {
        const float denominator = (x - 1.0f) * x * rolloffFactor + 1.0f;
        // Between 0 and 1 the product is negative, so a large factor can bring the denominator to
        // zero or below: a factor of 4 at x = 0.5 gives exactly 0. The plain volume is used then.
        float v = m_Volume * (denominator > 0.0f ? 1.0f / denominator : 1.0f);
        v = std::min(v, maxVolume);
        // The minimum is applied last, so it wins if the two limits cross.
        v = std::max(v, minVolume);
        return v;
    };
    AnimationCurve& curve = m_RolloffCustomCurve;
    curve.GetKeys().clear();
    curve.AddKey(Keyframe(0.0f, volumeAt(0.0f)));
    // Distances double from 0.1, which puts the keys densely where the gain changes fastest and
    // keeps them few. A maximum of 500 gives 13 keys, the last near 409.6, plus the two end keys.
    for (float t = 0.1f; t < m_MaxDistance; t *= 2.0f)
    {
        // Slopes are one-sided differences over a tenth of the key's distance: the key at 0.4
        // samples about 0.36 and 0.44. Separate in and out slopes let the curve bend sharply where
        // a volume limit sets in.
        const float h = t / 10.0f;
        Keyframe key(t, volumeAt(t));
        key.inSlope = (volumeAt(t) - volumeAt(t - h)) / h;
        key.outSlope = (volumeAt(t + h) - volumeAt(t)) / h;
        curve.AddKey(key);
    }
    curve.AddKey(Keyframe(m_MaxDistance, volumeAt(m_MaxDistance)));
    curve.InvalidateCache();
}

// The field list shared by the current format and by version 2 data. The order of the fields and
// the Align calls define the stored layout, so changing either changes the format.
template <class TransferFunction> void AudioSource::TransferSettings(TransferFunction& transfer)
{
    transfer.TransferWithTypeString(m_OutputAudioMixerGroup, "OutputAudioMixerGroup",
                                    "PPtr<AudioMixerGroup>");
    transfer.TransferWithTypeString(m_AudioClip, "m_audioClip", "PPtr<AudioClip>");
    // Remapping touches object references only, and the two above are the only ones, so the plain
    // values are skipped.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemap>)
        return;
    else
    {
        transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", kShowInInspectorFlag);
        transfer.Align();
        transfer.Transfer(m_Volume, "m_Volume");
        transfer.Transfer(m_Pitch, "m_Pitch");
        transfer.Transfer(m_Loop, "Loop");
        transfer.Transfer(m_Mute, "Mute");
        transfer.Transfer(m_Spatialize, "Spatialize");
        transfer.Align();
        transfer.Transfer(m_Priority, "Priority");
        transfer.Transfer(m_DopplerLevel, "DopplerLevel");
        transfer.Transfer(m_MinDistance, "MinDistance");
        transfer.Transfer(m_MaxDistance, "MaxDistance");
        transfer.Transfer(m_Pan2D, "Pan2D");
        transfer.Transfer(m_RolloffMode, "rolloffMode");
        transfer.Transfer(m_BypassEffects, "BypassEffects");
        transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
        transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
        transfer.Align();
        transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
        transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
        transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
        transfer.Transfer(m_ReverbZoneMixCustomCurve, "reverbZoneMixCustomCurve");
    }
}

template <class TransferFunction> void AudioSource::Transfer(TransferFunction& transfer)
{
    AudioBehaviour::Transfer(transfer);
    transfer.SetVersion(kVersion);
    // Older layouts are handled only by the converting reader; each other transfer goes straight
    // to the current field list.
    if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
    {
        // Remembered past the read because the 2D or 3D decision needs the clip, which
        // CheckConsistency looks up later.
        if (!transfer.IsCurrentVersion())
            m_WasUpgraded = true;
        if (transfer.IsVersion(1))
        {
            float minVolume = 0.0f;
            float maxVolume = 1.0f;
            float rolloffFactor = 0.1f;
            transfer.TransferWithTypeString(m_AudioClip, "m_audioClip", "PPtr<AudioClip>");
            transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
            transfer.Transfer(m_Volume, "m_Volume");
            transfer.Transfer(m_Pitch, "m_Pitch");
            transfer.Transfer(minVolume, "m_MinVolume");
            transfer.Transfer(maxVolume, "m_MaxVolume");
            transfer.Transfer(rolloffFactor, "m_RolloffFactor");
            transfer.Transfer(m_Loop, "Loop");
            // Must follow the volume's transfer, because the formula multiplies by m_Volume. This
            // branch reads no maximum distance, so the keys run to the value the source already
            // holds, 500 for a newly constructed one.
            ConvertLegacyRolloff(rolloffFactor, minVolume, maxVolume);
            m_RolloffMode = 2;
            return;
        }
        TransferSettings(transfer);
        // Version 2 stored key times as distances, now they are fractions of the maximum. With a
        // maximum of 500, a key at 250 moves to 0.5. A zero maximum is skipped, as it has no
        // reciprocal.
        if (transfer.IsVersion(2) && m_MaxDistance > 0.0f)
        {
            const float scale = 1.0f / m_MaxDistance;
            for (AnimationCurve* curve :
                 {&m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve})
            {
                for (Keyframe& key : curve->GetKeys())
                {
                    key.time *= scale;
                    // Time shrinks by the scale, so slopes grow by its inverse to keep the shape:
                    // -0.002 per unit over 500 units becomes -1 over the whole range.
                    key.inSlope /= scale;
                    key.outSlope /= scale;
                }
                curve->InvalidateCache();
            }
        }
    }
    else
        TransferSettings(transfer);
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(AudioSource)

void AudioSource::AwakeAfterLoad(int awakeMode)
{
    if (GetGameObjectPtr() != nullptr && GetEnabled() && IsActive())
    {
        AssignProps();
        // Starts the movement history at the current place. Otherwise the first velocity would
        // count the jump from the old position: 100 units at 50 updates per second would read as
        // 5000 units per second.
        if ((awakeMode & (0x1 | 0x4 | 0x8)) != 0)
            m_LastPosition = GetWorldPosition();
    }
    AudioBehaviour::AwakeAfterLoad(awakeMode);
}

// ---------------------------------------------------------------------------
// Helpers.

bool AudioSource::IsAudioDisabled() const
{
    AudioManager* manager = GetAudioManagerPtr();
    // The tests run from left to right, so the manager is dereferenced only after the null check.
    return manager == nullptr || manager->m_DisableAudio || manager->GetFMODSystem() == nullptr ||
           !manager->IsKitRunning();
}

Vector3f AudioSource::GetWorldPosition() const
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f::zero;
}

Vector3f AudioSource::GetListenerPosition(bool* hasListener) const
{
    return ListenerPosition(GetAudioManagerPtr(), hasListener);
}

// The flag tells a listener at the origin from no listener at all, as both return zero. Callers
// treat a missing listener as distance 0.
Vector3f AudioSource::ListenerPosition(const AudioManager* manager, bool* hasListener)
{
    Object* listener = manager != nullptr ? manager->GetFirstListener() : nullptr;
    *hasListener = false;
    if (listener == nullptr)
        return Vector3f::zero;
    GameObject* gameObject = static_cast<Component*>(listener)->GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return Vector3f::zero;
    *hasListener = true;
    return transform->GetPosition();
}

float AudioSource::EffectiveVolume() const
{
    // Without a spatializer's data block the volume goes out as stored and the rolloff stays out
    // of it.
    if (m_SpatializerData == nullptr)
        return m_Volume;
    // Blends between no rolloff and full rolloff. Volume 0.8, rolloff 0.25 and blend 0.5 give 0.8
    // * (1 - 0.75 * 0.5) = 0.5.
    return m_Volume * (1.0f + (GetCustomRolloff() - 1.0f) * m_SpatializerData->spatialBlend);
}

AudioClip* AudioSource::GetAudioClip() const
{
    return m_AudioClip;
}

int AudioSource::GetOneShotCount() const
{
    int count = 0;
    for (const ListNode<OneShot>* node = m_OneShots.begin(); node != m_OneShots.end(); node = node->GetNext())
        ++count;
    return count;
}

// Visits the main channel first with false, then the one-shots with true, passing over handles
// whose instance is gone.
template <class Function> void AudioSource::ForEachInstance(Function function)
{
    if (SoundChannelInstance* instance = m_Channel.Get())
        function(*instance, false);
    for (ListNode<OneShot>* node = m_OneShots.begin(); node != m_OneShots.end();)
    {
        // Read before the call, because the function may end this one-shot and OnChannelStopped
        // then deletes the node.
        ListNode<OneShot>* next = node->GetNext();
        if (SoundChannelInstance* instance = node->GetData()->channel.Get())
            function(*instance, true);
        node = next;
    }
}

// Forgets the main channel without stopping it. The instance, if still there, is detached first so
// that its end is not reported to this source, and the node's raw pointer is cleared along with
// the handle.
void AudioSource::ReleaseMainChannel()
{
    if (WeakPtr<SoundChannelInstance>::SharedData* record = m_Channel.GetRecord())
    {
        if (SoundChannelInstance* instance = record->Get())
            instance->DetachOwner();
    }
    m_Channel = SoundChannel();
    m_Node.channel = nullptr;
}

// Converts a linear level to hundredths of a decibel. A level of 0.5 gives -602 and 1 gives 0;
// above 1 the scale is linear, so 1.1 gives 1000. Zero has no logarithm and gets the floor of
// -10000.
int AudioSource::ReverbRoomForLevel(float level)
{
    if (level > 1.0f)
        return static_cast<int>((level - 1.0f) * 10000.0f);
    if (level > 0.0f)
        return static_cast<int>(std::log10(level) * 2000.0f);
    return -10000;
}

// ---------------------------------------------------------------------------
// Setters.

void AudioSource::SetVolume(float value)
{
    m_Volume = std::clamp(value, 0.0f, 1.0f);
    // Computed once for all channels: with a spatializer it looks up the listener and evaluates
    // the rolloff.
    const float volume = EffectiveVolume();
    ForEachInstance(
        [volume](SoundChannelInstance& instance, bool)
        {
            instance.m_Volume = volume;
            instance.UpdateVolume();
        });
}

void AudioSource::SetPitch(float value)
{
    // Tested before anything is stored, so a rejected value leaves both m_Pitch and the channels
    // as they were.
    if (ExponentAllOnes(value))
    {
        WarningStringObject(std::isnan(value)
                                ? "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"
                                : "Attempt to set pitch to infinite value in AudioSource::SetPitch "
                                  "ignored!",
                            GetInstanceID());
        return;
    }
    if (value < 0.0f)
    {
        AudioClip* clip = m_AudioClip;
        // A clip that fails either comparison can be played backwards, and so a negative pitch is
        // accepted. Without a clip there is nothing to check and the value is stored.
        if (clip != nullptr && clip->m_CompressionFormat != 0 && clip->m_LoadType != 0)
        {
            WarningStringObject(
                "Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is "
                "only supported for AudioClips which are stored in an uncompressed format or will "
                "be decompressed at load time.",
                GetInstanceID());
            return;
        }
    }
    m_Pitch = value;
    ForEachInstance(
        [value](SoundChannelInstance& instance, bool)
        {
            instance.m_Pitch = value;
            instance.UpdatePitch();
        });
}

void AudioSource::SetPriority(int value)
{
    m_Priority = std::clamp(value, 0, 256);
    const int priority = m_Priority;
    ForEachInstance([priority](SoundChannelInstance& instance, bool) { instance.setPriority(priority); });
}

void AudioSource::SetDopplerLevel(float value)
{
    m_DopplerLevel = std::clamp(value, 0.0f, 5.0f);
    const float level = m_DopplerLevel;
    ForEachInstance([level](SoundChannelInstance& instance, bool) { instance.set3DDopplerLevel(level); });
}

void AudioSource::SetMinDistance(float value)
{
    m_MinDistance = std::max(value, 0.0f);
    const float minimum = m_MinDistance;
    // The kit takes both distances in one call, so the unchanged one is sent along.
    const float maximum = m_MaxDistance;
    ForEachInstance([minimum, maximum](SoundChannelInstance& instance, bool)
                    { instance.set3DMinMaxDistance(minimum, maximum); });
}

void AudioSource::SetMaxDistance(float value)
{
    // Equal distances are allowed here, even both zero; EvaluateAtDistance avoids dividing by a
    // zero maximum.
    m_MaxDistance = std::max(value, m_MinDistance);
    const float minimum = m_MinDistance;
    const float maximum = m_MaxDistance;
    ForEachInstance([minimum, maximum](SoundChannelInstance& instance, bool)
                    { instance.set3DMinMaxDistance(minimum, maximum); });
}

void AudioSource::SetLoop(bool value)
{
    m_Loop = value;
    // One-shots are kept from looping whatever the source's setting: their records are freed when
    // the channel ends, and a looping one would not end.
    ForEachInstance([value](SoundChannelInstance& instance, bool oneShot)
                    { instance.SetLoop(oneShot ? false : value); });
}

void AudioSource::SetMute(bool value)
{
    m_Mute = value;
    ForEachInstance([value](SoundChannelInstance& instance, bool) { instance.setMute(value); });
}

void AudioSource::SetSpatialize(bool value)
{
    m_Spatialize = value;
    // Rebuilds only when the wanted state differs from the existing unit. If creating the unit
    // failed, the pointer is still null and the next call tries again.
    if (value != (m_SpatializerDSP != nullptr))
        SetupGroups();
}

void AudioSource::SetAudioClip(AudioClip* clip)
{
    const int32_t instanceID = clip != nullptr ? clip->GetInstanceID() : 0;
    // Comparing instance IDs avoids resolving the stored reference. Assigning the same clip again
    // therefore leaves playback running.
    if (instanceID == m_AudioClip.GetInstanceID())
        return;
    // Stops the channels, one-shots included, while m_AudioClip still names the old clip.
    Stop(true);
    m_AudioClip = clip;
}

// ---------------------------------------------------------------------------
// Groups and filters.

void AudioSource::SetupGroups()
{
    if (IsAudioDisabled())
        return;
    // The groups are made on first use and kept until Cleanup, so later calls only bring the
    // spatializer and the parents up to date.
    if (m_dryGroup == nullptr)
        SOURCE_CHECK(GetAudioManager().GetFMODSystem()->createChannelGroup("ASrcDryGroup", &m_dryGroup));
    if (m_wetGroup == nullptr)
        SOURCE_CHECK(GetAudioManager().GetFMODSystem()->createChannelGroup("ASrcWetGroup", &m_wetGroup));
    if (!m_Spatialize)
        ReleaseSpatializer();
    else if (m_SpatializerDSP == nullptr)
    {
        if (EffectDefinitionEntry* spatializer = GetAudioManager().FindSpatializer())
            CreateSpatializer(*spatializer);
        else
            WarningStringObject(
                "Failed to initialize spatializer. No plugin has been selected. Please check that "
                "the project audio settings and the plugin importer settings have been set up "
                "correctly.",
                GetInstanceID());
    }
    ReparentGroups();
    // Follows the spatializer change because the pan, spread and blend sent to a channel depend on
    // whether a unit exists.
    UpdateChannels();
}

void AudioSource::CreateSpatializer(EffectDefinitionEntry& spatializer)
{
    if (m_dryGroup == nullptr)
        return;
    EffectSpatializerData* data = nullptr;
    audiokit::DSP* dsp = spatializer.CreateUnit(GetAudioManager().GetFMODSystem(), nullptr, nullptr, &data);
    if (dsp == nullptr)
        return;
    m_SpatializerDSP = dsp;
    m_SpatializerData = data;
    // The data block is optional. The attenuation callback is filled in before the unit joins the
    // dry group, so it is in place when the unit starts to run.
    if (data != nullptr)
        data->distanceAttenuation = spatializer.GetWrapper()->GetDefinition().distanceAttenuation;
    SOURCE_CHECK(m_dryGroup->addDSP(m_SpatializerDSP, nullptr));
}

void AudioSource::ReleaseSpatializer()
{
    // The unit's release frees the data block.
    m_SpatializerData = nullptr;
    if (m_SpatializerDSP != nullptr)
        SOURCE_CHECK(m_SpatializerDSP->release());
    m_SpatializerDSP = nullptr;
}

// Normal routing is dry into wet into a listener group. With m_BypassEffects the dry group goes
// straight to the listener group and so misses the filters on the wet group;
// m_BypassListenerEffects picks which listener group.
void AudioSource::ReparentGroups()
{
    if (m_dryGroup == nullptr || m_wetGroup == nullptr)
        return;
    AudioManager& manager = GetAudioManager();
    audiokit::ChannelGroup* newParentGroup = m_BypassListenerEffects
                                                 ? manager.GetChannelGroup_NoFX_UseVolume()
                                                 : manager.GetChannelGroup_FX_UseVolume();
    if (newParentGroup == nullptr)
        return;
    audiokit::ChannelGroup* parentGroup = nullptr;
    if (m_BypassEffects)
    {
        SOURCE_CHECK(m_dryGroup->getParentGroup(&parentGroup));
        // Parents are compared first because AssignProps comes here on each call, and a group
        // already in place need not be attached again.
        if (parentGroup != newParentGroup)
            SOURCE_CHECK(newParentGroup->addGroup(m_dryGroup));
        return;
    }
    SOURCE_CHECK(m_dryGroup->getParentGroup(&parentGroup));
    if (parentGroup != m_wetGroup)
        SOURCE_CHECK(m_wetGroup->addGroup(m_dryGroup));
    SOURCE_CHECK(m_wetGroup->getParentGroup(&parentGroup));
    if (parentGroup != newParentGroup)
        SOURCE_CHECK(newParentGroup->addGroup(m_wetGroup));
}

void AudioSource::AssignFilters()
{
    if (m_wetGroup == nullptr || GetGameObjectPtr() == nullptr)
        return;
    dynamic_array<audiokit::DSP*> units(kMemTempAlloc);
    CollectAudioFilterUnits(GetGameObject(), true, units);
    for (audiokit::DSP* dsp : units)
    {
        // The filter that plays without a clip was already put in the wet group by Play, and
        // moving it would interrupt it.
        if (dsp == m_PlayingDSP)
            continue;
        // A unit may still sit where an earlier call put it, so it is taken out before being
        // added; this makes repeated calls harmless.
        SOURCE_CHECK(dsp->remove());
        SOURCE_CHECK(m_wetGroup->addDSP(dsp, 0));
    }
}

// ---------------------------------------------------------------------------
// Play, stop and state.

bool AudioSource::PrepareToPlay(AudioClip* clip)
{
    if (IsAudioDisabled())
        return false;
    if (GetGameObjectPtr() == nullptr || !GetEnabled() || !IsActive())
    {
        WarningStringObject("Can not play a disabled audio source", GetInstanceID());
        return false;
    }
    // Done only once the source is known to be active. Play and PlayOneShot hand the dry group to
    // their new channels right after this.
    SetupGroups();
    if (clip != nullptr && clip->GetLoadState() == 0)
        clip->LoadAudioData();
    return true;
}

void AudioSource::Play(double time)
{
    AudioClip* clip = m_AudioClip;
    if (!PrepareToPlay(clip))
        return;
    if (SoundChannelInstance* instance = m_Channel.Get())
    {
        instance->setChannelGroup(m_dryGroup);
        // A paused channel is resumed where it stood, with the settings pushed again. A channel
        // that is not paused is stopped and play starts over.
        if (instance->m_Paused)
        {
            AssignProps();
            // Cleared before UpdatePauseState, which works out each channel's pause from this
            // flag.
            m_UserPaused = false;
            UpdatePauseState();
            return;
        }
        // One-shots are left playing; only the main channel restarts.
        Stop(false);
    }
    if (clip == nullptr)
    {
        dynamic_array<audiokit::DSP*> units(kMemTempAlloc);
        CollectAudioFilterUnits(GetGameObject(), true, units);
        if (units.empty())
        {
            WarningStringObject(
                FormatString("Only custom filters can be played. Please add a custom filter or an "
                             "audioclip to the audiosource (%s).",
                             GetGameObject().GetName())
                    .c_str(),
                GetInstanceID());
            return;
        }
        // The unit's user data points back to the script filter that owns it and may be null.
        void* userData = nullptr;
        units[0]->getUserData(&userData);
        AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(userData);
        if (filter != nullptr && filter->GetListener() != nullptr)
        {
            WarningStringObject(
                "GameObject has both an AudioSource and an AudioListener attached. While built-in filters like lowpass "
                "are instantiated separately, the custom script DSP filter components may only be used by either the "
                "AudioSource or AudioListener at a time. In this case it was attached to the AudioListener first, so "
                "it remains connected to this.",
                GetInstanceID());
            return;
        }
        // The kit stand-in cannot play a unit as a channel of its own: the
        // filter runs in the source's wet group instead, which the source
        // keeps registered as playing.
        if (filter != nullptr)
            filter->SetPlayingSource(this);
        // Only the first unit is registered as the playing one. The pointer stands in for a
        // channel: IsPlaying counts it, AssignFilters skips it and Stop takes it out again.
        m_PlayingDSP = units[0];
        SOURCE_CHECK(m_PlayingDSP->remove());
        SOURCE_CHECK(m_wetGroup->addDSP(m_PlayingDSP, 0));
        m_UserPaused = false;
        // There is no channel to schedule here, so the source joins the playing list directly.
        GetAudioManager().AddPlayingSource(m_Node);
        return;
    }
    SoundChannel channel = clip->CreateChannel(true, 0);
    // The old channel is detached before its handle is overwritten, or its end would still be
    // reported to this source.
    ReleaseMainChannel();
    m_Channel = channel;
    SoundChannelInstance* instance = m_Channel.Get();
    // If the clip yields no channel, the source is left without a main channel and nothing is
    // scheduled.
    if (instance == nullptr)
        return;
    instance->m_Owner = this;
    instance->setChannelGroup(m_dryGroup);
    AssignFilters();
    // Needs m_Channel to be set already, since the setters reach the new channel through it.
    AssignProps();
    m_UserPaused = false;
    instance->SetPositionPCM(0);
    // A raw pointer for the manager's use. ReleaseMainChannel and OnChannelStopped clear it, which
    // keeps it from outliving the instance.
    m_Node.channel = instance;
    m_Node.m_HasScheduledStartDelay = false;
    GetAudioManager().ScheduleSource(m_Node, time);
}

void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    if (!PrepareToPlay(&clip))
        return;
    // Each one-shot gets its own heap record, so several can overlap with the main channel. The
    // record is freed when its channel ends or when the source is destroyed.
    OneShot* oneShot = ORVEX_NEW(OneShot, kMemAudio)();
    oneShot->channel = clip.CreateChannel(true, 0);
    SoundChannelInstance* instance = oneShot->channel.Get();
    if (instance == nullptr)
    {
        // The record is not linked yet, so deleting it is all the failure path has to undo.
        ORVEX_DELETE(oneShot, kMemAudio);
        return;
    }
    instance->m_Flags |= SoundChannelInstance::kFlagOneShot;
    // The scale is kept apart from m_Volume, which SetVolume overwrites on each update.
    instance->m_OneShotVolume = volumeScale;
    instance->UpdateVolume();
    instance->SetLoop(false);
    instance->m_Owner = this;
    AssignFilters();
    if (m_dryGroup != nullptr)
        instance->setChannelGroup(m_dryGroup);
    const Vector3f p = GetWorldPosition();
    const audiokit::Vector position{p.x, p.y, p.z};
    const audiokit::Vector velocity{};
    instance->set3DAttributes(&position, &velocity);
    // Linked before AssignProps, whose setters find one-shots through this list.
    m_OneShots.push_front(oneShot->node);
    AssignProps();
    UpdateChannel(*instance, false);
    GetAudioManager().AddPlayingSource(m_Node);
    // The flag belongs to the whole source. If it stayed set, UpdatePauseState would pause the
    // channel that was just created.
    m_UserPaused = false;
    UpdatePauseState();
}

void AudioSource::Stop(bool stopOneShots)
{
    m_Node.m_HasScheduledStartDelay = false;
    m_HasScheduledEndDelay = false;
    if (SoundChannelInstance* instance = m_Channel.Get())
    {
        // Detached first, so that stopping the instance does not call OnChannelStopped while this
        // method is still working on the same members.
        instance->DetachOwner();
        instance->Stop();
    }
    // The handle's record can outlast the instance, so a source whose channel has already ended is
    // still taken off the schedule.
    if (m_Channel.GetRecord() != nullptr)
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->RemoveScheduledSource(m_Node);
    }
    ReleaseMainChannel();
    if (stopOneShots && !m_OneShots.empty())
    {
        // Handles are copied first because a stopping one-shot deletes its record through
        // OnChannelStopped, and walking the list itself would step onto freed nodes.
        dynamic_array<SoundChannel> channels(kMemTempAlloc);
        for (ListNode<OneShot>* node = m_OneShots.begin(); node != m_OneShots.end(); node = node->GetNext())
            channels.push_back(node->GetData()->channel);
        for (SoundChannel& channel : channels)
        {
            if (SoundChannelInstance* instance = channel.Get())
                instance->Stop();
        }
    }
    if (m_PlayingDSP != nullptr)
    {
        // The unit leaves the wet group before the filter is told that it has no playing source.
        SOURCE_CHECK(m_PlayingDSP->remove());
        AudioCustomFilter* filter = nullptr;
        SOURCE_CHECK(m_PlayingDSP->getUserData((void**)&filter));
        if (filter != nullptr)
            filter->SetPlayingSource(nullptr);
        m_PlayingDSP = nullptr;
    }
    // Tested after the loop above, when stopped one-shots have unlinked themselves. While a
    // one-shot is left, the filters and the place in the manager's list are kept, as it still
    // needs both.
    if (m_OneShots.empty())
    {
        if (GetGameObjectPtr() != nullptr)
        {
            dynamic_array<audiokit::DSP*> units(kMemTempAlloc);
            CollectAudioFilterUnits(GetGameObject(), false, units);
            for (audiokit::DSP* dsp : units)
                SOURCE_CHECK(dsp->remove());
        }
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->RemoveSource(m_Node);
    }
}

bool AudioSource::IsPlaying() const
{
    AudioManager* manager = GetAudioManagerPtr();
    const bool scheduled = manager != nullptr && manager->IsSourceScheduled(m_Node);
    // Scheduled sources, one-shots and a playing filter count even without a main channel, so a
    // source waiting for its start time already reports true.
    if ((scheduled || !m_OneShots.empty() || m_PlayingDSP != nullptr) && !m_UserPaused)
        return true;
    SoundChannelInstance* instance = m_Channel.Get();
    if (instance == nullptr)
        return false;
    bool playing = false;
    if (instance->isPlaying(&playing) != audiokit::kOk)
        return false;
    // With a valid handle an unpaused source counts as playing, whatever the kit answered; a pause
    // from the manager does not change that. The kit's answer matters only while the user pause is
    // set.
    if (!m_UserPaused)
        return true;
    return playing && !instance->m_Paused;
}

void AudioSource::OnChannelStopped(WeakPtr<SoundChannelInstance>::SharedData* channel)
{
    if (channel == nullptr)
        return;
    // Records are compared rather than instances, because the instance may already be going away
    // while its record still identifies it.
    if (channel == m_Channel.GetRecord())
    {
        m_Channel = SoundChannel();
        m_Node.channel = nullptr;
        // Both schedule flags belong to the channel that ended; left set, they would make
        // UpdatePauseState shift times for a later one.
        m_Node.m_HasScheduledStartDelay = false;
        m_HasScheduledEndDelay = false;
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->RemoveScheduledSource(m_Node);
        return;
    }
    for (ListNode<OneShot>* node = m_OneShots.begin(); node != m_OneShots.end();)
    {
        // Taken before the record, which holds the node, may be deleted.
        ListNode<OneShot>* next = node->GetNext();
        OneShot* oneShot = node->GetData();
        if (oneShot->channel.GetRecord() == channel)
        {
            oneShot->node.RemoveFromList();
            ORVEX_DELETE(oneShot, kMemAudio);
        }
        node = next;
    }
}

void AudioSource::Cleanup()
{
    // Comes first so that channels end and filters leave the groups before units and groups are
    // released below.
    Stop(true);
    if (GetGameObjectPtr() != nullptr)
    {
        for (int i = 0; i < GetGameObject().GetComponentCount(); ++i)
        {
            Component& component = GetGameObject().GetComponentAtIndex(i);
            if (!component.IsScriptComponent())
                continue;
            // Only script components are cast to MonoBehaviour, and only those that have made a
            // filter return one.
            if (AudioCustomFilter* filter = static_cast<MonoBehaviour&>(component).GetAudioCustomFilter())
                filter->ReleaseDSP();
        }
    }
    ReleaseSpatializer();
    if (m_dryGroup != nullptr)
        SOURCE_CHECK(m_dryGroup->release());
    if (m_wetGroup != nullptr)
        SOURCE_CHECK(m_wetGroup->release());
    // Cleared so that a second Cleanup releases nothing twice and the next SetupGroups makes new
    // groups.
    m_dryGroup = nullptr;
    m_wetGroup = nullptr;
}

void AudioSource::AddToManager()
{
    // Runs whenever the source enters the manager, so play on awake also applies after a removal,
    // and only while the application is playing.
    if (m_PlayOnAwake && IsApplicationPlaying())
        Play(0.0);
}

void AudioSource::RemoveFromManager()
{
    Stop(true);
    Cleanup();
}

// ---------------------------------------------------------------------------
// Per-channel updates.

void AudioSource::AssignProps()
{
    // Sends the stored settings through their own setters, so a new channel receives the same
    // checks and values as one changed by script.
    ReparentGroups();
    SetDopplerLevel(m_DopplerLevel);
    SetPitch(m_Pitch);
    SetPriority(m_Priority);
    // The minimum goes first: SetMaxDistance then raises the maximum to at least the minimum, and
    // the last pair sent is in order.
    SetMinDistance(m_MinDistance);
    SetMaxDistance(m_MaxDistance);
    m_Pan2D = std::clamp(m_Pan2D, -1.0f, 1.0f);
    // Must precede SetVolume, because EffectiveVolume reads the blend that UpdateChannel writes
    // into the spatializer's data.
    UpdateChannels();
    SetVolume(m_Volume);
    SetLoop(m_Loop);
    SetMute(m_Mute);
    // Last because it may call SetupGroups, which creates or releases the spatializer and updates
    // the channels once more.
    SetSpatialize(m_Spatialize);
}

void AudioSource::UpdatePauseState()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    const bool paused = manager->IsPaused(false);
    // The stored clock doubles as the mark of a running pause, with 0 meaning none. Only the first
    // paused call records it, so repeated calls keep the start.
    if (paused && m_PauseDSPClock == 0)
        m_PauseDSPClock = manager->GetDSPClock();
    else if (!paused && m_PauseDSPClock != 0)
    {
        // Scheduled times are absolute clock ticks. A pause from tick 48000 to 96000 moves a start
        // set for 100000 to 148000.
        if (m_Node.m_HasScheduledStartDelay || m_HasScheduledEndDelay)
            CorrectScheduledTimeAfterUnpause(manager->GetDSPClock() - m_PauseDSPClock);
        m_PauseDSPClock = 0;
    }
    const bool instancePaused = paused || m_UserPaused;
    ForEachInstance(
        [instancePaused](SoundChannelInstance& instance, bool)
        {
            instance.m_Paused = instancePaused;
            instance.UpdatePauseState();
        });
}

void AudioSource::CorrectScheduledTimeAfterUnpause(uint64_t pauseTicks)
{
    SoundChannelInstance* instance = m_Channel.Get();
    // Only the main channel carries scheduled times, so one-shots need no shift.
    if (instance == nullptr)
        return;
    const auto shift = [&](audiokit::DelayType kind)
    {
        unsigned int high = 0, low = 0;
        instance->getDelay(kind, &high, &low);
        // The halves are joined before adding, so a carry reaches the upper one: low 0xFFFFFFF0
        // plus 0x20 gives high 1, low 0x10.
        const uint64_t tick = ((static_cast<uint64_t>(high) << 32) | low) + pauseTicks;
        instance->setDelay(kind, static_cast<unsigned int>(tick >> 32), static_cast<unsigned int>(tick));
    };
    if (m_Node.m_HasScheduledStartDelay)
        shift(audiokit::kDelayDSPClockStart);
    if (m_HasScheduledEndDelay)
        shift(audiokit::kDelayDSPClockEnd);
}

void AudioSource::UpdateChannels()
{
    // Lets UpdateChannel use its short path, which sends the volume to one channel only. With
    // one-shots present SetVolume has to reach them all.
    const bool onlyChannel = m_OneShots.empty();
    for (ListNode<OneShot>* node = m_OneShots.begin(); node != m_OneShots.end();)
    {
        ListNode<OneShot>* next = node->GetNext();
        if (SoundChannelInstance* instance = node->GetData()->channel.Get())
            UpdateChannel(*instance, false);
        node = next;
    }
    if (SoundChannelInstance* instance = m_Channel.Get())
        UpdateChannel(*instance, onlyChannel);
}

// Without the compiler's pairing of scalar operations: it pairs the last two
// components of the source's position, which comes back from the transform
// with its first two in one register, and the load of that pair spans two
// stores of the position and waits for both to reach the cache (measured: the
// update about 4 % slower). The attribute is the one compiler's own.
#if defined(__GNUC__) && !defined(__clang__)
#define AUDIO_SOURCE_WITHOUT_SCALAR_PAIRING __attribute__((optimize("no-tree-slp-vectorize")))
#else
#define AUDIO_SOURCE_WITHOUT_SCALAR_PAIRING
#endif
AUDIO_SOURCE_WITHOUT_SCALAR_PAIRING void AudioSource::UpdateChannel(SoundChannelInstance& channel,
                                                                    bool onlyChannel)
{
    // Every value is read before the first kit call: each call takes the
    // kit's lock, and the reads of this source's records (its transform, its
    // curves) then wait for one another instead of overlapping.
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    // A source without a transform is treated as standing at the origin.
    const Vector3f p = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f velocity(0.0f, 0.0f, 0.0f);
    // A rigidbody's velocity needs the physics module: without it the
    // components are not searched.
    IPhysics* physics = GetIPhysics();
    Component* rigidbody = nullptr;
    if (physics != nullptr && gameObject != nullptr)
    {
        for (const ComponentPair& pair : gameObject->GetComponentContainer())
        {
            if (pair.classID == kRigidbodyClassID)
            {
                // The first match ends the search. A rigidbody can be found only when physics is
                // present, so the call below needs no further null check.
                rigidbody = pair.component;
                break;
            }
        }
    }
    if (rigidbody != nullptr)
        velocity = physics->GetRigidbodyVelocity(*rigidbody);
    else if (TimeManager* time = GetTimeManagerPtr())
        velocity = (p - m_LastPosition) * time->GetInvDeltaTime();
    const AudioManager* manager = GetAudioManagerPtr();
    bool hasListener = false;
    const Vector3f listener = ListenerPosition(manager, &hasListener);
    // The main channel of a source without one-shots or a spatializer takes
    // SetVolume's work (EffectiveVolume is the source's volume) at the end of
    // its frame, and its rolloff, which asks nothing of the kit, is published
    // after the frame. The distance waits until then unless a curve reads it.
    const bool plain = onlyChannel && m_SpatializerDSP == nullptr && m_SpatializerData == nullptr;
    // With one key or no distance range, EvaluateAtDistance ignores the distance, so passing 0 to
    // it gives the same result.
    const bool curvesTakeDistance =
        m_MaxDistance > 0.0f &&
        (m_PanLevelCustomCurve.GetKeyCount() > 1 || m_SpreadCustomCurve.GetKeyCount() > 1 ||
         (!m_BypassReverbZones && m_ReverbZoneMixCustomCurve.GetKeyCount() > 1));
    const bool distanceFirst = !plain || curvesTakeDistance;
    const float d = distanceFirst && hasListener ? Magnitude(p - listener) : 0.0f;
    const float spatialBlendLevel =
        std::clamp(EvaluateAtDistance(m_PanLevelCustomCurve, d, m_MaxDistance), 0.0f, 1.0f);
    const float spread = std::clamp(EvaluateAtDistance(m_SpreadCustomCurve, d, m_MaxDistance), 0.0f, 1.0f);
    const float stereoPan = std::clamp(m_Pan2D, -1.0f, 1.0f);
    const float level =
        m_BypassReverbZones
            ? 0.0f
            : std::clamp(EvaluateAtDistance(m_ReverbZoneMixCustomCurve, d, m_MaxDistance), 0.0f, 1.1f);
    // The logarithm is worked out only when the level has changed; m_ReverbRoomLevel remembers
    // which level m_ReverbRoom belongs to.
    if (level != m_ReverbRoomLevel)
    {
        m_ReverbRoom = ReverbRoomForLevel(level);
        m_ReverbRoomLevel = level;
    }

    SoundChannelInstance::SpatialFrame frame;
    frame.position = audiokit::Vector{p.x, p.y, p.z};
    frame.velocity = audiokit::Vector{velocity.x, velocity.y, velocity.z};
    // A spatializer places the sound itself: the kit's panning stays neutral.
    const bool spatializer = m_SpatializerDSP != nullptr;
    frame.panLevel = spatializer ? 0.0f : spatialBlendLevel;
    // The curve gives a fraction of a full circle, so 0.25 becomes 90 degrees.
    frame.spread = spatializer ? 180.0f : spread * 360.0f;
    frame.pan = spatializer ? 0.0f : stereoPan;
    frame.reverbRoom = m_ReverbRoom;
    if (plain)
    {
        const float volume = std::clamp(m_Volume, 0.0f, 1.0f);
        frame.sendVolume = true;
        frame.volume = volume;
        // The channel has ended, so the last position, the volume and the published rolloff stay
        // as they were.
        if (channel.ApplySpatialFrame(frame) == audiokit::kErrInvalidHandle)
            return;
        m_LastPosition = p;
        m_Volume = volume;
        // The distance put off earlier is worked out now, since the rolloff needs it in any case.
        const float distance = distanceFirst ? d : hasListener ? Magnitude(p - listener) : 0.0f;
        m_MixerRolloff.store(CustomRolloffAt(distance, manager), std::memory_order_relaxed);
        return;
    }
    if (channel.ApplySpatialFrame(frame) == audiokit::kErrInvalidHandle)
        return;
    // Written before SetVolume at the end, whose EffectiveVolume reads the blend from this block.
    if (m_SpatializerData != nullptr)
        WriteSpatializerData(spatialBlendLevel, spread * 360.0f, stereoPan, level);

    m_LastPosition = p;
    // Relaxed order is enough, as the value stands alone and no other data is published through
    // it.
    m_MixerRolloff.store(CustomRolloffAt(d, manager), std::memory_order_relaxed);
    SetVolume(m_Volume);
}

float AudioSource::GetCustomRolloff() const
{
    bool hasListener = false;
    const Vector3f listener = GetListenerPosition(&hasListener);
    // Uses the present positions, not those of the last update, so a volume set between updates
    // gets the current rolloff.
    return CustomRolloffAt(hasListener ? Magnitude(GetWorldPosition() - listener) : 0.0f);
}

float AudioSource::CustomRolloffAt(float d) const
{
    return CustomRolloffAt(d, GetAudioManagerPtr());
}

float AudioSource::CustomRolloffAt(float d, const AudioManager* manager) const
{
    const float rolloffScale = manager != nullptr ? manager->m_RolloffScale : 1.0f;
    const float gain = ComputeCustomRolloffVolume(m_MinDistance, m_MaxDistance, m_RolloffMode, rolloffScale,
                                                  d, &EvaluateRolloffCurve, &m_RolloffCustomCurve);
    // The plain curve gain is final unless a spatializer exists and its definition brought an
    // attenuation callback.
    if (m_SpatializerDSP == nullptr || m_SpatializerData == nullptr ||
        m_SpatializerData->distanceAttenuation == nullptr)
        return gain;
    void* state = nullptr;
    // The unit's user data holds the effect state that the callback takes; without it the callback
    // cannot be called.
    if (m_SpatializerDSP->getUserData(&state) != audiokit::kOk || state == nullptr)
        return gain;
    // Starts as the gain, so a callback that succeeds without writing a result changes nothing. A
    // nonzero return discards whatever it wrote.
    float attenuation = gain;
    if (m_SpatializerData->distanceAttenuation(static_cast<EffectState*>(state), d, gain, &attenuation) != 0)
        return gain;
    return attenuation;
}

void AudioSource::WriteSpatializerData(float spatialBlend, float spread, float stereoPan, float reverbZoneMix)
{
    // Both matrices are gathered before the lock is taken, so the mixer is held up only for the
    // copying.
    Matrix4x4f sourceMatrix = Matrix4x4f::identity;
    Matrix4x4f listenerMatrix = Matrix4x4f::identity;
    const bool matrices = m_SpatializerDSP != nullptr;
    if (matrices)
    {
        Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformPtr() : nullptr;
        if (transform != nullptr)
            sourceMatrix = transform->GetLocalToWorldMatrix();
        AudioManager* manager = GetAudioManagerPtr();
        Object* listener = manager != nullptr ? manager->GetFirstListener() : nullptr;
        listenerMatrix =
            listener != nullptr ? static_cast<AudioListener*>(listener)->GetLastWorldToLocal() : sourceMatrix;
    }
    // The effect reads the block on the mixer thread, which mixes under this lock.
    audiokit::System* system = GetAudioManager().GetFMODSystem();
    // Everything up to unlockDSP forms one update for the mixer. No early return may be put in
    // between, or the lock would stay held.
    system->lockDSP();
    m_SpatializerData->spatialBlend = spatialBlend;
    m_SpatializerData->spread = spread;
    m_SpatializerData->stereoPan = stereoPan;
    m_SpatializerData->reverbZoneMix = reverbZoneMix;
    if (matrices)
    {
        std::memcpy(m_SpatializerData->sourceMatrix, sourceMatrix.GetPtr(),
                    sizeof(m_SpatializerData->sourceMatrix));
        std::memcpy(m_SpatializerData->listenerMatrix, listenerMatrix.GetPtr(),
                    sizeof(m_SpatializerData->listenerMatrix));
    }
    system->unlockDSP();
}

void AudioSource::UpdateChannelsInMode(int mode)
{
    // Mode 0 means undecided. It is resolved from the game object on the first update and the
    // answer is kept from then on.
    if (m_VelocityUpdateMode == 0 && GetGameObjectPtr() != nullptr)
        m_VelocityUpdateMode = AudioManager::GetAutomaticVelocityMode(GetGameObject());
    // Update passes 2 and FixedUpdate passes 1, so only one of them moves a given source. That
    // keeps the movement since m_LastPosition matched to a single kind of time step.
    if (m_VelocityUpdateMode == mode && GetEnabled() && IsActive())
        UpdateChannels();
}

void AudioSource::Update()
{
    UpdateChannelsInMode(2);
}

void AudioSource::FixedUpdate()
{
    UpdateChannelsInMode(1);
}
