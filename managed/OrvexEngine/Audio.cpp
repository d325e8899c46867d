#include "managed/OrvexEngine/Audio.h"

#include "Platform/Zembla/BindingSlot.h"

namespace OrvexEngine
{
float AudioListener::get_volume()
{
    static constinit zembla::BindingSlot<AudioListener_INTERNAL_get_volume::Function> s_Binding{
        "OrvexEngine.AudioListener::get_volume"};
    return s_Binding();
}

void AudioSource::PlayOneShot(zembla::Ref<AudioClip> clip, float volumeScale)
{
    static constinit zembla::BindingSlot<AudioSource_INTERNAL_PlayOneShot::Function> s_Binding{
        "OrvexEngine.AudioSource::PlayOneShot"};
    s_Binding(this, clip.Get(), volumeScale);
}

void AudioSource::set_playOnAwake(bool value)
{
    static constinit zembla::BindingSlot<AudioSource_INTERNAL_set_playOnAwake::Function> s_Binding{
        "OrvexEngine.AudioSource::set_playOnAwake"};
    s_Binding(this, value ? 1 : 0);
}

void ZemblaDescribe(zembla::ClassBuilder<AudioClip>& c)
{
    c.Name("OrvexEngine", "AudioClip").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
}

void ZemblaDescribe(zembla::ClassBuilder<AudioListener>& c)
{
    c.Name("OrvexEngine", "AudioListener").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&AudioListener::get_volume>("get_volume", zembla::kMethodAttrPublic | zembla::kMethodAttrStatic |
                                                           zembla::kMethodAttrSpecialName);
}

void ZemblaDescribe(zembla::ClassBuilder<AudioSource>& c)
{
    c.Name("OrvexEngine", "AudioSource").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&AudioSource::PlayOneShot>("PlayOneShot", zembla::kMethodAttrPublic);
    c.Method<&AudioSource::set_playOnAwake>("set_playOnAwake", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
}

ZEMBLA_REGISTER(AudioClip);
ZEMBLA_REGISTER(AudioListener);
ZEMBLA_REGISTER(AudioSource);
} // namespace OrvexEngine
