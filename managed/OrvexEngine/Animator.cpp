/*
 * Forwards the scripts' Animator calls to native functions found by their full signature text.
 * Each forwarding method owns a static slot for its function and passes raw pointers taken from
 * the managed references. The Play overloads all end in the one taking a hash, a layer and a time,
 * with string names hashed first through StringToHash. The describe functions then expose part of
 * these methods to the Zembla runtime.
 */
#include "managed/OrvexEngine/Animator.h"

#include <limits>

#include "Platform/Zembla/BindingSlot.h"

namespace OrvexEngine
{
void ZemblaDescribe(zembla::ClassBuilder<RuntimeAnimatorController>& c)
{
    c.Name("OrvexEngine", "RuntimeAnimatorController").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(RuntimeAnimatorController);

int32_t Animator::StringToHash(zembla::Ref<zembla::String> name)
{
    // constinit demands compile-time initialisation, so the slot needs no first-call set-up guard.
    // The text must match the registered name exactly, parameter types included.
    static constinit zembla::BindingSlot<Animator_StringToHash::Function> s_Binding{
        "OrvexEngine.Animator::StringToHash(System.String)"};
    return s_Binding(name.Get());
}

void Animator::SetTrigger(zembla::Ref<zembla::String> name)
{
    // The name travels on as a string, whereas the Play overloads hash theirs on this side.
    SetTriggerString(name);
}

void Animator::ResetTrigger(zembla::Ref<zembla::String> name)
{
    ResetTriggerString(name);
}

void Animator::SetTriggerString(zembla::Ref<zembla::String> name)
{
    static constinit zembla::BindingSlot<Animator_TriggerString::Function> s_Binding{
        "OrvexEngine.Animator::SetTriggerString(System.String)"};
    s_Binding(this, name.Get());
}

void Animator::ResetTriggerString(zembla::Ref<zembla::String> name)
{
    // Setting and resetting share one function type, so only this text tells them apart; a mix-up
    // would still compile.
    static constinit zembla::BindingSlot<Animator_TriggerString::Function> s_Binding{
        "OrvexEngine.Animator::ResetTriggerString(System.String)"};
    s_Binding(this, name.Get());
}

void Animator::Play(int32_t stateNameHash, int32_t layer, float normalizedTime)
{
    static constinit zembla::BindingSlot<Animator_Play::Function> s_Binding{
        "OrvexEngine.Animator::Play(System.Int32,System.Int32,System.Single)"};
    s_Binding(this, stateNameHash, layer, normalizedTime);
}

void Animator::Play(int32_t stateNameHash, int32_t layer)
{
    // Negative infinity stands for "no time given", as 0 is an ordinary time a caller may pass.
    Play(stateNameHash, layer, -std::numeric_limits<float>::infinity());
}

void Animator::Play(int32_t stateNameHash)
{
    // Layer -1 stands for "no layer given". Play(h) becomes Play(h, -1) and then Play(h, -1,
    // -infinity).
    Play(stateNameHash, -1);
}

void Animator::Play(zembla::Ref<zembla::String> stateName, int32_t layer, float normalizedTime)
{
    Play(StringToHash(stateName), layer, normalizedTime);
}

void Animator::Play(zembla::Ref<zembla::String> stateName)
{
    // Goes straight to the full overload with the same defaults that Play(hash) reaches in two
    // steps.
    Play(StringToHash(stateName), -1, -std::numeric_limits<float>::infinity());
}

zembla::Ref<RuntimeAnimatorController> Animator::get_runtimeAnimatorController()
{
    static constinit zembla::BindingSlot<Animator_GetRuntimeAnimatorController::Function> s_Binding{
        "OrvexEngine.Animator::get_runtimeAnimatorController()"};
    return zembla::Ref<RuntimeAnimatorController>(s_Binding(this));
}

void ZemblaDescribe(zembla::ClassBuilder<Animator>& c)
{
    constexpr uint32_t kPublic = zembla::kMethodAttrPublic;
    c.Name("OrvexEngine", "Animator")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&Animator::StringToHash>("StringToHash", kPublic | zembla::kMethodAttrStatic);
    c.Method<&Animator::SetTrigger>("SetTrigger", kPublic);
    c.Method<&Animator::ResetTrigger>("ResetTrigger", kPublic);
    // The cast picks one overload, since the address of Play alone is ambiguous. Only the hash,
    // layer and time form is described.
    c.Method<static_cast<void (Animator::*)(int32_t, int32_t, float)>(&Animator::Play)>("Play", kPublic);
    c.Method<&Animator::get_runtimeAnimatorController>("get_runtimeAnimatorController",
                                                       kPublic | zembla::kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(Animator);
} // namespace OrvexEngine
