/*
 * Records the engine's audio calls for tests and answers whether a source is playing. The
 * constructor binds a small function to each named call; those functions append to a shared list
 * of calls and keep a shared list of playing sources. CallsOn and Played then turn the list into
 * short strings that a test can compare. This state is static, shared by all recorders, so two
 * recorders alive together would mix their calls.
 */
#include "scripts/sky/tests/SoundRecorder.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

namespace sky_test
{
using OrvexEngine::AudioClip;
using OrvexEngine::AudioSource;

namespace
{
// Sources with a play and no stop since. Nothing ends by itself: a source counts as playing until
// it is stopped or the recorder is cleared.
std::vector<AudioSource*>& Playing()
{
    static std::vector<AudioSource*> playing;
    return playing;
}

// A value of -1 means that no listener volume has been set since the recorder was made. Clear
// leaves it alone.
float s_ListenerVolume = -1.0f;

// Calls without a number are stored with 0, and calls other than "clip" with a null clip.
void Record(AudioSource* source, const char* call, float value, AudioClip* clip = nullptr)
{
    SoundRecorder::Calls().push_back(SoundCall{source, call, value, clip});
}
} // namespace

// The bound functions capture nothing and reach their data through the statics above.
SoundRecorder::SoundRecorder()
    : m_Volume("OrvexEngine.AudioSource::set_volume",
               [](AudioSource* source, float value) { Record(source, "volume", value); }),
      m_Pitch("OrvexEngine.AudioSource::set_pitch",
              [](AudioSource* source, float value) { Record(source, "pitch", value); }),
      m_Clip("OrvexEngine.AudioSource::set_clip",
             [](AudioSource* source, AudioClip* clip) { Record(source, "clip", 0.0f, clip); }),
      m_Play("OrvexEngine.AudioSource::Play",
             [](AudioSource* source, uint64_t delay)
             {
                 Record(source, "play", static_cast<float>(delay));
                 Playing().push_back(source);
             }),
      m_Stop("OrvexEngine.AudioSource::Stop",
             [](AudioSource* source)
             {
                 Record(source, "stop", 0.0f);
                 // Removes every entry of the source, as one played twice is in the list twice.
                 std::erase(Playing(), source);
             }),
      m_Playing("OrvexEngine.AudioSource::get_isPlaying",
                [](AudioSource* source) -> int32_t
                { return std::find(Playing().begin(), Playing().end(), source) != Playing().end() ? 1 : 0; }),
      m_Listener("OrvexEngine.AudioListener::set_volume", [](float value) { s_ListenerVolume = value; })
{
    // The lists outlive a recorder, so a new one empties them before use.
    Clear();
    s_ListenerVolume = -1.0f;
}

SoundRecorder::~SoundRecorder()
{
    Clear();
}

// Also forgets which sources are playing, so after a call in mid-test a source that was playing
// reads as stopped.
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

// Gives the source's calls in order, for example "clip", "volume 0.5", "play 0".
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
        // Six significant digits hide float rounding, so 0.15f reads as 0.15, and a whole number
        // has no decimals.
        std::snprintf(value, sizeof(value), " %g", call.value);
        calls.push_back(call.call + value);
    }
    return calls;
}

// Walks the calls in order and pairs a play with the clip its source had at that moment, not the
// one it had last. Setting the third clip on the first source and playing it gives "clip3 on 0".
std::vector<std::string> SoundRecorder::Played(const app_scripts::AudioPlayer& player)
{
    const AudioClip* const clips[] = {player.clip1.Get(), player.clip2.Get(), player.clip3.Get(),
                                      player.clip4.Get(), player.clip5.Get(), player.clip6.Get()};
    std::vector<std::pair<const AudioSource*, const AudioClip*>> lastClip;
    std::vector<std::string> played;
    for (const SoundCall& call : Calls())
    {
        if (call.call == "clip")
        {
            // The old entry goes first, so a source has at most one clip in the list.
            std::erase_if(lastClip, [&](const auto& entry) { return entry.first == call.source; });
            lastClip.emplace_back(call.source, call.clip);
            continue;
        }
        if (call.call != "play")
            continue;
        // Stays null if the source was played before a clip was set. That reads as "clip?" as long
        // as the player's six clips are set, since a null among them would match.
        const AudioClip* clip = nullptr;
        for (const auto& [source, set] : lastClip)
            if (source == call.source)
                clip = set;
        const auto named = std::find(std::begin(clips), std::end(clips), clip);
        // Stays -1 for a source outside the player's array, or when the player has no array yet.
        int32_t index = -1;
        for (int32_t i = 0; !player.sources.IsNull() && i < player.sources->Length(); ++i)
            if ((*player.sources)[i].Get() == call.source)
                index = i;
        played.push_back((named == std::end(clips) ? std::string("clip?")
                                                   : "clip" + std::to_string(named - std::begin(clips) + 1)) +
                         " on " + std::to_string(index));
    }
    return played;
}

float SoundRecorder::ListenerVolume()
{
    return s_ListenerVolume;
}

app_scripts::AudioPlayer* NewAudioPlayer(script_world::ScriptWorld& world)
{
    OrvexEngine::GameObject* object = world.NewObject("Sounds");
    auto* player = world.AddScript<app_scripts::AudioPlayer>(object);
    player->sourceParent = world.NewObject("SoundParent")->get_transform();
    // Six separate objects, because Played tells the clips apart by identity.
    for (zembla::Ref<AudioClip>* clip :
         {&player->clip1, &player->clip2, &player->clip3, &player->clip4, &player->clip5, &player->clip6})
        *clip = zembla::New<AudioClip>();
    return player;
}
} // namespace sky_test
