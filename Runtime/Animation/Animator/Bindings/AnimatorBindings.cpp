// Native side of the scripts' Animator: names to IDs, the controller's
// triggers, state jumps and the controller asset. Every member but the hash
// raises NullReferenceException with an empty message for an animator that
// is gone.

#include <cstring>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Controller/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"
#include "Runtime/Foundation/Hashing/CRC32.h"
#include "Runtime/Foundation/Strings/UnicodeConversion.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Bindings/ModuleScriptingClasses.h"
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
    classes.animatorTransitionInfo =
        RequireScriptingClass(kAssembly, "OrvexEngine", "AnimatorTransitionInfo");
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

int32_t Hash(const EngineString& name)
{
    return ::Animator::StringToHash(name.c_str(), name.size());
}

// The CRC-32 table and three more made from it, so that four bytes are folded
// in at once: table[k][b] is the remainder of byte b followed by k zero bytes.
struct Crc32Slices
{
    uint32_t table[4][256];
};

Crc32Slices MakeCrc32Slices(const uint32_t* base)
{
    Crc32Slices slices;
    for (int b = 0; b < 256; ++b)
        slices.table[0][b] = base[b];
    for (int k = 1; k < 4; ++k)
    {
        for (int b = 0; b < 256; ++b)
        {
            const uint32_t previous = slices.table[k - 1][b];
            slices.table[k][b] = (previous >> 8) ^ base[previous & 0xFF];
        }
    }
    return slices;
}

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
    static const Crc32Slices slices = MakeCrc32Slices(BuildCrc32Table());
    const uint32_t* const table = slices.table[0];
    const char16_t* units = name->Chars();
    uint32_t crc = CRC32Begin();
    int32_t ascii = 0;
    // Four ASCII units at a time, folded in as four bytes with one look-up
    // in each table; the first group holding another unit goes on unit by
    // unit below.
    for (; ascii + 4 <= length; ascii += 4)
    {
        uint64_t group;
        std::memcpy(&group, units + ascii, sizeof(group));
        if ((group & 0xFF80FF80FF80FF80ull) != 0)
            break;
        const uint32_t bytes =
            static_cast<uint32_t>((group & 0xFF) | ((group >> 8) & 0xFF00) | ((group >> 16) & 0xFF0000) |
                                  ((group >> 24) & 0xFF000000));
        crc ^= bytes;
        crc = slices.table[3][crc & 0xFF] ^ slices.table[2][(crc >> 8) & 0xFF] ^
              slices.table[1][(crc >> 16) & 0xFF] ^ slices.table[0][crc >> 24];
    }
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
        "OrvexEngine.Animator::get_runtimeAnimatorController",
        &Animator_CUSTOM_get_runtimeAnimatorController);
}

ORVEX_NATIVE_BINDING_UNIT(AnimatorBindings);
} // namespace OrvexEngine
