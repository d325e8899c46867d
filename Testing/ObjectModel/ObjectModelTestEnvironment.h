#pragma once

// Brings the object model up once for a whole test program, in the order the
// engine's start-up uses, and takes it down at the end. A test program
// registers it once:
//   testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
// A program with classes or message handlers of its own derives from it and
// registers them in the two steps the start-up leaves for them.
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
        RegisterTestClasses();
        InitializeClassRegistry();
        CreateMessageHandler();
        InitializeGameManagerClassIDs();
        RunModuleInitializeCallbacks(GetModuleCallbacks());
        RunClassInitCallbacks();
        RunClassPostInitCallbacks();
        RegisterTestMessageHandlers();
        BuildMessageHandlerTables();
    }

    void TearDown() override
    {
        RunClassCleanupCallbacks();
        RunModuleCleanupCallbacks(GetModuleCallbacks());
        DestroyMessageHandler();
        DestroyDefaultCursorRecord();
    }

protected:
    // The program's own classes, registered with the native ones before the
    // registry is built.
    virtual void RegisterTestClasses() {}
    // The program's own message handlers, added before the handler tables are built.
    virtual void RegisterTestMessageHandlers() {}
};
