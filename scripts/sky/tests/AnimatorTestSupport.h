#pragma once

// Animators on the script world for the sky scripts that play animator
// states, and a recorder of the states they are asked to play.

#include "managed/OrvexEngine/Animator.h"
#include "scripts/sky/tests/ClockTestScene.h"

#include <string>
#include <vector>

namespace sky_test
{
// A native animator (no controller) on a new object of that name.
OrvexEngine::Animator* NewAnimator(script_world::ScriptWorld& world, const char* name);

struct PlayedState
{
    std::string animator;
    int32_t hash;
    int32_t layer;
    float normalizedTime;
};

// While it lives, every Animator.Play is noted (the animator's object name,
// the state hash, layer and time) instead of run.
class PlayRecorder
{
public:
    PlayRecorder();
    ~PlayRecorder();
    PlayRecorder(const PlayRecorder&) = delete;
    PlayRecorder& operator=(const PlayRecorder&) = delete;

    const std::vector<PlayedState>& Played() const;
    // The hash of a state name as the animator sees it.
    static int32_t Hash(std::u16string_view state);

private:
    ScopedBinding m_Binding;
};
} // namespace sky_test
