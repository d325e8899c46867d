#pragma once

// What the object model asks of script components, answered by the scripting
// bridge, which installs the hooks when it starts. Without hooks a script
// component is named by its native class and has execution order 0.
//
// Installed on the main thread at start-up; read on the main thread.

#include <cstdint>

#include "Runtime/Foundation/Strings/EngineString.h"

class GameObject;
class Object;

// The script asset found for a script class, as the add-component planner sees it.
struct ScriptDescription
{
    EngineString name;  // the asset's name (its class name when the asset has none)
    int32_t scriptType; // 0 behaviour, 1 scriptable object, negative: unusable (see the script cache)
    bool isEditorScript;
};

// A component a script class requires: an engine class (scriptClass null),
// or a script (the behaviour class with the script's class).
struct ScriptRequirement
{
    int32_t classID;
    void* scriptClass;
};

struct ScriptComponentHooks
{
    // The script's class name, namespace-qualified; empty when unknown.
    EngineString (*scriptClassName)(const Object& behaviour);
    // The execution order of the behaviour's script; 0 without script.
    int32_t (*executionOrder)(const Object& behaviour);
    // False when no script asset exists for the class.
    bool (*describeScript)(void* scriptClass, ScriptDescription& description);
    // The class of the script asset with the class name; false when there is none.
    bool (*findScriptClassByName)(const char* className, void*& scriptClass);
    // Binds a behaviour just attached by the add-component path to the class's script.
    void (*bindScript)(Object& behaviour, void* scriptClass);
    // The components the script class requires on its game object (its
    // require-component attributes): engine classes, and script classes that
    // have a script asset (others are left out), written to out up to
    // capacity; returns how many there are. Null: scripts require nothing.
    int32_t (*requiredComponents)(void* scriptClass, ScriptRequirement* out, int32_t capacity);
    // True when the script class's ancestry allows a single instance and a
    // behaviour of the game object already has a script of that kind; the
    // refusal is then written to error (when given). Null: no script forbids
    // a second instance.
    bool (*findSingleInstanceConflict)(GameObject& gameObject, void* scriptClass, EngineString* error);
    // True when the behaviour's script is of the script class or derives
    // from it. Null: no behaviour on the object stands for a required script.
    bool (*behaviourIsOfScriptClass)(const Object& behaviour, void* scriptClass);
    // True when the script class is the base class or derives from it. Null:
    // only the same class.
    bool (*scriptClassDerivesFrom)(void* scriptClass, void* baseClass);
};

const ScriptComponentHooks* GetScriptComponentHooks();
void SetScriptComponentHooks(const ScriptComponentHooks* hooks);
