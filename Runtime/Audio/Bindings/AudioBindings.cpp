// Native side of the scripts' AudioListener and AudioSource: the master
// volume, and a source's volume, pitch, clip, play, stop, state, one-shots
// and play-on-awake.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Bindings/ModuleScriptingClasses.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

namespace OrvexEngine
{
// The entries stay in the AudioScriptingClasses cache that later code reads;
// ConfigurationChangedMethod, for one, returns the invokeOnAudioConfigurationChanged entry.
void FillAudioScriptingClasses(AudioScriptingClasses& classes)
{
    constexpr const char* kAssembly = "OrvexEngine.dll";
    classes.invokePCMReaderCallback =
        RequireScriptingMethod(kAssembly, "OrvexEngine", "AudioClip", "InvokePCMReaderCallback_Internal");
    classes.invokePCMSetPositionCallback = RequireScriptingMethod(kAssembly, "OrvexEngine", "AudioClip",
                                                                  "InvokePCMSetPositionCallback_Internal");
    classes.invokeOnAudioConfigurationChanged = RequireScriptingMethod(
        kAssembly, "OrvexEngine", "AudioSettings", "InvokeOnAudioConfigurationChanged");
    classes.webCamDevice = LookupScriptingClass(kAssembly, "OrvexEngine", "WebCamDevice");
}

// Each declaration ties a tag to one function signature, and a registration below names the tag it
// uses. Functions with the same signature can share a tag: AudioSource_SetFloat serves both
// set_volume and set_pitch.
ORVEX_NATIVE_BINDING(AudioListener_get_volume, float (*)());
ORVEX_NATIVE_BINDING(AudioListener_set_volume, void (*)(float));
ORVEX_NATIVE_BINDING(AudioSource_SetFloat, void (*)(ScriptingObjectPtr, float));
ORVEX_NATIVE_BINDING(AudioSource_SetObject, void (*)(ScriptingObjectPtr, ScriptingObjectPtr));
ORVEX_NATIVE_BINDING(AudioSource_Play, void (*)(ScriptingObjectPtr, uint64_t));
ORVEX_NATIVE_BINDING(AudioSource_Action, void (*)(ScriptingObjectPtr));
// Booleans cross the script boundary as int32_t in both directions: get_isPlaying returns exactly
// 0 or 1, and set_playOnAwake takes any nonzero value as true.
ORVEX_NATIVE_BINDING(AudioSource_GetBool, int32_t (*)(ScriptingObjectPtr));
ORVEX_NATIVE_BINDING(AudioSource_PlayOneShot, void (*)(ScriptingObjectPtr, ScriptingObjectPtr, float));
ORVEX_NATIVE_BINDING(AudioSource_SetBool, void (*)(ScriptingObjectPtr, int32_t));

namespace
{
AudioSource* Source(ScriptingObjectPtr self)
{
    return ScriptingSelfUnwrap<AudioSource>(self);
}

// The clip behind a handle: null for null, a destroyed clip or another class.
AudioClip* ClipOrNull(ScriptingObjectPtr handle)
{
    if (handle == nullptr)
        return nullptr;
    ::Object* native = ScriptingObjectGetCachedPtr(handle);
    if (native == nullptr || native->GetClassID() != AudioClip::kClassID)
        return nullptr;
    // The cast makes no check at run time, so it relies on the class ID test above. That test is
    // an exact match: a subclass with an ID of its own would come back as null.
    return static_cast<AudioClip*>(native);
}

float AudioListener_CUSTOM_get_volume()
{
    AudioManager* manager = GetAudioManagerPtr();
    // With no manager the volume reads as 1, and the setter below drops its value, so a volume set
    // before the manager exists is not remembered.
    return manager != nullptr ? manager->GetVolume() : 1.0f;
}

void AudioListener_CUSTOM_set_volume(float value)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetVolume(value);
}

void AudioSource_CUSTOM_set_volume(ScriptingObjectPtr self, float value)
{
    Source(self)->SetVolume(value);
}

void AudioSource_CUSTOM_set_pitch(ScriptingObjectPtr self, float value)
{
    uint32_t bits = 0;
    // Copying the bytes is the defined way to see a float's bits; reading it through a cast
    // pointer would break the aliasing rules.
    std::memcpy(&bits, &value, sizeof(bits));
    // An IEEE single with all exponent bits set is infinite or NaN. 1.0f is 0x3F800000 and passes;
    // the largest finite value, 0x7F7FFFFF, masks to 0x7F000000 and passes too. The mask leaves
    // out the sign bit, so both infinities are caught. A test on the bits also holds where the
    // compiler is told to assume finite math.
    if ((bits & 0x7F800000u) == 0x7F800000u)
    {
        ::Object* native = ScriptingObjectGetCachedPtr(self);
        // The ID only labels the warning, so a source whose native object is gone is reported
        // under 0.
        const int32_t instanceID = native != nullptr ? native->GetInstanceID() : 0;
        // Zero fraction bits mean infinity, anything else NaN: 0x7FC00000 leaves 0x00400000 and is
        // reported as NaN.
        WarningStringObject((bits & 0x007FFFFFu) == 0
                                ? "Attempt to set pitch to infinite value from script ignored!"
                                : "Attempt to set pitch to NaN value from script ignored!",
                            instanceID);
        // The source keeps the pitch it had.
        return;
    }
    Source(self)->SetPitch(value);
}

void AudioSource_CUSTOM_set_clip(ScriptingObjectPtr self, ScriptingObjectPtr clip)
{
    AudioSource* source = Source(self);
    // A handle that yields no clip is still passed on, as null, whereas PlayOneShot ignores the
    // call.
    source->SetAudioClip(ClipOrNull(clip));
}

// The delay counts in units of 1/44100, whatever the clip's own rate: 22050 becomes a time of
// -0.5. It is converted to double before the minus sign, since negating the unsigned value would
// wrap to a huge positive one. A delay of 0 gives -0.0, which compares equal to 0.0 and so is not
// below zero.
void AudioSource_CUSTOM_Play(ScriptingObjectPtr self, uint64_t delay)
{
    AudioSource* source = Source(self);
    // The warning does not stop the call; the delayed play still goes ahead.
    if (delay != 0)
        WarningStringObject(
            "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!",
            source->GetInstanceID());
    // A negative time starts that long after the DSP clock of the next update.
    source->Play(-static_cast<double>(delay) / 44100.0);
}

void AudioSource_CUSTOM_Stop(ScriptingObjectPtr self)
{
    // True makes the stop cover the one-shot channels as well as the main one.
    Source(self)->Stop(true);
}

int32_t AudioSource_CUSTOM_get_isPlaying(ScriptingObjectPtr self)
{
    return Source(self)->IsPlaying() ? 1 : 0;
}

void AudioSource_CUSTOM_PlayOneShot(ScriptingObjectPtr self, ScriptingObjectPtr clip, float volumeScale)
{
    AudioSource* source = Source(self);
    // AudioSource::PlayOneShot takes a reference, so a null clip has to be filtered out here.
    if (AudioClip* native = ClipOrNull(clip))
        source->PlayOneShot(*native, volumeScale);
}

void AudioSource_CUSTOM_set_playOnAwake(ScriptingObjectPtr self, int32_t value)
{
    Source(self)->SetPlayOnAwake(value != 0);
}

// The manager is given this function, not its result, so the cache is read when the function is
// called and need not be filled at registration.
ScriptingMethodHandle ConfigurationChangedMethod()
{
    return GetAudioScriptingClasses().invokeOnAudioConfigurationChanged;
}
} // namespace

