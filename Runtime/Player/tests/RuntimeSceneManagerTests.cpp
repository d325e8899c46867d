/*
 * Exercises the scene manager's list of scenes, its choice of the active scene, unloading, objects
 * kept across loads, and the lookup of scene files through the build settings. The tests work on
 * the one global manager, so they destroy the scenes they create; a leftover scene would break the
 * tests that expect a count of 0 or rely on which scene is active. Load state 2 marks a loaded
 * scene, which SetActiveScene requires. The two tests that record active-scene changes also save
 * the level manager slots and put them back.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"
#include "Runtime/Objects/tests/SceneTestUtilities.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Player/Scene/RuntimeSceneManager.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Testing/LogCapture.h"

TEST(RuntimeSceneManager, ExistsBetweenStartUpAndCleanUp)
{
    ASSERT_NE(nullptr, GetRuntimeSceneManager());
    EXPECT_EQ(0u, GetRuntimeSceneManager()->GetSceneCount());
    EXPECT_EQ(nullptr, GetRuntimeSceneManager()->GetActiveScene());
}

// With no scene set active, the manager answers with the last one in its list, even one that was
// never loaded. Destroying the scene that was set active brings this fallback back.
TEST(RuntimeSceneManager, ActiveSceneFallsBackToTheLastScene)
{
    RuntimeSceneManager& manager = *GetRuntimeSceneManager();
    RuntimeScene* first = manager.CreateScene("Assets/first.scene", "", RuntimeScene::Identifier{}, 0);
    RuntimeScene* second = manager.CreateScene("Assets/second.scene", "", RuntimeScene::Identifier{}, 1);
    EXPECT_NE(first->GetHandle(), second->GetHandle());
    EXPECT_EQ(second, manager.GetActiveScene());
    // SetActiveScene refuses a scene that is not loaded, so the state has to be set first.
    first->SetLoadState(2);
    EXPECT_TRUE(manager.SetActiveScene(first));
    EXPECT_EQ(first, manager.GetActiveScene());
    EXPECT_EQ(second, manager.GetSceneByHandle(second->GetHandle()));

    manager.DestroyScene(first);
    EXPECT_EQ(second, manager.GetActiveScene());
    manager.DestroyScene(second);
    EXPECT_EQ(0u, manager.GetSceneCount());
}

namespace
{
// The callback is a plain function without a context, so its records live at file scope. Two tests
// share them, and both clear them before and after use.
std::vector<std::pair<int, int>> s_ActiveSceneChanges;
void RecordActiveSceneChange(int previous, int next)
{
    s_ActiveSceneChanges.emplace_back(previous, next);
}
} // namespace

// Only a loaded scene that is not active yet becomes active; its level
// managers take their slots and the active-scene list hears of the change.
TEST(RuntimeSceneManager, SetActiveSceneInstallsTheManagersAndTellsTheList)
{
    RuntimeSceneManager& manager = *GetRuntimeSceneManager();
    s_ActiveSceneChanges.clear();
    GetGlobalCallbacks().activeSceneChanged.Register(&RecordActiveSceneChange);
    // Activating a scene replaces the managers in these global slots. The old pointers are kept
    // here and put back at the end, so that later tests find the slots as they were.
    GameManager* savedSlots[RuntimeScene::kLevelGameManagerCount];
    for (int i = 0; i < RuntimeScene::kLevelGameManagerCount; ++i)
        savedSlots[i] = GetGameManagerPtrFromSlot(RuntimeScene::kFirstLevelGameManagerSlot + i);

    RuntimeScene* first = manager.CreateEmptyScene("Assets/first.scene");
    RuntimeScene* second = manager.CreateEmptyScene("Assets/second.scene");
    first->SetLoadState(2);
    EXPECT_FALSE(manager.SetActiveScene(second)) << "not loaded";
    EXPECT_TRUE(manager.SetActiveScene(first));
    EXPECT_FALSE(manager.SetActiveScene(first)) << "already active";
    second->SetLoadState(2);
    EXPECT_TRUE(manager.SetActiveScene(second));
    // The first pair starts with 0 because no scene had been set active before. The two refused
    // calls leave no pair, so exactly two are expected.
    const std::vector<std::pair<int, int>> expected = {{0, first->GetHandle()},
                                                       {first->GetHandle(), second->GetHandle()}};
    EXPECT_EQ(expected, s_ActiveSceneChanges);
    for (int i = 0; i < RuntimeScene::kLevelGameManagerCount; ++i)
    {
        const int32_t id = second->GetLevelGameManagerID(i);
        // An ID of 0 means the scene has no manager for this slot. Skipping it also avoids calling
        // GetInstanceID through a slot with nothing to compare.
        if (id != 0)
        {
            EXPECT_EQ(
                id, GetGameManagerPtrFromSlot(RuntimeScene::kFirstLevelGameManagerSlot + i)->GetInstanceID());
        }
    }

    // Unloading the active scene hands the part to the other loaded one.
    const int secondHandle = second->GetHandle();
    // The handle was copied beforehand because the scene must not be used once it has been
    // removed.
    EXPECT_TRUE(manager.UnloadAndRemoveScene(second));
    EXPECT_EQ(first, manager.GetActiveScene());
    EXPECT_EQ((std::pair<int, int>(secondHandle, first->GetHandle())), s_ActiveSceneChanges.back());

    // Without this the recorder would go on hearing of scene changes made by later tests.
    GetGlobalCallbacks().activeSceneChanged.Unregister(&RecordActiveSceneChange);
    for (int i = 0; i < RuntimeScene::kLevelGameManagerCount; ++i)
        SetGameManagerInSlot(RuntimeScene::kFirstLevelGameManagerSlot + i, savedSlots[i]);
    manager.DestroyScene(first);
    s_ActiveSceneChanges.clear();
}

// A scene integrated while none is active becomes the active one through
// the same path: the list hears of it (the render settings apply from there).
TEST(RuntimeSceneManager, AnIntegratedSceneWithNoneActiveBecomesActiveAndTellsTheList)
{
    RuntimeSceneManager& manager = *GetRuntimeSceneManager();
    // The case only holds from an empty list: an active scene left by another test would keep its
    // place, and no change would be recorded.
    ASSERT_EQ(0u, manager.GetSceneCount());
    s_ActiveSceneChanges.clear();
    GetGlobalCallbacks().activeSceneChanged.Register(&RecordActiveSceneChange);
    GameManager* savedSlots[RuntimeScene::kLevelGameManagerCount];
    for (int i = 0; i < RuntimeScene::kLevelGameManagerCount; ++i)
        savedSlots[i] = GetGameManagerPtrFromSlot(RuntimeScene::kFirstLevelGameManagerSlot + i);

    RuntimeScene* scene = manager.CreateEmptyScene("Assets/loaded.scene");
    scene->SetLoadState(1);
    // The push and pop pair stands in for a real load: after it the state has gone from 1 to 2 and
    // the scene is active, without any call to SetActiveScene here.
    manager.PushIntegratingScene(scene);
    manager.PopIntegratingScene();
    EXPECT_EQ(2, scene->GetLoadState());
    EXPECT_EQ(scene, manager.GetActiveScene());
    const std::vector<std::pair<int, int>> expected = {{0, scene->GetHandle()}};
    EXPECT_EQ(expected, s_ActiveSceneChanges);
    // Another one integrated after it leaves the active scene alone.
    RuntimeScene* additive = manager.CreateEmptyScene("Assets/additive.scene");
    manager.PushIntegratingScene(additive);
    manager.PopIntegratingScene();
    EXPECT_EQ(scene, manager.GetActiveScene());
    // The count is still 1, so the second integration did not report a change either.
    EXPECT_EQ(1u, s_ActiveSceneChanges.size());

    GetGlobalCallbacks().activeSceneChanged.Unregister(&RecordActiveSceneChange);
    for (int i = 0; i < RuntimeScene::kLevelGameManagerCount; ++i)
        SetGameManagerInSlot(RuntimeScene::kFirstLevelGameManagerSlot + i, savedSlots[i]);
    manager.DestroyScene(additive);
    manager.DestroyScene(scene);
    s_ActiveSceneChanges.clear();
}

TEST(RuntimeSceneManager, NewRootsJoinTheActiveSceneAndUnloadingDestroysThem)
{
    RuntimeSceneManager& manager = *GetRuntimeSceneManager();
    RuntimeScene* scene = manager.CreateEmptyScene("Assets/empty.scene");
    // The scene was never marked loaded, yet it receives the new root, because as the only scene
    // it is the active one by fallback. The child hangs below the root and does not add to the
    // root count.
    Transform* root = MakeTransform("root");
    Transform* child = MakeTransform("child", root);
    EXPECT_EQ(scene, root->GetScene());
    EXPECT_EQ(1u, scene->GetRootCount());
    // The ID is kept because the child's pointer is dead after DestroyScene. Looking the ID up
    // then gives null, which shows that the whole hierarchy went and not just the root.
    const int32_t childID = child->GetGameObject().GetInstanceID();

    manager.DestroyScene(scene);
    EXPECT_EQ(nullptr, DereferenceInstanceID(childID));
    EXPECT_EQ(0u, manager.GetSceneCount());
}

namespace
{
// Build settings in slot 10 listing five scenes, Menu at index 3.
class SceneRequestTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Settings = static_cast<BuildSettings*>(
            ProduceObjectOfClass<BuildSettings>(kMemBaseObject, kCreationModeProduceOnly));
        dynamic_array<EngineString> scenes(kMemTempAlloc);
        for (const char* path : {"Assets/Boot.scene", "Assets/Intro.scene", "Assets/Sky.scene",
                                 "Assets/Scenes/Menu.scene", "Assets/Credits.scene"})
            scenes.push_back(EngineString(path));
        m_Settings->SetScenes(scenes);
        SetGameManagerInSlot(kBuildSettingsSlot, m_Settings);
    }
    void TearDown() override
    {
        // The slot is cleared first, then the object is taken down by hand, as it was made with
        // kCreationModeProduceOnly. The free must name the same memory label, kMemBaseObject, that
        // SetUp allocated with.
        SetGameManagerInSlot(kBuildSettingsSlot, nullptr);
        m_Settings->~BuildSettings();
        MemoryManagerFree(m_Settings, kMemBaseObject);
    }
    BuildSettings* m_Settings = nullptr;
};
} // namespace

TEST_F(SceneRequestTest, NamesAndIndicesGiveTheLevelAndAssetFiles)
{
    struct Case
    {
        const char* name;
        int32_t index;
    };
    // Three ways to ask for the same scene: its bare name, the end of its path in another letter
    // case without the extension, and an empty name with the build index. All give index 3, which
    // also numbers the files: level3 and sharedassets3.assets.
    for (const Case& c : {Case{"Menu", -1}, Case{"scenes/menu", -1}, Case{"", 3}})
    {
        SceneLoadInfo info;
        ASSERT_TRUE(GetSceneLoadInfo(c.name, c.index, info)) << c.name;
        EXPECT_STREQ("Assets/Scenes/Menu.scene", info.path.c_str()) << c.name;
        EXPECT_STREQ("level3", info.levelPath.c_str()) << c.name;
        EXPECT_STREQ("sharedassets3.assets", info.assetPath.c_str()) << c.name;
        EXPECT_EQ(3, info.buildIndex) << c.name;
    }
}

TEST_F(SceneRequestTest, AnIndexOutsideTheListIsRefusedSilentlyAndAnUnknownNameWithAnError)
{
    SceneLoadInfo info;
    // The list has five scenes, so 7 is past its end and -2 is before its start. Both leave the
    // result's path empty.
    EXPECT_FALSE(GetSceneLoadInfo("", 7, info));
    EXPECT_FALSE(GetSceneLoadInfo("", -2, info));
    EXPECT_TRUE(info.path.empty());

    LogCapture capture;
    capture.Expect(
        "Scene 'Nowhere' (-1) couldn't be loaded because it has not been added to the build settings");
    EXPECT_FALSE(GetSceneLoadInfo("Nowhere", -1, info));
}

TEST(RuntimeSceneManager, OnlyRootObjectsAreKeptAcrossLoads)
{
    RuntimeSceneManager& manager = *GetRuntimeSceneManager();
    RuntimeScene* scene = manager.CreateEmptyScene("Assets/keep.scene");
    Transform* root = MakeTransform("root");
    Transform* child = MakeTransform("child", root);
    {
        // The message is expected twice, once for the game object and once for the component. The
        // scope ends the capture before the call that should succeed.
        LogCapture capture;
        capture.Expect("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.",
                       2);
        EXPECT_FALSE(manager.DontDestroyOnLoad(child->GetGameObject()));
        EXPECT_FALSE(manager.DontDestroyOnLoad(*child));
    }
    EXPECT_TRUE(manager.DontDestroyOnLoad(*root)) << "a component on a root game object";
    EXPECT_EQ(0u, scene->GetRootCount()) << "the kept root leaves its scene";
    std::set<int32_t> kept;
    manager.CollectDontDestroyOnLoadObjects(kept);
    EXPECT_EQ(1u, kept.count(root->GetGameObject().GetInstanceID()));

    // The kept root no longer belongs to the scene, so destroying the scene would not remove it.
    // The test drops it from the kept objects and destroys it itself.
    manager.ClearDontDestroyOnLoad();
    DestroyObjectImmediate(&root->GetGameObject(), 0);
    manager.DestroyScene(scene);
}

TEST(RuntimeSceneManager, UnloadingTheLastLoadedSceneIsRefused)
{
    RuntimeSceneManager& manager = *GetRuntimeSceneManager();
    ASSERT_TRUE(manager.CreateInitialScene());
    RuntimeScene* initial = manager.GetActiveScene();
    EXPECT_EQ(2, initial->GetLoadState());
    {
        LogCapture capture;
        capture.Expect("Unloading the last scene (index: -1), is not supported.");
        EXPECT_FALSE(manager.UnloadScene(initial));
    }

    Transform* root = MakeTransform("in initial");
    EXPECT_EQ(initial, root->GetScene());
    // A second loaded scene is what lifts the refusal: the same UnloadScene call now succeeds.
    RuntimeScene* other = manager.CreateEmptyScene("Assets/other.scene");
    other->SetLoadState(2);
    const int32_t rootID = root->GetGameObject().GetInstanceID();
    // UnloadScene destroys the objects and sets the state to 0, but the scene itself stays in the
    // list and can still be used. Only UnloadAndRemoveScene below takes it out, which brings the
    // count down to 1.
    EXPECT_TRUE(manager.UnloadScene(initial));
    EXPECT_EQ(other, manager.GetActiveScene()) << "the first other loaded scene becomes active";
    EXPECT_EQ(0, initial->GetLoadState());
    EXPECT_EQ(nullptr, DereferenceInstanceID(rootID));
    EXPECT_TRUE(manager.UnloadScene(initial)) << "an unloaded scene unloads at once";

    EXPECT_TRUE(manager.UnloadAndRemoveScene(initial));
    EXPECT_EQ(1u, manager.GetSceneCount());
    manager.DestroyScene(other);
}
