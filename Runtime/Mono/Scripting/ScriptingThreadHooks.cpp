/*
 * Connects engine threads to the managed runtime through a table of three function pointers. What
 * the attach hook returns is the thread pointer the other two take; a thread that was attached
 * already gets null, which leaves nothing to detach.
 */
#include "Runtime/Mono/Scripting/ScriptingThreadHooks.h"

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Foundation/Threads/ManagedThreadHooks.h"

namespace
{
void* AttachEngineThread()
{
    // A thread attached by someone else stays theirs to detach.
    if (zembla_thread_current() != nullptr)
        return nullptr;
    return zembla_thread_attach(zembla_get_domain());
}

void DetachEngineThread(void* thread)
{
    zembla_thread_detach(static_cast<zembla::ManagedThread*>(thread));
}

void RunBlockingOnEngineThread(void* thread, void (*function)(void*), void* userData)
{
    zembla_thread_run_blocking(static_cast<zembla::ManagedThread*>(thread), function, userData);
}

// Static storage keeps the installed address valid until the program ends.
const ManagedThreadHooks kScriptingThreadHooks = {&AttachEngineThread, &DetachEngineThread,
                                                  &RunBlockingOnEngineThread};
} // namespace

void InstallScriptingThreadHooks()
{
    SetManagedThreadHooks(&kScriptingThreadHooks);
}

void RemoveScriptingThreadHooks()
{
    SetManagedThreadHooks(nullptr);
}
