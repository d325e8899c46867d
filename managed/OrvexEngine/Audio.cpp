/*
 * Connects the audio script classes to the native audio core in both directions. Calls from
 * scripts go through a BindingSlot in each method, which names the native callback by its managed
 * signature and passes raw pointers and plain numbers. Calls from the core arrive at the three
 * Invoke methods, which forward to a delegate if one is set. The ZemblaDescribe overloads and the
 * registrations at the end publish the classes, nested delegates included, under the names by
 * which they are looked up.
 */
#include "managed/OrvexEngine/Audio.h"

#include "Platform/Zembla/BindingSlot.h"

namespace OrvexEngine
{
using zembla::BindingSlot;
using zembla::Ref;

// Starts out null and is shared by the whole process; its address is handed to the type system
// below, so a handler stored through the static field is the one invoked here.
Ref<AudioSettings::AudioConfigurationChangeHandler> AudioSettings::OnAudioConfigurationChanged;

void AudioClip::InvokePCMReaderCallback_Internal(Ref<zembla::Array<float>> data)
{
    // The field is read once into a local, so the null test and the call use the same delegate,
    // and the local keeps its reference even if the callback replaces the field.
    Ref<PCMReaderCallback> callback = m_PCMReaderCallback;
    if (!callback.IsNull())
        callback->Invoke(data);
}

void AudioClip::InvokePCMSetPositionCallback_Internal(int32_t position)
{
    // Same single read as for the reader callback. The two callbacks are independent: a clip may
    // have one set and the other null.
    Ref<PCMSetPositionCallback> callback = m_PCMSetPositionCallback;
    if (!callback.IsNull())
        callback->Invoke(position);
}

void AudioSettings::InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
{
    // The local copy matters here too, since a handler may assign the static field while it is
    // running.
    Ref<AudioConfigurationChangeHandler> handler = OnAudioConfigurationChanged;
    if (!handler.IsNull())
        handler->Invoke(deviceWasChanged);
}

float AudioListener::get_volume()
{
    // constinit makes the compiler reject a slot that would need run-time initialisation, so the
    // slot is usable whatever the order of static constructors. The string is the lookup key and
    // must match the managed signature character for character, parameter types included.
    static constinit BindingSlot<AudioListener_INTERNAL_get_volume::Function> s_Binding{
        "OrvexEngine.AudioListener::get_volume()"};
    return s_Binding();
}

void AudioListener::set_volume(float value)
{
    // A setter's key carries its parameter type: System.Single is the managed name for float.
    static constinit BindingSlot<AudioListener_INTERNAL_set_volume::Function> s_Binding{
        "OrvexEngine.AudioListener::set_volume(System.Single)"};
    s_Binding(value);
}

void AudioSource::set_volume(float value)
{
    // Volume and pitch share one function type because both take a source and a float. The string
    // alone tells them apart, so a wrong name here would compile and reach the wrong callback.
    static constinit BindingSlot<AudioSource_INTERNAL_SetFloat::Function> s_Binding{
        "OrvexEngine.AudioSource::set_volume(System.Single)"};
    s_Binding(this, value);
}

void AudioSource::set_pitch(float value)
{
    // Same function type as for the volume; only the key selects the pitch.
    static constinit BindingSlot<AudioSource_INTERNAL_SetFloat::Function> s_Binding{
        "OrvexEngine.AudioSource::set_pitch(System.Single)"};
    s_Binding(this, value);
}

void AudioSource::set_clip(Ref<AudioClip> value)
{
    static constinit BindingSlot<AudioSource_INTERNAL_set_clip::Function> s_Binding{
        "OrvexEngine.AudioSource::set_clip(OrvexEngine.AudioClip)"};
    // The binding takes a raw pointer, so the reference is unwrapped and a null reference arrives
    // as a null pointer.
    s_Binding(this, value.Get());
}

void AudioSource::Play()
{
    // Goes through the delayed form with zero, the delay for which no deprecation warning is
    // logged.
    Play(uint64_t(0));
}

void AudioSource::Play(uint64_t delay)
{
    // The key includes System.UInt64, which separates this overload from a Play without
    // parameters.
    static constinit BindingSlot<AudioSource_INTERNAL_Play::Function> s_Binding{
        "OrvexEngine.AudioSource::Play(System.UInt64)"};
    s_Binding(this, delay);
}

void AudioSource::Stop()
{
    static constinit BindingSlot<AudioSource_INTERNAL_Stop::Function> s_Binding{
        "OrvexEngine.AudioSource::Stop()"};
    s_Binding(this);
}

bool AudioSource::get_isPlaying()
{
    static constinit BindingSlot<AudioSource_INTERNAL_get_isPlaying::Function> s_Binding{
        "OrvexEngine.AudioSource::get_isPlaying()"};
    // The binding reports a 32-bit integer, and anything but zero counts as playing.
    return s_Binding(this) != 0;
}

void AudioSource::PlayOneShot(Ref<AudioClip> clip, float volumeScale)
{
    static constinit BindingSlot<AudioSource_INTERNAL_PlayOneShot::Function> s_Binding{
        "OrvexEngine.AudioSource::PlayOneShot(OrvexEngine.AudioClip,System.Single)"};
    // The default scale of 1 exists only for C++ callers; the binding receives both arguments in
    // each call.
    s_Binding(this, clip.Get(), volumeScale);
}

void AudioSource::set_playOnAwake(bool value)
{
    static constinit BindingSlot<AudioSource_INTERNAL_set_playOnAwake::Function> s_Binding{
        "OrvexEngine.AudioSource::set_playOnAwake(System.Boolean)"};
    // Booleans cross the binding as 32-bit integers, so the value is spelled out as exactly 1 or
    // 0.
    s_Binding(this, value ? 1 : 0);
}

namespace
{
// Flag sets for the descriptions below. Accessors carry SpecialName, as .NET metadata does for
// property methods, and the static variant adds the Static bit.
constexpr uint32_t kPublic = zembla::kMethodAttrPublic;
constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
constexpr uint32_t kStaticAccessor = kAccessor | zembla::kMethodAttrStatic;
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<AudioClip::PCMReaderCallback>& c)
{
    c.Name("OrvexEngine", "PCMReaderCallback")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    // Makes the delegate a nested type of AudioClip in the metadata, matching the C++ nesting; the
    // name given above is therefore the short one.
    c.DeclaringClass<AudioClip>();
    // Invoke, BeginInvoke and EndInvoke are the standard method names of a .NET delegate type.
    c.Method<&AudioClip::PCMReaderCallback::Invoke>("Invoke", kPublic | zembla::kMethodAttrVirtual);
    c.Method<&AudioClip::PCMReaderCallback::BeginInvoke>("BeginInvoke", kPublic | zembla::kMethodAttrVirtual);
    c.Method<&AudioClip::PCMReaderCallback::EndInvoke>("EndInvoke", kPublic | zembla::kMethodAttrVirtual);
}

void ZemblaDescribe(zembla::ClassBuilder<AudioClip::PCMSetPositionCallback>& c)
{
    c.Name("OrvexEngine", "PCMSetPositionCallback")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.DeclaringClass<AudioClip>();
    c.Method<&AudioClip::PCMSetPositionCallback::Invoke>("Invoke", kPublic | zembla::kMethodAttrVirtual);
    c.Method<&AudioClip::PCMSetPositionCallback::BeginInvoke>("BeginInvoke",
                                                              kPublic | zembla::kMethodAttrVirtual);
    c.Method<&AudioClip::PCMSetPositionCallback::EndInvoke>("EndInvoke",
                                                            kPublic | zembla::kMethodAttrVirtual);
}

void ZemblaDescribe(zembla::ClassBuilder<AudioClip>& c)
{
    c.Name("OrvexEngine", "AudioClip")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    ZEMBLA_FIELD(c, AudioClip, m_PCMReaderCallback, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AudioClip, m_PCMSetPositionCallback, zembla::kFieldAttrPrivate);
    // The core finds this method by its string, so renaming the C++ method is harmless but
    // changing the text cuts off the callback. Private visibility keeps it out of the public API.
    c.Method<&AudioClip::InvokePCMReaderCallback_Internal>("InvokePCMReaderCallback_Internal",
                                                           zembla::kMethodAttrPrivate);
    c.Method<&AudioClip::InvokePCMSetPositionCallback_Internal>("InvokePCMSetPositionCallback_Internal",
                                                                zembla::kMethodAttrPrivate);
}

void ZemblaDescribe(zembla::ClassBuilder<AudioSettings::AudioConfigurationChangeHandler>& c)
{
    c.Name("OrvexEngine", "AudioConfigurationChangeHandler")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.DeclaringClass<AudioSettings>();
    c.Method<&AudioSettings::AudioConfigurationChangeHandler::Invoke>("Invoke",
                                                                      kPublic | zembla::kMethodAttrVirtual);
    c.Method<&AudioSettings::AudioConfigurationChangeHandler::BeginInvoke>(
        "BeginInvoke", kPublic | zembla::kMethodAttrVirtual);
    c.Method<&AudioSettings::AudioConfigurationChangeHandler::EndInvoke>(
        "EndInvoke", kPublic | zembla::kMethodAttrVirtual);
}

void ZemblaDescribe(zembla::ClassBuilder<AudioSettings>& c)
{
    c.Name("OrvexEngine", "AudioSettings")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    // A static field has no offset inside an object, so it is described by the address of its
    // storage.
    c.StaticField("OnAudioConfigurationChanged", &AudioSettings::OnAudioConfigurationChanged,
                  zembla::kFieldAttrPublic);
    // Described as static, so the core invokes it without an object.
    c.Method<&AudioSettings::InvokeOnAudioConfigurationChanged>(
        "InvokeOnAudioConfigurationChanged", zembla::kMethodAttrPrivate | zembla::kMethodAttrStatic);
}

void ZemblaDescribe(zembla::ClassBuilder<AudioListener>& c)
{
    c.Name("OrvexEngine", "AudioListener")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&AudioListener::get_volume>("get_volume", kStaticAccessor);
    c.Method<&AudioListener::set_volume>("set_volume", kStaticAccessor);
}

void ZemblaDescribe(zembla::ClassBuilder<AudioSource>& c)
{
    c.Name("OrvexEngine", "AudioSource")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&AudioSource::set_volume>("set_volume", kAccessor);
    c.Method<&AudioSource::set_pitch>("set_pitch", kAccessor);
    c.Method<&AudioSource::set_clip>("set_clip", kAccessor);
    // The cast selects the overload without parameters; the one with a delay is not described
    // here.
    c.Method<static_cast<void (AudioSource::*)()>(&AudioSource::Play)>("Play", kPublic);
    c.Method<&AudioSource::Stop>("Stop", kPublic);
    c.Method<&AudioSource::get_isPlaying>("get_isPlaying", kAccessor);
    c.Method<&AudioSource::PlayOneShot>("PlayOneShot", kPublic);
    c.Method<&AudioSource::set_playOnAwake>("set_playOnAwake", kAccessor);
}

// Nested delegates need their own lines; registering AudioClip or AudioSettings does not stand in
// for them.
ZEMBLA_REGISTER(AudioClip::PCMReaderCallback);
ZEMBLA_REGISTER(AudioClip::PCMSetPositionCallback);
ZEMBLA_REGISTER(AudioClip);
ZEMBLA_REGISTER(AudioSettings::AudioConfigurationChangeHandler);
ZEMBLA_REGISTER(AudioSettings);
ZEMBLA_REGISTER(AudioListener);
ZEMBLA_REGISTER(AudioSource);
} // namespace OrvexEngine
