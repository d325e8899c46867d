/*
 * Checks how a RuntimeScene derives its name, keeps its list of root transforms and makes its
 * level managers, and which bucket AwakeAfterLoadQueue gives a class. The tests of roots use an
 * ActiveSceneScope, which answers the scene lookups with its own scene, so transforms made after
 * it join that scene by themselves. The lookups read one static pointer, so scopes must not
 * overlap.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/BaseClasses/AwakeAfterLoadQueue.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/Scene/RuntimeScene.h"
#include "Runtime/Objects/tests/SceneTestUtilities.h"

namespace
{
// Static because the lookup lambdas capture nothing and so can't carry the scene themselves.
RuntimeScene* s_ActiveScene = nullptr;

// Installs a scene as the one new roots join for the length of a test.
class ActiveSceneScope
{
public:
    explicit ActiveSceneScope(const char* path)
        : m_Scene(NextInstanceIDNoLock(), path, "", RuntimeScene::Identifier{}, 3)
    {
        s_ActiveScene = &m_Scene;
        SetRuntimeSceneLookups([] { return s_ActiveScene; }, [] { return s_ActiveScene; });
    }
    ~ActiveSceneScope()
    {
        // The lookups are withdrawn first. m_Scene is destroyed after this body, and they would
        // otherwise hand out a dangling pointer.
        SetRuntimeSceneLookups(nullptr, nullptr);
        s_ActiveScene = nullptr;
    }
    RuntimeScene& scene() { return m_Scene; }

private:
    RuntimeScene m_Scene;
};
} // namespace

TEST(RuntimeScene, NameIsTheLastPathComponentWithoutExtension)
{
    const RuntimeScene::Identifier identifier{};
    struct Case
    {
        const char* path;
        const char* name;
    };
    // In "a.b/c" the dot belongs to the directory, so the name must be "c": an extension counts
    // only after the last slash.
    const Case cases[] = {{"Assets/Scenes/Sky.scene", "Sky"}, {"level0", "level0"}, {"", ""}, {"a.b/c", "c"}};
    for (const Case& c : cases)
    {
        RuntimeScene scene(-2, c.path, "", identifier, 0);
        EXPECT_STREQ(c.name, scene.GetName().c_str()) << c.path;
        EXPECT_EQ(0, scene.GetLoadState());
        EXPECT_EQ(0, scene.GetLevelGameManagerID(0));
    }
}

TEST(RuntimeScene, RootsJoinTheActiveSceneOnceAndLeaveWhenParented)
{
    ActiveSceneScope active("Assets/Main.scene");
    Transform* first = MakeTransform("first");
    Transform* second = MakeTransform("second");
    EXPECT_EQ(&active.scene(), first->GetScene());
    EXPECT_EQ(2u, active.scene().GetRootCount());

    // The root is in the list already, so adding it again must leave the count at 2.
    active.scene().AddRootTransform(*first);
    EXPECT_EQ(2u, active.scene().GetRootCount());

    second->SetParent(first);
    EXPECT_EQ(1u, active.scene().GetRootCount());
    second->SetParent(nullptr);
    EXPECT_EQ(2u, active.scene().GetRootCount());

    // With false the root leaves the list but keeps its scene pointer, as GetScene shows below.
    RuntimeScene::RemoveRootTransform(*second, false);
    EXPECT_EQ(1u, active.scene().GetRootCount());
    EXPECT_EQ(&active.scene(), second->GetScene());
    DestroyObjectImmediate(first->GetGameObjectPtr(), 0);
    DestroyObjectImmediate(second->GetGameObjectPtr(), 0);
}

TEST(RuntimeScene, DestroyRootsDestroysEveryHierarchy)
{
    ActiveSceneScope active("Assets/Main.scene");
    int32_t ids[3];
    for (int i = 0; i < 3; ++i)
    {
        Transform* root = MakeTransform("root");
        MakeTransform("child", root);
        // IDs are kept instead of pointers, which would dangle once DestroyRoots has run.
        ids[i] = root->GetGameObject().GetInstanceID();
    }
    // Children don't count as roots: three parents with a child each give 3, not 6.
    ASSERT_EQ(3u, active.scene().GetRootCount());
    active.scene().DestroyRoots();
    EXPECT_EQ(0u, active.scene().GetRootCount());
    for (int32_t id : ids)
        EXPECT_EQ(nullptr, DereferenceInstanceID(id));
}

TEST(RuntimeScene, LevelManagerSlotsWithoutAProducibleClassStayEmpty)
{
    ActiveSceneScope active("Assets/Main.scene");
    active.scene().CreateLevelGameManagers();
    const GameManagerTable& table = GetGameManagerTable();
    for (int slot = 0; slot < RuntimeScene::kLevelGameManagerCount; ++slot)
    {
        // A slot may hold -1 instead of a class ID, which must not reach FindClassInfo. A manager
        // is expected exactly when the class is registered and has a factory.
        const int classID = table.expectedClassIDs[RuntimeScene::kFirstLevelGameManagerSlot + slot];
        const ClassInfo* info = classID == -1 ? nullptr : FindClassInfo(classID);
        const bool producible = info != nullptr && info->factory != nullptr;
        EXPECT_EQ(producible, active.scene().GetLevelGameManagerID(slot) != 0) << "slot " << slot;
    }
    active.scene().DestroyLevelGameManagers();
}

TEST(AwakeAfterLoadQueue, BucketsFollowTheClassOrder)
{
    struct Case
    {
        int classID;
        int bucket;
    };
    const Case cases[] = {{95, 8},  {114, 9}, {54, 5}, {61, 6}, {1, 7},
                          {223, 3}, {224, 4}, {4, 7},  {5, 0},  {43, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(c.bucket, AwakeAfterLoadQueue::GetAwakeAfterLoadBucket(c.classID)) << c.classID;
}
