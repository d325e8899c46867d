#include "Runtime/Lighting/GI/GIRuntimeModule.h"

#include <gtest/gtest.h>

#include "Platform/GIKit/GeoMemory.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Lighting/GI/EnlightenRuntimeManager.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"

namespace
{
// The module's start-up and clean-up, from whatever state the process is in
// and back to it.
TEST(GIRuntimeModule, StartUpPublishesTheManagerAndCleanUpTakesEverythingBack)
{
    const bool wasRunning = IsGIRuntimeAvailable();
    const InitCleanupTable& table = GetInitCleanupTable();
    bool registered = false;
    for (int i = 0; i < table.GetCount(); ++i)
        registered = registered || (table.GetEntry(i).init == &InitializeGIRuntimeModule &&
                                    table.GetEntry(i).cleanup == nullptr && table.GetEntry(i).order == 0);
    EXPECT_TRUE(registered);

    CleanupGIRuntimeModule();
    EXPECT_FALSE(IsGIRuntimeAvailable());
    EXPECT_EQ(nullptr, GetIEnlighten());
    EXPECT_EQ(nullptr, GetPlayerLoopHooks().GIUpdate);
    GIRuntimeUpdateHook(); // nothing to update

    InitializeGIRuntimeModule();
    EnlightenRuntimeManager* manager = GetGIRuntimeManager();
    ASSERT_NE(nullptr, manager);
    EXPECT_EQ(static_cast<IEnlighten*>(manager), GetIEnlighten());
    EXPECT_EQ(&GIRuntimeUpdateHook, GetPlayerLoopHooks().GIUpdate);
    EXPECT_EQ(nullptr, manager->GetUpdateManager());
    GIRuntimeUpdateHook(); // no update manager yet: nothing happens
    // A second start-up keeps the manager and its one clean-up entry.
    InitializeGIRuntimeModule();
    EXPECT_EQ(manager, GetGIRuntimeManager());
    const GlobalCallbacks::CallbackList& list = GetGlobalCallbacks().globalIllumination;
    size_t entries = 0;
    for (size_t i = 0; i < list.size(); ++i)
        entries += list[i] == &CleanupGIRuntimeModule ? 1 : 0;
    EXPECT_EQ(1u, entries);

    // The engine clean-up runs the list.
    for (size_t i = 0; i < list.size(); ++i)
        list[i]();
    EXPECT_FALSE(IsGIRuntimeAvailable());
    EXPECT_EQ(nullptr, GetIEnlighten());

    if (wasRunning)
        InitializeGIRuntimeModule();
}
} // namespace
