// The shutdown teardown from a fresh process: it deletes every object, so it
// cannot share a process with other tests.
#include <gtest/gtest.h>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/EditorExtension.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/Teardown/CleanupAllObjects.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"
#include "Testing/TestSupport.h"

namespace
{
// The defaults are the opposite of what the test expects, so a snapshot that was never filled in
// cannot pass.
struct Snapshot
{
    bool taken = false;
    bool rootAlive = true;
    bool childAlive = true;
    bool assetAlive = false;
    bool managerAlive = false;
};
Snapshot s_BeforeAssets;
// Ids and not pointers, because the teardown deletes the objects and an id can still be looked up
// afterwards.
int32_t s_Root, s_Child, s_Asset, s_Manager;
int s_ScreenshotWaits = 0;

bool Alive(int32_t id)
{
    return GetInstanceIDMap()->Find(id) != nullptr;
}

// Runs as a teardown hook, which is a plain function pointer, so it reads and writes globals. The
// values follow the order of the fields in Snapshot.
void TakeSnapshotBeforeAssets()
{
    s_BeforeAssets = Snapshot{true, Alive(s_Root), Alive(s_Child), Alive(s_Asset), Alive(s_Manager)};
}
} // namespace

TEST(CleanupAllObjects, SceneObjectsGoFirstThenAssetsThenManagersAndNothingStays)
{
    GameObject& root = CreateGameObjectWithName("root");
    GameObject& child = CreateGameObjectWithName("child");
    child.GetTransform().SetParent(root.GetTransformPtr());
    Object* asset = ProduceObject(EditorExtension::kClassID, 0, kMemBaseObject, kCreationModeRegister);
    // Being persistent is what sets this object apart from the scene objects, so the teardown
    // keeps it for the later pass.
    asset->SetIsPersistent(true);
    Object* manager = ProduceObject(TimeManager::kClassID, 0, kMemBaseObject, kCreationModeRegister);
    ASSERT_NE(nullptr, manager);
    manager->SetIsPersistent(true); // managers come from the global managers file
    SetGameManagerInSlot(kTimeManagerSlot, static_cast<GameManager*>(manager));
    // Taken before the teardown; the references root and child must not be used after
    // CleanupAllObjects.
    s_Root = root.GetInstanceID();
    s_Child = child.GetInstanceID();
    s_Asset = asset->GetInstanceID();
    s_Manager = manager->GetInstanceID();

    TeardownHooks hooks = {};
    // This hook is called after the scene objects are gone and before the assets go, which makes
    // it the point at which the order can be observed.
    hooks.clearShaderCachedState = &TakeSnapshotBeforeAssets;
    hooks.waitForScreenshotThread = [] { ++s_ScreenshotWaits; };
    SetTeardownHooks(hooks);
    CleanupAllObjects();
    SetTeardownHooks(TeardownHooks{});

    ASSERT_TRUE(s_BeforeAssets.taken);
    EXPECT_FALSE(s_BeforeAssets.rootAlive);
    EXPECT_FALSE(s_BeforeAssets.childAlive);
    EXPECT_TRUE(s_BeforeAssets.assetAlive);
    EXPECT_TRUE(s_BeforeAssets.managerAlive);
    EXPECT_EQ(0u, GetInstanceIDMap()->size());
    // The slot has to be emptied along with the manager, or it would point at a deleted object.
    EXPECT_EQ(nullptr, GetGameManagerPtrFromSlot(kTimeManagerSlot));
    EXPECT_EQ(1, s_ScreenshotWaits);
}

int main(int argc, char** argv)
{
    // Pulls the time manager's unit, and its class installation, into this program.
    void (*volatile linkTimeManager)() = &TimeManager::RegisterClass;
    (void)linkTimeManager;
    testing::InitGoogleTest(&argc, argv);
    OrvexTestRuntimeInitialize();
    // The framework takes ownership of the environment and deletes it. It must be added before the
    // tests run, as its set-up comes ahead of the first test.
    testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
    const int result = RUN_ALL_TESTS();
    OrvexTestRuntimeCleanup();
    return result;
}
