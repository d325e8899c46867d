#pragma once

// What the object model asks of script components, answered by the scripting
// bridge, which installs the hooks when it starts. Without hooks a script
// component is named by its native class and has execution order 0.
//
// Installed on the main thread at start-up; read on the main thread.

#include <cstdint>

#include "Runtime/Foundation/Strings/EngineString.h"

class Object;

struct ScriptComponentHooks
{
    // The script's class name, namespace-qualified; empty when unknown.
    EngineString (*scriptClassName)(const Object& behaviour);
    // The execution order of the behaviour's script; 0 without script.
    int32_t (*executionOrder)(const Object& behaviour);
};

const ScriptComponentHooks* GetScriptComponentHooks();
void SetScriptComponentHooks(const ScriptComponentHooks* hooks);
