#include <gtest/gtest.h>

#include "Runtime/Objects/tests/SceneTestUtilities.h"
#include "Runtime/Player/Scene/RuntimeSceneManager.h"

TEST(RuntimeSceneManager, ExistsBetweenStartUpAndCleanUp)
{
    ASSERT_NE(nullptr, GetRuntimeSceneManager());
    EXPECT_EQ(0u, GetRuntimeSceneManager()->GetSceneCount());
    EXPECT_EQ(nullptr, GetRuntimeSceneManager()->GetActiveScene());
}

TEST(RuntimeSceneManager, ActiveSceneFallsBackToTheLastScene)
{
    RuntimeSceneManager& manager = *GetRuntimeSceneManager();
    RuntimeScene* first = manager.CreateScene("Assets/first.scene", "", RuntimeScene::Identifier{}, 0);
    RuntimeScene* second = manager.CreateScene("Assets/second.scene", "", RuntimeScene::Identifier{}, 1);
    EXPECT_NE(first->GetHandle(), second->GetHandle());
    EXPECT_EQ(second, manager.GetActiveScene());
    EXPECT_TRUE(manager.SetActiveScene(first));
    EXPECT_EQ(first, manager.GetActiveScene());
    EXPECT_EQ(second, manager.GetSceneByHandle(second->GetHandle()));

    manager.DestroyScene(first);
    EXPECT_EQ(second, manager.GetActiveScene());
    manager.DestroyScene(second);
    EXPECT_EQ(0u, manager.GetSceneCount());
}

TEST(RuntimeSceneManager, NewRootsJoinTheActiveSceneAndUnloadingDestroysThem)
{
    RuntimeSceneManager& manager = *GetRuntimeSceneManager();
    RuntimeScene* scene = manager.CreateEmptyScene("Assets/empty.scene");
    Transform* root = MakeTransform("root");
    Transform* child = MakeTransform("child", root);
    EXPECT_EQ(scene, root->GetScene());
    EXPECT_EQ(1u, scene->GetRootCount());
    const int32_t childID = child->GetGameObject().GetInstanceID();

    manager.DestroyScene(scene);
    EXPECT_EQ(nullptr, DereferenceInstanceID(childID));
    EXPECT_EQ(0u, manager.GetSceneCount());
}
