/*
 * Registers the abstract audio behaviour class and gathers the filter units that scripts add to a
 * game object. The static object installs the registration callback during static initialization;
 * the class itself enters the registry only when that callback runs, after its base class.
 */
#include "Runtime/Audio/AudioBehaviour.h"

#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"

namespace
{
struct AudioBehaviourClassRegistration
{
    AudioBehaviourClassRegistration()
    {
        InstallPlayerClassCallbacks(AudioBehaviour::kClassID, &AudioBehaviour::RegisterClass, nullptr,
                                    nullptr, nullptr);
    }
} s_AudioBehaviourClassRegistration;
} // namespace

void AudioBehaviour::RegisterClass()
{
    RegisterBaseClassIfNeeded(Behaviour::kClassID);
    // The null argument stands where concrete classes pass their producer function, since this
    // class is abstract.
    RegisterObjectClass(kClassID, Behaviour::kClassID, "AudioBehaviour", sizeof(AudioBehaviour), nullptr,
                        true);
}

void CollectAudioFilterUnits(GameObject& gameObject, bool create, dynamic_array<audiokit::DSP*>& units)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        // The static_cast below is valid only for script components, so this test must come first.
        if (!component.IsScriptComponent())
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
        audiokit::DSP* dsp =
            create ? behaviour.GetAudioCustomFilterDSP() : behaviour.GetExistingAudioCustomFilterDSP();
        if (dsp != nullptr)
            units.push_back(dsp);
    }
}
