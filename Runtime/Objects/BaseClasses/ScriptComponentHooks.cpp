/*
 * Holds the installed hook table by pointer, so the table must outlive its use.
 */
#include "Runtime/Objects/BaseClasses/ScriptComponentHooks.h"

namespace
{
const ScriptComponentHooks* s_Hooks = nullptr;
}

const ScriptComponentHooks* GetScriptComponentHooks()
{
    return s_Hooks;
}

void SetScriptComponentHooks(const ScriptComponentHooks* hooks)
{
    s_Hooks = hooks;
}
