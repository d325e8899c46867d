#pragma once

// The audio and animation modules' class caches: the managed classes and
// methods their native code calls back into, looked up by name in
// "OrvexEngine.dll" (the cache scheme is ModuleClassCache's).

#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Bindings/ModuleClassCache.h"

namespace OrvexEngine
{
struct AudioScriptingClasses
{
    ScriptingMethodHandle invokePCMReaderCallback = nullptr;
    ScriptingMethodHandle invokePCMSetPositionCallback = nullptr;
    ScriptingMethodHandle invokeOnAudioConfigurationChanged = nullptr;
    ScriptingClassPtr webCamDevice = nullptr;
};

struct AnimationScriptingClasses
{
    ScriptingClassPtr animationEvent = nullptr;
    ScriptingClassPtr animationState = nullptr;
    ScriptingClassPtr animator = nullptr;
    ScriptingClassPtr animatorClipInfo = nullptr;
    ScriptingClassPtr animatorStateInfo = nullptr;
    ScriptingClassPtr animatorTransitionInfo = nullptr;
    ScriptingClassPtr animatorControllerPlayable = nullptr;
    ScriptingClassPtr humanBone = nullptr;
    ScriptingClassPtr skeletonBone = nullptr;
};

void FillAudioScriptingClasses(AudioScriptingClasses& classes);
void FillAnimationScriptingClasses(AnimationScriptingClasses& classes);

using AudioScriptingClassCache = ModuleClassCache<AudioScriptingClasses, &FillAudioScriptingClasses>;
using AnimationScriptingClassCache =
    ModuleClassCache<AnimationScriptingClasses, &FillAnimationScriptingClasses>;

// The audio and animation modules' caches, built on first use.
inline const AudioScriptingClasses& GetAudioScriptingClasses()
{
    return AudioScriptingClassCache::Get();
}
inline const AnimationScriptingClasses& GetAnimationScriptingClasses()
{
    return AnimationScriptingClassCache::Get();
}
} // namespace OrvexEngine
