/*
 * Holds the pointer to the installed persistent manager, stored and returned without ownership or
 * locking.
 */
#include "Runtime/Objects/BaseClasses/PersistentManagerInterface.h"

static IPersistentManager* s_PersistentManager = nullptr;

IPersistentManager* GetPersistentManagerInterface()
{
    return s_PersistentManager;
}

void SetPersistentManagerInterface(IPersistentManager* manager)
{
    s_PersistentManager = manager;
}
