/*
 * Holds the installed scripting bridge as a plain pointer that is neither owned nor locked here.
 */
#include "Runtime/Objects/BaseClasses/ScriptingObjectBridge.h"

static IScriptingObjectBridge* s_ScriptingObjectBridge = nullptr;

IScriptingObjectBridge* GetScriptingObjectBridge()
{
    return s_ScriptingObjectBridge;
}

void SetScriptingObjectBridge(IScriptingObjectBridge* bridge)
{
    s_ScriptingObjectBridge = bridge;
}
