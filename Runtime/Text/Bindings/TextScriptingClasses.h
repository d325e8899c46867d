#pragma once

// The text module's cache of managed classes and methods: built on first use
// and again after the scripting manager unloads its assemblies (its fill and
// clear are registered with the scripting manager once). A member that is
// missing stays null; the texture-rebuilt method is required and logs when
// it is missing.
//
// Main thread only.

#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

struct TextScriptingClasses
{
    ScriptingClassPtr characterInfo = nullptr;
    ScriptingMethodHandle textureRebuilt = nullptr;
    ScriptingClassPtr textGenerator = nullptr;
    ScriptingClassPtr uiCharInfo = nullptr;
    ScriptingClassPtr uiLineInfo = nullptr;
    ScriptingClassPtr uiVertex = nullptr;
};

const TextScriptingClasses& GetTextScriptingClasses();
