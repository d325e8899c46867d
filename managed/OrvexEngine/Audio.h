#pragma once

// AudioClip, AudioListener and AudioSource: the scripts' handles on the core's
// sound clips, the listener's master volume and a source's one-shots.

#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Component.h"

namespace OrvexEngine
{
class AudioClip;
class AudioSource;
ORVEX_NATIVE_BINDING(AudioListener_INTERNAL_get_volume, float (*)());
ORVEX_NATIVE_BINDING(AudioSource_INTERNAL_PlayOneShot, void (*)(AudioSource*, AudioClip*, float));
ORVEX_NATIVE_BINDING(AudioSource_INTERNAL_set_playOnAwake, void (*)(AudioSource*, int32_t));

class AudioClip final : public Object
{
    ZEMBLA_CLASS(AudioClip, Object)
};

class AudioListener final : public Behaviour
{
    ZEMBLA_CLASS(AudioListener, Behaviour)
public:
    // The master volume every source plays at.
    static float get_volume();
};

class AudioSource final : public Behaviour
{
    ZEMBLA_CLASS(AudioSource, Behaviour)
public:
    // Plays the clip once over whatever the source plays (nothing for a null
    // or destroyed clip).
    void PlayOneShot(zembla::Ref<AudioClip> clip, float volumeScale = 1.0f);
    void set_playOnAwake(bool value);
};
} // namespace OrvexEngine
