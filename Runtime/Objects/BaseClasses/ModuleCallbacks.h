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
// The generated list of the linked modules' registrations.
void InitModuleRegistrations();
// A module above the object model installs its registration under the name
// the list keeps for it (during static initialisation, before the list runs);
// false for a name the list does not know.
typedef void (*ModuleRegistration)();
bool InstallModuleRegistration(const char* name, ModuleRegistration registration);

void RunModuleCallbacksOnce(ModuleCallbacks& callbacks);
void RunModuleInitializeCallbacks(ModuleCallbacks& callbacks);
void RunModuleCleanupCallbacks(ModuleCallbacks& callbacks);

class Object;
// The cursor the player settings name as default; nothing in the object model
// reads it back.
void SetDefaultCursorRecord(Object* texture, int32_t hotspotX, int32_t hotspotY);
void DestroyDefaultCursorRecord();
