#pragma once

// zorpUIAudioManager: the one place that plays the sprite UI's sounds, as
// one-shots at the listener's volume through the audio source on its object
// (added, not playing on awake, when there is none). The first instance that
// wakes or is looked up is kept; a later one destroys itself. It is not kept
// across scene loads. Main thread only.

#include "managed/OrvexEngine/Audio.h"

namespace sprite_ui
{
class zorpUIAudioManager : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(zorpUIAudioManager, OrvexEngine::MonoBehaviour)
public:
    // The stored manager, else the first loaded one, else one made on a new
    // object.
    static zembla::Ref<zorpUIAudioManager> get_Instance();
    void Play(zembla::Ref<OrvexEngine::AudioClip> clip);

    // ---- engine entry points ----
    void Awake();

    zembla::Ref<OrvexEngine::AudioSource> m_audioSource;

    static zembla::Ref<zorpUIAudioManager> instance;

private:
    void EnsureAudioSource();
};
} // namespace sprite_ui
