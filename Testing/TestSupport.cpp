/*
 * Brings the runtime up and down around the tests, the cleanup undoing the three start-up steps in
 * reverse order.
 */
#include "Testing/TestSupport.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/LogCapture.h"

void OrvexTestRuntimeInitialize()
{
    MemoryManagerThreadInitialize();
    ExecuteInitializations();
    InstallTestLogListener();
}

void OrvexTestRuntimeCleanup()
{
    RemoveTestLogListener();
    ExecuteCleanup();
    MemoryManagerThreadCleanup();
}
