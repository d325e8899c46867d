// A scene streamed in an asset bundle, through a real archive: the bundle
// loads from its byte stream, the scene look-up by name finds the scene's file
// inside the mounted archive, and the scene load repairs the loaded objects
// before they wake. A fresh process: the persistence test classes bring their
// own class list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Files/AssetBundles/AssetBundle.h"
#include "Runtime/Files/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Files/AssetBundles/AssetBundleLoading.h"
#include "Runtime/Files/AssetBundles/AssetBundleManager.h"
#include "Runtime/Files/DownloadCache/CachingManager.h"
#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Files/Loading/PreloadData.h"
#include "Runtime/Files/Loading/PreloadManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/tests/SceneTestUtilities.h"
#include "Runtime/Player/Scene/LoadSceneOperation.h"
#include "Runtime/Player/Scene/RuntimeSceneManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Testing/ArchiveFixtureWriter.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/PersistentFixtures.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"
#include "Testing/TestSupport.h"

namespace
{
// The archive is mounted under the name of its first entry, CAB-5a, and the scene file is
// addressed as an entry below it. MakeArchive must keep using these two names.
const char* const kScenePath = "archive:/CAB-5a/BuildPlayer-Level2";

// Built from the iterator range, so zero bytes inside the binary data are kept and size() is the
// true file length.
std::string AsText(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

class BundleSceneLoadTest : public PersistentManagerTest
{
protected:
    void SetUp() override
    {
        // The base class comes first because m_Folder is used right below.
        PersistentManagerTest::SetUp();
        SetCurrentDirectory(m_Folder.c_str());
        // Set before the caching manager is reset, so that a data folder looked up from here on is
        // the test's own and not the user's.
        setenv("XDG_DATA_HOME", m_Folder.c_str(), 1);
        ResetCachingManager();
    }
    void TearDown() override
    {
        // The order matters: no load may still be running when the scenes go, and the scenes go
        // before the bundle that their objects came from. The base class is torn down last.
        GetPreloadManager().WaitForAll();
        RuntimeSceneManager& scenes = *GetRuntimeSceneManager();
        // Destroying a scene shortens the list, so the loop takes index 0 until none is left.
        while (scenes.GetSceneCount() != 0)
            scenes.DestroyScene(scenes.GetSceneAt(0));
        // Null when the bundle never loaded or the test has unloaded it itself.
        if (AssetBundle* bundle = GetAssetBundleManager()->FindAssetBundleByName("levels"))
            UnloadAssetBundle(*bundle, true);
        ResetCachingManager();
        PersistentManagerTest::TearDown();
    }

    // The bundle's archive: its table of contents naming the scene Level2
    // ("CAB-5a"), the scene's file and the scene's shared assets. The scene
    // holds the game object "bundled" without its transform (a repair).
    static std::string MakeArchive()
    {
        AssetBundle* bundle = static_cast<AssetBundle*>(
            ProduceObject(AssetBundle::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        bundle->SetAssetBundleName("levels");
        bundle->SetIsStreamedSceneAssetBundle(true);
        // The container key is the full asset path, while the tests ask for plain "Level2". The
        // look-up therefore has to match on the file name without folder and extension.
        bundle->GetContainer().emplace(EngineString("assets/scenes/Level2.scene"), AssetInfo());
        LiveObjectFileWriter contents;
        contents.Add(*bundle);
        const std::string contentsFile = AsText(contents.Write());
        // The live objects serve as a source for writing and are destroyed straight after.
        // Otherwise a look-up for "levels" or "/bundled" could find the original instead of the
        // loaded copy.
        DestroyAndFreeObject(bundle);

        GameObject* bundled = MakeGameObject("bundled");
        LiveObjectFileWriter scene;
        // The transform is not added, yet the game object's component list still refers to it.
        // That dangling entry is what the scene load has to repair.
        scene.Add(*bundled);
        const std::string sceneFile = AsText(scene.Write());
        DestroyObjectImmediate(bundled, 0);

        Object* preload = ProduceObject(PreloadData::kClassID, 0, kMemBaseObject, kCreationModeRegister);
        LiveObjectFileWriter shared;
        shared.Add(*preload);
        const std::string sharedFile = AsText(shared.Write());
        DestroyAndFreeObject(preload);

        // The three files lie back to back in one block, so an offset is the sum of the sizes
        // before it. With sizes of 100, 200 and 50 the offsets would be 0, 100 and 300.
        const int64_t a = int64_t(contentsFile.size());
        const int64_t b = int64_t(sceneFile.size());
        const int64_t c = int64_t(sharedFile.size());
        return WriteArchiveFixtureFS({{0, false, contentsFile + sceneFile + sharedFile}},
                                     {{"CAB-5a", 0, a, 4},
                                      {"BuildPlayer-Level2", a, b, 4},
                                      {"BuildPlayer-Level2.sharedAssets", a + b, c, 4}});
    }

    static bool LoadBundle(const std::string& archive)
    {
        AssetBundleLoadFromStreamAsyncOperation* operation =
            new AssetBundleLoadFromStreamAsyncOperation("levels");
        operation->SetConvertOnThread(false);
        // The whole archive goes in as one piece. If feeding fails, the stream is not finished and
        // the integration below is skipped.
        bool ok = operation->FeedStream(archive.data(), archive.size()) && operation->FinishStream();
        if (ok)
        {
            // Called by hand because no player loop runs here; the result code is read after it.
            operation->IntegrateMainThread();
            ok = operation->GetResult() == kAssetBundleLoadNone;
            EXPECT_TRUE(ok) << operation->GetErrorMessage();
        }
        // Released on failure as well. The result and the error message have been read by now,
        // since the operation must not be used after its last release.
        operation->Release();
        operation->Release();
        return ok;
    }

    static bool LoadScene(const SceneLoadInfo& info)
    {
        RuntimeScene* scene = GetRuntimeSceneManager()->CreateScene(
            info.path.c_str(), info.assetPath.c_str(), RuntimeScene::Identifier{}, info.buildIndex);
        LoadSceneOperation* operation = QueueLoadSceneOperation(
            scene, info.levelPath.c_str(), info.assetPath.c_str(), kSceneLoadAdditive, false);
        // The loop plays the part of the player loop: the preload manager advances once per pass,
        // with a short sleep for its thread. The limit of 5000 passes turns a load that hangs into
        // a failed test.
        for (int frame = 0; frame < 5000 && !operation->IsDone(); ++frame)
        {
            GetPreloadManager().UpdateStep();
            Thread::Sleep(0.001);
        }
        // Read before the release, because the operation may be gone afterwards.
        const bool done = operation->IsDone();
        operation->Release();
        return done;
    }
};
} // namespace

TEST_F(BundleSceneLoadTest, SceneOfALoadedBundleIsFoundByNameAndLoadsRepaired)
{
    ASSERT_TRUE(LoadBundle(MakeArchive()));
    // Loading the bundle alone has already made the scene's file known under its archive path,
    // before any scene load is asked for.
    ASSERT_TRUE(GetPersistentManager().IsFileLoaded(kScenePath));

    SceneLoadInfo info;
    // An index of -1 means that the scene is looked up by name; the same -1 comes back as the
    // build index for a scene from a bundle.
    ASSERT_TRUE(GetSceneLoadInfo("Level2", -1, info));
    EXPECT_STREQ(kScenePath, info.path.c_str());
    EXPECT_STREQ(kScenePath, info.levelPath.c_str());
    EXPECT_STREQ("archive:/CAB-5a/BuildPlayer-Level2.sharedAssets", info.assetPath.c_str());
    EXPECT_EQ(-1, info.buildIndex);

    {
        LogCapture capture;
        // The component list's entry for the transform reads as null: dropped, then a transform added.
        capture.Expect("Component Transform could not be loaded when loading game object. Cleaning up!", 1);
        // Both messages are expected exactly once, one for the dropped entry and one for the
        // transform added in its place.
        capture.Expect("Transform component could not be found on game object. Adding one!", 1);
        ASSERT_TRUE(LoadScene(info));
    }
    // The look-up by path answers a transform, so finding the object at all shows that the missing
    // one was added. The next checks confirm that both sides point at each other and that the
    // object woke up as active.
    Transform* transform = FindGameObjectByPath("/bundled");
    ASSERT_NE(nullptr, transform);
    GameObject& bundled = transform->GetGameObject();
    EXPECT_EQ(&bundled.GetTransform(), transform);
    EXPECT_TRUE(bundled.IsActiveInHierarchy());
    EXPECT_TRUE(bundled.IsInActiveList());
    DestroyObjectImmediate(&bundled, 0);
}

TEST_F(BundleSceneLoadTest, SceneNamesOutsideTheBundlesAndUnloadedBundlesGoToTheBuildSettings)
{
    ASSERT_TRUE(LoadBundle(MakeArchive()));
    SceneLoadInfo info;
    {
        LogCapture capture;
        // Level3 is in no bundle, so the search ends at the build settings, whose message shows
        // that it got that far.
        capture.Expect(
            "Scene 'Level3' (-1) couldn't be loaded because it has not been added to the build settings");
        EXPECT_FALSE(GetSceneLoadInfo("Level3", -1, info));
    }
    // By index the bundles are not asked.
    EXPECT_FALSE(GetSceneLoadInfo("Level2", 0, info));

    AssetBundle* bundle = GetAssetBundleManager()->FindAssetBundleByName("levels");
    ASSERT_NE(nullptr, bundle);
    // The same name that the bundle could answer must now fail like an unknown one.
    UnloadAssetBundle(*bundle, true);
    {
        LogCapture capture;
        capture.Expect(
            "Scene 'Level2' (-1) couldn't be loaded because it has not been added to the build settings");
        EXPECT_FALSE(GetSceneLoadInfo("Level2", -1, info));
    }
    // One info is passed to all three failing look-ups, so this shows that none of them left a
    // path behind.
    EXPECT_TRUE(info.path.empty());
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    OrvexTestRuntimeInitialize();
    // The test classes are added before the class registry is initialized, and the message handler
    // exists before its tables are built. The callbacks in between run module first, then class.
    InitializePersistenceTestClasses();
    InitializeClassRegistry();
    CreateMessageHandler();
    RunModuleInitializeCallbacks(GetModuleCallbacks());
    RunClassInitCallbacks();
    RunClassPostInitCallbacks();
    BuildMessageHandlerTables();
    const int result = RUN_ALL_TESTS();
    // The preload manager is stopped and then released before the class cleanup, so that no load
    // is running while the classes are taken down. The test result is kept aside until all of this
    // is done.
    StopPreloadManager();
    ReleasePreloadManager();
    RunClassCleanupCallbacks();
    RunModuleCleanupCallbacks(GetModuleCallbacks());
    DestroyMessageHandler();
    DestroyDefaultCursorRecord();
    OrvexTestRuntimeCleanup();
    return result;
}
