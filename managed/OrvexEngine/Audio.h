#pragma once

// AudioClip, AudioSettings, AudioListener and AudioSource: the scripts'
// handles on the core's sound clips, the output configuration, the
// listener's master volume and a source's playback. The three delegate types
// have the runtime's asynchronous pair, which boxes the argument.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/Delegate.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Component.h"

namespace OrvexEngine
{
class AudioClip;
class AudioSource;
ORVEX_NATIVE_BINDING(AudioListener_INTERNAL_get_volume, float (*)());
ORVEX_NATIVE_BINDING(AudioListener_INTERNAL_set_volume, void (*)(float));
ORVEX_NATIVE_BINDING(AudioSource_INTERNAL_SetFloat, void (*)(AudioSource*, float));
ORVEX_NATIVE_BINDING(AudioSource_INTERNAL_set_clip, void (*)(AudioSource*, AudioClip*));
ORVEX_NATIVE_BINDING(AudioSource_INTERNAL_Play, void (*)(AudioSource*, uint64_t));
ORVEX_NATIVE_BINDING(AudioSource_INTERNAL_Stop, void (*)(AudioSource*));
ORVEX_NATIVE_BINDING(AudioSource_INTERNAL_get_isPlaying, int32_t (*)(AudioSource*));
ORVEX_NATIVE_BINDING(AudioSource_INTERNAL_PlayOneShot, void (*)(AudioSource*, AudioClip*, float));
ORVEX_NATIVE_BINDING(AudioSource_INTERNAL_set_playOnAwake, void (*)(AudioSource*, int32_t));

class AudioClip final : public Object
{
    ZEMBLA_CLASS(AudioClip, Object)
public:
    // Fills the array with the samples a script-generated clip plays next.
    class PCMReaderCallback final : public zembla::MulticastDelegate
    {
        ZEMBLA_CLASS(PCMReaderCallback, zembla::MulticastDelegate)
    public:
        void Invoke(zembla::Ref<zembla::Array<float>> data)
        {
            void* arguments[] = {zembla::DelegateArgument(data)};
            InvokeWithArguments(arguments);
        }
        zembla::Ref<zembla::AsyncResult> BeginInvoke(zembla::Ref<zembla::Array<float>> data,
                                                     zembla::Ref<zembla::AsyncCallback> callback,
                                                     zembla::Ref<zembla::Object> state)
        {
            return BeginInvokeWith(data, callback, state);
        }
        void EndInvoke(zembla::Ref<zembla::AsyncResult> result) { EndInvokeResult(result); }
    };
    // Told the sample position a script-generated clip moves to.
    class PCMSetPositionCallback final : public zembla::MulticastDelegate
    {
        ZEMBLA_CLASS(PCMSetPositionCallback, zembla::MulticastDelegate)
    public:
        void Invoke(int32_t position)
        {
            void* arguments[] = {zembla::DelegateArgument(position)};
            InvokeWithArguments(arguments);
        }
        zembla::Ref<zembla::AsyncResult> BeginInvoke(int32_t position,
                                                     zembla::Ref<zembla::AsyncCallback> callback,
                                                     zembla::Ref<zembla::Object> state)
        {
            return BeginInvokeWith(position, callback, state);
        }
        void EndInvoke(zembla::Ref<zembla::AsyncResult> result) { EndInvokeResult(result); }
    };

    zembla::Ref<PCMReaderCallback> m_PCMReaderCallback;
    zembla::Ref<PCMSetPositionCallback> m_PCMSetPositionCallback;

    // Called by the audio core by name; nothing when no callback is set.
    void InvokePCMReaderCallback_Internal(zembla::Ref<zembla::Array<float>> data);
    void InvokePCMSetPositionCallback_Internal(int32_t position);
};

class AudioSettings final : public zembla::Object
{
    ZEMBLA_CLASS(AudioSettings, zembla::Object)
public:
    // Told whether the output device changed.
    class AudioConfigurationChangeHandler final : public zembla::MulticastDelegate
    {
        ZEMBLA_CLASS(AudioConfigurationChangeHandler, zembla::MulticastDelegate)
    public:
        void Invoke(bool deviceWasChanged)
        {
            void* arguments[] = {zembla::DelegateArgument(deviceWasChanged)};
            InvokeWithArguments(arguments);
        }
        zembla::Ref<zembla::AsyncResult> BeginInvoke(bool deviceWasChanged,
                                                     zembla::Ref<zembla::AsyncCallback> callback,
                                                     zembla::Ref<zembla::Object> state)
        {
            return BeginInvokeWith(deviceWasChanged, callback, state);
        }
        void EndInvoke(zembla::Ref<zembla::AsyncResult> result) { EndInvokeResult(result); }
    };

    static zembla::Ref<AudioConfigurationChangeHandler> OnAudioConfigurationChanged;

    // Called by the audio core by name; nothing when no handler is set.
    static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged);
};

class AudioListener final : public Behaviour
{
    ZEMBLA_CLASS(AudioListener, Behaviour)
public:
    // The master volume every source plays at.
    static float get_volume();
    static void set_volume(float value);
};

class AudioSource final : public Behaviour
{
    ZEMBLA_CLASS(AudioSource, Behaviour)
public:
    void set_volume(float value);
    // An infinite or NaN pitch is ignored with a warning.
    void set_pitch(float value);
    // Null or a destroyed clip clears it.
    void set_clip(zembla::Ref<AudioClip> value);
    void Play();
    // Deprecated: a non-zero delay in samples at 44100 per second logs a
    // warning and starts that much later.
    void Play(uint64_t delay);
    void Stop();
    bool get_isPlaying();
    // Plays the clip once over whatever the source plays (nothing for a null
    // or destroyed clip).
    void PlayOneShot(zembla::Ref<AudioClip> clip, float volumeScale = 1.0f);
    void set_playOnAwake(bool value);
};
} // namespace OrvexEngine
