#include "Testing/ScriptWorld/EngineScriptingStart.h"

#include "Platform/Zembla/MetadataManifest.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Testing/Scripting/ScriptingRuntimeStart.h"

#include <filesystem>
#include <string>
#include <unistd.h>

bool StartEngineScriptingRuntime(const char* programName, bool openApplicationImage)
{
    InitNativeClassRegistrations();
    InitializeClassRegistry();
    CreateMessageHandler();
    InitializeGameManagerClassIDs();
    RunModuleInitializeCallbacks(GetModuleCallbacks());
    RunClassInitCallbacks();
    RunClassPostInitCallbacks();
    BuildMessageHandlerTables();

    std::vector<std::string> images = {"mscorlib.dll", "OrvexEngine.dll"};
    // With the application's image, the canvas UI's it builds on may be
    // opened too (the scripting manager below does not open it).
    if (openApplicationImage)
        images.insert(images.end(), {"OrvexEngine.UI.dll", "AppScripts.dll"});
    if (!StartTestScriptingRuntime(programName, images, programName))
        return false;
    auto* manager = static_cast<MonoManager*>(
        ProduceObject(MonoManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    manager->GetAssemblyNames() = {EngineString("OrvexEngine.dll")};
    if (openApplicationImage)
        manager->GetAssemblyNames().push_back(EngineString("AppScripts.dll"));
    manager->LoadAssemblies();
    GetCommonScriptingClasses();
    // As the player's manager does after loading: message checks map bool,
    // int and float parameters through the core classes.
    FillCommonCoreClasses(manager->GetCoreClasses());
    manager->RebuildClassIDToScriptingClass();
    return true;
}
