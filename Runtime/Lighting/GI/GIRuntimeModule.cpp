/*
 * Creates the GI runtime manager and takes it down again. Initialisation installs the kit's
 * allocator, builds the manager, publishes it through SetIEnlighten and puts GIRuntimeUpdateHook
 * into the player loop, where it runs the manager's UpdateFrame; cleanup withdraws all this. A
 * non-null s_Manager means the module is up, and makes a repeated initialisation do nothing.
 */
#include "Runtime/Lighting/GI/GIRuntimeModule.h"

#include <new>

#include "Platform/GIKit/GeoMemory.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Platform/PlatformInfo.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Lighting/GI/EnlightenRuntimeManager.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"

namespace
{
EnlightenRuntimeManager* s_Manager = nullptr;
gikit::Geo::AnsiAllocator* s_KitAllocator = nullptr;

InitAndCleanupRegistration s_GIRuntimeRegistration(&InitializeGIRuntimeModule, nullptr, 0);
} // namespace

void InitializeGIRuntimeModule(void*)
{
    if (s_Manager != nullptr)
        return;
    void* allocatorMemory = gikit::AllocateGILabel(sizeof(gikit::Geo::AnsiAllocator), 16);
    if (allocatorMemory == nullptr)
        return;
    s_KitAllocator = new (allocatorMemory) gikit::Geo::AnsiAllocator();
    gikit::Geo::SetMemoryAllocator(s_KitAllocator);
    void* managerMemory = gikit::AllocateGILabel(sizeof(EnlightenRuntimeManager), 16);
    // Cleanup copes with this half-built state: it skips the null manager and still removes and
    // frees the allocator.
    if (managerMemory == nullptr)
    {
        CleanupGIRuntimeModule();
        return;
    }
    const int processors = GetProcessorCount();
    s_Manager = new (managerMemory) EnlightenRuntimeManager(processors > 0 ? unsigned(processors) : 1u);
    SetIEnlighten(s_Manager);
    // Cleanup leaves its callback registered, so a later initialisation has to look first to avoid
    // registering it twice.
    if (!GetGlobalCallbacks().globalIllumination.Contains(&CleanupGIRuntimeModule))
        GetGlobalCallbacks().globalIllumination.Register(&CleanupGIRuntimeModule);
    GetPlayerLoopHooks().GIUpdate = &GIRuntimeUpdateHook;
}

void CleanupGIRuntimeModule()
{
    // Both pointers are withdrawn before the manager is destroyed, and just when they are this
    // module's own.
    if (GetIEnlighten() == s_Manager)
        SetIEnlighten(nullptr);
    if (GetPlayerLoopHooks().GIUpdate == &GIRuntimeUpdateHook)
        GetPlayerLoopHooks().GIUpdate = nullptr;
    // The manager goes first, while the kit's allocator is still installed. Placement new makes
    // the explicit destructor calls necessary.
    if (s_Manager != nullptr)
    {
        s_Manager->~EnlightenRuntimeManager();
        gikit::FreeGILabel(s_Manager);
        s_Manager = nullptr;
    }
    gikit::Geo::SetMemoryAllocator(nullptr);
    if (s_KitAllocator != nullptr)
    {
        s_KitAllocator->~AnsiAllocator();
        gikit::FreeGILabel(s_KitAllocator);
        s_KitAllocator = nullptr;
    }
}

void GIRuntimeUpdateHook()
{
    if (s_Manager != nullptr)
        s_Manager->UpdateFrame();
}

EnlightenRuntimeManager* GetGIRuntimeManager()
{
    return s_Manager;
}

bool IsGIRuntimeAvailable()
{
    return s_Manager != nullptr;
}
