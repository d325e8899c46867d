// orvex-sample-data [-textKitDemo | -canvasDemo] <Data folder>: writes the
// sample application's Data folder, the text kit's demo Data folder or the
// canvas demo's.
#include "Runtime/Files/Loading/PreloadData.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Tools/SampleData/CanvasDemoData.h"
#include "Tools/SampleData/SampleData.h"
#include "Tools/SampleData/TextKitDemoData.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    const bool textKitDemo = argc == 3 && std::strcmp(argv[1], "-textKitDemo") == 0;
    const bool canvasDemo = argc == 3 && std::strcmp(argv[1], "-canvasDemo") == 0;
    if (argc != 2 && !textKitDemo && !canvasDemo)
    {
        std::fprintf(stderr, "usage: %s [-textKitDemo | -canvasDemo] <Data folder>\n", argv[0]);
        return 2;
    }

    // The object model as the player's start-up brings it up, and the
    // managed runtime with the application's image: the sky scene's script
    // components are made live to be written.
    MemoryManagerThreadInitialize();
    ExecuteInitializations();
    RegisterNativeClass_PreloadData();
    if (!StartEngineScriptingRuntime("orvex-sample-data", true))
    {
        std::fprintf(stderr, "orvex-sample-data: the managed runtime did not start\n");
        return 1;
    }

    std::string error;
    const char* folder = argv[argc - 1];
    const bool written = textKitDemo  ? WriteTextKitDemoData(folder, error)
                         : canvasDemo ? WriteCanvasDemoData(folder, error)
                                      : WriteSampleData(folder, error);
    if (!written)
        std::fprintf(stderr, "orvex-sample-data: %s\n", error.c_str());

    // The scripting manager the runtime start made goes with the runtime.
    if (MonoManager* manager = GetMonoManagerPtr())
        DestroyAndFreeObject(manager);
    ShutdownScriptingRuntime();
    RunClassCleanupCallbacks();
    RunModuleCleanupCallbacks(GetModuleCallbacks());
    DestroyMessageHandler();
    ExecuteCleanup();
    MemoryManagerThreadCleanup();
    return written ? 0 : 1;
}
