#pragma once

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Objects/BaseClasses/Behaviour.h"

class GameObject;
namespace audiokit
{
class DSP;
}

// The abstract base of the audio components (class 180): the behaviour
// machinery of the listener and the sources, no data of its own.
class AudioBehaviour : public Behaviour
{
public:
    static constexpr int kClassID = 180;

    AudioBehaviour(MemoryLabel label, CreationMode mode) : Behaviour(label, mode) {}
    int GetClassID() const override { return kClassID; }

    static void RegisterClass();
};

// The script filter units of a game object's script components, in component
// order: made first when `create` is set (for scripts with the filter method
// on an active object), else only the existing ones.
void CollectAudioFilterUnits(GameObject& gameObject, bool create, dynamic_array<audiokit::DSP*>& units);
