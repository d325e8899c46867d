#pragma once

// The scripting manager's tables that serialization asks about: the script
// assemblies that were loaded (their classes may be serialized inline), the
// managed classes registered for native class IDs, and the core library's
// MulticastDelegate class.
//
// Threading: tables are filled on the main thread at start-up, before any
// loading thread runs; afterwards they are only read.

#include <cstdint>
#include <vector>

#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

class ScriptingManager
{
public:
    // The index of the image among the loaded script assemblies, -1 when it is none of them.
    int32_t GetAssemblyIndex(ScriptingImagePtr image) const;
    void AddScriptAssembly(ScriptingImagePtr image);
    void RemoveScriptAssembly(ScriptingImagePtr image);

    ScriptingClassPtr ClassIDToScriptingClass(int classID) const;
    void RegisterClassIDScriptingClass(int classID, ScriptingClassPtr klass);

    // The instance ID of the script asset registered for a managed class; no
    // script assets exist yet, so 0.
    int32_t FindScriptForClass(ScriptingClassPtr klass) const;

    // "System"."MulticastDelegate", looked up on first use.
    ScriptingClassPtr GetMulticastDelegateClass();

private:
    std::vector<ScriptingImagePtr> m_Assemblies;
    std::vector<std::pair<int, ScriptingClassPtr>> m_ClassIDClasses;
    ScriptingClassPtr m_MulticastDelegate = nullptr;
};

ScriptingManager& GetScriptingManager();
inline ScriptingManager& GetMonoManager()
{
    return GetScriptingManager();
}
