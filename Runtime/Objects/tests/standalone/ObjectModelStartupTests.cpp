// The object model from a fresh process: nothing registered, no ID handed
// out, no module callbacks run.
#include <gtest/gtest.h>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/EditorExtension.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/tests/FakePersistentManager.h"
#include "Testing/FreshProcess.h"
#include "Testing/LogCapture.h"

namespace
{
Object* NewRuntimeObject()
{
    return ProduceObject(EditorExtension::kClassID, 0, kMemBaseObject, kCreationModeRegister);
}

MessageIdentifier s_ConflictingParameter("OnLayersChanged", 43, 0);
MessageIdentifier s_ConflictingOptions("OnBecameVisible", 0, 0);
} // namespace

// Before the unit starts and after it is cleaned up there is no map: look-ups
// find nothing instead of touching it.
void ExpectLookupsFindNothing(const char* when)
{
    ASSERT_EQ(GetInstanceIDMap(), nullptr) << when;
    for (int32_t id : {-12, 0, 7})
    {
        EXPECT_EQ(DereferenceInstanceID(id), nullptr) << when << " id " << id;
        EXPECT_EQ(InstanceIDToObject(id, kInstanceIDToObjectThreadSafe), nullptr) << when << " id " << id;
        EXPECT_FALSE(IsInstanceIDAvailable(id)) << when << " id " << id;
    }
}

// Each test goes through the unit's life in a process of its own, started
// afresh for it: the instance IDs count down across a process and the
// once-steps run once per process. The child ends as main does.
void CleanUpTheProcess()
{
    RemoveTestLogListener();
    ExecuteCleanup();
    MemoryManagerThreadCleanup();
}

#define EXPECT_IN_A_FRESH_OBJECT_MODEL(...) EXPECT_IN_A_FRESH_PROCESS_THEN(CleanUpTheProcess, __VA_ARGS__)

// The steps of a start-up, in order.
// The module clean-up before start-up runs the once-step: the unit's containers.
void RunTheOnceStep()
{
    RunModuleCleanupCallbacks(GetModuleCallbacks());
}

void StartUp()
{
    InitializeClassRegistry();
    CreateMessageHandler();
    InitializeGameManagerClassIDs();
    RunModuleInitializeCallbacks(GetModuleCallbacks());
    RunClassInitCallbacks();
    RunClassPostInitCallbacks();
    BuildMessageHandlerTables();
}

void StartUpWholly()
{
    RunTheOnceStep();
    InitNativeClassRegistrations();
    StartUp();
}

void ShutDown()
{
    RunClassCleanupCallbacks();
    RunModuleCleanupCallbacks(GetModuleCallbacks());
    DestroyMessageHandler();
    DestroyDefaultCursorRecord();
}

TEST(ObjectModelStartup, LookupsBeforeStartUpFindNothing)
{
    EXPECT_IN_A_FRESH_OBJECT_MODEL([] { ExpectLookupsFindNothing("before start-up"); });
}

TEST(ObjectModelStartup, ModuleCleanupBeforeStartUpRunsTheOnceStepFirst)
{
    EXPECT_IN_A_FRESH_OBJECT_MODEL(
        []
        {
            EXPECT_EQ(GetInstanceIDMap(), nullptr);
            ModuleCallbacks& callbacks = GetModuleCallbacks();
            EXPECT_FALSE(callbacks.done);
            RunModuleCleanupCallbacks(callbacks);
            EXPECT_TRUE(callbacks.done);
            // The once-step ran the init/cleanup table: the Object unit's containers exist.
            ASSERT_NE(GetInstanceIDMap(), nullptr);
            EXPECT_EQ(GetInstanceIDMap()->bucket_count(), InstanceIDMap::kInitialBucketCount);
            // No module is linked: the lists stay empty.
            EXPECT_EQ(callbacks.initialize.size() + callbacks.unused.size() + callbacks.cleanup.size(), 0u);
        });
}

TEST(ObjectModelStartup, DuplicateClassCallbacksAreReportedWithTheClassID)
{
    EXPECT_IN_A_FRESH_OBJECT_MODEL(
        []
        {
            RunTheOnceStep();
            InitNativeClassRegistrations();
            {
                LogCapture capture;
                capture.Expect("ClassID: 4 is already registered. ClassID's have to be unique", 1);
                InitNativeClassRegistrations(); // every class again; only the check for 4 is counted here
                EXPECT_EQ(capture.Count("is already registered"), 86);
                capture.Expect("is already registered", 86);
            }
            StartUp();
            ShutDown();
        });
}