void RegisterAudioBindings()
{
    // The audio manager reaches scripts through this module's class cache.
    AudioManager::SetConfigurationChangedMethodLookup(&ConfigurationChangedMethod);
    RegisterNativeBinding<AudioListener_get_volume>("OrvexEngine.AudioListener::get_volume",
                                                    &AudioListener_CUSTOM_get_volume);
    RegisterNativeBinding<AudioListener_set_volume>("OrvexEngine.AudioListener::set_volume",
                                                    &AudioListener_CUSTOM_set_volume);
    // The tag lets the compiler check the signature, but the name is just a string. A misspelt
    // name, or the volume and pitch functions swapped, would still compile.
    RegisterNativeBinding<AudioSource_SetFloat>("OrvexEngine.AudioSource::set_volume",
                                                &AudioSource_CUSTOM_set_volume);
    RegisterNativeBinding<AudioSource_SetFloat>("OrvexEngine.AudioSource::set_pitch",
                                                &AudioSource_CUSTOM_set_pitch);
    RegisterNativeBinding<AudioSource_SetObject>("OrvexEngine.AudioSource::set_clip",
                                                 &AudioSource_CUSTOM_set_clip);
    RegisterNativeBinding<AudioSource_Play>("OrvexEngine.AudioSource::Play", &AudioSource_CUSTOM_Play);
    RegisterNativeBinding<AudioSource_Action>("OrvexEngine.AudioSource::Stop", &AudioSource_CUSTOM_Stop);
    RegisterNativeBinding<AudioSource_GetBool>("OrvexEngine.AudioSource::get_isPlaying",
                                               &AudioSource_CUSTOM_get_isPlaying);
    RegisterNativeBinding<AudioSource_PlayOneShot>("OrvexEngine.AudioSource::PlayOneShot",
                                                   &AudioSource_CUSTOM_PlayOneShot);
    RegisterNativeBinding<AudioSource_SetBool>("OrvexEngine.AudioSource::set_playOnAwake",
                                               &AudioSource_CUSTOM_set_playOnAwake);
}

ORVEX_NATIVE_BINDING_UNIT(AudioBindings);
} // namespace OrvexEngine
