/*
 * Puts three empty functions into the module callback lists, so running those lists does no canvas
 * work from here.
 */
#include "Runtime/UI/UIModule.h"

#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"

namespace
{
void InitializeUIModule() {}
void UnusedUIModuleCallback() {}
void CleanupUIModule() {}
} // namespace

void RegisterUIModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Register(&InitializeUIModule);
    callbacks.unused.Register(&UnusedUIModuleCallback);
    callbacks.cleanup.Register(&CleanupUIModule);
}
