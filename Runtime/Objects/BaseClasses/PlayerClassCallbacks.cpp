#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"

#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
// Room for every class the registration list keeps for the libraries above.
constexpr int kMaxInstalledClasses = 128;

// Constant-initialised (all zero), so installing works from any static
// initialiser, before or after this unit's own.
PlayerClassCallbacks s_Installed[kMaxInstalledClasses];
int s_InstalledCount = 0;

PlayerClassCallbacks* Find(int classID)
{
    for (int i = 0; i < s_InstalledCount; ++i)
        if (s_Installed[i].classID == classID)
            return &s_Installed[i];
    return nullptr;
}
} // namespace

bool InstallPlayerClassCallbacks(int classID, ClassCallback registerClass, ClassCallback init,
                                 ClassCallback postInit, ClassCallback cleanup)
{
    PlayerClassCallbacks* entry = Find(classID);
    if (entry == nullptr)
    {
        if (s_InstalledCount == kMaxInstalledClasses)
        {
            ErrorString("Too many classes install their registration callbacks");
            return false;
        }
        entry = &s_Installed[s_InstalledCount++];
        *entry = PlayerClassCallbacks{classID, nullptr, nullptr, nullptr, nullptr};
    }
    if (registerClass != nullptr)
        entry->registerClass = registerClass;
    if (init != nullptr)
        entry->init = init;
    if (postInit != nullptr)
        entry->postInit = postInit;
    if (cleanup != nullptr)
        entry->cleanup = cleanup;
    return true;
}

const PlayerClassCallbacks* FindPlayerClassCallbacks(int classID)
{
    return Find(classID);
}
