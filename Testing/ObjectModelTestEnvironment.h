#pragma once

// Brings the object model up once for a whole test program, in the order the
// engine's start-up uses, and takes it down at the end. A test program
// registers it once:
//   testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
#include <gtest/gtest.h>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"

class ObjectModelTestEnvironment : public testing::Environment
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
