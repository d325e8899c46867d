#pragma once

// Plays the application's short sounds. At start-up it builds a pool of eight
// sound objects under sourceParent, each with an audio source; every play
// operation uses a fixed source of the pool with a fixed volume and pitch,
// restarting the source when it still plays. Sources 3, 4, 5 and 7 are built
// and never played; none plays on awake, since none has a clip before a play
// operation sets one.
//
// A play operation before the pool is built raises the null-reference
// exception: callers run after the player's start-up. Main thread only.

#include "Platform/Zembla/Iterator.h"
#include "Platform/Zembla/corlib/Array.h"
#include "managed/OrvexEngine/Audio.h"
#include "managed/OrvexEngine/Component.h"

namespace app_scripts
{
class AudioPlayer : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(AudioPlayer, OrvexEngine::MonoBehaviour)
public:
    static constexpr int32_t kSourceCount = 8;

    virtual void Awake();
    // Starts CreateSources, then sets the listener's volume: 1, or 0 in the
    // editor when muteInEditor is set.
    virtual void Start();
    virtual zembla::Ref<zembla::IEnumerator> CreateSources();
    virtual void PlayClip1(float pitch);
    virtual void PlayClip2();
    virtual void PlayClip3();
    virtual void PlayClip4();
    virtual void PlayClip4OnSecond();
    virtual void PlayClip5();
    virtual void PlayClip6();

    static zembla::Ref<AudioPlayer> instance;

    bool muteInEditor;
    zembla::Ref<OrvexEngine::Component> sourceParent;
    zembla::Ref<OrvexEngine::AudioClip> clip1;
    zembla::Ref<OrvexEngine::AudioClip> clip2;
    zembla::Ref<OrvexEngine::AudioClip> clip3;
    zembla::Ref<OrvexEngine::AudioClip> clip4;
    zembla::Ref<OrvexEngine::AudioClip> clip5;
    zembla::Ref<OrvexEngine::AudioClip> clip6;
    zembla::Ref<zembla::Array<zembla::Ref<OrvexEngine::GameObject>>> sourceObjects;
    zembla::Ref<zembla::Array<zembla::Ref<OrvexEngine::AudioSource>>> sources;

private:
    // Stops the source when it plays, sets volume, pitch and clip, and plays
    // it with no delay.
    void PlayOn(int32_t index, float volume, float pitch, const zembla::Ref<OrvexEngine::AudioClip>& clip);
};
} // namespace app_scripts
