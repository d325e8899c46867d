#pragma once

// The engine assembly's managed classes and methods that the core looks up by
// name once (namespace "OrvexEngine"). Entries are null for classes the
// running program does not define.

#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

struct CommonScriptingClasses
{
    ScriptingClassPtr animationCurve;
    ScriptingClassPtr bounds;
    ScriptingClassPtr color;
    ScriptingClassPtr color32;
    ScriptingClassPtr gradient;
    ScriptingClassPtr layerMask;
    ScriptingClassPtr matrix4x4;
    ScriptingClassPtr monoBehaviour;
    ScriptingClassPtr engineObject;
    ScriptingClassPtr quaternion;
    ScriptingClassPtr rect;
    ScriptingClassPtr rectOffset;
    ScriptingClassPtr scriptableObject;
    ScriptingClassPtr vector2;
    ScriptingClassPtr vector3;
    ScriptingClassPtr vector4;
    ScriptingClassPtr serializeField;
    ScriptingClassPtr serializePrivateVariables;
    ScriptingClassPtr formerlySerializedAs;
    ScriptingClassPtr iSerializationCallbackReceiver;
    ScriptingMethodPtr onBeforeSerialize;
    ScriptingMethodPtr onAfterDeserialize;
};

// Filled on first use; call only once the managed runtime is running.
const CommonScriptingClasses& GetCommonScriptingClasses();
