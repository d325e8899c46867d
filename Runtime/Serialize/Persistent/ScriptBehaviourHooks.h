#pragma once

// What the reader asks of script behaviours and their scripts, answered by the
// scripting library, which sets the hooks when its classes are installed (so
// they are set in every program that can produce a behaviour). Without hooks
// a produced object is never linked to a script and a size mismatch names no
// script.

#include <cstdint>

#include "Runtime/Foundation/Strings/EngineString.h"

class Object;

struct ScriptBehaviourHooks
{
    // Links a behaviour just produced by the reader to its script: the
    // script's instance ID and the object found for it (queued or live; null
    // when not read yet, and not used when it is not a script).
    void (*linkScript)(Object& behaviour, int32_t scriptID, Object* script) = nullptr;
    // The instance ID of the behaviour's script; 0 without one.
    int32_t (*scriptInstanceID)(const Object& behaviour) = nullptr;
    // The script's namespace-qualified name; false when the object is not a script.
    bool (*scriptFullName)(const Object& script, EngineString& name) = nullptr;
};

// Set at start-up, before any file is read; read on the loading thread too.
void SetScriptBehaviourHooks(const ScriptBehaviourHooks& hooks);
const ScriptBehaviourHooks& GetScriptBehaviourHooks();
