#pragma once

// Animator: the scripts' handle on the core's animator component; scripts
// turn names into IDs, set and reset the controller's triggers, jump to a
// state and read the controller.

#include <cstdint>

#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Component.h"

namespace OrvexEngine
{
class Animator;
class RuntimeAnimatorController;
ORVEX_NATIVE_BINDING(Animator_StringToHash, int32_t (*)(zembla::String*));
ORVEX_NATIVE_BINDING(Animator_TriggerString, void (*)(Animator*, zembla::String*));
ORVEX_NATIVE_BINDING(Animator_Play, void (*)(Animator*, int32_t, int32_t, float));
ORVEX_NATIVE_BINDING(Animator_GetRuntimeAnimatorController, RuntimeAnimatorController* (*)(Animator*));

// The controller asset an animator plays.
class RuntimeAnimatorController : public Object
{
    ZEMBLA_CLASS(RuntimeAnimatorController, Object)
};

class Animator : public Behaviour
{
    ZEMBLA_CLASS(Animator, Behaviour)
public:
    // The ID of a parameter or state name (0 for null or empty).
    static int32_t StringToHash(zembla::Ref<zembla::String> name);
    // A missing trigger, or a parameter of another type, logs a warning.
    void SetTrigger(zembla::Ref<zembla::String> name);
    void ResetTrigger(zembla::Ref<zembla::String> name);
    void SetTriggerString(zembla::Ref<zembla::String> name);
    void ResetTriggerString(zembla::Ref<zembla::String> name);
    // Layer -1 finds the state's layer; a normalized time of negative
    // infinity keeps a state that already plays.
    void Play(int32_t stateNameHash, int32_t layer, float normalizedTime);
    void Play(int32_t stateNameHash, int32_t layer);
    void Play(int32_t stateNameHash);
    void Play(zembla::Ref<zembla::String> stateName, int32_t layer, float normalizedTime);
    void Play(zembla::Ref<zembla::String> stateName);
    zembla::Ref<RuntimeAnimatorController> get_runtimeAnimatorController();
};
} // namespace OrvexEngine
