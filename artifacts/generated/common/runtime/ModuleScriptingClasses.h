#pragma once

// The module class caches: the managed classes and methods a module's native
// code calls back into, looked up by name in "OrvexEngine.dll".
//
// A cache is built on first use. That first build also registers the
// module's fill and clear operations with the scripting manager, which runs
// every fill when it loads the managed assemblies and every clear when it
// unloads them; a clear frees the record, so the next access builds a new
// one. The pair is registered once per module. Built and cleared on the main
// thread only.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Mono/Scripting/ScriptingManager.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

namespace OrvexEngine
{
// Record: the module's entries; FillEntries looks them up in table order (a
// missing required entry logs its error and stays null).
template<class Record, void (*FillEntries)(Record&)>
class ModuleScriptingClassCache
{
public:
    static const Record& Get()
    {
        if (s_Record != nullptr)
            return *s_Record;
        Fill();
        if (!s_Registered)
        {
            s_Registered = true;
            RegisterScriptingClassCacheCallbacks(&Fill, &Clear);
        }
        return *s_Record;
    }

    static void Fill()
    {
        Clear();
        s_Record = ORVEX_NEW(Record, kMemScriptManager)();
        FillEntries(*s_Record);
    }

    static void Clear()
    {
        if (s_Record == nullptr)
            return;
        ORVEX_DELETE(s_Record, kMemScriptManager);
        s_Record = nullptr;
    }

    // Whether a record is built now.
    static bool IsBuilt() { return s_Record != nullptr; }
    // Whether the fill and clear operations are registered.
    static bool IsRegistered() { return s_Registered; }

private:
    static inline Record* s_Record = nullptr;
    static inline bool s_Registered = false;
};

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

using AudioScriptingClassCache = ModuleScriptingClassCache<AudioScriptingClasses, &FillAudioScriptingClasses>;
using AnimationScriptingClassCache =
    ModuleScriptingClassCache<AnimationScriptingClasses, &FillAnimationScriptingClasses>;

// The audio and animation modules' caches, built on first use.
inline const AudioScriptingClasses& GetAudioScriptingClasses() { return AudioScriptingClassCache::Get(); }
inline const AnimationScriptingClasses& GetAnimationScriptingClasses() { return AnimationScriptingClassCache::Get(); }
} // namespace OrvexEngine