TEST(ObjectModelStartup, ConflictingMessageDefinitionsKeepTheFirst)
{
    EXPECT_IN_A_FRESH_OBJECT_MODEL(
        []
        {
            RunTheOnceStep();
            InitNativeClassRegistrations();
            RegisterMessageIdentifier(s_ConflictingParameter);
            RegisterMessageIdentifier(s_ConflictingOptions);
            {
                LogCapture capture;
                capture.Expect(
                    "There are conflicting definitions of the message: OnLayersChanged. The parameter of one "
                    "message has to be the same across all definitions of that message.",
                    1);
                capture.Expect("There are conflicting options of the message: OnBecameVisible", 1);
                StartUp();
            }

            const MessageHandler& handler = *GetMessageHandler();
            EXPECT_EQ(handler.GetMessageCount(), 70);
            EXPECT_EQ(handler.MessageIDToParameter(kOnLayersChanged.messageID), 0);
            EXPECT_EQ(handler.MessageIDToMessageIdentifier(kOnBecameVisible.messageID).options,
                      ScriptsReceive);
            // The later definitions learn their IDs too.
            EXPECT_EQ(s_ConflictingParameter.messageID, kOnLayersChanged.messageID);
            EXPECT_EQ(handler.GetClassCount(), 321); // highest registered class ID + 1
            ShutDown();
        });
}

TEST(ObjectModelStartup, FirstRuntimeIDsAreMinusTwelveAndMinusFourteen)
{
    EXPECT_IN_A_FRESH_OBJECT_MODEL(
        []
        {
            StartUpWholly();
            Object* first = NewRuntimeObject();
            Object* second = NewRuntimeObject();
            EXPECT_EQ(first->GetInstanceID(), -12);
            EXPECT_EQ(second->GetInstanceID(), -14);
            DestroyAndFreeObject(first);
            DestroyAndFreeObject(second);
            ShutDown();
        });
}

TEST(ObjectModelStartup, LoadingTheGlobalManagersSkipsTheLowRuntimeIDs)
{
    EXPECT_IN_A_FRESH_OBJECT_MODEL(
        []
        {
            StartUpWholly();
            {
                FakePersistentManager persistentManager;
                // Class 150 has no code yet: any object reporting that class stands in for it.
                struct PreloadData : EditorExtension
                {
                    PreloadData(MemoryLabel label, CreationMode mode) : EditorExtension(label, mode) {}
                    int GetClassID() const override { return 150; }
                };
                EditorExtension* preloadStandIn = static_cast<EditorExtension*>(AllocateInstanceID(
                    ProduceObjectOfClass<PreloadData>(kMemBaseObject, kCreationModeRegister)));
                persistentManager.AddFileObject("globalgamemanagers.assets", 1, preloadStandIn);
                EXPECT_GE(GetRuntimeInstanceIDCounter(), -40);

                EXPECT_EQ(
                    LoadGlobalGameManagers("globalgamemanagers", "globalgamemanagers.assets", 0xFFFFFFFFu),
                    "");
                Object* next = NewRuntimeObject();
                EXPECT_EQ(next->GetInstanceID(), -10002);
                DestroyAndFreeObject(next);
                DestroyAndFreeObject(preloadStandIn);
            }
            ShutDown();
        });
}

TEST(ObjectModelStartup, SkipLeavesACounterThatIsAlreadyLower)
{
    EXPECT_IN_A_FRESH_OBJECT_MODEL(
        []
        {
            StartUpWholly();
            while (GetRuntimeInstanceIDCounter() > -20000)
                NextInstanceIDNoLock();
            EXPECT_EQ(GetRuntimeInstanceIDCounter(), -20000);
            SkipLowRuntimeInstanceIDs();
            Object* next = NewRuntimeObject();
            EXPECT_EQ(next->GetInstanceID(), -20002);
            DestroyAndFreeObject(next);
            ShutDown();
        });
}

TEST(ObjectModelStartup, ShutdownFreesTheRegistries)
{
    EXPECT_IN_A_FRESH_OBJECT_MODEL(
        []
        {
            StartUpWholly();
            ShutDown();
            EXPECT_EQ(GetMessageHandler(), nullptr);
        });
}

TEST(ObjectModelStartup, LookupsAfterCleanupFindNothing)
{
    EXPECT_IN_A_FRESH_OBJECT_MODEL(
        []
        {
            StartUpWholly();
            ShutDown();
            DestroyInstanceIDMap(); // what the unit's cleanup does; the rest runs at exit
            ExpectLookupsFindNothing("after cleanup");
        });
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MemoryManagerThreadInitialize();
    InstallTestLogListener();
    const int result = RUN_ALL_TESTS();
    CleanUpTheProcess();
    return result;
}
