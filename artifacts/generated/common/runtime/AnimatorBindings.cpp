// Native side of the scripts' Animator: names to IDs, the controller's
// triggers, state jumps and the controller asset. Every member but the hash
// raises NullReferenceException with an empty message for an animator that
// is gone.

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Controller/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"
#include "Runtime/Foundation/Strings/UnicodeConversion.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "artifacts/generated/common/runtime/ModuleScriptingClasses.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "managed/OrvexEngine/Animator.h"

namespace OrvexEngine
{
void FillAnimationScriptingClasses(AnimationScriptingClasses& classes)
{
    constexpr const char* kAssembly = "OrvexEngine.dll";
    classes.animationEvent = RequireScriptingClass(kAssembly, "OrvexEngine", "AnimationEvent");
    classes.animationState = LookupScriptingClass(kAssembly, "OrvexEngine", "AnimationState");
    classes.animator = LookupScriptingClass(kAssembly, "OrvexEngine", "Animator");
    classes.animatorClipInfo = LookupScriptingClass(kAssembly, "OrvexEngine", "AnimatorClipInfo");
    classes.animatorStateInfo = RequireScriptingClass(kAssembly, "OrvexEngine", "AnimatorStateInfo");
    classes.animatorTransitionInfo = RequireScriptingClass(kAssembly, "OrvexEngine", "AnimatorTransitionInfo");
    classes.animatorControllerPlayable =
        LookupScriptingClass(kAssembly, "OrvexEngine.Experimental.Director", "AnimatorControllerPlayable");
    classes.humanBone = RequireScriptingClass(kAssembly, "OrvexEngine", "HumanBone");
    classes.skeletonBone = RequireScriptingClass(kAssembly, "OrvexEngine", "SkeletonBone");
}

namespace
{
::Animator& Native(Animator* self)
{
    return *ScriptingSelfUnwrap<::Animator>(reinterpret_cast<ScriptingObjectPtr>(self));
}

int32_t Hash(const EngineString& name) { return ::Animator::StringToHash(name.c_str(), name.size()); }

// Names up to this many UTF-16 units are encoded on the stack; longer ones
// through the engine string.
constexpr int32_t kStackNameUnits = 128;

int32_t Animator_CUSTOM_StringToHash(zembla::String* name)
{
    if (name == nullptr)
        return 0;
    const int32_t length = name->Length();
    if (length > kStackNameUnits)
        return Hash(ScriptingStringToCpp(reinterpret_cast<ScriptingStringPtr>(name)));
    char utf8[kStackNameUnits * 4];
    const char16_t* units = name->Chars();
    // Names are nearly always ASCII: their bytes are the units themselves.
    int32_t ascii = 0;
    while (ascii < length && units[ascii] < 0x80)
    {
        utf8[ascii] = static_cast<char>(units[ascii]);
        ++ascii;
    }
    if (ascii == length)
        return ::Animator::StringToHash(utf8, static_cast<size_t>(length));
    size_t byteCount = 0;
    Utf16ToUtf8Lenient(reinterpret_cast<const uint16_t*>(units), static_cast<size_t>(length), utf8, byteCount);
    return ::Animator::StringToHash(utf8, byteCount);
}

void Animator_CUSTOM_SetTriggerString(Animator* self, zembla::String* name)
{
    ::Animator& animator = Native(self);
    const EngineString text = ScriptingStringToCpp(reinterpret_cast<ScriptingStringPtr>(name));
    const int32_t code = animator.SetTrigger(Hash(text));
    if (code != kParameterDone)
        animator.ReportParameterError(code, text.c_str());
}

void Animator_CUSTOM_ResetTriggerString(Animator* self, zembla::String* name)
{
    ::Animator& animator = Native(self);
    const EngineString text = ScriptingStringToCpp(reinterpret_cast<ScriptingStringPtr>(name));
    const int32_t code = animator.ResetTrigger(Hash(text));
    if (code != kParameterDone)
        animator.ReportParameterError(code, text.c_str());
}

void Animator_CUSTOM_Play(Animator* self, int32_t stateNameHash, int32_t layer, float normalizedTime)
{
    Native(self).Play(layer, stateNameHash, normalizedTime);
}

RuntimeAnimatorController* Animator_CUSTOM_get_runtimeAnimatorController(Animator* self)
{
    return reinterpret_cast<RuntimeAnimatorController*>(
        ScriptingWrapperFor(Native(self).GetRuntimeAnimatorController()));
}
} // namespace

void RegisterAnimatorBindings()
{
    RegisterNativeBinding<Animator_StringToHash>("OrvexEngine.Animator::StringToHash", &Animator_CUSTOM_StringToHash);
    RegisterNativeBinding<Animator_TriggerString>("OrvexEngine.Animator::SetTriggerString",
                                                  &Animator_CUSTOM_SetTriggerString);
    RegisterNativeBinding<Animator_TriggerString>("OrvexEngine.Animator::ResetTriggerString",
                                                  &Animator_CUSTOM_ResetTriggerString);
    RegisterNativeBinding<Animator_Play>("OrvexEngine.Animator::Play", &Animator_CUSTOM_Play);
    RegisterNativeBinding<Animator_GetRuntimeAnimatorController>(
        "OrvexEngine.Animator::get_runtimeAnimatorController", &Animator_CUSTOM_get_runtimeAnimatorController);
}

ORVEX_NATIVE_BINDING_UNIT(AnimatorBindings);
} // namespace OrvexEngine
