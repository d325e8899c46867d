/*
 * Keeps the one flag that says the engine runtime is up, and uses it to run the teardown at most
 * once each time it is set.
 */
#include "Runtime/Files/BuiltinResources/EngineRuntimeCleanup.h"

#include "Runtime/Files/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Files/BuiltinResources/ShaderRuntimeHooks.h"

namespace
{
bool s_EngineRuntimeInitialized = false;
}

bool IsEngineRuntimeInitialized()
{
    return s_EngineRuntimeInitialized;
}

void SetEngineRuntimeInitialized(bool initialized)
{
    s_EngineRuntimeInitialized = initialized;
}

void CleanupEngineRuntime()
{
    if (!s_EngineRuntimeInitialized)
        return;
    // The shader hooks run while the built-in objects still exist.
    ReleaseBuiltinErrorShader();
    ReleaseDefaultShaderState();
    GetBuiltinResourceManager().DestroyAllResources();
    s_EngineRuntimeInitialized = false;
}
