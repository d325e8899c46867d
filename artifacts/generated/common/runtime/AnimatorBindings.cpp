// Native side of the scripts' Animator: names to IDs, the controller's
// triggers, state jumps and the controller asset. Every member but the hash
// raises NullReferenceException with an empty message for an animator that
// is gone.

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Controller/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"
#include "Runtime/Foundation/Hashing/CRC32.h"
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

// Tails past the ASCII head up to this many UTF-16 units are encoded on the
// stack; longer ones through the engine string.
constexpr int32_t kStackNameUnits = 128;

// The hash of an animator name: 0 for null, else the CRC-32 of its UTF-8
// bytes (0 for the empty text).
int32_t HashAnimatorName(zembla::String* name)
{
    if (name == nullptr)
        return 0;
    const int32_t length = name->Length();
    if (length == 0)
        return 0;
    // The hash is the CRC-32 of the name's UTF-8 bytes. Names are nearly
    // always ASCII, whose bytes are the units themselves: those are hashed
    // as they are read, with no copy.
    static const uint32_t* const table = BuildCrc32Table();
    const char16_t* units = name->Chars();
    uint32_t crc = CRC32Begin();
    int32_t ascii = 0;
    for (; ascii < length; ++ascii)
    {
        const uint32_t unit = units[ascii];
        if (unit >= 0x80)
            break;
        crc = table[(crc ^ unit) & 0xFF] ^ (crc >> 8);
    }
    if (ascii == length)
        return static_cast<int32_t>(CRC32End(crc));
    // The rest starts at a unit of its own (no pair is split), encoded and
    // hashed on from the head's CRC.
    const int32_t rest = length - ascii;
    if (rest > kStackNameUnits)
        return Hash(ScriptingStringToCpp(reinterpret_cast<ScriptingStringPtr>(name)));
    char utf8[kStackNameUnits * 4];
    size_t byteCount = 0;
    if (!Utf16ToUtf8Lenient(reinterpret_cast<const uint16_t*>(units + ascii), static_cast<size_t>(rest), utf8,
                            byteCount))
        return 0;
    return static_cast<int32_t>(CRC32End(CRC32Update(crc, utf8, byteCount)));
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
    RegisterNativeBinding<Animator_StringToHash>("OrvexEngine.Animator::StringToHash", &HashAnimatorName);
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
