// Scene loads of the player's data files through the loading thread, from a
// fresh process: the persistence test classes bring their own class list.
#include <gtest/gtest.h>

#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Files/Loading/PreloadManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Player/Scene/LoadSceneOperation.h"
#include "Runtime/Player/Scene/RuntimeSceneManager.h"
#include "Testing/ObjectModel/PersistentFixtures.h"
#include "Testing/TestSupport.h"

namespace
{
int CountAwake(int classID, int mode)
{
    int count = 0;
    for (const AwakeRecord& record : GetAwakeLog())
        count += record.classID == classID && record.mode == mode ? 1 : 0;
    return count;
}

class SceneLoadTest : public PersistentManagerTest
{
protected:
    void SetUp() override
    {
        PersistentManagerTest::SetUp();
        WritePlayerDataFixtures(m_Folder);
        SetCurrentDirectory(m_Folder.c_str());
    }
    void TearDown() override
    {
        GetPreloadManager().WaitForAll();
        RuntimeSceneManager& scenes = *GetRuntimeSceneManager();
        while (scenes.GetSceneCount() != 0)
            scenes.DestroyScene(scenes.GetSceneAt(0));
        PersistentManagerTest::TearDown();
    }
    RuntimeScene* NewScene(int32_t buildIndex)
    {
        return GetRuntimeSceneManager()->CreateScene("level0", "level0", RuntimeScene::Identifier{},
                                                     buildIndex);
    }
    // Frames until the operation is done; false when it takes too long.
    static bool RunFrames(LoadSceneOperation& operation, int maxFrames)
    {
        for (int frame = 0; frame < maxFrames && !operation.IsDone(); ++frame)
        {
            GetPreloadManager().UpdateStep();
            Thread::Sleep(0.001);
        }
        return operation.IsDone();
    }
};
} // namespace

// The first scene is a single load without the unused-asset collection that
// follows script-driven single loads (the fixture's stand-in behaviours are no
// components, which the collection's walk requires).
TEST_F(SceneLoadTest, FirstSceneReplacesTheOldSceneAndWakesTheNewOne)
{
    GameObject& old = CreateGameObjectWithName("old");
    GameObject& kept = CreateGameObjectWithName("kept");
    const int32_t oldID = old.GetInstanceID();
    const int32_t keptID = kept.GetInstanceID();
    GetRuntimeSceneManager()->DontDestroyOnLoad(kept);

    RuntimeScene* scene = NewScene(0);
    LoadSceneOperation* operation =
        QueueLoadSceneOperation(scene, "level0", "sharedassets0.assets", 2, false);
    EXPECT_EQ(1, scene->GetLoadState());
    ASSERT_TRUE(RunFrames(*operation, 5000));
    EXPECT_FLOAT_EQ(1.0f, operation->GetProgress());
    operation->Release();

    EXPECT_EQ(nullptr, GetInstanceIDMap()->Find(oldID));
    EXPECT_NE(nullptr, GetInstanceIDMap()->Find(keptID));
    EXPECT_EQ(0u, GetInstanceIDMap()->Find(keptID)->GetFlagsWord() & (1u << 16));
    // The scene's components and behaviours wake with mode 3; its manager of a
    // global kind is not loaded at all.
    EXPECT_EQ(2, CountAwake(kTestComponentClassID, 3));
    EXPECT_EQ(2, CountAwake(kTestBehaviourClassID, 3));
    EXPECT_EQ(0, CountAwake(kTestManagerClassID, 3));
    EXPECT_EQ(2, scene->GetLoadState());
    EXPECT_EQ(scene, GetRuntimeSceneManager()->GetActiveScene());
    DestroyObjectImmediate(GetInstanceIDMap()->Find(keptID), 0);
}

TEST_F(SceneLoadTest, HeldActivationKeepsProgressAtNinetyPercentUntilReleased)
{
    RuntimeScene* scene = NewScene(1);
    LoadSceneOperation* operation =
        QueueLoadSceneOperation(scene, "level0", "sharedassets0.assets", 1, false);
    operation->SetAllowSceneActivation(false);
    for (int frame = 0; frame < 300; ++frame)
    {
        GetPreloadManager().UpdateStep();
        Thread::Sleep(0.001);
    }
    EXPECT_FALSE(operation->IsDone());
    EXPECT_FLOAT_EQ(0.9f, operation->GetProgress());
    EXPECT_EQ(0, CountAwake(kTestComponentClassID, 3));

    operation->SetAllowSceneActivation(true);
    // The one-step delay has passed while activation was held.
    GetPreloadManager().UpdateStep();
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
    EXPECT_EQ(2, CountAwake(kTestComponentClassID, 3));
}

TEST_F(SceneLoadTest, ActivationWaitsOneStepAfterTheAssetsFinished)
{
    // Start the loading thread before queueing, so that loading cannot finish
    // inside a step and use up the delay before this test sees it finished.
    GetPreloadManager().UpdateStep();
    RuntimeScene* scene = NewScene(1);
    LoadSceneOperation* operation = QueueLoadSceneOperation(scene, "level0", "", 1, false);
    while (operation->GetState() != PreloadManagerOperation::kPerformed)
        Thread::Sleep(0.001);
    GetPreloadManager().UpdateStep();
    EXPECT_FALSE(operation->IsDone());
    GetPreloadManager().UpdateStep();
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    OrvexTestRuntimeInitialize();
    InitializePersistenceTestClasses();
    CreateMessageHandler();
    RunModuleInitializeCallbacks(GetModuleCallbacks());
    RunClassInitCallbacks();
    RunClassPostInitCallbacks();
    BuildMessageHandlerTables();
    const int result = RUN_ALL_TESTS();
    StopPreloadManager();
    ReleasePreloadManager();
    RunClassCleanupCallbacks();
    RunModuleCleanupCallbacks(GetModuleCallbacks());
    DestroyMessageHandler();
    DestroyDefaultCursorRecord();
    OrvexTestRuntimeCleanup();
    return result;
}
