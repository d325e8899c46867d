#include "scripts/sky/tests/SoundRecorder.h"

#include <algorithm>
#include <cstdio>

namespace sky_test
{
using OrvexEngine::AudioClip;
using OrvexEngine::AudioSource;

namespace
{
std::vector<AudioSource*>& Playing()
{
    static std::vector<AudioSource*> playing;
    return playing;
}

float s_ListenerVolume = -1.0f;

void Record(AudioSource* source, const char* call, float value, AudioClip* clip = nullptr)
{
    SoundRecorder::Calls().push_back(SoundCall{source, call, value, clip});
}
} // namespace

SoundRecorder::SoundRecorder()
    : m_Volume("OrvexEngine.AudioSource::set_volume",
               [](AudioSource* source, float value) { Record(source, "volume", value); }),
      m_Pitch("OrvexEngine.AudioSource::set_pitch",
              [](AudioSource* source, float value) { Record(source, "pitch", value); }),
      m_Clip("OrvexEngine.AudioSource::set_clip",
             [](AudioSource* source, AudioClip* clip) { Record(source, "clip", 0.0f, clip); }),
      m_Play("OrvexEngine.AudioSource::Play",
             [](AudioSource* source, uint64_t delay) {
                 Record(source, "play", static_cast<float>(delay));
                 Playing().push_back(source);
             }),
      m_Stop("OrvexEngine.AudioSource::Stop",
             [](AudioSource* source) {
                 Record(source, "stop", 0.0f);
                 std::erase(Playing(), source);
             }),
      m_Playing("OrvexEngine.AudioSource::get_isPlaying",
                [](AudioSource* source) -> int32_t {
                    return std::find(Playing().begin(), Playing().end(), source) != Playing().end() ? 1 : 0;
                }),
      m_Listener("OrvexEngine.AudioListener::set_volume", [](float value) { s_ListenerVolume = value; })
{
    Clear();
    s_ListenerVolume = -1.0f;
}

SoundRecorder::~SoundRecorder() { Clear(); }

void SoundRecorder::Clear()
{
    Calls().clear();
    Playing().clear();
}

std::vector<SoundCall>& SoundRecorder::Calls()
{
    static std::vector<SoundCall> calls;
    return calls;
}

std::vector<std::string> SoundRecorder::CallsOn(const AudioSource* source)
{
    std::vector<std::string> calls;
    for (const SoundCall& call : Calls())
    {
        if (call.source != source)
            continue;
        if (call.call == "clip" || call.call == "stop")
        {
            calls.push_back(call.call);
            continue;
        }
        char value[32];
        std::snprintf(value, sizeof(value), " %g", call.value);
        calls.push_back(call.call + value);
    }
    return calls;
}

float SoundRecorder::ListenerVolume() { return s_ListenerVolume; }

app_scripts::AudioPlayer* NewAudioPlayer(script_world::ScriptWorld& world)
{
    OrvexEngine::GameObject* object = world.NewObject("Sounds");
    auto* player = world.AddScript<app_scripts::AudioPlayer>(object);
    player->sourceParent = world.NewObject("SoundParent")->get_transform();
    for (zembla::Ref<AudioClip>* clip : {&player->clip1, &player->clip2, &player->clip3, &player->clip4,
                                         &player->clip5, &player->clip6})
        *clip = zembla::New<AudioClip>();
    return player;
}
} // namespace sky_test
