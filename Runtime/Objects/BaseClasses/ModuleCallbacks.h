#pragma once

#include "Runtime/Foundation/Containers/FixedCallbackList.h"

struct ModuleCallbacks;
typedef void (*ModuleCallback)();
typedef void (*ModuleOnceCallback)(ModuleCallbacks& callbacks);

// How optional modules hook their start-up and shutdown. One process-wide
// record, created on first use; filled and run on the main thread.
struct ModuleCallbacks
{
    FixedCallbackList<ModuleCallback> initialize;
    // Every module adds a callback here that nothing runs.
    FixedCallbackList<ModuleCallback> unused;
    FixedCallbackList<ModuleCallback> cleanup;
    FixedCallbackList<ModuleOnceCallback> once;
    bool done = false;
};

ModuleCallbacks& GetModuleCallbacks();
// The registration of the linked optional modules: the module list
// (built above every module) installs it while the program starts; without
// it no module registers. The first RunModuleCallbacksOnce runs it.
typedef void (*ModuleRegistrationsCallback)();
void SetModuleRegistrations(ModuleRegistrationsCallback registrations);

void RunModuleCallbacksOnce(ModuleCallbacks& callbacks);
void RunModuleInitializeCallbacks(ModuleCallbacks& callbacks);
void RunModuleCleanupCallbacks(ModuleCallbacks& callbacks);

class Object;
// The cursor the player settings name as default; nothing in the object model
// reads it back.
void SetDefaultCursorRecord(Object* texture, int32_t hotspotX, int32_t hotspotY);
void DestroyDefaultCursorRecord();
