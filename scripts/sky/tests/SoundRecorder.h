#pragma once

// The audio player of the sky scenes over recorded audio calls: while a
// SoundRecorder lives, the audio source's and the listener's bindings write
// what the scripts ask of them instead of reaching the audio core.

#include "Testing/ScriptWorld/ScriptWorld.h"
#include "managed/OrvexEngine/Audio.h"
#include "managed/OrvexEngine/tests/ReplacedBinding.h"
#include "scripts/sky/AudioPlayer.h"

#include <string>
#include <vector>

namespace sky_test
{
// One call on an audio source: "volume", "pitch" (value), "clip" (clip),
// "play" (value: the delay), "stop".
struct SoundCall
{
    OrvexEngine::AudioSource* source;
    std::string call;
    float value;
    OrvexEngine::AudioClip* clip;
};

class SoundRecorder
{
public:
    SoundRecorder();
    ~SoundRecorder();
    SoundRecorder(const SoundRecorder&) = delete;
    SoundRecorder& operator=(const SoundRecorder&) = delete;

    // Forgets the calls and which sources play.
    static void Clear();
    // The calls since the recorder was made or last cleared, in order.
    static std::vector<SoundCall>& Calls();
    // The calls on one source, as "volume 0.2", "pitch 1", "clip", "play 0",
    // "stop".
    static std::vector<std::string> CallsOn(const OrvexEngine::AudioSource* source);
    // What the player's sources played, in order: "clip<n> on <source>" for
    // each play call, with the clip last set on that source.
    static std::vector<std::string> Played(const app_scripts::AudioPlayer& player);
    // The listener's volume as last set; -1 until set.
    static float ListenerVolume();

private:
    OrvexEngine::testing::ReplacedBinding<OrvexEngine::AudioSource_INTERNAL_SetFloat> m_Volume;
    OrvexEngine::testing::ReplacedBinding<OrvexEngine::AudioSource_INTERNAL_SetFloat> m_Pitch;
    OrvexEngine::testing::ReplacedBinding<OrvexEngine::AudioSource_INTERNAL_set_clip> m_Clip;
    OrvexEngine::testing::ReplacedBinding<OrvexEngine::AudioSource_INTERNAL_Play> m_Play;
    OrvexEngine::testing::ReplacedBinding<OrvexEngine::AudioSource_INTERNAL_Stop> m_Stop;
    OrvexEngine::testing::ReplacedBinding<OrvexEngine::AudioSource_INTERNAL_get_isPlaying> m_Playing;
    OrvexEngine::testing::ReplacedBinding<OrvexEngine::AudioListener_INTERNAL_set_volume> m_Listener;
};

// An audio player on its own object, with six clips of its own and a source
// parent beside it; it awakes at once and builds its pool in the next frame.
app_scripts::AudioPlayer* NewAudioPlayer(script_world::ScriptWorld& world);
} // namespace sky_test
