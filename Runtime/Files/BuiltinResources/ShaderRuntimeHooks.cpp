/*
 * Passes each engine request on to the function stored in one shared table and does nothing when
 * that entry is null.
 */
#include "Runtime/Files/BuiltinResources/ShaderRuntimeHooks.h"

namespace
{
// Zero-initialised, so every entry is null until one is stored through GetShaderRuntimeHooks,
// which returns this object itself and not a copy.
ShaderRuntimeHooks s_Hooks = {};
}

ShaderRuntimeHooks& GetShaderRuntimeHooks()
{
    return s_Hooks;
}

void InitializeShaderParserState()
{
    if (s_Hooks.initializeShaderParserState != nullptr)
        s_Hooks.initializeShaderParserState();
}

void LoadBuiltinErrorShader()
{
    if (s_Hooks.loadBuiltinErrorShader != nullptr)
        s_Hooks.loadBuiltinErrorShader();
}

void ReleaseBuiltinErrorShader()
{
    if (s_Hooks.releaseBuiltinErrorShader != nullptr)
        s_Hooks.releaseBuiltinErrorShader();
}

void SetBuiltinShaderTimeParameters(float time)
{
    if (s_Hooks.setBuiltinShaderTimeParameters != nullptr)
        s_Hooks.setBuiltinShaderTimeParameters(time);
}

void ProcessPendingShaderDeletions()
{
    if (s_Hooks.processPendingShaderDeletions != nullptr)
        s_Hooks.processPendingShaderDeletions();
}

void ReleaseDefaultShaderState()
{
    if (s_Hooks.releaseDefaultShaderState != nullptr)
        s_Hooks.releaseDefaultShaderState();
}
