/*
 * Runs the start-up and shutdown hooks of optional modules and keeps the default cursor record.
 * Both the initialise and the cleanup pass first go through RunModuleCallbacksOnce, which lets the
 * modules register, runs pending initialisations and then the one-time callbacks. The cursor
 * record is separate state, allocated on first use and freed by DestroyDefaultCursorRecord.
 */
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"

#include <map>

#include "Runtime/Foundation/Utilities/DeferredStatic.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/Object.h"

namespace
{
// The getter creates the record; the holder's cleanup callback frees it.
DeferredStatic<ModuleCallbacks> s_ModuleCallbacks("", "", kMemManager, 16, kDeferredStaticCreateAtInit, 0);

struct CursorSetting
{
    int32_t mode;
    int32_t textureInstanceID;
    int32_t hotspotX;
    int32_t hotspotY;
};

struct DefaultCursorRecord
{
    CursorSetting current = {};
    CursorSetting defaultCursor = {};
    bool isSet = false;
    std::map<int32_t, CursorSetting> cursors;
};

DefaultCursorRecord* s_DefaultCursorRecord = nullptr;

// Set during static initialisation by the module list's unit, so it must not
// depend on this file's own dynamic initialisation.
constinit ModuleRegistrationsCallback s_ModuleRegistrations = nullptr;

DefaultCursorRecord& GetDefaultCursorRecord()
{
    // Created without a lock, so the first call must not race with another.
    if (s_DefaultCursorRecord == nullptr)
        s_DefaultCursorRecord = ORVEX_NEW(DefaultCursorRecord, kMemNewDelete)();
    return *s_DefaultCursorRecord;
}
} // namespace

ModuleCallbacks& GetModuleCallbacks()
{
    return *s_ModuleCallbacks.Create();
}

void SetModuleRegistrations(ModuleRegistrationsCallback registrations)
{
    s_ModuleRegistrations = registrations;
}

void RunModuleCallbacksOnce(ModuleCallbacks& callbacks)
{
    if (callbacks.done)
        return;
    // Registration comes first, so callbacks the modules add are in place before any list is
    // walked.
    if (s_ModuleRegistrations != nullptr)
        s_ModuleRegistrations();
    ExecuteInitializations();
    for (size_t i = 0; i < callbacks.once.size(); ++i)
        callbacks.once[i](callbacks);
    // Set last, once every one-time callback has returned; later passes then skip the whole block.
    callbacks.done = true;
}

void RunModuleInitializeCallbacks(ModuleCallbacks& callbacks)
{
    RunModuleCallbacksOnce(callbacks);
    for (size_t i = 0; i < callbacks.initialize.size(); ++i)
        callbacks.initialize[i]();
}

void RunModuleCleanupCallbacks(ModuleCallbacks& callbacks)
{
    // Makes sure the cleanup list is filled even if no initialise pass ever ran.
    RunModuleCallbacksOnce(callbacks);
    for (size_t i = 0; i < callbacks.cleanup.size(); ++i)
        callbacks.cleanup[i]();
}

void SetDefaultCursorRecord(Object* texture, int32_t hotspotX, int32_t hotspotY)
{
    DefaultCursorRecord& record = GetDefaultCursorRecord();
    // A null texture leaves an earlier cursor setting as it was.
    if (texture == nullptr)
        return;
    record.current = CursorSetting{0, texture->GetInstanceID(), hotspotX, hotspotY};
    record.defaultCursor = record.current;
    record.isSet = true;
}

void DestroyDefaultCursorRecord()
{
    GetDefaultCursorRecord();
    ORVEX_DELETE(s_DefaultCursorRecord, kMemNewDelete);
}
