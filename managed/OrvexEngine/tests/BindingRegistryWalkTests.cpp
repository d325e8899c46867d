// The audio, animator, playable and scene-load bindings: each name is
// registered by exactly one binding unit, and the runtime lists it once.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"

namespace
{
// Each entry is the full key, namespace, class and method, and is compared as it stands. A binding
// that is renamed has to be renamed here too, or its count falls to zero.
const char* const kAudioAnimationAndPlayableBindings[] = {
    "OrvexEngine.AudioSource::set_pitch",
    "OrvexEngine.AudioSource::set_clip",
    "OrvexEngine.AudioSource::Play",
    "OrvexEngine.AudioSource::Stop",
    "OrvexEngine.AudioSource::get_isPlaying",
    "OrvexEngine.AudioSource::PlayOneShot",
    "OrvexEngine.AudioSource::set_playOnAwake",
    "OrvexEngine.Animator::Play",
    "OrvexEngine.Animator::get_runtimeAnimatorController",
    "OrvexEngine.Animator::StringToHash",
    "OrvexEngine.Animator::SetTriggerString",
    "OrvexEngine.Animator::ResetTriggerString",
    "OrvexEngine.Experimental.Director.Playable::InstantiateEnginePlayable",
    "OrvexEngine.Experimental.Director.Playable::ReleaseEnginePlayable",
    "OrvexEngine.Experimental.Director.Playable::GetUniqueIDInternal",
    "OrvexEngine.Experimental.Director.Playable::GenerateUniqueId",
    "OrvexEngine.Experimental.Director.Playable::SetInputWeightInternal",
    "OrvexEngine.Experimental.Director.Playable::GetInputWeightInternal",
    "OrvexEngine.Experimental.Director.Playable::get_time",
    "OrvexEngine.Experimental.Director.Playable::set_time",
    "OrvexEngine.Experimental.Director.Playable::get_state",
    "OrvexEngine.Experimental.Director.Playable::set_state",
    "OrvexEngine.Experimental.Director.Playable::ConnectInternal",
    "OrvexEngine.Experimental.Director.Playable::DisconnectInternal",
    "OrvexEngine.Experimental.Director.Playable::GetInput",
    "OrvexEngine.Experimental.Director.Playable::GetInputs",
    "OrvexEngine.Experimental.Director.Playable::get_inputCount",
    "OrvexEngine.Experimental.Director.Playable::get_outputCount",
    "OrvexEngine.Experimental.Director.Playable::ClearInputs",
    "OrvexEngine.Experimental.Director.Playable::GetOutput",
    "OrvexEngine.Experimental.Director.Playable::GetOutputs",
    "OrvexEngine.Experimental.Director.Playable::GetInputsInternal",
    "OrvexEngine.Experimental.Director.Playable::GetOutputsInternal",
    "OrvexEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal",
};

TEST(BindingRegistryWalk, EachAudioAnimatorPlayableAndSceneBindingIsRegisteredOnce)
{
    // Registrations by the binding units only: tests may put recorders in
    // place outside any unit.
    std::map<std::string, int> byUnits;
    // A binding without a unit name is not counted, so a recorder that a test put in place cannot
    // pass for a second registration.
    for (const RegisteredNativeBinding& binding : GetRegisteredNativeBindings())
        if (!binding.unit.empty())
            ++byUnits[binding.name];
    std::map<std::string, int> listed;
    // The callback captures nothing and gets the map through `userData`, whose type it has to cast
    // back to exactly.
    zembla_foreach_internal_call(
        [](const char* name, const void* function, void* userData)
        {
            // A name listed without a function is not counted, so such an entry shows up below as
            // missing.
            if (function != nullptr)
                ++(*static_cast<std::map<std::string, int>*>(userData))[name];
        },
        &listed);
    // Looking up an absent name with [] inserts it with 0, so a missing binding fails as 1 against
    // 0 and a double one as 1 against 2. The first check covers who registered the name, the
    // second what the runtime lists. Both are EXPECT, so one run reports every name that is wrong.
    for (const char* name : kAudioAnimationAndPlayableBindings)
    {
        EXPECT_EQ(1, byUnits[name]) << name;
        EXPECT_EQ(1, listed[name]) << name;
    }
}
} // namespace
