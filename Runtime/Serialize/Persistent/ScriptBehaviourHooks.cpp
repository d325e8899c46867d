#include "Runtime/Serialize/Persistent/ScriptBehaviourHooks.h"

namespace
{
// Constant-initialized, so hooks set by another unit's static start-up stay.
constinit ScriptBehaviourHooks s_Hooks;
} // namespace

void SetScriptBehaviourHooks(const ScriptBehaviourHooks& hooks)
{
    s_Hooks = hooks;
}

const ScriptBehaviourHooks& GetScriptBehaviourHooks()
{
    return s_Hooks;
}
