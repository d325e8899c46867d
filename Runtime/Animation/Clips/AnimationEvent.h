#pragma once

#include <cstdint>

#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"

class Component;
class Object;

// The animator's state information as scripts receive it (two 16-byte
// blocks and one word, copied as they are).
struct AnimatorStateInfo
{
    uint8_t blocks[32];
    uint32_t word;
};
static_assert(sizeof(AnimatorStateInfo) == 36, "the state information scripts receive");

// The clip an event came from: its instance ID and its weight.
struct AnimatorClipInfo
{
    int32_t clipInstanceID;
    float weight;
};
static_assert(sizeof(AnimatorClipInfo) == 8, "the clip information scripts receive");

// One event of a clip: at "time", the script method "functionName" is called
// on the animated game object with at most one argument taken from the
// event. The three dispatch pointers are set only while the event is being
// dispatched.
struct AnimationEvent
{
    float time = 0.0f;
    EngineString functionName;
    EngineString data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;

    const void* stateSender = nullptr;
    const AnimatorStateInfo* stateInfo = nullptr;
    const AnimatorClipInfo* clipInfo = nullptr;

    static const char* GetTypeString() { return "AnimationEvent"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Calls the event's method on every script of the receiver's game object
// that has it, in component order; nothing when the game object is not
// active in its hierarchy. Immediate destruction is forbidden around each
// call. Main thread only.
void DispatchAnimationEvent(AnimationEvent& event, Component& receiver, const void* legacyState,
                            const AnimatorStateInfo* stateInfo, const AnimatorClipInfo* clipInfo);
