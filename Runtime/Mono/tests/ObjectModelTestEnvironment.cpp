// Brings the object model up once for the whole test program, in the order
// the engine's start-up uses, and takes it down at the end.
#include <gtest/gtest.h>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"

namespace
{
class ObjectModelEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        InitNativeClassRegistrations();
        InitializeClassRegistry();
        CreateMessageHandler();
        InitializeGameManagerClassIDs();
        RunModuleInitializeCallbacks(GetModuleCallbacks());
        RunClassInitCallbacks();
        RunClassPostInitCallbacks();
        BuildMessageHandlerTables();
    }

    void TearDown() override
    {
        RunClassCleanupCallbacks();
        RunModuleCleanupCallbacks(GetModuleCallbacks());
        DestroyMessageHandler();
        DestroyDefaultCursorRecord();
    }
};

testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelEnvironment);
}
