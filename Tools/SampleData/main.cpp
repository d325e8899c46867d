// orvex-sample-data <Data folder>: writes the sample application's Data folder.
#include "Runtime/Files/Loading/PreloadData.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Tools/SampleData/SampleData.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <Data folder>\n", argv[0]);
        return 2;
    }

    // The object model as the player's start-up brings it up, without the rest of the engine.
    MemoryManagerThreadInitialize();
    ExecuteInitializations();
    InitNativeClassRegistrations();
    RegisterNativeClass_PreloadData();
    InitializeClassRegistry();
    CreateMessageHandler();
    InitializeGameManagerClassIDs();
    RunModuleInitializeCallbacks(GetModuleCallbacks());
    RunClassInitCallbacks();
    RunClassPostInitCallbacks();
    BuildMessageHandlerTables();

    std::string error;
    const bool written = WriteSampleData(argv[1], error);
    if (!written)
        std::fprintf(stderr, "orvex-sample-data: %s\n", error.c_str());

    RunClassCleanupCallbacks();
    RunModuleCleanupCallbacks(GetModuleCallbacks());
    DestroyMessageHandler();
    ExecuteCleanup();
    MemoryManagerThreadCleanup();
    return written ? 0 : 1;
}
