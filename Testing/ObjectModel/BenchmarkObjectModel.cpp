#include "Testing/ObjectModel/BenchmarkObjectModel.h"

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"

void StartBenchmarkObjectModel()
{
    InitNativeClassRegistrations();
    InitializeClassRegistry();
}

void StartBenchmarkObjectModelWithMessages()
{
    StartBenchmarkObjectModel();
    CreateMessageHandler();
    InitializeGameManagerClassIDs();
    RunModuleInitializeCallbacks(GetModuleCallbacks());
    RunClassInitCallbacks();
    RunClassPostInitCallbacks();
    BuildMessageHandlerTables();
}
